// hero/bow.cpp — the bow's broad, fire and water arrows (flight, trails, sticking in walls, the
// ring on a hit) and the traps' fireballs and darts.
#include "hero/bow.h"

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "hero/melee.h"
#include "hero/spells.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "world/object.h"
#include "world/objeffect.h"

// Launches and steers two families of projectiles, the hero's arrows and the trap shots, and
// dresses them with trails, sparks, lights and sounds. A shot is a plain GameObject: the shoot
// function fills in its angles, turns pitch into speeds and hangs an update function on it, which
// then reads the blocked and touching flags to decide its end. An arrow that is blocked sticks and
// drops, while one that touches a creature deals its hit and turns into a fading ring within the
// same object. The weapon kind travels in creatureId, so trail, sounds and ring colour outlast a
// change of weapon. wpn_InitTraps has to run before a trap fires, because each trap shot copies
// its attack rule at launch.
AttackRule* gFireTrapAttack;
AttackRule* gDartTrapAttack;

// Or'ed into the type mask of the hero's arrows; trap shots carry otm_HARMFUL instead.
constexpr u32 HERO_ATTACK = 0x1000;
constexpr int BROAD = 6, FIRE = 7, WATER = 8;   // the arrow kinds are the weapon selections
// Serves both as the contact radius and as the distance from the arrow's position to its tip.
constexpr i32 ARROW_HALF_LENGTH = 1024;
constexpr i32 ARROW_LIFE = 320;
constexpr int ADDITIVE = 1;
constexpr u16 TRAIL_FLAGS = 0x124;   // rolled, half lit, see-through

// A negative sound index is silently skipped, so the result of a name lookup can be passed
// straight in. Give a handle only when the caller keeps the channel, as the fireball does.
static void Play(int sound, int pitch, int volume, u32 flags, const i32 pos[3], SoundChannel** handle = nullptr)
{
    if (sound >= 0) snd_PlaySound(sound, (i16)pitch, volume, -1, flags, pos, handle);
}

// Forward and vertical speed from the pitch (-1024 level): speed x sin(-pitch), speed x cos(-pitch).
static void SetSpeeds(GameObject* o, int speed)
{
    // Worked through with speed 1024: pitch -1024 gives p = 1024, so speed is 1024 and fallSpeed
    // 0; pitch 0 gives speed 0 and fallSpeed 1024. Pitch must therefore be final before this is
    // called.
    int p = -(i16)o->pitch;
    o->speed = mth_ClampS16Sym((i64)ang_Sin(p) * speed / 4096);
    o->fallSpeed = mth_ClampS16Sym((i64)ang_Cos(p) * speed / 4096);
}

// Anything outside the three arrow kinds counts as a broad arrow, which keeps the kind - 1 lookups
// in the weapon tables within the arrow entries.
static int ArrowKind(const GameObject* arrow)
{
    int k = arrow->creatureId;
    return k >= BROAD && k <= WATER ? k : BROAD;
}

// --- shooting ---------------------------------------------------------------------------------

void wpn_ShootArrow(GameObject* shooter, int)
{
    // The kind is read from the gear once, at the shot, and stored on the arrow; later code asks
    // ArrowKind instead.
    int kind = gHeroGear.weapon;
    if (!shooter || kind < BROAD || kind > WATER) return;
    GameObject* a = obj_Create(okd_RIGID);
    if (!a) return;
    a->creatureId = (u16)kind;
    a->flagsA |= ofa_CUTSCENE | ofa_CONTACTS;
    a->radius = ARROW_HALF_LENGTH;
    a->height = 4096;
    a->contactMask = otm_CREATURE;
    a->flagsB |= ofb_MODELSHADOW;
    a->typeMask |= HERO_ATTACK;
    const int yaw = shooter->yaw;
    // Forward is +sin(yaw) on x and -cos(yaw) on z. Half of a 4096-scaled sine starts the arrow
    // 2048 units in front of the shooter.
    a->pos[0] = shooter->pos[0] + ang_Sin(yaw) / 2;
    a->pos[1] = shooter->pos[1] + 2252;
    a->pos[2] = shooter->pos[2] - ang_Cos(yaw) / 2;
    for (int k = 0; k < 3; k++) a->prevPos[k] = a->pos[k];
    a->spin = 256;
    a->life = ARROW_LIFE;
    a->visual.rigid.model = (i16)ren_FindModel("ARROW");
    a->behave = wpn_UpdateArrow;
    if (kind != BROAD) a->draw = wpn_DrawArrowGlow;
    a->attack = gArrowAttacks[kind - BROAD];
    // Aim assistance: a creature found around the shooter's heading supplies both angles through
    // gTargetList[0]. Without one the arrow takes the shooter's own yaw and pitch.
    if (obj_FindTargets(1, shooter->pos, yaw, 256, otm_CREATURE)) {
        a->yaw = gTargetList[0].heading;
        a->pitch = (u16)gTargetList[0].pitch;
    } else {
        a->yaw = shooter->yaw;
        a->pitch = shooter->pitch;
    }
    SetSpeeds(a, 1024);
    a->name = gWeaponNames[kind - 1];
    const WeaponSounds& s = gWeaponSounds[kind - 1];
    Play(s.swingSound, s.pitch, -1, sndf_AT_LISTENER, shooter->pos);
}

// --- flight -----------------------------------------------------------------------------------

void wpn_DrawArrowGlow(GameObject* arrow)
{
    bool fire = ArrowKind(arrow) == FIRE;
    scrfx_DrawGlowAt(arrow->pos, 128, fire ? 160 : 64, 128, fire ? 64 : 160, gfl_GLOW, 0);
}

// Follows the same pitch convention as SetSpeeds: at pitch -1024 the tip lies 1024 units ahead at
// equal height, at pitch 0 it lies 1024 units straight below.
static void Tip(const GameObject* a, i32 out[3])
{
    int p = -(i16)a->pitch;
    i64 forward = (i64)ang_Sin(p) * ARROW_HALF_LENGTH / 4096;
    out[0] = a->pos[0] + (i32)(ang_Sin(a->yaw) * forward / 4096);
    out[1] = a->pos[1] - (i32)((i64)ang_Cos(p) * ARROW_HALF_LENGTH / 4096);
    out[2] = a->pos[2] - (i32)(ang_Cos(a->yaw) * forward / 4096);
}

static void WallLight(const i32 tip[3])
{
    Light* l = lgt_Create(tip, 4096, 1024, 2048, 3);
    if (!l) return;
    lgt_SetColor(l, 255, 255, 255, 255, 255, 48);
    l->flags |= lgf_FADING;
}

// Turns a flying arrow into a stuck one. ARROW_STUCK sends later updates down the other branch of
// wpn_UpdateArrow, and dropping the contact and terrain flags ends its collisions.
static void Stick(GameObject* a)
{
    // Skews the arrow by up to a quarter turn either way; the mask brings a negative sum back into
    // 0..4095.
    a->yaw = (u16)((a->yaw + mth_RandScale(2048) - 1024) & 4095);
    a->spin = 0;
    // It stays in the wall it hit and drops from there.
    a->speed = 0;
    a->life = 1024;
    a->gravity = 1024;
    a->flagsA = (a->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN)) | ofa_GRAVITY | ARROW_STUCK;
    const WeaponSounds& s = gWeaponSounds[ArrowKind(a) - 1];
    Play(s.hitSound, 4096, -1, sndf_3D, a->pos);
    Play(s.extraSound, 4096, -1, sndf_3D, a->pos);
}

// Reuses the arrow's object rather than creating another, so it cannot fail for want of a free
// one. creatureId is left alone because wpn_DrawArrowRing takes its colour from it.
static void BecomeRing(GameObject* a)
{
    a->kind = okd_EFFECT;
    a->life = 96;
    a->speed = a->fallSpeed = a->spin = 0;
    a->scale[0] = 0;
    a->yaw = (u16)mth_Rand();
    // A small tilt around 0, so that rings differ from one another.
    a->pitch = (u16)(mth_RandScale(512) - 256);
    a->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN | ofa_GRAVITY | ofa_GROUND);
    a->behave = wpn_UpdateArrowRing;
    a->draw = wpn_DrawArrowRing;
}

// Called once per update in free flight. It gives up quietly as soon as no particle can be had.
static void Trail(const GameObject* a, const i32 tip[3])
{
    int kind = ArrowKind(a);
    int count = kind == BROAD ? 1 : 8;
    for (int i = 0; i < count; i++) {
        Particle* p = prt_Create(1);
        if (!p) return;
        p->vx = p->vz = 0;
        if (kind == BROAD) {
            p->pos[0] = tip[0] + (mth_Rand() >> 7) - 128;
            p->pos[1] = tip[1] - 128;
            p->pos[2] = tip[2] + (mth_Rand() >> 7) - 128;
            p->size = (i16)(2250 + mth_RandScale(8192));
            p->life = (i16)(p->size / 30);
            // 12000 lies above the largest size, about 10440, so vy stays negative; small
            // particles move fastest, for example size 2250 gives -152.
            p->vy = (i16) - ((12000 - p->size) / 64);
            p->colour[0] = p->colour[1] = p->colour[2] = 32;
            p->sprite = gWpnBlobSprite;
            continue;
        }
        p->pos[0] = tip[0] + (mth_Rand() >> 6) - 256;
        p->pos[1] = tip[1] - 256;
        p->pos[2] = tip[2] + (mth_Rand() >> 6) - 256;
        p->size = (i16)(4500 + mth_RandScale(16384));
        p->life = (i16)(p->size / 150);
        if (kind == FIRE) {
            p->vy = (i16)((25000 - p->size) / 64);
            // Ties colour to speed: size 4500 gives vy 320 and green 42, a deep red, while size
            // 20800 gives vy 65 and green 152, nearer yellow. Both fit a byte.
            int g = (420 - p->vy) * 3 / 7;
            p->colour[0] = 128, p->colour[1] = (u8)g, p->colour[2] = (u8)(g / 2);
            p->sprite = gWpnFireSprite;
        } else {
            p->vy = (i16) - ((25000 - p->size) / 64);
            p->colour[0] = 64, p->colour[1] = 128, p->colour[2] = 160;
            p->sprite = gWpnBlueStarSprite;
        }
    }
}

void wpn_UpdateArrow(GameObject* a)
{
    i32 tip[3];
    Tip(a, tip);
    int kind = ArrowKind(a);
    // A stuck arrow is finished with hits and trails; it only tips over and waits for its fall to
    // end.
    if (a->flagsA & ARROW_STUCK) {
        if (a->fallSpeed == 0) {
            a->flagsA |= ofa_REMOVED;   // it lies still
            return;
        }
        i16 pitch = (i16)a->pitch;
        if (pitch < 0) {
            // Swings the pitch up to 0, where the tip points straight down, and stops there. From
            // -1024 at 128 a step this takes eight unscaled steps.
            i32 p = pitch + frm_Scale(128);
            a->pitch = (u16)(p > 0 ? 0 : p);
        }
        return;
    }
    bool blocked = (a->flagsA & ofa_BLOCKED) != 0;
    bool touching = (a->flagsA & ofa_TOUCHING) && a->contactCount;
    // The draw hook doubles as a once-only latch: clearing it puts out the glow and keeps the
    // sparks from being thrown again.
    if ((blocked || touching) && kind != BROAD && a->draw == wpn_DrawArrowGlow) {
        a->draw = nullptr;
        // Red and green for fire, green and blue otherwise; blend 1.
        spl_Sparks(tip, 4, kind == FIRE ? 0x010080FFu : 0x01FF8000u);
        if (blocked && kind == FIRE) WallLight(tip);
    }
    // Tested before contacts, so an arrow that is blocked and touching in the same update sticks
    // and deals no hit.
    if (blocked) {
        Stick(a);
        return;
    }
    if (touching && obj_GetContacts(1, a) && gTargetList[0].object) {
        GameObject* target = gTargetList[0].object;
        // Hit and knock-back come before BecomeRing, which zeroes the speeds and randomises the
        // yaw of the arrow passed to them. Only the first contact is struck.
        obj_ApplyHit(target, a, a->attack, 4096, 0);
        obj_KnockBack(target, a, nullptr, 1024);
        BecomeRing(a);
        return;
    }
    Trail(a, tip);
}

// --- the ring ---------------------------------------------------------------------------------

void wpn_UpdateArrowRing(GameObject* ring)
{
    ring->flagsB |= ofb_VISIBLE;
    if (gPauseWord) return;
    // Growth follows the remaining life: 384 a step at life 96, 40 at life 10, so the ring spreads
    // fast and then settles. The clamp stops the u16 from wrapping to a tiny ring.
    i32 scale = ring->scale[0] + frm_Scale(ring->life * 4);
    ring->scale[0] = (u16)(scale > 65535 ? 65535 : scale);
    // The roll does the opposite and speeds up, from 12 a step at life 96 towards 60 at the end.
    ring->roll = (u16)(ring->roll + frm_Scale(60 - ring->life / 2));
}

void wpn_DrawArrowRing(GameObject* ring)
{
    // Brightness falls with life, from 144 at 96 to 0, and with additive drawing that is the fade.
    // At 144 a fire ring is 144, 72, 18 and a water ring 9, 72, 144.
    int v = ring->life * 3 / 2;
    if (v > 255) v = 255;
    int r = v, g = v, b = v;
    if (ArrowKind(ring) == FIRE) g = v / 2, b = v / 8;
    if (ArrowKind(ring) == WATER) r = v / 16, g = v / 2;
    const u16 angles[3] = { ring->yaw, ring->pitch, ring->roll };
    i32 half = ring->scale[0] / 2;
    wpn_DrawWorldQuad(ring->pos, angles, gWpnShockwaveSprite, half, half, (u32)(r | g << 8 | b << 16), ADDITIVE);
}

// --- traps ------------------------------------------------------------------------------------

void wpn_InitTraps()
{
    gFireTrapAttack = rul_FindAttack("W_FIRETRAP");
    gDartTrapAttack = rul_FindAttack("W_DARTTRAP");
}

// Travel time over the projectile's range; never endless.
static u16 ProjectileLife(int speed)
{
    // Speed must be above 0; both shoot functions turn other values away before they get here.
    i32 life = WPN_PROJECTILE_TRAVEL / speed;
    return (u16)(life >= LIFE_ENDLESS ? LIFE_ENDLESS - 1 : life);
}

// Angles come in the order yaw, pitch, roll. Call it before SetSpeeds, which reads the pitch set
// here.
static void Place(GameObject* o, const i32 pos[3], const u16 angles[3])
{
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = pos[k];
    o->yaw = angles[0];
    o->pitch = angles[1];
    o->roll = angles[2];
}

// Returns the sprite so that a caller can adjust it, or null when there is no emitter or no free
// object.
GameObject* wpn_SpawnTrailSprite(GameObject* emitter, u16 scale, int animSpeed)
{
    if (!emitter) return nullptr;
    GameObject* s = obj_Create(okd_SPRITE);
    if (!s) return nullptr;
    for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = emitter->pos[k] + mth_RandScale(64) - 32;
    s->flagsA = (s->flagsA & ~(ofa_GROUND | ofa_TERRAIN)) | TRAIL_FLAGS;
    s->scale[0] = s->scale[1] = scale;
    s->colour[0] = s->colour[1] = s->colour[2] = 0x20;
    s->blend = 1;
    s->roll = (u16)mth_Rand();
    s->range = 0;
    // visual.emitter is read only if the kind says it is there; other objects fall back to the
    // first animation of gExplosionSet.
    const SpriteEmitter* e = emitter->kind == okd_EMITTER ? emitter->visual.emitter : nullptr;
    s->visual.sprite.anim.set = (i8)(e ? e->spriteSet : gExplosionSet);
    s->visual.sprite.anim.anim = (i8)(e ? e->anim : 0);
    s->visual.sprite.anim.speed = (i16)animSpeed;
    return s;
}

// Has the shape of the emitter's spawn hook and ignores the other arguments. The fireball's radius
// of 204 gives sprites of scale 102.
void wpn_SpawnFireTrail(GameObject* emitter, i32*, int, int)
{
    if (emitter) wpn_SpawnTrailSprite(emitter, (u16)(emitter->radius / 2), 80);
}

GameObject* wpn_ShootFireball(const i32 pos[3], const u16 angles[3], int speed)
{
    if (!pos || !angles || speed <= 0) return nullptr;
    GameObject* f = obj_Create(okd_EMITTER);
    if (!f) return nullptr;
    f->typeMask |= otm_HARMFUL;
    f->flagsA |= ofa_TERRAIN | ofa_CONTACTS | ofa_SOUND;
    f->radius = 204;
    f->height = 4096;
    f->contactMask = otm_HERO;
    Place(f, pos, angles);
    // The explosion's sprites are scaled from the fireball's own scale.
    f->scale[0] = f->scale[1] = f->scale[2] = 256;
    f->range = 0;
    f->life = ProjectileLife(speed);
    f->behave = wpn_UpdateFireball;
    SpriteEmitter* e = f->visual.emitter;
    int set = anm_FindSet("EXPLOSIONS");
    e->spriteSet = (u8)set;
    e->anim = (u8)anm_FindAnim(set, "EXPLO");
    e->framesLeft = LIFE_ENDLESS;
    e->spawn = wpn_SpawnFireTrail;
    SetSpeeds(f, speed);
    Play(snd_FindSound("FIRECAST"), 3584 + mth_RandScale(1024), -1, sndf_3D, f->pos, &f->sound);
    f->attack = gFireTrapAttack;
    return f;
}

// Reads position, angles, scale and animation from the fireball, so it needs the object still
// intact. Fewer than eight sprites appear if objects run out.
static void Explode(const GameObject* f)
{
    const SpriteEmitter* e = f->visual.emitter;
    for (int i = 0; i < 8; i++) {
        GameObject* s = obj_Create(okd_SPRITE);
        if (!s) break;
        for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = f->pos[k];
        s->flagsA = (s->flagsA & ~(ofa_GROUND | ofa_TERRAIN)) | TRAIL_FLAGS;
        s->visual.sprite.anim.set = (i8)(e ? e->spriteSet : gExplosionSet);
        s->visual.sprite.anim.anim = (i8)(e ? e->anim : 0);
        s->visual.sprite.anim.speed = (i16)(16 + mth_RandScale(8));
        // With the fireball's scale of 256 this is 128 plus up to 64.
        u16 scale = (u16)(f->scale[0] / 2 + mth_RandScale(f->scale[0] / 4 + 1));
        s->scale[0] = s->scale[1] = scale;
        s->roll = (u16)mth_Rand();
        // For yaw 0 this spans 1024 to 3071, the half circle facing back along the flight, so the
        // burst comes away from what was hit.
        s->yaw = (u16)(f->yaw + 1024 + mth_RandScale(2048));
        s->pitch = (u16)(f->pitch + 1024 + mth_RandScale(2048));
        s->speed = (i16)(16 + mth_RandScale(48));
        s->fallSpeed = (i16)(16 + mth_RandScale(48));
        s->colour[0] = s->colour[1] = s->colour[2] = 0x20;
        s->blend = 1;
        s->range = 0;
    }
    Play(snd_FindSound("EXPLO01"), 3584 + mth_RandScale(1024), 110, sndf_3D, f->pos);
}

void wpn_UpdateFireball(GameObject* f)
{
    if (!(f->flagsA & (ofa_BLOCKED | ofa_TOUCHING))) return;
    // Clearing the trigger bits along with the collision flags keeps a second update from
    // exploding the fireball again. No hit is dealt here; the object merely carries its attack
    // rule.
    f->flagsA = (f->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN | ofa_BLOCKED | ofa_TOUCHING)) | ofa_REMOVED;
    Explode(f);
}

// Only being blocked removes a dart here; touching the hero does not.
void wpn_UpdateDart(GameObject* dart)
{
    if (dart->flagsA & ofa_BLOCKED) dart->flagsA |= ofa_REMOVED;
}

GameObject* wpn_ShootDart(const i32 pos[3], const u16 angles[3], int speed)
{
    if (!pos || !angles || speed <= 0) return nullptr;
    GameObject* d = obj_Create(okd_RIGID);
    if (!d) return nullptr;
    d->visual.rigid.model = (i16)ren_FindModel("ARROW");
    d->flagsA |= ofa_TERRAIN | ofa_CONTACTS;
    d->typeMask = otm_HARMFUL;
    d->flagsB |= ofb_MODELSHADOW;
    d->radius = ARROW_HALF_LENGTH;
    d->height = 4096;
    d->contactMask = otm_HERO;
    Place(d, pos, angles);
    d->spin = 256;
    d->life = ProjectileLife(speed);
    d->behave = wpn_UpdateDart;
    SetSpeeds(d, speed);
    d->attack = gDartTrapAttack;
    Play(snd_FindSound("ARROW"), 3584 + mth_RandScale(1024), -1, sndf_3D, pos);
    return d;
}
