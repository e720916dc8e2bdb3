// Hero commands: attacks, spells and the charged attack, regeneration and poison, push and pull
// input, and the behaviour callback's crate steps and pickups.
#include <gtest/gtest.h>

#include "hero/commands.h"
#include "hero/tools.h"
#include "render/particle.h"
#include "tests/hero/combat_fixture.h"
#include "ui/items.h"
#include "world/collision.h"
#include "world/objtype.h"

namespace {

// Base of the command tests: on top of the combat set-up it resets the inventory, the glows and
// the collision data and gives the hero 100 mana at level 1. The tests call the hero_ functions
// directly, frame by frame, and read the results from the shared globals, so what a test changes
// there lasts until it is set back.
class CommandsTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        inv_Reset();
        glw_Init();
        col_Init();
        HeroStats& s = *gHeroStats;
        s.maxMana = 100;
        s.mana = 100;
        s.level = 1;
        // 1 means that no attack key is being held over. A started attack sets it to 0, and
        // hero_ChargeAttack counts the hold from there.
        gHeroControl.attackHold = 1;
    }
    void TearDown() override
    {
        // A cast writes its own duration into the shared state table (512 for spell 7). Without
        // putting back 128, a later test would start with the last spell's time.
        gHeroStates[hst_MAGIC].duration = 128;
        inv_Reset();
        CombatTest::TearDown();
    }
    // Runs the command step once with the given keys. The result is 1 when a key was used up, even
    // if nothing visible came of it, and 0 when the caller may go on to walking or jumping.
    static int Command(u32 input)
    {
        gInputWord = input;
        return hero_ActionCommand();
    }
    static HeroStats& S() { return *gHeroStats; }
};

// --- attacks ------------------------------------------------------------------------------------

struct AttackCase {
    const char* name;
    u8 weapon;
    // 7 shortens the recharge of a ground attack: the sword's 120 ticks become 96, four fifths.
    // The torch flag may share this byte and must not hide the 7.
    u8 protection;
    int arrows;
    u8 state;
    // In ticks; one frame counts as 16.
    i32 recharge;
    i32 variant;
    // Arrows of the broad kind left after the shot; a weapon that does not use them must leave the
    // count alone.
    int arrowsLeft;
};
class Attacks : public CommandsTest, public testing::WithParamInterface<AttackCase> {};

TEST_P(Attacks, TheWeaponRowSetsStateVariantAndRecharge)
{
    const AttackCase& c = GetParam();
    if (c.arrows) inv_AddItem("WP_AMMO_BROAD", c.arrows);   // before the gear: the rings are rebuilt
    gHeroGear.weapon = c.weapon;
    gHeroGear.protection = c.protection;
    gHeroControl.attackHold = 1;
    // Any value but 0 will do, so that the check below can see the attack clear an old charge.
    gHeroAttackCharge = 5;
    // The action key counts as used even with no weapon in hand, so the result is 1 in the two
    // hst_STAND cases as well.
    EXPECT_EQ(Command(in_ACTION), 1);
    EXPECT_EQ(gHero->state, c.state);
    EXPECT_EQ(gHeroControl.attackRecharge, c.recharge);
    // Without an attack the variant, the hold and the charge are not part of the rule, so they are
    // checked only when a state was entered.
    if (c.state != hst_STAND) {
        EXPECT_EQ(gHeroControl.attackVariant, c.variant);
        EXPECT_EQ(gHeroControl.attackHold, 0);
        EXPECT_EQ(gHeroAttackCharge, 0);
    }
    EXPECT_EQ(inv_GetCount("WP_AMMO_BROAD"), c.arrowsLeft);
}
// An empty bow still plays the missile state, but with a recharge of 48 instead of 144. Weapon 7
// does the same while three broad arrows lie in the inventory, and they stay there. Weapon byte 9
// has to end like no weapon at all.
INSTANTIATE_TEST_SUITE_P(Cases, Attacks,
                         testing::Values(AttackCase{ "sword", 1, 0, 0, hst_ATTACK, 120, 0, 0 },
                                         AttackCase{ "swordQuick", 1, 7, 0, hst_ATTACK, 96, 0, 0 },
                                         AttackCase{ "axeQuick", 5, 7, 0, hst_ATTACK, 172, 1, 0 },
                                         AttackCase{ "quickWithTorch", 2, 7 | HERO_TORCH_CARRIED, 0, hst_ATTACK, 115, 0,
                                                     0 },
                                         AttackCase{ "bow", 6, 0, 3, hst_MISSILE, 144, 0, 2 },
                                         AttackCase{ "emptyBow", 6, 0, 0, hst_MISSILE, 48, 0, 0 },
                                         AttackCase{ "otherArrowsOnly", 7, 0, 3, hst_MISSILE, 48, 0, 3 },
                                         AttackCase{ "noWeapon", 0, 0, 0, hst_STAND, 0, 0, 0 },
                                         AttackCase{ "damagedByte", 9, 0, 0, hst_STAND, 0, 0, 0 }),
                         [](const auto& i) { return std::string(i.param.name); });

// The press is used up and the buffer emptied, so it cannot set off a late attack when the
// recharge ends. The command itself does not count the recharge down: it is still 10 afterwards.
TEST_F(CommandsTest, WhileTheRechargeRunsTheActionKeyDoesNothing)
{
    gHeroGear.weapon = 1;
    gHeroControl.attackRecharge = 10;
    gHeroControl.actionBuffer = 30;
    EXPECT_EQ(Command(in_ACTION), 1);
    EXPECT_EQ(gHero->state, hst_STAND);
    EXPECT_EQ(gHeroControl.actionBuffer, 0);
    EXPECT_EQ(gHeroControl.attackRecharge, 10);
}

TEST_F(CommandsTest, TheActionKeyComesBeforeTheSpellAndTheSpellBeforeTheTool)
{
    gHeroGear.weapon = 1;
    gHeroGear.spell = 1;
    gHeroGear.tool = 3;
    EXPECT_EQ(Command(in_ACTION | in_SPELL | in_TOOL), 1);
    EXPECT_EQ(gHero->state, hst_ATTACK);
    // Full mana shows that the spell key, pressed in the same frame, was not looked at after the
    // attack.
    EXPECT_EQ(S().mana, 100);
    // The state is put back by hand, as no frames run here that would end the attack.
    gHero->state = hst_STAND;
    EXPECT_EQ(Command(in_SPELL | in_TOOL), 1);
    EXPECT_EQ(gHero->state, hst_MAGIC);
    gHero->state = hst_STAND;
    gHeroControl.spellCooldown = 1;   // the spell waits: the tool goes
    EXPECT_EQ(Command(in_SPELL | in_TOOL), 1);
    EXPECT_EQ(gHero->state, hst_STAND);
    gToolRecharge[1] = 5;   // the tools are busy too: walking or jumping next
    EXPECT_EQ(Command(in_SPELL | in_TOOL), 0);
    gToolRecharge[1] = 0;
    // Tool 5 does not use up the key here although the recharge set above is back at 0, so the
    // frame stays free for walking or jumping.
    gHeroGear.tool = 5;
    EXPECT_EQ(Command(in_TOOL), 0);
}

struct AirCase {
    u8 state;
    u8 weapon;
    // Equal to the first field when no air attack may start.
    u8 after;
};
class AirAttacks : public CommandsTest, public testing::WithParamInterface<AirCase> {};

TEST_P(AirAttacks, MeleeInTheAirKeepsTheRowsRecharge)
{
    gHeroGear.weapon = GetParam().weapon;
    // This value cuts the sword's recharge to 96 on the ground. In the air the full 120 must
    // remain, which is what tells the two paths apart.
    gHeroGear.protection = 7;
    gHero->state = GetParam().state;
    gInputWord = in_ACTION;
    hero_AirAttack();
    EXPECT_EQ(gHero->state, GetParam().after);
    EXPECT_EQ(gHeroControl.attackRecharge, GetParam().after == GetParam().state ? 0 : 120);
}
// Jumping and falling each have their own attack state. The bow does nothing in the air, and a
// hero in pain cannot strike, so in both cases the recharge stays 0.
INSTANTIATE_TEST_SUITE_P(Cases, AirAttacks,
                         testing::Values(AirCase{ hst_JUMP, 1, hst_JUMPATTACK }, AirCase{ hst_FALL, 1, hst_FALLATTACK },
                                         AirCase{ hst_JUMP, 6, hst_JUMP }, AirCase{ hst_PAIN, 1, hst_PAIN }));

// --- spells -------------------------------------------------------------------------------------

TEST_F(CommandsTest, ASpellCostsItsBasePlusTheLevelAndSetsTheCastTime)
{
    gHeroGear.spell = 7;
    S().level = 3;
    S().mana = 80;
    EXPECT_EQ(Command(in_SPELL), 1);
    // The cost is 73, a base of 70 plus the level of 3, and 80 - 73 = 7.
    EXPECT_EQ(S().mana, 7);
    EXPECT_EQ(gHero->state, hst_MAGIC);
    EXPECT_EQ(gHeroStates[hst_MAGIC].duration, 512u);
    EXPECT_EQ(gHeroControl.spellCooldown, 1440);
    // Glows are the sign of a failed cast, so a successful one must leave the count at 0.
    EXPECT_EQ(gGlowCount, 0);
}

// The hero still goes through the magic state, but for the short 128 ticks, and with no cooldown
// he can try again as soon as that ends. Base 5 plus level 1 is one more than the mana he has.
TEST_F(CommandsTest, TooLittleManaFailsWithSparksAndCostsNothing)
{
    gHeroGear.spell = 1;
    S().mana = 5;   // the cost is 6
    EXPECT_EQ(Command(in_SPELL), 1);
    EXPECT_EQ(S().mana, 5);
    EXPECT_EQ(gHero->state, hst_MAGIC);
    EXPECT_EQ(gHeroStates[hst_MAGIC].duration, 128u);
    EXPECT_EQ(gHeroControl.spellCooldown, 0);
    EXPECT_EQ(gGlowCount, 8);
    // Size is checked as a range, from 64 up to but not including 128, and life by its lower
    // bound, while the height above the ground is exact.
    for (int i = 0; i < gGlowCount; i++) {
        const Glow* g = gGlowStack[i];
        EXPECT_GE(g->size, 64);
        EXPECT_LT(g->size, 128);
        EXPECT_GE(g->life, 1024);
        EXPECT_EQ(g->pos[1], kGround + 2816);
    }
}

// The free cast skips the mana check and the payment, not the cooldown: spell 2 still starts its
// 159 ticks.
TEST_F(CommandsTest, ACheatModeCastsForFree)
{
    gHeroGear.spell = 2;
    gCheatMode = 1;
    S().mana = 0;
    EXPECT_EQ(Command(in_SPELL), 1);
    EXPECT_EQ(S().mana, 0);
    EXPECT_EQ(gHeroControl.spellCooldown, 159);
}

// --- the charged attack -------------------------------------------------------------------------

class Charge : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        gHeroGear.weapon = 1;
        // The lowest value that allows charging; the test further down shows that 20 does not.
        S().mystic = 21;
        gHeroControl.attackHold = 0;   // an attack was made and the key is still held
    }
};

// Fifteen frames of 16 ticks make the 240 of the hold, and the end of the hold selects variant 2.
// From the sixteenth frame the charge grows by 16 a frame; 200 more frames would give 3216, so the
// end value shows the cap.
TEST_F(Charge, NothingFor240TicksThenARiseTo1920)
{
    for (int f = 0; f < 15; f++) hero_ChargeAttack();
    EXPECT_EQ(gHeroControl.holdCounter, 240);
    EXPECT_EQ(gHeroAttackCharge, 0);
    EXPECT_EQ(gHeroControl.attackVariant, 2);
    hero_ChargeAttack();
    EXPECT_EQ(gHeroAttackCharge, 16);
    for (int f = 0; f < 200; f++) hero_ChargeAttack();
    EXPECT_EQ(gHeroAttackCharge, 1920);
    // A point at once, then one per 1920 / 33 = 58 ticks over the 1920 ticks.
    EXPECT_EQ(S().mana, 100 - 34);
}

// A tenth of the maximum of 100 is 10, so 9 mana does not even start the hold counter. The limit
// applies to the hold alone: once charging has begun, the mana may run down to 0.
TEST_F(Charge, TheHoldWaitsForATenthOfTheManaAndTheChargeStopsWithoutMana)
{
    S().mana = 9;
    for (int f = 0; f < 20; f++) hero_ChargeAttack();
    EXPECT_EQ(gHeroControl.holdCounter, 0);
    S().mana = 10;
    for (int f = 0; f < 15; f++) hero_ChargeAttack();
    EXPECT_EQ(gHeroControl.holdCounter, 240);
    // These 1600 ticks are more than ten points of mana can pay for at about 58 ticks each, so the
    // charge ends far below 1920.
    for (int f = 0; f < 100; f++) hero_ChargeAttack();
    EXPECT_EQ(S().mana, 0);
    i32 reached = gHeroAttackCharge;
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 1920);
    // With no mana left the charge is kept as it is. It neither grows nor fades, and letting go
    // can still release it.
    for (int f = 0; f < 10; f++) hero_ChargeAttack();
    EXPECT_EQ(gHeroAttackCharge, reached);
}

TEST_F(Charge, NoChargeBelowMysticTwentyOneOrWithTheBow)
{
    S().mystic = 20;
    for (int f = 0; f < 20; f++) hero_ChargeAttack();
    EXPECT_EQ(gHeroControl.holdCounter, 0);
    // Back to a value that allows charging, so that the bow alone is the reason in the second
    // half.
    S().mystic = 21;
    gHeroGear.weapon = 6;
    for (int f = 0; f < 20; f++) hero_ChargeAttack();
    EXPECT_EQ(gHeroControl.holdCounter, 0);
}

struct ReleaseCase {
    u8 weapon;
    // 0 means that the key is let go before any charge has built up.
    i32 charge;
    u8 state;
    i32 variant;
};
class Releases : public Charge, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(Releases, LettingGoReleasesEvenASmallCharge)
{
    gHeroGear.weapon = GetParam().weapon;
    gHeroAttackCharge = GetParam().charge;
    // Puts the hero past the 240 ticks of holding without running the frames.
    gHeroControl.holdCounter = 240;
    gHeroControl.attackVariant = 2;
    // The release is read from the bits let go in this frame, not from the absence of the key in
    // the input word.
    gReleasedBits = in_ACTION;
    hero_ChargeAttack();
    EXPECT_EQ(gHero->state, GetParam().state);
    EXPECT_EQ(gHeroControl.attackVariant, GetParam().variant);
    EXPECT_EQ(gHeroAttackCharge, 0);
    EXPECT_EQ(gHeroControl.holdCounter, 0);
    // Set back to 1, so holding counts again only after another attack has cleared it.
    EXPECT_EQ(gHeroControl.attackHold, 1);
}
// Weapons 1 and 2 release into the swing and keep variant 2. Weapon 4 goes into the ordinary
// attack state with variant 1. With a charge of 0 the hold ends without any attack.
INSTANTIATE_TEST_SUITE_P(Cases, Releases,
                         testing::Values(ReleaseCase{ 1, 1, hst_SWING, 2 }, ReleaseCase{ 2, 900, hst_SWING, 2 },
                                         ReleaseCase{ 4, 1, hst_ATTACK, 1 }, ReleaseCase{ 1, 0, hst_STAND, 2 }));

TEST_F(Charge, FallingFastOrLeavingPlayEndsTheHold)
{
    gHero->fallSpeed = 10241;
    hero_ChargeAttack();
    EXPECT_EQ(gHeroControl.attackHold, 1);
    gHero->fallSpeed = 0;
    // The first half has ended the hold, so it must be opened again before the sequence mode can
    // be seen to end it.
    gHeroControl.attackHold = 0;
    gGameMode = mode_PLAY | mode_SEQUENCE;
    hero_ChargeAttack();
    EXPECT_EQ(gHeroControl.attackHold, 1);
}

// --- regeneration and poison --------------------------------------------------------------------

struct RegenCase {
    const char* name;
    i16 hitPoints;
    u8 protection;
    // Number of calls to hero_Regenerate, each worth 16 ticks.
    int frames;
    i16 after;
};
class Regeneration : public CommandsTest, public testing::WithParamInterface<RegenCase> {};

// The timer starts at 0, so the first frame gives a point at once. That frame's 16 ticks already
// count towards the next period, which leaves 28784, or 1799 frames: the second point falls on
// frame 1800 and not on 1799.
TEST_P(Regeneration, BelowHalfTheMaximumOnePointPer28800Ticks)
{
    S().maxHitPoints = 10;   // 300000 / 5 * 480 / 1000 = 28800 ticks a point
    gHero->hitPoints = (u16)GetParam().hitPoints;
    gHeroGear.protection = GetParam().protection;
    for (int f = 0; f < GetParam().frames; f++) hero_Regenerate();
    EXPECT_EQ(gHero->hitPoints, (u16)GetParam().after);
    // Only the game object's hit points were set above; the stats hold a copy that hero_Regenerate
    // must keep in step.
    EXPECT_EQ(S().hitPoints, GetParam().after);
}
// Protection 2 brings the second point within 901 frames. Half of 10 is 5: the long run of 20000
// frames stops there, and a hero who starts at 5 gains nothing.
INSTANTIATE_TEST_SUITE_P(Cases, Regeneration,
                         testing::Values(RegenCase{ "first", 2, 0, 1, 3 }, RegenCase{ "second", 2, 0, 1800, 4 },
                                         RegenCase{ "notYet", 2, 0, 1799, 3 }, RegenCase{ "twiceAsFast", 2, 2, 901, 4 },
                                         RegenCase{ "neverPastHalf", 2, 2, 20000, 5 },
                                         RegenCase{ "notFromHalf", 5, 0, 5000, 5 }),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CommandsTest, ManaRegeneratesFromMysticSeven)
{
    S().mana = 0;
    S().mystic = 6;
    for (int f = 0; f < 200; f++) hero_Regenerate();
    EXPECT_EQ(S().mana, 0);
    S().mystic = 7;   // 40000 / 7 * 480 / 1000 = 2742 ticks a point
    // Loads one full period, since a timer at 0 would give the first point at once.
    S().manaRegenTimer = 2742;
    // 171 frames are 2736 ticks, 6 short of the period. The next frame overshoots by 10.
    for (int f = 0; f < 171; f++) hero_Regenerate();
    EXPECT_EQ(S().mana, 0);
    hero_Regenerate();
    EXPECT_EQ(S().mana, 1);
    // The overshoot of 10 is carried over, so 2732 ticks remain and 171 frames are enough. A timer
    // restarted at the full 2742 would need 172.
    for (int f = 0; f < 171; f++) hero_Regenerate();
    EXPECT_EQ(S().mana, 2);
}

TEST_F(CommandsTest, PoisonDrainsEvenStandingStillAndStopsAtZero)
{
    S().maxHitPoints = 10;   // 150000 / 10 * 480 / 1000 = 7200 ticks a point
    // Above half of the maximum, so health regeneration does not mix into the figures.
    gHero->hitPoints = 8;
    S().poison = 2;
    hero_Regenerate();
    EXPECT_EQ(gHero->hitPoints, 7);
    EXPECT_EQ(S().poison, 1);
    EXPECT_EQ(S().poisonTint, 64);
    // The tint grows by 64 a frame and reaches its limit of 4096 after 64 frames. The drain has
    // 7200 - 16 = 7184 ticks to wait, which is 449 frames, so nothing is lost yet after 448.
    for (int f = 0; f < 448; f++) hero_Regenerate();
    EXPECT_EQ(S().poison, 1);
    EXPECT_EQ(S().poisonTint, 4096);
    hero_Regenerate();   // 449 x 16 ticks later
    EXPECT_EQ(gHero->hitPoints, 6);
    EXPECT_EQ(S().poison, 0);
    // With the poison used up the tint fades by the same 64 a frame that it rose.
    hero_Regenerate();
    EXPECT_EQ(S().poisonTint, 4096 - 64);
    // At 0 hit points the drain goes on but never wraps the 16-bit count.
    gHero->hitPoints = 0;
    S().poison = 3;
    S().poisonTimer = 0;
    hero_Regenerate();
    EXPECT_EQ(gHero->hitPoints, 0);
    // The poison is used up even when there is no hit point left to take.
    EXPECT_EQ(S().poison, 2);
    EXPECT_FALSE(gGameMode & mode_DYING);
}

// The timers are capped at 32767, the largest signed 16-bit value. With a maximum of 2 the poison
// period would be 150000 / 2 * 480 / 1000 = 36000, which does not fit. A maximum of 0 has to give
// the cap as well, without a division by it.
TEST_F(CommandsTest, TinyMaximaNeitherDivideByZeroNorOverflowTheTimers)
{
    S().maxHitPoints = 2;
    gHero->hitPoints = 0;
    S().poison = 1;
    hero_Regenerate();
    EXPECT_EQ(S().healthRegenTimer, 32767);
    EXPECT_EQ(S().poisonTimer, 32767);
    S().maxHitPoints = 0;
    S().poison = 1;
    // The timer still holds the cap from the first half. At 0 the next frame drains again and has
    // to work out a new period from the maximum of 0.
    S().poisonTimer = 0;
    hero_Regenerate();
    EXPECT_EQ(S().poisonTimer, 32767);
}

// --- push and pull input ------------------------------------------------------------------------

struct PushCase {
    const char* name;
    u16 yaw;
    i32 camera;
    u32 input;
    u32 released;
    u8 state;
    bool release;
};
class PushInput : public CommandsTest, public testing::WithParamInterface<PushCase> {};

// The heading on the screen is the hero's yaw plus the camera heading, with 4096 to a full turn.
// Directions within an eighth of a turn of it push, the opposite one pulls, and the one at right
// angles does neither.
TEST_P(PushInput, TheScreenSectorDecidesPushOrPull)
{
    const PushCase& c = GetParam();
    gHero->yaw = c.yaw;
    gHeroCameraHeading = c.camera;
    gHero->state = 99;   // neither: only a held direction sets one
    // Set beforehand, so that its clearing can be seen. A held direction clears it to ask for the
    // next step, a release clears it too, and a frame that decides nothing leaves it.
    gHero->flagsB |= hfb_STEPDONE;
    gInputWord = c.input;
    gReleasedBits = c.released;
    hero_PushPullInput();
    EXPECT_EQ(gHero->state, c.state);
    EXPECT_EQ((gHero->flagsB & hfb_RELEASE) != 0, c.release);
    EXPECT_EQ((gHero->flagsB & hfb_STEPDONE) != 0, c.state == 99 && !c.release);
}
// In the turned camera case 1024 + 3072 = 4096, a full turn, so up pushes just as it does with
// both at 0. The released case holds up as well, and the release wins: no state is set.
INSTANTIATE_TEST_SUITE_P(Cases, PushInput,
                         testing::Values(PushCase{ "up", 0, 0, in_UP, 0, hst_PUSH, false },
                                         PushCase{ "upRight", 0, 0, in_UP | in_RIGHT, 0, hst_PUSH, false },
                                         PushCase{ "upLeftNeighbour", 0, 0, in_UP | in_LEFT, 0, hst_PUSH, false },
                                         PushCase{ "down", 0, 0, in_DOWN, 0, hst_PULL, false },
                                         PushCase{ "side", 0, 0, in_RIGHT, 0, 99, false },
                                         PushCase{ "turnedCamera", 1024, 3072, in_UP, 0, hst_PUSH, false },
                                         PushCase{ "facingRight", 1024, 0, in_RIGHT, 0, hst_PUSH, false },
                                         PushCase{ "facingRightPull", 1024, 0, in_LEFT, 0, hst_PULL, false },
                                         PushCase{ "released", 0, 0, in_UP, in_ACTION, 99, true }),
                         [](const auto& i) { return std::string(i.param.name); });

// --- crates ---------------------------------------------------------------------------------

class Crates : public CommandsTest {
protected:
    GameObject* crate = nullptr;

    void SetUp() override
    {
        CommandsTest::SetUp();
        crate = obj_Create(okd_RIGID);
        ASSERT_NE(crate, nullptr);
        crate->typeMask = otm_DRAGGABLE;
        crate->pos[0] = CellCentre(8);
        crate->pos[1] = kGround;
        crate->pos[2] = CellCentre(8);
        // A resting crate marks its own cell, which is how other crates find the way blocked.
        CellWord(8, 8) |= CELL_SPECIAL;
        // The hero one cell towards -z, facing the crate.
        gHero->pos[0] = CellCentre(8) + 300;
        gHero->pos[2] = CellCentre(7) - 200;
        gHero->flagsB |= hfb_GRAB | hfb_STEPDONE;
        // The grab is recorded on both sides: flags on hero and crate, and the pointer from the
        // hero's control to the crate.
        crate->flagsB |= ofb_GRABBED;
        gHeroControl.grabbed = crate;
    }
    // The crate's own mover: a running step advances by its speed.
    void MoveCrate(int frames)
    {
        // Each frame moves the crate first and runs the hero after it, so the hero sees this
        // frame's progress. A step that hero_Behave starts therefore begins to move one frame
        // later.
        CrateArea& a = crate->area.crate;
        for (int f = 0; f < frames; f++) {
            if ((crate->flagsB & ofb_CRATESTEP) && a.pushProgress < 4096) {
                // 4096 is the whole step. At 208 a frame the twentieth frame would reach 4160, so
                // the sum is cut to land exactly on the next cell.
                a.pushProgress = (i16)(a.pushProgress + a.pushSpeed > 4096 ? 4096 : a.pushProgress + a.pushSpeed);
                // Axes 0 and 2 only, as a crate keeps its height. The position is worked out from
                // the origin each time, so rounding does not add up over the frames.
                for (int k = 0; k < 3; k += 2)
                    crate->pos[k] = a.pushOrigin[k] + a.pushVector[k] * a.pushProgress / 4096;
            }
            hero_Behave(gHero);
        }
    }
    // The hero faces +z and the camera -z: down on screen pushes, up pulls.
    void Push(u32 input = in_DOWN)
    {
        gInputWord = input;
        gReleasedBits = 0;
        hero_PushPullInput();
    }
};

TEST_F(Crates, GrabbingAlignsTheHeroAndAStepMovesTheCrateOneCell)
{
    hero_Behave(gHero);
    EXPECT_EQ(gHero->state, hst_PUSH);
    EXPECT_EQ(gHero->yaw, 2048);
    EXPECT_EQ(gHero->pos[0], CellCentre(8));
    EXPECT_EQ(gHero->pos[2], CellCentre(7));
    // The mark leaves the old cell as soon as the crate is grabbed, because it may now move away.
    EXPECT_FALSE(CellWord(8, 8) & CELL_SPECIAL);
    EXPECT_EQ(crate->area.crate.pushVector[2], 2048);
    EXPECT_EQ(crate->area.crate.pushSpeed, 208);
    EXPECT_FALSE(crate->flagsB & ofb_CRATESTEP);   // waiting for input
    Push();
    MoveCrate(1);
    EXPECT_TRUE(crate->flagsB & ofb_CRATESTEP);
    // Twenty frames finish the step. The remaining five show that no second step starts without
    // new input.
    MoveCrate(25);
    EXPECT_EQ(crate->pos[2], CellCentre(9));
    EXPECT_TRUE(gHero->flagsB & hfb_STEPDONE);
    EXPECT_EQ(gHero->pos[2], CellCentre(8));
    // The finished step is already replaced by the next one: progress back at 0 and the vector
    // again one cell of 2048, ready for a push.
    EXPECT_EQ(crate->area.crate.pushProgress, 0);
    EXPECT_EQ(crate->area.crate.pushVector[2], 2048);
}

struct BlockCase {
    const char* name;
    int blocker;   // 0 slope, 1 step, 2 another crate, 3 off the map
};
class BlockedCrates : public Crates, public testing::WithParamInterface<BlockCase> {};

TEST_P(BlockedCrates, ACrateBeforeASlopeAStepOrACrateDoesNotMove)
{
    switch (GetParam().blocker) {
    case 0: CellWord(8, 9) |= 1u << 12; break;
    // Raises the base height of the cell ahead by one, so the crate would have to climb.
    case 1: CellWord(8, 9) += 1u << 4; break;
    case 2: CellWord(8, 9) |= CELL_SPECIAL; break;
    default:
        // Cell 15 is the last of the row, so the next one would lie off the map. The hero moves
        // along to stay one cell behind.
        crate->pos[2] = CellCentre(15);
        gHero->pos[2] = CellCentre(14);
        break;
    }
    hero_Behave(gHero);
    EXPECT_EQ(gHero->state, hst_PUSH);
    const CrateArea& a = crate->area.crate;
    // The OR is 0 only when each part is 0. The grab itself holds and the hero is in the push
    // state, but there is no way to move.
    EXPECT_EQ(a.pushVector[0] | a.pushVector[1] | a.pushVector[2], 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, BlockedCrates,
                         testing::Values(BlockCase{ "slope", 0 }, BlockCase{ "step", 1 }, BlockCase{ "crate", 2 },
                                         BlockCase{ "edge", 3 }),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Crates, AGrabFromASlopeOrCornerEnds)
{
    CellWord(8, 7) |= 1u << 12;   // the hero's cell slopes
    hero_Behave(gHero);
    EXPECT_FALSE(gHero->flagsB & hfb_GRAB);
    EXPECT_EQ(gHero->state, hst_STAND);
    EXPECT_EQ(gHeroControl.grabbed, nullptr);
    CellWord(8, 7) &= ~(1u << 12);
    // Ending the first grab cleared both the flag and the pointer, so they must be set again for
    // the second case.
    gHero->flagsB |= hfb_GRAB;
    gHeroControl.grabbed = crate;
    gHero->pos[0] = CellCentre(7);   // diagonal
    hero_Behave(gHero);
    EXPECT_FALSE(gHero->flagsB & hfb_GRAB);
}

TEST_F(Crates, ReleasingMidStepFinishesTheStepFirst)
{
    hero_Behave(gHero);
    Push();
    // One frame to start and nine of 208 put the crate at 1872 of 4096.
    MoveCrate(10);
    ASSERT_GT(crate->area.crate.pushProgress, 0);
    gReleasedBits = in_ACTION;
    // The release is only noted here. Letting go at once would leave the crate between two cells,
    // so the hero keeps the grab until the step is done.
    hero_PushPullInput();
    MoveCrate(1);
    EXPECT_TRUE(gHero->flagsB & hfb_GRAB);
    EXPECT_EQ(gHero->state, hst_PUSH);
    MoveCrate(30);
    EXPECT_FALSE(gHero->flagsB & (hfb_GRAB | hfb_RELEASE | hfb_STEPDONE));
    EXPECT_EQ(gHero->state, hst_STAND);
    EXPECT_EQ(gHeroControl.grabbed, nullptr);
    EXPECT_EQ(crate->pos[2], CellCentre(9));
    // Letting go marks the cell where the crate has come to rest, and the one it left stays free.
    EXPECT_TRUE(CellWord(8, 9) & CELL_SPECIAL);
    EXPECT_FALSE(CellWord(8, 8) & CELL_SPECIAL);
    EXPECT_FALSE(crate->flagsB & (ofb_GRABBED | ofb_CRATESTEP));
}

TEST_F(Crates, SwitchingToPullMidStepReversesTheStep)
{
    hero_Behave(gHero);
    Push();
    MoveCrate(6);   // the first frame starts the step, then 5 x 208 = 1040 of the way
    ASSERT_EQ(crate->area.crate.pushProgress, 1040);
    Push(in_UP);
    EXPECT_EQ(gHero->state, hst_PULL);
    hero_Behave(gHero);
    const CrateArea& a = crate->area.crate;
    // The step is turned round without a jump. Before, the crate stood 2048 * 1040 / 4096 = 520
    // past cell 8; now it stands 1528 of 2048 back from cell 9, which is the same place.
    EXPECT_EQ(a.pushProgress, 4096 - 1040);
    EXPECT_EQ(a.pushVector[2], -2048);
    EXPECT_EQ(a.pushOrigin[2], CellCentre(9));
    // Five frames of 208 cover the 1040 that are left; the rest show that the crate then stays
    // put.
    MoveCrate(20);
    EXPECT_EQ(crate->pos[2], CellCentre(8));
}

TEST_F(Crates, PullingTowardsABlockedCellDoesNotMove)
{
    // In a pull the hero walks backwards, so the cell behind him has to be free as well as the
    // crate's path.
    CellWord(8, 6) |= CELL_SPECIAL;   // behind the hero
    hero_Behave(gHero);
    Push();
    MoveCrate(5);
    gHero->state = hst_PULL;
    hero_Behave(gHero);
    const CrateArea& a = crate->area.crate;
    EXPECT_EQ(a.pushVector[2], 0);
}

// --- pickups and contacts -------------------------------------------------------------------

TEST_F(CommandsTest, TouchingAnItemPicksItUpAndAHarmfulContactHurts)
{
    static const ObjectType potion = { 0, 0, "TEST_POTION", nullptr, nullptr, nullptr, 0, otm_ITEM, 1,
                                       0, 0, nullptr,       nullptr };
    GameObject* item = obj_Create(okd_SPRITE);
    GameObject* spike = obj_Create(okd_SPRITE);
    ASSERT_TRUE(item && spike);
    item->typeMask = otm_ITEM;
    item->objectType = &potion;
    AttackRule bite = rulw_Attack("W_TEST_SPIKE", 0x20002, 0x20002, 0);
    spike->typeMask = otm_HARMFUL;
    // The object keeps a pointer to the rule, so the rule has to live until hero_Behave has run.
    spike->attack = &bite;
    gHero->flagsA |= ofa_TOUCHING;
    // The hero's contacts are a run in the shared table: the first index and a count. Both entries
    // must be handled in one call, the pickup and the hit.
    gHero->firstContact = 0;
    gHero->contactCount = 2;
    gContactTable[0].other = item;
    gContactTable[1].other = spike;
    hero_Behave(gHero);
    EXPECT_TRUE(item->flagsA & ofa_REMOVED);
    EXPECT_EQ(gHero->hitPoints, 8);
    EXPECT_EQ(gHero->blinkTimer, 720);
}

// With the blink time running, the items come from the list of active objects by their distance.
// The near one is taken, the one 1500 away with a radius of 200 is not, and a draggable object is
// left alone even at the hero's own position.
TEST_F(CommandsTest, WhileInvulnerableOnlyPlainItemsInReachArePickedUp)
{
    gHero->blinkTimer = 100;
    GameObject* near = obj_Create(okd_SPRITE);
    GameObject* far = obj_Create(okd_SPRITE);
    GameObject* crate = obj_Create(okd_SPRITE);
    ASSERT_TRUE(near && far && crate);
    near->typeMask = far->typeMask = otm_ITEM;
    crate->typeMask = otm_ITEM | otm_DRAGGABLE;
    for (GameObject* o : { near, far, crate }) {
        for (int k = 0; k < 3; k++) o->pos[k] = gHero->pos[k];
        o->radius = 200;
    }
    far->pos[0] += 1500;
    gActiveCount = 0;
    for (GameObject* o : { near, far, crate }) gActiveObjects[gActiveCount++] = o;
    hero_Behave(gHero);
    EXPECT_TRUE(near->flagsA & ofa_REMOVED);
    EXPECT_FALSE(far->flagsA & ofa_REMOVED);
    EXPECT_FALSE(crate->flagsA & ofa_REMOVED);
    // The list is shared, so it must not go on pointing at this test's objects.
    gActiveCount = 0;
}

}   // namespace
