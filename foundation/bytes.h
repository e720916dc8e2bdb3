// foundation/bytes.h — little-endian fields of file records, read and written byte by byte.
#pragma once

#include "foundation/types.h"

inline u16 byt_Get16(const u8* p) { return u16(p[0] | p[1] << 8); }
inline u32 byt_Get32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

inline void byt_Put16(u8* p, u32 v)
{
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}

inline void byt_Put32(u8* p, u32 v)
{
    p[0] = u8(v);
    p[1] = u8(v >> 8);
    p[2] = u8(v >> 16);
    p[3] = u8(v >> 24);
}
