// The title screen: its level from the sample title data, the start menu's rows and new games,
// the attract countdown, the credits pages with their fades and twinkles, and its text drawer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/memory.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "render/anim.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "render/texture.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "shell/settings.h"
#include "shell/title.h"
#include "tests/support/packet_decoder.h"
#include "tests/support/temp_folder.h"
#include "tools/font_writer.h"
#include "tools/sound_writer.h"
#include "tools/title_writer.h"
#include "tools/tpl_writer.h"
#include "ui/font.h"
#include "ui/listmenu.h"
#include "ui/text.h"
#include "world/respawn.h"

namespace {

// Runs the title screen without a window or real movies and checks it through the game's globals
// and the drawing packets it leaves in the buckets. The fixture swaps in call tables that record
// given items and played movies in gRecord or do nothing, and puts the real tables back
// afterwards. Tests that need graphics write sample files and load the level first; the rest set
// the mode, clock or countdown directly. Frames then advances the title, and FrameQuads turns the
// last frame's packets into rectangles. The globals outlive a test, so each one relies on SetUp
// for its starting state.
struct Record {
    std::vector<std::string> movies;
    std::map<std::string, int> items;   // total given per key
};
Record gRecord;

// Stands in for the game's own table while a test runs. The entries are plain function pointers,
// so the lambdas can't capture anything and have to write to the global gRecord.
const TitleCalls kTitleRecording = {
    .addItem =
        [](const char* key, int n) {
            // Adds up instead of storing, because a start row and its region may both hand out the
            // same key; the tests compare the totals.
            gRecord.items[key] += n;
            return 0;
        },
    .playMovie =
        [](const char* name, u32) {
            gRecord.movies.push_back(name);
            return 0;
        },
};

// The map change behind a new game, without its movies and kept states.
const MapChangeCalls kQuietMapChange = {
    .updateEffect = [] {},
    .effectState = [] { return 0; },
    .playMovie = [](const char*, u32) { return 0; },
    .clearQuestLog = [] {},
    .clearKeptMaps = [] {},
    .storeKeptMap = [] {},
    .restoreKeptMap = [] {},
    .findSprite = anm_FindSprite,
    .readRefreshRate = app_GetRefreshRate,
};

// A flat textured quad of the frame: its bucket, colour and corners top left and bottom right.
struct Quad {
    int bucket, r, g, b, x0, y0, x1, y1;
};

// Returns the quads in the order the decoder lists them, which is the reverse of the order they
// were pushed in, so the thing drawn first by the title code is at the back.
std::vector<Quad> FrameQuads(int bucket)
{
    std::vector<Quad> out;
    for (const std::string& line : pkd_DecodeBuckets()) {
        Quad q{};
        // The starred fields are matched but not counted, so a complete match yields 4: the bucket
        // and three colour channels. Other packet types stop matching at their name and are
        // skipped.
        if (std::sscanf(line.c_str(), "%d FLAT_TEX_QUAD code=%*s flags=%*s alpha=%*d rgb=%d,%d,%d", &q.bucket, &q.r,
                        &q.g, &q.b) != 4 ||
            q.bucket != bucket)
            continue;
        std::vector<std::pair<int, int>> xy;
        // Searching on from at + 1 finds the next corner of the same line. Each quad needs four of
        // them; corner 0 is the top left and corner 3 the bottom right.
        for (size_t at = line.find("xy=("); at != std::string::npos; at = line.find("xy=(", at + 1)) {
            int x, y;
            if (std::sscanf(line.c_str() + at, "xy=(%d,%d)", &x, &y) == 2) xy.push_back({ x, y });
        }
        if (xy.size() != 4) continue;
        q.x0 = xy[0].first, q.y0 = xy[0].second, q.x1 = xy[3].first, q.y1 = xy[3].second;
        out.push_back(q);
    }
    return out;
}

class TitleTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = tst_TempFolder("title");
        ASSERT_FALSE(folder_.empty());
        setenv("QUILLHAVEN_HOME", folder_.c_str(), 1);
        setenv("QUILLHAVEN_DATA", folder_.c_str(), 1);
        unsetenv("QUILLHAVEN_CD");
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        lev_FreeBlob();
        ren_Init();
        scrfx_Init();
        gCurrentMapEntry = nullptr;
        gRegionNames[0] = nullptr;
        gScreenWidth = 640;
        gScreenHeight = 480;
        // One normal frame. With this step a title frame takes 16 ticks off the attract countdown
        // and adds 96 units to the title clock, and the frame counts 1830 and 188 in the tests
        // below depend on it.
        gFrameStep = 4096;
        gInputWord = 0;
        gInfernalMenu = 0;
        gLoRes = 0;
        gTextureMemory = 0;   // with the device caps, decides the depth the texture sets are read at
        gDeviceCaps = 0;
        gQuitRequested = 0;
        gTitleClock = TITLE_CLOCK_START;
        gCreditsPage = -1;
        gAttractCountdown = TITLE_ATTRACT_TICKS;
        // Twinkles persist between frames and tests, so they are cleared here and the ones a test
        // inspects come from its own page turn.
        for (Twinkle& t : gTwinkles) t = {};
        gRegionNumber = 1;
        gMapNumber = 5;
        // The real tables must be saved before the recording ones replace them, since TearDown
        // restores from these copies.
        savedTitle_ = gTitleCalls;
        savedMap_ = gMapChangeCalls;
        gTitleCalls = kTitleRecording;
        gMapChangeCalls = kQuietMapChange;
        gRecord = Record{};
        gGameMode = mode_STARTMENU;
        // Asks for the region and map that were just made current, which leaves no change pending.
        // The two numbers therefore have to be set before this call.
        app_RequestMapChange(1, 5, 0, 0);
    }

    void TearDown() override
    {
        menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
        hwr_CleanUp(3);
        snd_CleanUp();
        spn_CleanUp();
        anm_CleanUp();
        dlg_CleanUp(1);
        lev_FreeBlob();
        // They pointed into the texture block just freed; a later title frame draws nothing.
        gCreditsFont = gStartMenuFont = nullptr;
        for (Sprite*& s : gTitleSprites) s = nullptr;
        gCurrentMapEntry = nullptr;
        gRegionNames[0] = nullptr;
        gTitleCalls = savedTitle_;
        gMapChangeCalls = savedMap_;
        gInfernalMenu = 0;
        gQuitRequested = 0;
        gGameMode = mode_PLAY;
        // New games move the current region and map, so the request uses whatever they are now
        // rather than the 1 and 5 of SetUp.
        app_RequestMapChange(gRegionNumber, gMapNumber, 0, 0);   // no change left pending
        // The error code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The title's files as the sample data holds them.
    void WriteTitleData()
    {
        // A failed ASSERT leaves only this function, not the test that called it. Callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE so that they stop as well.
        ASSERT_TRUE(bw_MakeHostFolders(folder_ + "/GFX/HI"));
        ASSERT_TRUE(bw_MakeHostFolders(folder_ + "/LEV"));
        ASSERT_TRUE(bw_MakeHostFolders(folder_ + "/SFX"));
        ASSERT_TRUE(bw_WriteHostFile(folder_ + "/GFX/HI/QH_SM.TPL", tplw_Build(ttlw_SampleTitleSet(true))));
        ASSERT_TRUE(bw_WriteHostFile(folder_ + "/LEV/GLOBAL.LEV", ttlw_SampleGlobalLevel()));
        ASSERT_TRUE(bw_WriteHostFile(folder_ + "/SFX/QH_SM.SBK", sndw_BuildBank(sndw_SampleMenuSounds())));
    }

    static void Frames(int n)
    {
        // The buckets are emptied before each update and not after it, so when this returns they
        // still hold the last frame for FrameQuads to read.
        for (int i = 0; i < n; i++) {
            ren_Init();   // a fresh frame: empty buckets
            title_Update();
        }
    }

    std::string folder_;
    TitleCalls savedTitle_;
    MapChangeCalls savedMap_;
};

TEST_F(TitleTest, LoadLevelFindsTheWordsTheLogoTheFontsAndTheBlob)
{
    ASSERT_NO_FATAL_FAILURE(WriteTitleData());
    // Three values a fresh title never has, so the checks below can tell that loading resets them.
    gTitleClock = 5, gCreditsPage = 3, gAttractCountdown = 7;
    title_LoadLevel();
    for (Sprite* s : gTitleSprites) EXPECT_NE(s, nullptr);
    EXPECT_EQ(gTitleSprites[1], anm_FindSprite(TTLW_SECOND_WORD));
    ASSERT_NE(gCreditsFont, nullptr);
    ASSERT_NE(gStartMenuFont, nullptr);
    EXPECT_EQ(gStartMenuFont->lineHeight, 19);   // a text font of the main bank
    EXPECT_NE(gLevelBlob, nullptr);
    EXPECT_EQ(gTitleClock, TITLE_CLOCK_START);
    EXPECT_EQ(gCreditsPage, -1);
    EXPECT_EQ(gAttractCountdown, TITLE_ATTRACT_TICKS);
    EXPECT_EQ(gStartMenu[0].kind, 0);

    // The developer switch makes the start item a value over the start rows, opened on the first.
    gInfernalMenu = 1;
    // A stale value and row from an earlier visit. Loading again with the switch on has to put
    // both back to the first row.
    gStartMenu[0].value = 5;
    gStartRowIndex = 7;
    title_LoadLevel();
    EXPECT_EQ(gStartMenu[0].kind, 2);
    EXPECT_EQ(gStartMenu[0].value, 0);
    EXPECT_EQ(gStartMenu[0].max, TITLE_START_ROWS - 1);
    EXPECT_EQ(gStartRowIndex, 0);   // the menu asked for the item's value text
}

// A character a font lacks maps to glyph 0, as the key-configuration screen reads it; no entry
// points past the glyphs.
TEST_F(TitleTest, TheTitleFontsMapTheCharactersTheyLackToZero)
{
    for (bool high : { false, true }) {
        ASSERT_NO_FATAL_FAILURE(WriteTitleData());
        // The plain GFX folder gets the other sample set, so both resolutions have a file and
        // gLoRes alone selects which one is loaded.
        ASSERT_TRUE(bw_WriteHostFile(folder_ + "/GFX/QH_SM.TPL", tplw_Build(ttlw_SampleTitleSet(false))));
        gLoRes = high ? 0 : 1;
        title_LoadLevel();
        for (const Font* f : { gStartMenuFont, gCreditsFont }) {
            ASSERT_NE(f, nullptr);
            const u8* map = fnt_CharMap(f);
            for (int c = 0; c < 256; c++) {
                // The map is indexed by a byte and its result indexes the glyph arrays without a
                // further check by some readers, so an entry equal to the glyph count would
                // already be one too far.
                EXPECT_LT(map[c], f->glyphCount) << f->name << " " << c;
                if (c < ' ' || c > '~') {
                    EXPECT_EQ(map[c], 0) << f->name << " " << c;
                }
            }
        }
        // Drops the loaded set before the next pass, so the second resolution is read from its own
        // file and does not find the sprites and fonts of the first.
        anm_CleanUp();
    }
    gLoRes = 0;
}

TEST_F(TitleTest, MissingTitleFilesLeaveNothingToDraw)
{
    // No files were written, so loading has to cope with their absence and leave null pointers.
    // The two frames that follow show that both the menu state and the credits state draw around
    // them.
    title_LoadLevel();
    for (Sprite* s : gTitleSprites) EXPECT_EQ(s, nullptr);
    EXPECT_EQ(gCreditsFont, nullptr);
    EXPECT_EQ(gLevelBlob, nullptr);
    Frames(1);
    EXPECT_TRUE(FrameQuads(20).empty());
    gGameMode = mode_STARTMENU | mode_ATTRACT;
    Frames(1);
    EXPECT_TRUE(FrameQuads(10).empty());
}

struct StatsCase {
    int value;   // the menu's value of the start item
    int region, map, level, strength, intelligence, constitution, mystic, maxHitPoints, maxMana;
};

TEST_F(TitleTest, NewGameSetsTheHeroUpFromTheStartRow)
{
    // Rows run from 0 to 21. A value of 40 is limited to row 21 and -3 to row 0, so those cases
    // repeat the numbers of the last and the first row.
    const StatsCase cases[] = {
        { 0, 1, 5, 1, 0, 0, 0, 0, 10, 5 },          { 10, 5, 1, 11, 15, 15, 15, 15, 145, 155 },   // "Canyon (Allround)"
        { 11, 5, 1, 11, 20, 10, 20, 10, 170, 105 },                                               // "Canyon (Fighter)"
        { 12, 5, 1, 11, 10, 20, 15, 15, 145, 205 },                                               // "Canyon (Mage)"
        { 21, 8, 6, 18, 17, 34, 25, 26, 237, 345 },                                               // "Ruins (Mage)"
        { 40, 8, 6, 18, 17, 34, 25, 26, 237, 345 },   // a value past the rows: the last row
        { -3, 1, 5, 1, 0, 0, 0, 0, 10, 5 },
    };
    gInfernalMenu = 1;
    for (const StatsCase& c : cases) {
        gGameMode = mode_STARTMENU;
        // Leftovers of a previous game. Starting a new one must clear play time, poison, shield
        // and item effect, which the checks at the end of the loop confirm.
        gGameState->playTime = 1234;
        gGameState->heroStats.poison = 9;
        gHeroShield = 1, gHeroItemEffect = 5;
        // This call is more than a text lookup: it stores the row in gStartRowIndex, and
        // title_MenuSelect starts from that row. Without it each case would start from the row of
        // the case before.
        const char16_t* text = title_MenuText(0, c.value);
        ASSERT_NE(text, nullptr);
        title_MenuSelect(0);
        const HeroStats& s = gGameState->heroStats;
        EXPECT_EQ(gRegionNumber, c.region) << c.value;
        EXPECT_EQ(gMapNumber, c.map) << c.value;
        // Starting a game may also begin a fade, so that bit is masked out before the mode is
        // compared.
        EXPECT_EQ(gGameMode & ~mode_FADEOUT, mode_PLAY) << c.value;
        EXPECT_EQ(s.level, c.level) << c.value;
        // The table is indexed from 0 and levels start at 1: a level 11 hero gets entry 10, the
        // experience at which that level begins.
        EXPECT_EQ(s.experience, gExperienceTable[c.level - 1]) << c.value;
        EXPECT_EQ(s.strength, c.strength) << c.value;
        EXPECT_EQ(s.intelligence, c.intelligence) << c.value;
        EXPECT_EQ(s.constitution, c.constitution) << c.value;
        EXPECT_EQ(s.mystic, c.mystic) << c.value;
        EXPECT_EQ(s.maxHitPoints, c.maxHitPoints) << c.value;
        EXPECT_EQ(s.hitPoints, c.maxHitPoints) << c.value;
        EXPECT_EQ(s.maxMana, c.maxMana) << c.value;
        EXPECT_EQ(s.mana, c.maxMana) << c.value;
        EXPECT_EQ(s.poison, 0) << c.value;
        EXPECT_EQ(gGameState->playTime, 0u) << c.value;
        EXPECT_EQ(gHeroShield | gHeroItemEffect, 0u) << c.value;
    }
    EXPECT_EQ(std::u16string(title_MenuText(0, 11)), u"Canyon (Fighter)");
}

TEST_F(TitleTest, WithoutTheDeveloperSwitchEveryNewGameStartsAtTheFirstRow)
{
    // With the switch off the callback has no text for the item and the 11 has no effect, so the
    // game starts on row 0 with the intro and without items.
    EXPECT_EQ(title_MenuText(0, 11), nullptr);
    title_MenuSelect(0);
    EXPECT_EQ(gRegionNumber, 1);
    EXPECT_EQ(gMapNumber, 5);
    EXPECT_EQ(gGameState->heroStats.level, 1);
    EXPECT_EQ(gRecord.movies, std::vector<std::string>{ "INTRO" });
    EXPECT_TRUE(gRecord.items.empty());
}

struct GoodsCase {
    int value;
    // A total of 0 is a check as well: it says the row must not give that key, such as
    // WP_AMMO_BROAD on row 7.
    std::vector<std::pair<const char*, int>> some;   // totals of a few keys
    int keys;                                        // distinct keys given
    bool intro;
};

TEST_F(TitleTest, NewGameGivesTheRowsEquipmentAndTheRegionsStarterGoods)
{
    const GoodsCase cases[] = {
        { 0, {}, 0, true },
        { 1,
          { { "WP_DAGGER", 1 }, { "COMPASS", 1 }, { "HEAL_POTION", 2 }, { "GOLDCOIN", 35 }, { "POINTCUBE_CON", 1 } },
          5,
          false },
        { 4,
          { { "WP_LONGSWORD", 1 },
            { "SP_FIREBALL", 1 },
            { "DEF_RING_LIFE", 1 },
            { "TORCH_OFF", 4 },
            { "CHALK", 5 },
            { "GOLDCOIN", 50 },
            { "POINTCUBE_STR", 1 } },
          12,
          false },
        { 7,
          { { "GOLDCOIN", 250 },
            { "COMBI_POTION", 10 },
            { "ANTIDOTE_POTION", 5 },
            { "CRYSTAL_GREEN", 1 },
            { "POINTCUBE_INT", 1 },
            { "WP_AMMO_BROAD", 0 } },
          19,
          false },
        { 10,
          { { "WP_AMMO_BROAD", 30 }, { "CRYSTAL_YELLOW", 1 }, { "POINTCUBE_MYS", 1 }, { "TL_ACCELERATOR", 1 } },
          28,
          false },
        { 13, { { "CRYSTAL_BLUE", 1 }, { "POINTCUBE_CON", 2 }, { "GOLDCOIN", 250 } }, 33, false },
        { 16,
          { { "GOLDCOIN", 200 },
            { "WP_AMMO_FIRE", 30 },
            { "WP_AMMO_WATER", 30 },
            { "CRYSTAL_RED", 1 },
            { "POINTCUBE_STR", 2 } },
          40,
          false },
        { 19,
          { { "CRYSTAL_WHITE", 1 },
            { "POINTCUBE_INT", 2 },
            { "WP_AXE", 1 },
            { "SP_EARTHQUAKE", 1 },
            { "TL_CLAW", 1 },
            { "DEF_AMULET_EXPERIENCE", 1 },
            { "DEF_GLOVES_DEXTERITY", 0 } },
          45,
          false },
    };
    gInfernalMenu = 1;
    for (const GoodsCase& c : cases) {
        // Totals add up across calls, so each case needs an empty record or the goods of earlier
        // rows would be counted again.
        gRecord = Record{};
        gGameMode = mode_STARTMENU;
        title_MenuText(0, c.value);
        title_MenuSelect(0);
        for (const auto& [key, n] : c.some) EXPECT_EQ(gRecord.items[key], n) << c.value << " " << key;
        int given = 0;
        // Counts non-zero totals instead of taking the map's size, because looking up a key that
        // was not given in the loop above inserts it with 0.
        for (const auto& [key, n] : gRecord.items) given += n != 0;
        EXPECT_EQ(given, c.keys) << c.value;
        EXPECT_EQ(!gRecord.movies.empty(), c.intro) << c.value;
    }
}

TEST_F(TitleTest, LoadOpensTheLoadSaveMenuAloneAndQuitEndsTheGame)
{
    // Both pointers are set to something so that their clearing is visible. The objects are static
    // because globals point at them, and they must stay valid should the menu leave them in place.
    static MapScreenEntry screen = { "X", nullptr, 0 };
    static MapEntry entry = {};
    gCurrentMapEntry = &entry;
    gMapScreen = &screen;
    title_MenuSelect(1);
    EXPECT_EQ(gGameMode, mode_LOADSAVE);
    EXPECT_EQ(gCurrentMapEntry, nullptr);
    EXPECT_EQ(gMapScreen, nullptr);
    EXPECT_EQ(app_ChangeMap(), 0);   // no map is loaded behind the menu
    EXPECT_EQ(gQuitRequested, 0u);

    // Loading changed the mode, so it is set back before the quit item is tried. Quitting must
    // only raise the request and leave the mode alone.
    gGameMode = mode_STARTMENU;
    title_MenuSelect(2);
    EXPECT_EQ(gQuitRequested, 1u);
    EXPECT_EQ(gGameMode, mode_STARTMENU);
}

TEST_F(TitleTest, AttractStateFollowsSixtyOneSecondsWithoutInput)
{
    // 16 ticks a frame: the 1830th frame without input starts the credits.
    Frames(1829);
    EXPECT_EQ(gGameMode, mode_STARTMENU);
    gInputWord = in_DOWN;   // a cursor move
    Frames(1);
    // The frame with the cursor key reloaded the countdown. Together with the frames before it,
    // these 1828 would be far past the limit if it had not.
    gInputWord = 0;
    Frames(1828);
    EXPECT_EQ(gGameMode, mode_STARTMENU);
    title_MenuText(1, 0);   // the menu's text callback counts as activity too
    Frames(1829);
    EXPECT_EQ(gGameMode, mode_STARTMENU);
    Frames(1);
    EXPECT_EQ(gGameMode, mode_STARTMENU | mode_ATTRACT);
    EXPECT_EQ(gForcedMapChange, 1u);   // the title is reloaded in the next frame's change
}

TEST_F(TitleTest, CreditsTurnAPageEvery18000UnitsAndWrapAtTheEnd)
{
    gGameMode = mode_STARTMENU | mode_ATTRACT;
    gTitleClock = TITLE_CLOCK_START;
    gCreditsPage = -1;
    int pages = 0;
    while (gCreditsPages[pages].heading) pages++;
    ASSERT_GE(pages, 2);
    EXPECT_EQ(gCreditsPages[pages].names, nullptr);

    std::vector<int> seen;
    std::vector<int> turns;
    // No page has the number -2, so whatever the first frame leaves is recorded. If the page were
    // still -1 then, it would be caught as a wrong first entry.
    int frame = 0, last = -2;
    // Two pages more than the list has, so the wrap from the last page back to 0 and the turn
    // after it are both seen.
    while (int(seen.size()) < pages + 2) {
        Frames(1);
        frame++;
        if (gCreditsPage != last) {
            seen.push_back(gCreditsPage);
            turns.push_back(frame);
            last = gCreditsPage;
            const int w = gScreenWidth;
            for (const Twinkle& t : gTwinkles) {
                // Both axes scale with the screen width, not with its height. At 640 wide the
                // start positions lie in 192 to 447 across and 96 to 351 down.
                ASSERT_GE(t.x0, 300 * w / 1000);
                ASSERT_LT(t.x0, 700 * w / 1000);
                ASSERT_GE(t.y0, 150 * w / 1000);
                ASSERT_LT(t.y0, 550 * w / 1000);
                ASSERT_TRUE(t.xDivisor >= 64 && t.xDivisor < 256 && t.yDivisor >= 64 && t.yDivisor < 256);
                ASSERT_TRUE((t.xDirection == 0 || t.xDirection == 1) && (t.yDirection == 0 || t.yDirection == 1));
                ASSERT_TRUE(t.widthScale >= 128 && t.widthScale < 1152 && t.heightScale >= 128 && t.heightScale < 1152);
                ASSERT_TRUE(t.spacingScale >= 512 && t.spacingScale < 640);
            }
        }
        // A page takes 188 frames, so 200 per page is a generous bound that ends the loop if the
        // pages ever stop turning.
        ASSERT_LT(frame, 200 * (pages + 3));
    }
    for (int i = 0; i < int(seen.size()); i++) EXPECT_EQ(seen[size_t(i)], i % pages) << i;
    EXPECT_EQ(turns[0], 1);   // the clock starts past a page's end
    // 188 frames add 18,048 units. The 48 left over are dropped at each turn; carrying them into
    // the next page would make some pages 187 frames long.
    for (size_t i = 1; i < turns.size(); i++) EXPECT_EQ(turns[i] - turns[i - 1], 188);   // 18,000 / 96, rounded up
}

TEST_F(TitleTest, AKeyInTheCreditsReturnsToTheStartMenu)
{
    gGameMode = mode_STARTMENU | mode_ATTRACT;
    // With the countdown already at 0, returning to the menu without reloading it would start the
    // credits again right away. The last check covers that.
    gAttractCountdown = 0;
    gInputWord = in_UP;   // a direction is no key here
    Frames(1);
    EXPECT_EQ(gGameMode, mode_STARTMENU | mode_ATTRACT);
    gInputWord = in_ACTION;
    Frames(1);
    EXPECT_EQ(gGameMode, mode_STARTMENU);
    EXPECT_EQ(gAttractCountdown, TITLE_ATTRACT_TICKS);
}

struct FadeCase {
    i32 clock;
    int height;   // of the heading's first glyph quad; 0: nothing drawn
    int width;
    int r, g, b;
};

TEST_F(TitleTest, CreditsFadeInThenSquashAndWidenFrom9216)
{
    ASSERT_NO_FATAL_FAILURE(WriteTitleData());
    title_LoadLevel();
    ASSERT_NE(gCreditsFont, nullptr);
    // The cast keeps a heading that starts with a character above 127 from giving a negative
    // index.
    const u8 glyph = fnt_CharMap(gCreditsFont)[u8(gCreditsPages[0].heading[0])];
    const int w = fnt_Array(gCreditsFont, 2)[glyph];
    const int h = fnt_Array(gCreditsFont, 3)[glyph];
    ASSERT_EQ(h, 16);
    // From 9216 on the height scale falls by 1 per 12 units and the width scale grows by 2 per
    // unit. At 10752, 1536 units later, that is 256 - 128 = 128, which halves 16 texels to 8, and
    // 256 + 3072 = 3328. The width is worked out as a half and then doubled, so it is always even:
    // a glyph 9 wide gives 58 * 2 = 116, not 117.
    const FadeCase cases[] = {
        { 0, 16, w, 0, 0, 0 },
        { 1152, 16, w, 48, 32, 64 },   // level 64
        { 4000, 16, w, 128, 128, 128 },
        { 9215, 16, w, 128, 128, 128 },
        { 9216, 16, w, 128, 128, 128 },
        { 10752, 8, w * 3328 / 512 * 2, 48, 32, 64 },   // height scale 128, width scale 3328
        { 12276, 0, 0, 0, 0, 0 },                       // height scale 1: under a texel
        { 12288, 0, 0, 0, 0, 0 },
        { 17000, 0, 0, 0, 0, 0 },
    };
    gGameMode = mode_STARTMENU | mode_ATTRACT;
    // Puts the clock at the end of a page, so the next frame turns from -1 to page 0 and sets its
    // twinkles up. The cases then replay that page at chosen times without another turn.
    gTitleClock = TITLE_PAGE_TIME;
    Frames(1);   // the first page with its twinkles
    for (const FadeCase& c : cases) {
        gCreditsPage = 0;
        gTitleClock = c.clock;
        Frames(1);
        // The clock moves on after drawing, so the frame just decoded shows the page at exactly
        // c.clock.
        EXPECT_EQ(gTitleClock, c.clock + 96);
        std::vector<Quad> quads = FrameQuads(10);
        if (c.height == 0) {
            EXPECT_TRUE(quads.empty()) << c.clock;
            continue;
        }
        ASSERT_FALSE(quads.empty()) << c.clock;
        // The heading is drawn first, so its first glyph is the last quad of the bucket.
        const Quad& q = quads.back();
        EXPECT_EQ(q.y1 - q.y0, c.height) << c.clock;
        EXPECT_EQ(q.x1 - q.x0, c.width) << c.clock;
        EXPECT_EQ(q.r, c.r) << c.clock;
        EXPECT_EQ(q.g, c.g) << c.clock;
        EXPECT_EQ(q.b, c.b) << c.clock;
        EXPECT_FALSE(FrameQuads(20).empty()) << c.clock;   // the twinkles
    }
}

// A font of three glyphs: 'A' 8 wide, 'B' 6 wide, both 10 high; 'C' maps past the glyph count.
struct TestFont {
    // Owns the memory that font points into, so the two have to stay together: a copied TestFont
    // would still point at the first one's bytes.
    Bytes bank;
    Font* font;
    TestFont()
    {
        FontRecordDesc d;
        d.name = "T";
        d.lineHeight = 12;
        // Sends each character not listed below to 255, far beyond the three glyphs, so the drawer
        // has to skip it. The 3 given to 'C' is the nearest index that is out of range.
        std::memset(d.map, 255, sizeof d.map);
        d.map['A'] = 0, d.map['B'] = 1, d.map[' '] = 2, d.map['C'] = 3;
        d.u = { 0, 16, 32 }, d.v = { 0, 0, 0 }, d.width = { 8, 6, 4 }, d.height = { 10, 10, 0 },
        d.yOffset = { 0, 0, 0 };
        // The record as the bank indexing leaves it: the map and the arrays found by offset.
        bank = fntw_FontRecord(d);
        font = reinterpret_cast<Font*>(bank.data());
        font->charMap = 48;
        // Offsets count from the start of the record. With three glyphs of one byte each, the five
        // arrays for u, v, width, height and y offset follow one another 3 bytes apart.
        for (int k = 0; k < 5; k++) font->arrays[k] = u32(FONT_HEADER + 3 * k);
    }
};

struct TextCase {
    const char* text;
    int widthScale, heightScale, spacingScale;
    std::vector<Quad> quads;   // in drawing order; bucket and colour are checked apart
};

TEST_F(TitleTest, DrawTextCentresEachLineAndSkipsWhatTheFontLacks)
{
    TestFont t;
    ASSERT_NE(t.font, nullptr);
    // "AB" is 8 + 6 = 14 wide, so centred on 100 it starts at 93. In the second case the space has
    // no height and draws nothing but still takes 4, so the line is 12 wide and starts at 94. With
    // spacing doubled the cells are 16 and 12 wide, 28 in all from 86, and each glyph sits in the
    // middle of its cell: 'A' at 90, 'B' at 105.
    const TextCase cases[] = {
        { "AB", 256, 256, 256, { { 0, 0, 0, 0, 93, 50, 101, 60 }, { 0, 0, 0, 0, 101, 50, 107, 60 } } },
        { "A C\nB", 256, 256, 256, { { 0, 0, 0, 0, 94, 50, 102, 60 }, { 0, 0, 0, 0, 97, 62, 103, 72 } } },
        { "A\x80", 512, 128, 256, { { 0, 0, 0, 0, 92, 50, 108, 55 } } },
        { "AB", 256, 256, 512, { { 0, 0, 0, 0, 90, 50, 98, 60 }, { 0, 0, 0, 0, 105, 50, 111, 60 } } },
        { "", 256, 256, 256, {} },
    };
    for (const TextCase& c : cases) {
        ren_Init();
        title_DrawText(t.font, c.text, 100, 50, 7, 300, -5, 64, c.widthScale, c.heightScale, c.spacingScale);
        std::vector<Quad> quads = FrameQuads(7);
        // Has to be an ASSERT, as the loop below indexes both lists with the same counter.
        ASSERT_EQ(quads.size(), c.quads.size()) << c.text;
        for (size_t i = 0; i < quads.size(); i++) {
            const Quad& got = quads[quads.size() - 1 - i];   // pushed later, drawn earlier
            const Quad& want = c.quads[i];
            EXPECT_EQ(got.x0, want.x0) << c.text << " " << i;
            EXPECT_EQ(got.y0, want.y0) << c.text << " " << i;
            EXPECT_EQ(got.x1, want.x1) << c.text << " " << i;
            EXPECT_EQ(got.y1, want.y1) << c.text << " " << i;
            EXPECT_EQ(got.r, 128);   // each channel limited to 0..128
            EXPECT_EQ(got.g, 0);
            EXPECT_EQ(got.b, 64);
        }
    }
    ren_Init();
    // A missing font or text must push nothing at all, not even a draw mode packet, so the whole
    // frame is checked and not just bucket 7.
    title_DrawText(nullptr, "AB", 100, 50, 7, 128, 128, 128, 256, 256, 256);
    title_DrawText(t.font, nullptr, 100, 50, 7, 128, 128, 128, 256, 256, 256);
    EXPECT_TRUE(pkd_DecodeBuckets().empty());
}

TEST_F(TitleTest, DrawSpriteIsOneSpritePacketOnItsPage)
{
    Sprite s = {};
    s.pageColumn = 1, s.u = 8, s.v = 16, s.width = 20, s.height = 10;
    ren_Init();
    Prim* p = title_DrawSprite(&s, 30, 40, 20);
    ASSERT_NE(p, nullptr);
    std::vector<std::string> lines = pkd_DecodeBuckets();
    // A sprite packet has no texture page of its own, so a draw mode packet that selects page
    // column 1, row 0 must come before it in the same bucket. In the wrong order the sprite would
    // use whichever page was set last.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("20 DRAWMODE"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("page=1/0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("20 SPRITE"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("xy=(30,40) uv=(8,16)"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("wh=20x10"), std::string::npos) << lines[1];
    EXPECT_EQ(title_DrawSprite(nullptr, 0, 0, 20), nullptr);
}

}   // namespace
