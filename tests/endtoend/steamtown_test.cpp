// The steam town played end to end by a scripted player from the start menu's steam-town row: the
// arrival and the workers' talk on the square, the father's locked door, the smith's errand and
// the ore from the mine, and night falling. The rest from saves each run writes itself with the
// story so far: the second day's key, diary and explosion; the mine's dynamite, bomb walls and the
// injured miner; TRASHY in the scrapyard; the switch house (a quick save and load while the
// switchman walks) and the six leaks; the engine, the tanks, the farewell at the pit and the hive.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "compat/file.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "shell/app.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/modes.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tests/support/scene_play.h"
#include "tools/shell_writers.h"
#include "tools/steamtown_writer.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/doors.h"
#include "world/npc.h"
#include "world/object.h"
#include "world/trigger.h"

namespace {

constexpr int kWalk = 2400;
constexpr int kSteamRow = 2;   // "Steamertown (Fighter)"

class SteamTownTest : public ScriptedGameTest {
protected:
    static void Step(const char* name) { tst_LogStep(name); }

    // The title with INFERNAL-MENU: the start item steps over the rows to the steam town's fighter.
    void StartInTheSteamTown()
    {
        ASSERT_NO_FATAL_FAILURE(StartFromRow(kSteamRow));
        // The arrival holds the screen from the first frame on the square.
        ASSERT_TRUE(tst_PlayerWaitFor([] { return gRegionNumber == 2 && gMapNumber == 8 && gHeroObject; }, 600))
            << "map " << gRegionNumber << "/" << gMapNumber;
    }

    // Out through the zone, until play goes on on the map it leads to.
    static bool Travel(const char* exit, int map)
    {
        return tst_PlayerWalkInto(exit, kWalk) && tst_PlayerWaitForMap(2, map, 300) && tst_PlayerSettle(900);
    }
    // Uses the action zone that leads to `map`, until play goes on there.
    static bool Enter(const char* zone, int map)
    {
        if (!tst_PlayerUseZone(zone, kWalk)) return Fail("no way to", zone);
        if (!tst_PlayerWaitForMap(2, map, 600)) return Fail("no travel from", zone);
        return tst_PlayerSettle(900);
    }
    // Notes where the run stood when a step failed.
    static bool Fail(const char* what, const char* zone)
    {
        std::fprintf(stderr, "%s %s: map %d, hero at %d %d, last box %s\n", what, zone, gMapNumber,
                     gHeroObject ? gHeroObject->pos[0] : 0, gHeroObject ? gHeroObject->pos[2] : 0,
                     tst_PlayerLastBox().c_str());
        return false;
    }
    static bool Talk(const char* name) { return tst_PlayerTalkTo(name, kWalk) && tst_PlayerSettle(1800); }

    // The steam-town row started, then a save written with the story so far (the block and the
    // pack as `more` leaves them) and loaded at entry `entry` of map `map`: the block comes back whole.
    void StartFromWrittenSave(int map, int entry, const std::function<void(SteamTownState&)>& more)
    {
        ASSERT_NO_FATAL_FAILURE(StartInTheSteamTown());
        ASSERT_TRUE(tst_PlayerSettle(3600));   // the arrival
        SteamTownState& s = gSteamTownState;
        more(s);
        u8 written[sizeof(SteamTownState)];
        std::memcpy(written, &s, sizeof written);
        sav_FillHeader();
        ASSERT_TRUE(sav_WriteSlot(0));
        GameState* g = gGameState;
        g->map = i8(map), g->entry = i8(entry), g->header.map = u8(map);
        const i32 at[3] = { 4096 + 3072 * entry, 0, 8192 };
        for (int k = 0; k < 3; k++) g->heroPos[k] = at[k];
        char name[32];
        ASSERT_TRUE(sav_SlotFileName(0, name, sizeof name));
        ASSERT_TRUE(shw_WriteGameFile(name, shw_SaveGame(*g)));
        ASSERT_TRUE(tst_LoadSaveMenu({ in_LEFT, in_LEFT, in_LEFT, in_ACTION, in_ACTION, in_LEFT, in_ACTION }, 600));
        ASSERT_TRUE(tst_PlayerWaitForMap(2, map, 300));
        ASSERT_TRUE(tst_PlayerSettle(900));
        cf_remove(name);
        EXPECT_EQ(std::memcmp(written, &s, 68), 0) << "the goods come back as written";
        EXPECT_EQ(std::memcmp(written + 72, reinterpret_cast<u8*>(&s) + 72, 68), 0) << "the block comes back as written";
    }

    // Walks over the named object, which the hero takes up as `item`.
    static void TakeUp(const char* name, const char* item)
    {
        GameObject* o = obj_FindByName(name, 0);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(tst_PlayerWalkTo(o->pos[0], o->pos[2], 256, kWalk));
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_EQ(inv_GetCount(item), 1) << item;
    }
};

TEST_F(SteamTownTest, TheArrivalTheFathersDoorAndTheOreBringNight)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheSteamTown());
    const SteamTownState& s = gSteamTownState;
    // The arrival, then the workers' talk about the trapped miner.
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("QH_STARTST"));
    EXPECT_TRUE(s.story & stf_ARRIVAL_SHOWN);
    Step("arrival");
    ASSERT_TRUE(tst_PlayerWalkInto("WD_MINERTALKING", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(s.story & stf_WORKERS_TALKED);
    Step("workers");

    // The father's door is locked; the smith asks for ore for a key.
    ASSERT_TRUE(tst_PlayerUseZone("E_FATHERSDOOR", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("FATHERSDOOR_CLOSED"));
    EXPECT_EQ(s.fatherDoor, 1);
    ASSERT_TRUE(Travel("WJ_2_20_0_0", 20));
    ASSERT_TRUE(Talk("STEAMER_SMITH"));
    EXPECT_TRUE(tst_PlayerSaw("!SMITH_QHGETORE"));
    EXPECT_EQ(s.smithTalk, 2);
    ASSERT_TRUE(Enter("E_EXITSMITH", 8));
    Step("smith");

    // Down the mine to its third map for the ore, and back to the smith: night falls.
    ASSERT_TRUE(Travel("W_ATOMINE", 4));
    ASSERT_TRUE(Travel("WJ_2_5_1_0", 5));
    ASSERT_TRUE(Travel("WJ_2_6_1_0", 6));
    ASSERT_NO_FATAL_FAILURE(TakeUp("ERZ", "Q_ERZ"));
    Step("ore");
    ASSERT_TRUE(Travel("WJ_2_5_2_0", 5));
    ASSERT_TRUE(Travel("W_MINETOA", 8));
    ASSERT_TRUE(Travel("WJ_2_20_0_0", 20));
    ASSERT_TRUE(Talk("STEAMER_SMITH"));
    EXPECT_TRUE(tst_PlayerSaw("SMITH_QHHASORE"));
    EXPECT_EQ(s.smithTalk, 3);
    EXPECT_EQ(s.townPhase, 1);
    EXPECT_EQ(inv_GetCount("Q_ERZ"), 0);
    ASSERT_TRUE(Enter("E_EXITSMITH", 12));
    Step("night");

    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// What the first night leaves: the ghost seen, the crypt cleared with its door shut, the granny met
// in it and the gold key shown; day again; the smith at work on the key.
void AfterTheCrypt(SteamTownState& s)
{
    s.story |= stf_GHOST_SEEN | stf_WORKERS_TALKED | stf_CRYPT_CLEARED | stf_ARRIVAL_SHOWN | stf_CRYPT_DOOR_SHUT |
               stf_GRANNY_IN_CRYPT | stf_GOLD_KEY_SHOWN;
    s.townPhase = 2;
    s.fatherDoor = 1, s.smithTalk = 3;
}

// The second day from a save the test writes on the square after the crypt: the smith's key opens the
// father's door, his diary tells of the pit, and on the way back the power plant blows up.
TEST_F(SteamTownTest, TheSmithsKeyOpensTheFathersHouseAndThePowerPlantBlowsUp)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(8, 10, AfterTheCrypt));
    const SteamTownState& s = gSteamTownState;
    ASSERT_TRUE(Travel("WJ_2_20_0_0", 20));
    ASSERT_TRUE(Talk("STEAMER_SMITH"));
    EXPECT_TRUE(tst_PlayerSaw("SMITH_KEYREADY"));
    EXPECT_EQ(s.smithTalk, 4);
    EXPECT_EQ(inv_GetCount("KEY_COPPER"), 1) << "the text hands the key over";
    ASSERT_TRUE(Enter("E_EXITSMITH", 8));
    Step("key");
    ASSERT_TRUE(Enter("E_FATHERSDOOR", 19));
    EXPECT_EQ(s.fatherDoor, 2);
    EXPECT_EQ(inv_GetCount("KEY_COPPER"), 0);
    ASSERT_TRUE(tst_PlayerUseZone("E_DIARY", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(tst_PlayerSaw("QH_DIARY"));
    EXPECT_TRUE(s.story & stf_DIARY_READ);
    ASSERT_TRUE(Enter("E_EXITVATER", 8));
    Step("diary");
    ASSERT_TRUE(tst_PlayerWalkInto("WD_EXPLOSION", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(9000));
    EXPECT_TRUE(s.story & stf_EXPLOSION_RUN);
    Step("explosion");
    ASSERT_TRUE(Travel("WJ_2_20_0_0", 20));
    ASSERT_TRUE(Talk("STEAMER_SMITH"));
    EXPECT_TRUE(tst_PlayerSaw("SMITH_GOTOPOWERPLANT"));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// What the second day adds: the key used, the diary read and the power plant blown up.
void AfterTheExplosion(SteamTownState& s)
{
    AfterTheCrypt(s);
    s.story |= stf_DIARY_READ | stf_EXPLOSION_RUN;
    s.fatherDoor = 2, s.smithTalk = 5;
}

// The mine from a save the test writes at its first map after the explosion: a stick of dynamite on
// each of the first two maps for the two bomb walls of the second, the injured miner heard, found
// and led out.
TEST_F(SteamTownTest, TheDynamiteOpensTheBombWallsAndTheInjuredMinerIsLedOut)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(4, 0, AfterTheExplosion));
    const SteamTownState& s = gSteamTownState;
    ASSERT_NO_FATAL_FAILURE(TakeUp("TNT", "Q_TNT"));
    ASSERT_TRUE(Travel("WJ_2_5_1_0", 5));
    GameObject* tnt = obj_FindByName("TNT", 0);
    ASSERT_NE(tnt, nullptr);
    ASSERT_TRUE(tst_PlayerWalkTo(tnt->pos[0], tnt->pos[2], 256, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(inv_GetCount("Q_TNT"), 2);
    Step("dynamite");
    // The miner's call, the finding from the west, the talk that leads him out.
    ASSERT_TRUE(tst_PlayerWalkInto("W_ALDER", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("AS_MINEQH2"));
    ASSERT_TRUE(tst_PlayerWalkInto("W_ALDER_B", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("AS_MINESTEAMER4"));
    ASSERT_TRUE(Talk("STEAMER_INJURED"));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gSteamTownState.minerRescued != 0; }, 3600));
    EXPECT_TRUE(s.story & stf_RESCUE_BEGUN);
    Step("rescue");
    // The two bomb walls.
    for (const char* wall : { "E_BWALL3", "E_BWALL" }) {
        ASSERT_TRUE(tst_PlayerUseZone(wall, kWalk)) << wall;
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    EXPECT_EQ(s.bombWalls[0], 1);
    EXPECT_EQ(s.bombWalls[2], 1);
    EXPECT_TRUE(tst_PlayerSaw("QH_WALLEXPLODED"));
    EXPECT_EQ(inv_GetCount("Q_TNT"), 0);
    Step("walls");
    ASSERT_TRUE(Travel("W_MINETOA", 8));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// What the mine adds: the miner led out and the bomb walls blown; then the hopping game won.
void AfterTheMine(SteamTownState& s)
{
    AfterTheExplosion(s);
    s.story |= stf_RESCUE_BEGUN;
    s.bombWalls[0] = s.bombWalls[2] = 1;
    s.minerRescued = 1;
    s.memoryGame = 3, s.kidTalked = 1;
    inv_AddItem("HEAL_POTION", 15);   // the merchant's stock
}

// The hopping game's fields where the girl lands (0 her place), the order of her longest run, and
// the ways over the ground between them, along the axes (the camera turned square to them): off a
// field to a lane north of the row of fields and south of the girl, past the gap between fields 3
// and 2 or the strip between the row and field 4, to a point a short jump from the next field.
constexpr i32 kFields[7][2] = { { 83968, 147456 }, { 92160, 154624 }, { 89497, 154624 }, { 86630, 154624 },
                                { 86630, 157696 }, { 86630, 151552 }, { 83968, 154624 } };
constexpr int kHopRun[7] = { 3, 4, 5, 6, 2, 3, 1 };
constexpr i32 kLane = 150016, kGap = 88063, kSouthLane = 156160;

// The height step of the scrapyard fence's cell at the fence point: raised while the fence stands.
int FenceBase()
{
    const u32 cell = u32(167936 / 2048) * gLevelMapColumns + 81920 / 2048;
    return int(gLevelGrid[cell * 2] >> 4 & 63);
}

std::vector<std::array<i32, 2>> WayBetweenFields(int from, int to)
{
    std::vector<std::array<i32, 2>> way;
    const i32 x = kFields[from][0];
    if (from == 3) way.push_back({ kGap, kFields[3][1] });
    if (from == 4) way.push_back({ x, kSouthLane }), way.push_back({ kGap, kSouthLane });
    way.push_back({ from == 3 || from == 4 ? kGap : x, kLane });
    if (to == 4) {
        const i32 launch = kFields[4][0] + 3072;
        way.push_back({ kGap, kLane }), way.push_back({ kGap, kSouthLane });
        way.push_back({ launch, kSouthLane }), way.push_back({ launch, kFields[4][1] });
    } else {
        way.push_back({ kFields[to][0], kLane });
    }
    return way;
}

// The girl's hopping game from a save the test writes on the engine yard after the mine: her first
// talk and her question answered yes; each of her three runs watched, then jumped after her field by
// field (the second first lost by a walk onto a wrong field, and started again); her friend breaks
// the scrapyard fence open, and the hero walks through into the scrapyard.
TEST_F(SteamTownTest, TheHoppingGameIsWonAndTheScrapyardFenceBreaksOpen)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(10, 0, [](SteamTownState& s) {
        AfterTheMine(s);
        s.memoryGame = 0, s.kidTalked = 0;
    }));
    const SteamTownState& s = gSteamTownState;
    const i32 experience = gHeroStats->experience;
    EXPECT_NE(FenceBase(), 0) << "the fence stands";
    ASSERT_TRUE(tst_PlayerTalkTo("STEAMER_GIRL1", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));   // her first words, then her question
    EXPECT_TRUE(tst_PlayerSaw("KID1_1TALK"));
    ASSERT_TRUE(tst_PlayerAnswer(0, 600)) << tst_PlayerLastBox();
    Step("asked");
    for (int length : { 3, 5, 7 }) {
        for (int i = 0; i < 8 && s.memoryGame != 2; i++) tst_PlayerSettle(900);
        ASSERT_EQ(s.memoryGame, 2) << tst_PlayerLastBox();
        EXPECT_EQ(s.memoryRunLength, length);
        if (length == 5) {
            // Walked onto a wrong field, unjumped: a fault; yes to her question starts the run
            // again at once, not shown again.
            const auto shown = [] {
                return std::count(gPlayerLog.boxes.begin(), gPlayerLog.boxes.end(), "KID1_PLAYSTART");
            };
            const auto before = shown();
            ASSERT_TRUE(tst_PlayerWalkTo(kFields[2][0], kFields[2][1], 256, kWalk));
            EXPECT_EQ(s.memoryGame, 1);
            EXPECT_EQ(tst_PlayerLastBox(), "KID1_FAULT");
            ASSERT_TRUE(tst_PlayerAnswer(0, 600));
            for (int i = 0; i < 8 && s.memoryGame != 2; i++) tst_PlayerSettle(900);
            ASSERT_EQ(s.memoryGame, 2) << tst_PlayerLastBox();
            EXPECT_EQ(s.memoryRunLength, 5);
            EXPECT_EQ(s.memoryStep, 0);
            EXPECT_EQ(shown(), before);
            Step("fault");
        }
        int at = 1;   // the hero starts each run on field 1
        for (int i = 0; i < length; i++) {
            for (const auto& p : WayBetweenFields(at, kHopRun[i])) {
                ASSERT_TRUE(tst_PlayerWalkTo(p[0], p[1], 200, kWalk)) << "to field " << kHopRun[i];
            }
            ASSERT_EQ(s.memoryGame, 2) << "a fault on the way to field " << kHopRun[i];
            ASSERT_TRUE(tst_PlayerJumpTo(kFields[kHopRun[i]][0], kFields[kHopRun[i]][1], 300));
            at = kHopRun[i];
            if (i + 1 < length) {
                ASSERT_EQ(s.memoryStep, i + 1) << "field " << at << " of run " << length;
            }
        }
        Step(length == 3 ? "run 3" : length == 5 ? "run 5" : "run 7");
    }
    // The third run won: her friend's scene at the fence.
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_EQ(s.memoryGame, 3);
    for (const char* key :
         { "KID1_PLAYSTART", "KID1_TRYNEXT", "KID1_TRYLAST", "KID1_QHWINGAME", "KID2_SHOWYARD", "QH_THEYARD" })
        EXPECT_TRUE(tst_PlayerSaw(key)) << key;
    const std::vector<std::string> quests = tst_Quests();
    EXPECT_NE(std::find(quests.begin(), quests.end(), "SCRAPYARD+"), quests.end());
    EXPECT_GE(gHeroStats->experience + gHeroStats->pendingExperience + gHeroStats->bonusExperience, experience + 1200);
    EXPECT_TRUE(gSavePossible);
    EXPECT_EQ(FenceBase(), 0) << "the fence is down";
    Step("won");
    // The fields are played out; through the broken fence into the scrapyard.
    const size_t boxes = gPlayerLog.boxes.size();
    ASSERT_TRUE(tst_PlayerWalkTo(kFields[3][0], kFields[3][1], 256, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(300));
    EXPECT_EQ(gPlayerLog.boxes.size(), boxes);
    EXPECT_EQ(s.memoryGame, 3);
    ASSERT_TRUE(tst_PlayerWalkTo(81920, 165888, 256, kWalk));
    ASSERT_TRUE(Travel("W_CTOD", 11));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The scrapyard from a save the test writes at its gate, the hopping game won: the save hint answered
// no brings TRASHY, who is fought to the death; his valve part is taken up.
TEST_F(SteamTownTest, TrashyIsBeatenInTheScrapyardAndLeavesTheValvePart)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(11, 1, AfterTheMine));
    const SteamTownState& s = gSteamTownState;
    ASSERT_TRUE(tst_PlayerWalkInto("W_SAVEHINT", kWalk));
    ASSERT_TRUE(tst_PlayerAnswer(1, 600));
    EXPECT_TRUE(tst_PlayerSaw("SAVE_HINT"));
    EXPECT_EQ(s.saveHintReached, 1);
    ASSERT_TRUE(tst_PlayerSettle(900));
    const auto trashy = [] {
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == stm_UpdateTrashy) return tst_Living(gCurrentLive[i]);
        return static_cast<GameObject*>(nullptr);
    };
    ASSERT_NE(trashy(), nullptr);
    // Blows in bouts, a healing potion by its quick key whenever the hero runs low.
    const auto heal = [] {
        if (gHeroObject && gHeroObject->hitPoints < 14 && (gGameMode & mode_PLAY))
            app_WindowProc(nullptr, WM_KEYDOWN, VK_F5, 0);
    };
    for (int bout = 0; bout < 60 && trashy(); bout++) {
        ASSERT_NE(gHeroObject, nullptr) << "the hero fell";
        heal();
        tst_PlayerStrike(trashy, 60);
    }
    ASSERT_EQ(trashy(), nullptr) << "TRASHY lives on";
    Step("struck");
    ASSERT_TRUE(tst_PlayerWaitFor([&] { return heal(), gSteamTownState.trashyBeaten != 0; }, 900));
    ASSERT_TRUE(tst_PlayerSettle(1800, heal));
    Step("beaten");
    ASSERT_NO_FATAL_FAILURE(TakeUp("PNEUL", "Q_PNEUL"));
    ASSERT_TRUE(Travel("W_DTOC", 10));
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// What the town's story leaves before the engine: the crypt cleared and day again, the key, the
// diary and the explosion, the mine's bomb walls and the rescue, the hopping game won, the
// scrapyard's boss beaten and its valve part carried.
void BeforeTheEngine(SteamTownState& s)
{
    s.story |= stf_GHOST_SEEN | stf_WORKERS_TALKED | stf_CRYPT_CLEARED | stf_DIARY_READ | stf_EXPLOSION_RUN |
               stf_ARRIVAL_SHOWN | stf_CRYPT_DOOR_SHUT | stf_RESCUE_BEGUN | stf_GRANNY_IN_CRYPT | stf_GOLD_KEY_SHOWN;
    s.townPhase = 2;
    s.fatherDoor = 2, s.smithTalk = 5;
    s.bombWalls[0] = s.bombWalls[2] = 1;
    s.memoryGame = 3, s.kidTalked = 1;
    s.minerRescued = 1, s.saveHintReached = 1, s.trashyBeaten = 1;
    inv_AddItem("Q_PNEUL", 1);
}

// The whole story's marks when the farewell at the pit begins.
void ExpectTheStoryDone(const SteamTownState& s)
{
    EXPECT_EQ(s.story & 0x278EEFu, 0x278EEFu) << std::hex << s.story;
    EXPECT_EQ(s.story & (stf_MERCHANT_ASKED | stf_FIRE_TRAP), 0u) << std::hex << s.story;
    EXPECT_EQ(s.townPhase, 2);
    for (int i = 0; i < STEAM_LEAKS; i++) EXPECT_EQ(s.leaks[i], 1) << "leak " << i + 1;
    for (int t = 0; t < STEAM_TANKS; t++) EXPECT_EQ(s.tanks[t], 2) << "tank " << t + 1;
    EXPECT_EQ(s.memoryGame, 3);
    EXPECT_EQ(s.minerRescued, 1);
    EXPECT_EQ(s.trashyBeaten, 1);
    EXPECT_EQ(s.saveHintReached, 1);
    EXPECT_EQ(s.fatherDoor, 2);
    EXPECT_EQ(s.engineerTalk, 3);
    EXPECT_NE(s.bombWalls[0], 0);
    EXPECT_NE(s.bombWalls[2], 0);
}

// The wheels to turn, in order, from these tank units to two in each: a turn of wheel t moves a
// unit from each other tank that has one into tank t.
std::vector<int> WheelsToBalance(std::array<int, 3> from)
{
    struct Node {
        std::array<int, 3> tanks;
        std::vector<int> wheels;
    };
    std::vector<Node> open = { { from, {} } };
    std::vector<std::array<int, 3>> seen = { from };
    for (size_t i = 0; i < open.size() && open[i].wheels.size() < 12; i++) {
        if (open[i].tanks == std::array<int, 3>{ 2, 2, 2 }) return open[i].wheels;
        for (int t = 0; t < 3; t++) {
            Node next = open[i];
            for (int other : { (t + 1) % 3, (t + 2) % 3 })
                if (next.tanks[other] > 0) next.tanks[other]--, next.tanks[t]++;
            next.wheels.push_back(t);
            if (std::find(seen.begin(), seen.end(), next.tanks) != seen.end()) continue;
            seen.push_back(next.tanks);
            open.push_back(next);
        }
    }
    return {};
}

// What the switch house and the leaks add: the oil can, the cork and the six leaks corked.
void LeaksCorked(SteamTownState& s)
{
    BeforeTheEngine(s);
    s.story |= stf_LEAKS_CORKED;
    s.corkSearches = 0x02;
    for (u8& leak : s.leaks) leak = 1;
    inv_AddItem("Q_OILCAN", 1);
    inv_AddItem("Q_KORK", 1);
}

// The engine's first half from a save the test writes on the square, the rest of the story done: the
// oil can and a cork in the switch house, where a quick save and its load bring the walking
// switchman back where he stood; the six leaks corked with the one cork.
TEST_F(SteamTownTest, TheSwitchHouseGivesTheOilCanAndACorkForTheSixLeaks)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(8, 10, BeforeTheEngine));
    const SteamTownState& s = gSteamTownState;
    Step("square");

    // The switch house: the oil can, the cork search and the cork it turns up.
    ASSERT_TRUE(Enter("E_HAUS2", 17));
    ASSERT_NO_FATAL_FAILURE(TakeUp("OILCAN", "Q_OILCAN"));
    ASSERT_TRUE(tst_PlayerUseZone(STEAM_CORK_ZONE, kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    Step("searched");
    GameObject* cork = obj_FindByName("Q_KORK", 0);
    if (inv_GetCount("Q_KORK") == 0 && cork) {
        ASSERT_TRUE(tst_PlayerWalkTo(cork->pos[0], cork->pos[2], 256, kWalk));
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    EXPECT_EQ(inv_GetCount("Q_KORK"), 1);
    EXPECT_EQ(s.corkSearches & 0x22, 0x02);
    Step("cork");

    // The light wakes the switchman, who walks to the switch; the hero saves while he walks and
    // loads: he stands again where he stood. At the switch he finds the hero and throws him out.
    ASSERT_TRUE(tst_PlayerUseZone("E_SWITCHHAUS2", kWalk));
    const GameObject* man = obj_FindByName("ST_SWITCHMAN", 0);
    ASSERT_NE(man, nullptr);
    // Saving waits for the light's fade.
    const auto midway = [&] { return npc_GetMode("ST_SWITCHMAN") == 2 && man->pos[0] > 24576 && gSavePossible; };
    ASSERT_TRUE(tst_PlayerWaitFor(midway, 900)) << "mode " << npc_GetMode("ST_SWITCHMAN") << " at " << man->pos[0] << " game mode " << gGameMode << " hero " << gHeroObject->pos[0] << " " << gHeroObject->pos[2];
    app_WindowProc(nullptr, WM_KEYDOWN, VK_F9, 0);
    ASSERT_NE(gThumbnailCountdown, 0u) << "no quick save";
    i32 stood[2] = {};
    while (gThumbnailCountdown != 0) {
        stood[0] = man->pos[0], stood[1] = man->pos[2];
        tst_PlayerFrame(0);
    }
    EXPECT_GT(stood[0], 24576) << "he walks";
    tst_PlayerWaitFor([] { return false; }, 30);
    EXPECT_GT(man->pos[0], stood[0] + 512) << "he walked on";
    app_WindowProc(nullptr, WM_KEYDOWN, VK_F12, 0);
    ASSERT_TRUE(tst_PlayerWaitFor([] { return gHeroObject && (gGameMode & mode_PLAY) && gMapNumber == 17; }, 300));
    man = obj_FindByName("ST_SWITCHMAN", 0);
    ASSERT_NE(man, nullptr);
    EXPECT_NEAR(man->pos[0], stood[0], 1024);
    EXPECT_NEAR(man->pos[2], stood[1], 1024);
    EXPECT_EQ(inv_GetCount("Q_OILCAN"), 1);
    Step("loaded");
    // He finds the hero and throws him out, or turns the light off and walks home, and the hero leaves.
    for (int i = 0; i < 40 && gMapNumber == 17 && npc_GetMode("ST_SWITCHMAN") != 0; i++) tst_PlayerSettle(60);
    if (gMapNumber == 17) {
        ASSERT_TRUE(Enter("E_EXITHAUS2", 8));
        EXPECT_TRUE(s.story & stf_OILCAN_CARRIED);
    } else {
        ASSERT_TRUE(tst_PlayerWaitForMap(2, 8, 300));
        ASSERT_TRUE(tst_PlayerSettle(900));
        EXPECT_TRUE(tst_PlayerSaw("ASFULO_KICKSQH2"));
    }
    EXPECT_EQ(inv_GetCount("Q_OILCAN"), 1);
    Step("out");

    // The four leaks on the square, the two on the engine yard: the one cork corks them all.
    for (const char* leak : { "E_CORK1", "E_CORK2", "E_CORK3", "E_CORK4" }) {
        ASSERT_TRUE(tst_PlayerUseZone(leak, kWalk)) << leak;
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    ASSERT_TRUE(Travel("W_ATOC", 10));
    for (const char* leak : { "E_CORK5", "E_CORK6" }) {
        ASSERT_TRUE(tst_PlayerUseZone(leak, kWalk)) << leak;
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    EXPECT_TRUE(s.story & stf_LEAKS_CORKED);
    EXPECT_EQ(inv_GetCount("Q_KORK"), 1) << "the cork stays in the pack";
    Step("corked");
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// The engine's second half from a save the test writes on the engine yard, the leaks corked and the
// oil can carried: the engineer's job, the oil, the valve part and the main wheel; the tanks shared
// out to two each, the farewell at the pit, and on to the hive.
TEST_F(SteamTownTest, TheEngineRunsAndThePitSendsTheHeroOnToTheHive)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(10, 10, LeaksCorked));
    const SteamTownState& s = gSteamTownState;
    Step("yard");

    // The engineer's job; the oil, the valve part and the main wheel let the steam into tank 1.
    ASSERT_TRUE(Talk("ST_ENGINEER"));
    EXPECT_EQ(s.engineerTalk, 2);
    ASSERT_TRUE(tst_PlayerUseZone("E_OILCAN", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_TRUE(s.story & stf_ENGINE_OILED);
    ASSERT_TRUE(tst_PlayerUseZone("E_MAINWHEEL", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(s.story & stf_VALVE_FITTED);
    EXPECT_TRUE(s.story & stf_MAINWHEEL_OPEN);
    EXPECT_EQ(s.tanks[0], STEAM_TANK_FULL);
    ASSERT_TRUE(Talk("ST_ENGINEER"));
    EXPECT_EQ(s.engineerTalk, 3);
    Step("steam");

    // The tanks' wheels until two units stand in each: the last turn starts the closing scenes; the
    // block is read when the farewell begins.
    const std::vector<int> wheels = WheelsToBalance({ s.tanks[0], s.tanks[1], s.tanks[2] });
    ASSERT_FALSE(wheels.empty());
    for (size_t i = 0; i + 1 < wheels.size(); i++) {
        const std::string zone = "E_TANK" + std::to_string(wheels[i] + 1);
        ASSERT_TRUE(tst_PlayerUseZone(zone.c_str(), kWalk)) << zone;
        ASSERT_TRUE(tst_PlayerSettle(900));
    }
    const std::string last = "E_TANK" + std::to_string(wheels.back() + 1);
    ASSERT_TRUE(tst_PlayerUseZone(last.c_str(), kWalk));
    static SteamTownState atFarewell;
    bool farewell = false;
    for (int i = 0; i < 6000 && gRegionNumber == 2; i++) {
        if (!farewell && tst_PlayerSaw("ASPIT_SMITH1")) farewell = true, atFarewell = s;
        tst_PlayerFrame((gGameMode & mode_CONVERSATION) && i % 8 == 0 ? in_ACTION : 0);
    }
    ASSERT_TRUE(farewell) << "no farewell at the pit";
    ExpectTheStoryDone(atFarewell);
    ASSERT_TRUE(tst_PlayerWaitForMap(3, 1, 600));
    EXPECT_EQ(inv_GetCount("Q_KORK"), 0) << "the corks stay in the town";
    Step("hive");

    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

// What the first day leaves: the arrival and the workers' talk, the father's door found locked and
// the ore at the smith's, potions bought; night has fallen.
void AtNightfall(SteamTownState& s)
{
    s.story |= stf_ARRIVAL_SHOWN | stf_WORKERS_TALKED;
    s.townPhase = 1;
    s.fatherDoor = 1, s.smithTalk = 3;
    inv_AddItem("HEAL_POTION", 10);   // from the merchant on the way
}

// The living foe nearest the hero inside the zone (anywhere without one), else null.
GameObject* FoeIn(const char* zone)
{
    GameObject* best = nullptr;
    i64 bestD = i64(1) << 40;
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (!(o->typeMask & 0x802) || !tst_Living(o) || (zone && !trg_IsObjectInZone(zone, o)) || !gHeroObject)
            continue;
        const i64 d =
            std::llabs(i64(o->pos[0]) - gHeroObject->pos[0]) + std::llabs(i64(o->pos[2]) - gHeroObject->pos[2]);
        if (d < bestD) best = o, bestD = d;
    }
    return best;
}

// Strikes the room's undead until none is left inside it, then those that followed the hero out;
// true once the room's watch has seen it empty.
bool FightRoom(const char* zone)
{
    for (const char* where : { zone, static_cast<const char*>(nullptr) })
        for (int bout = 0; bout < 160 && FoeIn(where); bout++) {
            if (!gHeroObject || gHeroObject->hitPoints <= 0) return false;
            // A healing potion by its quick key whenever the hero runs low.
            if (gHeroObject->hitPoints < 14 && (gGameMode & mode_PLAY)) app_WindowProc(nullptr, WM_KEYDOWN, VK_F5, 0);
            tst_PlayerStrike([where] { return FoeIn(where); }, 30);
        }
    return !FoeIn(nullptr) && tst_PlayerSettle(900);
}

// A fighting room: its start zone begins the fight and shuts `shut`; with the undead down the fight
// is over and `shut` and `other` stand open.
void FightThroughRoom(const char* start, const char* enemies, const u8& fight, const char* shut, const char* other)
{
    ASSERT_TRUE(tst_PlayerWalkInto(start, kWalk));
    EXPECT_EQ(fight, 1) << start;
    EXPECT_EQ(obj_IsDoorOpenByName(shut), 0) << shut;
    ASSERT_TRUE(FightRoom(enemies));
    EXPECT_EQ(fight, 0) << start;
    for (const char* door : { shut, other }) EXPECT_NE(obj_IsDoorOpenByName(door), 0) << door;
}

// The hall's healing fountain for a hero who has lost hit points: the pool gives what it holds.
void Heal(const char* fountain, const RuinsLifePool& pool)
{
    ASSERT_NE(gHeroObject, nullptr);
    if (gHeroObject->hitPoints >= gHeroStats->maxHitPoints) return;
    const i32 level = pool.level, hurt = gHeroObject->hitPoints;
    ASSERT_TRUE(tst_PlayerUseZone(fountain, kWalk));
    EXPECT_EQ(pool.ready, 0) << fountain << " drains";
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_GT(gHeroObject->hitPoints, hurt) << fountain;
    EXPECT_LE(pool.level, level) << fountain;
}

// Walks the way through these points in turn.
bool WalkVia(std::initializer_list<std::array<i32, 2>> way)
{
    for (const auto& p : way)
        if (!tst_PlayerWalkTo(p[0], p[1], 512, kWalk)) return false;
    return true;
}

// Steps onto the crypt's floor switch of that name, which turns on or off under the hero.
bool StepOn(const char* name)
{
    const GameObject* plate = obj_FindByName(name, 0);
    return plate && tst_PlayerWalkTo(plate->pos[0], plate->pos[2], 256, kWalk);
}

bool ZoneDone(const char* name)
{
    const TriggerZone* z = trg_FindZone(name);
    return z && (u8(z->name[47]) & tzf_DONE);
}

// Frames until the named door or field stands wide open (its cells free) or shut again.
bool WaitOpen(const char* name)
{
    return tst_PlayerWaitFor([name] { return obj_FindByName(name, 0)->area.door.state == dst_OPEN; }, 1800);
}
bool WaitShut(const char* name, int frames)
{
    return tst_PlayerWaitFor([name] { return obj_IsDoorOpenByName(name) == 0; }, frames);
}

// The night from a save the test writes on the square: the granny's ghost on the graveyard, who
// opens the crypt and gives the fireball; in the crypt the fire trap, the door that falls shut, the
// fights of rooms H, F and M with the halls' fountains between, room I's floor, the gold key, the
// jump back past plasma field B and the granny's last talk; out onto the graveyard by day.
TEST_F(SteamTownTest, AtNightTheGrannysGhostOpensTheCryptWhoseLastHallHoldsTheGoldKey)
{
    ASSERT_NO_FATAL_FAILURE(StartFromWrittenSave(12, 4, AtNightfall));
    const SteamTownState& s = gSteamTownState;
    Step("square");
    ASSERT_TRUE(Travel("W_ATOB", 13));
    Shot("night_graveyard");
    ASSERT_TRUE(tst_PlayerWalkInto("W_SPOOKY", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(9000));
    EXPECT_TRUE(s.story & stf_GHOST_SEEN);
    EXPECT_TRUE(tst_PlayerSaw("ASCEMETERY_GRANNY5"));
    EXPECT_EQ(inv_GetCount("SP_FIREBALL"), 1);
    EXPECT_NE(obj_IsDoorOpenByName("CRYPT ENTRANCE DOOR"), 0);
    Step("ghost");
    ASSERT_TRUE(Travel("W_BTOCRYPT", 1));
    Step("crypt");
    // The corridor's fire trap burns the hero once as he walks into it; the door to the next hall
    // falls shut behind him.
    const i16 unburnt = gHeroObject->hitPoints;
    ASSERT_TRUE(tst_PlayerWalkTo(38912, 43008, 512, kWalk));   // the trap across the way in
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_LT(gHeroObject->hitPoints, unburnt);
    EXPECT_FALSE(s.story & stf_FIRE_TRAP) << "it burns out";
    Step("fire");
    ASSERT_TRUE(tst_PlayerWalkInto("WD_LOCKMASTERDOOR", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    EXPECT_TRUE(tst_PlayerSaw("ODRICK_CRYPTDOORCLOSED"));
    EXPECT_TRUE(s.story & stf_CRYPT_DOOR_SHUT);
    EXPECT_EQ(obj_IsDoorOpenByName("DOORATOB"), 0);
    Step("door");
    ASSERT_NO_FATAL_FAILURE(Heal("ED_HEALBRUNNEN_1", s.lifePool1));

    // Room H: in through its open field, which shuts behind the hero until its undead are down;
    // out again the same way.
    ASSERT_TRUE(WalkVia({ { 57344, 73728 }, { 40960, 73728 } }));
    EXPECT_NE(obj_IsDoorOpenByName("PLASMAH"), 0);
    ASSERT_NO_FATAL_FAILURE(FightThroughRoom("W_ROOMHSTART", "_ENEMIESH", s.roomHFight, "PLASMAH", "DOORHTOC"));
    EXPECT_TRUE(ZoneDone("EO_DOORHTOC"));
    ASSERT_TRUE(WaitOpen("PLASMAH"));
    ASSERT_TRUE(WalkVia({ { 40960, 73728 }, { 57344, 73728 } }));
    Step("room H");

    // Room I: the hero counts as inside while on its floor. He pushes the crates onto the four places
    // one at a time, the east column first; plasma field I stays shut until the fourth stands on its
    // place, then opens in its camera scene. A crate pushed off a place shuts it again; pushed back
    // on, it opens at once, without the scene. Out of the room he counts as gone.
    ASSERT_TRUE(tst_PlayerWalkInto("W_ROOMISTART", kWalk));
    EXPECT_EQ(s.roomIActive, 1);
    EXPECT_EQ(obj_IsDoorOpenByName("PLASMAI"), 0) << "no crate on its places";
    const auto fieldDone = [] {
        const TriggerZone* z = trg_FindZone("EO_PLASMAI");
        return z && (u8(z->name[ZONE_FLAG_BYTE]) & tzf_DONE);
    };
    const i32 places[4][3] = {
        { 163840, 0, 112640 }, { 155648, 0, 112640 }, { 163840, 0, 120832 }, { 155648, 0, 120832 }
    };
    for (int i = 0; i < 4; i++) {
        const i32 x = places[i][0], z = places[i][2];
        ASSERT_TRUE(tst_PlayerPushCrate(x - 2048, z, x, z, kWalk)) << "crate " << i + 1;
        if (i == 3) break;
        EXPECT_EQ(obj_IsDoorOpenByName("PLASMAI"), 0) << i + 1 << " crates";
        EXPECT_EQ(s.roomIScene, 0);
    }
    EXPECT_EQ(s.roomIScene, 1);
    bool viewed = false;
    ASSERT_TRUE(tst_PlayerWaitFor(
        [&] {
            viewed |= gCutSceneKind != cam_CUT_NONE &&
                      std::abs(gCameraFocus[0] - places[2][0]) + std::abs(gCameraFocus[2] - places[2][2]) < 512;
            return viewed && gCutSceneKind == cam_CUT_NONE;
        },
        300));
    EXPECT_NE(obj_IsDoorOpenByName("PLASMAI"), 0);
    EXPECT_TRUE(fieldDone());
    Shot("night_roomi");
    ASSERT_TRUE(tst_PlayerPushCrate(163840, 120832, 165888, 120832, kWalk)) << "off its place";
    EXPECT_EQ(obj_IsDoorOpenByName("PLASMAI"), 0) << "shut again";
    EXPECT_FALSE(fieldDone());
    ASSERT_TRUE(tst_PlayerPushCrate(165888, 120832, 163840, 120832, kWalk)) << "back on";
    EXPECT_NE(obj_IsDoorOpenByName("PLASMAI"), 0) << "open at once";
    EXPECT_TRUE(fieldDone());
    EXPECT_EQ(gCutSceneKind, cam_CUT_NONE) << "no second scene";
    ASSERT_TRUE(tst_PlayerWalkInto("W_ROOMISTOP", kWalk));
    EXPECT_EQ(s.roomIActive, 0);
    Step("room I");

    // Room C through room H and its door: one switch leaves the door to room D shut, the second
    // opens it in view; one stepped on again shuts it a moment later, and once more opens it.
    ASSERT_TRUE(WalkVia({ { 57344, 73728 }, { 40960, 73728 }, { 40960, 96256 } }));
    ASSERT_TRUE(WaitOpen("DOORHTOC"));
    ASSERT_TRUE(WalkVia({ { 40960, 108544 } }));
    EXPECT_EQ(obj_IsDoorOpenByName("DOORCTOD"), 0);
    ASSERT_TRUE(StepOn("SWITCHC1"));
    EXPECT_EQ(obj_IsSwitchOnByName("SWITCHC1"), 1);
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_EQ(obj_IsDoorOpenByName("DOORCTOD"), 0) << "one switch is not enough";
    ASSERT_TRUE(StepOn("SWITCHC2"));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_NE(obj_IsDoorOpenByName("DOORCTOD"), 0);
    EXPECT_TRUE(ZoneDone("EO_DOORCTOD"));
    ASSERT_TRUE(StepOn("SWITCHC1"));
    EXPECT_EQ(obj_IsSwitchOnByName("SWITCHC1"), 0);
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_EQ(obj_IsDoorOpenByName("DOORCTOD"), 0) << "a switch off again shuts it";
    EXPECT_FALSE(ZoneDone("EO_DOORCTOD"));
    ASSERT_TRUE(WalkVia({ { 34816, 114688 } }));
    ASSERT_TRUE(StepOn("SWITCHC1"));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_TRUE(ZoneDone("EO_DOORCTOD"));
    ASSERT_TRUE(WaitOpen("DOORCTOD"));
    Step("room C");
    // Room D: its switch opens field D before the way on to the second hall.
    ASSERT_TRUE(WalkVia({ { 32768, 116736 }, { 24576, 116736 } }));
    EXPECT_EQ(obj_IsDoorOpenByName("PLASMAD"), 0);
    ASSERT_TRUE(StepOn("SWITCHD1"));
    ASSERT_TRUE(tst_PlayerSettle(900));
    EXPECT_NE(obj_IsDoorOpenByName("PLASMAD"), 0);
    EXPECT_TRUE(ZoneDone("EO_PLASMAD"));
    ASSERT_TRUE(WaitOpen("PLASMAD"));
    ASSERT_TRUE(WalkVia({ { 8192, 114688 }, { 8192, 121856 } }));
    Step("room D");

    // The second hall's room F through its door, then room G's timed fields.
    ASSERT_TRUE(Travel("WJ_2_2_1_0", 2));
    ASSERT_TRUE(WalkVia({ { 40960, 24576 } }));
    ASSERT_NO_FATAL_FAILURE(FightThroughRoom("W_ROOMFSTART", "_ENEMIESF", s.roomFFight, "DOORETOF", "DOORFTOG"));
    Step("room F");
    ASSERT_NO_FATAL_FAILURE(Heal("ED_HEALBRUNNEN_2", s.lifePool2));
    ASSERT_TRUE(WaitOpen("DOORFTOG"));
    ASSERT_TRUE(WalkVia({ { 73728, 61440 }, { 73728, 73728 } }));
    // Switch E2 opens field E1 for its twelve seconds, waited out: the field shuts again, its zone
    // and its switch turn back.
    EXPECT_EQ(obj_IsDoorOpenByName("PLASMAE1"), 0);
    ASSERT_TRUE(StepOn("SWITCHE2"));
    EXPECT_NE(obj_IsDoorOpenByName("PLASMAE1"), 0);
    EXPECT_TRUE(ZoneDone("EO_PLASMAE1"));
    const int opened = gPlayerLog.frames;
    ASSERT_TRUE(WalkVia({ { 69632, 73728 } }));   // off the switch
    ASSERT_TRUE(WaitOpen("PLASMAE1"));
    Shot("night_plasma_open");
    ASSERT_TRUE(WaitShut("PLASMAE1", 900));
    EXPECT_GE(gPlayerLog.frames - opened, 11 * 30) << "twelve seconds";
    EXPECT_LE(gPlayerLog.frames - opened, 13 * 30) << "twelve seconds";
    EXPECT_FALSE(ZoneDone("EO_PLASMAE1"));
    ASSERT_TRUE(tst_PlayerWaitFor([] { return obj_FindByName("SWITCHE2", 0)->area.sw.state == sst_OFF; }, 60));
    Step("field waited out");
    // Again, and run through each field while it stands open: E1, then switch E1 for E2 and E3,
    // then switch E3 for E4, on to the way to the third hall.
    ASSERT_TRUE(StepOn("SWITCHE2"));
    ASSERT_TRUE(WaitOpen("PLASMAE1"));
    ASSERT_TRUE(WalkVia({ { 67584, 73728 }, { 59392, 73728 } }));
    ASSERT_TRUE(StepOn("SWITCHE1"));
    EXPECT_TRUE(ZoneDone("EO_PLASMAE2"));
    EXPECT_TRUE(ZoneDone("EO_PLASMAE3"));
    ASSERT_TRUE(WaitOpen("PLASMAE3"));
    ASSERT_TRUE(WalkVia({ { 55296, 73728 }, { 30720, 73728 } }));
    EXPECT_NE(obj_IsDoorOpenByName("PLASMAE2"), 0) << "passed in time";
    ASSERT_TRUE(StepOn("SWITCHE3"));
    ASSERT_TRUE(WaitOpen("PLASMAE4"));
    ASSERT_TRUE(WalkVia({ { 26624, 73728 }, { 16384, 73728 } }));
    // Behind the hero the fields shut again after their times, their switches turned back.
    ASSERT_TRUE(WaitShut("PLASMAE4", 300));
    EXPECT_EQ(obj_IsDoorOpenByName("PLASMAE2"), 0);
    EXPECT_EQ(obj_IsDoorOpenByName("PLASMAE3"), 0);
    for (const char* sw : { "SWITCHE1", "SWITCHE3" }) EXPECT_EQ(obj_IsSwitchOnByName(sw), 0) << sw;
    Step("fields");
    // Field K's switch in the last chamber opens the short way back to room E, in view.
    EXPECT_EQ(obj_IsDoorOpenByName("PLASMAK"), 0);
    ASSERT_TRUE(StepOn("SWITCHK1"));
    ASSERT_TRUE(tst_PlayerSettle(1800));
    EXPECT_NE(obj_IsDoorOpenByName("PLASMAK"), 0);
    EXPECT_TRUE(ZoneDone("EO_PLASMAK"));
    Step("field K");
    ASSERT_TRUE(Travel("WJ_2_3_1_0", 3));

    // The third hall's lever doors, one behind the other before room M: each lever's view shows
    // the doors turn; lever 1 opens door 1, lever 2 moves the open doors on by one, until all three
    // stand open.
    const i32 view[2] = { 45056, 59392 };
    const struct {
        const char* lever;
        bool open[3];
    } pulls[] = { { "EA_SWITCHL1", { true, false, false } },
                  { "EA_SWITCHL2", { false, true, false } },
                  { "EA_SWITCHL1", { true, true, false } },
                  { "EA_SWITCHL2", { false, true, true } },
                  { "EA_SWITCHL1", { true, true, true } } };
    const char* const doors[3] = { "DOORL1TOM", "DOORL2TOM", "DOORL3TOM" };
    const char* const opens[3] = { "EO_DOORL1TOM", "EO_DOORL2TOM", "EO_DOORL3TOM" };
    bool shot = false;
    for (const auto& p : pulls) {
        i64 nearest = i64(1) << 40;
        ASSERT_TRUE(tst_PlayerUseZone(p.lever, kWalk)) << p.lever;
        ASSERT_TRUE(tst_PlayerSettle(1800, [&] {
            nearest = std::min<i64>(nearest, std::llabs(i64(gCameraFocus[0]) - view[0]) + std::llabs(i64(gCameraFocus[2]) - view[1]));
            // The last pull's view: the first door turning, the two behind it open.
            if (&p == &pulls[4] && !shot && nearest < 1024 && obj_IsDoorOpenByName(doors[0]))
                Shot("night_lever_doors"), shot = true;
        }));
        EXPECT_LT(nearest, 2048) << p.lever << ": the view of the doors";
        for (int d = 0; d < 3; d++) {
            EXPECT_EQ(obj_IsDoorOpenByName(doors[d]) != 0, p.open[d]) << p.lever << " " << doors[d];
            EXPECT_EQ(ZoneDone(opens[d]), p.open[d]) << p.lever << " " << opens[d];
        }
    }
    EXPECT_TRUE(shot);
    for (const char* door : doors) ASSERT_TRUE(WaitOpen(door)) << door;
    ASSERT_TRUE(WalkVia({ { 45056, 51200 }, { 45056, 69632 } }));
    Step("lever doors");
    EXPECT_FALSE(s.story & stf_CRYPT_CLEARED);
    ASSERT_TRUE(FightRoom("_ENEMIESM"));
    EXPECT_TRUE(s.story & stf_CRYPT_CLEARED);
    EXPECT_TRUE(s.story & stf_GOLD_KEY_SHOWN);
    Shot("night_goldkey");
    ASSERT_NO_FATAL_FAILURE(TakeUp("KEY GOLD", "KEY_GOLD"));
    Step("gold key");

    // Back to the first hall by the jump, past plasma field B: the granny waits for her last talk.
    ASSERT_TRUE(Travel("W_JUMPNTOB", 1));
    EXPECT_EQ(s.plasmaBOpen, 1);
    EXPECT_NE(obj_IsDoorOpenByName("PLASMAB"), 0);
    const i32 before = gHeroStats->experience;
    ASSERT_TRUE(tst_PlayerWalkInto("W_SPOOKY2", kWalk));
    ASSERT_TRUE(tst_PlayerSettle(3600));
    for (const char* line : { "ASCRYPTA_GRANNY1", "ASCRYPTA_QH1", "ASCRYPTA_GRANNY2" })
        EXPECT_TRUE(tst_PlayerSaw(line)) << line;
    EXPECT_TRUE(s.story & stf_GRANNY_IN_CRYPT);
    EXPECT_GT(gHeroStats->experience, before);
    Step("granny");

    // Out of the cleared crypt onto the graveyard: day again, with the story the second day's run
    // starts from.
    ASSERT_TRUE(Travel("W_CRYPTTOB", 9));
    EXPECT_EQ(s.townPhase, 2);
    SteamTownState day = {};
    AfterTheCrypt(day);
    EXPECT_EQ(s.story, day.story) << std::hex << s.story;
    EXPECT_EQ(inv_GetCount("KEY_GOLD"), 1);
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
