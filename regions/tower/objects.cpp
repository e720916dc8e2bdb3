// regions/tower/objects.cpp — the tower's small object hooks: the quest ash, the swinging cages and
// chains, the spinning lens and generator, the levers, the fence door, the double door and the fire
// trap. Each adapts an engine item, switch, door or trap.
#include "audio/sound.h"
#include "foundation/units.h"
#include "regions/canyon/canyon.h"
#include "regions/tower/tower.h"
#include "render/model.h"
#include "shell/rules.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/pickups.h"
#include "world/traps.h"

template <typename T>
static T* AreaOf(GameObject* o)
{
    static_assert(sizeof(T) <= sizeof(ObjectClassArea));
    return reinterpret_cast<T*>(o->area.raw);
}

static void SetColour(GameObject* o, u8 c) { o->colour[0] = o->colour[1] = o->colour[2] = c; }

// --- the quest ash -----------------------------------------------------------------------------

void twr_InitAsh(GameObject* obj)
{
    SetColour(obj, 200);
    obj->blend = 1;
    TowerAshArea& a = *AreaOf<TowerAshArea>(obj);
    a.mark = -1;
    a.itemIndex = gItemCounter++;
}

// --- swinging, spinning and turning --------------------------------------------------------------

void twr_InitSwinging(GameObject* obj)
{
    obj->behave = twr_UpdateSwinging;
    obj->flagsB |= ofb_MODELSHADOW | ofb_TERRAINLIT;
    TowerSwingArea& s = *AreaOf<TowerSwingArea>(obj);
    s.phase = mth_Rand();
    s.baseHeading = obj->yaw;
}

// A sway of +-256 about the heading and a roll of +-32 at twice the rate.
void twr_UpdateSwinging(GameObject* obj)
{
    TowerSwingArea& s = *AreaOf<TowerSwingArea>(obj);
    s.phase += frm_Scale(32);
    obj->yaw = u16(s.baseHeading + (ang_Sin(s.phase) >> 4));
    obj->roll = u16(ang_Cos(2 * s.phase) >> 7);
}

void twr_InitLens(GameObject* obj)
{
    obj->pitch = u16(-512);
    obj->behave = twr_SpinLens;
}

void twr_SpinLens(GameObject* obj) { obj->roll = u16(obj->roll + frm_Scale(32)); }

void twr_InitGenerator(GameObject* obj) { obj->behave = twr_TurnGenerator; }

void twr_TurnGenerator(GameObject* obj) { obj->yaw = u16(obj->yaw + gFrameStep * 25 / 1024); }

// --- levers ------------------------------------------------------------------------------------

static SwitchArea& Lever(GameObject* obj, u8 motion)
{
    obj_InitSwitch(obj);
    SwitchArea& s = obj->area.sw;
    s.motion = motion;
    s.sound = snd_FindSound("SWITCH");
    return s;
}

// Pulled down by 512.
void twr_InitChainSwitch(GameObject* obj) { Lever(obj, smo_SLIDE).slide[1] = -512; }

void twr_InitPillarLever(GameObject* obj) { Lever(obj, smo_ROTATE).rotation[2] = -350; }

void twr_InitALever(GameObject* obj)
{
    SwitchArea& s = Lever(obj, smo_ROTATE);
    s.timer = 0;
    s.rotation[2] = 350;
}

// --- doors -------------------------------------------------------------------------------------

// A box around the object's model, grown by lo below its lower corner and hi above its upper one.
static BoxCollider* ModelBox(GameObject* obj, const i32 lo[3], const i32 hi[3])
{
    i32 c1[3], c2[3];
    obj_GetModelCorners(obj, c1, c2);
    const i32 min[3] = { c1[0] - lo[0], c1[1] - lo[1], c1[2] - lo[2] };
    const i32 max[3] = { c2[0] + hi[0], c2[1] + hi[1], c2[2] + hi[2] };
    return col_AddBox(obj, min, max);
}

// A door placed open frees its blocked cells too; its box reaches further than the engine's.
void twr_InitFenceDoor(GameObject* obj)
{
    obj_InitSwingDoor(obj);
    obj->area.door.keepCellsClear = 1;
    col_RemoveBox(obj);
    const i32 lo[3] = { 409, 2048, 1228 }, hi[3] = { 409, 409, 1228 };
    ModelBox(obj, lo, hi);
}

constexpr i32 WING_APART = 4096;   // the right wing stands this far along z from the left

// The right wing swings the other way from the same saved angles and carries the box of both.
void twr_InitDoubleDoor(GameObject* obj)
{
    obj_InitSwingDoor(obj);
    col_RemoveBox(obj);
    DoorArea& left = obj->area.door;
    GameObject* right = obj_Create(okd_RIGID);
    left.wing = right;
    if (!right) return;
    right->visual.rigid.model = i16(ren_FindModel("OT_DOORWING_R"));
    SetColour(right, 16);
    DoorArea& d = right->area.door;
    d.vector[0] = -1024;
    d.vector[1] = left.vector[1], d.vector[2] = left.vector[2];
    for (int k = 0; k < 3; k++) d.home[k] = left.home[k];
    for (int k = 0; k < 3; k++) right->pos[k] = right->prevPos[k] = obj->pos[k];
    right->pos[2] = right->prevPos[2] = obj->pos[2] + WING_APART;
    right->yaw = obj->yaw, right->pitch = obj->pitch, right->roll = obj->roll;
    const i32 lo[3] = { 1024, 409, 1024 }, hi[3] = { 4505, 1024, 1024 };
    ModelBox(right, lo, hi);
}

// --- the fire trap -----------------------------------------------------------------------------

// Four times the engine's reload: with its 1920 reload points it fires every 30 frames.
void twr_InitFireTrap(GameObject* obj)
{
    obj->attack = rul_FindAttack("W_FIRETRAP");
    obj_InitFireTrap(obj);
    obj->area.trap.speed = 64;
}
