// The volcano's boss table, the small wyrm's volleys, fireballs and wreck, and the wyrm of map 4: its
// creation, the attack zones, the pool of hit points over its parts, the bar and its sound, the neck's
// first frames, the death run and the experience of its end.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "tests/regions/volcano_wyrm_fixture.h"

namespace {

using namespace wyrm_fixture;

TEST_F(VolcanoWyrmTest, TheBossTableHoldsTheWyrmsRowsAndReachesTheFactory)
{
    const CreatureRowCase rows[] = {
        { "V_WYRM", "", 37, 0, vlc_CreateWyrm, nullptr, nullptr },
        { "V_WYRM_EAR", "", 37, 0, nullptr, nullptr, nullptr },
        { "V_WYRM_HEAD", "", 37, 0, nullptr, nullptr, nullptr },
        { "VS_WYRM_EX", "", 37, 0, vlc_CreateSmallWyrm, nullptr, nullptr },
    };
    rgnt_ExpectCreatureRows(vlc_GetBossTable(), rows);
    // No creature row has these keys: crt_Create reaches the boss table.
    GameObject* small = crt_Create("VS_WYRM_EX", kAt, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->creatureId, 0xFFFF);
    EXPECT_EQ(small->behave, vlc_UpdateSmallWyrm);
    EXPECT_EQ(small->onDeath, vlc_OnSmallWyrmDeath);
    EXPECT_EQ(small->hitPoints, 30);
    EXPECT_EQ(vlc_GetBossTable()[3].rule, rul_FindCreature("V_WYRM_EX"));
    EXPECT_EQ(crt_Create("V_WYRM_EAR", kAt, nullptr), nullptr) << "the ears' row makes nothing by key";
    EXPECT_EQ(crt_Create("V_WYRM_HEAD", kAt, nullptr), nullptr);
    EXPECT_NE(crt_Create("V_WYRM", kAt, nullptr), nullptr);
}

// Outside its zones it never fires but its timer runs down, so stepping in brings a volley at once:
// three fireballs 96 ticks apart at rising heights, then the rule's pause.
TEST_F(VolcanoWyrmTest, TheSmallWyrmIsSilentOutsideItsZonesAndFiresAtOnceAfterAWait)
{
    GameObject* w = vlc_CreateBoss("VS_WYRM_EX", kAt, nullptr);
    ASSERT_NE(w, nullptr);
    InZone(-1);
    for (int f = 0; f < 100; f++) w->behave(w);
    EXPECT_TRUE(Behaving(vlc_UpdateSmallWyrmFireball).empty());
    EXPECT_EQ(rgn_Frame(w)->creature.attackTimer, -1600);
    InZone(3);
    std::vector<int> shots;
    std::vector<i32> heights;
    for (int f = 0; f < 50; f++) {
        const size_t before = Behaving(vlc_UpdateSmallWyrmFireball).size();
        if (f == 20) InZone(4);   // the second zone serves as well
        w->behave(w);
        const std::vector<GameObject*> now = Behaving(vlc_UpdateSmallWyrmFireball);
        if (now.size() == before) continue;
        shots.push_back(f);
        heights.push_back(now.back()->pos[1] - w->pos[1]);
    }
    EXPECT_EQ(shots, (std::vector<int>{ 0, 7, 14, 45 }));
    EXPECT_EQ(heights, (std::vector<i32>{ 1024, 3276, 4710, 1024 }));
    GameObject* a = Behaving(vlc_UpdateSmallWyrmFireball)[0];
    EXPECT_EQ(a->pos[0], w->pos[0] + 1024);
    EXPECT_EQ(a->pos[2], w->pos[2] - 1843) << "heading 0: ahead is -z";
    EXPECT_FALSE(a->flagsA & ofa_TERRAIN);
    EXPECT_EQ(a->attack, rul_FindAttack("W_WYRM_EX"));
}

// A fireball that reaches the hero hurts him and bursts into eight sparks in the same frame.
TEST_F(VolcanoWyrmTest, AFireballOnTheHeroHitsHimAndBurstsInOneFrame)
{
    GameObject* w = vlc_CreateBoss("VS_WYRM_EX", kAt, nullptr);
    ASSERT_NE(w, nullptr);
    InZone(3);
    w->behave(w);
    w->behave(w);   // the timer starts at 0, not below it
    GameObject* f = Behaving(vlc_UpdateSmallWyrmFireball).at(0);
    hero->hitPoints = 100;
    gContactTable[0].other = hero;
    f->firstContact = 0;
    f->contactCount = 1;
    f->flagsA |= ofa_TOUCHING;
    const int before = gLiveCount;
    f->behave(f);
    EXPECT_LT(hero->hitPoints, 100);
    EXPECT_TRUE(f->flagsA & ofa_REMOVED);
    EXPECT_FALSE(f->flagsA & (ofa_TOUCHING | ofa_CONTACTS | ofa_TERRAIN));
    EXPECT_EQ(gLiveCount, before + 8);
    EXPECT_EQ(Playing("VBOSS_BALLHIT"), 1);
    // A wall alone bursts it without a hit.
    w->behave(w);
    for (int i = 0; i < 10; i++) w->behave(w);
    GameObject* g = Behaving(vlc_UpdateSmallWyrmFireball).at(0);
    g->flagsA |= ofa_BLOCKED;
    hero->hitPoints = 100;
    g->behave(g);
    EXPECT_EQ(hero->hitPoints, 100);
    EXPECT_TRUE(g->flagsA & ofa_REMOVED);
}

// Far out it meets walls again; a fireball that stands still is never divided by.
TEST_F(VolcanoWyrmTest, AFireballMeetsWallsOnlyFarFromTheMouthAndAStillOneIsNotDividedBy)
{
    GameObject* w = vlc_CreateBoss("VS_WYRM_EX", kAt, nullptr);
    ASSERT_NE(w, nullptr);
    InZone(3);
    w->behave(w);
    w->behave(w);   // the timer starts at 0, not below it
    GameObject* f = Behaving(vlc_UpdateSmallWyrmFireball).at(0);
    f->life = 409600 / 600;
    f->behave(f);
    EXPECT_FALSE(f->flagsA & ofa_TERRAIN);
    f->life--;
    f->behave(f);
    EXPECT_TRUE(f->flagsA & ofa_TERRAIN);
    f->flagsA &= ~ofa_TERRAIN;
    f->speed = 0;
    f->behave(f);
    EXPECT_FALSE(f->flagsA & ofa_REMOVED);
}

// Killed with no record left for its explosion, it still leaves its wreck.
TEST_F(VolcanoWyrmTest, TheSmallWyrmLeavesItsWreckEvenWithoutAnExplosion)
{
    GameObject* w = vlc_CreateBoss("VS_WYRM_EX", kAt, nullptr);
    ASSERT_NE(w, nullptr);
    FillPool(1);
    ASSERT_EQ(gLiveCount, OBJECT_POOL_SIZE - 1);
    w->onDeath(w);
    EXPECT_TRUE(w->flagsA & ofa_REMOVED);
    GameObject* wreck = nullptr;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->kind == okd_RIGID && gCurrentLive[i] != w) wreck = gCurrentLive[i];
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->pos[0], w->pos[0]);
    EXPECT_EQ(wreck->ground, w->pos[1]);
    EXPECT_EQ(wreck->typeMask, 0u);
    EXPECT_EQ(wreck->behave, nullptr);
    EXPECT_TRUE(wreck->flagsB & ofb_IMMOVABLE);
    EXPECT_EQ(obj_Create(okd_LOGIC), nullptr) << "the wreck took the last record";
}

// Each zone draws from its own row; a bite while the aim lies outside the neck's cone is a fireball;
// the breath waits 3360 ticks, everything else 960.
TEST_F(VolcanoWyrmTest, TheZoneChoosesTheAttackAndABiteOutsideTheConeIsAFireball)
{
    const struct {
        int zone;
        u8 outside;
        std::set<int> attacks;
    } cases[] = {
        { 0, 0, { 1, 3 } }, { 0, 1, { 2, 3 } }, { 1, 0, { 2, 3, 5 } }, { 2, 0, { 2, 4, 5 } }, { 2, 1, { 2, 4, 5 } },
    };
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    for (const auto& c : cases) {
        InZone(c.zone);
        std::set<int> seen;
        for (int i = 0; i < 300; i++) {
            f.attack = 0;
            f.attackTimer = -1;
            f.aimOutside = c.outside;
            vlc_ChooseWyrmAttack();
            seen.insert(f.attack);
            EXPECT_EQ(f.attackTimer, f.attack == 3 ? 3360 : 960);
        }
        EXPECT_EQ(seen, c.attacks) << "zone " << c.zone << ", outside " << int(c.outside);
    }
    // A running attack or a timer still running: no choice, the timer runs on.
    f.attack = 4;
    f.attackTimer = -5;
    vlc_ChooseWyrmAttack();
    EXPECT_EQ(f.attack, 4);
    EXPECT_EQ(f.attackTimer, -21);
}

// With the hero in no zone the wyrm looks again every 960 ticks and only then may make its move sound.
TEST_F(VolcanoWyrmTest, OutsideTheZonesTheWyrmNeverAttacksAndLooksEvery960Ticks)
{
    GameObject* body = Wyrm();
    ASSERT_NE(body, nullptr);
    InZone(-1);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    std::vector<int> looks;
    int moves = 0, movesWhileWaiting = 0;
    for (int frame = 0; frame < 200; frame++) {
        const bool due = f.attackTimer < 0;
        body->behave(body);
        EXPECT_EQ(f.attack, 0);
        if (f.attackTimer == 960) looks.push_back(frame);
        const int n = Playing("VBOSS_MOVE");
        moves += n;
        if (!due) movesWhileWaiting += n;
        StopSounds();
    }
    EXPECT_EQ(looks, (std::vector<int>{ 1, 63, 125, 187 })) << "0 is not below 0: the first look is a frame later";
    EXPECT_EQ(movesWhileWaiting, 0);
    EXPECT_LE(moves, 4);
}

// A hit on any part counts against the one pool; a part healed above its 1000 adds to it.
TEST_F(VolcanoWyrmTest, EveryPartsChangeGoesIntoThePoolHealingToo)
{
    GameObject* body = Wyrm();
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    EXPECT_EQ(f.hitPoints, kPool);
    EXPECT_EQ(f.maxHitPoints, kPool);
    GameObject* parts[] = { body, f.segments[0], f.segments[14], f.head, f.ears[0], f.ears[1] };
    int expected = kPool;
    for (GameObject* p : parts) {
        ASSERT_NE(p, nullptr);
        p->hitPoints = 993;
        body->behave(body);
        expected -= 7;
        EXPECT_EQ(f.hitPoints, expected);
        EXPECT_EQ(p->hitPoints, 1000);
    }
    f.segments[3]->hitPoints = 1010;
    body->behave(body);
    EXPECT_EQ(f.hitPoints, expected + 10);
    EXPECT_EQ(gBossBar.value, expected + 10);
    EXPECT_EQ(gBossBar.max, kPool);
}

// The pool stops at 0; the bar shows 0 through the death run, which sinks the wyrm into its hole.
TEST_F(VolcanoWyrmTest, ThePoolStopsAtZeroAndTheDeathRunPullsTheWyrmBack)
{
    GameObject* body = Wyrm();
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    f.hitPoints = 5;
    f.head->hitPoints = 980;
    body->behave(body);
    EXPECT_EQ(f.hitPoints, 0);
    EXPECT_EQ(gBossBar.value, 0);
    const i32 z = body->pos[2];
    body->behave(body);
    EXPECT_EQ(f.dying, 1);
    EXPECT_EQ(body->pos[2], z + 256);
    EXPECT_EQ(f.aimLocked, 1);
    EXPECT_EQ(f.aim[0], 135168);
    EXPECT_EQ(f.aim[2], 94208);
    EXPECT_NE(f.voice, nullptr) << "\"VBOSS_DEAD\"";
    EXPECT_NE(f.loop, nullptr) << "\"EARTHQUAKE\"";
    f.head->hitPoints = 900;   // hits in the run change nothing
    body->behave(body);
    EXPECT_EQ(f.hitPoints, 0);
    EXPECT_EQ(gBossBar.value, 0);
    EXPECT_TRUE(gBossBar.shown);
    body->pos[2] = 184320 - 300;
    body->behave(body);
    body->behave(body);
    EXPECT_TRUE(body->flagsA & ofa_REMOVED);
    EXPECT_EQ(f.loop, nullptr);
    obj_UpdateAll();
    obj_UpdateAll();
    EXPECT_EQ(gVolcanoState.wyrmDead, 1);
    EXPECT_FALSE(gBossBar.shown);
    EXPECT_EQ(gSaveAllowed, 1u);
    EXPECT_FALSE(vlc_WyrmAlive());
    for (int i = 0; i < WYRM_PARTS; i++) EXPECT_EQ(vlc_WyrmPart(i), nullptr) << i;
    EXPECT_EQ(stats.pendingExperience, 3000) << "a hero of the rule's level";
}

// "VBOSS_HIT" only in a frame in which the pool changed, and only while the body's handle is free.
TEST_F(VolcanoWyrmTest, TheHitSoundComesOnlyWithAChangeAndAFreeHandle)
{
    GameObject* body = Wyrm();
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    body->behave(body);   // the first frame: the pool differs from the 0 last seen
    ASSERT_EQ(Playing("VBOSS_HIT"), 1);
    StopSounds();
    body->behave(body);
    EXPECT_EQ(Playing("VBOSS_HIT"), 0) << "no change";
    f.head->hitPoints = 990;
    body->behave(body);
    EXPECT_EQ(Playing("VBOSS_HIT"), 1);
    EXPECT_NE(body->sound, nullptr);
    f.head->hitPoints = 990;
    body->behave(body);
    EXPECT_EQ(Playing("VBOSS_HIT"), 1) << "the handle is busy";
    EXPECT_EQ(f.shownHitPoints, kPool - 20);
}

// Made with spacing 1024 the neck stands at half length in its first frame; then 2048 +- 128.
TEST_F(VolcanoWyrmTest, TheFirstFramesNeckIsHalfLengthThenTheSpacingBreathes)
{
    GameObject* body = Wyrm();
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    InZone(-1);
    body->behave(body);
    EXPECT_EQ(body->pos[1], 14848);
    EXPECT_EQ(f.segments[0]->pos[2], body->pos[2] - 1024);
    EXPECT_EQ(f.segments[14]->pos[2], body->pos[2] - 15 * 1024);
    EXPECT_EQ(f.segments[14]->pos[1], 14848 - 14 * 204);
    EXPECT_EQ(f.head->pos[2], body->pos[2] - 16 * 1024);
    EXPECT_EQ(f.head->pos[1], f.segments[14]->pos[1]);
    for (int frame = 0; frame < 120; frame++) {
        const i32 spacing = f.spacing;
        body->behave(body);
        EXPECT_GE(spacing, 2048 - 128);
        EXPECT_LE(spacing, 2048 + 128);
        EXPECT_EQ(body->pos[2] - f.segments[0]->pos[2], spacing) << frame;
    }
    EXPECT_EQ(f.pulseAmplitude, 256);
}

// The ears sit on the head, flapping to either side; the sensor 4096 before the jaws has its size only
// while a bite arms it; the jaw's blend moves towards its bound.
TEST_F(VolcanoWyrmTest, TheEarsSensorAndJawFollowTheHead)
{
    GameObject* body = Wyrm();
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    body->behave(body);
    GameObject* head = f.head;
    for (int frame = 0; frame < 8; frame++) {
        body->behave(body);
        for (GameObject* ear : f.ears) ear->behave(ear);
        f.biteSensor->behave(f.biteSensor);
        head->behave(head);
    }
    EXPECT_EQ(f.ears[0]->pos[1], head->pos[1] + 1024);
    EXPECT_EQ(f.ears[0]->pitch, 2936);
    EXPECT_EQ(ai_WrapAngle(f.ears[0]->yaw - head->yaw), -ai_WrapAngle(f.ears[1]->yaw - head->yaw));
    EXPECT_NE(f.ears[0]->yaw, head->yaw);
    EXPECT_EQ(f.biteSensor->radius, 0);
    f.biteSensorOn = 1;
    hero->pos[1] = 777;
    f.biteSensor->behave(f.biteSensor);
    EXPECT_EQ(f.biteSensor->radius, 1024);
    EXPECT_EQ(f.biteSensor->height, 3072);
    EXPECT_EQ(f.biteSensor->pos[1], 777);
    EXPECT_EQ(f.biteSensor->pos[0], head->pos[0] - ang_Sin(-int(head->yaw)));
    EXPECT_EQ(f.biteSensor->pos[2], head->pos[2] - ang_Cos(-int(head->yaw)));
    head->visual.animated.phase = 3000;
    f.wyrmJawOpen = 1;
    head->behave(head);
    EXPECT_EQ(head->visual.animated.phase, 2488);
    EXPECT_FALSE(head->flagsA & ofa_WALKING);
    f.wyrmJawOpen = 0;
    head->visual.animated.phase = 3500;
    head->behave(head);
    EXPECT_EQ(head->visual.animated.phase, 4012) << "the last step may pass the bound";
    head->behave(head);
    EXPECT_EQ(head->visual.animated.phase, 4012);
}

// Without two marked vertices in the head's model the eyes glow at the head.
TEST_F(VolcanoWyrmTest, WithoutEyeVerticesTheEyesSitAtTheHead)
{
    GameObject* body = Wyrm();
    ASSERT_NE(body, nullptr);
    VolcanoWyrmFight& f = gVolcanoWyrmFight;
    EXPECT_EQ(f.eyes.count, 0);
    EXPECT_EQ(gVertexCapture, &f.eyes);
    EXPECT_EQ(gModelDrawHook, frs_CaptureVertexPoints);
    EXPECT_TRUE(f.head->flagsB & ofb_DRAWHOOK);
    f.head->pos[0] += 4444;
    f.head->draw(f.head);
    ASSERT_EQ(gGlows.size(), 2u);
    for (const auto& g : gGlows) {
        EXPECT_EQ(g.first[0], f.head->pos[0]);
        EXPECT_EQ(g.first[2], f.head->pos[2]);
        EXPECT_EQ(g.second, 200u);
    }
}

TEST_F(VolcanoWyrmTest, TheKillIsWorthAThirdLessPerLevelAboveAndNothingFromThreeUp)
{
    const struct {
        int hero, experience;
    } cases[] = { { 5, 3000 }, { 6, 2000 }, { 7, 1000 }, { 8, 0 }, { 9, 0 }, { 4, 4000 }, { 2, 6000 } };
    for (const auto& c : cases) EXPECT_EQ(vlc_WyrmExperience(3000, 5, c.hero), c.experience) << c.hero;
}

// Made with too few records left, no part stays behind, the body's end does not run, and saving
// stays as it was.
TEST_F(VolcanoWyrmTest, WithThePoolNearlyFullNoPartStaysBehind)
{
    FillPool(12);
    EXPECT_EQ(vlc_CreateBoss("V_WYRM", kAt, nullptr), nullptr);
    obj_UpdateAll();
    obj_UpdateAll();
    int left = 0;
    while (obj_Create(okd_LOGIC)) left++;
    EXPECT_EQ(left, 12) << "every part made was given back";
    EXPECT_FALSE(vlc_WyrmAlive());
    EXPECT_EQ(gVolcanoState.wyrmDead, 0);
    EXPECT_EQ(gSaveAllowed, 1u);
    EXPECT_EQ(stats.pendingExperience, 0);
}

}   // namespace
