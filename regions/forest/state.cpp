// regions/forest/state.cpp — the forest's story block, its start values, the rafts, cable cars and
// bees it keeps itself, and each map's entry.
#include <cstring>
#include <initializer_list>

#include "audio/sound.h"
#include "regions/forest/forest.h"
#include "render/model.h"
#include "render/weather.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/keptmap.h"
#include "world/npc.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Keeps the forest's story progress in one plain block and rebuilds each map from it on entry.
// frs_ResetState gives the start values, frs_GetStateBlock hands out the live block with the
// current map's objects folded into it, and frs_EnterMap picks an Enter function by gMapNumber to
// patch cells, show or hide objects and set zones to match the story. Saved raft and cable car
// records are read back only while the mode_RESTORE bit is set. The loose globals stand outside
// the block, so its bytes do not carry them.
ForestState gForestState;
u8 gForestToadArena = 1;
i32 gForestLakeMarkers[FOREST_LAKE_MARKERS][3];
i32 gForestRiverMarkers[2][3];
GameObject* gForestCage;
GameObject* gForestOrb;
// EnterLake sets this to null and fills it again only if the target was hit and the map has the
// _TARGET zone, so readers must expect null.
GameObject* gForestTarget;
u8 gForestVillagerLatch;
// Goes back to 0 on entering the inn and whenever Amber asks for the song, so a half-played melody
// is not carried over.
u8 gForestMelodyNotes;

// Twelve 5-byte goods entries of the shop and the entry that ends the list.
static const u8 kDefaultGoods[FOREST_GOODS_SIZE] = {
    3,  20, 30, 3,  2,  5,  20, 30, 3,  2,  7,  20, 30, 5,  3,  10, 10,  20, 2,  1,  4,  5,
    10, 10, 5,  6,  20, 40, 12, 6,  8,  15, 30, 20, 10, 9,  20, 40, 6,   3,  19, 10, 30, 2,
    1,  20, 15, 30, 2,  1,  0,  60, 90, 6,  3,  14, 1,  10, 40, 20, 127, 0,  0,  0,  0,
};

// The index here is also the index into beeCaught, and kCableCars pairs with cableCars the same
// way. Reordering a list would tie saved records to other objects.
static const char* const kBees[FOREST_BEES] = { "BEE1", "BEE2", "BEE3", "BEE4", "BEE5" };
static const char* const kCableCars[FOREST_CABLE_CARS] = { "CABLE1", "CABLE2", "CABLE3", "CABLE4", "CABLE5" };
static const char* const kHarpFairies[3] = { "HARPFAIRY1", "HARPFAIRY2", "HARPFAIRY3" };
static constexpr i32 kHarpPlaces[3][3] = { { 118784, 4096, 94208 }, { 114688, 4096, 92160 }, { 121856, 4096, 94208 } };
static constexpr i32 kCagePoint[3] = { 96256, 2048, 109568 };
static constexpr i32 kGwenFreed[3] = { 81920, 2048, 109568 };
static constexpr i32 kHorpachDuel[3] = { 107520, 2048, 57344 };
static constexpr i32 kToadPoint[3] = { 90112, 3072, 10240 };

// Gives out a pointer to the live block, not a copy. The closing call brings the records of bees,
// cars and rafts up to date before the caller reads the bytes.
void frs_GetStateBlock(void** block, u32* length)
{
    *block = &gForestState;
    *length = sizeof gForestState;
    frs_StoreMapState();
}

// Zero is the start value of every field except the goods, so the copy has to follow the memset or
// it would be wiped.
void frs_ResetState()
{
    std::memset(&gForestState, 0, sizeof gForestState);
    std::memcpy(gForestState.goods, kDefaultGoods, sizeof kDefaultGoods);
    frs_ForgetTransient();
}

void frs_StoreMapState()
{
    ForestState& s = gForestState;
    switch (gMapNumber) {
    case 2:
        // A bee that can no longer be found counts as caught: with BEE3 gone, beeCaught[2] becomes
        // 1. The flag is only set here, never cleared, so storing twice does no harm.
        for (int i = 0; i < FOREST_BEES; i++)
            if (!obj_FindByName(kBees[i], 0)) s.beeCaught[i] = 1;
        // A car the map lacks leaves its record as it was.
        for (int i = 0; i < FOREST_CABLE_CARS; i++) frs_PackCableCar(kCableCars[i], s.cableCars[i]);
        break;
    case 29: frs_SaveRaft("RAFT2", s.raft2); break;
    case 27: frs_SaveRaft("RAFT", s.raft); break;
    default: break;
    }
}

// Gates the saved raft and cable car records; on an ordinary entry they are not applied.
static bool Restoring() { return (gGameMode & mode_RESTORE) != 0; }

// Maps 7 and 8, 9, 11 and the village's houses show the map-screen marks of the map they belong to.
static int MarkSlotOf(int map)
{
    if (map == 7 || map == 8) return 1;
    if (map == 9) return 18;
    if (map == 11) return 21;
    if (map >= 16 && map <= 23) return 0;
    return -1;
}

static void ShareMapMarks()
{
    const int from = MarkSlotOf(gMapNumber);
    // A map without kept state has no slot to take the marks.
    if (from < 0 || !gCurrentMapEntry || gCurrentMapEntry->keptSlot >= KEPT_MAP_SLOTS) return;
    // The marks go through a local copy because source and destination may be the same kept slot,
    // and memcpy must not be given overlapping memory.
    const u32* marks = gGameState->kept[from].mapMarks;
    u32 copy[3];
    std::memcpy(copy, marks, sizeof copy);
    std::memcpy(gGameState->kept[gCurrentMapEntry->keptSlot].mapMarks, copy, sizeof copy);
    std::memcpy(gMapMarks, copy, sizeof copy);
}

// The hero's mark on the map screen of this house, by the entry he came in by; a map without a
// map-screen row has no mark to set.
static void SetMapScreenCell(i8 x, i8 z)
{
    if (!gMapScreen) return;
    // Replaces the low 16 bits, x in the lower byte and z in the upper, and keeps the rest. The
    // casts to u8 stop a negative cell from spreading its sign: entry 4 of the hall, -6 and 24,
    // gives 0x18FA.
    gMapScreen->placement = (gMapScreen->placement & ~0xFFFFu) | u8(x) | u32(u8(z)) << 8;
}

struct EntryCell {
    i8 entry, x, z;
};
// A negative entry ends each list; without it SetEntryCell would run past the array.
static const EntryCell kHallCells[] = { { 4, -6, 24 }, { 7, 33, -20 }, { 8, 29, -42 }, { -1, 0, 0 } };
static const EntryCell kInnCells[] = { { 0, 4, -43 },   { 6, 23, -1 },  { 5, 8, 13 },  { 1, -16, -37 },
                                       { 9, -16, -37 }, { 2, -42, -9 }, { 3, -25, 0 }, { -1, 0, 0 } };

// Entries the list does not name leave the mark where it was.
static void SetEntryCell(const EntryCell* cells)
{
    for (; cells->entry >= 0; cells++)
        if (cells->entry == gEntryNumber) SetMapScreenCell(cells->x, cells->z);
}

static void ArrivalRemark(int) { scr_QueueConversation("QH_STARTFOREST", nullptr, 0); }

static void PatchIf(u8 set, const char* patch)
{
    if (set) lev_ApplyCellPatch(patch);
}

static void EnterArrival()
{
    ForestState& s = gForestState;
    if (!(s.flags & frf_ARRIVAL_REMARK)) {
        // Set when the remark is scheduled, not when it is spoken, so coming back does not
        // schedule a second one.
        s.flags |= frf_ARRIVAL_REMARK;
        tim_Add(ArrivalRemark, 750, 0);
    }
    // The patch names count from 1 and the array from 0, so index 2 belongs to BOMBGROUND3.
    PatchIf(s.bombGround[2], "BOMBGROUND3");
}

static void EnterWinter()
{
    // The area is passed as a corner and two lengths, taken from axes 0 and 2; the height is left
    // out. A map without the zone leaves the weather area untouched.
    if (const TriggerZone* snow = trg_FindZone("SNOW"))
        wth_SetArea(snow->min[0], snow->min[2], snow->max[0] - snow->min[0], snow->max[2] - snow->min[2]);
}

static void EnterMeadow()
{
    const ForestState& s = gForestState;
    npc_SetMode("TOLLEMCHEN", (s.flags & frf_JECK_CAUGHT) ? 10 : 20);
    PatchIf(s.bombGround[1], "BOMBGROUND2");
    if (s.guardianPasses != 1) return;
    frs_SetGuardFaceMode("GUARDIAN", 1);
    GameObject* arm = obj_FindByName("GUARDIANARM", 0);
    // The kind is tested before the cast, since the area is raw bytes read here as a
    // GuardianArmArea. An arm already raised is left alone.
    if (arm && arm->kind == okd_ANIMATED && !reinterpret_cast<GuardianArmArea*>(arm->area.raw)->raised)
        frs_RaiseGuardianArm("GUARDIANARM");
    trg_MarkZoneDone("W_GUARDIAN");
}

static void EnterBridge()
{
    const ForestState& s = gForestState;
    trg_MarkZoneDone("E_MANTIS");
    PatchIf(s.bombGround[0], "BOMBGROUND1");
    if (s.flags & frf_HARP_STRINGS) {
        npc_PlaySpecialAnim("JAKHUL", -2);
        scr_ShowObjects("STRINGS");
        for (int i = 0; i < 3; i++) {
            scr_ShowObjects(kHarpFairies[i]);
            npc_SetPosition(kHarpFairies[i], kHarpPlaces[i]);
            npc_SetMode(kHarpFairies[i], 0);
        }
    }
    trg_ResetZone("WD_TRAP");
    // The flag is turned into 0 or 1 because PatchIf takes a u8, which would drop a flag bit above
    // the lowest eight.
    PatchIf(s.flags & frf_SILK_FALLEN ? 1 : 0, "MANTISSILK");
}

static void EnterStoneCircle()
{
    if (gForestState.flags & frf_BASKET1) scr_ShowObjects("BASKET1");
    if (gForestState.flags & frf_BASKET2) scr_ShowObjects("BASKET2");
}

static void BuildCage()
{
    GameObject* cage = obj_Create(okd_RIGID);
    if (!cage) return;
    cage->visual.rigid.model = i16(ren_FindModel("PLASMA_GREEN"));
    cage->flagsA = (cage->flagsA & ~(ofa_TERRAIN | ofa_GROUND)) | ofa_LIGHTMODE;
    // Both positions get the same value, so the new cage does not appear to have moved since the
    // step before.
    for (int k = 0; k < 3; k++) cage->pos[k] = cage->prevPos[k] = kCagePoint[k];
    static const i32 kLo[3] = { -2560, 0, -2560 }, kHi[3] = { 2560, 13312, 2560 };
    col_AddBox(cage, kLo, kHi);
    cage->life = LIFE_ENDLESS;
    cage->range = 0;   // always active, however far the hero
    cage->colour[0] = cage->colour[1] = cage->colour[2] = 224;
    gForestCage = cage;
}

static void EnterKoboldFort()
{
    const ForestState& s = gForestState;
    if (s.flags & frf_RAGA_GONE) scr_HideObjects("RAGA");
    if (s.flags & frf_GWEN_FREED) {
        npc_SetPosition("GWEN", kGwenFreed);
    } else {
        BuildCage();
        npc_SetMode("GWEN", 3);
    }
    if (s.koboldDoorOpen) {
        obj_OpenNowByName("KDOOR1");
        obj_OpenNowByName("KDOOR2");
        trg_MarkZoneDone("BD_KOBOLDDOOR");
        trg_MarkZoneDone("E_KOBOLDDOOR");
    } else {
        trg_ResetZone("BD_KOBOLDDOOR");
    }
}

static void EnterHall()
{
    ForestState& s = gForestState;
    if (!(s.flags & frf_HELIANA_AWAKE)) npc_PlaySpecialAnim("HELIANA", -2);
    // Moves Horpach on to the duel. Lonicera reaches 3 by offering the ray glass while he stands
    // at 5, so the next entry to the hall makes him 6, the stage at which his talk starts
    // frs_LightDuel.
    if (s.lonicera == 3 && s.horpach == 5) s.horpach = 6;
    if (s.horpach >= 5) {
        cam_PlaceObject("HORPACH", kHorpachDuel);
        cam_SetObjectYaw("HORPACH", 320);
        scr_ShowObjects("MERIVEN2");
        gForestVillagerLatch = 0;
    }
    SetEntryCell(kHallCells);
}

static void EnterInn()
{
    gForestMelodyNotes = 0;
    if (gForestState.horpach >= 5) scr_HideObjects("MERIVEN");
    gForestVillagerLatch = 0;
    SetEntryCell(kInnCells);
}

static void EnterRiver()
{
    ForestState& s = gForestState;
    obj_GetMarkerPositions(gForestRiverMarkers, "RAFT1\0RAFT2\0");
    trg_ResetZone("WD_TRAP");
    // The saved record has to be in place before the raft is activated.
    if (Restoring()) frs_LoadRaft("RAFT2", s.raft2);
    frs_ActivateRaft("RAFT2");
    // Empties the quest log once per story. The mark lives in the state block, so a restored game
    // keeps the entries gathered since.
    if (s.questLogEmptied29 == 0) {
        quest_Clear();
        s.questLogEmptied29 = 1;
    }
}

static bool ZoneTop(const char* name, i32 out[3])
{
    const TriggerZone* z = trg_FindZone(name);
    if (!z) return false;
    // Each bound is halved before adding, so the sum cannot overflow. Two odd bounds lose one
    // unit: 3 and 5 give 1 + 2 = 3. The height is 5120 above the zone's floor, not its upper
    // bound.
    out[0] = z->min[0] / 2 + z->max[0] / 2;
    out[1] = z->min[1] + 5120;
    out[2] = z->min[2] / 2 + z->max[2] / 2;
    return true;
}

static void EnterLake()
{
    const ForestState& s = gForestState;
    gForestTarget = nullptr;
    // The fork and the potion cannot leave the lake.
    inv_RemoveItem("Q_TUNINGFORK", 10);
    inv_RemoveItem("Q_SHRINKPOTION", 10);
    // Fourteen names in one string; the written \0 after WB and the literal's own terminator form
    // the empty name that closes it.
    obj_GetMarkerPositions(gForestLakeMarkers, "W00\0W10\0W20\0W01\0W11\0W21\0W02\0W12\0W22\0W03\0W13\0W23\0WA\0WB\0");
    if (Restoring()) frs_LoadRaft("RAFT", s.raft);
    if (s.flags & frf_TARGET_LOWERED) lev_ApplyCellPatch("TARGET");
    i32 top[3];
    // ZoneTop must succeed before top is read, as it leaves the array unset when the zone is
    // missing.
    if ((s.flags & frf_TARGET_HIT) && ZoneTop("_TARGET", top)) gForestTarget = frs_CreateTargetMarker(top);
}

static void EnterTown()
{
    const ForestState& s = gForestState;
    // Caught bees are hidden on every entry, while the cable cars below are moved only on a
    // restore.
    for (int i = 0; i < FOREST_BEES; i++)
        if (s.beeCaught[i]) scr_HideObjects(kBees[i]);
    if (!Restoring()) return;
    for (int i = 0; i < FOREST_CABLE_CARS; i++) frs_UnpackCableCar(kCableCars[i], s.cableCars[i]);
}

static void EnterToadLair()
{
    // Once the hint has been seen, the toad is created, the quack zones are armed and saving is
    // switched off. Before that, the quack zones are marked done so that they stay quiet.
    if (gForestState.saveHintSeen == 1) {
        crt_Create("F_ASQKROETE", kToadPoint, "STAND");
        trg_MarkZoneDone("W_SAVEHINT");
        trg_ResetZone("W_QUACK1");
        trg_ResetZone("W_QUACK2");
        app_SetSaveAllowed(0);
    } else {
        trg_MarkZoneDone("W_QUACK1");
        trg_MarkZoneDone("W_QUACK2");
    }
}

void frs_EnterMap()
{
    // Runs ahead of the Enter functions so that what they set up for this visit is not forgotten
    // again.
    frs_ForgetTransient();
    ShareMapMarks();
    switch (gMapNumber) {
    case 3: EnterArrival(); break;
    case 25: EnterWinter(); break;
    case 4: EnterMeadow(); break;
    case 6: EnterBridge(); break;
    case 24: EnterStoneCircle(); break;
    case 5: EnterKoboldFort(); break;
    case 7: EnterHall(); break;
    case 8: EnterInn(); break;
    case 29: EnterRiver(); break;
    case 27: EnterLake(); break;
    case 2: EnterTown(); break;
    case 11: gForestVillagerLatch = 0; break;
    case 28: EnterToadLair(); break;
    default: break;
    }
    obj_SetRegionItemUses(gForestItemUses);
    gForestState.raceStartShown = 0;
    // The shop's yes waits in the delayed calls, which an entry clears: no question is open across it.
    gForestState.flags &= ~frf_SHOP_OPEN;
}
