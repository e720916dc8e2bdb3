/*
 * Uploads texture tables with dx_SetTextures and checks the stored texels, colour keys and
 * palettes by locking the surfaces. The profile flags given to Start decide which texture formats
 * the device offers, and so which conversion runs. Start also zeroes the shared table and palette,
 * so rows are filled after it. TearDown frees the textures while the device still exists and then
 * stops it.
 */
#include "platform/texupload.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "compat/ddraw.h"
#include "platform/display.h"
#include "platform/renderstate.h"
#include "platform/velum.h"
#include "render/texture.h"
#include "tests/support/render_device.h"
#include "tools/tga_writer.h"

namespace {

u8 sPixels[65536];
u16 sTexels[65536];
u32 sPalette[256];
TextureEntry sTable[4];

// Reads texel (x, y) of a row's uploaded texture, 1, 2 or 4 bytes.
u32 Texel(const TextureEntry& e, int x, int y)
{
    // DirectDraw checks dwSize to recognise the structure, so it has to be filled in before Lock.
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    if (!e.texture || FAILED(e.texture->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) return 0xDEADBEEF;
    const int bytes = int(d.ddpfPixelFormat.dwRGBBitCount / 8);
    // Starting from zero keeps the upper bytes clear when only one or two bytes are copied.
    u32 v = 0;
    // Rows are lPitch bytes apart, which can be more than the width times the texel size.
    std::memcpy(&v, static_cast<const u8*>(d.lpSurface) + size_t(y) * size_t(d.lPitch) + size_t(x) * size_t(bytes),
                size_t(bytes));
    e.texture->Unlock(nullptr);
    return v;
}

class TexUploadTest : public ::testing::Test {
protected:
    void Start(u32 profile)
    {
        RenderDeviceOptions o;
        o.profileFlags = profile;
        ASSERT_EQ(rdv_Start(o), 1);
        std::memset(sTable, 0, sizeof sTable);
        std::memset(sPalette, 0, sizeof sPalette);
        sPalette[3] = 0xFF00FF;   // magenta at 3 and 200: the key is the last match
        sPalette[200] = 0xFF00FF;
        sPalette[7] = 0x0000FF;   // red
        // Each texel holds its own x, as 65536 texels make 256 rows of 256. Texel (7, 0) is
        // therefore palette index 7.
        for (int i = 0; i < 65536; i++) sPixels[i] = u8(i & 255);
    }
    void Row8(int r)
    {
        sTable[r].pixels8 = sPixels;
        sTable[r].palette = sPalette;
        // 256 lies outside the 0 to 255 index range, so it cannot be mistaken for a key that was
        // found.
        sTable[r].keyIndex = 256;
        sTable[r].colourKey = 0xFF00FF;
    }
    void TearDown() override
    {
        dx_FreeTextures(sTable);
        rdv_Stop();
    }
};

TEST_F(TexUploadTest, EightBitRowsStayPalettisedWhenTheDeviceOffersIt)
{
    Start(ddp_TEX8);
    Row8(0);
    dx_SetTextures(sTable, 256, 256, 16);
    EXPECT_EQ(gDxTextures.slot, TEXSLOT_PAL8);
    EXPECT_EQ(gDxTextures.count, 1);
    EXPECT_EQ(sTable[0].keyIndex, 200u);
    EXPECT_EQ(sTable[0].keyValue, 200u);
    EXPECT_EQ(Texel(sTable[0], 7, 0), 7u);
    EXPECT_EQ(Texel(sTable[0], 3, 1), 3u);
    ASSERT_NE(sTable[0].ownPalette, nullptr);
    PALETTEENTRY e[256];
    sTable[0].ownPalette->GetEntries(0, 0, 256, e);
    EXPECT_EQ(e[200].peBlue, 8);   // the key entry is moved apart from black
    EXPECT_EQ(e[200].peRed, 0);
    EXPECT_EQ(e[7].peRed, 255);
}

TEST_F(TexUploadTest, EightBitRowsGoThroughTheTableInASixteenBitSlot)
{
    Start(0);
    Row8(0);
    dx_SetTextures(sTable, 256, 256, 16);
    EXPECT_EQ(gDxTextures.slot, TEXSLOT_16);
    EXPECT_EQ(gDxTextures.depth, 8);
    // 1-5-5-5 (the device has the alpha test): red opaque; the key entry (0, 0, 8) rounds up to blue 1
    // and stays transparent.
    EXPECT_EQ(Texel(sTable[0], 7, 0), 0xFC00u);
    EXPECT_EQ(sTable[0].keyValue, 0x0001u);
    EXPECT_EQ(Texel(sTable[0], 200, 0), 0x0001u);
    // 0xFC1F is alpha 0x8000 plus red 0x7C00 plus blue 0x001F.
    EXPECT_EQ(Texel(sTable[0], 3, 0), 0xFC1Fu);   // magenta at 3 is not the key: opaque
    EXPECT_EQ(gDxTextures.alphaTextures, 1);
}

struct Texel16Case {
    const char* name;
    u32 profile;
    u16 texel;
    u32 expect;
};

// In 5-6-5 the alpha bit is lost, so 0x8000 becomes 0. Green grows from five bits to six: 31
// becomes 62, which leaves bit 0x20 clear and turns white into 0xFFDF.
const Texel16Case kTexels16[] = {
    { "opaque black into 1-5-5-5", 0, 0x8000, 0x8000 },
    { "opaque black into 5-6-5", ddp_NOALPHATEST, 0x8000, 0x0000 },
    { "white into 5-6-5", ddp_NOALPHATEST, 0xFFFF, 0xFFDF },
    { "transparent red into 1-5-5-5", 0, 0x7C00, 0x7C00 },
};

TEST_F(TexUploadTest, SixteenBitTexelsConvertPerChannel)
{
    for (const Texel16Case& c : kTexels16) {
        SCOPED_TRACE(c.name);
        Start(c.profile);
        for (int i = 0; i < 65536; i++) sTexels[i] = c.texel;
        sTable[0].pixels16 = sTexels;
        sTable[0].palette = sPalette;
        sTable[0].colourKey = 0x80000;
        dx_SetTextures(sTable, 256, 256, 16);
        EXPECT_EQ(gDxTextures.depth, 16);
        EXPECT_EQ(Texel(sTable[0], 10, 10), c.expect);
        // Called by hand so the next case can start a device with another profile. The framework
        // calls it once more after the last case, so freeing and stopping must both bear a repeat.
        TearDown();
    }
}

TEST_F(TexUploadTest, ThirtyTwoBitTexelsFillTheThirtyTwoBitSlot)
{
    Start(0);
    static u32 texels[65536];
    // Four different byte values make any swapped channel visible.
    for (u32& t : texels) t = 0x04030201;   // bytes blue 1, green 2, red 3, alpha 4
    sTable[0].pixels32 = texels;
    sTable[0].colourKey = 0x000080;
    dx_SetTextures(sTable, 256, 256, 32);
    EXPECT_EQ(gDxTextures.slot, TEXSLOT_32);
    EXPECT_EQ(Texel(sTable[0], 0, 0), 0x04030201u);
    // The colour key carries red in its lowest byte while the slot has red in bits 16 to 23, so
    // 0x80 moves up to 0x800000.
    EXPECT_EQ(sTable[0].keyValue, 0x800000u);   // red 128, no alpha
}

TEST_F(TexUploadTest, SecondSetOfTheSameTableUploadsNothing)
{
    Start(ddp_TEX8);
    Row8(0);
    Row8(1);
    dx_SetTextures(sTable, 256, 256, 16);
    // An unchanged pointer after the second call shows that the surface was kept and not made
    // anew.
    IDirectDrawSurface7* first = sTable[1].texture;
    ASSERT_NE(first, nullptr);
    // Rows with the same palette share the first row's palette.
    EXPECT_EQ(sTable[1].ownPalette, nullptr);
    EXPECT_EQ(sTable[1].usedPalette, sTable[0].ownPalette);
    dx_SetTextures(sTable, 256, 256, 16);
    EXPECT_EQ(sTable[1].texture, first);
    EXPECT_EQ(gDxTextures.count, 2);
    dx_FreeTextures(sTable);
    EXPECT_EQ(sTable[0].texture, nullptr);
    EXPECT_EQ(sTable[0].ownPalette, nullptr);
    EXPECT_EQ(gDxTextures.count, 0);
    dx_FreeTextures(sTable);   // nothing is released twice
}

TEST_F(TexUploadTest, FallbackIsUploadedBehindTheSetAndReleasedOnce)
{
    Start(0);
    // The fallback is read at start-up: write it, then start again in the same folders.
    Bytes tga = tgaw_SampleMatrix();
    ASSERT_TRUE(bw_WriteHostFile((std::filesystem::path(std::getenv("QUILLHAVEN_DATA")) / "MATRIX.TGA").string(), tga));
    dx_CleanUp();
    ASSERT_EQ(
        dx_Init(dxf_DDRAW | dxf_D3D | dxf_WINDOWED | dxf_NODOUBLE | dxf_NOZBUFFER, "render test", nullptr, nullptr), 0);
    ASSERT_EQ(gDxStartup.fallbackLoaded, 1);
    ASSERT_EQ(dx_SetDisplayMode(&gRdvScreen, 64, 64, 32, 2), 0);
    dx_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    Row8(0);
    dx_SetTextures(sTable, 256, 256, 16);
    // The fallback has a texture of its own but is not counted among the table's rows.
    EXPECT_EQ(gDxTextures.count, 1);
    EXPECT_NE(gDxStartup.fallback.texture, nullptr);
    dx_FreeTextures(sTable);
    EXPECT_EQ(gDxStartup.fallback.texture, nullptr);
    EXPECT_EQ(gDxStartup.fallback.ownPalette, nullptr);
    dx_FreeTextures(sTable);
}

TEST_F(TexUploadTest, ConvertPaletteRoundsUp)
{
    // The leading pairs are levels and shift for red, green and blue: 32 at bit 11, 64 at bit 5,
    // 32 at bit 0. Full green in entry 2 thus becomes 63 << 5.
    ChannelInfo c{ 32, 11, 64, 5, 32, 0, 0, 0 };
    u8 palette[1024] = {};
    palette[4 * 1 + 0] = 1;   // red 1 rounds up to the first step
    palette[4 * 2 + 1] = 255;
    u32 out[256];
    dx_ConvertPalette(out, reinterpret_cast<const u32*>(palette), &c);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 1u << 11);
    EXPECT_EQ(out[2], 63u << 5);
}

TEST_F(TexUploadTest, NoDirect3DGivesMinusFive)
{
    // Start has not run yet, so the missing device is reported. Once it has, a null entry and a
    // zeroed table both give dxe_NOTEXTURE.
    EXPECT_EQ(dx_SetTextures(sTable, 256, 256, 16), dxe_NODDRAW);
    EXPECT_EQ(dx_LoadTexture(&sTable[0]), dxe_NODDRAW);
    Start(0);
    EXPECT_EQ(dx_LoadTexture(nullptr), dxe_NOTEXTURE);
    EXPECT_EQ(dx_SetTextures(sTable, 256, 256, 16), dxe_NOTEXTURE);
}

}   // namespace
