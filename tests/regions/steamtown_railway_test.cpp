// The mine railway's rules on a bare map: the lorry's route by the hero's place, its motion and its one
// rolling sound, a lorry sent where it stands, the levers refused while it rolls, a junction met along
// its axis, the crash's conditions and the crowbars' zones.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "tests/regions/flat_world.h"
#include "tests/support/sound_table.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/verbs.h"

namespace {

// Map cells along one side of the square test map. A cell is 2048 units wide, so the farthest rail
// node, at z 118784, falls in row 58 and still lies on the ground.
constexpr int kCells = 64;
const char* const kSounds[] = { "WAGON", "METAL1", "JUNKTION", "LORRY", "CRUMBLE", "EXPLO02", "SWITCH" };
constexpr int kSoundCount = int(std::size(kSounds));
// Rail nodes laid out as on the sample map: directions 0 and 1 along x (0 towards -x), 2 and 3 along z (2 towards +z).
const i32 kNodes[RAIL_NODES][2] = {
    { 36864, 24576 },  { 12288, 24576 },  { 49152, 65536 },  { 69632, 86016 },  { 12288, 86016 },
    { 24576, 106496 }, { 49152, 118784 }, { 24576, 24576 },  { 24576, 86016 },  { 49152, 86016 },
    { 24576, 45056 },  { 24576, 65536 },  { 49152, 100352 }, { 49152, 104448 },
};

// Puts a lorry and a hero on a flat map without the level's scripts. Tests place the two with
// PutLorry and PutHero, then call single steps of the railway by hand (stm_StepLorry,
// stm_UpdateLorry, stm_WatchLorry), so no frame loop runs behind their backs. The results are read
// from gSteamTownState and from the lorry's own area through L().
class SteamRailwayTest : public ::testing::Test {
protected:
    // Two words for each cell. The array belongs to the fixture while the game's globals refer to
    // it, so TearDown has to let go of it before the fixture dies.
    u32 grid[kCells * kCells * 2] = {};
    CellMesh dry = {};
    SoundEntry sounds[kSoundCount];
    GameObject* hero = nullptr;
    GameObject* lorry = nullptr;

    // The order matters: the pool and the railway state are emptied before anything is spawned,
    // the lorry exists before stm_SetUpRailway runs, and the node table is filled after it, so
    // that the kNodes places are the ones that count. Just x and z are written; the height in
    // index 1 stays as the setup left it.
    void SetUp() override
    {
        // The frame counts and speed steps expected below rest on this step, for instance 64 more
        // speed or 32 more heading for one update.
        gFrameStep = 4096;
        gGameMode = mode_PLAY;
        gPauseWord = 0;
        rgnt_LayDryMesh(dry);
        rgnt_LayGround(grid, kCells, kCells, 1u << 22);
        obj_ResetAll();
        col_ClearBoxes();
        prt_Init();
        mth_SeedRand();
        scr_Init();
        tim_Init();
        inv_Reset();
        tst_UseSoundTable(sounds, kSounds, kSoundCount);
        gRegionNumber = 2;
        gMapNumber = 7;
        stm_ResetState();
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
        lorry = Spawn("S_LORE", "MINE LORE", kNodes[0][0], kNodes[0][1]);
        stm_SetUpRailway();
        for (int n = 0; n < RAIL_NODES; n++) gSteamRailNodes[n][0] = kNodes[n][0], gSteamRailNodes[n][2] = kNodes[n][1];
    }
    // A crash test can leave a cutscene running, so that is ended first. The ground, mesh and
    // sound table are members of the fixture and the hero and lorry live in the object pool, so
    // the global pointers are cleared lest the next test follow them into dead storage.
    void TearDown() override
    {
        cam_EndCutScene();
        rgnt_ClearGround();
        gCellMeshes[0] = nullptr;
        gHeroObject = nullptr;
        gSoundTable = nullptr;
        gSoundCount = 0;
        gSteamLorry = nullptr;
        obj_ResetAll();
        col_ClearBoxes();
        scr_Init();
        tim_Init();
    }
    // The name is set after the spawn because the levers are later switched and queried by name. A
    // failed spawn is reported but does not stop the test, and the caller then gets null.
    static GameObject* Spawn(const char* key, const char* name, i32 x, i32 z)
    {
        const i32 at[3] = { x, 0, z };
        GameObject* o = obj_Spawn(key, at, nullptr);
        EXPECT_NE(o, nullptr) << key;
        if (o) o->name = name;
        return o;
    }
    // Moves the lorry and its saved node and direction together, since the two must agree. Its
    // motion state, speed and lorryMoving keep their old values, so a test that runs several cases
    // sets what it needs itself.
    void PutLorry(int node, int dir)
    {
        gSteamTownState.lorryNode = i8(node);
        gSteamTownState.lorryDir = i8(dir);
        lorry->pos[0] = kNodes[node][0], lorry->pos[2] = kNodes[node][1];
    }
    void PutHero(int node) { hero->pos[0] = kNodes[node][0], hero->pos[2] = kNodes[node][1]; }
    // Counts channels rather than answering yes or no, so that a sound started twice shows up as
    // 2.
    static int Playing(const char* name)
    {
        int n = 0;
        const int index = snd_FindSound(name);
        for (const SoundChannel& c : gSoundChannels) n += (c.flags & sndf_ACTIVE) && c.sound == index;
        return n;
    }
    LorryArea& L() { return *stm_Lorry(lorry); }
};

// The hero's distance to the neighbouring nodes decides the leg. From node 10 (z 45056) heading 2,
// the way on is node 11 (z 65536) and the way back node 7 (z 24576): a hero at 7 sends the lorry
// on to 11, a hero at 11 sends it back to 7 with direction 3. At a dead end it goes back if the
// hero rides it, but stays put if he already stands nearer the node behind.
TEST_F(SteamRailwayTest, TheLorryTakesItsNextLegByWhereTheHeroStands)
{
    const struct {
        const char* what;
        int node, dir, hero;
        int next, nextDir;   // -1: it stops where it is
    } kCases[] = {
        { "the hero rides it", 10, 2, 10, 11, 2 },
        { "the hero behind it", 10, 2, 7, 11, 2 },
        { "the hero ahead of it: it rolls back", 10, 2, 11, 7, 3 },
        { "a dead end, the hero on it: back the way it came", 0, 1, 0, 7, 0 },
        { "a dead end, the hero nearer the node before it", 0, 1, 7, -1, -1 },
        { "the crash wall: back to its junction", 12, 2, 12, 9, 3 },
        { "no way on and none back", 12, 0, 12, -1, -1 },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        PutLorry(c.node, c.dir);
        PutHero(c.hero);
        // A case that found a leg leaves the lorry rolling, so both the flag and the state are put
        // back before the next one.
        gSteamTownState.lorryMoving = 0;
        L().state = LORRY_ASKED;
        stm_StepLorry(LORRY_ASKED);
        if (c.next < 0) {
            EXPECT_EQ(L().state, LORRY_STANDING);
            EXPECT_EQ(gSteamTownState.lorryNode, c.node);
            EXPECT_EQ(gSteamTownState.lorryMoving, 0);
            continue;
        }
        EXPECT_EQ(L().state, LORRY_ROLLING);
        // The saved node is already the destination while the lorry is still on its way there.
        EXPECT_EQ(gSteamTownState.lorryNode, c.next);
        EXPECT_EQ(gSteamTownState.lorryDir, c.nextDir);
        EXPECT_EQ(gSteamTownState.lorryMoving, 1);
        // The target holds x and z side by side, so its index 1 is compared with z, which in pos
        // is index 2.
        EXPECT_EQ(L().target[0], kNodes[c.next][0]);
        EXPECT_EQ(L().target[1], kNodes[c.next][1]);
    }
}

// Follows one leg of 20480 units along +z, update by update. Speed grows by 64 up to 3920: after
// 61 steps it is 3904, and the next would give 3968 but is held at 3920. Near the node the
// acceleration turns negative, the speed falls no lower than 256 so the lorry still gets there,
// and on arrival it is set exactly on the node.
TEST_F(SteamRailwayTest, ALegRampsUpBrakesBeforeTheNodeAndStopsExactlyOnItWithOneWagonSound)
{
    PutLorry(10, 2);
    stm_SendLorry(lorry, gSteamRailNodes[11], 4);
    EXPECT_EQ(L().state, LORRY_ROLLING);
    EXPECT_EQ(L().speed, 0);
    EXPECT_EQ(L().accel, 64);
    EXPECT_EQ(L().dir[0], 0);
    EXPECT_EQ(L().dir[1], 4096);
    EXPECT_EQ(Playing("WAGON"), 1);
    stm_SendLorry(lorry, gSteamRailNodes[11], 4);
    EXPECT_EQ(Playing("WAGON"), 1) << "no second rolling sound";
    // The lowest speed starts far above what an i16 can hold, so the first braking frame replaces
    // it. Without braking it would pass the check against 256 unnoticed, which is why braked is
    // checked as well.
    int frames = 0, top = 0, least = 1 << 20;
    bool braked = false;
    for (; frames < 2000 && L().state == LORRY_ROLLING; frames++) {
        const i16 before = L().speed;
        stm_UpdateLorry(lorry);
        // On the arrival frame the speed is already back to 0, which would spoil the checks on
        // ramp and braking.
        if (L().state != LORRY_ROLLING) break;
        const i32 left = kNodes[11][1] - lorry->pos[2];
        if (!braked && L().accel > 0) {
            EXPECT_EQ(L().speed, before + 64 > 3920 ? 3920 : before + 64) << frames;
        }
        if (L().accel < 0) braked = true, least = L().speed < least ? L().speed : least;
        if (braked) {
            EXPECT_LT(left, 1638) << "it brakes only near the node";
        }
        top = L().speed > top ? L().speed : top;
    }
    EXPECT_TRUE(braked);
    EXPECT_EQ(top, 3920);
    EXPECT_GE(least, 256);
    EXPECT_EQ(L().state, LORRY_STANDING);
    EXPECT_EQ(L().speed, 0);
    EXPECT_EQ(lorry->pos[0], kNodes[11][0]);
    EXPECT_EQ(lorry->pos[2], kNodes[11][1]);
    EXPECT_EQ(Playing("WAGON"), 0);
    EXPECT_EQ(L().wagon, nullptr);
}

// Sent to the node it stands on, the lorry has no way to go: it stands at once and is silent (it
// used to roll on the spot for ever).
TEST_F(SteamRailwayTest, ALorrySentToTheNodeItStandsOnStopsAtOnce)
{
    PutLorry(10, 2);
    stm_SendLorry(lorry, gSteamRailNodes[10], 4);
    stm_UpdateLorry(lorry);
    EXPECT_EQ(L().state, LORRY_STANDING);
    EXPECT_EQ(Playing("WAGON"), 0);
    stm_WatchLorry();
    EXPECT_EQ(gSteamTownState.lorryMoving, 0);
}

// The touch flag is cleared as it is taken, so one touch asks for one leg; left set, it would ask
// again as soon as the lorry stood still.
TEST_F(SteamRailwayTest, AStandingLorryGoesOnOnlyWhenTouchedAndTheTouchIsUsedUp)
{
    stm_UpdateLorry(lorry);
    EXPECT_EQ(L().state, LORRY_STANDING);
    lorry->flagsA |= ofa_TOUCHING;
    stm_UpdateLorry(lorry);
    EXPECT_EQ(L().state, LORRY_ASKED);
    EXPECT_EQ(lorry->flagsA & ofa_TOUCHING, 0u);
}

TEST_F(SteamRailwayTest, ALeverPulledWhileTheLorryRollsFallsBackAndNothingTurns)
{
    GameObject* junction = Spawn("S_JUNCTION", "JUNCT1", kNodes[7][0], kNodes[7][1]);
    Spawn("S_MLEVER", "LEVER1", kNodes[7][0] + 4096, kNodes[7][1]);
    PutLorry(10, 3);
    stm_SendLorry(lorry, gSteamRailNodes[7], 4);
    // The refusal hangs on this flag, which the test raises by hand after sending the lorry.
    gSteamTownState.lorryMoving = 1;
    obj_TurnOnByName("LEVER1");
    // Makes sure the lever really was on, or the check that it fell back would prove nothing.
    ASSERT_TRUE(obj_IsSwitchOnByName("LEVER1"));
    stm_WatchLorry();
    EXPECT_FALSE(obj_IsSwitchOnByName("LEVER1"));
    EXPECT_EQ(stm_Junction(junction)->turn, JUNCTION_IDLE);
    EXPECT_EQ(gSteamLeverLatch, 0);
    EXPECT_EQ(gSteamTownState.junctions[0], 0);
}

// A full circle is 4096, so a quarter is 1024 and takes 32 updates of 32. The setting and the
// lorry's direction both go from 0 to 2, so the lorry leaves along z instead of x.
TEST_F(SteamRailwayTest, APulledLeverTurnsTheJunctionAQuarterWithTheLorryOnIt)
{
    GameObject* junction = Spawn("S_JUNCTION", "JUNCT1", kNodes[7][0], kNodes[7][1]);
    Spawn("S_MLEVER", "LEVER1", kNodes[7][0] + 4096, kNodes[7][1]);
    PutLorry(7, 0);
    obj_TurnOnByName("LEVER1");
    stm_WatchLorry();
    EXPECT_EQ(L().state, LORRY_COUPLED);
    EXPECT_EQ(stm_Junction(junction)->turn, JUNCTION_TURNING);
    EXPECT_EQ(Playing("JUNKTION"), 1);
    int frames = 0;
    for (; frames < 100 && gSteamLeverLatch; frames++) {
        // The junction moves first, so that the coupled lorry can follow the heading of the same
        // frame; the watch comes last and sees both at their new heading when it decides whether
        // the turn is over.
        stm_UpdateJunction(junction);
        stm_UpdateLorry(lorry);
        stm_WatchLorry();
    }
    EXPECT_EQ(frames, 32) << "1024 at 32 a frame";
    EXPECT_EQ(junction->yaw, 1024);
    EXPECT_EQ(lorry->yaw, 1024);
    EXPECT_EQ(gSteamTownState.junctions[0], 2);
    EXPECT_EQ(gSteamTownState.lorryDir, 2);
    EXPECT_EQ(L().state, LORRY_STANDING);
    EXPECT_FALSE(obj_IsSwitchOnByName("LEVER1"));
    stm_UpdateJunction(junction);
    EXPECT_EQ(stm_Junction(junction)->turn, JUNCTION_IDLE) << "turned for one frame";
    // The cycle of a setting: 0, 2, 1, 3.
    const int kNext[4] = { 2, 3, 1, 0 };
    for (int setting = 0; setting < 4; setting++) EXPECT_EQ(stm_NextLeverSetting(setting), kNext[setting]);
}

// The lorry comes from node 10 to node 7 in direction 3, along z. Settings 2 and 3 lie along z and
// stay as they are; 0 and 1 lie along x, so the junction swings a quarter and its setting becomes
// 3, the direction of the arriving lorry.
TEST_F(SteamRailwayTest, AJunctionMetAlongItsAxisLetsTheLorryPassAndOneMetAcrossSwingsToIt)
{
    const struct {
        int setting;
        bool swings;
        int settingAfter;
    } kCases[] = { { 2, false, 2 }, { 3, false, 3 }, { 0, true, 3 }, { 1, true, 3 } };
    GameObject* junction = Spawn("S_JUNCTION", "JUNCT1", kNodes[7][0], kNodes[7][1]);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.setting);
        stm_Junction(junction)->turn = JUNCTION_IDLE;
        junction->yaw = stm_JunctionHeading(c.setting);
        gSteamTownState.junctions[0] = u8(c.setting);
        PutLorry(10, 3);
        // With the hero on its own node the lorry goes on to node 7; a hero ahead of it would turn
        // it back.
        PutHero(10);
        stm_StepLorry(LORRY_ASKED);
        EXPECT_EQ(gSteamTownState.lorryNode, 7);
        EXPECT_EQ(stm_Junction(junction)->turn, c.swings ? JUNCTION_TURNING : JUNCTION_IDLE);
        if (c.swings) {
            // The junction has not been updated yet, so its yaw is still the heading it started
            // from. The mask wraps the sum at a full circle.
            EXPECT_EQ(stm_Junction(junction)->targetHeading, (junction->yaw + 1024) & 4095);
        }
        EXPECT_EQ(gSteamTownState.junctions[0], c.settingAfter);
    }
}

// Each row after the first takes away one condition, so a crash there would show which check is
// lacking.
TEST_F(SteamRailwayTest, TheCrashNeedsAWreckedLorryRollingToTheWallThatHasNotCrashedBefore)
{
    const struct {
        const char* what;
        int node;
        u8 moving, wrecked, crashed;
        bool crash;
    } kCases[] = {
        { "all three", 12, 1, 1, 0, true },    { "not wrecked", 12, 1, 0, 0, false },
        { "standing", 12, 0, 1, 0, false },    { "crashed before", 12, 1, 1, 1, false },
        { "another node", 9, 1, 1, 0, false },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // The crash case leaves its cutscene and timers running, and the sequence bit in gGameMode
        // would then be mistaken for a crash in the next case.
        cam_EndCutScene();
        tim_Init();
        SteamTownState& s = gSteamTownState;
        // Has to be set before the setup, which lays the link from node 9 in direction 2 by it: to
        // node 6 if the wall was crashed before, otherwise to node 12.
        s.lorryCrashed = c.crashed;
        stm_SetUpRailway();
        for (int n = 0; n < RAIL_NODES; n++) gSteamRailNodes[n][0] = kNodes[n][0], gSteamRailNodes[n][2] = kNodes[n][1];
        PutLorry(9, 2);
        stm_SendLorry(lorry, gSteamRailNodes[c.node], 4);
        s.lorryNode = i8(c.node);
        s.lorryMoving = c.moving;
        s.lorryWrecked = c.wrecked;
        stm_WatchLorry();
        EXPECT_EQ(s.lorryCrashed, c.crash || c.crashed);
        // The crash sends the lorry on past node 12 to node 6, which lies on the same x beyond the
        // wall.
        EXPECT_EQ(s.lorryNode, c.crash ? 6 : c.node);
        EXPECT_EQ(gSteamRailLinks[9][2], c.crash || c.crashed ? 6 : 12);
        EXPECT_EQ((gGameMode & mode_SEQUENCE) != 0, c.crash);
        if (c.crash) {
            EXPECT_EQ(L().target[1], kNodes[6][1]);
        }
    }
}

// A use first fits the crowbar, taking one from the inventory, then pulls it if no cage event
// runs. In gSteamCageEvent the low four bits hold the step, 1 at the pull, and the next bits tell
// the crowbars apart: 0x01 for the first, 0x11 for the second.
TEST_F(SteamRailwayTest, ACrowbarIsFittedAndPulledInOneUseAndAUseDuringAnEventDoesNothing)
{
    GameObject* bar1 = Spawn("SM_CROWBAR", "CROWBAR1", 30720, 40960);
    GameObject* bar2 = Spawn("SM_CROWBAR", "CROWBAR2", 30720, 61440);
    SteamTownState& s = gSteamTownState;
    stm_UseCrowbar("E_CROWBAR1");
    EXPECT_EQ(gSteamCageEvent, 0) << "no crowbar";
    inv_AddItem("Q_BRECHSTANGE", 2);
    stm_UseCrowbar("E_CROWBAR1");
    EXPECT_NE(s.story & stf_CROWBAR1, 0u);
    EXPECT_EQ(inv_GetCount("Q_BRECHSTANGE"), 1);
    EXPECT_EQ(gSteamCageEvent, 0x01);
    EXPECT_EQ(stm_Crowbar(bar1)->requestWord, 1u);
    // The second crowbar fitted while the first event runs: fitted, but not pulled.
    stm_UseCrowbar("E_CROWBAR2");
    EXPECT_NE(s.story & stf_CROWBAR2, 0u);
    EXPECT_EQ(inv_GetCount("Q_BRECHSTANGE"), 0);
    EXPECT_EQ(gSteamCageEvent, 0x01);
    EXPECT_EQ(stm_Crowbar(bar2)->requestWord, 0u);
    // Ends the first event by hand. The next use then pulls the bar already fitted, although no
    // crowbar is left in the inventory.
    gSteamCageEvent = 0;
    stm_UseCrowbar("E_CROWBAR2");
    EXPECT_EQ(gSteamCageEvent, 0x11);
    EXPECT_EQ(stm_Crowbar(bar2)->requestWord, 1u);
    // The pull is a half sine: 819 down half way, back at the end.
    const i32 rest = bar2->pos[1];
    for (int f = 0; f < 8; f++) stm_UpdateCrowbar(bar2);
    // Progress grows by 130 an update, so 8 updates give 1040, just past the middle of the half
    // circle at 1024; hence the tolerance of 2. After 16 it would be 2080, beyond the end at 2048,
    // so the bar is back at rest exactly and the request is cleared.
    EXPECT_EQ(stm_Crowbar(bar2)->progress, 1040);
    EXPECT_NEAR(bar2->pos[1], rest - 819, 2);
    for (int f = 0; f < 8; f++) stm_UpdateCrowbar(bar2);
    EXPECT_EQ(bar2->pos[1], rest);
    EXPECT_EQ(stm_Crowbar(bar2)->requestWord, 0u);
}

}   // namespace
