// shell/levelblob.cpp — reading and checking the level blob of a map (its placements are spawned
// in shell/levelspawn.cpp).
#include "shell/levelblob.h"

#include <cstring>

#include "foundation/bytes.h"
#include "foundation/memory.h"
#include "render/model.h"
#include "world/trigger.h"

// Loads a map's level blob into one block and points the section globals into it. lev_ReadBlob
// drops the old level, reads the sections in file order through BlobReader, and then runs the
// Check functions over the indices and names that later code follows. After that it cuts the zone
// names, fills the model name tables and prepares the meshes. Each reader and checker reports a
// fault as a text, and any fault frees the block and clears the globals. The patch functions at
// the end rewrite cells of the loaded grid in place.
u8* gLevelBlob;
LevelHeader* gLevelHeader;
u16 gLevelMapRows;
u16 gLevelMapColumns;
u8* gMeshBlocks;
u32 gMeshSectionSize;
u8* gAnimModelBlocks;
u32 gAnimModelSectionSize;
u8* gFrameVertices;
char* gModelNameSection;
// Two words per cell. Bits 22 and up number a cell mesh, bits 12..21 a height pattern, and the low
// four bits survive a cell patch.
u32* gLevelGrid;
u8* gLevelLights;
CreaturePlacement* gCreaturePlacements;
ObjectPlacement* gObjectPlacements;
u8* gModelAnimSets;
u8* gModelAnims;
u8* gModelFrames;
u8* gCellDetailData;
u32 gCellDetailSize;
// Two words per entry, the type and a detail word, which lev_SetupLandscape overwrites with an
// offset into gCellDetailData.
u32* gCellDetailEntries;
u8* gLevelTextures;
Waypoint* gWaypoints;
u32 gWaypointCount;
u8* gSoundEmitterRecords;
u32* gObjectCellEntries;
// The blob owns the zone records.
TriggerZone* gTriggerZones;
int gTriggerZoneCount;
// Names of 16 bytes back to back; one that fills its field has no terminator, so compare with a
// length.
char* gMaterialNames;
u8* gPlatformPaths;
CellPatch* gCellPatches;
// Counts cells, not words: gCellPatchCells holds two words for each.
u32 gCellPatchCellCount;
u32* gCellPatchCells;
// A separate allocation, unlike the section pointers, so lev_FreeBlob releases it on its own. Null
// when the level asks for no pool.
u8* gAnimVertexPool;

EntryPoint gEntryPoints[LEV_ENTRY_POINTS];
const ObjectPlacement* gMarkerPlacements[LEV_MAX_MARKERS];
int gMarkerPlacementCount;

// Room for aligning each of the 22 sections and the block start to 4 bytes.
constexpr u32 kAlignSlack = 4 * 24;

// Tests that a fixed-width name ends inside its field, so that string calls on it cannot run into
// the next one.
static int HasNul(const void* field, size_t size) { return memchr(field, 0, size) != nullptr; }

// Resets what refers to the blob, including the model tables and model points that other modules
// read. A new section pointer must be reset here too, or it would outlive its memory.
static void ClearSections()
{
    // The names and the models point into the blob.
    for (const char*& name : gModelNames) name = nullptr;
    for (RigidModel*& m : gRigidModels) m = nullptr;
    for (CellMesh*& m : gCellMeshes) m = nullptr;
    for (AnimModel*& m : gAnimModels) m = nullptr;
    gLevelHeader = nullptr;
    gLevelMapRows = gLevelMapColumns = 0;
    gMeshBlocks = gAnimModelBlocks = gFrameVertices = nullptr;
    gMeshSectionSize = gAnimModelSectionSize = 0;
    gModelNameSection = nullptr;
    gLevelGrid = nullptr;
    gLevelLights = nullptr;
    gCreaturePlacements = nullptr;
    gObjectPlacements = nullptr;
    gModelAnimSets = gModelAnims = gModelFrames = nullptr;
    gCellDetailData = nullptr;
    gCellDetailSize = 0;
    gCellDetailEntries = nullptr;
    gLevelTextures = nullptr;
    gWaypoints = nullptr;
    gWaypointCount = 0;
    gSoundEmitterRecords = nullptr;
    gObjectCellEntries = nullptr;
    gTriggerZones = nullptr;
    gTriggerZoneCount = 0;
    gMaterialNames = nullptr;
    gPlatformPaths = nullptr;
    gCellPatches = nullptr;
    gCellPatchCellCount = 0;
    gCellPatchCells = nullptr;
    gModelPoints = nullptr;
    gModelPointCount = 0;
    gModelSetPoints = nullptr;
}

// May be called with nothing loaded, as both pointers are tested first. Everything that points
// into the block is invalid afterwards.
void lev_FreeBlob()
{
    if (gLevelBlob) lmem_Free(gLevelBlob, "lev_FreeBlob-levelMem");
    if (gAnimVertexPool) lmem_Free(gAnimVertexPool, "lev_FreeBlob-AVTXPOOL");
    gLevelBlob = nullptr;
    gAnimVertexPool = nullptr;
    ClearSections();
}

// Sequential reader of the member into 4-byte aligned places of the block.
struct BlobReader {
    FILE* file;
    u8* block;
    // The member's size plus the alignment slack, so it is larger than left at the start.
    u64 blockSize;
    u64 cursor;   // next free byte of the block
    u64 left;     // member bytes not read yet
    // Name of the first section that failed, null while all is well. Once set it stays, and later
    // reads do nothing.
    const char* fault;
};

// Returns the section's place in the block, or null after a fault. As faults stick, the caller can
// line up many reads and test once at the end.
static u8* ReadSection(BlobReader* r, u64 length, const char* what)
{
    if (r->fault) return nullptr;
    // Rounds the offset up, 21 to 24 for instance. The gap exists in the block only: the file has
    // no padding, so left falls by the length alone.
    u64 at = (r->cursor + 3) & ~u64(3);
    // Lengths are 64 bits wide, so that a record size times a count from the header cannot wrap to
    // a small number and pass.
    if (length > r->left || at + length > r->blockSize) {
        r->fault = what;
        return nullptr;
    }
    u8* p = r->block + at;
    // An empty section reads nothing but still returns a non-null address, which may be that of
    // the next section. Go by the count, not by the pointer.
    if (length && fread(p, 1, size_t(length), r->file) != length) {
        r->fault = what;
        return nullptr;
    }
    r->left -= length;
    r->cursor = at + length;
    return p;
}

// Reads a size or count stored in front of its section. A failure gives 0, and the fault already
// set stops the section read that follows.
static u32 ReadPrefix(BlobReader* r, const char* what)
{
    u8* p = ReadSection(r, 4, what);
    return p ? byt_Get32(p) : 0;
}

// Walks the faces of a mesh block: every face's texture index within the texture list.
static int FacesUseKnownTextures(const u8* tris, int triCount, const u8* quads, int quadCount, u32 textures)
{
    if (textures == 0)   // the meshes are then never prepared
        return 1;
    // Triangles are 36 bytes with the texture index at byte 30, quads 48 bytes with it at byte 38.
    for (int i = 0; i < triCount; i++)
        if (byt_Get16(tris + 36 * i + 30) >= textures) return 0;
    for (int i = 0; i < quadCount; i++)
        if (byt_Get16(quads + 48 * i + 38) >= textures) return 0;
    return 1;
}

// The blocks have no offset table, so each one's size must be worked out to find the next. Cell
// meshes come first, rigid models after them.
static const char* CheckMeshes(const LevelHeader* h)
{
    // Cannot wrap below zero, because CheckCounts has already refused more rigid models than
    // blocks.
    u32 cellMeshes = h->meshBlockCount - h->rigidModelCount;
    u64 at = 0;
    for (u32 i = 0; i < h->meshBlockCount; i++) {
        const u8* b = gMeshBlocks + at;
        int rigid = i >= cellMeshes;
        u64 headSize = rigid ? 32 : 12;
        // The header must lie inside the section before its face counts can be read.
        if (at + headSize > gMeshSectionSize) return "mesh block header outside the mesh section";
        // Rigid models keep their counts as signed halfwords, cell meshes as single bytes, so only
        // a rigid model can fail the negative test.
        i32 tris = rigid ? i16(byt_Get16(b)) : b[0];
        i32 quads = rigid ? i16(byt_Get16(b + 2)) : b[1];
        if (tris < 0 || quads < 0) return "negative face count in a model";
        // A cell mesh with 2 triangles and 1 quad takes 12 + 72 + 48 = 132 bytes.
        u64 size = headSize + 36 * u64(tris) + 48 * u64(quads);
        if (at + size > gMeshSectionSize) return "mesh block outside the mesh section";
        if (!FacesUseKnownTextures(b + headSize, tris, b + headSize + 36 * tris, quads, h->textureNameCount))
            return "mesh face texture index outside the texture list";
        at += size;
    }
    return nullptr;
}

// Walks the models the same way and also notes each one's vertex count, which CheckAnimations
// needs afterwards.
static const char* CheckAnimModels(const LevelHeader* h, u16* vertexCounts)
{
    u64 at = 0;
    for (u32 i = 0; i < h->animModelCount; i++) {
        const u8* b = gAnimModelBlocks + at;
        if (at + 40 > gAnimModelSectionSize) return "animated model header outside its section";
        u32 tris = byt_Get16(b), quads = byt_Get16(b + 2), verts = byt_Get16(b + 4);
        // The last part holds 2 bytes per vertex, with the count rounded up to even to keep blocks
        // a multiple of 4: 5 vertices take 12 bytes. With one triangle and one quad that makes
        // 104.
        u64 size = 40 + 24 * u64(tris) + 28 * u64(quads) + 2 * u64((verts + 1) & ~1u);
        if (at + size > gAnimModelSectionSize) return "animated model outside its section";
        const u8* t = b + 40;
        for (u32 k = 0; k < tris; k++, t += 24)
            if (byt_Get16(t) >= verts || byt_Get16(t + 2) >= verts || byt_Get16(t + 4) >= verts ||
                (h->textureNameCount && byt_Get16(t + 18) >= h->textureNameCount))
                return "animated triangle index out of range";
        // The pointer runs on from the last triangle, since the quads follow directly.
        for (u32 k = 0; k < quads; k++, t += 28)
            if (byt_Get16(t) >= verts || byt_Get16(t + 2) >= verts || byt_Get16(t + 4) >= verts ||
                byt_Get16(t + 6) >= verts || (h->textureNameCount && byt_Get16(t + 18) >= h->textureNameCount))
                return "animated quad index out of range";
        // CheckCounts limits the number of models to LEV_MAX_ANIM_MODELS, the length of this
        // array.
        vertexCounts[i] = u16(verts);
        at += size;
    }
    return nullptr;
}

// Follows the chain from set to animation to key frame to vertices, and checks each link before
// using it.
static const char* CheckAnimations(const LevelHeader* h, const u16* vertexCounts)
{
    for (u32 s = 0; s < h->modelAnimSetCount; s++) {
        const u8* set = gModelAnimSets + 20 * s;
        if (!HasNul(set, 16)) return "animation set name not terminated";
        u32 first = byt_Get16(set + 16), count = byt_Get16(set + 18);
        if (first + count > h->modelAnimCount) return "animation set outside the animation table";
        for (u32 a = first; a < first + count; a++) {
            const u8* anim = gModelAnims + 24 * a;
            if (!HasNul(anim, 18)) return "animation name not terminated";
            u32 frame = byt_Get16(anim + 18), frames = anim[20], next = byt_Get16(anim + 22);
            if (frame + frames > h->keyFrameCount) return "animation outside the key-frame table";
            // The next animation is counted from the start of its own set, not of the whole table;
            // 0xFFFF names none.
            if (next != 0xFFFF && next >= count) return "next animation outside its set";
            // Set s belongs to animated model s. Sets beyond the last model have no vertices to
            // cover, so only their start is tested.
            u32 verts = s < h->animModelCount ? vertexCounts[s] : 0;
            // A frame names its first vertex and needs one for each vertex of the model: with 100
            // in the pool, a start of 90 and 20 vertices is refused.
            for (u32 f = frame; f < frame + frames; f++)
                if (u64(byt_Get32(gModelFrames + 8 * f)) + verts > h->keyFrameVertexCount)
                    return "key frame outside the key-frame vertices";
        }
    }
    // Covers the key frames that no animation refers to, for which no vertex count is known.
    for (u32 f = 0; f < h->keyFrameCount; f++)
        if (byt_Get32(gModelFrames + 8 * f) > h->keyFrameVertexCount) return "key frame outside the key-frame vertices";
    return nullptr;
}

// Steps through the entries by their length bytes, since names vary in size.
static const char* CheckTextureNames(const LevelHeader* h)
{
    u32 size = h->textureNameSectionSize;
    if (4 * u64(h->textureNameCount) > size) return "texture-name section too small for its list";
    u32 at = 0;
    for (u32 i = 0; i < h->textureNameCount; i++) {
        if (at >= size) return "texture name outside its section";
        // As a signed byte the length reaches 127 at most; 128 and up turn negative and fail the
        // test below. "AB" has length 4: the length byte, two letters and the NUL.
        i32 length = i8(gLevelTextures[at]);   // includes the length byte and the NUL
        if (length < 2 || at + u32(length) > size || gLevelTextures[at + length - 1] != 0)
            return "bad texture-name entry";
        at += u32(length);
    }
    return nullptr;
}

// Checks both words of every cell, so that drawing and height lookups can index with them
// directly.
static const char* CheckGrid(const LevelHeader* h)
{
    u64 words = 2 * u64(gLevelMapRows) * gLevelMapColumns;
    u32 cellMeshes = h->meshBlockCount - h->rigidModelCount;
    for (u64 i = 0; i < words; i++) {
        // A mesh number equal to the count still passes, while a height pattern must be below its
        // count. The word 0x00C02000 means mesh number 3 and pattern 2.
        if ((gLevelGrid[i] >> 22) > cellMeshes) return "terrain cell names a cell mesh that is not there";
        if (((gLevelGrid[i] >> 12) & 1023) >= h->cellDetailCount)
            return "terrain cell names a height pattern that is not there";
    }
    return nullptr;
}

// Checks names, waypoints and the parameters whose meaning depends on the kind of object. Objects
// flagged plc_BYKEY skip the kind tests.
static const char* CheckPlacements(const LevelHeader* h)
{
    for (u32 i = 0; i < h->creatureCount; i++) {
        const CreaturePlacement* p = &gCreaturePlacements[i];
        if (!HasNul(p->key, sizeof p->key) || !HasNul(p->anim, sizeof p->anim))
            return "creature placement name not terminated";
        // 0xFFFF stands for no waypoint.
        if (p->waypoint != 0xFFFF && p->waypoint >= h->waypointCount) return "creature placement waypoint out of range";
    }
    for (u32 i = 0; i < h->objectCount; i++) {
        const ObjectPlacement* p = &gObjectPlacements[i];
        if (!HasNul(p->key, sizeof p->key)) return "object placement key not terminated";
        if (!(p->flags & plc_BYKEY) && int(p->flags & plc_KIND) == pkd_KEYLOCK && !HasNul(p->params, sizeof p->params))
            return "key-lock placement name not terminated";
        // For platforms, parameters 4 to 7 are path numbers, and 255 leaves a place empty.
        if (!(p->flags & plc_BYKEY) && int(p->flags & plc_KIND) == pkd_PLATFORM)
            for (int k = 4; k < 8; k++)
                if (p->params[k] != 255 && p->params[k] >= h->platformPathCount)
                    return "platform placement path out of range";
    }
    return nullptr;
}

// Checks the remaining sections, from detail entries to patch cells. It uses the grid size and
// mesh counts established earlier.
static const char* CheckRest(const LevelHeader* h)
{
    u64 detailUse = 0;
    for (u32 i = 0; i < h->cellDetailCount; i++) {
        // Must stay equal to the table in lev_SetupLandscape: the sum tested here is what keeps
        // the offsets made there inside the detail data.
        static const u32 kDetailBytes[] = { 256, 64, 16, 4, 1 };
        u32 type = gCellDetailEntries[2 * i];
        if (type >= 7 && type <= 11) detailUse += kDetailBytes[type - 7];
    }
    if (detailUse > gCellDetailSize) return "cell-detail entries run past the detail data";
    for (u32 i = 0; i < h->waypointCount; i++) {
        const u8* w = reinterpret_cast<const u8*>(gWaypoints) + 24 * i;
        for (int k = 0; k < 4; k++) {
            // Four neighbour numbers from byte 8 of each 24-byte waypoint; 0xFFFF is an unused
            // one.
            u32 n = byt_Get16(w + 8 + 2 * k);
            if (n != 0xFFFF && n >= h->waypointCount) return "waypoint neighbour out of range";
        }
    }
    for (u32 i = 0; i < h->soundEmitterCount; i++)
        if (!HasNul(gSoundEmitterRecords + 56 * i, 32)) return "sound emitter name not terminated";
    u64 cells = u64(gLevelMapRows) * gLevelMapColumns;
    for (u32 i = 0; i < h->objectCellCount; i++)
        if (gObjectCellEntries[2 * i] >= cells) return "object cell entry outside the grid";
    for (u32 i = 0; i < h->cellPatchCount; i++) {
        // start counts words and count counts cells: start 6 with count 2 ends at 24 + 16 = 40
        // bytes, so 5 patch cells are needed. An odd start would take a cell's bits for its
        // position.
        const CellPatch* p = &gCellPatches[i];
        if ((u64(p->start) * 4 + u64(p->count) * 8) > u64(gCellPatchCellCount) * 8 || (p->start & 1))
            return "cell patch outside the patch cells";
    }
    u32 cellMeshes = h->meshBlockCount - h->rigidModelCount;
    for (u32 i = 0; i < gCellPatchCellCount; i++) {
        // The position is a word index into the grid, and a patch writes that word and the next.
        // In a grid of 10 cells, 20 words, 18 is the last one accepted.
        if (u64(gCellPatchCells[2 * i]) + 1 >= 2 * cells) return "patch cell outside the grid";
        // Patch bits end up in the grid, so they obey the same limits as in CheckGrid.
        if ((gCellPatchCells[2 * i + 1] >> 22) > cellMeshes) return "patch cell names a cell mesh that is not there";
        if (((gCellPatchCells[2 * i + 1] >> 12) & 1023) >= h->cellDetailCount)
            return "patch cell names a height pattern that is not there";
    }
    return nullptr;
}

// Looks at the header alone and runs before the large sections are read. Later code relies on it
// for table sizes and for the subtraction that gives the number of cell meshes.
static const char* CheckCounts(const LevelHeader* h)
{
    if (h->rigidModelCount > LEV_MAX_RIGID_MODELS) return "more rigid models than the model table holds";
    if (h->rigidModelCount > h->meshBlockCount) return "more rigid models than mesh blocks";
    if (h->meshBlockCount - h->rigidModelCount > u32(LEV_MAX_CELL_MESHES))
        return "more cell meshes than the mesh table holds";
    if (h->animModelCount > LEV_MAX_ANIM_MODELS) return "more animated models than the model table holds";
    // Model i is paired with set i, so there must be at least as many sets as models.
    if (h->animModelCount > h->modelAnimSetCount) return "an animated model without its animation set";
    return nullptr;
}

// Reads size bytes from the file's current position and returns 1 on success, 0 on failure. It
// takes over the file and closes it on every path. After a failure no level is loaded, not even
// the old one.
int lev_ReadBlob(FILE* file, u32 size)
{
    // Freed before the new block is requested, so the pool need not hold two levels at once.
    lev_FreeBlob();
    if (!file) return 0;
    if (size > LMEM_MAIN_POOL_SIZE) {   // could never be allocated
        fclose(file);
        return 0;
    }
    u8* block = static_cast<u8*>(lmem_Alloc(&gMainPool, size + kAlignSlack, "levelMem"));
    if (!block) {
        fclose(file);
        return 0;
    }
    // Section starts are aligned to the address, not to the block offset.
    u64 base = (4 - (reinterpret_cast<uintptr_t>(block) & 3)) & 3;
    BlobReader r = { file, block, u64(size) + kAlignSlack, base, size, nullptr };

    LevelHeader* h = reinterpret_cast<LevelHeader*>(ReadSection(&r, LEV_HEADER_SIZE, "header"));
    u8* mapSize = ReadSection(&r, 4, "map size");
    // A failed header read leaves h null, so the fault is tested before CheckCounts looks into it.
    const char* fault = r.fault ? r.fault : CheckCounts(h);
    if (!fault) {
        gLevelHeader = h;
        gLevelMapRows = byt_Get16(mapSize);
        gLevelMapColumns = byt_Get16(mapSize + 2);
        gMeshSectionSize = h->meshSectionSize;
        gAnimModelSectionSize = h->animModelSectionSize;
        // From here the order of the calls is the file format: sections carry no tags, and
        // swapping two reads would hand each the other's bytes.
        gMeshBlocks = ReadSection(&r, h->meshSectionSize, "mesh section");
        gAnimModelBlocks = ReadSection(&r, h->animModelSectionSize, "animated-model section");
        gFrameVertices = ReadSection(&r, 8 * u64(h->keyFrameVertexCount), "key-frame vertices");
        gModelNameSection = reinterpret_cast<char*>(ReadSection(&r, 16 * u64(h->rigidModelCount), "model names"));
        gLevelGrid = reinterpret_cast<u32*>(ReadSection(&r, 8 * u64(gLevelMapRows) * gLevelMapColumns, "terrain grid"));
        gLevelLights = ReadSection(&r, 48 * u64(h->lightCount), "lights");
        gCreaturePlacements =
            reinterpret_cast<CreaturePlacement*>(ReadSection(&r, 76 * u64(h->creatureCount), "creature placements"));
        gObjectPlacements =
            reinterpret_cast<ObjectPlacement*>(ReadSection(&r, 96 * u64(h->objectCount), "object placements"));
        gModelAnimSets = ReadSection(&r, 20 * u64(h->modelAnimSetCount), "animation sets");
        gModelAnims = ReadSection(&r, 24 * u64(h->modelAnimCount), "animations");
        gModelFrames = ReadSection(&r, 8 * u64(h->keyFrameCount), "key frames");
        // Its size is stored in front of the data and not in the header; the patch cells below
        // work the same way.
        gCellDetailSize = ReadPrefix(&r, "cell-detail size");
        gCellDetailData = ReadSection(&r, gCellDetailSize, "cell-detail data");
        gCellDetailEntries =
            reinterpret_cast<u32*>(ReadSection(&r, 8 * u64(h->cellDetailCount), "cell-detail entries"));
        gLevelTextures = ReadSection(&r, h->textureNameSectionSize, "texture names");
        gWaypoints = reinterpret_cast<Waypoint*>(ReadSection(&r, 24 * u64(h->waypointCount), "waypoints"));
        gSoundEmitterRecords = ReadSection(&r, 56 * u64(h->soundEmitterCount), "sound emitters");
        gObjectCellEntries =
            reinterpret_cast<u32*>(ReadSection(&r, 8 * u64(h->objectCellCount), "object cell entries"));
        gTriggerZones = reinterpret_cast<TriggerZone*>(ReadSection(&r, 72 * u64(h->triggerZoneCount), "trigger zones"));
        gMaterialNames = reinterpret_cast<char*>(ReadSection(&r, 16 * LEV_MATERIAL_NAMES, "material names"));
        gPlatformPaths = ReadSection(&r, 128 * u64(h->platformPathCount), "platform paths");
        gCellPatches = reinterpret_cast<CellPatch*>(ReadSection(&r, 40 * u64(h->cellPatchCount), "cell patches"));
        gCellPatchCellCount = ReadPrefix(&r, "patch-cell count");
        gCellPatchCells = reinterpret_cast<u32*>(ReadSection(&r, 8 * u64(gCellPatchCellCount), "patch cells"));
        // Optional last section: the model points, then each animation set's first point and count.
        // Bytes that do not make a whole section leave the level without points.
        if (!r.fault && r.left > 0) {
            u32 points = ReadPrefix(&r, "model-point count");
            gModelPoints = reinterpret_cast<ModelPoint*>(ReadSection(&r, 8 * u64(points), "model points"));
            gModelSetPoints =
                reinterpret_cast<ModelSetPoints*>(ReadSection(&r, 4 * u64(h->modelAnimSetCount), "set points"));
            gModelPointCount = int(points);
            if (r.fault) {
                // The section is optional, so its fault is dropped and the three globals are reset
                // together, leaving no pointer to half-read data.
                r.fault = nullptr;
                gModelPoints = nullptr;
                gModelSetPoints = nullptr;
                gModelPointCount = 0;
            }
        }
        fault = r.fault;
    }
    fclose(file);
    if (!fault) {
        // Filled by CheckAnimModels and read by CheckAnimations, so these two must keep their
        // order.
        static u16 vertexCounts[LEV_MAX_ANIM_MODELS];
        fault = CheckMeshes(h);
        if (!fault) fault = CheckAnimModels(h, vertexCounts);
        if (!fault) fault = CheckAnimations(h, vertexCounts);
        if (!fault) fault = CheckTextureNames(h);
        if (!fault) fault = CheckGrid(h);
        if (!fault) fault = CheckPlacements(h);
        if (!fault) fault = CheckRest(h);
    }
    if (fault) {
        printf("lev_ReadBlob: bad level blob (%s)\n", fault);
        // Hands the block to lev_FreeBlob, which then releases it and clears the section pointers
        // set so far.
        gLevelBlob = block;
        lev_FreeBlob();
        return 0;
    }
    gLevelBlob = block;
    gWaypointCount = h->waypointCount;
    gTriggerZoneCount = h->triggerZoneCount;

    if (h->animVertexPoolSize)
        gAnimVertexPool = static_cast<u8*>(lmem_Alloc(&gMainPool, 8u * h->animVertexPoolSize, "AVTXPOOL"));
    // Zone names are cut at 46 characters, so that no name ends in the run-time flag byte.
    for (u32 i = 0; i < h->triggerZoneCount; i++) {
        u8* zone = reinterpret_cast<u8*>(gTriggerZones) + 72 * i;
        // Done after loading because the flag byte shares the record with the name and must start
        // at 0.
        zone[ZONE_NAME_LENGTH] = 0;
        zone[ZONE_FLAG_BYTE] = 0;
    }

    // Rigid-model names and ids: model ids 0.. in the order of the names.
    for (u32 i = 0; i < h->rigidModelCount; i++) {
        gModelNames[i] = gModelNameSection + 16 * i;
        gModelIds[i] = u16(i);
    }
    gModelNames[h->rigidModelCount] = nullptr;
    if (h->rigidModelCount < LEV_MAX_RIGID_MODELS) gModelIds[h->rigidModelCount] = 0;   // the id a failed lookup gives

    // Without texture names the meshes stay unprepared, and for that case FacesUseKnownTextures
    // accepts any index.
    if (h->textureNameCount) {
        if (h->meshSectionSize) ren_LoadMeshes(gMeshBlocks, h->meshBlockCount - h->rigidModelCount, h->rigidModelCount);
        if (h->animModelSectionSize) ren_LoadAnimModels(gAnimModelBlocks, h->animModelCount);
    }
    return 1;
}

// Applies every patch with this name, in file order, so where two touch the same cell the later
// one wins. An unknown name changes nothing.
void lev_ApplyCellPatch(const char* name)
{
    if (!gLevelHeader || !name) return;
    u64 words = 2 * u64(gLevelMapRows) * gLevelMapColumns;
    for (u32 i = 0; i < gLevelHeader->cellPatchCount; i++) {
        const CellPatch* patch = &gCellPatches[i];
        // strncmp stops at the field's width, so a patch name may fill it without a terminator.
        // The length test refuses a longer name that merely begins the same.
        if (strncmp(patch->name, name, sizeof patch->name) != 0 || (strlen(name) > sizeof patch->name)) continue;
        const u32* cell = gCellPatchCells + patch->start;
        for (u32 k = 0; k < patch->count; k++, cell += 2) {
            if (u64(cell[0]) + 1 >= words) continue;
            lev_ApplyPatchCell(cell);
        }
    }
}

// Writes to the grid without a range test: the caller makes sure that the position and the word
// after it lie inside.
void lev_ApplyPatchCell(const u32 cell[2])
{
    const u32 at = cell[0], bits = cell[1] & ~0xFu;
    // Each word keeps its own low four bits and takes the rest from the patch: 0x00C02005 patched
    // with 0x01003007 becomes 0x01003005.
    gLevelGrid[at] = (gLevelGrid[at] & 0xF) | bits;
    gLevelGrid[at + 1] = (gLevelGrid[at + 1] & 0xF) | bits;
}
