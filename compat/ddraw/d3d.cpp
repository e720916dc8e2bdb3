// compat/ddraw/d3d.cpp — Direct3D 7: the one device, its capabilities and formats, render and
// texture-stage states, and DrawPrimitive through the software rasterizer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "compat/ddraw/internal.h"

// Keeps Direct3D state as plain values and turns it into the rasterizer's structures at the moment
// something is drawn. D3dObject describes the device and creates a D3dDevice bound to one target
// surface; the device's setters store what they are given, and DrawPrimitive has MakeState and
// MakeTexture translate it for the raster_ functions. Drawing needs BeginScene first, while Clear
// and Load work outside a scene too. Surfaces get Fill before their pixels are used and Touch once
// they are written. The profile shapes what is reported here, but the drawing code does not
// consult it.
static D3DDEVICEDESC7 DeviceDesc()
{
    // In this function a set bit takes a capability out, so flags of 0 give the fullest
    // description.
    u32 lacks = ddraw_GetProfile()->flags;
    D3DDEVICEDESC7 d{};
    d.dwDevCaps = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP;
    if (!(lacks & ddp_SOFTWARE)) d.dwDevCaps |= D3DDEVCAPS_HWRASTERIZATION;
    D3DPRIMCAPS& t = d.dpcTriCaps;
    t.dwSize = sizeof(D3DPRIMCAPS);
    t.dwRasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST;
    t.dwZCmpCaps = D3DPCMPCAPS_LESSEQUAL | D3DPCMPCAPS_ALWAYS;
    // Source and destination factors are reported separately, but BlendOf draws them as pairs, so
    // a factor added here needs a matching pair there.
    t.dwSrcBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_SRCALPHA;
    t.dwDestBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_INVSRCALPHA;
    if (!(lacks & ddp_NOADDBLEND)) {
        t.dwSrcBlendCaps |= D3DPBLENDCAPS_ONE;
        t.dwDestBlendCaps |= D3DPBLENDCAPS_ONE;
    }
    if (!(lacks & ddp_NOSUBBLEND)) t.dwDestBlendCaps |= D3DPBLENDCAPS_INVSRCCOLOR;
    if (!(lacks & ddp_NOMULBLEND)) t.dwDestBlendCaps |= D3DPBLENDCAPS_SRCCOLOR;
    if (!(lacks & ddp_NOALPHATEST))
        t.dwAlphaCmpCaps = D3DPCMPCAPS_GREATER | D3DPCMPCAPS_GREATEREQUAL | D3DPCMPCAPS_ALWAYS;
    t.dwShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    t.dwTextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_TRANSPARENCY;
    t.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST;
    if (!(lacks & ddp_NOFILTER)) t.dwTextureFilterCaps |= D3DPTFILTERCAPS_LINEAR;
    t.dwTextureBlendCaps = D3DPTBLENDCAPS_MODULATE;
    if (!(lacks & ddp_NOALPHATEST)) t.dwTextureBlendCaps |= D3DPTBLENDCAPS_MODULATEALPHA;
    // Lines get a copy of the triangle capabilities, so this has to stay after the last change to
    // t.
    d.dpcLineCaps = t;
    d.dwDeviceRenderBitDepth = DDBD_16 | DDBD_32;
    d.dwDeviceZBufferBitDepth = (lacks & ddp_NOZBUFFER) ? 0 : DDBD_16;
    d.dwMinTextureWidth = d.dwMinTextureHeight = 1;
    d.dwMaxTextureWidth = d.dwMaxTextureHeight = 2048;
    d.deviceGUID = IID_IDirect3DHALDevice;
    d.wMaxTextureBlendStages = 8;
    // One texture at a time: state is kept for D3DTEXTURESTAGES stages, but MakeState and
    // MakeTexture read stage 0 alone.
    d.wMaxSimultaneousTextures = 1;
    return d;
}

// Texture formats in the order the device offers them.
static int TextureFormats(DDPIXELFORMAT out[6])
{
    // The count comes to five, or six when the profile adds the palette format, which then takes
    // the first place. The caller's array must have room for six.
    int n = 0;
    if (ddraw_GetProfile()->flags & ddp_TEX8) out[n++] = ddraw_DisplayFormat(8);
    out[n++] = ddraw_RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0);
    out[n++] = ddraw_RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    out[n++] = ddraw_RgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    out[n++] = ddraw_RgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000);
    out[n++] = ddraw_RgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    return n;
}

// The 16-bit formats are told apart by alpha mask first, and the red mask decides only when
// neither alpha mask matches. A 16-bit format with red 0x7C00 and no alpha therefore gives -1, and
// MakeTexture then leaves the draw untextured.
static int RasterTextureFormatOf(const DDPIXELFORMAT& f)
{
    if (f.dwFlags & DDPF_PALETTEINDEXED8) return rtx_PAL8;
    if (f.dwRGBBitCount == 16) {
        if (f.dwRGBAlphaBitMask == 0x8000) return rtx_ARGB1555;
        if (f.dwRGBAlphaBitMask == 0xF000) return rtx_ARGB4444;
        if (f.dwRBitMask == 0xF800) return rtx_RGB565;
        return -1;
    }
    if (f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000) return f.dwRGBAlphaBitMask ? rtx_ARGB8888 : rtx_XRGB8888;
    return -1;
}

// CreateDevice refuses a surface for which this gives -1, which is why DrawPrimitive can use the
// result without checking it.
static int RasterTargetFormatOf(const DDPIXELFORMAT& f)
{
    if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0) return rtg_RGB565;
    if (f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000) return rtg_XRGB8888;
    return -1;
}

// Holds a reference on the target and one for each bound texture stage until it is destroyed. The
// z-buffer is not kept here: it is looked up through target->zbuffer on each use, so a change of
// attachment is seen by the next call.
struct D3dDevice final : ComObject<IDirect3DDevice7> {
    DdrawSurface* target;   // one reference
    DWORD states[D3DRENDERSTATE_COUNT] = {};
    DWORD stages[D3DTEXTURESTAGES][D3DTSS_COUNT] = {};
    DdrawSurface* textures[D3DTEXTURESTAGES] = {};
    D3DVIEWPORT7 viewport{};
    int inScene = 0;
    // Triangles that survive culling. It is a member so that its memory is reused from one draw to
    // the next; the contents matter only within a single DrawPrimitive.
    std::vector<RasterVertex> culled;

    // States not named here stay 0, which leaves alpha test, blending, colour key and dithering
    // off until the program turns them on.
    explicit D3dDevice(DdrawSurface* t) : target(t)
    {
        target->AddRef();
        // Depth testing starts on only if a z-buffer is already attached. Attaching one later does
        // not change this state; the program then has to set it.
        states[D3DRENDERSTATE_ZENABLE] = target->zbuffer ? 1 : 0;
        states[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
        states[D3DRENDERSTATE_ZWRITEENABLE] = 1;
        states[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
        states[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
        states[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
        states[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
        states[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
        states[D3DRENDERSTATE_CLIPPING] = 1;
        states[D3DRENDERSTATE_LIGHTING] = 1;
        // Stage 0 starts by multiplying texture and diffuse colour and by taking alpha from the
        // texture alone. The later stages start disabled.
        for (DWORD s = 0; s < D3DTEXTURESTAGES; s++) {
            stages[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
            stages[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
            stages[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
            stages[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
            stages[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
            stages[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
            stages[s][D3DTSS_MAGFILTER] = D3DTFG_POINT;
            stages[s][D3DTSS_MINFILTER] = D3DTFN_POINT;
        }
        viewport = D3DVIEWPORT7{ 0, 0, DWORD(target->width), DWORD(target->height), 0.0f, 1.0f };
    }
    // A surface bound to two stages holds two references, so releasing it once per stage is right.
    ~D3dDevice() override
    {
        for (DdrawSurface* t : textures)
            if (t) t->Release();
        target->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return DDERR_INVALIDPARAMS;
        return Answer(iid, out, IID_IDirect3DDevice7);
    }

    HRESULT SetViewport(D3DVIEWPORT7* v) override
    {
        // The sums are made in 64 bits because they could wrap in 32: x 0xFFFFFFF0 with width 0x20
        // would come to 16 and pass. Clear and the rasterizer's clip rectangle both rely on the
        // stored viewport lying inside the target.
        if (!v || v->dwWidth == 0 || v->dwHeight == 0 || u64(v->dwX) + v->dwWidth > u64(target->width) ||
            u64(v->dwY) + v->dwHeight > u64(target->height))
            return DDERR_INVALIDPARAMS;
        viewport = *v;
        return D3D_OK;
    }
    HRESULT GetViewport(D3DVIEWPORT7* v) override
    {
        if (!v) return DDERR_INVALIDPARAMS;
        *v = viewport;
        return D3D_OK;
    }
    // Scenes do not nest: a second BeginScene fails and leaves the open one as it was. The flag
    // itself is what DrawPrimitive tests.
    HRESULT BeginScene() override
    {
        if (inScene) return D3DERR_SCENE_IN_SCENE;
        inScene = 1;
        return D3D_OK;
    }
    HRESULT EndScene() override
    {
        if (!inScene) return D3DERR_SCENE_NOT_IN_SCENE;
        inScene = 0;
        return D3D_OK;
    }
    HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR colour, D3DVALUE z, DWORD) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        // State 0 is not a valid state, and the upper bound keeps the index inside the array. The
        // value is stored unchecked; MakeState decides what it means when drawing.
        if (state == 0 || state >= D3DRENDERSTATE_COUNT) return DDERR_INVALIDPARAMS;
        states[state] = value;
        return D3D_OK;
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override
    {
        if (!value || state == 0 || state >= D3DRENDERSTATE_COUNT) return DDERR_INVALIDPARAMS;
        *value = states[state];
        return D3D_OK;
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override
    {
        if (stage >= D3DTEXTURESTAGES || state == 0 || state >= D3DTSS_COUNT) return DDERR_INVALIDPARAMS;
        stages[stage][state] = value;
        return D3D_OK;
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override
    {
        if (!value || stage >= D3DTEXTURESTAGES || state == 0 || state >= D3DTSS_COUNT) return DDERR_INVALIDPARAMS;
        *value = stages[stage][state];
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override
    {
        if (stage >= D3DTEXTURESTAGES) return DDERR_INVALIDPARAMS;
        DdrawSurface* t = texture ? ddraw_FromInterface(texture) : nullptr;
        // Refused before anything changes, so the stage keeps its earlier texture after an error.
        // A null texture passes and empties the stage.
        if (t && !(t->caps.dwCaps & DDSCAPS_TEXTURE)) return DDERR_INVALIDPARAMS;
        // The new reference is taken before the old one is dropped. If the same texture is bound
        // again and the device holds its last reference, the other order could destroy it in
        // between.
        if (t) t->AddRef();
        if (textures[stage]) textures[stage]->Release();
        textures[stage] = t;
        return D3D_OK;
    }
    // The caller gets a reference of its own and must release it. An empty stage gives null and
    // still succeeds.
    HRESULT GetTexture(DWORD stage, IDirectDrawSurface7** out) override
    {
        if (!out || stage >= D3DTEXTURESTAGES) return DDERR_INVALIDPARAMS;
        *out = textures[stage];
        if (textures[stage]) textures[stage]->AddRef();
        return D3D_OK;
    }
    // A callback that cancels ends the list early, and the call still reports success.
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override
    {
        if (!callback) return DDERR_INVALIDPARAMS;
        DDPIXELFORMAT formats[6];
        int n = TextureFormats(formats);
        for (int i = 0; i < n; i++)
            if (callback(&formats[i], context) == D3DENUMRET_CANCEL) break;
        return D3D_OK;
    }
    HRESULT Load(IDirectDrawSurface7* dest, POINT* point, IDirectDrawSurface7* source, RECT* rect, DWORD) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count, DWORD flags) override;

    void MakeState(RasterState* s, const RasterTarget* t);
    int MakeTexture(RasterTexture* out);
};

// Packs to 5-6-5 for 16-bit targets by dropping the low bits: 0xFF8040 gives 31, 32 and 8, packed
// as 0xFC08. For 32-bit targets the colour stays as it is, less its alpha byte.
static u32 PackColour(const DdrawSurface* s, D3DCOLOR c)
{
    u32 r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    if (s->format.dwRGBBitCount == 16) return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    return c & 0xFFFFFFu;
}

// Rows of one value; a value whose bytes are all alike (black, the far z) is a plain memset.
static void FillRow16(u8* row, size_t n, u16 v)
{
    if ((v >> 8) == (v & 255)) {
        std::memset(row, v & 255, n * 2);
        return;
    }
    // Copied byte by byte through memcpy because row is a plain byte pointer; this makes no demand
    // on its alignment.
    for (size_t i = 0; i < n; i++) std::memcpy(row + 2 * i, &v, 2);
}

static void FillRow32(u8* row, size_t n, u32 v)
{
    // Multiplying the low byte by 0x01010101 repeats it four times, so 0x20 becomes 0x20202020 and
    // the test holds just when the four bytes agree. White as 0x00FFFFFF does not pass, because
    // its top byte is 0.
    if (v == (v & 255) * 0x01010101u) {
        std::memset(row, int(v & 255), n * 4);
        return;
    }
    for (size_t i = 0; i < n; i++) std::memcpy(row + 4 * i, &v, 4);
}

// Cuts each rectangle to the viewport, then fills colour and depth row by row. Without rectangles
// the viewport itself is cleared, not the whole target. The stencil value is ignored.
HRESULT D3dDevice::Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR colour, D3DVALUE z, DWORD)
{
    if (target->locked) return DDERR_SURFACEBUSY;
    D3DRECT whole = { LONG(viewport.dwX), LONG(viewport.dwY), LONG(viewport.dwX + viewport.dwWidth),
                      LONG(viewport.dwY + viewport.dwHeight) };
    if (!rects || count == 0) {
        rects = &whole;
        count = 1;
    }
    // The rectangles may cover only part of the surface, so the bytes outside them must be filled
    // before the clear writes its own.
    target->Fill();
    if (target->zbuffer) target->zbuffer->Fill();
    u32 pixel = PackColour(target, colour);
    // Clamped so that the conversion to 16 bits stays in range. Adding 0.5 rounds to nearest: 0.5
    // becomes 32768, and 1.0 gives 65535.5, which is cut to 65535.
    float zc = z < 0.0f ? 0.0f : (z > 1.0f ? 1.0f : z);
    u16 zv = u16(zc * 65535.0f + 0.5f);
    int bpp = target->BytesPerPixel();
    for (DWORD i = 0; i < count; i++) {
        LONG x1 = std::max(rects[i].x1, whole.x1), y1 = std::max(rects[i].y1, whole.y1);
        LONG x2 = std::min(rects[i].x2, whole.x2), y2 = std::min(rects[i].y2, whole.y2);
        // An empty width has to be skipped here, since a negative x2 - x1 would turn into a huge
        // size_t in the row fills. An empty height needs no test because the loop below then runs
        // zero times.
        if (x1 >= x2) continue;
        for (LONG y = y1; y < y2; y++) {
            if (flags & D3DCLEAR_TARGET) {
                u8* row = target->pixels + size_t(y) * target->pitch;
                if (bpp == 2)
                    FillRow16(row + 2 * size_t(x1), size_t(x2 - x1), u16(pixel));
                else
                    FillRow32(row + 4 * size_t(x1), size_t(x2 - x1), pixel);
            }
            // Asking for a depth clear without a z-buffer is not an error; that part is passed
            // over.
            if ((flags & D3DCLEAR_ZBUFFER) && target->zbuffer) {
                u8* zrow = target->zbuffer->pixels + size_t(y) * target->zbuffer->pitch;
                FillRow16(zrow + 2 * size_t(x1), size_t(x2 - x1), zv);
            }
        }
    }
    if (flags & D3DCLEAR_TARGET) target->Touch();
    return D3D_OK;
}

// Copies pixels as they are, with no scaling or conversion, which is why both formats must match.
// A missing rectangle means the whole source and a missing point means the top left corner.
HRESULT D3dDevice::Load(IDirectDrawSurface7* dest, POINT* point, IDirectDrawSurface7* source, RECT* rect, DWORD)
{
    if (!dest || !source) return DDERR_INVALIDPARAMS;
    DdrawSurface* d = ddraw_FromInterface(dest);
    DdrawSurface* s = ddraw_FromInterface(source);
    if (!ddraw_SameFormat(d->format, s->format)) return DDERR_INVALIDPIXELFORMAT;
    if (d->locked || s->locked) return DDERR_SURFACEBUSY;
    RECT r = rect ? *rect : RECT{ 0, 0, s->width, s->height };
    POINT p = point ? *point : POINT{ 0, 0 };
    // A rectangle that is empty or does not fit is refused, not clipped, so the row length in the
    // copy below is above zero.
    if (r.left < 0 || r.top < 0 || r.right > s->width || r.bottom > s->height || r.left >= r.right ||
        r.top >= r.bottom || p.x < 0 || p.y < 0 || p.x + (r.right - r.left) > d->width ||
        p.y + (r.bottom - r.top) > d->height)
        return DDERR_INVALIDRECT;
    int bpp = s->BytesPerPixel();
    s->Fill();
    // A load over every byte of an unfilled texture needs no zeros first.
    if (p.x == 0 && p.y == 0 && r.right - r.left == d->width && r.bottom - r.top == d->height &&
        d->width * bpp == d->pitch)
        d->unfilled = 0;
    // The pitch test above matters: with padding at the ends of rows the copy does not reach every
    // byte, so Fill still has its work to do.
    d->Fill();
    for (LONG y = r.top; y < r.bottom; y++)
        std::memcpy(d->pixels + size_t(p.y + y - r.top) * d->pitch + size_t(p.x) * bpp,
                    s->pixels + size_t(y) * s->pitch + size_t(r.left) * bpp, size_t(r.right - r.left) * bpp);
    d->Touch();
    return D3D_OK;
}

// Reduces an operation and its arguments to four modes. A selected argument other than the texture
// counts as diffuse; that suits D3DTA_CURRENT, which in stage 0 is the diffuse colour. Operations
// not listed are drawn as modulate.
static int OpOf(DWORD op, DWORD arg1, DWORD arg2)
{
    switch (op) {
    case D3DTOP_DISABLE: return rop_DISABLE;
    case D3DTOP_SELECTARG1: return arg1 == D3DTA_TEXTURE ? rop_TEXTURE : rop_DIFFUSE;
    case D3DTOP_SELECTARG2: return arg2 == D3DTA_TEXTURE ? rop_TEXTURE : rop_DIFFUSE;
    default: return rop_MODULATE;
    }
}

// Recognises four pairs of factors. Any other pair, including the default ONE with ZERO, is drawn
// as a plain overwrite.
static int BlendOf(DWORD src, DWORD dst)
{
    if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) return rbl_SRCALPHA_INVSRCALPHA;
    if (src == D3DBLEND_ONE && dst == D3DBLEND_ONE) return rbl_ONE_ONE;
    if (src == D3DBLEND_ZERO && dst == D3DBLEND_INVSRCCOLOR) return rbl_ZERO_INVSRCCOLOR;
    if (src == D3DBLEND_ZERO && dst == D3DBLEND_SRCCOLOR) return rbl_ZERO_SRCCOLOR;
    return rbl_ONE_ZERO;
}

// Starts from the rasterizer's defaults and then sets fields from the render states and stage 0.
// It runs for each draw, so a state change takes effect with the next DrawPrimitive.
void D3dDevice::MakeState(RasterState* s, const RasterTarget* t)
{
    raster_DefaultState(s, t);
    const DWORD* st = states;
    const DWORD* s0 = stages[0];
    // Both conditions are needed: a program may enable depth testing on a target without a
    // z-buffer, and depth is null then.
    s->zEnable = st[D3DRENDERSTATE_ZENABLE] != 0 && t->depth != nullptr;
    // Just two comparisons are drawn, the same two DeviceDesc reports; a function other than
    // ALWAYS is taken as LESSEQUAL.
    s->zFunc = st[D3DRENDERSTATE_ZFUNC] == D3DCMP_ALWAYS ? rzf_ALWAYS : rzf_LESSEQUAL;
    s->zWrite = st[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    DWORD func = st[D3DRENDERSTATE_ALPHAFUNC];
    u32 ref = st[D3DRENDERSTATE_ALPHAREF] & 255;
    // A test that passes every pixel is the same as none, so ALWAYS turns it off even when the
    // program enabled it.
    s->alphaTest = st[D3DRENDERSTATE_ALPHATESTENABLE] != 0 && func != D3DCMP_ALWAYS;
    // Only "greater or equal" is drawn exactly; "greater" is the next reference up.
    if (func == D3DCMP_GREATER) ref = ref < 255 ? ref + 1 : 255;
    s->alphaRef = ref;
    s->colorKey = st[D3DRENDERSTATE_COLORKEYENABLE] != 0;
    s->blend = st[D3DRENDERSTATE_ALPHABLENDENABLE] ? BlendOf(st[D3DRENDERSTATE_SRCBLEND], st[D3DRENDERSTATE_DESTBLEND])
                                                   : rbl_ONE_ZERO;
    s->colorOp = OpOf(s0[D3DTSS_COLOROP], s0[D3DTSS_COLORARG1], s0[D3DTSS_COLORARG2]);
    s->alphaOp = OpOf(s0[D3DTSS_ALPHAOP], s0[D3DTSS_ALPHAARG1], s0[D3DTSS_ALPHAARG2]);
    // The rasterizer takes one filter for both directions, so linear in either magnifying or
    // minifying selects it for both.
    s->filter =
        (s0[D3DTSS_MAGFILTER] == D3DTFG_LINEAR || s0[D3DTSS_MINFILTER] == D3DTFN_LINEAR) ? rfl_LINEAR : rfl_POINT;
    s->fill = st[D3DRENDERSTATE_FILLMODE] == D3DFILL_WIREFRAME ? rfm_WIREFRAME : rfm_SOLID;
    s->dither = st[D3DRENDERSTATE_DITHERENABLE] != 0;
    // The viewport is the clip rectangle whatever D3DRENDERSTATE_CLIPPING holds.
    s->clipX = int(viewport.dwX);
    s->clipY = int(viewport.dwY);
    s->clipW = int(viewport.dwWidth);
    s->clipH = int(viewport.dwHeight);
}

// Describes the stage 0 texture and returns 1, or returns 0 when none is bound or its format
// cannot be drawn. The result points into the surface and copies no pixels, so it serves for the
// draw at hand.
int D3dDevice::MakeTexture(RasterTexture* out)
{
    DdrawSurface* t = textures[0];
    if (!t) return 0;
    int format = RasterTextureFormatOf(t->format);
    if (format < 0) return 0;
    t->Fill();
    // The palette is expanded to 32-bit colours again only if its stamp differs from the one last
    // expanded, which covers both changed entries and another palette.
    if (format == rtx_PAL8 && t->palette && t->paletteStamp != t->palette->stamp) {
        for (int i = 0; i < 256; i++) {
            const PALETTEENTRY& e = t->palette->entries[i];
            t->pal32[i] = u32(e.peRed) << 16 | u32(e.peGreen) << 8 | e.peBlue;
        }
        t->paletteStamp = t->palette->stamp;
        // The indices are the same but the colours they stand for are not, so the texture counts
        // as changed. This has to come before t->stamp is read below.
        t->Touch();
    }
    *out = RasterTexture{
        .texels = t->pixels,
        .pitch = t->pitch,
        .width = t->width,
        .height = t->height,
        .format = format,
        .palette = t->pal32,
        .hasColorKey = t->hasKey,
        .colorKey = t->key.dwColorSpaceLowValue,
        .stamp = t->stamp,
    };
    return 1;
}

// Makes its checks, describes target, state and texture for the rasterizer, drops culled triangles
// and hands the rest over. A failed check returns before a pixel is written.
HRESULT D3dDevice::DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count, DWORD)
{
    // The vertices are read directly as RasterVertex below, so this one layout is accepted and no
    // conversion is made.
    if (fvf != (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)) return D3DERR_INVALIDVERTEXTYPE;
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_LINELIST && type != D3DPT_POINTLIST)
        return D3DERR_INVALIDPRIMITIVETYPE;
    if (!inScene) return D3DERR_SCENE_NOT_IN_SCENE;
    if (!vertices) return DDERR_INVALIDPARAMS;
    if (target->locked || (target->zbuffer && target->zbuffer->locked)) return DDERR_SURFACEBUSY;
    if (count == 0) return D3D_OK;
    target->Fill();
    if (target->zbuffer) target->zbuffer->Fill();
    RasterTarget rt{
        .pixels = target->pixels,
        .pitch = target->pitch,
        .width = target->width,
        .height = target->height,
        .format = RasterTargetFormatOf(target->format),
        .depth = target->zbuffer ? reinterpret_cast<u16*>(target->zbuffer->pixels) : nullptr,
        .depthPitch = target->zbuffer ? target->zbuffer->pitch : 0,
    };
    RasterState state;
    MakeState(&state, &rt);
    RasterTexture tex;
    // Null means an untextured draw. Otherwise it points at the local tex, which lives until the
    // call ends.
    const RasterTexture* texture = MakeTexture(&tex) ? &tex : nullptr;
    const RasterVertex* v = static_cast<const RasterVertex*>(vertices);
    int n = int(count);
    if (type == D3DPT_TRIANGLELIST) {
        DWORD cull = states[D3DRENDERSTATE_CULLMODE];
        if (cull == D3DCULL_CW || cull == D3DCULL_CCW) {
            // Screen y runs down: a positive cross product is clockwise on the screen.
            culled.clear();
            // Three vertices at a time; an incomplete triangle at the end is left out, so 7
            // vertices give two triangles.
            for (int i = 0; i + 2 < n; i += 3) {
                // For (0,0), (10,0), (0,10) this is 10 * 10 - 0 * 0 = 100, clockwise, so it is
                // dropped under D3DCULL_CW and kept under D3DCULL_CCW. A triangle without area
                // counts as anticlockwise.
                float area =
                    (v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y);
                bool clockwise = area > 0.0f;
                if ((cull == D3DCULL_CW) == clockwise) continue;
                culled.insert(culled.end(), v + i, v + i + 3);
            }
            // The pointer stays valid only while culled is unchanged, so nothing may be added to
            // it before the draw below.
            v = culled.data();
            n = int(culled.size());
        }
        if (n) raster_DrawTriangles(&rt, &state, texture, v, n);
    } else if (type == D3DPT_LINELIST) {
        raster_DrawLines(&rt, &state, texture, v, n);
    } else {
        raster_DrawPoints(&rt, &state, texture, v, n);
    }
    target->Touch();
    return D3D_OK;
}

// Has no state of its own: each call works from the profile and its arguments, and the devices it
// creates do not refer back to it.
struct D3dObject final : ComObject<IDirect3D7> {
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return DDERR_INVALIDPARAMS;
        return Answer(iid, out, IID_IDirect3D7);
    }
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK7 callback, LPVOID context) override
    {
        if (!callback) return DDERR_INVALIDPARAMS;
        D3DDEVICEDESC7 d = DeviceDesc();
        // Local arrays, not literals, since the callback takes writable strings. They and d last
        // only until the callback returns.
        char description[] = "Quillhaven software rasterizer";
        char name[] = "Quillhaven HAL";
        callback(description, name, &d, context);
        return D3D_OK;
    }
    HRESULT EnumZBufferFormats(REFCLSID device, LPD3DENUMPIXELFORMATSCALLBACK callback, LPVOID context) override
    {
        if (!callback || device != IID_IDirect3DHALDevice) return DDERR_INVALIDPARAMS;
        // Having no z-buffer is reported by never calling back, not by an error.
        if (ddraw_GetProfile()->flags & ddp_NOZBUFFER) return D3D_OK;
        DDPIXELFORMAT z{};
        z.dwSize = sizeof(z);
        z.dwFlags = DDPF_ZBUFFER;
        z.dwZBufferBitDepth = 16;
        z.dwZBitMask = 0xFFFF;
        callback(&z, context);
        return D3D_OK;
    }
    // The checks run before the device is built, so a failure leaves null in out and takes no
    // reference on the target. On success the device holds its own reference, and the caller may
    // release the surface.
    HRESULT CreateDevice(REFCLSID device, IDirectDrawSurface7* target, IDirect3DDevice7** out) override
    {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (device != IID_IDirect3DHALDevice) return D3DERR_INVALID_DEVICE;
        if (!target) return DDERR_INVALIDPARAMS;
        DdrawSurface* t = ddraw_FromInterface(target);
        if (!(t->caps.dwCaps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
        if (RasterTargetFormatOf(t->format) < 0) return DDERR_INVALIDPIXELFORMAT;
        *out = new D3dDevice(t);
        return D3D_OK;
    }
    HRESULT EvictManagedTextures() override { return D3D_OK; }
};

// The cast to the interface comes before the pointer is stored as void*, because the caller will
// use it as an IDirect3D7.
HRESULT ddraw_CreateDirect3D(void** out)
{
    *out = static_cast<IDirect3D7*>(new D3dObject);
    return S_OK;
}
