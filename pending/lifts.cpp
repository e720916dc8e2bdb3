// Placeholders of the lifts, platforms and bridges (not built yet).
#include "world/lifts.h"

// Takes the calls for lifts, platforms and bridges without touching the object, and never sets
// gCurrentLift, which starts null.
void obj_SetupPlatform(GameObject*) {}
void obj_SetupBridgeSegment(GameObject*) {}

GameObject* gCurrentLift;

void obj_InitLift(GameObject*) {}
void obj_InitHighLift(GameObject*) {}
void obj_InitPlatform(GameObject*) {}
void obj_InitElevatorPlatform(GameObject*) {}
void obj_InitBridgeSegment(GameObject*) {}
void obj_InitBridgeControl(GameObject*) {}
void obj_UpdateBridge(GameObject*) {}
void obj_SetBridgeSegments(GameObject*, int) {}
void obj_UpdateLift(GameObject*) {}
// Leaves the buffer unwritten, so it keeps the caller's bytes; obj_UnpackPlatform ignores them in
// turn.
void obj_PackPlatform(const GameObject*, u8[PACKED_PLATFORM_SIZE]) {}
void obj_UnpackPlatform(GameObject*, const u8[PACKED_PLATFORM_SIZE]) {}
