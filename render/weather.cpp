// render/weather.cpp — the weather of the map: rain streaks, ripples and splashes, snow, drifting
// leaves, lightning with thunder, the screen tint, the screen shake and the ruins' sky cycle.
#include "render/weather.h"

#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/model.h"
#include "render/prim.h"
#include "render/terrain.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/motion.h"

// Picks a preset's effects by name, then moves and draws them on each update. wth_Start turns the
// preset into flag bits in gWeather, and wth_Update reads those bits to choose what runs.
// Lightning goes first and raises the flash, Tint fades it and lays it over the screen, and rain
// or snow then takes its brightness from the same value. Rain and snow share one pool of drops.
// The sky cycle moves rainLevel, which sets how many rain drops start and whether lightning may
// strike. Rates are given for a full step, a gFrameStep of 4096.
const WeatherPreset gWeatherPresets[] = {
    { "RAIN", wtf_RAIN },
    { "SNOW", wtf_SNOW },
    { "RAINSTORM", wtf_RAIN | wtf_LEAVES | wtf_LIGHTNING },
    { "FLAMELIGHT", wtf_FLAMELIGHT },
    { "RUINS", wtf_RAIN | wtf_LIGHTNING | wtf_SKYCYCLE },
    { "CRYPTA_WIND", wtf_WIND },
    { nullptr, 0 },
};

// Starts as zero except thunderPitch and flameLevel, which begin at 4096. wth_Start leaves those
// two, redFlash and the shake as they are.
WeatherState gWeather;

namespace {

constexpr u16 PAGE_ADD = 0xA0;
constexpr int LEAVES = 16;

// Scales a rate per full step to this frame: 64 at a gFrameStep of 2048 gives 32. The product is
// 64 bits wide so that it can't overflow before the shift.
i32 PerFrame(i32 rate) { return i32(i64(rate) * gFrameStep >> 12); }
i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// x or z brought into -16384..16383 around the camera's.
i32 Wrap(i32 v, i32 centre) { return centre + i32(((i64(v) - centre + 16384) & 32767) - 16384); }

// The square that Wrap keeps around the camera can reach past the map's edge, so rain and snow
// test this before they ask for a height.
bool OffGrid(i32 x, i32 z) { return !lev_InGrid(lev_CellOf(x), lev_CellOf(z)); }

// Entries of the stack below dropCount are in use and the rest are free. Every pointer is written
// again here, so drops of earlier weather are forgotten.
void ResetDrops()
{
    WeatherState& w = gWeather;
    for (int i = 0; i < WEATHER_DROPS; i++) w.stack[i] = &w.drops[i];
    w.dropCount = 0;
    w.dropsFree = WEATHER_DROPS;
    w.accumulator = 0;
}

// Hands out the first free entry, or null when all are in use. The drop still holds its old
// position and speed, so the caller must set them all.
WeatherDrop* TakeDrop()
{
    WeatherState& w = gWeather;
    if (w.dropsFree <= 0 || w.dropCount >= WEATHER_DROPS) return nullptr;
    WeatherDrop* d = w.stack[w.dropCount];
    d->poolIndex = u16(w.dropCount);
    w.dropCount++;
    w.dropsFree--;
    return d;
}

void FreeDrop(int at) { ren_FreeStackEntry(gWeather.stack, at, &gWeather.dropCount, &gWeather.dropsFree); }

void PlayThunder(int pitch) { snd_PlaySound(snd_FindSound("THUNDER"), i16(pitch), -1, -1, sndf_2D, nullptr, nullptr); }

// Gravity serves here as each leaf's own drift, not as a fall; the height isn't touched. At
// gravity 32 a full step moves x by -96 to -351, at 159 by +31 to -224, so leaves spread out
// instead of moving as one.
void LeafBehave(GameObject* o)
{
    i32 dt = gFrameStep;
    o->pos[0] -= ((mth_Rand() & 255) - o->gravity + 128) * dt >> 12;
    o->pos[2] += ((mth_Rand() & 127) + o->gravity - 128) * dt >> 12;
    o->pos[0] = Wrap(o->pos[0], gCameraFocus[0]);
    o->pos[2] = Wrap(o->pos[2], gCameraFocus[2]);
    o->roll = u16(o->roll - ((mth_Rand() & 127) * dt >> 12));
}

void StartLeaves()
{
    int set = anm_FindSet("LEAF");
    int anim = anm_FindAnim(set, "BUCHE");
    for (int i = 0; i < LEAVES; i++) {
        GameObject* o = obj_Create(okd_SPRITE);
        if (!o) return;
        // The start may be far from the camera; the first LeafBehave call wraps x and z to within
        // 16384 of it.
        o->pos[0] = mth_Rand(), o->pos[1] = 2048, o->pos[2] = mth_Rand();
        for (int k = 0; k < 3; k++) o->prevPos[k] = o->pos[k];
        o->visual.sprite.anim.set = i8(set);
        o->visual.sprite.anim.anim = i8(anim);
        o->yaw = u16(mth_Rand() & 4095);
        o->gravity = i16(32 + (mth_Rand() & 127));
        o->scale[0] = u16(120 + (mth_Rand() & 255));
        o->scale[1] = u16(120 + (mth_Rand() & 255));
        o->range = 0;
        o->flagsB |= 0x8;
        o->flagsA = (o->flagsA | ofa_GRAVITY | ofa_ROLL | ofa_SHADOW | ofa_CUTSCENE) & ~(ofa_CONTACTS | ofa_TERRAIN);
        o->behave = LeafBehave;
    }
}

// Counts down to the next strike. With the sky cycle, rainLevel passes 2048 only in the half of
// the cycle where the sine is positive, so the other half has no lightning.
void Lightning()
{
    WeatherState& w = gWeather;
    if (gPauseListOpen || !(w.flags & wtf_LIGHTNING) || w.rainLevel <= 2048) return;
    w.lightningTimer -= PerFrame(64);
    if (w.lightningTimer >= 1) return;
    // Set above the 4095 limit on purpose of the order: Tint runs next and takes off 256 a full
    // step, so 4608 becomes 4352 and is clamped to 4095, a first frame at full white.
    w.flash = 4096 + PerFrame(512);
    if (mth_Rand() < 24577) {
        PlayThunder(w.thunderPitch);
        // This pitch is kept for the next strike; the thunder just played used the one stored
        // before.
        w.thunderPitch = 3584 + (mth_Rand() & 1023);
        w.lightningTimer = 4096 + mth_Rand();
    } else {
        PlayThunder(4096 + (mth_Rand() & 4095));   // a close strike follows soon
        w.thunderPitch = 2560;
        // At 64 a full step, 2048 runs out after 32 steps.
        w.lightningTimer = 2048;
    }
}

// Fades both flashes and adds them and the flame light into one rectangle over the whole screen.
// It is the only place where the flashes decay, so it must run even when no lightning is set.
void Tint()
{
    WeatherState& w = gWeather;
    bool flame = (w.flags & wtf_FLAMELIGHT) != 0;
    if (!w.flash && !w.redFlash && !flame) return;
    w.flash = Clamp(w.flash - PerFrame(256), 0, 4095);
    // White reaches 255 and is added to all three channels. Red reaches only 63 and goes fully to
    // red and half to blue.
    i32 f = w.flash / 16;
    w.redFlash = Clamp(w.redFlash - PerFrame(256), 0, 4095);
    i32 q = w.redFlash / 64;
    i32 l = 0;
    if (flame) {
        w.flameTimer -= PerFrame(16);
        if (w.flameTimer < 1) {
            w.flameTimer = mth_Rand() / 256;
            w.flameLevel = 3072 + mth_Rand() / 16;
        }
        // The sine gives a factor of 0 to 16 and flameLevel scales it: at level 4096 the peak adds
        // 16 to red. The level is drawn anew whenever flameTimer runs out, which makes the flicker
        // uneven.
        l = ((ang_Sin(gWorldClock * 20) + 4096) / 512) * w.flameLevel >> 12;
    }
    if (!(f + l + q)) return;
    auto* p = reinterpret_cast<PrimRect*>(ren_TakePrim(sizeof(PrimRect)));
    if (!p) return;
    p->p.code = prm_RECT | prm_SEMI;
    p->p.r = ren_Sat8(q + l + f), p->p.g = ren_Sat8(f), p->p.b = ren_Sat8(q / 2 + f);
    p->width = i16(gScreenWidth), p->height = i16(gScreenHeight);
    ren_PushPrim(&p->p, 30);
    ren_PushDrawMode(30, PAGE_ADD);
}

void DrawStreak(const WeatherDrop& d)
{
    i32 head[3] = { d.x, d.y, d.z };
    // The tail lies two full steps back along the path. It uses the speed and not the frame's
    // movement, so a streak keeps its length on short frames and while paused.
    i32 tail[3] = { d.x - 2 * d.vx, d.y - 2 * d.vy, d.z - 2 * d.vz };
    ScreenXY a, b;
    i32 za, zb;
    if (!ren_ProjectPoint(head, 0, &a, &za) || !ren_ProjectPoint(tail, 0, &b, &zb)) return;
    i32 bucket = zb / 2;   // the tail's projected depth / 8
    if (bucket < 51 || bucket > REN_FAR) return;
    // Streaks dim with distance and light up with the flash: without a flash, bucket 100 gives 974
    // / 16 = 60.
    int c = (gWeather.flash + 1024 - bucket / 2 > 4095 ? 4095 : gWeather.flash + 1024 - bucket / 2) / 16;
    auto* l = reinterpret_cast<PrimGouraudLine*>(ren_TakePrim(sizeof(PrimGouraudLine)));
    if (!l) return;
    l->p.code = prm_GOURAUD_LINE | prm_SEMI;
    l->p.flags = prf_SOFTDOT;
    l->p.r = l->p.g = l->p.b = ren_Sat8(c);
    l->xy0 = { a.sx, a.sy };
    l->xy1 = { b.sx, b.sy };
    ren_PushPrim(&l->p, bucket);
    ren_PushDrawMode(bucket, PAGE_ADD);
}

// A landed drop: a ripple on water, a splash on the ground (in play). False while it still falls.
bool Land(const WeatherDrop& d)
{
    i32 at[3] = { d.x, d.y, d.z };
    i32 ground = 0;
    i32 water = obj_GetGroundAndWater(at, &ground);
    // With ground at 100 and water at 300, a drop at 250 makes a ripple at 300, while one at 90
    // counts as having reached the ground and splashes there.
    if (d.y > ground && d.y > water) return false;
    if (d.y > ground) {
        i32 where[3] = { d.x, water, d.z };
        if (Decal* r = dcl_Create(where, gWeather.ripple, u16(mth_Rand()), 64, 64, dcf_GROWING)) {
            std::memset(r->colour, 128, 3);
            r->blend = 1;
            r->life = 768;
        }
        return true;
    }
    // A finished splash fades only in play: one made behind a menu would stay for good.
    if (gPauseWord) return true;
    if (GameObject* o = obj_Create(okd_SPRITE | obj_SPARE)) {
        o->pos[0] = o->prevPos[0] = d.x, o->pos[1] = o->prevPos[1] = ground, o->pos[2] = o->prevPos[2] = d.z;
        o->visual.sprite.anim.set = i8(gWeather.fxSet);
        o->visual.sprite.anim.anim = i8(gWeather.splatterAnim);
        o->visual.sprite.anim.speed = 32;
        o->flagsA = (o->flagsA & ~(ofa_GRAVITY | ofa_GROUND | ofa_TERRAIN)) | ofa_SEMI | ofa_CUTSCENE;
    }
    return true;
}

// Moves, removes and draws the drops, then adds new ones. While paused the drops stand still but
// are still wrapped and drawn, as the camera's position counts on each frame.
void Rain()
{
    WeatherState& w = gWeather;
    bool moving = !(gPauseWord & 1);
    for (int i = 0; i < w.dropCount;) {
        WeatherDrop& d = *w.stack[i];
        if (moving) {
            d.x += PerFrame(d.vx), d.y += PerFrame(d.vy), d.z += PerFrame(d.vz);
        }
        d.x = Wrap(d.x, gCameraFocus[0]);
        d.z = Wrap(d.z, gCameraFocus[2]);
        if (OffGrid(d.x, d.z) || Land(d)) {
            // The index stays put after a removal, because the freed place may now hold another
            // drop in use.
            FreeDrop(i);
            continue;
        }
        DrawStreak(d);
        i++;
    }
    if (moving) {
        // Each 1024 is one drop, so full rain at 4096 starts four drops a full step. The remainder
        // carries over to the next frame.
        w.accumulator += PerFrame(w.rainLevel);
        for (; w.accumulator >= 1024; w.accumulator -= 1024) {
            WeatherDrop* d = TakeDrop();
            // A full pool still uses up its 1024, so no backlog bursts out once drops become free.
            if (!d) continue;
            d->x = mth_Rand(), d->y = gCameraFocus[1] + 16384, d->z = mth_Rand();
            // The fall is 560 to 1071 a full step, which makes the slant 140 to 267 towards
            // negative x.
            d->vy = i16(-560 - (mth_Rand() & 511));
            d->vx = i16(d->vy / 4);   // the rain slants
            d->vz = 0;
        }
    }
    if ((w.flags & wtf_SKYCYCLE) && w.rainChannel) snd_ModifyChannel(w.rainChannel, 0, w.rainLevel / 32, -1);
}

// Draws the flake as a flat rectangle facing the screen. The result is true on every path and Snow
// ignores it.
bool DrawFlake(const WeatherDrop& d)
{
    const Sprite* s = gWeather.snowflake;
    if (!s) return true;
    i32 at[3] = { d.x, d.y, d.z };
    ScreenXY c, up, down;
    i32 zc, zu, zd;
    if (!ren_ProjectPoint(at, 0, &c, &zc) || !ren_ProjectPoint(at, 8192, &up, &zu) ||
        !ren_ProjectPoint(at, -8192, &down, &zd))
        return true;
    // The projected distance between the flake and a point offset by 8192 gives the scale, so far
    // flakes shrink. On a screen 640 wide, 128 pixels give k = 64, and a sprite 16 wide is drawn 4
    // wide.
    i32 k = gScreenWidth > 0 ? (c.sy - up.sy) * 320 / gScreenWidth : 0;
    i32 w = s->width * k >> 8, h = s->height * k >> 8;
    i32 x0 = c.sx - w / 2, y0 = c.sy - h / 2;
    i32 bucket = ren_TriBucket(zc, zu, zd);
    if (x0 < 0 || x0 > gScreenWidth || y0 < 0 || y0 > gScreenHeight || bucket < 101 || bucket > REN_FAR) return true;
    TexQuad q{};
    q.clut = u16(s->clutRow * 64);
    q.page = u16(anm_SpriteTexture(s) << 9 | PAGE_ADD);
    q.r = q.g = q.b = (gWeather.flash + 2048 - 2 * bucket > 4095 ? 4095 : gWeather.flash + 2048 - 2 * bucket) / 16;
    ren_SetQuadRect(&q, x0, y0, x0 + w, y0 + h, s->u, s->v, s->u + s->width, s->v + s->height);
    ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_FILTER, bucket);
    return true;
}

// Works like Rain, but a flake sways as it falls and ends without a splash.
void Snow()
{
    WeatherState& w = gWeather;
    bool moving = !(gPauseWord & 1);
    bool area = w.areaXRange || w.areaZRange;
    for (int i = 0; i < w.dropCount;) {
        WeatherDrop& d = *w.stack[i];
        if (moving) {
            // The phase turns at the flake's own speed. Sine and cosine shifted by 7 give -32 to
            // 32, so x moves 16 to 80 and z 0 to 64 a full step: a curl that still drifts one way.
            d.vx = i16(d.vx + PerFrame(d.vz));
            d.x += PerFrame((ang_Sin(u16(d.vx)) >> 7) + 48);
            d.y += PerFrame(d.vy);
            d.z += PerFrame((ang_Cos(u16(d.vx)) >> 7) + 32);
        }
        // Flakes of a set area stay where they are in the map; wrapping would carry them along
        // with the camera.
        if (!area) {
            d.x = Wrap(d.x, gCameraFocus[0]);
            d.z = Wrap(d.z, gCameraFocus[2]);
        }
        if (OffGrid(d.x, d.z) || d.y <= obj_GetTerrainHeight(d.x, d.z, 1)) {
            FreeDrop(i);
            continue;
        }
        DrawFlake(d);
        i++;
    }
    if (!moving) return;
    w.accumulator += gFrameStep;
    int count = w.accumulator / 2048;
    w.accumulator %= 1024;
    // An area with one range 0 has no room for a flake.
    if (area && (w.areaXRange <= 0 || w.areaZRange <= 0)) return;
    for (int n = 0; n < count; n++) {
        WeatherDrop* d = TakeDrop();
        if (!d) return;
        if (area) {
            // The return above guarantees a range over 0, which the remainder needs.
            d->x = w.areaX + mth_Rand() % w.areaXRange;
            d->z = w.areaZ + mth_Rand() % w.areaZRange;
        } else {
            d->x = mth_Rand();
            d->z = mth_Rand();
        }
        d->y = gCameraFocus[1] + 16384;
        d->vx = 0;
        d->vy = i16(-40 - (mth_Rand() & 63));
        d->vz = i16(40 + (mth_Rand() & 63));
    }
}

// Moves the projection centre by a random amount. A shake of 20 on a screen 640 wide shifts it by
// up to 25 pixels; both axes scale by the width, so equal strengths look equal.
void Shake()
{
    WeatherState& w = gWeather;
    TransformUnit& tu = gTransformUnit;
    i32 W = gScreenWidth, H = gScreenHeight;
    tu.OFX = W / 2 - i32((i64(mth_Rand() - 16384) * w.shakeX >> 15) * W >> 8);
    tu.OFY = H / 2 - i32((i64(mth_Rand() - 16384) * w.shakeY >> 15) * W >> 8);
    // Loses a tenth per call, whatever the frame step. Integer division brings it down to exactly
    // 0, and the centre then rests at the middle.
    w.shakeX = w.shakeX * 9 / 10;
    w.shakeY = w.shakeY * 9 / 10;
    w.shakeSum = w.shakeX + w.shakeY;
}

void SkyCycle()
{
    WeatherState& w = gWeather;
    w.skyTimer -= PerFrame(16);
    if (w.skyTimer >= 0) return;
    // A turn of 4096 takes 256 of these steps at 57 / 16 full steps each, about 912 in all.
    w.skyPhase += 16;
    w.skyTimer += 57;
    // Between a quarter and three quarters of full rain.
    w.rainLevel = ang_Sin(w.skyPhase) / 4 + 2048;
    if (const MapEntry* e = gCurrentMapEntry)
        lev_BlendLightingPresets(e->lightPreset1, e->lightPreset2 ? e->lightPreset2 : e->lightPreset1, 0, w.rainLevel);
}

}   // namespace

// A null or unknown name leaves the flags at 0, which means no weather.
void wth_Start(const char* preset)
{
    WeatherState& w = gWeather;
    w.flags = 0;
    for (const WeatherPreset* p = gWeatherPresets; p->name && preset; p++)
        if (std::strcmp(p->name, preset) == 0) {
            w.flags = p->flags;
            break;
        }
    w.rainChannel = nullptr;
    ResetDrops();
    if (w.flags & (wtf_RAIN | wtf_SNOW)) {
        w.fxSet = anm_FindSet("WEATHERFX");
        w.splatterAnim = anm_FindAnim(w.fxSet, "SPLATTER");
        w.splashAnim = anm_FindAnim(w.fxSet, "SPLASH");
        if (w.flags & wtf_RAIN) snd_PlaySound(snd_FindSound("RAIN"), 4096, -1, -1, sndf_2D, nullptr, &w.rainChannel);
    }
    if (w.flags & wtf_WIND)
        snd_PlaySound(snd_FindSound("CRYPTA_WIND"), 4096, 0, -1, sndf_2D | sndf_DRIFT, nullptr, nullptr);
    if (w.flags & wtf_LEAVES) StartLeaves();
    if (w.flags & wtf_LIGHTNING)
        w.lightningTimer = mth_Rand();
    else
        w.flash = 0;
    w.rainLevel = 4096;
    if (w.flags & wtf_SKYCYCLE) {
        // Phase 2048 is half a turn, where the sine is 0 and about to go negative, so the rain
        // first eases off. A timer of 0 lets the first full step set rainLevel.
        w.skyPhase = 2048, w.skyTimer = 0, w.lightningTimer = 1024, w.flash = 0;
    } else {
        w.skyPhase = 0, w.skyTimer = 0;
    }
    w.snowflake = anm_FindSprite("W_SNOWFLAKE");
    w.ripple = ren_FindTextureRect("FX_WATER_LITTLE_RIPPLE");
    // Clears any area, so wth_SetArea has to be called after wth_Start.
    w.areaX = w.areaZ = w.areaXRange = w.areaZRange = 0;
}

// Rain wins if both rain and snow are set. Drops are still drawn with the pause list open, while
// shake and sky cycle wait.
void wth_Update()
{
    Lightning();
    Tint();
    if (gWeather.flags & wtf_RAIN)
        Rain();
    else if (gWeather.flags & wtf_SNOW)
        Snow();
    if (!gPauseListOpen) {
        Shake();
        if (gWeather.flags & wtf_SKYCYCLE) SkyCycle();
    }
}

void wth_ShakeScreen(i32 x, i32 y)
{
    gWeather.shakeX = x, gWeather.shakeY = y;
    gWeather.shakeSum = x + y;
}

// The extra 512 a full step outweighs the 256 that Tint takes off before it first draws the flash.
void wth_SetFlash(i32 level) { gWeather.flash = level + PerFrame(512); }

void wth_SetArea(i32 x, i32 z, i32 xRange, i32 zRange)
{
    gWeather.areaX = x, gWeather.areaZ = z;
    gWeather.areaXRange = xRange, gWeather.areaZRange = zRange;
}
