// world/scriptmove.h — scripted object moves and speaker marks of the cut-scenes.
#pragma once

#include "foundation/types.h"

struct TriggerZone;

constexpr int SCRIPTED_MOVES = 16;
constexpr int SPEAKER_MARKS = 4;

void cam_PlaceObject(const char* name, const i32 point[3]);
int cam_WalkObject(const char* name, const i32 point[3], int speed);
int cam_WalkObjectNoStop(const char* name, const i32 point[3], int speed);
int cam_WalkObjectToHero(const char* name, int speed);
void cam_TurnObject(const char* name, int deg);
void cam_SetObjectYaw(const char* name, int deg);
void cam_FaceObject(const char* name, const char* other);
void cam_LaunchObject(const char* name, int up, int forward);
void cam_JumpObjectTo(const char* name, int up, int forward, const i32 point[3]);
void cam_StopObject(const char* name);
void cam_ClearMoves();
void cam_ThrowBomb(const char* name, int fuse);
void cam_MarkObject(const char* name);
TriggerZone* cam_FindZone(const char* name);
void cam_MarkZone(const char* zone);
void cam_ClearMarks();
