// The volcano's creatures: the table's rows, the fire faces' charge and their carried box, the droid
// door's drones, the old drone's leap, the ABT's six knights, the knight's growth, the rapid's leap
// from the ground, and Arkan's poses.
#include <gtest/gtest.h>

#include <string>

#include "regions/volcano/volcano.h"
#include "tests/regions/frame_fixture.h"

namespace {

using namespace frame_fixture;

// The tests below make creatures of just these eight keys, including the drones the droid door
// lets out and the knights the ABT summons.
const char* const kCreatureKeys[] = { "V_FIREFACE", "V_FIREFACE2",     "S_OLDDROHNE", "V_DROIDEMIT",
                                      "V_ABT",      "V_HAUNTEDKNIGHT", "F_RAPID",     "ARCAN" };
const char* const kAttackKeys[] = { "W_FIREFACE", "W_OLDDROHNE", "W_HAUNTEDKNIGHT", "W_RAPID" };

// Tells a kind of creature by its update function, since one is set for each kind counted here. An
// object flagged ofa_REMOVED can still sit in the live list, so it is skipped; without that check
// the knights flagged by the ABT test would still count.
int CountBehaving(ObjectCallback behave)
{
    int n = 0;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == behave && !(gCurrentLive[i]->flagsA & ofa_REMOVED)) n++;
    return n;
}

// Fixture for driving single volcano creatures frame by frame. A test makes one, writes its
// states, timers or animation frame by hand, runs Frame and reads the result from the shared frame
// area. The Arkan pose is a global that outlives a test, so it is cleared on both sides of each
// one.
class VolcanoCreaturesTest : public FrameCreatureTest {
protected:
    void SetUp() override
    {
        gVolcanoArkanPose = 0;
        Start(7, vlc_CreateCreature, kCreatureKeys, kAttackKeys);
    }
    void TearDown() override
    {
        gVolcanoArkanPose = 0;
        FrameCreatureTest::TearDown();
    }
    // Out of the chase into the attack, facing the hero.
    static void Attack(GameObject* cr)
    {
        // Leaves the two states unequal on purpose. The next update sees an attack wanted while
        // animState still says chase, and that is when it sets the timer, the speed and the box.
        // With both already at ais_ATTACK that start would be passed over.
        FrameCreatureArea* a = rgn_Frame(cr);
        a->animState = ais_CHASE;
        a->creature.aiState = ais_ATTACK;
    }
};

TEST_F(VolcanoCreaturesTest, TheTableHoldsItsRowsInOrderAndEnds)
{
    // The third column is the class number, which the loop below uses as an index into
    // gCreatureClasses. The two fire faces share sprite and class and differ only in update and
    // death functions. The last two rows name no update function: Arkan, for one, still has
    // vlc_UpdateArkan once created, so it does not come from the row.
    const CreatureRowCase rows[] = {
        { "V_SHOOTER1", "SHOOTERENEMY_A", 19, 0, crt_CreateDefault, vlc_UpdateShooter1, vlc_OnShooterDeath },
        { "V_SHOOTER2", "SHOOTERENEMY_B", 19, 0, crt_CreateDefault, vlc_UpdateShooter2, vlc_OnShooterDeath },
        { "V_SHOOTER3", "SHOOTERENEMY_C", 19, 0, crt_CreateDefault, vlc_UpdateShooter3, crt_OnDeathNone },
        { "V_SHOOTER4", "SHOOTERENEMY_D", 19, 0, crt_CreateDefault, vlc_UpdateShooter4, vlc_OnShooterDeath },
        { "V_SHOOTER5", "SHOOTERENEMY_E", 19, 0, crt_CreateDefault, vlc_UpdateShooter5, vlc_OnShooterDeath },
        { "V_SHOOTER6", "SHOOTERENEMY_F", 19, 0, crt_CreateDefault, vlc_UpdateShooter6, vlc_OnShooterDeath },
        { "F_RAPID", "RAPID", 0, 5, crt_CreateDefault, vlc_UpdateRapid, crt_OnDeathNone },
        { "V_HAUNTEDKNIGHT", "HAUNTEDKNIGHT", 0, -1, crt_CreateDefault, vlc_UpdateHauntedKnight, crt_OnDeathNone },
        { "V_ABT", "ABT", 0, -1, crt_CreateDefault, vlc_UpdateAbt, crt_OnDeathNone },
        { "V_PAPAGEI", "PAPAGEI", 8, 0, crt_CreateDefault, vlc_UpdateParrot, crt_OnDeathNone },
        { "V_BUTTERFLY", "BUTTERFLY(SHACH)", 8, 0, crt_CreateDefault, vlc_UpdateButterfly, crt_OnDeathNone },
        { "V_SHACHLIZZARD", "SHACH_LIZZARD", 3, 0, crt_CreateDefault, vlc_UpdateShachLizard, crt_OnDeathNone },
        { "S_OLDDROHNE", "OLDDROHNE", 0, 6, crt_CreateDefault, vlc_UpdateOldDrone, vlc_OnFireFaceDeath },
        { "V_DROIDEMIT", "DROIDEMIT", 40, 0, crt_CreateDefault, vlc_UpdateDroidEmitter, vlc_OnDroidEmitterDeath },
        { "V_FIREFACE", "FIREFACE", 36, -1, crt_CreateDefault, vlc_UpdateFireFace, vlc_OnFireFaceDeath },
        { "V_FIREFACE2", "FIREFACE", 36, -1, crt_CreateDefault, vlc_UpdateFireFace2, vlc_OnFireFace2Death },
        { "POPOP", "POPOP", 0, 0, crt_CreatePopop, crt_UpdatePopop, crt_OnDeathNone },
        { "DREIBEIN", "DREIBEIN", 0, 0, crt_CreateDreibein, crt_UpdateDreibein, crt_OnDeathNone },
        { "DREIBEIN2", "DREIBEIN2", 0, 0, crt_CreateDreibein2, crt_UpdateDreibein, crt_OnDeathNone },
        { "ARCAN", "ARCAN", 0, 0, vlc_CreateArkan, nullptr, nullptr },
        { "V_WYRM2", "", 37, 0, vlc_CreateWyrm2, nullptr, nullptr },
    };
    rgnt_ExpectCreatureRows(vlc_GetCreatureTable(), rows);
    // Only the second wyrm's class gives no creature id.
    for (const CreatureRowCase& c : rows)
        EXPECT_EQ((gCreatureClasses[c.cls].flags & 0x100) != 0, c.cls == 37) << c.key;
    // A key no row holds: nothing from the creature slot, and crt_Create asks the boss table next.
    EXPECT_EQ(vlc_CreateCreature("V_NOSUCH", kAt, nullptr), nullptr);
    EXPECT_EQ(crt_Create("V_NOSUCH", kAt, nullptr), nullptr);
    GameObject* a = crt_Create("V_FIREFACE", kAt, nullptr);
    GameObject* b = crt_Create("F_RAPID", kAt, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The failed lookups of V_NOSUCH used up no id, so the first creature really made gets 0.
    EXPECT_EQ(a->creatureId, 0);
    EXPECT_EQ(b->creatureId, 1) << "each row takes the next creature id";
    EXPECT_EQ(a->behave, vlc_UpdateFireFace);
}

// A face's box that struck the hero is gone by its own hit: the release hook clears the face's
// slot, and the face makes no second box in the same charge.
TEST_F(VolcanoCreaturesTest, AFireFacesBoxGoneByItsHitLeavesNoSecondBoxInTheCharge)
{
    GameObject* cr = Make("V_FIREFACE");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    Attack(cr);
    Frame(cr);
    EXPECT_EQ(a->animState, ais_ATTACK);
    EXPECT_EQ(a->timer, 240);
    EXPECT_EQ(cr->speed, 2 * kWalk);
    GameObject* box = a->carried;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->life, 2400);
    EXPECT_EQ(box->pos[2], kAt[2] - 204) << "just ahead of it, the way it faces";
    EXPECT_EQ(box->onRemove, rgn_ReleaseCarriedHitBox);
    Frame(cr);
    EXPECT_EQ(box->pos[2], cr->pos[2]) << "the box rides at the face";
    // Stands in for the blow landing: the box's own update sees the touch and flags the box
    // removed. The hook is then called by hand, so that the face's slot is empty before its next
    // frame.
    box->flagsA |= ofa_TOUCHING;
    box->behave(box);
    ASSERT_TRUE(box->flagsA & ofa_REMOVED);
    box->onRemove(box);
    EXPECT_EQ(a->carried, nullptr);
    // Starts at 2 because two frames of the charge have already run.
    int frames = 2;
    while (a->creature.aiState == ais_ATTACK && frames < 40) {
        Frame(cr);
        frames++;
        EXPECT_EQ(CountAttack("W_FIREFACE"), 0) << frames;
    }
    // The first frame sets the timer to 240, fifteen more at 16 ticks each bring it to 0, and the
    // next one ends the charge: 1 + 15 + 1 = 17. If the face never left the attack, the loop would
    // stop at 40 and fail here.
    EXPECT_EQ(frames, 17) << "240 ticks, then the chase";
    EXPECT_EQ(cr->speed, kWalk);
}

TEST_F(VolcanoCreaturesTest, AFaceThatDiesMidChargeTakesItsBoxAndTheSecondLeavesAGift)
{
    // Both faces go through the same steps and part only at the end, where the first must leave no
    // gift and the second must leave one.
    for (const char* key : { "V_FIREFACE", "V_FIREFACE2" }) {
        Restart();
        GameObject* cr = Make(key);
        ASSERT_NE(cr, nullptr);
        FrameCreatureArea* a = rgn_Frame(cr);
        Attack(cr);
        Frame(cr);
        Frame(cr);
        GameObject* box = a->carried;
        ASSERT_NE(box, nullptr) << key;
        // The death function has to do both things: flag the box, so that it strikes nobody after
        // the face is gone, and clear the slot, so that nothing reaches the box through it later.
        cr->onDeath(cr);
        EXPECT_TRUE(box->flagsA & ofa_REMOVED) << key;
        EXPECT_EQ(a->carried, nullptr) << key;
        GameObject* gift = nullptr;
        // The death function hands nothing back, so the gift is looked up by name among the live
        // objects.
        for (int i = 0; i < gLiveCount; i++)
            if (std::string(gCurrentLive[i]->name) == "Q_GAEN") gift = gCurrentLive[i];
        if (std::string(key) == "V_FIREFACE") {
            EXPECT_EQ(gift, nullptr);
            continue;
        }
        EXPECT_EQ(cr->onDeath, vlc_OnFireFace2Death);
        ASSERT_NE(gift, nullptr);
        EXPECT_EQ(gift->life, 9600);
        EXPECT_EQ(gift->range, 0) << "active wherever the hero is";
        EXPECT_EQ(gift->gravity, 250);
        EXPECT_EQ(gift->fallSpeed, 0);
        // Both bits must be set; a plain test for non-zero would pass with only one of them.
        EXPECT_EQ(gift->flagsA & 0x200001u, 0x200001u);
        EXPECT_EQ(gift->pos[0], cr->pos[0]);
        EXPECT_EQ(gift->pos[2], cr->pos[2]);
        EXPECT_EQ(gift->yaw, cr->yaw);
    }
}

TEST_F(VolcanoCreaturesTest, AMovingFaceHoversAndKeepsItsHeightWhileTheHeroIsInTheAir)
{
    GameObject* cr = Make("V_FIREFACE");
    ASSERT_NE(cr, nullptr);
    rgn_Frame(cr)->creature.aiState = ais_CHASE;
    cr->ground = kGround;
    cr->pos[1] = kGround;
    Frame(cr);
    EXPECT_EQ(cr->pos[1], kGround + 128) << "it climbs towards 2048 over the ground";
    EXPECT_EQ(cr->colour[0], 128);
    cr->pos[1] = kGround + 8192;
    hero->pos[1] = kGround + 12000;
    // A hero whose fallSpeed is not 0 counts as being in the air, and the face then ignores his
    // height, so a jump does not pull it up. Once the speed is 0 it follows him again by 128 a
    // frame, here from 8192 to 8320 over the ground, although that is already above its usual
    // 2048.
    hero->fallSpeed = -4000;
    Frame(cr);
    EXPECT_EQ(cr->pos[1], kGround + 8192) << "the hero mid-jump: it keeps its height";
    hero->fallSpeed = 0;
    Frame(cr);
    EXPECT_EQ(cr->pos[1], kGround + 8192 + 128) << "towards the landed hero's height";
}

// The door's opening is a word of its own that starts shut, whatever its sprite words hold.
TEST_F(VolcanoCreaturesTest, TheDroidDoorOpensFromShutAndLeavesItsSpriteSetAlone)
{
    GameObject* door = Make("V_DROIDEMIT");
    ASSERT_NE(door, nullptr);
    VolcanoDroidDoorArea* d = vlc_Area<VolcanoDroidDoorArea>(door);
    // All three sprite words get values other than 0. If the door kept its opening in one of them,
    // the first opening frame would not read 256, or the set would change as the door moves.
    door->visual.sprite.anim.timer = 0x0103;
    door->visual.sprite.anim.set = 3;
    door->visual.sprite.anim.anim = 1;
    Frame(door);
    // The wait starts at 0 and loses one frame's 16 ticks.
    EXPECT_EQ(d->creature.attackTimer, -16) << "the first wait is over at once";
    int frames = 0;
    while (CountBehaving(vlc_UpdateOldDrone) == 0 && frames < 40) {
        Frame(door);
        frames++;
        if (frames == 1) {
            EXPECT_EQ(d->door, 256);
        }
        EXPECT_EQ(door->visual.sprite.anim.set, 3) << frames;
    }
    // Fifteen frames give 3840; the sixteenth reaches the limit of 4095, and the drone comes out
    // in that same frame.
    EXPECT_EQ(frames, 16) << "4095 at 256 a frame";
    EXPECT_EQ(d->phase, 2);
    EXPECT_EQ(d->released, 1);
    EXPECT_EQ(door->radius, 0);
    EXPECT_EQ(door->height, 0);
    EXPECT_EQ(door->typeMask, 0u);
}

TEST_F(VolcanoCreaturesTest, TheDroidDoorWaitsWhileTwoDronesLiveAndLetsOutExactlyTen)
{
    GameObject* door = Make("V_DROIDEMIT");
    ASSERT_NE(door, nullptr);
    VolcanoDroidDoorArea* d = vlc_Area<VolcanoDroidDoorArea>(door);
    d->creature.attackTimer = 100;
    // The door goes by this counter and not by the live list: no drone exists yet, and still the
    // wait is held. Frame does not refresh it, so the value stays until the test writes another.
    gCreatureCountsLast[VLC_DRONE_COUNTER] = 2;
    for (int i = 0; i < 5; i++) Frame(door);
    EXPECT_EQ(d->creature.attackTimer, 100) << "two drones out: the wait is held";
    EXPECT_EQ(d->door, 0);
    gCreatureCountsLast[VLC_DRONE_COUNTER] = 1;
    Frame(door);
    EXPECT_EQ(d->creature.attackTimer, 84) << "one drone: the wait runs";
    // Held at 0, the counter lets the door go on while its drones pile up, which is how all ten
    // can be alive at the end.
    gCreatureCountsLast[VLC_DRONE_COUNTER] = 0;
    int frames = 0;
    // A door that has finished gives up its update function, and that ends the loop; 2000 frames
    // is only a stop for one that never finishes.
    while (door->behave && frames < 2000) {
        Frame(door);
        frames++;
        EXPECT_LE(d->released, 10);
    }
    ASSERT_EQ(door->behave, nullptr) << "dead after its tenth drone";
    EXPECT_EQ(CountBehaving(vlc_UpdateOldDrone), 10);
    EXPECT_EQ(d->released, 10);
    EXPECT_EQ(door->hitPoints, 0);
    EXPECT_TRUE(door->flagsA & ofa_DEAD);
    EXPECT_FALSE(door->flagsA & (ofa_REMOVED | ofa_WALKING)) << "it stays as scenery";
    // The tenth drone alone does not end it: the door shuts completely before it dies.
    EXPECT_EQ(d->door, 0);
    // Each wait: the rule's attack pause, 31 frames, then 16 opening and 16 closing.
    EXPECT_GT(frames, 9 * (kAttackTime / 16));
}

TEST_F(VolcanoCreaturesTest, ADroneWithoutItsBoxAndItsAttackOverDoesNotLeap)
{
    GameObject* cr = Make("S_OLDDROHNE");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    a->creature.aiState = ais_ATTACK;
    Frame(cr);
    ASSERT_NE(a->carried, nullptr);
    EXPECT_EQ(a->carried->life, 480);
    EXPECT_EQ(cr->visual.sprite.anim.speed, 16);
    EXPECT_EQ(cr->speed, 0);
    // The box struck the hero; the attack animation stops before frame 2.
    a->carried->flagsA |= ofa_REMOVED;
    // The hook empties a->carried while it runs. That is harmless in this line, because the
    // function and its argument are both read before the call.
    a->carried->onRemove(a->carried);
    ASSERT_EQ(a->carried, nullptr);
    // Timer 0 with the animation still on frame 1 ends the attack before the frame that triggers
    // the leap.
    cr->visual.sprite.anim.timer = 0;
    Frame(cr, 1);
    EXPECT_EQ(cr->fallSpeed, 0) << "no leap";
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
    EXPECT_EQ(cr->speed, kWalk);
}

TEST_F(VolcanoCreaturesTest, ADroneLeapsAtFrameTwoByTheDistanceAndItsDeathTakesTheBox)
{
    GameObject* cr = Make("S_OLDDROHNE");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    a->creature.aiState = ais_ATTACK;
    Frame(cr);
    // A timer above 0 keeps the attack going, where 0 ended it in the test above. Frame 1 must
    // still do nothing; the leap belongs to frame 2.
    cr->visual.sprite.anim.timer = 40;
    Frame(cr, 1);
    EXPECT_EQ(cr->fallSpeed, 0);
    Frame(cr, 2);
    EXPECT_EQ(cr->fallSpeed, -16384);
    // The farther the hero, the faster the leap: 3200 away gives a speed of 200. The distance is
    // taken again after the frame, so this relies on Frame leaving both positions alone.
    EXPECT_EQ(cr->speed, obj_GetDistance(cr->pos, hero->pos) / 16);
    EXPECT_EQ(cr->visual.sprite.anim.speed, 8);
    GameObject* box = a->carried;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->pos[2], cr->pos[2] - 1024);
    cr->onDeath(cr);
    EXPECT_TRUE(box->flagsA & ofa_REMOVED);
    EXPECT_EQ(a->carried, nullptr);
}

TEST_F(VolcanoCreaturesTest, TheAbtWaitsForAClearPointAndSummonsSixKnightsOnly)
{
    GameObject* abt = Make("V_ABT");
    ASSERT_NE(abt, nullptr);
    FrameCreatureArea* a = rgn_Frame(abt);
    // Seven rounds, one more than the ABT may summon. The seventh attack starts like the others
    // but must bring no knight.
    for (int round = 0; round < 7; round++) {
        Attack(abt);
        Frame(abt);
        // This holds even with more than three knights alive, because the hold-off reads
        // gCreatureCountsLast, which this test leaves alone.
        ASSERT_EQ(a->animState, ais_ATTACK) << round;
        EXPECT_EQ(a->timer, 480);
        EXPECT_EQ(abt->speed, 0);
        if (round == 0) {
            // Conjuring at itself, then the hero far off: no point with a clear path.
            for (int i = 0; i < 40 && a->attackDone == 0; i++) Frame(abt);
            ASSERT_EQ(a->attackDone, 1);
            // Each cell takes two entries and the flag sits in the second. The grid is blocked
            // only once attackDone is 1, when the conjuring is over and the ABT needs a point for
            // the knight.
            for (int c = 0; c < kCells * kCells; c++) grid[2 * c + 1] |= CELL_BLOCKED;
            for (int i = 0; i < 5; i++) Frame(abt);
            EXPECT_EQ(a->attackDone, 1) << "it stands and tries again";
            EXPECT_EQ(abt->speed, 0);
            for (int c = 0; c < kCells * kCells; c++) grid[2 * c + 1] &= ~CELL_BLOCKED;
        }
        // Stops in the frame that raises a->kept, the number of knights summoned so far, or when
        // the attack ends without one.
        for (int i = 0; i < 200 && a->creature.aiState == ais_ATTACK && a->kept == round; i++) Frame(abt);
        if (round < VLC_ABT_SUMMONS) {
            EXPECT_EQ(a->kept, round + 1) << round;
            EXPECT_EQ(a->creature.aiState, ais_CHASE);
        }
        EXPECT_EQ(CountBehaving(vlc_UpdateHauntedKnight), round < VLC_ABT_SUMMONS ? round + 1 : VLC_ABT_SUMMONS);
        // A frame of the chase between two attacks.
        a->creature.aiState = ais_CHASE;
        Frame(abt);
    }
    // The knights are gone: still no more.
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->behave == vlc_UpdateHauntedKnight) gCurrentLive[i]->flagsA |= ofa_REMOVED;
    // The limit is a->kept, which does not go down when knights go, so an empty field earns no new
    // ones.
    Attack(abt);
    for (int i = 0; i < 20; i++) Frame(abt);
    EXPECT_EQ(a->kept, VLC_ABT_SUMMONS);
    EXPECT_EQ(CountBehaving(vlc_UpdateHauntedKnight), 0);
}

TEST_F(VolcanoCreaturesTest, TheAbtHoldsOffWhileMoreThanThreeKnightsLive)
{
    GameObject* abt = Make("V_ABT");
    ASSERT_NE(abt, nullptr);
    // Tests both sides of the limit: 4 knights send the ABT back to the chase without starting the
    // attack, 3 let it start.
    gCreatureCountsLast[VLC_KNIGHT_COUNTER] = 4;
    Attack(abt);
    Frame(abt);
    EXPECT_EQ(rgn_Frame(abt)->creature.aiState, ais_CHASE);
    EXPECT_NE(rgn_Frame(abt)->animState, ais_ATTACK);
    gCreatureCountsLast[VLC_KNIGHT_COUNTER] = 3;
    Attack(abt);
    Frame(abt);
    EXPECT_EQ(rgn_Frame(abt)->animState, ais_ATTACK);
}

TEST_F(VolcanoCreaturesTest, ASummonedKnightIsUntrackedAndFullSizeAfterSixteenFrames)
{
    GameObject* knight = crt_CreateUntracked("V_HAUNTEDKNIGHT", kAt, "WALK");
    ASSERT_NE(knight, nullptr);
    // The cast reads the id as signed 16 bits, so a stored 0xFFFF counts as -1.
    EXPECT_GE((i16)knight->creatureId, -1) << "untracked ids count down from 0";
    knight->scale[0] = knight->scale[1] = knight->scale[2] = 64;
    rgn_Frame(knight)->creature.aiState = ais_CHASE;
    int frames = 0;
    while (knight->scale[0] < 256 && frames < 40) Frame(knight), frames++;
    // From 64 to 256 is 192, or 12 a frame over 16 frames. The loop watches only the first axis;
    // the other two are checked afterwards, to show that all grow together.
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(knight->scale[1], 256);
    EXPECT_EQ(knight->scale[2], 256);
    // The knight adds itself to the running count once in each update, and nothing clears the
    // count between these frames, so 16 updates leave 16.
    EXPECT_EQ(gCreatureCounts[VLC_KNIGHT_COUNTER], 16);
}

TEST_F(VolcanoCreaturesTest, AKnightStandsShortOfTheHeroAndStrikesAhead)
{
    GameObject* cr = Make("V_HAUNTEDKNIGHT");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    PlaceHero(3000);
    a->creature.aiState = ais_CHASE;
    // Called directly and not through Frame, so the speed and the think timer are read just as
    // this one update left them.
    cr->behave(cr);
    EXPECT_EQ(cr->speed, 0);
    EXPECT_EQ(a->creature.thinkTimer, -1);
    Calm(cr);
    Attack(cr);
    Frame(cr);
    EXPECT_EQ(cr->visual.sprite.anim.speed, 50);
    EXPECT_EQ(CountAttack("W_HAUNTEDKNIGHT"), 1);
    EXPECT_EQ(a->carried, nullptr) << "the blow is not carried";
    // Animation 0 stands for the strike having played out, which sends the knight back to the
    // chase.
    cr->visual.sprite.anim.anim = 0;
    Frame(cr);
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
}

TEST_F(VolcanoCreaturesTest, ARapidInTheAirWaitsForTheGroundBeforeItLeaps)
{
    GameObject* cr = Make("F_RAPID");
    ASSERT_NE(cr, nullptr);
    FrameCreatureArea* a = rgn_Frame(cr);
    // Any fall speed other than 0 means airborne. The attack stays wanted in aiState while
    // animState does not follow, so the leap is put off and not lost.
    cr->fallSpeed = 900;
    Attack(cr);
    for (int i = 0; i < 3; i++) {
        Frame(cr);
        EXPECT_NE(a->animState, ais_ATTACK) << "still in the air";
        EXPECT_EQ(CountAttack("W_RAPID"), 0);
        EXPECT_EQ(a->creature.aiState, ais_ATTACK);
    }
    cr->fallSpeed = 0;
    Frame(cr);
    EXPECT_EQ(a->animState, ais_ATTACK);
    EXPECT_EQ(cr->fallSpeed, -10240);
    EXPECT_EQ(cr->speed, 2 * kWalk);
    ASSERT_NE(a->carried, nullptr);
    EXPECT_EQ(a->carried->life, 144);
    GameObject* box = a->carried;
    Frame(cr);
    EXPECT_EQ(box->pos[2], cr->pos[2] - 1024);
    // The same test for the ground ends the leap: the rapid returns to the chase and must take its
    // box along, since no blow has removed it.
    cr->fallSpeed = 0;   // landed
    Frame(cr);
    EXPECT_EQ(a->creature.aiState, ais_CHASE);
    EXPECT_TRUE(box->flagsA & ofa_REMOVED);
    EXPECT_EQ(a->carried, nullptr);
    EXPECT_EQ(cr->radius, 409);
}

TEST_F(VolcanoCreaturesTest, ARapidCloseToTheHeroWandersAboutHim)
{
    GameObject* cr = Make("F_RAPID");
    ASSERT_NE(cr, nullptr);
    PlaceHero(2000);
    rgn_Frame(cr)->creature.aiState = ais_CHASE;
    Frame(cr);
    EXPECT_EQ(rgn_Frame(cr)->creature.aiState, ais_ROAM);
}

TEST_F(VolcanoCreaturesTest, ArkanHoldsKeyframesFourToSixFrozenAndSevenStill)
{
    GameObject* arkan = vlc_CreateCreature("ARCAN", kAt, nullptr);
    ASSERT_NE(arkan, nullptr);
    EXPECT_EQ(arkan->kind, okd_ANIMATED);
    EXPECT_EQ(arkan->behave, vlc_UpdateArkan);
    EXPECT_EQ(arkan->onDeath, nullptr);
    EXPECT_EQ(arkan->height, 5120);
    EXPECT_EQ(arkan->range, 0);
    EXPECT_EQ(arkan->typeMask, 0u);
    EXPECT_EQ(arkan->visual.animated.animSpeed, 16);
    VolcanoArkanArea* a = vlc_Area<VolcanoArkanArea>(arkan);
    // Set by hand so the two are told apart below: pose 0 asks for the first, poses 1 and 2 both
    // ask for the second.
    a->firstPose = 0, a->secondPose = 1;   // the set's two poses
    ModelAnimState& m = arkan->visual.animated;
    arkan->behave(arkan);
    EXPECT_EQ(m.requestedAnim, 0);
    EXPECT_EQ(m.animSpeed, 4);
    vlc_SetArkanPose(1);
    const struct {
        i8 in, out;
    } loop[] = { { 0, 4 }, { 3, 4 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 4 } };
    // In pose 1 the keyframe is kept within 4 to 6. Anything below is lifted to 4, so 0 and 3 both
    // become 4, and 7 wraps round to 4, which makes the loop.
    for (const auto& k : loop) {
        m.keyframe = k.in;
        arkan->behave(arkan);
        EXPECT_EQ(m.keyframe, k.out) << int(k.in);
        EXPECT_EQ(m.requestedAnim, 1);
    }
    vlc_SetArkanPose(2);
    m.keyframe = 5;
    arkan->behave(arkan);
    // Pose 2 keeps the same animation but puts the keyframe on 7 from wherever it was, here 5.
    EXPECT_EQ(m.keyframe, 7);
    EXPECT_EQ(m.requestedAnim, 1);
    vlc_SetArkanPose(0);
    arkan->behave(arkan);
    EXPECT_EQ(m.requestedAnim, 0) << "seated again";
}

}   // namespace
