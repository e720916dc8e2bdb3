// tools/sprite_writer.cpp — writes the sprite and animation parts of texture-set tails field by field.
#include "tools/sprite_writer.h"

#include <cstdio>
#include <set>
#include <tuple>

#include "tools/font_writer.h"
#include "tools/town_writer.h"
#include "tools/tpl_writer.h"
#include "ui/items.h"

u8 spw_InPage(int at, int size) { return u8(at + size > 255 ? 255 - at : size); }

Sprite spw_Sprite(int texture, u8 u, u8 v, u8 w, u8 h, u8 clutRow, i8 animTexture)
{
    Sprite s = {};
    s.x = s.y = -1;
    s.pageColumn = u8(texture & 7);
    s.pageRow8 = u8(texture & ~7);
    s.clutRow = clutRow;
    s.u = u, s.v = v, s.width = w, s.height = h;
    s.animTexture = animTexture;
    return s;
}

AnimFrame spw_Frame(int texture, u8 u, u8 v, u8 w, u8 h, u8 duration)
{
    AnimFrame f = {};
    f.duration = duration;
    f.pageColumn = u8(texture & 7);
    f.pageRow8 = u8(texture & ~7);
    f.u = u, f.v = v, f.width = w, f.height = h;
    f.anchorX = u8(w / 2);
    f.anchorY = h;
    return f;
}

static void SpriteRecord(Bytes& out, const Sprite& s)
{
    bw_U16(out, u16(s.x));
    bw_U16(out, u16(s.y));
    bw_U8(out, s.pageColumn), bw_U8(out, s.pageRow8), bw_U8(out, s.clutRow);
    bw_U8(out, s.u), bw_U8(out, s.v), bw_U8(out, s.width), bw_U8(out, s.height);
    bw_U8(out, u8(s.animTexture));
}

Bytes spw_Group(const std::vector<SpriteDesc>& sprites)
{
    Bytes names;
    for (const SpriteDesc& d : sprites) {
        bw_U8(names, u32(d.name.size() + 2));
        names.insert(names.end(), d.name.begin(), d.name.end());
        bw_U8(names, 0);
    }
    while (names.size() % 4) bw_U8(names, 0);
    Bytes out;
    bw_U32(out, u32(sprites.size()));
    bw_U32(out, u32(names.size()));
    bw_Append(out, names);
    for (const SpriteDesc& d : sprites) SpriteRecord(out, d.sprite);
    return out;
}

Bytes spw_AnimTextures(const std::vector<AnimTexture>& textures)
{
    Bytes out;
    bw_U32(out, u32(textures.size()));
    for (const AnimTexture& t : textures) {
        bw_U16(out, u16(t.timer)), bw_U16(out, u16(t.frame)), bw_U16(out, t.period), bw_U16(out, u16(t.frameCount));
        for (u16 f : t.frames) bw_U16(out, f);
        bw_U16(out, t.current), bw_U16(out, t.uScroll), bw_U16(out, t.vScroll);
        bw_U16(out, u16(t.uSpeed)), bw_U16(out, u16(t.vSpeed)), bw_U16(out, t.uWrap), bw_U16(out, t.vWrap);
    }
    return out;
}

static void FrameRecord(Bytes& out, const AnimFrame& f)
{
    bw_U8(out, f.clutRow), bw_U8(out, f.duration), bw_U8(out, f.pageColumn), bw_U8(out, f.pageRow8);
    bw_U8(out, f.u), bw_U8(out, f.v), bw_U8(out, f.width), bw_U8(out, f.height);
    bw_U8(out, f.anchorX), bw_U8(out, f.anchorY);
    for (const AttachPoint& a : f.attach) {
        bw_U16(out, u16(a.vertical));
        bw_U8(out, u8(a.horizontal)), bw_U8(out, u8(a.depth));
        bw_U16(out, u16(a.angle));
    }
}

Bytes spw_AnimDatabase(const std::vector<AnimSetDesc>& sets)
{
    Bytes out;
    bw_U32(out, u32(sets.size()));
    for (const AnimSetDesc& s : sets) {
        bw_Name(out, s.name.c_str(), 32);
        bw_U8(out, u32(s.anims.size()));
        bw_U8(out, u32(s.frames.size()));
        bw_Zero(out, 2);
        bw_U32(out, 0);
        bw_U32(out, 0);
    }
    for (const AnimSetDesc& s : sets) {
        for (const AnimDesc& a : s.anims) {
            bw_Name(out, a.name.c_str(), 17);   // 16 characters, the NUL dropped
            out.pop_back();
            bw_U8(out, a.firstFrame), bw_U8(out, a.frameCount), bw_U8(out, a.next), bw_U8(out, 0);
        }
        for (const AnimFrame& f : s.frames) FrameRecord(out, f);
    }
    return out;
}

Bytes spw_LevelTail(const std::vector<SpriteDesc>& sprites, const std::vector<SpriteDesc>& meshTextures,
                    const std::vector<AnimTexture>& animTextures, const std::vector<AnimSetDesc>& sets,
                    const Bytes& fontBank)
{
    Bytes out = spw_Group(sprites);
    bw_Append(out, spw_Group(meshTextures));
    bw_Append(out, spw_AnimTextures(animTextures));
    bw_Append(out, spw_AnimDatabase(sets));
    bw_Append(out, fontBank);
    return out;
}

Bytes spw_MenuTail(const std::vector<SpriteDesc>& first, const std::vector<SpriteDesc>& second, const Bytes& rest)
{
    Bytes out = spw_Group(first);
    bw_Append(out, spw_Group(second));
    bw_Append(out, rest);
    return out;
}

Bytes spw_MapAreas(const std::vector<std::string>& areas, const std::vector<MapRect>& rects)
{
    Bytes out;
    bw_Zero(out, 12);
    bw_U32(out, u32(areas.size()));
    bw_U32(out, u32(rects.size()));
    for (const std::string& a : areas) bw_Name(out, a.c_str(), 16);
    for (const MapRect& r : rects) {
        bw_U8(out, r.area), bw_U8(out, r.unused1), bw_U16(out, u16(r.unused2));
        bw_U16(out, u16(r.x)), bw_U16(out, u16(r.y)), bw_U16(out, u16(r.width)), bw_U16(out, u16(r.height));
    }
    return out;
}

// The sample set, drawn by code. Palette: 0 black, 1 white, 2..9 named colours, 16..47 a grey
// ramp, 48..63 greens, 64..79 stone greys, 255 magenta (transparent).
namespace {

constexpr u8 kBlack = 0, kWhite = 1, kRed = 2, kDarkRed = 3, kBlue = 4, kDarkBlue = 5, kGreen = 6, kGold = 7,
             kOrange = 8, kBrown = 9, kSkin = 10, kCape = 11;
constexpr u8 kGrey0 = 16, kGrass0 = 48, kStone0 = 64, kWater0 = 80, kClear = 255;

struct Canvas {
    Bytes* page;
    void Put(int x, int y, u8 c)
    {
        if (x >= 0 && x < 256 && y >= 0 && y < 256) (*page)[size_t(y * 256 + x)] = c;
    }
    void Fill(int x0, int y0, int w, int h, u8 c)
    {
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) Put(x, y, c);
    }
    // A disc of radius r in a w x w square; shade(d2, r2) picks the colour of a point inside.
    template <typename Shade>
    void Disc(int x0, int y0, int w, Shade shade)
    {
        int r = w / 2;
        for (int y = 0; y < w; y++)
            for (int x = 0; x < w; x++) {
                int dx = x - r, dy = y - r, d2 = dx * dx + dy * dy;
                Put(x0 + x, y0 + y, d2 < r * r ? shade(d2, r * r) : kClear);
            }
    }
};

u8 Ramp(int d2, int r2, int base, int steps, bool brightCentre)
{
    int k = (steps - 1) * d2 / r2;
    return u8(base + (brightCentre ? steps - 1 - k : k));
}

u16 Texel16(const u8* rgb, bool opaque)
{
    return u16((opaque ? 0x8000 : 0) | (rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | (rgb[2] >> 3));
}

// The in-game menu's page (texture 2): the panel's rails and slot rows, the three screen buttons,
// the crystal icons, the level-up arrows, the trader's mark and the pixel dust's specks. Sized for a
// 640-wide screen, where a grid cell is 32 pixels.
void DrawMenuPage(Bytes& page, std::vector<SpriteDesc>& sprites, bool high)
{
    Canvas p{ &page };
    auto add = [&](const char* name, int u, int v, int w, int h) {
        sprites.push_back({ name, spw_Sprite(2, u8(u), u8(v), u8(w), u8(h)) });
    };
    // Rails: a brown bar with a gold groove and rivets; the second piece runs on to the screen edge.
    const struct {
        const char* name;
        int v, w;
    } rails[] = { { "INVENT_SCHIENE_OBEN_1", 0, 128 },
                  { "INVENT_SCHIENE_OBEN_2", 8, 80 },
                  { "INVENT_SCHIENE_UNTEN_1", 16, 128 },
                  { "INVENT_SCHIENE_UNTEN_2", 24, 80 } };
    for (const auto& r : rails) {
        p.Fill(0, r.v, r.w, 8, kBrown), p.Fill(0, r.v + 3, r.w, 2, kGold);
        for (int x = 6; x < r.w; x += 24) p.Fill(x, r.v + 1, 2, 2, kGrey0 + 28), p.Fill(x, r.v + 5, 2, 2, kGrey0 + 28);
        add(r.name, 0, r.v, r.w, 8);
    }
    // The slot column: a cap above and below, and a row of three cell frames for each grid row.
    p.Fill(128, 0, 104, 8, kBrown), p.Fill(130, 5, 100, 3, kGold);
    add("INVENT_SLOTS_OBEN", 128, 0, 104, 8);
    p.Fill(128, 8, 104, 8, kBrown), p.Fill(130, 8, 100, 3, kGold);
    add("INVENT_SLOTS_UNTEN", 128, 8, 104, 8);
    p.Fill(0, 32, 104, 32, kBrown);
    for (int c = 0; c < 3; c++) p.Fill(4 + 32 * c, 33, 30, 30, kGrey0 + 10), p.Fill(6 + 32 * c, 35, 26, 26, kGrey0 + 3);
    add("INVENT_SLOTS_MITTE_1", 0, 32, 104, 32);
    // The screen buttons: a map with a red route, a book, a save disk.
    p.Fill(104, 32, 32, 32, kGold), p.Fill(106, 34, 28, 28, kSkin);
    for (int i = 0; i < 20; i++) p.Fill(108 + i, 40 + (i * 7) % 16, 3, 2, kRed);
    add("ICON_MAP", 104, 32, 32, 32);
    p.Fill(138, 34, 28, 28, kDarkRed), p.Fill(150, 34, 4, 28, kGold);
    for (int y = 40; y < 58; y += 4) p.Fill(141, y, 7, 1, kGold), p.Fill(156, y, 7, 1, kGold);
    add("ICON_QUESTLOG", 136, 32, 32, 32);
    p.Fill(170, 34, 28, 28, kDarkBlue), p.Fill(176, 34, 16, 10, kGrey0 + 26), p.Fill(174, 50, 20, 12, kWhite);
    add("ICON_LSM", 168, 32, 32, 32);
    // The crystals: a diamond each with a white core.
    const u8 crystals[5] = { kGreen, kGold, kBlue, kRed, kWhite };
    const char* names[5] = { "ICON_CRYSTAL_GREEN", "ICON_CRYSTAL_YELLOW", "ICON_CRYSTAL_BLUE", "ICON_CRYSTAL_RED",
                             "ICON_CRYSTAL_WHITE" };
    for (int k = 0; k < 5; k++) {
        for (int y = 0; y < 24; y++) {
            int half = y < 12 ? y * 7 / 12 + 1 : (23 - y) * 7 / 12 + 1;
            bool core = y > 8 && y < 15 && half > 3;
            p.Fill(16 * k + 8 - half, 64 + y, 2 * half, 1, crystals[k]);
            if (core) p.Fill(16 * k + 7, 64 + y, 2, 1, k == 4 ? kGrey0 + 20 : kWhite);
        }
        add(names[k], 16 * k, 64, 16, 24);
    }
    // The level-up arrows, left and right.
    for (int x = 0; x < 12; x++) {
        int half = x / 2;
        p.Fill(80 + x, 64 + 6 - half, 1, 2 * half + 1, kGold);
        p.Fill(96 + 11 - x, 64 + 6 - half, 1, 2 * half + 1, kGold);
    }
    add("MENUEARROW_1", 80, 64, 12, 12);
    add("MENUEARROW_2", 96, 64, 12, 12);
    // What the trader does not take: a red cross.
    for (int i = 0; i < 28; i++) p.Fill(114 + i, 66 + i, 3, 3, kRed), p.Fill(114 + 27 - i, 66 + i, 3, 3, kRed);
    add("NOTRADE", 112, 64, 32, 32);
    // Two more weapons' icons for the weapon ring: a long blade and a mace head.
    p.Disc(144, 64, 16, [](int d2, int r2) { return d2 < r2 / 2 ? kWhite : kGrey0 + 20; });
    p.Fill(151, 64, 2, 16, kBrown);
    add("ICON_WP_LONGSWORD", 144, 64, 16, 16);
    p.Disc(160, 64, 16, [](int d2, int r2) { return d2 < r2 / 3 ? kGold : kBrown; });
    add("ICON_WP_WARMACE", 160, 64, 16, 16);
    // The arrows' and the chalk's icons for the trader's goods.
    const u8 tips[2] = { kGrey0 + 26, kOrange };
    const char* arrows[2] = { "ICON_WP_AMMO_BROAD", "ICON_WP_AMMO_FIRE" };
    for (int k = 0; k < 2; k++) {
        for (int i = 0; i < 12; i++) p.Fill(176 + 16 * k + 2 + i, 64 + 13 - i, 2, 2, kBrown);
        p.Fill(176 + 16 * k + 11, 64 + 1, 4, 4, tips[k]);
        add(arrows[k], 176 + 16 * k, 64, 16, 16);
    }
    p.Fill(210, 68, 12, 8, kWhite), p.Fill(210, 74, 12, 2, kGrey0 + 20);
    add("ICON_CHALK", 208, 64, 16, 16);
    // Pixel dust: a few white specks per frame, scattered differently in each.
    for (int f = 0; f < 4; f++)
        for (int k = 0; k < 5; k++) p.Put(192 + 8 * f + (k * 3 + f * 5) % 8, (k * 5 + f * 3 + 1) % 8, kWhite);
    // The attribute bar: as long as the menu's bar fields, the value right-aligned at its end.
    const int bar = high ? 144 : 72;
    p.Fill(0, 192, bar, 8, kGrey0 + 20), p.Fill(1, 193, bar - 2, 6, kGrey0 + 4);
    add("SKILLS_EMPTY", 0, 192, bar, 8);
    // Text-box frames, set 0 gold and set 1 orange. A box's dark background starts half a side
    // piece in and half a top piece down, and reaches two side pieces and a corner past the top
    // edge and one and a half top pieces below the sides: so the corners are 40 x 32 (two and a half
    // side pieces wide, two top pieces high), the top and bottom pieces 30 x 16 and the sides
    // 16 x 30, and the border runs through the middle of the side, top and bottom pieces. The
    // low-resolution set has them at half the size.
    const int q = high ? 1 : 2, t = 2 / q, m = 8 / q - t / 2;
    const int w0 = 40 / q, h0 = 32 / q, w1 = 30 / q, h1 = 16 / q, w5 = 16 / q, h5 = 30 / q;
    const int right = w0 - m - t, bottom = h0 - m - t;   // the right and lower border in the corners
    for (int set = 0; set < 2; set++) {
        const u8 ink = set ? kOrange : kGold;
        const int v0 = 96 + 48 * set;
        auto across = [&](int x, int y, int w) { p.Fill(x, y, w, t, ink); };
        auto down = [&](int x, int y, int h) { p.Fill(x, y, t, h, ink); };
        const struct {
            int k, u, v, w, h;
        } pieces[] = { { 0, 0, 0, w0, h0 },   { 1, 0, 32, w1, h1 },   { 2, 30, 32, w1, h1 },   { 3, 60, 32, w1, h1 },
                       { 4, 40, 0, w0, h0 },  { 5, 160, 0, w5, h5 },  { 6, 176, 0, w5, h5 },   { 7, 80, 0, w0, h0 },
                       { 8, 90, 32, w1, h1 }, { 9, 120, 32, w1, h1 }, { 10, 150, 32, w1, h1 }, { 11, 120, 0, w0, h0 } };
        for (const auto& pc : pieces) {
            const int x0 = pc.u, y0 = v0 + pc.v;
            switch (pc.k) {
            case 0: across(x0 + m, y0 + m, w0 - m), down(x0 + m, y0 + m, h0 - m); break;            // top left
            case 4: across(x0, y0 + m, right + t), down(x0 + right, y0 + m, h0 - m); break;         // top right
            case 7: across(x0 + m, y0 + bottom, w0 - m), down(x0 + m, y0, bottom + t); break;       // bottom left
            case 11: across(x0, y0 + bottom, right + t), down(x0 + right, y0, bottom + t); break;   // bottom right
            case 5: down(x0 + m, y0, h5); break;                                                    // left side
            case 6: down(x0 + w5 - m - t, y0, h5); break;                                           // right side
            default: {   // top and bottom edges
                const int y = y0 + (pc.k >= 8 ? h1 - m - t : m);
                across(x0, y, w1);
                if (pc.k == 2 || pc.k == 9) p.Fill(x0 + w1 / 2 - 2 / q, y - 2 / q, 4 / q, 6 / q, ink);
                break;
            }
            }
            char name[16];
            std::snprintf(name, sizeof name, set ? "T_DIALOG%02d" : "DIALOG%02d", pc.k + 1);
            add(name, x0, y0, pc.w, pc.h);
        }
    }
}

}   // namespace

// Every name the hero's states use; WALK has five views.
static AnimSetDesc HeroSet(const char* name, int part)
{
    AnimSetDesc set{ name, {}, {} };
    // The body stands on the legs and the head on the body: 14 texels up from the parent's feet.
    auto frame = [&](int pose) {
        AnimFrame f = spw_Frame(1, u8((part * 4 + pose) * 16), 128, 16, 32, 4);
        if (part < 2) f.attach[0].vertical = -14;
        set.frames.push_back(f);
    };
    const char* oneShots[] = { "STAND", "ATTACK", "ATTACKE", "ATTACKC", "MISSILE", "MAGIC", "JUMP", "FALL",
                               "PUSH",  "PULL",   "THROW",   "PAIN",    "DIE",     "ANGRY", "HIT" };
    for (int v = 0; v < 5; v++) {
        std::string walk = "WALK" + std::to_string(v);
        set.anims.push_back({ walk, u8(set.frames.size()), 4, 0 });
        for (int pose = 0; pose < 4; pose++) frame(pose);
    }
    for (const char* a : oneShots) {
        // A part whose one-shot ends fades out and is removed while the hero still points at it: the
        // timed states' poses loop, the others hold their last frame until the state changes.
        bool loops = std::string(a) == "STAND" || std::string(a) == "FALL" || std::string(a) == "PUSH" ||
                     std::string(a) == "PULL" || std::string(a) == "ANGRY" || std::string(a) == "PAIN" ||
                     std::string(a) == "MAGIC" || std::string(a) == "MISSILE";
        u8 index = u8(set.anims.size());
        set.anims.push_back({ a, u8(set.frames.size()), 2, loops ? index : u8(ANIM_HOLD) });
        frame(index % 4);
        frame((index + 1) % 4);
        if (!loops) set.frames.back().duration = 0;
    }
    return set;
}

std::vector<AnimSetDesc> spw_SampleHeroSets() { return { HeroSet("LEGS", 0), HeroSet("BODY", 1), HeroSet("HEAD", 2) }; }


// The item icons the pages above lack: every row of the item table gets one, 16 x 16 on a page of
// its own, since the hero carries his items from region to region. The shape tells the kind of
// item (blade, bow, arrow, star, ring, amulet, shield, box, key, flask, gem, cube, torch, coin or
// bag), the name's colour word the body's colour; the mark's colour keeps any two apart.
static void AddItemIcons(TplDesc& d, std::vector<SpriteDesc>& sprites)
{
    std::set<std::string> named;
    for (const SpriteDesc& s : sprites) named.insert(s.name);
    const int texture = int(d.pages8.size());
    d.pages8.push_back(Bytes(TPLW_PAGE8, kClear));
    Canvas p{ &d.pages8.back() };
    enum Shape { BLADE, BOW, ARROW, STAR, RING, AMULET, SHIELD, BOX, KEY, FLASK, GEM, CUBE, TORCH, COIN, BAG };
    auto has = [](const std::string& key, const char* word) { return key.find(word) != std::string::npos; };
    auto shapeOf = [&](const std::string& key) {
        if (has(key, "AMMO")) return ARROW;
        if (has(key, "BOW")) return BOW;
        if (key.rfind("WP_", 0) == 0 || has(key, "KNIFE") || has(key, "SWORD") || has(key, "SHOVEL")) return BLADE;
        if (key.rfind("SP_", 0) == 0 || has(key, "STARDUST")) return STAR;
        if (has(key, "RING")) return RING;
        if (has(key, "AMULET")) return AMULET;
        if (key.rfind("DEF_", 0) == 0 || has(key, "SHIELD")) return SHIELD;
        if (key.rfind("TL_", 0) == 0) return BOX;
        if (has(key, "KEY")) return KEY;
        if (has(key, "POTION") || has(key, "ANTIDOTE") || has(key, "BOTTLE") || has(key, "GLASS")) return FLASK;
        if (has(key, "CRYST") || has(key, "STONE") || has(key, "PEARL") || has(key, "LENS")) return GEM;
        if (has(key, "POINTCUBE")) return CUBE;
        if (has(key, "TORCH")) return TORCH;
        if (has(key, "COIN") || has(key, "GOLD")) return COIN;
        return BAG;
    };
    const struct {
        const char* word;
        u8 colour;
    } kWords[] = { { "RED", kRed },          { "BLU", kBlue },    { "GRE", kGreen },         { "YEL", kGold },
                   { "WHITE", kWhite },      { "BLACK", kBlack }, { "BLK", kBlack },         { "FIRE", kOrange },
                   { "WATER", kBlue },       { "GOLD", kGold },   { "SILVER", kGrey0 + 26 }, { "COPPER", kOrange },
                   { "STEEL", kGrey0 + 18 }, { "ICE", kWhite } };
    const u8 kColours[] = { kRed,     kBlue,     kGreen, kGold, kOrange,     kBrown, kWhite,
                            kDarkRed, kDarkBlue, kSkin,  kCape, kGrey0 + 20, kBlack };
    constexpr int kColourCount = int(sizeof kColours);
    std::set<std::tuple<int, int, int>> drawn;
    int slot = 0;
    for (const ItemCount* row = gItemCounts; row->key; row++) {
        const std::string key = row->key;
        const std::string name = std::string("ICON_") + (key.rfind("POINTCUBE", 0) == 0 ? "POINTCUBE" : key);
        if (!named.insert(name).second) continue;
        const Shape shape = shapeOf(key);
        u8 body = kColours[slot % kColourCount];
        for (const auto& w : kWords)
            if (has(key, w.word)) {
                body = w.colour;
                break;
            }
        u8 mark = body;
        for (int k = slot / kColourCount + 1;; k++) {
            mark = kColours[k % kColourCount];
            if (mark != body && drawn.insert({ shape, body, mark }).second) break;
        }
        const int x = 16 * (slot % 15), y = 16 * (slot / 15);   // a row of 15: a picture ends by 255
        slot++;
        switch (shape) {
        case BLADE:
            for (int i = 0; i < 10; i++) p.Fill(x + 4 + i, y + 11 - i, 2, 2, body);
            p.Fill(x + 2, y + 10, 5, 2, mark), p.Fill(x + 1, y + 12, 3, 3, mark);
            break;
        case BOW:
            for (int i = 0; i < 14; i++) p.Fill(x + 3 + (i < 7 ? 6 - i : i - 7) / 2, y + 1 + i, 2, 1, body);
            p.Fill(x + 10, y + 1, 1, 14, mark);
            break;
        case ARROW:
            for (int i = 0; i < 12; i++) p.Fill(x + 2 + i, y + 13 - i, 2, 2, kBrown);
            p.Fill(x + 11, y + 1, 4, 4, body), p.Fill(x + 1, y + 12, 3, 3, mark);
            break;
        case STAR:
            p.Fill(x + 7, y + 1, 2, 14, body), p.Fill(x + 1, y + 7, 14, 2, body);
            for (int i = 0; i < 10; i++) p.Put(x + 3 + i, y + 3 + i, body), p.Put(x + 12 - i, y + 3 + i, body);
            p.Fill(x + 6, y + 6, 4, 4, mark);
            break;
        case RING:
            p.Disc(x + 2, y + 2, 12, [body](int d2, int r2) { return d2 > r2 / 3 ? body : kClear; });
            p.Fill(x + 6, y + 1, 4, 3, mark);
            break;
        case AMULET:
            for (int i = 0; i < 6; i++) p.Put(x + 2 + i, y + 1 + i, mark), p.Put(x + 13 - i, y + 1 + i, mark);
            p.Disc(x + 4, y + 6, 8, [body, mark](int d2, int r2) { return d2 < r2 / 4 ? mark : body; });
            break;
        case SHIELD:
            for (int j = 0; j < 14; j++) {
                const int half = j < 8 ? 6 : 6 - (j - 7);
                p.Fill(x + 8 - half, y + 1 + j, 2 * half, 1, body);
            }
            p.Fill(x + 7, y + 3, 2, 9, mark), p.Fill(x + 4, y + 6, 8, 2, mark);
            break;
        case BOX:
            p.Fill(x + 2, y + 4, 12, 10, body), p.Fill(x + 2, y + 4, 12, 2, mark), p.Fill(x + 6, y + 2, 4, 2, mark);
            break;
        case KEY:
            p.Disc(x + 1, y + 1, 7, [body](int d2, int r2) { return d2 > r2 / 4 ? body : kClear; });
            for (int i = 0; i < 8; i++) p.Fill(x + 6 + i, y + 6 + i, 2, 2, body);
            p.Fill(x + 10, y + 13, 2, 2, mark), p.Fill(x + 13, y + 10, 2, 2, mark);
            break;
        case FLASK:
            p.Fill(x + 6, y + 1, 4, 5, kGrey0 + 24), p.Fill(x + 6, y + 1, 4, 1, mark);
            p.Disc(x + 2, y + 4, 12, [body](int d2, int r2) { return d2 < r2 / 5 ? kWhite : body; });
            p.Fill(x + 5, y + 12, 6, 1, mark);
            break;
        case GEM:
            for (int j = 0; j < 14; j++) {
                const int half = j < 7 ? j + 1 : 14 - j;
                p.Fill(x + 8 - half, y + 1 + j, 2 * half, 1, j > 4 && j < 9 && half > 3 ? mark : body);
            }
            break;
        case CUBE:
            p.Fill(x + 2, y + 4, 10, 10, body), p.Fill(x + 4, y + 2, 10, 2, mark), p.Fill(x + 12, y + 2, 2, 10, mark);
            break;
        case TORCH:
            p.Fill(x + 7, y + 6, 3, 9, kBrown), p.Fill(x + 6, y + 5, 5, 2, mark);
            if (has(key, "_ON")) p.Disc(x + 5, y, 7, [](int d2, int r2) { return d2 < r2 / 3 ? kGold : kOrange; });
            break;
        case COIN:
            p.Disc(x + 2, y + 2, 12, [body, mark](int d2, int r2) { return d2 > r2 * 2 / 3 ? mark : body; });
            break;
        case BAG:
            p.Disc(x + 2, y + 4, 12, [body](int, int) { return body; });
            p.Fill(x + 6, y + 2, 4, 3, body), p.Fill(x + 5, y + 4, 6, 1, mark), p.Fill(x + 6, y + 8, 4, 4, mark);
            break;
        }
        sprites.push_back({ name, spw_Sprite(texture, u8(x), u8(y), 16, 16) });
    }
}

TplDesc spw_LevelSet(bool high, void (*addOwn)(TplDesc&, std::vector<AnimSetDesc>&),
                     void (*addTextures)(std::vector<SpriteDesc>&, std::vector<AnimTexture>&))
{
    TplDesc d;
    const u8 named[][3] = { { 0, 0, 0 },      { 255, 255, 255 }, { 220, 30, 30 },   { 90, 10, 10 },
                            { 40, 80, 230 },  { 10, 20, 90 },    { 40, 200, 60 },   { 240, 200, 40 },
                            { 250, 130, 20 }, { 120, 80, 40 },   { 230, 180, 140 }, { 170, 20, 40 } };
    for (int i = 0; i < 12; i++)
        for (int c = 0; c < 3; c++) d.palette[3 * i + c] = named[i][c];
    for (int i = 0; i < 32; i++)
        d.palette[3 * (kGrey0 + i) + 0] = d.palette[3 * (kGrey0 + i) + 1] = d.palette[3 * (kGrey0 + i) + 2] = u8(i * 8);
    for (int i = 0; i < 16; i++) {
        u8* g = &d.palette[3 * (kGrass0 + i)];
        g[0] = u8(30 + i * 3), g[1] = u8(100 + i * 8), g[2] = u8(30 + i * 2);
        u8* s = &d.palette[3 * (kStone0 + i)];
        s[0] = s[1] = u8(90 + i * 6), s[2] = u8(100 + i * 6);
        u8* w = &d.palette[3 * (kWater0 + i)];
        w[0] = u8(10 + i * 3), w[1] = u8(40 + i * 6), w[2] = u8(90 + i * 9);
    }
    d.palette[3 * 255 + 0] = 255, d.palette[3 * 255 + 2] = 255;
    d.pages8.assign(3, Bytes(TPLW_PAGE8, kClear));
    Canvas p0{ &d.pages8[0] }, p1{ &d.pages8[1] };

    std::vector<SpriteDesc> sprites;
    auto add = [&](const char* name, int texture, int u, int v, int w, int h) {
        sprites.push_back({ name, spw_Sprite(texture, u8(u), u8(v), u8(w), u8(h)) });
    };
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) p0.Put(x, y, ((x / 8 + y / 8) & 1) ? kWhite : kBlack);
    add("CHECKBOARD", 0, 0, 0, 32, 32);
    p0.Disc(32, 0, 32, [](int d2, int r2) { return Ramp(d2, r2, kGrey0, 8, false); });
    add("SHADOW", 0, 32, 0, 32, 32);
    p0.Disc(64, 0, 32, [](int d2, int r2) { return d2 > r2 * 5 / 9 ? kGold : d2 < r2 / 9 ? kWhite : kClear; });
    p0.Fill(64 + 15, 4, 2, 24, kGold), p0.Fill(64 + 4, 15, 24, 2, kGold);
    add("RUNE", 0, 64, 0, 32, 32);
    p0.Disc(128, 0, 32, [](int d2, int r2) { return Ramp(d2, r2, kGrey0, 12, false); });
    add("BLACKGLOW", 0, 128, 0, 32, 32);
    p0.Disc(160, 0, 16, [](int d2, int r2) { return d2 > r2 / 2 ? kGold : kOrange; });
    add("COIN", 0, 160, 0, 16, 16);
    p0.Disc(176, 0, 16, [](int d2, int r2) { return Ramp(d2, r2, kGrey0 + 16, 16, true); });
    add("PARTICLE_BLOB", 0, 176, 0, 16, 16);
    p0.Fill(192 + 7, 0, 2, 16, kGold), p0.Fill(192, 7, 16, 2, kGold);
    add("DUSTSTAR_YELLOW", 0, 192, 0, 16, 16);
    p0.Disc(208, 0, 16, [](int d2, int r2) { return d2 < r2 / 3 ? kGold : kOrange; });
    add("PARTICLE_FIRE", 0, 208, 0, 16, 16);
    add("FX_FACE_DEMON", 0, 208, 0, 16, 16);   // the ABT's conjuring, tinted by the caster
    add("FX_FACE_FEM", 0, 208, 0, 16, 16);     // the Old One's summoning orbs, the same face
    p0.Disc(224, 0, 32, [](int d2, int r2) { return d2 < r2 / 4 ? kGold : d2 < r2 / 2 ? kOrange : kRed; });
    add("PARTICLE_BIGFIRE", 0, 224, 0, spw_InPage(224, 32), 32);
    // HUD: the frame, the flask fillings and the mask.
    // The frame ends left of the menu's help text (its box at 16 % of the width, the text a corner in).
    p0.Fill(0, 32, 96, 48, kBrown), p0.Fill(4, 36, 88, 40, kClear);
    add("HP_MANA_FRAME", 0, 0, 32, 96, 48);
    const struct {
        const char* name;
        u8 colour;
    } flasks[] = { { "HP_EMPTY", kDarkRed },
                   { "MANA_EMPTY", kDarkBlue },
                   { "HP_FULL", kRed },
                   { "MANA_FULL", kBlue },
                   { "HP_POISON", kGreen } };
    // A flask: a neck over a round body, clear around it, so the HUD finds the inner bottom edge.
    auto flask = [&](int x0, int y0, int top, u8 colour) {
        for (int y = top; y < 40; y++)
            for (int x = 0; x < 24; x++) {
                int dx = 2 * x - 23, dy = 2 * y - 51;
                bool inside = y < 14 ? x >= 8 && x < 16 : dx * dx + dy * dy < 24 * 24;
                p0.Put(x0 + x, y0 + y - top, inside ? colour : kClear);
            }
    };
    for (int i = 0; i < 5; i++) {
        flask(128 + 24 * i, 32, 0, flasks[i].colour);
        add(flasks[i].name, 0, 128 + 24 * i, 32, 24, 40);
    }
    flask(0, 80, 24, kWhite);   // the flash's highlight over the round bottom
    add("FLASK_MASK", 0, 0, 80, 24, 16);
    // The status bar and the boss bar: the bar, its holders, the boss caps and the sparkles.
    p0.Fill(176, 88, 8, 12, kBrown), p0.Fill(184, 88, 8, 12, kBrown), p0.Fill(186, 90, 4, 8, kGold);
    add("SKILLS_HALTERUNG_LINKS", 0, 176, 88, 8, 12);
    add("SKILLS_HALTERUNG_RECHTS", 0, 184, 88, 8, 12);
    add("SKILLS_HALTERUNG_RECHTS_2", 0, 184, 88, 8, 12);
    p0.Fill(192, 88, 16, 8, kBrown), p0.Fill(194, 88, 12, 6, kGold);
    add("INVENT_ENDBOSS_OBEN", 0, 192, 88, 16, 8);
    p0.Fill(208, 88, 16, 8, kBrown), p0.Fill(210, 90, 12, 6, kGold);
    add("INVENT_ENDBOSS_UNTEN", 0, 208, 88, 16, 8);
    const u8 stars[2] = { kBlue, kGreen };
    for (int k = 0; k < 2; k++) {
        p0.Fill(176 + 16 * k + 7, 104, 2, 16, stars[k]), p0.Fill(176 + 16 * k, 104 + 7, 16, 2, stars[k]);
        add(k ? "DUSTSTAR_GREEN" : "DUSTSTAR_BLUE", 0, 176 + 16 * k, 104, 16, 16);
    }
    // Item and ability icons, 16 x 16 in a row: a coloured disc with a mark of its own.
    const struct {
        const char* name;
        u8 colour, mark;
    } icons[] = { { "ICON_MY_BONUSEXP", kGold, kWhite },     { "ICON_MY_BONUSFLASK", kRed, kWhite },
                  { "ICON_MY_POWERMOVE", kOrange, kBlack },  { "ICON_MY_DRAIN", kBlue, kWhite },
                  { "ICON_GOLDCOIN", kGold, kOrange },       { "ICON_HEAL_POTION", kRed, kDarkRed },
                  { "ICON_MANA_POTION", kBlue, kDarkBlue },  { "ICON_COMPASS", kWhite, kRed },
                  { "ICON_WP_DAGGER", kGrey0 + 24, kBrown }, { "ICON_SP_FIREBALL", kOrange, kRed },
                  { "ICON_TL_BOMB", kBlack, kOrange },       { "ICON_DEF_RING_LIFE", kGold, kGreen } };
    for (int i = 0; i < 12; i++) {
        int x0 = 48 + 16 * (i % 12), y0 = 160;
        u8 c = icons[i].colour, m = icons[i].mark;
        p0.Disc(x0, y0, 16, [c, m, i](int d2, int r2) { return d2 < r2 / (2 + i % 3) ? m : c; });
        add(icons[i].name, 0, x0, y0, 16, 16);
    }
    for (int k = 0; k < 5; k++) p0.Disc(32 + 16 * k + 2, 82, 12, [k](int, int) { return u8(kRed + k); });
    add("RADARSYMBOLS", 0, 32, 80, 80, 16);
    for (int y = 0; y < 32; y++) p0.Fill(112 + y / 4, 80 + y, 32 - y / 2, 1, (y / 4) & 1 ? kCape : kDarkRed);
    add("ODRICK_CAPE", 0, 112, 80, 32, 32);
    // Glows: four glow quarters in the top square (soft, ring, spark, hard disc), a glare below.
    p0.Disc(144, 80, 16, [](int d2, int r2) { return Ramp(d2, r2, kGrey0 + 8, 24, true); });
    p0.Disc(160, 80, 16, [](int d2, int r2) { return d2 > r2 / 2 ? Ramp(d2, r2, kGrey0 + 4, 20, true) : kClear; });
    p0.Disc(144, 96, 16, [](int d2, int r2) { return Ramp(d2, r2, kGrey0, 32, true); });
    p0.Disc(160, 96, 16, [](int d2, int r2) { return d2 < r2 * 2 / 3 ? u8(kGrey0 + 20) : kClear; });
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 32; x++) {
            int dx = x - 16, dy = (y - 8) * 4, d2 = dx * dx + dy * dy;
            p0.Put(144 + x, 112 + y, d2 < 256 ? Ramp(d2, 256, kGrey0 + 4, 24, true) : kClear);
        }
    add("GLOWS", 0, 144, 80, 32, 48);
    // Weather, decals and effects: a snow flake, a pool, a green mote, a shock-wave band, a ripple, the
    // rain's splatter, a leaf and a blood drop.
    p0.Disc(64, 192, 16, [](int d2, int r2) { return d2 < r2 / 3 ? kWhite : Ramp(d2, r2, kGrey0 + 16, 16, true); });
    add("W_SNOWFLAKE", 0, 64, 192, 16, 16);
    p0.Disc(80, 192, 32, [](int d2, int r2) { return Ramp(d2, r2, kGrey0 + 12, 20, true); });
    add("POOL_WATER", 0, 80, 192, 32, 32);
    p0.Fill(112 + 7, 192, 2, 16, kGreen), p0.Fill(112, 192 + 7, 16, 2, kGreen);
    p0.Disc(112 + 4, 192 + 4, 8, [](int, int) { return kGreen; });
    add("GLOWSTAR_GREEN", 0, 112, 192, 16, 16);
    for (int y = 0; y < 32; y++) p0.Fill(128, 192 + y, 32, 1, u8(kGrey0 + ((y / 4) & 1 ? 28 : 8)));
    add("FX_SHOCKWAVE_02", 0, 128, 192, 32, 32);
    add("FX_TWISTER", 0, 128, 192, 32, 32);   // the glowing coal's whirl: the same banded quad
    p0.Disc(160, 192, 32, [](int d2, int r2) { return d2 > r2 * 2 / 3 ? u8(kGrey0 + 24) : kClear; });
    for (int f = 0; f < 2; f++)
        p0.Disc(192 + 16 * f, 192, 16, [f](int d2, int r2) { return d2 > r2 / (2 + f) ? u8(kGrey0 + 20) : kClear; });
    for (int f = 0; f < 2; f++) p0.Fill(224 + 16 * f + 2, 192 + 4 + 2 * f, 12, 6, f ? kBrown : kOrange);
    p0.Disc(64, 224, 8, [](int, int) { return kRed; });

    // The arrows of the text boxes: more pages (down), the end (a square), the answer pointer (right).
    for (int y = 0; y < 8; y++) p0.Fill(4 + y / 2, 164 + y, 8 - y, 1, kWhite);
    add("ARROWICON_CONTINUE", 0, 0, 160, 16, 16);
    p0.Fill(20, 164, 8, 8, kWhite);
    add("ARROWICON_END", 0, 16, 160, 16, 16);
    for (int x = 0; x < 8; x++) p0.Fill(36 + x, 164 + x / 2, 1, 8 - x, kWhite);
    add("ARROWICON_INVENTORY", 0, 32, 160, 16, 16);
    // The mayor's portrait: a face in a frame.
    p0.Fill(0, 176, 48, 48, kBrown);
    p0.Fill(2, 178, 44, 44, kDarkBlue);
    p0.Disc(8, 182, 32, [](int, int) { return kSkin; });
    p0.Fill(16, 192, 4, 4, kBlack), p0.Fill(28, 192, 4, 4, kBlack), p0.Fill(18, 204, 12, 2, kDarkRed);
    p0.Fill(8, 178, 32, 6, kGrey0 + 24);
    add("MAYOR", 0, 0, 176, 48, 48);

    // Page 1: terrain textures, then the hero's figures (legs, body, head; four poses each). Each
    // 64 x 64 tile has a border of one texel holding the tile's opposite edge, so a filtered
    // cell edge blends with the next repeat of the tile, never with the colour key around it.
    for (int y = -1; y <= 64; y++)
        for (int x = -1; x <= 64; x++) {
            int tx = (x + 64) % 64, ty = (y + 64) % 64;
            p1.Put(1 + x, 1 + y, u8(kGrass0 + ((tx * 7 + ty * 13 + tx * ty) % 16)));
            p1.Put(67 + x, 1 + y, u8(kStone0 + ((tx / 16 + ty / 16) & 1 ? 4 : 10) + (tx * ty) % 3));
        }
    // Beside them the lakes' water: blue swell with pale crests, its border four texels wide for the
    // ripples' shifts.
    for (int y = -4; y < 68; y++)
        for (int x = -4; x < 68; x++) {
            int tx = (x + 64) % 64, ty = (y + 64) % 64, swell = tx % 32 < 16 ? tx % 16 : 15 - tx % 16;
            int crest = (ty + swell / 2) % 16, c = (tx * 5 + ty * 3) % 4 + (crest < 2 ? 12 - 4 * crest : 4);
            p1.Put(136 + x, 4 + y, u8(kWater0 + c));
        }
    std::vector<SpriteDesc> meshTextures = { { "GRASS_A", spw_Sprite(1, 1, 1, 64, 64) },
                                             { "STONE_A", spw_Sprite(1, 67, 1, 64, 64) },
                                             { "FX_WATER_LITTLE_RIPPLE", spw_Sprite(0, 160, 192, 32, 32) },
                                             { "ICE_A", spw_Sprite(1, 224, 128, 32, 32) },
                                             { "WATER_A", spw_Sprite(1, 136, 4, 64, 64) } };
    const u8 parts[3] = { kBrown, kBlue, kSkin };
    for (int s = 0; s < 3; s++)
        for (int pose = 0; pose < 4; pose++) {
            int x0 = (s * 4 + pose) * 16;
            p1.Fill(x0 + 4 + (pose & 1), 128 + 4 + pose, 8, 24, parts[s]);
            p1.Fill(x0 + 6, 128 + 28, 4, 4, kBlack);
        }

    AnimSetDesc dummy{ "DUMMY", { { "DUMMY", 0, 1, 0 } }, { spw_Frame(0, 0, 0, 32, 32, 0) } };
    // The splashes of rain, the falling leaves and the blood drops.
    AnimSetDesc weather{ "WEATHERFX",
                         { { "SPLATTER", 0, 2, ANIM_HOLD }, { "SPLASH", 0, 2, ANIM_HOLD } },
                         { spw_Frame(0, 192, 192, 16, 16, 2), spw_Frame(0, 208, 192, 16, 16, 2) } };
    AnimSetDesc leaf{ "LEAF",
                      { { "BUCHE", 0, 2, 0 } },
                      { spw_Frame(0, 224, 192, 16, 16, 4), spw_Frame(0, 240, 192, spw_InPage(240, 16), 16, 4) } };
    AnimSetDesc gore{ "GORE", { { "DROP", 0, 1, 0 } }, { spw_Frame(0, 64, 224, 8, 8, 0) } };
    // The town's rat on page 1 below the terrain: four walking poses, a bite, a flinch and a fall.
    for (int pose = 0; pose < 7; pose++) {
        int x0 = pose * 32, y0 = 72, bob = pose < 4 ? (pose & 1) : 0;
        bool dead = pose == 6;
        u8 fur = pose == 5 ? kRed : kBrown;
        p1.Fill(x0 + 6, y0 + 6 + bob, 18, 8, fur);
        p1.Fill(x0 + (pose == 4 ? 24 : 22), y0 + 5 + bob, 6, 6, fur);
        p1.Put(x0 + (pose == 4 ? 27 : 25), y0 + 7 + bob, kBlack);
        if (pose == 4) p1.Fill(x0 + 29, y0 + 9, 2, 2, kDarkRed);
        p1.Fill(x0 + 1, y0 + 9 + bob, 6, 1, kSkin);
        int legY = dead ? y0 + 4 : y0 + 14;
        p1.Fill(x0 + 8 + (pose & 1) * 2, legY, 2, 2, fur);
        p1.Fill(x0 + 18 - (pose & 1) * 2, legY, 2, 2, fur);
    }
    AnimSetDesc rat{ "RAT",
                     { { "WALK", 0, 4, 0 }, { "ATTACK", 4, 1, 0 }, { "HIT", 5, 1, 0 }, { "DIE", 6, 1, ANIM_HOLD } },
                     {} };
    for (int pose = 0; pose < 7; pose++) rat.frames.push_back(spw_Frame(1, u8(pose * 32), 72, 32, 16, 4));
    // Smoke puffs that swell, fireballs that grow and burn out, and the red spark of a critical hit.
    AnimSetDesc smoke{ "SMOKE", { { "SMOKE", 0, 4, ANIM_HOLD } }, {} };
    for (int f = 0; f < 4; f++) {
        int w = 8 + 2 * f;
        p1.Disc(f * 16 + (16 - w) / 2, 96 + (16 - w) / 2, w,
                [](int d2, int r2) { return Ramp(d2, r2, kGrey0 + 8, 16, true); });
        smoke.frames.push_back(spw_Frame(1, u8(f * 16), 96, 16, 16, 4));
    }
    AnimSetDesc explosions{ "EXPLOSIONS", { { "EXPLO", 0, 8, ANIM_HOLD } }, {} };
    for (int f = 0; f < 8; f++) {
        int w = f < 4 ? 8 + 2 * f : 16 - 2 * (f - 4);
        bool hot = f < 5;
        p1.Disc(f * 16 + (16 - w) / 2, 112 + (16 - w) / 2, w, [hot](int d2, int r2) {
            return hot ? (d2 < r2 / 4 ? kGold : d2 < r2 / 2 ? kOrange : kRed) : Ramp(d2, r2, kGrey0 + 4, 12, true);
        });
        explosions.frames.push_back(spw_Frame(1, u8(f * 16), 112, 16, 16, 2));
    }
    p1.Fill(128 + 7, 96, 2, 16, kRed), p1.Fill(128, 96 + 7, 16, 2, kRed);
    add("DUSTSTAR_RED", 1, 128, 96, 16, 16);
    add("DUSTSTAR_RED_RED", 1, 128, 96, 16, 16);   // the melee drain's hit points
    // The town's pickups: a turning coin (four frames) and a healing potion.
    AnimSetDesc items{ "ITEMS", { { "GOLDCOIN", 0, 4, 0 }, { "MAGICBOOK", 4, 1, 0 } }, {} };
    for (int f = 0; f < 4; f++) items.frames.push_back(spw_Frame(0, 160, 0, 16, 16, 2));
    // The spell book on page 1: a red cover with a gold spine and a gold flame mark.
    p1.Fill(80 + 2, 224 + 1, 12, 14, kDarkRed), p1.Fill(80 + 2, 224 + 1, 2, 14, kGold);
    p1.Fill(80 + 7, 224 + 5, 4, 6, kOrange), p1.Fill(80 + 8, 224 + 7, 2, 3, kGold);
    items.frames.push_back(spw_Frame(1, 80, 224, 16, 16, 0));
    AnimSetDesc potions{ "FLASKS", { { "HEALMID", 0, 1, 0 } }, { spw_Frame(0, 128 + 48, 32, 24, 40, 0) } };
    // The blue sparkle of fountains, point cubes and solved puzzles; the blinking star that fountains
    // carry; the green crystal, a diamond with a bright core.
    p1.Fill(160 + 7, 96, 2, 16, kBlue), p1.Fill(160, 96 + 7, 16, 2, kBlue), p1.Fill(160 + 6, 96 + 6, 4, 4, kWhite);
    add("DUSTSTAR_BLUE", 1, 160, 96, 16, 16);
    add("FX_WATER_RIPPLE", 1, 160, 96, 16, 16);   // the fairy lights' ripples share the blue sparkle
    p1.Disc(176 + 4, 96 + 4, 8, [](int d2, int r2) { return d2 < r2 / 3 ? kWhite : kGold; });
    AnimSetDesc star{ "BLINKSTAR", { { "STAR", 0, 1, 0 } }, { spw_Frame(1, 176, 96, 16, 16, 0) } };
    for (int y = 0; y < 24; y++) {
        int half = y < 12 ? y * 7 / 12 : (23 - y) * 7 / 12;
        p1.Fill(192 + 8 - half, 96 + y, 2 * half, 1, y > 8 && y < 15 && half > 2 ? kWhite : kGreen);
    }
    AnimSetDesc crystal{ "CRYSTAL_GREEN", { { "CRYSTAL", 0, 1, 0 } }, { spw_Frame(1, 192, 96, 16, 24, 0) } };
    // The other four crystals in their colours, in free corners of the page.
    const struct {
        const char* name;
        u8 colour, u, v;
    } kCrystals[] = { { "CRYSTAL_RED", kRed, 112, 224 },
                      { "CRYSTAL_BLUE", kBlue, 128, 224 },
                      { "CRYSTAL_YELLOW", kGold, 144, 224 },
                      { "CRYSTAL_WHITE", kWhite, 224, 208 } };
    std::vector<AnimSetDesc> crystals;
    for (const auto& k : kCrystals) {
        for (int y = 0; y < 24; y++) {
            int half = y < 12 ? y * 7 / 12 : (23 - y) * 7 / 12;
            bool core = y > 8 && y < 15 && half > 2;
            p1.Fill(k.u + 8 - half, k.v + y, 2 * half, 1, core ? (k.colour == kWhite ? u8(kGrey0 + 20) : kWhite) : k.colour);
        }
        crystals.push_back({ k.name, { { "CRYSTAL", 0, 1, 0 } }, { spw_Frame(1, k.u, k.v, 16, 24, 0) } });
    }
    // The spells: an ice tile (blue with pale streaks) and the lightning's two bands, bright in the middle.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) p1.Put(224 + x, 128 + y, (x + 2 * y) % 11 == 0 ? kWhite : kBlue);
    for (int band = 0; band < 2; band++)
        for (int y = 0; y < 16; y++) {
            int d = y < 8 ? 7 - y : y - 8;
            u8 c = d < 2 ? kWhite : d < 5 ? (band ? kGreen : kBlue) : kClear;
            p1.Fill(192, 160 + 16 * band + y, 32, 1, c);
        }
    add("LIGHTNING_BLUE", 1, 192, 160, 32, 16);
    add("LIGHTNING_GREEN", 1, 192, 176, 32, 16);
    add("LIGHTNING_WHITE", 1, 192, 160, 32, 16);   // the volcano's vision: the blue band's white core
    // The yellow and the red lightning in half-height bands below them.
    const u8 halfBands[2] = { kGold, kRed };
    for (int band = 0; band < 2; band++)
        for (int y = 0; y < 8; y++) {
            int d = y < 4 ? 3 - y : y - 4;
            u8 c = d < 1 ? kWhite : d < 3 ? halfBands[band] : kClear;
            p1.Fill(192, 192 + 8 * band + y, 32, 1, c);
        }
    add("LIGHTNING_YELLOW", 1, 192, 192, 32, 8);
    add("LIGHTNING_RED", 1, 192, 200, 32, 8);
    // The crypt's fire wall burns with the big fire's texels.
    add("PLASMA_RED", 0, 224, 0, spw_InPage(224, 32), 32);
    // The beholder's ice ray is a row of ice cubes; the lizard mage's shock wave shines in green bands.
    add("ICECUBE", 1, 224, 128, spw_InPage(224, 32), 32);
    add("PLASMA_GREEN", 1, 192, 176, 32, 16);
    add("PLASMA_BLUE", 1, 192, 160, 32, 16);   // the volcano's crystal beams
    // The falling rocks of the meteor rain and the earthquake: a lumpy stone in two turns.
    AnimSetDesc rock{ "ROCK", { { "ROCK", 0, 2, 0 } }, {} };
    for (int f = 0; f < 2; f++) {
        p1.Disc(208 + 16 * f + 1, 96 + 1, 14, [f](int d2, int r2) {
            return d2 < r2 / 4 ? u8(kStone0 + 12) : (d2 + 7 * f) % 5 == 0 ? kBrown : u8(kStone0 + 6);
        });
        rock.frames.push_back(spw_Frame(1, u8(208 + 16 * f), 96, 16, 16, 4));
    }
    // The bomb on page 1: a dark ball whose fuse burns in two frames; the closed mark the tool
    // ring lays over the tool icon; the grappling claw's braided string.
    for (int f = 0; f < 2; f++) {
        p1.Disc(224 + 16 * f + 2, 160 + 3, 12, [](int d2, int r2) { return d2 < r2 / 5 ? u8(kGrey0 + 20) : kBlack; });
        p1.Fill(224 + 16 * f + 8, 160, 2, 3, f ? kGold : kOrange);
    }
    AnimSetDesc bomb{ "BOMB",
                      { { "BOMB", 0, 2, 0 } },
                      { spw_Frame(1, 224, 160, 16, 16, 2), spw_Frame(1, 240, 160, spw_InPage(240, 16), 16, 2) } };
    p1.Disc(160, 208, 32, [](int d2, int r2) { return d2 > r2 * 2 / 3 ? u8(kGrey0 + 6) : u8(kGrey0 + 14); });
    for (int k = 8; k < 24; k++)
        p1.Fill(160 + k, 208 + k, 2, 2, kDarkRed), p1.Fill(160 + 30 - k, 208 + k, 2, 2, kDarkRed);
    add("ICONS_CLOSED", 1, 160, 208, 32, 32);
    for (int x = 0; x < 32; x++) p1.Fill(192 + x, 208 + (x / 2) % 4, 1, 4, (x / 4) & 1 ? kBrown : kGold);
    add("FX_CLAWSTRING", 1, 192, 208, 32, 8);
    // The menu's pixel dust: four frames of scattered specks on the menu's page.
    AnimSetDesc dust{ "PIXELDUST", { { "PIXELDUST", 0, 4, 0 } }, {} };
    for (int f = 0; f < 4; f++) dust.frames.push_back(spw_Frame(2, u8(192 + 8 * f), 0, 8, 8, 2));
    DrawMenuPage(d.pages8[2], sprites, high);
    // The options panel's slider on page 1: two end caps, the bar piece and the arrow above it.
    p1.Fill(0, 224, 8, 16, kGold), p1.Fill(2, 226, 4, 12, kBrown);
    add("OPTIONSLIDER_LINKS", 1, 0, 224, 8, 16);
    p1.Fill(8, 224, 32, 8, kGrey0 + 12), p1.Fill(8, 227, 32, 2, kGrey0 + 28);
    add("OPTIONSLIDER_MITTE", 1, 8, 224, 32, 8);
    p1.Fill(40, 224, 8, 16, kGold), p1.Fill(42, 226, 4, 12, kBrown);
    add("OPTIONSLIDER_RECHTS", 1, 40, 224, 8, 16);
    for (int y = 0; y < 16; y++)
        p1.Fill(48 + 6 - (y < 8 ? y * 3 / 4 : 5), 224 + y, y < 8 ? 2 * (y * 3 / 4) + 1 : 11, 1, kWhite);
    add("OPTIONSLIDER_ARROW", 1, 48, 224, 12, 16);
    // The dagger lying in the town: a steel blade over a gold guard and a brown grip.
    p1.Fill(64 + 7, 224, 2, 10, kWhite), p1.Fill(64 + 3, 234, 10, 2, kGold), p1.Fill(64 + 7, 236, 2, 4, kBrown);
    AnimSetDesc weapons{ "WEAPONS", { { "DAGGER", 0, 1, 0 } }, { spw_Frame(1, 64, 224, 16, 16, 0) } };
    // The compass in the uncle's cellar: a gold case with a red needle.
    p1.Disc(96 + 1, 224 + 1, 14, [](int d2, int r2) { return d2 < r2 * 2 / 3 ? kWhite : kGold; });
    p1.Fill(96 + 7, 224 + 3, 2, 5, kRed), p1.Fill(96 + 7, 224 + 8, 2, 5, kGrey0 + 12);
    AnimSetDesc compass{ "COMPASS", { { "COMPASS", 0, 1, 0 } }, { spw_Frame(1, 96, 224, 16, 16, 0) } };
    std::vector<AnimSetDesc> sets = spw_SampleHeroSets();
    sets.insert(sets.end(), { dummy, weather, leaf, gore, rat, smoke, explosions, items, potions, star, crystal, dust,
                              weapons, rock, bomb, compass });
    sets.insert(sets.end(), crystals.begin(), crystals.end());
    // The respawn rune's environment map: blue and white bands of a shock wave.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int dx = x - 16, dy = y - 16;
            p1.Put(224 + x, 176 + y, ((dx * dx + dy * dy) / 48) & 1 ? kWhite : kBlue);
        }
    add("FX_SHOCKWAVE_01", 1, 224, 176, spw_InPage(224, 32), 32);
    add("RADAR_WAVE", 1, 224, 176, spw_InPage(224, 32), 32);   // the welder's flame ring
    // The floating digits' pictures on page 1, below the figures; the main font bank names them.
    std::vector<u8> digits = fntw_DigitPixels();
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 80; x++)
            if (digits[size_t(y * 80 + x)]) p1.Put(x, 192 + y, kWhite);
    // The region's own pictures on pages of their own (the page list grows last).
    if (addOwn) addOwn(d, sets);
    AddItemIcons(d, sprites);
    std::vector<AnimTexture> animTextures;
    if (addTextures) addTextures(meshTextures, animTextures);
    Bytes fontBank = fntw_Bank(fntw_SampleMainBank(1, 0, 192));
    d.tail = spw_LevelTail(sprites, meshTextures, animTextures, sets, fontBank);
    if (high) {
        for (const Bytes& page : d.pages8) {
            std::vector<u16> texels(TPLW_TEXELS);
            for (int i = 0; i < TPLW_TEXELS; i++)
                texels[size_t(i)] = Texel16(&d.palette[3 * page[size_t(i)]], page[size_t(i)] != kClear);
            d.pages16.push_back(texels);
        }
    }
    return d;
}

TplDesc spw_SampleLevelSet(bool high) { return spw_LevelSet(high, townw_AddFigures); }
