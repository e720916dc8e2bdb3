// regions/common/factory.cpp — the common creature and boss factory that every region binds to
// its creature and boss tables.
#include <cstring>

#include "regions/common/region.h"
#include "world/creature.h"
#include "world/object.h"

// Builds the rows of creature and boss tables, and creates an object from the row whose key
// matches. The search stops only at a match or a null key, so a table must close with the end row,
// whose class pointer leads to this shared zeroed class instead of being null.
static CreatureClass sEndClass = {};

CreatureType rgn_CreatureEndRow()
{
    CreatureType row = {};
    row.cls = &sEndClass;
    return row;
}

CreatureType rgn_CreatureRow(const char* key, const char* model, int cls, i8 blood, CreatureCreateHook create,
                             void (*behave)(GameObject*), void (*onDeath)(GameObject*))
{
    CreatureType r = {};
    r.key = key;
    r.model = model;
    // Negative indices play nothing; the zero left by the initialiser would count as a sound.
    r.walkSound = r.attackSound = r.hitSound = r.deadSound = -1;
    r.bloodColour = blood;
    r.cls = &gCreatureClasses[cls];
    r.prepare = crt_PrepareNone;
    r.create = create;
    r.behave = behave;
    r.onDeath = onDeath;
    return r;
}

GameObject* rgn_CreateFromTable(CreatureType* table, const char* key, const i32 pos[3], const char* animName)
{
    if (!table || !key) return nullptr;
    CreatureType* row = table;
    while (row->key && std::strcmp(row->key, key) != 0) row++;
    if (!row->key) return nullptr;
    if (row->prepare) row->prepare();
    if (!row->create) return nullptr;
    // A leading '*' is a mark and not part of the name: "*ABC" is passed on as "ABC".
    const char* model = row->model && row->model[0] == '*' ? row->model + 1 : row->model;
    // Names the row only while its create hook runs, and is cleared before the null test so that a
    // failed creation leaves no row behind.
    gCreatureFactoryRow = row;
    GameObject* obj = row->create(0, pos, animName, 0, model);
    gCreatureFactoryRow = nullptr;
    if (!obj) return nullptr;
    // Classes with this flag share the id 0xFFFF and use up no number of the counter.
    if (row->cls && (row->cls->flags & 0x100))
        obj->creatureId = 0xFFFF;
    else
        obj->creatureId = gCreatureIdCounter++;
    // A row without a behaviour keeps whatever the create hook set.
    if (row->behave) obj->behave = row->behave;
    return obj;
}
