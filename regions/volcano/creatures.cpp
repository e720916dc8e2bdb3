// regions/volcano/creatures.cpp — the volcano's creatures on the standard creature frame: the fire
// faces that ram the hero, the droid door and the old drones it lets out, the ABT and the haunted
// knights it conjures, the leaping rapid, and Arkan, who only holds the pose the Old One's scene gives.
#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/common/region.h"
#include "regions/volcano/volcano.h"
#include "render/model.h"
#include "render/particle.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/objtype.h"

#include <cstddef>

// The creature updates share one pattern: fetch the row and stop without one, let ai_Think choose
// the state, then either steer or attack. An attack is under way once animState says so; timer,
// attackDone and carried in the shared frame area hold its progress, and setting aiState back to
// chase ends it. The door instead steps through phases kept in the same memory, and the drones and
// knights feed counters that hold back the door and the ABT. Arkan stands apart: one global value
// picks his pose.
static_assert(sizeof(VolcanoDroidDoorArea) <= sizeof(ObjectClassArea));
static_assert(sizeof(VolcanoArkanArea) <= sizeof(ObjectClassArea));
// Both structs are views of the same bytes, so code that goes through either one must find these
// fields in the same place.
static_assert(offsetof(VolcanoDroidDoorArea, phase) == offsetof(FrameCreatureArea, attackDone));
static_assert(offsetof(VolcanoDroidDoorArea, released) == offsetof(FrameCreatureArea, timer));

// One value serves every Arkan there is; 0, 1 and 2 choose a pose and other values leave the
// current one running.
u8 gVolcanoArkanPose;

constexpr int MOVE = 1, ATTACK = 2;   // the row's animation slots
constexpr int RAPID_COUNTER = 0, ABT_COUNTER = 1;
constexpr u32 GAEN_FLAGS_A = 0x200001;
constexpr u32 EMITTER_CLEAR_A = 0x1400;
constexpr u32 EMITTER_DEAD_CLEAR_A = 0x61400;
constexpr u32 PUFF_FLAGS_B = 0x40000000;
// Shifted down by 10 this gives frame 3, the last one shown; 4096 would already give 4.
constexpr i32 DOOR_OPEN = 4095;
constexpr int DOOR_RELEASES = 10;

static i16 Walk(const CreatureType* row) { return (i16)row->rule->walkSpeed; }

// Both positions are set so that the jump doesn't count as movement from the old place.
static void PlaceAt(GameObject* o, const i32 at[3])
{
    for (int k = 0; k < 3; k++) o->pos[k] = o->prevPos[k] = at[k];
}

static void FaceHero(GameObject* cr)
{
    if (gHeroObject) cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, gHeroObject->pos) & 4095);
}

// The attack goes on once started; it starts only out of the chase with the hero within the window
// (|heading error + offset| < half); otherwise back to the chase.
static bool MayAct(GameObject* cr, int offset, int half)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    // An attack under way isn't checked against the heading again, so a hero who sidesteps doesn't
    // cancel it.
    if (a->animState == ais_ATTACK) return true;
    if (a->animState == ais_CHASE && gHeroObject) {
        // With offset 512 and half 1024 an attack starts for heading errors above -1536 and below
        // 512; with 256 and 512, above -768 and below 256.
        const int e = ai_GetHeadingError(cr, gHeroObject) + offset;
        if (e > -half && e < half) return true;
    }
    // A refusal also changes the state, so callers must ask only while the AI state is attack.
    a->creature.aiState = ais_CHASE;
    return false;
}

// A carried box `distance` ahead at the creature's height.
static void CarryAhead(GameObject* cr, i32 distance)
{
    GameObject* box = rgn_Frame(cr)->carried;
    if (!box) return;
    i32 at[3];
    rgn_Ahead(cr, distance, at);
    PlaceAt(box, at);
}

// --- the fire faces ----------------------------------------------------------------------------

static void FireFace(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    cr->colour[0] = cr->colour[1] = cr->colour[2] = 128;
    // Thinking stops during the ram, so the state stays on attack until the timer below ends it.
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IdleSoundDue(cr) && mth_Rand() < 10000) rgn_SoundAt(cr, row->walkSound, &cr->sound);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_MovePose(cr, 64);
        rgn_Hover(cr);
        cr->speed = Walk(row);
        ai_SteerToTarget(cr);
        ai_UpdateAttackToken(cr, 0);
        // The ram's end only switches to chase; its box is let go here, on the next update that
        // moves.
        rgn_DropCarried(cr);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    if (a->carried) PlaceAt(a->carried, cr->pos);
    if (!MayAct(cr, 512, 1024)) return;
    if (a->animState != ais_ATTACK) {
        FaceHero(cr);
        cr->speed = (i16)(2 * Walk(row));
        a->animState = ais_ATTACK;
        // With frm_Scale(16) giving 16, the ram lasts sixteen further updates: fifteen bring 240
        // to 0 and the next takes it below.
        a->timer = 240;
        rgn_SetAnim(cr, row, ATTACK);
        if (GameObject* box = crt_SpawnHitBox(cr)) {
            box->attack = rul_FindAttack("W_FIREFACE");
            box->life = 2400;
            i32 at[3];
            rgn_Ahead(cr, 204, at);
            PlaceAt(box, at);
            rgn_CarryHitBox(cr, box);
        }
        rgn_SoundAt(cr, row->attackSound, nullptr);
        return;
    }
    if (a->timer >= 0) a->timer = (i16)(a->timer - frm_Scale(16));
    if (a->timer < 0) {
        c.aiState = ais_CHASE;
        cr->speed = Walk(row);
    }
}

void vlc_UpdateFireFace(GameObject* cr) { FireFace(cr); }

void vlc_UpdateFireFace2(GameObject* cr)
{
    // Set on each update, so whatever death hook the creature was made with is replaced before its
    // first move.
    cr->onDeath = vlc_OnFireFace2Death;
    FireFace(cr);
}

void vlc_OnFireFaceDeath(GameObject* cr) { rgn_DropCarried(cr); }

void vlc_OnFireFace2Death(GameObject* cr)
{
    // The carried box goes first, so it is released even when the gift can't be spawned.
    vlc_OnFireFaceDeath(cr);
    const u16 angles[3] = { (u16)(cr->pitch + 1024), cr->yaw, cr->roll };
    GameObject* gift = obj_Spawn("Q_GAEN", cr->pos, angles);
    if (!gift) return;
    gift->fallSpeed = 0;
    gift->gravity = 250;
    gift->flagsA |= GAEN_FLAGS_A;
    gift->range = 0;
    gift->life = 9600;
}

// --- the droid door and the old drone -----------------------------------------------------------

static VolcanoDroidDoorArea* Door(GameObject* cr) { return vlc_Area<VolcanoDroidDoorArea>(cr); }

// The door's opening shown on the open animation's frames, the animation itself held.
static void ShowDoor(GameObject* cr, const CreatureType* row)
{
    // An opening of 0 to 4095 maps to frames 0 to 3; 2048, for example, shows frame 2.
    const int frame = Door(cr)->door >> 10;
    if (cr->kind == okd_ANIMATED) {
        ModelAnimState& m = cr->visual.animated;
        // Requested and playing animation are set alike, and both keyframes too, so nothing is
        // left to change over or blend between.
        if (row->anims[MOVE] >= 0) m.requestedAnim = m.playingAnim = row->anims[MOVE];
        m.keyframe = m.prevKeyframe = (i8)frame;
    } else if (cr->kind == okd_SPRITE) {
        rgn_SetAnim(cr, row, MOVE);
        cr->visual.sprite.anim.frame = (i8)frame;
        cr->visual.sprite.anim.speed = 0;
    }
}

static void DoorSmoke(const i32 at[3])
{
    for (int i = 0; i < 2; i++) {
        GameObject* puff = obj_CreateSmokePuff(at, 400, 400);
        if (!puff) continue;
        // The puff lands from 1535 below to 512 above the given x, and likewise for z.
        const i32 x = at[0] - (mth_Rand() & 2047) + 512;
        const i32 z = at[2] - (mth_Rand() & 2047) + 512;
        const i32 to[3] = { x, at[1], z };
        PlaceAt(puff, to);
        puff->blend = 1;
        puff->flagsB |= PUFF_FLAGS_B;
    }
}

void vlc_UpdateDroidEmitter(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    VolcanoDroidDoorArea* d = Door(cr);
    i16& wait = d->creature.attackTimer;
    cr->typeMask = 0;
    cr->range = 26624;
    cr->flagsA &= ~EMITTER_CLEAR_A;
    cr->radius = cr->height = 0;
    // A door still in motion gets to finish even after the tenth release, so it closes behind the
    // last drone.
    if (d->phase != 0 || d->released < DOOR_RELEASES) {
        if (wait >= 0) {
            // The wait runs only while at most one drone is out.
            if (gCreatureCountsLast[VLC_DRONE_COUNTER] < 2) wait = (i16)(wait - frm_Scale(16));
        } else {
            const i32 at[3] = { cr->pos[0] - 1024, cr->pos[1], cr->pos[2] - 1024 };
            if (d->phase == 0) {
                // With frm_Scale(256) giving 256, the opening passes 4095 on the sixteenth update
                // and is held there. The drone comes out in that same update, since the next phase
                // test isn't an else.
                d->door += frm_Scale(256);
                if (d->door > DOOR_OPEN) d->door = DOOR_OPEN, d->phase = 1;
                DoorSmoke(at);
            }
            if (d->phase == 1) {
                crt_Create("S_OLDDROHNE", at, "WALK");
                // The count rises whether or not a drone was made, so the door can't go on for
                // ever.
                d->released++;
                d->phase = 2;
            } else if (d->phase == 2) {
                d->door -= frm_Scale(256);
                if (d->door < 0) {
                    d->door = 0;
                    d->phase = 0;
                    // Only a fully closed door starts the next pause, and the next opening begins
                    // once that has run below zero.
                    wait = (i16)row->rule->attackTime;
                }
            }
        }
    }
    ShowDoor(cr, row);
    // After the tenth drone the door reaches phase 0 just above, so its death follows in the very
    // update that closes it.
    if (d->phase == 0 && d->released >= DOOR_RELEASES) {
        cr->hitPoints = 0;
        cr->flagsA |= ofa_DEAD;
        if (cr->onDeath) cr->onDeath(cr);
    }
    cr->flagsA &= ~ofa_WALKING;
}

void vlc_OnDroidEmitterDeath(GameObject* cr)
{
    cr->typeMask = 0;
    cr->range = 26624;
    cr->radius = cr->height = 0;
    cr->flagsA &= ~EMITTER_DEAD_CLEAR_A;
    Door(cr)->door = 0;
    if (const CreatureType* row = rgn_FrameRow(cr)) ShowDoor(cr, row);
    // Without an update hook the door stays on the closed frame shown above.
    cr->behave = nullptr;
}

void vlc_UpdateOldDrone(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    // The door reads this count to decide whether its wait may run.
    rgn_CountCourage8(cr, VLC_DRONE_COUNTER);
    if (c.aiState != ais_ATTACK) ai_Think(cr);
    if (rgn_IdleSoundDue(cr) && c.aiState == ais_CHASE && mth_Rand() < 10000)
        rgn_SoundAt(cr, row->walkSound, &cr->sound);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_MovePose(cr, 64);
        ai_SteerToTarget(cr);
        if (c.aiState == ais_ROAM) cr->speed = (i16)(Walk(row) / 2);
        ai_AvoidWaterRepath(cr, 409);
        ai_UpdateAttackToken(cr, 0);
        ai_TryJumpStep(cr, 16384, 4096, 0);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    if (a->animState != ais_ATTACK) {
        rgn_StartAttack(cr, c.target);
        cr->visual.sprite.anim.speed = 16;
        GameObject* box = crt_SpawnHitBox(cr);
        if (box) {
            box->attack = rul_FindAttack("W_OLDDROHNE");
            box->life = 480;
        }
        rgn_CarryHitBox(cr, box);
        return;
    }
    // A drone whose box already struck and whose attack has played out leaps no more.
    if (cr->visual.sprite.anim.timer == 0 && !a->carried && cr->fallSpeed == 0) a->attackDone = 1;
    if (cr->visual.sprite.anim.frame == 2 && !a->attackDone) {
        cr->fallSpeed = -16384;
        cr->visual.sprite.anim.speed = 8;
        // The leap's speed grows with the distance, so it covers more ground for a hero further
        // off: 8192 away gives 512.
        cr->speed = (i16)(rgn_HeroDistance(cr) / 16);
        a->attackDone = 1;
    }
    CarryAhead(cr, 1024);
    // Just after the leap fallSpeed is negative, so this waits for the landing, when it is back to
    // 0.
    if (cr->fallSpeed == 0 && a->attackDone == 1) {
        rgn_DropCarried(cr);
        c.aiState = ais_CHASE;
        cr->speed = Walk(row);
    }
}

// --- the ABT and its haunted knights ------------------------------------------------------------

static i32 Scatter() { return 512 - (mth_Rand() & 2047); }

// The conjuring's demon face, at a fixed world height or at the point's.
static void DemonFace(GameObject* cr, const i32* point)
{
    Particle* p = crt_EmitParticle(cr, "FX_FACE_DEMON");
    if (!p) return;
    p->colour[0] = 0, p->colour[1] = p->colour[2] = 255;
    p->vy = 200;
    const i32* at = point ? point : cr->pos;
    p->pos[0] = at[0] + Scatter();
    p->pos[1] = point ? point[1] : 4096;
    p->pos[2] = at[2] + Scatter();
}

// Counts down a conjuring step; true once the timer had run out.
static bool StepDone(i16& timer)
{
    // The test comes before the subtraction, so 240 in steps of 16 is done on the seventeenth
    // call, not the fifteenth.
    const bool done = timer < 0;
    timer = (i16)(timer - frm_Scale(16));
    return done;
}

static void Summon(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    // The creature's target doubles as the place where the knight will stand, kept from step 1 to
    // the last step.
    i32* point = a->creature.target;
    switch (a->attackDone) {
    case 0:
        DemonFace(cr, nullptr);
        if (StepDone(a->timer)) a->attackDone = 1;
        break;
    case 1:
        if (!gHeroObject) break;
        // Each axis lands between 4094 short of the hero and 4096 beyond; a point without a clear
        // path is thrown away and a new one drawn on the next update.
        point[0] = gHeroObject->pos[0] + (2048 - (mth_Rand() & 4095)) * 2;
        point[1] = gHeroObject->pos[1];
        point[2] = gHeroObject->pos[2] + (2048 - (mth_Rand() & 4095)) * 2;
        if (ai_IsPathClear(cr->pos, point, 0, 2048)) a->attackDone = 2, a->timer = 240;
        break;
    case 2:
        DemonFace(cr, point);
        if (StepDone(a->timer)) a->attackDone = 3;
        break;
    default:
        // Scale 64 is a quarter of the full 256; the knight's own update grows it from there.
        if (GameObject* knight = crt_CreateUntracked("V_HAUNTEDKNIGHT", point, "WALK"))
            knight->scale[0] = knight->scale[1] = knight->scale[2] = 64;
        a->creature.aiState = ais_CHASE;
        // Counts each finished conjuring, even one that gave no knight, and isn't reset by a new
        // attack; this is what moves the ABT on to the glows.
        a->kept++;
        cr->speed = Walk(row);
        break;
    }
}

// Once its knights are conjured: a spray of glows while the attack animation lasts.
static void GlowSpray(GameObject* cr, const CreatureType* row)
{
    FrameCreatureArea* a = rgn_Frame(cr);
    cr->visual.sprite.anim.speed = 16;
    // The update that ends the attack still falls through and emits one more glow.
    if (!rgn_InAnim(cr, row, ATTACK)) {
        a->creature.aiState = ais_CHASE;
        cr->speed = Walk(row);
    }
    if (a->attackDone == 0) {
        rgn_Sound3D(snd_FindSound("MANA"), (i16)((mth_Rand() & 1023) + 3584), cr, nullptr);
        a->attackDone = 1;
    }
    i32 at[3];
    rgn_Ahead(cr, 2048, at);
    at[1] += 2816;
    Glow* g = glw_Create(at, (u16)((mth_Rand() & 63) + 64), (u16)((mth_Rand() & 31) + 16), 0);
    if (!g) return;
    // The draw adds 0 to 1023, so with the 512 taken off the glows fan an eighth of a turn to
    // either side.
    const int heading = cr->yaw - 512 + mth_Rand() / 32;
    const i32 r = mth_Rand() / 64;
    g->velocity[0] = (i16)(ang_Sin(heading & 4095) * r / 4096);
    g->velocity[1] = (i16)(mth_Rand() & 255);
    g->velocity[2] = (i16)(-ang_Cos(heading & 4095) * r / 4096);
    g->life = (i16)((mth_Rand() & 2047) + 1024);
    g->lifeRate = (i16)((mth_Rand() & 63) + 32);
    for (int k = 0; k < 3; k++) g->colour[k] = (u8)mth_Rand();
}

void vlc_UpdateAbt(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    rgn_CountCourage8(cr, ABT_COUNTER);
    if (c.aiState != ais_ATTACK && c.aiState != 7) ai_Think(cr);
    // With more than three knights about it does not attack.
    if (c.aiState == ais_ATTACK && gCreatureCountsLast[VLC_KNIGHT_COUNTER] > 3) c.aiState = ais_CHASE;
    // The check above may just have turned an attack into a chase, in which case the ABT already
    // steers in this update.
    if (rgn_IsMovingState(c.aiState)) {
        rgn_MovePose(cr, 16);
        ai_SteerKeepDistance(cr, rgn_HeroDistance(cr), 8192);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWaterRepath(cr, 409);
        return;
    }
    if (c.aiState != ais_ATTACK || !MayAct(cr, 512, 1024)) return;
    if (a->animState != ais_ATTACK) {
        FaceHero(cr);
        cr->speed = 0;
        // A stopped sprite holds the attack pose while the knight is conjured; GlowSpray sets the
        // animation going.
        cr->visual.sprite.anim.speed = 0;
        a->animState = ais_ATTACK;
        rgn_SetAnim(cr, row, ATTACK);
        a->attackDone = 0;
        a->timer = 480;
        a->carried = nullptr;
        rgn_SoundAt(cr, row->attackSound, nullptr);
        return;
    }
    if (a->kept < VLC_ABT_SUMMONS)
        Summon(cr, row);
    else
        GlowSpray(cr, row);
}

void vlc_UpdateHauntedKnight(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    rgn_CountCourage8(cr, VLC_KNIGHT_COUNTER);
    // It grows out of nothing to its full size.
    if (cr->scale[0] < 256) {
        // From 64 at 12 an update, the full 256 is reached after 16 updates; the cap stops a long
        // frame from overshooting.
        const i32 s = cr->scale[0] + frm_Scale(12);
        cr->scale[0] = (u16)(s > 256 ? 256 : s);
    }
    cr->scale[1] = cr->scale[2] = cr->scale[0];
    if (c.aiState != ais_ATTACK && c.aiState != 7) ai_Think(cr);
    if (rgn_IdleSoundDue(cr) && mth_Rand() < 10000) rgn_SoundAt(cr, row->walkSound, &cr->sound);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_MovePose(cr, 40);
        ai_SteerToTarget(cr);
        rgn_StopWithin(cr, 4096, true);
        ai_UpdateAttackToken(cr, 0);
        ai_AvoidWaterRepath(cr, 409);
        return;
    }
    if (c.aiState != ais_ATTACK || !MayAct(cr, 512, 1024)) return;
    if (a->animState != ais_ATTACK) {
        rgn_StartAttack(cr, gHeroObject ? gHeroObject->pos : nullptr);
        cr->visual.sprite.anim.speed = 50;
        if (GameObject* box = rgn_HitBox(cr, "W_HAUNTEDKNIGHT")) {
            box->life = 240;
            i32 at[3];
            rgn_Ahead(cr, 2048, at);
            PlaceAt(box, at);
        }
    }
    rgn_EndAttack(cr);
}

// --- the rapid ---------------------------------------------------------------------------------

void vlc_UpdateRapid(GameObject* cr)
{
    const CreatureType* row = rgn_FrameRow(cr);
    if (!row) return;
    FrameCreatureArea* a = rgn_Frame(cr);
    CreatureArea& c = a->creature;
    rgn_CountCourage8(cr, RAPID_COUNTER);
    // Unlike the drone and the knight, it goes on thinking during the attack, so the state can
    // change while it is in the air.
    ai_Think(cr);
    cr->radius = 409;
    if (rgn_IdleSoundDue(cr) && c.aiState == ais_CHASE && mth_Rand() < 10000)
        rgn_SoundAt(cr, row->walkSound, &cr->sound);
    if (rgn_IsMovingState(c.aiState)) {
        rgn_MovePose(cr, 32);
        // Close to the hero it circles about him before it leaps.
        if (c.aiState == ais_CHASE && rgn_HeroDistance(cr) < 3072) c.aiState = ais_ROAM;
        ai_SteerToTarget(cr);
        ai_AvoidWaterRepath(cr, 409);
        ai_TryJumpStep(cr, 16384, 4096, 0);
        return;
    }
    if (c.aiState != ais_ATTACK) return;
    // Moved before MayAct, so the box keeps up even in an update that goes no further.
    CarryAhead(cr, 1024);
    if (!MayAct(cr, 256, 512)) return;
    if (a->animState != ais_ATTACK) {
        // It leaps only from the ground.
        if (cr->fallSpeed != 0) return;
        cr->visual.sprite.anim.speed = 32;
        FaceHero(cr);
        cr->fallSpeed = -10240;
        cr->speed = (i16)(2 * Walk(row));
        a->animState = ais_ATTACK;
        rgn_SoundAt(cr, row->attackSound, nullptr);
        if (GameObject* box = rgn_HitBox(cr, "W_RAPID")) {
            box->life = 144;
            rgn_CarryHitBox(cr, box);
        }
        return;
    }
    // Still in the air; the attack ends only on landing.
    if (cr->fallSpeed != 0) return;
    c.aiState = ais_CHASE;
    cr->speed = Walk(row);
    rgn_DropCarried(cr);
}

// --- Arkan -------------------------------------------------------------------------------------

GameObject* vlc_CreateArkan(int, const i32 pos[3], const char*, int, const char*)
{
    if (!pos) return nullptr;
    GameObject* obj = obj_Create(okd_ANIMATED);
    if (!obj) return nullptr;
    VolcanoArkanArea* a = vlc_Area<VolcanoArkanArea>(obj);
    *a = VolcanoArkanArea{};
    obj->flagsA = (obj->flagsA & ~ofa_GRAVITY) | ofa_CUTSCENE;
    obj->flagsB |= ofb_IMMOVABLE;
    obj->typeMask = 0;
    PlaceAt(obj, pos);
    obj->ground = obj->water = obj->pos[1];
    obj->range = 0;
    obj->speed = 0;
    obj->gravity = 0;
    obj->fade = 1024;
    obj->radius = 1024;
    obj->height = 5120;
    obj->behave = vlc_UpdateArkan;
    obj->onDeath = obj->onRemove = nullptr;
    ModelAnimState& m = obj->visual.animated;
    const int set = ren_FindAnimSet("ARCAN");
    m.model = (i8)set;
    a->secondPose = (i8)ren_FindAnim(set, "ARCAN_FREEZED");
    // This is only the starting pose; from the first update on, gVolcanoArkanPose decides.
    a->firstPose = m.requestedAnim = (i8)ren_FindAnim(set, "ARCAN_SIT");
    m.animSpeed = 16;
    return obj;
}

void vlc_UpdateArkan(GameObject* arkan)
{
    if (arkan->kind != okd_ANIMATED) return;
    const VolcanoArkanArea* a = vlc_Area<VolcanoArkanArea>(arkan);
    ModelAnimState& m = arkan->visual.animated;
    m.animSpeed = 4;
    switch (gVolcanoArkanPose) {
    case 0: m.requestedAnim = a->firstPose; break;
    case 1:
        m.requestedAnim = a->secondPose;
        // A frame outside 4 to 6 is put back to 4, so the pose loops over those three frames.
        if (m.keyframe < 4 || m.keyframe > 6) m.keyframe = 4;
        break;
    case 2:
        // Written on each update, which holds the pose still on frame 7.
        m.keyframe = 7;
        m.requestedAnim = a->secondPose;
        break;
    default: break;
    }
}

void vlc_SetArkanPose(u8 pose) { gVolcanoArkanPose = pose; }
