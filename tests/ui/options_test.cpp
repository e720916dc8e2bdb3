// The options panel: values from the settings, keys and mouse on the sliders, what each change
// applies, and the panel's slide with its background box.
#include "ui/options.h"

#include "audio/sound.h"
#include "platform/display.h"
#include "shell/settings.h"
#include "tests/ui/hud_fixture.h"
#include "ui/textbox.h"

namespace {

class OptionsTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        FILE* t = uit_TempFile(dlgw_Build(dlgw_SampleGlobals("ENG")));
        dlg_LoadGlobalText(t);
        std::fclose(t);
        dlg_Init();
        savedSettings_ = gSettings;
        savedWord_ = gSettingsWord;
        gSettingsWord = MOUSE_ON;
        gSettings.effectsVolume = 127;
        gSettings.musicVolume = 88;
        gSettings.speechVolume = 88;
        gSettings.gamma = 1.0f;
        gEffectsVolume = gMusicVolume = gSpeechVolume = -1;
        gOptPanel = OptPanel{};
        opt_Init();
    }
    void TearDown() override
    {
        gSettings = savedSettings_;
        gSettingsWord = savedWord_;
        gOptPanel = OptPanel{};
        gInputWord = 0;
        gReleasedBits = 0;
        HudTest::TearDown();
    }
    // One frame of the panel with this input; the frame's packets.
    std::vector<std::string> Step(u32 input = 0, u32 released = 0)
    {
        gInputWord = input;
        gReleasedBits = released;
        dx_ClearDepthBuckets(gDepthBuckets, DEPTH_BUCKET_COUNT);
        ren_StartFrame();
        opt_Update();
        return pkd_DecodeBuckets();
    }
    void Open()
    {
        gGameMode = mode_OPTIONS;
        for (int i = 0; i < 12; i++) Step();
        ASSERT_EQ(gOptPanel.slide, OPT_SLIDE_OPEN);
    }
    // The arrow's x on screen for row r, as the panel places it when fully open.
    int ArrowX(int row)
    {
        const OptRow& r = gOptRows[row];
        int wL = gOptPanel.sliderLeft->width, wM = gOptPanel.sliderMiddle->width, wA = gOptPanel.arrow->width;
        int X = 640 * r.x / 1000 - wL;
        return X + wL / 3 + wL + r.value * (3 * wM + wA / 8 - wA) / r.max;
    }
    // Points the mouse at row r's line.
    void Hover(int row, int x)
    {
        gSettingsWord |= MOUSE_STEERING;
        gMousePos[0] = i16(x);
        gMousePos[1] = i16(480 * gOptRows[row].y / 1000 + 2);
    }

    SettingsRecord savedSettings_{};
    u32 savedWord_ = 0;
};

TEST_F(OptionsTest, RowsShowTheSettingsValues)
{
    struct Case {
        u32 effects, music, speech;
        float gamma;
        int values[4];
    };
    const Case cases[] = {
        { 127, 88, 88, 1.0f, { 10, 7, 7, 5 } },
        { 0, 13, 114, 2.5f, { 0, 1, 9, 20 } },
        { 127, 127, 127, 0.5f, { 10, 10, 10, 0 } },
        { 500, 0, 0, 9.0f, { 10, 0, 0, 20 } },   // beyond the ranges: the sliders' ends
    };
    for (const Case& c : cases) {
        gSettings.effectsVolume = c.effects, gSettings.musicVolume = c.music, gSettings.speechVolume = c.speech;
        gSettings.gamma = c.gamma;
        opt_Init();
        for (int i = 0; i < OPT_ROWS; i++) EXPECT_EQ(gOptRows[i].value, c.values[i]) << c.effects << " row " << i;
        EXPECT_EQ(gOptPanel.current, &gOptRows[0]);
        EXPECT_EQ(gOptRows[3].lastValue, -1);
    }
}

TEST_F(OptionsTest, OpeningAppliesNothingAndTheFirstChangeApplies)
{
    Open();
    for (int i = 0; i < 5; i++) Step();
    EXPECT_EQ(gEffectsVolume, -1);
    EXPECT_EQ(gSettings.effectsVolume, 127u);
    EXPECT_FLOAT_EQ(gSettings.gamma, 1.0f);

    Step(in_DOWN);   // music
    Step(in_LEFT);
    Step();
    EXPECT_EQ(gOptRows[1].value, 6);
    EXPECT_EQ(gSettings.musicVolume, 76u);   // 6 x 127 / 10
    EXPECT_EQ(gMusicVolume, 76);
    EXPECT_EQ(gEffectsVolume, 127);   // the three volumes go together
}

TEST_F(OptionsTest, StepsSetTheVolumesAndTheGamma)
{
    Open();
    // Effects 10 -> 7: three steps left give the volume 88.
    for (int i = 0; i < 3; i++) Step(in_LEFT);
    Step();
    EXPECT_EQ(gSettings.effectsVolume, 88u);
    EXPECT_EQ(gEffectsVolume, 88);
    // Down to the gamma row, all the way right, then all the way left.
    for (int i = 0; i < 3; i++) Step(in_DOWN);
    ASSERT_EQ(gOptPanel.current, &gOptRows[3]);
    for (int i = 0; i < 25; i++) Step(in_RIGHT);
    Step();
    EXPECT_EQ(gOptRows[3].value, 20);
    EXPECT_FLOAT_EQ(gSettings.gamma, 2.5f);
    for (int i = 0; i < 25; i++) Step(in_LEFT);
    Step();
    EXPECT_EQ(gOptRows[3].value, 0);
    EXPECT_FLOAT_EQ(gSettings.gamma, 0.5f);
    EXPECT_EQ(gDxDisplay.ramp.red[255], 65535);
    EXPECT_LT(gDxDisplay.ramp.red[128], 65535 / 3);   // 0.5 darkens the middle
}

TEST_F(OptionsTest, KeysStopAtTheLimitsAndAtTheEndRows)
{
    Open();
    Step(in_RIGHT);   // effects at its max
    Step();
    EXPECT_EQ(gOptRows[0].value, 10);
    EXPECT_EQ(gEffectsVolume, -1);
    Step(in_UP);
    EXPECT_EQ(gOptPanel.current, &gOptRows[0]);
    for (int i = 0; i < 6; i++) Step(in_DOWN);
    EXPECT_EQ(gOptPanel.current, &gOptRows[3]);
    gOptRows[2].value = 0;
    Step(in_UP);
    Step(in_LEFT);
    EXPECT_EQ(gOptRows[2].value, 0);
}

TEST_F(OptionsTest, KeysWaitUntilThePanelIsOpen)
{
    gGameMode = mode_OPTIONS;
    Step(in_LEFT);
    Step(in_LEFT);
    EXPECT_LT(gOptPanel.slide, OPT_SLIDE_OPEN);
    EXPECT_EQ(gOptRows[0].value, 10);
}

TEST_F(OptionsTest, ClicksBesideTheArrowStepAndADragFollowsTheMouse)
{
    Open();
    const int unit = (3 * 32 + 12 / 8 - 12) / 10;   // 8 pixels per step on the volume sliders
    Hover(1, ArrowX(1) - 12 / 4 - 2);               // left of the arrow by more than a quarter of it
    Step(in_ACTION);
    EXPECT_EQ(gOptRows[1].value, 6);
    Hover(1, ArrowX(1) + 12 + 12 / 4 + 2);   // right of it
    Step(in_ACTION);
    EXPECT_EQ(gOptRows[1].value, 7);
    Hover(1, ArrowX(1) - 1);   // within a quarter beside it: nothing
    Step(in_ACTION);
    EXPECT_EQ(gOptRows[1].value, 7);

    Hover(1, ArrowX(1) + 4);   // on the arrow: a drag
    Step(in_ACTION);
    EXPECT_EQ(gOptPanel.dragged, &gOptRows[1]);
    const int start = gMousePos[0];
    gMousePos[0] = i16(start - 2 * unit - 3);
    Step();
    EXPECT_EQ(gOptRows[1].value, 5);
    gMousePos[0] = i16(start + 40 * unit);
    Step();
    EXPECT_EQ(gOptRows[1].value, 10);
    Step(0, in_ACTION);   // the button released
    EXPECT_EQ(gOptPanel.dragged, nullptr);
    gMousePos[0] = i16(start);
    Step();
    EXPECT_EQ(gOptRows[1].value, 10);
    EXPECT_EQ(gSettings.musicVolume, 127u);
}

TEST_F(OptionsTest, ASliderTooShortForItsRangeIgnoresADrag)
{
    Open();
    Hover(0, ArrowX(0) + 4);
    Step(in_ACTION);
    ASSERT_EQ(gOptPanel.dragged, &gOptRows[0]);
    gOptPanel.sliderMiddle = nullptr;   // no middle pieces: the arrow has no room to move
    gMousePos[0] = i16(gMousePos[0] - 100);
    Step();
    EXPECT_EQ(gOptRows[0].value, 10);
}

TEST_F(OptionsTest, ThePanelSlidesInOverItsBoxAndOutAgain)
{
    gHudVisible = 1;
    gGameMode = mode_OPTIONS;
    Step();
    ASSERT_NE(gOptPanel.box, nullptr);
    EXPECT_EQ(gOptPanel.slide, 160);
    EXPECT_EQ(gHudVisible, 0u);
    EXPECT_EQ(gDlg.openCount, 1);
    std::vector<std::string> open;
    for (int i = 0; i < 12; i++) open = Step();
    EXPECT_EQ(gOptPanel.slide, OPT_SLIDE_OPEN);
    // Four sliders of five pieces, the title, two texts a row and the current row's highlight.
    EXPECT_EQ(Lines(open, "17 SPRITE").size(), 4u);
    EXPECT_EQ(Lines(open, "25 RECT").size(), 1u);

    gGameMode = mode_PLAY;
    for (int i = 0; i < 9; i++) Step();
    EXPECT_GT(gOptPanel.slide, 0);
    EXPECT_EQ(gHudVisible, 0u);
    Step();
    EXPECT_EQ(gOptPanel.slide, 0);
    EXPECT_EQ(gOptPanel.box, nullptr);
    EXPECT_EQ(gHudVisible, 1u);
    EXPECT_TRUE(Step().empty());
}

TEST_F(OptionsTest, MissingSpritesAndTextsDrawWithoutThem)
{
    gOptPanel.sliderLeft = gOptPanel.sliderMiddle = gOptPanel.sliderRight = gOptPanel.arrow = nullptr;
    gOptPanel.font = nullptr;
    Open();
    Step(in_LEFT);
    Step();
    EXPECT_EQ(gEffectsVolume, 114);
}

}   // namespace
