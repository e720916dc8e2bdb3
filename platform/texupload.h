// platform/texupload.h — uploading the game's texture table as Direct3D textures.
#pragma once

#include "foundation/types.h"

struct TextureEntry;
struct ChannelInfo;
struct DepthBucket;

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
