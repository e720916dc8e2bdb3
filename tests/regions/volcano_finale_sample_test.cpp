// The outer volcano's scenes on the written sample: on map 6 Talis, the Old One and Arkan stand where
// the scenes look, the arrival plays on entry and the Old One takes Talis in his flash; on map 8 the
// finale's walk is clear and Arkan sends the hero with the stardust to the ruins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "audio/movie.h"
#include "audio/sound.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/model.h"
#include "shell/modes.h"
#include "tests/regions/volcano_load_fixture.h"
#include "tests/regions/sample_level.h"
#include "tests/support/scene_play.h"
#include "tools/volcano_writer.h"
#include "ui/items.h"
#include "ui/text.h"
#include "world/camera.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

using Lines = std::vector<std::string>;

class VolcanoFinaleSampleTest : public VolcanoLoadTest {
protected:
    // Frames of the game's order: boxes close on their first answer, delayed calls, the camera and
    // its scripted moves, the objects. The lines said.
    static Lines Play(int frames)
    {
        Lines said;
        for (int f = 0; f < frames; f++) {
            const Lines keys = tst_PlayOut(1);
            said.insert(said.end(), keys.begin(), keys.end());
            cam_Update();
            obj_UpdateAll();
            // The figures stand in the scene's view: their flashes draw as they are seen.
            for (const char* name : { "TALIS", "OLDONE" }) {
                GameObject* f = obj_FindByName(name, 0);
                if (f && f->draw == static_cast<ObjectCallback>(vlc_DrawSpiritFlash)) f->draw(f);
            }
        }
        return said;
    }
    static bool Has(const char* key) { return dlg_FindText(key) != nullptr; }
};

TEST_F(VolcanoFinaleSampleTest, OnMapSixTheOldOneTakesTalisInHisFlash)
{
    Enter(7, 6, 0);
    if (HasFatalFailure()) return;
    GameObject* talis = obj_FindByName("TALIS", 0);
    GameObject* old = obj_FindByName("OLDONE", 0);
    GameObject* arcan = obj_FindByName("ARCAN", 0);
    ASSERT_NE(talis, nullptr);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(arcan, nullptr);
    EXPECT_TRUE(old->flagsA & ofa_HIDDEN);
    EXPECT_NE(ren_FindModel("EXPLOWAVE"), ren_FindModel("NO SUCH MODEL"));
    for (const char* sound : { "FLASH", "BURN", "CAST", "POWER_UP", "SHIELDLOOP" })
        EXPECT_GE(snd_FindSound(sound), 0) << sound;
    for (const char* key :
         { "ASARRIVE_TALIS1TALK", "!ASNAPP_KHANLASTTALK", "!ODRICK_POSTVISION", "!ASFINAL_KHAN_DONE" })
        EXPECT_TRUE(Has(key)) << key;
    ASSERT_NE(tst_Booked(vlc_RunArrival, 0), nullptr) << "the arrival follows the entry";
    EXPECT_EQ(Play(2000).size(), 8u);
    EXPECT_EQ(gVolcanoState.arrivalSeen, 1);
    EXPECT_EQ(gGameMode & mode_SEQUENCE, 0u);

    const TriggerZone* zone = trg_FindZone("WD_ARCAN");
    ASSERT_NE(zone, nullptr);
    const i32 middle[3] = { (zone->min[0] + zone->max[0]) / 2, arcan->pos[1], (zone->min[2] + zone->max[2]) / 2 };
    EXPECT_LT(obj_GetDistance(middle, arcan->pos), 8192) << "on the way to Arkan";
    vlc_HandleWalkIn("WD_ARCAN");
    const Lines said = Play(6000);
    EXPECT_EQ(said.size(), 8u);
    EXPECT_EQ(said.empty() ? "" : said.back(), "!ASNAPP_KHANLASTTALK");
    EXPECT_TRUE(talis->flagsA & ofa_HIDDEN) << "gone with the Old One";
    EXPECT_TRUE(old->flagsA & ofa_HIDDEN) << "vanished in his flash";
    EXPECT_EQ(gVolcanoArkanPose, 0);
    EXPECT_EQ(gGameMode & mode_SEQUENCE, 0u);
    for (int i = 0; i < gLiveCount; i++) {
        EXPECT_NE(gCurrentLive[i]->behave, vlc_UpdatePlasmaShield) << "the shield has shrunk away";
        EXPECT_NE(gCurrentLive[i]->behave, vlc_UpdatePullBeam);
    }
}

TEST_F(VolcanoFinaleSampleTest, OnMapEightArkanTakesTheStardustAndSendsTheHeroToTheRuins)
{
    // The finale's points are clear of every other thing of the map; its zone holds the meeting
    // point but not the leave point, which the hero sent back walks out to.
    const LevelDesc level = vlcw_Map(8);
    const i32 points[5][3] = { { 221982, 10752, 55418 },
                               { 216104, 12288, 50339 },
                               { 222187, 10752, 57221 },
                               { 218644, 10752, 56463 },
                               { 222208, 10752, 64512 } };
    const auto holds = [](const TriggerZone& z, const i32* p) {
        return p[0] >= z.min[0] && p[0] <= z.max[0] && p[2] >= z.min[2] && p[2] <= z.max[2];
    };
    for (const auto& p : points) {
        for (const ObjectPlacement& o : level.objects)
            EXPECT_GT(std::abs(o.pos[0] - p[0]) + std::abs(o.pos[2] - p[2]), 2048) << p[0] << " " << p[2];
        for (const TriggerZone& z : level.zones)
            EXPECT_TRUE(!std::strcmp(z.name, "W_ENDSEQ") || !holds(z, p)) << z.name;
    }
    const TriggerZone* end = nullptr;
    for (const TriggerZone& z : level.zones)
        if (!std::strcmp(z.name, "W_ENDSEQ")) end = &z;
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(holds(*end, points[0]));
    EXPECT_FALSE(holds(*end, points[4]));
    Enter(7, 8, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(obj_FindByName("ARCAN", 0), nullptr);
    const TriggerZone* zone = trg_FindZone("W_ENDSEQ");
    ASSERT_NE(zone, nullptr);
    static int sRegion, sMap;
    void (*saved)(int, int, int, int) = gScriptCalls.requestMapChange;
    gScriptCalls.requestMapChange = [](int region, int map, int, int) { sRegion = region, sMap = map; };
    gVolcanoState.guardianStage = 5;
    inv_AddItem("Q_STARDUST", 1);
    vlc_HandleWalkIn("W_ENDSEQ");
    const Lines said = Play(3000);
    EXPECT_EQ(said.size(), 8u);
    EXPECT_EQ(inv_GetCount("Q_STARDUST"), 0);
    gScriptCalls.requestMapChange = saved;
    EXPECT_EQ(sRegion, 8);
    EXPECT_EQ(sMap, 6);
}

}   // namespace
