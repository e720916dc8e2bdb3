// ui/ringselect.cpp — choosing a quick-slot ring entry on a turning circle, and the dust it leaves.
#include "ui/ringselect.h"

#include "compat/win32.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "render/anim.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/items.h"
#include "ui/menu.h"
#include "ui/quickslot.h"
#include "world/object.h"

namespace {

// A quarter of a 4096-unit circle; it places the centre beside the ring's icon so that the chosen
// entry comes to rest on the icon itself.
constexpr i32 OPENING_ANGLE = 1024;
// One entry's worth of pending turn whatever the entry count, as Turn() divides by owned when it
// moves the angle.
constexpr i32 TURN = 4096;
constexpr int MOUSE_STEP = 32;

POINT sSavedCursor;
// Pointer travel not yet spent on steps; remainders below MOUSE_STEP carry over to later frames.
i32 sMouse[2];
i16 sLastMouse[2];

// Per-mille of screen width, from 57 for one entry to 87 for eight, scaled by the expansion: at
// width 640, one full-grown entry gives 36 pixels.
i32 Radius(const QuickSlotRing* r)
{
    i32 full = ((r->owned * 30 - 30) / 7 + 57) * gScreenWidth / 1000;
    return full * gRingSelection.expansion / 4096;
}

// Needs owned above zero. Choice 0 gives 4096, which callers mask to 0.
i32 RestAngle(const QuickSlotRing* r) { return 4096 - gRingSelection.chosen * 4096 / r->owned; }

// One step of the chosen index; the pending turn of the other way is used up first.
void Step(int dir)   // 0 towards the next entry, 1 towards the previous one
{
    RingSelection& s = gRingSelection;
    int n = s.ring->owned;
    s.chosen = dir == 0 ? (s.chosen + 1) % n : (s.chosen + n - 1) % n;
    i32& other = s.pending[1 - dir];
    i32 add = TURN;
    // With 1000 left the other way, 3096 of that turn is already made, so 3096 is queued back.
    // With 6000 left, it drops to 1904 and nothing is added.
    if (other > 0) {
        other -= TURN;
        if (other < 0)
            add = -other, other = 0;
        else
            add = 0;
    }
    s.pending[dir] += add;
    inv_PlayMenuSound("MENU_CYC_TURN");
}

void Turn()
{
    RingSelection& s = gRingSelection;
    QuickSlotRing* r = s.ring;
    bool any = false;
    for (int d = 0; d < 2; d++) {
        if (s.pending[d] <= 0) continue;
        any = true;
        // A fifth of what remains, so the turn eases out, with a floor of 800 so that it ends. For
        // 4096 pending, four entries and a frame step of 4096, speed is 819 and the angle moves
        // 204.
        i32 speed = s.pending[d] / 5 > 800 ? s.pending[d] / 5 : 800;
        i32 move = i32(i64(speed) / r->owned * gFrameStep / 4096);
        // The next entry's resting angle is smaller: turning towards it lowers the ring angle.
        r->angle = i16((r->angle + (d == 0 ? -move : move)) & 4095);
        s.pending[d] -= i32(i64(speed) * gFrameStep / 4096);
        if (s.pending[d] < 0) s.pending[d] = 0;
    }
    // Division rounds and the last move may overshoot, so once nothing is pending the angle snaps
    // to its exact rest.
    if (!any) r->angle = i16(RestAngle(r) & 4095);
}

void DrawEntries()
{
    RingSelection& s = gRingSelection;
    QuickSlotRing* r = s.ring;
    for (int i = 0; i < r->owned && i < QUICK_SLOT_ENTRIES; i++) {
        i16& b = s.brightness[i];
        int d = gFrameStep / 256;
        b = i16(i == s.chosen ? b + d : b - d);
        b = i16(b < 192 ? 192 : b > 255 ? 255 : b);
        // At brightness 192 the second term is zero and grey stays 96; at 255 it swings between
        // 127 and 251. Only entries brighter than the floor pulse, and the result fits a colour
        // byte.
        int grey = b / 2 + (ang_Sin(gMenuCursorPhase) + 4096) * (b / 2 - 96) / 2048;
        s.bob[i] = i16(s.bob[i] + gFrameStep * 27 / 2048);
        int x, y;
        inv_RingEntryPos(i, &x, &y);
        y += ang_Sin(s.bob[i]) * 2 / 4096;
        u32 c = u32(grey) | u32(grey) << 8 | u32(grey) << 16;
        inv_DrawIconScaled(r->icons[i], x, y, 4, 256, c, 0x2);   // over a dark square
    }
}

}   // namespace

void inv_RingEntryPos(int i, int* x, int* y)
{
    const QuickSlotRing* r = gRingSelection.ring;
    if (!r || r->owned <= 0) {
        *x = *y = 0;
        return;
    }
    i32 rad = Radius(r);
    i32 cx = r->x + rad * ang_Sin(OPENING_ANGLE) / 4096, cy = r->y + rad * ang_Cos(OPENING_ANGLE) / 4096;
    // For the chosen entry the index term cancels the rest angle, leaving minus a quarter turn: x
    // is then cx - rad, back at the ring's own x and y.
    i32 a = i * 4096 / r->owned - OPENING_ANGLE + r->angle;
    *x = cx + ang_Sin(a) * rad / 4096;
    *y = cy - ang_Cos(a) * rad / 4096;
}

int inv_StartRingSelection(const char* ringName)
{
    // The rebuild comes first, since owned and current are read from its result; an empty ring
    // returns 0 before cursor or settings are touched.
    QuickSlotRing* r = inv_RebuildRing(ringName);
    if (!r || r->owned <= 0) return 0;
    RingSelection& s = gRingSelection;
    s.ring = r;
    s.chosen = r->current;
    r->angle = i16(RestAngle(r) & 4095);
    gMenuCursorPhase = 0;
    s.selecting = 1;
    inv_PlayMenuSound("MENU_CYC_EXPAND");
    GetCursorPos(&sSavedCursor);
    gSettingsWord |= SETTINGS_SELECTING;
    sMouse[0] = sMouse[1] = 0;
    // Starting from the present position keeps earlier pointer movement from counting as steps.
    sLastMouse[0] = gMousePos[0], sLastMouse[1] = gMousePos[1];
    return 1;
}

void inv_UpdateRingSelection()
{
    RingSelection& s = gRingSelection;
    QuickSlotRing* r = s.ring;
    if (!s.selecting || !r) return;
    s.expansion += gFrameStep * 800 / 4096;
    if (s.expansion > 4096) s.expansion = 4096;
    // Drawn before input is handled, because confirming or cancelling clears the ring pointer that
    // drawing relies on.
    DrawEntries();
    u32 input = gInputWord & 0xFFFF;
    // Cancels only when spell comes without jump or action; with either of them the confirm below
    // wins. The ring's current entry is left as it was.
    if ((input & (in_SPELL | in_JUMP | in_ACTION)) == in_SPELL) {
        inv_StartPixelDust();
        inv_PlayMenuSound("MENU_NEGATIVE");
        return;
    }
    if (input & (in_JUMP | in_ACTION)) {
        r->current = i16(s.chosen);
        inv_SyncSelections();
        inv_StartPixelDust();
        inv_PlayMenuSound("MENU_POSITIVE");
        return;
    }
    int before = s.chosen;
    // With a single entry a step would keep the same choice yet queue a full revolution.
    if (r->owned > 1) {
        if (gSettingsWord & 0x2) {
            sMouse[0] += gMousePos[0] - sLastMouse[0], sMouse[1] += gMousePos[1] - sLastMouse[1];
            sLastMouse[0] = gMousePos[0], sLastMouse[1] = gMousePos[1];
            // A move of 70 pixels makes two steps and leaves 6 for later.
            for (; sMouse[0] >= MOUSE_STEP; sMouse[0] -= MOUSE_STEP) Step(1);
            for (; sMouse[0] <= -MOUSE_STEP; sMouse[0] += MOUSE_STEP) Step(0);
            for (; sMouse[1] >= MOUSE_STEP; sMouse[1] -= MOUSE_STEP) Step(0);
            for (; sMouse[1] <= -MOUSE_STEP; sMouse[1] += MOUSE_STEP) Step(1);
        }
        if (input & (in_LEFT | in_DOWN)) Step(0);
        if (input & (in_RIGHT | in_UP)) Step(1);
    }
    Turn();
    if (s.chosen != before) inv_UpdateDescription();
}

// Closes the selection for both confirm and cancel, undoing the cursor and settings changes made
// at the start; each entry not chosen leaves one dust sprite.
void inv_StartPixelDust()
{
    RingSelection& s = gRingSelection;
    SetCursorPos(sSavedCursor.x, sSavedCursor.y);
    gSettingsWord &= ~SETTINGS_SELECTING;
    QuickSlotRing* r = s.ring;
    int set = anm_FindSet("PIXELDUST");
    int anim = set >= 0 ? anm_FindAnim(set, "PIXELDUST") : -1;
    for (int i = 0; r && i < r->owned && i < QUICK_SLOT_ENTRIES; i++) {
        if (i == s.chosen) continue;
        GameObject* o = inv_AllocMenuSprite();
        // Without a free sprite this entry just leaves no dust; the selection still closes.
        if (!o) continue;
        int x, y;
        inv_RingEntryPos(i, &x, &y);
        // A screen sprite: its place in the screen fields, y also kept in sixteenths of a pixel.
        o->kind = okd_SPRITE;
        o->flagsA |= ofa_WALKING | ofa_LIGHTMODE | ofa_SEMI;
        o->flagsB |= ofb_STATIC;
        o->blend = 1;   // added to what lies below: the dust fades out with its colour
        o->pos[0] = x, o->pos[1] = y * 16, o->pos[2] = 0;
        o->screen[0] = i16(x), o->screen[1] = i16(y), o->screen[2] = 0;
        SpriteAnimState& a = o->visual.sprite.anim;
        a.set = i8(set), a.anim = i8(anim), a.shownAnim = i8(anim);
        int frames = anim >= 0 ? anm_SetAnims(&gAnimSets[set])[anim].frameCount : 1;
        a.frame = i8(mth_Rand() % (frames > 0 ? frames : 1));
        a.timer = 0;
        a.speed = i16(32 + mth_Rand() % 16);
        o->scale[0] = o->scale[1] = o->scale[2] = u16(300 + mth_Rand() % 128);
        o->depthBias = i16(8 - s.brightness[i] / 64);
        // Matches the colours below: inv_PixelDustBehaviour derives 1024 / 16 = 64 and 1024 / 8 =
        // 128 from it.
        o->stepTimer = 1024;
        o->colour[0] = o->colour[1] = 64, o->colour[2] = 128;
        o->behave = inv_PixelDustBehaviour;
    }
    s.selecting = 0;
    // Cleared only after the loop, as inv_RingEntryPos reads the ring from here.
    s.ring = nullptr;
}

void inv_PixelDustBehaviour(GameObject* obj)
{
    // Loses 64 per frame at a frame step of 4096, so the dust reaches black after 16 frames and is
    // flagged for removal on the next.
    obj->stepTimer = i16(obj->stepTimer - gFrameStep * 64 / 4096);
    int t = obj->stepTimer;
    if (t < 0) {
        obj->flagsA |= ofa_REMOVED;
        return;
    }
    obj->colour[0] = obj->colour[1] = u8(t / 16), obj->colour[2] = u8(t / 8 > 255 ? 255 : t / 8);
    // In sixteenths of a pixel: 64 adds 4 pixels to the screen y per frame at a step of 4096, and
    // shorter frames keep their fraction.
    obj->pos[1] += gFrameStep * 64 / 4096;
    obj->screen[1] = i16(obj->pos[1] >> 4);
}
