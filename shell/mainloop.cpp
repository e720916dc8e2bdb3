// shell/mainloop.cpp — start-up after the platform, the main loop's frame in its fixed order, the
// game-mode word with its per-mode input settings, the pause list, quick save and control locks.
#include "shell/mainloop.h"

#include <cstdio>
#include <cstring>

#include "audio/ambient.h"
#include "audio/movie.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "audio/voice.h"
#include "compat/file.h"
#include "foundation/memory.h"
#include "hero/areaspells.h"
#include "hero/cape.h"
#include "hero/controller.h"
#include "hero/experience.h"
#include "hero/forcefeedback.h"
#include "hero/hero.h"
#include "platform/input.h"
#include "render/decal.h"
#include "render/digits.h"
#include "render/modeldraw.h"
#include "render/particle.h"
#include "render/prim.h"
#include "render/screenfx.h"
#include "render/terrain.h"
#include "render/texture.h"
#include "render/vfx.h"
#include "render/weather.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/frame.h"
#include "shell/gamestate.h"
#include "shell/mapchange.h"
#include "shell/recorder.h"
#include "shell/save.h"
#include "shell/settings.h"
#include "shell/title.h"
#include "ui/hud.h"
#include "ui/items.h"
#include "ui/keyconfig.h"
#include "ui/listmenu.h"
#include "ui/loadsave.h"
#include "ui/mapscreen.h"
#include "ui/menu.h"
#include "ui/options.h"
#include "ui/questlog.h"
#include "ui/text.h"
#include "ui/textupdate.h"
#include "world/ai.h"
#include "world/chalk.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

// Plain play: the start-up adds mode_STARTMENU at the start of the game; a start elsewhere (the
// config keys LEVEL and STAGE) goes straight into play.
u32 gGameMode = mode_PLAY;
// Mode word whose key maps and repeat settings are installed. Storing 0xFFFFFFFF here makes
// ReadFrameInput install them again on the next frame, even when the mode itself has not changed.
u32 gModeSeen = 0xFFFFFFFF;
u32 gInputWord;
u32 gPrevInputWord;
u32 gReleasedBits;
// Bit 0 means the pause list is open, bit 1 that another screen was opened from play. Play time
// counts only while the whole word is 0.
u32 gPauseWord;
u32 gPauseListOpen;
// Drops the input for the rest of the current frame; app_GameFrame clears it at the end of each
// active frame.
u32 gSuppressInput;
u32 gControlLockReasons;
u16 gLockedInputBits;
u32 gSaveAllowed = 1;
u32 gSavePossible = 1;
// Frames left until the thumbnail is grabbed. While it runs, the inventory and options updates
// pause and the HUD is not drawn.
u32 gThumbnailCountdown;
u32 gQuitRequested;
u32 gAppActive;
u16 gSteerHeading = 0xFFFF;
u32 gFrameCounter;
u32 gCheatMode;

// Indexed by app_ModeIndex and handed to dx_ReadInput. 0x0FFF lacks the four direction bits; the
// last entry serves mode words with none of bits 0 to 14 set.
const u16 gModeKeyMask[MODE_TABLE_SIZE] = {
    0xFFFF, 0x0FFF, 0xFFFF, 0xFFFF, 0xFFFC, 0xFFFF, 0x0FFF, 0xFFFF,
    0xFFFF, 0x0FFF, 0xFFFC, 0x0FFC, 0x0FFF, 0x0FFF, 0xFFFF, 0,
};
const KeyRepeatTable* gModeKeyRepeat[MODE_TABLE_SIZE] = {
    &gMenuKeyRepeat, &gMenuKeyRepeat, &gMenuKeyRepeat, nullptr,         nullptr, nullptr,
    &gMenuKeyRepeat, nullptr,         nullptr,         &gMenuKeyRepeat, nullptr, nullptr,
    &gMenuKeyRepeat, &gMenuKeyRepeat, nullptr,         nullptr,
};
// 1 selects the fixed menu maps, 0 the player's own bindings. An open pause list overrides a 0,
// because its mode is still play.
const u8 gModeFixedKeys[MODE_TABLE_SIZE] = { 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0 };
// The four direction bits (0x1000..0x8000) repeat after 8, then every 2.
const KeyRepeatTable gMenuKeyRepeat = { .bits = {
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            {},
                                            { 8, 2, 0, 0 },
                                            { 8, 2, 0, 0 },
                                            { 8, 2, 0, 0 },
                                            { 8, 2, 0, 0 },
                                        } };
// Escape, Return, Delete and the cursor keys.
InputMapEntry gMenuKeyMap[] = {
    { 1, 0, 0x0910 },   { 28, 0, 0x00C0 },  { 211, 0, 0x0020 }, { 200, 0, 0x1000 },
    { 205, 0, 0x2000 }, { 208, 0, 0x4000 }, { 203, 0, 0x8000 }, { INPUT_MAP_END, 0, 0 },
};
// One entry may set several bits: 0x5000 joins the 0x1000 and 0x4000 that gMenuKeyMap gives to
// cursor up and down.
InputMapEntry gMenuMouseMap[] = { { 8, 0, 0x0080 }, { 16, 0, 0x0040 }, { 4, 0, 0x5000 }, { INPUT_MAP_END, 0, 0 } };

constexpr int PAUSE_ITEM_MOVIE = 3;
// The row order is tied to the case numbers in app_PauseListSelect and to PAUSE_ITEM_MOVIE, so
// moving a row means changing those too. The row with a null key ends the list, and
// TogglePauseList fills in the movie row's max.
MenuItem gPauseList[] = {
    { .key = "OPT_RESUME", .kind = 0, .flags = 0x0402, .value = 0, .min = 0, .max = 1, .unused = 0 },
    { .key = "OPT_OPTIONS", .kind = 0, .flags = 0x0402, .value = 0, .min = 0, .max = 1, .unused = 0 },
    { .key = "OPT_KEYCONFIG", .kind = 0, .flags = 0x0402, .value = 0, .min = 0, .max = 1, .unused = 0 },
    { .key = "OPT_MOVIE", .kind = 2, .flags = 0x7002, .value = 0, .min = 0, .max = 0, .unused = 0 },
    { .key = "OPT_QUIT", .kind = 0, .flags = 0x0402, .value = 0, .min = 0, .max = 1, .unused = 0 },
    { .key = nullptr, .kind = 0, .flags = 0, .value = 0, .min = 0, .max = 0, .unused = 0 },
};
// The position is the movie row's value, and mov_GetHighestSeen limits how far the player can go,
// so the order matters. Each name also forms the text key of its title.
const char* const gMovieList[MOVIE_LIST_SIZE] = { "LOGO",    "INTRO",   "CUT1",    "CUT2",    "VISION1",
                                                  "CUT3",    "VISION2", "CUT4",    "VISION3", "CUT5",
                                                  "VISION4", "CUT6",    "VISION5", "CUT7",    "OUTRO" };

int app_SetSaveAllowed(int allowed)
{
    gSaveAllowed = (u32)allowed;
    gSavePossible = allowed && !gDelayedCallsRunning;
    return allowed;
}

// Builds the bits afresh from all reasons still held, so overlapping locks work: with 0x40 and
// 0x10 set, releasing 0x40 frees the inventory but keeps the map and quest log locked.
static void RebuildLockedBits()
{
    u16 bits = 0;
    if (gControlLockReasons & 0x40) bits |= in_INVENTORY | in_MAP | in_QUESTLOG;
    if (gControlLockReasons & (0x2000 | 0x10)) bits |= in_MAP | in_QUESTLOG;
    gLockedInputBits = bits;
}

// Reasons are bits and not counted: two locks with the same reason are both undone by one unlock.
void app_LockControls(u32 reasons)
{
    gControlLockReasons |= reasons;
    RebuildLockedBits();
}

void app_UnlockControls(u32 reasons)
{
    gControlLockReasons &= ~reasons;
    RebuildLockedBits();
}

// Gives a text for the movie row only, and null for other rows or a value outside the list. Value
// 2 looks up "MOVIENAME_CUT1".
const char16_t* app_PauseListText(int index, int value)
{
    if (index != PAUSE_ITEM_MOVIE || value < 0 || value >= MOVIE_LIST_SIZE) return nullptr;
    char key[32];
    std::snprintf(key, sizeof key, "MOVIENAME_%s", gMovieList[value]);
    return dlg_FindText(key);
}

void app_PauseListSelect(int item)
{
    switch (item) {
    case 1:
        gGameMode = (gGameMode & ~mode_PLAY) | mode_OPTIONS;
        gPauseWord |= 2;
        break;
    case 2:
        // The set-up comes before the mode bit, since that bit makes app_GameFrame call
        // kfg_Update.
        kfg_Init();
        gGameMode = (gGameMode & ~mode_PLAY) | mode_KEYCONFIG;
        gPauseWord |= 2;
        break;
    case 3: {
        int movie = gPauseList[PAUSE_ITEM_MOVIE].value;
        if (movie >= 0 && movie < MOVIE_LIST_SIZE) mov_Play(gMovieList[movie], 0);
        break;
    }
    case 4:
        // The forced flag makes app_ChangeMap skip the fade and rebuild even when region and map
        // stay the same. The start-menu bit must be set before the call, which reads it to load
        // the title level.
        gForcedMapChange = 1;
        gGameMode |= mode_STARTMENU;
        if (gGameMode != (mode_ATTRACT | mode_STARTMENU)) app_ChangeMap();
        break;
    default: break;
    }
    gModeSeen = 0xFFFFFFFF;
}

void app_DebugPrint(const char*) {}

// Counts down one frame per call and grabs the picture on the step that reaches 0. PlayFrame then
// saves in that same frame, unless the load/save menu is open.
void app_StepQuickSave()
{
    if (gThumbnailCountdown == 0) return;
    if (--gThumbnailCountdown == 0) {
        int w = gScreenWidth / 4, h = gScreenHeight / 4;
        // A larger screen's grab would run past the thumbnail into the item counts: no thumbnail.
        bool fits = w <= 255 && w * h <= THUMBNAIL_SIZE;
        // The width is stored in one byte, hence the limit of 255: a screen 1024 wide gives 256
        // and so no thumbnail. A size of 0 marks that none was taken.
        gGameState->header.thumbWidth = (u8)(fits ? w : 0);
        gGameState->header.thumbHeight = (u8)(fits ? h : 0);
        // straight into the game state, where the quick save and the load/save menu both find it
        if (fits) hwr_GrabThumbnail(gGameState->thumbnail);
    }
}

// The lowest bit wins when several are set: 0x4010 gives 4. Bits from 15 up are not looked at, so
// 0x70000 gives 15.
int app_ModeIndex(u32 mode)
{
    for (int i = 0; i < MODE_TABLE_SIZE - 1; i++)
        if (mode & (1u << i)) return i;
    return MODE_TABLE_SIZE - 1;
}

void app_InstallMenuMaps()
{
    dx_SetKeyMap(gMenuKeyMap);
    dx_SetJoystickMap(nullptr);
    app_SetMouseButtonMap(gMenuMouseMap);
}

int app_StartGame(HINSTANCE instance)
{
    int r = app_Startup(instance);
    // Both failure exits have already shut the program down and shown the error when the code is
    // returned.
    if (r != 0) {
        app_Shutdown();
        app_ShowDxError(r);
        return r;
    }
    col_Init();

    lmem_SetLogOpener(cf_fopen);
    lmem_SetLog(0);
    lmem_InitPool(&gMainPool, gMainPoolMemory, GAME_MEMORY_SIZE);
    // The block keeps the pool's layout; packets stay in the render arena so that links are offsets.
    lmem_Alloc(&gMainPool, PRIMSPACE_BLOCK_SIZE, "PRIMSPACE");

    r = app_SetVideoMode();
    if (r != 0) {
        app_Shutdown();
        app_ShowDxError(r);
        return r;
    }
    mov_SetCdPath(gMoviePath);
    // Installed directly because ReadFrameInput, which normally picks the maps, has not run yet.
    app_InstallMenuMaps();
    mov_Play("MARROW", 0);
    mov_Play("LOGO", 0);

    gGameState->heroStats = gDefaultHeroStats;
    app_SetSaveAllowed(1);

    // If a quit was requested by now, the world is not built, yet the result is still 0.
    if (gQuitRequested != 1) {
        if (gRegionNumber == 1 && gMapNumber == 5) gGameMode |= mode_STARTMENU;
        lev_LoadGlobals();
        ren_Init();
        snd_InitChannels(4, 16);
        snd_SetRoomEffect();
        snd_SetVolumes((int)gSettings.effectsVolume, (int)gSettings.musicVolume, (int)gSettings.speechVolume);
        rmb_Init();
        rmb_SetStrength(4096);
        inv_Reset();
        app_RequestMapChange(gRegionNumber, gMapNumber, 0, 0);
        // Must follow app_RequestMapChange, which clears this flag. The request names the current
        // map and so starts no fade; without the flag nothing would be loaded.
        gForcedMapChange = 1;
        if (gGameMode != (mode_ATTRACT | mode_STARTMENU)) app_ChangeMap();
        if (!(gGameMode & mode_STARTMENU)) hero_ResetCamera(0);
        rec_Load();
    }
    std::printf("Entering mainloop...\n");
    std::fflush(stdout);
    return 0;
}

// Steps 4 to 8: the input word of this frame.
static void ReadFrameInput()
{
    // The copy is taken in play frames only: a list that closed without one (quit to the start
    // menu, quick load) must not keep the menu's keys in the next play.
    if (!(gPauseWord & 1)) gPauseListOpen = 0;
    // With the pause list open the mode is still play, so its mask is replaced by one that lets
    // every bit through.
    u32 word = dx_ReadInput(gPauseListOpen ? 0xFFFF : gModeKeyMask[app_ModeIndex(gGameMode)]);
    gSteerHeading = 0xFFFF;
    if ((word & 0xFFFF) == 0xFFFF) word = 0;
    gInputWord = word;

    // On a new mode the repeat state and key maps are exchanged and this frame's input is dropped,
    // so the key that caused the change does not also act in the new mode.
    if (gGameMode != gModeSeen) {
        gModeSeen = gGameMode;
        int index = app_ModeIndex(gGameMode);
        dx_SetKeyRepeat(const_cast<KeyRepeatTable*>(gModeKeyRepeat[index]));
        dx_ResetKeyRepeat(0xFFFF);
        if (gModeFixedKeys[index] == 1 || gPauseListOpen)
            app_InstallMenuMaps();
        else
            kfg_ApplyBindings();
        gSuppressInput = 1;
        gInputWord = 0;
    }

    if ((gSettingsWord & MOUSE_ON) && (gSettingsWord & MOUSE_STEERING)) {
        // Mouse walking moves over to the mouse word and the direction bits are cleared, so the
        // next test does not take it for keyboard steering.
        if ((gInputWord & in_MOUSEWALK) == in_MOUSEWALK) {
            gInputWord &= ~(in_UP | in_RIGHT | in_DOWN | in_LEFT);
            gMouseInputWord |= in_MOUSEWALK;
        }
        if (!(gMouseInputWord & (in_UP | in_DOWN)) && (gInputWord & (in_UP | in_RIGHT | in_DOWN | in_LEFT)))
            gSettingsWord &= ~MOUSE_STEERING;   // the keyboard took over
        // Only button bits are merged, in both the pressed (low) and released (high) half; the
        // mouse's directions stay in gMouseInputWord.
        gInputWord |= gMouseInputWord & (in_BUTTONS | in_BUTTONS << 16);
    }

    // The recorder is called even in suppressed frames and sees the word before the control locks.
    // From here on gInputWord holds pressed bits only.
    u32 recorded = rec_Step(gInputWord);
    gInputWord = recorded & 0xFFFF;
    gReleasedBits = recorded >> 16;
    if (gInputWord == DX_NO_INPUT || gSuppressInput) {
        gInputWord = 0;
        gReleasedBits = 0;
    }

    gInputWord &= ~(u32)gLockedInputBits;
    // Outside plain play the pause key also counts as the inventory key, which is how it can leave
    // the options in PlayFrame.
    if (gGameMode != mode_PLAY && (gInputWord & in_PAUSE)) gInputWord |= in_INVENTORY;
}

// Steps 12 to 16: what the screens may see of the input, and the keys that open screens.
static void FilterScreenKeys()
{
    if (scrfx_GetState() != 0 || (gHero && (gHero->freezeTimer != 0 || gHero->state == 9 || gHero->state == 10)))
        gInputWord &= ~(in_INVENTORY | in_PAUSE);

    if (gGameMode & 0x4618) {
        gInputWord &= ~(in_INVENTORY | in_PAUSE);
    } else if (gGameMode & (mode_MENU | mode_OPTIONS)) {
        // The inventory bit that ReadFrameInput derived from the pause key survives this.
        gInputWord &= ~in_PAUSE;
        if (gMouseInputWord & (in_UP | in_DOWN)) gInputWord |= in_INVENTORY;
    }

    // Any button closes the map or quest log. The input is cleared so that the same press does not
    // act in play.
    if ((gGameMode & (mode_MAPSCREEN | mode_QUESTLOG)) && (gInputWord & in_BUTTONS)) {
        gGameMode = (gGameMode & ~(mode_MAPSCREEN | mode_QUESTLOG)) | mode_PLAY;
        gPauseWord = 0;
        gInputWord = 0;
    }

    if (gHeroAttackCharge != 0) gInputWord &= ~(in_QUESTLOG | in_MAP);

    // The play bit stays set beside the new screen's bit, so app_GameFrame must test the screens
    // before it falls through to PlayFrame. If both keys are down, the quest log wins.
    if (!gPauseListOpen && (gGameMode & 0x70801) == mode_PLAY) {
        if (gInputWord & in_QUESTLOG) {
            gPauseWord = 2;
            gGameMode = (gGameMode & ~mode_MENU) | mode_QUESTLOG;
        } else if ((gInputWord & in_MAP) && gMapScreen) {
            gMapScreenState = 0;
            gPauseWord = 2;
            gGameMode = (gGameMode & ~mode_MENU) | mode_MAPSCREEN;
        }
    }
}

static void TogglePauseList()
{
    gPauseWord ^= 1;
    if (gPauseWord & 1) {
        menu_SetCallbacks(app_PauseListText, app_PauseListSelect);
        MenuItem& movie = gPauseList[PAUSE_ITEM_MOVIE];
        movie.max = (i16)mov_GetHighestSeen();
        if (movie.value > movie.max) movie.value = 0;
        int w = gScreenWidth, h = gScreenHeight;
        // Position and size are thousandths of the screen: at 640 by 480 they come to 176, 96, 288
        // and 204. The fourth figure scales with the width, not the height.
        menu_Open(gPauseList, "DIALOGFONT", 275 * w / 1000, 200 * h / 1000, 450 * w / 1000, 320 * w / 1000, 500, 400, 0,
                  0);
        menu_SetVisible(1);
    } else {
        menu_Open(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    // Toggling the list leaves the mode word unchanged, so the exchange of key maps has to be
    // forced.
    gModeSeen = 0xFFFFFFFF;
}

// Steps 18 to 21.
static void PlayFrame()
{
    // An open list lets only the pause key through, to close it again; under another screen that
    // key is ignored.
    if (gPauseListOpen)
        gInputWord &= in_PAUSE;
    else if (gPauseWord & 2)
        gInputWord &= ~in_PAUSE;
    hero_UpdateExperience();

    if (!(gGameMode & (mode_LEVELUP | mode_TRADER)) && (gInputWord & in_INVENTORY)) {
        if (gGameMode & mode_PLAY) {
            gPauseWord |= 2;
            snd_PlaySound(snd_FindSound("MENU_ON"), 4096, -1, -1, sndf_2D, nullptr, nullptr);
            gGameMode = (gGameMode & ~mode_PLAY) | mode_MENU;
        } else if (gGameMode & mode_OPTIONS) {
            gGameMode = (gGameMode & ~mode_OPTIONS) | mode_PLAY;
            gPauseWord &= ~2u;
            gSuppressInput = 1;
        }
    }
    if (gSuppressInput) gInputWord = 0;
    if (gGameMode == mode_PLAY && (gInputWord & in_PAUSE)) TogglePauseList();
    // Copied after the toggle, so the next frame's input is read with the right maps.
    gPauseListOpen = gPauseWord & 1;

    if (gGameMode & mode_LOADSAVE) lsm_Update();
    if (gThumbnailCountdown == 0) {
        inv_Update();
        opt_Update();
    } else {
        app_StepQuickSave();
        if (gThumbnailCountdown == 0 && !(gGameMode & mode_LOADSAVE))
            sav_QuickSave(nullptr);   // the thumbnail is in place already
    }
    // Also true just after the pause list was toggled, as that resets gModeSeen. The hero and the
    // world then see no input in this frame.
    if (gGameMode != gModeSeen) {
        gSuppressInput = 1;
        gInputWord = 0;
    }
    // A step of 4096 adds 128; the division drops the rest, so a step below 32 adds nothing.
    if (gGameMode == mode_PLAY && gPauseWord == 0) gGameState->playTime += (u32)(gFrameStep * 128 / 4096);

    hero_Update();
    hero_UpdateCape();
    map_UpdateExplored();
    ren_DrawTerrain();
    trg_Update();
    scr_Update();
    tim_Update();
    obj_DrawChalkMarks();
    dlg_Update();
    // The freeze covers just this frame's step and is added again every paused frame, ahead of
    // obj_UpdateAll. The modes in 0x4018 use a narrower mask than the full one.
    if (gGameMode & 0x4018)
        obj_AddFreezeTime((u16)(gFrameStep / 256), 0x43002);
    else if (gPauseWord != 0)
        obj_AddFreezeTime((u16)(gFrameStep / 256), 0xFFFFFFFF);
    dig_Update();
    ai_Update();
    obj_UpdateAll();
    spl_Update();
    hero_DrawCape();
    ren_DrawModels();
    wth_Update();
    prt_Update();
    fx_Update();
    glw_Update();
    dcl_Update();
    if (gThumbnailCountdown == 0) hud_Draw();   // the thumbnail shows no HUD
    mov_PlayRequested();
}

void app_GameFrame()
{
    if (!gAppActive) return;
    ren_StartFrame();
    dx_SetRepeatStep(gFrameStep / 256);
    ReadFrameInput();

    menu_LoadSprites();
    menu_Update();
    // The play bit is kept so that PlayFrame runs and calls lsm_Update itself; load/save alone
    // would take the separate branch below.
    if (gGameMode & mode_AFTERDEATH) {
        scrfx_Start(4);
        gGameMode = mode_LOADSAVE | mode_PLAY;
    }

    // A frame that rebuilt the map runs no screen and no play; both start with the next frame.
    if (!app_ChangeMap()) {
        FilterScreenKeys();
        if (gGameMode & mode_KEYCONFIG)
            kfg_Update();
        else if (gGameMode & mode_QUESTLOG)
            quest_Draw();
        else if (gGameMode & mode_MAPSCREEN)
            map_Update();
        else if (gGameMode == mode_LOADSAVE)
            lsm_Update();
        else if (gGameMode & mode_STARTMENU)
            title_Update();
        else
            PlayFrame();
    }

    gSuppressInput = 0;
    // Worked out anew each active frame, because delayed calls may have started or ended since.
    gSavePossible = gSaveAllowed && !gDelayedCallsRunning;
    snd_Update((u16)(gFrameStep / 256));
    rmb_Update();
    snd_UpdateStreams();
    gFrameCounter++;
}

// Presents first, so what app_GameFrame draws is shown at the start of the next pass.
void app_RunFrame()
{
    app_PresentFrame();
    app_GameFrame();
}

// The recording is saved and the sound stopped before app_Shutdown; the texture clean-up comes
// last.
void app_EndGame()
{
    rec_Save();
    mus_Stop();
    snd_StopAll();
    rmb_StopAll();
    app_Shutdown();
    hwr_CleanUp(0xFFFFFFFF);
}
