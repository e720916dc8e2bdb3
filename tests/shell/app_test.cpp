// Application start-up steps: the CD search, the device choice, the colour-depth fall-back, the
// Asian font file, the error box, the window procedure's quick keys and pause-mode codes, and a
// shut-down that runs once.
#include "shell/app.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "audio/sound.h"
#include "compat/com.h"
#include "foundation/memory.h"
#include "hero/controller.h"
#include "hero/hero.h"
#include "hero/spells.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/velum.h"
#include "platform/input.h"
#include "regions/common/region.h"
#include "render/anim.h"
#include "render/texture.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "shell/save.h"
#include "shell/settings.h"
#include "tests/shell/shell_fixture.h"
#include "tools/shell_writers.h"
#include "ui/items.h"
#include "ui/quickslot.h"
#include "ui/text.h"
#include "world/object.h"
#include "world/respawn.h"

namespace {

// ---- the CD search against a drive list of the test's own ----

struct FakeDrive {
    char letter;
    UINT type;
    const char* label;   // null: the volume cannot be read (no disc)
};
// The drive list that the fakes answer from. It points into the vector of the running case and
// owns nothing, so it must be set again for each case.
const FakeDrive* sDrives;
int sDriveCount;

// Only the first character of a root such as "D:\\" is compared, and case counts. A drive not in
// the list gives null, which the callers turn into their own kind of failure.
const FakeDrive* FindDrive(LPCSTR root)
{
    for (int i = 0; i < sDriveCount; i++)
        if (sDrives[i].letter == root[0]) return &sDrives[i];
    return nullptr;
}
// Builds the mask in the form of GetLogicalDrives, with bit 0 for A. Drives C, D and E give 4 + 8
// + 16 = 0x1C.
DWORD FakeLogicalDrives()
{
    DWORD bits = 0;
    for (int i = 0; i < sDriveCount; i++) bits |= 1u << (sDrives[i].letter - 'A');
    return bits;
}
UINT FakeDriveType(LPCSTR root)
{
    const FakeDrive* d = FindDrive(root);
    return d ? d->type : DRIVE_NO_ROOT_DIR;
}
// A drive that is not listed and one with a null label both fail, leaving the caller's buffer
// untouched. snprintf cuts a long label to size and always ends it with a NUL when size is not
// zero.
BOOL FakeVolumeLabel(LPCSTR root, LPSTR label, DWORD size)
{
    const FakeDrive* d = FindDrive(root);
    if (!d || !d->label) return FALSE;
    std::snprintf(label, size, "%s", d->label);
    return TRUE;
}

struct CdCase {
    const char* name;
    std::vector<FakeDrive> drives;
    const char* root;   // empty: none found
};

TEST(AppCdSearchTest, OnlyTheCdRomLabelledQuillhavenIsTaken)
{
    // Case is ignored in the label, but the label must match as a whole: QUILLHAVEN2 is refused.
    // Where two drives qualify, the lower letter wins.
    const CdCase cases[] = {
        { "second of two CD drives",
          { { 'C', DRIVE_FIXED, "SYSTEM" }, { 'D', DRIVE_CDROM, "MUSIC" }, { 'E', DRIVE_CDROM, "quillhaven" } },
          "E:\\" },
        { "first of two labelled", { { 'D', DRIVE_CDROM, "QuillHaven" }, { 'F', DRIVE_CDROM, "QUILLHAVEN" } }, "D:\\" },
        { "other label only", { { 'D', DRIVE_CDROM, "QUILLHAVEN2" } }, "" },
        { "label on a fixed drive", { { 'C', DRIVE_FIXED, "QUILLHAVEN" } }, "" },
        { "drive without a disc", { { 'D', DRIVE_CDROM, nullptr }, { 'E', DRIVE_CDROM, "QUILLHAVEN" } }, "E:\\" },
        { "A: and B: are not examined", { { 'A', DRIVE_CDROM, "QUILLHAVEN" } }, "" },
        { "no drives", {}, "" },
    };
    AppDriveQueries saved = gAppDrives;
    gAppDrives = { .logicalDrives = FakeLogicalDrives, .driveType = FakeDriveType, .volumeLabel = FakeVolumeLabel };
    for (const CdCase& c : cases) {
        sDrives = c.drives.data();
        sDriveCount = (int)c.drives.size();
        // The buffer starts with text in it, so the cases that find nothing also prove that
        // app_FindCd empties it and does not merely return 0.
        char root[APP_PATH_SIZE] = "junk";
        int found = app_FindCd(root);
        EXPECT_EQ(found, c.root[0] ? 1 : 0) << c.name;
        EXPECT_STREQ(root, c.root) << c.name;
    }
    // The loop uses EXPECT and no ASSERT, so a failing case cannot return early and leave the fake
    // queries in place.
    gAppDrives = saved;
}

// ---- device choice and colour depth ----

DisplayDevice MakeDevice(u8 driverTag, u8 deviceTag, u32 isDefault)
{
    DisplayDevice d{};
    d.valid = 1;
    d.isDefault = isDefault;
    // Each GUID is filled with one repeated byte. Tag 2 therefore equals the 16-byte array that
    // the test fills with 2, and two records compare equal exactly when their tags do.
    std::memset(&d.ddrawGuid, driverTag, sizeof d.ddrawGuid);
    std::memset(&d.d3dDeviceGuid, deviceTag, sizeof d.d3dDeviceGuid);
    return d;
}

TEST(AppDeviceTest, TheSettingsGuidsChooseTheDeviceElseTheDefaultElseTheFirst)
{
    DisplayDevice table[DISPLAY_DEVICE_SLOTS] = {};
    // Records 1 and 2 share driver tag 2 and differ in the device tag, so a choice by the driver
    // GUID alone could not tell them apart. Record 1 is the default, away from slot 0, which keeps
    // "the default" and "the first" distinct.
    table[0] = MakeDevice(0, 1, 0);
    table[1] = MakeDevice(2, 3, 1);
    table[2] = MakeDevice(2, 4, 0);
    u8 driver[16], device[16];
    const struct {
        u8 driver, device;
        int chosen;
    } cases[] = {
        { 2, 4, 2 },   // both GUIDs match
        { 0, 1, 0 },
        { 2, 9, 1 },   // the driver alone is not enough: the default record
        { 7, 7, 1 },   // a device that is not present
    };
    for (const auto& c : cases) {
        std::memset(driver, c.driver, 16);
        std::memset(device, c.device, 16);
        EXPECT_EQ(app_ChooseDevice(table, driver, device), &table[c.chosen]) << int(c.driver) << "/" << int(c.device);
    }
    // With no default left and driver 7 in no record, the last resort is the first record. The
    // device array still holds 7 from the last case.
    table[1].isDefault = 0;
    std::memset(driver, 7, 16);
    EXPECT_EQ(app_ChooseDevice(table, driver, device), &table[0]);
}

TEST(AppDeviceTest, ColourDepthFallsBackToWhatTheDeviceShows)
{
    const u32 r16 = dxc_RENDER16, r24 = dxc_RENDER24, r32 = dxc_RENDER32;
    // The next depth tried depends on the start. From 24 the step is up to 32 even when 16 is
    // shown too; from 32 it is down to 24 before 16.
    const struct {
        int depth;
        u32 caps;
        int result;
    } cases[] = {
        { 16, r16 | r32, 16 }, { 16, r24 | r32, 24 }, { 16, r32, 32 },   // 16, then 24, then 32
        { 24, r16 | r32, 32 }, { 24, r24, 24 },       { 32, r16 | r24, 24 },
        { 32, r16, 16 },       { 32, r32, 32 },       { 16, 0, 16 },   // nothing at all: once round to 16
    };
    for (const auto& c : cases)
        EXPECT_EQ(app_ChooseColourDepth(c.depth, c.caps), c.result) << c.depth << " caps " << std::hex << c.caps;
}

// ---- the Asian font file ----

// The first start-up of a process reads the settings and the config file; later ones do not.
bool gStartedUp;

// Gives the window-procedure tests a known state: plain play, no pause, saving allowed and a live
// hero. These are process-wide globals, so TearDown puts them back for tests that use other
// fixtures.
class AppFolderTest : public ShellFolderTest {
protected:
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        // The matchers remember half-typed codes between characters; without this, letters typed
        // by an earlier test could count towards a code here.
        std::memset(gPauseCodeProgress, 0, sizeof gPauseCodeProgress);
        gGameMode = mode_PLAY;
        gPauseWord = 0;
        gThumbnailCountdown = 0;
        gSavePossible = 1;
        hero_ = GameObject{};
        hero_.hitPoints = 3;
        // The global points at a member of the fixture, so TearDown must clear it before the
        // fixture object is destroyed.
        gHeroObject = &hero_;
        gScreenshots = 0;
    }
    void TearDown() override
    {
        gHeroObject = nullptr;
        gGameMode = mode_PLAY;
        gPauseWord = 0;
        gThumbnailCountdown = 0;
        gScreenshots = 0;
        ShellFolderTest::TearDown();
    }
    // Builds a font file: a little-endian 32-bit count, two bytes of code per glyph,
    // ASIAN_GLYPH_BYTES of picture per glyph, then optionally the width table. The count is
    // separate from the number of glyphs written, so that a file can claim more than it holds.
    static Bytes Font(u32 count, int glyphs, bool widths)
    {
        Bytes b = { (u8)count, (u8)(count >> 8), (u8)(count >> 16), (u8)(count >> 24) };
        for (int i = 0; i < glyphs; i++) {
            // The low byte comes first, so glyph 1 gets the bytes 0x21, 0x88 and reads back as
            // code 0x8821.
            b.push_back((u8)(0x20 + i));
            b.push_back(0x88);
        }
        for (int i = 0; i < glyphs * ASIAN_GLYPH_BYTES; i++) b.push_back((u8)i);
        if (widths) b.insert(b.end(), ASIAN_WIDTHS, 12);
        return b;
    }
    // Calls the window procedure directly with a null window, so the effect of a message is
    // complete when this returns and no message loop is needed.
    static LRESULT Send(UINT msg, WPARAM w, LPARAM l = 0) { return app_WindowProc(nullptr, msg, w, l); }
    static void Type(const char* text)
    {
        // The cast to u8 keeps a character above 0x7F from being sign-extended into a huge WPARAM
        // where char is signed.
        for (const char* c = text; *c; c++) Send(WM_CHAR, (u8)*c);
    }
    GameObject hero_;
};

TEST_F(AppFolderTest, AsianFontKeepsCodesGlyphsAndTheWidthTable)
{
    WriteGame("GFX\\HI\\JAP.FNT", Font(2, 2, true));
    EXPECT_EQ(app_LoadAsianFont("GFX\\HI\\JAP.FNT"), 2);
    EXPECT_EQ(gAsianFont.codes[1], 0x8821);
    // The picture bytes count upwards across all glyphs, so this value shows that glyph 1 is read
    // from 32 bytes after the start of glyph 0.
    EXPECT_EQ(gAsianFont.glyphs[1][0], 32);
    EXPECT_EQ(gAsianFont.hasWidths, 1);
    EXPECT_EQ(gAsianFont.widths[127], 12);

    WriteGame("GFX\\HI\\KOR.FNT", Font(2, 2, false));
    EXPECT_EQ(app_LoadAsianFont("GFX\\HI\\KOR.FNT"), 2);
    // The load before this one set the flag, so a file without the table has to clear it and not
    // just leave it alone.
    EXPECT_EQ(gAsianFont.hasWidths, 0);

    // a count the file cannot hold is refused
    WriteGame("GFX\\HI\\TAI.FNT", Font(100000, 2, true));
    EXPECT_EQ(app_LoadAsianFont("GFX\\HI\\TAI.FNT"), 0);
    // A missing file gives -1, which keeps it apart from the 0 of a file that was opened but
    // refused.
    EXPECT_EQ(app_LoadAsianFont("GFX\\HI\\CHI.FNT"), -1);
}

TEST_F(AppFolderTest, AsianFontKeepsAtMost3000Glyphs)
{
    // In this file the width table lies behind 3002 codes and 3002 pictures, not behind the 3000
    // that are kept. The loader has to skip the surplus in both blocks to reach it.
    WriteGame("GFX\\HI\\JAP.FNT", Font(3002, 3002, true));
    EXPECT_EQ(app_LoadAsianFont("GFX\\HI\\JAP.FNT"), ASIAN_GLYPHS_MAX);
    EXPECT_EQ(gAsianFont.hasWidths, 1);
}

// ---- the error box ----

TEST(AppErrorBoxTest, ShowsTheVersionTextOrTheCodeInHex)
{
    testing::internal::CaptureStderr();
    app_ShowDxError(-1);
    std::string version = testing::internal::GetCapturedStderr();
    EXPECT_NE(version.find("DirectX Error"), std::string::npos);
    EXPECT_NE(version.find("You need DirectX Version >= 7.0"), std::string::npos);

    testing::internal::CaptureStderr();
    app_ShowDxError(-13);
    std::string code = testing::internal::GetCapturedStderr();
    // The code is printed as an unsigned 32-bit number: 0x100000000 - 13 = 0xFFFFFFF3.
    EXPECT_NE(code.find("ErrorCode : 0xFFFFFFF3"), std::string::npos);
}

// ---- quick keys ----

TEST_F(AppFolderTest, QuickKeysActOnlyInPlainPlayWithAHero)
{
    // Bit 30 of a WM_KEYDOWN lParam says that the key was already down, which is how a repeat is
    // told from a first press. The mode must be exactly mode_PLAY: a further bit beside it also
    // blocks the key.
    const struct {
        u32 mode;
        bool hero;
        LPARAM lParam;
        bool acts;
    } cases[] = {
        { mode_PLAY, true, 0, true },
        { mode_PLAY, true, 1 << 30, false },   // a held key does not repeat
        { mode_PLAY, false, 0, false },
        { mode_PLAY | mode_MENU, true, 0, false },
        { mode_CONVERSATION, true, 0, false },
        { mode_SEQUENCE, true, 0, false },
        { mode_PLAY | mode_STARTMENU, true, 0, false },
        { mode_MENU, true, 0, false },
    };
    for (const auto& c : cases) {
        gGameMode = c.mode;
        gHeroObject = c.hero ? &hero_ : nullptr;
        gThumbnailCountdown = 0;
        Send(WM_KEYDOWN, VK_F11, c.lParam);
        // When the key acts, the mode gains mode_LOADSAVE and the thumbnail countdown starts at 3.
        // When it does not, both must be as they were, so a half-done action fails too.
        EXPECT_EQ(gGameMode, c.acts ? (mode_LOADSAVE | mode_PLAY) : c.mode) << std::hex << c.mode;
        EXPECT_EQ(gThumbnailCountdown, c.acts ? 3u : 0u) << std::hex << c.mode;
    }
}

// The bow chosen by the weapon key stays chosen when a shot takes an arrow and the ring is rebuilt.
TEST_F(AppFolderTest, TheWeaponKeysChoiceOutlastsARebuildOfTheRing)
{
    // The inventory, the gear and the selected rows are globals that outlive the fixture, so they
    // are emptied here and again at the end.
    inv_Reset();
    gHeroGear = {};
    for (ItemCount*& row : gSelectedRows) row = nullptr;
    for (const char* key : { "WP_DAGGER", "WP_BOW_BROAD" }) inv_AddItem(key, 1);
    inv_AddItem("WP_AMMO_BROAD", 30);
    // The dagger is added first and is weapon 1; adding the bow and its arrows must not change the
    // hand. The switch to weapon 6 can then be credited to the F1 key alone.
    ASSERT_EQ(gHeroGear.weapon, 1);
    gHeroAttackCharge = 0;
    Send(WM_KEYDOWN, VK_F1);
    ASSERT_EQ(gHeroGear.weapon, 6);
    EXPECT_EQ(gSelectedRows[0], inv_FindItem("WP_BOW_BROAD"));
    // Takes the arrows from 30 to 29, so the bow still has ammunition and there is no reason to
    // fall back to the dagger.
    inv_RemoveItem("WP_AMMO_BROAD", 1);
    EXPECT_EQ(gHeroGear.weapon, 6) << "the shot's arrow gave the dagger back";
    inv_Reset();
    gHeroGear = {};
    for (ItemCount*& row : gSelectedRows) row = nullptr;
}

TEST_F(AppFolderTest, QuickSaveKeyNeedsSavePossibleAndAHeroAtRest)
{
    // One condition fails at a time: saving forbidden with the hero in state 0, then saving
    // allowed with the hero in state 4. A countdown of 0 means that the key did nothing.
    const struct {
        u32 possible;
        u8 state;
        u32 countdown;
    } cases[] = {
        { 1, 0, 3 },
        { 0, 0, 0 },
        { 1, 4, 0 },
    };
    for (const auto& c : cases) {
        gSavePossible = c.possible;
        hero_.state = c.state;
        gThumbnailCountdown = 0;
        Send(WM_KEYDOWN, VK_F9);
        EXPECT_EQ(gThumbnailCountdown, c.countdown);
    }
}

// A global, because the handler is a plain function pointer and only a lambda without captures
// converts to one.
int sRegionResets;

TEST_F(AppFolderTest, QuickLoadKeyReloadsTheWholeSavedMapAtOnce)
{
    lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
    // The whole handler row is copied, since ResetState is replaced just below by a counter and
    // the row has to be put back at the end.
    RegionHandlers handlers = gRegionHandlers[0];
    gRegionHandlers[0].ResetState = [] { sRegionResets++; };
    sRegionResets = 0;
    gFreshRegion = 0;
    gRegionNumber = 1;
    gMapNumber = 1;
    app_RequestMapChange(1, 1, 0, 0);

    gPauseWord = 1;             // the pause list open over plain play
    Send(WM_KEYDOWN, VK_F12);   // no quick save yet: nothing happens
    EXPECT_EQ(gPauseWord, 1u);
    EXPECT_EQ(gGameMode, mode_PLAY);

    // The save is written with map 2 as the current map, then the number goes back to 1. Only a
    // load that takes the number from the save can bring it to 2 again.
    gMapNumber = 2;
    ASSERT_EQ(sav_WriteSlot(QUICK_SAVE_SLOT), 1);
    gMapNumber = 1;
    // The names are made to match so that the saved map lies in the region that counts as loaded.
    // An ordinary change within a region could keep its files; the reset count of 1 below shows
    // that a quick load does not.
    gRegionNames[0] = gRegionNames[1];   // the town's region files are loaded
    gCurrentMapEntry = &gMapTables[1][0];
    Send(WM_KEYDOWN, VK_F12);
    EXPECT_EQ(gMapNumber, 2);
    EXPECT_EQ(gGameMode & (mode_RESTORE | mode_FADEOUT), 0u);   // the change ran in the key's frame
    EXPECT_EQ(gPauseWord, 0u);
    EXPECT_EQ(sRegionResets, 1);   // the region's files were loaded again as well
    // Rows are counted from 0 and maps from 1, so map 2 of region 1 is row 1.
    EXPECT_EQ(gCurrentMapEntry, &gMapTables[1][1]);

    // The key press ran a real map load. Its handlers, sounds, sprites, level data and objects are
    // cleared by hand, as the fixture's own TearDown shows no step for them.
    gRegionHandlers[0] = handlers;
    hwr_CleanUp(3);
    snd_CleanUp();
    spn_CleanUp();
    anm_CleanUp();
    dlg_CleanUp(1);
    lev_FreeBlob();
    obj_ResetAll();
    gCurrentMapEntry = nullptr;
    gRegionNames[0] = nullptr;
    gGameMode = mode_PLAY;
    app_RequestMapChange(gRegionNumber, gMapNumber, 0, 0);   // no change left pending
}

// ---- pause-mode codes ----

TEST(AppPauseCodeTest, AMatcherFiresOncePerCompleteEntryAndNeverRetries)
{
    // The expected numbers are completions per code, in the order of the code table. "yarnyarn"
    // completes code 3 twice, as its matcher starts afresh after a hit, and the capitals of "YARN"
    // match nothing.
    const struct {
        const char* typed;
        u32 fires[PAUSE_CODES];
    } cases[] = {
        { "plumwitch", { 1, 0, 0, 0, 0, 0 } },
        { "brindlemoths", { 0, 1, 0, 0, 0, 0 } },
        { "yarnyarn", { 0, 0, 0, 2, 0, 0 } },
        { "pplumwitch", { 0, 0, 0, 0, 0, 0 } },   // the second p is not taken as a new start
        { "plumwitc", { 0, 0, 0, 0, 0, 0 } },
        { "xquaverfernwickmizzle", { 0, 0, 1, 0, 1, 1 } },
        { "YARN", { 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        std::memset(gPauseCodeProgress, 0, sizeof gPauseCodeProgress);
        u32 fires[PAUSE_CODES] = {};
        for (const char* p = c.typed; *p; p++) {
            // Bit i of the result is set by the character that completes code i. Since the
            // matchers advance side by side, one long string can complete several codes, as
            // "xquaverfernwickmizzle" does with codes 2, 4 and 5.
            u32 fired = app_AdvancePauseCodes(*p);
            for (int i = 0; i < PAUSE_CODES; i++) fires[i] += (fired >> i) & 1;
        }
        for (int i = 0; i < PAUSE_CODES; i++) EXPECT_EQ(fires[i], c.fires[i]) << c.typed << " code " << i;
    }
}

TEST_F(AppFolderTest, PauseCodesWorkOnlyWhileThePauseListAloneIsOpen)
{
    HeroStats& stats = gGameState->heroStats;
    // Hit points start at 5 of 90, so a code that works shows as a jump to 90 and a refused one
    // leaves 5.
    stats.maxHitPoints = 90;
    stats.hitPoints = 5;
    std::memset(gGameState->markers, 0, sizeof gGameState->markers);

    gPauseWord = 0;
    Type("fernwick");
    EXPECT_EQ(stats.hitPoints, 5);
    gPauseWord = 3;   // a screen over play as well
    Type("fernwick");
    EXPECT_EQ(stats.hitPoints, 5);

    gPauseWord = 1;
    Type("fernwick");
    EXPECT_EQ(stats.hitPoints, 90);
    EXPECT_EQ(hero_.hitPoints, 90);
    EXPECT_TRUE(hero_.flagsA & ofa_TERRAIN);
    // The four marker words are joined with OR, so the check passes only if bit 29 is set in at
    // least one of them and no other bit in any.
    u32 markers = gGameState->markers[0] | gGameState->markers[1] | gGameState->markers[2] | gGameState->markers[3];
    EXPECT_EQ(markers, 0x20000000u);

    // The code is a toggle: the first entry must change the value and the second bring back the
    // one noted here, whatever an earlier test left.
    u32 invulnerable = gHeroInvulnerable;
    Type("brindlemoths");
    EXPECT_NE(gHeroInvulnerable, invulnerable);
    Type("brindlemoths");
    EXPECT_EQ(gHeroInvulnerable, invulnerable);
}

TEST_F(AppFolderTest, ScreenshotKeyNeedsTheConfigSwitch)
{
    gScreenshotNumber = 0;
    // The switch is still 0 from SetUp. Neither the number nor the folder may change, so the
    // folder is seen to be made by the first shot and not in advance.
    Send(WM_CHAR, 'a');
    EXPECT_EQ(gScreenshotNumber, 0u);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/SCRSHOTS"));
    gScreenshots = 1;
    Send(WM_CHAR, 'a');
    EXPECT_EQ(gScreenshotNumber, 1u);
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/SCRSHOTS"));
}

// ---- mouse and window life ----

TEST_F(AppFolderTest, MouseButtonsHoldTheirMappedBits)
{
    // The left button (8) maps to 0x0080 and the right (4) to 0x5000. Both held give 0x5080, and
    // releasing the left must remove its own bit and leave 0x5000.
    static const InputMapEntry map[] = { { 8, 0, 0x0080 }, { 4, 0, 0x5000 }, { INPUT_MAP_END, 0, 0 } };
    app_SetMouseButtonMap(map);
    gMouseButtons = 0;
    u32 flags = gSettingsWord;
    gSettingsWord = MOUSE_ON;
    Send(WM_LBUTTONDOWN, 0);
    Send(WM_RBUTTONDOWN, 0);
    EXPECT_EQ(gMouseButtons, 0x5080);
    EXPECT_EQ(gSettingsWord & 0xC, 0xCu);
    Send(WM_LBUTTONUP, 0);
    EXPECT_EQ(gMouseButtons, 0x5000);
    // lParam packs y into the high word and x into the low: here y is 2000 and x is 7. The y lies
    // below the screen and must be held to its last line, while x passes unchanged.
    for (int i = 0; i < 5; i++) Send(WM_MOUSEMOVE, 0, (LPARAM)((2000 << 16) | 7));
    EXPECT_EQ(gMousePos[0], 7);
    EXPECT_EQ(gMousePos[1], gScreenHeight - 1);
    EXPECT_TRUE(gSettingsWord & MOUSE_STEERING);
    gSettingsWord = flags;
    gMouseButtons = 0;
    app_SetMouseButtonMap(nullptr);
}

TEST_F(AppFolderTest, DestroyRaisesTheQuitFlag)
{
    gQuitRequested = 0;
    gAppActive = 1;
    Send(WM_DESTROY, 0);
    EXPECT_EQ(gQuitRequested, 1u);
    EXPECT_EQ(gAppActive, 0u);
    gQuitRequested = 0;
    // Empties the thread's message queue, so that nothing posted while the window was being
    // destroyed is picked up by a later test.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

TEST_F(AppFolderTest, StartUpReadsTheConfigFileOnce)
{
    // The file is read by the first start-up of the process alone, so after another test's
    // start-up there would be no message to look for.
    if (gStartedUp) GTEST_SKIP() << "a start-up already ran in this process: only the first reads the files";
    gStartedUp = true;
    WriteGame("QUILHAVN.CFG", shw_ConfigFile({ { "LEVEL", "1" } }));
    // The line is appended by hand and without a line end, so that the key is the very last thing
    // in the file and the parser meets the end where a value should be.
    FILE* f = fopen("QUILHAVN.CFG", "ab");   // a key at the very end without a value
    ASSERT_NE(f, nullptr);
    fputs("WINDOWED", f);
    fclose(f);
    CoInitialize(nullptr);
    testing::internal::CaptureStdout();
    int result = app_Startup(GetModuleHandleA(nullptr));
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, 0);
    size_t first = out.find("QUILHAVN.CFG: ignored");
    ASSERT_NE(first, std::string::npos) << out;
    // Searching again from one past the first hit proves that there is exactly one complaint: the
    // valid LEVEL line is accepted and the bare key is reported once.
    EXPECT_EQ(out.find("QUILHAVN.CFG: ignored", first + 1), std::string::npos) << out;
    app_Shutdown();
    CoUninitialize();
}

TEST_F(AppFolderTest, StartUpFallsBackToADepthTheDeviceShowsAndClosingShutsDownOnce)
{
    CoInitialize(nullptr);
    // Marks the files as read, so that the config file test skips itself if it happens to run
    // after this one.
    gStartedUp = true;
    ASSERT_EQ(app_Startup(GetModuleHandleA(nullptr)), 0);
    gSettings.colourDepth = 24;   // the device shows 16 and 32 bits only
    ASSERT_EQ(app_SetVideoMode(), 0);
    // Depth 24 is not shown, and the step from 24 is to 32, although 16 would do as well.
    EXPECT_EQ(dx_GetDisplayDepth(), 32);
    EXPECT_EQ(gScreenWidth, 640);
    EXPECT_EQ(gScreenHeight, 480);
    EXPECT_EQ(gSettings.colourDepth, 24u);   // the setting itself is kept

    HWND window = dx_GetWindow();
    ASSERT_NE(window, nullptr);
    gQuitRequested = 0;
    // SendMessage returns only when the window procedure has finished, so the closed window, the
    // flags and the written settings file can be checked at once without a message loop.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(gQuitRequested, 1u);
    EXPECT_EQ(gAppActive, 0u);
    bool exists = false;
    ReadGame("QUILLHAVEN.INI", &exists);
    ASSERT_TRUE(exists);

    // the end of the program calls it again: nothing is released or written twice
    ASSERT_EQ(remove("QUILLHAVEN.INI"), 0);
    app_Shutdown();
    ReadGame("QUILLHAVEN.INI", &exists);
    EXPECT_FALSE(exists);

    gQuitRequested = 0;
    gSettings.colourDepth = 16;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    CoUninitialize();
}

TEST_F(AppFolderTest, SpellChangeCutsTheRunningSpellEffect)
{
    struct Case {
        // 360 is the limit: a life above it is cut to 360, so 361 loses one step, while 360 and
        // 100 are left to run out. The cut also sets creatureId to 1024 and lets go of
        // gSpellObject.
        u16 life;
        bool cut;
    } cases[] = { { 1000, true }, { 361, true }, { 360, false }, { 100, false } };
    for (const Case& c : cases) {
        GameObject spell{};
        spell.life = c.life;
        spell.creatureId = 0xFFFF;
        gSpellObject = &spell;
        app_CutSpellEffect();
        EXPECT_EQ(spell.life, c.cut ? 360 : c.life) << c.life;
        EXPECT_EQ(spell.creatureId, c.cut ? 1024 : 0xFFFF) << c.life;
        for (u8 b : spell.area.raw) EXPECT_EQ(b, 0) << c.life;   // the class area is left alone
        EXPECT_EQ(gSpellObject, c.cut ? nullptr : &spell) << c.life;
    }
    // After the cases that are not cut, the global still points at a loop variable that no longer
    // exists, so it must be cleared before the next call reads it.
    gSpellObject = nullptr;
    app_CutSpellEffect();   // nothing running: nothing happens
}

}   // namespace
