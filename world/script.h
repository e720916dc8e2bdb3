// world/script.h — the region interface and the script command library.
#pragma once

#include "foundation/types.h"

// Zeroes both outputs, then asks the current region for its state block.
void scr_GetRegionState(void** block, u32* length);

struct GameObject;

// One step of a scripted sequence; it re-arms itself with tim_Add or as the end routine
// of a queued conversation.
using StepRoutine = void (*)(int step);

constexpr int CONVERSATION_RING = 8;

struct ConversationEntry {
    GameObject* partner;
    const char* key;
    StepRoutine routine;
    i32 arg;
};

struct QuickMessageRule {
    const char* key;
    const char* quickKey;   // null: show nothing
    const char* icon;       // null: no icon
};

// One step of a hint list; positions in 1/1000 of the screen width.
struct TutorialStep {
    const char* key;   // null ends the list
    i16 x, y, width, height;
    i16 mode;
};

void scr_Init();
void scr_Update();
void scr_ClearConversationCallback();
void scr_QueueConversation(const char* key, StepRoutine routine, int arg);
void scr_QueueLine(const char* key);
void scr_TravelTo(int region, int map, int entry, int yawDeg, int camYawDeg);
GameObject* scr_FindTypedObject(const char* name, u32 typeMask);
int scr_ShowObjects(const char* name);
void scr_HideObjects(const char* name);
void scr_ViewOpenObject(const char* name);
void scr_ViewCloseObject(const char* name);
void scr_ViewToggleObject(const char* name);
void scr_ViewRequestToggle(const char* name);
void scr_ViewAction(const i32 point[3], int frames, int yawDeg, int holdMs, StepRoutine routine, int arg);
void scr_TickBomb(int msLeft);
void scr_SetWalkFlag(const char* name, int on);
void scr_StartTutorial(const TutorialStep* steps);
void scr_StepTutorial();
