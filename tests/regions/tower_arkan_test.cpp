// After the dragon on the sample summit: the heart rises, hovers and flies to the frozen Arkan, whose
// cube grows, trembles and bursts into melting splinters; his wake-up, the six lines of the talk in
// their order, the quest entries and the travel to the volcano.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "regions/tower/tower.h"
#include "render/decal.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "render/particle.h"
#include "tests/regions/tower_script_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/volcano_writer.h"
#include "ui/questlog.h"
#include "ui/text.h"
#include "world/script.h"
#include "world/scriptmove.h"

namespace {

// One map change as the script asked for it. RecordTravel fills it by position, so the members
// must keep the order of the callback's arguments.
struct Travel {
    int region, map, entry, heading;
};
// A global, because the callback is a plain function without a context pointer. SetUp empties it,
// and a first entry ends the loop in Play.
std::vector<Travel> gTravels;
// Takes the place of the real map change: the request is noted and the summit stays loaded, so the
// objects of the scene can still be examined afterwards.
void RecordTravel(int region, int map, int entry, int heading) { gTravels.push_back({ region, map, entry, heading }); }

class TowerArkanTest : public tower_script::TowerSummitTest {
protected:
    void SetUp() override
    {
        TowerSummitTest::SetUp();
        gTravels.clear();
        savedRequest_ = gScriptCalls.requestMapChange;
        gScriptCalls.requestMapChange = RecordTravel;
    }
    void TearDown() override
    {
        // gScriptCalls outlives the test, so a recorder left in it would swallow the map changes
        // of later tests. It goes back before the base fixture is torn down.
        gScriptCalls.requestMapChange = savedRequest_;
        TowerSummitTest::TearDown();
    }
    // The frames of the scenes: conversations answered, delayed steps, scripted walks, objects.
    static std::vector<std::string> Play(int frames)
    {
        std::vector<std::string> said;
        // The travel is looked for before a frame begins, so the frame that asks for it still runs
        // to its end. The frame count is a limit: a scene that gets stuck ends in failed
        // expectations instead of an endless loop.
        for (int f = 0; f < frames && gTravels.empty(); f++) {
            for (const std::string& k : tst_PlayOut(1)) said.push_back(k);
            cam_StepMoves();
            obj_UpdateAll();
        }
        return said;
    }
    static int CountSplinters()
    {
        int n = 0;
        // A splinter is recognised by its update function; the comparison adds 1 or 0. Callers
        // compare counts from before and after a burst, so splinters that were already there do no
        // harm.
        for (int i = 0; i < gLiveCount; i++) n += gCurrentLive[i]->behave == twr_UpdateIceSplinter;
        return n;
    }
    void SnowFrom(bool marked);
    decltype(gScriptCalls.requestMapChange) savedRequest_ = nullptr;
};

TEST_F(TowerArkanTest, TheFrozenFigureStandsInItsCubeWithItsNineHiddenPieces)
{
    if (!Summit()) return;
    GameObject* body = scr_FindTypedObject("TOWER ARCAN ICE", ARKAN_ICE_TYPE);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(twr_IcedBody(), body);
    // The object keeps its model number as an i16, so the looked-up number is narrowed the same
    // way before the two are compared.
    EXPECT_EQ(body->visual.rigid.model, i16(ren_FindModel("ARCANICED")));
    EXPECT_EQ(body->height, 5120);
    int parts = 0;
    for (GameObject* p : gIcedArkan.parts) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->flagsA & ofa_NODRAW);
        // Looking up a name that no model has gives the result of a miss. A piece whose model was
        // not found would hold that same number.
        EXPECT_NE(p->visual.rigid.model, i16(ren_FindModel("NO SUCH MODEL")));
        parts++;
    }
    EXPECT_EQ(parts, ARKAN_ICE_PARTS);
    // The cube at full size after four frames.
    GameObject* cube = twr_IceCube();
    ASSERT_NE(cube, nullptr);
    // Size and progress go back to zero so that the growth is measured from its first frame,
    // whatever the cube did while the summit was set up.
    cube->scale[0] = cube->scale[1] = cube->scale[2] = 0;
    reinterpret_cast<IceCubeArea*>(cube->area.raw)->progress = 0;
    std::vector<int> widths;
    for (int f = 0; f < 4; f++) {
        // Each call adds 500 to the scale: 500, 1000, 1500 and then 2000, the full size.
        twr_UpdateIceCube(cube);
        widths.push_back(cube->scale[0]);
    }
    EXPECT_EQ(widths, (std::vector<int>{ 500, 1000, 1500, 2000 }));
    EXPECT_EQ(cube->scale[1], 2000);
    for (int k = 0; k < 3; k++) EXPECT_EQ(cube->pos[k], body->pos[k]);
    for (const char* m : { "ICECUBE", "ICESPLINTER_1", "ICESPLINTER_2", "ICESPLINTER_3" })
        EXPECT_NE(ren_FindModel(m), ren_FindModel("NO SUCH MODEL")) << m;
    EXPECT_GE(ren_FindAnim(ren_FindAnimSet("TARCAN"), "TARCAN_WAKEUP"), 0);
    EXPECT_GE(snd_FindSound("ARKAN"), 0);
}

TEST_F(TowerArkanTest, TheHeartRisesHoversAndArrivesAtTheIce)
{
    GameObject* d = Summit();
    if (!d) return;
    ASSERT_TRUE(Kill(d));
    GameObject* heart = twr_DragonHeart();
    ASSERT_NE(heart, nullptr);
    // The flight's state lies in the raw bytes of the object's area. A reference is taken, so the
    // changes made by later updates show up in f.
    HeartFlightArea& f = *reinterpret_cast<HeartFlightArea*>(heart->area.raw);
    EXPECT_EQ(f.state, -1);
    // The test sets the states that it wants to see: 0 rises, 2 flies to the figure, 3 has
    // arrived. Until a state is set, the heart waits in -1.
    f.state = 0;
    heart->pos[1] = 4096;
    int frames = 0;
    // From 4096 to 8192 at 64 a frame takes 4096 / 64 = 64 updates. The update leaves state 0 by
    // itself at the top; 200 is the bound if it does not.
    for (; frames < 200 && f.state == 0; frames++) twr_UpdateHeartFlight(heart);
    EXPECT_EQ(frames, 64) << "64 a frame";
    EXPECT_EQ(heart->pos[1], 8192);
    // The height reached becomes the middle of the hovering, which is why the bob below is
    // measured from 8192.
    EXPECT_EQ(f.base, 8192);
    for (int i = 0; i < 40; i++) {
        twr_UpdateHeartFlight(heart);
        EXPECT_LE(heart->pos[1], 8192 + 1024);
        EXPECT_GE(heart->pos[1], 8192 - 1024);
    }
    // The update places the heart first and then moves the phase on by 32, so the height seen now
    // belongs to the phase one step back.
    EXPECT_EQ(heart->pos[1] - 8192, ang_Sin(f.phase - 32) / 4) << "the bob of the phase it drew with";
    // Flying, it arrives within 1024 of the figure and wakes him.
    GameObject* body = twr_IcedBody();
    ASSERT_NE(body, nullptr);
    f.state = 2;
    // With z equal, the distance on the ground is the x offset alone: 1500 leaves the heart
    // flying, 1024 counts as arrived.
    heart->pos[0] = body->pos[0] + 1500, heart->pos[2] = body->pos[2];
    twr_UpdateHeartFlight(heart);
    EXPECT_EQ(f.state, 2);
    heart->pos[0] = body->pos[0] + 1024;
    twr_UpdateHeartFlight(heart);
    EXPECT_EQ(f.state, 3);
    // Arrival takes two updates: the one before only changed the state to 3, this one removes the
    // heart and wakes the figure.
    twr_UpdateHeartFlight(heart);
    EXPECT_TRUE(heart->flagsA & ofa_REMOVED);
    GameObject* arkan = twr_AwakenedArkan();
    ASSERT_NE(arkan, nullptr);
    // The awakened Arkan is a different object from the frozen figure, so pointers to the old body
    // must not be used as his.
    EXPECT_EQ(twr_IcedBody(), nullptr);
    EXPECT_TRUE(body->flagsA & ofa_REMOVED);
    EXPECT_TRUE(arkan->flagsB & ofb_DRAWHOOK);
    // Tracking the vertex has two halves, the flag on the object and the one global hook function;
    // the wake has to set both.
    EXPECT_EQ(gModelDrawHook, twr_TrackArkanVertex);
    EXPECT_EQ(arkan->visual.animated.requestedAnim, i8(ren_FindAnim(ren_FindAnimSet("TARCAN"), "TARCAN_WAKEUP")));
    for (GameObject* p : gIcedArkan.parts) {
        EXPECT_FALSE(p->flagsA & ofa_NODRAW) << "thrown off";
        // Fall speed counts downwards, so a negative value sends the pieces up first.
        EXPECT_EQ(p->fallSpeed, -2048);
    }
}

// Arkan's snow: six flakes now and then, from his marked vertex once it is drawn, else where he stands.
static int LiveParticles()
{
    int n = 0;
    // A kind of 0 marks a free slot in the fixed particle array.
    for (const Particle& p : gParticles) n += p.kind != 0;
    return n;
}

void TowerArkanTest::SnowFrom(bool marked)
{
    GameObject* d = Summit();
    if (!d) return;
    ASSERT_TRUE(Kill(d));
    const int set = ren_FindAnimSet("TARCAN");
    ASSERT_GE(set, 0);
    AnimModel* m = gAnimModels[set];
    // vertexFlags is a byte offset from the start of the model, not a pointer. There are two bytes
    // to a vertex, and bit 0x4 of the first one marks the vertex that the snow falls from.
    u8* flags = reinterpret_cast<u8*>(m) + m->vertexFlags;
    if (!marked)
        for (int k = 0; k < m->vertexCount; k++) flags[2 * k] &= u8(~0x4);
    GameObject* heart = twr_DragonHeart();
    ASSERT_NE(heart, nullptr);
    // Setting the arrived state by hand skips the flight; a single update then wakes Arkan.
    reinterpret_cast<HeartFlightArea*>(heart->area.raw)->state = 3;
    twr_UpdateHeartFlight(heart);
    GameObject* arkan = twr_AwakenedArkan();
    ASSERT_NE(arkan, nullptr);
    // Drawn with its model matrix a plain move to (1000, 2000, 3000).
    std::vector<ShortVector> vertices(size_t(m->vertexCount), ShortVector{ 10, 20, 30, 0 });
    // 4096 is one in this fixed-point matrix, so the rotation changes nothing and the move is
    // simply added. All vertices are (10, 20, 30), so whichever is marked lands at (1010, 2020,
    // 3030).
    gTransformUnit.R = Matrix{ { 4096, 0, 0, 0, 4096, 0, 0, 0, 4096 }, { 1000, 2000, 3000 } };
    twr_TrackArkanVertex(arkan, vertices.data());
    const i32 expect[3] = { marked ? 1010 : arkan->pos[0], marked ? 2020 : arkan->pos[1],
                            marked ? 3030 : arkan->pos[2] };
    prt_Init();
    // Flakes come by chance, so the call is repeated until a first batch appears. Stopping there
    // makes the count exactly one batch of six.
    for (int i = 0; i < 4000 && LiveParticles() == 0; i++) twr_EmitArkanSnow(arkan);
    ASSERT_EQ(LiveParticles(), 6);
    for (const Particle& p : gParticles) {
        if (!p.kind) continue;
        // The flakes are scattered by up to 32 sideways, while their height is exactly that of the
        // source.
        EXPECT_LE(std::abs(p.pos[0] - expect[0]), 32);
        EXPECT_EQ(p.pos[1], expect[1]);
        EXPECT_LE(std::abs(p.pos[2] - expect[2]), 32);
        EXPECT_EQ(p.vy, 16);
    }
}

TEST_F(TowerArkanTest, HisSnowFallsFromHisMarkedVertex) { SnowFrom(true); }

TEST_F(TowerArkanTest, WithoutAMarkedVertexHisSnowFallsWhereHeStands) { SnowFrom(false); }

TEST_F(TowerArkanTest, TheDeathScenePlaysTheSixLinesInOrderAndTravelsToTheVolcano)
{
    GameObject* d = Summit();
    if (!d) return;
    ASSERT_TRUE(Kill(d));
    ASSERT_NE(tst_Booked(twr_RunDragonDeath, 0), nullptr);
    const std::vector<std::string> said = Play(6000);
    EXPECT_EQ(said, (std::vector<std::string>{ "AS_ARKAN_A1TALK", "!AS_ARKAN_A2TALK", "!AS_ARKAN_T1TALK",
                                               "!AS_ARKAN_A3TALK", "!AS_ARKAN_T2TALK", "AS_ARKAN_ALTALK" }));
    // The key is looked up just as it was said, with any leading exclamation mark.
    for (const std::string& k : said) EXPECT_NE(dlg_FindText(k.c_str()), nullptr) << k;
    ASSERT_NE(twr_AwakenedArkan(), nullptr) << "the heart reached the ice";
    // The snow is given off from his draw function, so it depends on his being drawn and not on
    // his update.
    EXPECT_EQ(twr_AwakenedArkan()->draw, twr_EmitArkanSnow);
    const std::vector<std::string> quests = tst_Quests();
    for (const char* q : { "RESCUEARCAN+", "RESCUETALIS+" })
        EXPECT_NE(std::find(quests.begin(), quests.end(), q), quests.end()) << q;
    ASSERT_EQ(gTravels.size(), 1u);
    EXPECT_EQ(gTravels[0].region, 7);
    EXPECT_EQ(gTravels[0].map, 6);
    EXPECT_EQ(gTravels[0].entry, 0);
    // The travel lands on the volcano's map 6.
    for (const DataFile& f : rgnw_RegionFiles(vlcw_Archives(), { "VULCANO", vlcw_AddPictures, nullptr, vlcw_AddSounds,
                                                                  vlcw_Texts, vlcw_Rules, vlcw_SpeechPack }))
        Write(f.name, f.bytes);
    // The recorded request is now passed to the real map change. The volcano's files have to be
    // written before this, since the change loads from them.
    app_RequestMapChange(gTravels[0].region, gTravels[0].map, gTravels[0].entry, gTravels[0].heading);
    int frames = 0;
    while (frames < 3 && !app_ChangeMap()) frames++;
    ASSERT_LT(frames, 3);
    EXPECT_EQ(gRegionNumber, 7);
    EXPECT_EQ(gMapNumber, 6);
    EXPECT_NE(gLevelHeader, nullptr);
}

TEST_F(TowerArkanTest, AHeartLateAtTheIceIsWaitedForAndWithoutAFigureTheSceneGoesOn)
{
    GameObject* d = Summit();
    if (!d) return;
    ASSERT_TRUE(Kill(d));
    // Still flying when its walk time is up: the step asks again 100 ms later.
    twr_RunDragonDeath(3);
    EXPECT_NE(tst_Booked(twr_RunDragonDeath, 3), nullptr);
    EXPECT_EQ(tst_Booked(twr_RunDragonDeath, 4), nullptr);
    // Empties the bookings, so the checks after the second run see only what that run has booked.
    tim_Init();
    // The figure gone: on without him, and nobody to touch.
    twr_IcedBody()->flagsA |= ofa_REMOVED;
    // The pointer is cleared by hand as well, because no object update runs here that could do it.
    gIcedArkan.body = nullptr;
    twr_RunDragonDeath(3);
    EXPECT_EQ(tst_Booked(twr_RunDragonDeath, 3), nullptr);
    EXPECT_NE(tst_Booked(twr_RunDragonDeath, 4), nullptr);
    EXPECT_EQ(twr_AwakenedArkan(), nullptr);
}

TEST_F(TowerArkanTest, TouchingTheCubeBurstsItTheFigureGrowsAndALaterWakeStillWorks)
{
    if (!Summit()) return;
    GameObject* body = twr_IcedBody();
    GameObject* cube = twr_IceCube();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(cube, nullptr);
    // Stands for the hero's touch. The cube's own update only marks it for removal; the splinters
    // come when the object update carries the removal out.
    cube->flagsA |= ofa_TOUCHING;
    twr_UpdateIceCube(cube);
    EXPECT_TRUE(cube->flagsA & ofa_REMOVED);
    const int before = CountSplinters();
    obj_UpdateAll();   // its removal bursts it
    EXPECT_EQ(CountSplinters() - before, 8);
    // The pointer has to go with the cube, since its record is handed out again just below.
    EXPECT_EQ(gIcedArkan.cube, nullptr);
    EXPECT_EQ(body->radius, 2048);
    // Twice the 5120 that the figure had while the cube was whole.
    EXPECT_EQ(body->height, 10240);
    EXPECT_EQ(body->holdTimer, 160);
    // The cube's record taken by another object: the wake leaves it alone.
    GameObject* other = obj_Create(okd_PLAIN);
    ASSERT_EQ(other, cube) << "the record freed last is taken first";
    other->life = 777;
    GameObject* arkan = twr_WakeArkan();
    EXPECT_NE(arkan, nullptr);
    // A wake that still held the old pointer would have cut this life to 10, as it does to a
    // living cube.
    EXPECT_EQ(other->life, 777);
    EXPECT_EQ(twr_IcedBody(), nullptr);
}

TEST_F(TowerArkanTest, AWakeWithoutAFigureOnlyShortensTheCube)
{
    if (!Summit()) return;
    GameObject* cube = twr_IceCube();
    ASSERT_NE(cube, nullptr);
    // The first wake uses up the frozen figure, so the second one finds none, returns null and
    // creates nothing.
    ASSERT_NE(twr_WakeArkan(), nullptr);
    cube->life = LIFE_ENDLESS;
    const int before = gLiveCount;
    EXPECT_EQ(twr_WakeArkan(), nullptr);
    EXPECT_EQ(cube->life, 10);
    EXPECT_EQ(gLiveCount, before);
    // Shortened, it trembles about the figure's last place and bursts.
    twr_UpdateIceCube(cube);
    // Counted before the object updates, so that the difference is the burst alone. Three updates
    // are enough for the shortened life to run out.
    const int splinters = CountSplinters();
    for (int f = 0; f < 3; f++) obj_UpdateAll();
    EXPECT_EQ(CountSplinters() - splinters, 8);
}

TEST_F(TowerArkanTest, SplintersMeltIntoAPoolOverLandAndIntoNothingOverWater)
{
    if (!Summit()) return;
    const struct {
        i32 ground, water;
        // The three cases are no water at all, water level with the ground, and water 512 above
        // it. Level water already counts as water, so only the first leaves a pool.
        int pools;
    } cases[] = { { 0, NO_WATER, 1 }, { 0, 0, 0 }, { 0, 512, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.water);
        GameObject* s = obj_Create(okd_RIGID);
        ASSERT_NE(s, nullptr);
        // Placed right on the ground, so the splinter has landed and starts to melt at once.
        s->pos[1] = s->ground = c.ground;
        s->water = c.water;
        s->life = 511;
        s->scale[0] = s->scale[1] = s->scale[2] = 24;
        *reinterpret_cast<IceSplinterArea*>(s->area.raw) = {};
        s->behave = twr_UpdateIceSplinter;
        const int decals = gDecalCount;
        twr_UpdateIceSplinter(s);
        EXPECT_EQ(gDecalCount - decals, c.pools);
        if (c.pools) {
            // The newest decal is the last entry of the stack.
            const Decal* d = gDecalStack[gDecalCount - 1];
            EXPECT_EQ(d->colour[0], 0x20);
            EXPECT_EQ(d->colour[1], 0x40);
            EXPECT_EQ(d->colour[2], 0x80);
            EXPECT_EQ(d->blend, 1);
        }
        twr_UpdateIceSplinter(s);
        EXPECT_EQ(gDecalCount - decals, c.pools) << "once";
        // Melting: gone once a scale runs below zero.
        int frames = 0;
        // The two updates above took the scale from 24 to 8. The next brings it to 0, which still
        // counts as there, and the one after to -8, which clears the update function and ends the
        // loop.
        for (; frames < 10 && s->behave; frames++) twr_UpdateIceSplinter(s);
        EXPECT_EQ(frames, 2) << "8 a frame from 24, after the two frames above";
        EXPECT_EQ(s->life, 0);
        s->flagsA |= ofa_REMOVED;
    }
}

}   // namespace
