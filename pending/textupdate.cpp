// Placeholders of the quick messages (not built yet).
#include "ui/textupdate.h"

void dlg_ShowQuickMessage(const char16_t*, Sprite*) {}

void dlg_Update() {}
