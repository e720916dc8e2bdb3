// raster_bench — the software rasterizer on the workload of the llvmpipe peer (bench/README.md):
// a W x H 32-bit target (640 x 480 unless a fourth argument such as 1600x1200 says otherwise), no
// depth, one 64 x 64 A8R8G8B8 texture, bilinear, texture modulated by the vertex colour, SRCALPHA /
// INVSRCALPHA; NTRI triangles of radius SIDE seeded with srand(1). Each frame clears the target,
// draws every triangle and reads one pixel back; rates divide by wall time, as the peer's do.
//
//   raster_bench SIDE NTRI FRAMES [WxH] [THREADS]   one case (THREADS 0 or absent: the rasterizer's
//                                                   own choice, one thread below 1024 x 768)
//   raster_bench                                    the four cases of bench/README.md
//   raster_bench states                             the game's usual states at each SIMD level
//   raster_bench special [CASE]                     each specialised loop against the general loops
//                                                   (CASE: flat, terrain, terrain-game, point or line)
//   raster_bench setup                              the fixed cost of a triangle and of a draw call
#include "compat/raster/raster.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Workload {
    std::vector<RasterVertex> v;
    double area = 0;
};

double Seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The peer's generator, call for call (its rand() order decides every triangle).
Workload MakeWorkload(double side, int ntri, int W, int H)
{
    Workload w;
    w.v.resize((size_t)ntri * 3);
    std::srand(1);
    for (int i = 0; i < ntri; i++) {
        int spanx = W - 2 * (int)side > 1 ? W - 2 * (int)side : 1;
        int spany = H - 2 * (int)side > 1 ? H - 2 * (int)side : 1;
        double cx = side + std::rand() % spanx;
        double cy = side + std::rand() % spany;
        if (side >= W) {
            cx = W / 2;
            cy = H / 2;
        }
        for (int k = 0; k < 3; k++) {
            double a = i * 0.37 + k * 2.0944;
            RasterVertex& p = w.v[(size_t)i * 3 + k];
            p.x = (float)(cx + side * std::cos(a));
            p.y = (float)(cy + side * std::sin(a));
            p.z = 0;
            p.rhw = 1;
            p.u = (float)(k == 1);
            p.v = (float)(k == 2);
            u32 r = (u8)std::rand(), g = (u8)std::rand(), b = (u8)std::rand();
            u32 al = (u32)(128 + (std::rand() & 127));
            p.diffuse = al << 24 | r << 16 | g << 8 | b;
        }
        const RasterVertex *a0 = &w.v[(size_t)i * 3], *a1 = a0 + 1, *a2 = a0 + 2;
        double A = std::fabs((a1->x - a0->x) * (a2->y - a0->y) - (a2->x - a0->x) * (a1->y - a0->y)) / 2;
        w.area += side >= W ? (double)W * H : A;
    }
    return w;
}

void PeerCase(double side, int ntri, int frames, int W, int H, int threads)
{
    Workload w = MakeWorkload(side, ntri, W, H);
    std::vector<u32> texels(64 * 64);
    for (int i = 0; i < 64 * 64; i++) {
        u32 r = (u8)(i * 7), g = (u8)(i * 3), b = (u8)i, a = (u8)(128 + (i & 127));
        texels[(size_t)i] = a << 24 | r << 16 | g << 8 | b;
    }
    RasterTexture tex{};
    tex.texels = texels.data();
    tex.pitch = 64 * 4;
    tex.width = 64;
    tex.height = 64;
    tex.format = rtx_ARGB8888;
    tex.stamp = 1;

    std::vector<u32> pixels((size_t)W * H);
    RasterTarget target{};
    target.pixels = pixels.data();
    target.pitch = W * 4;
    target.width = W;
    target.height = H;
    target.format = rtg_XRGB8888;

    RasterState rs;
    raster_DefaultState(&rs, &target);
    rs.zEnable = 0;
    rs.colorOp = rop_MODULATE;
    rs.alphaOp = rop_MODULATE;
    rs.filter = rfl_LINEAR;
    rs.blend = rbl_SRCALPHA_INVSRCALPHA;

    raster_SetThreads(threads);
    const int inEffect = raster_ThreadsFor(&target);
    double t0 = 0;
    volatile u32 sink = 0;
    for (int f = -2; f < frames; f++) {   // two frames of warm-up
        if (f == 0) t0 = Seconds();
        std::memset(pixels.data(), 0, pixels.size() * 4);
        raster_DrawTriangles(&target, &rs, &tex, w.v.data(), (int)w.v.size());
        sink = pixels[(size_t)(H - 1) * W];
    }
    double dt = Seconds() - t0;
    (void)sink;
    std::printf("ours %dx%d side=%.0f ntri=%d mean_area=%.1fpx threads=%d: %.2f Mtri/s %.1f Mpix/s\n", W, H, side, ntri,
                w.area / ntri, inEffect, (double)ntri * frames / dt / 1e6, w.area * frames / dt / 1e6);
    raster_ForgetTexture(texels.data());
    raster_SetThreads(0);
}

// The game's usual target, a 16-bit 640 x 480 one with a Z-buffer, and a `size` x `size` A1R5G5B5
// texture (with `holes`, every eighth texel transparent).
struct GameTarget {
    std::vector<u16> texels, pixels, depth;
    RasterTexture tex{};
    RasterTarget target{};
    GameTarget(int holes, u32 stamp, int size = 64) : texels((size_t)size * size), pixels(640 * 480), depth(640 * 480)
    {
        for (int i = 0; i < size * size; i++) texels[(size_t)i] = (u16)((i & 7) || !holes ? 0x8000 | (i * 7) : i * 7);
        tex.texels = texels.data();
        tex.pitch = size * 2;
        tex.width = size;
        tex.height = size;
        tex.format = rtx_ARGB1555;
        tex.stamp = stamp;
        target.pixels = pixels.data();
        target.pitch = 640 * 2;
        target.width = 640;
        target.height = 480;
        target.format = rtg_RGB565;
        target.depth = depth.data();
        target.depthPitch = 640 * 2;
    }
};

// Not part of the comparison: the same triangles under the states the game uses most, on a 16-bit
// 640 x 480 target with a Z-buffer (opaque: Z test and write, alpha test; semi: Z test, alpha
// blend), with the loops of each SIMD level (3 AVX2 on AVX-512 registers, 2 AVX2, 1 SSE2, 0 scalar).
void GameStates()
{
    const int W = 640, H = 480, frames = 20;
    Workload w = MakeWorkload(12, 20000, W, H);
    for (size_t i = 0; i < w.v.size(); i++) w.v[i].z = (float)((i / 3) % 997) / 997.0f;
    GameTarget g(1, 2);
    std::vector<u16>&pixels = g.pixels, &depth = g.depth, &texels = g.texels;
    RasterTarget& target = g.target;
    RasterTexture& tex = g.tex;
    for (int semi = 0; semi < 2; semi++) {
        for (int level = 3; level >= 0; level--) {
            if (raster_SetSimdLevel(level) != level) continue;
            RasterState rs;
            raster_DefaultState(&rs, &target);
            rs.colorOp = rop_MODULATE;
            rs.alphaOp = semi ? rop_MODULATE : rop_TEXTURE;
            rs.alphaTest = 1;
            rs.alphaRef = semi ? 1 : 64;
            rs.zWrite = semi ? 0 : 1;
            rs.filter = semi ? rfl_LINEAR : rfl_POINT;
            rs.blend = semi ? rbl_SRCALPHA_INVSRCALPHA : rbl_ONE_ZERO;
            rs.dither = 1;
            double t0 = 0;
            for (int f = -2; f < frames; f++) {
                if (f == 0) t0 = Seconds();
                std::memset(pixels.data(), 0, pixels.size() * 2);
                std::memset(depth.data(), 0xFF, depth.size() * 2);
                raster_DrawTriangles(&target, &rs, &tex, w.v.data(), (int)w.v.size());
            }
            double dt = Seconds() - t0;
            std::printf("states %s simd=%d: %.2f Mtri/s %.1f Mpix/s\n", semi ? "semi" : "opaque", level,
                        20000.0 * frames / dt / 1e6, w.area * frames / dt / 1e6);
        }
    }
    raster_ForgetTexture(texels.data());
    raster_SetSimdLevel(3);
}

// Rounds of the general loops (raster_SetSpecialLoops(0)) and the fixed-state loop taken in turn, 20
// frames each, at SIMD level `level`: the best of each, and their ratio. The machine is shared, so the
// two meet the same load, and a slow round says more about the load than about the loop. `frame`
// draws one frame of `pixels` pixels.
template <class Frame>
void Compare(const char* name, double side, int level, double pixels, Frame frame)
{
    const int frames = 20, rounds = 7;
    if (raster_SetSimdLevel(level) != level) return;
    double best[2] = { 0, 0 };
    for (int round = 0; round < rounds; round++) {
        for (int special = 0; special < 2; special++) {
            raster_SetSpecialLoops(special);
            double t0 = 0;
            for (int f = -2; f < frames; f++) {
                if (f == 0) t0 = Seconds();
                frame();
            }
            const double rate = pixels * frames / (Seconds() - t0) / 1e6;
            best[special] = rate > best[special] ? rate : best[special];
        }
    }
    std::printf("special %s side=%.0f simd=%d: general %.1f, special %.1f Mpix/s (%.2fx; best of %d)\n", name, side,
                level, best[0], best[1], best[1] / best[0], rounds);
    raster_SetSpecialLoops(1);
    raster_SetSimdLevel(3);
}

// The loops specialised for one state against the general loops on the same triangles at the SIMD
// levels that have them, on a 16-bit 640 x 480 target with a Z-buffer cleared each frame: "flat" the
// sky's state (untextured, opaque, Z always with write, dither; each triangle has a level edge of one
// colour), "terrain" the terrain's (bilinear, modulate, alpha test on the texture's alpha, opaque, Z
// test and write, dither). Each triangle lies behind the ones before it, so at SIDE 40 most of the
// pixels fail the Z test. `game`: the terrain's only, as the town draws it: triangles of about 750
// pixels (SIDE 24), each nearer than the ones before (every pixel drawn), from a 256 x 256 texture
// with about one texel a pixel; `point`: the same point-sampled.
void SpecialStates(double side, int ntri, int game, int point, const char* only)
{
    const int W = 640, H = 480;
    GameTarget g(0, 3, game ? 256 : 64);
    std::vector<u16>& depth = g.depth;
    RasterTarget& target = g.target;
    RasterTexture& tex = g.tex;
    for (int flat = game ? 0 : 1; flat >= 0; flat--) {
        const char* name = flat ? "flat" : point ? "point" : game ? "terrain-game" : "terrain";
        if (only && std::strcmp(only, name) != 0) continue;
        Workload w = MakeWorkload(side, ntri, W, H);
        for (size_t i = 0; i < w.v.size(); i++) {
            const float z = (float)((i / 3) % 997) / 997.0f;
            w.v[i].z = game ? 1.0f - z : z;
            if (game) {
                w.v[i].u *= 0.125f;
                w.v[i].v *= 0.125f;
            }
        }
        double area = 0;   // full-screen triangles count one screen each, as in the peer's cases
        for (size_t i = 0; i < w.v.size(); i += 3) {
            RasterVertex *a0 = &w.v[i], *a1 = a0 + 1, *a2 = a0 + 2;
            if (flat) {
                a1->y = a0->y;
                a1->diffuse = a0->diffuse;
            }
            area += side >= W ? (double)W * H
                              : std::fabs((a1->x - a0->x) * (a2->y - a0->y) - (a2->x - a0->x) * (a1->y - a0->y)) / 2;
        }
        RasterState rs;
        raster_DefaultState(&rs, &target);
        rs.colorOp = flat ? rop_DIFFUSE : rop_MODULATE;
        rs.alphaOp = flat ? rop_DISABLE : rop_TEXTURE;
        rs.alphaTest = !flat;
        rs.alphaRef = 64;
        rs.zFunc = flat ? rzf_ALWAYS : rzf_LESSEQUAL;
        rs.filter = point ? rfl_POINT : rfl_LINEAR;
        rs.dither = 1;
        // Both have AVX-512 and AVX2 loops; point sampling's one texel is the AVX-512 loops' only.
        for (int level = 3; level >= (point ? 3 : 2); level--)
            Compare(name, side, level, area, [&] {
                std::memset(depth.data(), 0xFF, depth.size() * 2);
                raster_DrawTriangles(&target, &rs, flat ? nullptr : &tex, w.v.data(), (int)w.v.size());
            });
    }
    raster_ForgetTexture(g.texels.data());
}

// The rain's state: steep lines of about 47 pixels, additive, Z test without write, dither, one or two
// lines a draw call, on the terrain-game's depths (each line in front of them).
void SpecialLines()
{
    const int W = 640, H = 480, nlines = 4000;
    GameTarget g(0, 4);
    std::vector<RasterVertex> v((size_t)nlines * 2);
    std::srand(2);
    double pixels = 0;
    for (int i = 0; i < nlines; i++) {
        const float x = (float)(std::rand() % (W - 20) + 10), y = (float)(std::rand() % (H - 60) + 5);
        const float dx = (float)(std::rand() % 13 - 6), dy = 40.0f + (float)(std::rand() % 14);
        const u32 c = 0xFF000000u | (u32)(std::rand() & 0x3F3F3F);
        v[(size_t)i * 2] = RasterVertex{ x, y, 0.2f, 1, c, 0, 0 };
        v[(size_t)i * 2 + 1] = RasterVertex{ x + dx, y + dy, 0.3f, 1, c | 0x404040u, 0, 0 };
        pixels += dy + 1;
    }
    RasterState rs;
    raster_DefaultState(&rs, &g.target);
    rs.colorOp = rop_DIFFUSE;
    rs.alphaOp = rop_DIFFUSE;
    rs.zWrite = 0;
    rs.blend = rbl_ONE_ONE;
    rs.dither = 1;
    std::memset(g.depth.data(), 0x80, g.depth.size() * 2);
    // The lines' own loops are AVX-512's and AVX2's; the general one is the scalar walk.
    for (int level = 3; level >= 2; level--)
        Compare("line", 47, level, pixels, [&] {
            for (int i = 0; i < nlines; i += 2) raster_DrawLines(&g.target, &rs, nullptr, &v[(size_t)i * 2], 4);
        });
}

// The fixed cost of triangles and draw calls: 20000 triangles of about 5 pixels (SIDE 2) on the game's
// target, each in a cell of 4 x 4 pixels taken in rows (neighbours share cache lines, as a mesh's do),
// drawn in one call of the terrain's state, in calls of two triangles of that state, and in
// calls of two triangles alternating with the additive state of another texture (as the town's
// terrain cells and glows take turns). Best of seven rounds taken in turn, in ns a triangle.
void SetupCosts()
{
    const int ntri = 20000, rounds = 7, frames = 20;
    GameTarget g(0, 5, 256), other(0, 6, 64);
    Workload w = MakeWorkload(2, ntri, 640, 480);
    for (int i = 0; i < ntri; i++) {
        RasterVertex* p = &w.v[(size_t)i * 3];
        const float dx = (float)(2 + i % 160 * 4) - p[0].x, dy = (float)(2 + i / 160 % 120 * 4) - p[0].y;
        for (int k = 0; k < 3; k++) {
            p[k].x += dx;
            p[k].y += dy;
            p[k].z = 1.0f - (float)(i % 997) / 997.0f;
        }
    }
    RasterState terrain, glow;
    raster_DefaultState(&terrain, &g.target);
    terrain.colorOp = rop_MODULATE;
    terrain.alphaOp = rop_TEXTURE;
    terrain.alphaTest = 1;
    terrain.alphaRef = 64;
    terrain.filter = rfl_LINEAR;
    terrain.dither = 1;
    glow = terrain;
    glow.alphaOp = rop_MODULATE;
    glow.zWrite = 0;
    glow.blend = rbl_ONE_ONE;
    const char* names[3] = { "one call", "calls of two", "calls of two, two states in turn" };
    double best[3] = { 1e30, 1e30, 1e30 };
    for (int r = 0; r < rounds; r++)
        for (int m = 0; m < 3; m++) {
            const double t0 = Seconds();
            for (int f = 0; f < frames; f++) {
                std::memset(g.depth.data(), 0xFF, g.depth.size() * 2);
                if (m == 0) {
                    raster_DrawTriangles(&g.target, &terrain, &g.tex, w.v.data(), (int)w.v.size());
                    continue;
                }
                for (int i = 0; i < ntri; i += 2) {
                    const int second = m == 2 && (i / 2) % 2;
                    raster_DrawTriangles(&g.target, second ? &glow : &terrain, second ? &other.tex : &g.tex,
                                         &w.v[(size_t)i * 3], 6);
                }
            }
            const double ns = (Seconds() - t0) * 1e9 / ((double)ntri * frames);
            best[m] = ns < best[m] ? ns : best[m];
        }
    for (int m = 0; m < 3; m++)
        std::printf("setup %s: %.1f ns a triangle (about %.0f pixels; best of %d)\n", names[m], best[m],
                    w.area / ntri, rounds);
    raster_ForgetTexture(g.texels.data());
    raster_ForgetTexture(other.texels.data());
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "states") == 0) {
        GameStates();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "setup") == 0) {
        SetupCosts();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "special") == 0) {
        const char* only = argc > 2 ? argv[2] : nullptr;   // one case by its name
        SpecialStates(40, 2000, 0, 0, only);
        SpecialStates(640, 20, 0, 0, only);
        SpecialStates(24, 4000, 1, 0, only);
        SpecialStates(24, 4000, 1, 1, only);
        if (!only || std::strcmp(only, "line") == 0) SpecialLines();
        return 0;
    }
    if (argc > 1) {
        int W = 640, H = 480;
        if (argc > 4 && std::sscanf(argv[4], "%dx%d", &W, &H) != 2) {
            std::fprintf(stderr, "size: WxH, e.g. 1600x1200\n");
            return 2;
        }
        if (W < 16 || H < 16 || W > 8192 || H > 8192) {
            std::fprintf(stderr, "size: 16x16 to 8192x8192\n");
            return 2;
        }
        double side = std::atof(argv[1]);
        int ntri = argc > 2 ? std::atoi(argv[2]) : 20000;
        int frames = argc > 3 ? std::atoi(argv[3]) : 20;
        int threads = argc > 5 ? std::atoi(argv[5]) : 0;
        if (!(side > 0) || ntri < 1 || frames < 1 || threads < 0) {
            std::fprintf(stderr, "usage: raster_bench SIDE NTRI FRAMES [WxH] [THREADS]\n");
            return 2;
        }
        PeerCase(side, ntri, frames, W, H, threads);
        return 0;
    }
    PeerCase(6, 20000, 40, 640, 480, 0);
    PeerCase(12, 20000, 40, 640, 480, 0);
    PeerCase(40, 2000, 40, 640, 480, 0);
    PeerCase(640, 20, 40, 640, 480, 0);
    return 0;
}
