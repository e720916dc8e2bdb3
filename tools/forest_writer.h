// tools/forest_writer.h — the fairy forest's sample maps, pictures, sounds, rules, texts and speech
// (region 4, "FOREST").
#pragma once

#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/movie_writer.h"
#include "tools/region_common.h"
#include "tools/sound_writer.h"
#include "tools/sprite_writer.h"
#include "tools/text_writer.h"

struct TplDesc;

// The forest's sets: "FVILLAGE", "FTOWNS", "FFOREST", "FFCAMP", "FRACE", "DFOREST".
extern const char* const kForestSets[6];

// The forest map of that number (1 .. 11, 24 .. 29), its member name and set name; the level is empty
// (no rows) for a map the sample does not have.
struct ForestMapInfo {
    int map;
    const char* member;
    const char* set;
    u16 columns, rows;
};
const ForestMapInfo* frsw_MapInfo(int map);
LevelDesc frsw_Map(int map);
// The level archive of each of the forest's sets, the levels without the common models; the sets
// without sample maps have none.
std::vector<RegionArchive> frsw_Archives();
// The forest's creatures' figures (every pose its own frames, the strike frames included), the
// leaves and logs, and the kobold's and the swamp thing's missiles.
void frsw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets);
// The forest's own sounds, to go into every forest bank.
void frsw_AddSounds(std::vector<SoundDesc>& out);
// RUL\FOREST.RUL before the shared attacks: a rule for each creature row, the forest's attacks.
Bytes frsw_Rules();
// TXT\<language>\FOREST.DLG.
DlgEntries frsw_Texts(const std::string& language);
// SPC\FOREST.PCK.
Bytes frsw_SpeechPack();
// The map screens of the princess's hall and the inn: "LEV\MAP\FTOWNS.CMP" and "LEV\MAP_HI\FTOWNS.CMP"
// with the members FTOWN_BUILD1.TPL and FTOWN_BUILD2.TPL.
std::vector<DataFile> frsw_MapScreens();
// The lines MUSIC.CFG gains for the light duel's music, its track, and the movie "VISION2".
std::string frsw_MusicList();
std::vector<DataFile> frsw_Tracks();
std::vector<MovieDesc> frsw_Movies();
