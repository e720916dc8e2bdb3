// regions/tower/puzzles.cpp — the tower's small machines: the library doors that follow their torches,
// the corridor door that opens to one pattern of eight torches, the ritual hall's column doors with
// their ticking clock, the beam polder, and the laboratory battle whose waves leave keys behind.
#include "audio/sound.h"
#include "regions/tower/tower.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Turns the state of torches, switches and battle zones into moving doors, a raised polder and
// revealed keys. The checks read the world afresh on each call, act where something has to change,
// and book a timed tower event for the next look while gTowerState has a free slot. The cut-scenes
// are step routines: one call does one step, then gives the timer its own address and the number
// of the next. Story flags and the bytes of gTowerTorchDone carry what was already done from one
// call to the next.
constexpr i32 HALF_SECOND = 240;   // ticks
constexpr i32 ONE_SECOND = 480;
constexpr i32 POLDER_TICKS = 3120;   // 6.5 s
constexpr u32 POLDER_TYPE = 0x100000;
constexpr u32 CONFI_PATTERN = 0x52;   // torches 2, 5 and 7

// Delay and step swap places on the way to tim_Add, and a negative delay becomes 0.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void SoundAtFocus(const char* name)
{
    snd_PlaySound(snd_FindSound(name), -1, -1, -1, sndf_3D, gCameraFocus, nullptr);
}
// The repeating checks ask this before booking; with the slots full they book nothing and rest
// until called again.
static bool SlotFree() { return gTowerState.eventCount < RGN_EVENT_SLOTS; }
// Compares the id alone, so an event waiting with a different argument counts as pending too.
static bool Pending(u32 id)
{
    for (const TimedEvent& e : gTowerState.events)
        if (e.id == id) return true;
    return false;
}
// A check that books itself again: once, however often it is called directly meanwhile.
static void Rearm(u32 id, i32 ticks, u32 arg)
{
    // An event already waiting keeps its own time and argument; the new ones are dropped.
    if (!Pending(id)) twr_AddTimedEventTicks(id, ticks, arg);
}
// The name with its last character replaced by the digit.
template <size_t N>
static void Digit(char (&name)[N], int digit)
{
    // N counts the closing zero, so N - 2 is the last visible character: for "DOORLIB3" N is 9 and
    // index 7 changes. The place holds one character, so the number must stay within 0 to 9.
    name[N - 2] = char('0' + digit);
}

// --- the library -----------------------------------------------------------------------------

void twr_UpdateLibraryDoors()
{
    // A row ties a torch to the one or two doors that follow it, with 0 for no second door: torch
    // 3 moves doors 5 and 6.
    static const struct {
        int torch;
        int doors[2];
    } kTorches[] = { { 1, { 3, 0 } }, { 2, { 4, 0 } }, { 3, { 5, 6 } }, { 4, { 9, 2 } } };
    char torch[] = "QTLIB1", door[] = "DOORLIB3";
    for (const auto& t : kTorches) {
        Digit(torch, t.torch);
        const bool lit = obj_IsTorchLitByName(torch) != 0;
        for (int d : t.doors) {
            if (!d) continue;
            Digit(door, d);
            if (!obj_FindByName(door, 0)) continue;   // a door the level lacks neither moves nor sounds
            const bool open = obj_IsDoorOpenByName(door) != 0;
            // Only a mismatch acts, so checking a settled library moves nothing and makes no
            // noise.
            if (lit == open) continue;
            if (lit)
                scr_ViewOpenObject(door);
            else
                scr_ViewCloseObject(door);
            SoundAtFocus("SWITCH");
        }
    }
    // twr_CloseLibraryDoorView also calls this routine directly; Rearm keeps that call from
    // starting a second chain of checks beside the first.
    if (SlotFree()) Rearm(TOWER_EVENT_LIBRARYDOORS, HALF_SECOND, 0);
}

// Steps 0 to 4 take 6500 ms in all. A step must book its successor, or cam_EndCutScene in step 4
// is never reached.
void twr_PlayLibraryTorchView(int step)
{
    const StepRoutine self = twr_PlayLibraryTorchView;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        obj_TurnOnByName("QTLIB4");
        After(self, 1, 250);
        break;
    case 1:
        cam_MoveToObject("QTLIB4", 135, 60, 60);
        After(self, 2, 2500);
        break;
    case 2:
        obj_TurnOffByName("QTLIB4");
        SoundAtFocus("DOOR");
        After(self, 3, 1250);
        break;
    case 3:
        cam_MoveToHero(60, 60);
        After(self, 4, 2500);
        break;
    case 4: cam_EndCutScene(); break;
    default: break;
    }
}

void twr_CloseLibraryDoorView(int step)
{
    const StepRoutine self = twr_CloseLibraryDoorView;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        After(self, 1, 250);
        break;
    case 1:
        // Called directly, so a door that disagrees with its torch moves inside the cut-scene
        // without waiting for the timed check.
        twr_UpdateLibraryDoors();
        After(self, 2, 1000);
        break;
    case 2:
        cam_TurnObject(nullptr, 90);
        After(self, 3, 1850);
        break;
    case 3:
        cam_TurnObject(nullptr, 270);
        After(self, 4, 850);
        break;
    case 4: cam_EndCutScene(); break;
    default: break;
    }
}

// --- the corridor ------------------------------------------------------------------------------

void twr_CheckConfiTorches()
{
    TowerState& s = gTowerState;
    // Saving stays as the check found it: a cut-scene's ban outlasts the check.
    const u32 saving = gSaveAllowed;
    app_SetSaveAllowed(0);
    s.confiTorches = 0;
    char torch[] = "QT1";
    for (int i = 0; i < 8; i++) {
        Digit(torch, i + 1);
        // QT1 fills bit 0 and QT8 bit 7, so torches 2, 5 and 7 give 0x02 + 0x10 + 0x40 = 0x52.
        if (obj_IsTorchLitByName(torch)) s.confiTorches |= u8(1u << i);
    }
    const bool open = obj_IsDoorOpenByName("CONFIDOOR8") != 0;
    // The two bytes are latches held opposite once a view has run: opening sets one and clears the
    // other. They keep a view from being started again by the next check.
    u8& opened = gTowerTorchDone[0];
    u8& closed = gTowerTorchDone[1];
    // The match is exact, so one torch too many fails as well: adding torch 1 gives 0x53.
    if (s.confiTorches == CONFI_PATTERN) {
        if (!open && !opened) {
            scr_ViewOpenObject("CONFIDOOR8");
            closed = 0, opened = 1;
        }
    } else if (open && !closed) {
        scr_ViewCloseObject("CONFIDOOR8");
        closed = 1, opened = 0;
    }
    if (SlotFree()) twr_AddTimedEventTicks(TOWER_EVENT_TORCHES, ONE_SECOND, 0);
    app_SetSaveAllowed(int(saving));
}

// --- the column doors ------------------------------------------------------------------------

struct ColumnDoor {
    int openMs, torchMs;
};
// A lit torch lengthens the opening: the first column gets 6250 ms, or 8750 with its torch, and
// the third 19000 or 26500.
static const ColumnDoor kColumns[3] = { { 6250, 2500 }, { 6250, 2500 }, { 19000, 7500 } };

// The column's door opened, its zone done and its switch down.
static void OpenColumn(int n)
{
    // Here n counts from 1 and the door runs one ahead of it: n = 1 takes DOORINTRA02 with zone
    // and switch 01.
    char door[] = "DOORINTRA02", zone[] = "E_COLUMINTRA01", sw[] = "SWITCHINTRA01";
    Digit(door, n + 1), Digit(zone, n), Digit(sw, n);
    scr_ViewOpenObject(door);
    trg_MarkZoneDone(zone);
    obj_OpenAllByName(sw);
}

void twr_OpenIntraDoor(int column)
{
    if (column < 0 || column > 2) return;
    const int n = column + 1;
    OpenColumn(n);
    char torch[] = "TORCHINTRA01";
    Digit(torch, n);
    const ColumnDoor& c = kColumns[column];
    const int ms = c.openMs + (obj_IsTorchLitByName(torch) ? c.torchMs : 0);
    // This booking is in milliseconds, unlike the tick bookings elsewhere, and carries the column
    // counted from 0, as twr_CloseIntraDoor takes it.
    twr_AddTimedEvent(TOWER_EVENT_COLUMNDOOR, ms, u32(column));
    twr_TickBomb(ms / 1000);
    // The column before stays open for good.
    if (n > 1) OpenColumn(n - 1);
}

// Undoes the three things OpenColumn did, with the numbers taken from a column counted from 0:
// column 0 is door 02, zone 01 and switch 01.
void twr_CloseIntraDoor(int column)
{
    if (column < 0 || column > 2) return;
    char door[] = "DOORINTRA02", zone[] = "E_COLUMINTRA01", sw[] = "SWITCHINTRA01";
    Digit(door, column + 2), Digit(zone, column + 1), Digit(sw, column + 1);
    scr_ViewCloseObject(door);
    trg_ResetZone(zone);
    obj_CloseAllByName(sw);
}

void twr_TickBomb(int ticks)
{
    if (ticks < 1) return;
    snd_PlaySound(snd_FindSound("BOMBTICK"), 4096, -1, -1, sndf_2D, nullptr, nullptr);
    // The argument is the number of ticks left: a call with 8 sounds once and books 7, and a call
    // with 0 ends the clock.
    if (SlotFree()) twr_AddTimedEventTicks(TOWER_EVENT_BOMBTICK, HALF_SECOND, u32(ticks - 1));
}

// --- the beam polder -------------------------------------------------------------------------

void twr_OnBeamPolderEvent(int what)
{
    // A what of 0 raises the polder and 1 lowers it; lowering does nothing unless twf_POLDER says
    // it is up.
    TowerState& s = gTowerState;
    if (what == 0) {
        if (s.storyFlags & twf_POLDER) return;
        if (!gTowerFirstPolder) {
            // Set before the cut-scene starts, so later raisings enter at step 5 and skip the
            // camera work.
            gTowerFirstPolder = 1;
            twr_RunBeamPolder(0);
        } else {
            twr_RunBeamPolder(5);
        }
    } else if (what == 1 && (s.storyFlags & twf_POLDER)) {
        s.storyFlags &= ~twf_POLDER;
        trg_ResetZone("W_BEAMAREA5");
        if (GameObject* polder = scr_FindTypedObject("BEAMPOLDER", POLDER_TYPE)) polder->typeMask &= ~POLDER_TYPE;
        // This is a toggle, so a second run would flip the switches back; the flag cleared above
        // prevents it.
        obj_ToggleAllByName("BEAMSWITCH2");
    }
}

static void RaisePolder()
{
    if (GameObject* polder = obj_FindByName("BEAMPOLDER", 0)) polder->typeMask |= POLDER_TYPE;
    trg_MarkZoneDone("W_BEAMAREA5");
}

// The 6.5 seconds start here, which on the first raising is after the cut-scene. The argument 1 is
// the lowering case of twr_OnBeamPolderEvent.
static void KeepPolderUp()
{
    if (SlotFree()) twr_AddTimedEventTicks(TOWER_EVENT_POLDER, POLDER_TICKS, 1);
    gTowerState.storyFlags |= twf_POLDER;
}

// There are two ways in: 0 runs the cut-scene through step 4, and 5 raises the polder at once.
// Both end in KeepPolderUp.
void twr_RunBeamPolder(int step)
{
    const StepRoutine self = twr_RunBeamPolder;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        After(self, 1, 250);
        break;
    case 1: {
        const i32 view[3] = { 44032, 3072, 152576 };
        cam_MoveTo(view, 180, 60, 60);
        After(self, 2, 2500);
        break;
    }
    case 2:
        RaisePolder();
        After(self, 3, 1250);
        break;
    case 3:
        cam_MoveToHero(60, 60);
        After(self, 4, 2500);
        break;
    case 4:
        cam_EndCutScene();
        KeepPolderUp();
        break;
    case 5:
        RaisePolder();
        KeepPolderUp();
        break;
    default: break;
    }
}

// --- the laboratory battle -------------------------------------------------------------------

void twr_CheckBattleWaves(int phase)
{
    // At most one phase is passed per call, so the second wave is first counted a second after the
    // first key appears.
    TowerState& s = gTowerState;
    int p = phase;
    switch (phase) {
    case 1:
        // A zone the level lacks counts -1: that wave is over.
        if (trg_CountObjectsInZone("_BATTLE1", otm_CREATURE) <= 0) {
            scr_ShowObjects("BATTLEKEY1");
            p = 2;
        }
        break;
    case 2:
        if (trg_CountObjectsInZone("_BATTLE2A", otm_CREATURE) + trg_CountObjectsInZone("_BATTLE2B", otm_CREATURE) <=
            0) {
            scr_ShowObjects("BATTLEKEY2");
            p = 3;
        }
        break;
    // Phase 0 only waits a second before the first count; a phase of 2 or more past the cases
    // above ends the battle.
    default: p = phase + 1; break;
    }
    if (p < 3 && (s.storyFlags & twf_BATTLE)) {
        // The battle travels under the id TOWER_EVENT_BOWLFIRE, with the phase to check next as
        // its argument.
        if (SlotFree()) Rearm(TOWER_EVENT_BOWLFIRE, ONE_SECOND, u32(p));
    } else {
        // Reached after the second wave, and also when twf_BATTLE was cleared elsewhere in the
        // meantime.
        s.storyFlags &= ~twf_BATTLE;
        trg_MarkZoneDone("W_BATTLEENTER");
    }
}
