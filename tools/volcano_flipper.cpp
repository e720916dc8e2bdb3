// tools/volcano_flipper.cpp — the outer volcano's ball table in the sample data: the raised table
// under the ball's track with its reflectors, the flipper and the start lever, the zones the hero
// turns them from, the platforms the holes start, a lock, a prism and both rams on the way in, and
// the sounds and the guards' lines.
#include <cstring>

#include "regions/volcano/volcano.h"
#include "tools/level_writer.h"
#include "tools/volcano_writer.h"

namespace {

// The table's cells, its edges' points just on it, at ground step 16 (8192).
constexpr int kTableBase = 16;
constexpr int kFirstColumn = 16, kLastColumn = 42, kFirstRow = 21;
constexpr i32 kTableTop = kTableBase * 512;

// A placement stands at its point plus 1024 on x and z: this one at the point itself.
ObjectPlacement At(const char* key, const char* name, const i32 point[3], u16 heading = 0)
{
    ObjectPlacement p = rgnw_Object(key, 0, name, point[0] - 1024, point[1], point[2] - 1024);
    p.rot[1] = heading;
    return p;
}

void RaiseTable(LevelDesc& level)
{
    for (int z = kFirstRow; z < level.rows; z++)
        for (int x = kFirstColumn; x <= kLastColumn && x < level.columns; x++) {
            u32* cell = &level.grid[2 * (size_t(z) * level.columns + size_t(x))];
            cell[0] = (cell[0] & ~(63u << 4)) | u32(kTableBase) << 4;
            cell[1] = (cell[1] & ~(63u << 4)) | u32(kTableBase) << 4;
        }
    levw_WallRaisedCells(level);
}

// The things the map's row of named slots put elsewhere, where the game wants them.
void Move(LevelDesc& level, const char* name, i32 x, i32 y, i32 z)
{
    for (ObjectPlacement& p : level.objects)
        if (std::strcmp(reinterpret_cast<const char*>(p.priv), name) == 0) p.pos[0] = x - 1024, p.pos[1] = y, p.pos[2] = z - 1024;
    for (TriggerZone& t : level.zones)
        if (std::strcmp(t.name, name) == 0) t = rgnw_Zone(name, x, y, z, 1024);
}

}   // namespace

void vlcw_AddBallTable(LevelDesc& level)
{
    RaiseTable(level);
    const i32(*track)[3] = kVolcanoTrackPoints;
    // The reflectors on junctions 0 to 3, turned from the zones by the table's west side.
    const char* const reflectors[4] = { "REFLECT_A", "REFLECT_B", "REFLECT_C", "REFLECT_D" };
    const char* const zones[4] = { "E_REFLECT_A", "E_REFLECT_B", "E_REFLECT_C", "E_REFLECT_D" };
    for (int i = 0; i < 4; i++) {
        const i32* j = track[11 + i];
        Move(level, reflectors[i], j[0], kTableTop, j[2]);
        Move(level, zones[i], 30720, 0, 47104 + 4096 * i);
    }
    Move(level, "E_START", 30720, 0, 63488);
    const i32 lever[3] = { 28672, 0, 63488 };
    level.objects.push_back(At("V_LEVER3", "START", lever));
    // The flipper behind the ball's start, kicking it along -z.
    const i32 flipper[3] = { track[10][0], kTableTop, track[10][2] + 512 };
    level.objects.push_back(At("V_FLIPPER2", "VUL FLIPPER 2", flipper));
    // The platforms the holes start, out east where the camera shows them.
    level.objects.push_back(rgnw_OnPath(level, "V_PLATFORM", "PLATFORM3", 139264, 0, 63488));
    level.objects.push_back(rgnw_OnPath(level, "V_PLATFORM22", "PLATFORM2", 126976, 0, 71680));
    level.objects.push_back(rgnw_OnPath(level, "V_PLATFORM42", "PLATFORM1", 108544, 0, 57344));
    // On the way in: a lock gate, a prism, the ram that waits for the hero and the one that runs.
    const i32 lock[3] = { 8192, 0, 36864 }, prism[3] = { 20480, 0, 36864 };
    const i32 ram[3] = { 20480, 0, 61440 }, ramA[3] = { 12288, 0, 45056 };
    level.objects.push_back(At("V_SCHLEUSE1", "SCHLEUSE", lock));
    level.objects.push_back(At("V_PRISM3", "PRISM", prism));
    level.objects.push_back(At("V_RAMME", "RAMME", ram, 2048));
    level.objects.push_back(At("V_RAMME_A", "RAMME_A", ramA, 1024));
}

void vlcw_AddBallTableSounds(std::vector<SoundDesc>& out)
{
    const u16 r = 22050;
    out.push_back(sndw_Sound("MOVE", sndw_Noise(r, 500, 4000, 1161), r));
    out.push_back(sndw_Sound("BALLHIT", sndw_Tone(r, 700, 90, 9000), r));
    SoundDesc roll = sndw_Sound("ROLL", sndw_Noise(r, 900, 2500, 1162), r);
    roll.loop = 1;
    out.push_back(roll);
    out.push_back(sndw_Sound("BURN", sndw_Noise(r, 700, 5000, 1163), r));
    out.push_back(sndw_Sound("METAL1", sndw_Noise(r, 120, 9000, 1164), r));
}

void vlcw_AddBallTableTexts(DlgEntries& texts)
{
    const DlgEntries lines = {
        { "SHACHGUARD_AS", u"Seven gifts, as the law wants. Let him pass." },
        { "SHACHGUARD2_AS", u"As you say. I open the way." },
        { "SHACHGUARD_AS1", u"And do not come back without news." },
        { "SHACHGUARD2_AS1", u"I go and tell the village a stranger comes." },
        { "SHACHGUARD_AS2", u"Go on, stranger. The village lies beyond." },
    };
    texts.insert(texts.end(), lines.begin(), lines.end());
}
