// regions/ruins/finale.cpp — the end of the game in the crystal room: Dagomar's last words before he
// turns into the Old One, and the plasma machine's shot that leads to the closing movie and the
// credits of the start menu.
#include "audio/movie.h"
#include "audio/music.h"
#include "regions/ruins/ruins.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/verbs.h"

static const char* const HERO = nullptr;
static const char* const DAGOMAR = "DAGOMAR";
static const char* const PLASMA = "RM PLASMA";
static const i32 kTalkCamera[3] = { 17408, 2560, 31744 };
constexpr int END_MS = 8000;
constexpr u32 mode_CREDITS = mode_ATTRACT | mode_STARTMENU;

static void Say(const char* key, StepRoutine routine, int step) { scr_QueueConversation(key, routine, step); }

// Dagomar and the hero in turn, each line with the camera on its speaker.
static const struct {
    bool dagomar;
    const char* line;
} kFinalLines[6] = {
    { true, "!ASFINAL_DAGOMAR1" }, { false, "ASFINAL_QH1" },     { true, "!ASFINAL_DAGOMAR2" },
    { false, "!ASFINAL_QH2" },     { true, "ASFINAL_DAGOMAR3" }, { false, "ASFINAL_QH3" },
};

void rui_RunFinalTalk(int step)
{
    const StepRoutine self = rui_RunFinalTalk;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        scr_ShowObjects(DAGOMAR);
        cam_SetObjectYaw(DAGOMAR, 180);
        cam_MoveTo(kTalkCamera, 90, 40, 40);
        tim_Add(self, 2500, 1);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        const auto& l = kFinalLines[step - 1];
        cam_MoveToObject(l.dagomar ? DAGOMAR : HERO, l.dagomar ? 45 : 135, 140, 140);
        Say(l.line, self, step + 1);
        break;
    }
    case 7:
        cam_MoveToHero(40, 40);
        tim_Add(self, 1500, 8);
        break;
    default: {
        cam_EndCutScene();
        GameObject* dagomar = obj_FindByName(DAGOMAR, 0);
        scr_HideObjects(DAGOMAR);
        if (dagomar) {
            const i32 at[3] = { dagomar->pos[0], dagomar->pos[1], dagomar->pos[2] };
            crt_CreateUntracked("R_ASQOLDONE_ENEMY", at, "STAND");
        }
        app_SetSaveAllowed(1);
        Say("SAVE_HINT", rui_AnswerSaveHint, -5);   // a question: yes 5, no -5
        gRuinsState.finalTalkDone = 1;
        mus_Play("OLD_ONES_FIGHT_II");
        break;
    }
    }
}

void rui_RunEndSequence(int step)
{
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveToObject(PLASMA, 180, 50, 30);
        tim_Add(rui_RunEndSequence, 2400, 1);
        break;
    case 1:
        rui_StartPlasma(PLASMA);   // a missing machine only loses its start and sound
        tim_Add(rui_RunEndSequence, END_MS, 2);
        break;
    case 2:
        mov_Request("OUTRO", 0);
        gGameMode = mode_CREDITS;
        app_ForceMapChange();
        break;
    default: break;
    }
}
