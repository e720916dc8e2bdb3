// world/traps.h — traps and hazards.
#pragma once

struct GameObject;
struct AttackRule;

void obj_InitMeleeTrap(GameObject* obj);
void obj_InitStepTrap(GameObject* obj);
void obj_InitWaterRose(GameObject* obj);
void obj_InitFireTrap(GameObject* obj);
void obj_UpdateFireTrap(GameObject* obj);
void obj_UpdateTrap(GameObject* obj);
void obj_CreatePartHitBoxes(GameObject* obj, AttackRule* attack);
void obj_PlayTrapSounds(GameObject* trap);
void obj_PlayPendingTrapSound(int slot);
void obj_InitLavaEruption(GameObject* obj);
void obj_SpawnLavaBurst(GameObject* obj);
void obj_SpawnLavaTrail(GameObject* obj);
void obj_UpdateLavaBurst(GameObject* obj);

// The region tables' name for the water rose.
inline constexpr auto obj_InitRoseTrap = obj_InitWaterRose;
