// tools/town_cellar.cpp — map 11 of the starting town: the uncle's house and its cellar with the
// combat tutorial and the mother rat.
#include <cstdio>

#include "tools/model_writer.h"
#include "tools/town_writer.h"

namespace {

constexpr u16 kRows = 82, kColumns = 60;
constexpr int kWestWall = 40;   // cells west of this column are rock
constexpr int kDoor3Row = 30, kDoor4Row = 50;
constexpr int kDoorColumn = 49;
constexpr int kWallBase = 8;             // 4096 high: no step climbs it
constexpr i16 kDoorHeight = 4096 / 64;   // a closed door's cell, in units of 64

constexpr i32 Cell(int c) { return c * 2048; }

// A zone over the cells c0..c1 x r0..r1.
TriggerZone Cells(const char* name, int c0, int r0, int c1, int r1)
{
    const i32 min[3] = { Cell(c0), -4096, Cell(r0) }, max[3] = { Cell(c1 + 1), 8192, Cell(r1 + 1) };
    return levw_Zone(name, min, max);
}

// Placements stand at the centre of the cell their position lies in.
CreaturePlacement Named(const char* key, const char* anim, const char* name, i32 x, i32 z)
{
    CreaturePlacement p = levw_Creature(key, anim, x - 1024, 0, z - 1024, 0);
    if (name) std::snprintf(reinterpret_cast<char*>(p.priv), sizeof p.priv, "%s", name);
    return p;
}

ObjectPlacement Thing(const char* key, int kind, const char* name, i32 x, i32 z, u32 flags = 0)
{
    ObjectPlacement p = levw_Object(key, kind, x - 1024, 0, z - 1024, 0);
    if (name) std::snprintf(reinterpret_cast<char*>(p.priv), sizeof p.priv, "%s", name);
    p.flags |= flags;
    return p;
}

// A door in the wall row that only the scripts open, its doorway's three cells raised while it is shut.
ObjectPlacement Door(LevelDesc& level, const char* name, int row)
{
    ObjectPlacement d = Thing("D_DOOR", pkd_DOOR, name, Cell(kDoorColumn) + 1024, Cell(row) + 1024);
    const u16 entry = u16(level.objectCells.size());
    for (int c = kDoorColumn - 1; c <= kDoorColumn + 1; c++) {
        const u32 cell = u32(row) * kColumns + u32(c);
        level.objectCells.push_back({ cell, 0, kDoorHeight });
        level.grid[cell * 2 + 1] |= 0x4;
    }
    d.params[1] = 0;   // no key, no opening as the hero comes near
    d.params[2] = 0;   // shut
    d.params[3] = u8(entry), d.params[4] = u8(entry >> 8);
    d.params[5] = 3, d.params[6] = 0;
    return d;
}

}   // namespace

LevelDesc townw_Cellar()
{
    LevelDesc level;
    level.rows = kRows;
    level.columns = kColumns;
    level.cellMeshes.push_back(levw_FlatCellMesh(-128));
    level.textureNames = { "GRASS_A", "STONE_A" };
    level.materials = { "VOID", "DIRT", "GRASS", "WOOD", "STONE" };
    level.rigidModels.push_back(levw_BoxModel(1024));
    level.modelNames = { "D_DOOR" };
    mdw_AddMotherRat(level);
    // A corridor of stone floor east of the rock, split by two walls into the house with the
    // stairs, the tutorial's room and the mother rat's hall; each wall has a doorway three cells wide.
    for (int z = 0; z < kRows; z++)
        for (int x = 0; x < kColumns; x++) {
            bool doorway = x >= kDoorColumn - 1 && x <= kDoorColumn + 1 && (z == kDoor3Row || z == kDoor4Row);
            bool wall = x < kWestWall || x == kColumns - 1 || z == 0 || z == kRows - 1 ||
                        ((z == kDoor3Row || z == kDoor4Row) && !doorway);
            int base = wall ? kWallBase : 0;
            level.grid.push_back(levw_CellWord(base, 0, 1, 4));
            level.grid.push_back(levw_CellWord(base, 0, 1, 0) | (wall ? 0xA : 0));
        }
    level.cellDetail = Bytes(16, 1);
    level.cellDetailTypes = { 9 };
    // Lamps down the corridor, one of them over the mother rat.
    const int lamps[][2] = { { 49, 8 }, { 49, 40 }, { 49, 66 }, { 54, 75 } };
    for (const auto& lamp : lamps)
        level.lights.push_back({ .type = 0,
                                 .pos = { Cell(lamp[0]), 3072, Cell(lamp[1]) },
                                 .rgb = { 255, 210, 150 },
                                 .outerRange = 10240,
                                 .range = 6144,
                                 .intensity = 4096 });

    // The house: the stairs down from the square (entry 0, facing into the cellar), the door back
    // up at their head, which opens onto the square by day and onto the night square once the
    // compass is found, the uncle and the dagger on the way to the tutorial's door.
    ObjectPlacement entry = Thing("ENTRY", pkd_ENTRY, nullptr, Cell(49) + 1024, Cell(4) + 1024);
    entry.params[0] = 0, entry.params[1] = 1, entry.params[2] = 0x00, entry.params[3] = 0x08;   // heading 2048
    level.objects.push_back(entry);
    level.zones.push_back(Cells("E_UNCLEEXIT", 48, 1, 50, 2));
    level.creatures.push_back(Named("D_UNCLE", "STAND", "DREAMER_RISSEN", Cell(44) + 1024, Cell(8) + 1024));
    level.objects.push_back(Thing("WP_DAGGER", 0, nullptr, Cell(49) + 1024, Cell(14) + 1024));
    level.objects.push_back(Door(level, "TUTORDOOR3", kDoor3Row));
    level.zones.push_back(Cells("E_TUTORDOOR3", 48, 28, 50, 29));

    // The tutorial's room: the zone that starts it just past the door, two quest rats on a ring
    // of path nodes, the door on to the hall and its zone.
    level.zones.push_back(Cells("WD_TUTOR_COMBAT", 47, 32, 51, 33));
    level.zones.push_back(Cells("_TUTOR_COMBAT", kWestWall, kDoor3Row + 1, kColumns - 2, kDoor4Row - 1));
    level.creatures.push_back(Named("D_QRAT", "WALK", nullptr, Cell(45) + 1024, Cell(42) + 1024));
    level.creatures.push_back(Named("D_QRAT", "WALK", nullptr, Cell(53) + 1024, Cell(44) + 1024));
    const struct {
        int c, r;
    } ring[] = { { 44, 36 }, { 54, 36 }, { 54, 46 }, { 44, 46 } };
    for (int i = 0; i < 4; i++)
        level.waypoints.push_back({ .x = u16(Cell(ring[i].c) / 64 + 16),
                                    .y = 0,
                                    .z = u16(Cell(ring[i].r) / 64 + 16),
                                    .unused6 = 0,
                                    .next = { u16((i + 1) % 4), u16((i + 3) % 4), 0xFFFF, 0xFFFF },
                                    .unused16 = {} });
    level.objects.push_back(Door(level, "TUTORDOOR4", kDoor4Row));
    level.zones.push_back(Cells("E_TUTORDOOR4", 48, 48, 50, 49));

    // The hall: the boss's introduction past the door, a fountain, the mother rat where the introduction's
    // camera looks (112640, 157696), facing the way the hero comes, the zone round her where the
    // fight music starts, and the compass that shows once she is dead.
    level.zones.push_back(Cells("WD_ENDBOSS", 47, 52, 51, 53));
    // A healing fountain on the way in: the tutorial's rats leave a level-1 hero few hit points.
    level.objects.push_back(Thing("HEILBRUNNEN", 0, nullptr, Cell(49) + 1024, Cell(56) + 1024));
    CreaturePlacement mother = Named("D_MOTHERRAT", "STAND", "MOTHERRAT 60568", 112640, 157696);
    mother.pitch = 0;   // level
    level.creatures.push_back(mother);
    level.zones.push_back(Cells("W_RAT", 44, 66, kColumns - 2, kRows - 2));
    level.objects.push_back(Thing("COMPASS", 0, "COMPASS", Cell(49) + 1024, Cell(70) + 1024, plc_HIDDEN));
    return level;
}
