// Level blob: reading the sections, checking them, entry points and cell patches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/memory.h"
#include "render/model.h"
#include "shell/levelblob.h"
#include "tools/level_writer.h"
#include "tools/model_writer.h"

namespace {

// Stores the low 16 bits of v with the low byte first, which is the order of the blob's fields.
// Higher bits are dropped, and the caller must leave room for two bytes at the offset. Put16(b,
// 46, 65) writes 65 and then 0.
void Put16(Bytes& b, size_t at, u32 v)
{
    b[at] = u8(v);
    b[at + 1] = u8(v >> 8);
}

class LevelBlobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old blob is released before the pool is set up again. In the other order the blob
        // pointers would still refer to memory that the new pool counts as free.
        lev_FreeBlob();
        // A new pool for each test is what lets the tests compare freeBytes with
        // LMEM_MAIN_POOL_SIZE to show that nothing stayed allocated.
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
    }
    void TearDown() override { lev_FreeBlob(); }

    // The size given to the loader is separate from the length of the stream, so a test can claim
    // a member larger than the bytes behind it. The stream reads straight from the vector's
    // memory, and a stream that cannot be opened counts as a failed load.
    int Read(const Bytes& bytes, u32 size)
    {
        FILE* f = fmemopen(const_cast<u8*>(bytes.data()), bytes.size(), "rb");
        return f ? lev_ReadBlob(f, size) : 0;
    }
    int Read(const Bytes& bytes) { return Read(bytes, u32(bytes.size())); }
};

TEST_F(LevelBlobTest, SectionsOfTheWrittenLevelComeBack)
{
    LevelDesc level = levw_SampleTown(16, 16);
    LevelLayout layout;
    Bytes bytes = levw_Build(level, &layout);
    ASSERT_EQ(Read(bytes), 1);
    ASSERT_NE(gLevelBlob, nullptr);
    EXPECT_EQ(gLevelMapRows, 16);
    EXPECT_EQ(gLevelMapColumns, 16);
    EXPECT_EQ(gLevelHeader->meshBlockCount, 3);
    EXPECT_EQ(gLevelHeader->rigidModelCount, 1u);
    // The three mesh blocks are two cell meshes followed by one rigid model. Doubling the first
    // cell mesh's size works because the two are equally long.
    EXPECT_EQ(gMeshSectionSize, u32(level.cellMeshes[0].size() * 2 + level.rigidModels[0].size()));
    EXPECT_EQ(memcmp(gMeshBlocks, bytes.data() + layout.section[2], 4), 0);   // the faces are prepared in place
    // The grid is made of 32-bit words, hence the factor of four. Each map cell takes two of them,
    // so a 16 by 16 map has 512 words.
    EXPECT_EQ(memcmp(gLevelGrid, level.grid.data(), level.grid.size() * 4), 0);
    EXPECT_EQ(memcmp(gLevelLights, bytes.data() + layout.section[7], 48), 0);
    EXPECT_STREQ(gCreaturePlacements[0].key, "TOWNSFOLK");
    EXPECT_STREQ(gCreaturePlacements[0].anim, "STAND");
    // Positions count 2048 units to a cell, so 12288 is the near edge of cell 6.
    EXPECT_EQ(gObjectPlacements[3].pos[0], 12288);
    EXPECT_EQ(gObjectPlacements[3].group, 1);
    EXPECT_EQ(gWaypointCount, 6u);
    EXPECT_EQ(gWaypoints[1].x, 320);
    EXPECT_EQ(gWaypoints[1].next[1], 0);
    // The count is asserted, not just expected, because the lines below index the zones up to
    // number 3.
    ASSERT_EQ(gTriggerZoneCount, 6);
    EXPECT_STREQ(gTriggerZones[0].name, "W_START");
    EXPECT_EQ(gTriggerZones[0].max[1], 8192);
    EXPECT_STREQ(gTriggerZones[3].name, "WJ_1_2_0_90");
    // Material names sit in fixed slots of 16 bytes, so the third one starts at byte 32. Comparing
    // six bytes takes in the terminator and rules out a longer name that starts with GRASS.
    EXPECT_EQ(memcmp(gMaterialNames + 16 * 2, "GRASS", 6), 0);
    // The length byte counts the whole entry: itself, seven characters and the NUL make 9. The
    // next entry therefore starts nine bytes further on.
    EXPECT_EQ(gLevelTextures[0], 9);   // [length][GRASS_A][0]
    EXPECT_EQ(memcmp(gLevelTextures + 1, "GRASS_A", 8), 0);
    EXPECT_STREQ(gCellPatches[0].name, "BRIDGE_UP");
    EXPECT_EQ(gCellPatchCellCount, 4u);
    ASSERT_NE(gModelNames[0], nullptr);
    EXPECT_EQ(strncmp(gModelNames[0], "BARREL", 16), 0);
    // The sample has a single rigid model, so the next slot of the name table must stay null.
    EXPECT_EQ(gModelNames[1], nullptr);
    EXPECT_EQ(gModelIds[0], 0);
}

TEST_F(LevelBlobTest, EverySectionStartsAligned)
{
    LevelDesc level = levw_SampleTown(5, 3);
    level.cellDetail = Bytes(21, 7);   // an odd size moves every later section
    level.cellDetailTypes = { 9, 11 };
    ASSERT_EQ(Read(levw_Build(level)), 1);
    const void* sections[] = { gMeshBlocks,       gLevelGrid,         gLevelLights,   gCreaturePlacements,
                               gObjectPlacements, gCellDetailEntries, gLevelTextures, gWaypoints,
                               gTriggerZones,     gCellPatches,       gCellPatchCells };
    // The two low address bits must be zero, which means four-byte alignment. Without padding
    // after the 21 detail bytes, the sections behind them would start at odd addresses.
    for (const void* p : sections) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) & 3, 0u);
    // The reported size stays 21 and is not rounded up to the padded length, and the last real
    // byte is still at index 20.
    EXPECT_EQ(gCellDetailSize, 21u);
    EXPECT_EQ(gCellDetailData[20], 7);
    // The two types written were 9 and 11. Finding 11 at index 2 shows that one word comes before
    // the types in this section.
    EXPECT_EQ(gCellDetailEntries[2], 11u);
}

TEST_F(LevelBlobTest, ZoneFlagBytesAreClearedOnLoad)
{
    LevelDesc level = levw_SampleTown(4, 4);
    // Byte 47 is the last of the 48-byte name and holds the zone's run-time flags. Values stored
    // in the file must not survive loading, or a zone would begin the level already marked.
    level.zones[0].name[47] = char(tzf_DONE | tzf_FOLLOWUP);
    ASSERT_EQ(Read(levw_Build(level)), 1);
    EXPECT_EQ(gTriggerZones[0].name[47], 0);
}

TEST_F(LevelBlobTest, ZoneNamesAreCutAtFortySixCharacters)
{
    LevelLayout layout;
    Bytes bytes = levw_Build(levw_SampleTown(4, 4), &layout);
    memset(&bytes[layout.section[19]], 'W', 48);   // no terminator and a set flag byte
    ASSERT_EQ(Read(bytes), 1);
    // With all 48 bytes set to W, the loader has to end the text at index 46 and clear the flag
    // byte at index 47. Both writes are needed: the first bounds the string, the second resets the
    // flags.
    EXPECT_EQ(strlen(gTriggerZones[0].name), size_t(ZONE_NAME_LENGTH));
    EXPECT_EQ(gTriggerZones[0].name[ZONE_FLAG_BYTE], 0);
}

TEST_F(LevelBlobTest, FreeForgetsBlobAndVertexPool)
{
    Bytes bytes = levw_Build(levw_SampleTown(4, 4));
    Put16(bytes, 36, 16);   // animated-vertex pool of 16 entries
    ASSERT_EQ(Read(bytes), 1);
    EXPECT_NE(gAnimVertexPool, nullptr);
    // Taken while the blob and the vertex pool are both allocated, so the comparison after the
    // free has something to grow from.
    u32 freeBefore = gMainPool.freeBytes;
    lev_FreeBlob();
    EXPECT_EQ(gLevelBlob, nullptr);
    EXPECT_EQ(gAnimVertexPool, nullptr);
    EXPECT_EQ(gLevelGrid, nullptr);
    EXPECT_GT(gMainPool.freeBytes, freeBefore);
    // Nothing points into the freed blob: no model a later map lacks is found in it.
    int kept = 0;
    for (const RigidModel* m : gRigidModels) kept += m != nullptr;
    for (const CellMesh* m : gCellMeshes) kept += m != nullptr;
    for (const AnimModel* m : gAnimModels) kept += m != nullptr;
    EXPECT_EQ(kept, 0);
    // Growth alone would miss a block left behind. Equality with the full pool size shows that the
    // blob and the vertex pool both went back.
    EXPECT_EQ(gMainPool.freeBytes, LMEM_MAIN_POOL_SIZE);
}

TEST_F(LevelBlobTest, EntryPointsTakeTheFirstPlacementAndIgnoreHighIndexes)
{
    LevelDesc level = levw_SampleTown(4, 4);
    ObjectPlacement first = levw_Object("ENTRY", pkd_ENTRY, 100, 5, 200, 0);
    // The first parameter byte is the entry index. Bytes 2 and 3 hold the heading with the low
    // byte first, so 0x00 and 0x08 give 0x0800, the 2048 expected below.
    first.params[0] = 2, first.params[1] = 1, first.params[2] = 0x00, first.params[3] = 0x08;
    ObjectPlacement second = levw_Object("ENTRY", pkd_ENTRY, 300, 6, 400, 0);
    // This placement claims index 2 as well, with another position, so the test can tell which of
    // the two wins.
    second.params[0] = 2;
    ObjectPlacement high = levw_Object("ENTRY", pkd_ENTRY, 500, 7, 600, 0);
    // Index 24 is meant to lie beyond the table. The loop below shows that it changed none of the
    // other entries.
    high.params[0] = 24;
    // The last argument is the group. Group 2 keeps this entry out of the first spawn, for map 1,
    // and lets it in for map 2.
    ObjectPlacement night = levw_Object("ENTRY", pkd_ENTRY, 700, 8, 800, 2);
    night.params[0] = 5;
    level.objects = { first, second, high, night };
    ASSERT_EQ(Read(levw_Build(level)), 1);

    lev_SpawnObjects(1);
    // Placements run from the last to the first, so the first one of an index is kept.
    EXPECT_EQ(gEntryPoints[2].x, 100 + 1024);
    // The height is taken as it stands, while x and z move by 1024, half a cell, to reach the
    // cell's centre.
    EXPECT_EQ(gEntryPoints[2].y, 5);
    EXPECT_EQ(gEntryPoints[2].z, 200 + 1024);
    EXPECT_EQ(gEntryPoints[2].heading, 2048u);
    // Entries without a placement get fixed defaults: 20480 for x and z, which is ten cells of
    // 2048, zero height and no heading. Entry 5 is among them here because its placement belongs
    // to map 2.
    for (int i = 0; i < LEV_ENTRY_POINTS; i++) {
        if (i == 2) continue;
        EXPECT_EQ(gEntryPoints[i].x, 20480) << i;
        EXPECT_EQ(gEntryPoints[i].y, 0) << i;
        EXPECT_EQ(gEntryPoints[i].z, 20480) << i;
        EXPECT_EQ(gEntryPoints[i].heading, LEV_NO_HEADING) << i;
    }
    lev_SpawnObjects(2);
    EXPECT_EQ(gEntryPoints[5].x, 700 + 1024);
    EXPECT_EQ(gEntryPoints[2].x, 100 + 1024);   // group 0 appears on both maps
}

// A placement off the terrain grid stands nowhere and is skipped; near the ends of the range its
// cell centre (position + 1024) would not even fit in 32 bits.
TEST_F(LevelBlobTest, PlacementsOffTheMapAreSkipped)
{
    // The first coordinate past a map of four cells: 8192. A position of 8191 is still in the last
    // cell and its entry point lands on 9215.
    const i32 edge = 4 * 2048;
    // Each row puts x and z through the range check, at the limits and far outside. For 0x7FFFFC00
    // adding 1024 gives 0x80000000, one more than a signed 32-bit value can hold, so the check has
    // to come before the addition.
    struct Case {
        i32 x, z;
        bool placed;
    } cases[] = {
        { 0x7FFFFFFF, 100, false },
        { 100, 0x7FFFFFFF, false },
        { 0x7FFFFC00, 0x7FFFFC00, false },
        { -1, 100, false },
        { 100, INT32_MIN, false },
        { edge, 100, false },
        { 100, edge, false },
        { 0, 0, true },
        { edge - 1, edge - 1, true },
    };
    for (const Case& c : cases) {
        LevelDesc level = levw_SampleTown(4, 4);
        ObjectPlacement entry = levw_Object("ENTRY", pkd_ENTRY, c.x, 5, c.z, 0);
        entry.params[0] = 3;
        // The barrel and the creature have no expectation of their own. They send the same
        // coordinates through the spawning of ordinary objects and of creatures, while the entry
        // point shows whether the position was accepted.
        level.objects = { entry, levw_Object("BARREL", 0, c.x, 0, c.z, 0) };
        level.creatures = { levw_Creature("NOBODY", "STAND", c.x, 0, c.z, 0) };
        ASSERT_EQ(Read(levw_Build(level)), 1);
        lev_SpawnCreatures(1);
        lev_SpawnObjects(1);
        // A skipped placement leaves the default 20480, because spawning resets the entry points
        // first. A value from the previous row therefore cannot show up here.
        EXPECT_EQ(gEntryPoints[3].x, c.placed ? c.x + 1024 : 20480) << c.x << "," << c.z;
        EXPECT_EQ(gEntryPoints[3].z, c.placed ? c.z + 1024 : 20480) << c.x << "," << c.z;
    }
}

TEST_F(LevelBlobTest, MarkerPlacementsAreListed)
{
    LevelDesc level = levw_SampleTown(4, 4);
    level.objects = { levw_Object("MARK_A", pkd_MARKER, 0, 0, 0, 0), levw_Object("MARK_B", pkd_MARKER, 0, 0, 0, 3),
                      levw_Object("MARK_C", pkd_MARKER, 0, 0, 0, 1) };
    ASSERT_EQ(Read(levw_Build(level)), 1);
    lev_SpawnObjects(1);
    // Spawning for map 1 takes groups 0 and 1, so MARK_B of group 3 is left out. The list follows
    // the spawning order, from the last placement to the first, which puts MARK_C before MARK_A.
    ASSERT_EQ(gMarkerPlacementCount, 2);
    EXPECT_STREQ(gMarkerPlacements[0]->key, "MARK_C");
    EXPECT_STREQ(gMarkerPlacements[1]->key, "MARK_A");
}

TEST_F(LevelBlobTest, SpawningWithoutABlobOnlyResets)
{
    // SetUp has freed the blob, so both calls run with no placements at all. They must still put
    // the entry points and the marker list back to their defaults.
    lev_SpawnCreatures(1);
    lev_SpawnObjects(1);
    EXPECT_EQ(gEntryPoints[0].x, 20480);
    EXPECT_EQ(gMarkerPlacementCount, 0);
}

TEST_F(LevelBlobTest, CellPatchChangesOnlyTheHighBitsOfTwoWordsAndIsIdempotent)
{
    LevelDesc level = levw_SampleTown(4, 4);
    level.grid.assign(4 * 4 * 2, 0);
    // A grid word keeps its height pattern from bit 12 up to bit 21, just below the cell mesh
    // number. The words used here reach pattern 0x3CB, or 971, and the loader refuses a word whose
    // pattern is missing.
    level.cellDetailTypes.assign(1024, 11);   // every height pattern exists
    level.cellDetail.assign(1024, 0);
    level.grid[10] = 0x00345677;
    level.grid[11] = 0x0000000B;
    level.grid[12] = 0x002AAAAA;
    // A patch entry is a grid word index and a new value. OTHER aims at word 0, which starts as
    // zero, so applying it by mistake would show there.
    level.patches = { { "LIFT", { 10, 0x003CBA91 } }, { "OTHER", { 0, 0x000FFFFF } } };
    ASSERT_EQ(Read(levw_Build(level)), 1);
    lev_ApplyCellPatch("LIFT");
    // The low four bits stay those of the cell and the rest comes from the patch: 0x00345677 with
    // 0x003CBA91 gives 0x003CBA97. The following word is patched the same way and keeps its own B.
    EXPECT_EQ(gLevelGrid[10], 0x003CBA97u);
    EXPECT_EQ(gLevelGrid[11], 0x003CBA9Bu);
    EXPECT_EQ(gLevelGrid[12], 0x002AAAAAu);
    EXPECT_EQ(gLevelGrid[0], 0u);
    // The second call starts from words that are already patched and must give the same result, so
    // applying a patch twice is harmless.
    lev_ApplyCellPatch("LIFT");
    EXPECT_EQ(gLevelGrid[10], 0x003CBA97u);
    EXPECT_EQ(gLevelGrid[11], 0x003CBA9Bu);
    // Neither a shortened name nor an unknown one may fall through to another patch. Word 0 would
    // change if OTHER were applied.
    lev_ApplyCellPatch("LIF");
    lev_ApplyCellPatch("NOTHING");
    EXPECT_EQ(gLevelGrid[0], 0u);
}

TEST_F(LevelBlobTest, LevelWithMeshesButNoTextureNamesLoads)
{
    LevelDesc level = levw_SampleTown(4, 4);
    level.textureNames.clear();
    // Texture names are optional even when meshes are present: the load succeeds with an empty
    // list, and all three mesh blocks are still counted.
    ASSERT_EQ(Read(levw_Build(level)), 1);
    EXPECT_EQ(gLevelHeader->textureNameCount, 0);
    EXPECT_EQ(gLevelHeader->meshBlockCount, 3);
}

TEST_F(LevelBlobTest, MemberLargerThanThePoolIsNotRead)
{
    Bytes bytes = levw_Build(levw_SampleTown(4, 4));
    // The claimed size is close to the 32-bit limit while the stream itself is short. The load has
    // to fail without keeping any pool memory, which the full free count confirms.
    EXPECT_EQ(Read(bytes, 0xFFFFFFF0), 0);
    EXPECT_EQ(gLevelBlob, nullptr);
    EXPECT_EQ(gMainPool.freeBytes, LMEM_MAIN_POOL_SIZE);
}

TEST_F(LevelBlobTest, LevelWithoutTexturesOrMeshesLoads)
{
    LevelDesc level;
    level.rows = 2, level.columns = 2;
    // Only the map size is set here, so the mesh and texture sections are empty. The loader must
    // accept their zero lengths and leave the model name table null.
    ASSERT_EQ(Read(levw_Build(level)), 1);
    EXPECT_EQ(gLevelHeader->textureNameCount, 0);
    EXPECT_EQ(gMeshSectionSize, 0u);
    EXPECT_EQ(gModelNames[0], nullptr);
}

// A byte-level change of the sample blob that must make it unreadable.
struct Corruption {
    // Printed with a failed expectation, since the rows share one loop and could not be told apart
    // otherwise.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything. The layout
    // describes the unchanged blob, and its offsets stay right because the rows overwrite bytes in
    // place or cut the end.
    void (*apply)(Bytes& b, const LevelLayout& l);
};

// Small fixed offsets are header fields; the others are counted from a section start. A cell mesh
// here is 12 bytes plus a 36-byte face and a 48-byte quad, so the rigid model follows two of them
// at byte 192. Patch cell 511 is the last of the grid's 512 words, but a patch also changes the
// word after it, which would be outside. Waypoint number 6 is the first bad one because the sample
// has six.
const Corruption kCorruptions[] = {
    { "member shorter than the header", [](Bytes& b, const LevelLayout&) { b.resize(40); } },
    { "member ends inside the map size", [](Bytes& b, const LevelLayout&) { b.resize(74); } },
    { "member ends inside the grid", [](Bytes& b, const LevelLayout& l) { b.resize(l.section[6] + 9); } },
    { "member ends inside the patch cells", [](Bytes& b, const LevelLayout&) { b.pop_back(); } },
    { "rigid models beyond the model table", [](Bytes& b, const LevelLayout&) { bw_PutU32(b, 16, 129); } },
    { "more rigid models than mesh blocks", [](Bytes& b, const LevelLayout&) { bw_PutU32(b, 16, 4); } },
    { "mesh blocks past the mesh section", [](Bytes& b, const LevelLayout&) { Put16(b, 20, 4); } },
    { "huge mesh section", [](Bytes& b, const LevelLayout&) { bw_PutU32(b, 60, 0xFFFFFFF0); } },
    { "mesh section short of its blocks",
      [](Bytes& b, const LevelLayout&) {
          // Rebuilds the low 16 bits of the section size, which is enough for the sample's small
          // meshes. Taking four bytes off leaves the block count as it was, so the last block no
          // longer fits.
          u32 size = b[60] | b[61] << 8;
          bw_PutU32(b, 60, size - 4);
      } },
    { "huge animated-model section", [](Bytes& b, const LevelLayout&) { bw_PutU32(b, 64, 0x7FFFFFFF); } },
    { "huge texture-name section", [](Bytes& b, const LevelLayout&) { bw_PutU32(b, 68, 0xFFFFFFFF); } },
    { "light count past the member", [](Bytes& b, const LevelLayout&) { Put16(b, 24, 0xFFFF); } },
    { "creature count past the member", [](Bytes& b, const LevelLayout&) { Put16(b, 26, 0xFFFF); } },
    { "object count past the member", [](Bytes& b, const LevelLayout&) { Put16(b, 28, 0x4000); } },
    { "key frames past the member", [](Bytes& b, const LevelLayout&) { Put16(b, 32, 0xFFFF); } },
    { "waypoint count past the member", [](Bytes& b, const LevelLayout&) { Put16(b, 42, 0xFFFF); } },
    { "zone count past the member", [](Bytes& b, const LevelLayout&) { Put16(b, 56, 0xFFFF); } },
    { "patch count past the member", [](Bytes& b, const LevelLayout&) { Put16(b, 58, 0xFFFF); } },
    { "animated models beyond the table", [](Bytes& b, const LevelLayout&) { Put16(b, 46, 65); } },
    { "animated model without an animation set", [](Bytes& b, const LevelLayout&) { Put16(b, 46, 1); } },
    { "huge map size", [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.section[1], 0xFFFFFFFF); } },
    { "huge cell-detail size", [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.section[13], 0xFFFFFFFC); } },
    { "cell-detail entries past the detail data",
      [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.section[14], 7); } },
    { "huge patch-cell count", [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.patchCellCountAt, 0x20000000); } },
    { "patch start past the patch cells", [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.section[22] + 36, 8); } },
    { "patch count past the patch cells", [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.section[22] + 32, 5); } },
    { "patch cell outside the grid",
      [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.patchCellCountAt + 4, 511); } },
    { "patch cell names a missing cell mesh",
      [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.patchCellCountAt + 8, 3u << 22); } },
    { "cell names a missing height pattern",
      [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.section[6], 1u << 12); } },
    { "patch cell names a missing height pattern",
      [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.patchCellCountAt + 8, 5u << 12); } },
    { "cell names a missing cell mesh",
      [](Bytes& b, const LevelLayout& l) { bw_PutU32(b, l.section[6] + 4, 3u << 22); } },
    { "face texture outside the texture list",
      [](Bytes& b, const LevelLayout& l) { Put16(b, l.section[2] + 12 + 30, 2); } },
    { "quad texture outside the texture list",
      [](Bytes& b, const LevelLayout& l) { Put16(b, l.section[2] + 12 + 36 + 38, 9); } },
    { "cell mesh with too many faces", [](Bytes& b, const LevelLayout& l) { b[l.section[2]] = 200; } },
    { "rigid model with a negative count",
      [](Bytes& b, const LevelLayout& l) { Put16(b, l.section[2] + 2 * (12 + 36 + 48), 0xFFFF); } },
    { "texture entry of length zero", [](Bytes& b, const LevelLayout& l) { b[l.section[15]] = 0; } },
    { "texture entry past its section", [](Bytes& b, const LevelLayout& l) { b[l.section[15] + 9] = 100; } },
    { "texture entry without its NUL", [](Bytes& b, const LevelLayout& l) { b[l.section[15]] = 8; } },
    { "creature key without a NUL", [](Bytes& b, const LevelLayout& l) { memset(&b[l.section[8]], 'A', 16); } },
    { "creature animation without a NUL",
      [](Bytes& b, const LevelLayout& l) { memset(&b[l.section[8] + 36], 'A', 13); } },
    { "creature waypoint past the waypoints", [](Bytes& b, const LevelLayout& l) { Put16(b, l.section[8] + 74, 6); } },
    { "object key without a NUL", [](Bytes& b, const LevelLayout& l) { memset(&b[l.section[9] + 96], 'B', 16); } },
    { "key-lock target name without a NUL",
      [](Bytes& b, const LevelLayout& l) {
          b[l.section[9] + 84] = 8;   // the first object becomes a key lock
          // Fills all 24 bytes of the target name, which starts at byte 48 of the placement, so no
          // terminator is left inside the field.
          memset(&b[l.section[9] + 48], 'K', 24);
      } },
    { "platform path past the paths",
      [](Bytes& b, const LevelLayout& l) {
          b[l.section[9] + 84] = 10;
          // The four path bytes are set to 255 first, then the second one gets 200. This row's bad
          // path number is thus not in the first byte.
          memset(&b[l.section[9] + 52], 255, 4);
          b[l.section[9] + 53] = 200;   // past the level's platform paths
      } },
    { "waypoint neighbour past the waypoints", [](Bytes& b, const LevelLayout& l) { Put16(b, l.section[16] + 8, 6); } },
};

TEST_F(LevelBlobTest, CorruptedBlobsFailCleanly)
{
    LevelLayout layout;
    const Bytes good = levw_Build(levw_SampleTown(16, 16), &layout);
    // The unchanged blob has to load first. Otherwise a row could pass because the sample itself
    // was unreadable. The blob stays loaded, so the first row also checks that a failed read drops
    // the earlier level.
    ASSERT_EQ(Read(good), 1);
    for (const Corruption& c : kCorruptions) {
        // Every row starts from a fresh copy, so the changes never add up and a failure belongs to
        // one row.
        Bytes bad = good;
        c.apply(bad, layout);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Read(bad), 0) << c.what;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(gLevelBlob, nullptr) << c.what;
        EXPECT_EQ(gLevelHeader, nullptr) << c.what;
        EXPECT_NE(out.find("lev_ReadBlob"), std::string::npos) << c.what;
        // One newline means one message for each failure: the loader has to stop at the first
        // problem and not report others that follow from it.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what;
        EXPECT_EQ(gMainPool.freeBytes, LMEM_MAIN_POOL_SIZE) << c.what;
        // These calls have no expectation. They check that patching and spawning can still be
        // called after a failed load, when there is no blob to work on.
        lev_ApplyCellPatch("BRIDGE_UP");
        lev_SpawnObjects(1);
    }
}

TEST_F(LevelBlobTest, SizeLargerThanTheFileFails)
{
    Bytes good = levw_Build(levw_SampleTown(4, 4));
    testing::internal::CaptureStdout();
    // A claimed size beyond the end of the file is not an error in itself. What counts is that the
    // sections are all present, so 100 bytes too many still load.
    EXPECT_EQ(Read(good, u32(good.size() + 100)), 1);   // trailing bytes the sections do not use
    testing::internal::GetCapturedStdout();
    lev_FreeBlob();
    // One byte less is enough to cut the last section, while the claimed size stays that of the
    // whole blob. The loader must notice the short read and not rely on the size it was given.
    Bytes cut(good.begin(), good.end() - 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Read(cut, u32(good.size())), 0);   // the file ends before its sections
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(gLevelBlob, nullptr);
}

TEST_F(LevelBlobTest, ModelPointsComeBackWithTheirSetsAndAShortTailLeavesNone)
{
    LevelDesc level = levw_SampleTown(4, 4);
    mdw_AddMotherRat(level);
    Bytes bytes = levw_Build(level);
    ASSERT_EQ(Read(bytes), 1);
    int count = 0;
    const ModelPoint* points = ren_GetSetPoints(ren_FindAnimSet("MOTHERRAT"), &count);
    // Asserted because the next lines read three points, and a null pointer comes with a count of
    // zero.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(points[0].flags & 1, 1);
    EXPECT_EQ(points[1].flags & 1, 1);
    EXPECT_EQ(points[2].flags & 1, 0);
    EXPECT_EQ(points[0].z, -1900);
    lev_FreeBlob();
    Bytes cut(bytes.begin(), bytes.end() - 2);   // the set points cut short
    testing::internal::CaptureStdout();
    // Unlike the sections before them, the set points may be incomplete: the level still loads,
    // but the set then has no points at all, not a partial list.
    ASSERT_EQ(Read(cut), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ren_GetSetPoints(ren_FindAnimSet("MOTHERRAT"), &count), nullptr);
    // The variable still held 3 from the first load, so zero shows that the function writes the
    // count even when it returns null.
    EXPECT_EQ(count, 0);
}

}   // namespace
