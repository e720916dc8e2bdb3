// ui/mapscreen.cpp — the map screen: the framed picture of the map with its explored areas
// uncovered, the hero's blinking arrow and the places found, and the exploring in play.
#include "ui/mapscreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/maths.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "platform/drawlist.h"
#include "render/anim.h"
#include "render/prim.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/landscape.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/font.h"
#include "ui/menu.h"
#include "ui/text.h"
#include "ui/textbox.h"
#include "world/keptmap.h"
#include "world/object.h"

// Keeps a record of the explored parts of a map and draws its picture with just those parts
// uncovered. map_Init looks up the picture's quarters and the places, and must run before a new
// map is shown. In play map_UpdateExplored turns the shown point into a picture position and marks
// the areas there, while map_RevealArea and map_ShowMark set marks by name. map_Update draws the
// frame, the explored parts, the arrow and the places over one another. They meet in gMapMarks:
// words 0 and 1 hold a bit for each area, word 2 a bit for each place.
constexpr int MAP_AREA_BITS = 64;
constexpr int MAP_PLACE_BITS = 32;
constexpr int MAP_PLACES_MAX = MAP_SPRITE_BUFFER / 12;   // no more sprite records fit the buffer
constexpr i32 MAP_HALF_SPAN = 122880;                    // the picture spans 120 cells
constexpr int MAP_FOLLOW_HERO = 100;                     // a cell x from here on: the hero's own cell
constexpr int MAP_BUCKET_FRAME = 20;
constexpr int MAP_BUCKET_AREAS = 19;
constexpr int MAP_BUCKET_PLACES = 17;

// 0 means the screen is about to open. map_Update makes it 1 and raises it to 128, and the pieces,
// picture and places use it as their grey.
u32 gMapScreenState;

namespace {

// Interior tile sets by row and column (set v + 1).
const u8 kInterior[4][6] = { { 1, 0, 2, 1, 0, 2 }, { 0, 2, 1, 2, 0, 1 }, { 1, 0, 1, 2, 2, 0 }, { 2, 1, 2, 1, 0, 2 } };
// The top border's blocks from the left: block number and pieces across.
const struct {
    // A block has two rows of this many pieces, so block 1 needs six sprites. Block 2 stands twice
    // in the border and shares its sprites.
    int block, columns;
} kTopBlocks[] = { { 1, 3 }, { 2, 2 }, { 3, 2 }, { 2, 2 }, { 4, 2 }, { 5, 3 } };

// In reading order: upper left, upper right, lower left, lower right.
Sprite* sQuarters[4];
Sprite* sTop[6][6];   // by block number
Sprite* sLeft[6];
Sprite* sRight[6];
Sprite* sBottom[6];
Sprite* sCornerLeft;
Sprite* sCornerRight;
Sprite* sInner[4][4];
Font* sFont;
int sOrigin[2];
u32 sBlink;
// 0 makes the next map_UpdateExplored test the areas even when the cell has not changed.
int sHaveCell;
i32 sLastCell[2];
int sPlaceCount;
const char* sPlaceNames[MAP_PLACES_MAX];
Sprite* sPlaces[MAP_PLACES_MAX];
const char16_t* sPlaceTexts[MAP_PLACES_MAX];

int QuarterWidth() { return sQuarters[0] ? sQuarters[0]->width : 0; }
int QuarterHeight() { return sQuarters[0] ? sQuarters[0]->height : 0; }

// The record's two cell bytes: the low byte cell x, the next cell z.
int CellX() { return i8(gMapScreen->placement & 0xFF); }
// The cast keeps the sign, so cells before the middle can be named: 0xFF is -1.
int CellZ() { return i8((gMapScreen->placement >> 8) & 0xFF); }

// The point the map shows: the hero's, counted from the level's middle, or the record's cell.
bool ShownPoint(i32* x, i32* z)
{
    // Both ways count from the level's middle. With 64 columns a hero at 70000 gives 70000 - 65536
    // = 4464; cell 1 gives 1024, the centre of the first cell past the middle. On false the
    // outputs are not set.
    if (CellX() >= MAP_FOLLOW_HERO) {
        if (!gHeroObject) return false;
        *x = gHeroObject->pos[0] - gMapColumns * 2048 / 2;
        *z = gHeroObject->pos[2] - gMapRows * 2048 / 2;
    } else {
        *x = CellX() * 2048 - 1024;
        *z = CellZ() * 2048 - 1024;
    }
    return true;
}

// size is that of one quarter, so the picture is 2 * size across: -122880 maps to 0, 0 to size.
// With size 200, v = 61440 gives 300. Points beyond the span are not clamped.
i32 PicturePoint(int size, i32 v) { return i32(i64(size) * 2 * (i64(v) + MAP_HALF_SPAN) / (2 * MAP_HALF_SPAN)); }

// Only the first 64 areas own a bit of the explored mask.
void SetExplored(u32 area)
{
    // Area 37 is bit 5 of word 1. Without the limit area 64 would set bit 0 of word 2, which
    // belongs to a place.
    if (area >= u32(MAP_AREA_BITS)) return;
    gMapMarks[area >> 5] |= 1u << (area & 31);
}

bool Explored(u32 area)
{
    // The area count is tested too, because map_RevealArea without a name also sets bits that
    // belong to no area.
    if (area >= gMapAreaCount || area >= u32(MAP_AREA_BITS)) return false;
    return (gMapMarks[area >> 5] >> (area & 31)) & 1;
}

// Places from 32 on have no bit and do not count as found; the test also keeps the shift within
// the word.
bool Marked(int place) { return place < MAP_PLACE_BITS && ((gMapMarks[2] >> place) & 1); }

bool Inside(const MapRect& r, int x, int y)
{
    // The far edges count as inside, so touching is enough for a place; map_UpdateExplored leaves
    // those edges out.
    return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

void ListPlaces()
{
    sPlaceCount = 0;
    // The first call asks for the count alone, so the arrays are filled only if they are large
    // enough. With too many places the list stays empty.
    int n = anm_GetMapPlaces(nullptr, nullptr);
    if (n <= 0 || n > MAP_PLACES_MAX) return;
    sPlaceCount = anm_GetMapPlaces(sPlaceNames, sPlaces);
    for (int i = 0; i < sPlaceCount; i++) sPlaceTexts[i] = dlg_FindText(sPlaceNames[i]);
}

void FindFrame()
{
    char name[32];
    for (const auto& b : kTopBlocks)
        for (int k = 0; k < 2 * b.columns; k++) {
            // The letters run through the upper row and on into the lower one: block 1 has A to C
            // above and D to F below.
            std::snprintf(name, sizeof name, "MAP_OBEN_%d_%c", b.block, 'A' + k);
            sTop[b.block][k] = anm_FindMapSprite(name);
        }
    for (int k = 0; k < 6; k++) {
        // Six pieces in two groups of three: k = 4 gives group 2, letter B.
        std::snprintf(name, sizeof name, "MAP_LINKS_%d_%c", 1 + k / 3, 'A' + k % 3);
        sLeft[k] = anm_FindMapSprite(name);
        std::snprintf(name, sizeof name, "MAP_RECHTS_%d_%c", 1 + k / 3, 'A' + k % 3);
        sRight[k] = anm_FindMapSprite(name);
        std::snprintf(name, sizeof name, "MAP_UNTEN_%d_%c", 1 + k / 3, 'A' + k % 3);
        sBottom[k] = anm_FindMapSprite(name);
    }
    sCornerLeft = anm_FindMapSprite("MAP_ECKE_LINKSUNTEN");
    sCornerRight = anm_FindMapSprite("MAP_ECKE_RECHTSUNTEN");
    for (int set = 0; set < 4; set++)
        for (int k = 0; k < 4; k++) {
            std::snprintf(name, sizeof name, "MAP_INNEN_%d_%c", set + 1, 'A' + k);
            sInner[set][k] = anm_FindMapSprite(name);
        }
}

// A place counts as found when a corner touches a rectangle of an explored area.
void RefreshMarks()
{
    // Runs at each opening of the screen. Found places are skipped and keep their mark; sprite
    // positions and area rectangles are both in picture pixels.
    for (int i = 0; i < sPlaceCount && i < MAP_PLACE_BITS; i++) {
        if (Marked(i)) continue;
        const Sprite* s = sPlaces[i];
        const int cx[4] = { s->x, s->x + s->width, s->x, s->x + s->width };
        const int cy[4] = { s->y, s->y, s->y + s->height, s->y + s->height };
        for (u32 r = 0; r < gMapRectCount && !Marked(i); r++) {
            if (!Explored(gMapRects[r].area)) continue;
            for (int k = 0; k < 4; k++)
                if (Inside(gMapRects[r], cx[k], cy[k])) gMapMarks[2] |= 1u << i;
        }
    }
}

// A missing piece counts as 0 wide and high, so the next one moves up into its place.
int Size(const Sprite* s, bool height) { return s ? (height ? s->height : s->width) : 0; }

// A frame or interior piece: it covers the screen without the depth test, so no earlier frame's
// depths hide the picture.
void DrawPiece(Sprite* s, int x, int y)
{
    if (!s) return;
    if (Prim* p = inv_DrawSprite(s, x, y, MAP_BUCKET_FRAME, 0)) {
        p->r = p->g = p->b = u8(gMapScreenState);
        p->flags = prf_NODEPTHTEST;
    }
}

void DrawFrame()
{
    int x = 0, topHeight = 0;
    for (const auto& b : kTopBlocks) {
        Sprite** pieces = sTop[b.block];
        int px = x, rowWidth = 0;
        for (int k = 0; k < b.columns; k++) {
            DrawPiece(pieces[k], px, 0);
            px += Size(pieces[k], false);
        }
        rowWidth = px - x;
        // The lower row starts under the block's first piece. The tallest block decides where the
        // sides and the interior begin.
        int below = Size(pieces[0], true);
        px = x;
        for (int k = b.columns; k < 2 * b.columns; k++) {
            DrawPiece(pieces[k], px, below);
            px += Size(pieces[k], false);
        }
        if (below + Size(pieces[b.columns], true) > topHeight) topHeight = below + Size(pieces[b.columns], true);
        x += rowWidth;
    }
    int y = topHeight;
    for (int row = 0; row < 12; row++) {
        Sprite* left = sLeft[row % 6];
        DrawPiece(left, 0, y);
        // Set in from the screen's right edge by the width of the left piece, so both borders are
        // expected to be equally wide.
        DrawPiece(sRight[row % 6], gScreenWidth - Size(left, false), y);
        y += Size(left, true);
    }
    DrawPiece(sCornerLeft, 0, y);
    x = Size(sCornerLeft, false);
    for (int k = 0; k < 18; k++) {
        DrawPiece(sBottom[k % 6], x, y);
        x += Size(sBottom[k % 6], false);
    }
    DrawPiece(sCornerRight, x, y);

    const int x0 = Size(sLeft[0], false), y0 = topHeight;
    // The grid step comes from the first set alone, so the four sets must be of one size to join
    // without gaps.
    const int tw = Size(sInner[0][0], false), th = Size(sInner[0][0], true);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 6; c++) {
            Sprite** set = sInner[kInterior[r][c]];
            int cx = x0 + 2 * tw * c, cy = y0 + 2 * th * r;
            int aw = Size(set[0], false), ah = Size(set[0], true);
            DrawPiece(set[0], cx, cy);
            DrawPiece(set[1], cx + aw, cy);
            DrawPiece(set[2], cx, cy + ah);
            DrawPiece(set[3], cx + aw, cy + ah);
        }
}

// The part (u, v, w, h inside the quarter) of a quarter at (x, y) of the screen.
void DrawQuarterPart(const Sprite* q, int u, int v, int w, int h, int x, int y)
{
    if (!q || u < 0 || v < 0) return;
    // Cuts the part to the quarter's edges. Empty parts are then dropped, so DrawExplored may pass
    // a width of 0, as it does when a rectangle ends exactly on the seam.
    if (w > q->width - u) w = q->width - u;
    if (h > q->height - v) h = q->height - v;
    if (w <= 0 || h <= 0) return;
    // Works on a copy, because the quarter itself is cut again for other rectangles and in later
    // frames.
    Sprite part = *q;
    part.u = u8(q->u + u);
    part.v = u8(q->v + v);
    part.width = u8(w);
    Prim* p = dlg_PushSprite(&part, x, y, h, prm_SPRITE | prm_RAW, MAP_BUCKET_AREAS);
    if (p) p->r = p->g = p->b = u8(gMapScreenState);
    dlg_PushDrawMode(ren_PageWord(dlg_SpritePage(&part), 0), MAP_BUCKET_AREAS);
}

void DrawExplored()
{
    const int w = QuarterWidth(), h = QuarterHeight();
    const int ox = sOrigin[0], oy = sOrigin[1];
    for (u32 i = 0; i < gMapRectCount; i++) {
        const MapRect& r = gMapRects[i];
        if (!Explored(r.area)) continue;
        const int x = r.x, y = r.y, right = r.x + r.width, low = r.y + r.height;
        const int lw = w - x, uh = h - y;   // what the left and upper quarters can show
        // A rectangle across the seams is drawn in up to four parts. With quarters 200 wide, x 180
        // and width 50 take 20 columns from the left quarter and, from the seam on, 30 from the
        // right one.
        if (x < w && y < h)
            DrawQuarterPart(sQuarters[0], x, y, std::min<int>(r.width, lw), std::min<int>(r.height, uh), ox + x,
                            oy + y);
        if (right >= w && y < h) {
            int from = std::max(x, w);
            DrawQuarterPart(sQuarters[1], from - w, y, right - from, std::min<int>(r.height, uh), ox + from, oy + y);
        }
        if (x < w && low >= h) {
            int from = std::max(y, h);
            DrawQuarterPart(sQuarters[2], x, from - h, std::min<int>(r.width, lw), low - from, ox + x, oy + from);
        }
        if (right >= w && low >= h) {
            int fx = std::max(x, w), fy = std::max(y, h);
            DrawQuarterPart(sQuarters[3], fx - w, fy - h, right - fx, low - fy, ox + fx, oy + fy);
        }
    }
}

void Triangle(const i32 a[2], const i32 b[2], const i32 c[2], const u8 greys[3], bool shadow, int bucket)
{
    // The shadow reads no greys, so DrawArrow may pass null for them.
    if (shadow) {
        auto* t = reinterpret_cast<PrimFlatTri*>(ren_TakePrim(sizeof(PrimFlatTri)));
        if (!t) return;
        t->p.code = prm_FLAT_TRI;
        t->xy0 = { i16(a[0]), i16(a[1]) }, t->xy1 = { i16(b[0]), i16(b[1]) }, t->xy2 = { i16(c[0]), i16(c[1]) };
        ren_PushPrim(&t->p, bucket);
        return;
    }
    auto* t = reinterpret_cast<PrimGouraudTri*>(ren_TakePrim(sizeof(PrimGouraudTri)));
    if (!t) return;
    t->p.code = prm_GOURAUD_TRI | prm_SEMI;
    t->p.r = t->p.g = t->p.b = greys[0];
    t->xy0 = { i16(a[0]), i16(a[1]) };
    t->rgb1 = { greys[1], greys[1], greys[1], 0 };
    t->xy1 = { i16(b[0]), i16(b[1]) };
    t->rgb2 = { greys[2], greys[2], greys[2], 0 };
    t->xy2 = { i16(c[0]), i16(c[1]) };
    ren_PushPrim(&t->p, bucket);
}

void DrawArrow()
{
    i32 x, z;
    // ShownPoint can succeed without a hero when the record names a cell, but the arrow needs his
    // yaw.
    if (!gHeroObject || !ShownPoint(&x, &z)) return;
    const int W = gScreenWidth;
    const i32 cx = sOrigin[0] + PicturePoint(QuarterWidth(), x), cy = sOrigin[1] + PicturePoint(QuarterHeight(), z);
    // A turn is 4096, and angle 0 points down the screen in the lambda below, so the half turn
    // makes yaw 0 point up.
    const i32 t = -i32(gHeroObject->yaw) - 2048;
    auto at = [&](int radius, i32 a, i32 out[2]) {
        i32 r = radius * W / 1000;
        out[0] = cx + r * ang_Sin(a) / 4096;
        out[1] = cy + r * ang_Cos(a) / 4096;
    };
    i32 tip[2], left[2], right[2], inner[2], shadowTip[2], shadowLeft[2], shadowRight[2];
    // The rear corners lie 1500 to either side of the tip, about 132 degrees. The three triangles
    // meet at inner, just behind the centre, and their different greys make the arrow look raised.
    // The shadow is the same outline at radius 26, one bucket further back.
    at(22, t, tip), at(22, t + 1500, left), at(22, t - 1500, right), at(4, t + 2048, inner);
    at(26, t, shadowTip), at(26, t + 1500, shadowLeft), at(26, t - 1500, shadowRight);
    const u8 lit[3] = { 128, 96, 64 }, shade[3] = { 128, 64, 96 }, back[3] = { 64, 48, 48 };
    Triangle(tip, left, inner, lit, false, 10);
    Triangle(tip, inner, right, shade, false, 10);
    Triangle(left, right, inner, back, false, 10);
    dlg_PushDrawMode(ren_PageWord(0, blend_HALF), 10);
    Triangle(shadowTip, shadowLeft, shadowRight, nullptr, true, 11);
    dlg_PushDrawMode(ren_PageWord(0, blend_HALF), 11);
}

void DrawPlaces()
{
    const int W = gScreenWidth, H = gScreenHeight, b = int(gMapScreenState);
    for (int i = 0; i < sPlaceCount && i < MAP_PLACE_BITS; i++) {
        if (!Marked(i)) continue;
        // The row follows from the place's index, so a place not yet found leaves a gap and the
        // others do not move when it appears.
        dlg_DrawText(sFont, sPlaceTexts[i], 740 * W / 1000, 200 * H / 1000 + 50 * i * W / 1000, MAP_BUCKET_PLACES, b, b,
                     b, 1, txf_OUTLINE);
        Sprite* s = sPlaces[i];
        if (Prim* p = inv_DrawSprite(s, 700 * W / 1000, 215 * H / 1000 + 50 * i * W / 1000, MAP_BUCKET_PLACES, 0x20008))
            p->r = p->g = p->b = u8(b);
        // Drawn a second time at its own spot on the picture, which is counted from the origin.
        if (Prim* p = inv_DrawSprite(s, sOrigin[0] + s->x, sOrigin[1] + s->y, MAP_BUCKET_PLACES, 0x8))
            p->r = p->g = p->b = u8(b);
    }
}

}   // namespace

void map_Init()
{
    ListPlaces();
    // Cleared first, so a map without a picture key does not keep the previous map's quarters.
    for (Sprite*& q : sQuarters) q = nullptr;
    if (gMapScreen && gMapScreen->key) {
        char name[48];
        for (int k = 0; k < 4; k++) {
            std::snprintf(name, sizeof name, "%s_%d", gMapScreen->key, k + 1);
            sQuarters[k] = anm_FindMapSprite(name);
        }
    }
    sOrigin[0] = 50 * gScreenWidth / 1000;
    sOrigin[1] = 62 * gScreenWidth / 1000;
    sFont = dlg_FindFont("DIALOGFONT");
    sHaveCell = 0;
}

void map_UpdateExplored()
{
    if (!gMapScreen) return;
    i32 x, z;
    if (!ShownPoint(&x, &z)) return;
    // The shift rounds down on both sides of the middle: -1 gives cell -1, where a division by
    // 2048 would give 0 and merge two cells.
    const i32 cell[2] = { x >> 11, z >> 11 };
    // Areas are tested when the point enters another cell, not in each frame.
    if (sHaveCell && cell[0] == sLastCell[0] && cell[1] == sLastCell[1]) return;
    sHaveCell = 1;
    sLastCell[0] = cell[0], sLastCell[1] = cell[1];
    const i32 px = PicturePoint(QuarterWidth(), x), py = PicturePoint(QuarterHeight(), z);
    for (u32 i = 0; i < gMapRectCount; i++) {
        const MapRect& r = gMapRects[i];
        // An index past the areas belongs to no area.
        if (r.area >= gMapAreaCount) continue;
        if (px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height) SetExplored(r.area);
    }
}

void map_RevealArea(const char* name)
{
    if (!name) {
        gMapMarks[0] = gMapMarks[1] = 0xFFFFFFFF;
        return;
    }
    // The comparison ends at the size of the name field, so a name that fills it without an ending
    // zero still matches. An unknown name changes nothing.
    for (u32 i = 0; i < gMapAreaCount && i < u32(MAP_AREA_BITS); i++)
        if (strncmp(gMapAreas[i].name, name, sizeof gMapAreas[i].name) == 0) {
            SetExplored(i);
            return;
        }
}

void map_ShowMark(const char* name)
{
    if (!name) {
        gMapMarks[2] = 65535;
        return;
    }
    const char* names[MAP_PLACES_MAX];
    int n = anm_GetMapPlaces(nullptr, nullptr);
    if (n <= 0 || n > MAP_PLACES_MAX) return;
    // Bit i belongs to the place at index i in this list, the same order that ListPlaces and
    // DrawPlaces go by.
    n = anm_GetMapPlaces(names, nullptr);
    for (int i = 0; i < n && i < MAP_PLACE_BITS; i++)
        if (std::strcmp(names[i], name) == 0) {
            gMapMarks[2] |= 1u << i;
            return;
        }
}

void map_Update()
{
    if (!gMapScreen) return;
    if (gMapScreenState == 0) {
        // Set at once, so this block runs a single time for each opening.
        gMapScreenState = 1;
        FindFrame();
        RefreshMarks();
        // The opening frame's input is dropped, so code that reads the word later does not act on
        // it.
        gInputWord = 0;
        sHaveCell = 0;
    }
    // A step of 4096 adds 16, so full brightness comes in eight frames: 1 + 8 * 16 = 129, cut to
    // 128.
    gMapScreenState += u32(gFrameStep / 256);
    if (gMapScreenState > 128) gMapScreenState = 128;
    DrawFrame();
    DrawExplored();
    sBlink += u32(gFrameStep * 24 / 4096);
    // At a step of 4096 the counter gains 24, so this bit changes about every 11 frames and the
    // arrow blinks.
    if (sBlink & 0x100) DrawArrow();
    DrawPlaces();
}
