// regions/canyon/state.cpp — the canyon's story block, its start values, the map state it keeps
// itself and each map's entry.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "audio/sound.h"
#include "regions/canyon/canyon.h"
#include "render/anim.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "world/creature.h"
#include "world/lifts.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// The one block that outlasts a map change and is handed out by cny_GetStateBlock. The globals
// below it describe the current map and are emptied by ClearTransient at each entry, so anything
// that must outlast a map belongs in this block.
CanyonState gCanyonState;
u8 gCanyonStormFound;
u8 gCanyonBossSavePending;
i32 gCanyonDrillMarkers[CANYON_DRILL_MARKERS][3];
u8 gCanyonDrillMarkerFound[CANYON_DRILL_MARKERS];
i32 gCanyonStormMarkers[CANYON_STORM_MARKERS][3];
AnimTexture* gCanyonManaPipes[3];
i16 gCanyonManaPipeFrames;
GameObject* gCanyonLenses[3];

// Drill A stops at WP1, WP2, WP3, WP5, WP6; drill B at WP4, WP3, WP2, WP1.
const i8 kCanyonDrillStops[2][6] = { { 0, 1, 2, 4, 5, -1 }, { 3, 2, 1, 0, -1, -1 } };

// Twelve 5-byte goods entries of the shop keeper and the byte 127 that ends the list.
static const u8 kDefaultGoods[CANYON_GOODS_SIZE] = {
    3,  30, 50, 6,  2,  5,  20, 50, 6,  2,  7,  10, 50, 12, 4, 10, 20, 50, 4,   1,  4,
    10, 20, 16, 6,  6,  0,  20, 16, 12, 8,  0,  20, 30, 20, 9, 10, 20, 10, 4,   19, 30,
    50, 4,  2,  20, 20, 40, 3,  2,  0,  90, 90, 10, 4,  13, 1, 10, 40, 20, 127,
};

// Indexed by drill number, the same index used for drillStop, drillRecord and the rows of
// kCanyonDrillStops.
static const char* const kDrillNames[2] = { "DRILL_A", "DRILL_B" };
// Indexed by the value of a crate cell or of craneCrate: 0 is no crate, so its name is null and
// must not be looked up.
static const char* const kCrateNames[4] = { nullptr, "CRATE1", "CRATE2", "CRATE3" };

constexpr u32 WIND_FLAGS = 40;
constexpr i32 DRILL_HEAD_REACH = 3276;
constexpr i32 DRILL_HEAD_RISE = 4096;

// Hands out the live block itself, not a copy: whatever is written through the pointer takes
// effect at once. The length follows the struct, so a field added to CanyonState changes it.
void cny_GetStateBlock(void** block, u32* length)
{
    *block = &gCanyonState;
    *length = sizeof gCanyonState;
}

// Runs on reset and at the start of each map entry. It has to come before the map's own entry
// function, which fills several of these globals again.
static void ClearTransient()
{
    gCanyonStormFound = 0;
    gCanyonBossSavePending = 0;
    std::memset(gCanyonDrillMarkers, 0, sizeof gCanyonDrillMarkers);
    std::memset(gCanyonDrillMarkerFound, 0, sizeof gCanyonDrillMarkerFound);
    std::memset(gCanyonStormMarkers, 0, sizeof gCanyonStormMarkers);
    // Texture and lens pointers belong to the map that was loaded before, so they are nulled
    // rather than kept. The loop variable is a reference because the array elements themselves
    // have to change.
    for (AnimTexture*& t : gCanyonManaPipes) t = nullptr;
    gCanyonManaPipeFrames = 0;
    for (GameObject*& lens : gCanyonLenses) lens = nullptr;
    cny_ForgetScenes();
    gCanyonBeamTimer = 0;
    gCanyonBeam = {};
    gCanyonStarRings = 0;
}

// Zeroes the whole block first and then sets the fields whose start value is not zero; a new field
// therefore starts at 0 unless it gets a line here.
void cny_ResetState()
{
    CanyonState& s = gCanyonState;
    std::memset(&s, 0, sizeof s);
    // Lens values are single bits, 1 << index into the lens names of EnterLensHall, so 4 is the
    // third one, LENSBLUE.
    s.beamLens = 4;
    s.craneDirX = s.craneDirZ = -1;
    // The index is a cell of the crate floor and the value a crate number: CRATE1 starts in cell
    // 2, CRATE2 in cell 16, CRATE3 in cell 18.
    s.crates[2] = 1;
    s.crates[16] = 2;
    s.crates[18] = 3;
    std::memcpy(s.goods, kDefaultGoods, sizeof kDefaultGoods);
    ClearTransient();
}

// The argument is ignored; the int parameter gives the function the same shape as the step
// callbacks passed to tim_Add.
void cny_SetStormFound(int) { gCanyonStormFound = 1; }

// Copies what the live objects know into the block, for the entry functions to read back. It
// relies on gMapNumber still naming the map whose objects are loaded; maps without a case have
// nothing to collect here.
void cny_StoreMapState()
{
    CanyonState& s = gCanyonState;
    switch (gMapNumber) {
    case 2:
        // The object is looked up first, so a crystal that is not in the map leaves its bit as it
        // was. Bits are only added here: once stored, a crystal's bit is not taken back by a later
        // call.
        if (obj_FindByName("CRYSTAL_BLUE_2", 0) && cny_GetCrystalState("CRYSTAL_BLUE_2"))
            s.crystals |= cnc_CRYSTAL_BLUE_2;
        if (obj_FindByName("CRYSTAL_YELLOW_1", 0) && cny_GetCrystalState("CRYSTAL_YELLOW_1"))
            s.crystals |= cnc_CRYSTAL_YELLOW_1;
        break;
    case 3:
        if (obj_FindByName("REDCRYSTAL6", 0) && cny_GetCrystalState("REDCRYSTAL6")) s.crystals |= cnc_REDCRYSTAL6;
        break;
    case 9:
        // EnterCrateHall puts the crane back at this position and reads an x of 0 as nothing
        // stored.
        if (GameObject* crane = obj_FindByName("CMINE KRAN", 0))
            for (int k = 0; k < 3; k++) s.cranePos[k] = crane->pos[k];
        break;
    case 10:
        // The first four bytes of drill A's record later tell EnterDrillHall whether records
        // exist, so both drills are packed together.
        for (int d = 0; d < 2; d++) cny_PackDrill(obj_FindByName(kDrillNames[d], 0), s.drillRecord[d]);
        break;
    default: break;
    }
}

// Length of a drill's route, up to its first -1: 5 for drill A and 4 for drill B. The n < 6 test
// comes first so that a row filled to the end is not read past its last entry.
static int StopCount(int drill)
{
    int n = 0;
    while (n < 6 && kCanyonDrillStops[drill][n] >= 0) n++;
    return n;
}

// A block read back from a save may hold anything: every index the entry follows stays in range.
static void KeepInRange()
{
    // Crates, craneCrate and drillStop are used as array indices without further checks. A
    // drillStop of 4 stays for drill A, which has stops 0 to 4, but becomes 0 for drill B, whose
    // last stop is 3. Raft stops are clamped in EnterRaftLake instead.
    CanyonState& s = gCanyonState;
    for (u8& cell : s.crates)
        if (cell > 3) cell = 0;
    if (s.craneCrate > 3) s.craneCrate = 0;
    for (int d = 0; d < 2; d++)
        if (s.drillStop[d] < 0 || s.drillStop[d] >= StopCount(d)) s.drillStop[d] = 0;
    // Exactly one lens bit may be set: a value such as 3 would match no single lens, so it falls
    // back to the start value 4.
    if (s.beamLens != 1 && s.beamLens != 2 && s.beamLens != 4) s.beamLens = 4;
}

// True when the map is entered by restoring. Entry functions test it before gEntryNumber, because
// a restored map must not replay the lift ride of an arrival.
static bool Restoring() { return (gGameMode & mode_RESTORE) != 0; }

// A filled socket needs both halves, the cell patch and the visible crystal; a zero flag leaves
// both as the map was loaded.
static void PatchAndShow(u8 set, const char* patch, const char* object)
{
    if (!set) return;
    lev_ApplyCellPatch(patch);
    scr_ShowObjects(object);
}

static void EnterCanyonTop()
{
    const CanyonState& s = gCanyonState;
    inv_RemoveItem("Q_SHRINKPOTION", 100);
    // cny_StoreMapState keeps no bit for this crystal, so a constant 1 stands where the cave's
    // crystals pass a stored bit.
    cny_PlaceLooseCrystal("ROTER", 1);
    PatchAndShow(s.socketRed1, "RED_1", "CRYSTAL_RED_1");
    PatchAndShow(s.socketBlue1, "BLUE_1", "CRYSTAL_BLUE_1");
    PatchAndShow(s.socketGreen1, "GREEN_1", "CRYSTAL_GREEN_1");
    // The flag has to restore the cells and the zones together, or the opened door and its
    // triggers would disagree after a return to the map.
    if (s.doorOpened) {
        lev_ApplyCellPatch("SHUTDOOR");
        lev_ApplyCellPatch("NOCOLOR_1");
        trg_MarkZoneDone("W_OPENDOOR");
        trg_MarkZoneDone("E_ELSEWHERE1");
    }
    if (s.door2Opened) {
        lev_ApplyCellPatch("NOCOLOR_2");
        trg_MarkZoneDone("W_OPENDOOR2");
        trg_MarkZoneDone("E_ELSEWHERE2");
    }
}

static void EnterCanyonCave()
{
    const CanyonState& s = gCanyonState;
    // These bits are the ones cny_StoreMapState gathers for this map. The argument is the masked
    // bit itself, not a value reduced to 0 or 1.
    cny_PlaceLooseCrystal("CRYSTAL_BLUE_2", s.crystals & cnc_CRYSTAL_BLUE_2);
    cny_PlaceLooseCrystal("CRYSTAL_YELLOW_1", s.crystals & cnc_CRYSTAL_YELLOW_1);
    PatchAndShow(s.socketYellow2, "YELLOW_2", "CRYSTAL_YELLOW_2");
    if (s.talisLeft) scr_HideObjects("TALIS1");
    if (s.socketGreen) {
        trg_MarkZoneDone("E_AFTERBABE");
        PatchAndShow(1, "GREEN", "CRYSTAL_GREEN");
    }
    // lever2 has three stages: at 0 nothing is done, at 1 the lever is shown, at 2 it is shown and
    // its zone is marked done as well.
    if (s.lever2 == 1 || s.lever2 == 2) scr_ShowObjects("LEVER_2");
    if (s.lever2 == 2) trg_MarkZoneDone("E_LEVER2");
    if (s.scorpionTask == 1) scr_ShowObjects("SCORPION2");
}

static void EnterCanyonDeep()
{
    const CanyonState& s = gCanyonState;
    cny_PlaceLooseCrystal("REDCRYSTAL6", s.crystals & cnc_REDCRYSTAL6);
    cny_PlaceLooseCrystal("GRUENER", 1);
    PatchAndShow(s.socketYellow3, "YELLOW_3", "CRYSTAL_YELLOW_3");
    PatchAndShow(s.socketBlue4, "BLUE_4", "CRYSTAL_BLUE_4");
    PatchAndShow(s.socketRed3, "RED_3", "CRYSTAL_RED_3");
    // Arriving by entry 3 rides the platform in; any other entry, and a restore even with entry
    // number 3, places the platform at once without a ride.
    if (!Restoring() && gEntryNumber == 3) {
        obj_StartLiftRideByName("PLATFORM4", 0);
        app_SetSaveAllowed(1);
    } else {
        obj_PlaceLiftByName("PLATFORM4", 1);
    }
}

static void EnterLensHall()
{
    const CanyonState& s = gCanyonState;
    static const char* const kLenses[3] = { "LENSRED", "LENSGREEN", "LENSBLUE" };
    for (int i = 0; i < 3; i++) {
        // Turns the lens index into the bit used by both s.lenses and s.beamLens: 0, 1, 2 give 1,
        // 2, 4 for red, green, blue.
        const u8 colour = u8(1 << i);
        if (s.lenses & colour) scr_ShowObjects(kLenses[i]);
        gCanyonLenses[i] = obj_FindByName(kLenses[i], 0);
        // The lens in the beam is turned a quarter further than the others, with 4096 units to a
        // full turn. A lens the map lacks stays null in the table.
        if (gCanyonLenses[i]) gCanyonLenses[i]->yaw = s.beamLens == colour ? 2048 : 1024;
    }
    cny_BlockFieldColours("KRAFTFELD", s.fieldBlocked);
}

static void EnterMineHall()
{
    CanyonState& s = gCanyonState;
    for (const char* p :
         { "PLATFORM_A", "PLATFORM_B", "PLATFORM_C", "PLATFORM_D", "PLATFORM_E", "PLATFORM_F", "PLATFORM_G" })
        obj_StartPlatformByName(p);
    // The flag is set as soon as the scene is queued, not when it has played, so a second entry
    // hides Talis instead of queueing the scene again.
    if (!(s.flags & cnf_TALIS_MINE_SEEN)) {
        s.flags |= cnf_TALIS_MINE_SEEN;
        scr_ShowObjects("TALIS");
        tim_Add(cny_TalisMineScene, 1500, 0);
    } else {
        scr_HideObjects("TALIS");
    }
    // Both branches set the lift explicitly, so its state follows the stored flag and not whatever
    // the map starts with.
    if (s.flags & cnf_LIFT_LEVER_IN) {
        scr_ShowObjects("LEVER_LIFT");
        obj_UnlockLiftByName("LIFT1");
    } else {
        obj_LockLiftByName("LIFT1");
    }
    if (s.flags & cnf_LIFT2_WORKS) {
        obj_UnlockLiftByName("LIFT2");
        trg_MarkZoneDone("W_LIFT2");
    } else {
        obj_LockLiftByName("LIFT2");
        trg_ResetZone("W_LIFT2");
    }
    // Comes last, after the lock state of LIFT2 has been settled above.
    if (!Restoring() && gEntryNumber == 4) obj_StartLiftRideByName("LIFT2", 1);
}

// Builds one block of names, each closed by its own zero: WA1 to WA7, WB1 to WB11, WC1 to WC4, WD1
// to WD4, WE1 to WE6. The order fixes the slot each position lands in, so the groups must match
// kLists in storm.cpp, where group B starts at slot 7.
static void ReadStormMarkers()
{
    static const struct {
        char letter;
        int count;
    } kGroups[] = { { 'A', 7 }, { 'B', 11 }, { 'C', 4 }, { 'D', 4 }, { 'E', 6 } };
    // Five bytes suffice for the longest name, WB11 and its zero. The array is zeroed beforehand,
    // so the byte after the last name is already the empty name that closes the list.
    char names[CANYON_STORM_MARKERS * 5 + 1] = {};
    char* at = names;
    for (const auto& g : kGroups)
        for (int i = 1; i <= g.count; i++) at += std::snprintf(at, 5, "W%c%d", g.letter, i) + 1;
    obj_GetMarkerPositions(gCanyonStormMarkers, names);
}

static void EnterMachineHall()
{
    CanyonState& s = gCanyonState;
    ReadStormMarkers();
    if (Restoring())
        obj_LockLiftByName("LIFT1");
    else if (gEntryNumber == 0)
        obj_StartLiftRideByName("LIFT1", 1);
    obj_LockLiftByName("LIFT2");
    obj_LockLiftByName("LIFT3");
    // Once the storm has begun the machine is beaten: a save made during the storm or the
    // departure comes back without a second machine, and saving stays allowed.
    if (s.bossFight && (s.flags & cnf_STORM_STARTED)) s.bossFight = 0;
    // Must follow the test above, which clears bossFight once the storm flag is set. During the
    // fight saving is off and LIFT1 is locked, after any arrival ride has been started.
    if (s.bossFight) {
        // In cells of 2048 units this is column 38 and row 16, at height 0.
        const i32 pos[3] = { 0x13000, 0, 0x8000 };
        crt_Create("C_ASQDEATHBALL", pos, "STAND");
        app_SetSaveAllowed(0);
        trg_MarkZoneDone("W_SAVEHINT");
        obj_LockLiftByName("LIFT1");
    }
}

static void EnterCrateHall()
{
    const CanyonState& s = gCanyonState;
    const i32 min[3] = { CRANE_MIN_X, CRANE_MIN_Y, CRANE_MIN_Z };
    const i32 max[3] = { CRANE_MAX_X, CRANE_MAX_Y, CRANE_MAX_Z };
    cny_SetCraneBox("CMINE KRAN", min, max);
    // The cell number counts along x first: the remainder by the column count gives the column,
    // the quotient the row. If two cells hold the same crate number, the later cell wins.
    for (int cell = 0; cell < CANYON_CRATE_CELLS; cell++) {
        GameObject* crate = s.crates[cell] ? obj_FindByName(kCrateNames[s.crates[cell]], 0) : nullptr;
        if (!crate) continue;
        crate->pos[0] = CRANE_MIN_X + CRATE_CELL_SIZE * (cell % CANYON_CRATE_COLUMNS);
        crate->pos[2] = CRANE_MIN_Z + CRATE_CELL_SIZE * (cell / CANYON_CRATE_COLUMNS);
        // The ground is looked up last because the lookup reads the x and z just written.
        crate->pos[1] = obj_GetGroundHeight(crate->pos);
    }
    if (s.craneCrate) cny_SetCraneLoad("CMINE KRAN", kCrateNames[s.craneCrate]);
    GameObject* crane = obj_FindByName("CMINE KRAN", 0);
    // The reset leaves the position at zero, so an x of 0 means the crane has not been stored yet
    // and keeps its place from the map.
    if (crane && s.cranePos[0] != 0)
        for (int k = 0; k < 3; k++) crane->pos[k] = s.cranePos[k];
}

// A drill goes to the marker of its stop; a marker the map lacks leaves it where it stands.
static void PlaceDrillAtStop(int d)
{
    // KeepInRange has kept the stop below the route's length, so this never reads a -1. Drill B at
    // stop 1 gives marker 2, which is WP3.
    const int marker = kCanyonDrillStops[d][gCanyonState.drillStop[d]];
    if (!gCanyonDrillMarkerFound[marker]) return;
    cny_PlaceDrill(kDrillNames[d], gCanyonDrillMarkers[marker]);
}

static void ReadDrillMarkers()
{
    // The written zero after WP6 together with the literal's own closing zero forms the empty name
    // that ends the list.
    obj_GetMarkerPositions(gCanyonDrillMarkers, "WP1\0WP2\0WP3\0WP4\0WP5\0WP6\0");
    // Presence is recorded apart from position, since a position of zeros could not tell a missing
    // marker from one at the origin. The name is built with one digit, which limits this loop to
    // nine markers.
    for (int m = 0; m < CANYON_DRILL_MARKERS; m++) {
        char name[4] = { 'W', 'P', char('1' + m), 0 };
        gCanyonDrillMarkerFound[m] = 0;
        for (int p = 0; p < gMarkerPlacementCount; p++) {
            const char* n = lev_GetInstanceName(gMarkerPlacements[p]);
            if (std::strncmp(n ? n : gMarkerPlacements[p]->key, name, sizeof gMarkerPlacements[p]->priv) == 0)
                gCanyonDrillMarkerFound[m] = 1;
        }
    }
}

static void EnterDrillHall()
{
    CanyonState& s = gCanyonState;
    // The pumps' delayed stop died with the last map: a pump left running would never stop.
    s.flags &= ~(cnf_PUMP_A | cnf_PUMP_B);
    // Has to run before PlaceDrillAtStop, which needs both the positions and the found flags.
    ReadDrillMarkers();
    u32 firstWord;
    std::memcpy(&firstWord, s.drillRecord[0], 4);
    for (int d = 0; d < 2; d++) {
        // Drill A's record decides for both drills: if its first word is zero, both go to the
        // markers of their stops, otherwise both are unpacked from their records.
        if (firstWord == 0)
            PlaceDrillAtStop(d);
        else
            cny_UnpackDrill(obj_FindByName(kDrillNames[d], 0), s.drillRecord[d]);
    }
    static const char* const kPipes[3] = { "MANALEITUNG4_001", "MANALEITUNG8_001", "MANALEITUNG2_001" };
    for (int i = 0; i < 3; i++) gCanyonManaPipes[i] = anm_FindAnimTexture(kPipes[i]);
    // The real frame count is saved before the loop below sets it to 1; the other way round it
    // would be lost. One count, taken from the first pipe, is kept for all three.
    if (gCanyonManaPipes[0]) gCanyonManaPipeFrames = gCanyonManaPipes[0]->frameCount;
    for (AnimTexture* pipe : gCanyonManaPipes)
        if (pipe) pipe->frameCount = 1;
    if (s.plantKey) {
        obj_SetGeneratorByName("PLANTRING", 1);
        obj_SetTeleporterByName("TELEPORTER FIELD A1 S10", 1);
        obj_SetTeleporterByName("TELEPORTER FIELD A2 S10", 1);
        scr_ShowObjects("PLANTKEY");
    }
    obj_StartPlatformByName("PLATFORM_C");
    if (s.flags & cnf_BWALL_BROKEN) lev_ApplyCellPatch("BWALL");
    // The comma joins both assignments under the one if, so neither runs when the zone is missing.
    if (TriggerZone* tube = trg_FindZone("EDO_TUBEDOOR")) tube->min[2] = 206234, tube->max[2] = 209408;
}

static void EnterGarden()
{
    const CanyonState& s = gCanyonState;
    if (!Restoring() && gEntryNumber == 2)
        obj_StopPlatformByName("PLATFORM4");
    else
        obj_StartPlatformByName("PLATFORM4");
    if (s.scorpionTask >= 1 && obj_FindByName("TALIS", 0)) {
        cam_PlaceObject("TALIS", kGardenStage.talisPost);
        cam_SetObjectYaw("TALIS", 180);
    }
    if (!Restoring() && gEntryNumber == 0) gMapScreen = nullptr;
}

static void EnterRaftLake()
{
    CanyonState& s = gCanyonState;
    static const char* const kRafts[4] = { "RAFT_1", "RAFT_2", "RAFT_3", "RAFT_4" };
    for (int r = 0; r < 4; r++) {
        // The clamped value is written back to the block, so a stop that is too high is corrected
        // for later use too.
        if (s.raftStops[r] >= PATH_POINTS) s.raftStops[r] = PATH_POINTS - 1;
        // Stops are passed as negative numbers starting at -1, which keeps stop 0 distinct: 0
        // becomes -1 and 3 becomes -4.
        cny_SetRaftStop(kRafts[r], -1 - s.raftStops[r]);
    }
    // The inventory test keeps the hammer from appearing again for a hero who already carries it.
    if ((s.flags & cnf_RAFTS_SOLVED) && inv_GetCount("WP_WARHAMMER") <= 0) scr_ShowObjects("WARHAMMER");
    cny_PlaceLooseCrystal("GELBER", 1);
}

static void EnterStatueHall()
{
    const CanyonState& s = gCanyonState;
    obj_PlaceLiftByName("PLATFORMLIFT1", 0);
    if (s.flags & cnf_STATUES_BROKEN) scr_ShowObjects("SPELLBOOK");
    static const char* const kStatues[4] = { "STATUE1", "STATUE2", "STATUE3", "STATUE4" };
    // Bit i stands for statue i + 1: a value of 5 patches STATUE1 and STATUE3.
    for (int i = 0; i < 4; i++)
        if (s.statues & (1 << i)) lev_ApplyCellPatch(kStatues[i]);
}

void cny_EnterMap()
{
    CanyonState& s = gCanyonState;
    // Order matters: old pointers and counters go first, then the indices are brought into range,
    // and only then may a map's entry function use them.
    ClearTransient();
    KeepInRange();
    // No question is open across an entry: its delayed answer died with the last map.
    s.flags &= ~cnf_SHOP_QUESTION;
    snd_PlaySound(snd_FindSound(gMapNumber > 4 ? "MINE_WIND" : "CANYON_WIND"), -1, -1, -1, WIND_FLAGS, nullptr,
                  nullptr);
    // A map without a case still gets the clearing, the range check and the wind above.
    switch (gMapNumber) {
    case 1: EnterCanyonTop(); break;
    case 2: EnterCanyonCave(); break;
    case 3: EnterCanyonDeep(); break;
    case 4: EnterLensHall(); break;
    case 6: EnterMineHall(); break;
    case 7: EnterMachineHall(); break;
    case 9: EnterCrateHall(); break;
    case 10: EnterDrillHall(); break;
    case 16: EnterGarden(); break;
    case 17: EnterRaftLake(); break;
    case 18: EnterStatueHall(); break;
    case 20:
        if (s.rockFall) {
            lev_ApplyCellPatch("DOORCLOSE");
            scr_ShowObjects("FELS");
        }
        break;
    default: break;
    }
}
