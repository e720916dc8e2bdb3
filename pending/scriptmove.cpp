// Placeholders of the scriptmove module (not built yet): each does the least a caller needs.
#include "world/scriptmove.h"

// Accepts movement orders for named objects and changes nothing, so positions and headings stay as
// the caller left them.
void cam_PlaceObject(const char*, const i32[3]) {}
// The three walk calls answer 0 however often they are repeated; a loop waiting for another value
// would keep waiting.
int cam_WalkObject(const char*, const i32[3], int) { return 0; }
int cam_WalkObjectNoStop(const char*, const i32[3], int) { return 0; }
int cam_WalkObjectToHero(const char*, int) { return 0; }
void cam_TurnObject(const char*, int) {}
void cam_SetObjectYaw(const char*, int) {}
void cam_FaceObject(const char*, const char*) {}
void cam_LaunchObject(const char*, int, int) {}
void cam_JumpObjectTo(const char*, int, int, const i32[3]) {}
void cam_StopObject(const char*) {}
void cam_ClearMoves() {}
void cam_ThrowBomb(const char*, int) {}
void cam_MarkObject(const char*) {}
// Null must be tested for before the zone is used.
TriggerZone* cam_FindZone(const char*) { return nullptr; }
void cam_MarkZone(const char*) {}
void cam_ClearMarks() {}
