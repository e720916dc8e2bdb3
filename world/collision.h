// world/collision.h — terrain collision, special heights and box colliders.
#pragma once

#include "foundation/types.h"

struct GameObject;

constexpr int BOX_COLLIDERS = 50;

// Second-word cell bits read here.
constexpr u32 CELL_SPECIAL = 0x4;   // the height comes from the special-height list
constexpr u32 CELL_WALL = 0x8;      // blocks at any height outside cut-scenes

// flagsB bits that creators set for the collision code.
constexpr u32 ofb_SLOPESTEPS = 0x8;       // a blocked slope test steps back and goes on testing
constexpr u32 ofb_BOXTEST = 0x4000;       // stands on, rides and is pushed by the box colliders
constexpr u32 ofb_NOCARRY = 0x20000000;   // stands on boxes but is never carried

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
// Push-back of a blocking sub-square by its position around the mover: [row z][column x] = (x, z).
extern i16 gPushBackTable[8][8][2];
// The NPC near the hero this frame; its surroundings block the hero.
extern GameObject* gNearObject;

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

// The 8 x 8 fine and 4 x 4 coarse sub-square pushes of one cell on a mover at (x, z); both add
// into accum and return the number of blocking sub-squares.
int col_PushFromCell(int cx, int cz, i32 x, i32 refY, i32 z, i32 stepLimit, i32 accum[2]);
int col_PushFromCellCoarse(int cx, int cz, i32 x, i32 refY, i32 z, i32 stepLimit, i32 accum[2]);
// The hero's ground from 25 samples around it, ignoring single spikes and pits.
i32 col_GetHeroGround(const GameObject* hero);
