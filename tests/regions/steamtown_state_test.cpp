// The steam town's story block: its start values, a save and load of its bytes, the hand-out with
// the switchman, the crypt's watches, the fire trap, the ghost's moan, the switch-house light and
// each map's entry on a small fixture map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/steamtown/steamtown.h"
#include "render/particle.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/lifts.h"
#include "world/machines.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

// EachMapEntryFollowsTheBlock compares the whole list, so a name added here is also expected to
// stay unpatched wherever an entry does not list it.
const char* const kPatches[] = { "BWALL", "BWALL3", "YARDFENCE" };
// W_DEATHTRAP stands here twice on purpose: the fire trap gathers zones by name, and its test
// needs two boxes with the hero in just one.
const char* const kZones[] = { "_ENEMIESH",
                               "_ENEMIESF",
                               "_ENEMIESM",
                               "_ROOMIPOS1",
                               "_ROOMIPOS2",
                               "_ROOMIPOS3",
                               "_ROOMIPOS4",
                               "EO_PLASMAI",
                               "EO_DOORHTOC",
                               "EO_PLASMAH",
                               "EO_DOORETOF",
                               "EO_DOORFTOG",
                               "W_SPOOKY",
                               "W_SPOOKY2",
                               "W_SAVEHINT",
                               "E_MAINWHEEL",
                               "W_DEATHTRAP",
                               "W_DEATHTRAP",
                               "EDS_Q_KORK#!TEXT_CORK1#C_LEER" };

// The cork and the valve part, which the town's object rows will hold.
ObjectType sTestObjects[] = {
    { 0, 0, "Q_KORK", nullptr, nullptr, nullptr, 0, 0, 1, 0, 0, nullptr, nullptr },
    { 0, 0, "Q_PNEUL", nullptr, nullptr, nullptr, 0, 0, 1, 0, 0, nullptr, nullptr },
    {},
};
// The region's handlers hold a function and not a table, so the rows above are put in place by
// swapping this one in. Its address also tells SetUp whether the swap has already been made.
ObjectType* TestObjects() { return sTestObjects; }

class SteamTownStateTest : public ::testing::Test {
protected:
    CanyonFixtureMap map;
    // The hero is a member of the fixture and not an object of the pool, so obj_ResetAll does not
    // own it, and gHeroObject must be turned away from it before the fixture dies.
    GameObject hero = {};
    GameObject* savedHero = nullptr;
    ObjectType* (*savedTable)() = nullptr;

    // Several tests call this again for each case with no TearDown between, so it must be
    // repeatable: it reloads the map, clears hero and story, and saves the outside pointers just
    // the first time.
    void SetUp() override
    {
        gGameMode = mode_PLAY;
        gFrameStep = 4096;
        gRegionNumber = 2;
        gMapNumber = 1;
        gEntryNumber = 0;
        gCurrentMapEntry = nullptr;
        cnyt_LoadMap(map, kPatches, kZones);
        if (HasFatalFailure()) return;
        prt_Init();
        quest_Clear();
        if (gHeroObject != &hero) savedHero = gHeroObject;   // a case may set up again
        hero = {};
        gHeroObject = &hero;
        // The same guard as for the hero. On a repeated set-up the handler already holds
        // TestObjects, and saving that would make TearDown restore the test's own table.
        if (gRegionHandlers[1].GetObjectTable != TestObjects) savedTable = gRegionHandlers[1].GetObjectTable;
        gRegionHandlers[1].GetObjectTable = TestObjects;
        gSteamGraveSound = 0;
        gSteamGraveChannel = nullptr;
        gSteamFirePhase = 0;
        // A case before this one may have ended in the middle of a scene, and an open cut-scene
        // would change what the next case's updates do.
        cam_EndCutScene();
        stm_ResetState();
    }
    void TearDown() override
    {
        cam_EndCutScene();
        gRegionHandlers[1].GetObjectTable = savedTable;
        gHeroObject = savedHero;
        gGameMode = mode_PLAY;
        gCurrentMapEntry = nullptr;
        cnyt_ClearMap();
    }
    // A byte view of the story block. The tests use it wherever the offset matters, since saves
    // hold the block byte for byte.
    static u8* Raw() { return reinterpret_cast<u8*>(&gSteamTownState); }
    static GameObject* Named(const char* name, u8 kind = okd_LOGIC) { return cnyt_Named(name, kind); }
    // A bare object with a name and the door bit. Nothing in these tests runs its movement, so its
    // state shows directly what the town's code last asked of it.
    static GameObject* Door(const char* name)
    {
        GameObject* d = obj_Create(okd_LOGIC);
        d->name = name;
        d->typeMask |= otm_DOOR;
        return d;
    }
    static bool Done(const char* zone) { return cnyt_Done(zone); }
    // Gives a loaded zone its box. The name must be in kZones, because the result of the search is
    // used unchecked. The height runs from -4096 to 8192, which takes in objects at height 0 and
    // puts the centre at 2048.
    static TriggerZone* Zone(const char* name, i32 x0, i32 z0, i32 x1, i32 z1)
    {
        TriggerZone* z = trg_FindZone(name);
        z->min[0] = x0, z->min[1] = -4096, z->min[2] = z0;
        z->max[0] = x1, z->max[1] = 8192, z->max[2] = z1;
        return z;
    }
    static GameObject* Crate(i32 x, i32 z)
    {
        GameObject* c = obj_Create(okd_LOGIC);
        c->typeMask |= otm_DRAGGABLE;
        c->pos[0] = x, c->pos[2] = z;
        return c;
    }
};

TEST_F(SteamTownStateTest, ResetGivesTheStartValues)
{
    // Filled with a value that is not a start value, so that bytes expected to be zero also have
    // to be written by the reset.
    std::memset(Raw(), 0xAB, 188);
    stm_ResetState();
    static const u8 kGoods[61] = { 3,  15, 30, 4,  2,  5,  15, 30, 4,  2, 7,  15, 30,  7,  4, 10, 15, 30, 4,  2,  4,
                                   10, 30, 8,  4,  6,  10, 30, 8,  4,  8, 10, 30, 14,  7,  9, 10, 30, 8,  4,  19, 30,
                                   60, 2,  1,  20, 10, 20, 2,  1,  22, 1, 10, 5,  255, 11, 1, 10, 10, 5,  127 };
    u8 expect[188] = {};
    std::memcpy(expect, kGoods, sizeof kGoods);
    expect[102] = 2;
    // The numbers are stored with the low byte first: 00 E0 01 00 is 0x1E000, or 122880. The same
    // 16 bytes are expected twice, at 156 and 172, and the second copy ends exactly at the block's
    // 188 bytes.
    const u8 pool[16] = {
        0x00, 0xE0, 0x01, 0, 0x00, 0xE0, 0x01, 0, 0, 0, 0, 0, 0, 1, 0, 0
    };   // 122880, 122880, 0, 0, 1
    std::memcpy(expect + 156, pool, 16);
    std::memcpy(expect + 172, pool, 16);
    for (int i = 0; i < 188; i++) EXPECT_EQ(Raw()[i], expect[i]) << i;
    void* block = nullptr;
    u32 length = 0;
    stm_GetStateBlock(&block, &length);
    EXPECT_EQ(block, &gSteamTownState);
    EXPECT_EQ(length, 188u);
}

TEST_F(SteamTownStateTest, ASaveKeepsTheBlockAtItsPlaceAndALoadGivesItBack)
{
    // Steps of 7 do not repeat within 256 bytes, so the 188 values all differ and a block shifted
    // by even one byte shows up. They run 1, 8, 15 and wrap from 253 to 4.
    for (int i = 0; i < 188; i++) Raw()[i] = u8(i * 7 + 1);
    u8 saved[188];
    std::memcpy(saved, Raw(), 188);
    gMapNumber = 9;
    ASSERT_EQ(app_FillGameState(), 1);
    static u8 file[GAME_STATE_SIZE];
    gst_Encode(gGameState, file);
    // The place in the file is fixed: the block starts at 29636 within an area of 256 bytes, and
    // the 68 bytes behind it must be zero. Moving either would make existing saves load wrongly.
    for (int i = 0; i < 188; i++) ASSERT_EQ(file[29636 + i], saved[i]) << i;
    for (int i = 29636 + 188; i < 29636 + 256; i++) ASSERT_EQ(file[i], 0) << i;

    // Wiped, so that what is compared at the end can have come from the saved state alone.
    std::memset(Raw(), 0, 188);
    void* block = nullptr;
    u32 length = 0;
    // Asks through the region's general routine, as opposed to the town's own, which also proves
    // that region 2 leads to this block.
    scr_GetRegionState(&block, &length);
    ASSERT_EQ(block, &gSteamTownState);
    std::memcpy(block, gGameState->regionState.bytes, length);
    // The entry runs as part of a load, so it must leave the loaded bytes alone. The bit is taken
    // off again at once because it would change later entries.
    gGameMode |= mode_RESTORE;
    stm_EnterMap();
    gGameMode &= ~mode_RESTORE;
    // All but the merchant's question, which no entry keeps open.
    saved[offsetof(SteamTownState, story) + 2] &= u8(~(stf_MERCHANT_ASKED >> 16));
    // The story word is stored low byte first, so its bits 16 to 23 lie in the byte at offset 2.
    // That is why the one bit allowed to differ was shifted down by 16 and cleared there.
    for (int i = 0; i < 188; i++) EXPECT_EQ(Raw()[i], saved[i]) << i;
}

TEST_F(SteamTownStateTest, TheHandOutPacksTheSwitchmanOnlyWhereHeIs)
{
    // A marker that differs from the packed values expected further down, so an untouched byte can
    // be told from a written one.
    std::memset(gSteamTownState.switchmanPacked, 0x5A, 10);
    void* block = nullptr;
    u32 length = 0;
    stm_GetStateBlock(&block, &length);
    for (u8 b : gSteamTownState.switchmanPacked) EXPECT_EQ(b, 0x5A) << "no switchman: the last place stays";
    GameObject* man = Named("ST_SWITCHMAN", okd_ANIMATED);
    man->typeMask |= otm_TALKER;
    // The low eight bits are zero because packing drops them: 0x1234 << 8 is kept as 0x1234, low
    // byte first. A position thus survives a save to the nearest 256 units below, while the yaw is
    // kept whole.
    man->pos[0] = 0x1234 << 8, man->pos[2] = 0x0567 << 8, man->yaw = 0x0ABC;
    man->area.npc.pathIndex = 0xFFFF;
    man->area.npc.mode = 3;
    // The packing happens inside the hand-out itself, so the block must be asked for again after
    // the man has been placed.
    stm_GetStateBlock(&block, &length);
    const u8 expect[10] = { 0x34, 0x12, 0x67, 0x05, 0xBC, 0x0A, 0xFF, 0xFF, 3, 0 };
    for (int i = 0; i < 10; i++) EXPECT_EQ(gSteamTownState.switchmanPacked[i], expect[i]) << i;
    EXPECT_EQ(block, &gSteamTownState);
}

// A room's fight ends when its counter zone holds no enemy; a map without the zone keeps it shut.
TEST_F(SteamTownStateTest, TheCryptRoomsOpenOnlyWhenTheirCounterZoneIsEmpty)
{
    const struct {
        int map;
        const char* counter;
        const char* door;
        const char* doneZone;
        int offset;   // of the fight byte
    } rooms[] = { { 1, "_ENEMIESH", "DOORHTOC", "EO_DOORHTOC", 84 },
                  { 2, "_ENEMIESF", "DOORETOF", "EO_DOORETOF", 85 } };
    for (const auto& r : rooms)
        for (bool zonePresent : { false, true }) {
            // A new map for each round, because the round before may have opened the door, marked
            // its zone done or spoilt the zone's name.
            SetUp();
            gMapNumber = r.map;
            if (zonePresent)
                Zone(r.counter, 0, 0, 8192, 8192);
            else
                trg_FindZone(r.counter)->name[0] = 'x';   // no zone of that name
            GameObject* door = Door(r.door);
            Raw()[r.offset] = 1;
            stm_Update();
            // The fight byte falls back to 0 only if the zone exists and is empty. A search that
            // finds no zone must not be taken for a count of zero enemies, or the room would open
            // at once.
            EXPECT_EQ(Raw()[r.offset], zonePresent ? 0 : 1) << r.map << " " << zonePresent;
            EXPECT_EQ(door->area.door.state, zonePresent ? 2 : 0) << r.map;
            EXPECT_EQ(Done(r.doneZone), zonePresent) << r.map;
        }
    // Room M: an enemy in the zone holds the gold key back; once none is left the crypt is cleared.
    SetUp();
    gMapNumber = 3;
    Zone("_ENEMIESM", 0, 0, 8192, 8192);
    GameObject* enemy = obj_Create(okd_LOGIC);
    // This type bit makes the object count as an enemy for the zone.
    enemy->typeMask |= 0x10000;
    enemy->pos[0] = enemy->pos[2] = 4096;
    stm_Update();
    EXPECT_FALSE(gSteamTownState.story & stf_CRYPT_CLEARED);
    // The enemy still exists but stands outside the box, which ends at 8192. What counts is who is
    // in the zone and not who is alive.
    enemy->pos[0] = 20480;   // it left the room
    stm_Update();
    EXPECT_TRUE(gSteamTownState.story & stf_CRYPT_CLEARED);
}

TEST_F(SteamTownStateTest, RoomIOpensWithTheFourthCrateAndShowsItsSceneOnce)
{
    // The corners of four boxes, each 4096 wide with a gap of 4096 between them. A crate set 2048
    // in from a corner stands in the middle of its box, and one at 20480 is outside all four.
    const i32 places[4][2] = { { 0, 0 }, { 8192, 0 }, { 0, 8192 }, { 8192, 8192 } };
    for (int i = 0; i < 4; i++)
        Zone(("_ROOMIPOS" + std::to_string(i + 1)).c_str(), places[i][0], places[i][1], places[i][0] + 4096,
             places[i][1] + 4096);
    GameObject* field = Door("PLASMAI");
    gSteamTownState.roomIActive = 1;
    GameObject* crates[4];
    for (int i = 0; i < 3; i++) crates[i] = Crate(places[i][0] + 2048, places[i][1] + 2048);
    crates[3] = Crate(20480, 20480);   // beside its place
    stm_Update();
    EXPECT_EQ(field->area.door.state, 0) << "three crates: the field stays closed";
    EXPECT_EQ(gSteamTownState.roomIScene, 0);
    crates[3]->pos[0] = places[3][0] + 2048, crates[3]->pos[2] = places[3][1] + 2048;
    stm_Update();
    EXPECT_EQ(gSteamTownState.roomIScene, 1) << "the first time: the scene";
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    // In the scene the field is opened by a timed step and not by the update that notices the
    // fourth crate, so the timers have to run. The bound of 60 ends the wait if it does not open.
    for (int f = 0; f < 60 && field->area.door.state != 2; f++) tim_Update();
    EXPECT_EQ(field->area.door.state, 2);
    EXPECT_TRUE(Done("EO_PLASMAI"));
    // Lets the rest of the scene's timed steps run out, so that none of them reaches into the
    // second half of the test.
    for (int f = 0; f < 200; f++) tim_Update();
    // A crate pushed off closes the field; back on, it opens at once, without a second scene.
    crates[1]->pos[0] = 30720;
    stm_Update();
    // State 4 is the door told to close, against 2 for one told to open. The zone's done mark goes
    // with it, so the way counts as shut again.
    EXPECT_EQ(field->area.door.state, 4);
    EXPECT_FALSE(Done("EO_PLASMAI"));
    // Nothing here moves the door, so the test puts it into the closed state that the closing
    // would have ended in.
    field->area.door.state = 0;
    crates[1]->pos[0] = places[1][0] + 2048;
    // Takes off the mode bit of the first scene; otherwise the last check could not tell a second
    // scene from the first.
    gGameMode = mode_PLAY;
    stm_Update();
    EXPECT_EQ(field->area.door.state, 2);
    EXPECT_TRUE(Done("EO_PLASMAI"));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(SteamTownStateTest, TheFireTrapBurnsOnlyWhereTheHeroStands)
{
    gMapNumber = 1;
    stm_EnterMap();
    ASSERT_EQ(gSteamFireZoneCount, 2);
    // The boxes are set after the entry. The list holds pointers to the map's own zones, so the
    // trap sees the new bounds.
    gSteamFireZones[0]->min[0] = 0, gSteamFireZones[0]->max[0] = 10240;
    gSteamFireZones[0]->min[2] = 0, gSteamFireZones[0]->max[2] = 4096;
    gSteamFireZones[1]->min[0] = 20480, gSteamFireZones[1]->max[0] = 24576;
    gSteamFireZones[1]->min[2] = 0, gSteamFireZones[1]->max[2] = 4096;
    hero.pos[0] = 22528, hero.pos[2] = 2048;
    gSteamTownState.story |= stf_FIRE_TRAP;
    gSteamFirePhase = 0;
    const int before = gParticleCount;
    stm_Update();
    EXPECT_EQ(gParticleCount - before, 6) << "six flames, in the one box the hero stands in";
    // New particles are put on top of the stack, so those of this frame lie from the old count
    // upward. Their x shows that they belong to the second box.
    for (int i = before; i < gParticleCount; i++) {
        const Particle* p = gParticleStack[i];
        EXPECT_GE(p->pos[0], 20480);
        EXPECT_LT(p->pos[0], 24576);
    }
    EXPECT_EQ(gSteamFirePhase, 400);
    // Together with the first this makes eleven frames. At 400 a frame the phase stands at 4000
    // after ten and would pass 4096 with the eleventh.
    for (int f = 0; f < 10; f++) stm_Update();
    EXPECT_FALSE(gSteamTownState.story & stf_FIRE_TRAP) << "burnt out after eleven frames";
    // On the box's edge the hero is not inside.
    hero.pos[0] = 20480;
    // The trap has burnt out above, so its bit and phase are set anew; without that, no flames
    // would appear wherever the hero stood.
    gSteamTownState.story |= stf_FIRE_TRAP;
    gSteamFirePhase = 0;
    const int edge = gParticleCount;
    stm_Update();
    // The test of the box is strict: x 20480 equals its lower bound and counts as outside.
    EXPECT_EQ(gParticleCount, edge);
}

TEST_F(SteamTownStateTest, TheFireZoneListKeepsThirtyBoxes)
{
    // One box more than the list holds. The extra one must be dropped and not written past the end
    // of the array.
    std::vector<const char*> zones(31, "W_DEATHTRAP");
    cnyt_LoadMap(map, kPatches, zones);
    gMapNumber = 1;
    stm_EnterMap();
    EXPECT_EQ(gSteamFireZoneCount, STEAM_FIRE_ZONES);
}

TEST_F(SteamTownStateTest, TheMoanWandersWithinItsBoundsWhileItPlays)
{
    gMapNumber = 13;
    // A state that says the moan is running while no channel is held, which the update has to bear
    // without touching a channel.
    gSteamGraveSound = 2;
    gSteamGraveChannel = nullptr;
    stm_Update();   // nothing plays: nothing to bend
    SoundChannel& ch = gSoundChannels[0];
    // Pitch and param start at 0, below both lower bounds, so the very first update already has to
    // bring them into range.
    ch = {};
    ch.flags = sndf_ACTIVE;
    gSteamGraveChannel = &ch;
    // The values wander from frame to frame, so many frames are run to give them the chance to
    // meet both bounds.
    for (int f = 0; f < 300; f++) {
        stm_Update();
        EXPECT_GE(ch.pitch, 3072);
        EXPECT_LE(ch.pitch, 5802);
        EXPECT_GE(ch.param, 32);
        EXPECT_LE(ch.param, 96);
    }
    // The channel belongs to the global table and would otherwise stay active for the tests that
    // follow.
    ch = {};
}

TEST_F(SteamTownStateTest, TheSwitchHouseLightStepsStopAtDarkAndLit)
{
    gSteamTownState.switchLightOn = 1;
    gSteamTownState.switchLight = 4000;
    // A step is 400: from 4000 it would reach 4400, so it is held at 4096.
    stm_FadeSwitchLight(0);
    EXPECT_EQ(gSteamTownState.switchLight, 4096);
    for (int f = 0; f < 20; f++) tim_Update();
    EXPECT_EQ(gSteamTownState.switchLight, 4096) << "lit: no further step";
    gSteamTownState.switchLightOn = 0;
    stm_FadeSwitchLight(0);
    EXPECT_EQ(gSteamTownState.switchLight, 3696);
    // The fade books its own next step, so running the timers carries it down. From 4096 ten steps
    // leave 96, and the eleventh has to stop at 0 and not go below.
    for (int f = 0; f < 100; f++) tim_Update();
    EXPECT_EQ(gSteamTownState.switchLight, 0) << "eleven steps down to dark";
}

TEST_F(SteamTownStateTest, TheArrivalPlaysOnceOnTheSquare)
{
    gMapNumber = 8;
    stm_Update();
    EXPECT_TRUE(gSteamTownState.story & stf_ARRIVAL_SHOWN);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    EXPECT_EQ(hero.pos[0], 89088);
    EXPECT_EQ(hero.pos[2], 26624);
    // Moved off the arrival place, so that a second placing by the next update would be seen.
    hero.pos[0] = 0;
    stm_Update();
    EXPECT_EQ(hero.pos[0], 0) << "the second frame places nobody";
}

// One entry: the map, the bytes set beforehand, story bits, the entry point, restoring or not, and
// what must then be shown, hidden, patched and done.
struct EntryCase {
    int map;
    // Pairs of an offset in the story block and the value written there before the entry.
    std::vector<std::pair<int, u8>> bytes;
    u32 story;
    int entry;
    bool restoring;
    // The four lists are not equally strict. For shown, hidden and done just the listed names are
    // checked, while a patch that is not listed must not have been applied.
    std::vector<const char*> shown, hidden, patched, done;
};

// Some rows form pairs in which one state moves a person between maps: byte 74 at 2 hides
// STEAMER_BARAS on map 8 and shows STEAMER_BARAS2 on map 18, and after the workers' talk
// STEAMER_WORKER2 is gone from map 8 and stands on map 21. On map 5, bytes 80 and 82 apply the two
// wall patches while byte 81 alone applies none.
const EntryCase kEntries[] = {
    { 1, {}, 0, 0, false, {}, { "STEAMER_GHOST" }, {}, { "W_SPOOKY2" } },
    { 1, {}, stf_CRYPT_CLEARED, 0, false, { "STEAMER_GHOST" }, {}, {}, {} },
    { 2, {}, 0, 0, false, {}, {}, {}, { "EO_DOORETOF" } },
    { 3, {}, stf_GOLD_KEY_SHOWN, 0, false, { "KEY GOLD" }, {}, {}, {} },
    { 5, { { 80, 1 }, { 82, 1 } }, stf_RESCUE_BEGUN, 0, false, {}, { "STEAMER_INJURED" }, { "BWALL", "BWALL3" }, {} },
    { 5, { { 81, 1 } }, 0, 0, false, { "STEAMER_INJURED" }, {}, {}, {} },
    { 8, { { 74, 2 } }, stf_WORKERS_TALKED, 0, false, {}, { "STEAMER_WORKER2", "STEAMER_BARAS" }, {}, {} },
    { 9, {}, 0, 0, false, {}, {}, {}, { "W_SPOOKY" } },
    { 10,
      { { 93, 3 } },
      stf_VALVE_FITTED | stf_MAINWHEEL_OPEN,
      0,
      false,
      { "STEAMERTOWN PNEUL" },
      {},
      { "YARDFENCE" },
      { "E_MAINWHEEL" } },
    { 11, { { 93, 2 }, { 135, 1 }, { 136, 1 } }, 0, 0, false, {}, {}, {}, { "W_SAVEHINT" } },
    { 13, {}, stf_GHOST_SEEN, 0, false, {}, {}, {}, { "W_SPOOKY" } },
    { 16, { { 75, 2 } }, 0, 0, false, { "KATJESCAT" }, {}, {}, {} },
    { 18, { { 74, 2 } }, 0, 0, false, { "STEAMER_BARAS2" }, {}, {}, {} },
    { 21, {}, stf_WORKERS_TALKED, 0, false, { "STEAMER_WORKER2" }, {}, {}, {} },
};

// All eight are created for every case, whatever its map, so an entry finds the objects it shows
// or hides.
const char* const kEntryObjects[] = { "STEAMER_GHOST", "KEY GOLD",       "STEAMER_INJURED",   "STEAMER_WORKER2",
                                      "STEAMER_BARAS", "STEAMER_BARAS2", "STEAMERTOWN PNEUL", "KATJESCAT" };

TEST_F(SteamTownStateTest, EachMapEntryFollowsTheBlock)
{
    for (const EntryCase& c : kEntries) {
        SetUp();
        for (const char* name : kEntryObjects) {
            GameObject* o = Named(name);
            // The four names left out stay hidden, so finding them shown proves that the entry
            // revealed them. For the other four, shown means that the entry did not hide them.
            if (std::strcmp(name, "KEY GOLD") && std::strcmp(name, "STEAMERTOWN PNEUL") &&
                std::strcmp(name, "KATJESCAT") && std::strcmp(name, "STEAMER_BARAS2"))
                o->flagsA &= ~ofa_HIDDEN;   // the town's people stand until the story hides them
        }
        gMapNumber = c.map;
        gEntryNumber = c.entry;
        for (const auto& [offset, value] : c.bytes) Raw()[offset] = value;
        gSteamTownState.story |= c.story;
        if (c.restoring) gGameMode |= mode_RESTORE;
        stm_EnterMap();
        gGameMode &= ~mode_RESTORE;
        const std::string where = "map " + std::to_string(c.map);
        for (const char* n : c.shown) EXPECT_TRUE(cnyt_Shown(n)) << where << " shows " << n;
        for (const char* n : c.hidden) EXPECT_FALSE(cnyt_Shown(n)) << where << " hides " << n;
        // Walks the full patch list and not just the case's own, so that a patch applied on the
        // wrong map or in the wrong state fails too.
        for (const char* n : kPatches) {
            bool expected = false;
            for (const char* p : c.patched) expected |= std::strcmp(p, n) == 0;
            EXPECT_EQ(cnyt_Patched(kPatches, n), expected) << where << " " << n;
        }
        for (const char* n : c.done) EXPECT_TRUE(Done(n)) << where << " marks " << n;
    }
}

TEST_F(SteamTownStateTest, AMineLiftRidesOnlyForAHeroWhoArrivedByIt)
{
    // On map 4 the entry number picks the lift, 1 for LIFT1 and 2 for LIFT2, and entry 0 is no
    // lift at all, whereas on map 5 it is LIFT0. The restoring case repeats the first one: a
    // loaded game must not set the lift going again.
    const struct {
        int map, entry;
        bool restoring;
        const char* riding;   // null: none
    } cases[] = { { 4, 1, false, "LIFT1" }, { 4, 2, false, "LIFT2" }, { 4, 1, true, nullptr },
                  { 4, 0, false, nullptr }, { 5, 0, false, "LIFT0" }, { 6, 2, false, "LIFT2" } };
    for (const auto& c : cases) {
        SetUp();
        GameObject* lifts[3];
        const char* names[3] = { "LIFT0", "LIFT1", "LIFT2" };
        // All three lifts are there in each case, so a ride given to the wrong one is caught as
        // well as one left out.
        for (int i = 0; i < 3; i++) {
            lifts[i] = Named(names[i], okd_RIGID);
            obj_InitLift(lifts[i]);
        }
        gMapNumber = c.map;
        gEntryNumber = c.entry;
        if (c.restoring) gGameMode |= mode_RESTORE;
        stm_EnterMap();
        gGameMode &= ~mode_RESTORE;
        for (int i = 0; i < 3; i++) {
            const bool rides = c.riding && std::strcmp(c.riding, names[i]) == 0;
            EXPECT_EQ(lifts[i]->area.lift.state == 1, rides) << c.map << " entry " << c.entry << " " << names[i];
        }
    }
}

TEST_F(SteamTownStateTest, ASearchedCorkLiesAtTheZoneCentreUntilTaken)
{
    Zone("EDS_Q_KORK#!TEXT_CORK1#C_LEER", 4096, 8192, 8192, 16384);
    // Each map has two bits in the byte, one for searched and, four places lower, one for taken:
    // 0x20 and 0x02 on map 17, 0x80 and 0x08 on map 21. With 0x22 the cork has already been taken,
    // 0x10 belongs to neither map, and map 19 has no cork even with all bits set.
    const struct {
        int map;
        u8 searches;
        bool lies;
    } cases[] = {
        { 17, 0x20, true }, { 17, 0x22, false }, { 17, 0x10, false }, { 21, 0x80, true }, { 19, 0xFF, false }
    };
    for (const auto& c : cases) {
        // Clears the objects alone. A full SetUp would reload the map and lose the box given to
        // the zone above.
        obj_ResetAll();
        gMapNumber = c.map;
        gSteamTownState.corkSearches = c.searches;
        stm_EnterMap();
        GameObject* cork = obj_FindByName("Q_KORK", 0);
        ASSERT_EQ(cork != nullptr, c.lies) << c.map << " " << int(c.searches);
        if (!cork) continue;
        // The middle of the zone: (4096 + 8192) / 2 = 6144 and (8192 + 16384) / 2 = 12288, with
        // the height of 2048 coming from the bounds that Zone sets.
        EXPECT_EQ(cork->pos[0], 6144);
        EXPECT_EQ(cork->pos[1], 2048);
        EXPECT_EQ(cork->pos[2], 12288);
        // Picked up on this map: taken, no longer searched.
        inv_AddItem("Q_KORK", 1);
        stm_Update();
        const u8 bit = u8(c.map == 17 ? 0x2 : 0x8);
        // The update notices the cork among the hero's things and swaps the searched bit for the
        // taken one, so 0x20 becomes 0x02. If the searched bit stayed, the byte would read 0x22.
        EXPECT_EQ(gSteamTownState.corkSearches, bit);
        // Taken out again, since a cork still carried would count as picked up in the next case.
        inv_RemoveItem("Q_KORK", 1);
    }
}

TEST_F(SteamTownStateTest, AfterTheBossTheValvePartLiesOnlyWhenNotFittedLyingOrCarried)
{
    // The first row is the one in which the part must appear; each other row changes a single
    // condition, so a failure points to the check that does not hold.
    const struct {
        u32 story;
        bool lying, carried, beaten;
        bool spawned;
    } cases[] = { { 0, false, false, true, true },
                  { stf_VALVE_FITTED, false, false, true, false },
                  { 0, true, false, true, false },
                  { 0, false, true, true, false },
                  { 0, false, false, false, false } };
    for (const auto& c : cases) {
        SetUp();
        gMapNumber = 11;
        gSteamTownState.saveHintReached = 1;
        gSteamTownState.trashyBeaten = c.beaten ? 1 : 0;
        gSteamTownState.story = c.story;
        if (c.lying) Named("PNEUL")->flagsA &= ~ofa_HIDDEN;
        if (c.carried) inv_AddItem("Q_PNEUL", 1);
        // Saving is forbidden beforehand, so that its being allowed afterwards can be put down to
        // the entry.
        app_SetSaveAllowed(0);
        stm_EnterMap();
        int parts = 0;
        // The 0 starts the search and the 1 goes on from the last find. Counting shows a second
        // part laid beside one that was already there, which a single search would miss.
        for (GameObject* o = obj_FindByName("PNEUL", 0); o; o = obj_FindByName("PNEUL", 1)) parts++;
        EXPECT_EQ(parts, (c.lying ? 1 : 0) + (c.spawned ? 1 : 0)) << int(c.story) << c.lying << c.carried;
        if (c.spawned) {
            GameObject* part = obj_FindByName("PNEUL", 0);
            EXPECT_EQ(part->pos[0], 67584);
            EXPECT_EQ(part->pos[2], 88064);
            EXPECT_EQ(part->yaw, 1024);
            EXPECT_TRUE(part->flagsB & 0x100000);
        }
        // Holds in all five cases, since it follows from the hint having been reached and not from
        // the boss.
        EXPECT_TRUE(Done("W_SAVEHINT"));
        EXPECT_EQ(gSaveAllowed, c.beaten ? 1u : 0u) << "saving allowed again after the boss";
    }
}

// No bank is loaded here: the leaks steam, but nothing hisses, and the pots stay silent.
TEST_F(SteamTownStateTest, ALeakOrPotWithoutItsSoundGetsNoEmitter)
{
    // A set byte means that this leak is closed, so it alone gets no smoke. The other three steam
    // although their sound cannot be found.
    gSteamTownState.leaks[2] = 1;
    gMapNumber = 8;
    stm_EnterMap();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(gSteamLeakSmoke[i] != nullptr, i != 2) << i;
        EXPECT_EQ(gSteamLeakSound[i], nullptr) << i;
    }
    // The same block is taken to the next map without a new set-up; the leaks and the cooking pots
    // have separate emitters, so the first check does not disturb the second.
    gMapNumber = 21;
    stm_EnterMap();
    for (int i = 0; i < 2; i++) {
        EXPECT_NE(gSteamCookSmoke[i], nullptr) << i;
        EXPECT_EQ(gSteamCookSound[i], nullptr) << i;
    }
}

TEST_F(SteamTownStateTest, AGaugeShowsAtMostAFullTank)
{
    gMapNumber = 10;
    const char* names[3] = { "STEAMER_INDICATOR1", "STEAMER_INDICATOR2", "STEAMER_INDICATOR3" };
    GameObject* gauges[3];
    for (int i = 0; i < 3; i++) {
        gauges[i] = Named(names[i]);
        // Gives the object the tank's behaviour, which is the one that goes with the area.tank
        // fields read below.
        gauges[i]->behave = obj_UpdateTank;
    }
    // Six is a full tank, shown as 4095. Three is half of that, 2047.5, cut to 2047, and 100 has
    // to be held at full instead of running to many times the scale.
    gSteamTownState.tanks[0] = 3, gSteamTownState.tanks[1] = 6, gSteamTownState.tanks[2] = 100;
    stm_EnterMap();
    EXPECT_EQ(gauges[0]->area.tank.fillLevel, 2047);
    EXPECT_EQ(gauges[1]->area.tank.fillLevel, 4095);
    EXPECT_EQ(gauges[2]->area.tank.fillLevel, 4095) << "a loaded block's tank byte beyond full";
}

TEST_F(SteamTownStateTest, TheHousesShowTheSquaresMarksAndACrackedCryptClosesTheTownsQuests)
{
    // Slot 7 is the square's record, map 8 counted from zero. The entry has to copy its marks to
    // the current map's, which are cleared next so that old values cannot pass for copied ones.
    gGameState->kept[7].mapMarks[0] = 0x11, gGameState->kept[7].mapMarks[2] = 0x33;
    gMapMarks[0] = gMapMarks[1] = gMapMarks[2] = 0;
    gMapNumber = 19;
    quest_Add("QUESTLOG_FINDHOUSE");
    quest_Add("QUESTLOG_GETORE");
    stm_EnterMap();
    EXPECT_EQ(gMapMarks[0], 0x11u);
    EXPECT_EQ(gMapMarks[2], 0x33u);
    // The first entry doubles as the counter-check: both quests survive it, so their going after
    // the second is due to the crypt bit alone.
    EXPECT_EQ(gGameState->questCount, 2u) << "the crypt is not cleared yet";
    gSteamTownState.story |= stf_CRYPT_CLEARED;
    stm_EnterMap();
    EXPECT_EQ(gGameState->questCount, 0u);
    // The game state is global and outlasts the test, so the marks are put back to zero for the
    // tests that follow.
    gGameState->kept[7].mapMarks[0] = gGameState->kept[7].mapMarks[2] = 0;
}

}   // namespace
