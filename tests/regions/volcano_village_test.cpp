// The village's scenes on the canyon tests' small fixture map: the arrest and the jail's release,
// the worker's blast with the boiler's plumes dying away and the pipe's repair, and the POPOP's
// stomps on the scale with the bucket the hero puts there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/weather.h"
#include "shell/gamestate.h"
#include "shell/modes.h"
#include "tests/regions/volcano_script_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/script.h"
#include "world/scriptmove.h"

namespace {

// One list for two uses: Load is given it and cnyt_Patched looks names up in it, so both see the
// same patches in the same order.
const char* const kPatches[] = { "TNTWALL", "ROHR", "ROHR2" };
const char* const kZones[] = { "W_JAILDOOR", "W_SHOVEL", "E_BOMBWALL" };
const char* const kSounds[] = { "STEAM2", "STEP", "CRASH" };
constexpr int kSoundCount = 3;

using Lines = std::vector<std::string>;

// The scenes are routines called with a step number, each step booking the next as a delayed call.
// A test either calls one step and looks at what was booked, at what delay, or lets the whole
// scene run with tst_PlayOut and compares the lines spoken. What the scenes share is kept in
// globals, which SetUp puts into a known state before each test.
class VolcanoVillageTest : public volcano_script::VolcanoScriptTest {
protected:
    SoundEntry sounds[kSoundCount] = {};

    void SetUp() override
    {
        Load(1, kPatches, kZones);
        if (HasFatalFailure()) return;
        quest_Clear();
        OwnStats();
        Hero();
        UseSounds(sounds, kSounds, kSoundCount);
        snd_RemoveAllEmitters();
        gVolcanoSteam = {};
        gVolcanoScale = {};
        gVolcanoJailReleasePolls = 0;
        // Frame 4 is the stomp's end. With it as the last frame the scale accepts a bucket, and a
        // report of frame 4 counts as a repeat that does nothing.
        gVolcanoLastStompFrame = 4;
        crt_SetPopopMode(0);
        gWeather.shakeX = gWeather.shakeY = 0;
        mth_SeedRand();
    }
    void TearDown() override
    {
        VolcanoScriptTest::TearDown();
        crt_SetPopopMode(0);
    }
    // A shown object of that name at the point.
    static GameObject* At(const char* name, i32 x = 1024, i32 z = 1024)
    {
        GameObject* o = Shown(name);
        o->pos[0] = x, o->pos[2] = z;
        return o;
    }
    // Gives the booked call only if its delay is exactly that long, and null for a missing call as
    // well as for a different delay. At 480 ticks a second, 200 ms are 200 * 480 / 1000 = 96
    // ticks.
    static const DelayedCall* BookedIn(StepRoutine routine, int arg, int ms)
    {
        const DelayedCall* c = tst_Booked(routine, arg);
        return c && c->ticks == ms * 480 / 1000 ? c : nullptr;
    }
    // Where the object's scripted walk goes; x is SMV_NO_POINT when it has none.
    static const ScriptedMove* MoveOf(const GameObject* o)
    {
        // Entries without a goal are passed over, so an object that is in the list but has nowhere
        // to walk counts as standing.
        for (const ScriptedMove& m : gScriptedMoves)
            if (m.object == o && m.target[0] != SMV_NO_POINT) return &m;
        return nullptr;
    }
    static int Live(const char* sound) { return gSoundTable[snd_FindSound(sound)].live; }
    static void Wait(int ms)
    {
        // Thirty updates make a second. The extra one makes sure that a call due just at the end
        // has run: 200 ms become 6 + 1 = 7 updates.
        for (int t = 0; t < ms * 30 / 1000 + 1; t++) tim_Update();
    }
};

// --- the jail ------------------------------------------------------------------------------------

TEST_F(VolcanoVillageTest, TheReleaseWaitsForAnOpenBoxThenFollowsAtOnce)
{
    At("GUARD_ASGOJAIL");
    gVolcanoState.jailDoorArmed = 1;
    // The conversation mode is what the poll takes for an open box, so no real line has to be
    // spoken here.
    gGameMode |= mode_CONVERSATION;
    vlc_WaitJailRelease(0);
    EXPECT_NE(BookedIn(vlc_WaitJailRelease, 0, 200), nullptr) << "it polls again while the box is open";
    EXPECT_EQ(tst_Booked(vlc_RunJailRelease, 0), nullptr);
    EXPECT_EQ(gVolcanoJailReleasePolls, 1);
    // The seven updates reach past one booking of 200 ms but not past two, so exactly one more
    // poll takes place.
    Wait(200);
    EXPECT_EQ(gVolcanoJailReleasePolls, 2);
    EXPECT_EQ(gVolcanoState.jailDoorArmed, 1) << "still talking";
    gGameMode &= ~mode_CONVERSATION;
    Wait(200);
    EXPECT_EQ(gVolcanoJailReleasePolls, 3);
    // The release begins inside the same call as the poll, with no booking between; its first step
    // clears the flag and books step 10.
    EXPECT_EQ(gVolcanoState.jailDoorArmed, 0) << "the release began in the poll that found no box";
    EXPECT_TRUE(InCutScene());
    EXPECT_NE(tst_Booked(vlc_RunJailRelease, 10), nullptr);
    EXPECT_EQ(tst_Booked(vlc_WaitJailRelease, 0), nullptr);
}

// From a count of 100 a closed box no longer starts the release at once but books it a second
// later, and the count stays. An open box still wins over the count: the poll is booked again and
// the counter goes on to 101.
TEST_F(VolcanoVillageTest, AfterAHundredPollsTheReleaseFollowsASecondLater)
{
    gVolcanoState.jailDoorArmed = 1;
    gVolcanoJailReleasePolls = 100;
    vlc_WaitJailRelease(0);
    EXPECT_NE(BookedIn(vlc_RunJailRelease, 0, 1000), nullptr);
    EXPECT_EQ(gVolcanoState.jailDoorArmed, 1) << "not yet begun";
    EXPECT_EQ(gVolcanoJailReleasePolls, 100);
    Fresh();
    gVolcanoJailReleasePolls = 100;
    gGameMode |= mode_CONVERSATION;
    vlc_WaitJailRelease(0);
    EXPECT_NE(BookedIn(vlc_WaitJailRelease, 0, 200), nullptr) << "a box still open is waited for";
    EXPECT_EQ(gVolcanoJailReleasePolls, 101);
}

TEST_F(VolcanoVillageTest, TheGuardLetsTheHeroOutByTheNearerExit)
{
    // Both coordinates matter. At x = 137000 the exit changes between z = 86000 and z = 92000,
    // while at z = 92000 it changes between x = 137000 and x = 142000.
    const struct {
        i32 x, z, exitZ;
    } cases[] = { { 137000, 86000, 90398 }, { 142000, 92000, 90398 }, { 137000, 92000, 95457 } };
    for (const auto& c : cases) {
        Fresh();
        const GameObject* guard = At("GUARD_ASGOJAIL");
        At("GUARDJAIL");
        hero->pos[0] = c.x, hero->pos[2] = c.z;
        vlc_RunJailRelease(10);
        // The steps are called one after another without time passing. After step 20 the guard's
        // walk stands in the list of scripted moves, and its goal shows which exit was chosen.
        vlc_RunJailRelease(20);
        const ScriptedMove* m = MoveOf(guard);
        ASSERT_NE(m, nullptr) << c.x << " " << c.z;
        EXPECT_EQ(m->target[2], c.exitZ) << c.x << " " << c.z;
    }
    // Played out: the guard comes, speaks and goes; the doorway stays open.
    Fresh();
    At("GUARD_ASGOJAIL");
    At("GUARDJAIL");
    const i32 lo[3] = { -8, -8, -8 }, hi[3] = { 8, 8, 8 };
    gVolcanoSteam.jailBarrier = obj_Create(okd_EFFECT);
    ASSERT_TRUE(col_AddBox(gVolcanoSteam.jailBarrier, lo, hi));
    // Kept because the release sets the shared pointer to null. It serves for comparing addresses
    // alone and is not read through afterwards.
    const GameObject* barrier = gVolcanoSteam.jailBarrier;
    vlc_RunJailRelease(0);
    EXPECT_FALSE(cnyt_Shown("GUARDJAIL"));
    EXPECT_TRUE(cnyt_Shown("GUARD_ASGOJAIL"));
    EXPECT_EQ(tst_PlayOut(), Lines{ "ASJAIL_GUARD1TALK" });
    EXPECT_FALSE(cnyt_Shown("GUARD_ASGOJAIL"));
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(gVolcanoSteam.jailBarrier, nullptr);
    // The collision box has its own table and names its owner. Left behind, it would go on
    // blocking a doorway that looks open.
    for (const BoxCollider& b : gBoxColliders) EXPECT_NE(b.owner, barrier);
}

TEST_F(VolcanoVillageTest, TheFirstTraderHasTheHeroArrestedOnce)
{
    for (const char* name : { "TRADER1", "GUARDJAIL" }) At(name);
    for (const char* name : { "GUARD_ASGOJAIL", "GUARD2_ASGOJAIL" }) cnyt_Named(name);
    gVolcanoState.masterMet = 1;
    // Marked done beforehand, so that the later check proves the arrest itself sets the door's
    // watch going again.
    trg_MarkZoneDone("W_JAILDOOR");
    vlc_HandleTalk("TRADER1");
    // The arrest state is already 2 when the scene begins, before a line is spoken, which is also
    // what keeps a further talk from starting it again.
    EXPECT_EQ(gVolcanoState.arrestState, 2);
    EXPECT_TRUE(InCutScene());
    EXPECT_FALSE(cnyt_Shown("GUARDJAIL"));
    const Lines said = tst_PlayOut();
    EXPECT_EQ(said, (Lines{ "ASTRADE1_TRADER1TALK", "ASTRADE1_QH1TALK", "ASTRADE1_GUARD1TALK", "ASTRADE1_TRADER2TALK",
                            "ASTRADE1_QH2TALK", "ASTRADE1_QH3TALK", "ASTRADE1_GUARD2TALK", "ASTRADE1_GUARD3TALK" }));
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(gVolcanoState.jailDoorArmed, 1);
    EXPECT_FALSE(cnyt_Done("W_JAILDOOR")) << "the door's guard watches again";
    EXPECT_TRUE(cnyt_Shown("GUARDJAIL"));
    EXPECT_FALSE(cnyt_Shown("GUARD_ASGOJAIL"));
    EXPECT_FALSE(cnyt_Shown("GUARD2_ASGOJAIL"));
    // The trader does not arrest him again.
    vlc_HandleTalk("TRADER1");
    EXPECT_TRUE(tst_QueuedKeys().empty());
    EXPECT_EQ(tst_Booked(vlc_RunArrest, 5), nullptr);
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(gVolcanoState.arrestState, 2);
}

// --- the worker's blast ---------------------------------------------------------------------------

TEST_F(VolcanoVillageTest, AHeroInTheBlastCorridorStepsAsideLaterOneOutsideAtOnce)
{
    // Inside the corridor the hero's walk is put off to step 11, two seconds later, and step 15
    // comes first after 100 ms. Outside he walks at once, and steps 12 and 15 are booked instead.
    const struct {
        i32 x, z;
        bool inside;
    } cases[] = { { 34000, 171400, true },  { 31580, 171008, true },  { 36000, 173100, true },
                  { 36000, 174200, false }, { 30000, 170750, false }, { 1024, 1024, false } };
    for (const auto& c : cases) {
        Fresh();
        At("WORKER");
        hero->pos[0] = c.x, hero->pos[2] = c.z;
        vlc_RunWorkerBlast(10);
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.z));
        if (c.inside) {
            EXPECT_NE(BookedIn(vlc_RunWorkerBlast, 11, 2000), nullptr);
            EXPECT_NE(BookedIn(vlc_RunWorkerBlast, 15, 100), nullptr);
            EXPECT_EQ(MoveOf(hero), nullptr) << "he waits";
            // Lets step 11 run, so that both branches arrive at the same check of the hero's goal
            // below.
            Wait(2000);
        } else {
            EXPECT_EQ(tst_Booked(vlc_RunWorkerBlast, 11), nullptr);
            const DelayedCall* turn = tst_Booked(vlc_RunWorkerBlast, 12);
            const DelayedCall* wall = tst_Booked(vlc_RunWorkerBlast, 15);
            ASSERT_NE(turn, nullptr);
            ASSERT_NE(wall, nullptr);
            // A difference of 300 ms is 144 ticks. Comparing the two bookings with each other
            // leaves open how long the walk before them takes.
            EXPECT_EQ(wall->ticks - turn->ticks, 300 * 480 / 1000);
        }
        const ScriptedMove* m = MoveOf(hero);
        ASSERT_NE(m, nullptr) << "he walks to the safe point";
        EXPECT_EQ(m->target[0], 40960);
        EXPECT_EQ(m->target[2], 169984);
    }
}

TEST_F(VolcanoVillageTest, TheBoilerPlumesShrinkAwayInThirtyTwoPasses)
{
    vlc_EnterMap();
    VolcanoSteam& v = gVolcanoSteam;
    // Four plumes of the boiler in the first places and the two chimneys' after them. The later
    // checks rely on that order.
    ASSERT_EQ(v.plumeCount, 6);
    GameObject* fourth = v.plumes[3];
    GameObject* chimney = v.plumes[4];
    ASSERT_NE(fourth, nullptr);
    const SpriteEmitter* e = fourth->visual.emitter;
    ASSERT_EQ(e->scaleBase, 64);
    ASSERT_EQ(e->scaleRange, 240);
    vlc_ShrinkSmoke(0);
    // The count falls to 0 in the first pass, while the boiler's plumes stay in their places until
    // they have shrunk. From here on the places have to be read by index, not up to the count.
    EXPECT_EQ(v.plumeCount, 0);
    // Each pass takes 2 from the base and 8 from the range. The base of 64 lasts 32 passes; the
    // range of 240 is used up after 30 and has to stop at 0, not wrap around.
    EXPECT_EQ(e->scaleBase, 62);
    EXPECT_EQ(e->scaleRange, 232);
    EXPECT_NE(BookedIn(vlc_ShrinkSmoke, 0, 100), nullptr);
    // Starts at 1 for the pass called by hand above.
    int passes = 1;
    for (int f = 0; f < 2000 && tst_Booked(vlc_ShrinkSmoke, 0); f++) {
        const u16 before = e->scaleBase;
        tim_Update();
        // Most updates run no pass, so a pass is counted by the change it makes to the base.
        passes += e->scaleBase != before;
        if (e->scaleBase == 2) {
            EXPECT_EQ(v.plumes[3], fourth) << "listed until its base is gone";
        }
    }
    EXPECT_EQ(passes, 32);
    EXPECT_EQ(e->scaleBase, 0);
    EXPECT_EQ(e->scaleRange, 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(v.plumes[i], nullptr) << i;
    // Removal sets a flag and leaves the record readable here, which is why the emitter's last
    // values could still be checked above.
    EXPECT_TRUE(fourth->flagsA & ofa_REMOVED);
    EXPECT_FALSE(chimney->flagsA & ofa_REMOVED) << "the chimneys smoke on";
    EXPECT_EQ(v.plumes[4], chimney);
}

TEST_F(VolcanoVillageTest, TheBlastEndsTheShovelTurnBackAndCutsTheSteam)
{
    for (const char* name : { "WORKER", "GRANDPA" }) At(name);
    cnyt_Named("GRANDPA_AS");
    GameObject* shovel = At("VS SCHAUFEL");
    vlc_EnterMap();
    Wait(3000);   // the boiler's sound has faded in
    gVolcanoState.workerState = 1;
    vlc_HandleTalk("WORKER");
    const Lines said = tst_PlayOut();
    EXPECT_EQ(said,
              (Lines{ "!WORKER_NEEDBOMB", "ASWORKER_GRANDPA1TALK", "ASWORKER_WORKER2TALK", "!ASWORKER_WORKER3TALK",
                      "ASWORKER_QH1TALK", "ASWORKER_GRANDPA2TALK", "ASWORKER_WORKER4TALK", "ASWORKER_GRANDPA3TALK",
                      "ASWORKER_QH2TALK", "ASWORKER_GRANDPA4TALK", "ASWORKER_WORKER5TALK" }));
    const VolcanoState& s = gVolcanoState;
    EXPECT_EQ(s.shovelSceneDone, 1);
    EXPECT_EQ(s.workerState, 3);
    EXPECT_EQ(s.wallBlown, 1);
    EXPECT_EQ(s.steamCut, 1);
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(shovel->radius, 819);
    EXPECT_EQ(shovel->height, 819);
    EXPECT_TRUE(cnyt_Done("W_SHOVEL"));
    EXPECT_TRUE(cnyt_Done("E_BOMBWALL"));
    EXPECT_TRUE(cnyt_Patched(kPatches, "TNTWALL"));
    EXPECT_TRUE(cnyt_Patched(kPatches, "ROHR"));
    EXPECT_EQ(tst_Quests(), Lines{ "FIXPIPE" });
    ASSERT_NE(gVolcanoSteam.brokenPipeSteam, nullptr);
    EXPECT_EQ(gVolcanoSteam.brokenPipeSteam->pos[0], 35840);
    // Playing the scene out includes the passes of vlc_ShrinkSmoke, so the boiler's four places
    // are empty by now.
    for (int i = 0; i < 4; i++) EXPECT_EQ(gVolcanoSteam.plumes[i], nullptr) << i;
    // The first sound is the boiler's and the second the broken pipe's. The blast silences one and
    // raises the other; the repair turns them round again.
    EXPECT_EQ(gVolcanoSteam.sound[0]->volumeBase, 0);
    EXPECT_EQ(gVolcanoSteam.sound[1]->volumeBase, 80);
    EXPECT_FALSE(cnyt_Shown("GRANDPA_AS"));
    // The worker no longer minds his shovel.
    vlc_HandleWalkIn("W_SHOVEL");
    EXPECT_TRUE(tst_QueuedKeys().empty());
    EXPECT_FALSE(InCutScene());
}

TEST_F(VolcanoVillageTest, TheRepairStopsThePipeAndBringsTheBoilerBack)
{
    for (const char* name : { "WORKER", "GRANDPA" }) At(name);
    cnyt_Named("GRANDPA_AS");
    VolcanoState& s = gVolcanoState;
    // Set before the map is entered, because vlc_EnterMap decides from this state what smokes:
    // with the steam cut it makes the pipe's plume and the two chimneys' but none for the boiler.
    s.steamCut = 1, s.wallBlown = 1, s.workerState = 3;
    vlc_EnterMap();
    // Held separately since the repair clears the shared pointer, and the removed flag is still to
    // be looked at.
    GameObject* pipe = gVolcanoSteam.brokenPipeSteam;
    ASSERT_NE(pipe, nullptr);
    ASSERT_EQ(gVolcanoSteam.plumeCount, 2) << "the chimneys only";
    Wait(3000);   // the pipe's sound has faded in
    inv_AddItem("Q_EIMERP", 1);
    vlc_HandleAction("E_BROKENPIPE");
    EXPECT_TRUE(InCutScene());
    EXPECT_EQ(tst_PlayOut(), (Lines{ "ASPIPE_WORKER1TALK", "ASPIPE_GRANDPA1TALK" }));
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(inv_GetCount("Q_EIMERP"), 0);
    EXPECT_EQ(inv_GetCount("H_MET"), 1);
    EXPECT_EQ(s.steamCut, 0);
    EXPECT_EQ(s.workerState, 4);
    EXPECT_EQ(s.pipeRepaired, 1);
    EXPECT_TRUE(pipe->flagsA & ofa_REMOVED);
    EXPECT_EQ(gVolcanoSteam.brokenPipeSteam, nullptr);
    EXPECT_TRUE(cnyt_Patched(kPatches, "ROHR2"));
    // The boiler's plumes come back after the chimneys', in the order 1, 2, 4, 3.
    ASSERT_EQ(gVolcanoSteam.plumeCount, 6);
    const i32 xs[4] = { 40960, 39526, 43008, 44646 };
    // The chimneys were made first this time and hold places 0 and 1, so the boiler's plumes start
    // at 2. On a map entered with the boiler running it is the other way round.
    for (int i = 0; i < 4; i++) EXPECT_EQ(gVolcanoSteam.plumes[2 + i]->pos[0], xs[i]) << i;
    EXPECT_EQ(gVolcanoSteam.sound[0]->volumeBase, 80);
    EXPECT_EQ(gVolcanoSteam.sound[1]->volumeBase, 0);
    EXPECT_FALSE(cnyt_Shown("WORKER"));
    EXPECT_FALSE(cnyt_Shown("GRANDPA_AS"));
}

// A full list keeps the records after it; an explosion or plume that could not be made is left out.
TEST_F(VolcanoVillageTest, APlumeOnlyJoinsAListWithRoomAndAMissingOneIsSkipped)
{
    VolcanoSteam& v = gVolcanoSteam;
    // Fills each place with a real object, so the list has no gap that a further plume could take.
    for (GameObject*& p : v.plumes) p = obj_Create(okd_LOGIC);
    v.plumeCount = VOLCANO_PLUMES;
    GameObject* pipe = obj_Create(okd_LOGIC);
    GameObject* barrier = obj_Create(okd_LOGIC);
    v.brokenPipeSteam = pipe;
    v.jailBarrier = barrier;
    // The four steps that each bring back one of the boiler's plumes; with the list full, a step
    // that wrote without looking at the count would run over the two pointers checked below.
    for (int step : { 25, 30, 40, 50 }) vlc_RunPipeRepair(step);
    EXPECT_EQ(v.plumeCount, VOLCANO_PLUMES);
    EXPECT_EQ(v.brokenPipeSteam, pipe);
    EXPECT_EQ(v.jailBarrier, barrier);

    // With no object record free the wall still bursts, with no explosion and no plume.
    Fresh();
    // Uses up the object records until obj_Create gives null, which is then what the blast and the
    // repair get for their explosion and plumes.
    while (obj_Create(okd_LOGIC)) {}
    vlc_RunWorkerBlast(40);
    EXPECT_EQ(gVolcanoState.wallBlown, 1);
    EXPECT_EQ(gVolcanoSteam.brokenPipeSteam, nullptr);
    vlc_RunPipeRepair(10);
    vlc_RunPipeRepair(25);
    EXPECT_EQ(gVolcanoSteam.plumeCount, 0);
    EXPECT_EQ(gVolcanoState.steamCut, 0);
}

// --- the scale -----------------------------------------------------------------------------------

TEST_F(VolcanoVillageTest, TheStompActsOnFramesThreeAndFourOnceEach)
{
    // State 0 is an empty scale, 1 a bucket waiting to be crushed and 2 a crushed one. Frame 4 is
    // the foot coming down: it sounds and shakes, harder with a bucket, which goes from 1 to 2.
    // Frame 3 is the foot raised: with a bucket the POPOP is held there in mode 2 while the next
    // routine is booked. The latch decides whether frame 4 also ends the stomping.
    const struct {
        u8 state, last, frame, latch;
        const char* sound;
        i32 shakeX, shakeY;
        u8 stateAfter, modeAfter, runningAfter;
        StepRoutine booked;
        int bookedMs;
    } rows[] = {
        { 0, 3, 4, 1, "STEP", 1, 2, 0, 0, 0, nullptr, 0 },
        { 1, 3, 4, 1, "CRASH", 2, 3, 2, 0, 0, nullptr, 0 },
        { 2, 3, 4, 1, nullptr, 0, 0, 2, 0, 0, nullptr, 0 },
        { 0, 3, 4, 0, "STEP", 1, 2, 0, 1, 0, nullptr, 0 },    // no latch: the POPOP stamps on
        { 0, 4, 4, 1, nullptr, 0, 0, 0, 1, 1, nullptr, 0 },   // a repeated frame
        { 1, 2, 3, 1, nullptr, 0, 0, 1, 2, 1, vlc_CrushBucket, 1200 },
        { 2, 2, 3, 1, nullptr, 0, 0, 2, 2, 1, vlc_ReturnFlatBucket, 500 },
        { 0, 2, 3, 1, nullptr, 0, 0, 0, 1, 1, nullptr, 0 },
        { 1, 3, 3, 1, nullptr, 0, 0, 1, 1, 1, nullptr, 0 },   // a repeated frame
        { 1, 3, 2, 1, nullptr, 0, 0, 1, 1, 1, nullptr, 0 },
    };
    for (const auto& r : rows) {
        Fresh();
        SCOPED_TRACE(std::to_string(r.state) + " " + std::to_string(r.last) + " " + std::to_string(r.frame));
        At("EIMERKORBATT")->flagsA |= ofa_HIDDEN;
        // Two buckets, so the row that puts one on the scale leaves 1 and the others leave 2.
        inv_AddItem("Q_EIMER", 2);
        // In this order the values are the state, the running stomp, the latch and the bucket
        // sequence.
        gVolcanoScale = { r.state, 1, r.latch, 0 };
        gVolcanoLastStompFrame = r.last;
        crt_SetPopopMode(1);
        vlc_HandleStomp(r.frame);
        for (const char* sound : { "STEP", "CRASH" })
            EXPECT_EQ(Live(sound), r.sound && !std::strcmp(r.sound, sound)) << sound;
        EXPECT_EQ(gWeather.shakeX, r.shakeX);
        EXPECT_EQ(gWeather.shakeY, r.shakeY);
        EXPECT_EQ(gVolcanoScale.state, r.stateAfter);
        EXPECT_EQ(gPopopMode, r.modeAfter);
        EXPECT_EQ(gVolcanoScale.stompRunning, r.runningAfter);
        // The frame is noted in every row, also where nothing happens; that is how the next report
        // can be told from a repeat.
        EXPECT_EQ(gVolcanoLastStompFrame, r.frame);
        const bool shows = r.booked == vlc_CrushBucket;
        EXPECT_EQ(cnyt_Shown("EIMERKORBATT"), shows);
        EXPECT_EQ(inv_GetCount("Q_EIMER"), shows ? 1 : 2);
        for (StepRoutine routine : { vlc_CrushBucket, vlc_ReturnFlatBucket }) {
            const DelayedCall* c = tst_Booked(routine, 10);
            EXPECT_EQ(c != nullptr, routine == r.booked);
            // For a routine that was not booked both sides come to 0, so the delay is compared in
            // the booked case alone: 1200 ms are 576 ticks and 500 ms are 240.
            EXPECT_EQ(c && routine == r.booked ? c->ticks : 0, routine == r.booked ? r.bookedMs * 480 / 1000 : 0);
        }
    }
    // The same frame reported over and over acts once; again only after another frame between.
    Fresh();
    gVolcanoLastStompFrame = 2;
    // The first 4 follows a 2 and acts, and the next two are repeats. The 3 does nothing on an
    // empty scale but is noted, so the 4 after it acts again: two steps in all.
    for (u8 frame : { 4, 4, 4, 3, 4, 4 }) vlc_HandleStomp(frame);
    EXPECT_EQ(Live("STEP"), 2);
}

TEST_F(VolcanoVillageTest, NoRandomStompWithTheZoneClearButABucketStartsOne)
{
    const struct {
        u8 zone, sequence;
        bool stomps;
    } cases[] = { { 0, 0, false }, { 1, 1, false }, { 1, 0, true } };
    for (const auto& c : cases) {
        Fresh();
        gVolcanoState.stompZone = c.zone;
        gVolcanoScale.bucketSequence = c.sequence;
        int frames = 0;
        // The start is a matter of chance in each frame. The limit of 20000 gives the third row
        // ample time to stomp and keeps the two rows that must not from running for ever.
        while (frames < 20000 && !gVolcanoScale.stompRunning) {
            vlc_RunStompRule();
            frames++;
        }
        EXPECT_EQ(gVolcanoScale.stompRunning, c.stomps) << int(c.zone) << " " << int(c.sequence);
        EXPECT_EQ(gPopopMode, c.stomps ? 1 : 0);
        EXPECT_EQ(gVolcanoScale.releaseLatch, 1);
        EXPECT_EQ(gVolcanoLastStompFrame, 4) << "a random stomp leaves the last frame alone";
    }
    // A bucket on the scale starts the stomp at once, whatever the zone.
    for (u8 state : { 1, 2 }) {
        Fresh();
        gVolcanoState.stompZone = 0;
        gVolcanoScale.state = state;
        vlc_RunStompRule();
        EXPECT_EQ(gPopopMode, 1) << int(state);
        // Putting the last frame to 1 makes the coming frames 3 and 4 count as new. Left at 4, a
        // first report of frame 4 would be taken for a repeat.
        EXPECT_EQ(gVolcanoLastStompFrame, 1) << int(state);
        EXPECT_EQ(gVolcanoScale.releaseLatch, state == 1 ? 1 : 0) << int(state);
    }
    // Not while a random stomp is still before its frame 4.
    Fresh();
    // A bucket waits while a stomp is running and the latch is not set, so the rule has to leave
    // both the mode and the last frame as they are.
    gVolcanoScale = { 1, 1, 0, 0 };
    vlc_RunStompRule();
    EXPECT_EQ(gPopopMode, 0);
    EXPECT_EQ(gVolcanoLastStompFrame, 4);
}

TEST_F(VolcanoVillageTest, TheScaleTakesNoBucketInMidStomp)
{
    inv_AddItem("Q_EIMER", 1);
    // Any refusal here must leave no trace: no line, no cut scene and no flag, so that the same
    // action works once the stomp has reached frame 4.
    gVolcanoLastStompFrame = 2;
    vlc_HandleAction("E_STAMPFEN");
    EXPECT_TRUE(tst_QueuedKeys().empty());
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(gVolcanoState.bucketOnScale, 0);
    EXPECT_EQ(tst_Booked(vlc_PlaceBucketOnScale, 10), nullptr);
    gVolcanoLastStompFrame = 4;
    vlc_HandleAction("E_STAMPFEN");
    EXPECT_TRUE(InCutScene());
    EXPECT_EQ(gVolcanoState.bucketOnScale, 1);
    EXPECT_EQ(gVolcanoScale.bucketSequence, 1);
    EXPECT_NE(BookedIn(vlc_PlaceBucketOnScale, 10, 800), nullptr);
}

// The whole puzzle, played frame by frame.
TEST_F(VolcanoVillageTest, TheBucketIsCrushedAndHandedBackFlat)
{
    GameObject* bucket = At("EIMERKORBATT");
    GameObject* flat = At("VS EIMER -PLATT-");
    bucket->flagsA |= ofa_HIDDEN, flat->flagsA |= ofa_HIDDEN;
    // Two buckets, so that after the first is crushed the hero still carries one for the second
    // try at the end.
    inv_AddItem("Q_EIMER", 2);
    hero->pos[0] = 157000, hero->pos[2] = 161000;
    gVolcanoState.stompZone = 0;   // no random stomps meanwhile
    vlc_HandleAction("E_STAMPFEN");
    ASSERT_TRUE(InCutScene());
    // The POPOP plays its stomp's frames 0 to 4 and then stands, reporting them while it stomps;
    // mode 1 starts the stomp again, mode 2 holds it.
    int keyframe = 0, tick = 0, held = 0, crashes = 0;
    bool stomping = false, flatSeen = false;
    Lines said;
    // Runs a fixed number of frames rather than stopping when the flat bucket is back, so that a
    // second crash or a late line would still be noticed.
    for (int f = 0; f < 3000; f++) {
        for (const std::string& key : tst_PlayOut(1)) said.push_back(key);
        // The rule runs before the frame is reported, so a bucket set down in this frame can start
        // the stomp before the POPOP's part of the loop looks at the mode.
        vlc_RunStompRule();
        // Taken right around the report, so the difference counts this frame's crash even when an
        // earlier sound has ended in between.
        const int before = Live("CRASH");
        if (stomping) vlc_HandleStomp(u8(keyframe));
        crashes += Live("CRASH") - before;
        if (gPopopMode == 2) {
            // While the foot is held neither the tick nor the keyframe moves on, so the same frame
            // is reported again and again, which vlc_HandleStomp has to take as one.
            held++;
        } else if (gPopopMode == 1 && !stomping) {
            stomping = true;
            keyframe = tick = 0;
        } else if (stomping && ++tick % 4 == 0 && ++keyframe > 4) {
            // A keyframe lasts four ticks, as the second count goes up on every fourth tick alone.
            // At tick 20 it would become 5, and the stomp ends there, so an unheld stomp takes 20
            // ticks.
            stomping = false;
        }
        flatSeen = flatSeen || cnyt_Shown("VS EIMER -PLATT-");
    }
    EXPECT_EQ(said, Lines{ "ASPOPHOP_QH1TALK" });
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(crashes, 1);
    EXPECT_TRUE(flatSeen);
    EXPECT_GT(held, 0) << "the POPOP held its foot up";
    EXPECT_EQ(inv_GetCount("Q_EIMER"), 1);
    EXPECT_EQ(inv_GetCount("Q_EIMERP"), 1);
    EXPECT_EQ(gVolcanoScale.state, 0);
    EXPECT_EQ(gVolcanoScale.bucketSequence, 0);
    EXPECT_FALSE(cnyt_Shown("EIMERKORBATT"));
    EXPECT_FALSE(cnyt_Shown("VS EIMER -PLATT-"));
    // Once a game: a second bucket only hears that the hero will not go there.
    EXPECT_EQ(gVolcanoState.bucketOnScale, 1);
    vlc_HandleAction("E_STAMPFEN");
    // The hero still has a bucket, so the refusal comes from bucketOnScale, which stays set after
    // the puzzle is over.
    EXPECT_EQ(tst_QueuedKeys(), Lines{ "QH_WONTGOTHERE" });
    EXPECT_FALSE(InCutScene());
}

}   // namespace
