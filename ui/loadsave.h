// ui/loadsave.h — the load/save menu with ten slots.
#pragma once

#include "shell/save.h"

struct Sprite;
struct Prim;
struct MenuItem;

constexpr int LSM_SLOT_NONE = SAVE_SLOTS;   // the selection past the ten slots: none
constexpr int LSM_RUNNING = 5;

// LsmState.operation and .error
constexpr int lsm_NONE = 0;
constexpr int lsm_LOAD = 1;
constexpr int lsm_SAVE = 2;
constexpr int lsm_DELETE = 3;
// LsmState.question: the current answer while asking
constexpr int lsm_YES = 1;
constexpr int lsm_NO = 2;

struct LsmState {
    int opening;   // 0, 1 wait; 2 opens; 3, 4 wait; 5 running; 0 again when the menu is left
    int scan;      // -16 .. 10: the headers at 0, then a slot's thumbnail a frame
    int headersRead;
    int freeCount, usedCount;
    int operation;
    int slot;   // 0..9, LSM_SLOT_NONE
    int question;
    int countdown;   // -1 after a yes: the operation runs in the next frame
    int error;
    int boxDrawn;   // one message box a frame
    i32 phase;
    u32 colours[8];
};

extern LsmState gLsm;
extern SaveSlotInfo gLsmSlots[SAVE_SLOTS];
extern u32 gLsmThumbRefs[SAVE_SLOTS];   // the thumbnails' texture references
extern MenuItem gLsmItems[];            // "LSM_LOAD", "LSM_SAVE", "LSM_DELETE", "LSM_EXIT"

void lsm_Update();
void lsm_OnMenuChoice(int item);
// Text keys; -1 while undecided, 1 yes or OK, 0 no or cancel.
int lsm_MessageBox(int x, int y, const char* textKey, const char* yesKey, const char* noKey);
void lsm_RefreshSlotLabels();
void lsm_MoveSelection(int direction);
void lsm_DrawSlots();
Prim* lsm_DrawSprite(Sprite* sprite, int x, int y, int bucket, int centred);
