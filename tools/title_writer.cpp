// tools/title_writer.cpp — the title screen's texture set and level blob, drawn and built by code.
#include "tools/title_writer.h"

#include <cmath>
#include <string>

#include "tools/level_writer.h"
#include "tools/sprite_writer.h"
#include "tools/tpl_writer.h"

namespace {

// Palette: 0 black, 1 white, 2 the credits' shadow grey, 3 the words' outline, 4..7 the logo,
// 16..31 the words' gold from top to bottom, 255 magenta (transparent).
constexpr u8 kWhite = 1, kShadow = 2, kOutline = 3, kDeepBlue = 4, kLightBlue = 5, kCream = 6, kQuillInk = 7;
constexpr u8 kGold0 = 16, kGoldSteps = 16, kClear = 255;
constexpr int kCell = 16;
constexpr int kCreditsRow = 128;   // the credits font's first cell row on page 1

struct Page {
    Bytes* px;
    void Put(int x, int y, u8 c)
    {
        if (x >= 0 && x < 256 && y >= 0 && y < 256) (*px)[size_t(y * 256 + x)] = c;
    }
    u8 At(int x, int y) const { return (*px)[size_t(y * 256 + x)]; }
};

struct Glyphs {
    std::vector<FontGlyph> list;
    i8 widths[128];
    Glyphs() { list = fntw_SampleGlyphs(widths); }
    const FontGlyph* Find(char c) const
    {
        for (const FontGlyph& g : list)
            if (g.code == u8(c)) return &g;
        return nullptr;
    }
};

bool Ink(const FontGlyph& g, int x, int y)
{
    return x >= 0 && x < 16 && y >= 0 && y < 16 && (g.bits[2 * y + x / 8] >> (x % 8) & 1);
}

// A title word with its top left at (x0, y0): every glyph pixel a scale x scale block in gold,
// darker towards the bottom, ringed by a one-texel outline. Gives the sprite's width.
int DrawWord(Page& p, const Glyphs& glyphs, const char* word, int x0, int y0, int scale)
{
    int pen = x0 + 1;
    const int height = kCell * scale;
    for (const char* c = word; *c; c++) {
        const FontGlyph* g = glyphs.Find(*c);
        if (!g) continue;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < kCell * scale; x++)
                if (Ink(*g, x / scale, y / scale)) {
                    for (int dy = -1; dy <= 1; dy++)
                        for (int dx = -1; dx <= 1; dx++)
                            if (p.At(pen + x + dx, y0 + 1 + y + dy) == kClear)
                                p.Put(pen + x + dx, y0 + 1 + y + dy, kOutline);
                }
        for (int y = 0; y < height; y++)
            for (int x = 0; x < kCell * scale; x++)
                if (Ink(*g, x / scale, y / scale)) p.Put(pen + x, y0 + 1 + y, u8(kGold0 + y * kGoldSteps / height));
        pen += (glyphs.widths[u8(*c)] + 2) * scale;
    }
    return pen - x0 + 1;
}

// The logo: a blue disc in a light ring with a cream quill laid across it.
void DrawLogo(Page& p, int x0, int y0, int side)
{
    const double r = side / 2.0, cx = x0 + r, cy = y0 + r;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            double dx = x + 0.5 - r, dy = y + 0.5 - r, d = std::sqrt(dx * dx + dy * dy);
            if (d < r) p.Put(x0 + x, y0 + y, d > r * 0.84 ? kLightBlue : kDeepBlue);
        }
    // The feather runs from the lower left to the upper right: t along it, s across it.
    const double ax = cx - r * 0.55, ay = cy + r * 0.55, bx = cx + r * 0.6, by = cy - r * 0.6;
    const double lx = bx - ax, ly = by - ay, length = std::sqrt(lx * lx + ly * ly);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            double px = x0 + x + 0.5 - ax, py = y0 + y + 0.5 - ay;
            double t = (px * lx + py * ly) / (length * length), s = (px * ly - py * lx) / length;
            if (t < 0 || t > 1) continue;
            double half = r * 0.22 * std::sin(3.14159265358979 * (t < 0.25 ? 0.0 : (t - 0.25) / 0.75));
            if (std::fabs(s) < 1.0)
                p.Put(x0 + x, y0 + y, kQuillInk);   // the shaft
            else if (std::fabs(s) < half)
                p.Put(x0 + x, y0 + y, kCream);
        }
}

// One font's glyphs in cells from row y0 of the page; with `shadow` each glyph also gets a grey
// copy one texel to the right and below.
void DrawFontGlyphs(Page& p, const Glyphs& glyphs, int y0, bool shadow)
{
    for (int c = 33; c < 127; c++) {
        const FontGlyph* g = glyphs.Find(char(c));
        if (!g) continue;
        int cx = (c - 32) % 16 * kCell, cy = y0 + (c - 32) / 16 * kCell;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                if (Ink(*g, x, y))
                    p.Put(cx + x, cy + y, kWhite);
                else if (shadow && Ink(*g, x - 1, y - 1))
                    p.Put(cx + x, cy + y, kShadow);
            }
    }
}

FontRecordDesc TitleFont(const char* name, int texture, int y0, const i8* widths)
{
    FontRecordDesc f;
    f.name = name;
    f.pageColumn = u8(texture & 7);
    f.pageRow8 = u8(texture & ~7);
    f.lineHeight = kCell;
    for (int c = 32; c < 127; c++) {
        f.map[c] = u8(c - 32);
        f.u.push_back(u8((c - 32) % 16 * kCell));
        f.v.push_back(u8(y0 + (c - 32) / 16 * kCell));
        f.width.push_back(u8(c == ' ' ? 8 : widths[c] + 2));
        f.height.push_back(u8(c == ' ' ? 0 : kCell));   // a space only moves the pen
        f.yOffset.push_back(0);
    }
    return f;
}

}   // namespace

std::vector<FontRecordDesc> ttlw_TitleFonts(int texture)
{
    Glyphs glyphs;
    return { TitleFont("STARTMENU", texture, 0, glyphs.widths),
             TitleFont("CREDITS", texture, kCreditsRow, glyphs.widths) };
}

TplDesc ttlw_SampleTitleSet(bool high)
{
    TplDesc d;
    const u8 named[][3] = { { 0, 0, 0 },     { 255, 255, 255 }, { 90, 90, 110 },   { 60, 30, 10 },
                            { 20, 40, 110 }, { 120, 170, 240 }, { 245, 235, 200 }, { 40, 30, 30 } };
    for (int i = 0; i < 8; i++)
        for (int c = 0; c < 3; c++) d.palette[3 * i + c] = named[i][c];
    for (int i = 0; i < kGoldSteps; i++) {
        u8* g = &d.palette[3 * (kGold0 + i)];
        g[0] = u8(255 - i * 2), g[1] = u8(230 - i * 8), g[2] = u8(90 - i * 4);
    }
    d.palette[3 * 255 + 0] = 255, d.palette[3 * 255 + 2] = 255;
    d.pages8.assign(2, Bytes(TPLW_PAGE8, kClear));
    Page p0{ &d.pages8[0] }, p1{ &d.pages8[1] };
    Glyphs glyphs;

    const int scale = high ? 3 : 2, wordHeight = kCell * scale + 2;
    int quill = DrawWord(p0, glyphs, "QUILL", 0, 0, scale);
    int haven = DrawWord(p0, glyphs, TTLW_SECOND_WORD, 0, wordHeight, scale);
    const int logo = high ? 96 : 64, logoY = 2 * wordHeight;
    DrawLogo(p0, 0, logoY, logo);
    std::vector<SpriteDesc> sprites = {
        { "QUILL", spw_Sprite(0, 0, 0, u8(quill), u8(wordHeight)) },
        { TTLW_SECOND_WORD, spw_Sprite(0, 0, u8(wordHeight), u8(haven), u8(wordHeight)) },
        { "LOGO", spw_Sprite(0, 0, u8(logoY), u8(logo), u8(logo)) },
    };

    DrawFontGlyphs(p1, glyphs, 0, false);
    DrawFontGlyphs(p1, glyphs, kCreditsRow, true);
    d.tail = spw_LevelTail(sprites, {}, {}, {}, fntw_Bank(ttlw_TitleFonts(1)));
    if (high) tplw_AddHighPages(d, kClear);
    return d;
}

Bytes ttlw_SampleGlobalLevel()
{
    LevelDesc level;
    level.rows = level.columns = 2;
    level.grid.assign(2 * 2 * 2, levw_CellWord(0, 0, 0, 0));
    return levw_Build(level);
}
