// Placeholders of the ringselect module (not built yet): each does the least a caller needs.
#include "ui/ringselect.h"

void inv_StartPixelDust() {}
void inv_PixelDustBehaviour(GameObject*) {}
