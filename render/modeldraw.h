// render/modeldraw.h — the model renderer.
#pragma once

#include "foundation/types.h"

struct GameObject;
struct Sprite;

// Called for objects with flags B bit 0x400000 while the transform unit holds their matrix.
using ModelDrawHook = void (*)(GameObject* object, const ShortVector* vertices);

extern ModelDrawHook gModelDrawHook;
// One colour for every vertex of an object lit by its own colour (colour x 16, 0..4080).
extern i16 gUniformLight[3];

void ren_DrawModels();
void ren_SetDrawHook(ModelDrawHook routine);
i16 ren_DrawMousePointer(u16 modelId, Sprite* ignored, i32 x, i32 y);
