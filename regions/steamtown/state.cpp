// regions/steamtown/state.cpp — the steam town's story block, its start values, its hand-out with the
// switchman, the rows of its action handler and each map's entry.
#include <cstring>
#include <initializer_list>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "regions/steamtown/steamtown.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/creature.h"
#include "world/crystals.h"
#include "world/keptmap.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Keeps the steam town's story block and rebuilds the current map from it. A new game fills the
// block with its start values, a save gets a pointer to the live block, and stm_EnterMap turns its
// bits and counters into zone marks, doors, shown or hidden objects, smoke and sound. The block is
// the only lasting state here. The cork, smoke and sound globals belong to one map, so an entry
// clears them first and only then lets the map's own routine fill them.
SteamTownState gSteamTownState;
ItemCount* gSteamCorkRow;
i32 gSteamCorkCountAtEntry;
u8 gSteamCorkCheck;
GameObject* gSteamLeakSmoke[STEAM_LEAKS];
SoundEmitter* gSteamLeakSound[STEAM_LEAKS];
GameObject* gSteamCookSmoke[2];
SoundEmitter* gSteamCookSound[2];

// Leaks 1..4 on the town square, 5 and 6 on the engine yard.
const i32 kSteamLeakPoints[STEAM_LEAKS][3] = {
    { 122880, 4096, 119808 }, { 140288, 4096, 65536 },  { 48128, 4096, 92160 },
    { 58368, 4096, 124928 },  { 141312, 4710, 105472 }, { 148480, 4710, 73728 },
};
const i32 kSteamCookPoints[2][3] = { { 69632, 3072, 30720 }, { 0, 0, 0 } };

// The merchant's twelve 5-byte goods entries and the byte 127 that ends the list.
static const u8 kDefaultGoods[STEAM_GOODS_SIZE] = {
    3,  15, 30, 4, 2, 5,  15, 30, 4, 2,  7,  15, 30, 7, 4,  10, 15, 30, 4, 2,  4, 10, 30, 8,   4,  6, 10, 30, 8, 4,   8,
    10, 30, 14, 7, 9, 10, 30, 8,  4, 19, 30, 60, 2,  1, 20, 10, 20, 2,  1, 22, 1, 10, 5,  255, 11, 1, 10, 10, 5, 127,
};

static const i32 kBossPlace[3] = { 67584, 2048, 88064 };
constexpr u32 TYPE_LIFEPOOL = 0x800000;

static SteamTownState& State() { return gSteamTownState; }
static bool Story(u32 bit) { return (gSteamTownState.story & bit) != 0; }
static bool Restoring() { return (gGameMode & mode_RESTORE) != 0; }

// The switchman has to be packed before the block is handed out, because his bytes are part of it.
// The caller gets the address of the live block, not a copy.
void stm_GetStateBlock(void** block, u32* length)
{
    // Off the switch house nothing is packed, so the last packed place stays.
    npc_SaveState("ST_SWITCHMAN", gSteamTownState.switchmanPacked);
    *block = &gSteamTownState;
    *length = sizeof gSteamTownState;
}

static void ResetPool(RuinsLifePool& p)
{
    p = {};
    p.level = p.capacity = 122880;
    p.ready = 1;
}

// Clears the whole block, then sets the few fields that do not start at 0: the middle junction,
// two full life pools and the merchant's goods. The clearing must come first or it would wipe
// them. The goods list is exactly as long as its field, so the padding behind it stays 0.
void stm_ResetState()
{
    SteamTownState& s = State();
    std::memset(&s, 0, sizeof s);
    s.junctions[1] = 2;
    ResetPool(s.lifePool1);
    ResetPool(s.lifePool2);
    std::memcpy(s.goods, kDefaultGoods, sizeof kDefaultGoods);
}

// --- map entry -------------------------------------------------------------------------------

static void MarkOrReset(const char* zone, bool done)
{
    if (done)
        trg_MarkZoneDone(zone);
    else
        trg_ResetZone(zone);
}

// The pool's area gets a pointer into the story block, not a copy, so the level that the behaviour
// changes is the one a save keeps.
static void GivePool(const char* name, RuinsLifePool* pool)
{
    if (LifePoolArea* area = rui_LifePool(scr_FindTypedObject(name, TYPE_LIFEPOOL))) area->pool = pool;
}

// The houses show the town square's marks on their map screen.
static void CopyTownMarks()
{
    // The marks go both to the live map screen and to this map's own kept record, so the two
    // agree. A map with no entry or no valid kept slot gets only the live marks.
    const KeptMapState& town = gGameState->kept[7];
    for (int k = 0; k < 3; k++) gMapMarks[k] = town.mapMarks[k];
    if (gCurrentMapEntry && gCurrentMapEntry->keptSlot < KEPT_MAP_SLOTS)
        for (int k = 0; k < 3; k++) gGameState->kept[gCurrentMapEntry->keptSlot].mapMarks[k] = town.mapMarks[k];
}

// A cork that a search turned up but that never reached the inventory lies in the zone's middle.
static void PlaceSearchedCork()
{
    const TriggerZone* zone = trg_FindZone(STEAM_CORK_ZONE);
    const int bit = stm_MapCorkBit(gMapNumber);
    if (!zone || !bit) return;
    const u8 searches = State().corkSearches;
    // The low four bits say taken, the high four searched. On map 17 the bit is 0x2: a byte of
    // 0x20 (searched, not taken) puts the cork back, while 0x00 and 0x22 leave the routine here.
    if (!(searches & (bit << 4)) || (searches & bit)) return;
    gSteamCorkCheck = u8(bit);
    i32 centre[3];
    // The sum is made in 64 bits because two large 32-bit coordinates could overflow before the
    // halving. Bounds of 100 and 301 give 200.
    for (int k = 0; k < 3; k++) centre[k] = i32((i64(zone->min[k]) + zone->max[k]) / 2);
    obj_Spawn("Q_KORK", centre, nullptr);
}

// A lift's position in the list is the entry number it belongs to. In map 4's list LIFT1 is
// second, so it rides for entry 1; an entry number past the end of the list starts nothing. A
// restore starts no ride either.
static void StartLifts(std::initializer_list<const char*> byEntry)
{
    if (Restoring()) return;
    int entry = 0;
    for (const char* lift : byEntry) {
        if (entry == gEntryNumber) obj_StartLiftRideByName(lift, 1);
        entry++;
    }
}

// An ambient sound at the point; a bank without the sound gives none.
static SoundEmitter* AddAmbient(const i32 point[3], int sound, i8 volume)
{
    // This test must stay ahead of the rest, since the index is used on gSoundTable below. Callers
    // store the null result as it is.
    if (sound < 0) return nullptr;
    SoundEmitter* e = snd_AddEmitter();
    if (!e) return nullptr;
    for (int k = 0; k < 3; k++) e->position[k] = point[k];
    e->sound = i16(sound);
    e->pitchBase = -1, e->pitchSpread = 0;
    e->volumeBase = volume, e->volumeSpread = 0;
    e->delayBase = 0, e->delaySpread = 0;
    e->range = i32(gSoundTable[sound].minDistance / 2);
    return e;
}

// Gives the uncorked leaks from first to last, both included, their smoke and hiss. A corked leak
// is skipped, and its two pointers stay null from ClearTransient.
static void LeakEmitters(int first, int last)
{
    const int sound = snd_FindSound("STEAM");
    for (int i = first; i <= last; i++) {
        if (State().leaks[i]) continue;
        GameObject* smoke = obj_CreateSmokeEmitter(kSteamLeakPoints[i], 32768, 100, 50);
        gSteamLeakSmoke[i] = smoke;
        if (smoke) {
            smoke->blend = 1;
            SpriteEmitter* e = smoke->visual.emitter;
            // These values are scaled from what the smoke emitter was created with, so a change to
            // its defaults changes the leaks too: an interval of 24 would become 8.
            e->fallBase = u16(e->fallBase * 2);
            e->fallRange = 0;
            e->animSpeedBase = i8(e->animSpeedBase * 4);
            e->animSpeedRange = 10;
            e->interval = u16(e->interval / 3);
        }
        gSteamLeakSound[i] = AddAmbient(kSteamLeakPoints[i], sound, -1);
    }
}

// The two calls complement each other: corked leaks get their patches back, open ones get smoke
// and sound. The arguments are indices, so the engine yard's 4 and 5 are leaks 5 and 6.
static void Leaks(int first, int last)
{
    stm_PlugLeak(666);
    LeakEmitters(first, last);
}

static void CookPots()
{
    const int sound = snd_FindSound("COOK");
    for (int i = 0; i < 2; i++) {
        GameObject* smoke = obj_CreateSmokeEmitter(kSteamCookPoints[i], 32768, 64, 40);
        gSteamCookSmoke[i] = smoke;
        if (smoke) {
            smoke->blend = 1;
            smoke->behave = nullptr;
            SpriteEmitter* e = smoke->visual.emitter;
            e->animSpeedBase = 16;
            e->animSpeedRange = 32;
            e->childFlagsA |= 0x60;
            e->fallBase = 32;
            e->fallRange = 22;
            e->speedBase = 0;
            e->interval = 24;
            // With beans in the stew red drops to 48 and blue to 24 while green stays at 72, which
            // tints the steam green; without them all three are 72, a plain grey.
            const bool beans = State().stewBeans != 0;
            smoke->colour[0] = beans ? 48 : 72;
            smoke->colour[1] = 72;
            smoke->colour[2] = beans ? 24 : 72;
        }
        gSteamCookSound[i] = AddAmbient(kSteamCookPoints[i], sound, 30);
    }
}

static void EnterCryptHall1()
{
    const SteamTownState& s = State();
    // This mark follows the door itself rather than a story bit, so the zone is done exactly when
    // the door reports open.
    MarkOrReset("EDO_DOORATOB", obj_IsDoorOpenByName("DOORATOB") == 1);
    if (s.plasmaBOpen) {
        obj_OpenNowByName("PLASMAB");
        trg_MarkZoneDone("EO_PLASMAB");
    }
    if (!Story(stf_CRYPT_CLEARED)) {
        scr_HideObjects("STEAMER_GHOST");
        trg_MarkZoneDone("W_SPOOKY2");
    } else {
        scr_ShowObjects("STEAMER_GHOST");
        trg_ResetZone("W_SPOOKY2");
    }
    GivePool("LIFEPOOL1", &gSteamTownState.lifePool1);
    // Many zones can share this name, so the whole table is scanned. The count is both the write
    // index and the limit: at STEAM_FIRE_ZONES the loop ends and later zones are left out. The
    // entries point into the zone table, so they hold only for this map.
    gSteamFireZoneCount = 0;
    for (int i = 0; gTriggerZones && i < gTriggerZoneCount && gSteamFireZoneCount < STEAM_FIRE_ZONES; i++)
        if (std::strncmp(gTriggerZones[i].name, "W_DEATHTRAP", ZONE_NAME_SIZE - 1) == 0)
            gSteamFireZones[gSteamFireZoneCount++] = &gTriggerZones[i];
}

// Apart from the life pool nothing here depends on the story: the four plasma fields, their zones
// and the three switches go back to their start on every entry, a restore included. They are reset
// together so that closed fields never meet used switches.
static void EnterCryptHall2()
{
    trg_MarkZoneDone("EO_DOORETOF");
    GivePool("LIFEPOOL2", &gSteamTownState.lifePool2);
    for (const char* field : { "PLASMAE1", "PLASMAE2", "PLASMAE3", "PLASMAE4" }) obj_CloseByName(field);
    for (const char* zone : { "EO_PLASMAE1", "EO_PLASMAE2", "EO_PLASMAE3", "EO_PLASMAE4" }) trg_ResetZone(zone);
    for (const char* sw : { "SWITCHE1", "SWITCHE2", "SWITCHE3" }) obj_ResetSwitchesByName(sw);
}

static void EnterTownSquare()
{
    const SteamTownState& s = State();
    // The same story bit shows this worker on map 21, so he stands in one place or the other.
    if (Story(stf_WORKERS_TALKED)) scr_HideObjects("STEAMER_WORKER2");
    // The explosion zone is live only between two events. Diary read and explosion not yet run
    // resets it; before the diary or after the explosion it is marked done.
    MarkOrReset("WD_EXPLOSION", !(Story(stf_DIARY_READ) && !Story(stf_EXPLOSION_RUN)));
    if (s.barasState > 1) scr_HideObjects("STEAMER_BARAS");
    Leaks(0, 3);
}

static void EnterEngineYard()
{
    const SteamTownState& s = State();
    stm_ShowGauges();
    if (Story(stf_VALVE_FITTED)) scr_ShowObjects("STEAMERTOWN PNEUL");
    if (Story(stf_MAINWHEEL_OPEN)) trg_MarkZoneDone("E_MAINWHEEL");
    // The scrapyard applies the same patch under the same condition; the two must change together.
    if (s.memoryGame > 2) lev_ApplyCellPatch("YARDFENCE");
    obj_ClearTypeMaskByName("STEAMERTOWN PNEUL", otm_ITEM);
    Leaks(4, 5);
}

// Until the save hint has been reached the map stays as it is. After that trashyBeaten decides: 0
// sets the boss up again, 1 allows saving and makes sure the valve part can still be had.
static void EnterScrapyard()
{
    const SteamTownState& s = State();
    if (s.memoryGame > 2) lev_ApplyCellPatch("YARDFENCE");
    if (s.saveHintReached != 1) return;
    if (s.trashyBeaten == 0) {
        stm_MakeTrashy();
        trg_MarkZoneDone("W_SAVEHINT");
        return;
    }
    if (s.trashyBeaten != 1) return;
    trg_MarkZoneDone("W_SAVEHINT");
    app_SetSaveAllowed(1);
    // The valve part lies at the boss's place unless it is fitted, lying there or carried.
    if (Story(stf_VALVE_FITTED) || obj_FindByName("PNEUL", 0) || inv_GetCount("Q_PNEUL") > 0) return;
    const u16 rot[3] = { 0, 1024, 0 };
    GameObject* part = obj_Spawn("Q_PNEUL", kBossPlace, rot);
    if (!part) return;
    obj_PlaySuccessSparkle(part, 96);
    part->flagsA |= 0x1;
    part->flagsB |= 0x100000;
    // The search above looks for this name, so the part must carry it to count as already lying
    // here; otherwise a later entry could add a second one.
    part->name = "PNEUL";
}

static void EnterGraveyardAtNight()
{
    MarkOrReset("W_SPOOKY", Story(stf_GHOST_SEEN));
    // The crypt stands open only from the sight of the ghost until the granny is in the crypt.
    if (Story(stf_GHOST_SEEN) && !Story(stf_GRANNY_IN_CRYPT)) obj_OpenNowByName("CRYPT ENTRANCE DOOR");
}

static void EnterSwitchHouse()
{
    SteamTownState& s = State();
    // The oil can is put out again only if the story bit, the map and the inventory all lack it,
    // so no second one appears.
    if (!Story(stf_OILCAN_CARRIED) && !obj_FindByName("OILCAN", 0) && inv_GetCount("Q_OILCAN") <= 0)
        obj_SpawnPlacementsByName("OILCAN");
    // A restore keeps the light values that came with the block and unpacks the switchman; an
    // ordinary entry starts with the light off and him unaware. The fade call comes after both,
    // when the values are settled.
    if (Restoring()) {
        npc_LoadState("ST_SWITCHMAN", s.switchmanPacked);
    } else {
        s.switchLightOn = 0;
        s.switchLight = 0;
        s.switchmanNoticed = 0;
    }
    stm_FadeSwitchLight(0);
}

// These pointers refer to objects and emitters of the map just left. They are nulled here for
// every map, since most maps never set them again.
static void ClearTransient()
{
    gSteamCorkRow = nullptr;
    gSteamCorkCountAtEntry = 0;
    gSteamCorkCheck = 0;
    gSteamFireZoneCount = 0;
    for (GameObject*& o : gSteamLeakSmoke) o = nullptr;
    for (SoundEmitter*& e : gSteamLeakSound) e = nullptr;
    for (GameObject*& o : gSteamCookSmoke) o = nullptr;
    for (SoundEmitter*& e : gSteamCookSound) e = nullptr;
    stm_ForgetTrashy();
}

void stm_EnterMap()
{
    SteamTownState& s = State();
    // Must run before the steps below, because PlaceSearchedCork sets the cork check and the map
    // routines fill the pointers that this clears.
    ClearTransient();
    // No question is open across an entry: the merchant's answer may have been lost with the map.
    s.story &= ~stf_MERCHANT_ASKED;
    stm_ClearKidAnswers();
    // Without a cork row the count stays 0 and no cork check runs.
    gSteamCorkRow = inv_FindItem("Q_KORK");
    gSteamCorkCountAtEntry = gSteamCorkRow ? gSteamCorkRow->count : 0;
    if (gMapNumber >= 16 && gMapNumber <= 23) CopyTownMarks();
    PlaceSearchedCork();
    if (Story(stf_CRYPT_CLEARED))
        for (const char* key : { "QUESTLOG_BARAS", "QUESTLOG_BOMBWALL", "QUESTLOG_FINDCAT", "QUESTLOG_FINDHOUSE",
                                 "QUESTLOG_FREEMINER", "QUESTLOG_GETORE" })
            quest_Remove(key);
    // Maps 8 and 12, 10 and 14, and 11 and 15 share a routine, so a change there affects both maps
    // of the pair. The graveyard does not: map 9 always marks its spooky zone done, while map 13
    // lets the story decide.
    switch (gMapNumber) {
    case 1: EnterCryptHall1(); break;
    case 2: EnterCryptHall2(); break;
    case 3:
        if (Story(stf_GOLD_KEY_SHOWN)) scr_ShowObjects("KEY GOLD");
        break;
    case 4:
        StartLifts({ nullptr, "LIFT1", "LIFT2" });
        if (s.lorryCrashed) obj_OpenNowByName("LIFTDOOR");
        break;
    case 5:
        StartLifts({ "LIFT0", "LIFT1" });
        if (s.bombWalls[0]) lev_ApplyCellPatch("BWALL");
        if (s.bombWalls[2]) lev_ApplyCellPatch("BWALL3");
        if (Story(stf_RESCUE_BEGUN)) scr_HideObjects("STEAMER_INJURED");
        break;
    case 6: StartLifts({ "LIFT0", "LIFT1", "LIFT2" }); break;
    case 7:
        stm_SetUpRailway();
        StartLifts({ "LIFT0", "LIFT1", "LIFT2" });
        break;
    case 8:
    case 12: EnterTownSquare(); break;
    case 9: trg_MarkZoneDone("W_SPOOKY"); break;
    case 10:
    case 14: EnterEngineYard(); break;
    case 11:
    case 15: EnterScrapyard(); break;
    case 13: EnterGraveyardAtNight(); break;
    case 16:
        if (s.catQuest == 2) scr_ShowObjects("KATJESCAT");
        break;
    case 17: EnterSwitchHouse(); break;
    case 18:
        if (s.barasState == 2) scr_ShowObjects("STEAMER_BARAS2");
        break;
    case 20:
        if (s.smithTalk == 3) npc_PlaySpecialAnim("STEAMER_SMITH", -2);
        break;
    case 21:
        CookPots();
        if (Story(stf_WORKERS_TALKED)) scr_ShowObjects("STEAMER_WORKER2");
        break;
    default: break;
    }
}
