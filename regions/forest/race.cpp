// regions/forest/race.cpp — the race of the fairy forest: the bugs and the slug drive a track of
// checkpoints from the level's "RACE" markers; the bugs also referee it (the hero's checkpoints,
// laps, place and stalling) and show lap and place on the two ladybugs.
#include <cstdio>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "shell/modes.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Runs a lap race over numbered checkpoints. A bug's update does two jobs: it referees the hero
// (nearest checkpoint, stall, laps, place), then steers and accelerates the bug towards its own
// next checkpoint; the slug is only driven. The bugs share progress by writing gCreatureCounts and
// reading gCreatureCountsLast, while the hero's side lives in gRaceHero. When gRaceRunning is off
// the bugs park, which zeroes the counts, so a new race begins at checkpoint 0. A decision reaches
// frs_RaceResult through a timer.
static_assert(sizeof(RacerArea) <= sizeof(ObjectClassArea::raw));

u8 gRaceRunning;
u8 gRaceFinished;
u32 gRaceResult;
u8 gRaceTrackBuilt;
u8 gRaceCheckpointCount;
i32 gRaceCheckpoints[RACE_CHECKPOINTS][3];
u8 gRaceCheckpointKinds[RACE_CHECKPOINTS];
RaceHero gRaceHero;

// Wanted speeds per driving profile and checkpoint kind A..E; 4 is the ramp's, 5 the plant's.
const i16 gRaceSpeedTable[6][5] = {
    { 50, 100, 300, 400, 600 },       { 100, 200, 400, 500, 750 },      { 100, 200, 300, 300, 750 },
    { 150, 250, 450, 550, 800 },      { 1000, 1000, 1000, 1000, 1000 }, { 200, 200, 200, 200, 200 },
};

constexpr int HERO_SLOT = 7, WRITERS_SLOT = 6;
constexpr i32 STALL_LIMIT = 4800;
constexpr i32 REACHED = 3072;

RacerArea* frs_Racer(GameObject* cr) { return reinterpret_cast<RacerArea*>(&cr->area); }

void frs_SetRaceRunning(u8 on) { gRaceRunning = on; }

// Leaves the hero's checkpoint, lap and passed counts alone; Park clears those while the race is
// not running.
void frs_ResetRace()
{
    gRaceRunning = gRaceFinished = 0;
    gRaceHero.lastSample = 0;
    gRaceHero.stalled = 0;
    gRaceHero.stallTimer = 0;
}

void frs_BuildRaceTrack()
{
    if (gRaceTrackBuilt) return;
    // Set before the search, so a level without markers is not searched again on later updates.
    gRaceTrackBuilt = 1;
    int count = 0;
    for (int n = 0; n < 320 && count < RACE_CHECKPOINTS; n++)
        for (int letter = 0; letter < 5; letter++) {
            char name[16] = {};   // a list of one name, closed by the zeros behind it
            std::snprintf(name, sizeof name - 1, "RACE%03i%c", n, 'A' + letter);
            i32 at[1][3];
            obj_GetMarkerPositions(at, name);
            // An all-zero position counts as no marker, so a checkpoint cannot stand exactly at
            // the origin.
            if (at[0][0] == 0 && at[0][1] == 0 && at[0][2] == 0) continue;
            for (int k = 0; k < 3; k++) gRaceCheckpoints[count][k] = at[0][k];
            gRaceCheckpointKinds[count++] = u8(letter);
            break;
        }
    gRaceCheckpointCount = u8(count);
}

static bool InCutScene() { return (gGameMode & mode_SEQUENCE) != 0; }

// The 2-D fast length between two points, heights ignored.
static i32 FlatDistance(const i32 a[3], const i32 b[3])
{
    // The differences are taken in 64 bits and then limited, so points far apart cannot overflow
    // on the way to mth_FastLength2D.
    auto clamp = [](i64 v) { return i32(v > 0x3FFFFFFF ? 0x3FFFFFFF : v < -0x3FFFFFFF ? -0x3FFFFFFF : v); };
    i32 d[2] = { clamp(i64(a[0]) - b[0]), clamp(i64(a[2]) - b[2]) };
    return mth_FastLength2D(d);
}

static void TargetCheckpoint(RacerArea* r, int index)
{
    r->current = i16(index);
    for (int k = 0; k < 3; k++) r->creature.target[k] = gRaceCheckpoints[index][k];
}

static bool TouchesHero(GameObject* cr)
{
    if (!(cr->flagsA & ofa_TOUCHING) || !gHeroObject) return false;
    for (int i = 0; i < cr->contactCount && cr->firstContact + i < CONTACT_TABLE_SIZE; i++)
        if (gContactTable[cr->firstContact + i].other == gHeroObject) return true;
    return false;
}

// Parked: the racer waits at its place, the hero's counters start afresh.
static void Park(GameObject* cr, RacerArea* r)
{
    if (!InCutScene()) {
        // The boards' modes for lap 1 and place 6: laps are shown as they are, places with 10
        // added.
        npc_SetMode("LADYBUG RED", 1);
        npc_SetMode("LADYBUG GREEN", 16);
    }
    cr->contactMask = 0x800001;
    cr->flagsA |= 0x100400;
    cr->visual.sprite.anim.anim = cr->area.creature.creatureType ? cr->area.creature.creatureType->anims[1] : 0;
    cr->typeMask = otm_AMBIENT;
    frs_BuildRaceTrack();
    gRaceHero.checkpoint = 0;
    gRaceHero.passed = 0;
    gRaceHero.laps = 0;
    gRaceRunning = gRaceFinished = 0;
    r->passed = 0;
    // State 0 makes NextCheckpoint aim at checkpoint 0 once the race starts.
    r->driving = 0;
}

// Searches from 0 to four past the hero's last checkpoint: at checkpoint 10 it sees 0 to 14, so a
// short cut cannot score one farther ahead, while 0 stays in reach for the next lap. Ties keep the
// lower index. gHeroObject must exist.
static int NearestCheckpoint()
{
    int best = 0;
    i32 bestLength = 0x7FFFFFFF;
    for (int i = 0; i < gRaceCheckpointCount && i < gRaceHero.checkpoint + 5; i++) {
        const i32 d = FlatDistance(gHeroObject->pos, gRaceCheckpoints[i]);
        if (d < bestLength) bestLength = d, best = i;
    }
    return best;
}

static void Decide(u32 result)
{
    gRaceResult = result;
    gRaceFinished = 1;
    tim_Add(frs_RaceResult, 1200, 0);
}

// Each driving bug calls this, so divider counts calls, not frames. Every fifth call takes a
// sample: 12 after 12 sets stalled, 13 after 12 clears it, and a rise to 54 leaves it as it was.
// The timer gathers ticks while the flag is set and falls to 0 without it.
static void CheckStall(int nearest)
{
    RaceHero& h = gRaceHero;
    if (++h.divider >= 5) {
        h.divider = 0;
        if (nearest <= h.lastSample)
            h.stalled = 1;
        else if (nearest != 54)
            h.stalled = 0;
        h.lastSample = u8(nearest);
    }
    h.stallTimer = h.stalled ? mth_ClampS16(i32(h.stallTimer) + frm_Ticks()) : 0;
    if (h.stallTimer > STALL_LIMIT) {
        // The bugs park from their next update on; Park does not touch the result stored by
        // Decide.
        gRaceRunning = 0;
        Decide(5);
    }
}

// An advance is a higher index, or 0 after one above 45. The first advance already makes laps 1;
// with 50 checkpoints the next laps fall at passed 51 and 101, so a sixth lap means five full
// rounds. The caller parks on an empty track, which keeps the modulo from dividing by zero.
static void CountLap(int nearest)
{
    RaceHero& h = gRaceHero;
    if (!(nearest > h.checkpoint || (nearest == 0 && h.checkpoint > 45))) return;
    h.checkpoint = u8(nearest);
    h.passed++;
    if ((h.passed - 1) % gRaceCheckpointCount != 0) return;
    if (++h.laps > 5) {
        npc_PlaySpecialAnim("FAIRY RACEBUNNY", 5000);
        Decide(h.lastPlace);
    }
}

static int PlaceEstimate(GameObject* cr)
{
    const i32 hero = gRaceHero.passed + 1;
    int place = 1;
    for (int s = 0; s <= WRITERS_SLOT; s++) {
        if (gCreatureCountsLast[s] > hero) place++;
        if (gCreatureCountsLast[s] == hero) {
            // With equal counts, a bug within a quarter turn (1024 of 4096) of the hero's heading
            // counts as ahead of him.
            const int error = ai_WrapAngle(ai_GetTargetHeading(gHeroObject->pos, cr->pos) - gHeroObject->yaw);
            if ((error < 0 ? -error : error) < 1024) place++;
        }
    }
    return place;
}

// The racer's progress into this frame's counters: slot 7 is the hero's, 6 counts the racers
// that wrote; a racer past the sixth writes none.
static void ShareProgress(RacerArea* r)
{
    RaceHero& h = gRaceHero;
    // A zero in the hero's slot is taken as the frame's first bug: the gathered place becomes
    // lastPlace and gathering starts again.
    if (gCreatureCounts[HERO_SLOT] == 0) {
        h.lastPlace = h.gatheredPlace;
        h.gatheredPlace = 0;
    }
    gCreatureCounts[HERO_SLOT] = h.passed;
    const i32 slot = gCreatureCounts[WRITERS_SLOT];
    if (slot >= 0 && slot < WRITERS_SLOT) {
        gCreatureCounts[slot] = r->passed;
        gCreatureCounts[WRITERS_SLOT] = slot + 1;
    }
}

static int Standing()
{
    int standing = 1;
    for (int s = 0; s <= HERO_SLOT; s++)
        if (gCreatureCountsLast[s] > gCreatureCountsLast[0]) standing++;
    return standing;
}

// Driving states 0 and 3; the bugs choose a profile by their standing, the slug at random.
static void NextCheckpoint(RacerArea* r, int standing)
{
    if (r->driving == 0) {
        TargetCheckpoint(r, 0);
        r->driving = 2;
    } else if (r->driving == 3) {
        const int next = r->current + 1 >= gRaceCheckpointCount ? 0 : r->current + 1;
        // Standing 1 takes row 0 of the speed table, 2 to 4 the quicker row 3, the rest a random
        // one of rows 0 to 3. On kind C that is 300 against 450.
        r->profile = standing == 1 ? 0 : standing <= 4 ? 3 : u8(mth_RandBelow(4));
        TargetCheckpoint(r, next);
        r->driving = 4;
    }
}

static void Sound3D(const char* name, i16 pitch, GameObject* at, SoundChannel** bind)
{
    const int index = snd_FindSound(name);
    if (index >= 0) snd_PlaySound(index, pitch, -1, -1, sndf_3D, at->pos, bind);
}

// Speed moves towards the table's value by at most 14 per scaled step and is held to 0 to 600, so
// the ramp's 1000 just means full acceleration up to 600. A drop of more than 300 plays the brake
// sound unless r->brake is still set.
static void Drive(GameObject* cr, RacerArea* r)
{
    const i16 wanted = gRaceSpeedTable[r->profile % 6][gRaceCheckpointKinds[r->current] % 5];
    i32 difference = wanted - cr->speed;
    if (difference < -300 && !r->brake) Sound3D("BRAKE", 4096, cr, &r->brake);
    if (!r->drive)
        Sound3D("DRIVE", 4096, cr, &r->drive);
    else
        snd_ModifyChannel(r->drive, i16((1774 - cr->speed) * 4), -1, -1);
    difference = difference > 14 ? 14 : difference < -14 ? -14 : difference;
    i32 speed = cr->speed + frm_Scale(difference);
    speed = speed < 0 ? 0 : speed > 600 ? 600 : speed;
    cr->speed = gGameMode == mode_PLAY ? i16(speed) : 0;
}

void frs_UpdateRaceBug(GameObject* cr)
{
    RacerArea* r = frs_Racer(cr);
    RaceHero& h = gRaceHero;
    cr->flagsA |= ofa_CONTACTS;
    cr->contactMask = 0x800000;
    if (gRaceRunning) frs_BuildRaceTrack();
    // A track without checkpoints has nothing to drive: the racers park.
    if (!gRaceRunning || gRaceCheckpointCount == 0 || !gHeroObject) {
        Park(cr, r);
        return;
    }
    const int nearest = NearestCheckpoint();
    CheckStall(nearest);
    CountLap(nearest);
    const int place = PlaceEstimate(cr);
    if (h.laps >= 1) {
        if (h.lastPlace > 6) h.lastPlace = 6;
        if (!InCutScene()) {
            npc_SetMode("LADYBUG RED", h.laps);
            npc_SetMode("LADYBUG GREEN", h.lastPlace + 10);
        }
    }
    ShareProgress(r);
    const int standing = Standing();
    // Counts a checkpoint once it has become the target, one update after NextCheckpoint chose it.
    if (r->current != r->lastCounted) {
        r->passed++;
        r->lastCounted = u8(r->current);
    }
    cr->visual.sprite.anim.speed = i16(cr->speed / 4);
    NextCheckpoint(r, standing);
    r->overrideTimer = mth_ClampS16(i32(r->overrideTimer) - frm_Ticks());
    // Has to follow NextCheckpoint, which may just have picked another profile. When the timer
    // runs out, the forced profile stays until a new one is chosen.
    if (r->overrideTimer > 0) r->profile = r->overrideProfile;
    Drive(cr, r);
    if (FlatDistance(cr->pos, r->creature.target) < REACHED) r->driving = 3;
    if (trg_IsObjectInZone("RAMP", cr)) r->overrideTimer = 240, r->overrideProfile = 4;
    if (trg_IsObjectInZone("PLANT", cr)) r->overrideTimer = 240, r->overrideProfile = 5;
    obj_TurnTowards(cr, ai_GetTargetHeading(cr->pos, r->creature.target), 64);
    if (TouchesHero(cr)) {
        // Shifts the speed by -127 to 128 after Drive's limits; the next Drive brings it back into
        // range.
        cr->speed = i16(cr->speed + 128 - mth_RandBelow(256));
        const int error = ai_WrapAngle(ai_GetTargetHeading(cr->pos, gHeroObject->pos) - cr->yaw);
        r->profile = (error < 0 ? -error : error) < 1024 ? 0 : 3;
    }
    // Keeps the highest estimate among the bugs. ShareProgress may clear the field, so it has to
    // run earlier in the update.
    if (place > h.gatheredPlace) h.gatheredPlace = u8(place);
}

// Takes no part in the refereeing or the counters. Its driving state returns to 0 while no race
// runs, so it sets out for checkpoint 0 again.
void frs_UpdateRaceSlug(GameObject* cr)
{
    RacerArea* r = frs_Racer(cr);
    if (gRaceRunning) frs_BuildRaceTrack();
    if (!gRaceRunning || gRaceCheckpointCount == 0) {
        r->driving = 0;
        return;
    }
    cr->flagsA |= ofa_GROUND;
    cr->contactMask = 3;
    cr->typeMask = otm_AMBIENT;
    cr->visual.sprite.anim.speed = 96;
    NextCheckpoint(r, 5);   // a random profile, which does not change its speed
    cr->speed = gGameMode == mode_PLAY ? 100 : 0;
    if (FlatDistance(cr->pos, r->creature.target) < REACHED) r->driving = 3;
    obj_TurnTowards(cr, ai_GetTargetHeading(cr->pos, r->creature.target), 64);
    if (TouchesHero(cr)) cr->speed = i16(cr->speed + 128 - mth_RandBelow(256));
}

void frs_KeepRacer(GameObject* cr) { cr->flagsA &= ~ofa_REMOVED; }
