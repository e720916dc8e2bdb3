// The script command library: the conversation queue and its tick, the tutorial, travel, showing
// and hiding objects by name, the show-object cut-scenes and the bomb tick.
#include "world/script.h"

#include <climits>
#include <cstring>

#include "audio/sound.h"
#include "audio/speech.h"
#include "hero/hero.h"
#include "regions/common/region.h"
#include "render/light.h"
#include "render/model.h"
#include "render/vfx.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "ui/text.h"
#include "ui/textbox.h"
#include "ui/textupdate.h"
#include "world/camera.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

// Runs conversations, the tutorial, travel and short camera sequences for the region scripts.
// scr_Update is the tick: it steps a running tutorial, or else closes a finished box, opens the
// next queued conversation and adjusts the partner's talk pose, and then calls the region's own
// update. gConversationResult links it to the text boxes, since a value other than TEXT_BOX_OPEN
// means that the box is done. Camera sequences run beside this on four delayed calls to ViewPhase,
// which share sSequence, so only one can run at a time.
ConversationRing gConversationQueue;
// For a closed box with an end routine, 0 counts as yes and other values as no.
u8 gConversationResult;
// While this is set, scr_Update steps the tutorial and the conversation queue stands still.
const char* gTutorialKey;

// These keys never reach the queue. A row without a quickKey, such as TEXT_HP, swallows its
// message without showing anything.
const QuickMessageRule gQuickMessageRules[QUICK_MESSAGE_RULES] = {
    { .key = "TEXT_GOLD1", .quickKey = "QUICK_FOUNDGOLD", .icon = "COIN" },
    { .key = "TEXT_HP", .quickKey = nullptr, .icon = nullptr },
    { .key = "C_LEER", .quickKey = "QUICK_EMPTY", .icon = nullptr },
    { .key = "SCHRANK_LEER", .quickKey = "QUICK_EMPTY", .icon = nullptr },
};

// With gAltVoices on, PlayVoice puts "KZ_" before a key found here; other keys are played
// unchanged.
const char* const gVoiceKeys[VOICE_KEYS] = {
    "ANSGAR_1TALK",     "ANSGAR_GOBRUNNEN", "ANSGAR_GOUNCLE",   "GUARD1_GOBRUNNEN", "GUARD1_GOUNCLE",
    "GUARD1_NIGHTTALK", "OLDMAN_1TALK",     "OLDMAN_GOBRUNNEN", "OLDMAN_GOUNCLE",   "SANDEM_1TALK",
    "SANDEM_AFTERASQ",  "SANDOM_GOBRUNNEN", "TALISSA_1TALK",
};

// Entries are called without a null test, so each one must be set.
ScriptCalls gScriptCalls = {
    .openBox = dlg_OpenBox,
    .startFollowUp = dlg_StartFollowUp,
    .findText = dlg_FindText,
    .showQuickMessage = dlg_ShowQuickMessage,
    .playSpeech = spc_Play,
    .stopSpeech = spc_Stop,
    .beginTalk = npc_BeginTalk,
    .endTalk = npc_EndTalk,
    .addFlashRect = fx_AddFlashRect,
    .removeFlashRect = fx_RemoveFlashRect,
    .findObject = obj_FindByName,
    .activate = obj_Activate,
    .requestToggle = obj_RequestToggleByName,
    .beginCutScene = cam_BeginCutScene,
    .endCutScene = cam_EndCutScene,
    .moveCamera = cam_MoveTo,
    .moveCameraToHero = cam_MoveToHero,
    .requestMapChange = app_RequestMapChange,
};

// The running conversation.
static TextBox* sBox;
static GameObject* sPartner;
static StepRoutine sRoutine;
// The sign chooses the rule: from 0 up the routine runs only on a yes; below 0 it runs on both
// answers, with the sign telling them apart.
static int sArg;
static bool sAnsweredNo;   // the question was answered no: its follow-up box hands on the no
static bool sAsking;       // the open box asks a question of its own
static char sVoiceKey[VOICE_KEY_SIZE];

// The tutorial: the step now shown and its highlight.
static const TutorialStep* sTutorialStep;
static FlashRect* sHighlight;

// The one show-object sequence.
enum { seq_OBJECT, seq_REQUEST, seq_ACTION };
static struct {
    int running;
    int kind;
    GameObject* object;
    u32 verb;
    int frames;
    int yawDeg;
    i32 point[3];
    int holdMs;
    StepRoutine routine;
    int arg;
} sSequence;

// Copies at most size - 1 characters and adds the zero; a null key becomes an empty text.
static void CopyKey(char* out, int size, const char* key)
{
    if (!key) key = "";
    size_t n = strnlen(key, size_t(size - 1));
    memcpy(out, key, n);
    out[n] = 0;
}

static int SameName(const GameObject* obj, const char* name)
{
    return obj->name && name && strcmp(obj->name, name) == 0;
}

void scr_Init()
{
    gConversationQueue = {};
    sBox = nullptr;
    sPartner = nullptr;
    sRoutine = nullptr;
    sArg = 0;
    sAnsweredNo = false;
    sAsking = false;
    sVoiceKey[0] = 0;
    gConversationResult = 0;
    // Clearing running also disarms ViewPhase calls still waiting in the timer, as they return at
    // once.
    sSequence = {};
}

// The open box stays, but its closing runs no routine. Entries still in the queue keep theirs.
void scr_ClearConversationCallback() { sRoutine = nullptr; }

// The ring is never written past: a ninth conversation while eight wait is refused.
static void Enqueue(GameObject* partner, const char* key, StepRoutine routine, int arg)
{
    ConversationRing& q = gConversationQueue;
    if (q.count >= CONVERSATION_RING) return;
    ConversationEntry& e = q.entries[q.write];
    e.partner = partner;
    // The key is copied, so the caller's text may go away; the partner is kept as a pointer.
    CopyKey(e.key, CONVERSATION_KEY_SIZE, key);
    e.routine = routine;
    e.arg = arg;
    q.count++;
    q.write = (q.write + 1) % CONVERSATION_RING;
}

void scr_QueueConversation(const char* key, StepRoutine routine, int arg)
{
    for (const QuickMessageRule& rule : gQuickMessageRules) {
        if (!key || strcmp(key, rule.key) != 0) continue;
        if (rule.quickKey)
            gScriptCalls.showQuickMessage(gScriptCalls.findText(rule.quickKey),
                                          rule.icon ? ren_FindTextureRect(rule.icon) : nullptr);
        // The routine is dropped together with the message, so a script step must not hang on one
        // of these keys.
        return;
    }
    // The action object becomes the partner who takes the talk pose; scr_QueueLine passes none.
    Enqueue(trg_GetActionObject(), key, routine, arg);
}

void scr_QueueLine(const char* key) { Enqueue(nullptr, key, nullptr, 0); }

// The box closed: the end routine, then a follow-up box of the chosen answer. 1 when a follow-up opened.
static int CloseConversation()
{
    gScriptCalls.stopSpeech();
    sVoiceKey[0] = 0;
    if (sRoutine) {
        // sRoutine stays set through the call, because the closing of a follow-up box may call it
        // again.
        StepRoutine routine = sRoutine;
        if (sArg >= 0) {
            if (gConversationResult == 0) routine(sArg);
        } else if (gConversationResult == 0 && (!sAnsweredNo || sAsking)) {
            // A follow-up that asks again is answered afresh: a yes after a no is a yes.
            sAnsweredNo = false;
            // A yes turns the argument positive: queued with -5, the routine gets 5, and
            // follow-ups then use the rule for positive arguments. INT_MIN has no positive
            // counterpart and becomes INT_MAX.
            sArg = sArg == INT_MIN ? INT_MAX : -sArg;
            routine(sArg);
        } else {
            // A no stays a no when the answer's follow-up box closes without a choice of its own.
            sAnsweredNo = true;
            // A no passes the negative argument on as it is. After a no to -5, a plain follow-up
            // closing with 0 lands here again and repeats -5.
            routine(sArg);
        }
    }
    // Cleared before the follow-up opens, so that only a choice in the new box counts as its own
    // question.
    sAsking = false;
    TextBox* followUp = gScriptCalls.startFollowUp(&gConversationResult, sVoiceKey);
    sVoiceKey[VOICE_KEY_SIZE - 4] = 0;   // a follow-up key longer than a box hands on is cut
    if (followUp) {
        sBox = followUp;
        return 1;
    }
    // The partner is dropped only when no follow-up came, so the talk pose lasts through the whole
    // exchange.
    sBox = nullptr;
    sRoutine = nullptr;
    sPartner = nullptr;
    return 0;
}

static void PlayVoice()
{
    if (!sVoiceKey[0]) return;
    if (gAltVoices) {
        for (const char* key : gVoiceKeys) {
            if (strcmp(sVoiceKey, key) != 0) continue;
            // Keys are held to VOICE_KEY_SIZE - 4 characters, so the prefix and the closing zero
            // just fit.
            memmove(sVoiceKey + 3, sVoiceKey, strlen(sVoiceKey) + 1);
            memcpy(sVoiceKey, "KZ_", 3);
            break;
        }
    }
    gScriptCalls.playSpeech(sVoiceKey);
    // Emptying the key makes the voice play once, though this is called on every tick while the
    // box is open.
    sVoiceKey[0] = 0;
}

static void OpenNextConversation()
{
    ConversationRing& q = gConversationQueue;
    if (q.count <= 0) return;
    ConversationEntry& e = q.entries[q.read];
    TextBox* box = gScriptCalls.openBox("CONVERSATION", e.key, &gConversationResult);
    if (!box) return;   // every box is in use: the entry waits for the next frame
    sBox = box;
    // The entry is a reference into the ring, so its values are taken before the slot is given
    // back below.
    sRoutine = e.routine;
    sArg = e.arg;
    sAnsweredNo = false;
    sAsking = false;
    sPartner = e.partner;
    CopyKey(sVoiceKey, VOICE_KEY_SIZE - 3, e.key);
    q.count--;
    q.read = (q.read + 1) % CONVERSATION_RING;
}

// Acts only when a partner appears or disappears between the start and end of a tick. Two queued
// texts of one partner that follow each other in the same tick therefore keep the pose without a
// break.
static void UpdateTalkPose(GameObject* previous)
{
    if (!previous && sPartner) gScriptCalls.beginTalk(sPartner->name, nullptr);
    if (previous && !sPartner) {
        gScriptCalls.endTalk(previous->name);
        if (gConversationQueue.count == 0) gScriptCalls.stopSpeech();
    }
}

void scr_Update()
{
    // Taken first, because closing and opening below both change sPartner.
    GameObject* previous = sPartner;
    if (gTutorialKey) {
        scr_StepTutorial();
    } else {
        int boxOpen = 0;
        if (sBox) {
            if (gConversationResult != TEXT_BOX_OPEN) {
                boxOpen = CloseConversation();
            } else {
                // Noted while the box is still open, for CloseConversation to use once it has
                // closed.
                if (sBox->flags & tbf_HASCHOICE) sAsking = true;
                PlayVoice();
                boxOpen = 1;
            }
        }
        // A finished conversation and the next one can change over in the same tick, unless a
        // follow-up took the place.
        if (!boxOpen) OpenNextConversation();
        UpdateTalkPose(previous);
    }
    RegionHandlers* region = rgn_GetHandlers();
    // Only the region's update stops for gPauseWord; conversations go on.
    if (!gPauseWord && region && region->Update) region->Update();
}

// --- the tutorial -------------------------------------------------------------------------

static void Highlight(const TutorialStep* step)
{
    sHighlight = gScriptCalls.addFlashRect(step->x, step->y, step->width, step->height);
}

void scr_StartTutorial(const TutorialStep* steps)
{
    if (!steps || !steps->key) {
        gTutorialKey = nullptr;
        return;
    }
    gGameMode |= mode_TUTORIAL | mode_MENU;
    gScriptCalls.removeFlashRect(sHighlight);   // a tutorial started over another keeps one highlight
    // The steps are read from the caller's array, which must stay alive and end with a null key.
    sTutorialStep = steps;
    Highlight(steps);
    gTutorialKey = steps->key;
}

void scr_StepTutorial()
{
    // Each call that finds no open box moves one step on, so the box of the current step has to be
    // open before the next tick.
    if (!gTutorialKey || gConversationResult == TEXT_BOX_OPEN) return;
    gScriptCalls.removeFlashRect(sHighlight);
    sHighlight = nullptr;
    if (!sTutorialStep) return;
    sTutorialStep++;
    if (!sTutorialStep->key) {
        gGameMode &= ~(mode_TUTORIAL | mode_MENU);
        gPauseWord = 0;
        sTutorialStep = nullptr;
        gTutorialKey = nullptr;
        return;
    }
    Highlight(sTutorialStep);
    gConversationResult = 1;   // the menu puts the new text into its box and sets 255
    gTutorialKey = sTutorialStep->key;
}

// --- travel -------------------------------------------------------------------------------

void scr_TravelTo(int region, int map, int entry, int yawDeg, int camYawDeg)
{
    // Regions and maps count from 1, entries from 0. The region is checked before it indexes
    // gMapCounts.
    if (region < 1 || region > REGION_COUNT || map < 1 || map > gMapCounts[region]) return;
    if (entry < 0 || entry >= LEV_ENTRY_POINTS) return;
    // Degrees run against the engine's angle: 90 becomes -1024, which wraps to 3072. A negative
    // yaw gives -1, which leaves the hero's heading as it is on the same map.
    int heading = yawDeg >= 0 ? int((i64(-yawDeg) * 4096 / 360) & 4095) : -1;
    // A trip to another map is only requested here, and the camera heading is not passed on.
    if (region != gRegionNumber || map != gMapNumber) {
        gScriptCalls.requestMapChange(region, map, entry, heading);
        return;
    }
    if (!gHeroObject) return;
    if (heading >= 0) gHeroObject->yaw = u16(heading);
    const EntryPoint& e = gEntryPoints[entry];
    gHeroObject->pos[0] = e.x;
    gHeroObject->pos[1] = e.y;
    gHeroObject->pos[2] = e.z;
    hero_SnapCamera();
    if (camYawDeg >= 0) {
        // Written after the snap, so this heading is the one that stands.
        gHeroCameraHeading = i32(i64(-camYawDeg) * 4096 / 360);
        gHeroCameraTurn = 0;
    }
}

// --- objects by name ----------------------------------------------------------------------

GameObject* scr_FindTypedObject(const char* name, u32 typeMask)
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        // One shared bit is enough; a mask of 0 finds nothing.
        if ((o->typeMask & typeMask) && SameName(o, name)) return o;
    }
    return nullptr;
}

int scr_ShowObjects(const char* name)
{
    int shown = 0;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        // Objects already visible are skipped, so the result counts only those that changed.
        if (!SameName(o, name) || !(o->flagsA & ofa_HIDDEN)) continue;
        o->flagsA &= ~ofa_HIDDEN;
        // The light has a flag of its own, which must follow the object's; scr_HideObjects sets
        // both.
        if ((o->flagsA & ofa_LIGHT) && o->light) o->light->flags &= u16(~lgf_IGNORED);
        shown++;
    }
    return shown;
}

void scr_HideObjects(const char* name)
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (!SameName(o, name)) continue;
        o->flagsA |= ofa_HIDDEN;
        if ((o->flagsA & ofa_LIGHT) && o->light) o->light->flags |= lgf_IGNORED;
    }
}

void scr_SetWalkFlag(const char* name, int on)
{
    // Changes only the one object the lookup returns, unlike showing and hiding, which reach every
    // live object of the name.
    GameObject* obj = gScriptCalls.findObject(name, 0);
    if (!obj) return;
    if (on)
        obj->flagsB |= 0x1;
    else
        obj->flagsB &= ~0x1u;
}

// --- show-object sequences ----------------------------------------------------------------

// Where the name's field ends: only an object placement's name carries a parameter text behind
// its zero, inside the placement's name area (bytes 16..47) or, past it, inside the record.
static const char* NameFieldEnd(const char* name)
{
    if (!gLevelHeader || !gObjectPlacements) return nullptr;
    const char* first = reinterpret_cast<const char*>(gObjectPlacements);
    const char* last = first + size_t(gLevelHeader->objectCount) * sizeof(ObjectPlacement);
    // A name stored elsewhere has no record behind it, so nothing past its zero may be read.
    if (name < first || name >= last) return nullptr;
    size_t at = size_t(name - first) % sizeof(ObjectPlacement);
    const char* record = name - at;
    return record +
           (at < offsetof(ObjectPlacement, params) ? offsetof(ObjectPlacement, params) : sizeof(ObjectPlacement));
}

static int ReadNumber(const char** p, const char* end)
{
    int n = 0;
    // Once the number has six digits, further ones are skipped but not added: 1234567 reads as
    // 123456. This keeps it from overflowing. Without a digit the result is 0 and the position
    // stays.
    for (; *p < end && **p >= '0' && **p <= '9'; (*p)++) n = n < 100000 ? n * 10 + (**p - '0') : n;
    return n;
}

// The camera travel time in frames and heading in degrees behind the name's zero; 0 when none.
static int ReadViewParameters(const char* name, int* frames, int* yawDeg)
{
    const char* end = NameFieldEnd(name);
    if (!end) return 0;
    const char* p = name + strnlen(name, size_t(end - name));
    // There must be room behind the zero and a text in it. A name GATE followed by its zero and
    // 40,90 gives 40 frames and 90 degrees; a missing second number reads as 0.
    if (p + 1 >= end || p[1] == 0) return 0;
    p++;
    *frames = ReadNumber(&p, end);
    if (p < end && *p == ',') p++;
    *yawDeg = ReadNumber(&p, end);
    return 1;
}

static int FreeTimerSlots()
{
    int free = 0;
    for (const DelayedCall& c : gDelayedCalls) free += c.routine == nullptr;
    return free;
}

static void ApplyVerb(GameObject* obj, u32 verb, int request)
{
    // A request goes by the object's name and ignores the verb.
    if (request)
        gScriptCalls.requestToggle(obj->name);
    else
        gScriptCalls.activate(obj, verb);
}

static void ViewPhase(int phase)
{
    if (!sSequence.running) return;
    switch (phase) {
    case 0:
        // An action sequence has no object, so its stored point is the target.
        gScriptCalls.moveCamera(sSequence.kind == seq_ACTION ? sSequence.point : sSequence.object->pos,
                                sSequence.yawDeg, sSequence.frames, sSequence.frames);
        break;
    case 1:
        if (sSequence.kind == seq_ACTION) {
            if (sSequence.routine) sSequence.routine(sSequence.arg);
        } else {
            ApplyVerb(sSequence.object, sSequence.verb, sSequence.kind == seq_REQUEST);
        }
        break;
    case 2: gScriptCalls.moveCameraToHero(sSequence.frames, sSequence.frames); break;
    case 3:
        // From here on a new sequence may start.
        sSequence.running = 0;
        gScriptCalls.endCutScene();
        break;
    default: break;
    }
}

static int TravelTime(int frames)
{
    i64 t = i64(frames) * 1300 / 50;   // 26 ms per frame
    // 40 frames give 1040 ms. The limit of a quarter of INT_MAX leaves room for the sums of the
    // callers, which add up to twice this time and a hold time.
    return int(t > INT_MAX / 4 ? INT_MAX / 4 : t < -INT_MAX / 4 ? -INT_MAX / 4 : t);
}

static void StartView(const char* name, u32 verb, int request)
{
    // The parameters are read through the found object's own name pointer, since the caller's text
    // need not lie in a placement record.
    GameObject* obj = gScriptCalls.findObject(name, 0);
    if (!obj) return;
    int frames = 0, yawDeg = 0;
    // Without parameters, while another sequence runs, or without the four timer slots the
    // sequence needs, the verb is applied at once.
    if (!ReadViewParameters(obj->name, &frames, &yawDeg) || sSequence.running || FreeTimerSlots() < 4) {
        ApplyVerb(obj, verb, request);
        return;
    }
    sSequence = {};
    sSequence.running = 1;
    sSequence.kind = request ? seq_REQUEST : seq_OBJECT;
    // The pointer is read again when the camera leaves and when the verb is applied, so the object
    // must last until then.
    sSequence.object = obj;
    sSequence.verb = verb;
    sSequence.frames = frames;
    sSequence.yawDeg = yawDeg;
    int t1 = TravelTime(frames);
    gScriptCalls.beginCutScene();
    // With 40 frames the calls come at 300, 1840, 3340 and 4980 ms. The camera arrives at about
    // 1340, the verb follows 500 ms later, the view holds for 1500 ms, and the scene ends 600 ms
    // after the way back.
    tim_Add(ViewPhase, 300, 0);
    tim_Add(ViewPhase, t1 + 800, 1);
    tim_Add(ViewPhase, t1 + 2300, 2);
    tim_Add(ViewPhase, 2 * t1 + 2900, 3);
}

void scr_ViewOpenObject(const char* name) { StartView(name, ovb_OPEN, 0); }
void scr_ViewCloseObject(const char* name) { StartView(name, ovb_CLOSE, 0); }
void scr_ViewToggleObject(const char* name) { StartView(name, ovb_TOGGLE, 0); }
void scr_ViewRequestToggle(const char* name) { StartView(name, ovb_TOGGLE, 1); }

void scr_ViewAction(const i32 point[3], int frames, int yawDeg, int holdMs, StepRoutine routine, int arg)
{
    int t1 = TravelTime(frames);
    // Limited like the travel time, so twice the travel plus the hold stays within an int.
    holdMs = holdMs > INT_MAX / 4 ? INT_MAX / 4 : holdMs < -INT_MAX / 4 ? -INT_MAX / 4 : holdMs;
    if (!point || sSequence.running || FreeTimerSlots() < 4) {
        // The script's step still comes, without the camera.
        if (routine) tim_Add(routine, t1 + 800, arg);
        return;
    }
    sSequence = {};
    sSequence.running = 1;
    sSequence.kind = seq_ACTION;
    // Copied, because the camera first uses the point 300 ms after this returns.
    for (int i = 0; i < 3; i++) sSequence.point[i] = point[i];
    sSequence.frames = frames;
    sSequence.yawDeg = yawDeg;
    sSequence.holdMs = holdMs;
    sSequence.routine = routine;
    sSequence.arg = arg;
    gScriptCalls.beginCutScene();
    tim_Add(ViewPhase, 300, 0);
    tim_Add(ViewPhase, t1 + 800, 1);
    // The hold counts from the routine's call: 40 frames and 2000 ms give 300, 1840, 3840 and 5480
    // ms.
    tim_Add(ViewPhase, t1 + 800 + holdMs, 2);
    tim_Add(ViewPhase, 2 * t1 + 1400 + holdMs, 3);
}

// --- the rest -----------------------------------------------------------------------------

void scr_TickBomb(int msLeft)
{
    if (msLeft <= 0) return;
    // Each tick books the next one with 500 ms less: a start at 2000 sounds at once and three more
    // times, and the call with 0 ends the chain.
    tim_Add(scr_TickBomb, 500, msLeft - 500);
    snd_PlaySound(snd_FindSound("BOMBTICK"), 4096, -1, -1, sndf_2D, nullptr, nullptr);
}

void scr_GetRegionState(void** block, u32* length)
{
    *block = nullptr;
    *length = 0;
    // The outputs are already null and 0 here, which is what the caller gets when the region keeps
    // no state.
    RegionHandlers* region = rgn_GetHandlers();
    if (region && region->GetStateBlock) region->GetStateBlock(block, length);
}
