// platform/device.h — the display devices: the device table, its records and the selection.
#pragma once

#include "compat/d3d.h"
#include "foundation/types.h"
#include "platform/velum.h"

// DeviceCaps: capability bits of a display device.
using DeviceCaps = u32;
constexpr DeviceCaps dxc_COLORKEY = 0x1;
constexpr DeviceCaps dxc_FILTER = 0x2;
constexpr DeviceCaps dxc_BLEND_ADD = 0x4;
constexpr DeviceCaps dxc_BLEND_ALPHA = 0x8;
constexpr DeviceCaps dxc_BLEND_SUB = 0x10;
constexpr DeviceCaps dxc_BLEND_MUL = 0x20;
constexpr DeviceCaps dxc_AFTERFLIP = 0x40;
constexpr DeviceCaps dxc_TLVERTEX = 0x80;
constexpr DeviceCaps dxc_MIPMAP = 0x100;
constexpr DeviceCaps dxc_AA_INDEP = 0x200;
constexpr DeviceCaps dxc_AA_DEP = 0x400;
constexpr DeviceCaps dxc_AA_EDGE = 0x800;
constexpr DeviceCaps dxc_BLEND = 0x1000;
constexpr DeviceCaps dxc_ALPHATEST = 0x2000;
constexpr DeviceCaps dxc_ALPHAGOURAUD = 0x4000;
constexpr DeviceCaps dxc_TEX8 = 0x8000;
constexpr DeviceCaps dxc_TEX16 = 0x20000;
constexpr DeviceCaps dxc_TEX16A = 0x40000;
constexpr DeviceCaps dxc_TEX24 = 0x80000;
constexpr DeviceCaps dxc_TEX24A = 0x100000;
constexpr DeviceCaps dxc_TEX32 = 0x200000;
constexpr DeviceCaps dxc_TEX32A = 0x400000;
constexpr DeviceCaps dxc_FOG = 0x800000;
constexpr DeviceCaps dxc_GAMMA = 0x1000000;
constexpr DeviceCaps dxc_Z16 = 0x2000000;
constexpr DeviceCaps dxc_Z24 = 0x4000000;
constexpr DeviceCaps dxc_Z32 = 0x8000000;
constexpr DeviceCaps dxc_RENDER16 = 0x10000000;
constexpr DeviceCaps dxc_RENDER24 = 0x20000000;
constexpr DeviceCaps dxc_RENDER32 = 0x40000000;
constexpr DeviceCaps dxc_WINDOWED = 0x80000000;

// The count mask of the game and the set-up program: the bits that decide the default record.
constexpr u32 DX_DEVICE_COUNT_MASK = 0x7E1573FE;

// One record of the device table (1080 bytes, as the set-up program reads it).
struct DisplayDevice {
    u32 valid;   // 0 ends the table
    char driverName[512];
    char description[512];
    u16 driverVersion[4];
    DeviceCaps caps;
    u32 capsBitCount;
    u32 isDefault;
    GUID ddrawGuid;   // all zero: the primary display driver
    GUID d3dDeviceGuid;
};

constexpr int DISPLAY_DEVICE_SLOTS = 17;   // at most 16 filled, then a zero record

extern DisplayDevice gDisplayDevices[DISPLAY_DEVICE_SLOTS];
static_assert(sizeof(DisplayDevice) == 1080);

// The selection and the last enumeration (one instance, owned by the library).
struct DxDeviceState {
    DeviceCaps caps;                   // the selected record's caps; SUB and MUL removed without blending
    int filtering;                     // filtering switch: the draw list filters prf_FILTER packets
    int edgeAntiAlias;                 // dxc_AA_EDGE: soft dots are not expanded
    int blendAllowed;                  // semi-transparency mask: 0 draws every packet opaque
    u32 subSrcBlend = D3DBLEND_ZERO;   // D3DBLEND_ factors of blend_SUB
    u32 subDestBlend = D3DBLEND_INVSRCCOLOR;
    i32 textureMemory;   // free texture memory last measured, or its failure code
    // the last enumeration
    u32 required;
    int recordCount;
    u32 highestBitCount;
    int seen3D;        // some driver had a hardware 3-D device
    int metRequired;   // some device had every required bit
    // kept by dx_CheckD3DDevice for the driver being enumerated
    GUID keptGuid;
    DeviceCaps keptCaps;
    int kept;
};

extern DxDeviceState gDxDevice;

DisplayDevice* dx_EnumDevices(u32 required, u32 countMask);
DxResult dx_SelectDevice(DisplayDevice* device);
DisplayDevice* dx_GetSelectedDevice();
DeviceCaps dx_GetDeviceCaps();
i32 dx_GetTextureMemory();
void dx_SetFiltering(int on);
// Internal enumeration callbacks.
BOOL dx_AddDisplayDevice(GUID* guid, LPSTR description, LPSTR name, LPVOID context, HMONITOR monitor);
HRESULT dx_CheckD3DDevice(LPSTR description, LPSTR name, D3DDEVICEDESC7* desc, LPVOID context);
