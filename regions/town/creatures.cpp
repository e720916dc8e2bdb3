// regions/town/creatures.cpp — the starting town's creature table and its factory binding.
#include "regions/common/region.h"
#include "regions/town/town.h"
#include "world/creature.h"

static CreatureClass sEndClass = {};

static CreatureType sCreatures[] = {
    { "D_RAT",
      "RAT",
      {},
      0,
      -1,
      -1,
      -1,
      1,
      -1,
      &gCreatureClasses[6],
      crt_PrepareNone,
      crt_CreateDefault,
      drm_RatUpdate,
      crt_OnDeathNone,
      nullptr },
    { "D_QRAT",
      "RAT",
      {},
      0,
      -1,
      -1,
      -1,
      1,
      -1,
      &gCreatureClasses[6],
      crt_PrepareNone,
      crt_CreateDefault,
      drm_QuestRatUpdate,
      crt_OnDeathNone,
      nullptr },
    { "D_BIRD",
      "BIRD",
      {},
      0,
      -1,
      -1,
      -1,
      0,
      -1,
      &gCreatureClasses[8],
      crt_PrepareNone,
      crt_CreateDefault,
      drm_BirdUpdate,
      crt_OnDeathNone,
      nullptr },
    { "D_BUTTERFLY",
      "BUTTERFLY",
      {},
      0,
      -1,
      -1,
      -1,
      0,
      -1,
      &gCreatureClasses[8],
      crt_PrepareNone,
      crt_CreateDefault,
      drm_ButterflyUpdate,
      crt_OnDeathNone,
      nullptr },
    { nullptr, nullptr, {}, 0, -1, -1, -1, 0, -1, &sEndClass, nullptr, nullptr, nullptr, nullptr, nullptr },
};

CreatureType* drm_GetCreatureTable() { return sCreatures; }

GameObject* drm_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}
