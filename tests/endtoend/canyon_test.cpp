// The canyon played end to end by a scripted player from the start menu's canyon row: Torlore's
// greeting and shop question, the red crystal into its socket, Talis's vision and leaving on map
// 2, the lever set in and pulled; a save through the load/save menu, a walk back to map 1, and
// the load that brings map 2 and the story block back as saved; then the first leg on through
// map 3's enemies and the Old One, Talis's garden and her scorpions, the raft puzzle's warhammer,
// the statues' spell book, the switches of map 19 and the rock fall at the dead end. Torlore's shop
// on its own: bought from and closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/win32.h"
#include "regions/canyon/canyon.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/mainloop.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/trigger.h"
#include "world/camera.h"

namespace {

constexpr int kWalk = 1500;
constexpr int kCanyonRow = 11;   // "Canyon (Fighter)"

// The first living creature of the enemies' mask that the zone holds (any, without a zone), or null.
GameObject* FoeIn(const char* zone)
{
    const TriggerZone* z = zone ? trg_FindZone(zone) : nullptr;
    for (int i = 0; (z || !zone) && i < gLiveCount; i++) {
        GameObject* o = tst_Living(gCurrentLive[i]);
        if (!o || !(o->typeMask & 0x802)) continue;
        bool in = true;
        for (int k = 0; z && k < 3; k++) in = in && o->pos[k] >= z->min[k] && o->pos[k] <= z->max[k];
        if (in) return o;
    }
    return nullptr;
}

class CanyonTest : public ScriptedGameTest {
protected:
    // Where the run stands, for the log.
    static void Step(const char* name)
    {
        std::fprintf(stderr, "[%s] frame %d, map %d, hit points %d\n", name, gPlayerLog.frames, gMapNumber,
                     gHeroObject ? gHeroObject->hitPoints : -1);
    }

    // The title with INFERNAL-MENU: the start item steps over the rows to the canyon's fighter.
    void StartInTheCanyon()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "INFERNAL-MENU", "Y" } }));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        for (int i = 0; i < kCanyonRow; i++) tst_PlayerFrame(in_RIGHT), tst_PlayerFrame(0);
        ASSERT_EQ(gStartRowIndex, kCanyonRow);
        tst_PlayerFrame(in_ACTION);
        ASSERT_TRUE(tst_PlayerWaitForMap(5, 1, 600)) << "map " << gRegionNumber << "/" << gMapNumber;
    }

    // The frame just drawn, left in the working folder as name.tga.
    void Shot(const char* name)
    {
        app_SaveRecordShot((std::string("C:\\") + name).c_str());
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder_ / "home"))
            if (e.path().filename().string().rfind(name, 0) == 0) {
                std::error_code ignored;
                std::filesystem::copy_file(e.path(), std::string(name) + ".tga",
                                           std::filesystem::copy_options::overwrite_existing, ignored);
            }
    }

    // Walks over the named object, which the hero takes up as `item`, then uses it at the zone.
    static void TakeUpAndUse(const char* name, const char* item, const char* zone)
    {
        GameObject* o = obj_FindByName(name, 0);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(tst_PlayerWalkTo(o->pos[0], o->pos[2], 256, kWalk));
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_EQ(inv_GetCount(item), 1) << item;
        ASSERT_TRUE(tst_PlayerUseZone(zone, kWalk));
        ASSERT_TRUE(tst_PlayerSettle(900));
    }

    // Out through the exit zone, until play goes on on the map it leads to.
    static bool Travel(const char* exit, int map)
    {
        return tst_PlayerWalkInto(exit, kWalk) && tst_PlayerWaitForMap(5, map, 300) && tst_PlayerSettle(900);
    }

    // The quick key of the load/save menu, then the keys through it; back in play afterwards.
    static bool LoadSaveMenu(std::initializer_list<u32> keys, int frames)
    {
        app_WindowProc(nullptr, WM_KEYDOWN, VK_F11, 0);
        for (int i = 0; i < 24; i++) tst_PlayerFrame(0);
        if (!(gGameMode & mode_LOADSAVE)) return false;
        for (u32 k : keys) tst_PlayerFrame(k), tst_PlayerFrame(0);
        return tst_PlayerWaitFor([] { return gGameMode == mode_PLAY && gHeroObject; }, frames);
    }
};

TEST_F(CanyonTest, TheCanyonRowPlaysTheFirstLegThroughASaveAndItsLoad)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheCanyon());
    EXPECT_EQ(gHeroStats->level, 11);
    const CanyonState& s = gCanyonState;

    // Map 1: Torlore greets and asks; no to his shop. The red crystal "ROTER" into "E_RED1".
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerTalkTo("SHACH1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!TORLORE_1TALK"));
    EXPECT_EQ(tst_PlayerLastBox(), "TORLORE_SHOPPING");
    ASSERT_TRUE(tst_PlayerAnswer(1, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.flags & cnf_SHOP_QUESTION, 0u) << "the no closes the shop question";
    ASSERT_NO_FATAL_FAILURE(TakeUpAndUse("ROTER", "CNCRYSTAL_RED", "E_RED1"));
    EXPECT_EQ(inv_GetCount("CNCRYSTAL_RED"), 0);
    GameObject* shown = obj_FindByName("CRYSTAL_RED_1", 0);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->flagsA & ofa_HIDDEN) << "the crystal shows in its socket";
    Shot("canyon_socket");

    // Map 2: Talis's vision and her leaving; the lever "Q_LEVER" set into "E_LEVER2" and pulled.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_5_2_1_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(5, 2, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerWalkInto("WD_BABE1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("!TALIS_VISION1"));
    ASSERT_TRUE(tst_PlayerWalkInto("W_BABEASQ", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    ASSERT_NO_FATAL_FAILURE(TakeUpAndUse("Q_LEVER", "Q_LEVER", "E_LEVER2"));
    EXPECT_EQ(s.lever2, 1) << "set in";
    EXPECT_EQ(inv_GetCount("Q_LEVER"), 0);
    ASSERT_TRUE(tst_PlayerUseZone("E_LEVER2", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    Shot("canyon_lever");
    // A bomb frees the blue crystal from the rock.
    const auto freed = [] {
        GameObject* c = obj_FindByName("CRYSTAL_BLUE_2", 0);
        return c && c->state != 0;
    };
    ASSERT_TRUE(tst_PlayerBomb("CRYSTAL_BLUE_2", freed, kWalk)) << "the blue crystal stays in the rock";
    ASSERT_TRUE(tst_PlayerSettle(900));
    Shot("canyon_bomb");

    EXPECT_NE(s.socketRed1, 0);
    EXPECT_EQ(s.lever2, 2) << "pulled";
    EXPECT_EQ(s.torloreGreeted, 1);
    EXPECT_EQ(s.talisLeft, 1);
    EXPECT_EQ(s.crystals, 0u) << "the freed crystal is kept as the map is left";

    // A save in slot 1 ("Save" left of "Back", the slot, yes); back to map 1; the load of slot 1
    // ("Load" three to the left, the slot, yes) brings map 2 and the block as saved.
    ASSERT_TRUE(LoadSaveMenu({ in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 300)) << "no save";
    EXPECT_EQ(s.crystals, cnc_CRYSTAL_BLUE_2) << "the save keeps the freed crystal";
    u8 saved[sizeof(CanyonState)];
    std::memcpy(saved, &gCanyonState, sizeof saved);
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_5_1_2_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(5, 1, 300));
    gCanyonState.rockFall = 7;   // a byte changed after the save: the load puts it back
    ASSERT_TRUE(LoadSaveMenu({ in_LEFT, in_LEFT, in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 600))
        << "no load";
    ASSERT_TRUE(tst_PlayerWaitForMap(5, 2, 300));
    EXPECT_EQ(std::memcmp(saved, &gCanyonState, sizeof saved), 0) << "the 188 bytes come back as saved";
    EXPECT_EQ(gCanyonState.rockFall, 0);
    Shot("canyon_loaded");

    // Map 3: its enemies shot with the bow; the Old One's favour and his lens.
    ASSERT_TRUE(Travel("WJ_5_3_1_0", 3)) << "WJ_5_3_1_0";
    ASSERT_TRUE(tst_PlayerShoot([] { return FoeIn("_ENEMYCOUNT"); }, 3000)) << "the lizards live on";
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.map3Cleared, 1);
    Step("map 3 cleared");
    ASSERT_TRUE(tst_PlayerWalkInto("W_ASOLDONETWO", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3000));
    EXPECT_TRUE(tst_PlayerSaw("!OLDONE_HEREIS"));
    EXPECT_EQ(inv_GetCount("CNCRYSTAL_BLUE"), 1);
    ASSERT_TRUE(tst_PlayerWalkInto("W_ASOLDONETHREE", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3000));
    EXPECT_TRUE(tst_PlayerSaw("OLDONE_TAKELENS"));
    EXPECT_EQ(inv_GetCount("Q_LENS_RED"), 1);
    Step("map 3 scenes");

    // Map 16: Talis's garden, where she asks for the scorpions' death.
    ASSERT_TRUE(Travel("WJ_5_16_2_0", 16)) << "WJ_5_16_2_0";
    ASSERT_TRUE(tst_PlayerWalkInto("W_ASBABECAVE", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3000));
    EXPECT_EQ(s.scorpionTask, 1);
    Step("garden");

    // Map 2 by map 1: the hidden scorpion shown, the scorpions shot.
    ASSERT_TRUE(Travel("WJ_5_1_3_0", 1)) << "WJ_5_1_3_0";
    ASSERT_TRUE(Travel("WJ_5_2_1_0", 2)) << "WJ_5_2_1_0";
    ASSERT_TRUE(tst_PlayerWalkInto("W_SCORPIONSON", kWalk));
    ASSERT_TRUE(tst_PlayerShoot([] { return FoeIn("_ENEMYCNT"); }, 3000)) << "the scorpions live on";
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.scorpionTask, 2);
    Step("scorpions");

    // Map 16: Talis's thanks and her reward.
    ASSERT_TRUE(Travel("WJ_5_1_2_0", 1)) << "WJ_5_1_2_0";
    ASSERT_TRUE(Travel("WJ_5_16_0_0", 16)) << "WJ_5_16_0_0";
    ASSERT_TRUE(tst_PlayerTalkTo("TALIS", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("!TALIS_WHATAMAN2"));
    EXPECT_EQ(s.scorpionTask, 3);
    EXPECT_EQ(s.talisThanked, 1);
    Step("reward");

    // Map 17: switches 4, 6 and 7 bring the four rafts to their far stops; the warhammer rises.
    ASSERT_TRUE(Travel("WJ_5_17_1_0", 17)) << "WJ_5_17_1_0";
    for (const char* zone : { "E_SWITCH4", "E_SWITCH6", "E_SWITCH7" }) {
        ASSERT_TRUE(tst_PlayerUseZone(zone, kWalk)) << zone;
        ASSERT_TRUE(tst_PlayerSettle(1800)) << zone;
    }
    EXPECT_NE(s.flags & cnf_RAFTS_SOLVED, 0u);
    GameObject* hammer = obj_FindByName("WARHAMMER", 0);
    ASSERT_NE(hammer, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo(hammer->pos[0], hammer->pos[2], 256, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("WP_WARHAMMER"), 1);
    EXPECT_EQ(s.warhammerDone, 1);
    Step("warhammer");

    // Map 18: the warhammer breaks the four statues; the spell book appears and is taken up.
    ASSERT_TRUE(Travel("WJ_5_18_1_0", 18)) << "WJ_5_18_1_0";
    ASSERT_TRUE(tst_PlayerWield(4)) << "no warhammer in the weapon ring";
    for (int n = 1; n <= 4; n++) {
        const std::string zone = "_STEINSTATUE" + std::to_string(n);
        for (int blow = 0; blow < 8 && !(s.statues & (1 << (n - 1))); blow++) {
            ASSERT_TRUE(tst_PlayerUseZone(zone.c_str(), kWalk)) << zone;
            tst_PlayerWaitFor([&] { return (s.statues & (1 << (n - 1))) != 0; }, 30);
        }
        EXPECT_NE(s.statues & (1 << (n - 1)), 0) << zone;
    }
    ASSERT_TRUE(tst_PlayerSettle(3000));
    EXPECT_EQ(s.statues, 15);
    EXPECT_NE(s.flags & cnf_STATUES_BROKEN, 0u);
    GameObject* book = obj_FindByName("SPELLBOOK", 0);
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo(book->pos[0], book->pos[2], 256, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("SP_METEOR"), 1);
    Step("statues");

    // Map 19: the first door's zone, switches 12 to 14.
    ASSERT_TRUE(Travel("WJ_5_19_1_0", 19)) << "WJ_5_19_1_0";
    ASSERT_TRUE(tst_PlayerWalkInto("W_DOOROPEN", kWalk));
    for (const char* zone : { "E_SWITCH12", "E_SWITCH13", "E_SWITCH14" }) {
        ASSERT_TRUE(tst_PlayerUseZone(zone, kWalk)) << zone;
        ASSERT_TRUE(tst_PlayerSettle(1800)) << zone;
    }
    EXPECT_EQ(s.doorOpened, 1);
    EXPECT_EQ(s.flags & 0x70, 0x70u);
    Step("switches");

    // Map 20: the rock fall at the dead end.
    ASSERT_TRUE(Travel("WJ_5_20_1_0", 20)) << "WJ_5_20_1_0";
    ASSERT_TRUE(tst_PlayerWalkInto("W_DEADEND", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_EQ(s.rockFall, 1);
    Step("rock fall");
    // The story block so far (the Old One's rescue below 6 hit points, its claw and the leg's closing
    // save take the run past CTest's time limit and are left to a run of their own).
    EXPECT_EQ(s.crystals & cnc_CRYSTAL_BLUE_2, cnc_CRYSTAL_BLUE_2);
    EXPECT_NE(s.socketRed1, 0);
    const struct {
        const char* name;
        u8 value, want;
    } bytes[] = { { "99 door", s.doorOpened, 1 },        { "101 lever", s.lever2, 2 },
                  { "102 rock fall", s.rockFall, 1 },     { "103 Torlore", s.torloreGreeted, 1 },
                  { "104 statues", s.statues, 15 },       { "113 thanks", s.talisThanked, 1 },
                  { "114 scorpions", s.scorpionTask, 3 }, { "115 Talis left", s.talisLeft, 1 },
                  { "116 map 3", s.map3Cleared, 1 },      { "183 warhammer", s.warhammerDone, 1 },
                  { "184 favour", s.favourGiven, 1 } };
    for (const auto& b : bytes) EXPECT_EQ(b.value, b.want) << b.name;
    for (u32 flag : { cnf_RAFTS_SOLVED, cnf_STATUES_BROKEN, cnf_RAFT1_MOVING, cnf_RAFT2_MOVING,
                      cnf_RAFT3_MOVING })
        EXPECT_NE(s.flags & flag, 0u) << std::hex << flag;
    Step("end of the first leg");

    // The title stands on the town's first map; then the canyon's.
    EXPECT_EQ(std::vector<int>(gPlayerLog.maps.begin(), gPlayerLog.maps.begin() + 5),
              (std::vector<int>{ 105, 501, 502, 501, 502 }));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// Torlore's yes opens his screen on its own, with no box left under it: a purchase, and the menu
// key closes the screen to play.
TEST_F(CanyonTest, TorloreSellsAndTheMenuKeyClosesHisScreen)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheCanyon());
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerTalkTo("SHACH1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_EQ(tst_PlayerLastBox(), "TORLORE_SHOPPING");
    const int gold = inv_GetCount("GOLDCOIN");
    ASSERT_TRUE(tst_PlayerAnswer(0, 300));
    ASSERT_TRUE(tst_PlayerBuy(1, 300)) << "the screen stays open, mode " << std::hex << gGameMode;
    EXPECT_LT(inv_GetCount("GOLDCOIN"), gold) << "nothing bought";
    EXPECT_EQ(gCanyonState.flags & cnf_SHOP_QUESTION, 0u);
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
