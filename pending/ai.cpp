// Placeholders of the ai module (not built yet): each does the least a caller needs.
#include "world/ai.h"

// Answers the questions creature code asks about waypoints, headings, terrain and sight with fixed
// values, and leaves every object as it was. Waypoint searches and neighbour lookups give -1, the
// other queries give 0, and the steering, jumping and avoiding calls return at once. The counters
// start at zero and nothing here changes them, since ai_Update is empty too.
i32 gAttackCooldown;
i32 gCreatureCounts[CREATURE_COUNTERS] = {};
i32 gCreatureCountsLast[CREATURE_COUNTERS] = {};

// The second array is left unwritten, so after a -1 it still holds what the caller put there.
int ai_FindNearestWaypoint(const i32[3], i32[3]) { return -1; }
int ai_FindNearestWaypointXZ(const i32[3], i32[3]) { return -1; }
int ai_FindNearestWaypoint3D(const i32[3], i32[3]) { return -1; }
int ai_FindNearestGroundWaypoint(const i32[3], i32[3]) { return -1; }
int ai_GetFirstNeighbour(int, i32[3]) { return -1; }
int ai_GetRandomNeighbour(int, i32[3]) { return -1; }
int ai_GetNeighbourAwayFromHero(int, i32[3]) { return -1; }
int ai_GetTargetHeading(const i32[3], const i32[3]) { return 0; }
int ai_GetHeadingError(GameObject*, GameObject*) { return 0; }
int ai_WrapAngle(int) { return 0; }
int ai_GetSurfaceHeight(const i32*, i32* groundOut)
{
    // groundOut may be null; otherwise it gets 0, so the caller never reads an unset ground
    // height.
    if (groundOut) *groundOut = 0;
    return 0;
}
u32 ai_GetCellFlags(const i32[3], u32) { return 0; }
// 0 means false here, even when both points are equal.
int ai_IsPathClear(const i32[3], const i32[3], u32, int) { return 0; }
int ai_HasLineOfSight(const i32[3], const i32[3]) { return 0; }
int ai_GetFreeDistance(const i32[3], const i32[3]) { return 0; }
void ai_Think(GameObject*) {}
int ai_Decide(GameObject*) { return 0; }
int ai_PlanChase(GameObject*, const i32[3]) { return 0; }
int ai_PlanGoHome(GameObject*, const i32[3]) { return 0; }
int ai_PlanRoam(GameObject*) { return 0; }
int ai_PlanWander(GameObject*) { return 0; }
int ai_PlanWanderAcrossWater(GameObject*) { return 0; }
int ai_PlanFlee(GameObject*) { return 0; }
void ai_SteerToTarget(GameObject*) {}
void ai_SteerKeepDistance(GameObject*, int, int) {}
void ai_TryJumpStep(GameObject*, int, int, int) {}
void ai_TryJumpLedge(GameObject*, int, int) {}
void ai_CheckDeathZone(GameObject*) {}
void ai_AvoidWater(GameObject*, int) {}
void ai_AvoidWaterRepath(GameObject*, int) {}
void ai_AvoidWaterAndDrops(GameObject*, int) {}
void ai_UpdateAttackToken(GameObject*, int) {}
void ai_SetAttackCooldown(int) {}
void ai_Update() {}
int ai_GetDiceMax(DiceWord) { return 0; }
void ai_DrawDebugMark(const i32[3], u32) {}
