// The sample steam town: every map of region 2 loads through the map change with the hero at the
// entry point he came through, the arrival plays on the square, the leaks and the cook's pots get
// their steam and sounds, the levels hold the names the town's update and set-up look for, and the
// creatures stand on the square, in the mine and in the crypt rooms and fight there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/ambient.h"
#include "audio/sound.h"
#include "foundation/memory.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "render/anim.h"
#include "render/texture.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "tests/regions/flat_world.h"
#include "tests/regions/glow_model.h"
#include "tests/regions/sample_level.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/regions/region_rows.h"
#include "tests/regions/steamtown_load_fixture.h"
#include "tests/support/scene_play.h"
#include "tools/rules_writer.h"
#include "tools/sprite_writer.h"
#include "tools/steamtown_writer.h"
#include "tools/tpl_writer.h"
#include "ui/items.h"
#include "ui/text.h"
#include "ui/trader.h"
#include "shell/rules.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/motion.h"
#include "world/npc.h"
#include "world/objeffect.h"
#include "world/object.h"
#include "world/respawn.h"
#include "world/script.h"
#include "world/scriptmove.h"
#include "world/timer.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

const LevelDesc& Map(int map)
{
    static std::vector<LevelDesc> levels;
    if (levels.empty())
        for (int m = 0; m <= 23; m++) levels.push_back(stmw_Map(m));
    return levels[size_t(map)];
}

int Zones(const LevelDesc& level, const char* name)
{
    int n = 0;
    for (const TriggerZone& z : level.zones) n += !std::strcmp(z.name, name);
    return n;
}

const ObjectPlacement* Placed(const LevelDesc& level, const char* name)
{
    for (const ObjectPlacement& o : level.objects)
        if (!std::strncmp(reinterpret_cast<const char*>(o.priv), name, sizeof o.priv)) return &o;
    return nullptr;
}

TEST(SteamTownSample, TheLevelsHoldTheNamesTheTownLooksFor)
{
    const struct {
        int map;
        const char* name;
        int count;
    } zones[] = { { 1, "_ENEMIESH", 1 },
                  { 1, "_ROOMIPOS1", 1 },
                  { 1, "_ROOMIPOS4", 1 },
                  { 1, "W_DEATHTRAP", 2 },
                  { 1, "EO_PLASMAI", 1 },
                  { 2, "_ENEMIESF", 1 },
                  { 3, "_ENEMIESM", 1 },
                  { 8, "WD_EXPLOSION", 1 },
                  { 12, "WD_EXPLOSION", 1 },
                  { 9, "W_SPOOKY", 1 },
                  { 10, "E_MAINWHEEL", 1 },
                  { 11, "W_SAVEHINT", 1 },
                  { 17, "EDS_Q_KORK#!TEXT_CORK1#C_LEER", 1 },
                  { 21, "EDS_Q_KORK#!TEXT_CORK1#C_LEER", 1 } };
    for (const auto& z : zones) EXPECT_EQ(Zones(Map(z.map), z.name), z.count) << z.map << " " << z.name;
    const struct {
        int map;
        const char* name;
        const char* key;
    } objects[] = {
        { 1, "PLASMAI", "SC_PLASMA" },          { 1, "LIFEPOOL1", "S_LIFEPOOL" }, { 2, "LIFEPOOL2", "S_LIFEPOOL" },
        { 3, "KEY GOLD", "KEY_GOLD" },          { 4, "LIFT2", "SM_LIFT" },        { 5, "LIFT0", "SM_LIFT" },
        { 10, "STEAMER_INDICATOR3", "S_TANK" }, { 17, "OILCAN", "Q_OILCAN" }
    };
    for (const auto& o : objects) {
        const ObjectPlacement* p = Placed(Map(o.map), o.name);
        ASSERT_NE(p, nullptr) << o.map << " " << o.name;
        EXPECT_EQ(std::strncmp(reinterpret_cast<const char*>(p->key), o.key, sizeof p->key), 0) << o.name;
    }
    EXPECT_TRUE(Placed(Map(3), "KEY GOLD")->flags & plc_HIDDEN);
    // A stick of dynamite for each of map 5's two bomb walls: one on map 4, one on map 5.
    for (int map : { 4, 5 }) {
        const ObjectPlacement* tnt = Placed(Map(map), "TNT");
        ASSERT_NE(tnt, nullptr) << map;
        EXPECT_EQ(std::strncmp(reinterpret_cast<const char*>(tnt->key), "Q_TNT", sizeof tnt->key), 0);
    }
    // The gold key lies where room M's view looks; the four crate places are room I's.
    EXPECT_EQ(Placed(Map(3), "KEY GOLD")->pos[0], 51200);
    for (int map = 1; map <= 23; map++) {
        ASSERT_NE(stmw_MapInfo(map), nullptr) << map;
        for (int e = 0; e < 5; e++) EXPECT_NE(smpl_Entry(Map(map), e), nullptr) << map << " entry " << e;
    }
    // The night maps share the day's levels: one archive member each.
    int members = 0;
    for (const RegionArchive& a : stmw_Archives()) members += int(a.levels.size());
    EXPECT_EQ(members, 19);
}

TEST_F(SteamTownLoadTest, EveryMapLoadsWithTheHeroAtHisEntryPoint)
{
    Enter(8, 0);   // into the region
    if (HasFatalFailure()) return;
    for (int map = 1; map <= 23; map++) {
        const int entry = map % 3;
        gForceMapReload = 1;
        Enter(map, entry);
        if (HasFatalFailure()) return;
        EXPECT_EQ(gCurrentMapEntry, &gMapTables[2][map - 1]) << map;
        EXPECT_EQ(gLevelMapColumns, Map(map).columns) << map;
        const ObjectPlacement* e = smpl_Entry(Map(map), entry);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(gCameraFocus[0], e->pos[0] + 1024) << "map " << map;
        EXPECT_EQ(gCameraFocus[2], e->pos[2] + 1024) << "map " << map;
        for (const char* sound : { "STEAM", "COOK", "GRANNY", "KEY", "FIRECAST" })
            EXPECT_GE(snd_FindSound(sound), 0) << map << " " << sound;
        EXPECT_NE(anm_FindSprite("PLASMA_RED"), anm_FindSprite("CHECKBOARD")) << map;
    }
}

TEST_F(SteamTownLoadTest, TheArrivalPlaysOnTheSquareOnce)
{
    Enter(8, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    stm_Update();
    EXPECT_TRUE(gSteamTownState.story & stf_ARRIVAL_SHOWN);
    EXPECT_TRUE(gGameMode & mode_SEQUENCE);
    EXPECT_EQ(gHeroObject->pos[0], 89088);
    EXPECT_EQ(gHeroObject->pos[2], 26624);
    // The walk, the camera on the hero, then the conversation.
    bool talked = false;
    for (int f = 0; f < 30 * 20 && !talked; f++) {
        tim_Update();
        talked = gConversationQueue.count > 0 &&
                 !std::strcmp(gConversationQueue.entries[gConversationQueue.read].key, "QH_STARTST");
    }
    EXPECT_TRUE(talked);
}

TEST_F(SteamTownLoadTest, TheLeaksSteamAndHissUnlessCorked)
{
    EnterWith(8, [] { gSteamTownState.leaks[1] = 1; });
    if (HasFatalFailure()) return;
    for (int i = 0; i < 4; i++) {
        const bool corked = i == 1;
        EXPECT_EQ(gSteamLeakSmoke[i] == nullptr, corked) << "leak " << i + 1;
        EXPECT_EQ(gSteamLeakSound[i] == nullptr, corked) << "leak " << i + 1;
        if (corked) continue;
        EXPECT_EQ(gSteamLeakSmoke[i]->pos[0], kSteamLeakPoints[i][0]);
        EXPECT_EQ(gSteamLeakSound[i]->sound, snd_FindSound("STEAM"));
        EXPECT_EQ(gSteamLeakSound[i]->range, i32(gSoundTable[snd_FindSound("STEAM")].minDistance / 2));
    }
    EXPECT_EQ(gSteamLeakSmoke[4], nullptr) << "the engine yard's leaks are not on the square";
}

TEST_F(SteamTownLoadTest, TheCooksSecondPotStandsAtTheOrigin)
{
    EnterWith(21, [] { gSteamTownState.stewBeans = 1; });
    if (HasFatalFailure()) return;
    for (int i = 0; i < 2; i++) {
        ASSERT_NE(gSteamCookSmoke[i], nullptr) << i;
        ASSERT_NE(gSteamCookSound[i], nullptr) << i;
        EXPECT_EQ(gSteamCookSmoke[i]->colour[0], 48);
        EXPECT_EQ(gSteamCookSmoke[i]->colour[2], 24);
        EXPECT_EQ(gSteamCookSound[i]->volumeBase, 30);
    }
    EXPECT_EQ(gSteamCookSmoke[1]->pos[0], 0);
    EXPECT_EQ(gSteamCookSmoke[1]->pos[1], 0);
    EXPECT_EQ(gSteamCookSmoke[1]->pos[2], 0);
    EXPECT_EQ(gSteamCookSound[1]->position[2], 0);
}

TEST_F(SteamTownLoadTest, TheSwitchHouseEntersDark)
{
    EXPECT_STREQ(gMapTables[2][16].lightPreset1, "DARKHIVE");
    EXPECT_STREQ(gMapTables[2][16].lightPreset2, "INNER_ST_DAY");
    EnterWith(17, [] {
        gSteamTownState.switchLight = 4096;
        gSteamTownState.switchLightOn = 1;
    });
    if (HasFatalFailure()) return;
    EXPECT_EQ(gSteamTownState.switchLight, 0);
    EXPECT_EQ(gSteamTownState.switchLightOn, 0);
}

TEST_F(SteamTownLoadTest, TheKidsPlayOnTheEngineYardWithTheirFieldsAndFence)
{
    for (int map : { 10, 14 }) {
        gForceMapReload = 1;
        Enter(map, 0);
        if (HasFatalFailure()) return;
        GameObject* girl = obj_FindByName("STEAMER_GIRL1", 0);
        GameObject* boy = obj_FindByName("STEAMER_BOY1", 0);
        ASSERT_NE(girl, nullptr) << map;
        ASSERT_NE(boy, nullptr) << map;
        EXPECT_EQ(girl->pos[0], 83968);
        EXPECT_EQ(girl->pos[2], 147456);
        EXPECT_EQ(girl->gravity, 512);
        EXPECT_NE(girl->area.npc.animIndex[ani_SPECIAL], 255) << "she jumps";
        EXPECT_NE(boy->area.npc.animIndex[ani_SPECIAL], 255) << "he pushes";
        for (const char* zone : { "W_FIELD1", "W_FIELD6", "W_JUMP", "W_ERROR" })
            EXPECT_NE(trg_FindZone(zone), nullptr) << zone;
        // A hero in the air, in the jump zone, is above every field: a jump passes over them.
        const TriggerZone* jump = trg_FindZone("W_JUMP");
        for (const char* field : { "W_FIELD1", "W_FIELD2", "W_FIELD3", "W_FIELD4", "W_FIELD5", "W_FIELD6" })
            EXPECT_LT(trg_FindZone(field)->max[1], jump->min[1]) << field;
        for (const char* sound : { "MENU_POSITIVE", "MENU_NEGATIVE", "JUNKYARD" })
            EXPECT_GE(snd_FindSound(sound), 0) << sound;
        for (const char* key : { "KID1_LIKETOPLAY", "KID1_RETRY", "KID1_FAULT" }) {
            const char16_t* text = dlg_FindText(key);
            ASSERT_NE(text, nullptr) << key;
            EXPECT_NE(std::u16string(text).find(u"@KID1_YES KID1_NO"), std::u16string::npos) << key;
        }
    }
    // The girl asks; the show starts from her place on the sample yard.
    stm_HandleTalk("STEAMER_GIRL1");
    EXPECT_EQ(gConversationQueue.count, 2);
}

TEST_F(SteamTownLoadTest, TheSwitchmanWalksHisPathToTheSwitchAndHome)
{
    Enter(17, 0);
    if (HasFatalFailure()) return;
    GameObject* man = obj_FindByName("ST_SWITCHMAN", 0);
    ASSERT_NE(man, nullptr);
    EXPECT_EQ(man->behave, stm_UpdateSwitchman);
    EXPECT_NE(man->area.npc.item, nullptr) << "his hammer";
    ASSERT_NE(trg_FindZone("E_SWITCHHAUS2"), nullptr);
    ASSERT_NE(trg_FindZone("W_GOTCHAHOUSE2"), nullptr);
    // At home he is within his reach of the switch: the light turned on there wakes him.
    const TriggerZone* sw = trg_FindZone("E_SWITCHHAUS2");
    const i32 at[3] = { (sw->min[0] + sw->max[0]) / 2, 0, (sw->min[2] + sw->max[2]) / 2 };
    EXPECT_LT(obj_FlatDistance(man->pos, at), man->range) << "he does not wake while the hero stands at the switch";
    gHeroObject->pos[0] = 2048, gHeroObject->pos[2] = 2048;   // out of his sight, behind him
    man->area.npc.mode = 1;
    int reached = -1;
    for (int f = 0; f < 30 * 60; f++) {
        stm_UpdateSwitchman(man);
        man->pos[0] += frm_Scale(ang_Sin(man->yaw) * man->speed / 4096);
        man->pos[2] -= frm_Scale(ang_Cos(man->yaw) * man->speed / 4096);
        stm_Update();
        if (man->area.npc.mode == 4 && reached < 0) reached = f;
        if (reached >= 0 && man->area.npc.mode == 0) break;
    }
    EXPECT_GE(reached, 0) << "he reached the switch";
    EXPECT_EQ(man->area.npc.mode, 0) << "and walked home";
    const i32 home[3] = { 20480, 0, 22528 };
    EXPECT_LT(obj_FlatDistance(man->pos, home), 2048) << "at his home node";
}

using creature_world::CountBehaviour;

TEST_F(SteamTownLoadTest, TheAnimalsTheMineCreaturesAndTheUndeadAreMadeWhereTheyBelong)
{
    const struct {
        int map;
        void (*behave)(GameObject*);
        int count;
    } cases[] = {
        { 8, stm_UpdatePig, 2 },        { 8, stm_UpdateChicken, 3 },   { 8, stm_UpdateScarab, 3 },
        { 8, stm_UpdateOilMonster, 1 }, { 4, stm_UpdateMineMan, 1 },   { 4, stm_UpdateStonePile, 1 },
        { 5, stm_UpdateEmitter, 1 },    { 7, stm_UpdateCrystaron, 1 }, { 6, stm_UpdateLevran, 1 },
        { 7, stm_UpdateShoteht, 1 },    { 1, stm_UpdateSkeleton, 2 },  { 2, stm_UpdateHulax, 1 },
        { 3, stm_UpdateMummy, 1 },
    };
    Enter(8, 0);
    if (HasFatalFailure()) return;
    for (const auto& c : cases) {
        gForceMapReload = 1;
        Enter(c.map, 0);
        if (HasFatalFailure()) return;
        EXPECT_EQ(CountBehaviour(c.behave), c.count) << "map " << c.map;
        for (const char* set : { "SKELETON1", "CRYSTARON_MISSILE", "MUMMY_MISSILE", "SKELETON1_MISSILE" })
            EXPECT_GE(anm_FindSet(set), 0) << c.map << " " << set;
        for (const char* sound : { "MINEMAN_WALK", "PIG1", "CHICKEN2", "SKELETON1_SEE", "EARTH" })
            EXPECT_GE(snd_FindSound(sound), 0) << c.map << " " << sound;
    }
}

// In the mine with the hero among them: the miner claws, the emitter lets a daudin out, and every
// figure finds its animation.
TEST_F(SteamTownLoadTest, InTheMineTheMinerStrikesAndTheEmitterReleasesDaudins)
{
    Enter(4, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    bool clawed = false, released = false, lost = false;
    for (int f = 0; f < 900; f++) {
        gHeroObject->pos[0] = 9216, gHeroObject->pos[2] = 22528;   // before the miner
        obj_UpdateAll();
        ai_Update();
        for (GameObject& o : gObjectPool) {
            if (!o.kind || (o.flagsA & ofa_REMOVED)) continue;
            if (o.behave == stm_UpdateDaudin) released = true;
            if (o.kind == okd_SPRITE && (o.typeMask & otm_CREATURE) && o.visual.sprite.anim.anim < 0) lost = true;
            if (o.behave == stm_UpdateMineMan && stm_Creature(&o)->attackDone) clawed = true;
        }
    }
    EXPECT_TRUE(clawed) << "the miner struck";
    EXPECT_TRUE(released) << "a daudin came out";
    EXPECT_FALSE(lost) << "every figure finds its animation";
}

// On the square the crows keep 2048 above the ground and the scarab walks on it.
TEST_F(SteamTownLoadTest, OnTheSquareTheCrowsHoverAndTheScarabWalksOnTheGround)
{
    gSteamTownState.story |= stf_ARRIVAL_SHOWN;
    Enter(8, 0);
    if (HasFatalFailure()) return;
    for (int f = 0; f < 300; f++) {
        obj_UpdateAll();
        ai_Update();
    }
    int crows = 0, scarabs = 0;
    for (GameObject& o : gObjectPool) {
        if (!o.kind || (o.flagsA & ofa_REMOVED) || o.behave != stm_UpdateScarab) continue;
        const bool crow = !std::strcmp(o.area.creature.creatureType->key, "S_CROW");
        EXPECT_EQ(o.pos[1] - o.ground, crow ? 2048 : 0);
        crow ? crows++ : scarabs++;
    }
    EXPECT_EQ(crows, 2);
    EXPECT_EQ(scarabs, 1);
}

}   // namespace

// The story scenes on their sample maps: the hero walks into each scene's zone (or talks to the
// miner), the scene plays to its end, and every line it says has its text.
class SteamTownScenesTest : public SteamTownLoadTest {};

TEST_F(SteamTownScenesTest, EachSceneStartsInItsZoneAndPlaysToItsEnd)
{
    const struct {
        int map;
        void (*set)();
        i32 x, z;             // the zone's middle; 0: the talk to the miner
        const char* first;    // the scene's first line
        const char* player;   // a figure the scene needs
    } cases[] = {
        { 8, [] {}, 161792, 88064, "STEAMER_WORKER1_AS1", "STEAMER_WORKER2" },
        { 8, [] { gSteamTownState.story |= stf_DIARY_READ; }, 79872, 147456, "ASSMITH1_TALK1", "ASCOUNCILLOR1" },
        { 13, [] {}, 57344, 61440, "ASCEMETERY_QH1", "STEAMER_GHOST" },
        { 1, [] { gSteamTownState.story |= stf_CRYPT_CLEARED; }, 87040, 35840, "ASCRYPTA_GRANNY1", "STEAMER_GHOST" },
        { 5, [] {}, 40960, 30720, "AS_MINESTEAMER1", "STEAMER_INJURED" },
        { 5, [] {}, 45056, 59392, "AS_MINESTEAMER3", "STEAMER_INJURED" },
        { 5, [] {}, 0, 0, "AS2_MINESTEAMER1", "STEAMER_INJURED" },
    };
    for (const auto& c : cases) {
        tim_Init();
        scr_Init();
        gForceMapReload = 1;
        EnterWith(c.map, c.set);
        if (HasFatalFailure()) return;
        ASSERT_NE(gHeroObject, nullptr);
        ASSERT_NE(obj_FindByName(c.player, 0), nullptr) << c.map << " " << c.player;
        for (const char* sound : { "EARTHQUAKE", "EXPLO01", "CRUMBLE", "GRANNY_APPEAR", "CRYPTA" })
            EXPECT_GE(snd_FindSound(sound), 0) << c.map << " " << sound;
        if (c.x) {
            gHeroObject->pos[0] = c.x, gHeroObject->pos[2] = c.z;
            trg_SetActionPoint(gHeroObject->pos, chk_WALKIN);
            trg_Update();
        } else {
            stm_HandleTalk("STEAMER_INJURED");
        }
        EXPECT_NE(gGameMode & mode_SEQUENCE, 0u) << c.first;
        const std::vector<std::string> said = tst_PlayOut();
        ASSERT_FALSE(said.empty()) << c.first;
        EXPECT_EQ(said[0], c.first);
        for (const std::string& key : said) EXPECT_NE(dlg_FindText(key.c_str()), nullptr) << key;
        EXPECT_EQ(gGameMode & mode_SEQUENCE, 0u) << c.first;
    }
    EXPECT_EQ(gSteamTownState.minerRescued, 1);
    EXPECT_TRUE(obj_FindByName("STEAMER_INJURED", 0)->flagsA & ofa_HIDDEN);
}

// The town's errands on the sample maps: each partner stands on his map, and what he says, with the
// scenes and end routines it starts played out, has its texts; the guards' zones send the hero back.
class SteamTownErrandsTest : public SteamTownLoadTest {
protected:
    static bool Hidden(const char* name)
    {
        GameObject* o = obj_FindByName(name, 0);
        return o && (o->flagsA & ofa_HIDDEN);
    }
};

TEST_F(SteamTownErrandsTest, EveryPartnerTalksThroughWithHisTextsOnHisMap)
{
    const struct {
        int map;
        void (*set)();
        const char* item;   // carried, or null
        const char* name;
    } cases[] = {
        { 20, [] { gSteamTownState.fatherDoor = 1; }, "Q_ERZ", "STEAMER_SMITH" },
        { 20, [] { gSteamTownState.townPhase = 2; }, nullptr, "STEAMER_SMITH" },
        { 8, [] { gSteamTownState.barasState = 1; }, "Q_SUPPE_VERSEUCHT", "STEAMER_BARAS" },
        { 21, [] {}, nullptr, "STEAMER_TUMPO" },
        { 16, [] {}, "Q_KATZE", "STEAMER_RAAKE" },
        { 8, [] {}, nullptr, "STEAMER_MERCHANT" },
        { 10, [] {}, nullptr, "ST_ENGINEER" },
        { 10, [] { gSteamTownState.engineerTalk = 2; }, nullptr, "ST_ENGINEER" },
        { 11, [] {}, nullptr, "JUNKGUARD" },
        { 18, [] { gSteamTownState.barasState = 2; }, nullptr, "STEAMER_NURSE1" },
        { 18, [] { gSteamTownState.barasState = 2; }, nullptr, "STEAMER_BARAS2" },
        { 18, [] {}, nullptr, "STEAMER_NURSE2" },
        { 18, [] {}, nullptr, "STEAMER_VICTIM" },
        { 21, [] {}, nullptr, "STEAMER_INNGUEST1" },
        { 21, [] {}, nullptr, "STEAMER_INNGUEST2" },
        { 8, [] {}, nullptr, "STEAMER_SOLDIER3" },
        { 12, [] { gSteamTownState.townPhase = 1; }, nullptr, "STATISTM4" },
        { 14, [] { gSteamTownState.townPhase = 1; }, nullptr, "STATISTW4" },
    };
    const char* const square[] = { "STEAMER_SOLDIER1",  "STEAMER_SOLDIER2", "STEAMER_JOLA",     "STEAMER_NANDA",
                                   "STEAMER_SONTA",     "STATISTM1",        "STATISTM2",        "STATISTM3",
                                   "STATISTW1",         "STATISTW2",        "STATISTW3",        "RULOF",
                                   "STEAMER_GRIMHILDE", "STEAMER_PRIEST",   "STEAMER_KITTYMAN", "STEAMER_BOY2",
                                   "STEAMER_SOLDIER4",  "STEAMER_MOSTIK",   "STEAMER_WORKER1" };
    std::vector<std::pair<int, const char*>> talks;
    for (const auto& c : cases) talks.push_back({ c.map, c.name });
    for (const char* name : square) talks.push_back({ 8, name });
    size_t i = 0;
    for (const auto& [map, name] : talks) {
        SCOPED_TRACE(std::to_string(map) + " " + name);
        const bool own = i < std::size(cases);
        tim_Init();
        scr_Init();
        gForceMapReload = 1;
        EnterWith(
            map, own ? cases[i].set : [] {});
        if (HasFatalFailure()) return;
        if (own && cases[i].item) inv_AddItem(cases[i].item, 1);
        i++;
        ASSERT_NE(obj_FindByName(name, 0), nullptr);
        stm_HandleTalk(name);
        const std::vector<std::string> said = tst_PlayOut();
        EXPECT_FALSE(said.empty());
        for (const std::string& key : said) EXPECT_NE(dlg_FindText(key.c_str()), nullptr) << key;
        if (gGameMode & mode_TRADER) {
            inv_CloseTrader();
            gGameMode &= ~mode_TRADER;   // as the menu leaves the trader
        }
        EXPECT_EQ(gGameMode & mode_SEQUENCE, 0u);
    }
    // The cook's question has a follow-up on yes, whose close starts his scene.
    const char16_t* ask = dlg_FindText("TUMPO_1TALK");
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(std::u16string(ask).find(u"@TUMPO_YES") != std::u16string::npos);
    EXPECT_NE(dlg_FindText("TUMPO_YES"), nullptr);
    for (const char* key : { "TUMPO_COOKS", "TUMPO_BADSTEW", "TUMPO_WHOCARES", "TUMPO_COOKSREADY", "TUMPO_BEANSINSTEW",
                             "TUMPO_BEANSNOTINSTEW", "MERCHANT_TRADE", "SAVE_HINT", "ODRICK_CRYPTDOORCLOSED" })
        EXPECT_NE(dlg_FindText(key), nullptr) << key;
}

TEST_F(SteamTownErrandsTest, TheGuardsStopTheHeroInTheirZonesAndSendHimBack)
{
    const struct {
        int map;
        i32 x, z;           // the zone's middle
        i32 backX, backZ;   // where he is sent
    } cases[] = { { 8, 103424, 182272, 103424, 189440 },
                  { 10, 123904, 143360, 123904, 150528 },
                  { 11, 49152, 57344, 49152, 49152 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        tim_Init();
        scr_Init();
        gForceMapReload = 1;
        EnterWith(c.map, [] {});
        if (HasFatalFailure()) return;
        gHeroObject->pos[0] = c.x, gHeroObject->pos[2] = c.z;
        trg_SetActionPoint(gHeroObject->pos, chk_WALKIN);
        trg_Update();
        EXPECT_NE(gGameMode & mode_SEQUENCE, 0u);
        bool sent = false;
        for (const ScriptedMove& m : gScriptedMoves)
            sent |= m.object == gHeroObject && m.target[0] == c.backX && m.target[2] == c.backZ;
        const std::vector<std::string> said = tst_PlayOut();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(dlg_FindText(said[0].c_str()), nullptr) << said[0];
        for (const ScriptedMove& m : gScriptedMoves)
            sent |= m.object == gHeroObject && m.target[0] == c.backX && m.target[2] == c.backZ;
        EXPECT_TRUE(sent);
        EXPECT_EQ(gGameMode & mode_SEQUENCE, 0u);
    }
}

TEST(SteamTownSample, TheWalkInZonesAndTheirEntryPointsAreOnTheirMaps)
{
    const struct {
        int map;
        const char* zone;
    } zones[] = { { 1, "W_ROOMHSTART" }, { 1, "W_ROOMISTART" }, { 1, "W_ROOMISTOP" }, { 1, "WD_LOCKMASTERDOOR" },
                  { 1, "W_CRYPTTOB" },   { 2, "W_ROOMFSTART" }, { 3, "W_JUMPNTOB" },  { 4, "W_MINETOA" },
                  { 5, "W_MINETOA" },    { 8, "W_ATOC" },       { 12, "W_ATOMINE" },  { 8, "W_ATOB" },
                  { 8, "W_TRESPASSER" }, { 13, "W_BTOCRYPT" },  { 9, "W_BTOA" },      { 10, "W_CTOA" },
                  { 14, "W_CTOD" },      { 10, "W_PITGUARD" },  { 11, "W_DTOC" },     { 15, "W_SAVEHINT" },
                  // the square's doors into the smith's house and the inn, by day and night
                  { 8, "WJ_2_20_0_0" },  { 12, "WJ_2_21_0_0" } };
    for (const auto& z : zones) EXPECT_EQ(Zones(Map(z.map), z.zone), 1) << z.map << " " << z.zone;
    // Where the zones lead: entry 13 of the scrapyard, 12 of the square and the engine yard.
    for (int map : { 8, 10, 11, 12, 14, 15 })
        for (int e = 0; e <= 13; e++) EXPECT_NE(smpl_Entry(Map(map), e), nullptr) << map << " entry " << e;
}

// The scrapyard's boss on the sample map 11: made by the save hint, it finds its model, sensors and
// throw points, throws scrap at a hero before it and, killed, leaves its wreck and the valve part.
TEST_F(SteamTownLoadTest, TrashyFightsInTheScrapyardAndLeavesTheValvePart)
{
    Enter(11, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    for (const TrashyVent& v : stm_TrashyVents) {
        EXPECT_LT(v.x, gMapColumns * 2048) << "the yard reaches every vent";
        EXPECT_LT(v.z, gMapRows * 2048);
    }
    stm_AnswerScrapyardSaveHint(-1);
    ASSERT_EQ(CountBehaviour(stm_UpdateTrashy), 1);
    GameObject* boss = nullptr;
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == stm_UpdateTrashy) boss = &o;
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(CountBehaviour(stm_UpdateTrashySensor), 2);
    EXPECT_NE(gTrashyFight.throwPoints[1], nullptr);
    for (int a = 0; a < TRASHY_ANIMS; a++) EXPECT_GE(gTrashyFight.anims[a], 0) << a;
    for (const char* sound : { "TRASHY_ATTACK1", "TRASHY_HIT", "TRASHY_STEAM", "TRASHY_TRASH" })
        EXPECT_GE(snd_FindSound(sound), 0) << sound;
    EXPECT_EQ(gSaveAllowed, 0u);
    bool threw = false;
    for (int f = 0; f < 400 && !threw; f++) {
        gHeroObject->pos[0] = boss->pos[0], gHeroObject->pos[2] = boss->pos[2] - 6000;
        gHeroObject->pos[1] = boss->ground;
        for (int k = 0; k < 3; k++) gCameraFocus[k] = gHeroObject->pos[k];
        obj_UpdateAll();
        threw = CountBehaviour(crt_UpdateRock) > 0;
    }
    EXPECT_TRUE(threw) << "scrap flies at the hero";
    AttackRule blow = {};
    blow.diceSmall = blow.diceLarge = 2u << 16 | 1000;
    blow.shares[0] = 100;
    boss->hitPoints = 1;
    obj_ApplyHit(boss, nullptr, &blow, 4096, 0);
    for (int f = 0; f < 400 && !gSteamTownState.trashyBeaten; f++) obj_UpdateAll();
    EXPECT_EQ(gSteamTownState.trashyBeaten, 1);
    EXPECT_NE(obj_FindByName("PNEUL", 0), nullptr) << "the valve part drops";
    EXPECT_EQ(boss->kind, okd_ANIMATED) << "the wreck stays";
    EXPECT_EQ(gSaveAllowed, 1u);
}

// The town's creatures take the hero's blows in full: with no share of a blow reaching them they
// could not be hurt at all.
TEST(SteamTownSample, TheHerosBlowsHurtTheTownsCreatures)
{
    ASSERT_NO_FATAL_FAILURE(rgnt_LoadRules(rulw_RegionRules(stmw_Rules())));
    for (const char* key : { "S_SKELETON", "S_MUMMY", "S_HULAX", "S_MINEMAN", "S_CRYSTARON", "S_PIG", "S_EB_TRASHY" }) {
        const CreatureRule* rule = rul_FindCreature(key);
        ASSERT_NE(rule, nullptr) << key;
        for (u8 share : rule->resist) EXPECT_EQ(share, 100) << key;
    }
    gCreatureRuleCount = gAttackRuleCount = 0;
}

const TriggerZone* ZoneOf(const LevelDesc& level, const char* name)
{
    for (const TriggerZone& z : level.zones)
        if (!std::strcmp(z.name, name)) return &z;
    return nullptr;
}

bool Holds(const TriggerZone& z, const i32 pos[3])
{
    return pos[0] >= z.min[0] && pos[0] <= z.max[0] && pos[2] >= z.min[2] && pos[2] <= z.max[2];
}

// The night's way on the sample maps: the crypt's entrance where the granny opens it with the way
// down past it; each fighting room off the entry points, its undead inside it and its fight started
// on its floor; room I's places on cells' middles (multiples of 2048) with a crate one or two cells
// west of each.
TEST(SteamTownSample, TheCryptsWayRunsFromTheGrannysEntranceThroughItsRooms)
{
    const ObjectPlacement* entrance = Placed(Map(9), "CRYPT ENTRANCE DOOR");
    ASSERT_NE(entrance, nullptr);
    EXPECT_LE(std::abs(entrance->pos[0] - 43008), 4096) << "where she opens it";
    EXPECT_EQ(entrance->pos[2], 61440);
    const TriggerZone* down = ZoneOf(Map(9), "W_BTOCRYPT");
    ASSERT_NE(down, nullptr);
    EXPECT_LT(down->max[0], entrance->pos[0]) << "past the entrance from her place";
    const struct {
        int map;
        const char *enemies, *start;
        const char* undead[3];
    } rooms[] = { { 1, "_ENEMIESH", "W_ROOMHSTART", { "S_SKELETON", "S_MUMMY" } },
                  { 2, "_ENEMIESF", "W_ROOMFSTART", { "S_HULAX", "S_SKELETON", "S_MUMMY" } },
                  { 3, "_ENEMIESM", nullptr, { "S_MUMMY", "S_HULAX", "S_SKELETON" } } };
    for (const auto& r : rooms) {
        const TriggerZone* room = ZoneOf(Map(r.map), r.enemies);
        ASSERT_NE(room, nullptr) << r.enemies;
        for (int e = 0; e < 5; e++) EXPECT_FALSE(Holds(*room, smpl_Entry(Map(r.map), e)->pos)) << r.enemies << " " << e;
        int undead = 0;
        for (const CreaturePlacement& c : Map(r.map).creatures) {
            bool named = false;
            for (const char* key : r.undead) named |= key && !std::strncmp(c.key, key, sizeof c.key);
            if (!named) continue;
            undead++;
            const i32 at[3] = { c.pos[0] + 1024, 0, c.pos[2] + 1024 };
            EXPECT_TRUE(Holds(*room, at)) << r.enemies << " " << c.key;
        }
        EXPECT_EQ(undead, 3) << r.enemies;
        if (!r.start) continue;
        const TriggerZone* start = ZoneOf(Map(r.map), r.start);
        ASSERT_NE(start, nullptr) << r.start;
        const i32 middle[3] = { (start->min[0] + start->max[0]) / 2, 0, (start->min[2] + start->max[2]) / 2 };
        EXPECT_TRUE(Holds(*room, middle)) << r.start;
    }
    for (int i = 1; i <= 4; i++) {
        const std::string name = "_ROOMIPOS" + std::to_string(i);
        const TriggerZone* place = ZoneOf(Map(1), name.c_str());
        ASSERT_NE(place, nullptr) << name;
        const i32 x = (place->min[0] + place->max[0]) / 2, z = (place->min[2] + place->max[2]) / 2;
        EXPECT_EQ(x % 2048, 0) << name;
        EXPECT_EQ(z % 2048, 0) << name;
        int crates = 0;
        for (const ObjectPlacement& o : Map(1).objects)
            crates += !std::strncmp(o.key, "CRATE_DRAG", sizeof o.key) && o.pos[2] + 1024 == z &&
                      (o.pos[0] + 1024 == x - 2048 || o.pos[0] + 1024 == x - 4096);
        EXPECT_EQ(crates, 1) << name;
    }
    const TriggerZone* roomI = ZoneOf(Map(1), "W_ROOMISTART");
    ASSERT_NE(roomI, nullptr);
    const i32 view[3] = { 163840, 0, 120832 };
    EXPECT_TRUE(Holds(*roomI, view)) << "the plasma field's view lies in the room";
}

// Room I's crates on the loaded map, each pushed onto its place along its row as a player would:
// on the floor in a cell's middle; the cells it crosses to its place and the two behind it, where
// the hero walks up and takes hold, flat at its height, off the walls and free of every other crate
// and place, whichever crates already stand on theirs; the hero inside the room all the while.
TEST_F(SteamTownLoadTest, RoomIsCratesCanEachBePushedOntoTheirPlaces)
{
    Enter(1, 0);
    if (HasFatalFailure()) return;
    const TriggerZone* room = trg_FindZone("W_ROOMISTART");
    ASSERT_NE(room, nullptr);
    std::vector<GameObject*> crates;
    for (int i = 0; i < gLiveCount; i++)
        if ((gCurrentLive[i]->typeMask & otm_DRAGGABLE) && Holds(*room, gCurrentLive[i]->pos))
            crates.push_back(gCurrentLive[i]);
    ASSERT_EQ(crates.size(), 4u);
    i32 places[4][2];
    for (int i = 0; i < 4; i++) {
        const TriggerZone* z = trg_FindZone(("_ROOMIPOS" + std::to_string(i + 1)).c_str());
        ASSERT_NE(z, nullptr) << i + 1;
        places[i][0] = (z->min[0] + z->max[0]) / 2, places[i][1] = (z->min[2] + z->max[2]) / 2;
    }
    // Where crates come to rest: their start cells and the places.
    auto resting = [&](i64 cx, i64 cz, const GameObject* self, int place) {
        for (const GameObject* c : crates)
            if (c != self && lev_CellOf(c->pos[0]) == cx && lev_CellOf(c->pos[2]) == cz) return true;
        for (int i = 0; i < 4; i++)
            if (i != place && lev_CellOf(places[i][0]) == cx && lev_CellOf(places[i][1]) == cz) return true;
        return false;
    };
    for (int i = 0; i < 4; i++) {
        const GameObject* crate = nullptr;
        for (const GameObject* c : crates)
            if (c->pos[2] == places[i][1] && c->pos[0] < places[i][0] && (!crate || c->pos[0] > crate->pos[0]))
                crate = c;
        ASSERT_NE(crate, nullptr) << "a crate west of place " << i + 1;
        EXPECT_EQ(crate->pos[0] % 2048, 0) << i + 1;
        EXPECT_EQ(crate->pos[2] % 2048, 0) << i + 1;
        const i32 floor = obj_GetTerrainHeight(crate->pos[0], crate->pos[2], 0);
        EXPECT_EQ(crate->pos[1], floor) << i + 1;
        const i64 cz = lev_CellOf(crate->pos[2]), from = lev_CellOf(crate->pos[0]) - 2;
        for (i64 cx = from; cx <= lev_CellOf(places[i][0]); cx++) {
            if (cx == lev_CellOf(crate->pos[0])) continue;
            const i64 cell = lev_CellIndex(cx, cz);
            ASSERT_GE(cell, 0) << i + 1;
            EXPECT_FALSE(gTerrainGrid[cell * 2 + 1] & (CELL_SPECIAL | CELL_WALL | CELL_BLOCKED)) << i + 1 << " " << cx;
            EXPECT_EQ(obj_GetTerrainHeight(i32(cx + 1) * 2048, crate->pos[2], 0), floor) << i + 1 << " " << cx;
            EXPECT_FALSE(resting(cx, cz, crate, i)) << "place " << i + 1 << " cell " << cx;
        }
        const i32 stand[3] = { crate->pos[0] - 2048 - 512, 0, crate->pos[2] };
        EXPECT_TRUE(Holds(*room, stand)) << i + 1;
        EXPECT_TRUE(Holds(*room, crate->pos)) << i + 1;
    }
}

// The crypt's plasma fields glow: every face of their model is additive and semi-transparent, on a
// texture of its own, so an open field, whose colour the door blanks, adds nothing to the picture
// (an opaque field showed as a black box once open).
TEST_F(SteamTownLoadTest, ThePlasmaFieldsGlowAndVanishOnceOpen)
{
    Enter(1, 0);
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(rgnt_ExpectGlowingModel("CRYPT_PLASMA"));
    const GameObject* field = obj_FindByName("PLASMAH", 0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->visual.rigid.model, i16(ren_FindModel("CRYPT_PLASMA")));
}

namespace {

// Where the hero can walk on a crypt map from the point `from`, a cell at a time: not into the
// stone, nor into the cells of a door or field that is not among `open`.
std::vector<bool> Walkable(const LevelDesc& level, const i32 from[3], const std::vector<std::string>& open)
{
    const int columns = level.columns, rows = level.rows;
    std::vector<bool> blocked(size_t(columns * rows)), reached(blocked.size());
    for (size_t c = 0; c < blocked.size(); c++) blocked[c] = (level.grid[c * 2 + 1] & 0xA) != 0;
    for (const ObjectPlacement& o : level.objects) {
        if ((o.flags & plc_KIND) != pkd_DOOR) continue;
        const std::string name(reinterpret_cast<const char*>(o.priv), strnlen(reinterpret_cast<const char*>(o.priv), sizeof o.priv));
        if (std::find(open.begin(), open.end(), name) != open.end()) continue;
        const u32 first = o.params[3] | o.params[4] << 8, count = o.params[5] | o.params[6] << 8;
        for (u32 i = first; i < first + count && i < level.objectCells.size(); i++) blocked[level.objectCells[i].cell] = true;
    }
    std::vector<int> todo = { from[2] / 2048 * columns + from[0] / 2048 };
    while (!todo.empty()) {
        const int c = todo.back();
        todo.pop_back();
        if (c < 0 || c >= columns * rows || reached[size_t(c)] || blocked[size_t(c)]) continue;
        reached[size_t(c)] = true;
        todo.insert(todo.end(), { c - 1, c + 1, c - columns, c + columns });
    }
    return reached;
}

}   // namespace

// The crypt's switches, doors and fields where they bar the way: each thing (a placed object or a
// zone's middle) is reached from the entry only with its doors and fields open, and with any one of
// them shut not at all, so each stands across the only passage; the switch of a door or field is
// reached before it, each "EO_" zone only through its door (field K's also by the short way back
// from room E that the field bars).
TEST(SteamTownSample, TheCryptsSwitchesStandBeforeTheDoorsAndFieldsThatBarItsWay)
{
    const std::vector<std::string> h = { "PLASMAH" }, c = { "PLASMAH", "DOORHTOC" },
                                   d = { "PLASMAH", "DOORHTOC", "DOORCTOD" },
                                   out1 = { "PLASMAH", "DOORHTOC", "DOORCTOD", "PLASMAD" }, f = { "DOORETOF" },
                                   g1 = { "DOORETOF", "DOORFTOG" }, g2 = { "DOORETOF", "DOORFTOG", "PLASMAE1" },
                                   g3 = { "DOORETOF", "DOORFTOG", "PLASMAE1", "PLASMAE2" },
                                   g4 = { "DOORETOF", "DOORFTOG", "PLASMAE1", "PLASMAE2", "PLASMAE3" },
                                   out2 = { "DOORETOF", "DOORFTOG", "PLASMAE1", "PLASMAE2", "PLASMAE3", "PLASMAE4" },
                                   m = { "DOORL1TOM", "DOORL2TOM", "DOORL3TOM" };
    const struct {
        int map, entry;
        const char* thing;
        std::vector<std::string> open;
    } ways[] = {
        { 1, 0, "_ENEMIESH", h },        { 1, 0, "EO_PLASMAH", {} },       { 1, 0, "SWITCHC1", c },
        { 1, 0, "SWITCHC2", c },         { 1, 0, "EO_DOORHTOC", c },       { 1, 0, "SWITCHD1", d },
        { 1, 0, "EO_DOORCTOD", d },      { 1, 0, "EO_PLASMAD", out1 },     { 1, 0, "WJ_2_2_1_0", out1 },
        { 2, 1, "_ENEMIESF", f },        { 2, 1, "EO_DOORETOF", {} },      { 2, 1, "SWITCHE2", g1 },
        { 2, 1, "EO_DOORFTOG", g1 },     { 2, 1, "SWITCHE1", g2 },         { 2, 1, "EO_PLASMAE1", g2 },
        { 2, 1, "EO_PLASMAE2", g3 },     { 2, 1, "SWITCHE3", g4 },         { 2, 1, "EO_PLASMAE3", g4 },
        { 2, 1, "EO_PLASMAE4", out2 },   { 2, 1, "WJ_2_3_1_0", out2 },     { 2, 1, "SWITCHK1", out2 },
        { 2, 1, "EO_PLASMAK", out2 },    { 2, 1, "EO_PLASMAK", { "PLASMAK" } },     { 3, 1, "EA_SWITCHL1", {} },
        { 3, 1, "EA_SWITCHL2", {} },     { 3, 1, "EA_SWITCHL3", {} },      { 3, 1, "EO_DOORL1TOM", m },
        { 3, 1, "EO_DOORL3TOM", m },     { 3, 1, "_ENEMIESM", m },         { 3, 1, "KEY GOLD", m },
        { 3, 1, "W_JUMPNTOB", m },
    };
    for (const auto& w : ways) {
        const LevelDesc& level = Map(w.map);
        const ObjectPlacement* entry = smpl_Entry(level, w.entry);
        ASSERT_NE(entry, nullptr);
        const i32 from[3] = { entry->pos[0] + 1024, 0, entry->pos[2] + 1024 };
        i32 at[3] = {};
        if (const ObjectPlacement* p = Placed(level, w.thing)) {
            at[0] = p->pos[0] + 1024, at[2] = p->pos[2] + 1024;
        } else {
            const TriggerZone* z = ZoneOf(level, w.thing);
            ASSERT_NE(z, nullptr) << w.map << " " << w.thing;
            at[0] = (z->min[0] + z->max[0]) / 2, at[2] = (z->min[2] + z->max[2]) / 2;
        }
        const size_t cell = size_t(at[2] / 2048 * level.columns + at[0] / 2048);
        EXPECT_TRUE(Walkable(level, from, w.open)[cell]) << w.map << " " << w.thing;
        for (const std::string& shut : w.open) {
            std::vector<std::string> others;
            for (const std::string& o : w.open)
                if (o != shut) others.push_back(o);
            EXPECT_FALSE(Walkable(level, from, others)[cell]) << w.map << " " << w.thing << " past a shut " << shut;
        }
    }
}
