// world/collision.h — terrain collision, special heights and box colliders.
#pragma once

#include "foundation/types.h"

struct GameObject;

constexpr int BOX_COLLIDERS = 50;

struct BoxCollider {
    i32 min[3];          // in the owner's frame
    i32 max[3];          // max y is the top
    GameObject* owner;   // null: free slot
    GameObject* rider;
    u16 anglesNow[3];
    u16 anglesBefore[3];
    i32 ownerPosNow[3];
    i32 ownerPosBefore[3];
    i32 localPoint[3];
    u16 radius;   // 0 box, else an upright cylinder
    u8 disabled;
    u8 side;   // 1: the last point was at the side
    u16 headingOffset;
    i16 sound;   // -1: the terrain's sound
};

extern BoxCollider gBoxColliders[BOX_COLLIDERS];

void col_Init();
void col_MoveObject(GameObject* obj);
void col_PushObject(GameObject* obj);
void col_CheckSlope(GameObject* obj);
int col_GetSpecialHeight(int defaultHeight, u32 cellWordIndex);
void col_ClearBoxes();
BoxCollider* col_AddBox(GameObject* owner, const i32 min[3], const i32 max[3]);
void col_RemoveBox(GameObject* owner);
void col_SetBoxDisabled(GameObject* owner, int on);
BoxCollider* col_TestBoxes(const i32 point[3], GameObject* obj);
void col_UpdateBoxes();
void col_PlaceOnBox(BoxCollider* box, GameObject* obj);
