// tools/screen_writer.cpp — the quest log's, the load/save menu's and the map screen's sample sets,
// drawn by code: low resolution at half the size of high resolution.
#include "tools/screen_writer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/font_writer.h"
#include "tools/sprite_writer.h"

namespace {

// Palette of the three sets; 255 is the magenta colour key.
constexpr u8 kBlack = 0, kWhite = 1, kParchment = 2, kParchmentDark = 3, kBrown = 4, kGreen = 5, kRed = 6, kBlue = 7,
             kGold = 8, kGrey = 9, kStoneDark = 10, kStone = 11, kYellow = 12, kNight = 13, kGrass = 14, kWater = 15,
             kRoof = 16, kPath = 17, kClear = 255;

void SetPalette(TplDesc& d)
{
    const u8 colours[][3] = { { 0, 0, 0 },      { 255, 255, 255 }, { 232, 206, 152 }, { 196, 160, 104 },
                              { 110, 70, 30 },  { 40, 190, 60 },   { 220, 40, 40 },   { 50, 90, 230 },
                              { 240, 196, 40 }, { 150, 150, 150 }, { 40, 44, 60 },    { 70, 78, 100 },
                              { 250, 240, 90 }, { 20, 24, 40 },    { 70, 150, 60 },   { 60, 110, 200 },
                              { 170, 60, 40 },  { 190, 170, 120 } };
    for (size_t i = 0; i < sizeof colours / sizeof colours[0]; i++)
        for (int c = 0; c < 3; c++) d.palette[3 * i + size_t(c)] = colours[i][c];
    d.palette[3 * 255 + 0] = d.palette[3 * 255 + 2] = 255;
}

// Rectangles handed out shelf by shelf over as many pages as they need.
struct Packer {
    TplDesc* desc;
    int page = -1, x = 256, y = 0, shelf = 0;

    void Fill(int p, int x0, int y0, int w, int h, u8 c)
    {
        for (int yy = y0; yy < y0 + h; yy++)
            for (int xx = x0; xx < x0 + w; xx++)
                if (xx >= 0 && xx < 256 && yy >= 0 && yy < 256) desc->pages8[size_t(p)][size_t(yy * 256 + xx)] = c;
    }
    // A w x h place: its sprite record, the texels cleared to the colour key.
    Sprite Place(int w, int h)
    {
        if (x + w > 256) x = 0, y += shelf, shelf = 0;
        if (page < 0 || y + h > 256) {
            desc->pages8.push_back(Bytes(TPLW_PAGE8, kClear));
            page = int(desc->pages8.size()) - 1, x = 0, y = 0, shelf = 0;
        }
        Sprite s = spw_Sprite(page, u8(x), u8(y), u8(w), u8(h));
        x += w;
        if (h > shelf) shelf = h;
        return s;
    }
    void FillIn(const Sprite& s, int x0, int y0, int w, int h, u8 c)
    {
        Fill(s.pageColumn + s.pageRow8, s.u + x0, s.v + y0, w, h, c);
    }
};

// A panel of 16 pieces in four rows (top, two middles, bottom) of a left, two inner and a right
// piece; the pieces of one kind share their texels.
void AddPanel(Packer& pk, std::vector<SpriteDesc>& out, const char* format, int w, int h, u8 base, u8 shade, u8 edge)
{
    Sprite regions[4][3];
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 3; col++) {
            Sprite s = pk.Place(w, h);
            pk.FillIn(s, 0, 0, w, h, base);
            for (int yy = 0; yy < h; yy++)
                for (int xx = 0; xx < w; xx++)
                    if ((xx * 7 + yy * 13 + row * 5) % 23 == 0) pk.FillIn(s, xx, yy, 1, 1, shade);
            int band = h / 4;
            if (row == 0) pk.FillIn(s, 0, 0, w, band, edge);
            if (row == 3) pk.FillIn(s, 0, h - band, w, band, edge);
            if (row == 2) pk.FillIn(s, 0, h / 2, w, 1, shade);
            if (col == 0) pk.FillIn(s, 0, 0, w / 20 + 1, h, edge);
            if (col == 2) pk.FillIn(s, w - w / 20 - 1, 0, w / 20 + 1, h, edge);
            regions[row][col] = s;
        }
    char name[24];
    for (int k = 0; k < 16; k++) {
        std::snprintf(name, sizeof name, format, k + 1);
        int col = k % 4 == 0 ? 0 : k % 4 == 3 ? 2 : 1;
        out.push_back({ name, regions[k / 4][col] });
    }
}

// The load/save menu's sixteen background tiles: a top row of `top` pixels, two middle rows of
// one slot row's height `row`, each with the separator along its top edge, and a bottom row; the
// band above them is two top rows high.
void AddSlotTiles(Packer& pk, std::vector<SpriteDesc>& out, int w, int top, int row, u8 base, u8 shade, u8 edge)
{
    const int heights[4] = { top, row, row, top };
    Sprite regions[4][3];
    for (int r = 0; r < 4; r++)
        for (int col = 0; col < 3; col++) {
            const int h = heights[r];
            Sprite s = pk.Place(w, h);
            pk.FillIn(s, 0, 0, w, h, base);
            for (int yy = 0; yy < h; yy++)
                for (int xx = 0; xx < w; xx++)
                    if ((xx * 7 + yy * 13 + r * 5) % 23 == 0) pk.FillIn(s, xx, yy, 1, 1, shade);
            if (r == 0) pk.FillIn(s, 0, 0, w, h / 4, edge);
            if (r == 3) pk.FillIn(s, 0, h - h / 4, w, h / 4, edge);
            if (r == 1 || r == 2) pk.FillIn(s, 0, 0, w, 1, shade);
            if (col == 0) pk.FillIn(s, 0, 0, w / 20 + 1, h, edge);
            if (col == 2) pk.FillIn(s, w - w / 20 - 1, 0, w / 20 + 1, h, edge);
            regions[r][col] = s;
        }
    char name[24];
    for (int k = 0; k < 16; k++) {
        std::snprintf(name, sizeof name, "LSM_%d", k + 1);
        out.push_back({ name, regions[k / 4][k % 4 == 0 ? 0 : k % 4 == 3 ? 2 : 1] });
    }
}

// A square icon: a frame of `ink` around `fill`.
Sprite AddBox(Packer& pk, int size, u8 fill, u8 ink)
{
    Sprite s = pk.Place(size, size);
    pk.FillIn(s, 0, 0, size, size, ink);
    int b = size / 8 + 1;
    pk.FillIn(s, b, b, size - 2 * b, size - 2 * b, fill);
    return s;
}

// A diamond of the colour with a white core (the crystals).
Sprite AddDiamond(Packer& pk, int size, u8 colour)
{
    Sprite s = pk.Place(size, size);
    for (int yy = 0; yy < size; yy++) {
        int half = yy < size / 2 ? yy + 1 : size - yy;
        pk.FillIn(s, size / 2 - half / 2, yy, half, 1, colour);
    }
    pk.FillIn(s, size / 2 - size / 8, size / 2 - size / 8, size / 4, size / 4, kWhite);
    return s;
}

// Twelve box-frame pieces of `size` texels, the border through their middle.
void AddFrame(Packer& pk, std::vector<SpriteDesc>& out, int size, u8 ink)
{
    const int m = size / 2 - 1, t = 2;
    char name[16];
    for (int k = 0; k < 12; k++) {
        Sprite s = pk.Place(size, size);
        auto across = [&](int from, int to) { pk.FillIn(s, from, m, to - from, t, ink); };
        auto down = [&](int from, int to) { pk.FillIn(s, m, from, t, to - from, ink); };
        switch (k) {
        case 0: across(m, size), down(m, size); break;
        case 4: across(0, m + t), down(m, size); break;
        case 7: across(m, size), down(0, m + t); break;
        case 11: across(0, m + t), down(0, m + t); break;
        case 5:
        case 6: down(0, size); break;
        default: across(0, size); break;
        }
        std::snprintf(name, sizeof name, "T_DIALOG%02d", k + 1);
        out.push_back({ name, s });
    }
}

// The 8 unread bytes and a bank of one menu font (the glyphs come from the glyph page).
Bytes MenuFont(const char* name)
{
    FontRecordDesc f;
    f.name = name;
    f.lineHeight = 19;
    f.map[' '] = 0;
    f.u = { 0 }, f.v = { 0 }, f.width = { 0 }, f.height = { 0 }, f.yOffset = { 0 };
    Bytes rest;
    bw_Zero(rest, 8);
    bw_Append(rest, fntw_Bank({ f }));
    return rest;
}

}   // namespace

TplDesc scw_SampleQuestSet(bool high)
{
    const int s = high ? 2 : 1;
    TplDesc d;
    SetPalette(d);
    Packer pk{ &d };
    std::vector<SpriteDesc> parchment, icons;
    AddPanel(pk, parchment, "QL_%d", 80 * s, 16 * s, kParchment, kParchmentDark, kBrown);
    icons.push_back({ "QL_TODO", AddBox(pk, 10 * s, kParchment, kBrown) });
    Sprite done = AddBox(pk, 10 * s, kParchment, kBrown);
    for (int i = 0; i < 6 * s; i++) pk.FillIn(done, 2 * s + i, 2 * s + (i < 3 * s ? i : 6 * s - i), s, s, kGreen);
    icons.push_back({ "QL_DONE", done });
    d.tail = spw_MenuTail(parchment, icons, MenuFont("QUESTLOG"));
    if (high) tplw_AddHighPages(d, kClear);
    return d;
}

TplDesc scw_SampleLsmSet(bool high)
{
    const int s = high ? 2 : 1;
    TplDesc d;
    SetPalette(d);
    Packer pk{ &d };
    std::vector<SpriteDesc> tiles, icons;
    // Slot rows are 55 / 1000 of the width apart, the first centred at 165 / 1000: the separators
    // fall half way between rows (17 and 35 pixels at 320 and 640 wide).
    AddSlotTiles(pk, tiles, 80 * s, high ? 29 : 15, high ? 35 : 17, kStoneDark, kStone, kNight);
    const struct {
        const char* name;
        u8 colour;
    } operations[] = {
        { "LSM_ICON_LOAD", kGreen }, { "LSM_ICON_SAVE", kBlue }, { "LSM_ICON_DELETE", kRed }, { "LSM_ICON_EXIT", kGrey }
    };
    // Small enough to stand right of their labels, which end at the icons' left.
    for (const auto& op : operations) icons.push_back({ op.name, AddBox(pk, 10 * s, op.colour, kGold) });
    Sprite book = AddBox(pk, 12 * s, kBrown, kBlack);
    pk.FillIn(book, 3 * s, 0, 2 * s, 12 * s, kGold);
    icons.push_back({ "LSM_BOOK_CLOSED", book });
    Sprite log = AddBox(pk, 12 * s, kParchment, kBrown);
    for (int line = 0; line < 3; line++) pk.FillIn(log, 3 * s, (3 + 2 * line) * s, 6 * s, s, kBrown);
    icons.push_back({ "ICON_QUESTLOG", log });
    const struct {
        const char* name;
        u8 colour;
    } crystals[] = { { "ICON_CRYSTAL_GREEN", kGreen },
                     { "ICON_CRYSTAL_YELLOW", kYellow },
                     { "ICON_CRYSTAL_BLUE", kBlue },
                     { "ICON_CRYSTAL_RED", kRed },
                     { "ICON_CRYSTAL_WHITE", kWhite } };
    for (const auto& c : crystals) icons.push_back({ c.name, AddDiamond(pk, 8 * s, c.colour) });
    AddFrame(pk, icons, 16 * s, kGold);
    d.tail = spw_MenuTail(tiles, icons, MenuFont("LSM"));
    if (high) tplw_AddHighPages(d, kClear);
    return d;
}

namespace {

// A frame piece: the border colour with a lighter inner line along the side that faces the map.
Sprite AddBorder(Packer& pk, int w, int h, int innerSide)
{
    Sprite s = pk.Place(w, h);
    pk.FillIn(s, 0, 0, w, h, kBrown);
    for (int yy = 0; yy < h; yy++)
        for (int xx = 0; xx < w; xx++)
            if ((xx * 5 + yy * 3) % 17 == 0) pk.FillIn(s, xx, yy, 1, 1, kParchmentDark);
    switch (innerSide) {
    case 0: pk.FillIn(s, 0, h - 2, w, 2, kGold); break;   // below: the top border
    case 1: pk.FillIn(s, w - 2, 0, 2, h, kGold); break;   // right: the left side
    case 2: pk.FillIn(s, 0, 0, 2, h, kGold); break;       // left: the right side
    case 3: pk.FillIn(s, 0, 0, w, 2, kGold); break;       // above: the bottom
    default: break;
    }
    return s;
}

// The town's picture, 2w x 2h texels from (u0, v0) of its page: fields, the river, the roads and
// the houses round the market in the middle, where the town's cells lie.
void DrawTownPicture(Packer& pk, int p, int u0, int v0, int w2, int h2, int s)
{
    pk.Fill(p, u0, v0, w2, h2, kGrass);
    for (int yy = 0; yy < h2; yy++) pk.Fill(p, u0 + w2 * 3 / 4 + (yy / (8 * s)) % 3 * s, v0 + yy, 10 * s, 1, kWater);
    pk.Fill(p, u0, v0 + h2 / 2 - 2 * s, w2, 4 * s, kPath);
    pk.Fill(p, u0 + w2 / 2 - 2 * s, v0, 4 * s, h2, kPath);
    pk.Fill(p, u0 + w2 / 2 - 12 * s, v0 + h2 / 2 - 12 * s, 24 * s, 24 * s, kPath);
    const int houses[][2] = { { -22, -22 }, { 12, -22 }, { -22, 12 }, { 12, 12 }, { 40, -40 }, { -50, 30 } };
    for (const auto& h : houses) pk.Fill(p, u0 + w2 / 2 + h[0] * s, v0 + h2 / 2 + h[1] * s, 10 * s, 10 * s, kRoof);
    pk.Fill(p, u0 + w2 / 2 - 3 * s, v0 + h2 / 2 - 3 * s, 6 * s, 6 * s, kWater);
    pk.Fill(p, u0 + w2 * 3 / 4 - 6 * s, v0 + 20 * s, 8 * s, 8 * s, kGrey);   // the mill by the river
}

}   // namespace

TplDesc scw_SampleTownMap(bool high) { return scw_SampleMapScreen(high, "DREAMER"); }

TplDesc scw_SampleMapScreen(bool high, const char* key)
{
    const int s = high ? 2 : 1;
    TplDesc d;
    SetPalette(d);
    Packer pk{ &d };
    std::vector<SpriteDesc> frame, places;
    // The picture first, on a page of its own: four quarters of w x h.
    const int w = 64 * s, h = 60 * s;
    Sprite picture = pk.Place(2 * w, 2 * h);
    DrawTownPicture(pk, 0, picture.u, picture.v, 2 * w, 2 * h, s);
    for (int q = 0; q < 4; q++) {
        Sprite quarter = picture;
        quarter.u = u8(picture.u + (q % 2) * w), quarter.v = u8(picture.v + (q / 2) * h);
        quarter.width = u8(w), quarter.height = u8(h);
        frame.push_back({ std::string(key) + "_" + std::to_string(q + 1), quarter });
    }
    pk.x = 256;   // the frame on the next page
    pk.y = 256;
    // The top border: blocks of 3 x 2 and 2 x 2 pieces, 14 across the screen.
    const Sprite wide = AddBorder(pk, 24 * s, 12 * s, -1), wideLow = AddBorder(pk, 24 * s, 12 * s, 0);
    const Sprite narrow = AddBorder(pk, 22 * s, 12 * s, -1), narrowLow = AddBorder(pk, 22 * s, 12 * s, 0);
    const struct {
        int block, columns;
    } blocks[] = { { 1, 3 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 5, 3 } };
    char name[32];
    for (const auto& b : blocks)
        for (int k = 0; k < 2 * b.columns; k++) {
            std::snprintf(name, sizeof name, "MAP_OBEN_%d_%c", b.block, 'A' + k);
            bool low = k >= b.columns;
            frame.push_back({ name, b.columns == 3 ? (low ? wideLow : wide) : (low ? narrowLow : narrow) });
        }
    const Sprite left = AddBorder(pk, 16 * s, 33 * s / 2, 1), right = AddBorder(pk, 16 * s, 33 * s / 2, 2);
    for (int set = 1; set <= 2; set++)
        for (int k = 0; k < 3; k++) {
            std::snprintf(name, sizeof name, "MAP_LINKS_%d_%c", set, 'A' + k);
            frame.push_back({ name, left });
            std::snprintf(name, sizeof name, "MAP_RECHTS_%d_%c", set, 'A' + k);
            frame.push_back({ name, right });
        }
    const Sprite bottom = AddBorder(pk, 16 * s, 24 * s - (high ? 12 : 0), 3);
    for (int set = 1; set <= 2; set++)
        for (int k = 0; k < 3; k++) {
            std::snprintf(name, sizeof name, "MAP_UNTEN_%d_%c", set, 'A' + k);
            frame.push_back({ name, bottom });
        }
    frame.push_back({ "MAP_ECKE_LINKSUNTEN", AddBorder(pk, 16 * s, 24 * s - (high ? 12 : 0), -1) });
    frame.push_back({ "MAP_ECKE_RECHTSUNTEN", AddBorder(pk, 16 * s, 24 * s - (high ? 12 : 0), -1) });
    // The interior: four sets of parchment shades, their four pieces sharing the texels.
    const u8 shades[4][2] = { { kParchment, kParchmentDark },
                              { kParchmentDark, kParchment },
                              { kParchment, kBrown },
                              { kParchmentDark, kBrown } };
    for (int set = 0; set < 4; set++) {
        Sprite tile = pk.Place(24 * s, 25 * s);
        pk.FillIn(tile, 0, 0, 24 * s, 25 * s, shades[set][0]);
        for (int yy = 0; yy < 25 * s; yy += 3)
            for (int xx = (yy * 7) % 5; xx < 24 * s; xx += 5) pk.FillIn(tile, xx, yy, 1, 1, shades[set][1]);
        for (int k = 0; k < 4; k++) {
            std::snprintf(name, sizeof name, "MAP_INNEN_%d_%c", set + 1, 'A' + k);
            frame.push_back({ name, tile });
        }
    }
    // The places: a marker each at its place on the picture.
    const struct {
        const char* name;
        int x, y;
        u8 colour;
    } marks[] = { { "MARKET", 54, 50, kGold }, { "FOUNTAIN", 61, 57, kBlue }, { "MILL", 90, 16, kRed } };
    for (const auto& m : marks) {
        Sprite mark = AddDiamond(pk, 8 * s, m.colour);
        mark.x = i16(m.x * s), mark.y = i16(m.y * s);
        places.push_back({ m.name, mark });
    }
    // The areas: the town in the middle (the hero's cells), the north and south roads (two
    // rectangles), the fields to the west and the river to the east.
    std::vector<MapRect> rects = {
        { 0, 0, 0, i16(40 * s), i16(36 * s), i16(48 * s), i16(48 * s) },
        { 1, 0, 0, i16(52 * s), 0, i16(24 * s), i16(36 * s) },
        { 1, 0, 0, i16(52 * s), i16(84 * s), i16(24 * s), i16(36 * s) },
        { 2, 0, 0, 0, 0, i16(40 * s), i16(120 * s) },
        { 3, 0, 0, i16(88 * s), 0, i16(40 * s), i16(120 * s) },
    };
    d.tail = spw_MenuTail(frame, places, spw_MapAreas({ "MARKET", "ROADS", "FIELDS", "RIVER" }, rects));
    if (high) tplw_AddHighPages(d, kClear);
    return d;
}
