// tests/compat/gdi_test.cpp — the GDI stand-in: bitmaps, BitBlt, text and regions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "compat/wingdi.h"
#include "foundation/bytes.h"
#include "tools/archive_writer.h"
#include "tools/skin_writer.h"

// Every test draws into a fresh 64 x 32 popup window and reads the result back through Pixel or
// w32_GetWindowPixels. Bitmaps are loaded by number from files that WriteBitmap puts into a
// temporary data folder.
class GdiTest : public ::testing::Test {
protected:
    std::string data;
    HWND window = nullptr;

    static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a literal.
        char pattern[] = "/tmp/qh_gdi_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data = pattern;
        setenv("QUILLHAVEN_DATA", data.c_str(), 1);
        setenv("QUILLHAVEN_HOME", data.c_str(), 1);
        // The reset comes before the class is registered, because each test registers the name
        // "gdi" anew and needs a nonzero result.
        w32_ResetForTest();
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "gdi";
        ASSERT_NE(RegisterClassA(&wc), 0);
        window = CreateWindowExA(0, "gdi", "gdi", WS_POPUP, 0, 0, 64, 32, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        w32_ResetForTest();
        std::filesystem::remove_all(data);
    }
    // LoadBitmapA finds resource number id as RES/BITMAP/<id>.BMP under the data folder.
    void WriteBitmap(int id, const Bytes& bytes)
    {
        ASSERT_TRUE(bw_MakeHostFolders(data + "/RES/BITMAP"));
        ASSERT_TRUE(bw_WriteHostFile(data + "/RES/BITMAP/" + std::to_string(id) + ".BMP", bytes));
    }
    // Gives the pixel as 0xRRGGBB, or 0xDEADBEEF if the window has no pixels. The coordinates are
    // not checked, so callers stay inside 64 x 32.
    DWORD Pixel(int x, int y)
    {
        int w = 0, h = 0;
        const DWORD* px = w32_GetWindowPixels(window, &w, &h);
        return px ? px[y * w + x] : 0xDEADBEEF;
    }
};

TEST_F(GdiTest, BitBltCopiesOnlyWhatTheSourceHas)
{
    u32 palette[256] = {};
    palette[1] = 0x102030;
    palette[2] = 0xA0B0C0;
    // All twelve pixels use palette entry 1 except the first, so a picture drawn upside down or
    // mirrored would fail the corner checks.
    std::vector<u8> px(4 * 3, 1);
    px[0] = 2;   // top-left
    WriteBitmap(200, skw_Bmp8(4, 3, px.data(), palette));
    HBITMAP b = LoadBitmapA(nullptr, MAKEINTRESOURCEA(200));
    ASSERT_NE(b, nullptr);
    HDC dc = GetDC(window);
    HDC mem = CreateCompatibleDC(dc);
    SelectObject(mem, b);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0xA0, 0xB0, 0xC0));
    EXPECT_EQ(GetPixel(mem, 4, 0), CLR_INVALID);
    // The call asks for 40 x 20 pixels of a 4 x 3 source, so just columns 10 to 13 and rows 5 to 7
    // may change.
    ASSERT_TRUE(BitBlt(dc, 10, 5, 40, 20, mem, 0, 0, SRCCOPY));
    ReleaseDC(window, dc);
    EXPECT_EQ(Pixel(10, 5), 0xA0B0C0u);
    EXPECT_EQ(Pixel(13, 7), 0x102030u);
    EXPECT_EQ(Pixel(14, 7), 0u);   // beyond the source: untouched
    EXPECT_EQ(Pixel(10, 8), 0u);
    // The memory DC goes first, since GDI does not allow deleting a bitmap that is still selected
    // into a DC.
    DeleteDC(mem);
    EXPECT_TRUE(DeleteObject(b));
}

TEST_F(GdiTest, MalformedBitmapsAreRefused)
{
    u32 palette[256] = {};
    std::vector<u8> px(16, 0);
    Bytes good = skw_Bmp8(4, 4, px.data(), palette);
    // The 4 x 4 picture needs 16 pixel bytes and loses its last five.
    Bytes cut(good.begin(), good.end() - 5);
    Bytes huge = good;
    // Bytes 18 to 21 of a BMP file hold the width, lowest byte first, so this makes it 0x7FFFFFFF,
    // a value that overflows a 32-bit row size. The third case ends in the middle of that field.
    huge[18] = 0xFF;
    huge[19] = 0xFF;
    huge[20] = 0xFF;
    huge[21] = 0x7F;
    const Bytes cases[] = { cut, huge, Bytes(good.begin(), good.begin() + 20) };
    int id = 300;
    for (const Bytes& c : cases) {
        WriteBitmap(id, c);
        EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(WORD(id))), nullptr) << id;
        id++;
    }
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCEA(999)), nullptr);
}

TEST_F(GdiTest, RegionsCombineAndRefuseShortData)
{
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(2, 2, 6, 6);
    // The region is source and target at once. XOR drops the overlap from (2,2) to (4,4), so (3,3)
    // is out, while (1,1) from the first square and (5,5) from the second stay in.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_XOR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(a, 1, 1));
    EXPECT_FALSE(PtInRegion(a, 3, 3));
    EXPECT_TRUE(PtInRegion(a, 5, 5));
    HRGN point = CreateRectRgn(1, 1, 2, 2);
    // The one point of this region is already in a, so XOR takes it out.
    CombineRgn(a, a, point, RGN_XOR);
    EXPECT_FALSE(PtInRegion(a, 1, 1));
    // Region data whose count claims more rectangles than the block holds.
    u8 inside[4] = { 1, 1, 0, 1 };
    // The four flags go row by row: the top row is full, and the second row has its right point
    // alone.
    Bytes block = skw_RegionData(2, 2, inside);
    HRGN fromData = ExtCreateRegion(nullptr, DWORD(block.size()), reinterpret_cast<const RGNDATA*>(block.data()));
    ASSERT_NE(fromData, nullptr);
    EXPECT_TRUE(PtInRegion(fromData, 0, 0));
    EXPECT_FALSE(PtInRegion(fromData, 0, 1));
    EXPECT_EQ(ExtCreateRegion(nullptr, DWORD(block.size() - 1), reinterpret_cast<const RGNDATA*>(block.data())),
              nullptr);
    // Eight bytes do not even hold the 32-byte header of the region data.
    EXPECT_EQ(ExtCreateRegion(nullptr, 8, reinterpret_cast<const RGNDATA*>(block.data())), nullptr);
    for (HRGN r : { a, b, point, fromData }) EXPECT_TRUE(DeleteObject(r));
}

TEST_F(GdiTest, AHugeRegionKeepsOnlyWhatAWindowCanShow)
{
    // 48 bytes: one rectangle of 32,768 x 32,768 points, of which a window shows what lies right
    // of and below its corner.
    u8 one = 1;
    Bytes block = skw_RegionData(1, 1, &one);
    ASSERT_EQ(block.size(), 48u);
    // The rectangle follows the 32-byte header as left, top, right and bottom; the first two
    // become -16384 and the last two 16384.
    for (int i = 0; i < 4; i++) byt_Put32(block.data() + 32 + 4 * i, u32(i < 2 ? -16384 : 16384));
    auto start = std::chrono::steady_clock::now();
    HRGN huge = ExtCreateRegion(nullptr, DWORD(block.size()), reinterpret_cast<const RGNDATA*>(block.data()));
    HRGN rect = CreateRectRgn(-16384, -16384, 16384, 16384);
    auto took = std::chrono::steady_clock::now() - start;
    // The rectangle covers 1,073,741,824 points, so storing or walking them all would show in the
    // time.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);
    for (HRGN r : { huge, rect }) {
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(PtInRegion(r, 0, 0));
        EXPECT_TRUE(PtInRegion(r, 641, 481));
        EXPECT_TRUE(DeleteObject(r));
    }
}

TEST_F(GdiTest, DrawTextCentresEachLine)
{
    LOGFONTA lf{};
    lf.lfHeight = 17;
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    HDC dc = GetDC(window);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT r{ 0, 0, 64, 32 };
    // A length of -1 means the text ends at its zero byte. The return value is the height of both
    // lines, hence more than the 17 of one.
    int height = DrawTextA(dc, "I\nI", -1, &r, DT_CENTER | DT_NOCLIP | DT_NOPREFIX);
    ReleaseDC(window, dc);
    EXPECT_GT(height, 17);
    // Ink of both lines lies around the middle column, none at the sides.
    int w = 0, h = 0;
    const DWORD* px = w32_GetWindowPixels(window, &w, &h);
    // Columns 25 to 39 count as the middle. A line drawn from the left edge would put its ink
    // among the sides.
    int middle = 0, sides = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (px[y * w + x]) (x > 24 && x < 40 ? middle : sides)++;
    EXPECT_GT(middle, 0);
    EXPECT_EQ(sides, 0);
    DeleteObject(font);
}
