// Placeholders of the trigger zones (not built yet).
#include "world/trigger.h"

// Describes a world without trigger zones: lookups give null, tests give 0, and firing, marking or
// resetting a zone changes nothing. The two integers start at 0 and are not written here.
int gTerrainVariant;

int gZoneHazard;

TriggerZone* trg_FindZone(const char*) { return nullptr; }
int trg_CheckAction(const i32[3]) { return 0; }
GameObject* trg_GetActionObject() { return nullptr; }
void trg_SetActionPoint(const i32[3], int) {}
void trg_Update() {}
void trg_FireZone(TriggerZone*) {}
int trg_RunCommand(const char*, TriggerZone*) { return 0; }
void trg_RunObjectCommand(const char*) {}
void trg_FireZonesAt(const char*, const i32[3]) {}
void trg_MarkObjectsInZone(const char*, u32) {}
// Answers -1, not 0, so a caller testing for a count of 0 does not take the zone as empty.
int trg_CountObjectsInZone(const char*, u32) { return -1; }
int trg_IsObjectInZone(const char*, const GameObject*) { return 0; }
int trg_IsPointInZone(const char*, const i32[3]) { return 0; }
void trg_MarkZoneDone(const char*) {}
void trg_ResetZone(const char*) {}
void trg_ToggleZone(const char*) {}
