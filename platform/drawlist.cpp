// platform/drawlist.cpp — the draw-list executor: bucket walk, state changes, batches.
#include "platform/drawlist.h"

#include <cstring>

#include "compat/d3d.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/packet.h"
#include "platform/primbuild.h"
#include "platform/renderstate.h"
#include "platform/texupload.h"
#include "platform/velum.h"

// Draws a linked chain of packets through Direct3D 7, gathering vertices into one batch while
// texture and states stay the same. dx_DrawList walks the chain: an element with code 0 sets the
// depth, and any other valid code picks a row in two tables, one telling how the packet affects
// page and state, the other which builder handles it. When texture buckets exist, Regroup first
// relinks the packets by page to save texture changes, storing in each the state it needs. gDxDraw
// remembers what the device holds, and the batch is flushed before a device state changes under
// it.
const PrimKind PrimKindTable[PRIM_SLOTS] = {
    { 0, pkk_UNTEXTURED }, { 15, pkk_TEXTURED },   { 0, pkk_UNTEXTURED },  { 15, pkk_TEXTURED },  { 0, pkk_UNTEXTURED },
    { 17, pkk_TEXTURED },  { 0, pkk_UNTEXTURED },  { 17, pkk_TEXTURED },   { 0, pkk_UNTEXTURED }, { 0, pkk_SKIP },
    { 0, pkk_SKIP },       { 0, pkk_SKIP },        { 0, pkk_UNTEXTURED },  { 0, pkk_SKIP },       { 0, pkk_SKIP },
    { 0, pkk_SKIP },       { 0, pkk_UNTEXTURED },  { 0, pkk_CURRENTPAGE }, { 0, pkk_UNTEXTURED }, { 0, pkk_SKIP },
    { 0, pkk_SKIP },       { 0, pkk_CURRENTPAGE }, { 0, pkk_SKIP },        { 0, pkk_SKIP },       { 8, pkk_DRAWMODE },
    { 0, pkk_SKIP },
};

// The first index is 1 for wireframe, where four-cornered shapes have builders of their own. A
// null entry draws nothing. The last slot has a builder although its kind is pkk_SKIP, so it runs
// without changing the current page or state.
const PrimBuilder PrimDrawTable[2][PRIM_SLOTS] = {
    {
        dx_DrawPolyF3,  dx_DrawPolyFT3, dx_DrawPolyF4, dx_DrawPolyFT4, dx_DrawPolyG3, dx_DrawPolyGT3, dx_DrawPolyG4,
        dx_DrawPolyGT4, dx_DrawLineF,   nullptr,       nullptr,        nullptr,       dx_DrawLineG,   nullptr,
        nullptr,        nullptr,        dx_DrawTile,   dx_DrawSprite,  dx_DrawDot,    nullptr,        nullptr,
        dx_DrawSprite8, nullptr,        nullptr,       nullptr,        dx_DrawArea,
    },
    {
        dx_DrawPolyF3,     dx_DrawPolyFT3,
        dx_DrawPolyF4Wire, dx_DrawPolyFT4Wire,
        dx_DrawPolyG3,     dx_DrawPolyGT3,
        dx_DrawPolyG4Wire, dx_DrawPolyGT4Wire,
        dx_DrawLineF,      nullptr,
        nullptr,           nullptr,
        dx_DrawLineG,      nullptr,
        nullptr,           nullptr,
        dx_DrawTileWire,   dx_DrawSpriteWire,
        dx_DrawDot,        nullptr,
        nullptr,           dx_DrawSprite8Wire,
        nullptr,           nullptr,
        nullptr,           dx_DrawArea,
    },
};

// colourKeySeen starts at a value that an on/off switch does not take, so the first list applies
// the default states. Page -1 means no page.
DxDrawState gDxDraw = { .depth = 1.0f,
                        .vertexAlpha = 0x80000000,
                        .page = -1,
                        .blend = 0,
                        .stateBits = 0,
                        .bound = nullptr,
                        .noDepthTest = 0,
                        .semi = 0,
                        .colourKeySeen = -1 };

struct BlendPair {
    u32 vertexAlpha;
    u32 src, dest;
};

static BlendPair BlendOf(int mode)
{
    switch (mode & 3) {
    case blend_HALF: return { 0x80, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA };
    case blend_ADD: return { 0xFF, D3DBLEND_ONE, D3DBLEND_ONE };
    case blend_SUB: return { 0xFF, gDxDevice.subSrcBlend, gDxDevice.subDestBlend };
    default: return { 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA };
    }
}

// The free count stops short of the real capacity by DX_BATCH_RESERVE. dx_DrawList checks it only
// after a builder has returned, so the reserve is the room one packet may run over.
static void ResetBatch()
{
    DxBatch& b = gDxBatch;
    b.write = b.buffer;
    b.freeCount = b.capacity - DX_BATCH_RESERVE;
    b.triangles = b.lines = b.points = 0;
}

// A batch holds a single kind of primitive: the first non-zero counter decides the call, and the
// reset drops everything else. Direct3D draws with the states of the moment, so this must run
// before a texture or state changes. Without a device the vertices are discarded.
void dx_FlushBatch()
{
    DxBatch& b = gDxBatch;
    IDirect3DDevice7* dev = gDxDisplay.device;
    if (dev && b.buffer) {
        if (b.triangles)
            dev->DrawPrimitive(D3DPT_TRIANGLELIST, TLVERTEX_FVF, b.buffer, DWORD(3 * b.triangles), 0);
        else if (b.lines)
            dev->DrawPrimitive(D3DPT_LINELIST, TLVERTEX_FVF, b.buffer, DWORD(2 * b.lines), 0);
        else if (b.points)
            dev->DrawPrimitive(D3DPT_POINTLIST, TLVERTEX_FVF, b.buffer, DWORD(b.points), 0);
    }
    ResetBatch();
}

void dx_ForgetDrawState() { gDxDraw.bound = nullptr; }

// The table counts in 16-bit units, so 15 means byte 30 of the packet. Callers take the page from
// bit 9 up and the blend mode from bits 5 and 6: 0x0A40 gives page 5 and blend 2. The copy avoids
// an unaligned or aliased read.
static u16 PageWordOf(const Prim* p, const PrimKind& row)
{
    u16 w;
    std::memcpy(&w, reinterpret_cast<const u8*>(p) + 2 * row.pageHalfword, 2);
    return w;
}

static void SetTextureIfNew(IDirectDrawSurface7* texture)
{
    if (texture == gDxDraw.bound) return;
    dx_FlushBatch();
    gDxDraw.bound = texture;
    gDxDisplay.device->SetTexture(0, texture);
}

// No usable page: the MATRIX texture stands in (never while drawing outlines).
static void Unbind()
{
    DxStartup& st = gDxStartup;
    IDirectDrawSurface7* fallback = st.fallbackLoaded && !gDxDisplay.wireframe ? st.fallback.texture : nullptr;
    SetTextureIfNew(fallback);
}

static void Select(int page)
{
    const DxTextureSet& s = gDxTextures;
    // A page beyond the uploaded rows has no texture of its own.
    if (s.table && page >= 0 && page < s.count && gDxDisplay.textureSwitching && !gDxDisplay.wireframe &&
        s.table[page].texture)
        SetTextureIfNew(s.table[page].texture);
    else
        Unbind();
}

// Transparent texels are dropped by the alpha test if the textures carry alpha, else by the
// device's colour key. Semi-transparent texels have their alpha multiplied by the vertex alpha, so
// their reference is 1, not 64, and only zero alpha fails. They also leave the Z-buffer unwritten,
// so they do not hide what is drawn behind them later.
static void ApplyStateBits(u32 bits)
{
    IDirect3DDevice7* dev = gDxDisplay.device;
    const int textured = (bits & pst_TEXTURED) != 0, semi = (bits & pst_SEMI) != 0;
    const int alphaTextures = gDxTextures.alphaTextures;
    const int alphaTexture = gDxDisplay.colourKey && alphaTextures && textured;
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, textured ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
    const DWORD keyed = gDxDisplay.colourKey && textured;
    if (alphaTextures) {
        dev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, keyed);
        dev->SetRenderState(D3DRENDERSTATE_ALPHAREF, semi ? 1 : 64);
    } else {
        dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, keyed);
    }
    if (gDxDisplay.zbuffer) dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, semi ? 0 : 1);
    dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, semi);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaTexture ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    DWORD alphaOp = semi ? (alphaTexture ? D3DTOP_MODULATE : D3DTOP_SELECTARG1)
                         : (alphaTexture ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    const int filtered = (bits & pst_FILTERED) != 0;
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, filtered ? D3DTFN_LINEAR : D3DTFN_POINT);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, filtered ? D3DTFG_LINEAR : D3DTFG_POINT);
}

// ValidCode must be checked first: 0x20 to 0x87 map to slots 0 to 25, and anything else would
// index outside the tables.
static int SlotOf(u8 code) { return (code - 0x20) >> 2; }
static int ValidCode(u8 code) { return code >= 0x20 && code <= 0x87; }

// Regroups the chain by state and page into gTextureBuckets; returns the new chain's start.
static DepthBucket* Regroup(DepthBucket* head, int semiMask, int filterMask)
{
    const int heads = gTextureBucketCount;
    // Group 0 takes packets without a depth test, 1 the untextured ones, 2 + page the textured
    // ones, and semi-transparent ones follow with a group per depth marker. With 10 pages groups
    // is 12, so the first marker moves semiGroup from 11 to 12. Markers beyond the last head share
    // it.
    const int groups = gDxTextures.count + 2;   // A: the groups before the semi-transparent ones
    DepthBucket* g = gTextureBuckets;
    dx_LinkDepthBuckets(g, heads);
    int bucket = gDxDepthRange.count - 1;
    int semiGroup = groups - 1;
    int page = gDxDraw.page, blend = 0;
    u32 bits = 0;
    u8* element = reinterpret_cast<u8*>(head);
    while (element) {
        Prim* p = reinterpret_cast<Prim*>(element);
        // The next element is read before p->link is rewritten below; the other way round the walk
        // would jump into a group.
        element = dx_ArenaAt(p->link);
        if (p->code == 0) {
            if (semiGroup < heads - 1) semiGroup++;
            bucket = reinterpret_cast<DepthBucket*>(p)->index;
            continue;
        }
        if (!ValidCode(p->code)) continue;   // no row: the packet takes no part
        const PrimKind& row = PrimKindTable[SlotOf(p->code)];
        // Regrouping takes a packet away from its depth marker, so the marker's index is stored in
        // the packet unless it brings its own depth.
        if (!(p->flags & prf_OWNDEPTH)) {
            p->depth = u16(bucket);
            p->flags |= prf_DEPTHSET;
        }
        const int semi = (p->code & prm_SEMI) && semiMask;
        const u32 stateBits =
            pst_TEXTURED | (semi ? pst_SEMI : 0) | ((p->flags & prf_FILTER) && filterMask ? pst_FILTERED : 0);
        switch (row.kind) {
        case pkk_CURRENTPAGE: bits = stateBits; break;
        case pkk_UNTEXTURED:
            page = -1;
            bits = (bits & pst_FILTERED) | (semi ? pst_SEMI : 0);
            break;
        case pkk_TEXTURED: {
            bits = stateBits;
            u16 w = PageWordOf(p, row);
            page = w >> 9;
            blend = (w >> 5) & 3;
            break;
        }
        case pkk_DRAWMODE: {
            u16 w = PageWordOf(p, row);
            page = w >> 9;
            blend = (w >> 5) & 3;
            break;
        }
        default: break;
        }
        // Codes from 0x80 up are not linked into the new chain. A draw mode has done its work by
        // now: its page and blend go into the packets after it.
        if (p->code >= 0x80) continue;
        // Page -1 becomes 255 here, and dx_DrawList turns any page not below the texture count
        // back into -1.
        p->drawPage = u8(page);
        p->drawBlend = u8(blend);
        p->drawState = u8(bits);
        int group;
        if (p->flags & prf_NODEPTHTEST)
            group = 0;
        else if (semi)
            group = semiGroup;
        else if (page >= 0 && page < gDxTextures.count)
            group = 2 + page;
        else
            group = 1;   // untextured, or a page the set does not hold (drawn with MATRIX)
        // Pushing at the front reverses the order inside a group: A then B comes out as B then A.
        p->link = g[group].link;
        g[group].link = dx_ArenaLink(p);
    }
    return g;
}

int dx_DrawList(DepthBucket* head)
{
    IDirect3DDevice7* dev = gDxDisplay.device;
    DxDrawState& ds = gDxDraw;
    if (!dev || !gDxBatch.buffer || !head) return 0;
    ResetBatch();
    ds.stateBits = 0;
    // No packet can have these values, so the first one sets its states whatever the device held
    // before.
    u32 prevBits = 0xFFFFFFFF;
    int prevBlend = -1;
    if (ds.page >= 0) ds.page--;
    ds.blend = 0;
    const int semiMask = gDxDevice.blendAllowed;
    const int filterMask = gDxDevice.filtering && (gDxDevice.caps & dxc_FILTER);
    const int zbuffer = gDxDisplay.zbuffer != nullptr;

    DepthBucket* chain = head;
    if (gTextureBuckets && gTextureBucketCount > 0) chain = Regroup(head, semiMask, filterMask);
    const int regrouped = chain != head;

    const DxDepthRange& range = gDxDepthRange;
    ds.depth = 1.0f - range.offset;
    dev->BeginScene();
    if (gDxDisplay.colourKey != ds.colourKeySeen) {
        ds.colourKeySeen = gDxDisplay.colourKey;
        dx_ApplyDefaultStates();
        // The defaults unbind the textures and test depth again.
        ds.bound = nullptr;
        ds.noDepthTest = 0;
    }
    // What the device holds now (a mode set may have reset it).
    IDirectDrawSurface7* current = nullptr;
    // GetTexture adds a reference, which is given back at once; the pointer is kept only for
    // comparison.
    if (SUCCEEDED(dev->GetTexture(0, &current)) && current) current->Release();
    ds.bound = current;

    DWORD aa = D3DANTIALIAS_NONE;
    if (gDxDisplay.antiAlias)
        aa = gDxDisplay.antiAliasSortDependent ? D3DANTIALIAS_SORTDEPENDENT : D3DANTIALIAS_SORTINDEPENDENT;
    dev->SetRenderState(D3DRENDERSTATE_ANTIALIAS, aa);
    dev->SetRenderState(D3DRENDERSTATE_FILLMODE, gDxDisplay.wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    dev->SetRenderState(D3DRENDERSTATE_DITHERENABLE, DWORD(gDxDisplay.dither));

    const PrimBuilder* handlers = PrimDrawTable[gDxDisplay.wireframe ? 1 : 0];
    u8* element = reinterpret_cast<u8*>(chain);
    while (element) {
        Prim* p = reinterpret_cast<Prim*>(element);
        element = dx_ArenaAt(p->link);
        if (p->code == 0) {
            if (zbuffer) ds.depth = float(reinterpret_cast<DepthBucket*>(p)->index) / range.far + range.offset;
            continue;
        }
        // A code without a row in the tables is passed over.
        if (!ValidCode(p->code)) continue;
        const int slot = SlotOf(p->code);
        const PrimKind& row = PrimKindTable[slot];
        if (p->flags & prf_DEPTHSET) ds.depth = float(p->depth) / range.far + range.offset;
        const int semi = (p->code & prm_SEMI) && semiMask;
        if (row.kind != pkk_SKIP) {
            const u32 packetBits =
                pst_TEXTURED | (semi ? pst_SEMI : 0) | ((p->flags & prf_FILTER) && filterMask ? pst_FILTERED : 0);
            if (regrouped) {
                ds.blend = p->drawBlend;
                ds.page = p->drawPage < gDxTextures.count ? p->drawPage : -1;
                ds.stateBits = p->drawState;
                Select(ds.page);
            } else {
                switch (row.kind) {
                case pkk_CURRENTPAGE:
                    Select(ds.page);
                    ds.stateBits = packetBits;
                    break;
                case pkk_UNTEXTURED:
                    ds.page = -1;
                    Unbind();
                    ds.stateBits = (ds.stateBits & pst_FILTERED) | (semi ? pst_SEMI : 0);
                    break;
                case pkk_TEXTURED: {
                    u16 w = PageWordOf(p, row);
                    ds.page = w >> 9;
                    ds.blend = (w >> 5) & 3;
                    Select(ds.page);
                    ds.stateBits = packetBits;
                    break;
                }
                case pkk_DRAWMODE: {
                    u16 w = PageWordOf(p, row);
                    ds.page = w >> 9;
                    ds.blend = (w >> 5) & 3;
                    break;
                }
                default: break;
                }
            }
        }
        if (ds.stateBits != prevBits) {
            dx_FlushBatch();
            prevBits = ds.stateBits;
            ApplyStateBits(ds.stateBits);
        }
        if (zbuffer) {
            // The comparison is set to ALWAYS instead of switching the Z-buffer off, because that
            // would stop depth writes as well.
            const int noTest = (p->flags & prf_NODEPTHTEST) != 0;
            if (noTest != ds.noDepthTest) {
                dx_FlushBatch();
                ds.noDepthTest = noTest;
                dev->SetRenderState(D3DRENDERSTATE_ZFUNC, noTest ? D3DCMP_ALWAYS : D3DCMP_LESSEQUAL);
            }
        }
        // Vertex alpha travels in the vertices, so changing it needs no flush; new blend factors
        // do. Opaque packets leave prevBlend alone, so the factors wait for the first
        // semi-transparent packet that needs them.
        if (semi != ds.semi || ds.blend != prevBlend) {
            ds.semi = semi;
            if (!semi) {
                ds.vertexAlpha = 0xFF000000;
            } else {
                BlendPair pair = BlendOf(ds.blend);
                ds.vertexAlpha = pair.vertexAlpha << 24;
                if (ds.blend != prevBlend) {
                    prevBlend = ds.blend;
                    dx_FlushBatch();
                    dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, pair.src);
                    dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, pair.dest);
                }
            }
        }
        if (PrimBuilder handler = handlers[slot]) {
            handler(p);
            if (gDxBatch.freeCount <= 0) dx_FlushBatch();
        }
    }
    // The last batch has to go out before EndScene, as drawing is only allowed inside the scene.
    dx_FlushBatch();
    dev->EndScene();
    return 0;
}
