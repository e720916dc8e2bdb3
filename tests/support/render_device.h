// tests/support/render_device.h — a 64 x 64 software device for tests of the texture upload and
// the draw list, and a recording wrapper around its Direct3D device.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "compat/d3d.h"
#include "foundation/types.h"
#include "platform/display.h"

struct RenderDeviceOptions {
    u32 profileFlags = 0;   // ddp_ bits of the software device
    int zbuffer = 0;        // 1: the mode gets a Z-buffer (cleared to 1.0 by rdv_Clear)
    int desktopBits = 32;   // the back buffer's depth: 16 (5-6-5) or 32 (X8R8G8B8)
};

// Starts the library in a window with a 64 x 64 back buffer, a 5000-vertex batch and the
// 1024-bucket depth mapping; the folders point into a fresh temporary folder. 1 on success.
int rdv_Start(const RenderDeviceOptions& options);
void rdv_Stop();
extern ScreenEnv gRdvScreen;
// Fills the back buffer with one colour (0xRRGGBB) and the Z-buffer with 1.0.
void rdv_Clear(u32 rgb);
// The back-buffer pixel as 0xRRGGBB.
u32 rdv_Pixel(int x, int y);

// Wraps the library's device so that every call is recorded as a line of text:
// "BeginScene", "EndScene", "SetRenderState S V", "SetTextureStageState T S V", "SetTexture T",
// "SetViewport x y w h", "DrawPrimitive P n x0,y0" (type, vertices, first vertex position).
void rdv_Record(int on);
std::vector<std::string>& rdv_Calls();
