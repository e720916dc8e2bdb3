// ui/loadsave.h — the load/save menu with ten slots.
#pragma once

struct Sprite;
struct Prim;

void lsm_Update();
void lsm_OnMenuChoice(int item);
// Text keys; -1 while undecided, 1 yes or OK, 0 no or cancel.
int lsm_MessageBox(int x, int y, const char* textKey, const char* yesKey, const char* noKey);
void lsm_RefreshSlotLabels();
void lsm_MoveSelection(int direction);
void lsm_DrawSlots();
Prim* lsm_DrawSprite(Sprite* sprite, int x, int y, int bucket, int centred);
