// ui/hud.h — the HUD: flasks, coins, compass, radar and the cut-scene bars.
#pragma once

#include "foundation/types.h"

struct Sprite;
struct Prim;
struct Font;
struct ItemCount;

constexpr int HUD_BUBBLES = 16;    // per flask
constexpr int HUD_FLASKS = 2;      // health, mana
constexpr int HUD_HIDDEN = 4096;   // the hidden amount of a HUD slid out

// HUD buckets: the frame over the flasks, the gains in front.
constexpr int HUD_BUCKET_GAINS = 11;
constexpr int HUD_BUCKET_FRAME = 12;
constexpr int HUD_BUCKET_EMPTY = 13;
constexpr int HUD_BUCKET_BUBBLES = 14;
constexpr int HUD_BUCKET_FULL = 15;

struct HudBubble {
    u8 column;
    u8 kind;     // 0..2, each a darker shade
    i16 phase;   // 1/4096 of the flask height from the top
};

struct HudFlask {
    Sprite* empty;
    Sprite* full;
    i16 x, y;
    u16 profile[256];   // per column: the inner bottom edge, 1/4096 of the height from the top
    HudBubble bubbles[HUD_BUBBLES];
};

struct HudState {
    Sprite* frame;
    Sprite* poison;
    Sprite* mask;
    Sprite* coin;
    Font* dialogFont;
    Font* statusFont;
    const char16_t* pauseText;
    ItemCount* gold;
    i16 x0, y0;   // the frame's place
    HudFlask flasks[HUD_FLASKS];
    i32 hidden;   // 0 in place .. 4096 slid out
    i32 lastHitPoints;
    i32 flash;   // 0..255
    i32 shownCoins;
    i32 countTimer;
    i32 coinSlide;   // 0..512
    i32 coinHold;
    char16_t coinText[8];
    i32 pauseTimer;
};

extern u32 gHudVisible;   // cleared by cam_BeginCutScene, set by cam_EndCutScene
extern u32 gCutSceneBars;
extern HudState gHud;

void hud_Init();
void hud_MeasureFlask(Sprite* flask, u16 profile[]);
Prim* hud_AddSprite(Sprite* s, i16 x, i16 y, int bucket);
void hud_Draw();
