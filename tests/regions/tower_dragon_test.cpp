// The undead dragon on the sample summit: the heart stands on map 17, the save hint brings the dragon
// with its figure, rules, attacks and cries; its choices by hit points, its facing, protect pose,
// sounds, bar and stone; the breath's pacing, puffs and the stone's shards; and a scripted hero who
// fights it on the ground and in the air to its death.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/model.h"
#include "shell/rules.h"
#include "tests/regions/tower_script_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/machines.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

using TowerDragonTest = tower_script::TowerSummitTest;

// Each case runs one update from a reset fight and checks the choice at the edges of the bands:
// 1100 keeps the dragon walking, 1099 and 400 send it into the air, 399 has it walking again.
TEST_F(TowerDragonTest, TheHitPointsChooseTheGroundOrTheAir)
{
    GameObject* d = Summit();
    if (!d) return;
    DragonFight& f = gDragonFight;
    const struct {
        u16 hp;
        u8 wantFly;
        u8 action;
    } cases[] = { { 1100, 0, dgc_WALK }, { 1099, 1, dgc_NONE }, { 400, 1, dgc_NONE }, { 399, 0, dgc_WALK } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hp);
        HeroAt(d, d->yaw + 2048, 24576);   // behind it and far: no bite, no stone, no breath
        d->hitPoints = c.hp;
        f.hpAtLastProtect = f.lastHp = i16(c.hp);   // no protect roll
        f.busy = f.action = f.flying = 0;
        // The flag starts opposite to the answer wherever it has to change: 399 begins with 1 and
        // must end with 0, while 1099 and 400 begin with 0 and must end with 1.
        f.wantFly = c.hp < 400;
        Show(d, dga_WALK, 1);
        twr_UpdateDragon(d);
        EXPECT_EQ(f.wantFly, c.wantFly);
        EXPECT_EQ(f.action, c.action);
    }
}

// A full turn is 4096 and the dragon compares headings by plain subtraction. With the hero at
// about 10 and a yaw of 4090 the true gap is about 16, but the raw difference is about 4080, so it
// walks instead of biting.
TEST_F(TowerDragonTest, TheFacingTestIsTheUnwrappedDifference)
{
    GameObject* d = Summit();
    if (!d) return;
    DragonFight& f = gDragonFight;
    HeroAt(d, 10, 8192);
    const int toHero = ai_GetTargetHeading(d->pos, gHeroObject->pos);
    for (int yaw : { 4090, toHero }) {
        SCOPED_TRACE(yaw);
        d->yaw = u16(yaw);
        f.busy = f.action = 0;
        // Equal to the present hit points, so that no protect roll can take the place of the
        // choice under test.
        f.hpAtLastProtect = i16(d->hitPoints);
        Show(d, dga_STAND);
        twr_UpdateDragon(d);
        EXPECT_EQ(f.action, yaw == 4090 ? dgc_WALK : dgc_BITE) << "heading to the hero " << toHero;
    }
}

// Both passes hold 1200 hit points. In one the mark of the last protect is also 1200, in the other
// it is 1210, a loss of 10 that opens the roll. At about 100 in 32768 a frame, 3000 frames give
// some 9 poses, so the bounds of 1 and 39 leave room for chance.
TEST_F(TowerDragonTest, AProtectPoseComesOnlyAfterALoss)
{
    GameObject* d = Summit();
    if (!d) return;
    DragonFight& f = gDragonFight;
    mth_SeedRand();
    for (bool lost : { false, true }) {
        SCOPED_TRACE(lost);
        d->hitPoints = 1200;
        f.lastHp = 1200;
        f.hpAtLastProtect = lost ? 1210 : 1200;
        int poses = 0;
        for (int i = 0; i < 3000; i++) {
            HeroAt(d, d->yaw + 2048, 24576);
            // The fight is put back to idle before each update, so every frame is a fresh choice
            // and a pose begun earlier is not counted again.
            f.busy = f.action = f.flying = f.wantFly = 0;
            Show(d, dga_STAND);
            twr_UpdateDragon(d);
            poses += f.action == dgc_PROTECT;
        }
        if (lost) {
            EXPECT_GT(poses, 0);
            EXPECT_LT(poses, 40) << "about 100 in 32768 a frame";
        } else {
            EXPECT_EQ(poses, 0);
        }
    }
}

// A hit shows as the drop from lastHp to the present hit points. lastHp has to catch up even when
// neither sound handle is free, or the same 25 points would look like a new hit in the next frame.
TEST_F(TowerDragonTest, WithBothHandlesBusyAHitPlaysNothingButIsCounted)
{
    GameObject* d = Summit();
    if (!d) return;
    DragonFight& f = gDragonFight;
    // The buffers serve purely as two distinct non-null addresses, which is what marks a handle as
    // busy.
    alignas(SoundChannel*) static char busyA[64], busyB[64];
    f.soundA = reinterpret_cast<SoundChannel*>(busyA);
    f.soundB = reinterpret_cast<SoundChannel*>(busyB);
    HeroAt(d, d->yaw + 2048, 24576);
    d->hitPoints = u16(f.lastHp - 25);
    twr_UpdateDragon(d);
    EXPECT_EQ(f.lastHp, i16(d->hitPoints));
    EXPECT_EQ(f.soundA, reinterpret_cast<SoundChannel*>(busyA));
    EXPECT_EQ(f.soundB, reinterpret_cast<SoundChannel*>(busyB));
    f.soundA = f.soundB = nullptr;
}

// The time has to pass 1440, not just reach it: after 90 updates of 16 it stands at exactly 1440,
// and the 91st brings it to 1456 and shows the bar.
TEST_F(TowerDragonTest, TheEnemyBarShowsAfter1440TicksAndFollowsTheHitPoints)
{
    GameObject* d = Summit();
    if (!d) return;
    DragonFight& f = gDragonFight;
    inv_HideEnemyBar();
    int frames = 0;
    for (; frames < 200 && !gBossBar.shown; frames++) {
        HeroAt(d, d->yaw + 2048, 24576);
        twr_UpdateDragon(d);
    }
    EXPECT_EQ(frames, 91) << "past 1440 at 16 a frame";
    d->hitPoints = 1000;
    twr_UpdateDragon(d);
    EXPECT_EQ(gBossBar.value, 1000);
    EXPECT_EQ(gBossBar.max, f.maxHp);
}

TEST_F(TowerDragonTest, TheCarriedStoneFollowsTheHeroAndFallsNearHimOrInTime)
{
    GameObject* d = Summit();
    if (!d) return;
    DragonFight& f = gDragonFight;
    // Taking the stone up: at once when the hero is far off.
    d->hitPoints = 800;
    // 800 lies in the flying band from 400 to 1099, and with both marks equal to it there is
    // neither a fresh hit nor a protect roll, so the stone action runs undisturbed.
    f.hpAtLastProtect = f.lastHp = 800;
    f.flying = f.wantFly = 1;
    f.action = dgc_STONE;
    f.busy = 0;
    Show(d, dga_FLY, 3);
    HeroAt(d, d->yaw, 40960);
    twr_UpdateDragon(d);
    ASSERT_EQ(f.step, 1);
    GameObject* stone = twr_DragonStone();
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->scale[0], 144);
    EXPECT_EQ(stone->pos[1], Chest(f, d)[1] - 3072);
    const struct {
        i32 distance;
        int rate;
    } rates[] = { { 16384, 32 }, { 8192, 8 } };
    // The yaw starts at 0 with the hero a quarter turn away at 1024, so the yaw after one update
    // is the turning rate itself: 32 at a distance of 16384 and 8 at 8192. Neither distance is
    // close enough to let go, hence step 1.
    for (const auto& r : rates) {
        SCOPED_TRACE(r.distance);
        d->yaw = 0;
        HeroAt(d, 1024, r.distance);
        Show(d, dga_FLY, 3);
        twr_UpdateDragon(d);
        EXPECT_EQ(d->yaw, r.rate);
        EXPECT_EQ(f.step, 1);
    }
    // Near the hero it lets go; in the next frame it falls under its own behaviour.
    HeroAt(d, d->yaw, 1024);
    twr_UpdateDragon(d);
    EXPECT_EQ(f.step, 2);
    twr_UpdateDragon(d);
    EXPECT_EQ(f.busy, 0) << "back in its flight, the stone action ends";
    EXPECT_EQ(f.action, dgc_NONE);
    EXPECT_EQ(f.stoneCarried, 0);
    EXPECT_TRUE(stone->flagsA & ofa_GRAVITY);
    EXPECT_EQ(stone->behave, twr_UpdateDragonStone);
    // Carried for 1920 ticks at most when the hero stays off.
    f.action = dgc_STONE;
    // The carrying step is written straight into the fight, without taking up another stone,
    // because the hold timer alone is under test.
    f.busy = 1;
    f.step = 1;
    f.stoneCarried = 1;
    f.stoneHoldTimer = 1920;
    int frames = 0;
    for (; frames < 200 && f.step == 1; frames++) {
        HeroAt(d, d->yaw, 8192);
        Show(d, dga_FLY, 3);
        twr_UpdateDragon(d);
    }
    // 1920 at 16 a frame reaches zero after 120 updates; the stone is still held there, and step 1
    // ends in the 121st.
    EXPECT_EQ(frames, 121);
}

TEST_F(TowerDragonTest, TheSummitHoldsTheHeartAndTheDragonItsFigureRulesAndCries)
{
    Enter(6, 17, 0);
    // A fatal assertion inside Enter returns from Enter alone, so the test has to stop itself here
    // before it uses the map.
    if (HasFatalFailure()) return;
    ASSERT_NE(twr_DragonHeart(), nullptr) << "placed by the map";
    twr_AnswerSaveHint(-1);   // no save: the dragon comes
    DragonFight& f = gDragonFight;
    ASSERT_NE(f.dragon, nullptr);
    ASSERT_NE(twr_DragonHeart(), nullptr) << "placed by the map before the dragon came";
    EXPECT_GE(f.maxHp, 1150);
    EXPECT_LE(f.maxHp, 1250);
    for (int i = 0; i < DRAGON_ANIMS; i++) EXPECT_GE(f.anims[i], 0) << i;
    EXPECT_EQ(f.capture.count, 3);
    for (const char* rule : { "T_EB_DRAGON", "T_EB_DRAGPROT", "T_EB_HEART" })
        EXPECT_NE(rul_FindCreature(rule), nullptr) << rule;
    for (const char* a : { "W_EB_MELEE", "WS_EB_BITE", "W_EB_HEART", "W_EB_STONE", "W_EB_ICEBR" })
        EXPECT_NE(rul_FindAttack(a), nullptr) << a;
    // A failed model lookup still gives a number. Asking for a name that does not exist tells
    // which number that is, and the real models must differ from it.
    const u16 none = ren_FindModel("NO SUCH MODEL");
    for (const char* m : { "HEART", "STONE01" }) EXPECT_NE(ren_FindModel(m), none) << m;
    EXPECT_GE(anm_FindAnim(anm_FindSet("PIXELDUST"), "PIXELDUST"), 0);
    for (const char* s : { "UDRAGON_FLY", "UDRAGON_WALK", "UDRAGON_JUMP", "UDRAGON_HIT", "UDRAGON_DEAD",
                           "UDRAGON_BREATH", "UDRAGON_ICELOOP", "UDRAGON_STONE" })
        EXPECT_GE(snd_FindSound(s), 0) << s;
}

// Puffs on the floor: smoke, and dust that ends there.
static GameObject* FloorPuff(void (*behave)(GameObject*))
{
    const i32 at[3] = { 81920, 0, 83968 };
    GameObject* p = obj_CreateSmokePuff(at, 150, 150);
    if (p) p->behave = behave;
    return p;
}

// Counts live objects that carry the named rule, by comparing pointers. A name without a rule
// gives 0; without that check, objects with no attack would match the null pointer. Objects
// flagged as removed can still be in the live list, so they are left out.
static int CountAttack(const char* name)
{
    const AttackRule* a = rul_FindAttack(name);
    int n = 0;
    for (int i = 0; i < gLiveCount; i++)
        n += a && gCurrentLive[i]->attack == a && !(gCurrentLive[i]->flagsA & ofa_REMOVED);
    return n;
}

// The emitter moves the shared counter and the puffs react to it. From -1 it restarts at 41 and
// then loses 16 a frame: 25, 9, -7, after which it restarts. The puffs hurt in the frame that
// shows -7, all three at once, so more puffs mean more hits in that frame but not more frames that
// hurt.
TEST_F(TowerDragonTest, TheBreathsCounterLetsOneFrameInFourHurtHoweverManyPuffsLie)
{
    if (!Summit()) return;
    DragonFight& f = gDragonFight;
    GameObject* puffs[3];
    for (GameObject*& p : puffs) {
        p = FloorPuff(twr_UpdateBreathSmoke);
        ASSERT_NE(p, nullptr);
    }
    const i32 mouth[3] = { 81920, 8192, 83968 };
    f.breathHitTimer = -1;
    std::vector<int> counter, hits;
    for (int frame = 0; frame < 8; frame++) {
        const int before = CountAttack("W_EB_ICEBR");
        twr_EmitDragonBreath(mouth, 0, 7168);
        counter.push_back(f.breathHitTimer);
        // Called by hand after the emitter, so that they see this frame's counter and the puffs
        // just emitted add nothing to the count.
        for (GameObject* p : puffs) twr_UpdateBreathSmoke(p);
        hits.push_back(CountAttack("W_EB_ICEBR") - before);
    }
    EXPECT_EQ(counter, (std::vector<int>{ 41, 25, 9, -7, 41, 25, 9, -7 }));
    EXPECT_EQ(hits, (std::vector<int>{ 0, 0, 0, 3, 0, 0, 0, 3 }));
    for (int i = 0; i < gLiveCount; i++) {
        const GameObject* o = gCurrentLive[i];
        if (o->attack == rul_FindAttack("W_EB_ICEBR")) {
            EXPECT_EQ(o->radius, 4096);
        }
    }
}

TEST_F(TowerDragonTest, ADustPuffEndsOnTheFloorAndHurtsOnlyOnANegativeCounter)
{
    if (!Summit()) return;
    DragonFight& f = gDragonFight;
    for (i16 counter : { i16(9), i16(-7) }) {
        SCOPED_TRACE(counter);
        GameObject* p = FloorPuff(twr_UpdateBreathDust);
        ASSERT_NE(p, nullptr);
        p->yaw = 1024;
        f.breathHitTimer = counter;
        const int before = CountAttack("W_EB_ICEBR");
        twr_UpdateBreathDust(p);
        EXPECT_TRUE(p->flagsA & ofa_REMOVED);
        EXPECT_EQ(CountAttack("W_EB_ICEBR") - before, counter < 0 ? 1 : 0);
        if (counter >= 0) continue;
        for (int i = 0; i < gLiveCount; i++) {
            const GameObject* o = gCurrentLive[i];
            // Other ice attacks may be live, so the parent link picks the one this puff made. The
            // puff can still be read although it is flagged as removed, because no obj_UpdateAll
            // has run to give its record back.
            if (o->attack != rul_FindAttack("W_EB_ICEBR") || o->parent != p) continue;
            const int h = p->yaw;   // turned as it landed
            EXPECT_EQ(o->pos[0], p->pos[0] - ang_Sin(-h) / 4) << "1024 ahead along its heading";
            EXPECT_EQ(o->pos[2], p->pos[2] - ang_Cos(-h) / 4);
            EXPECT_EQ(o->radius, 4096);
            EXPECT_EQ(o->life, 48);
        }
    }
    // Still in the air it drifts on.
    GameObject* high = FloorPuff(twr_UpdateBreathDust);
    ASSERT_NE(high, nullptr);
    high->pos[1] = 4096;
    twr_UpdateBreathDust(high);
    EXPECT_FALSE(high->flagsA & ofa_REMOVED);
}

// Shards are recognised by their update function. Those of earlier cases stay in the live list, so
// callers compare the count before and after a burst.
static int CountShards()
{
    int n = 0;
    for (int i = 0; i < gLiveCount; i++) n += gCurrentLive[i]->behave == stm_UpdateDebrisRock;
    return n;
}

// At 8192 a stone without contact falls on, while the contact flag bursts it at the same height.
// At 512 above the ground it bursts without contact, so it need not reach the floor exactly. A
// burst adds eight shards.
TEST_F(TowerDragonTest, TheStoneBurstsOnTheFloorOrOnContactInMidAir)
{
    if (!Summit()) return;
    const struct {
        i32 height;
        bool struck, bursts;
    } cases[] = { { 8192, false, false }, { 8192, true, true }, { 512, false, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        SCOPED_TRACE(c.struck);
        GameObject* stone = obj_Create(okd_RIGID);
        ASSERT_NE(stone, nullptr);
        stone->pos[0] = 81920, stone->pos[1] = c.height, stone->pos[2] = 83968;
        stone->ground = 0;
        if (c.struck) stone->flagsA |= ofa_BLOCKED;
        const int before = CountShards();
        twr_UpdateDragonStone(stone);
        EXPECT_EQ(bool(stone->flagsA & ofa_REMOVED), c.bursts);
        EXPECT_EQ(CountShards() - before, c.bursts ? 8 : 0);
        stone->flagsA |= ofa_REMOVED;
    }
    for (int i = 0; i < gLiveCount; i++) {
        const GameObject* o = gCurrentLive[i];
        if (o->behave != stm_UpdateDebrisRock) continue;
        EXPECT_EQ(o->attack, rul_FindAttack("W_EB_STONE"));
        EXPECT_TRUE(o->typeMask & otm_HARMFUL);
        EXPECT_LT(o->fallSpeed, 0) << "thrown upwards";
    }
}

TEST_F(TowerDragonTest, WithThePoolFullPuffsAndShardsAreMissingAndNothingElseChanges)
{
    GameObject* d = Summit();
    if (!d) return;
    GameObject* stone = obj_Create(okd_RIGID);
    ASSERT_NE(stone, nullptr);
    stone->pos[1] = 0;
    // Plain objects are created until the pool refuses one, so the stone had to be made before
    // this. With no record free, the emitter returns null and the stone still removes itself, just
    // without shards.
    std::vector<GameObject*> filler;
    while (GameObject* o = obj_Create(okd_PLAIN)) filler.push_back(o);
    const i32 mouth[3] = { 81920, 8192, 83968 };
    EXPECT_EQ(twr_EmitDragonBreath(mouth, 0, 7168), nullptr);
    const int before = CountShards();
    twr_UpdateDragonStone(stone);
    EXPECT_TRUE(stone->flagsA & ofa_REMOVED);
    EXPECT_EQ(CountShards(), before);
    // The fight goes on, a breath without puffs.
    DragonFight& f = gDragonFight;
    d->hitPoints = 800;
    f.hpAtLastProtect = f.lastHp = 800;
    f.flying = f.wantFly = 1;
    f.action = dgc_BREATH;
    f.attackCycle = 1;
    f.cycleTimer = 3840;
    f.busy = 0;
    Show(d, dga_FLY, 1);
    HeroAt(d, d->yaw, 8192);
    twr_UpdateDragon(d);
    EXPECT_TRUE(Shows(d, dga_BREATH));
    twr_UpdateDragon(d);
    // The breath lasts 360 and has lost 16 in each of the two updates, the one that started it
    // included.
    EXPECT_EQ(f.actionTimer, 360 - 32);
    for (GameObject* o : filler) o->flagsA |= ofa_REMOVED;
}

// --- what the fight mends ---------------------------------------------------------------------------

TEST_F(TowerDragonTest, AHeartPlacedBeforeTheDragonStaysWithItsFight)
{
    GameObject* d = Summit();
    if (!d) return;
    GameObject* heart = twr_DragonHeart();
    ASSERT_NE(heart, nullptr) << "the map's placement, made before the dragon";
    HeroAt(d, d->yaw + 2048, 24576);
    twr_UpdateDragon(d);
    for (int k = 0; k < 3; k++) EXPECT_EQ(heart->pos[k], Chest(gDragonFight, d)[k]);
    EXPECT_EQ(heart->yaw, d->yaw);
}

TEST_F(TowerDragonTest, WithoutAHeartEveryHeartStepIsSkipped)
{
    GameObject* d = Summit();
    if (!d) return;
    DragonFight& f = gDragonFight;
    // The flag marks the heart, the update after it frees the record, and then the fight's own
    // pointer is cleared, since it would otherwise refer to a record that may be used again.
    twr_DragonHeart()->flagsA |= ofa_REMOVED;
    obj_UpdateAll();   // its record goes back to the pool
    f.heart = nullptr;
    f.stoneCarried = 1;
    for (int i = 0; i < 3; i++) {
        HeroAt(d, d->yaw + 2048, 24576);
        twr_UpdateDragon(d);
    }
    EXPECT_EQ(twr_DragonHeart(), nullptr);
    d->hitPoints = 0;
    // Both handlers have to get through without a heart, and the slain flag must still be set.
    twr_OnDragonDeath(d);
    twr_OnDragonRemoved(d);
    EXPECT_TRUE(gTowerState.storyFlags & twf_DRAGONSLAIN);
}

TEST_F(TowerDragonTest, AModelWithFewerMarksUsesTheDragonsPosition)
{
    GameObject* d = Summit();
    if (!d) return;
    DragonFight& f = gDragonFight;
    ASSERT_EQ(f.capture.count, 3);
    // The count says how many points are valid. The third point keeps an x that is 200 off, so a
    // sensor that ignored the count would show it.
    f.capture.count = 1;   // the chest alone
    f.capture.points[0][0] = d->pos[0] + 100;
    f.capture.points[2][0] = d->pos[0] + 200;
    HeroAt(d, d->yaw + 2048, 24576);
    twr_UpdateDragon(d);
    ASSERT_NE(f.biteSensor, nullptr);
    for (int k = 0; k < 3; k++) EXPECT_EQ(f.biteSensor->pos[k], d->pos[k]) << "the mouth falls back";
    EXPECT_EQ(twr_DragonHeart()->pos[0], d->pos[0] + 100);
}

// Slot 0 is a real loop slot, so "none" has to be -1. If 0 meant none, a death without a running
// breath would fade a loop that belongs to something else.
TEST_F(TowerDragonTest, TheIceLoopKeepsNoneAsMinusOneAndTheDeathFadesARunningLoop)
{
    GameObject* d = Summit();
    if (!d) return;
    DragonFight& f = gDragonFight;
    EXPECT_EQ(f.iceLoopSlot, -1);
    alignas(SoundChannel*) static char channel[64];
    const struct {
        int breathLoop;   // the slot the breath's loop took, -1 none
        bool slot0Fades, slot1Fades;
    } cases[] = { { -1, false, false }, { 0, true, false }, { 1, false, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.breathLoop);
        // Another loop in slot 0 (the fire of the summit, say) and one in slot 1.
        for (int s : { 0, 1 }) {
            gLoopSounds[s] = {};
            gLoopSounds[s].channel = reinterpret_cast<SoundChannel*>(channel);
        }
        f.iceLoopSlot = c.breathLoop;
        twr_OnDragonDeath(d);
        EXPECT_EQ(gLoopSounds[0].fadingOut, c.slot0Fades);
        EXPECT_EQ(gLoopSounds[1].fadingOut, c.slot1Fades);
        EXPECT_EQ(f.iceLoopSlot, -1);
        tim_Init();   // the fades' steps never reach the stand-in channel
        // The loop table is global, so it is emptied before the buffer's address can reach another
        // case or test.
        for (int s : { 0, 1 }) gLoopSounds[s] = {};
    }
}

// The hero stands before the dragon and strikes it in turn; it walks and bites, takes to the air,
// drops a stone and breathes ice, lands for its last hit points and dies, its corpse and heart kept.
TEST_F(TowerDragonTest, AScriptedHeroFightsTheDragonOnTheGroundAndInTheAirToItsDeath)
{
    Enter(6, 17, 0);
    if (HasFatalFailure()) return;
    twr_AnswerSaveHint(-1);
    DragonFight& f = gDragonFight;
    GameObject* d = f.dragon;
    ASSERT_NE(d, nullptr);
    GameObject* heart = twr_DragonHeart();
    ASSERT_NE(heart, nullptr);
    AttackRule blow = {};
    blow.diceSmall = blow.diceLarge = 2u << 16 | 10;
    blow.shares[0] = 100;
    blow.kind = 2;
    bool flew = false, bit = false, breathed = false, stoned = false, shards = false, puffs = false, landed = false;
    bool slain = false;
    int frames = 0;
    // The cap turns a fight that stalls into a failure with its frame count instead of an endless
    // loop.
    for (; frames < 12000 && !slain; frames++) {
        // Within reach in front of it, on the floor.
        const i32 ahead = 6144;
        gHeroObject->pos[0] = d->pos[0] + ang_Sin(d->yaw) * ahead / 4096;
        gHeroObject->pos[1] = 0;
        gHeroObject->pos[2] = d->pos[2] - ang_Cos(d->yaw) * ahead / 4096;
        gHeroObject->hitPoints = 500;
        for (int k = 0; k < 3; k++) gCameraFocus[k] = d->pos[k];
        // The slow rate between 400 and 1099 stretches the time in the air. At 800 hit points
        // blows fall on frames divisible by 16, at 1150 or 300 on those divisible by 4.
        const int every = d->hitPoints >= 1100 ? 4 : d->hitPoints >= 400 ? 16 : 4;
        if (d->hitPoints && frames % every == 0) obj_ApplyHit(d, nullptr, &blow, 4096, 0);
        obj_UpdateAll();
        tim_Update();
        twr_Update();
        flew |= f.flying == 1;
        bit |= d->visual.animated.requestedAnim == f.anims[dga_BITE];
        breathed |= d->visual.animated.requestedAnim == f.anims[dga_BREATH];
        // The landing animation counts only while the flying state is still set, which ties it to
        // a descent from the air.
        landed |= f.flying && d->visual.animated.requestedAnim == f.anims[dga_LANDINGB];
        stoned |= twr_DragonStone() != nullptr;
        for (int i = 0; i < gLiveCount; i++) {
            shards |= gCurrentLive[i]->behave == stm_UpdateDebrisRock;
            puffs |=
                gCurrentLive[i]->behave == twr_UpdateBreathSmoke || gCurrentLive[i]->behave == twr_UpdateBreathDust;
        }
        slain = gTowerState.storyFlags & twf_DRAGONSLAIN;
    }
    EXPECT_TRUE(slain) << "in " << frames << " frames";
    EXPECT_TRUE(bit);
    EXPECT_TRUE(flew);
    EXPECT_TRUE(stoned);
    EXPECT_TRUE(shards);
    EXPECT_TRUE(breathed);
    EXPECT_TRUE(puffs);
    EXPECT_TRUE(landed);
    EXPECT_EQ(d->hitPoints, 0);
    EXPECT_NE(d->kind, 0) << "the corpse stays";
    EXPECT_FALSE(d->flagsA & ofa_REMOVED);
    EXPECT_EQ(heart->behave, twr_UpdateHeartFlight);
    EXPECT_EQ(heart->draw, twr_DrawHeartGlow);
    EXPECT_EQ(gHeroObject->freezeTimer, 1248);
    EXPECT_NE(tst_Booked(twr_RunDragonDeath, 0), nullptr);
}

}   // namespace
