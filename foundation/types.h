// foundation/types.h — the integer widths and the shared maths records every module uses.
#pragma once

#include <cstddef>
#include <cstdint>

using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// 12 fraction bits: 4096 = 1.0; a product is shifted right by 12 (arithmetic).
using Fixed = i32;

// 4096 units per turn; tables are indexed with angle & 4095.
using Angle = i16;

struct Vector {
    i32 x, y, z;   // 2048 world units are one terrain cell
};

struct ShortVector {
    i16 x, y, z, pad;   // transform unit input
};

// Rotation row-major (row r = m[3r..3r+2]), 4096 = 1.0, then the translation.
struct Matrix {
    i16 m[9];
    i32 t[3];
};

static_assert(sizeof(Vector) == 12);
static_assert(sizeof(ShortVector) == 8);
static_assert(sizeof(Matrix) == 32);
static_assert(offsetof(Matrix, t) == 20);
