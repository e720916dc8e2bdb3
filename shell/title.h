// shell/title.h — the title screen, the start menu and the credits.
#pragma once

#include "foundation/types.h"

struct Sprite;
struct Prim;
struct Font;
struct MenuItem;

constexpr int TITLE_START_ROWS = 22;
constexpr int TITLE_TWINKLES = 32;
constexpr int TITLE_GRID_ROWS = 5;
constexpr int TITLE_GRID_COLUMNS = 6;
constexpr i32 TITLE_ATTRACT_TICKS = 29280;   // 61 seconds without input start the credits
constexpr i32 TITLE_PAGE_TIME = 18000;       // title-clock units of one credits page
constexpr i32 TITLE_CLOCK_START = 100000;    // past a page's end: the credits begin with a fresh page

// A start point of a new game: where it begins, the hero's level and how many entries of each
// equipment list he carries.
struct StartRow {
    const char16_t* text;
    u8 region;
    u8 map;
    u8 level;
    u8 weapons;
    u8 spells;
    u8 protections;
    u8 tools;
};

// One page of the credits; the table ends with a null pair.
struct CreditsPage {
    const char* heading;
    const char* names;   // lines separated by '\n'
};

// A faint copy of the page's text drifting away from its start.
struct Twinkle {
    i16 x0, y0;
    i16 xDivisor, yDivisor;
    i16 xDirection, yDirection;   // 1: towards smaller coordinates
    i16 widthScale, heightScale, spacingScale;
};

// The calls whose effect tests need to see; each is the owning module's routine.
struct TitleCalls {
    int (*addItem)(const char* itemKey, int n);
    int (*playMovie)(const char* name, u32 skipFromFrame);
};
extern TitleCalls gTitleCalls;

extern const StartRow gStartRows[TITLE_START_ROWS];
extern const CreditsPage gCreditsPages[];
extern MenuItem gStartMenu[];
extern const StartRow* gStartRow;   // chosen by the menu's text callback
extern int gStartRowIndex;
extern i32 gTitleClock;
extern i32 gCreditsPage;   // -1 before the first page
extern i32 gAttractCountdown;
extern Twinkle gTwinkles[TITLE_TWINKLES];
extern u8 gTitleGrid[TITLE_GRID_ROWS][TITLE_GRID_COLUMNS];   // background colour values 0..40
extern Sprite* gTitleSprites[3];                             // "QUILL", "HAVEN", "LOGO"
extern Font* gCreditsFont;
extern Font* gStartMenuFont;

void title_LoadLevel();
const char16_t* title_MenuText(int kind, int index);
void title_MenuSelect(int item);
void title_Update();
Prim* title_DrawSprite(Sprite* sprite, int x, int y, int depth);
void title_DrawText(Font* font, const char* text, int x, int y, int depth, int r, int g, int b, int widthScale,
                    int heightScale, int spacingScale);
