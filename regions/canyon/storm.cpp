// regions/canyon/storm.cpp — the mine's collapse once the death ball is beaten: rocks rain down
// and burst, lightning jumps between the hall's storm markers, explosions go off along one line,
// and Talis and the hero escape on the surfboard towards the tower.
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/vfx.h"
#include "render/weather.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"

// Rocks made by DropRock and not yet gone; DropRock stops adding at STORM_MAX_ROCKS. Burst
// fragments are left out, so one large rock cannot use up the allowance.
int gStormRocks;
int gStormBolts;
// A slot is free when its timer is exactly 0, which is why a finished bolt is reset as a whole.
StormBolt gStormBoltSlots[STORM_BOLT_SLOTS];

constexpr i32 ROCK_SPREAD = 12288;
constexpr i32 ROCK_RISE = 8192;
constexpr i32 ROCK_LOST = 16384;
constexpr i32 BOLT_REACH = 20480;
constexpr i32 TRAIL_PUFF = 4000;
constexpr i32 SMOKE_GREY = 80;
constexpr int WALK_MARGIN = 100;

// The storm markers' groups in the marker table: A, B, C, D, E.
enum { LIST_A, LIST_B, LIST_C, LIST_D, LIST_E };
// Each first is the sum of the counts before it: 0, 7, 18, 22, 26, and 32 markers in all.
// ReadStormMarkers fills the table in this order, so a change to a group has to be made in both
// places.
static const struct {
    char letter;
    int first, count;
} kLists[5] = { { 'A', 0, 7 }, { 'B', 7, 11 }, { 'C', 18, 4 }, { 'D', 22, 4 }, { 'E', 26, 6 } };

// The falling rock's own bytes.
struct RockArea {
    i16 terminal;   // the fall speed it grows towards
    u16 growth;     // x 256 per 4096 of frame time
    i32 trail;      // a smoke puff each 4000
    u8 counted;     // the strand's rocks count; burst fragments do not
};
// A trail puff keeps the size it was made with: its rock may be gone.
struct PuffArea {
    u16 start;
    i32 age;
};
// Both structs are laid over the raw class bytes of a game object; a field that made either one
// too large would write into its neighbours, so the build stops instead.
static_assert(sizeof(RockArea) <= sizeof(ObjectClassArea) && sizeof(PuffArea) <= sizeof(ObjectClassArea));

// Nothing checks that T fits the object: RockArea belongs to objects made by MakeRock, PuffArea to
// the puffs of cny_RockSmokeTrail.
template <typename T>
static T* AreaOf(GameObject* o)
{
    return reinterpret_cast<T*>(o->area.raw);
}

static bool MarkerPresent(const char* name)
{
    for (int p = 0; p < gMarkerPlacementCount; p++) {
        // The instance name is preferred, and the placement's key serves when there is none.
        const char* n = lev_GetInstanceName(gMarkerPlacements[p]);
        if (std::strncmp(n ? n : gMarkerPlacements[p]->key, name, sizeof gMarkerPlacements[p]->priv) == 0) return true;
    }
    return false;
}

// A random marker of the first `within` of a list; a marker the level lacks is left out. Gives its
// number in the list (1-based) and null when none of them stands in the level.
static const i32* PickMarker(int list, int within, int* number)
{
    // Sixteen entries cover the longest group, B with 11. Collecting the markers that exist first
    // gives each of them the same chance, instead of drawing a number and failing on a gap.
    int present[16], n = 0;
    for (int i = 0; i < within && i < kLists[list].count; i++) {
        char name[8];
        std::snprintf(name, sizeof name, "W%c%d", kLists[list].letter, i + 1);
        if (MarkerPresent(name)) present[n++] = i;
    }
    if (n == 0) return nullptr;
    const int i = present[mth_RandBelow(n)];
    // Written only on success; after a null result the caller's number keeps its old value.
    if (number) *number = i + 1;
    // Points into the global marker table, so a bolt may hold on to it for as long as the map's
    // markers stay loaded.
    return gCanyonStormMarkers[kLists[list].first + i];
}

// --- rocks ------------------------------------------------------------------------------------

static GameObject* MakeRock(const i32 pos[3], u16 scale, i16 fall, i16 terminal, int spin, bool counted)
{
    GameObject* rock = obj_Create(okd_SPRITE);
    if (!rock) return nullptr;
    const int set = anm_FindSet("ROCK");
    rock->visual.sprite.anim.set = i8(set);
    rock->visual.sprite.anim.anim = i8(anm_FindAnim(set, "ROCK"));
    // The terrain and gravity flags are cleared because cny_UpdateFallingRock changes the fall
    // speed and tests for the ground itself.
    rock->flagsA = (rock->flagsA & ~(ofa_TERRAIN | ofa_GRAVITY)) | ofa_GROUND | ofa_CUTSCENE;
    rock->range = 0;
    for (int k = 0; k < 3; k++) rock->pos[k] = rock->prevPos[k] = pos[k];
    rock->scale[0] = rock->scale[1] = scale;
    rock->spin = i16(spin);
    rock->yaw = u16(mth_Rand() & 4095);
    rock->fallSpeed = fall;
    rock->behave = cny_UpdateFallingRock;
    rock->draw = cny_RockSmokeTrail;
    RockArea* a = AreaOf<RockArea>(rock);
    a->terminal = terminal;
    // Growth is taken from the size, so a larger rock gains speed faster.
    a->growth = scale;
    a->counted = counted;
    return rock;
}

static void DropRock()
{
    if (!gHeroObject || gStormRocks >= STORM_MAX_ROCKS) return;
    const i32* h = gHeroObject->pos;
    // The drop point lies 12288 units to one side of the hero up to 12282 to the other in x and z,
    // and 8192 to 12287 above. It is then clamped to the map, whose cells are 2048 units wide.
    i32 at[3] = { h[0] - ROCK_SPREAD + (mth_Rand() & 4095) * 6, h[1] + ROCK_RISE + (mth_Rand() & 4095),
                  h[2] - ROCK_SPREAD + (mth_Rand() & 4095) * 6 };
    const i32 maxX = gMapColumns * 2048, maxZ = gMapRows * 2048;
    at[0] = at[0] < 0 ? 0 : at[0] > maxX ? maxX : at[0];
    at[2] = at[2] < 0 ? 0 : at[2] > maxZ ? maxZ : at[2];
    const int size = mth_RandBelow(3);
    // Three size classes, each twice the one before: 128 to 255, 256 to 510, or 512 to 1020.
    const u16 scale = u16((128 + (mth_Rand() & 127)) << size);
    const i16 fall = i16((mth_Rand() & 255) + scale / 2);
    // Start and terminal speed are the same, so a dropped rock falls evenly; the speed growth
    // matters to fragments. The count rises only if the object was really made.
    if (MakeRock(at, scale, fall, fall, 20 + (mth_Rand() & 31), true)) gStormRocks++;
}

// Clearing the mark makes a second call for the same rock do nothing, so a rock leaves the count
// once.
static void Uncount(GameObject* rock)
{
    RockArea* a = AreaOf<RockArea>(rock);
    if (a->counted && gStormRocks > 0) gStormRocks--;
    a->counted = 0;
}

// Lands, bursts, speeds up or drops out of the world. A positive fall speed points down. After
// marking itself removed, the rock still reads its own fields to make the fragments.
void cny_UpdateFallingRock(GameObject* rock)
{
    RockArea* a = AreaOf<RockArea>(rock);
    a->trail += frm_Scale(600);
    if ((rock->flagsA & ofa_BLOCKED) || rock->pos[1] <= rock->ground) {
        snd_PlaySound(snd_FindSound("CRUMBLE"), 2048, -1, -1, sndf_3D, rock->pos, nullptr);
        rock->flagsA |= ofa_REMOVED;
        Uncount(rock);
        const u16 half = u16(rock->scale[0] / 2);
        rock->scale[0] = half, rock->scale[1] = u16(rock->scale[1] / 2);
        // Takes the size of the speed and turns it upwards at about 73 percent: 600 becomes -439.
        const i32 bounce = (rock->fallSpeed < 0 ? -rock->fallSpeed : rock->fallSpeed) * -3000 / 4096;
        rock->fallSpeed = i16(bounce);
        // This ends the chain of bursts. A rock of scale 1020 gives three of 510, each of those
        // three of 255, and these give nothing because their half, 127, is not above 128.
        if (half <= 128) return;
        // Starting 64 above the ground keeps a fragment from meeting the landing test before it
        // has moved.
        const i32 at[3] = { rock->pos[0], rock->ground + 64, rock->pos[2] };
        for (int i = 0; i < 3; i++) {
            // A fragment starts upwards and its terminal speed is the same amount downwards: with
            // a bounce of -439 it starts between -439 and -408 and ends between 408 and 439.
            const i16 fall = i16(bounce + (mth_Rand() & 31));
            if (GameObject* f = MakeRock(at, half, fall, i16(-fall), 102 + (mth_Rand() & 255), false))
                f->scale[1] = rock->scale[1];
        }
        return;
    }
    if (rock->fallSpeed < a->terminal) {
        // The gain is a sixteenth of the scale per unit of scaled frame time, 32 for a scale of
        // 512, and is cut off at the terminal speed.
        const i32 fall = rock->fallSpeed + frm_Scale(a->growth * 256 / 4096);
        rock->fallSpeed = i16(fall > a->terminal ? a->terminal : fall);
    }
    // A rock that finds no ground would fall on and keep its place in the count, so it is dropped
    // once it is 16384 below the hero.
    if (gHeroObject && rock->pos[1] < gHeroObject->pos[1] - ROCK_LOST) {
        rock->flagsA |= ofa_REMOVED;
        Uncount(rock);
    }
}

// The update adds to the trail value by frame time and this draw hook spends it, so puffs follow
// elapsed time and not the number of frames.
void cny_RockSmokeTrail(GameObject* rock)
{
    RockArea* a = AreaOf<RockArea>(rock);
    if (a->trail <= TRAIL_PUFF) return;
    a->trail = 0;
    GameObject* puff = obj_CreateSmokePuff(rock->pos, rock->scale[0], rock->scale[1]);
    if (!puff) return;
    puff->flagsA |= ofa_CUTSCENE;
    puff->behave = cny_UpdateSmokePuff;
    puff->colour[0] = puff->colour[1] = puff->colour[2] = SMOKE_GREY;
    puff->fade = SMOKE_GREY;
    PuffArea* p = AreaOf<PuffArea>(puff);
    // The starting size is copied because the puff shrinks on after the rock is removed.
    p->start = rock->scale[0];
    p->age = 0;
}

void cny_UpdateSmokePuff(GameObject* puff)
{
    PuffArea* p = AreaOf<PuffArea>(puff);
    p->age += frm_Scale(80);
    // Tested before the scaling, so the remaining share below stays above zero.
    if (p->age >= 4096) {
        puff->flagsA |= ofa_REMOVED;
        return;
    }
    // Size and grey shrink in step with the remaining age: a puff of 512 at age 1024 has 3072
    // left, which gives a scale of 384 and a grey of 60.
    const i32 left = 4096 - p->age;
    puff->scale[0] = puff->scale[1] = u16(p->start * left / 4096);
    puff->colour[0] = puff->colour[1] = puff->colour[2] = u8(SMOKE_GREY * left / 4096);
}

// --- lightning --------------------------------------------------------------------------------

static void StartBolt()
{
    if (gStormBolts >= STORM_MAX_BOLTS) return;
    StormBolt* slot = nullptr;
    for (StormBolt& b : gStormBoltSlots)
        if (!slot && b.timer == 0) slot = &b;
    if (!slot) return;
    int n = 0;
    const i32* start;
    const i32* end;
    if (mth_Rand() < 16384) {
        start = PickMarker(LIST_B, 11, &n);
        // The partner group depends on the start's number, B1 to B7 with A and B8 to B11 with D;
        // below, A1 to A5 go with B and the rest of A with C. If no start was found, n is still 0
        // and the pair is rejected by the test that follows.
        end = n <= 7 ? PickMarker(LIST_A, 6, nullptr) : PickMarker(LIST_D, 4, nullptr);
    } else {
        start = PickMarker(LIST_A, 7, &n);
        end = n <= 5 ? PickMarker(LIST_B, 8, nullptr) : PickMarker(LIST_C, 4, nullptr);
    }
    // Pairs too far apart are dropped without a retry; the strand simply tries again at its next
    // turn.
    if (!start || !end || obj_GetDistance(start, end) >= BOLT_REACH) return;
    slot->start = start;
    slot->end = end;
    slot->timer = 1023 + (mth_Rand() & 1023);
    gStormBolts++;
    snd_PlaySound(snd_FindSound("LIGHTNING"), 1024, -1, -1, sndf_3D, end, nullptr);
}

// Draws the bolts and also ages them, so a bolt ends only while this is being called. One that is
// out of the terrain window, or has no sprite, still runs down and frees its slot.
void cny_DrawStormBolts()
{
    Sprite* sprite = anm_FindSprite("LIGHTNING_BLUE");
    for (StormBolt& b : gStormBoltSlots) {
        if (b.timer <= 0) continue;
        i32 from[3], to[3];
        // The ends are copied because the random drop in height, up to 2047, must not change the
        // marker table the pointers lead into.
        for (int k = 0; k < 3; k++) from[k] = b.start[k], to[k] = b.end[k];
        from[1] -= mth_Rand() & 2047;
        to[1] -= mth_Rand() & 2047;
        if (sprite && obj_InTerrainWindow(from) && obj_InTerrainWindow(to))
            fx_DrawBeam(from, to, sprite, 1024, u32(mth_Rand()), 400, 512, u32(mth_Rand()), 400, 512, 0, nullptr, 0, 0,
                        0);
        b.timer -= frm_Scale(100);
        if (b.timer > 0) continue;
        // The timer usually ends below zero, and StartBolt takes only slots with exactly 0, so the
        // slot must be cleared in full.
        b = {};
        if (gStormBolts > 0) gStormBolts--;
    }
}

// --- explosions -------------------------------------------------------------------------------

static void ThrowSmoke(const i32 pos[3])
{
    GameObject* o = obj_Create(okd_EMITTER | obj_SPARE);
    if (!o) return;
    o->flagsA = (o->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN)) | ofa_GROUND | ofa_GRAVITY | ofa_CUTSCENE;
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = pos[k];
    o->range = 0;
    o->yaw = u16(mth_Rand() & 4095);
    o->speed = i16(256 + (mth_Rand() & 127));
    // Negative is upwards: the emitter is thrown up at 13000 to 15047.
    o->fallSpeed = i16(-13000 - (mth_Rand() & 2047));
    o->gravity = 768;
    o->life = u16(100 + (mth_Rand() & 511));
    SpriteEmitter* e = o->visual.emitter;
    const int set = anm_FindSet("SMOKE");
    e->spriteSet = u8(set);
    e->anim = u8(set >= 0 ? anm_FindAnim(set, "SMOKE") : -1);
    e->framesLeft = LIFE_ENDLESS;
    e->interval = 0;
    e->scaleBase = 200, e->scaleRange = 100;
    e->rollBase = 0, e->rollRange = 4096;
    e->childLife = 480;
}

// The debris number drives both loops: 3 gives three smoke throwers and up to twelve glows. The
// returned puff may be null.
GameObject* cny_Explode(const i32 pos[3], int level, int debris)
{
    const i32 above[3] = { pos[0], pos[1] + 2048, pos[2] };
    GameObject* smoke = obj_CreateSmokePuff(above, 550, 550);
    if (smoke) {
        smoke->colour[0] = smoke->colour[1] = smoke->colour[2] = 24;
        smoke->yaw = u16(mth_Rand() & 4095);
        smoke->pitch = u16(mth_Rand() & 4095);
    }
    for (int i = 0; i < debris; i++) ThrowSmoke(pos);
    for (int i = 0; i < 4 * debris; i++) {
        Glow* g = glw_Create(pos, u16(64 + (mth_Rand() & 63)), u16(16 + (mth_Rand() & 15)), 0);
        // Once no glow can be made, further tries in this burst are skipped.
        if (!g) break;
        g->velocity[0] = i16((mth_Rand() & 511) - 256);
        g->velocity[1] = i16(600 + (mth_Rand() & 511));
        g->velocity[2] = i16((mth_Rand() & 511) - 256);
        g->life = i16(512 + (mth_Rand() & 1023));
        g->lifeRate = i16(32 + (mth_Rand() & 63));
        g->colour[0] = 80, g->colour[1] = 80, g->colour[2] = 128;
    }
    // ExplodeOnLine passes levels 1 to 4, so 3 and 4 light up the hall.
    if (level > 2) wth_SetFlash(3072);
    return smoke;
}

static void ExplodeOnLine()
{
    const i32* a = PickMarker(LIST_E, 6, nullptr);
    const i32* b = PickMarker(LIST_E, 6, nullptr);
    if (!a || !b) return;
    const i32 f = mth_Rand() & 4095;
    i32 at[3];
    // The factor runs from 0 to 4095, a share of the way from a to b. The product is taken in 64
    // bits because a difference above about 524000 would overflow 32. If both picks are the same
    // marker, the explosion is at that marker.
    for (int k = 0; k < 3; k++) at[k] = a[k] + i32(i64(b[k] - a[k]) * f / 4096);
    cny_Explode(at, 1 + (mth_Rand() & 3), 3 + mth_RandBelow(4));
}

// --- the strands ------------------------------------------------------------------------------

void cny_StormEffects(int strand)
{
    switch (strand) {
    case 0:
        DropRock();
        tim_Add(cny_StormEffects, 500 + (mth_Rand() & 511), 0);
        break;
    case 1:
        StartBolt();
        tim_Add(cny_StormEffects, 100 + (mth_Rand() & 1023), 1);
        break;
    case 2:
        ExplodeOnLine();
        tim_Add(cny_StormEffects, 1500 + (mth_Rand() & 1023), 2);
        break;
    default: break;
    }
}

// Counters and slots are cleared before the first timers start. A second call would add another
// chain of timers beside the first, which cny_StartStormEffects prevents with its flag.
void cny_StartStormStrands()
{
    gStormRocks = gStormBolts = 0;
    for (StormBolt& b : gStormBoltSlots) b = {};
    tim_Add(cny_StormEffects, 500 + (mth_Rand() & 511), 0);
    tim_Add(cny_StormEffects, 100 + (mth_Rand() & 1023), 1);
    tim_Add(cny_StormEffects, 1500 + (mth_Rand() & 1023), 2);
}

void cny_StartStormEffects()
{
    // The flag lets the storm and the departure start once; EnterMachineHall reads the same flag
    // to drop the boss fight.
    if (gCanyonState.flags & cnf_STORM_STARTED) return;
    cny_StartStormStrands();
    tim_Add(cny_TalisDeparture, 1500, 0);
    gCanyonState.flags |= cnf_STORM_STARTED;
}

// --- Talis's departure ------------------------------------------------------------------------

static const char* const HERO = nullptr;
static const char* const TALIS = "TALIS";
static const char* const BOARD = "CMINE SURFBOARD";

// The escape's walk over the hall to the surfboard and on to the shaft's end.
static const i32 kHeroWalk[7][3] = {
    { 86016, 0, 40960 }, { 90112, 0, 45056 },  { 94208, 0, 47104 },  { 96256, 0, 49152 },
    { 98304, 0, 49152 }, { 100352, 0, 51200 }, { 100352, 0, 53248 },
};
// These points lie on whole cells of 2048: 96256 is 47 cells and 45056 is 22.
static const i32 kTalisWalk[2][3] = { { 96256, 0, 45056 }, { 98304, 0, 47104 } };
static const i32 kCameraPoints[3][3] = { { 96256, 0, 47104 }, { 99328, 0, 50176 }, { 100352, 0, 55296 } };

// A walk may report no time, so anything below zero is raised to 0 and the next step still gets
// queued.
static void After(int step, int ms) { tim_Add(cny_TalisDeparture, ms > 0 ? ms : 0, step); }
// The next step hangs on the conversation itself and not on a fixed delay.
static void Say(const char* key, int next) { scr_QueueConversation(key, cny_TalisDeparture, next); }
// The result of the walk is used as its duration, which the steps add a margin to before going on.
// HERO is a null name.
static int Walk(const char* name, const i32 to[3], int speed) { return cam_WalkObject(name, to, speed); }

// Runs as a chain: a step starts its actions and queues one successor through After or Say. A step
// that queued none would leave the cut scene open, because it is closed in the default branch.
void cny_TalisDeparture(int step)
{
    switch (step) {
    case 0:
        cam_BeginCutScene();
        cam_FollowHero();
        After(1, Walk(HERO, kHeroWalk[0], 220) + WALK_MARGIN);
        cam_TurnTo(125, 30);
        break;
    case 1: After(2, Walk(HERO, kHeroWalk[1], 250) + 200); break;
    case 2:
        scr_ShowObjects(TALIS);
        cam_SetObjectYaw(TALIS, 220);
        Say("AS2CMINE_QH1TALK", 3);
        break;
    case 3:
        cam_MoveToObject(TALIS, 310, 60, 60);
        After(4, 600);
        break;
    case 4:
        cam_TurnObject(HERO, 25);
        After(5, 800);
        break;
    case 5:
        npc_PlaySpecialAnim(TALIS, 3000);
        Say("AS2CMINE_TALIS1TALK", 6);
        break;
    case 6: After(7, Walk(HERO, kHeroWalk[2], 200) + WALK_MARGIN); break;
    case 7:
        cny_StopSurfing(BOARD);
        After(8, 200);
        break;
    case 8:
        cam_TurnObject(HERO, 90);
        After(9, 600);
        break;
    case 9: After(10, Walk(HERO, kHeroWalk[3], 150) + 200); break;
    case 10:
        cam_FaceObject(TALIS, HERO);
        Say("AS2CMINE_TALIS2", 11);
        break;
    case 11:
        // Talis's walking time is ignored; the hero's walk alone decides when step 12 comes.
        Walk(TALIS, kTalisWalk[0], 200);
        cam_MoveTo(kCameraPoints[0], 270, 60, 60);
        After(12, Walk(HERO, kHeroWalk[4], 200) + WALK_MARGIN);
        break;
    case 12: After(13, Walk(HERO, kHeroWalk[5], 200) + WALK_MARGIN); break;
    case 13:
        cam_TurnObject(TALIS, 270);
        After(14, 600);
        break;
    case 14: Say("AS2CMINE_TALIS3", 15); break;
    case 15:
        Walk(TALIS, kTalisWalk[1], 160);
        cam_MoveTo(kCameraPoints[1], 270, 60, 60);
        After(16, Walk(HERO, kHeroWalk[6], 200) + 200);
        break;
    case 16:
        cam_TurnObject(TALIS, 0);
        cam_TurnObject(HERO, 180);
        After(17, 1200);
        break;
    case 17: Say("AS2CMINE_TALISLASTTALK", 18); break;
    case 18: After(19, 300); break;
    case 19:
        cam_MoveTo(kCameraPoints[2], 270, 120, 120);
        After(20, 4500);
        break;
    case 20: After(21, 2600); break;
    case 21:
        scr_TravelTo(6, 13, 0, 270, 270);
        // No case has this number, so it reaches the default branch, which ends the cut scene
        // begun in step 0.
        After(666, 500);
        break;
    default: cam_EndCutScene(); break;
    }
}
