// The ruins' rules of each frame and what they draw: rings, seal quads and ribbons read back
// through the packet decoder, the mana stone, the stepping path, the barriers, the trial waves,
// the lightning of the defence trial, the breaking floor and the clock quest.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "platform/renderstate.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/prim.h"
#include "render/terrain.h"
#include "shell/gamestate.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/support/anim_tail.h"
#include "tests/support/packet_decoder.h"
#include "hero/spells.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/lifts.h"
#include "world/object.h"

namespace {

// The camera looks at this x and z, eight cells of 2048 units from the origin; the tests place
// things relative to it.
constexpr i32 kFocus = 16384;

// The arguments of one glow call, kept so that a test can look at them after drawing.
struct Glow {
    i32 pos[3];
    u32 size;
    int r, g, b;
    u32 flags;
    int style;
};
// The recorders below are plain functions put into gRuinsCalls, so what they note has to be
// global. SetUp clears what its tests read, or one test would count another's calls.
std::vector<Glow> gGlows;
int gBeams;
int gHurts;
AttackRule* gLastAttack;

void RecordGlow(const i32 pos[3], u32 size, int r, int g, int b, u32 flags, int style)
{
    gGlows.push_back({ { pos[0], pos[1], pos[2] }, size, r, g, b, flags, style });
}
void RecordBeam(const i32*, const i32*, Sprite*, i32, u32, i32, i32, u32, i32, i32, u32, i32*, u32, i32, i32)
{
    gBeams++;
}
// Stands in for the area damage and reports one hit, so the rules go on as if the hero had been
// struck.
int RecordHurt(const i32*, int, AttackRule* attack, u32, int, u32)
{
    gHurts++;
    gLastAttack = attack;
    return 1;
}

// A camera looking along +z from the focus, the drawn area 20 cells on a side.
void StageCamera()
{
    mth_InitTransformUnit();
    TransformUnit& tu = gTransformUnit;
    // OFX and OFY set the screen centre and H the distance of projection, so a point straight
    // ahead of the camera lands on (320,240).
    tu.OFX = 320, tu.OFY = 240, tu.H = 440, tu.ZSF3 = 682, tu.ZSF4 = 512;
    gCameraFocus[0] = kFocus, gCameraFocus[1] = 0, gCameraFocus[2] = kFocus;
    // Added to every view depth, this puts the eye 3523 units before the focus; the expected
    // buckets below include it.
    gDepthOffset = 3523;
    // 4096 is one in this fixed-point matrix. The negative middle entry turns the y axis over.
    gViewMatrix = Matrix{ { 4096, 0, 0, 0, -4096, 0, 0, 0, 4096 }, { 0, 0, 0 } };
    gViewCells = 20;
}

class RuinsDrawTest : public ::testing::Test {
protected:
    RuinsCalls saved_ = {};
    void SetUp() override
    {
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        // A sprite's numbers are page, u, v, width, height and palette, and the tests read them
        // back from the packets. The red star spans uv (16,32) to (32,40), and its palette 3
        // decodes as clut 3 * 64 = 192.
        ASSERT_TRUE(tst_LoadAnimTail({ { "DUSTSTAR_RED", spw_Sprite(10, 16, 32, 16, 8, 3) },
                                       { "DUSTSTAR_YELLOW", spw_Sprite(10, 0, 0, 32, 16, 2) },
                                       { "DUSTSTAR_BLUE", spw_Sprite(3, 0, 0, 8, 8) },
                                       { "LIGHTNING_BLUE", spw_Sprite(4, 0, 64, 64, 16) } },
                                     {}));
        StageCamera();
        gFrameStep = 4096;
        NewFrame();
        // The real call table is saved before the recorder goes in; TearDown puts it back so that
        // later suites draw normally.
        saved_ = gRuinsCalls;
        gRuinsCalls.drawGlow = RecordGlow;
        gGlows.clear();
        gRuinsDustStarYellow = anm_FindSprite("DUSTSTAR_YELLOW");
    }
    void TearDown() override
    {
        gRuinsCalls = saved_;
        // The global points at a sprite of this fixture's animation data, so it is cleared before
        // that data is cleaned up.
        gRuinsDustStarYellow = nullptr;
        anm_CleanUp();
    }
    static std::vector<std::string> Lines() { return pkd_DecodeBuckets(); }
    // Gives an empty primitive space and empty buckets. Tests that draw twice call it in between,
    // or the second decoding would still contain the first quads.
    static void NewFrame()
    {
        ren_Init();
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
    }
    static bool Has(const std::string& line, const char* part) { return line.find(part) != std::string::npos; }
    // The corners of a decoded quad in packet order.
    static std::vector<std::pair<int, int>> Corners(const std::string& line)
    {
        std::vector<std::pair<int, int>> out;
        // Searching again from one past the last match moves on to the next corner, until none is
        // left.
        for (size_t at = line.find("xy=("); at != std::string::npos; at = line.find("xy=(", at + 1)) {
            int x = 0, y = 0;
            std::sscanf(line.c_str() + at, "xy=(%d,%d)", &x, &y);
            out.push_back({ x, y });
        }
        return out;
    }
};

TEST_F(RuinsDrawTest, ASealQuadIsOneAdditiveQuadInTheBucketOfItsLastCorner)
{
    const i32 centre[3] = { kFocus, 0, kFocus + 8192 };
    rui_DrawSealBeam(centre, 1024, 1843, 0, 614, 0, 2048, 20, 20, 160);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& q = lines[0];
    // The last corner: angle 414 at the outer radius.
    const i32 lastZ = 8192 + ang_Cos(414) * 1843 / 4096 + 3523;
    // A decoded line begins with its bucket number; finding the number at position 0 with a space
    // behind it keeps 41 from matching 412.
    EXPECT_EQ(q.rfind(std::to_string((lastZ >> 2) / 8) + " ", 0), 0u) << q;
    EXPECT_TRUE(Has(q, "code=0x2E")) << q;
    // The colour arrives halved: 20, 20, 160 become 10, 10, 80.
    EXPECT_TRUE(Has(q, "rgb=10,10,80")) << q;
    EXPECT_TRUE(Has(q, "page=10/1")) << q;
    EXPECT_TRUE(Has(q, "clut=128")) << q;
    EXPECT_TRUE(Has(q, "xy=(320,240) uv=(0,0)")) << q;
    EXPECT_TRUE(Has(q, "uv=(32,16)")) << q;
    const auto c = Corners(q);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0], std::make_pair(320, 240)) << "the inner corner at angle 0 lies straight ahead";
    EXPECT_LT(c[1].second, 240) << "the outer edge is raised";
    // The drawing loads its own matrix into the shared transform unit. Were the camera's not
    // restored, whatever is drawn next would be misplaced; the flipped y entry shows it is back.
    EXPECT_EQ(gTransformUnit.R.m[4], -4096) << "the camera's matrix is back";
}

TEST_F(RuinsDrawTest, ARingWritesTwentyHangingQuadsAndAGlowAndTurnsItsPhase)
{
    gRuinsGeneratorPoints[0][0] = kFocus, gRuinsGeneratorPoints[0][1] = 3072,
    gRuinsGeneratorPoints[0][2] = kFocus + 12288;
    const i32 phase = gRuinsGeneratorPhase[0];
    rui_DrawGeneratorRing(0);
    // Each drawing turns the ring by the same step, so the phase depends on how often it is drawn.
    EXPECT_EQ(gRuinsGeneratorPhase[0], phase + 2220);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 20u);
    for (const std::string& q : lines) {
        EXPECT_TRUE(Has(q, "code=0x2E") && Has(q, "rgb=140,140,140") && Has(q, "page=10/1") && Has(q, "clut=192")) << q;
        EXPECT_TRUE(Has(q, "uv=(16,32)") && Has(q, "uv=(32,40)")) << q;
        const auto c = Corners(q);
        ASSERT_EQ(c.size(), 4u);
        // The first two corners share their x and lie 18 pixels apart, as do the last two in
        // height: the quads hang straight down.
        EXPECT_EQ(c[1].first, c[0].first) << q;
        EXPECT_EQ(c[1].second, c[0].second + 18) << q;
        EXPECT_EQ(c[3].second, c[2].second + 18) << q;
    }
    ASSERT_EQ(gGlows.size(), 1u);
    EXPECT_EQ(gGlows[0].pos[2], kFocus + 12288);
    // The glow flickers, so its size is checked as a range of 256 values from 600 to 855 and not
    // as one number.
    EXPECT_GE(gGlows[0].size, 600u);
    EXPECT_LT(gGlows[0].size, 856u);
    EXPECT_EQ(gGlows[0].b, 20);
    EXPECT_EQ(gGlows[0].flags, 9u);
    EXPECT_EQ(gGlows[0].style, 3);
}

TEST_F(RuinsDrawTest, AGeneratorOutsideTheDrawnAreaWritesNothingAndKeepsItsPhase)
{
    // 20480 is ten cells, half of the drawn area's 20, so the point lies just at the border and
    // already counts as outside.
    gRuinsGeneratorPoints[1][0] = kFocus + 20480, gRuinsGeneratorPoints[1][2] = kFocus;
    const i32 phase = gRuinsGeneratorPhase[1];
    rui_DrawGeneratorRing(1);
    EXPECT_EQ(gRuinsGeneratorPhase[1], phase);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(gGlows.empty());
}

// Near the far end of the transform's reach a quad's bucket would pass 1023; it stays in the last.
TEST_F(RuinsDrawTest, AFarQuadLandsInTheLastBucket)
{
    // The area is widened because 30000 lies beyond the ten cells that a width of 20 reaches; the
    // quad would otherwise be left out before its bucket is worked out.
    gViewCells = 48;
    const i32 centre[3] = { kFocus, 0, kFocus + 30000 };
    rui_DrawSealBeam(centre, 1024, 1843, 0, 614, 0, 0, 20, 20, 160);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Its last corner has a depth of about 35006, which would give bucket 8751 / 8 = 1093. There
    // are 1024 buckets, so it has to be held at 1023.
    EXPECT_EQ(lines[0].rfind("1023 ", 0), 0u) << lines[0];
}

TEST_F(RuinsDrawTest, AQuadWithACornerBehindTheEyeIsSkipped)
{
    // The centre's view depth is -4500 + 3523 = -977. A corner behind the eye has no usable
    // projection, so the whole quad must go and not just that corner.
    const i32 centre[3] = { kFocus, 0, kFocus - 4500 };   // its outer corners lie behind the eye
    rui_DrawSealBeam(centre, 1024, 1843, 0, 614, 0, 0, 20, 20, 160);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(RuinsDrawTest, AFullPrimitiveSpaceStopsTheRing)
{
    gRuinsGeneratorPoints[2][0] = kFocus, gRuinsGeneratorPoints[2][2] = kFocus + 12288;
    // The write position is set to the end of the space, so the very first quad finds no room. Had
    // the ring gone on, all twenty would have been counted as dropped.
    gPrimWrite = gPrimSpace + PRIM_SPACE_SIZE;
    rui_DrawGeneratorRing(2);
    EXPECT_EQ(gPrimDropped, 1u) << "the first refused quad ends the ring";
}

TEST_F(RuinsDrawTest, TheRibbonsRiseWithTheLevelAndAFadedMachineGoesDark)
{
    gRuinsBeamLevel = 0;
    gRuinsBeamFading = 0;
    const i32 start[3] = { kFocus, -4000, kFocus + 8192 };
    // Every drawing raises the level by 30. At so low a level the colour still rounds down to
    // black, yet the fifteen quads of the ribbon are written.
    rui_DrawMachineBeam(start, 1024, anm_FindSprite("LIGHTNING_BLUE"), 0);
    EXPECT_EQ(gRuinsBeamLevel, 30);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 15u);
    for (const std::string& q : lines) EXPECT_TRUE(Has(q, "rgb=0,0,0") && Has(q, "page=4/1")) << q;
    NewFrame();
    // At this level the ribbon has its full colour of 40, 140, 240.
    gRuinsBeamLevel = 20000;
    rui_DrawMachineBeam(start, 1024, anm_FindSprite("LIGHTNING_BLUE"), 0);
    for (const std::string& q : Lines()) EXPECT_TRUE(Has(q, "rgb=40,140,240")) << q;
    gRuinsBeamFading = 1;
    // While fading, a drawing takes the same 30 off; 20 would become -10, so the level has to stop
    // at 0.
    gRuinsBeamLevel = 20;
    rui_DrawMachineBeam(start, 1024, anm_FindSprite("LIGHTNING_BLUE"), 0);
    EXPECT_EQ(gRuinsBeamLevel, 0) << "not below 0";
}

// --- the map rules ------------------------------------------------------------------------------

const char* const kPatches[] = { "BCOVER", "BGROUND" };
const char* const kZones[] = { "_WALL", "E_MANASTONE" };

class RuinsRulesTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    HeroStats stats = {};
    HeroStats* savedStats_ = nullptr;
    RuinsCalls saved_ = {};

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 8;
        cnyt_LoadMap(map, kPatches, kZones);
        if (HasFatalFailure()) return;
        StageCamera();
        // The map number is set before the state is reset and the map entered, because arrival
        // works by it. The level has to be loaded by then.
        gMapNumber = 8;
        rui_ResetState();
        rui_EnterMap();
        // The recorders go in after the arrival, so the counters start from the first Frame of the
        // test.
        saved_ = gRuinsCalls;
        gRuinsCalls.drawBeam = RecordBeam;
        gRuinsCalls.damageArea = RecordHurt;
        gRuinsCalls.drawGlow = RecordGlow;
        gBeams = gHurts = 0;
        gLastAttack = nullptr;
        savedStats_ = gHeroStats;
        // The rules write to the hero's stats through this pointer. It leads into the fixture
        // here, so TearDown must restore it before the fixture dies.
        gHeroStats = &stats;
        gHeroObject = obj_Create(okd_ANIMATED);
        gHeroObject->name = "HERO";
        gCurrentLift = nullptr;
        quest_Clear();
    }
    void TearDown() override
    {
        gRuinsCalls = saved_;
        gHeroStats = savedStats_;
        gHeroObject = nullptr;
        gCurrentLift = nullptr;
        gTerrainGrid = nullptr;
        gMapNumber = 8;
        // Map 8 is entered again while the level and its objects still exist. Objects, boxes and
        // the level's memory are released after that.
        rui_EnterMap();
        obj_ResetAll();
        col_ClearBoxes();
        lev_FreeBlob();
        quest_Clear();
    }
    // Runs one frame of a map's rules without an arrival, so a test can switch maps by number and
    // keep the state it has set up.
    static void Frame(int map)
    {
        gMapNumber = map;
        rui_Update();
    }
    static void PlaceHero(i32 x, i32 z)
    {
        gHeroObject->pos[0] = x, gHeroObject->pos[1] = 0, gHeroObject->pos[2] = z;
    }
};

TEST_F(RuinsRulesTest, TheManaStoneFollowsTheCrystalsInTheirOrderOnly)
{
    AnimTexture mana = {};
    gRuinsManaTexture = &mana;
    const struct {
        u8 crystals;
        // The crystals are bits. 9 has bits 0 and 3 but lacks 1 and 2, and still gives the same
        // frame and speed as 15; the fifth bit in 31 adds nothing.
        i16 frame, speed;
    } kCases[] = { { 0, 0, 0 }, { 1, 0, -64 }, { 3, 1, -128 }, { 7, 2, -256 }, { 15, 3, -480 }, { 9, 3, -480 },
                   { 31, 3, -480 } };
    for (const auto& c : kCases) {
        gRuinsState.crystals = c.crystals;
        Frame(1);
        EXPECT_EQ(mana.frame, c.frame) << int(c.crystals);
        EXPECT_EQ(mana.vSpeed, c.speed) << int(c.crystals);
    }
    // The texture lives on this test's stack, so the global must let go of it before the test
    // returns.
    gRuinsManaTexture = nullptr;
}

TEST_F(RuinsRulesTest, TheSteppingPathCountsOnlyPlatformsInTheirOrder)
{
    GameObject* plat[RUINS_PATH_PLATFORMS];
    for (GameObject*& p : plat) p = obj_Create(okd_RIGID);
    for (int i = 0; i < RUINS_PATH_PLATFORMS; i++) gRuinsPathPlatforms[i] = plat[i];
    // The fifth platform starts held by prf_NOSWITCH; completing the path must take off that flag
    // alone and leave it running.
    plat[4]->area.platform.runFlags = prf_NOSWITCH | prf_RUNNING;
    struct Step {
        int on;   // -1 none
        // The run holds the index of the last platform reached in order and the step is one more.
        // A wrong platform sets the run to -1, which reads 255 in a u8, and the step to 0.
        // Standing on none changes neither.
        u8 step, run;
    };
    const std::vector<Step> kSteps = {
        { 0, 1, 0 },  { 0, 1, 0 },     // on 1A twice: the run stays at one
        { 1, 2, 1 },  { 0, 0, 255 },   // 1B then back on 1A: the run starts again
        { 0, 1, 0 },  { -1, 1, 0 },  { 1, 2, 1 }, { 2, 3, 2 }, { 3, 4, 3 }, { 4, 5, 4 },
    };
    for (size_t i = 0; i < kSteps.size(); i++) {
        gCurrentLift = kSteps[i].on < 0 ? nullptr : plat[kSteps[i].on];
        Frame(11);
        EXPECT_EQ(gRuinsState.platePathStep, kSteps[i].step) << "step " << i;
        EXPECT_EQ(gRuinsState.platePathRun, kSteps[i].run) << "step " << i;
    }
    EXPECT_EQ(plat[4]->area.platform.runFlags, prf_RUNNING) << "the fifth platform moves on";
}

TEST_F(RuinsRulesTest, ABarrierFadesWithEachOpenedLock)
{
    // Marking groups B and C as open leaves the first group alone to build its barriers; the last
    // check of the test uses this for slot 3.
    gRuinsState.story |= rsb_BARRIER_B | rsb_BARRIER_C;
    for (int k = 0; k < 6; k++) {
        gRuinsBarrierPoints[k][0] = kFocus + (k % 2 ? 0 : 4096);
        gRuinsBarrierPoints[k][1] = 4096;
        gRuinsBarrierPoints[k][2] = kFocus + 2048 * k + 1000;
    }
    Frame(11);
    GameObject* b = gRuinsBarriers[0];
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->kind, okd_MARKER);
    EXPECT_EQ(b->pos[0], kFocus);
    EXPECT_EQ(b->pos[1], 4096 - 3072);
    // The z extent 1638 is twice 819, so setting the position back by 819 centres the barrier on
    // its first waypoint. Its x starts at the lower of the pair's two values.
    EXPECT_EQ(b->pos[2], kFocus + 1000 - 819);
    EXPECT_EQ(b->scale[0], 4096);
    EXPECT_EQ(b->scale[2], 1638);
    EXPECT_EQ(b->colour[2], 200);
    const struct {
        u8 locks;
        u8 rg, b;
    } kCases[] = { { 0, 20, 200 }, { 0x7, 11, 114 }, { 0x3F, 2, 28 } };
    // The colours follow the locks still shut, in sevenths rounded down. With three open, 200 * 4
    // / 7 gives 114 and 20 * 4 / 7 gives 11; with all six open a seventh remains, 28 and 2, so the
    // barrier stays faintly visible.
    for (const auto& c : kCases) {
        gRuinsState.keyLocksA = c.locks;
        Frame(11);
        EXPECT_EQ(b->colour[0], c.rg) << int(c.locks);
        EXPECT_EQ(b->colour[1], c.rg) << int(c.locks);
        EXPECT_EQ(b->colour[2], c.b) << int(c.locks);
    }
    gRuinsBarriers[0]->pos[0] = kFocus + 40960;
    Frame(11);
    EXPECT_TRUE(gRuinsBarriers[0]->flagsA & ofa_NODRAW) << "outside the drawn area";
    EXPECT_EQ(gRuinsBarriers[3], nullptr) << "an open group makes none";
}

TEST_F(RuinsRulesTest, TwoFightersGoneInOneFrameEndTheirWaveOnce)
{
    GameObject* a = obj_Create(okd_ANIMATED);
    a->name = "FD1B";
    GameObject* b = obj_Create(okd_ANIMATED);
    b->name = "FD2B";
    // The next wave stands hidden, so that its step only shows it.
    for (const char* name : { "FD1C", "FD2C", "FD3C" }) obj_Create(okd_ANIMATED)->name = name;
    // Bits 4 and 5 mark FD1B and FD2B as standing, and bit 16 says the first wave's fighter is
    // beaten.
    gRuinsState.trialWaves = 0x30 | 0x10000;
    Frame(4);
    EXPECT_EQ(gRuinsState.trialWaves, 0x30u | 0x10000) << "both still stand";
    a->name = b->name = "GONE";
    // Both losses are found in the same pass. The presence bits 0x30 must move to 0x300000
    // together, before the wave is judged, or the next wave could be started once for each
    // fighter.
    Frame(4);
    EXPECT_EQ(gRuinsState.trialWaves, 0x310700u) << "both beaten at once, the presence bits gone, wave 3 shown";
    Frame(4);
    EXPECT_EQ(gRuinsState.trialWaves, 0x310700u) << "the wave's test does not fire again";
}

TEST_F(RuinsRulesTest, ABeamOutsideTheDrawnAreaNeitherShowsNorHurts)
{
    const i32 x0 = kFocus - 8192, z = kFocus + 4096;
    for (int i = 0; i < 4; i++) gRuinsBlitzPoints[i][0] = x0 + 4096 * i, gRuinsBlitzPoints[i][2] = z;
    gWorldClock = 0;   // phase 0: markers 0 to 1, then 1 to 2
    // Halfway between the first two markers the hero stands in the first beam and outside the
    // second, so two beams are drawn but one hit is counted.
    PlaceHero(x0 + 2048, z);
    gRuinsBlitzPoints[0][0] = kFocus + 40960;   // the first beam's first marker off the drawn area
    Frame(7);
    EXPECT_EQ(gBeams, 0) << "the following beam is skipped too";
    EXPECT_EQ(gHurts, 0);
    gRuinsBlitzPoints[0][0] = x0;
    Frame(7);
    EXPECT_EQ(gBeams, 2);
    EXPECT_EQ(gHurts, 1);
    EXPECT_EQ(gRuinsShockTimer, 1000);
    Frame(7);
    EXPECT_EQ(gHurts, 1) << "the shock holds off the next strike";
    // One frame at full step counts as 32 of the timer's units, so the strike's 1000 has fallen to
    // 968.
    EXPECT_EQ(gRuinsShockTimer, 1000 - 32);
}

TEST_F(RuinsRulesTest, PoisonAndLavaUnderTheHero)
{
    stats.maxHitPoints = 100;
    gHeroObject->material = 1;
    Frame(7);
    EXPECT_EQ(stats.poison, 33);
    gHeroObject->material = 2;
    // At 32 a frame 40 falls to 8, which does no harm yet; the second frame passes 0, burns the
    // hero and sets the timer to 1500.
    gRuinsLavaTimer = 40;
    Frame(7);
    EXPECT_EQ(gHurts, 0);
    Frame(7);
    EXPECT_EQ(gHurts, 1);
    EXPECT_EQ(gRuinsLavaTimer, 1500);
    gHeroObject->fallSpeed = 10;
    // The timer is about to run out, so the missing hit below is due to the fall speed and not to
    // the wait.
    gRuinsLavaTimer = 1;
    Frame(7);
    EXPECT_EQ(gHurts, 1) << "not while falling";
}

// 20480 is the answer for a point that does not count as beside the beam, far enough to fail any
// test of nearness. The large coordinates matter because products such as 200000 * 200000 do not
// fit into 32 bits.
TEST_F(RuinsRulesTest, TheDistanceFromABeam)
{
    const struct {
        i32 p[3], a[3], b[3];
        i32 want;
    } kCases[] = {
        { { 500, 0, 300 }, { 0, 0, 0 }, { 1000, 0, 0 }, 300 },                              // across
        { { 500, 9999, -700 }, { 0, 0, 0 }, { 1000, 0, 0 }, 700 },                          // y not used
        { { 1717, 0, 0 }, { 0, 0, 0 }, { 1000, 0, 0 }, 20480 },                             // beyond an end
        { { -717, 0, 0 }, { 0, 0, 0 }, { 1000, 0, 0 }, 20480 },                             //
        { { 0, 0, 900 }, { 0, 0, 0 }, { 1000, 0, 0 }, 20480 },                              // off the side
        { { 200100, 0, 200300 }, { 200000, 0, 200000 }, { 200000, 0, 201000 }, 100 },       // far out
        { { 100000, 0, 100100 }, { 0, 0, 0 }, { 200000, 0, 200000 }, 70 },                  // a long beam
        { { 200300, 0, 200400 }, { 200000, 0, 200000 }, { 200000, 0, 200000 }, 500 },       // a = b
        { { -190000, 0, 190000 }, { -200000, 0, 200000 }, { -180000, 0, 180000 }, 0 },      // on it
    };
    for (const auto& c : kCases) EXPECT_EQ(rui_DistanceToSegment(c.p, c.a, c.b), c.want) << c.p[0] << "," << c.p[2];
}

TEST_F(RuinsRulesTest, TheFloorBreaksGroupByGroupAndItsStonesGo)
{
    GameObject* stones[RUINS_STONES];
    for (int i = 0; i < RUINS_STONES; i++) {
        stones[i] = cnyt_Named("STONE", okd_RIGID);
        gRuinsStones[i] = stones[i];
    }
    // A clock of 0 means the floor is still at rest; any other value lets each frame add 240, so 1
    // becomes 241.
    gRuinsCollapseClock = 1;   // the run has begun
    Frame(2);
    EXPECT_EQ(gRuinsCollapseClock, 241);
    EXPECT_EQ(gRuinsCollapseGroups[0], 1);
    EXPECT_EQ(gRuinsCollapseGroups[1], 0);
    // Group 0: cells 45, 46 and 63, in cell order, take stones 0, 1 and 2.
    const int kCells[3] = { 45, 46, 63 };
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(stones[k]->pos[0], (kCells[k] % 18 + 5) * 2048) << k;
        EXPECT_EQ(stones[k]->pos[2], (kCells[k] / 18 + 65) * 2048) << k;
        EXPECT_FALSE(stones[k]->flagsA & ofa_HIDDEN) << k;
        EXPECT_EQ(stones[k]->gravity, 120);
        EXPECT_EQ(stones[k]->pitch, 1024);
    }
    EXPECT_TRUE(stones[3]->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(cnyt_Patched(kPatches, "BGROUND")) << "only the cells under the stones break";
    // Groups start 1024 apart. Subtracting the frame's 240 makes the clock land exactly on the
    // border, where group 1 must break and group 2 must not.
    gRuinsCollapseClock = 1024 - 240;
    Frame(2);
    EXPECT_EQ(gRuinsCollapseGroups[1], 1);
    EXPECT_EQ(gRuinsCollapseGroups[2], 0);
    EXPECT_FALSE(stones[3]->flagsA & ofa_HIDDEN) << "group 1 takes the stones from slot 3";
    // 3072 is three intervals after group 0 began: it ends in the very frame in which group 3
    // starts.
    gRuinsCollapseClock = 3072 - 240;
    Frame(2);
    EXPECT_EQ(gRuinsCollapseGroups[0], 2) << "after 3072 the group is done";
    EXPECT_TRUE(stones[0]->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gRuinsCollapseGroups[3], 1);
    // The earlier groups are set to done and all stones hidden, so that a stone seen afterwards
    // can only come from group 28, which starts at 28 * 1024 = 28672.
    for (int g = 0; g < 28; g++) gRuinsCollapseGroups[g] = 2;
    for (GameObject* o : stones) o->flagsA |= ofa_HIDDEN;
    gRuinsCollapseClock = 28672 - 240;
    Frame(2);
    EXPECT_EQ(gRuinsCollapseGroups[28], 1) << "the last group";
    EXPECT_FALSE(stones[0]->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(stones[1]->flagsA & ofa_HIDDEN);
    EXPECT_TRUE(stones[2]->flagsA & ofa_HIDDEN) << "the last group has two stones";
}

TEST_F(RuinsRulesTest, TheClockQuestPaysItsBonusOnce)
{
    gRuinsState.story |= rsb_SEAL_SCROLL | rsb_SEAL_GEAR | rsb_SEAL_SHIELD | rsb_CLOCK_QUEST;
    Frame(2);
    EXPECT_EQ(stats.bonusExperience, 0) << "three seals are not enough";
    gRuinsState.story |= rsb_SEAL_SWORD;
    Frame(2);
    EXPECT_EQ(stats.bonusExperience, 40000);
    // Paying clears the quest bit. The four seals stay set, so without this the next frame would
    // pay another 40000.
    EXPECT_FALSE(gRuinsState.story & rsb_CLOCK_QUEST);
    EXPECT_EQ(gGameState->questCount, 1u);
    Frame(2);
    EXPECT_EQ(stats.bonusExperience, 40000);
}

TEST_F(RuinsRulesTest, TheWallComesWithItsBitAndGoesWithoutIt)
{
    gRuinsState.story |= rsb_GENERATORS;
    gRuinsState.story |= rsb_WALL_UP;
    Frame(9);
    // The local pointer is needed because the rules null gRuinsWall when the wall goes; the
    // removal flag is then read from the object itself.
    GameObject* wall = gRuinsWall;
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->kind, okd_MARKER);
    EXPECT_EQ(wall->scale[0], 2048);
    gRuinsState.story &= ~rsb_WALL_UP;
    Frame(9);
    EXPECT_EQ(gRuinsWall, nullptr);
    EXPECT_TRUE(wall->flagsA & ofa_REMOVED);
}

TEST_F(RuinsRulesTest, TheFireBoxGoesWithItsObjectWhenTheFireDies)
{
    GameObject* fire = obj_Create(okd_RIGID);
    fire->name = "FIRE2";
    fire->typeMask = otm_TORCH;
    fire->area.torch.state = 0;
    fire->pos[0] = kFocus, fire->pos[2] = kFocus;
    Frame(11);
    GameObject* box = gRuinsFireBox;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->pos[0], kFocus);
    // State 3 is not burning. Both halves matter: the pointer is dropped so that a new box can be
    // made, and the object is marked as removed.
    fire->area.torch.state = 3;
    Frame(11);
    EXPECT_EQ(gRuinsFireBox, nullptr);
    EXPECT_TRUE(box->flagsA & ofa_REMOVED) << "a forgotten box would stay in the world";
    fire->area.torch.state = 0;
    Frame(11);
    EXPECT_NE(gRuinsFireBox, nullptr);
}

TEST_F(RuinsRulesTest, MissingMarkersAndZonesMakeNothing)
{
    // The level is loaded again without zones. The hero is created anew afterwards, as the objects
    // belong to the world just replaced.
    lev_FreeBlob();
    cnyt_LoadMap(map, kPatches, std::span<const char* const>{});
    gHeroObject = obj_Create(okd_ANIMATED);
    gRuinsState.story |= rsb_WALL_UP | rsb_GENERATORS | rsb_BARRIER_B | rsb_BARRIER_C;
    Frame(9);
    EXPECT_EQ(gRuinsWall, nullptr) << "no \"_WALL\" zone";
    Frame(11);
    for (GameObject* b : gRuinsBarriers) EXPECT_EQ(b, nullptr) << "no waypoints";
    // The hero is put at the origin, where a beam between points left at 0 would strike him.
    PlaceHero(0, 0);
    Frame(7);
    EXPECT_EQ(gBeams, 0) << "no lightning markers";
    EXPECT_EQ(gHurts, 0);
}

TEST_F(RuinsRulesTest, TheKeyRisesOnceTheBoxIsBrokenAndTheHeroHasTouchedIt)
{
    GameObject* box = obj_Create(okd_RIGID);
    box->name = "RUINS I MAGICBOX";
    GameObject* key = obj_Create(okd_RIGID);
    key->name = "MAGICKEY";
    key->pos[0] = 2048, key->pos[2] = 8192;
    Frame(3);
    EXPECT_FALSE(key->flagsA & ofa_CONTACTS) << "the box still holds it";
    // The rules take the box for broken when its name is no longer found, so renaming it is
    // enough.
    box->name = "GONE";
    Frame(3);
    EXPECT_TRUE(key->flagsA & ofa_CONTACTS);
    EXPECT_EQ(key->radius, 1024);
    EXPECT_FALSE(gRuinsState.story & rsb_KEY_TOUCHED);
    // Contact is set by hand, since rui_Update alone runs here and no collision pass would set the
    // flag.
    key->flagsA |= ofa_TOUCHING;
    Frame(3);
    EXPECT_TRUE(gRuinsState.story & rsb_KEY_TOUCHED);
    int frames = 0;
    while (!(gRuinsState.story & rsb_KEY_RISEN) && frames < 100) Frame(3), frames++;
    // The rise runs from 0 to 4096; 34 frames reach 4080, so the 35th completes it.
    EXPECT_EQ(frames, 35) << "4096 at 120 a frame";
    EXPECT_GT(key->pos[0], 2048 + 8192) << "it drifted along x";
    // At the end the angle is 2048, half a turn, where the sine is 0. That leaves the ground's
    // 1024 and another 1024 above it.
    EXPECT_EQ(key->pos[1], ang_Sin(2048) + 1024 + 1024) << "over the ground at 1024";
}

TEST_F(RuinsRulesTest, AnEarthquakeNearTheManaStonesUsesThemUp)
{
    GameObject* stone = cnyt_Named("MSTONE3", okd_RIGID);
    stone->flagsA &= ~ofa_HIDDEN;
    // The stones' centre is at x 146432, z 43008. 14000 away is within reach of the quake and the
    // 15000 used below is not, so the limit lies between the two.
    PlaceHero(146432 + 14000, 43008);
    gSpellsCast = spc_EARTHQUAKE;
    Frame(3);
    EXPECT_TRUE(gRuinsState.story & rsb_MANA_USED);
    EXPECT_TRUE(stone->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gSpellsCast, 0u);
    // Both the bit and the stone are put back, or the second quake would have nothing left to use
    // up.
    gRuinsState.story &= ~rsb_MANA_USED;
    stone->flagsA &= ~ofa_HIDDEN;
    PlaceHero(146432 + 15000, 43008);
    gSpellsCast = spc_EARTHQUAKE;
    Frame(3);
    EXPECT_FALSE(gRuinsState.story & rsb_MANA_USED) << "too far";
    // The cast is cleared even when it was too far off; otherwise the hero could walk up later and
    // set off the old quake.
    EXPECT_EQ(gSpellsCast, 0u) << "the cast is forgotten while the stones last";
}

TEST_F(RuinsRulesTest, TheMachineDrawsItsDustAndTheLightBlendsToTheSecondPreset)
{
    // The particle list starts empty, so the four counted below are the machine's own; the same
    // call at the end leaves none behind for other tests.
    prt_Init();
    gRuinsBeamLevel = 16384;
    Frame(11);
    EXPECT_EQ(gRuinsBeamLevel, 16384 + 3 * 30) << "three ribbons, each a step";
    ASSERT_EQ(gParticleCount, 4);
    EXPECT_EQ(gParticleStack[0]->colour[0], 130);
    EXPECT_EQ(gParticleStack[0]->life, 250);
    // The blend runs up to 4096, the second preset. Just 20 short of it, one frame goes past the
    // end, and the value returns to 0, which means no blend is running.
    gRuinsLightBlend = 4096 - 20;
    Frame(11);
    EXPECT_EQ(gRuinsLightBlend, 0) << "at the second preset the blend ends";
    prt_Init();
}

}   // namespace
