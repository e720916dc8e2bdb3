// regions/ruins/objects.cpp — the ruins' small object hooks: the bamboo door and the ice ruins'
// door wing, the orb lever and the tilting levers, the orb symbols, the stepping and ice platforms,
// and the fish that lures the turtles. Each adapts an engine door, switch or platform.
#include "audio/sound.h"
#include "regions/ruins/ruins.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/objtype.h"

constexpr i32 NO_SOUND = -1;
constexpr u8 PLAIN_COLOUR = 200;

static void PlainColour(GameObject* obj) { obj->colour[0] = obj->colour[1] = obj->colour[2] = PLAIN_COLOUR; }

// --- doors ---------------------------------------------------------------------------------------

// A door that blanks out while open: the engine's door fields set here, with no sound; its box
// reaches far to the sides so that the hero cannot slip round the closed door.
void rui_InitBambooDoor(GameObject* obj)
{
    DoorArea& d = obj->area.door;
    d.motion = dmo_FADE;
    d.speed = 250;
    d.progress = 0;
    for (int k = 0; k < 3; k++) d.vector[k] = 0, d.home[k] = obj->pos[k];
    d.doorIndex = gDoorCounter++;
    d.sound = NO_SOUND;
    obj->flagsA &= ~ofa_CONTACTS;
    PlainColour(obj);
    obj->flagsB |= ofb_TWOSIDED;
    i32 c1[3], c2[3];
    obj_GetModelCorners(obj, c1, c2);
    const i32 min[3] = { c1[0] - 1638, c1[1] - 2048, c1[2] - 409 };
    const i32 max[3] = { c2[0] + 1638, c2[1], c2[2] + 409 };
    col_AddBox(obj, min, max);
}

void rui_InitDoorWing(GameObject* obj)
{
    obj_InitSwingDoor(obj);
    PlainColour(obj);
    obj->flagsA &= ~ofa_CONTACTS;
    obj->flagsB |= ofb_TWOSIDED;
    obj->area.door.sound = NO_SOUND;
}

// --- levers and symbols --------------------------------------------------------------------------

void rui_InitOrbLever(GameObject* obj)
{
    obj_InitSwitch(obj);
    SwitchArea& s = obj->area.sw;
    s.slide[0] = 0, s.slide[1] = 1024, s.slide[2] = 0;
}

void rui_InitResetSwitch(GameObject* obj)
{
    obj_InitSwitch(obj);
    SwitchArea& s = obj->area.sw;
    s.motion = smo_ROTATE;
    s.rotation[0] = s.rotation[1] = 0;
    s.rotation[2] = 300;
}

void rui_InitSymbol(GameObject* obj) { obj->flagsA &= ~ofa_CONTACTS; }

// --- platforms -----------------------------------------------------------------------------------

static void InitPathPlatform(GameObject* obj, i16 speed, u8 runFlags)
{
    obj_InitPlatform(obj);
    PlatformArea& p = obj->area.platform;
    p.fromPoint = 0;
    p.toPoint = 1;
    p.topSpeed = speed;
    p.runFlags = runFlags;
    if (p.box) p.box->sound = i16(snd_FindSound("STONE1"));
}

void rui_InitSymbolPlatform(GameObject* obj) { InitPathPlatform(obj, 80, 0xC4); }
void rui_InitIcePlatform(GameObject* obj) { InitPathPlatform(obj, 120, 0x84); }

// --- the fish ------------------------------------------------------------------------------------

// A fish of the table lies ten seconds; it is no item the map keeps.
void rui_InitFish(GameObject* obj)
{
    obj->radius = 819;
    obj->height = 1638;
    obj->flagsA &= ~ofa_GROUND;
    PlainColour(obj);
    obj->blend = 1;
    obj->area.item.itemIndex = ITEM_UNTRACKED;
    obj->life = 4800;
}
