// regions/volcano/finale.cpp — what moves the hero on from the volcano: the vision after the crystal
// of the second dungeon, and the last talk with Arkan, who takes the stardust and sends the hero to
// the ruins, or sends him back for what is missing.
#include "audio/movie.h"
#include "regions/volcano/volcano.h"
#include "render/screenfx.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"

// Drives two scripted scenes as step routines: a call handles one step, then a timer or the end of
// a conversation calls the routine again with the next number. vlc_RunVision starts at step 1,
// vlc_RunFinale at step 0. The finale plays its long talk once, remembered in gVolcanoState, then
// lets Decide choose between the branch at 170, which takes the stardust and travels on, and the
// one at 200, which walks the hero away and ends the scene.
static const char* const HERO = nullptr;
static const char* const ARCAN = "ARCAN";

static const i32 kMeeting[3] = { 221982, 10752, 55418 };     // E0
static const i32 kArcanView[3] = { 216104, 12288, 50339 };   // E1
static const i32 kHeroView[3] = { 222187, 10752, 57221 };    // E2
static const i32 kTalkView[3] = { 218644, 10752, 56463 };    // E3
static const i32 kLeave[3] = { 222208, 10752, 64512 };       // E4

// Decide tests for exactly this stage, so another value, lower or higher, counts as not done.
constexpr int GUARDIAN_DONE = 5;

// Takes the step before the delay, the reverse of tim_Add, and turns a negative delay into 0.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }

void vlc_RunVision(int step)
{
    StepRoutine self = vlc_RunVision;
    switch (step) {
    case 1:
        scrfx_Start(8);
        After(self, 2, 4000);
        break;
    case 2:
        mov_Request("VISION5", 0);
        After(self, 3, 350);
        break;
    case 3:
        scrfx_Start(10);
        After(self, 4, 4000);
        break;
    case 4: scr_QueueConversation("!ODRICK_POSTVISION", self, 5); break;
    case 5:
        cam_EndCutScene();
        scr_TravelTo(7, 4, 0, 180, 180);
        break;
    default: break;
    }
}

// Arkan's answer: the riddle's place first, then the stardust.
static void Decide()
{
    StepRoutine self = vlc_RunFinale;
    // The guardian is tested before the stardust: a hero who carries stardust but is not at stage
    // 5 is sent away and keeps it. Both refusals go on at 200, success at 170.
    if (gVolcanoState.guardianStage != GUARDIAN_DONE)
        scr_QueueConversation("!ASFINAL_KHAN_GETLOC", self, 200);
    else if (inv_GetCount("Q_STARDUST") > 0)
        scr_QueueConversation("!ASFINAL_KHAN_DONE", self, 170);
    else
        scr_QueueConversation("!ASFINAL_KHAN_GETDUST", self, 200);
}

void vlc_RunFinale(int step)
{
    StepRoutine self = vlc_RunFinale;
    VolcanoState& s = gVolcanoState;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kMeeting, 135, 50, 50);
        cam_TurnObject(HERO, 0);
        After(self, 10, 1000);
        break;
    case 10: {
        const int d = cam_WalkObject(HERO, kMeeting, 150);
        // The next step is chosen before the flag is set; the other way round the first visit
        // would already skip to 160 and lose the long talk.
        const int next = s.finalTalkStarted ? 160 : 20;
        s.finalTalkStarted = 1;
        After(self, next, d + 1000);
        break;
    }
    case 20:
        cam_TurnObject(HERO, 80);
        After(self, 30, 1200);
        break;
    case 30:
        cam_TurnObject(HERO, 260);
        After(self, 40, 1200);
        break;
    case 40:
        cam_TurnObject(HERO, 315);
        After(self, 50, 500);
        break;
    case 50: vlc_SpeakMarked(HERO, "!ASFINAL_QH1TALK", self, 70); break;
    case 70:
        cam_ClearMarks();
        cam_TurnObject(HERO, 313);
        After(self, 80, 800);
        break;
    case 80:
        cam_MoveTo(kArcanView, 150, 50, 50);
        After(self, 90, 3000);
        break;
    case 90: vlc_SpeakMarked(ARCAN, "!ASFINAL_KHAN1TALK", self, 100); break;
    case 100:
        cam_ClearMarks();
        cam_MoveTo(kHeroView, 150, 20, 20);
        After(self, 110, 500);
        break;
    case 110: vlc_SpeakMarked(HERO, "!ASFINAL_QH2TALK", self, 120); break;
    case 120:
        cam_ClearMarks();
        cam_MoveTo(kTalkView, 111, 50, 30);
        After(self, 130, 900);
        break;
    case 130: vlc_SpeakMarked(ARCAN, "!ASFINAL_KHAN2TALK", self, 140); break;
    case 140: vlc_SpeakMarked(HERO, "!ASFINAL_QH3TALK", self, 150); break;
    case 150: vlc_SpeakMarked(ARCAN, "ASFINAL_KHAN3TALK", self, 161); break;
    // A repeat visit enters here without steps 20 to 150, so Arkan is marked and the hero turned
    // before the answer; the first visit goes from 150 to 161 and gets just the answer.
    case 160:
        cam_ClearMarks();
        cam_MarkObject(ARCAN);
        cam_TurnObject(HERO, 315);
        Decide();
        break;
    case 161: Decide(); break;
    case 170:
        inv_RemoveItem("Q_STARDUST", 1);
        cam_ClearMarks();
        cam_TurnObject(HERO, 315);
        cam_MoveTo(kMeeting, 180, 40, 40);
        After(self, 171, 1000);
        break;
    case 171: vlc_SpeakMarked(HERO, "!ASFINAL_QHLASTTALK", self, 172); break;
    case 172:
        cam_ClearMarks();
        After(self, 173, 2000);
        break;
    case 173:
        cam_EndCutScene();
        scr_TravelTo(8, 6, 0, 90, 111);
        break;
    case 200:
        cam_ClearMarks();
        After(self, 201, cam_WalkObject(HERO, kLeave, 150) + 500);
        break;
    case 201:
        cam_MoveToHero(40, 40);
        // No case has the number 202, so the default ends the cut scene; a case added under that
        // number would have to end it itself.
        After(self, 202, 1500);
        break;
    default: cam_EndCutScene(); break;
    }
}
