// Quick-slot rings and selections, number formatting, the boss bar and the status bar's slide.
#include "ui/quickslot.h"

#include <algorithm>
#include <string>

#include "tests/ui/hud_fixture.h"
#include "ui/menu.h"

namespace {

class QuickSlotTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        gHeroGear = {};
        for (ItemCount*& row : gSelectedRows) row = nullptr;
        for (RingFlash& f : gRingFlashes) f = {};
        inv_Init();
    }
    void TearDown() override
    {
        gHeroGear = {};
        inv_HideEnemyBar();
        gBossBar.slide = 0;
        gStatusSlide = 0;
        HudTest::TearDown();
    }
    static int Flashes()
    {
        int n = 0;
        for (const RingFlash& f : gRingFlashes) n += f.timer > 0;
        return n;
    }
};

TEST_F(QuickSlotTest, FormatNumberWritesOneToSixDigits)
{
    const struct {
        int value;
        const char16_t* text;
    } cases[] = { { 0, u"0" }, { 7, u"7" }, { 1000, u"1000" }, { 999999, u"999999" }, { 1000000, u"999999" },
                  { -5, u"0" } };
    for (const auto& c : cases) {
        char16_t out[8];
        char16_t* end = inv_FormatNumber(c.value, out);
        EXPECT_EQ(std::u16string(out), std::u16string(c.text)) << c.value;
        EXPECT_EQ(end - out, std::u16string(c.text).size());
        EXPECT_EQ(*end, 0);
    }
}

TEST_F(QuickSlotTest, FirstSpellBecomesCurrentAndFlashesItsRing)
{
    inv_AddItem("SP_ICECLAW", 1);
    const QuickSlotRing& spells = gQuickSlotRings[qsr_SPELL];
    EXPECT_EQ(spells.owned, 1);
    EXPECT_EQ(spells.current, 0);
    EXPECT_EQ(gHeroGear.spell, 2);   // its place in the ring's category
    EXPECT_EQ(gSelectedRows[1], inv_FindItem("SP_ICECLAW"));
    ASSERT_EQ(Flashes(), 1);
    EXPECT_EQ(gRingFlashes[0].x, 32);    // 50 of 1000 of 640
    EXPECT_EQ(gRingFlashes[0].y, 188);   // 393 of 1000 of 480
    EXPECT_EQ(gRingFlashes[0].timer, 2048);
    inv_AddItem("SP_FIREBALL", 1);   // a second spell: the selection stays, the flash restarts in place
    EXPECT_EQ(gHeroGear.spell, 2);
    EXPECT_EQ(gQuickSlotRings[qsr_SPELL].current, 1);
    EXPECT_EQ(Flashes(), 1);
    gGameMode = mode_PLAY | mode_RESTORE;   // restoring a game flashes nothing
    for (RingFlash& f : gRingFlashes) f = {};
    inv_AddItem("TL_BOMB", 1);
    EXPECT_EQ(Flashes(), 0);
}

TEST_F(QuickSlotTest, LosingTheSelectedItemFallsBackToTheFirstOwnedOrNone)
{
    inv_AddItem("WP_DAGGER", 1);
    inv_AddItem("WP_AXE", 1);
    ASSERT_NE(inv_SelectRingEntry(qsr_WEAPON, 5), nullptr);
    inv_SyncSelections();
    EXPECT_EQ(gHeroGear.weapon, 5);
    inv_RemoveItem("WP_AXE", 1);
    EXPECT_EQ(gHeroGear.weapon, 1);
    EXPECT_EQ(gSelectedRows[0], inv_FindItem("WP_DAGGER"));
    inv_RemoveItem("WP_DAGGER", 1);
    EXPECT_EQ(gHeroGear.weapon, 0);
    EXPECT_EQ(gSelectedRows[0], nullptr);
    ItemCount* row = inv_FindItem("GOLDCOIN");
    EXPECT_EQ(inv_GetQuickSlot(qsr_WEAPON, &row), 0);   // an empty ring
    EXPECT_EQ(row, nullptr);
    EXPECT_EQ(inv_RebuildRing("CS_NOTHING"), nullptr);
}

TEST_F(QuickSlotTest, RestoredSelectionsNameOwnedEntriesOrNone)
{
    inv_AddItem("DEF_CHAINMAIL", 1);
    inv_AddItem("DEF_RING_LIFE", 1);
    gHeroGear.protection = 0x80 | 4;   // the chain mail, with a lit torch
    gHeroGear.weapon = 9;              // beyond the ring: a damaged save
    inv_RestoreQuickSlots();
    EXPECT_EQ(gHeroGear.protection, 0x80 | 4);
    EXPECT_EQ(gQuickSlotRings[qsr_DEFENSE].current, 1);
    EXPECT_EQ(gSelectedRows[3], inv_FindItem("DEF_CHAINMAIL"));
    EXPECT_EQ(gHeroGear.weapon, 0);
    EXPECT_EQ(inv_SelectRingEntry(qsr_WEAPON, 9), nullptr);
    EXPECT_EQ(inv_SelectRingEntry(qsr_TOOL, 5), nullptr);   // "TBA" names no item
    ItemCount* row = nullptr;
    EXPECT_EQ(inv_GetQuickSlot(qsr_DEFENSE, &row), 4);
    EXPECT_EQ(row, inv_FindItem("DEF_CHAINMAIL"));
    inv_RemoveItem("DEF_RING_LIFE", 1);   // a rebuild keeps the torch bit
    EXPECT_EQ(gHeroGear.protection, 0x80 | 4);
}

TEST_F(QuickSlotTest, BossBarClampsItsValueAndSlidesWithTheHud)
{
    const struct {
        int value, max, shown;
    } cases[] = { { -5, 100, 0 }, { 150, 100, 100 }, { 40, 100, 40 }, { 3, 0, 0 } };
    for (const auto& c : cases) {
        inv_ShowEnemyBar(c.value, c.max);
        EXPECT_EQ(gBossBar.value, c.shown) << c.value;
    }
    // A maximum below one draws nothing and divides by nothing.
    for (int frame = 0; frame < 70; frame++) inv_UpdateEnemyBar();
    EXPECT_EQ(gBossBar.slide, 1024);
    inv_ShowEnemyBar(25, 100);
    dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
    ren_StartFrame();
    inv_UpdateEnemyBar();
    std::vector<std::string> lines = pkd_DecodeBuckets();
    // Bucket 9 lies over the bar's sprite (10): the lost part black, the rest tinted through it.
    std::vector<std::string> rects = Lines(lines, "9 RECT");
    ASSERT_EQ(rects.size(), 2u);
    auto at = [&](const char* wh) {
        return std::count_if(rects.begin(), rects.end(), [&](const std::string& l) { return Field(l, "wh") == wh; });
    };
    EXPECT_EQ(at("8x108"), 1);   // three quarters of the 144 rows lost
    EXPECT_EQ(at("8x36"), 1);    // the quarter left, tinted
    for (const std::string& l : rects) EXPECT_EQ(Field(l, "xy").substr(0, 5), "(579,");   // 57 in from the right
    gHudVisible = 0;   // a cut-scene slides it out
    for (int frame = 0; frame < 64; frame++) inv_UpdateEnemyBar();
    EXPECT_EQ(gBossBar.slide, 0);
    inv_HideEnemyBar();
    gHudVisible = 1;
    inv_UpdateEnemyBar();
    EXPECT_EQ(gBossBar.slide, 0);
}

TEST_F(QuickSlotTest, StatusBarSlidesOutInACutSceneAndBack)
{
    inv_AddItem("WP_DAGGER", 1);
    inv_DrawStatusBar();
    EXPECT_EQ(gQuickSlotRings[qsr_WEAPON].x, 48);    // 75 of 1000 of 640
    EXPECT_EQ(gQuickSlotRings[qsr_WEAPON].y, 158);   // 330 of 1000 of 480
    EXPECT_EQ(gQuickSlotRings[qsr_TOOL].y, 302);
    gHudVisible = 0;
    for (int frame = 0; frame < 8; frame++) inv_DrawStatusBar();
    EXPECT_EQ(gStatusSlide, -125);
    EXPECT_EQ(gQuickSlotRings[qsr_WEAPON].x, -32);   // -50 of 1000
    gHudVisible = 1;
    for (int frame = 0; frame < 8; frame++) inv_DrawStatusBar();
    EXPECT_EQ(gQuickSlotRings[qsr_WEAPON].x, 48);
    gMenuSlide = 1536;   // the open menu moves the icons into it
    inv_DrawStatusBar();
    EXPECT_EQ(gQuickSlotRings[qsr_WEAPON].x, 238);   // 372 of 1000
    gMenuSlide = 0;
}

TEST_F(QuickSlotTest, IconsDrawAsSpritesOrScaledQuadsWithTheirExtras)
{
    // ICON_GOLDCOIN: 16 x 16 at (112, 160) of page 0, centred on (100, 100), bucket 6.
    const struct {
        const char* what;
        int scale;
        u32 colour, flags;
        std::vector<std::string> lines;   // "bucket kind code" of each packet, newest first per bucket
    } cases[] = {
        { "plain",
          256,
          0x606060,
          0,
          { "6 DRAWMODE page=0/0", "6 SPRITE code=0x64 rgb=96,96,96 xy=(92,92) uv=(112,160) wh=16x16" } },
        { "see-through",
          256,
          0x606060,
          0x1,
          { "6 DRAWMODE page=0/0", "6 SPRITE code=0x66 rgb=96,96,96 xy=(92,92) uv=(112,160) wh=16x16" } },
        { "inset",
          256,
          0x606060,
          0x8,
          { "6 DRAWMODE page=0/0", "6 SPRITE code=0x64 rgb=96,96,96 xy=(93,93) uv=(113,161) wh=14x14" } },
        { "brighter than the texture",
          256,
          0xC0C0C0,
          0,
          { "5 DRAWMODE page=0/1", "5 SPRITE code=0x66 rgb=64,64,64 xy=(92,92) uv=(112,160) wh=16x16",
            "6 DRAWMODE page=0/0", "6 SPRITE code=0x64 rgb=128,128,128 xy=(92,92) uv=(112,160) wh=16x16" } },
        { "halved",
          256,
          0xC0C0C0,
          0x4,
          { "6 DRAWMODE page=0/0", "6 SPRITE code=0x64 rgb=96,96,96 xy=(92,92) uv=(112,160) wh=16x16" } },
        { "backed",
          256,
          0x606060,
          0x2,
          { "6 DRAWMODE page=0/0", "6 SPRITE code=0x64 rgb=96,96,96 xy=(92,92) uv=(112,160) wh=16x16",
            "7 DRAWMODE page=0/0", "7 RECT code=0x62 rgb=0,0,0 xy=(92,92) wh=16x16" } },
        { "doubled", 512, 0x606060, 0, { "6 DRAWMODE page=0/0", "6 FLAT_TEX_QUAD code=0x2C rgb=96,96,96 xy=(84,84)" } },
    };
    Sprite* icon = anm_FindSprite("ICON_GOLDCOIN");
    ASSERT_NE(icon, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        inv_DrawIconScaled(icon, 100, 100, 6, c.scale, c.colour, c.flags);
        std::vector<std::string> got;
        for (const std::string& l : pkd_DecodeBuckets()) {
            // Bucket, kind, code, colour and the first corner's place, texels and size.
            std::string kind = l.substr(0, l.find(" code="));
            std::string line = kind;
            if (kind.find("DRAWMODE") != std::string::npos) {
                line += " page=" + Field(l, "page");
            } else {
                line += " code=" + Field(l, "code") + " rgb=" + Field(l, "rgb") + " xy=" + Field(l, "xy");
                if (kind.find("SPRITE") != std::string::npos) line += " uv=" + Field(l, "uv");
                if (!Field(l, "wh").empty()) line += " wh=" + Field(l, "wh");
            }
            got.push_back(line);
        }
        std::sort(got.begin(), got.end());
        std::vector<std::string> want = c.lines;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(QuickSlotTest, StatBarFillsItsShareAndCutsTheRest)
{
    // SKILLS_EMPTY is 144 x 8 at (0, 192): x0 = 303 - 144 x 114 / 100 = 139, y0 = 200 - 4.
    auto bar = [&](int value, int max, int extra) {
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        inv_DrawStatBar(303, 200, nullptr, 0x2020C0, value, 0, max, extra);
        std::vector<std::string> out;
        for (const std::string& l : pkd_DecodeBuckets()) {
            int bucket = std::stoi(l);
            if (bucket < 21 || bucket > 23 || l.find("DRAWMODE") != std::string::npos) continue;
            out.push_back(l.substr(0, l.find(" code=")) + " rgb=" + Field(l, "rgb") + " xy=" + Field(l, "xy") +
                          (Field(l, "uv").empty() ? "" : " uv=" + Field(l, "uv")) + " wh=" + Field(l, "wh"));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(bar(20, 40, 0), (std::vector<std::string>{
                                  "21 SPRITE rgb=128,128,128 xy=(211,196) uv=(72,192) wh=72x8",
                                  "21 SPRITE rgb=96,96,96 xy=(139,196) uv=(0,192) wh=72x8",
                                  "22 RECT rgb=192,32,32 xy=(139,196) wh=72x8",
                                  "23 RECT rgb=144,144,144 xy=(139,196) wh=72x8",
                              }));
    // Points still to spend beyond the bar's end are cut to it: nothing of the plain bar is left.
    std::vector<std::string> full = bar(20, 40, 30);
    EXPECT_EQ(full.size(), 4u);
    EXPECT_NE(std::find(full.begin(), full.end(), "23 RECT rgb=144,144,144 xy=(139,196) wh=144x8"), full.end());
    EXPECT_TRUE(bar(5, 0, 0).empty());   // no maximum: no bar, no division
}

TEST_F(QuickSlotTest, SparklesCircleAFlashInPlayAndTheCursorInTheMenu)
{
    for (Sparkle& sp : gSparkles) sp = {};
    auto alive = [](const char* sprite) {
        int n = 0;
        for (const Sparkle& sp : gSparkles) n += sp.timer > 0 && sp.sprite == anm_FindSprite(sprite);
        return n;
    };
    inv_AddItem("WP_DAGGER", 1);   // flashes the weapon ring at (32, 140)
    inv_UpdateSparkles();
    EXPECT_EQ(alive("DUSTSTAR_YELLOW"), 2);   // a pair a frame on a circle of 32 pixels around it
    for (const Sparkle& sp : gSparkles) {
        if (sp.timer <= 0) continue;
        int dx = sp.x - 32, dy = sp.y - 140;
        EXPECT_NEAR(dx * dx + dy * dy, 32 * 32, 64);
    }
    for (int frame = 0; frame < 20; frame++) inv_UpdateSparkles();
    EXPECT_LE(alive("DUSTSTAR_YELLOW"), 2 * 14);   // each lives 2048 units, 150 a frame

    for (Sparkle& sp : gSparkles) sp = {};
    gGameMode = mode_MENU;   // the plain menu: blue ones in the cursor's box
    gMenuCursorRect[0] = 400, gMenuCursorRect[1] = 100, gMenuCursorRect[2] = 40, gMenuCursorRect[3] = 30;
    for (int frame = 0; frame < 16; frame++) inv_UpdateSparkles();
    EXPECT_EQ(alive("DUSTSTAR_BLUE"), 5);   // 80 / 256 a frame
    EXPECT_EQ(alive("DUSTSTAR_YELLOW"), 0);
    for (const Sparkle& sp : gSparkles) {
        if (sp.timer <= 0) continue;
        EXPECT_GE(sp.x, 400);
        EXPECT_LT(sp.x, 440);
        EXPECT_GE(sp.y, 100);
        EXPECT_LT(sp.y, 130);
    }
    gMenuSwapCell = 4;   // the cell marked for a swap sparkles green
    inv_UpdateSparkles();
    EXPECT_EQ(alive("DUSTSTAR_GREEN"), 1);
    gMenuSwapCell = -1;
    for (i16& v : gMenuCursorRect) v = 0;
}

}   // namespace
