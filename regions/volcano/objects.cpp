// regions/volcano/objects.cpp — the small hooks of the volcano's object rows: the engine's doors,
// platforms, levers, torch and trap with the volcano's settings, and the evidence paper.
#include "audio/sound.h"
#include "foundation/units.h"
#include "regions/volcano/volcano.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/object.h"
#include "world/script.h"
#include "world/torches.h"
#include "world/traps.h"

constexpr u16 FLIPPER_STOP_TURN = 65024;   // -512: the stop's box stands an eighth of a turn off
constexpr i16 STONE_PLATFORM_SPEED = 80;
constexpr i16 LEVER_TILT = 400;
constexpr u8 MAGIC_TORCH_FLAME = 2;
constexpr i16 FRAGILE_DROP = -18432;

void vlc_MagnetIdle(GameObject*) {}

void vlc_InitMagnet(GameObject* obj) { obj->behave = vlc_MagnetIdle; }

void vlc_InitFlipperStop(GameObject* obj)
{
    const i32 min[3] = { -1024, 0, -2662 }, max[3] = { 1024, 3072, 2662 };
    if (BoxCollider* box = col_AddBox(obj, min, max)) box->headingOffset = FLIPPER_STOP_TURN;
}

void vlc_InitRollingBall(GameObject* obj)
{
    obj->flagsA = (obj->flagsA & ~(ofa_GROUND | ofa_CONTACTS | ofa_TERRAIN)) | ofa_LIGHTMODE;
    *vlc_BallArea(obj) = {};
    vlc_BallArea(obj)->lastJunction = -1;   // none passed yet: junction 0 must turn it
}

void vlc_InitDungeonDoor(GameObject* obj)
{
    obj_InitSlidingDoor(obj);
    DoorArea& d = obj->area.door;
    const i32 h = obj->yaw + 1024;   // a quarter turn from its facing, a whole 4096 aside
    d.vector[0] = ang_Sin(h);
    d.vector[1] = 0;
    d.vector[2] = -ang_Cos(h);
}

// The platform stands until a script starts it, and sounds of stone underfoot.
static void StandingStonePlatform(GameObject* obj)
{
    PlatformArea& p = obj->area.platform;
    p.runFlags = prf_WAITHERO;
    if (p.box) p.box->sound = i16(snd_FindSound("STONE1"));
}

void vlc_InitStonePlatform(GameObject* obj)
{
    obj_InitPlatform(obj);
    PlatformArea& p = obj->area.platform;
    p.fromPoint = 0;
    p.toPoint = 1;
    p.topSpeed = STONE_PLATFORM_SPEED;
    StandingStonePlatform(obj);
}

void vlc_InitDungeonPlatform(GameObject* obj)
{
    obj_InitPlatform(obj);
    StandingStonePlatform(obj);
}

void vlc_InitLever(GameObject* obj)
{
    obj_InitSwitch(obj);
    SwitchArea& s = obj->area.sw;
    s.motion = smo_ROTATE;
    s.rotation[0] = 0, s.rotation[1] = LEVER_TILT, s.rotation[2] = 0;
}

void vlc_InitMagicTorch(GameObject* obj)
{
    obj_InitMagicTorch(obj);
    obj->area.torch.element = MAGIC_TORCH_FLAME;
}

void vlc_InitFragileFloor(GameObject* obj)
{
    obj_InitStepTrap(obj);
    obj->area.trap.displacement[1] = FRAGILE_DROP;
}

void vlc_PickUpEvidence(GameObject* obj)
{
    obj->flagsA |= ofa_REMOVED;
    scr_QueueConversation("!PAPER_EVIDENCE", nullptr, 0);
    scr_QueueLine("QH_NOWAY");
}
