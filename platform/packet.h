// platform/packet.h — primitive packets as the draw list reads them: kinds, flags, layouts, and the
// sizes of the primitive space and the depth-bucket table.
#pragma once

#include <cstddef>

#include "foundation/types.h"

// Packet kinds (code & 0xFC) and the two code bits.
constexpr u8 prm_RAW = 0x01;    // texel drawn unmodulated
constexpr u8 prm_SEMI = 0x02;   // semi-transparent: the blend mode applies
// From here to 0x3C a kind is composed of bits: 0x04 textured, 0x08 quad, 0x10 Gouraud. The two
// low bits stay clear in a kind, so code 0x2E is the flat textured quad 0x2C with prm_SEMI.
constexpr u8 prm_FLAT_TRI = 0x20;
constexpr u8 prm_FLAT_TEX_TRI = 0x24;
constexpr u8 prm_FLAT_QUAD = 0x28;
constexpr u8 prm_FLAT_TEX_QUAD = 0x2C;
constexpr u8 prm_GOURAUD_TRI = 0x30;
constexpr u8 prm_GOURAUD_TEX_TRI = 0x34;
constexpr u8 prm_GOURAUD_QUAD = 0x38;
constexpr u8 prm_GOURAUD_TEX_QUAD = 0x3C;
constexpr u8 prm_LINE = 0x40;
constexpr u8 prm_GOURAUD_LINE = 0x50;
constexpr u8 prm_RECT = 0x60;
constexpr u8 prm_SPRITE = 0x64;
constexpr u8 prm_DOT = 0x68;
constexpr u8 prm_SPRITE8 = 0x74;
constexpr u8 prm_DRAWMODE = 0x80;
constexpr u8 prm_DRAWAREA = 0x84;

// Read for dots: dx_DrawDot adds three dimmer points beside the first unless edge antialiasing is
// on.
constexpr u8 prf_SOFTDOT = 0x01;
constexpr u8 prf_FILTER = 0x02;
// The polygon and line builders then take z from the packet's depth words instead of
// gDxDraw.depth; rectangles, sprites and dots carry no such words.
constexpr u8 prf_OWNDEPTH = 0x04;
constexpr u8 prf_NODEPTHTEST = 0x08;
// Takes effect for the two Gouraud textured kinds, whose packets have alpha words, and only while
// gDxDraw.vertexAlpha is 0.
constexpr u8 prf_VERTEXALPHA = 0x10;
constexpr u8 prf_DEPTHSET = 0x80;   // the executor's own mark

// Both sizes fix array lengths inside RenderArena. At 76 bytes for the largest packet, 153600
// bytes hold 2021 of them.
constexpr int PRIM_SPACE_SIZE = 153600;
constexpr int DEPTH_BUCKET_COUNT = 1024;

// Common 16-byte head of every packet. `link` is an offset into the render arena
// (primitive space and bucket heads), so packet sizes are the same on 64-bit.
struct Prim {
    // 0 ends the chain; dx_ArenaAt turns another value into an address.
    u32 link;
    u16 depth;
    // Opacity of the whole packet, unless gDxDraw.vertexAlpha or per-vertex alpha words replace
    // it.
    u8 alpha;
    u8 flags;
    u8 drawPage, drawBlend, drawState;
    u8 unused;
    // Colour of the first vertex in Gouraud kinds, of the whole primitive in the other drawn
    // kinds; rgb1 onwards hold the later vertices.
    u8 r, g, b;
    u8 code;
};

struct PrimXY {
    i16 x, y;
};
// One byte each, so coordinates stay within a page of 256 by 256 texels.
struct PrimUV {
    u8 u, v;
};
struct PrimRGB {
    u8 r, g, b, pad;
};

struct PrimFlatTri {
    Prim p;
    PrimXY xy0, xy1, xy2;
    u16 depth[3];
    u16 pad;
};
// clut and page sit in the two bytes after uv0 and uv1, so every vertex takes 8 bytes: the
// positions start at 16, 24 and 32.
struct PrimFlatTexTri {
    Prim p;
    PrimXY xy0;
    PrimUV uv0;
    u16 clut;
    PrimXY xy1;
    PrimUV uv1;
    u16 page;
    PrimXY xy2;
    PrimUV uv2;
    u16 pad;
    u16 depth[3];
    u16 pad2;
};
struct PrimFlatQuad {
    Prim p;
    PrimXY xy0, xy1, xy2, xy3;
    u16 depth[4];
};
struct PrimFlatTexQuad {
    Prim p;
    PrimXY xy0;
    PrimUV uv0;
    u16 clut;
    PrimXY xy1;
    PrimUV uv1;
    u16 page;
    PrimXY xy2;
    PrimUV uv2;
    u16 pad;
    PrimXY xy3;
    PrimUV uv3;
    u16 pad2;
    u16 depth[4];
};
struct PrimGouraudTri {
    Prim p;
    PrimXY xy0;
    PrimRGB rgb1;
    PrimXY xy1;
    PrimRGB rgb2;
    PrimXY xy2;
    u16 depth[3];
    u16 pad;
};
// Each vertex after the first is preceded by its colour, which makes the stride 12 bytes: the
// positions start at 16, 28 and 40.
struct PrimGouraudTexTri {
    Prim p;
    PrimXY xy0;
    PrimUV uv0;
    u16 clut;
    PrimRGB rgb1;
    PrimXY xy1;
    PrimUV uv1;
    u16 page;
    PrimRGB rgb2;
    PrimXY xy2;
    PrimUV uv2;
    u16 pad;
    u16 depth[3];
    // One word per vertex, of which the builder reads the first byte.
    u16 alpha[3];
};
struct PrimGouraudQuad {
    Prim p;
    PrimXY xy0;
    PrimRGB rgb1;
    PrimXY xy1;
    PrimRGB rgb2;
    PrimXY xy2;
    PrimRGB rgb3;
    PrimXY xy3;
    u16 depth[4];
};
struct PrimGouraudTexQuad {
    Prim p;
    PrimXY xy0;
    PrimUV uv0;
    u16 clut;
    PrimRGB rgb1;
    PrimXY xy1;
    PrimUV uv1;
    u16 page;
    PrimRGB rgb2;
    PrimXY xy2;
    PrimUV uv2;
    u16 pad;
    PrimRGB rgb3;
    PrimXY xy3;
    PrimUV uv3;
    u16 pad2;
    u16 depth[4];
    u16 alpha[4];
};
struct PrimLine {
    Prim p;
    PrimXY xy0, xy1;
    u16 depth[2];
};
struct PrimGouraudLine {
    Prim p;
    PrimXY xy0;
    PrimRGB rgb1;
    PrimXY xy1;
    u16 depth[2];
};
struct PrimRect {
    Prim p;
    PrimXY xy;
    i16 width, height;
};
struct PrimSprite {
    Prim p;
    PrimXY xy;
    PrimUV uv;
    u16 clut;
    i16 width, height;
};
struct PrimDot {
    Prim p;
    PrimXY xy;
};
// Has no size fields: the builder draws it 8 by 8.
struct PrimSprite8 {
    Prim p;
    PrimXY xy;
    PrimUV uv;
    u16 clut;
};
struct PrimDrawMode {
    Prim p;
    u16 page;
    u16 pad;
};
struct PrimDrawArea {
    Prim p;
    // dx_DrawArea takes words 0 to 3 as viewport x, y, width and height, and copies all six into
    // the display environment.
    u32 area[6];
};

// The vertex builders read packets by byte offset, so a layout change must be matched in the
// PolyLayout tables and in the offsets used by the line, rectangle, sprite and dot code.
static_assert(sizeof(Prim) == 16);
static_assert(sizeof(PrimFlatTri) == 36);
static_assert(sizeof(PrimFlatTexTri) == 48);
static_assert(sizeof(PrimFlatQuad) == 40);
static_assert(sizeof(PrimFlatTexQuad) == 56);
static_assert(sizeof(PrimGouraudTri) == 44);
static_assert(sizeof(PrimGouraudTexTri) == 60);
static_assert(sizeof(PrimGouraudQuad) == 52);
static_assert(sizeof(PrimGouraudTexQuad) == 76);
static_assert(sizeof(PrimLine) == 28);
static_assert(sizeof(PrimGouraudLine) == 32);
static_assert(sizeof(PrimRect) == 24);
static_assert(sizeof(PrimSprite) == 28);
static_assert(sizeof(PrimDot) == 20);
static_assert(sizeof(PrimSprite8) == 24);
static_assert(sizeof(PrimDrawMode) == 20);
static_assert(sizeof(PrimDrawArea) == 40);
static_assert(offsetof(PrimFlatTexTri, page) == 30);
static_assert(offsetof(PrimGouraudTexTri, page) == 34);
static_assert(offsetof(PrimGouraudTexQuad, rgb3) == 48);
static_assert(offsetof(PrimGouraudTexQuad, alpha) == 68);
