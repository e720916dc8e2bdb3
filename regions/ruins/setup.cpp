// regions/ruins/setup.cpp — each ruins map's entry: its objects brought into line with the story
// block, the objects and markers the other scripts keep, the map's event handlers, and what starts
// on arrival.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "audio/sound.h"
#include "hero/spells.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "ui/questlog.h"
#include "ui/quickslot.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Prepares a ruins map when the hero arrives. rui_EnterMap first resets the event queue and clears
// what the previous map looked up, then calls the entry routine for gMapNumber; that order
// matters, because the entry routines append handlers and fill the same globals. Each entry finds
// its objects by name and shows, hides or moves them to match gRuinsState, which outlives the map.
// rui_OpenPlateCells also serves the tool trial's entry, where it reopens the cells of plates
// already recorded.
i32 gRuinsKeyRise;
GameObject* gRuinsStones[RUINS_STONES];
i32 gRuinsCollapseClock;
u8 gRuinsCollapseGroups[RUINS_COLLAPSE_GROUPS];
i32 gRuinsSealPos[4][3];
Sprite* gRuinsDustStarYellow;
i32 gRuinsFishPoints[8][3];
AttackRule* gRuinsLavaAttack;
AttackRule* gRuinsElectricAttack;
i32 gRuinsBlitzPoints[4][3];
i32 gRuinsGeneratorPoints[3][3];
GameObject* gRuinsGenerators[3];
GameObject* gRuinsWall;
GameObject* gRuinsPathPlatforms[RUINS_PATH_PLATFORMS];
i32 gRuinsBarrierPoints[RUINS_BARRIER_POINTS][3];
GameObject* gRuinsBarriers[6];
GameObject* gRuinsFireBox;

GameObject* gBoulder;
GameObject* gBoulderFists[2];
GameObject* gBoulderEyes;
i8 gBoulderAnims[7];
u8 gBoulderFighting;
u8 gBoulderWakeRequest;

// The event numbers each map gives its routines.
constexpr u32 rev_TORCHES = 1, rev_STRIP_GEAR = 2, rev_MYST_PLATFORM = 3, rev_BOMB = 4;
// Numbers repeat between maps: 1 means the torches on map 3, the fish on map 6 and the parrot on
// map 9. That works because the handler table is rebuilt on each arrival. Booked events are kept
// in the story block under these numbers, so renumbering would send a saved event to the wrong
// routine.
constexpr u32 rev_FORGET_FISH = 1, rev_PARROT_BAIT = 1, rev_LEVER_BACK = 2;
constexpr u32 rev_BOMB_PLATFORMS = 3, rev_AREA_SWITCHES = 5;
constexpr i32 TRIAL_STRIP_TICKS = 240;   // half a second after arrival
constexpr u32 LIFE_POOL_MASK = 0x800000;

// Views the object's raw area as pool data. The assert guards the size only; the caller must pass
// an object that really is a life pool. Null gives null.
LifePoolArea* rui_LifePool(GameObject* pool)
{
    static_assert(sizeof(LifePoolArea) <= sizeof pool->area.raw);
    return pool ? reinterpret_cast<LifePoolArea*>(pool->area.raw) : nullptr;
}

// Three zeros mean that no fish is stored, which is what EnterLake tests. The argument is unused
// and is there to fit the handler signature.
void rui_ForgetFish(int)
{
    for (i32& c : gRuinsState.fishPos) c = 0;
}

static bool Restoring() { return (gGameMode & mode_RESTORE) != 0; }

static void MarkRemoved(GameObject* obj)
{
    if (obj) obj->flagsA |= ofa_REMOVED;
}

static void StartQueue()
{
    // The handlers are dropped in both cases, since each map registers its own. Booked events
    // survive only a restore, where they came in with the story block and just need counting
    // again.
    gRuinsEventHandlerCount = 0;
    if (Restoring()) {
        rui_RecountEvents();
    } else {
        std::memset(gRuinsState.events, 0, sizeof gRuinsState.events);
        gRuinsState.eventCount = 0;
        std::memset(gRuinsEventHandlers, 0, sizeof gRuinsEventHandlers);
    }
    gSpellsCast = 0;
    gRuinsKeyRise = 0;
}

// A trial map strips the hero's gear half a second after arrival, unless a saved trial goes on.
static void StripGearSoon(u32 trial)
{
    // The handler is registered even on a restore: a saved strip event may still be waiting, and
    // TickEvents throws away an event that has no routine.
    rui_AddEventHandler(rev_STRIP_GEAR, rui_StripTrialGear);
    if (!Restoring()) rui_AddTimedEventTicks(rev_STRIP_GEAR, TRIAL_STRIP_TICKS, trial);
}

static void EnterCrystalRoom()
{
    RuinsState& s = gRuinsState;
    // The script expects its room to hold the mana texture and Dagomar: without them it goes on.
    gRuinsManaTexture = anm_FindAnimTexture("RMMANAANIM1A_001");
    if (AnimTexture* mana = gRuinsManaTexture) {
        mana->period = 0;
        mana->frame = 0;
        mana->vSpeed = -64;
    }
    s.crystals = 0;
    // Until the final talk has been held, the entry only schedules it and leaves Dagomar in place.
    // Afterwards he is hidden and the enemy is created where he stood.
    if (!s.finalTalkDone) {
        tim_Add(rui_RunFinalTalk, 800, 0);
        return;
    }
    GameObject* dagomar = obj_FindByName("DAGOMAR", 0);
    if (!dagomar) return;
    // The position is copied before he is hidden, as the new creature needs it.
    const i32 at[3] = { dagomar->pos[0], dagomar->pos[1], dagomar->pos[2] };
    scr_HideObjects("DAGOMAR");
    crt_CreateUntracked("R_ASQOLDONE_ENEMY", at, "STAND");
}

// The order fixes the index into gRuinsSealPos: 0 scroll, 1 gear, 2 shield, 3 sword.
static const char* const kSeals[4] = { "SEAL SCROLL", "SEAL GEAR", "SEAL SHIELD", "SEAL SWORD" };

static void EnterBoulderHall()
{
    const RuinsState& s = gRuinsState;
    lev_ApplyCellPatch("BCOVER");
    char name[16];
    for (int i = 0; i < RUINS_STONES; i++) {
        // Names count from 1 and the array from 0, so STONE1 goes to gRuinsStones[0]. Every entry
        // starts with the stones hidden and the collapse at rest, a restored one included.
        std::snprintf(name, sizeof name, "STONE%d", i + 1);
        gRuinsStones[i] = obj_FindByName(name, 0);
        scr_HideObjects(name);
    }
    gRuinsCollapseClock = 0;
    std::memset(gRuinsCollapseGroups, 0, sizeof gRuinsCollapseGroups);
    if (s.story & rsb_SEAL_SCROLL) scr_ShowObjects("SEAL SCROLL");
    if (s.story & rsb_SEAL_SWORD) scr_ShowObjects("SEAL SWORD");
    if (s.story & rsb_SEAL_SHIELD) scr_ShowObjects("SEAL SHIELD");
    if (s.story & rsb_SEAL_GEAR) scr_ShowObjects("SEAL GEAR");
    // With the run already done, the hall opens straight into the fight: the boulder is told to
    // wake, saving is forbidden, and the run's trigger zone is marked done.
    if (s.boulderRunDone == 1) {
        gBoulderWakeRequest = 1;
        gBoulderFighting = 1;
        app_SetSaveAllowed(0);
        // visual.animated is touched only when the kind says that the boulder is drawn that way.
        if (gBoulder && gBoulder->kind == okd_ANIMATED) gBoulder->visual.animated.requestedAnim = gBoulderAnims[0];
        lev_ApplyCellPatch("BGROUND");
        trg_MarkZoneDone("W_BOULDERDASH");
    }
    if (s.story & rsb_BOULDER_BEATEN) {
        MarkRemoved(gBoulderEyes);
        if (gBoulder) {
            // The callbacks go as well as the flag, so the beaten boulder can no longer act, draw
            // itself or run its death routine.
            gBoulder->behave = gBoulder->draw = gBoulder->onDeath = nullptr;
            MarkRemoved(gBoulder);
        }
        for (GameObject* fist : gBoulderFists) MarkRemoved(fist);
        inv_HideEnemyBar();
    }
    for (int i = 0; i < 4; i++) {
        GameObject* seal = obj_FindByName(kSeals[i], 0);
        // A seal that is not found leaves its position at 0, 0, 0.
        for (int k = 0; k < 3; k++) gRuinsSealPos[i][k] = seal ? seal->pos[k] : 0;
    }
    gRuinsDustStarYellow = anm_FindSprite("DUSTSTAR_YELLOW");
}

static void EnterMagicTrial()
{
    const RuinsState& s = gRuinsState;
    StripGearSoon(0);
    if (s.story & rsb_MANA_USED) {
        char name[16];
        for (int i = 1; i <= 6; i++) {
            std::snprintf(name, sizeof name, "MSTONE%d", i);
            scr_HideObjects(name);
        }
    }
    if (s.magicMasterTalk == 0) trg_MarkZoneDone("W_8_2_3_180");
    GameObject* key = obj_FindByName("MAGICKEY", 0);
    // The masked compare holds only when the key has been touched and has not yet risen. In that
    // state it is given contacts and a size again; a risen key takes the next branch instead.
    if (key && (s.story & (rsb_KEY_TOUCHED | rsb_KEY_RISEN)) == rsb_KEY_TOUCHED) {
        key->flagsA |= ofa_CONTACTS;
        key->contactMask |= 0x1001;
        key->radius = 1024;
        key->height = 3072;
    }
    if (key && (s.story & rsb_KEY_RISEN)) {
        // x moves first, so that the height is looked up at the new spot and not at the old one.
        key->pos[0] += 10240;
        obj_GetGroundAndWater(key->pos, &key->pos[1]);
    }
    rui_AddEventHandler(rev_TORCHES, rui_CheckTorches);
    // The first check runs at once instead of waiting for a booked event; the handler above serves
    // the later ones.
    rui_CheckTorches(0);
}

static void EnterToolTrial()
{
    StripGearSoon(2);
    rui_AddEventHandler(rev_MYST_PLATFORM, rui_RunMystPlatform);
    rui_AddEventHandler(rev_BOMB, rui_TickBomb);
    // This patch has to come before the loop, which opens the cells of plates already recorded on
    // top of it.
    lev_ApplyCellPatch("BDECKEL");
    char zone[8];
    for (int bit = 0; bit < 16; bit++) {
        if (!(gRuinsState.plates & (1u << bit))) continue;
        // Four plates to a group: bit 0 gives B_1A, bit 5 gives B_2B and bit 15 gives B_4D.
        std::snprintf(zone, sizeof zone, "B_%d%c", bit / 4 + 1, 'A' + bit % 4);
        rui_OpenPlateCells(zone);
    }
}

static void EnterLake()
{
    RuinsState& s = gRuinsState;
    // The order of the names sets the index, so point 0 is WP_1A and point 3 is WP_2E.
    obj_GetMarkerPositions(gRuinsFishPoints, "WP_1A\0WP_1E\0WP_2A\0WP_2E\0WP_3A\0WP_3E\0WP_4A\0WP_4E\0");
    // The marker's own height is replaced by the one looked up at its x and z.
    for (i32* p : gRuinsFishPoints) p[1] = obj_GetGroundAndWater(p, nullptr);
    rui_RestoreTurtles();
    rui_AddEventHandler(rev_FORGET_FISH, rui_ForgetFish);
    if (s.fishPos[0] || s.fishPos[1] || s.fishPos[2]) {
        const u16 rot[3] = {};
        if (GameObject* fish = obj_Spawn("R_FISH", s.fishPos, rot)) {
            fish->typeMask = otm_AMBIENT;
            // With no contact mask and no size, the respawned fish does not take part in contacts.
            fish->contactMask = 0;
            fish->radius = fish->height = 0;
            fish->life = 3000;
        }
    }
    // The bit makes this a first-visit step; without it every return to the lake would clear the
    // quest log.
    if (!(s.story & rsb_LAKE_VISITED)) {
        s.story |= rsb_LAKE_VISITED;
        quest_Clear();
        quest_Add("QUESTLOG_FINDTALIS");
        quest_Add("QUESTLOG_FINDCLOCK");
        quest_Add("QUESTLOG_WAYTOISLE");
    }
}

static void EnterDefenceTrial()
{
    StripGearSoon(3);
    gRuinsLavaAttack = rul_FindAttack("W_LAVA");
    gRuinsElectricAttack = rul_FindAttack("W_ELECTRIC");
    obj_GetMarkerPositions(gRuinsBlitzPoints, "BLITZ1\0BLITZ2\0BLITZ3\0BLITZ4\0");
    obj_StartPlatformByName("PLATFORM1");
}

static const char* const kSymbols[6] = { "SYMBOL1A", "SYMBOL1B", "SYMBOL2A", "SYMBOL2B", "SYMBOL3A", "SYMBOL3B" };

// A running generator: a self-drawn object at its marker that blocks the way and hums.
static GameObject* MakeGenerator(const i32 at[3])
{
    GameObject* gen = obj_Create(okd_EFFECT);
    // The caller stores this null just as it does for a generator whose story bit is set, so users
    // of gRuinsGenerators must expect null in either case.
    if (!gen) return nullptr;
    for (int k = 0; k < 3; k++) gen->pos[k] = at[k];
    // The box reaches equally far both ways from the marker: 2866 by 8192 by 12288 in all.
    const i32 min[3] = { -1433, -4096, -6144 }, max[3] = { 1433, 4096, 6144 };
    col_AddBox(gen, min, max);
    gen->flagsA |= ofa_SOUND;
    snd_PlaySound(snd_FindSound("GENERATOR"), 2048, -1, -1, sndf_3D, gen->pos, &gen->sound);
    return gen;
}

static void EnterGeneratorValley()
{
    RuinsState& s = gRuinsState;
    // A symbol's value is its number of quarter turns, so 2 gives a yaw of 2048, half a turn. The
    // mask keeps a value from the story block within 0 to 3.
    for (int i = 0; i < 6; i++)
        if (GameObject* symbol = obj_FindByName(kSymbols[i], 0)) symbol->yaw = u16((s.symbols[i] & 3) * 1024);
    obj_GetMarkerPositions(gRuinsGeneratorPoints, "WP_E1\0WP_E2\0WP_E3\0");
    for (int n = 0; n < 3; n++) {
        // The height is set before the generator is made, because MakeGenerator copies the point.
        gRuinsGeneratorPoints[n][1] = 3072;
        // The shift needs the three generator bits to lie side by side, in the order of the
        // markers. A set bit means that no generator is made.
        gRuinsGenerators[n] = (s.story & (rsb_GENERATOR1 << n)) ? nullptr : MakeGenerator(gRuinsGeneratorPoints[n]);
    }
    if ((s.story & rsb_GENERATORS) == rsb_GENERATORS)
        for (const char* zone : { "E_LEVER1A", "E_LEVER1B", "E_LEVER2A", "E_LEVER2B", "E_LEVER3A", "E_LEVER3B" })
            trg_MarkZoneDone(zone);
    // The pool works directly on the story block's record, so its level carries over between
    // visits and goes into a save. The block is a global, so the pointer stays valid.
    if (LifePoolArea* pool = rui_LifePool(scr_FindTypedObject("LIFEPOOL", LIFE_POOL_MASK))) pool->pool = &s.lifePool;
    gRuinsWall = nullptr;
    rui_AddEventHandler(rev_PARROT_BAIT, rui_ResetParrotBait);
    rui_AddEventHandler(rev_LEVER_BACK, rui_CloseLever);
}

static void EnterBombHall()
{
    // The switches start afresh on every arrival, even on a restore.
    gRuinsState.areaSwitches = 0;
    rui_AddEventHandler(rev_BOMB, rui_TickBomb);
    rui_AddEventHandler(rev_BOMB_PLATFORMS, rui_RunBombPlatforms);
    rui_AddEventHandler(rev_AREA_SWITCHES, rui_CheckAreaSwitches);
}

// Bits of a lock group's byte and the names of its locks.
static void HideOpenedLocks(u8 opened, char group, int count)
{
    char name[16];
    for (int i = 0; i < count; i++)
        if (opened & (1 << i)) {
            // Bit i stands for lock i + 1: with group A and a byte of 5, KEYLOCK_A1 and KEYLOCK_A3
            // are hidden.
            std::snprintf(name, sizeof name, "KEYLOCK_%c%d", group, i + 1);
            scr_HideObjects(name);
        }
}

static void EnterIsland()
{
    RuinsState& s = gRuinsState;
    static const char* const kPath[RUINS_PATH_PLATFORMS] = { "MPL_1A", "MPL_1B", "MPL_1C", "MPL_1D",
                                                             "MPL_1E", "MPL_2",  "MPL_3" };
    for (int i = 0; i < RUINS_PATH_PLATFORMS; i++) gRuinsPathPlatforms[i] = obj_FindByName(kPath[i], 0);
    // Group A fills points 0 to 5, group B 6 to 9 and group C 10 and 11, the same sizes as the
    // three lock groups below.
    obj_GetMarkerPositions(gRuinsBarrierPoints,
                           "WP_A1\0WP_A2\0WP_A3\0WP_A4\0WP_A5\0WP_A6\0WP_B1\0WP_B2\0WP_B3\0WP_B4\0WP_C1\0WP_C2\0");
    for (GameObject*& b : gRuinsBarriers) b = nullptr;
    HideOpenedLocks(s.keyLocksA, 'A', 6);
    HideOpenedLocks(s.keyLocksB, 'B', 4);
    HideOpenedLocks(s.keyLocksC, 'C', 2);
    // A barrier's story bit is derived from its locks and set only when all of them are open: 0x3F
    // is six locks, 0xF four and 0x3 two. Nothing here clears a bit.
    if ((s.keyLocksA & 0x3F) == 0x3F) s.story |= rsb_BARRIER_A;
    if ((s.keyLocksB & 0xF) == 0xF) s.story |= rsb_BARRIER_B;
    if ((s.keyLocksC & 0x3) == 0x3) s.story |= rsb_BARRIER_C;
    npc_PlaySpecialAnim("TALIS", -1);
    // The steps add up: wave 25 shows VOODOO1, VOODOO2 and VOODOO3, and wave 0 shows none.
    if (s.oldOneWave) scr_ShowObjects("VOODOO1");
    if (s.oldOneWave > 10) scr_ShowObjects("VOODOO2");
    if (s.oldOneWave > 20) scr_ShowObjects("VOODOO3");
    if (s.oldOneWave > 30) scr_ShowObjects("VOODOO4");
    if (s.oldOneWave > 40) {
        scr_HideObjects("OLDONE");
        obj_RequestOpenByName("TRAPDOOR1");
        obj_RequestOpenByName("TRAPDOOR2");
    }
    // Bit 0 is FIRE1 and bit 1 is FIRE2, as rui_StoreMapState writes them. A clear bit turns
    // nothing off here.
    if (s.fires & 1) obj_TurnOnByName("FIRE1");
    if (s.fires & 2) obj_TurnOnByName("FIRE2");
    gRuinsFireBox = nullptr;
}

// What an entry looks up is valid only on its own map.
static void ForgetLookups()
{
    // These pointers belong to the previous map's objects, so each is cleared even if the new map
    // never fills it. The running effect values further down are reset for the same reason.
    for (GameObject*& o : gRuinsStones) o = nullptr;
    std::memset(gRuinsSealPos, 0, sizeof gRuinsSealPos);
    gRuinsDustStarYellow = nullptr;
    std::memset(gRuinsFishPoints, 0, sizeof gRuinsFishPoints);
    gRuinsLavaAttack = gRuinsElectricAttack = nullptr;
    std::memset(gRuinsBlitzPoints, 0, sizeof gRuinsBlitzPoints);
    std::memset(gRuinsGeneratorPoints, 0, sizeof gRuinsGeneratorPoints);
    for (GameObject*& o : gRuinsGenerators) o = nullptr;
    gRuinsWall = nullptr;
    for (GameObject*& o : gRuinsPathPlatforms) o = nullptr;
    std::memset(gRuinsBarrierPoints, 0, sizeof gRuinsBarrierPoints);
    for (GameObject*& o : gRuinsBarriers) o = nullptr;
    gRuinsFireBox = nullptr;
    gRuinsManaTexture = nullptr;
    gRuinsLavaTimer = gRuinsShockTimer = 0;
    gRuinsBeamLevel = gRuinsLightBlend = 0;
    gRuinsBeamFading = 0;
    rui_ForgetIsland();
    rui_ForgetParrot();
}

void rui_EnterMap()
{
    StartQueue();
    ForgetLookups();
    switch (gMapNumber) {
    case 1: EnterCrystalRoom(); break;
    case 2: EnterBoulderHall(); break;
    case 3: EnterMagicTrial(); break;
    case 4: StripGearSoon(1); break;
    case 5: EnterToolTrial(); break;
    case 6: EnterLake(); break;
    case 7: EnterDefenceTrial(); break;
    case 9: EnterGeneratorValley(); break;
    case 10: EnterBombHall(); break;
    case 11: EnterIsland(); break;
    default: break;
    }
}

// The four cells whose corners touch the plate zone's near corner take their entries of "BGRUBE".
void rui_OpenPlateCells(const char* zone)
{
    const TriggerZone* z = trg_FindZone(zone);
    if (!z || !gLevelHeader) return;
    // A cell is 2048 units wide. A zone whose min x is 6144 gives cx 3, so columns 3 and 4 are
    // opened, and the rows go the same way.
    const i64 cx = z->min[0] / 2048, cz = z->min[2] / 2048;
    // The grid has two words a cell. If a map has no columns this is 0, and every entry is skipped
    // before the remainder below could divide by zero.
    const u64 words = 2 * u64(gLevelMapRows) * gLevelMapColumns;
    for (u32 i = 0; i < gLevelHeader->cellPatchCount; i++) {
        const CellPatch& patch = gCellPatches[i];
        // The compare stops at the field's size, so a name that fills the field without a closing
        // zero is not read past its end.
        if (std::strncmp(patch.name, "BGRUBE", sizeof patch.name) != 0) continue;
        const u32* cell = gCellPatchCells + patch.start;
        for (u32 k = 0; k < patch.count; k++, cell += 2) {
            const u32 at = cell[0];
            // Both words of the cell must lie in the grid. The sum is made in 64 bits, as the
            // largest u32 would otherwise wrap to 0 and pass.
            if (u64(at) + 1 >= words) continue;   // off the grid
            const i64 index = at / 2, x = index % gLevelMapColumns, row = index / gLevelMapColumns;
            if (x < cx || x > cx + 1 || row < cz || row > cz + 1) continue;
            lev_ApplyPatchCell(cell);
        }
    }
}
