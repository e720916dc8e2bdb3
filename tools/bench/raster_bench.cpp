// raster_bench — the software rasterizer on the workload of the llvmpipe peer (bench/README.md):
// 640 x 480 32-bit target, no depth, one 64 x 64 A8R8G8B8 texture, bilinear, texture modulated by
// the vertex colour, SRCALPHA / INVSRCALPHA; triangles seeded with srand(1). Each iteration is one
// frame: clear, draw every triangle, read one pixel back. Prints triangles and pixels per second
// (tri/s, pix/s; pixels are the triangles' mean analytic area, as the peer counts them).
#include "compat/raster/raster.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

struct Workload {
    std::vector<RasterVertex> v;
    double area = 0;
};

// The peer's generator, call for call (its rand() order decides every triangle).
Workload makeWorkload(double side, int ntri)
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

void BM_PeerWorkload(benchmark::State& state)
{
    const double side = (double)state.range(0);
    const int ntri = (int)state.range(1);
    Workload w = makeWorkload(side, ntri);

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

    for (auto _ : state) {
        std::memset(pixels.data(), 0, pixels.size() * 4);
        raster_DrawTriangles(&target, &rs, &tex, w.v.data(), (int)w.v.size());
        u32 px = pixels[(size_t)(H - 1) * W];
        benchmark::DoNotOptimize(px);
    }
    state.counters["tri/s"] = benchmark::Counter((double)ntri, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pix/s"] = benchmark::Counter(w.area, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["mean_area"] = w.area / ntri;
    raster_ForgetTexture(texels.data());
}

// Not part of the comparison: the same triangles under the states the game uses most, on a 16-bit
// target with a Z-buffer (opaque: Z test and write, alpha test; semi: Z test, alpha blend), with
// the loops of each SIMD level (2 AVX2, 1 SSE2, 0 scalar).
void BM_GameStates(benchmark::State& state)
{
    const int semi = (int)state.range(0);
    if (raster_SetSimdLevel((int)state.range(1)) != (int)state.range(1)) {
        state.SkipWithError("SIMD level not available");
        return;
    }
    Workload w = makeWorkload(12, 20000);
    for (size_t i = 0; i < w.v.size(); i++) w.v[i].z = (float)((i / 3) % 997) / 997.0f;
    std::vector<u16> texels(64 * 64);
    for (int i = 0; i < 64 * 64; i++) texels[(size_t)i] = (u16)((i & 7) ? 0x8000 | (i * 7) : i * 7);
    RasterTexture tex{};
    tex.texels = texels.data();
    tex.pitch = 64 * 2;
    tex.width = 64;
    tex.height = 64;
    tex.format = rtx_ARGB1555;
    tex.stamp = 2;
    std::vector<u16> pixels((size_t)W * H), depth((size_t)W * H);
    RasterTarget target{};
    target.pixels = pixels.data();
    target.pitch = W * 2;
    target.width = W;
    target.height = H;
    target.format = rtg_RGB565;
    target.depth = depth.data();
    target.depthPitch = W * 2;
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
    for (auto _ : state) {
        std::memset(pixels.data(), 0, pixels.size() * 2);
        std::memset(depth.data(), 0xFF, depth.size() * 2);
        raster_DrawTriangles(&target, &rs, &tex, w.v.data(), (int)w.v.size());
        u16 px = pixels[0];
        benchmark::DoNotOptimize(px);
    }
    state.counters["tri/s"] = benchmark::Counter(20000.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pix/s"] = benchmark::Counter(w.area, benchmark::Counter::kIsIterationInvariantRate);
    raster_ForgetTexture(texels.data());
    raster_SetSimdLevel(2);
}

}   // namespace

// SIDE, NTRI: the four cases of bench/README.md.
BENCHMARK(BM_PeerWorkload)
    ->Args({ 6, 20000 })
    ->Args({ 12, 20000 })
    ->Args({ 40, 2000 })
    ->Args({ 640, 20 })
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

BENCHMARK(BM_GameStates)->ArgsProduct({ { 0, 1 }, { 2, 1, 0 } })->Unit(benchmark::kMillisecond)->MinTime(0.2);

BENCHMARK_MAIN();
