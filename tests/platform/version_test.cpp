/*
 * Compares the texts of dx_GetResultText with tables of codes, and the answers of dx_ProbeDirectX
 * with systems of differing Windows version, libraries and DirectDraw profile. Those settings are
 * process-wide, so a test changes them, probes, and puts them back before its first expectation on
 * the answers. Probes that need working DirectDraw objects ask DirectDrawWorks first and then skip
 * or adapt what they expect.
 */
#include "platform/version.h"

#include "compat/com.h"
#include "compat/d3d.h"
#include "compat/ddraw.h"
#include "compat/dsound.h"
#include "compat/win32.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Codes are kept unsigned so they can be written in hex, and are cast to i32 for the call.
struct TextCase {
    u32 code;
    const char* text;
};

// Texts are compared letter for letter, spelling included. The last three rows have codes without
// a text of their own: a library error (-5), a positive number, and 0x88760331, which lies past
// the Direct3D codes.
const TextCase kTextCases[] = {
    { 0x00000000, "No error." },
    { 0x88760005, "DD: This object is already initialized." },
    { 0x8007000E, "DD: DirectDraw does not have enough memory to perform the operation." },
    { 0x88760091, "DD: The pixel format was invalid as specified." },
    { 0x80004001, "DD: The opperation is not supported." },
    { 0x887602BC, "D3D: BADMAJORVERSION" },
    { 0x887602DD, "D3D: MATRIX_GETDATA_FAILED" },
    { 0x887602C6, "D3D: EXEXCUTE_CREATE_FAILED" },
    { 0x887602D7, "D3D: TEXTURELOCKED" },
    { 0x887602E9, "D3D: ZBUFF_NEEDS_SYTEMMEMORY" },
    { 0x88780078, "DS: No sound driver is available for use." },
    { u32(-5), "DX: Unrecognized error value." },
    { 1, "DX: Unrecognized error value." },
    { 0x88760231 + 0x100, "DX: Unrecognized error value." },
};

TEST(VersionTest, ResultTextsAreTheTableRows)
{
    for (const TextCase& c : kTextCases) EXPECT_STREQ(dx_GetResultText(i32(c.code)), c.text) << std::hex << c.code;
}

// What the stand-in returns is keyed by the real numbers, so the result texts name them.
const TextCase kStandInCodes[] = {
    { u32(D3DERR_SCENE_IN_SCENE), "D3D: SCENE_IN_SCENE" },
    { u32(D3DERR_SCENE_NOT_IN_SCENE), "D3D: SCENE_NOT_IN_SCENE" },
    { u32(D3DERR_INVALIDPRIMITIVETYPE), "D3D: INVALIDPRIMITIVETYPE" },
    { u32(D3DERR_INVALIDVERTEXTYPE), "D3D: INVALIDVERTEXTYPE" },
    { u32(D3DERR_INVALID_DEVICE), "D3D: INVALID_DEVICE" },
    { u32(DDERR_ALREADYINITIALIZED), "DD: This object is already initialized." },
    { u32(DDERR_INVALIDMODE), "DD: DirectDraw does not support the requested mode." },
    { u32(DDERR_INVALIDPIXELFORMAT), "DD: The pixel format was invalid as specified." },
    { u32(DDERR_NOTFOUND), "DD: The requested item was not found." },
    { u32(DDERR_SURFACENOTATTACHED), "DD: The requested surface is not attached." },
    { u32(DDERR_PRIMARYSURFACEALREADYEXISTS), "DD: This process has already created a primary surface." },
    { u32(DDERR_NOCLIPPERATTACHED), "DD: No clipper object is attached to the surface object." },
    { u32(DDERR_NOPALETTEATTACHED), "DD: No palette object is attached to this surface." },
    { u32(DDERR_NOTLOCKED), "DD: An attempt was made to unlock a surface that was not locked." },
    { u32(DDERR_NOTPALETTIZED), "DD: The surface is not a palette-based surface." },
    { u32(DSERR_BADFORMAT), "DS: The specified wave format is not supported." },
    { u32(DSERR_NODRIVER), "DS: No sound driver is available for use." },
    { u32(DSERR_ALREADYINITIALIZED), "DS: The object is already initialized." },
    { u32(DSERR_BUFFERLOST), "DS: The buffer memory has been lost and must be restored." },
};

TEST(VersionTest, StandInResultsHaveTheirOwnTexts)
{
    for (const TextCase& c : kStandInCodes) EXPECT_STREQ(dx_GetResultText(i32(c.code)), c.text) << std::hex << c.code;
}

// Both ends belong to the range, so a single code is written with first equal to last.
struct PrefixRange {
    u32 first, last;
    const char* prefix;
};

// Shared COM results carry the text of one component each.
const PrefixRange kPrefixRanges[] = {
    { 0x88760230, 0x88760250, "DD: " }, { 0x887602D0, 0x887602EB, "D3D: " }, { 0x88760302, 0x88760307, "D3D: " },
    { 0x80004002, 0x80004002, "DS: " }, { 0x80040110, 0x80040110, "DS: " },  { 0x80070005, 0x80070005, "DI: " },
    { 0x800401F0, 0x800401F0, "DD: " }, { 0x80070057, 0x80070057, "DD: " },
};

TEST(VersionTest, EveryCodeOfARangeHasItsComponentsText)
{
    // Only the prefix is compared. A code inside a range that had no text would give "DX: " and
    // fail here.
    for (const PrefixRange& r : kPrefixRanges)
        for (u32 code = r.first; code <= r.last; code++)
            EXPECT_EQ(std::strncmp(dx_GetResultText(i32(code)), r.prefix, std::strlen(r.prefix)), 0)
                << std::hex << code;
}

// Whether the DirectDraw stand-in can make an object at all (before it exists, nothing can).
bool DirectDrawWorks()
{
    IDirectDraw* dd = nullptr;
    if (FAILED(DirectDrawCreate(nullptr, &dd, nullptr)) || !dd) return false;
    // Release sits in the same place in every COM interface, so the object can be let go through
    // IUnknown. Without this each call would leave one DirectDraw object alive.
    reinterpret_cast<IUnknown*>(dd)->Release();
    return true;
}

TEST(VersionTest, ProbeWithoutDDrawFindsNothing)
{
    w32_SetLibraryMissing("DDRAW.DLL", 1);
    // 99 is not a possible answer, so a probe that leaves an output unwritten is caught.
    u32 version = 99, platform = 99;
    dx_ProbeDirectX(&version, &platform);
    w32_SetLibraryMissing("DDRAW.DLL", 0);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(platform, 0u);
}

TEST(VersionTest, ProbeWithoutDInputStopsAtVersion2)
{
    w32_SetLibraryMissing("DINPUT.DLL", 1);
    u32 version = 99, platform = 99;
    dx_ProbeDirectX(&version, &platform);
    w32_SetLibraryMissing("DINPUT.DLL", 0);
    if (DirectDrawWorks()) {
        // The version has its major number in the high byte, so 0x200 is DirectX 2. Platform 2 is
        // the NT family and 1 the Windows 98 family, as the rows of kSystemCases show.
        EXPECT_EQ(version, 0x200u);
        EXPECT_EQ(platform, 2u);
    } else {
        EXPECT_EQ(version, 0u);
    }
}

TEST(VersionTest, FullStandInReportsDirectX7)
{
    u32 version = 0, platform = 0;
    dx_ProbeDirectX(&version, &platform);
    // Both ways of asking must agree, whether or not DirectDraw works.
    EXPECT_EQ(dx_GetDirectXVersion(), version);
    if (DirectDrawWorks()) {
        EXPECT_EQ(version, 0x700u);
        EXPECT_EQ(platform, 2u);
    }
}

struct SystemCase {
    const char* name;
    DWORD platformId, major;
    // Only one library is taken away per case, so each row shows the effect of that library alone.
    const char* missing;   // a library LoadLibraryA does not find, or null
    u32 version, platform;
};

// On NT the major version decides: 3 gives nothing, and 4 gives 0x300, or 0x200 without
// DirectInput, even when DDRAW.DLL is missing. On Windows 98 the libraries decide: no DirectDraw
// gives 0, and no DirectInput stops at 0x200.
const SystemCase kSystemCases[] = {
    { "NT 3.51 has no DirectX", VER_PLATFORM_WIN32_NT, 3, nullptr, 0, 0 },
    { "NT 4 stops at DirectX 3", VER_PLATFORM_WIN32_NT, 4, nullptr, 0x300, 2 },
    { "NT 4 without DirectInput", VER_PLATFORM_WIN32_NT, 4, "DINPUT.DLL", 0x200, 2 },
    { "NT 4 never asks for DirectDraw", VER_PLATFORM_WIN32_NT, 4, "DDRAW.DLL", 0x300, 2 },
    { "Windows 98", VER_PLATFORM_WIN32_WINDOWS, 4, nullptr, 0x700, 1 },
    { "Windows 98 without DirectInput", VER_PLATFORM_WIN32_WINDOWS, 4, "DINPUT.DLL", 0x200, 1 },
    { "Windows 98 without DirectDraw", VER_PLATFORM_WIN32_WINDOWS, 4, "DDRAW.DLL", 0, 0 },
};

TEST(VersionTest, ProbeFollowsTheWindowsFamily)
{
    // The Windows 98 rows expect 0x700, which cannot be reached without DirectDraw objects.
    if (!DirectDrawWorks()) GTEST_SKIP() << "no DirectDraw stand-in";
    for (const SystemCase& c : kSystemCases) {
        w32_SetVersionForTest(c.platformId, c.major, 0);
        if (c.missing) w32_SetLibraryMissing(c.missing, 1);
        u32 version = 99, platform = 99;
        dx_ProbeDirectX(&version, &platform);
        if (c.missing) w32_SetLibraryMissing(c.missing, 0);
        // Zeros take the override off, so later tests see the default system again.
        w32_SetVersionForTest(0, 0, 0);
        EXPECT_EQ(version, c.version) << c.name;
        EXPECT_EQ(platform, c.platform) << c.name;
    }
}

TEST(VersionTest, RuntimeWithoutTheSeventhSurfaceIsDirectX6)
{
    if (!DirectDrawWorks()) GTEST_SKIP() << "no DirectDraw stand-in";
    // A copy of the current profile, so that ddp_DX6 is the only difference.
    DdrawProfile older = *ddraw_GetProfile();
    older.flags |= ddp_DX6;
    ddraw_SetProfile(&older);
    u32 version = 99, platform = 99;
    dx_ProbeDirectX(&version, &platform);
    // Null brings back the default profile.
    ddraw_SetProfile(nullptr);
    EXPECT_EQ(version, 0x600u);
    EXPECT_EQ(platform, 2u);
}

TEST(VersionTest, CpuClockIsAMultipleOfTen)
{
    // The clock is reported rounded, so only the last digit and a value above zero can be checked
    // on an unknown machine.
    u32 mhz = dx_GetCpuClock();
    EXPECT_EQ(mhz % 10, 0u);
    EXPECT_GT(mhz, 0u);
}

}   // namespace
