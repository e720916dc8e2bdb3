// render/decal.h — ground decals: a pool of 64.
#pragma once

#include "foundation/types.h"

struct ScreenXY;
struct Sprite;
struct TexQuad;

constexpr int DECAL_POOL_SIZE = 64;
constexpr i16 DECAL_PERMANENT = -32768;

// Decal flags; the other bits belong to the creator.
constexpr u32 dcf_TILTLIMIT = 1;   // keep the tilt within a quarter turn of flat
constexpr u32 dcf_SIDEWAYS = 2;    // also tilt sideways
constexpr u32 dcf_GROWING = 32;    // flat, and the half sizes grow with the life

// A sprite laid flat on the terrain, tilted to its slope.
struct Decal {
    i32 pos[3];
    i32 corners[4][3];   // rebuilt when the half sizes change
    u16 pitch, yaw, roll;
    u16 poolIndex;
    u16 lifeRate;   // per 4096 of frame step
    Sprite* sprite;
    i16 life;   // 1024 at creation; DECAL_PERMANENT; freed below 0
    u16 age;    // frames lived while the pause list is closed
    u16 halfWidth, halfLength;
    i16 cachedHalfWidth, cachedHalfLength;
    u32 flags;
    u8 colour[3];
    u8 blend;   // 0..3; 4, 5, 7 with a dark underlay; 6 subtractive and lit
};

extern Decal gDecals[DECAL_POOL_SIZE];
extern Decal* gDecalStack[DECAL_POOL_SIZE];   // the first gDecalCount are active
extern int gDecalCount;
extern int gDecalsFree;

// Ground corners come in ring order; a packet takes them as 1, 2, 4, 3.
extern const int gGroundQuadOrder[4];
// Corners, the sprite's whole frame, its colour row and page with the given blend (0..3).
void dcl_SetGroundQuad(TexQuad* q, const ScreenXY xy[4], const Sprite* s, int blend);

void dcl_Init();
Decal* dcl_Create(const i32 pos[3], Sprite* sprite, u16 heading, u16 halfWidth, u16 halfLength, u32 flags);
void dcl_Update();
