// regions/volcano/walkin.cpp — the volcano's walk-in zones, the villagers who turn the hero back,
// the trade master's welcome, the wyrm's music and the moon riddle's count.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/music.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "shell/datafile.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Reacts to the hero entering named zones on the volcano's maps. vlc_HandleWalkIn picks a handler
// by map number, and the handler compares the zone name, then changes gVolcanoState or starts a
// scene. A scene is a step routine: a call does one step and hands the routine, with the next step
// number, to a timer or to a conversation as its continuation. The villagers' common turn-back
// instead keeps its step in gVolcanoTurnBack, so it can run for one villager at a time.
VolcanoTurnBack gVolcanoTurnBack;
// Own copy of the speaker's name, so that the closing call can end the talk without reading the
// record.
char gVolcanoTurnBackSpeaker[VOLCANO_SPEAKER_SIZE];
// Zero-based: an entry of 0 is met by zone W_MOON1. The length must stay equal to MOON_STEPS.
const u8 kVolcanoMoonSequence[16] = { 0, 1, 2, 3, 0, 1, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1 };

static const char* const HERO = nullptr;
constexpr int WALK_SPEED = 150;
constexpr int MOON_STEPS = 16;
// One more than MOON_STEPS, so a solved riddle fails the range test in MoonRiddle and is never
// counted again.
constexpr int MOON_SOLVED = 17;

static const i32 kShachGuardBack[3] = { 177152, 8192, 45772 };
static const i32 kWorkerBack[3] = { 40796, 0, 173936 };
static const i32 kCandidateBack[3] = { 36802, 0, 50319 };
static const i32 kGamblerWifeBack[3] = { 91258, 0, 158576 };
static const i32 kWelcomeView[3] = { 179200, 0, 30720 };
static const i32 kGuardView[3] = { 142336, 0, 163840 };
static const i32 kGuardBack[3] = { 146432, 0, 163840 };
static const i32 kJailDoorBack[3] = { 136151, 0, 90398 };
static const i32 kTorchView[3] = { 85114, 1024, 89088 };
static const i32 kWyrmStart[3] = { 138076, 12288, 137216 };

static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
// Walk times returned by cam_WalkObject are passed in directly as delays, so a negative one is
// raised to 0 here.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }

// The heading in degrees from the object towards the point.
void vlc_FaceTowards(const char* name, const i32 point[3])
{
    const GameObject* o = obj_FindByName(name, 0);   // null: the hero
    if (!o) return;
    const i32 heading = mth_Atan2(point[2] - o->pos[2], point[0] - o->pos[0]);
    // A full turn is 4096 units, so 1024 is a quarter. A heading of 1024 gives 180 degrees and
    // 2048 gives 90 + 180 = 270. Multiplying before dividing keeps the integer division from
    // losing small angles. The sum is not folded back below 360.
    cam_TurnObject(name, (heading - 1024) * 360 / 4096 + 180);
}

void vlc_FaceHeroTowards(const i32 point[3]) { vlc_FaceTowards(HERO, point); }

// --- the turn-backs ----------------------------------------------------------------------------

void vlc_RunTurnBack(int arg)
{
    // Arguments 1 and 2 are the closing calls and leave the record alone: 1 waits a second, then 2
    // ends the talk and the cut scene.
    if (arg == 1) {
        After(vlc_RunTurnBack, 2, 1000);
        return;
    }
    if (arg == 2) {
        npc_EndTalk(gVolcanoTurnBackSpeaker);
        cam_EndCutScene();
        return;
    }
    if (arg != VLC_TURNBACK_RECORD) return;
    VolcanoTurnBack& t = gVolcanoTurnBack;
    // Refreshed on every record call. A null speaker becomes an empty string, since "%s" must not
    // be given null, and a long name is cut to fit.
    std::snprintf(gVolcanoTurnBackSpeaker, sizeof gVolcanoTurnBackSpeaker, "%s", t.speaker ? t.speaker : "");
    switch (t.step) {
    case 0:
        cam_BeginCutScene();
        cam_FollowHero();
        npc_BeginTalk(t.speaker, "NONE");
        scr_QueueConversation(t.key, vlc_RunTurnBack, -1);
        // The timer carries only the record argument, so the next step has to be stored in the
        // record. Setting the timer in this same step lets the turn and the walk go ahead while
        // the conversation runs.
        t.step = 5;
        After(vlc_RunTurnBack, VLC_TURNBACK_RECORD, 200);
        break;
    case 5:
        vlc_FaceHeroTowards(t.point);
        t.step = 10;
        After(vlc_RunTurnBack, VLC_TURNBACK_RECORD, 500);
        break;
    case 10:
        t.step = 20;
        // The walk returns its duration, which becomes the wait before step 20 stops the hero.
        After(vlc_RunTurnBack, VLC_TURNBACK_RECORD, cam_WalkObject(HERO, t.point, WALK_SPEED));
        break;
    case 20: cam_StopObject(HERO); break;
    default: break;
    }
}

static void TurnBack(const char* speaker, const char* key, const i32 point[3])
{
    // The record keeps pointers, not copies, so the strings and the point must outlive the scene;
    // the callers pass literals and static arrays.
    gVolcanoTurnBack = { speaker, key, point, 0 };
    vlc_RunTurnBack(VLC_TURNBACK_RECORD);
}

// The talk continues at step 5 when it is over, and the zone is marked done only after that. Step
// 15 has no case of its own and reaches the default, which ends the cut scene.
void vlc_RunMasterWelcome(int step)
{
    StepRoutine self = vlc_RunMasterWelcome;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kWelcomeView, 270, 45, 45);
        npc_BeginTalk("HANDELSMEISTER", "NONE");
        scr_QueueConversation("ASWELCOME_MASTER1TALK", self, 5);
        break;
    case 5:
        npc_EndTalk("HANDELSMEISTER");
        After(self, 10, 500);
        break;
    case 10:
        cam_MoveToHero(30, 30);
        trg_MarkZoneDone("W_HANDELSM");
        After(self, 15, 1500);
        break;
    default: cam_EndCutScene(); break;
    }
}

// Strictly one step after another: unlike the shared turn-back, the hero starts walking only after
// the talk has ended. The zone is not marked done here.
void vlc_RunGuardTurnBack(int step)
{
    StepRoutine self = vlc_RunGuardTurnBack;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kGuardView, 180, 30, 30);
        After(self, 5, 500);
        break;
    case 5:
        cam_TurnObject("GUARD1", 90);
        After(self, 10, 1000);
        break;
    case 10:
        npc_BeginTalk("GUARD1", "NONE");
        cam_TurnObject(HERO, 270);
        scr_QueueConversation("ASNOWAY_GUARD1TALK", self, 15);
        break;
    case 15:
        npc_EndTalk("GUARD1");
        After(self, 20, cam_WalkObject(HERO, kGuardBack, WALK_SPEED));
        break;
    case 20:
        cam_TurnObject("GUARD1", 0);
        cam_TurnObject(HERO, 0);
        cam_MoveToHero(30, 30);
        After(self, 25, 1000);
        break;
    default: cam_EndCutScene(); break;
    }
}

void vlc_RunJailDoorTurnBack(int step)
{
    StepRoutine self = vlc_RunJailDoorTurnBack;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_FollowHero();
        cam_TurnObject("GUARDJAIL", 0);
        // Two timers start together: the hero turns at 200 ms and the talk begins at 400 ms.
        After(self, 5, 200);
        After(self, 10, 400);
        break;
    case 5: vlc_FaceHeroTowards(kJailDoorBack); break;
    case 10:
        cam_MarkObject("GUARDJAIL");
        // From here two chains run side by side. Steps 20 and 30 walk and stop the hero, while the
        // conversation leads to step 40, which closes the scene through -1 and the default.
        scr_QueueConversation("ASJAIL_GUARD2TALK", self, 40);
        After(self, 20, 200);
        break;
    case 20: After(self, 30, cam_WalkObject(HERO, kJailDoorBack, WALK_SPEED)); break;
    case 30: cam_StopObject(HERO); break;
    case 40:
        cam_ClearMarks();
        cam_TurnObject("GUARDJAIL", 180);
        After(self, -1, 600);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the maps -----------------------------------------------------------------------------------

// On the village every zone is tested in turn.
static void Village(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    if (Is(zone, "WD_QH_STARTSHACH")) {
        scr_QueueConversation("!QH_STARTSHACH", nullptr, 0);
        // Clearing comes first, so that the log holds just the three entries added below.
        quest_Clear();
        quest_Add("QUESTLOG_FINDTALIS");
        quest_Add("QUESTLOG_RUINSLOC");
        quest_Add("QUESTLOG_GOTOHMEISTER");
    }
    if (Is(zone, "W_DONTLEAVE")) vlc_RunGuardTurnBack(0);
    if (Is(zone, "W_HANDELSM")) vlc_RunMasterWelcome(0);
    // Swaps the two figures once: masterMoved must be 1, and setting it to 2 keeps later visits
    // from repeating the swap.
    if (Is(zone, "W_HANDELCHANGE") && s.masterMoved == 1) {
        trg_MarkZoneDone(zone);
        scr_ShowObjects("HANDELSMEISTERAS");
        scr_HideObjects("HANDELSMEISTER");
        s.masterMoved = 2;
    }
    if (Is(zone, "W_JAILDOOR")) vlc_RunJailDoorTurnBack(0);
    if (Is(zone, "W_SHOVEL") && s.shovelSceneDone == 0) TurnBack("WORKER", "ASSHOVEL_WORKER1", kWorkerBack);
    if (Is(zone, "W_GETOUT")) TurnBack("HANDELSMEISTER2", "ASLEAVE_CANDIDATE1TALK", kCandidateBack);
    if (Is(zone, "W_STOMPON")) s.stompZone = 1;
    if (Is(zone, "W_STOMPOFF")) s.stompZone = 0;
    if (Is(zone, "W_ZOCKERWOMAN")) TurnBack("ZOCKERWOMAN", "ASGETOUT_WOMAN41TALK", kGamblerWifeBack);
}

static void PlayMapMusic()
{
    // Without a map entry or a track name nothing is started, so a caller that has just stopped
    // the music leaves silence.
    if (gCurrentMapEntry && gCurrentMapEntry->music) mus_Play(gCurrentMapEntry->music);
}

// The number after a prefix, up to three digits; 0 without one.
static int NumberAfter(const char* zone, std::size_t prefix)
{
    char digits[4] = {};
    // At most three characters go into four zeroed bytes, so the text stays terminated. "W_MOON12"
    // with prefix 6 gives 12. The name must be at least as long as the prefix, which the caller
    // has checked.
    std::strncpy(digits, zone + prefix, 3);
    return std::atoi(digits);
}

static void MoonRiddle(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    // The flag is used up by the next zone to arrive, whatever its name, because WyrmDungeon
    // passes every zone on.
    if (gVolcanoDungeon.skipNextMoonZone) {
        gVolcanoDungeon.skipNextMoonZone = 0;
        return;
    }
    if (s.moonStep > MOON_STEPS) return;
    if (Is(zone, "W_RESETMOON")) s.moonStep = 0;
    if (std::strncmp(zone, "W_MOON", 6) == 0 && s.moonStep < MOON_STEPS) {
        const int n = NumberAfter(zone, 6);
        // At moonStep 4 the sequence expects 0, so W_MOON1 moves on to 5 and any other moon zone
        // returns to 0. The wrong zone is not counted as a new first step, even if it is W_MOON1.
        s.moonStep = n - 1 == kVolcanoMoonSequence[s.moonStep] ? u8(s.moonStep + 1) : 0;
        if (s.moonStep == MOON_STEPS) {
            s.moonStep = MOON_SOLVED;
            cam_BeginCutScene();
            After(vlc_RunMoonSolved, 10, 700);
        }
    }
}

static void WyrmDungeon(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    if (Is(zone, "WD_HINTSAVE")) {
        cam_BeginCutScene();
        cam_MoveToObject(nullptr, 180, 40, 40);
        After(vlc_RunSaveHint, 11, 2000);
    } else if (Is(zone, "WD_SHOW")) {
        After(vlc_RunWyrmBreakthrough, 0, 200);
    } else if (s.wyrmMusic != 2 && Is(zone, "W_MUSICON")) {
        // While this is 2 the fast track is on: entering W_MUSICON again does not restart it, and
        // W_MUSICOFF acts only on this value.
        s.wyrmMusic = 2;
        mus_Stop();
        mus_Play("VOLCANO_FAST");
        // The body carries no name of its own: the fight record tells a living wyrm.
        if (!obj_FindByName("V_WYRM", 0) && !vlc_WyrmAlive() && s.wyrmDead == 0) crt_Create("V_WYRM", kWyrmStart, nullptr);
    } else if (s.wyrmMusic == 2 && Is(zone, "W_MUSICOFF")) {
        s.wyrmMusic = 1;
        mus_Stop();
        PlayMapMusic();
    } else if (Is(zone, "WD_WYRMTOT")) {
        s.wyrmMusic = 99;
        PlayMapMusic();
    }
    MoonRiddle(zone);
}

static void GuardianDungeon(const char* zone)
{
    VolcanoState& s = gVolcanoState;
    if (Is(zone, "W_MONOLITH_STARTFACE")) {
        // Stages up to 1 open the riddle and stages 2 and 3 bring the reminder; from 4 on the zone
        // does nothing.
        if (s.guardianStage <= 1) vlc_RunGuardianRiddle(0);
        if (s.guardianStage == 2 || s.guardianStage == 3) {
            cam_BeginCutScene();
            After(vlc_RunGuardianReminder, 10, 700);
        }
    } else if (Is(zone, "WD_D1")) {
        scr_ViewOpenObject("DOOR5");
    } else if (Is(zone, "WD_D2")) {
        scr_ViewOpenObject("DOOR6");
    } else if (Is(zone, "WD_D3")) {
        scr_ViewOpenObject("DOOR7");
    } else if (Is(zone, "W_ENDSEQ")) {
        vlc_RunFinale(0);
    }
}

void vlc_HandleWalkIn(const char* zone)
{
    // The handlers pass the name to strcmp, which must not be given null.
    if (!zone) return;
    VolcanoState& s = gVolcanoState;
    switch (gMapNumber) {
    case 1: Village(zone); break;
    case 2:
        if (Is(zone, "WD_TORZU")) {
            vlc_RunTorchDoorsClose(0);
        } else if (Is(zone, "WD_TORCHOFF")) {
            cam_BeginCutScene();
            cam_MoveTo(kTorchView, 203, 50, 30);
            // The view is held for 1200 ms before the torch scene takes over at step 10.
            After(vlc_RunTorchesOut, 10, 1200);
        }
        break;
    case 3:
        if (Is(zone, "W_RIDDLESTART"))
            s.riddleRunArmed = 1;
        else if (Is(zone, "W_RIDDLESTOP"))
            s.riddleRunArmed = 0;
        break;
    case 4: WyrmDungeon(zone); break;
    case 5:
        // The guard turns the hero back only as long as guardPassed is 0.
        if (Is(zone, "W_HANDELSMEISTERA") && s.guardPassed == 0)
            TurnBack("SHACH GUARD", "SHACHGUARD_NOBODYENTERS", kShachGuardBack);
        break;
    case 6:
        if (Is(zone, "WD_ARCAN")) {
            vlc_RunOldOneScene(0);
            quest_Add("QUESTLOG_FINDTALIS");
            quest_Add("QUESTLOG_RUINSLOC");
        }
        break;
    case 8: GuardianDungeon(zone); break;
    default: break;
    }
}
