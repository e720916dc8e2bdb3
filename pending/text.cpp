// Placeholders of the text lookup (not built yet).
#include "ui/text.h"

const char16_t* dlg_FindText(const char*) { return nullptr; }
void dlg_LoadGlobalText(FILE*) {}
void dlg_LoadRegionText(FILE*) {}
void dlg_CleanUp(int) {}
