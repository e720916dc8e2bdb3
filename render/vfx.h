// render/vfx.h — visual effects: teleport, beams, blood, screen panels, flash rectangles.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct Sprite;

constexpr int FLASH_RECTS = 4;
constexpr u32 TIMED_ENDLESS = 32768;

// A timed effect: its handler runs every frame once the delay is over, while the time lasts.
struct TimedEffect {
    const char* name;   // null ends the table
    u32 delay;          // ticks before it starts
    u32 time;           // ticks it runs; TIMED_ENDLESS = until the map changes
    void (*handler)();
};

// A pulsing highlight frame of the tutorial, in screen pixels.
struct FlashRect {
    u32 active;
    i16 x, y, width, height;
};

// Beam flags.
constexpr u32 bmf_KEEPWAVE = 1;   // the end keeps its wave offsets
constexpr u32 bmf_FLAT = 2;       // the horizontal band only

extern TimedEffect gTimedEffects[];
extern FlashRect gFlashRects[FLASH_RECTS];

void fx_Init();
void fx_Update();
void fx_StartTeleport(const i32 target[3]);
void fx_TeleportNow(const i32 pos[3]);
GameObject* fx_CreateTeleportField(const i32 pos[3]);
void fx_DrawBeam(const i32 from[3], const i32 to[3], Sprite* sprite, i32 width, u32 phase1, i32 amp1, i32 step1,
                 u32 phase2, i32 amp2, i32 step2, u32 flags, i32* endOut, u32 phase3, i32 amp3, i32 step3);
GameObject* fx_CreateBlood(const i32 pos[3], u16 heading, i32 riseSpeed, i32 speed, int count, u32 colour);
void fx_DrawBoxShaded(const u32 colours[8], i16 x, i16 y, i32 w, i32 h, int bucket);
void fx_DrawBoxLines(const u32 colours[8], i16 x, i16 y, i32 w, i32 h, int bucket);
FlashRect* fx_AddFlashRect(i32 x, i32 y, i32 w, i32 h);
void fx_RemoveFlashRect(FlashRect* handle);
GameObject* fx_CreatePulseGlow(const i32 pos[3], u16 size, u32 colour, u16 duration);
