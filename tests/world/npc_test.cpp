// Non-player characters: creation from the region's type rows, composites, animation choice,
// path walking (turning back, dead ends, bad links), talk poses and their marker, special
// animations, colour fades, wobble, and the packed state through leaving and re-entering a map.
#include "world/npc.h"

#include <cstring>
#include <vector>

#include "foundation/memory.h"
#include "regions/common/region.h"
#include "render/anim.h"
#include "render/model.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "tools/sprite_writer.h"
#include "world/ai.h"
#include "world/keptmap.h"
#include "world/motion.h"
#include "tests/support/anim_tail.h"
#include "tests/world/worldobj_fixture.h"

namespace {

// The ten slots fall into three groups: 0 to 3 are stand, walk, talk and jump for the NPC itself,
// 4 to 7 the same four poses for a separate body, 8 and 9 the head at rest and speaking. A
// single-sprite NPC needs just the first group, so the rest stay null.
const char* const kSmithAnims[10] = { "STAND", "WALK",  "TALK",  "JUMP",  nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr };
// A composite fills all ten slots. Each name has to exist in the set of the part that plays it:
// "BWALK" is looked up in BODY and "SPEAK" in HEAD, while the first four belong to LEGS.
const char* const kFigureAnims[10] = { "STAND", "WALK",  "TALK",  "JUMP", "BSTAND",
                                       "BWALK", "BTALK", "BJUMP", "LOOK", "SPEAK" };
// Stand and walk share one name here, which makes npc_SetIdleAnim hold a frame of the walk instead
// of switching to another animation.
const char* const kStillAnims[10] = { "WALK",  "WALK",  nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr };

int gBehaved;
// The GHOST row carries this routine, and the test of row flags recognises it by its address in
// the object's behave field.
void CountBehaviour(GameObject*) { gBehaved++; }

// A leading '*' marks a composite whose part names follow one another, each ended by a zero byte,
// in the order legs, body, head, item, extra. The number after the animation names is the walking
// speed. The empty row ends the table and is what a failed lookup returns, so a row added before
// it moves the index 6 that the lookup test expects.
NpcType gTable[] = {
    { "SMITH", "SMITH", nullptr, kSmithAnims, 200, 0, 0x2 },
    { "FIGURE", "*LEGS\0BODY\0HEAD\0$\0W_SWORD", nullptr, kFigureAnims, 150, 0, 0x2 },
    { "KNIGHT", "*LEGS\0BODY\0HEAD\0W_SWORD\0HEAD", nullptr, kFigureAnims, 150, 0, 0x2 | 0x80 },
    { "GHOST", "SMITH", CountBehaviour, kSmithAnims, 100, 0x1 | 0x20 | 0x80, 0x1 | 0x8 },
    { "GROUNDED", "SMITH", nullptr, kSmithAnims, 100, 0x2, 0x4 },
    { "STILL", "SMITH", nullptr, kStillAnims, 100, 0, 0x2 },
    {},
};
NpcType* FixtureTable() { return gTable; }

AnimSetDesc Set(const char* name, const std::vector<const char*>& anims) { return tst_AnimSet(name, anims); }

// Gives each test a flat 64 x 64 map, four unlinked waypoints and the table above in place of the
// region's own. The globals point straight into members of the fixture, so TearDown has to clear
// them before the fixture goes away.
class NpcTest : public WorldObjectTest {
protected:
    std::vector<u32> grid;
    // Waypoint coordinates count in steps of 64 world units: x = 140 stands for 8960.
    Waypoint nodes[4] = {};
    RegionHandlers savedHandlers = {};

    void SetUp() override
    {
        WorldObjectTest::SetUp();
        anm_CleanUp();
        // SMITH holds all four poses in one set, while the composite's poses are split over LEGS,
        // BODY and HEAD. The names must match the tables above, because the tests work out the
        // expected animation from set and name.
        LoadSets({ Set("SMITH", { "STAND", "WALK", "TALK", "JUMP" }), Set("LEGS", { "STAND", "WALK", "TALK", "JUMP" }),
                   Set("BODY", { "BSTAND", "BWALK", "BTALK", "BJUMP" }), Set("HEAD", { "LOOK", "SPEAK" }),
                   Set("W_SWORD", { "SWING" }) });
        // Region 1 takes its handlers from slot 0, which is why the two lines after this one save
        // and clear that slot.
        gRegionNumber = 1;
        savedHandlers = gRegionHandlers[0];
        gRegionHandlers[0] = {};
        gRegionHandlers[0].GetNpcTable = FixtureTable;
        // Two words per cell, both with a base height of 5 in the field that starts at bit 4, so
        // the ground is level everywhere.
        grid.assign(64 * 64 * 2, 5u << 4);
        gTerrainGrid = grid.data();
        gMapColumns = gMapRows = 64;
        gWaypoints = nodes;
        gWaypointCount = 4;
        // 0xFFFF means "no link". Left at zero, each link would be a valid one to node 0.
        for (Waypoint& w : nodes)
            for (u16& l : w.next) l = 0xFFFF;
        gBehaved = 0;
        // Restarts the serial numbers, so the first NPC of each test gets serial 0.
        npc_Reset();
    }
    void TearDown() override
    {
        // The handler table is global and outlives the fixture, so later tests need the region's
        // own entries back.
        gRegionHandlers[0] = savedHandlers;
        gTerrainGrid = nullptr;
        gMapColumns = gMapRows = 0;
        gWaypoints = nullptr;
        gWaypointCount = 0;
        WorldObjectTest::TearDown();
        anm_CleanUp();
    }

    static void LoadSets(const std::vector<AnimSetDesc>& sets)
    {
        ASSERT_TRUE(tst_LoadAnimTail({ { "PARTICLE_BLOB", spw_Sprite(0, 0, 0, 16, 16) } }, sets));
    }

    // The default height of 4096 differs from the terrain height, which lets tests tell an NPC
    // that keeps its placement from one set down on the ground. An unknown key gives null.
    static GameObject* Create(const char* key, i32 x = 20480, i32 z = 20480)
    {
        const i32 pos[3] = { x, 4096, z };
        return npc_Create(key, pos, nullptr);
    }
    // The number alone does not name the set, which is a field of its own, so callers pair this
    // with AnimOf for the set they expect.
    static int Anim(const GameObject* o) { return o->visual.sprite.anim.anim; }
    static int AnimOf(const char* set, const char* name) { return anm_FindAnim(anm_FindSet(set), name); }

    // Link 0 is followed while pathDirection is 1 and link 1 while it is 0; 0xFFFF leaves an end
    // open.
    void Node(int i, u16 x, u16 z, u16 forward, u16 backward)
    {
        nodes[i].x = x, nodes[i].z = z;
        nodes[i].next[0] = forward, nodes[i].next[1] = backward;
    }
    // Puts the NPC on its path at node i, as the placement spawner does.
    void OnPath(GameObject* npc, int i)
    {
        // Pointer, index and target describe the same node and have to agree. The target's height
        // is left alone, since walkers are steered in x and z.
        NpcArea& n = npc->area.npc;
        n.pathNode = &nodes[i];
        n.pathIndex = u16(i);
        n.walkTarget[0] = nodes[i].x * 64, n.walkTarget[2] = nodes[i].z * 64;
    }
    // Walks straight onto the current target and runs the behaviour once; the node taken.
    static int Arrive(GameObject* npc)
    {
        // Only x and z jump to the target. npc_Update then finds the NPC arrived and picks the
        // next node, whose index is the result; the "no node" index 0xFFFF is turned into -1 so
        // that the expectations read as plain numbers.
        npc->pos[0] = npc->area.npc.walkTarget[0];
        npc->pos[2] = npc->area.npc.walkTarget[2];
        npc_Update(npc);
        return npc->area.npc.pathIndex == 0xFFFF ? -1 : npc->area.npc.pathIndex;
    }
};

TEST_F(NpcTest, UnknownKeysGiveTheEndRowAndNoNpc)
{
    // Row 6 is the empty one behind the six named rows. Callers recognise a failed lookup by its
    // null key, not by a null pointer.
    EXPECT_EQ(npc_FindType("NOBODY"), &gTable[6]);
    EXPECT_EQ(npc_FindType("SMITH"), &gTable[0]);
    EXPECT_EQ(npc_FindType(nullptr)->key, nullptr);
    EXPECT_EQ(Create("NOBODY"), nullptr);
    gRegionHandlers[0].GetNpcTable = nullptr;   // then the region's own table
    EXPECT_NE(npc_FindType("SMITH"), &gTable[0]);
}

TEST_F(NpcTest, ANpcComesFromItsRow)
{
    GameObject* a = Create("SMITH");
    GameObject* b = Create("SMITH");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->kind, okd_SPRITE);
    EXPECT_STREQ(a->name, "SMITH");
    EXPECT_EQ(a->typeMask & (otm_TALKER | 0x2000000u), otm_TALKER | 0x2000000u);
    // Serials count up from 0 in order of creation, and npc_Reset starts them again, as the end of
    // this test checks.
    EXPECT_EQ(a->area.npc.serial, 0);
    EXPECT_EQ(b->area.npc.serial, 1);
    EXPECT_EQ(a->area.npc.walkSpeed, 200);
    EXPECT_EQ(a->area.npc.pathIndex, 0xFFFF);
    EXPECT_EQ(a->area.npc.talkState, 0);
    EXPECT_EQ(a->area.npc.mode, 0);
    EXPECT_EQ(a->gravity, 1024);
    EXPECT_EQ(a->pos[1], 4096);   // keeps the placement's height
    EXPECT_EQ(a->area.npc.home[0], 20480);
    EXPECT_EQ(Anim(a), AnimOf("SMITH", "STAND"));
    EXPECT_EQ(a->behave, npc_Update);
    EXPECT_TRUE(a->flagsA & ofa_SHADOW);
    EXPECT_EQ(a->area.npc.composite, 0);
    npc_Reset();
    EXPECT_EQ(Create("SMITH")->area.npc.serial, 0);
}

TEST_F(NpcTest, TheRowsFlagsShapeTheNpc)
{
    GameObject* ghost = Create("GHOST");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->typeMask & (otm_TALKER | otm_MUTE_NPC), otm_MUTE_NPC);
    // The OR of the three channels is zero only if each of them is zero.
    EXPECT_EQ(ghost->colour[0] | ghost->colour[1] | ghost->colour[2], 0);
    EXPECT_EQ(ghost->flagsA & 0x24u, 0x24u);
    EXPECT_FALSE(ghost->flagsA & ofa_GRAVITY);
    EXPECT_EQ(ghost->area.npc.mode, 1);
    EXPECT_EQ(ghost->gravity, 512);
    EXPECT_EQ(ghost->behave, CountBehaviour);
    GameObject* grounded = Create("GROUNDED", 6144, 10240);
    ASSERT_NE(grounded, nullptr);
    // Unlike SMITH, which keeps the height it was placed at, this row's NPC is set down on the
    // terrain under its x and z.
    EXPECT_EQ(grounded->pos[1], obj_GetTerrainHeight(6144, 10240, 1));
    EXPECT_FALSE(grounded->flagsA & ofa_SHADOW);
    EXPECT_EQ(grounded->colour[0], 200);
}

TEST_F(NpcTest, ACompositeEndsItsPartsAtADollarName)
{
    // FIGURE lists LEGS, BODY, HEAD, "$", W_SWORD. The first three become the NPC itself, its body
    // and its head; "$" ends the list, so the sword behind it is never made and item and extra
    // stay null.
    GameObject* npc = Create("FIGURE");
    ASSERT_NE(npc, nullptr);
    const NpcArea& n = npc->area.npc;
    EXPECT_EQ(n.composite, 1);
    EXPECT_EQ(npc->visual.sprite.anim.set, anm_FindSet("LEGS"));
    ASSERT_NE(n.body, nullptr);
    ASSERT_NE(n.head, nullptr);
    EXPECT_EQ(n.item, nullptr);
    EXPECT_EQ(n.extra, nullptr);
    // The parts form a chain: the body hangs on the NPC and the head on the body. Parts have no
    // gravity, contacts or shadow of their own, as they are carried by their parent.
    EXPECT_EQ(n.body->parent, npc);
    EXPECT_EQ(n.head->parent, n.body);
    EXPECT_EQ(n.head->area.creature.attachPoint, 0u);
    EXPECT_TRUE(n.body->flagsB & ofb_ATTACHED);
    EXPECT_FALSE(n.body->flagsA & (ofa_GRAVITY | ofa_CONTACTS | ofa_SHADOW));
    EXPECT_EQ(n.body->range, 0);
    EXPECT_EQ(Anim(n.body), AnimOf("BODY", "BSTAND"));
    EXPECT_EQ(Anim(n.head), AnimOf("HEAD", "LOOK"));
}

TEST_F(NpcTest, AHeldWeaponStartsOnAnEvenFrameInTheRowsTint)
{
    GameObject* npc = Create("KNIGHT");
    ASSERT_NE(npc, nullptr);
    // KNIGHT has no "$", so its fourth and fifth names become the item and the extra part. Head,
    // item and extra take attach points 0, 1 and 2.
    const NpcArea& n = npc->area.npc;
    ASSERT_NE(n.item, nullptr);
    ASSERT_NE(n.extra, nullptr);
    EXPECT_EQ(n.item->parent, n.body);
    EXPECT_EQ(n.item->area.creature.attachPoint, 1u);
    EXPECT_EQ(n.extra->area.creature.attachPoint, 2u);
    EXPECT_EQ(n.item->visual.sprite.anim.frame % 2, 0);
    EXPECT_EQ(n.item->colour[0], 120);
    EXPECT_EQ(n.item->colour[2], 40);
    // The mask picks bits 0x40, 0x20 and 0x4; the first and last must be set and 0x20 clear.
    EXPECT_EQ(n.item->flagsA & 0x64u, 0x44u);
}

TEST_F(NpcTest, WalkingAndStandingPickTheirAnimations)
{
    GameObject* npc = Create("KNIGHT");
    const NpcArea& n = npc->area.npc;
    // npc_UpdateAnim chooses by speed: anything walking gets the walk on legs and body alike, and
    // the extra part, which has no walk slot of its own, shows it through ofa_WALKING.
    npc->speed = 100;
    npc_UpdateAnim(npc);
    EXPECT_EQ(Anim(npc), AnimOf("LEGS", "WALK"));
    EXPECT_EQ(Anim(n.body), AnimOf("BODY", "BWALK"));
    EXPECT_TRUE(n.extra->flagsA & ofa_WALKING);
    npc->speed = 0;
    npc_UpdateAnim(npc);
    EXPECT_EQ(Anim(npc), AnimOf("LEGS", "STAND"));
    EXPECT_EQ(Anim(n.body), AnimOf("BODY", "BSTAND"));
    EXPECT_FALSE(n.extra->flagsA & ofa_WALKING);
    // The speed is still 0 here, so it is mode 100 that turns the stand into the jump.
    npc_SetMode("KNIGHT", 100);
    npc_UpdateAnim(npc);
    EXPECT_EQ(Anim(npc), AnimOf("LEGS", "JUMP"));
    npc_StartTalkAnim("KNIGHT");
    EXPECT_EQ(Anim(npc), AnimOf("LEGS", "TALK"));
    EXPECT_EQ(Anim(n.head), AnimOf("HEAD", "SPEAK"));
}

TEST_F(NpcTest, AStandThatIsTheWalkHoldsTheWalksFirstFrame)
{
    GameObject* npc = Create("STILL");
    // Starts off frame 0, so that the check below proves the frame was reset and not merely left
    // alone.
    npc->visual.sprite.anim.frame = 3;
    npc_SetIdleAnim(npc);
    EXPECT_EQ(Anim(npc), AnimOf("SMITH", "WALK"));
    EXPECT_EQ(npc->visual.sprite.anim.frame, 0);
    EXPECT_FALSE(npc->flagsA & ofa_WALKING);
}

TEST_F(NpcTest, ANodeWithoutAForwardLinkTurnsBack)
{
    // The path is 0, 1, 2 with open ends. At node 2 the forward link is missing, so the NPC takes
    // the backward link to 1 and its direction becomes 0; at node 0 the backward link is missing
    // and it turns forward again.
    Node(0, 100, 100, 1, 0xFFFF);
    Node(1, 140, 100, 2, 0);
    Node(2, 180, 100, 0xFFFF, 1);
    GameObject* npc = Create("SMITH");
    npc->area.npc.pathDirection = 1;
    OnPath(npc, 0);
    EXPECT_EQ(Arrive(npc), 1);
    EXPECT_EQ(npc->speed, 200);
    EXPECT_EQ(Anim(npc), AnimOf("SMITH", "WALK"));
    EXPECT_EQ(Arrive(npc), 2);
    EXPECT_EQ(Arrive(npc), 1);   // no forward link at node 2: back along its second
    EXPECT_EQ(npc->area.npc.pathDirection, 0u);
    EXPECT_EQ(Arrive(npc), 0);
    EXPECT_EQ(Arrive(npc), 1);   // and forward again at the other end
    EXPECT_EQ(npc->area.npc.walkTarget[0], 140 * 64);
}

TEST_F(NpcTest, ADeadEndStopsTheWalk)
{
    Node(0, 100, 100, 1, 0xFFFF);
    Node(1, 140, 100, 2, 0);
    // With both links missing there is nowhere to turn back to: the node pointer is dropped, the
    // index becomes 0xFFFF and the NPC stands.
    Node(2, 180, 100, 0xFFFF, 0xFFFF);
    GameObject* npc = Create("SMITH");
    npc->area.npc.pathDirection = 1;
    OnPath(npc, 0);
    EXPECT_EQ(Arrive(npc), 1);
    EXPECT_EQ(Arrive(npc), 2);
    EXPECT_EQ(Arrive(npc), -1);
    EXPECT_EQ(npc->area.npc.pathNode, nullptr);
    EXPECT_EQ(npc->speed, 0);
    EXPECT_EQ(Anim(npc), AnimOf("SMITH", "STAND"));
    npc_Update(npc);   // stays standing at the end
    EXPECT_EQ(npc->speed, 0);
}

// The level has four nodes, so 3 is the last valid link and 4 the first invalid one. An invalid
// forward link falls back to the backward one, as 9 with 0 leads to node 0; if both are invalid
// the walk ends.
TEST_F(NpcTest, LinksBeyondTheLevelsNodesCountAsMissing)
{
    struct Case {
        u16 forward, backward;
        int next;
    } cases[] = { { 9, 0, 0 }, { 4, 0xFFFF, -1 }, { 0xFFFE, 60000, -1 }, { 3, 4, 3 } };
    for (const Case& c : cases) {
        Node(0, 100, 100, 1, 0xFFFF);
        Node(1, 140, 100, c.forward, c.backward);
        Node(3, 200, 100, 0xFFFF, 1);
        GameObject* npc = Create("SMITH");
        npc->area.npc.pathDirection = 1;
        OnPath(npc, 1);
        EXPECT_EQ(Arrive(npc), c.next) << c.forward << " " << c.backward;
    }
    // A node pointer outside the level's nodes is dropped, not followed.
    GameObject* npc = Create("SMITH");
    // The index 0 beside it is valid, so it is the pointer itself that has to be checked against
    // the level's nodes.
    Waypoint stray = {};
    npc->area.npc.pathNode = &stray;
    npc->area.npc.pathIndex = 0;
    EXPECT_EQ(Arrive(npc), -1);
    EXPECT_EQ(npc->area.npc.pathNode, nullptr);
}

TEST_F(NpcTest, AFlyingNpcClimbsAlongItsLeg)
{
    Node(0, 100, 100, 1, 0xFFFF);
    Node(1, 100, 200, 0xFFFF, 0);
    nodes[1].y = 64;   // 4096 up
    GameObject* npc = Create("SMITH");
    NpcArea& n = npc->area.npc;
    npc->pos[0] = 100 * 64, npc->pos[1] = 0, npc->pos[2] = 100 * 64;
    // A flying leg runs from home to walkTarget, and the height is interpolated between the two by
    // the distance covered. At z = 150 x 64, half of the way from 100 to 200, that gives 4096 / 2
    // = 2048.
    n.home[0] = npc->pos[0], n.home[1] = 0, n.home[2] = npc->pos[2];
    n.pathNode = &nodes[1];
    n.pathIndex = 1;
    n.walkTarget[0] = 100 * 64, n.walkTarget[1] = 4096, n.walkTarget[2] = 200 * 64;
    npc->pos[2] = 150 * 64;   // half way
    EXPECT_EQ(npc_FlyPath(npc), 0);
    EXPECT_NEAR(npc->pos[1], 2048, 64);
    EXPECT_FALSE(npc->flagsA & ofa_GROUND);
    npc->pos[2] = 200 * 64;
    EXPECT_EQ(npc_FlyPath(npc), 1);   // turns back at node 1
    EXPECT_EQ(n.pathIndex, 0);
    // On arrival the present position becomes the start of the next leg. If home stayed at the old
    // start, the height on the way back would be measured along the wrong leg.
    EXPECT_EQ(n.home[1], npc->pos[1]);
    EXPECT_EQ(n.home[2], 200 * 64);
    EXPECT_EQ(n.walkTarget[1], 0);
}

TEST_F(NpcTest, WalkingToATargetArrivesWithin1400)
{
    GameObject* npc = Create("SMITH");
    // The target lies 5000 away along +x, well outside the 1400 that count as arrived. Headings
    // run to 4096 for a full turn with 0 facing -z, so +x is 1024.
    const i32 far[3] = { 20480 + 5000, 0, 20480 };
    npc_SetWalkTarget("SMITH", far);
    EXPECT_EQ(npc_WalkToTarget(npc), 0);
    EXPECT_EQ(npc->speed, 200);
    EXPECT_EQ(npc->yaw, 1024);
    npc->flagsA |= ofa_TOUCHING;
    EXPECT_EQ(npc_WalkToTarget(npc), 0);
    EXPECT_EQ(npc->speed, 0);   // the hero stands in the way
    npc->pos[0] = far[0] - 1000;
    EXPECT_EQ(npc_WalkToTarget(npc), 1);
}

TEST_F(NpcTest, TheScriptedWalkerStopsWithin640)
{
    GameObject* npc = Create("FIGURE");
    // Set beforehand so that the check after arrival shows npc_StepWalkTo clearing it.
    npc->flagsB |= 0x1;
    // A scripted walk has to take the NPC off its path, or the path's own targets would compete
    // with the script's point.
    OnPath(npc, 0);
    const i32 point[3] = { 20480, 0, 20480 + 4096 };
    npc_WalkTo(npc, point);
    EXPECT_EQ(npc->area.npc.pathNode, nullptr);
    EXPECT_EQ(npc->speed, 150);
    EXPECT_EQ(Anim(npc), AnimOf("LEGS", "WALK"));
    EXPECT_EQ(npc_StepWalkTo(npc), 0);
    // 700 is just outside the stopping distance of 640 and 600 just inside, so the pair brackets
    // the limit.
    npc->pos[2] = point[2] - 700;
    EXPECT_EQ(npc_StepWalkTo(npc), 0);
    npc->pos[2] = point[2] - 600;
    EXPECT_EQ(npc_StepWalkTo(npc), 1);
    EXPECT_EQ(npc->speed, 0);
    EXPECT_FALSE(npc->flagsB & 0x1);
    EXPECT_EQ(Anim(npc), AnimOf("LEGS", "STAND"));
    EXPECT_EQ(Anim(npc->area.npc.body), AnimOf("BODY", "BSTAND"));
    // Headings wrap at 4096, so 5096 is the same as 1000. The loop relies on npc_StepTurn
    // returning 0 once the heading is reached exactly.
    npc_SetTurnTarget(npc, 4096 + 1000);
    npc->yaw = 0;
    while (npc_StepTurn(npc)) {}
    EXPECT_EQ(npc->yaw, 1000);
}

TEST_F(NpcTest, ASecondTalkPoseReplacesTheFirstMarker)
{
    GameObject* npc = Create("SMITH");
    hero->pos[0] = 20480 + 8192, hero->pos[2] = 20480;
    // This heading is saved by the first pose. The second pose saves 1024 in its place, so ending
    // the talk gives 1024 and not 77.
    npc->yaw = 77;
    npc_BeginTalk("SMITH", nullptr);
    GameObject* first = gTalkMarker;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, okd_MARKER);
    EXPECT_EQ(first->colour[2], 255);
    EXPECT_EQ(first->scale[1], 0);
    EXPECT_EQ(gTalkPartner, npc);
    EXPECT_EQ(npc->area.npc.talkState, 1);
    EXPECT_EQ(npc->yaw, 1024);   // turned to the hero
    EXPECT_EQ(Anim(npc), AnimOf("SMITH", "TALK"));

    // "NONE" means no partner at all, whereas a null name means the hero. The earlier marker must
    // be removed here, since gTalkMarker can hold just one and the old object would otherwise be
    // left behind.
    npc_BeginTalk("SMITH", "NONE");
    GameObject* second = gTalkMarker;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->flagsA & ofa_REMOVED);
    EXPECT_EQ(npc->yaw, 1024);   // no partner: keeps its heading

    npc->pos[0] += 500;
    npc_Update(npc);
    EXPECT_EQ(second->pos[0], npc->pos[0]);   // the marker follows its NPC
    npc_EndTalk("SMITH");
    EXPECT_TRUE(second->flagsA & ofa_REMOVED);
    EXPECT_EQ(gTalkMarker, nullptr);
    EXPECT_EQ(gTalkPartner, nullptr);
    EXPECT_EQ(npc->area.npc.talkState, 0);
    EXPECT_EQ(npc->yaw, 1024);   // the heading saved by the second pose
}

TEST_F(NpcTest, TalkPosesOfUnknownNamesDoNothing)
{
    GameObject* npc = Create("SMITH");
    npc->yaw = 300;
    npc_BeginTalk("NOBODY", nullptr);
    npc_BeginTalk(nullptr, nullptr);
    EXPECT_EQ(gTalkMarker, nullptr);
    npc_BeginTalk("SMITH", "NOBODY");   // an unknown partner is the hero
    // The expected heading is worked out from wherever the fixture put the hero, so this test does
    // not depend on that place.
    EXPECT_EQ(npc->yaw, u16(ai_GetHeading(npc->pos, hero->pos)));
    GameObject* marker = gTalkMarker;
    npc_EndTalk("NOBODY");
    EXPECT_EQ(gTalkMarker, marker);
    EXPECT_FALSE(marker->flagsA & ofa_REMOVED);
}

TEST_F(NpcTest, ASpecialAnimationForEverKeepsThroughWalkingAndStanding)
{
    GameObject* npc = Create("SMITH");
    const int jump = AnimOf("SMITH", "JUMP");
    // A duration of -2 never runs out. While talkState is 255, walking, stopping and
    // npc_UpdateAnim leave the animation as it is; only npc_ResetAnims ends it here.
    npc_PlaySpecialAnim("SMITH", -2);
    EXPECT_EQ(Anim(npc), jump);
    EXPECT_EQ(npc->area.npc.talkState, 255);
    const i32 point[3] = { 0, 0, 0 };
    npc_WalkTo(npc, point);
    EXPECT_EQ(Anim(npc), jump);
    npc_StopWalk(npc);
    EXPECT_EQ(Anim(npc), jump);
    npc_UpdateAnim(npc);
    EXPECT_EQ(Anim(npc), jump);
    npc_ResetAnims("SMITH");
    EXPECT_EQ(Anim(npc), AnimOf("SMITH", "STAND"));
    EXPECT_EQ(npc->area.npc.talkState, 0);
}

TEST_F(NpcTest, ATimedSpecialAnimationEndsOnlyOnItsOwnNpc)
{
    GameObject* npc = Create("FIGURE");
    npc_PlaySpecialAnim("FIGURE", 100);
    EXPECT_EQ(Anim(npc), AnimOf("LEGS", "JUMP"));
    EXPECT_EQ(Anim(npc->area.npc.body), AnimOf("BODY", "BJUMP"));
    // The time has not run out after three frames and has after five, when the stand returns on
    // the legs and the body alike.
    Frames(3);
    EXPECT_EQ(npc->area.npc.talkState, 255);
    Frames(2);
    EXPECT_EQ(npc->area.npc.talkState, 0);
    EXPECT_EQ(Anim(npc), AnimOf("LEGS", "STAND"));
    EXPECT_EQ(Anim(npc->area.npc.body), AnimOf("BODY", "BSTAND"));

    // Removed before its time: the step finds no NPC and touches nothing.
    npc_PlaySpecialAnim("FIGURE", 100);
    npc->flagsA |= ofa_REMOVED;
    Frames(6);
    EXPECT_EQ(npc->area.npc.talkState, 255);
    // A record taken by another NPC is not the one the step was for.
    npc->flagsA &= ~ofa_REMOVED;
    npc_PlaySpecialAnim("FIGURE", 100);
    // The pending step remembers which NPC it was started for. With another serial in the same
    // record it no longer matches, so talkState stays at 255.
    npc->area.npc.serial = 7;
    Frames(6);
    EXPECT_EQ(npc->area.npc.talkState, 255);
}

TEST_F(NpcTest, AFadeOf128StepsEndsAfterThe128th)
{
    GameObject* npc = Create("SMITH");
    npc->colour[0] = 128, npc->colour[1] = 0, npc->colour[2] = 255;
    // Each channel moves one unit per step towards 128. After 127 steps 0 has reached 127 and 255
    // has reached 128, while the channel that began at 128 stays put; the farthest one needs the
    // 128th step.
    npc_FadeColour("SMITH", 10, 128, nullptr);
    Frames(128);   // the first frame only starts the delay: 127 steps
    EXPECT_EQ(npc->colour[1], 127);
    EXPECT_EQ(npc->colour[2], 128);
    Frames(1);
    EXPECT_EQ(npc->colour[1], 128);
    // The last step must also free its delayed call, so no routine may be left in the table.
    for (const DelayedCall& c : gDelayedCalls) EXPECT_EQ(c.routine, nullptr);
    npc_FadeColour(nullptr, 10, 0, npc);   // by object
    Frames(2);
    EXPECT_EQ(npc->colour[0], 127);
}

TEST_F(NpcTest, NamedOperationsLeaveUnknownNamesAlone)
{
    GameObject* npc = Create("SMITH");
    // The mode is kept in a byte, so 0x1234 comes back as 0x34.
    npc_SetMode("SMITH", 0x1234);
    EXPECT_EQ(npc_GetMode("SMITH"), 0x34);
    EXPECT_EQ(npc_GetMode("NOBODY"), 0);
    npc_SetMode("NOBODY", 5);
    u8 record[NPC_STATE_SIZE] = { 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 };
    npc_SaveState("NOBODY", record);
    EXPECT_EQ(record[0], 9);
    // The record stores x in units of 256, low byte first: 70000 >> 8 = 273, kept as 17 and 1.
    // Loading gives 273 x 256 = 69888, so up to 255 units are lost.
    npc->pos[0] = 70000;
    npc_SaveState("SMITH", record);
    EXPECT_EQ(record[0] | record[1] << 8, 273);
    const i32 at[3] = { 1, 2, 3 };
    npc_SetPosition("SMITH", at);
    EXPECT_EQ(npc->pos[1], 2);
    npc_LoadState("SMITH", record);
    EXPECT_EQ(npc->pos[0], 273 << 8);
    // The height set by npc_SetPosition survives the load, although the NPC stood at 4096 when it
    // was saved: loading does not touch the height.
    EXPECT_EQ(npc->pos[1], 2);
    npc_SetPosition(nullptr, at);   // the hero
    EXPECT_EQ(hero->pos[2], 3);
}

TEST_F(NpcTest, SightNeedsTheHeroInFrontAndInRange)
{
    GameObject* npc = Create("SMITH");
    hero->flagsA |= ofa_ACTIVE;
    hero->radius = 200;
    // The hero stands 4096 away along +x, inside the range of 10240 and outside that of 2048.
    // Heading 3072 is half a turn from 1024, which puts him behind the NPC.
    hero->pos[0] = npc->pos[0] + 4096, hero->pos[1] = npc->pos[1], hero->pos[2] = npc->pos[2];
    npc->yaw = 1024;   // facing +x
    EXPECT_EQ(npc_CanSeeHero(npc, 512, 10240), 1);
    EXPECT_EQ(npc_CanSeeHero(npc, 512, 2048), 0);
    npc->yaw = 3072;
    EXPECT_EQ(npc_CanSeeHero(npc, 512, 10240), 0);
}

// The phase runs over 8192: up to 4096 in the first half and back to 0 in the second. With a bias
// of 3072 the curve is so steep at first that phase 4095 already gives the full 4096.
TEST(NpcMathsTest, WobbleRisesOverOneCellAndFallsOverTheNext)
{
    struct Case {
        int phase, bias, value;
    } cases[] = { { 0, 0, 0 }, { 2048, 0, 2048 }, { 4096, 0, 4096 }, { 8192, 0, 0 }, { 4095, 3072, 4096 } };
    for (const Case& c : cases) EXPECT_EQ(npc_GetWobble(c.phase, c.bias, 0), c.value) << c.phase;
    // For each bias the rise must never step down, the fall must mirror it (phase t equals 8192 -
    // t), and the third argument must make no difference. Starting last at -1 lets the first value
    // be 0.
    for (int bias : { -3000, 0, 2000, 3072 }) {
        int last = -1;
        for (int t = 0; t <= 4096; t += 256) {
            int v = npc_GetWobble(t, bias, 99);
            EXPECT_GE(v, last);
            EXPECT_EQ(v, npc_GetWobble(8192 - t, bias, 0));
            EXPECT_EQ(v, npc_GetWobble(t, bias, 12345));
            last = v;
        }
    }
    // A positive bias lifts the early part of the rise and a negative one lowers it.
    EXPECT_GT(npc_GetWobble(1024, 2000, 0), npc_GetWobble(1024, 0, 0));
    EXPECT_LT(npc_GetWobble(1024, -2000, 0), npc_GetWobble(1024, 0, 0));
    // Biases far out of range must still give values from 0 to 4096.
    for (int bias : { -100000, 4096, 100000 })
        for (int t = 0; t < 8192; t += 64) {
            int v = npc_GetWobble(t, bias, 0);
            EXPECT_TRUE(v >= 0 && v <= 4096) << bias << " " << t;
        }
}

TEST(NpcMathsTest, RandomHeadingsStayInTheirWindow)
{
    // The window is half open: 100 with a spread of 50 gives 50 to 149. For 10 with a spread of 20
    // it reaches below zero and wraps, giving 4086 to 4095 or 0 to 29. The draws are random, hence
    // the repeats.
    for (int i = 0; i < 200; i++) {
        int h = npc_GetRandomHeading(100, 50);
        EXPECT_GE(h, 50);
        EXPECT_LT(h, 150);
        int w = npc_GetRandomHeading(10, 20);
        EXPECT_TRUE(w >= 4086 || w < 30);
    }
    EXPECT_EQ(npc_GetRandomHeading(5000, 0), 5000 & 4095);
}

// A map left with an NPC half way along its path, stored, saved and loaded, and entered again.
TEST_F(NpcTest, AWalkingNpcComesBackOnItsPath)
{
    Node(0, 100, 100, 1, 0xFFFF);
    Node(1, 140, 100, 2, 0);
    Node(2, 180, 100, 0xFFFF, 1);
    MapEntry entry = {};
    entry.keptSlot = 2;
    gCurrentMapEntry = &entry;
    std::memset(gGameState, 0, sizeof *gGameState);
    gGameMode = mode_PLAY;
    trg_ClearKeptMaps();

    // Builds the map as on entry. Both calls create the same NPCs in the same order after
    // npc_Reset, so the walker has serial 1 each time; its new name sets it apart from the other
    // SMITH.
    auto spawn = [&]() {
        obj_ResetAll();
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
        npc_Reset();
        Create("SMITH", 0, 0);   // serial 0, standing
        GameObject* walker = Create("SMITH", 100 * 64, 100 * 64);
        walker->name = "WALKER";
        walker->area.npc.pathDirection = 1;
        OnPath(walker, 0);
        return walker;
    };
    GameObject* npc = spawn();
    trg_RestoreKeptMap();   // the first visit
    EXPECT_EQ(Arrive(npc), 1);
    EXPECT_EQ(Arrive(npc), 2);
    // After two arrivals the NPC is at node 1, x = 140 x 64 = 8960, with node 2 as its target. The
    // step takes it to 9984, between the two nodes.
    npc->pos[0] += 1024;   // on its way from node 1 to node 2
    npc->yaw = 1111;
    trg_StoreKeptMap();

    std::vector<u8> file(GAME_STATE_SIZE);
    gst_Encode(gGameState, file.data());
    // Wiping the state between encoding and decoding makes sure that whatever is restored came
    // through the file's bytes.
    std::memset(gGameState, 0, sizeof *gGameState);
    gst_Decode(file.data(), gGameState);

    npc = spawn();
    // The flag is set just for the restoring call, which is what sets this visit apart from the
    // first one. The fresh walker starts at node 0, so node 2 below can only come from the stored
    // state.
    gGameMode |= mode_RESTORE;
    trg_RestoreKeptMap();
    gGameMode = mode_PLAY;
    const NpcArea& n = npc->area.npc;
    EXPECT_EQ(npc->pos[0], ((140 * 64 + 1024) >> 8) << 8);
    EXPECT_EQ(npc->yaw, 1111);
    EXPECT_EQ(n.pathIndex, 2);
    // The pointer has to be found again from the stored index, and the target from that node: 180
    // x 64 = 11520.
    EXPECT_EQ(n.pathNode, &nodes[2]);
    EXPECT_EQ(n.pathDirection, 1u);
    EXPECT_EQ(n.walkTarget[0], 180 * 64);
    EXPECT_EQ(npc->speed, 200);
    EXPECT_EQ(Arrive(npc), 1);   // and walks on, back from the end of the path
    // The entry is a local variable, so the global pointer to it must be cleared before the test
    // returns.
    gCurrentMapEntry = nullptr;
    std::memset(gGameState, 0, sizeof *gGameState);
}

}   // namespace
