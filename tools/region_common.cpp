// tools/region_common.cpp — the models every region's levels carry.
#include "tools/region_common.h"

#include <cstdio>
#include <initializer_list>

#include "tools/model_writer.h"
#include "tools/rules_writer.h"
#include "tools/tpl_writer.h"

// Holds the shared steps that turn a region's descriptions into its data files. A level can start
// as the bare walled map of rgnw_FlatMap and be filled by the placing helpers, which work in world
// units of 2048 to a cell. rgnw_RegionFiles then takes the finished levels grouped in archives and
// writes level, texture and sound files for each archive, and text, rules and speech once for the
// region. The common models join a level only in rgnw_LevelArchive, just before it is built, so
// levels handed in should not have them yet.
void rgnw_AddCommonModels(LevelDesc& level)
{
    mdw_AddSampleModels(level);   // the HUD models, the hero's cape, barrels, crates, chests, the rune
    mdw_AddWeaponModels(level);   // the melee weapons and the arrow
    mdw_AddSpellModels(level);    // the spells' missiles, cubes, splinters and shells
}

// Takes the levels by value, as the common models are added to them here. The members keep the
// order of the list.
Bytes rgnw_LevelArchive(std::vector<RegionLevel> levels)
{
    std::vector<ArchiveMember> members;
    for (RegionLevel& r : levels) {
        rgnw_AddCommonModels(r.level);
        members.push_back({ r.member + ".LEV", levw_Build(r.level) });
    }
    return arcw_Build(members);
}

// Clears what the sample town places and keeps its remaining settings. Mind the argument order:
// levw_SampleTown takes rows first, this function columns first.
LevelDesc rgnw_FlatMap(u16 columns, u16 rows, int base)
{
    LevelDesc level = levw_SampleTown(rows, columns);
    level.creatures.clear(), level.objects.clear(), level.zones.clear(), level.patches.clear();
    level.emitters.clear(), level.platformPaths.clear(), level.objectCells.clear(), level.waypoints.clear();
    // Rebuilt row by row with two words a cell, so cell (x, z) starts at word 2 * (z * columns +
    // x). PlaceOne's patches count on this layout.
    level.grid.clear();
    for (int z = 0; z < rows; z++)
        for (int x = 0; x < columns; x++) {
            // The outermost ring of cells; only their second word gets the extra bits 0xA.
            const bool wall = x == 0 || z == 0 || x == columns - 1 || z == rows - 1;
            level.grid.push_back(levw_CellWord(base, 0, 1, 4));
            level.grid.push_back(levw_CellWord(base, 0, 1, 0) | (wall ? 0xA : 0));
        }
    // Keeps one light and moves it to the middle of the map: half of columns * 2048 is columns *
    // 1024. With base 4 its height is 2048 + 4096 = 6144.
    level.lights.resize(1);
    level.lights[0].pos[0] = columns * 1024, level.lights[0].pos[1] = base * 512 + 4096;
    level.lights[0].pos[2] = rows * 1024;
    level.lights[0].outerRange = 65535, level.lights[0].range = 32768;
    level.textureNames = { "STONE_A", "GRASS_A" };
    return level;
}

// A null name leaves priv as levw_Object made it. A longer name is cut to fit, with its
// terminating zero.
ObjectPlacement rgnw_Object(const char* key, int kind, const char* name, i32 x, i32 y, i32 z)
{
    ObjectPlacement p = levw_Object(key, kind, x, y, z, 0);
    if (name) std::snprintf(reinterpret_cast<char*>(p.priv), sizeof p.priv, "%s", name);
    return p;
}

// half applies to x and z only; the height always runs from 4096 below y to 8192 above. A half of
// 1024 makes a zone one cell wide.
TriggerZone rgnw_Zone(const char* name, i32 x, i32 y, i32 z, i32 half)
{
    const i32 min[3] = { x - half, y - 4096, z - half }, max[3] = { x + half, y + 8192, z + half };
    return levw_Zone(name, min, max);
}

// Puts the entries 3072 apart along x, numbered from 0 in params[0], and the respawn point 4096
// further along z from the first. The respawn point is added even when count is 0.
void rgnw_AddEntries(LevelDesc& level, int count, i32 x, i32 y, i32 z)
{
    for (int i = 0; i < count; i++) {
        ObjectPlacement e = levw_Object("ENTRY", pkd_ENTRY, x + 3072 * i, y, z, 0);
        e.params[0] = u8(i);
        level.objects.push_back(e);
    }
    level.objects.push_back(levw_Object("RESPAWN", pkd_RESPAWN, x, y, z + 4096, 0));
}

std::vector<DataFile> rgnw_RegionFiles(std::vector<RegionArchive> archives, const RegionFiles& r)
{
    std::vector<DataFile> out;
    // The levels are moved out of each archive, after which only its set name is used.
    for (RegionArchive& a : archives) {
        out.push_back({ "LEV\\" + a.set + ".CMP", rgnw_LevelArchive(std::move(a.levels)) });
        // The normal and HI texture files come from the same callbacks, so these run twice for
        // each archive and must give consistent results.
        out.push_back({ "GFX\\" + a.set + ".TPL", tplw_Build(spw_LevelSet(false, r.addPictures, r.addTextures)) });
        out.push_back({ "GFX\\HI\\" + a.set + ".TPL", tplw_Build(spw_LevelSet(true, r.addPictures, r.addTextures)) });
        out.push_back({ "SFX\\" + a.set + ".SBK", sndw_BuildBank(sndw_RegionSounds(r.addSounds)) });
    }
    // The files below are named after the region, not the archive set, so there is one group of
    // them however many archives it has.
    const std::string name = r.name;
    for (const char* language : { "TAI", "ENG" })
        out.push_back({ std::string("TXT\\") + language + "\\" + name + ".DLG", dlgw_Build(r.texts(language)) });
    // The town's own rules hold the engine's attacks; every other region gets them here.
    out.push_back({ "RUL\\" + name + ".RUL", rulw_RegionRules(rulw_AddAttacks(r.rules(), rulw_EngineAttacks())) });
    out.push_back({ "SPC\\" + name + ".PCK", r.speech() });
    return out;
}

// Draws each figure as a plain block in a 16x32 slot of a 256x256 page and adds an animation set
// whose frames all show that slot.
void rgnw_AddFigures(TplDesc& d, std::vector<AnimSetDesc>& sets, const std::vector<RegionFigure>& figures)
{
    // Slots count from 0 in each call, so the first figure opens a new page and pages already in d
    // stay untouched.
    int texture = -1, slot = 0;
    for (const RegionFigure& f : figures) {
        // Sixteen figures a row, eight rows a page.
        if (slot % 128 == 0) {
            texture = int(d.pages8.size());
            d.pages8.push_back(Bytes(TPLW_PAGE8, 255));
        }
        // Taken after the push_back above, which may move the pages in memory.
        Bytes& page = d.pages8[size_t(texture)];
        // Slot 20 lies at u 64, v 32; slot 130 is on the second page at u 32, v 0.
        const int u = 16 * (slot % 16), v = 32 * ((slot / 16) % 8);
        slot++;
        // Fills 8x28 pixels, leaving a margin of 255 around the block within its slot.
        for (int y = v + 2; y < v + 30; y++)
            for (int x = u + 4; x < u + 12; x++) page[size_t(y * 256 + x)] = f.colour;
        AnimSetDesc set{ f.name, {}, {} };
        for (const auto& [anim, frames] : f.anims) {
            // The start index is read before the frames are added: animations of 2 and 3 frames
            // start at 0 and 2. It is a u8, so a set's start indices must stay below 256.
            set.anims.push_back({ anim, u8(set.frames.size()), frames, u8(set.anims.size()) });
            for (int i = 0; i < frames; i++) set.frames.push_back(spw_Frame(texture, u8(u), u8(v), 16, 32, 1));
        }
        sets.push_back(set);
    }
}

// Adds the path to the level but only returns the platform; the caller has to put it in
// level.objects.
ObjectPlacement rgnw_OnPath(LevelDesc& level, const char* key, const char* name, i32 x, i32 y, i32 z)
{
    LevelPath path = {};
    // Two points, the second 4096 further along x and carrying the stop command.
    path.x[0] = x, path.y[0] = y, path.z[0] = z;
    path.x[1] = x + 4096, path.y[1] = y, path.z[1] = z;
    path.command[1] = pcm_STOP;
    level.platformPaths.push_back(path);
    ObjectPlacement p = rgnw_Object(key, pkd_PLATFORM, name, x, y, z);
    // Index of the path just added, so this must follow the push_back. Being a u8, it can address
    // 256 paths.
    p.params[4] = u8(level.platformPaths.size() - 1);
    p.params[5] = p.params[6] = p.params[7] = 255;
    return p;
}

// Finds the archive of that set or appends an empty one. A later call that appends can move the
// vector's elements, so the reference should not be kept across calls.
RegionArchive& rgnw_ArchiveOf(std::vector<RegionArchive>& archives, const std::string& set)
{
    for (RegionArchive& a : archives)
        if (a.set == set) return a;
    return archives.emplace_back(RegionArchive{ set, {} });
}

// Adds one named thing to the list of the level that its kind belongs to; the hidden kinds differ
// from their plain ones only by plc_HIDDEN.
static void PlaceOne(LevelDesc& level, const RegionNamed& n, i32 x, i32 y, i32 z, u16 columns, int patchBase)
{
    switch (n.thing) {
    case ZONE: level.zones.push_back(rgnw_Zone(n.name, x, y, z, 1024)); break;
    case BIG_ZONE: level.zones.push_back(rgnw_Zone(n.name, x, y, z, 8192)); break;
    case OBJECT:
    case HIDDEN: {
        ObjectPlacement p = rgnw_Object(n.key, 0, n.name, x, y, z);
        if (n.thing == HIDDEN) p.flags |= plc_HIDDEN;
        level.objects.push_back(p);
        break;
    }
    case DOOR: {
        ObjectPlacement p = rgnw_Object(n.key, pkd_DOOR, n.name, x, y, z);
        p.params[1] = 0;   // no lock, and no opening as the hero comes near
        level.objects.push_back(p);
        break;
    }
    case CREATURE:
    case HIDDEN_CREATURE: {
        CreaturePlacement c = levw_Creature(n.key, "STAND", x, y, z, 0);
        // Unlike in rgnw_Object, the name must not be null here.
        std::snprintf(reinterpret_cast<char*>(c.priv), sizeof c.priv, "%s", n.name);
        if (n.thing == HIDDEN_CREATURE) c.flags |= plc_HIDDEN;
        level.creatures.push_back(c);
        break;
    }
    case MARKER: level.objects.push_back(rgnw_Object("MARKER", pkd_MARKER, n.name, x, y, z)); break;
    case PATCH: {
        // With 32 columns, x 4096 and z 6144 give cell 3 * 32 + 2 = 98, whose first word is 196.
        // columns must therefore match the map's width; y plays no part.
        const u32 cell = u32((z / 2048) * columns + x / 2048);
        level.patches.push_back({ n.name, { cell * 2, levw_CellWord(patchBase, 0, 1, 4) } });
        break;
    }
    case PLATFORM:
    case HIDDEN_PLATFORM: {
        ObjectPlacement p = rgnw_OnPath(level, n.key, n.name, x, y, z);
        if (n.thing == HIDDEN_PLATFORM) p.flags |= plc_HIDDEN;
        level.objects.push_back(p);
        break;
    }
    }
}

// Lays the entries of one map out in rows 4096 apart along x and dz apart along z, starting at x
// 4096 and z0.
void rgnw_PlaceNamed(LevelDesc& level, const RegionNamed* list, size_t count, int map, u16 columns, i32 y, i32 z0,
                     i32 dz, int patchBase)
{
    // 32 columns give 14 places a row, the last at x 57344. Below 6 columns this would be 0 and
    // the divisions by it invalid.
    const int perRow = (columns * 2048 - 8192) / 4096;
    int slot = 0;
    for (size_t i = 0; i < count; i++) {
        const RegionNamed& n = list[i];
        // Entries of other maps use up no slot, so the rows have no gaps; with 14 a row, slot 15
        // lands at x 8192, z0 + dz.
        if (n.map != map) continue;
        const i32 x = 4096 + 4096 * (slot % perRow), z = z0 + dz * (slot / perRow);
        slot++;
        PlaceOne(level, n, x, y, z, columns, patchBase);
    }
}
