// regions/steamtown/engine.cpp — the town's steam engine: the cork searches in the houses, the six
// leaks, the oil can, the main wheel, the three tanks and their gauges, the pump's scenes and the
// farewell at the pit that sends the hero on.
#include <cstring>
#include <initializer_list>

#include "audio/ambient.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "render/screenfx.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Runs the steam town's engine puzzle from the leaks to the journey onward. Handlers for corks,
// oil can and main wheel record progress as bits in the shared town state, and once leaks, valve
// and oil are all done the main wheel starts the first scenes. Those fill the first tank, after
// which the tank wheels shift steam until the three are level. That starts a longer scene chain,
// which hands over to the farewell and ends in travel. Both scene routines are step machines: each
// step queues the next through a timer or a conversation.
static const char* const HERO = nullptr;
// A null name is passed wherever the hero is meant, so having no talk partner needs a string of
// its own.
static const char* const NO_PARTNER = "NONE";
static const char* const ENGINEER = "ST_ENGINEER";
static const char* const COUNCILLOR = "PIT_COUNCILLOR";
static const char* const PIT_SMITH = "PIT_SMITH";

static SteamTownState& State() { return gSteamTownState; }
// True when at least one bit of the mask is set. A test for several bits together, such as
// ENGINE_READY, has to compare the whole mask instead.
static bool Story(u32 bit) { return (gSteamTownState.story & bit) != 0; }
static bool Holds(const char* item) { return inv_GetCount(item) > 0; }
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }
static void SayThen(const char* key, StepRoutine routine, int step) { scr_QueueConversation(key, routine, step); }
// Callers subtract from walk times to make steps overlap, so a short walk could give a negative
// delay; it is raised to 0 here.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void Bonus() { hero_AddExperience(-1200, 0); }

// --- the cork search --------------------------------------------------------------------------

void stm_SearchCork(const char* zoneName)
{
    const int bit = stm_MapCorkBit(gMapNumber);
    if (!bit || !zoneName || std::strcmp(zoneName, STEAM_CORK_ZONE) != 0) return;
    SteamTownState& s = State();
    if (s.corkSearches & bit) return;
    // The upper four bits record the search, while the test above looks at the lower four, which
    // are not set here. A map bit of 4 is stored as 64, so map bits must stay within 1 to 8 to fit
    // the byte. Until the lower bit is set, a repeated search just sets the same bits again.
    s.corkSearches = u8(s.corkSearches | (bit << 4));
    gSteamCorkCheck = u8(gSteamCorkCheck | bit);
}

// --- the leaks --------------------------------------------------------------------------------

static void PatchLeak(int leak)
{
    char patch[] = "CORK0";
    // Leaks count from 0 but the patches from 1, so leak 0 applies CORK1 and leak 5 applies CORK6.
    patch[4] = char('1' + leak);
    lev_ApplyCellPatch(patch);
}

// The leak's smoke and hiss go once; a leak whose emitters never came (no free slot, no sound) or
// are gone already leaves the rest alone.
static void StopLeak(int leak)
{
    // A reference to the shared slot, so that setting it to null below clears the array entry and
    // a second call finds nothing to stop.
    GameObject*& smoke = gSteamLeakSmoke[leak];
    if (smoke && smoke->kind && !(smoke->flagsA & ofa_REMOVED)) smoke->flagsA |= ofa_REMOVED;
    smoke = nullptr;
    SoundEmitter*& hiss = gSteamLeakSound[leak];
    if (hiss) snd_RemoveEmitter(hiss);
    hiss = nullptr;
}

// Plugs one leak, or with 666 puts back the cork patches of leaks already plugged on the current
// map, without speech, reward or state change. That value lies outside the leak range, so it must
// be handled before the range check.
void stm_PlugLeak(int leak)
{
    SteamTownState& s = State();
    if (leak == 666) {
        // Maps 8 and 12 hold leaks 0 to 3, maps 10 and 14 hold leaks 4 and 5. Elsewhere first is
        // -1 and the loop never runs.
        const int first = (gMapNumber == 8 || gMapNumber == 12) ? 0 : (gMapNumber == 10 || gMapNumber == 14) ? 4 : -1;
        const int last = first == 0 ? 3 : 5;
        for (int i = first; first >= 0 && i <= last; i++)
            if (s.leaks[i]) PatchLeak(i);
        return;
    }
    if (leak < 0 || leak >= STEAM_LEAKS) return;
    // Tested before the cork, so a plugged leak gives the same answer whether or not the hero
    // still carries one.
    if (s.leaks[leak]) {
        Say("QH_CORKUSED");
        return;
    }
    if (!Holds("Q_KORK")) {
        Say("QH_EXAMINECORK");
        return;
    }
    Say("QH_CORKPUTIN");
    PatchLeak(leak);
    // The cork is not taken from the inventory here; the farewell removes it at the end.
    s.leaks[leak] = 1;
    // The sum works as a count because a plugged leak is stored as 1. Plugged leaks return
    // earlier, so the bonus for the last one is paid once.
    int corked = 0;
    for (u8 l : s.leaks) corked += l;
    if (corked >= STEAM_LEAKS) {
        s.story |= stf_LEAKS_CORKED;
        Bonus();
        quest_AddDone("QUESTLOG_CORK");
    }
    StopLeak(leak);
    if (gHeroObject)
        if (GameObject* star = obj_FindStarNear(gHeroObject->pos, gHeroObject->yaw, 2048, 2048))
            star->flagsA |= ofa_REMOVED;
}

// --- the oil can and the main wheel -------------------------------------------------------------

void stm_UseOilCan(const char*)
{
    SteamTownState& s = State();
    if (Holds("Q_OILCAN")) {
        Say("QH_FIXEDOIL");
        // Using up the can keeps the bonus from being paid again; later uses only repeat the line,
        // by way of the story bit.
        inv_RemoveItem("Q_OILCAN", 1);
        s.story |= stf_ENGINE_OILED;
        Bonus();
    } else {
        Say(Story(stf_ENGINE_OILED) ? "QH_FIXEDOIL" : "QH_EXAMINESOIL");
    }
}

constexpr u32 ENGINE_READY = stf_LEAKS_CORKED | stf_VALVE_FITTED | stf_ENGINE_OILED;

// Fits the valve if the hero carries it, otherwise hints at what is lacking, and starts the engine
// once all three conditions hold.
void stm_UseMainWheel(const char*)
{
    SteamTownState& s = State();
    if (Holds("Q_PNEUL")) {
        inv_RemoveItem("Q_PNEUL", 1);
        s.story |= stf_VALVE_FITTED;
        scr_ShowObjects("STEAMERTOWN PNEUL");
        Bonus();
    } else if (!Story(stf_VALVE_FITTED)) {
        Say("QH_EXAMINESWHEEL");
    } else if ((s.story & ENGINE_READY) != ENGINE_READY) {
        Say("QH_FIXEDWHEEL");
    }
    // Checked apart from the branches above, so fitting the valve as the last of the three starts
    // the engine in the same use. The open bit keeps the scenes from starting twice.
    if ((s.story & ENGINE_READY) == ENGINE_READY && !Story(stf_MAINWHEEL_OPEN)) {
        stm_RunPressureScenes(0);
        s.story |= stf_MAINWHEEL_OPEN;
    }
}

// --- the tanks --------------------------------------------------------------------------------

static const char* const kGauges[STEAM_TANKS] = { "STEAMER_INDICATOR1", "STEAMER_INDICATOR2", "STEAMER_INDICATOR3" };

void stm_ShowGauges()
{
    // A loaded block may hold any tank byte: a gauge shows at most a full tank.
    for (int t = 0; t < STEAM_TANKS; t++) {
        const int units = State().tanks[t] > STEAM_TANK_FULL ? STEAM_TANK_FULL : State().tanks[t];
        // Multiplying before dividing keeps the fractions: dividing first would show every tank
        // below full as empty. A full tank gives 4095.
        obj_SetFillLevelByName(kGauges[t], u16(units * 4095 / STEAM_TANK_FULL));
    }
}

// Draws one unit from each source that has any, so the total never changes and level tanks need
// six units in all. From 4, 1, 1, moving to the second tank gives 3, 3, 0, and then moving to the
// third gives 2, 2, 2.
void stm_MoveSteam(int to, int from1, int from2)
{
    SteamTownState& s = State();
    for (int from : { from1, from2 })
        if (s.tanks[from] > 0 && s.tanks[to] < 255) {
            s.tanks[from]--;
            s.tanks[to]++;
        }
    stm_ShowGauges();
    const bool balanced = s.tanks[0] == 2 && s.tanks[1] == 2 && s.tanks[2] == 2;
    // Cleared again when a move leaves the tanks uneven, so the bit always matches the latest
    // move.
    s.story = balanced ? s.story | stf_TANKS_BALANCED : s.story & ~stf_TANKS_BALANCED;
}

void stm_UseTank(const char* name)
{
    static const char* const kWheels[STEAM_TANKS] = { "STEAMER_WHEEL1", "STEAMER_WHEEL2", "STEAMER_WHEEL3" };
    // The last character picks the tank, '1' giving 0, so the name must not be null or empty.
    const int t = name[std::strlen(name) - 1] - '1';
    if (t < 0 || t >= STEAM_TANKS) return;
    // Before the main wheel is open the wheels still toggle, but no steam moves. With t = 1 the
    // sources are tanks 2 and 0.
    if (Story(stf_MAINWHEEL_OPEN)) stm_MoveSteam(t, (t + 1) % 3, (t + 2) % 3);
    for (const char* wheel : kWheels) obj_ToggleAllByName(wheel);
    if (Story(stf_TANKS_BALANCED)) stm_RunPressureScenes(10 + t);
}

// --- the pump's scenes ------------------------------------------------------------------------

static u8 sKeptTank;   // the tank whose wheel was turned last, 0..2

static const i32 kTankPoints[STEAM_TANKS][3] = {
    { 73728, 4096, 86016 },
    { 55296, 4096, 86016 },
    { 65536, 4096, 98304 },
};
static const int kTankHeadings[STEAM_TANKS] = { 180, 135, 45 };

// Hands out four static points in turn, so a returned pointer keeps its values only until the
// fourth call after it.
static const i32* P(i32 x, i32 y, i32 z)
{
    static i32 points[4][3];
    static int next;
    i32* p = points[next++ & 3];
    p[0] = x, p[1] = y, p[2] = z;
    return p;
}

// Steps 0 to 3 show the engine starting; steps 10 to 12 enter the ending by way of the tank turned
// last. Step 15 enters the same chain but keeps the tank remembered before.
void stm_RunPressureScenes(int step)
{
    const StepRoutine self = stm_RunPressureScenes;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(P(73728, 5120, 90112), 0, 70, 70);
        After(self, 1, 3200);
        break;
    case 1:
        obj_SetFillLevelByName(kGauges[0], 4095);
        // Sets the stored amount along with the gauge, since the next steam move redraws the
        // gauges from the state.
        State().tanks[0] = STEAM_TANK_FULL;
        After(self, 2, 2000);
        break;
    case 2:
        cam_MoveToHero(70, 70);
        After(self, 3, 3200);
        break;
    case 3:
        cam_EndCutScene();
        trg_MarkZoneDone("E_MAINWHEEL");
        quest_AddDone("QUESTLOG_ENGINEER");
        quest_Add("QUESTLOG_TANKS");
        break;
    case 10:
    case 11:
    case 12: sKeptTank = u8(step - 10); [[fallthrough]];
    case 15:
        cam_BeginCutScene();
        cam_MoveTo(P(28672, 5120, 155648), 125, 70, 70);
        After(self, 16, 1500);
        break;
    case 16:
        stm_RunPump("STEAMERTOWN PUMP", 1);
        After(self, 20, 6000);
        break;
    case 20:
        cam_MoveToObject(ENGINEER, 45, 60, 60);
        After(self, 21, 2000);
        break;
    case 21:
        cam_ChaseObject(ENGINEER);
        // Step 22 comes 250 ms before the walk's time is up, so the launch follows without a
        // pause.
        After(self, 22, cam_WalkObject(ENGINEER, P(83968, 0, 131072), 200) - 250);
        break;
    case 22:
        cam_LaunchObject(ENGINEER, 5120, 0);
        // Replaces the standing animation with the special one, so the engineer shows it whenever
        // he would stand.
        if (GameObject* e = obj_FindByName(ENGINEER, 0))
            e->area.npc.animIndex[ani_STAND] = e->area.npc.animIndex[ani_SPECIAL];
        After(self, 23, 1100);
        break;
    case 23:
        npc_BeginTalk(ENGINEER, NO_PARTNER);
        SayThen("ENGINEER_QUESTDONE", self, 30);
        scr_ShowObjects(COUNCILLOR);
        cam_SetObjectYaw(COUNCILLOR, 300);
        break;
    case 30:
        cam_MoveToHero(70, 70);
        cam_TurnTo(25, 70);
        After(self, 31, 3200);
        break;
    case 31:
        npc_EndTalk(ENGINEER);
        // The heading and the first walk target both depend on the tank turned last; the remainder
        // keeps the index inside the tables.
        cam_SetObjectYaw(HERO, kTankHeadings[sKeptTank % STEAM_TANKS]);
        SayThen("ASPIT_QH1", self, 32);
        cam_MarkObject(HERO);
        break;
    case 32:
        cam_ChaseObject(HERO);
        cam_ClearMarks();
        After(self, 33, cam_WalkObject(HERO, kTankPoints[sKeptTank % STEAM_TANKS], 1) + 400);
        break;
    case 33: {
        const int ms = cam_WalkObject(HERO, P(72704, 0, 94208), 1);
        cam_LaunchObject(HERO, 6144, 0);
        After(self, 34, ms + 1300);
        break;
    }
    case 34:
        npc_BeginTalk(COUNCILLOR, nullptr);
        SayThen("ASPIT_COUNCILLOR1", self, 35);
        break;
    case 35:
        npc_EndTalk(COUNCILLOR);
        After(self, 36, 400);
        break;
    case 36:
        cam_SaveFocus();
        cam_ChaseSavedFocus();
        After(self, 37, cam_WalkObject(HERO, P(76800, 0, 94208), 1));
        break;
    case 37:
        cam_WalkObject(HERO, P(95232, 0, 88064), 110);
        cam_WalkObject(COUNCILLOR, P(95232, 0, 90112), 100);
        After(self, 38, 3000);
        break;
    case 38:
        scrfx_Start(3);
        quest_AddDone("QUESTLOG_TANKS");
        After(self, 39, 1000);
        break;
    default:
        // The farewell's first step runs at once inside this call, and its later steps come from
        // its own timers.
        stm_RunPitFarewell(0);
        scr_HideObjects("PITGUARD");
        trg_MarkZoneDone("W_PITGUARD");
        break;
    }
}

void stm_RunPitFarewell(int step)
{
    const StepRoutine self = stm_RunPitFarewell;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_ClearMoves();
        scr_ShowObjects(COUNCILLOR);
        scr_ShowObjects(PIT_SMITH);
        cam_PlaceObject(PIT_SMITH, P(96256, -1, 156672));
        cam_MoveTo(P(107520, 0, 142336), 45, 2, 10);
        After(self, 1, 1000);
        break;
    case 1: {
        cam_PlaceObject(HERO, P(103424, -1, 123904));
        cam_PlaceObject(COUNCILLOR, P(107520, -1, 123904));
        scrfx_Start(1);
        cam_WalkObject(HERO, P(103424, 0, 142336), 120);
        // Both walks cover 18432 units at the same speed, so one duration serves for the pair.
        // Taking off 500 ms starts the smith before they arrive.
        After(self, 2, cam_WalkObject(COUNCILLOR, P(107520, 0, 142336), 120) - 500);
        break;
    }
    case 2: {
        const int ms = cam_WalkObject(PIT_SMITH, P(104448, 0, 144384), 120);
        cam_WalkObject(HERO, P(103424, 0, 142336), 120);
        After(self, 3, ms);
        break;
    }
    case 3:
        cam_MoveToObject(PIT_SMITH, 45, 40, 40);
        After(self, 4, 1000);
        break;
    case 4:
        npc_BeginTalk(PIT_SMITH, COUNCILLOR);
        SayThen("ASPIT_SMITH1", self, 5);
        break;
    case 5:
        npc_EndTalk(PIT_SMITH);
        npc_BeginTalk(HERO, NO_PARTNER);
        SayThen("ASPIT_QH2", self, 6);
        break;
    case 6:
        npc_EndTalk(HERO);
        npc_BeginTalk(COUNCILLOR, NO_PARTNER);
        SayThen("ASPIT_COUNCILLOR1B", self, 7);
        break;
    case 7:
        npc_EndTalk(COUNCILLOR);
        cam_MoveTo(P(123904, 4096, 151552), 270, 400, 250);
        cam_WalkObject(HERO, P(125952, 0, 149913), 100);
        cam_WalkObject(COUNCILLOR, P(127180, 0, 153600), 90);
        After(self, 8, 1500);
        break;
    case 8:
        cam_PlaceObject("PIT_CROWD2", P(119808, -1, 158720));
        cam_PlaceObject("PIT_CROWD3", P(120832, -1, 147456));
        cam_PlaceObject("PIT_CROWD1", P(125542, -1, 135782));
        for (const char* crowd : { "PIT_CROWD1", "PIT_CROWD2", "PIT_CROWD3" }) scr_ShowObjects(crowd);
        cam_WalkObject("PIT_CROWD2", P(126566, 0, 159334), 80);
        cam_WalkObject("PIT_CROWD3", P(127590, 0, 156672), 130);
        cam_WalkObject("PIT_CROWD1", P(126976, 0, 148889), 90);
        After(self, 9, 6200);
        break;
    case 9:
        cam_TurnObject("PIT_CROWD1", 100);
        cam_TurnObject("PIT_CROWD2", 70);
        After(self, 10, 2000);
        break;
    case 10: SayThen("!ASPIT_COUNCILLOR2", self, 11); break;
    case 11:
        cam_MoveTo(P(141312, 0, 151552), 270, 100, 100);
        cam_ZoomTo(8000, 256, 80);
        After(self, 12, 2700);
        break;
    case 12:
        cam_MoveTo(P(141312, -15360, 153600), 270, 40, 20);
        cam_ZoomTo(16000, 1000, 30);
        After(self, 13, 200);
        break;
    case 13:
        // The crowd and the councillor are hidden before the travel step, which follows 600 ms
        // later.
        for (const char* who : { "PIT_CROWD1", "PIT_CROWD2", "PIT_CROWD3", COUNCILLOR }) scr_HideObjects(who);
        quest_AddDone("QUESTLOG_PIT");
        // Plugging leaves the corks in the inventory, so they are cleared here, with a count far
        // above the number of leaks.
        inv_RemoveItem("Q_KORK", 99);
        After(self, 14, 600);
        break;
    default: scr_TravelTo(3, 1, 0, 0, 0); break;
    }
}
