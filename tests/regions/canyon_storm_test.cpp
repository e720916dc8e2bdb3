// The mine's collapse: the rock, lightning and explosion strands between the storm markers of
// map 7, the rocks' bursts and smoke trails, and Talis's departure towards the tower.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "render/particle.h"
#include "render/weather.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/flat_world.h"
#include "tools/level_writer.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"

namespace {

// Each test builds a flat level in memory from a list of storm markers, enters it the way the game
// enters map 7, and then calls the storm routines directly. Load is the shared path: it rebuilds
// pools, ground, objects, timers and the hero, and zeroes the rock and bolt counts, so a test may
// call it again for a fresh start. Results are read from globals: the live object list, the bolt
// slots, the delayed calls and the conversation queue. Time passes only where a test runs Frames
// or calls an update or draw routine itself. Landings are forced by hand, and random outcomes are
// checked by range or by many tries.
constexpr int kCells = 32;

// A marker's name and ground position. No height is kept, because Load puts each marker at 6144.
struct Mark {
    std::string name;
    i32 x, z;
};

// Every storm marker in one close cluster round (x, z).
std::vector<Mark> Cluster(i32 x, i32 z)
{
    std::vector<Mark> out;
    // The list sizes fix each marker's place in the storm table: A takes 0 to 6, B 7 to 17, C 18
    // to 21, D 22 to 25 and E 26 to 31.
    const struct {
        char letter;
        int count;
    } groups[] = { { 'A', 7 }, { 'B', 11 }, { 'C', 4 }, { 'D', 4 }, { 'E', 6 } };
    // k runs on across the lists, so the 32 markers fill four rows of eight, 512 apart. The tenth
    // marker, WB3, has k = 9 and stands at x + 512, z + 512.
    int k = 0;
    for (const auto& g : groups)
        for (int i = 1; i <= g.count; i++, k++)
            out.push_back({ "W" + std::string(1, g.letter) + std::to_string(i), x + 512 * (k % 8), z + 512 * (k / 8) });
    return out;
}

int gMapRequests;
int gRequested[3];
// Takes the place of the script's map change request, so the departure can be run without leaving
// the map. The fourth argument is not recorded.
void RecordMapChange(int region, int map, int entry, int)
{
    gMapRequests++;
    gRequested[0] = region, gRequested[1] = map, gRequested[2] = entry;
}

class CanyonStormTest : public ::testing::Test {
protected:
    // Two words for each cell, the same layout as the level's own grid: 32 * 32 * 2 = 2048 words.
    u32 grid[kCells * kCells * 2] = {};
    Bytes blob;
    GameObject* hero = nullptr;
    // Read when the fixture is constructed, before a test can put its recorder there; TearDown
    // restores it.
    void (*savedRequest)(int, int, int, int) = gScriptCalls.requestMapChange;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gPauseWord = 0;
        gRegionNumber = 5;
        gMapNumber = 7;
        mth_SeedRand();
        // The story state is cleared before Load, because cny_EnterMap inside Load acts on that
        // state.
        cny_ResetState();
        Load(Cluster(16384, 16384));
    }
    void TearDown() override
    {
        // The hero pointer goes first, so that it does not outlive the record that obj_ResetAll
        // takes back.
        gHeroObject = nullptr;
        rgnt_ClearGround();
        obj_ResetAll();
        tim_Init();
        lev_FreeBlob();
        gScriptCalls.requestMapChange = savedRequest;
        gGameMode = mode_PLAY;
    }
    // The hall with these storm markers, entered as the canyon enters map 7.
    void Load(const std::vector<Mark>& marks)
    {
        // A test may load several times, so the level before this one is released and the main
        // pool started afresh before a new level is read.
        lev_FreeBlob();
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        LevelDesc level;
        level.rows = level.columns = kCells;
        level.grid.assign(kCells * kCells * 2, levw_CellWord(0, 0, 0, 0));
        for (const Mark& m : marks) {
            ObjectPlacement p = levw_Object("MARKER", pkd_MARKER, m.x, 6144, m.z, 0);
            // The name travels in the placement's private bytes. snprintf cuts a longer name to
            // fit and still ends it with a null.
            std::snprintf(reinterpret_cast<char*>(p.priv), sizeof p.priv, "%s", m.name.c_str());
            level.objects.push_back(p);
        }
        rgnt_ReadLevel(blob, level);
        // A fatal assertion in a helper returns only from that helper, so Load has to ask for
        // itself before it builds on a level that was not read.
        if (HasFatalFailure()) return;
        rgnt_LayGround(grid, kCells, kCells, 0);
        obj_ResetAll();
        col_ClearBoxes();
        tim_Init();
        prt_Init();
        glw_Init();
        inv_Reset();
        // The markers must be live objects before cny_EnterMap runs; the hero is made last, on top
        // of the entered map.
        lev_SpawnObjects(0);
        cny_EnterMap();
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->pos[0] = hero->pos[2] = 32768;
        hero->pos[1] = 0;
        gHeroObject = hero;
        // Counts and slots are cleared together, since gStormBolts must agree with the number of
        // slots whose timer is above 0.
        gStormRocks = gStormBolts = 0;
        for (StormBolt& b : gStormBoltSlots) b = {};
    }
    // An object flagged ofa_REMOVED can still stand in the live list, so a rock that has just
    // burst would be counted along with its fragments without the flag check.
    static int Count(ObjectCallback behave)
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == behave && !(gCurrentLive[i]->flagsA & ofa_REMOVED)) n++;
        return n;
    }
    // Searches from the end of the live list, where the tests expect the latest creation. Null
    // when no object has this behaviour; removed ones are not passed over.
    static GameObject* Newest(ObjectCallback behave)
    {
        for (int i = gLiveCount - 1; i >= 0; i--)
            if (gCurrentLive[i]->behave == behave) return gCurrentLive[i];
        return nullptr;
    }
    // An arg of -1 matches a booking whatever its argument; 0 or more asks for that step or strand
    // alone.
    static int DelayedCalls(void (*routine)(int), int arg = -1)
    {
        int n = 0;
        for (const DelayedCall& c : gDelayedCalls) n += c.routine == routine && (arg < 0 || c.arg == arg);
        return n;
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) obj_UpdateAll();
    }
    // Height and ground both become 0, so the rock's next update finds it on the ground without
    // waiting for the fall.
    static void Land(GameObject* rock) { rock->pos[1] = rock->ground = 0; }
};

TEST_F(CanyonStormTest, AtMostSixRocksFallAndTheirFragmentsLeaveTheCountAlone)
{
    // Strand 0 drops the rocks. Twenty calls are well past the limit of six, so the later ones
    // must add nothing.
    for (int i = 0; i < 20; i++) cny_StormEffects(0);
    EXPECT_EQ(gStormRocks, 6);
    EXPECT_EQ(Count(cny_UpdateFallingRock), 6);
    for (int i = 0; i < gLiveCount; i++) {
        const GameObject* r = gCurrentLive[i];
        if (r->behave != cny_UpdateFallingRock) continue;
        EXPECT_GE(r->pos[1], 8192);
        EXPECT_LE(std::abs(r->pos[0] - hero->pos[0]), 12288);
        EXPECT_TRUE(r->flagsA & ofa_CUTSCENE);
        EXPECT_GE(r->fallSpeed, r->scale[0] / 2) << "a random 0..255 above half its scale";
        EXPECT_LE(r->fallSpeed, 255 + r->scale[0] / 2);
    }
    // One frame passes before the landing is forced, since an object's first frame only ends its
    // newness.
    Frames(1);
    // One rock big enough to burst lands; its fragments land in turn.
    GameObject* rock = Newest(cny_UpdateFallingRock);
    // A scale of 600 gives three fragments of 300. These are still big enough to burst again, as
    // half of 300 is 150, above 128.
    rock->scale[0] = rock->scale[1] = 600;
    Land(rock);
    Frames(1);
    EXPECT_EQ(gStormRocks, 5);
    EXPECT_EQ(Count(cny_UpdateFallingRock), 5 + 3);
    Frames(1);
    // The fragments are told from the five whole rocks by their scale, exactly half of the 600 set
    // above.
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == cny_UpdateFallingRock && gCurrentLive[i]->scale[0] == 300) {
            Land(gCurrentLive[i]);
            gCurrentLive[i]->fallSpeed = 500;   // falling, not bouncing
        }
    Frames(1);
    EXPECT_EQ(Count(cny_UpdateFallingRock), 5 + 9) << "the fragments burst in turn";
    EXPECT_EQ(gStormRocks, 5) << "a fragment's end leaves the count alone";
    cny_StormEffects(0);
    // With five counted there is room for exactly one more rock, however many fragments are about.
    EXPECT_EQ(gStormRocks, 6);
    cny_StormEffects(0);
    EXPECT_EQ(gStormRocks, 6) << "still no more than six";
}

TEST_F(CanyonStormTest, ARockHalvedTo128OrLessLeavesNoFragments)
{
    struct Case {
        u16 scale;
        int fragments;
    };
    // The cases stand on both sides of the limit: 256 halves to 128 and leaves nothing, 258 halves
    // to 129 and leaves three.
    for (const Case& c : { Case{ 256, 0 }, Case{ 258, 3 }, Case{ 1020, 3 } }) {
        Load(Cluster(16384, 16384));
        cny_StormEffects(0);
        GameObject* rock = Newest(cny_UpdateFallingRock);
        ASSERT_NE(rock, nullptr);
        Frames(1);
        rock->scale[0] = rock->scale[1] = c.scale;
        // A known landing speed, set after the frame that would have changed it, gives the bounce
        // below a fixed bound.
        rock->fallSpeed = 700;
        Land(rock);
        Frames(1);
        EXPECT_EQ(Count(cny_UpdateFallingRock), c.fragments) << c.scale;
        // The rock's own end takes the count from 1 to 0, and its fragments are not added to it.
        EXPECT_EQ(gStormRocks, 0);
        if (!c.fragments) continue;
        GameObject* f = Newest(cny_UpdateFallingRock);
        EXPECT_EQ(f->scale[0], c.scale / 2);
        EXPECT_LT(f->fallSpeed, 0) << "the fragments bounce up";
        // The strongest bounce is 700 * -3000 / 4096 = -512 in whole numbers, so a fragment's
        // speed lies between -512 and -1.
        EXPECT_GE(f->fallSpeed, 700 * -3000 / 4096);
    }
}

TEST_F(CanyonStormTest, AtMostThreeBoltsAndOnlyBetweenNearEnds)
{
    for (int i = 0; i < 20; i++) cny_StormEffects(1);
    EXPECT_EQ(gStormBolts, 3);
    // A slot is in use while its timer is above 0; the used slots must add up to gStormBolts.
    int used = 0;
    for (const StormBolt& b : gStormBoltSlots) used += b.timer > 0;
    EXPECT_EQ(used, 3);
    // Drawing is what ages the bolts. The limit of 100 draws makes a bolt that never ends fail the
    // test instead of hanging it.
    for (int f = 0; f < 100 && gStormBolts; f++) cny_DrawStormBolts();
    EXPECT_EQ(gStormBolts, 0) << "each bolt dies with its timer";
    for (const StormBolt& b : gStormBoltSlots) EXPECT_EQ(b.timer, 0);
    // Lists A and B far from C, D and each other: nothing is ever near enough.
    std::vector<Mark> far;
    for (Mark m : Cluster(0, 0)) {
        // The list letter follows the leading W. Of lists A to D, B and C come closest, and they
        // are still 61440 - 40960 = 20480 apart in x.
        const char g = m.name[1];
        m.x = g == 'A' ? 2048 : g == 'B' ? 40960 : 61440;
        m.z = g == 'C' ? 2048 : g == 'D' ? 61440 : m.z;
        far.push_back(m);
    }
    Load(far);
    // The ends are picked at random, so a single call that makes no bolt would prove little.
    for (int i = 0; i < 50; i++) cny_StormEffects(1);
    EXPECT_EQ(gStormBolts, 0);
}

TEST_F(CanyonStormTest, AMarkerMissingFromTheLevelIsLeftOutOfItsList)
{
    // Only the last four of list B and the first of list D stand in the level, near the map's corner.
    Load({ { "WB8", 2048, 2048 },
           { "WB9", 2560, 2048 },
           { "WB10", 3072, 2048 },
           { "WB11", 3584, 2048 },
           { "WD1", 4096, 4096 } });
    for (int i = 0; i < 200; i++) {
        cny_StormEffects(1);
        for (const StormBolt& b : gStormBoltSlots) {
            if (!b.timer) continue;
            // A missing marker keeps its place in the table, so WB8 is still at 7 + 7 = 14 and WD1
            // at 7 + 11 + 4 = 22.
            EXPECT_GE(b.start, gCanyonStormMarkers[14]) << "from WB8..WB11 only";
            EXPECT_LE(b.start, gCanyonStormMarkers[17]);
            EXPECT_EQ(b.end, gCanyonStormMarkers[22]) << "to WD1 only";
        }
        // Ageing the bolts each round frees their slots, so that new pairs are drawn and checked,
        // not just the first three.
        cny_DrawStormBolts();
    }
    // No marker of list E: the explosions' strand makes nothing.
    const int before = gLiveCount;
    for (int i = 0; i < 10; i++) cny_StormEffects(2);
    EXPECT_EQ(gLiveCount, before);
    // No markers at all: no bolt either.
    Load({});
    // With each list empty the strand has nothing to pick from and must pass on without a bolt.
    for (int i = 0; i < 50; i++) cny_StormEffects(1);
    EXPECT_EQ(gStormBolts, 0);
}

TEST_F(CanyonStormTest, ASmokePuffShrinksFromItsOwnSizeThoughItsRockIsGone)
{
    cny_StormEffects(0);
    GameObject* rock = Newest(cny_UpdateFallingRock);
    ASSERT_NE(rock, nullptr);
    rock->scale[0] = rock->scale[1] = 400;
    // The rock is updated directly, so nothing else in the level moves on while its trail builds
    // up.
    for (int i = 0; i < 7; i++) cny_UpdateFallingRock(rock);   // the trail passes 4000
    cny_RockSmokeTrail(rock);
    GameObject* puff = Newest(cny_UpdateSmokePuff);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->colour[0], 80);
    EXPECT_EQ(puff->fade, 80);
    EXPECT_TRUE(puff->flagsA & ofa_CUTSCENE);
    // The rock goes and its record is taken by something of another size; the puff stays in view.
    puff->typeMask &= ~otm_SPARE;
    // Two frames with the rock flagged as removed let its record go free for the next creation.
    rock->behave = nullptr;
    rock->flagsA |= ofa_REMOVED;
    Frames(2);
    GameObject* other = obj_Create(okd_SPRITE);
    // Had the puff read its size through the rock's record, this 3000 would show in the scale
    // checked below.
    other->scale[0] = 3000;
    cny_UpdateSmokePuff(puff);   // its second turn (its first frame ended its newness): age 160
    // 400 * 3936 / 4096 gives 384. The colour follows the same rule from 80 and comes to 76.
    EXPECT_EQ(puff->scale[0], 400 * (4096 - 160) / 4096);
    EXPECT_EQ(puff->scale[1], puff->scale[0]);
    EXPECT_EQ(puff->colour[0], 80 * (4096 - 160) / 4096);
    // The age grows by 80 a turn, so 60 more turns bring it from 160 to 4960, past the end at
    // 4096.
    for (int i = 0; i < 60; i++) cny_UpdateSmokePuff(puff);
    EXPECT_TRUE(puff->flagsA & ofa_REMOVED) << "gone at 4096";
}

TEST_F(CanyonStormTest, AnExplosionThrowsSmokeAndSparksAndFlashesAboveLevelTwo)
{
    const i32 at[3] = { 20480, 0, 20480 };
    for (int level : { 2, 3 }) {
        Load(Cluster(16384, 16384));
        // The flash is cleared by hand and the glows are taken as a difference, so both checks see
        // this explosion alone.
        gWeather.flash = 0;
        const int glows = gGlowCount;
        GameObject* smoke = cny_Explode(at, level, 3);
        ASSERT_NE(smoke, nullptr);
        // The smoke starts 2048 above the point given, whose height is 0.
        EXPECT_EQ(smoke->pos[1], 2048);
        EXPECT_EQ(smoke->scale[0], 550);
        int emitters = 0;
        for (int i = 0; i < gLiveCount; i++) emitters += gCurrentLive[i]->kind == okd_EMITTER;
        EXPECT_EQ(emitters, 3);
        EXPECT_EQ(gGlowCount - glows, 12);
        EXPECT_EQ(gWeather.flash > 0, level > 2) << level;
    }
}

TEST_F(CanyonStormTest, TheStormStartsOnceWithTheDepartureBehindIt)
{
    cny_StartStormEffects();
    EXPECT_TRUE(gCanyonState.flags & cnf_STORM_STARTED);
    for (int strand = 0; strand < 3; strand++) EXPECT_EQ(DelayedCalls(cny_StormEffects, strand), 1) << strand;
    EXPECT_EQ(DelayedCalls(cny_TalisDeparture, 0), 1);
    // The second start finds the storm already begun and must book nothing: three strands and one
    // departure in all.
    cny_StartStormEffects();
    EXPECT_EQ(DelayedCalls(cny_StormEffects), 3);
    EXPECT_EQ(DelayedCalls(cny_TalisDeparture), 1);
    // Each strand re-arms itself.
    for (int strand = 0; strand < 3; strand++) {
        // The earlier bookings are dropped, so the one found afterwards is the strand's own.
        tim_Init();
        cny_StormEffects(strand);
        EXPECT_EQ(DelayedCalls(cny_StormEffects, strand), 1) << strand;
    }
}

TEST_F(CanyonStormTest, TheDepartureRidesTheBoardAndTravelsToTheTowerRoom)
{
    gScriptCalls.requestMapChange = RecordMapChange;
    gMapRequests = 0;
    GameObject* board = obj_Create(okd_RIGID);
    board->name = "CMINE SURFBOARD";
    // The board starts in state 1 with the hero riding, so that step 7 can be seen to change both.
    board->state = 1;
    gHeroControl.riding = 1;
    struct Step {
        int step;
        const char* talk;   // the step's conversation, or null: a delayed call
        int next;
    };
    // Steps 0 to 21 each lead to exactly one next step, and the last one leads to 666, which
    // closes the scene.
    static const Step kSteps[] = {
        { 0, nullptr, 1 },
        { 1, nullptr, 2 },
        { 2, "AS2CMINE_QH1TALK", 3 },
        { 3, nullptr, 4 },
        { 4, nullptr, 5 },
        { 5, "AS2CMINE_TALIS1TALK", 6 },
        { 6, nullptr, 7 },
        { 7, nullptr, 8 },
        { 8, nullptr, 9 },
        { 9, nullptr, 10 },
        { 10, "AS2CMINE_TALIS2", 11 },
        { 11, nullptr, 12 },
        { 12, nullptr, 13 },
        { 13, nullptr, 14 },
        { 14, "AS2CMINE_TALIS3", 15 },
        { 15, nullptr, 16 },
        { 16, nullptr, 17 },
        { 17, "AS2CMINE_TALISLASTTALK", 18 },
        { 18, nullptr, 19 },
        { 19, nullptr, 20 },
        { 20, nullptr, 21 },
        { 21, nullptr, 666 },
    };
    for (const Step& s : kSteps) {
        // Both the delayed calls and the queue are emptied, so each check sees only what this one
        // step booked.
        tim_Init();
        gConversationQueue = {};
        cny_TalisDeparture(s.step);
        if (s.talk) {
            // Fatal on failure, because the entry read next means nothing when the queue is empty.
            ASSERT_EQ(gConversationQueue.count, 1) << s.step;
            const ConversationEntry& e = gConversationQueue.entries[gConversationQueue.read];
            EXPECT_STREQ(e.key, s.talk);
            // The conversation carries the routine and its next step, so a talking step needs no
            // delayed call of its own to go on.
            EXPECT_EQ(e.routine, cny_TalisDeparture);
            EXPECT_EQ(e.arg, s.next);
        } else {
            EXPECT_EQ(DelayedCalls(cny_TalisDeparture, s.next), 1) << s.step;
        }
        if (s.step == 0) {
            EXPECT_TRUE(gGameMode & mode_SEQUENCE) << "the cut-scene has begun";
        }
        if (s.step == 7) {
            EXPECT_EQ(board->state, 2);
            EXPECT_EQ(gHeroControl.riding, 0);
        }
    }
    // Counted over the whole run: one request, for region 6, map 13, entry 0.
    EXPECT_EQ(gMapRequests, 1);
    EXPECT_EQ(gRequested[0], 6);
    EXPECT_EQ(gRequested[1], 13);
    EXPECT_EQ(gRequested[2], 0);
    tim_Init();
    cny_TalisDeparture(666);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE) << "the cut-scene ends";
    EXPECT_EQ(DelayedCalls(cny_TalisDeparture), 0);
}

}   // namespace
