// regions/volcano/riddles.cpp — the rewards of the dungeons' riddles: the crates of the riddle room
// start the moving platform, the moon walk opens two doors, the broken crystal lets the light in.
#include <cstdio>

#include "hero/experience.h"
#include "regions/volcano/volcano.h"
#include "shell/levelblob.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

static const i32 kPlatformView[3] = { 119562, 8192, 230748 };
static const i32 kMoonView[3] = { 94638, 8192, 76963 };

constexpr int ROOM_SPOTS = 9;
constexpr int ROOM_LOOK_EVERY = 60;
constexpr int BONUS = 7000;

static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }

// A spot whose zone the level lacks counts as filled (the count answers -1).
bool vlc_IsRiddleRoomFilled()
{
    if (++gVolcanoMechanisms.riddleRoomTick % ROOM_LOOK_EVERY != 0) return false;
    char zone[16];
    for (int n = 1; n <= ROOM_SPOTS; n++) {
        std::snprintf(zone, sizeof zone, "_ROOM1POS%d", n);
        if (trg_CountObjectsInZone(zone, otm_DRAGGABLE) == 0) return false;
    }
    return true;
}

void vlc_RunRiddlePlatform(int step)
{
    switch (step) {
    case 10:
        cam_MoveTo(kPlatformView, 302, 50, 50);
        After(vlc_RunRiddlePlatform, 20, 2000);
        break;
    case 20:
        obj_StartPlatformByName("MOVINGPLATFORM1");
        gVolcanoState.riddlePlatformDone = 1;
        After(vlc_RunRiddlePlatform, 30, 3000);
        break;
    case 30:
        cam_MoveToHero(50, 50);
        After(vlc_RunRiddlePlatform, -1, 2000);
        break;
    default:
        cam_EndCutScene();
        hero_AddExperience(-BONUS, 0);
        break;
    }
}

void vlc_RunMoonSolved(int step)
{
    switch (step) {
    case 10:
        cam_MoveTo(kMoonView, 325, 50, 50);
        After(vlc_RunMoonSolved, 15, 1700);
        After(vlc_RunMoonSolved, 20, 2800);
        break;
    case 15:
        scr_ViewOpenObject("DOOR1");
        scr_ViewOpenObject("DOOR2");
        break;
    case 20:
        cam_MoveToHero(50, 50);
        After(vlc_RunMoonSolved, 30, 2000);
        break;
    case 30: scr_QueueConversation("QH_FOUNDIT", vlc_RunMoonSolved, -1); break;
    default:
        cam_EndCutScene();
        hero_AddExperience(-BONUS, 0);
        break;
    }
}

// The crystal's own removal hook runs after the light's, on the same object.
void vlc_OnRiddleCrystalRemoved(GameObject* crystal)
{
    lev_ApplyCellPatch("RIDDLELIGHT");
    gVolcanoState.lightRiddleSolved = 1;
    if (ObjectCallback own = gVolcanoDungeon.crystalRemovalHook) own(crystal);
}
