/*
 * Checks how display devices are listed, rated and selected, against a simulated DirectDraw whose
 * abilities come from a profile. dx_EnumDevices fills gDisplayDevices with one record per usable
 * driver and marks a default; dx_SelectDevice takes a record, or the default when given null, and
 * copies its abilities and blend choices into gDxDevice. A profile has to be set before the
 * listing that should see it.
 */
#include "platform/device.h"

#include "compat/ddraw.h"
#include "platform/velum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

// Compared for equality with a record's caps, so an ability added to the full profile must be
// added here too. Texture format bits are absent because they only arrive with a display mode.
constexpr DeviceCaps kFullCaps = dxc_COLORKEY | dxc_FILTER | dxc_BLEND_ADD | dxc_BLEND_ALPHA | dxc_BLEND_SUB |
                                 dxc_BLEND_MUL | dxc_AFTERFLIP | dxc_TLVERTEX | dxc_BLEND | dxc_ALPHATEST |
                                 dxc_ALPHAGOURAUD | dxc_Z16 | dxc_RENDER16 | dxc_RENDER32 | dxc_GAMMA | dxc_WINDOWED;

// The profile is global. It is reset before and after each test so that a reduced driver does not
// carry over.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ddraw_SetProfile(nullptr); }
    void TearDown() override
    {
        dx_CleanUp();
        ddraw_SetProfile(nullptr);
    }
    void Profile(u32 flags, int drivers = 1)
    {
        // Starts from the current profile, so everything but the flags and the driver count keeps
        // its value.
        DdrawProfile p = *ddraw_GetProfile();
        p.flags = flags;
        p.drivers = drivers;
        ddraw_SetProfile(&p);
    }
};

TEST_F(DeviceTest, OurDeviceIsListedAndIsTheDefault)
{
    DisplayDevice* t = dx_EnumDevices(dxc_BLEND_ADD, DX_DEVICE_COUNT_MASK);
    ASSERT_EQ(t, gDisplayDevices);
    EXPECT_EQ(t[0].valid, 1u);
    EXPECT_EQ(t[0].isDefault, 1u);
    EXPECT_EQ(t[0].caps, kFullCaps);
    EXPECT_EQ(t[0].capsBitCount, u32(std::popcount(kFullCaps)));
    EXPECT_TRUE(t[0].ddrawGuid == GUID_NULL);
    EXPECT_TRUE(t[0].d3dDeviceGuid == IID_IDirect3DHALDevice);
    EXPECT_STREQ(t[0].description, "Quillhaven software display");
    EXPECT_EQ(t[0].driverVersion[0], 7);
    EXPECT_EQ(t[0].driverVersion[2], 1);
    // An entry that is not valid marks the end of the list.
    EXPECT_EQ(t[1].valid, 0u);
}

TEST_F(DeviceTest, DefaultSelectionAcceptsOurDevice)
{
    EXPECT_EQ(dx_SelectDevice(nullptr), 0);
    EXPECT_EQ(dx_GetSelectedDevice(), &gDisplayDevices[0]);
    EXPECT_EQ(dx_GetDeviceCaps(), kFullCaps);
    EXPECT_EQ(gDxDevice.filtering, 1);
    EXPECT_EQ(gDxDevice.blendAllowed, 1);
    EXPECT_EQ(gDxDevice.edgeAntiAlias, 0);
    // Zero and inverse source colour multiply what is on screen by one minus the source: 0.8 under
    // a source of 0.5 becomes 0.4.
    EXPECT_EQ(gDxDevice.subSrcBlend, D3DBLEND_ZERO);
    EXPECT_EQ(gDxDevice.subDestBlend, D3DBLEND_INVSRCCOLOR);
}

// One reduced driver and what selecting it must leave in gDxDevice. `filtering` is the value after
// filtering has been asked for.
struct ProfileCase {
    const char* name;
    u32 flags;
    DxResult result;
    int blendAllowed;
    u32 subSrc, subDest;
    int filtering;
    DeviceCaps absent;   // bits the record must not have
};

// The subtract factors fall back in steps: darkening by the inverse source, then multiplying by
// the source colour, then one and zero, which simply overwrites.
const ProfileCase kProfiles[] = {
    { "full", 0, 0, 1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 1, 0 },
    { "no subtract", ddp_NOSUBBLEND, 0, 1, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 1, dxc_BLEND_SUB },
    { "no subtract or multiply", ddp_NOSUBBLEND | ddp_NOMULBLEND, 0, 1, D3DBLEND_ONE, D3DBLEND_ZERO, 1,
      dxc_BLEND_SUB | dxc_BLEND_MUL },
    { "no filter", ddp_NOFILTER, 0, 1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0, dxc_FILTER },
    { "no alpha test", ddp_NOALPHATEST, 0, 1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 1, dxc_ALPHATEST },
    // Without additive blending every packet is opaque; the default selection still needs dxc_BLEND.
    { "no additive", ddp_NOADDBLEND, 0, 0, D3DBLEND_ONE, D3DBLEND_ZERO, 1, dxc_BLEND_ADD },
    { "no gamma", ddp_NOGAMMA, 0, 1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 1, dxc_GAMMA },
};

TEST_F(DeviceTest, ReducedProfilesReachTheOtherBranches)
{
    for (const ProfileCase& c : kProfiles) {
        SCOPED_TRACE(c.name);
        Profile(c.flags);
        // Selecting with null lists the devices again, so each pass sees its new profile without a
        // call to dx_EnumDevices.
        EXPECT_EQ(dx_SelectDevice(nullptr), c.result);
        EXPECT_EQ(gDxDevice.blendAllowed, c.blendAllowed);
        EXPECT_EQ(gDxDevice.subSrcBlend, c.subSrc);
        EXPECT_EQ(gDxDevice.subDestBlend, c.subDest);
        // Asking for filtering is not enough: on a driver without it the setting stays 0.
        dx_SetFiltering(1);
        EXPECT_EQ(gDxDevice.filtering, c.filtering);
        EXPECT_EQ(dx_GetDeviceCaps() & c.absent, 0u);
    }
}

TEST_F(DeviceTest, WithoutAdditiveBlendingTheCopyLosesSubtractAndMultiply)
{
    Profile(ddp_NOADDBLEND);
    dx_SelectDevice(nullptr);
    // The listed record still tells what the driver can do; only the library's working copy is cut
    // down.
    EXPECT_NE(gDisplayDevices[0].caps & dxc_BLEND_SUB, 0u);
    EXPECT_EQ(gDxDevice.caps & (dxc_BLEND_SUB | dxc_BLEND_MUL), 0u);
}

TEST_F(DeviceTest, AMissingRequiredBitGivesNoMatch)
{
    // dxc_MIPMAP is never offered.
    dx_EnumDevices(dxc_MIPMAP, DX_DEVICE_COUNT_MASK);
    // The record stays valid but its bit count is 0, which means that a requirement was not met.
    // Selecting it gives dxe_NOMATCH, while an entry that is not valid gives dxe_NO3D.
    EXPECT_EQ(gDisplayDevices[0].valid, 1u);
    EXPECT_EQ(gDisplayDevices[0].capsBitCount, 0u);
    EXPECT_EQ(dx_SelectDevice(&gDisplayDevices[0]), dxe_NOMATCH);
}

TEST_F(DeviceTest, WindowedRequirementNeverCountsAsMet)
{
    dx_EnumDevices(0x80000004, DX_DEVICE_COUNT_MASK);
    EXPECT_EQ(gDisplayDevices[0].valid, 1u);
    // Same result as for a missing bit, although the full profile has dxc_WINDOWED.
    EXPECT_EQ(gDisplayDevices[0].capsBitCount, 0u);
    EXPECT_EQ(dx_SelectDevice(&gDisplayDevices[0]), dxe_NOMATCH);
}

TEST_F(DeviceTest, WindowedRequirementSkipsDriversThatCannotRenderWindowed)
{
    Profile(ddp_NOWINDOWED);
    dx_EnumDevices(0x80000004, DX_DEVICE_COUNT_MASK);
    EXPECT_EQ(gDisplayDevices[0].valid, 0u);
    EXPECT_EQ(dx_SelectDevice(&gDisplayDevices[0]), dxe_NO3D);
}

TEST_F(DeviceTest, SoftwareOnlyDriverGetsNoRecord)
{
    Profile(ddp_SOFTWARE);
    dx_EnumDevices(dxc_BLEND_ADD, DX_DEVICE_COUNT_MASK);
    EXPECT_EQ(gDisplayDevices[0].valid, 0u);
    EXPECT_EQ(dx_SelectDevice(nullptr), dxe_NO3D);
    // A failed selection still leaves a pointer to the first entry, so callers must go by the
    // result and not by the pointer.
    EXPECT_EQ(dx_GetSelectedDevice(), &gDisplayDevices[0]);
}

TEST_F(DeviceTest, DriverWithout3DIsSkipped)
{
    Profile(ddp_NO3D, 2);
    dx_EnumDevices(dxc_BLEND_ADD, DX_DEVICE_COUNT_MASK);
    EXPECT_EQ(gDisplayDevices[0].valid, 0u);
}

TEST_F(DeviceTest, LaterDriverWinsATie)
{
    Profile(0, 2);
    dx_EnumDevices(dxc_BLEND_ADD, DX_DEVICE_COUNT_MASK);
    ASSERT_EQ(gDisplayDevices[1].valid, 1u);
    EXPECT_EQ(gDisplayDevices[0].isDefault, 0u);
    EXPECT_EQ(gDisplayDevices[1].isDefault, 1u);
    EXPECT_FALSE(gDisplayDevices[1].ddrawGuid == GUID_NULL);
    // The 0 is the success code and not an index: the device selected is the second one.
    EXPECT_EQ(dx_SelectDevice(nullptr), 0);
    EXPECT_EQ(dx_GetSelectedDevice(), &gDisplayDevices[1]);
}

TEST_F(DeviceTest, OnlySixteenOfSeventeenDriversAreListed)
{
    Profile(0, 17);
    dx_EnumDevices(dxc_BLEND_ADD, DX_DEVICE_COUNT_MASK);
    for (int i = 0; i < 16; i++) EXPECT_EQ(gDisplayDevices[i].valid, 1u) << i;
    // Entry 16 must stay all zero, because it ends a full list.
    DisplayDevice zero{};
    EXPECT_EQ(std::memcmp(&gDisplayDevices[16], &zero, sizeof zero), 0);
    EXPECT_STREQ(gDisplayDevices[15].description, "Quillhaven software display 16");
}

TEST_F(DeviceTest, TextureMemoryNeedsDirectDraw)
{
    EXPECT_EQ(dx_GetTextureMemory(), dxe_NODDRAW);
    // The error code is stored as well as returned, so this field is not always a number of bytes.
    EXPECT_EQ(gDxDevice.textureMemory, dxe_NODDRAW);
}

}   // namespace
