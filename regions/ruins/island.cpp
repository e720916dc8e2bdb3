// regions/ruins/island.cpp — the island of map 11: the key locks whose stones take the barriers
// down, the thunder machine that frees Talis and ends with the journey to map 10, and the Old
// One's greeting, his four waves of voodoo warriors and his going through the trapdoors.
#include <cstdio>
#include <cstring>

#include "audio/music.h"
#include "hero/experience.h"
#include "regions/ruins/ruins.h"
#include "render/light.h"
#include "render/model.h"
#include "render/weather.h"
#include "shell/datafile.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Turns the island's trigger names into key lock openings or the start of the thunder machine, and
// plays its two long scenes. Each scene is a step routine: a call does one step and usually hands
// the next to a timer through After or to a conversation through Say. A step number without a case
// of its own ends the cut scene. What must outlast a step lies in gRuinsState, the gRuins globals
// and sSinkLight. The null name HERO stands for the hero in the camera calls.
static const char* const HERO = nullptr;
static const char* const TALIS = "TALIS";
static const char* const OLDONE = "OLDONE";

// A walk's next step waits its time plus a margin, or minus one; never less than nothing.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void Say(const char* key, StepRoutine routine, int step) { scr_QueueConversation(key, routine, step); }
// Gives back the walk's time, so that a step can time its follower by it.
static int Walk(const i32 to[3], int speed) { return cam_WalkObject(HERO, to, speed); }

// --- the key locks -----------------------------------------------------------------------------

struct KeyLock {
    // Goes into both the item's name and the hint's key: RED gives Q_REDSTONE and QH_NEEDREDSTONE.
    const char* colour;   // of the stone, as its hint names it
    int group;            // 0 A, 1 B, 2 C
    u8 bit;
};

// The locks of a group must stand together, in the order of kLockGroups and of their numbers,
// since KeyLockZone finds an entry by counting. The bits of a group must add up to its complete
// mask, or its barriers would stay.
static const KeyLock kKeyLocks[12] = {
    { "BLUE", 0, 1 }, { "RED", 0, 2 },   { "GREEN", 0, 4 }, { "YELLOW", 0, 8 }, { "WHITE", 0, 16 }, { "BLACK", 0, 32 },
    { "RED", 1, 1 },  { "GREEN", 1, 2 }, { "BLUE", 1, 4 },  { "YELLOW", 1, 8 }, { "BLACK", 2, 1 },  { "RED", 2, 2 },
};

// Group A needs six bits (0x3F), B four (0xF) and C two (0x3). Their barriers are separate runs of
// gRuinsBarriers: slots 0 to 2, 3 and 4, and 5.
static const struct {
    char letter;
    u8 complete;
    u32 story;
    int firstBarrier, barriers;
} kLockGroups[3] = { { 'A', 0x3F, rsb_BARRIER_A, 0, 3 },
                     { 'B', 0xF, rsb_BARRIER_B, 3, 2 },
                     { 'C', 0x3, rsb_BARRIER_C, 5, 1 } };

// A reference, so that OpenLock sets its bit straight in gRuinsState. A group other than 0 or 1
// yields C's byte.
static u8& GroupBits(int group)
{
    RuinsState& s = gRuinsState;
    return group == 0 ? s.keyLocksA : group == 1 ? s.keyLocksB : s.keyLocksC;
}

// The number counts from 1 within the group and must belong to the entry passed with it, as the
// object names are built from it: B3 gives E_KEYLOCKB3 and KEYLOCK_B3.
static void OpenLock(const KeyLock& k, int number)
{
    const auto& g = kLockGroups[k.group];
    char zone[16], lock[16], stone[24];
    std::snprintf(zone, sizeof zone, "E_KEYLOCK%c%d", g.letter, number);
    std::snprintf(lock, sizeof lock, "KEYLOCK_%c%d", g.letter, number);
    std::snprintf(stone, sizeof stone, "Q_%sSTONE", k.colour);
    // Without the stone nothing has changed yet when this returns, so the zone is not marked done
    // and the lock can be tried again.
    if (inv_GetCount(stone) < 1) {
        char hint[32];
        std::snprintf(hint, sizeof hint, "QH_NEED%sSTONE", k.colour);
        Say(hint, nullptr, 0);
        return;
    }
    rui_BurstMonolith(lock);
    trg_MarkZoneDone(zone);
    u8& bits = GroupBits(k.group);
    // Read before the bit is set, so that the barriers fall just on the call that fills the mask.
    // In group C bit 1 alone does nothing; bit 2 then makes 3, and slot 5 is cleared.
    const bool wasComplete = (bits & g.complete) == g.complete;
    bits |= k.bit;
    if (!wasComplete && (bits & g.complete) == g.complete) {
        gRuinsState.story |= g.story;
        for (int i = 0; i < g.barriers; i++) {
            GameObject*& barrier = gRuinsBarriers[g.firstBarrier + i];
            // An empty slot is passed over. A used one is emptied below, so that the table keeps
            // no pointer to a removed object.
            if (!barrier) continue;
            col_RemoveBox(barrier);
            barrier->flagsA |= ofa_REMOVED;
            barrier = nullptr;
        }
    }
    inv_RemoveItem(stone, 1);
}

// False means the name is no key lock's and may be tested further; true means it was one, even if
// the stone was missing.
static bool KeyLockZone(const char* name)
{
    // "E_KEYLOCK" + group letter + number.
    if (std::strncmp(name, "E_KEYLOCK", 9) != 0 || std::strlen(name) != 11) return false;
    // Where the group's entries begin. For E_KEYLOCKB3 group A adds 6, and entry 6 + 3 - 1 = 8 is
    // the blue stone with bit 4.
    int first = 0;
    for (int g = 0; g < 3; g++) {
        int count = 0;
        for (const KeyLock& k : kKeyLocks) count += k.group == g;
        if (name[9] == kLockGroups[g].letter) {
            const int number = name[10] - '0';
            // Guards the table index: A7, B0 and C3 are all refused.
            if (number < 1 || number > count) return false;
            OpenLock(kKeyLocks[first + number - 1], number);
            return true;
        }
        first += count;
    }
    return false;
}

// The flag set with the hint spares the hero the same words when he comes back with the pearl:
// step -1 then goes straight on to step 0.
static void UseThunder()
{
    if (inv_GetCount("Q_POWPEARL") < 1) {
        Say("QH_NEEDPOWPEARL", nullptr, 0);
        gRuinsState.pearlRemarkDone = 1;
        return;
    }
    // If the machine object is not found, just its new look is lost; the pearl is still spent and
    // the scene still runs.
    if (GameObject* machine = obj_FindByName("RUINS THUNDER", 0))
        machine->visual.rigid.model = i16(ren_FindModel("ORB_THUNDER2B"));
    inv_RemoveItem("Q_POWPEARL", 1);
    rui_RunThunderMachine(-1);
}

// True once the name is dealt with, also when all that came of it was a hint.
bool rui_HandleIslandAction(const char* name)
{
    if (!name || gMapNumber != 11) return false;
    if (KeyLockZone(name)) return true;
    if (std::strcmp(name, "E_THUNDER") != 0) return false;
    UseThunder();
    return true;
}

// --- the thunder machine -----------------------------------------------------------------------

static const i32 kMachineHero[3] = { 106496, 13312, 158720 };
static const i32 kMachineCamera1[3] = { 111616, 13312, 163840 };
static const i32 kMachineCamera2[3] = { 125952, 13312, 161792 };
static const i32 kMachineWalk1[3] = { 122060, 13312, 160768 };
static const i32 kMachineWalk2[3] = { 118579, 13312, 161792 };
static const i32 kMachineWalk3[3] = { 109158, 13312, 166502 };
static const i32 kMachineWalk4[3] = { 110592, 13312, 173465 };
static const i32 kMachineCamera3[3] = { 110592, 13312, 178176 };

constexpr i32 BEAM_FULL_COLOUR = 16384;

// Begins with step -1, which leads into the chain from 0 to 21. Steps are linked by number alone,
// so a new one must be named by the step before it and name the step after it.
void rui_RunThunderMachine(int step)
{
    const StepRoutine self = rui_RunThunderMachine;
    RuinsState& s = gRuinsState;
    switch (step) {
    case -1:
        if (!s.pearlRemarkDone) {
            s.pearlRemarkDone = 1;
            Say("QH_NEEDPOWPEARL", self, 0);
            break;
        }
        rui_RunThunderMachine(0);
        break;
    case 0:
        hero_AddExperience(-15000, 0);
        quest_AddDone("QUESTLOG_HELPTALIS");
        cam_BeginCutScene();
        mus_Play("JWEATHER");
        cam_PlaceObject(HERO, kMachineHero);
        cam_MoveTo(kMachineCamera1, 240, 40, 40);
        After(self, 1, 3500);
        break;
    case 1:
        gRuinsBeamLevel = 1;
        After(self, 2, 8000);
        break;
    case 2:
        gRuinsLightBlend = 1;
        After(self, 3, 7500);
        break;
    case 3:
        wth_Start("RAINSTORM");
        gRuinsBeamFading = 1;
        // Keeps the level's remainder by 4096 and puts it on top of the full colour: 5000 becomes
        // 904 + 16384 = 17288.
        gRuinsBeamLevel = gRuinsBeamLevel % 4096 + BEAM_FULL_COLOUR;
        After(self, 4, 7500);
        break;
    case 4: Say("ASMACHINE_QHITWORKS", self, 5); break;
    case 5:
        cam_MoveTo(kMachineCamera2, 135, 60, 70);
        After(self, 6, 2200);
        break;
    case 6:
        // Mode 1 is the one in which rui_UpdateTalis lets the ring of fire burn down.
        npc_SetMode(TALIS, 1);
        After(self, 7, 1200);
        // A side branch: step 100 turns Talis while the main chain goes on from step 7, and it
        // schedules nothing itself.
        After(self, 100, 1800);
        break;
    case 7: After(self, 8, Walk(kMachineWalk1, 120) + 100); break;
    case 8: Say("ASMACHINE_QHRESCUE", self, 9); break;
    case 9: Say("ASMACHINE_TALISIAMFREE", self, 10); break;
    case 10: Say("!ASMACHINE_QHMYJOURNEYENDS", self, 11); break;
    case 11:
        Walk(kMachineWalk2, 120);
        After(self, 12, 250);
        break;
    case 12: Say("ASMACHINE_TALISNO", self, 13); break;
    case 13:
        cam_FaceObject(HERO, TALIS);
        After(self, 14, 250);
        break;
    case 14: Say("!ASMACHINE_QHYES", self, 15); break;
    case 15: After(self, 16, 350); break;
    case 16: Say("!ASMACHINE_TALISBYE", self, 17); break;
    case 17: {
        const int walk = Walk(kMachineWalk3, 120);
        cam_MoveTo(kMachineCamera3, 180, 80, 60);
        // Step 18 is due 100 before the walk ends, so that the next walk takes over without a
        // halt.
        After(self, 18, walk - 100);
        break;
    }
    case 18: {
        const int walk = Walk(kMachineWalk4, 120);
        cam_ZoomTo(2600, -1, 40);
        After(self, 19, walk - 400);
        break;
    }
    case 19: After(self, 20, 1200); break;
    case 20:
        scr_TravelTo(8, 10, 0, 270, 0);
        quest_AddDone("QUESTLOG_MASTERDEFENCE");
        inv_RemoveItem("R_BERRIES", 99);
        inv_RemoveItem("R_FISH", 99);
        inv_RemoveItem("Q_BLACKSTONE", 1);
        inv_RemoveItem("Q_REDSTONE", 1);
        After(self, 21, 500);
        break;
    case 100:
        if (GameObject* talis = obj_FindByName(TALIS, 0)) npc_EndSpecialAnim(talis);
        cam_TurnObject(TALIS, 270);
        break;
    default: cam_EndCutScene(); break;
    }
}

// --- the Old One's waves -----------------------------------------------------------------------

static const i32 kOldOnePlace[3] = { 122880, 0, 104448 };
static const i32 kOldOneCamera[3] = { 128000, 0, 104448 };
static const i32 kWaveHero[3] = { 137216, 0, 87040 };
static const i32 kWaveWalk1[3] = { 139264, 0, 104448 };
static const i32 kWaveWalk2[3] = { 129024, 0, 104448 };
static const i32 kFarewellCamera[3] = { 55296, 0, 104448 };
static const i32 kFarewellWalk[3] = { 63488, 0, 104448 };
static const i32 kSinkLight[3] = { 49152, -1024, 102400 };

constexpr u8 SINK_LIGHT_TYPE = 6;
static Light* sSinkLight;

// The map's lights go with the map, and their slots are soon taken again: the sink light is
// forgotten then, so that its step frees only the light it made.
void rui_ForgetIsland() { sSinkLight = nullptr; }

// Leaves the cut scene open. A later step has to reach the default case to close it, as 14, 24, 34
// and 48 do.
static void WaveCutScene(int yawFrames)
{
    cam_BeginCutScene();
    cam_MoveToObject(OLDONE, 90, 40, yawFrames);
}

// Steps 10, 20 and 30 end alike: the wave shows, the camera goes back, the fight goes on.
static void SummonWave(const char* wave, int next, int step)
{
    // The next part's first step is just stored in oldOneWave, while the timed step has no case
    // and so ends the cut scene. For VOODOO2 these are 20 and 14.
    scr_ShowObjects(wave);
    cam_MoveToHero(40, 40);
    gRuinsState.oldOneWave = u8(next);
    After(rui_RunOldOneWaves, step, 1800);
}

// Runs in five parts, opened by calls with 0, 10, 20, 30 and 40. A part does not schedule the one
// after it but leaves that part's number in oldOneWave, and 50 after the farewell. Numbers such as
// 7, 14 and 48 must stay without a case, or the cut scene would not end.
void rui_RunOldOneWaves(int step)
{
    const StepRoutine self = rui_RunOldOneWaves;
    RuinsState& s = gRuinsState;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_PlaceObject(OLDONE, kOldOnePlace);
        cam_SetObjectYaw(OLDONE, 90);
        cam_MoveTo(kOldOneCamera, 130, 40, 70);
        After(self, 1, 3000);
        break;
    case 1:
        cam_PlaceObject(HERO, kWaveHero);
        After(self, 2, Walk(kWaveWalk1, 200) - 100);
        break;
    case 2: After(self, 3, Walk(kWaveWalk2, 200) + 100); break;
    case 3: Say("ASFIRE_QHSETFREE", self, 4); break;
    case 4: Say("!ASFIRE_OLDONEDEAD", self, 5); break;
    case 5:
    case 12:
    case 22:
    case 32:
        // Shared by the four parts that summon; step + 1 sends each on to its own follower, 5 to 6
        // and 32 to 33.
        npc_SetMode(OLDONE, 3);
        After(self, step + 1, 400);
        break;
    case 6:
        scr_ShowObjects("VOODOO1");
        cam_MoveToHero(40, 40);
        s.oldOneWave = 10;
        After(self, 7, 1200);
        break;
    case 10:
        WaveCutScene(40);
        After(self, 11, 1800);
        break;
    case 11: Say("!ASOLDONE_WAVE2", self, 12); break;
    case 13: SummonWave("VOODOO2", 20, 14); break;
    case 20:
    case 30:
        WaveCutScene(40);
        cam_FaceObject(HERO, OLDONE);
        After(self, step + 1, 1800);
        break;
    case 21: Say("ASOLDONE_WAVE3", self, 22); break;
    case 23: SummonWave("VOODOO3", 30, 24); break;
    case 31: Say("ASOLDONE_WAVE4", self, 32); break;
    case 33: SummonWave("VOODOO4", 40, 34); break;
    case 40:
        WaveCutScene(40);
        cam_FaceObject(HERO, OLDONE);
        After(self, 41, 800);
        break;
    case 41:
        Say("ASLAST_STRONGHOLD", self, 42);
        // Set off in the same step as the speech, so that the camera travels during it; step 42
        // hangs on the speech.
        cam_MoveTo(kFarewellCamera, 180, 100, 100);
        break;
    case 42: After(self, 43, Walk(kFarewellWalk, 120) + 100); break;
    case 43:
        cam_TurnObject(HERO, 270);
        Say("ASLAST_QHGOODBY", self, 44);
        break;
    case 44: After(self, 45, 300); break;
    case 45:
        rui_DropTrapDoor("TRAPDOOR1");
        rui_DropTrapDoor("TRAPDOOR2");
        After(self, 46, 200);
        break;
    case 46:
        npc_SetMode(OLDONE, 6);
        After(self, 47, 800);
        // The light runs beside the main chain: step 70 comes at 200 and 71 at 200 + 2400 = 2600,
        // just when 800 + 1800 brings step 48 and the end of the cut scene.
        After(self, 70, 200);
        break;
    case 47:
        cam_MoveToHero(40, 40);
        s.oldOneWave = 50;
        After(self, 48, 1800);
        break;
    case 70:
        // A light left from an earlier run goes first, as its pointer is about to be overwritten.
        if (sSinkLight) lgt_Free(sSinkLight);
        sSinkLight = lgt_Create(kSinkLight, 4096, 812, 3548, SINK_LIGHT_TYPE);
        if (sSinkLight) {
            lgt_SetColor(sSinkLight, 50, 150, 200, 0, 0, 200);
            lgt_SetFlicker(sSinkLight, 100, 1524);
        }
        After(self, 71, 2400);
        break;
    case 71:
        if (sSinkLight) lgt_Free(sSinkLight);
        // Forgotten once freed, or the next step 70 would free it a second time.
        sSinkLight = nullptr;
        break;
    default: cam_EndCutScene(); break;
    }
}
