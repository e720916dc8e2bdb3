// world/trigger.h — trigger zones: named boxes of the level that run commands and region handlers.
#pragma once

#include "foundation/types.h"

struct GameObject;

constexpr int ZONE_NAME_SIZE = 48;

// Zone flag byte (the last byte of the name field).
constexpr u8 tzf_DONE = 0x1;
constexpr u8 tzf_INSIDE = 0x2;
constexpr u8 tzf_FOLLOWUP = 0x4;

// Check modes, indexed into "WETCO".
constexpr int chk_WALKIN = 0;
constexpr int chk_EXAMINE = 1;
constexpr int chk_TALK = 2;
constexpr int chk_GRAB = 3;
constexpr int chk_OPEN = 4;

// A 72-byte record of the level blob; the zone begins with its name, so the zone
// itself may be handed to a handler that takes a name.
struct TriggerZone {
    char name[ZONE_NAME_SIZE];   // kind letter, optional 'D', command; byte 47 is the flag byte
    i32 min[3];
    i32 max[3];
};
static_assert(sizeof(TriggerZone) == 72);
static_assert(offsetof(TriggerZone, min) == 48);

// The zone section of the level blob, set by the level reader (shell/levelblob.cpp).
extern TriggerZone* gTriggerZones;
extern int gTriggerZoneCount;
extern int gTerrainVariant;   // set by the H command: 0 shows the first word of each cell
extern int gZoneHazard;

TriggerZone* trg_FindZone(const char* name);
int trg_CheckAction(const i32 point[3]);
GameObject* trg_GetActionObject();
void trg_SetActionPoint(const i32 point[3], int mode);
void trg_Update();
void trg_FireZone(TriggerZone* zone);
int trg_RunCommand(const char* cmd, TriggerZone* zone);
void trg_RunObjectCommand(const char* name);
void trg_FireZonesAt(const char* kind, const i32 point[3]);
void trg_MarkObjectsInZone(const char* zone, u32 typeMask);
int trg_CountObjectsInZone(const char* zone, u32 typeMask);
int trg_IsObjectInZone(const char* zone, const GameObject* obj);
int trg_IsPointInZone(const char* zone, const i32 point[3]);
void trg_MarkZoneDone(const char* name);
void trg_ResetZone(const char* name);
void trg_ToggleZone(const char* name);
