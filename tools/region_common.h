// tools/region_common.h — what every region's sample level archive holds besides its own maps.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/level_writer.h"
#include "tools/sound_writer.h"
#include "tools/sprite_writer.h"
#include "tools/text_writer.h"

struct RegionLevel {
    std::string member;   // the level archive's member name, without ".LEV"
    LevelDesc level;
};

// A region's level archive: its set name and its levels.
struct RegionArchive {
    std::string set;
    std::vector<RegionLevel> levels;
};

// The archive of that set in the list, added at its end when the list has none yet.
RegionArchive& rgnw_ArchiveOf(std::vector<RegionArchive>& archives, const std::string& set);

// The models the game looks up on every map (the HUD's, the hero's cape, the global object
// types', the melee weapons and the arrow, the spells'), added to a level.
void rgnw_AddCommonModels(LevelDesc& level);
// A region's level archive: each level with the common models, as "<member>.LEV".
Bytes rgnw_LevelArchive(std::vector<RegionLevel> levels);

// A flat map of columns x rows cells at base x 512, walled round, lit over its middle.
LevelDesc rgnw_FlatMap(u16 columns, u16 rows, int base);
// An object placement of that key and kind, named when name is not null.
ObjectPlacement rgnw_Object(const char* key, int kind, const char* name, i32 x, i32 y, i32 z);
// A zone of that name, a square of 2 x half round the point, from 4096 below to 8192 above it.
TriggerZone rgnw_Zone(const char* name, i32 x, i32 y, i32 z, i32 half);
// Entry points 0 to count - 1 in a row along x from (x, y, z), 3072 apart, and the respawn point.
void rgnw_AddEntries(LevelDesc& level, int count, i32 x, i32 y, i32 z);

// What a region writes besides its maps: its own pictures, textures and sounds (each may be null),
// and its texts, rules and speech under its file name.
struct RegionFiles {
    const char* name;   // "CANYON": CANYON.DLG, CANYON.RUL, CANYON.PCK
    void (*addPictures)(TplDesc&, std::vector<AnimSetDesc>&);
    void (*addTextures)(std::vector<SpriteDesc>&, std::vector<AnimTexture>&);
    void (*addSounds)(std::vector<SoundDesc>&);
    DlgEntries (*texts)(const std::string& language);
    Bytes (*rules)();
    Bytes (*speech)();
};
// Every file of a region, named as the game opens them: per set "LEV\<set>.CMP", "GFX\<set>.TPL",
// "GFX\HI\<set>.TPL" and "SFX\<set>.SBK"; then "TXT\TAI\", "TXT\ENG\" <name>.DLG, "RUL\<name>.RUL"
// and "SPC\<name>.PCK".
std::vector<DataFile> rgnw_RegionFiles(std::vector<RegionArchive> archives, const RegionFiles& files);

// A block figure: a sprite set of that name, 16 x 32 texels of one colour, each animation its
// number of frames of the figure.
struct RegionFigure {
    const char* name;
    u8 colour;
    std::vector<std::pair<const char*, u8>> anims;   // name, frames
};
// The figures on 8-bit pages of their own (128 a page), added to the set.
void rgnw_AddFigures(TplDesc& set, std::vector<AnimSetDesc>& sets, const std::vector<RegionFigure>& figures);
// A platform on a short path of its own, from its place 4096 along x and back.
ObjectPlacement rgnw_OnPath(LevelDesc& level, const char* key, const char* name, i32 x, i32 y, i32 z);

// What a name on a sample map is.
enum RegionThing : u8 {
    ZONE,       // 2048 square
    BIG_ZONE,   // 16384 square
    OBJECT,
    HIDDEN,   // an object the scripts show
    CREATURE,
    HIDDEN_CREATURE,
    MARKER,
    PATCH,   // raises the cell under it
    PLATFORM,
    HIDDEN_PLATFORM,
    DOOR,   // opened by the scripts alone
};
struct RegionNamed {
    int map;
    RegionThing thing;
    const char* name;
    const char* key;   // the object, creature or NPC row; null for zones, markers and patches
};
// The list's things of that map in rows of slots across it: 4096 apart from x 4096, the first row at
// z0 and each next one dz further; a patch's cell rises to ground step patchBase.
void rgnw_PlaceNamed(LevelDesc& level, const RegionNamed* list, size_t count, int map, u16 columns, i32 y, i32 z0,
                     i32 dz, int patchBase);
template <size_t N>
inline void rgnw_PlaceNamed(LevelDesc& level, const RegionNamed (&list)[N], int map, u16 columns, i32 y, i32 z0,
                            i32 dz, int patchBase)
{
    rgnw_PlaceNamed(level, list, N, map, columns, y, z0, dz, patchBase);
}
