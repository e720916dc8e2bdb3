// World object types: key lookup, spawning by kind, drops, the push step, the placements of a level.
#include "world/objtype.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "foundation/memory.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "shell/frame.h"
#include "shell/levelblob.h"
#include "tools/level_writer.h"
#include "world/object.h"
#include "world/pickups.h"

namespace {

// Looks up object types by key, spawns them alone, as drops and from a built level, and checks the
// fields the spawner fills in. SetUp hooks a small region table into region 1, whose init hooks
// count their calls and set or take an item index, so a test can see whether a hook ran and what
// it left behind. Keys are searched in the global table and then in the table of the current
// region, so gRegionNumber decides which of these rows can be found. Level tests build their bytes
// in memory, read them as a blob and only then spawn the placements.
int gInitCalls;

// A region item whose init hook takes the next item index, as the pickup hook does.
void InitIndexedItem(GameObject* obj)
{
    gInitCalls++;
    obj->area.item.itemIndex = u16(gItemCounter++);
}

// A region object that keeps its own value where items keep their index.
void InitMarkedBox(GameObject* obj)
{
    // Leaves gItemCounter alone. The drop code must not take this object for an indexed item and
    // overwrite its value.
    gInitCalls++;
    obj->area.item.itemIndex = 0x1234;
}

// The key comes third and an empty row with a null key ends the table. CRATE repeats a global key
// on purpose, and R_ODDKIND has a kind that no object list serves.
ObjectType gRegionTable[] = {
    { 0, 0, "CRATE", nullptr, nullptr, nullptr, 0, 0, 1, 0, 0, nullptr, nullptr },
    { 0, 0, "R_ITEM", nullptr, nullptr, nullptr, 0, otm_ITEM, 1, 0, 0, InitIndexedItem, nullptr },
    { 0, 0, "R_BOX", nullptr, nullptr, nullptr, 0, 0, 1, 0, 0, InitMarkedBox, nullptr },
    { 5, 0, "R_ODDKIND", nullptr, nullptr, nullptr, 0, 0, 1, 0, 0, InitIndexedItem, nullptr },
    { 0, 0, "R_LOGIC", nullptr, nullptr, nullptr, 0, 0, 1, 0, 0, nullptr, nullptr },
    { 0, 0, "R_DOOR", nullptr, nullptr, nullptr, 0, otm_DOOR, 1, 0, 0, nullptr, nullptr },
    { 0, 0, "R_SWITCH", nullptr, nullptr, nullptr, 0, otm_SWITCH, 1, 0, 0, nullptr, nullptr },
    { 0, 0, "R_PLATFORM", nullptr, nullptr, nullptr, 0, otm_PLATFORM, 1, 0, 0, nullptr, nullptr },
    {},
};

ObjectType* RegionTable() { return gRegionTable; }

class ObjTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lev_FreeBlob();
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        obj_ResetAll();
        obj_ResetWorldObjects();
        savedRegion = gRegionNumber;
        gRegionNumber = 1;
        // Handler 0 belongs to region 1, so the table is found only while gRegionNumber is 1.
        gRegionHandlers[0].GetObjectTable = RegionTable;
        gInitCalls = 0;
    }
    void TearDown() override
    {
        gRegionHandlers[0].GetObjectTable = nullptr;
        gRegionNumber = savedRegion;
        // The drop test points gHeroObject at an object on its own stack, which is gone by the
        // time the next test starts.
        gHeroObject = nullptr;
        lev_FreeBlob();
        obj_ResetAll();
    }
    int savedRegion = 0;
};

// Walks the global table directly, so the expected rows do not depend on obj_FindType, the
// function being tested. The loop also visits the closing row, hence the check for a null key.
const ObjectType* GlobalRow(const char* key)
{
    for (const ObjectType& row : gObjectTypes)
        if (row.key && std::strcmp(row.key, key) == 0) return &row;
    return nullptr;
}

TEST_F(ObjTypeTest, GlobalRowsWinOverTheRegionsRows)
{
    // Counts up to the row with the null key, so GLOBAL_OBJECT_TYPES must not include that closing
    // row.
    int rows = 0;
    while (gObjectTypes[rows].key) rows++;
    EXPECT_EQ(rows, GLOBAL_OBJECT_TYPES);
    struct Case {
        const char* key;
        int region;
        const ObjectType* row;   // null: the terminating row
    } cases[] = {
        { "CRATE", 1, GlobalRow("CRATE") },                             // in both tables
        { "R_ITEM", 1, &gRegionTable[1] },  { "R_ITEM", 9, nullptr },   // no region table outside 1..8
        { "R_ITEM", 2, nullptr },           { "crate", 1, nullptr },    // keys are case-sensitive
        { "NOSUCHKEY", 1, nullptr },        { nullptr, 1, nullptr },
    };
    for (const Case& c : cases) {
        gRegionNumber = c.region;
        // A failed lookup returns the closing row and not null. Callers can read row->key straight
        // away and test that for null.
        const ObjectType* row = obj_FindType(c.key);
        ASSERT_NE(row, nullptr);
        if (c.row)
            EXPECT_EQ(row, c.row) << (c.key ? c.key : "null");
        else
            EXPECT_EQ(row->key, nullptr) << (c.key ? c.key : "null");
    }
}

TEST_F(ObjTypeTest, SpawnBuildsTheObjectOfItsRow)
{
    const i32 pos[3] = { 40000, 512, 30000 };
    // The spawner takes 1024 off the first rotation word, so 1024 + 100 arrives as a pitch of 100
    // and a plain 1024 means level. The other two words are copied unchanged.
    const u16 rot[3] = { 1024 + 100, 2000, 300 };
    GameObject* coin = obj_Spawn("GOLDCOIN", pos, rot);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->kind, okd_SPRITE);
    EXPECT_STREQ(coin->name, "GOLDCOIN");
    EXPECT_EQ(coin->objectType, GlobalRow("GOLDCOIN"));
    EXPECT_EQ(coin->contactMask, 1u);
    EXPECT_EQ(coin->pos[0], 40000);
    EXPECT_EQ(coin->yaw, 2000);
    EXPECT_EQ(coin->pitch, 100);
    EXPECT_EQ(coin->roll, 300);
    EXPECT_EQ(coin->colour[1], 200);
    // The timer is derived from the position, so objects in different places can start out of
    // step: 70000 cut to 16 bits is 4464, and doubled 8928.
    EXPECT_EQ(coin->stepTimer, i16(2 * ((40000 + 30000) & 0xFFFF)));
    EXPECT_EQ(coin->flagsA & (ofa_CONTACTS | ofa_TERRAIN), 0u);
    EXPECT_EQ(coin->flagsA & (ofa_BOB | ofa_SHADOW | ofa_CUTSCENE), ofa_BOB | ofa_SHADOW | ofa_CUTSCENE);
    EXPECT_TRUE(coin->typeMask & otm_ITEM);

    struct Case {
        const char* key;
        u8 kind;
        bool defaultBehaviour;
    } cases[] = {
        { "GOLDCOIN", okd_SPRITE, false },   // items behave only through their hooks
        { "CRATE", okd_RIGID, false },       // a breakable container is an item too
        { "CRATE_DRAG", okd_RIGID, true },   // a draggable crate is pushed by the default
        { "POLDER", okd_RIGID, false },      // its own behaviour
        { "R_LOGIC", okd_LOGIC, true },      // no sprite set: a logic object
        { "BARREL", okd_RIGID, true },
    };
    for (const Case& c : cases) {
        GameObject* obj = obj_Spawn(c.key, pos, rot);
        ASSERT_NE(obj, nullptr) << c.key;
        EXPECT_EQ(obj->kind, c.kind) << c.key;
        // False covers both an own behaviour and none at all, since only a match with
        // obj_UpdateDefault is tested.
        EXPECT_EQ(obj->behave == obj_UpdateDefault, c.defaultBehaviour) << c.key;
    }
}

TEST_F(ObjTypeTest, UnknownKeysKindsAndAFullPoolMakeNothing)
{
    const i32 pos[3] = { 4096, 0, 4096 };
    const u16 rot[3] = { 1024, 0, 0 };
    int live = gLiveCount;
    EXPECT_EQ(obj_Spawn("NOSUCHKEY", pos, rot), nullptr);
    // The row has an init hook, so the zero calls checked below prove that the kind is rejected
    // before the hook runs.
    EXPECT_EQ(obj_Spawn("R_ODDKIND", pos, rot), nullptr);   // never a shared record outside the lists
    EXPECT_EQ(gLiveCount, live);
    EXPECT_EQ(gInitCalls, 0);
    // Creates plain objects until the pool returns null. The item then fails as well, so plain
    // objects use up the room it would need.
    while (obj_Create(okd_PLAIN)) {}
    EXPECT_EQ(obj_Spawn("R_ITEM", pos, rot), nullptr);
    EXPECT_EQ(gInitCalls, 0);   // the init hook never sees a missing object
    EXPECT_EQ(gItemCounter, 0);
}

TEST_F(ObjTypeTest, DropsShowHiddenObjectsOrSpawnUntrackedItems)
{
    // Lives outside the pool and only supplies a position: 8000 to the +x side of the drop point,
    // which fixes the heading of the drop.
    GameObject hero = {};
    hero.pos[0] = 10000, hero.pos[2] = 0;
    gHeroObject = &hero;
    GameObject* hidden = obj_Create(okd_LOGIC);
    hidden->name = "SECRET";
    hidden->flagsA |= ofa_HIDDEN;
    const i32 pos[3] = { 2000, 7168, 500 };
    const char names[2][16] = { "SECRET", "R_ITEM" };
    // SECRET matches the name of a live hidden object, so that object is shown and nothing is
    // spawned for it. R_ITEM matches none and is spawned. Both count towards the result.
    EXPECT_EQ(obj_DropItems(names, pos), 2);
    EXPECT_FALSE(hidden->flagsA & ofa_HIDDEN);
    GameObject* drop = gCurrentLive[gLiveCount - 1];
    ASSERT_STREQ(drop->name, "R_ITEM");
    // The init hook took index 0 and moved the counter to 1. The drop then sets the counter back
    // and marks the item as untracked, so dropped items do not shift the indices of placed ones.
    EXPECT_EQ(drop->area.item.itemIndex, ITEM_UNTRACKED);
    EXPECT_EQ(gItemCounter, 0);   // the drop gave its index back
    EXPECT_EQ(drop->pitch, 0);    // heading 1024 (hero to the +x side) in the pitch word
    EXPECT_EQ(drop->fallSpeed, -8000);
    EXPECT_EQ(drop->gravity, 512);
    EXPECT_EQ(drop->life, 9600);
    EXPECT_EQ(drop->radius, 819);
    EXPECT_EQ(drop->flagsA & (ofa_GRAVITY | ofa_GROUND | ofa_BLINKEND), ofa_GRAVITY | ofa_GROUND | ofa_BLINKEND);

    // The next placed item still takes index 0; an object that took no index keeps its own value.
    GameObject* placed = obj_Spawn("R_ITEM", pos, nullptr);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->area.item.itemIndex, 0);
    const char box[2][16] = { "R_BOX", "" };
    EXPECT_EQ(obj_DropItems(box, pos), 1);
    // The hook left the counter at 1, which tells the drop code that there is no index to give
    // back, so the box keeps its own value.
    EXPECT_EQ(gCurrentLive[gLiveCount - 1]->area.item.itemIndex, 0x1234);
    EXPECT_EQ(gItemCounter, 1);
    const char none[2][16] = { "", "NOSUCHKEY" };
    // An empty name and an unknown key are passed over without being counted.
    EXPECT_EQ(obj_DropItems(none, pos), 0);
}

TEST_F(ObjTypeTest, PushStepMovesAlongTheVectorAndEnds)
{
    // Progress grows by the speed in a full frame and 4096 is the whole way. Speed 2048 gives half
    // the vector after one frame, 10000 + 1024 and 20000 - 512, and all of it after two, when the
    // pushed flag is cleared.
    struct Case {
        i32 vectorX, vectorZ;
        i16 speed;
        int frames;
        i32 x, z;
        bool pushed;
    } cases[] = {
        { 2048, -1024, 2048, 1, 11024, 19488, true },
        { 2048, -1024, 2048, 2, 12048, 18976, false },
        { 2048, 0, 8192, 1, 12048, 20000, false },   // the progress stops at the end
        { 0, 0, 4096, 1, 10000, 20000, false },      // nowhere to go, but the push ends
    };
    i32 savedStep = gFrameStep;
    gFrameStep = 4096;
    for (const Case& c : cases) {
        const i32 pos[3] = { 10000, 0, 20000 };
        GameObject* crate = obj_Spawn("CRATE_DRAG", pos, nullptr);
        ASSERT_NE(crate, nullptr);
        // Element 1 of the vector and of the origin is not set, as the cases move the crate only
        // along x and z.
        crate->area.crate.pushVector[0] = c.vectorX, crate->area.crate.pushVector[2] = c.vectorZ;
        crate->area.crate.pushOrigin[0] = 10000, crate->area.crate.pushOrigin[2] = 20000;
        crate->area.crate.pushSpeed = c.speed;
        crate->area.crate.pushProgress = 0;
        crate->flagsB |= ofb_PUSHED;
        for (int f = 0; f < c.frames; f++) obj_UpdateDefault(crate);
        EXPECT_EQ(crate->pos[0], c.x);
        EXPECT_EQ(crate->pos[2], c.z);
        EXPECT_EQ((crate->flagsB & ofb_PUSHED) != 0, c.pushed);
    }
    gFrameStep = savedStep;
}

int ReadLevel(const LevelDesc& level)
{
    // fmemopen reads from this buffer without copying it, so the bytes are static and stay valid
    // after the function returns.
    static Bytes bytes;
    bytes = levw_Build(level);
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    return f ? lev_ReadBlob(f, u32(bytes.size())) : 0;
}

// The by-key flag overrides the kind: with it, even an entry or marker placement is expected to
// give an object. Without it, the four kinds listed here give none.
bool SpawnsAnObject(const ObjectPlacement& p)
{
    int kind = int(p.flags & plc_KIND);
    return (p.flags & plc_BYKEY) ||
           (kind != pkd_ENTRY && kind != pkd_SMOKE && kind != pkd_MARKER && kind != pkd_RESPAWN);
}

TEST_F(ObjTypeTest, EveryPlacementOfTheSampleTownSpawns)
{
    LevelDesc town = levw_SampleTown(16, 16);
    ASSERT_EQ(ReadLevel(town), 1);
    // Placements of group 0 belong to every group, so they are expected in both rounds. The reset
    // at the start of a round keeps objects of group 1 from counting for group 2.
    for (u8 group = 1; group <= 2; group++) {
        obj_ResetAll();
        lev_SpawnObjects(group);
        int expected = 0, spawned = 0;
        for (const ObjectPlacement& p : town.objects) {
            // Rows of the region tables come with their regions.
            if ((p.group && p.group != group) || !SpawnsAnObject(p) || !obj_FindType(p.key)->key) continue;
            expected++;
            // Looks for any live object with the same type key, so placements that share a key can
            // all be satisfied by one object. The test shows that each type appears, not how many
            // of it.
            for (int i = 0; i < gLiveCount; i++)
                if (gCurrentLive[i]->objectType && std::strcmp(gCurrentLive[i]->objectType->key, p.key) == 0) {
                    spawned++;
                    break;
                }
        }
        // Without this check the test would also pass if every placement had been skipped.
        EXPECT_GT(expected, 0);
        EXPECT_EQ(spawned, expected) << "group " << int(group);
    }
}

// Parameter bytes reach the class fields of the object they are meant for, and no other.
TEST_F(ObjTypeTest, PlacementParametersReachTheirClass)
{
    LevelDesc level = levw_SampleTown(4, 4);
    // Three cells in the list give the door parameters something to be cut against.
    level.objectCells = { { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 } };
    auto place = [&](const char* key, int kind, const char* name) {
        ObjectPlacement p = levw_Object(key, kind, 2048, 0, 2048, 0);
        std::snprintf(reinterpret_cast<char*>(p.priv), sizeof p.priv, "%s", name);
        return p;
    };
    ObjectPlacement autoDoor = place("R_DOOR", pkd_DOOR, "DOOR_A");
    // Byte 1 serves two purposes: 251 gives an automatic door with range 12 and no lock, while the
    // 3 of the second door is its lock. Byte 3 is the first cell and byte 5 the count, so starting
    // at 1 of 3 cells leaves 2 of the 9 asked for.
    const u8 autoBytes[8] = { 0, 251, 1, 1, 0, 9, 0, 7 };   // cells 1.. 9 cut to the two the list has
    std::memcpy(autoDoor.params, autoBytes, sizeof autoBytes);
    ObjectPlacement lockedDoor = place("R_DOOR", pkd_DOOR, "DOOR_B");
    const u8 lockedBytes[8] = { 0, 3, 0, 7, 0, 1, 0, 0 };   // start beyond the list: no cells
    std::memcpy(lockedDoor.params, lockedBytes, sizeof lockedBytes);
    ObjectPlacement sw = place("R_SWITCH", pkd_SWITCH, "SWITCH_A");
    // The last byte is stored twice: whole as placementByte, and without its top bit as
    // switchFlags, so 0x83 becomes 0x3.
    const u8 swBytes[4] = { 0, 2, 3, 0x83 };
    std::memcpy(sw.params, swBytes, sizeof swBytes);
    ObjectPlacement notADoor = place("R_BOX", pkd_DOOR, "");   // door bytes on another class
    std::memcpy(notADoor.params, autoBytes, sizeof autoBytes);
    ObjectPlacement platform = place("R_PLATFORM", pkd_PLATFORM, "PLATFORM");
    platform.flags |= plc_BYKEY;   // the reader checks no path of these
    // The four path indices are in bytes 4 to 7. 255 means no path, 0 is the first path of the
    // level and 7 lies past the end of the list.
    const u8 pathBytes[8] = { 0, 0, 0, 0, 255, 0, 7, 255 };
    std::memcpy(platform.params, pathBytes, sizeof pathBytes);
    level.objects = { autoDoor, lockedDoor, sw, notADoor, platform };
    ASSERT_EQ(ReadLevel(level), 1);
    lev_SpawnObjects(1);
    // The test must stop here on a wrong count, because the fixed indices below would read the
    // wrong entries.
    ASSERT_EQ(gLiveCount, 5);
    // Placements are spawned from last to first, so the platform, listed last, comes first among
    // the live objects and the first door comes last.
    GameObject* platformObj = gCurrentLive[0];
    GameObject* box = gCurrentLive[1];
    GameObject* swObj = gCurrentLive[2];
    GameObject* locked = gCurrentLive[3];
    GameObject* automatic = gCurrentLive[4];
    EXPECT_STREQ(automatic->name, "DOOR_A");
    EXPECT_EQ(automatic->area.door.lock, 0);
    EXPECT_EQ(automatic->area.door.autoRange, 12);
    EXPECT_EQ(automatic->area.door.state, 1);
    EXPECT_EQ(automatic->area.door.cellStart, 1);
    EXPECT_EQ(automatic->area.door.cellCount, 2);
    EXPECT_EQ(automatic->area.door.spare, 7);
    EXPECT_EQ(locked->area.door.lock, 3);
    EXPECT_EQ(locked->area.door.autoRange, 0);
    EXPECT_EQ(locked->area.door.cellCount, 0);
    EXPECT_EQ(swObj->area.sw.state, 2);
    EXPECT_EQ(swObj->area.sw.range, 3);
    EXPECT_EQ(swObj->area.sw.switchFlags, 0x3);
    EXPECT_EQ(swObj->area.sw.placementByte, 0x83);
    EXPECT_STREQ(box->name, "R_BOX");   // an empty name area keeps the type key
    // Its placement says door but its type does not, so the door bytes are ignored and the value
    // from the init hook survives.
    EXPECT_EQ(box->area.item.itemIndex, 0x1234);
    ASSERT_EQ(gLevelHeader->platformPathCount, level.platformPaths.size());
    EXPECT_EQ(platformObj->area.platform.paths[0], nullptr);
    // Holds for a sample level with or without paths: index 0 gives a path exactly when the level
    // has at least one.
    EXPECT_EQ(platformObj->area.platform.paths[1] != nullptr, !level.platformPaths.empty());
    EXPECT_EQ(platformObj->area.platform.paths[2], nullptr);   // beyond the level's paths
    EXPECT_EQ(platformObj->area.platform.paths[3], nullptr);
}

}   // namespace
