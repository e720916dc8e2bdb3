// hero/commands.h — hero commands, resources and the hero's behaviour callback.
#pragma once

struct GameObject;

void hero_StartAttack();
void hero_Behave(GameObject* hero);

// The controller's frame steps that the commands handle.
void hero_ChargeAttack();    // every frame: the charged attack
void hero_Regenerate();      // command frames: health, mana and poison
int hero_ActionCommand();    // command states: the action, spell and tool keys; 1 when one acted
void hero_AirAttack();       // jump and fall: the action key
void hero_PushPullInput();   // push and pull while grabbing
