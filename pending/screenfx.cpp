// Placeholders of the screenfx module (not built yet): each does the least a caller needs.
#include "render/screenfx.h"

i32 gScreenEffect;
i32 gIrisDistance = 60000;

void scrfx_Init() {}
void scrfx_Start(int) {}
int scrfx_GetState() { return 0; }
void scrfx_Update() {}
void scrfx_InitGlows() {}
void scrfx_SetFlareCenter(i32, i32) {}
void scrfx_GetFlareCenter(i32* x, i32* y)
{
    *x = 0;
    *y = 0;
}
void scrfx_DrawGlowAt(const i32[3], u32, int, int, int, u32, int) {}
void scrfx_DrawGlow(i32, i32, int, u32, int, int, int, u32, int) {}
void scrfx_DrawRing(const i32[3], const u16[3], Sprite*, u32, i32, i32, i32, u32, u32, int, u32) {}
