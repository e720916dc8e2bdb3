// Placeholders of the options module (not built yet): each does the least a caller needs.
#include "ui/options.h"

void opt_Init() {}
void opt_Update() {}
void opt_DrawRow(int) {}
void opt_ApplyVolumes(int) {}
void opt_ApplyGamma(int) {}
