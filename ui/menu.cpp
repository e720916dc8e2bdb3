// ui/menu.cpp — the in-game menu: rings, inventory grid, buttons, help box, level-up and item use.
#include "ui/menu.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/areaspells.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "render/vfx.h"
#include "shell/frame.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/font.h"
#include "ui/items.h"
#include "ui/mapscreen.h"
#include "ui/quickslot.h"
#include "ui/ringselect.h"
#include "ui/textbox.h"
#include "ui/trader.h"
#include "world/objdraw.h"
#include "world/object.h"
#include "world/pickups.h"

// Runs the in-game menu frame by frame: a panel slides in, a cursor moves over a table of named
// fields, and keys or the mouse use items, trade, spend level-up points or open other screens.
// inv_Update drives it: it steps the slide, opens the menu or finishes closing it, and passes
// input to inv_HandleInput once the panel is fully in. The methods share gMenu, whose field and
// gridMode have to change together, and gGameMode, whose bits select the level-up and trader
// variants. Layout is stored in thousandths of the screen width, for both axes, and scaled at each
// use.
u8 gMenuCursor[2];
// Position of the slide animation, from 0 (out) to MENU_SLIDE_OPEN. Input waits for the full
// value, and FinishClosing waits for 0.
i32 gMenuSlide;
i32 gMenuSlideTarget;
// An angle that inv_Update advances and that goes back to 0 whenever the cursor moves, so the
// crystal glows restart their pulse too.
i32 gMenuCursorPhase;
i16 gMenuCursorRect[4];
// Cell picked up for a swap, or -1. It is set and cleared together with gMenu.swapping.
i32 gMenuSwapCell = -1;
// Points put into each attribute during this level-up. These are the points that may be taken
// back, so the value doesn't go below 0.
i8 gLevelUpRaised[4];
// Points each attribute can still take. Each change moves one point between this and
// gLevelUpRaised, so their sum stays what inv_StartLevelUp set.
i8 gLevelUpMayTake[4];
i32 gLevelUpFreePoints;
i32 gLevelUpTotalPoints;
// Growth of maximum hit points [0] and mana [1] that comes from the points spent, without what the
// new level itself gave.
i32 gLevelUpGains[2];
MenuState gMenu;
GameObject gMenuSprites[MENU_SPRITES];

// Each row holds name, x, y, width, height, flags and the neighbours to the left, right, up and
// down. A field naming itself as neighbour blocks that direction. Order matters: FIRST_BAR counts
// rows, and the four bars from SB_WEAPON on must stay in the order of Attribute. The row with the
// null name ends every search.
MenuField gMenuFields[MENU_FIELDS + 1] = {
    { "CS_WEAPON", 345, 216, 60, 63, 0, { "CS_WEAPON", "IS_SLOTS", "CS_WEAPON", "CS_SPELL" } },
    { "CS_SPELL", 345, 291, 60, 63, 0, { "CS_SPELL", "IS_SLOTS", "CS_WEAPON", "CS_DEFENSE" } },
    { "CS_DEFENSE", 345, 366, 60, 63, 0, { "CS_DEFENSE", "IS_SLOTS", "CS_SPELL", "CS_TOOL" } },
    { "CS_TOOL", 345, 441, 60, 63, 0, { "CS_TOOL", "IS_SLOTS", "CS_DEFENSE", "MY_POWER" } },
    { "MY_BON_XP", 74, 498, 50, 50, 0, { "MY_BON_XP", "MY_BON_HP", "CS_TOOL", "MY_BON_XP" } },
    { "MY_BON_HP", 124, 498, 50, 50, 0, { "MY_BON_XP", "MY_POWER", "CS_TOOL", "MY_BON_HP" } },
    { "MY_POWER", 174, 498, 50, 50, 0, { "MY_BON_HP", "MY_DRAIN", "CS_TOOL", "MY_POWER" } },
    { "MY_DRAIN", 224, 498, 50, 50, 0, { "MY_POWER", "IS_SLOTS", "CS_TOOL", "MY_DRAIN" } },
    { "SB_EXP", 49, 129, 254, 41, 0x1000, { "SB_EXP", "SB_EXP", "SB_EXP", "SB_WEAPON" } },
    { "SB_WEAPON", 49, 227, 254, 41, 0x1000, { "SB_WEAPON", "SB_WEAPON", "SB_EXP", "SB_SPELL" } },
    { "SB_SPELL", 49, 302, 254, 41, 0x1000, { "SB_SPELL", "SB_SPELL", "SB_WEAPON", "SB_DEFENSE" } },
    { "SB_DEFENSE", 49, 377, 254, 41, 0x1000, { "SB_DEFENSE", "SB_DEFENSE", "SB_SPELL", "SB_TOOL" } },
    { "SB_TOOL", 49, 452, 254, 41, 0x1000, { "SB_TOOL", "SB_TOOL", "SB_DEFENSE", "SB_TOOL" } },
    { "IS_SLOTS", 725, 49, 150, 450, 0x50000, { "CS_WEAPON", "IS_MAP", "IS_SLOTS", "IS_SLOTS" } },
    { "IS_MAP", 900, 49, 50, 50, 0, { "IS_SLOTS", "IS_MAP", "IS_MAP", "IS_QUESTLOG" } },
    { "IS_QUESTLOG", 900, 99, 50, 50, 0, { "IS_SLOTS", "IS_QUESTLOG", "IS_MAP", "IS_LSM" } },
    { "IS_LSM", 900, 146, 50, 50, 0, { "IS_SLOTS", "IS_LSM", "IS_QUESTLOG", "IS_LSM" } },
    { "IS_SLOTS2", 725, 49, 150, 450, 0x12000, { "IS_SLOTS3", "IS_SLOTS2", "IS_SLOTS2", "IS_SLOTS2" } },
    { "IS_SLOTS3", 188, 309, 200, 200, 0x22000, { "IS_SLOTS3", "IS_SLOTS2", "IS_SLOTS3", "IS_SLOTS3" } },
    { nullptr, 0, 0, 0, 0, 0, {} },
};

namespace {

constexpr int GRID_COLUMNS = 3, GRID_ROWS = 9, GOODS_SIDE = 4;
// Row index in gMenuFields; a row inserted before SB_WEAPON must raise it, or the bars would
// change the wrong attributes.
constexpr int FIRST_BAR = 9;   // SB_WEAPON
const char* const kRingFields[4] = { "CS_WEAPON", "CS_SPELL", "CS_DEFENSE", "CS_TOOL" };
// Runs parallel to kRingFields: entry i is the ring shown by field i.
const int kRingOfField[4] = { qsr_WEAPON, qsr_SPELL, qsr_DEFENSE, qsr_TOOL };

int FieldIndex(const MenuField* f) { return f ? int(f - gMenuFields) : -1; }
bool Is(const MenuField* f, const char* name) { return f && std::strcmp(f->name, name) == 0; }
int RingFieldIndex(const MenuField* f)
{
    for (int i = 0; i < 4; i++)
        if (Is(f, kRingFields[i])) return i;
    return -1;
}
// 1 for the inventory grid, 2 for the trader's goods, 0 for a plain field or null. It also tells
// which cursor applies: gMenuCursor for 1, gTraderCursor for 2.
int GridMode(const MenuField* f) { return !f ? 0 : (f->flags & mff_GRID) ? 1 : (f->flags & mff_GOODS) ? 2 : 0; }
u32 ScreenMode() { return gGameMode & (mode_LEVELUP | mode_TRADER); }
// The mode bits must match exactly. IS_SLOTS and IS_SLOTS2 cover the same rectangle, and this test
// is what tells them apart under the mouse.
bool FieldActive(const MenuField* f) { return (f->flags & mff_MODE) == ScreenMode(); }
// Cells count row by row: column 2 of row 4 is 2 + 4 * 3 = 14.
int Cell() { return gMenuCursor[0] + gMenuCursor[1] * GRID_COLUMNS; }

// Sets the field and its grid mode as a pair; an unknown name leaves both as they were.
void SetField(const char* name)
{
    MenuField* f = inv_FindField(name);
    if (!f) return;
    gMenu.field = f;
    gMenu.gridMode = GridMode(f);
}

void CloseToPlay()
{
    gGameMode = (gGameMode & ~mode_MENU) | mode_PLAY;
    // This flips the pause bit rather than clearing it, so the bit has to be set on entry; a
    // second call in a row would pause the world again.
    gPauseWord ^= 0x2;
}

void CapHero()
{
    if (!gHeroStats) return;
    if (gHeroObject && gHeroObject->hitPoints > u16(gHeroStats->maxHitPoints))
        gHeroObject->hitPoints = u16(gHeroStats->maxHitPoints);
    if (gHeroStats->mana > gHeroStats->maxMana) gHeroStats->mana = gHeroStats->maxMana;
}

// The torches the burning time is worth, rounded up; the time itself stays.
void SyncTorchCount()
{
    ItemCount* row = inv_FindItem("TORCH_OFF");
    if (!row) return;
    // The lit flag shares the word with the time and has to be masked off before dividing. A time
    // of 0 gives 0 torches, exactly one burn time gives 1, and one unit more gives 2.
    u32 t = gHeroItemEffect & ~TORCH_LIT;
    row->count = i32((t + TORCH_BURN_TIME - 1) / TORCH_BURN_TIME);
}

void ClearLevelUp()
{
    std::memset(gLevelUpRaised, 0, sizeof gLevelUpRaised);
    std::memset(gLevelUpMayTake, 0, sizeof gLevelUpMayTake);
    gLevelUpFreePoints = gLevelUpTotalPoints = 0;
    gLevelUpGains[0] = gLevelUpGains[1] = 0;
    gMenu.levelsGained = 0;
}

// Maps bar 0 to 3, counted from SB_WEAPON, to its attribute. It reads gHeroStats unchecked, so
// callers test that for null first.
i8* Attribute(int j)
{
    i8* a[4] = { &gHeroStats->strength, &gHeroStats->intelligence, &gHeroStats->constitution, &gHeroStats->mystic };
    return a[j];
}

void OpenMenu()
{
    gMenu.open = 1;
    // Takes the key out of this frame's input so that code running later in the frame doesn't read
    // it as a request to close.
    gInputWord &= ~in_INVENTORY;
    gMenu.help = dlg_OpenBox("INVENTORY_HELP", "DEFAULT", nullptr);
    if (gMenu.help) gMenu.help->typingSpeed = 64;
    std::snprintf(gMenu.helpKey, sizeof gMenu.helpKey, "DEFAULT");
    // Old points must go before inv_StartLevelUp, which returns early when no level is due and
    // would leave them standing.
    ClearLevelUp();
    inv_StartLevelUp();
    SyncTorchCount();
    // Comes last because a level-up may just have moved the cursor to SB_EXP, and the text has to
    // fit the final field.
    inv_UpdateDescription();
}

// Leaving the menu ends the shield and shortens the tornado unless the spell chosen is the one.
void EndUnchosenSpells()
{
    constexpr u8 SPELL_TORNADO = 3, SPELL_SHIELD = 6;
    constexpr u16 TORNADO_CUT = 360;
    if (gHeroGear.spell != SPELL_SHIELD) gShieldStrength = 0;
    // Example: a tornado with 1000 left is cut to 360 and let go of here, while one with 200 left
    // keeps both its time and its pointer.
    if (gHeroGear.spell != SPELL_TORNADO && gCurrentTornado && gCurrentTornado->life > TORNADO_CUT) {
        gCurrentTornado->life = TORNADO_CUT;
        gCurrentTornado = nullptr;
    }
}

// Called by inv_Update once the panel has slid all the way out. Clearing open makes it run once
// per closing and lets the next menu frame open afresh.
void FinishClosing()
{
    if (gMenu.help) dlg_CloseBox(gMenu.help);
    gMenu.help = nullptr;
    EndUnchosenSpells();
    gMenu.open = 0;
    // The mode bits last until now so that the slide out still counts as level-up or trader; after
    // a level-up this keeps DrawGrid from showing the inventory on the way out.
    gGameMode &= ~(mode_LEVELUP | mode_TRADER);
}

void UseItem(int cell)
{
    ItemCount* row = gInventoryGrid[cell];
    if (!row) return;   // an empty cell does nothing
    const ItemKind* kind = inv_FindKind(row->key);
    if (!kind || !(kind->flags & ikf_USABLE)) return;
    // Play mode is restored before the item acts, so an item that works in the world starts with
    // the menu already closing.
    if (kind->flags & ikf_WORLDUSE) CloseToPlay();
    // For a timed item the result is ignored: no sound is played here and nothing is taken from
    // the row. Other items lose one piece on success unless flagged to be kept.
    if (kind->flags & ikf_TIMED)
        obj_UseItem(row->key);
    else if (obj_UseItem(row->key)) {
        inv_PlayMenuSound("MENU_POSITIVE");
        if (!(kind->flags & ikf_KEEP)) inv_RemoveItem(row->key, 1);
    } else
        inv_PlayMenuSound("MENU_NEGATIVE");
    // Brings hit points and mana back under their maxima after whatever the item did.
    CapHero();
}

void EndLevelUp()
{
    // Leaving is refused while points remain; the mode stays and the help box gives the reason.
    if (gLevelUpFreePoints > 0) {
        inv_SetHelpText("INV_MORE_XP");
        return;
    }
    ClearLevelUp();
    // A level-up that began over an open menu saved nothing: the field stays.
    if (gMenu.savedField) {
        gMenu.field = gMenu.savedField;
        gMenu.gridMode = GridMode(gMenu.field);
        gMenuCursor[0] = gMenu.savedCursor[0], gMenuCursor[1] = gMenu.savedCursor[1];
        gMenu.savedField = nullptr;
    }
    CloseToPlay();
}

// Moves one point into attribute j (dir 1) or back out (dir -1), keeping the attribute, its two
// counters and the free points in step.
void ChangeAttribute(int j, int dir)
{
    if (!gHeroStats) return;
    if (dir < 0) {
        // Only points spent in this level-up come back, so an attribute can't drop below its value
        // from before.
        if (gLevelUpRaised[j] <= 0) return;
        gLevelUpRaised[j]--, gLevelUpMayTake[j]++, gLevelUpFreePoints++;
        (*Attribute(j))--;
        hero_RefreshMaxima();
        gHeroStats->poison = 0, gHeroStats->poisonTimer = 0;
    } else {
        // Nothing is counted unless hero_RaiseAttribute agrees, otherwise a refused raise would
        // still cost a point.
        if (gLevelUpFreePoints <= 0 || !hero_RaiseAttribute(j, gLevelUpMayTake[j])) return;
        gLevelUpRaised[j]++, gLevelUpMayTake[j]--, gLevelUpFreePoints--;
    }
    // Measured against the maxima noted right after the level was gained: if that was 100 hit
    // points and the maximum is now 110, the gain shows 10.
    gLevelUpGains[0] = gHeroStats->maxHitPoints - gMenu.maxAfterLevel[0];
    gLevelUpGains[1] = gHeroStats->maxMana - gMenu.maxAfterLevel[1];
}

// Selects the field and cell under the pointer. It acts while the mouse was the last device used:
// a key outside the free list hands control to the keys, and moving the pointer takes it back,
// winning if both happen in one frame.
void MouseSteering(u32 input)
{
    if (!(gSettingsWord & 0x2)) return;
    const u32 free = in_CAML | in_CAMR | in_QUESTLOG | in_MAP | in_SPELL | in_TOOL;
    if (input & ~free & 0xFFFF) gMenu.mouseSteering = 0;
    if (gMousePos[0] != gMenu.lastMouse[0] || gMousePos[1] != gMenu.lastMouse[1]) gMenu.mouseSteering = 1;
    gMenu.lastMouse[0] = gMousePos[0], gMenu.lastMouse[1] = gMousePos[1];
    if (!gMenu.mouseSteering) return;
    int W = gScreenWidth, mx = gMousePos[0], my = gMousePos[1];
    for (MenuField* f = gMenuFields; f->name; f++) {
        // During a swap the pointer can reach nothing but the inventory grid, so the picked-up
        // item can't be carried to another field.
        if (!FieldActive(f) || (gMenu.swapping && !Is(f, "IS_SLOTS"))) continue;
        int x = f->x * W / 1000, y = f->y * W / 1000, w = f->width * W / 1000, h = f->height * W / 1000;
        if (mx < x || my < y || mx >= x + w || my >= y + h) continue;
        gMenu.field = f;
        gMenu.gridMode = GridMode(f);
        int cell = 50 * W / 1000;
        // Below a width of 20 pixels a cell rounds to 0, which the next line would divide by.
        if (cell <= 0) return;
        int c = (mx - x) / cell, r = (my - y) / cell;
        // The clamp covers rounding. At a width of 1010 a cell is 50 pixels but the grid is 151
        // wide, so its last pixel gives 150 / 50 = 3, one column too many.
        if (gMenu.gridMode == 1) gMenuCursor[0] = u8(c > 2 ? 2 : c), gMenuCursor[1] = u8(r > 8 ? 8 : r);
        if (gMenu.gridMode == 2) gTraderCursor[0] = u8(c > 3 ? 3 : c), gTraderCursor[1] = u8(r > 3 ? 3 : r);
        return;
    }
}

// Moves to the neighbour in `dir`; entering the grid's entry field remembers the way back.
void Navigate(int dir)
{
    MenuField* from = gMenu.field;
    MenuField* to = inv_FindField(from->neighbours[dir]);
    // A field that names itself as neighbour ends here, which is how the table marks an edge.
    if (!to || to == from) return;
    if (to->flags & mff_ENTRY) {
        static const int kOpposite[4] = { mdir_RIGHT, mdir_LEFT, mdir_DOWN, mdir_UP };
        // Writes into the field table itself, so the way back lasts until the next entry from that
        // side. Moving right from CS_TOOL into an entry field makes CS_TOOL its left neighbour.
        to->neighbours[kOpposite[dir]] = from->name;
    }
    gMenu.field = to;
    gMenu.gridMode = GridMode(to);
}

// Yields one direction per frame; with several keys down, left wins over right, then up, then
// down.
int DirOf(u32 input)
{
    if (input & in_LEFT) return mdir_LEFT;
    if (input & in_RIGHT) return mdir_RIGHT;
    if (input & in_UP) return mdir_UP;
    if (input & in_DOWN) return mdir_DOWN;
    return -1;
}

// Grid keys; returns the direction still to navigate with (leaving the grid), or -1.
int GridInput(u32 input, int dir)
{
    bool trader = gGameMode & mode_TRADER;
    if (gMenu.swapping) {
        if (input & in_TOOL) {
            int a = gMenuSwapCell, b = Cell();
            ItemCount* p = gInventoryGrid[a];
            u16 i = gInventoryGridIndex[a];
            // The pointer and its index move as a pair so both arrays keep describing the same
            // cell. An empty cell swaps like a full one, which is how an item moves to a free
            // place.
            gInventoryGrid[a] = gInventoryGrid[b], gInventoryGridIndex[a] = gInventoryGridIndex[b];
            gInventoryGrid[b] = p, gInventoryGridIndex[b] = i;
            // The swap has to end before inv_UpdateDescription, which returns at once while one is
            // running and would leave the swap hint in the box.
            gMenu.swapping = 0, gMenuSwapCell = -1;
            inv_PlayMenuSound("MENU_POSITIVE");
            inv_UpdateDescription();
        } else if (input & (in_ACTION | in_JUMP | in_SPELL)) {
            gMenu.swapping = 0, gMenuSwapCell = -1;
            inv_PlayMenuSound("MENU_NEGATIVE");
            inv_UpdateDescription();
        }
    } else if (input & in_TOOL) {
        if (gMenu.gridMode == 1 && gMenuCursor[0] < GRID_COLUMNS) {
            gMenu.swapping = 1, gMenuSwapCell = Cell();
            inv_PlayMenuSound("MENU_POSITIVE");
            inv_SetHelpText("INV_SWAPPING");
        } else
            inv_PlayMenuSound("MENU_NEGATIVE");
    }
    if (dir < 0) return -1;
    static const int kDx[4] = { -1, 1, 0, 0 }, kDy[4] = { 0, 0, -1, 1 };
    // Both grids share the movement code below; just the cursor and the bounds differ.
    u8* cur = gMenu.gridMode == 2 ? gTraderCursor : gMenuCursor;
    int cols = gMenu.gridMode == 2 ? GOODS_SIDE : GRID_COLUMNS, rows = gMenu.gridMode == 2 ? GOODS_SIDE : GRID_ROWS;
    int c = cur[0] + kDx[dir], r = cur[1] + kDy[dir];
    if (c >= 0 && c < cols && r >= 0 && r < rows) {
        cur[0] = u8(c), cur[1] = u8(r);
        return -1;
    }
    // The step would leave the grid. A running swap holds the cursor inside, and up and down stop
    // at the edge; left and right may go on to Navigate.
    if (gMenu.swapping || dir > mdir_RIGHT) return -1;
    // In the trader screen the two grids lead into each other; the goods grid only on its right edge.
    if (trader)
        return (gMenu.gridMode == 1 && dir == mdir_LEFT) || (gMenu.gridMode == 2 && dir == mdir_RIGHT) ? dir : -1;
    return gMenu.gridMode == 1 ? dir : -1;
}

// Acts on the current field. In the trader screen it buys or sells the cell; elsewhere it opens a
// ring, changes to another screen or uses the item. Fields without an action, such as the level-up
// bars, fall through.
void ActionKey()
{
    if (gGameMode & mode_TRADER) {
        if (gMenu.gridMode == 2)
            inv_TraderBuy(gTraderCursor[0] + gTraderCursor[1] * GOODS_SIDE);
        else if (gMenu.gridMode == 1)
            inv_TraderSell(Cell());
        return;
    }
    MenuField* f = gMenu.field;
    int ring = RingFieldIndex(f);
    if (ring >= 0) {
        inv_StartRingSelection(f->name);
    } else if (Is(f, "IS_MAP")) {
        gGameMode = (gGameMode & ~mode_MENU) | mode_MAPSCREEN;
        // Zero tells the map screen that it was just opened, so its brightness starts from the
        // bottom.
        gMapScreenState = 0;
        gPauseWord = 2;
    } else if (Is(f, "IS_QUESTLOG")) {
        gGameMode = (gGameMode & ~mode_MENU) | mode_QUESTLOG;
    } else if (Is(f, "IS_LSM")) {
        gThumbnailCountdown = THUMBNAIL_COUNTDOWN;
        gGameMode = (gGameMode & ~mode_MENU) | mode_LOADSAVE | mode_PLAY;
    } else if (gMenu.gridMode == 1) {
        UseItem(Cell());
    }
}

// Works out the cursor's rectangle in pixels, narrowed to a single cell in a grid, stores it in
// gMenuCursorRect and draws it. gMenu.field must not be null.
void CursorRect()
{
    int W = gScreenWidth, cell = 50 * W / 1000;
    const MenuField* f = gMenu.field;
    int x = f->x * W / 1000, y = f->y * W / 1000, w = f->width * W / 1000, h = f->height * W / 1000;
    if (gMenu.gridMode == 1) x += gMenuCursor[0] * cell, y += gMenuCursor[1] * cell, w = h = cell;
    if (gMenu.gridMode == 2) x += gTraderCursor[0] * cell, y += gTraderCursor[1] * cell, w = h = cell;
    gMenuCursorRect[0] = i16(x), gMenuCursorRect[1] = i16(y), gMenuCursorRect[2] = i16(w), gMenuCursorRect[3] = i16(h);
    static const u32 kShade[8] = { 0x40FFC080, 0x40FFC080, 0x40FFC080, 0x40FFC080,
                                   0x20804020, 0x20804020, 0x20804020, 0x20804020 };
    if (gGameMode & mode_LEVELUP)
        fx_DrawBoxLines(kShade, i16(x), i16(y), w, h, 5);
    else
        fx_DrawBoxShaded(kShade, i16(x), i16(y), w, h, 5);
}

i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The panel's pieces are drawn for a 640-wide screen and scaled with it.
int PanelScale() { return 256 * gScreenWidth / 640; }

// Takes the top left corner, while inv_DrawIconScaled wants the centre, so half the scaled size is
// added. At k = 512 a 64-wide sprite is drawn 128 wide and its centre lies 64 to the right.
void DrawPiece(Sprite* s, int x, int y, int bucket, u32 colour = 0x808080)
{
    if (!s) return;
    int k = PanelScale();
    inv_DrawIconScaled(s, x + s->width * k / 512, y + s->height * k / 512, bucket, k, colour, 0);
}

// The sine makes the panel start fast and settle gently. Slide 0 gives 1200, beyond the right
// edge; from 1024 on it gives 1200 - 515 = 685, the rest position that PanelFieldCentre subtracts.
int PanelX() { return (1200 - 515 * ang_Sin(Clamp(gMenuSlide, 0, 1024)) / 4096) * gScreenWidth / 1000; }
// The slot column follows the panel 500 slide units later and rests 35 further right.
int SlotX() { return (1235 - 515 * ang_Sin(Clamp(gMenuSlide - 500, 0, 1024)) / 4096) * gScreenWidth / 1000; }

// A field's centre as it slides in with the panel.
void PanelFieldCentre(const char* name, int* x, int* y)
{
    const MenuField* f = inv_FindField(name);
    int W = gScreenWidth;
    *x = f ? PanelX() - 685 * W / 1000 + (f->x + f->width / 2) * W / 1000 : 0;
    *y = f ? (f->y + f->height / 2) * W / 1000 : 0;
}

void DrawRails()
{
    static const char* const kRails[4] = { "INVENT_SCHIENE_OBEN_1", "INVENT_SCHIENE_OBEN_2", "INVENT_SCHIENE_UNTEN_1",
                                           "INVENT_SCHIENE_UNTEN_2" };
    int W = gScreenWidth, k = PanelScale(), top = 49 * W / 1000, bottom = 499 * W / 1000;
    for (int pair = 0; pair < 2; pair++) {
        Sprite* a = anm_FindSprite(kRails[2 * pair]);
        Sprite* b = anm_FindSprite(kRails[2 * pair + 1]);
        int h = a ? a->height * k / 256 : 0;
        // The first pair sits 10 units above the grid and the second 10 below. The grid runs from
        // 49 to 499, nine rows of 50.
        int y = pair == 0 ? top - h - 10 * W / 1000 : bottom + 10 * W / 1000;
        int x = PanelX();
        DrawPiece(a, x, y, 11);
        // The second piece joins the right end of the first; if the first is missing, it starts at
        // the panel's edge.
        if (a) x += a->width * k / 256;
        DrawPiece(b, x, y, 11);
    }
}

void DrawSlotColumn()
{
    int W = gScreenWidth, k = PanelScale(), x = SlotX(), y = 49 * W / 1000, cell = 50 * W / 1000;
    Sprite* cap = anm_FindSprite("INVENT_SLOTS_OBEN");
    if (cap) DrawPiece(cap, x, y - cap->height * k / 256, 11);
    Sprite* row = anm_FindSprite("INVENT_SLOTS_MITTE_1");
    for (int r = 0; r < GRID_ROWS; r++) DrawPiece(row, x, y + r * cell, 11);
    DrawPiece(anm_FindSprite("INVENT_SLOTS_UNTEN"), x, y + GRID_ROWS * cell, 11);
}

// The map, quest-log and load/save buttons at their fields; the owned crystals below the grid,
// each over a glow of its colour pulsing with the cursor.
void DrawButtonsAndCrystals()
{
    static const char* const kButtons[3][2] = { { "ICON_MAP", "IS_MAP" },
                                                { "ICON_QUESTLOG", "IS_QUESTLOG" },
                                                { "ICON_LSM", "IS_LSM" } };
    int k = PanelScale();
    for (const auto& b : kButtons) {
        int x, y;
        PanelFieldCentre(b[1], &x, &y);
        inv_DrawIcon(anm_FindSprite(b[0]), x, y, 10, k, 0x808080, 0);
    }
    static const struct {
        const char *item, *icon;
        u8 r, g, b;
    } kCrystals[5] = { { "CRYSTAL_GREEN", "ICON_CRYSTAL_GREEN", 40, 200, 60 },
                       { "CRYSTAL_YELLOW", "ICON_CRYSTAL_YELLOW", 240, 200, 40 },
                       { "CRYSTAL_BLUE", "ICON_CRYSTAL_BLUE", 40, 80, 230 },
                       { "CRYSTAL_RED", "ICON_CRYSTAL_RED", 220, 30, 30 },
                       { "CRYSTAL_WHITE", "ICON_CRYSTAL_WHITE", 200, 200, 200 } };
    int W = gScreenWidth, y = 530 * W / 1000;
    for (int i = 0; i < 5; i++) {
        // A crystal not owned leaves a gap, because the position follows i and not the number
        // drawn.
        if (inv_GetCount(kCrystals[i].item) <= 0) continue;
        int x = SlotX() + (20 + 30 * i) * W / 1000;
        // The step of 819 is about a fifth of a full turn of 4096, which spreads the five pulses
        // evenly.
        int pulse = 2048 + (ang_Sin(gMenuCursorPhase + i * 819) + 4096) / 4;   // 0.5 .. 1 in 4096ths
        // At a width of 640 the size swings between 12 + 8 = 20 and 24 + 8 = 32.
        u32 size = u32(24 * W / 640 * pulse / 4096 + 8 * W / 640);
        scrfx_DrawGlow(x, y, 11, size, kCrystals[i].r * pulse / 4096, kCrystals[i].g * pulse / 4096,
                       kCrystals[i].b * pulse / 4096, gfl_GLOW, 0);
        inv_DrawIcon(anm_FindSprite(kCrystals[i].icon), x, y, 10, k, 0x808080, 0);
    }
}

void DrawGrid()
{
    DrawRails();
    DrawSlotColumn();
    const ItemCount* litTorch = inv_FindItem("TORCH_ON");   // the lit torch's item icon, not a sprite of that name
    // The lit icon needs all three conditions; otherwise lit is null and the unlit torch keeps its
    // own icon in the loop below.
    Sprite* lit = (gHeroGear.protection & 0x80) && gMapDarkness && litTorch ? litTorch->icon : nullptr;
    for (int i = 0; i < INVENTORY_GRID_SIZE; i++) {
        ItemCount* row = gInventoryGrid[i];
        if (!row) continue;
        int x, y;
        inv_GridCellCentre(i, &x, &y);
        Sprite* icon = (lit && std::strcmp(row->key, "TORCH_OFF") == 0) ? lit : row->icon;
        inv_DrawIcon(icon, x, y, 10, 256, 0x808080, 0);
        // A single item shows no number, and neither does a count of 255.
        if (row->count >= 2 && row->count != 255) inv_DrawCount(row->count, x, y);
    }
    DrawButtonsAndCrystals();
    if (gGameMode & mode_TRADER) inv_DrawTraderGoods();
}

// A click on a bar's row, its arrows included: -1 on its left half, 1 on its right half, 0 off it.
int ClickSide(const MenuField* f)
{
    int W = gScreenWidth, margin = 20 * W / 1000, mx = gMousePos[0], my = gMousePos[1];
    int x = f->x * W / 1000, y = f->y * W / 1000, w = f->width * W / 1000, h = f->height * W / 1000;
    // At a width of 1000 SB_WEAPON spans x 49 to 302 and accepts clicks from 29 to 322. Its middle
    // is 176, so 175 lowers and 176 raises.
    if (my < y || my >= y + h || mx < x - margin || mx >= x + w + margin) return 0;
    return mx < x + w / 2 ? -1 : 1;
}

// The level-up arrows beside the current bar, dimmed where no point can go that way.
void DrawLevelUpArrows(int bar)
{
    const MenuField* f = gMenu.field;
    Sprite* left = anm_FindSprite("MENUEARROW_1");
    Sprite* right = anm_FindSprite("MENUEARROW_2");
    if (!f) return;
    int W = gScreenWidth, k = PanelScale();
    int y = (f->y + f->height / 2) * W / 1000;
    // Raising needs both a free point and room in the attribute; lowering needs a point spent in
    // this level-up.
    bool canLower = gLevelUpRaised[bar] > 0, canRaise = gLevelUpFreePoints > 0 && gLevelUpMayTake[bar] > 0;
    if (left)
        inv_DrawIconScaled(left, f->x * W / 1000 - left->width * k / 512, y, 5, k, canLower ? 0x808080 : 0x282828, 0);
    if (right)
        inv_DrawIconScaled(right, (f->x + f->width) * W / 1000 + right->width * k / 512, y, 5, k,
                           canRaise ? 0x808080 : 0x282828, 0);
}

// The menu's sprite objects move and animate while the world stays paused.
void RunMenuSprites()
{
    u32 pause = gPauseWord;
    // The pause word is zero while the sprites run and is then put back, so anything a sprite's
    // behaviour writes to it is lost.
    gPauseWord = 0;
    for (GameObject& o : gMenuSprites) {
        if (!(o.flagsA & ofa_ACTIVE)) continue;
        if (o.behave) o.behave(&o);
        // The removed flag is tested after the behaviour call, which may have just set it; a
        // removed sprite isn't drawn and its slot is emptied for inv_AllocMenuSprite.
        if (!(o.flagsA & ofa_REMOVED) && o.kind == okd_SPRITE) obj_DrawSprite(&o);
        if (o.flagsA & ofa_REMOVED) o = GameObject{};
    }
    gPauseWord = pause;
}

}   // namespace

// Gives a cell's centre in pixels, following the slide. At rest and a width of 1000, cell 7 is
// column 1, row 2: x = 720 + 5 + 50 + 25 = 800, y = 49 + 100 + 25 = 174.
void inv_GridCellCentre(int cell, int* x, int* y)
{
    int W = gScreenWidth, size = 50 * W / 1000;
    *x = SlotX() + 5 * W / 1000 + (cell % GRID_COLUMNS) * size + size / 2;
    *y = 49 * W / 1000 + (cell / GRID_COLUMNS) * size + size / 2;
}

// x and y are the cell's centre; the number is set right-aligned into its lower right corner, one
// bucket in front of the icon.
void inv_DrawCount(int n, int x, int y)
{
    Font* font = dlg_FindFont("STATUS");
    if (!font) return;
    char16_t digits[8];
    inv_FormatNumber(n, digits);
    int half = 25 * gScreenWidth / 1000;
    dlg_DrawText(font, digits, x + half - 2, y + half - font->lineHeight - 1, 9, 128, 128, 128, 1, txf_RIGHT);
}

// Searches by name and returns the table's own entry, which Navigate modifies. A null or unknown
// name gives null.
MenuField* inv_FindField(const char* name)
{
    if (!name) return nullptr;
    for (MenuField* f = gMenuFields; f->name; f++)
        if (std::strcmp(f->name, name) == 0) return f;
    return nullptr;
}

void inv_PlayMenuSound(const char* name)
{
    snd_PlaySound(snd_FindSound(name), 4096, -1, -1, sndf_2D, nullptr, nullptr);
}

void inv_SetHelpText(const char* key)
{
    // The key is copied first and the box gets the copy, since callers such as
    // inv_UpdateDescription pass a buffer that ends with their call. Without a box the key is
    // still remembered.
    std::snprintf(gMenu.helpKey, sizeof gMenu.helpKey, "%s", key);
    if (gMenu.help) dlg_SetBoxText(gMenu.help, gMenu.helpKey);
}

// Hands out a cleared slot already marked active, or null when all are taken, so callers must
// check. RunMenuSprites frees it again once the sprite is flagged as removed.
GameObject* inv_AllocMenuSprite()
{
    for (GameObject& o : gMenuSprites)
        if (!(o.flagsA & ofa_ACTIVE)) {
            o = GameObject{};
            o.flagsA = ofa_ACTIVE;
            return &o;
        }
    return nullptr;
}

void inv_RecomputeMaxima()
{
    if (gHeroStats) hero_RefreshMaxima();
}

// Turns experience into levels and, if any were gained, switches the menu to the level-up screen.
// Below the threshold nothing changes.
void inv_StartLevelUp()
{
    HeroStats* s = gHeroStats;
    if (!s || s->experience < hero_LevelThreshold(s->level)) return;
    int gained = hero_GainLevels();
    if (!gained) return;
    for (int j = 0; j < 4; j++) {
        int room = HERO_ATTRIBUTE_CAP - *Attribute(j);
        // Each attribute takes at most one point per level gained and stops at the cap: after two
        // levels, one standing a point below the cap may take 1.
        gLevelUpMayTake[j] = i8(room < gained ? room : gained);
    }
    gMenu.levelsGained = gained;
    gLevelUpFreePoints = gLevelUpTotalPoints = HERO_POINTS_PER_LEVEL * gained;
    // Noted after hero_GainLevels, so gLevelUpGains counts the points spent and not the level's
    // own growth.
    gMenu.maxAfterLevel[0] = s->maxHitPoints, gMenu.maxAfterLevel[1] = s->maxMana;
    // Reached from a plain menu too: the bars are the level-up screen's fields.
    gGameMode |= mode_LEVELUP;
    // Field and cursor are saved before SetField moves to SB_EXP, so EndLevelUp can put them back.
    gMenu.savedField = gMenu.field;
    gMenu.savedCursor[0] = gMenuCursor[0], gMenu.savedCursor[1] = gMenuCursor[1];
    SetField("SB_EXP");
}

// Builds the help text key for whatever is selected. The most specific case comes first: an open
// ring selection, then a ring field's current item, then the grids, then the field's own name.
void inv_UpdateDescription()
{
    // During a swap the box keeps its swap hint while the cursor moves.
    if (!gMenu.field || gMenu.swapping) return;
    char key[MENU_HELP_KEY];
    const MenuField* f = gMenu.field;
    bool trader = gGameMode & mode_TRADER;
    if (gRingSelection.ring && gRingSelection.selecting) {
        const QuickSlotRing* r = gRingSelection.ring;
        const ItemKind* k = r->kinds[gRingSelection.chosen];
        std::snprintf(key, sizeof key, "INVDESC_%s", k ? k->key : r->name);
    } else if (int ring = RingFieldIndex(f); ring >= 0) {
        const QuickSlotRing& r = gQuickSlotRings[kRingOfField[ring]];
        const ItemKind* k = r.owned > 0 ? r.kinds[r.current] : nullptr;
        std::snprintf(key, sizeof key, "INVDESC_%s", k ? k->key : f->name);
    } else if (gMenu.gridMode == 2) {
        inv_TraderBuyKey(gTraderCursor[0] + gTraderCursor[1] * GOODS_SIDE, key, sizeof key);
    } else if (gMenu.gridMode == 1 && trader) {
        inv_TraderSellKey(Cell(), key, sizeof key);
    } else if (gMenu.gridMode == 1) {
        const ItemCount* row = gInventoryGrid[Cell()];
        // An empty cell gives INVDESC_EMPTY_SLOT.
        std::snprintf(key, sizeof key, "INVDESC_%s", row ? row->key : "EMPTY_SLOT");
    } else
        std::snprintf(key, sizeof key, "INVDESC_%s", f->name);
    inv_SetHelpText(key);
}

// Handles one frame of input for the open menu. The order counts: mouse, then grid keys, then
// trader and level-up exits, then navigation, and the action key last, on the final field.
void inv_HandleInput()
{
    u32 input = gInputWord & 0xFFFF;
    // Field and both cursors are noted before MouseSteering, so moves by mouse also count as a
    // change and get the sound and the new text.
    MenuField* field = gMenu.field;
    u8 cursor[4] = { gMenuCursor[0], gMenuCursor[1], gTraderCursor[0], gTraderCursor[1] };
    int swapping = gMenu.swapping;   // a key that ends a swap does nothing more
    MouseSteering(input);
    int dir = DirOf(input);
    if (gMenu.gridMode) dir = GridInput(input, dir);
    bool trader = gGameMode & mode_TRADER, levelUp = gGameMode & mode_LEVELUP;
    bool button = gMouseInputWord & 0xFFFF;
    if (trader && ((input & in_INVENTORY) || button)) {
        inv_CloseTrader();
        return;
    }
    if (levelUp) {
        // SB_EXP lies just before the first bar and gives -1, so it has no arrows and takes no
        // points.
        int bar = FieldIndex(gMenu.field) - FIRST_BAR;
        int side = 0;
        if (bar >= 0 && bar < 4) {
            side = button ? ClickSide(gMenu.field) : 0;
            if ((input & in_LEFT) || side < 0) ChangeAttribute(bar, -1);
            if ((input & in_RIGHT) || side > 0) ChangeAttribute(bar, 1);
            DrawLevelUpArrows(bar);
        }
        // A click on the bar has already moved a point; a click elsewhere asks to leave, as the
        // inventory key does.
        if ((input & in_INVENTORY) || (button && !side)) {
            EndLevelUp();
            // With points left EndLevelUp keeps the menu up and input goes on; otherwise the menu
            // is closing and must not be steered further.
            if (!(gGameMode & mode_MENU)) return;
        }
    }
    if (dir >= 0) Navigate(dir);
    bool changed = gMenu.field != field || cursor[0] != gMenuCursor[0] || cursor[1] != gMenuCursor[1] ||
                   cursor[2] != gTraderCursor[0] || cursor[3] != gTraderCursor[1];
    if (changed) {
        gMenuCursorPhase = 0;
        inv_PlayMenuSound("MENU_SELECT");
        inv_UpdateDescription();
    }
    CursorRect();
    // The first test uses the swap state from before GridInput: the action key that cancels a swap
    // must not also use the item under the cursor.
    if ((input & in_ACTION) && !swapping && !gMenu.swapping) ActionKey();
}

// Called once per frame, also outside the menu, since the closing slide, the status bar and the
// enemy bar run here too. Leaving menu mode just turns the slide around; the menu counts as open
// until the panel is out.
void inv_Update()
{
    bool menu = gGameMode & mode_MENU;
    if (menu) {
        gMenuSlideTarget = MENU_SLIDE_OPEN;
        // Marked by its own flag: a help box that found no free slot must not reopen the menu each frame.
        if (!gMenu.open) {
            // The field survives closing, so the menu reopens where it was left; the default
            // serves the first time.
            if (!gMenu.field) SetField("CS_WEAPON");
            OpenMenu();
        }
    } else {
        gMenuSlideTarget = 0;
        if (gRingSelection.selecting) {
            inv_StartPixelDust();
            inv_PlayMenuSound("MENU_NEGATIVE");
        }
    }
    // A frame step of 4096 moves the slide by 160. The branches below clamp to the target, so the
    // exact comparisons with 0 and MENU_SLIDE_OPEN are met.
    i32 step = gFrameStep * 160 / 4096;
    if (gMenuSlide < gMenuSlideTarget)
        gMenuSlide = gMenuSlide + step > gMenuSlideTarget ? gMenuSlideTarget : gMenuSlide + step;
    else if (gMenuSlide > gMenuSlideTarget) {
        gMenuSlide = gMenuSlide - step < gMenuSlideTarget ? gMenuSlideTarget : gMenuSlide - step;
    }
    if (!menu && gMenuSlide == 0 && gMenu.open) FinishClosing();
    if (gMenuSlide && !(gGameMode & mode_LEVELUP)) DrawGrid();
    // The help box rises from below, in thousandths of the screen height: at slide 0 the sine is
    // negative and y lies past 1000, at slide 1536 it is 750.
    if (gMenu.help) gMenu.help->y = i16((1000 - 250 * ang_Sin(gMenuSlide - 512) / 4096) * gScreenHeight / 1000);
    gMenuCursorPhase += gFrameStep * 180 / 4096;
    inv_DrawStatusBar();
    bool open = menu && gMenuSlide == MENU_SLIDE_OPEN && !(gGameMode & mode_TUTORIAL);
    // An open ring selection takes the input alone; the fields behind it stay still.
    if (gRingSelection.selecting)
        inv_UpdateRingSelection();
    else if (open)
        inv_HandleInput();
    inv_UpdateSparkles();
    RunMenuSprites();
    // The mode is read again because inv_HandleInput may have left the menu or opened a ring this
    // frame, and the key must not close it a second time.
    if (open && !(gGameMode & (mode_LEVELUP | mode_TRADER)) && (gGameMode & mode_MENU) && !gRingSelection.selecting &&
        (gInputWord & in_INVENTORY)) {
        gPauseWord &= ~0x2u;
        inv_PlayMenuSound("MENU_ON");
        gGameMode = (gGameMode & ~mode_MENU) | mode_PLAY;
        // A swap in progress is dropped; the items haven't moved yet, so nothing needs undoing.
        gMenu.swapping = 0, gMenuSwapCell = -1;
    }
    inv_UpdateEnemyBar();
    inv_UpdatePickupSounds();
}

// Draws a sprite and returns its primitive, or null without a sprite. Flag 0x20000 makes x and y
// the centre instead of the corner; flag 0x8 adds a shadow.
Prim* inv_DrawSprite(Sprite* sprite, int x, int y, int bucket, u32 flags)
{
    if (!sprite) return nullptr;
    if (flags & 0x20000) x -= sprite->width / 2, y -= sprite->height / 2;
    if (flags & 0x8) {
        // The shadow is the same sprite in black, one bucket further back and shifted right and
        // down by 4 thousandths of the screen width: 2 pixels at 640.
        Prim* shadow = dlg_DrawSprite(sprite, x + 4 * gScreenWidth / 1000, y + 4 * gScreenWidth / 1000, bucket + 1);
        if (shadow) shadow->r = shadow->g = shadow->b = 0;
    }
    return dlg_DrawSprite(sprite, x, y, bucket);
}
