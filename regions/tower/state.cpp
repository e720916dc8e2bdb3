// regions/tower/state.cpp — the tower's story block, its timed events, the map state it keeps itself
// and each map's entry.
#include <cstring>
#include <initializer_list>

#include "audio/sound.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/light.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Keeps the tower's story block and sets each map up from it. twr_EnterMap settles the pending
// events, clears the old map's pointers and effects, carries the ritual hall's blend across that
// clearing, and then branches on the map number to a routine that finds objects, registers event
// handlers and makes zones, figures and switches agree with the stored story. Hit points that live
// in map objects are copied back by twr_StoreMapState, which has to run before the next entry
// nulls the shield pointer. Timed events sit in the block itself but call handlers from a table
// refilled at each entry.
TowerState gTowerState;
RegionEventHandler gTowerEventHandlers[RGN_EVENT_HANDLERS];
int gTowerEventHandlerCount;
TowerEffects gTowerFx;
GameObject* gTowerLibrarian;
GameObject* gTowerCrates[TOWER_CRATES];
TriggerZone* gTowerCratesUpper;
TriggerZone* gTowerCratesLower;
GameObject* gTowerOldOne;
GameObject* gTowerOldOneEnemy;
GameObject* gTowerMentor;
static GameObject* sShield;
// Pairs with sShield: the pointer counts only while the object it leads to still has this serial.
static u32 sShieldSerial;
Sprite* gTowerBeamSprites[TOWER_BEAM_SPRITES];
u8 gTowerTorchDone[2];
u8 gTowerFirstPolder;

// The copy a save receives, without the events that end with the map.
static TowerState sSavedCopy;

constexpr u32 WIND_FLAGS = 40;
constexpr u32 ENEMY_FLAGS_A = 0x44;
constexpr u32 ENEMY_TYPE = 0x2000000;
constexpr u32 POLDER_TYPE = 0x100000;
constexpr u16 SHIELD_START = 1024;

void twr_GetStateBlock(void** block, u32* length)
{
    *length = sizeof(TowerState);
    // During a restore the live block itself is handed out, so that loaded bytes can land in
    // gTowerState without a further copy.
    if (gGameMode & mode_RESTORE) {
        *block = &gTowerState;
        return;
    }
    // Events are dropped from the copy, so the running game keeps its own. The copy is static
    // because its address leaves this function; the next call overwrites it.
    sSavedCopy = gTowerState;
    rgn_DropMapEvents(sSavedCopy.events, &sSavedCopy.eventCount);
    *block = &sSavedCopy;
}

// The ritual hall's effects outlive a map change: a blend left half done goes on when the hero is back.
// The fire's zone, the ritual light and the coal loop belong to the map left.
static void KeepHallEffects(const TowerEffects& was)
{
    // Works on a gTowerFx that ClearTransient has just zeroed: a field not copied here, such as
    // bombTicks, starts the new map at zero.
    TowerEffects& fx = gTowerFx;
    fx.hallEffects = was.hallEffects;
    for (int k = 0; k < 3; k++) {
        fx.bowlFireColour[k] = was.bowlFireColour[k];
        fx.wobblePhases[k] = was.wobblePhases[k];
        fx.wobbleVelocities[k] = was.wobbleVelocities[k];
    }
    fx.pillarMask = was.pillarMask;
    fx.blendFrom = was.blendFrom, fx.blendTo = was.blendTo;
    fx.blendProgress = was.blendProgress;
    // Just the two pointers go; the channels' intensity and colour in gTowerRitual carry over.
    gTowerRitual.light = nullptr;
    gTowerRitual.coal = nullptr;
}

// Leaves every object, zone and sprite pointer null until an entry routine looks it up again, so
// on maps without such a routine nothing points at the old map's records.
static void ClearTransient()
{
    gTowerFx = {};
    gTowerLibrarian = gTowerOldOne = gTowerOldOneEnemy = gTowerMentor = sShield = nullptr;
    sShieldSerial = 0;
    for (GameObject*& c : gTowerCrates) c = nullptr;
    gTowerCratesUpper = gTowerCratesLower = nullptr;
    for (Sprite*& s : gTowerBeamSprites) s = nullptr;
    gTowerTorchDone[0] = gTowerTorchDone[1] = 0;
    gTowerFirstPolder = 0;
}

void twr_ResetState()
{
    std::memset(&gTowerState, 0, sizeof gTowerState);
    // Comes after the memset, so the slots and the count end up as rgn_FreeEvents leaves them.
    rgn_FreeEvents(gTowerState.events, &gTowerState.eventCount);
    std::memset(gTowerEventHandlers, 0, sizeof gTowerEventHandlers);
    gTowerEventHandlerCount = 0;
    ClearTransient();
    // ClearTransient does not touch this record. As KeepHallEffects is not called here either, a
    // reset ends the hall's blend and lights too.
    gTowerRitual = {};
}

GameObject* twr_LabShield()
{
    GameObject* s = sShield;
    if (!s || s->serial != sShieldSerial || (s->flagsA & ofa_REMOVED)) return nullptr;
    return s;
}

TowerShieldArea* twr_Shield(GameObject* shield)
{
    // Reads the object's class area as the shield's words without checking its kind, so the caller
    // must pass a shield. The assertion below keeps the struct within that area.
    return shield ? reinterpret_cast<TowerShieldArea*>(shield->area.raw) : nullptr;
}
static_assert(sizeof(TowerShieldArea) <= sizeof(ObjectClassArea));

void twr_StoreMapState()
{
    // If the shield is already gone, the block keeps the hit points stored before. Maps other than
    // 1 and 6 have nothing to store.
    TowerState& s = gTowerState;
    if (gMapNumber == 6) {
        if (GameObject* shield = twr_LabShield()) s.shieldHitPoints = shield->hitPoints;
    } else if (gMapNumber == 1) {
        obj_GetHitPointsByName("HEILBRUNNEN", &s.healFountain);
        obj_GetHitPointsByName("MANABRUNNEN", &s.manaFountain);
    }
}

// Converts at 480 ticks a second, rounding down: 6500 ms become 3120 ticks, 1 ms becomes 0. The
// product is taken in 64 bits, since ms * 480 would overflow 32 bits from about 4.47 million ms
// on.
void twr_AddTimedEvent(u32 id, int ms, u32 arg) { twr_AddTimedEventTicks(id, i32(i64(ms) * 480 / 1000), arg); }

void twr_AddTimedEventTicks(u32 id, i32 ticks, u32 arg)
{
    rgn_BookEvent(gTowerState.events, &gTowerState.eventCount, id, ticks, i32(arg));
}

void twr_RunTimedEvents()
{
    // An id means what the current map registered for it: TOWER_EVENT_BOWLFIRE ends the bowl fire
    // on map 5 and runs the battle waves on map 6.
    rgn_RunEvents(gTowerState.events, &gTowerState.eventCount, gTowerEventHandlers, gTowerEventHandlerCount);
}

static void OnEvent(u32 id, void (*routine)(int))
{
    rgn_AddEventHandler(gTowerEventHandlers, &gTowerEventHandlerCount, id, routine);
}

void twr_EndBowlFire(int) { gTowerFx.hallEffects &= ~twh_BOWLFIRE; }

static void Hide(GameObject* o)
{
    // Accepts null, as Place, Darken and GiveLight do, so entry routines can pass on a lookup's
    // result untested.
    if (o) o->flagsA |= ofa_HIDDEN;
}

static void Place(GameObject* o, i32 x, i32 y, i32 z)
{
    if (o) o->pos[0] = x, o->pos[1] = y, o->pos[2] = z;
}

// Black, drawn in its light mode: the ghosts and the Old One come out of the dark.
static void Darken(GameObject* o)
{
    if (!o) return;
    o->colour[0] = o->colour[1] = o->colour[2] = 0;
    o->blend = 1;
}

// The flickering red light the mentor and the Old One carry.
static void GiveLight(GameObject* o, int outerRange)
{
    if (!o) return;
    Light* l = lgt_Create(o->pos, 4096, 256, outerRange, 0);
    // Without a light the flag stays unset too, so ofa_LIGHT is never raised here without a light
    // behind it.
    if (!l) return;
    // The cast yields -1024; in the colour below, u8(-1) is 255 and u8(-48) is 208.
    lgt_SetFlicker(l, 256, i16(64512 - 65536));
    lgt_SetColor(l, u8(-1), 127, u8(-48), u8(-48), 127, u8(-48));
    o->light = l;
    o->flagsA |= ofa_LIGHT;
}

static void PillarTeleport(u8 on, const char* zone)
{
    // Zone and switches are set together, so a lever already thrown stands open when the hero
    // returns and its teleport works. Switched off, only the zone is marked done.
    if (on) {
        trg_ResetZone(zone);
        obj_OpenNowAllByName("IT SAULEN SCHALTER");
    } else {
        trg_MarkZoneDone(zone);
    }
}

static void ResetOrDone(u8 on, const char* zone)
{
    // The foyer's end of a teleport: the same zone rule, with no switch to open.
    if (on)
        trg_ResetZone(zone);
    else
        trg_MarkZoneDone(zone);
}

static void FindSprites(std::initializer_list<const char*> names)
{
    // Slots are filled from 0 in list order, so the order is part of the contract with whoever
    // indexes the array. A list may hold at most TOWER_BEAM_SPRITES names; the ritual hall's seven
    // fill it, and after a shorter list the rest stay null.
    int i = 0;
    for (const char* n : names) gTowerBeamSprites[i++] = anm_FindSprite(n);
}

static void EnterFoyer()
{
    TowerState& s = gTowerState;
    s.foyerVisited = 1;
    // The zone name spells the target: "W_6_4_2_225" leads to map 4, entry 2, heading 225.
    ResetOrDone(s.libraryPillar, "W_6_4_2_225");
    if (s.libraryPillar) scr_ViewOpenObject("FOYERDOOR2");
    ResetOrDone(s.hallPillar, "W_6_5_1_225");
    ResetOrDone(s.labPillar, "W_6_6_2_225");
}

static void EnterCorridor()
{
    gTowerMentor = scr_FindTypedObject("TW_OLDONE", otm_TALKER);
    // The mentor is met at stage 0 only; later visits hide him and keep his scene from starting
    // again.
    if (gTowerState.oldOneStage != 0) {
        Hide(gTowerMentor);
        trg_MarkZoneDone("WD_MENTORASQ1");
    } else {
        GiveLight(gTowerMentor, 6400);
        trg_ResetZone("WD_MENTORASQ1");
    }
    OnEvent(TOWER_EVENT_TORCHES, [](int) { twr_CheckConfiTorches(); });
    gTowerTorchDone[0] = gTowerTorchDone[1] = 0;
    // Called once directly, because no torch event can be counted on to be pending at entry; the
    // "done" switches are cleared first.
    twr_CheckConfiTorches();
}

static bool ZoneDone(const char* name)
{
    const TriggerZone* z = trg_FindZone(name);
    // The last byte of the name buffer holds the zone's flags. A missing zone counts as not done.
    return z && (u8(z->name[ZONE_NAME_SIZE - 1]) & tzf_DONE);
}

static void EnterLibrary()
{
    TowerState& s = gTowerState;
    gTowerOldOne = scr_FindTypedObject("OLDONE", otm_TALKER);
    gTowerOldOneEnemy = scr_FindTypedObject("OLDONE_ENEMY", otm_TALKER);
    // Stage 1 alone has the balcony scene ahead. At 0 it is too early and at 2 it is over, so both
    // figures are hidden and the zone is closed.
    if (s.oldOneStage != 1) {
        Hide(gTowerOldOne), Hide(gTowerOldOneEnemy);
        trg_MarkZoneDone("WD_MENTORBALKON");
    } else {
        // The balcony scene shows them: set up where it needs them, then hidden.
        GiveLight(gTowerOldOne, 4352);
        Place(gTowerOldOne, 76800, 21504, 62464);
        if (GameObject* e = gTowerOldOneEnemy) {
            e->flagsA |= ENEMY_FLAGS_A;
            e->typeMask |= ENEMY_TYPE;
            Darken(e);
            Place(e, 91648, 22528, 73216);
        }
        gTowerBeamSprites[0] = anm_FindSprite("LIGHTNING_BLUE");
        for (i32& v : gTowerFx.strikeVelocities) v = 200;
        trg_ResetZone("WD_MENTORBALKON");
        Hide(gTowerOldOne), Hide(gTowerOldOneEnemy);
    }
    PillarTeleport(s.libraryPillar, "W_6_1_3_225");
    OnEvent(TOWER_EVENT_LIBRARYDOORS, [](int) { twr_UpdateLibraryDoors(); });
    // A level without the zone has no closed library door to come back to.
    if (s.eventCount < 1) {
        s.eventCount = 0;
        if (ZoneDone("WD_CLOSELIBDOOR")) twr_UpdateLibraryDoors();
    }
}

static void EnterRitualHall()
{
    TowerState& s = gTowerState;
    gTowerLibrarian = scr_FindTypedObject("TOWER_LIBARIAN", otm_TALKER);
    char name[] = "SCHIEBE_1";
    for (int i = 0; i < TOWER_CRATES; i++) {
        // Index 8 is the digit, so the loop looks up "SCHIEBE_1" to "SCHIEBE_5".
        name[8] = char('1' + i);
        gTowerCrates[i] = scr_FindTypedObject(name, otm_DRAGGABLE);
    }
    gTowerCratesUpper = trg_FindZone("_OBEN");
    gTowerCratesLower = trg_FindZone("_UNTEN");
    gTowerFx.bowlFireZone = trg_FindZone("E_BOWL");
    gTowerFirstPolder = 0;
    if (gTowerLibrarian) gTowerLibrarian->flagsA = (gTowerLibrarian->flagsA | ofa_HIDDEN) & ~ofa_CONTACTS;
    // Until beamStage reaches 2, the polder loses the very type bit it was found by, so a search
    // by that bit no longer matches it.
    if (s.beamStage != 2)
        if (GameObject* polder = scr_FindTypedObject("BEAMPOLDER", POLDER_TYPE)) polder->typeMask &= ~POLDER_TYPE;
    FindSprites({ "LIGHTNING_RED", "LIGHTNING_GREEN", "LIGHTNING_BLUE", "LIGHTNING_YELLOW", "LIGHTNING_GREEN",
                  "LIGHTNING_RED", "LIGHTNING_BLUE" });
    const struct {
        const char* name;
        i32 x;
    } ghosts[] = { { "TOWER GHOST", 58368 }, { "TOWER OLDGHOST", 66560 } };
    for (const auto& g : ghosts) {
        GameObject* o = scr_FindTypedObject(g.name, otm_TALKER);
        Darken(o);
        if (o) o->yaw = 2048;
        Hide(o);
        Place(o, g.x, 7168, 24576);
    }
    OnEvent(TOWER_EVENT_BOWLFIRE, twr_EndBowlFire);
    OnEvent(TOWER_EVENT_POLDER, twr_OnBeamPolderEvent);
    OnEvent(TOWER_EVENT_COLUMNDOOR, twr_CloseIntraDoor);
    OnEvent(TOWER_EVENT_BOMBTICK, twr_TickBomb);
    // Happens on the first visit only, as the stage moves on to 1 and is stored in the block.
    if (s.beamStage == 0) {
        trg_MarkZoneDone("W_BEAMAREA1");
        s.beamStage = 1;
    }
    // The book is gone once the ritual is done or while the hero carries it. The test is for
    // exactly 16: all three ingredients in the bowl give 7 and do not count.
    if (s.ritualItems == 16 || inv_GetCount("Q_SPELLBOOK") > 0) lev_ApplyCellPatch("XBOOK");
    PillarTeleport(s.hallPillar, "W_6_1_5_170");
}

static void EnterLaboratory()
{
    TowerState& s = gTowerState;
    if (GameObject* ghost = scr_FindTypedObject("TOLDGHOST", otm_TALKER)) {
        Hide(ghost);
        const i32 at[3] = { 69632, 13312, 55296 };
        npc_SetPosition("TOLDGHOST", at);
        cam_SetObjectYaw("TOLDGHOST", 90);
        Darken(ghost);
    }
    FindSprites({ "FX_SHOCKWAVE_01", "LIGHTNING_BLUE", "LIGHTNING_GREEN" });
    OnEvent(TOWER_EVENT_BOWLFIRE, twr_CheckBattleWaves);
    // Starting values are set on the first visit only; later ones find the lasers and the shield
    // as they were left.
    if (!s.labInitDone) {
        for (u8& l : s.laserStates) l = 2;
        s.shieldHitPoints = SHIELD_START;
        s.labInitDone = 1;
    }
    // No record free: no shield this visit, and the stored hit points stay for the next.
    if (GameObject* shield = obj_Create(okd_SPRITE)) {
        Place(shield, 75776, 15795, 88064);
        twr_InitShield(shield);
        TowerShieldArea* a = twr_Shield(shield);
        // Written after twr_InitShield, so the stored generators and hit points have the last word
        // over what the hook sets.
        for (int i = 0; i < TOWER_LASERS; i++) a->generators[i] = s.laserStates[i];
        shield->hitPoints = s.shieldHitPoints;
        sShield = shield;
        sShieldSerial = shield->serial;
    }
    PillarTeleport(s.labPillar, "W_6_1_4_45");
}

static void EnterMountainPath()
{
    const TowerState& s = gTowerState;
    snd_PlaySound(snd_FindSound("MOUNTAIN_WIND"), -1, -1, -1, WIND_FLAGS, nullptr, nullptr);
    if (s.bullyState == 1) npc_PlaySpecialAnim("BULLY", 0);
    // State 2 is set as his thanks begin, so he is hidden even if that scene was cut short.
    if (s.bullyState == 2) scr_HideObjects("BULLY");
    if (s.storyFlags & twf_TALISFELL) {
        scr_HideObjects("TALIS");
        lev_ApplyCellPatch("BBRIDGE");
    }
}

static void EnterSummit()
{
    // Until the save hint has been reached, the summit is left as loaded.
    if (gTowerState.dragonReached != 1) return;
    twr_CreateSummitDragon();
    app_SetSaveAllowed(0);
    trg_MarkZoneDone("W_SAVEHINT");
}

void twr_EnterMap()
{
    TowerState& s = gTowerState;
    obj_SetRegionItemUses(gTowerItemUses);
    // Zeroed before the entry routine registers its own, or the old map's handlers would stay in
    // the table.
    gTowerEventHandlerCount = 0;
    // Pending events never cross a map change; a loaded game's go on, counted from their slots.
    if (gGameMode & mode_RESTORE)
        rgn_RecountEvents(s.events, &s.eventCount);
    else
        rgn_FreeEvents(s.events, &s.eventCount);
    // Taken by value, since ClearTransient wipes gTowerFx before KeepHallEffects reads it.
    const TowerEffects was = gTowerFx;
    ClearTransient();
    KeepHallEffects(was);
    switch (gMapNumber) {
    case 1: EnterFoyer(); break;
    case 2: EnterCorridor(); break;
    case 4: EnterLibrary(); break;
    case 5: EnterRitualHall(); break;
    case 6: EnterLaboratory(); break;
    case 13: EnterMountainPath(); break;
    case 17: EnterSummit(); break;
    default: break;
    }
}
