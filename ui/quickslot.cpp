// ui/quickslot.cpp — the four quick-slot rings and the hero's selections, the status bar at the
// left edge, the ring flashes and sparkles, and the boss energy bar at the right edge.
#include "ui/quickslot.h"

#include <cstdio>
#include <cstring>

#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "hero/tools.h"
#include "render/anim.h"
#include "render/prim.h"
#include "shell/frame.h"
#include "shell/modes.h"
#include "shell/screen.h"
#include "ui/font.h"
#include "ui/hud.h"
#include "ui/items.h"
#include "ui/menu.h"
#include "ui/text.h"

// Links the items the hero owns to four rings of selections and draws them with the surrounding
// bars and effects. A ring lists eight possible items; its current field counts only the owned
// ones, while the hero's gear byte holds the place in the full list plus one, with 0 for nothing.
// inv_GetQuickSlot and inv_SelectRingEntry convert between the two, and inv_RebuildRing must run
// when ownership changes. inv_Init fetches the sprites, texts and item rows that the drawing uses.
// inv_DrawStatusBar, inv_UpdateEnemyBar and inv_UpdateSparkles then advance and draw their parts,
// scaled by gFrameStep.
QuickSlotRing gQuickSlotRings[QUICK_SLOT_RINGS] = {
    { .name = "CS_WEAPON",
      .openingAngle = 1024,
      .category = { "WP_DAGGER", "WP_LONGSWORD", "WP_WARMACE", "WP_WARHAMMER", "WP_AXE", "WP_BOW_BROAD", "WP_BOW_FIRE",
                    "WP_BOW_WATER" } },
    { .name = "CS_TOOL",
      .openingAngle = 1024,
      .category = { "TL_BOMB", "TL_RADAR", "TL_ACCELERATOR", "TL_CLAW", "TBA", "TBA", "TBA", "TBA" } },
    { .name = "CS_SPELL",
      .openingAngle = 1024,
      .category = { "SP_FIREBALL", "SP_ICECLAW", "SP_VORTEX", "SP_METEOR", "SP_LIGHTNING", "SP_OSHIELD",
                    "SP_EARTHQUAKE", "TBA" } },
    { .name = "CS_DEFENSE",
      .openingAngle = 1024,
      .category = { "DEF_AMULET_ANKH", "DEF_RING_LIFE", "DEF_AMULET_SORCERY", "DEF_CHAINMAIL", "DEF_BELT_STONESKIN",
                    "DEF_MAGICAL_CAPE", "DEF_AMULET_EXPERIENCE", "DEF_GLOVES_DEXTERITY" } },
};
// Indexed by gear number, not by ring: the spell ring is ring 2 but its row is kept at 1. Go
// through kGearOf.
ItemCount* gSelectedRows[QUICK_SLOT_RINGS];
RingFlash gRingFlashes[RING_FLASHES];
Sparkle gSparkles[SPARKLES];
BossBar gBossBar;
RingSelection gRingSelection;
// Per mille of the width: -125 with the bar moved out to the left, 0 with it in place.
i32 gStatusSlide;

namespace {

constexpr int GEAR_WEAPON = 0, GEAR_SPELL = 1, GEAR_TOOL = 2, GEAR_PROTECTION = 3;
// Shares its byte with the protection selection, so GearByte masks it out and SetGearByte carries
// it over. Selections there must stay below 0x80.
constexpr u8 TORCH_BIT = 0x80;   // of the protection byte
constexpr int STAT_MAX = 40;

// Per ring of the table: its HeroGear byte and its place in the status bar's column.
constexpr int kGearOf[QUICK_SLOT_RINGS] = { GEAR_WEAPON, GEAR_TOOL, GEAR_SPELL, GEAR_PROTECTION };
constexpr int kColumnOf[QUICK_SLOT_RINGS] = { 0, 3, 1, 2 };   // weapon, spell, protection, tool from the top
// The inverse of kColumnOf; change both together.
constexpr int kRingInColumn[QUICK_SLOT_RINGS] = { qsr_WEAPON, qsr_SPELL, qsr_DEFENSE, qsr_TOOL };

struct InvSprites {
    Sprite *skillsEmpty, *holderLeft, *holderRight, *holderRight2;
    Sprite *bossTop, *bossBottom, *arrow1, *arrow2, *noTrade;
    Sprite *starBlue, *starGreen, *starYellow;
    Sprite* mystic[4];
    Sprite* fieldIcons[3];
    Sprite* crystalIcons[5];
    Sprite* slots[20];
    Sprite* rails[4];
    const char16_t* statText[5];
    Font* status;
    ItemCount* ammo[3];
    ItemCount* crystalGreen;
    i32 sparkleDebt;   // blue sparkles owed to the cursor rectangle, in 1/256
};
InvSprites sInv;

// Takes 64 bits, so a product can be limited before it is narrowed.
i32 Clamp(i64 v, i32 lo, i32 hi) { return i32(v < lo ? lo : v > hi ? hi : v); }

u8 GearByte(int ring)
{
    // Reads the gear as four bytes in a row from weapon on, so HeroGear must keep weapon, spell,
    // tool and protection adjacent and in this order.
    const u8* bytes = &gHeroGear.weapon;
    u8 b = bytes[kGearOf[ring]];
    return kGearOf[ring] == GEAR_PROTECTION ? u8(b & ~TORCH_BIT) : b;
}

void SetGearByte(int ring, u8 value)
{
    u8* bytes = &gHeroGear.weapon;
    u8& b = bytes[kGearOf[ring]];
    b = kGearOf[ring] == GEAR_PROTECTION ? u8((b & TORCH_BIT) | value) : value;
}

int RingIndex(const char* name)
{
    if (!name) return -1;
    for (int r = 0; r < QUICK_SLOT_RINGS; r++)
        if (std::strcmp(gQuickSlotRings[r].name, name) == 0) return r;
    return -1;
}

ItemCount* OwnedRow(const QuickSlotRing& ring, int position)
{
    ItemCount* row = inv_FindItem(ring.category[position]);
    // An item with a count of 0, or a ring name without an item row, is not owned.
    return row && row->count != 0 ? row : nullptr;
}

// The category position (0..7) of the ring's owned entry `owned`, or -1.
int CategoryPosition(const QuickSlotRing& ring, int owned)
{
    // With positions 0, 2 and 5 owned, entry 1 is position 2 and entry 3 gives -1. The item counts
    // are read afresh, so the answer can differ from the ring's stored icons until it is rebuilt.
    for (int k = 0, n = 0; k < QUICK_SLOT_ENTRIES; k++) {
        if (!OwnedRow(ring, k)) continue;
        if (n++ == owned) return k;
    }
    return -1;
}

void StartFlash(int ring)
{
    i16 x = i16(50 * gScreenWidth / 1000);
    static const int kY[4] = { 293, 393, 493, 593 };
    i16 y = i16(kY[kColumnOf[ring]] * gScreenHeight / 1000);
    RingFlash* slot = nullptr;
    // A flash still running at this place is restarted rather than doubled. Otherwise the first
    // idle slot is taken, and with none idle the flash is dropped.
    for (RingFlash& f : gRingFlashes)
        if (f.x == x && f.y == y && f.timer > 0) slot = &f;
    for (RingFlash& f : gRingFlashes)
        if (!slot && f.timer <= 0) slot = &f;
    if (!slot) return;
    *slot = { x, y, 2048, 0 };
}

// Centre of the icon of column j (weapon, spell, protection, tool) for the stat bars and squares.
int ColumnY(int column) { return (330 + 100 * column) * gScreenHeight / 1000; }

void PushColourRect(int x, int y, int w, int h, int r, int g, int b, int bucket, bool semi)
{
    // Empty sizes draw nothing, so callers can pass a fill of 0 without a test of their own.
    if (w <= 0 || h <= 0) return;
    Prim* p = ren_TakePrim(sizeof(PrimRect));
    if (!p) return;
    auto* rc = reinterpret_cast<PrimRect*>(p);
    rc->xy = { i16(x), i16(y) };
    rc->width = i16(w), rc->height = i16(h);
    p->r = ren_Sat8(r), p->g = ren_Sat8(g), p->b = ren_Sat8(b);
    p->code = semi ? prm_RECT | prm_SEMI : prm_RECT;
    ren_PushPrim(p, bucket);
}

// A sprite cut to the columns [0, width) at (x, y), with its page.
void PushSpritePart(Sprite* s, int x, int y, int left, int width, int grey, int bucket, int blend)
{
    if (!s || width <= 0) return;
    Prim* p = hud_AddSprite(s, i16(x), i16(y), bucket);
    if (p) {
        auto* sp = reinterpret_cast<PrimSprite*>(p);
        // Shifts the texture start to match the cut. x is where the cut part begins on the screen,
        // so the caller adds the left offset itself.
        sp->uv.u = u8(s->u + left);
        sp->width = i16(width);
        p->r = p->g = p->b = u8(grey);
        p->code = blend ? prm_SPRITE | prm_SEMI : prm_SPRITE;
    }
    ren_PushDrawMode(bucket, ren_PageWord(anm_SpriteTexture(s), blend));
}

// True in the menu alone, not while the tutorial, level-up or trader mode is set as well.
bool PlainMenu() { return (gGameMode & (mode_MENU | mode_TUTORIAL | mode_LEVELUP | mode_TRADER)) == mode_MENU; }

void AddSparkle(int x, int y, Sprite* sprite)
{
    if (!sprite) return;
    for (Sparkle& s : gSparkles) {
        // A timer at or below 0 marks a free slot; with none free the sparkle is dropped. The life
        // of 2048 is half a turn, which lets inv_UpdateSparkles take the size straight from the
        // sine.
        if (s.timer > 0) continue;
        s = { i16(x), i16(y), 2048, sprite };
        return;
    }
}

void DrawBow(const QuickSlotRing& ring, const Sprite* icon)
{
    int weapon = GearByte(qsr_WEAPON);
    // Gear bytes 6..8 are ring positions 5..7, the three bows. sInv.ammo has to be in the same
    // order, so that byte 6 reads the count of WP_AMMO_BROAD.
    if (weapon < 6 || weapon > 8 || !icon) return;
    char16_t digits[8];
    inv_FormatNumber(sInv.ammo[weapon - 6] ? sInv.ammo[weapon - 6]->count : 0, digits);
    dlg_DrawText(sInv.status, digits, ring.x + icon->width / 2, ring.y - icon->height * 2 / 3, 6, 96, 96, 96, 0,
                 txf_RIGHT | txf_SEMI | txf_OUTLINE);
}

void DrawMysticIcons()
{
    for (int i = 0; i < 4; i++) {
        bool lit = gHeroStats && gHeroStats->mystic >= gMysticThresholds[i];
        // 160 lies above the neutral 128, so a lit icon also gets the second, brightening pass of
        // inv_DrawIconScaled.
        u32 grey = lit ? 160 : 40;
        inv_DrawIcon(sInv.mystic[i], (99 + 50 * i) * gScreenWidth / 1000, 523 * gScreenWidth / 1000, 6, 256,
                     grey | grey << 8 | grey << 16, 0);
    }
}

i32 ExperiencePercent()
{
    if (gGameMode & mode_LEVELUP)
        return gLevelUpTotalPoints > 0 ? Clamp(i64(gLevelUpFreePoints) * 100 / gLevelUpTotalPoints, 0, 100) : 0;
    if (!gHeroStats) return 0;
    int level = Clamp(gHeroStats->level, 0, HERO_LEVELS - 1);
    // Progress within the current level: with bounds of 1000 and 3000, 1500 points give 25. Level
    // 0 starts from 0, and bounds that do not rise count as full, which also avoids a division by
    // zero.
    i64 from = level > 0 ? gExperienceTable[level - 1] : 0, to = gExperienceTable[level];
    if (to <= from) return 100;
    return Clamp((i64(gHeroStats->experience) - from) * 100 / (to - from), 0, 100);
}

void DrawStatBars()
{
    // Red is in the lowest byte, so 0x2020C0 is red.
    static const u32 kColours[4] = { 0x2020C0, 0xC04020, 0x20A020, 0x2080E0 };   // red, blue, green, orange
    const i8 values[4] = { gHeroStats ? gHeroStats->strength : i8(0), gHeroStats ? gHeroStats->intelligence : i8(0),
                           gHeroStats ? gHeroStats->constitution : i8(0), gHeroStats ? gHeroStats->mystic : i8(0) };
    // The raised and may-take values only count during a level-up; otherwise zeros are passed,
    // whatever the globals still hold.
    bool levelUp = gGameMode & mode_LEVELUP;
    int x = 303 * gScreenWidth / 1000;
    for (int j = 0; j < 4; j++)
        inv_DrawStatBar(x, ColumnY(j), sInv.statText[j], kColours[j], values[j], levelUp ? gLevelUpRaised[j] : 0,
                        STAT_MAX, levelUp ? gLevelUpMayTake[j] : 0);
    inv_DrawStatBar(x, 200 * gScreenHeight / 1000, sInv.statText[4], 0x808080, ExperiencePercent(), 0, 100, 0);
}

void DrawBossBar()
{
    BossBar& bb = gBossBar;
    Sprite* bar = sInv.skillsEmpty;
    if (bb.slide <= 0 || bb.max < 1 || !bar) return;
    int W = gScreenWidth, H = gScreenHeight;
    // Slides in from the right edge along a quarter sine: at 640 pixels and a slide of 1024, x is
    // 640 - 57 = 583.
    int x = W - ang_Sin(bb.slide) * 90 * W / 1000 / 4096, y = 320 * H / 1000;
    int len = bar->width, thick = bar->height;   // turned a quarter: the bar's length runs down
    int left = x - thick / 2;
    if (sInv.bossTop)
        PushSpritePart(sInv.bossTop, x - sInv.bossTop->width / 2, y - sInv.bossTop->height, 0, sInv.bossTop->width, 128,
                       8, 0);
    if (sInv.bossBottom)
        PushSpritePart(sInv.bossBottom, x - sInv.bossBottom->width / 2, y + len, 0, sInv.bossBottom->width, 128, 8, 0);
    // The lost part is black at the top and the rest fills from below. With 30 of 120 left and a
    // bar 200 long, 150 pixels are lost. The product is formed in 64 bits so large hit points do
    // not overflow.
    int lost = int(i64(bb.max - bb.value) * len / bb.max);
    PushColourRect(left, y, thick, lost, 0, 0, 0, 9, false);
    // Over the bar, so the tint shows through the sprite's dark inside.
    PushColourRect(left, y + lost, thick, len - lost, 160, 40, 40, 9, true);
    TexQuad q{};
    // The sprite turned a quarter: its left edge runs along the top.
    q.xy[0] = { i16(left + thick), i16(y) }, q.xy[1] = { i16(left + thick), i16(y + len) };
    // Corners and texture points are paired by index: corners 0 and 1 run down the right side and
    // carry the sprite's top edge from left to right, which makes the turn.
    q.xy[2] = { i16(left), i16(y) }, q.xy[3] = { i16(left), i16(y + len) };
    q.uv[0] = { bar->u, bar->v }, q.uv[1] = { u8(bar->u + len - 1), bar->v };
    q.uv[2] = { bar->u, u8(bar->v + thick - 1) }, q.uv[3] = { u8(bar->u + len - 1), u8(bar->v + thick - 1) };
    q.clut = u16(bar->clutRow * 64);
    q.page = ren_PageWord(anm_SpriteTexture(bar), 0);
    q.r = q.g = q.b = 128;
    ren_PushTexQuad(q, prm_FLAT_TEX_QUAD, 0, 10);
    ren_PushDrawMode(10, q.page);
    // Small flickering sparks along the fill line.
    for (int i = 0; i < BOSS_SPARKS; i++) {
        // A spark is drawn on about one call in four, which gives the flicker. Its lowest sparkY
        // bit puts it on one of the two pixel rows at the fill line.
        if (mth_Rand() & 3) continue;
        PushColourRect(left + bb.sparkX[i] % (thick > 0 ? thick : 1), y + lost - 1 + (bb.sparkY[i] & 1), 1, 1,
                       bb.sparkColour[i], bb.sparkColour[i], 64, 8, true);
    }
}

}   // namespace

// Writes 0..999999 in decimal and returns the place of the terminator, so a caller can append
// there, as inv_DrawStatBar does. out needs room for up to seven characters.
char16_t* inv_FormatNumber(int value, char16_t* out)
{
    value = Clamp(value, 0, 999999);
    char16_t digits[6];
    int n = 0;
    // The digits come out lowest first and are copied back in reverse. The loop runs at least
    // once, so 0 gives one digit.
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value);
    while (n) *out++ = digits[--n];
    *out = 0;
    return out;
}

// Turns a selection of 1..8 into the ring's current entry. With positions 0, 2 and 5 owned,
// selection 3 is position 2 and current becomes 1. If the item is not owned the result is null and
// current stays as it was. The gear byte is left to the caller.
ItemCount* inv_SelectRingEntry(int ring, u8 selection)
{
    if (ring < 0 || ring >= QUICK_SLOT_RINGS || selection == 0 || selection > QUICK_SLOT_ENTRIES) return nullptr;
    QuickSlotRing& r = gQuickSlotRings[ring];
    ItemCount* row = OwnedRow(r, selection - 1);
    if (!row) return nullptr;
    int owned = 0;
    for (int k = 0; k < selection - 1; k++)
        if (OwnedRow(r, k)) owned++;
    r.current = i16(owned);
    return row;
}

// The way back: with positions 0, 2 and 5 owned and current 1, the result is 3. 0 means nothing is
// selected, and *out is then null; out itself may be null.
int inv_GetQuickSlot(int ring, ItemCount** out)
{
    if (out) *out = nullptr;
    if (ring < 0 || ring >= QUICK_SLOT_RINGS) return 0;
    const QuickSlotRing& r = gQuickSlotRings[ring];
    int k = r.owned > 0 ? CategoryPosition(r, r.current) : -1;
    if (k < 0) return 0;
    if (out) *out = inv_FindItem(r.category[k]);
    return k + 1;
}

// Packs the owned items to the front of the ring, keeps the former selection if it is still owned,
// and writes the result to the gear byte and gSelectedRows. Returns null for an unknown ring name.
QuickSlotRing* inv_RebuildRing(const char* ringName)
{
    int index = RingIndex(ringName);
    if (index < 0) return nullptr;
    QuickSlotRing& r = gQuickSlotRings[index];
    int owned = 0, remembered = 0;
    for (int k = 0; k < QUICK_SLOT_ENTRIES; k++) {
        ItemCount* row = OwnedRow(r, k);
        if (!row) continue;
        r.icons[owned] = row->icon;
        r.kinds[owned] = inv_FindKind(r.category[k]);
        // Finds the old selection by its item row, since its owned index shifts when an item
        // before it comes or goes.
        for (ItemCount* selected : gSelectedRows)
            if (selected == row) remembered = owned;
        owned++;
    }
    for (int k = owned; k < QUICK_SLOT_ENTRIES; k++) r.icons[k] = nullptr, r.kinds[k] = nullptr;
    // There is one gRingSelection for the four rings, so rebuilding one of them also resets a
    // selection in progress on another.
    for (int k = 0; k < QUICK_SLOT_ENTRIES; k++) {
        gRingSelection.brightness[k] = 256;
        gRingSelection.bob[k] = i16(mth_Rand() & 4095);
    }
    // Compares with the old count, so it must come before r.owned is set. Restoring a game brings
    // items back without a flash.
    if (owned > r.owned && !(gGameMode & mode_RESTORE)) StartFlash(index);
    r.owned = i16(owned);
    // If the selected item is gone, the first owned one takes its place.
    r.current = i16(owned ? remembered : 0);
    gRingSelection.expansion = 0;
    gRingSelection.pending[0] = gRingSelection.pending[1] = 0;
    gRingSelection.chosen = r.current;
    ItemCount* row = nullptr;
    int position = inv_GetQuickSlot(index, &row);
    SetGearByte(index, u8(position));
    gSelectedRows[kGearOf[index]] = row;
    return &r;
}

// Carries the rings' current entries over to the gear bytes and gSelectedRows. It does not repack
// the icons; that needs inv_RebuildRing.
void inv_SyncSelections()
{
    for (int ring = 0; ring < QUICK_SLOT_RINGS; ring++) {
        ItemCount* row = nullptr;
        SetGearByte(ring, u8(inv_GetQuickSlot(ring, &row)));
        gSelectedRows[kGearOf[ring]] = row;
    }
}

// A selection byte above 8 (a damaged save) selects nothing.
void inv_RestoreQuickSlots()
{
    for (int ring = 0; ring < QUICK_SLOT_RINGS; ring++) {
        if (GearByte(ring) > QUICK_SLOT_ENTRIES) SetGearByte(ring, 0);
        gSelectedRows[kGearOf[ring]] = inv_SelectRingEntry(ring, GearByte(ring));
    }
}

void inv_Init()
{
    InvSprites& s = sInv;
    s.skillsEmpty = anm_FindSprite("SKILLS_EMPTY");
    s.holderLeft = anm_FindSprite("SKILLS_HALTERUNG_LINKS");
    s.holderRight = anm_FindSprite("SKILLS_HALTERUNG_RECHTS");
    s.holderRight2 = anm_FindSprite("SKILLS_HALTERUNG_RECHTS_2");
    s.bossTop = anm_FindSprite("INVENT_ENDBOSS_OBEN");
    s.bossBottom = anm_FindSprite("INVENT_ENDBOSS_UNTEN");
    s.arrow1 = anm_FindSprite("MENUEARROW_1");
    s.arrow2 = anm_FindSprite("MENUEARROW_2");
    s.noTrade = anm_FindSprite("NOTRADE");
    s.starBlue = anm_FindSprite("DUSTSTAR_BLUE");
    s.starGreen = anm_FindSprite("DUSTSTAR_GREEN");
    s.starYellow = anm_FindSprite("DUSTSTAR_YELLOW");
    const char* mystic[4] = { "ICON_MY_BONUSEXP", "ICON_MY_BONUSFLASK", "ICON_MY_POWERMOVE", "ICON_MY_DRAIN" };
    for (int i = 0; i < 4; i++) s.mystic[i] = anm_FindSprite(mystic[i]);
    const char* fields[3] = { "ICON_MAP", "ICON_QUESTLOG", "ICON_LSM" };
    for (int i = 0; i < 3; i++) s.fieldIcons[i] = anm_FindSprite(fields[i]);
    const char* crystals[5] = { "ICON_CRYSTAL_GREEN", "ICON_CRYSTAL_YELLOW", "ICON_CRYSTAL_BLUE", "ICON_CRYSTAL_RED",
                                "ICON_CRYSTAL_WHITE" };
    for (int i = 0; i < 5; i++) s.crystalIcons[i] = anm_FindSprite(crystals[i]);
    const char* slots[20] = { "INVENT_SLOTS_OBEN",    "INVENT_SLOTS_OBEN_A",    "INVENT_SLOTS_OBEN_B",
                              "INVENT_SLOTS_OBEN_C",  "INVENT_SLOTS_OBEN_D",    "INVENT_SLOTS_OBEN_E",
                              "INVENT_SLOTS_OBEN_F",  "INVENT_SLOTS_UNTEN",     "INVENT_SLOTS_UNTEN_A",
                              "INVENT_SLOTS_UNTEN_B", "INVENT_SLOTS_UNTEN_C",   "INVENT_SLOTS_UNTEN_D",
                              "INVENT_SLOTS_UNTEN_E", "INVENT_SLOTS_UNTEN_F",   "INVENT_SLOTS_MITTE_1",
                              "INVENT_SLOTS_MITTE_2", "INVENT_SLOTS_MITTE_2_A", "INVENT_SLOTS_MITTE_3" };
    // Only 18 of the 20 places have a name; the rest of the list is null and must not be looked
    // up.
    for (int i = 0; i < 18; i++) s.slots[i] = anm_FindSprite(slots[i]);
    const char* rails[4] = { "INVENT_SCHIENE_OBEN_1", "INVENT_SCHIENE_OBEN_2", "INVENT_SCHIENE_UNTEN_1",
                             "INVENT_SCHIENE_UNTEN_2" };
    for (int i = 0; i < 4; i++) s.rails[i] = anm_FindSprite(rails[i]);
    const char* stats[5] = { "STAT_STR", "STAT_INT", "STAT_CON", "STAT_MYS", "STAT_EXP" };
    for (int i = 0; i < 5; i++) s.statText[i] = dlg_FindText(stats[i]);
    s.status = dlg_FindFont("STATUS");

    char key[48];
    for (ItemCount* row = gItemCounts; row->key; row++) {
        // Rows whose key starts with POINTCUBE share one icon, whatever follows in the key.
        bool cube = std::strncmp(row->key, "POINTCUBE", 9) == 0;
        std::snprintf(key, sizeof key, "ICON_%s", cube ? "POINTCUBE" : row->key);
        row->icon = anm_FindSprite(key);
    }
    for (ItemKind* kind = gItemKinds; kind->key; kind++) {
        std::snprintf(key, sizeof key, "QUICK_%s", kind->key);
        kind->pickupText = dlg_FindText(key);
    }
    // In the order of the bows in the weapon ring, as DrawBow indexes them.
    s.ammo[0] = inv_FindItem("WP_AMMO_BROAD");
    s.ammo[1] = inv_FindItem("WP_AMMO_FIRE");
    s.ammo[2] = inv_FindItem("WP_AMMO_WATER");
    s.crystalGreen = inv_FindItem("CRYSTAL_GREEN");
    s.sparkleDebt = 0;   // the sparkles start anew on every map

    for (QuickSlotRing& r : gQuickSlotRings) inv_RebuildRing(r.name);
    inv_RestoreQuickSlots();
    for (int i = 0; i < BOSS_SPARKS; i++) {
        gBossBar.sparkX[i] = i16(mth_Rand() & 255);
        gBossBar.sparkY[i] = i16(mth_Rand() & 255);
        gBossBar.sparkColour[i] = u8(128 + (mth_Rand() & 127));
    }
}

void inv_ShowEnemyBar(int value, int max)
{
    gBossBar.shown = 1;
    gBossBar.max = max;
    // Keeps the value within 0..max. A negative max gives 0, and DrawBossBar draws nothing for a
    // max below 1.
    gBossBar.value = Clamp(value, 0, max < 0 ? 0 : max);
}

// Leaves value and max alone, so the bar slides out with its last fill.
void inv_HideEnemyBar() { gBossBar.shown = 0; }

void inv_UpdateEnemyBar()
{
    BossBar& bb = gBossBar;
    bool up = bb.shown && !(gGameMode & mode_MENU) && gHudVisible;
    // With a frame step of 4096 the slide changes by 256, so the bar is fully in after four calls.
    // Opening the menu or hiding the HUD moves it out without clearing shown.
    bb.slide = Clamp(bb.slide + (up ? gFrameStep / 16 : -(gFrameStep / 16)), 0, 1024);
    DrawBossBar();
}

// Draws a sprite centred on (x, y), with scale 256 as its natural size. Flag 0x1 draws it half
// transparent, 0x2 puts a dark square behind it, 0x4 halves the colour, and 0x8 trims one texel
// from the edges.
void inv_DrawIconScaled(Sprite* sprite, int x, int y, int bucket, int scale, u32 colour, u32 flags)
{
    if (!sprite) return;
    int r = colour & 0xFF, g = colour >> 8 & 0xFF, b = colour >> 16 & 0xFF;
    if (flags & 0x4) r /= 2, g /= 2, b /= 2;
    int w = sprite->width * scale / 256, h = sprite->height * scale / 256;
    int inset = (flags & 0x8) ? 1 : 0;
    int page = anm_SpriteTexture(sprite);
    auto draw = [&](int cr, int cg, int cb, int at, int blend) {
        bool semi = (flags & 0x1) || blend;
        // At natural size a plain sprite is enough; other scales need a textured quad.
        if (scale == 256) {
            Prim* p = hud_AddSprite(sprite, i16(x - sprite->width / 2), i16(y - sprite->height / 2), at);
            if (p) {
                auto* sp = reinterpret_cast<PrimSprite*>(p);
                sp->uv = { u8(sprite->u + inset), u8(sprite->v + inset) };
                sp->width = i16(sprite->width - 2 * inset), sp->height = i16(sprite->height - 2 * inset);
                // The position moves in by the same texel as the texture, so the trimmed picture
                // stays where it was.
                sp->xy = { i16(sp->xy.x + inset), i16(sp->xy.y + inset) };
                p->r = ren_Sat8(cr), p->g = ren_Sat8(cg), p->b = ren_Sat8(cb);
                p->code = semi ? prm_SPRITE | prm_SEMI : prm_SPRITE;
            }
        } else {
            TexQuad q{};
            ren_SetQuadRect(&q, x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h, sprite->u + inset,
                            sprite->v + inset, sprite->u + sprite->width - 1 - inset,
                            sprite->v + sprite->height - 1 - inset);
            q.clut = u16(sprite->clutRow * 64);
            q.page = ren_PageWord(page, blend);
            q.r = cr, q.g = cg, q.b = cb;
            ren_PushTexQuad(q, semi ? prm_FLAT_TEX_QUAD | prm_SEMI : prm_FLAT_TEX_QUAD, 0, at);
        }
        ren_PushDrawMode(at, ren_PageWord(page, blend));
    };
    // 128 is the neutral brightness. What lies above it goes into a second pass one bucket nearer:
    // a channel of 160 is drawn as 128 and then 32. The tests on bucket keep the neighbouring
    // bucket numbers in range.
    draw(r < 128 ? r : 128, g < 128 ? g : 128, b < 128 ? b : 128, bucket, 0);
    if (!(flags & 0x4) && (r >= 128 || g >= 128 || b >= 128) && bucket > 0)
        draw(r > 128 ? r - 128 : 0, g > 128 ? g - 128 : 0, b > 128 ? b - 128 : 0, bucket - 1, 1);
    if ((flags & 0x2) && bucket + 1 < DEPTH_BUCKET_COUNT) {
        PushColourRect(x - w / 2, y - h / 2, w, h, 0, 0, 0, bucket + 1, true);
        ren_PushDrawMode(bucket + 1, ren_PageWord(0, 0));
    }
}

void inv_DrawIcon(Sprite* sprite, int x, int y, int bucket, int scale, u32 colour, u32 flags)
{
    const i16* c = gMenuCursorRect;
    // The right and lower bounds are excluded, so a centre on the border of two cells belongs to
    // one of them.
    if (PlainMenu() && x >= c[0] && x < c[0] + c[2] && y >= c[1] && y < c[1] + c[3]) {
        int pulse = ang_Sin(gMenuCursorPhase) + 4096;
        u32 lit = 0;
        for (int k = 0; k < 3; k++) {
            // Moves the channel towards 255 as the pulse runs 0..8192. A 128 stays 128 at the low
            // point, is 191 halfway and 255 at the peak.
            int v = colour >> (8 * k) & 0xFF;
            lit |= u32(v + (255 - v) * pulse / 8192) << (8 * k);
        }
        colour = lit;
    }
    inv_DrawIconScaled(sprite, x, y, bucket, scale, colour, flags);
}

void inv_DrawEmptySlot(int x, int y, int bucket)
{
    int size = 50 * gScreenWidth / 1000;
    PushColourRect(x - size / 2, y - size / 2, size, size, 0, 0, 0, bucket, true);
    ren_PushDrawMode(bucket, ren_PageWord(0, 0));
}

// Draws label, number and bar, with value filled in colour and extra as a pulsing piece behind it.
// max must be at least 1, and a max of 100 also switches the text from value/max to a percentage.
void inv_DrawStatBar(int x, int y, const char16_t* label, u32 colour, int value, int raised, int max, int extra)
{
    Sprite* bar = sInv.skillsEmpty;
    if (!bar || max < 1) return;
    int w = bar->width, h = bar->height;
    int x0 = x - w * 114 / 100, y0 = y - h / 2;
    if (label) dlg_DrawText(sInv.status, label, x0 + w / 8, y0 + 2, 7, 128, 128, 128, 1, txf_OUTLINE);
    char16_t text[24];
    char16_t* end = inv_FormatNumber(value, text);
    if (max == 100) {
        *end++ = u'%', *end = 0;
    } else {
        *end++ = u'/';
        inv_FormatNumber(max, end);
    }
    // The digit cell of the status font measures the value's place (the font file's width when the
    // font has no glyph rectangle of its own).
    int c = app_GetGlyphWidth('0');
    if (const Font* f = sInv.status; f && fnt_CharMap(f)['0'] < f->glyphCount && fnt_Array(f, 2)[fnt_CharMap(f)['0']])
        c = fnt_Array(f, 2)[fnt_CharMap(f)['0']];
    // Less red tints the number once points have been spent on the attribute in this level-up.
    int rr = raised ? 64 : 128;
    // The right edge moves with max: for a digit cell of 10 it lies 85 pixels from x0 at max 40
    // and 95 at max 100.
    dlg_DrawText(sInv.status, text, x0 + c * (max / 50 + 17) / 2, y0 + 2, 7, rr, 128, 128, 1, txf_RIGHT);
    value = Clamp(value, 0, max);
    extra = Clamp(extra, 0, max);
    // For a bar of 100 pixels, a value of 10 of 40 and an extra of 5 give 25 filled and 12
    // pulsing. The extra part is cut so that both fit the bar.
    int f = w * value / max, e = w * extra / max;
    if (f + e > w) e = w - f;
    if (f + e != 0) {
        PushColourRect(x0, y0, f + e, h, 144, 144, 144, 23, true);
        ren_PushDrawMode(23, ren_PageWord(0, 2));
        PushColourRect(x0, y0, f, h, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, 22, false);
        int pulse = 40 + 72 * (ang_Sin(gMenuCursorPhase) + 4096) / 8192;
        PushColourRect(x0 + f, y0, e, h, pulse, pulse, pulse, 22, false);
        // The sprite is split at the end of the fill: the left part is blended over the colours,
        // the right part drawn plain. A width of 0 on either side draws nothing.
        PushSpritePart(bar, x0, y0, 0, f + e, 96, 21, 1);
    }
    PushSpritePart(bar, x0 + f + e, y0, f + e, w - f - e, 128, 21, 0);
    if (sInv.holderRight)
        PushSpritePart(sInv.holderRight, x - sInv.holderRight->width, y - sInv.holderRight->height / 2, 0,
                       sInv.holderRight->width, 128, 9, 0);
    if (sInv.holderLeft)
        PushSpritePart(sInv.holderLeft, x0 - sInv.holderLeft->width * 66 / 100, y - sInv.holderLeft->height * 54 / 100,
                       0, sInv.holderLeft->width, 128, 9, 0);
}

// Places the four rings, storing r.x and r.y for the drawing that follows, and moves them from the
// left edge to the menu column as gMenuSlide grows. With the trader they stay at the edge.
void inv_DrawStatusBar()
{
    const int W = gScreenWidth;
    i32 step = gFrameStep * 16 / 4096;
    gStatusSlide = Clamp(gStatusSlide + (gHudVisible ? step : -step), -125, 0);
    int base = (75 + gStatusSlide) * W / 1000;
    bool menu = gGameMode & mode_MENU, trader = gGameMode & mode_TRADER;
    for (int column = 0; column < QUICK_SLOT_RINGS; column++) {
        int index = kRingInColumn[column];
        QuickSlotRing& r = gQuickSlotRings[index];
        // The columns start 150 apart. The last one begins at 450 and arrives at 1474, before the
        // menu slide ends at 1536.
        int slide = Clamp(gMenuSlide - 150 * column, 0, 1024);
        int x = trader ? 75 * W / 1000 : base + (372 * W / 1000 - base) * ang_Sin(slide) / 4096;
        r.x = i16(x);
        r.y = i16(ColumnY(column));
        // A ring whose selection is open in the menu does not get its resting icon drawn here.
        bool chosen = menu && gRingSelection.selecting && gRingSelection.ring == &r;
        Sprite* icon = r.owned > 0 && GearByte(index) ? r.icons[r.current] : nullptr;
        if (icon && !chosen) {
            inv_DrawIcon(icon, r.x, r.y, 6, 256, 0x808080, 0);
            if (index == qsr_WEAPON) DrawBow(r, icon);
        }
        if (menu && !trader && !GearByte(index)) inv_DrawEmptySlot(r.x, r.y, 7);
        if (index == qsr_TOOL) tool_DrawRecharge(r.x, r.y);
    }
    if (menu && !trader && gMenuSlide > 600) DrawMysticIcons();
    if (menu && !trader) DrawStatBars();
}

void inv_UpdateSparkles()
{
    const i32 s = gFrameStep;
    // Flashes run down only here, so one that is interrupted by the menu or a hidden HUD goes on
    // afterwards.
    if (!PlainMenu() && gHudVisible) {
        for (RingFlash& f : gRingFlashes) {
            if (f.timer <= 0) continue;
            // At a frame step of 4096 the timer loses 16, so a flash lasts 128 calls. The turn of
            // 400 below is per call and does not follow the frame step.
            f.timer = i16(f.timer - s / 256);
            f.phase = i16(f.phase + 400);
            int radius = 50 * gScreenWidth / 1000;
            for (int k = 0; k < 2; k++) {
                // 2048 is half a turn, so the two sparkles circle opposite each other.
                int a = f.phase + k * 2048;
                AddSparkle(f.x + ang_Sin(a) * radius / 4096, f.y - ang_Cos(a) * radius / 4096, sInv.starYellow);
            }
        }
    } else if (PlainMenu()) {
        const i16* c = gMenuCursorRect;
        // Adds up fractions of a sparkle: 80 per call at a frame step of 4096, with 256 to a
        // sparkle, makes five in 16 calls. The debt is paid off even when the cursor rectangle is
        // empty, so none piles up for later.
        sInv.sparkleDebt += 80 * s / 4096;
        for (; sInv.sparkleDebt >= 256; sInv.sparkleDebt -= 256)
            if (c[2] > 0 && c[3] > 0) AddSparkle(c[0] + mth_Rand() % c[2], c[1] + mth_Rand() % c[3], sInv.starBlue);
        if (gMenuSwapCell >= 0 && gMenuSwapCell < INVENTORY_GRID_SIZE) {
            int cell = 50 * gScreenWidth / 1000;
            // The grid has three cells to a row: cell 7 is column 1, row 2, and at a width of 1000
            // begins at (775, 149).
            int gx = 725 * gScreenWidth / 1000 + (gMenuSwapCell % 3) * cell;
            int gy = 49 * gScreenWidth / 1000 + (gMenuSwapCell / 3) * cell;
            AddSparkle(gx + mth_Rand() % cell, gy + mth_Rand() % cell, sInv.starGreen);
        }
    }
    // Runs last, so sparkles added above are drawn in the same call. At a frame step of 4096 they
    // lose 150 a call and are gone after 14.
    for (Sparkle& sp : gSparkles) {
        if (sp.timer <= 0) continue;
        sp.timer = i16(sp.timer - s * 150 / 4096);
        if (sp.timer <= 0 || !sp.sprite) continue;
        // The size swells and shrinks over the sparkle's life.
        int size = sp.sprite->width * ang_Sin(sp.timer) / 4096;
        if (size <= 0) continue;
        // Turns the wanted width into a scale: at a timer of 1024 the size equals the sprite's
        // width and the scale is 256.
        inv_DrawIconScaled(sp.sprite, sp.x, sp.y, 5, size * 256 / (sp.sprite->width ? sp.sprite->width : 1), 0x808080,
                           0x1);
    }
}
