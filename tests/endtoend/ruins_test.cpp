// The ruins played by a scripted player from the start menu's ruins row: the prepared hero by the
// turtles' lake of map 6; then from a save the run writes itself at the temple's way in (map 2): the
// boulder run, its save hint answered no, and the boulder beaten at its fists until it crumbles
// and the hero is sent out over the broken floor.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "compat/file.h"
#include "compat/win32.h"
#include "audio/movie.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/modes.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tools/ruins_writer.h"
#include "tools/shell_writers.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

constexpr int kWalk = 1500;
constexpr int kRuinsRow = 20;   // "Ruins (Fighter)"

class RuinsTest : public ScriptedGameTest {
protected:
    // The title with INFERNAL-MENU: the start item steps over the rows to the ruins' fighter.
    void StartInTheRuins()
    {
        ASSERT_NO_FATAL_FAILURE(StartFromRowInto(kRuinsRow, 8, 6));
    }

    // The hero at entry point `entry` of ruins map `map`, from a save written of the game as it stands.
    static bool LoadWrittenSave(int map, int entry)
    {
        const i32 at[3] = { 4096 + 3072 * entry, 1024, 6144 };
        return tst_LoadWrittenSave(8, map, entry, at);
    }

    // The ruins row started, then a save written with the story so far and loaded at `entry` of `map`.
    void StartFromWrittenSave(int map, int entry, const std::function<void(RuinsState&)>& more)
    {
        ASSERT_NO_FATAL_FAILURE(StartInTheRuins());
        RuinsState& s = gRuinsState;
        more(s);
        const RuinsState written = s;
        ASSERT_TRUE(LoadWrittenSave(map, entry)) << "the written save does not load";
        // The turtles' records are the lake's own, kept as the save leaves map 6.
        EXPECT_EQ(s.story, written.story);
        EXPECT_EQ(std::memcmp(s.savedGear, written.savedGear, sizeof s.savedGear), 0);
        EXPECT_EQ(std::memcmp(&s.trialWaves, &written.trialWaves, sizeof s - offsetof(RuinsState, trialWaves)), 0)
            << "the story fields come back as written";
    }

    // The ruins row started, then a save written with the story so far and loaded on `map` by
    // entry point `entry`, the hero put at x, z.
    void StartFromWrittenSaveAt(int map, int entry, i32 x, i32 z, const std::function<void(RuinsState&)>& more)
    {
        ASSERT_NO_FATAL_FAILURE(StartInTheRuins());
        more(gRuinsState);
        const i32 at[3] = { x, 1024, z };
        ASSERT_TRUE(tst_LoadWrittenSave(8, map, entry, at)) << "the written save does not load";
    }
};

// The live fist nearest the hero, while the boulder fights on.
GameObject* AFist()
{
    if (gRuinsState.story & rsb_BOULDER_BEATEN || gBoulderFight.dead) return nullptr;
    GameObject* best = nullptr;
    i32 nearest = 0;
    for (GameObject* f : gBoulderFists) {
        if (!f || !f->kind || (f->flagsA & ofa_REMOVED)) continue;
        const i32 d = obj_FlatDistance(f->pos, gHeroObject->pos);
        if (!best || d < nearest) best = f, nearest = d;
    }
    return best;
}

TEST_F(RuinsTest, TheRuinsRowBeginsByTheLakeAndTheBoulderIsBeatenAtItsFists)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(2, 1, [](RuinsState&) {}));
    const RuinsState& s = gRuinsState;
    EXPECT_EQ(gHeroStats->level, 18);
    ASSERT_NE(gBoulder, nullptr);
    Step("hall");

    // The boulder run: the floor breaks, the boulder wakes, the save hint answered no.
    ASSERT_TRUE(tst_PlayerWalkInto("W_BOULDERDASH", kWalk));
    ASSERT_TRUE(tst_PlayerAnswer(1, 1800)) << "no save hint";
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("SAVE_HINT"));
    EXPECT_EQ(s.boulderRunDone, 1);
    EXPECT_EQ(gSaveAllowed, 0u) << "no saving while the boulder fights";
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gBoulderFighting != 0; }, 900));
    Step("awake");

    // Its fists, until it crumbles; the hero is sent out over the broken floor.
    ASSERT_TRUE(tst_PlayerStrike(AFist, 9000)) << "the boulder fights on with " << (gBoulder ? gBoulder->hitPoints : 0);
    ASSERT_TRUE(tst_PlayerWaitFor([] { return (gRuinsState.story & rsb_BOULDER_BEATEN) != 0; }, 900));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gBoulderFight.dead, 1);
    const bool out = tst_PlayerWaitFor([] { return gHeroObject->pos[2] > 140000; }, 900);
    EXPECT_TRUE(out) << "sent out beyond the floor";
    EXPECT_EQ(gSaveAllowed, 1u);
    Step("beaten");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}



}   // namespace

// --- the turtles' lake (map 6) -----------------------------------------------------------------

namespace {

// The fish the source lets out into the lake, while it swims.
GameObject* LakeFish()
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (o->behave == rui_UpdateFish && !(o->flagsA & ofa_REMOVED)) return o;
    }
    return nullptr;
}

bool QuestDone(const char* name)
{
    for (u32 i = 0; i < gGameState->questCount && i < QUEST_ENTRIES; i++)
        if (std::strncmp(gGameState->quests[i].name, name, QUEST_NAME_SIZE) == 0)
            return (gGameState->quests[i].flags & 1) != 0;
    return false;
}

// The action key in a bay's zone, standing on the near shore within it.
bool ThrowFrom(const char* bay)
{
    const TriggerZone* z = trg_FindZone(bay);
    if (!z) return false;
    const i32 x = (z->min[0] + z->max[0]) / 2, shore = gRuinsFishPoints[0][2] - 1024;
    if (!tst_PlayerWalkTo(x, shore, 256, kWalk) || !tst_PlayerSettle(900)) return false;
    tst_PlayerFrame(in_ACTION);
    tst_PlayerFrame(0);
    return true;
}

i32 Experience() { return gHeroStats->experience + gHeroStats->pendingExperience; }

TEST_F(RuinsTest, TheLakesFishIsCaughtAndATurtleFerriesTheHeroToTheWayToTheIsle)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheRuins());
    ASSERT_TRUE(tst_PlayerSettle(900));
    const RuinsState& s = gRuinsState;
    EXPECT_TRUE(s.story & rsb_LAKE_VISITED) << "the first visit sets the quest log up";
    EXPECT_EQ(gGameState->questCount, 3u);
    EXPECT_FALSE(QuestDone("WAYTOISLE"));
    tst_LogStep("shore");

    // No fish yet: the hero only says so.
    ASSERT_TRUE(ThrowFrom("E_FISCH1A"));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("ODRICK_FISHBONE"));
    EXPECT_EQ(rui_Turtle(obj_FindByName("TURTLE1", 0))->state, 0);

    // Into the lake after the fish, which flees and stays in the water, and caught by a blow.
    GameObject* source = obj_FindByName("R_TFISH", 0);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo(source->pos[0], source->pos[2] - 12288, 1024, kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return LakeFish() != nullptr; }, 300)) << "the source lets out a fish";
    int ashore = 0;
    ASSERT_TRUE(tst_PlayerStrike(
        [&] {
            GameObject* f = LakeFish();
            if (f && obj_GetGroundAndWater(f->pos, nullptr) == NO_WATER) ashore++;
            return f;
        },
        3000));
    EXPECT_EQ(ashore, 0) << "the fish swam out of the lake";
    GameObject* caught = obj_FindByName("R_FISH", 0);
    ASSERT_NE(caught, nullptr) << "a caught fish lies where it was struck";
    ASSERT_TRUE(tst_PlayerWalkTo(caught->pos[0], caught->pos[2], 256, 600));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("R_FISH"), 1);
    Shot("ruins_fish");

    // Thrown by the first bay: the turtle comes for it and waits by the near shore.
    ASSERT_TRUE(ThrowFrom("E_FISCH1A"));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("R_FISH"), 0);
    GameObject* shell = obj_FindByName("TURTLE1", 0);
    ASSERT_NE(shell, nullptr);
    TurtleArea* t = rui_Turtle(shell);
    ASSERT_TRUE(tst_PlayerWaitFor([&] { return t->state == 2; }, 3000)) << "state " << t->state;
    EXPECT_LT(obj_FlatDistance(shell->pos, gRuinsFishPoints[0]), 1024);
    tst_LogStep("fetched");

    // Onto its shell: it ferries him over to the far shore.
    // The rider keeps to the middle of the shell while it turns and swims.
    for (int i = 0; i < 3000 && t->state != 4; i++) {
        const bool off = obj_FlatDistance(gHeroObject->pos, shell->pos) > 384;
        tst_PlayerFrame(off ? tst_PlayerKeysTowards(shell->pos[0], shell->pos[2]) : 0);
    }
    ASSERT_EQ(t->state, 4);
    EXPECT_LT(obj_FlatDistance(gHeroObject->pos, gRuinsFishPoints[1]), 2048) << "the hero came across on it";
    Shot("ruins_turtle");
    tst_LogStep("ferried");

    // Ashore: the way to the isle is found, a bonus; the turtle swims off again.
    const i32 before = Experience();
    ASSERT_TRUE(tst_PlayerWalkInto("WD_ISLE", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(QuestDone("WAYTOISLE"));
    EXPECT_EQ(Experience() - before, 15000);
    EXPECT_EQ(t->state, 0);

    // On to the temple; the lake keeps its turtles.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_8_2_1_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(8, 2, 600));
    EXPECT_NE(s.turtles[0][0] | s.turtles[0][1] | s.turtles[0][2] | s.turtles[0][3], 0) << "the turtles are kept";
    tst_LogStep("temple");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace

// --- the masters' trials (maps 4, 7, 5 and 3 from the temple's hall, map 2) --------------------

namespace {

// Each trial's way in on map 2 and its way back, as the hall's far wall lines them up.
constexpr i32 kHallDoorZ = 131072;

// The first fighter of the weapon master's waves standing visible and alive.
GameObject* AWaveFighter()
{
    static const char* const kFighters[] = { "FD1",  "FD1B", "FD2B", "FD1C", "FD2C",
                                             "FD3C", "FD1D", "FD2D", "FD3D", "FD4D" };
    for (const char* name : kFighters) {
        GameObject* f = obj_FindByName(name, 0);
        if (f && !(f->flagsA & (ofa_HIDDEN | ofa_REMOVED)) && f->hitPoints > 0) return f;
    }
    return nullptr;
}

// The teleport at a trial's end puts the hero beside its master.
bool SentBesideTheMaster(const char* master)
{
    const GameObject* m = obj_FindByName(master, 0);
    return m && tst_PlayerWaitFor([&] { return obj_FlatDistance(gHeroObject->pos, m->pos) < 4096; }, 300) &&
           tst_PlayerSettle(900);
}

// Towards the middle of the zone until `done` holds, and no step further: a zone that sends the
// hero elsewhere is not walked back to.
bool WalkIntoUntil(const char* name, const std::function<bool()>& done)
{
    const TriggerZone* z = trg_FindZone(name);
    if (!z) return false;
    const i32 x = (z->min[0] + z->max[0]) / 2, zz = (z->min[2] + z->max[2]) / 2;
    for (int i = 0; i < kWalk && !done(); i++) tst_PlayerFrame(tst_PlayerKeysTowards(x, zz));
    return done();
}

// The master's closing speech hands over the item of his seal; the trial's way out leads back to
// the hall.
void TakeTheItemAndLeave(const char* master, const char* speech, const u8& talk, const char* item, const char* exit)
{
    ASSERT_TRUE(tst_PlayerTalkTo(master, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw(speech));
    EXPECT_EQ(talk, 2);
    EXPECT_EQ(inv_GetCount(item), 1);
    ASSERT_TRUE(tst_PlayerWalkInto(exit, kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(8, 2, 600));
}

// In the hall by the way into trial map `map`, then through it: the trial takes every item group
// but its own.
void EnterTrial(int map)
{
    char door[16];
    std::snprintf(door, sizeof door, "W_8_%d_1_0", map);
    ASSERT_TRUE(tst_PlayerWalkInto(door, kWalk)) << door;
    ASSERT_TRUE(tst_PlayerWaitForMap(8, map, 600));
    ASSERT_TRUE(tst_PlayerSettle(900));
}

TEST_F(RuinsTest, TheWeaponMastersFourWavesAreBeatenWithNothingButWeapons)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSaveAt(2, 1, 10240, kHallDoorZ, [](RuinsState&) {}));
    const RuinsState& s = gRuinsState;
    const HeroGear chosen = gHeroGear;
    ASSERT_NO_FATAL_FAILURE(EnterTrial(4));
    EXPECT_EQ(inv_GetCount("SP_FIREBALL"), 0) << "the trial keeps the weapons only";
    EXPECT_EQ(inv_GetCount("DEF_AMULET_ANKH"), 0);
    EXPECT_EQ(inv_GetCount("TL_BOMB"), 0);
    EXPECT_GT(inv_GetCount("WP_DAGGER"), 0);
    EXPECT_NE(gHeroGear.weapon, 0);
    tst_LogStep("weapon trial");

    // His talk starts the trial: the hero is sent into the arena and the waves come one by one.
    ASSERT_TRUE(tst_PlayerTalkTo("CHEFWEAPON", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!ASWEAPON1_MASTER1TALK"));
    EXPECT_EQ(s.weaponMasterTalk, 1);
    ASSERT_TRUE(tst_PlayerWaitFor([] { return AWaveFighter() != nullptr; }, 300)) << "the first wave";
    EXPECT_EQ(gSaveAllowed, 0u) << "no saving while the waves fight";
    for (int round = 0; round < 12 && !(s.story & rsb_WEAPON_TRIAL); round++) {
        ASSERT_TRUE(tst_PlayerStrike(AWaveFighter, 9000)) << "waves 0x" << std::hex << s.trialWaves;
        tst_PlayerWaitFor([&] { return AWaveFighter() || (s.story & rsb_WEAPON_TRIAL); }, 300);
    }
    ASSERT_TRUE(s.story & rsb_WEAPON_TRIAL);
    EXPECT_EQ(s.trialWaves, 0xF7310000u) << "every fighter of the four waves beaten";
    EXPECT_EQ(gSaveAllowed, 1u);
    EXPECT_TRUE(SentBesideTheMaster("CHEFWEAPON"));
    Shot("ruins_weapon_trial");
    tst_LogStep("waves beaten");

    // The closing speech hands over the sword; the way back gives the gear back.
    ASSERT_NO_FATAL_FAILURE(
        TakeTheItemAndLeave("CHEFWEAPON", "ASWEAPON2_MASTER1TALK", s.weaponMasterTalk, "Q_SWORD", "W_8_2_2_0"));
    EXPECT_EQ(std::memcmp(&gHeroGear, &chosen, sizeof chosen), 0) << "the same weapon, spell, tool and protection";
    EXPECT_GT(inv_GetCount("SP_FIREBALL"), 0);
    EXPECT_GT(inv_GetCount("DEF_AMULET_ANKH"), 0);
    EXPECT_GT(inv_GetCount("TL_BOMB"), 0);
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

TEST_F(RuinsTest, TheDefenceCourseIsCrossedOverPoisonAndLavaWithNothingButArmour)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSaveAt(2, 1, 22528, kHallDoorZ, [](RuinsState&) {}));
    const RuinsState& s = gRuinsState;
    ASSERT_NO_FATAL_FAILURE(EnterTrial(7));
    EXPECT_EQ(inv_GetCount("WP_DAGGER"), 0) << "the trial keeps the protection only";
    EXPECT_EQ(inv_GetCount("SP_FIREBALL"), 0);
    EXPECT_EQ(inv_GetCount("TL_BOMB"), 0);
    EXPECT_GT(inv_GetCount("DEF_AMULET_ANKH"), 0);
    tst_LogStep("defence trial");

    // Over the poisoned strip, then the lava, to the course's end.
    const i32 hitPoints = gHeroObject->hitPoints;
    ASSERT_TRUE(tst_PlayerWalkTo(14336, 44032, 512, kWalk));
    EXPECT_GT(gHeroStats->poison, 0) << "the strip poisons";
    ASSERT_TRUE(tst_PlayerWalkTo(30720, 44032, 512, kWalk));
    EXPECT_LT(gHeroObject->hitPoints, hitPoints) << "the lava burns";
    Shot("ruins_defence_trial");
    ASSERT_TRUE(WalkIntoUntil("WD_ASDEF", [&] { return (s.story & rsb_DEFENCE_TRIAL) != 0; }));
    EXPECT_TRUE(SentBesideTheMaster("CHEFMECHANIC1"));
    tst_LogStep("course crossed");

    // First spoken to after the course: his introduction and his closing speech with the shield.
    ASSERT_NO_FATAL_FAILURE(
        TakeTheItemAndLeave("CHEFMECHANIC1", "ASDEF2_MASTER1TALK", s.defenceMasterTalk, "Q_SHIELD", "W_8_2_2_0"));
    EXPECT_TRUE(tst_PlayerSaw("!ASDEF1_MASTER1TALK"));
    EXPECT_GT(inv_GetCount("WP_DAGGER"), 0);
    EXPECT_GT(inv_GetCount("SP_FIREBALL"), 0);
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The tool master's field: plate (column, row) and the lanes between the plates, which touch none.
constexpr i32 kPlateLane0 = 16384, kPlateStep = 4096;

struct Lanes {
    int i = 0, j = 0;   // the crossing of lanes the hero stands at

    // Along the lanes to the crossing at the plate's near corner; a bomb thrown onto the plate from
    // there, and back to the crossing before it goes off. A hurt hero drinks a potion first.
    bool BombPlate(int column, int row)
    {
        if (!Cross(column, j) || !Cross(column, row)) return false;
        if (gHeroObject->hitPoints < gHeroStats->maxHitPoints / 2) {
            app_WindowProc(nullptr, WM_KEYDOWN, VK_F5, 0);
            tst_PlayerSettle(900);
        }
        const i32 x = kPlateLane0 + kPlateStep * column + kPlateStep / 2,
                  z = kPlateLane0 + kPlateStep * row + kPlateStep / 2;
        const u32 before = gRuinsState.plates;
        if (!tst_PlayerWalkTo(x, z, 1024, kWalk)) return false;
        tst_PlayerFrame(0);
        tst_PlayerFrame(tst_PlayerKeysTowards(x, z));
        tst_PlayerFrame(0);
        tst_PlayerFrame(in_TOOL);
        tst_PlayerFrame(0);
        if (!Cross(column, row)) return false;
        tst_PlayerWaitFor([&] { return gRuinsState.plates != before; }, 150);
        return tst_PlayerSettle(900);
    }
    bool Cross(int ci, int cj)
    {
        i = ci, j = cj;
        return tst_PlayerWalkTo(kPlateLane0 + kPlateStep * i, kPlateLane0 + kPlateStep * j, 384, kWalk);
    }
};

TEST_F(RuinsTest, TheToolMastersPlatesAreOpenedTwoByTwoWithNothingButTools)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSaveAt(2, 1, 18432, kHallDoorZ, [](RuinsState&) {}));
    const RuinsState& s = gRuinsState;
    ASSERT_NO_FATAL_FAILURE(EnterTrial(5));
    EXPECT_EQ(inv_GetCount("WP_DAGGER"), 0) << "the trial keeps the tools only";
    EXPECT_EQ(inv_GetCount("SP_FIREBALL"), 0);
    EXPECT_EQ(inv_GetCount("DEF_AMULET_ANKH"), 0);
    EXPECT_GT(inv_GetCount("TL_BOMB"), 0);

    // His introduction first; then the field.
    ASSERT_TRUE(tst_PlayerTalkTo("CHEFTOOLS1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!ASMYST1_MASTER1TALK"));
    EXPECT_EQ(s.toolMasterTalk, 1);
    tst_LogStep("tool trial");

    // A bomb opens a plate; one on a second pair while the first stands half open shuts them all.
    ASSERT_TRUE(tst_PlayerTakeTool(1)) << "the bombs";
    Lanes lanes;
    ASSERT_TRUE(lanes.Cross(0, 0));
    ASSERT_TRUE(lanes.BombPlate(0, 0));
    EXPECT_EQ(s.plates, 0x1u);
    ASSERT_TRUE(lanes.BombPlate(1, 0));
    EXPECT_EQ(s.plates, 0u) << "two pairs half open";

    // The eight pairs, each plate and then its partner.
    static const int kPairs[8][2] = { { 0, 9 },  { 4, 10 }, { 2, 5 },   { 7, 13 },
                                      { 8, 11 }, { 1, 6 },  { 14, 15 }, { 3, 12 } };
    u32 open = 0;
    for (const auto& pair : kPairs) {
        for (int bit : pair) {
            if (s.story & rsb_TOOL_TRIAL) break;
            ASSERT_TRUE(lanes.BombPlate(bit % 4, bit / 4)) << "plate " << bit;
            open |= 1u << bit;
            if (open != 0xFFFF) {
                EXPECT_EQ(s.plates, open) << "plate " << bit;
            }
        }
    }
    ASSERT_TRUE(s.story & rsb_TOOL_TRIAL);
    EXPECT_EQ(s.plates & 0xFFFF, 0xFFFFu);
    EXPECT_TRUE(SentBesideTheMaster("CHEFTOOLS1"));
    Shot("ruins_tool_trial");
    tst_LogStep("plates open");

    ASSERT_NO_FATAL_FAILURE(
        TakeTheItemAndLeave("CHEFTOOLS1", "ASMYST2_MASTER1TALK", s.toolMasterTalk, "Q_GEAR", "W_8_2_2_0"));
    EXPECT_GT(inv_GetCount("WP_DAGGER"), 0);
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// From in front of the torch, facing it straight: the spell chosen cast at it, again until the
// torch burns (`lit`) or is out.
bool CastAtTorch(const char* name, bool lit)
{
    const GameObject* torch = obj_FindByName(name, 0);
    if (!torch) return false;
    const auto done = [&] { return (obj_IsTorchLitByName(name) != 0) == lit; };
    for (int round = 0; round < 4 && !done(); round++) {
        if (!tst_PlayerWalkTo(torch->pos[0], torch->pos[2] - 6144, 256, kWalk) || !tst_PlayerSettle(900)) return false;
        tst_PlayerAim(torch->pos[0], torch->pos[2]);
        tst_PlayerFrame(in_SPELL);
        tst_PlayerFrame(0);
        tst_PlayerWaitFor(done, 90);
    }
    return done();
}

TEST_F(RuinsTest, TheMagicMastersTorchesAreLitInTheirPatternWithNothingButSpells)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSaveAt(2, 1, 10240, kHallDoorZ, [](RuinsState&) {}));
    const RuinsState& s = gRuinsState;
    ASSERT_NO_FATAL_FAILURE(EnterTrial(3));
    EXPECT_EQ(inv_GetCount("WP_DAGGER"), 0) << "the trial keeps the spells only";
    EXPECT_EQ(inv_GetCount("DEF_AMULET_ANKH"), 0);
    EXPECT_EQ(inv_GetCount("TL_BOMB"), 0);
    EXPECT_GT(inv_GetCount("SP_FIREBALL"), 0);
    tst_LogStep("magic trial");

    // The way out stays shut until the master has spoken.
    ASSERT_TRUE(tst_PlayerWalkInto("W_8_2_3_180", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gMapNumber, 3) << "the way out is shut";

    // Fireballs light the six torches of the pattern and one more: that is not the pattern.
    ASSERT_TRUE(tst_PlayerTakeSpell(1)) << "the fireball";
    for (const char* torch : { "TORCH11", "TORCH14", "TORCH12", "TORCH22", "TORCH23", "TORCH31", "TORCH34" })
        ASSERT_TRUE(CastAtTorch(torch, true)) << torch;
    tst_PlayerWaitFor([] { return false; }, 45);
    EXPECT_FALSE(s.story & rsb_MAGIC_TRIAL);
    EXPECT_EQ(s.torches, 2409 | 2);
    // The ice claw puts the one too many out: within a second the trial is passed.
    ASSERT_TRUE(tst_PlayerTakeSpell(2)) << "the ice claw";
    ASSERT_TRUE(CastAtTorch("TORCH12", false));
    ASSERT_TRUE(tst_PlayerWaitFor([&] { return (s.story & rsb_MAGIC_TRIAL) != 0; }, 60));
    EXPECT_TRUE(s.story & rsb_TORCHES_SOLVED);
    EXPECT_EQ(s.torches, 2409);
    EXPECT_TRUE(SentBesideTheMaster("CHEFMAGIC1"));
    Shot("ruins_magic_trial");
    tst_LogStep("torches lit");

    // First spoken to now: his introduction, his closing speech with the scroll, and the way open.
    ASSERT_NO_FATAL_FAILURE(
        TakeTheItemAndLeave("CHEFMAGIC1", "ASMAGIC2_MASTER1TALK", s.magicMasterTalk, "Q_SCROLL", "W_8_2_3_180"));
    EXPECT_TRUE(tst_PlayerSaw("!ASMAGIC1_MASTER1TALK"));
    EXPECT_GT(inv_GetCount("WP_DAGGER"), 0);
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

TEST_F(RuinsTest, TheFourSealsArePlacedThroughASaveAndItsLoadAndTheKeeperSendsTheHeroOut)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(2, 1, [](RuinsState& w) {
        w.story |= rsb_WEAPON_TRIAL | rsb_DEFENCE_TRIAL | rsb_TOOL_TRIAL | rsb_MAGIC_TRIAL | rsb_TORCHES_SOLVED;
        w.weaponMasterTalk = w.defenceMasterTalk = w.toolMasterTalk = w.magicMasterTalk = 2;
        for (const char* item : { "Q_SCROLL", "Q_SHIELD", "Q_GEAR", "Q_SWORD" }) inv_AddItem(item, 1);
    }));
    const RuinsState& s = gRuinsState;
    EXPECT_EQ(inv_GetCount("Q_SWORD"), 1);

    // The keeper first: the clock quest opens; then he only reminds the hero of the seals.
    ASSERT_TRUE(tst_PlayerTalkTo("ANONYMOUS", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!ASTEMPLE_CHEF1TALK"));
    EXPECT_TRUE(s.story & rsb_CLOCK_QUEST);
    EXPECT_EQ(s.clockTalk, 1);
    EXPECT_TRUE(QuestDone("FINDCLOCK"));
    EXPECT_FALSE(QuestDone("REPAIRCLOCK"));
    ASSERT_TRUE(tst_PlayerTalkTo("ANONYMOUS", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("ASTEMPLE_SHORT1TALK"));
    tst_LogStep("keeper");

    // Each item into its seal: the seal shows, the item goes; the fourth mends the clock.
    const i32 before = Experience();
    static const struct {
        const char *zone, *item, *seal;
        u32 bit;
    } kSeals[] = { { "E_SEALMAGIC", "Q_SCROLL", "SEAL SCROLL", rsb_SEAL_SCROLL },
                   { "E_SEALDEF", "Q_SHIELD", "SEAL SHIELD", rsb_SEAL_SHIELD },
                   { "E_SEALMYST", "Q_GEAR", "SEAL GEAR", rsb_SEAL_GEAR },
                   { "E_SEALWEAPON", "Q_SWORD", "SEAL SWORD", rsb_SEAL_SWORD } };
    for (const auto& seal : kSeals) {
        if (seal.bit == rsb_SEAL_GEAR) {
            // A save with two seals placed; the third placed, then the save loaded again: it is not.
            ASSERT_TRUE(tst_LoadSaveMenu({ in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 300)) << "no save";
            ASSERT_TRUE(tst_PlayerUseZone(seal.zone, kWalk));
            ASSERT_TRUE(tst_PlayerSettle(900));
            EXPECT_TRUE(s.story & seal.bit);
            ASSERT_TRUE(tst_LoadSaveMenu({ in_LEFT, in_LEFT, in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 600))
                << "no load";
            ASSERT_TRUE(tst_PlayerWaitForMap(8, 2, 300));
            ASSERT_TRUE(tst_PlayerSettle(900));
            EXPECT_EQ(s.story & 0x1E00000, rsb_SEAL_SCROLL | rsb_SEAL_SHIELD) << "the two seals as saved";
            EXPECT_EQ(inv_GetCount("Q_GEAR"), 1);
            EXPECT_TRUE(obj_FindByName("SEAL GEAR", 0)->flagsA & ofa_HIDDEN);
            EXPECT_FALSE(obj_FindByName("SEAL SHIELD", 0)->flagsA & ofa_HIDDEN);
            tst_LogStep("loaded");
        }
        ASSERT_TRUE(tst_PlayerUseZone(seal.zone, kWalk)) << seal.zone;
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_TRUE(s.story & seal.bit) << seal.zone;
        EXPECT_EQ(inv_GetCount(seal.item), 0) << seal.item;
        const GameObject* o = obj_FindByName(seal.seal, 0);
        ASSERT_NE(o, nullptr) << seal.seal;
        EXPECT_FALSE(o->flagsA & ofa_HIDDEN) << seal.seal;
    }
    EXPECT_FALSE(s.story & rsb_CLOCK_QUEST) << "the clock quest is done";
    EXPECT_TRUE(QuestDone("REPAIRCLOCK"));
    EXPECT_EQ(Experience() - before, 40000);
    Shot("ruins_seals");

    // A placed seal used again, with nothing left to place, says so.
    ASSERT_TRUE(tst_PlayerUseZone("E_SEALMAGIC", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(tst_PlayerLastBox(), "QH_SEALSCROLL2");
    tst_LogStep("seals");

    // The keeper's last words send the hero out of the temple's hall.
    ASSERT_TRUE(tst_PlayerTalkTo("ANONYMOUS", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!ASTEMPLE_CHEFLASTTALK"));
    const i32 out[3] = { 27648, 0, 111616 };
    EXPECT_TRUE(tst_PlayerWaitFor([&] { return obj_FlatDistance(gHeroObject->pos, out) < 1024; }, 300))
        << gHeroObject->pos[0] << " " << gHeroObject->pos[2];
    EXPECT_EQ(s.story & 0x1FE0000, 0x1FE0000u) << "every trial passed and every seal placed";
    tst_LogStep("sent out");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// --- the end of the route: the orb temple, the island, the ice ruins and the crystal room -------

// The story as the temple's trials, seals and boulder leave it, and the orb temple, the island and
// the ice ruins behind the hero: what the last run checks when the game ends.
void TheRouteDone(RuinsState& s)
{
    s.story |= 0x87FE843Fu;
    s.trialWaves = 0xF7310000u;
    s.plates = 0xFFFF;
    s.torches = 2409;
    static const u8 kSolved[6] = { 0, 0, 0, 0, 2, 0 };
    std::memcpy(s.symbols, kSolved, sizeof kSolved);
    s.parrotCode = 3;
    s.keyLocksA = 0x3F, s.keyLocksB = 0x0F, s.keyLocksC = 0x03;
    s.oldOneWave = 50;
    s.boulderRunDone = 1;
    s.clockTalk = 1;
}

// The Old One while he fights on, else null.
GameObject* TheOldOne()
{
    for (GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == rui_UpdateOldOne)
            return gOldOneFight.over ? nullptr : &o;
    return nullptr;
}

bool OldOneStands()
{
    for (GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == rui_UpdateOldOne) return true;
    return false;
}

// The first pickup of this type lying on the map, else null.
GameObject* APickup(const char* key)
{
    for (GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & (ofa_REMOVED | ofa_HIDDEN)) && !(o.typeMask & (otm_CREATURE | otm_TALKER | otm_MUTE_NPC)) &&
            o.objectType && o.objectType->key &&
            std::strcmp(o.objectType->key, key) == 0)
            return &o;
    return nullptr;
}

// A holder of the crystal room, used from before it on the way-in side, the hero turned to it.
bool UseHolder(const char* zone)
{
    const TriggerZone* z = trg_FindZone(zone);
    if (!z) return false;
    const i32 x = (z->min[0] + z->max[0]) / 2, front = z->min[2] - 1280;
    if (!tst_PlayerWalkTo(x, front, 256, kWalk) || !tst_PlayerAim(x, z->max[2])) return false;
    tst_PlayerFrame(in_ACTION);
    tst_PlayerFrame(0);
    return true;
}

constexpr int kOutro = 14;   // "OUTRO" in the movie list

// The temple behind the hero, as the boulder's fall leaves it on the way out to the orb temple.
void TheTempleDone(RuinsState& s)
{
    s.story |= 0x83FE8000u;   // the trials, the seals, the torches, the lake and the boulder
    s.trialWaves = 0xF7310000u;
    s.plates = 0xFFFF;
    s.torches = 2409;
    s.boulderRunDone = 1;
    s.clockTalk = 1;
}

// One berry from the bush, laid at `place`; true once the parrot sits at it.
bool LureTheParrot(const char* place)
{
    if (!tst_PlayerUseZone("E_BERRIES", kWalk) || !tst_PlayerSettle(900) || inv_GetCount("R_BERRIES") < 1) return false;
    // The parrot may come while the hero still walks; once there, it stays for seconds.
    return tst_PlayerUseZone(place, kWalk) && tst_PlayerWaitFor([] { return gParrotAtBait != 0; }, 1800);
}

// From a save on the orb temple's way in with the temple behind the hero: the six levers turned
// until the three generators stop; the berries' bush, the thief ape at the second place; the
// parrot taught the codes C, D and E at a feeding place and lured each time to the third place,
// where it says them in that order and the third door opens; the life pool heals the hero.
TEST_F(RuinsTest, TheOrbTempleStopsItsGeneratorsAndTheParrotOpensTheThirdDoor)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(9, 1, TheTempleDone));
    RuinsState& s = gRuinsState;
    static const u8 kStart[6] = { 2, 1, 1, 0, 2, 2 };
    EXPECT_EQ(std::memcmp(s.symbols, kStart, sizeof kStart), 0);
    Step("orb temple");

    // The levers: 1A once, 1B twice, 2A twice, 3B once; each springs back before it turns again.
    for (const char* lever : { "E_LEVER1A", "E_LEVER1B", "E_LEVER1B", "E_LEVER2A", "E_LEVER2A", "E_LEVER3B" }) {
        const char* name = lever + 2;
        ASSERT_TRUE(tst_PlayerWaitFor([&] { return !obj_IsSwitchOnByName(name); }, 120)) << name << " stays on";
        ASSERT_TRUE(tst_PlayerUseZone(lever, kWalk)) << lever;
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    static const u8 kSolved[6] = { 0, 0, 0, 0, 2, 0 };
    EXPECT_EQ(std::memcmp(s.symbols, kSolved, sizeof kSolved), 0);
    EXPECT_EQ(s.story & rsb_GENERATORS, rsb_GENERATORS);
    Step("generators");

    // The thief ape takes the berries laid at the second place; the hero keeps his own.
    ASSERT_TRUE(tst_PlayerUseZone("E_BERRIES", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(s.story & rsb_DEFENCE_QUEST);
    ASSERT_TRUE(tst_PlayerUseZone("E_USE2", kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gCutSceneKind != cam_CUT_NONE; }, 120)) << "the ape's scene";
    ASSERT_TRUE(tst_PlayerSettle(1800));
    GameObject* ape = obj_FindByName("THIEFAPE", 0);
    ASSERT_NE(ape, nullptr);
    EXPECT_TRUE(ape->flagsA & ofa_HIDDEN);
    EXPECT_EQ(inv_GetCount("R_BERRIES"), 1);
    Step("thief ape");

    // The codes C, D and E, each taught at a feeding place and said at the third place.
    static const struct {
        const char* feed;
        const char* train;
        const char* said;
        u8 code;
    } kCodes[] = { { "E_FEED3", "E_TRAIN_CODE3", "PARROT_CODEC", 1 },
                   { "E_FEED4", "E_TRAIN_CODE4", "PARROT_CODED", 2 },
                   { "E_FEED5", "E_TRAIN_CODE5", "PARROT_CODEE", 3 } };
    for (const auto& c : kCodes) {
        ASSERT_TRUE(tst_PlayerWaitFor([] { return gParrotAtBait == 0; }, 900)) << "the parrot stays";
        ASSERT_TRUE(LureTheParrot(c.feed)) << "the parrot is not lured for " << c.train;
        ASSERT_TRUE(tst_PlayerUseZone(c.train, kWalk)) << c.train;
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_TRUE(tst_PlayerSaw(c.said + 0)) << c.said;
        ASSERT_TRUE(tst_PlayerWaitFor([] { return gParrotAtBait == 0; }, 900)) << "the parrot stays";
        ASSERT_TRUE(LureTheParrot("E_USE3")) << "the parrot is not lured to the third place";
        ASSERT_TRUE(tst_PlayerSettle(1800));
        EXPECT_EQ(s.parrotCode, c.code) << c.said;
    }
    EXPECT_TRUE(s.story & rsb_CODE_E);
    EXPECT_EQ(s.story & (rsb_CODE_A | rsb_CODE_B | rsb_CODE_C | rsb_CODE_D), 0u);
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(obj_IsDoorOpenByName("DOOR3")) << "the third door opens";
    EXPECT_FALSE(obj_IsDoorOpenByName("DOOR1"));
    Step("codes");

    // The life pool: the hero, hurt, drinks his hit points back.
    gHeroObject->hitPoints = u16(gHeroStats->maxHitPoints / 2);
    gHeroStats->hitPoints = gHeroObject->hitPoints;
    ASSERT_TRUE(tst_PlayerUseZone("ED_LIFEPOOL", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gHeroObject->hitPoints, gHeroStats->maxHitPoints);
    EXPECT_GT(s.lifePool.draining, 0);
    Step("life pool");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The orb temple behind the hero as well: the generators stopped, the parrot's three codes said.
void TheOrbTempleDone(RuinsState& s)
{
    TheTempleDone(s);
    s.story |= rsb_GENERATORS | rsb_CODE_E | rsb_DEFENCE_QUEST;
    static const u8 kSolved[6] = { 0, 0, 0, 0, 2, 0 };
    std::memcpy(s.symbols, kSolved, sizeof kSolved);
    s.parrotCode = 3;
}

// The stones the locks take beyond the one of each colour that lies on the island, brought along.
void TheStonesBroughtAlong(RuinsState& s)
{
    TheOrbTempleDone(s);
    static const struct {
        const char* stone;
        int count;
    } kBrought[] = { { "Q_REDSTONE", 2 }, { "Q_GREENSTONE", 1 }, { "Q_BLUESTONE", 1 },
                     { "Q_YELLOWSTONE", 1 }, { "Q_BLACKSTONE", 1 } };
    for (const auto& b : kBrought) inv_AddItem(b.stone, b.count);
}

// Towards the middle of the named zone until a scene begins (one the zone starts, which may take
// the hero elsewhere); false when none began.
bool WalkIntoUntilAScene(const char* name)
{
    const TriggerZone* z = trg_FindZone(name);
    if (!z) return false;
    const i32 x = (z->min[0] + z->max[0]) / 2, at = (z->min[2] + z->max[2]) / 2;
    for (int i = 0; i < kWalk && gCutSceneKind == cam_CUT_NONE; i++) tst_PlayerFrame(tst_PlayerKeysTowards(x, at));
    return gCutSceneKind != cam_CUT_NONE;
}

// From a save on the island's way in with the orb temple behind the hero: the stones taken up and
// the twelve key locks opened, which takes down the three barrier groups; the Old One followed
// through his four waves until he sinks away; the pearl taken up, the machine remarked on and then
// charged, which frees Talis and takes the hero on to the ice ruins.
TEST_F(RuinsTest, TheIslandsLocksOpenTheOldOneSinksAwayAndTheMachineFreesTalis)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(11, 1, TheStonesBroughtAlong));
    RuinsState& s = gRuinsState;
    Step("island");

    // A stone of each colour lies on the island; one may be taken up on the way to another.
    for (const char* stone : { "BLUESTONE", "REDSTONE", "GREENSTONE", "YELLOWSTONE", "WHITESTONE", "BLACKSTONE" }) {
        GameObject* o = obj_FindByName(stone, 0);
        if (!o || (o->flagsA & (ofa_REMOVED | ofa_HIDDEN))) continue;
        ASSERT_TRUE(tst_PlayerWalkTo(o->pos[0], o->pos[2], 256, kWalk)) << stone;
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    static const struct {
        const char* stone;
        int count;
    } kPack[] = { { "Q_REDSTONE", 3 },    { "Q_GREENSTONE", 2 }, { "Q_BLUESTONE", 2 },
                  { "Q_YELLOWSTONE", 2 }, { "Q_WHITESTONE", 1 }, { "Q_BLACKSTONE", 2 } };
    for (const auto& p : kPack) EXPECT_EQ(inv_GetCount(p.stone), p.count) << p.stone;
    static const char* const kLocks[] = { "E_KEYLOCKA1", "E_KEYLOCKA2", "E_KEYLOCKA3", "E_KEYLOCKA4",
                                          "E_KEYLOCKA5", "E_KEYLOCKA6", "E_KEYLOCKB1", "E_KEYLOCKB2",
                                          "E_KEYLOCKB3", "E_KEYLOCKB4", "E_KEYLOCKC1", "E_KEYLOCKC2" };
    for (const char* lock : kLocks) {
        ASSERT_TRUE(tst_PlayerUseZone(lock, kWalk)) << lock;
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    EXPECT_EQ(s.keyLocksA, 0x3F);
    EXPECT_EQ(s.keyLocksB, 0x0F);
    EXPECT_EQ(s.keyLocksC, 0x03);
    EXPECT_EQ(s.story & (rsb_BARRIER_A | rsb_BARRIER_B | rsb_BARRIER_C), rsb_BARRIER_A | rsb_BARRIER_B | rsb_BARRIER_C);
    for (const auto& p : kPack) EXPECT_EQ(inv_GetCount(p.stone), 0) << p.stone;
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
    Step("locks");

    // The Old One greets the hero, then at each of his stops calls a wave and walks on.
    ASSERT_TRUE(WalkIntoUntilAScene("WD_OLDONE"));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("!ASFIRE_OLDONEDEAD"));
    for (int round = 0; round < 12 && s.oldOneWave < 50; round++) {
        GameObject* oldOne = obj_FindByName("OLDONE", 0);
        ASSERT_NE(oldOne, nullptr);
        if (s.oldOneWave == 40) WalkIntoUntilAScene("W_GOHELL");
        else tst_PlayerWalkTo(oldOne->pos[0], oldOne->pos[2], 4096, kWalk);
        ASSERT_TRUE(tst_PlayerSettle(3600));
    }
    EXPECT_EQ(s.oldOneWave, 50);
    for (const char* key : { "!ASOLDONE_WAVE2", "ASOLDONE_WAVE3", "ASOLDONE_WAVE4", "ASLAST_QHGOODBY" })
        EXPECT_TRUE(tst_PlayerSaw(key)) << key;
    Step("waves");

    // The pearl, the remark, the machine: Talis is freed and the hero travels on.
    GameObject* pearl = obj_FindByName("POWPEARL", 0);
    if (pearl && !(pearl->flagsA & (ofa_REMOVED | ofa_HIDDEN))) {
        ASSERT_TRUE(tst_PlayerWalkTo(pearl->pos[0], pearl->pos[2], 256, kWalk));
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    ASSERT_EQ(inv_GetCount("Q_POWPEARL"), 1);
    // Round the octopus's lake by its east side, up to the machine.
    ASSERT_TRUE(tst_PlayerWalkTo(116736, 112640, 1024, kWalk));
    ASSERT_TRUE(tst_PlayerWalkTo(116736, 160768, 1024, kWalk));
    ASSERT_TRUE(tst_PlayerUseZone("E_THUNDER", kWalk));
    for (int i = 0; i < 12 && gMapNumber != 10; i++) tst_PlayerSettle(900);
    ASSERT_TRUE(tst_PlayerWaitForMap(8, 10, 300)) << "no journey to the ice ruins";
    EXPECT_TRUE(tst_PlayerSaw("QH_NEEDPOWPEARL"));
    EXPECT_TRUE(tst_PlayerSaw("!ASMACHINE_TALISBYE"));
    EXPECT_EQ(s.pearlRemarkDone, 1);
    EXPECT_EQ(inv_GetCount("Q_POWPEARL"), 0);
    EXPECT_EQ(inv_GetCount("R_BERRIES"), 0);
    EXPECT_EQ(s.oldOneWave, 50);
    ASSERT_TRUE(tst_PlayerSettle(900));
    Step("ice ruins");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The island behind the hero as well: its locks open, the Old One gone, Talis freed.
void TheIslandDone(RuinsState& s)
{
    TheOrbTempleDone(s);
    s.story |= rsb_BARRIER_A | rsb_BARRIER_B | rsb_BARRIER_C;
    s.keyLocksA = 0x3F, s.keyLocksB = 0x0F, s.keyLocksC = 0x03;
    s.oldOneWave = 50;
    s.pearlRemarkDone = 1;
}

// From a save on the ice ruins' way in with the island behind the hero: the first platform's
// switch; the six timed switches in one run, which opens the door "IRDOOR3"; then on to the crystal
// room, where Dagomar's talk begins.
TEST_F(RuinsTest, TheIceRuinsSwitchesOpenTheDoorOnToTheCrystalRoom)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(10, 1, TheIslandDone));
    RuinsState& s = gRuinsState;
    EXPECT_EQ(s.areaSwitches, 0);
    Step("ice ruins");

    ASSERT_TRUE(tst_PlayerUseZone("E_SWITCHMOVE01", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(obj_IsSwitchOnByName("SWITCH01"));

    // A quick save by its key; the hero walks on, then the quick load puts him back as saved.
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gSavePossible != 0 && gHero->state == 0; }, 900));
    const i32 savedAt[2] = { gHeroObject->pos[0], gHeroObject->pos[2] };
    app_WindowProc(nullptr, WM_KEYDOWN, VK_F9, 0);
    for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
    char quick[32];
    ASSERT_TRUE(sav_SlotFileName(QUICK_SAVE_SLOT, quick, sizeof quick));
    struct cf_stat st;
    ASSERT_EQ(cf_stat(quick, &st), 0) << "no quick save";
    ASSERT_TRUE(tst_PlayerWalkTo(savedAt[0] + 8192, savedAt[1], 1024, kWalk));
    s.pearlRemarkDone = 0;   // changed after the save: the load brings the saved 1 back
    app_WindowProc(nullptr, WM_KEYDOWN, VK_F12, 0);
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gRuinsState.pearlRemarkDone == 1; }, 300)) << "no quick load";
    ASSERT_TRUE(tst_PlayerWaitForMap(8, 10, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_LT(std::abs(gHeroObject->pos[0] - savedAt[0]) + std::abs(gHeroObject->pos[2] - savedAt[1]), 512)
        << "back where he was saved";
    Step("quick load");

    // Each switch within the time the one before it gives.
    static const struct {
        const char* zone;
        u16 bits;
    } kRun[] = { { "E_AREAD01", 0x01 }, { "E_AREAD02", 0x03 }, { "E_AREAD03", 0x07 },
                 { "E_AREAD04", 0x0F }, { "E_AREAD05", 0x1F }, { "E_AREAD06", 0x1F } };
    for (const auto& r : kRun) {
        ASSERT_TRUE(tst_PlayerUseZone(r.zone, kWalk)) << r.zone;
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_EQ(s.areaSwitches & 0x1F, r.bits) << r.zone;
    }
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(obj_IsDoorOpenByName("IRDOOR3")) << "the door opens at the end of the run";
    Step("switches");

    ASSERT_TRUE(tst_PlayerWalkInto("WJ_8_1_1_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(8, 1, 300));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("!ASFINAL_DAGOMAR1"));
    Step("crystal room");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// From a save on the crystal room's way in with the route behind the hero: Dagomar's talk, its save
// hint answered yes and the game saved and loaded again, which makes the Old One at once; the five
// crystals taken up and set in their holders; the Old One beaten down to his floor until the plasma
// machine fires; "OUTRO" requested with the whole story told, then the credits.
TEST_F(RuinsTest, TheCrystalRoomEndsTheGameWithThePlasmaMachine)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheRuins());
    RuinsState& s = gRuinsState;
    TheRouteDone(s);
    ASSERT_TRUE(LoadWrittenSave(1, 1)) << "the written save does not load";
    Step("crystal room");

    // The talk, six lines; the save hint answered yes saves into the first slot.
    ASSERT_TRUE(tst_PlayerSettle(3600));
    for (const char* key : { "!ASFINAL_DAGOMAR1", "ASFINAL_QH1", "!ASFINAL_DAGOMAR2", "!ASFINAL_QH2",
                             "ASFINAL_DAGOMAR3", "ASFINAL_QH3" })
        EXPECT_TRUE(tst_PlayerSaw(key)) << key;
    EXPECT_EQ(tst_PlayerLastBox(), "SAVE_HINT");
    EXPECT_EQ(s.finalTalkDone, 1);
    ASSERT_TRUE(OldOneStands()) << "Dagomar turns into the Old One";
    ASSERT_TRUE(tst_PlayerAnswer(0, 300));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return (gGameMode & mode_LOADSAVE) != 0; }, 120)) << "the save menu";
    for (int i = 0; i < 24; i++) tst_PlayerFrame(0);
    for (u32 k : { in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }) tst_PlayerFrame(k), tst_PlayerFrame(0);
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gGameMode == mode_PLAY; }, 600)) << "the save menu closes";
    ASSERT_TRUE(tst_PlayerSettle(900)) << "the save menu opens once";
    EXPECT_EQ(gSaveAllowed, 0u) << "no saving in the fight once the menu has closed";
    Step("saved");

    // Loaded again through the menu, whose save item is dim: the map comes back with the talk done
    // and the Old One made without a word.
    const size_t boxes = gPlayerLog.boxes.size();
    s.pearlRemarkDone = 1;   // changed after the save: the load brings the saved 0 back
    app_WindowProc(nullptr, WM_KEYDOWN, VK_F11, 0);
    for (int i = 0; i < 24; i++) tst_PlayerFrame(0);
    ASSERT_TRUE(gGameMode & mode_LOADSAVE);
    for (u32 k : { in_LEFT, in_LEFT, in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }) tst_PlayerFrame(k), tst_PlayerFrame(0);
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gRuinsState.pearlRemarkDone == 0; }, 300)) << "no load";
    ASSERT_TRUE(tst_PlayerWaitForMap(8, 1, 300));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gPlayerLog.boxes.size(), boxes) << "no talk again: " << gPlayerLog.boxes.back();
    EXPECT_EQ(s.finalTalkDone, 1);
    ASSERT_TRUE(OldOneStands());
    EXPECT_EQ(s.crystals, 0);
    Step("loaded");

    // The five crystals, each taken up and set in its holder.
    static const struct {
        const char* item;
        const char* zone;
        u8 bit;
    } kCrystals[] = { { "CRYSTAL_GREEN", "E_GC", 1 }, { "CRYSTAL_YELLOW", "E_YC", 2 }, { "CRYSTAL_BLUE", "E_BC", 4 },
                      { "CRYSTAL_RED", "E_RC", 8 },   { "CRYSTAL_WHITE", "E_WC", 16 } };
    int carried[5];
    for (int i = 0; i < 5; i++) carried[i] = inv_GetCount(kCrystals[i].item);
    for (int i = 0; i < 5; i++) {
        const auto& c = kCrystals[i];
        // One may have been taken up on the way to another.
        if (GameObject* lying = APickup(c.item)) {
            ASSERT_TRUE(tst_PlayerWalkTo(lying->pos[0], lying->pos[2], 256, kWalk)) << c.item;
            ASSERT_TRUE(tst_PlayerSettle(900));
        }
        ASSERT_EQ(inv_GetCount(c.item), carried[i] + 1) << c.item;
        ASSERT_TRUE(UseHolder(c.zone)) << c.zone;
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_EQ(s.crystals & c.bit, c.bit) << c.zone;
        EXPECT_EQ(inv_GetCount(c.item), carried[i]) << c.item;
    }
    EXPECT_EQ(s.crystals, 31);
    Step("crystals");

    // The fight: struck until he keeps to his floor and lands on the last group's first marker.
    u32 modeAtOutro = 0;
    RuinsState atOutro = {};
    bool outro = false, gone = false;
    const bool beaten = tst_PlayerStrike(
        [&] {
            if (!outro && mov_GetHighestSeen() >= kOutro) outro = true, atOutro = s, modeAtOutro = gGameMode;
            gone |= !gOldOneFight.over && !OldOneStands();
            return outro || gone ? nullptr : TheOldOne();
        },
        40000);
    ASSERT_FALSE(gone) << "the Old One left the hall at stage " << int(gOldOneFight.stage);
    ASSERT_TRUE(beaten) << "the Old One fights on at stage " << int(gOldOneFight.stage);
    EXPECT_EQ(gOldOneFight.floorReached, 1);
    Step("fired");
    Shot("ruins_plasma");
    ASSERT_TRUE(tst_PlayerWaitFor(
        [&] {
            if (!outro && mov_GetHighestSeen() >= kOutro) outro = true, atOutro = s, modeAtOutro = gGameMode;
            return outro;
        },
        900))
        << "no \"OUTRO\"";
    EXPECT_EQ(atOutro.story & 0x87FE843Fu, 0x87FE843Fu);
    EXPECT_EQ(atOutro.story & rsb_CLOCK_QUEST, 0u);
    EXPECT_EQ(atOutro.trialWaves, 0xF7310000u);
    EXPECT_EQ(atOutro.plates, 0xFFFFu);
    EXPECT_EQ(atOutro.torches, 2409);
    static const u8 kSolved[6] = { 0, 0, 0, 0, 2, 0 };
    EXPECT_EQ(std::memcmp(atOutro.symbols, kSolved, sizeof kSolved), 0);
    EXPECT_EQ(atOutro.parrotCode, 3);
    EXPECT_EQ(atOutro.keyLocksA, 0x3F);
    EXPECT_EQ(atOutro.keyLocksB, 0x0F);
    EXPECT_EQ(atOutro.keyLocksC, 0x03);
    EXPECT_EQ(atOutro.oldOneWave, 50);
    EXPECT_EQ(atOutro.crystals, 255);
    EXPECT_EQ(atOutro.boulderRunDone, 1);
    EXPECT_EQ(atOutro.finalTalkDone, 1);
    EXPECT_EQ(atOutro.clockTalk, 1);
    EXPECT_EQ(modeAtOutro, mode_ATTRACT | mode_STARTMENU);
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
    tst_PlayerFrame(0);
    EXPECT_TRUE(gGameMode & mode_ATTRACT) << "the attract menu a frame later";
    EXPECT_TRUE(gGameMode & mode_STARTMENU);
    for (int i = 0; i < 120; i++) tst_PlayerFrame(0);
    Shot("ruins_credits");
}

}   // namespace
