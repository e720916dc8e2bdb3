// The volcano's object and NPC rows and their small hooks: what each row spawns, the engine's
// doors, platforms, levers, torch and trap with the volcano's settings, the paper, Talis and the
// Old One.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/units.h"
#include "regions/volcano/volcano.h"
#include "shell/datafile.h"
#include "tests/regions/volcano_script_fixture.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/npc.h"
#include "world/objtype.h"
#include "world/script.h"

namespace {

// Loads the region afresh before each test, so objects spawned or box slots filled by one test are
// set up again for the next. The people's tests below derive from it and share the same start.
class VolcanoObjectsTest : public volcano_script::VolcanoScriptTest {
protected:
    void SetUp() override { Load(2, {}, {}); }
    // Spawns by table key at a fixed spot. Only the heading varies, since the door's settings
    // depend on it; the result is null when no row has the key, so callers check it before use.
    static GameObject* Spawn(const char* key, u16 heading = 0)
    {
        const i32 pos[3] = { 4096, 1024, 4096 };
        const u16 rot[3] = { 1024, heading, 0 };
        return obj_Spawn(key, pos, rot);
    }
};

TEST_F(VolcanoObjectsTest, TheTableHoldsItsRowsAndOnlyThem)
{
    const ObjectType* rows = vlc_GetObjectTable();
    // The table has no stored length: it ends at the row whose key is null, and this count relies
    // on that row being there. Adding or removing a row means changing the 51 below.
    int n = 0;
    while (rows[n].key) n++;
    EXPECT_EQ(n, 51);
    EXPECT_EQ(Spawn("NO_SUCH_THING"), nullptr);
    // These rows carry no init hook, so spawning one runs no set-up of the volcano's own.
    for (const char* bare : { "VS_WAAGE", "VS_GOLDA", "VS_GOLDD", "VSD_GEAR", "VSD_GEAR2", "V_FLIPPER3" })
        for (int i = 0; i < n; i++)
            if (!std::strcmp(rows[i].key, bare)) {
                EXPECT_EQ(rows[i].init, nullptr) << bare;
            }
    // The gamble balls sound like quest items but are not items.
    for (const char* ball : { "Q_BALLBLUE", "Q_BALLRED" }) {
        const ObjectType* row = obj_FindType(ball);
        // The key is tested, not the row pointer, because a null key is what marks the table's
        // end. It is an ASSERT since the next checks read the row.
        ASSERT_NE(row->key, nullptr);
        EXPECT_STREQ(row->pickupSound, "QUEST");
        EXPECT_EQ(row->typeMask & otm_ITEM, 0u);
    }
    GameObject* bucket = Spawn("Q_EIMER");
    ASSERT_NE(bucket, nullptr);
    // The counterpart to the balls: a real quest item has the item bit, and without a name of its
    // own it is called by its key.
    EXPECT_TRUE(bucket->typeMask & otm_ITEM);
    EXPECT_STREQ(bucket->name, "Q_EIMER");
}

TEST_F(VolcanoObjectsTest, TheFlipperStopsBoxTurnsOnlyWhenItWasMade)
{
    GameObject* stop = Spawn("V_FLIPPER4");
    ASSERT_NE(stop, nullptr);
    const BoxCollider* box = BoxOf(stop);
    ASSERT_NE(box, nullptr);
    // 65024 is 65536 - 512, so the box is turned by -512 held in 16 bits: an eighth of a 4096-step
    // turn backwards.
    EXPECT_EQ(box->headingOffset, 65024);
    EXPECT_EQ(box->min[2], -2662);
    EXPECT_EQ(box->max[1], 3072);
    // Every slot taken: no box and nothing written.
    GameObject* filler = obj_Create(okd_LOGIC);
    const i32 lo[3] = {}, hi[3] = { 1, 1, 1 };
    // Uses up the box slots until col_AddBox refuses. The filler owns these boxes, so
    // BoxOf(second) below cannot find one of them by mistake.
    while (col_AddBox(filler, lo, hi)) {}
    GameObject* second = Spawn("V_FLIPPER4");
    // A full box table must not stop the spawn itself: the flipper still appears, only without its
    // box.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(BoxOf(second), nullptr);
}

TEST_F(VolcanoObjectsTest, TheEnginesObjectsTakeTheVolcanosSettings)
{
    GameObject* door = Spawn("VSD_DOOR", 1024);
    ASSERT_NE(door, nullptr);
    // The slide runs a quarter turn off the heading: 1024 + 1024 = 2048, half a turn, where the
    // sine is 0 and the negated cosine is 4096.
    EXPECT_EQ(door->area.door.vector[0], ang_Sin(2048));
    EXPECT_EQ(door->area.door.vector[2], -ang_Cos(2048)) << "a whole 4096 sideways";

    GameObject* stone = Spawn("V_PLATFORM");
    ASSERT_NE(stone, nullptr);
    const PlatformArea& p = stone->area.platform;
    EXPECT_EQ(p.fromPoint, 0);
    EXPECT_EQ(p.toPoint, 1);
    EXPECT_EQ(p.topSpeed, 80);
    // Compared as a whole, not as one bit, so a platform that also started with prf_RUNNING would
    // fail.
    EXPECT_EQ(p.runFlags, prf_WAITHERO) << "stands until a script starts it";
    GameObject* dungeon = Spawn("VSD_PLATFORM");
    ASSERT_NE(dungeon, nullptr);
    EXPECT_EQ(dungeon->area.platform.topSpeed, 128);
    EXPECT_EQ(dungeon->area.platform.runFlags, prf_WAITHERO);

    GameObject* lever = Spawn("VSD_LEVER");
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(lever->area.sw.motion, smo_ROTATE);
    // The lever turns about the second axis only: 400 of 4096 steps, roughly 35 degrees.
    EXPECT_EQ(lever->area.sw.rotation[1], 400);
    EXPECT_EQ(lever->area.sw.rotation[0], 0);

    GameObject* torch = Spawn("S_MAGTORCH");
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->area.torch.element, 2);
    GameObject* floor = Spawn("V_FRAGILE");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->area.trap.displacement[1], -18432);

    GameObject* ball = Spawn("V_KUGEL");
    ASSERT_NE(ball, nullptr);
    // The three bits are tested together, so any one of them left set fails. The light mode below
    // is compared with its full mask, which demands all of its bits.
    EXPECT_EQ(ball->flagsA & (ofa_GROUND | ofa_CONTACTS | ofa_TERRAIN), 0u);
    EXPECT_EQ(ball->flagsA & ofa_LIGHTMODE, ofa_LIGHTMODE);
    EXPECT_EQ(vlc_BallArea(ball)->direction, 0);

    GameObject* magnet = Spawn("VS_MAGNET");
    ASSERT_NE(magnet, nullptr);
    EXPECT_EQ(magnet->behave, vlc_MagnetIdle);
}

TEST_F(VolcanoObjectsTest, TakingThePaperShowsItsTextThenTheHerosRemark)
{
    GameObject* paper = Spawn("Q_DOKU");
    ASSERT_NE(paper, nullptr);
    // Calls the row's event hook directly, without a hero picking the paper up. The object is only
    // flagged as removed, so it can still be read afterwards.
    paper->objectType->event(paper);
    EXPECT_TRUE(paper->flagsA & ofa_REMOVED);
    ASSERT_EQ(gConversationQueue.count, 2);
    EXPECT_STREQ(gConversationQueue.entries[gConversationQueue.read].key, "!PAPER_EVIDENCE");
    // The queue is a ring, so the second entry is found from the read position and wraps round at
    // the end of the array.
    EXPECT_STREQ(gConversationQueue.entries[(gConversationQueue.read + 1) % CONVERSATION_RING].key, "QH_NOWAY");
}

// Talis's and the Old One's modes, read with the NPC's own animations standing for names.
class VolcanoPeopleTest : public VolcanoObjectsTest {
protected:
    static GameObject* Person(const char* key)
    {
        const i32 pos[3] = { 4096, 1024, 4096 };
        return npc_Create(key, pos, nullptr);
    }
};

TEST_F(VolcanoPeopleTest, TalisTakesEachModeOnceAndKeepsItsAnimations)
{
    GameObject* talis = Person("TALIS_VU");
    ASSERT_NE(talis, nullptr);
    EXPECT_EQ(talis->behave, vlc_UpdateTalis);
    NpcArea& n = talis->area.npc;
    // Without a sprite set no name is found: every slot becomes "none" for mode 1.
    n.mode = 1;
    vlc_UpdateTalis(talis);
    EXPECT_EQ(n.mode, 0);
    for (int slot : { ani_STAND, ani_WALK, ani_TALK }) EXPECT_EQ(n.animIndex[slot], 255) << slot;
    // The slots are filled by hand because no sprite set is loaded. Mode 2 must leave them at 7,
    // where mode 1 wrote 255.
    n.animIndex[ani_STAND] = 7, n.animIndex[ani_TALK] = 7;
    n.mode = 2;
    vlc_UpdateTalis(talis);
    EXPECT_EQ(n.animIndex[ani_STAND], 7) << "still bound";
    EXPECT_EQ(n.animIndex[ani_TALK], 7);
    EXPECT_EQ(n.mode, 0);
}

TEST_F(VolcanoPeopleTest, TheOldOnesCastHoldsOnItsFrameAndTalkKeepsThatSpeed)
{
    GameObject* old = Person("OLDONE_VU");
    ASSERT_NE(old, nullptr);
    NpcArea& n = old->area.npc;
    SpriteAnimState& a = old->visual.sprite.anim;
    const struct {
        u8 mode;
        i8 frame;
        i16 speed;
        bool walking;
    } steps[] = { { 1, 1, 24, true }, { 1, 3, 0, false }, { 3, 3, 0, false }, { 2, 2, 0, false }, { 2, 1, 24, true } };
    for (const auto& s : steps) {
        // Mode and frame are set for each row but the speed is not, so what the previous row left
        // is part of the test.
        n.mode = s.mode;
        a.frame = s.frame;
        vlc_UpdateOldOne(old);
        EXPECT_EQ(a.speed, s.speed) << int(s.mode) << " " << int(s.frame);
        EXPECT_EQ((old->flagsA & ofa_WALKING) != 0, s.walking) << int(s.mode) << " " << int(s.frame);
        // Unlike Talis, whose mode drops to 0 once taken, the Old One needs his on every update to
        // know which frame to hold.
        EXPECT_EQ(n.mode, s.mode) << "he keeps his mode";
    }
}

TEST_F(VolcanoPeopleTest, OnlyTheVillageWomenAreTinted)
{
    GameObject* woman = Person("V_SHACHWOMAN2");
    ASSERT_NE(woman, nullptr);
    EXPECT_EQ(woman->colour[0], 120);
    EXPECT_EQ(woman->colour[1], 80);
    EXPECT_EQ(woman->colour[2], 60);
    GameObject* man = Person("V_SHACHMAN1");
    ASSERT_NE(man, nullptr);
    // One differing channel is enough to show that the man did not get the women's tint.
    EXPECT_NE(man->colour[0], 120);
}

}   // namespace
