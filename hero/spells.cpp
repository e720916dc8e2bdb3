// hero/spells.cpp — what the spells share and the three aimed missiles: the fireball that explodes
// on impact, the ice shot that locks creatures in ice cubes, and the lightning bolt.
#include "hero/spells.h"

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/areaspells.h"
#include "hero/forcefeedback.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/decal.h"
#include "render/light.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "render/weather.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "world/object.h"
#include "world/objeffect.h"

// Casts the three aimed spells and carries them through flight, impact and after-effects. A cast
// creates an object, keeps the caster's intelligence in its kind-specific area and installs
// callbacks that do the later work. The fireball strikes on contact and bursts; the ice shot wraps
// creatures in cubes, whose removal callback frees and hurts them and scatters splinters; the
// lightning settles its hit during the cast and leaves an object that just shows the beam. Target
// and contact queries share gTargetList, so results are read or copied before other work. spl_Init
// must run before a cast, because attacks and sprites come from gSpellAssets.
u32 gSpellsCast;
GameObject* gSpellObject;
SpellAssets gSpellAssets;

constexpr u32 SPELL_ATTACK = 0x1000;   // type-mask bit of the hero's attacks
constexpr i32 CAST_AHEAD = 2048;
constexpr i32 CAST_HEIGHT = 2816;
constexpr int AIM_HALF_ANGLE = 256;
constexpr int BOLT_HALF_ANGLE = 512;
constexpr i32 BOLT_REACH = 10240;
constexpr int ICE_CUBE_GROWN = 4096;
constexpr int ICE_CUBE_TREMBLE = 800;
// Used twice: a cube's life is this much shorter than its creature's hold, and the shattering then
// sets the hold to this value, so the creature stays held briefly after the cube breaks.
constexpr int ICE_RELEASE_HOLD = 160;
constexpr int SPLINTER_POOL_LIFE = 512;
constexpr int BOLT_SHAKE_LIFE = 192;

template <typename T>
static T* Area(GameObject* o)
{
    // The raw bytes carry no type tag, so the caller must ask for the type that the object was set
    // up with: MissileArea for fireball and ice shot, IceCubeArea for a cube, BoltArea for the
    // lightning.
    return reinterpret_cast<T*>(o->area.raw);
}

static void Place(GameObject* o, const i32 pos[3])
{
    // Setting the previous position too means the object shows no movement from wherever it was
    // before.
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = pos[k];
}

static void Ahead(const GameObject* from, int heading, i32 dist, i32 up, i32 out[3])
{
    // Sines and cosines are scaled by 4096, and heading 0 points towards negative z: with dist
    // 2048 it gives z - 2048 and leaves x alone. The 64-bit product keeps long distances from
    // overflowing.
    out[0] = from->pos[0] + (i32)((i64)ang_Sin(heading) * dist / 4096);
    out[1] = from->pos[1] + up;
    out[2] = from->pos[2] - (i32)((i64)ang_Cos(heading) * dist / 4096);
}

// Forward and vertical speed of a missile flying along pitch at speed / divisor.
static void Launch(GameObject* o, int heading, int pitch, int divisor)
{
    o->yaw = (u16)(heading & 4095);
    o->pitch = (u16)(pitch & 4095);
    o->speed = (i16)(ang_Sin(-pitch) / divisor);
    o->fallSpeed = (i16)(ang_Cos(-pitch) / divisor);
}

static void FadeLight(GameObject* o)
{
    // The light is told to fade and then let go, so it can outlive the object; after this the
    // object must not touch it again.
    if (o->light) o->light->flags |= lgf_FADING;
    o->light = nullptr;
    o->flagsA &= ~ofa_LIGHT;
}

static void MarkRemoved(GameObject* o)
{
    // Clears the touching and blocked bits as well, so a caller that tests them has to do so
    // before calling this.
    o->flagsA = (o->flagsA & ~(ofa_CONTACTS | ofa_TERRAIN | ofa_BLOCKED | ofa_TOUCHING)) | ofa_REMOVED;
}

// Effect sprites: not lit by the ground, rolled, see-through, never colliding.
static void EffectSpriteFlags(GameObject* s)
{
    s->flagsA = (s->flagsA & ~(ofa_GROUND | ofa_TERRAIN)) | ofa_ROLL | ofa_SEMI;
    s->range = 0;
}

static void SetSpriteAnim(GameObject* s, int set, int anim, int speed)
{
    s->visual.sprite.anim.set = (i8)set;
    s->visual.sprite.anim.anim = (i8)anim;
    s->visual.sprite.anim.speed = (i16)speed;
}

// --- shared -----------------------------------------------------------------------------------

int spl_Intelligence()
{
    // Without hero stats the spells work at intelligence 0. The clamp bounds the sizes, counts and
    // lights that the casts compute from the result.
    int i = gHeroStats ? gHeroStats->intelligence : 0;
    return i < 0 ? 0 : i > SPELL_MAX_INTELLIGENCE ? SPELL_MAX_INTELLIGENCE : i;
}

// The serial is stored beside the pointer because an object's slot can be used again; spl_Recall
// compares the two.
ObjectRef spl_Remember(GameObject* obj) { return ObjectRef{ obj, obj ? obj->serial : 0 }; }

GameObject* spl_Recall(ObjectRef* ref)
{
    GameObject* o = ref->object;
    // A reference is dead when the slot is empty (kind 0), holds a newer object (other serial) or
    // its object is marked for removal. It is then cleared, so later calls return null straight
    // away.
    if (o && (o->kind == 0 || o->serial != ref->serial || (o->flagsA & ofa_REMOVED))) o = nullptr;
    if (!o) *ref = ObjectRef{};
    return o;
}

void spl_PlayAt(const char* sound, int pitch, int volume, u32 flags, const i32 pos[3], GameObject* boundTo)
{
    int index = snd_FindSound(sound);
    if (index < 0) return;
    // With a bound object the sound uses that object's position and sound handle, and pos is
    // ignored.
    if (boundTo)
        snd_PlaySound(index, (i16)pitch, volume, -1, flags, boundTo->pos, &boundTo->sound);
    else
        snd_PlaySound(index, (i16)pitch, volume, -1, flags, pos, nullptr);
}

// Varies the pitch from 3584 to 4607, around the 4096 that the lightning plays at, so repeated
// casts don't sound identical.
static int NearPitch() { return 3584 + mth_RandBelow(1024); }

void spl_SetColour(GameObject* obj, u32 word)
{
    // The low three bytes are the colour, lowest first, and the top byte is the blend: 0x010080FF
    // gives 255, 128, 0 with blend 1.
    obj->colour[0] = (u8)word;
    obj->colour[1] = (u8)(word >> 8);
    obj->colour[2] = (u8)(word >> 16);
    obj->blend = (u8)(word >> 24);
}

void spl_Sparks(const i32 pos[3], int count, u32 colour)
{
    for (int i = 0; i < count; i++) {
        Glow* g = glw_Create(pos, (u16)(32 + mth_RandBelow(64)), (u16)(32 + mth_RandBelow(32)), 0);
        // When no glow can be had the remaining sparks are dropped; they are decoration and
        // callers don't learn of it.
        if (!g) return;
        g->velocity[0] = (i16)(mth_RandBelow(512) - 256);
        g->velocity[1] = (i16)mth_RandBelow(512);
        g->velocity[2] = (i16)(mth_RandBelow(512) - 256);
        g->life = (i16)(1024 + mth_RandBelow(2048));
        g->lifeRate = (i16)(24 + mth_RandBelow(64));
        g->colour[0] = (u8)colour, g->colour[1] = (u8)(colour >> 8), g->colour[2] = (u8)(colour >> 16);
        g->blend = (u8)(colour >> 24);
    }
}

void spl_Init()
{
    SpellAssets& a = gSpellAssets;
    a.fireball = rul_FindAttack("W_FIREBALL");
    a.lightning = rul_FindAttack("W_LIGHTNING");
    a.ice = rul_FindAttack("W_ICECLAW");
    a.meteor = rul_FindAttack("W_METEOR");
    a.shield = rul_FindAttack("W_SHIELD");
    a.vortex = rul_FindAttack("W_VORTEX");
    a.quake = rul_FindAttack("W_EQUAKE");
    a.shockWave = anm_FindSprite("FX_SHOCKWAVE_02");
    a.lightningBlue = anm_FindSprite("LIGHTNING_BLUE");
    a.lightningGreen = anm_FindSprite("LIGHTNING_GREEN");
    a.pool = anm_FindSprite("POOL_WATER");
    a.dustStar = anm_FindSprite("DUSTSTAR_BLUE");
    a.shieldSound = snd_FindSound("SHIELD");
    a.quakeSound = snd_FindSound("EARTHQUAKE");
    a.blastSound = snd_FindSound("BLAST");
    a.tornadoSound = snd_FindSound("TORNADO");
    gSpellsCast = 0;
    // The old map's objects are gone: nothing may point at them.
    gSpellObject = nullptr;
    spl_InitAreaSpells();
}

// --- fireball ---------------------------------------------------------------------------------

void spl_CastFireball(GameObject* caster, int headingOffset)
{
    if (!caster) return;
    GameObject* f = obj_Create(okd_EMITTER);
    if (!f) return;
    int I = spl_Intelligence();
    gSpellsCast |= spc_FIREBALL;
    Area<MissileArea>(f)->intelligence = I;
    f->attack = gSpellAssets.fireball;
    f->flagsA |= ofa_CONTACTS | ofa_TERRAIN | ofa_LIGHT | ofa_SOUND;
    f->typeMask |= SPELL_ATTACK;
    f->contactMask = otm_CREATURE;
    // Intelligence 0 gives radius 512 and height 1024, intelligence 40 doubles both. The trail
    // sprites take a quarter of this radius as their scale, so the trail grows with the ball.
    f->radius = (u16)(I * 512 / 40 + 512);
    f->height = (u16)(I * 1024 / 40 + 1024);

    i32 start[3];
    // The offset shifts just the starting point around the caster; the flight heading below begins
    // from the caster's own yaw.
    Ahead(caster, caster->yaw + headingOffset, CAST_AHEAD, CAST_HEIGHT, start);
    Place(f, start);
    f->range = 0;
    f->life = 300;
    f->behave = spl_UpdateFireball;
    SpriteEmitter* e = f->visual.emitter;
    int set = anm_FindSet("EXPLOSIONS");
    e->spriteSet = (u8)set;
    e->anim = (u8)anm_FindAnim(set, "EXPLO");
    // The emitter has no frame limit of its own, so the trail lasts as long as the fireball does.
    e->framesLeft = LIFE_ENDLESS;
    e->spawn = spl_SpawnFireballTrail;

    // Aimed from where it leaves the hand: from the feet it would pass over anything shorter
    // than the hand's height.
    int heading = caster->yaw, pitch = (i16)caster->pitch;
    if (obj_FindTargets(1, start, caster->yaw, AIM_HALF_ANGLE, otm_CREATURE) > 0)
        heading = gTargetList[0].heading, pitch = gTargetList[0].pitch;
    Launch(f, heading, pitch, 4);

    i32 outer = I * 4608 / 40 + 2048;
    f->light = lgt_Create(f->pos, 4096, (u16)(outer / 4), outer, 0);
    if (f->light) {
        lgt_SetFlicker(f->light, 512, 1024);
        lgt_SetColor(f->light, 255, 255, 255, 255, 255, 48);
    }
    spl_PlayAt("FIRECAST", NearPitch(), -1, sndf_3D, f->pos, f);
}

void spl_SpawnFireballTrail(GameObject* emitter, i32* pos, int, int)
{
    GameObject* s = obj_Create(okd_SPRITE);
    if (!s) return;
    for (int k = 0; k < 3; k++) s->pos[k] = s->prevPos[k] = pos[k] + mth_RandBelow(64) - 32;
    s->flagsA = (s->flagsA & ~(ofa_GROUND | ofa_TERRAIN)) | 0x124;   // rolled, see-through, flat lit
    s->scale[0] = s->scale[1] = (u16)(emitter->radius / 4);
    spl_SetColour(s, 0x01202020);
    s->roll = (u16)mth_RandBelow(4096);
    s->range = 0;
    const SpriteEmitter* e = emitter->visual.emitter;
    // The animation speed falls as intelligence rises, from 100 at 0 to 60 at 40. An emitter area
    // that is missing falls back to the explosion set.
    SetSpriteAnim(s, e ? e->spriteSet : gExplosionSet, e ? e->anim : 0, 100 - Area<MissileArea>(emitter)->intelligence);
}

static void FireballExplodes(GameObject* f)
{
    int I = Area<MissileArea>(f)->intelligence;
    // Intelligence 0 gives 3 sprites with s = 20, intelligence 40 gives 11 with s = 100. Scales
    // run from 2s to just under 3s, so 200 to 299 in the second case, and the sparks number 11 + 5
    // = 16.
    int n = I * 8 / 40 + 3, s = 2 * I + 20;
    int set = anm_FindSet("EXPLOSIONS"), anim = anm_FindAnim(set, "EXPLO");
    for (int i = 0; i < n; i++) {
        GameObject* x = obj_Create(okd_SPRITE);
        if (!x) break;
        Place(x, f->pos);
        EffectSpriteFlags(x);
        SetSpriteAnim(x, set, anim, 16 + mth_RandBelow(8));
        x->scale[0] = x->scale[1] = (u16)(2 * s + mth_RandBelow(s));
        x->roll = (u16)mth_RandBelow(4096);
        // A full turn is 4096, so adding 1024 to 3071 spreads the burst over the half circle
        // opposite to the flight direction.
        x->yaw = (u16)(f->yaw + 1024 + mth_RandBelow(2048));
        x->pitch = (u16)(f->pitch + 1024 + mth_RandBelow(2048));
        x->speed = (i16)(32 + mth_RandBelow(96));
        x->fallSpeed = (i16)(32 + mth_RandBelow(96));
    }
    spl_Sparks(f->pos, n + n / 2, 0x010080FF);
    spl_PlayAt("EXPLO01", NearPitch(), 110, sndf_3D, f->pos, nullptr);
}

void spl_UpdateFireball(GameObject* f)
{
    // Contacts are read while the touching bit is still set. One contact at most is hit, and a
    // creature flagged against fireballs takes no hit but still sets off the explosion below.
    if ((f->flagsA & ofa_TOUCHING) && obj_GetContacts(1, f) > 0) {
        GameObject* target = gTargetList[0].object;
        if (target && !(target->flagsC & ofc_NOFIREBALL)) obj_ApplyHit(target, f, f->attack, 4096, 0);
    }
    // Terrain and creatures both end the flight; without either the fireball just flies on.
    if (!(f->flagsA & (ofa_BLOCKED | ofa_TOUCHING))) return;
    MarkRemoved(f);
    FadeLight(f);
    FireballExplodes(f);
}

// --- ice shot ---------------------------------------------------------------------------------

void spl_CastIce(GameObject* caster, int headingOffset)
{
    if (!caster) return;
    GameObject* m = obj_Create(okd_RIGID);
    if (!m) return;
    int I = spl_Intelligence();
    gSpellsCast |= spc_ICE;
    Area<MissileArea>(m)->intelligence = I;
    i32 start[3];
    Ahead(caster, caster->yaw + headingOffset, CAST_AHEAD, 2560, start);
    Place(m, start);
    m->spin = 256;
    m->life = 320;
    m->range = 0;
    m->behave = spl_UpdateIce;
    m->draw = spl_DrawIceGlow;
    m->visual.rigid.model = (i16)ren_FindModel("ICEARROW");
    m->scale[0] = m->scale[1] = m->scale[2] = (u16)(I * 160 / 40 + 128);

    int heading = caster->yaw, pitch = (i16)caster->pitch;
    int n = obj_FindTargets(ICE_TARGETS, start, caster->yaw, AIM_HALF_ANGLE, otm_CREATURE);   // as the fireball
    // Takes the first listed creature that isn't already frozen, so a second shot isn't spent on a
    // cube. If all are frozen, or none is found, the shot keeps the caster's heading and pitch.
    for (int i = 0; i < n; i++)
        if (!(gTargetList[i].object->flagsC & ofc_FROZEN)) {
            heading = gTargetList[i].heading, pitch = gTargetList[i].pitch;
            break;
        }
    // The two speed components combine to 4096 / divisor: about 1365 here against 1024 for the
    // fireball, so the ice shot is faster.
    Launch(m, heading, pitch, 3);

    m->radius = 2048;
    m->height = 4096;
    m->contactMask = otm_CREATURE;
    m->flagsA |= ofa_CONTACTS | ofa_LIGHT;
    m->flagsB |= ofb_MODELSHADOW;
    m->typeMask |= SPELL_ATTACK;
    m->attack = gSpellAssets.ice;
    m->light = lgt_Create(m->pos, 4096, 256, 5632, 0);
    if (m->light) {
        lgt_SetFlicker(m->light, 128, 1024);
        lgt_SetColor(m->light, 128, 160, 255, 128, 160, 255);
    }
    spl_PlayAt("ICESHOOT", NearPitch(), -1, sndf_3D, caster->pos, nullptr);
}

void spl_DrawIceGlow(GameObject* m)
{
    // The glow's size runs from 128 at intelligence 0 to 384 at 40.
    scrfx_DrawGlowAt(m->pos, (u32)(Area<MissileArea>(m)->intelligence * 256 / 40 + 128), 128, 160, 255, gfl_GLOW, 5);
}

static void IceDust(const GameObject* m, int within)
{
    // The cast removes const because Area takes a plain pointer; the shot is just read here.
    int I = Area<MissileArea>(const_cast<GameObject*>(m))->intelligence;
    int set = anm_FindSet("PIXELDUST");
    GameObject* d = obj_Create(okd_SPRITE);
    if (!d) return;
    i32 pos[3];
    // Each axis moves by -within to within - 1: 256 makes a tight trail, 1024 the wider cloud at
    // impact.
    for (int k = 0; k < 3; k++) pos[k] = m->pos[k] + mth_RandBelow(2 * within) - within;
    Place(d, pos);
    EffectSpriteFlags(d);
    d->scale[0] = d->scale[1] = (u16)(6 * I + mth_RandBelow(128));
    d->roll = (u16)mth_RandBelow(4096);
    SetSpriteAnim(d, set, anm_FindAnim(set, "PIXELDUST"), 32 + mth_RandBelow(16));
    d->fallSpeed = 128;
    d->typeMask |= otm_NOCONTACT;
    spl_SetColour(d, 0x01804040);
    d->behave = spl_UpdateIceDust;
}

void spl_UpdateIceDust(GameObject* d)
{
    i32 s = d->scale[0] - frm_Scale(4);
    // Tested before storing, because the scale is unsigned and a negative result would wrap round
    // to a huge sprite.
    if (s <= 0) {
        d->flagsA |= ofa_REMOVED;
        return;
    }
    d->scale[0] = d->scale[1] = (u16)s;
}

// Locks one creature in a cube; nothing happens when no cube can be made, so no creature is left
// shrunk without a cube to give its size back.
static void Freeze(GameObject* c, int I)
{
    GameObject* cube = obj_Create(okd_RIGID);
    if (!cube) return;
    IceCubeArea* a = Area<IceCubeArea>(cube);
    *a = IceCubeArea{};
    a->intelligence = I;
    // The creature may vanish before its cube does, so it is held as a checked reference. Its true
    // radius and height are saved before they are halved below; spl_ShatterIceCube puts them back.
    a->creature = spl_Remember(c);
    a->radius = c->radius;
    a->height = c->height;
    // The low 16 bits of the size set the cube's scale, with the creature's radius standing in
    // when they are 0. Four times the size is capped to fit a 16-bit scale: 20000 would give 80000
    // and becomes 65535.
    i32 size = (i32)(obj_GetSize(c) & 0xFFFF);
    if (size == 0) size = c->radius;
    a->fullScale = size * 4 > 0xFFFF ? 0xFFFF : size * 4;

    c->flagsC |= ofc_FROZEN;
    // The halved creature sits well inside the cube, which takes over the full radius and height
    // and so meets attacks first.
    c->radius = (u16)(c->radius / 2);
    c->height = (u16)(c->height / 2);
    // Intelligence 0 holds for 960 and intelligence 40 for 3840; the cube's life below is 160
    // less, 800 and 3680, so it runs out while the creature is still held.
    c->holdTimer = (u16)(I * 72 + 960);

    Place(cube, c->pos);
    cube->flagsA = (cube->flagsA & ~(ofa_GROUND | ofa_TERRAIN | ofa_WALKING)) | ofa_CONTACTS;
    cube->visual.rigid.model = (i16)ren_FindModel("ICECUBE");
    cube->scale[0] = cube->scale[1] = cube->scale[2] = 0;
    cube->life = (u16)(c->holdTimer - ICE_RELEASE_HOLD);
    cube->yaw = (u16)mth_RandBelow(4096);
    cube->range = 0;
    // Both masks hold just the attack bit, so attacks can touch the cube. Neighbouring cubes carry
    // that bit too, which is why Striker has to filter them out.
    cube->typeMask = SPELL_ATTACK;
    cube->contactMask = SPELL_ATTACK;
    cube->radius = a->radius;
    cube->height = a->height;
    cube->behave = spl_UpdateIceCube;
    // Ties the creature's release to the cube's removal, whatever the cause. Without it the
    // creature would keep its halved size.
    cube->onRemove = spl_ShatterIceCube;
}

void spl_UpdateIce(GameObject* m)
{
    // A dead shot leaves no dust and freezes nothing; it is removed once its fall speed is 0.
    if (m->flagsA & ofa_DEAD) {
        if (m->fallSpeed == 0) {
            m->flagsA |= ofa_REMOVED;
        } else if ((i16)m->pitch < 0) {
            i32 p = (i16)m->pitch + frm_Scale(128);
            m->pitch = (u16)(p > 0 ? 0 : p);
        }
        return;
    }
    IceDust(m, 256);
    if (!(m->flagsA & (ofa_BLOCKED | ofa_TOUCHING))) return;
    MarkRemoved(m);
    for (int i = 0; i < 6; i++) IceDust(m, 1024);
    FadeLight(m);

    // The contacts are copied out first, because gTargetList is shared and work done while
    // freezing could refill it.
    GameObject* hit[ICE_FREEZES];
    int n = obj_GetContacts(ICE_FREEZES, m);
    for (int i = 0; i < n; i++) hit[i] = gTargetList[i].object;
    int I = Area<MissileArea>(m)->intelligence;
    for (int i = 0; i < n; i++) {
        GameObject* c = hit[i];
        // A creature that is already held is passed over, for example one that lightning has just
        // held for 512. The shot deals no damage here; that comes when the cube shatters.
        if (c && c->holdTimer == 0 && !(c->flagsC & (ofc_FROZEN | ofc_NOFREEZE))) Freeze(c, I);
    }
    spl_PlayAt("ICEHIT", NearPitch(), -1, sndf_3D, m->pos, nullptr);
}

// A striker is something with an attack of its own; other cubes beside it are not.
static GameObject* Striker(GameObject* cube)
{
    if (!(cube->flagsA & ofa_TOUCHING)) return nullptr;
    int n = obj_GetContacts(ICE_FREEZES, cube);
    for (int i = 0; i < n; i++) {
        GameObject* o = gTargetList[i].object;
        if (o && o->attack && o->behave != spl_UpdateIceCube) return o;
    }
    return nullptr;
}

void spl_UpdateIceCube(GameObject* cube)
{
    IceCubeArea* a = Area<IceCubeArea>(cube);
    if (GameObject* s = Striker(cube)) {
        a->striker = spl_Remember(s);
        // The attack is kept apart from the striker, since a missile may be gone by the time the
        // cube shatters; its damage can then still be dealt, with no attacker.
        a->strikerAttack = s->attack;
        a->struck = 1;
        cube->flagsA |= ofa_REMOVED;
        return;
    }
    GameObject* c = spl_Recall(&a->creature);
    // Follows the creature and also undoes the last update's trembling, so the random offsets
    // don't add up to a drift. Once the creature is gone the cube stays where it is.
    if (c) Place(cube, c->pos);
    if (a->growth < ICE_CUBE_GROWN) {
        a->growth += frm_Scale(1024);
        if (a->growth > ICE_CUBE_GROWN) a->growth = ICE_CUBE_GROWN;
        obj_SpawnDustPuffs(cube->pos, 2, 130, 38, 12);
    }
    // Growth runs from 0 to 4096 as a fraction of the full scale: a full scale of 8000 at growth
    // 1024 gives 2000.
    u16 scale = (u16)((i64)a->fullScale * a->growth / ICE_CUBE_GROWN);
    cube->scale[0] = cube->scale[1] = cube->scale[2] = scale;
    if (cube->life < ICE_CUBE_TREMBLE) {
        // The shaking widens as life runs out: nothing at 799, up to 100 either way at 600, up to
        // 400 at 0. The + 1 makes the range symmetric and keeps the random bound above 0 when most
        // is 0.
        int most = (ICE_CUBE_TREMBLE - cube->life) / 2;
        cube->pos[0] += mth_RandBelow(2 * most + 1) - most;
        cube->pos[2] += mth_RandBelow(2 * most + 1) - most;
    }
}

static void Splinters(GameObject* cube)
{
    i32 size = cube->scale[0];
    i32 tall = cube->height ? cube->height : 1024;
    for (int k = 0; k < ICE_SPLINTERS; k++) {
        GameObject* s = obj_Create(okd_RIGID);
        if (!s) return;
        char name[] = "ICESPLINTER_1";
        // Replaces the last character before the terminator, picking one of the three splinter
        // models by number.
        name[sizeof name - 2] = (char)('1' + mth_RandBelow(3));
        s->visual.rigid.model = (i16)ren_FindModel(name);
        Place(s, cube->pos);
        // Spreads the splinters up the cube from its base; a cube without a height counts as 1024
        // tall.
        s->pos[1] = s->prevPos[1] = cube->pos[1] + tall * k / ICE_SPLINTERS;
        s->yaw = (u16)mth_RandBelow(4096);
        s->pitch = (u16)mth_RandBelow(4096);
        s->roll = (u16)mth_RandBelow(4096);
        s->scale[0] = s->scale[1] = s->scale[2] = (u16)(size / 4 + mth_RandBelow(size / 4));
        s->flagsA |= ofa_GRAVITY;
        s->speed = (i16)(64 + mth_RandBelow(192));
        // A negative fall speed throws the splinter upwards, and bigger cubes can throw higher;
        // gravity then brings it down.
        s->fallSpeed = (i16) - (512 + mth_RandBelow(size * 4 + 1));
        s->spin = (i16)(mth_RandBelow(512) - 256);
        s->gravity = 800;
        s->life = (u16)(1536 + mth_RandBelow(1024));
        s->range = 0;
        s->behave = spl_UpdateSplinter;
    }
}

void spl_ShatterIceCube(GameObject* cube)
{
    IceCubeArea* a = Area<IceCubeArea>(cube);
    if (GameObject* c = spl_Recall(&a->creature)) {
        // The saved size is restored before the hits are applied, so they meet a creature of
        // normal dimensions.
        c->radius = a->radius;
        c->height = a->height;
        c->holdTimer = ICE_RELEASE_HOLD;
        // A negative fall speed in proportion to its own gravity makes the freed creature hop.
        c->fallSpeed = (i16)(-5 * c->gravity);
        obj_ApplyHit(c, nullptr, gSpellAssets.ice, 4096, 0);
        // Breaking the cube by force costs the creature the striker's attack on top of the ice
        // damage; a cube that simply runs out deals the ice damage alone.
        if (a->struck && a->strikerAttack) obj_ApplyHit(c, spl_Recall(&a->striker), a->strikerAttack, 4096, 0);
    }
    // With the reference cleared, a further call would not resize or hurt the creature again.
    a->creature = ObjectRef{};
    Splinters(cube);
}

void spl_UpdateSplinter(GameObject* s)
{
    SplinterArea* a = Area<SplinterArea>(s);
    // On the ground the splinter stops spinning and its slide slows to a halt; the floor at 0
    // keeps it from sliding backwards.
    if (s->pos[1] <= s->ground) {
        s->spin = 0;
        i32 v = s->speed - frm_Scale(32);
        s->speed = (i16)(v < 0 ? 0 : v);
    }
    if (s->life >= SPLINTER_POOL_LIFE) return;
    // The flag is set before the water test, so a splinter gets one try at leaving a pool. Below
    // the water surface none is made.
    if (!a->pooled) {
        a->pooled = 1;
        if (s->pos[1] >= s->water) {
            u16 half = (u16)(307 + mth_RandBelow(512));
            if (Decal* d = dcl_Create(s->pos, gSpellAssets.pool, s->yaw, half, half, 0)) {
                d->colour[0] = 0x20, d->colour[1] = 0x40, d->colour[2] = 0x80;
                d->blend = 1;
            }
        }
    }
    i32 scale = s->scale[0] - frm_Scale(16);
    // Checked before the unsigned store, as for the ice dust; the splinter is removed once it
    // would shrink past nothing.
    if (scale < 0) {
        s->flagsA |= ofa_REMOVED;
        return;
    }
    s->scale[0] = s->scale[1] = s->scale[2] = (u16)scale;
}

// --- lightning --------------------------------------------------------------------------------

void spl_CastLightning(GameObject* caster, int headingOffset)
{
    if (!caster) return;
    gSpellsCast |= spc_LIGHTNING;
    GameObject* target = nullptr;
    // The target is taken out of the shared list at once, before the bolt object is created.
    if (obj_FindTargets(1, caster->pos, caster->yaw, BOLT_HALF_ANGLE, otm_CREATURE) > 0) target = gTargetList[0].object;
    GameObject* b = obj_Create(okd_SENSOR);
    if (!b) return;
    int I = spl_Intelligence();
    BoltArea* a = Area<BoltArea>(b);
    *a = BoltArea{};
    a->intelligence = I;
    b->gravity = (i16)(b->gravity - 24);
    b->flagsA &= ~(ofa_GRAVITY | ofa_GROUND | ofa_TERRAIN);
    b->typeMask |= SPELL_ATTACK;
    b->range = 0;
    b->behave = spl_UpdateBolt;
    b->draw = spl_DrawBolt;
    b->life = 256;
    int heading = caster->yaw + headingOffset;
    Ahead(caster, heading, 1638, CAST_HEIGHT, a->start);
    // Measures used by spl_DrawBolt: intelligence 0 gives 0, 204, 256 and 409, intelligence 40
    // gives 40, 613, 768 and 1228.
    a->widths[0] = I;
    a->widths[1] = I * 409 / 40 + 204;
    a->widths[2] = I * 512 / 40 + 256;
    a->widths[3] = I * 819 / 40 + 409;

    i32 end[3];
    if (target) {
        for (int k = 0; k < 3; k++) end[k] = target->pos[k];
        // The upper 16 bits of the size, times 16, raise the end point above the target's
        // position: 128 there adds 2048.
        end[1] += (i32)((obj_GetSize(target) >> 12) & 0xFFF0);
    } else {
        end[0] = a->start[0] + (i32)((i64)ang_Sin(heading) * BOLT_REACH / 4096);
        end[1] = a->start[1];
        end[2] = a->start[2] - (i32)((i64)ang_Cos(heading) * BOLT_REACH / 4096);
    }
    i32 hit[3];
    // A result of 0 means no terrain lies between the two points, and the target is held and hit
    // at once. Otherwise the beam stops at the terrain and the target behind it is spared.
    if (obj_TraceTerrain(end, a->start, 1, hit) == 0) {
        if (target) {
            if (!(target->typeMask & otm_KNOCKALL)) target->holdTimer = 512;
            if (!(target->flagsC & ofc_NOLIGHTNING)) obj_ApplyHit(target, caster, gSpellAssets.lightning, 4096, 0);
        }
    } else {
        for (int k = 0; k < 3; k++) end[k] = hit[k];
    }
    // The object sits at the far end of the beam, while the near end stays in a->start; light and
    // drawing rely on this.
    Place(b, end);

    obj_CreateSmokeEmitter(end, (u16)(I + 5), (u16)(2 * I + 128), (u16)(2 * I + 64));
    b->light = lgt_Create(b->pos, 4096, (u16)(I * 614 / 40 + 409), I * 3072 / 40 + 2048, 0);
    if (b->light) {
        lgt_SetFlicker(b->light, 8, 1024);
        lgt_SetColor(b->light, 255, 255, 255, 160, 128, 255);
    }
    spl_PlayAt("LIGHTNING", 4096, -1, sndf_3D, a->start, nullptr);
    rmb_Play(rmb_FindEffect("THUNDER"), 8192, (u16)((I + 16) * 64));
    wth_SetFlash(I * 50 + 1024);
    spl_Sparks(end, I * 16 / 40 + 4, 0x01FF4080);
}

void spl_UpdateBolt(GameObject* b)
{
    // Visibility is forced because the object's own position is the beam's far end, which may be
    // out of view while the rest of the beam is not.
    b->flagsB |= ofb_VISIBLE;
    int I = Area<BoltArea>(b)->intelligence;
    // Life starts at 256, so the screen shakes while it is above 192, with strength 2 at
    // intelligence 0 and 12 at 40.
    if (b->life > BOLT_SHAKE_LIFE) wth_ShakeScreen(I / 4 + 2, I / 4 + 2);
    // Brightness follows the remaining life: 256 * 16 = 4096 at the start, 2048 at half life.
    if (b->light) lgt_SetIntensity(b->light, b->life * 16);
}

void spl_DrawBolt(GameObject* b)
{
    BoltArea* a = Area<BoltArea>(b);
    int life8 = b->life * 8 < 2048 ? b->life * 8 : 2048;
    // True while life is at least 192 (192 * 8 - 1024 = 512). Until then the beam flickers with
    // new random phases on each draw; afterwards it keeps its last shape, and a pause freezes it
    // too.
    if (life8 - 1024 >= 512 && !gPauseWord)
        for (u32& p : a->phases) p = (u32)mth_Rand() << 1;
    Sprite* sprite = gSpellAssets.lightningBlue;
    const i32* w = a->widths;
    for (int beam = 0; beam < 2; beam++) {
        // The second beam has half the width and a shifted phase, so the two strands don't lie on
        // top of one another.
        i32 width = beam ? w[1] / 2 : w[1];
        fx_DrawBeam(a->start, b->pos, sprite, width, a->phases[0] + beam * 1024u, w[3], 700 + beam * 300, a->phases[1],
                    w[2], 900, 0, nullptr, a->phases[2], 32 + w[0], 500);
    }
    scrfx_DrawGlowAt(a->start, (u32)(w[2]), 160, 128, 255, gfl_GLOW, 0);
    scrfx_DrawGlowAt(b->pos, (u32)(w[3]), 160, 128, 255, gfl_GLOW, 0);
}
