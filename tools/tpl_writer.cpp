// tools/tpl_writer.cpp — texture sets (.TPL).
#include "tools/tpl_writer.h"

// Flattens a texture set into one byte buffer, and prepares such sets: one function draws a test
// pattern, another derives 16-bit pages from the 8-bit ones through the palette. Both convert
// colours with the same helper, so opacity is encoded alike. The leading count covers the 8-bit
// pages only.
Bytes tplw_Build(const TplDesc& desc)
{
    Bytes out;
    bw_U32(out, u32(desc.pages8.size()));
    for (u8 b : desc.palette) bw_U8(out, b);
    bw_Zero(out, 1276);
    // Writes exactly TPLW_PAGE8 bytes per page; a longer page is cut, so what follows keeps its
    // offset.
    for (const Bytes& page : desc.pages8)
        for (int i = 0; i < TPLW_PAGE8; i++) bw_U8(out, i < int(page.size()) ? page[size_t(i)] : 0);
    for (const std::vector<u16>& page : desc.pages16)
        for (int i = 0; i < TPLW_TEXELS; i++) bw_U16(out, i < int(page.size()) ? page[size_t(i)] : 0);
    bw_Append(out, desc.tail);
    return out;
}

// 16-bit texel of a palette colour: bit 15 opaque, then 5 bits each of red, green, blue.
static u16 Texel16(const u8* rgb, bool opaque)
{
    // A transparent texel keeps its colour bits: magenta gives 0xFC1F opaque and 0x7C1F
    // transparent.
    return u16((opaque ? 0x8000 : 0) | (rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | rgb[2] >> 3);
}

TplDesc tplw_Sample(int pages, bool high)
{
    TplDesc d;
    // Entries 0..253 a colour ramp, 254 white, 255 magenta (the colour key).
    for (int i = 0; i < 254; i++) {
        d.palette[3 * i + 0] = u8(i);
        d.palette[3 * i + 1] = u8((i * 5) & 255);
        d.palette[3 * i + 2] = u8(255 - i);
    }
    d.palette[3 * 254 + 0] = d.palette[3 * 254 + 1] = d.palette[3 * 254 + 2] = 255;
    d.palette[3 * 255 + 0] = 255;
    d.palette[3 * 255 + 1] = 0;
    d.palette[3 * 255 + 2] = 255;
    for (int p = 0; p < pages; p++) {
        Bytes page(TPLW_PAGE8);
        std::vector<u16> texels;
        if (high) texels.resize(TPLW_TEXELS);
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++) {
                int dx = x - 128, dy = y - 128;
                // Bit 8 of the squared distance flips every 256, so rings narrow outwards:
                // distance 16 gives 1, 23 gives 0.
                int ring = ((dx * dx + dy * dy) >> 8) & 1;
                // The modulo keeps stripes off entries 254 and 255; p * 16 makes neighbouring
                // pages differ.
                u8 index = u8(ring ? 254 : ((x / 8 + y / 8 + p * 16) % 254));
                if (x < 16 && y < 16) index = 255;
                page[size_t(y * 256 + x)] = index;
                if (high) texels[size_t(y * 256 + x)] = Texel16(&d.palette[3 * index], index != 255);
            }
        d.pages8.push_back(page);
        if (high) d.pages16.push_back(texels);
    }
    return d;
}

void tplw_AddHighPages(TplDesc& desc, u8 clear)
{
    desc.pages16.clear();
    for (const Bytes& page : desc.pages8) {
        std::vector<u16> texels(TPLW_TEXELS);
        // Texels beyond a short page stay 0, which is transparent. Transparency goes by index, so
        // another entry of the same colour stays opaque.
        for (int i = 0; i < TPLW_TEXELS && i < int(page.size()); i++)
            texels[size_t(i)] = Texel16(&desc.palette[3 * page[size_t(i)]], page[size_t(i)] != clear);
        desc.pages16.push_back(texels);
    }
}
