// world/doors.h — doors, switches and key locks.
#pragma once

#include "foundation/types.h"

struct GameObject;

// Per-map indices of doors and switches, zeroed by obj_ResetWorldObjects.
extern u8 gDoorCounter;
extern u8 gSwitchCounter;

// Door states.
constexpr u8 dst_LOCKED = 0;
constexpr u8 dst_CLOSED = 1;
constexpr u8 dst_OPENING = 2;
constexpr u8 dst_OPEN = 3;
constexpr u8 dst_CLOSING = 4;
constexpr u8 dst_OPEN_NOW = 5;
constexpr u8 dst_CLOSE_NOW = 6;
constexpr u8 dst_RELOCKING = 7;
constexpr u8 dst_RELOCK_NOW = 8;

// Door motions.
constexpr u8 dmo_SLIDE = 0;
constexpr u8 dmo_ANIMATED = 1;
constexpr u8 dmo_FADE = 2;
constexpr u8 dmo_SWING = 3;

// A placement lock of this or more makes an automatic door of that range.
constexpr u8 DOOR_AUTO_LOCK = 250;
constexpr u8 DOOR_AUTO_RANGE = 12;

// Switch states.
constexpr u8 sst_ON = 0;
constexpr u8 sst_TURNING_ON = 1;
constexpr u8 sst_OFF = 2;
constexpr u8 sst_TURNING_OFF = 3;
constexpr u8 sst_ON_NOW = 4;
constexpr u8 sst_OFF_NOW = 5;

// Switch motions.
constexpr u8 smo_SLIDE = 0;
constexpr u8 smo_MESH = 1;
constexpr u8 smo_ANIMATED = 2;
constexpr u8 smo_ROTATE = 3;

// Switch flags.
constexpr u8 swf_ONE_SHOT = 0x1;
constexpr u8 swf_MOMENTARY = 0x2;
constexpr u8 swf_DELAYED_MESH = 0x4;
constexpr u8 swf_OFF_MESH_NOW = 0x40;
constexpr u8 swf_SPENT = 0x80;

// Switch range: the low bits are the radius in cells; the top bit lets crates press a plate.
constexpr u8 SWITCH_RANGE_CELLS = 0x7F;
constexpr u8 SWITCH_RANGE_CRATES = 0x80;

void obj_InitSlidingDoor(GameObject* obj);
void obj_InitAnimatedDoor(GameObject* obj);
void obj_InitSwingDoor(GameObject* obj);
void obj_InitHatch(GameObject* obj);
void obj_InitSwitch(GameObject* obj);
void obj_InitMeshLever(GameObject* obj);
void obj_InitPressurePlate(GameObject* obj);
void obj_InitAnimatedSwitch(GameObject* obj);
void obj_InitKeyLock(GameObject* obj);
void obj_SetupDoor(GameObject* obj);
void obj_SetupSwitch(GameObject* obj);
void obj_UpdateDoor(GameObject* obj);
void obj_UpdateLever(GameObject* obj);
void obj_UpdatePlate(GameObject* obj);
void obj_UpdateAnimatedSwitch(GameObject* obj);
void obj_UpdateKeyLock(GameObject* obj);

// The region tables' names for the same hooks.
inline constexpr auto obj_InitModelSwitch = obj_InitMeshLever;
inline constexpr auto obj_InitFloorSwitch = obj_InitPressurePlate;
