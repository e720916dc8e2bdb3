// regions/steamtown/walkin.cpp — the steam town's walk-in zones: the travels between its maps by day
// and night, the crypt's fighting rooms, closing door and fire trap, the story scenes the zones start,
// the engine yard's hopping game, the three guards who send the hero back, and the scrapyard's save
// hint with the boss it brings.
#include <cstring>

#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Walk-in zone names reach stm_HandleWalkIn, which picks a handler by map number; the handler
// compares the name and travels, starts a scene or sets a flag, and a name it does not know does
// nothing. Fights and the fire trap are only begun here: the flags in gSteamTownState are ended by
// the per-frame watch in update.cpp. The scenes are step routines that a timer or a conversation
// calls again with the next step, and they name the hero by a null object name.
static const char* const HERO = nullptr;

static SteamTownState& State() { return gSteamTownState; }
static bool Story(u32 bit) { return (gSteamTownState.story & bit) != 0; }
static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
// Only phase 1 is night. Phase 2, set on leaving the cleared crypt, counts as day like the rest.
static bool Night() { return gSteamTownState.townPhase == 1; }
// Raises a negative delay to 0, because some callers pass a walking time worked out at run time.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }

static void Travel(int map, int entry, int yawDeg, int camYawDeg) { scr_TravelTo(2, map, entry, yawDeg, camYawDeg); }

// The day map, or its night twin four numbers on.
static void TravelByPhase(int dayMap, int entry, int yawDeg)
{
    // Leaving the mine asks for map 8 and gets 12 at night. Hero and camera share one angle here;
    // exits that need two call Travel directly.
    Travel(Night() ? dayMap + 4 : dayMap, entry, yawDeg, yawDeg);
}

// --- the guards ---------------------------------------------------------------------------------

struct SteamGuard {
    const char* name;
    int cameraYaw;
    const char* line;
    // When false, step 1 skips npc_BeginTalk and goes straight to the line; npc_EndTalk in step 2
    // is called either way.
    bool beginsTalk;
    // Where the hero is walked to after the line. It has to lie outside the guard's zone, or he
    // would be stopped again on arriving.
    i32 back[3];
};

static const SteamGuard kTrespasser = { "STEAMER_SOLDIER3", 125, "ASGUARD_STOP", true, { 103424, 0, 189440 } };
static const SteamGuard kPitGuard = { "PITGUARD", 270, "PITGUARD_1TALK", false, { 123904, 2048, 150528 } };

// The guard stops the hero, says his line, sends him back and gives the camera back.
static void RunGuard(const SteamGuard& g, StepRoutine self, int step)
{
    switch (step) {
    case 0:
        cam_BeginCutScene();
        // Only the camera move needs the hero's position; without him the scene still runs through
        // to its end, so the cut-scene is closed.
        if (gHeroObject) cam_MoveTo(gHeroObject->pos, g.cameraYaw, 30, 30);
        cam_FaceObject(HERO, g.name);
        After(self, 1, 1000);
        break;
    case 1:
        if (g.beginsTalk) npc_BeginTalk(g.name, nullptr);
        scr_QueueConversation(g.line, self, 2);
        break;
    case 2:
        npc_EndTalk(g.name);
        cam_ChaseObject(HERO);
        // The walk's own duration sets the delay, so the camera turns back 100 ms after the hero
        // should have arrived.
        After(self, 3, cam_WalkObject(HERO, g.back, 150) + 100);
        break;
    case 3:
        cam_MoveToHero(30, 30);
        After(self, 4, 1000);
        break;
    default: cam_EndCutScene(); break;
    }
}

// A step routine takes nothing but a step, so each guard has a thin wrapper that passes itself
// along as the routine to be called next.
void stm_RunTrespasserGuard(int step) { RunGuard(kTrespasser, stm_RunTrespasserGuard, step); }
void stm_RunPitGuard(int step) { RunGuard(kPitGuard, stm_RunPitGuard, step); }

// Shaped like RunGuard, but the camera goes to the guard instead of the hero, and talk and line
// begin in the first step with no pause before them.
void stm_RunJunkGuard(int step)
{
    static const char* const GUARD = "JUNKGUARD";
    static const i32 kBack[3] = { 49152, 2048, 49152 };
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveToObject(GUARD, 60, 30, 30);
        cam_FaceObject(HERO, GUARD);
        npc_BeginTalk(GUARD, nullptr);
        scr_QueueConversation("JUNKGUARD_KILLTRASHY", stm_RunJunkGuard, 5);
        break;
    case 5:
        npc_EndTalk(GUARD);
        After(stm_RunJunkGuard, 10, cam_WalkObject(HERO, kBack, 150) + 50);
        break;
    case 10:
        cam_MoveToHero(30, 30);
        After(stm_RunJunkGuard, 15, 800);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the crypt's closing door -------------------------------------------------------------------

void stm_RunCryptDoorLock(int step)
{
    // kDoor serves twice, as the camera's target and as the spot the hero walks to when he tries
    // the door; kAway is where he ends up, further along z.
    static const i32 kDoor[3] = { 89088, 0, 51200 }, kAway[3] = { 89088, 0, 59392 };
    const StepRoutine self = stm_RunCryptDoorLock;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kDoor, 0, 30, 30);
        After(self, 1, 1500);
        break;
    case 1:
        cam_TurnObject(HERO, 0);
        // The door is shut and its zone re-armed while the camera is already on it, 1500 ms into
        // the scene.
        obj_CloseResetByName("DOORATOB");
        trg_ResetZone("EDO_DOORATOB");
        After(self, 2, 1500);
        break;
    case 2: After(self, 3, cam_WalkObject(HERO, kDoor, 170) + 1000); break;
    case 3:
        cam_TurnObject(HERO, 180);
        After(self, 4, 1000);
        break;
    case 4:
        scr_QueueConversation("ODRICK_CRYPTDOORCLOSED", self, 5);
        // The mark stays on the hero through the conversation and is cleared in step 5, so a
        // change to these steps must keep the two together.
        cam_MarkObject(HERO);
        break;
    case 5:
        // The walking time is not used here: the next step comes after a fixed 2000 ms, which a
        // longer way or a slower walk could outlast.
        cam_WalkObject(HERO, kAway, 170);
        cam_ClearMarks();
        After(self, 6, 2000);
        break;
    case 6:
        cam_MoveToHero(30, 30);
        After(self, 7, 1000);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the scrapyard's boss and save hint ---------------------------------------------------------

static const i32 kTrashyPlace[3] = { 67584, 2048, 88064 };
// The pointer alone does not prove that the boss is still there, since its slot may hold another
// object by now; the serial noted at creation tells the two apart.
static GameObject* sTrashy;
static u32 sTrashySerial;

static bool TrashyOnMap()
{
    return sTrashy && sTrashy->kind && sTrashy->serial == sTrashySerial && !(sTrashy->flagsA & ofa_REMOVED);
}

// One boss on the map at a time: the one fight record belongs to it.
GameObject* stm_MakeTrashy()
{
    if (TrashyOnMap()) return sTrashy;
    sTrashy = crt_Create("S_ASQTRASHY", kTrashyPlace, "STAND");
    // If creation fails both stay empty, TrashyOnMap answers false, and the next call tries again.
    sTrashySerial = sTrashy ? sTrashy->serial : 0;
    return sTrashy;
}

// Drops the reference only; the object itself is not removed. The next stm_MakeTrashy then creates
// a new boss.
void stm_ForgetTrashy()
{
    sTrashy = nullptr;
    sTrashySerial = 0;
}

// Yes saves first (the update forbids saving once the menu closes); no forbids saving at once.
void stm_AnswerScrapyardSaveHint(int answer)
{
    if (answer == 1) {
        gThumbnailCountdown = THUMBNAIL_COUNTDOWN;
        gGameMode = mode_LOADSAVE | mode_PLAY;
        // Tells WatchScrapyardSave to take the permission back once the save menu's bit has left
        // gGameMode.
        gSteamScrapyardSaveOpen = 1;
        stm_MakeTrashy();
        app_SetSaveAllowed(1);
    } else {
        app_SetSaveAllowed(0);
        stm_MakeTrashy();
    }
    // Either answer marks the zone done and brings the boss, so refusing to save does not avoid
    // the fight.
    trg_MarkZoneDone("W_SAVEHINT");
}

// --- the maps -----------------------------------------------------------------------------------

static void CryptHall1(const char* zone)
{
    SteamTownState& s = State();
    if (Is(zone, "W_ROOMHSTART")) {
        trg_MarkZoneDone(zone);
        // From here on WatchRoomH counts the enemies, and it opens the plasma door closed below
        // once none is left.
        s.roomHFight = 1;
        obj_CloseByName("PLASMAH");
        trg_ResetZone("EO_PLASMAH");
    } else if (Is(zone, "W_ROOMISTART")) {
        s.roomIActive = 1;
    } else if (Is(zone, "W_ROOMISTOP")) {
        s.roomIActive = 0;
    } else if (Is(zone, "WD_LOCKMASTERDOOR")) {
        stm_RunCryptDoorLock(0);
        s.story |= stf_CRYPT_DOOR_SHUT;
    } else if (Is(zone, "W_CRYPTTOB")) {
        // Leaving the cleared crypt makes the town day again.
        if (Story(stf_CRYPT_CLEARED)) {
            // The phase has to change along with the travel: maps 9 and 13 are the day and night
            // graveyard, and later exits choose by phase.
            s.townPhase = 2;
            Travel(9, 1, 270, 0);
        } else {
            Travel(13, 1, 270, 0);
        }
    } else if (Is(zone, "W_SPOOKY2")) {
        if (Story(stf_GRANNY_IN_CRYPT)) return;
        stm_RunGrannyGhost(50);
        s.story |= stf_GRANNY_IN_CRYPT;
    } else if (Is(zone, "W_DEATHTRAP")) {
        // A trap that still burns is not lit again.
        if (Story(stf_FIRE_TRAP)) return;
        AttackRule* fire = rul_FindAttack("W_FIREWALLTRAP");
        // The burn is timed from 0, so a phase left at its end by the last one would put the new
        // fire out at once.
        gSteamFirePhase = 0;
        s.story |= stf_FIRE_TRAP;
        // The harm is done once, at the moment of stepping in; the watch that follows only draws
        // flames and counts the phase.
        if (gHeroObject) obj_DamageArea(gHeroObject->pos, 2048, fire, 1, 4096, 3);
    }
}

static void Mine(const char* zone)
{
    if (Is(zone, "W_MINETOA")) {
        TravelByPhase(8, 12, 90);
    } else if (gMapNumber == 5) {
        // The three zones enter one rescue routine at different steps, 0, 20 and 40, and only on
        // map 5; map 4 shares just the way out.
        if (Is(zone, "W_ALDER"))
            stm_RunMineRescue(0);
        else if (Is(zone, "W_ALDER_B"))
            stm_RunMineRescue(20);
        else if (Is(zone, "W_ALDER_C"))
            stm_RunMineRescue(40);
    }
}

static void TownSquare(const char* zone)
{
    SteamTownState& s = State();
    if (Is(zone, "W_ATOC")) {
        TravelByPhase(10, 11, 180);
    } else if (Is(zone, "W_ATOMINE")) {
        // The mine does not follow the town's phase, so day and night both lead to map 4.
        Travel(4, 0, 180, 0);
    } else if (Is(zone, "W_ATOB")) {
        TravelByPhase(9, 0, 90);
    } else if (Is(zone, "WD_MINERTALKING")) {
        stm_RunWorkersTalk(0);
        s.story |= stf_WORKERS_TALKED;
    } else if (Is(zone, "WD_EXPLOSION")) {
        // Only after the father's diary.
        if (!Story(stf_DIARY_READ)) return;
        stm_RunExplosion(0);
        s.story |= stf_EXPLOSION_RUN;
    } else if (Is(zone, "W_TRESPASSER")) {
        // The guard turns the hero back until the explosion scene has been started, and after that
        // the zone does nothing.
        if (!Story(stf_EXPLOSION_RUN)) stm_RunTrespasserGuard(0);
    }
}

static void Graveyard(const char* zone)
{
    if (Is(zone, "W_BTOCRYPT")) {
        Travel(1, 0, 180, 0);
    } else if (Is(zone, "W_BTOA")) {
        TravelByPhase(8, 1, 270);
    } else if (Is(zone, "W_SPOOKY")) {
        // The crypt enters the same ghost routine at step 50, so its step numbers are shared
        // between two maps.
        stm_RunGrannyGhost(0);
        State().story |= stf_GHOST_SEEN;
    }
}

static void EngineYard(const char* zone)
{
    static const char* const kGameZones[] = { "W_FIELD1", "W_FIELD2", "W_FIELD3", "W_FIELD4",
                                              "W_FIELD5", "W_FIELD6", "W_JUMP",   "W_ERROR" };
    if (Is(zone, "W_CTOA")) {
        TravelByPhase(8, 2, 0);
    } else if (Is(zone, "W_CTOD")) {
        TravelByPhase(11, 13, 180);
    } else if (Is(zone, "W_PITGUARD")) {
        stm_RunPitGuard(0);
    } else {
        // Only listed names go on to the game's judge; a new field zone must be added to the list
        // or it is silently ignored.
        for (const char* game : kGameZones)
            if (Is(zone, game)) {
                stm_JudgeMemoryField(zone);   // only while the game runs
                return;
            }
    }
}

static void Scrapyard(const char* zone)
{
    SteamTownState& s = State();
    if (Is(zone, "W_SAVEHINT")) {
        // Saving is allowed while the question stands, and the answer routine settles it from
        // there.
        app_SetSaveAllowed(1);
        scr_QueueConversation("SAVE_HINT", stm_AnswerScrapyardSaveHint, -1);   // a question: yes 1, no -1
        s.saveHintReached = 1;
    }
    if (!Is(zone, "W_DTOC")) return;
    // Night is asked first, so the junk guard and the beaten boss matter only by day.
    // TravelByPhase would not do, since by day the way may be barred.
    if (Night())
        Travel(14, 12, 0, 0);
    else if (s.trashyBeaten)
        Travel(10, 12, 0, 0);
    else
        stm_RunJunkGuard(0);
}

void stm_HandleWalkIn(const char* zone)
{
    if (!zone) return;
    // 8 and 12, 9 and 13, 10 and 14, 11 and 15 are day and night pairs, so one handler serves both
    // maps of a pair.
    switch (gMapNumber) {
    case 1: CryptHall1(zone); break;
    case 2:
        if (Is(zone, "W_ROOMFSTART")) {
            trg_MarkZoneDone(zone);
            State().roomFFight = 1;
            obj_CloseByName("DOORETOF");
            trg_ResetZone("EO_DOORETOF");
        }
        break;
    case 3:
        if (Is(zone, "W_JUMPNTOB")) {
            State().plasmaBOpen = 1;
            Travel(1, 4, 270, 270);
        }
        break;
    case 4:
    case 5: Mine(zone); break;
    case 8:
    case 12: TownSquare(zone); break;
    case 9:
    case 13: Graveyard(zone); break;
    case 10:
    case 14: EngineYard(zone); break;
    case 11:
    case 15: Scrapyard(zone); break;
    case 17:
        if (Is(zone, "W_GOTCHAHOUSE2")) stm_FindSleepingSwitchman(zone);
        break;
    default: break;
    }
}
