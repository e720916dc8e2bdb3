// Creatures: the region factory, the generic sprite creature, heading clamps, rocks, hit boxes
// and missiles reaching the hero, and the shared ambient creatures.
#include "world/creature.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "render/particle.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/mainloop.h"
#include "shell/rules.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "tools/rules_writer.h"

namespace {

// Model name as the create hook received it, which lets a test see whether the leading star was
// removed.
std::string gHookModel;
std::vector<GameObject*> gHeroHits;
int gRockSounds;
// Just a non-null token made from the address of a counter; it may be compared or stored but must
// not be dereferenced as a channel.
SoundChannel* gFakeChannel = reinterpret_cast<SoundChannel*>(&gRockSounds);

GameObject* RecordingCreate(int zero, const i32 pos[3], const char* anim, int index, const char* model)
{
    gHookModel = model;
    return crt_CreateDefault(zero, pos, anim, index, model);
}
// Counts the call and fills the caller's handle as if the sound kept playing. The handle stays set
// until a test clears it, which is how the end of a sound is imitated.
SoundChannel* FakeSound(int, i16, int, int, u32, const i32*, SoundChannel** handle)
{
    gRockSounds++;
    if (handle) *handle = gFakeChannel;
    return gFakeChannel;
}
// Records the attacker instead of running the hero's reaction, so a test can check which object
// was reported.
void FakeTakeHit(GameObject* attacker) { gHeroHits.push_back(attacker); }
void NoExperience(int, int) {}

// What the hero's own contact pass does with harmful contacts.
void TestHeroBehave(GameObject* hero)
{
    // An object's contacts are a run of contactCount entries in the shared gContactTable, starting
    // at firstContact.
    for (int i = 0; i < hero->contactCount; i++) {
        GameObject* other = gContactTable[hero->firstContact + i].other;
        if (other->typeMask & otm_HARMFUL) obj_ApplyHit(hero, other, nullptr, 4096, 0);
    }
}

// Carries both 0x2 and 0x40, so that CreationByClassFlags can show which one decides the contact
// mask.
CreatureClass gMixedClass = { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x2 | 0x40 };
CreatureClass gSemiClass = { { nullptr, "WALK", nullptr, nullptr, nullptr, nullptr }, 0x8 | 0x2000 };
CreatureClass gEndClass = {};

// Builds a row with do-nothing prepare and onDeath hooks in place of null ones. The create hook
// may be null, which marks a row the factory must refuse.
CreatureType Row(const char* key, const char* model, CreatureClass* cls, CreatureCreateHook create,
                 void (*behave)(GameObject*) = nullptr, i8 blood = 0)
{
    CreatureType r = {};
    r.key = key;
    r.model = model;
    r.cls = cls;
    r.create = create;
    r.behave = behave;
    r.bloodColour = blood;
    r.prepare = crt_PrepareNone;
    r.onDeath = crt_OnDeathNone;
    return r;
}

// Twelve creature rows and a closing row with a null key.
CreatureType gTable[13];

// Run by SetUp for each test, because the factory stores the matching rule in the row and a
// leftover pointer must not reach the next test.
void FillTable()
{
    CreatureClass* c = gCreatureClasses;
    int i = 0;
    gTable[i++] = Row("T_WALKER", "WALKER", &c[0], crt_CreateDefault);
    gTable[i++] = Row("T_FLOATER", "FLOATER", &c[1], crt_CreateDefault);
    gTable[i++] = Row("T_MIXED", "MIXED", &gMixedClass, crt_CreateDefault);
    gTable[i++] = Row("T_SEMI", "SEMI", &gSemiClass, crt_CreateDefault);
    gTable[i++] = Row("T_NOID", "NOID", &c[37], crt_CreateDefault);
    gTable[i++] = Row("T_STAR", "*STARRED", &c[0], RecordingCreate);
    // Shares the model WALKER with the first row but has its own key and blood colour. A test
    // refers to it as gTable[6], so rows placed before it would break that test.
    gTable[i++] = Row("T_TWIN", "WALKER", &c[0], crt_CreateDefault, nullptr, 3);
    gTable[i++] = Row("T_NORULE", "NORULE", &c[0], crt_CreateDefault);
    gTable[i++] = Row("T_PART", "PART", &c[0], nullptr);
    gTable[i++] = Row("POPOP", "POPOP", &c[0], crt_CreatePopop, crt_UpdatePopop);
    gTable[i++] = Row("T_EMITTER", "EMITTER", &c[38], nullptr);
    gTable[i++] = Row("T_MINE", "MINE", &c[39], nullptr);
    // The null key ends the lookup; without this row a search for an unknown key would run past
    // the table.
    gTable[i++] = Row(nullptr, nullptr, &gEndClass, nullptr);
}

GameObject* TableCreate(const char* key, const i32 pos[3], const char* anim)
{
    return rgn_CreateFromTable(gTable, key, pos, anim);
}
CreatureType* Table() { return gTable; }

constexpr int kCells = 8;
constexpr i32 kGround = 1024;   // base height 2 of every cell
// The height of 0 lies below the ground on purpose: creation has to replace it with the terrain
// height or the class's own.
const i32 kAt[3] = { 8192, 0, 8192 };

class CreatureTest : public ::testing::Test {
protected:
    u32 grid[kCells * kCells * 2] = {};
    // Copied when the fixture is constructed, before SetUp overwrites the global. TearDown puts it
    // back, and the sample town test uses it to reach the real creature table.
    RegionHandlers savedRegion = gRegionHandlers[0];
    EffectCalls savedCalls = gEffectCalls;
    AttackRule bite = {};
    HeroStats stats = {};
    HeroStats* savedStats = nullptr;

    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gPauseWord = 0;
        // Fills both words of each cell; the value 2 above the low four bits gives 2 * 512 = 1024,
        // the height in kGround.
        for (u32& w : grid) w = 2 << 4;
        gTerrainGrid = grid;
        gMapColumns = gMapRows = kCells;
        for (int k = 0; k < 3; k++) gCameraFocus[k] = kAt[k];
        obj_ResetAll();
        prt_Init();
        glw_Init();
        mth_SeedRand();
        // Restarts numbering at 0, which the tests that compare exact creature ids rely on.
        crt_ResetIds();
        gRockSound = nullptr;
        gRockSounds = 0;
        gHeroHits.clear();
        gEffectCalls = { FakeSound, FakeTakeHit, NoExperience, nullptr };
        gRegionNumber = 1;
        gMapNumber = 12;
        FillTable();
        // Region numbers count from 1, so region 1 uses entry 0. Clearing the entry first leaves
        // only the two table handlers set.
        gRegionHandlers[0] = {};
        gRegionHandlers[0].CreateCreature = TableCreate;
        gRegionHandlers[0].GetCreatureTable = Table;
        // T_NORULE and T_PART are in the table but get no rule here, which the refusal test needs.
        const char* names[] = { "T_WALKER", "T_FLOATER", "T_MIXED", "T_SEMI",    "T_NOID",
                                "T_STAR",   "T_TWIN",    "POPOP",   "T_EMITTER", "T_MINE" };
        gCreatureRuleCount = 0;
        for (const char* n : names) {
            CreatureRule& r = gCreatureRules[gCreatureRuleCount++];
            r = {};
            // The record was just zeroed and one byte is held back, so the copied name always ends
            // in a zero.
            std::strncpy(r.name, n, sizeof r.name - 1);
            r.hitDice = 2u << 16 | 20;
            r.courage = 77;
            for (u8& x : r.resist) x = 100;
        }
        // Both dice are equal, so the same damage results whichever is used; the hit tests see
        // exactly 7 points lost, 100 to 93.
        bite.diceSmall = bite.diceLarge = 2u << 16 | 7;
        bite.shares[0] = 100;
        bite.kind = 3;
        stats.maxHitPoints = 100;
        savedStats = gHeroStats;
        gHeroStats = &stats;
    }
    void TearDown() override
    {
        // Handlers, effect calls and hero stats are process-wide, so the saved values go back for
        // whatever test runs next.
        gRegionHandlers[0] = savedRegion;
        gEffectCalls = savedCalls;
        gCreatureRuleCount = 0;
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
        gHeroObject = nullptr;
        gHeroStats = savedStats;
        obj_ResetAll();
    }

    // A bare logic object with just what contact and hit code needs: it collects contacts with
    // harmful objects only, and its behave turns them into hits. It is also made the global hero,
    // which the missile code aims at.
    GameObject* TestHero(i32 x, i32 z)
    {
        GameObject* h = obj_Create(okd_LOGIC);
        h->typeMask = otm_HERO;
        h->flagsA |= ofa_CONTACTS;
        h->contactMask = otm_HARMFUL;
        h->radius = 512;
        h->height = 1638;
        h->pos[0] = x, h->pos[1] = kGround, h->pos[2] = z;
        h->hitPoints = 100;
        h->bloodColour = -1;
        h->behave = TestHeroBehave;
        gHeroObject = h;
        return h;
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) obj_UpdateAll();
    }
};

// --- the factory ----------------------------------------------------------------------------

TEST_F(CreatureTest, FactoryNumbersCreaturesAndStripsTheStar)
{
    GameObject* a = crt_Create("T_WALKER", kAt, "WALK");
    GameObject* b = crt_Create("T_WALKER", kAt, "WALK");
    GameObject* none = crt_Create("T_NOID", kAt, "WALK");
    ASSERT_TRUE(a && b && none);
    EXPECT_EQ(a->creatureId, 0);
    EXPECT_EQ(b->creatureId, 1);
    // A class without ids gives 0xFFFF and does not use up a number, so the counter stays at 2
    // after three creations.
    EXPECT_EQ(none->creatureId, 0xFFFF);
    EXPECT_EQ(gCreatureIdCounter, 2);

    ASSERT_NE(crt_Create("T_STAR", kAt, nullptr), nullptr);
    EXPECT_EQ(gHookModel, "STARRED");

    // Ids 0, 1 and 2 are taken by the two walkers and the starred creature. This one first gets 3,
    // then the counter value 4 is negated and stored as a u16, 65532, and the counter ends at 5.
    GameObject* untracked = crt_CreateUntracked("T_WALKER", kAt, nullptr);
    ASSERT_NE(untracked, nullptr);
    EXPECT_EQ(untracked->creatureId, (u16)-4);   // the factory gave it 3, then the counter once more
    EXPECT_EQ(gCreatureIdCounter, 5);
}

TEST_F(CreatureTest, FactoryRefusesUnknownKeysMissingRulesAndRowsWithoutHook)
{
    // A refused creation must leave no trace: neither a live object nor a used id.
    int live = gLiveCount;
    EXPECT_EQ(crt_Create("T_NOSUCH", kAt, nullptr), nullptr);
    EXPECT_EQ(crt_Create("T_NORULE", kAt, nullptr), nullptr);
    EXPECT_EQ(crt_Create("T_PART", kAt, nullptr), nullptr);
    EXPECT_EQ(gLiveCount, live);
    EXPECT_EQ(gCreatureIdCounter, 0);
    // With no handler at all for the region, even a valid key gives null.
    gRegionHandlers[0] = {};
    EXPECT_EQ(crt_Create("T_WALKER", kAt, nullptr), nullptr);
}

TEST_F(CreatureTest, RowsSharingAModelKeepTheirOwnRow)
{
    GameObject* twin = crt_Create("T_TWIN", kAt, nullptr);
    ASSERT_NE(twin, nullptr);
    // The row is found by key, not by model; a search by the shared name WALKER would have stopped
    // at row 0.
    EXPECT_EQ(twin->area.creature.creatureType, &gTable[6]);
    EXPECT_EQ(twin->bloodColour, 3);
    EXPECT_EQ(gTable[6].rule, rul_FindCreature("T_TWIN"));
}

TEST_F(CreatureTest, SampleTownRatFightsWithTheSampleRules)
{
    Bytes rules = rulw_SampleTown();
    // Opens the bytes in memory as a file, so the normal loader runs without a file on disk. The
    // buffer must stay alive until fclose.
    FILE* f = fmemopen(rules.data(), rules.size(), "rb");
    ASSERT_NE(f, nullptr);
    rul_Load(f);
    fclose(f);
    gRegionHandlers[0] = savedRegion;   // the town's own table
    GameObject* rat = crt_Create("D_RAT", kAt, "WALK");
    ASSERT_NE(rat, nullptr);
    EXPECT_EQ(rat->typeMask, otm_CREATURE);
    EXPECT_EQ(rat->bloodColour, 1);
    // Hit points are rolled from the loaded rule, so only the range 2 to 12 can be checked.
    EXPECT_GE(rat->hitPoints, 2);
    EXPECT_LE(rat->hitPoints, 12);
    EXPECT_EQ(rat->area.creature.creatureType->rule, rul_FindCreature("D_RAT"));
    // Its bite reaches a hero through a hit box.
    rat->attack = rul_FindAttack("W_RAT");
    ASSERT_NE(rat->attack, nullptr);
    // The rat's yaw is not set here, and a hit box for that heading lands 1024 towards -z, so the
    // hero waits there.
    GameObject* hero = TestHero(kAt[0], kAt[2] - 1024);
    ASSERT_NE(crt_SpawnHitBox(rat), nullptr);
    Frames(2);
    EXPECT_LT(hero->hitPoints, 100);
    // One bite of this attack costs 1 to 4 points, which leaves 96 to 99.
    EXPECT_GE(hero->hitPoints, 96);
    EXPECT_EQ(crt_Create("D_NOSUCH", kAt, nullptr), nullptr);
}

// --- the generic sprite creature ------------------------------------------------------------

TEST_F(CreatureTest, CreationByClassFlags)
{
    // Bits in flagsOn must all be set and those in flagsOff all clear; bits in neither are not
    // checked.
    struct {
        const char* key;
        u32 typeMask, contactMask;
        u32 flagsOn, flagsOff;
        u32 flagsC;
    } cases[] = {
        { "T_WALKER", otm_CREATURE, otm_CREATURE, ofa_GRAVITY | ofa_CONTACTS | ofa_SHADOW | ofa_TERRAIN, 0, 0 },
        { "T_MIXED", otm_CREATURE, 0, ofa_GRAVITY, ofa_CONTACTS, 0 },   // 0x40 wins over 0x2
        { "T_SEMI", otm_CREATURE, otm_CREATURE, ofa_SEMI | 0x40, ofa_SHADOW, 0xFE000000 },
    };
    for (auto& c : cases) {
        GameObject* o = crt_Create(c.key, kAt, "WALK");
        ASSERT_NE(o, nullptr) << c.key;
        EXPECT_EQ(o->typeMask, c.typeMask) << c.key;
        EXPECT_EQ(o->contactMask, c.contactMask) << c.key;
        EXPECT_EQ(o->flagsA & c.flagsOn, c.flagsOn) << c.key;
        EXPECT_EQ(o->flagsA & c.flagsOff, 0u) << c.key;
        EXPECT_EQ(o->flagsC, c.flagsC) << c.key;
        EXPECT_EQ(o->hitPoints, 20) << c.key;
        EXPECT_EQ(o->area.creature.courage, 77) << c.key;
        EXPECT_EQ(o->pos[1], kGround) << c.key;
        EXPECT_EQ(o->radius, 1024) << c.key;
        EXPECT_EQ(o->height, 819) << c.key;
        // Cells are 2048 wide, so x = 8192 gives home cell 8192 / 2048 = 4.
        EXPECT_EQ(o->area.creature.homeCell[0], 4) << c.key;
    }
}

TEST_F(CreatureTest, FloatingCreatureStaysAboveTheGround)
{
    GameObject* f = crt_Create("T_FLOATER", kAt, "FLY");
    ASSERT_NE(f, nullptr);
    // Floats 2048 above the terrain, at 1024 + 2048 = 3072, while ground still holds the terrain
    // height. Without gravity, ten frames must not change that.
    EXPECT_EQ(f->pos[1], kGround + 2048);
    EXPECT_EQ(f->ground, kGround);
    EXPECT_FALSE(f->flagsA & ofa_GRAVITY);
    EXPECT_EQ(f->contactMask, 0u);
    EXPECT_EQ(f->flagsC, 0x2000000u);
    Frames(10);
    EXPECT_EQ(f->pos[1], kGround + 2048);
}

TEST_F(CreatureTest, DontMoveCreatureRecordsNoContacts)
{
    // The animation name alone makes the creature stationary: it sets bit 0 of creatureFlags and
    // empties the contact mask. The second creature stands on the same spot, so a contact would be
    // recorded if the mask allowed one.
    GameObject* still = crt_Create("T_WALKER", kAt, "DONTMOVE");
    GameObject* other = crt_Create("T_WALKER", kAt, "WALK");
    ASSERT_TRUE(still && other);
    EXPECT_EQ(still->area.creature.creatureFlags & 1, 1);
    EXPECT_EQ(still->contactMask, 0u);
    Frames(3);
    EXPECT_FALSE(still->flagsA & ofa_TOUCHING);
    EXPECT_EQ(still->contactCount, 0);
}

// --- headings and rocks ---------------------------------------------------------------------

TEST_F(CreatureTest, ClampHeadingAcrossTheWrap)
{
    // Headings have 4096 steps to a turn. A heading outside centre - half to centre + half goes to
    // the nearer edge: 4000 with the window 100 to 500 is 196 steps from 100, so it becomes 100.
    // At 2348 both edges are 1848 away. A half width of 0 leaves the heading alone, and 2048
    // covers the whole turn.
    struct {
        int heading, centre, half, result;
    } cases[] = {
        { 100, 0, 512, 100 },    // window 3584..512 wraps
        { 2000, 0, 512, 512 },   // |3584 - 2000| is not below |512 - 2000|
        { 3000, 0, 512, 3584 },     { 4095, 0, 512, 4095 },
        { -1, 0, 512, 4095 },       { 4095, 100, 50, 50 },   // differences wrapped round the turn
        { 4000, 300, 200, 100 },    { 600, 300, 200, 500 },
        { 2348, 300, 200, 500 },   // a tie goes to the upper edge
        { 3000, 1000, 2048, 3000 }, { 5000, 7, 2048, 5000 & 4095 },
        { 1234, 99, 0, 1234 },      { 700, 1000, 100, 900 },
    };
    for (auto& c : cases)
        EXPECT_EQ(crt_ClampHeading(c.heading, c.centre, c.half), c.result) << c.heading << " " << c.centre;
}

TEST_F(CreatureTest, OneRockSoundAtATime)
{
    GameObject* a = crt_ThrowRock(kAt, kGround + 100, 0, 4095);
    GameObject* b = crt_ThrowRock(kAt, kGround + 200, 0, 4095);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->typeMask, otm_HARMFUL);
    // The object pass is not run here, so the ground height it needs is given by hand before the
    // rock is updated directly.
    a->ground = b->ground = kGround;
    crt_UpdateRock(a);
    crt_UpdateRock(b);
    // The first rock's sound fills gRockSound; the second finds it occupied and stays silent,
    // though it still stops being harmful.
    EXPECT_EQ(gRockSounds, 1);
    EXPECT_EQ(a->typeMask, 0u);
    EXPECT_EQ(b->typeMask, 0u);

    gRockSound = nullptr;   // the sound ended
    GameObject* c = crt_ThrowRock(kAt, kGround, 0, 0);
    c->ground = kGround;
    crt_UpdateRock(c);
    EXPECT_EQ(gRockSounds, 2);
}

TEST_F(CreatureTest, RockRollsToAStandstill)
{
    GameObject* r = crt_ThrowRock(kAt, kGround, 0, 0);
    r->ground = kGround;
    r->fallSpeed = 0;
    r->speed = 40;
    // The rock clears its own behave once it has stopped, which ends the loop; the limit of 100
    // catches one that keeps rolling.
    for (int i = 0; i < 100 && r->behave; i++) {
        // Holds the vertical speed at zero before each update, so only the slowing of the roll is
        // tested.
        r->fallSpeed = 0;
        crt_UpdateRock(r);
    }
    EXPECT_EQ(r->behave, nullptr);
    EXPECT_EQ(r->speed, 0);
    EXPECT_FALSE(r->flagsA & ofa_ROLL);
}

// --- hit boxes and missiles -----------------------------------------------------------------

TEST_F(CreatureTest, MeleeHitBoxHurtsTheHeroWithTheAttackersAttack)
{
    GameObject* biter = crt_Create("T_WALKER", kAt, "ATTACK");
    ASSERT_NE(biter, nullptr);
    biter->yaw = 1024;   // facing +x
    biter->attack = &bite;
    // Placed 1024 along +x, exactly where the box of a creature with yaw 1024 appears.
    GameObject* hero = TestHero(kAt[0] + 1024, kAt[2]);
    GameObject* box = crt_SpawnHitBox(biter);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->pos[0], kAt[0] + 1024);
    EXPECT_EQ(box->attack, &bite);
    Frames(2);
    EXPECT_EQ(hero->hitPoints, 93);

    // Sets the contact flag by hand to test the box's own update: it reports itself, not the
    // biter, as the attacker and is then removed.
    box->flagsA |= ofa_TOUCHING;
    crt_UpdateHitBox(box);
    ASSERT_EQ(gHeroHits.size(), 1u);
    EXPECT_EQ(gHeroHits[0], box);
    EXPECT_TRUE(box->flagsA & ofa_REMOVED);
}

TEST_F(CreatureTest, MissileHurtsTheHeroAndEndsOnContact)
{
    GameObject* thrower = crt_Create("T_WALKER", kAt, "ATTACK");
    ASSERT_NE(thrower, nullptr);
    thrower->attack = &bite;
    // Stands on the thrower's spot, so the missile touches the hero at once and its flight path
    // does not matter.
    GameObject* hero = TestHero(kAt[0], kAt[2]);
    GameObject* m = crt_FireMissileAtHero(thrower, 0, 0, 256);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->typeMask & otm_HARMFUL);
    EXPECT_EQ(m->attack, &bite);
    EXPECT_EQ(m->behave, crt_UpdateMissile);
    Frames(2);
    EXPECT_EQ(hero->hitPoints, 93);
    m->flagsA |= ofa_TOUCHING;
    crt_UpdateMissile(m);
    EXPECT_TRUE(m->flagsA & ofa_REMOVED);
}

TEST_F(CreatureTest, ModelCreaturesByTheirClass)
{
    // A height far from the terrain's 1024 tells the two placements apart: the emitter drops to
    // the ground, the mine stays at 5000.
    const i32 high[3] = { kAt[0], 5000, kAt[2] };
    GameObject* emitter = crt_CreateMeshCreature("T_EMITTER", high);
    GameObject* mine = crt_CreateMeshCreature("T_MINE", high);
    ASSERT_TRUE(emitter && mine);
    EXPECT_EQ(emitter->kind, okd_ANIMATED);
    EXPECT_EQ(emitter->pos[1], kGround);   // the terrain height
    EXPECT_EQ(emitter->onRemove, crt_KeepMeshOnRemove);
    EXPECT_EQ(emitter->contactMask, 0x1000u);
    EXPECT_TRUE(emitter->flagsB & ofb_IMMOVABLE);
    // Model creatures draw from the same id counter as sprite creatures, here 0 and then 1.
    EXPECT_EQ(emitter->creatureId, 0);
    EXPECT_EQ(mine->kind, okd_RIGID);
    EXPECT_EQ(mine->pos[1], 5000);   // class flag 0x800 keeps the placed height
    EXPECT_TRUE(mine->flagsB & ofb_TERRAINLIT);
    EXPECT_EQ(mine->creatureId, 1);
    EXPECT_EQ(crt_CreateMeshCreature("T_WALKER", kAt), nullptr);   // a sprite class
    EXPECT_EQ(crt_CreateMeshCreature("T_NOSUCH", kAt), nullptr);
}

// --- ambient creatures and model removal ----------------------------------------------------

TEST_F(CreatureTest, PopopFreezesOnlyOnTheVolcanosFirstMap)
{
    GameObject* p = crt_Create("POPOP", kAt, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->typeMask, otm_AMBIENT);
    EXPECT_EQ(p->behave, crt_UpdatePopop);
    // The mode is a global that outlasts the object, so the test sets it back to 0 at the end.
    crt_SetPopopMode(2);
    p->visual.animated.phase = 1000;
    crt_UpdatePopop(p);
    EXPECT_GE(p->visual.animated.animSpeed, 8);   // another map: the mode is ignored
    EXPECT_EQ(p->visual.animated.phase, 1000);
    // Only the pair of region 7 and map 1 lets mode 2 act; the same creature that kept phase 1000
    // above now has it forced to 0.
    gRegionNumber = 7;
    gMapNumber = 1;
    crt_UpdatePopop(p);
    EXPECT_EQ(p->visual.animated.phase, 0);
    crt_SetPopopMode(0);
    gRegionNumber = 1;
}

TEST_F(CreatureTest, ModelCreatureCancelsItsRemoval)
{
    GameObject* m = obj_Create(okd_ANIMATED);
    m->typeMask = otm_CREATURE;
    m->visual.animated.keyframe = 5;
    m->visual.animated.animSpeed = 16;
    m->flagsA |= ofa_REMOVED | ofa_WALKING;
    // Called directly in place of the removal pass. The object survives, but with an empty type
    // mask it no longer counts as a creature, and its animation stands still one keyframe back.
    crt_KeepMeshOnRemove(m);
    EXPECT_FALSE(m->flagsA & (ofa_REMOVED | ofa_WALKING));
    EXPECT_EQ(m->visual.animated.keyframe, 4);
    EXPECT_EQ(m->visual.animated.animSpeed, 0);
    EXPECT_EQ(m->typeMask, 0u);

    // The handler acts on model objects only; a sprite passed to it keeps its removal flag and its
    // animation speed.
    GameObject* sprite = obj_Create(okd_SPRITE);
    sprite->flagsA |= ofa_REMOVED;
    sprite->visual.sprite.anim.speed = 16;
    crt_KeepMeshOnRemove(sprite);
    EXPECT_TRUE(sprite->flagsA & ofa_REMOVED);
    EXPECT_EQ(sprite->visual.sprite.anim.speed, 16);
}

}   // namespace
