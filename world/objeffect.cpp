// world/objeffect.cpp — object effects, distance and damage: the ground and water at a point.
#include "world/objeffect.h"

#include "world/motion.h"

int obj_GetGroundAndWater(const i32 pos[3], i32* groundOut)
{
    if (groundOut) *groundOut = obj_GetGroundHeight(pos);
    return obj_GetWaterHeight(pos[0], pos[2]);
}
