// Placeholders of the commands module (not built yet): each does the least a caller needs.
#include "hero/commands.h"

void hero_StartAttack() {}
void hero_Behave(GameObject*) {}
