// shell/title.cpp — the title level, the start menu with its start rows and the credits roll.
#include "shell/title.h"

#include <cstdio>
#include <iterator>

#include "audio/movie.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "foundation/maths.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/experience.h"
#include "hero/hero.h"
#include "hero/tools.h"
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
#include "ui/font.h"
#include "ui/items.h"
#include "ui/listmenu.h"
#include "ui/questlog.h"
#include "ui/text.h"
#include "ui/textbox.h"
#include "world/camera.h"
#include "world/keptmap.h"
#include "world/respawn.h"

// Runs the title level in two modes: the start menu over a moving background, and the credits roll
// that takes over when no input comes. title_LoadLevel loads the data and picks the mode, then
// title_Update draws one frame of it, told apart by mode_ATTRACT in gGameMode. The menu calls back
// into title_MenuText, which stores the chosen start row, and title_MenuSelect, which turns that
// row into a new hero, an inventory and a map change. Both modes share gTitleClock and
// gAttractCountdown, so leaving one mode for the other must leave these in a usable state.
TitleCalls gTitleCalls = { .addItem = inv_AddItem, .playMovie = mov_Play };

// The row order carries meaning: after row 0, rows come in threes as all-round, fighter and mage,
// and SetUpHeroStats derives the class from the index, not from the text. Insert or remove whole
// groups of three, and keep TITLE_START_ROWS in step. Row 5 reads as region 3, map 1, level 4,
// with 2 weapons, 1 spell, 2 protections and 1 tool.
const StartRow gStartRows[TITLE_START_ROWS] = {
    { u"Dreamertown (Loser)", 1, 5, 1, 0, 0, 0, 0 },    { u"Steamertown (Allround)", 2, 8, 2, 1, 0, 0, 1 },
    { u"Steamertown (Fighter)", 2, 8, 2, 1, 0, 0, 1 },  { u"Steamertown (Mage)", 2, 8, 2, 1, 0, 0, 1 },
    { u"The Hive (Allround)", 3, 1, 4, 2, 1, 2, 1 },    { u"The Hive (Fighter)", 3, 1, 4, 2, 1, 2, 1 },
    { u"The Hive (Mage)", 3, 1, 4, 2, 1, 2, 1 },        { u"Fairy Forest (Allround)", 4, 3, 7, 3, 2, 2, 2 },
    { u"Fairy Forest (Fighter)", 4, 3, 7, 3, 2, 2, 2 }, { u"Fairy Forest (Mage)", 4, 3, 7, 3, 2, 2, 2 },
    { u"Canyon (Allround)", 5, 1, 11, 4, 3, 4, 4 },     { u"Canyon (Fighter)", 5, 1, 11, 4, 3, 4, 4 },
    { u"Canyon (Mage)", 5, 1, 11, 4, 3, 4, 4 },         { u"Tower (Allround)", 6, 13, 14, 5, 4, 5, 5 },
    { u"Tower (Fighter)", 6, 13, 14, 5, 4, 5, 5 },      { u"Tower (Mage)", 6, 13, 14, 5, 4, 5, 5 },
    { u"Volcano (Allround)", 7, 6, 16, 7, 5, 6, 5 },    { u"Volcano (Fighter)", 7, 6, 16, 7, 5, 6, 5 },
    { u"Volcano (Mage)", 7, 6, 16, 7, 5, 6, 5 },        { u"Ruins (Allround)", 8, 6, 18, 8, 7, 7, 5 },
    { u"Ruins (Fighter)", 8, 6, 18, 8, 7, 7, 5 },       { u"Ruins (Mage)", 8, 6, 18, 8, 7, 7, 5 },
};

// The equipment lists; a start row gives the first n of each.
static const char* const kWeapons[] = { "WP_DAGGER",    "WP_LONGSWORD", "WP_WARMACE",   "WP_BOW_BROAD",
                                        "WP_WARHAMMER", "WP_BOW_FIRE",  "WP_BOW_WATER", "WP_AXE" };
static const char* const kSpells[] = { "SP_FIREBALL",  "SP_ICECLAW", "SP_VORTEX",    "SP_METEOR",
                                       "SP_LIGHTNING", "SP_OSHIELD", "SP_EARTHQUAKE" };
static const char* const kProtections[] = { "DEF_AMULET_ANKH",       "DEF_RING_LIFE",       "DEF_AMULET_SORCERY",
                                            "DEF_CHAINMAIL",         "DEF_BELT_STONESKIN",  "DEF_MAGICAL_CAPE",
                                            "DEF_AMULET_EXPERIENCE", "DEF_GLOVES_DEXTERITY" };
static const char* const kTools[] = { "COMPASS", "TL_BOMB", "TL_RADAR", "TL_ACCELERATOR", "TL_CLAW" };

// Starter goods: every region from `first` to `last` gets the amount; the later regions build on
// the earlier ones.
struct StarterGoods {
    // Both ends are inclusive, and they are compared with the region of the start row, not with
    // the hero's level.
    u8 first, last;
    const char* key;
    int count;
};
// Matching entries add up, and a key may occur more than once for the same region. A start in
// region 6 gets POINTCUBE_CON from the 4 to 8 entry and again from the 6 to 8 entry, two in all.
// Region 1 matches nothing.
static const StarterGoods kStarterGoods[] = {
    { 2, 2, "HEAL_POTION", 2 },    { 2, 2, "GOLDCOIN", 35 },     { 2, 2, "POINTCUBE_CON", 1 },
    { 3, 3, "HEAL_POTION", 10 },   { 3, 3, "TORCH_OFF", 4 },     { 3, 3, "CHALK", 5 },
    { 3, 3, "GOLDCOIN", 50 },      { 3, 3, "POINTCUBE_CON", 1 }, { 3, 3, "POINTCUBE_STR", 1 },
    { 4, 6, "GOLDCOIN", 250 },     { 7, 8, "GOLDCOIN", 200 },    { 4, 8, "HEAL_POTION", 10 },
    { 4, 8, "MANA_POTION", 10 },   { 4, 8, "COMBI_POTION", 10 }, { 4, 8, "ANTIDOTE_POTION", 5 },
    { 4, 8, "TORCH_OFF", 5 },      { 4, 8, "CRYSTAL_GREEN", 1 }, { 4, 8, "POINTCUBE_CON", 1 },
    { 4, 8, "POINTCUBE_STR", 1 },  { 4, 8, "POINTCUBE_INT", 1 }, { 5, 8, "WP_AMMO_BROAD", 30 },
    { 5, 8, "CRYSTAL_YELLOW", 1 }, { 5, 8, "POINTCUBE_MYS", 1 }, { 6, 8, "CRYSTAL_BLUE", 1 },
    { 6, 8, "POINTCUBE_CON", 1 },  { 7, 8, "WP_AMMO_FIRE", 30 }, { 7, 8, "WP_AMMO_WATER", 30 },
    { 7, 8, "CRYSTAL_RED", 1 },    { 7, 8, "POINTCUBE_STR", 1 }, { 8, 8, "CRYSTAL_WHITE", 1 },
    { 8, 8, "POINTCUBE_INT", 1 },
};

// The null heading at the end is what sends UpdateAttractState back to page 0, so it has to stay
// last.
const CreditsPage gCreditsPages[] = {
    { "QUILLHAVEN", "A journey through eight regions" },
    { "Game design", "The Quillhaven team" },
    { "Engine", "Fixed-point maths\nSoftware rasterizer\nPrimitive packets" },
    { "World and actors", "Objects, creatures\nTrigger zones\nCut-scenes" },
    { "User interface", "Text boxes\nList menus\nFonts drawn by code" },
    { "Sound and music", "Tones and noise\nMade by the sample writers" },
    { "Sample world", "Generated terrain\nTextures drawn by code" },
    { "Testing", "Headless replays\nSanitizers\nFuzzed loaders" },
    { "Thank you", "for playing" },
    { nullptr, nullptr },
};

static const MenuItem kStartItemPlain = {
    .key = "OPT_START", .kind = 0, .flags = 0x0002, .value = 0, .min = 0, .max = 1, .unused = 0
};
// With INFERNAL-MENU: a value item over the start rows.
static const MenuItem kStartItemRows = {
    .key = "OPT_START", .kind = 2, .flags = 0x7002, .value = 0, .min = 0, .max = TITLE_START_ROWS - 1, .unused = 0
};

// An entry's position is the item number that title_MenuSelect switches on: 0 starts, 1 loads, 2
// quits. Reordering the entries means changing that switch too. The table is writable because
// title_LoadLevel replaces entry 0 according to gInfernalMenu.
MenuItem gStartMenu[] = {
    kStartItemPlain,
    { .key = "OPT_LOAD", .kind = 0, .flags = 0x0002, .value = 0, .min = 0, .max = 0, .unused = 0 },
    { .key = "OPT_QUIT_GAME", .kind = 0, .flags = 0x0002, .value = 0, .min = 0, .max = 0, .unused = 0 },
    { .key = nullptr, .kind = 0, .flags = 0, .value = 0, .min = 0, .max = 0, .unused = 0 },
};

// Must point at the row that gStartRowIndex names: StartNewGame takes level and equipment from the
// pointer but the hero's class from the index.
const StartRow* gStartRow = &gStartRows[0];
int gStartRowIndex;
// Serves two purposes: the phase of the background waves in the menu, and the time within the
// current page in the credits.
i32 gTitleClock;
i32 gCreditsPage = -1;
i32 gAttractCountdown = TITLE_ATTRACT_TICKS;
Twinkle gTwinkles[TITLE_TWINKLES];
u8 gTitleGrid[TITLE_GRID_ROWS][TITLE_GRID_COLUMNS];
Sprite* gTitleSprites[3];
Font* gCreditsFont;
Font* gStartMenuFont;

namespace {

// Indexes into gTitleSprites; title_LoadLevel fills the slots under the same names.
enum { SPRITE_QUILL, SPRITE_HAVEN, SPRITE_LOGO };

int Sin(i64 a) { return ang_Sin(a); }

// Frees the map data, as a change of texture set does, with the region's texts.
void FreeMapData()
{
    hwr_CleanUp(3);
    snd_CleanUp();
    spn_CleanUp();
    anm_CleanUp();
    dlg_CleanUp(1);
}

// Each failure path frees the level blob, so a file that can't be opened or measured doesn't leave
// an earlier blob in place.
void LoadTitleBlob()
{
    FILE* f = dat_OpenFile("LEV\\GLOBAL.LEV", nullptr);
    if (!f) {
        lev_FreeBlob();
        return;
    }
    // A failed seek and a failed ftell both end up as a negative size, which the next test handles
    // together with a failed rewind.
    long size = fseek(f, 0, SEEK_END) == 0 ? ftell(f) : -1;
    if (size < 0 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        lev_FreeBlob();
        return;
    }
    lev_ReadBlob(f, u32(size));   // closes the file
}

void LoadTitleSound()
{
    // Unlike lev_ReadBlob, the bank loader leaves the file open, so it is closed here. If the bank
    // can't be opened, the title goes on without loading it.
    if (FILE* f = dat_OpenFile("SFX\\QH_SM.SBK", nullptr)) {
        snd_LoadBank(f);
        fclose(f);
    }
}

void OpenStartMenu()
{
    int w = gScreenWidth, h = gScreenHeight;
    menu_SetCallbacks(title_MenuText, title_MenuSelect);
    // Positions are in thousandths of the screen, so the menu scales with the resolution: 640 by
    // 480 gives 64, 372 and 512.
    menu_Open(gStartMenu, "STARTMENU", 100 * w / 1000, 775 * h / 1000, 800 * w / 1000, 0, 500, 0, 0, 0);
    gAttractCountdown = TITLE_ATTRACT_TICKS;
}

// The hero of the chosen row: level, experience, attributes and the class's extra points.
void SetUpHeroStats(const StartRow* row, int rowIndex)
{
    // Starting from the defaults gives the fields not set below a known value instead of one left
    // from the last game.
    gGameState->heroStats = gDefaultHeroStats;
    HeroStats& s = gGameState->heroStats;
    const int level = row->level;
    s.level = i8(level);
    // The table starts at level 1, hence the minus one; a row with level 0 would read before its
    // start.
    s.experience = gExperienceTable[level - 1];
    s.strength = s.intelligence = s.constitution = s.mystic = i8(level - 1);
    if (rowIndex > 0) {
        static i8 HeroStats::*const kAllRound[] = { &HeroStats::strength, &HeroStats::intelligence,
                                                    &HeroStats::constitution, &HeroStats::mystic };
        static i8 HeroStats::*const kFighter[] = { &HeroStats::strength, &HeroStats::constitution };
        static i8 HeroStats::*const kMage[] = { &HeroStats::intelligence, &HeroStats::mystic, &HeroStats::intelligence,
                                                &HeroStats::constitution };
        // Points are dealt out by cycling through these orders. The mage list names intelligence
        // twice, so it gets half of every full round of four.
        static const struct {
            i8 HeroStats::*const* order;
            int length;
        } kClasses[3] = { { kAllRound, 4 }, { kFighter, 2 }, { kMage, 4 } };
        // Row 0 has no class and is excluded above; rows 1, 2 and 3 give 0, 1 and 2, then the
        // pattern repeats.
        const auto& c = kClasses[(rowIndex - 1) % 3];
        // Two extra points per level above the first. Row 5, a level 4 fighter, starts with 3 in
        // each attribute and has 6 points to place, which brings strength and constitution to 6.
        for (int point = 0; point < 2 * level - 2; point++) {
            i8& attribute = s.*(c.order[point % c.length]);
            attribute = i8(attribute + 1);
        }
    }
    // Computed after the class points, since they change both results. The level 4 fighter with
    // constitution 6 and intelligence 3 gets 30 + 24 + 4 = 58 hit points and 30 + 5 = 35 mana.
    s.maxHitPoints = i16(5 * s.constitution + 6 * level + 4);
    s.maxMana = i16(10 * s.intelligence + 5);
    s.hitPoints = s.maxHitPoints;
    s.mana = s.maxMana;
    s.poison = 0;
    gGameState->playTime = 0;
}

void GiveFirst(const char* const* list, int listLength, int n)
{
    // A count larger than the list gives the whole list and a count of 0 gives nothing. Because a
    // prefix is handed out, moving a list entry changes what the start rows carry.
    for (int i = 0; i < n && i < listLength; i++) gTitleCalls.addItem(list[i], 1);
}

void GiveEquipment(const StartRow* row)
{
    GiveFirst(kWeapons, int(std::size(kWeapons)), row->weapons);
    GiveFirst(kSpells, int(std::size(kSpells)), row->spells);
    GiveFirst(kProtections, int(std::size(kProtections)), row->protections);
    GiveFirst(kTools, int(std::size(kTools)), row->tools);
    for (const StarterGoods& g : kStarterGoods)
        if (row->region >= g.first && row->region <= g.last) gTitleCalls.addItem(g.key, g.count);
}

// Old state is cleared first, then the hero is built, and the mode and the forced map change come
// last, when everything the new game needs is in place.
void StartNewGame()
{
    const StartRow* row = gStartRow ? gStartRow : &gStartRows[0];
    int rowIndex = gStartRowIndex;
    gGameMode &= ~mode_STARTMENU;
    gCurrentMapEntry = nullptr;
    FreeMapData();
    mov_SetHighestSeen(0);
    if (row->region == 1) gTitleCalls.playMovie("INTRO", 0);
    trg_ClearKeptMaps();
    // Inventory and worn gear have to be emptied before GiveEquipment below; a later reset would
    // throw away the starter items.
    inv_Reset();
    gHeroGear = {};
    gHeroItemEffect = 0;
    gHeroShield = 0;
    app_RequestMapChange(row->region, row->map, -1, -1);
    quest_Clear();
    gToolRecharge[0] = gToolRecharge[1] = 0;
    gHeroObject = nullptr;
    SetUpHeroStats(row, rowIndex);
    GiveEquipment(row);
    gGameMode = mode_PLAY;
    app_ForceMapChange();
}

// The background: 5 x 6 colour values from the title clock, drawn as 4 x 5 gouraud squares.
void DrawBackground()
{
    // Widened to 64 bits because the clock is multiplied by up to 14 and more terms are added
    // before the divisions.
    const i64 T = gTitleClock;
    for (int r = 0; r < TITLE_GRID_ROWS; r++) {
        const i64 n = 6 + 2 * r, s = 2124 + 708 * r, k = (s / 32) * 3;
        for (int c = 0; c < TITLE_GRID_COLUMNS; c++) {
            i64 p = T * (6 + 2 * r) + c * 3 * n * n;
            i64 q = c * 1500 * n * n;
            // Two sine waves of different speed are added. Adding 4096 makes a sine between -4096
            // and 4096 non-negative, and dividing by 400 leaves 0 to 20, so the sum stays within 0
            // to 40 and fits the byte.
            int v = (Sin(p / 15 + 135 * c + T / 2) + 4096) / 400 + (Sin(q / 23 + k * (c + 1) + T) + 4096) / 400;
            gTitleGrid[r][c] = u8(v);
        }
    }
    // The squares take their side from the width alone: at 640 by 480 it is 128, so five columns
    // span 640 and four rows span 512, past the lower edge.
    const int side = 200 * gScreenWidth / 1000;
    // Blue gets a quarter more than red and green for a bluish grey: 40 becomes 40, 40, 50.
    auto rgb = [](int v) { return PrimRGB{ u8(v), u8(v), u8(v + v / 4), 0 }; };
    for (int r = 0; r + 1 < TITLE_GRID_ROWS; r++)
        for (int c = 0; c + 1 < TITLE_GRID_COLUMNS; c++) {
            auto* q = reinterpret_cast<PrimGouraudQuad*>(ren_TakePrim(sizeof(PrimGouraudQuad)));
            // With no room for another primitive the remaining squares are dropped for this frame.
            if (!q) return;
            PrimRGB c0 = rgb(gTitleGrid[r][c]);
            q->p.code = prm_GOURAUD_QUAD;
            q->p.flags = prf_NODEPTHTEST;
            q->p.r = c0.r, q->p.g = c0.g, q->p.b = c0.b;
            q->xy0 = { i16(c * side), i16(r * side) };
            q->rgb1 = rgb(gTitleGrid[r][c + 1]);
            q->xy1 = { i16((c + 1) * side), i16(r * side) };
            q->rgb2 = rgb(gTitleGrid[r + 1][c]);
            q->xy2 = { i16(c * side), i16((r + 1) * side) };
            q->rgb3 = rgb(gTitleGrid[r + 1][c + 1]);
            q->xy3 = { i16((c + 1) * side), i16((r + 1) * side) };
            ren_PushPrim(&q->p, REN_FAR);
        }
}

void UpdateTitleState()
{
    const int w = gScreenWidth, h = gScreenHeight;
    Sprite* quill = gTitleSprites[SPRITE_QUILL];
    Sprite* logo = gTitleSprites[SPRITE_LOGO];
    int x = 220 * w / 1000, y = 70 * h / 1000;
    title_DrawSprite(quill, x, y, 20);
    title_DrawSprite(gTitleSprites[SPRITE_HAVEN], x + (quill ? quill->width : 0), y, 20);
    if (logo) title_DrawSprite(logo, 500 * w / 1000 - logo->width / 2, 500 * h / 1000 - logo->height / 2, 20);
    DrawBackground();

    // The addition is done unsigned so that a clock left running wraps instead of overflowing a
    // signed value. A frame step of 4096 advances it by 32.
    gTitleClock = i32(u32(gTitleClock) + u32(gFrameStep * 32 / 4096));
    if (gInputWord & 0xFFFF) gAttractCountdown = TITLE_ATTRACT_TICKS;   // the player is at the menu
    // A frame step of 4096 takes off 16, so the full 29280 lasts 1830 such frames.
    gAttractCountdown -= gFrameStep / 256;
    if (gAttractCountdown <= 0) {
        gAttractCountdown = 0;
        // The bit is set before the forced map change so that title_LoadLevel, on finding it,
        // opens no start menu and the credits begin.
        gGameMode |= mode_ATTRACT;
        app_ForceMapChange();
    }
}

// Scales a 15-bit random number to 0 up to range - 1: 16384 with a range of 192 gives 96. The
// product is 64 bits wide so it can't overflow.
i32 RandomIn(i32 range) { return i32(i64(mth_Rand()) * range >> 15); }

void NewTwinkles()
{
    const int w = gScreenWidth;
    for (Twinkle& t : gTwinkles) {
        t.x0 = i16(RandomIn(400 * w / 1000) + 300 * w / 1000);
        t.y0 = i16(RandomIn(400 * w / 1000) + 150 * w / 1000);
        // The added 64 keeps both divisors between 64 and 255, never 0, which DrawCredits treats
        // as an unset entry. A larger divisor means a slower drift.
        t.xDivisor = i16(RandomIn(192) + 64);
        t.yDivisor = i16(RandomIn(192) + 64);
        // Keeps the top bit of the 15-bit number, so the direction is 0 or 1 with equal weight.
        t.xDirection = i16(mth_Rand() >> 14);
        t.yDirection = i16(mth_Rand() >> 14);
        t.widthScale = i16(RandomIn(1024) + 128);
        t.heightScale = i16(RandomIn(1024) + 128);
        t.spacingScale = i16((mth_Rand() >> 8) + 512);
    }
}

// Draws one page at page time T and moves the clock on. Text fades in until T = 2304, holds until
// 9216, then is flattened and stretched while it fades, and is gone shortly before 12288. The rest
// of the page time stays blank.
void DrawCredits(const CreditsPage& page, i32 T)
{
    const int w = gScreenWidth;
    int widthScale = 256, heightScale = 256, level;
    if (T < 9216) {
        level = T / 18 < 128 ? T / 18 : 128;
    } else {
        // Both formulas give 256 at T = 9216, so the collapse starts without a jump. At T = 10752
        // the height is 128, half size, the width is 3328, thirteen times normal, and the level is
        // 64.
        heightScale = (12288 - T) / 12;
        widthScale = 2 * T - 18176;
        level = heightScale / 2;
    }
    // Red and green drop faster than blue, so the fade passes through blue: level 128 gives 128
    // for all three, level 64 gives red 48, green 32, blue 64. Negative results at low levels are
    // cut to 0.
    int b = level, g = level - (128 - level) / 2, r = level - (128 - level) / 4;
    if (g < 1) g = 0;
    if (r < 1) r = 0;
    // Must come before the return below: the clock has to keep running through the blank end of a
    // page, or the next page would never start.
    gTitleClock = i32(u32(T) + u32(gFrameStep * 96 / 4096));
    if (heightScale <= 0) return;

    // As heightScale falls from 256 to 0 the heading rises from 300 to 215 thousandths of the
    // width while the names sink from 350 to 435. The spacing stays at 256, so the letters widen
    // around fixed centres.
    title_DrawText(gCreditsFont, page.heading, 500 * w / 1000, (heightScale / 3 + 215) * w / 1000, 10, r, g, b,
                   widthScale, heightScale, 256);
    title_DrawText(gStartMenuFont, page.names, 500 * w / 1000, (435 - heightScale / 3) * w / 1000, 10, r, g, b,
                   widthScale, heightScale, 256);
    auto faint = [](int c) {
        c /= 8;
        return c > 0 ? c - 1 : c;
    };
    r = faint(r), g = faint(g), b = faint(b);
    for (int i = 0; i < TITLE_TWINKLES; i++) {
        const Twinkle& t = gTwinkles[i];
        if (!t.xDivisor || !t.yDivisor) continue;   // not drawn yet
        // The offset grows with T: a divisor of 64 has moved the copy 100 pixels at T = 6400.
        int x = t.xDirection == 1 ? t.x0 - T / t.xDivisor : t.x0 + T / t.xDivisor;
        int y = t.yDirection == 1 ? t.y0 - T / t.yDivisor : t.y0 + T / t.yDivisor;
        title_DrawText(gCreditsFont, i % 2 == 0 ? page.heading : page.names, x, y, 20, r, g, b, t.widthScale,
                       t.heightScale, t.spacingScale);
    }
}

void UpdateAttractState()
{
    if (auto* p = reinterpret_cast<PrimRect*>(ren_TakePrim(sizeof(PrimRect)))) {
        p->p.code = prm_RECT;
        p->p.flags = prf_NODEPTHTEST;   // drawn over whatever the last frame left, at the far end
        p->xy = { 0, 0 };
        p->width = i16(gScreenWidth), p->height = i16(gScreenHeight);
        ren_PushPrim(&p->p, REN_FAR);
    }
    gSettingsWord &= ~MOUSE_STEERING;

    // While a screen effect state is set, neither the page nor the clock moves on, so no credits
    // time is lost behind it.
    if (scrfx_GetState() == 0) {
        // TITLE_CLOCK_START lies past the page time, so the first frame after a load comes through
        // here, raises the page from -1 to 0 and fills the twinkles before they are drawn.
        if (gTitleClock >= TITLE_PAGE_TIME) {
            gTitleClock = 0;
            gCreditsPage++;
            NewTwinkles();
        }
        if (gCreditsPage < 0 || !gCreditsPages[gCreditsPage].heading) gCreditsPage = 0;
        DrawCredits(gCreditsPages[gCreditsPage], gTitleClock);
    }

    // Going back to the menu needs no reload, as title_LoadLevel fetches sprites and both fonts in
    // either mode. OpenStartMenu also restarts the countdown, which would otherwise stay where it
    // was.
    if (gInputWord & in_BUTTONS) {
        gGameMode &= ~mode_ATTRACT;
        mus_Play("OPTIONS");
        OpenStartMenu();
    }
}

}   // namespace

void title_LoadLevel()
{
    FreeMapData();
    lev_LoadTextureSet("QH_SM");
    LoadTitleSound();
    LoadTitleBlob();
    // Sprites and fonts are looked up after the loading above and again on each load, since
    // FreeMapData has released the data behind the earlier pointers.
    gTitleSprites[SPRITE_QUILL] = anm_FindSprite("QUILL");
    gTitleSprites[SPRITE_HAVEN] = anm_FindSprite("HAVEN");
    gTitleSprites[SPRITE_LOGO] = anm_FindSprite("LOGO");
    // Has to precede OpenStartMenu, which hands this table to the menu.
    gStartMenu[0] = gInfernalMenu ? kStartItemRows : kStartItemPlain;
    if (!(gGameMode & mode_ATTRACT))
        OpenStartMenu();
    else
        menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
    gCreditsFont = dlg_FindFont("CREDITS");
    gStartMenuFont = dlg_FindFont("STARTMENU");
    gHeroObject = nullptr;
    gTitleClock = TITLE_CLOCK_START;
    gCreditsPage = -1;
    gAttractCountdown = TITLE_ATTRACT_TICKS;
}

// Besides supplying the item's text, this is where the start row is chosen; StartNewGame uses
// whatever the last call stored. Without gInfernalMenu it resets the choice to row 0 and returns
// null, so no text is supplied.
const char16_t* title_MenuText(int kind, int index)
{
    gAttractCountdown = TITLE_ATTRACT_TICKS;
    if (!gInfernalMenu) {
        gStartRow = &gStartRows[0];
        gStartRowIndex = 0;
        return nullptr;
    }
    if (kind != 0) return nullptr;
    // The menu's value, whatever it holds, picks one of the rows.
    int row = index < 0 ? 0 : index >= TITLE_START_ROWS ? TITLE_START_ROWS - 1 : index;
    gStartRow = &gStartRows[row];
    gStartRowIndex = row;
    return gStartRow->text;
}

void title_MenuSelect(int item)
{
    gAttractCountdown = TITLE_ATTRACT_TICKS;
    switch (item) {
    case 2: gQuitRequested = 1; break;
    case 1:
        gGameMode &= ~mode_STARTMENU;
        gCurrentMapEntry = nullptr;
        gMapScreen = nullptr;
        // Assigns the whole word, so every other mode bit is dropped, not just the start menu's.
        gGameMode = mode_LOADSAVE;
        snd_PlaySound(snd_FindSound("MENU_POSITIVE"), 4096, -1, -1, sndf_2D, nullptr, nullptr);
        break;
    case 0: StartNewGame(); break;
    default: break;
    }
}

void title_Update()
{
    cam_SetDistance(416);
    cam_SetupView();
    snd_SetVolumes(127, 127, 127);
    if (gGameMode & mode_ATTRACT)
        UpdateAttractState();
    else
        UpdateTitleState();
}

Prim* title_DrawSprite(Sprite* sprite, int x, int y, int depth)
{
    // A sprite that wasn't found is skipped, so callers pass lookup results without checking them.
    if (!sprite) return nullptr;
    Prim* p = dlg_PushSprite(sprite, x, y, sprite->height, prm_SPRITE | prm_RAW, depth);
    dlg_PushDrawMode(ren_PageWord(anm_SpriteTexture(sprite), 0), depth);
    return p;
}

// Draws text with x as the centre of each line and y as the top of the first. Scales are in 1/256:
// widthScale and heightScale size the glyphs, while spacingScale alone sets the distance between
// them.
void title_DrawText(Font* font, const char* text, int x, int y, int depth, int r, int g, int b, int widthScale,
                    int heightScale, int spacingScale)
{
    if (!font || !text) return;
    auto limit = [](int c) { return c < 0 ? 0 : c > 128 ? 128 : c; };
    const u8* map = fnt_CharMap(font);
    const u8* us = fnt_Array(font, 0);
    const u8* vs = fnt_Array(font, 1);
    const u8* ws = fnt_Array(font, 2);
    const u8* hs = fnt_Array(font, 3);
    TexQuad q{};
    q.clut = u16(font->clutRow * 64);
    q.page = ren_PageWord((font->pageRow8 & 0x78) | (font->pageColumn & 7), 0);
    q.r = limit(r), q.g = limit(g), q.b = limit(b);
    const i32 lineStep = font->lineHeight * heightScale / 256;
    i32 lineY = y;
    for (const char* line = text; *line;) {
        const char* end = line;
        i32 width = 0;
        for (; *end && *end != '\n'; end++) {
            u8 glyph = map[u8(*end)];
            // Measures with the same advance and the same skipping of unknown characters as the
            // drawing loop; if the two differed, lines would be off centre.
            if (glyph < font->glyphCount) width += ws[glyph] * spacingScale / 256;
        }
        i32 pen = x - width / 2;
        for (const char* c = line; c < end; c++) {
            u8 glyph = map[u8(*c)];
            if (glyph >= font->glyphCount) continue;   // a character the font does not hold
            i32 advance = ws[glyph] * spacingScale / 256;
            // Dividing by 512 gives half the scaled width. A glyph 10 wide with widthScale 512 and
            // spacingScale 256 advances the pen by 10 but reaches 10 to either side of its centre,
            // overlapping its neighbours.
            i32 half = ws[glyph] * widthScale / 512, centre = pen + advance / 2;
            i32 height = hs[glyph] * heightScale / 256;
            // Glyphs scaled down to nothing are not pushed, but the pen still advances, so the
            // others keep their places.
            if (half > 0 && height > 0) {
                ren_SetQuadRect(&q, centre - half, lineY, centre + half, lineY + height, us[glyph], vs[glyph],
                                us[glyph] + ws[glyph], vs[glyph] + hs[glyph]);
                ren_PushTexQuad(q, prm_FLAT_TEX_QUAD, 0, depth);
            }
            pen += advance;
        }
        lineY += lineStep;
        // Steps over the newline, but stays on the terminating zero so that the outer loop ends
        // there.
        line = *end ? end + 1 : end;
    }
}
