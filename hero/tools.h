// hero/tools.h — tools: bomb, radar, speed boots and grappling claw.
#pragma once

#include "foundation/types.h"

struct GameObject;

extern u32 gToolRecharge[2];   // 0 = ready

void tool_Init();
GameObject* tool_ThrowBomb(GameObject* thrower, int headingOffset);
void tool_UseRadar(GameObject* user, int ignored);
void tool_UseSpeedBoots(GameObject* user, int ignored);
void tool_ThrowClaw(GameObject* user, int ignored);
void tool_DrawRecharge(int x, int y);
