// world/ai.cpp — creature AI and navigation: the waypoint searches, the terrain probes, the
// decision and its planners, steering, the guards against water, drops and ledges, the attack
// tokens and the heading helpers.
#include "world/ai.h"

#include <initializer_list>

#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "platform/packet.h"
#include "render/prim.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/rules.h"
#include "shell/screen.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/trigger.h"

// Drives creatures in stages: ai_Think has ai_Decide weigh fear, sight, home and attack, turns the
// decision into a state and lets that state's planner choose a target point, usually a waypoint.
// Steering then turns the creature towards the target, while the guards probe the ground ahead and
// may stop it, change its state or kill it. The stages share the timers, path state and target in
// the creature's area. Planners mostly act only when the think timer has just been reset, so the
// decision has to come first. The attack cooldown and tokens are shared between creatures.
i32 gAttackCooldown;
i32 gCreatureCounts[CREATURE_COUNTERS] = {};
i32 gCreatureCountsLast[CREATURE_COUNTERS] = {};
AttackToken gAttackTokens[ATTACK_TOKENS] = {
    { 0, TOKEN_FREE }, { 0, TOKEN_FREE }, { 0, TOKEN_FREE }, { 0, TOKEN_FREE },
    { 0, TOKEN_FREE }, { 0, TOKEN_FREE }, { 0, TOKEN_FREE }, { 0, TOKEN_FREE },
};
i16 gAttackTokenGap;

// One grid cell in position units, the same step as the shifts by 11 used for home and last-seen
// cells.
constexpr i32 CELL = 2048;
// By the conversion in ai_SetAttackCooldown a second has 480 ticks, so this is 5 seconds, and the
// three below are 0.2, 3 and 1 seconds.
constexpr i32 CHASE_MEMORY = 2400;    // ticks on the hero's trail after the last sight
constexpr i32 ATTACK_SPACING = 96;    // ticks between two creatures deciding to attack
constexpr i32 TOKEN_RENEWAL = 1440;   // ticks a token lasts
constexpr i32 TOKEN_GAP = 480;        // ticks before a renewed token may be taken
constexpr i32 LOOK_AHEAD = 2457;
constexpr i32 DEEP_WATER = 1024;
constexpr i32 NEAR_TARGET = 2048;
constexpr i32 STUCK_TICKS = 480;
// Outside the grid a cell reads as a wall that creatures neither enter nor cross.
constexpr u32 OFF_GRID_FLAGS = CELL_BOUNDARY | CELL_BLOCKED | CELL_WALL;

// --- small helpers --------------------------------------------------------------------------

static i32 Sat32(i64 v) { return (i32)(v < -0x40000000 ? -0x40000000 : v > 0x40000000 ? 0x40000000 : v); }

// Index of the cell's first word in the grid, or -1 outside it.
static i64 CellWordIndex(i32 x, i32 z)
{
    i64 cell = lev_CellIndexAt(x, z);
    // Each cell takes two words in the grid; the flags are in the second, hence the + 1 wherever
    // this index is used.
    return cell < 0 ? -1 : cell * 2;
}

static u32 SecondWord(i32 x, i32 z)
{
    i64 w = CellWordIndex(x, z);
    return w < 0 ? OFF_GRID_FLAGS : gTerrainGrid[w + 1];
}

static bool ValidNode(int node) { return node >= 0 && (u32)node < gWaypointCount && gWaypoints; }

static void NodePos(int node, i32 out[3])
{
    const Waypoint& w = gWaypoints[node];
    // Waypoints are stored in steps of 64 position units.
    out[0] = w.x * 64, out[1] = w.y * 64, out[2] = w.z * 64;
}

static int Found(int node, i32 out[3])
{
    // With no node, out keeps its old contents, so a creature whose search fails goes on with its
    // previous target.
    if (node >= 0) NodePos(node, out);
    return node;
}

// A neighbour slot that names a node of the graph.
static int Neighbour(int node, int slot)
{
    u16 n = gWaypoints[node].next[slot];
    // A link number at or past the node count marks an unused slot.
    return n < gWaypointCount ? n : -1;
}

static void Copy(i32 dst[3], const i32 src[3]) { dst[0] = src[0], dst[1] = src[1], dst[2] = src[2]; }

static i32 Flat2D(i64 dx, i64 dz)
{
    i32 v[2] = { Sat32(dx), Sat32(dz) };
    return mth_FastLength2D(v);
}

static i32 FlatToTarget(const GameObject* cr)
{
    const i32 v[3] = { Sat32((i64)cr->pos[0] - cr->area.creature.target[0]), 0,
                       Sat32((i64)cr->pos[2] - cr->area.creature.target[2]) };
    return (i32)gm_FastLength3D(v);
}

static const CreatureRule* RuleOf(const GameObject* cr)
{
    const CreatureType* t = cr->area.creature.creatureType;
    return t ? t->rule : nullptr;
}

static bool ThinkFrame(const GameObject* cr)
{
    const CreatureRule* r = RuleOf(cr);
    // ai_Decide resets the timer to thinkTime or a little more and later frames count it down, so
    // this normally holds only in the frame of a new decision. A creature without a rule never has
    // one.
    return r && cr->area.creature.thinkTimer >= r->thinkTime;
}

// Bit 2 of the creature's flags lands in bit 0 and is passed on directly as path flags, so the two
// flag layouts must stay in step.
static int SightFlags(const GameObject* cr) { return (cr->area.creature.creatureFlags >> 2) & 1; }

static void HomePoint(const GameObject* cr, i32 out[3])
{
    // This gives the cell's low corner, not its centre: cell 3 becomes 6144.
    out[0] = cr->area.creature.homeCell[0] << 11;
    out[1] = 0;
    out[2] = cr->area.creature.homeCell[1] << 11;
}

static void SetAnimSpeed(GameObject* cr, i16 speed)
{
    if (cr->kind == okd_ANIMATED)
        cr->visual.animated.animSpeed = speed;
    else if (cr->kind == okd_SPRITE)
        cr->visual.sprite.anim.speed = speed;
}

static int RequestedAnim(const GameObject* cr)
{
    if (cr->kind == okd_ANIMATED) return cr->visual.animated.requestedAnim;
    return cr->kind == okd_SPRITE ? cr->visual.sprite.anim.anim : -1;
}

static void Stop(GameObject* cr)
{
    cr->speed = 0;
    SetAnimSpeed(cr, 0);
}

static void Drown(GameObject* cr)
{
    Stop(cr);
    cr->flagsA |= ofa_DEAD;
}

static void Along(const GameObject* cr, int heading, i32 dist, i32 out[3])
{
    // Headings have 4096 steps a turn, with 0 towards negative z and 1024 towards positive x. The
    // shift by 12 removes the scale of the sine and cosine.
    const SinCos& sc = ang_SinCos(heading);
    out[0] = Sat32((i64)cr->pos[0] + ((i64)sc.sin * dist >> 12));
    out[1] = cr->pos[1];
    out[2] = Sat32((i64)cr->pos[2] - ((i64)sc.cos * dist >> 12));
}

// What lies 2457 ahead: the point, its ground and water, and whether a boundary is in the way.
struct LookAhead {
    i32 p[3];
    i32 ground, water;
    bool boundary;
};

static LookAhead Ahead(const GameObject* cr)
{
    LookAhead a;
    Along(cr, cr->yaw, LOOK_AHEAD, a.p);
    a.water = obj_GetGroundAndWater(a.p, &a.ground);
    // A boundary ahead counts only if the creature is not on a boundary cell already; otherwise
    // one standing there could not walk out.
    a.boundary = ai_GetCellFlags(a.p, CELL_BOUNDARY) && !ai_GetCellFlags(cr->pos, CELL_BOUNDARY);
    return a;
}

static void TurnAtRandom(GameObject* cr)
{
    // The timer is below zero only between running out and the next think, so the 64-step turn
    // does not happen on every frame.
    if (cr->area.creature.thinkTimer < 0) cr->yaw = (u16)((cr->yaw + ((mth_Rand() & 1) ? 64 : -64)) & 4095);
}

static bool FacesTarget(const GameObject* cr)
{
    int error = ai_WrapAngle((int)cr->yaw - ai_GetTargetHeading(cr->pos, cr->area.creature.target));
    // Accepts anything less than 45 degrees to either side, as 512 is an eighth of a turn.
    return error > -512 && error < 512;
}

static void Jump(GameObject* cr, int jumpSpeed)
{
    SetAnimSpeed(cr, 0);
    // Positive fall speeds point down, so a jump starts with a negative one.
    cr->fallSpeed = mth_ClampS16(-(i64)jumpSpeed);
}

static void RunAfterJump(GameObject* cr)
{
    const CreatureRule* r = RuleOf(cr);
    // Both callers require a fall speed of 0 beforehand, so this passes only if Jump has just set
    // a strong enough one.
    if (cr->fallSpeed < -2048 && r) cr->speed = mth_ClampS16(2 * (i64)r->walkSpeed);
}

// --- waypoints ------------------------------------------------------------------------------

int ai_FindNearestWaypoint(const i32 pos[3], i32 out[3])
{
    int best = -1;
    i32 bestD = 0;
    for (u32 i = 0; gWaypoints && i < gWaypointCount; i++) {
        const Waypoint& w = gWaypoints[i];
        i32 d = Flat2D((i64)pos[0] - w.x * 64, (i64)pos[2] - w.z * 64);
        // With equal distances the later node wins, here and in the two searches below. Height
        // plays no part in this one.
        if (best < 0 || d <= bestD) best = (int)i, bestD = d;
    }
    return Found(best, out);
}

int ai_FindNearestWaypointXZ(const i32 pos[3], i32 out[3])
{
    int best = -1;
    i64 bestD = 0;
    for (u32 i = 0; gWaypoints && i < gWaypointCount; i++) {
        const Waypoint& w = gWaypoints[i];
        // Working in waypoint steps with 64-bit squares allows distances to be compared without a
        // root.
        i64 dx = (pos[0] >> 6) - (i64)w.x, dz = (pos[2] >> 6) - (i64)w.z;
        i64 d = dx * dx + dz * dz;
        if (best < 0 || d <= bestD) best = (int)i, bestD = d;
    }
    return Found(best, out);
}

// The 3-D search; with ground set, a nearer node also needs its ground within 2047 of pos.y.
static int Nearest3D(const i32 pos[3], i32 out[3], bool ground)
{
    int best = -1;
    i64 bestD = 0;
    for (u32 i = 0; gWaypoints && i < gWaypointCount; i++) {
        const Waypoint& w = gWaypoints[i];
        i64 dx = (pos[0] >> 6) - (i64)w.x, dy = (pos[1] >> 6) - (i64)w.y, dz = (pos[2] >> 6) - (i64)w.z;
        // dy counts steps of 64 units, so this drops nodes more than 131008 units above the
        // position; nodes below it pass.
        if (dy < -2047) continue;
        i64 d = dx * dx + dy * dy + dz * dz;
        // The distance test comes first so that the ground lookup is spent only on nodes that
        // could win.
        if (best >= 0 && d > bestD) continue;
        if (ground) {
            i32 at[3], g;
            NodePos((int)i, at);
            obj_GetGroundAndWater(at, &g);
            if (mth_Abs64((i64)g - pos[1]) > 2047) continue;
        }
        best = (int)i, bestD = d;
    }
    return Found(best, out);
}

int ai_FindNearestWaypoint3D(const i32 pos[3], i32 out[3]) { return Nearest3D(pos, out, false); }

int ai_FindNearestGroundWaypoint(const i32 pos[3], i32 out[3]) { return Nearest3D(pos, out, true); }

int ai_GetFirstNeighbour(int node, i32 out[3])
{
    if (!ValidNode(node)) return -1;
    for (int slot : { 0, 2, 1, 3 }) {
        int n = Neighbour(node, slot);
        if (n >= 0) return Found(n, out);
    }
    return -1;
}

int ai_GetRandomNeighbour(int node, i32 out[3])
{
    if (!ValidNode(node)) return -1;
    // Starts at a random slot and goes round to the first used one, so the odds are uneven: with
    // links in slots 0 and 1 only, starts 0, 2 and 3 all give slot 0.
    int start = mth_Rand() & 3;
    for (int k = 0; k < 4; k++) {
        int n = Neighbour(node, (start + k) & 3);
        if (n >= 0) return Found(n, out);
    }
    return -1;
}

// A node without neighbours gives none: the fleeing creature keeps its target and plans again.
int ai_GetNeighbourAwayFromHero(int node, i32 out[3])
{
    if (!ValidNode(node)) return -1;
    if (!gHeroObject) return ai_GetFirstNeighbour(node, out);
    int best = -1;
    i32 bestD = 0;
    for (int slot = 0; slot < 4; slot++) {
        int n = Neighbour(node, slot);
        if (n < 0) continue;
        const Waypoint& w = gWaypoints[n];
        i32 d = Flat2D((i64)gHeroObject->pos[0] - w.x * 64, (i64)gHeroObject->pos[2] - w.z * 64);
        // Keeps the greatest flat distance from the hero; between equals the later slot wins.
        if (best < 0 || d >= bestD) best = n, bestD = d;
    }
    return Found(best, out);
}

// --- headings -------------------------------------------------------------------------------

int ai_GetHeading(const i32 from[3], const i32 to[3])
{
    return (mth_Atan2((i32)((i64)to[2] - from[2]), (i32)((i64)to[0] - from[0])) + 1024) & 4095;
}

// The clamp to a whole turn around 0 leaves every heading as it is.
int ai_GetTargetHeading(const i32 from[3], const i32 to[3]) { return ai_GetHeading(from, to) & 4095; }

int ai_GetHeadingError(GameObject* obj, GameObject* other)
{
    // The difference is not wrapped: yaw 4090 against heading 10 gives 4080, which ai_WrapAngle
    // turns into -16.
    return (i16)obj->yaw - ai_GetTargetHeading(obj->pos, other->pos);
}

int ai_WrapAngle(int a)
{
    // Adds or takes off one turn at most, so the input must lie within 6144 of zero to end up
    // between -2048 and 2048.
    if (a > 2048) a -= 4096;
    if (a < -2048) a += 4096;
    return a;
}

// --- terrain probes -------------------------------------------------------------------------

int ai_GetSurfaceHeight(const i32 pos[3], i32* groundOut)
{
    i32 ground = obj_GetTerrainHeight(pos[0], pos[2], 0);
    i64 w = CellWordIndex(pos[0], pos[2]);
    // On special cells the height also depends on the y asked for, so pos[1] is passed and the
    // plain terrain height is replaced.
    if (w >= 0 && (gTerrainGrid[w + 1] & CELL_SPECIAL)) ground = col_GetSpecialHeight(pos[1], (u32)w);
    if (groundOut) *groundOut = ground;
    i32 water = obj_GetWaterHeight(pos[0], pos[2]);
    return water != NO_WATER ? water : ground;
}

// Outside the grid this answers with the boundary, blocked and wall bits, so callers treat the
// map's edge as an obstacle.
u32 ai_GetCellFlags(const i32 pos[3], u32 mask) { return SecondWord(pos[0], pos[2]) & mask; }

static bool DeepWaterAt(const i32 p[3])
{
    i32 ground;
    i32 surface = ai_GetSurfaceHeight(p, &ground);
    // On dry ground the surface is the ground itself, so the depth is 0.
    return (i64)surface - ground > DEEP_WATER;
}

int ai_IsPathClear(const i32 from[3], const i32 to[3], u32 flags, int maxRise)
{
    if (!gTerrainGrid || gMapColumns <= 0 || gMapRows <= 0) return 0;
    i32 a[3], b[3];
    Copy(a, from), Copy(b, to);
    // Both end points are pulled onto the map first, so a target slightly outside is tested at the
    // edge instead of failing at once.
    for (i32* p : { a, b }) {
        i32 maxX = gMapColumns * CELL, maxZ = gMapRows * CELL;
        p[0] = p[0] < 1024 ? 1024 : p[0] > maxX ? maxX : p[0];
        p[2] = p[2] < 1024 ? 1024 : p[2] > maxZ ? maxZ : p[2];
    }
    if (!(flags & apc_IGNORE_WATER) && (DeepWaterAt(a) || DeepWaterAt(b))) return 0;
    i32 d = obj_GetDistance(a, b);
    // Lines of half a cell or less count as not clear, just like those of 30 cells or more, so a 0
    // does not always mean an obstacle.
    if (d <= 1024 || d >= 61440) return 0;
    // Each step is about 1024 units long. For d = 4096 and an x difference of 4096, scale is 256
    // and the step 1024, giving four samples at 0, 1024, 2048 and 3072; the end point itself is
    // not sampled.
    i64 scale = 0x100000 / d, step[3];
    for (int k = 0; k < 3; k++) step[k] = (scale * ((i64)b[k] - a[k])) >> 10;
    i32 n = d / 1024;
    i64 lastCell = -2;
    bool blocked = false, special = false;
    i32 water = NO_WATER;
    for (i32 i = 0; i < n; i++) {
        i32 p[3] = { Sat32(a[0] + i * step[0]), Sat32(a[1] + i * step[1]), Sat32(a[2] + i * step[2]) };
        i64 w = CellWordIndex(p[0], p[2]);
        if (w < 0) return 0;
        // Flags and water level are looked up only on entering another cell, while the ground
        // height is taken at every sample. The starting value -2 matches no cell.
        if (w != lastCell) {
            u32 word = gTerrainGrid[w + 1];
            lastCell = w;
            blocked = !(flags & apc_IGNORE_BLOCKED) && (word & CELL_BLOCKED);
            special = (word & CELL_SPECIAL) != 0;
            water = (flags & apc_IGNORE_WATER) ? NO_WATER : obj_GetWaterHeight(p[0], p[2]);
        }
        i32 ground = obj_GetTerrainHeight(p[0], p[2], 1);
        if (special) ground = col_GetSpecialHeight(ground, (u32)w);
        // The ground may stand up to maxRise above the straight line between the two points, not
        // above the walker's feet. That is why callers give their targets a meaningful height.
        if ((i64)water - ground > DEEP_WATER || ground > (i64)p[1] + maxRise || blocked) return 0;
    }
    return 1;
}

// The vector between two points with its components kept within reach of the length routine.
static void Between(const i32 from[3], const i32 to[3], i32 v[3])
{
    for (int k = 0; k < 3; k++) v[k] = Sat32((i64)to[k] - from[k]);
}

int ai_HasLineOfSight(const i32 from[3], const i32 to[3])
{
    i32 v[3];
    Between(from, to, v);
    u32 L = gm_FastLength3D(v);
    // Within 1024 units sight is granted without any probe, and from 16 cells on it is refused.
    if (L < 1025) return 1;
    if (L >= 32768) return 0;
    for (int i = 0; i < 16; i++) {
        i32 x = from[0] + i * (v[0] >> 4), z = from[2] + i * (v[2] >> 4);
        // The limit is the viewer's height plus 1024 along the whole line; the target's height
        // does not matter, nor do blocked cells or water.
        if ((i64)obj_GetTerrainHeight(x, z, 0) > (i64)from[1] + 1024) return 0;
    }
    return 1;
}

int ai_GetFreeDistance(const i32 from[3], const i32 to[3])
{
    i32 v[3];
    Between(from, to, v);
    i32 L = (i32)gm_FastLength3D(v);
    if (L >= 32768) return L;
    for (int i = 0; i < 32; i++) {
        i32 x = from[0] + i * (v[0] >> 5), z = from[2] + i * (v[2] >> 5);
        // Returns the distance to the first sample that is too high: with L = 6400 the samples are
        // 200 apart, so a hit at i = 3 gives 600. Longer lines, from 32768 on, were returned above
        // without a probe.
        if ((i64)obj_GetTerrainHeight(x, z, 0) > (i64)from[1] + 1024) return i * (L / 32);
    }
    return L;
}

// --- decision -------------------------------------------------------------------------------

int ai_GetDiceMax(DiceWord d)
{
    // The word holds the count in bits 0 to 7, the sides in 8 to 15, the mode in 16 and 17 and the
    // bonus above. Two dice of six with bonus 3 give 15 in mode 0 and 12 / 4 = 3 in mode 1.
    i64 count = d & 255, sides = (d >> 8) & 255, bonus = d >> 18;
    switch ((d >> 16) & 3) {
    case 0: return (int)(count * sides + bonus);
    case 1: {
        i64 m = count * sides / (bonus + 1);
        return (int)(m < 1 ? 1 : m);   // a roll of this mode is at least 1
    }
    case 2: return (int)(d & 0xFFFF);
    default: return (int)(count * sides);
    }
}

static i16 TimerWithSpread(u16 base)
{
    // Below 16 the spread would be 0 and the remainder a division by zero. A base of 480 gives 480
    // to 509; the result is not below a base that fits 16 bits, which ThinkFrame depends on.
    if (base < 16) return (i16)base;
    return mth_ClampS16(base + mth_Rand() % (base >> 4));
}

// Fear from health and courage; a rule whose dice give nothing to lose counts as full health.
static int Fear(const GameObject* cr, const CreatureRule* r)
{
    const CreatureArea& c = cr->area.creature;
    int most = ai_GetDiceMax(r->hitDice);
    i64 f = most > 0 ? (i64)cr->hitPoints * 256 / most : 256;
    // f is 256 at full health. With courage 55, half health gives 127 * 200 >> 8 = 99 and a
    // quarter gives 191 * 200 >> 8 = 149; ai_Decide flees above 128.
    i64 fear = ((255 - f) * (255 - c.courage)) >> 8;
    int group = (int)r->fearBias - c.groupCourage;
    // The group term can only add fear; group courage beyond the rule's bias does not lower it.
    if (group > 0) fear += group;
    return (int)fear;
}

static i64 Clamp256(i64 v) { return v < 0 ? 0 : v > 256 ? 256 : v; }

// Step 6 and on of a think: leash against attack desire; returns the decision.
static int WeighHomeAgainstAttack(GameObject* cr, const CreatureRule* r, int decision, i32 dHero, i32 dHome)
{
    CreatureArea& c = cr->area.creature;
    const i32* hero = gHeroObject->pos;
    // The factor 256 makes this a switch: with a home range of 4 cells, a distance of 8192 gives 0
    // and 8193 already gives 256.
    i64 leash = Clamp256(((i64)dHome - r->homeRange * CELL) * 256);
    i64 desire = 0;
    u32 attackFlags = (c.creatureFlags & acf_ATTACK_OVER_WATER) ? apc_IGNORE_WATER : 0;
    if (ai_IsPathClear(hero, cr->pos, attackFlags, 2048)) {
        // The distance over which desire fades, longer for lower courage; the + 1 keeps the
        // divisor above zero. With range 4 and courage 127 it is 4097, so desire is 256 at 8192
        // units from the hero and 129 at 10240.
        i64 reach = (((255 - c.courage) * (i64)r->attackRange) >> 8) * CELL + 1;
        desire = Clamp256(256 + ((i64)r->attackRange * CELL - dHero) * 256 / reach);
    }
    if (desire <= leash) {
        // Past the home range the leash is 256, which desire cannot exceed and every roll from 0
        // to 255 meets, so the creature then always turns home.
        if ((mth_Rand() & 255) <= leash) decision = aid_GO_HOME;
    } else if ((mth_Rand() & 255) <= desire && c.attackTimer <= 0 && gAttackCooldown == 0) {
        c.attackTimer = TimerWithSpread(r->attackTime);
        decision = aid_ATTACK;
        // This cooldown is common to all creatures, so the next one must wait for it even if its
        // own attack timer has run out.
        gAttackCooldown = ATTACK_SPACING;
    }
    return decision;
}

static int Sight(GameObject* cr, const CreatureRule* r, i32 dHero)
{
    CreatureArea& c = cr->area.creature;
    const i32* hero = gHeroObject->pos;
    // Sight is a path test from the hero to the creature, so ground, blocked cells and deep water
    // can hide him as well as distance.
    if (dHero < r->sightRange * CELL && ai_IsPathClear(hero, cr->pos, SightFlags(cr), 2048)) {
        c.chaseTimer = CHASE_MEMORY;
        c.lastSeenCell[0] = (u8)(hero[0] >> 11);
        c.lastSeenCell[1] = (u8)(hero[2] >> 11);
        return aid_CHASE;
    }
    // While the chase timer lasts, the creature heads for the cell where it last saw the hero, at
    // its own height.
    if (c.chaseTimer >= 0) {
        c.target[0] = c.lastSeenCell[0] << 11;
        c.target[1] = cr->pos[1];
        c.target[2] = c.lastSeenCell[1] << 11;
        return aid_CHASE;
    }
    return aid_ROAM;
}

int ai_Decide(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    const CreatureRule* r = RuleOf(cr);
    // The decision NONE is 0 for ai_Think, which then leaves the current state alone.
    if (!r || !gHeroObject) return c.decision = aid_NONE;
    int ticks = frm_Ticks();
    const i32* hero = gHeroObject->pos;
    i32 dHero = obj_GetDistance(hero, cr->pos);
    // Taking the creature's own height makes the distance to home a flat one.
    const i32 home[3] = { c.homeCell[0] << 11, cr->pos[1], c.homeCell[1] << 11 };
    i32 dHome = obj_GetDistance(home, cr->pos);
    int decision = aid_NONE;
    if (c.thinkTimer > 0) {
        c.thinkTimer = mth_ClampS16(c.thinkTimer - ticks);
    } else {
        c.thinkTimer = TimerWithSpread(r->thinkTime);
        if (Fear(cr, r) > 128) {
            decision = aid_FLEE;
        } else {
            decision = Sight(cr, r, dHero);
            decision = WeighHomeAgainstAttack(cr, r, decision, dHero, dHome);
        }
        // Idling replaces whatever was chosen above, even fleeing, but only while the hero is
        // outside attack range.
        if (r->idleChance > (mth_Rand() * 255) >> 15 && dHero > r->attackRange * CELL) {
            decision = aid_IDLE;
            // One unit is 4.8 ticks, so an idleTime of 100 lasts 480 ticks; the clamp holds long
            // times within the 16-bit timer.
            c.thinkTimer = mth_ClampS16((i64)r->idleTime * 4800 / 1000);
            SetAnimSpeed(cr, 0);
            cr->speed = 0;
        }
    }
    // Both timers stop at the first value below zero, which marks them as expired and keeps them
    // from running down to the 16-bit limit.
    if (c.attackTimer >= 0) c.attackTimer = mth_ClampS16(c.attackTimer - ticks);
    if (c.chaseTimer >= 0) c.chaseTimer = mth_ClampS16(c.chaseTimer - ticks);
    // A creature on its way home ignores the hero until he comes within attack range.
    if (c.decision == aid_GO_HOME && dHero > r->attackRange * CELL && (decision == aid_ATTACK || decision == aid_CHASE))
        decision = aid_GO_HOME;
    c.decision = (u8)decision;
    return decision;
}

void ai_Think(GameObject* cr)
{
    // Indexed by the decision, so the order must follow the aid_ values 1 to 6.
    static const u8 kStates[7] = { 0, ais_IDLE, ais_CHASE, ais_GO_HOME, ais_ATTACK, ais_ROAM, ais_FLEE };
    CreatureArea& c = cr->area.creature;
    int d = ai_Decide(cr);
    // Between thinks the decision is 0 and the old state stays, so its planner is still called
    // each time.
    if (d > 0 && d < 7) c.aiState = kStates[d];
    switch (c.aiState) {
    case ais_CHASE:
        if (gHeroObject) ai_PlanChase(cr, gHeroObject->pos);
        break;
    case ais_GO_HOME: {
        i32 home[3] = { c.homeCell[0] * CELL, 0, c.homeCell[1] * CELL };
        // The path test compares ground with the line between both points, so home needs its true
        // terrain height here.
        home[1] = obj_GetTerrainHeight(home[0], home[2], 0);
        ai_PlanGoHome(cr, home);
        break;
    }
    case ais_ROAM: ai_PlanRoam(cr); break;
    case ais_FLEE: ai_PlanFlee(cr); break;
    default: break;
    }
}

// --- planners -------------------------------------------------------------------------------

static bool Clear(const i32 a[3], const GameObject* cr, u32 flags, int rise)
{
    return ai_IsPathClear(a, cr->pos, flags, rise) != 0;
}

static u32 CellLineFlags(const GameObject* cr, u32 otherwise)
{
    // A creature standing on a boundary or blocked cell ignores blocked cells, or its own cell
    // could fail the line test. The flags in otherwise are then dropped, so water counts again.
    return ai_GetCellFlags(cr->pos, CELL_BOUNDARY | CELL_BLOCKED) ? apc_IGNORE_BLOCKED : otherwise;
}

int ai_PlanChase(GameObject* cr, const i32 T[3])
{
    CreatureArea& c = cr->area.creature;
    if (!ThinkFrame(cr)) return c.pathState;
    // A clear line to T overrides any path in progress. Without one, the node nearest to T, not to
    // the creature, starts the path, followed by random neighbours whenever the target is blocked
    // or reached.
    if (Clear(T, cr, SightFlags(cr), 2048)) {
        c.pathState = aps_STRAIGHT;
        Copy(c.target, T);
        return c.pathState;
    }
    if (c.pathState == aps_STRAIGHT) {
        c.pathNode = (i16)ai_FindNearestWaypoint(T, c.target);
        c.pathState = aps_FIRST;
    }
    if (!Clear(c.target, cr, SightFlags(cr), 2048)) c.pathState = aps_NEXT;
    if (c.pathState == aps_NEXT) {
        c.pathNode = (i16)ai_GetRandomNeighbour(c.pathNode, c.target);
        c.pathState = aps_NODE;
    }
    if (obj_GetDistance(cr->pos, c.target) < NEAR_TARGET) {
        if (c.chaseTimer < 0) {
            c.pathState = aps_NEXT;
        } else {
            c.pathState = aps_STRAIGHT;
            // Reaching the point while the trail is still warm ends the trail; the straight state
            // makes the next plan start again from the node nearest to T.
            c.chaseTimer = -1;
        }
    }
    return c.pathState;
}

int ai_PlanGoHome(GameObject* cr, const i32 H[3])
{
    CreatureArea& c = cr->area.creature;
    const CreatureRule* r = RuleOf(cr);
    // A pending hop to the next node is carried out at once, without waiting for a think.
    if (!r || (!ThinkFrame(cr) && c.pathState != aps_NEXT)) return c.pathState;
    if (Clear(H, cr, 0, 2048)) {
        c.pathState = aps_STRAIGHT;
        Copy(c.target, H);
        return c.pathState;
    }
    if (c.pathState == aps_STRAIGHT) {
        c.pathNode = (i16)ai_FindNearestWaypoint(cr->pos, c.target);
        // The creature adopts the node's cell as its home (only when there is a node).
        if (c.pathNode >= 0) {
            c.homeCell[0] = (u8)(c.target[0] >> 11);
            c.homeCell[1] = (u8)(c.target[2] >> 11);
        }
        c.pathState = aps_FIRST;
    }
    if (!Clear(c.target, cr, 0, 2048)) c.pathState = aps_NEXT;
    if (c.pathState == aps_NEXT) {
        c.pathNode = (i16)ai_GetRandomNeighbour(c.pathNode, c.target);
        // A node beyond the home range puts the state back to straight, so the next plan searches
        // for a nearest node instead of hopping on from there.
        c.pathState = obj_GetDistance(H, c.target) > r->homeRange * CELL ? aps_STRAIGHT : aps_NODE;
    }
    if (obj_GetDistance(cr->pos, c.target) < NEAR_TARGET) c.pathState = aps_NEXT;
    return c.pathState;
}

static bool Within(i64 a, i64 b, i64 limit) { return mth_Abs64(a - b) <= limit; }

int ai_PlanRoam(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    const CreatureRule* r = RuleOf(cr);
    if (!r || !ThinkFrame(cr)) return c.pathState;
    i32 home[3];
    HomePoint(cr, home);
    if (c.pathState == aps_NEAREST || c.pathState == aps_STRAIGHT) {
        c.pathNode = (i16)ai_FindNearestWaypoint3D(cr->pos, c.target);
        c.pathState = aps_FIRST;
    }
    if (c.pathState == aps_NEXT) {
        c.pathNode = (i16)ai_GetRandomNeighbour(c.pathNode, c.target);
        // Outside the home range the path restarts at the node nearest the creature on the next
        // plan, which keeps roaming close to home.
        c.pathState = obj_GetDistance(home, c.target) <= r->homeRange * CELL ? aps_NODE : aps_NEAREST;
    }
    if (ai_GetCellFlags(cr->pos, CELL_BOUNDARY | CELL_BLOCKED)) {
        if (!Clear(c.target, cr, apc_IGNORE_BLOCKED, 2048) && c.pathState != aps_NEAREST) c.pathState = aps_NEXT;
    } else {
        bool level = Within(c.target[1], cr->pos[1], 1024), repick = false;
        // A blocked target at about the creature's height leads to a neighbour node. One more than
        // 1024 higher or lower is replaced at once by a node whose ground is near the creature's
        // height, even if only the stricter rise of 1024 fails.
        if (!Clear(c.target, cr, 0, 2048)) {
            if (!level)
                repick = true;
            else if (c.pathState != aps_NEAREST)
                c.pathState = aps_NEXT;
        } else if (!Clear(c.target, cr, 0, 1024) && !level) {
            repick = true;
        }
        if (repick) c.pathNode = (i16)ai_FindNearestGroundWaypoint(cr->pos, c.target);
    }
    if (FlatToTarget(cr) < NEAR_TARGET) c.pathState = aps_NEXT;
    return c.pathState;
}

// The two wanders differ in the nearest-node search, the empty-node case, the line test and arrival.
static int Wander(GameObject* cr, bool acrossWater)
{
    CreatureArea& c = cr->area.creature;
    const CreatureRule* r = RuleOf(cr);
    // Unlike roaming, wandering does not wait for a think: every call plans.
    if (!r) return c.pathState;
    i32 home[3];
    HomePoint(cr, home);
    auto nearest = acrossWater ? ai_FindNearestWaypointXZ : ai_FindNearestWaypoint;
    if (c.pathState == aps_NEAREST || c.pathState == aps_STRAIGHT) {
        c.pathNode = (i16)nearest(cr->pos, c.target);
        c.pathState = aps_FIRST;
    }
    if (c.pathState == aps_NEXT) {
        if (c.pathNode < 0 && !acrossWater)
            c.pathNode = (i16)nearest(cr->pos, c.target);
        else
            c.pathNode = (i16)ai_GetRandomNeighbour(c.pathNode, c.target);
        // A node too far from home leaves the state at next, so the following call hops again
        // until one within range comes up.
        c.pathState = obj_GetDistance(home, c.target) > r->homeRange * CELL ? aps_NEXT : aps_NODE;
    }
    u32 flags = acrossWater ? CellLineFlags(cr, apc_IGNORE_WATER) : 0;
    if (!Clear(c.target, cr, flags, 2048)) c.pathState = aps_NEXT;
    // Across water the arrival distance includes height; on land it is flat.
    i32 arrival = acrossWater ? obj_GetDistance(cr->pos, c.target) : FlatToTarget(cr);
    if (arrival < NEAR_TARGET) c.pathState = aps_NEXT;
    return c.pathState;
}

int ai_PlanWander(GameObject* cr) { return Wander(cr, false); }

int ai_PlanWanderAcrossWater(GameObject* cr) { return Wander(cr, true); }

int ai_PlanFlee(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    // A running mean of the node number: from 10 with node 20 it goes 15, 17, 18. A drift below 3
    // therefore suggests that the node has hardly changed over several calls.
    c.pathNodeAvg = (i16)((i16)(u16)(c.pathNodeAvg + c.pathNode) >> 1);
    int drift = c.pathNodeAvg - c.pathNode;
    drift = drift < 0 ? -drift : drift;
    // Time counts as stuck only while the creature is blocked and the node number is settled; a
    // drift of 3 or more resets it.
    if (c.stuckTimer <= STUCK_TICKS && drift < 3 && (cr->flagsA & ofa_BLOCKED))
        c.stuckTimer = mth_ClampS16(c.stuckTimer + frm_Ticks());
    if (c.stuckTimer >= 0 && drift >= 3) c.stuckTimer = 0;
    i32 flat = FlatToTarget(cr);
    if (flat >= NEAR_TARGET && !ThinkFrame(cr)) return c.pathState;
    if (flat < NEAR_TARGET) c.pathState = aps_NEXT;
    if (c.pathState == aps_NEAREST || c.pathState == aps_STRAIGHT) {
        c.pathNode = (i16)ai_FindNearestWaypoint(cr->pos, c.target);
        c.pathState = aps_FIRST;
    }
    if (c.pathState == aps_NEXT) {
        // Picking the neighbour farthest from the hero could repeat the same blocked choice, so
        // after 480 stuck ticks a random one is taken.
        if (c.stuckTimer > STUCK_TICKS)
            c.pathNode = (i16)ai_GetRandomNeighbour(c.pathNode, c.target);
        else
            c.pathNode = (i16)ai_GetNeighbourAwayFromHero(c.pathNode, c.target);
        c.pathState = aps_NODE;
    }
    if (!Clear(c.target, cr, CellLineFlags(cr, 0), 2048)) c.pathState = aps_NEAREST;
    return c.pathState;
}

// --- steering -------------------------------------------------------------------------------

void ai_SteerToTarget(GameObject* cr)
{
    CreatureArea& c = cr->area.creature;
    obj_TurnTowards(cr, ai_GetTargetHeading(cr->pos, c.target), 64);
    // Everything below handles a blocked creature; an unblocked one only turns.
    if (!(cr->flagsA & ofa_BLOCKED)) return;
    if (c.pathState != aps_NEXT) {
        c.pathState = aps_NEAREST;
        if (gHeroObject && Clear(gHeroObject->pos, cr, SightFlags(cr), 2048)) {
            c.aiState = ais_CHASE;
        } else {
            c.aiState = ais_ROAM;
            // Creatures under gravity need a node whose ground is near their own height; the
            // others take the nearest in space.
            c.pathNode = (i16)((cr->flagsA & ofa_GRAVITY) ? ai_FindNearestGroundWaypoint(cr->pos, c.target)
                                                          : ai_FindNearestWaypoint3D(cr->pos, c.target));
            c.pathState = aps_NODE;
        }
    }
    // A step up or down right in front of a walker that stands on the ground: it turns to flee.
    i32 ahead[3];
    // The distance covered this frame: a gFrameStep of 4096 stands for one full step of speed.
    Along(cr, cr->yaw, (i32)(((i64)cr->speed * gFrameStep) >> 12), ahead);
    i32 surface = ai_GetSurfaceHeight(ahead, nullptr);
    if (mth_Abs64((i64)surface - cr->pos[1]) > 204 && cr->fallSpeed == 0 && (cr->flagsA & ofa_GRAVITY))
        c.aiState = ais_FLEE;
}

// Water lying exactly on the ground here and ahead, with no boundary: the creature keeps facing
// its target instead of backing away.
static bool KeepsFacing(const GameObject* cr)
{
    i32 ground;
    i32 water = obj_GetGroundAndWater(cr->pos, &ground);
    LookAhead a = Ahead(cr);
    return water == ground && a.water == a.ground && !ai_GetCellFlags(cr->pos, CELL_BOUNDARY) &&
           !ai_GetCellFlags(a.p, CELL_BOUNDARY);
}

void ai_SteerKeepDistance(GameObject* cr, int dist, int minDist)
{
    CreatureArea& c = cr->area.creature;
    if (c.aiState != ais_CHASE) {
        // Keeping a distance applies only to the chase; in other states the target is a place to
        // reach.
        ai_SteerToTarget(cr);
        return;
    }
    int h = ai_GetTargetHeading(cr->pos, c.target);
    // Half a turn makes the creature face away when it is too close. The sum may pass 4095 and
    // goes to obj_TurnTowards unwrapped.
    if (dist < minDist && !KeepsFacing(cr)) h += 2048;
    obj_TurnTowards(cr, h, 64);
    if ((cr->flagsA & ofa_BLOCKED) && !(c.creatureFlags & acf_NO_TURN_BLOCKED))
        cr->yaw = (u16)((cr->yaw + ((gFrameStep * 384) >> 12)) & 4095);
}

// --- guards and jumps -----------------------------------------------------------------------

void ai_TryJumpStep(GameObject* cr, int jumpSpeed, int maxRise, int minRise)
{
    if (!FacesTarget(cr)) return;
    LookAhead a = Ahead(cr);
    if ((i64)cr->pos[1] < (i64)a.ground - minRise && cr->fallSpeed == 0) {
        // The rise must lie between the two limits: with minRise 512 and maxRise 3072, a step of
        // 1000 is jumped and one of 4000 is not.
        if ((i64)a.ground - cr->pos[1] < maxRise) Jump(cr, jumpSpeed);
        RunAfterJump(cr);
    }
}

void ai_TryJumpLedge(GameObject* cr, int jumpSpeed, int maxRise)
{
    if (!FacesTarget(cr)) return;
    LookAhead a = Ahead(cr);
    i64 y = cr->pos[1];
    if (!(y < (i64)a.ground - 1024 && cr->fallSpeed == 0)) return;
    i32 p2[3], p3[3], g2, g3;
    // Two more probes, farther out and slightly to each side, make sure that the high ground is
    // broad and deep enough to land on, not a single spike.
    Along(cr, cr->yaw + 64, 3686, p2);
    Along(cr, cr->yaw - 64, 4915, p3);
    obj_GetGroundAndWater(p2, &g2);
    obj_GetGroundAndWater(p3, &g3);
    // The farthest probe needs 3072 to spare: with maxRise 6144 its ground must be more than 1024
    // but less than 3072 above the creature.
    if (y < (i64)g2 - 1024 && y < (i64)g3 - 1024 && ((i64)g3 - y) + 3072 < maxRise) Jump(cr, jumpSpeed);
    RunAfterJump(cr);
}

void ai_CheckDeathZone(GameObject* cr)
{
    LookAhead a = Ahead(cr);
    // The zone is tested at the point ahead, and only where the ground there is higher than the
    // creature.
    if (a.ground > cr->pos[1] && trg_IsPointInZone("_LETSDIE", a.p)) cr->flagsA |= ofa_DEAD;
}

static void DrownWhenDeep(GameObject* cr, int maxDepth, bool falling)
{
    // The depth is measured from the creature's position to the water level, so one swimming near
    // the surface survives; a too fast fall kills at any depth.
    if ((i64)cr->water > (i64)cr->pos[1] + maxDepth || falling) Drown(cr);
}

void ai_AvoidWater(GameObject* cr, int maxDepth)
{
    LookAhead a = Ahead(cr);
    if ((i64)cr->pos[1] < (i64)a.ground - 2048) cr->area.creature.aiState = ais_ROAM;
    // Water at the creature's own level does not stop it, so one already wading can go on.
    if (a.water != cr->water && (a.water > a.ground || a.boundary)) {
        Stop(cr);
        TurnAtRandom(cr);
    }
    DrownWhenDeep(cr, maxDepth, false);
}

void ai_AvoidWaterRepath(GameObject* cr, int maxDepth)
{
    CreatureArea& c = cr->area.creature;
    LookAhead a = Ahead(cr);
    if ((i64)cr->pos[1] < (i64)a.ground - 512) c.aiState = ais_ROAM;
    if (a.water > a.ground || a.boundary) {
        c.pathNode = (i16)ai_FindNearestWaypoint3D(cr->pos, c.target);
        c.aiState = ais_ROAM;
        // The nearest state makes the next roam plan search again from wherever the creature then
        // stands.
        c.pathState = aps_NEAREST;
        Stop(cr);
    }
    DrownWhenDeep(cr, maxDepth, false);
}

void ai_AvoidWaterAndDrops(GameObject* cr, int maxDepth)
{
    CreatureArea& c = cr->area.creature;
    LookAhead a = Ahead(cr);
    if ((i64)cr->pos[1] < (i64)a.ground - 2048) {
        c.aiState = ais_ROAM;
        SetAnimSpeed(cr, 0);
    }
    // Stops for a drop of more than one cell, water above the ground ahead or a boundary; the
    // timer in TurnAtRandom then decides whether it also turns.
    if ((i64)a.ground < (i64)cr->pos[1] - 2048 || a.water > a.ground || a.boundary) {
        c.aiState = ais_ROAM;
        Stop(cr);
        TurnAtRandom(cr);
    }
    DrownWhenDeep(cr, maxDepth, cr->fallSpeed > 20480);
}

// --- attack tokens and the frame ------------------------------------------------------------

void ai_UpdateAttackToken(GameObject* cr, int token)
{
    if (token < 0 || token >= ATTACK_TOKENS) return;
    AttackToken& t = gAttackTokens[token];
    int ticks = frm_Ticks();
    if (t.timer < 0) {
        t.holder = TOKEN_FREE;
        t.timer = TOKEN_RENEWAL;
        // Renewal takes the token from its holder, and the gap keeps it free for a while so that
        // another creature gets a chance. All tokens share this one gap counter.
        gAttackTokenGap = (i16)(TOKEN_GAP - ticks);
    } else {
        // The timers advance once per call, not once per frame, so several creatures updating the
        // same token shorten its life.
        t.timer -= ticks;
        if (gAttackTokenGap >= 0) gAttackTokenGap = mth_ClampS16(gAttackTokenGap - ticks);
    }
    const CreatureType* type = cr->area.creature.creatureType;
    // Only a creature requesting its type's animation 1 competes for a token; the timers above run
    // for the others too.
    if (!type || RequestedAnim(cr) != type->anims[1]) return;
    // An id of TOKEN_FREE belongs to no tracked creature: such a creature never holds a token.
    u16 id = cr->creatureId;
    bool holds = id != TOKEN_FREE && t.holder == id;
    if (!(cr->flagsA & ofa_TOUCHING)) {
        // Losing contact gives the token back at once, without a gap.
        if (holds) t.holder = TOKEN_FREE;
        return;
    }
    if (t.holder == TOKEN_FREE && gAttackTokenGap <= 0 && id != TOKEN_FREE) t.holder = id, holds = true;
    if (holds) Stop(cr);
}

void ai_SetAttackCooldown(int ms) { gAttackCooldown = (i32)((i64)ms * 480 / 1000); }

void ai_Update()
{
    gAttackCooldown -= frm_Ticks();
    if (gAttackCooldown < 0) gAttackCooldown = 0;
    for (int i = 0; i < CREATURE_COUNTERS; i++) {
        // The finished count is kept before the reset, so this must run once a frame, outside the
        // span in which creatures are counted.
        gCreatureCountsLast[i] = gCreatureCounts[i];
        gCreatureCounts[i] = 0;
    }
}

void ai_DrawDebugMark(const i32 pos[3], u32 rgb)
{
    ScreenXY xy;
    i32 sz;
    if (!ren_ProjectPoint(pos, 0, &xy, &sz)) return;
    // The mark is dropped if its centre is off the screen or no primitive is left. Otherwise it is
    // a 4 by 4 square around the point, with the colour packed as 0xRRGGBB.
    if (xy.sx < 0 || xy.sy < 0 || xy.sx >= gScreenWidth || xy.sy >= gScreenHeight) return;
    auto* p = reinterpret_cast<PrimRect*>(ren_TakePrim(sizeof(PrimRect)));
    if (!p) return;
    p->p.code = prm_RECT;
    p->p.r = (u8)(rgb >> 16), p->p.g = (u8)(rgb >> 8), p->p.b = (u8)rgb;
    p->xy = { (i16)(xy.sx - 2), (i16)(xy.sy - 2) };
    p->width = p->height = 4;
    ren_PushPrim(&p->p, 0);
}
