// shell/mapchange.h — the map change: the one place where the world is torn down and rebuilt.
#pragma once

#include "foundation/types.h"

extern i32 gMapDarkness;      // 0..5, darkening of the lighting presets
extern i32 gEntryNumber;      // entry point of the last requested change
extern u32 gForceMapReload;   // rebuild the current map although it is unchanged
extern u32 gForcedMapChange;
extern u32 gRegionChanged;
extern u32 gFreshRegion;   // set by the kept-map code on the first stored map of a region

// The calls whose effect tests need to see; each is the owning module's routine.
struct MapChangeCalls {
    void (*updateEffect)();
    int (*effectState)();   // non-zero while the screen effect runs
    int (*playMovie)(const char* name, u32 skipFromFrame);
    void (*clearQuestLog)();
    void (*clearKeptMaps)();
    void (*storeKeptMap)();
    void (*restoreKeptMap)();
};
extern MapChangeCalls gMapChangeCalls;

void app_RequestMapChange(int region, int map, int entry, int extra);
void app_ForceMapChange();
int app_ChangeMap();
