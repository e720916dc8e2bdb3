// ui/menu.h — the in-game menu: the quick-slot rings and the inventory grid over the paused world.
#pragma once

#include "foundation/types.h"

extern u8 gMenuCursor[2];        // the grid cursor's column and row, kept in a save
extern i32 gMenuSlide;           // 0 closed .. 1536 open
extern i32 gMenuSlideTarget;     // 1536 while a menu mode is set, else 0
extern i32 gMenuCursorPhase;     // drives the highlight pulses
extern i16 gMenuCursorRect[4];   // x, y, width, height in pixels
extern i32 gMenuSwapCell;        // grid cell marked for a swap, -1 none
extern i8 gLevelUpRaised[4];     // points spent per attribute in this level-up
extern i8 gLevelUpMayTake[4];    // points each attribute may still take
extern i32 gLevelUpFreePoints;
extern i32 gLevelUpTotalPoints;
extern i32 gLevelUpGains[2];   // rise of the maximum hit points and mana since the level-up screen opened

struct Sprite;
struct Prim;

void inv_Update();
void inv_HandleInput();
void inv_UpdateDescription();
Prim* inv_DrawSprite(Sprite* sprite, int x, int y, int bucket, u32 flags);

struct TextBox;
struct GameObject;

constexpr int MENU_FIELDS = 19;
constexpr int MENU_SPRITES = 64;
constexpr i32 MENU_SLIDE_OPEN = 1536;
constexpr int MENU_HELP_KEY = 64;

// MenuField flags.
constexpr u32 mff_MODE = 0x3000;     // the mode the field is active in: 0 menu and tutorial
constexpr u32 mff_GRID = 0x10000;    // the hero's inventory grid
constexpr u32 mff_GOODS = 0x20000;   // the trader's goods grid
constexpr u32 mff_ENTRY = 0x40000;   // the grid's entry field

// Neighbour directions.
constexpr int mdir_LEFT = 0;
constexpr int mdir_RIGHT = 1;
constexpr int mdir_UP = 2;
constexpr int mdir_DOWN = 3;

struct MenuField {
    const char* name;          // null ends the table
    i16 x, y, width, height;   // per mille of the screen width
    u32 flags;
    const char* neighbours[4];   // left, right, up, down
};

struct MenuState {
    int open;   // set when the menu opened, cleared when it has slid out
    MenuField* field;
    int gridMode;   // 0 none, 1 the hero's grid, 2 the goods grid
    int swapping;
    TextBox* help;
    MenuField* savedField;   // before the level-up screen
    u8 savedCursor[2];
    i32 maxAfterLevel[2];   // maximum hit points and mana right after the automatic level gains
    int levelsGained;
    int mouseSteering;   // cleared by a key, set again by the mouse
    i32 lastMouse[2];
    char helpKey[MENU_HELP_KEY];   // the key the help box shows
};

extern MenuField gMenuFields[MENU_FIELDS + 1];
extern MenuState gMenu;
extern GameObject gMenuSprites[MENU_SPRITES];

MenuField* inv_FindField(const char* name);
// Shows `key` in the help box (kept in gMenu.helpKey).
void inv_SetHelpText(const char* key);
void inv_PlayMenuSound(const char* name);
// Where grid cell `cell` of the hero's grid is drawn, sliding in with the panel (its centre).
void inv_GridCellCentre(int cell, int* x, int* y);
// A cell's count in the status font at the lower right of a cell centred on (x, y).
void inv_DrawCount(int n, int x, int y);
// The first free menu sprite object, or null.
GameObject* inv_AllocMenuSprite();
// Applies the automatic level gains: free points and what each attribute may take.
void inv_StartLevelUp();
// Recomputes the maxima from the attributes and refills hit points and mana.
void inv_RecomputeMaxima();
