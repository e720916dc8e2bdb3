// Placeholders of the vfx module (not built yet): each does the least a caller needs.
#include "render/vfx.h"

void fx_Init() {}
void fx_Update() {}
void fx_StartTeleport(const i32[3]) {}
void fx_TeleportNow(const i32[3]) {}
GameObject* fx_CreateTeleportField(const i32[3]) { return nullptr; }
void fx_DrawBeam(const i32[3], const i32[3], Sprite*, i32, u32, i32, i32, u32, i32, i32, u32, i32*, u32, i32, i32) {}
GameObject* fx_CreateBlood(const i32[3], u16, i32, i32, int, u32) { return nullptr; }
void fx_DrawBoxShaded(const u32[8], i16, i16, i32, i32, int) {}
void fx_DrawBoxLines(const u32[8], i16, i16, i32, i32, int) {}
FlashRect* fx_AddFlashRect(i32, i32, i32, i32) { return nullptr; }
void fx_RemoveFlashRect(FlashRect*) {}
GameObject* fx_CreatePulseGlow(const i32[3], u16, u32, u16) { return nullptr; }
