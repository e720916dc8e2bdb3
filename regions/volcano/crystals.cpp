// regions/volcano/crystals.cpp — what the volcano's dungeons show more than use: the face that
// comes out of the wall, the blue crystals the hero shatters, the steady crystal light, the vision's
// lightning that fades after a crystal is taken, and the dark life pool.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/terrain.h"
#include "render/vfx.h"
#include "shell/modes.h"
#include "world/crystals.h"
#include "world/objeffect.h"
#include "world/object.h"

// Drives five volcano objects through callbacks that their set-up functions install: a wall face
// that follows the hero's distance, a crystal that breaks after repeated touches, a steady light,
// a fading lightning effect and a life pool. Set-up has to run first, because it prepares the
// per-object area or fields that the later update, draw and removal calls read. The lightning
// keeps its brightness and its fading flag together in hitPoints, and gCrystalTaken is what starts
// the fade. The pool borrows its set-up and level from the ruins code and replaces the drawing,
// while this frame counter is shared by all pools drawn here.
u8 gVolcanoPoolFrame = 1;

// The near limit lies below the far limit on purpose. Between 5120 and 6144 the face keeps its
// present state, so a hero standing at the edge does not make it flicker in and out.
constexpr i32 FACE_NEAR = 5120;
constexpr i32 FACE_FAR = 6144;
constexpr i32 FACE_STEP = 140;
constexpr i32 FACE_OUT = 4095;
// Counted down by frm_Scale(32) per update. If that returns 32, a touch blocks the next one for 19
// updates, since 18 * 32 = 576 and 19 * 32 = 608.
constexpr i32 CRYSTAL_COOLDOWN = 600;
constexpr i32 ORBIT_RADIUS = 10240;
constexpr i32 VISION_FULL = 2047;

static void PlayAt(const char* name, const i32 at[3], i16 pitch = 4096)
{
    snd_PlaySound(snd_FindSound(name), pitch, -1, -1, sndf_3D, at, nullptr);
}
static void DrawGlow(const i32 at[3], i32 size, int r, int g, int b, u32 flags, int style)
{
    gVolcanoCalls.drawGlow(at, u32(size), r, g, b, flags, style);
}

// --- The wall face -----------------------------------------------------------------------------

void vlc_InitWallFace(GameObject* face)
{
    *vlc_Area<VolcanoWallFaceArea>(face) = {};
    // The animation is held still with speed 0 and posed between keyframes 0 and 1.
    // vlc_UpdateWallFace then moves the face by writing its level into phase, so both values must
    // stay as set here.
    face->behave = vlc_UpdateWallFace;
    face->flagsA |= ofa_TERRAIN;
    if (face->kind == okd_ANIMATED) {
        ModelAnimState& a = face->visual.animated;
        const int set = ren_FindAnimSet("WALLFACE");
        a.model = i8(set);
        a.requestedAnim = a.playingAnim = i8(ren_FindAnim(set, "WALLFACE_OUT"));
        a.keyframe = 1, a.prevKeyframe = 0;
        a.phase = 0, a.onAnimEnd = nullptr, a.animSpeed = 0;
    }
}

// Each update poses the model with the level left by the previous update, then moves the level by
// 140. Going from 1 to 4095 takes 30 updates: 29 steps reach 4061 and the last is clamped.
void vlc_UpdateWallFace(GameObject* face)
{
    VolcanoWallFaceArea& w = *vlc_Area<VolcanoWallFaceArea>(face);
    // Without a hero the distance is the largest i32, which counts as far away, so the face goes
    // back into the wall.
    const i32 d = gHeroObject ? obj_GetDistance(face->pos, gHeroObject->pos) : 0x7FFFFFFF;
    if (face->kind == okd_ANIMATED) face->visual.animated.phase = i16(w.faceLevel);
    if (w.faceActive) {
        w.faceLevel = w.faceLevel + FACE_STEP > FACE_OUT ? FACE_OUT : w.faceLevel + FACE_STEP;
        if (d > FACE_FAR) {
            // Leaving the far limit snaps the level to fully out, so the way back always begins
            // from the same pose even if the face was still emerging.
            w.faceLevel = FACE_OUT;
            w.faceActive = 0;
        }
    } else {
        w.faceLevel = w.faceLevel - FACE_STEP < 0 ? 0 : w.faceLevel - FACE_STEP;
        if (d < FACE_NEAR) w.faceLevel = 1, w.faceActive = 1;
    }
}

// --- The crystals ------------------------------------------------------------------------------

void vlc_InitCrystal(GameObject* crystal)
{
    VolcanoCrystalArea& c = *vlc_Area<VolcanoCrystalArea>(crystal);
    c = {};
    // Four touches count this down to 0 and the next one shatters the crystal, so it takes five
    // counted touches in all.
    c.hitsLeft = 4;
    crystal->flagsA |= ofa_CONTACTS | ofa_LIGHT;
    crystal->behave = vlc_UpdateCrystal;
    crystal->onRemove = vlc_RemoveCrystal;
    crystal->contactMask = 4096, crystal->radius = 1024, crystal->height = 2048;
    // A light the object already owns is kept and merely recoloured; creating another would lose
    // the pointer to the first.
    if (!crystal->light) crystal->light = lgt_Create(crystal->pos, 4096, 4096, 8192, 0);
    if (crystal->light) lgt_SetColor(crystal->light, 175, 175, 255, 47, 47, 255);
    const i32 at[3] = { crystal->pos[0], crystal->pos[1] + 3072, crystal->pos[2] };
    for (Light*& l : c.orbitLights) {
        l = lgt_Create(at, 4096, 2048, 8000, 0);
        if (l) lgt_SetColor(l, 127, 127, 255, 0, 0, 255);
    }
}

// Scatters up to count glows around the crystal, fewer when glw_Create returns none. The masks
// keep the random parts in range: upward velocity is 512 to 767, red 48 to 175 and blue 112 to
// 239, so no colour overflows its byte.
static void CrystalSparks(const GameObject* crystal, int count)
{
    for (int i = 0; i < count; i++) {
        const i32 at[3] = { crystal->pos[0] - 512 + (mth_Rand() & 1023), crystal->pos[1] + 512 + (mth_Rand() & 2047),
                            crystal->pos[2] - 512 + (mth_Rand() & 2047) };
        Glow* g = glw_Create(at, u16(32 + (mth_Rand() & 63)), u16(32 + (mth_Rand() & 31)), 0);
        if (!g) continue;
        g->velocity[0] = i16((mth_Rand() & 255) - 128), g->velocity[1] = i16((mth_Rand() & 255) + 512);
        g->velocity[2] = i16((mth_Rand() & 255) - 128);
        g->life = 4400, g->lifeRate = 100;
        g->colour[0] = u8(48 + (mth_Rand() & 127)), g->colour[1] = u8(mth_Rand() & 95);
        g->colour[2] = u8(112 + (mth_Rand() & 127));
    }
}

// Spins and bobs the crystal, carries its lights along, and then handles a touch. The movement
// comes before the early returns, so it goes on during the cooldown and when nobody touches the
// crystal.
void vlc_UpdateCrystal(GameObject* crystal)
{
    VolcanoCrystalArea& c = *vlc_Area<VolcanoCrystalArea>(crystal);
    c.hitCooldown -= frm_Scale(32);
    crystal->yaw = u16(crystal->yaw + 7);
    const i32 h = crystal->yaw;
    // The bob is added to the height rather than computed from a rest height. It relies on the
    // sine's positive and negative halves cancelling as yaw turns.
    crystal->pos[1] += ang_Sin(2 * h) / 700;
    const i32 glowAt[3] = { crystal->pos[0], crystal->pos[1] + 3174, crystal->pos[2] };
    DrawGlow(glowAt, 600, 47, 47, 255, 1, 0);
    DrawGlow(glowAt, 300, 47, 47, 255, 4, 0);
    for (int i = 0; i < 4; i++) {
        if (!c.orbitLights[i]) continue;
        // The lights sit 1024 angle units apart on a circle around the crystal. Dividing by 4096
        // undoes the fixed-point scale of the sine and cosine; the product has to fit an i32, and
        // 4096 * 10240 does.
        const i32 at[3] = { crystal->pos[0] - ang_Cos(h + 1024 * i) * ORBIT_RADIUS / 4096, crystal->pos[1] + 3072,
                            crystal->pos[2] - ang_Sin(h + 1024 * i) * ORBIT_RADIUS / 4096 };
        lgt_SetPosition(c.orbitLights[i], at);
    }
    // A touch flag set during the cooldown is not cleared here. If it is still set when the
    // cooldown ends, it counts as the next touch.
    if (c.hitCooldown > 0) return;
    c.hitCooldown = 0;
    if (!(crystal->flagsA & ofa_TOUCHING)) return;
    PlayAt("CLANG", crystal->pos);
    crystal->yaw = u16(crystal->yaw + 200);
    if (c.hitsLeft < 1) {
        crystal->flagsA |= ofa_REMOVED;
        CrystalSparks(crystal, 30);
    } else {
        c.hitsLeft--;
        CrystalSparks(crystal, 5);
    }
    c.hitCooldown = CRYSTAL_COOLDOWN;
    // Clearing the flag makes one contact count once; left set, it would be counted again after
    // every cooldown.
    crystal->flagsA &= ~ofa_TOUCHING;
}

void vlc_RemoveCrystal(GameObject* crystal)
{
    // The orbit lights are known only to this object's area, so they must be given back here.
    // Nulling the pointers keeps a second call from freeing them twice.
    for (Light*& l : vlc_Area<VolcanoCrystalArea>(crystal)->orbitLights) {
        if (l) lgt_Free(l);
        l = nullptr;
    }
    PlayAt("ICEHIT", crystal->pos);
}

void vlc_InitCrystalLight(GameObject* obj)
{
    obj->flagsA |= ofa_LIGHT;
    if (!obj->light) obj->light = lgt_Create(obj->pos, 4096, 2048, 4096, 0);
    if (!obj->light) return;
    lgt_SetColor(obj->light, 175, 175, 255, 47, 47, 255);
    lgt_SetFlicker(obj->light, 64, 1024);
}

// --- The vision's lightning --------------------------------------------------------------------

void vlc_InitVisionEffect(GameObject* fx)
{
    fx->behave = vlc_UpdateVisionEffect;
    fx->draw = vlc_DrawVisionEffect;
    fx->colour[0] = fx->colour[1] = fx->colour[2] = 0;
    // The low 11 bits of hitPoints are the brightness, starting at 2047. VISION_FADING is stored
    // in the same field, so code reading the brightness must mask with VISION_FULL.
    fx->hitPoints = VISION_FULL;
    VolcanoVisionArea& v = *vlc_Area<VolcanoVisionArea>(fx);
    v = {};
    v.beamSprite = anm_FindSprite("LIGHTNING_WHITE");
}

void vlc_UpdateVisionEffect(GameObject* fx)
{
    if (gCrystalTaken) fx->hitPoints |= VISION_FADING;
}

// Advances the effect as well as drawing it. While it is steady the wave values are rolled anew
// each draw; while it fades they stay frozen and the brightness falls. A pause stops both but the
// beams are still drawn.
void vlc_DrawVisionEffect(GameObject* fx)
{
    VolcanoVisionArea& v = *vlc_Area<VolcanoVisionArea>(fx);
    i32 level = fx->hitPoints & VISION_FULL;
    const i32 t = gWavePhase;
    if (!gPauseWord) {
        if (!(fx->hitPoints & VISION_FADING) && level != 0) {
            const i32 t2 = 2 * (t & 2047);
            v.waves[0] = i16(ang_Cos(t2) >> 1);
            v.waves[1] = i16((mth_Rand() + ang_Sin(t)) / 96);
            v.waves[2] = i16((ang_Sin(t2) >> 1) + v.waves[0]);
            v.waves[3] = i16((mth_Rand() + ang_Cos(t)) / 96);
        } else {
            // The fade loses 32 per unpaused draw, so from 2047 it lasts 64 draws: 63 of them
            // leave 31 and the last drops below 1. It then removes the object and draws nothing
            // more.
            level -= 32;
            if (level < 1) {
                level = 0;
                fx->hitPoints = 0;
                fx->flagsA |= ofa_REMOVED;
            } else {
                fx->hitPoints = u16(level | VISION_FADING);
            }
        }
    }
    if (level == 0) return;
    const i32* p = fx->pos;
    const i32 s = ang_Sin(t) >> 3, k = ang_Cos(t) >> 3;
    const i32 a[3] = { p[0], p[1], p[2] + 5120 }, b[3] = { p[0], p[1], p[2] - 5120 };
    const i32 c[3] = { p[0] + k, p[1] + s, p[2] + 512 }, d[3] = { p[0] + k, p[1] + s, p[2] - 512 };
    static const i32 kWaves[2][3][2] = { { { 300, 196 }, { 330, 373 }, { 360, 777 } },
                                         { { 230, 196 }, { 550, 473 }, { 720, 555 } } };
    // Zeroed because the glows below read both points, and just the third beam of each side is
    // given a place to write its end.
    i32 ends[2][3] = {};
    for (int side = 0; side < 2; side++)
        for (int r = 0; r < 3; r++)
            gVolcanoArcCalls.drawBeam(side ? b : a, side ? d : c, v.beamSprite, 327, u32(v.waves[0]), v.waves[1],
                                      kWaves[side][r][0], u32(v.waves[2]), v.waves[3], kWaves[side][r][1],
                                      r == 2 ? 1 : 0, r == 2 ? ends[side] : nullptr, u32(level - 1024), 48, 0);
    for (const i32* e : ends) DrawGlow(e, level >> 3, 112, 112, 128, 9, 4);
    DrawGlow(p, level >> 4, 50, 50, 50, 6, 0);
    DrawGlow(a, level >> 3, 48, 48, 64, 9, 5);
    DrawGlow(b, level >> 3, 48, 48, 64, 9, 5);
    // The channel pointer is tested so that a new crackle does not start while an earlier one
    // still holds the slot.
    if (mth_Rand() < 256 && !v.crackleChannel)
        snd_PlaySound(snd_FindSound("ELECTRIC"), 0, 96, 64, sndf_3D, p, &v.crackleChannel);
}

// --- The life pool -----------------------------------------------------------------------------

void vlc_InitLifePool(GameObject* pool)
{
    rui_InitLifePool(pool);
    // Set after the ruins set-up so that this drawing is the one that stays in place.
    pool->draw = vlc_DrawLifePool;
}

void vlc_DrawLifePool(GameObject* star)
{
    const RuinsLifePool* pool = rui_LifePool(star)->pool;
    // Particles are due on one call in eight. The counter starts at 1, so the first are due on the
    // eighth call, and it advances before the early return, so pauses do not hold it back.
    const bool due = gVolcanoPoolFrame == 0;
    gVolcanoPoolFrame = u8((gVolcanoPoolFrame + 1) % 8);
    // A pool without capacity has no level to show.
    if (!pool || gPauseWord || !due || pool->capacity <= 0) return;
    const i32 cap = pool->capacity, level = pool->level;
    // Grey fades out as the pool fills while blue holds at about 128. With capacity 100 and level
    // 25, c is 75 * 128 / 100 = 96 and f is 32, giving 96, 96, 128. The i64 keeps the products
    // from overflowing.
    const u8 c = u8(i64(cap - level) * 128 / cap), f = u8(i64(level) * 128 / cap);
    star->colour[0] = c, star->colour[1] = c, star->colour[2] = u8(c + f);
    Sprite* dust = anm_FindSprite("DUSTSTAR_BLUE");
    for (int i = 0; i < 2; i++) {
        Particle* q = prt_Create(1);
        if (!q) continue;
        q->pos[0] = star->pos[0] - 1024 + (mth_Rand() & 2047), q->pos[1] = star->pos[1];
        q->pos[2] = star->pos[2] - 1024 + (mth_Rand() & 2047);
        q->vx = i16((mth_Rand() & 63) - 16), q->vy = i16((mth_Rand() & 63) + 16), q->vz = i16((mth_Rand() & 63) - 16);
        q->colour[0] = c, q->colour[1] = c, q->colour[2] = u8(c + f);
        // A fuller pool gives longer-lived dust: 192 when empty, 240 at a quarter full and 384
        // when full.
        q->life = i16(192 + i64(level) * 192 / cap);
        q->fadeSpeed = 16, q->fade = 8;
        q->size = i16(2500 + mth_Rand());
        q->sprite = dust;
    }
}
