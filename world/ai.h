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
constexpr int ATTACK_TOKENS = 8;
constexpr u16 TOKEN_FREE = 0xFFFF;

// The right to strike the hero, shared by the creatures that touch him.
struct AttackToken {
    i32 timer;    // ticks until the token is renewed
    u16 holder;   // creature id, TOKEN_FREE when free
};

// Decisions of ai_Decide.
constexpr int aid_NONE = 0;
constexpr int aid_IDLE = 1;
constexpr int aid_CHASE = 2;
constexpr int aid_GO_HOME = 3;
constexpr int aid_ATTACK = 4;
constexpr int aid_ROAM = 5;
constexpr int aid_FLEE = 6;

// Behaviour states (region behaviours add values of their own).
constexpr u8 ais_IDLE = 1;
constexpr u8 ais_CHASE = 2;
constexpr u8 ais_GO_HOME = 3;
constexpr u8 ais_ATTACK = 5;
constexpr u8 ais_ROAM = 6;
constexpr u8 ais_FLEE = 8;

// Path states.
constexpr u8 aps_NEAREST = 0;    // pick the nearest node again
constexpr u8 aps_STRAIGHT = 1;   // go straight to the target
constexpr u8 aps_FIRST = 2;      // heading for the node nearest to the start
constexpr u8 aps_NEXT = 3;       // the next node is wanted
constexpr u8 aps_NODE = 4;       // heading for a node

// Second-word cell bits the creatures read.
constexpr u32 CELL_BOUNDARY = 0x1;   // creatures do not step into it from a cell without it
constexpr u32 CELL_BLOCKED = 0x2;    // blocked for walking creatures

// creatureFlags of the AI.
constexpr u8 acf_ATTACK_OVER_WATER = 0x2;   // the attack-desire line test ignores water
constexpr u8 acf_SIGHT_OVER_WATER = 0x4;    // the sight and chase line tests ignore water
constexpr u8 acf_NO_TURN_BLOCKED = 0x8;     // ai_SteerKeepDistance does not turn when blocked

// ai_IsPathClear flags.
constexpr u32 apc_IGNORE_WATER = 0x1;
constexpr u32 apc_IGNORE_BLOCKED = 0x2;

extern i32 gAttackCooldown;   // ticks; while not 0 no creature decides to attack
extern i32 gCreatureCounts[CREATURE_COUNTERS];
extern i32 gCreatureCountsLast[CREATURE_COUNTERS];
extern AttackToken gAttackTokens[ATTACK_TOKENS];
extern i16 gAttackTokenGap;   // ticks before a free token may be taken again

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
