// regions/tower/talk.cpp — the tower's talk partners on the mountain path, and the bully's two
// scenes: his cry for help and his thanks once the snow creatures round him are gone.
#include <cstring>

#include "hero/experience.h"
#include "regions/tower/tower.h"
#include "shell/datafile.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"

// Answers talk on the mountain path and plays the bully's two scenes. Each scene is a routine
// called again with a step number: a step starts its action and then books the next one, either
// after a delay through tim_Add or by handing itself to a conversation as the follow-up. The
// bully's state in the story block is set at a scene's first step, so the map's next entry knows
// how far he got.
static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

void twr_HandleTalk(const char* name)
{
    // The names belong to map 13; elsewhere, or without a name, the call does nothing.
    if (!name || gMapNumber != 13) return;
    if (Is(name, "TALIS")) {
        scr_QueueConversation("TALIS_SAVEGOTHOS", nullptr, 0);
    } else if (Is(name, "BULLY")) {
        // Creatures left, or no zone to count them in (-1): he only begs the hero to go on.
        if (trg_CountObjectsInZone("_ENEMYCOUNT1", otm_CREATURE | otm_KNOCKALL) != 0)
            scr_QueueConversation("BULLY_AWAY", nullptr, 0);
        else
            twr_RunBullyThanks(0);
    }
}

void twr_RunBullyCry(int step)
{
    const StepRoutine self = twr_RunBullyCry;
    switch (step) {
    case 0:
        npc_SetMode("BULLY", 0);
        gTowerState.bullyState = 1;
        cam_BeginCutScene();
        tim_Add(self, 500, 1);
        break;
    case 1:
        scr_QueueConversation("ASBULLY_CRY", nullptr, 0);
        cam_MoveToObject("BULLY", 45, 90, 75);
        tim_Add(self, 2500, 2);
        break;
    case 2: scr_QueueConversation("ASBULLY_GOAWAY", self, 3); break;
    case 3:
        cam_MoveToHero(90, 75);
        tim_Add(self, 2500, 4);
        break;
    case 4: scr_QueueConversation("ASBULLY_GOHELP", self, 5); break;
    case 5:
        cam_EndCutScene();
        // Step 6 has no case and falls to default, which ends the chain.
        tim_Add(self, 500, 6);
        break;
    default: break;
    }
}

static const i32 kHeroBeforeBully[3] = { 67584, 0, 28672 };
static const i32 kBullyAway[3] = { 70656, 0, 47104 };

// A speaker's mark, then his line.
static void Line(const char* speaker, const char* key, int next)
{
    // Old marks go first, so only the present speaker is marked. Null stands for the hero.
    cam_ClearMarks();
    cam_MarkObject(speaker);
    scr_QueueConversation(key, twr_RunBullyThanks, next);
}

void twr_RunBullyThanks(int step)
{
    const StepRoutine self = twr_RunBullyThanks;
    switch (step) {
    case 0:
        gTowerState.bullyState = 2;
        cam_BeginCutScene();
        npc_SetMode("BULLY", 1);
        tim_Add(self, 500, 1);
        break;
    case 1: {
        cam_MoveToObject("BULLY", 45, 90, 75);
        const int ms = cam_WalkObject(nullptr, kHeroBeforeBully, 90) + 250;
        // Waits for the walk and a quarter second more, but at least 2 s for the camera: a walk of
        // 1200 ms gives 2000, one of 3000 gives 3250.
        tim_Add(self, ms < 2000 ? 2000 : ms, 2);
        break;
    }
    case 2:
        npc_StartTalkAnim("BULLY");
        tim_Add(self, 500, 3);
        break;
    case 3:
        cam_TurnObject(nullptr, 315);
        tim_Add(self, 250, 4);
        break;
    case 4: Line("BULLY", "ASBULLY_1TALK", 5); break;
    case 5: Line(nullptr, "ASBULLY_QH1TALK", 6); break;
    case 6: Line("BULLY", "ASBULLY_2TALK", 7); break;
    case 7: Line(nullptr, "ASBULLY_QH2TALK", 8); break;
    case 8: Line("BULLY", "!ASBULLY_3TALK", 9); break;
    case 9:
        cam_ClearMarks();
        hero_AddExperience(-10000, 0);
        tim_Add(self, 1000, 10);
        break;
    case 10:
        cam_MarkObject("BULLY");
        scr_QueueConversation("ASBULLY_LTALK", self, 11);
        break;
    case 11:
        cam_ClearMarks();
        tim_Add(self, 500, 12);
        break;
    case 12: {
        // Two strands: the hero looks after him while he walks off.
        npc_SetMode("BULLY", 3);
        const int ms = cam_WalkObjectNoStop("BULLY", kBullyAway, 120);
        tim_Add(self, ms + 500, 14);
        // Booked beside step 14, not before it: for a walk of 4000 ms, step 13 comes after 1062 ms
        // and step 14 after 4500.
        tim_Add(self, (ms + 250) / 4, 13);
        break;
    }
    case 13:
        // Books no successor; the scene goes on through step 14 alone.
        cam_TurnObject(nullptr, 160);
        cam_MoveToObject(nullptr, 110, 90, 75);
        break;
    case 14:
        // Hidden only after the walk time and half a second have passed, so he does not vanish in
        // mid-stride.
        scr_HideObjects("BULLY");
        tim_Add(self, 500, 15);
        break;
    case 15:
        quest_AddDone("QUESTLOG_HELPBULLY");
        cam_EndCutScene();
        tim_Add(self, 500, 16);
        break;
    default: break;
    }
}
