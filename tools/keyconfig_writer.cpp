// tools/keyconfig_writer.cpp — the key-configuration set, drawn by code: key caps with their
// labels in our own pixel font, mouse and joystick-button icons and the two check boxes.
#include "tools/keyconfig_writer.h"

#include <cstdio>
#include <cstring>

#include "tools/font_writer.h"
#include "tools/sprite_writer.h"
#include "tools/tpl_writer.h"

// The order here is also the order of the caps on the page, sixteen to a row. These 47 characters
// fill the three rows above y = 48, where the named caps begin, so there is room for just one
// more.
const char kfgw_KeyCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-=[];'`\\,./";

namespace {

// Palette indices, not colours: the first five must keep the order of the colour table in
// kfgw_SampleKeySet. kClear fills each pixel that nothing is drawn on.
constexpr u8 kWhite = 1, kCap = 2, kRim = 3, kGold = 4, kBlack = 5, kClear = 255;

struct Page {
    // Borrowed, not owned: it points into the set's page list, so that list must not grow while
    // drawing goes on.
    Bytes* bytes;
    std::vector<FontGlyph> glyphs;
    void Put(int x, int y, u8 c)
    {
        // Clipping here lets the shapes run over the page's edge without writing outside the
        // buffer.
        if (x >= 0 && x < 256 && y >= 0 && y < 256) (*bytes)[size_t(y * 256 + x)] = c;
    }
    void Fill(int x0, int y0, int w, int h, u8 c)
    {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) Put(x, y, c);
    }
    // A key cap: rim, face and a shadow line at its foot.
    void Cap(int x0, int y0, int w, int h)
    {
        Fill(x0, y0, w, h, kRim);
        // For a cap 16 high the face takes rows 1 to 13, the shadow row 14, and the rim stays
        // visible in row 15.
        Fill(x0 + 1, y0 + 1, w - 2, h - 3, kCap);
        Fill(x0 + 1, y0 + h - 2, w - 2, 1, kBlack);
    }
    // A character of the pixel font at half size (8 x 8).
    void Char(int x0, int y0, char c, u8 ink)
    {
        // Glyph rows are two bytes with the leftmost pixel in the lowest bit; taking every second
        // row and column halves the size. A character without a glyph draws nothing.
        for (const FontGlyph& g : glyphs)
            if (g.code == u16(u8(c)))
                for (int y = 0; y < 16; y += 2)
                    for (int x = 0; x < 16; x += 2)
                        if (g.bits[2 * y + x / 8] & (1 << (x % 8))) Put(x0 + x / 2, y0 + y / 2, ink);
    }
    void Label(int x0, int y0, int w, const char* text)
    {
        int n = int(std::strlen(text));
        // Letters advance by 7 pixels and are centred: three letters on a 32-pixel cap start at 5,
        // 12 and 19.
        for (int i = 0; i < n; i++) Char(x0 + (w - 7 * n) / 2 + 7 * i, y0 + 4, text[i], kWhite);
    }
};

// The caps of the named keys say what they are in three or four letters.
struct NamedCap {
    const char* name;
    const char* label;
    const char* german;
};
// Eight caps go in a row from y = 48, so these 36 end at y = 127; more than 48 would run into the
// mouse icons at y = 144.
const NamedCap kNamedCaps[] = {
    { "CTRL", "CTL", "STG" },        { "ALT", "ALT", "ALT" },          { "ALTGR", "AGR", "AGR" },
    { "SHIFT_LEFT", "SHL", "UML" },  { "SHIFT_RIGHT", "SHR", "UMR" },  { "SHIFT_LOCK", "CAP", "FST" },
    { "TABULATOR", "TAB", "TAB" },   { "RETURN", "RET", "EIN" },       { "ENTER", "ENT", "ENT" },
    { "BACKSPACE", "BSP", "RUE" },   { "SPACE", "SPC", "LER" },        { "INS", "INS", "EFG" },
    { "DEL", "DEL", "ENF" },         { "END", "END", "END" },          { "HOME", "HOM", "PS1" },
    { "PAGE_UP", "PGU", "BLU" },     { "PAGE_DOWN", "PGD", "BLD" },    { "NUMERIC0", "N0", "N0" },
    { "NUMERIC1", "N1", "N1" },      { "NUMERIC2", "N2", "N2" },       { "NUMERIC3", "N3", "N3" },
    { "NUMERIC4", "N4", "N4" },      { "NUMERIC5", "N5", "N5" },       { "NUMERIC6", "N6", "N6" },
    { "NUMERIC7", "N7", "N7" },      { "NUMERIC8", "N8", "N8" },       { "NUMERIC9", "N9", "N9" },
    { "NUMERIC", "NUM", "NUM" },     { "MULTIPLY", "N*", "N*" },       { "SUBTRACT", "N-", "N-" },
    { "ADDITION", "N+", "N+" },      { "NUMERIC_DOT", "N.", "N," },    { "DIVIDE", "N/", "N/" },
    { "WINDOW_LEFT", "WIL", "WIL" }, { "WINDOW_RIGHT", "WIR", "WIR" }, { "WINDOW_TASK", "MEN", "MEN" },
};

}   // namespace

// Built apart from the drawing code, so a sprite added or renamed in kfgw_SampleKeySet has to be
// changed here too.
std::vector<std::string> kfgw_SpriteNames()
{
    std::vector<std::string> names;
    for (const char* c = kfgw_KeyCharacters; *c; c++) names.push_back(std::string("BT_") + *c);
    for (const NamedCap& n : kNamedCaps) names.push_back(std::string("BT_") + n.name);
    for (const char* m : { "MOUSE_L", "MOUSE_R", "MOUSE_M" }) names.push_back(m);
    for (int i = 1; i <= 16; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "PADDLE_%02d", i);
        names.push_back(name);
    }
    names.push_back("CHECKBOX1");
    names.push_back("CHECKBOX2");
    return names;
}

TplDesc kfgw_SampleKeySet(bool german)
{
    TplDesc d;
    const u8 colours[][3] = { { 0, 0, 0 },       { 255, 255, 255 }, { 70, 70, 80 },
                              { 170, 170, 180 }, { 240, 200, 40 },  { 0, 0, 0 } };
    for (int i = 0; i < 6; i++)
        for (int c = 0; c < 3; c++) d.palette[3 * i + c] = colours[i][c];
    // Red and blue at full make the unused background stand out.
    d.palette[3 * kClear + 0] = 255, d.palette[3 * kClear + 2] = 255;
    d.pages8.assign(1, Bytes(TPLW_PAGE8, kClear));
    i8 widths[128];
    Page p{ &d.pages8[0], fntw_SampleGlyphs(widths) };

    // The icons lie on the key-configuration page, texture 0 of the set.
    std::vector<SpriteDesc> keys, others;
    int at = 0;
    for (const char* c = kfgw_KeyCharacters; *c; c++, at++) {
        // The seventeenth character, Q, has at = 16 and so starts the second row at x = 0, y = 16.
        int x = 16 * (at % 16), y = 16 * (at / 16);
        p.Cap(x, y, 16, 16);
        p.Char(x + 4, y + 3, *c, kWhite);
        keys.push_back({ std::string("BT_") + *c, spw_Sprite(0, u8(x), u8(y), 16, 16) });
    }
    at = 0;
    for (const NamedCap& n : kNamedCaps) {
        int x = 32 * (at % 8), y = 48 + 16 * (at / 8);
        at++;
        p.Cap(x, y, 32, 16);
        // Label draws 4 rows down, so y - 1 puts the text on the same line as the single
        // characters.
        p.Label(x, y - 1, 32, german ? n.german : n.label);
        keys.push_back({ std::string("BT_") + n.name, spw_Sprite(0, u8(x), u8(y), 32, 16) });
    }
    // Mouse icons: a body with the named button lit.
    const char* mice[3] = { "MOUSE_L", "MOUSE_R", "MOUSE_M" };
    for (int m = 0; m < 3; m++) {
        int x = 16 * m, y = 144;
        p.Fill(x + 3, y + 1, 10, 14, kRim);
        p.Fill(x + 4, y + 7, 8, 7, kCap);
        // The lit part is columns 4 to 6 for left, 9 to 11 for right and 7 to 8 for middle.
        p.Fill(x + (m == 0 ? 4 : m == 1 ? 9 : 7), y + 2, m == 2 ? 2 : 3, 4, kGold);
        others.push_back({ mice[m], spw_Sprite(0, u8(x), u8(y), 16, 16) });
    }
    // Joystick buttons: a round button with its number.
    for (int b = 1; b <= 16; b++) {
        // The offset skips the three mouse icons: button 1 lies at x = 48, and button 14 wraps to
        // x = 0, y = 160.
        int x = 16 * ((b + 2) % 16), y = 144 + 16 * ((b + 2) / 16);
        for (int dy = 0; dy < 16; dy++)
            for (int dx = 0; dx < 16; dx++) {
                // Doubled coordinates put the centre between pixels 7 and 8 without fractions,
                // which keeps the disc symmetric.
                int ex = 2 * dx - 15, ey = 2 * dy - 15;
                if (ex * ex + ey * ey < 15 * 15) p.Put(x + dx, y + dy, ex * ex + ey * ey > 11 * 11 ? kRim : kCap);
            }
        char digits[4];
        std::snprintf(digits, sizeof digits, "%d", b);
        p.Label(x, y - 1, 16, digits);
        char name[16];
        std::snprintf(name, sizeof name, "PADDLE_%02d", b);
        others.push_back({ name, spw_Sprite(0, u8(x), u8(y), 16, 16) });
    }
    // The check boxes: empty, and with a gold mark.
    for (int k = 0; k < 2; k++) {
        // Slots 3 and 4 of this row, just after button 16 at x = 32.
        int x = 16 * (3 + k), y = 160;
        p.Fill(x + 1, y + 1, 14, 14, kRim);
        p.Fill(x + 2, y + 2, 12, 12, kBlack);
        if (k)
            for (int i = 0; i < 8; i++) p.Fill(x + 4 + i, y + 4 + (i < 3 ? 4 + i : 10 - i), 2, 2, kGold);
        others.push_back({ k ? "CHECKBOX2" : "CHECKBOX1", spw_Sprite(0, u8(x), u8(y), 16, 16) });
    }
    d.tail = spw_MenuTail(keys, others, {});
    tplw_AddHighPages(d, kClear);
    return d;
}
