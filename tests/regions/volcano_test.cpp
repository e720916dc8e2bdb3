// The volcano's story block, its standing rules by map and the village's set-up, on the canyon
// tests' small fixture map with the objects each rule looks for.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/terrain.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/modes.h"
#include "tests/regions/volcano_script_fixture.h"
#include "ui/hud.h"
#include "ui/trader.h"
#include "world/camera.h"
#include "world/crystals.h"
#include "world/script.h"

namespace {

// SetUp hands both lists to Load; the village test passes kPatches again to cnyt_Patched, to ask
// whether TNTWALL was switched.
const char* const kPatches[] = { "TNTWALL", "ROHR", "ROHR2" };
const char* const kZones[] = { "W_JAILDOOR", "E_MAGNETFELD", "W_RIDDLESTART" };

// One recorded glow call. The position is held by value, so a test can still read it after
// vlc_Update has returned and the caller's array is gone.
struct Glow {
    i32 pos[3];
    u32 size;
    int r, g, b;
};
std::vector<Glow> gGlows;

// Takes the place of gVolcanoCalls.drawGlow. Calls are appended in drawing order, which lets the
// tests speak of the first glow as gGlows[0] and the last as gGlows.back(). The two unnamed
// arguments are dropped, so no test can check them.
void RecordGlow(const i32 pos[3], u32 size, int r, int g, int b, u32, int)
{
    gGlows.push_back({ { pos[0], pos[1], pos[2] }, size, r, g, b });
}

// The fixture for all the volcano rules here. A test sets fields of gVolcanoState or
// gVolcanoFrame, runs vlc_Update or vlc_EnterMap, and then reads the globals, the recorded glows
// or the booked calls. Some tests call SetUp again in their body to start a further case from the
// same beginning.
class VolcanoTest : public volcano_script::VolcanoScriptTest {
protected:
    // gSoundTable points straight at this member, so the table lives only as long as the fixture
    // object.
    SoundEntry sounds[1] = {};

    void SetUp() override
    {
        Load(1, kPatches, kZones);
        // A fatal gtest failure inside a helper only leaves that helper, so without this check the
        // set-up would go on with a map that did not load.
        if (HasFatalFailure()) return;
        app_SetSaveAllowed(1);
        gVolcanoFrame = {};
        gVolcanoSteam = {};
        savedCalls_ = gVolcanoCalls;
        gVolcanoCalls.drawGlow = RecordGlow;
        gGlows.clear();
        Hero();
        // The steam's one sound, on the channels as they stand.
        std::snprintf(sounds[0].name, sizeof sounds[0].name, "STEAM2");
        sounds[0].minDistance = 8000;
        gSoundTable = sounds;
        // With one entry in the table STEAM2 can be found; a test that sets the count to 0 takes
        // the sound away without touching the table.
        gSoundCount = 1;
        soundsUsed = true;
        // Emitters and the globals below outlive a test, so they are cleared here or a later case
        // would start with the remains of an earlier one.
        snd_RemoveAllEmitters();
        gCrystalTaken = 0;
        gCutSceneBars = 0;
    }
    void TearDown() override
    {
        gVolcanoCalls = savedCalls_;
        VolcanoScriptTest::TearDown();
    }
    // A byte view of the block, so the tests can check it by file offset, including bytes that no
    // named field is tested for.
    static u8* Raw() { return reinterpret_cast<u8*>(&gVolcanoState); }
    // Looks for a booking that matches in routine, argument and exact time. Times are kept in
    // ticks of 480 a second: 1000 ms must be stored as 480 ticks and 500 ms as 240.
    static bool Booked(void (*routine)(int), int ms, int arg)
    {
        for (const DelayedCall& c : gDelayedCalls)
            if (c.routine == routine && c.ticks == ms * 480 / 1000 && c.arg == arg) return true;
        return false;
    }
    // Runs the delayed calls for that long.
    static void Wait(int ms)
    {
        // Thirty steps make a second, and one more covers the rounding down: 2700 ms gives 82
        // steps and 600 ms gives 19. The frame step is set anew before each update, so each step
        // is of equal length.
        for (int t = 0; t < ms * 30 / 1000 + 1; t++) {
            gFrameStep = 4096;
            tim_Update();
        }
    }
    // The camera over the monolith hall, so every point of it lies in the drawn window.
    static void CameraOverMonoliths()
    {
        // The glow tests depend on this focus; moving only its x to 0 is enough to put every
        // monolith outside the window.
        gCameraFocus[0] = 224256, gCameraFocus[1] = 16179, gCameraFocus[2] = 110592;
        gViewCells = 48;
    }
    // Runs the region's rules alone. Neither the timer nor the objects are updated by this loop,
    // so a test that needs either has to call Wait or obj_UpdateAll itself.
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) vlc_Update();
    }
    VolcanoCalls savedCalls_{};
};

// --- the story block -----------------------------------------------------------------------------

TEST_F(VolcanoTest, AFreshBlockHoldsTheTradersGoodsAndZeros)
{
    // The block is filled with a value that appears nowhere in the expected bytes, so a byte the
    // reset fails to write shows up instead of passing as a zero.
    std::memset(Raw(), 0xEE, sizeof gVolcanoState);
    // Any non-null pointer will do here; it only has to be seen cleared by the reset.
    gVolcanoSwitchLogic = hero;
    vlc_ResetState();
    // Fourteen rows of five bytes, laid out as the block stores them, so the memcpy below fills
    // offsets 0 to 69.
    const u8 rows[14][5] = { { 3, 40, 80, 5, 3 },  { 5, 40, 80, 5, 3 },  { 7, 30, 60, 8, 4 },   { 10, 30, 60, 3, 1 },
                             { 4, 30, 60, 8, 4 },  { 6, 30, 60, 10, 4 }, { 8, 25, 50, 20, 8 },  { 9, 20, 40, 7, 3 },
                             { 19, 80, 95, 3, 1 }, { 20, 80, 99, 2, 1 }, { 0, 90, 90, 6, 2 },   { 1, 60, 90, 4, 2 },
                             { 2, 90, 90, 10, 4 }, { 12, 1, 10, 40, 20 } };
    u8 expect[216] = {};
    std::memcpy(expect, rows, sizeof rows);
    // Offset 70 is 5 * 14, the first byte of the fifteenth entry, where the next item number would
    // stand. Everything after it must be zero.
    expect[70] = 127;
    for (int i = 0; i < 216; i++) EXPECT_EQ(Raw()[i], expect[i]) << i;
    EXPECT_EQ(gVolcanoSwitchLogic, nullptr);
    void* block = nullptr;
    u32 length = 0;
    vlc_GetStateBlock(&block, &length);
    EXPECT_EQ(block, &gVolcanoState);
    EXPECT_EQ(length, 216u);
}

TEST_F(VolcanoTest, ASaveKeepsTheBlockAndALoadGivesItBack)
{
    // Since 5 is odd, the 216 values are all different modulo 256: byte 0 holds 3, byte 1 holds 8
    // and byte 51 holds 258 - 256 = 2. A byte that is shifted or swapped on its way through the
    // file therefore cannot go unnoticed.
    for (int i = 0; i < 216; i++) Raw()[i] = u8(i * 5 + 3);
    u8 saved[216];
    std::memcpy(saved, Raw(), 216);
    gMapNumber = 7;   // the shooter map keeps nothing of its own
    ASSERT_EQ(app_FillGameState(), 1);
    static u8 file[GAME_STATE_SIZE];
    gst_Encode(gGameState, file);
    // The block begins at offset 29636 of the encoded state and ends before 29852.
    for (int i = 0; i < 216; i++) ASSERT_EQ(file[29636 + i], saved[i]) << i;
    // The region's field is 256 bytes wide and the block fills 216 of them; the other 40 must be
    // written as zeros, not as leftovers.
    for (int i = 29636 + 216; i < 29636 + 256; i++) ASSERT_EQ(file[i], 0) << i;
    // The reset wipes the pattern first, so the comparison at the end can only succeed through the
    // copy from the saved state.
    vlc_ResetState();
    void* block = nullptr;
    u32 length = 0;
    scr_GetRegionState(&block, &length);
    ASSERT_EQ(block, &gVolcanoState);
    std::memcpy(block, gGameState->regionState.bytes, length);
    EXPECT_EQ(std::memcmp(Raw(), saved, 216), 0);
}

TEST_F(VolcanoTest, OnlyTheFirstDungeonKeepsItsFountain)
{
    GameObject* fountain = cnyt_Named("MANABRUNNEN_1");
    fountain->hitPoints = 1234;
    // The fountain with its 1234 points stands on the fixture map throughout, so only the map
    // number can keep the level at 0. These maps come before map 2, while the level is still
    // untouched.
    for (int m : { 1, 3, 8 }) {
        gMapNumber = m;
        vlc_StoreMapState();
        EXPECT_EQ(gVolcanoState.manaFountainLevel, 0) << m;
    }
    gMapNumber = 2;
    vlc_StoreMapState();
    EXPECT_EQ(gVolcanoState.manaFountainLevel, 1234);
    // The flag alone is not relied on: obj_UpdateAll runs before the next store, so that the
    // object is really gone when the fountain is looked up.
    fountain->flagsA |= ofa_REMOVED;
    obj_UpdateAll();
    vlc_StoreMapState();   // no fountain: the level stays
    EXPECT_EQ(gVolcanoState.manaFountainLevel, 1234);
}

TEST_F(VolcanoTest, TheTraderReadsNoFurtherThanTheListsFifteenEntries)
{
    // Every entry an item, none the end mark: the reserved bytes after the list are not goods.
    for (int i = 0; i < VOLCANO_GOODS; i++) {
        // The entries are five bytes apart. With a 3 in each first byte nothing in the list ends
        // it, so the count has to come from the limit passed to inv_OpenTraderList.
        u8* e = gVolcanoState.traderGoods + 5 * i;
        e[0] = 3, e[1] = 1, e[2] = 1, e[3] = 1, e[4] = 1;
    }
    inv_OpenTraderList(gVolcanoState.traderGoods, VOLCANO_GOODS, "TRADER");
    EXPECT_EQ(gTrader.count, VOLCANO_GOODS);
    inv_CloseTrader();
    gGameMode = mode_PLAY;
}

// --- the standing rules ----------------------------------------------------------------------------

TEST_F(VolcanoTest, TheJailOpensOnceTheBoxHasClosed)
{
    // The jail opens with a count of 5, a prayer state of 2 and no conversation. The other rows
    // each miss one of these: the box is open, 4 is one too few, 200 is -56 as a signed byte, and
    // 8 is enough but the prayer state is 0.
    const struct {
        u8 rules, prayer;
        bool talking, opens;
    } cases[] = { { 5, 2, true, false }, { 5, 2, false, true }, { 4, 2, false, false },
                  { 200, 2, false, false },   // a count read signed: below 5
                  { 8, 0, false, false } };
    for (const auto& c : cases) {
        // Each row needs a fresh map, or the opened jail, the finished zone and the booked call of
        // one row would count for the next.
        SetUp();
        gVolcanoState.rulesReadCount = c.rules, gVolcanoState.prayerState = c.prayer;
        if (c.talking) gGameMode |= mode_CONVERSATION;
        vlc_Update();
        EXPECT_EQ(gVolcanoState.jailOpened, c.opens) << int(c.rules);
        EXPECT_EQ(cnyt_Done("W_JAILDOOR"), c.opens) << int(c.rules);
        EXPECT_EQ(Booked(vlc_WaitJailRelease, 1000, 0), c.opens) << int(c.rules);
        if (c.talking) {
            gGameMode &= ~mode_CONVERSATION;
            // The rule is looked at again on each update, so a jail held back by the conversation
            // opens on the first update after it ends.
            vlc_Update();
            EXPECT_EQ(gVolcanoState.jailOpened, 1) << "after the box closed";
        }
        TearDown();
    }
}

TEST_F(VolcanoTest, TheMagnetFieldWaitsForTheCrateAndFiresOnce)
{
    // On x the hero is 4400 from 87982 here and the field is armed; at 5000, in the last case, it
    // is not. The limit lies somewhere between the two.
    hero->pos[0] = 87982 + 4400, hero->pos[2] = 174100;
    GameObject* crate = cnyt_Named("PALAVERKISTE");
    // The check further down searches for the crate by name and by these two type bits, so the
    // fixture object has to carry both.
    crate->typeMask |= otm_DRAGGABLE | otm_ITEM;
    // The zone is marked done beforehand because arming shows itself by resetting it; on an
    // unmarked zone the reset could not be seen.
    trg_MarkZoneDone("E_MAGNETFELD");
    Frames(2);
    EXPECT_EQ(gVolcanoState.magnetFieldArmed, 0);
    EXPECT_TRUE(cnyt_Done("E_MAGNETFELD"));
    crate->flagsA |= ofa_REMOVED;
    obj_UpdateAll();
    obj_UpdateAll();
    // Makes sure that the crate can no longer be found before the rule runs, so a failure below
    // lies with the rule and not with the removal.
    ASSERT_EQ(scr_FindTypedObject("PALAVERKISTE", otm_DRAGGABLE | otm_ITEM), nullptr);
    vlc_Update();
    EXPECT_EQ(gVolcanoState.magnetFieldArmed, 1);
    EXPECT_FALSE(cnyt_Done("E_MAGNETFELD")) << "reset, so it fires";
    // Marking the zone again plays the part of the field having fired. With magnetFieldArmed
    // already 1, the following updates must leave the mark alone.
    trg_MarkZoneDone("E_MAGNETFELD");
    Frames(3);
    EXPECT_TRUE(cnyt_Done("E_MAGNETFELD")) << "never reset again";
    // Out of reach nothing happens.
    SetUp();
    hero->pos[0] = 87982 + 5000, hero->pos[2] = 174100;
    vlc_Update();
    EXPECT_EQ(gVolcanoState.magnetFieldArmed, 0);
}

TEST_F(VolcanoTest, TheRiddleDungeonStartsTheVisionAfterACrystalPickup)
{
    gMapNumber = 3;
    gCrystalTaken = 1;
    vlc_Update();
    EXPECT_EQ(gCrystalTaken, 0u);
    EXPECT_EQ(gCutSceneBars, 0u) << "the bars are off again";
    EXPECT_TRUE(Booked(vlc_RunVision, 500, 1));
    cam_EndCutScene();
    // The riddle run waits for the room test, which has no riddle room here.
    gVolcanoState.riddleRunArmed = 1;
    vlc_Update();
    EXPECT_EQ(gVolcanoState.riddleRunArmed, 1);
    EXPECT_FALSE(cnyt_Done("W_RIDDLESTART"));
}

TEST_F(VolcanoTest, TheSaveHintForbidsSavingOnceTheMenuHasClosed)
{
    gMapNumber = 4;
    // SetUp has allowed saving. While the menu's mode bit is set the update changes neither the
    // pending flag nor the permission; the first update without the bit clears both.
    gVolcanoFrame.saveMenuPending = 1;
    gGameMode |= mode_LOADSAVE;
    vlc_Update();
    EXPECT_EQ(gVolcanoFrame.saveMenuPending, 1);
    EXPECT_EQ(gSaveAllowed, 1u) << "still allowed";
    gGameMode &= ~mode_LOADSAVE;
    vlc_Update();
    EXPECT_EQ(gVolcanoFrame.saveMenuPending, 0);
    EXPECT_EQ(gSaveAllowed, 0u);
}

TEST_F(VolcanoTest, TheSwitchPlatformRideEndsOnlyWhenItsStopGoesFrom255To0)
{
    gMapNumber = 6;
    GameObject* platform = cnyt_Named("PLATFORM4", okd_RIGID);
    // A stop of -1 is 255 as a byte. Only the first row has 0 directly after -1, so only there
    // does the ride end. In the second row 0 follows 3, and in the third the 1 in between breaks
    // the pair although -1 came earlier.
    const struct {
        std::vector<i8> stops;
        bool ends;
    } cases[] = { { { 2, 3, -1, 0 }, true }, { { 2, 3, 0 }, false }, { { -1, -1, 1, 0 }, false } };
    for (const auto& c : cases) {
        // The last stop is remembered between updates, so it is cleared for each row; otherwise a
        // row's first stop would be compared with the previous row's last.
        gVolcanoFrame.platform4LastStop = 0;
        gVolcanoState.switchPlatformState = 1;
        for (i8 stop : c.stops) {
            platform->area.platform.fromPoint = stop;
            vlc_Update();
        }
        EXPECT_EQ(gVolcanoState.switchPlatformState == 0, c.ends) << c.stops.size();
    }
    // A new entry finds the platform again: the old record may hold another object by then.
    EXPECT_EQ(gVolcanoFrame.platform4, platform);
    gMapNumber = 7;
    vlc_EnterMap();
    EXPECT_EQ(gVolcanoFrame.platform4, nullptr);
}

TEST_F(VolcanoTest, TheMonolithHallGlowsForWhatWasTouched)
{
    gMapNumber = 8;
    CameraOverMonoliths();
    // Purple glows follow the progress up to 12, so 200 still gives 12. A wrong monolith of 5 adds
    // one red glow, while 0, 12 and 250 add none.
    const struct {
        u8 progress, wrong;
        size_t purple, red;
    } cases[] = { { 0, 0, 0, 0 }, { 3, 0, 3, 0 }, { 3, 5, 3, 1 }, { 200, 0, 12, 0 }, { 0, 12, 0, 0 }, { 0, 250, 0, 0 } };
    for (const auto& c : cases) {
        gVolcanoState.monolithProgress = c.progress, gVolcanoState.wrongMonolith = c.wrong;
        gVolcanoFrame.glowPhase = 0;
        gGlows.clear();
        vlc_Update();
        size_t purple = 0, red = 0;
        for (const Glow& g : gGlows) (g.r == 127 ? purple : red)++;
        EXPECT_EQ(purple, c.purple) << int(c.progress) << " " << int(c.wrong);
        EXPECT_EQ(red, c.red) << int(c.progress) << " " << int(c.wrong);
        // The red glow is drawn after the purple ones, which is why it is looked for at the end of
        // the list.
        if (c.red) {
            EXPECT_EQ(gGlows.back().pos[0], kVolcanoMonoliths[c.wrong][0]) << "monolith wrong + 1";
        }
    }
    // The pulse: at phase 0 the first glow is 400, the second 400 + sin(300) / 40.
    gVolcanoState.monolithProgress = 2, gVolcanoState.wrongMonolith = 0;
    // The phase is set to 0 because the sizes depend on it. Within a frame the second glow runs
    // 300 ahead of the first, and each update moves the phase on by 60.
    gVolcanoFrame.glowPhase = 0;
    gGlows.clear();
    vlc_Update();
    ASSERT_EQ(gGlows.size(), 2u);
    EXPECT_EQ(gGlows[0].size, 400u);
    EXPECT_EQ(gGlows[1].size, u32(400 + ang_Sin(300) / 40));
    EXPECT_EQ(gVolcanoFrame.glowPhase, 60);
    // Out of the window, no glow.
    gCameraFocus[0] = 0;
    gGlows.clear();
    vlc_Update();
    EXPECT_TRUE(gGlows.empty());
}

TEST_F(VolcanoTest, AMonolithResetStopsTheHumsOnItsFirstFrameAndStartsOverAfterItsFade)
{
    gMapNumber = 8;
    CameraOverMonoliths();
    SoundChannel* hum = &gSoundChannels[0];
    // One channel stands in for two hums. Slot 1 is left empty, to be filled during the fade
    // further down.
    gVolcanoFrame.crystalHum[0] = gVolcanoFrame.crystalHum[2] = hum;
    for (i32& l : gVolcanoFrame.crystalLight) l = 1000;
    gVolcanoState.monolithProgress = 4, gVolcanoState.wrongMonolith = 6;
    gVolcanoFrame.monolithResetRequested = 1;
    vlc_Update();
    EXPECT_EQ(gVolcanoFrame.crystalHum[0], nullptr);
    EXPECT_EQ(gVolcanoFrame.crystalHum[2], nullptr);
    // One update takes 20 off the light, from 1000 to 980, while the fade counter climbs to 5.
    EXPECT_EQ(gVolcanoFrame.crystalLight[1], 980);
    EXPECT_EQ(gVolcanoFrame.resetFade, 5);
    // Four shrinking purple glows, the red one still, and the reset points' green pair.
    size_t purple = 0, red = 0, green = 0;
    // Red is told from green by r alone: 127 counts as purple, 255 as red and whatever is left as
    // green.
    for (const Glow& g : gGlows) (g.r == 127 ? purple : g.r == 255 ? red : green)++;
    EXPECT_EQ(purple, 4u);
    EXPECT_EQ(red, 1u);
    EXPECT_EQ(green, 2u);
    EXPECT_EQ(gGlows[0].size, 500u);
    // A hum started during the fade is not stopped again.
    gVolcanoFrame.crystalHum[1] = hum;
    vlc_Update();
    EXPECT_EQ(gVolcanoFrame.crystalHum[1], hum);
    // Two updates have already run above, so the count starts at 2. The limit of 200 turns a fade
    // that never ends into a failed check instead of a hanging test.
    int frames = 2;
    while (gVolcanoFrame.monolithResetRequested && frames < 200) {
        vlc_Update();
        frames++;
    }
    EXPECT_EQ(gVolcanoFrame.monolithResetRequested, 0);
    EXPECT_NEAR(frames, 89, 2) << "about 88 frames of fade";
    EXPECT_EQ(gVolcanoState.monolithProgress, 0);
    EXPECT_EQ(gVolcanoState.wrongMonolith, 0);
    EXPECT_EQ(gVolcanoFrame.crystalLight[3], 0);
    EXPECT_EQ(gVolcanoFrame.resetFade, 0);
}

// --- the village -----------------------------------------------------------------------------------

TEST_F(VolcanoTest, TheVillageSteamsFromTheBoilerOrTheBrokenPipe)
{
    // Round 0 is the village with its boiler steaming, round 1 the one with the steam cut and the
    // wall blown. The round number is also the index of the sound that should be heard.
    for (int cut = 0; cut < 2; cut++) {
        SetUp();
        gVolcanoState.steamCut = u8(cut);
        gVolcanoState.wallBlown = u8(cut);
        vlc_EnterMap();
        const VolcanoSteam& v = gVolcanoSteam;
        ASSERT_EQ(v.plumeCount, cut ? 2 : 6) << cut;
        // The chimney's plume is in both lists but at different places: fifth of six with the
        // boiler on, first of two once the steam is cut.
        const GameObject* chimney = v.plumes[cut ? 0 : 4];
        ASSERT_NE(chimney, nullptr);
        EXPECT_EQ(chimney->pos[0], 176906);
        EXPECT_EQ(chimney->pos[2], 35553);
        EXPECT_EQ(chimney->colour[1], 148);
        EXPECT_EQ(chimney->blend, 1);
        EXPECT_EQ(chimney->behave, nullptr) << "a plume never ends by itself";
        EXPECT_EQ(chimney->visual.emitter->interval, 40);
        EXPECT_EQ(chimney->visual.emitter->fallBase, 130);
        if (!cut) {
            EXPECT_EQ(v.plumes[0]->pos[0], 40960);
        }
        EXPECT_EQ(v.brokenPipeSteam != nullptr, cut == 1);
        EXPECT_EQ(cnyt_Patched(kPatches, "TNTWALL"), cut == 1);
        ASSERT_NE(v.sound[0], nullptr);
        ASSERT_NE(v.sound[1], nullptr);
        EXPECT_EQ(v.sound[0]->range, 4000);
        EXPECT_EQ(v.sound[0]->volumeSpread, 5);
        // Nine spells of 300 ms leave one to spare after the eight steps of the fade, so the
        // volume has settled when it is read.
        Wait(300 * 9);
        EXPECT_EQ(v.sound[cut]->volumeBase, 80) << "the live one faded in over eight steps";
        EXPECT_EQ(v.sound[1 - cut]->volumeBase, 0) << "the other stays silent";
        vlc_LowerSteam(cut);
        // Lowering works over time as well: the volume goes from 80 to 50 within these 600 ms
        // rather than at once.
        Wait(300 * 2);
        EXPECT_EQ(v.sound[cut]->volumeBase, 50);
        TearDown();
    }
}

TEST_F(VolcanoTest, ASecondEntryStartsTheListAgain)
{
    // The second entry must start the plume list from nothing; if it added to the first one's list
    // the count would be 12.
    vlc_EnterMap();
    vlc_EnterMap();
    EXPECT_EQ(gVolcanoSteam.plumeCount, 6);
}

TEST_F(VolcanoTest, TheVillageFollowsTheBlock)
{
    // The items are given so that the entry has something to take away; the count must be 0
    // afterwards.
    inv_AddItem("Q_GAEN", 7);
    // All these objects are made visible first, so any that are hidden after vlc_EnterMap were
    // hidden by it.
    for (const char* name : { "GUARDJAIL", "HANDELSMEISTER", "WORKER", "ZOCKERWOMAN" }) {
        cnyt_Named(name)->flagsA &= ~ofa_HIDDEN;
    }
    for (const char* name : { "TRADER2", "TRADER3", "TRADER4", "HANDELSMEISTERAS", "EIMERKORBATT", "VS EIMER -PLATT-" })
        cnyt_Named(name)->flagsA &= ~ofa_HIDDEN;
    GameObject* magnet = cnyt_Named("SHACH MAGNET");
    GameObject* shovel = cnyt_Named("VS SCHAUFEL");
    // The jail still shut: a barrier with its box stands in the doorway.
    vlc_EnterMap();
    EXPECT_EQ(inv_GetCount("Q_GAEN"), 0);
    EXPECT_GE(inv_GetCount("COMPASS"), 1);
    EXPECT_FALSE(cnyt_Shown("EIMERKORBATT"));
    // With the hidden bit masked out exactly bit 0 must be left, so hiding the object may not
    // disturb its other flags.
    EXPECT_EQ(obj_FindByName("EIMERKORBATT", 0)->flagsA & ~ofa_HIDDEN, 1u);
    EXPECT_FALSE(cnyt_Shown("VS EIMER -PLATT-"));
    EXPECT_TRUE(cnyt_Shown("GUARDJAIL"));
    EXPECT_EQ(gVolcanoState.stompZone, 1);
    EXPECT_EQ(gVolcanoLastStompFrame, 4);
    EXPECT_EQ(magnet->yaw, 3072);
    EXPECT_EQ(shovel->radius, 0);
    EXPECT_TRUE(cnyt_Done("W_JAILDOOR"));
    EXPECT_FALSE(cnyt_Done("E_MAGNETFELD")) << "no crate: the field may fire";
    ASSERT_NE(gVolcanoSteam.jailBarrier, nullptr);
    EXPECT_EQ(gVolcanoSteam.jailBarrier->pos[0], 136192);
    int boxes = 0;
    // Counted by owner, because the barrier needs one collider of its own: none would leave the
    // doorway open, and a second would mean it was added twice.
    for (const BoxCollider& b : gBoxColliders) boxes += b.owner == gVolcanoSteam.jailBarrier;
    EXPECT_EQ(boxes, 1);

    // Later in the story: the jail open, the master moved, the worker gone, the magnet turned.
    VolcanoState& s = gVolcanoState;
    // The same map is entered again with a later story. Since the objects are reused, the second
    // entry has to undo what the first did, such as the shovel's radius of 0 and the magnet's yaw,
    // which turns by 2048 from 3072 to 1024.
    s.jailOpened = 1, s.masterMoved = 2, s.workerState = 4, s.gamblerWifeGone = 1, s.magnetTurned = 1;
    s.jailDoorArmed = 1;
    // The zone is marked done before entering, so finding it open afterwards shows that the armed
    // door resets it.
    trg_MarkZoneDone("W_JAILDOOR");
    // The first entry had no crate and left the magnet zone open; with the crate on the map the
    // entry marks the zone done.
    cnyt_Named("PALAVERKISTE");
    vlc_EnterMap();
    EXPECT_FALSE(cnyt_Shown("GUARDJAIL"));
    for (const char* name : { "TRADER2", "TRADER3", "TRADER4", "HANDELSMEISTERAS" }) EXPECT_TRUE(cnyt_Shown(name));
    for (const char* name : { "HANDELSMEISTER", "WORKER", "ZOCKERWOMAN" }) EXPECT_FALSE(cnyt_Shown(name));
    EXPECT_EQ(magnet->yaw, 1024);
    EXPECT_EQ(shovel->radius, 819);
    EXPECT_EQ(shovel->height, 819);
    EXPECT_FALSE(cnyt_Done("W_JAILDOOR"));
    EXPECT_TRUE(cnyt_Done("E_MAGNETFELD")) << "the crate still holds the magnet";
    EXPECT_EQ(gVolcanoSteam.jailBarrier, nullptr);
}

TEST_F(VolcanoTest, WithoutTheSteamSoundTheVillageStaysQuiet)
{
    // An empty table makes the search for STEAM2 fail, which leaves both sound pointers null.
    gSoundCount = 0;
    vlc_EnterMap();
    EXPECT_EQ(gVolcanoSteam.sound[0], nullptr);
    EXPECT_EQ(gVolcanoSteam.sound[1], nullptr);
    vlc_RaiseSteam(0);
    vlc_LowerSteam(1);
    // Only indices 0 and 1 have a sound, so 7 is out of range. Like the two calls before it, it
    // must book nothing, and the loop below checks that each slot is still free.
    vlc_RaiseSteam(7);
    for (const DelayedCall& c : gDelayedCalls) EXPECT_EQ(c.routine, nullptr);
    EXPECT_EQ(gVolcanoSteam.plumeCount, 6) << "the plumes need no sound";
}

}   // namespace
