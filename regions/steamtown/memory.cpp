// regions/steamtown/memory.cpp — the engine yard's hopping game: the girl shows a run of fields, the
// hero jumps them after her; three runs won and her friend breaks the scrapyard fence open. Also the
// debris rocks that this and the town's other sequences throw.
#include <cstring>

#include "audio/sound.h"
#include "foundation/random.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "render/anim.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Plays a game of repeating a shown walk, written as numbered steps of stm_RunMemoryGame. Each
// step starts a walk, a camera move or a talk and leaves the next one to a timer or to the end of
// a conversation. Step 33 hands over to the player; from then on stm_JudgeMemoryField checks the
// zones he enters until a run is won or a fault is made. The shared memoryGame value says where
// things stand: 0 not yet played, 1 between tries, 2 being judged, 3 won. The rock routines at the
// end are independent of the game.
int gSteamKidAnswerYes, gSteamKidAnswerNo;

static const char* const HERO = nullptr;
static const char* const GIRL = "STEAMER_GIRL1";
static const char* const BOY = "STEAMER_BOY1";

// Field numbers in the order they are hopped. A shorter run is the beginning of the same walk:
// three fields are 3, 4, 5. Field 3 comes twice, so progress is kept as a place in this list, not
// as a field.
static const u8 kWalk[MEMORY_WALK] = { 3, 4, 5, 6, 2, 3, 1 };
// Entry 0 is the girl's own place, to which step 16 brings her back; entries 1 to 6 are the fields
// by number.
static const i32 kFields[7][3] = {
    { 83968, 2048, 147456 }, { 92160, 2048, 154624 }, { 89497, 2048, 154624 }, { 86630, 2048, 154624 },
    { 86630, 2048, 157696 }, { 86630, 2048, 151552 }, { 83968, 2048, 154624 },
};
static const i32 kHeroWait[3] = { 90112, 2048, 147456 };
static const i32 kBoyGoal[3] = { 82944, 0, 168550 };
static const i32 kFence[3] = { 81920, 2048, 167936 };
static const i32 kHeroView[3] = { 78848, 2048, 166912 };
static const char* const kFieldZones[6] = { "W_FIELD1", "W_FIELD2", "W_FIELD3", "W_FIELD4", "W_FIELD5", "W_FIELD6" };

constexpr int SHOW_MS = 1500;   // one field of the girl's run

static SteamTownState& State() { return gSteamTownState; }
// The delay is often the result of cam_WalkObject plus a pause, which makes the next step follow
// the walk. Below zero it counts as none.
static void After(int step, int ms) { tim_Add(stm_RunMemoryGame, ms > 0 ? ms : 0, step); }
static void Say(const char* key, StepRoutine routine, int arg) { scr_QueueConversation(key, routine, arg); }
static void Play2D(const char* name) { snd_PlaySound(snd_FindSound(name), 4096, -1, -1, 0, nullptr, nullptr); }

// A saved length other than 3, 5 or 7 plays as the first run.
int stm_MemoryRunLength()
{
    const u8 n = State().memoryRunLength;
    return n == 5 || n == 7 ? n : 3;
}

void stm_ClearKidAnswers() { gSteamKidAnswerYes = gSteamKidAnswerNo = 0; }

// Called once as the question closes and once more as the answer's follow-up closes: two yes calls
// are a yes; a no call with a second call of either sign is a no.
void stm_JoinKidAnswer(int arg)
{
    if (arg >= 0)
        gSteamKidAnswerYes++;
    else
        gSteamKidAnswerNo++;
    // The sign carries the answer and the size the step: 30 twice runs step 30, while -30 and 30
    // in either order run step -30.
    const int step = arg < 0 ? -arg : arg;
    if (gSteamKidAnswerNo >= 1 && gSteamKidAnswerYes + gSteamKidAnswerNo >= 2) {
        // Cleared before the step runs, so that the next question counts from zero.
        stm_ClearKidAnswers();
        stm_RunMemoryGame(-step);
    } else if (gSteamKidAnswerYes >= 2) {
        stm_ClearKidAnswers();
        stm_RunMemoryGame(step);
    }
}

static void GirlTalks() { npc_BeginTalk(GIRL, nullptr); }

// Counts one field jumped correctly. Before the last field it only moves on; with a run of 3 that
// is at steps 0 and 1, and step 2 wins the run and sets the next length or ends the game.
void stm_CountMemoryField()
{
    SteamTownState& s = State();
    // Each field needs a jump of its own.
    s.memoryJumped = 0;
    const int length = stm_MemoryRunLength();
    if (s.memoryStep < length - 1) {
        s.memoryStep++;
        Play2D("MENU_POSITIVE");
        return;
    }
    // Leaves the judged state, so zones entered during the talk and the next show are ignored.
    s.memoryGame = 1;
    GirlTalks();
    if (length == 3) {
        // Stored before the talk ends, because its callback, step 0, begins a show that reads the
        // new length.
        s.memoryRunLength = 5;
        Say("KID1_TRYNEXT", stm_RunMemoryGame, 0);
    } else if (length == 5) {
        s.memoryRunLength = 7;
        Say("KID1_TRYLAST", stm_RunMemoryGame, 0);
    } else {
        // The last run leads to step 40, where the friend takes over, instead of to another show.
        s.memoryGame = 3;
        Say("KID1_QHWINGAME", stm_RunMemoryGame, 40);
        for (const char* zone : kFieldZones) trg_MarkZoneDone(zone);
        trg_MarkZoneDone("W_ERROR");
        hero_AddExperience(-1200, 0);
        quest_AddDone("QUESTLOG_SCRAPYARD");
    }
}

static void Fault()
{
    SteamTownState& s = State();
    s.memoryGame = 1;
    // Step 33 forbade saving. A refusal goes to step -30, which only ends the talk, so saving has
    // to be allowed here.
    app_SetSaveAllowed(1);
    s.memoryStep = 0;
    s.memoryJumped = 0;
    Play2D("MENU_NEGATIVE");
    GirlTalks();
    // A yes goes to step 30, which brings the hero back to the start without showing the run
    // again. The run length is kept.
    Say("KID1_FAULT", stm_JoinKidAnswer, -30);
}

void stm_JudgeMemoryField(const char* zone)
{
    SteamTownState& s = State();
    if (s.memoryGame != 2 || !zone) return;
    // Only arms the next field: entering a field without passing this zone first is a fault.
    if (std::strcmp(zone, "W_JUMP") == 0) {
        s.memoryJumped = 1;
        return;
    }
    // A step past the run (a loaded block may hold any) is a fault.
    const int field = std::strncmp(zone, "W_FIELD", 7) == 0 ? zone[7] - '0' : 0;
    // The step is checked against the run length, at most 7, before kWalk is read, since the table
    // has 7 entries. At step 3 of a run of 5 the right field is 6. Names that are not fields give
    // 0 and are faults too.
    if (field >= 1 && field <= 6 && s.memoryStep < stm_MemoryRunLength() && kWalk[s.memoryStep] == field &&
        s.memoryJumped == 1)
        stm_CountMemoryField();
    else
        Fault();
}

void stm_JumpGirlToField(int field)
{
    // The number indexes kFields, so one outside 0 to 6 is dropped.
    if (field < 0 || field > 6) return;
    cam_JumpObjectTo(GIRL, 6553, 200, kFields[field]);
    npc_PlaySpecialAnim(GIRL, 1100);
}

static void StartHeroWalkOn() { After(32, cam_WalkObject(HERO, kFields[1], 120) + 200); }

static void ShowRun()
{
    const int length = stm_MemoryRunLength();
    // All hops are queued at once: for a run of 3 they come at 0, 1500 and 3000 ms, and step 16
    // follows at 5000 ms.
    for (int i = 0; i < length; i++) tim_Add(stm_JumpGirlToField, i * SHOW_MS, kWalk[i]);
    After(16, length * SHOW_MS + 500);
}

static void BeginShow()
{
    cam_BeginCutScene();
    cam_MoveToObject(GIRL, 90, 50, 50);
    cam_ChaseObject(GIRL);
    const GameObject* hero = gHeroObject;
    // The hero out of the girl's way first, else she sets off first.
    if (hero && (hero->pos[0] > 83968 || hero->pos[1] > 2048)) {
        // Both walks run in either branch, a second apart. Only the girl's, from step 9, carries
        // the sequence on; the hero's ends with step 8.
        stm_RunMemoryGame(7);
        After(9, 1000);
    } else {
        stm_RunMemoryGame(9);
        After(7, 1000);
    }
}

static void BreakFence()
{
    // The mask of 255 keeps the rocks within about 22 degrees of heading 0.
    for (int i = 0; i < 15; i++) stm_SpawnDebrisRock(kFence, 8192, 0, 255);
    lev_ApplyCellPatch("YARDFENCE");
    snd_PlaySound(snd_FindSound("JUNKYARD"), 4096, -1, -1, sndf_3D, kFence, nullptr);
}

static void SetWalking(const char* name, bool on)
{
    if (GameObject* o = obj_FindByName(name, 0)) o->flagsA = on ? o->flagsA | ofa_WALKING : o->flagsA & ~ofa_WALKING;
}

// The step arrives by direct call, from a timer or from a conversation that has ended. A show runs
// from 0 or 1 through 7 to 10 and 16 to 18, a retry enters at 30, and both meet at 32 and 33;
// winning runs 40 to 48 and ends in the default.
void stm_RunMemoryGame(int step)
{
    SteamTownState& s = State();
    switch (step) {
    case -30: npc_EndTalk(GIRL); break;
    // A no to the question in stm_TalkToKids, which began no talk pose, so there is none to end.
    case -1: break;
    // Entered after a won run, when the girl is still in her talk pose; a yes to her question
    // comes in at step 1.
    case 0: npc_EndTalk(GIRL); [[fallthrough]];
    case 1: BeginShow(); break;
    case 7: After(8, cam_WalkObject(HERO, kHeroWait, 120)); break;
    case 8: cam_TurnObject(HERO, 180); break;
    case 9: After(10, cam_WalkObject(GIRL, kFields[1], 100) + 200); break;
    case 10: ShowRun(); break;
    case 16: After(17, cam_WalkObject(GIRL, kFields[0], 100) + 1000); break;
    case 17:
        cam_FaceObject(GIRL, HERO);
        GirlTalks();
        Say("KID1_PLAYSTART", stm_RunMemoryGame, 18);
        break;
    case 18:
        npc_EndTalk(GIRL);
        cam_TurnObject(GIRL, 135);
        cam_ChaseObject(HERO);
        StartHeroWalkOn();
        break;
    case 30:
        npc_EndTalk(GIRL);
        cam_BeginCutScene();
        cam_MoveTo(kFields[1], 90, 40, 40);
        StartHeroWalkOn();
        break;
    case 31: StartHeroWalkOn(); break;
    case 32:
        cam_TurnObject(HERO, 270);
        cam_MoveToHero(40, 40);
        After(33, 1500);
        break;
    case 33:
        cam_EndCutScene();
        // Holds during the whole try, until a fault or the closing step allows saving again.
        app_SetSaveAllowed(0);
        s.memoryGame = 2;
        s.memoryStep = 0;
        s.memoryJumped = 0;
        break;
    case 40:
        npc_EndTalk(GIRL);
        cam_BeginCutScene();
        cam_MoveToObject(BOY, 90, 40, 40);
        cam_TurnObject(HERO, 225);
        After(41, 1000);
        break;
    case 41:
        npc_BeginTalk(BOY, nullptr);
        Say("KID2_SHOWYARD", stm_RunMemoryGame, 42);
        break;
    case 42:
        npc_EndTalk(BOY);
        cam_MoveToObject(HERO, 90, 40, 40);
        After(43, cam_WalkObject(BOY, kBoyGoal, 140));
        break;
    case 43:
        SetWalking(BOY, true);
        npc_PlaySpecialAnim(BOY, 1200);
        After(44, 500);
        break;
    case 44:
        BreakFence();
        After(45, 1200);
        break;
    case 45:
        SetWalking(BOY, false);
        cam_FaceObject(BOY, HERO);
        After(46, 300);
        break;
    case 46:
        cam_ChaseObject(HERO);
        cam_TurnTo(120, 80);
        After(47, cam_WalkObject(HERO, kHeroView, 120) + 100);
        break;
    case 47:
        cam_FaceObject(HERO, BOY);
        cam_FaceObject(BOY, HERO);
        cam_MarkObject(HERO);   // the hero has no name to take a talk pose by
        Say("QH_THEYARD", stm_RunMemoryGame, 48);
        break;
    case 48:
        cam_ClearMarks();
        cam_MoveToHero(40, 40);
        After(49, 1200);
        break;
    // Step 49 and any number not listed close the scene and allow saving.
    default:
        cam_EndCutScene();
        app_SetSaveAllowed(1);
        break;
    }
}

// The girl's questions (her first talk adds the quest) and her friend's lines.
void stm_TalkToKids(const char* name)
{
    SteamTownState& s = State();
    if (std::strcmp(name, BOY) == 0) {
        // Indexed by memoryGame. The empty place is the try itself, when he says nothing.
        static const char* const kBoyLines[4] = { "KID2_1TALK", "KID2_HALFAGAME", nullptr, "KID2_QUESTDONE" };
        if (s.memoryGame < 4 && kBoyLines[s.memoryGame]) Say(kBoyLines[s.memoryGame], nullptr, 0);
        return;
    }
    switch (s.memoryGame) {
    case 0:
        if (!s.kidTalked) {
            Say("KID1_1TALK", nullptr, 0);
            quest_Add("QUESTLOG_SCRAPYARD");
            s.kidTalked = 1;
        }
        // The game starts over from the short run each time she is asked before the first try has
        // begun.
        s.memoryRunLength = 3;
        s.memoryStep = 0;
        s.memoryJumped = 0;
        Say("KID1_LIKETOPLAY", stm_JoinKidAnswer, -1);
        break;
    // Here a yes leads to step 1 and so to a new show, at the run length already reached.
    case 1: Say("KID1_RETRY", stm_JoinKidAnswer, -1); break;
    case 3: Say("KID1_QUESTDONE", nullptr, 0); break;
    default: break;
    }
}

// --- debris rocks ----------------------------------------------------------------------------

void stm_UpdateDebrisRock(GameObject* rock)
{
    // Works only in frames where the fall speed is 0. The small upward speed set below makes it
    // nonzero again, so the slowing comes in separate hops.
    if (rock->fallSpeed != 0) return;
    rock->speed = i16(rock->speed - (mth_Rand() & 31));
    if (rock->speed < 0) {
        rock->speed = 0;
        rock->flagsA &= ~(0x100u | ofa_SHADOW);
        rock->typeMask = 0;
        // Once the forward speed is used up the rock takes its own update away and is not slowed
        // again.
        rock->behave = nullptr;
    }
    rock->fallSpeed = -20;
    // Fades by 10 a time and snaps to 0 within 10 of it, so it cannot swing from side to side: 57
    // becomes 47, 8 becomes 0.
    rock->spin = i16(rock->spin > 10 ? rock->spin - 10 : rock->spin < -10 ? rock->spin + 10 : 0);
}

// Makes one rock at the point, or returns null if no object can be had. headingMask is ANDed with
// the random number, so it is a set of bits and not an upper limit.
GameObject* stm_SpawnDebrisRock(const i32 point[3], int upSpeed, int headingBase, int headingMask)
{
    GameObject* rock = obj_Create(okd_SPRITE);
    if (!rock) return nullptr;
    rock->flagsA |= 0x4006501;
    rock->flagsB |= 0x8;
    rock->behave = stm_UpdateDebrisRock;
    const int set = anm_FindSet("ROCK");
    rock->visual.sprite.anim.set = i8(set);
    const int anim = anm_FindAnim(set, "ROCK");
    rock->visual.sprite.anim.anim = i8(anim < 0 ? 0 : anim);
    rock->speed = i16(204 + (mth_Rand() & 255));
    rock->yaw = u16((headingBase + (mth_Rand() & headingMask)) & 4095);
    rock->spin = i16(mth_Rand() & 511);
    const u16 scale = u16(31 + (mth_Rand() & 127));
    rock->scale[0] = rock->scale[1] = scale;
    // The scale runs from 31 to 158 and the gravity from 1048 down to 794, so larger rocks are
    // pulled less.
    rock->gravity = i16((555 - scale) * 2);
    // Fall speed counts downwards, hence the minus.
    rock->fallSpeed = i16(-upSpeed);
    for (int k = 0; k < 3; k++) rock->pos[k] = rock->prevPos[k] = point[k];
    rock->life = u16(768 + (mth_Rand() & 255));
    return rock;
}
