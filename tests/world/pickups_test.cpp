// Pickup items, the hero's hit points and mana from pickups and potions, and the two item-use tables.
#include "world/pickups.h"

#include <string>
#include <vector>

#include "shell/landscape.h"
#include "tests/world/worldobj_fixture.h"

namespace {

// Runs the item-use, pickup and pickup-sound routines on a hero built by WorldObjectTest and reads
// the results back from the hero object, gHeroStats and the live-object list. The region's item
// table and the item counter are globals, so a test starts with no region table and the counter at
// 0. The case tables set hit points, mana and poison anew for each row, because one use changes
// what the next would start from.
class PickupsTest : public WorldObjectTest {
protected:
    void SetUp() override
    {
        WorldObjectTest::SetUp();
        gRegionItemUses = nullptr;
        gItemCounter = 0;
    }
    void TearDown() override
    {
        // A test may have pointed this at an array on its own stack, which is gone when the next
        // test runs.
        gRegionItemUses = nullptr;
        WorldObjectTest::TearDown();
    }
    static int LiveOfKind(u8 kind)
    {
        // Objects flagged ofa_REMOVED are left out, because a removed object can still stand in
        // gCurrentLive.
        int n = 0;
        for (int i = 0; i < gLiveCount; i++)
            n += gCurrentLive[i]->kind == kind && !(gCurrentLive[i]->flagsA & ofa_REMOVED);
        return n;
    }
};

TEST_F(PickupsTest, PercentagesGrowWithMysticAndStayWithinTheMaximum)
{
    struct Case {
        int hpArg, manaArg, mystic, hp, mana;
        int hpAfter, manaAfter;
    };
    // Negative arguments are percentages of the maximum, positive ones plain points. With a
    // maximum of 200, -10 gives 20 points and 100 becomes 120; mystic 14 adds 8 percent, so 18
    // percent gives 36 points and 136. The mana maximum is 100, so -10 gives 10 there.
    const Case cases[] = {
        { -10, 0, 0, 100, 50, 120, 50 },      // 10 percent of 200
        { -10, 0, 14, 100, 50, 136, 50 },     // 18 percent from mystic 14
        { -10, -10, 13, 100, 50, 120, 60 },   // 13 is not yet enough
        { -100, 0, 14, 10, 50, 200, 50 },     // 108 percent, held at the maximum
        { 30, 7, 20, 100, 50, 130, 57 },      // positive amounts are points, no bonus
        { 0, -25, 0, 100, 90, 100, 100 },     // mana to its maximum
        { -3, 0, 0, 100, 50, 106, 50 },       // 6 points
        { -1, 0, 0, 100, 50, 102, 50 },       // 2 points
        { 0, 0, 0, 250, -5, 200, 0 },         // out-of-range values come back within 0..maximum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hpArg * 1000 + c.mystic);
        gHeroStats->mystic = i8(c.mystic);
        SetHealth(c.hp, c.mana);
        obj_AddHeroHealthMana(c.hpArg, c.manaArg);
        EXPECT_EQ(hero->hitPoints, c.hpAfter);
        EXPECT_EQ(gHeroStats->hitPoints, c.hpAfter);
        EXPECT_EQ(gHeroStats->mana, c.manaAfter);
    }
}

TEST_F(PickupsTest, PotionsAndAntidotesThroughTheGlobalTable)
{
    struct Case {
        const char* item;
        int poison, maxHp;
        u32 result;
        int hpAfter, manaAfter, poisonAfter, timerAfter;
    };
    // A row starts at 50 hit points and 20 mana, so a refused item shows as 50 and 20. An antidote
    // potion takes away the larger of a third of the poison and a tenth of the maximum hit points:
    // 90 loses 30 and leaves 60, 30 loses 20 and leaves 10, 15 would go to -5 and stops at 0. The
    // flower clears 90 in one use.
    const Case cases[] = {
        { "HEAL_POTION", 0, 200, 1, 100, 20, 0, 0 },
        { "HEAL_POTION_B", 0, 200, 1, 200, 20, 0, 0 },
        { "MANA_POTION", 0, 200, 1, 50, 45, 0, 0 },
        { "MANA_POTION_B", 0, 200, 1, 50, 100, 0, 0 },
        { "COMBI_POTION", 0, 200, 1, 100, 45, 0, 0 },
        { "COMBI_POTION_B", 0, 200, 1, 200, 100, 0, 0 },
        { "ANTIDOTE_POTION", 0, 200, 0, 50, 20, 0, 0 },        // not poisoned: refused, kept
        { "ANTIDOTE_POTION", 90, 200, 1, 50, 20, 60, 2400 },   // a third of 90
        { "ANTIDOTE_POTION", 30, 200, 1, 50, 20, 10, 2400 },   // a tenth of 200 is more
        { "ANTIDOTE_POTION", 15, 200, 1, 50, 20, 0, 0 },       // cured below 0
        { "ANTIDOTE_FLOWER", 0, 200, 0, 50, 20, 0, 0 },
        { "ANTIDOTE_FLOWER", 90, 200, 1, 50, 20, 0, 0 },
        { "HEAL_POTION_S", 0, 200, 0, 50, 20, 0, 0 },   // no handler: its row heals at pickup
        { "NOTHING", 0, 200, 0, 50, 20, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + std::to_string(c.poison));
        gHeroStats->maxHitPoints = i16(c.maxHp);
        gHeroStats->poison = i16(c.poison);
        gHeroStats->poisonTimer = 100;
        SetHealth(50, 20);
        EXPECT_EQ(obj_UseItem(c.item), c.result);
        EXPECT_EQ(hero->hitPoints, c.hpAfter);
        EXPECT_EQ(gHeroStats->mana, c.manaAfter);
        EXPECT_EQ(gHeroStats->poison, c.poisonAfter);
        // The timer starts at 100, so both outcomes show: 2400 where poison remains and 0 where it
        // is cured. For rows without poison timerAfter is only a filler.
        if (c.poison) {
            EXPECT_EQ(gHeroStats->poisonTimer, c.timerAfter);
        }
    }
    EXPECT_EQ(obj_UseItem(nullptr), 0u);
}

std::vector<std::string> sRegionCalls;
u32 sRegionAnswer;
// Answers what the test last put into sRegionAnswer, so one handler can play both an item that was
// used and one that was refused.
u32 RegionHandler(const char* item)
{
    sRegionCalls.push_back(item);
    return sRegionAnswer;
}

TEST_F(PickupsTest, RegionAndGlobalRowsOfOneItemBothRun)
{
    ItemUseEntry region[] = {
        { .key = "HEAL_POTION", .handler = RegionHandler },
        { .key = "HEAL_POTION", .handler = nullptr },   // only the first row of a key runs
        { .key = "Q_HORN", .handler = RegionHandler },
        { .key = "Q_EMPTY", .handler = nullptr },
        { .key = nullptr, .handler = nullptr },
    };
    obj_SetRegionItemUses(region);
    EXPECT_EQ(gRegionItemUses, region);
    SetHealth(50, 20);
    sRegionAnswer = 0;
    // The region's handler answers 0 here and the hit points still rise from 50 to 100, so a 0
    // from the region does not stop the global row.
    EXPECT_EQ(obj_UseItem("HEAL_POTION"), 1u);   // the global row answers
    EXPECT_EQ(hero->hitPoints, 100);
    sRegionAnswer = 1;
    EXPECT_EQ(obj_UseItem("Q_HORN"), 1u);
    sRegionAnswer = 0;
    EXPECT_EQ(obj_UseItem("Q_HORN"), 0u);
    EXPECT_EQ(obj_UseItem("Q_EMPTY"), 0u);
    // The two Q_HORN entries match its two uses before the table is taken away; the null handler
    // of Q_EMPTY gives 0 without a call.
    EXPECT_EQ(sRegionCalls, (std::vector<std::string>{ "HEAL_POTION", "Q_HORN", "Q_HORN" }));
    obj_SetRegionItemUses(nullptr);
    EXPECT_EQ(obj_UseItem("Q_HORN"), 0u);
}

TEST_F(PickupsTest, PointCubesRaiseAttributesUpToFortyAndShowTheirEffect)
{
    HeroStats& h = *gHeroStats;
    h.level = 3;
    h.constitution = 40;
    h.intelligence = 10;
    h.strength = 39;
    h.mystic = 40;
    EXPECT_EQ(obj_UseItem("POINTCUBE_CON"), 1u);
    EXPECT_EQ(h.constitution, 40);
    EXPECT_EQ(h.maxHitPoints, 40 * 5 + 3 * 6 + 4);   // recomputed at the cap too
    EXPECT_EQ(LiveOfKind(okd_EFFECT), 3);
    EXPECT_EQ(obj_UseItem("POINTCUBE_INT"), 1u);
    EXPECT_EQ(h.intelligence, 11);
    EXPECT_EQ(h.maxMana, 115);
    EXPECT_EQ(obj_UseItem("POINTCUBE_STR"), 1u);
    // Strength goes from 39 to 40 on the first cube and stays there on the second, which still
    // answers 1: a cube at the cap counts as used.
    EXPECT_EQ(obj_UseItem("POINTCUBE_STR"), 1u);
    EXPECT_EQ(h.strength, 40);
    EXPECT_EQ(obj_UseItem("POINTCUBE_MYS"), 1u);
    EXPECT_EQ(h.mystic, 40);

    // Each effect spins down from its phase and is removed; the particles rise around the hero.
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->kind == okd_EFFECT) gCurrentLive[i]->behave(gCurrentLive[i]);
    EXPECT_GT(gParticleCount, 0);
    for (int frame = 0; frame < 160; frame++)
        for (int i = 0; i < gLiveCount; i++) {
            GameObject* o = gCurrentLive[i];
            if (o->kind == okd_EFFECT && !(o->flagsA & ofa_REMOVED)) o->behave(o);
        }
    EXPECT_EQ(LiveOfKind(okd_EFFECT), 0);
}

TEST_F(PickupsTest, TorchItemTogglesTheCarriedTorch)
{
    EXPECT_EQ(obj_UseItem("TORCH_OFF"), 1u);
    EXPECT_EQ(gHeroGear.protection, 0x80);
    EXPECT_EQ(obj_UseItem("TORCH_OFF"), 1u);
    EXPECT_EQ(gHeroGear.protection, 0);
}

TEST_F(PickupsTest, UnknownKeyPlaysTheDefaultPickupSoundInTwoD)
{
    LoadSounds({ "POTION1", "POTION2" }, 0);
    obj_PlayPickupSound("NO_SUCH_ROW");
    obj_PlayPickupSound(nullptr);
    int found = 0;
    for (const SoundChannel& c : gSoundChannels) {
        if (!(c.flags & sndf_ACTIVE)) continue;
        EXPECT_EQ(c.sound, snd_FindSound("POTION2"));
        EXPECT_TRUE(c.flags & sndf_2D);
        // The pitch may take 512 values around 4096, from 4096 - 256 to 4096 + 255, so the test
        // checks a range and not one number.
        EXPECT_GE(c.pitch, 3840);
        EXPECT_LE(c.pitch, 4351);
        found++;
    }
    EXPECT_EQ(found, 2);
}

TEST_F(PickupsTest, ItemsLieOnTheBareGroundWithTheirIndex)
{
    static u32 grid[4 * 4 * 2];
    for (int i = 0; i < 16; i++) grid[2 * i + 1] = 3u << 4;   // height 1536 in the second word
    gTerrainGrid = grid;
    gMapColumns = gMapRows = 4;
    GameObject* bobbing = obj_Create(okd_SPRITE);
    bobbing->pos[0] = bobbing->pos[2] = 3000;
    bobbing->pos[1] = 9999;
    bobbing->flagsA |= ofa_BOB;
    obj_InitPickupItem(bobbing);
    EXPECT_EQ(bobbing->pos[1], 1536);
    EXPECT_FALSE(bobbing->flagsA & ofa_GROUND);
    EXPECT_EQ(bobbing->radius, 1024);
    GameObject* coin = obj_Create(okd_SPRITE);
    coin->pos[1] = 9999;
    obj_InitGoldCoin(coin);
    EXPECT_EQ(coin->pos[1], 9999);   // without ofa_BOB it stays
    EXPECT_EQ(coin->radius, 819);
    EXPECT_EQ(bobbing->area.item.itemIndex, 0);
    EXPECT_EQ(coin->area.item.itemIndex, 1);
    EXPECT_EQ(gItemCounter, 2);
    // Frame 3 sets bit 0 of flagsB and frame 2 clears it again, so the draw routine has to write
    // the bit both ways and not only add it.
    coin->visual.sprite.anim.frame = 3;
    coin->draw(coin);
    EXPECT_TRUE(coin->flagsB & 0x1);
    coin->visual.sprite.anim.frame = 2;
    coin->draw(coin);
    EXPECT_FALSE(coin->flagsB & 0x1);
    // The tear-down of this class does not put these globals back, so the test does it itself.
    gTerrainGrid = nullptr;
    gMapColumns = gMapRows = 0;
}

TEST_F(PickupsTest, StormBookForbidsSavingAndEveryHookRemovesTheItem)
{
    for (ObjectCallback hook :
         { obj_OnMacePickup, obj_OnHammerPickup, obj_OnQuakeBookPickup, obj_RemoveOnPickup, obj_OnStormBookPickup }) {
        GameObject* item = obj_Create(okd_SPRITE);
        // Saving is allowed again before each hook, so that a 0 can come only from the hook just
        // called.
        app_SetSaveAllowed(1);
        hook(item);
        EXPECT_TRUE(item->flagsA & ofa_REMOVED);
        EXPECT_EQ(gSaveAllowed, hook == obj_OnStormBookPickup ? 0u : 1u);
    }
    // The storm book is the last hook in the list and leaves saving forbidden.
    app_SetSaveAllowed(1);
}

}   // namespace
