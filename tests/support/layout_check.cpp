// tests/support/layout_check.cpp — the frame's text and panels as the packet decoder reads them.
#include "tests/support/layout_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/anim.h"
#include "render/texture.h"
#include "shell/app.h"
#include "shell/mainloop.h"
#include "tests/support/packet_decoder.h"
#include "ui/font.h"
#include "ui/menu.h"
#include "ui/options.h"
#include "ui/textbox.h"

namespace {

// Sorts the decoded packets of the current frame into glyphs, panels, frame pieces and other
// sprites, then checks their geometry and words each finding as a line of text. ReadFrame runs
// once per check, and the checks append to one shared list; screen size, modes and text boxes come
// from the program's globals. A lower bucket is nearer to the viewer. Right and bottom edges are
// exclusive for a point, while a box ending exactly on them still counts as held. tst_CheckLayout
// does nothing while something slides, since positions in motion prove nothing.
struct Box {
    int x, y, w, h;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool Holds(const Box& b) const { return b.x >= x && b.y >= y && b.right() <= right() && b.bottom() <= bottom(); }
    bool HoldsPoint(int px, int py) const { return px >= x && py >= y && px < right() && py < bottom(); }
};

struct Glyph {
    Box at;
    int bucket;
    char16_t ch;
};

struct Piece {
    Box at;
    int bucket;
    int kind;   // position in the frame set
};

struct Frame {
    std::vector<Glyph> glyphs;
    std::vector<Box> panels;      // dark semi-transparent rectangles
    std::vector<Piece> pieces;    // text-box frame pieces
    std::vector<Piece> sprites;   // every other sprite (kind unused)
    int dimmed = -1;              // the nearest bucket of a dark rectangle over the whole screen
};

// Reads the two numbers after the first occurrence of key: "wh=" with 'x' turns "wh=16x24" into 16
// and 24. On false, a may already be overwritten, so callers use the values only after true.
bool Field(const std::string& line, const char* key, int* a, int* b, char sep)
{
    size_t at = line.find(key);
    if (at == std::string::npos) return false;
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%d%c%%d", sep);
    return std::sscanf(line.c_str() + at + std::strlen(key), fmt, a, b) == 2;
}

// Recognises a piece by its texture rectangle alone, over all frame sets, and gives the index of
// the first match or -1. Unset pieces are null and skipped.
int FramePiece(int u, int v, int w, int h)
{
    for (const FrameSet& set : gDlg.frames)
        for (int k = 0; k < FRAME_PIECES; k++) {
            const Sprite* s = set.pieces[k];
            if (s && s->u == u && s->v == v && s->width == w && s->height == h) return k;
        }
    return -1;
}

Frame ReadFrame()
{
    Frame f;
    std::vector<Box> tails;
    // Both hold from one DRAWMODE line to the next and decide how the sprites and rectangles in
    // between are read, so the lines must be taken in the decoder's order.
    int page = -1, blend = 0;
    for (const std::string& line : pkd_DecodeBuckets()) {
        int bucket = 0;
        char name[24] = {};
        // The width 23 leaves room for the closing zero in name; a line without a bucket and a
        // name is passed over.
        if (std::sscanf(line.c_str(), "%d %23s", &bucket, name) != 2) continue;
        int a, b, x, y, w, h, u, v;
        int r = 0, g = 0, bl = 0;
        if (size_t at = line.find("rgb="); at != std::string::npos)
            std::sscanf(line.c_str() + at + 4, "%d,%d,%d", &r, &g, &bl);
        if (std::strcmp(name, "DRAWMODE") == 0) {
            if (Field(line, "page=", &a, &b, '/')) page = a, blend = b;
            continue;
        }
        if (std::strcmp(name, "GOURAUD_QUAD") == 0 && line.find("code=0x3A") != std::string::npos) {
            // A backdrop's fading tail: it widens the panel it continues.
            int x1, y1, x3, y3;
            // The first and the last vertex are taken as opposite corners. With (300,40) and
            // (364,100), in either order, the tail becomes x 300, y 40, 64 wide and 60 high.
            if (!Field(line, "xy=(", &x, &y, ',') || !Field(line.substr(line.rfind("xy=(")), "xy=(", &x3, &y3, ','))
                continue;
            x1 = std::min(x, x3), y1 = std::min(y, y3);
            tails.push_back({ x1, y1, std::max(x, x3) - x1, std::max(y, y3) - y1 });
            continue;
        }
        if (!Field(line, "xy=(", &x, &y, ',') || !Field(line, "wh=", &w, &h, 'x')) continue;
        if (std::strcmp(name, "RECT") == 0) {
            // The see-through grey or black panels behind boxes, lists and notices (not the highlights,
            // the flashes, nor the letterbox bars across the whole width).
            // An added rectangle is a flash fading out, however grey (a storm's lightning), never a panel.
            const bool semiGrey =
                line.find("code=0x62") != std::string::npos && r == g && g == bl && r <= 128 && blend != 1;
            // A strip over the whole width counts as a bar only while it is lower than the screen;
            // a full-screen grey rectangle stays a panel.
            const bool bar = x <= 0 && x + w >= int(gScreenWidth) && h < int(gScreenHeight);
            if (semiGrey && !bar && w >= 64 && h >= 24) f.panels.push_back({ x, y, w, h });
            // Needs no equal components, only dark ones, and keeps the lowest bucket, so that text
            // behind the nearest veil is excused in HiddenText.
            if (line.find("code=0x62") != std::string::npos && r <= 64 && g <= 64 && bl <= 64 && x <= 0 && y <= 0 &&
                x + w >= int(gScreenWidth) && y + h >= int(gScreenHeight))
                f.dimmed = f.dimmed < 0 ? bucket : std::min(f.dimmed, bucket);
            continue;
        }
        if (std::strcmp(name, "SPRITE") != 0 || !Field(line, "uv=(", &u, &v, ',')) continue;
        if (page == int(gGlyphPage)) {
            if (r == 0 && g == 0 && bl == 0) continue;   // shadows and outlines
            // The page is read as 16x16 cells, 16 to a row: u=40, v=35 gives 2 * 16 + 2 = cell 34.
            // The character is looked up in the cache as it stands now, so the check must run
            // before the cell is reused for another one.
            const int cell = v / 16 * 16 + u / 16;
            f.glyphs.push_back({ { x, y, w, h }, bucket, char16_t(gAsianFont.cache[cell][0]) });
        } else if (blend == 1 && r == 0 && g == 0 && bl == 0) {
            continue;   // an additive copy that adds nothing (an icon's brightening at grey 128)
        } else if (int k = FramePiece(u, v, w, h); k >= 0) {
            f.pieces.push_back({ { x, y, w, h }, bucket, k });
        } else {
            f.sprites.push_back({ { x, y, w, h }, bucket, -1 });
        }
    }
    // Joined only after all lines are read, as a tail may come before its panel. A panel at x 20,
    // 200 wide, with a 40 wide tail at x 220 of the same top and height becomes 240 wide.
    for (const Box& t : tails)
        for (Box& p : f.panels)
            if (p.right() == t.x && p.y == t.y && p.h == t.h) p.w += t.w;
    return f;
}

// For messages only: everything outside ASCII becomes a question mark.
std::string Utf8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += c < 128 ? char(c) : '?';
    return out;
}

// Glyphs in reading order, joined into runs of one line: same bucket and baseline, at most a
// wide space apart.
std::vector<std::vector<Glyph>> Runs(std::vector<Glyph> glyphs)
{
    // The glyphs came by value, so sorting leaves the caller's list alone. Bucket goes first,
    // which keeps text of different depths on the same line apart.
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) {
        return a.bucket != b.bucket ? a.bucket < b.bucket : a.at.y != b.at.y ? a.at.y < b.at.y : a.at.x < b.at.x;
    });
    std::vector<std::vector<Glyph>> runs;
    for (const Glyph& g : glyphs) {
        if (!runs.empty()) {
            const Glyph& last = runs.back().back();
            // The gap counts from the last glyph's right edge: after one at x 100, 16 wide, a
            // glyph up to x 140 still joins. Overlapping glyphs join too.
            if (last.bucket == g.bucket && last.at.y == g.at.y && g.at.x <= last.at.right() + 24) {
                runs.back().push_back(g);
                continue;
            }
        }
        runs.push_back({ g });
    }
    return runs;
}

std::u16string Text(const std::vector<Glyph>& run)
{
    std::u16string s;
    for (const Glyph& g : run) s += g.ch;
    return s;
}

// Shared by all checks. Each message is copied into the list before the next one is written, and
// longer ones are cut at 255 characters.
char Buf[256];

// Looks at each pair of glyphs once and stops at the first finding, so a frame yields at most one
// message of this kind.
void Overprints(const Frame& f, std::vector<std::string>& faults)
{
    const std::vector<Glyph>& gs = f.glyphs;
    for (size_t i = 0; i < gs.size(); i++)
        for (size_t j = i + 1; j < gs.size(); j++) {
            const Box &a = gs[i].at, &b = gs[j].at;
            if (a.x == b.x && a.y == b.y && gs[i].ch == gs[j].ch) continue;   // a brightening copy
            // Width of the shared strip, zero or less when the glyphs are apart: 100..116 and
            // 110..126 share 6. Up to 2 pixels across or 4 down are allowed.
            const int ox = std::min(a.right(), b.right()) - std::max(a.x, b.x);
            const int oy = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
            if (ox <= 2 || oy <= 4) continue;
            // Name both lines of text.
            std::u16string ta, tb;
            for (const auto& run : Runs(gs)) {
                const Box& first = run.front().at;
                if (first.y == a.y && a.x >= first.x && a.x <= run.back().at.x) ta = Text(run);
                if (first.y == b.y && b.x >= first.x && b.x <= run.back().at.x) tb = Text(run);
            }
            std::snprintf(Buf, sizeof Buf, "text over text at (%d,%d): \"%s\" and \"%s\"", b.x, b.y, Utf8(ta).c_str(),
                          Utf8(tb).c_str());
            faults.push_back(Buf);
            return;
        }
}

// A sprite drawn after a glyph (a nearer bucket) that covers part of it hides it; text that a
// dark veil over the whole screen dims (under a question box) is meant to lie behind.
void HiddenText(const Frame& f, std::vector<std::string>& faults)
{
    for (const auto& run : Runs(f.glyphs))
        for (const Glyph& g : run) {
            if (f.dimmed >= 0 && g.bucket > f.dimmed) continue;
            const Piece* over = nullptr;
            for (const Piece& s : f.sprites) {
                const int ox = std::min(g.at.right(), s.at.right()) - std::max(g.at.x, s.at.x);
                const int oy = std::min(g.at.bottom(), s.at.bottom()) - std::max(g.at.y, s.at.y);
                // The same allowance as in Overprints. The last covering sprite found is the one
                // named, and the run is reported once, at its first covered glyph.
                if (s.bucket < g.bucket && ox > 2 && oy > 4) over = &s;
            }
            if (!over) continue;
            std::snprintf(Buf, sizeof Buf, "text hidden by a sprite (%d,%d %dx%d, bucket %d) at (%d,%d): \"%s\"",
                          over->at.x, over->at.y, over->at.w, over->at.h, over->bucket, g.at.x, g.at.y,
                          Utf8(Text(run)).c_str());
            faults.push_back(Buf);
            break;
        }
}

// The smallest panel that holds a point, or null.
const Box* PanelAt(const Frame& f, int x, int y)
{
    const Box* best = nullptr;
    for (const Box& p : f.panels)
        if (p.HoldsPoint(x, y) && (!best || p.w * p.h < best->w * best->h)) best = &p;
    return best;
}

// One panel must hold the whole box; two neighbours that cover it only together do not count.
bool InSomePanel(const Frame& f, const Box& b)
{
    for (const Box& p : f.panels)
        if (p.Holds(b)) return true;
    return false;
}

void TextInPanels(const Frame& f, std::vector<std::string>& faults)
{
    // While the options or the key configuration are open, all their text belongs on their panel.
    const bool ownScreen = (gGameMode & mode_KEYCONFIG) || ((gGameMode & mode_OPTIONS) && gOptPanel.slide == 1536);
    for (const auto& run : Runs(f.glyphs)) {
        for (const Glyph& g : run) {
            const Box* p = PanelAt(f, g.at.x + g.at.w / 2, g.at.y + g.at.h / 2);
            // The glyph's centre decides: inside a panel, the whole glyph must fit into some
            // panel, not necessarily the same one; outside all panels, it is a fault only on the
            // screens above.
            if (p ? InSomePanel(f, g.at) : !ownScreen) continue;
            std::snprintf(Buf, sizeof Buf, "text outside its panel at (%d,%d): \"%s\"", g.at.x, g.at.y,
                          Utf8(Text(run)).c_str());
            faults.push_back(Buf);
            break;
        }
    }
}

// Frames are the pieces of one bucket that touch each other; a frame with a bottom row must hold
// the panel drawn behind it (a label box's panel reaches down over the box it names).
void PanelsInFrames(const Frame& f, std::vector<std::string>& faults)
{
    // Group -1 means not yet reached. Each ungrouped piece starts a new group.
    std::vector<int> group(f.pieces.size(), -1);
    int groups = 0;
    for (size_t i = 0; i < f.pieces.size(); i++) {
        if (group[i] >= 0) continue;
        group[i] = groups;
        // Sweeps all pieces again until a pass adds none, because a piece may touch the group only
        // through one added later. The tests include equality, so a piece ending at x 24 joins one
        // beginning there.
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t j = 0; j < f.pieces.size(); j++) {
                if (group[j] >= 0) continue;
                for (size_t k = 0; k < f.pieces.size(); k++) {
                    if (group[k] != groups || f.pieces[k].bucket != f.pieces[j].bucket) continue;
                    const Box &a = f.pieces[k].at, &b = f.pieces[j].at;
                    if (a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom()) {
                        group[j] = groups, grew = true;
                        break;
                    }
                }
            }
        }
        groups++;
    }
    for (int gi = 0; gi < groups; gi++) {
        // Starts inside out so that the first piece sets all edges. Pieces at x 8 and x 24, each
        // 16 wide, give r = 40 and a width of 32.
        Box outer{ 1 << 20, 1 << 20, 0, 0 };
        int r = -(1 << 20), b = -(1 << 20);
        bool bottomRow = false;
        for (size_t i = 0; i < f.pieces.size(); i++) {
            if (group[i] != gi) continue;
            const Box& p = f.pieces[i].at;
            outer.x = std::min(outer.x, p.x), outer.y = std::min(outer.y, p.y);
            r = std::max(r, p.right()), b = std::max(b, p.bottom());
            // Kind 7 is what marks a bottom row; groups without it are not checked.
            bottomRow |= f.pieces[i].kind == 7;
        }
        outer.w = r - outer.x, outer.h = b - outer.y;
        if (!bottomRow) continue;
        for (const Box& p : f.panels) {
            // A panel belongs to the frame when it covers the frame's centre; others are left
            // alone.
            if (!p.HoldsPoint(outer.x + outer.w / 2, outer.y + outer.h / 2) || outer.Holds(p)) continue;
            std::snprintf(Buf, sizeof Buf, "panel (%d,%d %dx%d) outside its frame (%d,%d %dx%d)", p.x, p.y, p.w, p.h,
                          outer.x, outer.y, outer.w, outer.h);
            faults.push_back(Buf);
        }
    }
}

void PanelsOnScreen(const Frame& f, std::vector<std::string>& faults)
{
    // A panel may end exactly on the screen's edge.
    const Box screen{ 0, 0, int(gScreenWidth), int(gScreenHeight) };
    for (const Box& p : f.panels) {
        if (screen.Holds(p)) continue;
        std::snprintf(Buf, sizeof Buf, "panel (%d,%d %dx%d) off the screen", p.x, p.y, p.w, p.h);
        faults.push_back(Buf);
    }
}

// Zero stands for the end of the text, as BoxLines passes it.
bool Separator(char16_t c) { return c == 0 || c == ' ' || c == 10 || c == 13 || c == '@' || c == '[' || c == ']'; }

// The lines of each settled text box against its text: a line ends where a word ends, and
// begins at the box's left text edge.
void BoxLines(const Frame& f, std::vector<std::string>& faults)
{
    for (const TextBox& box : gDlg.boxes) {
        if (!(box.flags & tbf_INUSE) || (box.flags & tbf_CLOSING) || !box.text || !box.lines || !box.font) continue;
        // A box still sliding in is skipped, unless it is one that does not slide.
        if (box.slide < 1024 && !(box.flags & tbf_NOSLIDE)) continue;
        if (!(box.flags & (tbf_ENDED | tbf_PAGESTOP))) continue;   // still typing its page
        const int left = box.x + box.leftMargin;
        const int top = box.drawY + box.topMargin;
        std::vector<Glyph> mine;
        // Picks the box's glyphs by bucket and area, as packets do not name their box. The first
        // line lies one pixel below top, hence the strict comparison.
        for (const Glyph& g : f.glyphs)
            if (g.bucket == 25 && g.at.x >= box.x && g.at.x < box.x + box.leftMargin + box.innerWidth + 16 &&
                g.at.y > top && g.at.y <= top + box.visibleLines * box.font->lineHeight)
                mine.push_back(g);
        // pageStart counts sixteenths of a character: 160 means the page begins at character 10.
        size_t at = size_t(box.pageStart / 16);
        const std::u16string text(box.text);
        for (const auto& run : Runs(mine)) {
            // Find the run's characters in the text, spaces left out.
            size_t i = at, k = 0, first = std::u16string::npos;
            while (i < text.size() && k < run.size()) {
                if (text[i] == run[k].ch) {
                    if (k == 0) first = i;
                    k++;
                } else if (k > 0 && text[i] != ' ') {
                    // Going back to first, with the i++ below, resumes one character after the
                    // failed start. For the run "ab" in "aab", the match at 0 breaks at 1, starts
                    // again at 1 and ends with i = 3.
                    k = 0, i = first;   // a false start
                }
                i++;
            }
            if (k < run.size()) break;   // not this box's text
            // The next run is searched from here, so a repeated word is not found in an earlier
            // line. This relies on Runs giving the lines from top to bottom.
            at = i;
            // Beside a portrait the first four lines are shifted. With a line height of 16,
            // offsets 0 to 48 are indented and 64 is not; a portrait 48 wide gives 54.
            const int indent =
                (box.flags & tbf_PORTRAIT) && gDlg.portrait && run.front().at.y - top - 1 < 4 * box.font->lineHeight
                    ? 6 + gDlg.portrait->width
                    : 0;
            if (run.front().at.x > left + indent + 2) {
                std::snprintf(Buf, sizeof Buf, "line begins right of its box's text edge (%d > %d): \"%s\"",
                              run.front().at.x, left + indent, Utf8(Text(run)).c_str());
                faults.push_back(Buf);
            }
            // i stands just after the run's last character, so this is what the line break
            // follows; a drawn hyphen makes a break inside a word acceptable.
            const char16_t next = i < text.size() ? text[i] : 0;
            if (!Separator(next) && run.back().ch != '-') {
                std::snprintf(Buf, sizeof Buf, "word cut at a line's end: \"%s\" / \"%c...\"", Utf8(Text(run)).c_str(),
                              next < 128 ? char(next) : '?');
                faults.push_back(Buf);
            }
        }
    }
}

}   // namespace

std::vector<std::string> tst_LayoutFaults()
{
    const Frame f = ReadFrame();
    std::vector<std::string> faults;
    Overprints(f, faults);
    HiddenText(f, faults);
    TextInPanels(f, faults);
    PanelsInFrames(f, faults);
    PanelsOnScreen(f, faults);
    BoxLines(f, faults);
    return faults;
}

// Closing boxes count as moving whatever their slide; the options panel and the menu are at rest
// only at 0 or 1536.
bool tst_LayoutSettled()
{
    for (const TextBox& box : gDlg.boxes)
        if ((box.flags & tbf_INUSE) && ((box.flags & tbf_CLOSING) || (box.slide < 1024 && !(box.flags & tbf_NOSLIDE))))
            return false;
    return (gOptPanel.slide == 0 || gOptPanel.slide == 1536) && (gMenuSlide == 0 || gMenuSlide == 1536);
}

void tst_CheckLayout(const char* screen, std::vector<std::string>& faults)
{
    if (!tst_LayoutSettled()) return;
    for (const std::string& fault : tst_LayoutFaults()) {
        std::string line = std::string(screen) + ": " + fault;
        // The screen's name is part of the comparison, so a fault repeated over many frames is
        // kept once per screen.
        if (std::find(faults.begin(), faults.end(), line) == faults.end()) faults.push_back(line);
    }
}
