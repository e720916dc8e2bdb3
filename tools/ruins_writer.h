// tools/ruins_writer.h — the ruins' sample maps, textures, sounds, rules, texts and speech
// (region 8, "RUINS").
#pragma once

#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/region_common.h"
#include "tools/sound_writer.h"
#include "tools/sprite_writer.h"
#include "tools/text_writer.h"

struct TplDesc;
struct CreatureRule;
struct AttackRule;

// The ruins map of that number (1-7, 9-11), its member and set names and its size in cells.
struct RuinsMapInfo {
    int map;
    const char* member;
    const char* set;
    u16 columns, rows;
};
const RuinsMapInfo* ruiw_MapInfo(int map);
// The level of that map; empty (no rows) for a map the ruins do not have (8 has no level).
LevelDesc ruiw_Map(int map);
// Every level archive of the ruins ("ENDFIGHT", "R_INNER", "RUINS_OU", "RUINS_IN"), the levels
// without the common models.
std::vector<RegionArchive> ruiw_Archives();
// The ruins' pictures: the sprite sets of the object table's rows and the figures of the masters,
// the keeper, Talis and the Old One, as block figures.
void ruiw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets);
// The models of the ruins' object table (boxes drawn by code) and the turtles' swimming body "TURTLE"
// with its "TURTLESWIM", added to a level.
void ruiw_AddObjectModels(LevelDesc& level);
// The crystal room's flowing mana "RMMANAANIM1A_001", a flip-book over the stone texture that the
// room's entry stops and scrolls; the turtles' ripple "FX_WATER_RIPPLE".
void ruiw_AddTextures(std::vector<SpriteDesc>& meshTextures, std::vector<AnimTexture>& animTextures);
// The ruins' own sounds (the generators' hum), to go into every ruins bank.
void ruiw_AddSounds(std::vector<SoundDesc>& out);
// RUL\RUINS.RUL before the shared attacks.
Bytes ruiw_Rules();
// TXT\<language>\RUINS.DLG.
DlgEntries ruiw_Texts(const std::string& language);
// SPC\RUINS.PCK.
Bytes ruiw_SpeechPack();
// The thunder machine's storm music "JWEATHER": its line of the music list and its track.
std::string ruiw_MusicList();
std::vector<DataFile> ruiw_Tracks();

// The walking creatures, drone, parrot and fish: their figures merged into the ruins' figure list,
// their sounds, rules and attacks, and their places (and map 9's poison strip) on a map's level.
void ruiw_AddCreatureFigures(std::vector<RegionFigure>& figures);
void ruiw_AddCreatureSounds(std::vector<SoundDesc>& out);
void ruiw_AddCreatureRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks);
void ruiw_AddCreatures(LevelDesc& level, const RuinsMapInfo& m);
// The boulder "BOULDER" with its rock, eyes and fists marked, the big ape "BIGAPE" with its hands
// marked, Arcan "ARCAN" and the rigid "COCONUT", added to a level.
void ruiw_AddBossModels(LevelDesc& level);
