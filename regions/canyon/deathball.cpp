// regions/canyon/deathball.cpp — the death-ball machine of map 7: a hovering sphere that turns one
// side to the hero, welds with a flame arm, discharges lightning from its pliers, opens its eyes'
// doors and lets drones out of its hatch; with all four eyes gone it crashes and rolls after the
// hero until its body breaks, and the mine begins to collapse.
#include <cstring>
#include <initializer_list>

#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/canyon/canyon.h"
#include "regions/common/region.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/particle.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "ui/quickslot.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/timer.h"

// State shared by the body and all its parts. Each part's update reads its orders here and writes
// its energies back. Objects are held as links and looked up through cny_DbPart at each use, never
// as bare pointers kept between frames.
DeathBallFight gDeathBall;

constexpr i32 BODY_SIZE = 5120;
constexpr i32 BODY_START_Y = 4096;
constexpr i32 HOVER_Y = 6144;
// In map cells of 2048 units this is columns 34 to 50 and rows 15 to 29. MoveToTarget clamps the
// body's centre to it after each step, whatever the target was.
constexpr i32 BOX_MIN_X = 69632, BOX_MAX_X = 102400, BOX_MIN_Z = 30720, BOX_MAX_Z = 59392;
constexpr i32 CIRCLE_RADIUS = 10240;
constexpr i32 MAX_MOVE = 512;
constexpr i32 WANDER_SAMPLE = 1638;
constexpr i32 WANDER_CLEAR = 5120;
constexpr i32 WANDER_NEAR = 8192;
// Starting value of the search for the closest approach. It is above WANDER_CLEAR, so a path with
// no sample on the map counts as clear.
constexpr i32 PATH_START = 40960;
constexpr int MAX_DRONES = 5;
constexpr i32 DRONE_RISE = 3276;
constexpr i32 BAR_INTRO = 1441;
constexpr int BAR_HIDE_MS = 2500;
constexpr int ROLLED_BAR_HIDE_MS = 5000;
constexpr u16 DEATH_EXPERIENCE_TICKS = 2400;
constexpr i32 PART_GRAVITY = 2048;
constexpr i32 EYE_OUT = 4096;
constexpr i32 DOOR_NEAR = 10240;
constexpr i32 REACH_MIN = 6144, REACH_MAX = 12288;
constexpr i32 ARM_DROP = 3072;
constexpr i32 ARM2_OUT = 1638;
constexpr i32 FLAME_OUT = 3317, FLAME_RISE = 409;
constexpr u32 BODY_TYPES = otm_HARMFUL | otm_KNOCKALL;
constexpr u32 TARGET = otm_CREATURE;
constexpr u32 GLOW_FLAGS = 9;

// --- the boss table ---------------------------------------------------------------------------

static CreatureClass sBossClass = { {}, 0x100 };   // no creature id

// Starting from the table's end row gives neutral values to the fields not set here. Rows without
// a create hook get no prepare hook either.
static CreatureType BossRow(const char* key, CreatureCreateHook create)
{
    CreatureType r = rgn_CreatureEndRow();
    r.key = key;
    r.model = "";
    r.walkSound = r.attackSound = r.hitSound = r.deadSound = -1;
    r.cls = &sBossClass;
    r.prepare = create ? crt_PrepareNone : nullptr;
    r.create = create;
    return r;
}

// The part rows are never made through the factory: the machine's hit objects point at them.
static CreatureType sBosses[] = {
    BossRow("C_ASQDEATHBALL", cny_CreateDeathBall),
    BossRow("C_DB_WELDER", nullptr),
    BossRow("C_DB_EYE", nullptr),
    BossRow("C_DB_PLIERS", nullptr),
    rgn_CreatureEndRow(),
};
// These index sBosses and must keep its order. FindRules fills the rows by the same positions.
enum { ROW_BODY, ROW_WELDER, ROW_EYE, ROW_PLIERS };

GameObject* cny_CreateBoss(const char* key, const i32 pos[3], const char* animName)
{
    return rgn_CreateFromTable(sBosses, key, pos, animName);
}

// --- small helpers ----------------------------------------------------------------------------

GameObject* cny_DbPart(const DbLink& link)
{
    // An object slot can be freed or reused while a link to it is kept. A kind of zero or a
    // different serial means the kept object is gone, and callers get null.
    GameObject* o = link.obj;
    return o && o->kind && o->serial == link.serial ? o : nullptr;
}

// A null object gives a link that cny_DbPart resolves to null, so a part that could not be created
// needs no special case later.
static DbLink Keep(GameObject* o) { return { o, o ? o->serial : 0 }; }

static void Remove(const DbLink& link)
{
    // Removal only sets a flag, so the object's fields stay readable for the rest of the current
    // update. A stale link does nothing.
    if (GameObject* o = cny_DbPart(link)) o->flagsA |= ofa_REMOVED;
}

static GameObject* Body() { return cny_DbPart(gDeathBall.body); }

// With no hero the distance is the largest value, so every "hero is near" test fails.
static i32 HeroDistance(const i32 pos[3]) { return gHeroObject ? obj_GetDistance(pos, gHeroObject->pos) : 0x7FFFFFFF; }

// The point d out from base along a heading.
static void Ahead(const i32 base[3], int heading, i32 d, i32 out[3])
{
    // Angles run 0 to 4095 for a full turn and sines are scaled to 4096. Heading 0 with d 4096
    // therefore moves the point 4096 towards smaller z. The product is taken in 64 bits so that
    // large distances cannot overflow.
    out[0] = base[0] - i32(i64(ang_Sin(-heading)) * d / 4096);
    out[1] = base[1];
    out[2] = base[2] - i32(i64(ang_Cos(-heading)) * d / 4096);
}

static void Place(GameObject* o, const i32 pos[3])
{
    for (int k = 0; k < 3; k++) o->pos[k] = pos[k];
}

// Turns towards the hero with the heading held in centre+lo..centre+hi, at most rate a frame.
static void TurnWithin(GameObject* o, int centre, int lo, int hi, int rate)
{
    if (!gHeroObject) return;
    // The hero's direction is measured relative to centre, so the limits work across the 4095 to 0
    // seam. With limits -256 and 256, a hero 600 to one side gives 256.
    int rel = ai_WrapAngle(ai_GetHeading(o->pos, gHeroObject->pos) - centre);
    rel = rel < lo ? lo : rel > hi ? hi : rel;
    // The wrap picks the shorter way round: from yaw 4090 to heading 10 the turn is +16, not
    // -4080.
    int diff = ai_WrapAngle(ai_WrapAngle(centre + rel - int(o->yaw & 4095)));
    const int step = frm_Scale(rate);
    diff = diff < -step ? -step : diff > step ? step : diff;
    o->yaw = u16((o->yaw + diff) & 4095);
}

static void Play3D(const char* name, const i32 pos[3], SoundChannel** handle = nullptr)
{
    snd_PlaySound(snd_FindSound(name), 4096, -1, -1, sndf_3D, pos, handle);
}

// A sound kept in a slot; a busy slot keeps what it plays and the sound plays unkept.
static void PlayInto(const char* name, const i32 pos[3], SoundChannel** slot)
{
    Play3D(name, pos, *slot ? nullptr : slot);
}

static void SetAnim(GameObject* o, const char* anim, int speed)
{
    ModelAnimState& m = o->visual.animated;
    // The animation is looked up in the object's own set, so the model must already be assigned.
    // This only files a request, and callers keep their own open flags to avoid asking again each
    // frame.
    m.requestedAnim = i8(ren_FindAnim(m.model, anim));
    m.animSpeed = i16(speed);
}

// A part of the machine: on the ground under the body, no gravity, never pushed, always active.
static GameObject* MakePart(int kind, const char* model, const i32 under[3])
{
    GameObject* o = obj_Create(kind);
    if (!o) return nullptr;
    o->flagsA &= ~(ofa_GRAVITY | ofa_TERRAIN | ofa_GROUND);
    o->flagsB |= ofb_IMMOVABLE;
    o->range = 0;
    o->radius = 0;
    o->pos[0] = under[0], o->pos[2] = under[2];
    o->pos[1] = obj_GetTerrainHeight(under[0], under[2], 1);
    // The previous position is set as well, so a new part does not appear to have moved from
    // elsewhere.
    for (int k = 0; k < 3; k++) o->prevPos[k] = o->pos[k];
    o->ground = o->pos[1];
    // Effect objects match neither line, which is why MakeHitPart can pass a null model name.
    if (kind == okd_RIGID) o->visual.rigid.model = i16(ren_FindModel(model));
    if (kind == okd_ANIMATED) o->visual.animated.model = i8(ren_FindAnimSet(model));
    return o;
}

// A hit object of the machine: a target with its part row's rule and hit points.
static GameObject* MakeHitPart(const i32 under[3], int row, const char* attack, i32 radius, i32 height)
{
    GameObject* o = MakePart(okd_EFFECT, nullptr, under);
    if (!o) return nullptr;
    o->typeMask = TARGET;
    // Hit parts start hidden. Their creator or a later update clears the flag when they are to be
    // exposed.
    o->flagsA |= ofa_HIDDEN;
    o->radius = u16(radius);
    o->height = u16(height);
    o->attack = rul_FindAttack(attack);
    o->area.creature.creatureType = &sBosses[row];
    // The row's rule is used without a check. FindRules must have succeeded before any hit part is
    // made, and cny_CreateDeathBall sees to that.
    o->hitPoints = u16(obj_RollDice(sBosses[row].rule->hitDice, 0));
    o->creatureId = 0xFFFF;
    return o;
}

// Sets a part falling; true once it lies on the ground.
static bool Fall(GameObject* o)
{
    // The gravity flag doubles as the record that the fall has begun. The first call switches
    // gravity on and returns false, and later calls only test for landing, so callers can call
    // this every frame.
    if (!(o->flagsA & ofa_GRAVITY)) {
        o->flagsA |= ofa_GRAVITY | ofa_GROUND;
        o->gravity = PART_GRAVITY;
        o->fallSpeed = 0;
        return false;
    }
    return o->pos[1] <= o->ground && o->fallSpeed == 0;
}

static void Explode(const i32 pos[3]) { obj_SpawnExplosion(pos, 2, 2); }

// Gives the bar call the one-argument form that tim_Add expects.
static void HideBar(int) { inv_HideEnemyBar(); }

// --- the machine's creation -------------------------------------------------------------------

static void ResetFight()
{
    // Clears links and sound handles left from an earlier fight too. Only the fields that must not
    // start at zero are set afterwards.
    std::memset(&gDeathBall, 0, sizeof gDeathBall);
    gDeathBall.patternTimer = 480;
    gDeathBall.flameSize = 128;
    // Makes RunPattern load the real duration of pattern 0 on its first call, replacing the 480
    // set above.
    gDeathBall.patternStart = 1;
    gDeathBall.retarget = 1;
}

static bool FindRules()
{
    // The order must match the rows of sBosses. The body's rule name differs from its row key, so
    // the keys cannot be used for this lookup.
    static const char* const kRules[4] = { "C_DEATHBALL", "C_DB_WELDER", "C_DB_EYE", "C_DB_PLIERS" };
    for (int i = 0; i < 4; i++) {
        sBosses[i].rule = rul_FindCreature(kRules[i]);
        if (!sBosses[i].rule) return false;
    }
    return true;
}

static void MakeWelder(const GameObject* body)
{
    DeathBallFight& f = gDeathBall;
    GameObject* arm1 = MakePart(okd_RIGID, "DEATHBALLARM1", body->pos);
    GameObject* arm2 = MakePart(okd_RIGID, "DEATHBALLARM2", body->pos);
    GameObject* hit = MakeHitPart(body->pos, ROW_WELDER, "W_DB_BODY", 1024, 3072);
    if (arm1) {
        arm1->behave = cny_UpdateWelderArm;
        arm1->draw = cny_DrawWelderFlame;
    }
    // The second arm has no update of its own. cny_UpdateWelderArm places and turns it after
    // moving the first arm.
    if (arm2) arm2->typeMask = otm_HARMFUL;
    if (hit) {
        // Unlike the eyes, the welder is exposed from the start of the fight.
        hit->flagsA &= ~ofa_HIDDEN;
        hit->behave = cny_UpdateWelderTarget;
        // Both values start equal, so WelderFight does not take the first frame for a hit.
        f.welderEnergy = f.savedWelderEnergy = i16(hit->hitPoints);
    }
    f.arm1 = Keep(arm1), f.arm2 = Keep(arm2), f.welderHit = Keep(hit);
}

GameObject* cny_CreateDeathBall(int, const i32 pos[3], const char*, int, const char*)
{
    // Without the rules of the body and its parts there is nothing to roll hit points from.
    if (!pos || !FindRules()) return nullptr;
    GameObject* body = obj_Create(okd_EFFECT);
    if (!body) return nullptr;
    // The reset comes after the last early return, so a failed creation leaves the fight state
    // untouched. It must come before the first link is kept, as it would erase it.
    ResetFight();
    DeathBallFight& f = gDeathBall;
    body->creatureId = 0xFFFF;
    body->flagsA = (body->flagsA & ~ofa_GRAVITY) | ofa_SOUND;   // its flame and hit sounds go with it
    body->flagsB |= ofb_IMMOVABLE;
    body->typeMask |= BODY_TYPES;
    // The caller's height is ignored. cny_HoverAndFace sets the height from its own curve once it
    // runs.
    body->pos[0] = pos[0], body->pos[1] = BODY_START_Y, body->pos[2] = pos[2];
    for (int k = 0; k < 3; k++) body->prevPos[k] = body->pos[k];
    body->ground = body->pos[1];
    body->radius = body->height = BODY_SIZE;
    body->range = 0;
    body->attack = rul_FindAttack("W_DB_BODY");
    body->behave = cny_UpdateDeathBall;
    // One handler serves both events, and its ended flag makes the second call do nothing.
    body->onDeath = body->onRemove = cny_OnDeathBallDeath;
    body->name = "DEATHBALL";
    // The body's link must be stored before the sides are made, because cny_CreateDeathBallSide
    // finds the body through it and gives up without it.
    f.body = Keep(body);

    static const u16 kIris[DEATHBALL_SIDES] = { 1368, 245, 3165, 2141 };
    for (int s = 0; s < DEATHBALL_SIDES; s++) cny_CreateDeathBallSide(u16(1024 * s), kIris[s]);
    Play3D("DEATHBALL_WALK", body->pos, &f.walkLoop);
    // This roll stands for the body in the energy bar while the eyes still live. The hit points
    // that are really worn down are rolled in Breakdown.
    f.bodyEnergy = f.savedBodyEnergy = i16(obj_RollDice(sBosses[ROW_BODY].rule->hitDice, 0));

    GameObject* iris = MakePart(okd_RIGID, "DEATHBALLIRISB", body->pos);
    GameObject* hatch = MakePart(okd_ANIMATED, "DBALLTUERB", body->pos);
    if (iris) {
        iris->radius = 1024;
        iris->height = 5120;
        iris->behave = cny_UpdateDroneHatch;
    }
    if (hatch) SetAnim(hatch, "DBALLTUERB_CLOSE", 4);
    f.lowerIris = Keep(iris), f.hatch = Keep(hatch);
    GameObject* top = MakePart(okd_RIGID, "DEATHBALLOBEN", body->pos);
    if (top) {
        top->behave = cny_UpdateDeathBallTop;
        top->draw = cny_DrawDeathBallGlow;
    }
    f.top = Keep(top);
    MakeWelder(body);
    // Saving stays blocked for the length of the fight. cny_OnDeathBallDeath allows it again.
    app_SetSaveAllowed(0);
    return body;
}

void cny_CreateDeathBallSide(u16 sideAngle, u16 irisHeading)
{
    GameObject* body = Body();
    if (!body) return;
    // Angles 0, 1024, 2048 and 3072 give sides 0 to 3. The mask keeps any other angle inside the
    // array.
    const int s = (sideAngle / 1024) & 3;
    DeathBallSide& side = gDeathBall.sides[s];
    side.angle = sideAngle;
    side.reach = REACH_MIN;
    GameObject* panel = MakePart(okd_RIGID, "DEATHBALLSEITE", body->pos);
    GameObject* iris = MakePart(okd_RIGID, "DEATHBALLIRISA", body->pos);
    GameObject* door = MakePart(okd_ANIMATED, "DBALLTUERA", body->pos);
    GameObject* eye = MakeHitPart(body->pos, ROW_EYE, "W_DB_EYE", 2048, 2048);
    if (panel) {
        panel->yaw = sideAngle;
        // The panel carries its side number in its first byte. Its update and draw hooks read it
        // back to find their entry in sides.
        panel->area.raw[0] = u8(s);
        panel->behave = cny_UpdateDeathBallSide;
        panel->draw = cny_DrawPliersLightning;
    }
    if (iris) iris->yaw = irisHeading;
    if (door) SetAnim(door, "DBALLTUERA_CLOSE", 4);
    if (eye) side.eyeKept = eye->hitPoints, side.eyeEnergy = i16(eye->hitPoints);
    side.panel = Keep(panel), side.iris = Keep(iris), side.door = Keep(door), side.eye = Keep(eye);
    // Side 0 carries the welder instead of pliers. State 2 means the pliers are gone, so nothing
    // is drawn for them, and their energy stays zero.
    if (s == 0) {
        side.pliersState = 2;
        return;
    }
    GameObject* pliers = MakePart(okd_ANIMATED, "DBALLZANGE", body->pos);
    GameObject* weak = MakeHitPart(body->pos, ROW_PLIERS, "W_DB_PLIERS", 2048, 3072);
    // Two parts are made from the same row. The first is the target whose hit points count, and
    // this one is the harmful stretch between body and pliers.
    GameObject* harm = MakeHitPart(body->pos, ROW_PLIERS, "W_DB_PLIERS", 1024, 3072);
    // The open flag and the wish both match the requested animation, so UpdatePliers does not ask
    // for it again at once.
    if (pliers) SetAnim(pliers, "DBALLZANGE_OPEN", 8), side.pliersOpen = 1, side.toggle = 1;
    if (harm) {
        harm->typeMask = otm_HARMFUL;
        harm->flagsA &= ~ofa_HIDDEN;
    }
    if (weak) side.pliersEnergy = i16(weak->hitPoints);
    side.pliers = Keep(pliers), side.pliersHit = Keep(weak), side.pliersHarm = Keep(harm);
}

// --- movement ---------------------------------------------------------------------------------

void cny_HoverAndFace()
{
    DeathBallFight& f = gDeathBall;
    GameObject* body = Body();
    if (!body) return;
    f.bobPhase = u16(f.bobPhase + frm_Scale(mth_Rand() & 63));
    // The cosine reaches 4096 either way, so the body floats between 5120 and 7168.
    body->pos[1] = HOVER_Y + ang_Cos(f.bobPhase) / 4;
    int heading = body->yaw + frm_Scale(16);
    f.wobblePhase += u32(frm_Scale(32));
    // Adds a slow sway of at most 16 angle units either way before frame scaling.
    heading += frm_Scale(ang_Sin(i32(f.wobblePhase & 4095)) / 256);
    const int toHero = gHeroObject ? ai_GetHeading(body->pos, gHeroObject->pos) : heading;
    // Side n sits n * 1024 from the body's yaw, so this is zero when the side of the current stage
    // faces the hero, less an offset of 32. In stage 1 the body itself then points about a quarter
    // turn away from him.
    i32 error = (f.stage * 1024 + heading - toHero + 32) & 4095;
    if (error > 2048) error -= 4096;
    // The error builds up while 245/256 of the sum is kept each call, so turns start and stop
    // softly. From rest an error of 256 gives 245, a correction of 1. A lasting error grows it to
    // about 22 times the error, and the clamp limits the correction to 64 before frame scaling.
    i32 acc = i32((i64(f.turnAccumulator) + error) * 245 / 256);
    f.turnAccumulator = acc < -8192 ? -8192 : acc > 8192 ? 8192 : acc;
    heading -= frm_Scale(f.turnAccumulator / 128);
    body->yaw = u16(heading & 4095);
}

// Steps x and z towards the target at a speed of a eighth of the distance, held in the arena's box.
static void MoveToTarget(GameObject* body)
{
    const DeathBallFight& f = gDeathBall;
    // The speed falls with the distance, so the body eases into its target: 8000 units away gives
    // 1000, capped to 512, while 800 away gives 100.
    i32 speed = obj_GetDistance(body->pos, f.target) / 8;
    speed = frm_Scale(speed < 0 ? 0 : speed > MAX_MOVE ? MAX_MOVE : speed);
    // Only x and z are stepped, since height belongs to the hover or to the rolling code. Each
    // axis may use the full speed, so a diagonal step is longer than a straight one.
    for (int k = 0; k < 3; k += 2) {
        i32 d = f.target[k] - body->pos[k];
        body->pos[k] += d < -speed ? -speed : d > speed ? speed : d;
    }
    body->pos[0] = body->pos[0] < BOX_MIN_X ? BOX_MIN_X : body->pos[0] > BOX_MAX_X ? BOX_MAX_X : body->pos[0];
    body->pos[2] = body->pos[2] < BOX_MIN_Z ? BOX_MIN_Z : body->pos[2] > BOX_MAX_Z ? BOX_MAX_Z : body->pos[2];
}

void cny_CircleHero()
{
    DeathBallFight& f = gDeathBall;
    GameObject* body = Body();
    if (!body || !gHeroObject) return;
    f.circleTimer = i16(f.circleTimer - frm_Ticks());
    if (f.circleTimer <= 0) {
        f.circleTimer = 960;
        // The angle advances by 0 to 511, at most an eighth of a turn, and always the same way
        // round. The new angle takes effect only when a new target is picked.
        f.circleAngle = u16(f.circleAngle + (mth_Rand() & 511));
    }
    const i32* hero = gHeroObject->pos;
    // The target is a fixed point beside the hero until the next retarget, so the body does not
    // follow each of his steps.
    if (f.retarget) {
        f.target[0] = hero[0] - ang_Sin(f.circleAngle) * CIRCLE_RADIUS / 4096;
        f.target[2] = hero[2] - ang_Cos(f.circleAngle) * CIRCLE_RADIUS / 4096;
        f.target[1] = obj_GetTerrainHeight(f.target[0], f.target[2], 1);
        f.retarget = 0;
    }
    MoveToTarget(body);
    const i32 d = HeroDistance(body->pos);
    // A new target is picked at random moments, or when the hero is outside the band set by the
    // running stage. RollingBody sets no band and uses the one left by the earlier stages.
    if (mth_Rand() < 400 || d > f.farDist || d < f.nearDist) f.retarget = 1;
}

// The straight path to the target, sampled on the map, and how near it passes the hero.
static i32 ClosestApproach(const i32 from[3], const i32 to[3])
{
    i32 closest = PATH_START;
    const i32 length = obj_GetDistance(from, to);
    const int samples = length / WANDER_SAMPLE;
    for (int i = 0; i <= samples; i++) {
        i32 p[3];
        // Both ends of the path are sampled: a length of 8190 gives 5 steps and 6 points. A path
        // shorter than one step has zero samples, and the test avoids dividing by it.
        for (int k = 0; k < 3; k++) p[k] = samples ? from[k] + i32(i64(to[k] - from[k]) * i / samples) : from[k];
        // Points off the map are skipped and cannot make the path count as too close.
        if (p[0] < 0 || p[2] < 0 || p[0] >= gMapColumns * 2048 || p[2] >= gMapRows * 2048) continue;
        const i32 d = HeroDistance(p);
        if (d < closest) closest = d;
    }
    return closest;
}

void cny_WanderAwayFromHero()
{
    DeathBallFight& f = gDeathBall;
    GameObject* body = Body();
    if (!body || !gHeroObject) return;
    if (f.retarget) {
        // Targets lie on cell corners from column 34 and row 14. Row 14 is z 28672, outside the
        // box, so the clamp in MoveToTarget stops the body at 30720.
        f.target[0] = (34 + mth_RandBelow(16)) * 2048;
        f.target[2] = (14 + mth_RandBelow(9)) * 2048;
        f.target[1] = body->pos[1];
        f.retarget = 0;
        // Checked only when a target is chosen. A hero who walks into the path later is handled by
        // the distance test at the end.
        f.closest = ClosestApproach(body->pos, f.target);
        if (f.closest < WANDER_CLEAR) {
            f.retarget = 1;   // a new target next frame
            return;
        }
    }
    MoveToTarget(body);
    // Both the body and its target must be near the hero to force a new choice. A body that is
    // close but already leaving keeps its course.
    if (mth_Rand() < 200 || (HeroDistance(body->pos) < WANDER_NEAR && HeroDistance(f.target) < WANDER_NEAR))
        f.retarget = 1;
}

// --- the body's frame -------------------------------------------------------------------------

static void UpdateDrones(GameObject* body)
{
    DeathBallFight& f = gDeathBall;
    // Drones come twice as fast once the machine has crashed. The timer also runs while the drone
    // limit is reached, so the next step can follow as soon as the count drops.
    f.droneTimer -= f.fallen ? 2 * frm_Ticks() : frm_Ticks();
    if (gCreatureCountsLast[2] >= MAX_DRONES) {
        f.hatchRequest = 0;
        return;
    }
    if (f.droneTimer > 0) return;
    // State 0 asks for the hatch to open, state 1 lets a drone out 480 ticks later, and the last
    // state asks for it to close after another 480 and then waits 2400. The timer starts at zero,
    // so the first request can come on the first frame.
    switch (f.droneState) {
    case 0:
        f.droneTimer = 480;
        f.droneState = 1;
        f.hatchRequest = 1;
        break;
    case 1: {
        const i32 at[3] = { body->pos[0], body->pos[1] + DRONE_RISE, body->pos[2] };
        // If no drone can be created the cycle still moves on and tries again the next time round.
        if (GameObject* drone = crt_CreateUntracked("C_DRONE", at, "FLY")) {
            drone->flagsA &= ~ofa_TERRAIN;
            drone->range = 0;
        }
        f.droneState = 2;
        f.droneTimer = 480;
        break;
    }
    default:
        f.droneState = 0;
        f.droneTimer = 2400;
        f.hatchRequest = 0;
        break;
    }
}

static void StopFlameLoop(GameObject* body)
{
    // This slot also holds hit and lightning sounds. Clearing it lets PlayInto keep a handle
    // again.
    if (body->sound) snd_StopChannel(body->sound);
    body->sound = nullptr;
}

static void RunPattern(GameObject* body)
{
    DeathBallFight& f = gDeathBall;
    u8& door = f.sides[0].doorRequest;
    // Ticks for each pattern, 3744 for the whole round of eight. The three short ones open and
    // close the door as a flutter before the flame sounds begin.
    static const i32 kDurations[8] = { 480, 48, 48, 48, 240, 1440, 960, 480 };
    const bool first = f.patternStart;
    if (first) {
        f.patternTimer = kDurations[f.pattern];
        // A hero farther away than 16384 cuts the wandering short, from 480 ticks to 48.
        if (f.pattern == 0 && HeroDistance(body->pos) > 16384) f.patternTimer = 48;
        f.patternStart = 0;
    }
    // In pattern 7 the body holds its heading. Only pattern 0 moves it across the arena, so
    // through the others it hovers in place.
    if (f.pattern != 7) cny_HoverAndFace();
    switch (f.pattern) {
    case 0:
        door = 1;
        cny_WanderAwayFromHero();
        // Brings the flame back from 16 to its resting size of 128 after pattern 6 has shrunk it.
        if (f.flameSize < 128) f.flameSize = i16(f.flameSize + frm_Ticks() > 128 ? 128 : f.flameSize + frm_Ticks());
        break;
    case 1:
    case 3: door = 0; break;
    case 2: door = 1; break;
    case 4:
        door = 1;
        if (first) {
            PlayInto("DEATHBALL_FLAMELOOP", body->pos, &body->sound);
            PlayInto("DEATHBALL_FLAME", body->pos, &f.second);
        }
        break;
    case 5:
        if (f.flameSize < 512) f.flameSize = i16(f.flameSize + frm_Ticks() > 512 ? 512 : f.flameSize + frm_Ticks());
        break;
    case 6:
        StopFlameLoop(body);
        f.flameSize = i16(f.flameSize - frm_Ticks());
        // Once the flame is down to 32 it drops to 16, and repeated calls hold it there, so the
        // size never reaches zero or below.
        if (f.flameSize <= 32) f.flameSize = 16;
        break;
    default: break;
    }
}

static void OpenStageDoor()
{
    DeathBallFight& f = gDeathBall;
    // After the last eye the stage is past the sides array, and there is no door left to open.
    if (f.stage < DEATHBALL_SIDES) f.sides[f.stage].doorRequest = 1;
}

static void WelderFight(GameObject* body)
{
    DeathBallFight& f = gDeathBall;
    f.nearDist = 9216, f.farDist = 18432;
    if (!f.welderDead) {
        f.patternTimer -= frm_Ticks();
        if (f.patternTimer <= 0) {
            f.patternStart = 1;
            // A stand-by value only, as RunPattern loads the real duration later in the same frame
            // because patternStart is set.
            f.patternTimer = 480;
            f.pattern = u8((f.pattern + 1) & 7);
        }
        RunPattern(body);
    }
    // The energy is written by the welder's own updates. Comparing it with the saved copy is how a
    // hit is noticed here.
    if (f.welderEnergy != f.savedWelderEnergy) {
        Play3D("DRONE_HIT", body->pos);
        f.savedWelderEnergy = f.welderEnergy;
    }
    if (!f.welderDead && f.welderEnergy <= 0) {
        f.welderDead = 1;
        StopFlameLoop(body);
    }
    if (!f.welderDead) return;
    if (!f.sides[0].eyeDestroyed) {
        cny_WanderAwayFromHero();
        cny_HoverAndFace();
        // activeSide holds the side number plus one, with zero for none. Setting 1 allows the eye
        // of side 0 to be exposed, so the welder has to fall before that eye can be.
        f.activeSide = 1;
        return;
    }
    // cny_UpdateDeathBall tests for the side stages after this function, so SideFight already runs
    // in the same frame.
    f.stage = 1;
    f.stageTimer = 960;
    OpenStageDoor();
}

static void SideFight()
{
    DeathBallFight& f = gDeathBall;
    // For the first 960 ticks of each side stage the body neither moves nor turns.
    if (f.stageTimer > 0) {
        f.stageTimer = i16(f.stageTimer - frm_Ticks());
    } else {
        f.nearDist = 4096, f.farDist = 28672;
        cny_HoverAndFace();
        if (f.moveMode == 1)
            cny_WanderAwayFromHero();
        else
            cny_CircleHero();
    }
    // Tested during the pause as well. cny_UpdateDeathBallSide sets the flag, and the stage number
    // is also the index of the side being fought.
    if (!f.sides[f.stage].eyeDestroyed) return;
    f.stageTimer = 960;
    f.stage++;
    OpenStageDoor();
}

static void Breakdown(GameObject* body)
{
    DeathBallFight& f = gDeathBall;
    for (int i = 0; i < 4; i++) {
        const i32 at[3] = { body->pos[0] + (mth_Rand() & 4095) - 2047, body->pos[1] + (mth_Rand() & 4095) - 2047,
                            body->pos[2] + (mth_Rand() & 4095) - 2047 };
        obj_SpawnExplosion(at, 2, 2);
    }
    Play3D("DEATHBALL_DEAD", body->pos);
    // Releases the side wrecks, which stop following the body and fall, and speeds up the drones.
    f.fallen = 1;
    // Leaves stage 4 at once, so the breakdown runs for a single frame.
    f.stage = 5;
    body->height = 4096;
    body->contactMask = 0;
    // From here the body can be hit itself. It needs a creature row and hit points like the other
    // targets, and those are set just below.
    body->typeMask = TARGET;
    body->attack = rul_FindAttack("W_DEATHBALL");
    body->area.creature.creatureType = &sBosses[ROW_BODY];
    body->hitPoints = u16(obj_RollDice(sBosses[ROW_BODY].rule->hitDice, 0));
    // Keeps the first rolling frame from sounding like a hit.
    f.savedBodyEnergy = i16(body->hitPoints);
}

static void RollingBody(GameObject* body)
{
    DeathBallFight& f = gDeathBall;
    f.bodyEnergy = i16(body->hitPoints);
    if (f.bodyEnergy != f.savedBodyEnergy) {
        PlayInto("DEATHBALL_HIT1", body->pos, &body->sound);
        f.savedBodyEnergy = f.bodyEnergy;
    }
    cny_CircleHero();
    body->yaw = u16((body->yaw + frm_Scale(128)) & 4095);
    body->pos[1] = 0;
    if (body->hitPoints > 0) return;
    Explode(body->pos);
    body->flagsA |= ofa_REMOVED;
    // Stops further updates of the body but leaves ended clear. The rest of the ending, with
    // music, saving and the storm, can therefore still run in cny_OnDeathBallDeath.
    f.dead = 1;
    inv_ShowEnemyBar(0, f.energyMax);
    tim_Add(HideBar, ROLLED_BAR_HIDE_MS, 0);
}

static void UpdateBar()
{
    DeathBallFight& f = gDeathBall;
    i32 total = f.welderEnergy + f.bodyEnergy;
    // Sides without pliers and destroyed parts add zero, so the bar falls smoothly across all the
    // stages.
    for (const DeathBallSide& s : f.sides) total += s.eyeEnergy + s.pliersEnergy;
    f.energyTotal = mth_ClampS16(total);
    // The first total becomes the full bar. It is taken before the intro check, so hits during the
    // intro already show as missing when the bar appears.
    if (f.energyMax == 0) f.energyMax = f.energyTotal;
    if (f.introCounter < BAR_INTRO) {
        f.introCounter = i16(f.introCounter + frm_Ticks() > BAR_INTRO ? BAR_INTRO : f.introCounter + frm_Ticks());
        // The bar stays away until 1441 ticks have been counted. The frame that reaches the limit
        // shows it.
        if (f.introCounter < BAR_INTRO) return;
    }
    inv_ShowEnemyBar(f.energyTotal, f.energyMax);
}

void cny_UpdateDeathBall(GameObject* body)
{
    DeathBallFight& f = gDeathBall;
    if (f.dead) return;
    f.eyePoint[0] = body->pos[0];
    // The glow sits 4096 below the centre while the machine hovers, and 1024 above it once it
    // rolls on the ground.
    f.eyePoint[1] = body->pos[1] + (f.fallen ? 1024 : -4096);
    f.eyePoint[2] = body->pos[2];
    body->spin = i16(body->spin + frm_Scale(2048));
    f.glowPhase = u16(body->spin);
    if (f.walkLoop) snd_MoveChannel(f.walkLoop, body->pos);
    UpdateDrones(body);
    if (f.stage == 0) WelderFight(body);
    f.moveModeTimer = i16(f.moveModeTimer - frm_Ticks());
    if (f.moveModeTimer <= 0) {
        // Alternates 2400 ticks of wandering with 960 of circling. The timer starts at zero, so
        // the first switch is to wandering. It runs in every stage, but only SideFight reads the
        // mode.
        f.moveMode = f.moveMode ? 0 : 1;
        f.moveModeTimer = f.moveMode ? 2400 : 960;
    }
    if (f.stage >= 1 && f.stage <= 3)
        SideFight();
    else if (f.stage == 4)
        Breakdown(body);
    else if (f.stage == 5)
        RollingBody(body);
    // A body that broke this frame has already sent an empty bar, which this must not overwrite.
    if (!f.dead) UpdateBar();
}

void cny_OnDeathBallDeath(GameObject* body)
{
    DeathBallFight& f = gDeathBall;
    // The body's death and then its removal both call here: the end of the fight happens once.
    if (f.ended || !cny_DbPart(f.body) || f.body.obj != body) return;
    // Set before anything else, since marking the body for removal below leads to a second call.
    f.ended = 1;
    Explode(body->pos);
    body->flagsA |= ofa_REMOVED;
    // The hatch and top see this flag in their own updates and remove themselves.
    f.dead = 1;
    if (f.walkLoop) {
        Play3D("DEATHBALL_DEAD", body->pos);
        snd_StopChannel(f.walkLoop);
        f.walkLoop = nullptr;
    }
    inv_ShowEnemyBar(0, f.energyMax);
    tim_Add(HideBar, BAR_HIDE_MS, 0);
    mus_Play("JSUCCESS");
    app_SetSaveAllowed(1);
    // The storm may already have been started elsewhere. The flag keeps the strands and the
    // departure from being started twice.
    if (!(gCanyonState.flags & cnf_STORM_STARTED)) {
        cny_StartStormStrands();
        tim_Add(cny_TalisDeparture, 1500, 0);
        gCanyonState.flags |= cnf_STORM_STARTED;
    }
    if (gHeroStats) gHeroStats->experienceTimer = u16(gHeroStats->experienceTimer + DEATH_EXPERIENCE_TICKS);
}

// --- hatch and top ----------------------------------------------------------------------------

static void FollowBody(GameObject* o, const GameObject* body, int yawOffset = 0)
{
    Place(o, body->pos);
    o->yaw = u16((body->yaw + yawOffset) & 4095);
    o->pitch = body->pitch;
    o->roll = body->roll;
}

void cny_UpdateDroneHatch(GameObject* iris)
{
    DeathBallFight& f = gDeathBall;
    GameObject* body = Body();
    GameObject* hatch = cny_DbPart(f.hatch);
    // The iris cleans up for the hatch door too, as that has no update of its own.
    if (!body || f.dead) {
        iris->flagsA |= ofa_REMOVED;
        Remove(f.hatch);
        return;
    }
    FollowBody(iris, body);
    if (!hatch) return;
    FollowBody(hatch, body);
    // The request comes from UpdateDrones. The open flag records the last animation asked for, so
    // one is started only when the two differ.
    if (f.hatchRequest && !f.hatchOpen) {
        SetAnim(hatch, "DBALLTUERB_OPEN", 8);
        f.hatchOpen = 1;
    } else if (!f.hatchRequest && f.hatchOpen) {
        SetAnim(hatch, "DBALLTUERB_CLOSE", 4);
        f.hatchOpen = 0;
    }
}

void cny_UpdateDeathBallTop(GameObject* top)
{
    GameObject* body = Body();
    if (!body || gDeathBall.dead) {
        top->flagsA |= ofa_REMOVED;
        return;
    }
    FollowBody(top, body);
}

void cny_DrawDeathBallGlow(GameObject*)
{
    const DeathBallFight& f = gDeathBall;
    if (!obj_InTerrainWindow(f.eyePoint)) return;
    scrfx_DrawGlowAt(f.eyePoint, u32(1000 + ang_Sin(f.glowPhase) / 256), 64, 64, 64, GLOW_FLAGS, 3);
}

// --- the sides --------------------------------------------------------------------------------

static void UpdateFlash(GameObject* iris)
{
    DeathBallFight& f = gDeathBall;
    f.flashTimer = i16(f.flashTimer - frm_Ticks());
    if (f.flashTimer <= 0) {
        static const i16 kTimes[5] = { 96, 192, 96, 960, 0 };
        f.flashState = u8(f.flashState >= 4 ? 0 : f.flashState + 1);
        // States 1 to 4 last 96, 192, 96 and 960 ticks and state 0 lasts none. With bright on
        // states 1 and 3, the iris gives two short flashes and then a long dim pause.
        f.flashTimer = kTimes[f.flashState ? f.flashState - 1 : 4];
    }
    const u8 c = f.flashState == 1 || f.flashState == 3 ? 255 : 128;
    if (iris) iris->colour[0] = iris->colour[1] = iris->colour[2] = c;
}

static void DestroySide(DeathBallSide& side, GameObject* body, const GameObject* panel)
{
    Play3D("DEATHBALL_HIT2", body->pos);
    if (GameObject* eye = cny_DbPart(side.eye)) Explode(eye->pos);
    for (const DbLink* l :
         { &side.panel, &side.iris, &side.door, &side.eye, &side.pliers, &side.pliersHit, &side.pliersHarm })
        Remove(*l);
    // Ends the pliers whatever they were doing, which also stops their lightning.
    side.pliersState = 2;
    GameObject* wreck = MakePart(okd_RIGID, "DEATHBALLSEITEB", body->pos);
    GameObject* broken = MakePart(okd_RIGID, "DEATHBALLIRISC", body->pos);
    if (wreck) {
        wreck->behave = cny_UpdateSideWreck;
        // The panel is already marked for removal, but its yaw can still be read in this frame.
        wreck->yaw = panel->yaw;
        // The wreck must not depend on the side entry, so it takes its own copy of the angle into
        // bytes 0 and 1. Byte 4 is left for the fall flag, and the iris link starts at byte 8.
        // cny_UpdateSideWreck reads the same layout.
        std::memcpy(wreck->area.raw, &side.angle, 2);
        const DbLink l = Keep(broken);
        std::memcpy(wreck->area.raw + 8, &l, sizeof l);
    }
    if (broken) broken->colour[0] = broken->colour[1] = broken->colour[2] = 128;
    side.eyeDestroyed = 1;
    side.eyeEnergy = 0;
}

static void UpdatePliers(DeathBallSide& side, int s, GameObject* body, const GameObject* panel)
{
    DeathBallFight& f = gDeathBall;
    GameObject* pliers = cny_DbPart(side.pliers);
    // State 0 is working pliers, 1 is pliers falling and 2 is gone. The change to 2 waits for the
    // landing, or comes at once if the object no longer exists.
    if (side.pliersState == 1) {
        if (!pliers || Fall(pliers)) {
            if (pliers) pliers->flagsA |= ofa_REMOVED;
            side.pliersState = 2;
        }
        return;
    }
    if (side.pliersState != 0) return;
    GameObject* weak = cny_DbPart(side.pliersHit);
    GameObject* harm = cny_DbPart(side.pliersHarm);
    if (weak) {
        if (f.stage == s)
            weak->flagsA &= ~ofa_HIDDEN;
        else
            weak->flagsA |= ofa_HIDDEN;
    }
    // Pliers whose part was reclaimed after its kill count as broken off.
    if (!weak || weak->hitPoints < 1) {
        // Both hit parts go at once, while the pliers themselves stay visible for the fall.
        Remove(side.pliersHit);
        Remove(side.pliersHarm);
        if (pliers) Fall(pliers);
        side.pliersState = 1;
        // Only now may this side's eye be exposed, so the pliers have to be broken first.
        f.activeSide = u8(s + 1);
        side.pliersEnergy = 0;
        return;
    }
    side.pliersEnergy = i16(weak->hitPoints);
    side.pliersWobble = u16(side.pliersWobble + frm_Scale(mth_Rand() & 63));
    side.toggleTimer -= frm_Ticks();
    if (side.toggleTimer < 0) {
        side.toggle = u8(mth_Rand() & 1);
        // The next random open or close comes within about half of 1000 ticks: a draw of 1000
        // gives 480.
        side.toggleTimer = mth_RandBelow(1024) * 480 / 1000;
    }
    if (pliers && side.toggle == 1 && !side.pliersOpen) {
        SetAnim(pliers, "DBALLZANGE_OPEN", 8);
        side.pliersOpen = 1;
    } else if (pliers && side.toggle == 0 && side.pliersOpen) {
        SetAnim(pliers, "DBALLZANGE_CLOSE", 4);
        side.pliersOpen = 0;
    }
    // Every side runs its attack timer, but only the side of the current stage reaches out. Going
    // from 6144 to 12288 takes six steps of 1024.
    if (side.attacking && f.stage == s) {
        side.reach = side.reach + frm_Scale(1024) > REACH_MAX ? REACH_MAX : side.reach + frm_Scale(1024);
        side.toggle = 0;
        if (pliers) pliers->visual.animated.animSpeed = 16;
    } else if (side.reach > REACH_MIN) {
        side.reach = side.reach - frm_Scale(1024) < REACH_MIN ? REACH_MIN : side.reach - frm_Scale(1024);
        side.toggle = 1;
    }
    const int ph = panel->yaw;
    // The pliers hang at the current reach along the panel's heading. The wobble shifts x and
    // height by up to 1024, a quarter turn apart, so they swing in a loop.
    const i32 at[3] = { body->pos[0] + ang_Sin(side.pliersWobble) / 4 - i32(i64(ang_Sin(-ph)) * side.reach / 4096),
                        body->pos[1] + ang_Sin(side.pliersWobble + 512) / 4,
                        body->pos[2] - i32(i64(ang_Cos(-ph)) * side.reach / 4096) };
    if (pliers) {
        Place(pliers, at);
        TurnWithin(pliers, ph, -512, 768, 32);
    }
    // The shoulder point, 4096 out along the panel's heading less 200. Lightning starts here and
    // ends at the pliers.
    side.arc[0] = body->pos[0] - ang_Sin(200 - ph);
    side.arc[1] = body->pos[1] - ARM_DROP;
    side.arc[2] = body->pos[2] - ang_Cos(200 - ph);
    if (harm)
        for (int k = 0; k < 3; k++) harm->pos[k] = (at[k] + side.arc[k]) / 2;
    // The target part exists here, because its absence returned earlier.
    Place(weak, at);
    side.attackTimer -= frm_Ticks();
    // Before an attack the door is asked to close from 480 down to 241 ticks, then to open from
    // 240 down to 0.
    if (!side.attacking && side.attackTimer <= 480 && side.attackTimer >= 0)
        side.doorRequest = side.attackTimer > 240 ? 0 : 1;
    if (side.attackTimer >= 0) return;
    // An attack lasts 240 ticks and the rest after it 2400. The timer starts at zero, so the first
    // attack begins on the first update.
    if (!side.attacking) {
        side.attacking = 1;
        if (!body->sound) Play3D("DEATHBALL_ELECTRIC1", body->pos, &body->sound);
        side.attackTimer = 240;
    } else {
        side.attacking = 0;
        side.attackTimer = 2400;
        if (!f.second) Play3D("DEATHBALL_ELECTRIC2", body->pos, &f.second);
    }
}

void cny_UpdateDeathBallSide(GameObject* panel)
{
    DeathBallFight& f = gDeathBall;
    GameObject* body = Body();
    const int s = panel->area.raw[0] & 3;
    DeathBallSide& side = f.sides[s];
    if (!body || side.eyeDestroyed) return;
    FollowBody(panel, body, side.angle);
    const int ph = panel->yaw;
    GameObject* iris = cny_DbPart(side.iris);
    if (iris) {
        Place(iris, body->pos);
        // Lets the iris look up to 128 to either side of the panel. A hero 300 off gives 428,
        // clamped to 256, and so a turn of 128. Without a hero it looks straight ahead.
        int rel = gHeroObject ? ai_WrapAngle(ai_GetHeading(body->pos, gHeroObject->pos) - ph) + 128 : 128;
        rel = rel < 0 ? 0 : rel > 256 ? 256 : rel;
        iris->yaw = u16((ph + rel - 128) & 4095);
        iris->colour[0] = iris->colour[1] = iris->colour[2] = 128;
    }
    const bool active = f.activeSide == s + 1;
    if (active) UpdateFlash(iris);
    GameObject* eye = cny_DbPart(side.eye);
    if (eye) Ahead(body->pos, ph, EYE_OUT, eye->pos);
    if (active) {
        // A hero who stays close has 480 ticks before the door is asked to close. Stepping back to
        // 10240 or more asks for it to open and refills the time.
        if (HeroDistance(body->pos) < DOOR_NEAR) {
            side.doorTimer = i16(side.doorTimer - frm_Ticks());
            if (side.doorTimer < 0) side.doorRequest = 0;
        } else {
            side.doorRequest = 1;
            side.doorTimer = 480;
        }
    }
    // An eye reclaimed after its kill counts as destroyed.
    if (!eye || eye->hitPoints == 0) {
        DestroySide(side, body, panel);
        return;
    }
    // eyeKept holds the last hit points seen, so the sound plays and the bar's share changes only
    // when the eye has lost some.
    if (eye->hitPoints != side.eyeKept) {
        PlayInto("DEATHBALL_HIT1", body->pos, &body->sound);
        side.eyeKept = eye->hitPoints;
        side.eyeEnergy = i16(eye->hitPoints);
    }
    if (GameObject* door = cny_DbPart(side.door)) {
        if (side.doorRequest && !side.doorOpen) {
            Play3D("DEATHBALL_OPEN", body->pos);
            SetAnim(door, "DBALLTUERA_OPEN", 8);
            side.doorOpen = 1;
        } else if (!side.doorRequest && side.doorOpen) {
            Play3D("DEATHBALL_OPEN", body->pos);
            SetAnim(door, "DBALLTUERA_CLOSE", 4);
            side.doorOpen = 0;
        }
        FollowBody(door, body, side.angle);
    }
    // The eye is exposed only when its side is active and its door has been told to open. In all
    // other cases it is hidden again each frame.
    if (active && side.doorOpen)
        eye->flagsA &= ~ofa_HIDDEN;
    else
        eye->flagsA |= ofa_HIDDEN;
    if (s > 0) UpdatePliers(side, s, body, panel);
}

void cny_DrawPliersLightning(GameObject* panel)
{
    const DeathBallSide& side = gDeathBall.sides[panel->area.raw[0] & 3];
    const GameObject* pliers = cny_DbPart(side.pliers);
    // The beam shows whenever the pliers work, not only in an attack. Both ends must lie in the
    // terrain window.
    if (side.pliersState != 0 || !pliers || !obj_InTerrainWindow(side.arc) || !obj_InTerrainWindow(pliers->pos)) return;
    if (Sprite* sprite = anm_FindSprite("LIGHTNING_YELLOW"))
        fx_DrawBeam(side.arc, pliers->pos, sprite, 1638, u32(mth_Rand()), 300, 512, u32(mth_Rand()), 300, 512, 0,
                    nullptr, 0, 0, 0);
    scrfx_DrawGlowAt(side.arc, 204, 105, 50, 0, GLOW_FLAGS, 2);
    scrfx_DrawGlowAt(pliers->pos, 204, 105, 50, 0, GLOW_FLAGS, 2);
}

// A wreck keeps its side angle in its first bytes and its broken iris behind them.
void cny_UpdateSideWreck(GameObject* wreck)
{
    u16 angle;
    DbLink irisLink;
    std::memcpy(&angle, wreck->area.raw, 2);
    std::memcpy(&irisLink, wreck->area.raw + 8, sizeof irisLink);
    GameObject* iris = cny_DbPart(irisLink);
    GameObject* body = Body();
    // While the machine hovers the wreck stays in the side's place. It falls when the body has
    // crashed or no longer exists.
    if (body && !gDeathBall.fallen) {
        FollowBody(wreck, body, angle);
        if (iris) FollowBody(iris, body, angle);
        return;
    }
    // Byte 4 marks that the fall has begun. DestroySide does not write it, so it has to be zero in
    // a new object.
    if (!wreck->area.raw[4]) {
        wreck->area.raw[4] = 1;
        Fall(wreck);
        if (iris) Fall(iris);
        Explode(wreck->pos);
        return;
    }
    // The three rates differ slightly, so the tumbling axes drift apart.
    wreck->yaw = u16(wreck->yaw + frm_Scale(216));
    wreck->pitch = u16(wreck->pitch + frm_Scale(220));
    wreck->roll = u16(wreck->roll + frm_Scale(224));
    if (iris) {
        // The iris is pinned to the wreck as it falls, so only the wreck's landing decides when
        // both are removed.
        Place(iris, wreck->pos);
        iris->yaw = wreck->yaw, iris->pitch = wreck->pitch, iris->roll = wreck->roll;
    }
    if (Fall(wreck)) {
        wreck->flagsA |= ofa_REMOVED;
        if (iris) iris->flagsA |= ofa_REMOVED;
    }
}

// --- the welder -------------------------------------------------------------------------------

static void WelderSpark()
{
    DeathBallFight& f = gDeathBall;
    f.sparkTimer -= frm_Ticks();
    if (f.sparkTimer >= 0) return;
    // At most one spark is made per call, and at least 9 ticks pass between two.
    f.sparkTimer = 9;
    Glow* g = glw_Create(f.flamePoint, u16(32 + (mth_Rand() & 63)), u16(32 + (mth_Rand() & 31)), 0);
    if (!g) return;
    const SinCos& d = ang_SinCos(-int(f.flameYaw));
    // Sparks fly along the flame's heading at 204, with up to 102 of random spread on each axis.
    g->velocity[0] = i16(-d.sin * 204 / 4096 + mth_RandBelow(204) - 102);
    g->velocity[1] = 0;
    g->velocity[2] = i16(-d.cos * 204 / 4096 + mth_RandBelow(204) - 102);
    g->life = i16(960 + (mth_Rand() & 255));
    g->colour[0] = 255, g->colour[1] = 128, g->colour[2] = 0;
    g->lifeRate = i16(48 + (mth_Rand() & 255));
}

static void DropWelder()
{
    DeathBallFight& f = gDeathBall;
    GameObject* arm1 = cny_DbPart(f.arm1);
    GameObject* arm2 = cny_DbPart(f.arm2);
    // The explosions and the door request happen once. The calls after that only wait for the
    // first arm to land.
    if (!f.welderFallen) {
        f.welderFallen = 1;
        f.sides[0].doorRequest = 1;
        if (arm1) Explode(arm1->pos);
        Explode(f.flamePoint);
        if (arm2) Explode(arm2->pos);
        if (arm2) Fall(arm2);
    }
    // The first arm's landing stands for the whole welder, and all three parts are removed
    // together. If that arm is already gone they are removed at once.
    if (!arm1 || Fall(arm1)) {
        Remove(f.arm1);
        Remove(f.arm2);
        Remove(f.welderHit);
    }
}

void cny_UpdateWelderArm(GameObject* arm1)
{
    DeathBallFight& f = gDeathBall;
    GameObject* body = Body();
    if (f.welderDead || !body) {
        DropWelder();
        return;
    }
    const int bh = body->yaw;
    // The shoulder lies 4096 out along the body's heading less 200, the same construction
    // UpdatePliers uses.
    arm1->pos[0] = body->pos[0] - ang_Sin(200 - bh);
    arm1->pos[1] = body->pos[1] - ARM_DROP;
    arm1->pos[2] = body->pos[2] - ang_Cos(200 - bh);
    TurnWithin(arm1, bh, -256, 256, 16);
    GameObject* arm2 = cny_DbPart(f.arm2);
    i32 flameBase[3];
    // The order matters from here on: the second arm sits on the end of the first, and the flame
    // on the end of the second. Each needs the position and yaw just set.
    Ahead(arm1->pos, arm1->yaw, ARM2_OUT, flameBase);
    int flameHeading = arm1->yaw;
    if (arm2) {
        Place(arm2, flameBase);
        // The second arm turns twice as fast and three times as far as the first, so it does most
        // of the aiming. Without it the flame follows the first arm.
        TurnWithin(arm2, bh, -768, 768, 32);
        flameHeading = arm2->yaw;
    }
    Ahead(flameBase, flameHeading, FLAME_OUT, f.flamePoint);
    f.flamePoint[1] += FLAME_RISE;
    f.flameYaw = u16(flameHeading);
    if (obj_InTerrainWindow(f.flamePoint)) WelderSpark();
    GameObject* hit = cny_DbPart(f.welderHit);
    if (hit) Place(hit, f.flamePoint);
    // A welder reclaimed after its kill counts as destroyed.
    f.welderEnergy = hit ? i16(hit->hitPoints) : 0;
}

void cny_DrawWelderFlame(GameObject*)
{
    DeathBallFight& f = gDeathBall;
    if (f.welderDead) return;
    f.flamePhase = u16(f.flamePhase + frm_Scale(32));
    // The flame flickers around its size: at 512 it runs from 384 to 640, at 128 from 96 to 160.
    // Below 128 the integer division gives zero and the size is steady.
    const i32 L = (ang_Cos(50 * f.flamePhase) / 128) * (f.flameSize / 128) + f.flameSize;
    // Both quads open along the flame's heading: a width across it, a length along it.
    const u16 angles[3] = { f.flameYaw, 0, 0 };
    const u32 white = 0xFFFFFF;
    if (Sprite* wave = anm_FindSprite("RADAR_WAVE"))
        scrfx_DrawWorldQuad(f.flamePoint, angles, wave, 0, 0, L, 8 * L, white, white, 4, 0);
    if (Sprite* bolt = anm_FindSprite("LIGHTNING_YELLOW"))
        scrfx_DrawWorldQuad(f.flamePoint, angles, bolt, 0, 0, L / 2, 20 * L, white, white, 4, 0);
    scrfx_DrawGlowAt(f.flamePoint, u32(ang_Sin(75 * f.flamePhase) / 256 + f.flameSize), 255, 255, 255, GLOW_FLAGS, 3);
}

void cny_UpdateWelderTarget(GameObject* target)
{
    gDeathBall.welderEnergy = i16(target->hitPoints);
    // The target grows with the flame: size 16 gives a radius of 256, 128 gives 2048 and 512 gives
    // 8192.
    target->radius = u16(gDeathBall.flameSize * 16);
}
