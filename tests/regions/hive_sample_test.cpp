// The sample hive: maps 3 and 5 hold every creature, the emitters, glowworms, webs, a tentacle, a
// field and a teleport key; each loads through the map change, and on map 3 the fighters strike,
// an emitter releases spiders, a sword cuts a web and the field fades once switched off.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/sound.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/hive/hive.h"
#include "render/anim.h"
#include "render/model.h"
#include "shell/rules.h"
#include "tests/regions/glow_model.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/regions/region_rows.h"
#include "tests/regions/sample_level.h"
#include "tests/support/scene_play.h"
#include "tools/hive_writer.h"
#include "tools/rules_writer.h"
#include "world/ai.h"
#include "world/motion.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/verbs.h"
#include "shell/gamestate.h"
#include "shell/modes.h"
#include "ui/items.h"
#include "world/camera.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/machines.h"
#include "world/script.h"
#include "world/timer.h"
#include "world/trigger.h"

namespace {

// Checks the written sample region at two levels. The plain tests read the level descriptions,
// rules, texts and sounds straight from the writer and compare them with the names and coordinates
// the region's code asks for. The load tests write the same data as files, enter a map through the
// normal map change and then call the story's handlers or run frames. Those tests share global
// game state, so the order of entering, acting and playing out matters within them.
int Count(const LevelDesc& level, const char* key)
{
    int n = 0;
    // Creatures and objects are searched alike, so the caller need not know which list holds the
    // key. The comparison is bounded by the field's size, as a key that fills the field has no
    // closing zero.
    for (const CreaturePlacement& c : level.creatures)
        if (!std::strncmp(c.key, key, sizeof c.key)) n++;
    for (const ObjectPlacement& o : level.objects)
        if (!std::strncmp(o.key, key, sizeof o.key)) n++;
    return n;
}

TEST(HiveSample, MapsThreeAndFiveHoldWhatTheyShow)
{
    for (int map : { 3, 5 }) {
        const LevelDesc level = hivw_Map(map);
        // Walks the real table, so a creature added there must also be placed on both maps.
        for (const CreatureType* row = hiv_GetCreatureTable(); row->key; row++)
            EXPECT_GE(Count(level, row->key), 1) << map << " " << row->key;
        EXPECT_EQ(Count(level, "H_EMITTER"), 2) << map;
        EXPECT_GE(Count(level, "H_GLOWWORM"), 2) << map;
        for (const char* key : { "H_SPIDERWEB", "H_TRAP_TENTACLE", "H_VISION_FX", "TPORT_SYM" })
            EXPECT_GE(Count(level, key), 1) << map << " " << key;
        for (const CreaturePlacement& c : level.creatures)
            if (!std::strcmp(c.key, "H_EMITTER")) {
                // Emitters are drawn from a model and not a sprite, and the placement has to say
                // so.
                EXPECT_NE(c.flags & plc_MESHCREATURE, 0u) << map;
            }
    }
    // A number past the last map gives an empty level with no columns.
    EXPECT_EQ(hivw_Map(11).columns, 0);
}

// What the story's maps hold: zones (Z), cell patches (P) and placed names (N).
TEST(HiveSample, TheStoryMapsHoldEveryName)
{
    const struct {
        int map;
        char what;
        std::vector<const char*> names;
    } rows[] = {
        { 1, 'N', { "SHACH_FREDO" } },
        { 2, 'Z', { "WD_NOTICEFATHER", "WD_STARTAUTOSEQ", "BDX_BWALL_1", "_HILIGHTBWALL" } },
        { 2, 'P', { "BWALL_VATER", "BWALL_1" } },
        { 2, 'N', { "HIVE_FATHER", "SWITCHRIDDLE1", "SWITCHRIDDLE2", "DOORRIDDLE1", "DOORRIDDLE2" } },
        { 4, 'N', { "BRIDGE1", "BRIDGE2", "BRIDGE3", "BRIDGE4", "BRIDGE5", "BRIDGE6", "BRIDGE7", "BSWITCH1",
                    "BSWITCH2", "BSWITCH3", "BSWITCH4", "BSWITCH5" } },
        { 4, 'Z', { "W_RESPAWN1" } },
        { 5, 'Z', { "BDX_BWALL1", "BDX_BWALL2" } },
        { 5, 'P', { "BWALL1", "BWALL2" } },
        { 6, 'Z', { "E_RS_A", "E_RS_B", "E_RS_C", "E_RS_D" } },
        { 6, 'N', { "RING_A", "RING_B", "RING_C", "RING_D", "RS_A", "RS_B", "RS_C", "RS_D",
                    "TELEPORTER FIELD A1 S10", "TELEPORTER FIELD A2 S10", "TELEPORTER FIELD B1 S11",
                    "TELEPORTER FIELD B2 S11", "TELEPORTER FIELD C1 S12", "TELEPORTER FIELD C2 S12",
                    "TELEPORTER FIELD D1 S13", "TELEPORTER FIELD D2 S13", "TELEKEYBLK", "TELEKEYRED", "TELEKEYBLU",
                    "TELEKEYGRE" } },
        { 7, 'Z', { "ED_CRYSTALOFF" } },
        { 7, 'N', { "VISIONFX", "CRYSTAL GREEN", "L_CRYSTALOFF", "BRIDGE1", "BRIDGE2" } },
        { 8, 'Z', { "SYMBOL_1", "SYMBOL_2", "SYMBOL_3", "SYMBOL_4", "SYMBOL_5", "SYMBOL_6", "SYMBOL_7", "SYMBOL_8",
                    "SYMBOL_9", "W_STARTCOUNTER", "W_STOPCOUNTER" } },
        { 8, 'N', { "DOORNORTH", "DOOREAST", "DOORSOUTH", "BRIDGE1", "BRIDGE2", "TELEKEY" } },
        { 9, 'Z', { "E_INFOTERM", "WJI_2_180", "EA_O_TUER4", "EA_O_TUER5" } },
        { 9, 'N', { "INFOTERM1", "O_TUER4", "O_TUER5" } },
        { 10, 'Z', { "WD_PRELUDE", "WD_EXITASQ" } },
        { 1, 'Z', { "WJ_3_2_0_0" } },
        { 2, 'Z', { "WJ_3_8_0_0" } },
        { 8, 'Z', { "WJ_3_10_0_0" } },
        { 10, 'N', { "BIGSPIDER", "SPIDERDOOR", "EXIT_FAIRY" } },
    };
    // The letter picks the lookup: zones, then patches, and for anything else the placed names.
    for (const auto& r : rows) {
        const LevelDesc level = hivw_Map(r.map);
        for (const char* n : r.names) {
            const bool has = r.what == 'Z'   ? smpl_HasZone(level, n)
                             : r.what == 'P' ? smpl_HasPatch(level, n)
                                             : smpl_Placed(level, n) != 0;
            EXPECT_TRUE(has) << r.map << " " << n;
        }
    }
    // One crate for each of the nine symbol zones.
    EXPECT_EQ(Count(hivw_Map(8), "CRATE_DRAG"), 9);
    EXPECT_NE(smpl_Entry(hivw_Map(9), 2), nullptr) << "the jump's entry";
    // The father's walk ends at x 206848, z 163430: map 2 reaches past it.
    const HiveMapInfo* two = hivw_MapInfo(2);
    // A cell is 2048 wide: 206848 / 2048 = 101, so 102 columns are needed, and 163430 / 2048 falls
    // in row 79, so 80 rows.
    EXPECT_GE(two->columns, 102);
    EXPECT_GE(two->rows, 80);
}

// The spider's arena: its lair points lie on the map, its floor is low and the ground beyond the
// spider's walk box high; its rule, attacks and sounds are written.
TEST(HiveSample, TheSpidersArenaHasItsGroundRuleAndSounds)
{
    const HiveMapInfo* ten = hivw_MapInfo(10);
    ASSERT_NE(ten, nullptr);
    // 114688 / 2048 is column 56 and 90112 / 2048 is row 44, and both count from 0.
    EXPECT_GE(ten->columns, 57) << "the lair points reach x 114688";
    EXPECT_GE(ten->rows, 45) << "and z 90112";
    const LevelDesc level = hivw_Map(10);
    // A cell has two words, and bits 4 to 9 of the first hold its base height in steps of 512. The
    // spawn at x 69632, z 55296 is column 34, row 27.
    auto base = [&](i32 x, i32 z) { return (level.grid[2 * ((z / 2048) * ten->columns + x / 2048)] >> 4) & 63; };
    EXPECT_EQ(base(69632, 55296), 0u) << "the spawn on the floor";
    EXPECT_EQ(base(77824, 53248), 0u) << "home";
    // The lowest base that passes is 8, which is 4096; 7 would give 3584.
    for (const auto& p : { std::pair{ 20480, 30720 }, std::pair{ 122880, 30720 }, std::pair{ 77824, 92160 } })
        EXPECT_GT(base(p.first, p.second) * 512, 4000u) << p.first << "," << p.second;
    for (const CreaturePlacement& c : level.creatures)
        if (!std::strcmp(c.key, "BIGSPIDER")) {
            EXPECT_EQ(c.pos[0], kHiveSpiderSpawn[0]);
        }
    // A leg reaches past the body straight ahead (local -z), so a bite reaches a hero at its edge.
    bool legAhead = false;
    // One fitting point in any level of any archive is enough, so the result is gathered with an
    // or across the loops.
    for (const RegionArchive& a : hivw_Archives())
        for (const RegionLevel& l : a.levels)
            for (const ModelAnimSetDesc& set : l.level.animSets)
                for (const ModelPointDesc& p : set.points)
                    legAhead |= set.name == "BIGSPIDER" && (p.flags & 0x3) && p.x == 0 && p.z < -3686;
    EXPECT_TRUE(legAhead);
    // An ASSERT inside a helper leaves only the helper. This wrapper ends the test as well, so
    // nothing below runs on rules that failed to load.
    ASSERT_NO_FATAL_FAILURE(rgnt_LoadRules(rulw_RegionRules(hivw_Rules())));
    const CreatureRule* spider = rul_FindCreature("H_EB_BIGSPIDER");
    ASSERT_NE(spider, nullptr);
    EXPECT_GT(obj_RollDice(spider->hitDice, 0), 300);
    EXPECT_EQ(spider->resist[0], 100) << "a blow bites";
    for (const char* a : { "W_EB_MELEE", "W_EB_GLORY", "W_EB_ATTACK", "W_EB_WALK" })
        EXPECT_NE(rul_FindAttack(a), nullptr) << a;
    // The rule tables are global; emptying them keeps these rules from being found by the next
    // test.
    gCreatureRuleCount = gAttackRuleCount = 0;
    std::vector<SoundDesc> sounds;
    hivw_AddSounds(sounds);
    for (const char* n : { "BSPIDER_WALK", "BSPIDER_ATTACK", "BSPIDER_HIT", "BSPIDER_DEAD", "BSPIDER_GLORY",
                           "BSPIDER_UP", "BSPIDER_SPIDERS", "BSPIDER_JUMP" }) {
        bool found = false;
        for (const SoundDesc& d : sounds) found |= d.name == n;
        EXPECT_TRUE(found) << n;
    }
}

// Compares whole keys, including the leading exclamation mark that some of them carry, so a key
// written without it counts as missing.
TEST(HiveSample, EveryKeyTheStorySaysIsWritten)
{
    const DlgEntries texts = hivw_Texts("ENG");
    for (const char* key :
         { "!QH_STARTHIVE", "ASQ1_HELLOSON", "ASQ1_QHHELLO", "ASQ1_SOMEBODYTHERE", "ASQ1_QHYES", "ASQ1_COMEOVER",
           "!ASQ2_FATHER1TALK", "ASQ2_ODRICK1TALK", "!ASQ2_FATHERINFOTALK1", "!ASQ2_ODRICKINFOTALK1",
           "!ASQ2_FATHER2TALK", "ASQ2_ODRICKINFOTALK2", "!ASQ2_FATHERINFOTALK2", "ASQ2_ODRICK2TALK",
           "ASQ2_FATHER3TALK", "ASQ2_ODRICK3TALK", "!ASQ2_FATHER4TALK", "ASQ2_ODRICK4TALK", "ASQ2_FATHER4ATALK",
           "ASQ2_ODRICKINFOTALK3", "!ASQ2_FATHER5TALK", "ASQ2_ODRICK5TALK", "!ODRICK_POSTVISION",
           "ODRICK_SPIDERDEAD", "SAVE_HINT", "TPLANT_UPANDRUNNING", "TPLANT_NEEDKEY", "TEST", "!FREDO_1TALK",
           "FREDO_SHORTPASS", "FREDO_QUESTDONE", "QUESTLOG_FATHER", "QUESTLOG_EXITHIVE", "ODRICK_FOUNDSTONE" }) {
        bool found = false;
        for (const auto& t : texts) found |= t.first == key;
        EXPECT_TRUE(found) << key;
    }
    EXPECT_NE(hivw_MusicList().find("jspider_prelude"), std::string::npos);
    // The size is asserted first because the next line reads entry 0.
    ASSERT_EQ(hivw_Tracks().size(), 1u);
    EXPECT_EQ(hivw_Tracks()[0].name, "MUS/JSPIDER_PRELUDE.WAV");
}

// Starts from the creature table and not from a list of its own, so a new creature without a rule
// fails here before a map is ever loaded with it.
TEST(HiveSample, TheRulesHaveEveryRowAndAttack)
{
    ASSERT_NO_FATAL_FAILURE(rgnt_LoadRules(rulw_RegionRules(hivw_Rules())));
    for (const CreatureType* row = hiv_GetCreatureTable(); row->key; row++) {
        const CreatureRule* rule = rul_FindCreature(row->key);
        ASSERT_NE(rule, nullptr) << row->key;
        EXPECT_EQ(rule->resist[0], 100) << row->key << ": a blow hurts it";
    }
    for (const char* a : { "W_ARCHER", "W_FLYBUG", "W_SPIDER", "W_SKULLGHOST", "W_CIRCLAR", "W_SKELETON2",
                           "W_STALAGMIT", "W_TENTACLE", "W_LIGHTNING" })
        EXPECT_NE(rul_FindAttack(a), nullptr) << a;
    gCreatureRuleCount = gAttackRuleCount = 0;
}

// Writes the region's files anew for each test and enters maps from them. The base SetUp comes
// first, and the map number is set to -1 so that no map counts as current before the first Enter.
class HiveLoadTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        const RegionFiles files = { "THEHIVE", hivw_AddPictures, nullptr, hivw_AddSounds, hivw_Texts, hivw_Rules,
                                    hivw_SpeechPack };
        for (const DataFile& f : rgnw_RegionFiles(hivw_Archives(), files)) Write(f.name, f.bytes);
        gMapNumber = -1;
    }
    void Enter(int map) { RegionLoadTest::Enter(3, map, 0); }
    // Counts records in use with this behaviour. Those flagged as removed are left out, since they
    // still sit in the pool until they are freed.
    static int Live(void (*behave)(GameObject*))
    {
        int n = 0;
        for (const GameObject& o : gObjectPool)
            if (o.kind && !(o.flagsA & ofa_REMOVED) && o.behave == behave) n++;
        return n;
    }
};

TEST_F(HiveLoadTest, EachMapLoadsWithItsFiguresModelsAndSounds)
{
    for (int map : { 3, 5 }) {
        Enter(map);
        // A fatal failure inside Enter returns only from Enter, so the test has to look for it and
        // leave.
        if (HasFatalFailure()) return;
        EXPECT_EQ(gLevelMapColumns, hivw_MapInfo(map)->columns) << map;
        for (const char* set : { "SPIDER", "CIRCLAR", "SKELETON2", "ARCHER", "TPORT_SYM" })
            EXPECT_GE(anm_FindSet(set), 0) << map << " " << set;
        // The set's number is needed for the animation lookup below, so a missing set ends the
        // test here.
        const int glow = anm_FindSet("GLOWWORM");
        ASSERT_GE(glow, 0) << map;
        EXPECT_GE(anm_FindAnim(glow, "WALK"), 0) << map;
        for (const char* sprite : { "LIGHTNING_BLUE", "LIGHTNING_GREEN" })
            EXPECT_NE(anm_FindSprite(sprite), nullptr) << map << " " << sprite;
        EXPECT_GE(anm_FindSet("BLINKSTAR"), 0) << map;
        for (const char* sound : { "CIRCLAR_WALK", "CIRCLAR_ATTACK", "CIRCLAR_ATTACK2", "BOXMOVE", "SPARK",
                                   "ELECTRIC", "PLASMA", "HIVE_DOOR" })
            EXPECT_GE(snd_FindSound(sound), 0) << map << " " << sound;
        const int emitter = ren_FindAnimSet("EMITTER");
        for (const char* anim : { "EMITTERIDLE", "EMITTERSTAND", "EMITTERPUMP" })
            EXPECT_GE(ren_FindAnim(emitter, anim), 0) << map << " " << anim;
        EXPECT_GE(ren_FindAnim(ren_FindAnimSet("SPIDERWEB"), "SPIDERWEB_SLASH"), 0) << map;
        // The same number that the level description is checked for above, now as running objects.
        EXPECT_EQ(Live(hiv_UpdateEmitter), 2) << map;
        EXPECT_GE(Live(hiv_UpdateGlowworm), 2) << map;
        EXPECT_EQ(Live(hiv_UpdateWeb), 4) << map;
        GameObject* field = obj_FindByName("VISIONFIELD", 0);
        ASSERT_NE(field, nullptr) << map;
        EXPECT_EQ(field->draw, hiv_DrawVisionField);
        // The plasma doors glow (an opaque one stood as a black box once open).
        ASSERT_NO_FATAL_FAILURE(rgnt_ExpectGlowingModel("OO_DOOR")) << map;
    }
}

// The story's maps on the written files: each loads and enters, and its pieces work.
TEST_F(HiveLoadTest, TheSymbolsOpenTheNorthDoorOnMap8)
{
    Enter(8);
    if (HasFatalFailure()) return;
    // Gives the doors time to reach the position the map stores for them.
    for (int f = 0; f < 30; f++) obj_UpdateAll();
    EXPECT_EQ(obj_IsDoorOpenByName("DOOREAST"), 1) << "open as its byte says";
    hiv_HandleWalkIn("W_STARTCOUNTER");
    for (int n : { 2, 4, 9 }) {
        char name[16];
        std::snprintf(name, sizeof name, "SYMBOL_%d", n);
        const TriggerZone* z = trg_FindZone(name);
        ASSERT_NE(z, nullptr) << name;
        GameObject* crate = nullptr;
        // Takes the first draggable object east of the zone's edge, less than 6144 away and within
        // one cell of its middle line.
        for (int i = 0; i < gLiveCount && !crate; i++) {
            GameObject* o = gCurrentLive[i];
            const i32 dx = o->pos[0] - z->max[0], dz = o->pos[2] - (z->min[2] + z->max[2]) / 2;
            if ((o->typeMask & otm_DRAGGABLE) && dx > 0 && dx < 6144 && dz > -2048 && dz < 2048) crate = o;
        }
        ASSERT_NE(crate, nullptr) << name;
        // On the floor, two whole cell steps east of the symbol's middle: the hero can push it on.
        EXPECT_EQ(crate->pos[1], obj_GetTerrainHeight(crate->pos[0], crate->pos[2], 0)) << name;
        EXPECT_EQ(crate->pos[0] - (z->min[0] + z->max[0]) / 2, 2 * 2048) << name;
        EXPECT_EQ(crate->pos[2], (z->min[2] + z->max[2]) / 2) << name;
        // The crate is set down on the symbol directly instead of being pushed there; only its
        // position counts for the check that follows.
        crate->pos[0] = (z->min[0] + z->max[0]) / 2;
    }
    // A single update must notice the three covered symbols, open the north door and close the
    // east one, which stood open on arrival.
    hiv_Update();
    EXPECT_EQ(gHiveState.doorNorth, 1);
    EXPECT_EQ(gHiveState.doorEast, 0);
    EXPECT_NE(gGameMode & mode_SEQUENCE, 0u) << "the door is shown with its camera view";
    // The door's movement and the camera view take time, so timers and objects both run on before
    // the final state is read.
    for (int f = 0; f < 400; f++) {
        tim_Update();
        obj_UpdateAll();
    }
    EXPECT_EQ(obj_IsDoorOpenByName("DOORNORTH"), 1);
    EXPECT_EQ(obj_IsDoorOpenByName("DOOREAST"), 0);
    EXPECT_EQ(gGameMode & mode_SEQUENCE, 0u) << "the view is over";
}

TEST_F(HiveLoadTest, TheRingsRunOnMap6WithTheirKeys)
{
    Enter(6);
    if (HasFatalFailure()) return;
    // The key has to be in the inventory before the action, which asks for it.
    inv_AddItem("TELEKEYRED", 1);
    hiv_HandleAction("E_RS_B");
    // Ring B is index 1, counting from A as 0.
    EXPECT_EQ(gHiveState.rings[1], 1);
    GameObject* ring = obj_FindByName("RING_B", 0);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->behave, obj_UpdateGenerator);
    EXPECT_EQ(ring->area.generator.run, 1);
    GameObject* field = obj_FindByName("TELEPORTER FIELD B2 S11", 0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->area.teleporter.state, 1);
    // The sign of the ring that was started is shown while that of ring A, still off, remains
    // hidden.
    EXPECT_FALSE(obj_FindByName("RS_B", 0)->flagsA & ofa_HIDDEN);
    EXPECT_TRUE(obj_FindByName("RS_A", 0)->flagsA & ofa_HIDDEN);
}

TEST_F(HiveLoadTest, TheBridgesOfMap4ComeDownAndAreKept)
{
    Enter(4);
    if (HasFatalFailure()) return;
    for (const char* n : { "BRIDGE1", "BRIDGE3" }) {
        // The lookup by type must find the bridge's control and not one of its segments, as the
        // control is what the lowering works on.
        GameObject* c = scr_FindTypedObject(n, otm_BRIDGE);
        ASSERT_NE(c, nullptr) << n;
        EXPECT_EQ(c->area.bridge.isControl, 1) << n;
    }
    hiv_LowerBridge("BRIDGE1");
    hiv_LowerBridge("BRIDGE3");
    hiv_StoreMapState();
    // 0x85 is 0x01 for BRIDGE1, 0x04 for BRIDGE3 and 0x80, a bit above those of the seven bridges.
    EXPECT_EQ(gHiveState.bridges[0], 0x85);
    gHeroObject->yaw = 3000, gHeroObject->speed = 0;
    // The respawn raises the bridges again and clears the stored byte too, so a later visit does
    // not bring them back lowered.
    hiv_HandleWalkIn("W_RESPAWN1");
    EXPECT_EQ(hiv_IsBridgeLowered("BRIDGE1"), 0);
    EXPECT_EQ(gHiveState.bridges[0], 0);
}

TEST_F(HiveLoadTest, FredoWaitsOnMap1AfterTheArrival)
{
    Enter(1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(gHiveState.map1Entered, 1);
    // Playing out the arrival line also empties the queue; otherwise it would show up again in the
    // list checked after the talk.
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!QH_STARTHIVE" });
    ASSERT_NE(obj_FindByName("SHACH_FREDO", 0), nullptr);
    hiv_HandleTalk("SHACH_FREDO");
    EXPECT_EQ(tst_PlayOut(), std::vector<std::string>{ "!FREDO_1TALK" });
    EXPECT_EQ(gHiveState.fredo, 2);
}

TEST_F(HiveLoadTest, TheFatherGreetsTheHeroOnMap2)
{
    Enter(2);
    if (HasFatalFailure()) return;
    ASSERT_NE(obj_FindByName("HIVE_FATHER", 0), nullptr);
    EXPECT_EQ(tst_Quests(), std::vector<std::string>{ "FATHER" });
    // The walk-in starts a sequence of five lines, which has to be over before the switch is used.
    hiv_HandleWalkIn("WD_NOTICEFATHER");
    EXPECT_EQ(tst_PlayOut().size(), 5u);
    EXPECT_EQ(gGameMode & mode_SEQUENCE, 0u);
    hiv_HandleAction("SWITCHRIDDLE1");
    EXPECT_EQ(gHiveState.riddle1Uses, 1);
}

TEST_F(HiveLoadTest, TheCrystalRoomAndTheTerminalHaveTheirTypes)
{
    Enter(7);
    if (HasFatalFailure()) return;
    EXPECT_NE(scr_FindTypedObject("VISIONFX", otm_AMBIENT), nullptr);
    EXPECT_NE(scr_FindTypedObject("CRYSTAL GREEN", otm_ITEM), nullptr);
    // The second map is entered in the same test, so pointers from map 7 must not be used after
    // this.
    Enter(9);
    if (HasFatalFailure()) return;
    hiv_HandleAction("E_INFOTERM");
    GameObject* term = obj_FindByName("INFOTERM1", 0);
    ASSERT_NE(term, nullptr);
    EXPECT_EQ(hiv_Spinner(term)->requestWord, HIVE_SPIN_UP);
}

// On map 3 with the hero at the entry: the fighters come and strike, an emitter releases
// spiders, a sword swung across a web from the hero cuts it, and the field switched off fades.
TEST_F(HiveLoadTest, OnTheHollowTheFightersStrikeTheEmittersPumpAndAWebIsCut)
{
    Enter(3);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    // The spiders the map itself places; a release shows as a count above this.
    const int spiders = Live(hiv_UpdateSpider);
    bool attacked = false;
    int most = spiders;
    for (int f = 0; f < 900; f++) {
        obj_UpdateAll();
        ai_Update();
        // Looked through in every frame, because a strike's record is short-lived and would be
        // missed by a check after the loop.
        for (GameObject& o : gObjectPool) {
            if (!o.kind || (o.flagsA & ofa_REMOVED)) continue;
            // Lightning is left out so that it cannot pass for a fighter's blow.
            if (o.attack && (o.typeMask & otm_HARMFUL) && o.behave != nullptr && o.attack != rul_FindAttack("W_LIGHTNING"))
                attacked = true;
        }
        const int now = Live(hiv_UpdateSpider);
        // Keeps the highest count, since spiders may be gone again by the last frame.
        most = now > most ? now : most;
    }
    EXPECT_TRUE(attacked) << "a fighter struck";
    EXPECT_GT(most, spiders) << "an emitter released a spider";
    GameObject* web = obj_FindByName("WEB1", 0);
    ASSERT_NE(web, nullptr);
    const HiveWebArea* w = hiv_Web(web);
    // The web's line is stored as x and z, so index 1 is compared with pos[2]. The hero stands at
    // the middle, 1024 to one side, and the sword 1024 to the other.
    gHeroObject->pos[0] = (w->lineA[0] + w->lineB[0]) / 2;
    gHeroObject->pos[2] = w->lineA[1] + 1024;
    GameObject* sword = obj_Create(okd_SENSOR);
    ASSERT_NE(sword, nullptr);
    sword->typeMask = 0x1000;
    sword->pos[0] = gHeroObject->pos[0], sword->pos[1] = gHeroObject->pos[1], sword->pos[2] = w->lineA[1] - 1024;
    // Here the cut goes through a normal frame over the whole pool, not through a direct call of
    // the web's update.
    obj_UpdateAll();
    EXPECT_EQ(web->state, 2);
    GameObject* field = obj_FindByName("VISIONFIELD", 0);
    ASSERT_NE(field, nullptr);
    field->hitPoints |= HIVE_FIELD_OFF;
    // A full field of 2047 losing 8 a frame needs 256 frames, so 260 are enough.
    for (int f = 0; f < 260; f++) hiv_DrawVisionField(field);
    EXPECT_EQ(field->hitPoints & HIVE_FIELD_ENERGY, 0);
}

}   // namespace
