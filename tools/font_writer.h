// tools/font_writer.h — font files (16 x 16 one-bit glyphs by character code) and the named font
// records of a font bank, byte for byte as the game reads them.
#pragma once

#include <string>
#include <vector>

#include "tools/archive_writer.h"

struct FontGlyph {
    u16 code;
    u8 bits[32];   // 16 rows of 2 bytes, bit 0 the leftmost pixel
};

// u32 count, the codes, the glyphs, then the 128-byte width table when `widths` is given.
Bytes fntw_FontFile(const std::vector<FontGlyph>& glyphs, const i8* widths);
// Our own pixel font: ASCII 33..126 and the Latin-1 letters and signs from 161, each a 5 x 8
// design drawn twice the size; `widths` receives the width table of the ASCII characters.
std::vector<FontGlyph> fntw_SampleGlyphs(i8 widths[128]);
Bytes fntw_SampleFontFile();

struct FontRecordDesc {
    std::string name;   // up to 15 characters
    u8 pageColumn = 0, pageRow8 = 0, clutRow = 0, lineHeight = 16;
    u8 map[256] = {};                               // character code to glyph index; 0 = not in the font
    std::vector<u8> u, v, width, height, yOffset;   // one per glyph
};

// A record: 48-byte head, the character map, the five glyph arrays, padded to 4 bytes.
Bytes fntw_FontRecord(const FontRecordDesc& d);
// u32 count, then the records.
Bytes fntw_Bank(const std::vector<FontRecordDesc>& fonts);
// The main bank of the sample texture sets: "DIALOGFONT", "STATUS", "DEBUGFONT" and the ten
// "SMARTDIGITS" glyphs at (x, y) of texture page `texture`, 8 x 12 texels each.
std::vector<FontRecordDesc> fntw_SampleMainBank(int texture, int x, int y);
// The ten digit pictures of "SMARTDIGITS", 8 x 12 each side by side: 1 = ink.
std::vector<u8> fntw_DigitPixels();
