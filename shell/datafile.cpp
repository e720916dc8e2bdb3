// shell/datafile.cpp — data files from the installation folder or the CD, CMP archives, the map
// tables and the load of a map's files.
#include "shell/datafile.h"

#include <cstring>

#include "audio/sound.h"
#include "compat/file.h"
#include "foundation/bytes.h"
#include "regions/common/region.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/texture.h"
#include "shell/app.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"
#include "shell/rules.h"
#include "shell/settings.h"
#include "ui/font.h"
#include "ui/text.h"
#include "world/respawn.h"

i32 gRegionNumber = 1;
i32 gMapNumber = 5;
const char* gRegionNames[REGION_COUNT + 1] = {
    nullptr, "DREAMER", "STEAMER", "THEHIVE", "FOREST", "CANYON", "TOWER", "VULCANO", "RUINS",
};
const char* const gTextFolders[LANGUAGE_COUNT] = {"GER", "ENG", "FRA", "ITA", "SPA", "NL", "JAP", "KOR", "TAI", "CHI"};
const char* const gKeyTextureNames[LANGUAGE_COUNT] = {
    "GERMAN", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH", "ENGLISH",
};
MapEntry* gCurrentMapEntry;
MapScreenEntry* gMapScreen;

// Shared buffers of every load.
static char sPath[DAT_PATH_SIZE];
static char sMemberName[DAT_PATH_SIZE];
static u8 sDirectory[CMP_DIRECTORY_SIZE];
static u8 sCopyBuffer[DAT_COPY_BLOCK];

// Where a row names no music the music list fills it in; lighting presets, weather and skies
// follow the kind of map (outdoors, interiors, caves).
static MapEntry kRegion1Maps[] = {
    { .mapNumber = "1", .group = 1, .keptSlot = 0, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER", .mapScreenKey = nullptr, .music = "DREAMERTOWN", .lightPreset1 = "SUNNY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "GREEN" },
    { .mapNumber = "2", .group = 1, .keptSlot = 1, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_HAUS1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_IN_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "3", .group = 1, .keptSlot = 2, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_HAUS2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_IN_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "4", .group = 1, .keptSlot = 3, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_HAUS3", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_IN_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "5", .group = 1, .keptSlot = 4, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_MUTTER", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_IN_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "6", .group = 1, .keptSlot = 5, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_SCHULE", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_IN_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "7", .group = 1, .keptSlot = 6, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_WEIN", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_IN_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "8", .group = 1, .keptSlot = 7, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_GASTHAUS", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_IN_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "9", .group = 1, .keptSlot = 8, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_BIBLIOTHEK", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_IN_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "10", .group = 1, .keptSlot = 9, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_RAT", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_IN_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "11", .group = 1, .keptSlot = 10, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_TUTORIAL", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_CELLAR", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "12", .group = 2, .keptSlot = 11, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER", .mapScreenKey = nullptr, .music = "DREAMERSTORM", .lightPreset1 = "DREAMERNIGHT", .lightPreset2 = nullptr, .weather = "RAINSTORM", .sky = "GREY" },
    { .mapNumber = "13", .group = 1, .keptSlot = 12, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "DREAMER", .soundBank = nullptr, .levelMember = "DREAMER_DOEDEL", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DREAMER_IN_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
};

static MapEntry kRegion2Maps[] = {
    { .mapNumber = "1", .group = 1, .keptSlot = 0, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CRYPT", .soundBank = nullptr, .levelMember = "CRYPT_A", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "ST_CRYPT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "2", .group = 1, .keptSlot = 1, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CRYPT", .soundBank = nullptr, .levelMember = "CRYPT_B", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "ST_CRYPT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "3", .group = 1, .keptSlot = 2, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CRYPT", .soundBank = nullptr, .levelMember = "CRYPT_C", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "ST_CRYPT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "4", .group = 1, .keptSlot = 3, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "ST_MINE", .soundBank = nullptr, .levelMember = "STEAMER_MINE_1_A", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "ST_MINE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "5", .group = 1, .keptSlot = 4, .reverb = 0, .fallDeathHeight = -12902, .setName = "ST_MINE", .soundBank = nullptr, .levelMember = "STEAMER_MINE_1_B", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "ST_MINE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "6", .group = 1, .keptSlot = 5, .reverb = 0, .fallDeathHeight = -12902, .setName = "ST_MINE", .soundBank = nullptr, .levelMember = "STEAMER_MINE_1_C", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "ST_MINE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "7", .group = 1, .keptSlot = 6, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "ST_MINE", .soundBank = nullptr, .levelMember = "STEAMER_MINE_1_D", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "ST_MINE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "8", .group = 1, .keptSlot = 7, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_A", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OUTER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLUE_SKY" },
    { .mapNumber = "9", .group = 1, .keptSlot = 8, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_B", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OUTER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLUE_SKY" },
    { .mapNumber = "10", .group = 1, .keptSlot = 9, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_CD", .soundBank = nullptr, .levelMember = "STEAMER_C", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OUTER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLUE_SKY" },
    { .mapNumber = "11", .group = 1, .keptSlot = 10, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_CD", .soundBank = nullptr, .levelMember = "STEAMER_D", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OUTER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLUE_SKY" },
    { .mapNumber = "12", .group = 2, .keptSlot = 7, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_A", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OUTER_ST_NIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "GREY" },
    { .mapNumber = "13", .group = 2, .keptSlot = 8, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_B", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OUTER_ST_NIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "GREY" },
    { .mapNumber = "14", .group = 2, .keptSlot = 9, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_CD", .soundBank = nullptr, .levelMember = "STEAMER_C", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OUTER_ST_NIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "GREY" },
    { .mapNumber = "15", .group = 2, .keptSlot = 10, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_CD", .soundBank = nullptr, .levelMember = "STEAMER_D", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OUTER_ST_NIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "GREY" },
    { .mapNumber = "16", .group = 1, .keptSlot = 11, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_HAUS1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "INNER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "17", .group = 1, .keptSlot = 12, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_HAUS2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "INNER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "18", .group = 1, .keptSlot = 13, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_HAUS3", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "INNER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "19", .group = 1, .keptSlot = 14, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_VATER", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "INNER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "20", .group = 1, .keptSlot = 15, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_SCHMIED", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "INNER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "21", .group = 1, .keptSlot = 16, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_GASTHAUS", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "INNER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "22", .group = 1, .keptSlot = 17, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_MIENER", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "INNER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "23", .group = 1, .keptSlot = 18, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "STEAM_AB", .soundBank = nullptr, .levelMember = "STEAMER_HAUS4", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "INNER_ST_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
};

static MapEntry kRegion3Maps[] = {
    { .mapNumber = "1", .group = 1, .keptSlot = 0, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "THEHIVE", .soundBank = nullptr, .levelMember = "HIVE_1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DARKHIVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "2", .group = 1, .keptSlot = 1, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "THEHIVE", .soundBank = nullptr, .levelMember = "HIVE_2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DARKHIVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "3", .group = 1, .keptSlot = 2, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "THEHIVE", .soundBank = nullptr, .levelMember = "HIVE_3_A", .mapScreenKey = "HIVE_3", .music = nullptr, .lightPreset1 = "DARKHIVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "4", .group = 1, .keptSlot = 3, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "THEHIVE", .soundBank = nullptr, .levelMember = "HIVE_3_B", .mapScreenKey = "HIVE_3", .music = nullptr, .lightPreset1 = "DARKHIVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "5", .group = 1, .keptSlot = 4, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "THEHIVE2", .soundBank = nullptr, .levelMember = "HIVE_4_A", .mapScreenKey = "HIVE_4", .music = nullptr, .lightPreset1 = "OLDHIVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "6", .group = 1, .keptSlot = 5, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "THEHIVE2", .soundBank = nullptr, .levelMember = "HIVE_4_B", .mapScreenKey = "HIVE_4", .music = nullptr, .lightPreset1 = "OLDHIVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "7", .group = 1, .keptSlot = 6, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "THEHIVE2", .soundBank = nullptr, .levelMember = "HIVE_5_A", .mapScreenKey = "HIVE_5", .music = nullptr, .lightPreset1 = "OLDHIVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "8", .group = 1, .keptSlot = 7, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "THEHIVE2", .soundBank = nullptr, .levelMember = "HIVE_5_B", .mapScreenKey = "HIVE_5", .music = nullptr, .lightPreset1 = "OLDHIVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "9", .group = 1, .keptSlot = 8, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "THEHIVE2", .soundBank = nullptr, .levelMember = "HIVE_6_A", .mapScreenKey = "HIVE_6", .music = nullptr, .lightPreset1 = "OLDHIVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "10", .group = 1, .keptSlot = 9, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "THEHIVE2", .soundBank = nullptr, .levelMember = "HIVE_6_B", .mapScreenKey = "HIVE_6", .music = nullptr, .lightPreset1 = "OLDHIVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
};

static MapEntry kRegion4Maps[] = {
    { .mapNumber = "1", .group = 1, .keptSlot = 0, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = "FAIRYVILLAGE", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_OUT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_GREEN" },
    { .mapNumber = "2", .group = 1, .keptSlot = 1, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FTOWNS", .soundBank = nullptr, .levelMember = "FAIRYTOWN", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FTOWN_OUT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_GREEN" },
    { .mapNumber = "3", .group = 1, .keptSlot = 2, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FFOREST", .soundBank = nullptr, .levelMember = "FAIRYENTRANCE", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "WOODLIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_FOG" },
    { .mapNumber = "4", .group = 1, .keptSlot = 3, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FFOREST", .soundBank = nullptr, .levelMember = "FAIRYMEADOW", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FOREST_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_GREEN" },
    { .mapNumber = "5", .group = 1, .keptSlot = 4, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FFCAMP", .soundBank = nullptr, .levelMember = "FAIRYBARRACKS", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "WOODLIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_EVENING" },
    { .mapNumber = "6", .group = 1, .keptSlot = 5, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FFOREST", .soundBank = nullptr, .levelMember = "FAIRYBRIDGE", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "WOODLIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_FOG" },
    { .mapNumber = "7", .group = 1, .keptSlot = 6, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FTOWNS", .soundBank = nullptr, .levelMember = "FTOWN_BUILD1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FTOWN_IN", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "8", .group = 1, .keptSlot = 7, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FTOWNS", .soundBank = nullptr, .levelMember = "FTOWN_BUILD2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FTOWN_IN", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "9", .group = 1, .keptSlot = 8, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FTOWNS", .soundBank = nullptr, .levelMember = "BUILD_WINTER", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FTOWN_IN", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "10", .group = 1, .keptSlot = 9, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FRACE", .soundBank = nullptr, .levelMember = "FRACE", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FOREST_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_GREEN" },
    { .mapNumber = "11", .group = 1, .keptSlot = 10, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FTOWNS", .soundBank = nullptr, .levelMember = "BUILD_SPRING", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FTOWN_IN", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "12", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FTOWNS", .soundBank = nullptr, .levelMember = "FAIRYTOWN1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FTOWN_OUT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_GREEN" },
    { .mapNumber = "13", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_OUT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_GREEN" },
    { .mapNumber = "14", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_OUT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_GREEN" },
    { .mapNumber = "15", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_OUT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_GREEN" },
    { .mapNumber = "16", .group = 1, .keptSlot = 11, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = "FVILLAGE_HAUS1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_IN", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "17", .group = 1, .keptSlot = 12, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = "FVILLAGE_HAUS2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_IN", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "18", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_OUT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_GREEN" },
    { .mapNumber = "19", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_OUT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_GREEN" },
    { .mapNumber = "20", .group = 1, .keptSlot = 13, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = "FVILLAGE_KELLER", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_IN", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "21", .group = 1, .keptSlot = 14, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = "FVILLAGE_HAFNER", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_IN", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "22", .group = 1, .keptSlot = 15, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = "FVILLAGE_MEISTER", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_IN", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "23", .group = 1, .keptSlot = 16, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FVILLAGE", .soundBank = nullptr, .levelMember = "FVILLAGE_SCHNITZER", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "FVILL_IN", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "24", .group = 1, .keptSlot = 17, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FFOREST", .soundBank = nullptr, .levelMember = "FAIRYSTONEHENGE", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "WOODLIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_FOG" },
    { .mapNumber = "25", .group = 1, .keptSlot = 18, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "FFOREST", .soundBank = nullptr, .levelMember = "FAIRYWINTER", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "MOONSHADE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "WHITE" },
    { .mapNumber = "26", .group = 1, .keptSlot = 19, .reverb = 0, .fallDeathHeight = -3891, .setName = "DFOREST", .soundBank = nullptr, .levelMember = "DFOREST1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "WOODLIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_FOG" },
    { .mapNumber = "27", .group = 1, .keptSlot = 20, .reverb = 0, .fallDeathHeight = -3891, .setName = "DFOREST", .soundBank = nullptr, .levelMember = "DFOREST2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "WOODLIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_FOG" },
    { .mapNumber = "28", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = -3891, .setName = "DFOREST", .soundBank = nullptr, .levelMember = "DFOREST3", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "WOODLIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_FOG" },
    { .mapNumber = "29", .group = 1, .keptSlot = 21, .reverb = 0, .fallDeathHeight = -3891, .setName = "DFOREST", .soundBank = nullptr, .levelMember = "IFOREST", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "WOODLIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "FOREST_FOG" },
};

static MapEntry kRegion5Maps[] = {
    { .mapNumber = "1", .group = 1, .keptSlot = 0, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON", .soundBank = nullptr, .levelMember = "CANYON1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "2", .group = 1, .keptSlot = 1, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON", .soundBank = nullptr, .levelMember = "CANYON2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "3", .group = 1, .keptSlot = 2, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON_2", .soundBank = nullptr, .levelMember = "CANYON3", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "4", .group = 1, .keptSlot = 3, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON_2", .soundBank = nullptr, .levelMember = "CANYON4", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "5", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "6", .group = 1, .keptSlot = 4, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON_M", .soundBank = nullptr, .levelMember = "CM_SCHACHT1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_MINE_DUNGEON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "7", .group = 1, .keptSlot = 5, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON_M", .soundBank = nullptr, .levelMember = "CM_SCHACHT2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_MINE_DUNGEON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "8", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "9", .group = 1, .keptSlot = 6, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON_M", .soundBank = nullptr, .levelMember = "CM_MINE1_A", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_MINE_DUNGEON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "10", .group = 1, .keptSlot = 7, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON_M", .soundBank = nullptr, .levelMember = "CM_MINE1_B", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_MINE_DUNGEON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "11", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "12", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "13", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "14", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "15", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CN_HIGH_NOON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "CANYON_BACK" },
    { .mapNumber = "16", .group = 1, .keptSlot = 8, .reverb = 0, .fallDeathHeight = 2355, .setName = "CANYON_2", .soundBank = nullptr, .levelMember = "CANYON_CAVE1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CANYONCAVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "17", .group = 1, .keptSlot = 9, .reverb = 0, .fallDeathHeight = 2355, .setName = "CANYON_2", .soundBank = nullptr, .levelMember = "CANYON_CAVE2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CANYONCAVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "18", .group = 1, .keptSlot = 10, .reverb = 0, .fallDeathHeight = 2355, .setName = "CANYON_2", .soundBank = nullptr, .levelMember = "CANYON_CAVE3", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CANYONCAVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "19", .group = 1, .keptSlot = 11, .reverb = 0, .fallDeathHeight = 2355, .setName = "CANYON_2", .soundBank = nullptr, .levelMember = "CANYON_CAVE4", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CANYONCAVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "20", .group = 1, .keptSlot = 12, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "CANYON_2", .soundBank = nullptr, .levelMember = "CANYON_CAVE5", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "CANYONCAVE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
};

static MapEntry kRegion6Maps[] = {
    { .mapNumber = "1", .group = 1, .keptSlot = 0, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "TOWER1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "2", .group = 1, .keptSlot = 1, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "TOWER2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "3", .group = 1, .keptSlot = 2, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "TOWER3", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "4", .group = 1, .keptSlot = 3, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "TOWER4", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "5", .group = 1, .keptSlot = 4, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "TOWER5", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "6", .group = 1, .keptSlot = 5, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "TOWER6", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "7", .group = 1, .keptSlot = 6, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_OU", .soundBank = nullptr, .levelMember = "OTOWER_A", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DAWNBLUE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLUE_SKY" },
    { .mapNumber = "8", .group = 1, .keptSlot = 7, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_OU", .soundBank = nullptr, .levelMember = "OTOWER_B", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DAWNBLUE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLUE_SKY" },
    { .mapNumber = "9", .group = 1, .keptSlot = 8, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_OU", .soundBank = nullptr, .levelMember = "OTOWER_C", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DAWNBLUE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLUE_SKY" },
    { .mapNumber = "10", .group = 1, .keptSlot = 9, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "TOWER_TEST", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "11", .group = 1, .keptSlot = 10, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "VS_VILL", .soundBank = nullptr, .levelMember = "VS_DORF", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "VC_VILLAGE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "VC_BACK" },
    { .mapNumber = "12", .group = 1, .keptSlot = 11, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_OU", .soundBank = nullptr, .levelMember = "OUTER_TOWER_TEST", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DAWNBLUE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLUE_SKY" },
    { .mapNumber = "13", .group = 1, .keptSlot = 12, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "UT_TEST", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "14", .group = 1, .keptSlot = 13, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "ITOWER_A", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "15", .group = 1, .keptSlot = 14, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "ITOWER_B", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "16", .group = 1, .keptSlot = 15, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "ITOWER_C", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "17", .group = 1, .keptSlot = 16, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_BS", .soundBank = nullptr, .levelMember = "TOWER_BOSS", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER_RITUAL", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "18", .group = 1, .keptSlot = 17, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_OU", .soundBank = nullptr, .levelMember = "OTOWER_D", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DAWNBLUE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLUE_SKY" },
    { .mapNumber = "19", .group = 1, .keptSlot = 18, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_OU", .soundBank = nullptr, .levelMember = "OTOWER_E", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "DAWNBLUE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLUE_SKY" },
    { .mapNumber = "20", .group = 1, .keptSlot = 19, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "TOWER_IN", .soundBank = nullptr, .levelMember = "ITOWER_D", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "TW_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
};

static MapEntry kRegion7Maps[] = {
    { .mapNumber = "1", .group = 1, .keptSlot = 0, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "VS_VILL", .soundBank = nullptr, .levelMember = "SHACH_VILLAGE_A", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "VC_VILLAGE", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "VC_BACK" },
    { .mapNumber = "2", .group = 1, .keptSlot = 1, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "VS_DNGN", .soundBank = nullptr, .levelMember = "SHACH_DUNGEON1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "VC_DUNGEON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "3", .group = 1, .keptSlot = 2, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "VS_DNGN", .soundBank = nullptr, .levelMember = "SHACH_DUNGEON2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "VC_DUNGEON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "4", .group = 1, .keptSlot = 3, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "VS_DNGN", .soundBank = nullptr, .levelMember = "SHACH_DUNGEON3", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "VC_DUNGEON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "5", .group = 1, .keptSlot = 4, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "VULCANO", .soundBank = nullptr, .levelMember = "VULCANO1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "VC_OUTER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "LAVA_FOG" },
    { .mapNumber = "6", .group = 1, .keptSlot = 5, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "VULCANO", .soundBank = nullptr, .levelMember = "VULCANO2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "VC_OUTER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "LAVA_FOG" },
    { .mapNumber = "7", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "VSHOOTER", .soundBank = nullptr, .levelMember = "SHOOTER", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "VC_SHOOTER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "LAVA_FOG" },
    { .mapNumber = "8", .group = 1, .keptSlot = 6, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "VSD_END", .soundBank = nullptr, .levelMember = "SHACH_DUNGEON4", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "VC_DUNGEON", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
};

static MapEntry kRegion8Maps[] = {
    { .mapNumber = "1", .group = 1, .keptSlot = 0, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "ENDFIGHT", .soundBank = nullptr, .levelMember = "ENDFIGHT", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "ENDFIGHT", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "2", .group = 1, .keptSlot = 1, .reverb = 0, .fallDeathHeight = -6144, .setName = "R_INNER", .soundBank = nullptr, .levelMember = "RUINS_INNER_TEMPEL", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "RUINS_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "3", .group = 1, .keptSlot = 2, .reverb = 0, .fallDeathHeight = -6144, .setName = "R_INNER", .soundBank = nullptr, .levelMember = "RUINS_INNER_MAGIC", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "RUINS_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "4", .group = 1, .keptSlot = 3, .reverb = 0, .fallDeathHeight = -6144, .setName = "R_INNER", .soundBank = nullptr, .levelMember = "RUINS_INNER_WEAPON", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "RUINS_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "5", .group = 1, .keptSlot = 4, .reverb = 0, .fallDeathHeight = -6144, .setName = "R_INNER", .soundBank = nullptr, .levelMember = "RUINS_INNER_MYST", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "RUINS_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "6", .group = 1, .keptSlot = 5, .reverb = 0, .fallDeathHeight = -6144, .setName = "RUINS_OU", .soundBank = nullptr, .levelMember = "RUINS_OUTER_1", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OR_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "RUINS_CYAN" },
    { .mapNumber = "7", .group = 1, .keptSlot = 6, .reverb = 0, .fallDeathHeight = -6144, .setName = "R_INNER", .soundBank = nullptr, .levelMember = "RUINS_INNER_DEFENSE", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "RUINS_INNER", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "8", .group = 1, .keptSlot = 255, .reverb = 0, .fallDeathHeight = MAP_NO_FALL_DEATH, .setName = "RUINS_OU", .soundBank = nullptr, .levelMember = nullptr, .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OR_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "RUINS_CYAN" },
    { .mapNumber = "9", .group = 1, .keptSlot = 7, .reverb = 0, .fallDeathHeight = -6144, .setName = "RUINS_OU", .soundBank = nullptr, .levelMember = "RUINS_OUTER_2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OR_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "RUINS_CYAN" },
    { .mapNumber = "10", .group = 1, .keptSlot = 8, .reverb = 0, .fallDeathHeight = -6144, .setName = "RUINS_IN", .soundBank = nullptr, .levelMember = "RUINS_INNER_2", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "IR_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "BLACK" },
    { .mapNumber = "11", .group = 1, .keptSlot = 9, .reverb = 0, .fallDeathHeight = -6144, .setName = "RUINS_OU", .soundBank = nullptr, .levelMember = "RUINS_OUTER_3", .mapScreenKey = nullptr, .music = nullptr, .lightPreset1 = "OR_DAY", .lightPreset2 = nullptr, .weather = "NOTHING", .sky = "RUINS_CYAN" },
};

MapEntry* gMapTables[REGION_COUNT + 1] = {
    nullptr, kRegion1Maps, kRegion2Maps, kRegion3Maps, kRegion4Maps,
    kRegion5Maps, kRegion6Maps, kRegion7Maps, kRegion8Maps,
};
const int gMapCounts[REGION_COUNT + 1] = {0, 13, 23, 10, 29, 20, 20, 8, 11};

MapScreenEntry gMapScreens[] = {
    { .key = "DREAMER", .textureMember = "DREAMER", .placement = 0x6464 },
    { .key = "DREAMER_HAUS1", .textureMember = "DREAMER_HAUS1", .placement = 0x6464 },
    { .key = "DREAMER_HAUS2", .textureMember = "DREAMER_HAUS2", .placement = 0x6464 },
    { .key = "DREAMER_HAUS3", .textureMember = "DREAMER_HAUS3", .placement = 0x6464 },
    { .key = "DREAMER_MUTTER", .textureMember = "DREAMER_MUTTER", .placement = 0x6464 },
    { .key = "DREAMER_SCHULE", .textureMember = "DREAMER_SCHULE", .placement = 0x6464 },
    { .key = "DREAMER_WEIN", .textureMember = "DREAMER_WEIN", .placement = 0x6464 },
    { .key = "DREAMER_GASTHAUS", .textureMember = "DREAMER_GASTHAUS", .placement = 0x6464 },
    { .key = "DREAMER_BIBLIOTHEK", .textureMember = "DREAMER_BIBLIOTHEK", .placement = 0x6464 },
    { .key = "DREAMER_RAT", .textureMember = "DREAMER_RAT", .placement = 0x6464 },
    { .key = "DREAMER_DOEDEL", .textureMember = "DREAMER_DOEDEL", .placement = 0x6464 },
    { .key = "STEAMER_A", .textureMember = "STEAMERTOWN_A", .placement = 0x6464 },
    { .key = "STEAMER_B", .textureMember = "STEAMERTOWN_B", .placement = 0x6464 },
    { .key = "STEAMER_C", .textureMember = "STEAMERTOWN_C", .placement = 0x6464 },
    { .key = "STEAMER_D", .textureMember = "STEAMERTOWN_D", .placement = 0x6464 },
    { .key = "HIVE_1", .textureMember = "HIVE_1", .placement = 0x6464 },
    { .key = "HIVE_2", .textureMember = "HIVE_2", .placement = 0x6464 },
    { .key = "HIVE_3", .textureMember = "HIVE_3", .placement = 0x6464 },
    { .key = "HIVE_4", .textureMember = "HIVE_4", .placement = 0x6464 },
    { .key = "HIVE_5", .textureMember = "HIVE_5", .placement = 0x6464 },
    { .key = "HIVE_6", .textureMember = "HIVE_6", .placement = 0x6464 },
    { .key = nullptr, .textureMember = nullptr, .placement = 0 },
};

static int SameName(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    return strcmp(a, b) == 0;
}

// A local file is one found outside the CD folder (the file layer's reads fall through to the CD).
static int LocalStat(const char* name, struct cf_stat* st)
{
    char host[CF_PATH_MAX];
    if (cf_ResolveRead(name, host, sizeof host) != 1)
        return 0;
    const char* cd = cf_CdFolder();
    if (cd) {
        size_t n = strlen(cd);
        if (strncmp(host, cd, n) == 0 && (host[n] == '/' || host[n] == 0))
            return 0;
    }
    return cf_stat(name, st) == 0;
}

// Every folder along the name, the last element (the file) excluded.
static void MakeFolders(const char* name)
{
    char folder[DAT_PATH_SIZE];
    for (int i = 0; name[i] && i < DAT_PATH_SIZE - 1; i++) {
        if (name[i] == '\\' || name[i] == '/') {
            memcpy(folder, name, size_t(i));
            folder[i] = 0;
            if (i > 0)
                mkdir(folder);
        }
    }
}

static void CopyFile(const char* from, const char* to)
{
    FILE* in = fopen(from, "rb");
    if (!in)
        return;
    FILE* out = fopen(to, "wb");
    if (out) {
        size_t n;
        while ((n = fread(sCopyBuffer, 1, DAT_COPY_BLOCK, in)) > 0)
            if (fwrite(sCopyBuffer, 1, n, out) != n)
                break;
        fclose(out);
    }
    fclose(in);
}

FILE* dat_OpenFile(const char* name, char* pathOut)
{
    if (pathOut)
        pathOut[0] = 0;
    if (!name)
        return nullptr;
    struct cf_stat cdStat;
    int cdExists = 0;
    if (gCdPath[0]) {
        int n = snprintf(sPath, DAT_PATH_SIZE, "%s%s", gCdPath, name);
        cdExists = n > 0 && n < DAT_PATH_SIZE && cf_stat(sPath, &cdStat) == 0;
    }
    if (!cdExists) {
        if (pathOut) {
            snprintf(pathOut, DAT_PATH_SIZE, "%s", name);
            return nullptr;
        }
        return fopen(name, "rb");
    }
    struct cf_stat localStat;
    int local = LocalStat(name, &localStat);
    if (gCopyToDisk) {
        if (!local)
            MakeFolders(name);
        if (!local || cdStat.st_mtime > localStat.st_mtime || cdStat.st_size != localStat.st_size) {
            CopyFile(sPath, name);
            local = LocalStat(name, &localStat);
        }
    }
    if (pathOut) {
        if (local)
            snprintf(pathOut, DAT_PATH_SIZE, "%s", name);
        else if (cf_stat(sPath, &cdStat) == 0)
            snprintf(pathOut, DAT_PATH_SIZE, "%s", sPath);
        return nullptr;
    }
    FILE* f = local ? fopen(name, "rb") : nullptr;
    return f ? f : fopen(sPath, "rb");
}

FILE* dat_OpenCmpMember(const char* archive, const char* member, u32* sizeOut)
{
    *sizeOut = 0;
    FILE* f = dat_OpenFile(archive, nullptr);
    if (!f)
        return nullptr;
    if (fread(sDirectory, 1, CMP_DIRECTORY_SIZE, f) != CMP_DIRECTORY_SIZE) {
        printf("dat_OpenCmpMember: %s is shorter than its directory\n", archive);
        fclose(f);
        return nullptr;
    }
    long end = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        end = ftell(f);
    u64 dataSize = end >= CMP_DIRECTORY_SIZE ? u64(end) - CMP_DIRECTORY_SIZE : 0;
    for (int i = 0; i < CMP_ENTRY_COUNT; i++) {
        const u8* e = sDirectory + 32 * i;
        if (e[0] == 0)
            break;
        // The name field need not hold a NUL when the name fills it.
        size_t n = strlen(member);
        if (n > CMP_NAME_SIZE || memcmp(e, member, n) != 0 || (n < CMP_NAME_SIZE && e[n] != 0))
            continue;
        u32 size = byt_Get32(e + 24), offset = byt_Get32(e + 28);
        if (u64(offset) + size > dataSize) {
            printf("dat_OpenCmpMember: member %s lies outside %s\n", member, archive);
            break;
        }
        if (fseek(f, long(CMP_DIRECTORY_SIZE) + long(offset), SEEK_SET) != 0)
            break;
        *sizeOut = size;
        return f;
    }
    fclose(f);
    return nullptr;
}

static long BytesLeft(FILE* f)
{
    long at = ftell(f);
    if (at < 0 || fseek(f, 0, SEEK_END) != 0)
        return 0;
    long end = ftell(f);
    fseek(f, at, SEEK_SET);
    return end > at ? end - at : 0;
}

static int LanguageIndex()
{
    return gLanguage >= 0 && gLanguage < LANGUAGE_COUNT ? gLanguage : 1;
}

// A menu texture set: its textures, then the sprite reader with the rest of the file (it closes it).
static void LoadMenuSet(const char* name, void (*loadTextures)(FILE*), void (*loadSprites)(FILE*, u32))
{
    FILE* f = dat_OpenFile(name, nullptr);
    if (!f)
        return;
    loadTextures(f);
    loadSprites(f, u32(BytesLeft(f)));
}

void lev_LoadGlobals()
{
    snprintf(sPath, DAT_PATH_SIZE, "TXT\\%s\\GLOBALS.DLG", gTextFolders[LanguageIndex()]);
    char name[DAT_PATH_SIZE];
    snprintf(name, sizeof name, "%s", sPath);
    if (FILE* f = dat_OpenFile(name, nullptr)) {
        dlg_LoadGlobalText(f);
        fclose(f);
    }
    if (!gLoRes) {
        snprintf(name, sizeof name, "GFX\\HI\\KEY_%s.TPL", gKeyTextureNames[LanguageIndex()]);
        LoadMenuSet(name, hwr_LoadKeyTextures, anm_LoadKfgSprites);
    }
    LoadMenuSet(gLoRes ? "GFX\\LSM.TPL" : "GFX\\HI\\LSM.TPL", hwr_LoadLsmTextures, anm_LoadLsmSprites);
    LoadMenuSet(gLoRes ? "GFX\\QUEST.TPL" : "GFX\\HI\\QUEST.TPL", hwr_LoadQuestTextures, anm_LoadQuestSprites);
}

static void FreeMapBlocks(int freeText)
{
    hwr_CleanUp(3);
    snd_CleanUp();
    spn_CleanUp();
    anm_CleanUp();
    dlg_CleanUp(freeText);
}

static void LoadRegionFiles(int region)
{
    char name[DAT_PATH_SIZE];
    snprintf(name, sizeof name, "TXT\\%s\\%s.DLG", gTextFolders[LanguageIndex()], gRegionNames[region]);
    if (FILE* f = dat_OpenFile(name, nullptr)) {
        dlg_LoadRegionText(f);
        fclose(f);
    }
    snprintf(name, sizeof name, "RUL\\%s.RUL", gRegionNames[region]);
    if (FILE* f = dat_OpenFile(name, nullptr)) {
        rul_Load(f);
        fclose(f);
    }
}

static void LoadTextureSet(const char* set)
{
    char name[DAT_PATH_SIZE];
    snprintf(name, sizeof name, gLoRes ? "GFX\\%s.TPL" : "GFX\\HI\\%s.TPL", set);
    FILE* f = dat_OpenFile(name, nullptr);
    if (!f)
        return;
    hwr_LoadTextures(f);
    u8* p = anm_LoadTplRam(f);
    fclose(f);
    if (!p)
        return;
    p = anm_SetSprites(p);
    p = reinterpret_cast<u8*>(ren_SetTextureRects(reinterpret_cast<u32*>(p)));
    p = anm_SetAnimTextures(p);
    p = anm_LoadAnims(p);
    dlg_SetFontBank(reinterpret_cast<u32*>(p));
}

static MapScreenEntry* FindMapScreen(const char* key)
{
    if (!key)
        return nullptr;
    for (MapScreenEntry* row = gMapScreens; row->key; row++)
        if (strcmp(row->key, key) == 0)
            return row;
    return nullptr;
}

static void LoadMapScreen(const MapEntry* entry)
{
    MapScreenEntry* row = FindMapScreen(entry->mapScreenKey);
    if (!row) {
        gMapScreen = nullptr;
        return;
    }
    // Nothing to load when the loaded textures are those of this row already.
    if (!row->textureMember || (gMapScreen && (!gMapScreen->textureMember || SameName(row->textureMember, gMapScreen->textureMember)))) {
        gMapScreen = row;
        return;
    }
    gMapScreen = nullptr;
    char archive[DAT_PATH_SIZE];
    snprintf(archive, sizeof archive, gLoRes ? "LEV\\MAP\\%s.CMP" : "LEV\\MAP_HI\\%s.CMP", entry->setName);
    snprintf(sMemberName, sizeof sMemberName, "%s.TPL", row->textureMember);
    u32 size;
    FILE* f = dat_OpenCmpMember(archive, sMemberName, &size);
    if (!f)
        return;
    long start = ftell(f);
    hwr_LoadMapTextures(f);
    long used = ftell(f) - start;
    if (start < 0 || used < 0 || u64(used) > size) {
        printf("lev_LoadMap: map-screen textures %s run past their member\n", sMemberName);
        fclose(f);
        return;
    }
    anm_LoadMapSprites(f, size - u32(used));
    gMapScreen = row;
}

static void LoadLevelBlob(const MapEntry* entry)
{
    lev_FreeBlob();   // a missing archive or member leaves no blob, not the previous map's
    if (!entry->levelMember)
        return;
    char archive[DAT_PATH_SIZE];
    snprintf(archive, sizeof archive, "LEV\\%s.CMP", entry->setName);
    snprintf(sMemberName, sizeof sMemberName, "%s.LEV", entry->levelMember);
    u32 size;
    if (FILE* f = dat_OpenCmpMember(archive, sMemberName, &size))
        lev_ReadBlob(f, size);
}

void lev_LoadMap()
{
    int region = gRegionNumber;
    if (region < 1 || region > REGION_COUNT || gMapNumber < 1 || gMapNumber > gMapCounts[region]) {
        printf("lev_LoadMap: no map %d in region %d\n", gMapNumber, region);
        gCurrentMapEntry = nullptr;
        return;
    }
    MapEntry* entry = &gMapTables[region][gMapNumber - 1];
    if (!entry->lightPreset2)
        entry->lightPreset2 = entry->lightPreset1;
    if (!entry->mapScreenKey)
        entry->mapScreenKey = entry->levelMember;
    MapEntry* previous = gCurrentMapEntry;

    if (!previous || !SameName(gRegionNames[0], gRegionNames[region])) {
        gRegionNames[0] = gRegionNames[region];
        previous = gCurrentMapEntry = nullptr;
        FreeMapBlocks(1);
        if (gRegionHandlers[region - 1].ResetState) {
            gEntryNumber = 0;
            gRegionHandlers[region - 1].ResetState();
        }
        LoadRegionFiles(region);
    }
    if (!previous || !SameName(previous->setName, entry->setName)) {
        previous = gCurrentMapEntry = nullptr;
        FreeMapBlocks(0);
        LoadTextureSet(entry->setName);
    }
    const char* bank = entry->soundBank ? entry->soundBank : entry->setName;
    if (!previous || !SameName(previous->soundBank ? previous->soundBank : previous->setName, bank)) {
        hwr_CleanUp(2);
        snd_CleanUp();
        snprintf(sPath, DAT_PATH_SIZE, "SFX\\%s.SBK", bank);
        char name[DAT_PATH_SIZE];
        snprintf(name, sizeof name, "%s", sPath);
        if (FILE* f = dat_OpenFile(name, nullptr)) {
            snd_LoadBank(f);
            fclose(f);
        }
    }
    if (!previous || !SameName(previous->mapScreenKey, entry->mapScreenKey))
        LoadMapScreen(entry);
    LoadLevelBlob(entry);
    gCurrentMapEntry = entry;
}
