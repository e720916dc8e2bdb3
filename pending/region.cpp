// Placeholders of the region handlers (not built yet).
#include "regions/common/region.h"

RegionHandlers gRegionHandlers[REGION_COUNT];

GameObject* rgn_CreateFromTable(CreatureType*, const char*, const i32[3], const char*) { return nullptr; }
