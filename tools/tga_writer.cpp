// tools/tga_writer.cpp — the fallback texture file.
#include "tools/tga_writer.h"

Bytes tgaw_BuildMatrix(const u8 bgrMap[768], const u8 pixels[65536])
{
    const u8 header[18] = {
        0,               // no image id
        1,               // colour map present
        1,               // colour-mapped image
        0,    0,         // first map entry
        0,    1,         // 256 map entries
        24,              // bits per map entry
        0,    0, 0, 0,   // origin
        0,    1, 0, 1,   // 256 x 256
        8,               // bits per pixel
        0x20,            // rows from the top
    };
    Bytes out;
    bw_Raw(out, header, sizeof header);
    bw_Raw(out, bgrMap, 768);
    bw_Raw(out, pixels, 65536);
    return out;
}

Bytes tgaw_SampleMatrix()
{
    u8 map[768] = {};
    map[3 * 1 + 0] = 255;   // 1: magenta
    map[3 * 1 + 2] = 255;
    map[3 * 2 + 0] = map[3 * 2 + 1] = map[3 * 2 + 2] = 128;   // 2: grey
    static u8 pixels[65536];
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) pixels[y * 256 + x] = ((x >> 5) ^ (y >> 5)) & 1 ? 1 : 2;
    return tgaw_BuildMatrix(map, pixels);
}
