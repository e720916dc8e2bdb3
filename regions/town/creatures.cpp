// regions/town/creatures.cpp — the starting town's creature table and its factory binding.
#include "regions/common/region.h"
#include "regions/town/town.h"
#include "world/creature.h"

static CreatureClass sEndClass = {};

// Every town row is a generic sprite creature without a prepare or death hook of its own.
static CreatureType Row(const char* key, const char* model, int cls, i8 blood, void (*behave)(GameObject*))
{
    CreatureType r = {};
    r.key = key;
    r.model = model;
    r.walkSound = r.attackSound = r.hitSound = r.deadSound = -1;
    r.bloodColour = blood;
    r.cls = &gCreatureClasses[cls];
    r.prepare = crt_PrepareNone;
    r.create = crt_CreateDefault;
    r.behave = behave;
    r.onDeath = crt_OnDeathNone;
    return r;
}

static CreatureType EndRow()
{
    CreatureType r = {};
    r.cls = &sEndClass;
    return r;
}

static CreatureType sCreatures[] = {
    Row("D_RAT", "RAT", 6, 1, drm_RatUpdate),
    Row("D_QRAT", "RAT", 6, 1, drm_QuestRatUpdate),
    Row("D_BIRD", "BIRD", 8, 0, drm_BirdUpdate),
    Row("D_BUTTERFLY", "BUTTERFLY", 8, 0, drm_ButterflyUpdate),
    EndRow(),
};

CreatureType* drm_GetCreatureTable() { return sCreatures; }

GameObject* drm_CreateCreature(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sCreatures, key, pos, animName);
}
