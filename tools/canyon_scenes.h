// tools/canyon_scenes.h — the canyon's story scenes on the sample maps: where their zones and people
// stand, the counting zones of the update, and the scenes' texts, jingle and movie.
#pragma once

#include <string>
#include <vector>

#include "tools/level_writer.h"
#include "tools/movie_writer.h"
#include "tools/sound_writer.h"
#include "tools/text_writer.h"

// Moves the scenes' zones and people of canyon map `map` to their stages and adds what they need.
void cnyw_AddScenes(LevelDesc& level, int map);
void cnyw_AddSceneTexts(DlgEntries& entries);
// The lines MUSIC.CFG gains for the canyon's jingle, and its track.
std::string cnyw_SceneMusicList();
std::vector<DataFile> cnyw_SceneTracks();
std::vector<MovieDesc> cnyw_SceneMovies();
