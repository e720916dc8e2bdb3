// regions/canyon/update.cpp — the canyon's every frame: the enemies left in an area, the lens beam
// against the force field, the crate door, the drills and mana pipes, the rafts, the statues and
// their star rings, the floor of the dead end; and the scenes only the update starts.
#include <initializer_list>

#include "audio/ambient.h"
#include "audio/movie.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "audio/voice.h"
#include "foundation/units.h"
#include "hero/damage.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "regions/common/region.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "ui/hud.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "ui/text.h"
#include "ui/textupdate.h"
#include "world/camera.h"
#include "world/crystals.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/motion.h"
#include "world/verbs.h"

// Runs the canyon's per-frame logic: cny_Update picks one routine by gMapNumber, which tests
// objects, zones and flags, and starts a scene or reward when a condition is first met. Flags in
// gCanyonState are raised along with the action, because the same test runs again next frame. The
// scenes are step routines that begin at 0 and have a timer or a conversation call them back with
// the next step. Timers that advance with gFrameStep drive the lens beam and the star rings, and 0
// means that they are at rest.
CanyonBeam gCanyonBeam;
// Age of the star rings: 0 is off, cny_SpellBookScene starts it at 1, and StarRings counts it up
// and puts it back to 0 past 8000.
i32 gCanyonStarRings;

constexpr u32 ENEMY_MASK = otm_KNOCKALL | otm_CREATURE;
constexpr u32 HERO_HITS = 0x1000;   // type-mask bit of the hero's weapon hit objects

void cny_PlayAt(const char* sound, int pitch, const i32 at[3], SoundChannel** handle)
{
    snd_PlaySound(snd_FindSound(sound), i16(pitch), -1, -1, sndf_3D, at, handle);
}

static bool NoEnemiesIn(const char* zone) { return trg_CountObjectsInZone(zone, ENEMY_MASK) == 0; }

void cny_GiveFavourBonus(int index)
{
    // The table holds positive amounts and the call negates them. Index 7, used for the broken
    // wall, passes -6000; index 1, used for the statues, passes -5000. An index outside 0 to 9
    // gives nothing.
    static const int kBonus[10] = { 5000, 5000, 5000, 10000, 3000, 3000, 10000, 6000, 10000, 3000 };
    if (index >= 0 && index < 10) hero_AddExperience(-kBonus[index], 0);
}

void cny_BurstZone(const char* name)
{
    const TriggerZone* zone = cam_FindZone(name);
    if (!zone) return;
    // Each bound is halved before adding, so that the sum of two large coordinates cannot
    // overflow. The height is 0 only until the ground under the centre is looked up in the next
    // step.
    i32 centre[3] = { zone->min[0] / 2 + zone->max[0] / 2, 0, zone->min[2] / 2 + zone->max[2] / 2 };
    centre[1] = obj_GetGroundHeight(centre) + 614;
    obj_SpawnDustPuffs(centre, 5, 300, 64, 16);
    for (int i = 0; i < 7; i++) {
        const i32 at[3] = { centre[0] + mth_RandBelow(511) - 255, centre[1], centre[2] + mth_RandBelow(511) - 255 };
        Glow* g = glw_Create(at, u16(32 + mth_RandBelow(64)), u16(32 + mth_RandBelow(32)), 0);
        // When no glow can be had the loop ends early, but the sound after it still plays.
        if (!g) break;
        g->velocity[0] = i16(mth_RandBelow(256) - 128);
        g->velocity[1] = i16(256 + mth_RandBelow(256));   // glows rise with a positive speed
        g->velocity[2] = i16(mth_RandBelow(256) - 128);
        g->life = 2400;
        g->lifeRate = 100;
        g->colour[0] = 160, g->colour[1] = 128, g->colour[2] = 32;
    }
    cny_PlayAt("EXPLO01", 6044, centre, nullptr);
}

// --- the enemies left in an area ---------------------------------------------------------

static void CanyonCave()
{
    CanyonState& s = gCanyonState;
    // Only task state 1 is tested, so the message shows once. State 2 is what TalisInGarden in
    // talk.cpp waits for before it gives thanks and the reward.
    if (s.scorpionTask == 1 && NoEnemiesIn("_ENEMYCNT")) {
        s.scorpionTask = 2;
        dlg_ShowQuickMessage(dlg_FindText("QH_SCORPIONSDEAD"), nullptr);
    }
}

static void CanyonDeep()
{
    // This latches: once set, it is not cleared here even if enemies enter the zone again. The
    // zone W_ASOLDONETWO in talk.cpp waits for it.
    if (gCanyonState.map3Cleared == 0 && NoEnemiesIn("_ENEMYCOUNT")) gCanyonState.map3Cleared = 1;
}

// --- map 4: the lens beam ----------------------------------------------------------------

static constexpr i32 kBeamStart[3] = { 68608, 3686, 44032 };
static constexpr i32 kEmitter[3] = { 68608, 5120, 44032 };
static constexpr i32 kUpperSource[3] = { 68608, 15974, 52224 };
static constexpr const i32 (&kFieldPoint)[3] = kLensHallField;
static constexpr const i32 (&kLensPoints)[3][3] = kLensHallLenses;
static const char* const kLightnings[3] = { "LIGHTNING_RED", "LIGHTNING_GREEN", "LIGHTNING_BLUE" };

// Points on gCanyonBeamTimer, which grows by 100 an update when gFrameStep is 4096. At that rate
// the lightning starts on update 18 (1800), damage is possible through update 22 (2200), and
// update 31 (3100) ends the run.
constexpr i32 BEAM_LIGHTNING = 1800;
constexpr i32 BEAM_STRIKE_END = 2300;
constexpr i32 BEAM_END = 3072;

// The index selects both the lens position and the lightning sprite, so kLightnings has to stay in
// the order red, green, blue. Any value other than red or green counts as blue.
static int LensIndex(u8 lens) { return lens == lns_RED ? 0 : lens == lns_GREEN ? 1 : 2; }

static void DrawBeam(const i32 from[3], const i32 to[3], Sprite* sprite, i32 width, i32 alpha)
{
    fx_DrawBeam(from, to, sprite, width, u32(alpha), 128, 512, u32(alpha) * 2, 96, 384, 0, nullptr, 0, 0, 0);
}

static void FieldSpark(u32 colour)
{
    Glow* g = glw_Create(kFieldPoint, u16(80 + mth_RandBelow(32)), 16, 0);
    if (!g) return;
    g->life = 1000;
    g->lifeRate = 24;
    g->velocity[0] = i16(mth_RandBelow(128) - 64);
    g->velocity[1] = i16(63 + mth_RandBelow(256));
    g->velocity[2] = i16(32 + mth_RandBelow(64));
    // The colour is packed with red in the lowest byte, then green, then blue; LensBeam unpacks it
    // the same way for its glow.
    g->colour[0] = u8(colour), g->colour[1] = u8(colour >> 8), g->colour[2] = u8(colour >> 16);
}

// The hit is decided once a run; a lens that misses the field's colour strikes the hero once,
// while the beam is still young.
static void DecideHit(u8 lens)
{
    CanyonBeam& b = gCanyonBeam;
    u8 fieldLens = 0;
    cny_GetFieldColour("KRAFTFELD", &fieldLens);
    b.decided = 1;
    // Lens values are used as bits, and one shared bit makes a hit. fieldBlocked collects the
    // lenses that hit, which LensHall checks for completeness; fieldLens starts at 0, so a field
    // that reports no lens is a miss.
    if (lens & fieldLens) {
        cny_BlockFieldColours("KRAFTFELD", lens);
        cny_SplashLensColour("KRAFTFELD", lens);
        gCanyonState.fieldBlocked |= lens;
    } else {
        b.missed = 1;
    }
}

static void StrikeHero()
{
    CanyonBeam& b = gCanyonBeam;
    if (!gHeroObject) return;
    i32 at[3] = { gHeroObject->pos[0], gHeroObject->pos[1] + 2048, gHeroObject->pos[2] };
    DrawBeam(kFieldPoint, at, anm_FindSprite(kLightnings[LensIndex(gCanyonState.beamLens)]), 512,
             gCanyonBeamTimer * 4);
    // The lightning to the hero is drawn on every frame until the run ends, but the damage falls
    // once. If there was no hero object, struck is still 0 and the blow can still land before
    // BEAM_STRIKE_END.
    if (b.struck || gCanyonBeamTimer >= BEAM_STRIKE_END) return;
    b.struck = 1;
    obj_DamageArea(gHeroObject->pos, 2048, rul_FindAttack("W_BOMB"), 1, 4096, 3);
}

static void LensBeam()
{
    CanyonState& s = gCanyonState;
    CanyonBeam& b = gCanyonBeam;
    // The sound must come before the timer moves, since 0 marks the first frame of a run.
    if (gCanyonBeamTimer == 0) cny_PlayAt("SWOOSH", 4096, kBeamStart, nullptr);
    gCanyonBeamTimer += 100 * gFrameStep / 4096;
    if (gCanyonBeamTimer > BEAM_END) {
        s.flags &= ~cnf_BEAM_RUNNING;
        gCanyonBeamTimer = 0;
        // Clears sounded, decided, missed and struck together, so that the next run plays its
        // sound and decides its hit afresh.
        b = {};
        return;
    }
    DrawBeam(kEmitter, kUpperSource, anm_FindSprite("FX_CLAWSTRING"), 921, gCanyonBeamTimer * 12);
    scrfx_DrawGlowAt(kEmitter, 300, 200, 200, 100, 11, 3);
    if (gCanyonBeamTimer < BEAM_LIGHTNING) return;
    if (!b.sounded) {
        b.sounded = 1;
        cny_PlayAt("LIGHTNING", 4096, kBeamStart, nullptr);
    }
    const int lens = LensIndex(s.beamLens);
    DrawBeam(kBeamStart, kLensPoints[lens], anm_FindSprite("FX_CLAWSTRING"), 512, gCanyonBeamTimer * 4);
    DrawBeam(kLensPoints[lens], kFieldPoint, anm_FindSprite(kLightnings[lens]), 512, gCanyonBeamTimer * 4);
    const u32 colour = cny_GetFieldColour("KRAFTFELD", nullptr);
    scrfx_DrawGlowAt(kFieldPoint, u32(200 + mth_RandBelow(128)), int(colour & 255), int(colour >> 8 & 255),
                     int(colour >> 16 & 255), 9, 3);
    // The decision comes before the test of missed, so a wrong lens strikes the hero on the very
    // frame on which the lightning first appears.
    if (!b.decided) DecideHit(s.beamLens);
    if (b.missed) StrikeHero();
    if ((gCanyonBeamTimer & 255) < 48) FieldSpark(colour);
}

static void LensHall()
{
    CanyonState& s = gCanyonState;
    if (s.flags & cnf_BEAM_RUNNING) LensBeam();
    // Checked after the beam, so the hit that adds the last of the three lens bits breaks the
    // field in the same update. The flag is raised first, which keeps the scene, quest entry and
    // reward from repeating.
    if (!(s.flags & cnf_FIELD_BROKEN) && (s.fieldBlocked & 7) == 7) {
        s.flags |= cnf_FIELD_BROKEN;
        cny_ForceFieldScene(0);
        quest_AddDone("QUESTLOG_MINE");
        hero_AddExperience(-10000, 0);
    }
}

// --- map 7: the storm, and saving after the quick save ------------------------------------

static void MachineHall()
{
    cny_DrawStormBolts();
    // Second half of the yes answer in cny_SaveHintAnswer: saving stays allowed while
    // mode_LOADSAVE is set, and is forbidden once on the first update after it is gone.
    if (gCanyonBossSavePending && !(gGameMode & mode_LOADSAVE)) {
        app_SetSaveAllowed(0);
        gCanyonBossSavePending = 0;
    }
}

// --- map 9: the crate door ---------------------------------------------------------------

static const char* const kCrane = "CMINE KRAN";

// The unused int is there because a StepRoutine receives a step number, and scr_ViewAction takes
// this routine as its verb.
static void OpenDoorD(int) { obj_OpenByName("DOOR_D"); }
static void CloseDoorD(int) { obj_CloseByName("DOOR_D"); }

static void ViewDoor(const char* name, int frames, int yawDeg, StepRoutine verb)
{
    GameObject* door = obj_FindByName(name, 0);
    scr_ViewAction(door ? door->pos : nullptr, frames, yawDeg, 1500, verb, 0);
}

static void CrateHall()
{
    CanyonState& s = gCanyonState;
    const bool filled = s.crates[0] && s.crates[11] && s.crates[16];
    // While the crane holds something the door keeps its present state. Lifting the crate off
    // place 11 therefore does not shut an open door at once; it shuts when the crane lets go and
    // the place is still empty. Likewise a filled set opens the door only after release.
    const bool holding = obj_FindByName(kCrane, 0) && cny_IsCraneHolding(kCrane);
    if (!(s.flags & cnf_CRATE_DOOR_OPEN)) {
        if (!filled || holding) return;
        s.flags |= cnf_CRATE_DOOR_OPEN;
        // The door may open and close many times, so the reward has a flag of its own that closing
        // does not clear.
        if (!(s.flags & cnf_CRATE_BONUS)) {
            s.flags |= cnf_CRATE_BONUS;
            hero_AddExperience(-10000, 0);
        }
        ViewDoor("DOOR_D", 25, 270, OpenDoorD);
    } else if (!filled && !holding) {
        s.flags &= ~cnf_CRATE_DOOR_OPEN;
        ViewDoor("DOOR_D", 25, 270, CloseDoorD);
    }
}

// --- map 10: door C, the drills and the mana pipes ----------------------------------------

static constexpr i32 kDrillWall[3] = { 106496, 6144, 180224 };
static const char* const kDrills[2] = { "DRILL_A", "DRILL_B" };
constexpr int DRILL_A_LAST = 4;

static void OpenDoorC(int) { obj_OpenByName("DOOR_C"); }

static void ViewDrill(const char* name)
{
    GameObject* drill = obj_FindByName(name, 0);
    scr_ViewAction(drill ? drill->pos : nullptr, 1, 0, 3500, nullptr, 0);
}

// The stop number must lead to a valid marker, not to the negative value that ends a list;
// DrillTravel tests for that before it calls this.
static const i32* StopMarker(int drill, int stop) { return gCanyonDrillMarkers[kCanyonDrillStops[drill][stop]]; }

// A travelling drill moves on to its next stop once it stands; 1 when its list has ended.
static bool DrillTravel(int drill, u32 moving)
{
    CanyonState& s = gCanyonState;
    // A reference, so each change goes straight into the saved stop number. Stop 0 is where the
    // drill begins, and the first move therefore goes to stop 1.
    i8& stop = s.drillStop[drill];
    const char* name = kDrills[drill];
    const int state = cny_GetDrillState(name);
    // A missing drill is treated as one that stands, so its list runs on by one stop an update
    // instead of hanging. States other than 0 and 2 just wait.
    if (!obj_FindByName(name, 0) || state == 0) {
        stop++;
        // The limit of 6 is tested before the list is read. If entry 5 is negative, a drill
        // standing at stop 4 steps to 5, goes back to 4, drops its moving flag and reports the
        // end.
        if (stop >= 6 || kCanyonDrillStops[drill][stop] < 0) {
            stop--;
            s.flags &= ~moving;
            return true;
        }
        cny_TurnDrill(name, StopMarker(drill, stop));
    } else if (state == 2) {
        cny_DriveDrill(name, StopMarker(drill, stop));
    }
    return false;
}

static void BreakWall()
{
    CanyonState& s = gCanyonState;
    obj_SpawnExplosion(kDrillWall, 4, 4);
    lev_ApplyCellPatch("BWALL");
    cny_PlayAt("EXPLO01", 4096, kDrillWall, nullptr);
    const i32* last = StopMarker(1, s.drillStop[1]);
    // This last drive leads past the final listed stop, 6144 further along the first axis. It has
    // no entry in the list, so state 2 is set by hand and the turn that DrillTravel would make is
    // skipped.
    const i32 beyond[3] = { last[0] + 6144, last[1], last[2] };
    cny_SetDrillState(kDrills[1], 2);
    cny_DriveDrill(kDrills[1], beyond);
    s.flags |= cnf_BWALL_BROKEN;
    cny_GiveFavourBonus(7);
}

static void ManaPipe(int pipe, u32 flags)
{
    AnimTexture* t = gCanyonManaPipes[pipe];
    // One of the given flags is enough. Pipes 0 and 1 run with the common pump flag or their own;
    // a frame count of 0 stops the animation.
    if (t) t->frameCount = (gCanyonState.flags & flags) ? gCanyonManaPipeFrames : 0;
}

static void DrillHall()
{
    CanyonState& s = gCanyonState;
    if ((s.flags & cnf_CREATURES_IN) && !(s.flags & cnf_ENEMIES10_DEAD) && NoEnemiesIn("_ENEMYCNT")) {
        s.flags |= cnf_ENEMIES10_DEAD;
        GameObject* door = obj_FindByName("DOOR_C", 0);
        scr_ViewAction(door ? door->pos : nullptr, 20, 90, 1500, OpenDoorC, 0);
    }
    constexpr u32 LEVERS1 = cnf_LEVER_DRILL1_A | cnf_LEVER_DRILL1_B;
    constexpr u32 LEVERS2 = cnf_LEVER_DRILL2_A | cnf_LEVER_DRILL2_B;
    // Both levers are needed. The stop number and the moving flag together keep the drill from
    // starting again after it has left stop 0.
    if ((s.flags & LEVERS1) == LEVERS1 && s.drillStop[0] == 0 && !(s.flags & cnf_DRILL_A_MOVING)) {
        ViewDrill(kDrills[0]);
        s.flags |= cnf_DRILL_A_MOVING;
    }
    if ((s.flags & LEVERS2) == LEVERS2) {
        // The stop number becomes 4 when drill A turns towards that stop, not when it arrives, so
        // drill B's levers hold from that moment.
        if (s.drillStop[0] == DRILL_A_LAST) {
            if (s.drillStop[1] == 0 && !(s.flags & cnf_DRILL_B_MOVING)) {
                ViewDrill(kDrills[1]);
                s.flags |= cnf_DRILL_B_MOVING;
            }
        } else {   // drill B waits for drill A: its levers spring back
            s.flags &= ~LEVERS2;
            obj_CloseByName("LEVER_DRILL2_A");
            obj_CloseByName("LEVER_DRILL2_B");
        }
    }
    if (s.flags & cnf_DRILL_A_MOVING) DrillTravel(0, cnf_DRILL_A_MOVING);
    // DrillTravel clears the moving flag when it returns true, so BreakWall follows only once from
    // that journey.
    if ((s.flags & cnf_DRILL_B_MOVING) && DrillTravel(1, cnf_DRILL_B_MOVING)) BreakWall();
    ManaPipe(0, cnf_PUMPS_TOGETHER | cnf_PUMP_A);
    ManaPipe(1, cnf_PUMPS_TOGETHER | cnf_PUMP_B);
    ManaPipe(2, cnf_PUMP_C);
}

// --- map 17: the rafts and the warhammer --------------------------------------------------

static void RaftLake()
{
    CanyonState& s = gCanyonState;
    const u8* r = s.raftStops;
    // Solved when all four rafts are at stop 1. The scene later moves them to stop 2, so the flag,
    // and not the raft positions, records that the puzzle is done.
    if (!(s.flags & cnf_RAFTS_SOLVED) && r[0] == 1 && r[1] == 1 && r[2] == 1 && r[3] == 1) {
        s.flags |= cnf_RAFTS_SOLVED;
        cny_RaftPuzzleScene(0);
        for (const char* z : { "E_SWITCH4", "E_SWITCH5", "E_SWITCH6", "E_SWITCH7", "E_SWITCH8" }) trg_MarkZoneDone(z);
    }
    // Depends on the inventory alone, not on the raft flag, so it also counts a hammer that came
    // from elsewhere.
    if (s.warhammerDone == 0 && inv_GetCount("WP_WARHAMMER") > 0) {
        quest_AddDone("QUESTLOG_HAMMER");
        s.warhammerDone = 1;
        hero_AddExperience(-5000, 0);
    }
}

// --- map 18: the statues and the star rings -----------------------------------------------

static const char* const kStatueZones[4] = { "_STEINSTATUE1", "_STEINSTATUE2", "_STEINSTATUE3", "_STEINSTATUE4" };
static const char* const kStatuePatches[4] = { "STATUE1", "STATUE2", "STATUE3", "STATUE4" };

// The first of the hero's weapon hits by its name decides: only the warhammer breaks a statue.
static bool HammerDecides()
{
    return rgn_LiveWeapon(HERO_HITS) == hwp_HAMMER;
}

static void Statues()
{
    CanyonState& s = gCanyonState;
    for (int n = 0; n < 4; n++) {
        const u8 bit = u8(1 << n);
        // A broken statue is skipped by its bit, for example n = 2 uses bit 4, so its patch and
        // burst happen once.
        if ((s.statues & bit) || trg_CountObjectsInZone(kStatueZones[n], HERO_HITS) <= 0 || !HammerDecides()) continue;
        s.statues |= bit;
        lev_ApplyCellPatch(kStatuePatches[n]);
        cny_BurstZone(kStatueZones[n]);
        // 15 is all four bits (1 + 2 + 4 + 8). Only the statue that completes them gets past this
        // line, so the book scene starts once.
        if ((s.statues & 15) != 15) continue;
        cny_SpellBookScene(0);
        quest_AddDone("QUESTLOG_MONSTERS");
        s.flags |= cnf_STATUES_BROKEN;
        // The favour has its own mark in the state, so the bonus is not paid if it was already
        // given.
        if (s.favourGiven == 0) {
            cny_GiveFavourBonus(1);
            s.favourGiven = 1;
        }
    }
}

static constexpr i32 kRingCentre[3] = { 101376, 16384, 97280 };

static void StarRings()
{
    i32& t = gCanyonStarRings;
    if (t == 0) return;
    t += 100 * gFrameStep / 4096;
    // Each ring lives 6000 units and starts 1000 after the one before, so from 2000 to 6000 all
    // three are drawn.
    static const struct {
        i32 from, to;
        u8 r, g, b;
    } kRings[3] = { { 0, 6000, 120, 20, 160 }, { 1000, 7000, 120, 40, 200 }, { 2000, 8000, 120, 80, 240 } };
    // Sixteen steps of 256 make up a ring, and adding the age u turns it as it grows. At t = 3000
    // the first ring has u = 3000, giving sizes 4062 and 6126 and a last factor of 2048, half of
    // 4096.
    for (i32 a = 0; a < 4096; a += 256)
        for (const auto& ring : kRings) {
            if (t < ring.from || t > ring.to) continue;
            const i32 u = t - ring.from;
            cny_DrawRingQuad(kRingCentre, u * 5000 / 4096 + 400, u * 7000 / 4096 + 1000, 0, 4096, a + u,
                             u * 4096 / 6000, ring.r, ring.g, ring.b);
        }
    if (t > 8000) t = 0;
}

static void StatueHall()
{
    Statues();
    StarRings();
    if (gCanyonStormFound) obj_ReleaseLiftByName("PLATFORMLIFT1");
}

// --- map 20: the hero cannot die here ------------------------------------------------------

constexpr int RESCUE_HIT_POINTS = 6;
constexpr i32 RESCUE_HEIGHT = 3685;

static void DeadEnd()
{
    CanyonState& s = gCanyonState;
    gHeroMinHitPoints = 1;
    GameObject* hero = gHeroObject;
    // Six or more hit points need no help, and after the rescue has started this does nothing
    // more. The minimum above is still set on every update.
    if ((s.flags & cnf_RESCUE_STARTED) || !hero || hero->hitPoints >= RESCUE_HIT_POINTS) return;
    // High above the ground the rescue scene is put off. A hero with 4 hit points at 5000 above
    // ground is set back to 6, and the scene starts only when he is low enough and again below 6.
    if (hero->pos[1] - hero->ground > RESCUE_HEIGHT) {
        hero->hitPoints = RESCUE_HIT_POINTS;
    } else {
        s.flags |= cnf_RESCUE_STARTED;
        cny_OldOneRescue(0);
    }
}

void cny_Update()
{
    switch (gMapNumber) {
    case 2: CanyonCave(); break;
    case 3: CanyonDeep(); break;
    case 4: LensHall(); break;
    case 6:
        if (gCrystalTaken) {
            // Cleared before the scene starts, or every later update would start it again.
            gCrystalTaken = 0;
            cny_VisionScene(0);
        }
        break;
    case 7: MachineHall(); break;
    case 9: CrateHall(); break;
    case 10: DrillHall(); break;
    case 17: RaftLake(); break;
    case 18: StatueHall(); break;
    case 20: DeadEnd(); break;
    default: break;
    }
}

// --- the scenes the update starts ---------------------------------------------------------

static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms, step); }

void cny_VisionScene(int step)
{
    // Steps chain through After, whose order is step, then milliseconds, the reverse of tim_Add.
    // An unknown step falls to default and ends the cut scene, so a broken chain would leave the
    // scene open.
    StepRoutine self = cny_VisionScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        gCutSceneBars = 0;
        After(self, 1, 250);
        break;
    case 1:
        scrfx_Start(8);
        After(self, 2, 4000);
        break;
    case 2: {
        // The movie alone is heard: every other sound falls silent for its start.
        const int effects = gEffectsVolume, music = gMusicVolume, speech = gSpeechVolume;
        snd_SetVolumes(0, 0, 0);
        snd_Update(0);
        snd_UpdateStreams();
        mov_Request("VISION3", 0);
        snd_SetVolumes(effects, music, speech);
        After(self, 3, 250);
        break;
    }
    case 3:
        scrfx_Start(10);
        After(self, 4, 4000);
        break;
    case 4: After(self, 5, 500); break;
    // The conversation takes the place of a timer here: it gets this routine and step 6, which
    // falls to default and ends the cut scene.
    case 5: scr_QueueConversation("!ODRICK_POSTVISION", self, 6); break;
    default: cam_EndCutScene(); break;
    }
}

void cny_RaftPuzzleScene(int step)
{
    StepRoutine self = cny_RaftPuzzleScene;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveTo(kRaftView, 220, 55, 55);
        After(self, 1, 2500);
        break;
    case 1: {
        static const char* const kRafts[4] = { "RAFT_1", "RAFT_2", "RAFT_3", "RAFT_4" };
        for (int r = 0; r < 4; r++) {
            // The stored stop and the raft object are set together, so that the state agrees with
            // what is seen. From here on the stops no longer match the solution.
            gCanyonState.raftStops[r] = 2;
            cny_SetRaftStop(kRafts[r], 2);
        }
        cam_MoveTo(kRaftView, 220, 65, 65);
        After(self, 2, 3500);
        break;
    }
    case 2:
        // The hammer is put on its pedestal before it is shown, so it does not appear at its old
        // place first.
        cam_PlaceObject("WARHAMMER", kHammerPedestal);
        scr_ShowObjects("WARHAMMER");
        if (GameObject* hammer = obj_FindByName("WARHAMMER", 0)) obj_PlaySuccessSparkle(hammer, 24);
        After(self, 3, 2500);
        break;
    case 3:
        cam_MoveToHero(55, 55);
        After(self, 4, 2000);
        break;
    default: cam_EndCutScene(); break;
    }
}

void cny_ForceFieldScene(int step)
{
    StepRoutine self = cny_ForceFieldScene;
    static const int kSplash[3][2] = { { lns_RED, 800 }, { lns_GREEN, 1000 }, { lns_BLUE, 800 } };
    switch (step) {
    case 0:
        cam_BeginCutScene();
        mus_Play("JLENS");
        cam_MoveTo(kFieldPoint, 0, 55, 55);
        After(self, 1, 1700);
        break;
    case 1:
        cny_FadeField("KRAFTFELD");
        cam_TurnObject(nullptr, 330);
        After(self, 2, 500);
        break;
    case 2:
    case 3:
    case 4:
        // Steps 2 to 4 share this code, with step - 2 as the table row. Step 3 uses row 1,
        // splashes green and waits 1000 ms before step 4.
        cny_SplashLensColour("KRAFTFELD", kSplash[step - 2][0]);
        After(self, step + 1, kSplash[step - 2][1]);
        break;
    case 5:
        cam_ZoomTo(1200, -1, 80);
        cam_MoveTo(kFieldFarView, 0, 80, 80);
        After(self, 6, 5000);
        break;
    case 6:
        scr_TravelTo(5, 6, 0, 270, 270);
        // The cut scene is still open when the travel is requested; step 7 closes it 500 ms later
        // through default.
        After(self, 7, 500);
        break;
    default: cam_EndCutScene(); break;
    }
}

void cny_SpellBookScene(int step)
{
    StepRoutine self = cny_SpellBookScene;
    GameObject* lift = obj_FindByName("PLATFORMLIFT1", 0);
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_MoveToObject("PLATFORMLIFT1", 225, 80, 80);
        After(self, 1, 3000);
        break;
    case 1:
        // Without the lift there is no smoke, and a failed puff ends the loop, but the book and
        // the rings come in either case.
        for (int i = 0; lift && i < 16; i++) {
            const i32 at[3] = { lift->pos[0] + mth_RandBelow(4096) - 2048, lift->pos[1] + 9216 + mth_RandBelow(2048),
                                lift->pos[2] + mth_RandBelow(4096) - 2048 };
            const u16 scale = u16(300 + mth_RandBelow(512));
            GameObject* puff = obj_CreateSmokePuff(at, scale, scale);
            if (!puff) break;
            puff->fallSpeed = i16(-(50 + mth_RandBelow(512)));
            puff->colour[0] = 96, puff->colour[1] = 80, puff->colour[2] = 16;
        }
        scr_ShowObjects("SPELLBOOK");
        if (GameObject* book = obj_FindByName("SPELLBOOK", 0)) obj_PlaySuccessSparkle(book, 24);
        // Any value but 0 starts StarRings. The rings then run on their own timer, independent of
        // the steps of this scene.
        gCanyonStarRings = 1;
        After(self, 2, 4600);
        break;
    case 2:
        cam_MoveToHero(80, 80);
        After(self, 3, 3000);
        break;
    default: cam_EndCutScene(); break;
    }
}
