// regions/volcano/farewell.cpp — two departures from the village: Fredo takes the blue crystal and
// leads the trade-master candidate away, and the trade master takes the coins and the blue ball and
// sends the hero down the lift to the first dungeon.
#include <initializer_list>

#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/screenfx.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/verbs.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"

// Plays two cutscenes as step machines. Each call performs one numbered step and queues the next,
// either through a timer or as the callback at the end of a conversation, so a step returns at
// once and nothing waits inside it. Walks return their duration, which becomes the delay before
// the following step, and some steps queue several others to run side by side. A step number
// without a case ends the scene. This point carries the target of a camera jump from FlashTo to
// the timer callback that makes it.
i32 gVolcanoFlashPoint[3];

// A null name stands for the hero in the camera calls, so the same Walk, Place and Talk helpers
// serve him and the named characters.
static const char* const HERO = nullptr;
static const char* const FREDO = "SHACH FREDO";
static const char* const CANDIDATE = "HANDELSMEISTER2";
static const char* const MASTER = "HANDELSMEISTER";
static const char* const MASTER_A = "HANDELSMEISTER_A";
static const char* const GUARD1 = "GUARD_ASGOJAIL";
static const char* const GUARD2 = "GUARD2_ASGOJAIL";

static const i32 kCorridorEnd1[3] = { 46120, 0, 142254 };       // Pa
static const i32 kCorridorEnd2[3] = { 32788, 0, 133099 };       // Pb
static const i32 kStepAside[3] = { 37724, 0, 133181 };          // Pc
static const i32 kFredoWalk[3] = { 33157, 0, 50012 };           // K2
static const i32 kCandidateWalk[3] = { 32870, 0, 43479 };       // K3
static const i32 kFredoNewPlace[3] = { 84049, 0, 98365 };       // K4
static const i32 kCrystalFlash[3] = { 46899, 0, 49950 };        // K5
static const i32 kCandidateNewPlace[3] = { 84049, 0, 94658 };   // K6
static const i32 kFarewellFlash[3] = { 134082, 0, 119808 };     // F0
static const i32 kGuard1Place[3] = { 139960, 0, 125808 };       // F1
static const i32 kGuard2Place[3] = { 139960, 204, 113664 };     // F2
static const i32 kFredoPlace[3] = { 129679, 0, 123924 };        // F3
static const i32 kHeroPlace[3] = { 122798, 0, 119808 };         // F4
static const i32 kMasterPlace[3] = { 127344, 0, 119808 };       // F5
static const i32 kMasterWalk[3] = { 131788, 0, 119971 };        // F6
static const i32 kMasterStand[3] = { 134328, 0, 126259 };       // F7
static const i32 kMasterBack[3] = { 134328, 0, 121651 };        // F8
static const i32 kHeroWalk[3] = { 135311, 0, 118804 };          // F9
static const i32 kLift[3] = { 140800, 0, 118722 };              // F10

constexpr i32 CORRIDOR_HALF_WIDTH = 2048;
// Effect numbers passed to scrfx_Start, not durations.
constexpr int FADE_OUT = 5, FADE_IN = 4;
constexpr int GUARD_STILL = 99;

// A negative delay becomes 0, so a walk that reports no time still leads to the next step and the
// chain does not break.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
// Starts the walk and returns at once. Callers use the result as the time until arrival, usually
// for the step that stops the walker.
static int Walk(const char* name, const i32 to[3], int speed) { return cam_WalkObject(name, to, speed); }
static void Place(const char* name, const i32 at[3], int heading)
{
    cam_PlaceObject(name, at);
    cam_SetObjectYaw(name, heading);
}
// Marks the speaker and hands the scene over to the conversation, which calls self with next when
// it is finished. The mark stays until the next step clears it, so every step after a Talk begins
// with cam_ClearMarks.
static void Talk(const char* speaker, const char* key, StepRoutine self, int next)
{
    cam_MarkObject(speaker);
    scr_QueueConversation(key, self, next);
}

// A timer callback takes a single int, which carries the heading; the position therefore comes
// from the shared point.
void vlc_MoveCameraToFlash(int heading) { cam_MoveTo(gVolcanoFlashPoint, heading, 1, 1); }

// Black out, jump the camera to the point meanwhile, and come back in.
static void FlashTo(const i32 point[3], int heading)
{
    // The point is copied now but read a second later. Another FlashTo within that second would
    // redirect this jump too.
    for (int k = 0; k < 3; k++) gVolcanoFlashPoint[k] = point[k];
    scrfx_Start(FADE_OUT);
    tim_Add(vlc_MoveCameraToFlash, 1000, heading);
    tim_Add(scrfx_Start, 2000, FADE_IN);
}

// Call with step 0 to begin. The timers and conversations call it back with the later steps, and
// -1 ends the scene. Numbers are labels, not an order: 45 runs before 50 because of its shorter
// delay.
void vlc_RunCrystalCandidate(int step)
{
    StepRoutine self = vlc_RunCrystalCandidate;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        trg_MarkZoneDone("W_GETOUT");
        After(self, 10, 700);
        break;
    case 10: {
        // Fredo's way runs down the corridor: a hero in it steps aside first.
        const bool inTheWay = vlc_IsHeroInCorridor(kCorridorEnd1[0], kCorridorEnd1[2], kCorridorEnd2[0],
                                                   kCorridorEnd2[2], CORRIDOR_HALF_WIDTH);
        if (inTheWay) vlc_FaceHeroTowards(kStepAside);
        // The 700 ms go by in both cases; a hero in the way uses them to turn before step 20 walks
        // him aside, otherwise the scene goes straight on to Fredo.
        After(self, inTheWay ? 20 : 30, 700);
        break;
    }
    case 20: After(self, 30, Walk(HERO, kStepAside, 180)); break;
    case 30:
        vlc_FaceTowards(FREDO, kCorridorEnd1);
        After(self, 40, 700);
        break;
    case 40: {
        const int d = Walk(FREDO, kCorridorEnd1, 180);
        After(self, 50, d);
        // The picture change overlaps the walk. With d = 3000, the fade-out starts at 1500, the
        // camera jumps at 2500 and the fade-in starts at 3500, so step 50 moves Fredo to the new
        // place at 3000, between the fades.
        After(self, 45, d / 2);
        break;
    }
    case 45: FlashTo(kCrystalFlash, 133); break;
    case 50:
        cam_StopObject(FREDO);
        Place(FREDO, kCrystalFlash, 270);
        After(self, 60, 200);
        break;
    case 60:
        After(self, 70, Walk(FREDO, kFredoWalk, 180));
        cam_ChaseObject(FREDO);
        break;
    case 70:
        cam_StopObject(FREDO);
        After(self, 80, 400);
        break;
    case 80:
        cam_TurnObject(FREDO, 321);
        After(self, 85, 300);
        After(self, 90, 700);
        break;
    case 85: cam_TurnObject(CANDIDATE, 147); break;
    case 90: Talk(FREDO, "ASCRYSTAL_FREDO1TALK", self, 100); break;
    case 100:
        cam_ClearMarks();
        Talk(CANDIDATE, "ASCRYSTAL_CANDIDATE1TALK", self, 110);
        break;
    case 110:
        cam_ClearMarks();
        cam_TurnObject(FREDO, 90);
        After(self, 120, 300);
        break;
    case 120:
        cam_TurnObject(CANDIDATE, 90);
        After(self, 130, 100);
        break;
    case 130:
        // Fredo's walking time is ignored here. The candidate starts after 200 ms, the fade-out
        // follows at 900, and at 1400 step 140 moves both away, whether or not they have arrived.
        Walk(FREDO, kCrystalFlash, 210);
        After(self, 134, 900);
        After(self, 135, 200);
        After(self, 140, 1400);
        break;
    case 134: scrfx_Start(FADE_OUT); break;
    case 135: After(self, 136, Walk(CANDIDATE, kCandidateWalk, 180)); break;
    case 136:
        cam_StopObject(CANDIDATE);
        After(self, 137, 100);
        break;
    // This side chain depends on the candidate's walk and may end after step 140 has moved him. It
    // turns him to 180, the same heading he is given there, so the order does not matter.
    case 137: cam_TurnObject(CANDIDATE, 180); break;
    case 140:
        // The walk begun in step 130 may still be running, so it is stopped before he is placed
        // elsewhere.
        cam_StopObject(FREDO);
        Place(FREDO, kFredoNewPlace, 0);
        Place(CANDIDATE, kCandidateNewPlace, 180);
        After(self, 150, 500);
        break;
    case 150:
        cam_MoveToHero(2, 2);
        After(self, 160, 700);
        break;
    case 160:
        scrfx_Start(FADE_IN);
        After(self, -1, 1500);
        break;
    // Reached with -1, but also with any step that has no case, so a number queued by mistake
    // would end the scene early.
    default: cam_EndCutScene(); break;
    }
}

// The master keeps what he was brought: one of each, without a notice for any.
static void HandOver()
{
    // Notices are a global setting, so they must be switched on again after the loop or later
    // pickups would stay silent.
    inv_SetPickupNotices(0);
    for (const char* item : { "Q_BALLBLUE", "H_MUTTER", "Q_COIN_A", "Q_COIN_B", "Q_COIN_C" }) inv_RemoveItem(item, 1);
    inv_SetPickupNotices(1);
}

static void StageFarewell()
{
    Place(GUARD1, kGuard1Place, 360);
    Place(GUARD2, kGuard2Place, 180);
    Place(FREDO, kFredoPlace, 39);
    Place(MASTER, kMasterPlace, 90);
    Place(HERO, kHeroPlace, 180);
    // The hero is left out: he is placed above but needs no showing.
    for (const char* name : { GUARD1, GUARD2, FREDO, MASTER }) scr_ShowObjects(name);
    npc_SetMode(GUARD2, GUARD_STILL);
}

// Call with step 0, which takes the items, unlocks the lift and sets the stage before the first
// picture change. The main line then runs from step to step, with short side chains for the hero,
// the guard and the lever.
void vlc_RunMasterFarewell(int step)
{
    StepRoutine self = vlc_RunMasterFarewell;
    switch (step) {
    case 0:
        HandOver();
        obj_UnlockLiftByName("SHACHLIFT");
        cam_BeginCutScene();
        StageFarewell();
        FlashTo(kFarewellFlash, 47);
        // At 1600 ms the camera has already jumped, at 1000, and the fade-in comes at 2000, so the
        // master is walking when the picture returns.
        After(self, 10, 1600);
        break;
    case 10: {
        const int d = Walk(MASTER, kMasterWalk, 150);
        // The hero sets off half a second after the master and follows his own side chain, steps
        // 15 and 16. The main line goes on from the master's arrival and does not wait for the
        // hero.
        After(self, 15, 500);
        After(self, 20, d);
        break;
    }
    case 15: After(self, 16, Walk(HERO, kFarewellFlash, 150)); break;
    case 16: cam_StopObject(HERO); break;
    case 20:
        cam_StopObject(MASTER);
        vlc_FaceTowards(MASTER, kMasterStand);
        After(self, 30, 400);
        break;
    case 30: After(self, 40, Walk(MASTER, kMasterStand, 150)); break;
    case 40:
        cam_StopObject(MASTER);
        cam_TurnObject(MASTER, 0);
        After(self, 50, 100);
        break;
    case 50:
        cam_MoveTo(kFarewellFlash, 127, 1, 80);
        After(self, 60, 1000);
        break;
    case 60:
        cam_TurnObject(HERO, 180);
        After(self, 70, 400);
        break;
    case 70: Talk(MASTER, "ASEND_MASTER1TALK", self, 80); break;
    case 80:
        cam_ClearMarks();
        cam_TurnObject(HERO, 223);
        After(self, 90, 400);
        break;
    case 90: Talk(FREDO, "ASEND_FREDO1TALK", self, 100); break;
    case 100:
        cam_ClearMarks();
        cam_TurnObject(HERO, 180);
        After(self, 110, 400);
        break;
    case 110: Talk(MASTER, "!ASEND_MASTER2TALK", self, 120); break;
    case 120:
        cam_ClearMarks();
        After(self, 125, 400);
        break;
    // Adds half a second of rest after the master's arrival before the hero speaks.
    case 125: After(self, 130, Walk(MASTER, kMasterBack, 150) + 500); break;
    case 130: Talk(HERO, "ASEND_QH1TALK", self, 140); break;
    case 140:
        cam_ClearMarks();
        After(self, 145, 800);
        After(self, 150, 300);
        break;
    case 145:
        cam_TurnObject(GUARD1, 90);
        After(self, 146, 200);
        break;
    // Ends the guard's side chain by queueing nothing. Without this case, step 146 would fall to
    // default and send the hero travelling in the middle of the scene.
    case 146: break;
    case 150:
        cam_TurnObject(HERO, 64);
        After(self, 160, 400);
        break;
    case 160: {
        const int d = Walk(HERO, kHeroWalk, 150);
        cam_TurnObject(MASTER_A, 27);
        // All three steps are timed from the start of the walk. With d = 2000, step 170 comes at
        // 1000, step 180 at 1100, and step 190 stops the hero at 2000.
        After(self, 170, d / 2);
        After(self, 180, d / 2 + 100);
        After(self, 190, d);
        break;
    }
    case 170: cam_TurnObject(MASTER_A, 27); break;
    case 180: cam_TurnObject(FREDO, 54); break;
    case 190:
        cam_StopObject(HERO);
        After(self, 200, 200);
        break;
    case 200:
        cam_TurnObject(HERO, 215);
        After(self, 210, 400);
        break;
    case 210: Talk(HERO, "ASEND_QH2TALK", self, 220); break;
    case 220:
        cam_ClearMarks();
        After(self, 230, 100);
        break;
    case 230:
        cam_TurnObject(HERO, 90);
        After(self, 240, 400);
        break;
    case 240: {
        const int d = Walk(HERO, kLift, 150);
        After(self, 250, d);
        // The lever begins to turn when the hero is halfway to the lift; this side step queues
        // nothing further, and step 250 carries the scene on.
        After(self, 245, d / 2);
        break;
    }
    case 245: vlc_RotateObjectTimed(obj_FindByName("SHACH LEVER B", 0), VLC_LEAVE, 4096, VLC_LEAVE, 2000); break;
    case 250:
        cam_StopObject(HERO);
        After(self, -1, 1000);
        break;
    default:
        // The cutscene is closed before the journey starts. Any step without a case also lands
        // here, so removing one that a timer still queues would send the hero off early.
        cam_EndCutScene();
        scr_TravelTo(7, 2, 0, 90, 111);
        break;
    }
}
