// tools/tower_writer.h — the tower's sample maps, pictures, sounds, rules, texts and speech
// (region 6, "TOWER").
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


// The tower map of that number (1, 2, 4, 5, 6, 13, 17), its member and set name, its size and the
// height of its floor; null for a map the sample does not have.
struct TowerMapInfo {
    int map;
    const char* member;
    const char* set;
    u16 columns, rows;
    int base;   // floor height in units of 512
};
const TowerMapInfo* twrw_MapInfo(int map);
// The level of that map, without the common models; empty (no rows) for a map the sample lacks.
LevelDesc twrw_Map(int map);
// The level archives of "TOWER_IN" and "TOWER_BS".
std::vector<RegionArchive> twrw_Archives();
// The creatures' figures and the snow kobold's snowball, the people's and the quest items' pictures.
void twrw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets);
// The shield's plasma texture "IT_PLASMA".
void twrw_AddTextures(std::vector<SpriteDesc>& meshTextures, std::vector<AnimTexture>& animTextures);
// The models of the object table's rigid rows and "OT_DOORWING_R", added to a level.
void twrw_AddObjectModels(LevelDesc& level);
// The creatures' attack keys.
extern const char* const kTowerAttacks[7];
// The tower's own sounds, to go into both of its banks.
void twrw_AddSounds(std::vector<SoundDesc>& out);
// RUL\TOWER.RUL before the shared attacks.
Bytes twrw_Rules();
// TXT\<language>\TOWER.DLG.
DlgEntries twrw_Texts(const std::string& language);
// SPC\TOWER.PCK.
Bytes twrw_SpeechPack();
// The ritual's, the mountain path's and the dragon's music in MUSIC.CFG and their tracks.
std::string twrw_MusicList();
std::vector<DataFile> twrw_Tracks();
// The glasses ghost's vision "VISION4".
std::vector<MovieDesc> twrw_Movies();
