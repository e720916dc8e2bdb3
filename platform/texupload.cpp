// platform/texupload.cpp — converting the game's texture table into the device's texture format.
#include "platform/texupload.h"

#include <cstring>

#include "compat/d3d.h"
#include "platform/display.h"
#include "platform/drawlist.h"
#include "platform/renderstate.h"
#include "platform/velum.h"

// Converts the pages of a texture table into managed device textures and keeps the state of the
// current set in gDxTextures. dx_SetTextures frees the previous table, chooses one depth and
// format slot for the whole set, loads each row and then sets up the regrouping heads for the draw
// list. dx_LoadTexture fills a system-memory staging surface through ConvertRow, attaches palette
// and colour key, and has the device load the result into a new texture. dx_FreeTextures undoes
// this and also resets the set's counts. The device and its table of texture formats must be ready
// first.
DxTextureSet gDxTextures = { .table = nullptr,
                             .count = 0,
                             .width = 256,
                             .height = 256,
                             .depth = 16,
                             .slot = TEXSLOT_NONE,
                             .alphaTest = 0,
                             .alphaTextures = 0,
                             .uvScale = 256.0f,
                             .uvBias = 0.1f / 256.0f,
                             .convert = {} };
// Points into gRenderArena, so it is never freed; null when there are no regrouping heads.
DepthBucket* gTextureBuckets;
int gTextureBucketCount;

template <typename T>
static void ReleaseAndClear(T*& p)
{
    if (p) {
        // The pointer is cleared before the release, so a repeated call finds null and does
        // nothing.
        T* q = p;
        p = nullptr;
        q->Release();
    }
}

// Doubles as the end test of a table: the first row without pixels stops the walks in
// dx_SetTextures and dx_FreeTextures.
static int HasPixels(const TextureEntry& e) { return e.pixels8 || e.pixels16 || e.pixels32; }

// Scales 0..255 to 0..levels - 1 and moves it into place: with 32 levels, 255 gives 31 and 128
// gives 16. A channel with 0 levels adds no bits.
static u32 Channel(u32 v, u32 levels, u32 shift) { return ((v * levels) >> 8) << shift; }

static u32 ConvertRgba(u32 r, u32 g, u32 b, u32 a, const ChannelInfo& c)
{
    return Channel(r, c.redLevels, c.redShift) | Channel(g, c.greenLevels, c.greenShift) |
           Channel(b, c.blueLevels, c.blueShift) | Channel(a, c.alphaLevels, c.alphaShift);
}

// A file texel: bit 15 alpha, 5 bits each of red, green, blue.
static u32 Convert16(u32 t, const ChannelInfo& c)
{
    // The 5-bit values are scaled by levels / 32, so with 64 green levels 31 becomes 62. A set
    // alpha bit gives half the level count: 1 of 2 levels, 128 of 256.
    u32 r = (t >> 10) & 31, g = (t >> 5) & 31, b = t & 31;
    return ((r * c.redLevels) >> 5) << c.redShift | ((g * c.greenLevels) >> 5) << c.greenShift |
           ((b * c.blueLevels) >> 5) << c.blueShift | (((t & 0x8000) * c.alphaLevels) >> 16) << c.alphaShift;
}

// The colour key (red low byte, green, blue) in a true-colour format, without alpha.
static u32 ConvertKey(u32 key, const ChannelInfo& c)
{
    return Channel(key & 255, c.redLevels, c.redShift) | Channel((key >> 8) & 255, c.greenLevels, c.greenShift) |
           Channel((key >> 16) & 255, c.blueLevels, c.blueShift);
}

void dx_ConvertPalette(u32 out[256], const u32* palette, const ChannelInfo* info)
{
    const u8* p = reinterpret_cast<const u8*>(palette);
    const u32 levels[4] = { info->redLevels, info->greenLevels, info->blueLevels, info->alphaLevels };
    const u32 shifts[4] = { info->redShift, info->greenShift, info->blueShift, info->alphaShift };
    u32 bias[4];
    // The bias rounds up, so dark colours do not fall to black: with 32 levels it is 7, and a
    // value of 1 gives 8 * 32 >> 8 = 1 while 0 still gives 0. The test avoids dividing by zero for
    // a missing channel.
    for (int c = 0; c < 4; c++) bias[c] = levels[c] ? 256 / levels[c] - 1 : 0;
    for (int i = 0; i < 256; i++) {
        u32 v = 0;
        for (int c = 0; c < 4; c++) {
            u32 x = u32(p[4 * i + c]) + bias[c];
            // Keeps the biased value from spilling into the next level count: 255 + 7 with 32
            // levels must end at 31, not 32.
            if (x > 255) x = 255;
            v |= ((x * levels[c]) >> 8) << shifts[c];
        }
        out[i] = v;
    }
}

static int BytesOfSlot(int slot)
{
    return slot == TEXSLOT_PAL8 ? 1 : slot == TEXSLOT_16 ? 2 : slot == TEXSLOT_24 ? 3 : 4;
}

static void PutTexel(u8* at, int bytes, u32 v)
{
    switch (bytes) {
    case 1: at[0] = u8(v); break;
    case 2: {
        u16 w = u16(v);
        std::memcpy(at, &w, 2);
        break;
    }
    case 3:
        at[0] = u8(v >> 16);
        at[1] = u8(v >> 8);
        at[2] = u8(v);
        break;   // high byte first
    default: std::memcpy(at, &v, 4); break;
    }
}

// Every 16-bit file texel in one format, made once per format (a map change converts dozens of pages);
// *same is 1 when the format is the file's own.
static const u32* Convert16Table(const ChannelInfo& c, int* same)
{
    // Caches one format at a time, so the returned pointer holds a given format only until a call
    // with another one.
    static u32 table[65536];
    static ChannelInfo made;
    static int valid, identity;
    if (!valid || std::memcmp(&made, &c, sizeof c) != 0) {
        // Assumed until a texel changes; the caller may then copy rows without the table.
        identity = 1;
        for (u32 t = 0; t < 65536; t++) {
            table[t] = Convert16(t, c);
            if (table[t] != t) identity = 0;
        }
        made = c;
        valid = 1;
    }
    *same = identity;
    return table;
}

// One row of `w` texels through a lookup table, stored in `bytes`-byte texels.
template <typename T>
static void PutRow(u8* out, int bytes, const T* in, int w, const u32* table)
{
    switch (bytes) {
    // The two common sizes have loops of their own, so the size is not tested again for each
    // texel.
    case 2:
        for (int x = 0; x < w; x++) {
            u16 v = u16(table[in[x]]);
            std::memcpy(out + 2 * size_t(x), &v, 2);
        }
        break;
    case 4:
        for (int x = 0; x < w; x++) std::memcpy(out + 4 * size_t(x), &table[in[x]], 4);
        break;
    default:
        for (int x = 0; x < w; x++) PutTexel(out + size_t(x) * bytes, bytes, table[in[x]]);
        break;
    }
}

// Fills the locked surface from the row; returns the colour key in the texture's format. `keyed`
// receives the keyed palette for a palettised slot.
static u32 ConvertRow(TextureEntry& e, int depth, int slot, u8* bits, int pitch, u8 keyed[1024])
{
    DxTextureSet& s = gDxTextures;
    const ChannelInfo& c = gDxDisplay.texChannels[slot];
    const int w = s.width, h = s.height, bytes = BytesOfSlot(slot);
    // The only branch that fills `keyed`. A row with 16-bit or 32-bit pixels in a true-colour slot
    // still leaves it for the conversions below.
    if (depth == 8) {
        if (e.palette)
            std::memcpy(keyed, e.palette, 1024);
        else
            std::memset(keyed, 0, 1024);
        // Every colour starts opaque, whatever the file's fourth byte says; only the key entry
        // loses its alpha below.
        for (int i = 0; i < 256; i++) keyed[4 * i + 3] = 255;
        // An index of 256 or more means not yet known. The result is written back to the row, so a
        // later load uses it without a search; 0xFFFFFFFF stays when no colour matches.
        if (e.keyIndex >= 256) {
            e.keyIndex = 0xFFFFFFFF;
            // Runs downwards, so of several equal colours the highest index becomes the key.
            for (int i = 255; i >= 0; i--) {
                // Packed with red in the low byte, the order of colourKey, whose top byte is
                // ignored.
                u32 rgb = u32(keyed[4 * i]) | u32(keyed[4 * i + 1]) << 8 | u32(keyed[4 * i + 2]) << 16;
                if (rgb == (e.colourKey & 0xFFFFFF)) {
                    e.keyIndex = u32(i);
                    break;
                }
            }
        }
        if (e.keyIndex < 256) {
            // A colour no real colour of the page maps to, so the key stays apart from black.
            u8* k = keyed + 4 * e.keyIndex;
            // With 32 blue levels dx_ConvertPalette turns the 8 into (8 + 7) * 32 >> 8 = 1, where
            // black gives 0.
            k[0] = 0, k[1] = 0, k[2] = 8, k[3] = 0;
        }
        if (slot == TEXSLOT_PAL8) {
            // Row by row, because the surface's pitch may be wider than the page.
            for (int y = 0; y < h; y++) {
                if (e.pixels8)
                    std::memcpy(bits + size_t(y) * pitch, e.pixels8 + size_t(y) * w, size_t(w));
                else
                    std::memset(bits + size_t(y) * pitch, 0, size_t(w));
            }
            // In a palettised surface the colour key is an index, not a colour.
            return e.keyIndex;
        }
        if (!e.pixels32 && !e.pixels16) {
            // s.convert is scratch space that each 8-bit page overwrites.
            dx_ConvertPalette(s.convert, reinterpret_cast<const u32*>(keyed), &c);
            for (int y = 0; y < h; y++)
                PutRow(bits + size_t(y) * pitch, bytes, e.pixels8 + size_t(y) * w, w, s.convert);
            // The key entry went through the same table as the texels, so the two compare equal on
            // the surface.
            return e.keyIndex < 256 ? s.convert[e.keyIndex] : 0xFFFFFFFF;
        }
    }
    // 32-bit pixels win over 16-bit ones when a row has both.
    if (e.pixels32) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // The bytes lie in memory as blue, green, red, alpha, hence the order t[2], t[1],
                // t[0], t[3].
                const u8* t = reinterpret_cast<const u8*>(e.pixels32) + 4 * (size_t(y) * w + x);
                PutTexel(bits + size_t(y) * pitch + size_t(x) * bytes, bytes, ConvertRgba(t[2], t[1], t[0], t[3], c));
            }
    } else {
        int same = 0;
        const u32* table = Convert16Table(c, &same);
        for (int y = 0; y < h; y++) {
            // Equal values are not enough: a 4-byte texel still has to be widened, so a direct
            // copy also needs 2-byte texels.
            if (same && bytes == 2)
                std::memcpy(bits + size_t(y) * pitch, e.pixels16 + size_t(y) * w, size_t(w) * 2);
            else
                PutRow(bits + size_t(y) * pitch, bytes, e.pixels16 + size_t(y) * w, w, table);
        }
    }
    return ConvertKey(e.colourKey, c);
}

// Shared by the staging surface and the final texture, so both have the same size and pixel format
// for the device's Load.
static DDSURFACEDESC2 TextureDesc(int slot, DWORD caps, DWORD caps2)
{
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = DWORD(gDxTextures.width);
    d.dwHeight = DWORD(gDxTextures.height);
    d.ddpfPixelFormat = gDxDisplay.texFormats[slot];
    d.ddsCaps.dwCaps = caps;
    d.ddsCaps.dwCaps2 = caps2;
    // The mip chain has a single level, so the page itself is all that must be converted.
    if (gDxDevice.caps & dxc_MIPMAP) {
        d.dwFlags |= DDSD_MIPMAPCOUNT;
        d.dwMipMapCount = 1;
        d.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    }
    return d;
}

// The palette of an earlier row of the current table with the same colours (none for rows
// outside the table, such as the fallback).
static IDirectDrawPalette* SharedPalette(const TextureEntry* entry)
{
    TextureEntry* t = gDxTextures.table;
    // Rows outside the table cannot be ordered against it, so they get a palette of their own.
    if (!t || entry < t || entry >= t + TEXTURE_TABLE_SIZE) return nullptr;
    // Same colours means the same palette pointer; the contents are not compared. Only rows that
    // own a palette qualify, and the result is borrowed: the owning row releases it.
    for (const TextureEntry* r = t; r < entry; r++)
        if (r->palette == entry->palette && r->ownPalette) return r->ownPalette;
    return nullptr;
}

// The system-memory surface a page is converted into before the device loads it. While a whole set
// is converted one surface serves every page (a map change converts dozens), else each call makes its
// own.
static struct {
    IDirectDrawSurface7* surface;
    int slot, width, height;
    // Non-zero only while dx_SetTextures loads its rows; TakeStaging then stores the surface it
    // creates.
    int keep;
} sStaging;

// Clearing keep as well makes later single loads create and release their own surface.
static void DropStaging()
{
    ReleaseAndClear(sStaging.surface);
    sStaging.keep = 0;
}

// One reference to a staging surface in the set's format, for the caller to release.
static HRESULT TakeStaging(int slot, IDirectDrawSurface7** out)
{
    DxTextureSet& s = gDxTextures;
    // Reuse requires the same slot and size. The old contents do not matter, since ConvertRow
    // writes every texel of the page.
    if (sStaging.surface && sStaging.slot == slot && sStaging.width == s.width && sStaging.height == s.height) {
        // The caller releases its reference in either case, so the kept surface needs a new one
        // for each use.
        sStaging.surface->AddRef();
        *out = sStaging.surface;
        return DD_OK;
    }
    DDSURFACEDESC2 sd = TextureDesc(slot, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, 0);
    HRESULT hr = gDxStartup.ddraw->CreateSurface(&sd, out, nullptr);
    if (FAILED(hr)) return hr;
    if (sStaging.keep) {
        // A kept surface of another slot or size goes first, or its reference would be lost.
        ReleaseAndClear(sStaging.surface);
        sStaging.surface = *out;
        // This second reference belongs to sStaging and keeps the surface alive after the caller's
        // release.
        sStaging.surface->AddRef();
        sStaging.slot = slot, sStaging.width = s.width, sStaging.height = s.height;
    }
    return hr;
}

int dx_LoadTexture(TextureEntry* entry)
{
    DxStartup& st = gDxStartup;
    DxTextureSet& s = gDxTextures;
    // These tests come before anything is released, so a call refused here leaves the row's
    // present texture alone.
    if (!st.d3d || !st.ddraw || !gDxDisplay.device) return dxe_NODDRAW;
    if (!entry) return dxe_NOTEXTURE;
    // A row without pixels (or a set without a format) has nothing to convert.
    if (s.slot == TEXSLOT_NONE || !HasPixels(*entry)) return dxe_NOTEXTURE;
    // A row with 8-bit pixels alone is treated as 8-bit even in a 16-bit or 32-bit set; ConvertRow
    // then goes through its palette.
    int depth = (entry->pixels8 && !entry->pixels16 && !entry->pixels32) ? 8 : s.depth;
    int slot = s.slot;
    // ConvertRow fills `keyed` only at depth 8, and the palette creation below reads it for this
    // slot.
    if (slot == TEXSLOT_PAL8) depth = 8;
    if (HasPixels(*entry)) {
        // A reload starts by dropping the old objects. A failure further down therefore leaves the
        // row without a texture.
        ReleaseAndClear(entry->systemCopy);
        ReleaseAndClear(entry->ownPalette);
        ReleaseAndClear(entry->texture);
        entry->usedPalette = nullptr;
    }
    IDirectDrawSurface7* system = nullptr;
    HRESULT hr = TakeStaging(slot, &system);
    if (FAILED(hr)) return hr;
    DDSURFACEDESC2 locked{};
    locked.dwSize = sizeof locked;
    hr = system->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    if (FAILED(hr)) {
        system->Release();
        return hr;
    }
    u8 keyed[1024];
    entry->keyValue = ConvertRow(*entry, depth, slot, static_cast<u8*>(locked.lpSurface), int(locked.lPitch), keyed);
    // The surface must be unlocked before the device can load from it.
    system->Unlock(nullptr);

    if (slot == TEXSLOT_PAL8) {
        // Rows with the same palette pointer share one device palette, owned by the earliest;
        // usedPalette then points at it while this row's ownPalette stays null.
        entry->usedPalette = SharedPalette(entry);
        if (!entry->usedPalette) {
            PALETTEENTRY colours[256];
            for (int i = 0; i < 256; i++)
                colours[i] = PALETTEENTRY{ keyed[4 * i], keyed[4 * i + 1], keyed[4 * i + 2], keyed[4 * i + 3] };
            hr = st.ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, colours, &entry->ownPalette, nullptr);
            if (FAILED(hr)) {
                entry->ownPalette = nullptr;
                system->Release();
                return hr;
            }
            entry->usedPalette = entry->ownPalette;
        }
    }

    // Bit 2 wins over bit 1: a hint of 3 gives a dynamic texture, 1 a static one and 0 an opaque
    // one.
    DWORD hint = (entry->usageHint & 2)   ? DDSCAPS2_HINTDYNAMIC
                 : (entry->usageHint & 1) ? DDSCAPS2_HINTSTATIC
                                          : DDSCAPS2_OPAQUE;
    // Managed by Direct3D, with its memory allocated by the Load below.
    DDSURFACEDESC2 sd = TextureDesc(slot, DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD, DDSCAPS2_TEXTUREMANAGE | hint);
    IDirectDrawSurface7* texture = nullptr;
    hr = st.ddraw->CreateSurface(&sd, &texture, nullptr);
    if (SUCCEEDED(hr)) {
        // Both surfaces get the palette before the load, because 8-bit texels mean nothing without
        // it.
        if (entry->usedPalette) {
            system->SetPalette(entry->usedPalette);
            texture->SetPalette(entry->usedPalette);
        }
        // Low and high are equal, so the key range covers exactly one value.
        entry->keyValueHigh = entry->keyValue;
        DDCOLORKEY key = { entry->keyValue, entry->keyValueHigh };
        system->SetColorKey(DDCKEY_SRCBLT, &key);
        texture->SetColorKey(DDCKEY_SRCBLT, &key);
        gDxDisplay.device->Load(texture, nullptr, system, nullptr, 0);
        entry->texture = texture;
    }
    // The surfaces keep their own palette references.
    system->Release();
    return hr;
}

// Format slot for a texture depth; `previous` for a depth that has none.
static int SlotForDepth(int depth, int previous)
{
    // A non-zero dwSize marks a slot for which the device has a format.
    auto filled = [](int slot) { return gDxDisplay.texFormats[slot].dwSize != 0; };
    switch (depth) {
    case 8:
        // Starts at slot 0, the palettised one, and falls back to the true-colour slots for 8-bit
        // pages.
        for (int k = 0; k < TEXSLOT_COUNT; k++)
            if (filled(k)) return k;
        return TEXSLOT_NONE;
    case 16:
        // Starts at 1, since a palettised slot cannot hold 16-bit colour.
        for (int k = 1; k < TEXSLOT_COUNT; k++)
            if (filled(k)) return k;
        return TEXSLOT_NONE;
    case 24:
        // Slot 1 is the last resort, taken only when slots 2 and 3 are both empty.
        if (!filled(2) && !filled(3) && filled(1)) return 1;
        for (int k = 2; k < TEXSLOT_COUNT; k++)
            if (filled(k)) return k;
        return TEXSLOT_NONE;
    case 32:
        // Searches from the widest format down and never takes the palettised slot.
        for (int k = 3; k >= 1; k--)
            if (filled(k)) return k;
        return TEXSLOT_NONE;
    default: return previous;
    }
}

int dx_SetTextures(TextureEntry* table, int width, int height, int maxBits)
{
    DxStartup& st = gDxStartup;
    DxTextureSet& s = gDxTextures;
    if (!st.d3d) return dxe_NODDRAW;
    st.d3d->EvictManagedTextures();
    // With null or the current table nothing is reloaded; the call then only sets up the
    // regrouping heads again, for instance for a new bucket count.
    if (table && table != s.table) {
        // Must run while s.table still names the old table. It also comes before the size test, so
        // a refused size leaves no current table.
        dx_FreeTextures(s.table);
        // Pages are addressed by u8 texel coordinates: at most 256 x 256.
        if (width < 1 || width > 256 || height < 1 || height > 256) return dxe_NOTEXTURE;
        s.width = width;
        s.height = height;
        s.uvScale = float(width);
        // A tenth of a texel, the offset that the vertex builders add to each coordinate.
        s.uvBias = 0.1f / float(width);
        s.table = table;
        int source = 0;
        int rows = 0;
        // Finds the deepest pixel data and the number of rows; an 8-bit row and a 16-bit row
        // together give 16. Counting stops at the first row without pixels.
        for (const TextureEntry* r = table; rows < TEXTURE_TABLE_SIZE && HasPixels(*r); r++, rows++) {
            if (r->pixels8 && source < 8) source = 8;
            if (r->pixels16 && source < 16) source = 16;
            if (r->pixels32) source = 32;
        }
        // The smallest of three limits: maxBits 32, source 16 and a 32-bit display give 16.
        int depth = maxBits;
        if (source < depth) depth = source;
        if (gDxDisplay.bits < depth) depth = gDxDisplay.bits;
        s.depth = depth;
        // A depth that SlotForDepth does not know, such as 0 for an empty table, keeps the
        // previous slot.
        s.slot = SlotForDepth(depth, s.slot);
        s.alphaTest = s.slot != TEXSLOT_PAL8 && (gDxDevice.caps & dxc_ALPHATEST) != 0;
        // Needs a true-colour format with alpha bits of its own, besides alpha testing on the
        // device.
        s.alphaTextures = s.slot != TEXSLOT_NONE && s.slot != TEXSLOT_PAL8 && (gDxDevice.caps & dxc_ALPHATEST) &&
                          (gDxDisplay.texFormats[s.slot].dwFlags & DDPF_ALPHAPIXELS);
        s.count = 0;
        if (s.slot != TEXSLOT_NONE) {
            // Set before the first load, so the whole set is converted in one staging surface
            // until DropStaging.
            sStaging.keep = 1;
            for (int i = 0; i < rows; i++) {
                dx_LoadTexture(&table[i]);
                s.count++;
            }
            // dx_FreeTextures released the fallback's texture as well, so it is made again in the
            // new set's format.
            if (st.fallbackLoaded && s.count > 0) dx_LoadTexture(&st.fallback);
            DropStaging();
        }
    }
    // Cleared first, so a failed test below leaves regrouping off.
    gTextureBuckets = nullptr;
    gTextureBucketCount = 0;
    // One head per page, two groups and one per depth bucket: 30 pages with 1024 buckets need
    // 1056.
    int heads = s.count + 2 + gDxDepthRange.count;
    // The heads live in the render arena, so chain links stay 32-bit offsets.
    if (gDxDisplay.zbuffer && s.count > 1 && heads <= TEXTURE_BUCKET_MAX) {
        // Clears only the heads in use; a zero link ends a chain.
        std::memset(gRenderArena.textureBuckets, 0, sizeof(DepthBucket) * size_t(heads));
        gTextureBuckets = gRenderArena.textureBuckets;
        gTextureBucketCount = heads;
    }
    return dxe_NOTEXTURE;
}

int dx_FreeTextures(TextureEntry* table)
{
    DxStartup& st = gDxStartup;
    DxTextureSet& s = gDxTextures;
    // Forgetting the table lets a later dx_SetTextures with the same pointer load it afresh.
    if (table && table == s.table) s.table = nullptr;
    if (table) {
        if (IDirect3DDevice7* dev = gDxDisplay.device) {
            // Done while the textures still exist, before their references are dropped below.
            dx_ResetTextureStages(dev);
        }
        dx_ForgetDrawState();
        // Cleared as they are released, so a second free releases nothing.
        TextureEntry& f = st.fallback;
        ReleaseAndClear(f.systemCopy);
        ReleaseAndClear(f.ownPalette);
        ReleaseAndClear(f.texture);
        f.usedPalette = nullptr;
        // The pixel pointers mark the table's end here too, so they must still be set when the
        // table is freed; a row cleared earlier would hide the rows after it.
        for (int i = 0; i < TEXTURE_TABLE_SIZE && HasPixels(table[i]); i++) {
            TextureEntry& e = table[i];
            ReleaseAndClear(e.systemCopy);
            ReleaseAndClear(e.ownPalette);
            ReleaseAndClear(e.texture);
            e.usedPalette = nullptr;
        }
    }
    if (st.d3d) st.d3d->EvictManagedTextures();
    // Reached for a null table as well, so such a call still empties the count and switches
    // regrouping off.
    s.count = 0;
    gTextureBuckets = nullptr;
    gTextureBucketCount = 0;
    return 0;
}
