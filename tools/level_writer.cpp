// tools/level_writer.cpp — writes level blobs field by field.
#include "tools/level_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "render/model.h"

u32 levw_CellWord(int base, int pattern, int mesh, int material)
{
    return u32(material & 15) | u32(base & 63) << 4 | u32(pattern & 1023) << 12 | u32(mesh & 1023) << 22;
}

static void Vertex(Bytes& out, i16 x, i16 y, i16 z, u8 light, u8 extra)
{
    bw_U16(out, u16(x));
    bw_U16(out, u16(y));
    bw_U16(out, u16(z));
    bw_U8(out, light);
    bw_U8(out, extra);
}

// A cell's top covers its square, the mesh origin at the square's centre.
constexpr i16 kCellLo = -1024, kCellHi = 1024;

static void Tri(Bytes& out)
{
    Vertex(out, kCellLo, 0, kCellLo, 0, 0x34);   // a gouraud textured triangle
    Vertex(out, kCellHi, 0, kCellLo, 0, 0);
    Vertex(out, kCellLo, 0, kCellHi, 0, 0);
    bw_U8(out, 0), bw_U8(out, 0), bw_U16(out, 0);          // uv0, clut
    bw_U8(out, 255), bw_U8(out, 0), bw_U16(out, 0);        // uv1, page = texture 0
    bw_U8(out, 0), bw_U8(out, 255), bw_U16(out, 0x4210);   // uv2, shades 16 (1.0) on each vertex
}

struct QuadCorner {
    i16 x, y, z;
};

// A gouraud textured quad over the whole texture rectangle; corner 3 lies across from corner 0.
static void TexturedQuad(Bytes& out, const QuadCorner (&c)[4], u8 light, u16 texture, u16 shades, u8 faceFlags = 0)
{
    for (int k = 0; k < 4; k++) Vertex(out, c[k].x, c[k].y, c[k].z, light, k == 0 ? 0x3C : k == 1 ? faceFlags : 0);
    bw_U8(out, 0), bw_U8(out, 0), bw_U16(out, 0);            // 32 uv0, clut
    bw_U8(out, 255), bw_U8(out, 0), bw_U16(out, texture);    // 36 uv1, page
    bw_U8(out, 0), bw_U8(out, 255), bw_U16(out, 0);          // 40 uv2, unused
    bw_U8(out, 255), bw_U8(out, 255), bw_U16(out, shades);   // 44 uv3, shades
}

static void Quad(Bytes& out, i16 size, u8 light)
{
    TexturedQuad(out, { { 0, 0, 0 }, { size, 0, 0 }, { 0, 0, size }, { size, 0, size } }, light, 0, 0x8888);
}

Bytes levw_FlatCellMesh(i8 waterLevel)
{
    Bytes out;
    bw_U8(out, 1);
    bw_U8(out, 1);
    bw_U8(out, u8(waterLevel));
    bw_U8(out, 0);
    bw_U32(out, 0);
    bw_U32(out, 0);
    Tri(out);
    TexturedQuad(out,
                 { { kCellLo, 0, kCellLo }, { kCellHi, 0, kCellLo }, { kCellLo, 0, kCellHi }, { kCellHi, 0, kCellHi } },
                 0, 0, 0x8888);   // shades 8 (1.0) on each vertex
    return out;
}

Bytes levw_WaterCellMesh(i8 waterLevel, u16 texture)
{
    Bytes out;
    bw_U8(out, 0);
    bw_U8(out, 1);
    bw_U8(out, u8(waterLevel));
    bw_U8(out, 0);
    bw_U32(out, 0);
    bw_U32(out, 0);
    const i16 y = i16(waterLevel * 256);
    TexturedQuad(out,
                 { { kCellLo, y, kCellLo }, { kCellHi, y, kCellLo }, { kCellLo, y, kCellHi }, { kCellHi, y, kCellHi } },
                 0, texture, 0x8888, mff_RIPPLE | mff_WATERLIT);
    return out;
}

u16 levw_TextureIndex(LevelDesc& level, const char* name)
{
    size_t i = 0;
    while (i < level.textureNames.size() && level.textureNames[i] != name) i++;
    if (i == level.textureNames.size()) level.textureNames.push_back(name);
    return u16(i);
}

Bytes levw_WalledCellMesh(const Bytes& top, const int drops[4])
{
    Bytes out = top;
    // Each wall hangs from one edge of the top, facing out, in the stone texture and a little
    // darker than the top (shade 6 of 8).
    const i16 lo = kCellLo, hi = kCellHi;
    for (int side = 0; side < 4; side++) {
        if (drops[side] <= 0) continue;
        const i16 b = i16(-drops[side] * 512), e = side == 0 || side == 2 ? hi : lo;
        QuadCorner c[4];
        switch (side) {
        case 0: c[0] = { e, b, lo }, c[1] = { e, b, hi }, c[2] = { e, 0, lo }, c[3] = { e, 0, hi }; break;
        case 1: c[0] = { e, b, hi }, c[1] = { e, b, lo }, c[2] = { e, 0, hi }, c[3] = { e, 0, lo }; break;
        case 2: c[0] = { hi, b, e }, c[1] = { lo, b, e }, c[2] = { hi, 0, e }, c[3] = { lo, 0, e }; break;
        default: c[0] = { lo, b, e }, c[1] = { hi, b, e }, c[2] = { lo, 0, e }, c[3] = { hi, 0, e }; break;
        }
        TexturedQuad(out, c, 0, 1, 0x6666);
        out[1]++;
    }
    return out;
}

void levw_WallRaisedCells(LevelDesc& level)
{
    const int rows = level.rows, columns = level.columns;
    const std::vector<u32> grid = level.grid;
    auto height = [&](int x, int z) { return int(grid[size_t(z * columns + x) * 2] >> 4 & 63); };
    auto mesh = [](u32 word) { return int(word >> 22); };
    std::vector<std::pair<std::array<int, 5>, int>> made;   // (top mesh, drops) -> mesh number
    for (int z = 0; z < rows; z++) {
        for (int x = 0; x < columns; x++) {
            const size_t at = size_t(z * columns + x) * 2;
            const int top = mesh(grid[at]);
            if (top == 0 || size_t(top) > level.cellMeshes.size()) continue;
            // +x, -x, +z, -z: how far the neighbour stands below (none beyond the map's edge).
            const int nx[4] = { x + 1, x - 1, x, x }, nz[4] = { z, z, z + 1, z - 1 };
            std::array<int, 5> key = { top, 0, 0, 0, 0 };
            bool walled = false;
            for (int s = 0; s < 4; s++) {
                if (nx[s] < 0 || nz[s] < 0 || nx[s] >= columns || nz[s] >= rows) continue;
                key[size_t(s) + 1] = std::max(0, height(x, z) - height(nx[s], nz[s]));
                walled |= key[size_t(s) + 1] > 0;
            }
            if (!walled) continue;
            auto found = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == key; });
            int number;
            if (found != made.end()) {
                number = found->second;
            } else {
                level.cellMeshes.push_back(levw_WalledCellMesh(level.cellMeshes[size_t(top) - 1], key.data() + 1));
                number = int(level.cellMeshes.size());
                made.push_back({ key, number });
            }
            for (size_t w = at; w < at + 2; w++)
                if (mesh(level.grid[w]) == top) level.grid[w] = (level.grid[w] & 0x3FFFFF) | u32(number) << 22;
        }
    }
}

Bytes levw_BoxModel(i16 half)
{
    Bytes out;
    bw_U16(out, 0);
    bw_U16(out, 1);
    bw_U32(out, 0);
    bw_U32(out, 0);
    bw_U16(out, u16(-half)), bw_U16(out, 0), bw_U16(out, u16(-half)), bw_U16(out, 0);
    bw_U16(out, u16(half)), bw_U16(out, u16(2 * half)), bw_U16(out, u16(half)), bw_U16(out, 0);
    bw_U16(out, u16(half));
    bw_U16(out, 0);
    Quad(out, half, 128);   // in the map's centre light (row 8, column 0), as the other sample models are
    return out;
}

CreaturePlacement levw_Creature(const char* key, const char* anim, i32 x, i32 y, i32 z, u8 group)
{
    CreaturePlacement p = {};
    snprintf(p.key, sizeof p.key, "%s", key);
    snprintf(p.anim, sizeof p.anim, "%s", anim);
    p.group = group;
    p.pos[0] = x, p.pos[1] = y, p.pos[2] = z;
    p.pitch = 1024;
    p.waypoint = 0xFFFF;
    return p;
}

ObjectPlacement levw_Object(const char* key, int kind, i32 x, i32 y, i32 z, u8 group)
{
    ObjectPlacement p = {};
    snprintf(p.key, sizeof p.key, "%s", key);
    p.flags = u32(kind) & plc_KIND;
    p.group = group;
    p.pos[0] = x, p.pos[1] = y, p.pos[2] = z;
    return p;
}

TriggerZone levw_Zone(const char* name, const i32 min[3], const i32 max[3])
{
    TriggerZone z = {};
    snprintf(z.name, ZONE_NAME_SIZE - 1, "%s", name);
    for (int i = 0; i < 3; i++) z.min[i] = min[i], z.max[i] = max[i];
    return z;
}

static void CreatureRecord(Bytes& out, const CreaturePlacement& p)
{
    bw_Name(out, p.key, 16);
    out.insert(out.end(), p.priv, p.priv + 20);
    out.insert(out.end(), p.anim, p.anim + 13);
    bw_U8(out, p.group);
    bw_U8(out, p.unused50[0]), bw_U8(out, p.unused50[1]);
    for (i32 v : p.pos) bw_I32(out, v);
    bw_U32(out, p.flags);
    bw_U16(out, p.pitch), bw_U16(out, p.heading), bw_U16(out, p.roll);
    bw_U16(out, p.waypoint);
}

static void ObjectRecord(Bytes& out, const ObjectPlacement& p)
{
    bw_Name(out, p.key, 16);
    out.insert(out.end(), p.priv, p.priv + 32);
    out.insert(out.end(), p.params, p.params + 24);
    for (i32 v : p.pos) bw_I32(out, v);
    bw_U32(out, p.flags);
    for (u16 v : p.rot) bw_U16(out, v);
    bw_U8(out, p.unused94);
    bw_U8(out, p.group);
}

Bytes levw_Build(const LevelDesc& described, LevelLayout* layout)
{
    // Terrain cells name a height pattern (a cell-detail entry): a level with cells and no
    // patterns gets one flat 1 x 1 pattern.
    LevelDesc level = described;
    if (level.cellDetailTypes.empty() && level.rows && level.columns) {
        level.cellDetail.push_back(0);
        level.cellDetailTypes.push_back(11);
    }
    Bytes mesh, names, textures;
    for (const Bytes& b : level.cellMeshes) bw_Append(mesh, b);
    for (const Bytes& b : level.rigidModels) bw_Append(mesh, b);
    for (const std::string& n : level.modelNames)
        bw_Name(names, n.c_str(), 17), names.pop_back();   // 16 characters, no NUL needed
    for (const std::string& n : level.textureNames) {
        bw_U8(textures, u32(n.size() + 2));
        textures.insert(textures.end(), n.begin(), n.end());
        bw_U8(textures, 0);
    }
    while (textures.size() < 4 * level.textureNames.size() || textures.size() % 4) bw_U8(textures, 0);
    Bytes animModels;
    u32 poolSize = level.animVertexPoolSize;
    for (const Bytes& b : level.animModels) {
        bw_Append(animModels, b);
        if (!level.animVertexPoolSize && b.size() >= 6) poolSize = std::max<u32>(poolSize, u32(b[4] | b[5] << 8));
    }
    u32 modelAnimCount = 0;
    for (const ModelAnimSetDesc& set : level.animSets) modelAnimCount += u32(set.anims.size());
    u32 patchCells = 0;
    for (const CellPatchDesc& p : level.patches) patchCells += u32(p.cells.size() / 2);

    Bytes out;
    bw_Zero(out, 16);
    bw_U32(out, u32(level.rigidModels.size()));
    bw_U16(out, u32(level.cellMeshes.size() + level.rigidModels.size()));
    bw_U16(out, 0);
    bw_U16(out, u32(level.lights.size()));
    bw_U16(out, u32(level.creatures.size()));
    bw_U16(out, u32(level.objects.size()));
    bw_U16(out, modelAnimCount);                // model animations
    bw_U16(out, u32(level.keyFrames.size()));   // key frames
    bw_U16(out, u32(level.platformPaths.size()));
    bw_U16(out, poolSize);   // animated-vertex pool
    bw_U16(out, u32(level.cellDetailTypes.size()));
    bw_U16(out, u32(level.textureNames.size()));
    bw_U16(out, u32(level.waypoints.size()));
    bw_U16(out, 0);
    bw_U16(out, u32(level.animModels.size()));             // animated models
    bw_U16(out, u32(level.keyFrameVertices.size() / 3));   // key-frame vertices
    bw_U16(out, u32(level.animSets.size()));               // animation sets
    bw_U16(out, u32(level.emitters.size()));               // sound emitters
    bw_U16(out, u32(level.objectCells.size()));
    bw_U16(out, u32(level.zones.size()));
    bw_U16(out, u32(level.patches.size()));
    bw_U32(out, u32(mesh.size()));
    bw_U32(out, u32(animModels.size()));
    bw_U32(out, u32(textures.size()));

    LevelLayout l = {};
    l.section[1] = out.size();
    bw_U16(out, level.rows);
    bw_U16(out, level.columns);
    l.section[2] = out.size();
    bw_Append(out, mesh);
    l.section[3] = out.size();
    bw_Append(out, animModels);
    l.section[4] = out.size();
    for (size_t i = 0; i + 2 < level.keyFrameVertices.size(); i += 3) {
        for (int k = 0; k < 3; k++) bw_U16(out, u16(level.keyFrameVertices[i + k]));
        bw_U16(out, 0);
    }
    l.section[5] = out.size();
    bw_Append(out, names);
    l.section[6] = out.size();
    for (size_t i = 0; i < size_t(level.rows) * level.columns * 2; i++)
        bw_U32(out, i < level.grid.size() ? level.grid[i] : 0);
    l.section[7] = out.size();
    for (const LevelLightDesc& g : level.lights) {
        bw_U32(out, g.type);
        bw_U32(out, g.flickerSpeed), bw_I32(out, g.flickerDepth);
        for (i32 v : g.pos) bw_I32(out, v);
        bw_U8(out, g.rgb[0]), bw_U8(out, g.rgb[1]), bw_U8(out, g.rgb[2]), bw_U8(out, 0);
        bw_U8(out, g.rgb[0]), bw_U8(out, g.rgb[1]), bw_U8(out, g.rgb[2]), bw_U8(out, 0);
        bw_U8(out, g.glowRgb[0]), bw_U8(out, g.glowRgb[1]), bw_U8(out, g.glowRgb[2]), bw_U8(out, 0);
        bw_U16(out, g.outerRange), bw_U16(out, g.range);
        bw_U32(out, g.intensity);
        bw_U16(out, g.glowSize), bw_U16(out, g.glowFlags);
    }
    l.section[8] = out.size();
    for (const CreaturePlacement& p : level.creatures) CreatureRecord(out, p);
    l.section[9] = out.size();
    for (const ObjectPlacement& p : level.objects) ObjectRecord(out, p);
    l.section[10] = out.size();
    u32 firstAnim = 0;
    for (const ModelAnimSetDesc& set : level.animSets) {
        bw_Name(out, set.name.c_str(), 16);
        bw_U16(out, firstAnim);
        bw_U16(out, u32(set.anims.size()));
        firstAnim += u32(set.anims.size());
    }
    l.section[11] = out.size();
    for (const ModelAnimSetDesc& set : level.animSets)
        for (const ModelAnimDesc& a : set.anims) {
            bw_Name(out, a.name.c_str(), 18);
            bw_U16(out, a.firstFrame);
            bw_U8(out, a.frameCount);
            bw_U8(out, 0);
            bw_U16(out, a.next);
        }
    l.section[12] = out.size();
    for (const KeyFrameDesc& f : level.keyFrames) {
        bw_U32(out, f.vertexOffset);
        bw_U16(out, f.duration);
        bw_U16(out, f.event);
    }
    l.section[13] = out.size();
    bw_U32(out, u32(level.cellDetail.size()));
    bw_Append(out, level.cellDetail);
    l.section[14] = out.size();
    for (u32 type : level.cellDetailTypes) bw_U32(out, type), bw_U32(out, 0);
    l.section[15] = out.size();
    bw_Append(out, textures);
    l.section[16] = out.size();
    for (const Waypoint& w : level.waypoints) {
        bw_U16(out, w.x), bw_U16(out, w.y), bw_U16(out, w.z), bw_U16(out, 0);
        for (u16 n : w.next) bw_U16(out, n);
        bw_Zero(out, 8);
    }
    l.section[17] = out.size();
    for (const SoundEmitterDesc& e : level.emitters) {
        bw_Name(out, e.sound.c_str(), 32);
        for (i32 v : e.pos) bw_I32(out, v);
        bw_U16(out, e.delayBase), bw_U16(out, e.delaySpread);
        bw_U16(out, u16(e.pitchBase)), bw_U16(out, u16(e.pitchSpread));
        bw_U8(out, u8(e.volumeBase)), bw_U8(out, u8(e.volumeSpread));
        bw_Zero(out, 2);
    }
    l.section[18] = out.size();
    for (const ObjectCellDesc& c : level.objectCells)
        bw_U32(out, c.cell), bw_U16(out, u16(c.value)), bw_U16(out, u16(c.height));
    l.section[19] = out.size();
    for (const TriggerZone& z : level.zones) {
        out.insert(out.end(), z.name, z.name + ZONE_NAME_SIZE);
        for (i32 v : z.min) bw_I32(out, v);
        for (i32 v : z.max) bw_I32(out, v);
    }
    l.section[20] = out.size();
    for (int i = 0; i < LEV_MATERIAL_NAMES; i++)
        bw_Name(out, i < int(level.materials.size()) ? level.materials[i].c_str() : "VOID", 16);
    l.section[21] = out.size();
    for (const LevelPath& path : level.platformPaths) {
        for (i32 v : path.x) bw_I32(out, v);
        for (i32 v : path.y) bw_I32(out, v);
        for (i32 v : path.z) bw_I32(out, v);
        for (u32 v : path.command) bw_U32(out, v);
    }
    l.section[22] = out.size();
    u32 start = 0;
    for (const CellPatchDesc& p : level.patches) {
        bw_Name(out, p.name.c_str(), 32);
        bw_U32(out, u32(p.cells.size() / 2));
        bw_U32(out, start);
        start += u32(p.cells.size());   // in 4-byte units
    }
    l.patchCellCountAt = out.size();
    bw_U32(out, patchCells);
    for (const CellPatchDesc& p : level.patches)
        for (size_t i = 0; i + 1 < p.cells.size(); i += 2) bw_U32(out, p.cells[i]), bw_U32(out, p.cells[i + 1]);
    // The model points, only when a set has some: the point list, then each set's first and count.
    u32 points = 0;
    for (const ModelAnimSetDesc& set : level.animSets) points += u32(set.points.size());
    if (points) {
        bw_U32(out, points);
        for (const ModelAnimSetDesc& set : level.animSets)
            for (const ModelPointDesc& p : set.points)
                bw_U16(out, u16(p.x)), bw_U16(out, u16(p.y)), bw_U16(out, u16(p.z)), bw_U16(out, p.flags);
        u32 first = 0;
        for (const ModelAnimSetDesc& set : level.animSets) {
            bw_U16(out, first);
            bw_U16(out, u32(set.points.size()));
            first += u32(set.points.size());
        }
    }
    if (layout) *layout = l;
    return out;
}

constexpr i32 kGround = 128;   // the flat cells' height, where crates stand

ObjectPlacement levw_CellCrate(LevelDesc& level, const char* key, i32 x, i32 y, i32 z, const char* content)
{
    ObjectPlacement crate = levw_Object(key, pkd_CRATE, x, y, z, 0);
    if (content) snprintf(reinterpret_cast<char*>(crate.params), 16, "%s", content);
    const int cx = ((x + 1024) >> 11) - 1, cz = ((z + 1024) >> 11) - 1;
    const u32 cell = u32(cz) * level.columns + u32(cx);
    if (cx >= 0 && cz >= 0 && cx < level.columns && cz < level.rows) {
        crate.params[16] = u8(level.objectCells.size());
        crate.params[18] = 1;
        level.objectCells.push_back({ cell, 0, 1536 / 64 });
        level.grid[cell * 2 + 1] |= 0x4;
    }
    return crate;
}

LevelDesc levw_SampleTown(u16 rows, u16 columns)
{
    LevelDesc level;
    level.rows = rows;
    level.columns = columns;
    level.cellMeshes.push_back(levw_FlatCellMesh(-128));
    level.cellMeshes.push_back(levw_FlatCellMesh(2));
    level.rigidModels.push_back(levw_BoxModel(512));
    level.modelNames = { "BARREL" };
    level.textureNames = { "GRASS_A", "STONE_A" };
    level.materials = { "VOID", "DIRT", "GRASS", "WOOD", "STONE", "WATER", "SAND_DRY", "MARBLE", "GRASS_HEAD_40" };
    // Flat in the west half, hills rising to the east; a pond in one corner; east of the first entry
    // point a patch under a low ceiling, where a jump is cut short.
    for (int z = 0; z < rows; z++) {
        for (int x = 0; x < columns; x++) {
            // The hills rise over eight columns from the middle of a small map; a large one stays flat beyond.
            const int hillStart = columns / 2 < 8 ? columns / 2 : 8, hillEnd = columns <= 16 ? columns : 16;
            int hill = x < hillStart || x >= hillEnd ? 0 : ((x - hillStart) * (z % 8 < 4 ? z % 8 : 8 - z % 8)) / 2;
            int pond = x < 3 && z < 3;
            int lowCeiling = x >= 4 && x <= 6 && z >= 2 && z <= 4;
            int material = pond ? 5 : hill ? 1 : lowCeiling ? 8 : 2;
            int mesh = pond ? 2 : 1;
            u32 word = levw_CellWord(hill, 0, mesh, material);
            // The border ring is a wall that creatures do not enter either.
            u32 second =
                levw_CellWord(hill, 0, mesh, 0) | (x == 0 || z == 0 || x == columns - 1 || z == rows - 1 ? 0xA : 0);
            level.grid.push_back(word);
            level.grid.push_back(second);
        }
    }
    level.cellDetail = Bytes(16, 1);   // one 4 x 4 detail grid
    level.cellDetailTypes = { 9 };
    level.lights.push_back({ .type = 0,
                             .pos = { 16384, 2048, 16384 },
                             .rgb = { 255, 200, 120 },
                             .outerRange = 8192,
                             .range = 4096,
                             .intensity = 4096 });
    // A burning torch by the entry (fire particles and a flickering glow) and a floating magic light
    // over the pond that sends up blobs.
    level.lights.push_back({ .type = 3,
                             .pos = { 8192, 1024, 10240 },
                             .rgb = { 255, 160, 60 },
                             .outerRange = 6144,
                             .range = 2048,
                             .intensity = 4096,
                             .flickerSpeed = 256,
                             .flickerDepth = -1024,
                             .glowRgb = { 200, 120, 40 },
                             .glowSize = 768,
                             .glowFlags = 0x5 });
    level.lights.push_back({ .type = 5,
                             .pos = { 4096, 1536, 4096 },
                             .rgb = { 80, 160, 255 },
                             .outerRange = 4096,
                             .range = 1024,
                             .intensity = 4096,
                             .glowRgb = { 60, 120, 200 },
                             .glowSize = 640,
                             .glowFlags = 0x9 });
    level.creatures.push_back(levw_Creature("TOWNSFOLK", "STAND", 10240, 0, 10240, 0));
    // A rat in the way from the first entry point.
    level.creatures.push_back(levw_Creature("D_RAT", "WALK", 9216, 0, 8192, 0));
    ObjectPlacement entry0 = levw_Object("ENTRY", pkd_ENTRY, 6144, 0, 6144, 0);
    entry0.params[0] = 0;
    ObjectPlacement entry1 = levw_Object("ENTRY", pkd_ENTRY, 20480, 0, 8192, 0);
    entry1.params[0] = 1, entry1.params[1] = 1, entry1.params[2] = 0x00, entry1.params[3] = 0x04;   // heading 1024
    level.objects = { entry0, entry1, levw_Object("RESPAWN", pkd_RESPAWN, 8192, 0, 8192, 0),
                      levw_Object("BARREL", 0, 12288, kGround, 4096, 1),
                      // Pickups near the first entry point that the town's story leaves alone.
                      levw_Object("GOLDCOIN", 0, 7168, 0, 7680, 1), levw_Object("HEAL_POTION", 0, 8704, 0, 6144, 1) };
    // By the first entry point: a magic torch that the welcome lights, a healing fountain and a
    // green crystal circling over the grass.
    ObjectPlacement torch = levw_Object("H_MAGTORCH", 0, 5120, 1024, 7680, 0);
    snprintf(reinterpret_cast<char*>(torch.priv), sizeof torch.priv, "%s", "TOWN_TORCH");
    level.objects.push_back(torch);
    level.objects.push_back(levw_Object("HEILBRUNNEN", 0, 3072, 0, 7168, 0));
    level.objects.push_back(levw_Object("CRYSTAL_GREEN", 0, 8192, 1536, 5120, 0));
    // Under the torch a container holding a potion, whose cell stands at its top while it is there,
    // and a chest holding a coin.
    level.objects.push_back(levw_CellCrate(level, "CRATE", 7168, kGround, 9216, "HEAL_POTION"));
    ObjectPlacement chest = levw_Object("CHEST", pkd_CRATE, 9216, 0, 11264, 0);
    snprintf(reinterpret_cast<char*>(chest.params), 16, "%s", "GOLDCOIN");
    level.objects.push_back(chest);
    // A dagger on the demo's way back to the rat, which the hero takes up and strikes with.
    level.objects.push_back(levw_Object("WP_DAGGER", 0, 11264, 0, 6400, 1));
    // Two crates to push, standing on the ground (the flat cells lie at height 128): one on the flat ground ahead of the first entry point, which the demo
    // pushes a cell on, and one with the first hill's slope east of it, where it cannot go.
    level.objects.push_back(levw_CellCrate(level, "CRATE_DRAG", 8192, kGround, 4096, nullptr));
    level.objects.push_back(levw_CellCrate(level, "CRATE_DRAG", 18432, kGround, 8192, nullptr));
    // Birds over the hills now and then, and the fountain by the pond.
    level.emitters.push_back({ .sound = "AMB_BIRD",
                               .pos = { 24576, 4096, 16384 },
                               .delayBase = 2500,
                               .delaySpread = 2000,
                               .pitchBase = 3584,
                               .pitchSpread = 1024,
                               .volumeBase = 90,
                               .volumeSpread = 30 });
    level.emitters.push_back({ .sound = "AMB_FOUNTAIN", .pos = { 4096, 0, 4096 } });
    // The path net: the walkers' two-node path (slots 0 and 1), and a ring over the flat west half
    // through which creatures chase, roam and flee (units of 64).
    const struct {
        u16 x, z, next[4];
    } nodes[] = {
        { 160, 160, { 1, 0xFFFF, 2, 5 } },      { 320, 160, { 0xFFFF, 0, 0xFFFF, 0xFFFF } },
        { 64, 224, { 0, 3, 5, 0xFFFF } },       { 96, 384, { 2, 4, 0xFFFF, 0xFFFF } },
        { 224, 384, { 3, 5, 0xFFFF, 0xFFFF } }, { 224, 224, { 4, 2, 0, 0xFFFF } },
    };
    for (const auto& n : nodes)
        level.waypoints.push_back({ .x = n.x,
                                    .y = 0,
                                    .z = n.z,
                                    .unused6 = 0,
                                    .next = { n.next[0], n.next[1], n.next[2], n.next[3] },
                                    .unused16 = {} });
    i32 zmin[3] = { 2048, -4096, 2048 }, zmax[3] = { 6144, 8192, 6144 };
    level.zones.push_back(levw_Zone("W_START", zmin, zmax));
    // A few steps south of the first entry point, so the hero walks into it.
    const i32 welcomeMin[3] = { 5120, -4096, 11264 }, welcomeMax[3] = { 7168, 8192, 13312 };
    level.zones.push_back(levw_Zone("WDT_TOWN_WELCOME", welcomeMin, welcomeMax));
    const i32 signMin[3] = { 12288, -4096, 4096 }, signMax[3] = { 14336, 8192, 6144 };
    level.zones.push_back(levw_Zone("ET_TOWN_SIGN#TOWN_SIGN_AGAIN", signMin, signMax));
    const i32 doorMin[3] = { 29696, -4096, 14336 }, doorMax[3] = { 31744, 8192, 18432 };
    level.zones.push_back(levw_Zone("WJ_1_2_0_90", doorMin, doorMax));
    // Where the mayor welcomes the hero, the magic torch beside him lights.
    level.zones.push_back(levw_Zone("WA_TOWN_TORCH", welcomeMin, welcomeMax));
    // Raises the middle row of cells to base height 4 (both words of each cell).
    CellPatchDesc bridge{ "BRIDGE_UP", {} };
    for (int x = 4; x < 8 && x < columns; x++)
        bridge.cells.push_back(u32(((rows / 2) * columns + x) * 2)), bridge.cells.push_back(levw_CellWord(4, 0, 0, 0));
    level.patches.push_back(bridge);
    // A lava vent on the flat ground south of the entry, and the town's wooden lift on a path out
    // over the hills and back (it appears once the town's object table has its row).
    level.objects.push_back(levw_Object("LAVAERUPTION", 0, 10240, 0, 14336, 0));
    // Round where the hero takes up the dagger a bomb raises the row of the bridge, and east of the
    // first entry point stands a grapple post for the claw.
    const i32 blastMin[3] = { 8192, -4096, 3072 }, blastMax[3] = { 14336, 8192, 9728 };
    level.zones.push_back(levw_Zone("BX_BRIDGE_UP", blastMin, blastMax));
    level.objects.push_back(levw_Object("POLDER", 0, 14336, 0, 10240, 0));
    // Far south-east, out of the demo's early view: the fireball's book and a mana fountain, which
    // the demo walks over before it casts.
    level.objects.push_back(levw_Object("SP_FIREBALL", 0, 16128, 0, 13824, 1));
    level.objects.push_back(levw_Object("MANABRUNNEN", 0, 17408, 0, 16128, 0));
    LevelPath lift = {};
    const i32 liftPoints[3][2] = { { 13312, 4096 }, { 17408, 4096 }, { 17408, 8192 } };
    for (int i = 0; i < 3; i++) lift.x[i] = liftPoints[i][0], lift.z[i] = liftPoints[i][1];
    lift.command[0] = pcm_WAITHERO;
    level.platformPaths.push_back(lift);
    ObjectPlacement platform = levw_Object("D_ELEVATOR", pkd_PLATFORM, 12288, 0, 3072, 0);
    platform.params[4] = 0, platform.params[5] = platform.params[6] = platform.params[7] = 255;
    level.objects.push_back(platform);
    return level;
}

LevelDesc levw_SampleHouse()
{
    LevelDesc house = levw_SampleTown(8, 8);
    house.creatures.clear();
    house.patches.clear();
    const i32 exitMin[3] = { 12288, -4096, 1024 }, exitMax[3] = { 14336, 8192, 4096 };
    house.zones = { levw_Zone("WJ_1_1_1_270", exitMin, exitMax) };
    house.emitters.clear();
    // The town's polder, spell book, fountain and crates to push stay in the town.
    for (const char* key : { "POLDER", "SP_FIREBALL", "MANABRUNNEN", "CRATE_DRAG" })
        std::erase_if(house.objects, [key](const ObjectPlacement& p) { return std::strcmp(p.key, key) == 0; });
    for (ObjectPlacement& p : house.objects)
        if ((p.flags & plc_KIND) == pkd_ENTRY && p.pos[0] > 8 * 2048 - 4096) p.pos[0] = 10240;
    return house;
}
