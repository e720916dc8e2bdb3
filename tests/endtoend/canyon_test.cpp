// The canyon played end to end by a scripted player from the start menu's canyon row: Torlore's
// greeting and shop question, the red crystal into its socket, Talis's vision and leaving on map
// 2, the lever set in and pulled; a save through the load/save menu, a walk back to map 1, and
// the load that brings map 2 and the story block back as saved; map 3's enemies and the Old One.
// The rest from saves each run writes itself with the story so far: Talis's garden and scorpions;
// the raft puzzle's warhammer, the statues' spell book, the switches of map 19 and the rock fall;
// the Old One's rescue and the closing save; the lenses, the shaft and the crates; the drill hall;
// the machine, the storm and the departure. Torlore's shop on its own: bought from and closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compat/file.h"
#include "compat/win32.h"
#include "regions/canyon/canyon.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/mainloop.h"
#include "shell/gamestate.h"
#include "shell/mapchange.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tools/canyon_writer.h"
#include "tools/shell_writers.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/camera.h"
#include "world/lifts.h"
#include "world/creature.h"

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

// What the canyon's maps 1 to 3 leave in the block and in the hero's pack.
void CanyonMapsBlock(CanyonState& s)
{
    s.crystals |= cnc_CRYSTAL_BLUE_2;
    s.socketRed1 = 1;
    s.lever2 = 2, s.torloreGreeted = 1, s.talisLeft = 1, s.map3Cleared = 1;
    for (const char* item : { "CNCRYSTAL_BLUE", "Q_LENS_RED" }) inv_AddItem(item, 1);
}

// What Talis's garden adds: her thanks for the scorpions and the green lens.
void GardenBlock(CanyonState& s)
{
    s.talisThanked = 1, s.scorpionTask = 3;
    inv_AddItem("Q_LENS_GREEN", 1);
}

// What the caves of maps 17 to 20 add, up to the rock fall.
void CavesBlock(CanyonState& s)
{
    s.flags |= cnf_RAFTS_SOLVED | cnf_STATUES_BROKEN | cnf_RAFT1_MOVING | cnf_RAFT2_MOVING | cnf_RAFT3_MOVING;
    s.doorOpened = 1, s.rockFall = 1, s.statues = 15;
    s.warhammerDone = 1, s.favourGiven = 1;
    for (u8& stop : s.raftStops) stop = 2;
    for (const char* item : { "WP_WARHAMMER", "SP_METEOR" }) inv_AddItem(item, 1);
}

// What the first leg leaves, up to the rock fall; the rescue adds flag 0x1.
void FirstLegBlock(CanyonState& s)
{
    CanyonMapsBlock(s);
    GardenBlock(s);
    CavesBlock(s);
}

// What the rescue adds: its flag, the claw and the potion.
void RescueDone(CanyonState& s)
{
    s.flags |= cnf_RESCUE_STARTED;
    inv_AddItem("TL_CLAW", 1);
    inv_AddItem("COMBI_POTION_B", 1);
}

// What the mine leaves in the block up to the drill hall: the lenses (set in), the field, the
// shaft's lever and the crates.
void FieldAndCratesBlock(CanyonState& s)
{
    for (const char* item : { "Q_LENS_RED", "Q_LENS_GREEN" }) inv_RemoveItem(item, 1);
    s.lenses = 7, s.fieldBlocked = 7, s.lensKeeper = 2;
    std::memset(s.crates, 0, sizeof s.crates);
    s.crates[0] = 1, s.crates[11] = 3, s.crates[16] = 2;
    s.flags |= cnf_CRATE_DOOR_OPEN | cnf_FIELD_BROKEN | cnf_TALIS_MINE_SEEN | cnf_LIFT_LEVER_IN | cnf_CRATE_BONUS;
}

// What the drill hall adds: its creatures, the plant key, the drills, the pumps and the lift.
void DrillHallBlock(CanyonState& s)
{
    s.plantKey = 1;
    s.drillStop[0] = 4, s.drillStop[1] = 3;
    s.flags |= cnf_CREATURES_IN | cnf_ENEMIES10_DEAD | cnf_PUMP_C | cnf_PUMPS_TOGETHER | cnf_LIFT2_WORKS |
               cnf_BWALL_BROKEN;
}

// The live parts of the machine by their creature-type rows, in the order the fight exposes
// them: the welder's arm, the eyes, then the body itself; between them its body; none once it fell.
GameObject* MachinePart()
{
    if (gDeathBall.dead || gDeathBall.ended) return nullptr;
    for (const char* key : { "C_DB_WELDER", "C_DB_EYE", "C_ASQDEATHBALL" })
        for (int i = 0; i < gLiveCount; i++) {
            GameObject* o = gCurrentLive[i];
            const CreatureType* row = o->area.creature.creatureType;
            if ((o->typeMask & otm_CREATURE) && o->hitPoints > 0 && row && row->key && !std::strcmp(row->key, key))
                return o;
        }
    return cny_DbPart(gDeathBall.body);
}

// The lens the force field will answer to `frames` frames on: its phase steps on every frame and
// hurries past the colours the beams blocked, as the field does.
u8 FieldLensIn(int frames)
{
    GameObject* field = obj_FindByName("KRAFTFELD", 0);
    if (!field) return 0;
    ForceFieldArea f = *cny_Field(field);
    constexpr i32 kStep = 24;
    for (int i = 0; i < frames; i++) {
        f.phase = (f.phase + frm_Scale(kStep)) & 4095;
        if (f.blocked & (1 << (f.phase / 512))) f.phase = (f.phase + 256) & 4095;
    }
    int index = f.phase / 512;
    if (f.blocked & (1 << index)) index = (index + 1) % FIELD_COLOURS;
    return u8(index == 0 ? lns_RED : index == 3 ? lns_BLUE : index == 6 ? lns_GREEN : 0);
}

// The lever pressed just so that the beam, once its lightning reaches the field, finds the field
// in the colour of the lens in the beam: it blocks that colour.
bool BeamBlocks(u8 lens)
{
    const int inc = std::max(1, 100 * gFrameStep / 4096);
    const int reach = (1800 + inc - 1) / inc;   // frames from the lever to the lightning
    const auto ready = [&] { return FieldLensIn(reach - 6) == lens && FieldLensIn(reach + 6) == lens; };
    for (int run = 0; run < 4 && !(gCanyonState.fieldBlocked & lens); run++) {
        if (!tst_PlayerUseZoneWhen("E_LENSTEST", ready, 1200)) return false;
        tst_PlayerWaitFor([] { return gCanyonBeam.decided != 0; }, reach + 60);
    }
    return (gCanyonState.fieldBlocked & lens) != 0;
}

// The crane's hook brought over cell (column, row) of the crate grid: for each axis its lever on
// (on once more when the turn sends it the wrong way, each on turning it about), and off again as
// the hook passes over the cell.
bool CraneTo(int column, int row)
{
    GameObject* crane = obj_FindByName("CMINE KRAN", 0);
    if (!crane) return false;
    CraneArea* c = cny_Crane(crane);
    const struct {
        const char* zone;
        int axis;
        i32 target;
    } axes[] = { { "E_CLEVER1", 0, CRANE_MIN_X + CRATE_CELL_SIZE * column },
                 { "E_CLEVER2", 2, CRANE_MIN_Z + CRATE_CELL_SIZE * row } };
    for (const auto& a : axes) {
        const auto left = [&] { return a.target - crane->pos[a.axis]; };
        const auto motion = [&] { return a.axis == 0 ? c->moveX : c->moveZ; };
        for (int turn = 0; turn < 4 && std::abs(left()) >= 512; turn++) {
            if (!tst_PlayerUseZone(a.zone, kWalk)) return false;   // on
            tst_PlayerFrame(0);
            const bool towards = motion() != 0 && (motion() > 0) == (left() > 0);
            const auto over = [&] { return std::abs(left()) < 128 || motion() == 0; };
            if (!tst_PlayerUseZoneWhen(a.zone, towards ? std::function<bool()>(over) : nullptr, 600))
                return false;   // off
            tst_PlayerFrame(0);
        }
        if (std::abs(left()) >= 512) return false;
    }
    return true;
}

// The hook lowered on its cell and back up: it takes up the crate there or sets down the one it holds.
bool CraneLower()
{
    GameObject* crane = obj_FindByName("CMINE KRAN", 0);
    if (!crane || !tst_PlayerUseZone("E_CLEVER3", kWalk)) return false;
    CraneArea* c = cny_Crane(crane);
    return tst_PlayerWaitFor([&] { return c->phase != 0; }, 30) && tst_PlayerWaitFor([&] { return c->phase == 0; }, 900);
}

// Walks along with the named machine while `moving` holds, so that it stays within the hero's
// reach and goes on working; true once it stopped within `frames`.
bool FollowWhile(const char* name, const std::function<bool()>& moving, int frames)
{
    for (int i = 0; i < frames && moving(); i += 30) {
        GameObject* o = obj_FindByName(name, 0);
        if (!o) return false;
        const i64 dx = o->pos[0] - gHeroObject->pos[0], dz = o->pos[2] - gHeroObject->pos[2];
        if (dx * dx + dz * dz > i64(12288) * 12288)
            tst_PlayerWalkTo(o->pos[0], o->pos[2], 8192, 30);
        else
            tst_PlayerWaitFor([] { return false; }, 30);
    }
    return !moving();
}

class CanyonTest : public ScriptedGameTest {
protected:
    // The title with INFERNAL-MENU: the start item steps over the rows to the canyon's fighter.
    void StartInTheCanyon()
    {
        ASSERT_NO_FATAL_FAILURE(StartFromRowInto(kCanyonRow, 5, 1));
    }

    // The hero at entry point `entry` of canyon map `map`, on its floor, from a save of the game as it stands.
    static bool LoadWrittenSave(int map, int entry)
    {
        const i32 at[3] = { 4096 + 3072 * entry, cnyw_MapInfo(map)->base * 512, 8192 };
        return tst_LoadWrittenSave(5, map, entry, at);
    }

    // The canyon row started, then a save written with the story so far (the block and the pack as
    // `more` leaves them) and loaded at entry `entry` of map `map`: the block comes back whole.
    void StartFromWrittenSave(int map, int entry, const std::function<void(CanyonState&)>& more)
    {
        ASSERT_NO_FATAL_FAILURE(StartInTheCanyon());
        CanyonState& s = gCanyonState;
        more(s);
        u8 written[sizeof(CanyonState)];
        std::memcpy(written, &s, sizeof written);
        ASSERT_TRUE(LoadWrittenSave(map, entry)) << "the written save does not load";
        EXPECT_EQ(std::memcmp(written, &s, sizeof written), 0) << "the 188 bytes come back as written";
    }

    // Walks over the named object, which the hero takes up as `item`, then uses it at the zone.
    static void TakeUpAndUse(const char* name, const char* item, const char* zone)
    {
        // The way to something else may have taken it up already.
        if (inv_GetCount(item) == 0) {
            GameObject* o = obj_FindByName(name, 0);
            ASSERT_NE(o, nullptr) << name;
            ASSERT_TRUE(tst_PlayerWalkTo(o->pos[0], o->pos[2], 256, kWalk));
            ASSERT_TRUE(tst_PlayerSettle(900));
        }
        EXPECT_EQ(inv_GetCount(item), 1) << item;
        ASSERT_TRUE(tst_PlayerUseZone(zone, kWalk));
        ASSERT_TRUE(tst_PlayerSettle(900));
    }

    // Out through the exit zone, until play goes on on the map it leads to.
    static bool Travel(const char* exit, int map)
    {
        return tst_PlayerWalkInto(exit, kWalk) && tst_PlayerWaitForMap(5, map, 300) && tst_PlayerSettle(900);
    }

    static bool LoadSaveMenu(std::initializer_list<u32> keys, int frames) { return tst_LoadSaveMenu(keys, frames); }
};

TEST_F(CanyonTest, TheCanyonRowPlaysMaps1To3ThroughASaveAndItsLoad)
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

    EXPECT_EQ(s.crystals & cnc_CRYSTAL_BLUE_2, cnc_CRYSTAL_BLUE_2);
    EXPECT_EQ(s.map3Cleared, 1);

    // The title stands on the town's first map; then the canyon's.
    EXPECT_EQ(std::vector<int>(gPlayerLog.maps.begin(), gPlayerLog.maps.begin() + 5),
              (std::vector<int>{ 105, 501, 502, 501, 502 }));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The first leg on from a save the test writes at map 16's door from map 3, the canyon's maps done:
// Talis's garden, her scorpions on map 2 and her reward.
TEST_F(CanyonTest, TalisRewardsTheScorpionsDeathWithTheGreenLens)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(16, 2, CanyonMapsBlock));
    const CanyonState& s = gCanyonState;

    // Map 16: Talis's garden, where she asks for the scorpions' death.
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
    EXPECT_EQ(inv_GetCount("Q_LENS_GREEN"), 1) << "her words give the green lens";
    Step("reward");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The first leg on from a save the test writes at map 17's door from map 16, Talis's garden done:
// the raft puzzle's warhammer, the statues' spell book, the switches of map 19 and the rock fall at
// the dead end; the story block as the first leg leaves it.
TEST_F(CanyonTest, TheWarhammerAndTheSpellBookLeadToTheRockFall)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(17, 1, [](CanyonState& b) {
        CanyonMapsBlock(b);
        GardenBlock(b);
    }));
    const CanyonState& s = gCanyonState;

    // Map 17: switches 4, 6 and 7 bring the four rafts to their far stops; the warhammer rises.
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
    // The story block as the first leg leaves it, as the later runs' saves hold it.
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
    for (u8 stop : s.raftStops) EXPECT_EQ(stop, 2);
    Step("end of the first leg");

    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The end of the first leg from a save the test writes at map 20's entry, the rock not yet fallen:
// the rock fall, the stone monsters bring the hero below 6 hit points, the Old One's rescue gives
// the claw; the run's own save keeps the block and the claw.
TEST_F(CanyonTest, TheOldOneRescuesTheHeroAtTheDeadEndAndASaveKeepsTheClaw)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(20, 1, [](CanyonState& b) {
        FirstLegBlock(b);
        b.rockFall = 0;
    }));
    CanyonState& s = gCanyonState;
    u8 written[sizeof(CanyonState)];
    std::memcpy(written, &s, sizeof written);

    // Map 20: the rock falls behind the hero at the dead end.
    ASSERT_TRUE(tst_PlayerWalkInto("W_DEADEND", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_EQ(s.rockFall, 1);
    Step("rock fall");
    // The stone monsters strike until he has fewer than 6 hit points; the Old One comes.
    ASSERT_TRUE(tst_PlayerWaitFor([&] { return (s.flags & cnf_RESCUE_STARTED) != 0; }, 6000))
        << "hit points " << gHeroObject->hitPoints;
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("!OLDONE_TAKETHAT"));
    EXPECT_EQ(inv_GetCount("TL_CLAW"), 1);
    EXPECT_EQ(inv_GetCount("COMBI_POTION_B"), 1);
    EXPECT_EQ(FoeIn(nullptr), nullptr) << "the Old One conjures the monsters away";
    Step("rescue");

    // A save in the first slot ("Save", the slot, yes): its file holds the block and the claw.
    ASSERT_TRUE(LoadSaveMenu({ in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 300)) << "no save";
    static GameState saved;
    ASSERT_NO_FATAL_FAILURE(tst_ReadSlot(0, &saved));
    EXPECT_EQ(std::memcmp(saved.regionState.bytes, &s, sizeof(CanyonState)), 0);
    CanyonState want;
    std::memcpy(&want, written, sizeof want);
    want.rockFall = 1, want.flags |= cnf_RESCUE_STARTED;
    EXPECT_EQ(std::memcmp(&want, &s, sizeof want), 0) << "the rock fall and the rescue alone added";
    EXPECT_EQ(saved.map, 20);
    const ItemKind* claw = inv_FindKind("TL_CLAW");
    ASSERT_NE(claw, nullptr);
    bool held = false;
    for (int i = 0; i < ITEM_SAVE_ROWS && gItemCounts[i].key; i++)
        if (!std::strcmp(gItemCounts[i].key, "TL_CLAW")) held = saved.itemCounts[i] == 1;
    EXPECT_TRUE(held) << "the save holds the claw";
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The second leg from a save the test writes with what the first leg ends with, at map 4's door from
// map 3: the horn for the blue lens, the three lenses set in, a beam of each colour into the force
// field, which breaks; the mine shaft of map 6 with Talis's scene, the crystal's vision and the lift
// lever; the crane's crates of map 9 that open door D.
TEST_F(CanyonTest, TheSecondLegBreaksTheFieldAndMovesTheCrates)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(4, 1, [](CanyonState& b) {
        FirstLegBlock(b);
        RescueDone(b);
    }));
    CanyonState& s = gCanyonState;
    EXPECT_EQ(inv_GetCount("TL_CLAW"), 1);

    // Map 4: the horn taken up and given to the lens keeper for the blue lens; the three lenses set in.
    GameObject* horn = obj_FindByName("Q_HORN", 0);
    ASSERT_NE(horn, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo(horn->pos[0], horn->pos[2], 256, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("Q_HORN"), 1);
    ASSERT_TRUE(tst_PlayerUseZone("E_LENSTALK", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("!LKEEPER_QHHASHORN"));
    EXPECT_EQ(s.lensKeeper, 2);
    EXPECT_EQ(inv_GetCount("Q_LENS_BLUE"), 1);
    ASSERT_TRUE(tst_PlayerUseZone("E_LENSUSE", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.lenses, 7);
    Step("lenses");
    // A beam of each lens: blue first, then the lens turned on to green, then to red.
    for (u8 lens : { lns_BLUE, lns_GREEN, lns_RED }) {
        if (s.beamLens != lens) {
            ASSERT_TRUE(tst_PlayerUseZone("E_LENSUSE", kWalk));
            tst_PlayerFrame(0);
        }
        ASSERT_EQ(s.beamLens, lens);
        ASSERT_TRUE(BeamBlocks(lens)) << "lens " << int(lens) << " blocked " << int(s.fieldBlocked);
        Step("beam");
    }
    EXPECT_EQ(s.fieldBlocked, 7);
    EXPECT_NE(s.flags & cnf_FIELD_BROKEN, 0u);
    // The field breaks and the way leads down into the mine shaft.
    ASSERT_TRUE(tst_PlayerWaitForMap(5, 6, 1800)) << "no travel after the field";
    Step("field");

    // Map 6: Talis's scene; the crystal on its holder brings the vision; the lift lever set in.
    tst_PlayerWaitFor([] { return gCutSceneKind != cam_CUT_NONE || (gGameMode & mode_CONVERSATION); }, 150);
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("!AS1CMINE_TALIS1TALK"));
    EXPECT_NE(s.flags & cnf_TALIS_MINE_SEEN, 0u);
    GameObject* crystal = obj_FindByName("CRYSTAL_BLUE", 0);
    ASSERT_NE(crystal, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo(crystal->pos[0], crystal->pos[2], 256, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("!ODRICK_POSTVISION"));
    ASSERT_NO_FATAL_FAILURE(TakeUpAndUse("Q_LEVER", "Q_LEVER", "E_LEVER_LIFT"));
    EXPECT_NE(s.flags & cnf_LIFT_LEVER_IN, 0u);
    Step("shaft");

    // Map 9: the crane takes "CRATE3" from cell 18 to cell 11 and "CRATE1" from cell 2 to cell 0;
    // with "CRATE2" still in cell 16, door D opens.
    ASSERT_TRUE(Travel("WJ_5_9_1_0", 9)) << "WJ_5_9_1_0";
    const struct {
        int column, row, cell, holding;
    } moves[] = { { 2, 4, 18, 3 }, { 3, 2, 11, 0 }, { 2, 0, 2, 1 }, { 0, 0, 0, 0 } };
    for (const auto& m : moves) {
        ASSERT_TRUE(CraneTo(m.column, m.row)) << m.column << ", " << m.row;
        ASSERT_TRUE(CraneLower()) << "cell " << m.cell;
        EXPECT_EQ(s.craneCrate, m.holding) << "cell " << m.cell;
    }
    EXPECT_EQ(s.crates[0], 1);
    EXPECT_EQ(s.crates[11], 3);
    EXPECT_EQ(s.crates[16], 2);
    ASSERT_TRUE(tst_PlayerWaitFor([&] { return (s.flags & cnf_CRATE_DOOR_OPEN) != 0; }, 300));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_NE(s.flags & cnf_CRATE_BONUS, 0u);
    Step("crates");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The drill hall of map 10 from a save the test writes with the mine done up to the crates, at its
// door from map 9: the creatures let in and shot, the plant key, drill A along its stops and drill B
// through the wall, pumps A and B within ten seconds, C, and the elevator that makes "LIFT2" work.
TEST_F(CanyonTest, TheDrillHallBringsTheManaToTheElevator)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(10, 1, [](CanyonState& b) {
        FirstLegBlock(b);
        RescueDone(b);
        FieldAndCratesBlock(b);
    }));
    CanyonState& s = gCanyonState;

    // Map 10: the creatures let into the hall and shot; the plant key set in.
    ASSERT_TRUE(tst_PlayerWalkInto("W_SPAWNCREATURES", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_NE(s.flags & cnf_CREATURES_IN, 0u);
    ASSERT_TRUE(tst_PlayerShoot([] { return FoeIn("_ENEMYCNT"); }, 3000)) << "the creatures live on";
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_NE(s.flags & cnf_ENEMIES10_DEAD, 0u);
    Step("creatures");
    ASSERT_NO_FATAL_FAILURE(TakeUpAndUse("TELEKEYBLK", "TELEKEYBLK", "E_PLANT"));
    EXPECT_EQ(s.plantKey, 1);
    // Drill A along its stops, then drill B through the wall.
    for (const char* zone : { "E_LEVER_D1A", "E_LEVER_D1B" }) {
        ASSERT_TRUE(tst_PlayerUseZone(zone, kWalk)) << zone;
        ASSERT_TRUE(tst_PlayerSettle(900)) << zone;
    }
    ASSERT_TRUE(FollowWhile("DRILL_A", [&] { return (s.flags & cnf_DRILL_A_MOVING) != 0; }, 6000))
        << "drill A at stop " << int(s.drillStop[0]);
    EXPECT_EQ(s.drillStop[0], 4);
    Step("drill A");
    for (const char* zone : { "E_LEVER_D2A", "E_LEVER_D2B" }) {
        ASSERT_TRUE(tst_PlayerUseZone(zone, kWalk)) << zone;
        ASSERT_TRUE(tst_PlayerSettle(900)) << zone;
    }
    ASSERT_TRUE(FollowWhile("DRILL_B", [&] { return (s.flags & cnf_DRILL_B_MOVING) != 0; }, 6000))
        << "drill B at stop " << int(s.drillStop[1]);
    EXPECT_EQ(s.drillStop[1], 3);
    EXPECT_NE(s.flags & cnf_BWALL_BROKEN, 0u);
    Step("drill B");
    // Pumps A and B within ten seconds of each other, then C; the elevator.
    ASSERT_TRUE(tst_PlayerUseZone("E_MANAPUMP_A", kWalk));
    ASSERT_TRUE(tst_PlayerUseZone("E_MANAPUMP_B", kWalk));
    EXPECT_NE(s.flags & cnf_PUMPS_TOGETHER, 0u) << "the second pump came too late";
    ASSERT_TRUE(tst_PlayerUseZone("E_MANAPUMP_C", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_NE(s.flags & cnf_PUMP_C, 0u);
    ASSERT_TRUE(tst_PlayerUseZone("E_ELEVATOR", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("QH_USELIFT"));
    EXPECT_NE(s.flags & cnf_LIFT2_WORKS, 0u);
    Step("elevator");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The end of the second leg from a save the test writes with the mine done up to the elevator, at
// map 6's door from map 9: "LIFT2" down to map 7, the save hint answered no, the machine beaten
// with the bow from beyond its doors' reach, the storm, and Talis's departure to the tower.
TEST_F(CanyonTest, TheMachineFallsAndTalisTakesTheHeroAway)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(6, 2, [](CanyonState& b) {
        FirstLegBlock(b);
        RescueDone(b);
        FieldAndCratesBlock(b);
        DrillHallBlock(b);
    }));
    CanyonState& s = gCanyonState;

    // Map 6: the working lift down to map 7; the save hint there answered no: the machine comes.
    const GameObject* lift = obj_FindByName("LIFT2", 0);
    ASSERT_NE(lift, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo(lift->pos[0], lift->pos[2], 512, kWalk)) << "to LIFT2";
    ASSERT_TRUE(tst_PlayerWaitFor([&] { return gCurrentLift == lift; }, 600)) << "not aboard LIFT2";
    ASSERT_TRUE(tst_PlayerWaitForMap(5, 7, 900)) << "LIFT2 went nowhere";
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerWalkInto("W_SAVEHINT", kWalk));
    ASSERT_EQ(tst_PlayerLastBox(), "SAVE_HINT");
    ASSERT_TRUE(tst_PlayerAnswer(1, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.bossFight, 1);
    ASSERT_NE(MachinePart(), nullptr) << "no machine";
    Step("machine");
    // Its parts shot from beyond 10240, where its doors stand open.
    ASSERT_TRUE(tst_PlayerShootFrom(MachinePart, 11264, 16384, 20000)) << "stage " << int(gDeathBall.stage);
    Step("machine beaten");
    ASSERT_TRUE(tst_PlayerWaitFor([&] { return (s.flags & cnf_STORM_STARTED) != 0; }, 900));
    // The departure's talks seen through, to the travel.
    for (int i = 0; i < 20 && gRegionNumber != 6; i++) tst_PlayerSettle(900);
    ASSERT_EQ(gRegionNumber, 6) << "no departure";
    EXPECT_TRUE(tst_PlayerSaw("AS2CMINE_TALISLASTTALK"));
    const struct {
        const char* name;
        u8 value, want;
    } bytes[] = { { "105 lenses", s.lenses, 7 },       { "107 blocked", s.fieldBlocked, 7 },
                  { "108 keeper", s.lensKeeper, 2 },    { "117 plant key", s.plantKey, 1 },
                  { "118 drill A", u8(s.drillStop[0]), 4 }, { "119 drill B", u8(s.drillStop[1]), 3 },
                  { "182 crane", s.craneCrate, 0 },     { "185 boss", s.bossFight, 1 } };
    for (const auto& b : bytes) EXPECT_EQ(b.value, b.want) << b.name;
    for (int cell : { 0, 11, 16 }) EXPECT_NE(s.crates[cell], 0) << "cell " << cell;
    for (u32 flag : { cnf_CREATURES_IN, cnf_ENEMIES10_DEAD, cnf_PUMP_C, cnf_PUMPS_TOGETHER, cnf_CRATE_DOOR_OPEN,
                      cnf_FIELD_BROKEN, cnf_TALIS_MINE_SEEN, cnf_STORM_STARTED, cnf_LIFT_LEVER_IN, cnf_LIFT2_WORKS,
                      cnf_BWALL_BROKEN, cnf_CRATE_BONUS })
        EXPECT_NE(s.flags & flag, 0u) << std::hex << flag;
    ASSERT_TRUE(tst_PlayerWaitForMap(6, 13, 600));
    EXPECT_EQ(gEntryNumber, 0);
    Step("tower");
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
    // Every good of his list names an item kind by its row from the first arrows, and the texts
    // hold the help line the screen shows over it.
    const ItemKind* first = inv_FindKind("WP_AMMO_BROAD");
    ASSERT_NE(first, nullptr);
    for (int e = 0; e < CANYON_GOODS && gCanyonState.goods[5 * e] != 127; e++) {
        const std::string key = std::string("INVBUY_") + first[gCanyonState.goods[5 * e]].key;
        EXPECT_TRUE(gScriptCalls.findText(key.c_str())) << key;
    }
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
