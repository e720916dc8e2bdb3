// hero/tools.h — tools: bomb, radar, speed boots and grappling claw.
#pragma once

#include "foundation/types.h"

struct GameObject;

// The tool timers, ticks (480 per second): 0 effect, 1 busy. A tool is used only while the busy
// timer is 0; it counts down only after the effect timer ran out.
extern i32 gToolRecharge[2];
extern i32 gToolRechargeFull[2];   // the values the timers were set to

// The grappling claw in flight, latched or pulling the hero (one at a time).
struct ClawRecord {
    i32 base[3];   // the string's end at the hero's hand, then along the pull
    i32 pullStart[3];
    u16 jitter[2];        // wave phases of the string
    u16 latchCountdown;   // 4096 at the throw
    u16 pulling;          // 1 once the pull began
    u16 pullDistance;
    u16 pullProgress;
    i32 landingHeight;     // the ground the pull ends on
    u16 flying;            // clf_ values
    u16 flightTime;        // ticks out before it turns back
    GameObject* latched;   // the grapple point it flies at or holds
};

constexpr u16 clf_LATCHED = 0;
constexpr u16 clf_OUT = 1;
constexpr u16 clf_BACK = 2;

extern ClawRecord gClaw;

void tool_Init();
GameObject* tool_ThrowBomb(GameObject* thrower, int headingOffset);
void tool_UseRadar(GameObject* user, int ignored);
void tool_UseSpeedBoots(GameObject* user, int ignored);
void tool_ThrowClaw(GameObject* user, int ignored);
void tool_DrawRecharge(int x, int y);
