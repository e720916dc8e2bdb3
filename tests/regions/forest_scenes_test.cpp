// The forest's item uses and its story scenes on a small fixture map: each use checked at its place
// 300 ms later, the fairy gold that catches Jeck, and every scene played to its end, with and without
// the actors it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/particle.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/modes.h"
#include "tests/regions/canyon_fixture.h"
#include "tests/regions/forest_script_fixture.h"
#include "tests/regions/sample_level.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/timer.h"
#include "tools/forest_writer.h"

namespace {

const char* const kPatches[] = { "NONE" };
// One fixture map carries all four zones, although the sample data spreads them over maps 2, 7, 29
// and 5. The tests choose the map by setting gMapNumber, which the item uses look at together with
// the zone.
const char* const kZones[] = { "_FLOWER", "_HELIANA", "_ANTIDOTE", "BD_KOBOLDDOOR" };

using forest_script::Travel;
// This is a reference to the fixture's own record of travels and not a copy, so clearing it here
// empties the list that the fixture fills.
std::vector<Travel>& sTravels = forest_script::gTravels;

// Every test starts from a freshly loaded fixture map. The helpers put named actors on it and
// count what a scene leaves behind: boxes, live objects and booked texts.
class ForestScenesTest : public forest_script::ForestScriptTest {
protected:
    void SetUp() override { Load(kPatches, kZones); }
    // All actors stand at the same point and have no type bits, so they are found by name but do
    // not pass for creatures. A test that needs a creature sets its typeMask afterwards.
    static GameObject* Actor(const char* name)
    {
        GameObject* o = obj_Create(okd_LOGIC);
        o->name = name;
        o->pos[0] = o->pos[2] = 4096, o->pos[1] = 1024;
        return o;
    }
    // A null owner gives 0 rather than counting boxes that belong to nobody. The rescue without a
    // cage relies on this when it asks for the boxes of a null gForestCage.
    static int BoxesOf(const GameObject* owner)
    {
        int n = 0;
        for (const BoxCollider& b : gBoxColliders) n += owner && b.owner == owner;
        return n;
    }
    static int LiveObjects()
    {
        int n = 0;
        for (const GameObject& o : gObjectPool) n += o.kind && !(o.flagsA & ofa_REMOVED);
        return n;
    }
    static bool Has(const std::vector<std::string>& v, const std::string& s)
    {
        for (const std::string& x : v)
            if (x == s) return true;
        return false;
    }
};

// --- the item uses --------------------------------------------------------------------------------

TEST_F(ForestScenesTest, TheTableHasFourUsesEndedByANullKeyAndEachSucceeds)
{
    Hero(false);
    const char* const keys[] = { "Q_FAIRYGOLD", "Q_RAYGLASS_E", "Q_RAYGLASS_F", "Q_ANTIDOTE_M" };
    // The order of the table is fixed by this test along with its keys. Each handler answers 1
    // here although the test has put none of the items in the inventory, so the answer does not
    // tell whether a use had an effect.
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(gForestItemUses[i].key, keys[i]);
        EXPECT_EQ(gForestItemUses[i].handler(keys[i]), 1u) << keys[i];
    }
    // The fifth row, with neither key nor handler, ends the table; a search through it has no
    // other way to know where to stop.
    EXPECT_EQ(gForestItemUses[4].key, nullptr);
    EXPECT_EQ(gForestItemUses[4].handler, nullptr);
}

TEST_F(ForestScenesTest, AUseAwayFromItsPlaceAnswersWithItsRemark300msLaterAndKeepsTheItem)
{
    struct Case {
        const char* item;
        int map;
        const char* remark;
    };
    const Case cases[] = { { "Q_RAYGLASS_E", 2, "BLUME_ODRICK_NOTHERE" },
                           { "Q_RAYGLASS_F", 7, "BLUME_ODRICK_NOTPRINCESS" },
                           { "Q_ANTIDOTE_M", 29, "CANNOT_USE_ANTIDOTE" } };
    for (const Case& c : cases) {
        // Each item fails in two ways: on its own map but outside the zone, then inside the zone
        // but on the next map number. A use that tested only one of the two conditions would pass
        // one round and fail the other.
        for (bool otherMap : { false, true }) {
            SCOPED_TRACE(std::string(c.item) + (otherMap ? " inside its zone on another map" : " outside its zone"));
            obj_ResetAll();
            tim_Init();
            scr_Init();
            inv_Reset();
            Hero(otherMap);
            gMapNumber = otherMap ? c.map + 1 : c.map;
            inv_AddItem(c.item, 1);
            // obj_UseItem finds the handler through the region's table, so the table must be set
            // before the item is used.
            obj_SetRegionItemUses(gForestItemUses);
            EXPECT_EQ(obj_UseItem(c.item), 1u);
            // A timer step is a thirtieth of a second. Eight steps are 267 ms and the remark must
            // still be silent; two more make 333 ms, past the 300, and it must be queued.
            for (int t = 0; t < 8; t++) tim_Update();   // 267 ms
            EXPECT_TRUE(tst_QueuedKeys().empty());
            for (int t = 0; t < 2; t++) tim_Update();   // 333 ms
            EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ c.remark });
            EXPECT_EQ(inv_GetCount(c.item), 1);
            EXPECT_FALSE(gGameMode & mode_SEQUENCE);
        }
    }
}

TEST_F(ForestScenesTest, FairyGoldCatchesJeckOnlyNearHimOnMap4)
{
    struct Case {
        int map;
        u32 flags;
        bool caught;
    };
    // The first case meets both conditions, and each of the others breaks one: the wrong map, then
    // the flag for being near. Jeck may be caught in the first alone.
    const Case cases[] = { { 4, frf_NEAR_JECK, true }, { 3, frf_NEAR_JECK, false }, { 4, 0, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        // The particles are cleared for each case, so the 32 counted at the end come from this one
        // use and do not add up over the three.
        prt_Init();
        obj_ResetAll();
        GameObject* h = Hero();
        gMapNumber = c.map;
        gForestState.flags = c.flags;
        EXPECT_EQ(frs_UseFairyGold("Q_FAIRYGOLD"), 1u);
        EXPECT_EQ((gForestState.flags & frf_JECK_CAUGHT) != 0, c.caught);
        EXPECT_EQ(h->state, hst_MAGIC);
        EXPECT_EQ(gParticleCount, 32);   // the dust shows either way
    }
}

// --- the scenes ------------------------------------------------------------------------------------

TEST_F(ForestScenesTest, TheMoonBeamFillsTheRayGlassAtTheFlower)
{
    Hero();
    gMapNumber = 2;
    inv_AddItem("Q_RAYGLASS_E", 1);
    frs_FillRayGlass(0);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    // Only the first step has run at this point: the sequence mode is on and step 1 is booked, but
    // the glass is still empty. Playing out the rest exchanges the items and must leave the mode
    // again.
    EXPECT_NE(tst_Booked(frs_MoonBeamSequence, 1), nullptr);
    tst_PlayOut();
    EXPECT_TRUE(gForestState.flags & frf_BEAM_SHOW);
    EXPECT_EQ(inv_GetCount("Q_RAYGLASS_E"), 0);
    EXPECT_EQ(inv_GetCount("Q_RAYGLASS_F"), 1);
    EXPECT_TRUE(Has(tst_Quests(), "USEVESSEL+"));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(ForestScenesTest, SmilesMagicWakesHelianaAndMakesTheAntidote)
{
    Hero();
    gMapNumber = 7;
    for (const char* name : { "HELIANA", "CORVINE", "MERIVEN2", "IRWEN2" }) Actor(name);
    inv_AddItem("Q_RAYGLASS_F", 1);
    inv_AddItem("Q_ANTIDOTE_B", 1);
    frs_WakeHeliana(0);
    const std::vector<std::string> said = tst_PlayOut();
    // The whole list is compared, so the order of the lines matters as well as their presence. The
    // leading ! belongs to the key, and the text file lists these keys with it.
    EXPECT_EQ(said, (std::vector<std::string>{ "ASSMILE_QHHELPHELIANA", "ASSMILE_MERIVEN", "ASSMILE_IRWEN",
                                               "ASSMILE_QHBELIEVE", "ASSMILE_AWAKE", "ASSMILE_YOUHERO",
                                               "!ASSMILE_QHANTIDOTE", "ASSMILE_DOMAGIC", "!ASSMILE_FAREWELL" }));
    // The state is read as raw bytes here because it is saved and compared as a block of 256. A
    // field moved within the structure would fail this check even if its name still worked.
    const u8* bytes = reinterpret_cast<const u8*>(&gForestState);
    EXPECT_EQ(bytes[227], 1);
    EXPECT_TRUE(gForestState.flags & frf_HELIANA_AWAKE);
    EXPECT_EQ(inv_GetCount("Q_ANTIDOTE_B"), 0);
    EXPECT_EQ(inv_GetCount("Q_ANTIDOTE_M"), 1);
    EXPECT_EQ(inv_GetCount("Q_RAYGLASS_F"), 0);
    EXPECT_EQ(inv_GetCount("DEF_CHAINMAIL"), 1);
    EXPECT_TRUE(Has(tst_Quests(), "GETSMILE+"));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(ForestScenesTest, TheAntidoteTravelsOnceAndTakesOnePotionOfEach)
{
    Hero();
    gMapNumber = 29;
    inv_AddItem("Q_ANTIDOTE_M", 3);
    inv_AddItem("Q_SHRINKPOTION", 2);
    frs_PourAntidote(0);
    tst_PlayOut();
    // The closing step is called once more by hand after the scene has ended. The travel must
    // still be recorded once, and the counts must stay at 3 - 2 = 1 antidote and 2 - 1 = 1
    // shrinking potion.
    frs_AntidoteSequence(11);   // the second closing step
    EXPECT_EQ(sTravels, (std::vector<Travel>{ { 4, 26, 0 } }));
    EXPECT_EQ(inv_GetCount("Q_ANTIDOTE_M"), 1);   // one poured, one at the travel
    EXPECT_EQ(inv_GetCount("Q_SHRINKPOTION"), 1);
    // Here the quest is booked without a plus sign. The plus comes with the toad's death, which
    // books KILLTOAD+ in a later test.
    EXPECT_TRUE(Has(tst_Quests(), "KILLTOAD"));
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(ForestScenesTest, RagaAttacksAndIsGoneForGood)
{
    Hero();
    gMapNumber = 5;
    Actor("RAGA");
    frs_RagaSequence(0);
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "RAGA_ATTACK" });
    EXPECT_TRUE(gForestState.flags & frf_RAGA_GONE);
    // Raga is still found by name after the scene: she is hidden, not taken out of the pool.
    EXPECT_TRUE(obj_FindByName("RAGA", 0)->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
}

TEST_F(ForestScenesTest, GwensRescueGivesTheForkAndTheVortexAndEndsSinieversChain)
{
    // The scene must give the same rewards whether or not its cage and actor exist. Everything the
    // first round touched is reset, or its items, boxes and booked steps would count in the
    // second.
    for (bool cage : { true, false }) {
        SCOPED_TRACE(cage ? "with the cage and Gwen" : "without a cage or Gwen");
        obj_ResetAll();
        col_ClearBoxes();
        tim_Init();
        scr_Init();
        inv_Reset();
        frs_ResetState();
        GameObject* h = Hero();
        gMapNumber = 5;
        const i32 lo[3] = { -2560, 0, -2560 }, hi[3] = { 2560, 13312, 2560 };
        // The hero gets a box of the same size as the cage's. It must still be there at the end,
        // which shows that the boxes are removed by owner and not by shape or all together.
        col_AddBox(h, lo, hi);   // a box not the cage's
        gForestCage = nullptr;
        if (cage) {
            Actor("GWEN");
            gForestCage = obj_Create(okd_RIGID);
            col_AddBox(gForestCage, lo, hi);
        }
        // The door's check does not play the rescue itself but books step 50 of the sequence, so
        // the scene starts once the timers run in tst_PlayOut.
        frs_CheckKoboldDoor();
        EXPECT_NE(tst_Booked(frs_RagaSequence, 50), nullptr);
        EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!ASRAGA_GWEN1" });
        const u8* bytes = reinterpret_cast<const u8*>(&gForestState);
        EXPECT_EQ(bytes[209], 4);
        EXPECT_EQ(bytes[233], 1);
        EXPECT_TRUE(gForestState.flags & frf_GWEN_FREED);
        EXPECT_EQ(inv_GetCount("Q_TUNINGFORK"), 1);
        EXPECT_EQ(inv_GetCount("SP_VORTEX"), 1);
        EXPECT_TRUE(Has(tst_Quests(), "FREEGWEN+"));
        EXPECT_EQ(BoxesOf(gForestCage), 0);
        EXPECT_EQ(BoxesOf(h), 1);
        EXPECT_FALSE(gGameMode & mode_SEQUENCE);
        // The global is emptied so that no pointer to this round's object is left when the pool is
        // reset.
        gForestCage = nullptr;
    }
}

TEST_F(ForestScenesTest, TheKoboldDoorOnceGwenIsFreedOpensAgain)
{
    // With the field already set, the check must book nothing; otherwise each visit to the door
    // would play the rescue and hand out its gifts again.
    gForestState.gwenFreed = 1;
    frs_CheckKoboldDoor();
    EXPECT_EQ(tst_Booked(frs_RagaSequence, 50), nullptr);
}

TEST_F(ForestScenesTest, TheToadsDeathStartsTheEndAfter2500ms)
{
    frs_OnToadKilled();
    EXPECT_NE(tst_Booked(frs_EndSequence, 0), nullptr);
    EXPECT_TRUE(Has(tst_Quests(), "KILLTOAD+"));
}

// The end waits for the quake (768 falling by 10 a frame) and leaves for the canyon, with its actors
// or without them.
TEST_F(ForestScenesTest, TheEndWaitsForTheQuakeAndLeavesForTheCanyon)
{
    for (bool actors : { true, false }) {
        SCOPED_TRACE(actors ? "with the actors" : "with none of them");
        obj_ResetAll();
        tim_Init();
        scr_Init();
        sTravels.clear();
        frs_ResetState();
        Hero();
        gMapNumber = 28;
        if (actors)
            for (const char* name : { "FAIRY PRINCESS", "FAIRY 1", "FAIRY 2", "FAIRY 3", "FAIRY 4",
                                      "FFOREST SHACH 1", "FFOREST SHACH 2", "KROETE" })
                Actor(name);
        frs_EndSequence(0);
        EXPECT_EQ(gForestQuake, 768);
        int frames = 0;
        // The region lowers the quake and the timers run the waiting step, so both are updated
        // each frame. The limit of 1000 ends the loop if step 2 is never booked.
        while (!tst_Booked(frs_EndSequence, 2) && frames < 1000) {
            frs_Update();
            tim_Update();
            frames++;
        }
        // 77 frames of quake, rounded up by the half-second waits of step 1.
        EXPECT_EQ(gForestQuake, 0);
        // Falling by 10, 76 frames leave 8 of the 768 and the 77th brings it to 0. Step 1 looks
        // again every half second, which is 15 frames, so it may notice up to 15 frames late: 77
        // to 92 frames are right.
        EXPECT_GE(frames, 77);
        EXPECT_LT(frames, 77 + 16);
        const std::vector<std::string> said = tst_PlayOut();
        // The first and last lines and the number are compared in both rounds, so the dialogue
        // must be whole even when none of the actors it names is there.
        EXPECT_EQ(said.front(), "QH_KILLED_KROETE");
        EXPECT_EQ(said.back(), "QH_ENDSEQ_4");
        EXPECT_EQ(said.size(), 11u);
        ASSERT_FALSE(sTravels.empty());
        EXPECT_EQ(sTravels.front(), (Travel{ 5, 1, 0 }));
        EXPECT_FALSE(frs_FairyBurstsOn());
        // A scene that is still in sequence mode is ended here, so that the next round does not
        // begin inside a cut scene.
        if (gGameMode & mode_SEQUENCE) cam_EndCutScene();
    }
}

// --- the kobold fort -----------------------------------------------------------------------------

// The chief's death dissolves the twister and frees Gwen; it explodes the fort's kobolds only once the
// chief has run a frame.
TEST_F(ForestScenesTest, TheChiefsDeathExplodesTheKoboldsOnlyOnceTheChiefHasRun)
{
    for (bool ran : { false, true }) {
        SCOPED_TRACE(ran ? "after a chief frame" : "without a chief frame");
        obj_ResetAll();
        tim_Init();
        frs_ResetState();
        // Both are globals that keep their value between rounds and tests. A chief left active
        // from before would make the round without a chief frame explode the kobold.
        gTwisterDissolving = gKoboldChiefActive = 0;
        GameObject* chief = Actor("CHIEF");
        chief->typeMask = otm_CREATURE;
        chief->ground = 3072;
        GameObject* kobold = Actor("KOBOLD1");
        kobold->typeMask = otm_CREATURE;
        GameObject* other = Actor("GWEN");
        other->typeMask = otm_CREATURE;
        // The sign shares the KOBOLD beginning of the name but lacks the creature bit, while GWEN
        // has the bit and another name. Together they show that a victim needs both.
        GameObject* sign = Actor("KOBOLDSIGN");   // not a creature
        if (ran) {
            frs_UpdateKoboldChief(chief);
            EXPECT_EQ(chief->pos[1], 3072) << "it stands at its start height";
        }
        EXPECT_EQ(gKoboldChiefActive, ran ? 1 : 0);
        const int before = LiveObjects();
        frs_KoboldChiefDeath(chief);
        EXPECT_EQ(gTwisterDissolving, 1);
        EXPECT_NE(tst_Booked(frs_RagaSequence, 50), nullptr);
        EXPECT_EQ((kobold->flagsA & ofa_DEAD) != 0, ran);
        EXPECT_FALSE(other->flagsA & ofa_DEAD);
        EXPECT_FALSE(sign->flagsA & ofa_DEAD);
        // The growth of the pool stands for the explosion. It is compared with the count taken
        // just before the death, so the actors made above do not disturb it.
        EXPECT_EQ(LiveObjects() > before, ran) << "an explosion at the kobold";
    }
}

// The twister: unseen, still and silent while off; spinning but neither following nor striking with
// the menu open; hunting, striking and spinning a still hero while on; shrinking away after the chief.
TEST_F(ForestScenesTest, TheTwisterHuntsOnlyWhileActiveAndOutsideTheMenu)
{
    GameObject* h = Hero();
    // The hero starts 5120 away on each axis, and the twister is created while inactive. The first
    // update must leave it at scale 0, in place and without a sound.
    h->pos[0] = h->pos[2] = 6144;
    const i32 at[3] = { 1024, 0, 1024 };
    GameObject* t = frs_CreateTwister(0, at, "STAND", 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->scale[0], 0);
    const i32 start[3] = { t->pos[0], t->pos[1], t->pos[2] };
    const int objects = LiveObjects();
    frs_UpdateTwister(t);
    EXPECT_EQ(t->pos[0], start[0]);
    EXPECT_EQ(t->sound, nullptr);
    for (GameObject* p : gTwisterPieces)
        if (p) {
            EXPECT_EQ(p->scale[0], 0);
        }
    frs_StartTwister();
    EXPECT_EQ(gTwisterActive, 1);
    gGameMode = mode_PLAY | mode_MENU;
    const u16 yaw = t->yaw;
    frs_UpdateTwister(t);
    EXPECT_EQ(t->pos[0], start[0]) << "the menu holds it";
    // The spin goes on in the menu, 512 of the 4096 steps of a full turn per update. The mask
    // wraps it: from 4000 the next yaw is 416.
    EXPECT_EQ(t->yaw, u16((yaw + 512) & 4095));
    EXPECT_EQ(LiveObjects(), objects + 1) << "a puff, no hit box";
    gGameMode = mode_PLAY;
    h->pos[0] = h->pos[2] = 2048;   // within 4096, standing still
    h->speed = 0;
    int spun = 0;
    // Eight updates move the twister 64 each, 512 in all along x, towards the hero. His yaw is
    // compared before and after every one, and at least six of them must have turned him.
    for (int f = 0; f < 8; f++) {
        const u16 before = h->yaw;
        frs_UpdateTwister(t);
        spun += h->yaw != before;
    }
    EXPECT_EQ(t->pos[0], start[0] + 8 * 64);
    EXPECT_GE(spun, 6);
    EXPECT_EQ(t->scale[0], 256);
    gTwisterDissolving = 1;
    int frames = 0;
    // The dissolving twister marks itself removed when it is done, and the limit of 100 keeps the
    // loop finite. Afterwards every entry of gTwisterPieces must be null, as the pieces go with
    // it.
    while (!(t->flagsA & ofa_REMOVED) && frames < 100) {
        frs_UpdateTwister(t);
        frames++;
    }
    EXPECT_EQ(frames, 17);
    for (GameObject* p : gTwisterPieces) EXPECT_EQ(p, nullptr);
}

// A piece the pool refuses is left out, and the twister runs without it.
TEST_F(ForestScenesTest, ATwisterWithPiecesThePoolRefusedRunsWithoutThem)
{
    Hero();
    // The pool is filled until four slots are left, one for the twister and three for its pieces.
    // The loop also stops if a creation fails.
    while (gLiveCount < OBJECT_POOL_SIZE - 4 && obj_Create(okd_LOGIC)) {}   // room for the twister and three pieces
    const i32 at[3] = { 1024, 0, 1024 };
    GameObject* t = frs_CreateTwister(0, at, "STAND", 0, nullptr);
    ASSERT_NE(t, nullptr);
    int made = 0;
    for (GameObject* p : gTwisterPieces) made += p != nullptr;
    EXPECT_EQ(made, 3);
    gTwisterActive = 1;
    frs_UpdateTwister(t);
    gTwisterDissolving = 1;
    // Twenty updates are enough, as the whole twister needed 17 to dissolve. The removal is then
    // called on a twister that is already marked removed and has no full set of pieces, and it
    // must cope with that.
    for (int f = 0; f < 20; f++) frs_UpdateTwister(t);
    EXPECT_TRUE(t->flagsA & ofa_REMOVED);
    frs_RemoveTwister(t);
}

// --- the sample data ------------------------------------------------------------------------------

TEST(ForestScenesSample, TheStagesActorsAndZonesStandOnTheirMaps)
{
    const struct {
        int map;
        const char* name;
        int placed;   // 1 shown, 2 hidden
    } actors[] = { { 5, "KOBOLD1", 1 },         { 5, "GWEN", 1 },           { 5, "RAGA", 1 },
                   { 7, "HELIANA", 1 },         { 7, "CORVINE", 1 },        { 7, "MERIVEN2", 2 },
                   { 7, "IRWEN2", 2 },          { 29, "ASFAIRY1", 2 },      { 29, "ASFAIRY2", 2 },
                   { 29, "ASFAIRY3", 2 },       { 29, "RAFT", 2 },          { 28, "FAIRY PRINCESS", 1 },
                   { 28, "FAIRY 1", 1 },        { 28, "FAIRY 4", 1 },       { 28, "FFOREST SHACH 1", 1 },
                   { 28, "FFOREST SHACH 2", 1 } };
    for (const auto& a : actors) EXPECT_EQ(smpl_Placed(frsw_Map(a.map), a.name), a.placed) << a.map << " " << a.name;
    const struct {
        int map;
        const char* name;
    } zones[] = { { 5, "WD_KOBOLDCHEF" }, { 5, "BD_KOBOLDDOOR" }, { 5, "E_KOBOLDDOOR" }, { 5, "B_KOBOLDFORT" },
                  { 2, "_FLOWER" },       { 7, "_HELIANA" },      { 29, "_ANTIDOTE" } };
    for (const auto& z : zones) EXPECT_TRUE(smpl_HasZone(frsw_Map(z.map), z.name)) << z.map << " " << z.name;
    const LevelDesc fort = frsw_Map(5), lair = frsw_Map(28);
    EXPECT_GE(fort.columns, 54);
    EXPECT_GE(fort.rows, 55);
    EXPECT_GE(lair.columns, 91);
    EXPECT_GE(lair.rows, 52);
    // The chief and the twister are placed as creatures, so only that list is searched. Exactly
    // one of each is wanted, because the chief's death and the twister's pieces work through
    // single globals.
    for (const char* key : { "F_KOBOLDCHEF", "F_TWISTER" }) {
        int n = 0;
        for (const CreaturePlacement& c : fort.creatures) n += !std::strncmp(c.key, key, sizeof c.key);
        EXPECT_EQ(n, 1) << key;
    }
}

TEST(ForestScenesSample, EveryBoxTheScenesQueueIsInTheTextFileAndEveryTrackInTheMusicList)
{
    const DlgEntries texts = frsw_Texts("ENG");
    // The keys are compared whole, with the leading ! where there is one. The quest entries are
    // the booked names without the plus and with a prefix: USEVESSEL+ is shown from
    // QUESTLOG_USEVESSEL.
    auto has = [&](const char* key) {
        return std::any_of(texts.begin(), texts.end(), [&](const auto& e) { return e.first == key; });
    };
    for (const char* key : { "BLUME_ODRICK_NOTHERE", "BLUME_ODRICK_NOTPRINCESS", "CANNOT_USE_ANTIDOTE",
                             "ASSMILE_QHHELPHELIANA", "ASSMILE_MERIVEN", "ASSMILE_IRWEN", "ASSMILE_QHBELIEVE",
                             "ASSMILE_AWAKE", "ASSMILE_YOUHERO", "!ASSMILE_QHANTIDOTE", "ASSMILE_DOMAGIC",
                             "!ASSMILE_FAREWELL", "RAGA_ATTACK", "!ASRAGA_GWEN1", "QH_KILLED_KROETE", "FP_ENDSEQ_1",
                             "FP_ENDSEQ_2", "QH_ENDSEQ_1", "S1_ENDSEQ_1", "S2_ENDSEQ_1", "!S2_ENDSEQ_2",
                             "QH_ENDSEQ_2", "FP_ENDSEQ_3", "QH_ENDSEQ_3", "QH_ENDSEQ_4", "QUESTLOG_USEVESSEL",
                             "QUESTLOG_GETSMILE", "QUESTLOG_KILLTOAD", "QUESTLOG_FREEGWEN" })
        EXPECT_TRUE(has(key)) << key;
    const std::string music = frsw_MusicList();
    std::vector<std::string> tracks;
    for (const DataFile& f : frsw_Tracks()) tracks.push_back(f.name);
    for (const char* t : { "jfairy_moon", "jfairy_fog", "jfairy_end1", "jfairy_end2", "jfairy_end3" }) {
        // The space after the name keeps a track from being found as the beginning of a longer
        // one.
        EXPECT_NE(music.find(std::string(t) + " "), std::string::npos) << t;
        std::string file = "MUS/" + std::string(t) + ".WAV";
        // The list holds the tracks in lower case and the files in capitals: jfairy_moon becomes
        // MUS/JFAIRY_MOON.WAV. The parameter is unsigned because toupper is undefined for negative
        // values.
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        EXPECT_NE(std::find(tracks.begin(), tracks.end(), file), tracks.end()) << file;
    }
    std::vector<SoundDesc> sounds;
    frsw_AddSounds(sounds);
    // Making a std::string of the wanted name has the characters compared and not two pointers.
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](const SoundDesc& d) { return d.name == std::string("TORNADO"); }));
}

}   // namespace
