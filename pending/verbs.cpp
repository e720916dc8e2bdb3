// Placeholders of the verbs module (not built yet): each does the least a caller needs.
#include <cstring>

#include "world/verbs.h"

// Accepts orders to world objects by name without looking any object up. Single-object orders such
// as open, close or toggle mostly report 1, while the variants for all objects of a name and the
// requests report nothing. State queries give fixed answers that no earlier order influences.
int obj_Activate(GameObject*, u32) { return 0; }
void obj_RequestedOpen(GameObject*) {}
void obj_RequestedClose(GameObject*) {}
int obj_OpenByName(const char*) { return 1; }
int obj_OpenNowByName(const char*) { return 1; }
int obj_CloseByName(const char*) { return 1; }
int obj_CloseNowByName(const char*) { return 1; }
int obj_CloseResetByName(const char*) { return 1; }
int obj_CloseResetNowByName(const char*) { return 1; }
int obj_ToggleByName(const char*) { return 1; }
int obj_TurnOnByName(const char*) { return 1; }
int obj_TurnOffByName(const char*) { return 1; }
int obj_StartPlasmaByName(const char*) { return 1; }
void obj_OpenAllByName(const char*) {}
void obj_OpenNowAllByName(const char*) {}
void obj_CloseAllByName(const char*) {}
void obj_CloseNowAllByName(const char*) {}
void obj_ToggleAllByName(const char*) {}
void obj_RequestOpenByName(const char*) {}
void obj_RequestCloseByName(const char*) {}
void obj_RequestToggleByName(const char*) {}
void obj_StartPlatformByName(const char*) {}
void obj_StopPlatformByName(const char*) {}
void obj_ResetSwitchesByName(const char*) {}
void obj_ClearTypeMaskByName(const char*, u32) {}
void obj_SetTypeMaskByName(const char*, u32) {}
// Doors read as open, while switches and torches below read as off.
int obj_IsDoorOpenByName(const char*) { return 1; }
int obj_IsSwitchOnByName(const char*) { return 0; }
int obj_IsTorchLitByName(const char*) { return 0; }
const char* obj_GetLockKeyByName(const char*) { return nullptr; }
void obj_SetGeneratorByName(const char*, int) {}
void obj_SetTeleporterByName(const char*, u8) {}
void obj_SetFillLevelByName(const char*, u16) {}
void obj_LockLiftByName(const char*) {}
void obj_UnlockLiftByName(const char*) {}
void obj_CallLiftByName(const char*) {}
void obj_StartLiftRideByName(const char*, int) {}
void obj_PlaceLiftByName(const char*, int) {}
void obj_ReleaseLiftByName(const char*) {}
// The u16 is not written, so the caller reads back its own earlier value.
void obj_GetHitPointsByName(const char*, u16*) {}
void obj_SetHitPointsByName(const char*, u16) {}
GameObject* obj_FindStarNear(const i32[3], int, int, int) { return nullptr; }
void obj_LerpPosition(GameObject*, int, i32, i32, i32, i32, i32, i32) {}
void obj_LerpRotation(GameObject*, int, int, int, int, int, int, int) {}
// Takes names packed end to end, each with its terminator, and an empty string as the end. The out
// array needs one row per name; a null list writes nothing.
void obj_GetMarkerPositions(i32 out[][3], const char* names)
{
    // For "a", "bc" and the closing empty string, the steps are 2 and 3 characters, and rows 0 and
    // 1 become zero.
    for (int i = 0; names && names[0]; i++, names += std::strlen(names) + 1) out[i][0] = out[i][1] = out[i][2] = 0;
}
// Returns -1 and leaves the output position unwritten, so the result must be checked first.
int obj_FindNearestMarker(const i32[3], i32[3]) { return -1; }
void obj_SetRefPoint(const i32[3]) {}
int obj_GetRefPointDistance(const i32[3]) { return 0; }
void obj_ClearCellList(u32, int) {}
void obj_SetCellList(u32, int) {}
int obj_IsHeroInCellList(u32, int) { return 0; }
