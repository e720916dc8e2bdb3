// shell/mapchange.cpp — the map change: requests, the fade-out gate and the one-frame rebuild of
// the world for the new map.
#include "shell/mapchange.h"

#include "audio/ambient.h"
#include "audio/movie.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "audio/voice.h"
#include "foundation/random.h"
#include "hero/areaspells.h"
#include "hero/bow.h"
#include "hero/damage.h"
#include "hero/hero.h"
#include "hero/melee.h"
#include "hero/spells.h"
#include "hero/tools.h"
#include "platform/frame.h"
#include "regions/common/region.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/digits.h"
#include "render/particle.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "render/texture.h"
#include "render/vfx.h"
#include "render/weather.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/settings.h"
#include "shell/title.h"
#include "ui/font.h"
#include "ui/hud.h"
#include "ui/items.h"
#include "ui/listmenu.h"
#include "ui/mapscreen.h"
#include "ui/menu.h"
#include "ui/options.h"
#include "ui/questlog.h"
#include "ui/quickslot.h"
#include "ui/text.h"
#include "ui/textbox.h"
#include "ui/textupdate.h"
#include "world/camera.h"
#include "world/keptmap.h"
#include "world/object.h"
#include "world/pickups.h"
#include "world/respawn.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

i32 gMapDarkness;
i32 gEntryNumber;
u32 gForceMapReload;
u32 gForcedMapChange;
u32 gRegionChanged;
u32 gFreshRegion;
Sprite* gDebugFont;
i32 gRefreshRate;

MapChangeCalls gMapChangeCalls = {
    .updateEffect = scrfx_Update,
    .effectState = scrfx_GetState,
    .playMovie = mov_Play,
    .clearQuestLog = quest_Clear,
    .clearKeptMaps = trg_ClearKeptMaps,
    .storeKeptMap = trg_StoreKeptMap,
    .restoreKeptMap = trg_RestoreKeptMap,
    .findSprite = anm_FindSprite,
    .readRefreshRate = app_GetRefreshRate,
};

// The region movie by region number; regions 0 and 1 have none.
static const char* const kRegionMovies[REGION_COUNT + 1] = {
    nullptr, nullptr, "CUT1", "CUT2", "CUT3", "CUT4", "CUT5", "CUT6", "CUT7",
};

// The last destination (negative request arguments keep these) and the requested map.
static i32 sLastRegion = -1;
static i32 sLastMap = -1;
static i32 sLastExtra;
static i32 sRequestedRegion = -1;
static i32 sRequestedMap = -1;

static const char* RegionMovie(int region)
{
    if (region < 0 || region > REGION_COUNT) return nullptr;
    return kRegionMovies[region];
}

static int MapDarkness(int region, int map)
{
    switch (region) {
    case 2:
        if (map >= 1 && map <= 3) return 3;
        if (map >= 4 && map <= 7) return 4;
        return 0;
    case 3:
        if (map >= 1 && map <= 4) return 4;
        if (map >= 5 && map <= 10) return 2;
        return 0;
    case 5: return map == 9 || map == 10 || (map >= 16 && map <= 20) ? 5 : 0;
    default: return 0;
    }
}

void app_RequestMapChange(int region, int map, int entry, int extra)
{
    if (sLastRegion < 0) {
        sLastRegion = gRegionNumber;
        sLastMap = gMapNumber;
    }
    sLastRegion = region >= 0 ? region : sLastRegion;
    sLastMap = map >= 0 ? map : sLastMap;
    gEntryNumber = entry >= 0 ? entry : gEntryNumber;
    sLastExtra = extra >= 0 ? extra : sLastExtra;
    sRequestedRegion = sLastRegion;
    sRequestedMap = sLastMap;
    if (sRequestedRegion != gRegionNumber || sRequestedMap != gMapNumber) {
        if (!(gGameMode & mode_STARTMENU)) {
            snd_FadeStream(0, 0);
            scrfx_Start(2);
            gGameMode |= mode_FADEOUT;
        }
        obj_AddFreezeTime(0x8000, 0xFFFFFFFFu);
    }
    gForcedMapChange = 0;
}

void app_ForceMapChange()
{
    gForcedMapChange = 1;
    if (gGameMode != (mode_ATTRACT | mode_STARTMENU)) app_ChangeMap();
}

// The entry-point row the hero starts at; an index from a save or a script that lies outside
// the table counts as entry 0.
static int EntryIndex(int entry) { return entry >= 0 && entry < LEV_ENTRY_POINTS ? entry : 0; }

// Far above and below any terrain, and small enough for the camera spring (positions times 256).
constexpr i64 SAVED_HEIGHT_LIMIT = 1 << 20;

static i32 KeepWithin(i32 v, i64 lo, i64 hi) { return (i32)(v < lo ? lo : v > hi ? hi : v); }

// A position from a save is kept on the terrain grid (at 0 on a map without one), as placements
// off the map are never spawned.
static void KeepOnMap(const i32 saved[3], i32 pos[3])
{
    i64 width = i64(gMapColumns) * 2048, depth = i64(gMapRows) * 2048;
    pos[0] = KeepWithin(saved[0], 0, width > 0 ? width - 1 : 0);
    pos[1] = KeepWithin(saved[1], -SAVED_HEIGHT_LIMIT, SAVED_HEIGHT_LIMIT);
    pos[2] = KeepWithin(saved[2], 0, depth > 0 ? depth - 1 : 0);
}

static void FillRegionState()
{
    void* block = nullptr;
    u32 length = 0;
    scr_GetRegionState(&block, &length);
    if (!block || !length) return;
    if (length > REGION_STATE_SIZE) length = REGION_STATE_SIZE;   // the game state holds no more
    const u8* from = gGameState->regionState.bytes;
    u8* to = static_cast<u8*>(block);
    for (u32 i = 0; i < length; i++) to[i] = from[i];
}

static void RestoreItems()
{
    const GameState* s = gGameState;
    int rows = 0;
    while (rows < ITEM_SAVE_ROWS && gItemCounts[rows].key) rows++;
    for (int i = 0; i < rows; i++) {
        if (s->itemCounts[i]) inv_AddItem(gItemCounts[i].key, s->itemCounts[i]);
        gItemCounts[i].count = s->itemCounts[i];
    }
    // A row index beyond the table (a damaged or foreign save) leaves the place empty.
    for (int i = 0; i < INVENTORY_GRID_SIZE; i++) {
        int row = s->collected[i];
        bool valid = row >= 0 && row < rows;
        gInventoryGridIndex[i] = valid ? (u16)row : 0xFFFF;
        gInventoryGrid[i] = valid ? &gItemCounts[row] : nullptr;
    }
}

// Nothing requested yet: the destination is the map shown. The fade-out runs to its end first
// (a restore does not wait); a forced change skips the gate.
static bool ChangeIsDue()
{
    if (sRequestedRegion < 0) {
        sRequestedRegion = gRegionNumber;
        sRequestedMap = gMapNumber;
    }
    if (gForcedMapChange) return true;
    gMapChangeCalls.updateEffect();
    if (gMapChangeCalls.effectState() != 0 && !(gGameMode & mode_RESTORE)) return false;
    return gForceMapReload || sRequestedRegion != gRegionNumber || sRequestedMap != gMapNumber;
}

// What the hero carries over; the old map is kept, or the old region's quest log forgotten.
static void LeaveOldMap(bool restoring, bool startMenu)
{
    gForcedMapChange = 0;
    gForceMapReload = 0;
    if (gHeroObject && !restoring) gGameState->heroStats.hitPoints = (i16)gHeroObject->hitPoints;

    if (!startMenu) {
        if (sRequestedRegion == gRegionNumber) {
            gRegionChanged = 0;
            if (!restoring) {
                const i32* respawn = spn_GetRespawnPos();
                for (int i = 0; i < 3; i++) gGameState->respawnPos[i] = respawn ? respawn[i] : -1;
                gMapChangeCalls.storeKeptMap();
            }
        } else {
            gRegionChanged = 1;
            if (!restoring) gMapChangeCalls.clearQuestLog();
        }
    }

    // Saving is allowed again on every map, and a script's hit-point floor holds only on its own.
    gSaveAllowed = 1;
    gHeroMinHitPoints = 0;
    gSavePossible = gDelayedCallsRunning ? 0 : 1;
}

static void TearDownOldMap()
{
    scr_Init();
    tim_Init();
    mth_SeedRand();
    mus_Stop();
    snd_StopAll();
    snd_RemoveAllEmitters();
    dx_ClearScreen();
    lev_FreeBlob();
    ren_Init();
    obj_SetRegionItemUses(nullptr);
}

// The movie of a region entered for the first time on this road.
static void PlayRegionMovie(bool restoring, bool startMenu)
{
    if (restoring || startMenu || sRequestedRegion == gRegionNumber || sRequestedRegion < 2) return;
    const char* movie = RegionMovie(sRequestedRegion);
    if (movie) gMapChangeCalls.playMovie(movie, 0);
}

// The new map becomes the current one: its files, textures, sounds and fonts.
static void LoadMapFiles(bool startMenu)
{
    gRegionNumber = sRequestedRegion;
    gMapNumber = sRequestedMap;
    menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);

    if (!startMenu) {
        cam_EndCutScene();
        lev_LoadMap();
    } else {
        title_LoadLevel();
    }

    hwr_SetTextures();
    snd_AttachBankSamples();
    anm_SetHitDieInfo();
    dlg_Init();
    dlg_FindFont("DIALOGFONT");
}

static void SetUpLightAndLandscape(bool restoring, bool startMenu)
{
    if (startMenu) return;
    const MapEntry* entry = gCurrentMapEntry;
    if (gRegionChanged && !restoring) gMapChangeCalls.clearKeptMaps();
    if (entry) lev_SetSkyPreset(entry->sky);
    gMapDarkness = MapDarkness(gRegionNumber, gMapNumber);
    if (entry) lev_SetLightingPresets(entry->lightPreset1, entry->lightPreset2);
    lev_SetupLandscape();
    inv_HideEnemyBar();
}

// The world's pools, the hero, the digits, HUD, screen effects, frame timer and view range.
static void ResetWorld(bool startMenu)
{
    prt_Init();
    obj_ResetAll();
    glw_Init();
    dcl_Init();
    spn_Init();
    if (!startMenu) hero_Create();

    dig_Init();
    hud_Init();
    scrfx_InitGlows();
    scrfx_SetFlareCenter(gScreenWidth / 2, gScreenHeight / 2);
    gDebugFont = gMapChangeCalls.findSprite("DEBUGFONT");
    gRefreshRate = gMapChangeCalls.readRefreshRate();
    if (gRefreshRate == 0) gRefreshRate = 60;
    app_InitFrameTimer();
    scrfx_Init();
    scrfx_Start(1);
    fx_Init();

    lev_SetViewRange(gRegionNumber == 6 && gMapNumber == 17 ? 14 : 12);
}

// Weather, the level's creatures and objects, and the hero at the entry point (or where the save
// left him).
static void SpawnPlacements(bool restoring, bool startMenu)
{
    if (startMenu) return;
    int start = EntryIndex(gEntryNumber);
    const MapEntry* entry = gCurrentMapEntry;
    if (entry) {
        wth_Start(entry->weather);
        lev_SpawnCreatures(entry->group);
        lev_SpawnObjects(entry->group);
    }
    i32 pos[3];
    u16 heading;
    if (!restoring) {
        pos[0] = gEntryPoints[start].x, pos[1] = gEntryPoints[start].y, pos[2] = gEntryPoints[start].z;
        heading = (u16)sLastExtra;
    } else {
        const GameState* s = gGameState;
        KeepOnMap(s->heroPos, pos);
        heading = s->heroHeading;
        gEntryNumber = EntryIndex(s->entry);
        gTerrainVariant = s->terrainVariant;
    }
    if (gHeroObject) {
        gHeroObject->yaw = (u16)(heading & 4095);
        for (int i = 0; i < 3; i++) gHeroObject->pos[i] = gHeroObject->prevPos[i] = pos[i];
    }
    for (int i = 0; i < 3; i++) gCameraFocus[i] = pos[i];
    inv_Init();
    map_Init();
    opt_Init();
}

static void ResetHeroGear()
{
    wpn_Init();
    spl_Init();
    tool_Init();
    fx_InitPlasma();
    wpn_InitTraps();
    ren_StartFrame();
}

// Title music, or the region's state for a loaded game.
static void StartTitleOrRegion(bool restoring, bool startMenu)
{
    if (startMenu) {
        mus_Play(gGameMode & mode_ATTRACT ? "CREDITS" : "OPTIONS");
    } else if (restoring) {
        if (gFreshRegion) {
            gFreshRegion = 0;
            gEntryNumber = 0;
            RegionHandlers* handlers = rgn_GetHandlers();
            if (handlers && handlers->ResetState) handlers->ResetState();
        } else {
            FillRegionState();
        }
    }
}

// Everything but the hero is held for a moment; the hero camera faces along the entry point
// (entry 0 after a fresh-region restore).
static void HoldWorldAndFaceCamera(bool startMenu)
{
    if (!(gRegionNumber == 4 && gMapNumber == 10)) obj_AddFreezeTime(480, 0xFFFFFFFEu);
    if (startMenu) return;
    u32 entryHeading = gEntryPoints[EntryIndex(gEntryNumber)].heading;
    hero_ResetCamera(entryHeading == LEV_NO_HEADING ? 0 : (int)entryHeading);
}

// A loaded game gets its inventory, camera and hero selections back.
static void RestoreSelections()
{
    const GameState* s = gGameState;
    gToolRecharge[0] = gToolRecharge[1] = 0;
    scrfx_Start(0);
    dlg_ShowQuickMessage(dlg_FindText("GT_GAME_LOADED"), nullptr);
    scrfx_Start(1);
    gCameraHeading = s->cameraHeading & 4095;
    hero_ResetCamera(gCameraHeading);   // the hero camera follows with the saved heading
    RestoreItems();
    inv_Init();
    map_Init();
    gHeroGear = s->heroGear;
    inv_RestoreQuickSlots();
    gMenuCursor[0] = s->menuCursor[0];
    gMenuCursor[1] = s->menuCursor[1];
    gHeroItemEffect = s->itemEffect;
    gHeroShield = s->shield;
}

// The quest log; everything spawned takes part from the next frame on; a shield that was up is
// cast again.
static void StartSpawned()
{
    quest_Init();
    for (int i = 0; i < gLiveCount; i++) gCurrentLive[i]->flagsA &= ~ofa_NEW;

    if (gHeroShield && gHeroObject) {
        u32 shield = gHeroShield;
        gHeroShield = 0;
        spl_CastShield(gHeroObject, 0);
        gHeroShield = shield;
    }
}

// The region's state, the map's kept state and the respawn point of the game state.
static void RestoreMapState(bool restoring, bool startMenu)
{
    if (!startMenu) {
        if (restoring) FillRegionState();
        gMapChangeCalls.restoreKeptMap();
    }
    spn_ActivateAt(gGameState->respawnPos);
}

// Reverb, volumes and the map's music.
static void StartMapSound(bool startMenu)
{
    const MapEntry* entry = gCurrentMapEntry;
    if (entry) snd_SetReverbLevel(entry->reverb);
    snd_SetVolumes((int)gSettings.effectsVolume, (int)gSettings.musicVolume, (int)gSettings.speechVolume);
    if (entry && entry->music && !startMenu)
        mus_Play(entry->music);   // the music list fills in a row without music at load
}

static void ResumePlay()
{
    gSettingsWord &= ~0x2u;
    gModeSeen = 0xFFFFFFFFu;
    gGameMode &= ~(mode_RESTORE | mode_FADEOUT);
    hero_ResetActionState();
}

int app_ChangeMap()
{
    if (!ChangeIsDue()) return 0;
    const bool restoring = (gGameMode & mode_RESTORE) != 0;
    const bool startMenu = (gGameMode & mode_STARTMENU) != 0;

    LeaveOldMap(restoring, startMenu);
    TearDownOldMap();
    PlayRegionMovie(restoring, startMenu);
    LoadMapFiles(startMenu);
    SetUpLightAndLandscape(restoring, startMenu);
    ResetWorld(startMenu);
    SpawnPlacements(restoring, startMenu);
    ResetHeroGear();
    StartTitleOrRegion(restoring, startMenu);
    HoldWorldAndFaceCamera(startMenu);
    if (restoring) RestoreSelections();
    StartSpawned();
    RestoreMapState(restoring, startMenu);
    StartMapSound(startMenu);
    ResumePlay();
    return 1;
}
