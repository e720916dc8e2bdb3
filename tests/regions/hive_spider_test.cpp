// The big spider on the sample's map 10: the dummy the level places and the prelude's hold on it,
// the fighting body with its leg boxes and web, its death and corpse; and its fight: the home walk,
// the schedule switches, the corner cuts, the rush after three hits and the heading and walk-box
// checks.
#include <gtest/gtest.h>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/hive/hive.h"
#include "render/model.h"
#include "shell/landscape.h"
#include "shell/rules.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/hive_writer.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/motion.h"
#include "world/verbs.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/timer.h"

namespace {

// Each test starts on map 10 with the placed dummy and no fighting spider. Most then call Fight()
// and either run one behaviour by hand, so that nothing else moves, or step the pool with
// obj_UpdateAll when removal and callbacks matter. The fight's state sits in globals such as
// gHiveFight and gHiveSchedule, so a test sets the fields it depends on before it runs the code.
class HiveSpiderTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        // The expected numbers rest on this step: with it one schedule run takes 16 from the rush
        // time and one walk step covers 96 units. Another value would break those checks.
        gFrameStep = 4096;
        const RegionFiles files = { "THEHIVE", hivw_AddPictures, nullptr, hivw_AddSounds, hivw_Texts, hivw_Rules,
                                    hivw_SpeechPack };
        // The files must be written before Enter, which loads the region.
        for (const DataFile& f : rgnw_RegionFiles(hivw_Archives(), files)) Write(f.name, f.bytes);
        gMapNumber = -1;
        hiv_ResetState();
        RegionLoadTest::Enter(3, 10, 0);
        // A failed ASSERT inside Enter returns only from Enter, so the failure has to be asked for
        // here before the hero is used.
        if (HasFatalFailure()) return;
        hero = gHeroObject;
        ASSERT_NE(hero, nullptr);
        // The bar starts hidden, so a later 1 can only come from the fight itself.
        gBossBar.shown = 0;
    }
    GameObject* hero = nullptr;

    // Looks the name up afresh on each call, so it also finds the corpse, and returns null once
    // the pool has dropped the object.
    static GameObject* Dummy() { return obj_FindByName("BIGSPIDER", 0); }
    // ASSERT needs a function that returns void, so this one only records the failure and each
    // caller asserts the result itself.
    GameObject* Fight()
    {
        GameObject* s = hiv_CreateBigSpider(0, kHiveSpiderSpawn);
        EXPECT_NE(s, nullptr);
        return s;
    }
    // Counts objects by their update function. One flagged as removed still holds its slot until
    // the next pool update, so it is left out here.
    static int Count(void (*behave)(GameObject*))
    {
        int n = 0;
        for (const GameObject& o : gObjectPool)
            if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == behave) n++;
        return n;
    }
    // Compares the animation asked for, which can change before the model shows it.
    static bool In(GameObject* s, int anim) { return s->visual.animated.requestedAnim == gHiveFight.anims[anim]; }
    // Sets the previous position along with the current one, so the jump does not read as
    // movement, and puts height and ground on the terrain together so that the object stands.
    static void Put(GameObject* o, i32 x, i32 z)
    {
        o->pos[0] = o->prevPos[0] = x;
        o->pos[2] = o->prevPos[2] = z;
        o->pos[1] = o->prevPos[1] = o->ground = obj_GetTerrainHeight(x, z, 0);
    }
    static void Frames(int n)
    {
        for (int f = 0; f < n; f++) {
            tim_Update();
            obj_UpdateAll();
        }
    }
    // The schedule just before its end entry: the next run finishes an action.
    static void AtScheduleEnd()
    {
        gHiveSchedule.table = kHiveSchedules[0];
        // With no time left on entry 1 the next run moves on, meets the end and wraps to index 0.
        gHiveSchedule.index = 1;
        gHiveSchedule.timer = 0;
        gHiveSchedule.phase = 0;
    }
};

TEST_F(HiveSpiderTest, TheDummyHoldsUntilThePreludeAsksForItsFirstAnimation)
{
    GameObject* d = Dummy();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->behave, hiv_UpdateSpiderDummy);
    EXPECT_EQ(hiv_Kept(gHiveSpider.body), d);
    hiv_UpdateSpiderDummy(d);
    EXPECT_EQ(d->pos[1], 14336) << "it hangs over the spawn";
    EXPECT_EQ(d->typeMask, otm_AMBIENT);
    EXPECT_EQ(d->yaw, 1024);
    // The removal is played by hand: the flags go on first, then the callback may take them off
    // again, which is how the dummy refuses to go.
    d->flagsA |= ofa_REMOVED | ofa_DEAD;
    d->onRemove(d);
    EXPECT_EQ(d->flagsA & (ofa_REMOVED | ofa_DEAD), 0u) << "before the prelude it stays";
    // The request is only noted here; the dummy's next update turns it into an animation. It also
    // counts as the prelude's start, which is why the second removal below goes through.
    hiv_RequestDummyAnim(3);
    hiv_UpdateSpiderDummy(d);
    EXPECT_EQ(d->visual.animated.requestedAnim, ren_FindAnim(d->visual.animated.model, "BIGSPIDER_GLORY"));
    d->flagsA |= ofa_REMOVED;
    d->onRemove(d);
    EXPECT_NE(d->flagsA & ofa_REMOVED, 0u) << "once the prelude began it can go";
}

TEST_F(HiveSpiderTest, WithoutItsRuleNoSpiderIsMadeAndTheDummyStays)
{
    GameObject* d = Dummy();
    ASSERT_NE(d, nullptr);
    const int rules = gCreatureRuleCount;
    // With no rules the creature lookup finds nothing. The count is put back before the other
    // checks so that the rest of the program sees its rules again.
    gCreatureRuleCount = 0;
    EXPECT_EQ(hiv_CreateBigSpider(0, kHiveSpiderSpawn), nullptr);
    gCreatureRuleCount = rules;
    EXPECT_EQ(d->flagsA & ofa_REMOVED, 0u);
    EXPECT_EQ(hiv_Kept(gHiveSpider.body), d);
}

TEST_F(HiveSpiderTest, TheSpiderTakesTheDummysPlaceWithEightBoxesAndAHiddenWeb)
{
    GameObject* d = Dummy();
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(d->flagsA & ofa_REMOVED, 0u);
    EXPECT_EQ(hiv_Kept(gHiveSpider.body), s);
    EXPECT_EQ(s->hitPoints, 400) << "the rule's fixed dice";
    EXPECT_EQ(gHiveFight.maxHitPoints, 400);
    EXPECT_EQ(s->typeMask, 0x802u);
    EXPECT_EQ(s->radius, 3686);
    EXPECT_EQ(s->pos[1], obj_GetTerrainHeight(kHiveSpiderSpawn[0], kHiveSpiderSpawn[2], 0)) << "the arena's floor";
    EXPECT_LT(s->pos[1], 512);
    EXPECT_NE(s->flagsA & ofa_GRAVITY, 0u);
    EXPECT_EQ(s->flagsC & 0x1E000000u, 0x1E000000u);
    // The call returns the setting as well as changing it, so the value passed is the one expected
    // and the check leaves things as they were.
    EXPECT_EQ(app_SetSaveAllowed(0), 0) << "saving is forbidden for the fight";
    int parts = 0;
    const ModelPoint* points = ren_GetSetPoints(s->visual.animated.model, &parts);
    int flagged = 0;
    // At least nine parts carry one of the two low bits while eight boxes are expected below, so a
    // box for every flagged part would fail.
    for (int i = 0; i < parts; i++) flagged += (points[i].flags & 0x3) != 0;
    EXPECT_GE(flagged, 9) << "the sample's legs";
    EXPECT_EQ(Count(hiv_UpdateSpiderHitBox), 8);
    ASSERT_NE(gHiveFight.threadPart, nullptr);
    EXPECT_EQ(gHiveFight.threadPart->flags & 0x4, 0x4);
    GameObject* web = hiv_Kept(gHiveSpider.web);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->visual.rigid.model, i16(ren_FindModel("NETZ")));
    EXPECT_NE(web->flagsA & ofa_NODRAW, 0u);
    EXPECT_EQ(web->scale[0], 64);
    // A box sits on its leg, turned with the spider, and takes its attack from the animation.
    s->yaw = 1024;
    GameObject* box = hiv_Kept(gHiveSpider.boxes[0]);
    ASSERT_NE(box, nullptr);
    hiv_UpdateSpiderHitBox(box);
    const ModelPoint* leg = reinterpret_cast<HiveSpiderBoxArea*>(box->area.raw)->part;
    // A full turn is 4096, so yaw 1024 is a quarter: a leg offset of (x, z) lands at (-z, x). A
    // leg at (100, 30) puts its box at -30 in x and +100 in z from the spider.
    EXPECT_EQ(box->pos[0], s->pos[0] - leg->z);
    EXPECT_EQ(box->pos[2], s->pos[2] + leg->x);
    EXPECT_EQ(box->radius, 20);
    EXPECT_STREQ(box->attack->name, "W_EB_WALK");
    // The box reads the spider's requested animation at its own update, so radius and attack
    // change only after the next call.
    s->visual.animated.requestedAnim = gHiveFight.anims[HSA_ATTACK];
    hiv_UpdateSpiderHitBox(box);
    EXPECT_EQ(box->radius, 204);
    EXPECT_STREQ(box->attack->name, "W_EB_ATTACK");
}

TEST_F(HiveSpiderTest, WithoutPartsTheHeadPointIsTheSpidersOwn)
{
    ModelSetPoints* saved = gModelSetPoints;
    // The points are gone only while the spider is made. They come back before the ASSERT, which
    // would otherwise return with the global still null.
    gModelSetPoints = nullptr;
    GameObject* s = Fight();
    gModelSetPoints = saved;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Count(hiv_UpdateSpiderHitBox), 0);
    i32 head[3];
    hiv_GetSpiderHeadPoint(s, head);
    EXPECT_EQ(head[0], s->pos[0]);
    EXPECT_EQ(head[1], s->pos[1]);
    EXPECT_EQ(head[2], s->pos[2]);
}

TEST_F(HiveSpiderTest, AWebThePoolRefusesIsSkipped)
{
    int free = 0;
    for (const GameObject& o : gObjectPool) free += o.kind == 0;
    // Room for the spider and its eight boxes, not for the web.
    std::vector<GameObject*> taken;
    // Leaves nine free slots: with 100 free, 91 are taken. The dummy gives none back in time,
    // since making the spider only flags it as removed.
    for (int i = 0; i < free - 9; i++) taken.push_back(obj_Create(okd_LOGIC));
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(hiv_Kept(gHiveSpider.web), nullptr);
    s->flagsA |= ofa_DEAD;
    hiv_OnSpiderDeath(s);   // the web is not there to remove
    for (GameObject* o : taken) o->flagsA |= ofa_REMOVED;
}

TEST_F(HiveSpiderTest, TheRemovalLowersTheFrameButNotBelowZero)
{
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    s->visual.animated.keyframe = 3;
    hiv_OnSpiderRemoved(s);
    EXPECT_EQ(s->visual.animated.keyframe, 2);
    // Frame 0 is the edge case: a plain decrement would leave the range of frames.
    s->visual.animated.keyframe = 0;
    hiv_OnSpiderRemoved(s);
    EXPECT_EQ(s->visual.animated.keyframe, 0);
}

// Killed, the spider leaves its body as the corpse; the bar goes 2500 ms after the sequence starts.
TEST_F(HiveSpiderTest, TheDeadSpiderStaysAsTheCorpseAndItsBarGoes)
{
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    // A slot can be used again by a new object, so the serial shows that this is still the same
    // body.
    const u32 serial = s->serial;
    for (int k = 0; k < 3; k++) gCameraFocus[k] = s->pos[k];   // the spider within the active range
    gHiveFight.barDelay = 1440;                                 // the bar shows by now
    AttackRule blow = {};
    // Both dice fields get the same value, so the damage does not depend on which of them the hit
    // reads.
    blow.diceSmall = blow.diceLarge = 2u << 16 | 1000;
    blow.shares[0] = 100;
    obj_ApplyHit(s, nullptr, &blow, 4096, 0);
    EXPECT_EQ(s->typeMask, 0u);
    for (int f = 0; f < 30; f++) obj_UpdateAll();
    EXPECT_TRUE(In(s, HSA_DIE)) << "a dead spider walks no more";
    EXPECT_EQ(Count(hiv_UpdateSpiderHitBox), 0);
    EXPECT_EQ(gBossBar.shown, 1);
    int f = 0;
    // The limit of 600 turns a sequence that never starts into a failure instead of an endless
    // loop.
    while (f < 600 && !tst_Booked(hiv_SpiderDeathScene, 1)) {
        obj_UpdateAll();
        f++;
    }
    ASSERT_NE(tst_Booked(hiv_SpiderDeathScene, 1), nullptr) << "the removal starts the sequence";
    EXPECT_EQ(s->kind, okd_ANIMATED);
    EXPECT_EQ(s->serial, serial) << "the body stays";
    EXPECT_EQ(app_SetSaveAllowed(1), 1);
    // The two loops bracket the delay: at 33 ms a step, for example, 70 steps make 2310 ms and 80
    // make 2640 ms, on either side of 2500.
    for (int t = 0; t < 70; t++) {
        tim_Update();
        obj_UpdateAll();
    }
    EXPECT_EQ(gBossBar.shown, 1) << "still there before 2500 ms";
    for (int t = 0; t < 10; t++) {
        tim_Update();
        obj_UpdateAll();
    }
    EXPECT_EQ(gBossBar.shown, 0);
    // Called by hand on the body that stayed. It loses its behaviour and its walking flag but
    // keeps the dead flag, and holds frame 5 of the death animation.
    hiv_MakeSpiderCorpse();
    EXPECT_TRUE(In(s, HSA_DIE));
    EXPECT_EQ(s->visual.animated.keyframe, 5);
    EXPECT_EQ(s->behave, nullptr);
    EXPECT_EQ(s->flagsA & ofa_WALKING, 0u);
    EXPECT_NE(s->flagsA & ofa_DEAD, 0u);
}

// The prelude's walk-in zone plays it out: at its end the fighting spider takes the dummy's place.
TEST_F(HiveSpiderTest, ThePreludeHandsTheDummyOverToTheFightingSpider)
{
    GameObject* d = Dummy();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(gHiveState.spiderDoorSeen, 1) << "the first entry showed the door";
    hiv_HandleWalkIn("WD_PRELUDE");
    const std::vector<std::string> said = tst_PlayOut();
    EXPECT_EQ(said, std::vector<std::string>{ "SAVE_HINT" });
    EXPECT_EQ(gHiveState.fightStarted, 1);
    EXPECT_EQ(Count(hiv_UpdateBigSpider), 1);
    EXPECT_NE(d->flagsA & ofa_REMOVED, 0u);
    // The flag alone leaves the dummy in the pool; this pass runs the removal, which its callback
    // no longer cancels.
    obj_UpdateAll();
    EXPECT_EQ(Dummy(), nullptr) << "after the prelude the dummy goes";
}

// Entering the arena again: during the fight the spider is made anew and the dummy hidden; after
// the death the placed dummy becomes the corpse.
TEST_F(HiveSpiderTest, AnEntryAfterThePreludeRemakesTheSpiderOrTheCorpse)
{
    // Sets the state the prelude would leave, without playing it. Going to map 9 and back then
    // makes the arena load again with that state.
    gHiveState.fightStarted = 1;
    RegionLoadTest::Enter(3, 9, 0);
    RegionLoadTest::Enter(3, 10, 0);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Count(hiv_UpdateBigSpider), 1);
    for (const GameObject& o : gObjectPool)
        if (o.kind && o.behave == hiv_UpdateSpiderDummy) {
            // Either flag will do, and a dummy that is already gone from the pool passes too.
            EXPECT_NE(o.flagsA & (ofa_HIDDEN | ofa_REMOVED), 0u) << "out of the fight";
        }
    gHiveState.spiderDead = gHiveState.spiderDeathDone = 1;
    RegionLoadTest::Enter(3, 9, 0);
    RegionLoadTest::Enter(3, 10, 0);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Count(hiv_UpdateBigSpider), 0);
    GameObject* corpse = Dummy();
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->behave, nullptr);
    EXPECT_EQ(corpse->visual.animated.keyframe, 5);
    EXPECT_EQ(corpse->typeMask, 0u);
}

// --- the fight -----------------------------------------------------------------------------

TEST_F(HiveSpiderTest, AHeroOnTheFightAreasEdgeSendsTheSpiderHome)
{
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    Put(hero, 43008, 53248);
    Put(s, 71680, 53248);
    // Masking with ~2047 compares whole cells of 2048 units, so the spider need not stop on an
    // exact point. It starts three cells west of home, at 71680 against 77824.
    for (int f = 0; f < 200 && !((s->pos[0] & ~2047) == 77824 && In(s, HSA_STAND)); f++) hiv_UpdateBigSpider(s);
    EXPECT_EQ(s->pos[0] & ~2047, 77824);
    EXPECT_EQ(s->pos[2] & ~2047, 53248);
    EXPECT_TRUE(In(s, HSA_STAND));
    EXPECT_EQ(gHiveSchedule.timer, 2400) << "the schedule waits while the hero is out";
}

TEST_F(HiveSpiderTest, TheFirstFinishedActionSwitchesTheSchedules)
{
    // Out of 400 hit points, each case lies in a different band. Lower bands select a later table,
    // a higher phase and a shorter interval.
    const struct {
        u16 hitPoints;
        int table;
        u32 phase;
        i32 interval;
    } cases[] = { { 350, 0, 0, 5760 }, { 250, 1, 1, 3840 }, { 150, 2, 2, 2880 } };
    for (const auto& c : cases) {
        GameObject* s = Fight();
        ASSERT_NE(s, nullptr);
        Put(hero, 77824, 30720);
        s->hitPoints = c.hitPoints;
        // A gap between remembered and current hit points reads as a hit, so both are set alike to
        // keep the rush out of this test.
        gHiveFight.rememberedHitPoints = i16(c.hitPoints);
        AtScheduleEnd();
        hiv_UpdateBigSpider(s);
        EXPECT_EQ(gHiveSchedule.table, kHiveSchedules[c.table]) << c.hitPoints;
        EXPECT_EQ(gHiveSchedule.phase, c.phase) << c.hitPoints;
        EXPECT_EQ(gHiveFight.interval, c.interval) << c.hitPoints;
        EXPECT_EQ(gHiveSchedule.index, 0) << c.hitPoints;
        EXPECT_EQ(gHiveSchedule.timer, kHiveSchedules[c.table][0].duration) << c.hitPoints;
        // The old spider has to leave the pool before the next case makes its own.
        s->flagsA |= ofa_REMOVED;
        obj_UpdateAll();
    }
}

TEST_F(HiveSpiderTest, ScheduleZeroWrapsToItsStalk)
{
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    Put(hero, 77824, 30720);
    AtScheduleEnd();
    // The run reports the finished action with 1 and has already loaded the next entry, so timer
    // and done belong to entry 0.
    EXPECT_EQ(hiv_RunSpiderSchedule(&gHiveSchedule, hero->pos), 1);
    EXPECT_EQ(gHiveSchedule.index, 0);
    EXPECT_EQ(gHiveSchedule.timer, 1440);
    EXPECT_EQ(gHiveSchedule.done, 0);
    EXPECT_EQ(kHiveSchedules[0][0].action, u32('E'));
}

TEST_F(HiveSpiderTest, TheArenasCornersCutAWalkTarget)
{
    // The axis closer to the corner's line moves, to 1024 inside it. For (100000, 70000) the
    // distances are 13984 in x and 8560 in z, so z becomes 61440 - 1024 = 60416. For (88000,
    // 80000) they are 1984 and 18560, so x becomes 86016 - 1024 = 84992.
    const struct {
        i32 in[2], out[2];
    } cases[] = {
        { { 100000, 70000 }, { 100000, 60416 } },   // |86016 - x| > |61440 - z|: z moves
        { { 88000, 80000 }, { 84992, 80000 } },
        { { 100000, 40000 }, { 100000, 48128 } },
        { { 60000, 46000 }, { 60000, 48128 } },
        { { 70000, 80000 }, { 72704, 80000 } },
        { { 80000, 53248 }, { 80000, 53248 } },     // the middle stays
    };
    for (const auto& c : cases) {
        i32 t[3] = { c.in[0], 0, c.in[1] };
        hiv_CutSpiderTarget(t);
        EXPECT_EQ(t[0], c.out[0]) << c.in[0] << "," << c.in[1];
        EXPECT_EQ(t[2], c.out[1]) << c.in[0] << "," << c.in[1];
    }
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    i32 t[3] = { 100000, 0, 70000 };
    hiv_SpiderWalkTo(t, s, 0, 1);
    EXPECT_EQ(t[2], 60416) << "the walker moves its target";
}

TEST_F(HiveSpiderTest, ThreeQuickHitsMakeTheSpiderRush)
{
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    Put(hero, 77824, 30720);
    Put(s, 77824, 53248);
    gHiveSchedule.timer = 1440;   // the stalk of schedule 0
    // The window must stay open across all three hits for them to count together.
    gHiveFight.hitWindow = 4800;
    for (int hit = 0; hit < 3; hit++) {
        EXPECT_EQ(gHiveFight.rushing, 0) << hit;
        EXPECT_EQ(gHiveFight.hitCounter, hit);
        // No hit is applied: the schedule notices the drop by itself, so each lowering followed by
        // one run counts as one hit.
        s->hitPoints = u16(s->hitPoints - 10);
        hiv_RunSpiderSchedule(&gHiveSchedule, hero->pos);
    }
    EXPECT_EQ(gHiveFight.rushing, 1) << "the third hit starts the rush";
    EXPECT_EQ(gHiveFight.hitCounter, 0);
    // The run that starts the rush already takes its own 16 from it.
    EXPECT_EQ(gHiveFight.rushTime, 1920 - 16);
    // The 1904 left need 119 runs at 16 each; 130 leaves some room.
    for (int f = 0; f < 130 && gHiveFight.rushing; f++) hiv_RunSpiderSchedule(&gHiveSchedule, hero->pos);
    EXPECT_EQ(gHiveFight.rushing, 0) << "1920 ticks, then it ends";
}

// A long fight on the sample's arena: hit after hit the spider goes through both harder schedules,
// climbs its thread and pumps out young, and never leaves its walk box.
TEST_F(HiveSpiderTest, AFightGoesThroughBothHarderSchedules)
{
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    Put(hero, 77824, 36864);
    u32 phases = 0;
    i32 highest = 0;
    const int young = Count(hiv_UpdateSpider);
    int mostYoung = young;
    for (int f = 0; f < 9000 && s->hitPoints > 100; f++) {
        // The focus follows the spider to keep it within the active range, or the pool update
        // could pass it over.
        for (int k = 0; k < 3; k++) gCameraFocus[k] = s->pos[k];
        // Keeps the hero alive and, with the remembered value held equal, hides his wounds from
        // the spider so that the taunt does not disturb the fight.
        hero->hitPoints = 100;
        gHiveFight.rememberedHeroHitPoints = 100;
        // Ten points every 90 frames take the spider from 400 to 100 in 30 hits, about 2700
        // frames; 9000 is only the upper limit.
        if (f % 90 == 89) s->hitPoints = u16(s->hitPoints - 10);
        tim_Update();
        obj_UpdateAll();
        // One bit for each phase seen: phases 0, 1 and 2 give 1 + 2 + 4 = 7.
        phases |= 1u << gHiveSchedule.phase;
        highest = s->pos[1] > highest ? s->pos[1] : highest;
        const int n = Count(hiv_UpdateSpider);
        mostYoung = n > mostYoung ? n : mostYoung;
        // The box runs from 53249 to 104447 in x, and 288 units of overshoot are allowed at each
        // end. Only x is checked here.
        ASSERT_GE(s->pos[0], 53249 - 288) << f;
        ASSERT_LE(s->pos[0], 104447 + 288) << f;
    }
    EXPECT_EQ(phases, 7u) << "phases 0, 1 and 2";
    EXPECT_GT(highest, 4096) << "it climbed its thread";
    EXPECT_GT(mostYoung, young) << "it pumped out young";
}

// Near the 0/4095 seam a spider that faces the hero reads a small error: the taunt comes.
TEST_F(HiveSpiderTest, AHeadingAcrossTheSeamComparesWrapped)
{
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    Put(s, 77824, 53248);
    Put(hero, 77824 - 300, 53248 - 8192);
    const int heading = ai_GetHeading(s->pos, hero->pos);
    ASSERT_GT(heading, 4000);
    // The heading is near 4072, so 40 more wraps to about 16. Subtracted plainly the two differ by
    // some 4056; wrapped, by 40, which counts as facing the hero.
    s->yaw = u16((heading + 40) & 4095);
    ASSERT_LT(s->yaw, 100);
    hero->hitPoints = u16(hero->hitPoints - 5);   // the spider hurt him
    hiv_RunSpiderSchedule(&gHiveSchedule, hero->pos);
    EXPECT_TRUE(In(s, HSA_GLORY));
    EXPECT_GE(gHiveFight.taunt, 1);
}

// A step that would take either axis out of the walk box is not taken.
TEST_F(HiveSpiderTest, AStepMustKeepBothAxesInTheWalkBox)
{
    GameObject* s = Fight();
    ASSERT_NE(s, nullptr);
    Put(s, 104400, 53248);
    // Facing the target first makes the step run straight along x.
    s->yaw = u16(ai_GetHeading(s->pos, (const i32[3]){ 110000, 0, 53248 }));
    i32 t[3] = { 110000, 0, 53248 };
    hiv_SpiderWalkTo(t, s, 0, 1);
    // One step of 96 would reach 104496, past the edge at 104447, so the spider stays where it is.
    EXPECT_EQ(s->pos[0], 104400);
    t[0] = 100000;
    s->yaw = u16(ai_GetHeading(s->pos, t));
    hiv_SpiderWalkTo(t, s, 0, 1);
    EXPECT_EQ(s->pos[0], 104400 - 96) << "inside it walks";
}

TEST_F(HiveSpiderTest, HighGroundIsTheLedgeAndNothingOffTheGrid)
{
    EXPECT_EQ(hiv_IsNearHighGround(77824, 53248), 0) << "the arena's middle";
    EXPECT_EQ(hiv_IsNearHighGround(45056, 30720), 1) << "the west ledge within reach";
    // A low grid's edge: the samples that fall off it read nothing and count as low.
    for (int z = 0; z < gMapRows; z++)
        for (int x = 0; x < gMapColumns; x++) gTerrainGrid[2 * (z * gMapColumns + x)] &= ~(63u << 4);
    // Every cell is low by now, so a 1 could only come from a sample beyond the edge. This check
    // comes last because the ones above need the real heights.
    EXPECT_EQ(hiv_IsNearHighGround(2048, 2048), 0);
}

}   // namespace
