// Placeholders of the non-player characters (not built yet).
#include "world/npc.h"

// Answers calls about characters without touching an object: actions return at once, number
// queries give 0 and npc_Create gives null, while npc_FindType hands out a real row.
void npc_Reset() {}
GameObject* npc_Create(const char*, const i32*, const char*) { return nullptr; }

// Both pointers start as null through static storage, and no function here assigns them.
GameObject* gTalkPartner;
GameObject* gTalkMarker;

NpcType* npc_FindType(const char*)
{
    // One zeroed row serves all calls, so callers may read through the result without a null test,
    // but whatever one writes there the next one sees.
    static NpcType sEndRow = {};
    return &sEndRow;
}
void npc_BeginTalk(const char*, const char*) {}
void npc_EndTalk(const char*) {}
void npc_PlaySpecialAnim(const char*, int) {}
void npc_EndSpecialAnim(GameObject*) {}
void npc_ResetAnims(const char*) {}
void npc_StartTalkAnim(const char*) {}
int npc_GetMode(const char*) { return 0; }
void npc_SetMode(const char*, int) {}
void npc_SetPosition(const char*, const i32[3]) {}
void npc_SetWalkTarget(const char*, const i32[3]) {}
// Leaves the buffer as the caller passed it.
void npc_SaveState(const char*, u8[NPC_STATE_SIZE]) {}
void npc_LoadState(const char*, const u8[NPC_STATE_SIZE]) {}
void npc_UpdateAnim(GameObject*) {}
void npc_SetIdleAnim(GameObject*) {}
int npc_FollowPath(GameObject*) { return 0; }
int npc_FlyPath(GameObject*) { return 0; }
int npc_WalkToTarget(GameObject*) { return 0; }
void npc_Update(GameObject*) {}
int npc_CanSeeHero(GameObject*, int, int) { return 0; }
void npc_FadeColour(const char*, int, int, GameObject*) {}
int npc_GetRandomHeading(int, int) { return 0; }
int npc_GetWobble(int, int, int) { return 0; }
void npc_WalkTo(GameObject*, const i32[3]) {}
void npc_SetTurnTarget(GameObject*, int) {}
void npc_StopWalk(GameObject*) {}
int npc_StepWalkTo(GameObject*) { return 0; }
int npc_StepTurn(GameObject*) { return 0; }
