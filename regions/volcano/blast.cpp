// regions/volcano/blast.cpp — the worker blows the wall by the boiler and bursts the pipe behind it,
// the boiler's steam dies away and two grandpas complain; the hero mends the pipe with the flat
// bucket and the boiler steams again.
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "regions/volcano/volcano.h"
#include "shell/levelblob.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Plays two cut scenes as step routines: the worker's blast, which cuts the boiler's steam, and
// the hero's repair, which brings it back. Each step does one beat and books the next through
// After or as the follow-up of a conversation, until a step without a case ends the scene. Both
// work on gVolcanoSteam and gVolcanoState: the blast stores the broken pipe's plume that the
// repair removes, so the blast has to come first. A null name stands for the hero.
static const char* const HERO = nullptr;
static const char* const WORKER = "WORKER";
static const char* const GRANDPA = "GRANDPA";
static const char* const GRANDPA_AS = "GRANDPA_AS";

static const i32 kBlastView[3] = { 37683, 0, 172032 };   // W1, the far end of the blast corridor
static const i32 kSafePoint[3] = { 40960, 0, 169984 };
static const i32 kWallView[3] = { 34816, 0, 184320 };
static const i32 kWorkerThrows[3] = { 36864, 0, 180224 };
static const i32 kWorkerRuns[3] = { 38912, 0, 169984 };
static const i32 kBoilerView[3] = { 38912, 0, 110592 };
static const i32 kWorkerAtPipe[3] = { 36864, 0, 182272 };
static const i32 kGrandpaStop[3] = { 38912, 0, 176128 };
static const i32 kHeroAtPipe[3] = { 36864, 0, 178176 };
static const i32 kGrandpaArrives[3] = { 45056, 0, 175288 };
static const i32 kStreetView[3] = { 40960, 0, 176128 };
static const i32 kStreetEnd[3] = { 52162, 0, 174284 };
static const i32 kLastView[3] = { 44154, 0, 171069 };
static const i32 kPipeView[3] = { 39936, 0, 177152 };
static const i32 kCorridorStart[2] = { 31580, 171008 };   // x, z

constexpr i32 CORRIDOR_HALF_WIDTH = 1433;
constexpr u16 SHOVEL_REACH = 819;
constexpr int BOMB_FUSE = 4;
constexpr int SMOKE_PASS_MS = 100;
// Taken from each plume every 100 ms. A base scale of 100 needs 50 passes, so such smoke is gone
// after about five seconds.
constexpr u16 SMOKE_BASE_STEP = 2;
constexpr i16 SMOKE_RANGE_STEP = 8;
constexpr int BOILER_PLUMES = 4;

// Takes the step before the delay, the other way round from tim_Add. A negative delay becomes 0,
// so a walk's result can be passed straight in.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static int Walk(const char* name, const i32 to[3], int speed) { return cam_WalkObject(name, to, speed); }
static void Remove(GameObject* o)
{
    if (o) o->flagsA |= ofa_REMOVED;
}

// Two span tests make a rectangle on the ground: one across, between the points half a width to
// either side of a, and one along, from a to b. Height is not looked at. Without a hero the answer
// is false.
bool vlc_IsHeroInCorridor(i32 ax, i32 az, i32 bx, i32 bz, i32 halfWidth)
{
    const GameObject* hero = gHeroObject;
    if (!hero) return false;
    const i32 hx = hero->pos[0], hz = hero->pos[2];
    const SteamPlanePoint s1 = stm_OffsetSideways(halfWidth, 1, ax, az, bx, bz);
    const SteamPlanePoint s0 = stm_OffsetSideways(halfWidth, 0, ax, az, bx, bz);
    return stm_IsWithinSpan(hx, hz, s1.x, s1.z, s0.x, s0.z) && stm_IsWithinSpan(hx, hz, ax, az, bx, bz);
}

static bool HeroInBlastCorridor()
{
    return vlc_IsHeroInCorridor(kCorridorStart[0], kCorridorStart[1], kBlastView[0], kBlastView[2],
                                CORRIDOR_HALF_WIDTH);
}

// Stops at zero where a plain subtraction would wrap: 1 less 2 gives 0, not 65535. The smoke's end
// is recognised by a base of exactly 0, so odd values must land there too.
static u16 Less(u16 v, u16 by) { return u16(v > by ? v - by : 0); }

// One pass of the fading smoke, which books itself again until the fourth plume's base scale is 0.
// The first slot tells whether there is anything to fade; gaps further on are skipped. The
// argument is there for the timer and is not used.
void vlc_ShrinkSmoke(int)
{
    VolcanoSteam& v = gVolcanoSteam;
    if (v.plumes[0]) {
        for (int i = 0; i < BOILER_PLUMES; i++) {
            GameObject* o = v.plumes[i];
            if (!o || !o->visual.emitter) continue;
            SpriteEmitter* e = o->visual.emitter;
            e->scaleBase = Less(e->scaleBase, SMOKE_BASE_STEP);
            e->scaleRange = i16(e->scaleRange > SMOKE_RANGE_STEP ? e->scaleRange - SMOKE_RANGE_STEP : 0);
        }
        const GameObject* last = v.plumes[BOILER_PLUMES - 1];
        // A list without its fourth plume has nothing left to wait for.
        if (!last || !last->visual.emitter || last->visual.emitter->scaleBase == 0) {
            // The slots are cleared along with the objects, so nothing here touches a removed
            // plume and a further call finds the first slot empty.
            for (int i = 0; i < BOILER_PLUMES; i++) {
                Remove(v.plumes[i]);
                v.plumes[i] = nullptr;
            }
        } else {
            tim_Add(vlc_ShrinkSmoke, SMOKE_PASS_MS, 0);
        }
    }
    v.plumeCount = 0;
}

// The bomb bursts the wall and the pipe: the explosion and the pipe's plume, each when it could be made.
static void BurstWall()
{
    lev_ApplyCellPatch("TNTWALL");
    lev_ApplyCellPatch("ROHR");
    if (GameObject* blast = obj_SpawnExplosion(kVolcanoBrokenPipe, 3, 3)) blast->flagsA |= ofa_CUTSCENE;
    // Kept for vlc_RunPipeRepair, which removes this plume. Steam number 1, raised below, goes
    // with the pipe and is lowered there too; number 0 goes with the boiler.
    gVolcanoSteam.brokenPipeSteam = vlc_CreateSteamPlume(kVolcanoBrokenPipe);
    vlc_RaiseSteam(1);
    cam_TurnObject(WORKER, 180);
    gVolcanoState.wallBlown = 1;
}

// The blast scene, one step for each call. Some steps book two timers, and a branch such as 12 or
// 35 books nothing more, so the scene goes on through the other. When changing a delay, check what
// the parallel branch is doing at that time. A step that books no successor on the main branch
// would leave the cut scene open.
void vlc_RunWorkerBlast(int step)
{
    StepRoutine self = vlc_RunWorkerBlast;
    VolcanoState& s = gVolcanoState;
    switch (step) {
    // Gives the camera back and ends the scene without setting shovelSceneDone, which the default
    // step does.
    case -5:
        cam_MoveToHero(30, 30);
        cam_EndCutScene();
        break;
    case 0:
        if (GameObject* shovel = obj_FindByName("VS SCHAUFEL", 0)) shovel->radius = shovel->height = SHOVEL_REACH;
        s.workerState = 3;
        trg_MarkZoneDone("W_SHOVEL");
        trg_MarkZoneDone("E_BOMBWALL");
        quest_Add("QUESTLOG_FIXPIPE");
        cam_BeginCutScene();
        cam_MoveTo(kBlastView, 90, 30, 30);
        After(self, 5, 800);
        break;
    case 5:
        cam_TurnObject(HERO, 55);
        After(self, 10, 500);
        break;
    case 10:
        // A hero in the bomb's way waits before he steps aside; one clear of it goes at once.
        if (HeroInBlastCorridor()) {
            // The camera's step 15 comes first, after 100 ms, so the hero is seen at the wall
            // while he waits two seconds and then walks off. In the other branch the camera waits
            // until he has arrived and turned.
            After(self, 11, 2000);
            After(self, 15, 100);
        } else {
            const int d = Walk(HERO, kSafePoint, 150);
            After(self, 12, d);
            After(self, 15, d + 300);
        }
        break;
    case 11: After(self, 12, Walk(HERO, kSafePoint, 150) + 200); break;
    case 12: cam_TurnObject(HERO, 220); break;
    case 15:
        cam_MoveTo(kWallView, 143, 30, 30);
        After(self, 20, 500);
        break;
    case 20: After(self, 25, Walk(WORKER, kWorkerThrows, 150)); break;
    case 25:
        cam_ThrowBomb(WORKER, BOMB_FUSE);
        After(self, 30, 100);
        // The wall bursts by this timer and not through the bomb itself, so the delay and
        // BOMB_FUSE have to be tuned together. The worker turns after 100 ms and runs 300 ms
        // later, which leaves him nearly two seconds.
        After(self, 40, 2350);
        break;
    case 30:
        cam_TurnObject(WORKER, 0);
        After(self, 35, 300);
        break;
    case 35: Walk(WORKER, kWorkerRuns, 300); break;
    case 40:
        BurstWall();
        After(self, 45, 2000);
        break;
    case 45:
        cam_MoveTo(kBoilerView, 45, 60, 60);
        After(self, 46, 2000);
        break;
    case 46:
        if (gVolcanoSteam.plumes[0]) vlc_ShrinkSmoke(0);
        // Needed for a boiler without a first plume, where vlc_ShrinkSmoke is not called and so
        // cannot reset the count.
        gVolcanoSteam.plumeCount = 0;
        vlc_LowerSteam(0);
        s.steamCut = 1;
        After(self, 47, 3000);
        break;
    case 47:
        cam_TurnObject(GRANDPA, 160);
        After(self, 48, 1000);
        break;
    case 48:
        npc_BeginTalk(GRANDPA, "NONE");
        // The next step is handed to the conversation and not to a timer, so the scene waits for
        // the talk to end, however long that takes. The talk begun here is closed at the start of
        // that step.
        scr_QueueConversation("ASWORKER_GRANDPA1TALK", self, 49);
        break;
    case 49:
        npc_EndTalk(GRANDPA);
        // The worker is put at the pipe, not walked there, before the camera leaves the boiler for
        // the wall.
        cam_PlaceObject(WORKER, kWorkerAtPipe);
        cam_SetObjectYaw(WORKER, 190);
        cam_MoveTo(kWallView, 143, 30, 30);
        After(self, 50, 1300);
        break;
    case 50:
        npc_BeginTalk(WORKER, "NONE");
        scr_QueueConversation("ASWORKER_WORKER2TALK", self, 55);
        break;
    case 55:
        npc_EndTalk(WORKER);
        cam_TurnObject(WORKER, 25);
        After(self, 60, 500);
        break;
    case 60:
        npc_BeginTalk(WORKER, "NONE");
        scr_QueueConversation("!ASWORKER_WORKER3TALK", self, 65);
        break;
    case 65:
        npc_EndTalk(WORKER);
        cam_MoveTo(kGrandpaStop, 350, 30, 30);
        After(self, 70, 1000);
        break;
    case 70: After(self, 75, Walk(HERO, kHeroAtPipe, 150)); break;
    case 75:
        npc_BeginTalk(HERO, WORKER);
        scr_QueueConversation("ASWORKER_QH1TALK", self, 80);
        break;
    case 80: {
        npc_EndTalk(HERO);
        scr_ShowObjects(GRANDPA_AS);
        // The walking time is also the wait for the next step, so the talk begins when the grandpa
        // has arrived.
        const int d = Walk(GRANDPA_AS, kGrandpaArrives, 150);
        cam_MoveTo(kStreetView, 277, 60, 60);
        After(self, 85, d);
        break;
    }
    case 85:
        cam_TurnObject(HERO, 73);
        npc_BeginTalk(GRANDPA_AS, WORKER);
        scr_QueueConversation("ASWORKER_GRANDPA2TALK", self, 90);
        break;
    case 90:
        npc_EndTalk(GRANDPA_AS);
        After(self, 95, 500);
        break;
    case 95:
        npc_BeginTalk(WORKER, GRANDPA_AS);
        scr_QueueConversation("ASWORKER_WORKER4TALK", self, 100);
        break;
    case 100: {
        npc_EndTalk(WORKER);
        const int d = Walk(GRANDPA_AS, kGrandpaStop, 100);
        After(self, 105, d);
        // Half the walking time: the camera moves once while the grandpa is still on his way.
        After(self, 101, d / 2);
        break;
    }
    case 101: cam_MoveTo(kStreetView, 305, 60, 160); break;
    case 105:
        // From here on the speaker is marked for the camera instead of opening a talk. Each mark
        // is cleared in the step after its line, before the next speaker gets his.
        cam_MarkObject(GRANDPA_AS);
        cam_StopObject(GRANDPA_AS);
        cam_TurnObject(GRANDPA_AS, 225);
        scr_QueueConversation("ASWORKER_GRANDPA3TALK", self, 110);
        break;
    case 110:
        cam_ClearMarks();
        After(self, 115, 500);
        break;
    case 115:
        cam_MarkObject(HERO);
        scr_QueueConversation("ASWORKER_QH2TALK", self, 120);
        break;
    case 120:
        cam_ClearMarks();
        After(self, 125, 500);
        break;
    case 125:
        cam_MarkObject(GRANDPA_AS);
        scr_QueueConversation("ASWORKER_GRANDPA4TALK", self, 130);
        break;
    case 130:
        cam_ClearMarks();
        cam_MoveTo(kGrandpaStop, 92, 60, 60);
        After(self, 135, 500);
        break;
    case 135:
        cam_TurnObject(GRANDPA_AS, 75);
        After(self, 140, 500);
        break;
    case 140: After(self, 145, Walk(GRANDPA_AS, kStreetEnd, 100)); break;
    case 145:
        // Hidden once he has walked out of the street; the repair scene shows the same object
        // again.
        scr_HideObjects(GRANDPA_AS);
        After(self, 150, 200);
        break;
    case 150:
        cam_MoveTo(kLastView, 333, 100, 50);
        After(self, 160, 800);
        break;
    case 160:
        npc_BeginTalk(WORKER, nullptr);
        scr_QueueConversation("ASWORKER_WORKER5TALK", self, 170);
        break;
    case 170: After(self, 171, 1000); break;
    case 171:
        npc_EndTalk(WORKER);
        vlc_FaceHeroTowards(kLastView);
        After(self, 200, 400);
        break;
    case 200:
        cam_MoveToHero(60, 60);
        // Step -1 has no case and so reaches the default, which ends the scene and sets
        // shovelSceneDone.
        After(self, -1, 2500);
        break;
    default:
        cam_EndCutScene();
        s.shovelSceneDone = 1;
        break;
    }
}

// The repair scene, started by the hero at the broken pipe once he has the flat bucket. It undoes
// the blast's steam: the pipe's plume goes, the boiler's four come back and steamCut is cleared.
// The caller has already set pipeRepaired, so nothing here needs to record that the scene is over.
void vlc_RunPipeRepair(int step)
{
    StepRoutine self = vlc_RunPipeRepair;
    VolcanoSteam& v = gVolcanoSteam;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kWorkerAtPipe, 127, 40, 40);
        After(self, 10, 1000);
        break;
    case 10:
        // Remove accepts null, so a plume that could not be made does not stop the repair.
        // Clearing the pointer keeps the removed object from being used again.
        Remove(v.brokenPipeSteam);
        v.brokenPipeSteam = nullptr;
        vlc_LowerSteam(1);
        lev_ApplyCellPatch("ROHR");
        lev_ApplyCellPatch("ROHR2");
        inv_RemoveItem("Q_EIMERP", 1);
        After(self, 20, 500);
        break;
    case 20:
        cam_MoveTo(kBoilerView, 45, 60, 60);
        // Step 25 books nothing itself; the scene goes on through step 30, a second later.
        After(self, 25, 1000);
        After(self, 30, 2000);
        break;
    case 25:
        // The plumes return one by one in the order 0, 1, 3, 2, at 1, 2, 2.5 and 3 seconds after
        // the camera turned to the boiler.
        vlc_AddSteamPlume(kVolcanoBoilerPlumes[0]);
        vlc_RaiseSteam(0);
        gVolcanoState.steamCut = 0;
        break;
    case 30:
        // Hero and worker are put in their places while the camera is still on the boiler; it
        // returns to the pipe in step 60.
        cam_PlaceObject(HERO, kHeroAtPipe);
        cam_SetObjectYaw(HERO, 190);
        cam_SetObjectYaw(WORKER, 0);
        vlc_AddSteamPlume(kVolcanoBoilerPlumes[1]);
        After(self, 40, 500);
        break;
    case 40:
        vlc_AddSteamPlume(kVolcanoBoilerPlumes[3]);
        After(self, 50, 500);
        break;
    case 50:
        vlc_AddSteamPlume(kVolcanoBoilerPlumes[2]);
        After(self, 60, 2400);
        break;
    case 60:
        cam_MoveTo(kPipeView, 288, 60, 60);
        After(self, 70, 1000);
        break;
    case 70:
        cam_MarkObject(WORKER);
        scr_QueueConversation("ASPIPE_WORKER1TALK", self, 80);
        break;
    case 80:
        cam_ClearMarks();
        After(self, 90, 800);
        break;
    case 90:
        cam_TurnObject(HERO, 71);
        After(self, 100, 200);
        break;
    case 100:
        cam_TurnObject(WORKER, 53);
        After(self, 110, 300);
        break;
    case 110:
        scr_ShowObjects(GRANDPA_AS);
        After(self, 120, Walk(GRANDPA_AS, kGrandpaArrives, 180));
        break;
    case 120:
        cam_StopObject(GRANDPA_AS);
        cam_MarkObject(GRANDPA_AS);
        scr_QueueConversation("ASPIPE_GRANDPA1TALK", self, 130);
        break;
    case 130:
        cam_ClearMarks();
        After(self, 140, Walk(GRANDPA_AS, kGrandpaStop, 150));
        // The hero turns 200 ms into the grandpa's walk; that step books nothing, and the scene
        // goes on when the walk ends.
        After(self, 135, 200);
        break;
    case 135: cam_TurnObject(HERO, 45); break;
    case 140:
        cam_StopObject(GRANDPA_AS);
        cam_TurnObject(GRANDPA_AS, 226);
        After(self, 150, 400);
        break;
    case 150:
        // The grandpa's reward is also what the first barter trader takes, so it opens the chain
        // of swaps.
        inv_AddItem("H_MET", 1);
        After(self, 160, 1500);
        break;
    case 160:
        cam_TurnObject(GRANDPA_AS, 84);
        cam_MoveTo(kPipeView, 117, 40, 40);
        After(self, 170, 800);
        break;
    case 170: After(self, 180, Walk(GRANDPA_AS, kGrandpaArrives, 150)); break;
    case 180:
        cam_StopObject(GRANDPA_AS);
        cam_TurnObject(GRANDPA_AS, 73);
        After(self, 190, 50);
        break;
    case 190:
        After(self, 195, Walk(GRANDPA_AS, kStreetEnd, 150));
        // The worker sets off 100 ms after the grandpa, without waiting for him to be hidden in
        // step 195, so the two leave one behind the other.
        After(self, 200, 100);
        break;
    case 195:
        cam_StopObject(GRANDPA_AS);
        scr_HideObjects(GRANDPA_AS);
        break;
    case 200: After(self, 210, Walk(WORKER, kGrandpaArrives, 150)); break;
    case 210:
        cam_StopObject(WORKER);
        cam_TurnObject(WORKER, 73);
        After(self, 215, 160);
        After(self, 220, 300);
        break;
    case 215: cam_MoveToHero(30, 30); break;
    case 220: After(self, 230, Walk(WORKER, kStreetEnd, 150)); break;
    case 230:
        cam_StopObject(WORKER);
        scr_HideObjects(WORKER);
        After(self, -1, 500);
        break;
    default: cam_EndCutScene(); break;
    }
}
