// world/crystals.cpp — the five coloured crystals, healing and mana fountains, and the sparkle that
// marks a solved puzzle step.
#include "world/crystals.h"

#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "shell/landscape.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/pickups.h"

// Sets up crystals and fountains by installing callbacks on a game object, and throws the sparkle
// for a solved step. The init functions fill the object's area and its draw and behave hooks; from
// then on the state lives in the object, with hitPoints reused as the float state of a crystal and
// as the charge of a fountain. A fountain's update arms or refills it and, when touched, runs the
// use step, which pays points to the hero and lowers the charge. Drawing scales glow and particles
// by that same charge, so init must come first.
u16& gCrystalCounter = gItemCounter;
u32 gCrystalTaken;

namespace {

// The charge is kept in the 16-bit hitPoints, which 51200 still fits; at 512 per point a full
// fountain is worth 100 points.
constexpr u32 FOUNTAIN_CHARGE = 51200;
constexpr u32 CHARGE_PER_POINT = 512;
constexpr u8 FOUNTAIN_HEAL = 0, FOUNTAIN_MANA = 1;
constexpr u16 FLOAT_STILL = 0, FLOAT_START = 1, FLOAT_CIRCLE = 2;   // kept in hitPoints
constexpr u8 CRYSTAL_GREEN = 1, CRYSTAL_BLUE = 3, CRYSTAL_WHITE = 5;
constexpr size_t COLOUR_LETTER = 8;   // "CRYSTAL_G..."

int Sin(i32 a) { return ang_Sin(a); }
int Cos(i32 a) { return ang_Cos(a); }

struct CrystalColour {
    char letter;
    u8 tint[3];
};

// Colour index = row + 1.
const CrystalColour kCrystalColours[] = {
    { 'G', { 192, 255, 192 } }, { 'Y', { 192, 192, 255 } }, { 'B', { 255, 192, 192 } },
    { 'R', { 255, 255, 192 } }, { 'W', { 255, 255, 255 } },
};

// A name too short to have the colour letter has no colour.
u8 ColourIndexOf(const char* name)
{
    // The length test keeps the read at index 8 inside the name. "CRYSTAL_B" gives 'B', the third
    // row, so the result is 3; an unlisted letter gives 0.
    if (!name || std::strlen(name) <= COLOUR_LETTER) return 0;
    for (u8 i = 0; i < sizeof kCrystalColours / sizeof kCrystalColours[0]; i++)
        if (kCrystalColours[i].letter == name[COLOUR_LETTER]) return u8(i + 1);
    return 0;
}

void SetPosition(GameObject* o, i32 x, i32 y, i32 z) { o->pos[0] = x, o->pos[1] = y, o->pos[2] = z; }

// The first grid word's base height of the cell under the object, or -1 off the grid.
i32 CellBaseBits(const GameObject* o)
{
    // The grid has two words per cell; bits 4 to 9 of the first give a height of 0 to 63, which
    // the callers turn into world units by 512.
    i64 cell = lev_CellIndexAt(o->pos[0], o->pos[2]);
    return cell < 0 ? -1 : i32((gTerrainGrid[cell * 2] >> 4) & 63);
}

void InitFountain(GameObject* obj, u8 type)
{
    obj->draw = obj_DrawFountain;
    obj->behave = obj_UpdateFountain;
    obj->flagsA |= ofa_SEMI | ofa_LIGHTMODE;
    obj->hitPoints = u16(FOUNTAIN_CHARGE);
    obj->area.fountain.maxCharge = FOUNTAIN_CHARGE;
    obj->radius = 1536;
    obj->height = 4096;
    obj->contactMask = 1;
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 0;
    i32 bits = CellBaseBits(obj);
    // A base height of 10 puts the fountain at 5120; off the grid it keeps the height it was
    // placed at.
    if (bits >= 0) obj->pos[1] = obj->prevPos[1] = bits * 512;
    obj->area.fountain.type = type;
    // The type is 0 or 1, so heal and mana fountains begin in opposite phases of the toggle that
    // obj_UpdateFountain flips.
    obj->area.fountain.sparkleToggle = type;
}

// The falling shower of a fountain's use around the hero.
void FountainShower(u8 type)
{
    Sprite* sprite = anm_FindSprite("DUSTSTAR_BLUE");
    for (int i = 0; i < 16; i++) {
        Particle* p = prt_Create(1);
        if (!p) return;
        i32 a = mth_Rand() & 4095;
        // A full turn is 4096 and sines are scaled by 4096, so the particles start on a circle of
        // radius 512 and drift outwards at up to 128 while they fall.
        p->pos[0] = gHeroObject->pos[0] + 512 * Sin(a) / 4096;
        p->pos[1] = gHeroObject->pos[1] + 4096;
        p->pos[2] = gHeroObject->pos[2] + 512 * Cos(a) / 4096;
        p->vx = i16(Sin(a) / 32);
        p->vy = -204;
        p->vz = i16(Cos(a) / 32);
        p->sprite = sprite;
        p->life = 168;
        p->fadeSpeed = 8;
        p->fade = 256;
        p->size = 24576;
        p->colour[0] = type == FOUNTAIN_HEAL ? 128 : 0;
        p->colour[1] = 0;
        p->colour[2] = type == FOUNTAIN_HEAL ? 0 : 128;
    }
}

// A point of a rigid model's face turned and placed as the model renderer shows it.
void PointOnModel(const GameObject* o, const MeshVertex* v, i32 out[3])
{
    i32 s = mth_Rand() & 4095, t = mth_Rand() & 4095;
    i32 m[3];
    // s and t are fractions of 4096 along the edges from vertex 0 to vertices 1 and 2: s = 2048
    // with t = 0 is the middle of the first edge.
    m[0] = v[0].x + s * (v[1].x - v[0].x) / 4096 + t * (v[2].x - v[0].x) / 4096;
    m[1] = v[0].y + s * (v[1].y - v[0].y) / 4096 + t * (v[2].y - v[0].y) / 4096;
    m[2] = v[0].z + s * (v[1].z - v[0].z) / 4096 + t * (v[2].z - v[0].z) / 4096;
    Matrix r{};
    gm_MakeRotMatrixY(-int(o->yaw), &r);
    // The extra 1024 is a quarter turn on top of the object's own pitch.
    gm_RotateMatrixX(-1024 - int(o->pitch), &r);
    gm_RotateMatrixZ(o->roll, &r);
    // A scale of 256 is life size, so the scaling is skipped for it; times 16 it becomes 4096, the
    // matrix's own unit.
    if ((o->scale[0] | o->scale[1] | o->scale[2]) != 256) {
        const i32 sc[3] = { o->scale[0] * 16, o->scale[1] * 16, o->scale[2] * 16 };
        mth_ScaleMatrix(sc, &r);
    }
    // The products are summed in 64 bits and shifted down by 12 once, which takes out the matrix's
    // 4096 scale.
    for (int k = 0; k < 3; k++)
        out[k] =
            i32(o->pos[k] + ((i64(r.m[3 * k]) * m[0] + i64(r.m[3 * k + 1]) * m[1] + i64(r.m[3 * k + 2]) * m[2]) >> 12));
}

Particle* SparkleParticle(Sprite* sprite, const i32 pos[3], u8 r, u8 g, u8 b)
{
    Particle* p = prt_Create(1);
    // Both callers end their loop on null, so a sparkle may have fewer particles than asked for.
    // Speed and life are left for them to set.
    if (!p) return nullptr;
    for (int k = 0; k < 3; k++) p->pos[k] = pos[k];
    p->sprite = sprite;
    p->size = i16(6000 + (mth_Rand() & 2047));
    p->colour[0] = r, p->colour[1] = g, p->colour[2] = b;
    return p;
}

void SparkleOnModel(GameObject* obj, int count, Sprite* sprite)
{
    int id = obj->visual.rigid.model;
    // The model number can be negative or name an empty slot, so it is checked before the table
    // entry is used.
    if (id < 0 || id >= MODEL_TABLE_SIZE || !gRigidModels[id]) return;
    const RigidModel* m = gRigidModels[id];
    i32 faces = (m->triCount > 0 ? m->triCount : 0) + (m->quadCount > 0 ? m->quadCount : 0);
    if (faces == 0) return;
    // The model stores its face lists as byte offsets from its own start.
    const u8* base = reinterpret_cast<const u8*>(m);
    const auto* tris = reinterpret_cast<const MeshTri*>(base + m->tris);
    const auto* quads = reinterpret_cast<const MeshQuad*>(base + m->quads);
    for (int i = 0; i < count; i++) {
        i32 face = i32(i64(mth_Rand()) * faces / 32768);   // always one of the model's faces
        // Triangles are numbered before quads: with 4 triangles, face 6 is quad 2. PointOnModel
        // reads just the first three vertices, so either kind will do.
        const MeshVertex* v = face < m->triCount ? tris[face].verts : quads[face - m->triCount].verts;
        i32 pos[3];
        PointOnModel(obj, v, pos);
        Particle* p = SparkleParticle(sprite, pos, 96, 96, 240);
        if (!p) return;
        p->vx = 0, p->vy = i16(-10 - (mth_Rand() & 63)), p->vz = 0;
        p->life = 1000;
    }
}

void SparkleOnSprite(GameObject* obj, int count, Sprite* sprite)
{
    i32 R = i32(obj_GetSize(obj) >> 13);
    for (int i = 0; i < count; i++) {
        i32 d[3];
        // Offsets run from -R to just under R, and the next line lifts the height to between 0 and
        // 2R. With R = 512 a sideways offset is -512 to 511, and the outward speed is a quarter of
        // it.
        for (int k = 0; k < 3; k++) d[k] = ((mth_Rand() & 4095) - 2048) * R / 2048;
        d[1] += R;
        const i32 pos[3] = { obj->pos[0] + d[0], obj->pos[1] + d[1], obj->pos[2] + d[2] };
        Particle* p = SparkleParticle(sprite, pos, 128, 128, 240);
        if (!p) return;
        p->vx = i16(d[0] / 4), p->vy = i16(d[1] / 4), p->vz = i16(d[2] / 4);
        p->life = 576;
    }
}

}   // namespace

void obj_InitCrystal(GameObject* obj)
{
    CrystalArea& c = obj->area.crystal;
    // The number depends on the order in which crystals and other pickups are created, because
    // they share one counter.
    c.itemIndex = gCrystalCounter++;
    obj->colour[0] = obj->colour[1] = obj->colour[2] = 200;
    obj->blend = 1;
    obj->flagsA = (obj->flagsA & ~(ofa_BOB | ofa_GROUND)) | ofa_LIGHTMODE;
    c.colourIndex = ColourIndexOf(obj->name);
    if (c.colourIndex)
        for (int k = 0; k < 3; k++) c.tint[k] = kCrystalColours[c.colourIndex - 1].tint[k];
    // Home is the centre that obj_FloatCrystal moves around, so it is saved before a blue crystal
    // is set down on the terrain.
    for (int k = 0; k < 3; k++) c.home[k] = obj->pos[k];
    // Cleared for every colour, since obj_OnCrystalRemoved tests it and just the blue crystal
    // below may get a star.
    c.holderStar = nullptr;
    obj->draw = obj_DrawCrystal;
    obj->behave = obj_FloatCrystal;
    obj->onRemove = obj_OnCrystalRemoved;
    // White passes through FLOAT_START once to get its radius and height; the other colours skip
    // that step.
    obj->hitPoints = c.colourIndex == CRYSTAL_WHITE ? FLOAT_START : FLOAT_CIRCLE;
    if (c.colourIndex != CRYSTAL_BLUE) return;
    obj->radius = 3072;
    obj->height = 2048;
    obj->pos[1] = obj->prevPos[1] = obj_GetTerrainHeight(obj->pos[0], obj->pos[2], 1);
    obj->flagsA |= ofa_BOB;
    GameObject* star = obj_Create(okd_SPRITE);
    if (!star) return;
    c.holderStar = star;
    cny_InitHolderStar(star, obj);
}

void obj_DrawCrystal(GameObject* obj)
{
    const CrystalArea& c = obj->area.crystal;
    if (c.colourIndex == 0) return;   // no colour: the crystal keeps its plain colour and no glow
    // The sine becomes 0 to 128 either side of zero, so the pulse runs from 127 to 255. A tint of
    // 192 then swings between 95 and 192 and never overflows a byte.
    i32 sine = Sin(i32(gWorldClock)) / 32;
    i32 pulse = (sine < 0 ? -sine : sine) + 127;
    u8 t[3];
    for (int k = 0; k < 3; k++) obj->colour[k] = t[k] = u8(c.tint[k] * pulse / 255);
    // Rows follow the order of kCrystalColours and choose which channels reach the glow: a green
    // crystal at full pulse is drawn 192, 255, 192 but glows 0, 255, 0.
    static const u8 kGlowMask[5][3] = { { 0, 1, 0 }, { 1, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, { 1, 1, 1 } };
    const u8* mask = kGlowMask[c.colourIndex - 1];
    scrfx_DrawGlowAt(obj->pos, 256, mask[0] ? t[0] : 0, mask[1] ? t[1] : 0, mask[2] ? t[2] : 0, 1, 0);
}

void obj_FloatCrystal(GameObject* obj)
{
    CrystalArea& c = obj->area.crystal;
    if (c.colourIndex != CRYSTAL_GREEN && c.colourIndex != CRYSTAL_WHITE) return;
    i32 clock = i32(gWorldClock);
    if (obj->hitPoints == FLOAT_CIRCLE) {
        // An eighth of a 4096 sine is 512, so the crystal runs round an upright circle of that
        // radius, with z fixed.
        SetPosition(obj, c.home[0] + Cos(clock) / 8, c.home[1] + Sin(clock) / 8, c.home[2]);
        return;
    }
    if (c.colourIndex == CRYSTAL_WHITE) {
        if (obj->hitPoints == FLOAT_START) {
            obj->hitPoints = FLOAT_CIRCLE;
            obj->radius = 2048;
            obj->height = 1638;
            obj->flagsA &= ~ofa_GROUND;
        }
        return;
    }
    if (obj->hitPoints == FLOAT_START) {
        // Leaving FLOAT_START here makes the lowering of home happen once. The bob below is 512
        // either way, so its top is then at the old home height.
        obj->hitPoints = FLOAT_STILL;
        c.home[1] -= 512;
        obj->radius = 3072;
        obj->height = 1638;
        obj->flagsA &= ~ofa_GROUND;
        obj->colour[0] = obj->colour[1] = obj->colour[2] = 200;
        obj->blend = 1;
    }
    SetPosition(obj, c.home[0], c.home[1] + Sin(clock) / 8, c.home[2]);
}

void obj_OnCrystalRemoved(GameObject* obj)
{
    GameObject*& star = obj->area.crystal.holderStar;
    if (star) star->flagsA |= ofa_REMOVED;
    // Clearing the pointer makes a second call do nothing.
    star = nullptr;
}

void obj_OnCrystalPickup(GameObject* obj)
{
    obj->flagsA |= ofa_REMOVED;
    gCrystalTaken = 1;
}

void obj_InitHealFountain(GameObject* obj) { InitFountain(obj, FOUNTAIN_HEAL); }

void obj_InitManaFountain(GameObject* obj) { InitFountain(obj, FOUNTAIN_MANA); }

void obj_UpdateFountain(GameObject* obj)
{
    FountainArea& f = obj->area.fountain;
    if (obj->hitPoints >= f.maxCharge) {
        obj->hitPoints = u16(f.maxCharge);
        obj->radius = 1536;
        obj->height = 4096;
    } else {
        // A drained fountain regains its radius and height on the first update that finds it full.
        obj->radius = obj->height = 0;   // out of reach while it recharges
        // Adding in 32 bits before the clamp avoids wrapping the 16-bit charge. Refilling from
        // empty takes 3200 updates.
        u32 charge = u32(obj->hitPoints) + 16;
        obj->hitPoints = u16(charge > f.maxCharge ? f.maxCharge : charge);
    }
    if (obj->flagsA & ofa_TOUCHING) obj_UseFountain(obj);
    f.sparkleToggle ^= 1;
}

void obj_UseFountain(GameObject* obj)
{
    FountainArea& f = obj->area.fountain;
    HeroStats* h = gHeroStats;
    if (!h || !gHeroObject) return;
    bool heal = f.type == FOUNTAIN_HEAL;
    // Health is read from the hero object and mana from the stats; on healing both copies of the
    // health are written so that they agree.
    i32 current = heal ? gHeroObject->hitPoints : h->mana;
    i32 need = (heal ? h->maxHitPoints : h->maxMana) - current;
    // A hero who lacks nothing spends no charge, and a partly filled fountain gives nothing, so
    // one use must be followed by a complete refill.
    if (need < 1 || obj->hitPoints < f.maxCharge) return;
    snd_PlaySound(snd_FindSound("POTION1"), -1, -1, -1, sndf_3D, gHeroObject->pos, nullptr);
    // A hero lacking 30 points gets 30 and the charge falls by 15360 to 35840; one lacking 250
    // gets the limit of 100 and empties it.
    i32 amount = need < i32(f.maxCharge / CHARGE_PER_POINT) ? need : i32(f.maxCharge / CHARGE_PER_POINT);
    obj->hitPoints = u16(obj->hitPoints - amount * CHARGE_PER_POINT);
    if (heal) {
        gHeroObject->hitPoints = u16(current + amount);
        h->hitPoints = i16(current + amount);
    } else {
        h->mana = i16(current + amount);
    }
    FountainShower(f.type);
}

void obj_DrawFountain(GameObject* obj)
{
    const FountainArea& f = obj->area.fountain;
    // Guards the divisions by maxCharge below.
    if (f.maxCharge == 0) return;
    i32 level = i32(i64(obj->hitPoints) * 96 / f.maxCharge);
    u8 red = f.type == FOUNTAIN_HEAL ? u8(level) : 0, blue = f.type == FOUNTAIN_MANA ? u8(level) : 0;
    // The toggle flips with each update, so particles are added on every other one.
    if (f.sparkleToggle) {
        Sprite* blob = anm_FindSprite("PARTICLE_BLOB");
        for (int i = 0; i < 2; i++) {
            Particle* p = prt_Create(1);
            // Breaks rather than returns, so the glow is still drawn when no particle is
            // available.
            if (!p) break;
            i32 a = mth_Rand() & 4095, d = mth_Rand() & 1023;
            p->pos[0] = obj->pos[0] + d * Sin(a) / 4096;
            // The column's height follows the charge: up to 2047 when full, half that at half
            // charge.
            p->pos[1] = obj->pos[1] + i32(i64(mth_Rand() & 2047) * obj->hitPoints / f.maxCharge);
            p->pos[2] = obj->pos[2] + d * Cos(a) / 4096;
            p->colour[0] = red, p->colour[1] = 16, p->colour[2] = blue;
            p->vx = 0, p->vy = 71, p->vz = 0;
            p->sprite = blob;
            p->size = 16384;
            p->life = 312;
            p->fadeSpeed = 16;
            p->fade = 256;
        }
    }
    i32 bits = CellBaseBits(obj);
    const i32 at[3] = { obj->pos[0], bits >= 0 ? (bits + 7) * 512 : obj->pos[1], obj->pos[2] };
    // The level is 0 to 96, so the size flickers between 577 and 640 at full charge and between 1
    // and 64 when empty; the 1 keeps it above zero.
    u32 size = (gWorldClock & 63) + 6 * u32(level) + 1;
    scrfx_DrawGlowAt(at, size, red + 32, 16, blue + 32, 1, 0);
    scrfx_DrawGlowAt(at, size, red + 32, 16, blue + 32, 24, 5);
}

void obj_PlaySuccessSparkle(GameObject* obj, int count)
{
    if (!obj) return;
    snd_PlaySound(snd_FindSound("MENU_POSITIVE"), -1, -1, -1, sndf_3D, obj->pos, nullptr);
    Sprite* sprite = anm_FindSprite("DUSTSTAR_BLUE");
    // An object of another kind gets the sound without particles.
    if (obj->kind == okd_RIGID) SparkleOnModel(obj, count, sprite);
    if (obj->kind == okd_SPRITE) SparkleOnSprite(obj, count, sprite);
}
