// shell/screen.h — the screen size, the device words and the mouse words that the window code
// writes and the drawing and menu code reads.
#pragma once

#include "foundation/types.h"

extern i32 gScreenWidth;
extern i32 gScreenHeight;
extern u32 gDeviceCaps;
extern u32 gTextureMemory;
extern u32 gSettingsWord;     // mouse flags: 0x1 on, 0x2 pointer steering, 0x4/0x8/0x10 buttons held
extern u32 gMouseInputWord;   // low half pressed, high half released
extern u32 gPrevMouseInputWord;
extern i16 gMousePos[2];         // x, y in screen pixels
extern i32 gMouseTurn;           // accumulated horizontal mouse movement
extern i32 gMouseSteerHeading;   // heading from the screen centre to the pointer
extern i32 gStickHeading;        // analogue stick heading, negative when centred
extern u16 gMouseButtons;        // input bits of the mouse buttons held
extern int gMouseMoveCount;      // 0..5; five moves switch pointer steering on
extern i32 gMouseWheel;          // wheel movement added up, read by the hero camera
