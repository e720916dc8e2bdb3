// tools/skin_writer.cpp — BMP files, region data and the sample skin of the set-up program: a
// rounded frame with a light inner panel, arrow buttons, radio buttons, a check box and four
// labelled push buttons. Every button image is cut from the background at its place, so the
// pictures sit seamlessly on it.
#include "tools/skin_writer.h"

#include <algorithm>
#include <cstring>

// Draws a window skin in memory as palette indices and encodes it as little-endian file bytes. One
// outline test decides the painted area of the background, the 1-bit shape and the region block,
// so these three agree. The background must be finished first, because each control starts as a
// crop of it and then draws its own face, mark or text on top. One palette serves the pictures and
// the icon, so copied indices keep their colours. The functions keep no state between calls;
// pixels travel in Picture values and encoded data in Bytes.
constexpr int W = 640, H = 480;

static void Put16(Bytes& b, u32 v)
{
    b.push_back(u8(v));
    b.push_back(u8(v >> 8));
}
// Low half first, and Put16 puts the low byte first, so 0x12345678 becomes 78 56 34 12 whatever
// the byte order of the host.
static void Put32(Bytes& b, u32 v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Lays out the 14-byte file header and the 40-byte info header; the caller must then append
// exactly `colours` palette entries and `imageSize` bytes of padded rows, or the sizes written
// here no longer fit the data.
static Bytes BmpHeader(int width, int height, int bits, int colours, size_t imageSize)
{
    Bytes b;
    // Pixels start after both headers and the palette: 54 + 256 * 4 = 1078 for 8-bit pictures, 54
    // + 2 * 4 = 62 for 1-bit ones.
    u32 offset = 14 + 40 + u32(colours) * 4;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + u32(imageSize));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, u32(width));
    Put32(b, u32(height));   // bottom-up
    Put16(b, 1);
    Put16(b, u32(bits));
    Put32(b, 0);   // uncompressed
    Put32(b, u32(imageSize));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, u32(colours));
    Put32(b, 0);
    return b;
}

Bytes skw_Bmp8(int width, int height, const u8* indices, const u32 palette[256])
{
    // Rows are padded to a multiple of four bytes: a width of 50 gives (50 + 3) / 4 * 4 = 52, so
    // two zero bytes follow each row.
    size_t stride = (size_t(width) + 3) / 4 * 4;
    Bytes b = BmpHeader(width, height, 8, 256, stride * size_t(height));
    for (int i = 0; i < 256; i++) Put32(b, palette[i] & 0xFFFFFF);   // blue, green, red, 0
    // The source has its top row first and a positive BMP height means bottom row first, so the
    // rows are walked backwards.
    for (int row = height - 1; row >= 0; row--) {
        const u8* src = indices + size_t(row) * size_t(width);
        b.insert(b.end(), src, src + width);
        b.resize(b.size() + stride - size_t(width), 0);
    }
    return b;
}

Bytes skw_Bmp1(int width, int height, const u8* inside)
{
    // The width in bits is rounded up to whole 32-bit words: 640 pixels take 20 words or 80 bytes,
    // and 50 pixels take 2 words or 8 bytes.
    size_t stride = (size_t(width) + 31) / 32 * 4;
    Bytes b = BmpHeader(width, height, 1, 2, stride * size_t(height));
    Put32(b, 0x000000);
    Put32(b, 0xFFFFFF);
    for (int row = height - 1; row >= 0; row--) {
        // Starting from a zeroed line means only set pixels need work, and the padding bits stay
        // 0. The leftmost pixel is the top bit of its byte: x = 10 sets 0x20 in byte 1.
        Bytes line(stride, 0);
        for (int x = 0; x < width; x++)
            if (inside[size_t(row) * size_t(width) + size_t(x)]) line[size_t(x) >> 3] |= u8(0x80 >> (x & 7));
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// Groups equal neighbouring rows into a band, then cuts the band into runs of set points. Right
// and bottom are exclusive. With width 4, the rows 0110, 0110, 0111 give (1,0,3,2) and (1,2,4,3)
// with the bounds (1,0,4,3). Rectangles come out top to bottom and left to right within a band. If
// no point is set, the block is just the header with a count of 0 and zero bounds.
Bytes skw_RegionData(int width, int height, const u8* inside)
{
    struct Rect {
        i32 left, top, right, bottom;
    };
    std::vector<Rect> rects;
    int y = 0;
    while (y < height) {
        const u8* row = inside + size_t(y) * size_t(width);
        // Rows are compared byte by byte, so inputs should use one value for "inside"; rows that
        // mix 1 and 2 describe the same shape but would be split into more bands.
        int end = y + 1;
        while (end < height && std::memcmp(row, inside + size_t(end) * size_t(width), size_t(width)) == 0) end++;
        for (int x = 0; x < width;) {
            if (!row[x]) {
                x++;
                continue;
            }
            int start = x;
            while (x < width && row[x]) x++;
            rects.push_back(Rect{ start, y, x, end });
        }
        y = end;
    }
    Rect bound{ 0, 0, 0, 0 };
    for (size_t i = 0; i < rects.size(); i++) {
        const Rect& r = rects[i];
        // The bounds are seeded from the first rectangle; starting from the zeros would pin left
        // and top at 0.
        if (i == 0) bound = r;
        bound.left = std::min(bound.left, r.left);
        bound.top = std::min(bound.top, r.top);
        bound.right = std::max(bound.right, r.right);
        bound.bottom = std::max(bound.bottom, r.bottom);
    }
    Bytes b;
    Put32(b, 32);
    Put32(b, 1);   // rectangles
    Put32(b, u32(rects.size()));
    Put32(b, u32(rects.size() * 16));
    for (i32 v : { bound.left, bound.top, bound.right, bound.bottom }) Put32(b, u32(v));
    for (const Rect& r : rects)
        for (i32 v : { r.left, r.top, r.right, r.bottom }) Put32(b, u32(v));
    return b;
}

// A rounded rectangle 8 pixels inside the window, with a tab on top for the title.
static int InOutline(int x, int y)
{
    // The outline is sampled one column and one row past the window, at x = 640 and y = 480, and
    // those points count as inside whatever the rounded shapes say.
    if (x >= W || y >= H) return 1;
    auto rounded = [](int x, int y, int l, int t, int r, int b, int radius) {
        if (x < l || x >= r || y < t || y >= b) return 0;
        // Moves the point to the nearest corner centre; along the straight parts the distance on
        // that axis becomes 0, so only the corners are rounded. For the body the top left centre
        // is (36, 58): (8, 30) is 28 away on both axes, 1568 > 784, and falls outside, while (36,
        // 30) gives exactly 784 and is inside.
        int cx = x < l + radius ? l + radius : x >= r - radius ? r - radius - 1 : x;
        int cy = y < t + radius ? t + radius : y >= b - radius ? b - radius - 1 : y;
        int dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= radius * radius ? 1 : 0;
    };
    // The tab reaches down to y = 59 and the body starts at y = 30, so they overlap and the tab's
    // rounded lower corners vanish inside the body.
    return rounded(x, y, 8, 30, W - 8, H - 8, 28) || rounded(x, y, 40, 8, 360, 60, 14);
}

void skw_SampleOutline(u8 inside[641 * 481])
{
    for (int y = 0; y <= H; y++)
        for (int x = 0; x <= W; x++) inside[y * (W + 1) + x] = u8(InOutline(x, y));
}

// ---- drawing in palette indices ----

enum : u8 {
    // The order must match the colours in MakePalette entry for entry. The sixteen named values
    // take 0 to 15, which puts pal_GRADIENT at 16 and its steps at 16 to 79; a new name must go
    // before it, with a colour added to the table and the copy count there raised.
    pal_BLACK,
    pal_WHITE,
    pal_FRAME_DARK,
    pal_FRAME,
    pal_FRAME_LIGHT,
    pal_PANEL,
    pal_PANEL_SHADE,
    pal_TEXT,
    pal_FACE,
    pal_FACE_LIGHT,
    pal_FACE_DARK,
    pal_HIGHLIGHT,
    pal_GREY,
    pal_GREY_LIGHT,
    pal_TEXT_BOX,
    pal_TITLE,
    pal_GRADIENT,   // 64 steps from here
};

static void MakePalette(u32 palette[256])
{
    static const u32 named[] = { 0x000000, 0xFFFFFF, 0x1E2A3A, 0x34506A, 0x6F93B0, 0xE8DDBB, 0xCDBE95, 0x313123,
                                 0x8C6A3C, 0xC49A58, 0x4E3A20, 0xF2C46A, 0x909090, 0xB8B8B8, 0xF6EFD8, 0xF0E2B0 };
    for (u32 i = 0; i < 256; i++) palette[i] = 0;
    for (u32 i = 0; i < 16; i++) palette[i] = named[i];
    for (u32 i = 0; i < 64; i++) {
        // The channels are joined without masking, so each must stay below 256; the last step, i =
        // 63, gives 95, 146 and 206.
        u32 r = 0x20 + i, g = 0x34 + i * 3 / 2, b = 0x50 + i * 2;
        palette[pal_GRADIENT + i] = r << 16 | g << 8 | b;
    }
}

// A drawing surface of palette indices, top row first without padding. px must hold width * height
// entries, since Set checks coordinates against the dimensions and not against the vector.
struct Picture {
    int width, height;
    std::vector<u8> px;
    void Set(int x, int y, u8 c)
    {
        // Fill, and through it Frame and DrawText, ends up here, so shapes that stick out of the
        // picture are clipped rather than written into a neighbouring row.
        if (x >= 0 && y >= 0 && x < width && y < height) px[size_t(y) * size_t(width) + size_t(x)] = c;
    }
    void Fill(int x, int y, int w, int h, u8 c)
    {
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) Set(i, j, c);
    }
    // The dark edges are drawn last and therefore own the top right and bottom left corner pixels.
    // Callers swap the two colours to turn a raised look into a sunken one.
    void Frame(int x, int y, int w, int h, u8 light, u8 dark)
    {
        Fill(x, y, w, 1, light);
        Fill(x, y, 1, h, light);
        Fill(x, y + h - 1, w, 1, dark);
        Fill(x + w - 1, y, 1, h, dark);
    }
};

// 5 x 7 capitals and digits for the labels.
struct Glyph {
    char c;
    const char* rows[7];
};
static const Glyph kGlyphs[] = {
    { 'A', { " ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #" } },
    { 'B', { "#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### " } },
    { 'C', { " ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### " } },
    { 'D', { "#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### " } },
    { 'E', { "#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####" } },
    { 'F', { "#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    " } },
    { 'H', { "#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #" } },
    { 'I', { " ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### " } },
    { 'L', { "#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####" } },
    { 'M', { "#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #" } },
    { 'N', { "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #" } },
    { 'O', { " ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### " } },
    { 'P', { "#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    " } },
    { 'Q', { " ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #" } },
    { 'R', { "#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #" } },
    { 'S', { " ####", "#    ", "#    ", " ### ", "    #", "    #", "#### " } },
    { 'T', { "#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  " } },
    { 'U', { "#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### " } },
    { 'V', { "#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  " } },
    { 'W', { "#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #" } },
    { 'X', { "#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #" } },
    { 'Y', { "#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  " } },
    { '1', { "  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### " } },
    { '2', { " ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####" } },
    { '3', { "#### ", "    #", "    #", " ### ", "    #", "    #", "#### " } },
    { '6', { " ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### " } },
    { '-', { "     ", "     ", "     ", " ### ", "     ", "     ", "     " } },
};

// Each character advances 6 * scale pixels, and the gap after the last one is taken off: "START"
// at scale 1 is 5 * 6 - 1 = 29 wide.
static int TextWidth(const char* text, int scale) { return int(std::strlen(text)) * 6 * scale - scale; }

// A character without a glyph draws nothing but still advances, which is how spaces work. Lower
// case and letters missing from the table, such as G or K, would leave gaps too, so a new label
// may need new glyphs.
static void DrawText(Picture& p, int x, int y, const char* text, u8 colour, int scale)
{
    for (; *text; text++, x += 6 * scale) {
        for (const Glyph& g : kGlyphs) {
            if (g.c != *text) continue;
            for (int row = 0; row < 7; row++)
                for (int col = 0; col < 5; col++)
                    if (g.rows[row][col] == '#') p.Fill(x + col * scale, y + row * scale, scale, scale, colour);
        }
    }
}

static Picture Background()
{
    // Pixels outside the outline keep this black. Inside, the row picks the gradient step: y = 0
    // gives 0, y = 240 gives 31 and y = 479 gives 63, the last step.
    Picture p{ W, H, std::vector<u8>(size_t(W) * H, pal_BLACK) };
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (InOutline(x, y)) p.Set(x, y, u8(pal_GRADIENT + (y * 63) / (H - 1)));
    DrawText(p, 64, 22, "QUILLHAVEN SET-UP", pal_TITLE, 2);
    p.Fill(100, 100, 441, 341, pal_PANEL_SHADE);
    // Inset by 3 on each side, so a shaded rim remains; the frame drawn next covers its outermost
    // pixel, dark above and light below, which makes the panel look sunken.
    p.Fill(103, 103, 435, 335, pal_PANEL);
    p.Frame(100, 100, 441, 341, pal_FRAME_DARK, pal_FRAME_LIGHT);
    DrawText(p, 170, 111, "DISPLAY DEVICE", pal_TEXT, 1);
    DrawText(p, 170, 249, "3D SOUND", pal_TEXT, 1);
    // The boxes behind the device description, the provider name and the class text.
    p.Fill(165, 134, 327, 21, pal_TEXT_BOX);
    p.Frame(165, 134, 327, 21, pal_PANEL_SHADE, pal_WHITE);
    p.Fill(165, 272, 327, 21, pal_TEXT_BOX);
    p.Frame(165, 272, 327, 21, pal_PANEL_SHADE, pal_WHITE);
    p.Fill(123, 352, 400, 44, pal_TEXT_BOX);
    return p;
}

// Copies a rectangle; parts beyond the right or bottom edge stay black. Only those two edges are
// checked, so x and y must not be negative.
static Picture Crop(const Picture& from, int x, int y, int w, int h)
{
    Picture p{ w, h, std::vector<u8>(size_t(w) * size_t(h), pal_BLACK) };
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (x + i < from.width && y + j < from.height)
                p.Set(i, j, from.px[size_t(y + j) * size_t(from.width) + size_t(x + i)]);
    return p;
}

enum class Look { Normal, Selected, Grey };

static Picture Arrow(const Picture& bg, int x, int y, int left, Look look)
{
    Picture p = Crop(bg, x, y, 50, 41);
    u8 face = look == Look::Selected ? pal_HIGHLIGHT : pal_FACE;
    p.Fill(2, 2, 46, 37, face);
    if (look == Look::Selected)
        p.Frame(2, 2, 46, 37, pal_FACE_DARK, pal_FACE_LIGHT);
    else
        p.Frame(2, 2, 46, 37, pal_FACE_LIGHT, pal_FACE_DARK);
    u8 ink = look == Look::Selected ? pal_FACE_DARK : pal_WHITE;
    for (int i = 0; i < 12; i++) {
        // Each column is two pixels taller than the one before, growing from the tip. The left
        // arrow runs from column 17, one pixel high, to column 28, 23 pixels high; the right one
        // mirrors it from column 32 back to 21.
        int col = left ? 17 + i : 32 - i;
        p.Fill(col, 20 - i, 1, 2 * i + 1, ink);
    }
    return p;
}

static Picture Radio(const Picture& bg, int x, int y, Look look)
{
    Picture p = Crop(bg, x, y, 16, 17);
    u8 ring = look == Look::Grey ? pal_GREY : pal_FRAME_DARK;
    for (int j = 0; j < 17; j++)
        for (int i = 0; i < 16; i++) {
            // Coordinates are doubled because the centre of a 16-pixel width lies between two
            // pixels, at 7.5. The limits are doubled radii: 13 is a disc of 6.5 pixels, 15 and 11
            // bound the ring, and 6 is a dot of 3 pixels. The ring follows the disc to cover its
            // rim, and pixels farther out keep the background.
            int dx = 2 * i - 15, dy = 2 * j - 16, d = dx * dx + dy * dy;
            if (d <= 13 * 13) p.Set(i, j, look == Look::Grey ? pal_GREY_LIGHT : pal_WHITE);
            if (d <= 15 * 15 && d > 11 * 11) p.Set(i, j, ring);
            if (look == Look::Selected && d <= 6 * 6) p.Set(i, j, pal_TEXT);
        }
    return p;
}

static Picture Label(const Picture& bg, int x, int y, int w, int h, const char* text, Look look)
{
    Picture p = Crop(bg, x, y, w, h);
    // Centres the 7-pixel text vertically: a height of 17 starts it at row 5 and a height of 28 at
    // row 10. Only Grey changes the colour; Selected looks like Normal.
    DrawText(p, 4, (h - 7) / 2, text, look == Look::Grey ? pal_GREY : pal_TEXT, 1);
    return p;
}

static Picture Check(const Picture& bg, int x, int y, Look look, int ticked)
{
    Picture p = Crop(bg, x, y, 28, 28);
    p.Fill(4, 4, 20, 20, look == Look::Grey ? pal_GREY_LIGHT : pal_WHITE);
    p.Frame(4, 4, 20, 20, look == Look::Grey ? pal_GREY : pal_FRAME_DARK,
            look == Look::Grey ? pal_GREY : pal_FRAME_DARK);
    if (ticked)
        for (int i = 0; i < 12; i++) {
            // The tick goes down for four columns, from (8, 13) to (11, 16), then turns at (12,
            // 17) and rises to (19, 10). The 2 x 3 blocks overlap into an unbroken stroke.
            int px = 8 + i, py = i < 4 ? 13 + i : 17 - (i - 4);
            p.Fill(px, py, 2, 3, pal_TEXT);
        }
    return p;
}

static Picture Push(const Picture& bg, int x, int y, const char* text, Look look)
{
    Picture p = Crop(bg, x, y, 100, 18);
    // Kept as 0 or 1 because it is also added to the text position: a selected button's label
    // moves one pixel right and down, in step with the swapped frame.
    int selected = look == Look::Selected;
    p.Fill(0, 0, 100, 18, selected ? pal_HIGHLIGHT : pal_FACE);
    if (selected)
        p.Frame(0, 0, 100, 18, pal_FACE_DARK, pal_FACE_LIGHT);
    else
        p.Frame(0, 0, 100, 18, pal_FACE_LIGHT, pal_FACE_DARK);
    DrawText(p, (100 - TextWidth(text, 1)) / 2 + selected, 5 + selected, text, selected ? pal_TEXT : pal_WHITE, 1);
    return p;
}

static Picture Icon()
{
    Picture p{ 32, 32, std::vector<u8>(32 * 32, pal_FRAME_DARK) };
    p.Fill(2, 2, 28, 28, pal_FRAME);
    p.Frame(2, 2, 28, 28, pal_FRAME_LIGHT, pal_BLACK);
    // At scale 2 the two letters are 22 x 14 pixels, so (5, 9) centres them in the 32 x 32 icon.
    DrawText(p, 5, 9, "QH", pal_HIGHLIGHT, 2);
    return p;
}

std::vector<SkinFile> skw_SampleSkin()
{
    u32 palette[256];
    MakePalette(palette);
    Picture bg = Background();
    std::vector<u8> outline(size_t(W + 1) * (H + 1));
    skw_SampleOutline(outline.data());
    // The shape drops the outline's extra column and row. The strides differ, 641 against 640, so
    // the copy goes point by point; one block copy would shift each row further.
    std::vector<u8> shape(size_t(W) * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) shape[size_t(y) * W + size_t(x)] = outline[size_t(y) * (W + 1) + size_t(x)];

    struct Image {
        int id;
        Picture picture;
    };
    const Look N = Look::Normal, S = Look::Selected, G = Look::Grey;
    // Pictures of one control in different states share position and size, so one can replace
    // another in place; a move must change all of its rows. Neighbours also meet exactly: the
    // radio at 155 is 16 wide and its label starts at 171, which with a width of 157 ends where
    // the next radio begins, at 328.
    std::vector<Image> images = {
        { 142, bg },
        { 130, Arrow(bg, 115, 124, 1, N) },
        { 146, Arrow(bg, 115, 124, 1, S) },
        { 132, Arrow(bg, 493, 124, 0, N) },
        { 131, Arrow(bg, 493, 124, 0, S) },
        { 134, Arrow(bg, 115, 262, 1, N) },
        { 133, Arrow(bg, 115, 262, 1, S) },
        { 136, Arrow(bg, 493, 262, 0, N) },
        { 135, Arrow(bg, 493, 262, 0, S) },
        { 150, Radio(bg, 155, 182, N) },
        { 156, Radio(bg, 155, 182, S) },
        { 149, Radio(bg, 155, 182, G) },
        { 153, Radio(bg, 328, 182, N) },
        { 151, Radio(bg, 328, 182, S) },
        { 152, Radio(bg, 328, 182, G) },
        { 137, Label(bg, 171, 182, 157, 17, "16 BIT COLOUR", N) },
        { 138, Label(bg, 171, 182, 157, 17, "16 BIT COLOUR", G) },
        { 139, Label(bg, 344, 182, 157, 17, "32 BIT COLOUR", N) },
        { 140, Label(bg, 344, 182, 157, 17, "32 BIT COLOUR", G) },
        { 144, Check(bg, 151, 321, N, 0) },
        { 143, Check(bg, 151, 321, N, 1) },
        { 157, Check(bg, 151, 321, G, 0) },
        { 159, Label(bg, 180, 321, 364, 28, "EAX ROOM EFFECTS", N) },
        { 158, Label(bg, 180, 321, 364, 28, "EAX ROOM EFFECTS", G) },
        { 129, Push(bg, 119, 418, "START", N) },
        { 148, Push(bg, 119, 418, "START", S) },
        { 155, Push(bg, 275, 418, "SAVE", N) },
        { 154, Push(bg, 275, 418, "SAVE", S) },
        { 147, Push(bg, 439, 418, "CANCEL", N) },
        { 145, Push(bg, 439, 418, "CANCEL", S) },
        { 162, Push(bg, 275, 398, "DEFAULTS", N) },
        { 163, Push(bg, 275, 398, "DEFAULTS", S) },
    };
    std::vector<SkinFile> files;
    files.push_back({ "RES/BITMAP", "141.BMP", skw_Bmp1(W, H, shape.data()) });
    for (const Image& i : images)
        files.push_back({ "RES/BITMAP", std::to_string(i.id) + ".BMP",
                          skw_Bmp8(i.picture.width, i.picture.height, i.picture.px.data(), palette) });
    Picture icon = Icon();
    files.push_back({ "RES/ICON", "107.BMP", skw_Bmp8(32, 32, icon.px.data(), palette) });
    // The region takes the full 641 x 481 outline, whereas bitmap 141 above uses the 640 x 480
    // shape; the dimensions passed must match the array's row length.
    files.push_back({ "RES/RCDATA", "164.BIN", skw_RegionData(W + 1, H + 1, outline.data()) });
    return files;
}
