// hero/bow.h — the bow, arrows and trap projectiles.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct AttackRule;

constexpr u32 ARROW_STUCK = 0x80;               // flag word A of an arrow stuck in a wall
constexpr i32 WPN_PROJECTILE_TRAVEL = 460800;   // a fireball or dart lives this / speed ticks

extern AttackRule* gFireTrapAttack;   // "W_FIRETRAP"
extern AttackRule* gDartTrapAttack;   // "W_DARTTRAP"

void wpn_ShootArrow(GameObject* shooter, int variant);
void wpn_InitTraps();
// Angles are heading, pitch and roll; a speed of 0 makes nothing (null).
GameObject* wpn_ShootFireball(const i32 pos[3], const u16 angles[3], int speed);
GameObject* wpn_ShootDart(const i32 pos[3], const u16 angles[3], int speed);

// The callbacks of arrows, their rings, fireballs and darts.
void wpn_UpdateArrow(GameObject* arrow);
void wpn_DrawArrowGlow(GameObject* arrow);
void wpn_UpdateArrowRing(GameObject* ring);
void wpn_DrawArrowRing(GameObject* ring);
void wpn_SpawnFireTrail(GameObject* emitter, i32* pos, int zero, int arg);
void wpn_UpdateFireball(GameObject* fireball);
void wpn_UpdateDart(GameObject* dart);

// One trail sprite of a flying fireball: at its position with a small jitter, the emitter's
// animation, the given scale and animation speed; null when the pool is full. The spells'
// fireball trail uses it too.
GameObject* wpn_SpawnTrailSprite(GameObject* emitter, u16 scale, int animSpeed);
