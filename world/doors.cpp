// world/doors.cpp — doors that slide, animate, fade or swing and keep their cells blocked while
// closed; levers, pressure plates and proximity switches that run the command of their name; key
// locks that sit on locked doors and drop away once the door is unlocked.
#include "world/doors.h"

#include <cstdio>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "render/model.h"
#include "shell/frame.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Runs doors, switches and key locks as small state machines, one step per update. Init functions
// record the home pose and the motion; update functions then act on the state field, which
// proximity tests, request bits or other code may change. A door's progress counts from 0 to 4096,
// and 0 marks the first step, where sound, cells and animation are started, so whoever sets an
// opening or closing state must also reset progress. Switches run the command of their own name
// when they change, and a lock looks up its door by name and follows that door's state.
u8 gDoorCounter;
u8 gSwitchCounter;

// Whole of a movement, for door progress and for a sliding or turning switch's timer; the
// finishing tests compare with it exactly, so both are clamped to it.
constexpr i32 FULL = 4096;
constexpr u8 DOOR_FADE_COLOUR = 200;
constexpr i32 STAR_RADIUS = 2048;
constexpr i32 MESH_DELAY = 300;        // ticks of a delayed mesh change
constexpr i32 PLATE_HEIGHT = 409;      // the hero presses a plate from less than this above or below
constexpr i32 LOCK_HOP_START = 2048;   // height over its ground at which a falling lock hops
constexpr i32 LOCK_HOP_END = 700;

// --- shared steps ---------------------------------------------------------------------------

static void PlayAt(i32 sound, int pitch, const GameObject* obj)
{
    // A negative sound number is passed over silently, so callers need no check.
    if (sound >= 0) snd_PlaySound(sound, i16(pitch), -1, -1, sndf_3D, obj->pos, nullptr);
}

// The random part is 0 to 1023, so a low of 3072 gives 3072 to 4095.
static int RandomPitch(int low) { return low + (mth_Rand() >> 5); }

static const char* RowModel(const GameObject* obj) { return obj->objectType ? obj->objectType->model : nullptr; }

// The row's model name followed by a suffix ("%sON"); empty without a row.
static void ModelName(const GameObject* obj, const char* suffix, char* out, size_t size)
{
    const char* model = RowModel(obj);
    // A missing model name leaves the suffix alone, as in "ON". A name too long for the buffer is
    // cut but still terminated.
    std::snprintf(out, size, "%s%s", model ? model : "", suffix);
}

static void CommonInit(GameObject* obj)
{
    obj->radius = 0;
    obj->flagsA &= ~(ofa_CONTACTS | ofa_TERRAIN);
}

static void ShowMesh(GameObject* obj, u16 mesh)
{
    // Other kinds are left alone, so callers may pass any object.
    if (obj->kind == okd_RIGID) obj->visual.rigid.model = i16(mesh);
}

// A box around the object's rigid model, grown by pad below and at the sides and by top above.
static void AddModelBox(GameObject* obj, i32 pad, i32 below, i32 top)
{
    if (obj->kind != okd_RIGID) return;
    int id = obj->visual.rigid.model;
    // Without a loaded model no box is added.
    if (id < 0 || id >= MODEL_TABLE_SIZE || !gRigidModels[id]) return;
    const RigidModel* m = gRigidModels[id];
    const i32 lo[3] = { m->corner1[0] - pad, m->corner1[1] - below, m->corner1[2] - pad };
    const i32 hi[3] = { m->corner2[0] + pad, m->corner2[1] + top, m->corner2[2] + pad };
    col_AddBox(obj, lo, hi);
}

// --- doors ----------------------------------------------------------------------------------

static void InitDoor(GameObject* obj, u8 motion, u8 speed, const char* sound)
{
    CommonInit(obj);
    DoorArea& d = obj->area.door;
    d.motion = motion;
    d.speed = speed;
    d.sound = snd_FindSound(sound);
    // Numbers follow the order of creation and wrap after 255.
    d.doorIndex = gDoorCounter++;
}

void obj_InitSlidingDoor(GameObject* obj)
{
    InitDoor(obj, dmo_SLIDE, 250, "DOOR");
    DoorArea& d = obj->area.door;
    const SinCos& sc = ang_SinCos(obj->yaw);
    // The direction comes from the yaw and the length is fixed: a sine of 4096 gives 3680. At yaw
    // 0 the door slides 3680 towards negative z.
    d.vector[0] = sc.sin * 115 / 128;
    d.vector[1] = 0;
    d.vector[2] = -sc.cos * 115 / 128;
    // SlideTo works from this fixed home each time, so rounding does not add up over many
    // openings.
    for (int k = 0; k < 3; k++) d.home[k] = obj->pos[k];
}

void obj_InitAnimatedDoor(GameObject* obj)
{
    InitDoor(obj, dmo_ANIMATED, 50, "HIVE_DOOR");
    DoorArea& d = obj->area.door;
    int set = ren_FindAnimSet(RowModel(obj));
    char name[40];
    ModelName(obj, "OPEN", name, sizeof name);
    d.openAnim = u8(ren_FindAnim(set, name));
    ModelName(obj, "CLOSE", name, sizeof name);
    d.closeAnim = u8(ren_FindAnim(set, name));
    if (obj->kind == okd_ANIMATED) {
        ModelAnimState& st = obj->visual.animated;
        st.model = i8(set);
        // The closed pose is the animation after the closing one, held at the last phase;
        // CloseAtOnce shows the same.
        st.requestedAnim = i8(d.closeAnim + 1);
        st.animSpeed = 24;
        st.phase = 4095;
    }
    obj->flagsB |= ofb_TWOSIDED;
}

static void InitSwing(GameObject* obj, i32 yaw, i32 pitch, i32 top)
{
    InitDoor(obj, dmo_SWING, 250, "DOOR");
    DoorArea& d = obj->area.door;
    // For a swinging door the vector and home hold angles in the order yaw, pitch, roll, not
    // positions. 1024 is a quarter turn, used as yaw for a door and as pitch for a hatch.
    d.vector[0] = yaw, d.vector[1] = pitch, d.vector[2] = 0;
    d.home[0] = obj->yaw, d.home[1] = obj->pitch, d.home[2] = obj->roll;
    d.keepCellsClear = 0;
    AddModelBox(obj, 409, 2048, top);
}

void obj_InitSwingDoor(GameObject* obj) { InitSwing(obj, 1024, 0, 409); }

void obj_InitHatch(GameObject* obj) { InitSwing(obj, 0, 1024, 614); }

static void ClearCells(const DoorArea& d) { obj_ClearCellList(d.cellStart, d.cellCount); }
static void SetCells(const DoorArea& d) { obj_SetCellList(d.cellStart, d.cellCount); }
static bool HeroInCells(const DoorArea& d) { return obj_IsHeroInCellList(d.cellStart, d.cellCount) != 0; }

// Matches exactly the vector that obj_InitHatch sets, which is how a hatch is told from a door
// that swings sideways.
static bool IsPitchSwing(const DoorArea& d) { return d.vector[0] == 0 && d.vector[1] == 1024 && d.vector[2] == 0; }

// Swing angles at t of the way from home to open.
static void SwingTo(GameObject* obj, i32 t)
{
    const DoorArea& d = obj->area.door;
    // Half way, t = 2048, a 1024 swing has added 512. The product is taken in 64 bits before the
    // division.
    obj->yaw = u16(d.home[0] + i32(i64(d.vector[0]) * t / FULL));
    obj->pitch = u16(d.home[1] + i32(i64(d.vector[1]) * t / FULL));
    obj->roll = u16(d.home[2] + i32(i64(d.vector[2]) * t / FULL));
}

static void SlideTo(GameObject* obj, i32 t)
{
    const DoorArea& d = obj->area.door;
    for (int k = 0; k < 3; k++) obj->pos[k] = d.home[k] + i32(i64(d.vector[k]) * t / FULL);
}

static void SwingWing(GameObject* obj, i32 t, int boxDisabled)
{
    GameObject* wing = obj->area.door.wing;
    if (!wing) return;
    // The wing turns by its own home and vector but at the main door's t, so the two leaves stay
    // in step.
    SwingTo(wing, t);
    col_SetBoxDisabled(wing, boxDisabled);
}

static void FadeTo(GameObject* obj, i32 shown)
{
    // Fully shown is 200 and half shown 100. This changes the colour alone; callers switch the
    // collision box themselves.
    u8 c = u8(shown * DOOR_FADE_COLOUR / FULL);
    obj->colour[0] = obj->colour[1] = obj->colour[2] = c;
}

static void ShowAnimation(GameObject* obj, int anim, i16 phase)
{
    if (obj->kind != okd_ANIMATED) return;
    // Setting the requested and the playing animation together makes the pose jump; StartAnimation
    // sets just the request.
    obj->visual.animated.requestedAnim = i8(anim);
    obj->visual.animated.playingAnim = i8(anim);
    obj->visual.animated.phase = phase;
}

static void StartAnimation(GameObject* obj, int anim)
{
    if (obj->kind == okd_ANIMATED) obj->visual.animated.requestedAnim = i8(anim);
}

// Whether the animation that a door started is still the one it plays.
static bool Playing(const GameObject* obj, int anim)
{
    return obj->kind == okd_ANIMATED && obj->visual.animated.requestedAnim == i8(anim);
}

static void Advance(DoorArea& d)
{
    // Summed in 32 bits and clamped before the narrowing. At a step of 250, the 17th reaches 4250
    // and is cut to 4096.
    i32 p = d.progress + frm_Scale(d.speed);
    d.progress = i16(p > FULL ? FULL : p);
}

static void AutoOpenClose(GameObject* obj)
{
    DoorArea& d = obj->area.door;
    // A range of 0 turns the automatic opening off.
    if (!d.autoRange || !gHeroObject) return;
    i32 v[3];
    // Distances are taken in units of 256 and the range is multiplied by 4, so one step of range
    // is 1024 world units: a range of 3 reaches 3072.
    for (int k = 0; k < 3; k++) v[k] = i32((i64(gHeroObject->pos[k]) - obj->pos[k]) >> 8);
    if (gm_FastLength3D(v) >= u32(d.autoRange) * 4) {
        // Closing starts from OPEN alone, so a door the hero leaves while it is still opening
        // finishes first.
        if (d.state == dst_OPEN) d.state = dst_CLOSING, d.progress = 0;
    } else if (d.state == dst_LOCKED || d.state == dst_CLOSED) {
        d.state = dst_OPENING, d.progress = 0;
    }
}

static void Opening(GameObject* obj)
{
    DoorArea& d = obj->area.door;
    // Done once, before Advance moves progress off 0.
    if (d.progress == 0) {
        PlayAt(d.sound, 4096, obj);
        if (d.motion == dmo_ANIMATED) StartAnimation(obj, d.openAnim);
        // A hatch's own box goes as soon as it starts to move; a sideways door keeps its box.
        if (d.motion == dmo_SWING && IsPitchSwing(d)) col_SetBoxDisabled(obj, 1);
    }
    Advance(d);
    switch (d.motion) {
    case dmo_SLIDE: SlideTo(obj, d.progress); break;
    case dmo_SWING:
        SwingTo(obj, d.progress);
        SwingWing(obj, d.progress, 1);
        break;
    case dmo_ANIMATED:
        // The door is done when the requested animation is no longer the opening one, or when
        // progress fills up, whichever is sooner. An object that is not animated finishes on the
        // first step.
        if (!Playing(obj, d.openAnim)) d.progress = FULL;
        break;
    case dmo_FADE:
        FadeTo(obj, FULL - d.progress);
        // A fading door stays solid until it is fully gone.
        if (d.progress == FULL) col_SetBoxDisabled(obj, 1);
        break;
    default: break;
    }
    // The cells stay blocked until the movement has ended, whatever the motion.
    if (d.progress == FULL) {
        d.state = dst_OPEN;
        ClearCells(d);
    }
}

static void OpenAtOnce(GameObject* obj)
{
    DoorArea& d = obj->area.door;
    switch (d.motion) {
    case dmo_SLIDE: SlideTo(obj, FULL); break;
    case dmo_SWING:
        SwingTo(obj, FULL);
        SwingWing(obj, FULL, 1);
        if (IsPitchSwing(d)) col_SetBoxDisabled(obj, 1);
        break;
    case dmo_ANIMATED: ShowAnimation(obj, d.openAnim + 1, 4095); break;
    case dmo_FADE:
        FadeTo(obj, 0);
        col_SetBoxDisabled(obj, 1);
        break;
    default: break;
    }
    // Progress is left full here, so a later gradual closing has to begin by setting it to 0;
    // otherwise Closing would skip the hero test and the blocking of cells and end in one step.
    d.progress = FULL;
    d.state = dst_OPEN;
    ClearCells(d);
}

static void Closing(GameObject* obj)
{
    DoorArea& d = obj->area.door;
    if (d.progress == 0) {
        // Returning before Advance leaves progress at 0, so the test is repeated on the next
        // update. Once the door has begun to move, the hero is not tested again.
        if (HeroInCells(d)) return;   // waits until the hero has left its cells
        PlayAt(d.sound, RandomPitch(3400), obj);
        if (d.motion == dmo_ANIMATED) StartAnimation(obj, d.closeAnim);
        if (d.motion == dmo_FADE) col_SetBoxDisabled(obj, 0);
        // Closing blocks the cells at its start, while Opening frees them at its end, so a moving
        // door counts as shut both ways.
        SetCells(d);
    }
    Advance(d);
    switch (d.motion) {
    case dmo_SLIDE: SlideTo(obj, FULL - d.progress); break;
    case dmo_SWING:
        SwingTo(obj, FULL - d.progress);
        // The wing's box comes back from the first closing step, not at the end.
        SwingWing(obj, FULL - d.progress, 0);
        // Undoes the blocking done at the start for doors whose cells must stay open.
        if (d.keepCellsClear == 1) ClearCells(d);
        break;
    case dmo_ANIMATED:
        if (!Playing(obj, d.closeAnim)) d.progress = FULL;
        break;
    case dmo_FADE: FadeTo(obj, d.progress); break;
    default: break;
    }
    // Relocking is the same movement as closing and differs just in the state it ends in.
    if (d.progress == FULL) d.state = d.state == dst_RELOCKING ? dst_LOCKED : dst_CLOSED;
}

static void CloseAtOnce(GameObject* obj)
{
    DoorArea& d = obj->area.door;
    // With the hero in the way the state is left as it is, so the attempt repeats on each update.
    // Meanwhile the cells are free, and a fading door is unseen and without its box.
    if (HeroInCells(d)) {
        ClearCells(d);
        if (d.motion == dmo_FADE) {
            FadeTo(obj, 0);
            col_SetBoxDisabled(obj, 1);
        }
        return;
    }
    SetCells(d);
    switch (d.motion) {
    case dmo_SLIDE: SlideTo(obj, 0); break;
    case dmo_SWING:
        SwingTo(obj, 0);
        SwingWing(obj, 0, 0);
        if (d.keepCellsClear == 1) ClearCells(d);
        break;
    case dmo_ANIMATED: ShowAnimation(obj, d.closeAnim + 1, 4095); break;
    case dmo_FADE:
        FadeTo(obj, FULL);
        col_SetBoxDisabled(obj, 0);
        break;
    default: break;
    }
    d.progress = FULL;
    d.state = d.state == dst_RELOCK_NOW ? dst_LOCKED : dst_CLOSED;
}

void obj_UpdateDoor(GameObject* obj)
{
    // Comes first so that a door that notices the hero begins moving in the same update.
    AutoOpenClose(obj);
    if (obj->flagsA & ofa_JITTER) obj->drawWidth = u16(obj->drawWidth + frm_Scale(64));
    switch (obj->area.door.state) {
    case dst_OPENING: Opening(obj); break;
    case dst_OPEN_NOW: OpenAtOnce(obj); break;
    case dst_CLOSING:
    case dst_RELOCKING: Closing(obj); break;
    case dst_CLOSE_NOW:
    case dst_RELOCK_NOW: CloseAtOnce(obj); break;
    default: break;
    }
}

void obj_SetupDoor(GameObject* obj)
{
    DoorArea& d = obj->area.door;
    // Brings pose and cells into line with a stored open state, without sound or gradual movement.
    if (d.state == dst_OPENING || d.state == dst_OPEN) {
        switch (d.motion) {
        case dmo_SLIDE:
            SlideTo(obj, FULL);
            d.state = dst_OPEN;
            break;
        case dmo_ANIMATED:
            // Keeps the phase the object already has instead of jumping to the end as OpenAtOnce
            // does.
            ShowAnimation(obj, d.openAnim, obj->kind == okd_ANIMATED ? obj->visual.animated.phase : 0);
            d.state = dst_OPEN;
            break;
        case dmo_FADE: FadeTo(obj, 0); break;
        case dmo_SWING:
            obj->yaw = u16(d.home[0] + d.vector[0]);
            d.state = dst_OPEN;
            if (GameObject* wing = d.wing) {
                wing->yaw = u16(wing->area.door.home[0] + wing->area.door.vector[0]);
                col_SetBoxDisabled(wing, 1);
            }
            break;
        default: break;
        }
        ClearCells(d);
    }
    // The cells of such a door are freed whatever its state.
    if (d.motion == dmo_SWING && (d.wing || d.keepCellsClear == 1)) ClearCells(d);
}

// --- switches -------------------------------------------------------------------------------

static void InitSwitchCommon(GameObject* obj, ObjectCallback behave, u8 motion, u8 range)
{
    CommonInit(obj);
    SwitchArea& s = obj->area.sw;
    obj->behave = behave;
    s.switchIndex = gSwitchCounter++;
    s.state = sst_OFF;
    s.motion = motion;
    s.range = range;
    s.sound = snd_FindSound("SWITCH");
}

void obj_InitSwitch(GameObject* obj)
{
    InitSwitchCommon(obj, obj_UpdateLever, smo_SLIDE, 0);
    SwitchArea& s = obj->area.sw;
    u16 mesh = ren_FindModel(RowModel(obj));
    // One mesh serves both states, so a sliding or turning lever shows its change by movement
    // alone.
    s.onMesh = s.offMesh = mesh;
    // Zero slide and rotation mean the switch stays at home until one of them is filled in.
    for (int k = 0; k < 3; k++) s.slide[k] = 0, s.rotation[k] = 0, s.home[k] = obj->pos[k];
    s.homeAngles[0] = obj->yaw, s.homeAngles[1] = obj->pitch, s.homeAngles[2] = obj->roll;
}

// The on mesh is the model named with "OFF" and the off mesh the one named with "ON".
static void FindSwitchMeshes(GameObject* obj)
{
    SwitchArea& s = obj->area.sw;
    char name[40];
    ModelName(obj, "ON", name, sizeof name);
    s.offMesh = ren_FindModel(name);
    ModelName(obj, "OFF", name, sizeof name);
    s.onMesh = ren_FindModel(name);
}

void obj_InitMeshLever(GameObject* obj)
{
    InitSwitchCommon(obj, obj_UpdateLever, smo_MESH, 0);
    FindSwitchMeshes(obj);
    ShowMesh(obj, obj->area.sw.offMesh);
}

void obj_InitPressurePlate(GameObject* obj)
{
    InitSwitchCommon(obj, obj_UpdatePlate, smo_MESH, 1);
    FindSwitchMeshes(obj);
    ShowMesh(obj, obj->area.sw.onMesh);
    obj->flagsB |= ofb_TERRAINLIT;
}

// The animations sit in the mesh fields: on animation in onMesh, off animation in offMesh.
void obj_InitAnimatedSwitch(GameObject* obj)
{
    InitSwitchCommon(obj, obj_UpdateAnimatedSwitch, smo_ANIMATED, 1);
    SwitchArea& s = obj->area.sw;
    int set = ren_FindAnimSet(RowModel(obj));
    char name[40];
    ModelName(obj, "OFF", name, sizeof name);
    // Here the names match the fields, unlike the meshes in FindSwitchMeshes.
    s.offMesh = u16(ren_FindAnim(set, name));
    ModelName(obj, "ON", name, sizeof name);
    s.onMesh = u16(ren_FindAnim(set, name));
    if (obj->kind == okd_ANIMATED) {
        obj->visual.animated.model = i8(set);
        // The switch starts off, yet the on animation is requested; obj_UpdateAnimatedSwitch
        // likewise starts it when turning off.
        obj->visual.animated.requestedAnim = i8(s.onMesh);
    }
}

void obj_SetupSwitch(GameObject* obj)
{
    const SwitchArea& s = obj->area.sw;
    // Levers with meshes and plates have the same motion, so the behave hook tells them apart. An
    // animated object is passed over by ShowMesh, which matters because its mesh fields hold
    // animation numbers.
    ShowMesh(obj, obj->behave == obj_UpdatePlate && s.state == sst_OFF ? s.offMesh : s.onMesh);
}

static void SetSwitchState(SwitchArea& s, u8 state)
{
    s.state = state;
    // The zero marks the first step of a turn, where the sound and the command belong.
    s.timer = 0;
}

// Request bits: an open request switches an off switch on and an on switch off, a close request
// the other way round; true when the state changed.
static bool TakeRequests(GameObject* obj, bool runCommand)
{
    SwitchArea& s = obj->area.sw;
    bool changed = false;
    // Both kinds of request act as a toggle. One that arrives during a turn is cleared and lost,
    // so with both bits set the second finds the switch already turning and changes nothing.
    if (obj->flagsB & ofb_OPENREQ) {
        obj->flagsB &= ~ofb_OPENREQ;
        if (s.state == sst_OFF)
            SetSwitchState(s, sst_TURNING_ON), changed = true;
        else if (s.state == sst_ON)
            SetSwitchState(s, sst_TURNING_OFF), changed = true;
        if (changed && runCommand) trg_RunObjectCommand(obj->name);
    }
    if (obj->flagsB & ofb_CLOSEREQ) {
        obj->flagsB &= ~ofb_CLOSEREQ;
        bool now = false;
        if (s.state == sst_ON)
            SetSwitchState(s, sst_TURNING_OFF), now = true;
        else if (s.state == sst_OFF)
            SetSwitchState(s, sst_TURNING_ON), now = true;
        if (now && runCommand) trg_RunObjectCommand(obj->name);
        changed = changed || now;
    }
    return changed;
}

static void PlaceSwitch(GameObject* obj, i32 t)
{
    const SwitchArea& s = obj->area.sw;
    // Positions are worked out from home each time; a mesh switch has no movement and falls
    // through.
    if (s.motion == smo_SLIDE) {
        for (int k = 0; k < 3; k++) obj->pos[k] = s.home[k] + i32(i64(s.slide[k]) * t / FULL);
    } else if (s.motion == smo_ROTATE) {
        obj->yaw = u16(s.homeAngles[0] + s.rotation[0] * t / FULL);
        obj->pitch = u16(s.homeAngles[1] + s.rotation[1] * t / FULL);
        obj->roll = u16(s.homeAngles[2] + s.rotation[2] * t / FULL);
    }
}

// One frame of a lever turning on (towardsOn) or off.
static void LeverTurning(GameObject* obj, bool towardsOn)
{
    SwitchArea& s = obj->area.sw;
    bool delayed = (s.switchFlags & swf_DELAYED_MESH) != 0;
    u8 done = towardsOn ? sst_ON : sst_OFF;
    if (towardsOn) obj_FindStarNear(obj->pos, 0, 0, STAR_RADIUS);
    if (s.motion == smo_MESH) {
        if (s.timer == 0) {
            // With a delayed mesh both directions show the on mesh first, and the off mesh follows
            // once the delay has run out.
            ShowMesh(obj, towardsOn || delayed ? s.onMesh : s.offMesh);
            PlayAt(s.sound, RandomPitch(3072), obj);
            trg_RunObjectCommand(obj->name);
        }
        // Counts 16 per call, so a delay of 300 is passed on the 19th call, at 304. Without the
        // delay flag the turn ends in this same call.
        s.timer = i16(s.timer + 16);
        if (!delayed) {
            s.state = done;
        } else if (s.timer > MESH_DELAY) {
            ShowMesh(obj, s.offMesh);
            s.state = done;
        }
        return;
    }
    if (s.motion != smo_SLIDE && s.motion != smo_ROTATE) return;
    if (s.timer == 0) {
        PlayAt(s.sound, RandomPitch(3072), obj);
        trg_RunObjectCommand(obj->name);
    }
    // A gFrameStep of 4096 adds 320, so the turn ends on the 13th call, where 4160 is cut to 4096.
    i32 t = s.timer + i32(i64(gFrameStep) * 5 / 64);
    s.timer = i16(t > FULL ? FULL : t);
    // Turning off runs the same path backwards.
    PlaceSwitch(obj, towardsOn ? s.timer : FULL - s.timer);
    if (s.timer == FULL) s.state = done;
}

// States 4 and 5: the end pose at once.
static bool SwitchAtOnce(GameObject* obj)
{
    SwitchArea& s = obj->area.sw;
    if (s.state != sst_ON_NOW && s.state != sst_OFF_NOW) return false;
    bool on = s.state == sst_ON_NOW;
    // The final pose is set without sound or command. PlaceSwitch ignores mesh switches, so it can
    // be called for any motion.
    if (s.motion == smo_MESH) ShowMesh(obj, on ? s.onMesh : s.offMesh);
    PlaceSwitch(obj, on ? FULL : 0);
    s.state = on ? sst_ON : sst_OFF;
    return true;
}

void obj_UpdateLever(GameObject* obj)
{
    // Requests are taken first so that a turn starts in the same update.
    TakeRequests(obj, true);
    switch (obj->area.sw.state) {
    case sst_TURNING_ON: LeverTurning(obj, true); break;
    case sst_TURNING_OFF: LeverTurning(obj, false); break;
    default: SwitchAtOnce(obj); break;
    }
}

static i32 FlatDistance(const i32 a[3], const i32 b[3])
{
    // Height is left out; PlatePressed tests it separately for the hero.
    i32 v[2] = { i32(i64(a[0]) - b[0]), i32(i64(a[2]) - b[2]) };
    return mth_FastLength2D(v);
}

static bool PlatePressed(const GameObject* obj)
{
    const SwitchArea& s = obj->area.sw;
    // One byte holds both the range in steps of 1024 and the flag that lets crates press the
    // plate; a range of 1 reaches just under 1024.
    i32 reach = (s.range & SWITCH_RANGE_CELLS) * 1024;
    if (gHeroObject) {
        i64 dy = i64(gHeroObject->pos[1]) - obj->pos[1];
        if (FlatDistance(gHeroObject->pos, obj->pos) < reach && dy < PLATE_HEIGHT && dy > -PLATE_HEIGHT) return true;
    }
    if (!(s.range & SWITCH_RANGE_CRATES)) return false;
    for (int i = 0; i < gLiveCount; i++) {
        const GameObject* o = gCurrentLive[i];
        // Any other live draggable object counts, by flat distance with no height test.
        if (o != obj && (o->typeMask & otm_DRAGGABLE) && FlatDistance(o->pos, obj->pos) < reach) return true;
    }
    return false;
}

static void ShowOffMesh(GameObject* obj)
{
    const SwitchArea& s = obj->area.sw;
    ShowMesh(obj, (s.switchFlags & swf_DELAYED_MESH) ? s.onMesh : s.offMesh);
}

// A plate left alone finishes its change: true when it completed one this frame.
static bool PlateReleased(GameObject* obj)
{
    SwitchArea& s = obj->area.sw;
    // A momentary plate turns off as soon as it is left, and its command runs a second time.
    // Control then falls through, so an undelayed plate is fully off in the same update.
    if ((s.switchFlags & swf_MOMENTARY) && (s.state == sst_ON || s.state == sst_TURNING_ON)) {
        SetSwitchState(s, sst_TURNING_OFF);
        ShowOffMesh(obj);
        trg_RunObjectCommand(obj->name);
    }
    bool delayed = (s.switchFlags & swf_DELAYED_MESH) != 0;
    if (s.state == sst_TURNING_ON || s.state == sst_TURNING_OFF) {
        bool on = s.state == sst_TURNING_ON;
        s.timer = i16(s.timer + 16);
        // The delay counts just while nothing presses the plate, since this function runs at no
        // other time.
        if (delayed && s.timer <= MESH_DELAY) return false;
        if (delayed) ShowMesh(obj, s.offMesh);
        s.state = on ? sst_ON : sst_OFF;
        if (!on && (s.switchFlags & swf_OFF_MESH_NOW)) {
            ShowMesh(obj, s.offMesh);
            // The flag is used up, so it affects a single switching off.
            s.switchFlags &= u8(~swf_OFF_MESH_NOW);
        }
        return true;
    }
    return SwitchAtOnce(obj);
}

void obj_UpdatePlate(GameObject* obj)
{
    SwitchArea& s = obj->area.sw;
    if (s.switchFlags & swf_SPENT) return;
    TakeRequests(obj, false);
    bool completed = false;
    if (PlatePressed(obj)) {
        GameObject* star = obj_FindStarNear(obj->pos, 0, 0, STAR_RADIUS);
        // While the plate is held it stays in a turning state that neither branch matches, so one
        // press runs the command once. Without the momentary flag, press, release, press, release
        // goes turning on, on, turning off, off.
        if (s.state == sst_OFF) {
            SetSwitchState(s, sst_TURNING_ON);
            ShowMesh(obj, s.onMesh);
            PlayAt(s.sound, RandomPitch(3072), obj);
            trg_RunObjectCommand(obj->name);
        } else if (!(s.switchFlags & swf_MOMENTARY) && s.state == sst_ON) {
            SetSwitchState(s, sst_TURNING_OFF);
            ShowOffMesh(obj);
            PlayAt(s.sound, RandomPitch(3400), obj);
            trg_RunObjectCommand(obj->name);
        }
        completed = SwitchAtOnce(obj);
        if (star && (s.switchFlags & swf_ONE_SHOT)) star->flagsA |= ofa_REMOVED;
    } else {
        completed = PlateReleased(obj);
    }
    // A change completes on release or by an at-once state, so a one-shot plate is spent then and
    // not at the press. A spent plate ignores requests as well.
    if (completed && (s.switchFlags & swf_ONE_SHOT)) s.switchFlags |= swf_SPENT;
}

void obj_UpdateAnimatedSwitch(GameObject* obj)
{
    SwitchArea& s = obj->area.sw;
    TakeRequests(obj, false);
    bool near = gHeroObject && FlatDistance(gHeroObject->pos, obj->pos) < (s.range & SWITCH_RANGE_CELLS) * 1024;
    if (near) {
        // As with the plate, the turning state lasts while the hero is near, so he must leave and
        // come back to switch it again.
        if (s.state == sst_OFF) {
            s.state = sst_TURNING_ON;
            StartAnimation(obj, s.offMesh);
            trg_RunObjectCommand(obj->name);
        } else if (s.state == sst_ON) {
            s.state = sst_TURNING_OFF;
            StartAnimation(obj, s.onMesh);
            trg_RunObjectCommand(obj->name);
        }
        return;
    }
    if (s.state == sst_TURNING_ON || s.state == sst_TURNING_OFF) {
        s.state = s.state == sst_TURNING_ON ? sst_ON : sst_OFF;
        obj_FindStarNear(obj->pos, 0, 0, STAR_RADIUS);
    }
}

// --- key locks ------------------------------------------------------------------------------

void obj_InitKeyLock(GameObject* obj)
{
    CommonInit(obj);
    KeyLockArea& k = obj->area.keyLock;
    obj->behave = obj_UpdateKeyLock;
    // Hidden until obj_UpdateKeyLock finds its door locked.
    obj->flagsA |= ofa_NODRAW;
    k.targetName = nullptr;
    for (int i = 0; i < 3; i++) k.home[i] = obj->pos[i];
    k.homeAngles[0] = obj->yaw, k.homeAngles[1] = obj->pitch, k.homeAngles[2] = obj->roll;
}

void obj_UpdateKeyLock(GameObject* obj)
{
    KeyLockArea& k = obj->area.keyLock;
    // Without a name of its own a lock has no door: a null name would find the hero.
    GameObject* door = k.targetName ? obj_FindByName(k.targetName, 0) : nullptr;
    // The type is tested before the door's area is read, because another kind of object keeps
    // other data there.
    if (!door || !(door->typeMask & otm_DOOR)) {
        obj->flagsA |= ofa_NODRAW;
        return;
    }
    // Put back on every update while the door is locked, so a lock that has already fallen
    // reappears when its door is locked again.
    if (door->area.door.state == dst_LOCKED) {
        k.hopTimer = 0;
        obj->flagsA &= ~(ofa_GRAVITY | ofa_NODRAW);
        obj->gravity = 0;
        for (int i = 0; i < 3; i++) obj->pos[i] = k.home[i];
        obj->yaw = u16(k.homeAngles[0]), obj->pitch = u16(k.homeAngles[1]), obj->roll = u16(k.homeAngles[2]);
        return;
    }
    obj->flagsA |= ofa_GRAVITY;
    obj->gravity = 900;
    // The lock falls freely until it is less than 2048 above its ground, and then the timer takes
    // over its height.
    if (k.hopTimer == 0 && i64(obj->pos[1]) - obj->ground < LOCK_HOP_START) k.hopTimer = 1;
    if (k.hopTimer < 1) return;
    obj->fallSpeed = 0;
    // The height now follows a sine below home instead of gravity: near timer 512 the angle is
    // 1024 and the lock is about 1024 under its home.
    obj->pos[1] = k.home[1] - (ang_Sin(2 * k.hopTimer) >> 2);
    // Starting at 1 and adding 16, the timer stops at 705 and stays there, which keeps the lock
    // hidden until a locked door sets it back to 0.
    if (k.hopTimer >= LOCK_HOP_END) {
        obj->flagsA |= ofa_NODRAW;
        return;
    }
    k.hopTimer += 16;
}
