// world/trigger.h — trigger zones: named boxes of the level that run commands and region handlers.
#pragma once

#include "foundation/types.h"

struct GameObject;

constexpr int ZONE_NAME_SIZE = 48;
constexpr int ZONE_NAME_LENGTH = 46;   // the level reader cuts longer names: byte 46 is always 0
constexpr int ZONE_FLAG_BYTE = 47;
constexpr int REMEMBERED_ZONES = 8;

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
// The same digit as the hero reads it: 0 = landing on "VOID" ground kills.
inline int& gZoneHazard = gTerrainVariant;
// Walk-in zones that fired and wait to be re-armed when the check point leaves them; forgotten when
// the zone table changes.
extern TriggerZone* gRememberedZones[REMEMBERED_ZONES];

// The neighbours' calls whose effect tests need to see; each is the owning module's routine.
struct TriggerCalls {
    void (*toggleAll)(const char* name);
    void (*requestOpen)(const char* name);
    void (*requestClose)(const char* name);
    void (*requestToggle)(const char* name);
    int (*open)(const char* name);
    int (*close)(const char* name);
    int (*toggle)(const char* name);
    int (*isDoorOpen)(const char* name);
    const char* (*lockKey)(const char* name);
    int (*itemCount)(const char* key);
    int (*removeItem)(const char* key, int n);
    int (*dropItems)(const char names[2][16], const i32 pos[3]);
    void (*applyCellPatch)(const char* name);
    void (*activateRespawn)(const TriggerZone* zone);
    GameObject* (*findStar)(const i32 pos[3], int heading, int dist, int radius);
};
extern TriggerCalls gTriggerCalls;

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
