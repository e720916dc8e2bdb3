// platform/primbuild.h — the vertex builders, one per packet kind, called by dx_DrawList.
#pragma once

// Each drawing builder appends one packet to the shared batch, the Wire variants as outlines,
// while dx_DrawArea flushes it and sets the viewport. The builders do not check the packet's kind,
// so the caller must pick the one that matches its code.
struct Prim;

void dx_DrawPolyF3(Prim* packet);
void dx_DrawPolyFT3(Prim* packet);
void dx_DrawPolyF4(Prim* packet);
void dx_DrawPolyFT4(Prim* packet);
void dx_DrawPolyG3(Prim* packet);
void dx_DrawPolyGT3(Prim* packet);
void dx_DrawPolyG4(Prim* packet);
void dx_DrawPolyGT4(Prim* packet);
void dx_DrawLineF(Prim* packet);
void dx_DrawLineG(Prim* packet);
void dx_DrawTile(Prim* packet);
void dx_DrawSprite(Prim* packet);
void dx_DrawDot(Prim* packet);
void dx_DrawSprite8(Prim* packet);
void dx_DrawArea(Prim* packet);
void dx_DrawPolyF4Wire(Prim* packet);
void dx_DrawPolyFT4Wire(Prim* packet);
void dx_DrawPolyG4Wire(Prim* packet);
void dx_DrawPolyGT4Wire(Prim* packet);
void dx_DrawTileWire(Prim* packet);
void dx_DrawSpriteWire(Prim* packet);
void dx_DrawSprite8Wire(Prim* packet);
