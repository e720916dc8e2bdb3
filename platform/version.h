// platform/version.h — the DirectX version probe, the processor clock and the result texts.
#pragma once

#include "foundation/types.h"

// Versions: 0 (none, or Windows NT before 4), 0x100, 0x200, 0x300, 0x500, 0x600, 0x700.
// Platforms: 0 unknown, 1 Windows 95/98/Me, 2 Windows NT family.
u32 dx_GetDirectXVersion();
void dx_ProbeDirectX(u32* version, u32* platform);
const char* dx_GetResultText(i32 code);
u32 dx_GetCpuClock();   // MHz, rounded down to a multiple of 10
