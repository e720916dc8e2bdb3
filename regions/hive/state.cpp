// regions/hive/state.cpp — the hive's story block, each map's entry, the per-frame watch of the
// symbol doors, the white flash and the green crystal, the bridges the block keeps, and the
// spider's bodies that a script keeps across frames.
#include <cstring>
#include <initializer_list>

#include "foundation/units.h"
#include "regions/hive/hive.h"
#include "render/prim.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/questlog.h"
#include "world/crystals.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Keeps what the hive must remember between maps in one plain block, handed out whole by
// hiv_GetStateBlock. hiv_EnterMap reads it to put a map back as the player left it,
// hiv_StoreMapState writes the bridges and the stone message back, and hiv_Update changes it while
// the map runs. The flash, the dummy's request and the spider's handles live outside the block and
// are not part of it.
HiveState gHiveState;
u8 gHiveSaveLockPending;
u8 gHivePreludeRunning;
i32 gHiveFlashLevel = HIVE_FLASH_OFF;
i32 gHiveFlashSpeed;
u8 gHiveDummyRequest;
u8 gHiveDummyAnim;
HiveSpider gHiveSpider;

constexpr u16 PAGE_ADDITIVE = 0xA0;   // untextured, blend 1

// --- kept objects --------------------------------------------------------------------------

GameObject* hiv_Kept(HiveKept& kept)
{
    GameObject* o = kept.obj;
    if (o && (!o->kind || o->serial != kept.serial)) kept = {};
    return kept.obj;
}

void hiv_Keep(HiveKept& kept, GameObject* obj) { kept = { obj, obj ? obj->serial : 0 }; }

// --- the block -----------------------------------------------------------------------------

void hiv_GetStateBlock(void** block, u32* length)
{
    *block = &gHiveState;
    *length = sizeof gHiveState;
}

void hiv_ResetState()
{
    std::memset(&gHiveState, 0, sizeof gHiveState);
    // The east door is the one that starts open. Unless its symbols are in place, the first watch
    // on map 8 therefore closes it.
    gHiveState.doorEast = 1;
    gHiveStoneMessage = gHiveState.stoneMessage;
    gHiveSaveLockPending = 0;
    gHivePreludeRunning = 0;
    gHiveFlashLevel = HIVE_FLASH_OFF;
    gHiveFlashSpeed = 0;
    gHiveDummyRequest = gHiveDummyAnim = 0;
}

// --- bridges -------------------------------------------------------------------------------

static const char* const kBridges[7] = { "BRIDGE1", "BRIDGE2", "BRIDGE3", "BRIDGE4",
                                         "BRIDGE5", "BRIDGE6", "BRIDGE7" };

// The bridge byte of the map and how many controls it has; null on a map without bridges.
static u8* BridgeByte(int* count)
{
    HiveState& s = gHiveState;
    switch (gMapNumber) {
    case 4: *count = 7; return &s.bridges[0];
    case 7: *count = 2; return &s.bridges[1];
    case 8: *count = 2; return &s.bridges[2];
    // The count is zero whenever the pointer is null, so hiv_ApplyBridges can loop without testing
    // the pointer.
    default: *count = 0; return nullptr;
    }
}

static GameObject* Control(const char* name) { return scr_FindTypedObject(name, otm_BRIDGE); }

void hiv_ApplyBridges()
{
    int count;
    const u8* bits = BridgeByte(&count);
    // Bit n stands for bridge n + 1: a byte with bits 0 and 2 set lowers BRIDGE1 and BRIDGE3 and
    // raises the others.
    for (int n = 0; n < count; n++)
        if (GameObject* c = Control(kBridges[n])) obj_SetBridgeSegments(c, (*bits >> n) & 1 ? 2 : 0);
}

int hiv_IsBridgeLowered(const char* name)
{
    const GameObject* c = Control(name);
    // Two modes count as lowered; a bridge not found on this map counts as raised.
    return c && (c->area.bridge.mode == 1 || c->area.bridge.mode == 2);
}

void hiv_LowerBridge(const char* name)
{
    if (GameObject* c = Control(name)) obj_SetBridgeSegments(c, 2);
}

void hiv_RaiseBridge(const char* name)
{
    if (GameObject* c = Control(name)) obj_SetBridgeSegments(c, 0);
}

void hiv_StoreMapState()
{
    int count;
    if (u8* bits = BridgeByte(&count)) {
        *bits = HIVE_BRIDGES_STORED;
        for (int n = 0; n < count; n++)
            if (hiv_IsBridgeLowered(kBridges[n])) *bits |= u8(1 << n);
    }
    gHiveState.stoneMessage = gHiveStoneMessage ? 1 : 0;
}

// --- map entry -----------------------------------------------------------------------------

struct HiveRing {
    const char* ring;
    const char* fields[2];
    const char* signs;
};
static const HiveRing kRings[4] = {
    { "RING_A", { "TELEPORTER FIELD A1 S10", "TELEPORTER FIELD A2 S10" }, "RS_A" },
    { "RING_B", { "TELEPORTER FIELD B1 S11", "TELEPORTER FIELD B2 S11" }, "RS_B" },
    { "RING_C", { "TELEPORTER FIELD C1 S12", "TELEPORTER FIELD C2 S12" }, "RS_C" },
    { "RING_D", { "TELEPORTER FIELD D1 S13", "TELEPORTER FIELD D2 S13" }, "RS_D" },
};

void hiv_StartRing(int ring)
{
    // The mask keeps the index inside the table of four: ring 5 would start ring 1.
    const HiveRing& r = kRings[ring & 3];
    obj_SetGeneratorByName(r.ring, 1);
    for (const char* f : r.fields) obj_SetTeleporterByName(f, 1);
    scr_ShowObjects(r.signs);
}

static void EnterSpiderArena()
{
    HiveState& s = gHiveState;
    if (s.spiderDead) {
        scr_ViewOpenObject("EXIT_FAIRY");
        // Works on the body kept in gHiveSpider, so the level's dummy must have been created by
        // now.
        hiv_MakeSpiderCorpse();
    }
    if (!s.spiderDoorSeen) {
        scr_ViewOpenObject("SPIDERDOOR");
        s.spiderDoorSeen = 1;
    }
    if (s.fightStarted) {
        // A started fight begins afresh with a new spider on each entry until the death is done;
        // the spider's hit points are not stored.
        if (!s.spiderDeathDone) hiv_CreateBigSpider(0, kHiveSpiderSpawn);
        scr_HideObjects("BIGSPIDER");
    }
}

void hiv_EnterMap()
{
    HiveState& s = gHiveState;
    gHiveStoneMessage = s.stoneMessage;
    hiv_ApplyBridges();
    if (gMapNumber == 1 && !s.map1Entered) {
        tim_Add(hiv_StartHiveTalk, 750, 0);
        s.map1Entered = 1;
    }
    // Asked for on every map entry until the father is done, not just the first.
    if (!s.fatherDone) quest_Add("QUESTLOG_FATHER");
    switch (gMapNumber) {
    case 2:
        if (s.fatherDone) {
            scr_HideObjects("HIVE_FATHER");
            lev_ApplyCellPatch("BWALL_VATER");
        }
        if (s.bombWalls & HIVE_BWALL_FATHER) lev_ApplyCellPatch("BWALL_1");
        break;
    case 5:
        if (s.bombWalls & HIVE_BWALL1) lev_ApplyCellPatch("BWALL1");
        if (s.bombWalls & HIVE_BWALL2) lev_ApplyCellPatch("BWALL2");
        break;
    case 6:
        for (int r = 0; r < 4; r++)
            if (s.rings[r]) hiv_StartRing(r);
        break;
    case 7:
        if (s.crystalVision == 1 || s.crystalVision == 2) {
            if (GameObject* v = scr_FindTypedObject("VISIONFX", otm_AMBIENT)) v->hitPoints = 0;
            if (GameObject* c = scr_FindTypedObject("CRYSTAL GREEN", otm_ITEM)) {
                // 1 leaves the crystal ready on the map; 2, set by hiv_Update once it is taken,
                // removes it so that it can't be picked up twice.
                if (s.crystalVision == 1)
                    c->hitPoints = 1;
                else
                    c->flagsA |= ofa_REMOVED;
            }
        }
        break;
    case 10: EnterSpiderArena(); break;
    default: break;
    }
}

// --- the frame -----------------------------------------------------------------------------

static bool Held(const char* a, const char* b, const char* c)
{
    // All three zones need a draggable object; the first empty one settles the answer.
    for (const char* zone : { a, b, c })
        if (trg_CountObjectsInZone(zone, otm_DRAGGABLE) < 1) return false;
    return true;
}

// A door moves, with its camera view, only when its byte changes.
static void SetDoor(u8& open, const char* name, bool want)
{
    // Without this test the watch, which runs each frame, would start the camera view again and
    // again.
    if (open == (want ? 1 : 0)) return;
    open = want ? 1 : 0;
    if (want)
        scr_ViewOpenObject(name);
    else
        scr_ViewCloseObject(name);
}

// One door at a time, north before east before south.
static void WatchTheSymbols()
{
    HiveState& s = gHiveState;
    const bool north = Held("SYMBOL_2", "SYMBOL_4", "SYMBOL_9");
    // If two sets are held at once, only the first in order counts, and the other door closes or
    // stays shut.
    const bool east = !north && Held("SYMBOL_7", "SYMBOL_3", "SYMBOL_6");
    const bool south = !north && !east && Held("SYMBOL_1", "SYMBOL_5", "SYMBOL_8");
    SetDoor(s.doorNorth, "DOORNORTH", north);
    SetDoor(s.doorEast, "DOOREAST", east);
    SetDoor(s.doorSouth, "DOORSOUTH", south);
}

static void DrawFlash()
{
    // The speed grows by 150 on each call, so the flash builds up slowly and then races. This runs
    // before the primitive is taken, so the fade moves on even on a frame that can't draw.
    gHiveFlashLevel -= i32(i64(gHiveFlashSpeed) * gFrameStep / 4096);
    if (gHiveFlashLevel < 0) gHiveFlashLevel = 0;
    gHiveFlashSpeed += 150;
    auto* p = reinterpret_cast<PrimRect*>(ren_TakePrim(sizeof(PrimRect)));
    if (!p) return;
    // A falling level means a brighter screen: 4095 gives grey 0, which adds nothing, and 0 gives
    // 255, full white. At 0 it stays white until the level is set to HIVE_FLASH_OFF.
    const u8 grey = ren_Sat8((4095 - gHiveFlashLevel) / 16);
    p->p.code = prm_RECT | prm_SEMI;
    p->p.r = p->p.g = p->p.b = grey;
    p->xy = { 0, 0 };
    p->width = i16(gScreenWidth), p->height = i16(gScreenHeight);
    ren_PushPrim(&p->p, 1);
    ren_PushDrawMode(1, PAGE_ADDITIVE);
}

void hiv_Update()
{
    HiveState& s = gHiveState;
    if (gMapNumber == 8 && s.symbolWatch) WatchTheSymbols();
    if (gMapNumber == 10) {
        if (gHivePreludeRunning && gHiveFlashLevel != HIVE_FLASH_OFF) DrawFlash();
        // The lock waits for the load or save screen to close, then is applied once.
        if (gHiveSaveLockPending && !(gGameMode & mode_LOADSAVE)) {
            app_SetSaveAllowed(0);
            gHiveSaveLockPending = 0;
        }
    }
    if (gMapNumber == 7 && gCrystalTaken) {
        // Cleared at once, so the scene is queued only one time per crystal.
        gCrystalTaken = 0;
        tim_Add(hiv_VisionMovieScene, 250, 0);
        s.crystalVision = 2;
    }
}
