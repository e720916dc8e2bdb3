// regions/tower/shield.cpp — the beam areas that glow over their trigger zone until it is done, and
// the laboratory's electric shield: its strength fed by four generators, its hum, the shocks it gives
// and the plasma walls it draws.
#include <initializer_list>
#include <utility>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/controller.h"
#include "hero/damage.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "regions/ruins/ruins.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/modes.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/trigger.h"

// --- the zones and the beam areas ------------------------------------------------------------------

static bool Holds(const TriggerZone& z, const i32 p[3])
{
    for (int k = 0; k < 3; k++)
        if (p[k] < z.min[k] || p[k] > z.max[k]) return false;
    return true;
}

static bool NoLarger(const TriggerZone& a, const TriggerZone& b)
{
    for (int k = 0; k < 3; k++)
        if (i64(a.max[k]) - a.min[k] > i64(b.max[k]) - b.min[k]) return false;
    return true;
}

int twr_FindZoneAt(const i32 point[3], int first)
{
    int best = -1;
    for (int i = first < 0 ? 0 : first; i < gTriggerZoneCount; i++) {
        const TriggerZone& z = gTriggerZones[i];
        if (!Holds(z, point)) continue;
        if (best < 0 || !NoLarger(gTriggerZones[best], z)) best = i;
    }
    return best;
}

static TriggerZone* ZoneAt(const i32 point[3])
{
    const int i = twr_FindZoneAt(point, 0);
    return i < 0 ? nullptr : &gTriggerZones[i];
}

// The zone's words: its half sizes less 256 (a box too small for a spread gives none).
static void BindZone(GameObject* area, TriggerZone* zone)
{
    BeamAreaArea& b = *rui_BeamArea(area);
    b = {};
    b.zone = zone;
    if (!zone) return;
    for (int k = 0; k < 3; k++) b.halfSize[k] = mth_ClampS16((i64(zone->max[k]) - zone->min[k]) / 2 - 256);
}

static void Unlit(GameObject* o)
{
    o->colour[0] = o->colour[1] = o->colour[2] = 0;
    o->blend = 1;
}

// Moved to the centre of the zone that holds it; removed when none does.
static bool SetUpBeamArea(GameObject* area, ObjectCallback behave)
{
    TriggerZone* zone = ZoneAt(area->pos);
    if (!zone) {
        area->flagsA |= ofa_REMOVED;
        return false;
    }
    BindZone(area, zone);
    for (int k = 0; k < 3; k++) area->pos[k] = area->prevPos[k] = i32((i64(zone->min[k]) + zone->max[k]) / 2);
    Unlit(area);
    area->flagsA |= 0x64;
    area->behave = behave;
    area->range = 16384;
    return true;
}

void twr_InitBeamArea(GameObject* area)
{
    if (SetUpBeamArea(area, twr_UpdateBeamArea)) area->typeMask = otm_OWN_BEHAVIOUR;
}

void twr_InitBeamArea2(GameObject* area) { SetUpBeamArea(area, rui_UpdateBeamArea); }

// It sparkles over the zone around it as the beam areas do, staying where it was put; in no zone
// it shows nothing.
void twr_InitLogical(GameObject* area)
{
    area->scale[0] = area->scale[1] = 512;
    Unlit(area);
    area->typeMask |= otm_AMBIENT;
    area->flagsA |= 0x4000064;
    area->behave = rui_UpdateBeamArea;
    BindZone(area, ZoneAt(area->pos));
}

static i32 Spread(i32 half) { return half > 0 ? (mth_Rand() - 16384) % half : 0; }

static bool ZoneDone(const TriggerZone* z) { return u8(z->name[ZONE_FLAG_BYTE]) & tzf_DONE; }

void twr_UpdateBeamArea(GameObject* area)
{
    const BeamAreaArea& b = *rui_BeamArea(area);
    if (!b.zone || ZoneDone(b.zone) || gPauseWord) {
        area->typeMask &= ~otm_OWN_BEHAVIOUR;
        return;
    }
    area->typeMask |= otm_OWN_BEHAVIOUR;
    Particle* p = prt_Create(1);
    if (!p) return;
    const i32 x = area->pos[0] + Spread(b.halfSize[0]), z = area->pos[2] + Spread(b.halfSize[2]);
    p->pos[0] = x, p->pos[1] = obj_GetTerrainHeight(x, z, 1) + 256, p->pos[2] = z;
    p->sprite = anm_FindSprite("PARTICLE_BIGFIRE");
    p->colour[0] = 16, p->colour[1] = 64, p->colour[2] = 48;
    p->life = 168;
    p->vx = p->vz = 0;
    p->vy = 614;
    p->fadeSpeed = 16;
    p->fade = 256;
    p->size = 20000;
}

// --- the shield ----------------------------------------------------------------------------------

constexpr i32 SHIELD_RADIUS = 2048, SHIELD_HEIGHT = 7552;
constexpr i32 SHIELD_NEAR = 23553;
constexpr i32 SHIELD_SHOCK = 8;   // hit points a touch takes from the hero

void twr_InitShield(GameObject* shield)
{
    shield->hitPoints = 2048;
    shield->contactMask = 0x1001;
    shield->flagsA |= ofa_GROUND | ofa_CONTACTS | 0x64;
    shield->radius = SHIELD_RADIUS;
    shield->height = SHIELD_HEIGHT;
    shield->behave = twr_UpdateShield;
    shield->draw = twr_DrawShield;
    shield->typeMask = otm_AMBIENT;
    shield->kind = okd_EFFECT;
    TowerShieldArea& a = *twr_Shield(shield);
    a = {};
    a.plasma = ren_FindTextureRect("IT_PLASMA");
    a.lightning[0] = anm_FindSprite("LIGHTNING_BLUE");
    a.lightning[1] = anm_FindSprite("LIGHTNING_GREEN");
    const i32 min[3] = { -SHIELD_RADIUS, 0, -SHIELD_RADIUS }, max[3] = { SHIELD_RADIUS, SHIELD_HEIGHT, SHIELD_RADIUS };
    a.collider = col_AddBox(shield, min, max);
    Unlit(shield);
}

static void Feed(GameObject* shield, TowerShieldArea& a)
{
    i32 s = shield->hitPoints;
    for (u8 g : a.generators) s += g == 2 ? frm_Scale(64) : g == 1 ? frm_Scale(32) : g == 0 ? -frm_Scale(8) : 0;
    a.frames++;
    shield->hitPoints = u16(s < 0 ? 0 : s > SHIELD_MAX ? SHIELD_MAX : s);
}

static void Hum(GameObject* shield, TowerShieldArea& a)
{
    const i32 s = shield->hitPoints;
    for (auto [name, handle] : { std::pair{ "SHIELDLOOP", &a.loop }, std::pair{ "TELEPORTER", &a.hum } }) {
        if (!*handle) rgn_Sound3D(snd_FindSound(name), 2048, shield, handle);
        if (*handle) snd_ModifyChannel(*handle, i16(s + 1024), s >> 3, -1);
    }
}

constexpr u32 HELD_WEAPON = 0x1000;

// The hero's held weapon by its name: the first of the weapon names found decides.
static bool HeldBow()
{
    return rgn_LiveWeapon(HELD_WEAPON) == hwp_BOW;
}

// A shock takes its points by the hero's own hit rules: none while he blinks or cannot be hurt,
// never below 0, and a hero it brings to 0 dies.
static void ShockHero(GameObject* hero)
{
    hero->speed = -512;
    if (hero->blinkTimer != 0 || gHeroInvulnerable || gCheatMode) return;
    const i32 hp = i16(hero->hitPoints) - SHIELD_SHOCK;
    hero->hitPoints = u16(hp < 0 ? 0 : hp);
    hero_TakeHit(nullptr);
}

static void Shock(GameObject* shield)
{
    rgn_Sound3D(snd_FindSound("ELECTRIC"), -1, shield, nullptr);
    const int end = shield->firstContact + shield->contactCount;
    for (int i = shield->firstContact; i < end && i < CONTACT_TABLE_SIZE; i++) {
        GameObject* o = gContactTable[i].other;
        if (!o) continue;
        if (o->typeMask & otm_HERO)
            ShockHero(o);
        else if (HeldBow())
            o->flagsA |= ofa_DEAD;
        if (GameObject* puff = obj_CreateSmokePuff(o->pos, 256, 256)) puff->life = 384;
    }
}

void twr_UpdateShield(GameObject* shield)
{
    TowerShieldArea& a = *twr_Shield(shield);
    Feed(shield, a);
    Hum(shield, a);
    if (obj_GetDistance(shield->pos, gCameraFocus) < SHIELD_NEAR) shield->flagsB |= ofb_VISIBLE;
    // The hero passes a shield that has run down.
    col_SetBoxDisabled(shield, shield->hitPoints < 1);
    if ((shield->flagsA & ofa_TOUCHING) && shield->hitPoints > 0) Shock(shield);
}

// Colours red in the low byte: the half and the quarter are the full one's parts halved and quartered.
static u32 Colour(u32 a, u32 b, u32 c, int shift) { return (((a << 8) | b) << (8 - shift)) | (c >> shift); }

void twr_DrawShield(GameObject* shield)
{
    const i32 s = shield->hitPoints;
    if (s == 0) return;
    TowerShieldArea& a = *twr_Shield(shield);
    u32 half = 0, full = 0;
    for (u8 g : a.generators) half += g == 1, full += g == 2;
    const u32 ca = 32 + 32 * half, cb = 32 + 32 * full, cc = 64;
    const u32 whole = Colour(ca, cb, cc, 0), halved = Colour(ca, cb, cc, 1), quarter = Colour(ca, cb, cc, 2);
    if ((a.frames & 15) == 0)
        if (Particle* p = prt_Create(1)) {
            const i32 h = mth_Rand() & 4095;
            p->pos[0] = shield->pos[0] + (ang_Sin(h) >> 2);
            p->pos[1] = shield->pos[1];
            p->pos[2] = shield->pos[2] - (ang_Cos(h) >> 2);
            p->sprite = anm_FindSprite("DUSTSTAR_BLUE");
            p->colour[0] = u8(whole), p->colour[1] = u8(whole >> 8), p->colour[2] = u8(whole >> 16);
            p->life = 960;
            p->vx = p->vz = 0;
            p->vy = 128;
            p->fadeSpeed = 8;
            p->fade = 256;
            p->size = 16384;
        }
    const u16 angles[3] = { u16(gFrameCounter / 2), 0, 0 };
    const int scroll = int(gFrameCounter << 7);
    i32 at[3] = { shield->pos[0], shield->pos[1], shield->pos[2] };
    for (int n = 0; n < 7; n++) {
        scrfx_DrawWorldQuad(at, angles, a.plasma, scroll, SHIELD_RADIUS, SHIELD_RADIUS, s, n == 0 ? whole : halved,
                            halved, 12, 1);
        at[1] += s;
    }
    scrfx_DrawWorldQuad(at, angles, a.plasma, scroll, 2048, 1024, s / 4, halved, quarter, 12, 1);
    at[1] += s / 4;
    scrfx_DrawWorldQuad(at, angles, a.plasma, scroll, 1024, 512, s / 8, quarter, halved, 12, 1);
}
