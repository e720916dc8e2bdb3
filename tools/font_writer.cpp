// tools/font_writer.cpp — font files and font-bank records.
#include "tools/font_writer.h"

#include <cstring>

namespace {

// Turns 5 x 8 pixel patterns written as strings into two kinds of font data: a font file of
// doubled one-bit glyphs with a width table, and a bank of font records. For the file, patterns
// are parsed into row masks, accented letters are composed from ASCII shapes, and the results are
// doubled and serialised. For the bank, the digit record points at an 80 x 12 strip drawn from the
// same shapes. Both draw on one table of parsed ASCII shapes, filled on first use. Strip and bank
// are built by separate calls, so the strip must lie at the texture, x and y given for the bank.
struct Design {
    char ch;
    const char* rows;   // 7 or 8 rows of 5 pixels, '1' = ink, separated by spaces
};

// Our own 5 x 8 design; the eighth row holds descenders.
const Design kAscii[] = {
    { '!', "00100 00100 00100 00100 00100 00000 00100" },
    { '"', "01010 01010 00000 00000 00000 00000 00000" },
    { '#', "01010 11111 01010 01010 11111 01010 00000" },
    { '$', "00100 01111 10100 01110 00101 11110 00100" },
    { '%', "11001 11010 00010 00100 01000 01011 10011" },
    { '&', "01100 10010 10100 01000 10101 10010 01101" },
    { '\'', "00100 00100 00000 00000 00000 00000 00000" },
    { '(', "00010 00100 01000 01000 01000 00100 00010" },
    { ')', "01000 00100 00010 00010 00010 00100 01000" },
    { '*', "00000 00100 10101 01110 10101 00100 00000" },
    { '+', "00000 00100 00100 11111 00100 00100 00000" },
    { ',', "00000 00000 00000 00000 00000 00100 00100 01000" },
    { '-', "00000 00000 00000 11111 00000 00000 00000" },
    { '.', "00000 00000 00000 00000 00000 00000 00100" },
    { '/', "00001 00010 00010 00100 01000 01000 10000" },
    { '0', "01110 10011 10101 10101 10101 11001 01110" },
    { '1', "00100 01100 00100 00100 00100 00100 01110" },
    { '2', "01110 10001 00001 00110 01000 10000 11111" },
    { '3', "11110 00001 00001 01110 00001 00001 11110" },
    { '4', "00010 00110 01010 10010 11111 00010 00010" },
    { '5', "11111 10000 11110 00001 00001 10001 01110" },
    { '6', "00110 01000 10000 11110 10001 10001 01110" },
    { '7', "11111 00001 00010 00100 01000 01000 01000" },
    { '8', "01110 10001 10001 01110 10001 10001 01110" },
    { '9', "01110 10001 10001 01111 00001 00010 01100" },
    { ':', "00000 00000 00100 00000 00000 00100 00000" },
    { ';', "00000 00000 00100 00000 00000 00100 00100 01000" },
    { '<', "00010 00100 01000 10000 01000 00100 00010" },
    { '=', "00000 00000 11111 00000 11111 00000 00000" },
    { '>', "01000 00100 00010 00001 00010 00100 01000" },
    { '?', "01110 10001 00001 00010 00100 00000 00100" },
    { '@', "01110 10001 10111 10101 10111 10000 01110" },
    { 'A', "01110 10001 10001 11111 10001 10001 10001" },
    { 'B', "11110 10001 10001 11110 10001 10001 11110" },
    { 'C', "01110 10001 10000 10000 10000 10001 01110" },
    { 'D', "11100 10010 10001 10001 10001 10010 11100" },
    { 'E', "11111 10000 10000 11110 10000 10000 11111" },
    { 'F', "11111 10000 10000 11110 10000 10000 10000" },
    { 'G', "01110 10001 10000 10111 10001 10001 01111" },
    { 'H', "10001 10001 10001 11111 10001 10001 10001" },
    { 'I', "01110 00100 00100 00100 00100 00100 01110" },
    { 'J', "00111 00010 00010 00010 00010 10010 01100" },
    { 'K', "10001 10010 10100 11000 10100 10010 10001" },
    { 'L', "10000 10000 10000 10000 10000 10000 11111" },
    { 'M', "10001 11011 10101 10101 10001 10001 10001" },
    { 'N', "10001 11001 10101 10011 10001 10001 10001" },
    { 'O', "01110 10001 10001 10001 10001 10001 01110" },
    { 'P', "11110 10001 10001 11110 10000 10000 10000" },
    { 'Q', "01110 10001 10001 10001 10101 10010 01101" },
    { 'R', "11110 10001 10001 11110 10100 10010 10001" },
    { 'S', "01111 10000 10000 01110 00001 00001 11110" },
    { 'T', "11111 00100 00100 00100 00100 00100 00100" },
    { 'U', "10001 10001 10001 10001 10001 10001 01110" },
    { 'V', "10001 10001 10001 10001 10001 01010 00100" },
    { 'W', "10001 10001 10001 10101 10101 10101 01010" },
    { 'X', "10001 10001 01010 00100 01010 10001 10001" },
    { 'Y', "10001 10001 01010 00100 00100 00100 00100" },
    { 'Z', "11111 00001 00010 00100 01000 10000 11111" },
    { '[', "01110 01000 01000 01000 01000 01000 01110" },
    { '\\', "10000 01000 01000 00100 00010 00010 00001" },
    { ']', "01110 00010 00010 00010 00010 00010 01110" },
    { '^', "00100 01010 10001 00000 00000 00000 00000" },
    { '_', "00000 00000 00000 00000 00000 00000 11111" },
    { '`', "01000 00100 00000 00000 00000 00000 00000" },
    { 'a', "00000 00000 01110 00001 01111 10001 01111" },
    { 'b', "10000 10000 10110 11001 10001 10001 11110" },
    { 'c', "00000 00000 01110 10000 10000 10001 01110" },
    { 'd', "00001 00001 01101 10011 10001 10001 01111" },
    { 'e', "00000 00000 01110 10001 11111 10000 01110" },
    { 'f', "00110 01001 01000 11100 01000 01000 01000" },
    { 'g', "00000 00000 01111 10001 10001 01111 00001 01110" },
    { 'h', "10000 10000 10110 11001 10001 10001 10001" },
    { 'i', "00100 00000 01100 00100 00100 00100 01110" },
    { 'j', "00010 00000 00110 00010 00010 00010 10010 01100" },
    { 'k', "10000 10000 10010 10100 11000 10100 10010" },
    { 'l', "01100 00100 00100 00100 00100 00100 01110" },
    { 'm', "00000 00000 11010 10101 10101 10101 10001" },
    { 'n', "00000 00000 10110 11001 10001 10001 10001" },
    { 'o', "00000 00000 01110 10001 10001 10001 01110" },
    { 'p', "00000 00000 11110 10001 10001 11110 10000 10000" },
    { 'q', "00000 00000 01111 10001 10001 01111 00001 00001" },
    { 'r', "00000 00000 10110 11001 10000 10000 10000" },
    { 's', "00000 00000 01111 10000 01110 00001 11110" },
    { 't', "01000 01000 11100 01000 01000 01001 00110" },
    { 'u', "00000 00000 10001 10001 10001 10011 01101" },
    { 'v', "00000 00000 10001 10001 10001 01010 00100" },
    { 'w', "00000 00000 10001 10001 10101 10101 01010" },
    { 'x', "00000 00000 10001 01010 00100 01010 10001" },
    { 'y', "00000 00000 10001 10001 10001 01111 00001 01110" },
    { 'z', "00000 00000 11111 00010 00100 01000 11111" },
    { '{', "00010 00100 00100 01000 00100 00100 00010" },
    { '|', "00100 00100 00100 00100 00100 00100 00100" },
    { '}', "01000 00100 00100 00010 00100 00100 01000" },
    { '~', "00000 00000 01000 10101 00010 00000 00000" },
};

// One parsed pattern, a byte per row from the top down; the upper three bits of each byte stay
// clear.
struct Shape {
    u8 rows[8];   // bit 4 = leftmost column
};

// Reads the pattern in one pass: a space moves to the next row, other characters move one column
// right. Rows the string does not give stay blank, so seven-row patterns need no padding. A row
// must not exceed five pixels, because the bit position would drop below zero.
Shape Parse(const char* s)
{
    Shape g{};
    int r = 0, bit = 4;
    for (; *s && r < 8; s++) {
        if (*s == ' ') {
            r++;
            bit = 4;
            continue;
        }
        // The first character of a row sets 0x10, the fifth 0x01; "00110" becomes 0x06.
        if (*s == '1') g.rows[r] |= u8(1 << bit);
        bit--;
    }
    return g;
}

// Looks a character up in the parsed table and gives null where there is no design, which includes
// the space. The pointer leads into static storage shared by later calls, so callers copy the
// shape before changing it.
const Shape* FindAscii(char c)
{
    static Shape shapes[128];
    static bool ready;
    // Tells a character without a design from one whose shape happens to be blank.
    static bool have[128];
    if (!ready) {
        for (const Design& d : kAscii) {
            shapes[u8(d.ch)] = Parse(d.rows);
            have[u8(d.ch)] = true;
        }
        ready = true;
    }
    // The test for c > 0 comes first, so a negative char is never used as an index.
    return (c > 0 && have[u8(c)]) ? &shapes[u8(c)] : nullptr;
}

// Accents replace the top row of their letter.
constexpr u8 GRAVE = 0x08, ACUTE = 0x02, CIRCUMFLEX = 0x0E, TILDE = 0x0B, DIAERESIS = 0x0A, RING = 0x04;

// A letter built from an ASCII shape: the code it stands at, the letter to copy, and the mask for
// its top row.
struct Latin {
    u16 code;
    char base;
    // Zero means no accent: the letter keeps its own top row.
    u8 accent;
};
// The codes here and in kOwn do not overlap. A code added to both would take the shape from kOwn,
// which is searched second.
const Latin kLatin[] = {
    { 0xC0, 'A', GRAVE },      { 0xC1, 'A', ACUTE },      { 0xC2, 'A', CIRCUMFLEX }, { 0xC3, 'A', TILDE },
    { 0xC4, 'A', DIAERESIS },  { 0xC5, 'A', RING },       { 0xC7, 'C', 0 },          { 0xC8, 'E', GRAVE },
    { 0xC9, 'E', ACUTE },      { 0xCA, 'E', CIRCUMFLEX }, { 0xCB, 'E', DIAERESIS },  { 0xCC, 'I', GRAVE },
    { 0xCD, 'I', ACUTE },      { 0xCE, 'I', CIRCUMFLEX }, { 0xCF, 'I', DIAERESIS },  { 0xD0, 'D', 0 },
    { 0xD1, 'N', TILDE },      { 0xD2, 'O', GRAVE },      { 0xD3, 'O', ACUTE },      { 0xD4, 'O', CIRCUMFLEX },
    { 0xD5, 'O', TILDE },      { 0xD6, 'O', DIAERESIS },  { 0xD9, 'U', GRAVE },      { 0xDA, 'U', ACUTE },
    { 0xDB, 'U', CIRCUMFLEX }, { 0xDC, 'U', DIAERESIS },  { 0xDD, 'Y', ACUTE },      { 0xE0, 'a', GRAVE },
    { 0xE1, 'a', ACUTE },      { 0xE2, 'a', CIRCUMFLEX }, { 0xE3, 'a', TILDE },      { 0xE4, 'a', DIAERESIS },
    { 0xE5, 'a', RING },       { 0xE7, 'c', 0 },          { 0xE8, 'e', GRAVE },      { 0xE9, 'e', ACUTE },
    { 0xEA, 'e', CIRCUMFLEX }, { 0xEB, 'e', DIAERESIS },  { 0xEC, 'i', GRAVE },      { 0xED, 'i', ACUTE },
    { 0xEE, 'i', CIRCUMFLEX }, { 0xEF, 'i', DIAERESIS },  { 0xF1, 'n', TILDE },      { 0xF2, 'o', GRAVE },
    { 0xF3, 'o', ACUTE },      { 0xF4, 'o', CIRCUMFLEX }, { 0xF5, 'o', TILDE },      { 0xF6, 'o', DIAERESIS },
    { 0xF9, 'u', GRAVE },      { 0xFA, 'u', ACUTE },      { 0xFB, 'u', CIRCUMFLEX }, { 0xFC, 'u', DIAERESIS },
    { 0xFD, 'y', ACUTE },      { 0xFF, 'y', DIAERESIS },
};

// Signs and letters of their own.
const struct {
    u16 code;
    const char* rows;
} kOwn[] = {
    { 0xA1, "00100 00000 00100 00100 00100 00100 00100" }, { 0xAB, "00000 00000 01001 10010 01001 00000 00000" },
    { 0xB0, "01100 10010 01100 00000 00000 00000 00000" }, { 0xB7, "00000 00000 00000 00100 00000 00000 00000" },
    { 0xBB, "00000 00000 10010 01001 10010 00000 00000" }, { 0xBF, "00100 00000 00100 01000 10000 10001 01110" },
    { 0xC6, "01111 10100 10100 11111 10100 10100 10111" }, { 0xD7, "00000 10001 01010 00100 01010 10001 00000" },
    { 0xD8, "01111 10011 10101 10101 10101 11001 11110" }, { 0xDF, "01100 10010 10010 10110 10001 10001 10110 10000" },
    { 0xE6, "00000 00000 11010 00101 01111 10100 01011" }, { 0xF7, "00000 00100 00000 11111 00000 00100 00000" },
    { 0xF8, "00000 00000 01111 10011 10101 11001 11110" },
};

// The hollow box drawn for codes from 0xA1 up that neither table holds, such as 0xA2.
const char* kBox = "11111 10001 10001 10001 10001 10001 11111";

// Draws a shape at twice its size, moved to the cell's left edge; returns its pixel width.
int Render(const Shape& s, FontGlyph& g)
{
    // The union of the rows shows which columns hold ink. For 'i' these are columns 1 to 3, giving
    // first = 1, last = 3 and a width of 6. A blank shape would end with both at 4 and a width of
    // 2.
    u8 used = 0;
    for (u8 r : s.rows) used |= r;
    int first = 0, last = 4;
    while (first < 4 && !(used & (1 << (4 - first)))) first++;
    while (last > first && !(used & (1 << (4 - last)))) last--;
    std::memset(g.bits, 0, sizeof g.bits);
    // Only columns are trimmed; rows keep their place, so letters stay on a common baseline and
    // descenders hang below it.
    for (int r = 0; r < 8; r++)
        for (int c = first; c <= last; c++) {
            if (!(s.rows[r] & (1 << (4 - c)))) continue;
            for (int dy = 0; dy < 2; dy++)
                for (int dx = 0; dx < 2; dx++) {
                    int px = 2 * (c - first) + dx, py = 2 * r + dy;
                    // Each cell row takes two bytes, and the lowest bit is the leftmost pixel, the
                    // reverse of the order in Shape. Pixel 9 of row 3 lands in byte 7 as 0x02.
                    g.bits[2 * py + px / 8] |= u8(1 << (px % 8));
                }
        }
    return 2 * (last - first + 1);
}

}   // namespace

// Writes the count, then the codes together, then the bitmaps in the same order, so a glyph's
// index finds both its code and its bits. The order of the input is kept.
Bytes fntw_FontFile(const std::vector<FontGlyph>& glyphs, const i8* widths)
{
    Bytes out;
    bw_U32(out, u32(glyphs.size()));
    for (const FontGlyph& g : glyphs) bw_U16(out, g.code);
    for (const FontGlyph& g : glyphs)
        for (u8 b : g.bits) bw_U8(out, b);
    // The width table is optional; with null the file ends after the bitmaps. Otherwise the array
    // must hold 128 entries.
    if (widths)
        for (int i = 0; i < 128; i++) bw_U8(out, u8(widths[i]));
    return out;
}

// Builds the glyphs in ascending code order without duplicates and fills the widths along the way.
// The array needs no preparation by the caller.
std::vector<FontGlyph> fntw_SampleGlyphs(i8 widths[128])
{
    std::vector<FontGlyph> out;
    // The size is spelled out because an array parameter is a pointer, and sizeof would give the
    // pointer's size.
    std::memset(widths, 0, 128);
    // The space has a width but no glyph.
    widths[' '] = 4;
    for (int c = 33; c < 127; c++) {
        const Shape* s = FindAscii(char(c));
        if (!s) continue;
        FontGlyph g{ u16(c), {} };
        // Render returns at most 10 (five columns doubled), which fits an i8.
        widths[c] = i8(Render(*s, g));
        out.push_back(g);
    }
    for (int code = 0xA1; code <= 0xFF; code++) {
        Shape s = Parse(kBox);
        bool found = false;
        for (const Latin& l : kLatin)
            if (l.code == code) {
                // This copies the shape, so the accent, cedilla and bar below do not alter the
                // shared ASCII table. The base letter must have a design, as the pointer is not
                // checked.
                s = *FindAscii(l.base);
                // The accent overwrites the row instead of adding to it: 'i' loses its dot to the
                // accent, and a capital loses its top stroke.
                if (l.accent) s.rows[0] = l.accent;
                // 'C' and 'c' leave the eighth row empty, so the mark goes there.
                if (code == 0xC7 || code == 0xE7) s.rows[7] = 0x06;   // the cedilla
                // On 'D' the fourth row 10001 becomes 11001, a short bar through the stem.
                if (code == 0xD0) s.rows[3] |= 0x18;                  // the bar of the eth
                found = true;
            }
        for (const auto& o : kOwn)
            if (o.code == code) {
                s = Parse(o.rows);
                found = true;
            }
        // The list gets no entry for this code, not even the box.
        if (code == 0xDE) continue;   // drawn as a space that allows no break
        FontGlyph g{ u16(code), {} };
        // The returned width is dropped, since the width table covers only codes below 128.
        Render(found ? s : Parse(kBox), g);
        out.push_back(g);
    }
    return out;
}

Bytes fntw_SampleFontFile()
{
    i8 widths[128];
    std::vector<FontGlyph> glyphs = fntw_SampleGlyphs(widths);
    return fntw_FontFile(glyphs, widths);
}

// Writes a 48-byte head, then the character map and five per-glyph tables. The head is 16 bytes of
// name, four single-byte fields, the glyph count, two zero bytes and the 24 bytes of address
// slots.
Bytes fntw_FontRecord(const FontRecordDesc& d)
{
    Bytes out;
    char name[16] = {};
    // Copying at most 15 characters into a zeroed buffer keeps the terminator; a longer name is
    // cut.
    std::strncpy(name, d.name.c_str(), 15);
    for (char c : name) bw_U8(out, u8(c));
    bw_U8(out, d.pageColumn);
    bw_U8(out, d.pageRow8);
    bw_U8(out, d.clutRow);
    bw_U8(out, d.lineHeight);
    // The length of u sets the glyph count for all five tables. A shorter table is filled up with
    // zeros and a longer one is cut, so the tables stay the same size.
    size_t g = d.u.size();
    bw_U16(out, u16(g));
    bw_U16(out, 0);
    // Six slots of four bytes, as many as the tables that follow: the map and the five arrays.
    bw_Zero(out, 24);   // the six address slots, set by the game
    for (u8 m : d.map) bw_U8(out, m);
    for (const std::vector<u8>* a : { &d.u, &d.v, &d.width, &d.height, &d.yOffset })
        for (size_t i = 0; i < g; i++) bw_U8(out, i < a->size() ? (*a)[i] : 0);
    while (out.size() % 4) bw_U8(out, 0);
    return out;
}

// The bank stores no offsets, so a record's place follows from the sizes before it. The count
// takes four bytes and each record is padded to a multiple of four, so records start on four-byte
// boundaries.
Bytes fntw_Bank(const std::vector<FontRecordDesc>& fonts)
{
    Bytes out;
    bw_U32(out, u32(fonts.size()));
    for (const FontRecordDesc& f : fonts) bw_Append(out, fntw_FontRecord(f));
    return out;
}

// Draws the ten digits side by side, one byte per pixel, each in a cell 8 wide and 12 high. Ink is
// 1 and the ground 0.
std::vector<u8> fntw_DigitPixels()
{
    std::vector<u8> px(80 * 12, 0);
    for (int d = 0; d < 10; d++) {
        const Shape* s = FindAscii(char('0' + d));
        for (int r = 0; r < 7; r++)
            for (int c = 0; c < 5; c++)
                if (s->rows[r] & (1 << (4 - c)))
                    for (int dy = 0; dy < 1 + (r % 2); dy++) px[size_t((r * 3 / 2 + dy + 1) * 80 + d * 8 + c + 1)] = 1;
    }
    return px;
}

// Gives the three text styles first and the digit font last, at index 3. x and y are the top left
// corner of the digit strip within the texture.
std::vector<FontRecordDesc> fntw_SampleMainBank(int texture, int x, int y)
{
    std::vector<FontRecordDesc> bank;
    // The text styles: palette rows and line heights only; each carries the printable ASCII
    // characters so that it counts as a text font.
    const struct {
        const char* name;
        u8 clut;
    } styles[] = { { "DIALOGFONT", 0 }, { "STATUS", 1 }, { "DEBUGFONT", 2 } };
    for (const auto& s : styles) {
        FontRecordDesc f;
        f.name = s.name;
        f.clutRow = s.clut;
        f.lineHeight = 16;
        // The status font's digits are a full cell wide: the menu's attribute values stand in columns.
        const bool status = std::strcmp(s.name, "STATUS") == 0;
        for (int c = 32; c < 127; c++) {
            // The map holds the index into the five tables, so each character must push exactly
            // one entry to each table, in this order. 'A' (65) gets index 33.
            f.map[c] = u8(c - 32);
            const u8 w = status && c >= '0' && c <= '9' ? 16 : 0;
            f.u.push_back(0), f.v.push_back(0), f.width.push_back(w), f.height.push_back(0), f.yOffset.push_back(0);
        }
        bank.push_back(f);
    }
    FontRecordDesc digits;
    digits.name = "SMARTDIGITS";
    // The texture number is split into its low three bits and the multiple of eight below it: 13
    // gives column 5 and row value 8.
    digits.pageColumn = u8(texture & 7);
    digits.pageRow8 = u8(texture & ~7);
    digits.lineHeight = 12;
    for (int d = 0; d < 10; d++) {
        digits.map['0' + d] = u8(d);
        // Positions are stored as bytes, so x may be at most 183 for the last digit, which starts
        // at x + 72. With x = 16, digit 3 starts at 40.
        digits.u.push_back(u8(x + 8 * d));
        digits.v.push_back(u8(y));
        // Width and height match the cells of fntw_DigitPixels, blank margins included; a change
        // to one needs the same change in the other.
        digits.width.push_back(8);
        digits.height.push_back(12);
        digits.yOffset.push_back(0);
    }
    bank.push_back(digits);
    return bank;
}
