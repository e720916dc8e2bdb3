// The tower played end to end by a scripted player from the start menu's tower row, in chapters,
// each from a save it writes itself with the story so far and each ending in a save that is loaded
// back: on the mountain path the bully's cry, the fight round him and his thanks, and Talis's fall;
// in the corridor the mentor and torches 2, 5 and 7; in the library the balcony, the glasses and
// the vision, and its pillar; the ritual hall's pillar and crate ghost, and the laboratory's pillar;
// then the beam maze, the urn, the ritual, the lasers and the lab ghost, and the dragon on the summit.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "audio/movie.h"
#include "compat/file.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "shell/app.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tools/shell_writers.h"
#include "tools/tower_writer.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/script.h"
#include "world/trigger.h"

namespace {

constexpr int kWalk = 2400;
constexpr int kTowerRow = 14;   // "Tower (Fighter)"

class TowerTest : public ScriptedGameTest {
protected:
    // The title with INFERNAL-MENU: the start item steps over the rows to the tower's fighter.
    void StartInTheTower()
    {
        ASSERT_NO_FATAL_FAILURE(StartFromRowInto(kTowerRow, 6, 13));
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

// The tower bytes that a chapter has set.
void ExpectBytes(std::initializer_list<StoryByte> bytes) { tst_ExpectBytes(gTowerState, bytes); }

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

// --- the beam maze, the ash, the ritual, the laboratory and the summit ------------------------

// What the mountain path, the corridor, the library, the pillars and the crates leave in the block.
void FirstHalfBlock(TowerState& s)
{
    s.storyFlags |= twf_TALISFELL;
    s.bullyState = 2, s.oldOneStage = 2, s.cratesSolved = 1, s.glassesStage = 2, s.beamStage = 1;
    s.foyerVisited = 1, s.glassesTalked = 1, s.libraryPillar = 1, s.hallPillar = 1, s.labPillar = 1;
    s.crateBonusGiven = 1;
}

// The tower row started, then a save written with the first half's block and `more`, loaded with
// the hero at `at` by entry `entry` of map `map`: the story bytes come back as written.
void LoadLateSave(int map, int entry, const i32 at[3], const std::function<void(TowerState&)>& more)
{
    TowerState& s = gTowerState;
    FirstHalfBlock(s);
    more(s);
    const TowerState written = s;
    ASSERT_TRUE(tst_LoadWrittenSave(6, map, entry, at)) << "the written save does not load";
    const u8* was = reinterpret_cast<const u8*>(&written);
    const u8* now = reinterpret_cast<const u8*>(&s);
    for (size_t b : { 96, 117, 118, 120, 121, 122, 126, 129, 130, 131, 132, 133 })
        EXPECT_EQ(int(now[b]), int(was[b])) << "byte " << b << " comes back as written";
}

// Within the map's walls.
bool OnTheMap(const GameObject* o)
{
    const TowerMapInfo* m = twrw_MapInfo(gMapNumber);
    return m && o->pos[0] >= 2048 && o->pos[2] >= 2048 && o->pos[0] < (m->columns - 1) * 2048 &&
           o->pos[2] < (m->rows - 1) * 2048;
}

// The first living creature of the enemies' mask on the map that walks (or flies), or null.
GameObject* AFoeThat(bool flies)
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = tst_Living(gCurrentLive[i]);
        if (o && (o->typeMask & 0x802) && o != gDragonFight.dragon && OnTheMap(o) &&
            (o->pos[1] > o->ground + 1024) == flies)
            return o;
    }
    return nullptr;
}
GameObject* AFoe() { return AFoeThat(false) ? AFoeThat(false) : AFoeThat(true); }

std::string Describe(const GameObject* o)
{
    if (!o) return "none";
    const CreatureType* row = o->area.creature.creatureType;
    char line[160];
    std::snprintf(line, sizeof line, "%s at %d %d %d, hp %d, hero at %d %d %d", row && row->key ? row->key : "?",
                  o->pos[0], o->pos[1], o->pos[2], o->hitPoints, gHeroObject->pos[0], gHeroObject->pos[1],
                  gHeroObject->pos[2]);
    return line;
}

// The dragon while it fights on.
GameObject* TheDragon()
{
    GameObject* d = gDragonFight.dragon;
    return d && d->kind && d->hitPoints > 0 && !(d->flagsA & ofa_REMOVED) ? d : nullptr;
}

// Walks over the named object, which the hero takes up as `item`.
void TakeUp(const char* name, const char* item)
{
    if (inv_GetCount(item) > 0) return;
    GameObject* o = obj_FindByName(name, 0);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(tst_PlayerWalkTo(o->pos[0], o->pos[2], 256, kWalk)) << name;
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount(item), 1) << item;
}


// The beam maze of the ritual hall from a save the test writes with the first half done, the hall's
// first visit still to come, the hero where a closed area throws him back: a closed area does so, the
// switches in the order 1, 3, 4 and 2 open the way area by area, the polder clears the last for the
// run to "W_BEAMDONE", which ends the maze; the chapter's save.
TEST_F(TowerTest, TheBeamSwitchesOpenTheMazeAndThePolderLetsTheHeroThrough)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheTower());
    ASSERT_NO_FATAL_FAILURE(LoadLateSave(5, 0, kTowerHallStart, [](TowerState& b) { b.beamStage = 0; }));
    TowerState& s = gTowerState;
    EXPECT_EQ(s.beamStage, 1) << "the first visit opens the first area";
    Step("hall");
    // The third area is closed yet: walking in throws the hero back to the start.
    const TriggerZone* third = trg_FindZone("W_BEAMAREA3");
    ASSERT_NE(third, nullptr);
    bool thrown = false;
    for (int i = 0; i < 300 && !thrown; i++) {
        const i32 before = gHeroObject->pos[2];
        tst_PlayerFrame(tst_PlayerKeysTowards(kTowerHallStart[0], third->max[2] + 1024));
        thrown = before > kTowerHallStart[2] + 4096 && gHeroObject->pos[2] <= kTowerHallStart[2] + 512;
    }
    EXPECT_TRUE(thrown) << "the closed area let the hero through";
    ASSERT_TRUE(tst_PlayerSettle(900));
    Shot("tower_beams");
    for (const char* zone : { "E_BEAMSWITCH1", "E_BEAMSWITCH3", "E_BEAMSWITCH4", "E_BEAMSWITCH2" }) {
        ASSERT_TRUE(tst_PlayerUseZone(zone, kWalk)) << zone;
        ASSERT_TRUE(tst_PlayerSettle(900)) << zone;
        EXPECT_TRUE(obj_IsSwitchOnByName(zone + 2)) << zone << "'s lever";
        Step(zone);
    }
    // The polder is up for six and a half seconds once its view has been shown: the run through.
    ASSERT_TRUE(tst_PlayerWaitFor([&] { return gCutSceneKind == cam_CUT_NONE && (s.storyFlags & twf_POLDER); }, 900));
    const auto earned = [] {
        return gHeroStats->experience + gHeroStats->bonusExperience + gHeroStats->pendingExperience;
    };
    const i32 xp = earned();
    ASSERT_TRUE(tst_PlayerWalkInto("W_BEAMDONE", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.beamStage, 2);
    EXPECT_EQ(s.storyFlags & twf_POLDER, 0u);
    EXPECT_GE(earned(), xp + 10000) << "the maze's bonus";
    EXPECT_EQ(obj_FindByName("BEAMPOLDER", 0)->typeMask, 0x100000u) << "the polder stays up";
    Step("maze done");
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadBack());
    ExpectBytes({ { 96, 0x08 }, { 124, 2 }, { 130, 1 } });
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The battle's waves struck and shot down, the skeletons first, the gargoyle, which flies, after them;
// both keys taken up.
void FightTheBattle()
{
    TowerState& s = gTowerState;
    ASSERT_TRUE(tst_PlayerWalkInto("W_BATTLEENTER", kWalk));
    for (int round = 0; round < 4 && AFoe(); round++) {
        ASSERT_TRUE(tst_PlayerStrike([] { return AFoeThat(false); }, 3000)) << Describe(AFoeThat(false));
        ASSERT_TRUE(tst_PlayerShoot([] { return AFoeThat(true); }, 3000)) << Describe(AFoeThat(true));
    }
    EXPECT_EQ(AFoe(), nullptr) << Describe(AFoe());
    ASSERT_TRUE(tst_PlayerWaitFor([&] { return !(s.storyFlags & twf_BATTLE); }, 900)) << "the battle goes on";
    ASSERT_NO_FATAL_FAILURE(TakeUp("BATTLEKEY1", "KEY_COPPER"));
    ASSERT_NO_FATAL_FAILURE(TakeUp("BATTLEKEY2", "KEY_SILVER"));
    tst_LogStep("battle");
}

// The laboratory's first visit from a save the test writes with the first half and the beam maze
// done, at its door from the foyer: the urn taken up and filled at the ash, the code lock still shut,
// the battle and its keys; out through the foyer to the ritual hall, where the chapter's save is made.
TEST_F(TowerTest, TheUrnIsFilledAtTheAshAndTheBattleLeavesItsKeys)
{
    const i32 at[3] = { 64512, 13312, 76800 };
    ASSERT_NO_FATAL_FAILURE(StartInTheTower());
    ASSERT_NO_FATAL_FAILURE(LoadLateSave(6, 2, at, [](TowerState& b) { b.beamStage = 2; }));
    EXPECT_EQ(gTowerState.labInitDone, 1);
    Step("laboratory");

    // The urn filled at the ash; the code lock wants the ritual first.
    ASSERT_NO_FATAL_FAILURE(TakeUp("Q_URNE", "Q_URNE"));
    ASSERT_TRUE(tst_PlayerUseZone("E_ASH", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("Q_URNE"), 0);
    EXPECT_EQ(inv_GetCount("Q_URNEF"), 1);
    EXPECT_TRUE(tst_PlayerSaw("QH_URNF"));
    EXPECT_EQ(obj_FindByName("TOWER ASH", 0), nullptr) << "the ash is in the urn";
    ASSERT_TRUE(tst_PlayerUseZone("E_CODELOCK", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(tst_PlayerLastBox(), "QH_CODELOCK");
    Step("ash");

    ASSERT_NO_FATAL_FAILURE(FightTheBattle());
    ASSERT_TRUE(Travel("W_6_1_4_45", 1));
    ASSERT_TRUE(Travel("W_6_5_1_225", 5));
    Step("hall");
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadBack());
    ExpectBytes({ { 96, 0x08 }, { 121, 0 }, { 124, 2 }, { 125, 1 } });
    EXPECT_EQ(inv_GetCount("Q_URNEF"), 1);
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The ritual from a save the test writes with the full urn, at the ritual hall's door from the foyer:
// pearl, belladonna and ash into the bowl, the book taken from its shelf and offered, the ritual;
// the chapter's save.
TEST_F(TowerTest, TheBowlTakesTheThreeAndTheBookAndTheRitualIsDone)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheTower());
    const i32 at[3] = { 4096 + 3072 + 1024, 7168, 6144 + 1024 };
    ASSERT_NO_FATAL_FAILURE(LoadLateSave(5, 1, at, [](TowerState& b) {
        b.beamStage = 2, b.labInitDone = 1;
        for (u8& l : b.laserStates) l = 2;
        b.shieldHitPoints = 1023;
        for (const char* item : { "Q_URNEF", "KEY_COPPER", "KEY_SILVER" }) inv_AddItem(item, 1);
    }));
    TowerState& s = gTowerState;
    Step("hall");
    ASSERT_NO_FATAL_FAILURE(TakeUp("Q_BLACKPEARL", "Q_BLACKPEARL"));
    ASSERT_NO_FATAL_FAILURE(TakeUp("Q_TOLLKIRSCHE", "Q_TOLLKIRSCHE"));
    const int hitPoints = gHeroObject->hitPoints;
    for (const char* said : { "QH_GOTASH", "QH_GOTPEARL", "QH_GOTBELLADONNA" }) {
        ASSERT_TRUE(tst_PlayerUseZone("E_BOWL", kWalk));
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_EQ(tst_PlayerLastBox(), said);
    }
    EXPECT_EQ(s.ritualItems, 7);
    EXPECT_EQ(gHeroObject->hitPoints, hitPoints) << "the bowl is used from beside its fire";
    for (const char* item : { "Q_URNEF", "Q_BLACKPEARL", "Q_TOLLKIRSCHE" }) EXPECT_EQ(inv_GetCount(item), 0) << item;
    ASSERT_TRUE(tst_PlayerUseZone("E_SPELLBOOK2", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("BOOK_SPELLBOOK"));
    ASSERT_NO_FATAL_FAILURE(TakeUp("Q_SPELLBOOK", "Q_SPELLBOOK"));
    ASSERT_TRUE(tst_PlayerUseZone("E_SPELLBOOK", kWalk));
    for (int i = 0; i < 10 && !tst_PlayerSaw("!AS_RITUAL_OG_GL"); i++) tst_PlayerSettle(1800);
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("AS_RITUAL_OG_BURNBOOK"));
    EXPECT_EQ(s.ritualItems, 16);
    EXPECT_EQ(inv_GetCount("Q_SPELLBOOK"), 0) << "the book burnt";
    Shot("tower_ritual");
    Step("ritual");

    ASSERT_NO_FATAL_FAILURE(SaveAndLoadBack());
    ExpectBytes({ { 96, 0x08 }, { 121, 16 }, { 124, 2 } });
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The laboratory after the ritual from a save the test writes with the ritual done, at its door from
// the foyer. The save holds the tower's bytes but not the laboratory's things, so its battle waits
// again and is fought first; then the levers pulled and the crate pushed into laser 4 until the shield
// falls, the code lock calls the old ghost, who opens the door; the teleport in the shield's middle to
// the summit, where the chapter's save is made.
TEST_F(TowerTest, TheLasersFallTheOldGhostOpensTheDoorAndTheShieldLeadsToTheSummit)
{
    const i32 at[3] = { 64512, 13312, 76800 };
    ASSERT_NO_FATAL_FAILURE(StartInTheTower());
    ASSERT_NO_FATAL_FAILURE(LoadLateSave(6, 2, at, [](TowerState& b) { b.beamStage = 2, b.ritualItems = 16; }));
    TowerState& s = gTowerState;
    Step("laboratory");
    ASSERT_NO_FATAL_FAILURE(FightTheBattle());
    for (const char* lever : { "E_LASER1", "E_LASER1", "E_LASER2", "E_LASER2", "E_LASER3", "E_LASER3" }) {
        ASSERT_TRUE(tst_PlayerUseZone(lever, kWalk)) << lever;
        tst_PlayerFrame(0);
    }
    const u8 lasers[4] = { 0, 0, 0, 2 };
    EXPECT_EQ(std::memcmp(s.laserStates, lasers, 4), 0);
    ASSERT_TRUE(tst_PlayerPushCrate(83968, 92160, 83968, 88064, kWalk)) << Describe(obj_FindByName("KISTE2 (DRAG)", 0));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return twr_LabShield() && twr_LabShield()->hitPoints == 0; }, 300))
        << "the shield stands";
    Shot("tower_lasers");
    Step("lasers");

    // The code lock calls the old ghost now; he opens the laboratory's door.
    ASSERT_TRUE(tst_PlayerUseZone("E_CODELOCK", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("!AS_LAB_OG1TALK"));
    EXPECT_TRUE(tst_PlayerSaw("AS_LAB_QH1TALK"));
    EXPECT_TRUE(obj_IsDoorOpenByName("DOORLAB4"));
    Step("lab ghost");

    // Into the fallen shield, to the summit, with the teleport's bonus.
    const auto earned = [] {
        return gHeroStats->experience + gHeroStats->bonusExperience + gHeroStats->pendingExperience;
    };
    const i32 xp = earned();
    ASSERT_TRUE(Travel("W_6_17_0_180", 17));
    EXPECT_GE(earned(), xp + 15000);
    Step("summit");
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadBack());
    ExpectBytes({ { 96, 0x08 }, { 121, 16 }, { 123, 0 }, { 124, 2 }, { 125, 1 }, { 131, 1 } });
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The summit from a save the test writes with the whole tower done but the dragon, at the teleport's
// arrival: the save hint answered no brings one dragon of 1150 to 1250 hit points, struck down with the
// warhammer on the ground and shot with the bow while it flies; its heart wakes Arkan, whose talk
// ends in the travel to the volcano. On the frame the travel is asked for the view has settled and
// the block holds what the whole tower leaves; then region 7's map 6 is the loaded map.
TEST_F(TowerTest, TheDragonFallsItsHeartWakesArkanAndTheTravelLeavesTheTowerDone)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheTower());
    const i32 at[3] = { 74752, 0, 62464 };
    ASSERT_NO_FATAL_FAILURE(LoadLateSave(17, 0, at, [](TowerState& b) {
        b.beamStage = 2, b.ritualItems = 16, b.labInitDone = 1;
        for (const char* item : { "KEY_COPPER", "KEY_SILVER" }) inv_AddItem(item, 1);
    }));
    static u8 atTravel[sizeof(TowerState)];
    static int travels;
    travels = 0;
    gScriptCalls.requestMapChange = [](int region, int map, int entry, int extra) {
        if (region == 7 && travels++ == 0) std::memcpy(atTravel, &gTowerState, sizeof atTravel);
        app_RequestMapChange(region, map, entry, extra);
    };

    // The save hint answered no: saving is forbidden and one dragon comes.
    ASSERT_TRUE(tst_PlayerWalkInto("W_SAVEHINT", kWalk));
    ASSERT_EQ(tst_PlayerLastBox(), "SAVE_HINT");
    ASSERT_TRUE(tst_PlayerAnswer(1, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gSaveAllowed, 0u) << "no saving while the dragon fights";
    int dragons = 0;
    for (int i = 0; i < gLiveCount; i++) dragons += gCurrentLive[i]->behave == twr_UpdateDragon;
    EXPECT_EQ(dragons, 1) << "the answer makes its dragon once";
    ASSERT_NE(TheDragon(), nullptr) << "no dragon";
    EXPECT_GE(gDragonFight.maxHp, 1150);
    EXPECT_LE(gDragonFight.maxHp, 1250);
    EXPECT_EQ(gTowerState.dragonReached, 1);
    Step("dragon");

    // Struck on the ground with the warhammer, shot with the bow while it flies, a few seconds at a time.
    for (int round = 0; round < 40 && TheDragon(); round++) {
        const bool flying = gDragonFight.flying != 0;
        if (!flying) {
            ASSERT_TRUE(tst_PlayerWield(4)) << "no warhammer";
        }
        const auto whileSo = [flying] {
            return TheDragon() && (gDragonFight.flying != 0) == flying ? TheDragon() : nullptr;
        };
        if (flying)
            tst_PlayerShoot(whileSo, 300);
        else
            tst_PlayerStrike(whileSo, 300);
    }
    ASSERT_EQ(TheDragon(), nullptr) << "the dragon fights on with " << gDragonFight.dragon->hitPoints;
    EXPECT_GT(gHeroObject->hitPoints, 0);
    Step("dragon slain");
    Shot("tower_dragon");

    // The heart flies to the ice and Arkan talks; his last line sends the hero on.
    for (int i = 0; i < 20 && !travels; i++) tst_PlayerSettle(900);
    gScriptCalls.requestMapChange = app_RequestMapChange;
    ASSERT_EQ(travels, 1) << "no travel";
    EXPECT_NE(twr_AwakenedArkan(), nullptr) << "the heart woke Arkan";
    std::vector<std::string> talk;
    for (const std::string& b : gPlayerLog.boxes)
        if (b.find("ARKAN") != std::string::npos) talk.push_back(b);
    EXPECT_EQ(talk, (std::vector<std::string>{ "AS_ARKAN_A1TALK", "!AS_ARKAN_A2TALK", "!AS_ARKAN_T1TALK",
                                               "!AS_ARKAN_A3TALK", "!AS_ARKAN_T2TALK", "AS_ARKAN_ALTALK" }));
    Step("travel");

    // The block on the frame the travel was asked for.
    TowerState& done = *reinterpret_cast<TowerState*>(atTravel);
    const u8* block = atTravel;
    const struct {
        size_t offset;
        u8 want;
    } bytes[] = { { 96, 0x08 }, { 97, 0 },   { 98, 0 },  { 99, 0 },  { 117, 2 }, { 118, 2 },
                  { 120, 1 },   { 121, 16 }, { 122, 2 }, { 123, 0 }, { 124, 2 }, { 125, 1 },
                  { 126, 1 },   { 129, 1 },  { 130, 1 }, { 131, 1 }, { 132, 1 }, { 133, 1 } };
    for (const auto& b : bytes) EXPECT_EQ(int(block[b.offset]), int(b.want)) << "byte " << b.offset;
    for (const TimedEvent& e : done.events) {
        EXPECT_EQ(e.id, 0xDEADBEEFu);
        EXPECT_EQ(u32(e.ticks), 0xDEADBEEFu);
        EXPECT_EQ(u32(e.arg), 0xDEADBEEFu);
    }
    ASSERT_TRUE(tst_PlayerWaitForMap(7, 6, 600)) << "map " << gRegionNumber << "/" << gMapNumber;
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
