// regions/hive/hive.h — region 3, the hive: the entry points of its RegionHandlers record, its
// creatures, glowworms and spider emitters, and its objects.
#pragma once

#include "foundation/types.h"
#include "world/object.h"

struct GameObject;
struct CreatureType;
struct ObjectType;
struct NpcType;
struct Light;
struct BoxCollider;
struct SoundChannel;
struct ShortVector;

void hiv_Update();
void hiv_GetStateBlock(void** block, u32* length);
void hiv_HandleWalkIn(const char* zoneName);
void hiv_HandleAction(const char* name);
void hiv_HandleTalk(const char* name);
void hiv_EnterMap();
void hiv_StoreMapState();
GameObject* hiv_CreateBoss(const char* key, const i32 pos[3], const char* animName);
GameObject* hiv_CreateCreature(const char* key, const i32 pos[3], const char* animName);
CreatureType* hiv_GetCreatureTable();
void hiv_ResetState();
ObjectType* hiv_GetObjectTable();
NpcType* hiv_GetNpcTable();

void hiv_DrawBlueBolt(GameObject* bolt);
void hiv_UpdateBlueBolt(GameObject* bolt);
void hiv_UpdateSpinner(GameObject* obj);
void hiv_InitStalagmite(GameObject* trap);

// Creatures
constexpr u8 HIVE_DONTMOVE = 0x1;   // creature flag: an archer that stands where it was placed
constexpr u8 HIVE_STUNNED = 7;      // circlar state after its roll
constexpr u8 HIVE_DEFENCE = 7;      // skeleton state while it guards

// The hive creatures' own bytes behind the creature block.
struct HiveCreatureArea {
    CreatureArea creature;
    u8 prevState;    // the behaviour state of the last frame
    u8 struck;       // the strike of this attack is made; emitter: it has run
    u8 bounces;      // circlar: walls met in this roll
    u8 turnedBack;   // circlar: the yaw before the drop is remembered
    u16 turnBackYaw;
    i16 rollTimer;      // circlar: ticks of wind-up left
    i16 dashTimer;      // skull ghost
    i16 defenceTimer;   // skeleton
    i16 touchTimer;     // emitter: ticks before a touch makes it pump again
    i16 emitThink;      // emitter: ticks before the next pump
    i16 released;       // emitter: spiders released in its life
    GameObject* carried;   // spider: the hit box it carries in its leap
    u32 carriedSerial;
};
struct GlowwormArea {
    Light* light;
    i32 home[3];
    u16 homeRadius;
    i16 turnTimer;
    u8 newTurn;
    u16 wantedHeading;
};
HiveCreatureArea* hiv_Creature(GameObject* cr);
GlowwormArea* hiv_Glowworm(GameObject* gw);
extern int gGlowwormSet;   // the "GLOWWORM" sprite set, found by the prepare hook

void hiv_UpdateArcher(GameObject* cr);
GameObject* hiv_ShootArcherBolt(GameObject* cr);
void hiv_UpdateFlybug(GameObject* cr);
void hiv_UpdateWebSpitter(GameObject* cr);
GameObject* hiv_SpitWebBall(GameObject* cr);
void hiv_UpdateWebBall(GameObject* ball);
void hiv_FollowHeroHeight(GameObject* web);
void hiv_UpdateSpider(GameObject* cr);
void hiv_UpdateSkullGhost(GameObject* cr);
void hiv_UpdateCirclar(GameObject* cr);
void hiv_UpdateSkeleton(GameObject* cr);
void hiv_UpdateCritter(GameObject* cr);
void hiv_PrepareGlowworm();
GameObject* hiv_CreateGlowworm(int zero, const i32 pos[3], const char* animName, int animIndex, const char* model);
void hiv_UpdateGlowworm(GameObject* gw);
void hiv_DrawGlowworm(GameObject* gw);
void hiv_UpdateEmitter(GameObject* em);
void hiv_EmitterDeath(GameObject* em);

// Objects
// Spin states of the info terminal, kept in its request word.
constexpr u8 HIVE_SPIN_STILL = 0, HIVE_SPIN_UP = 1, HIVE_SPINNING = 2, HIVE_SPIN_DOWN = 3;
constexpr u16 HIVE_FIELD_ENERGY = 0x7FF;   // the vision field's hit-point word: its energy
constexpr u16 HIVE_FIELD_OFF = 0x1000;     // and the bit that switches it off

// The web's line across its passage, its ends sorted by x and by z.
struct HiveWebArea {
    WebArea web;
    i32 lineA[2];   // x, z
    i32 lineB[2];
};
struct SpinnerArea {
    u8 requestWord;
    i32 speed;
};
struct VisionFieldArea {
    i32 waves[4];
    SoundChannel* sounds[2];
};
HiveWebArea* hiv_Web(GameObject* web);
SpinnerArea* hiv_Spinner(GameObject* obj);
VisionFieldArea* hiv_VisionField(GameObject* field);
extern u32 gHiveStoneMessage;   // the remark on the first teleport key is made

void hiv_InitPlasmaDoor(GameObject* obj);
void hiv_InitStalagmiteDoor(GameObject* obj);
void hiv_InitLever(GameObject* obj);
void hiv_InitTentacle(GameObject* obj);
void hiv_PlaceTentacleHitBoxes(GameObject* obj, const ShortVector* vertices);
void hiv_InitWeb(GameObject* obj);
void hiv_UpdateWeb(GameObject* obj);
void hiv_InitInfoTerminal(GameObject* obj);
void hiv_SetTerminalSpin(const char* name, int on);
void hiv_InitVisionField(GameObject* obj);
void hiv_VisionFieldIdle(GameObject* obj);
void hiv_DrawVisionField(GameObject* obj);
void hiv_PickUpTeleportKey(GameObject* obj);
