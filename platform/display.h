// platform/display.h — the display mode and its surfaces: primary, back buffers, Z-buffer, the
// Direct3D device, the texture formats, the gamma ramps and the option switches of the draw list.
#pragma once

#include "compat/d3d.h"
#include "platform/device.h"
#include "platform/velum.h"

// The caller-owned screen descriptor (the game keeps one static instance).
struct ScreenEnv {
    i32 drawArea[6];     // x, y, width, height, width, height being drawn
    i32 screenArea[6];   // x, y, width, height, width, height of the screen
    u8 unused[20];
    u8* lockedBits;         // start of the locked back buffer
    i32 lockedPitch;        // bytes per row of the locked back buffer
    u8 clearAfterPresent;   // non-zero: the present clears the new back buffer to black
    u8 unused2[2];
    u8 clearZAfterPresent;   // non-zero: the present also clears the Z-buffer to 1.0
    u8 fillByte;             // written into the back buffer after a present without a device
};

// Levels and shift of red, green, blue and alpha of a pixel format (levels 0: no such channel).
struct ChannelInfo {
    u32 redLevels, redShift;
    u32 greenLevels, greenShift;
    u32 blueLevels, blueShift;
    u32 alphaLevels, alphaShift;
};

// Texture-format slots.
constexpr int TEXSLOT_PAL8 = 0;
constexpr int TEXSLOT_16 = 1;
constexpr int TEXSLOT_24 = 2;
constexpr int TEXSLOT_32 = 3;
constexpr int TEXSLOT_COUNT = 4;

// The library's display-mode state (one instance, owned by the library).
struct DxDisplay {
    ScreenEnv* env;
    IDirectDrawSurface7* primary;
    IDirectDrawSurface7* back[2];   // windowed: one off-screen surface; full screen: the chain's
    IDirectDrawSurface7* zbuffer;
    IDirectDrawSurface* primaryV1;   // the first-version interface for the movie player
    IDirectDrawGammaControl* gammaControl;
    IDirectDrawSurface7* target;   // the render target
    IDirect3DDevice7* device;
    int backCount;                             // buffer count - 1
    int bits;                                  // display bits per pixel
    ChannelInfo channels;                      // red, green and blue of the display
    int zDepth;                                // 0 (none), 16, 24 or 32
    int doubled;                               // the window was made double size
    DDPIXELFORMAT texFormats[TEXSLOT_COUNT];   // an empty slot is all zero
    ChannelInfo texChannels[TEXSLOT_COUNT];    // of the 16-, 24- and 32-bit slots
    u32 best16AlphaBits, best16Bits;           // colour bits of the best 16-bit formats seen
    int texFormatCount;                        // usable formats the device offered
    int gammaSaved;                            // savedRamp holds the ramp found at the mode set
    DDGAMMARAMP savedRamp;
    DDGAMMARAMP ramp;
    int windowOffsetX, windowOffsetY;   // the windowed present inside the client area
    // option switches of the draw list
    int dither = 1;
    int textureSwitching = 1;
    int wireframe;
    int antiAlias;
    int antiAliasSortDependent;
    int colourKey;
};

extern DxDisplay gDxDisplay;
extern u8 gColourDouble[256];   // entry i = min(2 i, 255)

void dx_SetDither(int on);
void dx_SetTextureSwitching(int on);
void dx_SetWireframe(int on);
void dx_SetAntiAlias(int on);
void dx_SetColorKey(int on);
DxResult dx_CheckDisplayMode(int width, int height, int bits);
DxResult dx_SetDisplayMode(ScreenEnv* env, int width, int height, int bits, int bufferCount);
DxResult dx_FreeDisplayMode();
int dx_GetRefreshRate();
void dx_SetGamma(float gamma);
IDirectDrawSurface* dx_GetPrimarySurface();
int dx_GetDisplayDepth();
void dx_SetWindowOffset(int x, int y);
int dx_GetChannelInfo(ChannelInfo* out);
u32 dx_PackColor(u32 rgb, const ChannelInfo* info);
// Internal.
struct DxZChoice {   // the Z-buffer format chosen while the device offers them
    int wanted;      // depth in bits
    int have;
    DDPIXELFORMAT format;
};
void dx_MakeChannelInfo(const DDPIXELFORMAT* format, ChannelInfo* out);
void dx_ApplyDefaultStates();
void dx_ResetTextureStages(IDirect3DDevice7* dev);   // all eight stages unbound, disabled, point-filtered
HRESULT dx_MatchDisplayMode(DDSURFACEDESC2* mode, LPVOID context);
HRESULT dx_TakeZBufferFormat(DDPIXELFORMAT* format, LPVOID context);
HRESULT dx_TakeTextureFormat(DDPIXELFORMAT* format, LPVOID context);
