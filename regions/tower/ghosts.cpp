// regions/tower/ghosts.cpp — the tower's ghost, crate and bridge scenes: the library ghost who sorts
// the ritual hall's five crates, Talis falling with the breaking bridge, the old ghost who opens the
// laboratory door, the light spell found, and the two visits of the library ghost who lost his glasses.
#include <initializer_list>

#include "audio/movie.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "render/screenfx.h"
#include "render/weather.h"
#include "shell/landscape.h"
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

// Plays the tower's cut scenes as step machines. A scene is one routine with a switch over its
// step; a case does its share and then hands the next step to a timer or to the end of a
// conversation, so control returns to the game between steps. Nothing local survives that gap:
// objects are looked up again by name, and lasting progress sits in gTowerState. Step 0 opens the
// cut scene and the last step must close it, so a case that schedules nothing either ends the
// scene or is a side branch.
static const char* const HERO = nullptr;
static const char* const LIBRARIAN = "TOWER_LIBARIAN";
static const char* const TALIS = "TALIS";
static const char* const OLDGHOST = "TOLDGHOST";

static const i32 kGhostPoint[3] = { 181248, 14336, 72704 };   // where a ghost shows itself
static const i32 kCratesPoint[3] = { 56320, 7168, 64512 };

constexpr u32 BRIDGE_TYPE = 0x800000;
// Crates stand 4096 apart: number 0 at x 55296, number 2 at 63488.
constexpr int CRATE_ROW_X = 55296;
constexpr i32 CRATE_ROW_UP = 49152, CRATE_ROW_DOWN = 51200;

// Delays often come from walking times and fractions of them; a negative one is raised to 0, so
// the next step still comes.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }
static void SoundAt(const char* name, const i32 at[3], i16 pitch = -1, int volume = -1, SoundChannel** keep = nullptr)
{
    // The handle goes in as keep and the channel is also written back through it, so a caller
    // passing one can find the sound later.
    SoundChannel* ch = snd_PlaySound(snd_FindSound(name), pitch, volume, -1, sndf_3D, at, keep);
    if (keep) *keep = ch;
}
// May give null. Calls that take the name are made regardless, but steps that touch the object
// itself test it first.
static GameObject* Npc(const char* name) { return scr_FindTypedObject(name, otm_TALKER); }
static void Speak(const char* speaker, const char* key, StepRoutine routine, int next)
{
    // Older marks are cleared first so that only this speaker is marked while the conversation
    // runs. The routine is called with next when it is over; scenes usually clear the mark
    // themselves in that step.
    cam_ClearMarks();
    cam_MarkObject(speaker);
    scr_QueueConversation(key, routine, next);
}
static int Walk(const char* name, i32 x, i32 y, i32 z, int speed)
{
    // The result is used as the walking time in milliseconds, which is why callers feed it to
    // After. A null name, HERO, moves the hero.
    const i32 to[3] = { x, y, z };
    return gTowerCalls.walk(name, to, speed);
}
static void Colour(GameObject* o, u8 level)
{
    // Level 0 is set before a ghost is shown, so that npc_FadeColour can bring it up from black.
    if (o) o->colour[0] = o->colour[1] = o->colour[2] = level;
}

// --- the crate ghost -------------------------------------------------------------------------------

static bool AllCratesUp()
{
    // Looks at where the crates really are rather than at the two counters; a single crate outside
    // the upper zone is enough for false.
    for (GameObject* c : gTowerCrates)
        if (!twr_IsObjectInZoneBox(c, gTowerCratesUpper)) return false;
    return true;
}

static void PayCrateBonus()
{
    TowerState& s = gTowerState;
    // The flag lives in gTowerState, so neither a second run of the scene nor both of its endings
    // can pay twice.
    if (s.crateBonusGiven) return;
    hero_AddExperience(-10000, 0);
    s.crateBonusGiven = 1;
}

// Crate i to its place in the row, its special-height cell with it; off the grid it stays.
static void PutCrate(GameObject* crate, int i, i32 z)
{
    if (!crate) return;
    const i32 x = CRATE_ROW_X + 4096 * i;
    const i64 cx = lev_CellOf(x), cz = lev_CellOf(z);
    if (!lev_InGrid(cx, cz)) return;
    CrateArea& c = crate->area.crate;
    // The cell list is touched only if the crate has a cell, the tables are loaded and its start
    // index is within the level's count. Otherwise only the position changes.
    const bool listed =
        c.cellCount && gObjectCellEntries && gLevelHeader && c.cellStart < gLevelHeader->objectCellCount;
    // Has to happen before the move is recorded: the entry still names the old cell here, and once
    // it is overwritten that cell could no longer be cleared.
    if (listed) obj_ClearCellList(c.cellStart, 1);
    crate->pos[0] = crate->prevPos[0] = x;
    crate->pos[2] = crate->prevPos[2] = z;
    if (!listed) return;
    // Entries come in pairs, with the cell number in the first half, counted row by row. With 64
    // columns, row 12 and column 13 give 781.
    gObjectCellEntries[2 * c.cellStart] = u32(cz * gMapColumns + cx);
    obj_SetCellList(c.cellStart, 1);
}

static void SortCrates()
{
    // The fuller row wins and a tie goes to the lower one: 3 up and 2 down sorts upwards, while 2
    // and 2 with one crate elsewhere sorts downwards.
    const i32 z = gTowerCratesUpperCount > gTowerCratesLowerCount ? CRATE_ROW_UP : CRATE_ROW_DOWN;
    for (int i = 0; i < TOWER_CRATES; i++) PutCrate(gTowerCrates[i], i, z);
}

void twr_RunCrateGhost(int step)
{
    const StepRoutine self = twr_RunCrateGhost;
    TowerState& s = gTowerState;
    GameObject* ghost = Npc(LIBRARIAN);
    switch (step) {
    case 0:
        cam_BeginCutScene();
        After(self, 1, 1000);
        break;
    case 1:
        cam_MoveTo(kCratesPoint, 160, 60, 60);
        // The walking time is ignored because the next step stops the ghost and sets it on the
        // same point anyway.
        gTowerCalls.walk(LIBRARIAN, kCratesPoint, 120);
        After(self, 2, 1250);
        break;
    case 2:
        if (ghost) {
            // Order matters: black first, then stopped and placed, then shown, then faded up, so
            // the ghost is not seen bright or on its way.
            Colour(ghost, 0);
            cam_StopObject(LIBRARIAN);
            for (int k = 0; k < 3; k++) ghost->pos[k] = kCratesPoint[k];
            cam_SetObjectYaw(LIBRARIAN, 20);
            scr_ShowObjects(LIBRARIAN);
            npc_FadeColour(nullptr, 20, 200, ghost);
        }
        SoundAt("TELEPORT", kGhostPoint);
        After(self, 3, 5000);
        break;
    case 3:
        // With all crates in one row, upper or lower, there is nothing to sort and the scene jumps
        // to 54. Otherwise it goes on with the sorting from 4.
        After(self, gTowerCratesUpperCount == TOWER_CRATES || gTowerCratesLowerCount == TOWER_CRATES ? 54 : 4, 250);
        break;
    case 4: scr_QueueConversation("ASSCHIEBEGHOST_1TALK", self, 5); break;
    case 5: {
        // The next step waits for exactly the walking time, while the camera moves alongside.
        const int d = Walk(LIBRARIAN, 63488, 7168, 58368, 120);
        const i32 view[3] = { 63488, 7168, 55296 };
        cam_MoveTo(view, 180, 60, 60);
        After(self, 6, d);
        break;
    }
    case 6:
        cam_TurnObject(LIBRARIAN, 0);
        After(self, 7, 250);
        break;
    case 7: scr_QueueConversation("ASSCHIEBEGHOST_IWILLSORTIT", self, 8); break;
    case 8:
        npc_PlaySpecialAnim(LIBRARIAN, 250);
        After(self, 9, 500);
        break;
    case 9: After(self, 10, 250); break;
    case 10:
        wth_SetFlash(8192);
        SoundAt("LIGHTNING", gCameraFocus);
        // The crates jump to their places in the same step as the flash and the thunder, without
        // any movement in between.
        SortCrates();
        After(self, 20, 1000);
        break;
    case 20:
        // The ghost is faded here but hidden only 2500 ms later, which leaves time for the fade to
        // be seen.
        if (ghost) npc_FadeColour(nullptr, 10, 0, ghost);
        After(self, 21, 2500);
        break;
    case 21:
        scr_HideObjects(LIBRARIAN);
        After(self, 22, 250);
        break;
    case 22:
        cam_MoveToHero(60, 60);
        After(self, 23, 2500);
        break;
    case 23:
        // Clearing the flag marks the ghost's scene as over whichever way the crates went; the
        // puzzle counts as solved only when they are all in the upper zone.
        s.storyFlags &= ~twf_CRATEGHOST;
        if (AllCratesUp()) {
            s.cratesSolved = 1;
            PayCrateBonus();
        }
        cam_EndCutScene();
        break;
    case 54:
        scr_QueueConversation("ASSCHIEBEGHOST_ALLOK", self, 20);
        // Paid once: the flag step 23 reads is set here too.
        if (AllCratesUp()) {
            // The scene continues to step 20 and on to 23, which tests the crates again. The bonus
            // flag makes that second pass harmless.
            if (!s.cratesSolved) PayCrateBonus();
            s.cratesSolved = 1;
        }
        break;
    default: break;
    }
}

// --- Talis and the bridge ------------------------------------------------------------------------

static void Collapse(const char* piece, i16 pitch)
{
    GameObject* p = scr_FindTypedObject(piece, BRIDGE_TYPE);
    if (!p) return;
    // The collapse is signalled through hitPoints, which carries a state value here rather than
    // damage.
    p->hitPoints = BRIDGE_COLLAPSE;
    // Pitch 0 means a silent collapse, while -1 passes on the same value SoundAt uses by default.
    if (pitch) SoundAt("SNOWMAN_DEAD", p->pos, pitch);
}

void twr_RunTalisFalls(int step)
{
    const StepRoutine self = twr_RunTalisFalls;
    GameObject* talis = Npc(TALIS);
    constexpr i32 Y = 8704;
    switch (step) {
    case 0: {
        cam_BeginCutScene();
        const i32 view[3] = { 44032, Y, 101376 };
        cam_MoveTo(view, 300, 90, 75);
        // Terrain handling is off for both walkers while they cross at the fixed height Y. The
        // hero gets it back in step 25, so every way out of the scene has to pass there.
        if (gHeroObject) gHeroObject->flagsA &= ~ofa_TERRAIN;
        if (talis) talis->flagsA &= ~ofa_TERRAIN;
        After(self, 1, 1500);
        break;
    }
    case 1:
        Walk(HERO, 39321, Y, 101376, 120);
        // Both walk at once, and the scene waits for Talis; the hero's time is not used.
        After(self, 2, Walk(TALIS, 36864, Y, 101376, 110));
        break;
    case 2:
        cam_TurnObject(HERO, 90);
        cam_TurnObject(TALIS, 90);
        After(self, 3, 300);
        break;
    case 3: Speak(HERO, "ASTALISFALLS_QH1", self, 4); break;
    case 4:
        cam_ClearMarks();
        cam_TurnObject(HERO, 270);
        After(self, 5, 300);
        break;
    case 5: Speak(TALIS, "ASTALISFALLS_TALIS1", self, 6); break;
    case 6:
        cam_ClearMarks();
        cam_TurnObject(HERO, 90);
        After(self, 7, 300);
        break;
    case 7: After(self, 8, Walk(HERO, 52224, Y, 102400, 120) + 250); break;
    case 8:
        cam_TurnObject(HERO, 270);
        cam_TurnTo(30, 75);
        After(self, 9, 300);
        break;
    case 9: Speak(HERO, "ASTALISFALLS_QH2", self, 10); break;
    case 10: {
        cam_ClearMarks();
        const int d = Walk(TALIS, 39321, Y, 101376, 110);
        // Two timers start from this step. With a walk of 1000 ms, step 11 comes at 500 and step
        // 12 at 1100. Only 12 carries the scene on; if 11 scheduled a step as well, the rest would
        // run twice.
        After(self, 11, d / 2);
        After(self, 12, d + 100);
        break;
    }
    case 11:
        // The cell patch and the three loose pieces go together: the pieces are shown in the same
        // step that changes the cells.
        lev_ApplyCellPatch("BBRIDGE");
        for (const char* piece : { "BRIDGE1", "BRIDGE2", "BRIDGE3" }) scr_ShowObjects(piece);
        gTowerFx.quakeTimer = 1024;
        if (gHeroObject) SoundAt("EARTHQUAKE", gHeroObject->pos, 2048, 64, &gTowerFx.quakeSound);
        break;
    case 12: Speak(TALIS, "ASTALISFALLS_TALIS2", self, 13); break;
    case 13:
        cam_ClearMarks();
        // Waits for a third of the walk only, so the pieces start to fall while Talis is still on
        // the way.
        After(self, 14, Walk(TALIS, 46080, Y, 102400, 110) / 3);
        break;
    case 14:
        Collapse("BRIDGE3", -1);
        After(self, 15, 350);
        break;
    case 15:
        Collapse("BRIDGE1", 2048);
        After(self, 16, 250);
        break;
    case 16:
        // Queued without a routine, so the collapse runs on by timer while the line is spoken.
        scr_QueueConversation("ASTALISFALLS_TALIS3", nullptr, 0);
        npc_SetMode(TALIS, 1);
        After(self, 17, 50);
        break;
    case 17:
        Collapse("BRIDGE2", 0);
        After(self, 18, 350);
        break;
    case 18: After(self, 19, Walk(HERO, 46796, Y, 102400, 120)); break;
    case 19: scr_QueueConversation("ASTALISFALLS_QH3", self, 20); break;
    case 20: After(self, 21, Walk(HERO, 46080, Y, 102400, 120)); break;
    case 21: Speak(HERO, "ASTALISFALLS_QHLAST", self, 22); break;
    case 22:
        mus_Play("JSAD2");
        cam_ClearMarks();
        cam_TurnObject(HERO, 90);
        After(self, 23, 300);
        break;
    case 23: After(self, 24, Walk(HERO, 52224, Y, 102400, 120)); break;
    case 24:
        cam_MoveToObject(HERO, 0, 45, 45);
        After(self, 25, 1750);
        break;
    case 25:
        // Undoes step 0 for the hero before control is given back.
        if (gHeroObject) gHeroObject->flagsA |= ofa_TERRAIN;
        cam_EndCutScene();
        break;
    default: break;
    }
}

// --- the old ghost of the laboratory -------------------------------------------------------------

void twr_RunLabGhost(int step)
{
    const StepRoutine self = twr_RunLabGhost;
    GameObject* ghost = Npc(OLDGHOST);
    switch (step) {
    case 0:
        cam_BeginCutScene();
        // Paired with twr_RestoreHeroLight in step 13; a new exit from this scene would need that
        // call too.
        twr_HeroLightOff();
        cam_ChaseObject(HERO);
        cam_TurnTo(125, 75);
        After(self, 1, 1750);
        break;
    case 1: After(self, 2, Walk(HERO, 71680, 13312, 52224, 120)); break;
    case 2:
        cam_TurnObject(HERO, 180);
        After(self, 3, 300);
        break;
    case 3:
        scr_ShowObjects(OLDGHOST);
        if (ghost) npc_FadeColour(nullptr, 20, 128, ghost);
        SoundAt("TELEPORT", kGhostPoint);
        After(self, 4, 2500);
        break;
    case 4: After(self, 5, Walk(OLDGHOST, 72704, 13312, 55296, 90)); break;
    case 5:
        cam_TurnObject(OLDGHOST, 0);
        After(self, 6, 300);
        break;
    case 6: Speak(OLDGHOST, "!AS_LAB_OG1TALK", self, 7); break;
    case 7: Speak(HERO, "AS_LAB_QH1TALK", self, 8); break;
    case 8:
        cam_ClearMarks();
        cam_TurnObject(OLDGHOST, 180);
        After(self, 9, 300);
        break;
    case 9: After(self, 10, Walk(OLDGHOST, 72704, 13312, 56320, 90)); break;
    case 10:
        wth_SetFlash(8192);
        After(self, 11, 250);
        break;
    case 11:
        // The door opens 250 ms after the flash, before the ghost walks on in the next step.
        scr_ViewOpenObject("DOORLAB4");
        After(self, 12, 250);
        break;
    case 12:
        // Fade and walk run together, and the walking time decides when the ghost is finally
        // hidden.
        if (ghost) npc_FadeColour(nullptr, 20, 0, ghost);
        After(self, 13, Walk(OLDGHOST, 72704, 13312, 71680, 90));
        break;
    case 13:
        twr_RestoreHeroLight();
        scr_HideObjects(OLDGHOST);
        cam_EndCutScene();
        break;
    default: break;
    }
}

// --- the light spell ---------------------------------------------------------------------------

void twr_RunLightSpellFound(int step)
{
    const StepRoutine self = twr_RunLightSpellFound;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_FollowHero();
        cam_TurnTo(90, 75);
        After(self, 1, 500);
        break;
    // Each walk hands its own duration to After, so changing a target or a speed needs no change
    // to the timing.
    case 1: After(self, 2, Walk(HERO, 45056, 21504, 16384, 120)); break;
    case 2:
        cam_TurnObject(HERO, 0);
        After(self, 3, 250);
        break;
    case 3: Speak(HERO, "!QH_FOUNDLIGHT", self, 4); break;
    case 4:
        cam_ClearMarks();
        cam_TurnObject(HERO, 270);
        After(self, 5, 250);
        break;
    case 5: After(self, 6, Walk(HERO, 31744, 17408, 16384, 120)); break;
    case 6:
        // The camera is handed back to its saved focus before the cut scene is closed.
        cam_ChaseSavedFocus();
        cam_EndCutScene();
        break;
    default: break;
    }
}

// --- the glasses ghost ---------------------------------------------------------------------------

constexpr int GLASSES_END = 12345;

// The first four steps both visits share; false for any other step.
static bool GlassesOpening(StepRoutine self, int step, int firstDelay)
{
    // Schedules with the caller's routine, so step 4 arrives in whichever visit started the scene.
    // The true result tells that visit to return at once; without it the step would fall into its
    // default case and end the scene.
    TowerState& s = gTowerState;
    GameObject* ghost = Npc(LIBRARIAN);
    switch (step) {
    case 0: {
        cam_BeginCutScene();
        const i32 view[3] = { 181248, 14336, 65536 };
        cam_MoveTo(view, 237, 120, 120);
        Colour(ghost, 0);
        scr_ShowObjects(LIBRARIAN);
        // It stands on its spot at once, without walking there.
        gTowerCalls.walkNoStop(LIBRARIAN, kGhostPoint, 80);
        cam_StopObject(LIBRARIAN);
        cam_PlaceObject(LIBRARIAN, kGhostPoint);
        cam_SetObjectYaw(LIBRARIAN, 0);
        After(self, 1, firstDelay);
        return true;
    }
    case 1: {
        // Read before the hero's light is put out, as the answer is needed for the choice below.
        const bool lit = (gHeroItemEffect & TORCH_LIT) != 0;
        twr_HeroLightOff();
        // The hero's remark comes once, and only with a lit torch; glassesTalked keeps it from
        // coming back on the second visit. Otherwise a short pause leads to the same step.
        if (lit && !s.glassesTalked) {
            scr_QueueConversation("ASGLAS_QH1TALK", self, 2);
            s.glassesTalked = 1;
        } else {
            After(self, 2, 500);
        }
        return true;
    }
    case 2: {
        if (ghost) npc_FadeColour(nullptr, 20, 200, ghost);
        const int d = Walk(HERO, 181248, 14336, 63488, 80);
        SoundAt("TELEPORT", kGhostPoint);
        After(self, 3, d);
        return true;
    }
    case 3:
        cam_TurnObject(HERO, 180);
        After(self, 4, 250);
        return true;
    default: return false;
    }
}

static void FadeOutLibrarian()
{
    if (GameObject* ghost = Npc(LIBRARIAN)) npc_FadeColour(nullptr, 20, 0, ghost);
}

void twr_RunGlassesGhostFirst(int step)
{
    const StepRoutine self = twr_RunGlassesGhostFirst;
    if (GlassesOpening(self, step, 1000)) return;
    switch (step) {
    case 4: scr_QueueConversation("!ASGLAS_GHOST1TALK", self, 5); break;
    case 5:
        // If the hero already carries the glasses, the first visit turns into the second. Its step
        // 4 is called directly, since the shared opening has been played, and all further steps
        // then belong to twr_RunGlassesGhost.
        if (inv_GetCount("Q_GLASSES") == 0)
            scr_QueueConversation("ASGLAS_QH2TALK", self, 6);
        else
            twr_RunGlassesGhost(4);
        break;
    case 6: scr_QueueConversation("ASGLAS_GHOST2TALK", self, 7); break;
    case 7:
        FadeOutLibrarian();
        cam_MoveToHero(120, 120);
        // Stage 1 means the glasses are asked for, stage 2 that they were handed over.
        gTowerState.glassesStage = 1;
        After(self, GLASSES_END, 2500);
        break;
    // GLASSES_END has no case of its own and lands here, as would any other unlisted step, so the
    // light and the camera are restored in either case.
    default:
        scr_HideObjects(LIBRARIAN);
        twr_RestoreHeroLight();
        cam_EndCutScene();
        break;
    }
}

void twr_RunGlassesGhost(int step)
{
    const StepRoutine self = twr_RunGlassesGhost;
    TowerState& s = gTowerState;
    GameObject* ghost = Npc(LIBRARIAN);
    if (GlassesOpening(self, step, 2000)) return;
    switch (step) {
    case 4:
        if (inv_GetCount("Q_GLASSES") == 0) {
            scr_QueueConversation("LIBGHOST_NOGLAS", self, 25);
            s.glassesStage = 1;
        } else {
            scr_QueueConversation("ASGLAS_QHHASGLAS", self, 5);
            // Item, quest entry, stage and experience are settled together while the conversation
            // is only being queued, so the outcome does not wait for the later steps.
            inv_RemoveItem("Q_GLASSES", 1);
            quest_AddDone("QUESTLOG_FINDGLASSES");
            s.glassesStage = 2;
            hero_AddExperience(-10000, 0);
        }
        break;
    case 5: scr_QueueConversation("ASGLAS_GHOSTQUESTDONE", self, 6); break;
    case 6: scr_QueueConversation("!AS_GLASS_CRYST", self, 7); break;
    case 7:
        scrfx_Start(8);
        After(self, 8, 4000);
        break;
    case 8:
        // The movie is requested between the two screen effects, each of which is given 4000 ms.
        mov_Request("VISION4", 0);
        After(self, 9, 250);
        break;
    case 9:
        scrfx_Start(10);
        After(self, 10, 4000);
        break;
    case 10: After(self, 11, 500); break;
    case 11: scr_QueueConversation("!ODRICK_POSTVISION", self, 12); break;
    case 12:
        FadeOutLibrarian();
        After(self, 13, 3000);
        break;
    case 13: scr_QueueConversation("ASGLAS_GHOSTBYE", self, 14); break;
    case 14:
        wth_SetFlash(4096);
        After(self, 15, 200);
        break;
    case 15:
        // A 200 ms burst: full brightness with the second, stronger flash, then black again in the
        // next step.
        Colour(ghost, 255);
        wth_SetFlash(8192);
        if (gHeroObject) SoundAt("LIGHTNING", gHeroObject->pos);
        After(self, 16, 200);
        break;
    case 16:
        Colour(ghost, 0);
        // This toggles the door, so the step must run only once for each handover.
        obj_ToggleByName("DOORLIB1");
        After(self, 1000, 2500);
        break;
    case 25:
        // The branch without glasses skips the vision and the door and meets the other path again
        // at step 1000.
        FadeOutLibrarian();
        After(self, 1000, 3000);
        break;
    case 1000:
        cam_MoveToHero(120, 120);
        scr_HideObjects("LIBARIAN_GHOST");
        After(self, GLASSES_END, 2500);
        break;
    default:
        twr_RestoreHeroLight();
        cam_EndCutScene();
        break;
    }
}
