// shell/app.cpp — bringing the platform up for the game and down again, the video mode, and the
// window messages that matter to the game (mouse buttons, quick keys, screenshots, pause codes).
#include "shell/app.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "audio/movie.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "audio/voice.h"
#include "compat/d3d.h"
#include "compat/file.h"
#include "foundation/random.h"
#include "foundation/transform.h"
#include "hero/controller.h"
#include "hero/forcefeedback.h"
#include "hero/hero.h"
#include "hero/spells.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/frame.h"
#include "platform/input.h"
#include "platform/renderstate.h"
#include "platform/texupload.h"
#include "platform/version.h"
#include "render/texture.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "shell/save.h"
#include "shell/settings.h"
#include "ui/items.h"
#include "ui/quickslot.h"
#include "ui/text.h"
#include "ui/textupdate.h"
#include "world/object.h"
#include "world/pickups.h"

// Brings the platform up and down for the game and turns window messages into game state.
// app_Startup runs before app_SetVideoMode, since it selects the device and initialises the
// DirectX layer; both return 0 on success and otherwise a code that app_ShowDxError can display.
// app_Startup also installs app_WindowProc as the message hook: mouse messages then update the
// shared button, position and settings words, key presses go to QuickKey, and characters feed the
// screenshot and pause-code handling. WM_CLOSE leads to app_Shutdown, which ignores repeated calls
// until the next start-up.
char gCdPath[APP_PATH_SIZE];
char gMoviePath[APP_PATH_SIZE];
i32 gScreenWidth = 640;
i32 gScreenHeight = 480;
u32 gDeviceCaps;
u32 gTextureMemory;
u32 gSettingsWord = MOUSE_DEFAULT_FLAGS;
u32 gMouseInputWord;
u32 gPrevMouseInputWord;
i16 gMousePos[2] = {};
i32 gMouseTurn;
i32 gMouseSteerHeading;
i32 gStickHeading = -1;
u16 gMouseButtons;
int gMouseMoveCount;
i32 gMouseWheel;
const InputMapEntry* gMouseButtonMap;
ScreenEnv gScreenEnv;
AsianFont gAsianFont;
u32 gAltVoices;

char gPauseCodes[PAUSE_CODES][PAUSE_CODE_SIZE] = {
    "plumwitch", "brindlemoths", "fernwick", "yarn", "mizzle", "quaver"
};
// For each code, how many of its characters have been typed in a row so far.
u8 gPauseCodeProgress[PAUSE_CODES];

static BOOL ReadVolumeLabel(LPCSTR root, LPSTR label, DWORD labelSize)
{
    return GetVolumeInformationA(root, label, labelSize, nullptr, nullptr, nullptr, nullptr, 0);
}

// app_FindCd asks about drives only through this table, so the answers can be replaced without
// touching the search.
AppDriveQueries gAppDrives = {
    .logicalDrives = GetLogicalDrives,
    .driveType = GetDriveTypeA,
    .volumeLabel = ReadVolumeLabel,
};

static HINSTANCE sInstance;
static int sStartedOnce;
// Set by app_Shutdown and cleared by app_Startup, so the two can alternate any number of times.
static int sShutDown;

// The quick-slot rings in the inventory's table order.
constexpr int RING_WEAPON = 0;
constexpr int RING_TOOL = 1;
constexpr int RING_SPELL = 2;
constexpr int RING_DEFENSE = 3;
constexpr int RING_ENTRIES = 8;
constexpr int SPELL_VORTEX = 3;
constexpr int SPELL_SHIELD = 6;

static const char* const kFontFiles[4] = { "GFX\\HI\\JAP.FNT", "GFX\\HI\\KOR.FNT", "GFX\\HI\\TAI.FNT",
                                           "GFX\\HI\\CHI.FNT" };
static const char* const kLatinFontFile = "GFX\\HI\\LATIN.FNT";

// The caller's buffer needs at least 4 bytes, for a root such as "D:\" and its final zero. It is
// left empty when no disc is found; otherwise the first matching drive from C upwards wins.
int app_FindCd(char* root)
{
    root[0] = 0;
    DWORD drives = gAppDrives.logicalDrives();
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);   // an empty drive must not ask the user
    int found = 0;
    for (char d = 'C'; d <= 'Z' && !found; d++) {
        // Bit 0 of the mask stands for drive A, so D is tested with bit 3.
        if (!(drives & (1u << (d - 'A')))) continue;
        char drive[4] = { d, ':', '\\', 0 };
        if (gAppDrives.driveType(drive) != DRIVE_CDROM) continue;
        char label[64] = {};
        if (gAppDrives.volumeLabel(drive, label, sizeof label) && strcasecmp(label, "QUILLHAVEN") == 0) {
            std::memcpy(root, drive, sizeof drive);
            found = 1;
        }
    }
    SetErrorMode(oldMode);
    return found;
}

// Returns the number of glyphs loaded, 0 for a damaged file and -1 when it cannot be opened. The
// file holds a little-endian count, that many 2-byte codes, the same number of glyph bitmaps and,
// optionally, a width table.
int app_LoadAsianFont(const char* name)
{
    AsianFont& f = gAsianFont;
    f.count = 0;
    f.hasWidths = 0;
    FILE* file = fopen(name, "rb");
    if (!file) return -1;
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    u8 head[4];
    if (size < 4 || std::fread(head, 1, 4, file) != 4) {
        fclose(file);
        return 0;
    }
    u32 n = (u32)head[0] | (u32)head[1] << 8 | (u32)head[2] << 16 | (u32)head[3] << 24;
    // A count the file cannot hold is refused rather than read past its end.
    if ((u64)n * (2 + ASIAN_GLYPH_BYTES) > (u64)(size - 4)) {
        fclose(file);
        return 0;
    }
    u32 keep = n < (u32)ASIAN_GLYPHS_MAX ? n : (u32)ASIAN_GLYPHS_MAX;
    int ok = 1;
    // All n codes are read even when only some are kept; otherwise the file position would not be
    // at the first glyph afterwards.
    for (u32 i = 0; i < n && ok; i++) {
        u8 c[2];
        ok = std::fread(c, 1, 2, file) == 2;
        if (ok && i < keep) f.codes[i] = (u16)(c[0] | c[1] << 8);
    }
    if (ok) ok = std::fread(f.glyphs, ASIAN_GLYPH_BYTES, keep, file) == keep;
    // Based on n and not on keep, since glyphs beyond the limit still take up room in the file.
    // Widths are accepted only if exactly ASIAN_WIDTHS bytes remain after them.
    long glyphsEnd = 4 + (long)n * (2 + ASIAN_GLYPH_BYTES);
    if (ok && size - glyphsEnd == ASIAN_WIDTHS && std::fseek(file, glyphsEnd, SEEK_SET) == 0)
        f.hasWidths = std::fread(f.widths, 1, ASIAN_WIDTHS, file) == ASIAN_WIDTHS;
    fclose(file);
    // A read that fails midway leaves the count at 0, so partly filled tables are not taken for a
    // loaded font.
    f.count = ok ? (int)keep : 0;
    return f.count;
}

// Looks for the saved pair of GUIDs first, then for the default device. The last resort is the
// first entry, which may not be valid, so the result is never null for a real table but can be an
// empty slot.
DisplayDevice* app_ChooseDevice(DisplayDevice* table, const u8 driverGuid[16], const u8 deviceGuid[16])
{
    for (int i = 0; i < DISPLAY_DEVICE_SLOTS && table[i].valid; i++)
        if (std::memcmp(&table[i].ddrawGuid, driverGuid, 16) == 0 &&
            std::memcmp(&table[i].d3dDeviceGuid, deviceGuid, 16) == 0)
            return &table[i];
    for (int i = 0; i < DISPLAY_DEVICE_SLOTS && table[i].valid; i++)
        if (table[i].isDefault) return &table[i];
    return &table[0];
}

// Each test hands an unsupported depth on to the next. A wish for 16 with only 32 supported goes
// 16, 24, 32; a wish for 32 with only 24 supported ends at 24. With no depth supported the result
// is 16, and app_SetVideoMode leaves the verdict to dx_CheckDisplayMode.
int app_ChooseColourDepth(int depth, u32 caps)
{
    if (depth != 24 && depth != 32) depth = 16;
    if (depth == 16 && !(caps & dxc_RENDER16)) depth = 24;
    if (depth == 24 && !(caps & dxc_RENDER24)) depth = 32;
    if (depth == 32 && !(caps & dxc_RENDER32)) depth = (caps & dxc_RENDER24) ? 24 : 16;
    return depth;
}

// Steps that run on the first start-up only: files, CD, music list, the font of an Asian language.
static void StartOnce()
{
    cfg_ReadSettings();   // the config file follows the settings file there

    // A path that is already set is kept, and the drives are then not searched for it.
    if (!gCdPath[0]) app_FindCd(gCdPath);
    if (!gMoviePath[0]) {
        char root[8];   // "X:\\" or empty
        app_FindCd(root);
        std::snprintf(gMoviePath, sizeof gMoviePath, "%sMOV\\", root);
    }

    mus_Play(nullptr);

    // Every language draws its text from the glyph page: the European ones from a font file of
    // the same format with the ASCII and Latin-1 characters.
    if (gLanguage >= 0 && gLanguage <= 9) {
        AsianFont& f = gAsianFont;
        // Spreads each byte into eight pixels, lowest bit first: 5 becomes 1, 0, 1, 0, 0, 0, 0, 0.
        for (int b = 0; b < 256; b++)
            for (int k = 0; k < 8; k++) f.bitExpand[b][k] = (u8)((b >> k) & 1);
        std::memset(f.cache, 0, sizeof f.cache);
        // Languages 6 to 9 pick entries 0 to 3 of kFontFiles; 0 to 5 share the Latin font.
        app_LoadAsianFont(gLanguage >= 6 ? kFontFiles[gLanguage - 6] : kLatinFontFile);
    }
    // Glyph pixels are 0 (the colour key) and 1, drawn white and tinted by the packet colour.
    gGlyphPalette[1] = 0xFFFFFFFFu;
}

int app_Startup(HINSTANCE instance)
{
    if (!sStartedOnce) {
        sStartedOnce = 1;
        sInstance = instance;
        StartOnce();
    }
    sShutDown = 0;

    // app_ShowDxError turns this -1 into the message about the DirectX version.
    if (dx_GetDirectXVersion() < 0x700) return -1;

    dx_SetMessageHook(app_WindowProc);
    if (gHighPriority) SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    // This has to come before the transform set-up, which takes half of the screen size: 320 by
    // 240 gives the offsets 160 and 120.
    if (gLoRes) {
        gScreenWidth = 320;
        gScreenHeight = 240;
        dx_SetAntiAlias(0);
    }

    TransformUnit& tu = gTransformUnit;
    tu.H = 440;
    tu.ZSF3 = 682;
    tu.ZSF4 = 512;
    tu.OFX = gScreenWidth / 2;
    tu.OFY = gScreenHeight / 2;

    DisplayDevice* table =
        dx_EnumDevices(gWindowed ? dxc_WINDOWED | dxc_BLEND_ADD : dxc_BLEND_ADD, DX_DEVICE_COUNT_MASK);
    DisplayDevice* device = app_ChooseDevice(table, gSettings.driverGuid, gSettings.deviceGuid);
    DxInitFlags flags = dxf_NODOUBLE | dxf_BUFFERED | dxf_JOYSTICK | dxf_MOUSE | dxf_KEYBOARD;
    DxResult selected = dx_SelectDevice(device);
    // A device without an exact match is still used. After any other error the DirectDraw and
    // Direct3D flags stay out, and dx_Init runs without them.
    if (selected == 0 || selected == dxe_NOMATCH) {
        dx_CreateVertexBuffer(5000);
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        dx_SetDepthRange(DEPTH_BUCKET_COUNT);
        flags |= dxf_DDRAW | dxf_D3D;
    }
    if (gWindowed) flags |= dxf_WINDOWED;
    if (gNoZBuffer) flags |= dxf_NOZBUFFER;
    DxResult r = dx_Init(flags, "Quillhaven (Release)", sInstance, nullptr);
    if (r != 0) return r;

    dx_OpenJoystick(0);
    gMouseInputWord = 0;
    gPrevMouseInputWord = 0;
    gMouseButtons = 0;
    gMouseMoveCount = 0;
    // Keeps the three mouse options and clears the rest, such as held buttons and steering from an
    // earlier run.
    gSettingsWord &= MOUSE_ON | MOUSE_WHEEL | MOUSE_NO_POINTER;

    if (gSoundOn) snd_OpenDriver(4, 16);
    return 0;
}

int app_SetVideoMode()
{
    dx_SetDither(1);
    dx_SetTextureSwitching(1);
    dx_SetWireframe(0);
    dx_SetAntiAlias(0);
    dx_SetColorKey(0);
    gDeviceCaps = dx_GetDeviceCaps();

    // The choice needs the capabilities read just above; they are read again once the mode is set.
    int depth = app_ChooseColourDepth((int)gSettings.colourDepth, gDeviceCaps);
    DxResult r = dx_CheckDisplayMode(gScreenWidth, gScreenHeight, depth);
    if (r != 0) return r;
    r = dx_SetDisplayMode(&gScreenEnv, gScreenWidth, gScreenHeight, depth, 2);
    if (r != 0) {
        // The failed attempt is released before the error goes back to the caller.
        dx_FreeDisplayMode();
        return r;
    }

    gDeviceCaps = dx_GetDeviceCaps();
    dx_SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    dx_SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
    dx_SetDither(1);
    dx_SetFiltering(gLoRes ? 0 : 1);
    dx_SetAntiAlias(0);
    dx_SetGamma(gSettings.gamma);

    i32 memory = dx_GetTextureMemory();
    // A negative value is taken as no memory, since the cast alone would turn it into a huge
    // amount.
    gTextureMemory = memory > 0 ? (u32)memory : 0;
    if (gLoRes || gSmallTextureMemory) gTextureMemory = 0x200000;

    // The area actually set replaces the requested size, and must do so before the mouse rectangle
    // is derived from it.
    if (gScreenEnv.screenArea[2] > 0 && gScreenEnv.screenArea[3] > 0) {
        gScreenWidth = gScreenEnv.screenArea[2];
        gScreenHeight = gScreenEnv.screenArea[3];
    }
    dx_SetMouseRect(0, 0, gScreenWidth, gScreenHeight);
    return 0;
}

void app_ShowDxError(int code)
{
    char text[512];
    if (code == -1) {
        std::snprintf(text, sizeof text, "You need DirectX Version >= 7.0");
    } else {
        const char* reason = dx_GetErrorText();
        std::snprintf(text, sizeof text, "ErrorCode : 0x%08X\n\n%s", (u32)code, reason ? reason : "");
    }
    MessageBoxA(nullptr, text, "DirectX Error", MB_ICONHAND | MB_TOPMOST);   // 0x40010
}

void app_Shutdown()
{
    // WM_CLOSE may have run it already: release nothing twice.
    if (sShutDown) return;
    // Set before anything is released, so a WM_CLOSE that arrives during the clean-up finds the
    // work already claimed.
    sShutDown = 1;
    snd_CloseDriver();
    dx_FreeVertexBuffer();
    OutputDebugStringA("FREED TEXTURES\n");
    dx_FreeTextures(gTextureTable);
    dx_FreeDisplayMode();
    dx_CleanUp();
    cfg_WriteSettings();
}

// Only the pointer is kept, so the list must outlive its use and must end with an INPUT_MAP_END
// entry.
void app_SetMouseButtonMap(const InputMapEntry* list) { gMouseButtonMap = list; }

// Without a map, or for a code the map lacks, the result is 0 and MouseButton leaves gMouseButtons
// unchanged.
static u16 MouseBits(u8 code)
{
    for (const InputMapEntry* e = gMouseButtonMap; e && e->code != INPUT_MAP_END; e++)
        if (e->code == code) return e->bits;
    return 0;
}

static void MouseButton(u8 code, int down)
{
    u16 bits = MouseBits(code);
    if (down)
        gMouseButtons |= bits;
    else
        gMouseButtons &= (u16)~bits;
    // The button codes 4, 8 and 16 also serve as bits of the settings word, which follows the
    // buttons only while the mouse is on.
    if (gSettingsWord & MOUSE_ON) {
        if (down)
            gSettingsWord |= code;
        else
            gSettingsWord &= ~(u32)code;
    }
}

// Advances every code by one typed character and returns a mask in which bit i means that code i
// was completed. Typing "ffernwick" fires nothing: the second f resets the progress, and the e
// after it does not start the code again.
u32 app_AdvancePauseCodes(int ch)
{
    u32 fired = 0;
    for (int i = 0; i < PAUSE_CODES; i++) {
        const char* code = gPauseCodes[i];
        u8& progress = gPauseCodeProgress[i];
        if (progress < PAUSE_CODE_SIZE && ch == (u8)code[progress]) {
            progress++;
            // The size test comes first, so a code that fills its whole row needs no final zero.
            if (progress >= PAUSE_CODE_SIZE || code[progress] == 0) {
                progress = 0;
                fired |= 1u << i;
            }
        } else {
            progress = 0;   // the character is not tried again as a first character
        }
    }
    return fired;
}

static void RunPauseCode(int code)
{
    static const u32 kMarkers[PAUSE_CODES] = { 0, 0x40000000, 0x20000000, 0x10000000, 0x8000000, 0 };
    HeroStats& stats = gGameState->heroStats;
    switch (code) {
    case 0: gAltVoices ^= 1; break;
    case 1: gHeroInvulnerable = gHeroInvulnerable ? 0 : 1; break;
    case 2:
        if (gHero) {
            stats.hitPoints = stats.maxHitPoints;
            // Hit points are held both in the saved stats and in the hero object, so both are
            // filled up together.
            gHero->hitPoints = (u16)stats.maxHitPoints;
        }
        break;
    case 3: stats.mana = stats.maxMana; break;
    case 4: stats.poison = 0; break;
    default: break;
    }
    // The marker goes into one of four words picked at random; codes 0 and 5 have no marker.
    if (kMarkers[code]) gGameState->markers[mth_Rand() & 3] |= kMarkers[code];
    if (gHero) gHero->flagsA |= ofa_TERRAIN;
}

// The ring's next owned entry after its current one, wrapping: its 1-based position, or 0.
static int NextRingEntry(int ring)
{
    ItemCount* row = nullptr;
    int current = inv_GetQuickSlot(ring, &row);
    if (current <= 0) return 0;   // an empty ring does nothing
    for (int step = 1; step <= RING_ENTRIES; step++) {
        // Positions count from 1, so they are shifted to 0 for the wrap: from 8, the first step
        // gives (7 + 1) % 8 + 1 = 1. The eighth step returns to the current entry, which may thus
        // be selected again.
        int position = (current - 1 + step) % RING_ENTRIES + 1;
        // The selected row goes with the byte, so a later rebuild of the ring keeps the choice.
        if (inv_SelectRingEntry(ring, (u8)position)) {
            inv_SyncSelections();
            return position;
        }
    }
    return 0;
}

static void UsePotion(const char* item, const char* message)
{
    if (inv_GetCount(item) == 0 || !obj_UseItem(item)) return;
    // The potion is taken away only after obj_UseItem accepted it, so a refused one stays in the
    // inventory.
    inv_RemoveItem(item, 1);
    ItemCount* row = inv_FindItem(item);
    dlg_ShowQuickMessage(dlg_FindText(message), row ? row->icon : nullptr);
}

// Shortens a running spell effect to a remaining life of 360 and lets go of it. One with 360 or
// less is left to end by itself and stays in gSpellObject.
void app_CutSpellEffect()
{
    if (!gSpellObject || gSpellObject->life <= 360) return;
    gSpellObject->life = 360;
    gSpellObject->creatureId = 1024;   // the u16 at the head of the creature block
    gSpellObject = nullptr;
}

static void QuickKey(WPARAM key)
{
    int position;
    switch (key) {
    case VK_F1:
        // The charge is tested first, so during an attack the ring does not move at all.
        if (gHeroAttackCharge == 0 && (position = NextRingEntry(RING_WEAPON)) != 0) gHeroGear.weapon = (u8)position;
        break;
    case VK_F2:
        if ((position = NextRingEntry(RING_SPELL)) == 0) break;
        gHeroGear.spell = (u8)position;
        // Moving to any spell other than the shield drops an active shield; in the same way, any
        // spell other than the vortex cuts the running effect.
        if (gHeroShield && position != SPELL_SHIELD) gHeroShield = 0;
        if (position != SPELL_VORTEX) app_CutSpellEffect();
        break;
    case VK_F3:
        // Only the low seven bits take the position. The top bit survives: 0x82 with position 5
        // becomes 0x85.
        if ((position = NextRingEntry(RING_DEFENSE)) != 0)
            gHeroGear.protection = (u8)((gHeroGear.protection & 0x80) | position);
        break;
    case VK_F4:
        if ((position = NextRingEntry(RING_TOOL)) != 0) gHeroGear.tool = (u8)position;
        break;
    case VK_F5: UsePotion("HEAL_POTION", "QUICK_HEAL_USED"); break;
    case VK_F6: UsePotion("MANA_POTION", "QUICK_MANA_USED"); break;
    case VK_F7: UsePotion("COMBI_POTION", "QUICK_COMBI_USED"); break;
    case VK_F8: UsePotion("ANTIDOTE_POTION", "QUICK_ANTIDOTE_USED"); break;
    case VK_F9:
        if (gSavePossible && gHero->state == 0) gThumbnailCountdown = 3;
        break;
    case VK_F11:
        gGameMode = mode_LOADSAVE | mode_PLAY;
        gThumbnailCountdown = 3;
        break;
    case VK_F12:
        // Quick load: the whole map is loaded again from its files, at once.
        if (sav_ReadSlot(QUICK_SAVE_SLOT)) {
            // Reached only when the slot was read; a failed read changes none of these.
            gPauseWord = 0;
            gCurrentMapEntry = nullptr;
            gMapScreen = nullptr;
            app_ForceMapChange();
        }
        break;
    default: break;
    }
}

static void Screenshot()
{
    // The call fails when the folder already exists, which does not matter, so its result is
    // ignored.
    _mkdir("SCRSHOTS");
    char name[64];
    std::snprintf(name, sizeof name, "%s_%05u.TGA", "SCRSHOTS\\QH", gScreenshotNumber);
    dx_SaveScreenshot(name);
    gScreenshotNumber++;
}

LRESULT app_WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN: MouseButton(8, 1); break;
    case WM_LBUTTONUP: MouseButton(8, 0); break;
    case WM_RBUTTONDOWN: MouseButton(4, 1); break;
    case WM_RBUTTONUP: MouseButton(4, 0); break;
    case WM_MBUTTONDOWN: MouseButton(16, 1); break;
    case WM_MBUTTONUP: MouseButton(16, 0); break;
    case WM_MOUSEMOVE: {
        // Coordinates are signed 16-bit values: 0xFFFF means -1, just left of the window, and is
        // then clamped to 0. Without the cast it would land on the right edge.
        int x = (i16)(lParam & 0xFFFF);
        int y = (i16)((lParam >> 16) & 0xFFFF);
        x = x < 0 ? 0 : x >= gScreenWidth ? gScreenWidth - 1 : x;
        y = y < 0 ? 0 : y >= gScreenHeight ? gScreenHeight - 1 : y;
        gMousePos[0] = (i16)x;
        gMousePos[1] = (i16)y;
        if (gMouseMoveCount < 5) gMouseMoveCount++;
        // Steering starts only with the fifth move message since start-up; the counter stops at 5.
        if (gMouseMoveCount >= 5 && (gSettingsWord & MOUSE_ON)) gSettingsWord |= MOUSE_STEERING;
        break;
    }
    // Bit 30 of lParam is set when the key was already down, which filters out the keyboard's
    // auto-repeat.
    case WM_KEYDOWN:
        // plain play with a hero, first press only
        if (gGameMode == mode_PLAY && gHero && !(lParam & (1 << 30))) QuickKey(wParam);
        break;
    case WM_CHAR:
        if (wParam == 'a' && gScreenshots) Screenshot();
        // A zero character is kept out because it would match the terminator of an empty code.
        if (gPauseWord == 1 && wParam != 0) {
            u32 fired = app_AdvancePauseCodes((int)wParam);
            for (int i = 0; i < PAUSE_CODES; i++)
                if (fired & (1u << i)) RunPauseCode(i);
        }
        break;
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is held, so this is Alt+F4. The close request takes the same
        // path as any other WM_CLOSE.
        if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessageA(window, WM_CLOSE, 0, 0);
        break;
    case WM_ACTIVATEAPP:
        if (wParam) {
            if (gCurrentMapEntry && gCurrentMapEntry->music) mus_Play(gCurrentMapEntry->music);
            // ShowCursor works as a counter, so the hiding here and the showing on deactivation
            // must stay in balance.
            if (gSettingsWord & MOUSE_ON) {
                SetCapture(window);
                ShowCursor(FALSE);
            }
            // DirectDraw surfaces can be lost while another program is in front, so they are
            // restored before the game is marked active.
            dx_RestoreSurfaces();
            gAppActive = 1;
        } else {
            gAppActive = 0;
            if (gSettingsWord & MOUSE_ON) {
                ReleaseCapture();
                ShowCursor(TRUE);
            }
            mus_Stop();
            snd_StopAll();
        }
        break;
    case WM_CLOSE:
        // Music, sounds, rumble and movie are stopped first, while the sound driver that
        // app_Shutdown closes is still open.
        mus_Stop();
        snd_StopAll();
        rmb_StopAll();
        mov_Close();
        app_Shutdown();
        // the shut-down usually destroyed the window already
        if (IsWindow(window)) DestroyWindow(window);
        break;
    case WM_DESTROY:
        // Destroying the window sets the quit flag as well as posting WM_QUIT, so code that
        // watches only the flag also learns of the end.
        gQuitRequested = 1;
        gAppActive = 0;
        if (gSettingsWord & MOUSE_ON) ReleaseCapture();
        PostQuitMessage(0);
        break;
    case WM_QUIT:
        if (IsWindow(window)) SendMessageA(window, WM_CLOSE, 0, 0);
        break;
    default: break;
    }
    return 0;
}
