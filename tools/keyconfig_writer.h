// tools/keyconfig_writer.h — the key-configuration set GFX\HI\KEY_<language>.TPL: one page of key
// icons and check boxes, and its two sprite groups.
#pragma once

#include <string>
#include <vector>

struct TplDesc;

// The characters a one-character key name can have; each has the icon "BT_" + character.
extern const char kfgw_KeyCharacters[];

// Every sprite name of the set: "BT_" icons of the bindable keys, "MOUSE_L", "MOUSE_R",
// "MOUSE_M", "PADDLE_01".."PADDLE_16", "CHECKBOX1", "CHECKBOX2".
std::vector<std::string> kfgw_SpriteNames();
// The set; `german` labels a few key caps in German (the names stay the same).
TplDesc kfgw_SampleKeySet(bool german);
