// tools/tga_writer.h — the platform's fallback texture "MATRIX.TGA": 256 x 256, 8-bit colour-mapped.
#pragma once

#include "tools/archive_writer.h"

// 18 header bytes, the colour map (256 entries blue, green, red), then 65,536 pixel bytes.
Bytes tgaw_BuildMatrix(const u8 bgrMap[768], const u8 pixels[65536]);
// The sample fallback: a magenta and grey checkerboard of 32-texel squares.
Bytes tgaw_SampleMatrix();
