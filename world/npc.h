// world/npc.h — non-player characters: types, talk poses, walkers.
#pragma once

#include "foundation/types.h"

struct GameObject;

constexpr int NPC_STATE_SIZE = 10;   // packed state kept in the save

// Row of a region's NPC table; a row with a null key ends it.
// Animation slots of NpcArea::animIndex.
enum { ani_STAND, ani_WALK, ani_TALK, ani_SPECIAL, ani_BODYSTAND, ani_BODYWALK, ani_BODYTALK, ani_HEAD, ani_HEADTALK };

struct NpcType {
    const char* key;
    // A set name, or '*' and up to five names one after another (legs, body, head, held item,
    // extra part), each ended by a zero; an empty name or one starting with '$' ends the list.
    const char* model;
    void (*behaviour)(GameObject*);   // null: npc_Update
    const char* const* animNames;     // 10 names
    u16 walkSpeed;
    u8 flagsA;
    u8 flagsB;
};

// The NPC in its talk pose and its marker (null when none).
extern GameObject* gTalkPartner;
extern GameObject* gTalkMarker;
// The forest's beetle NPC alternates the pitch of its sound by it; 0 at every map start.
extern u32 gBeetleCount;

void npc_Reset();
NpcType* npc_FindType(const char* key);
GameObject* npc_Create(const char* key, const i32 pos[3], const char* animName);
void npc_BeginTalk(const char* npc, const char* partner);
void npc_EndTalk(const char* npc);
void npc_PlaySpecialAnim(const char* name, int ms);
void npc_EndSpecialAnim(GameObject* npc);
void npc_ResetAnims(const char* name);
void npc_StartTalkAnim(const char* name);
int npc_GetMode(const char* name);
void npc_SetMode(const char* name, int mode);
void npc_SetPosition(const char* name, const i32 pos[3]);
void npc_SetWalkTarget(const char* name, const i32 pos[3]);
void npc_SaveState(const char* name, u8 out[NPC_STATE_SIZE]);
void npc_LoadState(const char* name, const u8 in[NPC_STATE_SIZE]);
// The same record for one object (the kept map states).
void npc_PackState(const GameObject* npc, u8 out[NPC_STATE_SIZE]);
void npc_UnpackState(GameObject* npc, const u8 in[NPC_STATE_SIZE]);
void npc_UpdateAnim(GameObject* npc);
void npc_SetIdleAnim(GameObject* npc);
int npc_FollowPath(GameObject* npc);
int npc_FlyPath(GameObject* npc);
int npc_WalkToTarget(GameObject* npc);
void npc_Update(GameObject* npc);
int npc_CanSeeHero(GameObject* npc, int halfAngle, int range);
void npc_FadeColour(const char* name, int stepMs, int level, GameObject* obj);
int npc_GetRandomHeading(int centre, int range);
int npc_GetWobble(int phase, int bias, int extra);
void npc_WalkTo(GameObject* npc, const i32 point[3]);
void npc_SetTurnTarget(GameObject* npc, int heading);
void npc_StopWalk(GameObject* npc);
int npc_StepWalkTo(GameObject* npc);
int npc_StepTurn(GameObject* npc);
