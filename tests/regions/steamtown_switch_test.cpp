// The switch house: the light switch and the switchman it wakes, his watch and his two scenes; the
// townsfolk's table and the switchman's and the granny ghost's own behaviours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/steamtown_fixture.h"
#include "tests/support/scene_play.h"
#include "world/camera.h"
#include "world/motion.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

const char* const kZones[] = { "E_SWITCHHAUS2", "W_GOTCHAHOUSE2" };
const char* const kPatches[] = { "NONE" };

struct Travel {
    int region, map, entry;
};
std::vector<Travel> sTravels;
// The fourth argument is dropped. Each request is appended, so a test can prove that exactly one
// was made.
void RecordTravel(int region, int map, int entry, int) { sTravels.push_back({ region, map, entry }); }

class SteamSwitchTest : public SteamScriptTest {
protected:
    void (*savedRequest)(int, int, int, int) = nullptr;

    // Load comes first; only then is the hook saved and replaced, so the recorder is in place
    // whatever Load does to gScriptCalls. The list is file-wide and would carry entries over from
    // an earlier case if it were not cleared.
    void SetUp() override
    {
        Load(17, kPatches, kZones);
        savedRequest = gScriptCalls.requestMapChange;
        gScriptCalls.requestMapChange = RecordTravel;
        sTravels.clear();
    }
    void TearDown() override
    {
        // The hook goes back before the base class tears down, so no later test reaches the
        // recorder.
        gScriptCalls.requestMapChange = savedRequest;
        SteamScriptTest::TearDown();
    }
    // npc_Create takes the type key; the object's own name is assigned afterwards. The mode is
    // written straight in, so a test can start at any point of his watch without walking him
    // there.
    static GameObject* Switchman(int mode)
    {
        const i32 at[3] = { 8192, 0, 8192 };
        GameObject* man = npc_Create("S_SWITCHMAN", at, "STAND");
        man->name = "ST_SWITCHMAN";
        man->area.npc.mode = u8(mode);
        return man;
    }
    static GameObject* Switch(u8 state)
    {
        GameObject* sw = obj_Create(okd_LOGIC);
        sw->name = "ST SWITCH";
        // The switch bit is added to the mask the logic object already has, not put in its place.
        sw->typeMask |= otm_SWITCH;
        sw->area.sw.state = state;
        return sw;
    }
};

TEST_F(SteamSwitchTest, TheSwitchWakesTheSwitchmanAndStaysDoneUntilHeIsHome)
{
    GameObject* man = Switchman(0);
    Switch(2);   // off: the toggle turns it on
    stm_HandleAction("E_SWITCHHAUS2");
    EXPECT_TRUE(cnyt_Done("E_SWITCHHAUS2"));
    EXPECT_EQ(man->area.npc.mode, 1);
    EXPECT_EQ(gSteamTownState.switchLightOn, 1);
    EXPECT_EQ(gSteamTownState.switchLight, 400);
    // Mode 3 is left out because an update in that mode moves him on to 4. In these four the zone
    // must stay done, or it could be used again while he is out.
    for (int mode : { 1, 2, 4, 5 }) {
        man->area.npc.mode = u8(mode);
        stm_Update();
        EXPECT_TRUE(cnyt_Done("E_SWITCHHAUS2")) << "mode " << mode;
    }
    man->area.npc.mode = 3;   // at the switch he turns the light off and walks home
    stm_Update();
    EXPECT_EQ(man->area.npc.mode, 4);
    EXPECT_EQ(gSteamTownState.switchLightOn, 0);
    man->area.npc.mode = 0;
    stm_Update();
    EXPECT_FALSE(cnyt_Done("E_SWITCHHAUS2"));
}

TEST_F(SteamSwitchTest, CaughtHeThrowsTheHeroOutOnceByDayOrNight)
{
    // Phase 1 is night and leads to map 12; phases 0 and 2 are days and lead to map 8.
    const struct {
        u8 phase;
        int map;
    } cases[] = { { 0, 8 }, { 1, 12 }, { 2, 8 } };
    for (const auto& c : cases) {
        sTravels.clear();
        // Timers and objects of the previous case go first; a leftover booking or a second
        // switchman would spoil the count of scenes below.
        tim_Init();
        obj_ResetAll();
        gSteamTownState.townPhase = c.phase;
        gSteamTownState.switchLightOn = 1;
        gSteamTownState.switchLight = 4096;
        Switchman(7);
        stm_Update();
        stm_Update();
        int scenes = 0;
        // Each comparison adds 0 or 1, so the sum is the number of booked calls to the scene
        // routine.
        for (const DelayedCall& d : gDelayedCalls) scenes += d.routine == stm_RunSwitchmanScene;
        EXPECT_EQ(scenes, 1) << "the scene starts once";
        EXPECT_EQ(gSteamTownState.switchmanNoticed, 1);
        const std::vector<std::string> said = tst_PlayOut();
        EXPECT_EQ(said, (std::vector<std::string>{ "ASFULO_NOTICEDQH", "ASFULO_KICKSQH1" }));
        ASSERT_EQ(sTravels.size(), 1u);
        EXPECT_EQ(sTravels[0].map, c.map) << int(c.phase);
        EXPECT_EQ(sTravels[0].entry, 8);
        EXPECT_EQ(gSteamTownState.switchLight, 0);
        EXPECT_EQ(gSteamTownState.switchLightOn, 0);
        EXPECT_EQ(gSteamTownState.switchmanNoticed, 0);
    }
}

TEST_F(SteamSwitchTest, TheSleepingSwitchmanIsShownOncePerVisit)
{
    Switchman(0);
    stm_HandleWalkIn("W_GOTCHAHOUSE2");
    EXPECT_EQ(tst_PlayOut(), (std::vector<std::string>{ "ASFULO_SLEEPING" }));
    EXPECT_TRUE(gSteamTownState.story & stf_SWITCHMAN_SEEN);
    stm_HandleWalkIn("W_GOTCHAHOUSE2");
    EXPECT_TRUE(tst_PlayOut().empty());
}

TEST_F(SteamSwitchTest, EachFlagByteOfTheTableShowsOnItsNpc)
{
    const i32 at[3] = { 8192, 5000, 8192 };
    GameObject* man = npc_Create("S_MAN", at, "STAND");
    GameObject* granny = npc_Create("S_GRANNY", at, "WALK");
    GameObject* injured = npc_Create("S_INJURED", at, "STAND");
    GameObject* girl = npc_Create("S_GIRL", at, "TALK");
    GameObject* cat = npc_Create("S_CAT", at, "WALK");
    ASSERT_TRUE(man && granny && injured && girl && cat);
    EXPECT_EQ(man->gravity, 1024);
    EXPECT_EQ(man->area.npc.mode, 0);
    EXPECT_EQ(man->area.npc.composite, 1);
    EXPECT_NE(man->area.npc.item, nullptr) << "the hammer in his hand";
    EXPECT_EQ(granny->colour[0] | granny->colour[1] | granny->colour[2], 0);
    // All three bits of 0x64 must be set, while the mask on the next line must have none of its
    // bits set.
    EXPECT_EQ(granny->flagsA & 0x64u, 0x64u);
    EXPECT_EQ(granny->flagsA & (ofa_SHADOW | 0x5001u), 0u);
    EXPECT_EQ(granny->behave, stm_UpdateGrannyGhost);
    EXPECT_EQ(injured->area.npc.mode, 1);
    EXPECT_EQ(girl->gravity, 512);
    EXPECT_EQ(cat->gravity, 512);
    EXPECT_EQ(man->pos[1], obj_GetTerrainHeight(at[0], at[2], 1)) << "set on the ground";
    int rows = 0;
    // A null key ends the table and is not counted, so adding a row means raising the number
    // below.
    for (const NpcType* t = stm_GetNpcTable(); t->key; t++) rows++;
    EXPECT_EQ(rows, 26);
}

TEST_F(SteamSwitchTest, TheSwitchmanFreezesOnceHeHasSeenTheHeroAndOnlyStopsOutsidePlay)
{
    GameObject* man = Switchman(7);
    // Any non-zero speed would do: mode 7 must leave it alone, while the menu case below must
    // bring it to 0.
    man->speed = 77;
    const i8 anim = man->visual.sprite.anim.anim;
    stm_UpdateSwitchman(man);
    EXPECT_EQ(man->speed, 77) << "frozen as he stands";
    EXPECT_EQ(man->visual.sprite.anim.anim, anim);
    man->area.npc.mode = 2;
    // One more mode bit beside mode_PLAY is enough to halt him. His own mode stays at 2, so his
    // place in the watch is not lost.
    gGameMode = mode_PLAY | mode_MENU;
    stm_UpdateSwitchman(man);
    EXPECT_EQ(man->speed, 0);
    EXPECT_EQ(man->area.npc.mode, 2);
    gGameMode = mode_PLAY;
    man->area.npc.mode = 6;
    stm_UpdateSwitchman(man);
    EXPECT_EQ(man->area.npc.mode, 7);
    man->area.npc.mode = 0;
    man->yaw = 100;
    stm_UpdateSwitchman(man);
    EXPECT_EQ(man->yaw, 2048) << "at home he faces the room";
}

TEST_F(SteamSwitchTest, TheGhostHoversOverTheGroundExceptInModeTwo)
{
    const i32 at[3] = { 8192, 0, 8192 };
    GameObject* granny = npc_Create("S_GRANNY", at, "WALK");
    ASSERT_NE(granny, nullptr);
    // 9999 marks an untouched height: mode 2 must leave it and mode 0 must overwrite it.
    granny->pos[1] = 9999;
    granny->area.npc.mode = 2;
    stm_UpdateGrannyGhost(granny);
    EXPECT_EQ(granny->pos[1], 9999);
    granny->area.npc.mode = 0;
    gWorldClock = 1024;   // the bob at its top
    stm_UpdateGrannyGhost(granny);
    // Terrain height, plus a hover of 1024, plus the bob's 256 at this clock value.
    EXPECT_EQ(granny->pos[1], obj_GetTerrainHeight(at[0], at[2], 1) + 1024 + 256);
}

}   // namespace
