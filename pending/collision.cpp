// Placeholders of the collision module (not built yet): each does the least a caller needs.
#include "world/collision.h"

BoxCollider gBoxColliders[BOX_COLLIDERS] = {};

void col_Init() {}
void col_MoveObject(GameObject*) {}
void col_PushObject(GameObject*) {}
void col_CheckSlope(GameObject*) {}
int col_GetSpecialHeight(int defaultHeight, u32) { return defaultHeight; }
void col_ClearBoxes() {}
BoxCollider* col_AddBox(GameObject*, const i32[3], const i32[3]) { return nullptr; }
void col_RemoveBox(GameObject*) {}
void col_SetBoxDisabled(GameObject*, int) {}
BoxCollider* col_TestBoxes(const i32[3], GameObject*) { return nullptr; }
void col_UpdateBoxes() {}
void col_PlaceOnBox(BoxCollider*, GameObject*) {}
