// The sample village's scenes: the hero is arrested, jailed and freed, the worker blows the wall,
// the POPOP crushes the bucket on the scale and the hero mends the pipe with it, each with the
// people, zones, sounds and lines the scenes look for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/model.h"
#include "shell/modes.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/volcano_writer.h"
#include "ui/items.h"
#include "ui/text.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

// The points the scenes walk and look to, the hero's first.
const i32 kHeroPoints[][2] = {
    { 100352, 94208 }, { 94208, 104448 }, { 124928, 102400 }, { 135168, 102400 }, { 137523, 89640 },
    { 136151, 90398 }, { 40960, 169984 }, { 36864, 178176 },  { 157880, 160768 },
};
// Points for the other people and the looks, as x and z. They are kept apart from the hero's
// because they need only lie on the map, while a point where the hero stands must also be clear of
// walk-in zones.
const i32 kOtherPoints[][2] = {
    { 102400, 88064 },  { 104448, 93184 }, { 96256, 95232 },   { 100352, 92160 }, { 96256, 92160 },
    { 89088, 103424 },  { 97280, 105472 }, { 135168, 96256 },  { 122880, 102400 }, { 136192, 98508 },
    { 136192, 95457 },  { 37683, 172032 }, { 34816, 184320 },  { 36864, 180224 },  { 38912, 169984 },
    { 38912, 110592 },  { 36864, 182272 }, { 38912, 176128 },  { 45056, 175288 },  { 40960, 176128 },
    { 52162, 174284 },  { 44154, 171069 }, { 39936, 177152 },  { 157224, 164433 },
};

// Text keys that the sample's text file has to hold. A leading exclamation mark belongs to the key
// and is part of what dlg_FindText is asked for.
const char* const kSceneKeys[] = {
    "ASTRADE1_TRADER1TALK", "ASTRADE1_QH1TALK",      "ASTRADE1_GUARD1TALK",   "ASTRADE1_TRADER2TALK",
    "ASTRADE1_QH2TALK",     "ASTRADE1_QH3TALK",      "ASTRADE1_GUARD2TALK",   "ASTRADE1_GUARD3TALK",
    "ASJAIL_GUARD1TALK",    "ASWORKER_GRANDPA1TALK", "ASWORKER_WORKER2TALK",  "!ASWORKER_WORKER3TALK",
    "ASWORKER_QH1TALK",     "ASWORKER_GRANDPA2TALK", "ASWORKER_WORKER4TALK",  "ASWORKER_GRANDPA3TALK",
    "ASWORKER_QH2TALK",     "ASWORKER_GRANDPA4TALK", "ASWORKER_WORKER5TALK",  "ASPIPE_WORKER1TALK",
    "ASPIPE_GRANDPA1TALK",  "ASPOPHOP_QH1TALK",      "QH_RULE1",              "!PRAYER_1TALK",
    "!WORKER_NEEDBOMB",     "QH_WONTGOTHERE",
};

class VolcanoVillageSampleTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        // The sample region is written out as data files first, so that Enter loads it by the
        // ordinary way instead of from objects built by hand.
        for (const DataFile& f :
             rgnw_RegionFiles(vlcw_Archives(), { "VULCANO", vlcw_AddPictures, nullptr, vlcw_AddSounds, vlcw_Texts, vlcw_Rules,
                                                 vlcw_SpeechPack }))
            Write(f.name, f.bytes);
        gMapNumber = -1;
        // The script's state, the scale and the poll counter are globals that outlive a test, so
        // they are cleared here by hand.
        vlc_ResetState();
        gVolcanoScale = {};
        gVolcanoJailReleasePolls = 0;
    }
    void TearDown() override
    {
        // A test that fails halfway can leave a cut scene open or the POPOP in the middle of a
        // stomp; both are global and would reach the next test.
        cam_EndCutScene();
        crt_SetPopopMode(0);
        RegionLoadTest::TearDown();
    }
    static GameObject* Named(const char* name)
    {
        // The EXPECT records a missing object and goes on, so the result can still be null after
        // the failure is noted.
        GameObject* o = obj_FindByName(name, 0);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    static bool Shown(const char* name)
    {
        // An absent object counts as not shown. Where the difference matters, as for the hidden
        // people of the staging test, the caller first asserts that the object exists.
        const GameObject* o = obj_FindByName(name, 0);
        return o && !(o->flagsA & ofa_HIDDEN);
    }
    static GameObject* Popop()
    {
        // Found by its behaviour rather than by name, among the first gLiveCount entries of the
        // live list; null when no live object runs it.
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == crt_UpdatePopop) return gCurrentLive[i];
        return nullptr;
    }
    static bool InCutScene() { return (gGameMode & mode_SEQUENCE) != 0; }
};

TEST_F(VolcanoVillageSampleTest, TheVillageStagesItsScenes)
{
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    for (const char* shown : { "TRADER1", "GUARDJAIL", "WORKER", "GRANDPA", "SHACH PRAYER" }) EXPECT_TRUE(Shown(shown)) << shown;
    for (const char* hidden : { "GUARD_ASGOJAIL", "GUARD2_ASGOJAIL", "GRANDPA_AS", "EIMERKORBATT", "VS EIMER -PLATT-" }) {
        ASSERT_NE(Named(hidden), nullptr);
        EXPECT_FALSE(Shown(hidden)) << hidden;
    }
    for (const char* talker : { "TRADER1", "WORKER", "SHACH PRAYER" })
        EXPECT_NE(Named(talker)->typeMask & otm_TALKER, 0u) << talker;
    // The POPOP by the scale, its stomp with the frames 3 and 4.
    GameObject* popop = Popop();
    ASSERT_NE(popop, nullptr);
    // 4096 is two map cells of 2048, near enough for the stomp to belong to the scale.
    EXPECT_LT(obj_GetDistance(popop->pos, Named("EIMERKORBATT")->pos), 4096);
    const ModelAnimState& a = popop->visual.animated;
    EXPECT_EQ(a.requestedAnim, ren_FindAnim(a.model, "POPOP_STOMP"));
    // The rules hang inside the jail, beyond its barrier from the village.
    ASSERT_NE(gVolcanoSteam.jailBarrier, nullptr);
    char rule[16];
    for (int r = 1; r <= 8; r++) {
        std::snprintf(rule, sizeof rule, "E_REGEL%d", r);
        const TriggerZone* z = trg_FindZone(rule);
        ASSERT_NE(z, nullptr) << rule;
        // The jail lies on the low z side of the barrier. Comparing the zone's far edge puts the
        // whole zone inside, not just its middle.
        EXPECT_LT(z->max[2], gVolcanoSteam.jailBarrier->pos[2]) << rule;
    }
    EXPECT_LT(Named("SHACH PRAYER")->pos[2], gVolcanoSteam.jailBarrier->pos[2]);
    for (const char* zone : { "E_STAMPFEN", "W_STOMPON", "W_STOMPOFF", "E_BOMBWALL", "E_BROKENPIPE", "W_JAILDOOR", "W_SHOVEL" })
        EXPECT_NE(trg_FindZone(zone), nullptr) << zone;
    for (const char* sound : { "STEP", "CRASH" }) EXPECT_GE(snd_FindSound(sound), 0) << sound;
    for (const char* key : kSceneKeys) EXPECT_NE(dlg_FindText(key), nullptr) << key;
    // Every point of the scenes lies on the map; where the hero stands no walk-in zone starts another.
    auto onMap = [](const i32* p) { return p[0] > 0 && p[0] < gLevelMapColumns * 2048 && p[1] > 0 && p[1] < gLevelMapRows * 2048; };
    for (const auto& p : kOtherPoints) EXPECT_TRUE(onMap(p)) << p[0] << " " << p[1];
    for (const auto& p : kHeroPoints) {
        EXPECT_TRUE(onMap(p)) << p[0] << " " << p[1];
        for (int i = 0; i < gTriggerZoneCount; i++) {
            const TriggerZone& z = gTriggerZones[i];
            // The points hold x and z alone, so their second number is compared with the zone's
            // third. Height is left out, which makes the check stricter: a zone above or below the
            // point counts as well.
            const bool inside = p[0] >= z.min[0] && p[0] <= z.max[0] && p[1] >= z.min[2] && p[1] <= z.max[2];
            // Zones beginning with W act when walked into and would start a second scene under the
            // hero; those beginning with E wait for his action and may lie there.
            EXPECT_FALSE(inside && z.name[0] == 'W') << z.name << " at " << p[0] << " " << p[1];
        }
    }
}

TEST_F(VolcanoVillageSampleTest, TheHeroIsJailedAndFreed)
{
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    // Plays out whatever entering the map has booked, so that the lines counted below belong to
    // the arrest.
    tst_PlayOut();
    VolcanoState& s = gVolcanoState;
    s.masterMet = 1;
    vlc_HandleTalk("TRADER1");
    // The number alone is checked here; the small fixture map's test compares the lines one by
    // one.
    EXPECT_EQ(tst_PlayOut().size(), 8u);
    EXPECT_EQ(s.arrestState, 2);
    EXPECT_EQ(s.jailDoorArmed, 1);
    ASSERT_NE(gHeroObject, nullptr);
    EXPECT_EQ(gHeroObject->pos[0], 124928) << "put before the jail";
    EXPECT_TRUE(Shown("GUARDJAIL"));
    const TriggerZone* door = trg_FindZone("W_JAILDOOR");
    ASSERT_NE(door, nullptr);
    // The zone's flags sit in byte 47 of its name field. A set done flag would keep the door from
    // noticing the hero.
    EXPECT_FALSE(u8(door->name[47]) & tzf_DONE) << "the door's guard watches";
    // Five rules read and the prayer heard: the jail opens and a guard comes to let him out.
    char rule[16];
    // Five of the eight rules are enough, together with the prayer.
    for (int r = 1; r <= 5; r++) {
        std::snprintf(rule, sizeof rule, "E_REGEL%d", r);
        vlc_HandleAction(rule);
    }
    vlc_HandleTalk("SHACH PRAYER");
    tst_PlayOut();
    // The handlers above only note what was read and heard; the jail is looked at in the update,
    // so without this call it would stay shut.
    vlc_Update();
    EXPECT_EQ(s.jailOpened, 1);
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "ASJAIL_GUARD1TALK" });
    EXPECT_EQ(s.jailDoorArmed, 0);
    EXPECT_FALSE(Shown("GUARDJAIL"));
    EXPECT_FALSE(Shown("GUARD_ASGOJAIL"));
    EXPECT_FALSE(InCutScene());
    for (const char* trader : { "TRADER2", "TRADER3", "TRADER4" }) EXPECT_TRUE(Shown(trader)) << trader;
}

TEST_F(VolcanoVillageSampleTest, TheWallIsBlownTheBucketCrushedAndThePipeMended)
{
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    tst_PlayOut();
    VolcanoState& s = gVolcanoState;
    // Starts the worker at the state in which a talk leads to the blast, without playing what
    // comes before it.
    s.workerState = 1;
    vlc_HandleTalk("WORKER");
    EXPECT_EQ(tst_PlayOut().size(), 11u);
    EXPECT_EQ(s.wallBlown, 1);
    EXPECT_EQ(s.shovelSceneDone, 1);
    EXPECT_NE(gVolcanoSteam.brokenPipeSteam, nullptr);
    EXPECT_EQ(Named("VS SCHAUFEL")->radius, 819);

    // The bucket on the scale, the real POPOP stomping in the object update.
    GameObject* hero = gHeroObject;
    ASSERT_NE(hero, nullptr);
    hero->pos[0] = 157880, hero->pos[2] = 161792;
    inv_AddItem("Q_EIMER", 1);
    vlc_HandleAction("E_STAMPFEN");
    ASSERT_TRUE(InCutScene());
    bool flatSeen = false;
    // Waits for both the flat bucket in the hero's hands and the scale back at rest. The limit of
    // 6000 frames ends the test if either does not come.
    for (int f = 0; f < 6000 && (inv_GetCount("Q_EIMERP") == 0 || gVolcanoScale.state != 0); f++) {
        tst_PlayOut(1);
        // No main loop runs here, so the camera's focus and the frame step are set by hand before
        // the updates that follow.
        for (int k = 0; k < 3; k++) gCameraFocus[k] = hero->pos[k];
        gFrameStep = 4096;
        vlc_Update();
        obj_UpdateAll();
        // Collected over the frames, because the flat bucket lies there for a while and is hidden
        // again before the loop ends.
        flatSeen = flatSeen || Shown("VS EIMER -PLATT-");
    }
    tst_PlayOut();
    EXPECT_EQ(inv_GetCount("Q_EIMER"), 0);
    EXPECT_EQ(inv_GetCount("Q_EIMERP"), 1);
    EXPECT_EQ(gVolcanoScale.state, 0);
    EXPECT_TRUE(flatSeen) << "the crushed bucket lay on the scale";
    EXPECT_FALSE(InCutScene());
    // The scene belongs to the game once: a second try gets a refusal, not another stomp.
    vlc_HandleAction("E_STAMPFEN");
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "QH_WONTGOTHERE" });
    tst_PlayOut();

    // The flat bucket closes the pipe.
    vlc_HandleAction("E_BROKENPIPE");
    EXPECT_EQ(tst_PlayOut().size(), 2u);
    EXPECT_EQ(s.pipeRepaired, 1);
    EXPECT_EQ(s.steamCut, 0);
    EXPECT_EQ(gVolcanoSteam.brokenPipeSteam, nullptr);
    // The worker's reward is the item with which the barter chain begins.
    EXPECT_EQ(inv_GetCount("H_MET"), 1);
    EXPECT_FALSE(Shown("WORKER"));
}

}   // namespace
