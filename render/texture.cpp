// render/texture.cpp — texture sets: the page stores, the texture table, thumbnails and read-back.
#include "render/texture.h"

#include <cstring>
#include <initializer_list>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "compat/win32.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/frame.h"
#include "platform/texupload.h"
#include "shell/screen.h"
#include "shell/settings.h"

constexpr u32 kSlot = 131072;   // one slot holds a page of either depth
constexpr u32 kPage8 = 65536;
constexpr long kPagesAt = 2048;
constexpr int kMenuSlots = 4;
constexpr u32 kKey8 = 0xFF00FF;   // magenta
constexpr u32 kKey16 = 0x80000;
constexpr u32 kTextureBudget8 = 4194304;

TextureEntry gTextureTable[TEXTURE_TABLE_SIZE];
u32 gLevelPageCount;
u8* gLevelPages8[LEVEL_PAGE_SLOTS];
u16* gLevelPages16[LEVEL_PAGE_SLOTS];
u32 gThumbnailPageBase;
u32 gGlyphPage;
TextureEntry* gThumbnailEntries[THUMBNAIL_PAGES];
u8 gGlyphPagePixels[65536];
u32 gGlyphPalette[256];

// A menu set: its store, its palette and how many pages it may hold.
struct PageStore {
    u8* slots;
    int slotCount;
    u32 palette[256];
};

alignas(16) static u8 sLevelStore[LEVEL_PAGE_SLOTS * kSlot];
alignas(16) static u8 sMapStore[kMenuSlots * kSlot];
alignas(16) static u8 sLsmStore[kMenuSlots * kSlot];
alignas(16) static u8 sQuestStore[kMenuSlots * kSlot];
alignas(16) static u8 sKeyStore[kSlot];
static u8 sThumbnails[THUMBNAIL_PAGES][kPage8];
static u32 sLevelPalette[256];
static u32 sThumbnailPalette[256];
static PageStore sMap = { sMapStore, kMenuSlots, {} };
static PageStore sLsm = { sLsmStore, kMenuSlots, {} };
static PageStore sQuest = { sQuestStore, kMenuSlots, {} };
static PageStore sKey = { sKeyStore, 1, {} };

static u32 PaletteEntry(u32 r, u32 g, u32 b)
{
    u32 grey = (30 * r + 59 * g + 11 * b) / 100;
    return r | g << 8 | b << 16 | grey << 24;
}

// The depth every loader reads, decided when it runs.
static int Read8Bit() { return gTextureMemory < kTextureBudget8 && (gLoRes || (gDeviceCaps & dxc_TEX8)); }

i32 hwr_GetFileSize(FILE* f)
{
    if (!f) return 0;
    long at = ftell(f);
    if (fseek(f, 0, SEEK_END) != 0) return 0;
    long size = ftell(f);
    fseek(f, at, SEEK_SET);
    return i32(size < 0 ? 0 : size);
}

u64 hwr_GetSetSize(u32 pageCount) { return u64(kPagesAt) + u64(pageCount) * (gLoRes ? kPage8 : kPage8 + kSlot); }

// Reads exactly n bytes; a short read zeroes the rest, so no stale bytes remain.
static int ReadAll(FILE* f, u8* out, size_t n)
{
    size_t got = fread(out, 1, n, f);
    if (got < n) std::memset(out + got, 0, n - got);
    return got == n;
}

// Count and palette of a set at the file position; 0 when the file cannot hold `maxPages` of
// the depth read (the file must hold every page the reader passes over).
static int ReadHeader(FILE* f, int maxPages, u32* count, u32 palette[256])
{
    long start = ftell(f);
    i32 size = hwr_GetFileSize(f);
    u8 head[4 + 768];
    if (start < 0 || fread(head, 1, sizeof head, f) != sizeof head) return 0;
    u32 n = u32(head[0]) | u32(head[1]) << 8 | u32(head[2]) << 16 | u32(head[3]) << 24;
    if (n > u32(maxPages)) return 0;
    if (u64(start) + hwr_GetSetSize(n) > u64(size)) return 0;
    for (int i = 0; i < 256; i++) palette[i] = PaletteEntry(head[4 + 3 * i], head[5 + 3 * i], head[6 + 3 * i]);
    *count = n;
    return 1;
}

// Pages of a set whose header was read: into `store` at `step` bytes per page. Leaves the file
// at the tail.
static void ReadPages(FILE* f, long start, u32 n, u8* store, u32 step, int eightBit)
{
    fseek(f, start + kPagesAt, SEEK_SET);
    if (eightBit) {
        for (u32 i = 0; i < n; i++) ReadAll(f, store + i * step, kPage8);
        if (!gLoRes) fseek(f, long(n) * long(kSlot), SEEK_CUR);
    } else {
        fseek(f, long(n) * long(kPage8), SEEK_CUR);
        for (u32 i = 0; i < n; i++) ReadAll(f, store + i * step, kSlot);
    }
}

void hwr_LoadTextures(FILE* f)
{
    OutputDebugStringA("-----------------------\nhwr_LoadTextures();\n");
    dx_FreeTextures(gTextureTable);
    OutputDebugStringA("FREED TEXTURES\n");
    std::memset(gTextureTable, 0, sizeof gTextureTable);
    for (u32 i = 0; i < gLevelPageCount && i < LEVEL_PAGE_SLOTS; i++) {
        gLevelPages8[i] = nullptr;
        gLevelPages16[i] = nullptr;
    }
    gLevelPageCount = 0;
    if (!f) return;
    long start = ftell(f);
    u32 n = 0;
    u32 palette[256];
    if (!ReadHeader(f, LEVEL_PAGE_SLOTS, &n, palette)) {
        // A set that does not fit its store or its file: an empty set and an empty tail.
        OutputDebugStringA("hwr_LoadTextures: bad texture set\n");
        fseek(f, 0, SEEK_END);
        return;
    }
    std::memcpy(sLevelPalette, palette, sizeof palette);
    int eightBit = Read8Bit();
    ReadPages(f, start, n, sLevelStore, eightBit ? kPage8 : kSlot, eightBit);
    for (u32 i = 0; i < n; i++) {
        gLevelPages8[i] = eightBit ? sLevelStore + i * kPage8 : nullptr;
        gLevelPages16[i] = eightBit ? nullptr : reinterpret_cast<u16*>(sLevelStore + i * kSlot);
    }
    gLevelPageCount = n;
}

// A menu set into its store; a bad file leaves the store as it was.
static void LoadMenuSet(FILE* f, PageStore& store)
{
    if (!f) return;
    long start = ftell(f);
    u32 n = 0;
    u32 palette[256];
    if (!ReadHeader(f, store.slotCount, &n, palette)) {
        OutputDebugStringA("hwr_Load: bad menu texture set\n");
        fseek(f, 0, SEEK_END);
        return;
    }
    std::memcpy(store.palette, palette, sizeof palette);
    ReadPages(f, start, n, store.slots, kSlot, Read8Bit());
}

void hwr_LoadKeyTextures(FILE* f) { LoadMenuSet(f, sKey); }
void hwr_LoadQuestTextures(FILE* f) { LoadMenuSet(f, sQuest); }
void hwr_LoadMapTextures(FILE* f) { LoadMenuSet(f, sMap); }

void hwr_LoadLsmTextures(FILE* f)
{
    LoadMenuSet(f, sLsm);
    // 3-3-2, as the screen grab packs it: red bits 7-5, green 4-2, blue 1-0.
    for (u32 i = 0; i < 256; i++)
        sThumbnailPalette[i] = PaletteEntry((i & 0xE0) * 255 / 224, (i & 0x1C) * 2040 / 224, (i & 3) * 85);
}

static void SetRow(TextureEntry& row, u8* slot, int eightBit, const u32* palette)
{
    if (eightBit)
        row.pixels8 = slot;
    else
        row.pixels16 = reinterpret_cast<u16*>(slot);
    row.palette = const_cast<u32*>(palette);
    row.keyIndex = 256;
    row.colourKey = eightBit ? kKey8 : kKey16;
}

void hwr_SetTextures()
{
    OutputDebugStringA("-----------------------\nhwr_SetTextures();\n");
    dx_FreeTextures(gTextureTable);
    OutputDebugStringA("FREED TEXTURES\n");
    std::memset(gTextureTable, 0, sizeof gTextureTable);
    // Without level pages the menu stores decide: they were read by the same depth rule.
    int eightBit = gLevelPageCount > 0 ? gLevelPages8[0] != nullptr : Read8Bit();
    OutputDebugStringA(eightBit ? "SETTING 8BIT TEXTURES\n" : "SETTING 16BIT TEXTURES\n");
    u32 n = gLevelPageCount;
    for (u32 i = 0; i < n; i++) {
        TextureEntry& row = gTextureTable[i];
        row.pixels8 = gLevelPages8[i];
        row.pixels16 = gLevelPages16[i];
        row.palette = sLevelPalette;
        row.keyIndex = 256;
        row.colourKey = eightBit ? kKey8 : kKey16;
    }
    u32 r = n;
    for (PageStore* store : { &sMap, &sLsm, &sQuest })
        for (int k = 0; k < kMenuSlots; k++)
            SetRow(gTextureTable[r++], store->slots + k * kSlot, eightBit, store->palette);
    SetRow(gTextureTable[r++], sKey.slots, eightBit, sKey.palette);
    gThumbnailPageBase = r;
    for (int k = 0; k < THUMBNAIL_PAGES; k++) {
        TextureEntry& row = gTextureTable[r++];
        row.pixels8 = sThumbnails[k];
        row.palette = sThumbnailPalette;
        row.keyIndex = 256;
        row.colourKey = kKey8;
        gThumbnailEntries[k] = &row;
    }
    gGlyphPage = r;
    TextureEntry& glyph = gTextureTable[r];
    glyph.pixels8 = gGlyphPagePixels;
    glyph.palette = gGlyphPalette;
    glyph.keyIndex = 0;
    glyph.colourKey = 0;
    dx_SetTextures(gTextureTable, 256, 256, eightBit ? 8 : 16);
    dx_SetColorKey(1);
}

void hwr_ReadTextureRect(const i32 rect[4], u8* out)
{
    i32 x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    if (!out || w <= 0 || h <= 0) return;
    // The rectangle must lie inside one loaded page; anything else reads as zeros.
    u32 page = u32(y / 256) * 8 + u32(x / 128);
    int inside = x >= 0 && y >= 0 && i64(x & 127) + w <= 128 && i64(y & 255) + h <= 256 && page < gLevelPageCount;
    if (!inside || (!gLevelPages8[page] && !gLevelPages16[page])) {
        std::memset(out, 0, size_t(h) * 2 * size_t(w));
        return;
    }
    u32 at = u32(y & 255) * 256 + u32(x & 127) * 2;
    for (i32 row = 0; row < h; row++, at += 256) {
        if (gLevelPages8[page]) {
            std::memcpy(out, gLevelPages8[page] + at, size_t(2 * w));
            out += 2 * w;
        } else {
            const u16* src = gLevelPages16[page] + at;
            for (i32 k = 0; k < 2 * w; k++) *out++ = (src[k] & 0x8000) ? 0 : 254;
        }
    }
}

void hwr_GrabThumbnail(u8* buffer) { dx_GrabScreen(buffer, 4, 4); }

u32 hwr_SetThumbnail(const u8* pixels, int slot)
{
    if (!pixels || slot < 0 || slot >= 2 * THUMBNAIL_PAGES) return 0;
    u8* page = sThumbnails[slot / 2];
    u32 top = 128 * u32(slot & 1);
    for (u32 row = 0; row < 120; row++) std::memcpy(page + (top + row) * 256, pixels + row * 160, 160);
    if (gThumbnailEntries[slot / 2]) dx_LoadTexture(gThumbnailEntries[slot / 2]);
    u32 t = gThumbnailPageBase + u32(slot / 2);
    return (t & 7) | (t & ~7u & 0xFF) << 8 | top << 24;
}

void hwr_CleanUp(u32 flags)
{
    if (flags & hrf_SOUND_RAM) {
        snd_StopAll();
        snd_RemoveAllEmitters();
    }
    if (flags & hrf_TEXTURE_RAM) {
        OutputDebugStringA("-----------------------\nhwr_CleanUp(hrf_TEXTURE_RAM);\n");
        dx_FreeTextures(gTextureTable);
        OutputDebugStringA("FREED TEXTURES\n");
    }
}
