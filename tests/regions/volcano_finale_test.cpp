// The outer volcano's scenes on the canyon tests' small fixture map: the arrival, the Old One's
// scene with his shield, beam and flashes, the vision and the finale with Arkan, each played out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/volcano/volcano.h"
#include "render/particle.h"
#include "render/light.h"
#include "shell/modes.h"
#include "tests/regions/volcano_script_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/script.h"
#include "world/scriptmove.h"

namespace {

using Lines = std::vector<std::string>;

// Starts each scene by calling its routine with a step number and then plays frames, in which the
// routine's booked steps and the conversations run, until nothing is left. The lines said, the
// story values, the poses and the requested map changes are then compared. The scenes keep their
// figures and effects in gVolcanoScene, so it is cleared before and after each test. Shield, beam
// and flash are also driven by hand, one update or draw at a time, where exact frame counts
// matter. Map changes end in a recorder, so that a scene can ask for one without leaving the
// fixture map.
const i32 kShieldPoint[3] = { 125931, 6144, 179998 };
// Where Arkan is put for the finale.
const i32 kMeeting[3] = { 221982, 10752, 55418 };
// Where the hero is walked to when Arkan sends him back.
const i32 kLeave[3] = { 222208, 10752, 64512 };

// One requested map change, with its fields in the order of the request's arguments.
struct Travel {
    int region, map, entry, heading;
};
// Kept outside the fixture, because the recorder is a plain function pointer and can't reach a
// test's members.
std::vector<Travel> sTravels;
void RecordTravel(int region, int map, int entry, int heading) { sTravels.push_back({ region, map, entry, heading }); }

class VolcanoFinaleTest : public volcano_script::VolcanoScriptTest {
protected:
    void (*savedRequest)(int, int, int, int) = nullptr;

    void SetUp() override
    {
        Load(6, {}, {});
        // Without a loaded level the rest of the set-up has nothing to stand on, and a fatal
        // failure in Load doesn't end this function by itself.
        if (HasFatalFailure()) return;
        lgt_Init();
        prt_Init();
        gVolcanoScene = {};
        gVolcanoArkanPose = 0;
        OwnStats();
        Hero(120000, 0, 180000);
        sTravels.clear();
        savedRequest = gScriptCalls.requestMapChange;
        // From here on a scene's travel is only noted; the real handler is kept in savedRequest
        // for TearDown.
        gScriptCalls.requestMapChange = RecordTravel;
    }
    void TearDown() override
    {
        gScriptCalls.requestMapChange = savedRequest;
        VolcanoScriptTest::TearDown();
        lgt_Init();
        prt_Init();
        gVolcanoArkanPose = 0;
        gVolcanoScene = {};
    }
    // A shown figure of that name at the point.
    static GameObject* At(const char* name, const i32 at[3])
    {
        GameObject* o = Shown(name);
        for (int k = 0; k < 3; k++) o->pos[k] = at[k];
        return o;
    }
    // The three figures of map 6, the Old One hidden as the set-up leaves him.
    void Figures()
    {
        const i32 talis[3] = { 119000, 4096, 181000 }, old[3] = { 118000, 4096, 178000 };
        At("TALIS", talis);
        At("OLDONE", old)->flagsA |= ofa_HIDDEN;
        At("ARCAN", kShieldPoint);
    }
    // Plays the scene out frame by frame; the poses Arkan is given, in order.
    static std::vector<int> PlayWatchingArkan(Lines* said)
    {
        std::vector<int> poses;
        // The limit ends the loop for a scene that never comes to rest; the compare of its lines
        // then fails instead of the test hanging.
        for (int f = 0; f < 20000; f++) {
            const Lines keys = tst_PlayOut(1);
            said->insert(said->end(), keys.begin(), keys.end());
            if (poses.empty() || poses.back() != gVolcanoArkanPose) poses.push_back(gVolcanoArkanPose);
            bool pending = false;
            for (const DelayedCall& c : gDelayedCalls) pending |= c.routine != nullptr;
            // Both have to be empty: a conversation can be waiting with no call booked, and a call
            // can be booked while nobody speaks.
            if (!pending && gConversationQueue.count == 0) break;
        }
        return poses;
    }
};

// Compared as a whole, so the order, the number of lines and the leading exclamation marks all
// count.
const Lines kArrivalLines = {
    "ASARRIVE_TALIS1TALK", "ASARRIVE_QH1TALK",    "ASARRIVE_KHAN1TALK", "ASARRIVE_TALIS2TALK",
    "!ASARRIVE_KHAN2TALK", "ASARRIVE_TALIS3TALK", "!ASARRIVE_QH2TALK",  "ASARRIVE_TALIS4TALK"
};
const Lines kOldOneLines = { "ASNAPP_TALIS1TALK", "ASNAPP_KHAN1TALK",  "ASNAPP_OLD1TALK",  "!ASNAPP_KHAN2TALK",
                             "ASNAPP_OLD2TALK",   "ASNAPP_TALIS2TALK", "!ASNAPP_OLD3TALK", "!ASNAPP_KHANLASTTALK" };

TEST_F(VolcanoFinaleTest, TheArrivalPlaysOnceToItsEnd)
{
    Figures();
    vlc_RunArrival(0);
    // Set by the first step, before a line is said, and not at the scene's end.
    EXPECT_EQ(gVolcanoState.arrivalSeen, 1);
    EXPECT_TRUE(InCutScene());
    EXPECT_EQ(gVolcanoScene.talis, obj_FindByName("TALIS", 0));
    EXPECT_EQ(tst_PlayOut(), kArrivalLines);
    EXPECT_FALSE(InCutScene());
}

TEST_F(VolcanoFinaleTest, TheOldOneComesTakesTalisAndVanishes)
{
    Figures();
    GameObject* talis = obj_FindByName("TALIS", 0);
    GameObject* old = obj_FindByName("OLDONE", 0);
    vlc_RunOldOneScene(0);
    EXPECT_EQ(gVolcanoState.oldOneSceneDone, 1);
    EXPECT_EQ(gVolcanoScene.oldOne, old);
    // Read before playing on, since later fades move the same point; by the end it lies on the
    // hero.
    EXPECT_EQ(gVolcanoFlashPoint[0], talis->pos[0]) << "the first fade jumps to Talis";
    Lines said;
    const std::vector<int> poses = PlayWatchingArkan(&said);
    EXPECT_EQ(said, kOldOneLines);
    // The pose is back at 0 once the scene is over.
    EXPECT_EQ(poses, (std::vector<int>{ 0, 1, 2, 0 }));
    // Nothing draws the figures in this loop, so the vanishing flash never reaches the end at
    // which it would hide him and give its callback back.
    EXPECT_FALSE(old->flagsA & ofa_HIDDEN) << "shown in his flash";
    EXPECT_EQ(talis->draw, static_cast<ObjectCallback>(vlc_DrawSpiritFlash));
    EXPECT_EQ(old->draw, static_cast<ObjectCallback>(vlc_DrawSpiritFlash)) << "the second vanishing flash";
    GameObject* shield = gVolcanoScene.shield;
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->behave, vlc_UpdatePlasmaShield);
    // Only the mark is set here. The shrinking needs the removal callback and the shield's own
    // updates, which the next tests run by hand.
    EXPECT_TRUE(shield->flagsA & ofa_REMOVED) << "marked at step 240";
    EXPECT_NE(shield->light, nullptr);
    int beams = 0;
    for (int i = 0; i < gLiveCount; i++) beams += gCurrentLive[i]->behave == vlc_UpdatePullBeam;
    // The beam is still alive because its update isn't run while the scene is played this way.
    EXPECT_EQ(beams, 1);
    EXPECT_EQ(gVolcanoFlashPoint[0], hero->pos[0]) << "the last fade jumps to the hero";
    EXPECT_FALSE(InCutScene());
}

TEST_F(VolcanoFinaleTest, WithTheObjectPoolFullTheSceneRunsOnWithoutShieldOrBeam)
{
    Figures();
    // Creates until the pool gives null, so that the scene's own requests for objects fail.
    while (obj_Create(okd_EFFECT)) {}
    vlc_RunOldOneScene(0);
    Lines said;
    PlayWatchingArkan(&said);
    EXPECT_EQ(said, kOldOneLines);
    EXPECT_EQ(gVolcanoScene.shield, nullptr);
    EXPECT_FALSE(InCutScene());
    // Without the Old One there is no shield to make and no flash to give.
    Fresh();
    // Steps 130, 200 and 235 are the ones that need the Old One: the shield, the beam and the
    // flash. With no figure there they must pass quietly.
    vlc_RunOldOneScene(130);
    vlc_RunOldOneScene(200);
    vlc_RunOldOneScene(235);
    EXPECT_EQ(gVolcanoScene.shield, nullptr);
}

// The shield made at the Old One's place on the shield point, run until it pulses.
static GameObject* PulsingShield()
{
    vlc_RunOldOneScene(130);
    GameObject* s = gVolcanoScene.shield;
    if (!s) return nullptr;
    for (int f = 0; f < 100 && vlc_Area<VolcanoShieldArea>(s)->state != 5; f++) vlc_UpdatePlasmaShield(s);
    return s;
}

TEST_F(VolcanoFinaleTest, TheShieldRemovedAtTwoFortyShrinksTwentyAFrameAndGoesBelowEightyOne)
{
    At("OLDONE", kShieldPoint);
    GameObject* s = PulsingShield();
    ASSERT_NE(s, nullptr);
    VolcanoShieldArea& a = *vlc_Area<VolcanoShieldArea>(s);
    ASSERT_EQ(a.state, 5);
    GameObject* dome = a.dome;
    ASSERT_NE(dome, nullptr);
    EXPECT_GE(dome->scale[0], 1024);
    // The pulse moves the scale, so the shrink is counted from the value it has at this moment.
    const u16 full = dome->scale[0];
    vlc_RunOldOneScene(240);
    ASSERT_TRUE(s->flagsA & ofa_REMOVED);
    // The first call takes the removed mark off again and sets state 6, so the shield lives on
    // until it has shrunk.
    s->onRemove(s);   // as the object manager does
    EXPECT_FALSE(s->flagsA & ofa_REMOVED) << "the first removal only starts the shrink";
    EXPECT_EQ(a.state, 6);
    int frames = 0;
    while (!(s->flagsA & ofa_REMOVED) && frames < 200) {
        vlc_UpdatePlasmaShield(s);
        frames++;
        if (!(s->flagsA & ofa_REMOVED)) {
            EXPECT_EQ(dome->scale[0], full - 20 * frames);
        }
    }
    // From 1024, for example, 47 frames leave 84, which is not yet below 81, and the 48th leaves
    // 64: (1024 - 81) / 20 + 1 = 48.
    EXPECT_EQ(frames, (full - 81) / 20 + 1);
    EXPECT_LT(dome->scale[0], 81);
    EXPECT_TRUE(dome->flagsA & ofa_REMOVED);
    // In the second call the mark must stay, or the shield would never leave the object list.
    s->onRemove(s);
    EXPECT_TRUE(s->flagsA & ofa_REMOVED) << "a shrunk shield stays removed";
}

TEST_F(VolcanoFinaleTest, AShieldWithoutItsLightOrDomePulsesAndGoesAtOnceWhenRemoved)
{
    At("OLDONE", kShieldPoint);
    const i32 at[3] = { 0, 0, 0 };
    // Uses up the lights before the shield is made, so that it has to do without one.
    while (lgt_Create(at, 0, 1024, 1024, 0)) {}
    vlc_RunOldOneScene(130);
    GameObject* s = gVolcanoScene.shield;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->light, nullptr);
    VolcanoShieldArea& a = *vlc_Area<VolcanoShieldArea>(s);
    vlc_UpdatePlasmaShield(s);
    vlc_UpdatePlasmaShield(s);
    ASSERT_EQ(a.state, 3);
    // Filled only now: the shield itself needed an object, and its dome is made by the next
    // update.
    while (obj_Create(okd_EFFECT)) {}
    vlc_UpdatePlasmaShield(s);
    EXPECT_EQ(a.dome, nullptr);
    vlc_UpdatePlasmaShield(s);
    EXPECT_EQ(a.state, 5) << "nothing to grow";
    vlc_UpdatePlasmaShield(s);
    s->flagsA |= ofa_REMOVED;
    s->onRemove(s);
    EXPECT_EQ(a.state, 6);
    // With no dome to shrink, a single update is enough to finish the removal.
    vlc_UpdatePlasmaShield(s);
    EXPECT_TRUE(s->flagsA & ofa_REMOVED);
}

TEST_F(VolcanoFinaleTest, ABeamReachesTalisAndPullsHerBackToTheOldOne)
{
    // Both figures share x and height and stand 8000 apart in z, so the beam runs along one axis.
    const i32 talisAt[3] = { 118000, 4096, 186000 }, oldAt[3] = { 118000, 4096, 178000 };
    GameObject* talis = At("TALIS", talisAt);
    At("OLDONE", oldAt);
    vlc_RunOldOneScene(200);
    GameObject* b = nullptr;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == vlc_UpdatePullBeam) b = gCurrentLive[i];
    ASSERT_NE(b, nullptr);
    VolcanoPullBeamArea& a = *vlc_Area<VolcanoPullBeamArea>(b);
    // 1433 above the 4096 she stands at.
    EXPECT_EQ(a.target[1], 5529);
    EXPECT_EQ(b->speed, 500);
    // A plain step of 500 would leave it 200 short, so the update has to set it onto the target
    // itself.
    b->pos[2] = a.target[2] - 700;   // nearly there
    vlc_UpdatePullBeam(b);
    EXPECT_EQ(a.state, 2);
    EXPECT_EQ(b->pos[2], a.target[2]);
    vlc_UpdatePullBeam(b);
    EXPECT_EQ(a.state, 3);
    EXPECT_EQ(talis->speed, 80);
    EXPECT_EQ(b->yaw, 0) << "back along -z to the Old One";
    // One update from here ends the pull. It must also stop Talis, who would otherwise keep the
    // speed of 80 the beam gave her.
    b->pos[2] = a.start[2] + 2049;
    vlc_UpdatePullBeam(b);
    EXPECT_TRUE(b->flagsA & ofa_REMOVED);
    EXPECT_EQ(talis->speed, 0);
}

TEST_F(VolcanoFinaleTest, AnAppearingFlashEndsAtTwoFiftyAndAVanishingOneHidesAtTen)
{
    const struct {
        int start;
        // Both counts fit a step of 8 tested before it is taken: 8 x 31 = 248 is under 250 and 8 x
        // 32 = 256 is not, while 255 - 8 x 31 = 7 is under 10.
        int calls;   // draws until the flash takes its callback back
        bool hidden;
    } cases[] = { { VLC_FLASH_APPEAR, 33, false }, { VLC_FLASH_VANISH, 32, true } };
    for (const auto& c : cases) {
        Fresh();
        const i32 at[3] = { 4096, 1024, 4096 };
        GameObject* f = At("OLDONE", at);
        f->flagsA |= ofa_SHADOW;
        // Called with a number, it only sets the starting level; the callback has to be hung on
        // the figure separately.
        vlc_DrawSpiritFlash(c.start);
        EXPECT_EQ(gVolcanoScene.flashLevel, c.start == VLC_FLASH_APPEAR ? 0 : 255);
        f->draw = vlc_DrawSpiritFlash;
        int calls = 0;
        while (f->draw && calls < 100) {
            f->draw(f);
            calls++;
            if (f->draw) {
                EXPECT_EQ(f->flagsA & 0x44, 0x44u) << c.start;
            }
        }
        EXPECT_EQ(calls, c.calls) << c.start;
        // Both bits are held while the flash runs. An appearing figure loses them at the end, and
        // a vanished one keeps them.
        EXPECT_EQ(f->flagsA & 0x44, c.hidden ? 0x44u : 0u) << c.start;
        EXPECT_EQ((f->flagsA & ofa_HIDDEN) != 0, c.hidden) << c.start;
        EXPECT_FALSE(f->flagsA & ofa_SHADOW) << c.start;
        if (c.hidden) {
            EXPECT_EQ(gVolcanoScene.flashLevel, 0);
        }
    }
}

// --- The vision and the finale ------------------------------------------------------------------

TEST_F(VolcanoFinaleTest, TheVisionShowsItsMovieAndTravelsToMapFour)
{
    gMapNumber = 3;
    // The vision is entered from within a cut scene and closes it itself, as the check after the
    // travel shows.
    cam_BeginCutScene();
    vlc_RunVision(1);
    EXPECT_EQ(tst_PlayOut(), Lines{ "!ODRICK_POSTVISION" });
    ASSERT_EQ(sTravels.size(), 1u);
    EXPECT_EQ(sTravels[0].region, 7);
    EXPECT_EQ(sTravels[0].map, 4);
    EXPECT_EQ(sTravels[0].entry, 0);
    EXPECT_FALSE(InCutScene());
    vlc_RunVision(6);
    vlc_RunVision(0);
    EXPECT_EQ(tst_PlayOut(), Lines{}) << "steps outside 1..5 do nothing";
}

TEST_F(VolcanoFinaleTest, TheFinaleTalksOnceThenDecidesByTheRiddleAndTheStardust)
{
    const Lines talk = { "!ASFINAL_QH1TALK",   "!ASFINAL_KHAN1TALK", "!ASFINAL_QH2TALK",
                         "!ASFINAL_KHAN2TALK", "!ASFINAL_QH3TALK",   "ASFINAL_KHAN3TALK" };
    // Arkan asks about the riddle first: below stage 5 he gives the GETLOC answer, with or without
    // stardust. Only at stage 5 does the dust decide. A talk already held leaves out the six
    // opening lines.
    const struct {
        u8 talked, stage;
        int dust;
        const char* answer;
        bool travels;
    } cases[] = {
        { 0, 5, 2, "!ASFINAL_KHAN_DONE", true },     { 1, 5, 1, "!ASFINAL_KHAN_DONE", true },
        { 1, 5, 0, "!ASFINAL_KHAN_GETDUST", false }, { 1, 4, 1, "!ASFINAL_KHAN_GETLOC", false },
        { 0, 0, 0, "!ASFINAL_KHAN_GETLOC", false },
    };
    for (const auto& c : cases) {
        Fresh();
        gMapNumber = 8;
        At("ARCAN", kMeeting);
        gVolcanoState.finalTalkStarted = c.talked;
        gVolcanoState.guardianStage = c.stage;
        if (c.dust) inv_AddItem("Q_STARDUST", c.dust);
        vlc_RunFinale(0);
        Lines expected = c.talked ? Lines{} : talk;
        expected.push_back(c.answer);
        if (c.travels) expected.push_back("!ASFINAL_QHLASTTALK");
        const DelayedCall* walkBack = nullptr;
        Lines said;
        for (int f = 0; f < 20000; f++) {
            const Lines keys = tst_PlayOut(1);
            said.insert(said.end(), keys.begin(), keys.end());
            // The booking exists only for part of the scene, so it is looked for in each frame.
            // The pointer is later compared with null and not read, as its slot may be free again
            // by then.
            if (!walkBack) walkBack = tst_Booked(vlc_RunFinale, 201);
            bool pending = false;
            for (const DelayedCall& d : gDelayedCalls) pending |= d.routine != nullptr;
            if (!pending && gConversationQueue.count == 0) break;
        }
        EXPECT_EQ(said, expected) << int(c.talked) << " " << int(c.stage) << " " << c.dust;
        EXPECT_EQ(gVolcanoState.finalTalkStarted, 1);
        // One stardust is taken, not the whole stock: of two, one is left.
        EXPECT_EQ(inv_GetCount("Q_STARDUST"), c.travels ? c.dust - 1 : c.dust);
        EXPECT_FALSE(InCutScene());
        if (c.travels) {
            ASSERT_EQ(sTravels.size(), 1u);
            EXPECT_EQ(sTravels[0].region, 8);
            EXPECT_EQ(sTravels[0].map, 6);
            EXPECT_EQ(sTravels[0].entry, 0);
            EXPECT_EQ(walkBack, nullptr);
        } else {
            EXPECT_TRUE(sTravels.empty());
            EXPECT_NE(walkBack, nullptr) << "the hero walks back to the leave point";
        }
    }
}

TEST_F(VolcanoFinaleTest, TheHeroWalksBackToTheLeavePoint)
{
    gMapNumber = 8;
    vlc_RunFinale(200);
    const ScriptedMove* walk = nullptr;
    // A move without a target point is passed over, so that only the walk itself is found.
    for (const ScriptedMove& m : gScriptedMoves)
        if (m.object == hero && m.target[0] != SMV_NO_POINT) walk = &m;
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->target[0], kLeave[0]);
    EXPECT_EQ(walk->target[2], kLeave[2]);
}

}   // namespace
