// The hive's creatures: the table's rows, the archer that stands and shoots, the fighters that
// give up with the pool full, the web hold, the circlar's bounces and its aim across the heading
// seam, the skeleton's defence, critters that never attack, the spider's carried box, glowworms
// and spider emitters.
#include <cstring>

#include "render/light.h"
#include "tests/regions/hive_fixture.h"

namespace {

using namespace hive_fixture;

// Checks the creature table, then drives the update functions one frame at a time on records built
// by the fixture. A test sets the state, animation frame or contact flag by hand, calls one update
// and reads what changed in the record and the pool, so neither collision nor the think step has
// to run. Two updates often come in a row, the first in chase and the second in attack, so that
// the second sees the state change. The emitter tests share a second fixture that plays the pump
// animation's part between updates.
class HiveCreaturesTest : public HiveTest {};

TEST_F(HiveCreaturesTest, TheTableHoldsItsRowsInOrderAndEnds)
{
    // The order matters as much as the values: the emitter fixture below takes its row by index,
    // and H_EMITTER is the sixth row here, index 5. Its create hook is null, so that fixture
    // builds the emitter from a bare record.
    struct Case {
        const char* key;
        const char* model;
        int cls;   // -1: the empty class
        i8 blood;
        CreatureCreateHook create;
        void (*behave)(GameObject*);
        void (*death)(GameObject*);
    } cases[] = {
        { "H_BAT", "BAT", 8, 0, crt_CreateDefault, hiv_UpdateCritter, crt_OnDeathNone },
        { "H_SPIDER", "SPIDER", 0, 1, crt_CreateDefault, hiv_UpdateSpider, crt_OnDeathNone },
        { "H_SKULLGHOST", "SKULLGHOST", 1, -1, crt_CreateDefault, hiv_UpdateSkullGhost, crt_OnDeathNone },
        { "H_CIRCLAR", "CIRCLAR", 2, 1, crt_CreateDefault, hiv_UpdateCirclar, crt_OnDeathNone },
        { "H_SKELETON", "SKELETON2", 28, -1, crt_CreateDefault, hiv_UpdateSkeleton, crt_OnDeathNone },
        { "H_EMITTER", "H_SPIDER", 38, 1, nullptr, hiv_UpdateEmitter, hiv_EmitterDeath },
        { "H_BABYSPIDER", "BABYSPIDER", 3, 0, crt_CreateDefault, hiv_UpdateCritter, crt_OnDeathNone },
        { "H_GLOWWORM", "GLOWWORM", -1, 0, hiv_CreateGlowworm, nullptr, crt_OnDeathNone },
        { "H_SPIDER2", "SPIDER2", 0, 1, crt_CreateDefault, hiv_UpdateWebSpitter, crt_OnDeathNone },
        { "H_FLYBUG", "FLYBUG", 13, 1, crt_CreateDefault, hiv_UpdateFlybug, crt_OnDeathNone },
        { "V_ARCHER", "ARCHER", 13, -1, crt_CreateDefault, hiv_UpdateArcher, crt_OnDeathNone },
    };
    const CreatureType* row = hiv_GetCreatureTable();
    for (const Case& c : cases) {
        // Stops at a table that ends too early, before row is stepped past its closing row.
        ASSERT_NE(row->key, nullptr) << c.key;
        EXPECT_STREQ(row->key, c.key);
        EXPECT_STREQ(row->model, c.model) << c.key;
        if (c.cls >= 0) {
            EXPECT_EQ(row->cls, &gCreatureClasses[c.cls]) << c.key;
        } else {
            // There is no class index to compare with here, as -1 would read before
            // gCreatureClasses, so the empty class is known by its missing animation.
            EXPECT_EQ(row->cls->anims[1], nullptr) << c.key;
        }
        EXPECT_EQ(row->bloodColour, c.blood) << c.key;
        EXPECT_EQ(row->prepare, c.cls < 0 ? hiv_PrepareGlowworm : crt_PrepareNone) << c.key;
        EXPECT_EQ(row->create, c.create) << c.key;
        EXPECT_EQ(row->behave, c.behave) << c.key;
        EXPECT_EQ(row->onDeath, c.death) << c.key;
        row++;
    }
    EXPECT_EQ(row->key, nullptr);
}

// An archer that may not move stands and still shoots at the hero in front of it.
TEST_F(HiveCreaturesTest, AStandingArcherStaysAndShoots)
{
    GameObject* a = Make("V_ARCHER");
    ASSERT_NE(a, nullptr);
    a->area.creature.creatureFlags |= HIVE_DONTMOVE;
    a->area.creature.aiState = ais_CHASE;
    const i32 x = a->pos[0], z = a->pos[2];
    // One frame in chase comes before the attack, so the next update meets a change of state.
    // Speed and contact mask must both be zero even while it chases.
    hiv_UpdateArcher(a);
    EXPECT_EQ(a->speed, 0);
    EXPECT_EQ(a->contactMask, 0u);
    a->area.creature.aiState = ais_ATTACK;
    hiv_UpdateArcher(a);   // the attack's first frame
    EXPECT_EQ(a->visual.sprite.anim.anim, 1);
    // The shot hangs on the animation frame, which nothing advances here, so it is set by hand. It
    // stays at 2 for the update after the shot as well, which shows that the frame alone does not
    // fire a second bolt.
    a->visual.sprite.anim.frame = 2;
    hiv_UpdateArcher(a);
    EXPECT_EQ(CountBehaviour(hiv_UpdateBlueBolt), 1);
    hiv_UpdateArcher(a);   // one bolt an attack
    EXPECT_EQ(CountBehaviour(hiv_UpdateBlueBolt), 1);
    EXPECT_EQ(a->pos[0], x);
    EXPECT_EQ(a->pos[2], z);
    // A hero behind it: no attack.
    GameObject* b = Make("V_ARCHER");
    ASSERT_NE(b, nullptr);
    // 2048 is half of the 4096 units of a full turn, and the mask brings the sum back into range:
    // 3000 + 2048 = 5048 becomes 952.
    b->yaw = (u16)((b->yaw + 2048) & 4095);
    b->area.creature.aiState = ais_CHASE;
    hiv_UpdateArcher(b);
    b->area.creature.aiState = ais_ATTACK;
    hiv_UpdateArcher(b);
    EXPECT_EQ(b->area.creature.aiState, ais_CHASE);
}

// With no record left for the bolt or the web ball, the attack has to fall back to chase in the
// same update; otherwise the shooter would stay in an attack that cannot fire.
TEST_F(HiveCreaturesTest, ShootersGiveUpWithThePoolFull)
{
    for (const char* key : { "V_ARCHER", "H_SPIDER2" }) {
        GameObject* cr = Make(key);
        ASSERT_NE(cr, nullptr);
        cr->area.creature.aiState = ais_CHASE;
        cr->behave(cr);
        const int taken = FillPool();
        EXPECT_GT(taken, 0);
        cr->area.creature.aiState = ais_ATTACK;
        cr->behave(cr);
        EXPECT_EQ(cr->area.creature.aiState, ais_CHASE) << key;
        // The reset empties the pool and takes the hero's record with it. He must be made anew,
        // and gHeroObject pointed at him, before the next key's Make reads his position.
        obj_ResetAll();
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
        PlaceHero(8192);
    }
}

// The ball does nothing until its touching flag is set. Then one update freezes the hero for 480
// ticks, removes the ball and leaves a wrap with the same life, so that wrap and freeze run out
// together.
TEST_F(HiveCreaturesTest, AWebBallHoldsTheHeroAndWrapsHim)
{
    GameObject* s = Make("H_SPIDER2");
    ASSERT_NE(s, nullptr);
    GameObject* ball = hiv_SpitWebBall(s);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->behave, hiv_UpdateWebBall);
    hiv_UpdateWebBall(ball);
    EXPECT_EQ(hero->freezeTimer, 0);
    ball->flagsA |= ofa_TOUCHING;
    hiv_UpdateWebBall(ball);
    EXPECT_EQ(hero->freezeTimer, 480);
    EXPECT_NE(ball->flagsA & ofa_REMOVED, 0u);
    ASSERT_EQ(CountBehaviour(hiv_FollowHeroHeight), 1);
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == hiv_FollowHeroHeight) {
            EXPECT_EQ(o.life, 480);
            // Moves the hero after the wrap was made, so the heights agree only if the wrap reads
            // his position again.
            hero->pos[1] += 777;
            hiv_FollowHeroHeight(&o);
            EXPECT_EQ(o.pos[1], hero->pos[1]);
        }
}

// A rolling circlar: each wall it meets counts, the fifth stuns it; the hero stuns it at once.
TEST_F(HiveCreaturesTest, ACirclarIsStunnedByItsFifthWallOrTheHero)
{
    GameObject* c = Make("H_CIRCLAR");
    ASSERT_NE(c, nullptr);
    c->area.creature.aiState = ais_ATTACK;
    HiveCreatureArea* a = hiv_Creature(c);
    // The previous state and the roll animation are set by hand, so the update meets a circlar
    // already rolling and the wind-up is skipped.
    a->prevState = ais_ATTACK;
    c->visual.sprite.anim.anim = 1;   // the roll
    for (int wall = 1; wall <= 5; wall++) {
        c->flagsA |= ofa_BLOCKED;
        hiv_UpdateCirclar(c);
        c->flagsA &= ~ofa_BLOCKED;
        // Compares two truth values: walls 1 to 4 must not stun it and wall 5 must.
        EXPECT_EQ(c->area.creature.aiState == HIVE_STUNNED, wall == 5) << wall;
        // Puts it back into the attack whatever the bounce did to its state. After the fifth wall
        // the stun is left in place, and the count must be back at 0.
        if (wall < 5) c->area.creature.aiState = ais_ATTACK;
    }
    EXPECT_EQ(a->bounces, 0);
    GameObject* d = Make("H_CIRCLAR");
    ASSERT_NE(d, nullptr);
    d->area.creature.aiState = ais_ATTACK;
    hiv_Creature(d)->prevState = ais_ATTACK;
    d->visual.sprite.anim.anim = 1;
    d->flagsA |= ofa_TOUCHING;
    hiv_UpdateCirclar(d);
    EXPECT_EQ(d->area.creature.aiState, HIVE_STUNNED);
}

// Near the 0/4095 seam a circlar facing the hero still counts as facing him and winds up.
TEST_F(HiveCreaturesTest, ACirclarAimsAcrossTheHeadingSeam)
{
    // An offset of 40 over a distance of 8192 turns the heading by about 3 units of 4096, so the
    // cases 40 and -40 lie on the two sides of the seam, near 3 and near 4093. A plain difference
    // of such headings would look like almost a full turn. A turn of 60 is about 5 degrees and
    // still counts as facing; 1500 is about 132 degrees and does not.
    const struct {
        i32 dx;       // the hero's offset from the circlar, east
        i16 turn;     // the circlar's yaw off the heading to the hero
        bool winds;   // it winds up its roll
    } cases[] = {
        { 40, 0, true },  { -40, 0, true }, { 0, 60, true }, { 0, -60, true }, { 0, 2048, false }, { -40, 1500, false },
    };
    for (const auto& k : cases) {
        // The hero is placed before Make, because Make turns the new creature towards him and the
        // case's turn is added to that yaw.
        hero->pos[0] = kAt[0] + k.dx, hero->pos[2] = kAt[2] - 8192;
        GameObject* c = Make("H_CIRCLAR");
        ASSERT_NE(c, nullptr);
        // The mask also wraps a negative sum: 0 - 60 becomes 4036.
        c->yaw = (u16)((c->yaw + k.turn) & 4095);
        c->area.creature.aiState = ais_CHASE;
        hiv_UpdateCirclar(c);
        c->area.creature.aiState = ais_ATTACK;
        hiv_UpdateCirclar(c);
        EXPECT_EQ(c->area.creature.aiState == ais_ATTACK, k.winds) << k.dx << " " << k.turn << " yaw " << c->yaw;
        if (k.winds) {
            EXPECT_EQ(hiv_Creature(c)->rollTimer, 480);
        }
        c->flagsA |= ofa_REMOVED;
    }
}

TEST_F(HiveCreaturesTest, AHitSkeletonDefendsUntilItsTimerRunsOut)
{
    GameObject* s = Make("H_SKELETON");
    ASSERT_NE(s, nullptr);
    s->area.creature.aiState = ais_CHASE;
    // A running blink timer stands for a blow just taken; that is what sends the chasing skeleton
    // into its defence.
    s->blinkTimer = 100;
    hiv_UpdateSkeleton(s);
    EXPECT_EQ(s->area.creature.aiState, HIVE_DEFENCE);
    EXPECT_NE(s->flagsA & ofa_ARMOUR, 0u);
    const i16 t = hiv_Creature(s)->defenceTimer;
    // The bounds span 1024 values, from 384 to 384 + 1023.
    EXPECT_GE(t, 384);
    EXPECT_LE(t, 1407);
    // With the blink over, the loop below measures the defence timer alone.
    s->blinkTimer = 0;
    int frames = 0;
    while (s->area.creature.aiState == HIVE_DEFENCE && frames < 200) hiv_UpdateSkeleton(s), frames++;
    EXPECT_EQ(s->area.creature.aiState, ais_CHASE);
    // A frame takes 16 ticks off the timer: 384 ticks give 384 / 16 + 1 = 25 frames, with one
    // either way allowed. The longest, 1407, gives 88, well under the loop's limit of 200.
    EXPECT_NEAR(frames, t / 16 + 1, 1);
    // The armour is looked at one update after the return to chase, so its flag may outlast the
    // defence state by a frame.
    hiv_UpdateSkeleton(s);
    EXPECT_EQ(s->flagsA & ofa_ARMOUR, 0u);
}

// Chase and attack are forced in turn, and one update must turn either into flight, with no hit
// box left in the pool.
TEST_F(HiveCreaturesTest, CrittersNeverAttack)
{
    for (const char* key : { "H_BAT", "H_BABYSPIDER" }) {
        GameObject* c = Make(key);
        ASSERT_NE(c, nullptr);
        for (u8 state : { ais_CHASE, ais_ATTACK }) {
            c->area.creature.aiState = state;
            hiv_UpdateCritter(c);
            EXPECT_EQ(c->area.creature.aiState, ais_FLEE) << key;
        }
        EXPECT_EQ(CountBehaviour(crt_UpdateHitBox), 0) << key;
    }
}

// The box a spider carries in its leap lives 144 ticks; a record that takes its place later is
// not carried along.
TEST_F(HiveCreaturesTest, ASpiderLetsGoOfItsBoxWhenTheBoxEnds)
{
    GameObject* s = Make("H_SPIDER");
    ASSERT_NE(s, nullptr);
    s->area.creature.aiState = ais_ATTACK;
    hiv_UpdateSpider(s);
    GameObject* box = hiv_Creature(s)->carried;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->life, 144);
    // A negative fall speed carries it upwards: this is the leap.
    EXPECT_EQ(s->fallSpeed, -10240);
    obj_Free(box);   // its life is over
    // The freed record is still memory of the pool, so 77 can serve as a mark. A spider still
    // trusting its old pointer would write its own position over it.
    box->pos[0] = box->pos[1] = box->pos[2] = 77;
    hiv_UpdateSpider(s);
    EXPECT_EQ(box->pos[0], 77);
    EXPECT_EQ(box->pos[2], 77);
    EXPECT_EQ(hiv_Creature(s)->carried, nullptr);
}

// Index 0 counts the class that H_SPIDER belongs to. The second update, with a count of 1, shows
// that courage is worked out afresh from the last count and does not stay at the ceiling.
TEST_F(HiveCreaturesTest, CourageSaturatesAt255)
{
    GameObject* s = Make("H_SPIDER");
    ASSERT_NE(s, nullptr);
    gCreatureCountsLast[0] = 100;
    hiv_UpdateSpider(s);
    EXPECT_EQ(s->area.creature.groupCourage, 255);
    gCreatureCountsLast[0] = 1;
    hiv_UpdateSpider(s);
    EXPECT_EQ(s->area.creature.groupCourage, 1);
}

// --- glowworms -------------------------------------------------------------------------------

TEST_F(HiveCreaturesTest, AGlowwormCarriesAFlickeringGreenLight)
{
    // Made without Make, which would turn it towards the hero and so part its yaw from the heading
    // it was given at creation.
    GameObject* g = hiv_CreateCreature("H_GLOWWORM", kAt, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->behave, hiv_UpdateGlowworm);
    EXPECT_EQ(g->draw, hiv_DrawGlowworm);
    EXPECT_EQ(g->radius, 614);
    GlowwormArea* a = hiv_Glowworm(g);
    ASSERT_NE(a->light, nullptr);
    EXPECT_EQ(a->homeRadius, 4096);
    EXPECT_EQ(a->home[0], kAt[0]);
    EXPECT_EQ(a->wantedHeading, g->yaw);
}

TEST_F(HiveCreaturesTest, AGlowwormWithoutAFreeLightStillCrawls)
{
    // Takes lights until none is left, so the glowworm is created with a null light that both its
    // update and its draw must cope with.
    while (lgt_Create(kAt, 4096, 2048, 4096, 0)) {}
    GameObject* g = hiv_CreateCreature("H_GLOWWORM", kAt, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(hiv_Glowworm(g)->light, nullptr);
    g->visual.sprite.anim.frame = 4;
    hiv_UpdateGlowworm(g);
    hiv_DrawGlowworm(g);
    EXPECT_EQ(g->speed, 32);
    lgt_Init();
}

// Far from home about one turn in four points home; at home almost none does.
TEST_F(HiveCreaturesTest, AGlowwormFarFromHomeTurnsHomewardsMoreOften)
{
    // 8192 lies outside the home radius of 4096, and 0 is home itself.
    for (const i32 away : { 8192, 0 }) {
        GameObject* g = hiv_CreateCreature("H_GLOWWORM", kAt, nullptr);
        ASSERT_NE(g, nullptr);
        GlowwormArea* a = hiv_Glowworm(g);
        g->pos[0] = kAt[0] + away;
        const i32 home[3] = { kAt[0], g->pos[1], kAt[2] };
        const u16 homeward = (u16)ai_GetHeading(g->pos, home);
        int homewards = 0;
        constexpr int kTurns = 2000;
        for (int i = 0; i < kTurns; i++) {
            g->visual.sprite.anim.frame = 4;
            a->newTurn = 1;
            a->turnTimer = 0;
            // The wanted heading starts a quarter turn off the way home on each pass, so finding
            // it equal to homeward means this pass chose it and it is not left over from the last
            // one.
            a->wantedHeading = (u16)((homeward + 1024) & 4095);
            g->pos[0] = kAt[0] + away, g->pos[2] = kAt[2];
            hiv_UpdateGlowworm(g);
            if (away && a->wantedHeading == homeward) homewards++;
            if (!away && a->wantedHeading != (u16)((homeward + 1024) & 4095) &&
                ai_WrapAngle(a->wantedHeading - ((homeward + 1024) & 4095)) > 300)
                homewards++;
        }
        if (away) {
            // One in four of 2000 turns is 500, and the bounds are 400 and 600. Chance alone
            // strays by about 19, so a correct random choice stays well inside.
            EXPECT_GT(homewards, kTurns * 20 / 100);
            EXPECT_LT(homewards, kTurns * 30 / 100);
        } else {
            EXPECT_LT(homewards, kTurns * 2 / 100);
        }
        g->flagsA |= ofa_REMOVED;
    }
}

// The touch ends its updates by clearing behave, while the draw goes on and dims the light with
// the fade: 512 gives an intensity of 2048, four times the fade.
TEST_F(HiveCreaturesTest, ATouchedGlowwormDiesAndItsLightFollowsItsFade)
{
    GameObject* g = hiv_CreateCreature("H_GLOWWORM", kAt, nullptr);
    ASSERT_NE(g, nullptr);
    g->flagsA |= ofa_TOUCHING;
    hiv_UpdateGlowworm(g);
    EXPECT_NE(g->flagsA & ofa_DEAD, 0u);
    EXPECT_EQ(g->flagsA & ofa_CONTACTS, 0u);
    EXPECT_EQ(g->behave, nullptr);
    EXPECT_EQ(g->life, LIFE_ENDLESS);
    g->fade = 512;
    hiv_DrawGlowworm(g);
    EXPECT_EQ(hiv_Glowworm(g)->light->intensity, 2048);
}

// --- spider emitters -------------------------------------------------------------------------

class HiveEmitterTest : public HiveTest {
protected:
    GameObject* em = nullptr;
    void SetUp() override
    {
        HiveTest::SetUp();
        CreatureType* row = &hiv_GetCreatureTable()[5];
        // Has to follow the base SetUp, which loads the rules this lookup searches.
        row->rule = rul_FindCreature("H_EMITTER");
        for (int i = 0; i < 4; i++) row->anims[i] = (i8)i;
        Make("H_SPIDER")->flagsA |= ofa_REMOVED;   // the spider row's animations fixed
        em = obj_Create(okd_ANIMATED);
        for (int k = 0; k < 3; k++) em->pos[k] = em->prevPos[k] = kAt[k];
        em->area.creature.creatureType = row;
        em->behave = hiv_UpdateEmitter;
    }
    // One frame: the pump shows its key frame 4 while the emitter asks for it.
    void Frame()
    {
        ModelAnimState& an = em->visual.animated;
        // Read before the update, so a request made in one frame is answered in the next. A
        // release therefore takes two calls of Frame: one to ask for the pump, one to see its key
        // frame.
        const bool pumping = an.requestedAnim == 2;
        an.playingAnim = an.requestedAnim;
        an.keyframe = pumping ? 4 : 0;
        hiv_UpdateEmitter(em);
    }
    int Spiders() { return CountBehaviour(hiv_UpdateSpider); }
};

// Frame updates the emitter and not its spiders, so what ends the releases is its own count of
// seven.
TEST_F(HiveEmitterTest, ItReleasesSevenSpidersAtMost)
{
    for (int i = 0; i < 2000; i++) Frame();
    EXPECT_EQ(Spiders(), 7);
    EXPECT_EQ(hiv_Creature(em)->released, 7);
}

TEST_F(HiveEmitterTest, NoneWhileFourSpidersWereCounted)
{
    gCreatureCountsLast[0] = 4;
    for (int i = 0; i < 100; i++) Frame();
    EXPECT_EQ(Spiders(), 0);
    // Three is just below the limit; the two frames are the request and the release.
    gCreatureCountsLast[0] = 3;
    Frame();
    Frame();
    EXPECT_EQ(Spiders(), 1);
}

// A touch makes it pump at once, and touching again does nothing for 2400 ticks.
TEST_F(HiveEmitterTest, ATouchPumpsAtOnceThenRestsFor2400Ticks)
{
    // 20000 ticks are 1250 frames, far more than this test runs after its first spider.
    hiv_GetCreatureTable()[5].rule->thinkTime = 20000;   // only a touch makes it pump again
    Frame();
    Frame();
    ASSERT_EQ(Spiders(), 1);
    em->flagsA |= ofa_TOUCHING;
    Frame();
    Frame();
    EXPECT_EQ(Spiders(), 2);
    // 2400 / 16 - 3 is 147 frames. With the two just run that makes 149, one short of the rest's
    // 150, and the six that follow pass its end and leave room for a pump.
    for (int i = 0; i < 2400 / 16 - 3; i++) Frame();
    EXPECT_EQ(Spiders(), 2);   // touched all along, it rests
    EXPECT_GT(hiv_Creature(em)->touchTimer, 0);
    for (int i = 0; i < 6; i++) Frame();
    EXPECT_EQ(Spiders(), 3);
}

TEST_F(HiveEmitterTest, ItsDeathLeavesASpiderTwoBabiesAndItsModel)
{
    Frame();
    hiv_EmitterDeath(em);
    EXPECT_NE(em->flagsA & ofa_REMOVED, 0u);
    EXPECT_EQ(em->onRemove, nullptr);
    EXPECT_EQ(CountBehaviour(hiv_UpdateCritter), 2);
    for (const GameObject& o : gObjectPool)
        if (o.kind && o.behave == hiv_UpdateCritter) {
            EXPECT_NE(o.flagsA & ofa_BLINKEND, 0u);
        }
}

// Death must still remove the emitter when no record is free for its young.
TEST_F(HiveEmitterTest, ItsDeathWithThePoolFullMakesWhatFits)
{
    Frame();
    FillPool();
    hiv_EmitterDeath(em);
    EXPECT_NE(em->flagsA & ofa_REMOVED, 0u);
}

}   // namespace
