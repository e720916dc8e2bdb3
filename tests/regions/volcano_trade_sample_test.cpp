// The sample village's gambler, traders and farewell: everything the three scenes look for stands on
// map 1, the gambler's balls fly in the real object update, the traders barter up to the blue ball
// and the trade master sends the hero down to the first dungeon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/decal.h"
#include "render/model.h"
#include "shell/datafile.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "tests/regions/volcano_load_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/volcano_writer.h"
#include "ui/items.h"
#include "ui/text.h"
#include "world/camera.h"
#include "world/lifts.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

using Lines = std::vector<std::string>;

// Runs the three scenes on the loaded sample village instead of the small fixture map. Tests drive
// them through vlc_HandleTalk and vlc_HandleAction, let the scripts run with tst_PlayOut, and use
// Play where objects have to move as well.
class VolcanoTradeSampleTest : public VolcanoLoadTest {
protected:
    void SetUp() override
    {
        VolcanoLoadTest::SetUp();
        // These globals belong to the program and not to the fixture, so a game or a count left by
        // one test would otherwise reach the next.
        gVolcanoGamble = {};
        gVolcanoScale = {};
        gVolcanoJailReleasePolls = 0;
        // The tests check exact item counts, so the bag has to be empty at the start.
        inv_Reset();
    }
    // Frames of the running game: the scripts, the region's rules and the objects, the camera on the hero.
    static void Play(int frames)
    {
        // Each turn is one frame, in a fixed order: one step of the scripts, the camera, the
        // region's rules, then the objects. The camera is set on the hero before obj_UpdateAll, so
        // that the objects around him are active when they are updated.
        for (int f = 0; f < frames; f++) {
            tst_PlayOut(1);
            for (int k = 0; k < 3; k++) gCameraFocus[k] = gHeroObject->pos[k];
            gFrameStep = 4096;
            vlc_Update();
            obj_UpdateAll();
        }
    }
    static bool InCutScene() { return (gGameMode & mode_SEQUENCE) != 0; }
};

// Each key is looked up with dlg_FindText on the loaded map. The exclamation mark in one of them
// is part of the key and must stay, as the farewell's spoken lines are compared with it too.
const char* const kKeys[] = {
    "QUESTLOG_FINDZOCKERCHEAT",
    "ASGAMBLER_LETSPLAY",
    "ASGAMBLER_SHOWYAHOW",
    "ASGAMBLER_YOUWIN",
    "ASGAMBLER_YOULOOSE",
    "TRADER1_MET",
    "TRADER2_BUCH",
    "TRADER3_BUCH",
    "TRADER4_HIVEEI",
    "TRADER3_DRAZAHN",
    "TRADER1_RING",
    "TRADER4_MUTTER",
    "TRADER2_CONAN",
    "TRADER4_SCHAEDEL",
    "DEAL_TRADER1DEAL1",
    "DEAL_TRADER1DEAL2",
    "DEAL_TRADER2DEAL1",
    "DEAL_TRADER2DEAL2",
    "DEAL_TRADER3DEAL1",
    "DEAL_TRADER3DEAL2",
    "DEAL_TRADER4DEAL1",
    "DEAL_TRADER4DEAL2",
    "DEAL_TRADER4DEAL3",
    "DEAL_TRADER1NOTHING",
    "DEAL_TRADER2NOTHING",
    "DEAL_TRADER3NOTHING",
    "DEAL_TRADER4NOTHING",
    "SHACH_TRADERX_TRADE",
    "SHACH_TRADERX_1TALK",
    "ASCRYSTAL_FREDO1TALK",
    "ASCRYSTAL_CANDIDATE1TALK",
    "ASEND_MASTER1TALK",
    "ASEND_FREDO1TALK",
    "!ASEND_MASTER2TALK",
    "ASEND_QH1TALK",
    "ASEND_QH2TALK",
    "QUESTLOG_NEEDQUATTERBALL",
    "MASTER_QUESTDONE",
    "FREDO_IDOTRADE",
};

// Where the hero is put or walks in the three scenes, and where the others go.
const i32 kHeroPoints[][2] = { { 67194, 171724 },  { 68136, 174981 },  { 37724, 133181 }, { 134082, 119808 },
                               { 122798, 119808 }, { 135311, 118804 }, { 140800, 118722 } };
// The pairs are x and z, without a height. These points only have to lie on the map, while those
// of the hero must also keep clear of certain zones.
const i32 kOtherPoints[][2] = { { 63488, 176128 },  { 75776, 176128 },  { 91033, 148480 },  { 89948, 163614 },
                                { 46120, 142254 },  { 32788, 133099 },  { 33157, 50012 },   { 32870, 43479 },
                                { 84049, 98365 },   { 46899, 49950 },   { 84049, 94658 },   { 139960, 125808 },
                                { 139960, 113664 }, { 129679, 123924 }, { 127344, 119808 }, { 131788, 119971 },
                                { 134328, 126259 }, { 134328, 121651 } };

TEST_F(VolcanoTradeSampleTest, TheVillageHoldsWhatTheScenesLookFor)
{
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    // This list must be visible when the village is entered and the next one hidden. Both are
    // checked for existence first, since a misspelt name would otherwise be read through a null
    // pointer.
    for (const char* name : { "ZOCKER", "ZOCKERWOMAN", "CUP", "SHACH MAGNET", "TRADER1", "SHACH_TRADERX", "SHACH FREDO",
                              "HANDELSMEISTER", "HANDELSMEISTER2", "HANDELSMEISTER_A", "SHACH LEVER B", "SHACHLIFT" }) {
        const GameObject* o = obj_FindByName(name, 0);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_FALSE(o->flagsA & ofa_HIDDEN) << name;
    }
    for (const char* name :
         { "BLUEBALL", "REDBALL", "TRADER2", "TRADER3", "TRADER4", "GUARD_ASGOJAIL", "GUARD2_ASGOJAIL" }) {
        const GameObject* o = obj_FindByName(name, 0);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(o->flagsA & ofa_HIDDEN) << name;
    }
    for (const char* ball : { "BLUEBALL", "REDBALL" })
        EXPECT_EQ(obj_FindByName(ball, 0)->behave, vlc_UpdateGambleBall) << ball;
    const GameObject* lift = obj_FindByName("SHACHLIFT", 0);
    EXPECT_EQ(lift->behave, obj_UpdateLift);
    EXPECT_EQ(lift->area.lift.state, 2) << "parked until the farewell";
    for (const char* sound : { "MAGNET", "BOMBFALL" }) EXPECT_GE(snd_FindSound(sound), 0) << sound;
    EXPECT_NE(ren_FindTextureRect("FX_WATER_RIPPLE"), nullptr);
    for (const char* key : kKeys) EXPECT_NE(dlg_FindText(key), nullptr) << key;
    // A map cell is 2048 units wide, so columns and rows times 2048 give the far edges. Points
    // exactly on an edge do not count as on the map.
    auto onMap = [](const i32* p) {
        return p[0] > 0 && p[0] < gLevelMapColumns * 2048 && p[1] > 0 && p[1] < gLevelMapRows * 2048;
    };
    for (const auto& p : kOtherPoints) EXPECT_TRUE(onMap(p)) << p[0] << " " << p[1];
    for (const auto& p : kHeroPoints) {
        EXPECT_TRUE(onMap(p)) << p[0] << " " << p[1];
        for (int i = 0; i < gTriggerZoneCount; i++) {
            const TriggerZone& z = gTriggerZones[i];
            // The second number of a pair is z, so it is compared with index 2 of the zone's
            // corners. Height is left out, and a zone above or below the point counts as well.
            const bool inside = p[0] >= z.min[0] && p[0] <= z.max[0] && p[1] >= z.min[2] && p[1] <= z.max[2];
            // Only zones whose names begin with W are forbidden; a hero point may lie inside any
            // other.
            EXPECT_FALSE(inside && z.name[0] == 'W') << z.name << " at " << p[0] << " " << p[1];
        }
    }
}

TEST_F(VolcanoTradeSampleTest, TheTradersBarterUpToTheBallAndTheMagnetWinsTheGamblersGame)
{
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    // Whatever the entry itself starts is played to its end first, so its lines are not counted
    // among those of the traders.
    tst_PlayOut();
    // Entering from another region starts the story afresh: the jail is opened here.
    VolcanoState& s = gVolcanoState;
    s.jailOpened = 1, s.arrestState = 2;
    inv_AddItem("H_MET", 1);
    // The order is that of the barter, with TRADER1 both opening and closing it. Each talk must
    // speak exactly one line, and after the fifth the step stands at 9 and the blue ball is in the
    // bag.
    for (const char* trader : { "TRADER1", "TRADER3", "TRADER2", "TRADER4", "TRADER1" }) {
        vlc_HandleTalk(trader);
        EXPECT_EQ(tst_PlayOut().size(), 1u) << trader;
    }
    EXPECT_EQ(s.barterStep, 9);
    ASSERT_EQ(inv_GetCount("Q_BALLBLUE"), 1);

    // The magnet turned, the gambler throws: both balls fly over the pond and the hero wins.
    vlc_HandleAction("E_MAGNETFELD");
    tst_PlayOut();
    // The hero wins because the magnet is turned, so there is no point in playing the game if this
    // has failed.
    ASSERT_EQ(s.magnetTurned, 1);
    GameObject* blue = obj_FindByName("BLUEBALL", 0);
    GameObject* red = obj_FindByName("REDBALL", 0);
    vlc_HandleTalk("ZOCKER");
    i32 blueLast[3] = {}, redLast[3] = {};
    int splashes = 0;
    bool started = false;
    // The cut scene need not begin on the first frame, so the loop waits until it has been seen
    // once and then until it is over. The limit of 3000 frames ends the test if either never
    // happens.
    for (int f = 0; f < 3000 && (!started || InCutScene()); f++) {
        const int decals = gDecalCount;
        Play(1);
        started = started || InCutScene();
        // Counts the frames in which the number of decals grew, so two splashes in the same frame
        // would count as one.
        splashes += gDecalCount > decals;
        // A ball's place is noted only while it is visible. Once it is hidden the last noted place
        // stays, and that is compared with the goal below.
        if (!(blue->flagsA & ofa_HIDDEN))
            for (int k = 0; k < 3; k++) blueLast[k] = blue->pos[k];
        if (!(red->flagsA & ofa_HIDDEN))
            for (int k = 0; k < 3; k++) redLast[k] = red->pos[k];
    }
    EXPECT_TRUE(started);
    EXPECT_FALSE(InCutScene());
    const i32 blueEnd[3] = { 81694, 0, 175104 }, redVia[3] = { 79216, 0, 176128 };
    // Less than 401 allows a ball to be up to 400 units from its goal when it disappears.
    EXPECT_LT(obj_GetDistance(blueLast, blueEnd), 401) << "the blue ball was drawn on to the far end";
    EXPECT_LT(obj_GetDistance(redLast, redVia), 401) << "the red ball came back to the cup";
    EXPECT_EQ(splashes, 2);
    EXPECT_EQ(inv_GetCount("Q_COIN_B"), 1);
    EXPECT_EQ(s.gamblerBeaten, 1);
    EXPECT_EQ(gVolcanoGamble.ballSound, nullptr);
}

TEST_F(VolcanoTradeSampleTest, TheFarewellTakesTheLiftToTheFirstDungeon)
{
    Enter(7, 1, 0);
    if (HasFatalFailure()) return;
    tst_PlayOut();
    VolcanoState& s = gVolcanoState;
    // Puts the story straight at its end, in place of playing through it: the master met and
    // moved, and three coins found, with the matching items added below.
    s.masterMet = 1, s.masterMoved = 2, s.coinsFound = 3;
    for (const char* item : { "Q_BALLBLUE", "H_MUTTER", "Q_COIN_A", "Q_COIN_B", "Q_COIN_C" }) inv_AddItem(item, 1);
    vlc_HandleTalk("HANDELSMEISTERAS");
    // The whole list is compared, so a missing, additional or misplaced line fails the test.
    EXPECT_EQ(tst_PlayOut(), (Lines{ "MASTER_QUESTDONE", "ASEND_MASTER1TALK", "ASEND_FREDO1TALK", "!ASEND_MASTER2TALK",
                                     "ASEND_QH1TALK", "ASEND_QH2TALK" }));
    for (const char* item : { "Q_BALLBLUE", "H_MUTTER", "Q_COIN_A", "Q_COIN_B", "Q_COIN_C" })
        EXPECT_EQ(inv_GetCount(item), 0) << item;
    // On entering the village the lift's state is 2; the farewell must have set it to 0.
    EXPECT_EQ(obj_FindByName("SHACHLIFT", 0)->area.lift.state, 0);
    EXPECT_EQ(obj_FindByName("SHACH LEVER B", 0)->yaw, 4096);
    // The map change gets three tries. If the third succeeds the count is still 2; if all fail it
    // reaches 3 and the check below reports it.
    int frames = 0;
    while (frames < 3 && !app_ChangeMap()) frames++;
    EXPECT_LT(frames, 3);
    EXPECT_EQ(gRegionNumber, 7);
    // The region stays the same and only the map goes from 1 to 2.
    EXPECT_EQ(gMapNumber, 2);
}

}   // namespace
