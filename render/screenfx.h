// render/screenfx.h — screen effects (iris, fades, flashes) and glow halos.
#pragma once

#include "foundation/types.h"

struct Sprite;

extern i32 gScreenEffect;   // running effect 0..11, 0 = none
extern i32 gIrisDistance;   // 300..60000
extern i32 gFadeLevel;      // 0..4095; the cover is drawn while it is non-zero
extern i32 gFadeBlend;      // blend mode of the cover: 2 black, 1 white
extern i32 gFlashPhase;     // 0..0x10000
extern i32 gFlashSpeed;
extern i32 gFlashSoundPlayed;

// Glow flags of scrfx_DrawGlow.
constexpr u32 gfl_GLOW = 1;
constexpr u32 gfl_FLARE = 2;
constexpr u32 gfl_GLARE = 4;
constexpr u32 gfl_RAYS = 8;
constexpr u32 gfl_TURNING = 16;   // rays turn with the frame clock
constexpr u32 gfl_BLACK = 64;     // the glow over the dark glow sprite
constexpr u32 gfl_UPPER = 128;    // upper half only; rays folded upward
constexpr u32 gfl_LOWER = 256;    // lower half only; rays folded downward

void scrfx_Init();
void scrfx_Start(int n);
int scrfx_GetState();
void scrfx_Update();
void scrfx_InitGlows();
void scrfx_SetFlareCenter(i32 x, i32 y);
void scrfx_GetFlareCenter(i32* x, i32* y);
void scrfx_DrawGlowAt(const i32 pos[3], u32 size, int r, int g, int b, u32 flags, int style);
void scrfx_DrawGlow(i32 x, i32 y, int bucket, u32 size, int r, int g, int b, u32 flags, int style);
void scrfx_DrawRing(const i32 pos[3], const u16 angles[3], Sprite* sprite, u32 scroll, i32 r1, i32 r2, i32 height,
                    u32 colourA, u32 colourB, int segments, u32 flags);

// The region scripts' name for the world-space ring.
inline void scrfx_DrawWorldQuad(const i32 pos[3], const u16 angles[3], Sprite* sprite, int animTime, int innerRadius,
                                int outerRadius, int height, u32 innerColour, u32 outerColour, int segments, u32 flags)
{
    scrfx_DrawRing(pos, angles, sprite, u32(animTime), innerRadius, outerRadius, height, innerColour, outerColour,
                   segments, flags);
}
