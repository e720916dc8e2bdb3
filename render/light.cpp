// render/light.cpp — dynamic lights: the pool of 64, shared falloff caches, flicker, fade-out,
// glows, fire particles and the per-frame light lists.
#include "render/light.h"

#include <cstring>

#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "render/anim.h"
#include "render/particle.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "render/terrain.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "world/camera.h"
#include "world/object.h"

// Keeps dynamic lights in a fixed pool and turns them into per-call draw data. gLightStack holds
// each pool record once: the first gLightCount entries are in use, and creating or freeing a light
// moves that boundary. The setters change a record in place, while lgt_Update fades, culls and
// flickers the lights, gives them a shared falloff cache, draws their glow and fire and fills the
// two light lists. lgt_Init must run first, because the stack has no pointers until then.
// Intensities and time steps are fixed point, with 4096 as one.
Light gLightPool[LIGHT_POOL_SIZE];
Light* gLightStack[LIGHT_POOL_SIZE];
int gLightCount;
int gLightsFree;
LightCache gLightCaches[LIGHT_CACHE_COUNT];
Light* gActiveLights[LIGHT_LIST_SIZE];
int gActiveLightCount;
TerrainLight* gTerrainLights;
int gTerrainLightCount;

namespace {

Sprite* sFireSprite;
Sprite* sBlobSprite;
Sprite* sBigFireSprite;

// A record that is in the pool and among the active ones: stale pointers of owners whose light
// was freed by its own fade-out reach nothing.
bool IsActive(const Light* light)
{
    // The range test comes first, so that poolIndex is read only from memory inside the pool.
    if (!light || light < gLightPool || light >= gLightPool + LIGHT_POOL_SIZE) return false;
    return light->poolIndex < gLightCount && gLightStack[light->poolIndex] == light;
}

// Drops the light's reference but leaves the entries in place. A cache with no users can still be
// matched by AssignCache, until another light needs the slot and refills it.
void ReleaseCache(Light* light)
{
    if (light->cache && light->cache->refCount > 0) light->cache->refCount--;
    light->cache = nullptr;
}

bool KeyEquals(const LightCache& c, const Light& l)
{
    // Intensity is not part of the key, so lights that differ only in brightness share one cache.
    return c.range == l.range && c.outerRange == l.outerRange && c.type == l.type &&
           std::memcmp(c.colour, l.colour, 3) == 0 && std::memcmp(c.edgeColour, l.edgeColour, 3) == 0;
}

// Builds a ramp from colour at entry 0 to edgeColour at i1, then down to black at i2. With range
// 4096 and outerRange 8192, i1 is 16 and i2 is 32. A channel of 255 in both colours gives 4080 up
// to entry 16, 2040 at entry 24 and 0 at entry 32.
void FillCache(LightCache& c, const Light& l)
{
    c.range = l.range;
    c.outerRange = l.outerRange;
    c.type = l.type;
    std::memcpy(c.colour, l.colour, 3);
    std::memcpy(c.edgeColour, l.edgeColour, 3);
    std::memset(c.entries, 0, sizeof c.entries);
    int R = l.range >> 11, O = l.outerRange >> 11;
    // Callers must have passed WantsCache: R and O are then at most 5, so neither divisor is zero
    // and i2 is at most 64, inside the table.
    int i1 = 64 / (6 - R), i2 = 64 / (6 - O);
    for (int i = 0; i <= i2 && i < LIGHT_CACHE_ENTRIES; i++)
        for (int k = 0; k < 3; k++) {
            int v;
            if (i <= i1) {
                int f = (i1 - i) * 4096 / i1;
                v = (l.colour[k] * f >> 8) + (l.edgeColour[k] * (4096 - f) >> 8);
            } else {
                // This branch needs i1 < i <= i2, so i2 - i1 is positive here even though the
                // outer range may be the smaller one.
                int f = (i2 - i) * 4096 / (i2 - i1);
                v = l.edgeColour[k] * f >> 8;
            }
            c.entries[i][k] = u16(v);
        }
}

// Radii of six cells or more would divide by zero in the falloff: such a light gets no cache.
bool WantsCache(const Light& l)
{
    return l.type != 2 && (l.range || l.outerRange) && (l.range >> 11) < 6 && (l.outerRange >> 11) < 6;
}

void AssignCache(Light& l)
{
    LightCache* chosen = nullptr;
    // Matching slots are looked for before free ones, including those with no users, which saves a
    // refill and keeps equal lights on one table.
    for (LightCache& c : gLightCaches)
        if (KeyEquals(c, l)) {
            chosen = &c;
            break;
        }
    if (!chosen)
        for (LightCache& c : gLightCaches)
            if (c.refCount == 0) {
                FillCache(c, l);
                chosen = &c;
                break;
            }
    if (!chosen) chosen = &gLightCaches[0];   // all in use: shared without refilling
    // The shared fallback slot is counted as well, so that the later ReleaseCache balances.
    chosen->refCount++;
    l.cache = chosen;
}

int Clamp4096(int v) { return v < 0 ? 0 : v > 4096 ? 4096 : v; }

// Changes intensity around baseIntensity in one of three ways, chosen by flickerDepth: exactly
// 4096 switches on and off, other values from 0 up follow a sine, and negative values dip at
// random. flickerPhase is a countdown in the first and last, an angle in the sine.
void Flicker(Light& l, int dt)
{
    // Speed 0 means a steady light; it also keeps the modulo below from dividing by zero.
    if (!l.flickerSpeed) return;
    if (l.flickerDepth == 4096) {
        int phase = l.flickerPhase - (64 * dt >> 12);
        if (phase < 0) {
            // The next on or off period is random, below twice flickerSpeed, and runs down by 64
            // for each full step of 4096.
            phase = mth_Rand() % (2 * int(l.flickerSpeed));
            l.intensity = l.intensity ? 0 : l.baseIntensity;
        }
        l.flickerPhase = i16(phase);
    } else if (l.flickerDepth >= 0) {
        l.flickerPhase = i16(l.flickerPhase + (int(l.flickerSpeed) * dt >> 12));
        int base = l.baseIntensity;
        // A base of 2048 with depth 1024 gives a swing of 512, so a sine of plus or minus 4096
        // moves the intensity between 1536 and 2560.
        int swing = base * l.flickerDepth >> 12;
        l.intensity = u16(Clamp4096(base + (ang_Sin(l.flickerPhase) * swing >> 12)));
    } else {
        int phase = l.flickerPhase - (int(l.flickerSpeed) * dt >> 12);
        if (phase < 0) {
            phase = 1024;
            int base = l.baseIntensity;
            // Depth -2048 on a base of 4096 allows a dip of up to about half the brightness; a new
            // dip is drawn each time the countdown from 1024 runs out.
            int depth = -(l.flickerDepth * base) >> 12;
            l.intensity = u16(Clamp4096(base - (mth_Rand() * depth >> 15)));
        }
        l.flickerPhase = i16(phase);
    }
}

// Spawns at most one particle per call, for types 3 to 6 only. Each case picks a random size s and
// derives life, rise and colour from it; the lines after the switch store size and upward speed.
void EmitFire(const Light& l)
{
    if (l.type < 3 || l.type > 6) return;
    Particle* p = prt_Create(1);
    if (!p) return;
    int r = mth_Rand();
    for (int k = 0; k < 3; k++) p->pos[k] = l.pos[k];
    p->vx = p->vy = p->vz = 0;
    int s = 0, rise = 0, g = 0;
    switch (l.type) {
    case 3:
        p->pos[0] += (r & 255) - 128;
        p->pos[2] += (mth_Rand() & 255) - 128;
        // s runs from 4500 to 20883. The smallest gives life 90, rise 320 and green 18, the
        // largest life 417, rise 64 and green 66, so big flames last longer, climb slower and look
        // yellower.
        s = (r & 0x3FFF) + 4500;
        p->life = i16(s / 50);
        rise = (25000 - s) >> 6;
        g = (420 - rise) * 3 >> 4;
        p->colour[0] = 96, p->colour[1] = u8(g), p->colour[2] = u8(g >> 1);
        p->sprite = sFireSprite;
        break;
    case 4:
        p->pos[0] += (r & 63) - 32;
        p->pos[2] += (mth_Rand() & 63) - 32;
        s = (r & 0x1FFF) + 2250;
        p->life = i16(s / 40);
        rise = (12500 - s) >> 6;
        g = (420 - rise) >> 2;
        p->colour[0] = 96, p->colour[1] = u8(g), p->colour[2] = u8(g >> 1);
        p->sprite = sFireSprite;
        break;
    case 5: {
        s = (r & 0x1FFF) + 4096;
        p->life = i16(s >> 5);
        // Subtracting 48 centres the drift on zero, so these particles spread in all directions
        // instead of only rising.
        p->vx = i16((i64(s) * mth_Rand() >> 22) - 48);
        rise = int((i64(s) * mth_Rand() >> 22) - 48);
        p->vz = i16((i64(s) * mth_Rand() >> 22) - 48);
        g = (420 - rise) / 8;
        p->colour[0] = u8(g >> 2), p->colour[1] = u8(g), p->colour[2] = 128;
        p->sprite = sBlobSprite;
        break;
    }
    default:   // 6
        p->pos[0] += (r & 0x1FF) - 256;
        p->pos[2] += (mth_Rand() & 0x1FF) - 256;
        p->pos[1] += mth_Rand() & 0x3FF;
        s = r + 9000;
        p->life = i16(s / 80);
        p->vx = i16(mth_Rand() & 127);
        p->vz = i16(mth_Rand() & 127);
        rise = (50000 - s) >> 6;
        // Red and green both follow the light's current intensity, so this fire dims along with a
        // flickering or fading light.
        g = ((720 - rise) / 7) * l.intensity >> 12;
        p->colour[0] = u8(l.intensity >> 5), p->colour[1] = u8(g), p->colour[2] = u8(g >> 1);
        p->fade = 0;
        p->fadeSpeed = 16;
        p->sprite = sBigFireSprite;
        break;
    }
    p->size = i16(s);
    p->vy = i16(rise);
}

// The glow halo and the fire of a light that is lit this frame.
void DrawLight(const Light& l)
{
    ScreenXY xy;
    i32 sz;
    i32 rise = l.type == 5 ? ang_Sin(gWorldClock) / 8 : 0;
    if (!ren_ProjectPoint(l.pos, rise, &xy, &sz)) return;   // beyond what the transform unit takes
    int d = sz / 2;                                         // projected depth / 8
    int x = xy.sx, y = xy.sy;
    // The glow takes a depth of 0 to 1023, so lights nearer or farther than that get none. It is
    // not tested against the screen edges, unlike the fire below.
    if (l.glowFlags && d - 6 >= 0 && d - 6 < 1024)
        scrfx_DrawGlow(x, y, d - 6, l.glowSize, l.glowColour[0] * l.intensity >> 12,
                       l.glowColour[1] * l.intensity >> 12, l.glowColour[2] * l.intensity >> 12,
                       l.type == 5 ? l.glowFlags | 16u : l.glowFlags, 3);
    if (!gPauseListOpen && d >= 205 && x >= 0 && x < gScreenWidth && y >= 0 && y < gScreenHeight) EmitFire(l);
}

}   // namespace

// Resets pool, caches and lists together, so light pointers from before the call count as
// inactive. The sprites must already be findable, as they are looked up only here.
void lgt_Init()
{
    std::memset(gLightPool, 0, sizeof gLightPool);
    std::memset(gLightCaches, 0, sizeof gLightCaches);
    for (int i = 0; i < LIGHT_POOL_SIZE; i++) gLightStack[i] = &gLightPool[i];
    gLightCount = 0;
    gLightsFree = LIGHT_POOL_SIZE;
    gActiveLightCount = 0;
    gTerrainLightCount = 0;
    sFireSprite = anm_FindSprite("PARTICLE_FIRE");
    sBlobSprite = anm_FindSprite("PARTICLE_BLOB");
    sBigFireSprite = anm_FindSprite("PARTICLE_BIGFIRE");
}

// Takes the first free record, or returns null when all 64 are in use. A null pos means the
// origin. The light starts white, steady and without glow.
Light* lgt_Create(const i32 pos[3], int intensity, u16 range, int outerRange, u8 type)
{
    if (gLightsFree <= 0 || gLightCount >= LIGHT_POOL_SIZE) return nullptr;
    Light* l = gLightStack[gLightCount];
    l->poolIndex = u16(gLightCount);
    gLightCount++;
    gLightsFree--;
    l->intensity = l->baseIntensity = u16(Clamp4096(intensity));
    l->type = type;
    for (int k = 0; k < 3; k++) l->pos[k] = pos ? pos[k] : 0;
    l->flickerSpeed = 0;
    std::memset(l->colour, 255, 3);
    std::memset(l->edgeColour, 255, 3);
    l->flickerDepth = 1024;
    l->range = range;
    // The cap of 10240 is five cells, which keeps the outer radius below the six that the falloff
    // cannot take.
    l->outerRange = u16(outerRange < 0 ? 0 : outerRange > LIGHT_OUTER_MAX ? LIGHT_OUTER_MAX : outerRange);
    l->flags = 0;
    l->glowFlags = 0;
    l->cache = nullptr;
    // At 192 per full step, a light of intensity 4096 is gone on the 22nd step of a fade.
    l->fadeRate = 192;
    return l;
}

// Swaps the light with the last active one and shrinks the active part. With five active, freeing
// index 1 moves light 4 into its place and leaves the freed record at index 4. Active lights can
// therefore change position, and freeing twice does nothing.
void lgt_Free(Light* light)
{
    if (!IsActive(light)) return;
    int at = light->poolIndex;
    int last = gLightCount - 1;
    Light* moved = gLightStack[last];
    gLightStack[at] = moved;
    moved->poolIndex = u16(at);
    gLightStack[last] = light;
    light->poolIndex = u16(last);
    gLightCount--;
    gLightsFree++;
    ReleaseCache(light);
}

void lgt_SetPosition(Light* light, const i32 pos[3])
{
    if (!IsActive(light) || !pos) return;
    for (int k = 0; k < 3; k++) light->pos[k] = pos[k];
}

void lgt_SetIntensity(Light* light, int i)
{
    if (!IsActive(light)) return;
    // Both values are set because flicker and fading work from baseIntensity and would otherwise
    // overwrite the new brightness.
    light->intensity = light->baseIntensity = u16(i < 0 ? 0 : i > 4096 ? 4096 : i);
}

void lgt_SetRange(Light* light, u16 range, int outerRange)
{
    if (!IsActive(light)) return;
    // For type 1 the caller gives the total radius and the width beyond range is stored: 2048 and
    // 6144 store 4096.
    int outer = light->type == 1 ? outerRange - range : outerRange;
    if ((range >> 11) >= 6) return;   // the falloff would divide by zero
    light->range = range;
    light->outerRange = u16(outer < 0 ? 0 : outer > LIGHT_OUTER_MAX ? LIGHT_OUTER_MAX : outer);
}

void lgt_SetFlicker(Light* light, u16 speed, i16 depth)
{
    if (!IsActive(light)) return;
    light->flickerSpeed = speed;
    light->flickerDepth = depth;
}

void lgt_SetColor(Light* light, u8 r, u8 g, u8 b, u8 r2, u8 g2, u8 b2)
{
    if (!IsActive(light)) return;
    light->colour[0] = r, light->colour[1] = g, light->colour[2] = b;
    // An all-zero second colour means "same as the first".
    if (!r2 && !g2 && !b2) r2 = r, g2 = g, b2 = b;
    light->edgeColour[0] = r2, light->edgeColour[1] = g2, light->edgeColour[2] = b2;
    // The colours are part of the cache key, so the light lets go of its cache and lgt_Update
    // picks one for the new key.
    ReleaseCache(light);
}

void lgt_Update(i32 x0, i32 z0, u8* terrainOut)
{
    gActiveLightCount = 0;
    gTerrainLightCount = 0;
    gTerrainLights = reinterpret_cast<TerrainLight*>(terrainOut);
    // The lists are emptied before this return, so readers find no lights left over from the last
    // call.
    if (!gLightingFlags || !gLightCount) return;
    int dt = gFrameStep;
    i64 side = i64(gViewCells) * 2048;
    int listed = 0;
    // The index is advanced inside the body, since freeing a light puts another one at the same
    // position.
    for (int i = 0; i < gLightCount;) {
        Light& l = *gLightStack[i];
        if (l.flags & lgf_IGNORED) {
            i++;
            continue;
        }
        if (l.flags & lgf_FADING) {
            // Fading runs before the view test, so lights out of sight also fade out and return to
            // the pool.
            int base = int(l.baseIntensity) - (int(l.fadeRate) * dt >> 12);
            if (base < 1) {
                for (int k = 0; k < 3; k++) l.pos[k] = -102400;
                lgt_Free(&l);
                continue;   // the light moved into this position is next
            }
            l.baseIntensity = u16(base);
            l.intensity = u16(base);
        }
        i++;
        // 64-bit sums keep positions near the edge of the i32 range from overflowing.
        i64 outer = l.outerRange;
        if (l.pos[0] + outer < x0 || l.pos[0] - outer > x0 + side || l.pos[2] + outer < z0 ||
            l.pos[2] - outer > z0 + side)
            continue;
        // Pausing, or a full list, stops flicker and cache assignment, but lit lights can still be
        // drawn below.
        bool running = !gPauseListOpen && listed < LIGHT_LIST_SIZE;
        if (running && !l.cache && (gLightingFlags & 2) && WantsCache(l)) AssignCache(l);
        if (running) Flicker(l, dt);
        // Must follow Flicker: a light in its off period has to keep counting down to come on
        // again.
        if (!l.intensity) continue;
        if (gLightingFlags & 1) DrawLight(l);
        if ((gLightingFlags & 2) && (l.range || l.outerRange) && listed < LIGHT_LIST_SIZE) {
            gActiveLights[gActiveLightCount++] = &l;
            listed++;
            if (!(l.flags & lgf_NOTERRAIN) && gTerrainLights) {
                TerrainLight& t = gTerrainLights[gTerrainLightCount++];
                // The cache can be null here, for instance for type 2 or a light first seen while
                // paused, so readers must allow for it.
                t = { l.pos[0], l.pos[1], l.pos[2], l.cache, l.intensity, l.outerRange };
            }
        }
    }
}
