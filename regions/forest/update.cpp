// regions/forest/update.cpp — the forest's every frame: the trophy after the race, the race start,
// Jeck's hiding places, Gwen's cage, the mantis count, the hero growing back, the maze, the two
// rafts, the villagers, the quake after the toad and the trap; and the sequences they start.
#include <cstring>
#include <initializer_list>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "render/weather.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "ui/text.h"
#include "ui/textupdate.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Runs once per frame through frs_Update, which picks one handler by gMapNumber and then counts
// down the trap timer on every map. The handlers poll gForestState, zones and markers. When a
// condition is met they usually set or clear a flag first, so the event starts once. Longer events
// are step routines that do one stage and ask the timer to call them again with the next step
// number, so nothing here blocks a frame. The flags live in gForestState, while objects, sound
// handles and clocks sit in globals that frs_ForgetTransient drops together.
constexpr u32 ENEMY_MASK = otm_KNOCKALL | otm_CREATURE;
constexpr u32 PROJECTILE_MASK = 0x1000;
// The gap of 2048 between the two distances is a dead band: at 11000 Meadow keeps whatever state
// it had, whether Jeck was near or far before.
constexpr i32 JECK_NEAR = 10240, JECK_FAR = 12288;
constexpr i16 SHRUNK_SCALE = 96;

// The lake raft's routes: marker indices, each row ended by -1.
const i8 kForestRaftRoutes[FOREST_ROUTE_ROWS][FOREST_ROUTE_STOPS] = {
    { 6, 9, 10, 11, 8, 5, 2, 1, 0, 3, -1 },   { 6, 9, 10, 11, 8, 7, -1, -1, -1, -1, -1 },
    { 6, 9, 10, 7, 4, 1, 0, 3, -1, -1, -1 },  { 0, 3, 4, 5, 2, 1, -1, -1, -1, -1, -1 },
    { 2, 1, 0, 3, 4, 5, 13, -1, -1, -1, -1 },
};

ForestHarpSparkle gForestHarp;
// Runs from 0 to 4096. Reaching 4096 is what ends frs_GrowBackSequence, not a step number.
i32 gForestGrowProgress;
// The hero's scale before shrinking. GrowBack has to store it before it writes SHRUNK_SCALE, or
// there would be nothing to grow back to.
u16 gForestRememberedScale;
// Remaining quake strength. ToadLair shakes the screen by it and lowers it to zero.
i32 gForestQuake;
u8 gForestSaveHintPending;
static SoundChannel* sGrowLoop;

static constexpr i32 kTrophyPoint[3] = { 64512, 10240, 58368 };
static constexpr i32 kSilkPoint[3] = { 82944, 2048, 46080 };

// Takes the step before the delay, the reverse of tim_Add. A negative delay becomes 0.
static void After(StepRoutine routine, int step, int ms) { tim_Add(routine, ms > 0 ? ms : 0, step); }

void frs_PlayAt(const char* sound, int pitch, const i32 at[3], SoundChannel** handle)
{
    snd_PlaySound(snd_FindSound(sound), i16(pitch), -1, -1, sndf_3D, at, handle);
}

// Clearing the handle makes a second call harmless and lets the same handle take the next sound.
void frs_StopLoop(SoundChannel** loop)
{
    if (*loop) snd_StopChannel(*loop);
    *loop = nullptr;
}

// Only drops the pointers: no channel is stopped and no object deleted, so a loop that must fall
// silent has to be stopped before this. gForestToadArena is the one value that goes to 1 instead
// of zero.
void frs_ForgetTransient()
{
    gForestCage = gForestOrb = gForestTarget = nullptr;
    gForestHarp = {};
    gForestGrowProgress = 0;
    gForestLightClock = 0;
    gForestOrbLoop = nullptr;
    gForestBeamClock = 0;
    gForestBeamLoops[0] = gForestBeamLoops[1] = nullptr;
    gForestQuake = 0;
    gForestSaveHintPending = 0;
    gForestToadArena = 1;
    sGrowLoop = nullptr;
}

// --- map 1: the trophy --------------------------------------------------------------------------

void frs_TrophySequence(int step)
{
    StepRoutine self = frs_TrophySequence;
    switch (step) {
    case 0: {
        cam_BeginCutScene();
        cam_MoveToObject("LISA", 30, 35, 35);
        cam_TurnObject("LISA", 90);
        // The walk's own duration sets the wait, plus 300 ms, so the talk starts after she has
        // arrived.
        const int ms = cam_WalkObject(nullptr, kTrophyPoint, 120);
        After(self, 1, ms + 300);
        break;
    }
    case 1:
        npc_BeginTalk("LISA", "NONE");
        // No timer is set here. The conversation gets the routine and step 2 instead, so the
        // sequence continues from there.
        scr_QueueConversation("!LISA_TAKE_TROPHY", self, 2);
        break;
    case 2:
        npc_EndTalk("LISA");
        cam_MoveToHero(35, 35);
        After(self, 3, 1000);
        break;
    default: cam_EndCutScene(); break;
    }
}

static void FairyVillage()
{
    ForestState& s = gForestState;
    // Both bits must be set. Clearing the pending bit before the sequence starts keeps the next
    // frame from starting it again.
    if ((s.flags & (frf_RACE_WON | frf_TROPHY_PENDING)) != (frf_RACE_WON | frf_TROPHY_PENDING)) return;
    s.flags &= ~frf_TROPHY_PENDING;
    frs_TrophySequence(0);
}

// --- map 10: the race start -----------------------------------------------------------------

static void StartRace(int) { frs_SetRaceRunning(1); }

// Step 1 splits into two timer chains. Counted from step 1, red changes to 200 at once, yellow at
// 1000 ms and green at 2000 ms. The camera returns at 3000, the cut scene ends at 3800 and the
// race runs from 3900.
void frs_RaceStartSequence(int step)
{
    StepRoutine self = frs_RaceStartSequence;
    static const char *const kGreen = "LADYBUG GREEN", *const kYellow = "LADYBUG YELLOW", *const kRed = "LADYBUG RED";
    switch (step) {
    case 0:
        cam_BeginCutScene();
        for (const char* bug : { kGreen, kYellow, kRed }) npc_SetMode(bug, 0);
        After(self, 1, 1200);
        break;
    case 1: {
        i32 start[1][3] = {};
        obj_GetMarkerPositions(start, "RACE000E\0");
        start[0][1] += 2048;
        cam_MoveTo(start[0], 0, 20, 20);
        npc_SetMode(kGreen, 190);
        npc_SetMode(kYellow, 190);
        npc_SetMode(kRed, 200);
        After(self, 2, 2000);
        After(self, 10, 1000);
        break;
    }
    case 10:
        npc_SetMode(kYellow, 200);
        After(self, 11, 1000);
        break;
    case 11:
        npc_SetMode(kGreen, 200);
        After(self, 3, 1000);
        break;
    // Sets no timer, because the chain through steps 10 and 11 leads on to step 3. A timer here
    // would run the ending twice.
    case 2: npc_PlaySpecialAnim("FAIRY RACEBUNNY", 2000); break;
    case 3:
        cam_MoveToHero(20, 20);
        cam_SetObjectYaw(nullptr, 0);
        After(self, 4, 800);
        break;
    default:
        cam_EndCutScene();
        tim_Add(StartRace, 100, 1);
        break;
    }
}

static void RaceTrack()
{
    if (gForestState.raceStartShown) return;
    frs_RaceStartSequence(0);
    gForestState.raceStartShown = 1;
}

// --- map 4: Jeck ------------------------------------------------------------------------------

static void Meadow()
{
    ForestState& s = gForestState;
    if (!gHeroObject) return;
    i32 at[3];
    const int distance = obj_FindNearestMarker(gHeroObject->pos, at);
    // A negative distance means there is no marker to use, so he stays where he is.
    if (distance < 0) return;
    npc_SetPosition("TOLLEMCHEN", at);
    // Between the near and the far distance nothing changes: he does not flicker at the edge.
    if (distance < JECK_NEAR) {
        // The mode is set only on the frame he changes from far to near, so the old flag must be
        // tested before the next line sets it. The flag follows the distance even while he is not
        // caught, but the modes wait for frf_JECK_CAUGHT.
        if ((s.flags & frf_JECK_CAUGHT) && !(s.flags & frf_NEAR_JECK)) npc_SetMode("TOLLEMCHEN", 10);
        s.flags |= frf_NEAR_JECK;
    } else if (distance > JECK_FAR) {
        if ((s.flags & frf_JECK_CAUGHT) && (s.flags & frf_NEAR_JECK)) npc_SetMode("TOLLEMCHEN", 20);
        s.flags &= ~frf_NEAR_JECK;
    }
}

// --- map 5: Gwen's cage -----------------------------------------------------------------------

static void KoboldFort()
{
    GameObject* cage = gForestCage;
    if (!cage) return;
    // The mask wraps the clock to one turn of 4096, so the pulsing repeats without a jump.
    const i32 s = ang_Sin(i32(gWorldClock & 4095));
    cage->scale[0] = cage->scale[2] = u16(s / 512 + 400);
    cage->scale[1] = u16(s / 512 + 800);
    // At a gFrameStep of 4096 the cage turns by 333 units, and by half that at 2048.
    cage->yaw = u16(cage->yaw + 333 * gFrameStep / 4096);
    // Once she is free, each colour byte sinks to 0 and stays there. From 255 this takes 128
    // frames; the test for more than 2 keeps the byte from wrapping round.
    if (!(gForestState.flags & frf_GWEN_FREED)) return;
    // The cage fades by 2 a frame, whatever the frame step.
    for (u8& c : cage->colour) c = c > 2 ? u8(c - 2) : 0;
}

// --- map 6: the harp sparkle and the mantis silk ------------------------------------------------

static constexpr i32 kHarpPoint[3] = { 131072, 8192, 81920 };

// With gravity the glow bursts upwards with a random sideways drift; without it the glow trails
// back towards where the sparkle set out. Nothing happens if no glow can be created.
static void SparkleGlow(const i32 at[3], u16 size, u16 gravity)
{
    Glow* g = glw_Create(at, size, gravity, 0);
    if (!g) return;
    g->life = 700;
    // The mask 47 has a gap at bit 16, so the rate falls in 64 to 79 or 96 to 111, not evenly
    // between.
    g->lifeRate = i16(64 + (mth_Rand() & 47));
    for (u8& c : g->colour) c = u8(mth_Rand());
    if (gravity) {
        g->velocity[0] = i16(mth_RandBelow(256) - 127);
        g->velocity[1] = i16(127 + mth_RandBelow(64));
        g->velocity[2] = i16(mth_RandBelow(256) - 127);
        return;
    }
    // Towards the start point, not the point of the last frame.
    const ForestHarpSparkle& h = gForestHarp;
    g->velocity[0] = i16((h.start[0] - at[0]) / 128);
    g->velocity[1] = i16((h.start[1] - at[1]) / 64);
    g->velocity[2] = i16((h.start[2] - at[2]) / 128);
}

// Phase 1 flies from h.start to the harp, phase 2 sparkles around the harp, and phase 0 does
// nothing. Progress climbs to 4096 in both moving phases, scaled by the frame time.
void frs_UpdateHarpSparkle()
{
    ForestHarpSparkle& h = gForestHarp;
    if (h.phase == 1) {
        // The position uses the progress from before this frame's step, so the first frame lies
        // exactly on the start point and p stays below 4096.
        const i32 p = h.progress;
        h.progress += frm_Scale(28);
        i32 at[3];
        // The 64-bit product matters for long flights: a difference above about 524,000 times 4095
        // no longer fits in 32 bits.
        for (int k = 0; k < 3; k++) at[k] = h.start[k] + i32(i64(kHarpPoint[k] - h.start[k]) * p / 4096);
        // The sine fades the wobble out at both ends. At p = 0 its angle is 2048, half a turn, and
        // at p = 4095 it is 0, both giving zero; at p = 2048 it is 1024, the peak. The path
        // therefore meets the start and the harp without a sideways jump.
        const i32 wobble = i32(i64(2) * npc_GetWobble(4 * p, 3072, 3072) * ang_Sin(((4096 - p) / 2) & 4095) / 4096);
        at[0] += wobble;
        at[2] += wobble;
        if (h.loop) snd_MoveChannel(h.loop, at);
        if (h.progress > 4095) {
            h.progress = 0;
            h.phase = 2;
            // The flight loop must stop first, since the next call puts the harp's channel in the
            // same handle.
            frs_StopLoop(&h.loop);
            frs_PlayAt("HARP", 4096, kHarpPoint, &h.loop);
        }
        SparkleGlow(at, u16(84 + mth_RandBelow(64)), 0);
    } else if (h.phase == 2) {
        h.progress += frm_Scale(64);
        const i32 at[3] = { kHarpPoint[0] + mth_RandBelow(2048) - 1023, kHarpPoint[1] - 1024,
                            kHarpPoint[2] + mth_RandBelow(2048) - 1023 };
        SparkleGlow(at, 120, 2);
        if (h.progress > 4095) {
            h.phase = 0;
            frs_StopLoop(&h.loop);
        }
    }
}

// Holds the view on the silk for 3000 ms before the cells change, then 750 ms more before the
// camera goes back to the hero.
void frs_MantisSilkSequence(int step)
{
    StepRoutine self = frs_MantisSilkSequence;
    switch (step) {
    case 0:
        cam_BeginCutScene();
        After(self, 1, 350);
        break;
    case 1:
        cam_MoveTo(kSilkPoint, 225, 55, 55);
        After(self, 2, 3000);
        break;
    case 2:
        lev_ApplyCellPatch("MANTISSILK");
        for (int i = 0; i < 16; i++) {
            const i32 at[3] = { kSilkPoint[0] + mth_RandBelow(4096), kSilkPoint[1] + 1024,
                                kSilkPoint[2] + mth_RandBelow(4096) };
            // The second argument steps through 0, 256 and so on up to 3840, spacing the 16 drops
            // evenly over 4096. A drop that cannot be created is skipped.
            GameObject* drop = fx_CreateBlood(at, u16(256 * i), 5000 + mth_RandBelow(8192), 160, 8, 0);
            if (drop) drop->flagsA |= ofa_CUTSCENE;
        }
        After(self, 3, 750);
        break;
    case 3:
        cam_MoveToHero(55, 55);
        After(self, 4, 3500);
        break;
    default: cam_EndCutScene(); break;
    }
}

static void Bridge()
{
    ForestState& s = gForestState;
    frs_UpdateHarpSparkle();
    // Any enemy left in the zone stops the work here. Once it is empty, E_MANTIS is reset every
    // frame until the silk is taken, even after the silk has fallen.
    if ((s.flags & frf_SILK_TAKEN) || trg_CountObjectsInZone("W_MANTISCOUNT", ENEMY_MASK) > 0) return;
    trg_ResetZone("E_MANTIS");
    if (s.flags & frf_SILK_FALLEN) return;
    // Set before the 500 ms timer, so the frames in between do not queue the sequence again.
    s.flags |= frf_SILK_FALLEN;
    tim_Add(frs_MantisSilkSequence, 500, 0);
}

// --- maps 24, 25 and 29: growing back ------------------------------------------------------------

// The dust star's spread from the object's size word: at least 1, so a small object has its stars.
void frs_EmitDustStars(GameObject* obj, int n)
{
    if (!obj) return;
    // Used both as spread and as height. With h = 5 each offset lies in -5 to 5, and the centre
    // sits 5 above the object's position, so stars start between its position and 10 above.
    const i32 h = i32(obj_GetSize(obj) >> 13);
    for (int i = 0; i < n; i++) {
        Particle* p = prt_Create(1);
        // A failed creation ends the whole batch, not just this star.
        if (!p) return;
        const i32 off[3] = { h ? mth_RandBelow(2 * h + 1) - h : 0, h ? mth_RandBelow(2 * h + 1) - h : 0,
                             h ? mth_RandBelow(2 * h + 1) - h : 0 };
        p->pos[0] = obj->pos[0] + off[0];
        p->pos[1] = obj->pos[1] + h + off[1];
        p->pos[2] = obj->pos[2] + off[2];
        p->life = i16(6000 + mth_RandBelow(2048));
        p->fadeSpeed = 384;
        p->vx = i16(off[0] / 16);
        // The sum is never negative, so stars rise or hang but do not start downwards, and higher
        // ones rise faster.
        p->vy = i16((h + off[1]) / 2);
        p->vz = i16(off[2] / 16);
        p->colour[0] = u8(32 + mth_RandBelow(64));
        p->colour[1] = u8(65 + mth_RandBelow(64));
        p->colour[2] = 48;
        p->sprite = anm_FindSprite("DUSTSTAR_BLUE");
        p->size = 20;
    }
}

// Reschedules itself with no delay until the progress is full. The step number only marks the
// start and times the stars. The call that reaches 4096 still draws and schedules one more, and
// that last call gives play mode back.
void frs_GrowBackSequence(int step)
{
    GameObject* hero = gHeroObject;
    if (step == 0) {
        gForestGrowProgress = 0;
        if (hero) frs_PlayAt("SHRINK", 4096, hero->pos, &sGrowLoop);
    } else if (gForestGrowProgress >= 4096) {
        gGameMode = (gGameMode & ~mode_SEQUENCE) | mode_PLAY;
        return;
    }
    gGameMode = (gGameMode & ~mode_PLAY) | mode_SEQUENCE;
    if (hero) {
        const i32 middle[3] = { hero->pos[0], hero->pos[1] + hero->scale[0] * 8, hero->pos[2] };
        scrfx_DrawGlowAt(middle, u32(hero->scale[0]) * u32(gForestGrowProgress) / 4096, mth_RandBelow(128), 70, 120, 9,
                         7);
        gForestGrowProgress += frm_Scale(100);
        // Without this limit the last step would make the hero larger than he was.
        if (gForestGrowProgress > 4096) gForestGrowProgress = 4096;
        // With a remembered scale of 4096 and progress 2048 this gives 4000 * 2048 / 4096 + 96 =
        // 2096. At 4096 it gives exactly the remembered scale.
        const i32 size = (i32(gForestRememberedScale) - SHRUNK_SCALE) * gForestGrowProgress / 4096 + SHRUNK_SCALE;
        hero->scale[0] = hero->scale[1] = u16(size);
        // True for steps 2, 3, 6, 7 and so on: two steps with stars, two without.
        if (step & 2) frs_EmitDustStars(hero, 3);
    } else {
        // With no hero to grow, the progress jumps to its end so that the next call leaves
        // sequence mode.
        gForestGrowProgress = 4096;
    }
    if (gForestGrowProgress >= 4096) frs_StopLoop(&sGrowLoop);
    tim_Add(frs_GrowBackSequence, 0, step + 1);
}

static void GrowBack()
{
    ForestState& s = gForestState;
    // Without a hero the flag stays set, and the growth starts on a later frame.
    if (!(s.flags & frf_GROW_BACK) || !gHeroObject) return;
    s.flags &= ~frf_GROW_BACK;
    gForestRememberedScale = gHeroObject->scale[0];
    gHeroObject->scale[0] = gHeroObject->scale[1] = SHRUNK_SCALE;
    frs_GrowBackSequence(0);
}

// --- map 29: the maze and the river raft ------------------------------------------------------

static bool RaftIdle(const char* name, GameObject** out)
{
    for (GameObject* o = obj_FindByName(name, 0); o; o = obj_FindByName(name, 1))
        if (o->behave == frs_UpdateRaft || o->behave == frs_UpdateRaft2) {
            *out = o;
            return frs_Raft(o)->progress == -1;
        }
    *out = nullptr;
    return false;
}

// Height is ignored. The squares need 64 bits: a distance of 100,000 squares to 10,000,000,000.
static i64 FlatSquare(const i32 a[3], const i32 b[3])
{
    const i64 dx = i64(a[0]) - b[0], dz = i64(a[2]) - b[2];
    return dx * dx + dz * dz;
}

static void RiverRaft()
{
    GameObject* raft;
    if (!RaftIdle("RAFT2", &raft)) return;
    RaftArea* r = frs_Raft(raft);
    const bool ridden = r->box && r->box->rider;
    if (!ridden) {
        r->boarded = 0;
        return;
    }
    // One trip per boarding. The rider has to leave a waiting raft, which clears the mark above,
    // before it will set off again.
    if (r->boarded) return;
    r->boarded = 1;
    // The farther marker; a tie sends it to the second.
    const i32* to = gForestRiverMarkers[1];
    if (gHeroObject && FlatSquare(gHeroObject->pos, gForestRiverMarkers[0]) > FlatSquare(gHeroObject->pos, to))
        to = gForestRiverMarkers[0];
    frs_MoveRaft("RAFT2", to, 0);
}

static void River()
{
    ForestState& s = gForestState;
    // Both zones must be empty in the same frame. The flag then keeps the message and the zone
    // changes from repeating.
    if (!(s.flags & frf_MAZE_CLEARED) && trg_CountObjectsInZone("_ENEMYCOUNT", ENEMY_MASK) == 0 &&
        trg_CountObjectsInZone("_ENEMYCOUNT2", ENEMY_MASK) == 0) {
        dlg_ShowQuickMessage(dlg_FindText("ODRICK_MAZECLEARED"), nullptr);
        trg_MarkZoneDone("_ENEMYCOUNT");
        trg_MarkZoneDone("_ENEMYCOUNT2");
        s.sarina = 2;
        s.flags |= frf_MAZE_CLEARED;
    }
    GrowBack();
    RiverRaft();
}

// --- map 7, 8, 11: the villagers --------------------------------------------------------------

static bool HoldsRayGlass() { return inv_GetCount("Q_RAYGLASS_F") > 0; }

static void Villagers()
{
    // Runs once until the latch is cleared elsewhere, so a ray glass gained afterwards does not
    // change who is shown before then.
    if (gForestVillagerLatch) return;
    gForestVillagerLatch = 1;
    const ForestState& s = gForestState;
    switch (gMapNumber) {
    case 7:
        if (HoldsRayGlass() || s.smile)
            for (const char* v : { "IRWEN2", "LEONA2", "AMBER2" }) scr_ShowObjects(v);
        break;
    case 8:
        if (HoldsRayGlass() || s.smile > 1) scr_HideObjects("AMBER");
        break;
    case 11:
        if (HoldsRayGlass()) scr_HideObjects("LEONA");
        break;
    default: break;
    }
}

static void Hall()
{
    const ForestState& s = gForestState;
    if (s.flags & frf_LONG_SHOW) frs_UpdateLightShow(0);
    if (s.flags & frf_SHORT_SHOW) frs_UpdateLightShow(1);
    if (s.flags & frf_BEAM_SHOW) frs_UpdateBeamShow();
    Villagers();
}

// --- map 27: the route raft and the target -----------------------------------------------------

static void KeepRouteInRange()
{
    ForestState& s = gForestState;
    // A loaded block may hold anything: the route starts over in row 0.
    if (s.routeRow < 0 || s.routeRow >= FOREST_ROUTE_ROWS || s.routeRequest < 0 ||
        s.routeRequest >= FOREST_ROUTE_ROWS || s.routeIndex < 0 || s.routeIndex >= FOREST_ROUTE_STOPS)
        s.routeRow = s.routeIndex = s.routeRequest = 0;
}

static void ResetLake()
{
    ForestState& s = gForestState;
    s.routeRow = s.routeIndex = s.routeRequest = 0;
    frs_PlaceRaft("RAFT", gForestLakeMarkers[FOREST_LAKE_START]);
    static const char* const kZones[4] = { "E_S1", "E_S2", "E_S3", "E_S4" };
    static const char* const kSwitches[4] = { "S1", "S2", "S3", "S4" };
    for (int i = 0; i < 4; i++) {
        // Zones and switches are reset in pairs, so each switch can be triggered afresh along with
        // the restarted route.
        trg_ResetZone(kZones[i]);
        obj_CloseNowByName(kSwitches[i]);
    }
}

// Returns the next marker and moves the route on. Routes loop: in row 1, index 6 holds -1, so the
// stop is 6 again and the index becomes 1. Every row ends in -1, so the index cannot run past it.
static int NextStop()
{
    ForestState& s = gForestState;
    const i8* row = kForestRaftRoutes[s.routeRow];
    int stop = row[s.routeIndex];
    if (stop < 0) {
        stop = row[0];
        s.routeIndex = 1;
    } else {
        s.routeIndex++;
    }
    // Example: row 0 at index 4 gives stop 8 while row 1 is requested. Row 1 also has 8 at index
    // 4, so the route goes on in row 1 at index 5, and the next stop is 7. Without a shared stop
    // the old row continues and the request stays open.
    if (s.routeRequest == s.routeRow) return stop;
    // The row changes only at a stop the requested row shares.
    const i8* wanted = kForestRaftRoutes[s.routeRequest];
    for (int k = 0; k < 10; k++)
        if (wanted[k] == stop) {
            s.routeRow = s.routeRequest;
            s.routeIndex = i8(k + 1);
            break;
        }
    return stop;
}

static void LakeRaft()
{
    GameObject* raft;
    const bool idle = RaftIdle("RAFT", &raft);
    // A moving raft is left alone, so the route advances only once per arrival.
    if (raft && !idle) return;
    if (raft) {
        RaftArea* r = frs_Raft(raft);
        const bool ridden = r->box && r->box->rider;
        // A new rider makes the raft skip one update; the next one sends it on.
        if (ridden && !r->boarded) {
            r->boarded = 1;
            return;
        }
        if (!ridden) r->boarded = 0;
    }
    const int stop = NextStop();
    // The exit is a place in the route but no marker to sail to, so it changes the map instead.
    if (stop == FOREST_LAKE_EXIT) {
        scr_TravelTo(4, 28, 0, 0, 0);
        return;
    }
    frs_MoveRaft("RAFT", gForestLakeMarkers[stop], 0);
}

static void Target()
{
    ForestState& s = gForestState;
    if (!(s.flags & frf_TARGET_LOWERED) || trg_CountObjectsInZone("_TARGET", PROJECTILE_MASK) <= 0) return;
    // Recorded before the route is checked, so a hit counts on route 4 too, though there it
    // neither creates a marker nor travels.
    s.flags |= frf_TARGET_HIT;
    if (s.routeRequest == 4) return;
    const TriggerZone* z = trg_FindZone("_TARGET");
    if (z) {
        // Halving before adding keeps the sum in range for large coordinates, at the cost of at
        // most one unit: 3 and 5 give 1 + 2 = 3.
        const i32 top[3] = { z->min[0] / 2 + z->max[0] / 2, z->min[1] + 5120, z->min[2] / 2 + z->max[2] / 2 };
        if (!gForestTarget) gForestTarget = frs_CreateTargetMarker(top);
    }
    scr_TravelTo(4, 28, 0, 0, 0);
}

static void Lake()
{
    ForestState& s = gForestState;
    KeepRouteInRange();
    // Repeats on every frame of dying while lakeRespawn is 0, and comes before LakeRaft so that
    // the raft sets off from the fresh route.
    if ((gGameMode & mode_DYING) && s.lakeRespawn == 0) ResetLake();
    LakeRaft();
    Target();
}

GameObject* frs_CreateTargetMarker(const i32 pos[3])
{
    GameObject* m = obj_Create(okd_MARKER);
    if (!m) return nullptr;
    // The previous position is set as well, so the marker does not appear to have moved from
    // elsewhere.
    for (int k = 0; k < 3; k++) m->pos[k] = m->prevPos[k] = pos[k], m->scale[k] = 400;
    m->colour[0] = 220, m->colour[1] = 50, m->colour[2] = 50;
    return m;
}

// --- map 28: the quake and the save hint --------------------------------------------------------

static void ToadLair()
{
    if (gForestQuake > 0) {
        // A quake of 1000 shakes by 1000 / 256 + 1 = 4 and ends after 100 frames, since it loses
        // 10 per frame whatever the frame time. The added 1 keeps the tail visible below 256.
        wth_ShakeScreen(gForestQuake / 256 + 1, gForestQuake / 256 + 1);
        gForestQuake -= 10;
        if (gForestQuake < 0) gForestQuake = 0;
    }
    // Waits for the load and save mode to end before it switches saving off, then clears itself so
    // this happens once.
    if (gForestSaveHintPending && !(gGameMode & mode_LOADSAVE)) {
        app_SetSaveAllowed(0);
        gForestSaveHintPending = 0;
    }
}

// --- every map: the trap ----------------------------------------------------------------------

static void TrapTimer()
{
    // A reference, so the count is written straight back to the forest state and carries on across
    // maps. Zero means no trap is pending.
    i16& t = gForestState.trapTimer;
    if (t <= 0) return;
    // May overshoot: 5 left minus 8 ticks gives -3, which is set to 0 below, and the zone is reset
    // just once.
    t = i16(t - frm_Ticks());
    if (t > 0) return;
    t = 0;
    trg_ResetZone("WD_TRAP");
}

void frs_Update()
{
    switch (gMapNumber) {
    case 1: FairyVillage(); break;
    case 10: RaceTrack(); break;
    case 4: Meadow(); break;
    case 5: KoboldFort(); break;
    case 6: Bridge(); break;
    case 24:
    case 25: GrowBack(); break;
    case 29: River(); break;
    case 7: Hall(); break;
    case 8:
    case 11: Villagers(); break;
    case 2:
        if (gForestState.flags & frf_BEAM_SHOW) frs_UpdateBeamShow();
        break;
    case 27: Lake(); break;
    case 28: ToadLair(); break;
    default: break;
    }
    TrapTimer();
}
