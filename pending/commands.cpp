// Placeholders of the commands module (not built yet): each does the least a caller needs.
#include "hero/commands.h"

void hero_StartAttack() {}
void hero_Behave(GameObject*) {}
void hero_ChargeAttack() {}
void hero_Regenerate() {}
int hero_ActionCommand() { return 0; }
void hero_AirAttack() {}
void hero_PushPullInput() {}
