// tools/volcano_writer.h — the volcano's sample maps, sounds, rules, texts and speech (region 7,
// "VULCANO").
#pragma once

#include <string>
#include <vector>

#include "shell/rules.h"
#include "tools/archive_writer.h"
#include "tools/movie_writer.h"
#include "tools/region_common.h"
#include "tools/sound_writer.h"
#include "tools/text_writer.h"

// A volcano map: its number (1-8), level member, set name, size and ground height in units of 512.
struct VolcanoMapInfo {
    int map;
    const char* member;
    const char* set;
    u16 columns, rows;
    int base;
};
const VolcanoMapInfo* vlcw_MapInfo(int map);
// The level of that map; empty (no rows) for a number the volcano does not have.
LevelDesc vlcw_Map(int map);
// Every level archive of the volcano by set, the levels without the common models.
std::vector<RegionArchive> vlcw_Archives();
// The volcano's own pictures: its people and the sprites of its object rows.
void vlcw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets);
// The volcano's own sounds, in every bank of the region.
void vlcw_AddSounds(std::vector<SoundDesc>& out);
Bytes vlcw_Rules();
DlgEntries vlcw_Texts(const std::string& language);
Bytes vlcw_SpeechPack();

// The outer volcano's scenes (tools/volcano_finale.cpp): Talis, the Old One and Arkan on map 6 at
// the scenes' points with the zones that start and answer them, Arkan and the finale's zone on
// map 8, the shield's dome "EXPLOWAVE", the scenes' sounds and lines, the Old One's jingle and the
// vision's movie.
void vlcw_AddFinaleScenes(LevelDesc& level, const VolcanoMapInfo& m);
void vlcw_AddFinaleModels(LevelDesc& level);
void vlcw_AddFinaleSounds(std::vector<SoundDesc>& out);
void vlcw_AddFinaleTexts(DlgEntries& texts);
std::string vlcw_FinaleMusicList();
std::vector<DataFile> vlcw_FinaleTracks();
std::vector<MovieDesc> vlcw_FinaleMovies();

// The creatures (tools/volcano_creatures.cpp): the figures of the creature rows' models, the droid
// door's and Arkan's animated models, their sounds, rules and attacks, and their places on the maps.
void vlcw_AddCreatureFigures(TplDesc& set, std::vector<AnimSetDesc>& sets);
void vlcw_AddCreatureModels(LevelDesc& level);
void vlcw_AddCreatureSounds(std::vector<SoundDesc>& out);
void vlcw_AddCreatureRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks);
void vlcw_AddCreatures(LevelDesc& level, const VolcanoMapInfo& m);

// The outer volcano's ball table (tools/volcano_flipper.cpp): the raised table on map 5 with its
// reflectors, flipper, start lever, zones and platforms, the gates and rams on the way in, the ball
// game's sounds and the Shach guards' lines.
void vlcw_AddBallTable(LevelDesc& level);
void vlcw_AddBallTableSounds(std::vector<SoundDesc>& out);
void vlcw_AddBallTableTexts(DlgEntries& texts);

// The animals and the shooter map's flyers (tools/volcano_shooters.cpp): their figures and the
// flyers' missile, the animals' walk sounds, the rows' rules, the animals on their path rings in the
// village and on map 5, and the six flyers along map 7.
void vlcw_AddShooterFigures(TplDesc& set, std::vector<AnimSetDesc>& sets);
void vlcw_AddShooterSounds(std::vector<SoundDesc>& out);
void vlcw_AddShooterRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks);
void vlcw_AddShooters(LevelDesc& level, const VolcanoMapInfo& m);

// The village's gambler, traders and departures (tools/volcano_village.cpp): the gambler at his pond
// with its cup and the two balls, Fredo by his corridor, the trade master's farewell by the lift, the
// flight's sound and every line of the three scenes and the barter chain.
void vlcw_AddVillageTrade(LevelDesc& level);
void vlcw_AddVillageTradeSounds(std::vector<SoundDesc>& out);
void vlcw_AddVillageTradeTexts(DlgEntries& texts);
// A person of the volcano's NPC rows by the name the scripts look for; moving one placed already.
void vlcw_Person(LevelDesc& level, const char* key, const char* name, i32 x, i32 y, i32 z, bool hidden = false);
void vlcw_MovePerson(LevelDesc& level, const char* name, i32 x, i32 z);

// The wyrms (tools/volcano_wyrm.cpp): map 4's arena before the wyrm's hole with its attack zones, the
// way in facing the hole through the music zone that wakes it, the small wyrm in the west wall with
// its fire zones, the wyrms' models, rules, attacks and sounds.
void vlcw_AddWyrmModels(LevelDesc& level);
void vlcw_AddWyrm(LevelDesc& level, const VolcanoMapInfo& m);
void vlcw_AddWyrmSounds(std::vector<SoundDesc>& out);
void vlcw_AddWyrmRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks);
// The break-through's line and the save hint's question.
void vlcw_AddWyrmTexts(DlgEntries& texts);
