// ui/textbox.h — text boxes: styles, opening, follow-ups, frames.
#pragma once

#include "foundation/types.h"

struct TextBox;
struct Sprite;
struct Prim;
struct FrameSet;

constexpr int TEXT_BOX_SLOTS = 4;
constexpr u8 TEXT_BOX_OPEN = 255;   // the result byte while a box is open

void dlg_Init();
TextBox* dlg_OpenBox(const char* style, const char* textKey, u8* result);
void dlg_SetBoxText(TextBox* box, const char* textKey);
void dlg_CloseBox(TextBox* box);
TextBox* dlg_StartFollowUp(u8* result, char* keyOut);
u32 dlg_DrawFrame(FrameSet* frames, int x, int y, int columns, int lines, int bucket);
Prim* dlg_DrawSprite(Sprite* sprite, int x, int y, int bucket);
