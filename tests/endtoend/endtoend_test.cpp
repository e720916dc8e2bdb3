// The game end to end, in this process: the sample data, a start straight into region 1 map 1,
// and a short recorded input replayed headless with one screenshot per frame. The last screenshot
// and the game state block must match stored checksums, the same in every build type.
#include <gtest/gtest.h>

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compat/com.h"
#include "compat/win32.h"
#include "foundation/transform.h"
#include "hero/hero.h"
#include "regions/town/town.h"
#include "shell/app.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/recorder.h"
#include "shell/title.h"
#include "tests/support/layout_check.h"
#include "tests/support/packet_decoder.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_folder.h"
#include "tools/shell_writers.h"
#include "ui/compass.h"
#include "ui/hud.h"
#include "ui/items.h"
#include "ui/menu.h"
#include "ui/options.h"
#include "ui/questlog.h"
#include "ui/quickslot.h"
#include "ui/trader.h"
#include "ui/textbox.h"
#include "world/verbs.h"
#include "world/camera.h"
#include "world/ai.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/keptmap.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/script.h"

namespace {

namespace fs = std::filesystem;

// The recorded input: idle frames while the iris opens (about twenty), then the hero pushes a crate,
// walks over the potion, turns the camera as he walks, jumps, walks on and turns the camera back,
// takes up a dagger and strikes the rat with it, presses the tool key without a tool, walks over
// the fireball's book into a mana fountain, turns back and casts a fireball that burns the rat (the
// demo replays the same).
const std::vector<u32> kRecording = shw_SampleWalk();

// Stored values: CRC-32 of the last screenshot's pixel bytes and of the 30,232-byte game state.
// The picture is the hero in the town casting, seen by his follow camera under the sky gradient (his
// cape behind him), the fireball's blast on the rat by the green crystal, the mana fountain's glow
// beside him, among the crates, with the HUD and the fireball in its spell ring. When the game
// grows (the hero, objects, the camera), a
// mismatch leaves the new frame as endtoend_last_frame.tga in the working folder: look at it, then
// store the printed values.
constexpr u32 kLastFrameCrc = 0xBDF0502C;
constexpr u32 kGameStateCrc = 0x54E030A5;

u32 Crc32(const u8* p, size_t n)
{
    u32 crc = 0xFFFFFFFF;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int b = 0; b < 8; b++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::vector<u8> ReadHost(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of the user folder whose name matches without regard to case (the game names its files
// in upper case; the file layer keeps the case it was given).
fs::path FindInsensitive(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) return e.path();
    }
    return {};
}

// A screenshot of the replay, as its 640 x 480 pixels (blue, green, red; rows from the top), copied
// into the working folder as `keep` to look at.
std::vector<u8> MenuShot(const fs::path& home, int n, const char* keep)
{
    fs::path shots = FindInsensitive(home, "REPLAY");
    char name[32];
    std::snprintf(name, sizeof name, "QH_%05d.TGA", n);
    fs::path file = shots.empty() ? fs::path() : FindInsensitive(shots, name);
    if (file.empty()) return {};
    std::error_code ignored;
    fs::copy_file(file, keep, fs::copy_options::overwrite_existing, ignored);
    std::vector<u8> tga = ReadHost(file);
    if (tga.size() != 18u + 640 * 480 * 3 + 26) return {};
    return std::vector<u8>(tga.begin() + 18, tga.begin() + 18 + 640 * 480 * 3);
}

// Idle frames, each stretch followed by one press of a key (a frame held, a frame released), then
// `tail` idle frames.
std::vector<u32> Taps(std::initializer_list<std::pair<int, u32>> taps, int tail)
{
    std::vector<RecStep> steps;
    for (const auto& [idle, key] : taps) steps.insert(steps.end(), { { idle, 0 }, { 1, key }, { 1, key << 16 } });
    steps.push_back({ tail, 0 });
    return shw_RecordingOf(steps);
}

template <typename Pick>
int CountPixels(const std::vector<u8>& px, int x0, int y0, int w, int h, Pick pick)
{
    int n = 0;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++) {
            const u8* q = px.data() + (y * 640 + x) * 3;
            n += pick(q[2], q[1], q[0]);
        }
    return n;
}

bool Gold(int r, int g, int b) { return r > 200 && g > 160 && b < 90; }

class EndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = tst_GameFolder("endtoend");
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override
    {
        std::string all;
        for (const std::string& f : layout_) all += "\n  " + f;
        EXPECT_TRUE(layout_.empty()) << "what the player sees does not read cleanly:" << all;
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // One frame, its screen's layout checked once it is settled.
    void RunFrameChecked(const char* screen)
    {
        app_RunFrame();
        tst_CheckLayout(screen, layout_);
    }

    // The sample data, written by the mkdata program itself.
    int MakeData() { return tst_MakeSampleData(folder_ / "data", folder_ / "mkdata.log"); }

    // Writes the sample data, the config and the recording, starts the game as its entry does and
    // starts the replay with one screenshot per frame. Skips when the game already ran in this process.
    // Without `startMenu` the config starts in region 1 map 1; with it the game begins at the title.
    void StartReplay(const std::vector<u32>& recording, bool loRes, bool startMenu = false)
    {
        ASSERT_EQ(MakeData(), 0) << "mkdata failed or is not built (build the mkdata target)";
        std::vector<std::pair<std::string, std::string>> keys = {
            { "SOUND", "0" },
            { "MOVIES", "0" },
        };
        if (!startMenu) keys.insert(keys.begin(), { { "LEVEL", "1" }, { "STAGE", "1" } });
        if (loRes) keys.push_back({ "LO-RES", "1" });
        keys.push_back({ "RECORD-PATH", "C:\\REPLAY\\QH" });
        ASSERT_EQ(shw_WriteGameFile("QUILHAVN.CFG", shw_ConfigFile(keys)), 1);
        ASSERT_EQ(shw_WriteGameFile("C:\\QUILHAVN.REC", shw_Recording(recording)), 1);
        if (!tst_ClaimGameStart()) GTEST_SKIP() << "the game already ran in this process";
        w32_SetEmptyPollLimit((int)recording.size() + 30);   // a replay that never ends still stops
        mth_InitTransformUnit();
        ASSERT_EQ(CoInitialize(nullptr), 0);
        ASSERT_EQ(app_StartGame(GetModuleHandleA(nullptr)), 0);
        ASSERT_EQ(gRecCount, recording.size());
        rec_SetFlags(rfl_SHOTS_AND_STOP);
        rec_StartReplay();
        ASSERT_EQ(gRecState, rst_REPLAYING);
    }

    fs::path folder_;
    std::vector<std::string> layout_;
};

TEST_F(EndToEndTest, ReplayOfTheSampleTownGivesTheStoredFrameAndState)
{
    ASSERT_NO_FATAL_FAILURE(StartReplay(kRecording, true));
    if (IsSkipped()) return;
    int frames = 0;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        RunFrameChecked("town walk");
        frames++;
    }
    app_FillGameState();   // what a save would write: the hero's place, heading and hit points
    const u32 stateCrc = Crc32(reinterpret_cast<const u8*>(gGameState), sizeof(GameState));
    const int region = gRegionNumber, map = gMapNumber;
    app_EndGame();
    CoUninitialize();
    SDL_Quit();

    EXPECT_EQ(frames, (int)kRecording.size());
    EXPECT_EQ(region, 1);
    EXPECT_EQ(map, 1);

    // One screenshot per replayed frame after the first; the last shows the last frame presented.
    fs::path shots = FindInsensitive(folder_ / "home", "REPLAY");
    ASSERT_FALSE(shots.empty()) << "no screenshot folder";
    char last[32];
    std::snprintf(last, sizeof last, "QH_%05d.TGA", (int)kRecording.size() - 2);
    fs::path file = FindInsensitive(shots, last);
    ASSERT_FALSE(file.empty()) << last << " missing";
    char after[32];
    std::snprintf(after, sizeof after, "QH_%05d.TGA", (int)kRecording.size() - 1);
    EXPECT_TRUE(FindInsensitive(shots, after).empty()) << "a screenshot after the end of the replay";

    std::vector<u8> tga = ReadHost(file);
    ASSERT_EQ(tga.size(), 18u + 320 * 240 * 3 + 26);   // header, 24-bit pixels, TGA 2.0 footer
    EXPECT_EQ(tga[2], 2);                              // uncompressed true colour
    EXPECT_EQ(tga[12] | tga[13] << 8, 320);
    EXPECT_EQ(tga[14] | tga[15] << 8, 240);
    EXPECT_EQ(tga[16], 24);
    const u8* pixels = tga.data() + 18;
    const size_t pixelBytes = 320 * 240 * 3;

    // Not a blank screen: the sky is one colour per row and changes from top to bottom (the top
    // row's left half: a hill rises into its right end); the textured terrain gives many colours
    // along the bottom row's right half.
    ASSERT_NE(tga[17] & 0x20, 0);   // rows from the top
    auto pixel = [&](int x, int y) {
        const u8* q = pixels + (y * 320 + x) * 3;
        return u32(q[0] | q[1] << 8 | q[2] << 16);
    };
    auto distinct = [&](int x0, int x1, int y) {
        std::vector<u32> seen;
        for (int x = x0; x < x1; x++)
            if (std::find(seen.begin(), seen.end(), pixel(x, y)) == seen.end()) seen.push_back(pixel(x, y));
        return seen.size();
    };
    EXPECT_EQ(distinct(0, 160, 0), 1u);
    EXPECT_NE(pixel(0, 0), pixel(0, 120));
    EXPECT_NE(pixel(0, 0), 0u);
    EXPECT_GE(distinct(160, 320, 239), 16u);

    char got[64];
    const u32 frameCrc = Crc32(pixels, pixelBytes);
    std::snprintf(got, sizeof got, "frame 0x%08X, state 0x%08X", frameCrc, stateCrc);
    EXPECT_EQ(frameCrc, kLastFrameCrc) << got;
    EXPECT_EQ(stateCrc, kGameStateCrc) << got;
    if (frameCrc != kLastFrameCrc) {
        std::error_code ignored;
        fs::copy_file(file, "endtoend_last_frame.tga", fs::copy_options::overwrite_existing, ignored);
    }
}

// The input matters: the same run without input leaves another game state.
TEST_F(EndToEndTest, AnIdleReplayOfTheSameLengthLeavesAnotherState)
{
    ASSERT_NO_FATAL_FAILURE(StartReplay(std::vector<u32>(kRecording.size(), 0), true));
    if (IsSkipped()) return;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) app_RunFrame();
    app_FillGameState();   // what a save would write: the hero's place, heading and hit points
    const u32 stateCrc = Crc32(reinterpret_cast<const u8*>(gGameState), sizeof(GameState));
    app_EndGame();
    CoUninitialize();
    SDL_Quit();
    EXPECT_NE(stateCrc, kGameStateCrc);
}

// The pause key in plain play opens the pause list over the town: its rows are drawn from the
// glyph page in the list's box. The frame is left as endtoend_pause_list.tga to look at.
TEST_F(EndToEndTest, ThePauseKeyInPlayShowsThePauseListRows)
{
    // The pause key counts only once the iris has opened (about twenty frames).
    std::vector<u32> recording(24, 0);
    recording.insert(recording.end(), { in_PAUSE, 0, 0, 0, 0, 0 });
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false));
    if (IsSkipped()) return;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) RunFrameChecked("pause list");
    const u32 pause = gPauseWord;
    app_EndGame();
    CoUninitialize();
    SDL_Quit();
    EXPECT_EQ(pause & 1, 1u);

    fs::path shots = FindInsensitive(folder_ / "home", "REPLAY");
    ASSERT_FALSE(shots.empty()) << "no screenshot folder";
    char last[32];
    std::snprintf(last, sizeof last, "QH_%05d.TGA", (int)recording.size() - 2);
    fs::path file = FindInsensitive(shots, last);
    ASSERT_FALSE(file.empty()) << last << " missing";
    std::error_code ignored;
    fs::copy_file(file, "endtoend_pause_list.tga", fs::copy_options::overwrite_existing, ignored);
    std::vector<u8> tga = ReadHost(file);
    ASSERT_EQ(tga.size(), 18u + 640 * 480 * 3 + 26);
    const u8* pixels = tga.data() + 18;
    // The list's box: 176..464 across, 96..300 down; five rows of one line height (19) from
    // y 96 + 204 x 400 / 1000 = 177, centred on x 320. The rows after the current (pulsing) one
    // hold white glyph pixels; below the list there are none.
    auto ink = [&](int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 19; y++)
            for (int x = 176; x < 464; x++) {
                const u8* q = pixels + (y * 640 + x) * 3;
                n += q[0] > 200 && q[1] > 200 && q[2] > 200;
            }
        return n;
    };
    for (int row = 1; row < 5; row++) EXPECT_GT(ink(177 + 19 * row), 50) << "row " << row;
    EXPECT_EQ(ink(177 + 19 * 5), 0);
}

// The pause list's second row opens the options panel over the town, the menu key closes it; its
// third row opens the key configuration, the menu key leaves it. Both screens run under the layout
// check; their frames are left as endtoend_options.tga and endtoend_keyconfig.tga.
TEST_F(EndToEndTest, TheOptionsAndTheKeyConfigurationOpenFromThePauseList)
{
    std::vector<u32> recording = Taps({ { 24, in_PAUSE },
                                        { 4, in_DOWN },
                                        { 4, in_ACTION },
                                        { 30, in_INVENTORY },
                                        { 30, in_PAUSE },
                                        { 4, in_DOWN },
                                        { 4, in_DOWN },
                                        { 4, in_ACTION },
                                        { 20, in_INVENTORY } },
                                      10);
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false));
    if (IsSkipped()) return;
    int frame = 0, optionsAt = -1, keysAt = -1;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        RunFrameChecked(gGameMode & mode_KEYCONFIG ? "key configuration" : "options");
        frame++;
        if ((gGameMode & mode_OPTIONS) && gOptPanel.slide == OPT_SLIDE_OPEN) optionsAt = frame;
        if (gGameMode & mode_KEYCONFIG) keysAt = frame;
    }
    app_EndGame();
    CoUninitialize();
    SDL_Quit();
    ASSERT_GT(optionsAt, 0) << "the options panel did not open";
    ASSERT_GT(keysAt, 0) << "the key configuration did not open";
    // The screenshot of a frame is numbered from 0, one behind the frames run.
    EXPECT_FALSE(MenuShot(folder_ / "home", optionsAt - 2, "endtoend_options.tga").empty());
    EXPECT_FALSE(MenuShot(folder_ / "home", keysAt - 2, "endtoend_keyconfig.tga").empty());
}

// The mayor's conversation on the sample map: queued as the walk-in zone at the first entry point
// queues it (the test stands in for the hero walking in), it types with the speaker's portrait and
// name, pages on the action key and takes the second answer, whose follow-up the queue then opens.
// A frame of its first page is left as endtoend_conversation.tga.
TEST_F(EndToEndTest, TheMayorsConversationTypesPagesAndTakesItsAnswer)
{
    std::vector<u32> recording(4, 0);
    for (int page = 0; page < 2; page++) {   // two full pages of four lines, each read and turned
        recording.insert(recording.end(), 190, 0);
        recording.insert(recording.end(), { in_ACTION, in_ACTION << 16 });
    }
    recording.insert(recording.end(), 190, 0);   // the last page and its question
    recording.insert(recording.end(), { in_RIGHT, in_RIGHT << 16, in_ACTION, in_ACTION << 16, 0, 0, 0, 0, 0, 0 });
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false));
    if (IsSkipped()) return;
    TextBox* box = nullptr;
    int frame = 0, maxPageStart = 0, maxTyped = 0, sawConversationMode = 0, askedAt = -1, answer = -1;
    std::u16string name, followUp;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        if (frame == 3) scr_QueueConversation("TOWN_WELCOME", nullptr, 0);
        RunFrameChecked("conversation");
        frame++;
        for (TextBox& b : gDlg.boxes) {
            if (!(b.flags & tbf_INUSE) || b.parent || !b.text) continue;
            if (!box && std::u16string(b.text).rfind(u"Welcome", 0) == 0) box = &b;
            if (std::u16string(b.text).rfind(u"Perhaps", 0) == 0) followUp = b.text;   // in any slot
        }
        if (box && (box->flags & tbf_INUSE) && followUp.empty()) {
            maxPageStart = std::max(maxPageStart, (int)box->pageStart);
            maxTyped = std::max(maxTyped, (int)box->typedEnd);
            if (box->nameBox && box->nameBox->text) name = box->nameBox->text;
            if (askedAt < 0 && box->choiceBox && (box->choiceBox->flags & tbf_ASKING)) askedAt = frame;
            if (box->flags & tbf_CLOSING) answer = gDlg.choice;
        }
        sawConversationMode |= (gGameMode & mode_CONVERSATION) != 0;
    }
    app_EndGame();
    CoUninitialize();
    SDL_Quit();

    ASSERT_NE(box, nullptr) << "the queued conversation did not open";
    EXPECT_EQ(name, u"Mayor Hobb");
    EXPECT_GT(maxPageStart, 0) << "no second page";
    EXPECT_GT(maxTyped, 16 * 60);
    EXPECT_EQ(sawConversationMode, 1);
    EXPECT_GT(askedAt, 0) << "the question was not asked";
    EXPECT_EQ(answer, 1) << "the second answer";
    EXPECT_EQ(followUp, u"Perhaps another day, then.");

    fs::path shots = FindInsensitive(folder_ / "home", "REPLAY");
    ASSERT_FALSE(shots.empty()) << "no screenshot folder";
    fs::path file = FindInsensitive(shots, "QH_00040.TGA");
    ASSERT_FALSE(file.empty());
    std::error_code ignored;
    fs::copy_file(file, "endtoend_conversation.tga", fs::copy_options::overwrite_existing, ignored);
}

// The rat of the sample map, near the first entry point: it sees the standing hero, walks up to
// him (his touch holds it a little over a cell away) and bites him through hit boxes; hurt to its
// last hit point, it runs away from him.
TEST_F(EndToEndTest, TheTownRatChasesBitesAndRunsWhenHurt)
{
    ASSERT_NO_FATAL_FAILURE(StartReplay(std::vector<u32>(400, 0), false));
    if (IsSkipped()) return;
    auto findRat = [] {
        for (GameObject& o : gObjectPool) {
            const CreatureType* t = (o.typeMask & otm_CREATURE) ? o.area.creature.creatureType : nullptr;
            if (t && t->key && std::strcmp(t->key, "D_RAT") == 0 && !(o.flagsA & ofa_REMOVED)) return &o;
        }
        return static_cast<GameObject*>(nullptr);
    };
    int frame = 0, bites = 0, fleeFrames = 0;
    i32 first = -1, nearest = 1 << 30, atHurt = 0, afterHurt = 0;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        app_RunFrame();
        frame++;
        GameObject* rat = findRat();
        if (!rat || !gHeroObject) continue;
        i32 d = obj_GetDistance(rat->pos, gHeroObject->pos);
        if (first < 0) first = d;
        for (GameObject& o : gObjectPool)
            if ((o.typeMask & otm_HARMFUL) && o.kind == okd_SENSOR && o.parent == rat) bites++;
        if (frame < 150) {
            nearest = std::min(nearest, d);
        } else if (frame == 150) {
            rat->hitPoints = 1;
            atHurt = d;
        } else {
            fleeFrames += rat->area.creature.aiState == ais_FLEE;
            afterHurt = std::max(afterHurt, d);
        }
    }
    app_EndGame();
    CoUninitialize();
    SDL_Quit();

    ASSERT_GT(first, 0) << "no rat on the sample map";
    EXPECT_LT(nearest, first - 1024) << "it walked up to the hero";
    EXPECT_GT(bites, 0);
    EXPECT_GT(fleeFrames, 0);
    EXPECT_GT(afterHurt, atHurt + 2048);
}

// The HUD over the sample map: the flasks in the lower left, the coin counter counting a gain of
// gold (the test stands in for the pickup), and the compass (the boss's reward, granted through the
// inventory) turning with the camera in the upper right (the test turns the hero's camera as the
// camera keys do).
TEST_F(EndToEndTest, TheHudShowsFlasksCountsGoldAndTurnsTheCompassWithTheCamera)
{
    std::vector<u32> recording(150, 0);
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false));
    if (IsSkipped()) return;
    int frame = 0, coinsAt38 = -1;
    i32 turnedFrom = 0;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        if (frame == 5) inv_AddItem("GOLDCOIN", 50);
        if (frame == 12) inv_AddItem("COMPASS", 1);
        if (frame >= 40 && frame < 56) gHeroCameraHeading += 32;   // an eighth of a turn: the star looks otherwise
        RunFrameChecked("hud");
        frame++;
        if (frame == 38) coinsAt38 = gHud.shownCoins, turnedFrom = gCompass.heading;
    }
    const i32 camera = gCameraHeading & 4095, compass = gCompass.heading & 4095;
    app_EndGame();
    CoUninitialize();
    SDL_Quit();

    EXPECT_EQ(coinsAt38, 50);
    EXPECT_NE(camera, turnedFrom & 4095) << "the camera did not turn";
    EXPECT_EQ(compass, camera) << "the compass settles on the camera's heading";

    fs::path shots = FindInsensitive(folder_ / "home", "REPLAY");
    ASSERT_FALSE(shots.empty()) << "no screenshot folder";
    auto shot = [&](int n) {
        char name[32];
        std::snprintf(name, sizeof name, "QH_%05d.TGA", n);
        fs::path file = FindInsensitive(shots, name);
        std::vector<u8> tga = file.empty() ? std::vector<u8>{} : ReadHost(file);
        if (tga.size() != 18u + 640 * 480 * 3 + 26) return std::vector<u8>{};
        return std::vector<u8>(tga.begin() + 18, tga.begin() + 18 + 640 * 480 * 3);
    };
    auto changed = [](const std::vector<u8>& a, const std::vector<u8>& b, int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
                for (int c = 0; c < 3; c++) n += a[(y * 640 + x) * 3 + c] != b[(y * 640 + x) * 3 + c];
        return n;
    };
    std::vector<u8> before = shot(10), shown = shot(36), turned = shot(frame - 2);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(turned.empty());
    std::error_code ignored;
    fs::copy_file(FindInsensitive(shots, "QH_00036.TGA"), "endtoend_hud.tga", fs::copy_options::overwrite_existing,
                  ignored);
    // The health flask at (39, 369), 24 x 40: red liquid; the coin at (32, 32): gold.
    EXPECT_GT(CountPixels(shown, 39, 369, 24, 40, [](int r, int g, int b) { return r > 150 && g < 90 && b < 90; }),
              200);
    EXPECT_GT(CountPixels(shown, 32, 32, 16, 16, [](int r, int g, int) { return r > 180 && g > 100; }), 50);
    // The compass in the upper right appears once owned and looks otherwise after the turn.
    EXPECT_GT(changed(before, shown, 520, 30, 90, 70), 100);
    EXPECT_GT(changed(shown, turned, 520, 30, 90, 70), 100);
}

// The start of the game: the title with its two words, the logo and the start menu over the
// moving background; the action key on "OPT_START" begins a new game in the mother's house
// (region 1 map 5) with the first start row's hero. The title frame is left as endtoend_title.tga.
TEST_F(EndToEndTest, TheTitleStartMenuBeginsANewGameInTheMothersHouse)
{
    constexpr int kPress = 30;
    std::vector<u32> recording(kPress, 0);
    recording.insert(recording.end(), { in_ACTION, in_ACTION << 16 });
    recording.insert(recording.end(), 10, 0);
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false, true));
    if (IsSkipped()) return;
    int frame = 0, titleFrames = 0;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        RunFrameChecked("title and start menu");
        frame++;
        if (frame < kPress) titleFrames += (gGameMode & (mode_STARTMENU | mode_ATTRACT)) == mode_STARTMENU;
    }
    const u32 mode = gGameMode;
    const int region = gRegionNumber, map = gMapNumber;
    const std::string member = gCurrentMapEntry && gCurrentMapEntry->levelMember ? gCurrentMapEntry->levelMember : "";
    const bool blob = gLevelBlob != nullptr;
    const HeroStats stats = gGameState->heroStats;
    app_EndGame();
    CoUninitialize();
    SDL_Quit();

    EXPECT_EQ(titleFrames, kPress - 1);
    EXPECT_EQ(mode, mode_PLAY | mode_CONVERSATION) << "the first monologue opens at the start";
    EXPECT_EQ(region, 1);
    EXPECT_EQ(map, 5);
    EXPECT_EQ(member, "DREAMER_MUTTER");
    EXPECT_TRUE(blob);
    EXPECT_EQ(stats.level, 1);
    EXPECT_EQ(stats.maxHitPoints, 10);
    EXPECT_EQ(stats.maxMana, 5);

    fs::path shots = FindInsensitive(folder_ / "home", "REPLAY");
    ASSERT_FALSE(shots.empty()) << "no screenshot folder";
    char name[32];
    std::snprintf(name, sizeof name, "QH_%05d.TGA", kPress - 4);
    fs::path file = FindInsensitive(shots, name);
    ASSERT_FALSE(file.empty()) << name << " missing";
    std::error_code ignored;
    fs::copy_file(file, "endtoend_title.tga", fs::copy_options::overwrite_existing, ignored);
    std::vector<u8> tga = ReadHost(file);
    ASSERT_EQ(tga.size(), 18u + 640 * 480 * 3 + 26);
    const u8* pixels = tga.data() + 18;
    auto count = [&](int x0, int y0, int x1, int y1, auto match) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const u8* q = pixels + (y * 640 + x) * 3;   // blue, green, red
                n += match(q[2], q[1], q[0]);
            }
        return n;
    };
    auto gold = [](int r, int g, int b) { return r > 200 && g > 100 && b < 120; };
    auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    // The title's words from x 140 along y 33..85, the logo about the middle, the menu's rows
    // from y 372 one line height (19) apart; the rows after the current one in white.
    EXPECT_GT(count(140, 33, 500, 85, gold), 500);
    EXPECT_GT(count(272, 192, 368, 288, [](int r, int g, int b) { return b > 150 && r < 150 && g > 100; }), 300);
    EXPECT_GT(count(200, 372 + 19, 440, 372 + 38, white), 50);
    EXPECT_GT(count(200, 372 + 38, 440, 372 + 57, white), 20);
    EXPECT_EQ(count(0, 300, 640, 360, white), 0);
}

// 61 seconds at the start menu without a key roll the credits: the title is loaded again in the
// attract state, and once its iris has opened the first page is drawn; the action key brings the
// start menu back. The replay takes no screenshots here: the run is long.
TEST_F(EndToEndTest, SixtyOneSecondsWithoutAKeyRollTheCreditsUntilAKeyIsPressed)
{
    constexpr int kIdle = 1900, kPress = 1900;
    std::vector<u32> recording(kIdle, 0);
    recording.insert(recording.end(), { in_ACTION, in_ACTION << 16, 0, 0 });
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false, true));
    if (IsSkipped()) return;
    rec_SetFlags(0);
    int frame = 0, attractAt = -1, glyphsBeforeKey = 0;
    i32 pageBeforeKey = -2;
    u32 modeAfterKey = 0;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING && frame < int(recording.size())) {
        app_RunFrame();
        frame++;
        if (attractAt < 0 && (gGameMode & mode_ATTRACT)) attractAt = frame;
        if (frame == kPress) {
            pageBeforeKey = gCreditsPage;
            for (const std::string& line : pkd_DecodeBuckets())
                glyphsBeforeKey += line.rfind("10 FLAT_TEX_QUAD", 0) == 0;
        }
        if (frame == kPress + 2) modeAfterKey = gGameMode;
    }
    app_EndGame();
    CoUninitialize();
    SDL_Quit();
    // 16 ticks a frame: the countdown of 29,280 runs out in the 1830th frame of the title.
    EXPECT_GE(attractAt, 1828);
    EXPECT_LE(attractAt, 1832);
    EXPECT_EQ(pageBeforeKey, 0);
    EXPECT_GT(glyphsBeforeKey, 10) << "the first page's heading and names";
    EXPECT_EQ(modeAfterKey & (mode_STARTMENU | mode_ATTRACT), mode_STARTMENU);
}

// "OPT_LOAD" leaves the start menu for the load/save menu alone: no map is loaded behind it and
// the title no longer runs. Its frame is left as endtoend_loadsave_title.tga.
TEST_F(EndToEndTest, TheLoadItemOpensTheLoadSaveMenuWithoutAMap)
{
    std::vector<u32> recording(30, 0);
    recording.insert(recording.end(), { in_DOWN, in_DOWN << 16, 0, in_ACTION, in_ACTION << 16 });
    recording.insert(recording.end(), 30, 0);
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false, true));
    if (IsSkipped()) return;
    i32 clockAtLoad = -1;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        RunFrameChecked("load/save over the title");
        if (clockAtLoad < 0 && gGameMode == mode_LOADSAVE) clockAtLoad = gTitleClock;
    }
    // The menu's frame: the four operation icons and the ten slots' icons (no saves: closed books).
    int icons = 0, slots = 0;
    for (const std::string& l : pkd_DecodeBuckets()) {
        icons += l.rfind("10 SPRITE code=0x65", 0) == 0;
        slots += l.rfind("20 SPRITE code=0x65", 0) == 0;
    }
    EXPECT_EQ(icons, 4);
    EXPECT_EQ(slots, 10);
    fs::path shots = FindInsensitive(folder_ / "home", "REPLAY");
    char last[32];
    std::snprintf(last, sizeof last, "QH_%05d.TGA", (int)recording.size() - 2);
    std::error_code ignored;
    fs::copy_file(FindInsensitive(shots, last), "endtoend_loadsave_title.tga", fs::copy_options::overwrite_existing,
                  ignored);
    const u32 mode = gGameMode;
    const bool entry = gCurrentMapEntry != nullptr;
    const i32 clock = gTitleClock;
    app_EndGame();
    CoUninitialize();
    SDL_Quit();
    EXPECT_EQ(mode, mode_LOADSAVE);
    EXPECT_FALSE(entry);
    EXPECT_GT(clockAtLoad, TITLE_CLOCK_START);
    EXPECT_EQ(clock, clockAtLoad);
}

// The load/save menu over the town (the quick key F11, as the window procedure gets it): the
// operations list opens with only "Save" to choose; slot 1 is saved after the question; the hero
// walks on; the menu opens again and loads slot 1, whose map change puts him back where he was
// saved. A frame of the second menu, with the saved game's details and thumbnail, is left as
// endtoend_loadsave.tga.
TEST_F(EndToEndTest, TheLoadSaveMenuSavesASlotInPlayAndLoadsItBack)
{
    const int kFirstMenu = 30, kWalk = 80, kSecondMenu = 110;
    std::vector<u32> recording(kFirstMenu + 24, 0);
    // "Save" (left of "Back"), slot 1, yes.
    recording.insert(recording.end(), { in_LEFT, 0, in_ACTION, 0, in_ACTION, 0, in_LEFT, 0, in_ACTION, 0, 0, 0 });
    recording.resize(kWalk, 0);
    recording.insert(recording.end(), 20, in_UP);
    recording.resize(kSecondMenu + 24, 0);
    // "Load" (three to the left), slot 1, yes.
    recording.insert(recording.end(), { in_LEFT, 0, in_LEFT, 0, in_LEFT, 0, in_ACTION, 0, 0, 0, 0, 0 });
    const int kShot = int(recording.size()) - 3;
    recording.insert(recording.end(), { in_ACTION, 0, in_LEFT, 0, in_ACTION, 0 });
    recording.insert(recording.end(), 20, 0);
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false));
    if (IsSkipped()) return;
    int frame = 0;
    i32 savedPos[3] = {}, walkedPos[3] = {};
    bool menuAlone = false, savedBack = false;
    u32 modeAfterSave = 0;
    std::vector<std::string> shot;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        // The town's story block goes into the save with the rest: a byte set before the save and
        // changed after it comes back with the load.
        if (frame == kFirstMenu) gTownState.glacnore = 1, gTownState.sabrina = 2;
        if (frame == kWalk) gTownState.glacnore = 2, gTownState.sabrina = 0;
        if (frame == kFirstMenu || frame == kSecondMenu) app_WindowProc(nullptr, WM_KEYDOWN, VK_F11, 0);
        RunFrameChecked("load/save");
        frame++;
        if (frame == kFirstMenu + 10) menuAlone = gGameMode == mode_LOADSAVE;
        if (frame == kWalk - 2) {
            modeAfterSave = gGameMode;
            for (int i = 0; i < 3; i++) savedPos[i] = gHeroObject ? gHeroObject->pos[i] : 0;
        }
        if (frame == kSecondMenu - 2)
            for (int i = 0; i < 3; i++) walkedPos[i] = gHeroObject ? gHeroObject->pos[i] : 0;
        if (frame == kShot) shot = pkd_DecodeBuckets();
    }
    const u32 mode = gGameMode;
    i32 loadedPos[3] = {};
    for (int i = 0; i < 3; i++) loadedPos[i] = gHeroObject ? gHeroObject->pos[i] : 0;
    savedBack = std::abs(loadedPos[0] - savedPos[0]) < 64 && std::abs(loadedPos[2] - savedPos[2]) < 64;
    const bool slotFile = !FindInsensitive(FindInsensitive(folder_ / "home", "Saves"), "QHN_01.QHS").empty();
    const int glacnore = gTownState.glacnore, sabrina = gTownState.sabrina;
    app_EndGame();
    CoUninitialize();
    SDL_Quit();
    EXPECT_TRUE(menuAlone) << "the menu runs alone once open";
    EXPECT_EQ(modeAfterSave, mode_PLAY);
    EXPECT_TRUE(slotFile);
    EXPECT_NE(walkedPos[2], savedPos[2]) << "the hero walked after the save";
    EXPECT_TRUE(savedBack) << "loaded at " << loadedPos[0] << "," << loadedPos[2] << ", saved at " << savedPos[0] << ","
                           << savedPos[2];
    EXPECT_EQ(mode & mode_LOADSAVE, 0u);
    EXPECT_EQ(glacnore, 1);
    EXPECT_EQ(sabrina, 2);
    // The second menu's frame: the ten slot icons and the thumbnail of the saved game.
    int icons = 0, thumbnail = 0;
    for (const std::string& l : shot) {
        icons += l.rfind("20 SPRITE code=0x65", 0) == 0;
        thumbnail += l.find("wh=160x120") != std::string::npos;
    }
    EXPECT_GE(icons, 10);
    EXPECT_EQ(thumbnail, 1);

    fs::path shots = FindInsensitive(folder_ / "home", "REPLAY");
    char name[32];
    std::snprintf(name, sizeof name, "QH_%05d.TGA", kShot - 1);
    fs::path file = FindInsensitive(shots, name);
    ASSERT_FALSE(file.empty()) << name << " missing";
    std::error_code ignored;
    fs::copy_file(file, "endtoend_loadsave.tga", fs::copy_options::overwrite_existing, ignored);
}

// The quest log and the map screen over the town: two tasks (the test stands in for the scripts
// that add them), the quest-log key shows them on the parchment, a key closes it, and the map key
// shows the framed town with the market uncovered round the hero. Frames of both are left as
// endtoend_questlog.tga and endtoend_mapscreen.tga.
TEST_F(EndToEndTest, TheQuestLogAndTheMapScreenShowOverTheTown)
{
    const int kLog = 30, kClose = 40, kMap = 44;
    std::vector<u32> recording(kLog, 0);
    recording.insert(recording.end(), { in_QUESTLOG, in_QUESTLOG << 16 });
    recording.resize(kClose, 0);
    recording.insert(recording.end(), { in_ACTION, in_ACTION << 16 });
    recording.resize(kMap, 0);
    recording.insert(recording.end(), { in_MAP, in_MAP << 16 });
    recording.resize(kMap + 30, 0);
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false));
    if (IsSkipped()) return;
    int frame = 0, parchment = 0, logIcons = 0, mapFrame = 0, mapParts = 0, arrow = 0;
    u32 logMode = 0, afterClose = 0, mapMode = 0;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        if (frame == kLog - 5) {
            quest_Add("QUESTLOG_MILL");
            quest_AddDone("QUESTLOG_MARKET");
        }
        RunFrameChecked("quest log and map");
        frame++;
        if (frame == kClose - 2) {
            logMode = gGameMode;
            for (const std::string& l : pkd_DecodeBuckets()) {
                parchment += l.rfind("100 SPRITE code=0x65", 0) == 0;
                logIcons += l.rfind("35 SPRITE code=0x65", 0) == 0;
            }
        }
        if (frame == kMap - 1) afterClose = gGameMode;
        if (frame == kMap + 16) {   // the hero's arrow blinks on
            mapMode = gGameMode;
            for (const std::string& l : pkd_DecodeBuckets()) {
                mapFrame += l.rfind("20 SPRITE code=0x65", 0) == 0;
                mapParts += l.rfind("19 SPRITE", 0) == 0;
                arrow += l.rfind("10 ", 0) == 0 && l.find("code=0x32") != std::string::npos;
            }
        }
    }
    const u32 explored = gMapMarks[0];
    app_EndGame();
    CoUninitialize();
    SDL_Quit();
    EXPECT_NE(logMode & mode_QUESTLOG, 0u);
    EXPECT_EQ(parchment, 60);
    EXPECT_EQ(logIcons, 2);
    EXPECT_EQ(afterClose, mode_PLAY);
    EXPECT_NE(mapMode & mode_MAPSCREEN, 0u);
    EXPECT_EQ(mapFrame, 28 + 24 + 20 + 96);
    EXPECT_EQ(explored & 4, 4u) << "the fields west of the market, round the hero";
    EXPECT_GE(mapParts, 1);
    EXPECT_EQ(arrow, 3);

    fs::path shots = FindInsensitive(folder_ / "home", "REPLAY");
    const struct {
        int frame;
        const char* copy;
    } keep[] = { { kClose - 2, "endtoend_questlog.tga" }, { kMap + 16, "endtoend_mapscreen.tga" } };
    for (const auto& k : keep) {
        char name[32];
        std::snprintf(name, sizeof name, "QH_%05d.TGA", k.frame - 1);
        fs::path file = FindInsensitive(shots, name);
        ASSERT_FALSE(file.empty()) << name << " missing";
        std::error_code ignored;
        fs::copy_file(file, k.copy, fs::copy_options::overwrite_existing, ignored);
    }
}

// The sample town after two idle seconds: the hero and the rat rest on the ground they fell to,
// the town's placed things stand on the terrain under them, and the hero's three parts and the
// town's sprites are drawn.
TEST_F(EndToEndTest, TheTownsObjectsStandOnTheirGroundAndAreDrawn)
{
    ASSERT_NO_FATAL_FAILURE(StartReplay(std::vector<u32>(60, 0), false));
    if (IsSkipped()) return;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) app_RunFrame();
    // (The fountain stands at its cell's base height, under the flat cells' 128.)
    static const char* const kStanding[] = { "BARREL", "CRATE", "CHEST", "CRATE_DRAG", "GOLDCOIN", "HEAL_POTION" };
    struct Place {
        std::string what;
        i32 y, ground, terrain;
        bool sprite, drawn;
    };
    std::vector<Place> fallen, placed;
    // Townsfolk answer to the names their placements give them.
    const GameObject* sabrina = obj_FindByName("DREAMER_SABRINA", 0);
    const bool sabrinaIsNpc = sabrina && (sabrina->typeMask & (otm_TALKER | otm_MUTE_NPC));
    const bool byTypeKey = obj_FindByName("D_WOMEN", 0) != nullptr;
    const bool heroDrawn = gHeroObject && gHeroBody && gHeroHead && (gHeroObject->flagsB & ofb_VISIBLE) &&
                           (gHeroBody->flagsB & ofb_VISIBLE) && (gHeroHead->flagsB & ofb_VISIBLE);
    for (GameObject& o : gObjectPool) {
        if (!o.kind || !(o.flagsA & ofa_ACTIVE) || (o.flagsA & (ofa_REMOVED | ofa_HIDDEN)) || !(o.flagsB & ofb_ONMAP))
            continue;
        std::string at = " at " + std::to_string(o.pos[0]) + ", " + std::to_string(o.pos[2]);
        const bool sprite = o.kind == okd_SPRITE && (o.flagsB & ofb_INVIEW), drawn = (o.flagsB & ofb_VISIBLE) != 0;
        if ((o.flagsA & ofa_GRAVITY) && o.gravity > 0 && o.fallSpeed == 0 && !(o.flagsB & ofb_OWNGROUND))
            fallen.push_back({ "type " + std::to_string(o.typeMask) + at, o.pos[1], o.ground,
                               (o.typeMask & otm_HERO) ? col_GetHeroGround(&o) : obj_GetGroundHeight(o.pos), sprite,
                               drawn });
        // Creatures and townsfolk keep their own fields where world objects keep their type row.
        const bool person = o.typeMask & (otm_CREATURE | otm_TALKER | otm_MUTE_NPC);
        const char* key = !person && o.objectType ? o.objectType->key : nullptr;
        for (const char* k : kStanding)
            if (key && std::strcmp(key, k) == 0)
                placed.push_back(
                    { k + at, o.pos[1], o.ground, obj_GetTerrainHeight(o.pos[0], o.pos[2], 1), sprite, drawn });
    }
    app_EndGame();
    CoUninitialize();
    SDL_Quit();

    EXPECT_TRUE(heroDrawn);
    EXPECT_TRUE(sabrinaIsNpc);
    EXPECT_FALSE(byTypeKey);
    EXPECT_GE(fallen.size(), 2u) << "the hero and the rat";
    for (const Place& p : fallen) {
        EXPECT_EQ(p.y, p.ground) << p.what;
        EXPECT_EQ(p.ground, p.terrain) << p.what;
        EXPECT_TRUE(!p.sprite || p.drawn) << p.what;
    }
    EXPECT_GE(placed.size(), 5u);
    int sprites = 0;
    for (const Place& p : placed) {
        EXPECT_EQ(p.y, p.terrain) << p.what;
        EXPECT_TRUE(!p.sprite || p.drawn) << p.what;
        sprites += p.sprite;
    }
    EXPECT_GE(sprites, 2) << "the coin and the potion are in view";
}

}   // namespace

// The demo's recording in the sample town: the hero grabs the crate ahead of him on the flat
// ground and pushes it a cell on (letting go mid-step, the step ends first), picks up the potion on
// his way and is bitten by the rat; nothing moves the crate by the slope.
TEST_F(EndToEndTest, TheDemoRecordingPushesACratePicksAnItemUpAndIsHurt)
{
    ASSERT_NO_FATAL_FAILURE(StartReplay(kRecording, false));
    if (IsSkipped()) return;
    auto findCrates = [](GameObject* out[2]) {
        int n = 0;
        for (GameObject& o : gObjectPool)
            if (n < 2 && (o.flagsA & ofa_ACTIVE) && o.objectType && o.objectType->key &&
                std::strcmp(o.objectType->key, "CRATE_DRAG") == 0)
                out[n++] = &o;
        return n;
    };
    GameObject* crates[2] = {};
    i32 start[2][3] = {};
    int frame = 0, lowest = 1 << 30, potions = 0, pushed = 0, ratStart = -1, ratLowest = 1 << 30;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        RunFrameChecked("demo walk");
        frame++;
        for (GameObject& o : gObjectPool) {
            const CreatureType* t = (o.typeMask & otm_CREATURE) ? o.area.creature.creatureType : nullptr;
            if (!t || !t->key || std::strcmp(t->key, "D_RAT") != 0 || (o.flagsA & ofa_REMOVED)) continue;
            if (ratStart < 0) ratStart = o.hitPoints;
            ratLowest = std::min(ratLowest, (int)o.hitPoints);
        }
        if (frame == 2) {
            ASSERT_EQ(findCrates(crates), 2) << "two draggable crates in the town";
            for (int c = 0; c < 2; c++)
                if (crates[c]) std::memcpy(start[c], crates[c]->pos, sizeof start[c]);
        }
        if (!gHeroObject) continue;
        lowest = std::min(lowest, (int)gHeroObject->hitPoints);
        potions = std::max(potions, inv_GetCount("HEAL_POTION"));
        pushed += gHeroObject->state == hst_PUSH;
    }
    const int maxHp = gHeroStats ? gHeroStats->maxHitPoints : 0;
    i32 end[2][3] = {};
    for (int c = 0; c < 2; c++)
        if (crates[c]) std::memcpy(end[c], crates[c]->pos, sizeof end[c]);
    app_EndGame();
    CoUninitialize();
    SDL_Quit();

    EXPECT_GT(potions, 0) << "the potion was not picked up";
    EXPECT_LT(lowest, maxHp) << "the hero was not hurt";
    EXPECT_GT(pushed, 0) << "the hero never pushed";
    EXPECT_GT(ratStart, 0) << "no rat";
    EXPECT_LT(ratLowest, ratStart) << "the hero's dagger never struck the rat";
    auto moved = [&](int c) { return std::abs(end[c][0] - start[c][0]) + std::abs(end[c][2] - start[c][2]); };
    EXPECT_EQ(moved(0), 2048) << "the crate on the flat ground moves one cell";
    EXPECT_EQ(moved(1), 0) << "the crate by the slope stays";
}

// --- the in-game menu over the sample town -----------------------------------------------------


// The menu key after the hero has picked up the potion and the coin: the panel slides in with its
// rails and slot rows, the potion and the coin in the grid, the three screen buttons and the owned
// green crystal; the help box describes the weapon ring. The frame is left as endtoend_menu.tga.
TEST_F(EndToEndTest, TheMenuKeyOpensTheMenuWithThePickedUpItems)
{
    std::vector<u32> recording = shw_RecordingOf({ { 24, 0 }, { 8, in_RIGHT } });
    // The menu opens once the pickups' quick messages have faded, so they lie over no box.
    for (u32 w : Taps({ { 64, in_INVENTORY } }, 20)) recording.push_back(w);
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false));
    if (IsSkipped()) return;
    int frame = 0;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        if (frame == 5) inv_AddItem("CRYSTAL_GREEN", 1);   // as the crystal's pickup gives it
        RunFrameChecked("menu");
        frame++;
    }
    const u32 mode = gGameMode;
    const i32 slide = gMenuSlide;
    const int potions = inv_GetCount("HEAL_POTION"), coins = inv_GetCount("GOLDCOIN");
    int potionCell = -1;
    for (int c = 0; c < INVENTORY_GRID_SIZE; c++)
        if (gInventoryGrid[c] && std::strcmp(gInventoryGrid[c]->key, "HEAL_POTION") == 0) potionCell = c;
    int cx = 0, cy = 0;
    if (potionCell >= 0) inv_GridCellCentre(potionCell, &cx, &cy);
    const std::string help = gMenu.helpKey;
    app_EndGame();
    CoUninitialize();
    SDL_Quit();

    EXPECT_NE(mode & mode_MENU, 0u);
    EXPECT_EQ(slide, MENU_SLIDE_OPEN);
    EXPECT_GT(potions, 0);
    EXPECT_GT(coins, 0);
    ASSERT_GE(potionCell, 0) << "the potion is not in the grid";
    EXPECT_EQ(help, "INVDESC_CS_WEAPON");
    std::vector<u8> px = MenuShot(folder_ / "home", (int)recording.size() - 2, "endtoend_menu.tga");
    ASSERT_FALSE(px.empty());
    // The potion's icon in its cell: red.
    EXPECT_GT(CountPixels(px, cx - 8, cy - 8, 16, 16, [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; }),
              40);
    // The upper rail from the panel's resting place to the right edge: a gold groove.
    EXPECT_GT(CountPixels(px, 440, 0, 200, 31, [](int r, int g, int b) { return Gold(r, g, b); }), 150);
    // The map button at its field (900, 49): the parchment's red route; the green crystal below the grid.
    EXPECT_GT(CountPixels(px, 576, 31, 32, 32, [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; }), 20);
    EXPECT_GT(CountPixels(px, 464, 327, 32, 24, [](int r, int g, int b) { return g > 150 && r < 120 && b < 120; }), 20);
}

// The weapon ring with three weapons (the test stands in for their pickups): the action key opens
// its circle, the left key turns it a step on, the action key confirms the second weapon and the
// others burst into pixel dust that sinks and fades within 16 frames. Frames of the turning circle
// and of the dust are left as endtoend_ring.tga and endtoend_dust.tga.
TEST_F(EndToEndTest, ARingTurnsAndConfirmsAndLeavesPixelDust)
{
    // Into the menu, onto the ring, a step on, and (after the turn) confirmed.
    std::vector<u32> recording =
        Taps({ { 24, in_INVENTORY }, { 16, in_ACTION }, { 8, in_LEFT }, { 24, in_ACTION } }, 20);
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false));
    if (IsSkipped()) return;
    const int midTurn = 24 + 2 + 16 + 2 + 8 + 2 + 2, confirm = midTurn + 2 + 20;
    int frame = 0, selectingSeen = 0, dustAfterConfirm = 0, dustAt16 = -1, weaponBefore = -1;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        if (frame == 5)
            for (const char* w : { "WP_DAGGER", "WP_LONGSWORD", "WP_WARMACE" }) inv_AddItem(w, 1);
        if (frame == 20) weaponBefore = gHeroGear.weapon;
        RunFrameChecked("rings");
        frame++;
        selectingSeen |= gRingSelection.selecting;
        int dust = 0;
        for (const GameObject& o : gMenuSprites) dust += (o.flagsA & ofa_ACTIVE) && o.behave != nullptr;
        if (frame == confirm + 2) dustAfterConfirm = dust;
        if (frame == confirm + 2 + 17) dustAt16 = dust;
    }
    const int weapon = gHeroGear.weapon, selecting = gRingSelection.selecting;
    app_EndGame();
    CoUninitialize();
    SDL_Quit();

    EXPECT_EQ(weaponBefore, 1) << "the dagger came first";
    EXPECT_EQ(selectingSeen, 1);
    EXPECT_EQ(selecting, 0);
    EXPECT_EQ(weapon, 2) << "the second weapon confirmed";
    EXPECT_EQ(dustAfterConfirm, 2) << "the two others become dust";
    EXPECT_EQ(dustAt16, 0) << "the dust is gone within 16 frames";
    std::vector<u8> turning = MenuShot(folder_ / "home", midTurn, "endtoend_ring.tga");
    std::vector<u8> dust = MenuShot(folder_ / "home", confirm + 3, "endtoend_dust.tga");
    ASSERT_FALSE(turning.empty());
    ASSERT_FALSE(dust.empty());
    // The circle opens to the right of the weapon ring's icon (372, 158): its entries' icons there.
    EXPECT_GT(
        CountPixels(turning, 250, 60, 280, 200, [](int r, int g, int b) { return r > 150 && g > 150 && b > 150; }), 10);
    // The dust: bluish specks where the other entries were, added to what lies below.
    EXPECT_GT(CountPixels(dust, 250, 60, 280, 260, [](int r, int, int b) { return b > r + 40 && b > 90; }), 4);
}

// A trader's test goods list over the town: the screen opens with the goods box and its grid, the
// left key leaves the hero's grid for the goods, and the action key buys the potion for its price.
// The frame is left as endtoend_trader.tga.
TEST_F(EndToEndTest, TheTraderRunsFromATestGoodsList)
{
    std::vector<u32> recording = Taps({ { 40, in_LEFT }, { 6, in_ACTION } }, 10);
    ASSERT_NO_FATAL_FAILURE(StartReplay(recording, false));
    if (IsSkipped()) return;
    auto offset = [](const char* key) {
        int base = -1, k = -1;
        for (int i = 0; gItemKinds[i].key; i++) {
            if (std::strcmp(gItemKinds[i].key, "WP_AMMO_BROAD") == 0) base = i;
            if (std::strcmp(gItemKinds[i].key, key) == 0) k = i;
        }
        return u8(i8(k - base));
    };
    // Arrows, fire arrows, chalk and the healing potion (entry 3, where the goods cursor starts).
    u8 goods[] = { offset("WP_AMMO_BROAD"), 30, 40, 2, 1, offset("WP_AMMO_FIRE"), 20, 40, 4, 2,
                   offset("CHALK"),         10, 20, 1, 1, offset("HEAL_POTION"),  3,  5,  6, 3,
                   u8(TRADER_END),          0,  0,  0, 0 };
    int frame = 0, potionsBefore = -1, goldBefore = -1;
    while (gQuitRequested != 1 && gRecState == rst_REPLAYING) {
        if (frame == 24) {
            inv_AddItem("GOLDCOIN", 60);
            inv_OpenTrader(goods, "DEFAULT");
        }
        if (frame == 40) potionsBefore = inv_GetCount("HEAL_POTION"), goldBefore = inv_GetCount("GOLDCOIN");
        RunFrameChecked("trader");
        frame++;
    }
    const u32 mode = gGameMode;
    const int potions = inv_GetCount("HEAL_POTION"), gold = inv_GetCount("GOLDCOIN"), gridMode = gMenu.gridMode;
    app_EndGame();
    CoUninitialize();
    SDL_Quit();

    EXPECT_EQ(mode & (mode_TRADER | mode_MENU), mode_TRADER | mode_MENU);
    EXPECT_EQ(gridMode, 2) << "on the goods grid";
    EXPECT_EQ(potions, potionsBefore + 1);
    EXPECT_EQ(gold, goldBefore - 30);
    EXPECT_EQ(goods[3 * 5 + 1], 2) << "the stock fell by one";
    std::vector<u8> px = MenuShot(folder_ / "home", (int)recording.size() - 2, "endtoend_trader.tga");
    ASSERT_FALSE(px.empty());
    // The goods box at (160, 245) per mille of the width: its orange frame and the goods' icons.
    EXPECT_GT(
        CountPixels(px, 90, 140, 200, 200, [](int r, int g, int b) { return r > 200 && g > 100 && g < 160 && b < 60; }),
        50);
}
