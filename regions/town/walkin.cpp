// regions/town/walkin.cpp — the town's walk-in zones: the first monologue and the stand-still
// hint, the help texts of the first walks, the tutorial spots, the combat tutorial in the cellar,
// the cellar boss's introduction with its save question, and the messengers' council.
#include <cstring>
#include <initializer_list>

#include "hero/hero.h"
#include "regions/town/town.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Turns the name of a zone the hero walks into into a scripted sequence. drm_HandleWalkIn compares
// the name and starts a routine at its first step; the longer sequences are step machines that
// hand themselves to a timer or to a conversation's end with the next step number. Progress that
// must outlast a sequence sits in gTownState. A sequence that begins a cut-scene has to reach the
// step that ends it.
u8 gTownBossBar;

constexpr int TUTORIAL_PASSES = 5;
constexpr u32 LOCK_HINT = 0x40;
// At 15 s this makes 480 ticks a second.
constexpr int STAND_STILL_TICKS = 7200;   // 15 s
constexpr int TUTORIAL_BACK = 100;        // the camera returns to the hero
constexpr int TUTORIAL_END = 101;

static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }

static void Camera(i32 x, i32 z, int yawDeg, int frames)
{
    const i32 at[3] = { x, 0, z };
    cam_MoveTo(at, yawDeg, frames, frames);
}

// A tutorial spot: the camera on the thing, its text, and its highlight a second after the box
// opens (none when highlightStep is 0).
static void ShowSpot(i32 x, i32 z, int yawDeg, const char* key, int highlightStep, int closedStep)
{
    // Two calls of drm_TutorialZone are booked here: the box's end brings closedStep, the timer
    // brings highlightStep, and neither waits for the other.
    Camera(x, z, yawDeg, 30);
    scr_QueueConversation(key, drm_TutorialZone, closedStep);
    if (highlightStep) tim_Add(drm_TutorialZone, 1000, highlightStep);
}

// The tens are entry steps taken from kSpots, and a step one above such an entry sets its
// highlight. Each chain must lead to TUTORIAL_BACK, which books TUTORIAL_END two seconds later;
// only there does the cut-scene end.
void drm_TutorialZone(int step)
{
    switch (step) {
    case 0:
        cam_BeginCutScene();
        ShowSpot(51200, 30720, 90, "TUTOR_OPENDOOR", 1, TUTORIAL_BACK);
        break;
    case 1: cam_MarkZone("_HILIGHTDOOR"); break;
    case 10:
        cam_BeginCutScene();
        Camera(43008, 24576, 45, 30);
        cam_MarkObject("DREAMER_FIRNA");
        scr_QueueConversation("TUTOR_TALK", drm_TutorialZone, TUTORIAL_BACK);
        break;
    case 20:
        cam_BeginCutScene();
        ShowSpot(24576, 24576, 0, "TUTOR_CABINET", 21, 25);
        break;
    case 21: cam_MarkZone("_HILIGHTCABINET"); break;
    case 25:
        // Second spot of the same cut-scene, so the cabinet's mark goes first and no new cut-scene
        // begins.
        cam_ClearMarks();
        ShowSpot(24576, 34816, 180, "TUTOR_CLOCK", 26, TUTORIAL_BACK);
        break;
    case 26: cam_MarkZone("_HILIGHTCLOCK"); break;
    case 30:
        cam_BeginCutScene();
        ShowSpot(131072, 65536, 90, "TUTOR_CRATEHIT", 31, TUTORIAL_BACK);
        break;
    case 31: cam_MarkZone("_HILIGHTHIT"); break;
    case 40:
        cam_BeginCutScene();
        ShowSpot(131072, 73728, 90, "TUTOR_CRATEDRAG", 41, TUTORIAL_BACK);
        break;
    case 41: cam_MarkZone("_HILIGHTDRAG"); break;
    case 50:
        cam_BeginCutScene();
        ShowSpot(57344, 24576, 270, "TUTOR_LIFT", 51, TUTORIAL_BACK);
        break;
    case 51: cam_MarkZone("_HILIGHTLIFT"); break;
    case TUTORIAL_BACK:
        cam_ClearMarks();
        cam_MoveToHero(30, 30);
        tim_Add(drm_TutorialZone, 2000, TUTORIAL_END);
        break;
    default:
        // Clears a second time for a late highlight: should the box close after 0.4 s, step 100
        // clears at 0.4, the highlight comes at 1.0, and this step removes it at 2.4.
        cam_ClearMarks();
        cam_EndCutScene();
        break;
    }
}

void drm_CombatTutorial(int step)
{
    switch (step) {
    case 0:
        obj_CloseByName("TUTORDOOR3");
        obj_CloseByName("TUTORDOOR4");
        trg_ResetZone("E_TUTORDOOR3");
        gTownState.combatTutorial = 1;
        tim_Add(drm_CombatTutorial, 1500, 1);
        break;
    // Books no further step; step 2 needs a call of its own.
    case 1: trg_MarkObjectsInZone("_TUTOR_COMBAT", 2); break;
    case 2: scr_QueueConversation("TUTOR_COMBAT_DONE", drm_CombatTutorial, 3); break;
    case 3:
        obj_OpenByName("TUTORDOOR4");
        trg_MarkZoneDone("E_TUTORDOOR4");
        break;
    default: break;
    }
}

// Steps 0 and 2 go on by timer, giving the camera 1.5 s for its way, and step 1 goes on when the
// text closes. The cut-scene ends before the question is put.
void drm_EndBossIntro(int step)
{
    switch (step) {
    case 0: {
        gTownBossBar = 1;
        cam_BeginCutScene();
        const i32 at[3] = { 112640, 0, 157696 };
        cam_MoveTo(at, 180, 50, 50);
        tim_Add(drm_EndBossIntro, 1500, 1);
        break;
    }
    case 1: scr_QueueConversation("TUTOR_LEVELBOSS", drm_EndBossIntro, 2); break;
    case 2:
        cam_MoveToHero(50, 50);
        tim_Add(drm_EndBossIntro, 1500, 3);
        break;
    case 3:
        cam_EndCutScene();
        scr_QueueConversation("SAVE_HINT", drm_SaveHintAnswer, -1);   // a question: yes 1, no -1
        break;
    default: break;
    }
}

// Yes opens the load/save menu over play; once it closes, saving is forbidden for the boss fight.
void drm_SaveHintAnswer(int answer)
{
    if (answer == 1) {
        gThumbnailCountdown = THUMBNAIL_COUNTDOWN;
        gGameMode = mode_LOADSAVE | mode_PLAY;
        gTownSaveLockPending = 1;
    } else {
        // Any answer but 1 forbids saving at once; after a yes the lock has to wait, or it would
        // come before the menu is used.
        app_SetSaveAllowed(0);
    }
}

void drm_StartIdleHint(int)
{
    TownState& s = gTownState;
    s.standStill = 1;
    s.standStillTicks = STAND_STILL_TICKS;
    // Without a hero object the countdown still starts, and the stored position keeps its old
    // values.
    if (gHeroObject) {
        s.standStillX = gHeroObject->pos[0];
        s.standStillZ = gHeroObject->pos[2];
    }
}

// One help text per arming; entering any map but the square arms the next.
static void TutorialPass()
{
    TownState& s = gTownState;
    if (s.tutorialArmed != 1 || s.tutorialZones >= TUTORIAL_PASSES) return;
    s.tutorialArmed = 0;
    // The count rises on each armed pass, also on 1 and 3, which show nothing yet use up the
    // arming. The fifth pass takes case 4 and leaves 5, which the test above turns away from then
    // on.
    switch (s.tutorialZones++) {
    case 0: Say("TUTOR_USEMAP"); break;
    case 2:
        tim_Add(drm_ShowHintScreen, 0, 25);
        app_LockControls(LOCK_HINT);
        break;
    case 4:
        tim_Add(drm_ShowHintScreen, 0, 5);
        app_LockControls(LOCK_HINT);
        break;
    default: break;
    }
}

static void Messenger(int zone)
{
    drm_CouncilScene(zone);
    gTownState.councilSeen = 1;
    // All three are marked, not just the one entered, so the council cannot start again from
    // another side.
    for (const char* name : { "W_MESSENGER1", "W_MESSENGER2", "W_MESSENGER3" }) trg_MarkZoneDone(name);
}

void drm_HandleWalkIn(const char* zone)
{
    if (!zone) return;
    // Each step must be an entry case of drm_TutorialZone; WD_TCLOCK starts at 20, so the cabinet
    // is shown before the clock. A name found nowhere does nothing.
    static const struct {
        const char* zone;
        int step;
    } kSpots[] = {
        { "WD_TDOOR", 0 }, { "WD_TTALK", 10 }, { "WD_TCLOCK", 20 },
        { "WD_THIT", 30 }, { "WD_TDRAG", 40 }, { "WD_TLIFT", 50 },
    };
    if (!std::strcmp(zone, "WD_DAU")) {
        scr_QueueConversation("!QH_1TALK", drm_StartIdleHint, 0);
    } else if (!std::strcmp(zone, "W_TUTORIAL")) {
        TutorialPass();
    } else if (!std::strcmp(zone, "W_MESSENGER1")) {
        Messenger(0);
    } else if (!std::strcmp(zone, "W_MESSENGER2")) {
        Messenger(1);
    } else if (!std::strcmp(zone, "W_MESSENGER3")) {
        Messenger(2);
    } else if (!std::strcmp(zone, "WD_TUTOR_COMBAT")) {
        scr_QueueConversation("TUTOR_COMBAT_START", drm_CombatTutorial, 0);
    } else if (!std::strcmp(zone, "WD_ENDBOSS")) {
        drm_EndBossIntro(0);
    } else {
        for (const auto& spot : kSpots)
            if (!std::strcmp(zone, spot.zone)) {
                drm_TutorialZone(spot.step);
                return;
            }
    }
}
