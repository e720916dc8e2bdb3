// Placeholders of the textlayout module (not built yet): each does the least a caller needs.
#include "ui/textlayout.h"

int dlg_LayoutChar(Prim*, TextBox*, int) { return 0; }
