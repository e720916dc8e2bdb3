// regions/ruins/walkin.cpp — the ruins' walk-in zones map by map, the travels inside the ruins
// that end a trial, and the start of the boulder run with the teleport out once it is beaten.
#include <cstring>

#include "audio/music.h"
#include "audio/sound.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "shell/datafile.h"
#include "render/weather.h"
#include "shell/modes.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

RuinsBarrierArea* rui_Barrier(GameObject* barrier)
{
    static_assert(sizeof(RuinsBarrierArea) <= sizeof barrier->area.raw);
    return barrier ? reinterpret_cast<RuinsBarrierArea*>(barrier->area.raw) : nullptr;
}

static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

constexpr int TRAVEL_DIGITS = 5;   // a longer run of digits is no number of a travel

// "W_8_" + map + "_" + entry + "_" + heading: each number ends at "_" or the name's end; a number
// the name does not reach, or a run of digits too long to be one, reads 0 with all after it.
bool rui_ParseTravel(const char* name, int out[3])
{
    out[0] = out[1] = out[2] = 0;
    if (std::strncmp(name, "W_8_", 4) != 0) return false;
    const char* p = name + 4;
    for (int k = 0; k < 3 && *p; k++) {
        int n = 0, digits = 0;
        for (; *p && *p != '_'; p++) {
            if (*p < '0' || *p > '9') continue;
            if (++digits > TRAVEL_DIGITS) return out[0] >= 1 && out[0] <= 32;
            n = n * 10 + (*p - '0');
        }
        out[k] = n;
        if (*p) p++;
    }
    return out[0] >= 1 && out[0] <= 32;
}

static void Travel(const char* name)
{
    int t[3];
    if (!rui_ParseTravel(name, t)) return;
    if (gMapNumber != 2) rui_GiveBackTrialGear();
    if (gHeroObject) snd_PlaySound(snd_FindSound("TELEPORT"), 4096, -1, -1, sndf_3D, gHeroObject->pos, nullptr);
    wth_SetFlash(3072);
    // The camera looks the way the hero comes in from: half a turn round, kept within one turn.
    scr_TravelTo(8, t[0], t[1], t[2], ((t[2] - 180) % 360 + 360) % 360);
}

static bool StepOnPlateZone(const char* name)
{
    if (std::strncmp(name, "B_", 2) != 0 || std::strlen(name) != 4) return false;
    const int row = name[2] - '1', column = name[3] - 'A';
    if (row < 0 || row > 3 || column < 0 || column > 3) return false;
    rui_StepOnPlate(name, column, row);
    return true;
}

// A row of the table; false when the name is not one of the map's.
static bool MapZone(const char* name)
{
    RuinsState& s = gRuinsState;
    switch (gMapNumber) {
    case 1:
        for (int i = 0; i < 3; i++) {
            static const char* const kZones[3] = { "W_BARRIERE1", "W_BARRIERE2", "W_BARRIERE3" };
            static const char* const kBarriers[3] = { "BARRIERE1", "BARRIERE2", "BARRIERE3" };
            if (!Is(name, kZones[i])) continue;
            if (RuinsBarrierArea* b = rui_Barrier(obj_FindByName(kBarriers[i], 0))) b->request = 1;
            return true;
        }
        return false;
    case 2:
        if (!Is(name, "W_BOULDERDASH")) return false;
        trg_MarkZoneDone(name);
        rui_RunBoulderRun(0);
        return true;
    case 5: return StepOnPlateZone(name);
    case 6:
        if (!Is(name, "WD_ISLE")) return false;
        quest_AddDone("QUESTLOG_WAYTOISLE");
        hero_AddExperience(-15000, 0);
        return true;
    case 7:
        if (!Is(name, "WD_ASDEF")) return false;
        s.story |= rsb_DEFENCE_TRIAL;
        rui_TeleportBeside("CHEFMECHANIC1");
        return true;
    case 11:
        if (Is(name, "WD_OLDONE")) {
            quest_Remove("QUESTLOG_FINDTALIS");
            quest_Add("QUESTLOG_HELPTALIS");
            rui_RunOldOneWaves(0);
            return true;
        }
        if (Is(name, "W_GOHELL")) {
            if (s.oldOneWave == 40 && !(gGameMode & mode_SEQUENCE)) rui_RunOldOneWaves(40);
            return true;
        }
        return false;
    default: return false;
    }
}

void rui_HandleWalkIn(const char* zoneName)
{
    if (!zoneName || MapZone(zoneName)) return;
    const int m = gMapNumber;
    if ((m == 2 || m == 3 || m == 4 || m == 5 || m == 7) && !(gGameMode & mode_FADEOUT)) Travel(zoneName);
}

// --- the boulder run -------------------------------------------------------------------------

static const i32 kBoulderView[3] = { 28672, 3072, 132096 };

void rui_RunBoulderRun(int step)
{
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kBoulderView, 180, 40, 40);
        tim_Add(rui_RunBoulderRun, 2000, 1);
        break;
    case 1:
        gRuinsCollapseClock = 1;
        tim_Add(rui_RunBoulderRun, 200, 2);
        break;
    case 2:
        gBoulderWakeRequest = 1;
        app_SetSaveAllowed(0);
        snd_PlaySound(snd_FindSound("BOULDER_CATCH"), 4096, -1, -1, sndf_3D, kBoulderView, nullptr);
        tim_Add(rui_RunBoulderRun, 5000, 3);
        break;
    case 3:
        cam_MoveToHero(40, 40);
        tim_Add(rui_RunBoulderRun, 1800, 4);
        break;
    case 4:
        gRuinsCollapseClock = 0;
        cam_EndCutScene();
        mus_Play("OLD_ONES_FIGHT_I");
        scr_QueueConversation("SAVE_HINT", rui_AnswerSaveHint, -1);   // a question: yes 1, no -1
        gRuinsState.boulderRunDone = 1;
        break;
    default: break;
    }
}

void rui_FinishBoulderFight()
{
    RuinsState& s = gRuinsState;
    if (s.story & rsb_BOULDER_BEATEN) return;
    s.story |= rsb_BOULDER_BEATEN;
    if (gHeroStats) gHeroStats->experienceTimer = 1;
    tim_Add(rui_TeleportFromBoulder, 1, 0);
}

void rui_TeleportFromBoulder(int)
{
    static const i32 kOut[3] = { 27648, 0, 146432 };
    gRuinsTeleport(kOut);
}
