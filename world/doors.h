// world/doors.h — doors, switches and key locks.
#pragma once

struct GameObject;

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
