// platform/primbuild.cpp — the vertex builders: one packet in, transformed-and-lit vertices out.
#include "platform/primbuild.h"

#include <cstring>

#include "compat/d3d.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/drawlist.h"
#include "platform/packet.h"
#include "platform/renderstate.h"
#include "platform/texupload.h"

namespace {

// Turns packets into screen-space vertices written at the end of the shared batch gDxBatch. A
// drawing builder first calls Begin, which flushes a batch of another primitive type, then writes
// its vertices at gDxBatch.write, then calls End to count them in. Polygons share one routine,
// Build, steered by tables of byte offsets, while lines, rectangles, sprites and dots compute
// their own vertices. Depth and alpha come from the packet or from the executor's state in
// gDxDraw. dx_DrawArea is the exception: it appends nothing, but flushes the batch and moves the
// viewport.
i16 I16(const u8* b, int at)
{
    i16 v;
    std::memcpy(&v, b + at, 2);
    return v;
}

enum Primitive { TRIANGLES, LINES, POINTS };

// Draws a pending batch of another primitive type.
void Begin(Primitive type)
{
    const DxBatch& b = gDxBatch;
    // Counts what is pending in the two other types: 12 waiting triangles make this 12 for LINES
    // and 0 for TRIANGLES.
    int other = type == TRIANGLES ? b.lines + b.points : type == LINES ? b.triangles + b.points : b.triangles + b.lines;
    // Callers read gDxBatch.write only after Begin, so that they use the position the flush leaves
    // behind.
    if (other) dx_FlushBatch();
}

// Commits vertices that are already written. No builder checks for room: with freeCount at least 1
// on entry, the reserve of 7 leaves space for the 8 vertices of an outline, the largest append.
void End(Primitive type, int primitives, int vertices)
{
    DxBatch& b = gDxBatch;
    if (type == TRIANGLES)
        b.triangles += primitives;
    else if (type == LINES)
        b.lines += primitives;
    else
        b.points += primitives;
    b.write += vertices;
    b.freeCount -= vertices;
}

// A non-zero gDxDraw.vertexAlpha is a ready-shifted alpha that overrides the packet; zero means no
// override. A packet alpha of 0x80 gives 0x80000000.
u32 AlphaWord(const u8* b) { return gDxDraw.vertexAlpha ? gDxDraw.vertexAlpha : u32(b[6]) << 24; }

// Leaves the top byte clear for the alpha to be ORed in: red 255, green 128, blue 0 give 0xFF8000.
u32 Plain(const u8* b, int at) { return u32(b[at]) << 16 | u32(b[at + 1]) << 8 | b[at + 2]; }

// Texel colours pass through the doubling table: 128 leaves the texel as it is.
u32 Doubled(const u8* b, int at)
{
    return u32(gColourDouble[b[at]]) << 16 | u32(gColourDouble[b[at + 1]]) << 8 | gColourDouble[b[at + 2]];
}

// Colour of the one-colour textured builders: white with prm_RAW.
u32 FlatTextured(const u8* b) { return (b[15] & prm_RAW) ? 0xFFFFFF : Doubled(b, 12); }

// The depth word at `at` counts only with prf_OWNDEPTH. With the scale and bias of
// dx_SetDepthRange, a word of 1024 gives 0.4902 + 0.0098, about 0.5.
float Depth(const u8* b, int at)
{
    if (!(b[7] & prf_OWNDEPTH)) return gDxDraw.depth;
    return float(I16(b, at)) / gDxDepthRange.ownScale + gDxDepthRange.ownBias;
}

// The bias moves the sample a tenth of a texel inwards: on a page 256 wide, texel 128 becomes
// 128.1 / 256.
float Texel(int t) { return float(t) / gDxTextures.uvScale + gDxTextures.uvBias; }

// Leaves u, v and rhw alone, so an untextured vertex built in the batch keeps whatever coordinates
// were there before.
void Put(TlVertex& v, const u8* b, int xyAt, float z, u32 colour)
{
    v.x = float(I16(b, xyAt));
    v.y = float(I16(b, xyAt + 2));
    v.z = z;
    v.colour = colour;
}

void PutUV(TlVertex& v, const u8* b, int uvAt)
{
    v.u = Texel(b[uvAt]);
    v.v = Texel(b[uvAt + 1]);
}

// A local vertex into the batch: every field but rhw, which the buffer holds at 1.0 from its making.
void Place(TlVertex& to, const TlVertex& from)
{
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
    to.colour = from.colour;
    to.u = from.u;
    to.v = from.v;
}

// Vertices 0..3 become the triangles (0, 1, 2) and (3, 1, 2).
void QuadTriangles(TlVertex* w)
{
    // w[3] already starts the second triangle. These copies include rhw, so w must point into the
    // batch, where it is 1.0, and have room for six records.
    w[4] = w[1];
    w[5] = w[2];
}

// Vertices 0..3 in packet order, appended as the outline 0-1, 1-3, 3-2, 2-0.
void QuadOutline(const TlVertex* q)
{
    TlVertex* w = gDxBatch.write;
    // Packet order runs in a Z, so the rim visits 0, 1, 3, 2; plain numeric order would draw the
    // diagonals.
    static const int kOrder[8] = { 0, 1, 1, 3, 3, 2, 2, 0 };
    // Place and not assignment: the local corners have rhw 0, which would overwrite the 1.0 in the
    // batch.
    for (int i = 0; i < 8; i++) Place(w[i], q[kOrder[i]]);
    End(LINES, 4, 8);
}

// Where a polygon packet keeps its parts, as byte offsets from the packet's start. For colour and
// uv only element 0 is tested for -1.
struct PolyLayout {
    int count;   // 3 or 4 vertices
    int xy[4];
    int colour[4];   // -1: the packet colour for every vertex
    int uv[4];       // -1: untextured
    int depth;       // first own depth word
    int alpha;       // first own alpha word, -1 none
    int doubled;     // textured: colours through gColourDouble
    int raw;         // prm_RAW draws white
};

void Build(const u8* b, const PolyLayout& l, TlVertex* out)
{
    const u32 alpha = AlphaWord(b);
    // The single colour for layouts without vertex colours. Only the flat textured layouts set
    // raw, so prm_RAW does not change the colour of Gouraud textured polygons.
    const u32 flat = l.doubled ? (l.raw ? FlatTextured(b) : Doubled(b, 12)) : Plain(b, 12);
    for (int k = 0; k < l.count; k++) {
        u32 a = alpha;
        // Order of precedence: the executor's override, then the vertex's own alpha, then the
        // packet's. In a kGT4 packet vertex 2 reads byte 68 + 4 = 72.
        if (l.alpha >= 0 && gDxDraw.vertexAlpha == 0 && (b[7] & prf_VERTEXALPHA)) a = u32(b[l.alpha + 2 * k]) << 24;
        u32 rgb = l.colour[0] < 0 ? flat : l.doubled ? Doubled(b, l.colour[k]) : Plain(b, l.colour[k]);
        Put(out[k], b, l.xy[k], Depth(b, l.depth + 2 * k), a | rgb);
        if (l.uv[0] >= 0) PutUV(out[k], b, l.uv[k]);
    }
}

void Filled(Prim* p, const PolyLayout& l)
{
    Begin(TRIANGLES);
    TlVertex* w = gDxBatch.write;
    // Built straight into the batch, which works because Build never touches rhw.
    Build(reinterpret_cast<const u8*>(p), l, w);
    if (l.count == 3) {
        End(TRIANGLES, 1, 3);
    } else {
        QuadTriangles(w);
        End(TRIANGLES, 2, 6);
    }
}

// Needs a four-vertex layout, since QuadOutline reads all four corners. They are built in a local
// array because each one goes into the batch twice.
void Outline(Prim* p, const PolyLayout& l)
{
    Begin(LINES);
    TlVertex q[4];
    PolyLayout bare = l;
    // Makes Build skip the texture coordinates, so the zeros from the memset stay.
    bare.uv[0] = -1;
    std::memset(q, 0, sizeof q);
    Build(reinterpret_cast<const u8*>(p), bare, q);
    QuadOutline(q);
}

// The numbers follow the structs in packet.h: positions, colours, texture coordinates, then the
// first depth and alpha words. Colour offset 12 is the head's own r, g, b.
const PolyLayout kF3 = { 3, { 16, 20, 24 }, { -1 }, { -1 }, 28, -1, 0, 0 };
const PolyLayout kFT3 = { 3, { 16, 24, 32 }, { -1 }, { 20, 28, 36 }, 40, -1, 1, 1 };
const PolyLayout kG3 = { 3, { 16, 24, 32 }, { 12, 20, 28 }, { -1 }, 36, -1, 0, 0 };
// The alpha words follow the three depth words: 48 + 3 * 2 = 54.
const PolyLayout kGT3 = { 3, { 16, 28, 40 }, { 12, 24, 36 }, { 20, 32, 44 }, 48, 54, 1, 0 };
const PolyLayout kF4 = { 4, { 16, 20, 24, 28 }, { -1 }, { -1 }, 32, -1, 0, 0 };
const PolyLayout kFT4 = { 4, { 16, 24, 32, 40 }, { -1 }, { 20, 28, 36, 44 }, 48, -1, 1, 1 };
const PolyLayout kG4 = { 4, { 16, 24, 32, 40 }, { 12, 20, 28, 36 }, { -1 }, 44, -1, 0, 0 };
const PolyLayout kGT4 = { 4, { 16, 28, 40, 52 }, { 12, 24, 36, 48 }, { 20, 32, 44, 56 }, 60, 68, 1, 0 };

// The first end sits at fixed offsets, position 16 and colour 12; the arguments locate the second
// end and the first of two depth words.
void Line(Prim* p, int xy1, int colour1, int depth)
{
    Begin(LINES);
    const u8* b = reinterpret_cast<const u8*>(p);
    TlVertex* w = gDxBatch.write;
    const u32 alpha = AlphaWord(b);
    Put(w[0], b, 16, Depth(b, depth), alpha | Plain(b, 12));
    Put(w[1], b, xy1, Depth(b, depth + 2), alpha | Plain(b, colour1));
    End(LINES, 1, 2);
}

// Corners top left, top right, bottom left, bottom right at the executor's depth.
void Corners(TlVertex* q, float x0, float y0, float x1, float y1, u32 colour)
{
    // Same Z order as packet vertices, so QuadTriangles and QuadOutline work on the result.
    const float xs[4] = { x0, x1, x0, x1 }, ys[4] = { y0, y0, y1, y1 };
    for (int k = 0; k < 4; k++) {
        q[k].x = xs[k];
        q[k].y = ys[k];
        q[k].z = gDxDraw.depth;
        q[k].colour = colour;
    }
}

void CornerUV(TlVertex* q, int u, int v, int w, int h)
{
    // The size is added as an int, not a byte, so u 248 with w 8 reaches the page edge instead of
    // wrapping to 0.
    const float u0 = Texel(u), v0 = Texel(v);
    // The far edges lie 0.2 / W beyond (u + w) / W.
    const float u1 = u0 + Texel(w), v1 = v0 + Texel(h);
    const float us[4] = { u0, u1, u0, u1 }, vs[4] = { v0, v0, v1, v1 };
    for (int k = 0; k < 4; k++) {
        q[k].u = us[k];
        q[k].v = vs[k];
    }
}

void Rect(Prim* p, int outline)
{
    const u8* b = reinterpret_cast<const u8*>(p);
    TlVertex q[4] = {};
    const float x = I16(b, 16), y = I16(b, 18);
    Corners(q, x, y, x + I16(b, 20), y + I16(b, 22), AlphaWord(b) | Plain(b, 12));
    if (outline) {
        Begin(LINES);
        QuadOutline(q);
        return;
    }
    Begin(TRIANGLES);
    TlVertex* w = gDxBatch.write;
    // Copied field by field because q is zeroed and has rhw 0.
    for (int k = 0; k < 4; k++) Place(w[k], q[k]);
    QuadTriangles(w);
    End(TRIANGLES, 2, 6);
}

void Sprite(Prim* p, int w, int h, float shift, int outline)
{
    const u8* b = reinterpret_cast<const u8*>(p);
    TlVertex q[4] = {};
    // shift moves all four corners up and left: x 10 with shift 0.5 starts at 9.5, and the size
    // stays the same.
    const float x = float(I16(b, 16)) - shift, y = float(I16(b, 18)) - shift;
    Corners(q, x, y, x + float(w), y + float(h), AlphaWord(b) | FlatTextured(b));
    // Outlines leave before CornerUV, so their u and v stay 0, though their colour still follows
    // the textured rule.
    if (outline) {
        Begin(LINES);
        QuadOutline(q);
        return;
    }
    CornerUV(q, b[20], b[21], w, h);
    Begin(TRIANGLES);
    TlVertex* out = gDxBatch.write;
    for (int k = 0; k < 4; k++) Place(out[k], q[k]);
    QuadTriangles(out);
    End(TRIANGLES, 2, 6);
}

}   // namespace

void dx_DrawPolyF3(Prim* p) { Filled(p, kF3); }
void dx_DrawPolyFT3(Prim* p) { Filled(p, kFT3); }
void dx_DrawPolyG3(Prim* p) { Filled(p, kG3); }
void dx_DrawPolyGT3(Prim* p) { Filled(p, kGT3); }
void dx_DrawPolyF4(Prim* p) { Filled(p, kF4); }
void dx_DrawPolyFT4(Prim* p) { Filled(p, kFT4); }
void dx_DrawPolyG4(Prim* p) { Filled(p, kG4); }
void dx_DrawPolyGT4(Prim* p) { Filled(p, kGT4); }
void dx_DrawPolyF4Wire(Prim* p) { Outline(p, kF4); }
void dx_DrawPolyFT4Wire(Prim* p) { Outline(p, kFT4); }
void dx_DrawPolyG4Wire(Prim* p) { Outline(p, kG4); }
void dx_DrawPolyGT4Wire(Prim* p) { Outline(p, kGT4); }

// Passing colour offset 12 again gives both ends the head's colour.
void dx_DrawLineF(Prim* p) { Line(p, 20, 12, 24); }
void dx_DrawLineG(Prim* p) { Line(p, 24, 20, 28); }

void dx_DrawTile(Prim* p) { Rect(p, 0); }
void dx_DrawTileWire(Prim* p) { Rect(p, 1); }

void dx_DrawSprite(Prim* p)
{
    const u8* b = reinterpret_cast<const u8*>(p);
    Sprite(p, I16(b, 24), I16(b, 26), 0.5f, 0);
}
void dx_DrawSpriteWire(Prim* p)
{
    const u8* b = reinterpret_cast<const u8*>(p);
    Sprite(p, I16(b, 24), I16(b, 26), 0.0f, 1);
}
void dx_DrawSprite8(Prim* p) { Sprite(p, 8, 8, 0.0f, 0); }
void dx_DrawSprite8Wire(Prim* p) { Sprite(p, 8, 8, 0.0f, 1); }

void dx_DrawDot(Prim* p)
{
    Begin(POINTS);
    const u8* b = reinterpret_cast<const u8*>(p);
    TlVertex* w = gDxBatch.write;
    const u32 alpha = AlphaWord(b);
    const float x = I16(b, 16), y = I16(b, 18);
    const u8 r = b[12], g = b[13], bl = b[14];
    auto put = [&](TlVertex& v, float vx, float vy, int shift) {
        v.x = vx;
        v.y = vy;
        v.z = gDxDraw.depth;
        v.colour = alpha | u32(r >> shift) << 16 | u32(g >> shift) << 8 | u32(bl >> shift);
    };
    put(w[0], x, y, 0);
    // Fakes a soft dot as a 2 by 2 block at full, half, half and quarter brightness: a channel of
    // 200 gives 200, 100, 100 and 50. Alpha is the same for all four.
    if ((b[7] & prf_SOFTDOT) && !gDxDevice.edgeAntiAlias) {
        put(w[1], x + 1, y + 1, 1);
        put(w[2], x, y + 1, 1);
        put(w[3], x + 1, y, 2);
        End(POINTS, 4, 4);
    } else {
        End(POINTS, 1, 1);
    }
}

void dx_DrawArea(Prim* p)
{
    // Vertices already waiting belong to the old area, so they must be drawn before the viewport
    // changes.
    dx_FlushBatch();
    const u8* b = reinterpret_cast<const u8*>(p);
    u32 area[6];
    std::memcpy(area, b + 16, sizeof area);
    // Recorded before the device test, so the environment has the new area even without a device.
    if (gDxDisplay.env) std::memcpy(gDxDisplay.env->drawArea, area, sizeof area);
    IDirect3DDevice7* dev = gDxDisplay.device;
    if (!dev) return;
    D3DVIEWPORT7 vp{};
    // Read first so that the viewport's depth range survives; only position and size are replaced.
    dev->GetViewport(&vp);
    vp.dwX = area[0];
    vp.dwY = area[1];
    vp.dwWidth = area[2];
    vp.dwHeight = area[3];
    dev->SetViewport(&vp);
}
