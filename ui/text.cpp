// ui/text.cpp — the global and region text files: one read of the text block, one pass to index it.
#include "ui/text.h"

#include "foundation/bytes.h"
#include "foundation/memory.h"

DlgTable gGlobalText;
DlgTable gRegionText;

static void LoadText(DlgTable& t, FILE* f, const char* tag)
{
    if (t.block) lmem_Free(t.block, "dlgCleanUp-textRAM");   // never leak a table loaded twice
    t = {};
    if (!f) return;
    u8 head[8];
    if (std::fread(head, 1, 8, f) != 8) return;
    u32 size = byt_Get32(head), count = byt_Get32(head + 4);
    // Size and count must fit the file and the block: every entry holds two zero units at least.
    long at = std::ftell(f);
    if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return;
    long end = std::ftell(f);
    if (end < at || std::fseek(f, at, SEEK_SET) != 0) return;
    u64 blockSize = u64(size) + 4 * u64(count) + 3;
    if (u64(size) > u64(end - at) || 4 * u64(count) > u64(size) || blockSize > 0xFFFFFFFFu) return;
    u8* block = static_cast<u8*>(lmem_Alloc(&gMainPool, u32(blockSize), tag));
    if (!block) return;
    if (std::fread(block, 1, size, f) != size) {
        lmem_Free(block, tag);
        return;
    }
    t.block = block;
    t.index = reinterpret_cast<u32*>(block + ((u64(size) + 3) & ~u64(3)));
    u32 pos = 0, n = 0;
    for (; n < count; n++) {
        u32 start = pos;
        int zeros = 0;
        while (zeros < 2 && pos + 2 <= size) {
            if (byt_Get16(block + pos) == 0) zeros++;
            pos += 2;
        }
        if (zeros < 2) break;   // an entry without its end stops the index
        t.index[n] = start;
    }
    t.count = n;
}

void dlg_LoadGlobalText(FILE* f) { LoadText(gGlobalText, f, "LOADGLOBTXT"); }
void dlg_LoadRegionText(FILE* f) { LoadText(gRegionText, f, "LOADDLGTXT"); }

static const char16_t* Find(const DlgTable& t, const char* key)
{
    for (u32 i = 0; i < t.count; i++) {
        const char16_t* k = reinterpret_cast<const char16_t*>(t.block + t.index[i]);
        int j = 0;
        while (key[j] && k[j] == char16_t(u8(key[j]))) j++;
        if (key[j] == 0 && k[j] == 0) return k + j + 1;
    }
    return nullptr;
}

const char16_t* dlg_FindText(const char* key)
{
    if (!key) return nullptr;
    if (const char16_t* s = Find(gRegionText, key)) return s;
    return Find(gGlobalText, key);
}

void dlg_CleanUp(int freeText)
{
    if (!freeText) return;
    if (gRegionText.block) lmem_Free(gRegionText.block, "dlgCleanUp-textRAM");
    gRegionText = {};
}
