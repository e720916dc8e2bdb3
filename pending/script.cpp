// Placeholders of the region interface (not built yet).
#include "world/script.h"

// Reports an empty region state, a null block of length 0, so that a caller copying length bytes
// copies none. Both out pointers are written without a test and must be valid. The other calls
// hold no state: lookups give null or 0 and actions return at once.
void scr_GetRegionState(void** block, u32* length)
{
    *block = nullptr;
    *length = 0;
}

void scr_Init() {}
void scr_Update() {}
void scr_ClearConversationCallback() {}
void scr_QueueConversation(const char*, StepRoutine, int) {}
void scr_QueueLine(const char*) {}
void scr_TravelTo(int, int, int, int, int) {}
GameObject* scr_FindTypedObject(const char*, u32) { return nullptr; }
int scr_ShowObjects(const char*) { return 0; }
void scr_HideObjects(const char*) {}
void scr_ViewOpenObject(const char*) {}
void scr_ViewCloseObject(const char*) {}
void scr_ViewToggleObject(const char*) {}
void scr_ViewRequestToggle(const char*) {}
void scr_ViewAction(const i32[3], int, int, int, StepRoutine, int) {}
void scr_TickBomb(int) {}
void scr_SetWalkFlag(const char*, int) {}
void scr_StartTutorial(const TutorialStep*) {}
void scr_StepTutorial() {}
