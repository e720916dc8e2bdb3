// Placeholders of the world object types (not built yet).
#include "world/objtype.h"

// Offers an all-zero type table and empty spawn calls.
GameObject* obj_Spawn(const char*, const i32*, const u16*) { return nullptr; }
void obj_ResetWorldObjects() {}

ObjectType gObjectTypes[GLOBAL_OBJECT_TYPES + 1] = {};

ObjectType* obj_FindType(const char*)
{
    // Unknown or not, a name yields this shared zeroed row, never null, so writes to it persist
    // between calls.
    static ObjectType sEndRow = {};
    return &sEndRow;
}
void obj_SpawnPlacementsByName(const char*) {}
int obj_DropItems(const char[2][16], const i32[3]) { return 0; }
void obj_UpdateDefault(GameObject*) {}
void obj_InitAnimatedObject(GameObject*) {}
