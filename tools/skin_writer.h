// tools/skin_writer.h — the set-up program's resources: BMP files, the region-data block of a
// shape, and our own sample skin drawn by code (33 bitmaps, the icon, the window's region).
#pragma once

#include <string>

#include "tools/archive_writer.h"

// An 8-bit BMP (bottom-up rows, 256-entry palette of 0x00RRGGBB) of width x height indices.
Bytes skw_Bmp8(int width, int height, const u8* indices, const u32 palette[256]);
// A 1-bit BMP: black where inside[...] is 0, white elsewhere.
Bytes skw_Bmp1(int width, int height, const u8* inside);

// A region-data block (32-byte header, then rectangles of four i32) of the points of a width x
// height area where inside[...] is set; one band of rectangles per run of equal rows.
Bytes skw_RegionData(int width, int height, const u8* inside);

// The outline of the sample window, 641 x 481 (the column and row beyond the 640 x 480 shape
// bitmap are inside, as the window's region takes them).
void skw_SampleOutline(u8 inside[641 * 481]);

struct SkinFile {
    std::string folder;   // below the data folder
    std::string name;
    Bytes bytes;
};
// "RES/BITMAP/<id>.BMP" for the 33 bitmaps, "RES/ICON/107.BMP" and "RES/RCDATA/164.BIN".
std::vector<SkinFile> skw_SampleSkin();
