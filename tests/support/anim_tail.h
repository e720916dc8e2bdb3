// tests/support/anim_tail.h — loads a level set's sprites and animation sets, as the map load does.
#pragma once

#include <vector>

#include "tools/sprite_writer.h"

// Writes the tail with the sample writer and reads it back through the animation module; false when
// the module refuses it.
bool tst_LoadAnimTail(const std::vector<SpriteDesc>& sprites, const std::vector<AnimSetDesc>& sets);
// A sprite set whose animations have four frames each, one after another on texture 0.
AnimSetDesc tst_AnimSet(const char* name, const std::vector<const char*>& anims);
