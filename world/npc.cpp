// world/npc.cpp — non-player characters: types, talk poses, walkers.
#include "world/npc.h"

#include "foundation/bytes.h"
#include "shell/levelblob.h"
#include "world/ai.h"
#include "world/object.h"

constexpr u16 NO_PATH = 0xFFFF;

// A node index from the level or a save counts only when the level has that node.
static Waypoint* PathNode(u32 index)
{
    if (!gWaypoints || index >= gWaypointCount) return nullptr;
    return &gWaypoints[index];
}

static void WalkTowardsNode(GameObject* npc, const Waypoint* node)
{
    NpcArea& n = npc->area.npc;
    n.walkTarget[0] = i32(node->x) * 64;
    n.walkTarget[1] = 0;
    n.walkTarget[2] = i32(node->z) * 64;
}

void npc_PackState(const GameObject* npc, u8 out[NPC_STATE_SIZE])
{
    const NpcArea& n = npc->area.npc;
    byt_Put16(out + 0, u32(npc->pos[0]) >> 8);
    byt_Put16(out + 2, u32(npc->pos[2]) >> 8);
    byt_Put16(out + 4, npc->yaw);
    byt_Put16(out + 6, n.pathIndex);
    out[8] = n.mode;
    out[9] = u8(n.pathDirection);
}

void npc_UnpackState(GameObject* npc, const u8 in[NPC_STATE_SIZE])
{
    NpcArea& n = npc->area.npc;
    npc->pos[0] = npc->prevPos[0] = i32(byt_Get16(in + 0)) << 8;
    npc->pos[2] = npc->prevPos[2] = i32(byt_Get16(in + 2)) << 8;
    npc->yaw = byt_Get16(in + 4);
    n.mode = in[8];
    n.pathIndex = byt_Get16(in + 6);
    n.pathDirection = in[9];
    if (n.pathIndex == NO_PATH) return;
    Waypoint* node = PathNode(n.pathIndex);
    if (!node) {
        n.pathNode = nullptr;
        n.pathIndex = NO_PATH;
        return;
    }
    n.pathNode = node;
    WalkTowardsNode(npc, node);
    npc->speed = n.walkSpeed;
}
