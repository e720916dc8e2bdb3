// The tower played end to end by a scripted player from the start menu's tower row, in chapters,
// each from a save it writes itself with the story so far and each ending in a save that is loaded
// back: on the mountain path the bully's cry, the fight round him and his thanks, and Talis's fall;
// in the corridor the mentor and torches 2, 5 and 7; in the library the balcony, the glasses and
// the vision, and its pillar; the ritual hall's pillar and crate ghost, and the laboratory's pillar.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "audio/movie.h"
#include "compat/file.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "shell/app.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "shell/modes.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tools/shell_writers.h"
#include "tools/tower_writer.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/trigger.h"

namespace {

constexpr int kWalk = 2400;
constexpr int kTowerRow = 14;   // "Tower (Fighter)"

class TowerTest : public ScriptedGameTest {
protected:
    static void Step(const char* name) { tst_LogStep(name); }

    // The title with INFERNAL-MENU: the start item steps over the rows to the tower's fighter.
    void StartInTheTower()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "INFERNAL-MENU", "Y" } }));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        for (int i = 0; i < kTowerRow; i++) tst_PlayerFrame(in_RIGHT), tst_PlayerFrame(0);
        ASSERT_EQ(gStartRowIndex, kTowerRow);
        tst_PlayerFrame(in_ACTION);
        ASSERT_TRUE(tst_PlayerWaitForMap(6, 13, 600)) << "map " << gRegionNumber << "/" << gMapNumber;
        ASSERT_TRUE(tst_PlayerSettle(900));
    }

    // The tower row started, then a save written with the story so far and loaded at entry
    // `entry` of map `map`.
    void StartFromWrittenSave(int map, int entry, const std::function<void(TowerState&)>& more)
    {
        ASSERT_NO_FATAL_FAILURE(StartInTheTower());
        more(gTowerState);
        const TowerMapInfo* info = twrw_MapInfo(map);
        ASSERT_NE(info, nullptr);
        const i32 at[3] = { 4096 + 3072 * entry + 1024, info->base * 512, 6144 + 1024 };
        ASSERT_TRUE(tst_LoadWrittenSave(6, map, entry, at)) << "the written save does not load";
    }

    // Out through the zone, until play goes on on the map it leads to.
    static bool Travel(const char* exit, int map)
    {
        return tst_PlayerWalkInto(exit, kWalk) && tst_PlayerWaitForMap(6, map, 300) && tst_PlayerSettle(900);
    }

    // The chapter's end: a save in slot 1 ("Save" left of "Back", the slot, yes), a byte changed
    // after it, and the load of slot 1 ("Load" three to the left, the slot, yes), which brings the
    // map and the block back as saved.
    static void SaveAndLoadBack()
    {
        const int map = gMapNumber;
        ASSERT_TRUE(tst_LoadSaveMenu({ in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 300)) << "no save";
        const TowerState saved = gTowerState;
        gTowerState.reserved128 = 7;
        ASSERT_TRUE(tst_LoadSaveMenu({ in_LEFT, in_LEFT, in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 600))
            << "no load";
        ASSERT_TRUE(tst_PlayerWaitForMap(6, map, 300));
        ASSERT_TRUE(tst_PlayerSettle(900));
        const size_t from = offsetof(TowerState, storyFlags);
        EXPECT_EQ(std::memcmp(reinterpret_cast<const u8*>(&saved) + from, reinterpret_cast<const u8*>(&gTowerState) + from,
                              sizeof saved - from),
                  0)
            << "the story bytes come back as saved";
    }
};

// The tower bytes that a chapter has set, by their place in the block.
struct TowerByte {
    size_t offset;
    u8 want;
};
void ExpectBytes(std::initializer_list<TowerByte> bytes)
{
    const u8* block = reinterpret_cast<const u8*>(&gTowerState);
    for (const TowerByte& b : bytes) EXPECT_EQ(int(block[b.offset]), int(b.want)) << "byte " << b.offset;
}

// A snow creature still in the bully's zone, while one lives.
GameObject* FoeByTheBully()
{
    for (GameObject& o : gObjectPool)
        if (tst_Living(&o) && (o.typeMask & otm_CREATURE) && trg_IsObjectInZone("_ENEMYCOUNT1", &o)) return &o;
    return nullptr;
}

TEST_F(TowerTest, TheBullyIsHelpedAndTalisFallsWithTheBridge)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheTower());
    const TowerState& s = gTowerState;
    EXPECT_EQ(gHeroStats->level, 14);
    Step("path");
    ASSERT_TRUE(tst_PlayerWalkInto("WD_BULLYCRY", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("ASBULLY_GOHELP"));
    EXPECT_EQ(s.bullyState, 1);
    Shot("tower_bully");
    Step("cry");
    ASSERT_TRUE(tst_PlayerStrike(FoeByTheBully, 6000)) << "the snow creatures live on";
    ASSERT_TRUE(tst_PlayerSettle(900));
    Step("fought");
    ASSERT_TRUE(tst_PlayerTalkTo("BULLY", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("ASBULLY_LTALK"));
    EXPECT_EQ(s.bullyState, 2);
    EXPECT_TRUE(obj_FindByName("BULLY", 0)->flagsA & ofa_HIDDEN) << "gone home";
    Step("thanks");
    ASSERT_TRUE(tst_PlayerWalkInto("WD_TALIS_FALLS", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("ASTALISFALLS_QHLAST"));
    EXPECT_TRUE(s.storyFlags & twf_TALISFELL);
    const u32 span = u32((102400 >> 11) * gMapColumns + (46080 >> 11));
    EXPECT_EQ(int((gTerrainGrid[span * 2] >> 4) & 63), 0) << "the bridge's span sank into the chasm";
    Shot("tower_talis");
    Step("talis");

    // On to the foyer, where the chapter is saved.
    ASSERT_TRUE(Travel("WJ_6_1_0_0", 1)) << "no way from the path to the foyer";
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadBack());
    ExpectBytes({ { 96, 0x08 }, { 97, 0 }, { 98, 0 }, { 99, 0 }, { 117, 2 }, { 118, 0 }, { 126, 1 } });
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The story of the mountain path: the bully thanked and gone, Talis fallen.
void AfterThePath(TowerState& s)
{
    s.bullyState = 2;
    s.storyFlags |= twf_TALISFELL;
    s.foyerVisited = 1;
}

// A magic torch burns in its torch state 0.
bool Lit(const char* torch)
{
    const GameObject* t = obj_FindByName(torch, 0);
    return t && t->area.torch.state == 0;
}

constexpr u8 kFireball = 1;   // the first spell of the ring

// From the foyer into the first corridor: the mentor meets the hero and goes ahead through his door;
// the fireball lights torches 2, 5 and 7, which open the torch door and the way on to the library.
TEST_F(TowerTest, TheMentorGoesAheadAndThreeTorchesOpenTheWayToTheLibrary)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(1, 0, AfterThePath));
    const TowerState& s = gTowerState;
    ASSERT_TRUE(Travel("WJ_6_2_0_0", 2)) << "no way from the foyer to the corridor";
    Step("corridor");
    ASSERT_TRUE(tst_PlayerWalkInto("WD_MENTORASQ1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("AS1_MENTOR2"));
    EXPECT_TRUE(tst_PlayerSaw("AS1_QH3"));
    EXPECT_EQ(s.oldOneStage, 1);
    EXPECT_TRUE(obj_FindByName("TW_OLDONE", 0)->flagsA & ofa_HIDDEN) << "gone ahead";
    Step("mentor");

    for (const char* torch : { "QT2", "QT5", "QT7" }) {
        const GameObject* t = obj_FindByName(torch, 0);
        ASSERT_NE(t, nullptr) << torch;
        // From straight before it, so that the fireball flies on past the row and lights no other.
        ASSERT_TRUE(tst_PlayerWalkTo(t->pos[0], t->pos[2] - 4096, 256, kWalk));
        ASSERT_TRUE(tst_PlayerCastAt(kFireball, t->pos[0], t->pos[2], 6144, [torch] { return Lit(torch); }, kWalk))
            << torch << " stays dark";
    }
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return obj_IsDoorOpenByName("CONFIDOOR8") != 0; }, 300))
        << "the torch door stays shut, torches " << int(s.confiTorches);
    EXPECT_EQ(s.confiTorches, 0x52);
    Shot("tower_torches");
    Step("torches");
    ASSERT_TRUE(Travel("WJ_6_4_0_0", 4)) << "no way from the torch door to the library";
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadBack());
    ExpectBytes({ { 96, 0x08 }, { 117, 2 }, { 118, 1 }, { 126, 1 } });
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The story up to the library: the corridor's mentor met.
void AfterTheCorridor(TowerState& s)
{
    AfterThePath(s);
    s.oldOneStage = 1;
}

// The index of the vision among the game's movies.
int VisionMovie()
{
    for (int i = 0; gMovieNames[i]; i++)
        if (!std::strcmp(gMovieNames[i], "VISION4")) return i;
    return -1;
}

// In the library: the Old One strikes the mentor from the balcony; the librarian's ghost wants his
// glasses, which lie down the hall, and given them shows the vision and opens his door; the pillar
// switch opens the teleports to the foyer; his door leads on to the ritual hall.
TEST_F(TowerTest, TheBalconyTheGlassesAndTheLibraryPillar)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(4, 0, AfterTheCorridor));
    const TowerState& s = gTowerState;
    ASSERT_GE(VisionMovie(), 0);
    // Round the reading tables, then to the balcony.
    ASSERT_TRUE(tst_PlayerWalkTo(5120, 40960, 1024, kWalk));
    ASSERT_TRUE(tst_PlayerWalkInto("WD_MENTORBALKON", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("AS2_MENTOR1"));
    EXPECT_TRUE(tst_PlayerSaw("AS2_QH2"));
    EXPECT_EQ(s.oldOneStage, 2);
    EXPECT_TRUE(obj_FindByName("OLDONE", 0)->flagsA & ofa_HIDDEN) << "gone";
    Step("balcony");

    // The ghost's first visit: no glasses.
    ASSERT_TRUE(tst_PlayerUseZone("E_DOORLIB1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("!ASGLAS_GHOST1TALK"));
    EXPECT_TRUE(tst_PlayerSaw("ASGLAS_GHOST2TALK"));
    EXPECT_EQ(s.glassesStage, 1);
    Step("ghost");
    const GameObject* glasses = obj_FindByName("Q_GLASSES", 0);
    ASSERT_NE(glasses, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo(glasses->pos[0], glasses->pos[2], 256, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_EQ(inv_GetCount("Q_GLASSES"), 1);
    Step("glasses");

    // The second visit: the glasses given, the vision, and the door.
    EXPECT_LT(mov_GetHighestSeen(), VisionMovie());
    ASSERT_TRUE(tst_PlayerUseZone("E_DOORLIB1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(5400));
    EXPECT_TRUE(tst_PlayerSaw("ASGLAS_QHHASGLAS"));
    EXPECT_TRUE(tst_PlayerSaw("!ODRICK_POSTVISION"));
    EXPECT_TRUE(tst_PlayerSaw("ASGLAS_GHOSTBYE"));
    EXPECT_EQ(mov_GetHighestSeen(), VisionMovie()) << "the vision was shown";
    EXPECT_EQ(s.glassesStage, 2);
    EXPECT_EQ(inv_GetCount("Q_GLASSES"), 0);
    EXPECT_TRUE(obj_IsDoorOpenByName("DOORLIB1"));
    Shot("tower_glasses");
    Step("vision");

    // The pillar switch; then through the ghost's door.
    ASSERT_TRUE(tst_PlayerUseZone("ED_SLIB1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.libraryPillar, 1);
    ASSERT_TRUE(Travel("WJ_6_5_0_0", 5)) << "no way from the ghost's door to the ritual hall";
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadBack());
    ExpectBytes({ { 96, 0x08 }, { 117, 2 }, { 118, 2 }, { 122, 2 }, { 124, 1 }, { 126, 1 }, { 129, 1 } });
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The story up to the ritual hall: the balcony seen, the glasses given, the library's pillar on.
void AfterTheLibrary(TowerState& s)
{
    AfterTheCorridor(s);
    s.oldOneStage = 2;
    s.glassesStage = 2;
    s.libraryPillar = 1;
}

// The hero's experience, counted or still to count.
i32 Earned() { return gHeroStats->experience + gHeroStats->pendingExperience + gHeroStats->bonusExperience; }

bool Done(const char* zone)
{
    const TriggerZone* z = trg_FindZone(zone);
    return z && (u8(z->name[ZONE_FLAG_BYTE]) & tzf_DONE);
}

// In the ritual hall: its pillar switch; the librarian's ghost, called to the crates with three up
// and two down, sorts all five into the upper row and pays; on to the laboratory and its pillar.
TEST_F(TowerTest, TheHallsPillarTheCrateGhostAndTheLaboratorysPillar)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(5, 0, AfterTheLibrary));
    const TowerState& s = gTowerState;
    EXPECT_EQ(s.beamStage, 1) << "the hall's first visit opens the beam areas";
    ASSERT_TRUE(tst_PlayerUseZone("ED_SCRYPT1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.hallPillar, 1);
    EXPECT_FALSE(Done("W_6_1_5_170")) << "its teleport to the foyer is open";
    Step("hall pillar");

    // Round the crates to the ghost's trigger.
    const i32 before = Earned();
    ASSERT_TRUE(tst_PlayerWalkTo(69632, 30720, 1024, kWalk));
    ASSERT_TRUE(tst_PlayerWalkInto("W_GHOSTTRIGGER", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("ASSCHIEBEGHOST_IWILLSORTIT"));
    EXPECT_EQ(s.cratesSolved, 1);
    EXPECT_EQ(s.crateBonusGiven, 1);
    EXPECT_EQ(Earned() - before, 10000) << "the crates' bonus, once";
    const u8 low[TOWER_CRATES] = { 0, 0, 0, 1, 1 };
    EXPECT_EQ(std::memcmp(s.crateLow, low, sizeof low), 0) << "the last two stood below";
    for (GameObject* c : gTowerCrates) {
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(twr_IsObjectInZoneBox(c, gTowerCratesUpper)) << c->name;
    }
    EXPECT_FALSE(s.storyFlags & twf_CRATEGHOST);
    Shot("tower_crates");
    Step("crates");

    // The laboratory, round its fighters to the pillar switch.
    ASSERT_TRUE(Travel("WJ_6_6_0_0", 6)) << "no way from the hall to the laboratory";
    ASSERT_TRUE(tst_PlayerWalkTo(20480, 76800, 1024, kWalk));
    ASSERT_TRUE(tst_PlayerWalkTo(20480, 22528, 1024, kWalk));
    ASSERT_TRUE(tst_PlayerWalkTo(40960, 22528, 1024, kWalk));
    ASSERT_TRUE(tst_PlayerUseZone("ED_SLAB1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.labPillar, 1);
    EXPECT_FALSE(Done("W_6_1_4_45")) << "its teleport to the foyer is open";
    Step("lab pillar");
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadBack());
    ExpectBytes({ { 96, 0x08 }, { 117, 2 }, { 118, 2 }, { 120, 1 }, { 122, 2 }, { 124, 1 }, { 125, 1 },
                  { 126, 1 }, { 129, 1 }, { 130, 1 }, { 131, 1 }, { 133, 1 } });
    // Nothing waits in the laboratory: every event slot is free.
    EXPECT_EQ(s.eventCount, 0);
    for (const TimedEvent& e : s.events) EXPECT_EQ(e.id, 0xDEADBEEFu);
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
