// regions/volcano/jail.cpp — the first trader has the hero arrested and led into the village jail;
// once the hero has learnt its rules a guard comes to let him out.
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"

// Counts the calls of vlc_WaitJailRelease that got past its pause test.
i32 gVolcanoJailReleasePolls;

// The hero is passed to the movement and talk calls as a null name.
static const char* const HERO = nullptr;
static const char* const TRADER = "TRADER1";
static const char* const GUARD1 = "GUARD_ASGOJAIL";
static const char* const GUARD2 = "GUARD2_ASGOJAIL";
static const char* const JAILER = "GUARDJAIL";

static const i32 kArrestView[3] = { 102400, 0, 88064 };
static const i32 kGuard2Arrives[3] = { 104448, 0, 93184 };
static const i32 kGuard1Arrives[3] = { 96256, 0, 95232 };
static const i32 kArrestView2[3] = { 100352, 0, 92160 };
static const i32 kGuard1Step[3] = { 96256, 0, 92160 };
static const i32 kHeroStep[3] = { 100352, 0, 94208 };
static const i32 kHeroLeaves[3] = { 94208, 0, 104448 };
static const i32 kGuard1Leaves[3] = { 89088, 0, 103424 };
static const i32 kGuard2Leaves[3] = { 97280, 0, 105472 };
static const i32 kJailView[3] = { 135168, 0, 96256 };
static const i32 kGuard1AtJail[3] = { 122880, 0, 102400 };
static const i32 kHeroAtJail[3] = { 124928, 0, 102400 };
static const i32 kJailEntrance[3] = { 135168, 0, 102400 };
static const i32 kInsideJail[3] = { 137523, 0, 89640 };
static const i32 kGuard1AtDoor[3] = { 136192, 0, 98508 };
static const i32 kExit1[3] = { 136151, 0, 90398 };
static const i32 kExit2[3] = { 136192, 0, 95457 };

constexpr int POLL_MS = 200;
// At 200 ms between polls, 100 of them make about 20 seconds of waiting on an open conversation.
constexpr i32 POLLS_BEFORE_PAUSE = 100;
constexpr i32 EXIT1_BELOW_Z = 86425;
constexpr i32 EXIT1_BEYOND_X = 141312;

// Chosen in step 10 of vlc_RunJailRelease and read in step 20. Steps are separate calls, so the
// choice has to outlive the function.
static const i32* sJailExitPoint = kExit2;

static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static int Walk(const char* name, const i32 to[3], int speed) { return cam_WalkObject(name, to, speed); }

// The jail doorway is open: its barrier's box goes.
static void FreeJailBarrier()
{
    VolcanoSteam& v = gVolcanoSteam;
    // Both the arrest and the release call this. Clearing the pointer after the removal makes the
    // second call harmless and keeps the box from being removed twice.
    if (!v.jailBarrier) return;
    col_RemoveBox(v.jailBarrier);
    v.jailBarrier = nullptr;
}

// Steps follow one another through timers and conversations. A talk begun in one step is ended at
// the top of the next, before another speaker begins, so a step inserted between them must keep
// the pairs matched.
void vlc_RunArrest(int step)
{
    StepRoutine self = vlc_RunArrest;
    VolcanoState& s = gVolcanoState;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        scr_HideObjects(JAILER);
        s.arrestState = 2;
        cam_MoveTo(kArrestView, 345, 30, 30);
        FreeJailBarrier();
        After(self, 5, 1000);
        break;
    case 5:
        npc_BeginTalk(TRADER, nullptr);
        scr_QueueConversation("ASTRADE1_TRADER1TALK", self, 10);
        break;
    case 10:
        cam_ClearMarks();
        npc_EndTalk(TRADER);
        cam_FaceObject(TRADER, HERO);
        npc_BeginTalk(HERO, TRADER);
        scr_QueueConversation("ASTRADE1_QH1TALK", self, 15);
        break;
    case 15:
        npc_EndTalk(HERO);
        After(self, 20, 500);
        break;
    case 20: {
        scr_ShowObjects(GUARD1);
        scr_ShowObjects(GUARD2);
        // The second guard's walk sets the time for the next step; the first guard's duration is
        // not used.
        const int d = Walk(GUARD2, kGuard2Arrives, 250);
        Walk(GUARD1, kGuard1Arrives, 200);
        cam_MoveTo(kArrestView2, 345, 30, 30);
        After(self, 25, d);
        break;
    }
    case 25:
        cam_FaceObject(GUARD1, TRADER);
        cam_FaceObject(GUARD2, TRADER);
        npc_BeginTalk(GUARD2, TRADER);
        scr_QueueConversation("ASTRADE1_GUARD1TALK", self, 30);
        break;
    case 30:
        npc_EndTalk(GUARD2);
        cam_FaceObject(HERO, GUARD2);
        cam_FaceObject(TRADER, GUARD2);
        After(self, 35, 500);
        break;
    case 35:
        npc_BeginTalk(TRADER, GUARD2);
        scr_QueueConversation("ASTRADE1_TRADER2TALK", self, 40);
        break;
    case 40:
        npc_EndTalk(TRADER);
        npc_BeginTalk(HERO, TRADER);
        scr_QueueConversation("ASTRADE1_QH2TALK", self, 45);
        break;
    case 45:
        npc_EndTalk(HERO);
        npc_BeginTalk(HERO, GUARD2);
        scr_QueueConversation("ASTRADE1_QH3TALK", self, 50);
        break;
    case 50:
        npc_EndTalk(HERO);
        After(self, 55, Walk(GUARD1, kGuard1Step, 250));
        break;
    case 55:
        cam_FaceObject(TRADER, GUARD1);
        cam_FaceObject(HERO, GUARD1);
        npc_BeginTalk(GUARD1, nullptr);
        scr_QueueConversation("ASTRADE1_GUARD2TALK", self, 60);
        break;
    case 60:
        npc_EndTalk(GUARD1);
        cam_TurnObject(GUARD1, 200);
        cam_TurnObject(GUARD2, 200);
        After(self, 65, 400);
        break;
    case 65: After(self, 70, Walk(HERO, kHeroStep, 150)); break;
    case 70: {
        // All three leave together, but the hero's walk decides when step 75 hides the guards and
        // moves the view to the jail.
        const int d = Walk(HERO, kHeroLeaves, 150);
        Walk(GUARD1, kGuard1Leaves, 150);
        Walk(GUARD2, kGuard2Leaves, 150);
        After(self, 75, d);
        break;
    }
    case 75:
        scr_HideObjects(GUARD1);
        scr_HideObjects(GUARD2);
        cam_MoveTo(kJailView, 149, 60, 60);
        After(self, 80, 1500);
        break;
    case 80:
        // The guard is placed before he is shown, so he appears at the jail and not where he was
        // hidden.
        cam_PlaceObject(GUARD1, kGuard1AtJail);
        scr_ShowObjects(GUARD1);
        cam_PlaceObject(HERO, kHeroAtJail);
        After(self, 85, 200);
        break;
    case 85: After(self, 90, Walk(HERO, kJailEntrance, 150)); break;
    case 90:
        Walk(GUARD1, kJailEntrance, 150);
        // Both set off at once, and the hero's longer way inside times the step that sends the
        // guard on to the door.
        After(self, 95, Walk(HERO, kInsideJail, 150));
        break;
    case 95: After(self, 100, Walk(GUARD1, kGuard1AtDoor, 150)); break;
    case 100:
        cam_TurnObject(HERO, 200);
        npc_BeginTalk(GUARD1, nullptr);
        scr_QueueConversation("ASTRADE1_GUARD3TALK", self, 105);
        break;
    case 105:
        npc_EndTalk(GUARD1);
        After(self, 110, 1000);
        break;
    case 110:
        cam_TurnObject(GUARD1, 180);
        After(self, -1, 1000);
        break;
    case 115:
    case 120:
    case 125: break;
    default:
        cam_EndCutScene();
        // The closing step leaves the jail ready for the release: the zone is reset, the door
        // armed, and the escorting guard replaced by the jailer. vlc_RunJailRelease undoes the
        // arming and the exchange when it starts.
        trg_ResetZone("W_JAILDOOR");
        s.jailDoorArmed = 1;
        scr_HideObjects(GUARD1);
        scr_ShowObjects(JAILER);
        break;
    }
}

// Holds the release back while a conversation is open, looking again every 200 ms. With none open,
// the first call counts one poll and starts the release at once.
void vlc_WaitJailRelease(int)
{
    const bool boxOpen = (gGameMode & mode_CONVERSATION) != 0;
    // An equality test: if the conversation closes exactly at 100 polls the release waits another
    // second. If it is still open then, the count goes on to 101 and a later close releases the
    // hero without that pause.
    if (gVolcanoJailReleasePolls == POLLS_BEFORE_PAUSE && !boxOpen) {
        tim_Add(vlc_RunJailRelease, 1000, 0);
        return;
    }
    gVolcanoJailReleasePolls++;
    if (boxOpen)
        tim_Add(vlc_WaitJailRelease, POLL_MS, 0);
    else
        vlc_RunJailRelease(0);
}

// The guard walks to a point near the hero, speaks, and goes back out through the entrance while
// the camera returns to the hero.
void vlc_RunJailRelease(int step)
{
    StepRoutine self = vlc_RunJailRelease;
    switch (step) {
    case 0:
        gVolcanoState.jailDoorArmed = 0;
        cam_BeginCutScene();
        scr_HideObjects(JAILER);
        scr_ShowObjects(GUARD1);
        FreeJailBarrier();
        After(self, 10, 600);
        break;
    case 10: {
        const GameObject* hero = gHeroObject;
        // Picks the meeting point by where the hero stands. At kInsideJail, x 137523 and z 89640,
        // neither limit is crossed, so the guard comes to kExit2; without a hero it is kExit2 as
        // well.
        const bool far = hero && (hero->pos[2] < EXIT1_BELOW_Z || hero->pos[0] > EXIT1_BEYOND_X);
        sJailExitPoint = far ? kExit1 : kExit2;
        vlc_FaceHeroTowards(sJailExitPoint);
        After(self, 20, 1000);
        break;
    }
    case 20: {
        // The guard's walk and the camera share the chosen point, and the walk's duration times
        // the stop in step 30.
        const int d = Walk(GUARD1, sJailExitPoint, 150);
        cam_MoveTo(sJailExitPoint, 157, 80, 100);
        After(self, 30, d);
        break;
    }
    case 30:
        cam_StopObject(GUARD1);
        After(self, 35, 800);
        break;
    case 35:
        cam_FaceObject(GUARD1, HERO);
        After(self, 40, 350);
        break;
    case 40:
        cam_MarkObject(GUARD1);
        scr_QueueConversation("ASJAIL_GUARD1TALK", self, 45);
        break;
    case 45:
        cam_ClearMarks();
        cam_TurnObject(GUARD1, 180);
        After(self, 50, 1000);
        break;
    case 50: After(self, 55, Walk(GUARD1, kJailEntrance, 150)); break;
    case 55:
        cam_StopObject(GUARD1);
        cam_TurnObject(GUARD1, 270);
        After(self, 60, 600);
        break;
    case 60: {
        const int d = Walk(GUARD1, kGuard1AtJail, 150);
        After(self, 65, d);
        // Two timers split the ending. For a walk of 4000 ms the camera turns back to the hero at
        // 2000, the guard is hidden at 4000, and the cutscene ends at 5300. Step 65 schedules
        // nothing, so the scene ends once.
        After(self, 70, d / 2);
        break;
    }
    case 65:
        cam_StopObject(GUARD1);
        scr_HideObjects(GUARD1);
        break;
    case 70:
        cam_MoveToHero(50, 100);
        After(self, -1, 3300);
        break;
    default: cam_EndCutScene(); break;
    }
}
