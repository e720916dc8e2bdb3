// Placeholders of the doors and switches (not built yet).
#include "world/doors.h"

// Takes the setup, init and update calls for doors, switches, levers, plates and locks and returns
// without reading the object. Each object therefore keeps the state it had before the call, and
// the order of calls has no effect.
void obj_SetupDoor(GameObject*) {}
void obj_SetupSwitch(GameObject*) {}

void obj_InitSlidingDoor(GameObject*) {}
void obj_InitAnimatedDoor(GameObject*) {}
void obj_InitSwingDoor(GameObject*) {}
void obj_InitHatch(GameObject*) {}
void obj_InitSwitch(GameObject*) {}
void obj_InitMeshLever(GameObject*) {}
void obj_InitPressurePlate(GameObject*) {}
void obj_InitAnimatedSwitch(GameObject*) {}
void obj_InitKeyLock(GameObject*) {}
void obj_UpdateDoor(GameObject*) {}
void obj_UpdateLever(GameObject*) {}
void obj_UpdatePlate(GameObject*) {}
void obj_UpdateAnimatedSwitch(GameObject*) {}
void obj_UpdateKeyLock(GameObject*) {}
