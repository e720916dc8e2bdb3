// The object manager: pool reserves, the frame's passes, contacts, timers, reclaiming and queries.
#include <gtest/gtest.h>

#include <vector>

#include "render/anim.h"
#include "render/model.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "world/camera.h"
#include "world/object.h"

namespace {

// Drives the object manager through whole frames with obj_UpdateAll and checks what it leaves in
// the pool, the live and active lists, the contact table and the timers. A typical test creates
// objects, runs one frame so that ofa_NEW is cleared, sets up a state, runs further frames and
// reads the result from the globals. Those globals outlive a test, so SetUp restores mode, pause,
// step, map size and camera focus before obj_ResetAll empties the pool. A frame step of 4096 takes
// 16 ticks off the object timers, which is the unit behind most of the expected values.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Some tests switch to mode_SEQUENCE, which marks new objects ofa_CUTSCENE and suppresses
        // contacts, so the mode must be put back before each test.
        gGameMode = mode_PLAY;
        gPauseWord = 0;
        gPauseListOpen = 0;
        gFrameStep = 4096;
        gMapColumns = gMapRows = 0;
        for (i32& c : gCameraFocus) c = 0;
        obj_ResetAll();
    }
    void TearDown() override { obj_ResetAll(); }

    // A plain object that is already past its first frame.
    static GameObject* Make(int request = okd_LOGIC)
    {
        GameObject* o = obj_Create(request);
        // A value-returning function cannot use ASSERT_NE, so a refused creation is reported here
        // but the null still reaches the caller.
        EXPECT_NE(o, nullptr);
        return o;
    }

    // The first frame after a creation is the one that clears ofa_NEW. Tests therefore run it
    // before they set timers, and expect the first behaviour, burst or contact from the second
    // frame.
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) obj_UpdateAll();
    }

    // Compares addresses only, so it can be asked about a record that has been reclaimed. It would
    // answer true again once that record is handed out to a new object.
    static bool IsLive(const GameObject* o)
    {
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i] == o) return true;
        return false;
    }

    static bool IsActiveListed(const GameObject* o)
    {
        for (int i = 0; i < gActiveCount; i++)
            if (gActiveObjects[i] == o) return true;
        return false;
    }
};

// --- pool reserves --------------------------------------------------------------------------

struct ReserveCase {
    // Ordinary objects created from an empty pool before the request under test.
    int taken;
    int request;
    bool granted;
};

// obj_SPARE is a bit added to the kind. Such a request succeeds only while more than 48 of the 384
// records are free: with 335 taken 49 remain and it is granted, with 336 taken 48 remain and it is
// refused. Ordinary requests may use the pool up.
TEST_F(ObjectTest, SpareRequestsLeaveFortyEightRecordsForOrdinaryOnes)
{
    const ReserveCase cases[] = {
        { 335, okd_SPRITE | obj_SPARE, true },
        { 336, okd_SPRITE | obj_SPARE, false },   // 48 in reserve
        { 336, okd_SPRITE, true },                // the 337th ordinary object
        { 383, okd_LOGIC, true },
        { 384, okd_LOGIC, false },   // the 385th
    };
    for (const ReserveCase& c : cases) {
        obj_ResetAll();
        for (int i = 0; i < c.taken; i++) ASSERT_NE(obj_Create(okd_LOGIC), nullptr);
        EXPECT_EQ(obj_Create(c.request) != nullptr, c.granted) << c.taken << " taken, request " << c.request;
    }
}

// An emitter needs both an object record and one of 32 emitter records. At most 32 objects exist
// when the last emitter request is refused, so it is the emitter records that have run out, not
// the pool.
TEST_F(ObjectTest, EmitterRecordsRunOutOnlyForKindTwo)
{
    for (int i = 0; i < 28; i++) ASSERT_NE(obj_Create(okd_EMITTER), nullptr);
    EXPECT_EQ(obj_Create(okd_EMITTER | obj_SPARE), nullptr);   // 4 emitter records kept back
    for (int i = 0; i < 4; i++) ASSERT_NE(obj_Create(okd_EMITTER), nullptr);
    EXPECT_EQ(obj_Create(okd_EMITTER), nullptr);
    // These kinds need no emitter record, so they are still granted.
    EXPECT_NE(obj_Create(okd_ANIMATED), nullptr);
    EXPECT_NE(obj_Create(okd_LOGIC), nullptr);
}

TEST_F(ObjectTest, ReclaimedEmitterRecordIsHandedOutAgain)
{
    std::vector<GameObject*> emitters;
    for (int i = 0; i < SPRITE_EMITTERS; i++) {
        emitters.push_back(obj_Create(okd_EMITTER));
        // An endless emitter never ends by itself, so the only records that come back are those of
        // the two objects marked below.
        emitters.back()->visual.emitter->framesLeft = LIFE_ENDLESS;
    }
    Frames(1);
    emitters[3]->flagsA |= ofa_REMOVED;
    emitters[10]->flagsA |= ofa_REMOVED;
    Frames(1);
    GameObject* a = obj_Create(okd_EMITTER);
    GameObject* b = obj_Create(okd_EMITTER);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Different addresses show that one record was not handed out twice, and the refusal that
    // follows shows that exactly two came back.
    EXPECT_NE(a->visual.emitter, b->visual.emitter);
    EXPECT_EQ(obj_Create(okd_EMITTER), nullptr);
}

TEST_F(ObjectTest, CreationSetsTheKindsDefaults)
{
    GameObject* s = Make(okd_SPRITE);
    // Compares the whole flag word, so an additional default bit fails the test as surely as a
    // missing one.
    EXPECT_EQ(s->flagsA, ofa_NEW | ofa_WALKING | ofa_TERRAIN | ofa_GROUND);
    EXPECT_EQ(s->visual.sprite.anim.timer, -1);
    EXPECT_EQ(s->visual.sprite.anim.speed, 16);
    EXPECT_EQ(s->visual.sprite.anim.shownAnim, -1);
    EXPECT_EQ(s->life, LIFE_ENDLESS);
    EXPECT_EQ(s->height, 1024);
    // The field is an unsigned 16-bit value, so -1024 is held as 64512 and the expected value
    // needs the same cast.
    EXPECT_EQ(s->pitch, (u16)-1024);
    EXPECT_EQ(s->range, 26624);
    EXPECT_EQ(s->depthBias, -14);
    EXPECT_STREQ(s->name, "UNKNOWN");

    GameObject* m = Make(okd_MARKER);
    EXPECT_EQ(m->flagsA, 0u);   // a marker takes part in the frame it is made in
    EXPECT_EQ(m->colour[1], 160);

    GameObject* spare = Make(okd_EFFECT | obj_SPARE);
    EXPECT_EQ(spare->typeMask, otm_SPARE);

    // The mode at the moment of creation decides the bit, which later exempts the object from
    // obj_AddFreezeTime.
    gGameMode = mode_SEQUENCE;
    EXPECT_NE(Make(okd_LOGIC)->flagsA & ofa_CUTSCENE, 0u);
}

// --- the first frame ------------------------------------------------------------------------

int gChildCalls;
// Lets the test reach the object made inside a behaviour callback, and tells MakeChildOnce that it
// has already made one.
GameObject* gChild;

void ChildBehave(GameObject*) { gChildCalls++; }

// Runs as the parent's behaviour in each frame it takes part in. Without the check, every later
// frame would make another child and overwrite gChild.
void MakeChildOnce(GameObject* self)
{
    if (gChild) return;
    gChild = obj_Create(okd_LOGIC);
    // Set while the frame's behaviour pass is still running, so a child that took part at once
    // would already be counted at the end of frame 2.
    gChild->behave = ChildBehave;
    gChild->life = 100;
    (void)self;
}

TEST_F(ObjectTest, ObjectMadeDuringAFrameFirstTakesPartInTheNext)
{
    // A pointer kept from an earlier run of the test would stop MakeChildOnce from making
    // anything.
    gChild = nullptr;
    gChildCalls = 0;
    GameObject* parent = Make();
    parent->behave = MakeChildOnce;
    Frames(2);   // frame 1: the parent is new; frame 2: it makes the child
    ASSERT_NE(gChild, nullptr);
    EXPECT_EQ(gChildCalls, 0);
    EXPECT_EQ(gChild->life, 100);              // not counted down in its first frame
    EXPECT_EQ(gChild->flagsA & ofa_NEW, 0u);   // the compaction cleared the bit
    EXPECT_EQ(gChild->flagsA & ofa_ACTIVE, 0u);
    Frames(1);
    EXPECT_EQ(gChildCalls, 1);
    EXPECT_NE(gChild->flagsA & ofa_ACTIVE, 0u);
    EXPECT_EQ(gChild->life, 100 - 16);
}

// --- removal --------------------------------------------------------------------------------

int gRemoveCalls;

// The manager calls this before it reclaims a marked record and looks at ofa_REMOVED again
// afterwards, so clearing the bit here cancels the removal.
void KeepAlive(GameObject* o)
{
    gRemoveCalls++;
    o->flagsA &= ~ofa_REMOVED;
}

TEST_F(ObjectTest, RemovalCallbackThatClearsTheBitKeepsTheObject)
{
    gRemoveCalls = 0;
    GameObject* o = Make();
    o->onRemove = KeepAlive;
    // An arbitrary value that shows the record was kept as it was, not reclaimed and set up
    // afresh.
    o->hitPoints = 77;
    Frames(1);
    for (int frame = 0; frame < 3; frame++) {
        o->flagsA |= ofa_REMOVED;
        Frames(1);
    }
    EXPECT_EQ(gRemoveCalls, 3);
    EXPECT_TRUE(IsLive(o));
    EXPECT_EQ(o->hitPoints, 77);
    Frames(1);
    EXPECT_EQ(gRemoveCalls, 3);   // only called while the bit is set
}

TEST_F(ObjectTest, MarkedObjectIsReclaimedAndTheRestKeepTheirOrder)
{
    GameObject* a = Make();
    GameObject* b = Make();
    GameObject* c = Make();
    Frames(1);
    b->flagsA |= ofa_REMOVED;
    Frames(1);
    ASSERT_EQ(gLiveCount, 2);
    EXPECT_EQ(gCurrentLive[0], a);
    EXPECT_EQ(gCurrentLive[1], c);
    EXPECT_FALSE(IsActiveListed(b));   // the active list never holds a reclaimed record
    EXPECT_EQ(b->kind, 0);
    // With a and c still live, OBJECT_POOL_SIZE - 2 creations must succeed and the next must fail.
    // If b's record had been lost, the last creation of the loop would already be refused.
    for (int i = 0; i < OBJECT_POOL_SIZE - 2; i++)
        ASSERT_NE(obj_Create(okd_LOGIC), nullptr);   // the record went back to the free stack
    EXPECT_EQ(obj_Create(okd_LOGIC), nullptr);
}

// A live record is still referenced by the live list, so obj_Free only sets ofa_REMOVED and leaves
// the reclaiming to the next frame.
TEST_F(ObjectTest, FreeMarksInsteadOfFreeingALiveRecord)
{
    GameObject* o = Make();
    Frames(1);
    obj_Free(o);
    EXPECT_TRUE(IsLive(o));
    EXPECT_NE(o->flagsA & ofa_REMOVED, 0u);
    Frames(1);
    EXPECT_FALSE(IsLive(o));
    obj_Free(o);   // a free record is left alone
    EXPECT_EQ(gLiveCount, 0);
}

// Attachment takes both the flag and the parent pointer. The child goes in the same frame as its
// parent, so it is never left pointing at a record that may be handed out again.
TEST_F(ObjectTest, ChildOfAReclaimedParentIsDetachedAndRemoved)
{
    GameObject* parent = Make();
    GameObject* child = Make(okd_SPRITE);
    child->flagsB |= ofb_ATTACHED;
    child->parent = parent;
    Frames(1);
    parent->flagsA |= ofa_REMOVED;
    Frames(1);
    EXPECT_FALSE(IsLive(parent));
    EXPECT_FALSE(IsLive(child));
}

TEST_F(ObjectTest, AttachedObjectTakesItsParentsTimers)
{
    GameObject* parent = Make();
    GameObject* child = Make();
    child->flagsB |= ofb_ATTACHED;
    child->parent = parent;
    Frames(1);
    parent->blinkTimer = 200;
    parent->hitFlash = 40;
    Frames(1);
    // The child's own timers were never set, so 184 and 24 can only be the parent's values after
    // this frame's countdown.
    EXPECT_EQ(child->blinkTimer, 200 - 16);
    EXPECT_EQ(child->hitFlash, 40 - 16);
}

// --- timers ---------------------------------------------------------------------------------

TEST_F(ObjectTest, LifeRunningBelowZeroRemovesTheObjectInThatFrame)
{
    GameObject* o = Make();
    Frames(1);
    // One frame takes 16 ticks, so life goes from 10 to -6 and the record is reclaimed before the
    // frame ends.
    o->life = 10;
    Frames(1);
    EXPECT_FALSE(IsLive(o));
}

TEST_F(ObjectTest, LifeStandsStillWhilePausedOrFrozen)
{
    GameObject* o = Make();
    Frames(1);
    o->life = 100;
    gPauseWord = 2;
    Frames(1);
    EXPECT_EQ(o->life, 100);
    // Pause is lifted first, so that the freeze alone has to hold life at 100. The frozen frame
    // still spends 16 ticks of the freeze itself.
    gPauseWord = 0;
    o->freezeTimer = 32;
    Frames(1);
    EXPECT_EQ(o->life, 100);
    EXPECT_EQ(o->freezeTimer, 16);
}

// Start values of the three timers, the number of frames to run, and the values expected
// afterwards.
struct TimerCase {
    const char* what;
    u16 hold, freeze, sleep;
    int frames;
    u16 holdAfter, freezeAfter, sleepAfter;
};

// A hold of 40 goes 24, 8, 0: the last step must stop at zero, because 8 - 16 would wrap to 65528
// in 16 bits. In "freeze first" the freeze goes 24, 8 while the hold stays at 40, as a frozen
// object does not count its hold down. A value of 32768 never counts down.
TEST_F(ObjectTest, TimersRunDownByStepAndStopAtZero)
{
    const TimerCase cases[] = {
        { "hold runs out", 40, 0, 0, 3, 0, 0, 0 },  { "hold endless", 32768, 0, 0, 3, 32768, 0, 0 },
        { "freeze first", 40, 40, 0, 2, 40, 8, 0 }, { "freeze endless", 0, 32768, 0, 3, 0, 32768, 0 },
        { "sleep", 0, 0, 40, 2, 0, 0, 8 },
    };
    for (const TimerCase& c : cases) {
        obj_ResetAll();
        GameObject* o = Make();
        Frames(1);
        o->holdTimer = c.hold, o->freezeTimer = c.freeze, o->sleepTimer = c.sleep;
        // Bit 0 is cleared when a hold runs out, so it is set here to make that visible.
        o->flagsC = 1;
        Frames(c.frames);
        EXPECT_EQ(o->holdTimer, c.holdAfter) << c.what;
        EXPECT_EQ(o->freezeTimer, c.freezeAfter) << c.what;
        EXPECT_EQ(o->sleepTimer, c.sleepAfter) << c.what;
        // Only a hold that started above zero and ran out has to clear the bit, so the other cases
        // make no statement about it.
        if (c.hold && c.holdAfter == 0) {
            EXPECT_EQ(o->flagsC & 1, 0u) << c.what;
        }
    }
}

TEST_F(ObjectTest, HoldCountsOnlyWhileActive)
{
    GameObject* o = Make();
    o->range = 1000;
    o->pos[0] = 50000;   // outside its activity range
    Frames(1);
    o->holdTimer = 40;
    // An active object would have 8 ticks of hold left after these two frames.
    Frames(2);
    EXPECT_EQ(o->holdTimer, 40);
}

// The time is added at once, without a frame, to objects whose type is in the mask and also to an
// otm_NOCONTACT object that the mask does not name. ofa_CUTSCENE exempts an object even when its
// type matches.
TEST_F(ObjectTest, FreezeTimeAddsToMatchingTypesAndUntypedObjects)
{
    GameObject* creature = Make();
    creature->typeMask = otm_CREATURE;
    GameObject* hero = Make();
    hero->typeMask = otm_HERO;
    GameObject* plain = Make();
    plain->typeMask = otm_NOCONTACT;
    GameObject* cut = Make();
    cut->typeMask = otm_CREATURE;
    cut->flagsA |= ofa_CUTSCENE;
    obj_AddFreezeTime(100, otm_CREATURE);
    EXPECT_EQ(creature->freezeTimer, 100);
    EXPECT_EQ(hero->freezeTimer, 0);
    EXPECT_EQ(plain->freezeTimer, 100);
    EXPECT_EQ(cut->freezeTimer, 0);
}

TEST_F(ObjectTest, EndlessFreezeComesBackAfterAShortOneAndNeverWraps)
{
    GameObject* o = Make();
    Frames(1);
    o->freezeTimer = LIFE_ENDLESS;
    obj_AddFreezeTime(16, 0xFFFFFFFF);
    // 32768 + 16: only the exact endless value stands still, so the next frame takes the 16 off
    // again and the freeze is endless once more.
    EXPECT_EQ(o->freezeTimer, 32784);
    Frames(1);
    EXPECT_EQ(o->freezeTimer, LIFE_ENDLESS);
    // The sum would be 65536, which wraps to 0 in 16 bits and would end the freeze. The result is
    // held at LIFE_ENDLESS instead.
    obj_AddFreezeTime(0x8000, 0xFFFFFFFF);
    EXPECT_EQ(o->freezeTimer, LIFE_ENDLESS);
}

TEST_F(ObjectTest, BlinkingAtTheEndOfLifeStartsBelow1024Ticks)
{
    GameObject* o = Make();
    Frames(1);
    o->flagsA |= ofa_BLINKEND;
    // The check comes before the frame's countdown. The first frame sees 1030, which is not below
    // 1024, and leaves 1014. The second sees 1014, clears the bit, copies life into blinkTimer and
    // then counts that down to 998.
    o->life = 1030;
    Frames(1);
    EXPECT_NE(o->flagsA & ofa_BLINKEND, 0u);
    Frames(1);   // 1014 left at the check of this frame
    EXPECT_EQ(o->flagsA & ofa_BLINKEND, 0u);
    EXPECT_EQ(o->blinkTimer, 1014 - 16);
}

TEST_F(ObjectTest, ClocksAdvanceAndTheWorldClockStopsWhilePaused)
{
    // Only differences are compared, so the test does not depend on where the clocks stand when it
    // starts.
    u32 world = gWorldClock, frame = gFrameClock;
    Frames(1);
    EXPECT_EQ(gWorldClock - world, 35u);
    EXPECT_EQ(gFrameClock - frame, 35u);
    gPauseWord = 1;
    Frames(1);
    EXPECT_EQ(gWorldClock - world, 35u);
    EXPECT_EQ(gFrameClock - frame, 70u);
}

// --- spares and emitters --------------------------------------------------------------------

TEST_F(ObjectTest, SpareObjectUnseenIsRemovedAfterItsFirstFrameButEndlessEmitterStays)
{
    GameObject* sprite = Make(okd_SPRITE | obj_SPARE);
    sprite->pos[0] = 1 << 20;   // far out of view
    GameObject* emitter = Make(okd_EMITTER | obj_SPARE);
    emitter->pos[0] = 1 << 20;
    // An endless emitter is exempt from the removal that an unseen spare sprite meets, although
    // both lie equally far away.
    emitter->visual.emitter->framesLeft = LIFE_ENDLESS;
    emitter->range = 0;
    Frames(2);
    EXPECT_FALSE(IsLive(sprite));
    EXPECT_TRUE(IsLive(emitter));
}

// An emitter that always counts as in view, bursting every `interval` ticks.
GameObject* Emitter(u16 perBurst, u16 interval, u16 framesLeft)
{
    GameObject* o = obj_Create(okd_EMITTER);
    o->flagsB |= ofb_STATIC;
    o->range = 0;
    // Not zero, so that a child's position can be told from an unset one.
    o->pos[0] = 4096;
    SpriteEmitter* e = o->visual.emitter;
    e->perBurst = perBurst;
    e->interval = interval;
    e->framesLeft = framesLeft;
    e->childLife = 500;
    // Sound and light are included to show that they are held back from the children while
    // ofa_SEMI is passed on. With ofa_NEW a child sits out the frame it is made in, so its life
    // still reads 500 after the burst.
    e->childFlagsA = ofa_NEW | ofa_SOUND | ofa_LIGHT | ofa_SEMI;
    e->childType = otm_ITEM;
    return o;
}

TEST_F(ObjectTest, EmitterReleasesItsBurstAndEndsAfterItsUpdatesInView)
{
    // framesLeft goes from 2 to 1 with the burst and to 0 in the next update. Only the update that
    // takes it below zero removes the emitter, so it lives one frame beyond reaching zero.
    GameObject* emitter = Emitter(3, 100, 2);
    Frames(2);   // new in the first frame; the second frame's update bursts
    ASSERT_EQ(gLiveCount, 4);
    for (int i = 1; i < 4; i++) {
        // The emitter was made first and holds entry 0, and its three children are appended behind
        // it.
        const GameObject* c = gCurrentLive[i];
        EXPECT_EQ(c->kind, okd_SPRITE);
        EXPECT_EQ(c->pos[0], 4096);
        EXPECT_EQ(c->life, 500);
        EXPECT_EQ(c->typeMask, otm_ITEM);
        EXPECT_EQ(c->flagsA & (ofa_SOUND | ofa_LIGHT), 0u);   // the emitter's sound and light stay with it
        EXPECT_NE(c->flagsA & ofa_SEMI, 0u);
    }
    Frames(1);   // 84 ticks to the next burst: none; the last update left
    EXPECT_EQ(gLiveCount, 4);
    EXPECT_TRUE(IsLive(emitter));
    Frames(1);   // a third update in view runs framesLeft below zero
    EXPECT_FALSE(IsLive(emitter));
}

TEST_F(ObjectTest, EmitterRetriesABurstThePoolRefusedInItsNextUpdate)
{
    // At 16 ticks a frame, an interval of 1000 lasts more than 60 frames, so a sprite that appears
    // within the next few can only come from a retry.
    GameObject* emitter = Emitter(1, 1000, LIFE_ENDLESS);
    GameObject* filler = nullptr;
    while (GameObject* o = obj_Create(okd_LOGIC)) filler = o;
    ASSERT_NE(filler, nullptr);
    Frames(2);   // the burst finds no record
    EXPECT_EQ(gLiveCount, OBJECT_POOL_SIZE);
    // A refused burst leaves the countdown at zero. Restarting it at the interval would lose the
    // burst.
    EXPECT_EQ(emitter->visual.emitter->countdown, 0);
    filler->flagsA |= ofa_REMOVED;
    Frames(1);   // reclaimed at the end of this frame
    Frames(1);   // the retried burst, long before the interval
    EXPECT_EQ(gLiveCount, OBJECT_POOL_SIZE);
    EXPECT_EQ(gCurrentLive[gLiveCount - 1]->kind, okd_SPRITE);
}

// --- contacts -------------------------------------------------------------------------------

GameObject* Collider(u32 type, u32 mask, i32 x)
{
    GameObject* o = obj_Create(okd_LOGIC);
    o->typeMask = type;
    o->contactMask = mask;
    // Two colliders touch while their flat distance is within 400, the sum of the radii, and their
    // heights of 400 let them be up to 800 apart vertically.
    o->radius = 200;
    o->height = 400;
    o->pos[0] = x;
    o->flagsA |= ofa_CONTACTS;
    return o;
}

// Both objects ask for each other's type, yet the pair is stored once, under the object that comes
// first in the live list. Code that reads only the second object's contacts would miss it.
TEST_F(ObjectTest, TwoTouchingCreaturesAreRecordedOnceByTheEarlierOne)
{
    GameObject* first = Collider(otm_CREATURE, otm_CREATURE, 0);
    GameObject* second = Collider(otm_CREATURE, otm_CREATURE, 100);
    Frames(2);
    EXPECT_EQ(first->contactCount, 1);
    EXPECT_NE(first->flagsA & ofa_TOUCHING, 0u);
    // Contacts of all objects share one table, and firstContact and contactCount mark out an
    // object's part of it.
    EXPECT_EQ(gContactTable[first->firstContact].other, second);
    EXPECT_EQ(second->contactCount, 0);
    EXPECT_EQ(second->flagsA & ofa_TOUCHING, 0u);
}

TEST_F(ObjectTest, ContactsNeedTheMaskTheDistanceAndTheHeight)
{
    struct Case {
        const char* what;
        u32 mask;
        i32 dx, dy;
        int contacts;
    } cases[] = {
        { "touching", otm_ITEM, 390, 0, 1 },
        { "too far", otm_ITEM, 450, 0, 0 },
        { "other type", otm_HERO, 100, 0, 0 },
        { "above", otm_ITEM, 100, 801, 0 },
        { "within the heights", otm_ITEM, 100, 800, 1 },
    };
    for (const Case& c : cases) {
        obj_ResetAll();
        GameObject* hero = Collider(otm_HERO, c.mask, 0);
        // A mask of 0 means the item looks for nobody, so a contact has to come from the hero's
        // mask.
        GameObject* item = Collider(otm_ITEM, 0, c.dx);
        item->pos[1] = c.dy;
        Frames(2);
        EXPECT_EQ(hero->contactCount, c.contacts) << c.what;
    }
}

TEST_F(ObjectTest, BlinkingHeroIsNoPartnerButAnItemBlinkingOutItsLifeIs)
{
    GameObject* watcher = Collider(otm_ITEM, otm_HERO | otm_ITEM, 0);
    GameObject* hero = Collider(otm_HERO, 0, 50);
    GameObject* item = Collider(otm_ITEM, 0, 60);
    Frames(1);
    hero->blinkTimer = 500;
    // Both partners blink for the same time. The item differs in its type and its finite life, and
    // it must still count as a partner.
    item->life = 500;
    item->blinkTimer = 500;
    Frames(1);
    ASSERT_EQ(watcher->contactCount, 1);
    EXPECT_EQ(gContactTable[watcher->firstContact].other, item);
}

TEST_F(ObjectTest, ContactsBeyondSixtyFourInAFrameAreDropped)
{
    GameObject* collector = Collider(otm_HERO, otm_ITEM, 0);
    // All 70 items lie within 69 units of the collector, so the size of the table is the only
    // thing that limits the contacts.
    for (int i = 0; i < 70; i++) Collider(otm_ITEM, 0, i);
    Frames(2);
    EXPECT_EQ(collector->contactCount, CONTACT_TABLE_SIZE);
    // The result is limited by the request, by the contacts recorded and by the list, here 100, 64
    // and 16.
    EXPECT_EQ(obj_GetContacts(100, collector), TARGET_LIST_SIZE);   // the list holds 16
    for (int i = 1; i < TARGET_LIST_SIZE; i++) EXPECT_LE(gTargetList[i - 1].distance, gTargetList[i].distance);
    EXPECT_EQ(gTargetList[0].distance, 0);
}

TEST_F(ObjectTest, NoContactsDuringACutScene)
{
    GameObject* hero = Collider(otm_HERO, otm_ITEM, 0);
    Collider(otm_ITEM, 0, 10);
    // A contact is established first, so the zero below shows that the cut scene clears the count
    // and does not leave last frame's value standing.
    Frames(2);
    EXPECT_EQ(hero->contactCount, 1);
    gGameMode = mode_SEQUENCE;
    Frames(1);
    EXPECT_EQ(hero->contactCount, 0);
    EXPECT_EQ(obj_GetContacts(1, hero), 0);
}

TEST_F(ObjectTest, NearestContactComesFirst)
{
    GameObject* hero = Collider(otm_HERO, otm_ITEM, 0);
    // The farther item is made first, so a query that took contacts in the order they were
    // recorded would return the wrong one.
    Collider(otm_ITEM, 0, 300);
    GameObject* near = Collider(otm_ITEM, 0, 100);
    Frames(2);
    ASSERT_EQ(obj_GetContacts(1, hero), 1);
    EXPECT_EQ(gTargetList[0].object, near);
    EXPECT_EQ(obj_GetContacts(5, hero), 2);
    EXPECT_EQ(gTargetList[0].object, near);
}

// --- queries --------------------------------------------------------------------------------

TEST_F(ObjectTest, FlatDistanceUsesTheShiftApproximation)
{
    // With L the longer and S the shorter of the two absolute differences, s is 3/8 of S and the
    // distance is L + s + s/16 - L/32 - L/128. For these cases the result stays within about 4% of
    // the true length, so callers must not expect exact distances.
    struct Case {
        i32 dx, dz, distance;
    } cases[] = {
        { 0, 0, 0 },          { 1000, 0, 962 },       // 1000 - 31 - 7
        { 0, -1000, 962 },    { 1000, 1000, 1360 },   // s = 375: 1000 + 375 + 23 - 31 - 7
        { 4096, 2048, 4752 },                         // s = 768: 4096 + 768 + 48 - 128 - 32
    };
    for (const Case& c : cases) {
        // The heights differ by 999 to show that y is ignored, and the offset origin shows that
        // only differences count.
        i32 a[3] = { 100, 0, -50 }, b[3] = { 100 + c.dx, 999, -50 + c.dz };
        EXPECT_EQ(obj_FlatDistance(a, b), c.distance) << c.dx << ", " << c.dz;
    }
}

TEST_F(ObjectTest, SingleTargetQueryIgnoresObjectsWithoutRadius)
{
    GameObject* flat = Make();
    flat->typeMask = otm_CREATURE;
    flat->pos[2] = -1000;
    Frames(2);
    const i32 origin[3] = { 0, 0, 0 };
    // A request for a single target skips objects with radius 0, while a request for two or more
    // accepts them. The same object is therefore missed here and found by the next call.
    EXPECT_EQ(obj_FindTargets(1, origin, 0, 1024, otm_CREATURE), 0);
    EXPECT_EQ(obj_FindTargets(2, origin, 0, 1024, otm_CREATURE), 1);
    flat->radius = 100;
    EXPECT_EQ(obj_FindTargets(1, origin, 0, 1024, otm_CREATURE), 1);
    EXPECT_EQ(gTargetList[0].object, flat);
    EXPECT_EQ(gTargetList[0].distance, 962);
    EXPECT_EQ(gTargetList[0].heading, 0);   // straight ahead along -z
}

TEST_F(ObjectTest, TargetQueryKeepsTheHeadingWindowAndTheNearestSixteen)
{
    std::vector<GameObject*> ahead;
    for (int i = 0; i < 20; i++) {
        GameObject* o = Make();
        o->typeMask = otm_CREATURE;
        // Distances run from 10500 down to 1000, so a query that simply kept the first sixteen it
        // met would miss the nearest.
        o->pos[2] = -(1000 + 500 * (19 - i));   // in front (heading 0 faces -z), farthest first
        ahead.push_back(o);
    }
    GameObject* behind = Make();
    behind->typeMask = otm_CREATURE;
    // Nearer than all the others, so it would head the list if the heading window were not
    // applied.
    behind->pos[2] = 500;
    Frames(2);
    const i32 origin[3] = { 0, 0, 0 };
    EXPECT_EQ(obj_FindTargets(100, origin, 0, 512, otm_CREATURE), TARGET_LIST_SIZE);
    EXPECT_EQ(gTargetList[0].object, ahead[19]);
    for (int i = 0; i < TARGET_LIST_SIZE; i++) EXPECT_NE(gTargetList[i].object, behind);
    EXPECT_EQ(obj_FindTargets(3, origin, 2048, 512, otm_CREATURE), 1);   // facing +z
    EXPECT_EQ(gTargetList[0].object, behind);
}

// Angles have 4096 steps to a turn, so from 100 to 4000 is 3900 forwards or 196 backwards. The
// result is 1 for every call that turns, including the one that arrives, and 0 only when the yaw
// already matches.
TEST_F(ObjectTest, TurnTowardsTakesTheShortWayAtItsRate)
{
    GameObject* o = Make();
    o->yaw = 100;
    EXPECT_EQ(obj_TurnTowards(o, 100, 64), 0);
    EXPECT_EQ(o->yaw, 100);
    EXPECT_EQ(obj_TurnTowards(o, 4000, 64), 1);   // 196 the short way, backwards
    EXPECT_EQ(o->yaw, 36);
    // Only 14 steps remain, less than the rate of 64, so the turn ends exactly on the target and
    // does not overshoot.
    EXPECT_EQ(obj_TurnTowards(o, 50, 64), 1);
    EXPECT_EQ(o->yaw, 50);
    // At exactly half a turn both ways are equally long. The test fixes no direction, only that
    // the same one is taken each time.
    o->yaw = 0;
    obj_TurnTowards(o, 2048, 64);
    u16 first = o->yaw;
    o->yaw = 0;
    obj_TurnTowards(o, 2048, 64);
    EXPECT_EQ(o->yaw, first);
}

TEST_F(ObjectTest, SizeOfKindsWithoutAPictureIsZero)
{
    EXPECT_EQ(obj_GetSize(Make(okd_LOGIC)), 0u);
    GameObject* rigid = Make(okd_RIGID);
    rigid->visual.rigid.model = 127;   // no model loaded under this id
    EXPECT_EQ(obj_GetSize(rigid), 0u);
}

TEST_F(ObjectTest, SizeComesFromTheSpriteSetOrTheModelRadiusScaled)
{
    AnimSetInfo info[2] = {};
    info[1].halfWidth = 100;
    info[1].height = 300;
    // info and model are locals, so the globals must be put back before they go out of scope. The
    // checks use EXPECT, which does not leave the function on failure, so the restoring lines are
    // still reached.
    AnimSetInfo* savedInfo = gAnimSetInfo;
    u32 savedCount = gAnimSetCount;
    gAnimSetInfo = info;
    gAnimSetCount = 2;
    RigidModel model{};
    // Half of 11264, so each scale value comes out halved.
    model.radius = 5632;
    gRigidModels[5] = &model;

    GameObject* sprite = Make(okd_SPRITE);
    sprite->visual.sprite.anim.set = 1;
    sprite->scale[0] = 512;
    sprite->scale[1] = 128;
    // The height is in the upper 16 bits and the width in the lower. The width is shifted by 7,
    // not 8, because the set stores half of it.
    EXPECT_EQ(obj_GetSize(sprite), (150u << 16) | 400u);   // 512 x 100 >> 7, 300 x 128 >> 8
    // The first index past the end of a two-entry table.
    sprite->visual.sprite.anim.set = 2;                    // no such set
    EXPECT_EQ(obj_GetSize(sprite), 0u);

    GameObject* rigid = Make(okd_RIGID);
    rigid->visual.rigid.model = 5;
    rigid->scale[0] = 512;
    // The height comes from scale[1], which is not set here and so has its creation value of 256.
    EXPECT_EQ(obj_GetSize(rigid), (128u << 16) | 256u);   // 512 x 5632 / 11264, 256 x 5632 / 11264

    gRigidModels[5] = nullptr;
    gAnimSetInfo = savedInfo;
    gAnimSetCount = savedCount;
}

TEST_F(ObjectTest, PausedListStillDrawsButSkipsBehaviour)
{
    gChildCalls = 0;
    GameObject* o = Make();
    o->behave = ChildBehave;
    // The object is new in the first of these frames, so its behaviour runs once.
    Frames(2);
    EXPECT_EQ(gChildCalls, 1);
    gPauseListOpen = 1;
    gPauseWord = 1;
    Frames(2);
    EXPECT_EQ(gChildCalls, 1);
    EXPECT_TRUE(IsActiveListed(o));
    // Reclaiming goes on while paused, so the active list kept from before the pause must lose the
    // record as well, or it would refer to a free one.
    o->flagsA |= ofa_REMOVED;
    Frames(1);
    EXPECT_FALSE(IsActiveListed(o));   // the kept active list drops the reclaimed record
}

}   // namespace
