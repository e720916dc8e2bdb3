// Kept map states: a map left and entered again, and saved and loaded, comes back as the player
// left it; maps without a slot keep nothing; the fresh-region flag; objects beyond the bounds.
#include "world/keptmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "regions/common/region.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/chalk.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

// SetUp zeroes these counters, so each test reads only the calls made during its own run.
int gDeaths, gStores, gEnters;
void CountDeath(GameObject*) { gDeaths++; }
void CountStore() { gStores++; }
void CountEnter() { gEnters++; }

// Doors and switches take the verb on the one object they are handed.
int FakeActivate(GameObject* o, u32 verb)
{
    // Any verb other than ovb_OPEN_NOW counts as closing. The two kinds use opposite numbers: an
    // open door has state 3 and a shut one 0, while a switch goes to 0 on open and to 2 otherwise.
    bool open = verb == ovb_OPEN_NOW;
    if (o->typeMask & otm_DOOR) o->area.door.state = open ? 3 : 0;
    if (o->typeMask & otm_SWITCH) o->area.sw.state = open ? 0 : 2;
    return 1;
}
void NoCells(u32, int) {}

// Points the engine's globals at small tables owned by the fixture, so a test needs no level file.
// The usual course is restore, change some objects, store, Spawn and restore again; whatever
// differs from a fresh spawn afterwards must have come out of the record.
class KeptMapTest : public ::testing::Test {
protected:
    MapEntry entry = {};
    TriggerZone zones[2] = {};
    std::vector<u32> grid;
    Waypoint nodes[3] = {};
    RegionHandlers savedHandlers = {};
    KeptMapCalls savedCalls = {};

    void SetUp() override
    {
        std::memset(gGameState, 0, sizeof *gGameState);
        gGameMode = mode_PLAY;
        gFreshRegion = 0;
        gDeaths = gStores = gEnters = 0;
        savedCalls = gKeptMapCalls;
        gKeptMapCalls = { .activate = FakeActivate, .clearCells = NoCells, .setCells = NoCells };
        // Region 1 uses the handlers at index 0, which is why that entry is saved, replaced and
        // put back.
        gRegionNumber = 1;
        savedHandlers = gRegionHandlers[0];
        gRegionHandlers[0] = {};
        gRegionHandlers[0].StoreMapState = CountStore;
        gRegionHandlers[0].EnterMap = CountEnter;
        gMapNumber = 1;
        // The slot number is also the bit in keptMask, so a record of this map shows up as 1 << 3
        // = 8.
        entry.keptSlot = 3;
        gCurrentMapEntry = &entry;
        std::strcpy(zones[0].name, "WX_ONCE");
        std::strcpy(zones[1].name, "WX_OTHER");
        gTriggerZones = zones;
        gTriggerZoneCount = 2;
        // Each cell takes two words, hence 8 * 8 * 2 = 128 of them.
        grid.assign(8 * 8 * 2, 5u << 4);
        gTerrainGrid = grid.data();
        gMapColumns = gMapRows = 8;
        // Waypoints are stored 64 times coarser than object positions: x 300 here becomes a walk
        // target of 19200.
        nodes[1].x = 300, nodes[1].z = 400;
        gWaypoints = nodes;
        gWaypointCount = 3;
        for (i32& c : gCameraFocus) c = 0;
        trg_ClearKeptMaps();
        Spawn();
    }
    void TearDown() override
    {
        // A restored NPC can point into nodes, which is a member of this fixture, so the objects
        // must go before it does.
        obj_ResetAll();
        obj_ResetChalkMarks();
        gKeptMapCalls = savedCalls;
        gRegionHandlers[0] = savedHandlers;
        gCurrentMapEntry = nullptr;
        gTriggerZones = nullptr;
        gTriggerZoneCount = 0;
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
        gWaypoints = nullptr;
        gWaypointCount = 0;
        gGameMode = mode_PLAY;
        gFreshRegion = 0;
        std::memset(gGameState, 0, sizeof *gGameState);
    }

    static GameObject* Make(u32 typeMask, const char* name = "")
    {
        GameObject* o = obj_Create(okd_RIGID);
        EXPECT_NE(o, nullptr);
        o->typeMask = typeMask;
        o->name = name;
        // Range 0 lifts the distance limit on recording. The save test relies on that: creature 1
        // is recorded far out at x 20000, and creature 2 is left out only because it gets a range
        // of 1000.
        o->range = 0;
        o->pos[0] = o->pos[2] = 4096;
        return o;
    }

    // The map as its placements spawn it: every visit in the same order.
    GameObject* doors[3];
    GameObject* creatures[6];
    GameObject* untracked;
    GameObject* crate;
    GameObject* npc;
    // Builds new objects and overwrites the members below, so a pointer copied before this call
    // must not be used after it.
    void Spawn()
    {
        obj_ResetAll();
        obj_ResetChalkMarks();
        // The flag sits inside the name buffer, and the zones survive obj_ResetAll. Without this
        // clearing a flag that had merely stayed would look like a restored one.
        for (TriggerZone& z : zones) z.name[ZONE_FLAG_BYTE] = 0;
        for (int i = 0; i < 3; i++) {
            // Doors 0 and 2 share a name on purpose, so that only doorIndex tells them apart.
            doors[i] = Make(otm_DOOR, i == 2 ? "GATE" : i == 0 ? "GATE" : "DOOR1");
            doors[i]->area.door.doorIndex = u8(i);
        }
        for (int i = 0; i < 6; i++) {
            creatures[i] = Make(otm_CREATURE);
            creatures[i]->creatureId = u16(i);
            creatures[i]->hitPoints = 100;
            creatures[i]->onDeath = CountDeath;
        }
        untracked = Make(otm_CREATURE);
        untracked->creatureId = 0xFFFF;
        untracked->hitPoints = 100;
        untracked->onDeath = CountDeath;
        crate = Make(otm_DRAGGABLE);
        crate->area.crate.crateIndex = 0;
        crate->pos[0] = 3 * 2048, crate->pos[2] = 2 * 2048;
        npc = Make(otm_TALKER, "SMITH");
        npc->area.npc.serial = 0;
        npc->area.npc.pathIndex = 0xFFFF;
        npc->area.npc.walkSpeed = 200;
    }
};

// Leaves a map and comes back within one session, without the save encoding and without
// mode_RESTORE.
TEST_F(KeptMapTest, LeavingAndReEnteringKeepsWhatThePlayerChanged)
{
    trg_RestoreKeptMap();   // first visit
    EXPECT_EQ(gGameState->keptMask, 1u << 3);
    EXPECT_EQ(gFreshRegion, 1u);
    gFreshRegion = 0;

    doors[2]->area.door.state = 3;   // opened; door 0 has the same name and stays shut
    creatures[5]->flagsA |= ofa_DEAD;
    crate->pos[0] = 5 * 2048;
    zones[0].name[ZONE_FLAG_BYTE] = tzf_DONE;
    const i32 chalkAt[3] = { 8192, 5 * 512, 8192 };
    ASSERT_EQ(obj_PlaceChalkMark(chalkAt, 1024), 1);
    gGameState->respawnPos[0] = 9000, gGameState->respawnPos[1] = 640, gGameState->respawnPos[2] = 7000;
    trg_StoreKeptMap();
    EXPECT_EQ(gStores, 1);   // the first visit's record runs no region store

    Spawn();
    // Overwritten so that the values checked below can come only from the record.
    gGameState->respawnPos[0] = gGameState->respawnPos[1] = gGameState->respawnPos[2] = -1;
    trg_RestoreKeptMap();
    EXPECT_EQ(doors[2]->area.door.state, 3);
    EXPECT_EQ(doors[0]->area.door.state, 0);
    EXPECT_EQ(doors[1]->area.door.state, 0);
    EXPECT_TRUE(creatures[5]->flagsA & ofa_REMOVED);
    EXPECT_TRUE(creatures[5]->flagsA & ofa_DEAD);
    // The test set the dead flag by hand, so the one counted call is the restore running onDeath
    // for the creature it removes.
    EXPECT_EQ(gDeaths, 1);
    EXPECT_FALSE(creatures[4]->flagsA & ofa_REMOVED);
    EXPECT_FALSE(untracked->flagsA & ofa_REMOVED);
    EXPECT_EQ(crate->pos[0], 5 * 2048);
    EXPECT_EQ(crate->pos[2], 2 * 2048);
    EXPECT_EQ(zones[0].name[ZONE_FLAG_BYTE], tzf_DONE);
    EXPECT_EQ(zones[1].name[ZONE_FLAG_BYTE], 0);
    EXPECT_EQ(gChalkMarks[0].pos[0], 8192);
    EXPECT_EQ(gChalkMarks[0].pos[2], 8192);
    // x and z come back as the middle of their 256-unit step, y unchanged: 9000 becomes 8960 + 128
    // = 9088, and 7000 becomes 6912 + 128 = 7040.
    EXPECT_EQ(gGameState->respawnPos[0], (9000 & ~255) + 128);
    EXPECT_EQ(gGameState->respawnPos[1], 640);
    EXPECT_EQ(gGameState->respawnPos[2], (7000 & ~255) + 128);
    EXPECT_EQ(gFreshRegion, 0u);
    // EnterMap runs on both restores, the first visit included.
    EXPECT_EQ(gEnters, 2);
}

TEST_F(KeptMapTest, ASaveAndLoadBringsBackWoundedCreaturesAndNpcs)
{
    trg_RestoreKeptMap();
    creatures[1]->hitPoints = 30;
    creatures[1]->pos[0] = 20000, creatures[1]->pos[1] = 1280, creatures[1]->pos[2] = 30000;
    creatures[2]->range = 1000;   // out of its activity range: not recorded
    creatures[2]->pos[0] = 60000;
    creatures[2]->hitPoints = 20;
    npc->pos[0] = 70000, npc->pos[2] = 50000;
    npc->yaw = 1234;
    npc->area.npc.pathIndex = 1;
    npc->area.npc.pathDirection = 1;
    npc->area.npc.mode = 0;
    trg_StoreKeptMap();
    // The record is found by the NPC's serial and holds x / 256, low byte first: 70000 / 256 gives
    // 273, stored as 17 and 1.
    EXPECT_EQ(gGameState->npcStates[0][0] | gGameState->npcStates[0][1] << 8, 273);

    std::vector<u8> file(GAME_STATE_SIZE);
    gst_Encode(gGameState, file.data());
    // Wiping the live state between encoding and decoding proves that everything below went
    // through the bytes.
    std::memset(gGameState, 0, sizeof *gGameState);
    gst_Decode(file.data(), gGameState);

    Spawn();
    // Added to the play mode rather than replacing it; TearDown takes it off again.
    gGameMode |= mode_RESTORE;
    trg_RestoreKeptMap();
    EXPECT_EQ(creatures[1]->hitPoints, 30);
    // 20000 lies in the step that starts at 19968, so its middle is 20096.
    EXPECT_EQ(creatures[1]->pos[0], (20000 & ~255) + 128);
    EXPECT_EQ(creatures[1]->pos[1], 1280);
    EXPECT_EQ(creatures[1]->pos[2], (30000 & ~255) + 128);
    EXPECT_EQ(creatures[2]->hitPoints, 100);
    // Unlike a creature, an NPC returns to the start of its step: 273 * 256 = 69888, with no 128
    // added.
    EXPECT_EQ(npc->pos[0], 273 << 8);
    EXPECT_EQ(npc->yaw, 1234);
    EXPECT_EQ(npc->area.npc.pathNode, &nodes[1]);
    EXPECT_EQ(npc->area.npc.walkTarget[0], 300 * 64);
    EXPECT_EQ(npc->area.npc.walkTarget[2], 400 * 64);
    // This is the walkSpeed that Spawn gave the NPC.
    EXPECT_EQ(npc->speed, 200);
}

TEST_F(KeptMapTest, AnNpcRecordWithAPathIndexBeyondTheNodesGetsNoPath)
{
    u8 record[NPC_STATE_SIZE] = { 1, 0, 2, 0, 0, 0, 3, 0, 0, 1 };   // node 3 of 3
    // The first two bytes give x as 1, which unpacks to 256. Path index 3 is one past the last
    // node, 2, so the index falls back to 0xFFFF, the value Spawn uses for an NPC without a path.
    npc_UnpackState(npc, record);
    EXPECT_EQ(npc->area.npc.pathNode, nullptr);
    EXPECT_EQ(npc->area.npc.pathIndex, 0xFFFF);
    EXPECT_EQ(npc->pos[0], 256);
}

// The region's store and enter handlers still run, but no bit is set, no slot is written and the
// dead creature is back after the respawn.
TEST_F(KeptMapTest, AMapWithoutASlotOnlyRunsTheRegion)
{
    entry.keptSlot = MAP_NO_KEPT_STATE;
    trg_RestoreKeptMap();
    creatures[5]->flagsA |= ofa_DEAD;
    trg_StoreKeptMap();
    Spawn();
    trg_RestoreKeptMap();
    EXPECT_EQ(gGameState->keptMask, 0u);
    EXPECT_EQ(gFreshRegion, 0u);
    EXPECT_FALSE(creatures[5]->flagsA & ofa_REMOVED);
    EXPECT_EQ(gStores, 1);
    EXPECT_EQ(gEnters, 2);
    const GameState empty = {};
    // SetUp zeroed the state, so a single byte written to any slot would fail this.
    EXPECT_EQ(std::memcmp(gGameState->kept, empty.kept, sizeof empty.kept), 0);
}

// A region is fresh only while keptMask is still empty; slot 4 comes second and finds bit 3 set.
TEST_F(KeptMapTest, OnlyTheFirstMapOfARegionIsFresh)
{
    trg_RestoreKeptMap();
    EXPECT_EQ(gFreshRegion, 1u);
    gFreshRegion = 0;
    entry.keptSlot = 4;
    Spawn();
    trg_RestoreKeptMap();
    EXPECT_EQ(gFreshRegion, 0u);
    EXPECT_EQ(gGameState->keptMask, (1u << 3) | (1u << 4));
    trg_ClearKeptMaps();
    EXPECT_EQ(gGameState->keptMask, 0u);
}

TEST_F(KeptMapTest, ObjectsBeyondTheBoundsKeepTheirSpawnedState)
{
    // 250 creature bits leave no room for the pickups' block.
    creatures[0]->creatureId = 249;
    GameObject* far = Make(otm_CREATURE);
    far->creatureId = 400;
    far->hitPoints = 100;
    GameObject* pickup = Make(otm_ITEM);
    pickup->area.item.itemIndex = 10;
    GameObject* lateCrate = Make(otm_DRAGGABLE);
    lateCrate->area.crate.crateIndex = 100;
    GameObject* lateNpc = Make(otm_TALKER);
    lateNpc->area.npc.serial = 45;
    GameObject* lift = Make(otm_PLATFORM);
    lift->area.platform.platformIndex = 20;
    trg_RestoreKeptMap();
    const KeptMapState* k = &gGameState->kept[3];
    // The blocks are cut to fit 256 bits however high the ids go; creature id 400 is past the end
    // even if it had all the bits.
    EXPECT_EQ(k->zoneCount + k->counts[0] + k->counts[1] + k->counts[2], 256);
    EXPECT_EQ(k->counts[2] % 2, 0);

    far->flagsA |= ofa_DEAD;   // killed, but beyond the bits: it cannot be recorded
    pickup->flagsA |= ofa_REMOVED;
    lateCrate->pos[0] = 20480;
    trg_StoreKeptMap();
    // There is no Spawn in this test. The changes are undone by hand, so that a restore which
    // wrongly acted on these objects would show.
    far->flagsA &= ~ofa_DEAD;
    pickup->flagsA &= ~ofa_REMOVED;
    lateCrate->pos[0] = 4096;
    gGameMode |= mode_RESTORE;
    trg_RestoreKeptMap();
    EXPECT_FALSE(far->flagsA & ofa_REMOVED);
    EXPECT_FALSE(pickup->flagsA & ofa_REMOVED);
    EXPECT_EQ(lateCrate->pos[0], 4096);
    EXPECT_EQ(lateNpc->pos[0], 4096);
    // Id 249 does have a bit, but this creature never died; its bit must not pick up a
    // neighbour's.
    EXPECT_FALSE(creatures[0]->flagsA & ofa_REMOVED);
}

}   // namespace
