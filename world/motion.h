// world/motion.h — the motion and ground steps of one object in the manager's first pass, and the
// terrain and water heights they read.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct Decal;
struct Sprite;
struct SoundChannel;

// What a height outside the terrain grid reads as: a wall far above any ground.
constexpr i32 TERRAIN_WALL_HEIGHT = 1 << 24;

// The neighbours' calls whose effect tests need to see; each is the owning module's routine.
struct MotionCalls {
    SoundChannel* (*playSound)(int index, i16 pitch, int volume, int param, u32 flags, const i32 pos[3],
                               SoundChannel** handle);
    GameObject* (*spawnDustPuffs)(const i32 pos[3], int count, int size, int speed, int animSpeed);
    void (*heroDust)(int rate);
    Decal* (*createDecal)(const i32 pos[3], Sprite* sprite, u16 heading, u16 halfWidth, u16 halfLength, u32 flags);
};
extern MotionCalls gMotionCalls;

// Base height plus the height tile's byte under (x, z), from the cell's first (0) or second (1) word.
i32 obj_GetTerrainHeight(i32 x, i32 z, int word);
// The ground an object finds at pos: the terrain height, or the cell's special height (pos.y when
// the list has none).
i32 obj_GetGroundHeight(const i32 pos[3]);
// The water surface of the cell under (x, z) from its second word; NO_WATER without water or off the grid.
i32 obj_GetWaterHeight(i32 x, i32 z);

// prevPos, knock-back, walking, spin and free vertical motion.
void obj_MotionStep(GameObject* obj);
// Ground and water heights, gravity and landing, footsteps, ripples and splashes.
void obj_GroundStep(GameObject* obj);
