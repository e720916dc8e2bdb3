// world/lifts.h — lifts, path platforms and drawbridges.
#pragma once

#include "foundation/types.h"

struct GameObject;

constexpr int PACKED_PLATFORM_SIZE = 8;
constexpr int PATH_POINTS = 8;
constexpr int PLATFORM_PATHS = 4;
constexpr u8 PLATFORM_NO_PATH = 7;   // queued path: none

// A platform path of the level blob (128 bytes, used in place); a point with x = 0 ends it.
struct LevelPath {
    i32 x[PATH_POINTS];
    i32 y[PATH_POINTS];
    i32 z[PATH_POINTS];
    u32 command[PATH_POINTS];   // the low byte is the point command
};
static_assert(sizeof(LevelPath) == 128);

// Point commands.
constexpr u8 pcm_WAIT = 1;       // 800 ticks
constexpr u8 pcm_STOP = 2;       // unless prf_PASSSTOPS
constexpr u8 pcm_JUMP = 3;       // to the target point, carrying the hero
constexpr u8 pcm_WAITHERO = 4;   // stop and wait for the hero
constexpr u8 pcm_TURN = 5;
constexpr u8 pcm_PATH0 = 6;   // 6..9 queue a switch to path 0..3

// Platform run flags.
constexpr u8 prf_CARRY = 0x1;   // carries the hero in mode_LIFT
constexpr u8 prf_HOLD = 0x2;    // keeps the hero placed on the box
constexpr u8 prf_WAITHERO = 0x4;
constexpr u8 prf_ABOARD = 0x8;
constexpr u8 prf_SKIP = 0x10;   // skip the next point command; recentre the camera while carrying
constexpr u8 prf_PASSSTOPS = 0x20;
constexpr u8 prf_RUNNING = 0x40;
constexpr u8 prf_NOSWITCH = 0x80;

extern GameObject* gCurrentLift;   // the lift or platform the hero is on
extern u8 gNextPlatformIndex;      // per map: the index the next path platform takes

// Per map (from the world objects' reset): no current lift, platform indices from 0.
void obj_ResetLifts();

// The box corners of the object's rigid or animated model; zero without one.
void obj_GetModelCorners(const GameObject* obj, i32 c1[3], i32 c2[3]);

void obj_InitLift(GameObject* obj);
void obj_InitHighLift(GameObject* obj);
void obj_InitPlatform(GameObject* obj);
void obj_InitElevatorPlatform(GameObject* obj);
void obj_SetupPlatform(GameObject* obj);
void obj_SetupBridgeSegment(GameObject* obj);
void obj_InitBridgeSegment(GameObject* obj);
void obj_InitBridgeControl(GameObject* obj);
void obj_UpdateBridge(GameObject* obj);
void obj_SetBridgeSegments(GameObject* control, int mode);
void obj_UpdateLift(GameObject* obj);
void obj_UpdatePlatform(GameObject* obj);
void obj_PackPlatform(const GameObject* obj, u8 out[PACKED_PLATFORM_SIZE]);
void obj_UnpackPlatform(GameObject* obj, const u8 in[PACKED_PLATFORM_SIZE]);

// The region tables' name for the elevator platform.
inline constexpr auto obj_InitWoodenLift = obj_InitElevatorPlatform;
