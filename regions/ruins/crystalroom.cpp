// regions/ruins/crystalroom.cpp — the crystal room of map 1: the colour doors that open as their
// crystals are placed, the holders shown with or without their crystal, and the rings and ball of
// the plasma machine that come down and spin, the last of them throwing blue arcs.
#include <cstdio>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/model.h"
#include "world/object.h"
#include "world/objtype.h"

// --- the colour doors --------------------------------------------------------------------------

constexpr i32 DOOR_RATE = 120;
// Top of the frame range: doorFrame moves between 0 (shut) and 4095 (open), and both ends are
// clamped.
constexpr i32 DOOR_OPEN_FRAME = 4095;

// The area is cleared first, so a door starts shut at frame 0. The behaviour is set before the
// kind check, so a door that isn't animated still counts its frame and only lacks the picture.
void rui_InitColourDoor(GameObject* door)
{
    *rui_ColourDoor(door) = {};
    door->behave = rui_UpdateColourDoor;
    door->flagsA |= ofa_TERRAIN;
    if (door->kind != okd_ANIMATED) return;
    if (const ObjectType* row = door->objectType) {
        const int set = ren_FindAnimSet(row->model);
        door->visual.animated.model = i8(set);
        door->visual.animated.requestedAnim = i8(ren_FindAnim(set, row->animation));
    }
    door->visual.animated.phase = 0;
    door->visual.animated.animSpeed = 0;   // held: the behaviour sets the frame
}

// Only a doorOpen of exactly 1 opens the door; other values shut it, from whatever frame it has
// reached. The phase is written before the step, so a new frame shows on the next update.
void rui_UpdateColourDoor(GameObject* door)
{
    RuinsColourDoorArea& d = *rui_ColourDoor(door);
    if (door->kind == okd_ANIMATED) door->visual.animated.phase = i16(d.doorFrame);
    const i32 step = frm_ScaleToZero(DOOR_RATE);
    if (d.doorOpen == 1)
        d.doorFrame = d.doorFrame + step > DOOR_OPEN_FRAME ? DOOR_OPEN_FRAME : d.doorFrame + step;
    else
        d.doorFrame = d.doorFrame - step < 0 ? 0 : d.doorFrame - step;
}

// --- the crystal holders -----------------------------------------------------------------------

void rui_InitCrystal(GameObject* holder)
{
    holder->radius = 0;
    holder->flagsA &= ~(ofa_TERRAIN | ofa_CONTACTS);
    holder->colour[0] = holder->colour[1] = holder->colour[2] = 220;
    RuinsCrystalArea& c = *rui_Crystal(holder);
    const char* model = holder->objectType ? holder->objectType->model : nullptr;
    // The full mesh must be read here, before the last line overwrites rigid.model with the empty
    // one.
    c.fullMesh = holder->kind == okd_RIGID ? u16(holder->visual.rigid.model) : 0;
    // The empty holder's model is the row's name plus an H. The buffer takes 38 characters of
    // name, the H and the terminator; snprintf cuts longer names.
    char empty[40] = {};
    if (model) std::snprintf(empty, sizeof empty, "%sH", model);
    c.emptyMesh = model ? ren_FindModel(empty) : c.fullMesh;
    if (holder->kind == okd_RIGID) holder->visual.rigid.model = i16(c.emptyMesh);
}

// --- the rings and the ball --------------------------------------------------------------------

static u16 sRingCounter;   // 0..3; every ring made advances it, and nothing resets it

constexpr i32 RING_RATE = 140;
constexpr i32 RING_DESCENT = 7168;
// The four rings get spin offsets of 0, 819, 1638 and 2457.
constexpr i32 RING_PHASE_STEP = 819;

void rui_InitRing(GameObject* ring)
{
    ring->behave = rui_UpdateRing;
    ring->yaw = u16(mth_Rand());
    RuinsRingArea& r = *rui_Ring(ring);
    r = {};
    // The placed height is kept because the descent is worked out from it afresh on each update,
    // not from the current height.
    r.homeY = ring->pos[1];
    r.ringPhase = sRingCounter;
    r.spinOffset = sRingCounter * RING_PHASE_STEP;
    sRingCounter = u16((sRingCounter + 1) % 4);
}

u16 rui_RingCounter() { return sRingCounter; }

static i32 Rand(int n) { return i32(mth_Rand() % n); }

// The timer starts at 2048 to 4095 and the arc shows only from 1023 down to 1, so a dark pause
// comes before each burst. The end points hold for the whole cycle.
static void ThrowArc(GameObject* ring, RuinsRingArea& r)
{
    r.arcTimer -= frm_ScaleToZero(64);
    if (r.arcTimer < 1) {
        r.arcTimer = 2048 + Rand(2048);
        r.arcFrom[0] = ring->pos[0], r.arcFrom[1] = ring->pos[1] + 2048 + Rand(2048), r.arcFrom[2] = ring->pos[2];
        r.arcTo[0] = ring->pos[0] + Rand(16384) - 8191;
        r.arcTo[1] = ring->pos[1] + Rand(2048) - 4096;
        r.arcTo[2] = ring->pos[2] + Rand(16384) - 8191;
    }
    if (r.arcTimer < 1 || r.arcTimer > 1023) return;
    // Drawing these numbers in separate statements fixes their order; C++ leaves the order of call
    // arguments open.
    const u32 p1 = u32(Rand(1024));
    const i32 a1 = Rand(1024), s1 = Rand(1024);
    const u32 p2 = u32(Rand(1024));
    const i32 a2 = Rand(1024), s2 = Rand(1024);
    gRuinsCalls.drawBeam(r.arcFrom, r.arcTo, anm_FindSprite("LIGHTNING_BLUE"), 1024, p1, a1, s1, p2, a2, s2, 0,
                         nullptr, u32(mth_Rand()), 128, 80);
}

// State 0 waits, 1 lowers the ring, 2 spins it.
void rui_UpdateRing(GameObject* ring)
{
    RuinsRingArea& r = *rui_Ring(ring);
    if (r.ringState == 1) {
        // The clamp makes the drop land on exactly 4096, which the equality test below relies on.
        r.ringDrop = r.ringDrop + frm_ScaleToZero(RING_RATE) > 4096 ? 4096 : r.ringDrop + frm_ScaleToZero(RING_RATE);
        ring->pos[1] = r.homeY - r.ringDrop * RING_DESCENT / 4096;
        if (r.ringDrop == 4096) {
            snd_PlaySound(snd_FindSound("RING"), 4096, -1, -1, sndf_3D, ring->pos, nullptr);
            r.ringState = 2;
        }
    } else if (r.ringState == 2) {
        // The angles come from the clock instead of being summed up, so the rings keep their
        // offsets to one another.
        ring->yaw = u16(r.spinOffset + i32(gWorldClock));
        ring->pitch = u16(r.spinOffset + i32(gWorldClock) + 1024);
        if (r.ringPhase == 3) ThrowArc(ring, r);
    }
}
