// render/particle.h — particles (pool of 350) and glows (pool of 200).
#pragma once

#include "foundation/types.h"

struct Sprite;

struct Particle {
    i32 pos[3];
    i32 centre[3];   // orbit centre (kind 3 uses x and z)
    Sprite* sprite;
    i16 vx, vy, vz;   // per 4096 of frame step
    u16 poolIndex;
    i16 life;   // ticks of 1/480 s; -32768 = endless
    i16 fadeSpeed;
    i16 fade;   // fade-in level 0..256
    i16 size;
    u16 angle;
    u8 colour[3];
    u8 kind;   // 0 free, 1 straight, 2 curving, 3 spiral, 4 falling
};

constexpr int PARTICLE_POOL_SIZE = 350;
constexpr int GLOW_POOL_SIZE = 200;
constexpr i16 PARTICLE_ENDLESS = -32768;

// A glowing spark that falls, bounces or lands and leaves a trail or a streak.
struct Glow {
    i32 pos[3];
    i32 trail[4][3];   // the last four drawn positions
    i16 velocity[3];   // per 4096 of frame step
    i16 gravity;       // 0: the glow does not move
    i16 life;          // the colour fades below 1024; freed below 0
    i16 lifeRate;
    u16 trailIndex;
    u16 poolIndex;
    u8 colour[3];
    u8 blend;
    u8 trailMode;   // non-zero: the trail drawn as sprites; zero: a streak
    u16 size;       // world half-height / 128
};

extern Particle gParticles[PARTICLE_POOL_SIZE];
extern Particle* gParticleStack[PARTICLE_POOL_SIZE];   // the first gParticleCount are active
extern int gParticleCount;
extern int gParticlesFree;
extern Glow gGlows[GLOW_POOL_SIZE];
extern Glow* gGlowStack[GLOW_POOL_SIZE];   // the first gGlowCount are active
extern int gGlowCount;
extern int gGlowsFree;

void prt_Init();
Particle* prt_Create(u8 kind);
void prt_Update();
void glw_Init();
Glow* glw_Create(const i32 pos[3], u16 size, u16 gravity, u8 trailMode);
void glw_Update();
