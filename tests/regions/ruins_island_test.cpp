// The island of map 11 (the key locks, the thunder machine and the Old One's waves), the laser
// turret and monoliths, the blades, lightning post and trapdoor, and the life pool.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/light.h"
#include "render/particle.h"
#include "shell/modes.h"
#include "tests/regions/ruins_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/traps.h"

namespace {

// Runs the scripts of the island and the machines of the orb temple on the small fixture map.
// Script tests hand a zone name to rui_HandleAction or rui_HandleWalkIn, which queue lines and
// book later steps; tst_PlayOut plays these to the end and returns what was said. Machine tests
// make an object with Named, run its init and call its update once for each frame. SetUp swaps the
// beam, glow and hit calls for counters, and TearDown restores them before the map is cleared.
const char* const kPatches[] = { "BDECKEL" };
const char* const kZones[] = { "E_KEYLOCKC1", "E_KEYLOCKC2", "E_THUNDER", "_WALL" };

// Counts each beam drawn, whatever draws it, so a test should have only one source of beams
// running.
int gBeams = 0;
std::vector<std::array<i32, 3>> gGlowsAt;
int gHits = 0;

void CountBeam(const i32*, const i32*, Sprite*, i32, u32, i32, i32, u32, i32, i32, u32, i32*, u32, i32, i32)
{
    gBeams++;
}
void RecordGlow(const i32 pos[3], u32, int, int, int, u32, int) { gGlowsAt.push_back({ pos[0], pos[1], pos[2] }); }
// Counts the hit and leaves the hero as he was, so he can be struck as often as a test needs.
void CountHit(GameObject*) { gHits++; }

// A slot without a routine is free, so this is the number of script steps still to come.
int BookedCalls()
{
    int n = 0;
    for (const DelayedCall& c : gDelayedCalls) n += c.routine != nullptr;
    return n;
}

// Looks for the owner and not for a slot, so a box that another object has since put into the same
// slot is not mistaken for the old one.
bool HasBox(const GameObject* owner)
{
    for (const BoxCollider& b : gBoxColliders)
        if (b.owner == owner) return true;
    return false;
}

class RuinsIslandTest : public RuinsScriptTest {
protected:
    RuinsCalls savedCalls = {};
    TrapCalls savedTraps = {};

    void SetUp() override
    {
        Load(kPatches, kZones);
        if (HasFatalFailure()) return;
        // Load sets map 8, so the island's number has to come after it.
        gMapNumber = 11;
        savedCalls = gRuinsCalls;
        savedTraps = gTrapCalls;
        gRuinsCalls.drawBeam = CountBeam;
        gRuinsCalls.drawGlow = RecordGlow;
        gTrapCalls.takeHit = CountHit;
        gBeams = gHits = 0;
        gGlowsAt.clear();
        GameObject* h = gHeroObject;
        h->typeMask |= otm_HERO;
        h->radius = 512;
        h->flagsA |= ofa_ACTIVE;
        h->pos[0] = h->pos[2] = 40960;
        // On the ground, because sight lines and contacts depend on his height.
        h->pos[1] = Ground(h->pos[0], h->pos[2]);
    }
    void TearDown() override
    {
        gRuinsCalls = savedCalls;
        gTrapCalls = savedTraps;
        // Some tests pause the game; a test that stops early must not leave the next one paused.
        gPauseWord = 0;
        lgt_Init();
        RuinsScriptTest::TearDown();
    }
    static i32 Ground(i32 x, i32 z) { return obj_GetTerrainHeight(x, z, 1); }
};

// --- the key locks ---------------------------------------------------------------------------

TEST_F(RuinsIslandTest, AKeyLockWithoutItsStoneGivesTheHintAndOpensNothing)
{
    rui_HandleAction("E_KEYLOCKA1");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "QH_NEEDBLUESTONE" });
    EXPECT_EQ(gRuinsState.keyLocksA, 0);
    gMapNumber = 10;   // the locks are the island's alone
    // He carries the right stone this time, so only the map number can keep the lock shut, and the
    // stone must stay with him.
    inv_AddItem("Q_BLUESTONE", 1);
    rui_HandleAction("E_KEYLOCKA1");
    EXPECT_EQ(gRuinsState.keyLocksA, 0);
    EXPECT_EQ(inv_GetCount("Q_BLUESTONE"), 1);
}

TEST_F(RuinsIslandTest, TheTwoCLocksTakeTheirOneBarrierDownAndNothingElse)
{
    GameObject* barriers[6];
    for (int i = 0; i < 6; i++) {
        barriers[i] = obj_Create(okd_MARKER);
        const i32 lo[3] = {}, hi[3] = { 1024, 1024, 1024 };
        col_AddBox(barriers[i], lo, hi);
        gRuinsBarriers[i] = barriers[i];
    }
    // Only the first lock has a stone on the map. The second has to work without an object to
    // burst.
    GameObject* c1 = Named("KEYLOCK_C1", 8192, 8192);
    inv_AddItem("Q_BLACKSTONE", 1);
    inv_AddItem("Q_REDSTONE", 2);
    rui_HandleAction("E_KEYLOCKC1");
    // One bit for each lock: 1 after C1, 3 after both. The barrier waits for 3.
    EXPECT_EQ(gRuinsState.keyLocksC, 1);
    EXPECT_NE(c1->flagsA & ofa_HIDDEN, 0u) << "the lock burst";
    EXPECT_EQ(inv_GetCount("Q_BLACKSTONE"), 0);
    EXPECT_TRUE(HasBox(barriers[5]));
    EXPECT_EQ(gRuinsState.story & rsb_BARRIER_C, 0u);
    rui_HandleAction("E_KEYLOCKC2");
    EXPECT_EQ(gRuinsState.keyLocksC, 3);
    EXPECT_NE(gRuinsState.story & rsb_BARRIER_C, 0u);
    EXPECT_EQ(gRuinsState.story & (rsb_BARRIER_A | rsb_BARRIER_B), 0u);
    EXPECT_EQ(inv_GetCount("Q_REDSTONE"), 1) << "one stone taken";
    // Falling means three things at once: the box is gone, the object is marked for removal and
    // the table entry is null, so nothing can reach the removed object through it.
    EXPECT_FALSE(HasBox(barriers[5]));
    EXPECT_NE(barriers[5]->flagsA & ofa_REMOVED, 0u);
    EXPECT_EQ(gRuinsBarriers[5], nullptr);
    for (int i = 0; i < 5; i++) {
        EXPECT_TRUE(HasBox(barriers[i])) << i;
        EXPECT_EQ(barriers[i]->flagsA & ofa_REMOVED, 0u) << i;
    }
}

// --- the thunder machine ---------------------------------------------------------------------

TEST_F(RuinsIslandTest, WithoutThePearlTheMachineAsksForItOnce)
{
    rui_HandleAction("E_THUNDER");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "QH_NEEDPOWPEARL" });
    EXPECT_EQ(gRuinsState.pearlRemarkDone, 1);
    // The scene's first step is not booked, so nothing but the hint follows.
    EXPECT_EQ(tst_Booked(rui_RunThunderMachine, 1), nullptr);
}

TEST_F(RuinsIslandTest, ThePearlBeforeAnyRemarkPlaysTheHintThenTheWholeMachine)
{
    GameObject* machine = Named("RUINS THUNDER", 101376, 158720);
    machine->visual.rigid.model = 0;
    inv_AddItem("Q_POWPEARL", 1);
    inv_AddItem("R_FISH", 5);
    inv_AddItem("Q_REDSTONE", 2);
    gHeroStats->experience = 20000;
    rui_HandleAction("E_THUNDER");
    // The pearl is taken at the action itself, before the scene plays, so a second action cannot
    // spend it again.
    EXPECT_EQ(inv_GetCount("Q_POWPEARL"), 0);
    // No remark was made before, so the hint is queued ahead of the scene even though he has the
    // pearl.
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "QH_NEEDPOWPEARL" });
    EXPECT_EQ(tst_PlayOut(),
              (std::vector<std::string>{ "QH_NEEDPOWPEARL", "ASMACHINE_QHITWORKS", "ASMACHINE_QHRESCUE",
                                         "ASMACHINE_TALISIAMFREE", "!ASMACHINE_QHMYJOURNEYENDS", "ASMACHINE_TALISNO",
                                         "!ASMACHINE_QHYES", "!ASMACHINE_TALISBYE" }));
    EXPECT_EQ(gRuinsMapChanges.size(), 1u);
    // The size check above does not stop the test, so the access needs its own guard.
    if (!gRuinsMapChanges.empty()) {
        // Index 1 of the record is the map; index 0 is the region.
        EXPECT_EQ(gRuinsMapChanges[0][1], 10);
    }
    EXPECT_EQ(tst_Quests(), (std::vector<std::string>{ "HELPTALIS+", "MASTERDEFENCE+" }));
    // The scene clears all five of these, but only one of the two red stones.
    EXPECT_EQ(inv_GetCount("R_FISH"), 0);
    EXPECT_EQ(inv_GetCount("Q_REDSTONE"), 1);
    EXPECT_EQ(gRuinsBeamFading, 1);
    EXPECT_GE(gRuinsBeamLevel, 16384);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE) << "the cut-scene ended";
}

// A walk shorter than the margin it gives back waits no time at all, never less.
TEST_F(RuinsIslandTest, AWalkShorterThanItsMarginWaitsNothing)
{
    // Each row gives a step, the step it books and the place that step walks to.
    const struct {
        StepRoutine scene;
        int step, next;
        i32 to[3];
    } rows[] = {
        { rui_RunThunderMachine, 18, 19, { 110592, 13312, 173465 } },
        { rui_RunThunderMachine, 17, 18, { 109158, 13312, 166502 } },
        { rui_RunOldOneWaves, 1, 2, { 139264, 0, 104448 } },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.step);
        // Clears the bookings of the row before, so that tst_Booked can only find this row's call.
        tim_Init();
        cam_ClearMoves();
        // The hero already stands at the goal. The walk takes no time, and taking the margin off
        // would give a negative wait if it were not held at 0.
        gHeroObject->pos[0] = r.to[0], gHeroObject->pos[1] = r.to[1], gHeroObject->pos[2] = r.to[2];
        if (r.scene == rui_RunOldOneWaves) {
            // Step 1 first puts the hero at his place; the walk from there is long.
            r.scene(r.step);
            const DelayedCall* c = tst_Booked(r.scene, r.next);
            ASSERT_NE(c, nullptr);
            EXPECT_GT(c->ticks, 0);
            continue;
        }
        r.scene(r.step);
        const DelayedCall* c = tst_Booked(r.scene, r.next);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ticks, 0);
    }
}

// --- the Old One's waves ---------------------------------------------------------------------

TEST_F(RuinsIslandTest, TheWavesPlayToTheirEndsAndTheFarewellDropsTheDoors)
{
    GameObject* doors[2] = { Named("TRAPDOOR1", 49152, 102400), Named("TRAPDOOR2", 51200, 102400) };
    for (GameObject* d : doors) rui_InitTrapDoor(d);
    rui_HandleWalkIn("WD_OLDONE");
    EXPECT_EQ(tst_PlayOut(), (std::vector<std::string>{ "ASFIRE_QHSETFREE", "!ASFIRE_OLDONEDEAD" }));
    EXPECT_EQ(gRuinsState.oldOneWave, 10);
    // The wave column only labels a failure. The wave played is the one the state holds, so each
    // row starts from the result of the row before.
    const struct {
        int wave;
        std::vector<std::string> said;
        int after;
    } waves[] = {
        { 10, { "!ASOLDONE_WAVE2" }, 20 },
        { 20, { "ASOLDONE_WAVE3" }, 30 },
        { 30, { "ASOLDONE_WAVE4" }, 40 },
        { 40, { "ASLAST_STRONGHOLD", "ASLAST_QHGOODBY" }, 50 },
        { 50, {}, 50 },
    };
    for (const auto& w : waves) {
        SCOPED_TRACE(w.wave);
        // A wave ends by storing the next number. At 50 the story is over: nothing is said and the
        // number stays.
        rui_RunOldOneWaves(gRuinsState.oldOneWave);
        EXPECT_EQ(tst_PlayOut(), w.said);
        EXPECT_EQ(gRuinsState.oldOneWave, w.after);
        EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    }
    // State 1 is only the request. The doors' own update, which does not run here, would take it
    // further.
    for (GameObject* d : doors) EXPECT_EQ(rui_TrapDoor(d)->doorState, 1) << "asked to drop";
    EXPECT_EQ(gLightCount, 0) << "the sink light came and went";
}

TEST_F(RuinsIslandTest, GoHellStartsTheFarewellOnlyAtWaveForty)
{
    gRuinsState.oldOneWave = 30;
    rui_HandleWalkIn("W_GOHELL");
    // Step 41 is the farewell's first booked step, so its absence shows that walking in at wave 30
    // did nothing.
    EXPECT_EQ(tst_Booked(rui_RunOldOneWaves, 41), nullptr);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    gRuinsState.oldOneWave = 40;
    rui_HandleWalkIn("W_GOHELL");
    EXPECT_NE(tst_Booked(rui_RunOldOneWaves, 41), nullptr);
}

TEST_F(RuinsIslandTest, TheSinkLightIsFreedOnlyWhileItLives)
{
    lgt_Init();
    // Step 70 makes the sink light and step 71 frees it.
    rui_RunOldOneWaves(70);
    ASSERT_EQ(gLightCount, 1);
    // The map changes: its lights go, and another takes the slot.
    lgt_Init();
    // Entering a map makes the script forget its light. Otherwise step 71 would free whatever now
    // sits in the old slot.
    rui_EnterMap();
    const i32 at[3] = {};
    Light* other = lgt_Create(at, 4096, 800, 1600, 1);
    ASSERT_NE(other, nullptr);
    rui_RunOldOneWaves(71);
    EXPECT_EQ(gLightCount, 1) << "the other light is kept";
    rui_RunOldOneWaves(71);
    EXPECT_EQ(gLightCount, 1);
    // The other light and this one make two. The next call frees this one before it makes its own,
    // so the count stays at two.
    rui_RunOldOneWaves(70);
    rui_RunOldOneWaves(70);   // a second light replaces the first
    EXPECT_EQ(gLightCount, 2);
    rui_RunOldOneWaves(71);
    EXPECT_EQ(gLightCount, 1);
}

// --- the laser -------------------------------------------------------------------------------

class RuinsLaserTest : public RuinsIslandTest {
protected:
    GameObject* turret = nullptr;
    void SetUp() override
    {
        RuinsIslandTest::SetUp();
        if (HasFatalFailure()) return;
        gMapNumber = 9;
        turret = Named("LASER1", 32768, 40960);
        // Standing on the ground keeps the line to the hero clear; he is 8192 away along +x at the
        // same z.
        turret->pos[1] = Ground(turret->pos[0], turret->pos[2]);
        turret->yaw = 0;   // its view looks along +x, where the hero stands
        // Init runs last, once the position and heading are final.
        rui_InitLaser(turret);
    }
};

TEST_F(RuinsLaserTest, InViewItSwingsAndFiresAndTheFirstFlashRaisesTheWallOnce)
{
    ASSERT_NE(rui_Laser(turret)->beam, nullptr);
    // The turret finds its flash by its own name with _FLASH added.
    GameObject* flash = Named("LASER1_FLASH", 0, 0);
    rui_UpdateLaser(turret);
    EXPECT_EQ(rui_Laser(turret)->firing, 1);
    EXPECT_EQ(gBeams, 1);
    // The flash keeps its countdown in the first word of its area; 4096 is freshly lit.
    EXPECT_EQ(*reinterpret_cast<i32*>(flash->area.raw), 4096);
    EXPECT_EQ(gRuinsState.story & (rsb_WALL_UP | rsb_WALL_RAISED), rsb_WALL_UP | rsb_WALL_RAISED);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE) << "the wall is shown";
    EXPECT_GT(BookedCalls(), 0);
    // The counter still runs: a second hit neither resets it nor shows the wall again.
    scr_Init();
    // Clears the bookings and the view of the first hit, so that anything found at the end must
    // come from the later hits.
    tim_Init();
    cam_EndCutScene();
    gGameMode = mode_PLAY;
    *reinterpret_cast<i32*>(flash->area.raw) = 100;
    // A running countdown is left alone: it stays at 100 and does not go back to 4096.
    rui_UpdateLaser(turret);
    EXPECT_EQ(*reinterpret_cast<i32*>(flash->area.raw), 100);
    // Run out, it is lit again, but the wall bits keep the view away.
    *reinterpret_cast<i32*>(flash->area.raw) = 0;
    rui_UpdateLaser(turret);
    EXPECT_EQ(*reinterpret_cast<i32*>(flash->area.raw), 4096);
    // One beam for each of the three updates. The countdown limits the flash and not the firing.
    EXPECT_EQ(gBeams, 3);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    EXPECT_EQ(BookedCalls(), 0);
}

TEST_F(RuinsLaserTest, WithoutAFlashObjectItFiresAndLeavesTheWallAlone)
{
    // With no flash to light, the path that raises the wall is not taken, though the beam is still
    // drawn.
    rui_UpdateLaser(turret);
    EXPECT_EQ(rui_Laser(turret)->firing, 1);
    EXPECT_EQ(gBeams, 1);
    EXPECT_EQ(gRuinsState.story & (rsb_WALL_UP | rsb_WALL_RAISED), 0u);
}

TEST_F(RuinsLaserTest, ALongNameFindsNoFlashAndStaysInItsBuffer)
{
    static const char kLong[] = "LASER_OF_THE_INNERMOST_TEMPLE_HALL_NUMBER_ONE";
    turret->name = kLong;
    // Static storage starts as zeros and one byte less than the size is copied, so the text stays
    // terminated.
    static char cut[LASER_FLASH_NAME];
    std::memcpy(cut, kLong, sizeof cut - 1);   // what a cut-off name would find
    Named(cut, 0, 0);
    rui_UpdateLaser(turret);
    EXPECT_EQ(rui_Laser(turret)->firing, 1);
    // The object with the cut-off name exists, so raised wall bits here would mean that the
    // shortened name was used for the search.
    EXPECT_EQ(gRuinsState.story & (rsb_WALL_UP | rsb_WALL_RAISED), 0u);
}

TEST_F(RuinsLaserTest, ABlockedViewKeepsSweepingAndTheHumIsFourTimesFasterWhileFiring)
{
    // The turret sunk into the ground: the terrain stands between it and the hero.
    const i32 ground = turret->pos[1];
    // 10000 below the ground, so the terrain cuts the line of sight although the direction is
    // still right.
    turret->pos[1] = ground - 10000;
    const u16 yaw = turret->yaw;
    rui_UpdateLaser(turret);
    EXPECT_EQ(rui_Laser(turret)->firing, 0);
    EXPECT_EQ(gBeams, 0);
    // The sweep goes on at 32 a frame, and the beam object turns with the turret.
    EXPECT_EQ(turret->yaw, u16(yaw + 32));
    EXPECT_EQ(rui_Laser(turret)->beam->yaw, turret->yaw);
    EXPECT_EQ(rui_Laser(turret)->humTimer, 4096 - 100);
    turret->pos[1] = ground;
    // Undoes the sweep, so that the hero is in the middle of the view again.
    turret->yaw = 0;
    rui_UpdateLaser(turret);   // not firing at the frame's start: the slow hum, then it fires
    EXPECT_EQ(rui_Laser(turret)->humTimer, 4096 - 200);
    rui_UpdateLaser(turret);
    // The hum drops by 100 a frame at rest and by 400 while firing: 4096, 3996, 3896, then 3496.
    // The rate goes by the firing flag as the frame begins, so the frame that starts firing still
    // counts slowly.
    EXPECT_EQ(rui_Laser(turret)->humTimer, 4096 - 600);
}

// --- the monoliths ---------------------------------------------------------------------------

TEST_F(RuinsIslandTest, MonolithsGlowInTheirColoursAndBurstWhenSolved)
{
    const struct {
        void (*init)(GameObject*);
        i32 rgb[3];
    } rows[] = {
        { rui_InitMonolithB, { 100, 20, 20 } }, { rui_InitMonolithC, { 20, 20, 100 } },
        { rui_InitMonolithD, { 20, 100, 20 } }, { rui_InitMonolithE, { 80, 80, 20 } },
        { rui_InitMonolithF, { 80, 80, 80 } },  { rui_InitMonolithG, { 50, 50, 50 } },
    };
    for (const auto& r : rows) {
        GameObject* stone = Named("KEYLOCK_A1", 4096, 8192);
        r.init(stone);
        EXPECT_EQ(stone->draw, rui_DrawMonolithGlow);
        for (int k = 0; k < 3; k++) EXPECT_EQ(rui_Monolith(stone)->glow[k], r.rgb[k]);
        // Flagged and renamed, so that no later search by name meets a stone from an earlier row.
        stone->flagsA |= ofa_REMOVED;
        stone->name = "GONE";
    }
    GameObject* stone = Named("KEYLOCK_B1", 4096, 8192);
    rui_InitMonolithD(stone);
    rui_DrawMonolithGlow(stone);
    ASSERT_EQ(gGlowsAt.size(), 1u);
    // The glow sits off the stone's origin. From 4096, 5000, 8192 it comes to 3072, 7457, 7988.
    EXPECT_EQ(gGlowsAt[0], (std::array<i32, 3>{ 4096 - 1024, 5000 + 2457, 8192 - 204 }));
    glw_Init();
    const int glows = gGlowCount;
    // A name that nobody bears must do nothing at all, not even add a glow.
    rui_BurstMonolith("NO SUCH STONE");
    EXPECT_EQ(gGlowCount, glows);
    rui_BurstMonolith("KEYLOCK_B1");
    EXPECT_NE(stone->flagsA & ofa_HIDDEN, 0u);
    EXPECT_EQ(gGlowCount, glows + 16);
}

// --- the blades, the post and the trapdoor ---------------------------------------------------

TEST_F(RuinsIslandTest, ABladeHurtsOncePerSpringOnlyInTheMiddleOfItsSwing)
{
    // Both kinds of blade share the trap code and the speed and differ here in range, 12 against
    // 18.
    for (void (*init)(GameObject*) : { rui_InitTrapBlade, rui_InitSwingBlade }) {
        gHits = 0;
        GameObject* blade = Named("BLADE", 40960 + 4096, 40960);
        blade->typeMask |= otm_TRAP;
        init(blade);
        // A reference into the blade's area, so the checks below see the values after each update.
        const TrapArea& t = blade->area.trap;
        EXPECT_EQ(t.trapKind, tkd_BLADE);
        EXPECT_EQ(t.speed, 200);
        EXPECT_EQ(t.range, init == rui_InitTrapBlade ? 12 : 18);
        int springs = 0;
        for (int f = 0; f < 100; f++) {
            // The hero stands in the blade all the time: the contact pass finds him while it looks.
            if (blade->flagsA & ofa_CONTACTS)
                blade->flagsA |= ofa_TOUCHING;
            else
                blade->flagsA &= ~ofa_TOUCHING;
            const int before = gHits;
            // Taken before the update, so that leaving the idle state counts as one spring however
            // long the spring lasts.
            const u8 state = t.trapState;
            obj_UpdateTrap(blade);
            if (state == tst_IDLE && t.trapState != tst_IDLE) springs++;
            if (gHits != before) {
                // The hero is in the blade during the whole swing, yet a hit may only fall while
                // the timer is between 500 and 1500.
                EXPECT_GT(t.timer, 500);
                EXPECT_LT(t.timer, 1500);
            }
        }
        // One spring could not show that the blade is able to hurt again, so at least two are
        // needed.
        EXPECT_GE(springs, 2);
        EXPECT_EQ(gHits, springs) << "once a spring";
        blade->flagsA |= ofa_REMOVED;
        blade->name = "GONE";
    }
}

TEST_F(RuinsIslandTest, ThePostFlashesHalfOfEachCycleHitsOnceAFlashAndStopsFarAway)
{
    GameObject* post = Named("POST", 40960 + 4096, 40960);
    // Named puts the post at 5000; level with the hero, only the distance along x is left between
    // them.
    post->pos[1] = gHeroObject->pos[1];
    rui_InitPolder(post);
    EXPECT_EQ(post->behave, rui_UpdatePolder);
    rui_UpdatePolder(post);
    EXPECT_EQ(gBeams, 0) << "dark until charged";
    // Charged by hand to 2112, so the run does not have to wait for the post to charge.
    rui_Polder(post)->charge = 512 * 4 + 64;
    int flashFrames = 0;
    for (int f = 0; f < 32; f++) {
        const int before = gBeams;
        rui_UpdatePolder(post);
        if (gBeams != before) flashFrames++;
    }
    EXPECT_EQ(flashFrames, 16);
    // Sixteen frames are lit but only five hits land, so a flash that lasts several frames does
    // not strike again in each of them.
    EXPECT_EQ(gHits, 5) << "one hit in each flash";
    rui_Polder(post)->charge = 4096;
    // 20000 away is out of range. The charge is dropped at once, so the post starts dark when he
    // comes back.
    gHeroObject->pos[0] = post->pos[0] + 20000;
    rui_UpdatePolder(post);
    EXPECT_EQ(rui_Polder(post)->charge, 0);
}

TEST_F(RuinsIslandTest, ATrapdoorAskedTwiceLosesItsColliderOnceAndFallsAQuarterTurn)
{
    GameObject* door = Named("TRAPDOOR1", 4096, 4096);
    GameObject* closed = Named("TRAPDOOR3", 8192, 4096);
    rui_InitTrapDoor(door);
    rui_InitTrapDoor(closed);
    ASSERT_TRUE(HasBox(door));
    // Only asks, by setting state 1. The update that follows takes the collider away and goes on
    // to state 2, the fall.
    rui_DropTrapDoor("TRAPDOOR1");
    rui_UpdateTrapDoor(door);
    EXPECT_EQ(rui_TrapDoor(door)->doorState, 2);
    EXPECT_FALSE(HasBox(door));
    // A box that took the freed slot since stays.
    GameObject* other = Named("OTHER", 0, 0);
    const i32 lo[3] = {}, hi[3] = { 1024, 1024, 1024 };
    col_AddBox(other, lo, hi);
    // The door is already falling. Neither this request nor the state set by hand may take a box
    // away a second time.
    rui_DropTrapDoor("TRAPDOOR1");
    rui_TrapDoor(door)->doorState = 1;   // a script that sets the word itself
    for (int f = 0; f < 40; f++) rui_UpdateTrapDoor(door);
    EXPECT_TRUE(HasBox(other));
    // State 3 is the end. Forty frames are more than the fall needs, so this also checks that the
    // roll stops at 1024, a quarter of 4096.
    EXPECT_EQ(rui_TrapDoor(door)->doorState, 3);
    EXPECT_EQ(door->roll, 1024);
    rui_UpdateTrapDoor(closed);
    EXPECT_TRUE(HasBox(closed)) << "a closed door keeps its collider";
    // The map entry's open request drops a door as well.
    closed->flagsB |= ofb_OPENREQ;
    rui_UpdateTrapDoor(closed);
    EXPECT_FALSE(HasBox(closed));
}

// --- the life pool ---------------------------------------------------------------------------

TEST_F(RuinsIslandTest, TheLifePoolDrainsThenRefillsToItsCapacity)
{
    GameObject* star = Named("LIFEPOOL", 4096, 4096);
    rui_InitLifePool(star);
    EXPECT_EQ(rui_LifePool(star)->pool, nullptr);
    EXPECT_EQ(star->behave, rui_UpdateLifePool);
    EXPECT_EQ(star->draw, rui_DrawLifePool);
    rui_UpdateLifePool(star);   // no record: nothing
    RuinsLifePool pool = {};
    // The star holds the address of this local, so assigning to pool below changes what the update
    // sees.
    rui_LifePool(star)->pool = &pool;
    // The record's numbers are level, capacity, draw-off still owed, refilling and ready. Draining
    // takes 256 a frame: 5000 owed is paid off in the twentieth frame, though the level of 1000 is
    // gone after four and holds at 0. Refilling adds 32 a frame, so three frames give 96, and the
    // last 64 take two frames and then set ready.
    const struct {
        const char* what;
        RuinsLifePool before;
        int frames;
        RuinsLifePool after;
        u32 paused;
    } rows[] = {
        { "full", { 40960, 40960, 0, 0, 1, {} }, 5, { 40960, 40960, 0, 0, 1, {} }, 0 },
        { "draw-off above the level", { 1000, 40960, 5000, 0, 0, {} }, 20, { 0, 40960, 0, 1, 0, {} }, 0 },
        { "then refills from nothing", { 0, 40960, 0, 1, 0, {} }, 3, { 96, 40960, 0, 1, 0, {} }, 0 },
        { "lands on the capacity", { 40960 - 64, 40960, 0, 1, 0, {} }, 2, { 40960, 40960, 0, 0, 1, {} }, 0 },
        { "draw-off ends on nothing left", { 40960, 40960, 512, 0, 0, {} }, 2, { 40960 - 512, 40960, 0, 1, 0, {} }, 0 },
        { "paused", { 1000, 40960, 5000, 0, 0, {} }, 4, { 1000, 40960, 5000, 0, 0, {} }, 1 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        pool = r.before;
        // In the paused row everything has to stay exactly as it was.
        gPauseWord = r.paused;
        for (int f = 0; f < r.frames; f++) rui_UpdateLifePool(star);
        EXPECT_EQ(pool.level, r.after.level);
        EXPECT_EQ(pool.draining, r.after.draining);
        EXPECT_EQ(pool.refilling, r.after.refilling);
        EXPECT_EQ(pool.ready, r.after.ready);
    }
    gPauseWord = 0;
}

TEST_F(RuinsIslandTest, TheLifePoolBubblesEveryEighthCallAndNotWithoutCapacityOrPaused)
{
    GameObject* star = Named("LIFEPOOL", 4096, 4096);
    rui_InitLifePool(star);
    RuinsLifePool pool = { 40960, 40960, 0, 0, 1, {} };
    rui_LifePool(star)->pool = &pool;
    prt_Init();
    for (int i = 0; i < 16; i++) rui_DrawLifePool(star);
    // Sixteen calls contain two eighth calls, and each of those adds two bubbles.
    EXPECT_EQ(gParticleCount, 4);
    EXPECT_EQ(star->colour[2], 128) << "full: dark blue";
    // Without capacity there is no level to show as a share of it, so no bubbles come either.
    pool.capacity = 0;
    for (int i = 0; i < 16; i++) rui_DrawLifePool(star);
    EXPECT_EQ(gParticleCount, 4);
    pool.capacity = 40960;
    gPauseWord = 1;
    for (int i = 0; i < 16; i++) rui_DrawLifePool(star);
    EXPECT_EQ(gParticleCount, 4);
    gPauseWord = 0;
}

}   // namespace
