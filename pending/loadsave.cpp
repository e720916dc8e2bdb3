// Placeholders of the loadsave module (not built yet): each does the least a caller needs.
#include "ui/loadsave.h"

void lsm_Update() {}
void lsm_OnMenuChoice(int) {}
int lsm_MessageBox(int, int, const char*, const char*, const char*) { return 0; }
void lsm_RefreshSlotLabels() {}
void lsm_MoveSelection(int) {}
void lsm_DrawSlots() {}
Prim* lsm_DrawSprite(Sprite*, int, int, int, int) { return nullptr; }
