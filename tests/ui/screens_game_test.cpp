// The key configuration and the options panel in the game on the sample data, headless, keys
// pushed as window-system events: the pause list opens both screens, a rebound key and a changed
// volume reach the input layer and the sound settings, and the settings file keeps them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/sound.h"
#include "compat/com.h"
#include "compat/dinput.h"
#include "compat/win32.h"
#include "foundation/bytes.h"
#include "foundation/transform.h"
#include "platform/input.h"
#include "render/screenfx.h"
#include "shell/app.h"
#include "shell/mainloop.h"
#include "shell/settings.h"
#include "tests/support/key_events.h"
#include "tests/support/layout_check.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_folder.h"
#include "tools/shell_writers.h"
#include "ui/keyconfig.h"
#include "ui/options.h"

namespace {

namespace fs = std::filesystem;

class ScreensGameTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = tst_GameFolder("screens");
        ASSERT_FALSE(folder_.empty());
        unsetenv("QUILLHAVEN_REPLAY");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    void Key(SDL_Scancode sc, bool down) { ASSERT_TRUE(tst_PushKey(sc, down)); }
    // A mouse event at screen pixel (x, y), given in the window's own size as SDL reports it.
    void Mouse(Uint32 type, int x, int y)
    {
        SDL_Window* window = w32_GetSdlWindow(w32_GetMainWindow());
        int w = gScreenWidth, h = gScreenHeight;
        if (window) SDL_GetWindowSize(window, &w, &h);
        x = x * w / gScreenWidth, y = y * h / gScreenHeight;
        SDL_Event e = {};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.xrel = 1;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x, e.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n && gQuitRequested != 1; i++) RunFrame();
    }
    // One frame, the layout of the screen it shows checked once it is settled.
    void RunFrame()
    {
        app_RunFrame();
        tst_CheckLayout(gGameMode & mode_KEYCONFIG ? "key configuration"
                        : gGameMode & mode_OPTIONS ? "options"
                        : gPauseWord & 1           ? "pause list"
                                                   : "play",
                        layout_);
    }
    // Frames until `done` holds (at most a few thousand); false when it never did.
    template <typename Done>
    bool FramesUntil(Done done)
    {
        for (int i = 0; i < 3000 && gQuitRequested != 1; i++) {
            if (done()) return true;
            RunFrame();
        }
        return done();
    }
    // Down for one frame, up for the next, then a few quiet frames.
    void Tap(SDL_Scancode sc)
    {
        Key(sc, true);
        Frames(1);
        Key(sc, false);
        Frames(3);
    }
    std::vector<u8> SettingsFile()
    {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder_ / "home", ec))
            if (strcasecmp(e.path().filename().c_str(), "QUILLHAVEN.INI") == 0) {
                std::ifstream in(e.path(), std::ios::binary);
                return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return {};
    }

    fs::path folder_;
    std::vector<std::string> layout_;
};

TEST_F(ScreensGameTest, ThePauseListOpensBothScreensAndTheSettingsKeepTheirChanges)
{
    ASSERT_EQ(tst_MakeSampleData(folder_ / "data", folder_ / "mkdata.log"), 0)
        << "mkdata failed or is not built (build the mkdata target)";
    ASSERT_EQ(
        shw_WriteGameFile("QUILHAVN.CFG",
                          shw_ConfigFile({ { "LEVEL", "1" }, { "STAGE", "1" }, { "SOUND", "0" }, { "MOVIES", "0" } })),
        1);
    // The game starts from the program's own start state, which the other tests of this program
    // change, and leaves its state to them: it runs in a process of its own, as CTest runs it.
    if (testing::UnitTest::GetInstance()->test_to_run_count() > 1 || !tst_ClaimGameStart())
        GTEST_SKIP() << "the game starts only in a process of its own (run this test alone)";
    w32_SetEmptyPollLimit(20000);   // a run that hangs still stops
    mth_InitTransformUnit();
    ASSERT_EQ(CoInitialize(nullptr), 0);
    ASSERT_EQ(app_StartGame(GetModuleHandleA(nullptr)), 0);
    // The iris opens (the pause key waits for it); frames run at the machine's pace.
    ASSERT_TRUE(FramesUntil([] { return scrfx_GetState() == 0; }));
    ASSERT_EQ(gGameMode, mode_PLAY);

    // Pause list, third row: the key configuration. The action row's first binding becomes P.
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(gPauseWord & 1, 1u) << "the pause list is open";
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(gGameMode & mode_KEYCONFIG, mode_KEYCONFIG);
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(gKfg.capture, 1);
    Tap(SDL_SCANCODE_P);
    EXPECT_EQ(gKfg.capture, 0);
    EXPECT_EQ(gInputActions[0].binding[0].code, DIK_P);
    Tap(SDL_SCANCODE_ESCAPE);   // leaves; the next mode change applies the bindings
    EXPECT_EQ(gGameMode, mode_PLAY);
    bool bound = false;
    for (const InputMapEntry* e = gDxInput.keyMap; e && e->code != INPUT_MAP_END; e++)
        bound |= e->code == DIK_P && e->bits == in_ACTION;
    EXPECT_TRUE(bound) << "P acts in play";

    // Pause list, second row: the options. The effects volume one step down.
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(gPauseWord & 1, 1u);
    Tap(SDL_SCANCODE_DOWN);
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(gGameMode & mode_OPTIONS, mode_OPTIONS);
    EXPECT_TRUE(FramesUntil([] { return gOptPanel.slide == OPT_SLIDE_OPEN; })) << "the panel slides in";
    EXPECT_EQ(gPauseWord & 1, 0u) << "the list closed: the game is not paused under the panel";
    Tap(SDL_SCANCODE_LEFT);
    const int effects = gEffectsVolume;
    // The mouse: a few moves switch the pointer on, a click left of the music slider's arrow (the
    // value 7 at x 435 on the row at y 146) takes one step.
    for (int i = 0; i < 6; i++) Mouse(SDL_MOUSEMOTION, 400 + i, 152);
    Frames(2);
    EXPECT_NE(gSettingsWord & MOUSE_STEERING, 0u);
    Mouse(SDL_MOUSEBUTTONDOWN, 405, 152);
    Frames(1);
    Mouse(SDL_MOUSEBUTTONUP, 405, 152);
    Frames(3);
    const int music = gMusicVolume;
    Tap(SDL_SCANCODE_ESCAPE);   // the menu key closes the panel
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_TRUE(FramesUntil([] { return gOptPanel.slide == 0; })) << "and out";

    app_EndGame();
    CoUninitialize();
    SDL_Quit();
    std::string all;
    for (const std::string& f : layout_) all += "\n  " + f;
    EXPECT_TRUE(layout_.empty()) << "what the player sees does not read cleanly:" << all;
    EXPECT_EQ(effects, 114) << "9 x 127 / 10 reached the sound layer";
    EXPECT_EQ(music, 76) << "6 x 127 / 10";
    EXPECT_EQ(gSettings.effectsVolume, 114u);

    // The settings file written at exit, read as the next start reads it.
    std::vector<u8> file = SettingsFile();
    ASSERT_EQ(file.size(), size_t(SETTINGS_FILE_SIZE));
    EXPECT_EQ(byt_Get32(file.data() + 4), 114u);
    EXPECT_EQ(file[SETTINGS_SHORT_FILE_SIZE + 0], kdv_KEYBOARD);
    EXPECT_EQ(file[SETTINGS_SHORT_FILE_SIZE + 1], DIK_P);
    kfg_ImportBindings(reinterpret_cast<const u8*>(&gDefaultKeyConfig));
    gSettings.effectsVolume = 127;
    cfg_ReadSettings();
    EXPECT_EQ(gInputActions[0].binding[0].code, DIK_P);
    EXPECT_EQ(gSettings.effectsVolume, 114u);
}

}   // namespace
