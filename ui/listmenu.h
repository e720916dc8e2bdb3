// ui/listmenu.h — the list-menu widget; one list menu exists at a time.
#pragma once

#include "foundation/types.h"

// Item flags.
constexpr u16 mif_RIGHT = 0x0001;
constexpr u16 mif_CENTRE = 0x0002;
constexpr u16 mif_OUTLINE = 0x0008;
constexpr u16 mif_CLOSES = 0x0400;
constexpr u16 mif_HIGHLIGHT = 0x0800;
constexpr u16 mif_WRAP = 0x1000;
constexpr u16 mif_ACTION = 0x4000;
constexpr u16 mif_DISABLED = 0x8000;

constexpr int MENU_MAX_ITEMS = 16;

// Owner arrays end with an item whose key is null.
struct MenuItem {
    const char* key;
    i16 kind;   // 0 action, 1 switch, 2 number
    u16 flags;
    i16 value;
    i16 min;
    i16 max;
    i16 unused;
};

using MenuTextCallback = const char16_t* (*)(int index, int value);
using MenuActionCallback = void (*)(int index);

void menu_SetCallbacks(MenuTextCallback text, MenuActionCallback action);
void menu_Open(MenuItem* items, const char* font, int x, int y, int width, int height, int textX, int textY,
               u32 options, int step);
void menu_Select(int index);
void menu_SetVisible(int on);
void menu_Update();
void menu_DrawItem(int index, int x, int y, int r, int g, int b);
void menu_LoadSprites();
