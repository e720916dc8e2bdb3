// compat/raster/raster.h — the software rasterizer behind IDirect3DDevice7::DrawPrimitive.
//
// Draws triangle, line and point lists of pre-transformed vertices with Direct3D 7's rules: pixel
// centres on integer coordinates, the top-left fill rule, affine interpolation (rhw is always 1),
// wrap addressing, the viewport as the clip rectangle, z clamped to 0..1 per pixel.
#pragma once

#include "foundation/types.h"

// The 28-byte vertex of the flexible vertex format XYZRHW | DIFFUSE | TEX1 (0x144).
struct RasterVertex {
    float x, y;    // screen pixels; a pixel's centre is at integer coordinates
    float z;       // depth 0..1 (clamped per pixel)
    float rhw;     // ignored: interpolation is affine
    u32 diffuse;   // ARGB
    float u, v;    // texture coordinates, 1.0 = the texture's width or height; wrapped
};
static_assert(sizeof(RasterVertex) == 28);

// Target pixel formats.
enum RasterTargetFormat : int {
    rtg_RGB565 = 0,     // 16 bits: 5-6-5
    rtg_XRGB8888 = 1,   // 32 bits: X8R8G8B8
};

struct RasterTarget {
    void* pixels;   // top-left pixel
    int pitch;      // bytes from one row to the next
    int width, height;
    int format;       // RasterTargetFormat
    u16* depth;       // 16-bit Z-buffer (0 near, 65535 far) of at least width x height, or null
    int depthPitch;   // bytes from one Z row to the next
};

// Texture formats (those the device offers).
enum RasterTextureFormat : int {
    rtx_RGB565 = 0,
    rtx_ARGB1555 = 1,
    rtx_ARGB4444 = 2,
    rtx_ARGB8888 = 3,
    rtx_XRGB8888 = 4,
    rtx_PAL8 = 5,   // 8-bit indices into `palette`
};

struct RasterTexture {
    const void* texels;   // top-left texel
    int pitch;            // bytes from one row to the next
    int width, height;    // any size; powers of two take the fast paths
    int format;           // RasterTextureFormat
    const u32* palette;   // rtx_PAL8: 256 entries X8R8G8B8 (texels are opaque)
    int hasColorKey;      // 1: texels equal to colorKey are transparent while colour keying is on
    u32 colorKey;         // raw texel value (the index for rtx_PAL8)
    u32 stamp;            // must change whenever the texels or the palette change (the rasterizer
                          // caches converted copies keyed by texels pointer and stamp); a global
                          // counter is the safe choice
};

enum RasterZFunc : int {
    rzf_LESSEQUAL = 0,   // pass when new z <= stored z
    rzf_ALWAYS = 1,
};

// The five source/destination pairs (D3DRENDERSTATE_SRCBLEND / DESTBLEND) the game uses.
enum RasterBlend : int {
    rbl_ONE_ZERO = 0,   // opaque (also: alpha blending disabled)
    rbl_SRCALPHA_INVSRCALPHA = 1,
    rbl_ONE_ONE = 2,            // additive, saturating
    rbl_ZERO_INVSRCCOLOR = 3,   // subtractive: dst * (1 - src)
    rbl_ZERO_SRCCOLOR = 4,      // multiplicative: dst * src
};

// Stage-0 colour and alpha operations, with the argument already chosen.
enum RasterOp : int {
    rop_MODULATE = 0,   // texture * diffuse
    rop_TEXTURE = 1,    // select the texture (SELECTARG1 with D3DTA_TEXTURE)
    rop_DIFFUSE = 2,    // select the diffuse (SELECTARG1 with D3DTA_DIFFUSE, or SELECTARG2)
    rop_DISABLE = 3,    // the stage passes the diffuse through
};

enum RasterFilter : int { rfl_POINT = 0, rfl_LINEAR = 1 };
enum RasterFill : int { rfm_SOLID = 0, rfm_WIREFRAME = 1 };

struct RasterState {
    int zEnable;                      // 1: test (and write) against the target's Z-buffer when it has one
    int zFunc;                        // RasterZFunc
    int zWrite;                       // 1: a drawn pixel stores its z (also under rzf_ALWAYS)
    int alphaTest;                    // 1: draw only pixels whose final alpha >= alphaRef
    u32 alphaRef;                     // 0..255
    int colorKey;                     // 1: texels matching the texture's key are dropped
    int blend;                        // RasterBlend
    int colorOp, alphaOp;             // RasterOp
    int filter;                       // RasterFilter
    int fill;                         // RasterFill
    int dither;                       // 1: ordered dither when writing a 16-bit target
    int clipX, clipY, clipW, clipH;   // the viewport; pixels outside it never change
};

// A state with Direct3D's defaults: Z on when the target has a Z-buffer, LESSEQUAL, write on, no
// alpha test, no colour key, opaque, modulate colour, texture alpha, point filter, solid, no dither,
// clip to the whole target.
void raster_DefaultState(RasterState* state, const RasterTarget* target);

// Draw `count` vertices as a list; incomplete trailing primitives are ignored. A null texture
// samples as opaque white. Wireframe fill draws triangle lists as their three edges.
void raster_DrawTriangles(const RasterTarget* target, const RasterState* state, const RasterTexture* texture,
                          const RasterVertex* v, int count);
void raster_DrawLines(const RasterTarget* target, const RasterState* state, const RasterTexture* texture,
                      const RasterVertex* v, int count);
void raster_DrawPoints(const RasterTarget* target, const RasterState* state, const RasterTexture* texture,
                       const RasterVertex* v, int count);

// Drops any cached copy made from these texels (call when a texture surface is freed).
void raster_ForgetTexture(const void* texels);

// Which loops may run, for tests and the benchmark: 3 AVX2 with AVX-512's registers, 2 AVX2 (each
// when the processor has it), 1 SSE2, 0 the scalar loops only. All give the same pixels. Returns the
// level in effect.
int raster_SetSimdLevel(int level);

// Whether the loops specialised for the game's commonest states (at SIMD level 1 and up) may run:
// 1 (the default) or 0, the general loops only (tests and the benchmark). Both give the same pixels.
// Returns the setting in effect.
int raster_SetSpecialLoops(int on);

// Worker threads drawing bands of rows of a triangle list: 0 (the default) lets the rasterizer choose
// (one thread below 1024 x 768, every processor from that size up); n >= 1 uses n threads at every
// size (tests and the benchmark). Any count gives the same pixels. Returns the setting in effect.
int raster_SetThreads(int n);

// The number of threads a triangle list drawn on this target uses under the current setting.
int raster_ThreadsFor(const RasterTarget* target);
