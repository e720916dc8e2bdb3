// tests/support/scripted_player.cpp — the input word of each frame chosen from the game's state:
// the eight walk directions relative to the follow camera, the action key tapped.
#include "tests/support/scripted_player.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "compat/win32.h"
#include "foundation/units.h"
#include "hero/commands.h"
#include "hero/hero.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/mainloop.h"
#include "shell/recorder.h"
#include "tests/support/layout_check.h"
#include "ui/items.h"
#include "ui/menu.h"
#include "ui/textbox.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

PlayerLog gPlayerLog;

namespace {

u32 sHeld;
TextBox* (*sOpenBox)(const char*, const char*, u8*);
TextBox* (*sStartFollowUp)(u8*, char*);

void NoteKey(const char* key)
{
    gPlayerLog.boxes.push_back(key ? key : "");
    if (key && !gScriptCalls.findText(key)) gPlayerLog.missing.push_back(key);
}

TextBox* NotingOpenBox(const char* style, const char* key, u8* result)
{
    NoteKey(key);
    return sOpenBox(style, key, result);
}

// The box an answer leads on to.
TextBox* NotingFollowUp(u8* result, char* keyOut)
{
    TextBox* box = sStartFollowUp(result, keyOut);
    if (box && keyOut) NoteKey(keyOut);
    return box;
}

// A hint list's text as the menu's help box shows it.
void NoteHint()
{
    static const char* shown;
    if (gTutorialKey && gTutorialKey != shown) NoteKey(gTutorialKey);
    shown = gTutorialKey;
}

void NoteMap()
{
    const int here = gRegionNumber * 100 + gMapNumber;
    if (gPlayerLog.maps.empty() || gPlayerLog.maps.back() != here) gPlayerLog.maps.push_back(here);
}

bool Busy() { return (gGameMode & (mode_CONVERSATION | mode_TUTORIAL | mode_LEVELUP)) != 0; }

// The level-up screen: the points go one by one onto the bar the cursor stands on, down to the
// next bar when that takes no more; with none left the menu key closes the screen.
void LevelUpKey(int i)
{
    static i32 before = -1;
    if (i % 4 != 0) return tst_PlayerFrame(0);
    if (gLevelUpFreePoints == 0) {
        before = -1;
        return tst_PlayerFrame(in_INVENTORY);
    }
    const bool taken = gLevelUpFreePoints != before;
    before = taken ? gLevelUpFreePoints : -1;
    tst_PlayerFrame(taken ? in_RIGHT : in_DOWN);
}

constexpr u16 kAsks = tbf_HASCHOICE | tbf_CHOICEBOX | tbf_ASKING;

// A box asks a question (or shows one of the flags): the player answers it himself.
bool Question(u16 flags)
{
    for (const TextBox& b : gDlg.boxes)
        if ((b.flags & tbf_INUSE) && !(b.flags & tbf_CLOSING) && (b.flags & flags)) return true;
    return false;
}

// Play goes on: the hero walks and no script holds the screen.
bool Playing() { return gGameMode == mode_PLAY && gCutSceneKind == cam_CUT_NONE && gHeroObject; }

i32 Distance(i32 x, i32 z)
{
    const i64 dx = x - gHeroObject->pos[0], dz = z - gHeroObject->pos[2];
    i64 d = std::llabs(dx) > std::llabs(dz) ? std::llabs(dx) + std::llabs(dz) / 2 : std::llabs(dz) + std::llabs(dx) / 2;
    return i32(d);
}

// The walk keys whose direction on screen lies nearest the world heading, `turn` added.
u32 Steer(i32 x, i32 z, int turn)
{
    const i32 to[3] = { x, gHeroObject->pos[1], z };
    const int heading = (ai_GetHeading(gHeroObject->pos, to) + turn) & 4095;
    // A key's table heading is the world heading plus the camera heading.
    const int table = (heading + gHeroCameraHeading) & 4095;
    static const struct {
        int heading;
        u32 keys;
    } kKeys[] = { { 0, in_UP },      { 512, in_UP | in_RIGHT },   { 1024, in_RIGHT }, { 1536, in_DOWN | in_RIGHT },
                  { 2048, in_DOWN }, { 2560, in_DOWN | in_LEFT }, { 3072, in_LEFT },  { 3584, in_UP | in_LEFT } };
    u32 best = in_UP;
    int bestError = 4096;
    for (const auto& k : kKeys) {
        int e = std::abs(((table - k.heading + 6144) & 4095) - 2048);
        if (e < bestError) bestError = e, best = k.keys;
    }
    return best;
}

}   // namespace

void tst_PlayerBegin()
{
    gRecCount = REC_MAX_WORDS;
    rec_SetFlags(0);
    sHeld = 0;
    gPlayerLog = {};
    sOpenBox = gScriptCalls.openBox;
    gScriptCalls.openBox = NotingOpenBox;
    sStartFollowUp = gScriptCalls.startFollowUp;
    gScriptCalls.startFollowUp = NotingFollowUp;
}

void tst_PlayerFrame(u32 held)
{
    if (gRecPosition < REC_MAX_WORDS) gRecBuffer[gRecPosition] = (held & 0xFFFF) | ((sHeld & ~held & 0xFFFF) << 16);
    sHeld = held;
    app_RunFrame();
    gPlayerLog.frames++;
    NoteMap();
    NoteHint();
    tst_CheckLayout(gTutorialKey                      ? "hint"
                    : (gGameMode & mode_CONVERSATION) ? "conversation"
                                                      : "play",
                    gPlayerLog.layout);
}

bool tst_PlayerWaitFor(const std::function<bool()>& done, int frames)
{
    for (int i = 0; i < frames; i++) {
        if (done()) return true;
        tst_PlayerFrame(0);
    }
    return done();
}

bool tst_PlayerSettle(int frames, const std::function<void()>& watch)
{
    int calm = 0;
    for (int i = 0; i < frames; i++) {
        if (Question(kAsks)) return true;
        if (gGameMode & mode_LEVELUP) {
            calm = 0;
            LevelUpKey(i);
        } else if (Busy()) {
            calm = 0;
            tst_PlayerFrame(i % 8 == 0 ? in_ACTION : 0);
        } else {
            calm = Playing() && gConversationQueue.count == 0 ? calm + 1 : 0;
            if (calm >= 45) return true;
            tst_PlayerFrame(0);
        }
        if (watch) watch();
    }
    return false;
}

bool tst_PlayerWalkTo(i32 x, i32 z, i32 within, int frames)
{
    const int map = gMapNumber;
    i32 best = 1 << 30;
    int stuck = 0, dodge = 0, dodgeTurn = 1024;
    for (int i = 0; i < frames; i++) {
        if (!gHeroObject || gMapNumber != map) return true;
        // Whatever the way brings up (a help text, a tutorial spot) is seen through, then on.
        if (Busy() || gCutSceneKind != cam_CUT_NONE) {
            if (!tst_PlayerSettle(frames - i)) return false;
            if (gMapNumber != map || Question(kAsks)) return true;
            best = 1 << 30;
            continue;
        }
        const i32 d = Distance(x, z);
        if (d <= within) {
            tst_PlayerFrame(0);
            return true;
        }
        // No nearer for a second: side-step round whatever holds the hero, then try again.
        if (d < best - 64) {
            best = d;
            stuck = 0;
        } else if (++stuck > 30 && dodge == 0) {
            dodge = 20;
            dodgeTurn = -dodgeTurn;
            stuck = 0;
            best = 1 << 30;
        }
        const u32 keys = Steer(x, z, dodge > 0 ? dodgeTurn : 0);
        if (dodge > 0) dodge--;
        tst_PlayerFrame(keys);
    }
    return false;
}

// The keys held for one frame, then released.
static void Tap(u32 keys)
{
    tst_PlayerFrame(keys);
    tst_PlayerFrame(0);
}

bool tst_PlayerTalkTo(const char* name, int frames)
{
    GameObject* o = obj_FindByName(name, 0);
    if (!o) return false;
    const i32 x = o->pos[0], z = o->pos[2];
    if (!tst_PlayerWalkTo(x, z, 2560, frames)) return false;
    const size_t before = gPlayerLog.boxes.size();
    Tap(Steer(x, z, 0));   // faces it with one short step
    Tap(in_ACTION);
    // A talk that begins with a cut-scene shows its box only later.
    return tst_PlayerWaitFor(
        [&] { return gPlayerLog.boxes.size() > before || Busy() || gCutSceneKind != cam_CUT_NONE; }, 30);
}

static bool ZoneMiddle(const char* name, i32* x, i32* z)
{
    const TriggerZone* zone = trg_FindZone(name);
    if (!zone) return false;
    *x = i32((i64(zone->min[0]) + zone->max[0]) / 2);
    *z = i32((i64(zone->min[2]) + zone->max[2]) / 2);
    return true;
}

bool tst_PlayerUseZone(const char* name, int frames) { return tst_PlayerUseZoneWhen(name, nullptr, frames); }

bool tst_PlayerUseZoneWhen(const char* name, const std::function<bool()>& ready, int frames)
{
    i32 x, z;
    if (!ZoneMiddle(name, &x, &z)) return false;
    // The key looks 2048 ahead of the hero: into a zone too small to hold that, from its edge,
    // facing its middle.
    const TriggerZone* zone = trg_FindZone(name);
    if (zone->max[0] - zone->min[0] < 5120 || zone->max[2] - zone->min[2] < 5120) {
        if (!tst_PlayerWalkTo(x, z, 2048 + 256, frames)) return false;
        tst_PlayerFrame(0);
        Tap(Steer(x, z, 0));
    } else if (!tst_PlayerWalkTo(x, z, 512, frames)) {
        return false;
    }
    tst_PlayerFrame(0);
    if (ready && !tst_PlayerWaitFor(ready, frames)) return false;
    Tap(in_ACTION);
    return true;
}

bool tst_PlayerWalkInto(const char* name, int frames)
{
    i32 x, z;
    return ZoneMiddle(name, &x, &z) && tst_PlayerWalkTo(x, z, 512, frames);
}

bool tst_PlayerWaitForMap(int region, int map, int frames)
{
    return tst_PlayerWaitFor(
        [&] { return gRegionNumber == region && gMapNumber == map && (gGameMode & mode_PLAY) && gHeroObject; }, frames);
}

bool tst_PlayerAnswer(int answer, int frames)
{
    if (!tst_PlayerWaitFor([] { return Question(tbf_ASKING); }, frames)) return false;
    Tap(answer ? in_RIGHT : in_LEFT);
    Tap(in_ACTION);
    return tst_PlayerWaitFor([] { return !Question(kAsks); }, frames);
}

// Goes up to whatever `target` names until within `reach` of it (its radius added when `near`),
// backing off when nearer than `nearest`, then faces it and presses the action key every `every`
// frames, until it names nothing or a box asks a question (true), or the frames ran out.
static bool Attack(const std::function<GameObject*()>& target, i32 reach, bool near, int every, int frames,
                   i32 nearest = 0)
{
    for (int i = 0; i < frames; i++) {
        GameObject* foe = target();
        if (!foe) return true;
        if (!gHeroObject) return false;
        if (Busy() || gCutSceneKind != cam_CUT_NONE) {
            if (!tst_PlayerSettle(frames - i)) return false;
            if (Question(kAsks)) return true;
            continue;
        }
        const i32 x = foe->pos[0], z = foe->pos[2];
        if (Distance(x, z) > reach + (near ? foe->radius : 0)) {
            tst_PlayerFrame(Steer(x, z, 0));
            continue;
        }
        if (Distance(x, z) < nearest) {
            tst_PlayerFrame(Steer(x, z, 2048));
            continue;
        }
        const int phase = i % every;
        tst_PlayerFrame(phase == 0 ? Steer(x, z, 0) : phase == 2 ? in_ACTION : 0);
    }
    return false;
}

// A blade's blow lands a little over a cell ahead: it strikes from there.
bool tst_PlayerStrike(const std::function<GameObject*()>& target, int frames)
{
    return Attack(target, 2048 + 410, true, 4, frames);
}

// Steps the quick key's ring on until the gear byte holds `want`.
static bool Choose(u32 key, const u8& gear, u8 want)
{
    for (int i = 0; i < 9 && gear != want; i++) {
        app_WindowProc(nullptr, WM_KEYDOWN, key, 0);
        tst_PlayerFrame(0);
    }
    return gear == want;
}

bool tst_PlayerWield(u8 weapon) { return Choose(VK_F1, gHeroGear.weapon, weapon); }

bool tst_PlayerTakeTool(u8 tool) { return Choose(VK_F4, gHeroGear.tool, tool); }

bool tst_PlayerTakeSpell(u8 spell) { return Choose(VK_F2, gHeroGear.spell, spell); }

// An arrow finds a creature near the line it is shot along: near enough, it faces it and shoots.
bool tst_PlayerShoot(const std::function<GameObject*()>& target, int frames)
{
    constexpr u8 kBow = 6;
    return tst_PlayerWield(kBow) && Attack(target, 8192, false, 6, frames);
}

bool tst_PlayerShootFrom(const std::function<GameObject*()>& target, i32 nearest, i32 farthest, int frames)
{
    constexpr u8 kBow = 6;
    return tst_PlayerWield(kBow) && Attack(target, farthest, false, 6, frames, nearest);
}

bool tst_PlayerBomb(const char* name, const std::function<bool()>& done, int frames)
{
    constexpr u8 kBomb = 1;   // the first tool
    if (!Choose(VK_F4, gHeroGear.tool, kBomb)) return false;
    for (int round = 0; round < 4 && !done(); round++) {
        GameObject* o = obj_FindByName(name, 0);
        if (!o || !tst_PlayerWalkTo(o->pos[0], o->pos[2], 3072, frames)) return false;
        tst_PlayerFrame(0);
        Tap(Steer(o->pos[0], o->pos[2], 0));
        Tap(in_TOOL);
        tst_PlayerWaitFor(done, 150);
    }
    return done();
}

u32 tst_PlayerKeysTowards(i32 x, i32 z) { return gHeroObject ? Steer(x, z, 0) : 0; }

// --- crates ---------------------------------------------------------------------------------

static GameObject* CrateNear(i32 x, i32 z)
{
    GameObject* best = nullptr;
    i64 bestD = i64(1) << 40;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (!(o->typeMask & otm_DRAGGABLE)) continue;
        const i64 d = std::llabs(i64(o->pos[0]) - x) + std::llabs(i64(o->pos[2]) - z);
        if (d < bestD) best = o, bestD = d;
    }
    return best;
}

bool tst_PlayerPushCrate(i32 x0, i32 z0, i32 x, i32 z, int frames)
{
    constexpr i32 kCell = 2048;
    GameObject* crate = CrateNear(x0, z0);
    if (!crate) return false;
    const bool alongX = std::abs(x - crate->pos[0]) >= std::abs(z - crate->pos[2]);
    const i32 ux = alongX ? (x > crate->pos[0] ? 1 : -1) : 0, uz = alongX ? 0 : (z > crate->pos[2] ? 1 : -1);
    // Behind it, a little over a cell off: the key takes hold of what lies a cell ahead.
    if (!tst_PlayerWalkTo(crate->pos[0] - ux * (kCell + 512), crate->pos[2] - uz * (kCell + 512), 256, frames))
        return false;
    tst_PlayerFrame(0);
    Tap(Steer(crate->pos[0], crate->pos[2], 0));
    // The push key held while more than the step under way is left; the hold let go during the last
    // step, so that the press the hero keeps a moment longer finds him still holding on.
    for (int i = 0; i < frames; i++) {
        const i32 left = alongX ? std::abs(x - crate->pos[0]) : std::abs(z - crate->pos[2]);
        if (left == 0) break;
        tst_PlayerFrame(left >= kCell ? in_ACTION | Steer(x, z, 0) : 0);
    }
    tst_PlayerFrame(0);
    tst_PlayerWaitFor([] { return !(gHeroObject->flagsB & hfb_GRAB); }, 60);
    return crate->pos[0] == x && crate->pos[2] == z && !(gHeroObject->flagsB & hfb_GRAB);
}

bool tst_PlayerBuy(int buys, int frames)
{
    constexpr int kGoodsGrid = 2;
    if (!tst_PlayerWaitFor([] { return (gGameMode & mode_TRADER) && gMenuSlide == MENU_SLIDE_OPEN; }, frames))
        return false;
    for (int i = 0; i < 4 && gMenu.gridMode != kGoodsGrid; i++) Tap(in_LEFT);
    if (gMenu.gridMode != kGoodsGrid) return false;
    for (int i = 0; i < buys; i++) Tap(in_ACTION);
    Tap(in_INVENTORY);
    return tst_PlayerWaitFor([] { return Playing() && !Busy(); }, frames);
}

// --- a shot at a point ---------------------------------------------------------------------

// How far the nearest walk key's heading lies from the way to x, z, signed, and that key.
static int KeyError(i32 x, i32 z, u32* keys)
{
    const i32 to[3] = { x, gHeroObject->pos[1], z };
    const int table = (ai_GetHeading(gHeroObject->pos, to) + gHeroCameraHeading) & 4095;
    const int sector = ((table + 256) >> 9) & 7;
    static const u32 kKeys[8] = { in_UP,   in_UP | in_RIGHT,   in_RIGHT, in_DOWN | in_RIGHT,
                                  in_DOWN, in_DOWN | in_LEFT, in_LEFT,  in_UP | in_LEFT };
    *keys = kKeys[sector];
    return ((table - sector * 512 + 6144) & 4095) - 2048;
}

bool tst_PlayerAim(i32 x, i32 z)
{
    constexpr int kStraight = 12;   // under a degree
    if (!gHeroObject) return false;
    u32 turn = in_CAML, keys = 0;
    int before = std::abs(KeyError(x, z, &keys));
    for (int i = 0; i < 600 && std::abs(KeyError(x, z, &keys)) > kStraight; i++) {
        tst_PlayerFrame(i % 2 ? 0 : turn);
        const int now = std::abs(KeyError(x, z, &keys));
        if (i % 2 && now > before + 4) turn = turn == in_CAML ? in_CAMR : in_CAML;
        before = now;
    }
    // The camera's turn runs on a little after the key.
    for (int i = 0; i < 30 && std::abs(KeyError(x, z, &keys)) <= kStraight; i++) tst_PlayerFrame(0);
    KeyError(x, z, &keys);
    Tap(keys);
    return std::abs(KeyError(x, z, &keys)) <= 2 * kStraight;
}

bool tst_PlayerShootAt(i32 x, i32 z, i32 reach, const std::function<bool()>& done, int frames)
{
    constexpr u8 kBow = 6;
    if (!tst_PlayerWield(kBow)) return false;
    for (int round = 0; round < 8 && !done(); round++) {
        if (!tst_PlayerWalkTo(x, z, reach, frames) || !gHeroObject) return false;
        tst_PlayerAim(x, z);
        Tap(in_ACTION);
        tst_PlayerWaitFor(done, 90);
    }
    return done();
}

// --- items from the menu ----------------------------------------------------------------------

bool tst_PlayerUseItem(const char* item, int frames)
{
    constexpr int kColumns = 3;
    int cell = -1;
    for (int i = 0; i < INVENTORY_GRID_SIZE && cell < 0; i++)
        if (gInventoryGrid[i] && std::strcmp(gInventoryGrid[i]->key, item) == 0) cell = i;
    if (cell < 0 || !tst_PlayerWaitFor([] { return Playing() && !Busy(); }, frames)) return false;
    Tap(in_INVENTORY);
    if (!tst_PlayerWaitFor([] { return (gGameMode & mode_MENU) && gMenuSlide == MENU_SLIDE_OPEN; }, frames))
        return false;
    // The buttons right of the grid lead back into it leftwards, the rings and bars rightwards.
    for (int i = 0; i < 8 && gMenu.gridMode != 1; i++)
        Tap(std::strncmp(gMenu.field->name, "IS_", 3) == 0 ? in_LEFT : in_RIGHT);
    if (gMenu.gridMode != 1) return false;
    while (gMenuCursor[1] != cell / kColumns) Tap(gMenuCursor[1] < cell / kColumns ? in_DOWN : in_UP);
    while (gMenuCursor[0] != cell % kColumns) Tap(gMenuCursor[0] < cell % kColumns ? in_RIGHT : in_LEFT);
    Tap(in_ACTION);
    if (gGameMode & mode_MENU) Tap(in_INVENTORY);
    return tst_PlayerWaitFor([] { return !(gGameMode & mode_MENU); }, frames);
}

std::string tst_PlayerLastBox() { return gPlayerLog.boxes.empty() ? std::string() : gPlayerLog.boxes.back(); }

bool tst_PlayerSaw(const char* key)
{
    return std::find(gPlayerLog.boxes.begin(), gPlayerLog.boxes.end(), key) != gPlayerLog.boxes.end();
}

// --- jumps ------------------------------------------------------------------------------------

// The frames he still flies, as gravity brings him down onto the ground under him.
static int FlightLeft(const GameObject* h)
{
    i32 y = h->pos[1], fall = h->fallSpeed;
    int n = 0;
    for (; y > h->ground && n < 600; n++) {
        fall += frm_Scale(h->gravity);
        y -= frm_Scale(fall >> 4);
    }
    return n;
}

bool tst_PlayerJumpTo(i32 x, i32 z, int frames)
{
    if (!gHeroObject || !tst_PlayerWaitFor([] { return Playing() && !Busy(); }, frames)) return false;
    // He takes off standing and keeps in the air the speed the walk key gives him: the key goes
    // down once the flight left would carry him no farther than x, z.
    tst_PlayerAim(x, z);
    const u32 keys = Steer(x, z, 0);
    tst_PlayerFrame(in_JUMP);
    bool steering = false;
    for (int i = 0; i < frames; i++) {
        const GameObject* h = gHeroObject;
        if (!h) return false;
        if (h->fallSpeed == 0 && h->pos[1] == h->ground && h->state != hst_JUMP && h->state != hst_FALL) return true;
        const i32 stride = frm_Scale(h->speed > 0 ? h->speed : 256);
        steering = steering || Distance(x, z) >= stride * (FlightLeft(h) + 1) - stride / 2;
        tst_PlayerFrame(steering ? keys : 0);
    }
    return false;
}
