// Recording fakes for the script library and the trigger zones, and the test region.
#include "script_fakes.h"

#include <cstring>

#include "regions/common/region.h"
#include "ui/textbox.h"
#include "world/object.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace fakes {

// The fakes and the test region turn calls into text lines, so a test can compare what was called,
// in which order and with what arguments. Install saves gScriptCalls and puts the fakes there; the
// library then calls them, they append to gLog, and Take hands the lines over. Restore must come
// before the next Install, since there is one saved copy. The region and the trigger calls follow
// the same pattern, with a saved copy of their own.
std::vector<std::string> gLog;
// Handed out once: StartFollowUp clears it, so a follow-up does not bring itself back when it
// closes.
std::string gFollowUp;
// OpenBox takes one, and apart from the reset in Install nothing here gives one back; a test that
// closes a box must raise the count itself.
int gFreeBoxes = 4;
GameObject* gFoundObject;
char16_t gText[2];
std::vector<std::string> gRegionLog;

static ScriptCalls sSaved;
static RegionHandlers sSavedRegion;
static TextBox sBoxes[4];   // the boxes handed out: 0 a conversation, 1 its follow-up

TextBox* Box(int i) { return &sBoxes[i]; }

// A std::string cannot be built from a null pointer, so null gets a text of its own.
static std::string Name(const char* s) { return s ? s : "(null)"; }

static TextBox* OpenBox(const char* style, const char* key, u8* result)
{
    // The refusal comes before the log line and the result byte, so a conversation that has to
    // wait leaves no trace.
    if (gFreeBoxes <= 0) return nullptr;
    gFreeBoxes--;
    // 255 stands for a box that is still open; the test later overwrites it with the answer.
    if (result) *result = 255;
    gLog.push_back("open " + Name(style) + " " + Name(key));
    return &sBoxes[0];
}

static TextBox* StartFollowUp(u8* result, char* keyOut)
{
    // The empty key is written first, so the caller finds an empty string when there is no
    // follow-up.
    keyOut[0] = 0;
    if (gFollowUp.empty()) return nullptr;
    // keyOut must have room for the whole key and its zero, as no length comes with it.
    strcpy(keyOut, gFollowUp.c_str());
    *result = 255;
    gLog.push_back("followup " + gFollowUp);
    gFollowUp.clear();
    return &sBoxes[1];
}

static const char16_t* FindText(const char* key)
{
    // Only the first character is written, so gText[1] stays the zero that ends the text. A later
    // call overwrites the earlier text.
    gText[0] = key ? char16_t(key[0]) : u'?';
    return gText;
}

static void ShowQuickMessage(const char16_t* text, Sprite* icon)
{
    gLog.push_back(std::string("quick ") + char(text ? text[0] : '-') + (icon ? " icon" : " none"));
}

static FlashRect* AddFlashRect(i32 x, i32 y, i32 w, i32 h)
{
    gLog.push_back("highlight " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                   std::to_string(h));
    // The handle only has to be an address that is not null: RemoveFlashRect compares it with null
    // and does not read behind it.
    return reinterpret_cast<FlashRect*>(&sBoxes[2]);
}

static void RemoveFlashRect(FlashRect* handle)
{
    if (handle) gLog.push_back("unhighlight");
}

static GameObject* FindObject(const char* name, int)
{
    if (gFoundObject && gFoundObject->name && name && strcmp(gFoundObject->name, name) == 0) return gFoundObject;
    return nullptr;
}

static int Activate(GameObject* obj, u32 verb)
{
    gLog.push_back("verb " + std::to_string(verb) + " " + Name(obj->name));
    return 1;
}

void Install()
{
    sSaved = gScriptCalls;
    gLog.clear();
    gFollowUp.clear();
    gFreeBoxes = 4;
    // Flags that a test set on a box, such as tbf_HASCHOICE, must not reach the next test.
    for (TextBox& b : sBoxes) b = {};
    gFoundObject = nullptr;
    gScriptCalls = {
        .openBox = OpenBox,
        .startFollowUp = StartFollowUp,
        .findText = FindText,
        .showQuickMessage = ShowQuickMessage,
        .playSpeech = [](const char* clip) { gLog.push_back("speech " + Name(clip)); },
        .stopSpeech = [] { gLog.push_back("stop"); },
        .beginTalk = [](const char* npc,
                        const char* partner) { gLog.push_back("begin " + Name(npc) + " " + Name(partner)); },
        .endTalk = [](const char* npc) { gLog.push_back("end " + Name(npc)); },
        .addFlashRect = AddFlashRect,
        .removeFlashRect = RemoveFlashRect,
        .findObject = FindObject,
        .activate = Activate,
        .requestToggle = [](const char* name) { gLog.push_back("request " + Name(name)); },
        .beginCutScene = [] { gLog.push_back("cut begin"); },
        .endCutScene = [] { gLog.push_back("cut end"); },
        .moveCamera =
            [](const i32 p[3], int yaw, int f1, int f2) {
                gLog.push_back("camera " + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                               std::to_string(p[2]) + " " + std::to_string(yaw) + " " + std::to_string(f1) + " " +
                               std::to_string(f2));
            },
        .moveCameraToHero =
            [](int f1, int f2) { gLog.push_back("camera hero " + std::to_string(f1) + " " + std::to_string(f2)); },
        .requestMapChange =
            [](int region, int map, int entry, int extra) {
                gLog.push_back("travel " + std::to_string(region) + " " + std::to_string(map) + " " +
                               std::to_string(entry) + " " + std::to_string(extra));
            },
    };
}

void Restore() { gScriptCalls = sSaved; }

std::vector<std::string> Take()
{
    std::vector<std::string> lines;
    // The swap leaves gLog empty, so a line is handed over only once.
    lines.swap(gLog);
    return lines;
}

// --- the test region ----------------------------------------------------------------------

static u8 sState[16];

// The scene is a chain in which a step queues or arms the next one. On a yes it runs 0, 1, 2, 3,
// 4: the end of the greeting calls 1, the timer calls 2 a second later, the question calls 3, and
// a timer without delay calls 4. On a no the question calls -3 and the chain stops.
void RegionSequence(int step)
{
    gRegionLog.push_back("step " + std::to_string(step));
    switch (step) {
    case 0: scr_QueueConversation("TR_HELLO", RegionSequence, 1); break;
    case 1: tim_Add(RegionSequence, 1000, 2); break;
    case 2: scr_QueueConversation("TR_ASK", RegionSequence, -3); break;
    case 3: tim_Add(RegionSequence, 0, 4); break;   // yes
    case -3: sState[0] = 2; break;                  // no: the scene ends at once
    case 4: sState[0] = 1; break;                   // the scene is over
    default: break;
    }
}

void InstallRegion()
{
    // Slot 0 serves region number 1, so gRegionNumber must be 1 for the library to reach these
    // handlers.
    sSavedRegion = gRegionHandlers[0];
    gRegionLog.clear();
    memset(sState, 0, sizeof sState);
    gRegionHandlers[0] = {
        .Update = [] { gRegionLog.push_back("update"); },
        .GetStateBlock =
            [](void** block, u32* length) {
                *block = sState;
                *length = sizeof sState;
            },
        .HandleWalkIn =
            [](const char* name) {
                gRegionLog.push_back("walkin " + Name(name));
                // The scene starts only while the first state byte is 0. Step 4 leaves 1 there and
                // step -3 leaves 2, so a finished scene does not start again until InstallRegion
                // zeroes the block.
                if (strcmp(name, "W_SCENE") == 0 && sState[0] == 0) RegionSequence(0);
            },
        .HandleAction = [](const char* name) { gRegionLog.push_back("action " + Name(name)); },
        .HandleTalk = [](const char* name) { gRegionLog.push_back("talk " + Name(name)); },
        .EnterMap = nullptr,
        .StoreMapState = nullptr,
        .CreateBoss = nullptr,
        .CreateCreature = nullptr,
        .GetCreatureTable = nullptr,
        .ResetState = nullptr,
        .GetObjectTable = nullptr,
        .GetNpcTable = nullptr,
    };
}

void RemoveRegion() { gRegionHandlers[0] = sSavedRegion; }

// --- the trigger zones' neighbours --------------------------------------------------------

int gDoorOpen;
const char* gLockKey;
int gItemCount;
std::vector<std::string> gStars;
GameObject* gStar;
static TriggerCalls sSavedTrigger;

static std::string Point(const i32 p[3])
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

void InstallTrigger()
{
    // Only the trigger fakes' own state is reset below; gLog is shared with the script fakes and
    // is emptied by Install or Take.
    sSavedTrigger = gTriggerCalls;
    gDoorOpen = 0;
    gLockKey = nullptr;
    gItemCount = 0;
    gStars.clear();
    gStar = nullptr;
    gTriggerCalls = {
        .toggleAll = [](const char* n) { gLog.push_back("toggleall " + Name(n)); },
        .requestOpen = [](const char* n) { gLog.push_back("reqopen " + Name(n)); },
        .requestClose = [](const char* n) { gLog.push_back("reqclose " + Name(n)); },
        .requestToggle = [](const char* n) { gLog.push_back("reqtoggle " + Name(n)); },
        .open =
            [](const char* n) {
                gLog.push_back("open " + Name(n));
                return 1;
            },
        .close =
            [](const char* n) {
                gLog.push_back("close " + Name(n));
                return 1;
            },
        .toggle =
            [](const char* n) {
                gLog.push_back("toggle " + Name(n));
                return 1;
            },
        .isDoorOpen = [](const char*) { return gDoorOpen; },
        .lockKey = [](const char*) { return gLockKey; },
        .itemCount = [](const char*) { return gItemCount; },
        .removeItem =
            [](const char* key, int n) {
                gLog.push_back("remove " + Name(key) + " " + std::to_string(n));
                return 1;
            },
        .dropItems =
            [](const char names[2][16], const i32 pos[3]) {
                // A name is a field of 16 bytes that may be full without a closing zero, so
                // strnlen bounds its length.
                gLog.push_back("drop " + std::string(names[0], strnlen(names[0], 16)) + "|" +
                               std::string(names[1], strnlen(names[1], 16)) + " " + Point(pos));
                return 1;
            },
        .applyCellPatch = [](const char* n) { gLog.push_back("patch " + Name(n)); },
        .activateRespawn = [](const TriggerZone* z) { gLog.push_back("respawn " + Name(z->name)); },
        .findStar = [](const i32 pos[3], int, int, int radius) -> GameObject* {
            gStars.push_back(Point(pos) + " " + std::to_string(radius));
            return gStar;
        },
    };
}

void RestoreTrigger() { gTriggerCalls = sSavedTrigger; }

}   // namespace fakes
