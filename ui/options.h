// ui/options.h — the options panel: volumes and gamma.
#pragma once

#include "foundation/types.h"

struct Font;
struct Sprite;
struct TextBox;

constexpr int OPT_ROWS = 4;
constexpr i32 OPT_SLIDE_OPEN = 1536;

// OptRow flags.
constexpr u16 orf_ENABLED = 0x1;   // selectable and bright

struct OptRow {
    const char* key;   // label key; null ends the table
    i16 x;             // final x, per mille of the screen width
    i16 y;             // per mille of the screen height
    i16 labelX;        // label offset, per mille of the width
    i16 delay;         // added to the panel slide for this row
    i16 kind;          // 1 = slider
    u16 flags;
    i16 value;   // 0..max
    i16 max;
    void (*apply)(int value);   // called when the value has changed
    const char16_t* label;
    char16_t valueText[4];
    i16 lastValue;   // the value last shown; -1 after opt_Init
};

struct OptPanel {
    i32 slide;   // 0..1536
    OptRow* current;
    OptRow* dragged;
    i32 dragMouseX;
    i32 dragValue;   // the value at the start of the drag
    TextBox* box;
    Font* font;
    const char16_t* title;
    Sprite* sliderLeft;
    Sprite* sliderMiddle;
    Sprite* sliderRight;
    Sprite* arrow;
};

extern OptRow gOptRows[OPT_ROWS + 1];
extern OptPanel gOptPanel;

void opt_Init();
void opt_Update();
void opt_DrawRow(int row);
void opt_ApplyVolumes(int ignored);
void opt_ApplyGamma(int value);
