// The sample outer volcano's ball table and its way in: the gates swing and the rams shoot by
// themselves, the reflectors turned from their zones lead the ball into the first hole, and the
// Shach guards, given their gifts, let the hero pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "regions/volcano/volcano.h"
#include "render/light.h"
#include "render/model.h"
#include "shell/modes.h"
#include "ui/text.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/volcano_writer.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/lifts.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

class VolcanoTableSampleTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        for (const DataFile& f :
             rgnw_RegionFiles(vlcw_Archives(), { "VULCANO", vlcw_AddPictures, nullptr, vlcw_AddSounds, vlcw_Texts, vlcw_Rules,
                                                 vlcw_SpeechPack }))
            Write(f.name, f.bytes);
        gMapNumber = -1;
        vlc_ResetState();
    }
    // Frames of the world with the camera on the point, so that what stands there is active.
    static void Frames(int n, const i32* focus)
    {
        for (int f = 0; f < n; f++) {
            if (focus)
                for (int k = 0; k < 3; k++) gCameraFocus[k] = focus[k];
            tim_Update();
            obj_UpdateAll();
        }
    }
};

TEST_F(VolcanoTableSampleTest, TheGatesSwingAndTheRamsShoot)
{
    Enter(7, 5, 0);
    if (HasFatalFailure()) return;
    GameObject* gate = obj_FindByName("SCHLEUSE", 0);
    GameObject* prism = obj_FindByName("PRISM", 0);
    GameObject* ram = obj_FindByName("RAMME", 0);
    GameObject* ramA = obj_FindByName("RAMME_A", 0);
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(prism, nullptr);
    ASSERT_NE(ram, nullptr);
    ASSERT_NE(ramA, nullptr);
    EXPECT_EQ(gate->behave, vlc_SwingLockOut);
    EXPECT_EQ(ram->area.raw[0], 0) << "the hero is far off on z";
    const i32 gateHome = gate->yaw, prismHome = prism->yaw, ramX = ram->pos[0], ramAX = ramA->pos[0];
    const i32 focus[3] = { gate->pos[0], gate->pos[1], gate->pos[2] };
    Frames(64, focus);
    EXPECT_EQ(u16(gate->yaw), u16(gateHome - 512)) << "halfway out";
    EXPECT_EQ((prism->yaw - prismHome) & 4095, 64 * 8);
    EXPECT_NE(ramA->pos[0], ramAX) << "the second ram runs always";
    EXPECT_EQ(ram->pos[0], ramX) << "the first waits";
    // The hero comes within its reach on z: it shoots out toward plus x and back.
    gHeroObject->pos[2] = ram->pos[2] + 4096;
    i32 farthest = ramX;
    for (int f = 0; f < 48; f++) {
        Frames(1, focus);
        if (ram->pos[0] > farthest) farthest = ram->pos[0];
    }
    EXPECT_GT(farthest, ramX + 7000);
    EXPECT_LT(ram->pos[0], ramX + 1024) << "back home";
}

TEST_F(VolcanoTableSampleTest, TheReflectorsLeadTheBallIntoTheFirstHole)
{
    Enter(7, 5, 0);
    if (HasFatalFailure()) return;
    for (const char* zone : { "E_REFLECT_A", "E_REFLECT_B", "E_REFLECT_C", "E_REFLECT_D", "E_START" })
        EXPECT_NE(trg_FindZone(zone), nullptr) << zone;
    for (Light* l : gVolcanoDungeon.holeLights) EXPECT_NE(l, nullptr);
    GameObject* ball = vlc_FlipperBall();
    ASSERT_NE(ball, nullptr);
    EXPECT_STREQ(ball->name, "V_KUGEL_0");
    GameObject* flipper = obj_FindByName("VUL FLIPPER 2", 0);
    ASSERT_NE(flipper, nullptr);
    EXPECT_EQ(flipper->behave, vlc_UpdateFlipper);
    EXPECT_GE(ren_FindAnimSet("FLIPPER"), 0);
    // All four reflectors turned: only this leads into the first hole.
    for (const char* zone : { "E_REFLECT_A", "E_REFLECT_B", "E_REFLECT_C", "E_REFLECT_D" }) {
        vlc_HandleAction(zone);
        Frames(60, nullptr);
    }
    EXPECT_EQ(gVolcanoState.reflectorTurns, 0xF);
    vlc_HandleAction("E_START");
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    bool flipped = false;
    int f = 0;
    for (; f < 30 * 40 && gVolcanoState.ballsPlaced == 0; f++) {
        Frames(1, ball->pos);
        flipped = flipped || vlc_Area<VolcanoFlipperArea>(flipper)->flipTimer > 0;
    }
    EXPECT_TRUE(flipped);
    EXPECT_EQ(gVolcanoState.ballsPlaced, 1) << "after " << f << " frames";
    EXPECT_EQ(gVolcanoDungeon.holeLights[0], nullptr) << "the solved hole's light is gone";
    // It sinks and glows; the next ball is laid and the first hole's platform rides.
    for (f = 0; f < 30 * 30 && !(vlc_FlipperBall() && vlc_FlipperBall() != ball); f++) Frames(1, ball->pos);
    EXPECT_EQ(ball->behave, vlc_DrawBallGlow);
    ASSERT_NE(vlc_FlipperBall(), nullptr);
    EXPECT_STREQ(vlc_FlipperBall()->name, "V_KUGEL_1");
    GameObject* platform = obj_FindByName("PLATFORM3", 0);
    ASSERT_NE(platform, nullptr);
    EXPECT_TRUE(platform->area.platform.runFlags & prf_RUNNING);
    Frames(30 * 4, nullptr);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE) << "the camera is back with the hero";
}

TEST_F(VolcanoTableSampleTest, TheShachGuardsLetTheHeroPass)
{
    Enter(7, 5, 0);
    if (HasFatalFailure()) return;
    GameObject* guard2 = obj_FindByName("SHACH GUARD2", 0);
    ASSERT_NE(guard2, nullptr);
    EXPECT_FALSE(guard2->flagsA & ofa_HIDDEN);
    inv_AddItem("Q_GAEN", 7);
    vlc_HandleTalk("SHACH GUARD");
    const std::vector<std::string> said = tst_PlayOut();
    for (const char* line : { "SHACHGUARD_AS", "SHACHGUARD2_AS", "SHACHGUARD_AS1", "SHACHGUARD2_AS1", "SHACHGUARD_AS2" }) {
        EXPECT_NE(std::find(said.begin(), said.end(), line), said.end()) << line;
        EXPECT_NE(dlg_FindText(line), nullptr) << line;
    }
    EXPECT_TRUE(guard2->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gVolcanoState.guardPassed, 1);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    // Back on the map later the second guard stays away.
    Enter(7, 6, 0);
    if (HasFatalFailure()) return;
    Enter(7, 5, 0);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(obj_FindByName("SHACH GUARD2", 0)->flagsA & ofa_HIDDEN);
}

}   // namespace
