// world/respawn.cpp — respawn points: glowing rune stones; the active one is where the hero comes back.
#include "world/respawn.h"

#include <cstring>

#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/trigger.h"

// Keeps at most one respawn point active among the rigid objects named "SPAWN". spn_Init has to
// run before spn_Create, because it forgets the old active point and looks up the model and
// sprites that new points use. Points are then activated by the hero coming near, by a zone or by
// a position, and each way ends in spn_Activate, which moves the active mark and throws a burst of
// fire. DrawFire turns that mark into a slowly rising or falling glow, and spn_GetRespawnPos reads
// the active point's position.
constexpr int GLOW_FULL = 4096;
constexpr int NEAR_HERO = 4096;
constexpr int BURST_PARTICLES = 16;

static const i32 kNoRespawn[3] = { -1, -1, -1 };

static GameObject* sActivePoint;
static u16 sRuneModel;
static Sprite* sShockwave;
static Sprite* sDustStar;
static Sprite* sBigFire;

static bool IsPoint(const GameObject* o)
{
    return o->kind == okd_RIGID && !(o->flagsA & ofa_REMOVED) && o->name && std::strcmp(o->name, "SPAWN") == 0;
}

// The first point created in the 2048-unit square of pos.
static GameObject* FirstPointInSquare(const i32 pos[3])
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        // The shift by 11 compares 2048-unit squares, not distances: x 4100 and x 6000 both give
        // 2, while 6144 gives 3. Height plays no part.
        if (IsPoint(o) && o->pos[0] >> 11 == pos[0] >> 11 && o->pos[2] >> 11 == pos[2] >> 11) return o;
    }
    return nullptr;
}

static void FireParticle(const GameObject* p, i32 x, i32 z, int size)
{
    Particle* f = prt_Create(1);
    if (!f) return;
    f->sprite = sBigFire;
    f->pos[0] = x, f->pos[1] = p->ground + 512, f->pos[2] = z;
    f->size = i16(size);
    // Larger flames live longer and rise more slowly: size 8000 gives life 100 and upward speed
    // 500, size 16000 gives 200 and 375.
    f->life = i16(size / 80);
    f->fade = 0;
    f->fadeSpeed = 16;
    f->vx = i16(mth_Rand() & 63);
    f->vz = i16(mth_Rand() & 63);
    f->vy = i16((40000 - size) >> 6);
    f->colour[0] = 32, f->colour[1] = u8((720 - f->vy) / 27), f->colour[2] = 128;
}

static void DustParticle(const GameObject* p)
{
    Particle* d = prt_Create(1);
    if (!d) return;
    d->sprite = sDustStar;
    d->pos[0] = p->pos[0] - 1024 + mth_Rand() / 16;
    d->pos[1] = p->ground;
    d->pos[2] = p->pos[2] - 1024 + mth_Rand() / 16;
    for (int i = 0; i < 3; i++) d->centre[i] = d->pos[i];
    d->life = 500;
    d->fade = 0;
    d->fadeSpeed = 64;
    d->vx = 0, d->vy = i16(mth_Rand() >> 8), d->vz = 0;
    d->size = i16(6144 + mth_Rand() / 2);
    d->colour[0] = d->colour[1] = d->colour[2] = 128;
}

static void UpdatePoint(GameObject* p)
{
    if (p == sActivePoint || !gHeroObject) return;
    // The first point of the square is activated rather than p itself. Otherwise two points
    // sharing a square would take the active mark from each other every frame while the hero
    // stands near.
    if (obj_GetDistance(p->pos, gHeroObject->pos) < NEAR_HERO) spn_Activate(FirstPointInSquare(p->pos));
}

static void DrawFire(GameObject* p)
{
    SpawnPointArea& s = p->area.spawn;
    bool active = s.active != 0;
    if (!gPauseListOpen) {
        // A frame step of 4096 moves the glow by 64, so a full fade takes 64 such frames. While
        // the pause list is open, glow, turn and height stand still.
        int step = gFrameStep * 64 >> 12;
        int level = s.glowLevel + (active ? step : -step);
        s.glowLevel = i16(level < 0 ? 0 : level > GLOW_FULL ? GLOW_FULL : level);
        // The stone turns by 16 units per such frame when dark and by 32 at full glow, wrapping at
        // 4096.
        p->yaw = u16((p->yaw + (((s.glowLevel / 256 + 16) * gFrameStep) >> 12)) & 4095);
        if (p->light) lgt_SetIntensity(p->light, s.glowLevel + 1024);
        // The height is worked out from the ground each time, so the bobbing of up to 512 units
        // cannot drift.
        p->pos[1] = p->ground + 3072 + ang_Sin(p->yaw) / 8;
    }
    int level = s.glowLevel;
    if (level) {
        const i32 at[3] = { p->pos[0], p->ground + 512, p->pos[2] };
        scrfx_DrawGlowAt(at, 400, level * 32 / 4096, level * 48 / 4096, level * 128 / 4096, 9, 5);
    }
    if (!active || gPauseListOpen) return;
    // At full glow and a frame step of 4096 this adds 4096, one flame and one dust particle per
    // frame; at half glow it is one pair every second frame. The remainder stays below 4096 and is
    // carried over.
    u32 acc = s.spawnAccumulator + u32(level * gFrameStep >> 12);
    for (; acc >= 4096; acc -= 4096) {
        int size = u16(8000 + mth_Rand() / 2);
        FireParticle(p, p->pos[0] + (mth_Rand() & 511) - 256, p->pos[2] + (mth_Rand() & 511) - 256, size);
        DustParticle(p);
    }
    s.spawnAccumulator = u16(acc);
}

void spn_Init()
{
    sActivePoint = nullptr;
    sRuneModel = ren_FindModel("LIFERUNE");
    sShockwave = anm_FindSprite("FX_SHOCKWAVE_01");
    sDustStar = anm_FindSprite("DUSTSTAR_BLUE");
    sBigFire = anm_FindSprite("PARTICLE_BIGFIRE");
}

void spn_Create(const i32 pos[3])
{
    GameObject* p = obj_Create(okd_RIGID);
    if (!p) return;
    p->name = "SPAWN";
    // The given height stands in for the ground if the lookup leaves the variable untouched.
    i32 ground = pos[1];
    obj_GetGroundAndWater(pos, &ground);
    p->pos[0] = p->prevPos[0] = pos[0];
    p->pos[1] = p->prevPos[1] = ground;
    p->pos[2] = p->prevPos[2] = pos[2];
    p->ground = p->water = ground;
    // The cleared state makes a new point inactive and dark.
    p->area.spawn = SpawnPointArea{};
    p->visual.rigid.model = i16(sRuneModel);
    p->visual.rigid.envMap = sShockwave;
    p->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN);
    p->flagsB |= ofb_ENVMAP;
    p->scale[0] = p->scale[1] = p->scale[2] = 300;
    p->behave = UpdatePoint;
    p->draw = DrawFire;
    p->light = lgt_Create(p->pos, 2048, 2048, 4096, 0);
    if (p->light) lgt_SetColor(p->light, 255, 255, 255, 128, 128, 255);
    p->range = 40960;
}

void spn_Activate(GameObject* point)
{
    // Activating the active point again does nothing, so the burst plays only on a change. A null
    // point leaves the current one in force, which covers searches that found nothing.
    if (!point || point == sActivePoint) return;
    // Only the mark is cleared here; DrawFire then lets the old glow sink to 0.
    if (sActivePoint) sActivePoint->area.spawn.active = 0;
    sActivePoint = point;
    point->area.spawn.active = 1;
    for (int i = 0; i < BURST_PARTICLES; i++)
        FireParticle(point, point->pos[0] - 256, point->pos[2] - 256, u16(8000 + mth_Rand()));
}

void spn_ActivateInZone(const TriggerZone* zone)
{
    if (!zone) return;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (!IsPoint(o)) continue;
        // The lower edges belong to the zone and the upper ones do not, so a point on the border
        // of two adjoining zones lies in just one.
        if (o->pos[0] >= zone->min[0] && o->pos[0] < zone->max[0] && o->pos[2] >= zone->min[2] &&
            o->pos[2] < zone->max[2]) {
            spn_Activate(o);
            return;
        }
    }
}

void spn_ActivateAt(const i32 pos[3])
{
    if (pos) spn_Activate(FirstPointInSquare(pos));
}

// The pointer leads into the live object, so its height follows the floating stone.
const i32* spn_GetRespawnPos() { return sActivePoint ? sActivePoint->pos : kNoRespawn; }

void spn_CleanUp() {}
