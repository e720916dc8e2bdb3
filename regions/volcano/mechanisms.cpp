// regions/volcano/mechanisms.cpp — the dungeons' mechanisms: the arrival on the lift, the gear lever
// that holds two doors open, the switch rows that open doors, the gears that lift passage blocks,
// the blade wheels, the torch doors and the crystal key.
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/damage.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/volcano/volcano.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Plays the dungeon's scripted sequences and updates its moving parts. A sequence is one function
// whose step number is its state: it does a step's work, then has a timer or a conversation call
// it again with the next step, and -1 lands in the default case that ends the cut scene. Nothing
// local survives between steps, so what must last sits in gVolcanoState, gVolcanoMechanisms or
// gVolcanoDungeon. The switch logic and the blade wheels work differently, being polled through
// their object's update. A new step has to be scheduled by an earlier one, or the sequence stops
// there with the cut scene still open.
u8 gVolcanoGearSpinning;
VolcanoMechanisms gVolcanoMechanisms = { 1, 0, nullptr };

static const char* const HERO = nullptr;
static const char* const GEAR = "SHACH D GEAR";
static const char* const LEVER_ZONE = "E_SCHALTER1";
static const i32 kArrivalView[3] = { 58388, 8192, 40202 };
static const i32 kGearView[3] = { 155422, 1024, 41246 };
static const i32 kDoorView[3] = { 103260, 1024, 48087 };
static const i32 kDoorPoint67[3] = { 103383, 1024, 158638 };
static const i32 kSwitchDoorView[3] = { 81776, 5120, 103444 };
static const i32 kKeyView[3] = { 194560, 10752, 92979 };
static const i32 kKeyDoorView[3] = { 201359, 10752, 109035 };

constexpr i32 BLOCK_SHIFT = 20480;
constexpr int BONUS = 7000;
constexpr i16 LIFT_FALL = 50;
constexpr u32 ofa_SEQUENCE_RUNS = 0x100;   // the switch doors' sequence is under way
constexpr int SWITCHES = 6;

// Delays below 0 become 0, which also covers a delay computed by another call, as in the hero's
// walk in vlc_RunTorchDoorsClose.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void Bonus() { hero_AddExperience(-BONUS, 0); }
static void PlayAt(GameObject* obj, const char* sound, i16 pitch)
{
    if (obj) rgn_Sound3D(snd_FindSound(sound), pitch, obj, nullptr);
}

// --- map 2: the arrival, the gear lever and the switch riddle ----------------------------------

void vlc_RunDungeonArrival(int step)
{
    switch (step) {
    case 0:
        // Recorded at the start, so the arrival counts as seen even while it is still playing.
        gVolcanoState.dungeonArrived = 1;
        cam_BeginCutScene();
        cam_MoveTo(kArrivalView, 102, 1, 1);
        After(vlc_RunDungeonArrival, 10, 700);
        break;
    case 10:
        // Clearing off is what sets vlc_UpdateShachLift going; until then it returns at once.
        // Without a lift the sequence still runs on to its end.
        if (GameObject* lift = gVolcanoDungeon.shachLift) {
            lift->fallSpeed = LIFT_FALL;
            vlc_Area<VolcanoShachLift>(lift)->off = 0;
        }
        After(vlc_RunDungeonArrival, 20, 4500);
        break;
    // No timer is set here: the conversation is handed step 30 and carries the sequence on.
    case 20: scr_QueueConversation("!QH_UFF", vlc_RunDungeonArrival, 30); break;
    case 30:
        cam_MoveToObject(HERO, 90, 50, 50);
        After(vlc_RunDungeonArrival, -1, 1500);
        break;
    default: cam_EndCutScene(); break;
    }
}

static void ShowDoors(bool open, const char* a, const char* b)
{
    if (open) {
        scr_ViewOpenObject(a);
        scr_ViewOpenObject(b);
    } else {
        scr_ViewCloseObject(a);
        scr_ViewCloseObject(b);
    }
}

// One tick of the gear running back to rest; its pitch counts as signed, so a step past 0 ends it.
static bool TickGearBack()
{
    GameObject* gear = obj_FindByName(GEAR, 0);
    // False tells step 37 not to schedule itself again, so clearing gVolcanoGearSpinning from
    // outside also ends the ticking.
    if (!gVolcanoGearSpinning || !gear) return false;
    const i32 pitch = i16(gear->pitch);
    if (pitch < 1) {
        gear->pitch = 0;
        gVolcanoGearSpinning = 0;
        return false;
    }
    PlayAt(gear, "SWITCH", 2048);
    // The new pitch is an absolute target. From 2048, steps of 256 take 8 ticks, about 4 seconds
    // at 500 ms a tick; steps of 98 need 21, over 10 seconds. The 400 ms turn is over before the
    // next tick reads the pitch.
    vlc_RotateObjectTimed(gear, pitch - (gVolcanoState.gearLeverUsed ? 256 : 98), VLC_LEAVE, VLC_LEAVE, 400);
    return true;
}

void vlc_RunGearLever(int step)
{
    switch (step) {
    case 0:
        trg_MarkZoneDone(LEVER_ZONE);
        cam_BeginCutScene();
        After(vlc_RunGearLever, 10, 700);
        break;
    case 10:
        cam_MoveTo(kGearView, 311, 70, 70);
        After(vlc_RunGearLever, 20, 1200);
        break;
    case 20:
        if (GameObject* gear = obj_FindByName(GEAR, 0)) {
            vlc_RotateObjectTimed(gear, 2048, VLC_LEAVE, VLC_LEAVE, 3000);
            PlayAt(gear, "SWITCH", 1024);
        }
        After(vlc_RunGearLever, 30, 1400);
        break;
    case 30:
        cam_MoveTo(kDoorView, 180, 70, 100);
        // Two chains run side by side from here. Counted from this step, the doors open at 2.8 s
        // and close at 12.8 s, while the camera turns back at 3.5 s and the cut scene ends at 7 s.
        // That leaves the hero 5.8 s to get through.
        After(vlc_RunGearLever, 35, 2800);
        After(vlc_RunGearLever, 50, 3500);
        break;
    case 35:
        // Must be set before the direct call to step 37, since TickGearBack gives up while it is
        // 0.
        gVolcanoGearSpinning = 1;
        vlc_RunGearLever(37);
        ShowDoors(true, "DOOR1", "DOOR2");
        After(vlc_RunGearLever, 36, 10000);
        break;
    case 36:
        // Stops a gear that is still on its way back, so that its pending tick does nothing more.
        gVolcanoGearSpinning = 0;
        trg_ResetZone(LEVER_ZONE);
        obj_ToggleAllByName("LEVER1");
        ShowDoors(false, "DOOR1", "DOOR2");
        break;
    case 37:
        if (TickGearBack()) After(vlc_RunGearLever, 37, 500);
        break;
    case 50:
        cam_MoveToHero(70, 100);
        After(vlc_RunGearLever, -1, 3500);
        After(vlc_RunGearLever, 60, 10000);
        break;
    case 60:
        trg_ResetZone(LEVER_ZONE);
        // Set after the doors have closed, so the whole first run uses the slow return and later
        // runs the fast one.
        gVolcanoState.gearLeverUsed = 1;
        break;
    default: cam_EndCutScene(); break;
    }
}

// A switch that is missing counts as not set.
static bool SwitchSet(const GameObject* sw) { return sw && (sw->area.sw.state == 0 || sw->area.sw.state == 1); }

// Compares the floor switches with the wanted pattern, switch i giving bit i: switches 0 and 2 set
// make 1 + 4 = 5. The hooks are called at each check, not just on a change, so a hook has to
// filter repeats itself, as vlc_RunSwitchDoors does at step 0.
void vlc_UpdateSwitchLogic(GameObject* obj)
{
    VolcanoSwitchLogic* l = vlc_Area<VolcanoSwitchLogic>(obj);
    // Reloading with 2 makes the check run on every second update.
    if (--l->countdown != 0) return;
    l->countdown = 2;
    l->result = 0;
    const VolcanoDungeon& d = gVolcanoDungeon;
    const int count = d.floorSwitchCount < 0 ? 0 : d.floorSwitchCount > SWITCHES ? SWITCHES : d.floorSwitchCount;
    u8 pattern = 0;
    for (int i = 0; i < count; i++)
        if (SwitchSet(d.floorSwitches[i])) pattern |= u8(1 << i);
    if (pattern != l->pattern) {
        if (l->mismatch) l->mismatch(0);
        return;
    }
    // Written before the hook runs, so that a hook reading result sees the new value.
    l->result = 1;
    if (l->match) l->match(0);
}

void vlc_RunSwitchRiddleSolved(int step)
{
    switch (step) {
    case 0:
        // The riddle ends for good: the switches freeze where they stand.
        if (gVolcanoSwitchLogic) gVolcanoSwitchLogic->behave = nullptr;
        for (GameObject* sw : gVolcanoDungeon.floorSwitches)
            if (sw) sw->behave = nullptr;
        cam_BeginCutScene();
        // The step numbers do not follow the clock: the hero turns at 100 ms, the camera leaves
        // for the doors at 300 ms, and the doors open at 1100 ms when it is on its way.
        After(vlc_RunSwitchRiddleSolved, 1, 100);
        After(vlc_RunSwitchRiddleSolved, 5, 1100);
        After(vlc_RunSwitchRiddleSolved, 10, 300);
        break;
    case 1: vlc_FaceHeroTowards(kDoorPoint67); break;
    case 5: ShowDoors(true, "DOOR6", "DOOR7"); break;
    case 10:
        cam_MoveTo(kDoorPoint67, 180, 50, 50);
        After(vlc_RunSwitchRiddleSolved, 20, 2000);
        break;
    case 20:
        cam_MoveToHero(70, 100);
        After(vlc_RunSwitchRiddleSolved, -1, 2000);
        break;
    default:
        cam_EndCutScene();
        Bonus();
        gVolcanoState.door7Opened = 1;
        break;
    }
}

// --- map 3: the switch doors, the gears and the blade wheels -----------------------------------

void vlc_RunSwitchDoors(int step)
{
    GameObject* logic = gVolcanoSwitchLogic;
    if (!logic) return;
    VolcanoState& s = gVolcanoState;
    const u8 r = vlc_Area<VolcanoSwitchLogic>(logic)->result;
    // The first run goes at pace 1 and step 30 sets 2 for later ones, which halves the waits: 1000
    // ms becomes 500. The floor of 1 keeps the divisions below from dividing by 0.
    const int p = gVolcanoMechanisms.switchDoorPace > 0 ? gVolcanoMechanisms.switchDoorPace : 1;
    // Just step 0 is filtered; the later steps must pass although the result was already recorded.
    if (step == 0 && r == s.switchLogicLast) return;
    switch (step) {
    case 0:
        logic->flagsA |= ofa_SEQUENCE_RUNS;
        cam_BeginCutScene();
        After(vlc_RunSwitchDoors, 10, 1000 / p);
        break;
    case 10:
        cam_MoveTo(kSwitchDoorView, 247, 50 / p, 50 / p);
        After(vlc_RunSwitchDoors, 15, 2000 / p);
        After(vlc_RunSwitchDoors, 20, 3000 / p);
        break;
    case 15: ShowDoors(r == 1, "DOOR2", "DOOR3"); break;
    case 20:
        cam_MoveToHero(50 / p, 50 / p);
        After(vlc_RunSwitchDoors, 30, 2000 / p);
        break;
    case 30:
        cam_EndCutScene();
        logic->flagsA &= ~ofa_SEQUENCE_RUNS;
        gVolcanoMechanisms.switchDoorPace = 2;
        break;
    default: break;
    }
    // Recorded from step 0 on, so a repeated start with the same result is turned away while the
    // sequence is still under way.
    s.switchLogicLast = r;
}

// Turns one gear a quarter and shifts its passage block. The turn takes 2 seconds, and the block
// tests need an exact quarter as the starting pitch, so a gear has to come to rest before it is
// turned again.
void vlc_TurnGear(i8 n)
{
    if (n < 0 || n > 2) return;
    VolcanoDungeon& d = gVolcanoDungeon;
    GameObject* gear = d.gears[n];
    if (!gear) return;
    // A full turn is stored as 4096, not 0; folding it back here lets the comparisons below see 0.
    if (gear->pitch >= 4096) gear->pitch = 0;
    const i32 before = gear->pitch;
    vlc_RotateObjectTimed(gear, before + 1024, VLC_LEAVE, VLC_LEAVE, 2000);
    // Each gear closes its passage on one quarter turn and opens it on the next.
    const i32 closes = n == 0 ? 0 : 1024;
    // Gear 0 raises its block when starting from 0 and lowers it from 1024; gears 1 and 2 do so
    // from 1024 and 2048. Starts from the other quarters leave the block alone.
    if (GameObject* block = d.gearBlocks[n]) {
        if (before == closes) block->pos[1] += BLOCK_SHIFT;
        if (before == closes + 1024) block->pos[1] -= BLOCK_SHIFT;
    }
    // Stores the angle the turn will end at, since the pitch itself has yet to get there.
    gVolcanoState.gearAngles[n] = before + 1024;
}

static void PlaceBlock(const GameObject* wheel, GameObject* block, i32 drop)
{
    if (block) block->pos[1] = wheel->pos[1] - drop;
}

// Turns the wheel, moves its block out of the way for a quarter of the turn, and kills a hero who
// stands in the wheel while it is closed. At 64 a step a turn takes 64 updates, and the way is
// open for 16 of them, from 2048 until 3072.
void vlc_UpdateBladeWheel(GameObject* wheel)
{
    VolcanoBladeWheel* w = vlc_Area<VolcanoBladeWheel>(wheel);
    i32 pitch = wheel->pitch + frm_Scale(64);
    if (pitch >= 4096) pitch = 0;
    wheel->pitch = u16(pitch);
    // While the hero is dying the block stays lowered, and the return keeps hero_Kill from being
    // called again.
    if (gGameMode & mode_DYING) {
        PlaceBlock(wheel, w->block, BLOCK_SHIFT);
        return;
    }
    if (!w->open) {
        if (pitch >= 2048 && pitch <= 3072) {
            w->open = 1;
            PlaceBlock(wheel, w->block, BLOCK_SHIFT);
            return;
        }
    } else if (pitch >= 3072 || pitch < 2049) {
        w->open = 0;
        PlaceBlock(wheel, w->block, 0);
    }
    const GameObject* hero = gHeroObject;
    if (w->open || !hero) return;
    const i32 dz = hero->pos[2] - wheel->pos[2];
    // Height plays no part, and the zone is lopsided along x: a hero 700 below the wheel's x is
    // caught, one 700 above it is not.
    if (dz > -4096 && dz < 4096 && hero->pos[0] > wheel->pos[0] - 1024 && hero->pos[0] < wheel->pos[0] + 614)
        hero_Kill(1);
}

// --- map 2: the torch doors ----------------------------------------------------------------------

void vlc_RunTorchDoorsClose(int step)
{
    switch (step) {
    case 0:
        cam_BeginCutScene();
        After(vlc_RunTorchDoorsClose, 10, 700);
        break;
    case 10:
        cam_TurnObject(HERO, 0);
        ShowDoors(false, "DOOR6", "DOOR7");
        After(vlc_RunTorchDoorsClose, 20, 1000);
        break;
    case 20:
        cam_MoveTo(kDoorPoint67, 0, 50, 50);
        // Step 40 is booked here and not in step 30, so the cut scene ends even if there is no
        // hero to walk.
        After(vlc_RunTorchDoorsClose, 30, 1000);
        After(vlc_RunTorchDoorsClose, 40, 2300);
        break;
    case 30: {
        const GameObject* hero = gHeroObject;
        if (!hero) break;
        const i32 back[3] = { hero->pos[0], hero->pos[1], hero->pos[2] - 1024 };
        // The walk does not stop by itself; the delay it returns brings step 35, which halts the
        // hero.
        After(vlc_RunTorchDoorsClose, 35, cam_WalkObjectNoStop(HERO, back, 150));
        break;
    }
    case 35: cam_StopObject(HERO); break;
    case 40:
        cam_MoveToHero(70, 100);
        After(vlc_RunTorchDoorsClose, -1, 2000);
        break;
    default: cam_EndCutScene(); break;
    }
}

void vlc_RunTorchesOut(int step)
{
    // There is no step 0, and step 10 opens no cut scene: the caller must have begun one and enter
    // at 10, as any other unlisted step ends it at once.
    switch (step) {
    case 10:
        obj_TurnOffByName("TORCH1");
        obj_TurnOffByName("TORCH4");
        After(vlc_RunTorchesOut, 20, 1200);
        break;
    case 20:
        cam_MoveToHero(50, 50);
        After(vlc_RunTorchesOut, -1, 1200);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- map 6: the switch platform; map 8: the crystal key ----------------------------------------

void vlc_StartSwitchPlatform(int)
{
    obj_StartPlatformByName("PLATFORM4");
    gVolcanoState.switchPlatformState = 2;
}

void vlc_MountCrystalKey(int step)
{
    switch (step) {
    case 0:
        // Set before the scene plays, so the key counts as mounted from the first step on.
        gVolcanoState.crystalKeyMounted = 1;
        trg_MarkZoneDone("E_STARTER");
        cam_BeginCutScene();
        After(vlc_MountCrystalKey, 10, 700);
        break;
    case 10:
        cam_MoveTo(kKeyView, 326, 80, 80);
        After(vlc_MountCrystalKey, 20, 1000);
        break;
    case 20:
        // The patch is applied with the camera on the key, which stays there for 2 seconds before
        // going to the doors.
        lev_ApplyCellPatch("BEHAELTER");
        After(vlc_MountCrystalKey, 30, 2000);
        break;
    case 30:
        cam_MoveTo(kKeyDoorView, 248, 50, 50);
        After(vlc_MountCrystalKey, 40, 1300);
        break;
    case 40:
        ShowDoors(true, "DOOR3", "DOOR4");
        After(vlc_MountCrystalKey, 50, 1000);
        break;
    case 50:
        cam_MoveToHero(50, 50);
        After(vlc_MountCrystalKey, -1, 1500);
        break;
    default:
        cam_EndCutScene();
        Bonus();
        break;
    }
}
