// platform/texupload.h — the texture table's rows and their upload as Direct3D textures.
#pragma once

#include "foundation/types.h"

struct ChannelInfo;
struct DepthBucket;
struct IDirectDrawPalette;
struct IDirectDrawSurface7;

constexpr int TEXTURE_TABLE_SIZE = 129;

// One row of the texture table: the game fills the first six fields, the platform
// layer the rest. A row without any pixels ends the table. Never written to a file.
struct TextureEntry {
    u8* pixels8;
    u32* palette;   // 256 entries R, G, B, grey
    u16* pixels16;
    u32* pixels32;
    u32 keyIndex;   // 256: the platform finds the entry whose RGB equals colourKey
    u32 colourKey;
    u32 usageHint;
    IDirectDrawPalette* ownPalette;
    IDirectDrawPalette* usedPalette;
    IDirectDrawSurface7* systemCopy;
    u32 keyValue;
    u32 keyValueHigh;
    IDirectDrawSurface7* texture;
};

constexpr int TEXSLOT_NONE = 4;   // no texture format: nothing is uploaded

// The library's current texture set.
struct DxTextureSet {
    TextureEntry* table;   // null when none
    int count;             // rows uploaded
    int width, height;     // page size of the set
    int depth;             // 8, 16, 24 or 32
    int slot;              // TEXSLOT_ of the display's texture formats, or TEXSLOT_NONE
    int alphaTest;         // transparency by alpha test instead of colour key
    int alphaTextures;     // the slot's format has alpha and the device has the alpha test
    float uvScale;         // texel coordinate t becomes t / uvScale + uvBias
    float uvBias;          // 0.1 / width
    u32 convert[256];      // palette conversion of the last palettised row in a true-colour slot
};

extern DxTextureSet gDxTextures;
// The draw list's regrouping heads (inside the render arena), null without regrouping, and their
// number: textures + 2 + depth buckets.
extern DepthBucket* gTextureBuckets;
extern int gTextureBucketCount;

int dx_SetTextures(TextureEntry* table, int width, int height, int maxBits);
int dx_LoadTexture(TextureEntry* entry);
int dx_FreeTextures(TextureEntry* table);
void dx_ConvertPalette(u32 out[256], const u32* palette, const ChannelInfo* info);
