// world/scriptmove.h — scripted object moves and speaker marks of the cut-scenes.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct TriggerZone;

constexpr int SCRIPTED_MOVES = 16;
constexpr int SPEAKER_MARKS = 4;

constexpr u32 smv_WALK = 0;
constexpr u32 smv_JUMP = 1;
constexpr i32 SMV_NO_POINT = -1;     // target x of a pure turn
constexpr i32 SMV_NO_HEADING = -1;   // heading of a move without a turn
constexpr i32 HERO_SCRIPT_SPEED = 288;

// One tracked move; the cut-scene camera steps them every frame.
struct ScriptedMove {
    GameObject* object;   // null: slot free
    i32 target[3];        // target[0] SMV_NO_POINT: no point
    u32 kind;             // smv_WALK, smv_JUMP
    i32 heading;          // 12-bit heading to turn to, or SMV_NO_HEADING
    u8 stopOnArrival;
};

extern ScriptedMove gScriptedMoves[SCRIPTED_MOVES];
extern GameObject* gSpeakerMarks[SPEAKER_MARKS];   // kind-8 glow objects, or null
extern i32 gHeroScriptSpeed;                       // the hero's speed on scripted walks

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
// One frame of every tracked move, in slot order (the cut-scene camera's step).
void cam_StepMoves();
// The object manager reclaims this record: no move or mark may act on its next occupant.
void cam_ReleaseObject(const GameObject* obj);
