// render/decal.h — ground decals: a pool of 64.
#pragma once

#include "foundation/types.h"

struct Sprite;
struct Decal;

constexpr int DECAL_POOL_SIZE = 64;

void dcl_Init();
Decal* dcl_Create(const i32 pos[3], Sprite* sprite, u16 heading, u16 halfWidth, u16 halfLength, u32 flags);
void dcl_Update();
