// world/lifts.h — lifts, path platforms and drawbridges.
#pragma once

#include "foundation/types.h"

struct GameObject;

constexpr int PACKED_PLATFORM_SIZE = 8;

extern GameObject* gCurrentLift;   // the lift or platform the hero is on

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
void obj_PackPlatform(const GameObject* obj, u8 out[PACKED_PLATFORM_SIZE]);
void obj_UnpackPlatform(GameObject* obj, const u8 in[PACKED_PLATFORM_SIZE]);

// The region tables' name for the elevator platform.
inline constexpr auto obj_InitWoodenLift = obj_InitElevatorPlatform;
