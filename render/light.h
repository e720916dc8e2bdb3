// render/light.h — dynamic lights: a pool of 64.
#pragma once

#include "foundation/types.h"

constexpr int LIGHT_POOL_SIZE = 64;
constexpr int LIGHT_CACHE_COUNT = 16;
constexpr int LIGHT_CACHE_ENTRIES = 70;
constexpr int LIGHT_LIST_SIZE = 32;
constexpr int LIGHT_OUTER_MAX = 10240;

// A colour falloff shared by the lights whose key values equal its own: entry d >> 8 for a distance d.
struct LightCache {
    u16 range;
    u16 outerRange;
    u8 colour[3];
    u8 type;
    u8 edgeColour[3];
    u16 entries[LIGHT_CACHE_ENTRIES][3];   // r, g, b, 0..4080
    u32 refCount;
};

// One light as the terrain draw reads it (written into the array lgt_Update is given).
struct TerrainLight {
    i32 x, y, z;
    LightCache* cache;
    u16 intensity;
    u16 outerRange;
};

constexpr u16 lgf_IGNORED = 0x100;
constexpr u16 lgf_FADING = 0x200;
constexpr u16 lgf_NOTERRAIN = 0x80;   // not given to the terrain's light list

struct Light {
    i32 pos[3];
    LightCache* cache;
    u16 range;
    u16 outerRange;
    u8 colour[3];
    u8 type;
    u8 edgeColour[3];
    u16 intensity;
    u16 baseIntensity;
    u16 poolIndex;
    u16 flickerSpeed;
    i16 flickerDepth;
    i16 flickerPhase;
    u16 flags;
    u16 glowFlags;
    u16 glowSize;
    u16 fadeRate;
    u8 glowColour[3];
};

extern Light gLightPool[LIGHT_POOL_SIZE];
extern Light* gLightStack[LIGHT_POOL_SIZE];   // the first gLightCount are the active lights
extern int gLightCount;
extern int gLightsFree;
extern LightCache gLightCaches[LIGHT_CACHE_COUNT];
extern Light* gActiveLights[LIGHT_LIST_SIZE];
extern int gActiveLightCount;
extern TerrainLight* gTerrainLights;   // the array the last lgt_Update was given
extern int gTerrainLightCount;

void lgt_Init();
Light* lgt_Create(const i32 pos[3], int intensity, u16 range, int outerRange, u8 type);
void lgt_Free(Light* light);
void lgt_SetPosition(Light* light, const i32 pos[3]);
void lgt_SetIntensity(Light* light, int i);
void lgt_SetRange(Light* light, u16 range, int outerRange);
void lgt_SetFlicker(Light* light, u16 speed, i16 depth);
void lgt_SetColor(Light* light, u8 r, u8 g, u8 b, u8 r2, u8 g2, u8 b2);
// terrainOut: room for LIGHT_LIST_SIZE TerrainLight records.
void lgt_Update(i32 x0, i32 z0, u8* terrainOut);
