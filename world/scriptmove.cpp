// world/scriptmove.cpp — cut-scene scripts move actors by name (place, walk, turn, jump, stop,
// throw a bomb) in 16 tracked slots, and mark the speaker of the next line with a glow.
#include "world/scriptmove.h"

#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "hero/tools.h"
#include "world/ai.h"
#include "world/motion.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Moves named actors for cut-scenes and sets glow marks on speakers and zones. Placing, facing and
// launching write the object at once, while walks, jumps and turns also take a slot in
// gScriptedMoves, which cam_StepMoves advances on every call until the move ends or is cleared.
// Talkers are driven through the npc_ routines, the hero through his state and gHeroScriptSpeed,
// and other objects through plain yaw and speed. Slots and marks hold bare object pointers, so
// cam_ReleaseObject has to run before an object's record is used again.
ScriptedMove gScriptedMoves[SCRIPTED_MOVES];
GameObject* gSpeakerMarks[SPEAKER_MARKS];
i32 gHeroScriptSpeed = HERO_SCRIPT_SPEED;

constexpr int BOMB_HEADING_OFFSET = 1228;
constexpr i32 ARRIVAL_SIXTEENTHS = 40;   // 640 units
constexpr i32 FALL_HEIGHT = 512;         // a hero this far above its ground is falling
constexpr i32 WALK_TO_HERO_GAP = 1433;
// Both rates are in heading units, 4096 to a full turn: 128 is 11.25 degrees and 12 is about one
// degree.
constexpr int HERO_TURN_RATE = 128;
constexpr int OTHER_TURN_RATE = 12;
constexpr i32 MARK_MARGIN = 2048;

static bool IsTalker(const GameObject* o) { return (o->typeMask & otm_TALKER) != 0; }
static bool IsHero(const GameObject* o) { return (o->typeMask & otm_HERO) != 0; }

// The mask wraps negative and oversized angles into 0..4095, so 90 gives 1024 and -90 gives 3072.
// The product is 64-bit so that a large angle cannot overflow it.
static i32 DegreesToHeading(int deg) { return (i32)(((i64)deg * 4096 / 360) & 4095); }

// Height is left out, so a point straight above counts as distance 0. The fast length can come out
// a little short.
static i32 FlatDistance(const i32 a[3], const i32 b[3])
{
    const i32 d[3] = { (i32)((i64)a[0] - b[0]), 0, (i32)((i64)a[2] - b[2]) };
    return (i32)gm_FastLength3D(d);
}

// Ground height from the first cell word; 0 off the grid.
static i32 GroundHeight(i32 x, i32 z)
{
    i32 h = obj_GetTerrainHeight(x, z, 0);
    return h == TERRAIN_WALL_HEIGHT ? 0 : h;
}

static ScriptedMove* FreeSlot()
{
    for (ScriptedMove& m : gScriptedMoves)
        if (!m.object) return &m;
    return nullptr;
}

// An object can hold several slots at once, such as a walk and a turn, so the search goes on after
// the first match.
static void FreeSlotsOf(const GameObject* o)
{
    for (ScriptedMove& m : gScriptedMoves)
        if (m.object == o) m = ScriptedMove{};
}

static void Track(GameObject* o, const i32 point[3], u32 kind, i32 heading, u8 stop)
{
    ScriptedMove* m = FreeSlot();
    if (!m) return;   // the move runs untracked
    *m = {
        .object = o, .target = { point[0], point[1], point[2] }, .kind = kind, .heading = heading, .stopOnArrival = stop
    };
}

// --- placing, walking, turning --------------------------------------------------------------

void cam_PlaceObject(const char* name, const i32 point[3])
{
    GameObject* o = obj_FindByName(name, 0);
    if (!o) return;
    i32 y = point[1] == -1 ? GroundHeight(point[0], point[2]) : point[1];
    const i32 at[3] = { point[0], y, point[2] };
    // With prevPos equal to pos, the relocation leaves no difference between the two that could
    // pass for movement.
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = at[k];
    if (IsTalker(o))
        for (int k = 0; k < 3; k++) o->area.npc.home[k] = at[k];
}

// Starts the move and returns its estimated time in milliseconds, counting 33 ms per step of speed
// units: a distance of 2880 at speed 288 gives 330. An unknown name returns 0.
static int StartWalk(const char* name, const i32 point[3], int speed, u8 stop)
{
    GameObject* o = obj_FindByName(name, 0);
    if (!o) return 0;
    // Keeps the division below away from zero. Zero and negative speeds thus act like 1, which for
    // the hero selects HERO_SCRIPT_SPEED.
    if (speed < 1) speed = 1;
    if (IsTalker(o)) {
        o->area.npc.walkSpeed = (i16)speed;
        npc_WalkTo(o, point);
    } else if (IsHero(o)) {
        o->yaw = (u16)ai_GetHeading(o->pos, point);
        o->state = hst_WALK;
        if (speed == 1) speed = HERO_SCRIPT_SPEED;
        // StepWalk copies this shared value into the hero's speed on each step, so a new scripted
        // walk also changes the speed of one still running.
        gHeroScriptSpeed = speed;
    } else {
        o->yaw = (u16)ai_GetHeading(o->pos, point);
        o->speed = (i16)speed;
    }
    Track(o, point, smv_WALK, SMV_NO_HEADING, stop);
    i64 ms = (i64)FlatDistance(o->pos, point) * 33 / speed;
    return (int)(ms > 0x7FFFFFFF ? 0x7FFFFFFF : ms);
}

int cam_WalkObject(const char* name, const i32 point[3], int speed) { return StartWalk(name, point, speed, 1); }

int cam_WalkObjectNoStop(const char* name, const i32 point[3], int speed) { return StartWalk(name, point, speed, 0); }

int cam_WalkObjectToHero(const char* name, int speed)
{
    GameObject* o = obj_FindByName(name, 0);
    GameObject* hero = gHeroObject;
    if (!o || !hero || o == hero) return 0;
    i64 dx = (i64)o->pos[0] - hero->pos[0], dz = (i64)o->pos[2] - hero->pos[2];
    // The exact length: the fast one is up to 7% short and would stop the walk too far out.
    u64 ax = (u64)(dx < 0 ? -dx : dx), az = (u64)(dz < 0 ? -dz : dz);
    i64 length = gm_Sqrt64(ax * ax + az * az);
    if (length == 0) return 0;   // no line from the hero towards the object
    // The target lies on the line from hero to object, 1433 units from the hero: an object 2866
    // units away along x is sent to x + 1433. An object already closer than that is sent outwards
    // to the same distance.
    const i32 point[3] = { (i32)(hero->pos[0] + dx * WALK_TO_HERO_GAP / length), hero->pos[1],
                           (i32)(hero->pos[2] + dz * WALK_TO_HERO_GAP / length) };
    return cam_WalkObject(name, point, speed);
}

void cam_TurnObject(const char* name, int deg)
{
    GameObject* o = obj_FindByName(name, 0);
    // The slot is secured before anything is changed, because StepTurn needs it to carry the turn
    // out.
    ScriptedMove* m = o ? FreeSlot() : nullptr;
    if (!m) return;   // with every slot taken the turn is left out
    i32 heading = DegreesToHeading(deg);
    *m = { .object = o,
           .target = { SMV_NO_POINT, SMV_NO_POINT, SMV_NO_POINT },
           .kind = smv_WALK,
           .heading = heading,
           .stopOnArrival = 0 };
    if (IsTalker(o)) npc_SetTurnTarget(o, heading);
}

void cam_SetObjectYaw(const char* name, int deg)
{
    GameObject* o = obj_FindByName(name, 0);
    if (o) o->yaw = (u16)DegreesToHeading(deg);
}

void cam_FaceObject(const char* name, const char* other)
{
    GameObject* o = obj_FindByName(name, 0);
    GameObject* p = obj_FindByName(other, 0);
    if (o && p) o->yaw = (u16)ai_GetHeading(o->pos, p->pos);
}

// --- jumps, stops, the bomb -----------------------------------------------------------------

void cam_LaunchObject(const char* name, int up, int forward)
{
    GameObject* o = obj_FindByName(name, 0);
    if (!o) return;
    // fallSpeed is positive downwards, so an up of 300 is stored as -300. The launch takes no
    // slot, so cam_StepMoves does not steer or end it.
    o->fallSpeed = (i16)-up;
    o->speed = (i16)forward;
}

void cam_JumpObjectTo(const char* name, int up, int forward, const i32 point[3])
{
    GameObject* o = obj_FindByName(name, 0);
    if (!o) return;
    o->yaw = (u16)ai_GetHeading(o->pos, point);
    o->fallSpeed = (i16)-up;
    // A target nearer than one step of forward speed gets a jump straight up, which avoids
    // overshooting it.
    o->speed = (i16)(FlatDistance(o->pos, point) < forward ? 0 : forward);
    Track(o, point, smv_JUMP, SMV_NO_HEADING, 0);
}

void cam_StopObject(const char* name)
{
    GameObject* o = obj_FindByName(name, 0);
    if (!o) return;
    o->speed = 0;
    if (IsTalker(o)) npc_StopWalk(o);
    if (IsHero(o)) o->state = hst_STAND;
    // Without this the next cam_StepMoves would set the object moving again.
    FreeSlotsOf(o);
}

void cam_ClearMoves()
{
    // Only the tracking ends here; the objects keep their current speed and state. Use
    // cam_StopObject to halt one.
    for (ScriptedMove& m : gScriptedMoves) m = ScriptedMove{};
}

void cam_ThrowBomb(const char* name, int fuse)
{
    GameObject* o = obj_FindByName(name, 0);
    GameObject* bomb = o ? tool_ThrowBomb(o, BOMB_HEADING_OFFSET) : nullptr;
    if (!bomb) return;
    bomb->flagsA |= ofa_CUTSCENE;
    bomb->area.bomb.fuse = fuse * 256 + 128;
}

// --- the per-frame step ---------------------------------------------------------------------

static void StepJump(ScriptedMove* m)
{
    GameObject* o = m->object;
    // Brakes when the rest of the way is shorter than one step: with 150 units left, a speed of
    // 200 drops to 50.
    if (FlatDistance(o->pos, m->target) < o->speed) o->speed = (i16)(o->speed / 4);
    // Landing ends the jump for talkers only; another object's slot stays taken until it is
    // stopped, cleared or released.
    if (IsTalker(o) && o->pos[1] <= GroundHeight(o->pos[0], o->pos[2])) {
        o->speed = 0;
        *m = ScriptedMove{};
    }
}

static void StepWalk(ScriptedMove* m)
{
    GameObject* o = m->object;
    // Distances are compared in sixteenths of a unit count: 800 units become 50 and walk on, 600
    // become 37 and count as arrived.
    const i32 d[3] = { (i32)(((i64)m->target[0] - o->pos[0]) >> 4), 0, (i32)(((i64)m->target[2] - o->pos[2]) >> 4) };
    bool arrived = (i32)gm_FastLength3D(d) < ARRIVAL_SIXTEENTHS;
    if (IsTalker(o)) {
        // For talkers the npc routine decides on arrival, not the distance test above.
        if (m->stopOnArrival && npc_StepWalkTo(o)) *m = ScriptedMove{};
    } else if (IsHero(o)) {
        o->yaw = (u16)ai_GetHeading(o->pos, m->target);
        o->speed = (i16)gHeroScriptSpeed;
        // Both conditions are needed: a hero moving down a small step stays within FALL_HEIGHT of
        // the ground and keeps walking.
        bool falling = o->fallSpeed > 0 && (i64)o->pos[1] > (i64)o->ground + FALL_HEIGHT;
        o->state = falling ? hst_FALL : hst_WALK;
        if (m->stopOnArrival && arrived) {
            o->state = hst_STAND;
            // Drops every slot of the hero, so a turn still pending for him ends with the walk.
            FreeSlotsOf(o);
        }
    } else if (m->stopOnArrival && arrived) {
        o->speed = 0;
        *m = ScriptedMove{};
    }
}

static void StepTurn(ScriptedMove* m)
{
    GameObject* o = m->object;
    int turning;
    if (IsTalker(o))
        turning = npc_StepTurn(o);
    else
        turning = obj_TurnTowards(o, m->heading, IsHero(o) ? HERO_TURN_RATE : OTHER_TURN_RATE);
    if (!turning) *m = ScriptedMove{};
}

void cam_StepMoves()
{
    for (ScriptedMove& m : gScriptedMoves) {
        if (!m.object) continue;
        if (m.kind == smv_JUMP)
            StepJump(&m);
        else if (m.target[0] != SMV_NO_POINT)
            StepWalk(&m);
        // The object is tested again because the step above may have emptied the slot. An emptied
        // slot has heading 0, which is a valid heading, so StepTurn would otherwise run on a null
        // object.
        if (m.object && m.heading != SMV_NO_HEADING) StepTurn(&m);
    }
}

// --- speaker marks --------------------------------------------------------------------------

static GameObject** FreeMark()
{
    for (GameObject*& k : gSpeakerMarks)
        if (!k) return &k;
    return nullptr;
}

void cam_MarkObject(const char* name)
{
    GameObject* o = obj_FindByName(name, 0);
    GameObject** slot = o ? FreeMark() : nullptr;
    if (!slot) return;   // with every slot taken the mark is left out
    GameObject* mark = obj_Create(okd_MARKER);
    if (!mark) return;
    // The position is copied once, so the mark does not follow an object that moves later.
    for (int k = 0; k < 3; k++) mark->pos[k] = o->pos[k];
    // The sum is formed in 64 bits and then clamped, since a size near 65535 plus the margin no
    // longer fits in 16 bits.
    u16 size = mth_ClampU16((i64)(obj_GetSize(o) & 0xFFFF) + MARK_MARGIN);
    mark->scale[0] = mark->scale[2] = size;
    mark->scale[1] = 0;
    mark->colour[0] = 32, mark->colour[1] = 32, mark->colour[2] = 255;
    *slot = mark;
}

TriggerZone* cam_FindZone(const char* name) { return trg_FindZone(name); }

void cam_MarkZone(const char* zone)
{
    TriggerZone* z = cam_FindZone(zone);
    GameObject** slot = z ? FreeMark() : nullptr;
    if (!slot) return;
    GameObject* mark = obj_Create(okd_MARKER);
    if (!mark) return;
    for (int k = 0; k < 3; k++) {
        // A zone's mark is anchored at its minimum corner and scaled by its extents, unlike an
        // object's mark, which sits at the object's position.
        mark->pos[k] = z->min[k];
        mark->scale[k] = (u16)((i64)z->max[k] - z->min[k]);
    }
    *slot = mark;
}

void cam_ClearMarks()
{
    for (GameObject*& k : gSpeakerMarks) {
        // The mark is only flagged for removal; the slot is emptied at once so that it can be
        // reused.
        if (k) k->flagsA |= ofa_REMOVED;
        k = nullptr;
    }
}

void cam_ReleaseObject(const GameObject* obj)
{
    FreeSlotsOf(obj);
    // When the released object is itself a mark, its slot is emptied too, so cam_ClearMarks cannot
    // flag whatever occupies the record next.
    for (GameObject*& k : gSpeakerMarks)
        if (k == obj) k = nullptr;
}
