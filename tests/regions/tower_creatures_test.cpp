// The tower's creatures: the table's rows, the standard frame per creature (moving, standing within
// the stop distance, the attack's start, its hit and its end), the liche and a full pool, Casandra's
// colour and box, the carried box's release, the dormant snowman, the kobold's snowball.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "regions/tower/tower.h"
#include "tests/regions/frame_fixture.h"

namespace {

using namespace frame_fixture;

const char* const kCreatureKeys[] = { "T_YEG",      "T_SNOWMAN",  "T_LICHE",     "T_SKELETON",
                                      "T_CASANDRA", "T_GARGOYLE", "T_SNOWKOBOLD" };
// These are not paired by position with the creature keys; FrameCase names the attack that belongs
// to a creature.
const char* const kAttackKeys[] = { "W_LICHE", "W_TSKELETON", "W_CASANDRA",  "W_GARGOYLE",
                                    "W_YEG",   "W_SNOWMAN",   "W_SNOWKOBOLD" };

class TowerCreaturesTest : public FrameCreatureTest {
protected:
    // Hands the shared frame fixture the tower's own create function and key lists, so its helpers
    // work on these creatures.
    void SetUp() override { Start(6, twr_CreateCreature, kCreatureKeys, kAttackKeys); }
};

TEST_F(TowerCreaturesTest, TheTablesHoldTheirRowsInOrderAndEnd)
{
    // The last three columns are the create, update and death functions. DREIBEIN2 shares its
    // update with POPOP, and the iced Arkan has neither an update nor a death function.
    const CreatureRowCase creatures[] = {
        { "T_YEG", "YEG", 0, 7, crt_CreateDefault, twr_UpdateYeg, crt_OnDeathNone },
        { "T_SNOWMAN", "SNOWMAN", 0, 7, crt_CreateDefault, twr_UpdateSnowman, crt_OnDeathNone },
        { "T_LICHE", "LICHE", 20, -1, crt_CreateDefault, twr_UpdateLiche, crt_OnDeathNone },
        { "T_SKELETON", "CASTLE_SKELETON", 23, -1, crt_CreateDefault, twr_UpdateSkeleton, crt_OnDeathNone },
        { "T_CASANDRA", "CASANDRA", 21, -1, crt_CreateDefault, twr_UpdateCasandra, twr_OnCasandraDeath },
        { "T_GARGOYLE", "STONE_GARGOYLE", 22, -1, crt_CreateDefault, twr_UpdateGargoyle, crt_OnDeathNone },
        { "T_SNOWKOBOLD", "SNOWKOBOLD", 0, 7, crt_CreateDefault, twr_UpdateSnowKobold, crt_OnDeathNone },
        { "POPOP", "POPOP", 0, 0, crt_CreatePopop, crt_UpdatePopop, crt_OnDeathNone },
        { "DREIBEIN", "DREIBEIN", 0, 0, crt_CreateDreibein, crt_UpdateDreibein, crt_OnDeathNone },
        { "DREIBEIN2", "DREIBEIN2", 0, 0, crt_CreateDreibein2, crt_UpdatePopop, crt_OnDeathNone },
        { "T_ARCAN_ICE", "ARCAN", 0, 0, twr_CreateIcedArkan, nullptr, nullptr },
    };
    rgnt_ExpectCreatureRows(twr_GetCreatureTable(), creatures);
    for (const CreatureRowCase& c : creatures)
        EXPECT_FALSE(gCreatureClasses[c.cls].flags & 0x100) << c.key << " takes the next creature id";
    EXPECT_EQ(gCreatureClasses[37].flags & 0x100, 0x100u) << "the dragon's and its heart's class: no id";
    // Creatures and bosses have separate create functions, and each returns null for a key of the
    // other's kind.
    GameObject* probe = twr_CreateCreature("T_ASQDRAGON", kAt, nullptr);
    EXPECT_EQ(probe, nullptr) << "a boss key is not a creature";
    EXPECT_EQ(twr_CreateBoss("T_YEG", kAt, nullptr), nullptr);
    GameObject* yeg = twr_CreateCreature("T_YEG", kAt, nullptr);
    ASSERT_NE(yeg, nullptr);
    EXPECT_NE(yeg->area.creature.creatureType, nullptr);
    // 0xFFFF is the number of an object without a creature id, so this shows that one was given
    // out.
    EXPECT_NE(yeg->creatureId, 0xFFFF);
    EXPECT_EQ(yeg->behave, twr_UpdateYeg);
}

// The frame per creature: its move rate and stop distance, whether a stop makes it decide again,
// how it starts, when its hit comes and what the hit is.
struct FrameCase {
    const char* key;
    // The speed of the move animation, which is separate from the walking speed of the object.
    i16 rate;
    // The test puts the hero 100 inside this distance, for the liche at 4096 - 100 = 3996, and
    // expects the creature to stand.
    i32 stopWithin;
    // True where stopping sets thinkTimer to -1, which asks for a new decision. The Yeg is the one
    // that keeps its timer.
    bool rethink;
    int hitFrame;   // -1: at the start
    // True where the hit comes again on each update spent in the hit frame, false where attackDone
    // holds it to one.
    bool everyFrame;
    const char* attack;
};

// Casandra and the gargoyle are not here: they attack with a timed charge and a carried box, and
// have tests of their own.
const FrameCase kFrames[] = {
    { "T_LICHE", 64, 4096, true, 2, false, "W_LICHE" },
    { "T_SKELETON", 36, 3072, true, 2, true, "W_TSKELETON" },
    { "T_YEG", 32, 4096, false, -1, false, "W_YEG" },
    { "T_SNOWMAN", 32, 3072, true, 2, false, "W_SNOWMAN" },
    { "T_SNOWKOBOLD", 48, 2048, true, 2, false, "W_SNOWKOBOLD" },
};

// Walks a creature through one whole round: chase, stand near the hero, start the attack, hit, and
// back to the chase. The steps build on each other, so their order matters.
TEST_F(TowerCreaturesTest, EachCreatureMovesStandsStrikesAndEndsOnTheChain)
{
    for (const FrameCase& f : kFrames) {
        // A fresh start for each creature, so that the attack count holds no boxes left by the one
        // before.
        Restart();
        GameObject* cr = Make(f.key);
        ASSERT_NE(cr, nullptr);
        FrameCreatureArea* a = rgn_Frame(cr);
        a->creature.aiState = ais_CHASE;
        // Begins with the wrong animation, so that finding 0 afterwards proves the update chose
        // it.
        cr->visual.sprite.anim.anim = 1;
        Frame(cr, 0);
        EXPECT_EQ(cr->visual.sprite.anim.anim, 0) << f.key << ": the move animation";
        EXPECT_EQ(cr->visual.sprite.anim.speed, f.rate) << f.key;
        EXPECT_EQ(cr->speed, kWalk) << f.key;
        EXPECT_EQ(a->animState, ais_CHASE) << f.key;
        PlaceHero(f.stopWithin - 100);
        cr->behave(cr);
        EXPECT_EQ(cr->speed, 0) << f.key << ": it stands within its stop distance";
        EXPECT_EQ(cr->visual.sprite.anim.speed, 0) << f.key;
        // Compares two truth values, so it fails both when an expected new decision is missing and
        // when an unexpected one comes.
        EXPECT_EQ(a->creature.thinkTimer == -1, f.rethink) << f.key;
        Calm(cr);
        a->creature.aiState = ais_ATTACK;
        Frame(cr, 0);
        EXPECT_EQ(a->creature.aiState, ais_ATTACK) << f.key;
        EXPECT_EQ(cr->visual.sprite.anim.anim, 1) << f.key << ": the attack animation";
        EXPECT_EQ(a->animState, ais_ATTACK) << f.key;
        EXPECT_EQ(cr->speed, 0) << f.key;
        EXPECT_EQ(CountAttack(f.attack), f.hitFrame < 0 ? 1 : 0) << f.key;
        // The frame between start and hit must add nothing: no early hit, and no second one for
        // the Yeg, which struck at the start.
        Frame(cr, 1);
        EXPECT_EQ(CountAttack(f.attack), f.hitFrame < 0 ? 1 : 0) << f.key;
        // The animation rests on frame 2 for three updates. The skeleton strikes in all three, the
        // others once; for the Yeg that one is still the blow from the start.
        for (int i = 0; i < 3; i++) Frame(cr, 2);
        EXPECT_EQ(CountAttack(f.attack), f.everyFrame ? 3 : 1) << f.key;
        // The attack animation chains on to the move animation: back to the chase.
        cr->visual.sprite.anim.anim = 0;
        // The update sees that the attack is over because animState still says attack while the
        // animation running is no longer the attack's.
        Frame(cr, 0);
        EXPECT_EQ(a->creature.aiState, ais_CHASE) << f.key;
    }
}

TEST_F(TowerCreaturesTest, TheYegsBlowLands3072AheadAtTheStart)
{
    GameObject* cr = Make("T_YEG");
    ASSERT_NE(cr, nullptr);
    rgn_Frame(cr)->creature.aiState = ais_ATTACK;
    Frame(cr, 0);
    GameObject* box = FindAttack("W_YEG");
    ASSERT_NE(box, nullptr);
    // North is towards smaller z, so ahead is a subtraction and x stays as it was.
    EXPECT_EQ(box->pos[2], kAt[2] - 3072) << "north of it, the way it faces";
    EXPECT_EQ(box->pos[0], kAt[0]);
    EXPECT_EQ(cr->height, 3072);
}

TEST_F(TowerCreaturesTest, TheLicheCastsOnlyWithRoomAndFinishesOnceStarted)
{
    GameObject* cr = Make("T_LICHE");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    // Creates objects until none is left. The liche has to exist before this, or there would be no
    // record for it.
    while (obj_Create(okd_SPRITE)) {}
    a->creature.aiState = ais_ATTACK;
    Frame(cr, 0);
    EXPECT_EQ(a->creature.aiState, ais_CHASE) << "a full pool: no cast";
    // animState shows whether the attack really began; here only the decision was made and then
    // taken back.
    EXPECT_NE(a->animState, ais_ATTACK);
    // With room it starts; a full pool then does not stop it.
    Restart();
    cr = Make("T_LICHE");
    ASSERT_NE(cr, nullptr);
    a = rgn_Frame(cr);
    a->creature.aiState = ais_ATTACK;
    Frame(cr, 0);
    ASSERT_EQ(a->animState, ais_ATTACK);
    while (obj_Create(okd_SPRITE)) {}
    Frame(cr, 1);
    EXPECT_EQ(a->creature.aiState, ais_ATTACK) << "once started it carries on";
    Frame(cr, 2);
    // The cast counts as done although no fireball could be made, so the liche does not hang in
    // the attack waiting for room.
    EXPECT_EQ(a->attackDone, 1);
    cr->visual.sprite.anim.anim = 0;
    Frame(cr, 0);
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
}

TEST_F(TowerCreaturesTest, TheLichesFireballFliesLitAndBurstsOnContact)
{
    GameObject* cr = Make("T_LICHE");
    ASSERT_NE(cr, nullptr);
    rgn_Frame(cr)->creature.aiState = ais_ATTACK;
    Frame(cr, 0);
    Frame(cr, 2);
    GameObject* fb = FindAttack("W_LICHE");
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->behave, twr_UpdateLicheFireball);
    EXPECT_EQ(fb->life, 1440);
    EXPECT_EQ(fb->speed, 4 * kWalk);
    // The fireball takes over the liche's direction, so it flies the way the liche faces at the
    // moment of the cast.
    EXPECT_EQ(fb->yaw, cr->yaw);
    // The mask leaves out all other flags; the ones named here must all be set together.
    EXPECT_EQ(fb->flagsA & (0x5400 | ofa_LIGHT), 0x5400u | ofa_LIGHT);
    // The ground height is given by hand, because the fireball keeps 3072 above it and the next
    // check needs a known value.
    fb->ground = kGround;
    fb->behave(fb);
    EXPECT_EQ(fb->pos[1], kGround + 3072);
    EXPECT_FALSE(fb->flagsA & ofa_REMOVED);
    fb->flagsA |= ofa_TOUCHING;
    fb->behave(fb);
    EXPECT_TRUE(fb->flagsA & ofa_REMOVED);
    // Nothing counts counter 3 in the tower: the liche's group courage stays 0.
    EXPECT_EQ(cr->area.creature.groupCourage, 0);
}

// Casandra is dark unless the hero wears protection 1; her box comes when the charge is below 384.
TEST_F(TowerCreaturesTest, CasandraShowsOnlyToTheRightProtectionAndCarriesHerBoxLate)
{
    for (int protection : { 0, 1 }) {
        Restart();
        gHeroGear.protection = (u8)protection;
        GameObject* cr = Make("T_CASANDRA");
        ASSERT_NE(cr, nullptr);
        FrameCreatureArea* a = rgn_Frame(cr);
        // She starts dark, so any colour found at the end of the charge was put there by her own
        // update.
        cr->colour[0] = cr->colour[1] = cr->colour[2] = 0;
        a->creature.aiState = ais_ATTACK;
        Frame(cr, 0);
        EXPECT_EQ(a->timer, 480);
        EXPECT_EQ(cr->speed, 4 * kWalk);
        int frames = 0;
        // The timer loses 16 a frame. Six frames take it from 480 to 384, which is not yet below
        // the limit, and the seventh takes it to 368. The box follows one frame later because the
        // limit is tested before the timer is lowered.
        while (a->timer >= 384) {
            EXPECT_EQ(a->carried, nullptr) << a->timer;
            Frame(cr, 0);
            frames++;
        }
        EXPECT_EQ(frames, 7);
        EXPECT_EQ(CountAttack("W_CASANDRA"), 0) << "the timer reached 368 on this frame";
        Frame(cr, 0);
        ASSERT_NE(a->carried, nullptr);
        EXPECT_EQ(CountAttack("W_CASANDRA"), 1);
        while (a->timer > 0) Frame(cr, 0);
        EXPECT_EQ(cr->colour[0], protection == 1 ? 255 : 0) << protection;
        EXPECT_EQ(cr->colour[2], protection == 1 ? 255 : 0) << protection;
        // The charge over: she fades to dark, then the chase, without her box.
        for (int i = 0; i < 20 && a->creature.aiState == ais_ATTACK; i++) Frame(cr, 0);
        // The attack state lasts through the fading, so the chase begins only when she is dark
        // again.
        EXPECT_EQ(a->creature.aiState, ais_CHASE);
        EXPECT_EQ(cr->colour[0], 0);
        EXPECT_EQ(a->carried, nullptr);
        EXPECT_EQ(CountAttack("W_CASANDRA"), 0);
    }
}

TEST_F(TowerCreaturesTest, CasandrasBoxGoesWithHerDeath)
{
    GameObject* cr = Make("T_CASANDRA");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    a->creature.aiState = ais_ATTACK;
    // The ninth frame is the first with a box: one frame to start the charge, seven to bring the
    // timer to 368, one to make the box.
    for (int i = 0; i < 9; i++) Frame(cr, 0);
    GameObject* box = a->carried;
    ASSERT_NE(box, nullptr);
    // Far longer than the charge of 480, so the box would outlast her unless her death removed it.
    EXPECT_EQ(box->life, 32768);
    twr_OnCasandraDeath(cr);
    EXPECT_TRUE(box->flagsA & ofa_REMOVED);
    EXPECT_EQ(a->carried, nullptr);
}

// A carried box that ends by its life or a hit clears its owner's slot, so the owner never moves a
// reclaimed record; a box forgotten earlier leaves a newer box in the slot alone.
TEST_F(TowerCreaturesTest, ACarriedBoxThatEndsClearsItsOwnersSlot)
{
    for (const char* key : { "T_GARGOYLE", "T_CASANDRA" }) {
        GameObject* cr = Make(key);
        ASSERT_NE(cr, nullptr);
        FrameCreatureArea* a = rgn_Frame(cr);
        // The gargoyle starts its swoop only when it comes from the chase; without this it would
        // drop the attack and carry no box.
        a->animState = ais_CHASE;
        a->creature.aiState = ais_ATTACK;
        // Nine frames suit both: Casandra's box appears on the ninth, and the gargoyle's, there
        // from the first, is still carried because the swoop lasts sixteen.
        for (int i = 0; i < 9; i++) Frame(cr, 0);
        GameObject* box = a->carried;
        ASSERT_NE(box, nullptr) << key;
        ASSERT_NE(box->onRemove, nullptr) << key << ": the release hook is bound";
        box->flagsA |= ofa_REMOVED;
        // The hook is called directly, as a removal would do, without running the other objects.
        box->onRemove(box);
        EXPECT_EQ(a->carried, nullptr) << key;
    }
    GameObject* cr = Make("T_GARGOYLE");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    a->animState = ais_CHASE;
    a->creature.aiState = ais_ATTACK;
    Frame(cr, 0);
    GameObject* first = a->carried;
    ASSERT_NE(first, nullptr);
    // As long as the swoop itself, so the box can also end by its own life, and the hook must then
    // clear the slot.
    EXPECT_EQ(first->life, 240);
    EXPECT_EQ(first->pos[1], cr->pos[1] - 2048);
    // A local object will do, because only its address is compared.
    GameObject newer = {};
    a->carried = &newer;
    // The hook clears the slot only if it still holds the very box that ends, so the newer one
    // stays.
    first->onRemove(first);
    EXPECT_EQ(a->carried, &newer);
    // Takes the address of the local object out of the creature before that object goes out of
    // scope.
    a->carried = nullptr;
}

TEST_F(TowerCreaturesTest, TheGargoyleSwoopsAtTwiceItsSpeedForItsCharge)
{
    GameObject* cr = Make("T_GARGOYLE");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    a->creature.aiState = ais_ATTACK;
    Frame(cr, 0);
    EXPECT_EQ(a->creature.aiState, ais_CHASE) << "it swoops only out of the chase";
    a->animState = ais_CHASE;
    a->creature.aiState = ais_ATTACK;
    Frame(cr, 0);
    EXPECT_EQ(cr->speed, 2 * kWalk);
    EXPECT_EQ(cr->visual.sprite.anim.anim, 1);
    // Counting starts at 1 for the frame that began the swoop and set 240 ticks. Fifteen more
    // frames of 16 ticks use them up, which makes sixteen.
    int frames = 1;
    while (a->creature.aiState == ais_ATTACK && frames < 40) Frame(cr, 0), frames++;
    EXPECT_EQ(frames, 16) << "240 ticks";
    EXPECT_EQ(cr->speed, kWalk);
}

TEST_F(TowerCreaturesTest, ASnowmanSleepsUntilTheHeroComesOrAHitWakesIt)
{
    PlaceHero(20480);
    GameObject* cr = Make("T_SNOWMAN");
    ASSERT_NE(cr, nullptr);
    // The later drop from 20 to 15 is all that tells the snowman of a hit; no attack object is
    // involved.
    cr->hitPoints = 20;
    FrameCreatureArea* a = rgn_Frame(cr);
    a->creature.aiState = ais_CHASE;
    for (int i = 0; i < 3; i++) {
        cr->behave(cr);
        EXPECT_EQ(cr->speed, 0) << "dormant";
        EXPECT_EQ(a->creature.thinkTimer, -1);
        Calm(cr);
    }
    cr->hitPoints = 15;   // hit from afar
    Frame(cr, 0);
    EXPECT_EQ(cr->speed, kWalk) << "awake";
    // Farther away than at the beginning, so distance alone would have kept it asleep; once awake
    // it does not go back.
    PlaceHero(30000);
    Frame(cr, 0);
    EXPECT_EQ(cr->speed, kWalk) << "awake for good";
    GameObject* near = Make("T_SNOWMAN");
    ASSERT_NE(near, nullptr);
    // This second snowman has lost no hit points, so the nearness of the hero is the only thing
    // that can wake it.
    PlaceHero(10000);
    rgn_Frame(near)->creature.aiState = ais_CHASE;
    Frame(near, 0);
    EXPECT_EQ(near->speed, kWalk) << "the hero within 10240 wakes it";
}

TEST_F(TowerCreaturesTest, TheKoboldsSnowballFliesLevelFor240Ticks)
{
    PlaceHero(3000);
    GameObject* cr = Make("T_SNOWKOBOLD");
    ASSERT_NE(cr, nullptr);
    rgn_Frame(cr)->creature.aiState = ais_ATTACK;
    Frame(cr, 0);
    Frame(cr, 2);
    GameObject* ball = FindAttack("W_SNOWKOBOLD");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->behave, crt_UpdateFallingMissile);
    EXPECT_EQ(ball->pos[2], kAt[2] - 2457);
    EXPECT_EQ(ball->radius, 409);
    EXPECT_EQ(ball->height, 2048);
    // Fifteen updates of 16 ticks are the 240 ticks of level flight; the sixteenth is the first to
    // give the ball a fall speed.
    for (int i = 0; i < 15; i++) {
        crt_UpdateFallingMissile(ball);
        EXPECT_EQ(ball->fallSpeed, 0) << i;
    }
    crt_UpdateFallingMissile(ball);
    EXPECT_GT(ball->fallSpeed, 0) << "after 240 ticks it drops";
}

TEST_F(TowerCreaturesTest, AFullPoolLeavesTheSnowmanAndKoboldWithoutAHitOrASnowball)
{
    PlaceHero(2000);
    GameObject* snowman = Make("T_SNOWMAN");
    GameObject* kobold = Make("T_SNOWKOBOLD");
    ASSERT_NE(snowman, nullptr);
    ASSERT_NE(kobold, nullptr);
    // Both creatures are made first and then the pool is filled, so that their attacks find no
    // free record.
    while (obj_Create(okd_SPRITE)) {}
    for (GameObject* cr : { snowman, kobold }) {
        rgn_Frame(cr)->creature.aiState = ais_ATTACK;
        Frame(cr, 0);
        Frame(cr, 2);
        // The hit frame marks the attack as done even when nothing could be created, which lets
        // both go back to the chase.
        EXPECT_EQ(rgn_Frame(cr)->attackDone, 1);
        cr->visual.sprite.anim.anim = 0;
        Frame(cr, 0);
        EXPECT_EQ(rgn_Frame(cr)->creature.aiState, ais_CHASE);
    }
    for (const char* attack : kAttackKeys) EXPECT_EQ(CountAttack(attack), 0) << attack;
}

}   // namespace
