// hero/areaspells.cpp — the area spells: meteor rain, the tornado, the shield and the earthquake,
// and the decorative falling rock they (and the volcano) drop.
#include "hero/areaspells.h"

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/forcefeedback.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/weather.h"
#include "shell/frame.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"

// Casts and runs spells built from pooled objects: each cast creates them, fills their raw area
// with the spell's own state and hangs update and draw callbacks on them, which do the rest frame
// by frame. Objects that depend on one another hold references made by spl_Remember and look them
// up with spl_Recall on each use, since the other may be gone. The shield also shares its
// strength, recharge and current sensor through the globals here and gHeroShield, and the tornado
// is reached through gSpellObject. spl_InitAreaSpells resets the shield globals, and spl_Update
// runs down the recharge.
i32 gShieldStrength;
i32 gShieldRecharge;
ObjectRef gShieldSensor;

constexpr u32 SPELL_ATTACK = 0x1000;
constexpr u32 AREA_TARGETS = 0x20002;   // creatures and draggable crates
constexpr i32 SPELL_REACH = 10240;
constexpr i32 METEOR_DROP = 32768;
constexpr i32 METEOR_SPREAD = 2048;
constexpr i32 METEOR_FLAME_HEIGHT = 18432;
constexpr int METEOR_MARK_TICKS = 32;
constexpr i32 SHIELD_RADIUS = 3481;
constexpr i32 SHIELD_HEIGHT = 2457;
// A broken shield's growth runs on to this value. From a full 4096 at 512 a frame that takes 16
// frames at 30 Hz.
constexpr i32 SHELL_GONE = 12288;
constexpr int TORNADO_LIFE = 2400;
// The tornado gains strength while its life is at least this and loses it below.
constexpr int TORNADO_GROWING = 1440;
constexpr int TORNADO_HIT_TICKS = 48;
constexpr int TORNADO_PUFFS = 16;
constexpr i32 QUAKE_RADIUS = 20480;
constexpr int ROCK_RESERVE = 48;   // falling rocks never take the last records from other effects

// Views the object's raw area as one spell's record. Nothing checks the type, so an object must be
// read with the record its cast wrote.
template <typename T>
static T* Area(GameObject* o)
{
    return reinterpret_cast<T*>(o->area.raw);
}

// Sets the previous position as well, so a newly placed object shows no movement from wherever it
// was before.
static void Place(GameObject* o, const i32 pos[3])
{
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = pos[k];
}

// Heading 0 leads towards -z and 1024 towards +x; the height is copied unchanged. Heading 1024
// with dist 10240 adds 10240 to x and nothing to z.
static void Along(const i32 from[3], int heading, i32 dist, i32 out[3])
{
    out[0] = from[0] + (i32)((i64)ang_Sin(heading) * dist / 4096);
    out[1] = from[1];
    out[2] = from[2] - (i32)((i64)ang_Cos(heading) * dist / 4096);
}

// Returns null when the search finds nothing; the casts then aim at a point SPELL_REACH ahead of
// the caster.
static GameObject* NearestCreature(const GameObject* caster, int halfAngle)
{
    return obj_FindTargets(1, caster->pos, caster->yaw, halfAngle, otm_CREATURE) > 0 ? gTargetList[0].object : nullptr;
}

static void SetSprite(GameObject* s, const char* set, const char* anim)
{
    int index = anm_FindSet(set);
    s->visual.sprite.anim.set = (i8)index;
    s->visual.sprite.anim.anim = (i8)anm_FindAnim(index, anim);
}

static void ModifySound(GameObject* o, int pitch, int volume)
{
    if (o->sound) snd_ModifyChannel(o->sound, (i16)pitch, volume, -1);
}

// The pointer is cleared so that later ModifySound and StopSound calls on this object do nothing.
static void StopSound(GameObject* o)
{
    if (o->sound) snd_StopChannel(o->sound);
    o->sound = nullptr;
}

// The contacts of this frame, straight from the contact table (more than the target list keeps).
static int Contacts(const GameObject* o, GameObject** out, int most)
{
    // Without the touching flag the contact range is not read at all.
    if (!(o->flagsA & ofa_TOUCHING)) return 0;
    int first = o->firstContact, n = 0;
    for (int i = first; i < first + o->contactCount && i < CONTACT_TABLE_SIZE && n < most; i++)
        if (gContactTable[i].other) out[n++] = gContactTable[i].other;
    return n;
}

void spl_InitAreaSpells()
{
    // The shell keeps its shield word (gHeroShield) and casts a shield still up again on the new map.
    gShieldStrength = 0;
    gShieldRecharge = 0;
    // With an empty reference no older sensor counts as current, so none can write its strength
    // back.
    gShieldSensor = ObjectRef{};
}

void spl_Update()
{
    // Counts one per call whatever the frame step, and only with no shield up. A value at or above
    // SHIELD_REFUSE_LIMIT is not counted down here.
    if (!gShieldStrength && gShieldRecharge > 0 && gShieldRecharge < SHIELD_REFUSE_LIMIT) gShieldRecharge--;
}

// --- meteor rain ------------------------------------------------------------------------------

void spl_CastMeteorRain(GameObject* caster, int headingOffset)
{
    if (!caster) return;
    int I = spl_Intelligence();
    gSpellsCast |= spc_METEOR;
    GameObject* target = NearestCreature(caster, METEOR_HALF_ANGLE);
    i32 point[3];
    if (target)
        for (int k = 0; k < 3; k++) point[k] = target->pos[k];
    else
        Along(caster->pos, caster->yaw + headingOffset, SPELL_REACH, point);

    // Intelligence 0 gives 2 meteors, 40 gives 7. The last one made becomes the main meteor below,
    // even if the pool runs out early.
    int n = I / 8 + 2;
    GameObject* last = nullptr;
    for (int k = 0; k < n; k++) {
        GameObject* r = obj_Create(okd_SPRITE);
        if (!r) break;
        last = r;
        SetSprite(r, "ROCK", "ROCK");
        r->flagsA = (r->flagsA & ~ofa_TERRAIN) | 0x2160;   // shadow, rolled, flat lit
        spl_SetColour(r, 0x01808080);
        r->range = 0;
        r->behave = spl_UpdateMeteor;
        r->draw = spl_DrawMeteorGlow;
        MeteorArea* a = Area<MeteorArea>(r);
        *a = MeteorArea{};
        a->target = spl_Remember(target);
        for (int c = 0; c < 3; c++) a->point[c] = point[c];
        // A negative marker means a small companion stone; the main meteor stores the caster's
        // intelligence here instead. The update and landing code tell them apart by the sign.
        a->marker = -1;
        // Each stone gets its own slice of the circle plus at most half a slice of jitter, so no
        // two share a heading. With 7 stones the slices are 585 units and the jitter is 0..291.
        r->yaw = (u16)((k * 4096 / n + mth_RandBelow(4096 / (2 * n))) & 4095);
        i32 at[3];
        Along(point, r->yaw, METEOR_SPREAD, at);
        // Companions start 40960 to 65535 above the aim point, higher than the main meteor's
        // 32768, with the same fall speed and gravity.
        at[1] = point[1] + 40960 + mth_RandBelow(24576);
        Place(r, at);
        r->spin = (i16)(mth_RandBelow(512) - 256);
        r->gravity = 1024;
        r->fallSpeed = 2048;
        // Companion scale runs from 64 at intelligence 0 to 192 at 40.
        r->scale[0] = r->scale[1] = (u16)(I * 128 / 40 + 64);
    }
    if (last) {
        // The main meteor falls straight onto the aim point and is larger: scale 256 at
        // intelligence 0, 512 at 40.
        MeteorArea* a = Area<MeteorArea>(last);
        i32 at[3] = { point[0], point[1] + METEOR_DROP, point[2] };
        Place(last, at);
        a->marker = I;
        last->scale[0] = last->scale[1] = (u16)(I * 256 / 40 + 256);
        last->flagsA |= ofa_SOUND;
        spl_PlayAt("METEORRAIN", 4096, -1, sndf_3D, last->pos, last);
    }
    rmb_Play(rmb_FindEffect("QUAKE"), 4096, 4096);
}

// Leaves one explosion sprite, a third of the meteor's size, where the meteor is now. Called on
// successive frames, this forms the trail.
static void MeteorFlame(const GameObject* r)
{
    GameObject* s = obj_Create(okd_SPRITE);
    if (!s) return;
    Place(s, r->pos);
    s->flagsA = (s->flagsA & ~(ofa_GROUND | ofa_TERRAIN)) | ofa_ROLL | ofa_SEMI;
    s->range = 0;
    s->visual.sprite.anim.set = (i8)gExplosionSet;
    s->visual.sprite.anim.anim = (i8)anm_FindAnim(gExplosionSet, "EXPLO");
    s->visual.sprite.anim.speed = 16;
    s->scale[0] = s->scale[1] = (u16)(r->scale[0] / 3);
    s->roll = (u16)mth_RandBelow(4096);
}

// Puts the warning mark at the aim point's x and z, not the meteor's, at the ground height the
// caller passes in.
static void MeteorMark(const MeteorArea* a, i32 ground)
{
    GameObject* m = obj_Create(okd_EFFECT);
    if (!m) return;
    i32 at[3] = { a->point[0], ground, a->point[2] };
    Place(m, at);
    m->range = 0;
    m->life = 2 * METEOR_MARK_TICKS;
    m->behave = spl_UpdateMeteorMark;
    m->draw = spl_DrawMeteorMark;
}

// Moves the aim point and the meteor sideways with the target; the height is left to the fall. The
// main meteor stays right above the target, while companions keep their 2048 offset along their
// own yaw.
static void FollowTarget(GameObject* r, MeteorArea* a)
{
    GameObject* t = spl_Recall(&a->target);
    if (!t) return;
    i32 dx = t->pos[0] - a->point[0], dz = t->pos[2] - a->point[2];
    // The distance is measured from the aim point as last updated, so a target may wander any
    // distance in small steps, but a jump of more than 2048 on either axis loses it. The meteor
    // then keeps its last aim.
    if (dx > METEOR_SPREAD || dx < -METEOR_SPREAD || dz > METEOR_SPREAD || dz < -METEOR_SPREAD) {
        a->target = ObjectRef{};   // too far: let go
        return;
    }
    a->point[0] = t->pos[0];
    a->point[2] = t->pos[2];
    if (a->marker >= 0) {
        r->pos[0] = t->pos[0];
        r->pos[2] = t->pos[2];
    } else {
        i32 at[3];
        Along(t->pos, r->yaw, METEOR_SPREAD, at);
        r->pos[0] = at[0];
        r->pos[2] = at[2];
    }
}

// Makes one rock piece and leaves speed, fall speed and gravity to the caller. Nonzero heat adds
// the glow callback. Returns null when no object can be created.
static GameObject* Debris(const GameObject* from, u16 scale, int heat)
{
    GameObject* d = obj_Create(okd_SPRITE);
    if (!d) return nullptr;
    Place(d, from->pos);
    // The parent may already have sunk below the ground when it breaks, so the piece starts no
    // lower than ground level.
    d->pos[1] = d->prevPos[1] = from->pos[1] > from->ground ? from->pos[1] : from->ground;
    SetSprite(d, "ROCK", "ROCK");
    d->flagsA = (d->flagsA & ~ofa_TERRAIN) | ofa_GRAVITY | ofa_ROLL | 0x20;
    d->range = 0;
    d->scale[0] = d->scale[1] = scale;
    d->yaw = (u16)mth_RandBelow(4096);
    d->roll = (u16)mth_RandBelow(4096);
    d->spin = (i16)(mth_RandBelow(1024) - 512);
    spl_SetColour(d, 0x01808080);
    d->behave = spl_UpdateDebris;
    if (heat) d->draw = spl_DrawDebrisGlow;
    Area<DebrisArea>(d)->heat = heat;
    Area<DebrisArea>(d)->landed = 0;
    return d;
}

// Replaces the meteor with a flash, explosion sprites, hot debris and sparks. Both kinds of meteor
// come through here; the marker decides how much of each they give.
static void MeteorLands(GameObject* r, MeteorArea* a)
{
    int scale = r->scale[0];
    if (Glow* g = glw_Create(r->pos, (u16)scale, 0, 0)) {
        g->life = 1024;
        g->lifeRate = 64;
        g->colour[0] = g->colour[1] = g->colour[2] = 255;
        g->blend = 1;
    }
    wth_ShakeScreen(scale / 32, scale / 32);
    bool big = a->marker >= 0;
    // Only the main meteor does damage. Its radius grows from 2048 at intelligence 0 to 6144 at
    // 40.
    if (big) obj_DamageArea(r->pos, a->marker * 4096 / 40 + 2048, gSpellAssets.meteor, AREA_TARGETS, 4096, 0x20000003);
    // The object is only flagged for removal here; its position and scale are still read below.
    r->flagsA |= ofa_REMOVED;
    for (int i = 0; i < (big ? 8 : 3); i++) {
        GameObject* s = obj_Create(okd_SPRITE);
        if (!s) break;
        Place(s, r->pos);
        s->flagsA = (s->flagsA & ~(ofa_GROUND | ofa_TERRAIN)) | ofa_ROLL | ofa_SEMI;
        s->range = 0;
        s->visual.sprite.anim.set = (i8)gExplosionSet;
        s->visual.sprite.anim.anim = (i8)anm_FindAnim(gExplosionSet, "EXPLO");
        s->visual.sprite.anim.speed = (i16)(16 + mth_RandBelow(8));
        s->scale[0] = s->scale[1] = (u16)(scale / 2 + mth_RandBelow(scale / 2 + 1));
        s->roll = (u16)mth_RandBelow(4096);
        s->yaw = (u16)mth_RandBelow(4096);
        s->speed = (i16)mth_RandBelow(64);
        s->fallSpeed = (i16) - (32 + mth_RandBelow(96));   // rising
    }
    // A companion's marker of -1 divides to 0, giving 3 pieces; a main meteor at intelligence 40
    // gives 40 / 6 + 3 = 9.
    int pieces = a->marker / 6 + 3;
    for (int i = 0; i < pieces; i++) {
        GameObject* d = Debris(r, (u16)(scale / 4 + mth_RandBelow(scale / 4 + 1)), 4096);
        if (!d) break;
        d->gravity = 1024;
        d->speed = (i16)(128 + mth_RandBelow(256));
        d->fallSpeed = (i16) - (8192 + mth_RandBelow(8192));
    }
    // The spark count is 16 for a main meteor at intelligence 40 and 4 for a companion, whose -8 /
    // 40 truncates to 0.
    spl_Sparks(r->pos, (a->marker * 8 / 40 + 3) * 3 / 2, 0x010080FF);
    spl_PlayAt("EXPLO01", 4096, 80, sndf_3D, r->pos, nullptr);
    if (r->gravity > 700) spl_PlayAt("CRUMBLE", 1024, 80, sndf_3D, r->pos, nullptr);
}

void spl_UpdateMeteor(GameObject* r)
{
    MeteorArea* a = Area<MeteorArea>(r);
    // Landing is tested before anything else, so a meteor already in the ground is not moved with
    // its target or given another flame.
    if (r->pos[1] <= r->ground) {
        MeteorLands(r, a);
        return;
    }
    FollowTarget(r, a);
    if (a->marker < 0) return;
    // Flames cost an object each, so they are made only within METEOR_FLAME_HEIGHT above or below
    // the camera.
    i32 camera = gCameraFocus[1] + gCameraHeight, dy = r->pos[1] - camera;
    if (dy < METEOR_FLAME_HEIGHT && dy > -METEOR_FLAME_HEIGHT) MeteorFlame(r);
    a->markTimer -= frm_Ticks();
    if (a->markTimer <= 0) {
        // Adding the interval instead of setting it carries over any overshoot. At 16 ticks a
        // frame there is a mark every second frame, and the first comes at once because the timer
        // starts at 0.
        a->markTimer += METEOR_MARK_TICKS;
        MeteorMark(a, r->ground);
    }
}

void spl_DrawMeteorGlow(GameObject* r) { scrfx_DrawGlowAt(r->pos, (u32)r->scale[0] * 2, 255, 160, 64, gfl_GLOW, 0); }

void spl_UpdateMeteorMark(GameObject* m) { m->flagsB |= ofb_VISIBLE; }

void spl_DrawMeteorMark(GameObject* m)
{
    // Brightness follows the remaining life: a new mark has life 64, which gives 128 in the low
    // colour byte and 32 in the next, and both sink to 0.
    int level = m->life * 2 > 255 ? 255 : m->life * 2;
    u32 colour = (u32)level | (u32)(level / 4) << 8;
    for (int k = 0; k < 2; k++) {
        const u16 angles[3] = { (u16)(k * 1024), 0, 0 };
        scrfx_DrawRing(m->pos, angles, gSpellAssets.shockWave, 0, 0, 2048, 0, colour, colour, 4, 1);
    }
}

void spl_UpdateDebris(GameObject* d)
{
    DebrisArea* a = Area<DebrisArea>(d);
    if (a->heat > 0) {
        // Pieces from a meteor start at 4096 and take 256 frames at 30 Hz to cool.
        a->heat -= frm_Scale(16);
        if (a->heat < 0) a->heat = 0;
    }
    // A piece is thrown up from ground level, so height alone would count it as landed on its
    // first frame; a negative fall speed means it is still rising.
    if (d->pos[1] > d->ground || d->fallSpeed < 0) return;
    if (!a->landed) {
        a->landed = 1;
        // Endless pieces get a limited life at first contact so they do not hold pool records for
        // good. A life set by the creator is kept.
        if (d->life == LIFE_ENDLESS) d->life = 480;
    }
    d->spin = 0;
    // Friction: a piece sliding at 256 stops after 8 frames at 30 Hz.
    i32 v = d->speed - frm_Scale(32);
    d->speed = (i16)(v < 0 ? 0 : v);
}

void spl_DrawDebrisGlow(GameObject* d)
{
    int heat = Area<DebrisArea>(d)->heat;
    // Both colour parts shrink with the heat: 2048 gives 128 and 16. Cold pieces draw no glow.
    if (heat > 0) scrfx_DrawGlowAt(d->pos, (u32)d->scale[0], heat >> 4, heat >> 7, 0, gfl_GLOW, 0);
}

// --- the falling rock -------------------------------------------------------------------------

GameObject* spl_CreateFallingRock(const i32 pos[3])
{
    if (!pos || OBJECT_POOL_SIZE - gLiveCount <= ROCK_RESERVE) return nullptr;
    GameObject* r = obj_Create(okd_SPRITE);
    if (!r) return nullptr;
    SetSprite(r, "ROCK", "ROCK");
    r->flagsA |= 0x202101;   // gravity, rolled, shadow, blinks out at its end
    r->range = 0;
    r->spin = (i16)(mth_RandBelow(1024) - 512);
    r->roll = (u16)mth_RandBelow(4096);
    i32 distance = mth_RandBelow(15360), at[3];
    Along(pos, mth_RandBelow(4096), distance, at);
    at[1] = pos[1] + 24576;
    Place(r, at);
    // Rocks landing farther out are larger: distance 0 gives 128, 10240 gives 384, and the
    // farthest, 15359, gives 511.
    r->scale[0] = r->scale[1] = (u16)(384 - (10240 - distance) / 40);
    r->gravity = 1024;
    r->fallSpeed = 1024;
    r->life = (u16)(960 + mth_RandBelow(480));
    r->behave = spl_UpdateFallingRock;
    return r;
}

// Does nothing until the rock reaches the ground, then swaps it for up to two cold pieces of a
// quarter to half its scale.
void spl_UpdateFallingRock(GameObject* r)
{
    if (r->pos[1] > r->ground) return;
    r->flagsA |= ofa_REMOVED;
    for (int i = 0; i < 2; i++) {
        int scale = r->scale[0] / 4 + mth_RandBelow(r->scale[0] / 4 + 1);
        GameObject* d = Debris(r, (u16)scale, 0);
        if (!d) return;
        d->speed = (i16)mth_RandBelow(256);
        // Launch speed and gravity both grow with the piece's scale. Scale 96 rises at 2880 to
        // 5760 under gravity 384.
        d->fallSpeed = mth_ClampS16Sym(-(scale * (30 + mth_RandBelow(31))));
        d->gravity = mth_ClampS16Sym(4 * scale);
        // With its own life set, the piece is not given the 480 that spl_UpdateDebris gives
        // endless ones.
        d->life = (u16)(1024 + mth_RandBelow(1024));
    }
}

// --- tornado ----------------------------------------------------------------------------------

void spl_CastTornado(GameObject* caster, int headingOffset)
{
    if (!caster) return;
    // An earlier tornado is cut short before the new one takes over gSpellObject; its creatureId,
    // which holds strength, is set to TORNADO_FADE.
    if (GameObject* old = gSpellObject; old && old->life > TORNADO_CUT_LIFE && old->life != LIFE_ENDLESS) {
        old->life = TORNADO_CUT_LIFE;
        old->creatureId = TORNADO_FADE;
    }
    int I = spl_Intelligence();
    GameObject* t = obj_Create(okd_ANIMATED);
    if (!t) return;
    gSpellObject = t;
    gSpellsCast |= spc_TORNADO;
    i32 at[3];
    if (GameObject* target = NearestCreature(caster, METEOR_HALF_ANGLE)) {
        for (int k = 0; k < 3; k++) at[k] = target->pos[k];
    } else {
        Along(caster->pos, caster->yaw + headingOffset, SPELL_REACH, at);
        at[1] += 1024;
    }
    Place(t, at);
    TornadoArea* a = Area<TornadoArea>(t);
    *a = TornadoArea{};
    a->intelligence = I;
    for (int k = 0; k < 3; k++) a->centre[k] = at[k];
    t->flagsA = (t->flagsA & ~(ofa_GRAVITY | ofa_GROUND | ofa_TERRAIN)) | ofa_CONTACTS | ofa_LIGHTMODE | ofa_SOUND;
    spl_SetColour(t, 0x0080FF80);
    t->typeMask |= SPELL_ATTACK;
    t->contactMask = AREA_TARGETS;
    t->flagsB |= ofb_TWOSIDED | ofb_MODELSHADOW;
    // Intelligence 0 gives size 8192, radius 2730 and height 6144; 40 gives 14336, 4778 and 10752.
    i32 size = I * 6144 / 40 + 8192;
    t->radius = (u16)(size / 3);
    t->height = (u16)(size * 75 / 100);
    int set = ren_FindAnimSet("TWISTER");
    t->visual.animated.model = (i8)set;
    t->visual.animated.requestedAnim = (i8)ren_FindAnim(set, "TWISTER_TWIST");
    t->visual.animated.animSpeed = 16;
    t->range = 0;
    t->life = TORNADO_LIFE;
    t->creatureId = 0;   // the strength
    t->behave = spl_UpdateTornado;
    t->draw = spl_DrawTornado;
    // Clears gSpellObject when the tornado is removed, so the global does not keep pointing at a
    // dead record.
    t->onRemove = spl_ForgetTornado;

    for (int k = 0; k < TORNADO_LEAVES; k++) {
        GameObject* leaf = obj_Create(okd_SPRITE);
        if (!leaf) break;
        SetSprite(leaf, "LEAF", "BUCHE");
        leaf->flagsA = (leaf->flagsA & ~0x25401u) | 0x202000;
        leaf->scale[0] = leaf->scale[1] = (u16)(128 + mth_RandBelow(255));
        leaf->yaw = (u16)mth_RandBelow(4096);
        leaf->pitch = (u16)mth_RandBelow(4096);
        leaf->range = 0;
        // Leaves get up to 14 less life than the tornado they circle.
        leaf->life = (u16)(t->life - mth_RandBelow(15));
        leaf->behave = spl_UpdateLeaf;
        LeafArea* l = Area<LeafArea>(leaf);
        *l = LeafArea{};
        l->tornado = spl_Remember(t);
        // Each further leaf circles 512 wider, an eighth of a turn on and higher up, so together
        // they trace a widening funnel.
        l->radius = 1024 + k * 512;
        l->angle = k * 512;
        l->rise = 512 + k * t->height / TORNADO_LEAVES;
        Place(leaf, at);
    }
    spl_PlayAt("TORNADO", 2048, 0, sndf_3D, t->pos, t);
}

void spl_ForgetTornado(GameObject* t)
{
    // A replaced tornado may be removed after its successor was cast; the test keeps it from
    // clearing the successor's entry.
    if (gSpellObject == t) gSpellObject = nullptr;
}

// Acts on one touched object. Damage and switch events come only on hit frames, while turning and
// lifting happen on every frame of contact.
static void Whirl(GameObject* t, TornadoArea* a, GameObject* o, bool hit)
{
    if (hit && !(o->flagsC & ofc_NOVORTEX)) obj_ApplyHit(o, nullptr, gSpellAssets.vortex, 4096, 2);
    // The hit just applied may have removed the object, so it is checked before being touched
    // again.
    if (o->kind == 0 || (o->flagsA & ofa_REMOVED)) return;
    // Crates and switches are not lifted; on a hit frame they only run their type's event.
    if ((o->typeMask & (otm_DRAGGABLE | otm_SWITCH)) && o->objectType && !(o->typeMask & otm_CREATURE)) {
        if (hit && o->objectType->event) o->objectType->event(o);
        return;
    }
    if (o->flagsA & ofa_HIDDEN) return;
    // Higher intelligence turns the victim more slowly: 512 units a frame at 0, 256 at 40.
    o->yaw = (u16)((o->yaw + frm_Scale(512 - a->intelligence * 256 / 40)) & 4095);
    // A fresh victim is held for 96; one already held gains this frame's ticks, up to 32767. An
    // endless hold is left alone.
    i32 hold = o->holdTimer ? o->holdTimer + frm_Ticks() : 96;
    if (o->holdTimer != LIFE_ENDLESS) o->holdTimer = (u16)(hold > 32767 ? 32767 : hold);
    i32 top = t->pos[1] + t->height;
    // Climbs a sixteenth of the remaining height per call, so the rise slows near the top: 1600 to
    // go moves it 100, and under 16 it stops.
    o->pos[1] += (top - o->pos[1]) / 16;
    // At most 16 puffs are made between two hit frames, which limits the objects a crowd of
    // victims can use up.
    if (a->puffs < TORNADO_PUFFS) {
        a->puffs++;
        obj_CreateSmokePuff(o->pos, 256, 256);
    }
}

void spl_UpdateTornado(GameObject* t)
{
    TornadoArea* a = Area<TornadoArea>(t);
    // For a tornado creatureId holds strength, 0..4096; the draw callback and the leaves read it
    // too. At 64 a frame it takes 64 frames at 30 Hz to build up fully.
    i32 strength = t->creatureId;
    if (t->life >= TORNADO_GROWING) {
        strength += frm_Scale(64);
        if (strength > 4096) strength = 4096;
    } else {
        strength -= frm_Scale(64);
    }
    if (strength <= 0) {
        // The spent tornado is not removed here. It stays without callbacks, contacts or sound,
        // and leaves that still find it read strength 0.
        t->creatureId = 0;
        t->behave = nullptr;
        t->draw = nullptr;
        t->flagsA &= ~ofa_CONTACTS;
        StopSound(t);
        return;
    }
    t->creatureId = (u16)strength;
    // Below an eighth of full strength the tornado touches nothing.
    if (strength < 512)
        t->flagsA &= ~ofa_CONTACTS;
    else
        t->flagsA |= ofa_CONTACTS;
    ModifySound(t, strength + 2048, strength / 32);

    a->angle = (a->angle + frm_Scale(strength * 128 / 4096)) & 4095;
    // The path round the centre widens by 12 a frame until it passes 8192. At full strength the
    // angle gains 128 a frame, so one circuit takes 32 frames.
    if (a->spiral < 8192) a->spiral += frm_Scale(12);
    t->pos[0] = a->centre[0] + (i32)((i64)ang_Sin(a->angle) * a->spiral / 4096);
    t->pos[2] = a->centre[2] - (i32)((i64)ang_Cos(a->angle) * a->spiral / 4096);

    a->hitTimer -= frm_Ticks();
    // Hits come every 48 ticks, every third frame at 30 Hz. The timer starts at 0, so the first
    // update already counts as one.
    bool hit = a->hitTimer <= 0;
    GameObject* touched[CONTACT_TABLE_SIZE];
    int n = Contacts(t, touched, CONTACT_TABLE_SIZE);
    for (int i = 0; i < n; i++) Whirl(t, a, touched[i], hit);
    if (hit) {
        a->hitTimer = TORNADO_HIT_TICKS;
        a->puffs = 0;
    }
}

void spl_DrawTornado(GameObject* t) { t->fade = (i16)(t->creatureId / 4); }

void spl_UpdateLeaf(GameObject* leaf)
{
    LeafArea* l = Area<LeafArea>(leaf);
    GameObject* t = spl_Recall(&l->tornado);
    if (!t) {
        leaf->flagsA |= ofa_REMOVED;
        return;
    }
    i32 strength = t->creatureId;
    // Inner leaves circle faster: at full strength radius 1024 turns 640 units a frame and radius
    // 3072 turns 384.
    l->angle = (l->angle + frm_Scale((6144 - l->radius) * strength / 32768)) & 4095;
    leaf->yaw = (u16)((leaf->yaw + frm_Scale(64)) & 4095);
    leaf->roll = (u16)((leaf->roll + frm_Scale(96)) & 4095);
    leaf->pos[0] = t->pos[0] + (i32)((i64)ang_Sin(l->angle) * l->radius / 4096);
    // Height scales with strength, so the leaves rise as the tornado builds and sink as it fades.
    leaf->pos[1] = t->pos[1] + (i32)((i64)l->rise * strength / 4096);
    leaf->pos[2] = t->pos[2] - (i32)((i64)ang_Cos(l->angle) * l->radius / 4096);
}

// --- shield -----------------------------------------------------------------------------------

static GameObject* Shell(GameObject* sensor, u32 number)
{
    GameObject* s = obj_Create(okd_RIGID);
    if (!s) return nullptr;
    s->visual.rigid.model = (i16)ren_FindModel("OSHIELD");
    s->flagsA = (s->flagsA & ~(ofa_GRAVITY | ofa_GROUND | ofa_TERRAIN)) | 0x4000060;
    s->flagsB |= ofb_TWOSIDED;
    s->range = 0;
    Place(s, sensor->pos);
    s->behave = spl_UpdateShieldShell;
    s->draw = spl_DrawShieldShell;
    ShellArea* a = Area<ShellArea>(s);
    *a = ShellArea{};
    a->sensor = spl_Remember(sensor);
    a->number = number;
    // Numbers 1 and 2 start half a turn apart, so the two shells pulse in opposition. The number
    // also serves as the shell's bit in shellsGone.
    a->phase = (int)number * 2048;
    s->scale[0] = s->scale[1] = s->scale[2] = 0;
    return s;
}

void spl_CastShield(GameObject* caster, int)
{
    // A cast is refused until the old strength, the shell's word and the recharge are all zero, so
    // two shields never share the globals.
    if (!caster || gShieldStrength || gHeroShield || gShieldRecharge || gLiveCount >= SHIELD_OBJECT_LIMIT) return;
    GameObject* s = obj_Create(okd_SENSOR);
    if (!s) return;
    int I = spl_Intelligence();
    s->flagsA = (s->flagsA & ~(ofa_GRAVITY | ofa_GROUND | ofa_TERRAIN)) | ofa_CUTSCENE | ofa_CONTACTS;
    s->typeMask = SPELL_ATTACK;
    s->radius = SHIELD_RADIUS;
    s->height = 5120;
    s->contactMask = AREA_TARGETS;
    s->range = 0;
    s->behave = spl_UpdateShield;
    i32 at[3] = { caster->pos[0], caster->pos[1] + SHIELD_HEIGHT, caster->pos[2] };
    Place(s, at);
    // Strength is 100 at intelligence 0 and 500 at 40.
    i32 strength = I * 400 / 40 + 100;
    gShieldStrength = strength;
    gHeroShield = (u32)strength;
    s->hitPoints = (u16)strength;
    ShieldArea* a = Area<ShieldArea>(s);
    *a = ShieldArea{};
    a->caster = spl_Remember(caster);
    a->level = gHeroStats ? gHeroStats->level : 0;
    a->up = 1;
    // From here on this sensor is the current one, the only one allowed to write the shared
    // strength.
    gShieldSensor = spl_Remember(s);
    s->flagsA |= ofa_SOUND;
    spl_PlayAt("SHIELDLOOP", 4096, 0, sndf_AT_LISTENER, s->pos, s);
    // A shell that could not be made counts as gone, so the sensor is not kept for ever.
    for (u32 number = 1; number <= 2; number++)
        if (!Shell(s, number)) a->shellsGone |= number;
    gSpellsCast |= spc_SHIELD;
    spl_PlayAt("SHIELD", 4096, -1, sndf_AT_LISTENER, caster->pos, nullptr);
}

// Ends protection but keeps the sensor alive, because the shells still read its growth for their
// fade.
static void ShieldBreaks(GameObject* s, ShieldArea* a)
{
    a->up = 0;
    s->flagsA &= ~(ofa_CONTACTS | ofa_TOUCHING);
    StopSound(s);
    for (int i = 0; i < 64; i++) {
        Particle* p = prt_Create(1);
        if (!p) break;
        for (int k = 0; k < 3; k++) p->pos[k] = s->pos[k];
        int heading = mth_RandBelow(4096);
        // Sine and cosine over 8 give each star the same sideways speed of about 512, so they
        // spread as a ring.
        p->vx = (i16)(ang_Sin(heading) / 8);
        p->vy = (i16)(mth_RandBelow(512) - 256);
        p->vz = (i16)(-ang_Cos(heading) / 8);
        p->life = (i16)(512 + mth_RandBelow(512));
        p->sprite = gSpellAssets.dustStar;
        p->colour[0] = 128, p->colour[1] = 160, p->colour[2] = 255;
    }
}

void spl_UpdateShield(GameObject* s)
{
    ShieldArea* a = Area<ShieldArea>(s);
    // Only the sensor of the shield last cast holds the strength; the spell key switches the shield
    // off through the shell's word.
    bool current = gShieldSensor.object == s && gShieldSensor.serial == s->serial;
    // A sensor that was replaced or switched off gets strength 0, which makes it break further
    // down in this same call.
    i32 strength = current && gHeroShield ? gShieldStrength : 0;
    if (a->up && strength > 0) {
        // If the caster is gone the shield stays where it last was.
        if (GameObject* c = spl_Recall(&a->caster)) {
            i32 at[3] = { c->pos[0], c->pos[1] + SHIELD_HEIGHT, c->pos[2] };
            for (int k = 0; k < 3; k++) s->pos[k] = at[k];
        }
        GameObject* touched[CONTACT_TABLE_SIZE];
        int n = Contacts(s, touched, CONTACT_TABLE_SIZE);
        for (int i = 0; i < n && strength > 0; i++) {
            spl_Sparks(touched[i]->pos, a->level + 4, 0x01FF4080);
            a->flash = 4096;
            // Each contact triggers one area hit, and its return value is taken off the strength.
            // The loop stops as soon as nothing is left.
            strength -= obj_DamageArea(s->pos, SHIELD_RADIUS, gSpellAssets.shield, AREA_TARGETS, 4096, 0x8000003);
            if (strength <= 0) {
                strength = 0;
                // Set only when hits wear the shield down, not when it is switched off.
                gShieldRecharge = SHIELD_BROKEN;
            }
            spl_PlayAt("SHIELD", 4096, -1, sndf_3D, s->pos, nullptr);
        }
        s->hitPoints = (u16)strength;
    }
    if (a->up && strength <= 0) ShieldBreaks(s, a);
    // An older sensor still fading must not overwrite the strength of a newer shield.
    if (current) {
        gShieldStrength = strength;
        gHeroShield = (u32)strength;
    }

    a->flash -= frm_Scale(512);
    if (a->flash < 0) a->flash = 0;
    if (a->up) {
        a->growth += frm_Scale(1024);
        if (a->growth > 4096) a->growth = 4096;
        ModifySound(s, 4096, a->growth / 32);
        // Full growth gives 96 and a fresh flash adds 159, so the sum peaks at 255. The flash
        // fades within 8 frames at 30 Hz.
        int glow = a->growth * 96 / 4096 + a->flash * 159 / 4096;
        s->colour[0] = (u8)(glow / 2), s->colour[1] = (u8)(glow * 3 / 4), s->colour[2] = (u8)glow;
        return;
    }
    a->growth += frm_Scale(512);
    if (a->growth > SHELL_GONE) a->growth = SHELL_GONE;
    // Bits 1 and 2 are set as each shell goes. The sensor waits for both, since a shell reads its
    // state through it.
    if ((a->shellsGone & 3) == 3) {
        s->flagsA |= ofa_REMOVED;
        if (current) gShieldSensor = ObjectRef{};
        // Replaces whatever recharge stood here; the next cast waits for it to reach zero.
        gShieldRecharge = 2;
    }
}

void spl_UpdateShieldShell(GameObject* shell)
{
    ShellArea* a = Area<ShellArea>(shell);
    GameObject* s = spl_Recall(&a->sensor);
    if (!s) {
        shell->flagsA |= ofa_REMOVED;
        return;
    }
    Place(shell, s->pos);
    const ShieldArea* sa = Area<ShieldArea>(s);
    // After the break a shell lasts until growth reaches SHELL_GONE, then reports its bit so the
    // sensor can go too.
    if (!sa->up && sa->growth >= SHELL_GONE) {
        Area<ShieldArea>(s)->shellsGone |= a->number;
        shell->flagsA |= ofa_REMOVED;
    }
}

void spl_DrawShieldShell(GameObject* shell)
{
    ShellArea* a = Area<ShellArea>(shell);
    GameObject* s = spl_Recall(&a->sensor);
    if (!s) return;
    const ShieldArea* sa = Area<ShieldArea>(s);
    i32 growth = sa->growth;
    if (sa->up) {
        for (int k = 0; k < 3; k++) shell->colour[k] = s->colour[k];
        shell->yaw = (u16)mth_RandBelow(4096);
        a->phase = (a->phase + frm_Scale(256)) & 4095;
        // Width swings by 75 around 750 and height by 75 around 850, a quarter turn apart: at full
        // growth phase 0 gives 750 by 925, phase 1024 gives 825 by 850.
        i32 across = (750 + 75 * ang_Sin(a->phase) / 4096) * growth / 4096;
        i32 up = (850 + 75 * ang_Cos(a->phase) / 4096) * growth / 4096;
        shell->scale[0] = shell->scale[2] = (u16)across;
        shell->scale[1] = (u16)up;
        return;
    }
    // A broken shell is at its brightest, 192, at growth 4096, and drops through 96 at 8192 to 0
    // at 12288. One broken before it was fully grown brightens first.
    i32 bright = growth < 4096 ? growth * 192 / 4096 : (SHELL_GONE - growth) * 192 / 8192;
    if (bright < 0) bright = 0;
    shell->colour[0] = shell->colour[1] = shell->colour[2] = (u8)bright;
}

// --- earthquake -------------------------------------------------------------------------------

void spl_CastEarthquake(GameObject* caster, int)
{
    if (!caster) return;
    int I = spl_Intelligence();
    // One wave at intelligence 0, nine at 40. The cast is dropped whole if the pool cannot hold
    // them all.
    int waves = I * 8 / 40 + 1;
    if (gLiveCount > OBJECT_POOL_SIZE - waves) return;
    gSpellsCast |= spc_EARTHQUAKE;
    for (int k = 0; k < waves; k++) {
        GameObject* w = obj_Create(okd_EFFECT);
        if (!w) break;
        Place(w, caster->pos);
        w->life = QUAKE_WAVE_LIFE;
        w->pitch = 0;
        w->range = 0;
        w->behave = spl_UpdateQuakeWave;
        w->draw = spl_DrawQuakeWave;
        // Waves come in threes: the delays run 0, 96, 192, then 216, 312, 408, then 432, so a new
        // group starts 24 after the last wave of the one before.
        w->sleepTimer = (u16)(96 * k - 72 * (k / 3));
        QuakeWaveArea* a = Area<QuakeWaveArea>(w);
        *a = QuakeWaveArea{};
        a->intelligence = I;
        a->strength = I;
        a->speed = I / 4;
        a->counter = -k;
        a->height = k < 3 ? (k + 2) * 64 : 256;
        a->side = k & 1;
    }
    cam_Shake(I * 1536 / 40 + 512, I * 1536 / 40 + 512, 100);
    if (GameObject* s = obj_Create(okd_EFFECT)) {
        Place(s, caster->pos);
        s->range = 0;
        s->life = (u16)(I * 144 / 40 + 1200);
        s->flagsA |= ofa_SOUND;
        s->behave = spl_UpdateQuakeSound;
        Area<QuakeSoundArea>(s)->volume = 0;
        spl_PlayAt("EARTHQUAKE", 2048, 0, sndf_3D, s->pos, s);
    }
}

void spl_UpdateQuakeSound(GameObject* s)
{
    i32& v = Area<QuakeSoundArea>(s)->volume;
    // Volume climbs over 16 frames at 30 Hz, then follows life * 4 once life drops below 1024.
    // That starts at 4092, so there is no audible jump from 4096.
    if (s->life >= 1024) {
        v += frm_Scale(256);
        if (v > 4096) v = 4096;
    } else {
        v = s->life * 4;
    }
    ModifySound(s, 2048, v / 32);
}

void spl_UpdateQuakeWave(GameObject* w)
{
    w->flagsB |= ofb_VISIBLE;
    QuakeWaveArea* a = Area<QuakeWaveArea>(w);
    int I = a->intelligence;
    // Waves after the first start with a negative counter, so their first update only drops a
    // rock; damage begins with the second.
    if (a->counter >= 0) {
        // The ring's speed gains 224 a frame at intelligence 0 and 104 at 40.
        a->speed += frm_Scale((500 - I * 250 / 40) * 480 / 1000 - 16);
        obj_DamageArea(w->pos, QUAKE_RADIUS, gSpellAssets.quake, AREA_TARGETS, 4096, 0x2000002);
        a->counter -= frm_Scale(16);
    }
    while (a->counter < 0) {
        if (GameObject* r = spl_CreateFallingRock(w->pos)) {
            // Rocks wait a random time before falling, so those made together do not drop
            // together.
            i32 delay = mth_RandBelow(480) - a->counter;
            r->sleepTimer = (u16)(delay > 32767 ? 32767 : delay);
        }
        // Added even when no rock could be made, so a full pool cannot stall the loop; it does
        // need intelligence below 64. At 40 each rock adds 24 against the 16 drained per frame, or
        // two rocks every three frames.
        a->counter += 64 - I;
    }
    // The radius grows evenly with age. The bracketed division is done first, in whole numbers,
    // and gives the step per unit of life.
    a->radius = (QUAKE_WAVE_LIFE - w->life) * (QUAKE_RADIUS / QUAKE_WAVE_LIFE);
}

void spl_DrawQuakeWave(GameObject* w)
{
    QuakeWaveArea* a = Area<QuakeWaveArea>(w);
    // The blast sounds once, on the wave's first draw.
    if (!a->blasted) {
        a->blasted = 1;
        if (gSpellAssets.blastSound >= 0)
            snd_PlaySound(gSpellAssets.blastSound, 4096, -1, -1, sndf_3D, w->pos, nullptr);
    }
    i32 age = QUAKE_WAVE_LIFE - w->life;
    // Brightness reaches 128 at age 32 and fades over the last 128 of life: 64 left gives 64.
    i32 bright = age * 4 > 128 ? 128 : age * 4;
    if (w->life < 128) bright = bright * w->life / 128;
    u32 colour = (u32)bright | (u32)bright << 8 | (u32)bright << 16;
    const u16 angles[3] = { 0, 0, (u16)(a->side ? 2048 : 0) };
    scrfx_DrawRing(w->pos, angles, gSpellAssets.shockWave, (u32)a->speed, a->radius, a->radius + 1024, a->height,
                   colour, 0, 16, 8);
}
