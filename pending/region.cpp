// Placeholders of the region framework (not built yet).
#include "regions/common/region.h"

GameObject* rgn_CreateFromTable(CreatureType*, const char*, const i32[3], const char*) { return nullptr; }
