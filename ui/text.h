// ui/text.h — text files and text lookup by key.
#pragma once

#include <cstdio>

#include "foundation/types.h"

// One loaded text file: the text block with its key index behind it (32-bit offsets from the
// block's start to each entry's key, at the first 4-byte boundary after the text).
struct DlgTable {
    u8* block;
    u32* index;
    u32 count;
};

extern DlgTable gGlobalText;
extern DlgTable gRegionText;

void dlg_LoadGlobalText(FILE* f);
void dlg_LoadRegionText(FILE* f);
// The region text first, then the global one; null for a null or unknown key.
const char16_t* dlg_FindText(const char* key);
void dlg_CleanUp(int freeText);
