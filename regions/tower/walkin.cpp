// regions/tower/walkin.cpp — the tower's walk-in zones map by map: the sequences they start, the
// laboratory's battle start, the crate ghost's call and the beam areas of the ritual hall, the
// teleports inside the tower and the summit's save point.
#include <cstring>

#include "audio/sound.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "render/weather.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Reacts to the name of a zone the hero has walked into. twr_HandleWalkIn passes the name to the
// current map's routine, which compares it with the names it knows and starts sequences, quests or
// view changes. Afterwards the same name is tried as a teleport, so one zone can do both, unless
// the laboratory's battle start has taken it or a fade-out is running. Progress is kept in
// gTowerState, and the summit's save question finishes later in twr_AnswerSaveHint.
const i32 kTowerHallStart[3] = { 45568, 3072, 115712 };
int gTowerCratesUpperCount;
int gTowerCratesLowerCount;

static const i32 kSummitDragon[3] = { 81920, 5120, 83968 };
static const i32 kPolderView[3] = { 44032, 3072, 152576 };
constexpr u32 POLDER_TYPE = 0x100000;
constexpr int TELEPORT_DIGITS = 5;   // a longer run is no number of a teleport
constexpr i32 BATTLE_CHECK_TICKS = 480;   // the wave check's first second

static bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
static void Say(const char* key) { scr_QueueConversation(key, nullptr, 0); }

static void TeleportSound()
{
    if (gHeroObject) snd_PlaySound(snd_FindSound("TELEPORT"), -1, -1, -1, sndf_3D, gHeroObject->pos, nullptr);
}

void twr_TeleportTo(int map, int entry, int heading)
{
    // Played before the journey starts, while the hero's position is still the old one.
    TeleportSound();
    wth_SetFlash(3072);
    // The region is fixed at 6; the last argument is the heading turned back by half a circle, so
    // 180 gives 0.
    scr_TravelTo(6, map, entry, heading, heading - 180);
}

// Three numbers of digits only, each ended by "_" or the name's end; what follows the third is not read.
int twr_ParseTeleport(const char* zone, int out[3])
{
    // "W_6_17_0_180" gives map 17, entry 0 and heading 180. On a 0 result, out may already be
    // partly filled and must not be used.
    if (!zone || std::strncmp(zone, "W_6_", 4) != 0) return 0;
    const char* p = zone + 4;
    for (int k = 0; k < 3; k++) {
        int n = 0, digits = 0;
        for (; *p && *p != '_'; p++) {
            // The digit limit also keeps n at 99999 or less, so it can't overflow.
            if (*p < '0' || *p > '9' || ++digits > TELEPORT_DIGITS) return 0;
            n = n * 10 + (*p - '0');
        }
        // An empty number fails, as in "W_6__0_0", and the first two must be followed by "_"; the
        // third may end with the name.
        if (digits == 0 || (k < 2 && *p != '_')) return 0;
        out[k] = n;
        // Steps over the "_" but never past the end of the string.
        if (*p) p++;
    }
    // Map and entry are checked against their limits here; the heading is passed on unchecked.
    return out[0] >= 1 && out[0] <= gMapCounts[6] && out[1] < LEV_ENTRY_POINTS;
}

int twr_IsObjectInZoneBox(const GameObject* obj, const TriggerZone* zone)
{
    if (!obj || !zone) return 0;
    // Both bounds belong to the box. The result is exactly 0 or 1, which lets CallCrateGhost add
    // the results up as a count.
    for (int k = 0; k < 3; k++)
        if (obj->pos[k] < zone->min[k] || obj->pos[k] > zone->max[k]) return 0;
    return 1;
}

void twr_CreateSummitDragon() { crt_Create("T_ASQDRAGON", kSummitDragon, "STAND"); }

void twr_AnswerSaveHint(int answer)
{
    // Anything but 1 counts as a no. Both answers create the dragon and close the zone, so the
    // fight comes either way and the question isn't put twice.
    if (answer == 1) {
        gThumbnailCountdown = THUMBNAIL_COUNTDOWN;
        gGameMode = mode_LOADSAVE | mode_PLAY;
        // Tells twr_Update to forbid saving again as soon as the load/save mode set above has
        // ended.
        gTowerFx.savePending = 1;
        twr_CreateSummitDragon();
        app_SetSaveAllowed(1);
    } else {
        app_SetSaveAllowed(0);
        twr_CreateSummitDragon();
    }
    trg_MarkZoneDone("W_SAVEHINT");
}

// --- the laboratory --------------------------------------------------------------------------

// A wave check already waiting takes the new phase and starts its second again: one chain only.
static void ArmBattleCheck(u32 phase)
{
    // The check waits under the TOWER_EVENT_BOWLFIRE id, so that id is what marks one already in
    // the list.
    for (TimedEvent& e : gTowerState.events)
        if (e.id == TOWER_EVENT_BOWLFIRE) {
            e.ticks = BATTLE_CHECK_TICKS;
            e.arg = i32(phase);
            return;
        }
    // 1000 here is the same second that BATTLE_CHECK_TICKS gives as 480 ticks.
    twr_AddTimedEvent(TOWER_EVENT_BOWLFIRE, 1000, phase);
}

static bool StartBattle(const char* zone)
{
    TowerState& s = gTowerState;
    const bool key = scr_FindTypedObject("BATTLEKEY2", otm_ITEM) || scr_FindTypedObject("BATTLEKEY1", otm_ITEM);
    // With either key found, any zone name starts or re-arms the check. Without one, only
    // W_BATTLEENTER does, and only until twf_BATTLE is set.
    if (!key && !(Is(zone, "W_BATTLEENTER") && !(s.storyFlags & twf_BATTLE))) return false;
    s.storyFlags |= twf_BATTLE;
    u32 phase = 1;
    // An empty first battle zone means that the first wave is gone: the check starts at phase 2
    // and the first key is shown.
    if (trg_CountObjectsInZone("_BATTLE1", otm_CREATURE) == 0) {
        phase = 2;
        scr_ShowObjects("BATTLEKEY1");
    }
    ArmBattleCheck(phase);
    return true;
}

static bool Laboratory(const char* zone)
{
    // True makes twr_HandleWalkIn return at once, so neither the names below nor a teleport is
    // tried.
    if (StartBattle(zone)) return true;
    if (Is(zone, "WD_OGOD")) {
        if (gTowerState.ritualItems == 16) {
            twr_RunLabGhost(0);
            quest_AddDone("QUESTLOG_GOTOLABOR");
        } else {
            // Too early: the zone is reset so that a later visit can ask again.
            trg_ResetZone(zone);
        }
    } else if (Is(zone, "W_ASH")) {
        Say(inv_GetCount("Q_URNE") > 0 ? "QH_URNU" : "QH_URNE");
    } else if (Is(zone, "W_6_17_0_180")) {
        // No early return: false lets the same name go on to the teleport, which reads it as map
        // 17, entry 0, heading 180.
        hero_AddExperience(-15000, 0);
    }
    return false;
}

// --- the ritual hall -------------------------------------------------------------------------

static void CallCrateGhost()
{
    TowerState& s = gTowerState;
    if (s.storyFlags & twf_CRATEGHOST) return;
    int upper = 0;
    for (GameObject* c : gTowerCrates) upper += twr_IsObjectInZoneBox(c, gTowerCratesUpper);
    // Leaves before the flag is set, so the ghost can still be called if a crate is moved down
    // later.
    if (s.cratesSolved && upper >= TOWER_CRATES) return;   // solved and still standing up
    s.storyFlags |= twf_CRATEGHOST;
    int lower = 0;
    for (int i = 0; i < TOWER_CRATES; i++) {
        // A crate outside both boxes is counted neither as upper nor as lower, so the two counts
        // need not add up to TOWER_CRATES.
        s.crateLow[i] = u8(twr_IsObjectInZoneBox(gTowerCrates[i], gTowerCratesLower));
        lower += s.crateLow[i];
    }
    // The counts and crateLow are stored before the ghost's sequence starts, so it can read them
    // from its first step.
    gTowerCratesUpperCount = upper;
    gTowerCratesLowerCount = lower;
    twr_RunCrateGhost(0);
}

static void ThrowBackFromBeamArea()
{
    // A move within the map, without scr_TravelTo. The sound follows the placing here, whereas
    // twr_TeleportTo plays it before leaving.
    cam_PlaceObject(nullptr, kTowerHallStart);
    cam_SetObjectYaw(nullptr, 180);
    cam_BeginCutScene();
    TeleportSound();
    cam_FollowHero();
    wth_SetFlash(3072);
    if (gHeroObject) cam_SetYaw(gHeroObject->yaw);
    cam_EndCutScene();
}

static void FinishBeamAreas()
{
    TowerState& s = gTowerState;
    // Replaces the whole mask, so other type bits are lost.
    if (GameObject* polder = obj_FindByName("BEAMPOLDER", 0)) polder->typeMask = POLDER_TYPE;
    char area[] = "W_BEAMAREA1", zone[] = "E_BEAMSWITCH1", name[] = "BEAMSWITCH1";
    for (int i = 0; i < 5; i++) {
        area[10] = char('1' + i);
        trg_MarkZoneDone(area);
    }
    for (int i = 0; i < 4; i++) {
        // One digit goes into both names, at index 12 of the zone and index 10 of the object; both
        // buffers must keep their length.
        zone[12] = name[10] = char('1' + i);
        trg_MarkZoneDone(zone);
        obj_OpenAllByName(name);
    }
    s.beamStage = 2;
    // Also silences the bomb tick, which UpdateRitualHall plays while this flag is set.
    s.storyFlags &= ~twf_POLDER;
    trg_MarkZoneDone("W_BEAMDONE");
    hero_AddExperience(-10000, 0);
}

static void RitualHall(const char* zone)
{
    if (Is(zone, "W_GHOSTTRIGGER")) {
        CallCrateGhost();
    } else if (std::strncmp(zone, "W_BEAMAREA", 10) == 0 && zone[10] >= '1' && zone[10] <= '5' && !zone[11]) {
        ThrowBackFromBeamArea();
    } else if (Is(zone, "W_BEAMDONE")) {
        FinishBeamAreas();
    } else if (Is(zone, "WD_BEAMPOLDER")) {
        scr_ViewAction(kPolderView, 90, 180, 2500, nullptr, 0);
    }
}

// --- the other maps --------------------------------------------------------------------------

static void Library(const char* zone)
{
    if (Is(zone, "WD_MENTORBALKON")) {
        twr_RunOldOneBalcony(0);
    } else if (Is(zone, "WD_LIGHTSPELL")) {
        twr_RunLightSpellFound(0);
    } else if (Is(zone, "WD_CLOSELIBDOOR")) {
        cam_BeginCutScene();
        tim_Add(twr_CloseLibraryDoorView, 250, 1);
    }
}

static void MountainPath(const char* zone)
{
    if (Is(zone, "WD_BULLYCRY")) {
        quest_Add("QUESTLOG_HELPBULLY");
        trg_MarkZoneDone(zone);
        twr_RunBullyCry(0);
        npc_PlaySpecialAnim("BULLY", 0);
    } else if (Is(zone, "WD_TALIS_FALLS")) {
        quest_Add("QUESTLOG_RESCUETALIS");
        npc_SetMode("TALIS", 3);
        twr_RunTalisFalls(0);
        gTowerState.storyFlags |= twf_TALISFELL;
    }
}

void twr_HandleWalkIn(const char* zone)
{
    if (!zone) return;
    switch (gMapNumber) {
    case 2:
        if (Is(zone, "WD_MENTORASQ1")) twr_RunMentorMeeting(0);
        break;
    case 4: Library(zone); break;
    case 5: RitualHall(zone); break;
    case 6:
        if (Laboratory(zone)) return;
        break;
    case 13: MountainPath(zone); break;
    case 17:
        if (Is(zone, "W_SAVEHINT")) {
            app_SetSaveAllowed(1);
            scr_QueueConversation("SAVE_HINT", twr_AnswerSaveHint, -1);   // a question: yes 1, no -1
            gTowerState.dragonReached = 1;
        }
        break;
    default: break;
    }
    int t[3];
    if (!(gGameMode & mode_FADEOUT) && twr_ParseTeleport(zone, t)) twr_TeleportTo(t[0], t[1], t[2]);
}
