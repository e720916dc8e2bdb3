// ui/compass.h — the HUD's compass, radar and cut-scene bars.
#pragma once

#include "foundation/types.h"
#include "render/anim.h"

struct ItemCount;

constexpr int RADAR_SYMBOL_ROWS = 11;   // type-mask bits 0..10
constexpr u32 RADAR_TYPE_MASK = 0x7FF;
constexpr i32 RADAR_RANGE = 26624;
constexpr i32 HUD_FADE_GONE = 128;

struct RadarSymbol {
    u8 symbol;   // cell of "RADARSYMBOLS"
    u8 r, g, b;
};

struct CompassState {
    u16 windrose, radarRing, radarWave;   // model ids
    Sprite* symbols;
    Sprite cells[5];   // the five symbol cells of "RADARSYMBOLS"
    ItemCount* compass;
    i16 heading, speed;   // the compass's own heading, following the camera's with a spring
    i32 fade;             // 0 shown .. 128 gone
    i32 radarFade;
    i32 barLevel;     // 0..4095
    i32 lastBucket;   // of the last wave polygon
};

extern const RadarSymbol gRadarSymbols[RADAR_SYMBOL_ROWS];
extern i32 gRadarTimer;   // ticks the radar is still shown
extern i32 gRadarState;   // -1 fading in, 0 steady, 1 fading out
extern CompassState gCompass;

// Per map, from hud_Init: the models, the symbol cells and the compass row.
void hud_InitCompass();
// The last steps of hud_Draw: compass, radar, cut-scene bars, then the camera matrix again.
void hud_DrawCompassRadarBars();
