// Placeholders of the particle module (not built yet): each does the least a caller needs.
#include "render/particle.h"

void prt_Init() {}
Particle* prt_Create(u8) { return nullptr; }
void prt_Update() {}
void glw_Init() {}
Glow* glw_Create(const i32[3], u16, u16, u8) { return nullptr; }
void glw_Update() {}
