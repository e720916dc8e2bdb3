// hero/melee.cpp — the five melee weapons: the invisible hit object that sweeps in front of the
// hero, the weapon model with its fading trail, the mystic drain, and the charged attack with its
// glowing weapon, the spinning blade and the shock rings.
#include "hero/melee.h"

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "render/terrain.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"

// A swing is a pair of objects: wpn_MeleeAttack creates an invisible hit object and a visible
// model that point to each other. wpn_DrawSwing advances the swing angle and moves the model, and
// wpn_UpdateMeleeHit deals with the first contact. A held charge lives in gChargeState:
// wpn_ChargeAttack starts a glowing weapon, stores the growing charge and at release throws a
// spinning blade for the first two weapons or sends shock rings for the others. wpn_Init must run
// first, since the tables start with names alone.
MeleeWeapon gMeleeWeapons[WPN_MELEE_ROWS] = {
    { "WARDAGGER", 0, 2048, 819, -2048, 1720, 1228, 48, { 160, 160, 160 }, "W_DAGGER", nullptr },
    { "WARBLADE", 0, 2457, 1024, -2048, 1720, 2048, 48, { 160, 160, 160 }, "W_SWORD", nullptr },
    { "WARMACESPIKED", 0, 2457, 1433, -2300, 2867, 1024, 24, { 255, 255, 255 }, "W_MACE", nullptr },
    { "WARHAMMER", 0, 2457, 1433, -2200, 2662, 819, 24, { 128, 255, 255 }, "W_HAMMER", nullptr },
    { "WARAXE", 0, 2457, 1638, -2450, 2048, 2048, 24, { 255, 64, 64 }, "W_AXE", nullptr },
};

// The index is the attack variant that also selects the body animation in hero_SyncParts.
const SwingVariant gSwingVariants[WPN_SWING_VARIANTS] = {
    { 1024, 2048, 0, 1720, 1720 },
    { 868, 2148, 1, 1433, 1536 },
    { 256, 2048, 0, 1720, 1720 },
};

// Rows follow the weapon selection minus one, melee weapons first and then the three bows, as in
// gWeaponNames. A name left null keeps the id -1, which Play passes over.
WeaponSounds gWeaponSounds[WPN_ALL_ROWS] = {
    { "SWORD", "CLANG", nullptr, 5120, -1, -1, -1 },    { "SWORD", "CLANG", nullptr, 4096, -1, -1, -1 },
    { "AXE", "PUNCH", "CLANG", 4096, -1, -1, -1 },      { "AXE", "PUNCH", nullptr, 4096, -1, -1, -1 },
    { "AXE", "PUNCH", "CLANG", 4096, -1, -1, -1 },      { "ARROW", "ARROWHIT", nullptr, 4096, -1, -1, -1 },
    { "ARROW", "ARROWHIT", nullptr, 4096, -1, -1, -1 }, { "ARROW", "ARROWHIT", nullptr, 4096, -1, -1, -1 },
};

const char* const gWeaponNames[WPN_ALL_ROWS] = { "WARDAGGER", "WARBLADE",  "WARMACESPIKED", "WARHAMMER",
                                                 "WARAXE",    "BOW_BROAD", "BOW_FIRe",      "BOW_WATER" };

AttackRule* gArrowAttacks[3];
ChargeState gChargeState;
Sprite* gWpnBlobSprite;
Sprite* gWpnShockwaveSprite;
Sprite* gWpnRedStarSprite;
Sprite* gWpnBlueStarSprite;
Sprite* gWpnFireSprite;
Sprite* gWpnGreenStarSprite;

// Both structures are laid over the object's raw class area, so growing one past it would
// overwrite other fields of the object.
static_assert(sizeof(MeleeHitArea) <= sizeof(ObjectClassArea) && sizeof(PowerArea) <= sizeof(ObjectClassArea));

// The bytes are read as this type without a check, so the object must be a hit object made by
// wpn_MeleeAttack.
MeleeHitArea* wpn_HitArea(GameObject* o) { return reinterpret_cast<MeleeHitArea*>(o->area.raw); }
// Valid for the glow, the blade and the rings, whose creators fill the area in this form.
PowerArea* wpn_PowerArea(GameObject* o) { return reinterpret_cast<PowerArea*>(o->area.raw); }

constexpr u32 HERO_ATTACK = 0x1000;
constexpr u32 CREATURE_OR_CRATE = otm_CREATURE | otm_DRAGGABLE;
constexpr u32 PICKABLE_CRATE = otm_DRAGGABLE | otm_ITEM;
constexpr u32 ARMOURED = 0x800;             // such a target stops the power blade
constexpr u32 SLAM_SWING = otm_NOCONTACT;   // the slam's swing touches nothing: its rings strike
constexpr int DRAIN_CHANCE = 29492;         // of 32768: about one hit in ten
constexpr int TRAIL_STEP = 256;
constexpr int SWING_SPEED = 640;
constexpr int GLOW_STYLE = 5;
constexpr int ADDITIVE = 1;

// d units from `from` along a heading and a pitch (0 level, negative raised).
static void Along(const i32 from[3], int yaw, int pitch, i32 d, i32 out[3])
{
    // The horizontal part shrinks with the pitch. Heading 0 leads towards negative z and heading
    // 1024 towards positive x; a pitch of -1024 leads straight up.
    i64 h = (i64)ang_Cos(pitch) * d / 4096;
    out[0] = from[0] + (i32)(ang_Sin(yaw) * h / 4096);
    out[1] = from[1] - (i32)((i64)ang_Sin(pitch) * d / 4096);
    out[2] = from[2] - (i32)(ang_Cos(yaw) * h / 4096);
}

static void Lit(GameObject* o)
{
    u32 light = ren_GetLightAtPoint(o->pos);
    // The packed light holds red in its lowest byte, then green and blue.
    for (int k = 0; k < 3; k++) o->colour[k] = (u8)(light >> (8 * k));
}

static void Play(int sound, int pitch, u32 flags, const i32 pos[3], SoundChannel** handle = nullptr)
{
    // A sound that was not found has a negative id and is passed over.
    if (sound >= 0) snd_PlaySound(sound, (i16)pitch, -1, -1, flags, pos, handle);
}

// The selected melee row; only selections 1..5 have one.
static MeleeWeapon* SelectedRow()
{
    int w = gHeroGear.weapon;
    return w >= 1 && w <= WPN_MELEE_ROWS ? &gMeleeWeapons[w - 1] : nullptr;
}
static int RowIndex(const MeleeWeapon* row) { return (int)(row - gMeleeWeapons); }

// The hero's view direction snapped to one of eight screen directions.
static int SnappedYaw(const GameObject* hero)
{
    i32 cam = gHeroCameraHeading;
    // Adding 256 before the mask rounds to the nearest multiple of 512, measured against the
    // camera. With the camera at 100 a yaw of 200 gives 556, is cut to 512 and returns to world
    // terms as 412.
    return (int)((((hero->yaw + cam + 256) & 0xE00) - cam) & 4095);
}

// A swing turns to the hero's left when its sprite is mirrored; variant 0 the other way round.
static bool TurnsLeft(const GameObject* hero, int variant)
{
    bool mirrored = (hero->flagsB & ofb_MIRRORED) != 0;
    return variant == 0 ? !mirrored : mirrored;
}

static int Low(const MeleeHitArea& a) { return a.start < a.end ? a.start : a.end; }

// The yaw of a flat swing at angle `at`.
static int FlatYaw(const MeleeHitArea& a, const GameObject* hero, int at)
{
    // The two directions mirror each other around a.yaw: at angle 1024 the result is a.yaw - 256
    // to the left and a.yaw + 256 to the right.
    return TurnsLeft(hero, a.variant) ? a.yaw + 768 - at : a.yaw + at - 768;
}

// --- wpn_Init ---------------------------------------------------------------------------------

static i16 Sound(const char* name) { return (i16)(name ? snd_FindSound(name) : -1); }

// Models, attack rules, sounds and sprites must be loaded by now, because this is where the names
// become ids and pointers. The charge state is cleared, which also drops a glow pointer from
// before.
void wpn_Init()
{
    for (MeleeWeapon& w : gMeleeWeapons) {
        w.model = ren_FindModel(w.modelName);
        w.attack = rul_FindAttack(w.attackName);
    }
    for (WeaponSounds& s : gWeaponSounds) {
        s.swingSound = Sound(s.swing);
        s.hitSound = Sound(s.hit);
        s.extraSound = Sound(s.extra);
    }
    gArrowAttacks[0] = rul_FindAttack("W_ARROW_BROAD");
    gArrowAttacks[1] = rul_FindAttack("W_ARROW_FIRE");
    gArrowAttacks[2] = rul_FindAttack("W_ARROW_WATER");
    gChargeState = ChargeState{};
    gWpnBlobSprite = anm_FindSprite("PARTICLE_BLOB");
    gWpnShockwaveSprite = anm_FindSprite("FX_SHOCKWAVE_02");
    gWpnRedStarSprite = anm_FindSprite("DUSTSTAR_RED_RED");
    gWpnBlueStarSprite = anm_FindSprite("DUSTSTAR_BLUE");
    gWpnFireSprite = anm_FindSprite("PARTICLE_FIRE");
    gWpnGreenStarSprite = anm_FindSprite("DUSTSTAR_GREEN");
}

// --- the swing --------------------------------------------------------------------------------

static void ForgetModel(GameObject* model)
{
    GameObject* hit = model->parent;
    // Runs when the model goes first, so the hit object does not keep a pointer to it. The kind is
    // tested before the class area is read, since just a hit object has this layout.
    if (hit && hit->kind == okd_SENSOR && wpn_HitArea(hit)->model == model) wpn_HitArea(hit)->model = nullptr;
}

void wpn_RemoveMeleeHit(GameObject* hit)
{
    MeleeHitArea& a = *wpn_HitArea(hit);
    if (a.model) {
        a.model->flagsA |= ofa_REMOVED;
        // The model may outlive this call. Without a parent wpn_DrawSwing and ForgetModel return
        // early and do not reach the hit object that is going away.
        a.model->parent = nullptr;
        a.model = nullptr;
    }
    if (a.slam) gChargeState.slam = 0;   // the slam ends with its swing
}

// The update keeps the model visible; its movement is done in wpn_DrawSwing.
void wpn_UpdateSwingModel(GameObject* model) { model->flagsB |= ofb_VISIBLE; }

static void CreateSwingModel(GameObject* hit, GameObject* hero, const MeleeWeapon& row)
{
    MeleeHitArea& a = *wpn_HitArea(hit);
    GameObject* m = obj_Create(okd_RIGID);
    if (!m) return;   // the swing still strikes, unseen
    m->visual.rigid.model = (i16)row.model;
    // An empty type mask keeps searches by type from finding the model.
    m->typeMask = 0;
    m->flagsA = (m->flagsA & ~(ofa_TERRAIN | ofa_GROUND)) | ofa_CUTSCENE;
    m->parent = hit;
    m->behave = wpn_UpdateSwingModel;
    m->draw = wpn_DrawSwing;
    m->onRemove = ForgetModel;
    // The picture turns around a point trailHeight above the hero, the same centre that
    // wpn_DrawSwing and DrawTrail use.
    i32 centre[3] = { hero->pos[0], hero->pos[1] + a.trailHeight, hero->pos[2] };
    Along(centre, a.yaw, a.pitch, a.trailDistance, m->pos);
    for (int k = 0; k < 3; k++) m->prevPos[k] = m->pos[k];
    m->yaw = a.yaw;
    a.model = m;
}

void wpn_MeleeAttack(GameObject* hero, int variant)
{
    MeleeWeapon* row = SelectedRow();
    if (!hero || !row || variant < 0 || variant >= WPN_SWING_VARIANTS || gLiveCount >= WPN_LIVE_LIMIT) return;
    const SwingVariant& v = gSwingVariants[variant];
    GameObject* hit = obj_Create(okd_SENSOR);
    if (!hit) return;
    hit->typeMask |= HERO_ATTACK;
    hit->contactMask = CREATURE_OR_CRATE;
    hit->flagsA |= ofa_CUTSCENE | ofa_CONTACTS;
    hit->life = 95;
    // The strike aims at the first creature found near the hero and falls back to the hero's own
    // yaw. The picture uses the snapped direction computed further down, so the two headings can
    // differ.
    int heading = obj_FindTargets(1, hero->pos, hero->yaw, 400, otm_CREATURE) ? gTargetList[0].heading : hero->yaw;
    hit->yaw = (u16)(heading & 4095);
    hit->behave = wpn_UpdateMeleeHit;
    hit->onRemove = wpn_RemoveMeleeHit;
    hit->parent = hero;
    hit->attack = row->attack;
    hit->name = gWeaponNames[RowIndex(row)];
    hit->radius = (u16)row->hitRadius;
    hit->height = 2048;

    MeleeHitArea& a = *wpn_HitArea(hit);
    // The class area is raw memory, so all fields are reset before the swing's values go in.
    a = MeleeHitArea{};
    a.variant = variant;
    a.angle = a.start = v.start;
    a.end = v.end;
    a.overhead = v.overhead;
    a.trailDistance = v.trailDistance;
    a.trailHeight = v.trailHeight;
    a.row = row;
    // The release of a charge of weapons 3..5 swings before the slam is started: a glowing
    // weapon exists only while a charge is held.
    if (gChargeState.glow && RowIndex(row) >= 2) {
        hit->typeMask |= SLAM_SWING;
        a.slam = 1;
        // The charge is copied because the release in wpn_ChargeAttack sets it to zero while this
        // swing is still running.
        a.slamCharge = gChargeState.charge;
    }

    int low = Low(a);
    int yaw = SnappedYaw(hero);
    if (a.overhead) {
        a.yaw = (u16)(yaw & 4095);
        // An angle of 2048 is level. Variant 1 starts at 868, so its pitch is -1180: past straight
        // up, with the weapon leaning behind the hero.
        a.pitch = (i16)(low - 2048);
        Along(hero->pos, a.yaw, a.pitch, row->reach, hit->pos);
    } else {
        a.yaw = (u16)((TurnsLeft(hero, variant) ? yaw + 768 - low : yaw + low - 768) & 4095);
        a.pitch = 0;
        // A flat swing places its hit object once, on the aimed heading, and wpn_DrawSwing leaves
        // it there.
        Along(hero->pos, hit->yaw, 0, row->reach, hit->pos);
    }
    for (int k = 0; k < 3; k++) hit->prevPos[k] = hit->pos[k];
    CreateSwingModel(hit, hero, *row);
    const WeaponSounds& s = gWeaponSounds[RowIndex(row)];
    Play(s.swingSound, s.pitch, sndf_AT_LISTENER, hero->pos);
}

// --- the hit ----------------------------------------------------------------------------------

static void DrainParticles(const GameObject* hero, Sprite* sprite)
{
    for (int i = 0; i < 16; i++) {
        Particle* p = prt_Create(1);
        if (!p) break;
        p->pos[0] = hero->pos[0] + mth_RandScale(2048) - 1024;
        p->pos[1] = hero->pos[1] + mth_RandScale(1024);
        p->pos[2] = hero->pos[2] + mth_RandScale(2048) - 1024;
        p->vx = p->vz = 0;
        p->vy = 64;
        p->life = 500;
        p->size = (i16)(6144 + mth_RandScale(16384));
        p->colour[0] = p->colour[1] = p->colour[2] = 128;
        p->sprite = sprite;
    }
}

static i16 Capped(i32 value, i32 most) { return (i16)(value > most ? most : value); }

// With mystic 28 a hit now and then gives its damage back as mana or hit points.
static void Drain(int damage)
{
    GameObject* hero = gHeroObject;
    HeroStats* s = gHeroStats;
    // The random number is drawn after the mystic test, so a hero below the threshold does not use
    // up one. A hit without damage gives nothing back.
    if (!hero || !s || s->mystic < gMysticThresholds[3] || mth_Rand() < DRAIN_CHANCE || damage <= 0) return;
    // One bit of a second random number chooses between mana and hit points.
    if (!(mth_Rand() & 0x4000)) {
        // The ceiling is the larger of maximum and current value, so mana already above the
        // maximum is not cut: 120 of 100 stays 120.
        s->mana = Capped(s->mana + damage, s->maxMana > s->mana ? s->maxMana : s->mana);
        DrainParticles(hero, gWpnBlueStarSprite);
    } else {
        // The legs object holds the live hit points; the result is copied to the statistics
        // afterwards to keep both equal.
        i32 hp = (i16)hero->hitPoints;
        i16 most = s->maxHitPoints > hp ? s->maxHitPoints : (i16)hp;
        hero->hitPoints = (u16)Capped(hp + damage, most);
        s->hitPoints = (i16)hero->hitPoints;
        DrainParticles(hero, gWpnRedStarSprite);
    }
}

void wpn_UpdateMeleeHit(GameObject* hit)
{
    // Starting from the hit's own height makes the test below fail if the lookup leaves the value
    // alone.
    i32 ground = hit->pos[1];
    obj_GetGroundAndWater(hit->pos, &ground);
    // More than 2048 under the ground the swing can no longer strike: at height 0 a ground of 2049
    // ends it and 2048 does not. The object itself stays, because the model needs it to go on
    // drawing.
    if ((i64)hit->pos[1] + 2048 < ground) {
        hit->behave = nullptr;
        hit->radius = 0;
        hit->flagsA &= ~ofa_CONTACTS;
        return;
    }
    if (!(hit->flagsA & ofa_TOUCHING) || hit->contactCount == 0) return;
    hit->flagsA &= ~ofa_CONTACTS;   // one hit per swing
    if (!obj_GetContacts(1, hit)) return;
    GameObject* target = gTargetList[0].object;
    if (!target) return;
    u32 kind = target->typeMask & CREATURE_OR_CRATE;
    // A creature with a negative speed is passed over. The swing is used up even so, since
    // contacts are already off.
    if (kind == otm_CREATURE && target->speed >= 0) {
        // The weapon row's rule comes first; the one stored in the hit object serves when there is
        // no row.
        AttackRule* attack = wpn_HitArea(hit)->row ? wpn_HitArea(hit)->row->attack : hit->attack;
        int damage = obj_ApplyHit(target, hit, attack, 4096, 0);
        obj_KnockBack(target, hit, nullptr, 1024);
        Drain(damage);
    } else if (kind == otm_DRAGGABLE && target->objectType && target->objectType->event) {
        // A crate takes no damage here and reacts through its own type's event.
        target->objectType->event(target);
    }
}

// --- the swing's picture ----------------------------------------------------------------------

static u8 Shade(u8 c, int brightness) { return (u8)(c * brightness / 256); }

// A point of the trail at swing angle `at` and distance `r` from the swing centre.
static void TrailPoint(const MeleeHitArea& a, const GameObject* hero, const i32 centre[3], int at, i32 r, i32 out[3])
{
    // The row's arcPitch takes the place of the fixed -2048 that places the model, so a row can
    // shift its trail against the weapon.
    if (a.overhead)
        Along(centre, a.yaw, at + a.row->arcPitch, r, out);
    else
        Along(centre, FlatYaw(a, hero, at), 0, r, out);
}

static void TrailQuad(const MeleeHitArea& a, const GameObject* hero, const i32 centre[3], int from, int to, int lead,
                      int tail)
{
    const MeleeWeapon& w = *a.row;
    i32 corners[4][3];
    // Corners 0 and 1 are the inner and outer ends of the edge nearer the weapon, 2 and 3 those of
    // the older edge. The colours below rely on this order.
    TrailPoint(a, hero, centre, from, w.trailInner, corners[0]);
    TrailPoint(a, hero, centre, from, w.trailInner + w.trailLength, corners[1]);
    TrailPoint(a, hero, centre, to, w.trailInner, corners[2]);
    TrailPoint(a, hero, centre, to, w.trailInner + w.trailLength, corners[3]);
    ScreenXY xy[4];
    i32 sz[4];
    for (int i = 0; i < 4; i++)
        if (!ren_ProjectPoint(corners[i], 0, &xy[i], &sz[i])) return;
    i32 bucket = ren_QuadBucket(sz[0], sz[1], sz[2], sz[3]);
    // A quad nearer or farther than the drawable depth range is left out whole.
    if (bucket < REN_TERRAIN_NEAR || bucket > REN_FAR) return;
    auto* q = reinterpret_cast<PrimGouraudQuad*>(ren_TakePrim(sizeof(PrimGouraudQuad)));
    // Without room for another primitive this piece of the trail is left out.
    if (!q) return;
    const u8* c = w.trailColour;
    PrimRGB front = { Shade(c[0], lead), Shade(c[1], lead), Shade(c[2], lead), 0 };
    // The older edge takes the brightness with which the next quad begins, so the pieces join
    // without a visible step. A colour of 160 at brightness 208 gives 130.
    PrimRGB back = { Shade(c[0], tail), Shade(c[1], tail), Shade(c[2], tail), 0 };
    q->p.code = prm_GOURAUD_QUAD | prm_SEMI;
    q->p.r = front.r, q->p.g = front.g, q->p.b = front.b;
    q->xy0 = { xy[0].sx, xy[0].sy };
    q->rgb1 = front;
    q->xy1 = { xy[1].sx, xy[1].sy };
    q->rgb2 = back;
    q->xy2 = { xy[2].sx, xy[2].sy };
    q->rgb3 = back;
    q->xy3 = { xy[3].sx, xy[3].sy };
    ren_PushPrim(&q->p, bucket);
    ren_PushDrawMode(bucket, ren_PageWord(0, ADDITIVE));
}

// From the weapon back along the swing, each step of 256 dimmer by the row's fade.
static void DrawTrail(const MeleeHitArea& a, const GameObject* hero, int at)
{
    const MeleeWeapon& w = *a.row;
    int brightness = a.start > a.end ? 256 - (a.start - a.end) * w.trailFade / 256 : 256;
    i32 centre[3] = { hero->pos[0], hero->pos[1] + a.trailHeight, hero->pos[2] };
    int low = Low(a);
    // With a fade of 48 and a swing from 1024 to 2048 four quads are drawn, starting at brightness
    // 256, 208, 160 and 112. The loop stops early once nothing is left to see.
    for (int from = at; from > low && brightness > 0; from -= TRAIL_STEP) {
        // The last piece is shortened so the trail does not reach behind the start of the swing.
        int to = from - TRAIL_STEP < low ? low : from - TRAIL_STEP;
        int next = brightness - w.trailFade;
        TrailQuad(a, hero, centre, from, to, brightness, next < 0 ? 0 : next);
        brightness = next;
    }
}

void wpn_DrawSwing(GameObject* model)
{
    GameObject* hit = model->parent;
    // The parent is null once the hit object has been removed.
    if (!hit || hit->kind != okd_SENSOR) return;
    MeleeHitArea& a = *wpn_HitArea(hit);
    GameObject* hero = hit->parent;
    if (!hero || !a.row) return;
    const MeleeWeapon& w = *a.row;
    // The angle may step past the end, but the picture stops there.
    int at = a.angle < a.end ? a.angle : a.end;

    Lit(model);
    i32 centre[3] = { hero->pos[0], hero->pos[1] + a.trailHeight, hero->pos[2] };
    if (a.overhead) {
        Along(centre, a.yaw, at - 2048, a.trailDistance, model->pos);
        model->yaw = a.yaw;
        model->pitch = (u16)(Low(a) + 1024);
        // An overhead swing carries its hit object along with the weapon, so where it strikes
        // depends on this draw routine running.
        Along(hero->pos, a.yaw, at - 2048, w.reach, hit->pos);
    } else {
        int yaw = FlatYaw(a, hero, at);
        Along(centre, yaw, 0, a.trailDistance, model->pos);
        model->yaw = (u16)(yaw & 4095);
    }
    DrawTrail(a, hero, at);

    // The angle advances while drawing, so a pause must be tested here or the swing would go on
    // behind the pause screen.
    if (!gPauseWord) {
        int before = a.angle;
        a.angle += frm_Scale(SWING_SPEED);
        // Comparing the angle before and after the step makes the landing happen once. From 868 in
        // steps of 640 the angle reads 1508, then 2148, which meets the end of variant 1. The dust
        // comes last in the condition because it is created by the test, and without it there is
        // no sound or shake.
        if (a.overhead && before < a.end && a.angle >= a.end && obj_SpawnDustPuffs(hit->pos, 3, 128, 64, 16)) {
            const WeaponSounds& s = gWeaponSounds[RowIndex(a.row)];
            Play(s.hitSound, 4096, sndf_3D, hit->pos);
            Play(s.extraSound, 4096, sndf_3D, hit->pos);
            if (a.slam) cam_Shake(512, 0, 15);
        }
    }
    if (a.slam && a.angle >= a.end) {
        // The glow grows with the charge at release: a length of 2700 and a charge of 1080 give
        // 2700 * 1080 / 5400 = 540.
        u32 size = (u32)((w.trailInner + w.trailLength / 2) * a.slamCharge / 5400);
        scrfx_DrawGlowAt(hit->pos, size, 64, 128, 96, gfl_GLOW, GLOW_STYLE);
    }
}

// --- the charged attack -----------------------------------------------------------------------

static void ForgetGlow(GameObject* glow)
{
    // The comparison keeps the removal of an older glow from clearing a newer one.
    if (gChargeState.glow == glow) gChargeState.glow = nullptr;
}

// Measures to the middle of the trail's length; the glow's height and size are built on it.
static i32 BladeReach(const MeleeWeapon& w) { return w.trailInner + w.trailLength / 2; }

void wpn_UpdateChargeGlow(GameObject* glow)
{
    GameObject* hero = gHeroObject;
    MeleeWeapon* row = wpn_PowerArea(glow)->row;
    if (!hero || !row) return;
    int dir = SnappedYaw(hero);
    bool mirrored = (hero->flagsB & ofb_MIRRORED) != 0;
    // The weapon is held on the side the sprite faces, so the offsets change sign with the
    // mirroring.
    glow->yaw = (u16)((dir + (mirrored ? -256 : 256)) & 4095);
    i32 feet[3] = { hero->pos[0], hero->pos[1] + 2662, hero->pos[2] };
    Along(feet, dir + (mirrored ? -768 : 768), 0, 3 * 191, glow->pos);
    Lit(glow);
    // One spark for each change of the charge: a charge that has stopped growing gives no more of
    // them.
    if (gChargeState.charge == gChargeState.lastEmitted) return;
    gChargeState.lastEmitted = gChargeState.charge;
    Particle* p = prt_Create(1);
    if (!p) return;
    i32 point[3] = { glow->pos[0], glow->pos[1] + BladeReach(*row) / 2, glow->pos[2] };
    i32 from[3];
    Along(point, mth_RandScale(4096), mth_RandScale(4096), 4096, from);
    for (int k = 0; k < 3; k++) p->pos[k] = from[k];
    // A sixteenth of the way back to the weapon, so the spark flies inwards from its start 4096
    // away in a random direction.
    p->vx = (i16)((point[0] - from[0]) / 16);
    p->vy = (i16)((point[1] - from[1]) / 16);
    p->vz = (i16)((point[2] - from[2]) / 16);
    p->life = 240;
    // The range reaches past the 16-bit size: the largest sparks stay at its top.
    i32 size = 2000 + mth_RandScale(32768);
    p->size = (i16)(size > 32767 ? 32767 : size);
    p->colour[0] = 48, p->colour[1] = 96, p->colour[2] = 160;
    p->sprite = gWpnGreenStarSprite;
}

void wpn_DrawChargeGlow(GameObject* glow)
{
    MeleeWeapon* row = wpn_PowerArea(glow)->row;
    // No glow is drawn until the first charge value arrives.
    if (!row || gChargeState.charge <= 0) return;
    i32 reach = BladeReach(*row);
    const i32 point[3] = { glow->pos[0], glow->pos[1] + reach / 2, glow->pos[2] };
    scrfx_DrawGlowAt(point, (u32)(gChargeState.charge * reach / 5400), 64, 128, 96, gfl_GLOW, GLOW_STYLE);
}

static void StartGlow(MeleeWeapon* row)
{
    GameObject* glow = obj_Create(okd_RIGID);
    if (!glow) return;
    glow->visual.rigid.model = (i16)row->model;
    // The held weapon is for show and must not touch anything.
    glow->typeMask |= otm_NOCONTACT;
    glow->flagsA &= ~(ofa_TERRAIN | ofa_GROUND);
    glow->pitch = 2048;
    glow->range = 0;
    glow->behave = wpn_UpdateChargeGlow;
    glow->draw = wpn_DrawChargeGlow;
    glow->onRemove = ForgetGlow;
    *wpn_PowerArea(glow) = PowerArea{ .power = 4096, .sizeFactor = 4096, .ring = 0, .dealt = 0, .row = row };
    gChargeState.glow = glow;
    gChargeState.charge = 0;
    // Equal to the charge, so the update call below places the weapon without giving off a spark.
    gChargeState.lastEmitted = 0;
    wpn_UpdateChargeGlow(glow);
}

// Size grows more slowly than power: the lowest power of 4096 gives a factor of 7168, and 8192
// gives 10240.
static void ThrowBlade(GameObject* hero, MeleeWeapon* row, i32 power)
{
    GameObject* b = obj_Create(okd_EFFECT);
    if (!b) return;
    *wpn_PowerArea(b) =
        PowerArea{ .power = power, .sizeFactor = 4096 + 3 * power / 4, .ring = 0, .dealt = 0, .row = row };
    b->typeMask = HERO_ATTACK;
    b->colour[0] = b->colour[1] = b->colour[2] = 0xFF;
    b->blend = 1;
    b->flagsA |= ofa_TERRAIN | ofa_CONTACTS | ofa_LIGHTMODE | ofa_SOUND;
    for (int k = 0; k < 3; k++) b->pos[k] = b->prevPos[k] = hero->pos[k];
    // The blade starts 2662 above the hero's position, the height at which the glowing weapon was
    // held.
    b->pos[1] = b->prevPos[1] = hero->pos[1] + 2662;
    b->yaw = hero->yaw;
    // A quarter turn stands the quad upright, while the rings with pitch 0 lie flat.
    b->pitch = 1024;
    b->scale[0] = 32;
    b->life = 200;
    b->behave = wpn_UpdateBlade;
    b->draw = wpn_DrawBlade;
    b->range = 0;
    b->speed = 2048;
    b->contactMask = CREATURE_OR_CRATE;
    b->radius = 2048;
    b->height = 4096;
    b->attack = row->attack;
    // The sound's handle is kept in the blade, which carries ofa_SOUND.
    Play(snd_FindSound("SWORD2"), 3584 + mth_RandScale(1024), sndf_3D, b->pos, &b->sound);
}

static void SlamRings(GameObject* hero, MeleeWeapon* row, i32 power, i32 charge)
{
    // Cleared again by wpn_RemoveMeleeHit when the swing that belongs to this slam is removed.
    gChargeState.slam = 1;
    // A charge of 960 gives three rings, and 1920 or more gives five.
    int rings = charge / 480 + 1;
    if (rings > 5) rings = 5;
    // The first ring carries the power and deals the damage in wpn_UpdateShock; the others have
    // the plain size and are for show.
    for (int k = 0; k < rings; k++) {
        GameObject* r = obj_Create(okd_EFFECT);
        // Rings already created stay when no further object can be had.
        if (!r) return;
        i32 feet[3] = { hero->pos[0], hero->pos[1] + 512, hero->pos[2] };
        Along(feet, hero->yaw, 0, 4096, r->pos);
        for (int a = 0; a < 3; a++) r->prevPos[a] = r->pos[a];
        r->range = 0;
        r->life = 96;
        // The rings start one after another, with delays of 24, 72, 120, 168 and 216.
        r->sleepTimer = (u16)(24 + 48 * k);
        r->pitch = 0;
        r->yaw = hero->yaw;
        r->behave = wpn_UpdateShock;
        r->draw = wpn_DrawShock;
        *wpn_PowerArea(r) = PowerArea{ .power = k == 0 ? power : 4096,
                                       .sizeFactor = k == 0 ? 4096 + 3 * power / 4 : 4096,
                                       .ring = k,
                                       .dealt = 0,
                                       .row = row };
    }
}

void wpn_ChargeAttack(int charge)
{
    ChargeState& c = gChargeState;
    // The meaning of a zero depends on the glow: without one it begins a charge, with one it
    // releases it. A non-zero charge without a glow is ignored.
    if (!c.glow) {
        MeleeWeapon* row = SelectedRow();
        if (charge == 0 && row && gHeroObject) StartGlow(row);
        return;
    }
    if (charge != 0) {
        c.charge = charge;
        return;
    }
    HeroStats* s = gHeroStats;
    i32 mystic = s ? s->mystic : 0;
    // Mystic 28 with a charge of 2400 gives 27 * 240 * 16384 / 7680 = 13824. Mystic 7 gives 3072
    // and is raised to the floor of 4096, which also catches the negative result of mystic 0.
    i32 power = (i32)((i64)(mystic - 1) * (c.charge / 10) * 16384 / 7680);
    if (power < 4096) power = 4096;
    c.glow->flagsA |= ofa_REMOVED;
    // The pointer is cleared right here, so the removal needs no callback.
    c.glow->onRemove = nullptr;
    c.glow = nullptr;
    // The weapon selected at release decides, even if the glow was started with another one.
    MeleeWeapon* row = SelectedRow();
    GameObject* hero = gHeroObject;
    if (row && hero) {
        // The first two weapons throw the blade. This split must match the row test in
        // wpn_MeleeAttack, which marks the swing as a slam for the rest.
        if (RowIndex(row) < 2)
            ThrowBlade(hero, row, power);
        else
            SlamRings(hero, row, power, c.charge);
    }
    c.charge = 0;
}

// --- the blade and the rings ------------------------------------------------------------------

static void Flame(GameObject* blade, const PowerArea& p)
{
    Particle* f = prt_Create(1);
    if (!f) return;
    for (int k = 0; k < 3; k++) f->pos[k] = blade->pos[k] + mth_RandScale(512) - 256;
    f->vx = (i16)(mth_RandScale(256) - 128);
    f->vy = (i16)(mth_RandScale(256) - 128);
    f->vz = (i16)(mth_RandScale(256) - 128);
    // The blade's size factor scales its flames: at 7168 the smallest is 4500 * 7168 / 16384 =
    // 1968.
    i32 size = (i32)((i64)(4500 + mth_RandScale(16384)) * p.sizeFactor / 16384);
    f->size = (i16)(size > 32767 ? 32767 : size);
    // Larger flames last longer: a size of 1968 gives a life of 39.
    f->life = (i16)(f->size / 50);
    // Rising sparks burn yellow, sinking ones red.
    int g = 96 + f->vy / 2;
    f->colour[0] = 128, f->colour[1] = (u8)g, f->colour[2] = (u8)(g / 2);
    f->sprite = gWpnBlobSprite;
}

void wpn_UpdateBlade(GameObject* blade)
{
    PowerArea& p = *wpn_PowerArea(blade);
    blade->flagsB |= ofb_VISIBLE;
    // Full brightness holds down to a life of 51 and then fades; a life of 20 gives 100.
    int b = blade->life * 5 > 255 ? 255 : blade->life * 5;
    blade->colour[0] = blade->colour[1] = blade->colour[2] = (u8)b;
    // At life 200 and speed 2048 the step is 200 before frame scaling. It drives both spin and
    // growth, so both slow down as the blade ages and brakes.
    i32 grow = frm_Scale(blade->life / 2 * blade->speed / 1024);
    blade->roll = (u16)(blade->roll + grow);
    i32 scale = blade->scale[0] + grow;
    blade->scale[0] = (u16)(scale > 65535 ? 65535 : scale < 0 ? 0 : scale);
    Flame(blade, p);
    // With a frame step of 4096 the blade loses 300 per update and stands still after seven.
    i32 speed = blade->speed - 75 * gFrameStep / 1024;
    blade->speed = (i16)(speed < 0 ? 0 : speed);

    bool armoured = false;
    if (blade->flagsA & ofa_TOUCHING) {
        int first = blade->firstContact, n = blade->contactCount;
        // The blade's contacts are one run in the shared table, and the second bound keeps the
        // loop inside it.
        for (int i = first; i < first + n && i < CONTACT_TABLE_SIZE; i++) {
            GameObject* o = gContactTable[i].other;
            if (!o) continue;
            if (o->typeMask & otm_CREATURE) {
                // Once an armoured creature has been struck, creatures later in the run are
                // spared; crates still react.
                if (armoured) continue;
                obj_ApplyHit(o, blade, nullptr, p.power, 2);
                obj_KnockBack(o, blade, nullptr, 1024);
                // Set after the hit, so the armoured creature itself takes the damage.
                if (o->typeMask & ARMOURED) armoured = true;
            } else if ((o->typeMask & PICKABLE_CRATE) == PICKABLE_CRATE && o->objectType && o->objectType->event) {
                o->objectType->event(o);
            }
        }
    }
    // Removal waits until the contacts are done, so a blade that meets a wall still strikes what
    // it touches in the same update.
    if (armoured || (blade->flagsA & ofa_BLOCKED)) blade->flagsA |= ofa_REMOVED;
}

void wpn_DrawBlade(GameObject* blade)
{
    const PowerArea& p = *wpn_PowerArea(blade);
    const u16 angles[3] = { blade->yaw, blade->pitch, blade->roll };
    i32 half = (i32)((i64)blade->scale[0] * p.sizeFactor / 4096);
    wpn_DrawWorldQuad(blade->pos, angles, gWpnShockwaveSprite, half, half, 0x508040, ADDITIVE);
    // The glow follows the power while the quad follows the size factor: at scale 4096 and power
    // 4096 it is 1024.
    u32 size = (u32)((i64)blade->scale[0] * p.power / 16384);
    scrfx_DrawGlowAt(blade->pos, size, 64, 128, 80, gfl_GLOW, 0);
}

void wpn_UpdateShock(GameObject* ring)
{
    PowerArea& p = *wpn_PowerArea(ring);
    ring->flagsB |= ofb_VISIBLE;
    // The damage is dealt once, on the first update of ring 0.
    if (p.ring != 0 || p.dealt) return;
    p.dealt = 1;
    obj_DamageArea(ring->pos, 6144, p.row ? p.row->attack : nullptr, 0x20000802, p.power, 3);
}

void wpn_DrawShock(GameObject* ring)
{
    // The cap keeps the size below from going negative.
    int life = ring->life > 96 ? 96 : ring->life;
    const u16 angles[3] = { ring->yaw, 0, (u16)(life * 32) };
    // The ring grows as its life runs out, from 0 at 96 to 3072 at the end, on top of the fixed
    // size added below.
    i32 half = (96 - life) * 32;
    // Full brightness lasts until life 32, then the ring fades out.
    int b = life * 8 > 255 ? 255 : life * 8;
    u32 colour = (u32)(b / 4) | (u32)(b / 2) << 8 | (u32)(b * 80 / 256) << 16;
    wpn_DrawWorldQuad(ring->pos, angles, gWpnShockwaveSprite, half + 2457, half + 1228, colour, ADDITIVE);
}

// --- the world quad ---------------------------------------------------------------------------

// Corner (x, z) of the quad's plane turned by roll, tilted by pitch, turned to the heading.
static void Corner(const i32 centre[3], const u16 angles[3], i32 x, i32 z, i32 out[3])
{
    int roll = angles[2], pitch = angles[1], yaw = angles[0];
    // The order matters: roll turns the quad within its own plane before the plane is tilted and
    // turned, so a rolling blade spins like a wheel. With all angles zero the quad lies flat.
    i64 rx = ((i64)x * ang_Cos(roll) - (i64)z * ang_Sin(roll)) / 4096;
    i64 rz = ((i64)x * ang_Sin(roll) + (i64)z * ang_Cos(roll)) / 4096;
    i64 py = rz * ang_Sin(pitch) / 4096;
    i64 pz = rz * ang_Cos(pitch) / 4096;
    out[0] = centre[0] + (i32)((rx * ang_Cos(yaw) - pz * ang_Sin(yaw)) / 4096);
    out[1] = centre[1] + (i32)py;
    out[2] = centre[2] + (i32)((rx * ang_Sin(yaw) + pz * ang_Cos(yaw)) / 4096);
}

void wpn_DrawWorldQuad(const i32 pos[3], const u16 angles[3], const Sprite* sprite, i32 halfWidth, i32 halfHeight,
                       u32 colour, int blend)
{
    if (!pos || !angles || !sprite) return;
    // The corners run row by row, the order in which the texture coordinates are assigned below.
    static const int kSigns[4][2] = { { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
    TexQuad q{};
    i32 sz[4];
    for (int i = 0; i < 4; i++) {
        i32 corner[3];
        Corner(pos, angles, kSigns[i][0] * halfWidth, kSigns[i][1] * halfHeight, corner);
        ScreenXY xy;
        // One corner that cannot be projected drops the whole quad.
        if (!ren_ProjectPoint(corner, 0, &xy, &sz[i])) return;
        q.xy[i] = { xy.sx, xy.sy };
    }
    i32 bucket = ren_QuadBucket(sz[0], sz[1], sz[2], sz[3]);
    if (bucket < REN_TERRAIN_NEAR || bucket > REN_FAR) return;
    int u0 = sprite->u, v0 = sprite->v, u1 = sprite->u + sprite->width, v1 = sprite->v + sprite->height;
    q.uv[0] = { (u8)u0, (u8)v0 };
    // Texture coordinates are bytes: a sprite ending at 256 would wrap to 0 and show the wrong
    // texels, so its edge stops at 255.
    q.uv[1] = { (u8)(u1 > 255 ? 255 : u1), (u8)v0 };
    q.uv[2] = { (u8)u0, (u8)(v1 > 255 ? 255 : v1) };
    q.uv[3] = { (u8)(u1 > 255 ? 255 : u1), (u8)(v1 > 255 ? 255 : v1) };
    q.clut = (u16)(sprite->clutRow * 64);
    q.page = ren_PageWord(anm_SpriteTexture(sprite), blend);
    // Red is the lowest byte: the blade's 0x508040 becomes 64, 128 and 80, the same colour as its
    // glow.
    q.r = (int)(colour & 255), q.g = (int)(colour >> 8 & 255), q.b = (int)(colour >> 16 & 255);
    ren_PushTexQuad(q, prm_FLAT_TEX_QUAD | prm_SEMI, prf_FILTER, bucket);
}
