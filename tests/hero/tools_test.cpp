// Tools: the bomb's fuse, digits and blast, the radar's lock, the claw out and back, latched and
// pulling, and the recharge ring with its timers.
#include "hero/tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hero/commands.h"
#include "platform/renderstate.h"
#include "render/digits.h"
#include "render/light.h"
#include "render/particle.h"
#include "render/prim.h"
#include "tests/hero/combat_fixture.h"
#include "tests/support/anim_tail.h"
#include "tests/support/packet_decoder.h"
#include "ui/compass.h"
#include "world/camera.h"
#include "world/objeffect.h"
#include "world/objtype.h"

namespace {

// Runs the hero's tools on a flat test level, with a fresh hero for each test. The base SetUp
// comes first, then the animation data is loaded again with the bomb, blast, cape, icon and claw
// string added, and only then is the hero created. Tools keep their state in globals
// (gToolRecharge, gClaw, gHeroClawHold, the radar pair), so SetUp and TearDown both reset it.
class ToolsTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        std::vector<AnimSetDesc> sets = HeroSets();
        sets.push_back({ "BOMB", { { "BOMB", 0, 1, 0 } }, { spw_Frame(1, 0, 96, 16, 16, 0) } });
        sets.push_back({ "EXPLOSIONS", { { "EXPLO", 0, 1, ANIM_HOLD } }, { spw_Frame(1, 16, 96, 16, 16, 2) } });
        std::vector<SpriteDesc> sprites = { { "PARTICLE_BLOB", spw_Sprite(0, 0, 0, 16, 16) },
                                            { "ODRICK_CAPE", spw_Sprite(0, 0, 64, 64, 32) },
                                            { "ICONS_CLOSED", spw_Sprite(2, 64, 32, 32, 32, 3) },
                                            { "FX_CLAWSTRING", spw_Sprite(0, 96, 0, 32, 8) } };
        anm_CleanUp();
        ASSERT_TRUE(tst_LoadAnimTail(sprites, sets));
        obj_ResetAll();
        hero_Create();
        // Read only after hero_Create, since obj_ResetAll has just emptied the object list.
        GameObject* h = gHero;
        h->pos[0] = h->pos[2] = kCentre;
        h->pos[1] = h->ground = kGround;
        h->water = NO_WATER;
        h->hitPoints = 10;
        h->yaw = 0;
        // Appended to the rules already set up. The blast test rests on the fixed 3: ten hit
        // points go down to seven.
        gAttackRules[gAttackRuleCount++] = rulw_Attack("W_BOMB", 0x20003, 0x20003, 0);   // always 3
        glw_Init();
        dig_Init();
        ren_Init();
        tool_Init();
        gRadarTimer = gRadarState = 0;
    }
    void TearDown() override
    {
        obj_ResetAll();
        gHeroClawHold = 0;
        gHeroSpeedBoots = 0;
        gRadarTimer = gRadarState = 0;
        tool_Init();
        // A claw test that stops at a failed ASSERT during the pull leaves mode_SEQUENCE set. The
        // cut scene is ended here so that the next test starts in plain play.
        if (gGameMode & mode_SEQUENCE) cam_EndCutScene();
        CombatTest::TearDown();
    }
    // One call is one game frame for the objects. It does not draw the ring, so the recharge
    // timers stand still however often it runs.
    static void Frame() { obj_UpdateAll(); }
    // The tests keep raw object pointers past removal, so they ask the kind and the flag instead
    // of expecting a null pointer.
    static bool Live(const GameObject* o) { return o->kind != 0 && !(o->flagsA & ofa_REMOVED); }
    // A fixed grapple point `ahead` units in front of the hero's hand, at its height.
    static GameObject* GrapplePoint(i32 ahead)
    {
        GameObject* g = obj_Create(okd_RIGID);
        g->typeMask = 0x100000;
        g->radius = 512;
        g->height = 0;   // aimed at its centre
        g->range = 0;
        g->pos[0] = gHero->pos[0];
        g->pos[1] = gHero->pos[1] + 2048;
        // With yaw 0 the hero faces negative z. The hand is 1638 in front of him and 2048 up, so
        // `ahead` is the distance from the hand and not from the hero's centre.
        g->pos[2] = gHero->pos[2] - 1638 - ahead;
        Frame();   // new in this frame, active in the next
        Frame();
        return g;
    }
    static std::vector<std::string> RingPackets(int x, int y)
    {
        // Emptied first so that the decoded list holds the ring's packets alone. Drawing also runs
        // the timers: in plain play each call takes 16 off the one that is counting.
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        tool_DrawRecharge(x, y);
        return pkd_DecodeBuckets();
    }
};

// --- the bomb -----------------------------------------------------------------------------------

TEST_F(ToolsTest, BombCountsThreeToZeroAboutHalfASecondApartThenBlows)
{
    GameObject* bomb = tool_ThrowBomb(gHero, 0);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->area.bomb.fuse, 896);
    EXPECT_EQ(bomb->pos[2], gHero->pos[2] - 512);
    EXPECT_EQ(bomb->fallSpeed, -9600);
    // Timer 0 runs down first and timer 1 waits for it. At 16 a draw that is 60 draws and then 15,
    // so 75 pass before timer 1 reaches zero.
    EXPECT_EQ(gToolRecharge[0], 960);
    EXPECT_EQ(gToolRecharge[1], 240);
    std::vector<int> values, frames;
    int blastFrame = -1;
    for (int frame = 1; frame <= 80 && blastFrame < 0; frame++) {
        Frame();
        SmartDigit* d = bomb->digits;
        // A life of 1520 marks a number that appeared in this very frame, so each one is counted
        // once.
        if (d && d->life == 1520) {   // a fresh number
            values.push_back(d->value);
            frames.push_back(frame);
            EXPECT_EQ(d->rise, 768);
            EXPECT_EQ(d->width, 1024);
            d->life = 1;   // the next tick shows on its own
        }
        // The blast hides the bomb but does not remove it at once, because the object still
        // carries the fading light. ofa_NODRAW is therefore the sign that it went off.
        if (bomb->flagsA & ofa_NODRAW) blastFrame = frame;
    }
    EXPECT_EQ(values, (std::vector<int>{ 3, 2, 1, 0 }));
    ASSERT_EQ(frames.size(), 4u);
    // Three gaps of 256 use up 768 of the 896, so the 3 appears about 128 units into the fuse,
    // near frame 8, and not at the throw.
    for (size_t i = 1; i < frames.size(); i++) {
        EXPECT_GE(frames[i] - frames[i - 1], 15);   // 256 / 17 frames: 0.50 to 0.53 s at 30 Hz
        EXPECT_LE(frames[i] - frames[i - 1], 16);
    }
    EXPECT_EQ(blastFrame, frames.back());   // the 0 shows as it goes off
    EXPECT_NEAR(blastFrame, 53, 1);         // 896 / 17
}

TEST_F(ToolsTest, BlastHurtsTheHeroBesideItAndLeavesAFadingLight)
{
    GameObject* bomb = tool_ThrowBomb(gHero, 0);
    ASSERT_NE(bomb, nullptr);
    int frames = 0;
    while (!(bomb->flagsA & ofa_NODRAW) && frames++ < 80) Frame();
    EXPECT_EQ(gHero->hitPoints, 7);
    EXPECT_EQ(gRefPoint[0], bomb->pos[0]);
    EXPECT_EQ(gRefPoint[2], bomb->pos[2]);
    ASSERT_NE(bomb->light, nullptr);
    EXPECT_EQ(bomb->light->intensity, 4096);
    Frame();
    EXPECT_EQ(bomb->light->intensity, 4096 - 224);
    // 4096 at 224 a frame is used up in 19 frames, so 20 more are enough.
    for (int i = 0; i < 20 && Live(bomb); i++) Frame();
    EXPECT_FALSE(Live(bomb));   // gone once its light is out
}

TEST_F(ToolsTest, NoBombFromABoxTop)
{
    gHero->flagsB |= hfb_ONBOX;
    EXPECT_EQ(tool_ThrowBomb(gHero, 0), nullptr);
    // A refused throw must cost nothing: the timer keeps its zero.
    EXPECT_EQ(gToolRecharge[1], 0);
    gHero->flagsB &= ~hfb_ONBOX;
    gGameMode = mode_PLAY | mode_SEQUENCE;   // a scripted throw leaves the timers alone
    EXPECT_NE(tool_ThrowBomb(gHero, 1228), nullptr);
    EXPECT_EQ(gToolRecharge[1], 0);
    // Put back here because TearDown would otherwise see mode_SEQUENCE and end a cut scene that
    // never began.
    gGameMode = mode_PLAY;
}

// --- radar, boots and the timers ------------------------------------------------------------------

TEST_F(ToolsTest, AfterTheRadarNoToolForFortySecondsOfPlay)
{
    gHeroGear.tool = 2;
    gInputWord = in_TOOL;
    ASSERT_EQ(hero_ActionCommand(), 1);
    EXPECT_EQ(gRadarTimer, 14400);
    EXPECT_EQ(gRadarState, -1);
    int frames = 0;
    // The loop waits on timer 1, which stays at 4800 until timer 0 has run out. Drawing the ring
    // is what moves the time; the held button is tried before each draw and must be refused every
    // time.
    while (gToolRecharge[1] != 0 && frames < 5000) {
        EXPECT_EQ(hero_ActionCommand(), 0);
        tool_DrawRecharge(100, 100);
        frames++;
    }
    EXPECT_EQ(frames, 1200);   // (14400 + 4800) / 16
    EXPECT_EQ(hero_ActionCommand(), 1);
    gInputWord = 0;
}

TEST_F(ToolsTest, TimersRunOnlyWhileTheRingIsDrawnInPlainPlay)
{
    tool_UseSpeedBoots(gHero, 0);
    EXPECT_EQ(gHeroSpeedBoots, 4800u);
    for (int i = 0; i < 50; i++) Frame();   // no status bar
    EXPECT_EQ(gToolRecharge[0], 4800);
    struct {
        u32 mode, pause;
        i32 left;
    } cases[] = {
        { mode_PLAY | mode_MENU, 0, 4800 },
        { mode_PLAY, 1, 4800 },
        { mode_PLAY, 0, 4784 },
    };
    // Each case starts from what the last one left. The menu and the pause must keep 4800, and
    // only the third case takes off a step of 16.
    for (auto& c : cases) {
        gGameMode = c.mode, gPauseWord = c.pause;
        tool_DrawRecharge(100, 100);
        EXPECT_EQ(gToolRecharge[0], c.left);
    }
    gGameMode = mode_PLAY, gPauseWord = 0;
    // Less than one step is left: the timer stops at 0 instead of going to -6, and the missing 6
    // is not taken from timer 1.
    gToolRecharge[0] = 10;
    tool_DrawRecharge(100, 100);
    EXPECT_EQ(gToolRecharge[0], 0);
    EXPECT_EQ(gToolRecharge[1], 4800);   // the busy timer waits for the effect to run out
    tool_DrawRecharge(100, 100);
    EXPECT_EQ(gToolRecharge[1], 4784);
}

TEST_F(ToolsTest, RingIsAFanClippedToItsSquare)
{
    // 640 wide: radius 25, square half size 16. 1300 of 4096 elapsed: three triangles.
    gToolRecharge[0] = 4096 - 1300 + 16, gToolRechargeFull[0] = 4096;
    // The draw takes its 16 off before the fan is built, which is why 16 was added: 2812 becomes
    // 2796 left, and 4096 - 2796 gives 1300 elapsed.
    std::vector<std::string> lines = RingPackets(100, 100);
    ASSERT_EQ(lines.size(), 3u);
    // The centre's uv is the middle of the 32 by 32 icon at (64,32). The fan starts straight up
    // and goes clockwise, with a spoke at 512 (the square's corner), one at 1024 (straight right)
    // and the last at 1300, where it meets the right edge 7 pixels below the centre.
    const char* corners[] = { "xy=(100,100) uv=(80,48)", "xy=(100,84)", "xy=(116,84)", "xy=(116,100)", "xy=(116,107)" };
    for (int i = 0; i < 3; i++) {
        const std::string& l = lines[2 - i];   // the last pushed is drawn last
        SCOPED_TRACE(l);
        EXPECT_EQ(l.rfind("5 ", 0), 0u);
        EXPECT_NE(l.find("code=0x36"), std::string::npos);
        EXPECT_NE(l.find(corners[0]), std::string::npos);
        EXPECT_NE(l.find(corners[i + 1]), std::string::npos);
        EXPECT_NE(l.find(corners[i + 2]), std::string::npos);
        EXPECT_NE(l.find("rgb=128,128,128"), std::string::npos);
        EXPECT_NE(l.find("page=2/0"), std::string::npos);
        EXPECT_NE(l.find("clut=192"), std::string::npos);
    }
    // Busy: what is left, the other way round, then again in orange.
    gToolRecharge[0] = 0;
    // After the step 256 of 4096 is left, a sixteenth of a turn. That is one triangle, drawn
    // twice, hence two packets.
    gToolRecharge[1] = 256 + 16, gToolRechargeFull[1] = 4096;
    lines = RingPackets(100, 100);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("rgb=128,32,0"), std::string::npos);
    EXPECT_NE(lines[0].find("page=2/1"), std::string::npos);
    EXPECT_NE(lines[1].find("rgb=128,128,128"), std::string::npos);
    EXPECT_NE(lines[1].find("xy=(100,84)"), std::string::npos);
    EXPECT_NE(lines[1].find("xy=(94,84)"), std::string::npos);   // 256 to the left: 6.2 pixels
    gToolRecharge[1] = 0;
    EXPECT_TRUE(RingPackets(100, 100).empty());
}

// --- the claw -------------------------------------------------------------------------------------

TEST_F(ToolsTest, ClawWithNothingToHoldFliesOutComesBackAndTheHeroStands)
{
    i32 hand = gHero->pos[2] - 1638;
    tool_ThrowClaw(gHero, 0);
    EXPECT_EQ(gHeroClawHold, 1u);
    EXPECT_EQ(gHero->state, hst_HOLD);
    EXPECT_EQ(gToolRecharge[1], 288);
    EXPECT_TRUE(gControlLockReasons & 0x40);
    GameObject* claw = nullptr;
    // The claw is looked up among the live objects as the rigid one with a behaviour.
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave && gCurrentLive[i]->kind == okd_RIGID) claw = gCurrentLive[i];
    ASSERT_NE(claw, nullptr);
    EXPECT_EQ(claw->speed, 1365);
    EXPECT_EQ(claw->fallSpeed, 0);
    i32 farthest = 0;
    int frames = 0;
    while (Live(claw) && frames < 100) {
        Frame();
        frames++;
        if (hand - claw->pos[2] > farthest) farthest = hand - claw->pos[2];
    }
    // At 16 ticks a frame, 128 ticks are 8 frames, and 8 x 1365 is 10920. Out and back take twice
    // that, so the claw must be gone after 16 to 19 frames.
    EXPECT_GE(farthest, 10900);   // 128 ticks out at 1365 a frame
    EXPECT_LE(farthest, 10900 + 1365);
    EXPECT_GE(frames, 16);
    EXPECT_LE(frames, 19);
    EXPECT_EQ(gHeroClawHold, 0u);
    EXPECT_EQ(gHero->state, hst_STAND);
    EXPECT_FALSE(gControlLockReasons & 0x40);
}

TEST_F(ToolsTest, ClawLatchesAndPullsTheHeroAcross)
{
    GameObject* point = GrapplePoint(6000);
    i32 startZ = gHero->pos[2];
    tool_ThrowClaw(gHero, 0);
    // The grapple point is picked at the throw, before the claw has moved. gClaw.flying turns to
    // clf_LATCHED only when the claw gets there.
    ASSERT_EQ(gClaw.latched, point);
    // One counter serves all three waits, so 20, 40 and 80 are limits counted from the throw and
    // not from each stage.
    int frames = 0;
    while (gClaw.flying != clf_LATCHED && frames++ < 20) Frame();
    ASSERT_EQ(gClaw.flying, clf_LATCHED);
    EXPECT_EQ(gClaw.latchCountdown, 4095);
    EXPECT_GT(gGlowCount, 0);   // sparks
    while (!gClaw.pulling && frames++ < 40) Frame();
    ASSERT_TRUE(gClaw.pulling);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    EXPECT_EQ(gHero->state, hst_PULL);
    const i32 handPoint[3] = { gHero->pos[0], gHero->pos[1] + 2048, startZ - 1638 };
    // The hero has not moved yet when the pull begins, so the distance is measured from the hand's
    // place at the throw.
    EXPECT_EQ(gClaw.pullDistance, obj_GetDistance(handPoint, point->pos));
    while (gHeroClawHold && frames++ < 80) Frame();
    EXPECT_EQ(gHeroClawHold, 0u);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    EXPECT_EQ(gHero->state, hst_STAND);
    // t = 3800: the hand stops short of the point, the hero 1024 behind it, on the ground.
    i32 hand = startZ - 1638 - 6000 * 3800 / 4096;
    EXPECT_NEAR(gHero->pos[2], hand + 1024, 2);
    EXPECT_EQ(gHero->visual.sprite.anim.speed, 16);
    EXPECT_EQ(gHero->pos[1], kGround);
}

TEST_F(ToolsTest, RemovedGrapplePointEndsTheClaw)
{
    for (bool pulling : { false, true }) {
        SCOPED_TRACE(pulling);
        GameObject* point = GrapplePoint(4000);
        // The second round throws while the first throw's recharge is still running.
        // tool_ThrowClaw called directly does not look at the timers.
        tool_ThrowClaw(gHero, 0);
        int frames = 0;
        while ((pulling ? !gClaw.pulling : gClaw.flying != clf_LATCHED) && frames++ < 40) Frame();
        ASSERT_TRUE(gHeroClawHold);
        // The point goes away while gClaw.latched still refers to it, once with the claw holding
        // and once in mid-pull. Within two frames the hold, the hero's state and the sequence mode
        // must all be undone.
        obj_Free(point);
        Frame();
        Frame();
        EXPECT_EQ(gHeroClawHold, 0u);
        EXPECT_EQ(gHero->state, hst_STAND);
        EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    }
}

TEST_F(ToolsTest, PullOfNoDistanceEndsAtOnce)
{
    GrapplePoint(4000);
    tool_ThrowClaw(gHero, 0);
    int frames = 0;
    while (gClaw.flying != clf_LATCHED && frames++ < 20) Frame();
    // The grapple point is rigid as well, so here the claw is told apart by its onRemove handler.
    GameObject* claw = nullptr;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->onRemove) claw = gCurrentLive[i];
    ASSERT_NE(claw, nullptr);
    // With the base moved onto the claw, the pull has a length of zero. It must still finish, give
    // control back and leave the hero where he stood.
    for (int k = 0; k < 3; k++) gClaw.base[k] = claw->pos[k];   // latched right at the hand
    i32 heroPos[3] = { gHero->pos[0], gHero->pos[1], gHero->pos[2] };
    while (gHeroClawHold && frames++ < 40) Frame();
    EXPECT_EQ(gHeroClawHold, 0u);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    EXPECT_EQ(gHero->pos[2], heroPos[2]);
}

}   // namespace
