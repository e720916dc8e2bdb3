// regions/canyon/action.cpp — the canyon's examine-and-use zones: the crystal sockets, the levers
// that set platforms and rafts going, the lenses and their keeper, the mine's lift lever, doors,
// crane, plant, drills, mana pumps and elevator, and the raft switches.
#include <cstring>

#include "hero/experience.h"
#include "regions/canyon/canyon.h"
#include "render/model.h"
#include "shell/levelblob.h"
#include "shell/datafile.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Carries out the use of a named zone on the current canyon map. cny_HandleAction tries the socket
// table, then the platform lever table, and hands what is left to a routine for the map number.
// Those routines check the inventory, work levers and objects by name, and record progress in
// gCanyonState, whose bytes and flags decide what the next use of the same zone does. Where the
// camera shows a result first, the action itself waits in a step routine, which receives an index
// into kStepNames and turns it back into a name when it runs.
i32 gCanyonBeamTimer;

static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }
static void Bonus(int points) { hero_AddExperience(-points, 0); }
static bool Has(const char* item) { return inv_GetCount(item) > 0; }

// The names a delayed step acts on: a step routine carries an index into this list, never a name.
static const char* const kStepNames[] = {
    "RAFT1", "PLATFORM3", "PLATFORM1", "PLATFORM2", "RAFT9", "RAFT10", "RAFT11", "RAFT2", "RAFT3", "DOOR_C", "DOOR_E",
};
constexpr int STEP_NAMES = int(sizeof kStepNames / sizeof kStepNames[0]);

// Gives -1 for a null name and for one that is not listed. A step that gets -1 does nothing, so an
// object that a delayed step must act on has to be in kStepNames.
static int StepIndex(const char* name)
{
    for (int i = 0; i < STEP_NAMES; i++)
        if (name && std::strcmp(kStepNames[i], name) == 0) return i;
    return -1;
}

// The range check turns -1 into null, which the four step routines below take as nothing to do.
static const char* StepName(int index) { return index >= 0 && index < STEP_NAMES ? kStepNames[index] : nullptr; }

static void StartStep(int index)
{
    if (const char* n = StepName(index)) cny_StartPlatform(n);
}
static void StopStep(int index)
{
    if (const char* n = StepName(index)) obj_StopPlatformByName(n);
}
static void NudgeStep(int index)
{
    if (const char* n = StepName(index)) cny_NudgePlatform(n);
}
static void OpenStep(int index)
{
    if (const char* n = StepName(index)) obj_OpenByName(n);
}
static void CloseStep(int index)
{
    if (const char* n = StepName(index)) obj_CloseByName(n);
}

void cny_StartPlatform(const char* name) { obj_StartPlatformByName(name); }

// Gives the platform a short push: it starts now and StopStep halts it 100 ms later. The stop is
// scheduled through the step list, so a name outside kStepNames would be started with no stop to
// follow.
void cny_NudgePlatform(const char* name)
{
    obj_StartPlatformByName(name);
    const int index = StepIndex(name);
    if (index >= 0) tim_Add(StopStep, 100, index);
}

// Ends the time window opened by ManaPump by clearing both pump bits, whichever pump was started.
// cnf_PUMPS_TOGETHER and cnf_PUMP_C are left alone, so what was achieved within the window lasts.
void cny_StopManaPumps(int) { gCanyonState.flags &= ~(cnf_PUMP_A | cnf_PUMP_B); }

static void KeeperAnim(const char* anim)
{
    GameObject* keeper = obj_FindByName("LENSKEEPER", 0);
    // The animated part of the visual is read only after the kind is checked, as other kinds have
    // no model there to search.
    if (!keeper || keeper->kind != okd_ANIMATED) return;
    const int index = ren_FindAnim(keeper->visual.animated.model, anim);
    // An animation that the model lacks leaves the keeper's current request unchanged.
    if (index >= 0) keeper->visual.animated.requestedAnim = i8(index);
}

void cny_LensKeeperSilent(int) { KeeperAnim("LKEEPER_SILENT"); }

// The camera goes to the named object (a missing one: the step still comes, without the camera).
static void ViewObject(const char* name, int frames, int yawDeg, int holdMs, StepRoutine step)
{
    GameObject* o = obj_FindByName(name, 0);
    // The step index is taken from the name and not from the object, so the step still knows its
    // target when the object was not found.
    scr_ViewAction(o ? o->pos : nullptr, frames, yawDeg, holdMs, step, StepIndex(name));
}

// --- crystal sockets ---------------------------------------------------------------------

struct Socket {
    int map;
    const char* zone;
    const char* item;
    // Byte offset of the socket's field in CanyonState. FillSocket writes a single byte there, so
    // the field must be a u8.
    size_t offset;
    const char* patch;
    const char* shown;
    const char* missing;
};

static const Socket kSockets[] = {
    { 1, "E_RED1", "CNCRYSTAL_RED", offsetof(CanyonState, socketRed1), "RED_1", "CRYSTAL_RED_1", "QH_NEEDCRYSTAL_RED" },
    { 1, "E_BLUE1", "CNCRYSTAL_BLUE", offsetof(CanyonState, socketBlue1), "BLUE_1", "CRYSTAL_BLUE_1",
      "QH_NEEDCRYSTAL_BLUE" },
    { 1, "E_GREEN1", "CNCRYSTAL_GREEN", offsetof(CanyonState, socketGreen1), "GREEN_1", "CRYSTAL_GREEN_1",
      "QH_NEEDCRYSTAL_GREEN" },
    { 2, "E_YELLOW2", "CNCRYSTAL_YEL", offsetof(CanyonState, socketYellow2), "YELLOW_2", "CRYSTAL_YELLOW_2",
      "QH_NEEDCRYSTAL_YELLOW" },
    { 2, "E_AFTERBABE", "CNCRYSTAL_GREEN", offsetof(CanyonState, socketGreen), "GREEN", "CRYSTAL_GREEN",
      "QH_NEEDCRYSTAL_GREEN" },
    { 3, "E_YELLOW3", "CNCRYSTAL_YEL", offsetof(CanyonState, socketYellow3), "YELLOW_3", "CRYSTAL_YELLOW_3",
      "QH_NEEDCRYSTAL_YELLOW" },
    { 3, "E_BLUE4", "CNCRYSTAL_BLUE", offsetof(CanyonState, socketBlue4), "BLUE_4", "CRYSTAL_BLUE_4",
      "QH_NEEDCRYSTAL_BLUE" },
    { 3, "E_RED3", "CNCRYSTAL_RED", offsetof(CanyonState, socketRed3), "RED_3", "CRYSTAL_RED_3", "QH_NEEDCRYSTAL_RED" },
};

// Without the crystal the player gets only the hint and the zone stays usable. With it, one
// crystal is taken, the socket byte is set, the cell patch and the crystal object show the result,
// and the zone is marked done. For "E_RED1" on map 1 that means one "CNCRYSTAL_RED" gone,
// socketRed1 at 1, patch "RED_1" applied and "CRYSTAL_RED_1" shown.
static void FillSocket(const Socket& s)
{
    if (!Has(s.item)) {
        Say(s.missing);
        return;
    }
    inv_RemoveItem(s.item, 1);
    reinterpret_cast<u8*>(&gCanyonState)[s.offset] = 1;
    lev_ApplyCellPatch(s.patch);
    scr_ShowObjects(s.shown);
    trg_MarkZoneDone(s.zone);
}

// --- levers that set a platform or raft going --------------------------------------------

struct PlatformLever {
    // Compared with gMapNumber along with the zone name; lever and platform names such as
    // "LEVER_3" and "PLATFORM3" occur on both map 3 and map 16.
    int map;
    const char* zone;
    const char* lever;
    const char* object;
    int frames, yawDeg, holdMs;
};

static const PlatformLever kPlatformLevers[] = {
    { 1, "E_LEVER0", "LEVER_0", "RAFT1", 30, 110, 1000 },
    { 3, "E_LEVER3", "LEVER_3", "PLATFORM3", 40, 30, 1000 },
    { 16, "E_SWITCH1", "LEVER_1", "PLATFORM1", 30, 20, 1000 },
    { 16, "E_SWITCH2", "LEVER_2", "PLATFORM2", 30, 20, 1000 },
    { 16, "E_SWITCH3", "LEVER_3", "PLATFORM3", 30, 20, 1000 },
    { 19, "E_SWITCH9", "LEVER9", "RAFT9", 40, 80, 1000 },
    { 19, "E_SWITCH10", "LEVER10", "RAFT10", 40, 260, 1000 },
    { 19, "E_SWITCH11", "LEVER11", "RAFT11", 40, 190, 1000 },
};

// The lever moves at once, while the platform starts from StartStep as part of the camera view.
// For "E_SWITCH9", StepIndex turns "RAFT9" into 4, and StartStep(4) later looks up "RAFT9" again
// and starts it. The zone is marked done without waiting for that step.
static void PullPlatformLever(const PlatformLever& l)
{
    obj_ToggleAllByName(l.lever);
    ViewObject(l.object, l.frames, l.yawDeg, l.holdMs, StartStep);
    trg_MarkZoneDone(l.zone);
}

// --- map 2: lever 2 ----------------------------------------------------------------------

// A lever is set in only while the socket is empty: once in, the use pulls it and a second
// "Q_LEVER" stays for the lift lever of map 6.
static void Lever2()
{
    CanyonState& s = gCanyonState;
    // The item is tested only in state 0. Tested in state 1 as well, a second "Q_LEVER" in the bag
    // would be used up here instead of the lever being pulled.
    if (s.lever2 == 0 && Has("Q_LEVER")) {
        s.lever2 = 1;
        scr_ShowObjects("LEVER_2");
        inv_RemoveItem("Q_LEVER", 1);
        Bonus(3000);
    } else if (s.lever2 == 1) {
        // State 2 is final: a further use would fall through to the hint, but the zone is also
        // marked done below.
        s.lever2 = 2;
        ViewObject("PLATFORM1", 40, 90, 1000, StartStep);
        obj_ToggleAllByName("LEVER_2");
        trg_MarkZoneDone("E_LEVER2");
    } else {
        Say("QH_NEED_LEVER");
    }
}

// --- map 4: the lenses and their keeper --------------------------------------------------

static const char* const kLensItems[3] = { "Q_LENS_RED", "Q_LENS_GREEN", "Q_LENS_BLUE" };
// Runs parallel to kLensItems. Index i stands for bit 1 << i in both lenses and beamLens, so red
// is 1, green 2 and blue 4; reordering one list alone would mix up the colours.
static const char* const kLensObjects[3] = { "LENSRED", "LENSGREEN", "LENSBLUE" };
constexpr u8 ALL_LENSES = 7;

// Works in two stages. Until the set is complete, a use puts in whichever missing lenses the
// player carries: with lenses at 1 and only the blue one in the bag, it becomes 1 | 4 = 5 and the
// hint about missing lenses follows. The use that brings it to 7 returns without turning anything,
// and later uses select the beam's lens.
static void UseLenses()
{
    CanyonState& s = gCanyonState;
    if (s.lenses != ALL_LENSES) {
        for (int i = 0; i < 3; i++) {
            const u8 bit = u8(1 << i);
            if ((s.lenses & bit) || !Has(kLensItems[i])) continue;
            inv_RemoveItem(kLensItems[i], 1);
            scr_ShowObjects(kLensObjects[i]);
            s.lenses |= bit;
        }
        if (s.lenses != ALL_LENSES) Say("ODRICK_NOTALLLENSES");
        return;
    }
    // Blue, green, red, then blue again.
    s.beamLens = u8(s.beamLens >> 1);
    // The shift runs 4, 2, 1, 0, and 0 is put back to 4. A beamLens still at 0 therefore starts
    // with blue.
    if (s.beamLens == 0) s.beamLens = 4;
    for (int i = 0; i < 3; i++)
        if (GameObject* lens = obj_FindByName(kLensObjects[i], 0)) lens->yaw = s.beamLens == (1 << i) ? 2048 : 1024;
}

static void TestLenses()
{
    obj_ToggleAllByName("LEVERLENS");
    // The lever moves even with lenses missing, but the beam does not start.
    if (gCanyonState.lenses != ALL_LENSES) return;
    gCanyonBeamTimer = 0;
    // The timer and the run's record are cleared before the flag is set, so nothing decided in an
    // earlier run carries over. Pulling the lever during a run starts it afresh.
    gCanyonBeam = {};
    gCanyonState.flags |= cnf_BEAM_RUNNING;
}

// Queues the line with cny_LensKeeperSilent as its callback, which puts the keeper back into his
// silent animation.
static void KeeperSays(const char* key) { scr_QueueConversation(key, cny_LensKeeperSilent, 0); }

static void TradeHorn()
{
    inv_RemoveItem("Q_HORN", 1);
    inv_AddItem("Q_LENS_BLUE", 1);
}

// Walks lensKeeper from 0 (not met) through 1 (asked) to 2 (horn delivered). A player who already
// has the horn at the first meeting goes straight from 0 to 2, hearing both speeches, and the log
// entry is added as done. The trade and the bonus sit only in branches that set 2, so they happen
// once.
static void TalkToKeeper()
{
    CanyonState& s = gCanyonState;
    // Read once before the branches, since TradeHorn takes the horn away.
    const bool horn = Has("Q_HORN");
    if (s.lensKeeper == 0 && !horn) {
        KeeperAnim("LKEEPER_SPEAK");
        quest_Add("QUESTLOG_LENS");
        KeeperSays("!LKEEPER_1TALK");
        s.lensKeeper = 1;
    } else if (s.lensKeeper == 0) {
        KeeperAnim("LKEEPER_SPEAK");
        quest_AddDone("QUESTLOG_LENS");
        KeeperSays("!LKEEPER_1TALK");
        s.lensKeeper = 2;
        TradeHorn();
        KeeperSays("!LKEEPER_QHHASHORN");
        Bonus(5000);
    } else if (s.lensKeeper == 1 && !horn) {
        KeeperAnim("LKEEPER_KRATZ");
        KeeperSays("LKEEPER_STILLNEED");
    } else if (s.lensKeeper == 1) {
        KeeperAnim("LKEEPER_GIVE");
        quest_AddDone("QUESTLOG_LENS");
        KeeperSays("!LKEEPER_QHHASHORN");
        s.lensKeeper = 2;
        TradeHorn();
        Bonus(5000);
    } else {
        KeeperAnim("LKEEPER_SPEAK");
        KeeperSays("LKEEPER_QUESTEDONE");
    }
}

// --- map 6: the lift lever ---------------------------------------------------------------

static void LiftLever()
{
    CanyonState& s = gCanyonState;
    if (s.flags & cnf_LIFT_LEVER_IN) {
        obj_ToggleAllByName("LEVER_LIFT");
        obj_CallLiftByName("LIFT1");
    } else if (!Has("Q_LEVER")) {
        Say("QH_NOLEVER");
    } else {
        scr_ShowObjects("LEVER_LIFT");
        obj_ToggleAllByName("LEVER_LIFT");
        s.flags |= cnf_LIFT_LEVER_IN;
        obj_UnlockLiftByName("LIFT1");
        inv_RemoveItem("Q_LEVER", 1);
    }
}

// --- map 9: door C, the mana platforms and the crane -------------------------------------

static void DoorCLever(const char* lever)
{
    obj_ToggleAllByName(lever);
    if (obj_IsSwitchOnByName("LEVER_DOOR_C1") && obj_IsSwitchOnByName("LEVER_DOOR_C2"))
        ViewObject("DOOR_C", 40, 180, 2000, OpenStep);
    else if (obj_IsDoorOpenByName("DOOR_C") > 0)
        ViewObject("DOOR_C", 40, 180, 2000, CloseStep);
}

static const char* const kCrane = "CMINE KRAN";
static const char* const kCrateNames[4] = { nullptr, "CRATE1", "CRATE2", "CRATE3" };

// A crane lever along one axis: on, it reverses its direction and sets the crane going that way.
static void CraneAxisLever(const char* lever, i8& direction, bool alongX)
{
    obj_ToggleAllByName(lever);
    // True only if the crane exists and is in phase 0. While it lowers or raises its hook, the
    // lever and the direction still change, but no move is sent.
    const bool resting = obj_FindByName(kCrane, 0) && cny_GetCranePhase(kCrane) == 0;
    if (obj_IsSwitchOnByName(lever)) {
        direction = i8(-direction);
        if (resting) cny_MoveCrane(kCrane, alongX ? direction : 0, alongX ? 0 : direction);
    } else if (resting) {
        cny_MoveCrane(kCrane, 0, 0);
    }
}

// Picks a crate up from the cell under the hook or sets the hanging one down there.
static void CraneDropLever()
{
    CanyonState& s = gCanyonState;
    // Tested before the lever is touched, so a busy crane ignores the use altogether.
    if (!obj_FindByName(kCrane, 0) || cny_GetCranePhase(kCrane) != 0) return;
    obj_ToggleAllByName("LEVER_CRANE3");
    obj_CloseByName("LEVER_CRANE1");
    obj_CloseByName("LEVER_CRANE2");
    // Both axis levers are put back and the crane is halted before its cell is read, so that the
    // crate is booked to the cell where the hook goes down.
    cny_MoveCrane(kCrane, 0, 0);
    const int cell = cny_GetCraneCell(kCrane);
    // A reference, so the assignments below change the stored cell itself.
    u8& below = s.crates[cell];
    // Crate numbers index kCrateNames, which ends at 3; larger values in the state are treated as
    // empty.
    if (below > 3) below = 0;
    if (s.craneCrate > 3) s.craneCrate = 0;
    // With nothing below and nothing on the hook, the hook goes down empty. With crate 2 hanging
    // over an empty cell, it is lowered as "CRATE2", the cell becomes 2 and craneCrate 0; picking
    // up is the reverse. If both hold a crate no branch applies, so neither the hook nor the
    // records change. The name is passed on before the numbers are swapped.
    if (!below && !s.craneCrate) {
        cny_LowerCrane(kCrane, nullptr);
    } else if (!below) {
        cny_LowerCrane(kCrane, kCrateNames[s.craneCrate]);
        below = s.craneCrate;
        s.craneCrate = 0;
    } else if (!s.craneCrate) {
        cny_LowerCrane(kCrane, kCrateNames[below]);
        s.craneCrate = below;
        below = 0;
    }
}

// --- map 10: plant, drills, pumps and elevator -------------------------------------------

static void Plant()
{
    CanyonState& s = gCanyonState;
    if (s.plantKey) return;
    if (!Has("TELEKEYBLK")) {
        Say("QH_PLANTNEEDKEY");
        return;
    }
    obj_SetGeneratorByName("PLANTRING", 1);
    scr_ShowObjects("PLANTKEY");
    inv_RemoveItem("TELEKEYBLK", 1);
    obj_SetTeleporterByName("TELEPORTER FIELD A1 S10", 1);
    obj_SetTeleporterByName("TELEPORTER FIELD A2 S10", 1);
    s.plantKey = 1;
}

static const struct {
    const char* zone;
    const char* lever;
    u32 flag;
} kDrillLevers[] = {
    { "E_LEVER_D1A", "LEVER_DRILL1_A", cnf_LEVER_DRILL1_A },
    { "E_LEVER_D1B", "LEVER_DRILL1_B", cnf_LEVER_DRILL1_B },
    { "E_LEVER_D2A", "LEVER_DRILL2_A", cnf_LEVER_DRILL2_A },
    { "E_LEVER_D2B", "LEVER_DRILL2_B", cnf_LEVER_DRILL2_B },
};

// Returns true if the name was one of the drill zones, so that DrillHall stops looking. The four
// flags mirror the switches; the reset lever closes all four and clears their flags together,
// keeping the two in step.
static bool DrillLever(const char* name)
{
    CanyonState& s = gCanyonState;
    if (std::strcmp(name, "E_LEVER_DR") == 0) {
        obj_ToggleAllByName("LEVER_DRILL_RESET");
        for (const auto& l : kDrillLevers) {
            obj_CloseByName(l.lever);
            s.flags &= ~l.flag;
        }
        return true;
    }
    for (const auto& l : kDrillLevers) {
        if (std::strcmp(name, l.zone) != 0) continue;
        obj_ToggleAllByName(l.lever);
        // The flag is taken from the switch after the toggle instead of being flipped by itself,
        // so it cannot drift from what the lever shows.
        if (obj_IsSwitchOnByName(l.lever))
            s.flags |= l.flag;
        else
            s.flags &= ~l.flag;
        return true;
    }
    return false;
}

constexpr int PUMP_MS = 10000;

// The first pump started sets its own bit and opens a window of 10000 ms. Using the other pump
// within it sets cnf_PUMPS_TOGETHER; using the same one again does nothing. After the window both
// bits are clear, and the next pump used counts as the first again.
static void ManaPump(u32 self, u32 other)
{
    CanyonState& s = gCanyonState;
    if (!s.plantKey) {
        Say("QH_NOPOWER");
    } else if (s.flags & self) {
    } else if (!(s.flags & other)) {
        s.flags |= self;
        scr_TickBomb(PUMP_MS);
        tim_Add(cny_StopManaPumps, PUMP_MS, 0);
    } else {
        s.flags |= cnf_PUMPS_TOGETHER;
    }
}

// Starts only after pumps A and B have been run together. With power but without that, the use is
// silent; without power the player gets the hint.
static void ManaPumpC()
{
    CanyonState& s = gCanyonState;
    if ((s.flags & cnf_PUMPS_TOGETHER) && !(s.flags & cnf_PUMP_C))
        s.flags |= cnf_PUMP_C;
    else if (!s.plantKey)
        Say("QH_NOPOWER");
}

static void Elevator()
{
    CanyonState& s = gCanyonState;
    if (!(s.flags & cnf_PUMP_C)) {
        Say("QH_NOMANA");
        return;
    }
    Say("QH_USELIFT");
    // The message comes at every use once pump C runs, but the doors and the bonus come only the
    // first time.
    if (s.flags & cnf_LIFT2_WORKS) return;
    ViewObject("DOOR_E", 20, 270, 2000, OpenStep);
    obj_OpenByName("DOOR_D");
    obj_CloseByName("DOOR_C");
    s.flags |= cnf_LIFT2_WORKS;
    Bonus(10000);
}

// --- map 17: the raft switches -----------------------------------------------------------

static const struct {
    const char* zone;
    const char* lever;
    int rafts[2];   // indices 0..3 of "RAFT_1".."RAFT_4"; -1 none
} kRaftSwitches[] = {
    { "E_SWITCH4", "LEVER_4", { 3, -1 } }, { "E_SWITCH5", "LEVER_5", { 2, -1 } }, { "E_SWITCH6", "LEVER_6", { 1, 2 } },
    { "E_SWITCH7", "LEVER_7", { 0, -1 } }, { "E_SWITCH8", "LEVER_8", { 0, 2 } },
};

// Flips the stop of each raft tied to the switch and passes the new value on. "E_SWITCH6" lists {
// 1, 2 }, so with stops 0, 1, 0, 0 it gives 0, 0, 1, 0: "RAFT_2" is released and "RAFT_3" stopped.
// Since switches share rafts, the result depends on all earlier uses.
static bool RaftSwitch(const char* name)
{
    static const char* const kRafts[4] = { "RAFT_1", "RAFT_2", "RAFT_3", "RAFT_4" };
    for (const auto& sw : kRaftSwitches) {
        if (std::strcmp(name, sw.zone) != 0) continue;
        obj_ToggleAllByName(sw.lever);
        for (int r : sw.rafts) {
            // A -1 marks an unused second place and must not reach raftStops.
            if (r < 0) continue;
            u8& stop = gCanyonState.raftStops[r];
            stop = stop == 0 ? 1 : 0;
            cny_SetRaftStop(kRafts[r], stop);
        }
        return true;
    }
    return false;
}

// --- map 19: the switches of the three rafts ---------------------------------------------

static bool LakeSwitch(const char* name)
{
    static const struct {
        const char* zone;
        const char* lever;
        const char* raft;
        u32 flag;
    } kSwitches[] = {
        { "E_SWITCH12", "LEVER12", "RAFT1", cnf_RAFT1_MOVING },
        { "E_SWITCH13", "LEVER13", "RAFT2", cnf_RAFT2_MOVING },
        { "E_SWITCH14", "LEVER14", "RAFT3", cnf_RAFT3_MOVING },
    };
    for (const auto& sw : kSwitches) {
        if (std::strcmp(name, sw.zone) != 0) continue;
        obj_ToggleAllByName(sw.lever);
        // The first use shows a fixed point on the map and nudges the raft from the view's step.
        // Later uses find the flag set and nudge it directly, without the camera.
        if (gCanyonState.flags & sw.flag) {
            cny_NudgePlatform(sw.raft);
        } else {
            static const i32 kPoint[3] = { 38912, 14336, 147456 };
            scr_ViewAction(kPoint, 25, 90, 1800, NudgeStep, StepIndex(sw.raft));
            gCanyonState.flags |= sw.flag;
        }
        return true;
    }
    return false;
}

// --- by map -------------------------------------------------------------------------------

static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

static void CanyonTop(const char* name)
{
    if (Is(name, "E_ELSEWHERE1") || Is(name, "E_ELSEWHERE2")) Say("QH_DOOROPENELSE");
}

static void LensHall(const char* name)
{
    if (Is(name, "E_LENSUSE"))
        UseLenses();
    else if (Is(name, "E_LENSTEST"))
        TestLenses();
    else if (Is(name, "E_LENSTALK"))
        TalkToKeeper();
}

static void CrateHall(const char* name)
{
    CanyonState& s = gCanyonState;
    if (Is(name, "E_DOOR_C1")) {
        DoorCLever("LEVER_DOOR_C1");
    } else if (Is(name, "E_DOOR_C2")) {
        DoorCLever("LEVER_DOOR_C2");
    } else if (Is(name, "E_MANA_PL")) {
        obj_ToggleAllByName("LEVER_MANA_PL");
        obj_StartPlatformByName("PLATFORM_A");
    } else if (Is(name, "E_MANA_PL2")) {
        obj_ToggleAllByName("LEVER_MANA_PL2");
        obj_StartPlatformByName("PLATFORM_B");
        obj_OpenByName("DOOR_E");
    } else if (Is(name, "E_CLEVER1")) {
        CraneAxisLever("LEVER_CRANE1", s.craneDirX, true);
    } else if (Is(name, "E_CLEVER2")) {
        CraneAxisLever("LEVER_CRANE2", s.craneDirZ, false);
    } else if (Is(name, "E_CLEVER3")) {
        CraneDropLever();
    }
}

static void DrillHall(const char* name)
{
    if (Is(name, "E_PLANT"))
        Plant();
    else if (DrillLever(name))
        return;
    else if (Is(name, "E_MANAPUMP_A"))
        ManaPump(cnf_PUMP_A, cnf_PUMP_B);
    else if (Is(name, "E_MANAPUMP_B"))
        ManaPump(cnf_PUMP_B, cnf_PUMP_A);
    else if (Is(name, "E_MANAPUMP_C"))
        ManaPumpC();
    else if (Is(name, "E_ELEVATOR"))
        Elevator();
}

// Zone names count only together with the map number. A table match ends the search, so a zone
// listed in a table never reaches the routine of its map. A null name, an unknown zone or a map
// without a case does nothing.
void cny_HandleAction(const char* name)
{
    if (!name) return;
    for (const Socket& s : kSockets)
        if (s.map == gMapNumber && Is(name, s.zone)) {
            FillSocket(s);
            return;
        }
    for (const PlatformLever& l : kPlatformLevers)
        if (l.map == gMapNumber && Is(name, l.zone)) {
            PullPlatformLever(l);
            return;
        }
    switch (gMapNumber) {
    case 1: CanyonTop(name); break;
    case 2:
        if (Is(name, "E_LEVER2")) Lever2();
        break;
    case 4: LensHall(name); break;
    case 6:
        if (Is(name, "E_LEVER_LIFT")) LiftLever();
        break;
    case 9: CrateHall(name); break;
    case 10: DrillHall(name); break;
    case 17: RaftSwitch(name); break;
    case 19: LakeSwitch(name); break;
    default: break;
    }
}
