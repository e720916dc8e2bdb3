// world/motion.cpp — how every active object moves: walking along its heading, knock-back, spin,
// free vertical motion, then ground and water under it, gravity and landing, footsteps, ripples
// and splashes.
#include "world/motion.h"

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/cape.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "render/decal.h"
#include "render/model.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/objeffect.h"

// Moves one object in two steps. obj_MotionStep records the old position and shifts the object
// along its heading or by the hero's own step; obj_GroundStep then finds the ground and water
// under the new position and applies gravity, landing, footsteps, ripples and splashes. The steps
// share prevPos, which the splash test compares with pos, so the motion step has to come first.
// Sounds, dust and decals go out through the gMotionCalls table, so replacing an entry redirects
// that effect.
MotionCalls gMotionCalls = {
    .playSound = snd_PlaySound,
    .spawnDustPuffs = obj_SpawnDustPuffs,
    .heroDust = hero_SpawnDust,
    .createDecal = dcl_Create,
};

constexpr u32 CELL_SPECIAL_HEIGHT = 0x4;   // second cell word
constexpr i32 HARD_LANDING = 6800;
constexpr i32 AIRBORNE_HEIGHT = 614;
constexpr i32 AIRBORNE_FALL = 3072;
constexpr u32 STEPPING_TYPES = otm_HERO | otm_TALKER;
constexpr u32 WATER_RIPPLES = 0x2;   // byte 10 of the water preset
constexpr u32 DECAL_FLAT_GROWING = 32;

// --- terrain heights ------------------------------------------------------------------------

// The signed byte of the cell's height tile under (x, z); 0 without a usable tile.
static i32 TileByte(u32 word, i32 x, i32 z)
{
    // Bits 12 to 21 of the cell word pick the tile; each tile has two entries, a shift and an
    // offset into the byte data.
    u32 tile = (word >> 12) & 1023;
    if (!gLevelHeader || !gCellDetailEntries || !gCellDetailData || tile >= gLevelHeader->cellDetailCount) return 0;
    u32 shift = gCellDetailEntries[2 * tile];
    // The shift sets the resolution: a cell side of 2048 units holds 16 samples at shift 7 and one
    // at shift 11. Outside that range the row shift below would be invalid or the tile larger than
    // expected.
    if (shift < 7 || shift > 11) return 0;
    // Cell edges lie at odd multiples of 1024; the mask also wraps negative coordinates into
    // 0..2047.
    u32 u = (u32)(x - 1024) & 2047, v = (u32)(z - 1024) & 2047;
    // A row holds 1 << (11 - shift) bytes. With shift 8, u 600 and v 300 the sample is column 2 of
    // row 1, so 2 + 8 = 10 bytes past the offset. The 64-bit sum cannot wrap past the size test.
    u64 at = (u64)gCellDetailEntries[2 * tile + 1] + (u >> shift) + ((v >> shift) << (11 - shift));
    return at < gCellDetailSize ? (i8)gCellDetailData[at] : 0;
}

i32 obj_GetTerrainHeight(i32 x, i32 z, int word)
{
    i64 c = lev_CellIndexAt(x, z);
    if (c < 0) return TERRAIN_WALL_HEIGHT;
    u32 w = gTerrainGrid[c * 2 + (word ? 1 : 0)];
    // The base counts in steps of 512 and the signed tile byte in steps of 128: base 3 with byte
    // -2 gives 1536 - 256 = 1280.
    return (i32)((w >> 4) & 63) * 512 + TileByte(w, x, z) * 128;
}

static i32 WaterOfWord(u32 word)
{
    // The top ten bits hold the mesh number plus one, so 0 means no mesh.
    u32 mesh = word >> 22;
    if (mesh == 0 || mesh > CELL_MESH_TABLE_SIZE || !gCellMeshes[mesh - 1]) return NO_WATER;
    i32 level = gCellMeshes[mesh - 1]->waterLevel;
    if (level == -128) return NO_WATER;
    // Water counts in steps of 256, half a base step, hence the doubled base: level 3 on base 2
    // gives (3 + 4) * 256 = 1792.
    return (level + (i32)((word >> 4) & 63) * 2) * 256;
}

i32 obj_GetWaterHeight(i32 x, i32 z)
{
    i64 c = lev_CellIndexAt(x, z);
    return c < 0 ? NO_WATER : WaterOfWord(gTerrainGrid[c * 2 + 1]);
}

// A cell with special heights takes its height from their list, the point's own y by default.
static i32 WithSpecialHeight(i32 height, const i32 pos[3])
{
    i64 c = lev_CellIndexAt(pos[0], pos[2]);
    if (c < 0 || !(gTerrainGrid[c * 2 + 1] & CELL_SPECIAL_HEIGHT)) return height;
    return col_GetSpecialHeight(pos[1], (u32)(c * 2));
}

i32 obj_GetGroundHeight(const i32 pos[3]) { return WithSpecialHeight(obj_GetTerrainHeight(pos[0], pos[2], 1), pos); }

// --- the motion step ------------------------------------------------------------------------

// Along the heading: x by sin, z against cos.
static void MoveAlong(GameObject* o, int heading, i32 speed)
{
    const SinCos& sc = ang_SinCos(heading);
    o->pos[0] += frm_Scale(sc.sin * speed / 4096);
    o->pos[2] -= frm_Scale(sc.cos * speed / 4096);
}

void obj_MotionStep(GameObject* obj)
{
    // Must precede every move below, or Splash could not see a crossing of the surface.
    for (int k = 0; k < 3; k++) obj->prevPos[k] = obj->pos[k];
    if (obj->speed < 0) {
        MoveAlong(obj, obj->yaw, obj->speed);
        // Knock-back wears off, except for objects without a type (they slide on).
        if (obj->typeMask) {
            // The speed climbs to 0 and is held there, so a knock-back cannot turn into a forward
            // walk: -100 + 204 would be 104 and becomes 0.
            i32 s = obj->speed + frm_Scale(204);
            obj->speed = (i16)(s > 0 ? 0 : s);
        }
    }
    // Tested after the knock-back, so a held or frozen object can still be pushed but does not
    // spin, walk or rise.
    if (obj->holdTimer || obj->freezeTimer) return;
    obj->roll = (u16)(obj->roll + frm_Scale(obj->spin));
    // The hero takes his own step whenever his speed is not positive, so also during a knock-back,
    // on top of that move.
    if (obj->speed > 0)
        MoveAlong(obj, obj->yaw, obj->speed);
    else if (obj == gHeroObject)
        hero_ApplyStep();
    // With gravity on, Fall owns fallSpeed; the flag test keeps the height from being moved twice.
    if (!(obj->flagsA & ofa_GRAVITY) && obj->fallSpeed)
        obj->pos[1] += frm_Scale(ang_Sin(obj->pitch) * obj->fallSpeed / 4096);
}

// --- the ground step ------------------------------------------------------------------------

static void Play(const GameObject* o, int sound, i16 pitch, int volume, u32 flags)
{
    if (sound >= 0) gMotionCalls.playSound(sound, pitch, volume, -1, flags, o->pos, nullptr);
}

static u32 NearFlags(const GameObject* o) { return o->camDist < 2048 ? sndf_AT_LISTENER : sndf_3D; }

// The sound of the box the object stands on this frame; -1 when it stands on none or the box has none.
static int BoxSound(const GameObject* o)
{
    if (!(o->flagsB & ofb_OWNGROUND)) return -1;
    for (const BoxCollider& b : gBoxColliders)
        if (b.owner && b.rider == o) return b.sound;
    return -1;
}

// The mask keeps the index inside the table, which needs CELL_TYPES to be a power of two.
static const CellType* MaterialOf(const GameObject* o) { return &gCellTypes[o->material & (CELL_TYPES - 1)]; }

static void Dust(GameObject* o)
{
    // The puffs of larger objects animate more slowly: a size half of 128 gives r 256 and speed 32
    // - 8 = 24.
    i32 r = (i32)(obj_GetSize(o) & 0xFFFF) * 2;
    gMotionCalls.spawnDustPuffs(o->pos, 4, r, 56, 32 - (r >> 5));
}

static void FindHeights(GameObject* o)
{
    // On its own ground an object counts as standing where it is, so Fall has nothing to do while
    // fallSpeed is 0. With neither flag set, both heights keep their last values.
    if (o->flagsB & ofb_OWNGROUND) {
        o->ground = o->pos[1];
        o->water = obj_GetWaterHeight(o->pos[0], o->pos[2]);
    } else if (o->flagsB & ofb_ONMAP) {
        i32 ground = (o->typeMask & otm_HERO) ? col_GetHeroGround(o) : obj_GetTerrainHeight(o->pos[0], o->pos[2], 1);
        o->ground = WithSpecialHeight(ground, o->pos);
        o->water = obj_GetWaterHeight(o->pos[0], o->pos[2]);
    }
}

static void Land(GameObject* o)
{
    o->pos[1] = o->ground;
    // Dust and sound need a fall speed of at least 6800 and dry ground, so fallSpeed may only be
    // cleared after this test.
    if (!(o->flagsA & ofa_SOFTLAND) && (o->flagsB & ofb_ONMAP) && o->fallSpeed >= HARD_LANDING &&
        o->ground > o->water) {
        Dust(o);
        if (o->typeMask & otm_HERO) {
            gMotionCalls.heroDust(4096);
            gMotionCalls.heroDust(4096);
        }
        if (o->typeMask & STEPPING_TYPES) {
            int box = BoxSound(o);
            Play(o, box >= 0 ? box : MaterialOf(o)->sounds[1], (i16)((mth_Rand() >> 5) + 3000), -1, NearFlags(o));
        }
    }
    o->fallSpeed = 0;
}

// Gravity and landing; returns once the object rests, flies or has landed.
static void Fall(GameObject* o)
{
    // Positive fallSpeed points down. A negative one passes this test even on the ground, which is
    // how a jump gets off it.
    if (o->pos[1] <= o->ground && o->fallSpeed == 0) return;
    i32 fall = o->fallSpeed + frm_Scale(o->gravity);
    // Clamped because fallSpeed is 16 bits wide: a long fall would otherwise wrap round into a
    // rise.
    o->fallSpeed = (i16)(fall > 32767 ? 32767 : fall < -32767 ? -32767 : fall);
    o->pos[1] -= frm_Scale(o->fallSpeed >> 4);
    if (o->pos[1] > o->ground) return;
    Land(o);
}

static void Footstep(GameObject* o)
{
    if (o->typeMask & otm_HERO) gMotionCalls.heroDust(16);
    o->stepTimer = (i16)(o->stepTimer - frm_Scale(256));
    if (o->stepTimer > 0) return;
    bool wading = o->pos[1] <= o->water;
    int box = BoxSound(o);
    int sound = box >= 0 ? box : wading ? gWaterCellType.sounds[0] : MaterialOf(o)->sounds[0];
    Play(o, sound, (i16)((mth_Rand() >> 5) + 3584), -1, NearFlags(o));
    // Faster walkers step sooner: speed 300 gives 468 * 6 = 2808, or 2106 when wading. The clamp
    // keeps the interval between 1536 and 4608 before the wading cut.
    i32 t = 768 - o->speed;
    t = (t < 256 ? 256 : t > 768 ? 768 : t) * 6;
    if (wading) t -= t / 4;
    // Added rather than assigned, so time overshot in this frame is taken off the next step.
    o->stepTimer = (i16)(o->stepTimer + t);
}

static void Ripple(GameObject* o)
{
    bool hero = (o->typeMask & otm_HERO) != 0;
    o->rippleTimer -= frm_Scale(16);
    if (o->rippleTimer > 0) return;
    o->rippleTimer += hero ? 40 : 80;
    i32 a = mth_Rand() / 64, b = mth_Rand() / 64, s = mth_Rand() / 64 + 307;
    u16 heading = (u16)mth_Rand();
    const i32 at[3] = { o->pos[0] + a - 256, o->water, o->pos[2] + b - 256 };
    Decal* d = gMotionCalls.createDecal(at, gRippleSprite, heading, (u16)s, (u16)s, DECAL_FLAT_GROWING);
    if (!d) return;
    // The water's own ripple colour and blend: bytes 4..7 of its preset.
    d->life = 1024;
    for (int k = 0; k < 3; k++) d->colour[k] = gWaterPreset->params[k];
    d->blend = gWaterPreset->params[3];
}

// params begins at byte 4 of the preset, so params[6] is byte 10. Ripple reads gWaterPreset
// without a test of its own and relies on this one.
static bool RipplesOn() { return gWaterPreset && (gWaterPreset->params[6] & WATER_RIPPLES); }

static void Splash(GameObject* o)
{
    // With water at 1000, a move from 1020 to 990 is a dive and plays sounds[1]; the way back
    // plays sounds[2].
    bool before = o->prevPos[1] >= o->water, now = o->pos[1] >= o->water;
    if (before == now) return;
    if (o->gravity >= 256) {
        int sound = now ? gWaterCellType.sounds[2] : gWaterCellType.sounds[1];
        // Heavier objects splash louder: gravity 640 gives 64, and 1024 gives 128, cut to 127.
        int volume = (o->gravity - 256) / 6;
        Play(o, sound, (i16)((mth_Rand() & 1023) + 3584), volume > 127 ? 127 : volume, sndf_3D);
    }
    Dust(o);
}

void obj_GroundStep(GameObject* obj)
{
    FindHeights(obj);
    // A held object falls even without the gravity flag.
    if (obj->holdTimer || (obj->flagsA & ofa_GRAVITY)) {
        Fall(obj);
        bool airborne = obj->pos[1] > obj->ground &&
                        (obj->pos[1] - obj->ground >= AIRBORNE_HEIGHT || obj->fallSpeed >= AIRBORNE_FALL);
        if (!airborne) {
            // Within 614 above the ground and falling slowly counts as walking down a slope.
            if (obj->pos[1] < obj->ground) obj->pos[1] = obj->ground;
            if (obj->gravity > 512 && obj->speed > 0 && (obj->typeMask & STEPPING_TYPES)) Footstep(obj);
        }
        if (obj->speed != 0 && RipplesOn() && obj->pos[1] < obj->water) Ripple(obj);
    }
    // Comes after Fall, so the height compared is the one the object ends the frame with.
    if ((obj->flagsB & ofb_ONMAP) && (obj->flagsA & ofa_GROUND) && obj->ground < obj->water) Splash(obj);
}
