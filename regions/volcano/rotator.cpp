// regions/volcano/rotator.cpp — the volcano's machinery turns smoothly: one angle of an object at a
// time moves towards its target in small steps through the delayed-call queue.
#include <cstring>

#include "foundation/units.h"
#include "regions/volcano/volcano.h"
#include "world/object.h"
#include "world/timer.h"

// Turns objects gradually, one axis at a time, through a fixed set of slots. vlc_RotateObjectTimed
// claims a free slot, works out a rate and a delay and queues vlc_StepObjectRotation with the
// slot's index; that call moves the angle and queues itself again until the target is reached,
// then frees the slot. A null object marks a slot as free.
RotationSlot gVolcanoRotations[VOLCANO_ROTATIONS];
i8 gVolcanoRotationsRunning;

void vlc_ClearRotations()
{
    std::memset(gVolcanoRotations, 0, sizeof gVolcanoRotations);
    gVolcanoRotationsRunning = 0;
}

static u16& AxisAngle(GameObject* obj, int axis) { return axis == 0 ? obj->pitch : axis == 1 ? obj->yaw : obj->roll; }

static void FreeSlot(RotationSlot& r)
{
    r = {};
    if (gVolcanoRotationsRunning > 0) gVolcanoRotationsRunning--;
}

int vlc_RotateObjectTimed(GameObject* obj, int pitch, int heading, int roll, int ms)
{
    if (!obj) return 0;
    if (gVolcanoRotationsRunning > 0)
        for (const RotationSlot& r : gVolcanoRotations)
            if (r.object == obj) return 0;
    if (gVolcanoRotationsRunning >= VOLCANO_ROTATIONS) return 0;
    int k = 0;
    while (k < VOLCANO_ROTATIONS && gVolcanoRotations[k].object) k++;
    if (k == VOLCANO_ROTATIONS) return 0;
    gVolcanoRotationsRunning++;
    RotationSlot& r = gVolcanoRotations[k];
    r = {};
    r.object = obj;
    r.target[0] = pitch, r.target[1] = heading, r.target[2] = roll;
    r.inUse = 1;
    // Only the first axis that is neither VLC_LEAVE nor already at its target gets turned.
    int axis = 0;
    while (axis < 3 && (r.target[axis] == VLC_LEAVE || r.target[axis] == AxisAngle(obj, axis))) axis++;
    if (axis == 3) {
        FreeSlot(r);
        return 0;
    }
    r.axis = axis;
    // A time of nothing would divide by zero: it counts as the shortest turn.
    if (ms < 1) ms = 1;
    const i32 a = AxisAngle(obj, axis), t = r.target[axis];
    r.value[axis] = a * 1000;
    // From 0 to 1024 in 2048 ms the delay is 2 and the rate 1024000 / 1024 * 10 = 10000. A falling
    // angle gives a negative quotient, so its delay becomes 1.
    i32 interval = ms / (t - a);
    if (interval < 1) interval = 1;
    r.interval[axis] = interval;
    r.rate[axis] = ((t - a) * 1000 / (ms / interval)) * 10;
    tim_Add(vlc_StepObjectRotation, interval, k);
    return 1;
}

void vlc_StepObjectRotation(int k)
{
    if (k < 0 || k >= VOLCANO_ROTATIONS) return;
    RotationSlot& r = gVolcanoRotations[k];
    // A call still queued after vlc_ClearRotations finds no object and ends here.
    if (!r.object) return;
    const int axis = r.axis;
    const i32 step = i32((i64(r.rate[axis]) * gFrameStep) >> 12) * 8;
    const i32 tolerance = (step < 0 ? -step : step) / 1000;
    const i32 current = r.value[axis] / 1000, target = r.target[axis];
    u16& angle = AxisAngle(r.object, axis);
    // Within one step of the target the angle snaps to it, which prevents overshooting back and
    // forth.
    if (current >= target - tolerance && current <= target + tolerance) {
        angle = u16(target);
        FreeSlot(r);
        return;
    }
    r.value[axis] += step;
    angle = u16(r.value[axis] / 1000);
    tim_Add(vlc_StepObjectRotation, r.interval[axis], k);
}
