// render/prim.cpp — the primitive space, the push onto depth buckets and the distance fades.
#include "render/prim.h"

#include <cstring>

#include "foundation/transform.h"
#include "foundation/units.h"
#include "platform/renderstate.h"
#include "render/model.h"
#include "render/modeldraw.h"
#include "shell/landscape.h"
#include "world/camera.h"

// Packets are carved in order out of one fixed block, filled in and linked into lists by depth.
// ren_TakePrim clears the next packet and moves gPrimWrite past it, and ren_PushPrim puts it at
// the front of a bucket's list; a full block yields null instead. ren_StartFrame rewinds the
// block, so a packet pointer is good for one frame. The fade functions edit a finished packet in
// place, even when it is already queued, and ren_ProjectPoint supplies screen positions and depths
// from the shared transform unit.
u8* gPrimSpace = gRenderArena.primSpace;
u8* gPrimWrite = gRenderArena.primSpace;
u32 gPrimDropped;

void ren_Init()
{
    // The tables point into the level blob, which the next map frees; a map without models
    // fills none of them again.
    std::memset(gRigidModels, 0, sizeof gRigidModels);
    std::memset(gCellMeshes, 0, sizeof gCellMeshes);
    std::memset(gModelNames, 0, sizeof gModelNames);
    std::memset(gModelIds, 0, sizeof gModelIds);
    std::memset(gAnimModels, 0, sizeof gAnimModels);
    std::memset(gGlowVertices, 0, sizeof gGlowVertices);
    std::memset(gGlowSizes, 0, sizeof gGlowSizes);
    gModelListCount = 0;
    // The lists are emptied along with the rewind below, as their links lead into space that will
    // be overwritten.
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    gPrimWrite = gPrimSpace;
    gPrimDropped = 0;
    ren_SetDrawHook(nullptr);
}

// Shoelace sum: (0,0), (10,0), (0,10) gives 100, twice the area of 50, and swapping two corners
// makes it negative.
i64 ren_ScreenArea(const ScreenXY& a, const ScreenXY& b, const ScreenXY& c)
{
    return i64(a.sx) * b.sy + i64(b.sx) * c.sy + i64(c.sx) * a.sy - i64(a.sx) * c.sy - i64(b.sx) * a.sy -
           i64(c.sx) * b.sy;
}

void ren_StartFrame()
{
    gPrimWrite = gPrimSpace;
    gPrimDropped = 0;
}

// gPrimWrite is not moved here; a caller with a local pointer advances that itself.
Prim* ren_PrimAt(u8* write, int size)
{
    // No drawer checks the end itself: a frame that overflows loses its last packets.
    if (write < gPrimSpace || size < int(sizeof(Prim)) || write + size > gPrimSpace + PRIM_SPACE_SIZE) {
        gPrimDropped++;
        return nullptr;
    }
    return reinterpret_cast<Prim*>(write);
}

void ren_PushPrim(Prim* p, int bucket)
{
    if (!p || bucket < 0 || bucket >= DEPTH_BUCKET_COUNT) return;
    DepthBucket& head = gDepthBuckets[bucket];
    p->link = head.link;
    head.link = dx_ArenaLink(p);
}

i32 ren_TriBucket(i32 sz0, i32 sz1, i32 sz2)
{
    i64 i = (i64(sz0) + sz1 + sz2) * gTransformUnit.ZSF3 >> 12;
    // The cap lies beyond REN_FAR, so a capped depth still fails the drawers' far test.
    return i32(i > REN_BUCKET_LIMIT ? REN_BUCKET_LIMIT : i);
}

i32 ren_QuadBucket(i32 sz0, i32 sz1, i32 sz2, i32 sz3)
{
    i64 i = (i64(sz0) + sz1 + sz2 + sz3) * gTransformUnit.ZSF4 >> 12;
    return i32(i > REN_BUCKET_LIMIT ? REN_BUCKET_LIMIT : i);
}

// Fades a textured packet whose page word lies at `pageAt` and whose colours lie at `colours`.
static void FadeTextured(Prim* p, i32 factor, int pageAt, const int* colours, int colourCount)
{
    u8* bytes = reinterpret_cast<u8*>(p);
    // Outside 0..4096 the alpha byte would wrap (4096 >> 4 is 256) and colours would overflow.
    if (factor < 0) factor = 0;
    if (factor > 4096) factor = 4096;
    u16 word;
    std::memcpy(&word, bytes + pageAt, 2);
    // An opaque packet turns into an alpha blended one: factor 2048 gives alpha 128. From then on
    // it counts as semi-transparent, and a second fade would darken its colours, so fade a packet
    // once.
    if (!(p->code & prm_SEMI)) {
        p->code |= prm_SEMI;
        word |= 0x60;
        p->alpha = u8(factor >= 4096 ? 255 : factor >> 4);
    } else if (word & 0x60) {
        // Additive, subtractive or alpha: darker colours weigh less on the screen.
        for (int c = 0; c < colourCount; c++)
            for (int k = 0; k < 3; k++) {
                u8& v = bytes[colours[c] + k];
                v = u8(i32(v) * factor / 4096);
            }
    } else {
        // Half blending keeps at most its half weight.
        word |= 0x60;
        // Factor 4096 gives 128, the half weight, and 2048 gives 64.
        p->alpha = u8(factor >> 5);
    }
    std::memcpy(bytes + pageAt, &word, 2);
}

void ren_FadePrim(Prim* p, i32 factor)
{
    // Byte offsets into the packet layout, here and in the two functions below: the first colour
    // at 12 and, for Gouraud packets, a further one every 12 bytes. They must change with
    // platform/packet.h.
    static const int kColours[] = { 12 };
    FadeTextured(p, factor, 30, kColours, 1);
}

void ren_FadeGouraudTri(Prim* p, i32 factor)
{
    static const int kColours[] = { 12, 24, 36 };
    FadeTextured(p, factor, 34, kColours, 3);
}

void ren_FadeGouraudQuad(Prim* p, i32 factor)
{
    static const int kColours[] = { 12, 24, 36, 48 };
    FadeTextured(p, factor, 34, kColours, 4);
}

i32 ren_GetDistanceFade(const i32 pos[3])
{
    i64 dx = i64(pos[0]) - gCameraFocus[0];
    i64 dz = i64(pos[2]) - gCameraFocus[2];
    if (dx < 0) dx = -dx;
    if (dz < 0) dz = -dz;
    i64 d = dx > dz ? dx : dz;
    // Distance is the larger of the x and z offsets; height is ignored. With a view range of 20000
    // the result is 4096 up to 20000, 2048 at 22048 and 0 from 24096 on.
    i64 fade = i64(gViewRange) + 4096 - d;
    return i32(fade < 0 ? 0 : fade > 4096 ? 4096 : fade);
}

Prim* ren_TakePrim(int size)
{
    Prim* p = ren_PrimAt(gPrimWrite, size);
    if (!p) return nullptr;
    std::memset(p, 0, size_t(size));
    gPrimWrite += size;
    return p;
}

// Push it after the packets it governs, since the latest push is drawn first.
void ren_PushDrawMode(int bucket, u16 page)
{
    if (bucket < 0 || bucket >= DEPTH_BUCKET_COUNT) return;
    auto* m = reinterpret_cast<PrimDrawMode*>(ren_TakePrim(sizeof(PrimDrawMode)));
    if (!m) return;
    m->p.code = prm_DRAWMODE;
    m->page = page;
    ren_PushPrim(&m->p, bucket);
}

void ren_SetQuadRect(TexQuad* q, i32 x0, i32 y0, i32 x1, i32 y1, int u0, int v0, int u1, int v1)
{
    // x0 may exceed x1, which mirrors the texture; DrawIris relies on this.
    q->xy[0] = { mth_ClampS16(x0), mth_ClampS16(y0) };
    q->xy[1] = { mth_ClampS16(x1), mth_ClampS16(y0) };
    q->xy[2] = { mth_ClampS16(x0), mth_ClampS16(y1) };
    q->xy[3] = { mth_ClampS16(x1), mth_ClampS16(y1) };
    q->uv[0] = { u8(u0), u8(v0) };
    q->uv[1] = { u8(u1), u8(v0) };
    q->uv[2] = { u8(u0), u8(v1) };
    q->uv[3] = { u8(u1), u8(v1) };
}

PrimFlatTexQuad* ren_PushTexQuad(const TexQuad& q, u8 code, u8 flags, int bucket)
{
    if (bucket < 0 || bucket >= DEPTH_BUCKET_COUNT) return nullptr;
    auto* p = reinterpret_cast<PrimFlatTexQuad*>(ren_TakePrim(sizeof(PrimFlatTexQuad)));
    if (!p) return nullptr;
    p->p.code = code;
    p->p.flags = flags;
    p->p.r = ren_Sat8(q.r), p->p.g = ren_Sat8(q.g), p->p.b = ren_Sat8(q.b);
    p->xy0 = q.xy[0], p->uv0 = q.uv[0];
    p->xy1 = q.xy[1], p->uv1 = q.uv[1];
    p->xy2 = q.xy[2], p->uv2 = q.uv[2];
    p->xy3 = q.xy[3], p->uv3 = q.uv[3];
    p->clut = q.clut;
    p->page = q.page;
    ren_PushPrim(&p->p, bucket);
    return p;
}

bool ren_ProjectPoint(const i32 pos[3], i32 dy, ScreenXY* xy, i32* sz)
{
    i64 off[3] = { i64(pos[0]) - gCameraFocus[0], i64(pos[1]) + dy - gCameraFocus[1], i64(pos[2]) - gCameraFocus[2] };
    for (i64 v : off)
        if (v < -32768 || v > 32767) return false;
    TransformUnit& tu = gTransformUnit;
    // The offset is already relative to the camera, so the view's translation gives way to the
    // depth offset alone. This overwrites the unit's matrix, which a caller with its own must save
    // first.
    tu.R = gViewMatrix;
    tu.R.t[0] = 0, tu.R.t[1] = 0, tu.R.t[2] = gDepthOffset;
    tu.V0 = { i16(off[0]), i16(off[1]), i16(off[2]), 0 };
    mth_ProjectVertex();
    *xy = tu.SXY0;
    *sz = tu.SZ1;
    return true;
}
