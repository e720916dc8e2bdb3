// tests/support/packet_decoder.cpp — the packet table as the packet format gives it, read byte by byte.
#include "tests/support/packet_decoder.h"

#include <cstdio>
#include <cstring>

#include "platform/renderstate.h"

namespace {

// Turns the raw bytes of the render arena into one line of text per packet. A walk starts at an
// arena offset, follows the 32-bit link at the front of each element until it is zero, and passes
// each drawing packet to the formatter, which looks its code up in the table and prints the fields
// listed there. Offsets in the table count from the packet's own first byte. Nothing here writes
// to the arena, so it must still hold the frame when the walk is made.
struct Layout {
    u8 kind;
    const char* name;
    int size;
    const char* fields;   // "xy@16 uv@20 ...": field kind, '@', byte offset
};

const Layout kLayouts[] = {
    { 0x20, "FLAT_TRI", 36, "xy@16 xy@20 xy@24 z@28 z@30 z@32" },
    { 0x24, "FLAT_TEX_TRI", 48, "xy@16 uv@20 clut@22 xy@24 uv@28 page@30 xy@32 uv@36 z@40 z@42 z@44" },
    { 0x28, "FLAT_QUAD", 40, "xy@16 xy@20 xy@24 xy@28 z@32 z@34 z@36 z@38" },
    { 0x2C, "FLAT_TEX_QUAD", 56,
      "xy@16 uv@20 clut@22 xy@24 uv@28 page@30 xy@32 uv@36 xy@40 uv@44 z@48 z@50 z@52 z@54" },
    { 0x30, "GOURAUD_TRI", 44, "xy@16 rgb@20 xy@24 rgb@28 xy@32 z@36 z@38 z@40" },
    { 0x34, "GOURAUD_TEX_TRI", 60,
      "xy@16 uv@20 clut@22 rgb@24 xy@28 uv@32 page@34 rgb@36 xy@40 uv@44 z@48 z@50 z@52 va@54 va@56 va@58" },
    { 0x38, "GOURAUD_QUAD", 52, "xy@16 rgb@20 xy@24 rgb@28 xy@32 rgb@36 xy@40 z@44 z@46 z@48 z@50" },
    { 0x3C, "GOURAUD_TEX_QUAD", 76,
      "xy@16 uv@20 clut@22 rgb@24 xy@28 uv@32 page@34 rgb@36 xy@40 uv@44 rgb@48 xy@52 uv@56 z@60 z@62 z@64 z@66 va@68 "
      "va@70 va@72 va@74" },
    { 0x40, "LINE", 28, "xy@16 xy@20 z@24 z@26" },
    { 0x50, "GOURAUD_LINE", 32, "xy@16 rgb@20 xy@24 z@28 z@30" },
    { 0x60, "RECT", 24, "xy@16 wh@20" },
    { 0x64, "SPRITE", 28, "xy@16 uv@20 clut@22 wh@24" },
    { 0x68, "DOT", 20, "xy@16" },
    { 0x74, "SPRITE8", 24, "xy@16 uv@20 clut@22" },
    { 0x80, "DRAWMODE", 20, "page@16" },
    { 0x84, "DRAWAREA", 40, "area@16" },
};

// The low two bits of a code do not choose a layout, so 0x2E finds the 0x2C row; 0x48 has no row
// and gives null.
const Layout* Find(u8 code)
{
    for (const Layout& l : kLayouts)
        if (l.kind == (code & 0xFC)) return &l;
    return nullptr;
}

const u8* Base() { return reinterpret_cast<const u8*>(&gRenderArena); }

// Puts the low byte first, whatever the alignment of the offset: bytes 34 12 give 0x1234.
u16 U16(const u8* b, int at) { return u16(b[at] | b[at + 1] << 8); }
i16 I16(const u8* b, int at) { return i16(U16(b, at)); }
u32 U32(const u8* b, int at) { return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24; }

std::string Packet(const u8* b, int bucket)
{
    char buf[128];
    const Layout* l = Find(b[15]);
    snprintf(buf, sizeof buf, "%d %s code=0x%02X flags=0x%02X alpha=%d rgb=%d,%d,%d", bucket, l ? l->name : "?", b[15],
             b[7], b[6], b[12], b[13], b[14]);
    std::string line = buf;
    if (!l) return line;
    const char* f = l->fields;
    // The packet's first colour, at bytes 12 to 14, is already in the head of the line, so the
    // later ones count from 1.
    int rgbIndex = 1;
    while (*f) {
        char kind[8] = {};
        int at = 0, used = 0;
        // The %n is not counted in the result, so 2 means that both kind and offset were read; for
        // "xy@16" used becomes 5, the step to the next field.
        if (sscanf(f, "%7[a-z]@%d%n", kind, &at, &used) != 2) break;
        f += used;
        while (*f == ' ') f++;
        std::string k = kind;
        // A page word of 0x0620 prints 3/1: the bits from 9 up, then bits 5 and 6. A depth or
        // alpha word whose flag is clear empties buf, or the field before it would be added twice.
        if (k == "xy")
            snprintf(buf, sizeof buf, " xy=(%d,%d)", I16(b, at), I16(b, at + 2));
        else if (k == "uv")
            snprintf(buf, sizeof buf, " uv=(%d,%d)", b[at], b[at + 1]);
        else if (k == "clut")
            snprintf(buf, sizeof buf, " clut=%d", U16(b, at));
        else if (k == "rgb")
            snprintf(buf, sizeof buf, " rgb%d=%d,%d,%d", rgbIndex++, b[at], b[at + 1], b[at + 2]);
        else if (k == "page")
            snprintf(buf, sizeof buf, " page=%d/%d", U16(b, at) >> 9, (U16(b, at) >> 5) & 3);
        else if (k == "wh")
            snprintf(buf, sizeof buf, " wh=%dx%d", I16(b, at), I16(b, at + 2));
        else if (k == "area")
            snprintf(buf, sizeof buf, " area=%u,%u,%u,%u,%u,%u", U32(b, at), U32(b, at + 4), U32(b, at + 8),
                     U32(b, at + 12), U32(b, at + 16), U32(b, at + 20));
        else if (k == "z" && (b[7] & 0x04))
            snprintf(buf, sizeof buf, " z=%d", U16(b, at));
        else if (k == "va" && (b[7] & 0x10))
            snprintf(buf, sizeof buf, " va=%d", U16(b, at));
        else
            buf[0] = 0;
        line += buf;
    }
    return line;
}

}   // namespace

int pkd_PacketSize(u8 code)
{
    const Layout* l = Find(code);
    return l ? l->size : 0;
}

std::vector<std::string> pkd_DecodeChain(u32 link)
{
    std::vector<std::string> lines;
    int bucket = -1;
    size_t guard = 0;
    while (link) {
        // The count ends a chain that links back into itself; the lines read until then are kept.
        if (link + 16 > sizeof(RenderArena) || ++guard > 100000) {
            lines.push_back("BAD LINK");
            break;
        }
        const u8* b = Base() + link;
        // A zero code marks a bucket's head, not a packet: its number goes to the packets after
        // it, until the next head. Packets met before any head print -1.
        if (b[15] == 0)
            bucket = U16(b, 4);
        else
            lines.push_back(Packet(b, bucket));
        link = U32(b, 0);
    }
    return lines;
}

std::vector<std::string> pkd_DecodeBuckets()
{
    // The walk takes an arena offset, so the bucket's address is turned into its distance from the
    // arena's base.
    const u8* head = reinterpret_cast<const u8*>(&gDepthBuckets[DEPTH_BUCKET_COUNT - 1]);
    return pkd_DecodeChain(u32(head - Base()));
}
