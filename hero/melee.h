// hero/melee.h — melee weapons and the charged attack.
#pragma once

struct GameObject;

void wpn_Init();
void wpn_MeleeAttack(GameObject* hero, int variant);
void wpn_ChargeAttack(int charge);
