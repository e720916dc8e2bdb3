// regions/volcano/guards.cpp — the two Shach guards of the outer volcano, given their seven gifts:
// both speak, and the second walks off and is gone.
#include "foundation/maths.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/verbs.h"

// A null name stands for the hero in the camera and movement calls.
static const char* const HERO = nullptr;
static const char* const GUARD = "SHACH GUARD";
static const char* const GUARD2 = "SHACH GUARD2";
static const i32 kGuardView[3] = { 173486, 10240, 41308 };
static const i32 kFirstWalk[3] = { 177152, 8192, 39936 };
static const i32 kSecondWalk[3] = { 177152, 8192, 32768 };

static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }

// The hero turns to the guard, when there is one to face.
static void FaceGuard(const char* name)
{
    const GameObject* guard = obj_FindByName(name, 0);
    const GameObject* hero = gHeroObject;
    // If either one is missing the turn is left out and the scene carries on.
    if (!guard || !hero) return;
    const i32 heading = mth_Atan2(guard->pos[2] - hero->pos[2], guard->pos[0] - hero->pos[0]);
    // Converts 4096 units per turn into degrees with a quarter turn taken off: an angle of 0 gives
    // -90 + 180 = 90.
    cam_TurnObject(HERO, (heading - 1024) * 360 / 4096 + 180);
}

// The mark stays on the speaker until a later step clears it, so the steps that follow a speech
// call cam_ClearMarks or mark the next speaker.
static void Speak(const char* speaker, const char* key, int next)
{
    cam_MarkObject(speaker);
    scr_QueueConversation(key, vlc_RunShachGuards, next);
}

// One step per call; timers and finished conversations bring the next. Steps without a case end
// the cutscene.
void vlc_RunShachGuards(int step)
{
    StepRoutine self = vlc_RunShachGuards;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kGuardView, 31, 50, 30);
        After(self, 10, 1200);
        break;
    case 10:
        FaceGuard(GUARD);
        After(self, 20, 400);
        break;
    case 20: Speak(GUARD, "SHACHGUARD_AS", 30); break;
    case 30:
        cam_ClearMarks();
        After(self, 40, 500);
        break;
    case 40:
        cam_MoveTo(kGuardView, 31, 30, 30);
        After(self, 50, 300);
        break;
    case 50:
        FaceGuard(GUARD2);
        After(self, 60, 200);
        break;
    case 60: Speak(GUARD2, "SHACHGUARD2_AS", 70); break;
    case 70:
        cam_ClearMarks();
        cam_MoveToHero(50, 50);
        After(self, 71, 1200);
        break;
    // The walk's return value serves as the delay, so step 72 comes when the guard should have
    // arrived.
    case 71: After(self, 72, cam_WalkObject(GUARD2, kFirstWalk, 50)); break;
    case 72:
        cam_TurnObject(GUARD2, 225);
        Speak(GUARD, "SHACHGUARD_AS1", 73);
        break;
    case 73: Speak(GUARD2, "SHACHGUARD2_AS1", 74); break;
    case 74: Speak(GUARD, "SHACHGUARD_AS2", 75); break;
    case 75:
        cam_ClearMarks();
        // Timed the same way: hiding him in step 76 must wait for the end of this walk, or he
        // would vanish on the way.
        After(self, 76, cam_WalkObject(GUARD2, kSecondWalk, 180));
        break;
    case 76:
        scr_HideObjects(GUARD2);
        cam_EndCutScene();
        After(self, 77, 1000);
        break;
    default: cam_EndCutScene(); break;
    }
}
