// tools/hive_writer.h — the hive's sample maps, pictures, sounds, rules, texts and speech (region 3,
// "THEHIVE").
#pragma once

#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/region_common.h"
#include "tools/sound_writer.h"
#include "tools/text_writer.h"

// A hive map: its number, level member, set name and size in cells.
struct HiveMapInfo {
    int map;
    const char* member;
    const char* set;
    u16 columns, rows;
};
const HiveMapInfo* hivw_MapInfo(int map);
// The level of that map; empty (no rows) for a number the sample does not have.
LevelDesc hivw_Map(int map);
// The level archives of "THEHIVE" and "THEHIVE2", each level with the hive's models.
std::vector<RegionArchive> hivw_Archives();
// The hive's creatures' figures, the glowworm and the teleport key.
void hivw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets);
// The plasma doors' texture "HIVE_PLASMA".
void hivw_AddTextures(std::vector<SpriteDesc>& meshTextures, std::vector<AnimTexture>& animTextures);
void hivw_AddSounds(std::vector<SoundDesc>& out);
Bytes hivw_Rules();
DlgEntries hivw_Texts(const std::string& language);
Bytes hivw_SpeechPack();
// The spider prelude's track and its line of the music list.
std::string hivw_MusicList();
std::vector<DataFile> hivw_Tracks();
