// render/terrain.cpp — the landscape around the camera: the square of cells, their light, water,
// ripples, animated textures and soft edges, the sky gradient, and the light at a point.
#include "render/terrain.h"

#include <cstring>
#include <utility>

#include "foundation/bytes.h"
#include "foundation/maths.h"
#include "foundation/transform.h"
#include "foundation/units.h"
#include "platform/device.h"
#include "render/anim.h"
#include "render/light.h"
#include "render/model.h"
#include "render/prim.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "world/camera.h"
#include "world/trigger.h"

// Cells along one side of the drawn square, each 2048 world units wide. ren_DrawTerrain clamps the
// value to 2..VIEW_CELLS_MAX before using it.
i32 gViewCells = 24;
// Rows are packed by the current side n, as r * n + column, not by VIEW_CELLS_MAX. SetEdgeWeights
// rewrites just the rim, so inner entries must already hold 4096 for the side in use.
i16 gEdgeWeights[VIEW_CELLS_MAX * VIEW_CELLS_MAX];
i8 gWaveTable[64];
i16 gWaterColours[2][3];
// Eight compass sectors, each with a top, middle and bottom colour packed as red, green, blue from
// the low byte up.
u32 gSkyColours[8][3];
i16 gWaterColour[3];
i32 gWaterPulse;
i32 gWavePhase;
// Column, row and first grid word of the cell that ren_GetLightAtPoint last looked up.
i32 gCellLookup[3];

namespace {

constexpr int TERRAIN_LIGHTS_MAX = LIGHT_LIST_SIZE;   // every listed light may reach one cell

// The lights of one cell, with their offset from the cell origin turned like the mesh.
struct CellLight {
    i32 off[3];
    const LightCache* cache;
    i32 weight;   // intensity & 0x1FFF
};

TerrainLight sTerrainLights[LIGHT_LIST_SIZE];

// Offsets inside the two gouraud textured packets: vertex k's xy, uv, colour, depth and alpha words.
struct FaceLayout {
    int size, xy[4], uv[4], rgb[4], depth, alpha;
};
// Each vertex takes 12 bytes: colour, then xy, then uv. Three vertices from offset 12 end at 48,
// followed by three 16-bit depths (48..53) and three 16-bit alphas (54..59), which gives 60 bytes.
// The quad has one more of each and comes to 76.
constexpr FaceLayout kTri = { 60, { 16, 28, 40 }, { 20, 32, 44 }, { 12, 24, 36 }, 48, 54 };
constexpr FaceLayout kQuad = { 76, { 16, 28, 40, 52 }, { 20, 32, 44, 56 }, { 12, 24, 36, 48 }, 60, 68 };
// The page sits in the two bytes after vertex 1's uv and the clut in those after vertex 0's. Both
// packets agree up to there, so one offset serves triangles and quads.
constexpr int PAGE_AT = 34;
constexpr int CLUT_AT = 22;

int Abs(int v) { return v < 0 ? -v : v; }

// The three-axis distance estimate of the per-vertex light test.
int Distance3(int x, int y, int z)
{
    // After the swaps a is the largest axis, and the result is about 15/16 of it plus 3/8 of the
    // other two, with no square root. For (3000, 4000, 0) this gives 4000 - 250 + 750 + 375 =
    // 4875, where the true length is 5000.
    int a = Abs(x), b = Abs(y), c = Abs(z);
    if (a < b) std::swap(a, b);
    if (a < c) std::swap(a, c);
    int bc = b + c;
    return a - (a >> 4) + (bc >> 2) + (bc >> 3);
}

// Everything a face needs to know about the cell it belongs to.
struct CellContext {
    const u16 (*table)[4];
    // Quarter turns that undo the mesh's own turn. It selects the rotated light index, the turned
    // cell offset and the way back to world axes in FadeFace.
    int q;
    // Cell origin minus camera focus, in world axes and not turned like the mesh.
    i32 dx, dz;
    i32 weight;        // edge weight 0..4096
    int column, row;   // counted from the first drawn column and row
    CellLight lights[TERRAIN_LIGHTS_MAX];
    int lightCount;
};

// One vertex colour channel sum from the light table and the cell's gathered lights.
void LightVertex(const CellContext& c, const MeshVertex& v, int shade, int out[3])
{
    // Light index 0 stays put; the others move 64 entries per quarter turn and wrap at 256, so the
    // shading follows the cell's rotation. Index 200 with q = 1 becomes 264 & 255 = 8.
    int i = v.light;
    if (i && c.q) i = (i + 64 * c.q) & 255;
    for (int k = 0; k < 3; k++) out[k] = c.table[i][k] * shade >> 12;
    for (int l = 0; l < c.lightCount; l++) {
        const CellLight& L = c.lights[l];
        int d = Distance3(i16(v.x + L.off[0]), i16(v.y + L.off[1]), i16(v.z + L.off[2]));
        // The falloff cache is read in bands of 256 units, so a distance below 16384 keeps the
        // index within 0..63.
        if (d >= 16384 || !L.cache) continue;
        for (int k = 0; k < 3; k++) out[k] += L.cache->entries[d >> 8][k] * L.weight >> 12;
    }
}

void StoreColour(u8* b, int at, const int sum[3])
{
    // Sums are clamped to 0..4095 and then lose five bits, so a full channel is stored as 127, not
    // 255.
    for (int k = 0; k < 3; k++) b[at + k] = u8((sum[k] > 4095 ? 4095 : sum[k] < 0 ? 0 : sum[k]) >> 4 >> 1);
}

void WaterColours(u8* b, const FaceLayout& L, int n, u32 shades)
{
    for (int v = 0; v < n; v++) {
        // A triangle packs three 5-bit shades, a quad four 4-bit ones. Both scale so that 4096 is
        // unity: 16 * 256 for a triangle, 8 * 512 for a quad. Higher shades brighten, up to nearly
        // double.
        int s = n == 3 ? (shades >> (5 * v) & 31) * 256 : (shades >> (4 * v) & 15) * 512;
        int sum[3];
        for (int k = 0; k < 3; k++) sum[k] = gWaterColour[k] * s >> 12;
        StoreColour(b, L.rgb[v], sum);
    }
}

// The face pointer goes unused here, but the signature has to match the other entries of
// gTerrainFaceHooks.
void SetWaterQuadColours(Prim* p, const void*, u32 shades) { WaterColours(reinterpret_cast<u8*>(p), kQuad, 4, shades); }
void SetWaterTriColours(Prim* p, const void*, u32 shades) { WaterColours(reinterpret_cast<u8*>(p), kTri, 3, shades); }

void Ripple(u8* b, const FaceLayout& L, const MeshVertex* verts, int n, u32 cell)
{
    int column = int(cell & 0xFFFF), row = int(cell >> 16);
    int P = gWavePhase / 64;
    int cx = gCameraFocus[0] >> 11, cz = gCameraFocus[2] >> 11;
    for (int v = 0; v < n; v++) {
        // One table step covers 200 world units, and the phase slides the whole pattern. With cell
        // terms and phase at zero, x = 1024 reads entry 5. The mask also folds negative sums back
        // into 0..63.
        int iu = ((verts[v].x + 2048 * (cz + column + row + cx)) / 200 + P) & 63;
        int iv = ((verts[v].z + 2048 * (cz + row)) / 200 + P) & 63;
        b[L.uv[v]] = u8(b[L.uv[v]] + gWaveTable[iu]);
        b[L.uv[v] + 1] = u8(b[L.uv[v] + 1] + gWaveTable[iv]);
    }
}

void RippleQuad(Prim* p, const void* face, u32 cell)
{
    // The cast relies on the hook index: DrawFace must pick this entry for quads and the next one
    // for triangles, since the face arrives untyped.
    Ripple(reinterpret_cast<u8*>(p), kQuad, static_cast<const MeshQuad*>(face)->verts, 4, cell);
}
void RippleTri(Prim* p, const void* face, u32 cell)
{
    Ripple(reinterpret_cast<u8*>(p), kTri, static_cast<const MeshTri*>(face)->verts, 3, cell);
}

// All points beyond one edge of the culling rectangle.
bool OffScreen(const ScreenXY* xy, int n)
{
    int w = gViewport[2], h = gViewport[3];
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int k = 0; k < n; k++) {
        left += xy[k].sx<0, right += xy[k].sx> w, top += xy[k].sy<0, bottom += xy[k].sy> h;
    }
    // All corners must lie beyond the same edge. A large face with corners off different sides may
    // still cross the screen, so it is kept.
    return left == n || right == n || top == n || bottom == n;
}

// Soft edges: the cell's edge weight and the distance of each vertex beyond the view range.
void FadeFace(u8* b, const FaceLayout& L, const MeshVertex* verts, int n, const CellContext& c)
{
    // Without per-vertex alpha the whole face fades by the cell's edge weight alone, and the view
    // range test below is skipped.
    if (!(gDeviceCaps & dxc_ALPHAGOURAUD)) {
        if (c.weight != 4096) {
            if (n == 3)
                ren_FadeGouraudTri(reinterpret_cast<Prim*>(b), c.weight);
            else
                ren_FadeGouraudQuad(reinterpret_cast<Prim*>(b), c.weight);
        }
        return;
    }
    bool changed = c.weight != 4096;
    int alpha[4];
    for (int v = 0; v < n; v++) {
        // A weight of 4096 would shift to 256 and overflow the alpha range, so an unfaded cell
        // takes 255 directly.
        alpha[v] = changed ? c.weight >> 4 : 255;
        int x = verts[v].x, z = verts[v].z, X, Z;
        // Turns the vertex from mesh axes back to world axes, the inverse of the offsets table in
        // ren_DrawTerrain. The two must change together.
        switch (c.q) {
        case 0: X = x, Z = z; break;
        case 1: X = z, Z = -x; break;
        case 2: X = -x, Z = -z; break;
        default: X = -z, Z = x; break;
        }
        // The larger axis counts, so the limit is a square around the camera rather than a circle.
        int ax = Abs(X + c.dx), az = Abs(Z + c.dz);
        int e = (ax > az ? ax : az) - gViewRange;
        if (e > 0) {
            // Alpha falls to zero over 4096 units past the range: 1024 units beyond gives 255 - 64
            // = 191. This replaces the alpha from the edge weight and does not multiply it.
            alpha[v] = e < 4096 ? 255 - (e >> 4) : 0;
            changed = true;
        }
    }
    if (!changed) return;
    Prim* p = reinterpret_cast<Prim*>(b);
    p->flags |= prf_VERTEXALPHA;
    u16 page = byt_Get16(b + PAGE_AT);
    // An opaque face becomes semi-transparent with both blend bits set. One that already has a
    // blend bit keeps its mode and has its colours scaled down as well. One with neither bit gets
    // both and half the alpha, so an unfaded vertex goes from 255 to 127.
    if (!(p->code & prm_SEMI)) {
        p->code |= prm_SEMI;
        page |= 0x60;
    } else if (page & 0x60) {
        for (int v = 0; v < n; v++)
            for (int k = 0; k < 3; k++) b[L.rgb[v] + k] = u8(b[L.rgb[v] + k] * alpha[v] / 255);
    } else {
        page |= 0x60;
        for (int v = 0; v < n; v++) alpha[v] >>= 1;
    }
    byt_Put16(b + PAGE_AT, page);
    for (int v = 0; v < n; v++) byt_Put16(b + L.alpha + 2 * v, u32(alpha[v]));
}

// The fields of a MeshTri or MeshQuad that a face of either size needs.
struct FaceView {
    const void* face;
    int n;
    const MeshVertex* verts;
    // Points into the mesh data, so a view must not outlive its mesh. The fourth entry is null for
    // a triangle, and loops must stop at n.
    const u8* uv[4];
    u16 clut, page, shades;
};

FaceView ViewOf(const MeshTri& t)
{
    return { &t, 3, t.verts, { t.uv0, t.uv1, t.uv2, nullptr }, t.clut, t.page, t.shades };
}
FaceView ViewOf(const MeshQuad& q)
{
    return { &q, 4, q.verts, { q.uv0, q.uv1, q.uv2, q.uv3 }, q.clut, q.page, q.shades };
}

// One triangle or quad; the packet at *write when drawn.
void DrawFace(const FaceView& f, const CellContext& c, i32 ox, i32 oz, u8** write)
{
    int n = f.n;
    TransformUnit& tu = gTransformUnit;
    const MeshVertex* verts = f.verts;
    // Vertices are 16-bit in the transform unit: the far ring of a large view does not fit.
    for (int v = 0; v < n; v++)
        if (verts[v].x + ox < -32768 || verts[v].x + ox > 32767 || verts[v].z + oz < -32768 || verts[v].z + oz > 32767)
            return;
    // The cell offset is added to the vertices here, so the matrix set per cell carries just the
    // height and the depth offset.
    tu.V0 = { i16(verts[0].x + ox), verts[0].y, i16(verts[0].z + oz), 0 };
    tu.V1 = { i16(verts[1].x + ox), verts[1].y, i16(verts[1].z + oz), 0 };
    tu.V2 = { i16(verts[2].x + ox), verts[2].y, i16(verts[2].z + oz), 0 };
    mth_ProjectTriangle();
    // Copied out at once, because projecting a quad's fourth corner reuses SXY0 and SZ1.
    ScreenXY xy[4] = { tu.SXY0, tu.SXY1, tu.SXY2, {} };
    i32 sz[4] = { tu.SZ1, tu.SZ2, tu.SZ3, 0 };
    if (n == 4) {
        tu.V0 = { i16(verts[3].x + ox), verts[3].y, i16(verts[3].z + oz), 0 };
        mth_ProjectVertex();
        xy[3] = tu.SXY0;
        sz[3] = tu.SZ1;
    }
    if (OffScreen(xy, n)) return;
    // Corners 1, 2, 3 wind the opposite way to 0, 1, 2, hence the reversed sign in the second
    // test. A bent quad is dropped only when both halves face away.
    if (n == 3 ? ren_ScreenArea(xy[0], xy[1], xy[2]) < 1
               : ren_ScreenArea(xy[0], xy[1], xy[2]) < 1 && ren_ScreenArea(xy[1], xy[2], xy[3]) > -1)
        return;
    i32 bucket = n == 3 ? ren_TriBucket(sz[0], sz[1], sz[2]) : ren_QuadBucket(sz[0], sz[1], sz[2], sz[3]);
    if (bucket < REN_TERRAIN_NEAR || bucket > REN_FAR) return;
    const FaceLayout& L = n == 3 ? kTri : kQuad;
    Prim* p = ren_PrimAt(*write, L.size);
    // With no packet to fill, the face is dropped and *write stays where it was, as with every
    // earlier rejection.
    if (!p) return;
    u8* b = reinterpret_cast<u8*>(p);
    std::memset(b, 0, L.size);
    const u8* const* uv = f.uv;
    for (int v = 0; v < n; v++) {
        byt_Put16(b + L.xy[v], u16(xy[v].sx));
        byt_Put16(b + L.xy[v] + 2, u16(xy[v].sy));
        b[L.uv[v]] = uv[v][0];
        b[L.uv[v] + 1] = uv[v][1];
        byt_Put16(b + L.depth + 2 * v, u32(sz[v]));
    }
    byt_Put16(b + CLUT_AT, f.clut);
    byt_Put16(b + PAGE_AT, f.page);
    // The spare byte of each vertex carries face data: vertex 0 the primitive code, vertex 1 the
    // face flags, vertex 2 the animated texture number.
    u8 faceFlags = verts[1].extra;
    if (faceFlags & mff_WATERLIT) {
        // Water-lit faces take their colour from the pulsing water colour and skip the light table
        // and the gathered lights.
        gTerrainFaceHooks[n == 3 ? 1 : 0](p, f.face, f.shades);
    } else {
        for (int v = 0; v < n; v++) {
            int s = n == 3 ? (f.shades >> (5 * v) & 31) * 256 : (f.shades >> (4 * v) & 15) * 512;
            int sum[3];
            LightVertex(c, verts[v], s, sum);
            StoreColour(b, L.rgb[v], sum);
        }
    }
    p->flags = prf_FILTER | prf_OWNDEPTH;
    if ((faceFlags & mff_ANIMATED) && gAnimTextures && verts[2].extra < gAnimTextureCount) {
        u16 add = gAnimTextures[verts[2].extra].current;
        // Both uv bytes move in one 16-bit addition, so an overflow in the low byte carries into
        // the high one.
        for (int v = 0; v < n; v++) byt_Put16(b + L.uv[v], u16(byt_Get16(b + L.uv[v]) + add));
    }
    if (faceFlags & mff_RIPPLE) gTerrainFaceHooks[n == 3 ? 3 : 2](p, f.face, u32(c.column) | u32(c.row) << 16);
    // Must be set before FadeFace, which tests its semi-transparency bit and edits the packet in
    // place after it has been queued.
    p->code = verts[0].extra;
    ren_PushPrim(p, bucket);
    FadeFace(b, L, verts, n, c);
    *write += L.size;
}

void UpdateWaterColour()
{
    int speed = gWaterPreset ? gWaterPreset->params[11] : 0;
    gWaterPulse += speed * gFrameStep >> 12;
    // Shifts the sine so that w runs over 0..4096. At sine 0, w is 2048 and the two water colours
    // mix equally.
    int s = ang_Sin(gWaterPulse) + 4096;
    int w = s / 2;
    for (int k = 0; k < 3; k++)
        gWaterColour[k] = i16((gWaterColours[0][k] * w >> 12) + (gWaterColours[1][k] * (4096 - w) >> 12));
}

void SetEdgeWeights(int n, i32 x0, i32 z0)
{
    // Position of the square's corner inside its cell, 0..2047. The first and last columns share
    // 4096 between them: at fx = 512 they get 3072 and 1024. As fx nears 2048 the first column
    // fades out while the last fills in, so crossing a cell border causes no jump. Corners
    // multiply both axes: 3072 * 3072 >> 12 = 2304.
    int fx = x0 & 2047, fz = z0 & 2047;
    auto wx = [&](int i) { return i == 0 ? 4096 - 2 * fx : i == n - 1 ? 2 * fx : 4096; };
    auto wz = [&](int i) { return i == 0 ? 4096 - 2 * fz : i == n - 1 ? 2 * fz : 4096; };
    for (int r = 0; r < n; r++)
        for (int c = 0; c < n; c++)
            if (r == 0 || r == n - 1 || c == 0 || c == n - 1) gEdgeWeights[r * n + c] = i16(wz(r) * wx(c) >> 12);
}

void GatherLights(CellContext& c, i32 originX, i32 originZ, i32 h, int r)
{
    c.lightCount = 0;
    for (int i = 0; i < gTerrainLightCount && c.lightCount < TERRAIN_LIGHTS_MAX; i++) {
        const TerrainLight& t = gTerrainLights[i];
        i32 ddx = originX - t.x, ddz = originZ - t.z;
        int a = Abs(ddx), b = Abs(ddz);
        if (a < b) std::swap(a, b);
        // Flat distance estimate without a square root: offsets of 4000 and 3000 give 3844 + 1125
        // + 70 = 5039.
        int d2 = a - (a >> 5) - (a >> 7) + (3 * b >> 3) + (3 * b >> 7);
        // Distance is measured to the cell origin, so the extra 1536 keeps lights that miss the
        // origin but may still reach other vertices of the cell.
        if (d2 >= t.outerRange + 1536) continue;
        CellLight& L = c.lights[c.lightCount++];
        i32 tx, tz;
        // r is the mesh turn, not c.q. The offset must land in mesh axes, because LightVertex adds
        // it to unturned vertices.
        switch (r) {
        case 0: tx = ddx, tz = ddz; break;
        case 1: tx = ddz, tz = -ddx; break;
        case 2: tx = -ddx, tz = -ddz; break;
        default: tx = -ddz, tz = ddx; break;
        }
        L.off[0] = i16(tx);
        L.off[1] = i16(h - t.y);
        L.off[2] = i16(tz);
        L.cache = t.cache;
        L.weight = t.intensity & 0x1FFF;
    }
}

u32 SkyMix(u32 a, u32 b, int f)
{
    u32 out = 0;
    for (int k = 0; k < 3; k++) {
        int ca = int(a >> (8 * k) & 255), cb = int(b >> (8 * k) & 255);
        // f is the weight of a, out of 4096. With channels 200 and 100 and f = 1024 the result is
        // 125.
        out |= u32(((ca * f + cb * (4096 - f)) >> 12) & 255) << (8 * k);
    }
    return out;
}

// One column of the sky: upper and lower gouraud quad from x0 to x1.
void SkyColumn(u8** write, int x0, int x1, const u32 left[3], const u32 right[3], int height)
{
    // Two stacked quads share the middle row, so the gradient passes through the middle colour at
    // half height.
    int ys[3] = { 0, height / 2, height };
    for (int part = 0; part < 2; part++) {
        Prim* p = ren_PrimAt(*write, sizeof(PrimGouraudQuad));
        if (!p) return;
        auto* q = reinterpret_cast<PrimGouraudQuad*>(p);
        *q = PrimGouraudQuad{};
        auto rgb = [](u32 c) { return PrimRGB{ u8(c), u8(c >> 8), u8(c >> 16), 0 }; };
        PrimRGB c0 = rgb(left[part]), c1 = rgb(right[part]), c2 = rgb(left[part + 1]), c3 = rgb(right[part + 1]);
        q->p.r = c0.r, q->p.g = c0.g, q->p.b = c0.b;
        q->p.code = prm_GOURAUD_QUAD;
        q->p.flags = prf_NODEPTHTEST;
        q->xy0 = { i16(x0), i16(ys[part]) };
        q->rgb1 = c1;
        q->xy1 = { i16(x1), i16(ys[part]) };
        q->rgb2 = c2;
        q->xy2 = { i16(x0), i16(ys[part + 1]) };
        q->rgb3 = c3;
        q->xy3 = { i16(x1), i16(ys[part + 1]) };
        ren_PushPrim(p, REN_FAR);
        *write += sizeof(PrimGouraudQuad);
    }
}

void DrawSky()
{
    int H = gCameraHeading;
    int width = gScreenWidth, height = gScreenHeight;
    // A full turn is 4096, so each sector spans 512 heading units and fills one screen width.
    // Sector B's colour falls at xs. With H = 128 and width 640, the sectors are 7, 0 and 1, f is
    // 1024 and the seam is at 160. The left edge is then a quarter A, and the right edge a quarter
    // B and three quarters C.
    int A = (-H >> 9) & 7, B = (A + 1) & 7, C = (A + 2) & 7;
    int f = (H & 511) * 8;
    int xs = ((H & 511) * width) >> 9;
    // On an exact sector boundary the left column would have no width, so one column covers the
    // screen, from almost pure A to B.
    if (xs == 0) xs = width, f = 4095;
    u32 left[3], mid[3], right[3];
    for (int k = 0; k < 3; k++) {
        left[k] = SkyMix(gSkyColours[A][k], gSkyColours[B][k], f);
        mid[k] = gSkyColours[B][k];
        right[k] = SkyMix(gSkyColours[B][k], gSkyColours[C][k], f);
    }
    u8* write = gPrimWrite;
    SkyColumn(&write, 0, xs, left, mid, height);
    if (xs < width) SkyColumn(&write, xs, width, mid, right, height);
    gPrimWrite = write;
}

}   // namespace

// DrawFace indexes this by position: water colours at 0 and 1, ripples at 2 and 3, the quad before
// the triangle in each pair.
const TerrainFaceHook gTerrainFaceHooks[4] = { SetWaterQuadColours, SetWaterTriColours, RippleQuad, RippleTri };

void ren_DrawTerrain()
{
    // Water colour and animated textures must advance before the cells are drawn, since each face
    // copies their current values into its packet.
    UpdateWaterColour();
    anm_UpdateAnimTextures();
    // The upper bound protects gEdgeWeights; the lower one keeps the first and last column
    // distinct for the edge fade.
    int n = gViewCells < 2 ? 2 : gViewCells > VIEW_CELLS_MAX ? VIEW_CELLS_MAX : gViewCells;
    i32 x0 = gCameraFocus[0] - n * 1024, z0 = gCameraFocus[2] - n * 1024;
    lgt_Update(x0, z0, reinterpret_cast<u8*>(sTerrainLights));
    SetEdgeWeights(n, x0, z0);

    TransformUnit& tu = gTransformUnit;
    if (gTerrainGrid && gMapColumns > 0 && gMapRows > 0) {
        int gx0 = x0 >> 11, gz0 = z0 >> 11;
        // Skips the part of the square that lies before the map. With gx0 = -3, drawing starts at
        // column 3, which is map column 0.
        int firstColumn = gx0 < 0 ? -gx0 : 0, firstRow = gz0 < 0 ? -gz0 : 0;
        u8* write = gPrimWrite;
        CellContext c;
        for (int r = firstRow; r < n; r++) {
            int gz = gz0 + r;
            if (gz >= gMapRows) break;
            for (int col = firstColumn; col < n; col++) {
                int gx = gx0 + col;
                if (gx >= gMapColumns) break;
                // Each cell owns two consecutive words, and gTerrainVariant selects the second.
                u32 word = gTerrainGrid[(size_t(gz) * gMapColumns + gx) * 2 + (gTerrainVariant ? 1 : 0)];
                // The top ten bits hold a one-based mesh number, with 0 for an empty cell. Below
                // them, bits 10-11 are the quarter turn, bits 4-9 the height in steps of 512, and
                // bits 0-3 the material.
                u32 meshNumber = word >> 22;
                if (!meshNumber || meshNumber > CELL_MESH_TABLE_SIZE) continue;
                const CellMesh* mesh = gCellMeshes[meshNumber - 1];
                if (!mesh) continue;
                int material = int(word & 15);
                i32 h = i32((word >> 4) & 63) * 512;
                int turn = int(word >> 10) & 3;
                c.q = (4 - turn) & 3;
                i32 originX = 2048 * (gx + 1), originZ = 2048 * (gz + 1);
                c.dx = originX - gCameraFocus[0];
                c.dz = originZ - gCameraFocus[2];
                // Weights are indexed from the square's own corner, unlike c.column and c.row,
                // which count from the first cell inside the map.
                c.weight = gEdgeWeights[r * n + col];
                c.column = col - firstColumn;
                c.row = r - firstRow;
                c.table = gCellLightTables[material >> 3];

                i32 y = h - gCameraFocus[1];
                Matrix m = gViewRotMatrices[turn];
                // Only the height goes through the matrix: the view's second column times y, in 64
                // bits so the product cannot overflow.
                for (int k = 0; k < 3; k++) m.t[k] = i32(i64(gViewMatrix.m[3 * k + 1]) * y >> 12);
                m.t[2] += gDepthOffset;
                for (int k = 0; k < 3; k++) gViewMatrix.t[k] = m.t[k];
                tu.R = m;

                // Turns the camera-relative offset into mesh axes, where DrawFace adds it to raw
                // vertices before the already turned matrix is applied.
                const i32 offsets[4][2] = { { c.dx, c.dz }, { -c.dz, c.dx }, { -c.dx, -c.dz }, { c.dz, -c.dx } };
                i32 ox = offsets[c.q][0], oz = offsets[c.q][1];
                c.lightCount = 0;
                if (gCellTypes[material].flags & 1) GatherLights(c, originX, originZ, h, turn);

                const u8* base = reinterpret_cast<const u8*>(mesh);
                const auto* tris = reinterpret_cast<const MeshTri*>(base + mesh->tris);
                const auto* quads = reinterpret_cast<const MeshQuad*>(base + mesh->quads);
                for (int i = 0; i < mesh->triCount; i++) DrawFace(ViewOf(tris[i]), c, ox, oz, &write);
                for (int i = 0; i < mesh->quadCount; i++) DrawFace(ViewOf(quads[i]), c, ox, oz, &write);
                // Committed after every cell, so DrawSky continues behind the last terrain packet.
                gPrimWrite = write;
            }
        }
    }

    // The ripple stands still while the pause list is open. The parameter is read as signed, so
    // waves can run either way.
    if (!gPauseListOpen && gWaterPreset) gWavePhase += i8(gWaterPreset->params[5]) * gFrameStep >> 12;
    DrawSky();

    // The cell loop leaves the last cell's height in the view matrix; this resets the translation
    // and reloads the transform unit.
    gViewMatrix.t[0] = 0, gViewMatrix.t[1] = 0, gViewMatrix.t[2] = gDepthOffset;
    tu.R = gViewMatrix;
    tu.ZSF3 = 682;
    tu.ZSF4 = 512;
}

u32 ren_GetLightAtPoint(const i32 pos[3])
{
    int sum[3] = {};
    int cx = lev_CellOf(pos[0]), cz = lev_CellOf(pos[2]);
    // A point off the grid takes the nearest cell.
    if (cx >= gMapColumns) cx = gMapColumns - 1;
    if (cz >= gMapRows) cz = gMapRows - 1;
    // Clamping to zero comes last, so a map without columns, which gave -1 above, still ends at
    // cell 0.
    if (cx < 0) cx = 0;
    if (cz < 0) cz = 0;
    int index = cz * gMapColumns + cx;
    gCellLookup[0] = cx, gCellLookup[1] = cz, gCellLookup[2] = 2 * index;
    u32 word = gTerrainGrid && gMapColumns > 0 && gMapRows > 0 ? gTerrainGrid[size_t(index) * 2] : 0;
    int t = int(word >> 3) & 1;
    for (int k = 0; k < 3; k++) sum[k] = gCellLightTables[t][8 * 16][k];
    if (gCellTypes[t].flags & 1)
        for (int i = 0; i < gActiveLightCount; i++) {
            const Light* l = gActiveLights[i];
            int d = Distance3(pos[0] - l->pos[0], pos[1] - l->pos[1], pos[2] - l->pos[2]);
            // The band index must stay below 64, the same limit that LightVertex applies as 16384
            // units.
            if ((d >> 8) >= 64 || !l->cache || d < 0) continue;
            for (int k = 0; k < 3; k++) sum[k] += l->cache->entries[d >> 8][k] * (l->intensity & 0x1FFF) >> 12;
        }
    u32 out = 0;
    // The result leaves twice: eight bits per channel in the transform unit's colour registers and
    // seven bits in the returned word. A full channel gives 255 and 127.
    i32* regs[3] = { &gTransformUnit.RGB0, &gTransformUnit.RGB1, &gTransformUnit.RGB2 };
    for (int k = 0; k < 3; k++) {
        int v = (sum[k] > 4095 ? 4095 : sum[k]) >> 4;
        *regs[k] = v;
        out |= u32(v >> 1) << (8 * k);
    }
    return out;
}
