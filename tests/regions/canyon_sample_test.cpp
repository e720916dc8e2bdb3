// The sample canyon: every map of region 5 loads through the map change with the hero at the entry
// point he came through, and its levels hold the sizes, heights, exits and names the canyon's
// scripts need.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/memory.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "hero/tools.h"
#include "regions/canyon/canyon.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/texture.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "shell/rules.h"
#include "tests/regions/sample_level.h"
#include "tests/regions/region_load_fixture.h"
#include "tools/canyon_scenes.h"
#include "tools/canyon_writer.h"
#include "tools/tower_writer.h"
#include "tools/rules_writer.h"
#include "tools/tpl_writer.h"
#include "ui/items.h"
#include "ui/text.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"
#include "world/doors.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objtype.h"
#include "world/respawn.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"
#include "hero/damage.h"
#include "shell/modes.h"
#include "tests/support/scene_play.h"
#include "ui/trader.h"
#include "world/trigger.h"

namespace {

// The map numbers checked one by one for grid and entry points. The list has gaps: 5, 8 and 11 to
// 15 are not in it, so code that walks it must not count on consecutive numbers.
const int kMaps[] = { 1, 2, 3, 4, 6, 7, 9, 10, 16, 17, 18, 19, 20 };

// Builds the descriptions of maps 0 to 20 on the first call and keeps them, so the index into the
// list is the map number itself. The list does not grow after that, so references and pointers
// into a returned level stay valid for the rest of the run; the socket test keeps a patch pointer
// this way. The number is not range checked: callers must stay within 0 to 20.
const LevelDesc& Map(int map)
{
    static std::vector<LevelDesc> levels;
    if (levels.empty())
        for (int m = 0; m <= 20; m++) levels.push_back(cnyw_Map(m));
    return levels[size_t(map)];
}

TEST(CanyonSample, MapsHaveTheSizesAndGroundTheScriptsCountOn)
{
    // Only maps with a size listed here are held to it; the loop over kMaps below checks the
    // others just for a grid that fits their own rows and columns.
    const struct {
        int map, columns, rows;
    } sizes[] = { { 4, 34, 26 }, { 7, 51, 30 }, { 9, 49, 46 }, { 10, 53, 103 }, { 18, 50, 48 }, { 19, 20, 73 } };
    for (const auto& s : sizes) {
        EXPECT_EQ(Map(s.map).columns, s.columns) << s.map;
        EXPECT_EQ(Map(s.map).rows, s.rows) << s.map;
    }
    for (int map : kMaps) {
        const LevelDesc& level = Map(map);
        // The grid holds two words for each cell, so a map of 34 by 26 cells needs 1768 words.
        // This is an ASSERT because the first word is read right after it.
        ASSERT_EQ(level.grid.size(), size_t(level.rows) * level.columns * 2) << map;
        // The cell's height sits in bits 4 to 9 of its first word, in steps of 512. The first cell
        // stands for the map's general ground.
        const int ground = int((level.grid[0] >> 4) & 63) * 512;
        if (map >= 16 && map <= 19) {
            // With steps of 512 this asks for at least five: 5 * 512 is 2560, while 4 * 512 is
            // 2048 and would still lie under 2355.
            EXPECT_GT(ground, 2355) << map << ": the ground stands over the fall-death height";
        }
        if (map == 7 || map == 10) {
            EXPECT_EQ(ground, 0) << map;
        }
        // Entry points 0 to 4 must exist on each listed map, whether or not an exit leads to them.
        // The exits test below then needs only the one entry that an exit names.
        for (int entry = 0; entry < 5; entry++) EXPECT_NE(smpl_Entry(level, entry), nullptr) << map << " entry " << entry;
    }
    // The crane hall's crates stand in their start cells, the mine's tube door has its z range.
    EXPECT_EQ(smpl_Placed(Map(9), "CMINE KRAN"), 1);
    for (const ObjectPlacement& o : Map(9).objects)
        if (!std::strcmp(reinterpret_cast<const char*>(o.priv), "CRATE2")) {
            // The loop passes over a level without this crate; that the crate is there at all is
            // checked by the load test, which looks for it by name on map 9. Both positions come
            // to 92160, since 83968 + 4 * 2048 gives the same number as x.
            EXPECT_EQ(o.pos[0], 92160);
            EXPECT_EQ(o.pos[2], 83968 + 4 * 2048);
        }
    for (const TriggerZone& z : Map(10).zones)
        if (!std::strcmp(z.name, "EDO_TUBEDOOR")) {
            EXPECT_TRUE(z.min[2] == 206234 && z.max[2] == 209408);
        }
    // The loop above checks the z range only where it meets the zone, so without this line a level
    // that lacks the zone would pass.
    EXPECT_TRUE(smpl_HasZone(Map(10), "EDO_TUBEDOOR"));
}

// Exits are read back from the zone names. For each pair of neighbours in a chain there must be
// exactly one exit in each direction, and it must lead to an entry point the target map really
// has.
TEST(CanyonSample, ExitsJoinTheMapsInTheirChains)
{
    // Rows are padded with 0, and the walk below stops at the first 0. A longer chain needs the
    // row length and the loop's bound of 6 raised together.
    const int chains[][6] = {
        { 1, 2, 3, 4, 0, 0 }, { 1, 16, 17, 18, 19, 20 }, { 6, 9, 10, 0, 0, 0 }, { 6, 7, 0, 0, 0, 0 }
    };
    for (const auto& chain : chains)
        for (int i = 0; i + 1 < 6 && chain[i + 1]; i++)
            for (int k = 0; k < 2; k++) {
                // k turns the pair round. For the neighbours 1 and 2, k = 0 looks on map 1 for the
                // way to 2, and k = 1 looks on map 2 for the way back to 1.
                const int from = chain[i + k], to = chain[i + 1 - k];
                int found = 0;
                for (const TriggerZone& z : Map(from).zones) {
                    int region, map, entry, heading;
                    // An exit's name carries its target as four numbers, so "WJ_5_2_1_0" means
                    // region 5, map 2, entry 1, heading 0. The count of 4 must be tested first:
                    // for other zone names the variables are left unset, and the && keeps them
                    // from being read.
                    if (std::sscanf(z.name, "WJ_%d_%d_%d_%d", &region, &map, &entry, &heading) == 4 && region == 5 &&
                        map == to) {
                        EXPECT_NE(smpl_Entry(Map(to), entry), nullptr) << from << " -> " << to;
                        found++;
                    }
                }
                // Exactly one, so a doubled exit fails just as a lost one does.
                EXPECT_EQ(found, 1) << from << " -> " << to;
            }
}

TEST(CanyonSample, TheNamesTheScriptsLookForAreOnTheirMaps)
{
    const struct {
        int map;
        const char* name;
        // Hidden things must still be placed, because the scripts reveal them instead of creating
        // them: "CRYSTAL_RED_1" shows up when its socket takes a crystal, "SPELLBOOK" once the
        // four statues are broken.
        int placed;   // 1 shown, 2 hidden
    } things[] = {
        { 1, "CRYSTAL_RED_1", 2 },
        { 1, "ROTER", 1 },
        { 1, "SHACH1", 1 },
        { 2, "TALIS1", 1 },
        { 2, "SCORPION2", 2 },
        { 2, "LEVER_2", 2 },
        { 2, "CRYSTAL_BLUE_2", 1 },
        { 3, "PLATFORM4", 1 },
        { 3, "REDCRYSTAL6", 1 },
        { 3, "GRUENER", 1 },
        { 4, "LENSRED", 2 },
        { 4, "LENSBLUE", 2 },
        { 4, "KRAFTFELD", 1 },
        { 4, "LENSKEEPER", 1 },
        { 6, "PLATFORM_G", 1 },
        { 6, "TALIS", 1 },
        { 6, "LEVER_LIFT", 2 },
        { 6, "LIFT1", 1 },
        { 6, "LIFT2", 1 },
        { 7, "LIFT3", 1 },
        { 7, "WA7", 1 },
        { 7, "WB11", 1 },
        { 7, "WE6", 1 },
        { 9, "CRATE1", 1 },
        { 9, "CRATE3", 1 },
        { 9, "DOOR_D", 1 },
        { 9, "LEVER_CRANE3", 1 },
        { 10, "DRILL_A", 1 },
        { 10, "DRILL_B", 1 },
        { 10, "WP1", 1 },
        { 10, "WP6", 1 },
        { 10, "PLANTKEY", 2 },
        { 10, "PLANTRING", 1 },
        { 10, "DOOR_C", 1 },
        { 10, "LEVER_DRILL2_B", 1 },
        { 16, "PLATFORM4", 1 },
        { 17, "RAFT_4", 1 },
        { 17, "WARHAMMER", 2 },
        { 17, "GELBER", 1 },
        { 18, "PLATFORMLIFT1", 1 },
        { 18, "SPELLBOOK", 2 },
        { 19, "RAFT3", 1 },
        { 20, "FELS", 2 },
        { 10, "TELEPORTER FIELD A2 S10", 1 },
        { 1, "LEVER_0", 1 },
        { 1, "RAFT1", 1 },
        { 2, "Q_LEVER", 1 },
        { 3, "LEVER_3", 1 },
        { 3, "PLATFORM3", 1 },
        { 4, "Q_HORN", 1 },
        { 6, "Q_LEVER", 1 },
        { 6, "CRYSTAL_BLUE", 1 },
        { 10, "TELEKEYBLK", 1 },
        { 16, "LEVER_3", 1 },
        { 16, "PLATFORM2", 1 },
        { 19, "LEVER11", 1 },
        { 19, "RAFT10", 1 },
    };
    for (const auto& t : things) EXPECT_EQ(smpl_Placed(Map(t.map), t.name), t.placed) << t.map << " " << t.name;
    const struct {
        int map;
        const char* name;
    } zones[] = { { 1, "W_OPENDOOR" },      { 1, "E_ELSEWHERE2" }, { 2, "E_AFTERBABE" },       { 2, "W_DOOROPEN2" },
                  { 3, "W_ASOLDONETHREE" }, { 4, "E_LENSUSE" },    { 6, "W_LIFT2" },           { 7, "W_SAVEHINT" },
                  { 9, "WD_DOOR_A" },       { 9, "E_CLEVER2" },    { 10, "W_SPAWNCREATURES" }, { 16, "W_ASBABECAVE" },
                  { 17, "E_SWITCH8" },      { 19, "W_DOOROPEN" },  { 20, "W_DEADEND" },        { 1, "E_LEVER0" },
                  { 3, "E_LEVER3" },        { 16, "E_SWITCH1" },   { 16, "E_SWITCH3" },        { 19, "E_SWITCH9" },
                  { 19, "E_SWITCH11" } };
    for (const auto& z : zones) EXPECT_TRUE(smpl_HasZone(Map(z.map), z.name)) << z.map << " " << z.name;
    const struct {
        int map;
        const char* name;
    } patches[] = { { 1, "RED_1" },  { 1, "NOCOLOR_2" }, { 2, "GREEN" },     { 3, "BLUE_4" },
                    { 10, "BWALL" }, { 18, "STATUE4" },  { 20, "DOORCLOSE" } };
    for (const auto& p : patches) EXPECT_TRUE(smpl_HasPatch(Map(p.map), p.name)) << p.map << " " << p.name;
    // The crystals a bomb frees turn to throw along x.
    for (const char* bombed : { "REDCRYSTAL6", "CRYSTAL_BLUE_2", "CRYSTAL_YELLOW_1" })
        for (int map : { 2, 3 })
            for (const ObjectPlacement& o : Map(map).objects)
                if (!std::strcmp(reinterpret_cast<const char*>(o.priv), bombed)) {
                    // The yaw decides where a freed crystal flies: the bomb test further down
                    // finds "CRYSTAL_BLUE_2" moved in x with z unchanged. All three names are
                    // looked for on both maps, and a name not placed on one of them is simply
                    // passed over.
                    EXPECT_EQ(o.rot[1], 3072) << bombed;
                }
    // The texts are a list of pairs with the key first. Keys are compared whole, and a leading "!"
    // belongs to the key, so "!LKEEPER_1TALK" and "LKEEPER_1TALK" would be two different texts.
    const DlgEntries texts = cnyw_Texts("ENG");
    for (const char* key :
         { "QH_NEEDCRYSTAL_RED", "QH_NEEDCRYSTAL_BLUE", "QH_NEEDCRYSTAL_GREEN", "QH_NEEDCRYSTAL_YELLOW",
           "QH_DOOROPENELSE", "QH_NEED_LEVER", "QH_NOLEVER", "QH_PLANTNEEDKEY", "QH_NOPOWER", "QH_USELIFT", "QH_NOMANA",
           "ODRICK_NOTALLLENSES", "!LKEEPER_1TALK", "!LKEEPER_QHHASHORN", "LKEEPER_STILLNEED", "LKEEPER_QUESTEDONE",
           "QUESTLOG_LENS" }) {
        bool found = false;
        for (const auto& t : texts) found = found || t.first == key;
        EXPECT_TRUE(found) << key;
    }
}

// What the story scenes need on the sample maps: their zones and people, the counting zones, the
// enemies to conjure away, and every text they queue.
TEST(CanyonSampleTest, TheScenesFindTheirZonesPeopleAndTexts)
{
    const struct {
        int map;
        const char* name;
    } zones[] = { { 2, "_ENEMYCNT" },     { 3, "_ENEMYCOUNT" },   { 10, "_ENEMYCNT" },    { 18, "_STEINSTATUE1" },
                  { 18, "_STEINSTATUE4" }, { 2, "WD_BABE1" },      { 2, "W_BABEASQ" },     { 3, "W_ASOLDONETWO" },
                  { 2, "W_SCORPIONSON" },  { 1, "W_OPENDOOR2" } };
    for (const auto& z : zones) EXPECT_TRUE(smpl_HasZone(Map(z.map), z.name)) << z.map << " " << z.name;
    const struct {
        int map;
        const char* name;
        int placed;
    } people[] = { { 2, "HTALIS1", 2 },     { 2, "HTALIS2", 2 }, { 2, "TALIS1", 1 },     { 3, "ASOLDONETWO", 2 },
                   { 3, "ASOLDONETHREE", 2 }, { 6, "TALIS", 1 },  { 16, "TALIS", 1 },    { 20, "OLDONE", 2 },
                   { 20, "FELS", 2 },        { 2, "SCORPION2", 2 }, { 18, "SPELLBOOK", 2 }, { 17, "WARHAMMER", 2 } };
    for (const auto& p : people) EXPECT_EQ(smpl_Placed(Map(p.map), p.name), p.placed) << p.map << " " << p.name;
    // The solved raft puzzle sends the rafts of map 17 to a third stop of their paths.
    const LevelDesc& lake = Map(17);
    // Counted so that the loop cannot pass by finding no rafts. The prefix "RAFT_" includes the
    // underscore, so names such as "RAFT3" on other maps follow a different pattern.
    int rafts = 0;
    for (const ObjectPlacement& o : lake.objects)
        if (!std::strncmp(reinterpret_cast<const char*>(o.priv), "RAFT_", 5)) {
            // The fifth parameter of a raft's placement is its index into the level's platform
            // paths. It must be in range before the next line uses it.
            ASSERT_LT(o.params[4], lake.platformPaths.size());
            // Index 2 is the third stop, and an x of 0 counts as a stop that was not set. A real
            // third stop therefore may not lie at x = 0.
            EXPECT_NE(lake.platformPaths[o.params[4]].x[2], 0) << reinterpret_cast<const char*>(o.priv);
            rafts++;
        }
    EXPECT_EQ(rafts, 4);
    int enemies = 0;
    // The name has 14 letters, so comparing 16 characters takes in its end: a longer key with the
    // same beginning does not count. The comparison adds 1 for a match and 0 otherwise.
    for (const CreaturePlacement& c : Map(20).creatures) enemies += std::strncmp(c.key, "C_STONEMONSTER", 16) == 0;
    EXPECT_GE(enemies, 2) << "enemies at the dead end for the Old One to conjure";
    for (const ObjectPlacement& o : Map(18).objects)
        if (!std::strcmp(reinterpret_cast<const char*>(o.priv), "SPELLBOOK")) {
            // The placement's name is what the scripts look up, while its key says which item it
            // is. Both must be right for the script to reveal the proper book.
            EXPECT_STREQ(o.key, "SP_METEOR");
        }
    const DlgEntries texts = cnyw_Texts("ENG");
    for (const char* key :
         { "!TORLORE_1TALK", "TORLORE_SHOPPING", "TORLORE_TRADE", "LONCORE_1TALK", "TALIS_KILLALL", "!TALIS_WHATAMAN",
           "!ODRICK_WHATAWOMAN", "!TALIS_WHATAMAN2", "!TALIS_GOON", "QH_SCORPIONSDEAD", "QH_PFNOTWORK", "SAVE_HINT",
           "AS1CMINE_QH1TALK", "!AS1CMINE_TALIS1TALK", "!AS1CMINE_QH2", "!AS1CMINE_TALIS2", "AS1CMINE_QHLASTTALK",
           "ASGARDEN_TALISHELLO", "!ASGARDEN_TALIS2TALK", "!TALIS_VISION1", "!ODRICK_POSTVISION", "!OLDONE_WAIT",
           "!OLDONE_DOMEFAVOR", "QH_IDOFAVOR", "!OLDONE_HEREIS", "!OLDONE_WELLDONE", "OLDONE_TAKELENS",
           "!ODRICK_ACCEPT", "!OLDONE_1TALK", "!OLDONE_2TALK", "!ODRICK_HEY_DUDE", "!OLDONE_TAKETHAT", "!ODRICK_THANKS",
           "QUESTLOG_MINE", "QUESTLOG_HAMMER", "QUESTLOG_MONSTERS" }) {
        bool found = false;
        for (const auto& t : texts) found = found || t.first == key;
        EXPECT_TRUE(found) << key;
    }
    EXPECT_NE(cnyw_SceneMusicList().find("jlens"), std::string::npos);
    // An ASSERT, since the next line reads the first element.
    ASSERT_EQ(cnyw_SceneMovies().size(), 1u);
    EXPECT_EQ(cnyw_SceneMovies()[0].name, "VISION3");
}

// The map change on the written files: every map of the region loads, the hero at the entry point
// he came through.
class CanyonLoadTest : public RegionLoadTest {
protected:
    // Builds the region's data files from the canyon's own writers and stores each through the
    // fixture. It only writes: rules, sets and sounds can be looked up after the map change has
    // read the files, so a test calls this before its first Enter.
    void WriteSample()
    {
        for (const DataFile& f :
             rgnw_RegionFiles(cnyw_Archives(), { "CANYON", cnyw_AddPictures, cnyw_AddTextures, cnyw_AddSounds,
                                                 cnyw_Texts, cnyw_Rules, cnyw_SpeechPack }))
            Write(f.name, f.bytes);
        gMapNumber = -1;   // nothing shown yet
    }
    // The map change to a canyon map, done within three frames.
    void Enter(int map, int entry) { RegionLoadTest::Enter(5, map, entry); }
};

// The hero's weapons hurt the canyon's creatures: their attacks are in the region's rules and every
// kind of damage reaches the creatures whole.
TEST_F(CanyonLoadTest, TheHerosWeaponsHurtTheCanyonsCreatures)
{
    WriteSample();
    // The rules looked up below are read in by this map change, so the map matters little but the
    // order does.
    Enter(3, 1);
    for (const char* attack : { "W_DAGGER", "W_SWORD", "W_HAMMER", "W_ARROW_BROAD", "W_BOMB", "W_MELEE_MEDIUM" })
        EXPECT_NE(rul_FindAttack(attack), nullptr) << attack;
    for (const char* creature : { "C_LIZARDWARRIOR", "C_SCORPION", "C_STONEMONSTER" }) {
        const CreatureRule* rule = rul_FindCreature(creature);
        ASSERT_NE(rule, nullptr) << creature;
        // Each kind of damage is checked, so one entry other than 100 is enough to fail the
        // creature.
        for (u8 share : rule->resist) EXPECT_EQ(share, 100) << creature;
    }
}

TEST_F(CanyonLoadTest, EveryMapLoadsWithTheHeroAtHisEntryPoint)
{
    WriteSample();
    // In the order of the travels: each map once, through an entry the scripts test.
    const struct {
        int map, entry;
    } steps[] = { { 1, 0 },  { 2, 1 },  { 3, 3 },  { 4, 1 }, { 16, 2 }, { 17, 1 }, { 18, 1 },
                  { 19, 1 }, { 20, 1 }, { 16, 0 }, { 6, 4 }, { 7, 0 },  { 9, 1 },  { 10, 1 } };
    for (const auto& s : steps) {
        // The request only books the change; the calls of app_ChangeMap below carry it out. The
        // last number is the heading.
        app_RequestMapChange(5, s.map, s.entry, 0);
        // Counts the calls that did not finish the change. Success on the first call leaves 0 and
        // on the third leaves 2, so a value of 3 means that three calls were not enough.
        int frames = 0;
        while (frames < 3 && !app_ChangeMap()) frames++;
        ASSERT_LT(frames, 3) << "map " << s.map;
        ASSERT_NE(gCurrentMapEntry, nullptr) << s.map;
        // Maps are numbered from 1 but their records from 0, so map 20 is record 19 of region 5.
        EXPECT_EQ(gCurrentMapEntry, &gMapTables[5][s.map - 1]);
        ASSERT_NE(gLevelHeader, nullptr) << "map " << s.map << " has no level";
        EXPECT_EQ(gLevelMapColumns, Map(s.map).columns) << s.map;
        const ObjectPlacement* e = smpl_Entry(Map(s.map), s.entry);
        ASSERT_NE(e, nullptr);
        // The camera looks at the hero, so its focus tells where he was set down. Placements give
        // a cell's corner and he stands in its middle: 1024 is half of a 2048 wide cell. Only x
        // and z are compared, not the height.
        EXPECT_EQ(gCameraFocus[0], e->pos[0] + 1024) << "map " << s.map << " entry " << s.entry;
        EXPECT_EQ(gCameraFocus[2], e->pos[2] + 1024) << "map " << s.map << " entry " << s.entry;
        // The set's pictures and pipes, the bank's winds and machinery, the rules' attacks.
        for (const char* set : { "HORN", "HEBEL", "BLINKSTAR", "TALIS", "TALIS_CM", "OLDONE_CANYON", "L_SHACHD" })
            EXPECT_GE(anm_FindSet(set), 0) << s.map << " " << set;
        EXPECT_GE(anm_FindAnim(anm_FindSet("TALIS_CM"), "WINK"), 0) << s.map;
        EXPECT_GE(anm_FindAnim(anm_FindSet("OLDONE_CANYON"), "ATTACK"), 0) << s.map;
        // A model counts as found when its index differs from the one given for a name that no
        // model has, so the test need not know what the lookup returns on failure.
        for (const char* model : { "CNBCRYSTAL_R", "CNBCRYSTAL_G", "CNBCRYSTAL_B", "CNBCRYSTAL_Y", "KRAFTFELD" })
            EXPECT_NE(ren_FindModel(model), ren_FindModel("NO SUCH MODEL")) << s.map << " " << model;
        for (const char* sprite :
             { "FX_SHOCKWAVE_01", "PARTICLE_BLOB", "LIGHTNING_BLUE", "RADAR_WAVE", "DUSTSTAR_YELLOW", "DUSTSTAR_BLUE" })
            EXPECT_NE(anm_FindSprite(sprite), nullptr) << s.map << " " << sprite;
        for (const char* pipe : { "MANALEITUNG4_001", "MANALEITUNG8_001", "MANALEITUNG2_001" })
            EXPECT_NE(anm_FindAnimTexture(pipe), nullptr) << s.map << " " << pipe;
        for (const char* sound : { "CANYON_WIND", "MINE_WIND", "SWITCH", "DOOR", "ROTOR", "METAL1", "EARTHQUAKE",
                                   "CRANE", "PUNCH", "RUMBLE", "STONE1", "POTION2", "MENU_ON", "DIRT1", "BOMBTICK" })
            EXPECT_GE(snd_FindSound(sound), 0) << s.map << " " << sound;
        // The machinery the scripts drive by name is spawned from the canyon's object rows.
        const char* machinery[][4] = { { "CMINE KRAN", "CRATE1", "CRATE2", "CRATE3" },
                                       { "DRILL_A", "DRILL_B", "DOOR_C", "LEVER_DRILL1_A" },
                                       { "LIFT1", "LIFT2", "PLATFORM_A", "LEVER_LIFT" } };
        // Runs parallel to the rows above: row 0 belongs to map 9, row 1 to map 10, row 2 to map
        // 6. A new row needs its map here and a higher bound in the loop.
        const int machineryMap[] = { 9, 10, 6 };
        for (int k = 0; k < 3; k++) {
            if (s.map != machineryMap[k]) continue;
            // The lookup by name finds hidden objects too: "LEVER_LIFT" is placed hidden on map 6
            // and must still be found.
            for (const char* name : machinery[k]) EXPECT_NE(obj_FindByName(name, 0), nullptr) << s.map << " " << name;
        }
        if (s.map == 6) {
            const GameObject* blue = obj_FindByName("CRYSTAL_BLUE", 0);
            ASSERT_NE(blue, nullptr);
            EXPECT_NE(blue->area.crystal.holderStar, nullptr) << "the blue crystal stands on its holder's star";
        }
        // The figure's set is spelled "LENSEKEEPER", while the object placed on map 4 is named
        // "LENSKEEPER". The two are looked up in different places, so neither spelling may be
        // changed to match the other.
        const int keeper = ren_FindAnimSet("LENSEKEEPER");
        EXPECT_GE(keeper, 0) << s.map;
        EXPECT_GE(ren_FindAnim(keeper, "LKEEPER_SILENT"), 0) << s.map;
        EXPECT_GE(ren_FindAnim(ren_FindAnimSet("KRAFTFELD"), "KRAFTFELD"), 0) << s.map;
        for (const char* attack : { "W_FAN", "W_PROT_ANKH", "W_FIREBALL" })
            EXPECT_NE(rul_FindAttack(attack), nullptr) << s.map << " " << attack;
    }
}

// Every creature row finds on a canyon map its model's set with its class's animations (the attack
// long enough for the latest event frame a hook waits for), its four cries, its rule and its attacks.
TEST_F(CanyonLoadTest, TheCreaturesFindTheirFiguresCriesRulesAndAttacks)
{
    WriteSample();
    Enter(9, 0);
    // A failed ASSERT inside Enter leaves only Enter, not the test that called it. Without this
    // check the test would go on with a map that did not load.
    if (HasFatalFailure()) return;
    const CreatureType* row = cny_GetCreatureTable();
    // The first 15 rows are the creatures that move and fight; the three ambient figures follow
    // directly and are taken up at the end of this test. A row added among the creatures shifts
    // both numbers.
    for (int i = 0; i < 15; i++, row++) {
        const int set = anm_FindSet(row->model);
        ASSERT_GE(set, 0) << row->model;
        for (int slot = 1; slot < 4; slot++) {
            // A class may leave a slot empty, and that is no error. Slot 0 is not looked at.
            if (!row->cls->anims[slot]) continue;
            const int anim = anm_FindAnim(set, row->cls->anims[slot]);
            EXPECT_GE(anim, 0) << row->model << " " << row->cls->anims[slot];
            // Slot 2 is the attack. The second condition is needed because the EXPECT above does
            // not stop the test, and a missing animation would otherwise be used as an index of
            // -1.
            if (slot == 2 && anim >= 0) {
                EXPECT_GE(anm_SetAnims(&gAnimSets[set])[anim].frameCount, 5) << row->model;
            }
        }
        for (const char* cry : { "_WALK", "_ATTACK", "_HIT", "_DEAD" }) {
            // The sound's name is built from the model's name, not from the creature's key, so
            // creatures that share a model share its cries. The index must also stay below 128.
            const int sound = snd_FindSound((std::string(row->model) + cry).c_str());
            EXPECT_TRUE(sound >= 0 && sound < 128) << row->model << cry << ": " << sound;
        }
    }
    for (const char* key : { "C_SCORPION", "C_SANDWORM", "C_LIMULUS", "C_LIZARDMAGE", "C_LIZARDWARRIOR", "C_LIZARDW2",
                             "C_LIZARDWAR2", "C_LIZARDBOMBER", "C_LIZARDPILOT", "C_STONEMONSTER", "C_MOLLUSK", "C_ANT",
                             "C_BEHOLDER", "C_SKELETON", "C_DKOBOLD", "C_DRONE", "POPOP", "DREIBEIN", "DREIBEIN2" })
        EXPECT_NE(rul_FindCreature(key), nullptr) << key;
    for (const char* attack : { "W_SCORPION", "W_CSKELETON", "W_ANT", "W_MOLLUSK", "W_DKOBOLD", "W_LIZARDWAR",
                                "W_LIZARDWAR2", "W_STONEMONSTER", "W_BEHOLDER", "W_LIZARDBOMB", "W_LIZARDMAGE" })
        EXPECT_NE(rul_FindAttack(attack), nullptr) << attack;
    for (const char* set : { "DYNAMITEKOBOLD_MISSILE", "LIZZARDW_MISSILE", "CRYSTARON_MISSILE", "LIZZARD_MISSILE" })
        EXPECT_GE(anm_FindAnim(anm_FindSet(set), "MISSILE"), 0) << set;
    // A sprite other than null is not proof enough here: these names must also give something
    // different from the sprite "CHECKBOARD".
    for (const char* sprite : { "ICECUBE", "PLASMA_GREEN", "LIGHTNING_GREEN" })
        EXPECT_NE(anm_FindSprite(sprite), anm_FindSprite("CHECKBOARD")) << sprite;
    for (const char* sound : { "LIZZARD_PILOT_FLEE", "LIZZARD_PILOT_FLEE1", "BALL", "EXPLO01" })
        EXPECT_GE(snd_FindSound(sound), 0) << sound;
    // The engine's ambient figures stand on map 3 as models with their poses.
    Enter(3, 0);
    if (HasFatalFailure()) return;
    // The ambient rows begin where the 15 rows checked above end.
    const CreatureType* ambient = cny_GetCreatureTable() + 15;
    for (int i = 0; i < 3; i++) {
        int found = 0;
        for (const GameObject& o : gObjectPool)
            if (o.kind == okd_ANIMATED && o.area.creature.creatureType == &ambient[i] && o.visual.animated.model >= 0 &&
                o.visual.animated.requestedAnim >= 0)
                found++;
        // Exactly one figure of each row, with a model and a requested pose, may stand on the map.
        // The pool is searched rather than a name, because the row is what ties the figure to its
        // type.
        EXPECT_EQ(found, 1) << ambient[i].key;
    }
}

// Played on the written maps: a bomb frees a crystal, a socket takes one, the lenses block the field.
class CanyonPlayTest : public CanyonLoadTest {
protected:
    // The base class is set up first, then the hero's statistics are pointed at a block owned by
    // this fixture. Files are written before the state is reset, so each test starts with a clean
    // canyon and still has to call Enter itself.
    void SetUp() override
    {
        CanyonLoadTest::SetUp();
        stats_ = {};
        savedStats_ = gHeroStats;
        gHeroStats = &stats_;
        gFrameStep = 4096;
        gPauseWord = 0;   // the scenes' delayed steps run
        WriteSample();
        cny_ResetState();
    }
    void TearDown() override
    {
        // The global pointer must go back before the fixture is destroyed, or it would point into
        // a dead object during the next test.
        gHeroStats = savedStats_;
        CanyonLoadTest::TearDown();
    }
    HeroStats stats_{};
    HeroStats* savedStats_ = nullptr;
};

TEST_F(CanyonPlayTest, ABombNearTheBlueCrystalFreesItToLieLoose)
{
    Enter(2, 1);
    if (HasFatalFailure()) return;
    // The tools are set up after the map is in and before the first bomb is thrown.
    tool_Init();
    GameObject* crystal = obj_FindByName("CRYSTAL_BLUE_2", 0);
    ASSERT_NE(crystal, nullptr);
    ASSERT_EQ(crystal->state, CRYSTAL_IN_ROCK);
    // Copied by value, because the crystal's own position changes once it is freed.
    const i32 start[3] = { crystal->pos[0], crystal->pos[1], crystal->pos[2] };
    const struct {
        i32 away;
        u8 state;
    } cases[] = { { 9216, CRYSTAL_IN_ROCK }, { 2048, CRYSTAL_LOOSE } };
    // The far throw comes first, since it must leave the crystal in the rock for the near one. At
    // 9216 the thrower stands four and a half cells away, at 2048 only one.
    for (const auto& c : cases) {
        // A thrower south of the crystal, facing it: the bomb lands short of it by about `away`.
        GameObject* thrower = obj_Create(okd_LOGIC);
        ASSERT_NE(thrower, nullptr);
        thrower->pos[0] = crystal->pos[0], thrower->pos[1] = crystal->pos[1],
        thrower->pos[2] = crystal->pos[2] - c.away;
        // The thrower stands at the smaller z, so this yaw makes him face towards growing z, where
        // the crystal is.
        thrower->yaw = 2048;
        GameObject* bomb = tool_ThrowBomb(thrower, 0);
        ASSERT_NE(bomb, nullptr);
        // The thrower was needed only for his place and heading. He is marked removed at once, and
        // his position is read once more before the next update can clear him away.
        thrower->flagsA |= ofa_REMOVED;
        for (int k = 0; k < 3; k++) gCameraFocus[k] = thrower->pos[k];   // the camera with the thrower
        // Runs until the bomb is gone; the bound of 600 frames keeps a bomb that stays from
        // hanging the test. The fuse checked next tells a bomb that ran out from one that was
        // removed early.
        for (int f = 0; f < 600 && !(bomb->flagsA & ofa_REMOVED); f++) obj_UpdateAll();
        EXPECT_LE(bomb->area.bomb.fuse, 0) << c.away << ": the bomb went off";
        // Time for a freed crystal to fly and land. The far case gets the same frames, so a late
        // effect on it would be noticed too.
        for (int f = 0; f < 40; f++) obj_UpdateAll();
        EXPECT_EQ(crystal->state, c.state) << c.away;
    }
    // Thrown along its heading onto the ground, a pickup of the loose model.
    EXPECT_EQ(crystal->pos[0], start[0] + 3072);
    EXPECT_EQ(crystal->pos[2], start[2]);
    EXPECT_EQ(crystal->radius, 614);
    // The object keeps its model index as a signed 16-bit number, while the lookup gives an
    // unsigned one; the cast makes the two comparable.
    EXPECT_EQ(crystal->visual.rigid.model, i16(ren_FindModel("CNBCRYSTAL_B")));
    // The canyon keeps the state under the crystal's name as well, and it has to agree with the
    // object's own.
    EXPECT_EQ(cny_GetCrystalState("CRYSTAL_BLUE_2"), CRYSTAL_LOOSE);
}

// The save hint answered: map 7 makes the machine from the sample's models, rules and sounds; beaten
// by direct hits it starts the storm, and the escape's last step travels to the tower room.
TEST_F(CanyonPlayTest, TheDeathBallFightsOnMap7AndTheEscapeReachesTheTowerRoom)
{
    Enter(6, 0);   // the region's files load and reset its block
    if (HasFatalFailure()) return;
    // Set after the first Enter, because loading the region resets the canyon's block and would
    // wipe it. Map 7 is in the same region, so the value is still there when that map is entered.
    gCanyonState.bossFight = 1;
    Enter(7, 0);
    if (HasFatalFailure()) return;
    GameObject* body = obj_FindByName("DEATHBALL", 0);
    ASSERT_NE(body, nullptr);
    // Saving is barred for as long as the fight lasts; the same variable must read 1 again once
    // the machine is beaten.
    EXPECT_EQ(gSaveAllowed, 0u);
    const u16 none = ren_FindModel("NO SUCH MODEL");
    for (const char* model : { "DEATHBALLSEITE", "DEATHBALLIRISA", "DEATHBALLIRISB", "DEATHBALLOBEN", "DEATHBALLARM1",
                               "DEATHBALLARM2", "DEATHBALLSEITEB", "DEATHBALLIRISC" })
        EXPECT_NE(ren_FindModel(model), none) << model;
    for (const char* set : { "DBALLTUERA", "DBALLTUERB", "DBALLZANGE" }) {
        const int s = ren_FindAnimSet(set);
        EXPECT_GE(ren_FindAnim(s, (std::string(set) + "_OPEN").c_str()), 0) << set;
        EXPECT_GE(ren_FindAnim(s, (std::string(set) + "_CLOSE").c_str()), 0) << set;
    }
    for (const char* sprite : { "LIGHTNING_YELLOW", "LIGHTNING_BLUE", "RADAR_WAVE" })
        EXPECT_NE(anm_FindSprite(sprite), anm_FindSprite("CHECKBOARD")) << sprite;
    for (const char* sound : { "DEATHBALL_WALK", "DEATHBALL_FLAMELOOP", "DEATHBALL_FLAME", "DEATHBALL_DEAD",
                               "DEATHBALL_HIT1", "DEATHBALL_HIT2", "DEATHBALL_OPEN", "DEATHBALL_ELECTRIC1",
                               "DEATHBALL_ELECTRIC2", "DRONE_HIT", "CRUMBLE", "LIGHTNING" })
        EXPECT_GE(snd_FindSound(sound), 0) << sound;
    const DlgEntries texts = cnyw_Texts("ENG");
    for (const char* text : { "AS2CMINE_QH1TALK", "AS2CMINE_TALIS1TALK", "AS2CMINE_TALIS2", "AS2CMINE_TALIS3",
                              "AS2CMINE_TALISLASTTALK" }) {
        bool found = false;
        for (const auto& t : texts) found |= t.first == text;
        EXPECT_TRUE(found) << text;
    }
    GameObject* talis = obj_FindByName("TALIS", 0);
    ASSERT_NE(talis, nullptr);
    EXPECT_TRUE(talis->flagsA & ofa_HIDDEN);
    EXPECT_NE(obj_FindByName("CMINE SURFBOARD", 0), nullptr);
    // Every part that may be hit is hit with all its hit points, the hero standing back from the doors.
    DeathBallFight& f = gDeathBall;
    int frames = 0;
    for (; frames < 6000 && !f.dead; frames++) {
        // The machine's parts are reached through links that are resolved anew each frame, since a
        // part may be gone by then. When the body is gone, hero and camera stay where they were.
        if (GameObject* b = cny_DbPart(f.body)) {
            gHeroObject->pos[0] = b->pos[0], gHeroObject->pos[2] = b->pos[2] + 20000;
            for (int k = 0; k < 3; k++) gCameraFocus[k] = b->pos[k];
        }
        // Gathered anew each frame: the welder, the body, and the eye and pliers of each side. The
        // order is that in which the blows fall.
        std::vector<DbLink> parts = { f.welderHit, f.body };
        for (const DeathBallSide& s : f.sides) parts.push_back(s.eye), parts.push_back(s.pliersHit);
        for (const DbLink& l : parts) {
            GameObject* o = cny_DbPart(l);
            // Passes over parts that are gone, hidden, not open to hits as creatures at the
            // moment, or already without hit points. Which parts remain changes as the fight goes
            // on, so the test is made each frame.
            if (!o || (o->flagsA & ofa_HIDDEN) || !(o->typeMask & otm_CREATURE) || !o->hitPoints) continue;
            AttackRule blow = {};
            // The low half of the dice word holds the part's hit points and the high half holds 2;
            // the shift binds tighter than the |. For a part with 30 hit points the word is
            // 0x0002001E. Small and large dice are the same, so the target's size makes no
            // difference.
            blow.diceSmall = blow.diceLarge = 2u << 16 | o->hitPoints;
            blow.shares[0] = 100;
            blow.kind = 2;
            obj_ApplyHit(o, nullptr, &blow, 4096, 0);
        }
        obj_UpdateAll();
    }
    // The loop also ends after 6000 frames, so this line tells a beaten machine from one that
    // outlasted the test.
    EXPECT_EQ(f.dead, 1) << "beaten in " << frames << " frames";
    EXPECT_TRUE(gCanyonState.flags & cnf_STORM_STARTED);
    EXPECT_EQ(gSaveAllowed, 1u);
    // The escape's room is the tower's own map 13.
    for (const DataFile& f : rgnw_RegionFiles(twrw_Archives(), { "TOWER", nullptr, nullptr, twrw_AddSounds, twrw_Texts,
                                                                  twrw_Rules, twrw_SpeechPack }))
        Write(f.name, f.bytes);
    // Calls the escape's step 21 directly instead of playing the steps before it. The tower's
    // files must be on disk by now, since the change it asks for leaves the canyon's region for
    // region 6.
    cny_TalisDeparture(21);
    int changes = 0;
    while (changes < 3 && !app_ChangeMap()) changes++;
    ASSERT_LT(changes, 3);
    EXPECT_EQ(gRegionNumber, 6);
    EXPECT_EQ(gMapNumber, 13);
    ASSERT_NE(gLevelHeader, nullptr) << "the tower room has its level";
    // The written level is built again here as the measure for the entry point; Map() knows only
    // the canyon's levels.
    const LevelDesc room = twrw_Map(13);
    const ObjectPlacement* entry = smpl_Entry(room, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(gCameraFocus[0], entry->pos[0] + 1024);
    EXPECT_EQ(gCameraFocus[2], entry->pos[2] + 1024);
}

TEST_F(CanyonPlayTest, TheRedSocketTakesTheCrystalHeldAndRaisesItsPatch)
{
    Enter(1, 0);
    if (HasFatalFailure()) return;
    const CellPatchDesc* patch = nullptr;
    // Taken by reference, so the pointer kept goes to the lasting level and not to a copy that
    // ends with the loop.
    for (const CellPatchDesc& p : Map(1).patches)
        if (p.name == "RED_1") patch = &p;
    ASSERT_NE(patch, nullptr);
    // A patch lists its cells as an index into the level's grid followed by the new value. The low
    // four bits are masked off, because the height begins above them and only that part is
    // compared.
    const u32 at = patch->cells[0], raised = patch->cells[1] & ~0xFu;
    // The cell must not have the raised value yet, or the comparison after the crystal is set
    // would prove nothing.
    ASSERT_NE(gLevelGrid[at] & ~0xFu, raised);
    ASSERT_NE(obj_FindByName("CRYSTAL_RED_1", 0), nullptr);
    EXPECT_TRUE(obj_FindByName("CRYSTAL_RED_1", 0)->flagsA & ofa_HIDDEN);
    // Uses the socket with empty hands first. It must stay empty and queue one hint; the count at
    // the end of the test must still be 1, which shows that the successful try queued nothing
    // more.
    cny_HandleAction("E_RED1");   // nothing held: only the hint
    EXPECT_EQ(gCanyonState.socketRed1, 0);
    ASSERT_EQ(gConversationQueue.count, 1);
    EXPECT_STREQ(gConversationQueue.entries[gConversationQueue.read].key, "QH_NEEDCRYSTAL_RED");
    inv_AddItem("CNCRYSTAL_RED", 1);
    cny_HandleAction("E_RED1");
    EXPECT_EQ(inv_GetCount("CNCRYSTAL_RED"), 0);
    EXPECT_EQ(gCanyonState.socketRed1, 1);
    EXPECT_EQ(gLevelGrid[at] & ~0xFu, raised);
    EXPECT_FALSE(obj_FindByName("CRYSTAL_RED_1", 0)->flagsA & ofa_HIDDEN);
    EXPECT_EQ(gConversationQueue.count, 1) << "no second hint";
}

TEST_F(CanyonPlayTest, TheLensCodesKeepTheirColoursOffTheField)
{
    // Each colour blocks by a bit of its own: red is 0x1, and all three together give 0x49, which
    // is bits 0, 3 and 6. With all blocked, the field shows no colour at all.
    const struct {
        u8 lenses;
        u8 blocked;
        u8 seen;   // the lens codes the field shows over a whole cycle
    } cases[] = { { 0, 0, lns_RED | lns_GREEN | lns_BLUE },
                  { lns_RED, 0x1, lns_GREEN | lns_BLUE },
                  { lns_RED | lns_GREEN | lns_BLUE, 0x49, 0 } };
    for (const auto& c : cases) {
        // Set before the map is entered, since the field takes its blocked bits from it while
        // loading. The case without lenses comes first, when the region itself is loaded and its
        // block reset; the later ones find the region already in.
        gCanyonState.fieldBlocked = c.lenses;
        // The later cases come back to the map that is already shown, so a fresh load has to be
        // forced for the new lens codes to reach the field.
        gForceMapReload = 1;
        Enter(4, 1);
        if (HasFatalFailure()) return;
        GameObject* field = obj_FindByName("KRAFTFELD", 0);
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->behave, cny_UpdateForceField);
        EXPECT_EQ(cny_Field(field)->blocked, c.blocked) << int(c.lenses);
        u8 seen = 0;
        // A whole colour cycle is 4096 and a call moves it on by 24: 4096 / 24 gives 170, and two
        // more make 172 calls or 4128, just past a full turn.
        for (int f = 0; f < 4096 / 24 + 2; f++) {
            // The field's own behaviour is called directly, so nothing else on the map moves in
            // the meantime.
            field->behave(field);
            u8 code = 0;
            cny_GetFieldColour("KRAFTFELD", &code);
            seen |= code;
        }
        EXPECT_EQ(seen, c.seen) << int(c.lenses);
    }
}

// The floor that keeps the hero alive at the dead end goes with the map.
TEST_F(CanyonPlayTest, TheDeadEndsHitPointFloorEndsWithTheMap)
{
    Enter(20, 1);
    if (HasFatalFailure()) return;
    // The floor is set by the canyon's update, not by entering the map. After the change to map 19
    // no update is run, so it must be the map change that takes it away.
    cny_Update();
    EXPECT_EQ(gHeroMinHitPoints, 1);
    Enter(19, 1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(gHeroMinHitPoints, 0);
}

TEST_F(CanyonPlayTest, TalisMeetsTheHeroOnHisFirstVisitToTheShaft)
{
    Enter(6, 0);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(obj_FindByName("TALIS", 0)->flagsA & ofa_HIDDEN);
    // The scene must be booked by the map change alone, at its step 0.
    ASSERT_NE(tst_Booked(cny_TalisMineScene, 0), nullptr);
    // Runs the booked steps to their end and gives back the keys of the texts spoken, in order.
    const std::vector<std::string> said = tst_PlayOut();
    EXPECT_EQ(said.size(), 5u);
    EXPECT_TRUE(obj_FindByName("TALIS", 0)->flagsA & ofa_HIDDEN);
    EXPECT_FALSE(gGameMode & mode_SEQUENCE);
    // Map 6 is the map already shown, so the second visit needs a forced load. The region stays
    // in, and with it the canyon's memory that the scene has been played.
    gForceMapReload = 1;
    Enter(6, 0);
    if (HasFatalFailure()) return;
    EXPECT_EQ(tst_Booked(cny_TalisMineScene, 0), nullptr) << "once";
}

TEST_F(CanyonPlayTest, TorloreGreetsAndOpensHisShop)
{
    Enter(1, 0);
    if (HasFatalFailure()) return;
    cny_HandleTalk("SHACH1");
    EXPECT_EQ(tst_PlayOut(), (std::vector<std::string>{ "!TORLORE_1TALK", "TORLORE_SHOPPING" }));
    EXPECT_EQ(gTrader.goods, gCanyonState.goods);
    EXPECT_FALSE(gCanyonState.flags & cnf_SHOP_QUESTION);
    // The trader is global, so the shop is closed again before the next test.
    inv_CloseTrader();
}

TEST_F(CanyonPlayTest, TheHammerBreaksTheStatuesAndTheBookAppears)
{
    Enter(18, 1);
    if (HasFatalFailure()) return;
    // The statues are numbered from 1 and broken in that order, each with a fresh hammer.
    for (int n = 1; n <= 4; n++) {
        char zone[24];
        std::snprintf(zone, sizeof zone, "_STEINSTATUE%d", n);
        const TriggerZone* z = trg_FindZone(zone);
        ASSERT_NE(z, nullptr) << zone;
        // A bare object plays the thrown hammer: the name, the type bits and a place inside the
        // zone are what it is given to be recognised by.
        GameObject* hit = obj_Create(okd_LOGIC);
        hit->name = "WARHAMMER";
        hit->typeMask = 0x1000;
        // Each bound is halved before adding, so the sum of two large coordinates cannot overflow.
        // The rounding moves the middle by one unit at most.
        for (int k = 0; k < 3; k++) hit->pos[k] = z->min[k] / 2 + z->max[k] / 2;
        cny_Update();
        // Statue n sets bit n - 1, and the earlier ones stay set, so the value runs 1, 3, 7, 15.
        EXPECT_EQ(gCanyonState.statues, (1 << n) - 1) << zone;
        // The old hammer loses its type bits and is marked removed, so it cannot be taken for a
        // hit when the next statue is checked.
        hit->typeMask = 0;
        hit->flagsA |= ofa_REMOVED;
    }
    EXPECT_TRUE(gCanyonState.flags & cnf_STATUES_BROKEN);
    // The book is revealed by the scene that follows the fourth statue, so that has to be played
    // out first.
    tst_PlayOut();
    EXPECT_FALSE(obj_FindByName("SPELLBOOK", 0)->flagsA & ofa_HIDDEN);
}

TEST_F(CanyonPlayTest, TheOldOneRescuesTheHeroAtTheDeadEnd)
{
    Enter(20, 1);
    if (HasFatalFailure()) return;
    GameObject* scorpion = nullptr;
    // Takes the first creature among the live objects, whatever its kind; it only serves to show
    // that enemies vanish in the scene.
    for (int i = 0; i < gLiveCount && !scorpion; i++)
        if (gCurrentLive[i]->typeMask & otm_CREATURE) scorpion = gCurrentLive[i];
    ASSERT_NE(scorpion, nullptr);
    // Brings the hero near his end and onto the ground, then lets a single update notice it.
    gHeroObject->hitPoints = 3;
    gHeroObject->pos[1] = gHeroObject->ground;
    cny_Update();
    ASSERT_TRUE(gCanyonState.flags & cnf_RESCUE_STARTED);
    EXPECT_EQ(tst_PlayOut().size(), 5u);
    EXPECT_TRUE(scorpion->flagsA & ofa_REMOVED);
    EXPECT_EQ(inv_GetCount("TL_CLAW"), 1);
}

TEST_F(CanyonPlayTest, TheBeamThroughTheMatchingLensBlocksItsColour)
{
    Enter(4, 1);
    if (HasFatalFailure()) return;
    GameObject* field = obj_FindByName("KRAFTFELD", 0);
    ASSERT_NE(field, nullptr);
    cny_Field(field)->phase = 0;   // red
    gCanyonState.beamLens = lns_RED;
    // The beam is marked as running directly, without the script that would start it. The loop
    // below gives it 40 updates to do its work and does not call the field's own behaviour, so the
    // field is not stepped on from red.
    gCanyonState.flags |= cnf_BEAM_RUNNING;
    for (int f = 0; f < 40; f++) cny_Update();
    EXPECT_EQ(gCanyonState.fieldBlocked, lns_RED);
    EXPECT_EQ(cny_Field(field)->blocked, 0x1);
}

}   // namespace

namespace {

// The live creature of that row key on the loaded map, the n-th one found.
GameObject* CreatureOf(const char* key, int n = 0)
{
    // The walk ends at the row without a key, so a misspelled key finds no creature instead of
    // running past the table.
    const CreatureType* row = cny_GetCreatureTable();
    while (row->key && std::strcmp(row->key, key)) row++;
    // The countdown of n stands last in the condition, so only full matches use it up: with n = 1
    // the first match lowers it to 0 and the second is returned. Ambient figures are of another
    // kind and are not found.
    for (GameObject& o : gObjectPool)
        if (o.kind == okd_SPRITE && !(o.flagsA & (ofa_REMOVED | ofa_HIDDEN)) && o.behave == row->behave &&
            o.area.creature.creatureType == row && n-- == 0)
            return &o;
    return nullptr;
}

// Counts objects in use that carry the named attack, by comparing the rule's address. The test of
// a comes first because an unknown name would otherwise match the objects that have no attack.
int LiveWithAttack(const char* name)
{
    const AttackRule* a = rul_FindAttack(name);
    int n = 0;
    for (const GameObject& o : gObjectPool)
        if (a && o.kind && !(o.flagsA & ofa_REMOVED) && o.attack == a) n++;
    return n;
}

enum Shows { FIGHTS, FLIES, FLEES };

// On its written map every canyon creature, with the hero standing near, strikes at him, takes to
// the air or runs from him.
TEST_F(CanyonPlayTest, EveryCreatureFightsFliesOrFleesTheHero)
{
    const struct {
        int map;
        const char* key;
        Shows shows;
        const char* attack;   // what its release carries; null: only the state is watched
        // The default is three cells. The two warriors with shots that need room get 10240, which
        // is five.
        i32 away = 6144;      // the hero's distance in front of it
    } cases[] = {
        { 2, "C_SCORPION", FIGHTS, "W_SCORPION" },          { 1, "C_SANDWORM", FIGHTS, nullptr },
        { 17, "C_LIMULUS", FLEES, nullptr },                { 4, "C_LIZARDMAGE", FIGHTS, "W_LIZARDMAGE" },
        { 3, "C_LIZARDWARRIOR", FIGHTS, "W_LIZARDWAR", 10240 }, { 3, "C_LIZARDW2", FIGHTS, "W_LIZARDWAR2", 10240 },
        { 1, "C_LIZARDBOMBER", FLIES, "W_LIZARDBOMB" },
        { 9, "C_LIZARDPILOT", FLEES, nullptr },            { 18, "C_STONEMONSTER", FIGHTS, "W_STONEMONSTER" },
        { 16, "C_MOLLUSK", FIGHTS, "W_MOLLUSK" },          { 16, "C_ANT", FIGHTS, "W_ANT" },
        { 4, "C_BEHOLDER", FIGHTS, "W_BEHOLDER" },         { 19, "C_SKELETON", FIGHTS, "W_CSKELETON" },
        { 9, "C_DKOBOLD", FIGHTS, "W_DKOBOLD" },           { 1, "C_DRONE", FLIES, nullptr },
    };
    for (const auto& c : cases) {
        gForceMapReload = 1;
        Enter(c.map, 0);
        if (HasFatalFailure()) return;
        GameObject* cr = CreatureOf(c.key);
        ASSERT_NE(cr, nullptr) << c.key;
        ASSERT_NE(gHeroObject, nullptr);
        GameObject* hero = gHeroObject;
        // The hero a few cells in front of it, on its ground.
        hero->pos[0] = cr->pos[0], hero->pos[2] = cr->pos[2] - c.away, hero->pos[1] = cr->ground;
        // The previous position is set as well, so the jump does not look like a movement of the
        // hero.
        for (int k = 0; k < 3; k++) hero->prevPos[k] = hero->pos[k];
        const i32 start = obj_GetDistance(cr->pos, hero->pos);
        bool released = false, attacked = false, fled = false;
        i32 most = 0, highest = 0;
        for (int f = 0; f < 900 && !(released || fled); f++) {
            for (int k = 0; k < 3; k++) gCameraFocus[k] = hero->pos[k];
            // Renewed each frame, since a hero who dies would end the fight before the creature
            // has shown what it does.
            hero->hitPoints = 200;   // he stands his ground
            ai_Update();
            obj_UpdateAll();
            ASSERT_FALSE(cr->flagsA & ofa_REMOVED) << c.key;
            const u8 state = cr->area.creature.aiState;
            attacked = attacked || state == ais_ATTACK;
            // A release counts only after the attack state was seen, and attacked stays true once
            // set. The sandworm is the one fighter without an attack named, and its radius growing
            // to exactly 1024 is taken as the sign instead.
            released = released || (attacked && (c.attack ? LiveWithAttack(c.attack) > 0 : cr->radius == 1024));
            const i32 d = obj_GetDistance(cr->pos, hero->pos);
            most = d > most ? d : most;
            const i32 above = cr->pos[1] - cr->ground;
            highest = above > highest ? above : highest;
            // Fleeing means getting two cells further away than at the start: from a distance of
            // 6144 the creature must pass 10240. For the other kinds fled stays false and cannot
            // end the loop.
            if (c.shows == FLEES) fled = most > start + 4096;
            // A flier's fight is its bomb run: the bomb let go.
            if (c.shows == FLIES) released = highest > 2048 && (!c.attack || cny_Creature(cr)->attackPhase >= 1);
        }
        if (c.shows == FIGHTS) {
            EXPECT_TRUE(attacked) << c.key << " never attacked";
            EXPECT_TRUE(released) << c.key << " released nothing";
        } else if (c.shows == FLIES) {
            EXPECT_GT(highest, 2048) << c.key << " stayed on the ground";
            EXPECT_TRUE(released) << c.key << " made no bomb run";
            if (c.attack) {
                // The loop ends in the frame the bomb is let go, so exactly one must be in the
                // world then.
                EXPECT_EQ(LiveWithAttack(c.attack), 1) << c.key << ": its one bomb";
            }
        } else {
            EXPECT_TRUE(fled) << c.key << " kept within " << most << " of " << start;
        }
    }
}

// Map 10: the two fighters wait behind the shut doors "DOOR_A" and "DOOR_B", counted by "_ENEMYCNT",
// and come at the hero once the doors open.
TEST_F(CanyonPlayTest, TheMinesFightersWaitBehindTheirDoorsTillTheyOpen)
{
    Enter(10, 0);
    if (HasFatalFailure()) return;
    GameObject* doors[2] = { obj_FindByName("DOOR_A", 0), obj_FindByName("DOOR_B", 0) };
    // The second call asks for the next match, so the two pointers are different fighters.
    GameObject* fighters[2] = { CreatureOf("C_LIZARDWARRIOR"), CreatureOf("C_LIZARDWARRIOR", 1) };
    for (int k = 0; k < 2; k++) {
        ASSERT_NE(doors[k], nullptr);
        ASSERT_NE(fighters[k], nullptr);
    }
    EXPECT_EQ(trg_CountObjectsInZone("_ENEMYCNT", 0x802), 2);
    GameObject* hero = gHeroObject;
    ASSERT_NE(hero, nullptr);
    // The z of the first door serves as the line for both fighters: behind it is greater z, and
    // the hero's side is smaller z.
    const i32 front = doors[0]->pos[2];
    hero->pos[0] = doors[0]->pos[0], hero->pos[2] = front - 4096, hero->pos[1] = doors[0]->pos[1];
    auto run = [&](int frames, bool untilOut) {
        for (int f = 0; f < frames; f++) {
            for (int k = 0; k < 3; k++) gCameraFocus[k] = hero->pos[k];
            hero->hitPoints = 200;
            ai_Update();
            obj_UpdateAll();
            // Stops in the frame one of them crosses the line, because he might step back behind
            // it before the frames are used up.
            if (untilOut && (fighters[0]->pos[2] < front || fighters[1]->pos[2] < front)) return;
        }
    };
    run(450, false);
    for (GameObject* f : fighters) EXPECT_GT(f->pos[2], front) << "held behind the shut doors";
    for (GameObject* d : doors) EXPECT_LT(d->area.door.state, dst_OPENING) << "the hero beside it opens no door";
    // Open, with the hero stepped back out of their shooting ring: they come through.
    for (GameObject* d : doors) d->flagsB |= ofb_OPENREQ;
    hero->pos[2] = front - 14336;
    run(900, true);
    // One fighter through the doors is enough, since the run stops with the first.
    EXPECT_TRUE(fighters[0]->pos[2] < front || fighters[1]->pos[2] < front) << "out through the open doors";
}

}   // namespace
