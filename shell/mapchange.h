// shell/mapchange.h — the map change: the one place where the world is torn down and rebuilt.
#pragma once

#include "foundation/types.h"

struct Sprite;

extern i32 gMapDarkness;      // 0..5, darkening of the lighting presets
extern i32 gEntryNumber;      // entry point of the last requested change
extern u32 gForceMapReload;   // rebuild the current map although it is unchanged
extern u32 gForcedMapChange;
extern u32 gRegionChanged;
extern u32 gFreshRegion;     // set by the kept-map code on the first stored map of a region
extern Sprite* gDebugFont;   // the sprite "DEBUGFONT", looked up on every change
extern i32 gRefreshRate;     // the display's refresh rate in Hz, 60 when it reports none

// The calls whose effect tests need to see; each is the owning module's routine.
struct MapChangeCalls {
    void (*updateEffect)();
    int (*effectState)();   // non-zero while the screen effect runs
    int (*playMovie)(const char* name, u32 skipFromFrame);
    void (*clearQuestLog)();
    void (*clearKeptMaps)();
    void (*storeKeptMap)();
    void (*restoreKeptMap)();
    Sprite* (*findSprite)(const char* name);
    int (*readRefreshRate)();
};
extern MapChangeCalls gMapChangeCalls;

void app_RequestMapChange(int region, int map, int entry, int extra);
void app_ForceMapChange();
int app_ChangeMap();
