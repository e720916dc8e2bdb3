// regions/steamtown/switchhouse.cpp — the dark switch house: its light switch, the switchman it wakes
// and his walk to the switch and home, the scene in which he throws the hero out and the one in which
// the hero finds him asleep; and the hovering ghost of the hero's grandmother.
#include <cstring>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/motion.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

static const char* const HERO = nullptr;
static const char* const SWITCHMAN = "ST_SWITCHMAN";
static const char* const SWITCH = "ST SWITCH";
static const char* const SWITCH_ZONE = "E_SWITCHHAUS2";
static const i32 kSwitchNode[2] = { 38912, 22528 };   // the node he turns back towards at the switch

static SteamTownState& State() { return gSteamTownState; }
static void After(int step, int ms) { tim_Add(stm_RunSwitchmanScene, ms > 0 ? ms : 0, step); }
static void Say(const char* key, int step) { scr_QueueConversation(key, stm_RunSwitchmanScene, step); }

static void LightStep(u8 on)
{
    State().switchLightOn = on;
    stm_FadeSwitchLight(0);
}

void stm_UseLightSwitch(const char*)
{
    obj_ToggleAllByName(SWITCH);
    trg_MarkZoneDone(SWITCH_ZONE);
    if (obj_IsSwitchOnByName(SWITCH)) {
        LightStep(1);
        npc_SetMode(SWITCHMAN, 1);
    } else {
        LightStep(0);
    }
}

void stm_WatchSwitchman()
{
    SteamTownState& s = State();
    switch (npc_GetMode(SWITCHMAN)) {
    case 7:
        if (s.switchmanNoticed) break;
        s.switchmanNoticed = 1;
        stm_RunSwitchmanScene(0);
        break;
    case 3:
        obj_CloseAllByName(SWITCH);
        LightStep(0);
        npc_SetMode(SWITCHMAN, 4);
        break;
    case 0: trg_ResetZone(SWITCH_ZONE); break;
    default: break;
    }
}

void stm_RunSwitchmanScene(int step)
{
    SteamTownState& s = State();
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveToObject(SWITCHMAN, 25, 40, 40);
        After(1, 2000);
        break;
    case 1:
        npc_BeginTalk(SWITCHMAN, nullptr);
        Say("ASFULO_NOTICEDQH", 2);
        break;
    case 2:
        npc_EndTalk(SWITCHMAN);
        cam_ChaseObject(SWITCHMAN);
        cam_FaceObject(HERO, SWITCHMAN);
        cam_TurnBehindHero(60);
        After(3, cam_WalkObjectToHero(SWITCHMAN, 120) + 200);
        break;
    case 3:
        npc_BeginTalk(SWITCHMAN, nullptr);
        if (inv_GetCount("Q_OILCAN") > 0) {
            s.story &= ~stf_OILCAN_CARRIED;
            Say("ASFULO_KICKSQH2", 4);
        } else {
            Say("ASFULO_KICKSQH1", 4);
        }
        break;
    case 4:
        npc_EndTalk(SWITCHMAN);
        cam_EndCutScene();
        s.switchLightOn = 0;
        s.switchLight = 0;
        s.switchmanNoticed = 0;
        obj_CloseNowAllByName(SWITCH);
        scr_TravelTo(2, s.townPhase == 1 ? 12 : 8, 8, 0, 0);
        break;
    case 10:
        cam_BeginCutScene();
        cam_MoveToObject(SWITCHMAN, 0, 40, 40);
        After(11, 2000);
        break;
    case 11: Say("ASFULO_SLEEPING", 12); break;
    case 12:
        cam_MoveToHero(40, 40);
        After(13, 2000);
        break;
    case 13: cam_EndCutScene(); break;
    default: break;
    }
}

// The sleeping switchman is shown once per visit to the region.
void stm_FindSleepingSwitchman(const char*)
{
    SteamTownState& s = State();
    if (s.story & stf_SWITCHMAN_SEEN) return;
    stm_RunSwitchmanScene(10);
    s.story |= stf_SWITCHMAN_SEEN;
}

// --- the townsfolk's own behaviours ----------------------------------------------------------

constexpr int SIGHT_HALF_ANGLE = 550;
constexpr int SIGHT_RANGE = 10240;
constexpr int TURN_RATE = 32;

static void FollowHisPath(GameObject* npc, NpcArea& n)
{
    npc_FollowPath(npc);
    if (n.mode == 2 && n.pathDirection == 1 && n.walkTarget[0] == kSwitchNode[0] && n.walkTarget[2] == kSwitchNode[1])
        n.mode = 3;
    else if (n.mode == 5 && n.pathDirection == 0)
        n.mode = 0;
}

void stm_UpdateSwitchman(GameObject* npc)
{
    NpcArea& n = npc->area.npc;
    if (n.mode == 7) return;
    if (gGameMode != mode_PLAY && gGameMode != mode_SEQUENCE) {
        npc->speed = 0;
        npc_UpdateAnim(npc);
        return;
    }
    if (npc_CanSeeHero(npc, SIGHT_HALF_ANGLE, SIGHT_RANGE)) n.mode = 6;
    switch (n.mode) {
    case 0:
        npc->yaw = 2048;
        npc->speed = 0;
        break;
    case 1: {
        const int node = ai_FindNearestWaypoint(npc->pos, n.walkTarget);
        if (node >= 0) {
            n.pathNode = &gWaypoints[node];
            n.pathIndex = u16(node);
        }
        n.mode = 2;
        break;
    }
    case 2:
    case 5: FollowHisPath(npc, n); break;
    case 3: npc->speed = 0; break;
    case 4:
        if (!obj_TurnTowards(npc, ai_GetHeading(npc->pos, n.walkTarget), TURN_RATE)) n.mode = 5;
        break;
    case 6:
        npc->speed = 0;
        n.mode = 7;
        break;
    default: break;
    }
    npc_UpdateAnim(npc);
}

void stm_UpdateGrannyGhost(GameObject* npc)
{
    if (npc->area.npc.mode != 2)
        npc->pos[1] = obj_GetTerrainHeight(npc->pos[0], npc->pos[2], 1) + 1024 + ang_Sin(i32(gWorldClock & 4095)) / 16;
    if (gTalkPartner == npc && gTalkMarker)
        for (int k = 0; k < 3; k++) gTalkMarker->pos[k] = npc->pos[k];
}
