// render/texture.h — texture sets, the texture table and the screen thumbnails.
#pragma once

#include <cstdio>

#include "foundation/types.h"
#include "platform/texupload.h"

constexpr int LEVEL_PAGE_SLOTS = 44;
constexpr int THUMBNAIL_PAGES = 5;

constexpr u32 hrf_TEXTURE_RAM = 1;
constexpr u32 hrf_SOUND_RAM = 2;

extern TextureEntry gTextureTable[TEXTURE_TABLE_SIZE];
extern u32 gLevelPageCount;
extern u8* gLevelPages8[LEVEL_PAGE_SLOTS];
extern u16* gLevelPages16[LEVEL_PAGE_SLOTS];
extern u32 gThumbnailPageBase;
extern u32 gGlyphPage;
extern TextureEntry* gThumbnailEntries[THUMBNAIL_PAGES];
// The dynamic glyph page and its palette (R, G, B, grey), written by the glyph cache.
extern u8 gGlyphPagePixels[65536];
extern u32 gGlyphPalette[256];

void hwr_LoadTextures(FILE* f);
void hwr_LoadKeyTextures(FILE* f);
void hwr_LoadQuestTextures(FILE* f);
void hwr_LoadLsmTextures(FILE* f);
void hwr_LoadMapTextures(FILE* f);
void hwr_SetTextures();
void hwr_ReadTextureRect(const i32 rect[4], u8* out);
void hwr_GrabThumbnail(u8* buffer);
u32 hwr_SetThumbnail(const u8* pixels, int slot);
i32 hwr_GetFileSize(FILE* f);
// Bytes a set of n pages takes in its file before its tail (both depths unless LO-RES).
u64 hwr_GetSetSize(u32 pageCount);
void hwr_CleanUp(u32 flags);
