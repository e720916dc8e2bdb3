// world/collision.cpp — objects pushed back out of the terrain's sub-squares, the hero's ground,
// the slope stop, and the box and cylinder colliders that objects stand on, ride and are pushed off.
#include "world/collision.h"

#include <cstring>

#include "foundation/bytes.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "world/ai.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"

BoxCollider gBoxColliders[BOX_COLLIDERS];
i16 gPushBackTable[8][8][2];
GameObject* gNearObject;

constexpr i32 WALL_RISE = 30720;       // a wall sub-square stands this far above the reference height
constexpr i32 NEAR_RISE = 6144;        // and one beside the near object this far
constexpr i32 NEAR_REACH = 1024;       // sub-squares this close to the near object block
constexpr i32 NEAR_DISTANCE = 3276;    // an NPC this close to the hero is the near object
constexpr i32 FACING_ANGLE = 1000;     // an NPC facing the hero this closely touches him
constexpr i32 PUSH_FADE = 1331;        // the push-back strength falls to 0 at this distance
constexpr i32 FAST_HERO = 266;         // from this forward speed the hero's pushes are stronger
constexpr i32 TEST_STEP = 512;         // between the test points of a motion
constexpr i32 DROP_REFERENCE = 3072;   // higher above the ground, heights count from 3072 below
constexpr i32 HERO_CLIMB = 1638;
constexpr i32 CREATURE_CLIMB = 2048;
constexpr i32 STEP_BASE = 1024;
constexpr i32 HERO_STEP_UP = 1024;
constexpr i32 SLOPE_LIMIT = 512;   // angle units: steeper ground stops an object
constexpr i32 SLOPE_BACK = 48;
constexpr i32 BOX_REACH = 30000;   // farther differences are clamped, so far points never reach a box
constexpr i32 TOP_BAND = 512;
constexpr i32 SIDE_DEPTH = 3072;
constexpr i32 HERO_SAMPLES[5] = { -204, -102, 0, 102, 204 };

static bool InCutScene() { return (gGameMode & mode_SEQUENCE) != 0; }

static i32 Clamp32(i64 v, i64 lo, i64 hi) { return (i32)(v < lo ? lo : v > hi ? hi : v); }

static u32 ISqrt(u64 n)
{
    u64 root = 0, bit = 1ull << 62;
    while (bit > n) bit >>= 2;
    while (bit) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return (u32)root;
}

// Horizontal length; differences beyond 2^30 cannot happen on a map and are clamped.
static i32 Length2D(i64 dx, i64 dz)
{
    dx = Clamp32(dx, -(1 << 30), 1 << 30);
    dz = Clamp32(dz, -(1 << 30), 1 << 30);
    return (i32)ISqrt((u64)(dx * dx + dz * dz));
}

// Cell index of (cx, cz), or -1 outside the grid.

// --- special heights ------------------------------------------------------------------------

int col_GetSpecialHeight(int defaultHeight, u32 cellWordIndex)
{
    if (!gObjectCellEntries || !gLevelHeader) return defaultHeight;
    u32 key = (cellWordIndex >> 1) & 0x7FFFFFFF;
    const u8* entry = reinterpret_cast<const u8*>(gObjectCellEntries);
    for (u32 i = 0; i < gLevelHeader->objectCellCount; i++, entry += 8)
        if (byt_Get32(entry) == key) return (i16)byt_Get16(entry + 6) * 64;
    return defaultHeight;
}

// --- the push-back table --------------------------------------------------------------------

void col_Init()
{
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            i32 dz = 1024 - 256 * r, dx = 1024 - 256 * c;
            i32 d = (i32)gm_Sqrt((u32)(dx * dx + dz * dz));
            i32 ux = dx * 4096 / d, uz = dz * 4096 / d;
            i32 s = PUSH_FADE - (d < PUSH_FADE ? d : PUSH_FADE);
            i16 px = (i16)((s * ux) >> 8), pz = (i16)((s * uz) >> 8);
            const int rows[2] = { r, 7 - r }, columns[2] = { c, 7 - c };
            for (int a = 0; a < 2; a++) {
                for (int b = 0; b < 2; b++) {
                    gPushBackTable[rows[a]][columns[b]][0] = (i16)(b ? -px : px);
                    gPushBackTable[rows[a]][columns[b]][1] = (i16)(a ? -pz : pz);
                }
            }
        }
    }
}

// --- cell pushes ----------------------------------------------------------------------------

// The height a push sees at (u, v) inside cell (cx, cz): cells off the grid are walls.
static i64 SubSquareHeight(i64 cx, i64 cz, i32 u, i32 v, i64 refY)
{
    i64 cell = lev_CellIndex(cx, cz);
    if (cell < 0) return refY + WALL_RISE;
    u32 word = gTerrainGrid[cell * 2 + 1];
    i64 base = (i64)((word >> 4) & 63) * 512;
    i64 h = obj_GetTerrainHeight((i32)(cx * 2048 + 1024 + u), (i32)(cz * 2048 + 1024 + v), 1);
    if ((word & CELL_WALL) && !InCutScene()) h = h - base + refY + WALL_RISE;
    if (word & CELL_SPECIAL) h = col_GetSpecialHeight((int)h, (u32)(cell * 2));
    return h;
}

static bool NearRuleOn() { return gNearObject && !(gNearObject->flagsA & ofa_HIDDEN) && !InCutScene(); }

static bool NearTheNearObject(i64 x, i64 z)
{
    i32 v[2] = { Clamp32(x - gNearObject->pos[0], -(1 << 24), 1 << 24),
                 Clamp32(z - gNearObject->pos[2], -(1 << 24), 1 << 24) };
    return mth_FastLength2D(v) <= NEAR_REACH;
}

static void AddPush(int row, int column, bool stronger, i32 accum[2])
{
    for (int k = 0; k < 2; k++) {
        i32 p = gPushBackTable[row][column][k];
        accum[k] += stronger ? p * 400 / 256 : p;
    }
}

int col_PushFromCell(int cx, int cz, i32 x, i32 refY, i32 z, i32 stepLimit, i32 accum[2])
{
    i64 c0 = ((i64)cx * 2048 - x + 1024) / 256 + 4, r0 = ((i64)cz * 2048 - z + 1024) / 256 + 4;
    bool nearRule = NearRuleOn();
    bool stronger = gHeroObject && gHeroObject->speed >= FAST_HERO;
    int count = 0;
    for (int j = 0; j < 8; j++) {
        i64 row = r0 + j;
        if (row < 1 || row > 6) continue;
        for (int i = 0; i < 8; i++) {
            i64 column = c0 + i;
            if (column < 1 || column > 6) continue;
            i64 h = SubSquareHeight(cx, cz, 256 * i, 256 * j, refY);
            if (nearRule && NearTheNearObject((i64)cx * 2048 + 1024 + 256 * i, (i64)cz * 2048 + 1024 + 256 * j))
                h = (i64)refY + NEAR_RISE;
            if (h <= (i64)refY + stepLimit) continue;
            AddPush((int)row, (int)column, stronger, accum);
            count++;
        }
    }
    return count;
}

int col_PushFromCellCoarse(int cx, int cz, i32 x, i32 refY, i32 z, i32 stepLimit, i32 accum[2])
{
    i64 c0 = ((i64)cx * 2048 - x + 1024) / 256 + 4, r0 = ((i64)cz * 2048 - z + 1024) / 256 + 4;
    int count = 0;
    for (int j = 0; j < 4; j++) {
        i64 row = r0 + 2 * j;
        if (row < 0 || row > 7) continue;
        for (int i = 0; i < 4; i++) {
            i64 column = c0 + 2 * i;
            if (column < 0 || column > 7) continue;
            if (SubSquareHeight(cx, cz, 512 * i, 512 * j, refY) <= (i64)refY + stepLimit) continue;
            AddPush((int)row, (int)column, false, accum);
            count++;
        }
    }
    return count;
}

// The mean push of the blocking sub-squares of the 2 x 2 cells around (x, z); their count.
static int PushAtPoint(i32 x, i32 z, i32 refY, i32 stepLimit, bool coarse, i32 mean[2])
{
    i32 accum[2] = { 0, 0 };
    int count = 0;
    for (i64 cz = ((i64)z - 2048) >> 11; cz <= (i64)z >> 11; cz++)
        for (i64 cx = ((i64)x - 2048) >> 11; cx <= (i64)x >> 11; cx++)
            count +=
                (coarse ? col_PushFromCellCoarse : col_PushFromCell)((int)cx, (int)cz, x, refY, z, stepLimit, accum);
    mean[0] = count ? accum[0] / count : 0;
    mean[1] = count ? accum[1] / count : 0;
    return count;
}

// --- motions against the terrain ------------------------------------------------------------

// The horizontal motion from the previous to the current position, tested every 512 units.
struct MotionLine {
    i32 from[2], to[2];
    i32 length;
    i32 unit[2];   // length 4096
};

static MotionLine LineOf(const GameObject* o)
{
    MotionLine m = { { o->prevPos[0], o->prevPos[2] }, { o->pos[0], o->pos[2] }, 0, { 0, 0 } };
    i64 dx = (i64)m.to[0] - m.from[0], dz = (i64)m.to[1] - m.from[1];
    m.length = Length2D(dx, dz);
    if (m.length) {
        m.unit[0] = (i32)(dx * 4096 / m.length);
        m.unit[1] = (i32)(dz * 4096 / m.length);
    }
    return m;
}

// Test point at distance s along the line; the last one is the end itself.
static void PointAt(const MotionLine& m, i32 s, i32 p[2])
{
    for (int k = 0; k < 2; k++) p[k] = s >= m.length ? m.to[k] : (i32)(m.from[k] + (i64)m.unit[k] * s / 4096);
}

static i32 NextDistance(const MotionLine& m, i32 s) { return m.length - s < TEST_STEP ? m.length : s + TEST_STEP; }

static void Limits(const GameObject* o, i32 climb, i32* refY, i32* stepLimit)
{
    i64 rise = mth_Abs64((i64)o->ground - o->prevPos[1]);
    *stepLimit = (i32)(rise < climb ? rise : climb) + STEP_BASE;
    *refY = (i64)o->prevPos[1] - o->ground > DROP_REFERENCE ? o->prevPos[1] - DROP_REFERENCE : o->ground;
}

// One hero pass: the mean pushes of all test points, applied together; returns the motion length.
static i32 HeroPass(GameObject* o, i32 refY, i32 stepLimit)
{
    MotionLine m = LineOf(o);
    i64 total[2] = { 0, 0 };
    for (i32 s = 0;; s = NextDistance(m, s)) {
        i32 p[2], mean[2];
        PointAt(m, s, p);
        if (PushAtPoint(p[0], p[1], refY, stepLimit, false, mean)) total[0] += mean[0], total[1] += mean[1];
        if (s >= m.length) break;
    }
    o->pos[0] = Clamp32((i64)o->pos[0] + (total[0] >> 4), INT32_MIN, INT32_MAX);
    o->pos[2] = Clamp32((i64)o->pos[2] + (total[1] >> 4), INT32_MIN, INT32_MAX);
    return m.length;
}

// The pushes never carry the hero farther from where he was than he meant to go.
static void KeepWithin(GameObject* o, i32 length)
{
    i64 dx = (i64)o->pos[0] - o->prevPos[0], dz = (i64)o->pos[2] - o->prevPos[2];
    i32 now = Length2D(dx, dz);
    if (now <= length) return;
    o->pos[0] = (i32)(o->prevPos[0] + dx * length / now);
    o->pos[2] = (i32)(o->prevPos[2] + dz * length / now);
}

i32 col_GetHeroGround(const GameObject* hero)
{
    i32 highest = 0, lowest = 666666;
    i64 sum = 0;
    int count = 0;
    for (i32 dx : HERO_SAMPLES) {
        for (i32 dz : HERO_SAMPLES) {
            i32 h = obj_GetTerrainHeight(hero->pos[0] + dx, hero->pos[2] + dz, 1);
            if (h > highest) highest = h;
            if (h < lowest) lowest = h;
            if (h != highest && h != lowest) sum += h, count++;
        }
    }
    i32 ground = count ? (i32)(sum / count) : lowest;
    if ((i64)hero->pos[1] - ground < -2048) ground = (ground + lowest) >> 1;
    return ground;
}

void col_MoveObject(GameObject* obj)
{
    if (!obj) return;
    i32 refY, stepLimit;
    Limits(obj, HERO_CLIMB, &refY, &stepLimit);
    HeroPass(obj, refY, stepLimit);
    KeepWithin(obj, HeroPass(obj, refY, stepLimit));
    // A ground that rose a whole step under him holds him back one frame and lifts him onto it.
    i32 ground = col_GetHeroGround(obj);
    if ((i64)ground - obj->prevPos[1] >= HERO_STEP_UP) {
        obj->pos[0] = obj->prevPos[0];
        obj->pos[2] = obj->prevPos[2];
        obj->pos[1] = obj->prevPos[1] = ground;
    }
    gNearObject = nullptr;
}

static bool FacesHero(const GameObject* o)
{
    int error = ((ai_GetHeading(o->pos, gHeroObject->pos) - (int)o->yaw) & 4095);
    if (error >= 2048) error -= 4096;
    return error >= -FACING_ANGLE && error <= FACING_ANGLE;
}

static void CheckNearHero(GameObject* o)
{
    if (!gHeroObject || !(o->typeMask & (otm_TALKER | otm_MUTE_NPC)) || (o->flagsA & ofa_HIDDEN)) return;
    const i32 level[3] = { o->pos[0], gHeroObject->pos[1], o->pos[2] };
    if (obj_GetDistance(level, gHeroObject->pos) >= NEAR_DISTANCE) return;
    gNearObject = o;
    if (FacesHero(o)) o->flagsA |= ofa_TOUCHING;
}

void col_PushObject(GameObject* obj)
{
    if (!obj) return;
    CheckNearHero(obj);
    if (obj->typeMask & otm_TALKER) return;
    i32 refY, stepLimit;
    Limits(obj, CREATURE_CLIMB, &refY, &stepLimit);
    // Knock-back is tested finely and pushed harder; a mover never blocks itself as the near object.
    bool knocked = obj->speed < 0;
    GameObject* nearObject = gNearObject;
    if (nearObject == obj) gNearObject = nullptr;
    MotionLine m = LineOf(obj);
    for (i32 s = 0;; s = NextDistance(m, s)) {
        i32 p[2], mean[2];
        PointAt(m, s, p);
        if (PushAtPoint(p[0], p[1], refY, stepLimit, !knocked, mean)) {
            obj->pos[0] = Clamp32((i64)obj->pos[0] + (mean[0] >> (knocked ? 3 : 4)), INT32_MIN, INT32_MAX);
            obj->pos[2] = Clamp32((i64)obj->pos[2] + (mean[1] >> (knocked ? 3 : 4)), INT32_MIN, INT32_MAX);
            obj->flagsA |= ofa_BLOCKED;
        }
        if (s >= m.length) break;
    }
    gNearObject = nearObject;
    obj->ground = obj_GetTerrainHeight(obj->pos[0], obj->pos[2], 1);
}

// Whether the terrain at (x, z) stops an object: a wall, or a rise steeper than an eighth turn.
static bool SlopeBlocks(const GameObject* o, i32 x, i32 z)
{
    i64 cell = lev_CellIndexAt(x, z);
    if (cell < 0) return true;
    u32 word = gTerrainGrid[cell * 2 + 1];
    if (word & CELL_WALL) return true;
    i32 ground = obj_GetTerrainHeight(x, z, 1);
    if (word & CELL_SPECIAL) ground = col_GetSpecialHeight(ground, (u32)(cell * 2));
    i64 run = mth_Abs64((i64)x - o->pos[0]), across = mth_Abs64((i64)z - o->pos[2]);
    if (across > run) run = across;
    i32 rise = Clamp32((i64)ground - o->pos[1], -(1 << 30), 1 << 30);
    return mth_Atan2(rise, Clamp32(run, 0, 1 << 30)) > SLOPE_LIMIT;
}

void col_CheckSlope(GameObject* obj)
{
    if (!obj || (obj->pos[0] == obj->prevPos[0] && obj->pos[2] == obj->prevPos[2])) return;
    const SinCos& along = ang_SinCos(ai_GetHeading(obj->prevPos, obj->pos));
    for (i32 distance = obj->radius;; distance -= 128) {
        i32 x = (i32)(obj->prevPos[0] + (i64)along.sin * distance / 4096);
        i32 z = (i32)(obj->prevPos[2] - (i64)along.cos * distance / 4096);
        if (SlopeBlocks(obj, x, z)) {
            obj->flagsA |= ofa_BLOCKED;
            obj->pos[0] -= along.sin * SLOPE_BACK / 4096;
            obj->pos[2] += along.cos * SLOPE_BACK / 4096;
            if (!(obj->flagsB & ofb_SLOPESTEPS)) {
                obj->pos[1] = obj->prevPos[1];
                return;
            }
        }
        if (distance - 128 <= 32) return;
    }
}

// --- box colliders --------------------------------------------------------------------------

static void BoxRotation(const u16 angles[3], Matrix* m)
{
    *m = Matrix{};
    gm_MakeRotMatrixY(-(int)angles[0], m);
    gm_RotateMatrixX(-1024 - (int)angles[1], m);
    gm_RotateMatrixZ(angles[2], m);
}

static void OwnerAngles(const BoxCollider* b, u16 angles[3])
{
    angles[0] = (u16)(b->owner->yaw + b->headingOffset);
    angles[1] = b->owner->pitch;
    angles[2] = b->owner->roll;
}

// A world point in the box's frame: transpose(R) x (p - origin), differences clamped to 16 bits.
static void ToLocal(const Matrix* r, const i32 origin[3], const i32 p[3], i32 local[3])
{
    Vector d = { Clamp32((i64)p[0] - origin[0], -BOX_REACH, BOX_REACH),
                 Clamp32((i64)p[1] - origin[1], -BOX_REACH, BOX_REACH),
                 Clamp32((i64)p[2] - origin[2], -BOX_REACH, BOX_REACH) };
    Vector out;
    mth_ApplyMatrix(&d, r, &out);
    local[0] = out.x, local[1] = out.y, local[2] = out.z;
}

// R x local, without the owner's position.
static void Turn(const Matrix* r, const i32 local[3], i64 out[3])
{
    for (int k = 0; k < 3; k++)
        out[k] =
            ((i64)r->m[3 * k] * local[0] + (i64)r->m[3 * k + 1] * local[1] + (i64)r->m[3 * k + 2] * local[2]) >> 12;
}

void col_ClearBoxes() { std::memset(gBoxColliders, 0, sizeof gBoxColliders); }

BoxCollider* col_AddBox(GameObject* owner, const i32 min[3], const i32 max[3])
{
    if (!owner || !min || !max) return nullptr;
    for (BoxCollider& b : gBoxColliders) {
        if (b.owner) continue;
        b = BoxCollider{};
        for (int k = 0; k < 3; k++) b.min[k] = min[k], b.max[k] = max[k];
        b.owner = owner;
        b.sound = -1;
        // The first frame's carry starts from where the owner is now.
        OwnerAngles(&b, b.anglesNow);
        for (int k = 0; k < 3; k++) {
            b.anglesBefore[k] = b.anglesNow[k];
            b.ownerPosNow[k] = b.ownerPosBefore[k] = owner->pos[k];
        }
        return &b;
    }
    return nullptr;
}

// Acts on every slot of the owner: several boxes may turn with one object.
void col_RemoveBox(GameObject* owner)
{
    if (!owner) return;
    for (BoxCollider& b : gBoxColliders)
        if (b.owner == owner) b = BoxCollider{};
}

void col_SetBoxDisabled(GameObject* owner, int on)
{
    if (!owner) return;
    for (BoxCollider& b : gBoxColliders)
        if (b.owner == owner) b.disabled = on != 0;
}

static bool Usable(const BoxCollider& b, const GameObject* skipOwner)
{
    return b.owner && b.owner->kind && !b.disabled && !(b.owner->flagsA & ofa_HIDDEN) && b.owner != skipOwner;
}

static BoxCollider* TestBoxes(const i32 p[3], GameObject* obj, const GameObject* skipOwner)
{
    if (!p) return nullptr;
    for (BoxCollider& b : gBoxColliders) {
        if (!Usable(b, skipOwner)) continue;
        u16 angles[3];
        Matrix r;
        OwnerAngles(&b, angles);
        BoxRotation(angles, &r);
        ToLocal(&r, b.owner->pos, p, b.localPoint);
        const i32* l = b.localPoint;
        if (b.radius == 0) {
            if (l[0] < b.min[0] || l[0] > b.max[0] || l[2] < b.min[2] || l[2] > b.max[2]) continue;
        } else {
            i64 dx = (i64)p[0] - b.owner->pos[0], dz = (i64)p[2] - b.owner->pos[2];
            if (dx * dx + dz * dz > (i64)b.radius * b.radius) continue;
        }
        i64 top = b.max[1];
        if (obj && l[1] >= (b.radius ? top - TOP_BAND : top)) {
            obj->ground = Clamp32((i64)b.owner->pos[1] + top, INT32_MIN, INT32_MAX);
            obj->water = obj_GetGroundAndWater(obj->pos, nullptr);
        }
        if (l[1] >= top - TOP_BAND && l[1] <= top + TOP_BAND) {
            b.side = 0;
            return &b;
        }
        if (l[1] >= (i64)b.min[1] - SIDE_DEPTH && l[1] < top - TOP_BAND) {
            b.side = 1;
            return &b;
        }
    }
    return nullptr;
}

BoxCollider* col_TestBoxes(const i32 point[3], GameObject* obj)
{
    return TestBoxes(obj ? obj->pos : point, obj, nullptr);
}

static bool IsLive(const GameObject* o) { return o->kind && !(o->flagsA & ofa_REMOVED); }

static void Follow(BoxCollider* b)
{
    for (int k = 0; k < 3; k++) {
        b->anglesBefore[k] = b->anglesNow[k];
        b->ownerPosBefore[k] = b->ownerPosNow[k];
        b->ownerPosNow[k] = b->owner->pos[k];
    }
    OwnerAngles(b, b->anglesNow);
}

// The rider keeps its place on the box: the owner's move and turn, and never below the top.
static void Carry(BoxCollider* b, GameObject* rider)
{
    Matrix before, now;
    BoxRotation(b->anglesBefore, &before);
    BoxRotation(b->anglesNow, &now);
    ToLocal(&before, b->ownerPosBefore, rider->pos, b->localPoint);
    i64 turnedNow[3], turnedBefore[3];
    Turn(&now, b->localPoint, turnedNow);
    Turn(&before, b->localPoint, turnedBefore);
    for (int k = 0; k < 3; k++)
        rider->pos[k] = Clamp32((i64)rider->pos[k] + ((i64)b->ownerPosNow[k] - b->ownerPosBefore[k]) + turnedNow[k] -
                                    turnedBefore[k],
                                INT32_MIN, INT32_MAX);
    const i32 topPoint[3] = { b->localPoint[0], b->max[1], b->localPoint[2] };
    i64 top[3];
    Turn(&now, topPoint, top);
    i64 topY = top[1] + b->ownerPosNow[1];
    if (rider->pos[1] < topY) rider->pos[1] = Clamp32(topY, INT32_MIN, INT32_MAX);
    rider->water = obj_GetGroundAndWater(rider->pos, nullptr);
}

// A rider at the side goes out by the nearest face (a cylinder: straight outwards).
static void PushOut(BoxCollider* b, GameObject* rider)
{
    Matrix now;
    BoxRotation(b->anglesNow, &now);
    i64 push[3] = { 0, 0, 0 };
    if (b->radius == 0) {
        i32 l[3];
        ToLocal(&now, b->ownerPosNow, rider->pos, l);
        const i64 gaps[4] = { mth_Abs64((i64)l[0] - b->min[0]), mth_Abs64((i64)l[0] - b->max[0]),
                              mth_Abs64((i64)l[2] - b->min[2]), mth_Abs64((i64)l[2] - b->max[2]) };
        int face = 0;
        for (int f = 1; f < 4; f++)
            if (gaps[f] < gaps[face]) face = f;
        i32 out[3] = { 0, 0, 0 };
        i32 gap = Clamp32(gaps[face], 0, BOX_REACH);
        out[face < 2 ? 0 : 2] = (face & 1) ? gap : -gap;
        Turn(&now, out, push);
    } else {
        i64 dx = (i64)rider->pos[0] - b->ownerPosNow[0], dz = (i64)rider->pos[2] - b->ownerPosNow[2];
        i32 length = Length2D(dx, dz);
        if (length >= b->radius) return;
        i64 depth = b->radius - length;
        if (length == 0) {
            // On the axis: back the way it faces from.
            push[0] = -(i64)ang_Sin(rider->yaw) * depth / 4096;
            push[2] = (i64)ang_Cos(rider->yaw) * depth / 4096;
        } else {
            push[0] = dx * depth / length;
            push[2] = dz * depth / length;
        }
    }
    rider->pos[0] = Clamp32((i64)rider->pos[0] + push[0], INT32_MIN, INT32_MAX);
    rider->pos[2] = Clamp32((i64)rider->pos[2] + push[2], INT32_MIN, INT32_MAX);
}

static void MoveRider(BoxCollider* b)
{
    GameObject* rider = b->rider;
    if (!rider) return;
    if (b->disabled || !IsLive(rider)) {
        b->rider = nullptr;
        return;
    }
    if (b->side) {
        PushOut(b, rider);
        b->rider = nullptr;
        b->side = 0;
    } else if ((rider->flagsB & ofb_OWNGROUND) && !(rider->flagsB & ofb_NOCARRY)) {
        Carry(b, rider);
    } else {
        b->rider = nullptr;
    }
}

// Riders are found afresh every frame, so a box never keeps one that stepped off.
static void FindRiders()
{
    for (BoxCollider& b : gBoxColliders) b.rider = nullptr;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (!IsLive(o) || !(o->flagsA & ofa_ACTIVE) || !(o->flagsB & ofb_BOXTEST)) continue;
        BoxCollider* b = TestBoxes(o->pos, nullptr, o);
        if (!b) continue;
        b->rider = o;
        if (b->side == 0)
            o->flagsB |= ofb_OWNGROUND;
        else
            o->flagsB &= ~ofb_OWNGROUND;
    }
}

void col_UpdateBoxes()
{
    for (BoxCollider& b : gBoxColliders) {
        if (!b.owner) continue;
        // An owner reclaimed without freeing its boxes takes them with it.
        if (!b.owner->kind) {
            b = BoxCollider{};
            continue;
        }
        Follow(&b);
        MoveRider(&b);
    }
    FindRiders();
}

void col_PlaceOnBox(BoxCollider* box, GameObject* obj)
{
    if (!box || !box->owner) return;
    if (!obj) obj = box->rider;
    if (!obj) return;
    const i32 local[3] = { (i32)(box->min[0] + ((i64)box->max[0] - box->min[0]) / 2), box->max[1],
                           (i32)(box->min[2] + ((i64)box->max[2] - box->min[2]) / 2) };
    u16 angles[3];
    Matrix r;
    OwnerAngles(box, angles);
    BoxRotation(angles, &r);
    i64 turned[3];
    Turn(&r, local, turned);
    for (int k = 0; k < 3; k++) obj->pos[k] = Clamp32(turned[k] + box->owner->pos[k], INT32_MIN, INT32_MAX);
    obj->water = NO_WATER;
}
