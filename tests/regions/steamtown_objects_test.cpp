// The steam town's objects: the table's rows and what spawning makes of them, the crypt's doors and
// slab, the plasma fields' door numbers, the ankh, the life pool's bubbles, the training dummy with its
// sensor and the hall's sword, the sign, the cat, the pump and the fountain.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "regions/steamtown/steamtown.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "tests/regions/flat_world.h"
#include "tests/regions/region_rows.h"
#include "tests/support/scene_play.h"
#include "tests/support/sound_table.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/crates.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/machines.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/verbs.h"

namespace {

// Spawns the steam town's objects on flat, dry ground and calls their update and draw routines by
// hand, mostly one call per frame, so that frame counts, positions and sounds can be stated
// exactly. The engine works on globals: SetUp points them at the fixture's ground, sound table and
// hero, and TearDown takes those away again. The tests go from the object table through doors,
// life pool and training hall to the sign, cat, pump and fountain. SteamTrainingTest adds a dummy
// with the switches and gate it opens.
constexpr int kCells = 32;
const i32 kAt[3] = { 32768, 0, 32768 };
const char* const kSounds[] = { "CRYPTA_DOOR", "PLASMA", "SWITCH", "WHEEL", "SQUEAK", "SIGN", "CAT", "PUMP", "PUNCH" };
constexpr int kSoundCount = int(std::size(kSounds));

class SteamObjectsTest : public ::testing::Test {
protected:
    // Ground, mesh and sound entries belong to the fixture while engine globals refer to them, so
    // TearDown must unhook them before the fixture is destroyed.
    u32 grid[kCells * kCells * 2] = {};
    CellMesh dry = {};
    SoundEntry sounds[kSoundCount];
    GameObject* hero = nullptr;

    // Some tests call SetUp and TearDown again for each case of a loop, on top of the calls made
    // by the test framework. Both must therefore bear running twice in a row and leave a full
    // fresh start.
    void SetUp() override
    {
        gFrameStep = 4096;
        gGameMode = mode_PLAY;
        gPauseWord = 0;
        rgnt_LayDryMesh(dry);
        rgnt_LayGround(grid, kCells, kCells, 1u << 22);
        obj_ResetAll();
        obj_ResetWorldObjects();   // door numbers count from 0, as on a fresh map
        col_ClearBoxes();
        prt_Init();
        mth_SeedRand();
        scr_Init();
        tst_UseSoundTable(sounds, kSounds, kSoundCount);
        // Object keys are looked up for the current region, so the steam town's rows spawn only
        // with this number set; with 8, S_TORCH gives null.
        gRegionNumber = 2;
        stm_ResetState();
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        hero->pos[0] = hero->pos[2] = 4096;   // far off
        gHeroObject = hero;
        // The camera looks at the spot where Spawn puts objects by default.
        gCameraFocus[0] = kAt[0], gCameraFocus[1] = 0, gCameraFocus[2] = kAt[2];
    }
    void TearDown() override
    {
        rgnt_ClearGround();
        gCellMeshes[0] = nullptr;
        gHeroObject = nullptr;
        gSoundTable = nullptr;
        gSoundCount = 0;
        obj_ResetAll();
        col_ClearBoxes();
        scr_Init();
    }
    static GameObject* Spawn(const char* key, const char* name = nullptr, const i32* at = kAt)
    {
        // The object first carries its key as its name. Tests pass another name where a routine
        // looks objects up or decides by it.
        GameObject* o = obj_Spawn(key, at, nullptr);
        EXPECT_NE(o, nullptr) << key;
        if (o && name) o->name = name;
        return o;
    }
    // The channels that play that sound.
    static int Playing(const char* name)
    {
        int n = 0;
        const int index = snd_FindSound(name);
        // Counts channels and does not just say yes or no, so a sound started twice shows up as 2.
        for (const SoundChannel& c : gSoundChannels) n += (c.flags & sndf_ACTIVE) && c.sound == index;
        return n;
    }
    static int ActiveChannels()
    {
        int n = 0;
        for (const SoundChannel& c : gSoundChannels) n += (c.flags & sndf_ACTIVE) != 0;
        return n;
    }
    static void EndSounds()
    {
        // Called before a step whose sounds are counted, so that a sound still running from an
        // earlier step is not counted again.
        for (SoundChannel& c : gSoundChannels)
            if (c.flags & sndf_ACTIVE) snd_StopChannel(&c);
    }
    // A live hit of the hero's weapons under that name.
    static GameObject* WeaponHit(const char* name)
    {
        // The hit needs no position, because the tests set ofa_TOUCHING on the dummy or sensor
        // themselves. Setting its typeMask to 0 later takes it out of play.
        GameObject* w = obj_Create(okd_SENSOR);
        w->typeMask |= 0x1000;
        w->name = name;
        return w;
    }
    static GameObject* SensorOf(const GameObject* dummy)
    {
        for (GameObject& o : gObjectPool)
            if (o.kind && o.behave == stm_UpdateDummySensor && stm_DummySensor(&o)->dummy == dummy) return &o;
        return nullptr;
    }
};

// --- the table -------------------------------------------------------------------------------

TEST_F(SteamObjectsTest, TheTableHoldsItsRowsThenTheEndRow)
{
    const ObjectType* table = stm_GetObjectTable();
    EXPECT_EQ(stm_GetObjectTable(), table) << "always the same table";
    // The first number is the row's place in the table, so an inserted or moved row is noticed.
    // The second is the kind of picture: 0 spawns a sprite, 1 a rigid model and 2 an animated one,
    // as the next test shows.
    static const ObjectRowCase kRows[] = {
        { 0, 0, "Q_ERZ", "ERZ", "QERZ", "QUEST", 0x2002, 0x4, obj_InitPickupItem },
        { 1, 0, "Q_TNT", "TNT", "QTNT", "QUEST", 0x2002, 0x4, obj_InitPickupItem },
        { 2, 0, "Q_KATZE", "KATJES", "WALK", "QUEST", 0x2000, 0x4, stm_InitCat },
        { 3, 0, "Q_PNEUL", "PNEUL", "PNEUL", "QUEST", 0x2002, 0x4, obj_InitPickupItem },
        { 4, 1, "Q_PNEUL2", "S_PNEUL", nullptr, nullptr, 0, 0, nullptr },
        { 5, 0, "Q_KORK", "KORKEN", "KORKEN", "QUEST", 0x2002, 0x4, obj_InitPickupItem },
        { 6, 0, "Q_OILCAN", "OILCAN", "OILCAN", "QUEST", 0x2002, 0x4, obj_InitPickupItem },
        { 7, 0, "DEF_AMULET_ANKH", "ANKH", "ANKH", "POTION2", 0x2002, 0x4, obj_InitPickupItem },
        { 8, 1, "S_CRATE_DRAG", "CRYPT_LEUCHTER", nullptr, nullptr, 0, 0x20000, obj_InitCrate },
        { 9, 1, "S_TORCH", "CRYPT_TORCH", nullptr, nullptr, 0, 0, nullptr },
        { 10, 2, "S_DOOR", "CRYPTDOOR", nullptr, nullptr, 0, 0x4000, stm_InitCryptDoor },
        { 11, 1, "S_CRYPTENTRANCE", "S_CRYPTDOOR", nullptr, nullptr, 0, 0x4000, stm_InitCryptEntrance },
        { 12, 1, "S_SWITCH1", "CRYPT_SWITCH", nullptr, nullptr, 0, 0x80000, obj_InitFloorSwitch },
        { 13, 1, "S_SWITCH2", "CRYPT_SWITCH2", nullptr, nullptr, 0x60, 0x80000, obj_InitModelSwitch },
        { 14, 1, "S_LORE", "MINE_LORE_1A", nullptr, nullptr, 0, 0x800000, stm_InitLorry },
        { 15, 1, "SC_LIGHTRAYA", "CRYPT_LIGHTRAYA", nullptr, nullptr, 0x60, 0, obj_InitLightRay },
        { 16, 1, "SC_LIGHTRAYB", "CRYPT_LIGHTRAYB", nullptr, nullptr, 0x60, 0, obj_InitLightRay },
        { 17, 0, "S_POT", "POT", "POT", "POTION2", 0x2000, 0, nullptr },
        { 18, 1, "SC_PLASMA", "CRYPT_PLASMA", nullptr, nullptr, 0x60, 0x4000, stm_InitPlasma },
        { 19, 1, "S_SIGN", "S_SIGN", nullptr, nullptr, 0, 0, stm_InitSign },
        { 20, 1, "SM_LIFT", "SMLIFT", nullptr, nullptr, 0, 0, obj_InitLift },
        { 21, 1, "SM_LIFTUP", "SMLIFT", nullptr, nullptr, 0, 0, obj_InitHighLift },
        { 22, 2, "SM_DOOR", "LIFTDOOR", nullptr, nullptr, 0, 0x4000, stm_InitCryptDoor },
        { 23, 2, "S_PUMP", "STPUMP", "STPUMP_ON", nullptr, 0, 0, stm_InitPump },
        { 24, 2, "S_TANK", "STTANK", "STTANK_FILL", nullptr, 0, 0, obj_InitAnimatedObject },
        { 25, 1, "S_TANKWHEEL", "STTANKWHEEL", nullptr, nullptr, 0, 0x80000, stm_InitTankWheel },
        { 26, 1, "ST_SWITCH", "ST_SWITCH", nullptr, nullptr, 0x1000, 0x80000, obj_InitModelSwitch },
        { 27, 1, "S_JUNCTION", "MINE_JUNCT", nullptr, nullptr, 0, 0, stm_InitJunction },
        { 28, 1, "S_MLEVER", "MINE_JLEVER", nullptr, nullptr, 0, 0x80000, stm_InitMineLever },
        { 29, 1, "S_CAGE", "MINE_CAGE", nullptr, nullptr, 0, 0, stm_InitCage },
        { 30, 1, "SM_SWITCH", "MINE_SWITCH", nullptr, nullptr, 0, 0x80000, obj_InitFloorSwitch },
        { 31, 1, "STFOUNTAIN", "STFOUNTAIN", nullptr, nullptr, 0, 0, stm_InitFountain },
        { 32, 1, "SM_CROWBAR", "MINE_CROWBAR", nullptr, nullptr, 0, 0, stm_InitCrowbar },
        { 33, 1, "S_NOTE", "S_NOTE", nullptr, nullptr, 0, 0, nullptr },
        { 34, 0, "S_LIFEPOOL", "BLINKSTAR", "STAR", nullptr, 0x64, 0x800000, stm_InitLifePool },
        { 35, 1, "S_GITTER", "S_GITTER", nullptr, nullptr, 0, 0x4000, obj_InitSwingDoor },
        { 36, 1, "S_TRAINING3", "S_TRAINING3", nullptr, nullptr, 0x1000, 0x800000, stm_InitTrainingDummy },
        { 37, 1, "S_TRAINING5", "S_TRAINING5", nullptr, nullptr, 0x1000, 0x800000, stm_InitSwordCheck },
    };
    static_assert(std::size(kRows) == 38);
    for (const auto& c : kRows) {
        const ObjectType& r = table[c.row];
        rgnt_ExpectObjectRow(r, c);
        EXPECT_EQ(r.spare, 0) << c.key;
        EXPECT_EQ(r.amount, 1) << c.key;
        EXPECT_EQ(r.hitPointChange, 0) << c.key;
        EXPECT_EQ(r.manaChange, 0) << c.key;
        // strcmp gives 0 for equal names, so the first branch is for the other keys: only the
        // ankh's row has an event.
        EXPECT_EQ(r.event, std::strcmp(c.key, "DEF_AMULET_ANKH") ? nullptr : stm_CollectAnkh) << c.key;
    }
    // The rows run from 0 to 37, and the null key behind them marks where the table stops.
    EXPECT_EQ(table[38].key, nullptr) << "the end row";
}

TEST_F(SteamObjectsTest, EachKindOfRowSpawnsItsKindOfObjectAndAStrangeKeyNothing)
{
    const struct {
        const char* key;
        u8 kind;
    } kCases[] = { { "Q_ERZ", okd_SPRITE }, { "S_TORCH", okd_RIGID }, { "S_TANK", okd_ANIMATED } };
    for (const auto& c : kCases) {
        GameObject* o = Spawn(c.key);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->kind, c.kind) << c.key;
        EXPECT_STREQ(o->name, c.key);
        EXPECT_EQ(o->objectType, obj_FindType(c.key));
    }
    EXPECT_EQ(obj_Spawn("S_NOSUCHTHING", kAt, nullptr), nullptr);
    // The same key spawned a moment ago, so the null result comes from the region alone.
    gRegionNumber = 8;
    EXPECT_EQ(obj_Spawn("S_TORCH", kAt, nullptr), nullptr) << "outside the steam town";
}

// --- doors, plasma, the ankh ---------------------------------------------------------------------

TEST_F(SteamObjectsTest, TheCryptDoorsTurnSlowlyWithTheirSoundAndTheSlabSinksSilently)
{
    for (const char* key : { "S_DOOR", "SM_DOOR" }) {
        GameObject* door = Spawn(key);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->visual.animated.animSpeed, 3) << key << ": an eighth of the engine door's 24";
        EXPECT_EQ(door->area.door.motion, dmo_ANIMATED) << key;
        EXPECT_EQ(door->area.door.sound, snd_FindSound("CRYPTA_DOOR")) << key;
        // Also silences the first door before the second is opened, as both use the same sound.
        EndSounds();
        obj_Activate(door, ovb_OPEN);
        obj_UpdateDoor(door);
        EXPECT_EQ(Playing("CRYPTA_DOOR"), 1) << key;
    }
    EndSounds();
    GameObject* slab = Spawn("S_CRYPTENTRANCE");
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(slab->area.door.speed, 50);
    obj_Activate(slab, ovb_OPEN);
    int frames = 0;
    while (slab->area.door.state != dst_OPEN && frames < 200) obj_UpdateDoor(slab), frames++;
    // The opening runs to 4096 in steps of 50, rounded up: 81 steps reach 4050, so it takes 82.
    // The slab covers its 6144 units of travel in that time.
    EXPECT_EQ(frames, (4096 + 49) / 50);
    EXPECT_EQ(slab->pos[0], kAt[0]);
    EXPECT_EQ(slab->pos[1], kAt[1] - 6144) << "it sinks";
    EXPECT_EQ(slab->pos[2], kAt[2]);
    EXPECT_EQ(ActiveChannels(), 0) << "silently";
}

TEST_F(SteamObjectsTest, EveryPlasmaFieldTakesTheNextDoorIndex)
{
    GameObject* first = Spawn("SC_PLASMA");
    GameObject* door = Spawn("S_DOOR");
    GameObject* second = Spawn("SC_PLASMA");
    // An ordinary torch, which takes no door number when it spawns. It gets number 3 only when the
    // verb below turns it into a plasma field.
    GameObject* made = Spawn("S_TORCH", "FIELD");
    ASSERT_TRUE(first && door && second && made);
    obj_StartPlasmaByName("FIELD");
    // Doors and fields share one counter, so the numbers follow the order of spawning. Two objects
    // with the same number would share whatever is kept under it.
    EXPECT_EQ(first->area.door.doorIndex, 0);
    EXPECT_EQ(door->area.door.doorIndex, 1);
    EXPECT_EQ(second->area.door.doorIndex, 2);
    EXPECT_EQ(made->area.door.doorIndex, 3) << "the engine's plasma verb too";
    EXPECT_EQ(gDoorCounter, 4);
    // A field fades out and plays its hum as it opens.
    const DoorArea& d = first->area.door;
    EXPECT_EQ(d.motion, dmo_FADE);
    EXPECT_EQ(d.speed, 250);
    EXPECT_EQ(d.vector[1], 4096);
    EXPECT_EQ(first->colour[0], 200);
    EXPECT_TRUE(first->flagsA & ofa_JITTER);
    EXPECT_FALSE(first->flagsA & ofa_CONTACTS);
    EXPECT_TRUE(first->flagsB & ofb_TWOSIDED);
    EndSounds();
    obj_Activate(first, ovb_OPEN);
    // At a speed of 250 the 4096 are reached on the 17th update, 17 * 250 = 4250, so 20 leave a
    // small margin.
    for (int f = 0; f < 20; f++) obj_UpdateDoor(first);
    EXPECT_EQ(d.state, dst_OPEN);
    EXPECT_EQ(first->colour[0], 0);
    EXPECT_EQ(Playing("PLASMA"), 1);
}

TEST_F(SteamObjectsTest, TheAnkhSaysItsLineOnceAndIsGone)
{
    GameObject* ankh = Spawn("DEF_AMULET_ANKH");
    ASSERT_NE(ankh, nullptr);
    // Calls the row's event directly, without the hero having to walk over the ankh.
    ankh->objectType->event(ankh);
    EXPECT_TRUE(ankh->flagsA & ofa_REMOVED);
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "QH_FOUNDANKH" });
}

TEST_F(SteamObjectsTest, TheLeverAndTheTankWheelTurnWithTheirSounds)
{
    // Rotations are in units of 4096 to the turn: the wheel turns a quarter about its heading, and
    // the lever tips by 600, about 53 degrees.
    const struct {
        const char* key;
        i16 heading, pitch;
        const char* sound;
    } kCases[] = { { "S_MLEVER", 0, 600, "SWITCH" }, { "S_TANKWHEEL", 1024, 0, "WHEEL" } };
    for (const auto& c : kCases) {
        GameObject* o = Spawn(c.key);
        ASSERT_NE(o, nullptr);
        const SwitchArea& s = o->area.sw;
        EXPECT_EQ(s.motion, smo_ROTATE) << c.key;
        EXPECT_EQ(s.rotation[0], c.heading) << c.key;
        EXPECT_EQ(s.rotation[1], c.pitch) << c.key;
        EXPECT_EQ(s.rotation[2], 0) << c.key;
        EXPECT_EQ(s.sound, snd_FindSound(c.sound)) << c.key;
    }
}

// --- the life pool -------------------------------------------------------------------------------

TEST_F(SteamObjectsTest, TheLifePoolBubblesWithinReachWithoutTintingItsStar)
{
    GameObject* star = Spawn("S_LIFEPOOL");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->behave, rui_UpdateLifePool);
    EXPECT_EQ(star->draw, stm_DrawLifePool);
    EXPECT_EQ(star->blend, 1);
    EXPECT_EQ(star->scale[1], 512);
    RuinsLifePool& pool = gSteamTownState.lifePool1;
    // The star keeps only a pointer to its pool. The level lives in the region's state block,
    // where the test can set it.
    rui_LifePool(star)->pool = &pool;
    pool.level = pool.capacity / 2;
    // The frame counter is a global shared by the calls, so it is set to 0 to make the first call
    // a bubbling one.
    gSteamPoolBubbleFrame = 0;
    int bubbles = 0;
    for (int call = 0; call < 64; call++) {
        const int before = gParticleCount;
        stm_DrawLifePool(star);
        bubbles += gParticleCount - before;
        // Two bubbles come on each eighth call. Of the calls 0 to 63 those are 0, 8 and so on up
        // to 56, eight in all, which makes the 16 bubbles below.
        EXPECT_EQ(gParticleCount - before, call % 8 == 0 ? 2 : 0) << call;
    }
    EXPECT_EQ(bubbles, 16);
    for (int i = 0; i < gParticleCount; i++) {
        const Particle* p = gParticleStack[i];
        const i64 dx = p->pos[0] - star->pos[0], dz = p->pos[2] - star->pos[2];
        // The bubbles stay within a circle of radius 511 around the star. The 1024 added to the
        // square leaves room for rounding.
        EXPECT_LE(dx * dx + dz * dz, 511 * 511 + 1024) << i;
        EXPECT_GE(p->pos[1], star->ground + 256);
        EXPECT_LE(p->pos[1], star->ground + 256 + 1024) << "half full: half as high";
        EXPECT_EQ(p->colour[1], 64);
    }
    EXPECT_EQ(star->colour[0], 0) << "the star keeps its colour";
    EXPECT_EQ(star->colour[2], 0);
    // The pool's record drains and refills as the ruins' does.
    pool.draining = 4096;
    rui_UpdateLifePool(star);
    // One update at a draining value of 4096 takes 256 from the level.
    EXPECT_EQ(pool.level, pool.capacity / 2 - 256);
}

TEST_F(SteamObjectsTest, ALifePoolWithoutCapacityDrawsNothing)
{
    GameObject* star = Spawn("S_LIFEPOOL");
    ASSERT_NE(star, nullptr);
    RuinsLifePool empty = {};
    rui_LifePool(star)->pool = &empty;
    // The height of the bubbles depends on level against capacity, so a capacity of zero or below
    // must stop the drawing before that ratio is used.
    for (i32 capacity : { 0, -4096 }) {
        empty.capacity = capacity;
        gSteamPoolBubbleFrame = 0;
        stm_DrawLifePool(star);
        EXPECT_EQ(gParticleCount, 0) << capacity;
        // The counter moves on before the capacity is looked at, so the rhythm does not depend on
        // whether the pool draws.
        EXPECT_EQ(gSteamPoolBubbleFrame, 1) << "the frame still counts";
    }
}

// --- the training hall ----------------------------------------------------------------------------

class SteamTrainingTest : public SteamObjectsTest {
protected:
    GameObject* dummy = nullptr;
    // Both switches carry the same name, so opening the hall has to reach each object of that name
    // and not just the first one found.
    GameObject* switches[2] = {};
    GameObject* gate = nullptr;
    void SetUp() override
    {
        SteamObjectsTest::SetUp();
        const i32 high[3] = { kAt[0], 4096, kAt[2] };
        dummy = Spawn("S_TRAINING3", "ST TRAINING OEFFNER", high);
        switches[0] = Spawn("ST_SWITCH", "ST SWITCH");
        switches[1] = Spawn("ST_SWITCH", "ST SWITCH");
        gate = Spawn("S_GITTER", "ST GITTER");
    }
    bool Opened() const
    {
        // The states asked for are the beginnings, turning on and opening, because these tests
        // update only the dummy or its sensor and never the switches or the gate.
        return switches[0]->area.sw.state == sst_TURNING_ON && switches[1]->area.sw.state == sst_TURNING_ON &&
               gate->area.door.state == dst_OPENING;
    }
    // The dummy touched by that weapon's hit, then left to swing; the highest pitch it reached.
    int Strike(const char* weapon, int frames = 600)
    {
        GameObject* hit = WeaponHit(weapon);
        dummy->flagsA |= ofa_TOUCHING;
        stm_UpdateTrainingDummy(dummy);
        // The touch lasts for one update only; left set, the blow would land again on each
        // following frame.
        dummy->flagsA &= ~ofa_TOUCHING;
        hit->typeMask = 0;   // gone with its swing
        int highest = dummy->pitch;
        for (int f = 0; f < frames; f++) {
            stm_UpdateTrainingDummy(dummy);
            if (dummy->pitch > highest) highest = dummy->pitch;
        }
        return highest;
    }
};

TEST_F(SteamTrainingTest, OnlyHardBlowsSwingTheOpenerFarEnoughToOpenTheHall)
{
    // The swings stand as 1 to 2 to 3 times 32768. One part is too weak to open the hall, two are
    // enough, and the spiked mace does not count as a blow at all.
    const struct {
        const char* weapon;
        i32 swing;
        bool opens;
    } kCases[] = {
        { "WARDAGGER", 32768, false }, { "WARAXE", 32768, false },   { "WARBLADE", 65536, true },
        { "BOW_ARROW", 65536, true },  { "WARHAMMER", 98304, true }, { "WARMACESPIKED", 0, false },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.weapon);
        // Each case needs a resting dummy and a closed hall, so the fixture is built anew.
        SetUp();
        GameObject* hit = WeaponHit(c.weapon);
        dummy->flagsA |= ofa_TOUCHING;
        stm_UpdateTrainingDummy(dummy);
        // The frame of the blow already takes its 64 off: a blade's 65536 reads 65472. A dummy
        // that was not swung stays at 0 and does not go below.
        EXPECT_EQ(stm_Dummy(dummy)->swing, c.swing == 0 ? 0 : c.swing - 64);
        hit->typeMask = 0;
        dummy->flagsA &= ~ofa_TOUCHING;
        const u16 rest = dummy->pitch;
        const int highest = Strike(c.weapon);
        EXPECT_EQ(Opened(), c.opens);
        if (c.swing == 0) {
            EXPECT_EQ(dummy->pitch, rest) << "a mace does not swing it";
        }
        if (c.swing == 32768) {
            // A weak blow may lift the arm at most 256 above its hanging position of 3072.
            EXPECT_LE(highest, 3072 + 256);
        }
        TearDown();
    }
}

TEST_F(SteamTrainingTest, ADummyOtherThanTheOpenerOpensNothingAndEverySwingDiesAway)
{
    // Only the name differs from the opener here. The hammer swings the dummy as hard as ever, but
    // the hall stays shut.
    dummy->name = "ST TRAINING";
    Strike("WARHAMMER");
    EXPECT_FALSE(Opened());
    dummy->name = "ST TRAINING OEFFNER";
    // The hammer's swing is still running, yet the dagger's replaces it and is not added. The 511
    // steps then take 511 * 64 = 32704 from 32768, which leaves 64.
    Strike("WARDAGGER", 510);   // the blow's own frame and 510 more
    EXPECT_EQ(stm_Dummy(dummy)->swing, 64) << "511 steps after a dagger it still swings";
    stm_UpdateTrainingDummy(dummy);
    EXPECT_EQ(stm_Dummy(dummy)->swing, 0);
    const u16 still = dummy->pitch;
    for (int f = 0; f < 10; f++) stm_UpdateTrainingDummy(dummy);
    // With the swing used up the pitch must not drift.
    EXPECT_EQ(dummy->pitch, still);
    EXPECT_FALSE(Opened());
}

TEST_F(SteamTrainingTest, TheSensorHangsAtTheArmsEndAndStrikesOrPushes)
{
    GameObject* sensor = SensorOf(dummy);
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->pos[1], dummy->pos[1] - 4608);
    EXPECT_EQ(sensor->flagsA, ofa_CONTACTS | ofa_GROUND);
    // Bit 0x1000 of the mask is the one WeaponHit sets, which lets weapon hits touch the sensor.
    EXPECT_EQ(sensor->contactMask, 0x1001u);
    EXPECT_TRUE(sensor->typeMask & otm_AMBIENT);
    // A blade's hit on the sensor swings the dummy and punches once while the sound plays.
    GameObject* hit = WeaponHit("WARBLADE");
    sensor->flagsA |= ofa_TOUCHING;
    stm_UpdateDummySensor(sensor);
    stm_UpdateDummySensor(sensor);
    // The full 65536, with no 64 taken off, because the sensor only sets the swing and the dummy's
    // own update has not run. The second update neither adds to it nor starts a second punch.
    EXPECT_EQ(stm_Dummy(dummy)->swing, 65536);
    EXPECT_EQ(Playing("PUNCH"), 1);
    // With no weapon hit left, the touch that is still set counts as the hero's own.
    hit->typeMask = 0;
    // A bare touch pushes the hero; with the dummy facing 0 along his roll's cosine.
    hero->speed = 100;
    hero->roll = 0;
    const i32 z = hero->pos[2];
    stm_UpdateDummySensor(sensor);
    // The push takes 64 off the hero's speed and moves him back 256 units.
    EXPECT_EQ(hero->speed, 36);
    EXPECT_EQ(hero->pos[2], z - 256);
    // It follows the arm, as long as the model is tall: straight below at rest, level when swung up.
    RigidModel arm = {};
    arm.corner2[1] = 2304;
    // The model table is global and arm is a local, so the old entry must be put back before the
    // test ends, or the table would point at a dead object.
    RigidModel* kept = gRigidModels[0];
    gRigidModels[0] = &arm;
    dummy->visual.rigid.model = 0;
    sensor->flagsA &= ~ofa_TOUCHING;
    // The sensor sits at 2304 times the sine of the pitch in height and 2304 times its cosine
    // along z. At 3072, three quarters of a turn, that is -2304 and 0; at 0 it is 0 and +2304.
    dummy->pitch = 3072;
    stm_UpdateDummySensor(sensor);
    EXPECT_EQ(sensor->pos[0], dummy->pos[0]);
    EXPECT_EQ(sensor->pos[1], dummy->pos[1] - 2304);
    EXPECT_EQ(sensor->pos[2], dummy->pos[2]);
    dummy->pitch = 0;
    stm_UpdateDummySensor(sensor);
    EXPECT_EQ(sensor->pos[1], dummy->pos[1]);
    EXPECT_EQ(sensor->pos[2], dummy->pos[2] + 2304);
    gRigidModels[0] = kept;
}

TEST_F(SteamTrainingTest, ASensorWhoseDummyIsGoneRemovesItself)
{
    // Object records are used again, so a pointer to the dummy is not enough. The sensor must
    // notice both a removed dummy and a record whose serial has changed.
    for (bool reused : { false, true }) {
        SCOPED_TRACE(reused ? "the dummy's record holds another object" : "the dummy is removed");
        SetUp();
        GameObject* sensor = SensorOf(dummy);
        ASSERT_NE(sensor, nullptr);
        if (reused)
            dummy->serial += 1000;   // as when the freed record is taken again
        else
            dummy->flagsA |= ofa_REMOVED;
        const u16 pitch = dummy->pitch;
        // A hammer's hit is live and touching, so the swing of 0 below proves that the sensor
        // checks its dummy before it deals the blow.
        GameObject* hit = WeaponHit("WARHAMMER");
        sensor->flagsA |= ofa_TOUCHING;
        stm_UpdateDummySensor(sensor);
        EXPECT_TRUE(sensor->flagsA & ofa_REMOVED);
        EXPECT_EQ(stm_Dummy(dummy)->swing, 0) << "nothing is swung on that record";
        EXPECT_EQ(dummy->pitch, pitch);
        hit->typeMask = 0;
        TearDown();
    }
}

TEST_F(SteamObjectsTest, TheHallsSwordGoesOnlyWithExactlyOneLongSword)
{
    ItemCount* sword = inv_FindItem("WP_LONGSWORD");
    ASSERT_NE(sword, nullptr);
    // The inventory is global and SetUp does not reset it, so the count is kept here and put back
    // at the end.
    const i32 kept = sword->count;
    for (int count : { 0, 1, 2 }) {
        sword->count = count;
        GameObject* o = Spawn("S_TRAINING5");
        ASSERT_NE(o, nullptr);
        stm_UpdateSwordCheck(o);
        // The test is for equality, not for at least one: with two long swords the hall's sword
        // stays.
        EXPECT_EQ((o->flagsA & ofa_REMOVED) != 0, count == 1) << count;
    }
    sword->count = kept;
}

// --- the sign, the cat, the pump, the fountain ------------------------------------------------------

TEST_F(SteamObjectsTest, TheSignWaitsSqueaksTiltsFallsAndStaysDownOnce)
{
    const i32 hung[3] = { kAt[0], 7168, kAt[2] };
    GameObject* sign = Spawn("S_SIGN", nullptr, hung);
    ASSERT_NE(sign, nullptr);
    SignArea& s = *stm_Sign(sign);
    for (int f = 0; f < 100; f++) stm_UpdateSign(sign);
    EXPECT_EQ(s.state, 99) << "waits while the hero is away";
    hero->pos[0] = kAt[0] + 5000, hero->pos[2] = kAt[2] - 3000;
    // Frames in each state from the first near one, and the sounds of each change.
    std::vector<int> frames(4, 0);
    int squeaks = 0, crashes = 0;
    for (int f = 0; f < 200; f++) {
        // 99 is the waiting state. The update that first sees the hero still begins in it, so it
        // is counted with state 0.
        const int state = s.state == 99 ? 0 : s.state;
        EndSounds();
        stm_UpdateSign(sign);
        squeaks += Playing("SQUEAK");
        crashes += Playing("SIGN");
        // The state was read before the update, so a frame belongs to the state it began in.
        // Frames in state 3 are not counted, which is why the last entry stays 0.
        if (state < 3) frames[size_t(state)]++;
        // The hero jumps away and back on alternate frames, to show that a sign once set off
        // finishes its fall without looking at him again.
        hero->pos[0] = (f & 1) ? kAt[0] : 4096;   // whatever the hero does
    }
    EXPECT_EQ(frames, (std::vector<int>{ 32, 16, 12, 0 }));
    EXPECT_EQ(s.state, 3);
    EXPECT_EQ(squeaks, 1);
    EXPECT_EQ(crashes, 1);
    EXPECT_EQ(sign->roll, u16(340 + 200)) << "tilted by 200, then fallen by 340 more";
    const u16 roll = sign->roll, yaw = sign->yaw;
    for (int f = 0; f < 50; f++) stm_UpdateSign(sign);
    EXPECT_EQ(sign->roll, roll);
    // Neither angle may change in state 3, although the hero's last position differs from where he
    // set the sign off.
    EXPECT_EQ(sign->yaw, yaw);
}

TEST_F(SteamObjectsTest, TheCatCirclesWhereItWasPutAndMiaowsEveryThreeToSixThousandTicks)
{
    GameObject* cat = Spawn("Q_KATZE");
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->behave, stm_UpdateCat);
    EXPECT_TRUE(cat->typeMask & otm_ITEM) << "still a pickup";
    std::vector<int> miaows;
    i32 last = stm_Cat(cat)->soundTimer;
    for (int f = 0; f < 3000; f++) {
        stm_UpdateCat(cat);
        if (f == 0) {
            EXPECT_EQ(Playing("CAT"), 1);
        }
        const i32 timer = stm_Cat(cat)->soundTimer;
        // The timer counts down, so it can rise only when a miaow has set it anew, to a value from
        // 3000 to 5999.
        if (timer > last) {
            miaows.push_back(f);
            EXPECT_GE(timer, 3000);
            EXPECT_LE(timer, 5999);
        }
        last = timer;
        const i64 dx = cat->pos[0] - kAt[0], dz = cat->pos[2] - kAt[2];
        // The squared distance may be off by 8192, which is about 4 units on the radius of 1024.
        EXPECT_NEAR(double(dx * dx + dz * dz), 1024.0 * 1024.0, 2 * 1024.0 * 4) << f;
    }
    // 3000 frames of 16 ticks are 48000 ticks. With gaps of at most 6016, seven more miaows must
    // follow the one on frame 0, which makes eight.
    ASSERT_GE(miaows.size(), 8u);
    EXPECT_EQ(miaows[0], 0) << "its timer starts at 0";
    for (size_t i = 1; i < miaows.size(); i++) {
        EXPECT_GE((miaows[i] - miaows[i - 1]) * 16, 3000);
        // A miaow waits for the next whole frame, so a gap may exceed its timer by up to one frame
        // of 16 ticks.
        EXPECT_LE((miaows[i] - miaows[i - 1]) * 16, 6000 + 16);
    }
    // 3000 * 24 is 72000, or 17 full turns and 2368. The yaw is then 1024 - 2368, wrapped to 2752,
    // which keeps the cat turned along its circle.
    EXPECT_EQ(stm_Cat(cat)->angle, (3000 * 24) & 4095);
    EXPECT_EQ(cat->yaw, u16((1024 - stm_Cat(cat)->angle) & 4095));
}

TEST_F(SteamObjectsTest, ThePumpStrokesForEverWithABurstAtEachOuterTurn)
{
    GameObject* pump = Spawn("S_PUMP", "STEAMERTOWN PUMP");
    ASSERT_NE(pump, nullptr);
    PumpArea& p = *stm_Pump(pump);
    for (int f = 0; f < 10; f++) stm_UpdatePump(pump);
    EXPECT_EQ(p.phase, 0) << "idle until started";
    // Ten idle frames give 60, so the rate grows by 6 a frame, and a pump started late sets off
    // faster than one started at once.
    EXPECT_EQ(p.rate, 60) << "its rate grows also while idle";
    EXPECT_EQ(pump->visual.animated.phase, 4095);
    stm_RunPump("STEAMERTOWN PUMP", 1);
    std::vector<int> outer, inner;
    int pumps = 0;
    for (int f = 0; f < 400; f++) {
        // Kept from before the update, so that a change of direction can be seen by comparing the
        // two values.
        const u32 run = p.run;
        EndSounds();
        stm_UpdatePump(pump);
        pumps += Playing("PUMP");
        if (run == 1 && p.run == 2) {
            outer.push_back(f);
            // The phase stops on exactly 16384 and, on the way back, on exactly 0. An overshoot at
            // a high rate is cut off and not carried into the next stroke.
            EXPECT_EQ(p.phase, 16384);
        }
        if (run == 2 && p.run == 1) {
            inner.push_back(f);
            EXPECT_EQ(p.phase, 0);
        }
    }
    ASSERT_GE(outer.size(), 3u);
    EXPECT_EQ(pumps, int(outer.size())) << "one stroke sound at every outer turn";
    // The 400 frames may end while the pump is on its way in, so there can be one inner turn fewer
    // than outer ones.
    EXPECT_GE(inner.size() + 1, outer.size());
    // At 6 a frame the rate would be far above 1024 by now, so 1024 is its upper limit.
    EXPECT_EQ(p.rate, 1024);
    // The animation's time follows the phase: 2047 out, 4095 home.
    p.phase = 16384;
    // Stopped, so that the update leaves the phase where it was put. Both ends fit 4095 less an
    // eighth of the phase: 16384 / 8 is 2048, which gives 2047.
    p.run = 0;
    stm_UpdatePump(pump);
    EXPECT_EQ(pump->visual.animated.phase, 2047);
}

TEST_F(SteamObjectsTest, AnIdleFountainStaysPutAndARunningOneBobs)
{
    const i32 placed[3] = { kAt[0], 2048, kAt[2] };
    GameObject* fountain = Spawn("STFOUNTAIN", nullptr, placed);
    ASSERT_NE(fountain, nullptr);
    for (int f = 0; f < 200; f++) {
        stm_UpdateFountain(fountain);
        // Compared on each frame, since a bob that came back to its start would pass a check made
        // only at the end.
        ASSERT_EQ(fountain->pos[1], 2048) << f;
    }
    stm_Fountain(fountain)->run = 1;
    i32 lowest = fountain->pos[1];
    for (int f = 0; f < 100; f++) {
        stm_UpdateFountain(fountain);
        // Keeps the lowest point because the last frame may fall anywhere in the bob.
        if (fountain->pos[1] < lowest) lowest = fountain->pos[1];
    }
    EXPECT_NEAR(lowest, 2048 - 4096, 2) << "4096 lower at the far point";
}

}   // namespace
