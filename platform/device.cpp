// platform/device.cpp — the display devices: every DirectDraw driver with a hardware Direct3D 7
// device becomes a record of the device table; one record is selected for the start-up and the
// mode set.
#include "platform/device.h"

#include <bit>
#include <cstring>

// Builds the table of usable display devices and makes one current. dx_EnumDevices clears the
// table, then DirectDraw calls dx_AddDisplayDevice per driver, which has Direct3D call
// dx_CheckD3DDevice per device of that driver. The callbacks leave their context argument unused
// and pass results through gDxDevice. dx_SelectDevice copies what drawing needs from the chosen
// record into the same state, and the getters and dx_SetFiltering rely on that selection.
DisplayDevice gDisplayDevices[DISPLAY_DEVICE_SLOTS];
DxDeviceState gDxDevice;

// One slot stays zero, so a reader stopping at valid == 0 finds an end even with 16 records.
constexpr int kMaxRecords = DISPLAY_DEVICE_SLOTS - 1;
constexpr DWORD kEnumFlags =
    DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES;

using DirectDrawEnumerateExFn = HRESULT (*)(DDENUMCALLBACKEXA, LPVOID, DWORD);
using DirectDrawCreateExFn = HRESULT (*)(GUID*, LPVOID*, REFIID, IUnknown*);

// Set when a DirectDraw or Direct3D call inside the enumeration failed: the enumeration ends.
static int sEnumFailed;

// Judges the device by its triangle capabilities. The windowed and gamma bits belong to the
// DirectDraw driver, so dx_AddDisplayDevice adds them later.
static DeviceCaps CapsOf(const D3DDEVICEDESC7* d)
{
    const D3DPRIMCAPS& t = d->dpcTriCaps;
    DeviceCaps c = 0;
    if (t.dwTextureCaps & D3DPTEXTURECAPS_TRANSPARENCY) c |= dxc_COLORKEY;
    if (t.dwTextureFilterCaps & D3DPTFILTERCAPS_LINEAR) c |= dxc_FILTER;
    DWORD src = t.dwSrcBlendCaps, dst = t.dwDestBlendCaps;
    // A blend mode needs both its factors: one alone cannot form the equation. Additive is source
    // * 1 + target * 1; the subtractive pair below gives target * (1 - source).
    if ((src & D3DPBLENDCAPS_ONE) && (dst & D3DPBLENDCAPS_ONE)) c |= dxc_BLEND_ADD;
    if ((src & D3DPBLENDCAPS_SRCALPHA) && (dst & D3DPBLENDCAPS_INVSRCALPHA)) c |= dxc_BLEND_ALPHA;
    if ((src & D3DPBLENDCAPS_ZERO) && (dst & D3DPBLENDCAPS_INVSRCCOLOR)) c |= dxc_BLEND_SUB;
    if ((src & D3DPBLENDCAPS_ZERO) && (dst & D3DPBLENDCAPS_SRCCOLOR)) c |= dxc_BLEND_MUL;
    if (d->dwDevCaps & D3DDEVCAPS_CANRENDERAFTERFLIP) c |= dxc_AFTERFLIP;
    if (d->dwDevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX) c |= dxc_TLVERTEX;
    if (t.dwTextureFilterCaps & (D3DPTFILTERCAPS_MIPNEAREST | D3DPTFILTERCAPS_MIPLINEAR |
                                 D3DPTFILTERCAPS_LINEARMIPNEAREST | D3DPTFILTERCAPS_LINEARMIPLINEAR))
        c |= dxc_MIPMAP;
    // At most one of these two bits is set, with sort-independent smoothing preferred.
    if (t.dwRasterCaps & D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT)
        c |= dxc_AA_INDEP;
    else if (t.dwRasterCaps & D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT)
        c |= dxc_AA_DEP;
    if (t.dwRasterCaps & D3DPRASTERCAPS_ANTIALIASEDGES) c |= dxc_AA_EDGE;
    // Means at least one of the four modes, so it must follow their tests. dx_SelectDevice
    // requires this bit when it enumerates by itself.
    if (c & (dxc_BLEND_ADD | dxc_BLEND_ALPHA | dxc_BLEND_SUB | dxc_BLEND_MUL)) c |= dxc_BLEND;
    if ((t.dwTextureBlendCaps & D3DPTBLENDCAPS_MODULATEALPHA) && (t.dwAlphaCmpCaps & D3DPCMPCAPS_GREATER))
        c |= dxc_ALPHATEST;
    if (t.dwShadeCaps & D3DPSHADECAPS_ALPHAGOURAUDBLEND) c |= dxc_ALPHAGOURAUD;
    if (t.dwRasterCaps & D3DPRASTERCAPS_FOGVERTEX) c |= dxc_FOG;
    if (d->dwDeviceZBufferBitDepth & DDBD_16) c |= dxc_Z16;
    if (d->dwDeviceZBufferBitDepth & DDBD_24) c |= dxc_Z24;
    if (d->dwDeviceZBufferBitDepth & DDBD_32) c |= dxc_Z32;
    if (d->dwDeviceRenderBitDepth & DDBD_16) c |= dxc_RENDER16;
    if (d->dwDeviceRenderBitDepth & DDBD_24) c |= dxc_RENDER24;
    if (d->dwDeviceRenderBitDepth & DDBD_32) c |= dxc_RENDER32;
    return c;
}

// Passes over devices without hardware rasterization or a 16, 24 or 32 bit target. Each accepted
// device replaces the one kept before, so the last one stands unless a device with all required
// bits ends the search.
HRESULT dx_CheckD3DDevice(LPSTR, LPSTR, D3DDEVICEDESC7* desc, LPVOID)
{
    if (!desc) return D3DENUMRET_OK;
    if (!(desc->dwDevCaps & D3DDEVCAPS_HWRASTERIZATION)) return D3DENUMRET_OK;
    if (!(desc->dwDeviceRenderBitDepth & (DDBD_16 | DDBD_24 | DDBD_32))) return D3DENUMRET_OK;
    gDxDevice.keptGuid = desc->deviceGUID;
    gDxDevice.keptCaps = CapsOf(desc);
    gDxDevice.kept = 1;
    // Compares with the whole mask, since a plain nonzero test would accept a device having just
    // one of several required bits.
    if ((gDxDevice.keptCaps & gDxDevice.required) == gDxDevice.required) {
        gDxDevice.metRequired = 1;
        return D3DENUMRET_CANCEL;
    }
    return D3DENUMRET_OK;
}

// Fills the next free slot for one driver. Returning FALSE stops DirectDraw's enumeration, so
// unsuitable drivers must return TRUE for later ones to be seen.
BOOL dx_AddDisplayDevice(GUID* guid, LPSTR, LPSTR, LPVOID, HMONITOR)
{
    DxDeviceState& st = gDxDevice;
    if (st.recordCount >= kMaxRecords) return FALSE;
    DisplayDevice& r = gDisplayDevices[st.recordCount];
    r.ddrawGuid = guid ? *guid : GUID_NULL;

    // Relies on dx_EnumDevices having put its library handle in gDxStartup for the length of the
    // enumeration.
    auto create = reinterpret_cast<DirectDrawCreateExFn>(
        gDxStartup.ddrawModule ? GetProcAddress(gDxStartup.ddrawModule, "DirectDrawCreateEx") : nullptr);
    if (!create) {
        sEnumFailed = 1;
        return FALSE;
    }
    void* object = nullptr;
    if (FAILED(create(guid, &object, IID_IDirectDraw7, nullptr))) {
        sEnumFailed = 1;
        return FALSE;
    }
    IDirectDraw7* dd = static_cast<IDirectDraw7*>(object);
    DDCAPS caps{};
    // DirectDraw checks dwSize to recognise the structure, so it must be set before GetCaps.
    caps.dwSize = sizeof(caps);
    if (FAILED(dd->GetCaps(&caps, nullptr))) {
        dd->Release();
        sEnumFailed = 1;
        return FALSE;
    }
    BOOL more = TRUE;
    IDirect3D7* d3d = nullptr;
    // Skipping is no failure: more stays TRUE. The windowed test applies only when windowed
    // drawing was required.
    int skip =
        !(caps.dwCaps & DDCAPS_3D) || ((st.required & dxc_WINDOWED) && !(caps.dwCaps2 & DDCAPS2_CANRENDERWINDOWED));
    if (!skip) {
        object = nullptr;
        if (FAILED(dd->QueryInterface(IID_IDirect3D7, &object))) {
            more = FALSE;
        } else {
            d3d = static_cast<IDirect3D7*>(object);
            // Cleared per driver; otherwise a driver without a suitable device would inherit the
            // previous driver's result.
            st.kept = 0;
            st.keptGuid = GUID_NULL;
            st.keptCaps = 0;
            if (FAILED(d3d->EnumDevices(dx_CheckD3DDevice, nullptr))) more = FALSE;
        }
        if (more && st.kept) {
            r.d3dDeviceGuid = st.keptGuid;
            st.seen3D = 1;
            r.caps = st.keptCaps;
            if (caps.dwCaps2 & DDCAPS2_CANRENDERWINDOWED) r.caps |= dxc_WINDOWED;
            if (caps.dwCaps2 & DDCAPS2_PRIMARYGAMMA) r.caps |= dxc_GAMMA;
            if ((st.keptCaps & st.required) == st.required) {
                // Counted after the windowed and gamma bits are added, so both contribute.
                r.capsBitCount = u32(std::popcount(r.caps));
                if (r.capsBitCount > st.highestBitCount) st.highestBitCount = r.capsBitCount;
            }
            DDDEVICEIDENTIFIER2 id{};
            if (FAILED(dd->GetDeviceIdentifier(&id, 0))) {
                more = FALSE;
            } else {
                std::memcpy(r.driverName, id.szDriver, sizeof r.driverName);
                // Forces an end, as the fixed-size copy may fill the array without one.
                r.driverName[sizeof r.driverName - 1] = 0;
                std::memcpy(r.description, id.szDescription, sizeof r.description);
                r.description[sizeof r.description - 1] = 0;
                // Splits the 64-bit version into four numbers, highest first: a high part of
                // 0x00040005 gives 4 and 5.
                u32 high = u32(id.liDriverVersion.u.HighPart), low = id.liDriverVersion.u.LowPart;
                r.driverVersion[0] = u16(high >> 16);
                r.driverVersion[1] = u16(high);
                r.driverVersion[2] = u16(low >> 16);
                r.driverVersion[3] = u16(low);
                // Set last, with the count, so a record becomes visible only once its identifier
                // was read.
                r.valid = 1;
                st.recordCount++;
            }
        }
    }
    // A skipped or failed driver leaves its slot for the next one.
    if (!r.valid) r = DisplayDevice{};
    if (!more) sEnumFailed = 1;
    if (d3d) d3d->Release();
    dd->Release();
    return more && st.recordCount < kMaxRecords ? TRUE : FALSE;
}

// Returns the table even when nothing was found; its first record then has valid 0. The required
// mask affects metRequired and the bit counts, but does not keep lesser devices out.
DisplayDevice* dx_EnumDevices(u32 required, u32 countMask)
{
    DxDeviceState& st = gDxDevice;
    // Also wipes records that earlier pointers refer to, and gives the callback slots whose valid
    // field is 0.
    std::memset(gDisplayDevices, 0, sizeof gDisplayDevices);
    // The table is set up now: the first dx_Init must not zero it (and the selection) again.
    gDxStartup.deviceTableReady = 1;
    st.recordCount = 0;
    st.highestBitCount = 0;
    st.seen3D = 0;
    st.metRequired = 0;
    st.required = required;
    sEnumFailed = 0;

    HMODULE module = LoadLibraryA("ddraw.dll");
    if (module) {
        // Lends the callbacks this handle, then restores the former one before FreeLibrary, so
        // gDxStartup never keeps a handle whose reference was given up.
        HMODULE held = gDxStartup.ddrawModule;
        gDxStartup.ddrawModule = module;
        auto enumerate = reinterpret_cast<DirectDrawEnumerateExFn>(GetProcAddress(module, "DirectDrawEnumerateExA"));
        if (enumerate) enumerate(dx_AddDisplayDevice, nullptr, kEnumFlags);
        gDxStartup.ddrawModule = held;
        FreeLibrary(module);
    }
    if (st.recordCount == 0) return gDisplayDevices;

    int best = 0;
    int bestBits = std::popcount(gDisplayDevices[0].caps & countMask);
    for (int i = 1; i < st.recordCount; i++) {
        int bits = std::popcount(gDisplayDevices[i].caps & countMask);
        // On a tie the later record wins: counts of 5, 7 and 7 choose index 2.
        if (bits >= bestBits) {
            best = i;
            bestBits = bits;
        }
    }
    gDisplayDevices[best].isDefault = 1;
    return gDisplayDevices;
}

// Keeps a pointer, not a copy, so the record must outlive the selection. Null enumerates anew and
// takes the default record, or the zero record if the table is empty. The result reflects the last
// enumeration rather than the record passed in.
DxResult dx_SelectDevice(DisplayDevice* device)
{
    DxDeviceState& st = gDxDevice;
    if (!device) {
        DisplayDevice* table = dx_EnumDevices(dxc_BLEND, DX_DEVICE_COUNT_MASK);
        device = &table[0];
        for (int i = 0; i < st.recordCount; i++)
            if (table[i].isDefault) device = &table[i];
    }
    gDxStartup.device = device;
    gDxStartup.deviceTableReady = 1;
    st.caps = device->caps;
    st.filtering = (device->caps & dxc_FILTER) != 0;
    st.edgeAntiAlias = (device->caps & dxc_AA_EDGE) != 0;
    st.blendAllowed = (device->caps & dxc_BLEND_ADD) != 0;
    // Source * 1 + target * 0 simply overwrites, the setting when no darkening mode is available.
    st.subSrcBlend = D3DBLEND_ONE;
    st.subDestBlend = D3DBLEND_ZERO;
    if (st.blendAllowed) {
        if (device->caps & dxc_BLEND_SUB) {
            st.subSrcBlend = D3DBLEND_ZERO;
            // Real subtraction is preferred; multiplying the target by the source colour is the
            // second choice.
            st.subDestBlend = D3DBLEND_INVSRCCOLOR;
        } else if (device->caps & dxc_BLEND_MUL) {
            st.subSrcBlend = D3DBLEND_ZERO;
            st.subDestBlend = D3DBLEND_SRCCOLOR;
        }
    } else {
        // Changes only the copy in gDxDevice; the record, and so dx_GetDeviceCaps, keeps its bits.
        st.caps &= ~(dxc_BLEND_SUB | dxc_BLEND_MUL);
    }
    if (st.metRequired) return 0;
    // Tells hardware lacking the required bits apart from no hardware 3-D device at all.
    return st.seen3D ? dxe_NOMATCH : dxe_NO3D;
}

DisplayDevice* dx_GetSelectedDevice() { return gDxStartup.device; }

DeviceCaps dx_GetDeviceCaps() { return gDxStartup.device ? gDxStartup.device->caps : 0; }

// Asks the driver at each call, since free memory changes as textures come and go. The result may
// be an error code instead of bytes, so check before using it as a size.
i32 dx_GetTextureMemory()
{
    if (!gDxStartup.ddraw) {
        gDxDevice.textureMemory = dxe_NODDRAW;
        return dxe_NODDRAW;
    }
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_TEXTURE;
    DWORD total = 0, free = 0;
    HRESULT hr = gDxStartup.ddraw->GetAvailableVidMem(&caps, &total, &free);
    if (FAILED(hr)) return hr;
    gDxDevice.textureMemory = i32(free);
    return i32(free);
}

void dx_SetFiltering(int on)
{
    DisplayDevice* d = gDxStartup.device;
    // Yields 0 or 1; switching on has no effect without a selected device that can filter.
    gDxDevice.filtering = on && d && (d->caps & dxc_FILTER);
}
