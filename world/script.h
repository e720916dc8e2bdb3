// world/script.h — the region interface and the script command library.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct TextBox;
struct Sprite;
struct FlashRect;

// Zeroes both outputs, then asks the current region for its state block.
void scr_GetRegionState(void** block, u32* length);

// One step of a scripted sequence; it re-arms itself with tim_Add or as the end routine
// of a queued conversation.
using StepRoutine = void (*)(int step);

constexpr int CONVERSATION_RING = 8;
constexpr int CONVERSATION_KEY_SIZE = 65;                   // the longest key a box hands on (64) and its zero
constexpr int VOICE_KEY_SIZE = CONVERSATION_KEY_SIZE + 3;   // room for the "KZ_" of a second recording
constexpr int QUICK_MESSAGE_RULES = 4;
constexpr int VOICE_KEYS = 13;

// Each entry keeps its own copy of its key: zone commands hand over a buffer they reuse.
struct ConversationEntry {
    GameObject* partner;
    char key[CONVERSATION_KEY_SIZE];
    StepRoutine routine;
    i32 arg;
};

struct ConversationRing {
    ConversationEntry entries[CONVERSATION_RING];
    int write;
    int read;
    int count;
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

extern ConversationRing gConversationQueue;
extern u8 gConversationResult;     // handed to the text box by address: 255 while its box is open
extern const char* gTutorialKey;   // the text the menu's "TUTORIAL_HELP" box shows; null: no tutorial
extern const QuickMessageRule gQuickMessageRules[QUICK_MESSAGE_RULES];
extern const char* const gVoiceKeys[VOICE_KEYS];   // keys with a second recording "KZ_<key>"

// The neighbours' calls whose effect tests need to see; each is the owning module's routine.
struct ScriptCalls {
    TextBox* (*openBox)(const char* style, const char* textKey, u8* result);
    TextBox* (*startFollowUp)(u8* result, char* keyOut);
    const char16_t* (*findText)(const char* key);
    void (*showQuickMessage)(const char16_t* text, Sprite* icon);
    void (*playSpeech)(const char* clip);
    void (*stopSpeech)();
    void (*beginTalk)(const char* npc, const char* partner);
    void (*endTalk)(const char* npc);
    FlashRect* (*addFlashRect)(i32 x, i32 y, i32 w, i32 h);
    void (*removeFlashRect)(FlashRect* handle);
    GameObject* (*findObject)(const char* name, int continueSearch);
    int (*activate)(GameObject* obj, u32 verb);
    void (*requestToggle)(const char* name);
    void (*beginCutScene)();
    void (*endCutScene)();
    void (*moveCamera)(const i32 point[3], int yawDeg, int framesPos, int framesYaw);
    void (*moveCameraToHero)(int framesPos, int framesYaw);
    void (*requestMapChange)(int region, int map, int entry, int extra);
};
extern ScriptCalls gScriptCalls;

void scr_Init();
void scr_Update();
void scr_ClearConversationCallback();
// A ninth conversation while eight wait is refused.
void scr_QueueConversation(const char* key, StepRoutine routine, int arg);
void scr_QueueLine(const char* key);
// A region, map or entry number outside the tables makes the travel do nothing.
void scr_TravelTo(int region, int map, int entry, int yawDeg, int camYawDeg);
GameObject* scr_FindTypedObject(const char* name, u32 typeMask);
int scr_ShowObjects(const char* name);
void scr_HideObjects(const char* name);
// One show-object sequence at a time: while one runs, a second applies its verb at once.
void scr_ViewOpenObject(const char* name);
void scr_ViewCloseObject(const char* name);
void scr_ViewToggleObject(const char* name);
void scr_ViewRequestToggle(const char* name);
// While a sequence runs the routine is only scheduled, without a cut-scene.
void scr_ViewAction(const i32 point[3], int frames, int yawDeg, int holdMs, StepRoutine routine, int arg);
void scr_TickBomb(int msLeft);
void scr_SetWalkFlag(const char* name, int on);
void scr_StartTutorial(const TutorialStep* steps);
void scr_StepTutorial();
