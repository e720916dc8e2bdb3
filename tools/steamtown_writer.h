// tools/steamtown_writer.h — the steam town's sample maps, sounds, rules, texts and speech (region 2,
// "STEAMER"): the crypt, the mine, the town by day and night and its houses.
#pragma once

#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/region_common.h"
#include "tools/sound_writer.h"
#include "tools/text_writer.h"

// The level of a steam-town map 1..23 (the night maps 12..15 share the levels of 8..11); empty
// (no rows) for another number.
struct SteamMapInfo {
    int map;
    const char* member;
    const char* set;
    u16 columns, rows;
};
const SteamMapInfo* stmw_MapInfo(int map);
LevelDesc stmw_Map(int map);
// Every level archive of the steam town ("CRYPT", "ST_MINE", "STEAM_AB", "STEAM_CD"), the levels
// without the common models.
std::vector<RegionArchive> stmw_Archives();
// The townsfolk's part sprites and whole figures, the debris rock, and the creatures' figures and
// the sets of their missiles.
void stmw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets);
// The crypt's plasma texture "CRYPT_PLASMA".
void stmw_AddTextures(std::vector<SpriteDesc>& meshTextures, std::vector<AnimTexture>& animTextures);
// The steam town's own sounds (the creatures', the leaks' hiss, the cook's pots, the ghost's moan, the key), to go
// into every steam-town bank.
void stmw_AddSounds(std::vector<SoundDesc>& out);
// RUL\STEAMER.RUL before the shared attacks.
Bytes stmw_Rules();
// TXT\<language>\STEAMER.DLG.
DlgEntries stmw_Texts(const std::string& language);
// SPC\STEAMER.PCK.
Bytes stmw_SpeechPack();

// The scrapyard's boss (map 11): the animated model "TRASHY" with its six animations and its hit and
// throw points, its rule "S_EB_TRASHY" and attacks "W_EB_MELEE", "W_EB_TOOL" and the rocks'
// "W_STANDARTROCK", and its fight music "FIGHT_II" with the music list's line.
struct LevelDesc;
struct CreatureRule;
struct AttackRule;
void stmw_AddTrashy(LevelDesc& level);
void stmw_AddTrashyRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks);
std::string stmw_MusicList();
std::vector<DataFile> stmw_Tracks();
