// world/verbs.h — object verbs for scripts: finding objects by name and acting on them.
#pragma once

#include "foundation/types.h"

// Lets scripts act on level objects through their names, so that they need not hold object
// pointers. The single-object verbs take the first match, the "All" and request verbs go through
// every match, and a null name stands for the hero in nearly all of them. Verbs that activate end
// in obj_Activate, which picks the action by type bits; requests only raise flags, and
// obj_RequestedOpen and its companions do the actual change.
struct GameObject;

// Activation verbs of obj_Activate.
constexpr u32 ovb_OPEN = 1;
constexpr u32 ovb_CLOSE = 2;
// Equal to ovb_OPEN | ovb_CLOSE: the object's present state decides which half applies.
constexpr u32 ovb_TOGGLE = 3;
constexpr u32 ovb_OPEN_NOW = 4;
constexpr u32 ovb_CLOSE_NOW = 8;
constexpr u32 ovb_CLOSE_RESET = 16;
constexpr u32 ovb_CLOSE_RESET_NOW = 32;

// What the first-match verbs answer when no object has the name: neither a change nor none.
constexpr int ovb_NOT_FOUND = -1;

// Pass 0 to start and 1 to go on after the last match; the position is shared with the by-name
// verbs, so calling one between two steps upsets the walk.
GameObject* obj_FindByName(const char* name, int continueSearch);
int obj_Activate(GameObject* obj, u32 verb);
void obj_RequestedOpen(GameObject* obj);
void obj_RequestedClose(GameObject* obj);
void obj_RequestedToggle(GameObject* obj);

int obj_OpenByName(const char* name);
int obj_OpenNowByName(const char* name);
int obj_CloseByName(const char* name);
int obj_CloseNowByName(const char* name);
int obj_CloseResetByName(const char* name);
int obj_CloseResetNowByName(const char* name);
int obj_ToggleByName(const char* name);
int obj_TurnOnByName(const char* name);
int obj_TurnOffByName(const char* name);
// Here a null name answers ovb_NOT_FOUND instead of meaning the hero.
int obj_StartPlasmaByName(const char* name);
void obj_OpenAllByName(const char* name);
void obj_OpenNowAllByName(const char* name);
void obj_CloseAllByName(const char* name);
void obj_CloseNowAllByName(const char* name);
void obj_ToggleAllByName(const char* name);
void obj_RequestOpenByName(const char* name);
void obj_RequestCloseByName(const char* name);
void obj_RequestToggleByName(const char* name);
void obj_StartPlatformByName(const char* name);
void obj_StopPlatformByName(const char* name);
void obj_ResetSwitchesByName(const char* name);
void obj_ClearTypeMaskByName(const char* name, u32 bits);
void obj_SetTypeMaskByName(const char* name, u32 bits);
int obj_IsDoorOpenByName(const char* name);
int obj_IsSwitchOnByName(const char* name);
int obj_IsTorchLitByName(const char* name);
const char* obj_GetLockKeyByName(const char* name);
void obj_SetGeneratorByName(const char* name, int on);
void obj_SetTeleporterByName(const char* name, u8 state);
void obj_SetFillLevelByName(const char* name, u16 level);
void obj_LockLiftByName(const char* name);
void obj_UnlockLiftByName(const char* name);
void obj_CallLiftByName(const char* name);
void obj_StartLiftRideByName(const char* name, int up);
void obj_PlaceLiftByName(const char* name, int atB);
void obj_ReleaseLiftByName(const char* name);
void obj_GetHitPointsByName(const char* name, u16* out);
void obj_SetHitPointsByName(const char* name, u16 hp);

GameObject* obj_FindStarNear(const i32 pos[3], int heading, int dist, int radius);
void obj_LerpPosition(GameObject* obj, int t, i32 x0, i32 y0, i32 z0, i32 x1, i32 y1, i32 z1);
void obj_LerpRotation(GameObject* obj, int t, int yaw0, int pitch0, int roll0, int yaw1, int pitch1, int roll1);
void obj_GetMarkerPositions(i32 out[][3], const char* names);
// Returns the distance, or -1 when no marker is within range; check it before using out.
int obj_FindNearestMarker(const i32 pos[3], i32 out[3]);
void obj_SetRefPoint(const i32 pos[3]);
int obj_GetRefPointDistance(const i32 pos[3]);
void obj_ClearCellList(u32 first, int count);
void obj_SetCellList(u32 first, int count);
int obj_IsHeroInCellList(u32 first, int count);
