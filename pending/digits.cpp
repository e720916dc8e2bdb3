// Placeholders of the digits module (not built yet): each does the least a caller needs.
#include "render/digits.h"

void dig_Init() {}
void dig_AddNumber(GameObject*, i32, int) {}
void dig_Update() {}
void fx_InitPlasma() {}
GameObject* fx_CreatePlasma(GameObject*, int, u16) { return nullptr; }
