// tools/canyon_writer.h — the canyon's and its mine's sample maps, pictures, sounds, rules, texts and
// speech (region 5, "CANYON").
#pragma once

#include <string>
#include <vector>

#include "shell/rules.h"
#include "tools/archive_writer.h"
#include "tools/region_common.h"
#include "tools/sound_writer.h"
#include "tools/sprite_writer.h"
#include "tools/text_writer.h"

struct TplDesc;

// The canyon map of that number (1-4, 6, 7, 9, 10, 16-20), its member name and set name; the
// level is empty (no rows) for a map the region does not have.
struct CanyonMapInfo {
    int map;
    const char* member;
    const char* set;
    u16 columns, rows;
    int base;   // ground height in units of 512
};
const CanyonMapInfo* cnyw_MapInfo(int map);
LevelDesc cnyw_Map(int map);
// Every level archive of the canyon, the levels without the common models.
std::vector<RegionArchive> cnyw_Archives();
// The canyon's own pictures: the pickup and star figures of its object rows.
void cnyw_AddPictures(TplDesc& set, std::vector<AnimSetDesc>& sets);
// The mine's animated mana pipes "MANALEITUNG4_001", "MANALEITUNG8_001", "MANALEITUNG2_001":
// flip-books over the stone texture, which the mine's entry stops.
void cnyw_AddTextures(std::vector<SpriteDesc>& meshTextures, std::vector<AnimTexture>& animTextures);
// The canyon's own sounds (winds, machinery), to go into every canyon bank.
void cnyw_AddSounds(std::vector<SoundDesc>& out);
// RUL\CANYON.RUL before the shared attacks.
Bytes cnyw_Rules();
// TXT\<language>\CANYON.DLG.
DlgEntries cnyw_Texts(const std::string& language);
// SPC\CANYON.PCK.
Bytes cnyw_SpeechPack();

// The death-ball machine's part of the canyon's data (tools/canyon_deathball.cpp): map 7's Talis,
// surfboard and the machine's models; its rules, sounds and texts.
void cnyw_AddDeathBallHall(LevelDesc& level);
void cnyw_AddDeathBallRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks);
void cnyw_AddDeathBallSounds(std::vector<SoundDesc>& out);
void cnyw_AddDeathBallTexts(DlgEntries& out);
// The creatures (tools/canyon_creatures.cpp): the figures and missiles of the creature rows' models
// on a page of their own, the models' cries, their rules and attacks, and the creatures, counting
// zones and the pen behind map 10's doors "DOOR_A" and "DOOR_B" of a map.
void cnyw_AddCreatureFigures(TplDesc& set, std::vector<AnimSetDesc>& sets);
void cnyw_AddCreatureSounds(std::vector<SoundDesc>& out);
void cnyw_AddCreatureRules(std::vector<CreatureRule>& creatures, std::vector<AttackRule>& attacks);
void cnyw_AddCreatures(LevelDesc& level, const CanyonMapInfo& m);
