// The volcano played end to end by a scripted player from the start menu's volcano row, in
// chapters, each ending in a save the next one loads: the arrival on the outer volcano with Talis
// and Arkan, and the Old One who takes her away; the Shach village.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "regions/volcano/volcano.h"
#include "shell/app.h"
#include "shell/gamestate.h"
#include "shell/mainloop.h"
#include "shell/save.h"
#include "shell/title.h"
#include "tests/endtoend/scripted_game.h"
#include "tools/volcano_writer.h"
#include "ui/items.h"
#include "world/object.h"
#include "world/trigger.h"

namespace {

constexpr int kWalk = 1500;
constexpr int kVolcanoRow = 17;   // "Volcano (Fighter)"

// One byte of the story block and what the chapter leaves in it.
struct Byte {
    int offset;
    u8 want;
};

void ExpectBytes(std::initializer_list<Byte> bytes)
{
    const u8* block = reinterpret_cast<const u8*>(&gVolcanoState);
    for (const Byte& b : bytes) EXPECT_EQ(block[b.offset], b.want) << "byte " << b.offset;
}

class VolcanoTest : public ScriptedGameTest {
protected:
    static void Step(const char* name) { tst_LogStep(name); }

    // The title with INFERNAL-MENU: the start item steps over the rows to the volcano's fighter.
    void StartInTheVolcano()
    {
        ASSERT_NO_FATAL_FAILURE(StartScripted({ { "INFERNAL-MENU", "Y" } }));
        for (int i = 0; i < 30; i++) tst_PlayerFrame(0);
        for (int i = 0; i < kVolcanoRow; i++) tst_PlayerFrame(in_RIGHT), tst_PlayerFrame(0);
        ASSERT_EQ(gStartRowIndex, kVolcanoRow);
        tst_PlayerFrame(in_ACTION);
        ASSERT_TRUE(tst_PlayerWaitForMap(7, 6, 600)) << "map " << gRegionNumber << "/" << gMapNumber;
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
};

// (A) The outer volcano: Talis and Arkan meet the hero as he arrives; by Arkan the Old One comes
// forth, raises his shield and takes Talis with him.
void PlayTheArrival()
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

TEST_F(VolcanoTest, TheVolcanoRowPlaysTheArrivalAndTheVillage)
{
    ASSERT_NO_FATAL_FAILURE(StartInTheVolcano());
    ASSERT_NO_FATAL_FAILURE(PlayTheArrival());
    Shot("volcano_arrival");
    ASSERT_NO_FATAL_FAILURE(SaveAndLoadAt(1, 0));
    tst_LogStep("village");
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
    ASSERT_TRUE(tst_PlayerWalkTo(90112, 122880, 512, kWalk));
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
    EXPECT_TRUE(gPlayerLog.missing.empty()) << gPlayerLog.missing.front();
}

}   // namespace
