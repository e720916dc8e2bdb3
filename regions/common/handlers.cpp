// The eight regions' handler records, by region number 1..8. Every slot may stay empty; the
// engine tests each one before it calls it. A region binds its entry points here.
#include "regions/common/region.h"
#include "regions/town/town.h"

RegionHandlers gRegionHandlers[REGION_COUNT] = {
    // The starting town: its creature table through the common factory.
    { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, drm_CreateCreature, drm_GetCreatureTable,
      nullptr, nullptr, nullptr },
};
