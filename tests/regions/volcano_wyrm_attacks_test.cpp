// The wyrm's five attacks as their frames: the bite that waits for the neck's breathing, the fireball
// with its bounces, the breath's sweep and its flames, the two torpedoes and the laser's ray.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "render/anim.h"
#include "tests/regions/volcano_wyrm_fixture.h"

namespace {

using namespace wyrm_fixture;

int gBeams;
void RecordBeam(const i32*, const i32*, Sprite*, i32, u32, i32, i32, u32, i32, i32, u32, i32*, u32, i32, i32) { gBeams++; }

class VolcanoWyrmAttacksTest : public VolcanoWyrmTest {
protected:
    VolcanoArcCalls savedArcs{};
    GameObject* body = nullptr;
    void SetUp() override
    {
        VolcanoWyrmTest::SetUp();
        savedArcs = gVolcanoArcCalls;
        gVolcanoArcCalls.drawBeam = RecordBeam;
        gBeams = 0;
        InZone(-1);
        body = Wyrm();
    }
    void TearDown() override
    {
        gVolcanoArcCalls = savedArcs;
        VolcanoWyrmTest::TearDown();
    }
    // The fight's frames until the attack ends (at most `most`); the frames played.
    int Until(int most)
    {
        int n = 0;
        while (gVolcanoWyrmFight.attack && n < most) body->behave(body), n++;
        return n;
    }
};

// The sensor is armed in the bite's first frame; the lunge waits until the breathing has died down.
TEST_F(VolcanoWyrmAttacksTest, TheBiteWaitsForThePulseWithItsSensorArmedFromTheFirstFrame)
{
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    for (int i = 0; i < 10; i++) body->behave(body);
    ASSERT_EQ(f.pulseAmplitude, 80);
    f.attack = 1;
    std::vector<int> stages;
    for (int i = 0; i < 40 && f.attack; i++) {
        body->behave(body);
        stages.push_back(f.biteStage);
        if (i == 0) {
            EXPECT_EQ(f.biteSensorOn, 1);
            EXPECT_EQ(f.wyrmJawOpen, 1);
            EXPECT_EQ(f.neckTracking, 0);
            EXPECT_EQ(f.reach, 0);
        }
        if (i == 10) {
            EXPECT_GT(f.reach, 204) << "the lunge";
        }
    }
    std::vector<int> expected(10, 0);
    expected.insert(expected.end(), 9, 1);
    ASSERT_GE(stages.size(), 20u);
    EXPECT_EQ(std::vector<int>(stages.begin(), stages.begin() + 19), expected);
    EXPECT_EQ(stages[19], 3);
    EXPECT_EQ(f.attack, 0);
    EXPECT_LE(f.reach, 204);
    EXPECT_EQ(f.biteSensorOn, 0);
    EXPECT_EQ(f.neckTracking, 1);
    EXPECT_EQ(f.pulseOn, 1);
    EXPECT_NE(f.voice, nullptr) << "\"VBOSS_ATTACK\"";
}

// The fireball leaves in the eighth frame; it bounces off walls five times and bursts in the next
// frame; reaching the hero it bursts at once.
TEST_F(VolcanoWyrmAttacksTest, TheFireballBouncesFiveTimesThenBurstsAndBurstsOnTheHeroAtOnce)
{
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    for (int shot = 0; shot < 2; shot++) {
        f.attack = 2;
        int frame = 0;
        while (Behaving(vlc_UpdateWyrmFireball).size() < size_t(shot + 1) && frame < 20) body->behave(body), frame++;
        EXPECT_EQ(frame, 8);
        EXPECT_EQ(f.attack, 0);
        EXPECT_EQ(f.wyrmJawOpen, 0);
    }
    std::vector<GameObject*> balls = Behaving(vlc_UpdateWyrmFireball);
    ASSERT_EQ(balls.size(), 2u);
    GameObject* b = balls[0];
    EXPECT_EQ(b->attack, rul_FindAttack("W_WYRM_FIRE"));
    EXPECT_EQ(b->speed, 600);
    EXPECT_EQ(b->contactMask, 3u);
    EXPECT_EQ(b->radius, 409);
    EXPECT_NE(b->visual.emitter->spawn, nullptr);
    f.aimOutside = 0;
    b->yaw = 0;
    const std::vector<u16> turns = { 3072, 0, 3072, 0, 3072 };
    for (int bounce = 0; bounce < 5; bounce++) {
        b->flagsA |= ofa_BLOCKED;
        b->behave(b);
        b->flagsA &= ~ofa_BLOCKED;
        EXPECT_FALSE(b->flagsA & ofa_REMOVED) << bounce;
        EXPECT_EQ(b->yaw, turns[bounce]) << bounce;
    }
    b->behave(b);
    EXPECT_TRUE(b->flagsA & ofa_REMOVED) << "the sixth frame after five bounces";
    GameObject* c = balls[1];
    c->flagsA |= ofa_TOUCHING;
    c->behave(c);
    EXPECT_TRUE(c->flagsA & ofa_REMOVED);
    // Turned by the aim outside the cone, a bounce heads for the hero.
    f.attack = 2;
    Until(20);
    GameObject* d = Behaving(vlc_UpdateWyrmFireball).at(0);
    f.aimOutside = 1;
    d->flagsA |= ofa_BLOCKED;
    d->behave(d);
    EXPECT_EQ(d->yaw, u16(ai_GetTargetHeading(d->pos, hero->pos)));
}

// The sweep moves the aim 96 a frame however long the frame; the breath ends at the far end of the line.
TEST_F(VolcanoWyrmAttacksTest, TheBreathSweepsAt96AFrameWhateverTheFrameStep)
{
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    std::set<i32> ends;
    for (int run = 0; run < 8; run++) {
        gFrameStep = run % 2 ? 8192 : 2048;
        hero->pos[0] = 135168, hero->pos[2] = 100000;
        f.attack = 3;
        i32 last[3] = { hero->pos[0], 0, hero->pos[2] };
        int frames = 0, full = 0;
        while (f.attack && frames < 2000) {
            body->behave(body);
            frames++;
            if (!f.attack) break;   // the end frees the aim, which follows the hero again
            const i32 dx = f.aim[0] - last[0], dz = f.aim[2] - last[2];
            EXPECT_LE(std::abs(dx), 96);
            EXPECT_LE(std::abs(dz), 96);
            full += std::abs(dx) == 96;
            last[0] = f.aim[0], last[2] = f.aim[2];
        }
        EXPECT_EQ(f.attack, 0);
        EXPECT_EQ(f.aimLocked, 0);
        EXPECT_EQ(last[2], 108544);
        EXPECT_EQ(f.aim[0], hero->pos[0]);
        EXPECT_EQ(f.loop, nullptr);
        EXPECT_GE(full, (149504 - 120832) / 96 - 1) << "the whole line at 96 a frame";
        ends.insert(last[0]);
    }
    EXPECT_EQ(ends, (std::set<i32>{ 120832, 149504 })) << "either end first";
}

// With no record free the breath makes no flames and still ends; with records, a flame every second
// frame.
TEST_F(VolcanoWyrmAttacksTest, WithThePoolExhaustedTheBreathMakesFewerFlames)
{
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    hero->pos[0] = 120832, hero->pos[2] = 108544;
    f.attack = 3;
    for (int i = 0; i < 40; i++) body->behave(body);
    const std::vector<GameObject*> flames = Behaving(vlc_UpdateWyrmFlame);
    EXPECT_GE(flames.size(), 15u);
    EXPECT_LE(flames.size(), 21u);
    int hurting = 0;
    for (GameObject* o : flames) hurting += o->typeMask == otm_HARMFUL;
    // The hit timer's 19 ticks run out within the two frames between flames at the nominal step.
    EXPECT_EQ(hurting, int(flames.size()));
    Until(2000);
    FillPool(0);
    const int before = int(Behaving(vlc_UpdateWyrmFlame).size());
    f.attack = 3;
    EXPECT_LT(Until(2000), 2000);
    EXPECT_EQ(int(Behaving(vlc_UpdateWyrmFlame).size()), before);
}

// After the eyes' charge two torpedoes leave seven frames apart, each aimed at the hero where he
// stands at its launch.
TEST_F(VolcanoWyrmAttacksTest, TheTorpedoesLeaveApartEachAimedAtTheHeroAtItsLaunch)
{
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    f.attack = 4;
    std::vector<int> launches;
    std::vector<i32> glows;
    for (int frame = 0; frame < 60 && f.attack; frame++) {
        const size_t before = Behaving(vlc_UpdateWyrmTorpedo).size();
        body->behave(body);
        glows.push_back(f.eyeGlow);
        if (Behaving(vlc_UpdateWyrmTorpedo).size() > before) {
            launches.push_back(frame);
            GameObject* t = Behaving(vlc_UpdateWyrmTorpedo).back();
            EXPECT_EQ(t->yaw, u16(ai_GetTargetHeading(t->pos, hero->pos)));
            EXPECT_EQ(t->attack, rul_FindAttack("W_WYRM_GLOW"));
            hero->pos[0] += 20000;   // the second one looks for him anew
        }
    }
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0], 15);
    EXPECT_EQ(launches[1] - launches[0], 7);
    EXPECT_EQ(f.attack, 0);
    EXPECT_EQ(f.eyeGlow, 200);
    EXPECT_NE(*std::max_element(glows.begin(), glows.end()), 200) << "the eyes pulse";
    GameObject* t = Behaving(vlc_UpdateWyrmTorpedo)[0];
    t->flagsA |= ofa_TOUCHING;
    gGlows.clear();
    t->behave(t);
    EXPECT_TRUE(t->flagsA & ofa_REMOVED);
    EXPECT_EQ(gGlows.size(), 1u);
}

// The laser's ray strikes where the hero stood when the charge began; the beams show only while it
// burns.
TEST_F(VolcanoWyrmAttacksTest, TheLaserStrikesWhereTheHeroStood)
{
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    const i32 stood[3] = { hero->pos[0], hero->pos[1], hero->pos[2] };
    f.attack = 5;
    std::vector<int> beams;
    GameObject* ray = nullptr;
    for (int frame = 0; frame < 60 && f.attack; frame++) {
        body->behave(body);
        if (frame == 0) hero->pos[0] += 9000;
        beams.push_back(gBeams);
        gBeams = 0;
        for (int i = 0; i < gLiveCount && !ray; i++)
            if (gCurrentLive[i]->attack == rul_FindAttack("W_WYRM_RAY")) ray = gCurrentLive[i];
    }
    EXPECT_EQ(f.attack, 0);
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->pos[0], stood[0]);
    EXPECT_EQ(ray->pos[2], stood[2]);
    EXPECT_EQ(ray->radius, 409);
    EXPECT_LE(ray->life, 120);
    std::vector<int> drawn;
    for (int b : beams) drawn.push_back(b);
    // Charge frames without beams, then two a frame while it burns, then none while the eyes cool.
    const auto first = std::find(drawn.begin(), drawn.end(), 2);
    ASSERT_NE(first, drawn.end());
    EXPECT_EQ(first - drawn.begin(), 6);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 2), 8);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 0) + 8, int(drawn.size()));
}

}   // namespace
