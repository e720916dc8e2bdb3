// tools/screen_writer.h — the sample sets of the quest log, the load/save menu and the map screen.
#pragma once

#include "tools/tpl_writer.h"

// GFX\QUEST.TPL (LO-RES) or GFX\HI\QUEST.TPL: the parchment pieces "QL_1" .. "QL_16", the icons
// "QL_TODO" and "QL_DONE" and the font bank with "QUESTLOG".
TplDesc scw_SampleQuestSet(bool high);
// GFX\LSM.TPL or GFX\HI\LSM.TPL: the background tiles "LSM_1" .. "LSM_16", the operation icons,
// the slot icons, the crystals, the box frame "T_DIALOG01" .. "T_DIALOG12" and the font "LSM".
TplDesc scw_SampleLsmSet(bool high);
// The map-screen member DREAMER.TPL of LEV\MAP\DREAMER.CMP (LO-RES) or LEV\MAP_HI\DREAMER.CMP: the
// frame pieces and interior tiles, the picture quarters "DREAMER_1" .. "DREAMER_4" of the sample
// town, its places "MARKET", "FOUNTAIN" and "MILL" and its areas with their rectangles.
TplDesc scw_SampleTownMap(bool high);
// The same map screen under another key: its four quarters "<key>_1" .. "<key>_4".
TplDesc scw_SampleMapScreen(bool high, const char* key);
