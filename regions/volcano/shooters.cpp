// regions/volcano/shooters.cpp — the shooter map's six flyers. They never think: each kind keeps to a
// fixed flight at height 6144, most along heading 2048, some watching the camera focus; five of them
// fall as a tumbling wreck when shot down and burst into explosions when it strikes or is low.
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/bow.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/objeffect.h"
#include "world/object.h"

constexpr i32 FAR_RANGE = 204800;
constexpr int AHEAD = 2048;   // the heading along the map
constexpr int FIREBALL_SPEED = 1200;
constexpr i16 FIREBALL_PAUSE = 240;
constexpr u32 FIREBALL_FLAGS_B = 0x40;
constexpr int MISSILE_SPEED = 307;
constexpr i16 PACE_TICKS = 1440;
constexpr u16 DIVE_LIFE = 2400;
constexpr i16 VEER_AGE = 480, HOME_AGE = 1920;
constexpr i32 SPLIT_BEYOND = 14336;
constexpr u32 SPLITTER_FLAGS_A = 0x1400;
constexpr u32 SPLITTER_CONTACTS = 0x1000;   // the hero's attacks
constexpr u16 WRECK_SMALLEST = 196;
constexpr i32 WRECK_LOW = 1024;
constexpr int WRECK_BURSTS = 8;
constexpr u32 BURST_CLEAR_A = 0x4400, BURST_SET_A = 0x124;

static VolcanoFlyerArea* Flyer(GameObject* cr) { return vlc_Area<VolcanoFlyerArea>(cr); }

// What every flyer does each frame: its height, no hit flash, the walk speed.
static const CreatureType* Hold(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return nullptr;
    cr->pos[1] = VLC_FLYER_HEIGHT;
    cr->hitFlash = 0;
    cr->speed = (i16)row->rule->walkSpeed;
    return row;
}

// The shot timer runs down; true once it has run out.
static bool ShotDue(GameObject* cr)
{
    i16& t = Flyer(cr)->shotTimer;
    t = (i16)(t - frm_Scale(16));
    return t < 0;
}

static i32 HeadingToHero(const GameObject* cr)
{
    return gHeroObject ? ai_GetTargetHeading(cr->pos, gHeroObject->pos) : cr->yaw;
}

static i32 PastFocus(const GameObject* cr) { return cr->pos[2] - gCameraFocus[2]; }

void vlc_UpdateShooter1(GameObject* cr)
{
    if (!Hold(cr)) return;
    i16& phase = Flyer(cr)->phase;
    cr->range = FAR_RANGE;
    cr->visual.sprite.anim.speed = 64;
    // It weaves about the heading along the map.
    cr->yaw = (u16)(((ang_Sin(phase) >> 3) + AHEAD) & 4095);
    cr->roll = (u16)((ang_Sin(phase) >> 6) & 4095);
    phase = (i16)(phase + frm_Scale(128));
    if (!ShotDue(cr)) return;
    const u16 angles[3] = { cr->yaw, cr->pitch, cr->roll };
    if (GameObject* f = wpn_ShootFireball(cr->pos, angles, FIREBALL_SPEED)) {
        f->fallSpeed = -100;
        f->flagsB |= FIREBALL_FLAGS_B;
        f->radius = 102;
        f->height = 409;
    }
    Flyer(cr)->shotTimer = FIREBALL_PAUSE;
}

void vlc_UpdateShooter2(GameObject* cr)
{
    if (!Hold(cr)) return;
    cr->visual.sprite.anim.speed = 128;
    cr->yaw = AHEAD;
    if (!ShotDue(cr)) return;
    if (GameObject* m = crt_FireMissileAtHero(cr, 2, 0, MISSILE_SPEED)) {
        m->visual.sprite.anim.set = (i8)anm_FindSet("SHOOTERANGRIFF");
        m->visual.sprite.anim.speed = 32;
        m->yaw = AHEAD;
        m->flagsA &= ~ofa_SHADOW;
    }
    Flyer(cr)->shotTimer = (i16)(((mth_Rand() >> 5) & 1023) + 960);
}

// Circling until it is past the camera, keeping pace with it for a while, then one dive at the hero.
// The stage is a word of its own that starts at 0 wherever the flyer was placed.
void vlc_UpdateShooter3(GameObject* cr)
{
    const CreatureType* row = Hold(cr);
    if (!row) return;
    VolcanoFlyerArea* a = Flyer(cr);
    const i16 walk = (i16)row->rule->walkSpeed;
    cr->range = FAR_RANGE;
    cr->visual.sprite.anim.speed = 128;
    if (a->stage >= 3) {
        cr->speed = (i16)(4 * walk);
        return;
    }
    if (a->stage <= 1) cr->yaw = (u16)((cr->yaw + frm_Scale(128)) & 4095);
    if (a->stage == 0 && PastFocus(cr) > 0) {
        a->stage = 1;
        a->timer = PACE_TICKS;
    }
    if (a->stage == 1) {
        cr->pos[2] = gCameraFocus[2];
        a->timer = (i16)(a->timer - frm_Scale(16));
        if (a->timer < 0) a->stage = 2;
    }
    if (a->stage == 2) {
        obj_TurnTowards(cr, HeadingToHero(cr), 4096);
        cr->speed = (i16)(4 * walk);
        cr->life = DIVE_LIFE;
        a->stage = 3;
    }
}

void vlc_UpdateShooter4(GameObject* cr)
{
    if (!Hold(cr)) return;
    cr->visual.sprite.anim.speed = 64;
    obj_TurnTowards(cr, HeadingToHero(cr), 128);
    cr->yaw = (u16)(cr->yaw < 1800 ? 1800 : cr->yaw > 2200 ? 2200 : cr->yaw);
    cr->roll = (u16)((cr->yaw + 2048) & 4095);
}

// Veering to its side, unless it struck something, then homing on the hero, then away along the map.
void vlc_UpdateShooter5(GameObject* cr)
{
    if (!Hold(cr)) return;
    VolcanoFlyerArea* a = Flyer(cr);
    i16& age = a->timer;
    cr->visual.sprite.anim.speed = 64;
    age = (i16)(age + frm_Scale(16));
    i32 heading;
    if (age > HOME_AGE)
        heading = AHEAD;
    else if (age <= VEER_AGE && !(cr->flagsA & ofa_BLOCKED))
        heading = a->creature.courage == 1 ? 1024 : 3072;
    else
        heading = HeadingToHero(cr);
    obj_TurnTowards(cr, heading, 128);
    cr->roll = (u16)((cr->yaw + 2048) & 4095);
}

// Straight on until it touches the hero or is well past the camera; then it splits into two
// V_SHOOTER5 that veer to either side.
void vlc_UpdateShooter6(GameObject* cr)
{
    if (!Hold(cr)) return;
    cr->visual.sprite.anim.speed = 64;
    cr->yaw = AHEAD;
    cr->roll = 4096;
    cr->flagsA |= SPLITTER_FLAGS_A;
    cr->contactMask = SPLITTER_CONTACTS;
    if (!(cr->flagsA & ofa_TOUCHING) && PastFocus(cr) <= SPLIT_BEYOND) return;
    cr->flagsA |= ofa_REMOVED;
    for (u8 side = 0; side < 2; side++) {
        GameObject* half = crt_CreateUntracked("V_SHOOTER5", cr->pos, "FLY");
        if (!half) continue;
        half->pos[0] = half->prevPos[0] = cr->pos[0] + (side ? 1024 : -1024);
        Flyer(half)->creature.courage = side;
    }
    obj_SpawnExplosion(cr->pos, 4, 4);
}

void vlc_OnShooterDeath(GameObject* cr)
{
    cr->behave = vlc_UpdateShooterWreck;
    cr->flagsA = (cr->flagsA & ~ofa_DEAD) | ofa_TERRAIN;
    cr->typeMask = 0;
    cr->visual.sprite.anim.speed = 144;
}

static i32 Share(i32 range, i32 base) { return (i32)((i64)mth_Rand() * range / 32768) + base; }

static void Burst(const GameObject* wreck)
{
    const int set = anm_FindSet("EXPLOSIONS");
    const int anim = anm_FindAnim(set, "EXPLO");
    const i32 s = wreck->scale[0];
    for (int i = 0; i < WRECK_BURSTS; i++) {
        GameObject* e = obj_Create(okd_SPRITE);
        if (!e) return;
        e->colour[0] = e->colour[1] = e->colour[2] = 32;
        e->flagsA = (e->flagsA & ~BURST_CLEAR_A) | BURST_SET_A;
        for (int k = 0; k < 3; k++) e->pos[k] = e->prevPos[k] = wreck->pos[k];
        e->visual.sprite.anim.set = (i8)set;
        e->visual.sprite.anim.anim = (i8)anim;
        e->range = 0;
        e->visual.sprite.anim.speed = (i16)((mth_Rand() & 7) + 16);
        e->scale[0] = e->scale[1] = (u16)(s / 2 + (i64)mth_Rand() * s / 131072);
        e->roll = (u16)mth_Rand();
        e->yaw = (u16)((wreck->yaw + 1024 + mth_Rand() / 16) & 4095);
        e->pitch = (u16)((wreck->pitch + 1024 + mth_Rand() / 16) & 4095);
        e->speed = (i16)Share(48, 16);
        e->fallSpeed = (i16)Share(48, 16);
    }
}

void vlc_UpdateShooterWreck(GameObject* cr)
{
    i16& phase = Flyer(cr)->phase;
    cr->pos[1] -= frm_Scale(128);
    cr->yaw = (u16)(((ang_Sin(phase) >> 1) + AHEAD) & 4095);
    cr->roll = (u16)((ang_Sin(phase) >> 3) & 4095);
    phase = (i16)(phase + frm_Scale(mth_Rand() & 511));
    if (cr->scale[0] > WRECK_SMALLEST) {
        cr->scale[0] = (u16)(cr->scale[0] - frm_Scale(8));
        cr->scale[1] = cr->scale[2] = cr->scale[0];
    }
    if (!(cr->flagsA & ofa_BLOCKED) && cr->pos[1] >= WRECK_LOW) return;
    cr->flagsA |= ofa_REMOVED;
    Burst(cr);
}
