// The forest's NPC table and behaviours: the little fairies' rest and roam, the ladybugs' signs and
// beetle sounds, Tollemchen's modes, and the bee caught only with the bee glass.
#include <cstring>

#include "foundation/memory.h"
#include "render/anim.h"
#include "tests/regions/forest_fixture.h"
#include "ui/items.h"
#include "world/npc.h"
#include "world/timer.h"

namespace {

using namespace forest_fixture;

// One pointer walks the table in step with the expected rows, so a missing, extra or swapped row
// shows as a key mismatch at its place.
TEST(ForestNpcTableTest, HoldsItsThirtyFourRowsInOrderAndEnds)
{
    struct Case {
        const char* key;
        const char* model;
        void (*behave)(GameObject*);
        const char* first;   // the list's first name
        u16 speed;
        u8 flagsA, flagsB;
    } cases[] = {
        { "F_SHACH1", "*L_SHACHD", nullptr, "WALK", 48, 0, 0 },
        { "F_SHACH2", "*L_SHACHD", nullptr, "WALK", 48, 0, 0 },
        { "F_DRUIDESS", "DRUIDESS", nullptr, "TALK", 48, 0, 0 },
        { "F_LITTLEFAIRY2", "*LITTLEFAIRY_GREEN", frs_UpdateLittleFairy, "FLY", 100, 0xC2, 0 },
        { "F_LITTLEFAIRY", "*LITTLEFAIRY", frs_UpdateLittleFairy, "FLY", 100, 0xC2, 0 },
        { "F_LPRINCESS", "LITTLEPRINCESS", frs_UpdateLittleFairy, "FLY", 100, 0xC2, 0 },
        { "F_FAIRY1", "*L_FAIRYA", frs_UpdateFairy, "WALK", 64, 0, 0 },
        { "F_FAIRY2", "*L_FAIRYB", frs_UpdateFairy, "WALK", 64, 0, 0 },
        { "F_FAIRY3", "*L_FAIRYC", frs_UpdateFairy, "WALK", 64, 0, 0 },
        { "F_FAIRY4", "*L_FAIRYA", frs_UpdateFairy, "WALK", 64, 0, 0 },
        { "F_FAIRY5", "*L_FAIRYC", frs_UpdateFairy, "WALK", 64, 0, 0 },
        { "F_GUARD", "*FAIRY_GUARD", nullptr, "STAND", 48, 0, 0 },
        { "F_IMKERIN", "*FAIRY_IMKERIN", nullptr, "FLY", 48, 0, 0 },
        { "F_ERZMAGUS", "FAIRY_ERZMAGUS", nullptr, "STAND", 48, 0, 0 },
        { "F_PRINCESS", "*FAIRY_PRINCESS", nullptr, "FLY", 48, 0, 0 },
        { "F_AMME", "*FAIRY_AMME", nullptr, "STAND", 48, 0, 0 },
        { "F_ALCHEMISTIN", "*FAIRY_ALCHEMISTIN", nullptr, "STAND", 48, 0, 0 },
        { "F_DORFMEISTERIN", "*FAIRY_DORFMEISTERIN", nullptr, "FLY", 48, 0, 0 },
        { "F_SCHNITZERIN", "*FAIRY_SCHNITZERIN", nullptr, "STAND", 48, 0, 0 },
        { "F_RACEBUNNY", "*FAIRY_RACEBUNNY", frs_UpdateRaceBunny, "TALK", 48, 0, 0 },
        { "F_LADYBUG_R", "LADYBUGRED", frs_UpdateLadybug, "FLY", 48, 0x80, 0x01 },
        { "F_LADYBUG_G", "LADYBUGGREEN", frs_UpdateLadybug, "FLY", 48, 0x80, 0x01 },
        { "F_LADYBUG_Y", "LADYBUGYELLOW", frs_UpdateLadybug, "FLY", 48, 0x80, 0x01 },
        { "F_BRIDGETROLL", "BRIDGETROLL", nullptr, "STAND", 48, 0, 0x01 },
        { "F_TOLLEMCHEN", "TOLLEMCHEN", frs_UpdateTollemchen, "JUMP", 48, 0, 0 },
        { "F_SUMMERMIST", "*FAIRY_SUMMER_MISTRESS", nullptr, "STAND", 48, 0, 0x80 },
        { "F_SPRINGMIST", "*FAIRY_SPRING_MISTRESS", nullptr, "STAND", 48, 0, 0x40 },
        { "F_WINTERMIST", "*FAIRY_WINTER_MISTRESS", nullptr, "STAND", 48, 0, 0x10 },
        { "F_AUTUMNMIST", "*FAIRY_AUTUMN_MISTRESS", nullptr, "STAND", 48, 0, 0x20 },
        { "F_BEE", "BEE", frs_UpdateBee, "FLY", 160, 0x90, 0x02 },
        { "F_KOBOLDCHEF2", "KOBOLD_CHEF", nullptr, "WALK", 48, 0x20, 0 },
        { "F_AMB_BUGA", "*FT_BUGA", frs_UpdateAmbientBugA, "FLY", 170, 0x80, 0x02 },
        { "F_AMB_BUGB", "*FT_BUGB", frs_UpdateAmbientBugB, "FLY", 140, 0x80, 0x02 },
        { "F_AMB_BUGC", "FT_BUGC", frs_UpdateAmbientBugC, "FLY", 200, 0x80, 0x02 },
    };
    const NpcType* row = frs_GetNpcTable();
    for (const Case& c : cases) {
        // A null key marks the table's end, so the test has to stop here; going on would step the
        // pointer past it.
        ASSERT_NE(row->key, nullptr) << c.key;
        EXPECT_STREQ(row->key, c.key);
        EXPECT_STREQ(row->model, c.model) << c.key;
        // A composite's names end with an empty one.
        if (c.model[0] == '*') {
            // The byte after the first terminator must be zero too. "*LITTLEFAIRY" has 12
            // characters, so its terminator is at index 12 and this reads index 13. A plain name
            // promises no such second byte, hence the check for the star.
            EXPECT_EQ(row->model[std::strlen(row->model) + 1], 0) << c.key;
        }
        EXPECT_EQ(row->behaviour, c.behave) << c.key;
        EXPECT_STREQ(row->animNames[0], c.first) << c.key;
        EXPECT_EQ(row->walkSpeed, c.speed) << c.key;
        EXPECT_EQ(row->flagsA, c.flagsA) << c.key;
        EXPECT_EQ(row->flagsB, c.flagsB) << c.key;
        row++;
    }
    EXPECT_EQ(row->key, nullptr);
    // Two lists in full: R (the bunny) and T (the troll) keep their gaps.
    const NpcType* bunny = &frs_GetNpcTable()[19];
    // A null name inside a list is a gap, not its end: row 19 has nothing at index 1 and still has
    // STAND at 7.
    EXPECT_EQ(bunny->animNames[1], nullptr);
    EXPECT_STREQ(bunny->animNames[7], "STAND");
    EXPECT_STREQ(frs_GetNpcTable()[23].animNames[3], "SLEEP");
}

// Adds what the NPC behaviours touch beyond the creatures' world: the main pool, the sounds, the
// NPC and inventory state and the world clock. These outlive a test, so SetUp brings them to a
// known start.
class ForestNpcTest : public ForestTest {
protected:
    void SetUp() override
    {
        ForestTest::SetUp();
        lmem_InitPool(&gMainPool, gMainPoolMemory, LMEM_MAIN_POOL_SIZE);
        // The sounds are loaded last, into a cleaned bank with fresh channels. Pitches looks a
        // sound up by name, so one not loaded here would read as silence.
        snd_CleanUp();
        snd_InitChannels(4, 16);
        LoadSounds({ "FAIRIES", "BEETLE", "BEE" });
        npc_Reset();
        inv_Reset();
        gWorldClock = 0;
    }
    void TearDown() override
    {
        snd_InitChannels(4, 16);
        snd_CleanUp();
        anm_CleanUp();
        ForestTest::TearDown();
    }
    static GameObject* Npc(const char* key, const i32* at = kAt)
    {
        GameObject* npc = npc_Create(key, at, nullptr);
        EXPECT_NE(npc, nullptr) << key;
        return npc;
    }
    static int Anim(const GameObject* o) { return o->visual.sprite.anim.anim; }
    static int AnimOf(const char* set, const char* name) { return anm_FindAnim(anm_FindSet(set), name); }
};

TEST_F(ForestNpcTest, ALittleFairyRestsAboveItsHomeBesideTheHeroAndRoamsFarFromHim)
{
    GameObject* fairy = Npc("F_LITTLEFAIRY");
    ASSERT_NE(fairy, nullptr);
    const NpcArea& n = fairy->area.npc;
    // The hero stands on the spawn point itself, which brings out the resting pose, 614 above
    // home.
    PlaceHero(0);
    frs_UpdateLittleFairy(fairy);
    EXPECT_EQ(fairy->pos[0], n.home[0]);
    EXPECT_EQ(fairy->pos[2], n.home[2]);
    EXPECT_EQ(fairy->pos[1], n.home[1] + 614);
    EXPECT_EQ(fairy->draw, frs_DrawLittleFairy);
    EXPECT_EQ(Pitches("FAIRIES").size(), 1u);

    PlaceHero(8704);   // past 8192 by the fast length's shortfall
    frs_UpdateLittleFairy(fairy);
    // The sum of home x and z is the wobble's phase, so homes with different sums drift out of
    // step. The added 11111 and 8777 do the same for the axes of one fairy.
    const i32 q = n.home[0] + n.home[2];
    EXPECT_EQ(fairy->pos[0], n.home[0] + npc_GetWobble(q, 3072, 3072));
    EXPECT_EQ(fairy->pos[2], n.home[2] + npc_GetWobble(q + 11111, 3072, 3072));
    EXPECT_EQ(fairy->pos[1], n.home[1] + 4096 - npc_GetWobble(q + 8777, 2048, 1072));
    EXPECT_EQ(Pitches("FAIRIES").size(), 1u) << "its sound starts once";
}

TEST_F(ForestNpcTest, ALittleFairyFliesToItsTargetAndMakesItItsHome)
{
    GameObject* fairy = Npc("F_LPRINCESS");
    ASSERT_NE(fairy, nullptr);
    NpcArea& n = fairy->area.npc;
    n.walkTarget[0] = n.home[0] + 8192;
    n.mode = 1;
    // The bound of 300 frames turns a fairy that never arrives into a failed mode check instead of
    // an endless loop.
    for (int f = 0; f < 300 && n.mode == 1; f++) frs_UpdateLittleFairy(fairy);
    EXPECT_EQ(n.mode, 2);
    EXPECT_EQ(frs_NpcExtra(fairy)->blend, 4096);
    EXPECT_EQ(n.home[0], kAt[0] + 8192);
}

TEST_F(ForestNpcTest, ALittleFairyWithoutRoomForItsDustFliesOn)
{
    GameObject* fairy = Npc("F_LITTLEFAIRY2");
    ASSERT_NE(fairy, nullptr);
    // Takes the free slots until obj_Create returns null. The fairy was made first and keeps its
    // own slot, so just the making of further sprites fails.
    while (obj_Create(okd_SPRITE)) {}
    for (int f = 0; f < 8; f++) frs_UpdateLittleFairy(fairy);
    EXPECT_EQ(frs_NpcExtra(fairy)->counter, 1) << "mode 0 starts its count afresh";
}

TEST_F(ForestNpcTest, ALadybugsSignShowsItsPlaceOrItsLap)
{
    ASSERT_TRUE(tst_LoadAnimTail({ { "DUMMY", spw_Sprite(0, 0, 0, 16, 16) } },
                                 { Set("POS", { "POSA", "POSB", "POSC", "POSD", "POSE", "POSF" }),
                                   Set("LAP", { "LAPA", "LAPB", "LAPC", "LAPD", "LAPE", "LAPF" }) }));
    GameObject* bug = Npc("F_LADYBUG_R");
    ASSERT_NE(bug, nullptr);
    frs_UpdateLadybug(bug);
    EXPECT_EQ(bug->area.npc.mode, 100);
    GameObject* sign = bug->area.npc.item;
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->flagsA & ofa_NODRAW);
    // Modes from 1 choose POSA onwards and modes from 11 choose LAPA onwards. Mode 14 gives 14 -
    // 11 = 3, the fourth name, LAPD.
    struct Case {
        u8 mode;
        const char* set;
        const char* anim;
    } cases[] = { { 1, "POS", "POSA" }, { 3, "POS", "POSC" }, { 6, "POS", "POSF" },
                  { 11, "LAP", "LAPA" }, { 14, "LAP", "LAPD" }, { 16, "LAP", "LAPF" } };
    for (const Case& c : cases) {
        bug->area.npc.mode = c.mode;
        frs_UpdateLadybug(bug);
        EXPECT_EQ(sign->visual.sprite.anim.set, anm_FindSet(c.set)) << int(c.mode);
        EXPECT_EQ(Anim(sign), AnimOf(c.set, c.anim)) << int(c.mode);
        EXPECT_FALSE(sign->flagsA & ofa_NODRAW) << int(c.mode);
        // Larger values are higher up, so the sign hangs 1228 below the bug.
        EXPECT_EQ(sign->pos[1], bug->pos[1] - 1228);
    }
    bug->area.npc.mode = 220;
    frs_UpdateLadybug(bug);
    // Mode 220 takes the sign away and steps on to 221. The pointer is cleared with it, so later
    // updates cannot reach the removed object through the bug.
    EXPECT_TRUE(sign->flagsA & ofa_REMOVED);
    EXPECT_EQ(bug->area.npc.mode, 221);
    EXPECT_EQ(bug->area.npc.item, nullptr);
}

TEST_F(ForestNpcTest, TheThirdLadybugSinceTheResetBuzzesAtTheNormalPitch)
{
    GameObject* bugs[3] = { Npc("F_LADYBUG_R"), Npc("F_LADYBUG_G"), Npc("F_LADYBUG_Y") };
    for (GameObject* b : bugs) {
        ASSERT_NE(b, nullptr);
        frs_UpdateLadybug(b);
        EXPECT_TRUE(b->flagsA & ofa_SOUND);
    }
    // The pitch goes by the order of the first updates, not by the key: two at 2048, then one at
    // 4096. The list itself is in channel order.
    EXPECT_EQ(Pitches("BEETLE"), (std::vector<int>{ 2048, 2048, 4096 }));
    npc_Reset();
    GameObject* again = Npc("F_LADYBUG_Y");
    frs_UpdateLadybug(again);
    // The yellow bug was third before and got 4096; now it is the first since the reset and gets
    // 2048. Older sounds may still play, so the newest is read from the end.
    EXPECT_EQ(Pitches("BEETLE").back(), 2048) << "the count starts afresh with the map's NPCs";
}

TEST_F(ForestNpcTest, ALadybugWithoutRoomForItsSignFliesWithoutOne)
{
    while (obj_Create(okd_SPRITE)) {}
    GameObject* bug = nullptr;
    for (GameObject& o : gObjectPool)
        if (o.kind == okd_SPRITE) {
            bug = &o;   // a ladybug made by hand in the full pool
            break;
        }
    ASSERT_NE(bug, nullptr);
    // Clears what the filler sprite left in its area, so the bug starts without a sign.
    bug->area.npc = NpcArea{};
    *frs_NpcExtra(bug) = ForestNpcExtra{};
    for (u8 mode : { 0, 3, 14, 100, 200, 220 }) {
        // Mode 0 is not written: the first pass runs on the cleared area. The later modes are set
        // directly, among them 3 and 14, which show a sign, and 220, which removes it, so they
        // meet a null item.
        if (mode) bug->area.npc.mode = mode;
        frs_UpdateLadybug(bug);
        EXPECT_EQ(bug->area.npc.item, nullptr) << int(mode);
    }
}

TEST_F(ForestNpcTest, ALadybugFliesInFrom16384Away)
{
    GameObject* bug = Npc("F_LADYBUG_G");
    ASSERT_NE(bug, nullptr);
    const NpcArea& n = bug->area.npc;
    bug->area.npc.mode = 190;
    frs_UpdateLadybug(bug);
    EXPECT_EQ(bug->pos[0], n.home[0] - 16384);
    EXPECT_EQ(n.mode, 191);
    bug->area.npc.mode = 200;
    frs_UpdateLadybug(bug);
    EXPECT_EQ(n.mode, 201) << "mode 201 ran in the same frame";
    EXPECT_EQ(frs_NpcExtra(bug)->blend, 128);
    // At 128 a frame a blend of 4096 takes 32 frames, so the limit of 40 leaves a little room.
    for (int f = 0; f < 40 && n.mode == 201; f++) frs_UpdateLadybug(bug);
    EXPECT_EQ(n.mode, 202);
    EXPECT_EQ(bug->pos[0], n.home[0]);
    // 5939 is the ground at 1024 plus 4915.
    EXPECT_EQ(bug->pos[1], 5939);
}

TEST_F(ForestNpcTest, TollemchenAppearsHopsAndVanishes)
{
    GameObject* t = Npc("F_TOLLEMCHEN");
    ASSERT_NE(t, nullptr);
    NpcArea& n = t->area.npc;
    ForestNpcExtra* x = frs_NpcExtra(t);
    t->flagsA |= ofa_NODRAW;
    n.mode = 10;
    const i32 height = t->pos[1];
    frs_UpdateTollemchen(t);
    EXPECT_FALSE(t->flagsA & ofa_NODRAW);
    EXPECT_EQ(n.mode, 1);
    // 4096 / 220 is about 18.6, so the hop needs 19 frames, well inside the 30 allowed.
    for (int f = 0; f < 30 && n.mode == 1; f++) frs_UpdateTollemchen(t);
    EXPECT_EQ(n.mode, 0) << "a hop of 4096 at 220 a frame";
    // The hop's height follows a sine over half a turn, 2048 of 4096 units. The end is compared
    // with the function's own value there instead of assuming an exact zero.
    EXPECT_EQ(t->pos[1], height + ang_Sin(2048) / 2);
    // The new count is random, so the test checks its range: 1024 plus up to 511 here, plus up to
    // 1023 after mode 2.
    EXPECT_GE(x->counter, 1024);
    EXPECT_LE(x->counter, 1535);
    n.mode = 2;
    x->counter = 16384 - 140;
    frs_UpdateTollemchen(t);
    EXPECT_EQ(n.mode, 0);
    EXPECT_GE(x->counter, 1024);
    EXPECT_LE(x->counter, 2047);
    n.mode = 20;
    frs_UpdateTollemchen(t);
    EXPECT_TRUE(t->flagsA & ofa_NODRAW);
    EXPECT_EQ(n.mode, 0);
}

TEST_F(ForestNpcTest, TheBeeIsCaughtOnlyWithTheBeeGlass)
{
    GameObject* bee = Npc("F_BEE");
    ASSERT_NE(bee, nullptr);
    // Both updates use the same distance of 512, so the bee glass added in between is what makes
    // the difference.
    PlaceHero(512);
    frs_UpdateBee(bee);
    EXPECT_FALSE(bee->flagsA & ofa_REMOVED);
    EXPECT_EQ(inv_GetCount("Q_BEE"), 0);
    EXPECT_EQ(Pitches("BEE").size(), 1u);
    inv_AddItem("Q_BEEGLASS", 1);
    frs_UpdateBee(bee);
    EXPECT_TRUE(bee->flagsA & ofa_REMOVED);
    EXPECT_EQ(inv_GetCount("Q_BEE"), 1);
}

TEST_F(ForestNpcTest, TheAmbientBugsBuzzAtTheirPitches)
{
    frs_UpdateAmbientBugA(Npc("F_AMB_BUGA"));
    frs_UpdateAmbientBugB(Npc("F_AMB_BUGB"));
    frs_UpdateAmbientBugC(Npc("F_AMB_BUGC"));
    // Three bugs are updated but just two channels play BEE, so one of them starts no such sound.
    EXPECT_EQ(Pitches("BEE"), (std::vector<int>{ 3072, 2048 }));
}

}   // namespace
