// tests/support/render_device.cpp — the test device of render_device.h.
#include "tests/support/render_device.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat/com.h"
#include "compat/win32.h"
#include "platform/device.h"
#include "platform/renderstate.h"
#include "platform/velum.h"
#include "tests/support/temp_folder.h"

// Brings the display library up with a small back buffer, reads pixels back from it and can put a
// recording wrapper in front of its Direct3D device. Start must succeed before pixels are cleared
// or read, and stop takes everything down again. While recording is on, gDxDisplay.device points
// at the wrapper, so calls made through that pointer are noted in one shared list and then passed
// to the real device.
ScreenEnv gRdvScreen;

namespace {

std::filesystem::path sDir;
std::vector<std::string> sCalls;

// Getters, Clear, Load, QueryInterface and the format enumeration are passed on without leaving a
// line in the list.
struct RecordingDevice final : IDirect3DDevice7 {
    IDirect3DDevice7* real = nullptr;
    // The hidden this pointer counts as argument 1, hence 2 and 3 in the attribute. Text beyond
    // 159 characters is cut off.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buf[160];
        va_list args;
        va_start(args, format);
        vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        sCalls.push_back(buf);
    }
    HRESULT QueryInterface(REFIID iid, void** out) override { return real->QueryInterface(iid, out); }
    // The recorder is a static object, so it keeps no count, and releasing it leaves the real
    // device's count alone.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetViewport(D3DVIEWPORT7* v) override
    {
        Log("SetViewport %u %u %u %u", v->dwX, v->dwY, v->dwWidth, v->dwHeight);
        return real->SetViewport(v);
    }
    HRESULT GetViewport(D3DVIEWPORT7* v) override { return real->GetViewport(v); }
    HRESULT BeginScene() override
    {
        Log("BeginScene");
        return real->BeginScene();
    }
    HRESULT EndScene() override
    {
        Log("EndScene");
        return real->EndScene();
    }
    HRESULT Clear(DWORD n, D3DRECT* r, DWORD f, D3DCOLOR c, D3DVALUE z, DWORD s) override
    {
        return real->Clear(n, r, f, c, z, s);
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override
    {
        Log("SetRenderState %u %u", s, v);
        return real->SetRenderState(s, v);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override { return real->GetRenderState(s, v); }
    HRESULT SetTextureStageState(DWORD t, D3DTEXTURESTAGESTATETYPE s, DWORD v) override
    {
        Log("SetTextureStageState %u %u %u", t, s, v);
        return real->SetTextureStageState(t, s, v);
    }
    HRESULT GetTextureStageState(DWORD t, D3DTEXTURESTAGESTATETYPE s, DWORD* v) override
    {
        return real->GetTextureStageState(t, s, v);
    }
    HRESULT SetTexture(DWORD t, IDirectDrawSurface7* x) override
    {
        Log("SetTexture %u %s", t, x ? "texture" : "none");
        return real->SetTexture(t, x);
    }
    HRESULT GetTexture(DWORD t, IDirectDrawSurface7** x) override { return real->GetTexture(t, x); }
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK cb, LPVOID c) override
    {
        return real->EnumTextureFormats(cb, c);
    }
    HRESULT Load(IDirectDrawSurface7* d, POINT* p, IDirectDrawSurface7* s, RECT* r, DWORD f) override
    {
        return real->Load(d, p, s, r, f);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID v, DWORD count, DWORD flags) override
    {
        // The vertices must begin with x and y as floats, and there must be at least one, since
        // the first is read for the log.
        const float* f = static_cast<const float*>(v);
        Log("DrawPrimitive %u %u %g,%g", type, count, f[0], f[1]);
        return real->DrawPrimitive(type, fvf, v, count, flags);
    }
};

RecordingDevice sRecorder;

}   // namespace

int rdv_Start(const RenderDeviceOptions& o)
{
    sDir = tst_TempFolder("render");
    if (sDir.empty()) return 0;
    setenv("QUILLHAVEN_HOME", sDir.c_str(), 1);
    setenv("QUILLHAVEN_DATA", sDir.c_str(), 1);
    while (com_InitCount() > 0) CoUninitialize();
    w32_ResetForTest();
    // Works on a copy of the profile in force, so only the flags and the desktop depth differ from
    // it.
    DdrawProfile p = *ddraw_GetProfile();
    p.flags = o.profileFlags;
    p.desktopBits = o.desktopBits;
    ddraw_SetProfile(&p);
    CoInitialize(nullptr);
    dx_SelectDevice(nullptr);
    DxInitFlags flags = dxf_DDRAW | dxf_D3D | dxf_WINDOWED | dxf_NODOUBLE | (o.zbuffer ? 0 : dxf_NOZBUFFER);
    if (dx_Init(flags, "render test", nullptr, nullptr) != 0) return 0;
    gRdvScreen = ScreenEnv{};
    const i32 area[6] = { 0, 0, 64, 64, 64, 64 };
    std::memcpy(gRdvScreen.drawArea, area, sizeof area);
    std::memcpy(gRdvScreen.screenArea, area, sizeof area);
    if (dx_SetDisplayMode(&gRdvScreen, 64, 64, o.desktopBits, 2) != 0) return 0;
    // As the game does after every mode set.
    dx_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    dx_SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
    if (dx_CreateVertexBuffer(5000) != 0) return 0;
    dx_SetDepthRange(1024);
    return 1;
}

void rdv_Stop()
{
    // Recording ends first, so that the clean-up meets the real device and not the wrapper, whose
    // Release does nothing.
    rdv_Record(0);
    dx_FreeVertexBuffer();
    dx_CleanUp();
    ddraw_SetProfile(nullptr);
    w32_ResetForTest();
    while (com_InitCount() > 0) CoUninitialize();
    if (!sDir.empty()) std::filesystem::remove_all(sDir);
    sDir.clear();
}

void rdv_Clear(u32 rgb)
{
    IDirect3DDevice7* dev = sRecorder.real ? sRecorder.real : gDxDisplay.device;
    // The Z-buffer flag is given only when the mode has one, because Direct3D fails a clear that
    // names a missing depth buffer.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | (gDxDisplay.zbuffer ? D3DCLEAR_ZBUFFER : 0), 0xFF000000 | rgb, 1.0f, 0);
}

u32 rdv_Pixel(int x, int y)
{
    IDirectDrawSurface7* s = gDxDisplay.target;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    // The failure value has its top byte set, so it cannot equal a pixel, which stays within 24
    // bits.
    if (!s || FAILED(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) return 0xDEADBEEF;
    // Rows are lPitch bytes apart, which may be more than the width times the pixel size.
    const u8* row = static_cast<const u8*>(d.lpSurface) + size_t(y) * size_t(d.lPitch);
    u32 v;
    if (d.ddpfPixelFormat.dwRGBBitCount == 16) {
        u16 t;
        std::memcpy(&t, row + 2 * x, 2);
        u32 r = (t >> 11) & 31, g = (t >> 5) & 63, b = t & 31;
        // Each channel is widened to 8 bits by repeating its top bits below, so full stays full:
        // red 31 gives 255 and red 16 gives 128 + 4 = 132.
        v = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    } else {
        std::memcpy(&v, row + 4 * x, 4);
        v &= 0xFFFFFF;
    }
    s->Unlock(nullptr);
    return v;
}

void rdv_Record(int on)
{
    // Switching on twice wraps only once; a second wrap would make the recorder its own real
    // device, and its calls would recurse without end.
    if (on && !sRecorder.real && gDxDisplay.device) {
        sRecorder.real = gDxDisplay.device;
        gDxDisplay.device = &sRecorder;
    } else if (!on && sRecorder.real) {
        gDxDisplay.device = sRecorder.real;
        sRecorder.real = nullptr;
    }
    // The list is emptied on switching off as well, so the calls must be read before that.
    sCalls.clear();
}

std::vector<std::string>& rdv_Calls() { return sCalls; }
