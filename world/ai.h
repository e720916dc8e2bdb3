// world/ai.h — creature AI and navigation over the level's waypoints.
#pragma once

#include "foundation/types.h"

// A node of the level's path net (level blob section, 24 bytes). gWaypoints and gWaypointCount,
// the level's array, are set by the level reader (shell/levelblob.h).
struct Waypoint {
    u16 x, y, z;   // units of 64 world units
    u16 unused6;
    u16 next[4];   // neighbour nodes; 0xFFFF = empty
    u8 unused16[8];
};
static_assert(sizeof(Waypoint) == 24);

#include "world/objeffect.h"

struct GameObject;

constexpr int CREATURE_COUNTERS = 8;

extern i32 gAttackCooldown;
extern i32 gCreatureCounts[CREATURE_COUNTERS];
extern i32 gCreatureCountsLast[CREATURE_COUNTERS];

int ai_FindNearestWaypoint(const i32 pos[3], i32 out[3]);
int ai_FindNearestWaypointXZ(const i32 pos[3], i32 out[3]);
int ai_FindNearestWaypoint3D(const i32 pos[3], i32 out[3]);
int ai_FindNearestGroundWaypoint(const i32 pos[3], i32 out[3]);
int ai_GetFirstNeighbour(int node, i32 out[3]);
int ai_GetRandomNeighbour(int node, i32 out[3]);
int ai_GetNeighbourAwayFromHero(int node, i32 out[3]);
int ai_GetHeading(const i32 from[3], const i32 to[3]);
int ai_GetTargetHeading(const i32 from[3], const i32 to[3]);
int ai_GetHeadingError(GameObject* obj, GameObject* other);
int ai_WrapAngle(int a);
int ai_GetSurfaceHeight(const i32 pos[3], i32* groundOut);
u32 ai_GetCellFlags(const i32 pos[3], u32 mask);
int ai_IsPathClear(const i32 from[3], const i32 to[3], u32 flags, int maxRise);
int ai_HasLineOfSight(const i32 from[3], const i32 to[3]);
int ai_GetFreeDistance(const i32 from[3], const i32 to[3]);
void ai_Think(GameObject* cr);
int ai_Decide(GameObject* cr);
int ai_PlanChase(GameObject* cr, const i32 target[3]);
int ai_PlanGoHome(GameObject* cr, const i32 home[3]);
int ai_PlanRoam(GameObject* cr);
int ai_PlanWander(GameObject* cr);
int ai_PlanWanderAcrossWater(GameObject* cr);
int ai_PlanFlee(GameObject* cr);
void ai_SteerToTarget(GameObject* cr);
void ai_SteerKeepDistance(GameObject* cr, int dist, int minDist);
void ai_TryJumpStep(GameObject* cr, int jumpSpeed, int maxRise, int minRise);
void ai_TryJumpLedge(GameObject* cr, int jumpSpeed, int maxRise);
void ai_CheckDeathZone(GameObject* cr);
void ai_AvoidWater(GameObject* cr, int maxDepth);
void ai_AvoidWaterRepath(GameObject* cr, int maxDepth);
void ai_AvoidWaterAndDrops(GameObject* cr, int maxDepth);
void ai_UpdateAttackToken(GameObject* cr, int token);
void ai_SetAttackCooldown(int ms);
void ai_Update();
int ai_GetDiceMax(DiceWord d);
void ai_DrawDebugMark(const i32 pos[3], u32 rgb);
