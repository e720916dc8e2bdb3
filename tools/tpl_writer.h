// tools/tpl_writer.h — texture sets (.TPL): count, palette, 8-bit pages, optional 16-bit pages, tail.
#pragma once

#include <vector>

#include "tools/archive_writer.h"

constexpr int TPLW_PAGE8 = 65536;    // bytes of one 8-bit page
constexpr int TPLW_TEXELS = 65536;   // texels of one 16-bit page

struct TplDesc {
    u8 palette[768] = {};                    // 256 entries R, G, B
    std::vector<Bytes> pages8;               // each 65,536 palette indices, row by row
    std::vector<std::vector<u16>> pages16;   // empty (low resolution) or one per 8-bit page
    Bytes tail;                              // sprite banks and fonts, handed on as they are
};

// The file: u32 page count, palette, 1276 reserved zero bytes, the pages, the tail. A page
// shorter than its size is padded with zeros.
Bytes tplw_Build(const TplDesc& desc);
// A small generated set: `pages` pages of stripes, rings and a magenta-keyed corner; with
// `high` each page also as 16-bit texels (the magenta corner transparent).
TplDesc tplw_Sample(int pages, bool high);
// Each 8-bit page once more as 16-bit texels; the palette entry `clear` becomes transparent.
void tplw_AddHighPages(TplDesc& desc, u8 clear);
