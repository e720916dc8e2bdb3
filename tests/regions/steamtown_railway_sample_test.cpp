// The railway on the sample mine map 7, played as the hero rides it: from the first dead end to the
// first junction, a quarter turn, the first station, where the cages bring the floor down and wreck
// the lorry, on past the second station and both other junctions into the crash wall, which opens.
// A save's railway comes back as it was; the second group's cages ride from their second marker.
#include <gtest/gtest.h>

#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "render/model.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/steamtown_load_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

class SteamRailwaySampleTest : public SteamTownLoadTest {
protected:
    GameObject* lorry = nullptr;

    void EnterRailway(void (*set)() = nullptr)
    {
        if (set)
            EnterWith(7, set);
        else
            Enter(7, 0);
        if (HasFatalFailure()) return;
        lorry = gSteamLorry;
        ASSERT_NE(lorry, nullptr);
        ASSERT_EQ(lorry->behave, stm_UpdateLorry);
    }
    // The first frames after the entry: the lift brings the hero down.
    void SettleIn()
    {
        for (int f = 0; f < 5; f++) Frame();
        for (int f = 0; f < 2000 && (gGameMode & (mode_SEQUENCE | mode_LIFT)); f++) Frame();
        EXPECT_EQ(gGameMode & (mode_SEQUENCE | mode_LIFT), 0u);
    }
    // One frame with the hero standing on the lorry; the conversations close at once, and the mine's
    // creatures (and the emitter's brood) are sent away, so that the hero rides in peace.
    void Frame()
    {
        for (GameObject& o : gObjectPool)
            if (o.kind && (o.typeMask & otm_CREATURE)) o.flagsA |= ofa_REMOVED;
        if (gHeroObject) gHeroObject->pos[0] = lorry->pos[0], gHeroObject->pos[2] = lorry->pos[2];
        for (int k = 0; k < 3; k++) gCameraFocus[k] = lorry->pos[k];
        obj_UpdateAll();
        stm_Update();
        tim_Update();
        tst_PlayOut(1);
    }
    // A blow of the hero's weapon on the lorry: new in one frame, it hits in the next.
    void Strike()
    {
        GameObject* hit = obj_Create(okd_SENSOR);
        ASSERT_NE(hit, nullptr);
        hit->typeMask |= 0x1000;
        hit->flagsA |= ofa_CUTSCENE;
        hit->life = 95;
        hit->radius = hit->height = 512;
        for (int k = 0; k < 3; k++) hit->pos[k] = hit->prevPos[k] = lorry->pos[k];
        Frame();
        Frame();
        hit->flagsA |= ofa_REMOVED;
    }
    // The hero strikes the standing lorry and rides one leg; the node it ends on.
    int Ride()
    {
        Strike();
        for (int f = 0; f < 2000 && (gSteamTownState.lorryMoving || stm_Lorry(lorry)->state != LORRY_STANDING); f++)
            Frame();
        return gSteamTownState.lorryNode;
    }
    // Pulls a junction's lever with the lorry standing on it and waits out the quarter turn.
    void Pull(int j)
    {
        static const char* const kLevers[3] = { "LEVER1", "LEVER2", "LEVER3" };
        obj_TurnOnByName(kLevers[j]);
        Frame();
        for (int f = 0; f < 500 && gSteamLeverLatch; f++) Frame();
        EXPECT_EQ(gSteamLeverLatch, 0);
    }
    void Settle(int j)
    {
        static const char* const kJunctions[3] = { "JUNCT1", "JUNCT2", "JUNCT3" };
        GameObject* junction = obj_FindByName(kJunctions[j], 0);
        ASSERT_NE(junction, nullptr);
        for (int f = 0; f < 500 && stm_Junction(junction)->turn != JUNCTION_IDLE; f++) Frame();
    }
    bool AtNode(int node) const
    {
        return lorry->pos[0] == gSteamRailNodes[node][0] && lorry->pos[2] == gSteamRailNodes[node][2];
    }
    // Whether the crash wall's cells stand raised; the wall marker "WALL" stands on them.
    static bool WallStands()
    {
        const u32 cell = u32((gSteamRailNodes[13][2] / 2048) * gLevelMapColumns + gSteamRailNodes[13][0] / 2048);
        return ((gLevelGrid[cell * 2] >> 4) & 63) != 0;
    }
};

TEST_F(SteamRailwaySampleTest, TheLorryRidesACageWrecksItAndTheCrashOpensTheWall)
{
    EnterRailway();
    if (HasFatalFailure()) return;
    SteamTownState& s = gSteamTownState;
    EXPECT_TRUE(AtNode(0));
    EXPECT_TRUE(WallStands());
    SettleIn();
    EXPECT_EQ(Ride(), 7);
    EXPECT_TRUE(AtNode(7));
    Pull(0);
    EXPECT_EQ(s.junctions[0], 2);
    EXPECT_EQ(s.lorryDir, 2);
    EXPECT_EQ(Ride(), 10);
    // The first crowbar fitted and pulled: a cage of the first group comes over the station.
    inv_AddItem("Q_BRECHSTANGE", 1);
    stm_HandleAction("E_CROWBAR1");
    EXPECT_EQ(gSteamCageEvent, 0x01);
    bool crumbled = false;
    for (int f = 0; f < 3000 && gSteamCageEvent; f++) {
        Frame();
        crumbled |= (gSteamCageEvent & 15) == 2;
    }
    EXPECT_TRUE(crumbled);
    EXPECT_EQ(gSteamCageEvent, 0);
    EXPECT_EQ(s.lorryWrecked, 1);
    EXPECT_EQ(lorry->visual.rigid.model, stm_Lorry(lorry)->wreckedModel);
    EXPECT_NE(stm_Lorry(lorry)->wreckedModel, stm_Lorry(lorry)->normalModel);
    EXPECT_EQ(Ride(), 11);
    EXPECT_EQ(Ride(), 8);
    EXPECT_EQ(s.junctions[1], 2) << "met across its axis, the junction swung to the lorry";
    Settle(1);
    Pull(1);
    EXPECT_EQ(s.lorryDir, 1);
    EXPECT_EQ(Ride(), 9);
    EXPECT_EQ(s.junctions[2], 0) << "met along its axis";
    Pull(2);
    EXPECT_EQ(s.lorryDir, 2);
    // On towards the wall: the crash.
    Strike();
    Frame();
    EXPECT_EQ(s.lorryCrashed, 1);
    EXPECT_EQ(s.lorryNode, 6);
    EXPECT_NE(gGameMode & mode_SEQUENCE, 0u);
    for (int f = 0; f < 4000 && (gGameMode & mode_SEQUENCE); f++) Frame();
    EXPECT_EQ(gGameMode & mode_SEQUENCE, 0u);
    EXPECT_FALSE(WallStands());
    EXPECT_EQ(s.crashWallOpen, 1);
    EXPECT_TRUE(AtNode(6));
    EXPECT_EQ(gGameMode, mode_PLAY);
    EXPECT_EQ(gSteamRailLinks[9][2], 6);
}

TEST_F(SteamRailwaySampleTest, ASavedRailwayComesBackAsItWas)
{
    const struct {
        const char* what;
        void (*set)();
        int node, dir;
        bool wrecked, crashed;
    } kCases[] = {
        { "a wrecked lorry at the second station",
          [] { gSteamTownState.lorryWrecked = 1, gSteamTownState.lorryNode = 11, gSteamTownState.lorryDir = 2; }, 11, 2,
          true, false },
        { "crashed through the wall",
          [] {
              gSteamTownState.lorryWrecked = gSteamTownState.lorryCrashed = gSteamTownState.crashWallOpen = 1;
              gSteamTownState.lorryNode = 6, gSteamTownState.lorryDir = 2;
          },
          6, 2, true, true },
        { "on a turned junction",
          [] { gSteamTownState.lorryNode = 8, gSteamTownState.lorryDir = 2, gSteamTownState.junctions[1] = 2; }, 8, 2,
          false, false },
        { "a node off the rails", [] { gSteamTownState.lorryNode = 99, gSteamTownState.lorryDir = 1; }, 0, 0, false,
          false },
        { "a direction off the rails", [] { gSteamTownState.lorryNode = 10, gSteamTownState.lorryDir = -3; }, 0, 0,
          false, false },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        gForceMapReload = 1;
        EnterRailway(c.set);
        if (HasFatalFailure()) return;
        const SteamTownState& s = gSteamTownState;
        EXPECT_EQ(s.lorryNode, c.node);
        EXPECT_EQ(s.lorryDir, c.dir);
        EXPECT_TRUE(AtNode(c.node));
        const LorryArea& l = *stm_Lorry(lorry);
        EXPECT_EQ(lorry->visual.rigid.model, c.wrecked ? l.wreckedModel : l.normalModel);
        EXPECT_EQ(gSteamRailLinks[9][2], c.crashed ? 6 : 12);
        EXPECT_EQ(WallStands(), !c.crashed);
        if (c.node == 8) {
            EXPECT_EQ(lorry->yaw, 1024) << "a lorry on a junction takes its heading";
            EXPECT_EQ(obj_FindByName("JUNCT2", 0)->yaw, 1024);
        }
        stm_ResetState();
    }
}

TEST_F(SteamRailwaySampleTest, TheSecondGroupsCagesRideFromTheirSecondMarkerAThirdApart)
{
    EnterRailway();
    if (HasFatalFailure()) return;
    i32 m[4][3];
    obj_GetMarkerPositions(m, "CAGE1A\0CAGE1B\0CAGE2B\0CAGE2A\0");
    Frame();
    const struct {
        const char* name;
        int first, second;
        i32 phase;
    } kCages[] = { { "CAGE1A", 0, 1, 0 },
                   { "CAGE1C", 0, 1, 2730 },
                   { "CAGE2A", 2, 3, 0 },
                   { "CAGE2B", 2, 3, 1365 },
                   { "CAGE2C", 2, 3, 2730 } };
    for (const auto& c : kCages) {
        SCOPED_TRACE(c.name);
        GameObject* cage = obj_FindByName(c.name, 0);
        ASSERT_NE(cage, nullptr);
        const CageArea& a = *stm_Cage(cage);
        EXPECT_EQ(a.state, 1);
        EXPECT_EQ(a.start[0], m[c.first][0]);
        EXPECT_EQ(a.start[1], m[c.first][1] + 1024);
        EXPECT_EQ(a.end[0], m[c.second][0]);
        EXPECT_EQ(a.phase, c.phase + 10);
    }
}

}   // namespace
