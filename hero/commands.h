// hero/commands.h — hero commands, resources and the hero's behaviour callback.
#pragma once

struct GameObject;

void hero_StartAttack();
void hero_Behave(GameObject* hero);
