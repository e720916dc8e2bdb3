// world/objtype.h — world object types and spawning.
#pragma once

#include "foundation/types.h"

struct GameObject;

// Row of an object-type table; a row with a null key ends the table.
struct ObjectType {
    u8 kind;   // 0 sprite or logic object, 1 rigid model, 2 animated model
    u8 spare;
    const char* key;
    const char* model;
    const char* animation;
    const char* pickupSound;   // null = "POTION2"
    u32 flagsA;
    u32 typeMask;
    i32 amount;
    i32 hitPointChange;   // negative = percent of the maximum
    i32 manaChange;
    void (*init)(GameObject*);
    void (*event)(GameObject*);   // pickup, break or open hook
};

constexpr int GLOBAL_OBJECT_TYPES = 73;
constexpr u16 ITEM_UNTRACKED = 0xFFFF;   // item index of drops: never recorded in the kept map state

extern ObjectType gObjectTypes[GLOBAL_OBJECT_TYPES + 1];

// The point that scripts measure distances from (obj_SetRefPoint), zeroed at each map start.
extern i32 gRefPoint[3];

GameObject* obj_Spawn(const char* typeKey, const i32 pos[3], const u16 rot[3]);
// obj_Spawn, then an item index the init hook took is given back (ITEM_UNTRACKED): for drops,
// contents and re-spawned placements, which the kept map state must not count.
GameObject* obj_SpawnUntracked(const char* typeKey, const i32 pos[3], const u16 rot[3]);
ObjectType* obj_FindType(const char* typeKey);
void obj_ResetWorldObjects();
void obj_SpawnPlacementsByName(const char* name);
int obj_DropItems(const char names[2][16], const i32 pos[3]);
void obj_UpdateDefault(GameObject* obj);
// The engine's animated-object init hook that region tables bind.
void obj_InitAnimatedObject(GameObject* obj);
