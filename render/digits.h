// render/digits.h — floating damage digits and plasma balls.
#pragma once

#include "foundation/types.h"

struct GameObject;

constexpr int DIGIT_POOL_SIZE = 32;

// One floating number; it follows its object while object is set.
struct SmartDigit {
    i16 poolIndex;
    GameObject* object;
    i32 pos[3];
    u32 colour;
    i16 digitCount;
    i16 life;
    i16 rise;
    i16 width;
    i32 value;
    u8 glyphs[5];
    u8 halfWidths[5];
    i8 offsets[5];
    i8 yOffsets[5];
};

struct Font;

constexpr i32 DIGIT_VALUE_MAX = 99999;   // five digit places

extern SmartDigit gDigits[DIGIT_POOL_SIZE];
extern SmartDigit* gDigitStack[DIGIT_POOL_SIZE];   // the first gDigitCount are active
extern int gDigitCount;
extern int gDigitsFree;
extern Font* gDigitFont;

void dig_Init();
void dig_AddNumber(GameObject* obj, i32 value, int colourIndex);
void dig_Update();
void fx_InitPlasma();
GameObject* fx_CreatePlasma(GameObject* parent, int colour, u16 life);
