// Placeholders of the textbox module (not built yet): each does the least a caller needs.
#include "ui/textbox.h"

void dlg_Init() {}
TextBox* dlg_OpenBox(const char*, const char*, u8*) { return nullptr; }
void dlg_SetBoxText(TextBox*, const char*) {}
void dlg_CloseBox(TextBox*) {}
TextBox* dlg_StartFollowUp(u8*, char*) { return nullptr; }
u32 dlg_DrawFrame(FrameSet*, int, int, int, int, int) { return 0; }
Prim* dlg_DrawSprite(Sprite*, int, int, int) { return nullptr; }
