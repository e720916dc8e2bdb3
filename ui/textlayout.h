// ui/textlayout.h — character layout and markup of text boxes.
#pragma once

#include "foundation/types.h"

struct TextBox;
struct Prim;

int dlg_LayoutChar(Prim* packet, TextBox* box, int index);
