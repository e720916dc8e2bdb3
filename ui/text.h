// ui/text.h — text files and text lookup by key.
#pragma once

#include <cstdio>

#include "foundation/types.h"

void dlg_LoadGlobalText(FILE* f);
void dlg_LoadRegionText(FILE* f);
// The region text first, then the global one; null for a null or unknown key.
const char16_t* dlg_FindText(const char* key);
void dlg_CleanUp(int freeText);
