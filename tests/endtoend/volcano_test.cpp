// The volcano played end to end by a scripted player from the start menu's volcano row, in
// chapters, each ending in a save the next one loads (or starting from a save the test writes with
// the story so far): the arrival on the outer volcano with Talis and Arkan, and the Old One who takes
// her away; the Shach village, from the trade master's welcome to his farewell down the lift;
// then the dungeons, the outer volcano and the guardian's temple, each from a save it writes itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "compat/file.h"
#include "hero/commands.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "shell/app.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tools/volcano_writer.h"
#include "ui/items.h"
#include "ui/textbox.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/script.h"
#include "world/trigger.h"

namespace {

constexpr int kWalk = 1500;
constexpr int kVolcanoRow = 17;   // "Volcano (Fighter)"

using Byte = StoryByte;

// The story block's bytes that the chapter has set.
void ExpectBytes(std::initializer_list<Byte> bytes) { tst_ExpectBytes(gVolcanoState, bytes); }

// The story block byte by byte as `want` has it.
void ExpectBlock(const VolcanoState& want, const char* what)
{
    const u8* a = reinterpret_cast<const u8*>(&want);
    const u8* b = reinterpret_cast<const u8*>(&gVolcanoState);
    for (size_t i = 0; i < sizeof want; i++) EXPECT_EQ(b[i], a[i]) << what << ": byte " << i;
}

class VolcanoTest : public ScriptedGameTest {
protected:
    // The title with INFERNAL-MENU: the start item steps over the rows to the volcano's fighter.
    void StartInTheVolcano()
    {
        ASSERT_NO_FATAL_FAILURE(StartFromRowInto(kVolcanoRow, 7, 6));
    }

    // The save that ends a chapter: the game as it stands, the hero at entry `entry` of `map`, loaded
    // through the menu; the story block comes back whole.
    static void SaveAndLoadAt(int map, int entry)
    {
        const VolcanoMapInfo* m = vlcw_MapInfo(map);
        ASSERT_NE(m, nullptr);
        const i32 at[3] = { map == 1 ? 36864 + 3072 * entry : 4096 + 3072 * entry, m->base * 512,
                            map == 1 ? 118784 : m->rows * 2048 - 10240 };
        VolcanoState written = gVolcanoState;
        ASSERT_TRUE(tst_LoadWrittenSave(7, map, entry, at)) << "the chapter's save does not load";
        // The village's set-up turns its stomp rule on whatever the save held.
        if (map == 1) written.stompZone = gVolcanoState.stompZone;
        EXPECT_EQ(std::memcmp(&written, &gVolcanoState, sizeof written), 0) << "the story comes back as saved";
    }

    // A save through the menu into the first slot ("Save", the slot, yes): its file holds the story
    // block as it stands, and the map.
    static void SaveThroughTheMenu()
    {
        ASSERT_TRUE(tst_LoadSaveMenu({ in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 300)) << "no save";
        static GameState saved;
        ASSERT_NO_FATAL_FAILURE(tst_ReadSlot(0, &saved));
        EXPECT_EQ(std::memcmp(saved.regionState.bytes, &gVolcanoState, sizeof(VolcanoState)), 0);
        EXPECT_EQ(saved.map, gMapNumber);
    }

    void PlayTheArrival();
    void PlayTheVillage();
    void PlayTheSteam();
    void PlayTheTrade();
    void PlayTheErrands();
};

// (A) The outer volcano: Talis and Arkan meet the hero as he arrives; by Arkan the Old One comes
// forth, raises his shield and takes Talis with him.
void VolcanoTest::PlayTheArrival()
{
    const VolcanoState& s = gVolcanoState;
    EXPECT_EQ(gHeroStats->level, 16);
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_EQ(s.arrivalSeen, 1);
    for (const char* key : { "ASARRIVE_TALIS1TALK", "ASARRIVE_QH1TALK", "ASARRIVE_KHAN1TALK", "ASARRIVE_TALIS2TALK",
                             "!ASARRIVE_KHAN2TALK", "ASARRIVE_TALIS3TALK", "!ASARRIVE_QH2TALK", "ASARRIVE_TALIS4TALK" })
        EXPECT_TRUE(tst_PlayerSaw(key)) << key;
    tst_LogStep("arrival");

    ASSERT_TRUE(tst_PlayerTalkTo("TALIS", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("TALIS_WHATSUP"));
    ASSERT_TRUE(tst_PlayerUseZone("E_ARCANTALK", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("KHAN_ISTAY"));

    // The scene runs a minute: the walk sees it through.
    ASSERT_TRUE(tst_PlayerWalkInto("WD_ARCAN", 6000));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gVolcanoState.oldOneSceneDone != 0; }, 300));
    ASSERT_TRUE(tst_PlayerSettle(6000));
    for (const char* key : { "ASNAPP_TALIS1TALK", "ASNAPP_KHAN1TALK", "ASNAPP_OLD1TALK", "!ASNAPP_KHAN2TALK",
                             "ASNAPP_OLD2TALK", "ASNAPP_TALIS2TALK", "!ASNAPP_OLD3TALK", "!ASNAPP_KHANLASTTALK" })
        EXPECT_TRUE(tst_PlayerSaw(key)) << key;
    for (const char* name : { "TALIS", "OLDONE" }) {
        const GameObject* o = obj_FindByName(name, 0);
        EXPECT_TRUE(!o || (o->flagsA & ofa_HIDDEN)) << name << " is gone";
    }
    ASSERT_TRUE(tst_PlayerUseZone("E_ARCANTALK", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(tst_PlayerLastBox(), "!KHAN_IMSORRY");
    ExpectBytes({ { 140, 1 }, { 141, 1 } });
    tst_LogStep("old one");
}

// Walks over the named thing, which the hero takes up as `item`.
void TakeUp(const char* name, const char* item)
{
    if (inv_GetCount(item) > 0) return;   // the way to something else took it up already
    GameObject* o = obj_FindByName(name, 0);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(tst_PlayerWalkTo(o->pos[0], o->pos[2], 256, kWalk)) << name;
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount(item), 1) << item;
}

// Talks to the named villager and sees the talk through.
void Talk(const char* name, int frames = 1800)
{
    ASSERT_TRUE(tst_PlayerTalkTo(name, kWalk)) << name;
    ASSERT_TRUE(tst_PlayerSettle(frames)) << name;
}

// Uses the zone and sees what it brings through.
void Use(const char* zone, int frames = 900)
{
    ASSERT_TRUE(tst_PlayerUseZone(zone, kWalk)) << zone;
    ASSERT_TRUE(tst_PlayerSettle(frames)) << zone;
}

// (B) The village: the trade master, the arrest and the jail.
void VolcanoTest::PlayTheVillage()
{
    const VolcanoState& s = gVolcanoState;
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!QH_STARTSHACH"));
    // The trade master welcomes the hero on his way and sends him on; he moves to his second place.
    ASSERT_TRUE(tst_PlayerWalkInto("W_HANDELSM", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    Talk("HANDELSMEISTER");
    EXPECT_TRUE(tst_PlayerSaw("ASWELCOME_MASTER1TALK"));
    EXPECT_TRUE(tst_PlayerSaw("!MASTER_1TALK"));
    ExpectBytes({ { 143, 1 }, { 155, 1 }, { 150, 1 } });
    ASSERT_TRUE(tst_PlayerWalkInto("W_HANDELCHANGE", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(s.masterMoved, 2);
    tst_LogStep("master");

    // The first trader has him arrested; in the jail five rules and the prayer set him free.
    Talk("TRADER1", 6000);
    EXPECT_TRUE(tst_PlayerSaw("ASTRADE1_GUARD3TALK"));
    EXPECT_EQ(s.arrestState, 2);
    EXPECT_EQ(s.jailDoorArmed, 1);
    tst_LogStep("arrest");
    char rule[16];
    for (int r = 1; r <= 5; r++) {
        std::snprintf(rule, sizeof rule, "E_REGEL%d", r);
        Use(rule);
        std::snprintf(rule, sizeof rule, "QH_RULE%d", r);
        EXPECT_EQ(tst_PlayerLastBox(), rule);
    }
    ExpectBytes({ { 156, 0x1F }, { 157, 5 } });
    Talk("SHACH PRAYER");
    EXPECT_TRUE(tst_PlayerSaw("!PRAYER_1TALK"));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gVolcanoState.jailOpened != 0; }, 300));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("ASJAIL_GUARD1TALK"));
    ExpectBytes({ { 144, 2 }, { 158, 1 }, { 164, 0 } });
    tst_LogStep("released");
}

// (B) The village: the worker's blast, the coin, the bucket and the pipe.
void VolcanoTest::PlayTheSteam()
{
    const VolcanoState& s = gVolcanoState;
    // The worker blows the wall for the hero, the pipe bursts and the steam is cut; his shovel digs
    // up the prayer's coin under the plant.
    Talk("WORKER", 9000);
    EXPECT_TRUE(tst_PlayerSaw("!WORKER_NEEDBOMB"));
    EXPECT_TRUE(tst_PlayerSaw("ASWORKER_WORKER5TALK"));
    ExpectBytes({ { 150, 3 }, { 151, 1 }, { 154, 1 }, { 163, 1 } });
    Shot("volcano_blast");
    tst_LogStep("blast");
    ASSERT_NO_FATAL_FAILURE(TakeUp("VS SCHAUFEL", "Q_SHOVEL"));
    Use("E_TREASURE");
    EXPECT_TRUE(tst_PlayerSaw("QH_FOUNDCOIN"));
    EXPECT_EQ(inv_GetCount("Q_COIN_A"), 1);
    EXPECT_EQ(inv_GetCount("Q_SHOVEL"), 0);
    EXPECT_EQ(s.coinsFound, 1);
    tst_LogStep("coin");

    // The bucket on the scale: the POPOP's stomp flattens it, and the flat bucket closes the pipe.
    ASSERT_NO_FATAL_FAILURE(TakeUp("VS EIMER", "Q_EIMER"));
    ASSERT_TRUE(tst_PlayerUseZoneWhen("E_STAMPFEN", [] { return gVolcanoLastStompFrame == 4; }, kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return inv_GetCount("Q_EIMERP") > 0; }, 1800))
        << "no flat bucket: on the scale " << int(s.bucketOnScale) << ", scale " << int(gVolcanoScale.state) << ", stomp frame "
        << int(gVolcanoLastStompFrame) << ", hero " << gHeroObject->pos[0] << ", " << gHeroObject->pos[2] << ", last "
        << tst_PlayerLastBox();
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("ASPOPHOP_QH1TALK"));
    EXPECT_EQ(inv_GetCount("Q_EIMER"), 0);
    EXPECT_EQ(s.bucketOnScale, 1);
    tst_LogStep("bucket");
    // Along the wall to the pipe, past the worker who stands by it, and the key pressed facing the
    // pipe from the ground beside its raised cell.
    ASSERT_TRUE(tst_PlayerWalkTo(39936, 185344, 512, kWalk));
    ASSERT_TRUE(tst_PlayerWalkTo(38144, 185344, 256, kWalk));
    tst_PlayerFrame(0);
    tst_PlayerFrame(in_ACTION), tst_PlayerFrame(0);
    ASSERT_TRUE(tst_PlayerSettle(6000));
    EXPECT_TRUE(tst_PlayerSaw("ASPIPE_GRANDPA1TALK"));
    EXPECT_EQ(inv_GetCount("Q_EIMERP"), 0);
    EXPECT_EQ(inv_GetCount("H_MET"), 1);
    ExpectBytes({ { 150, 4 }, { 162, 1 }, { 163, 0 } });
    tst_LogStep("pipe");
}

// The crate that holds the magnet fast, while it stands unbroken.
GameObject* MagnetCrate()
{
    GameObject* o = obj_FindByName("PALAVERKISTE", 0);
    return o && (o->typeMask & otm_ITEM) && !(o->flagsA & ofa_REMOVED) ? o : nullptr;
}

// (B) The village: the barter chain to the blue ball, the trader's screen, the gambler beaten with
// the magnet's help.
void VolcanoTest::PlayTheTrade()
{
    const VolcanoState& s = gVolcanoState;
    // Mead for a book, the book for a mother's picture and a sword, the sword for a skull and a
    // mushroom, the skull for a ring, the ring and the mushroom for the blue ball.
    const struct {
        const char* trader;
        const char* offer;
        u8 step;
        const char* got;
    } trades[] = { { "TRADER1", "TRADER1_MET", 1, "H_BUCH" },       { "TRADER3", "TRADER3_BUCH", 3, "H_CONAN" },
                   { "TRADER2", "TRADER2_CONAN", 4, "H_SCHAEDEL" }, { "TRADER4", "TRADER4_SCHAEDEL", 7, "H_RING" },
                   { "TRADER1", "TRADER1_RING", 9, "Q_BALLBLUE" } };
    for (const auto& t : trades) {
        Talk(t.trader);
        EXPECT_TRUE(tst_PlayerSaw(t.offer)) << t.offer;
        EXPECT_EQ(s.barterStep, t.step) << t.offer;
        EXPECT_EQ(inv_GetCount(t.got), 1) << t.got;
    }
    for (const char* given : { "H_MET", "H_BUCH", "H_CONAN", "H_SCHAEDEL", "H_RING", "H_PILZCHEN" })
        EXPECT_EQ(inv_GetCount(given), 0) << given;
    EXPECT_EQ(inv_GetCount("H_MUTTER"), 1) << "kept for the trade master";
    tst_LogStep("barter");

    // The village trader greets the hero and opens his screen: a purchase, and back to play.
    const int gold = inv_GetCount("GOLDCOIN");
    ASSERT_TRUE(tst_PlayerTalkTo("SHACH_TRADERX", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("SHACH_TRADERX_1TALK"));
    ASSERT_TRUE(tst_PlayerBuy(1, 300)) << "no trader's screen, mode " << std::hex << gGameMode;
    EXPECT_LT(inv_GetCount("GOLDCOIN"), gold) << "nothing bought";
    EXPECT_EQ(s.talkFlags & 1, 0u);
    ASSERT_TRUE(tst_PlayerSettle(900));
    tst_LogStep("trader");

    // The gambler's game lost: his red ball wins, and his wife leaves the way to the magnet.
    Talk("ZOCKER", 6000);
    EXPECT_TRUE(tst_PlayerSaw("ASGAMBLER_LETSPLAY"));
    EXPECT_TRUE(tst_PlayerSaw("ASGAMBLER_YOULOOSE"));
    EXPECT_EQ(s.gamblerBeaten, 0);
    EXPECT_EQ(s.gamblerWifeGone, 1);
    Shot("volcano_gambler");
    tst_LogStep("lost");
    // The crate that holds the magnet fast broken; the magnet turned towards the game; the game won.
    ASSERT_TRUE(tst_PlayerStrike(MagnetCrate, 3000)) << "the crate stands";
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gVolcanoState.magnetFieldArmed != 0; }, 300)) << "no magnet field";
    ASSERT_TRUE(tst_PlayerSettle(900));   // the last blow ends before the hero turns to the magnet
    Use("E_MAGNETFELD");
    EXPECT_TRUE(tst_PlayerSaw("QH_MAGNET"));
    EXPECT_EQ(s.magnetTurned, 1);
    Talk("ZOCKER", 6000);
    EXPECT_TRUE(tst_PlayerSaw("ASGAMBLER_YOUWIN"));
    EXPECT_EQ(inv_GetCount("Q_COIN_B"), 1);
    ExpectBytes({ { 159, 1 }, { 160, 1 }, { 161, 1 } });
    tst_LogStep("won");
}

// (B) The village: the brother's errand, Fredo's crystal and the paper, and the trade master's
// farewell down the lift to the first dungeon.
void VolcanoTest::PlayTheErrands()
{
    const VolcanoState& s = gVolcanoState;
    Talk("BRUDER");
    EXPECT_TRUE(tst_PlayerSaw("!BROTHER_NEEDEVIDENCE"));
    EXPECT_EQ(s.brotherState, 2);
    // Fredo, who sees the hero's axe, helps for a blue crystal and leads the candidate away.
    Talk("SHACH FREDO", 6000);
    EXPECT_TRUE(tst_PlayerSaw("!FREDO_IHELPYOU"));
    if (s.fredoState < 3) {   // else the way to him took the crystal up, and he traded at once
        EXPECT_EQ(s.fredoState, 2);
        ASSERT_NO_FATAL_FAILURE(TakeUp("VS CRYSTAL", "Q_CRYST_BLUE"));
        Talk("SHACH FREDO", 6000);
    }
    EXPECT_TRUE(tst_PlayerSaw("FREDO_IDOTRADE"));
    EXPECT_TRUE(tst_PlayerSaw("ASCRYSTAL_CANDIDATE1TALK"));
    EXPECT_EQ(inv_GetCount("Q_CRYST_BLUE"), 0);
    EXPECT_EQ(s.fredoState, 3);
    tst_LogStep("fredo");
    // The paper that clears the brother's brother: his coin.
    ASSERT_NO_FATAL_FAILURE(TakeUp("DOKUMENTE", "Q_DOKU"));
    EXPECT_TRUE(tst_PlayerSaw("!PAPER_EVIDENCE"));
    Talk("BRUDER");
    EXPECT_TRUE(tst_PlayerSaw("!BROTHER_HEREISCOIN"));
    EXPECT_EQ(inv_GetCount("Q_COIN_C"), 1);
    ExpectBytes({ { 146, 3 }, { 148, 3 } });
    tst_LogStep("brother");

    // Three coins for the trade master: the farewell by the lift, which takes the hero down.
    ASSERT_TRUE(tst_PlayerTalkTo("HANDELSMEISTERAS", kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return tst_PlayerSaw("MASTER_QUESTDONE"); }, 300));
    for (int i = 0; i < 20 && gMapNumber == 1; i++) tst_PlayerSettle(900);
    ASSERT_TRUE(tst_PlayerWaitForMap(7, 2, 900)) << "no travel to the first dungeon";
    EXPECT_TRUE(tst_PlayerSaw("ASEND_QH2TALK"));
    for (const char* taken : { "Q_COIN_A", "Q_COIN_B", "Q_COIN_C", "Q_BALLBLUE", "H_MUTTER" })
        EXPECT_EQ(inv_GetCount(taken), 0) << taken;
    ExpectBytes({ { 143, 1 }, { 144, 2 }, { 145, 3 }, { 146, 3 }, { 148, 3 }, { 150, 4 }, { 151, 1 }, { 153, 2 },
                  { 154, 1 }, { 155, 2 }, { 156, 0x1F }, { 157, 5 }, { 158, 1 }, { 159, 1 }, { 160, 1 }, { 161, 1 },
                  { 162, 1 }, { 163, 0 }, { 164, 0 }, { 165, 9 }, { 169, 1 } });
    tst_LogStep("farewell");
}

// What the arrival leaves in the block.
void ArrivalDone(VolcanoState& s) { s.arrivalSeen = 1, s.oldOneSceneDone = 1; }

// The axe that the hero brings from his journey: the row's gear holds seven weapons, not the axe
// that Fredo looks for.
void BringTheAxe()
{
    EXPECT_EQ(inv_GetCount("WP_AXE"), 0);
    inv_AddItem("WP_AXE", 1);
}

// What the jail and the steam leave: the master met and moved, the arrest, five rules, the prayer,
// the release, the blast, the coin, the bucket and the mended pipe, with the mead it brought.
void JailAndSteamDone(VolcanoState& s)
{
    ArrivalDone(s);
    s.masterMet = 1, s.masterMoved = 2, s.arrestState = 2, s.rulesRead = 0x1F, s.rulesReadCount = 5;
    s.prayerState = 2, s.jailOpened = 1, s.jailDoorArmed = 0;
    s.workerState = 4, s.wallBlown = 1, s.shovelSceneDone = 1, s.steamCut = 0, s.pipeRepaired = 1;
    s.coinsFound = 1, s.bucketOnScale = 1;
}

// (A) From the volcano row: the arrival and the Old One; the chapter's save brings the hero into the
// village.
TEST_F(VolcanoTest, TheVolcanoRowMeetsTalisAndArkanAndTheOldOneTakesHer)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheVolcano());
    ASSERT_NO_FATAL_FAILURE(PlayTheArrival());
    Shot("volcano_arrival");
    BringTheAxe();
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAt(1, 0));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("!QH_STARTSHACH"));
    EXPECT_GE(inv_GetCount("COMPASS"), 1);
    EXPECT_EQ(inv_GetCount("WP_AXE"), 1);
    tst_LogStep("village");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// (B) The village from a save the test writes as the arrival leaves the game: the trade master, the
// arrest, five rules and the prayer, the release; the worker's blast, the shovel and the coin, the
// bucket on the scale and the pipe. Its block is the one the second half starts from.
TEST_F(VolcanoTest, TheVillageJailsTheHeroAndHeMendsItsSteam)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheVolcano());
    ArrivalDone(gVolcanoState);
    BringTheAxe();
    VolcanoState want = gVolcanoState;
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAt(1, 0));
    ASSERT_NO_FATAL_FAILURE(PlayTheVillage());
    ASSERT_NO_FATAL_FAILURE(PlayTheSteam());
    Shot("volcano_village");
    JailAndSteamDone(want);
    want.stompZone = gVolcanoState.stompZone, want.magnetFieldArmed = gVolcanoState.magnetFieldArmed;
    want.pinboardPage = gVolcanoState.pinboardPage;
    ExpectBlock(want, "the block the trade starts from");
    for (const char* item : { "H_MET", "Q_COIN_A", "WP_AXE" }) EXPECT_EQ(inv_GetCount(item), 1) << item;
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheMenu());
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// What the trade leaves: the barter chain done with trader 1 last, the magnet turned and the
// gambler beaten, his wife gone, the second coin.
void TradeDone(VolcanoState& s)
{
    JailAndSteamDone(s);
    s.barterStep = 9, s.barterTrader = 1, s.magnetTurned = 1, s.gamblerBeaten = 1, s.gamblerWifeGone = 1;
    s.coinsFound = 2;
}

// (B) The village on from a save the test writes as the jail and the steam leave it: the barter
// chain 1, 3, 4, 7, 9, the trader's screen, the gambler lost once, the magnet and the gambler won.
// Its block is the one the errands start from.
TEST_F(VolcanoTest, TheVillageTradesForTheBallAndTheMagnetBeatsTheGambler)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheVolcano());
    JailAndSteamDone(gVolcanoState);
    BringTheAxe();
    for (const char* item : { "H_MET", "Q_COIN_A" }) inv_AddItem(item, 1);
    VolcanoState want = gVolcanoState;
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAt(1, 0));
    ASSERT_NO_FATAL_FAILURE(PlayTheTrade());
    TradeDone(want);
    // The purchase took one of the goods from the trader's stock.
    int sold = 0;
    for (int e = 0; e < VOLCANO_GOODS_SIZE / 5; e++) sold += want.traderGoods[5 * e + 1] - gVolcanoState.traderGoods[5 * e + 1];
    EXPECT_EQ(sold, 1);
    std::memcpy(want.traderGoods, gVolcanoState.traderGoods, sizeof want.traderGoods);
    want.stompZone = gVolcanoState.stompZone, want.magnetFieldArmed = gVolcanoState.magnetFieldArmed;
    want.pinboardPage = gVolcanoState.pinboardPage;
    ExpectBlock(want, "the block the errands start from");
    for (const char* item : { "Q_BALLBLUE", "H_MUTTER", "Q_COIN_A", "Q_COIN_B", "WP_AXE" })
        EXPECT_EQ(inv_GetCount(item), 1) << item;
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheMenu());
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// (B) The village's errands from a save the test writes as the trade leaves it: the brother, Fredo's
// crystal and the paper, the farewell down to the first dungeon, and its save.
TEST_F(VolcanoTest, TheVillagesErrandsEndInTheMastersFarewellDownTheLift)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheVolcano());
    TradeDone(gVolcanoState);
    BringTheAxe();
    for (const char* item : { "Q_BALLBLUE", "H_MUTTER", "Q_COIN_A", "Q_COIN_B" }) inv_AddItem(item, 1);
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAt(1, 0));
    ASSERT_NO_FATAL_FAILURE(PlayTheErrands());
    Shot("volcano_dungeon");
    ASSERT_NO_FATAL_FAILURE(SaveThroughTheMenu());
    tst_LogStep("saved");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// --- The dungeons, each chapter from a save it writes itself ----------------------------------

// What the arrival, the Old One and the village leave in the block.
void VillageDone(VolcanoState& s)
{
    s.arrivalSeen = 1, s.oldOneSceneDone = 1;
    s.masterMet = 1, s.prayerState = 2, s.fredoState = 3, s.brotherState = 3, s.coinsFound = 3;
    s.workerState = 4, s.wallBlown = 1, s.arrestState = 2, s.shovelSceneDone = 1, s.masterMoved = 2;
    s.rulesRead = 0x1F, s.rulesReadCount = 5;
    s.jailOpened = 1, s.magnetTurned = 1, s.gamblerBeaten = 1, s.gamblerWifeGone = 1, s.pipeRepaired = 1;
    s.barterStep = 9, s.bucketOnScale = 1;
}

// A save of the game as it stands loaded at entry 0 of `map`, as a chapter starts that writes its
// own: the map's set-up goes on from the story written into the block.
bool LoadWrittenAt(int map)
{
    const VolcanoMapInfo* m = vlcw_MapInfo(map);
    const i32 at[3] = { 4096, m->base * 512, m->rows * 2048 - 10240 };
    return tst_LoadWrittenSave(7, map, 0, at);
}

// The living creature or object of that name, while it is not removed.
GameObject* Named(const char* name)
{
    GameObject* o = obj_FindByName(name, 0);
    return o && !(o->flagsA & ofa_REMOVED) ? o : nullptr;
}

// A floor switch stepped on from the south and left again the way the hero came.
bool StepOnSwitch(const char* name)
{
    const GameObject* sw = obj_FindByName(name, 0);
    if (!sw) return false;
    const i32 x = sw->pos[0], z = sw->pos[2];
    return tst_PlayerWalkTo(x, z - 4096, 256, kWalk) && tst_PlayerWalkTo(x, z, 256, kWalk) &&
           tst_PlayerWalkTo(x, z - 4096, 256, kWalk);
}

u8 DoorState(const char* name)
{
    const GameObject* door = obj_FindByName(name, 0);
    return door ? door->area.door.state : 255;
}
bool Opened(const char* name) { return DoorState(name) == 2 || DoorState(name) == 3; }

// (C) The first dungeon: the lift crashes in, the lever holds doors 1 and 2 open for a while, the
// switches 1, 3, 4 and 5 open doors 6 and 7 for good, and the crystal struck to pieces shows the
// code in the light.
TEST_F(VolcanoTest, TheFirstDungeonsLiftLeverSwitchesAndCrystal)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheVolcano());
    VillageDone(gVolcanoState);
    ASSERT_TRUE(LoadWrittenAt(2));
    const VolcanoState& s = gVolcanoState;
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(tst_PlayerSaw("!QH_UFF"));
    EXPECT_EQ(s.dungeonArrived, 1);
    EXPECT_EQ(s.dungeonVisited, 1);
    Shot("volcano_dungeon1");
    Step("dungeon 1");

    // The lever: the gear turns and doors 1 and 2 stand open.
    ASSERT_TRUE(tst_PlayerUseZone("E_SCHALTER1", kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return Opened("DOOR1") && Opened("DOOR2"); }, 900));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gVolcanoState.gearLeverUsed != 0; }, 900));
    Step("lever");

    // Switches 1, 3, 4 and 5, each stepped on once from the south.
    for (const char* sw : { "SWITCH1", "SWITCH3", "SWITCH4", "SWITCH5" }) ASSERT_TRUE(StepOnSwitch(sw)) << sw;
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gVolcanoState.door7Opened != 0; }, 900));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(Opened("DOOR6"));
    EXPECT_TRUE(Opened("DOOR7"));
    Step("switches");

    // The crystal.
    ASSERT_TRUE(tst_PlayerStrike([] { return Named("SHACH D CRYSTAL"); }, 3000));
    ASSERT_TRUE(tst_PlayerSettle(900));
    ASSERT_TRUE(tst_PlayerUseZone("E_LIGHTRIDDLE", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(tst_PlayerLastBox(), "QH_CODESHOWN");
    ExpectBytes({ { 171, 1 }, { 172, 1 }, { 173, 1 }, { 174, 1 }, { 178, 1 } });
    Shot("volcano_crystal");
    Step("crystal");

    // Beyond doors 6 and 7 the way on to the second dungeon.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_7_3_1_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(7, 3, 600));
    Step("on");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// What the first dungeon adds.
void FirstDungeonDone(VolcanoState& s)
{
    VillageDone(s);
    s.lightRiddleSolved = 1, s.dungeonArrived = 1, s.gearLeverUsed = 1, s.dungeonVisited = 1, s.door7Opened = 1;
}

// Walks through the points in turn.
bool WalkVia(std::initializer_list<std::pair<i32, i32>> points)
{
    for (const auto& [x, z] : points)
        if (!tst_PlayerWalkTo(x, z, 512, kWalk)) return false;
    return true;
}

// A switch zone of the chain room used once its gears stand still.
bool UseChainSwitch(const char* zone)
{
    return tst_PlayerWaitFor([] { return gVolcanoRotationsRunning == 0; }, 300) && tst_PlayerUseZone(zone, kWalk) &&
           tst_PlayerWaitFor([] { return gVolcanoRotationsRunning == 0; }, 300);
}

// (D) The second dungeon: the chains let down, the three gears turned, the ninth crate pushed onto
// its spot so that the platform starts, and the white crystal, whose vision sends the hero on to
// the third dungeon.
TEST_F(VolcanoTest, TheSecondDungeonsChainsGearsCratesAndVision)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheVolcano());
    FirstDungeonDone(gVolcanoState);
    ASSERT_TRUE(LoadWrittenAt(3));
    const VolcanoState& s = gVolcanoState;
    Step("dungeon 2");

    // East along the far wall, clear of the blade wheels' strips, then south to the chain room.
    ASSERT_TRUE(WalkVia({ { 45056, 221184 }, { 45056, 207872 } }));
    ASSERT_TRUE(tst_PlayerUseZone("ED_SCHALTER1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(300));
    EXPECT_EQ(s.chainBits, 0x02);
    GameObject* block = gVolcanoDungeon.gearBlocks[0];
    ASSERT_NE(block, nullptr);
    const i32 low = block->pos[1];
    for (const char* zone : { "E_SCHALTER3", "E_SCHALTER4", "E_SCHALTER5" }) ASSERT_TRUE(UseChainSwitch(zone)) << zone;
    ASSERT_TRUE(UseChainSwitch("E_SCHALTER3"));
    EXPECT_EQ(s.chainBits, 0x02 | 0x08 | 0x10);
    EXPECT_EQ(s.gearAngles[0], 2048);
    EXPECT_EQ(s.gearAngles[1], 1024);
    EXPECT_EQ(s.gearAngles[2], 1024);
    EXPECT_EQ(block->pos[1], low) << "gear 1's passage open again";
    Shot("volcano_chains");
    Step("chains");

    // The riddle room: the run armed at its start, the last crate pushed north onto its spot.
    ASSERT_TRUE(tst_PlayerWalkInto("W_RIDDLESTART", kWalk));
    EXPECT_EQ(s.riddleRunArmed, 1);
    const TriggerZone* spot = trg_FindZone("_ROOM1POS9");
    ASSERT_NE(spot, nullptr);
    const i32 x = (spot->min[0] + spot->max[0]) / 2, z = (spot->min[2] + spot->max[2]) / 2;
    ASSERT_TRUE(WalkVia({ { x + 4096, z - 8192 } }));
    ASSERT_TRUE(tst_PlayerPushCrate(x, z - 2048, x, z, kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gVolcanoState.riddlePlatformDone != 0; }, 900));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    Step("crates");

    // The crystal, and the vision.
    const GameObject* crystal = obj_FindByName("CRYSTAL_WHITE", 0);
    ASSERT_NE(crystal, nullptr);
    ASSERT_TRUE(WalkVia({ { x + 4096, crystal->pos[2] } }));   // round the crates
    ASSERT_TRUE(tst_PlayerWalkTo(crystal->pos[0], crystal->pos[2], 256, kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return !Named("CRYSTAL_WHITE"); }, 300)) << "the crystal is taken up";
    tst_PlayerSettle(1800);
    ASSERT_TRUE(tst_PlayerWaitForMap(7, 4, 1800));
    EXPECT_TRUE(tst_PlayerSaw("!ODRICK_POSTVISION"));
    ExpectBytes({ { 199, 1 } });
    Step("vision");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// What the second dungeon adds: the chains down, the gears turned, the platform run.
void SecondDungeonDone(VolcanoState& s)
{
    FirstDungeonDone(s);
    s.chainBits = 0x1A, s.gearAngles[0] = 2048, s.gearAngles[1] = 1024, s.gearAngles[2] = 1024;
    s.riddlePlatformDone = 1;
}

// What the third dungeon adds: the wall broken, the moon walked, the hint shown, the wyrm dead.
void ThirdDungeonDone(VolcanoState& s)
{
    SecondDungeonDone(s);
    s.wyrmWallBroken = 1, s.moonStep = 17, s.saveHintShown = 1, s.wyrmDead = 1, s.wyrmMusic = 99;
}

// A walk-in zone of a row entered from the south and left the same way, so that its neighbours
// along the row stay untouched.
bool StepIntoFromSouth(const char* name)
{
    const TriggerZone* z = trg_FindZone(name);
    if (!z) return false;
    const i32 x = (z->min[0] + z->max[0]) / 2, mid = (z->min[2] + z->max[2]) / 2;
    return tst_PlayerWalkTo(x, mid - 4096, 256, kWalk) && tst_PlayerWalkTo(x, mid, 256, kWalk) &&
           tst_PlayerSettle(900) && tst_PlayerWalkTo(x, mid - 4096, 256, kWalk);
}

// The wyrm's head, which comes down within a blade's reach, while the wyrm lives.
GameObject* TheWyrmsHead()
{
    const VolcanoWyrmFight& f = gVolcanoWyrmFight;
    if (!vlc_WyrmAlive() || f.hitPoints <= 0 || !f.head || (f.head->flagsA & ofa_REMOVED)) return nullptr;
    return f.head;
}

// (E) The third dungeon: the wall bursts and the second wyrm shows itself, the moon walk opens doors
// 1 and 2, the save hint is answered no, the wyrm woken at its hole is fought until it sinks back
// into the wall, and the walk past its end sets the wyrm's music to rest.
TEST_F(VolcanoTest, TheThirdDungeonsBreakThroughMoonWalkSaveHintAndWyrm)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheVolcano());
    SecondDungeonDone(gVolcanoState);
    ASSERT_TRUE(LoadWrittenAt(4));
    const VolcanoState& s = gVolcanoState;
    Step("dungeon 3");

    // East of the named row, south, then west to the wall.
    ASSERT_TRUE(WalkVia({ { 83968, 176128 }, { 83968, 124928 } }));
    ASSERT_TRUE(tst_PlayerWalkInto("WD_SHOW", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_EQ(s.wyrmWallBroken, 1);
    EXPECT_TRUE(tst_PlayerSaw("QH_WHATWASTHAT"));
    Step("break-through");

    // The moon walk: 1, 2, 3, 4, 1, 2, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2.
    char zone[16];
    for (u8 n : kVolcanoMoonSequence) {
        std::snprintf(zone, sizeof zone, "W_MOON%d", n + 1);
        ASSERT_TRUE(StepIntoFromSouth(zone)) << zone;
    }
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_EQ(s.moonStep, 17);
    EXPECT_TRUE(tst_PlayerSaw("QH_FOUNDIT"));
    EXPECT_TRUE(Opened("DOOR1"));
    EXPECT_TRUE(Opened("DOOR2"));
    Step("moon");

    // The save hint, answered no.
    const TriggerZone* hint = trg_FindZone("WD_HINTSAVE");
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo((hint->min[0] + hint->max[0]) / 2, (hint->min[2] + hint->max[2]) / 2 - 4096, 256, kWalk));
    ASSERT_TRUE(tst_PlayerWalkInto("WD_HINTSAVE", kWalk));
    ASSERT_TRUE(tst_PlayerAnswer(1, 1800)) << "no save hint";
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("SAVE_HINT"));
    EXPECT_EQ(s.saveHintShown, 1);
    EXPECT_EQ(gSaveAllowed, 0u) << "no saving before the wyrm";
    Step("hint");

    // The wyrm, woken at its hole and fought there.
    ASSERT_TRUE(WalkVia({ { (hint->min[0] + hint->max[0]) / 2, 151552 }, { 83968, 151552 }, { 147456, 126976 } }));
    ASSERT_TRUE(tst_PlayerWalkInto("W_MUSICON", kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return vlc_WyrmAlive(); }, 300));
    EXPECT_EQ(s.wyrmMusic, 2);
    Shot("volcano_wyrm");
    ASSERT_TRUE(tst_PlayerStrike(TheWyrmsHead, 12000)) << "the wyrm fights on with " << gVolcanoWyrmFight.hitPoints;
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gVolcanoState.wyrmDead != 0; }, 900));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(gSaveAllowed, 1u);
    Step("wyrm");

    // Past its end.
    ASSERT_TRUE(WalkVia({ { 83968, 151552 } }));
    ASSERT_TRUE(StepIntoFromSouth("WD_WYRMTOT"));
    ExpectBytes({ { 196, 17 }, { 197, 99 }, { 198, 1 }, { 200, 1 }, { 207, 1 } });
    Step("wyrm's end");

    // Beyond the wyrm the way out to the outer volcano.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_7_5_1_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(7, 5, 600));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// What the outer volcano adds: the reflectors, the three balls and the guards passed.
void OuterVolcanoDone(VolcanoState& s)
{
    ThirdDungeonDone(s);
    s.reflectorTurns = 5, s.ballsPlaced = 3, s.guardPassed = 1, s.guardTalked = 1;
}

// The reflectors turned from their zones until they stand as `bits` (bit i reflector A + i).
bool TurnReflectors(u8 bits)
{
    const char* const zones[4] = { "E_REFLECT_A", "E_REFLECT_B", "E_REFLECT_C", "E_REFLECT_D" };
    for (int i = 0; i < 4; i++) {
        if (((gVolcanoState.reflectorTurns >> i) & 1) == ((bits >> i) & 1)) continue;
        if (!tst_PlayerUseZone(zones[i], kWalk) ||
            !tst_PlayerWaitFor([] { return gVolcanoRotationsRunning == 0; }, 300))
            return false;
    }
    return gVolcanoState.reflectorTurns == bits;
}

// The ball started from the lever, until it has sunk into the hole the reflectors lead it to.
bool StartTheBall(u8 placed)
{
    return tst_PlayerUseZone("E_START", kWalk) && tst_PlayerSettle(900) &&
           tst_PlayerWaitFor([=] { return gVolcanoState.ballsPlaced == placed; }, 3600) && tst_PlayerSettle(1800);
}

// (F) The outer volcano: the seven gifts taken up on the way, the reflectors set 1111, 0001 and 0101
// with a ball started for each, which sinks into the next hole, and the Shach guard given the
// gifts, who lets the hero pass while his fellow walks off.
TEST_F(VolcanoTest, TheOuterVolcanosReflectorsBallsAndTheGuardsGifts)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheVolcano());
    ThirdDungeonDone(gVolcanoState);
    ASSERT_TRUE(LoadWrittenAt(5));
    const VolcanoState& s = gVolcanoState;
    Step("outer volcano");

    // The gifts along the way.
    for (int g = 0; g < 7; g++) ASSERT_TRUE(tst_PlayerWalkTo(5120 + 4096 * g, 56320, 256, kWalk)) << g;
    ASSERT_TRUE(tst_PlayerWaitFor([] { return inv_GetCount("Q_GAEN") == 7; }, 120)) << inv_GetCount("Q_GAEN");
    Step("gifts");

    // Three balls, each by its own setting of the reflectors.
    const u8 settings[3] = { 0xF, 0x1, 0x5 };
    for (int b = 0; b < 3; b++) {
        ASSERT_TRUE(TurnReflectors(settings[b])) << "setting " << b;
        ASSERT_TRUE(StartTheBall(u8(b + 1))) << "ball " << b << " placed " << int(s.ballsPlaced);
    }
    Shot("volcano_balls");
    Step("balls");

    // South round the ball table, then east to the guard.
    ASSERT_TRUE(WalkVia({ { 30720, 38912 }, { 96256, 38912 }, { 96256, 52224 }, { 165888, 52224 } }));
    ASSERT_TRUE(tst_PlayerTalkTo("SHACH GUARD", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_EQ(inv_GetCount("Q_GAEN"), 0);
    EXPECT_TRUE(tst_PlayerSaw("SHACHGUARD_DONE"));
    const GameObject* second = obj_FindByName("SHACH GUARD2", 0);
    EXPECT_TRUE(!second || (second->flagsA & ofa_HIDDEN)) << "the second guard has walked off";
    ExpectBytes({ { 137, 5 }, { 138, 3 }, { 139, 1 } });
    Step("guards");

    // Past the guards the way on to the fourth dungeon.
    ASSERT_TRUE(tst_PlayerWalkInto("WJ_7_8_1_0", kWalk));
    ASSERT_TRUE(tst_PlayerWaitForMap(7, 8, 600));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The story block as the region change is requested.
VolcanoState gAtTravel;
int gTravelRegion, gTravelMap;
void (*gRequestMapChange)(int, int, int, int);
void NoteTravel(int region, int map, int entry, int extra)
{
    if (region != gRegionNumber) gAtTravel = gVolcanoState, gTravelRegion = region, gTravelMap = map;
    gRequestMapChange(region, map, entry, extra);
}

bool Asking()
{
    for (const TextBox& b : gDlg.boxes)
        if ((b.flags & tbf_INUSE) && !(b.flags & tbf_CLOSING) && (b.flags & tbf_ASKING)) return true;
    return false;
}

// Closes the boxes that come, one tap each, until a box asks; false when none asked within `frames`.
bool CloseBoxesUntilAsked(int frames)
{
    for (int i = 0; i < frames; i++) {
        if (Asking()) return true;
        if (!(gGameMode & mode_CONVERSATION)) {
            tst_PlayerFrame(0);
            continue;
        }
        tst_PlayerFrame(in_ACTION);
        for (int k = 0; k < 20 && !Asking(); k++) tst_PlayerFrame(0);
    }
    return Asking();
}

// Answers the guardian's six questions right, each as it is asked. A tap that closes a box must
// not fall on the next question as it opens.
bool AnswerTheGuardian()
{
    for (int q = 0; q < 6; q++) {
        if (!CloseBoxesUntilAsked(3600)) return false;
        const std::string key = tst_PlayerLastBox();   // the question on screen, "GUARDIAN_" and its number
        if (key.rfind("GUARDIAN_", 0) != 0) return false;
        const int n = std::atoi(key.c_str() + 9);
        if (n < 0 || n >= GUARDIAN_QUESTIONS || !tst_PlayerAnswer(kGuardianAnswers[n], 600)) return false;
    }
    return true;
}

// (G) The fourth dungeon: the guardian's six questions answered right, the monoliths touched 1 to
// 12 as his beams showed them, the crystal key set on its plate, the stardust taken up and Arkan's
// farewell, which sends the hero to the ruins with the volcano's story complete.
TEST_F(VolcanoTest, TheFourthDungeonsGuardianMonolithsKeyStardustAndFinale)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheVolcano());
    OuterVolcanoDone(gVolcanoState);
    ASSERT_TRUE(LoadWrittenAt(8));
    const VolcanoState& s = gVolcanoState;
    Step("dungeon 4");

    // The key first: taken up and set on its plate, which opens doors 3 and 4.
    ASSERT_TRUE(tst_PlayerUseZone("ED_CRYSTALGET", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("Q_CRYSTKEY"), 1);
    ASSERT_TRUE(tst_PlayerUseZone("E_STARTER", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_EQ(s.crystalKeyMounted, 1);
    EXPECT_EQ(inv_GetCount("Q_CRYSTKEY"), 0);
    EXPECT_TRUE(Opened("DOOR3"));
    EXPECT_TRUE(Opened("DOOR4"));
    Step("key");

    // The guardian's questions, then his beams over the hall.
    ASSERT_TRUE(tst_PlayerWalkInto("W_MONOLITH_STARTFACE", kWalk));
    ASSERT_TRUE(AnswerTheGuardian());
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("GUARDIAN_ALLCORRECT"));
    EXPECT_EQ(s.guardianStage, 2);
    Step("guardian");

    // The twelve stones in their order.
    char zone[24];
    for (int n = 1; n <= VOLCANO_MONOLITHS; n++) {
        std::snprintf(zone, sizeof zone, "E_MONOLITH%d", n);
        ASSERT_TRUE(tst_PlayerUseZone(zone, kWalk)) << zone;
        if (n < VOLCANO_MONOLITHS) {
            ASSERT_TRUE(tst_PlayerWaitFor([&] { return s.monolithProgress == n; }, 120)) << zone;
        }
    }
    ASSERT_TRUE(tst_PlayerSettle(3600));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gVolcanoState.guardianStage == 5; }, 1800));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("GUARDIAN_GOTOTHERUINS"));
    Shot("volcano_monoliths");
    Step("monoliths");

    // The stardust the solution showed.
    const GameObject* dust = obj_FindByName("VS STARDUST", 0);
    ASSERT_NE(dust, nullptr);
    EXPECT_FALSE(dust->flagsA & ofa_HIDDEN);
    ASSERT_TRUE(tst_PlayerWalkTo(dust->pos[0], dust->pos[2], 256, kWalk));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return inv_GetCount("Q_STARDUST") == 1; }, 120));
    Step("stardust");

    // Arkan's farewell, and the travel to the ruins.
    gRequestMapChange = gScriptCalls.requestMapChange;
    gScriptCalls.requestMapChange = NoteTravel;
    ASSERT_TRUE(tst_PlayerWalkInto("W_ENDSEQ", kWalk));
    tst_PlayerSettle(6000);
    ASSERT_TRUE(tst_PlayerWaitForMap(8, 6, 1800));
    gScriptCalls.requestMapChange = gRequestMapChange;
    EXPECT_TRUE(tst_PlayerSaw("!ASFINAL_KHAN_DONE"));
    EXPECT_EQ(inv_GetCount("Q_STARDUST"), 0);
    EXPECT_EQ(gTravelRegion * 100 + gTravelMap, 806);
    const u8* block = reinterpret_cast<const u8*>(&gAtTravel);
    const Byte want[] = { { 137, 5 }, { 138, 3 }, { 139, 1 }, { 140, 1 }, { 141, 1 }, { 143, 1 },  { 144, 2 },
                          { 145, 3 }, { 146, 3 }, { 148, 3 }, { 150, 4 }, { 151, 1 }, { 153, 2 },  { 154, 1 },
                          { 155, 2 }, { 156, 0x1F }, { 157, 5 }, { 158, 1 }, { 159, 1 }, { 160, 1 }, { 161, 1 },
                          { 162, 1 }, { 163, 0 }, { 164, 0 }, { 165, 9 }, { 169, 1 }, { 171, 1 }, { 172, 1 },
                          { 173, 1 }, { 174, 1 }, { 178, 1 }, { 196, 17 }, { 197, 99 }, { 198, 1 }, { 199, 1 },
                          { 200, 1 }, { 201, 0 }, { 202, 0 }, { 203, 5 }, { 204, 1 }, { 205, 1 }, { 207, 1 } };
    for (const Byte& b : want) EXPECT_EQ(block[b.offset], b.want) << "byte " << b.offset;
    for (int reserved : { 147, 175 }) EXPECT_EQ(block[reserved], 0) << "byte " << reserved;
    for (const auto& [from, count] : { std::pair{ 75, 62 }, std::pair{ 181, 3 }, std::pair{ 213, 3 } })
        for (int i = from; i < from + count; i++) EXPECT_EQ(block[i], 0) << "reserved byte " << i;
    Step("ruins");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
