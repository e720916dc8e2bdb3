// world/objdraw.h — drawing objects by kind: sprites, shadows, markers.
#pragma once

#include "foundation/types.h"

struct GameObject;

void obj_DrawSprite(GameObject* obj);
void obj_DrawShadow(GameObject* obj);
void obj_DrawMarker(GameObject* obj);
int obj_DrawGlowQuad(const ShortVector corners[4], int top, u32 colour, u32 edges);
void obj_DrawDebugWedge(const i32 pos[3], int heading, int halfAngle);
