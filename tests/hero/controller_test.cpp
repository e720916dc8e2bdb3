// The hero controller over a flat test map: scripted input words frame by frame, the hero moved by
// the object manager's motion and ground steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hero/damage.h"
#include "render/screenfx.h"
#include "shell/levelblob.h"
#include "tests/hero/hero_fixture.h"
#include "tests/support/map_reset.h"
#include "world/motion.h"
#include "world/objdraw.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

constexpr int kCells = 16;
// One base step is 512 high, so base 2 gives 1024.
constexpr i32 kGround = 1024;   // base 2 everywhere
constexpr u8 kGrass = 2, kLow = 3, kVoid = 0;

// A flat map of 16 by 16 cells with the hero standing in the middle. Frame feeds one input word to
// hero_Update and then moves the hero with the motion and ground steps. Tests set a starting
// condition, run some frames and compare state, speed and position. The map lives in the fixture
// itself, while the game holds bare pointers to it.
class ControllerTest : public HeroTest {
protected:
    // Two words for each cell, both filled alike.
    u32 grid[kCells * kCells * 2] = {};
    CellMesh dry = {};
    u8 detail[64] = {};
    u32 entries[2] = { 8, 0 };
    LevelHeader header = {};
    MapEntry map = {};

    void SetUp() override
    {
        HeroTest::SetUp();
        dry.waterLevel = -128;
        gCellMeshes[0] = &dry;
        for (int c = 0; c < kCells * kCells; c++) grid[2 * c] = grid[2 * c + 1] = 1u << 22 | 2u << 4 | kGrass;
        header.cellDetailCount = 1;
        gLevelHeader = &header;
        gCellDetailEntries = entries;
        gCellDetailData = detail;
        gCellDetailSize = sizeof detail;
        gTerrainGrid = grid;
        gMapColumns = gMapRows = kCells;
        gCellTypes[kVoid] = { 0, 102400, { -1, -1, -1 } };
        gCellTypes[kGrass] = { 3, 102400, { -1, -1, -1 } };
        // The second figure is the headroom above the ground: 819 here is low enough to stop a
        // jump, while the 102400 of the others is out of reach.
        gCellTypes[kLow] = { 3, 819, { -1, -1, -1 } };
        gWaterPreset = nullptr;
        gLightingFlags = 0;
        // Turns off death by height, so that a test has to ask for it with a height of its own.
        map.fallDeathHeight = MAP_NO_FALL_DEATH;
        gCurrentMapEntry = &map;
        gZoneHazard = 0;
        gScreenEffect = 0;
        gHeroItemEffect = 0;
        tim_Init();
        CreateHero();
    }
    // The hero on the middle of the map, standing.
    static void CreateHero()
    {
        hero_Create();
        hero_ResetActionState();
        hero_ResetCamera(0);
        GameObject* h = gHero;
        h->pos[0] = h->pos[2] = 8 * 2048 + 1024;
        h->pos[1] = h->ground = kGround;
        h->water = NO_WATER;
        h->flagsB |= ofb_ONMAP;
        h->material = kGrass;
        hero_SnapCamera();
    }
    void TearDown() override
    {
        // The map, its header and the mesh are members of the fixture and go away with it, so the
        // game's pointers to them must be dropped first.
        tst_ForgetMap();
        gCellMeshes[0] = nullptr;
        gCurrentMapEntry = nullptr;
        gScreenEffect = 0;
        gZoneHazard = 0;
        tim_Init();
        HeroTest::TearDown();
    }

    // One play frame of the hero: the controller, then the object manager's motion.
    static void Frame(u32 input, u32 released = 0)
    {
        gInputWord = input;
        gReleasedBits = released;
        hero_Update();
        GameObject* h = gHero;
        // A hero without gravity, as when riding, skips the ground step unless his hold timer
        // runs.
        if (h->flagsA & ofa_GRAVITY || h->holdTimer) {
            obj_MotionStep(h);
            obj_GroundStep(h);
        } else {
            obj_MotionStep(h);
        }
    }
    static void Frames(int n, u32 input = 0)
    {
        for (int i = 0; i < n; i++) Frame(input);
    }
    // Both signs are needed: the state belongs to the hero's figure, the mode bit to the game.
    static bool Dead() { return gHero->state == hst_DIE && (gGameMode & mode_DYING); }
};

// --- jumping ------------------------------------------------------------------------------

TEST_F(ControllerTest, AJumpRisesForElevenFramesThenFallsBackToStanding)
{
    Frame(in_JUMP);
    EXPECT_EQ(gHero->state, hst_JUMP);
    int top = 0;
    i32 highest = 0;
    // The limit of 60 frames ends the loop even if the hero never lands; the checks below then
    // fail.
    for (int f = 1; f < 60 && gHero->state != hst_STAND; f++) {
        Frame(0);
        if (!top && gHero->state == hst_FALL) top = f;
        if (gHero->pos[1] > highest) highest = gHero->pos[1];
    }
    EXPECT_EQ(top, 11);
    // The 636 and 572 of the low ceiling test, shrinking by 64 a frame, add up to 3480 after ten
    // frames, so 3400 leaves a little room.
    EXPECT_GT(highest, kGround + 3400);
    EXPECT_EQ(gHero->state, hst_STAND);
    EXPECT_EQ(gHero->pos[1], kGround);
}

// The sample world's figures: each frame the parts' animations step as the sprite drawer steps
// them, and none of them ends while the hero holds his state; an ended one would fade the part out
// and give its record back while the hero still points at it.
struct PoseCase {
    const char* name;
    u8 state;
    u32 input;
};
class SampleFigures : public ControllerTest, public testing::WithParamInterface<PoseCase> {};

TEST_P(SampleFigures, NoPartOfTheHeroFadesOutWhileHeHoldsAState)
{
    // The set-up has already made a hero. He and his animations are cleared before the sample sets
    // are loaded, and CreateHero then builds him from those sets.
    obj_ResetAll();
    anm_CleanUp();
    LoadSets(spw_SampleHeroSets());
    lgt_Init();
    CreateHero();
    gHero->state = GetParam().state;
    // Setting the state directly does not change the figure, so the parts are brought into line
    // before the first frame.
    hero_SyncParts();
    Frame(GetParam().input);
    for (int f = 0; f < 90; f++) {
        for (GameObject* part : { gHeroObject, gHeroBody, gHeroHead }) {
            // Drawing is what steps the animation here, so a part would be seen to end on the very
            // frame it happens. The input is given once, and 90 frames follow without any.
            obj_DrawSprite(part);
            ASSERT_FALSE(part->flagsA & ofa_DEAD) << "frame " << f << " state " << int(gHero->state);
        }
        Frame(0);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, SampleFigures,
                         testing::Values(PoseCase{ "jump", hst_STAND, in_JUMP }, PoseCase{ "strike", hst_ATTACK, 0 },
                                         PoseCase{ "airStrike", hst_JUMPATTACK, 0 }, PoseCase{ "hold", hst_HOLD, 0 },
                                         PoseCase{ "throw", hst_THROW, 0 }, PoseCase{ "die", hst_DIE, 0 }),
                         [](const testing::TestParamInfo<PoseCase>& i) { return std::string(i.param.name); });

struct BufferCase {
    i32 busyTicks;   // the attack that is still running when the jump is pressed
    bool jumps;
};
class JumpBuffer : public ControllerTest, public testing::WithParamInterface<BufferCase> {};

// The frame of the press uses 16 of the busy ticks. An attack of 64 then has 48 left, which the
// buffered press just outlasts; one of 80 has 64 left and the press is forgotten.
TEST_P(JumpBuffer, APressStaysActiveFor48Ticks)
{
    gHero->state = hst_ATTACK;
    hero_SyncParts();
    gHeroControl.stateTimer = GetParam().busyTicks;
    Frame(in_JUMP);
    bool jumped = false;
    for (int f = 0; f < 8; f++) {
        Frame(0);
        // Collected over the frames, so the jump counts whichever frame it starts in.
        jumped |= gHero->state == hst_JUMP;
    }
    EXPECT_EQ(jumped, GetParam().jumps);
}
INSTANTIATE_TEST_SUITE_P(Cases, JumpBuffer, testing::Values(BufferCase{ 64, true }, BufferCase{ 80, false }));

// The cell type alone makes the difference: the same jump on grass rises past 3400.
TEST_F(ControllerTest, ALowCeilingCutsTheJumpAt819)
{
    gHero->material = kLow;
    Frame(in_JUMP);
    Frame(0);
    EXPECT_EQ(gHero->state, hst_JUMP);
    Frame(0);   // 636 + 572 above the ground: past the ceiling
    EXPECT_EQ(gHero->state, hst_FALL);
    // Half of the overshoot is kept: 1208 is 389 too high, so the hero is put at 819 + 194 = 1013.
    // The fall of the same frame takes off 64, which leaves 949.
    EXPECT_EQ(gHero->pos[1] - kGround, 819 + (1208 - 819) / 2 - 1025 / 16);   // then it falls
    EXPECT_LE(gHero->fallSpeed, 1024 + 1);
}

TEST_F(ControllerTest, NoJumpWhileChargingOrWalkingFree)
{
    gHero->state = hst_CHARGE;
    Frame(in_JUMP);
    EXPECT_NE(gHero->state, hst_JUMP);
    gCheatMode = 2;
    gHero->state = hst_STAND;
    // The refused press may still be buffered from the first half, and it must not count for the
    // second.
    gHeroControl.jumpBuffer = 0;
    Frames(4, in_JUMP);
    EXPECT_NE(gHero->state, hst_JUMP);
}

// --- landing and dying ----------------------------------------------------------------------

struct LandCase {
    const char* what;
    u8 material;
    // When set, the void is not deadly by itself.
    int hazard;
    u32 cheat;
    i16 fallSpeed;
    bool dies;
    u8 after;
};
class Landing : public ControllerTest, public testing::WithParamInterface<LandCase> {};

TEST_P(Landing, FallEndsByItsSpeedAndTheGround)
{
    const LandCase& c = GetParam();
    gHero->material = c.material;
    gZoneHazard = c.hazard;
    gCheatMode = c.cheat;
    gHero->state = hst_FALL;
    // No motion step follows, so hero_Update sees the fall speed exactly as given. It is the speed
    // that decides: at 0 the fall counts as ended, even this high up.
    gHero->pos[1] = kGround + 100000;
    gHero->fallSpeed = c.fallSpeed;
    gInputWord = 0;
    hero_Update();
    EXPECT_EQ(Dead(), c.dies) << c.what;
    EXPECT_EQ(gHero->state, c.after) << c.what;
}
// 20480 is the first deadly speed and 20479 still goes on falling. Walking free, cheat mode 2,
// protects from both the speed and the void.
INSTANTIATE_TEST_SUITE_P(Cases, Landing,
                         testing::Values(LandCase{ "deadly speed", kGrass, 0, 0, 20480, true, hst_DIE },
                                         LandCase{ "just below it", kGrass, 0, 0, 20479, false, hst_FALL },
                                         LandCase{ "on grass", kGrass, 0, 0, 0, false, hst_STAND },
                                         LandCase{ "on the void", kVoid, 0, 0, 0, true, hst_DIE },
                                         LandCase{ "void with hazard digit", kVoid, 1, 0, 0, false, hst_STAND },
                                         LandCase{ "void walking free", kVoid, 0, 2, 0, false, hst_STAND },
                                         LandCase{ "deadly walking free", kGrass, 0, 2, 20480, false, hst_FALL }));

TEST_F(ControllerTest, StartingTheDeathStopsTheHeroAndQueuesTheSequence)
{
    gHero->state = hst_FALL;
    gHero->fallSpeed = 20480;
    gHero->speed = 100;
    gInputWord = 0;
    hero_Update();
    // The checks below describe a hero who has begun to die, so they make sense only if he has.
    ASSERT_TRUE(Dead());
    EXPECT_FALSE(gGameMode & mode_PLAY);
    EXPECT_EQ(gHero->flagsA & 0x15401, 0u);
    EXPECT_TRUE(gHero->flagsB & ofb_NOBEHAVE);
    EXPECT_EQ(gHero->typeMask, otm_HERO | otm_NOCONTACT);
    EXPECT_EQ(gHero->fallSpeed, 0);
    int queued = 0;
    // The comparison adds 1 for each queued call of the death routine.
    for (const DelayedCall& d : gDelayedCalls) queued += d.routine == hero_DeathStep;
    EXPECT_EQ(queued, 1);
    // Without this rule a second cause of death in the same sequence would queue the routine twice
    // and run it side by side.
    hero_StartDeath();   // a second death changes nothing
    queued = 0;
    for (const DelayedCall& d : gDelayedCalls) queued += d.routine == hero_DeathStep;
    EXPECT_EQ(queued, 1);
}

struct SinkCase {
    i32 water;   // above the hero's feet
    i32 deathHeight;
    bool dies;
};
class Sinking : public ControllerTest, public testing::WithParamInterface<SinkCase> {};

TEST_P(Sinking, DeepWaterAndTheMapsFloorKill)
{
    // NO_WATER is a marker and not a height, so the ground must not be added to it.
    gHero->water = GetParam().water == NO_WATER ? NO_WATER : kGround + GetParam().water;
    map.fallDeathHeight = GetParam().deathHeight;
    Frame(0);
    EXPECT_EQ(Dead(), GetParam().dies);
}
// Both limits kill on the exact value: water 3686 above the feet, and a position equal to the
// map's death height. One unit less in either case and the hero lives.
INSTANTIATE_TEST_SUITE_P(Cases, Sinking,
                         testing::Values(SinkCase{ 3686, MAP_NO_FALL_DEATH, true },
                                         SinkCase{ 3685, MAP_NO_FALL_DEATH, false },
                                         SinkCase{ NO_WATER, kGround, true },
                                         SinkCase{ NO_WATER, kGround - 1, false }));

TEST_F(ControllerTest, FallingOffALedgeTurnsIntoFall)
{
    // More than one base step of 512 above the ground and already moving down, so this is a real
    // ledge and not a small step.
    gHero->pos[1] = kGround + 513;
    gHero->fallSpeed = 1;
    Frame(0);
    EXPECT_EQ(gHero->state, hst_FALL);
}

// --- frames without commands ----------------------------------------------------------------

struct IdleCase {
    const char* what;
    u32 input;
    int effect;
    u32 mode;
};
class NoCommands : public ControllerTest, public testing::WithParamInterface<IdleCase> {};

TEST_P(NoCommands, TheHeroNeitherWalksNorJumpsAndTheBuffersEmpty)
{
    const IdleCase& c = GetParam();
    // Both buffers hold an earlier press. They must be emptied, or it would be carried out once
    // the conversation or the effect is over.
    gHeroControl.jumpBuffer = 32;
    gHeroControl.actionBuffer = 32;
    gScreenEffect = c.effect;
    gGameMode = c.mode;
    Frame(c.input);
    EXPECT_EQ(gHero->state, hst_STAND) << c.what;
    EXPECT_EQ(gHero->speed, 0) << c.what;
    EXPECT_EQ(gHeroControl.jumpBuffer, 0) << c.what;
    EXPECT_EQ(gHeroControl.actionBuffer, 0) << c.what;
}
// 0xFFFF would have each of the 16 key bits set, but it stands for having no input, so the hero
// must not walk on it.
INSTANTIATE_TEST_SUITE_P(Cases, NoCommands,
                         testing::Values(IdleCase{ "no input word", 0xFFFF, 0, mode_PLAY },
                                         IdleCase{ "screen effect", in_UP | in_JUMP, 4, mode_PLAY },
                                         IdleCase{ "conversation", in_UP | in_JUMP, 0,
                                                   mode_PLAY | mode_CONVERSATION }));

// The mask is worked out anew in each frame, so the same hero loses the two bits one frame after a
// sequence begins.
TEST_F(ControllerTest, TheHarmfulContactBitsOnlyInPlainPlay)
{
    Frame(0);
    EXPECT_EQ(gHero->contactMask & 0x2002, 0x2002u);
    gGameMode = mode_PLAY | mode_SEQUENCE;
    Frame(0);
    EXPECT_EQ(gHero->contactMask & 0x2002, 0u);
}

TEST_F(ControllerTest, FreeWalkingKeepsTheHeroOnTheGround)
{
    gCheatMode = 2;
    gHero->pos[1] = kGround + 5000;
    Frame(0);
    EXPECT_EQ(gHero->pos[1], kGround);
}

struct RefillCase {
    const char* what;
    u32 cheat;
    u32 invulnerable;
    int hitPoints, mana;   // after one frame from 70 hit points and 650 mana
};
class Refill : public ControllerTest, public testing::WithParamInterface<RefillCase> {};

// The gain of 100 is cut at the maximum: 70 + 100 would be 170 and gives 120, 650 + 100 gives 700.
// Either the cheat mode or the invulnerability word is enough, and the stats copy of the hit
// points follows.
TEST_P(Refill, CheatsAndInvulnerabilityAdd100UpToTheMaxima)
{
    const RefillCase& c = GetParam();
    HeroStats& s = *gHeroStats;
    s.maxHitPoints = 120;
    s.maxMana = 700;
    s.hitPoints = 70;   // above half the maximum: no slow regeneration
    gHero->hitPoints = 70;
    s.mana = 650;
    gCheatMode = c.cheat;
    gHeroInvulnerable = c.invulnerable;
    Frame(0);
    // Cleared before the checks, since the word is global and the fixture does not reset it.
    gHeroInvulnerable = 0;
    EXPECT_EQ(gHero->hitPoints, c.hitPoints) << c.what;
    EXPECT_EQ(s.hitPoints, c.hitPoints) << c.what;
    EXPECT_EQ(s.mana, c.mana) << c.what;
}
INSTANTIATE_TEST_SUITE_P(Cases, Refill,
                         testing::Values(RefillCase{ "neither", 0, 0, 70, 650 },
                                         RefillCase{ "cheat mode", 1, 0, 120, 700 },
                                         RefillCase{ "invulnerability word", 0, 1, 120, 700 }));

// --- walking ------------------------------------------------------------------------------

class Directions : public ControllerTest, public testing::WithParamInterface<int> {};

// Tries each combination of the four direction bits, which start at bit 12. An entry of -1 gives
// no direction and the hero stands with his old yaw; -2 takes the pointer's heading; other entries
// have the camera heading of 512 taken off.
TEST_P(Directions, TheFourBitsPickAHeadingAgainstTheCamera)
{
    const int index = GetParam();
    gHeroCameraHeading = 512;
    gMouseSteerHeading = 777;
    gHero->yaw = 2048;
    Frame(u32(index) << 12);
    int table = gHeroDirections[index];
    if (table == -1) {
        EXPECT_EQ(gHero->state, hst_STAND);
        EXPECT_EQ(gHero->yaw, 2048);
        return;
    }
    EXPECT_EQ(gHero->state, hst_WALK);
    EXPECT_EQ(gHero->yaw, table == -2 ? 777 : u16(table - 512));
}
INSTANTIATE_TEST_SUITE_P(All, Directions, testing::Range(0, 16));

// Plain walking covers 256 a frame. Boots give 358, which is 1.4 times that, charging slows him to
// 153, or 0.6 times, and riding while charging gives 229, half as much again as 153. Fractions are
// dropped.
TEST_F(ControllerTest, WalkingMovesTheHeroOnlyWhileADirectionIsHeld)
{
    const i32 z0 = gHero->pos[2];
    Frames(3, in_UP);
    EXPECT_EQ(gHero->speed, 256);
    EXPECT_EQ(gHero->pos[2], z0 - 3 * 256);
    Frame(0);
    EXPECT_EQ(gHero->state, hst_STAND);
    EXPECT_EQ(gHero->speed, 0);
    gHeroSpeedBoots = 100;
    Frame(in_UP);
    EXPECT_EQ(gHero->speed, 358);
    gHeroAttackCharge = 10;
    Frame(in_UP);
    EXPECT_EQ(gHero->state, hst_CHARGEWALK);
    EXPECT_EQ(gHero->speed, 153);
    hero_SetRiding(1);
    Frame(in_UP);
    EXPECT_EQ(gHero->speed, 229);
    EXPECT_FALSE(gHero->flagsA & ofa_GRAVITY);
}

TEST_F(ControllerTest, TheMouseWalkBitsSteerByThePointer)
{
    gMouseSteerHeading = 1500;
    gMouseInputWord = in_MOUSEWALK;
    Frame(in_MOUSEWALK);
    // The mouse word is shared, so it is cleared at once for the tests that follow.
    gMouseInputWord = 0;
    EXPECT_EQ(gHero->state, hst_WALK);
    EXPECT_EQ(gHero->yaw, 1500);
}

// In the air attack the direction does not become a speed. It is stored as a single pending step
// of 256, which the motion step of the same frame carries out and clears, so he drifts without
// turning.
TEST_F(ControllerTest, AnAirAttackStepsTheHeroWithoutTurningHim)
{
    gHero->state = hst_JUMPATTACK;
    hero_SyncParts();
    const i32 z0 = gHero->pos[2];
    Frame(in_UP);
    EXPECT_EQ(gHero->yaw, 2048);
    EXPECT_EQ(gHero->speed, 0);
    EXPECT_EQ(gHero->pos[2], z0 - 256);   // the pending step, taken by the motion step
    EXPECT_EQ(gHeroControl.stepPending, 0);
}

// --- camera and torch -----------------------------------------------------------------------

TEST_F(ControllerTest, MouseLookTurnsTheCameraInsteadOfTheCameraKeys)
{
    // This setting hands the turning over to the mouse, so the camera key held in the same frame
    // must have no effect.
    gSettingsWord = 1;
    gMouseTurn = 100;
    Frame(in_CAML);
    EXPECT_EQ(gHeroCameraHeading, 48);
    EXPECT_EQ(gHeroCameraTurn, 0);
    // One frame takes 32 of the 100 and turns the heading by 48; the 68 left over go on turning
    // the camera in later frames.
    EXPECT_EQ(gMouseTurn, 68);
}

TEST_F(ControllerTest, CameraKeysTurnTheCameraUpToItsLimit)
{
    Frame(in_CAML);
    EXPECT_EQ(gHeroCameraTurn, 20);
    // The heading moves by two thirds of the turning speed, rounded down: 20 gives 13, and 102
    // gives the 68 checked below.
    EXPECT_EQ(gHeroCameraHeading, 13);
    Frames(10, in_CAML);
    EXPECT_EQ(gHeroCameraTurn, 112);
    const i32 heading = gHeroCameraHeading;
    Frame(0);
    // Letting go takes off 10 a frame, so the camera runs on for a while. A menu stops it at once
    // instead.
    EXPECT_EQ(gHeroCameraTurn, 102);
    EXPECT_EQ(gHeroCameraHeading, heading + 68);
    gGameMode = mode_PLAY | mode_MENU;
    Frame(in_CAML);
    EXPECT_EQ(gHeroCameraTurn, 0);
}

TEST_F(ControllerTest, TheCameraFollowsTheHeroOnItsSpring)
{
    gHero->pos[0] += 5000;
    Frame(0);
    EXPECT_EQ(gCameraFocus[0], gHero->pos[0] - 5000);   // the velocity found moves it next frame
    Frame(0);
    // The first move closes a fifth of the gap, 1000 of 5000.
    EXPECT_EQ(gCameraFocus[0], gHero->pos[0] - 4000);
    EXPECT_EQ(gCameraDistance, 416);
}

TEST_F(ControllerTest, TheTorchBurnsDownOnDarkMapsAndGoesOutAtZero)
{
    gLightingFlags = 2;
    // The top bit says that the torch burns and the rest is its time in ticks. 40 - 16 leaves 24.
    gHeroItemEffect = 0x80000000u | 40;
    Frame(0);
    EXPECT_EQ(gHeroControl.lightIntensity, 128);
    EXPECT_EQ(gHeroItemEffect, 0x80000000u | 24);
    // 24 goes to 8, and the next 16 would pass 0. The time has to stop there, as a borrow would
    // run into the top bit.
    Frames(2);
    EXPECT_EQ(gHeroItemEffect, 0u);   // the time stopped at 0 and the torch is out
    // The light moves by 128 a frame, up while the torch burns and down afterwards. It still rises
    // in the frame in which the torch goes out.
    EXPECT_EQ(gHeroControl.lightIntensity, 384);
    Frame(0);
    EXPECT_EQ(gHeroControl.lightIntensity, 256);
    EXPECT_EQ(gHero->light->intensity, 256);
    gHeroItemEffect = 0x80000000u | 40;
    gLightingFlags = 0;
    Frame(0);
    EXPECT_EQ(gHeroItemEffect, 0x80000000u | 40);   // a lit map does not burn it
}

// --- the insect ---------------------------------------------------------------------------

TEST_F(ControllerTest, TheInsectAcceleratesOnTheActionKeyAndFacesAwayFromTheCamera)
{
    // Region and map decide which figure hero_Create makes, so the old objects are cleared and the
    // numbers set before the hero is made again.
    obj_ResetAll();
    gRegionNumber = 4;
    gMapNumber = 10;
    hero_Create();
    gHero->flagsB |= ofb_ONMAP;
    gHero->pos[0] = gHero->pos[2] = 8 * 2048 + 1024;
    gHero->pos[1] = gHero->ground = kGround;
    gHeroCameraHeading = 300;
    Frame(in_ACTION);
    EXPECT_EQ(gHeroControl.driveBits, 1);
    EXPECT_EQ(gHero->speed, 32);
    // The yaw is kept as a 16-bit value, so -300 is stored as 65236.
    EXPECT_EQ(gHero->yaw, u16(-300));
    // No key is given in these frames and the insect still gains speed: the drive bit stays on
    // from the press until a release is reported.
    Frames(30);
    EXPECT_EQ(gHero->speed, 624);
    // The animation runs at a quarter of the speed, 624 / 4 = 156.
    EXPECT_EQ(gHero->visual.sprite.anim.speed, 156);
    Frame(0, in_ACTION);
    EXPECT_EQ(gHeroControl.driveBits, 0);
    // Coasting loses 16 a frame, while the jump key brakes by 64, from 608 to 544.
    EXPECT_EQ(gHero->speed, 608);
    Frame(in_JUMP);
    EXPECT_EQ(gHero->speed, 544);
}

}   // namespace
