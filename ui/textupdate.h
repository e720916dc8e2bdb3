// ui/textupdate.h — text-box update, conversation input and quick messages.
#pragma once

#include "foundation/types.h"

struct Sprite;

void dlg_Update();
void dlg_ShowQuickMessage(const char16_t* text, Sprite* icon);
