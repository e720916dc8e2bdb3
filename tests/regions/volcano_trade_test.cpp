// The village's gambler, traders and departures on the canyon tests' small fixture map: the two
// balls' flights, the game won or lost and played again, the barter chain both ways, the village
// trader's shop, and Fredo's and the trade master's scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/decal.h"
#include "shell/datafile.h"
#include "shell/modes.h"
#include "tests/regions/volcano_script_fixture.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "ui/trader.h"
#include "world/camera.h"
#include "world/lifts.h"
#include "world/motion.h"
#include "world/script.h"
#include "world/scriptmove.h"

namespace {

// Load is handed both names; the gambler's first game marks W_ZOCKERWOMAN done and Fredo's scene
// marks W_GETOUT done, which the tests read back with cnyt_Done.
const char* const kZones[] = { "W_ZOCKERWOMAN", "W_GETOUT" };
const char* const kSounds[] = { "MAGNET", "BOMBFALL" };
// Has to equal the number of names in kSounds, since it sizes the sounds array and is also the
// count passed to UseSounds.
constexpr int kSoundCount = 2;

using Lines = std::vector<std::string>;

// The last map change asked for. The entry starts at -1 because 0 is a real entry, the one the
// farewell uses, so a request that was not made cannot pass for one.
struct Travel {
    int region = 0, map = 0, entry = -1;
};
Travel gTravel;
// Takes the place of gScriptCalls.requestMapChange during a test, so that a scene which leaves the
// map just notes its goal here. The fourth argument is dropped.
void RecordTravel(int region, int map, int entry, int) { gTravel = { region, map, entry }; }

class VolcanoTradeTest : public volcano_script::VolcanoScriptTest {
protected:
    // SetUp's copy of the global call table, written back in TearDown so that RecordTravel does
    // not stay in place for the next test.
    ScriptCalls savedCalls{};
    // Storage for the table given to UseSounds. It is a member so that it lives as long as the
    // test that plays from it.
    SoundEntry sounds[kSoundCount] = {};

    void SetUp() override
    {
        Load(1, {}, kZones);
        // A failed ASSERT inside Load returns from Load alone, so SetUp has to ask for the failure
        // itself before it works on a map that is not there.
        if (HasFatalFailure()) return;
        quest_Clear();
        dcl_Init();
        OwnStats();
        Hero();
        savedCalls = gScriptCalls;
        // This has to follow the copy above; the other way round, the recorder would be saved and
        // then restored as if it were the real call.
        gScriptCalls.requestMapChange = RecordTravel;
        gTravel = {};
        UseSounds(sounds, kSounds, kSoundCount);
        gVolcanoGamble = {};
    }
    void TearDown() override
    {
        gScriptCalls = savedCalls;
        VolcanoScriptTest::TearDown();
        gVolcanoGamble = {};
    }
    // Without a position the object stays where Shown left it; with one, all three coordinates are
    // overwritten, the height included.
    static GameObject* At(const char* name, const i32 pos[3] = nullptr)
    {
        GameObject* o = Shown(name);
        if (pos)
            for (int k = 0; k < 3; k++) o->pos[k] = pos[k];
        return o;
    }
    // Prepares the ball as its own initialiser does, which installs the behaviour and the
    // cut-scene flag. It does not promise a visible ball: making it visible is the throw's work,
    // and the flight test checks for that.
    static GameObject* Ball(const char* name)
    {
        GameObject* o = cnyt_Named(name);
        vlc_InitGambleBall(o);
        return o;
    }
    // One frame of the ball's own flight: its behaviour, then its move.
    static void Frame(GameObject* ball)
    {
        // The behaviour sets speed and yaw for the current leg and the motion step turns them into
        // a new position. Swapped, the ball would move by the values of the frame before.
        vlc_UpdateGambleBall(ball);
        obj_MotionStep(ball);
    }
    // Uses the same limit as the end of a leg in vlc_FlyBallLeg, so a ball that has just finished
    // a leg counts as being at that leg's goal.
    static bool Near(const GameObject* o, const i32 p[3]) { return obj_GetDistance(o->pos, p) < 401; }
};

// The blue lane in the order start, middle, far end. The path runs mostly along x, and both far
// points serve as resting places, depending on the magnet.
const i32 kBlueStart[3] = { 69365, 0, 175308 }, kBlueVia[3] = { 79216, 0, 175063 }, kBlueEnd[3] = { 81694, 0, 175104 };
const i32 kRedStart[3] = { 69365, 0, 176128 }, kRedVia[3] = { 79216, 0, 176128 }, kRedEnd[3] = { 81694, 0, 176128 };

// --- the balls -----------------------------------------------------------------------------------

TEST_F(VolcanoTradeTest, ABallLiesStillUntilItsThrowIsSetUp)
{
    GameObject* ball = Ball("BLUEBALL");
    ball->pos[0] = 50000, ball->pos[2] = 60000;
    // The initialiser alone has run, not a throw, so the behaviour is in place while the ball has
    // no path to follow yet.
    EXPECT_EQ(ball->behave, vlc_UpdateGambleBall);
    EXPECT_TRUE(ball->flagsA & ofa_CUTSCENE);
    for (int f = 0; f < 30; f++) Frame(ball);
    EXPECT_EQ(ball->pos[0], 50000);
    EXPECT_EQ(ball->pos[2], 60000);
    EXPECT_EQ(ball->speed, 0);
    EXPECT_EQ(gVolcanoGamble.ballSound, nullptr) << "no flight sound either";
}

// Each ball's path by the magnet: where it is at each change of its leg counter (the splash leg
// keeps it where it came), and that it lies still at the end.
TEST_F(VolcanoTradeTest, TheBallsFlyTheirPathsByTheMagnet)
{
    // Halfway between the middle and the far point: (79216 + 81694) / 2 = 80455 in x, and for blue
    // (175063 + 175104) / 2 = 175083 in z, rounded down.
    const i32 blueHalf[3] = { 80455, 0, 175083 }, redHalf[3] = { 80455, 0, 176128 };
    // The magnet swaps the two outcomes. With it blue rests at the far end and red at the middle;
    // without it, the reverse. A ball that ends at the middle has first been to the far end and
    // come back past the halfway point. Step 60 throws the blue ball and step 90 the red one.
    const struct {
        const char* name;
        u8 magnet;
        int step;
        std::vector<const i32*> legs;
        u8 splashRed;
    } cases[] = {
        { "BLUEBALL", 1, 60, { kBlueVia, kBlueVia, kBlueEnd }, 0 },
        { "BLUEBALL", 0, 60, { kBlueEnd, kBlueEnd, blueHalf, kBlueVia }, 0 },
        { "REDBALL", 0, 90, { kRedVia, kRedVia, kRedEnd }, 255 },
        { "REDBALL", 1, 90, { kRedEnd, kRedEnd, redHalf, kRedVia }, 255 },
    };
    for (const auto& c : cases) {
        // The counts checked below, one fall and one splash, are for a single throw, so each case
        // has to start with nothing left from the last.
        Fresh();
        SCOPED_TRACE(std::string(c.name) + (c.magnet ? " with the magnet" : " without"));
        GameObject* ball = Ball(c.name);
        At("ZOCKER");
        gVolcanoState.magnetTurned = c.magnet;
        // Runs the throwing step directly, without the talk and the walking that lead to it in the
        // played scene.
        vlc_RunGamblerGame(c.step);
        EXPECT_FALSE(ball->flagsA & ofa_HIDDEN);
        EXPECT_TRUE(Near(ball, c.name[0] == 'B' ? kBlueStart : kRedStart));
        Frame(ball);
        EXPECT_NE(gVolcanoGamble.ballSound, nullptr) << "the flight sounds";
        std::vector<const i32*> seen;
        // The limit of 2000 frames makes a ball that does not land fail the checks below instead
        // of hanging the test.
        for (int f = 0; f < 2000 && !vlc_Area<VolcanoGambleBall>(ball)->landed; f++) {
            // The two paths have a leg counter each. Their sum changes when either one moves on,
            // so the test need not know which path this ball takes.
            const int before = gVolcanoGamble.magnetPathLeg + gVolcanoGamble.plainPathLeg;
            Frame(ball);
            if (gVolcanoGamble.magnetPathLeg + gVolcanoGamble.plainPathLeg == before) continue;
            // A null goes in first and is replaced when a listed point is near. A leg that ends
            // somewhere unexpected thus stays in the list as null and fails the comparison, rather
            // than being left out.
            seen.push_back(nullptr);
            for (const i32* p : c.legs)
                if (Near(ball, p)) seen.back() = p;
        }
        // Compares addresses, so number, order and place of the leg changes must all match. The
        // points lie far enough apart for one match at most: middle and halfway differ by 1239 in
        // x, well over the limit of 401.
        EXPECT_EQ(seen, c.legs);
        EXPECT_EQ(vlc_Area<VolcanoGambleBall>(ball)->landed, 1);
        EXPECT_EQ(ball->speed, 0);
        EXPECT_EQ(gVolcanoGamble.ballSound, nullptr) << "the flight sound stops when it lies";
        EXPECT_EQ(gSoundTable[snd_FindSound("BOMBFALL")].live, 1) << "one fall a throw";
        // An ASSERT, because the next lines read the first decal.
        ASSERT_EQ(gDecalCount, 1) << "one splash";
        EXPECT_EQ(gDecalStack[0]->life, 550);
        EXPECT_EQ(gDecalStack[0]->colour[0], c.splashRed);
        const i32 x = ball->pos[0];
        for (int f = 0; f < 30; f++) Frame(ball);
        EXPECT_EQ(ball->pos[0], x) << "lying, it stays";
    }
}

// Both balls work from the one gVolcanoGamble record, while the landed flag is in each ball's own
// area. The blue ball's behaviour keeps running here during the red throw, and it must not take
// the new throw for its own.
TEST_F(VolcanoTradeTest, TheBlueBallLiesStillWhileTheRedOneFlies)
{
    GameObject* blue = Ball("BLUEBALL");
    GameObject* red = Ball("REDBALL");
    At("ZOCKER");
    gVolcanoState.magnetTurned = 1;
    vlc_RunGamblerGame(60);
    for (int f = 0; f < 2000 && !vlc_Area<VolcanoGambleBall>(blue)->landed; f++) Frame(blue);
    ASSERT_TRUE(Near(blue, kBlueEnd));
    const i32 x = blue->pos[0], z = blue->pos[2];
    vlc_RunGamblerGame(90);
    for (int f = 0; f < 200; f++) {
        Frame(blue);
        Frame(red);
    }
    EXPECT_EQ(blue->pos[0], x);
    EXPECT_EQ(blue->pos[2], z);
    EXPECT_EQ(blue->speed, 0);
    EXPECT_EQ(vlc_Area<VolcanoGambleBall>(red)->landed, 1);
    // With the magnet turned the red ball comes back to the middle point, where blue stays at the
    // far end.
    EXPECT_TRUE(Near(red, kRedVia));
}

TEST_F(VolcanoTradeTest, ALegEndsNearerThan401)
{
    GameObject* ball = Ball("BLUEBALL");
    const i32 from[3] = { 0, 0, 0 }, to[3] = { 20000, 0, 0 };
    // Distances along x are x - x / 16: 427 lies 401 off, 426 lies 400 off.
    const struct {
        i32 x;
        bool arrived;
        i16 speed;
    } cases[] = { { 20000 - 426, true, 0 }, { 20000 - 427, false, 20 }, { 20000, true, 0 }, { 10000, false, 468 } };
    // The speed is a twentieth of the distance left, rounded down: at x = 10000 the distance is
    // 10000 - 625 = 9375, giving 468, and 401 gives 20. On arrival it is 0.
    for (const auto& c : cases) {
        ball->pos[0] = c.x;
        // No case expects 99, so an old speed left untouched would show. The null channel below
        // also proves that a leg can be flown without a sound.
        ball->speed = 99;
        EXPECT_EQ(vlc_FlyBallLeg(ball, from, to, 1, nullptr), c.arrived) << c.x;
        EXPECT_EQ(ball->speed, c.speed) << c.x;
        if (!c.arrived) {
            EXPECT_EQ(ball->yaw, 1024) << "towards +x";
        }
    }
}

// The volume is the leg's remaining (mode 1) or flown (mode 2) distance as a share of the whole
// throw; any other mode is its own volume and distance.
TEST_F(VolcanoTradeTest, TheFlightSoundFollowsTheLegsShareOfTheThrow)
{
    GameObject* ball = Ball("BLUEBALL");
    VolcanoGambleBall* b = vlc_Area<VolcanoGambleBall>(ball);
    const i32 from[3] = { 0, 0, 0 }, to[3] = { 10000, 0, 0 };
    SoundChannel* ch = nullptr;
    ch = snd_PlaySound(snd_FindSound("MAGNET"), 4096, 40, -1, sndf_3D, from, &ch);
    ASSERT_NE(ch, nullptr);
    // The throw from 0 to 10000 measures 10000 - 625 = 9375. At 5000 there are 4688 left, so the
    // volume is 4688 * 100 / 9375 = 50 and the speed 4688 / 20 = 234. In mode 2 the flown distance
    // drives the speed too: 1875 / 20 = 93. Mode 7 has a distance of 7, whose twentieth is 0, and
    // the speed is held at 20.
    const struct {
        i32 endX;
        int mode;
        i32 ballX;
        int volume;
        i16 speed;
    } cases[] = {
        { 10000, 1, 5000, 50, 234 },   // 4688 of 9375 left
        { 10000, 2, 2000, 20, 93 },    // 1875 flown
        { 10000, 1, 1000, 90, 421 }, { 10000, 7, 5000, 7, 20 },
        { 2000, 1, 0, 127, 468 },   // past the whole throw: the sound layer's most
        { 0, 1, 5000, 0, 234 },     // a throw that starts at its end
    };
    for (const auto& c : cases) {
        b->start[0] = 0, b->end[0] = c.endX;
        ball->pos[0] = c.ballX;
        // Set again for each case to a volume that no row expects, so a call that leaves the
        // channel alone is noticed.
        ch->volume = 40;
        EXPECT_FALSE(vlc_FlyBallLeg(ball, from, to, c.mode, ch));
        EXPECT_EQ(ch->volume, c.volume) << c.mode << " " << c.ballX << " of " << c.endX;
        EXPECT_EQ(ball->speed, c.speed) << c.mode << " " << c.ballX;
    }
}

// --- the game ------------------------------------------------------------------------------------

TEST_F(VolcanoTradeTest, TheHeroLosesWithoutTheMagnetPlaysAgainAndWinsWithIt)
{
    for (const char* name : { "ZOCKER", "ZOCKERWOMAN" }) At(name);
    Ball("BLUEBALL");
    Ball("REDBALL");
    inv_AddItem("Q_BALLBLUE", 1);
    VolcanoState& s = gVolcanoState;
    // Two lost games, a win and a talk after the win. The first win brings the one coin; the last
    // talk gets another line and no second coin.
    const struct {
        u8 magnet;
        Lines said;
        u8 wifeGone;
        int coins;
    } rounds[] = {
        { 0, { "ASGAMBLER_LETSPLAY", "ASGAMBLER_SHOWYAHOW", "ASGAMBLER_YOULOOSE" }, 1, 0 },
        { 0, { "ASGAMBLER_LETSPLAY", "ASGAMBLER_SHOWYAHOW", "ASGAMBLER_YOULOOSE" }, 1, 0 },
        { 1, { "ASGAMBLER_LETSPLAY", "ASGAMBLER_YOUWIN" }, 1, 1 },
        { 1, { "GAMBLER_QUESTDONE" }, 1, 1 },
    };
    int round = 0;
    // There is no Fresh between the rounds: the wife's absence, the coin and the beaten flag have
    // to carry over from one talk to the next.
    for (const auto& r : rounds) {
        // The counter goes up here, so further down the first round is 1, not 0.
        SCOPED_TRACE(round++);
        s.magnetTurned = r.magnet;
        // Read before the talk because the scene takes her away; it is checked for the first
        // round, after which she is gone.
        const bool wifeWasThere = cnyt_Shown("ZOCKERWOMAN");
        vlc_HandleTalk("ZOCKER");
        EXPECT_EQ(tst_PlayOut(), r.said);
        EXPECT_FALSE(InCutScene());
        EXPECT_EQ(s.gamblerWifeGone, r.wifeGone);
        EXPECT_FALSE(cnyt_Shown("ZOCKERWOMAN"));
        if (round == 1) {
            EXPECT_TRUE(wifeWasThere);
            EXPECT_TRUE(cnyt_Done("W_ZOCKERWOMAN"));
        }
        EXPECT_EQ(inv_GetCount("Q_COIN_B"), r.coins);
        EXPECT_EQ(s.coinsFound, r.coins);
        EXPECT_EQ(s.gamblerBeaten, r.coins);
        EXPECT_FALSE(cnyt_Shown("BLUEBALL"));
        EXPECT_FALSE(cnyt_Shown("REDBALL"));
    }
    EXPECT_EQ(tst_Quests(), (Lines{ "NEEDQUATTERBALL", "FINDZOCKERCHEAT+" }));
    // Checked after all four rounds, so it is the sum of the whole course, the talk after the win
    // included.
    EXPECT_EQ(stats.bonusExperience, 7000);
}

TEST_F(VolcanoTradeTest, AHeroInTheGamblersWayStepsAsideFirst)
{
    At("ZOCKER");
    // The rows bracket the area in the gambler's way: x = 66000 is in it and 66764 is not; z =
    // 173814 is in it and 177991 is not.
    const struct {
        i32 x, z;
        bool walks;
    } cases[] = {
        { 66000, 175000, true }, { 66000, 173814, true }, { 66000, 177991, false }, { 66764, 175000, false }
    };
    for (const auto& c : cases) {
        Fresh();
        At("ZOCKER");
        hero->pos[0] = c.x, hero->pos[2] = c.z;
        vlc_RunGamblerGame(0);
        // Looks at the booked calls without letting time pass. Step 15 is the hero's walk and is
        // booked when he is in the way; step 10 goes on with the scene in either case.
        EXPECT_EQ(tst_Booked(vlc_RunGamblerGame, 15) != nullptr, c.walks) << c.x << " " << c.z;
        EXPECT_NE(tst_Booked(vlc_RunGamblerGame, 10), nullptr);
    }
}

// --- the barter chain ----------------------------------------------------------------------------

TEST_F(VolcanoTradeTest, TheChainRunsEitherWayToTheBlueBall)
{
    // The two ways part after step 1, run 2, 5, 8 or 3, 4, 7, and meet again at 9. Each row
    // depends on the one before, which provides both the item and the step its trader asks for.
    const struct {
        u8 trader;
        const char* offer;
        u8 stepAfter;
    } chains[2][5] = {
        { { 1, "TRADER1_MET", 1 },
          { 2, "TRADER2_BUCH", 2 },
          { 4, "TRADER4_HIVEEI", 5 },
          { 3, "TRADER3_DRAZAHN", 8 },
          { 1, "TRADER1_RING", 9 } },
        { { 1, "TRADER1_MET", 1 },
          { 3, "TRADER3_BUCH", 3 },
          { 2, "TRADER2_CONAN", 4 },
          { 4, "TRADER4_SCHAEDEL", 7 },
          { 1, "TRADER1_RING", 9 } },
    };
    for (int chain = 0; chain < 2; chain++) {
        Fresh();
        // The one item given by the test; the others on the way have to come out of the trades.
        inv_AddItem("H_MET", 1);
        for (const auto& t : chains[chain]) {
            // Goes straight to the trader's routine, past vlc_HandleTalk, under which traders 2 to
            // 4 stay silent while the jail is closed.
            vlc_TalkBarterTrader(t.trader);
            EXPECT_EQ(tst_PlayOut(), Lines{ t.offer }) << chain;
            EXPECT_EQ(gVolcanoState.barterStep, t.stepAfter) << chain << " " << t.offer;
        }
        EXPECT_EQ(inv_GetCount("Q_BALLBLUE"), 1) << chain;
        for (const char* gone :
             { "H_MET", "H_BUCH", "H_HIVEEI", "H_CONAN", "H_SCHAEDEL", "H_DRAZAHN", "H_RING", "H_PILZCHEN" })
            EXPECT_EQ(inv_GetCount(gone), 0) << chain << " " << gone;
        // The index doubles as the expected count: 0 after the first way, 1 after the second.
        EXPECT_EQ(inv_GetCount("H_MUTTER"), chain) << "the second way leaves the picture";
        EXPECT_EQ(tst_Quests(), Lines{ "NEEDQUATTERBALL+" });
        EXPECT_EQ(stats.bonusExperience, 10000);
    }
    // The fourth trader buys the picture for gold, and then has nothing.
    vlc_TalkBarterTrader(4);
    // Goes on from the second way's end, with the picture still carried. The sale leaves
    // barterStep at 9, so it lies outside the chain.
    EXPECT_EQ(tst_PlayOut(), Lines{ "TRADER4_MUTTER" });
    EXPECT_EQ(inv_GetCount("GOLDCOIN"), 15);
    EXPECT_EQ(inv_GetCount("H_MUTTER"), 0);
    EXPECT_EQ(gVolcanoState.barterStep, 9);
    vlc_TalkBarterTrader(4);
    EXPECT_EQ(tst_PlayOut(), Lines{ "DEAL_TRADER4NOTHING" });
}

TEST_F(VolcanoTradeTest, TheBarterTradersAreSilentUntilTheJailIsOpen)
{
    // Step 1 with the book would suit trader 2 as well as trader 3, so the silence can only come
    // from the closed jail.
    gVolcanoState.barterStep = 1;
    inv_AddItem("H_BUCH", 1);
    for (const char* trader : { "TRADER2", "TRADER3", "TRADER4" }) {
        vlc_HandleTalk(trader);
        EXPECT_TRUE(tst_QueuedKeys().empty()) << trader;
    }
    gVolcanoState.jailOpened = 1;
    vlc_HandleTalk("TRADER3");
    EXPECT_EQ(tst_QueuedKeys(), Lines{ "TRADER3_BUCH" });
}

TEST_F(VolcanoTradeTest, WithoutAnOfferEveryFittingHintIsSaid)
{
    // An offer takes the place of the hints: at step 8 trader 1 gives a hint when the hero has
    // nothing, but with the ring he makes his offer alone. The lines are left in the queue, so no
    // trade is carried out.
    const struct {
        u8 trader, step;
        const char* carries;
        Lines said;
    } cases[] = {
        { 1, 0, nullptr, { "DEAL_TRADER1DEAL1", "DEAL_TRADER1DEAL2" } },
        { 1, 8, nullptr, { "DEAL_TRADER1DEAL1" } },
        { 1, 8, "H_RING", { "TRADER1_RING" } },
        { 1, 9, nullptr, { "DEAL_TRADER1NOTHING" } },
        { 2, 1, nullptr, { "DEAL_TRADER2DEAL1", "DEAL_TRADER2DEAL2" } },
        { 2, 4, nullptr, { "DEAL_TRADER2NOTHING" } },
        { 3, 5, nullptr, { "DEAL_TRADER3DEAL2" } },
        { 3, 8, nullptr, { "DEAL_TRADER3NOTHING" } },
        { 4, 2, nullptr, { "DEAL_TRADER4DEAL1", "DEAL_TRADER4DEAL3" } },
        { 4, 7, "H_MUTTER", { "TRADER4_MUTTER" } },   // gold first, no hints
        { 4, 7, nullptr, { "DEAL_TRADER4NOTHING" } },
    };
    for (const auto& c : cases) {
        Fresh();
        gVolcanoState.barterStep = c.step;
        if (c.carries) inv_AddItem(c.carries, 1);
        vlc_TalkBarterTrader(c.trader);
        EXPECT_EQ(gVolcanoState.barterTrader, c.trader);
        EXPECT_EQ(tst_QueuedKeys(), c.said) << int(c.trader) << " at " << int(c.step);
    }
}

// Only a listed trade with its own trader moves the chain, and only to that trade's own step.
TEST_F(VolcanoTradeTest, ATradeThatDoesNotFitKeepsTheChain)
{
    const struct {
        int trade;
        u8 trader, step;
        const char* carries;
    } cases[] = {
        { 5, 2, 2, "H_HIVEEI" },     // the wrong trader
        { 6, 4, 4, "H_SCHAEDEL" },   // no such trade
        { 9999, 4, 7, nullptr },     // the picture is gone
        { 9, 1, 5, "H_RING" },       // the ball only at 7 or 8
        { 12345, 1, 3, nullptr },
    };
    for (const auto& c : cases) {
        Fresh();
        VolcanoState& s = gVolcanoState;
        // Sets what vlc_TalkBarterTrader would have left behind, so that the trade routine can be
        // tried with pairs a talk would not produce.
        s.barterTrader = c.trader, s.barterStep = c.step;
        if (c.carries) inv_AddItem(c.carries, 1);
        vlc_DoBarterTrade(c.trade);
        EXPECT_EQ(s.barterStep, c.step) << c.trade;
        if (c.carries) {
            EXPECT_EQ(inv_GetCount(c.carries), 1) << c.trade;
        }
        EXPECT_EQ(inv_GetCount("GOLDCOIN"), 0) << c.trade;
        EXPECT_EQ(inv_GetCount("Q_BALLBLUE"), 0) << c.trade;
    }
}

TEST_F(VolcanoTradeTest, TheVillageTraderOpensOnYesAndClearsItsFlagOnEitherAnswer)
{
    VolcanoState& s = gVolcanoState;
    s.talkFlags = 1;
    // An answer of -1 is the refusal: the flag is cleared, the shop stays shut and no opening step
    // is booked.
    vlc_OpenVillageTrader(-1);
    EXPECT_EQ(s.talkFlags, 0u);
    EXPECT_FALSE(gGameMode & mode_TRADER);
    EXPECT_EQ(tst_Booked(vlc_OpenVillageTrader, 2), nullptr);
    // Yes: the shop opens half a second after the box, on the goods the block keeps.
    At("SHACH_TRADERX");
    vlc_HandleTalk("SHACH_TRADERX");
    EXPECT_EQ(s.talkFlags, 1u);
    vlc_HandleTalk("SHACH_TRADERX");
    EXPECT_EQ(tst_QueuedKeys(), Lines{ "SHACH_TRADERX_1TALK" }) << "silent while asking";
    // Playing the scene out takes the yes and lets the booked opening run, so the shop is open
    // afterwards.
    tst_PlayOut();
    EXPECT_TRUE(gGameMode & mode_TRADER);
    EXPECT_EQ(gTrader.goods, s.traderGoods);
    EXPECT_EQ(gTrader.count, VOLCANO_GOODS - 1);
    EXPECT_EQ(s.talkFlags, 0u);
    inv_CloseTrader();
    vlc_OpenVillageTrader(1);
    const DelayedCall* c = tst_Booked(vlc_OpenVillageTrader, 2);
    ASSERT_NE(c, nullptr);
    // At 480 ticks a second, 240 ticks are the half second.
    EXPECT_EQ(c->ticks, 240);
}

// --- the departures -----------------------------------------------------------------------------

TEST_F(VolcanoTradeTest, OnlyAHeroInFredosCorridorStepsAside)
{
    // The corridor runs aslant. The point 41152, 135204 lies within the x and z ranges of the
    // inside points and is still outside, so a plain box test would not pass.
    const struct {
        i32 x, z;
        bool inside;
    } cases[] = {
        { 46120, 142254, true },  { 39454, 137676, true },  { 40303, 136440, true },  { 32788, 133099, true },
        { 41152, 135204, false }, { 31455, 132183, false }, { 47500, 143200, false }, { 1024, 1024, false },
    };
    for (const auto& c : cases) {
        Fresh();
        At("SHACH FREDO");
        hero->pos[0] = c.x, hero->pos[2] = c.z;
        vlc_RunCrystalCandidate(10);
        // Exactly one of the two steps may be booked: 20 moves the hero aside first, 30 goes on
        // without that.
        EXPECT_EQ(tst_Booked(vlc_RunCrystalCandidate, 20) != nullptr, c.inside) << c.x << " " << c.z;
        EXPECT_EQ(tst_Booked(vlc_RunCrystalCandidate, 30) != nullptr, !c.inside) << c.x << " " << c.z;
    }
}

TEST_F(VolcanoTradeTest, FredoLeadsTheCandidateAway)
{
    const GameObject* fredo = At("SHACH FREDO");
    const GameObject* candidate = At("HANDELSMEISTER2");
    for (const char* item : { "Q_CRYST_BLUE", "WP_AXE" }) inv_AddItem(item, 1);
    gVolcanoState.fredoState = 2;
    vlc_HandleTalk("SHACH FREDO");
    EXPECT_EQ(tst_PlayOut(), (Lines{ "FREDO_IDOTRADE", "ASCRYSTAL_FREDO1TALK", "ASCRYSTAL_CANDIDATE1TALK" }));
    EXPECT_FALSE(InCutScene());
    EXPECT_TRUE(cnyt_Done("W_GETOUT"));
    EXPECT_EQ(fredo->pos[0], 84049);
    EXPECT_EQ(fredo->pos[2], 98365);
    EXPECT_EQ(candidate->pos[0], 84049);
    EXPECT_EQ(candidate->pos[2], 94658);
    EXPECT_EQ(gVolcanoFlashPoint[0], 46899);
    EXPECT_EQ(gVolcanoFlashPoint[2], 49950);
}

TEST_F(VolcanoTradeTest, TheFarewellTakesOneOfEachSilentlyAndLeavesByTheLift)
{
    for (const char* name : { "GUARD_ASGOJAIL", "GUARD2_ASGOJAIL", "SHACH FREDO", "HANDELSMEISTER" }) cnyt_Named(name);
    At("HANDELSMEISTER_A");
    GameObject* lift = At("SHACHLIFT");
    lift->behave = obj_UpdateLift;
    // Started away from 0, so that the farewell's reset of the lift can be seen.
    lift->area.lift.state = 2;
    GameObject* lever = At("SHACH LEVER B");
    const char* const items[] = { "Q_BALLBLUE", "H_MUTTER", "Q_COIN_A", "Q_COIN_B", "Q_COIN_C" };
    // Two of each, so a count of 1 afterwards tells one taken from all taken.
    for (const char* item : items) inv_AddItem(item, 2);
    // Cleared after the items are added, so that the count below belongs to the farewell alone.
    gPickupSounds = {};
    vlc_RunMasterFarewell(0);
    for (const char* item : items) EXPECT_EQ(inv_GetCount(item), 1) << item;
    EXPECT_EQ(gPickupSounds.count, 0) << "no notices";
    // The notices have to be on again after the step: the silence is for the taking only.
    EXPECT_EQ(gPickupNotices, 1);
    EXPECT_EQ(lift->area.lift.state, 0);
    for (const char* name : { "GUARD_ASGOJAIL", "GUARD2_ASGOJAIL", "SHACH FREDO", "HANDELSMEISTER" })
        EXPECT_TRUE(cnyt_Shown(name)) << name;
    EXPECT_EQ(hero->pos[0], 122798);
    EXPECT_EQ(tst_PlayOut(), (Lines{ "ASEND_MASTER1TALK", "ASEND_FREDO1TALK", "!ASEND_MASTER2TALK", "ASEND_QH1TALK",
                                     "ASEND_QH2TALK" }));
    EXPECT_FALSE(InCutScene());
    EXPECT_EQ(gTravel.region, 7);
    EXPECT_EQ(gTravel.map, 2);
    EXPECT_EQ(gTravel.entry, 0);
    // Compared without reducing it to one turn: 4096 & 0xFFFF is still 4096, not 0.
    EXPECT_EQ(lever->yaw, 4096 & 0xFFFF);
}

}   // namespace
