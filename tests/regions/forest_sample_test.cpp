// The sample forest: its maps hold every fighter, the wildlife, the piranhas over waypoints under
// water, the plant ringed by leaves, the guardian, the bandit wheels and the wisps; each map loads
// through the map change, and on the bridge the fighters strike, the piranhas leap and the plant
// throws its corn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/memory.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/texture.h"
#include "shell/datafile.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "shell/modes.h"
#include "shell/rules.h"
#include "tests/regions/forest_load_fixture.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/regions/region_rows.h"
#include "tests/regions/sample_level.h"
#include "tests/support/scene_play.h"
#include "tools/forest_writer.h"
#include "tools/rules_writer.h"
#include "tools/tpl_writer.h"
#include "ui/text.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/motion.h"
#include "world/creature.h"
#include "world/object.h"
#include "world/respawn.h"
#include "world/verbs.h"
#include "world/pickups.h"
#include "world/script.h"
#include "world/trigger.h"
#include "shell/gamestate.h"

namespace {

// Adds the creature and object placements whose key equals the given one, and gives 0 when there
// are none. The comparison stops at the field's size, so a key that fills the field without a
// terminator still compares. Shorter keys must match up to their end: F_RAFT does not count
// F_RAFT2.
int Count(const LevelDesc& level, const char* key)
{
    int n = 0;
    for (const CreaturePlacement& c : level.creatures)
        if (!std::strncmp(c.key, key, sizeof c.key)) n++;
    for (const ObjectPlacement& o : level.objects)
        if (!std::strncmp(o.key, key, sizeof o.key)) n++;
    return n;
}

// Looks for a name in the private bytes of the objects, read as text up to that field's size.
// Creatures are not searched, so a name found here belongs to an object placement; Count is the
// one to use for keys.
bool Named(const LevelDesc& level, const char* name)
{
    for (const ObjectPlacement& o : level.objects)
        if (!std::strncmp(reinterpret_cast<const char*>(o.priv), name, sizeof o.priv)) return true;
    return false;
}

TEST(ForestSample, EachMapHoldsWhatItShows)
{
    // The counts are exact, so a further placement of one of these keys on its map fails the test
    // just as a lost one does. Whoever adds a creature to a sample map must raise its number here.
    const struct {
        int map;
        const char* key;
        int count;
    } cases[] = {
        { 6, "F_KOBOLD", 1 },        { 6, "F_GORGOR", 1 },     { 6, "F_KOBOLD2", 1 },       { 6, "F_SWAMPTHING", 1 },
        { 6, "F_MANTIS", 2 },        { 6, "F_ASSEL", 1 },      { 6, "F_DARKLING", 1 },      { 6, "F_BUNNY", 2 },
        { 6, "F_BIRD2", 1 },         { 6, "F_JELLYFISH", 2 },  { 6, "F_PIRANHIA", 2 },      { 6, "FIO_BPLANT", 1 },
        { 6, "FIO_BBLATT", 6 },      { 6, "FC_GATEWING", 2 },  { 6, "F_MAGICACRYSTAL", 1 }, { 6, "F_FOGPATCH", 1 },
        { 6, "F_FOGPATCH2", 1 },     { 6, "FEXTREMOTRAP", 1 }, { 6, "DF_LEVER", 1 },        { 4, "F_GUARDFACE", 1 },
        { 4, "F_GUARDIAN_LARM", 1 }, { 8, "F_BANDIT", 3 },     { 2, "F_MAGICFLOWER", 1 },       { 2, "F_CABLERAILWAY", 5 },
        { 2, "F_BELL", 5 },          { 2, "F_BEE", 5 },        { 10, "F_BUGA", 1 },           { 10, "F_BUGB", 1 },
        { 10, "F_SLUG", 1 },         { 10, "F_LADYBUG_R", 1 }, { 10, "F_LADYBUG_G", 1 },      { 10, "F_LADYBUG_Y", 1 },
        { 10, "F_RACEBUNNY", 1 },    { 29, "F_RAFT2", 1 },     { 29, "F_RAFT", 1 },           { 27, "FD_RAFT", 1 },
    };
    // Each row builds its map anew through frsw_Map, and the map number and key in the message
    // tell which row failed, since the loop goes on after a mismatch.
    for (const auto& c : cases) EXPECT_EQ(Count(frsw_Map(c.map), c.key), c.count) << c.map << " " << c.key;
    const LevelDesc bridge = frsw_Map(6);
    EXPECT_GE(bridge.columns, 66);
    EXPECT_GE(bridge.rows, 47);
    for (const char* name : { "BANDIT1", "BANDIT2", "BANDIT3" }) EXPECT_TRUE(Named(frsw_Map(8), name)) << name;
    EXPECT_TRUE(Named(frsw_Map(4), "GUARDIAN"));
    const LevelDesc town = frsw_Map(2);
    EXPECT_GE(town.columns, 32);
    // A row is 2048 units deep, so 97 rows give 198656 and fall short, while 98 give 200704 and
    // pass. The map therefore needs at least 98 rows.
    EXPECT_GT(i32(town.rows) * 2048, 199680) << "the beam show's reach";
    for (int i = 1; i <= 5; i++)
        for (const char* f : { "CABLE%d", "BELLCABLE%d" }) {
            // The longest name written is BELLCABLE5, ten characters and the terminator, which
            // fits the 16 bytes. The number ties each car to its bell, so both names of every pair
            // from 1 to 5 must be present.
            char name[16];
            std::snprintf(name, sizeof name, f, i);
            EXPECT_TRUE(Named(town, name)) << name;
        }
    const LevelDesc race = frsw_Map(10);
    // The mark may stand as an object's name or as a placement's key; either satisfies the check.
    // Numbers running from 000 to 047 make 48, the checkpoint count that the racers' test expects
    // once this map is loaded.
    EXPECT_TRUE(Named(race, "RACE000E") || Count(race, "RACE000E") == 1);
    EXPECT_GE(Count(race, "RACE047C"), 1) << "a ring long enough for its laps";
    for (const char* zone : { "RAMP", "PLANT" }) {
        bool found = false;
        for (const TriggerZone& z : race.zones) found |= !std::strncmp(z.name, zone, sizeof z.name);
        EXPECT_TRUE(found) << zone;
    }
    const LevelDesc river = frsw_Map(29);
    EXPECT_GE(river.columns, 59);
    EXPECT_GE(river.rows, 65);
    for (const char* m : { "RAFT1", "RAFT2" }) EXPECT_EQ(Count(river, m), 1) << m;
    const LevelDesc lake = frsw_Map(27);
    // Twelve of the marks pair a first digit from 0 to 2 with a second from 0 to 3, and WA and WB
    // join them. Each must be there exactly once, so a doubled mark fails as well as an absent
    // one.
    for (const char* m : { "W00", "W10", "W20", "W01", "W11", "W21", "W02", "W12", "W22", "W03", "W13", "W23", "WA", "WB" })
        EXPECT_EQ(Count(lake, m), 1) << m;
}

// The piranhas' waypoints lie under water, and every leaf stands within reach of the plant.
TEST(ForestSample, ThePondHasWetNodesAndThePlantItsLeaves)
{
    const LevelDesc bridge = frsw_Map(6);
    // The number is asserted first because the loop below would pass without checking anything if
    // the map had no waypoints.
    ASSERT_EQ(bridge.waypoints.size(), 4u);
    for (const Waypoint& w : bridge.waypoints) {
        // Waypoints are stored in steps of 64 units. Taking off 1024, half a cell, before dividing
        // by 2048 makes cell 0 run from 1024 to 3071: a stored 47 is 3008 and gives cell 0, a
        // stored 48 is 3072 and gives cell 1. A coordinate under 16 would give cell -1, so
        // waypoints must keep clear of that edge.
        const i32 cx = (w.x * 64 - 1024) >> 11, cz = (w.z * 64 - 1024) >> 11;
        // The grid keeps two words for each cell, row after row, and the second is wanted. With 66
        // columns, cell 3 of row 2 is at 2 * (2 * 66 + 3) + 1 = 271.
        const u32 word = bridge.grid[2 * (size_t(cz) * bridge.columns + size_t(cx)) + 1];
        // The top ten bits hold the mesh number and bits 4 to 9 the floor height, which the next
        // check wants at 0. A word of 0x00800000 passes both, and the low four bits are left out
        // of the test.
        EXPECT_EQ(word >> 22, 2u) << "the pond's mesh";
        EXPECT_EQ((word >> 4) & 63, 0u) << "its floor below the shore";
    }
    i32 plant[3] = {};
    // The plant's place must be known before the leaves are measured, hence two passes over the
    // same list: the leaves may come before the plant in it. The map's exact counts, one plant and
    // six leaves, are held by the first test.
    for (const CreaturePlacement& c : bridge.creatures)
        if (!std::strcmp(c.key, "FIO_BPLANT")) std::memcpy(plant, c.pos, sizeof plant);
    for (const CreaturePlacement& c : bridge.creatures)
        if (!std::strcmp(c.key, "FIO_BBLATT")) {
            // The distance is taken on the ground alone, as height plays no part, and is compared
            // squared to spare a root. A leaf 3000 by 4000 away gives 25000000, under the 26214400
            // of 5120 squared. The sum is made in 64 bits because offsets of some 50000 would
            // overflow 32.
            const i32 dx = c.pos[0] - plant[0], dz = c.pos[2] - plant[2];
            EXPECT_LE(i64(dx) * dx + i64(dz) * dz, 5120ll * 5120) << "within the leaf's reach";
        }
}

TEST(ForestSample, TheRulesHaveEveryRowAndAttack)
{
    // The rules go into global tables which the finders below search, so they have to be loaded
    // before the first lookup. The counts are set back to 0 at the end of the test so that later
    // tests do not find these rows.
    rgnt_LoadRules(rulw_RegionRules(frsw_Rules()));
    // The creature table ends with a row whose key is null, and that row stops the loop. A
    // creature added to the table without a rule in the sample data fails here under its own key.
    for (const CreatureType* row = frs_GetCreatureTable(); row->key; row++)
        EXPECT_NE(rul_FindCreature(row->key), nullptr) << row->key;
    // Every blow bites in full, the toad's too: a share of 0 would leave them unhurt.
    for (const char* key : { "F_EB_POISONER", "F_KOBOLD", "F_MANTIS", "F_KOBOLDCHEF" }) {
        const CreatureRule* r = rul_FindCreature(key);
        // The row is read on the next line, so a null must end the test here instead of being
        // noted and passed over.
        ASSERT_NE(r, nullptr) << key;
        for (u8 share : r->resist) EXPECT_EQ(share, 100) << key;
    }
    for (const char* a : { "W_KOBOLD", "W_GORGOR", "W_KOBOLD2", "W_SWAMPTHING", "W_MANTIS", "W_ASSEL", "W_DARKLING",
                           "W_JELLYFISH", "W_PIRANHIA", "W_FIOCORN" })
        EXPECT_NE(rul_FindAttack(a), nullptr) << a;
    gCreatureRuleCount = gAttackRuleCount = 0;
}

// The numbers have gaps: there is no 12 to 20 and no 23. A map added to this list must have an
// entry 0, be the goal of some exit unless it is exempted as 28 is, and load with all that the
// set-up test looks for.
const int kMaps[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 22, 24, 25, 26, 27, 28, 29 };

// The sizes the scripts' fixed points need, and the entries the travels use.
TEST(ForestSample, MapsHaveTheSizesAndEntriesTheScriptsCountOn)
{
    const struct {
        int map, columns, rows;
    } sizes[] = { { 1, 32, 29 }, { 4, 84, 43 }, { 5, 54, 55 }, { 7, 53, 34 }, { 8, 51, 68 }, { 28, 91, 52 } };
    // The sizes are lower bounds, so a map may grow freely. It must not shrink below them, since
    // points fixed in the scripts would then lie off the map.
    for (const auto& c : sizes) {
        const LevelDesc level = frsw_Map(c.map);
        EXPECT_GE(level.columns, c.columns) << c.map;
        EXPECT_GE(level.rows, c.rows) << c.map;
    }
    // These are the entries besides the general one; the last loop asks for entry 0 on every map
    // of the list. Map 1's entry 20 and map 7's entry 4 are also the ones through which the set-up
    // test comes in.
    const struct {
        int map;
        std::vector<int> entries;
    } entries[] = { { 1, { 20 } },  { 7, { 4, 7, 8 } }, { 8, { 0, 1, 2, 3, 5, 6, 9 } },
                    { 24, { 2 } },  { 25, { 2 } },     { 29, { 1, 2 } } };
    for (const auto& c : entries)
        for (int e : c.entries) EXPECT_NE(smpl_Entry(frsw_Map(c.map), e), nullptr) << c.map << " entry " << e;
    for (int map : kMaps) EXPECT_NE(smpl_Entry(frsw_Map(map), 0), nullptr) << map;
}

// Every exit leads to an entry that its map has, and each map is reached from another.
TEST(ForestSample, ExitsLeadToEntriesAndJoinEveryMap)
{
    std::vector<int> reached;
    for (int from : kMaps)
        for (const TriggerZone& z : frsw_Map(from).zones) {
            int region, map, entry, heading;
            // Only a name that yields all four numbers counts as an exit, and the other zones are
            // passed over. WJ_4_2_0_90 would give region 4, map 2, entry 0 and heading 90. The
            // heading is read to prove the name whole and is not checked further.
            if (std::sscanf(z.name, "WJ_%d_%d_%d_%d", &region, &map, &entry, &heading) != 4) continue;
            EXPECT_EQ(region, 4) << z.name;
            // The target must be known before its level is built on the next line, so an unknown
            // number ends the test here.
            ASSERT_NE(frsw_MapInfo(map), nullptr) << z.name;
            EXPECT_NE(smpl_Entry(frsw_Map(map), entry), nullptr) << from << " " << z.name;
            // Several exits may lead to the same map; the doubles do no harm, as the list is later
            // searched for one hit per map.
            reached.push_back(map);
        }
    for (int map : kMaps)
        if (map != 28) {   // the lake's raft alone takes the hero there
            EXPECT_NE(std::find(reached.begin(), reached.end(), map), reached.end()) << map;
        }
}

// The names the entry and the frame look for, each on its map: 1 shown, 2 hidden.
TEST(ForestSample, TheNamesTheScriptsLookForAreOnTheirMaps)
{
    const struct {
        int map;
        const char* name;
        int placed;
    } things[] = {
        { 1, "LISA", 1 },       { 4, "TOLLEMCHEN", 1 }, { 4, "GUARDIAN", 1 },   { 4, "GUARDIANARM", 1 },
        { 5, "RAGA", 1 },       { 5, "GWEN", 1 },       { 5, "KDOOR1", 1 },     { 5, "KDOOR2", 1 },
        { 6, "JAKHUL", 1 },     { 6, "STRINGS", 2 },    { 6, "HARPFAIRY1", 2 }, { 6, "HARPFAIRY2", 2 },
        { 6, "HARPFAIRY3", 2 }, { 7, "HELIANA", 1 },    { 7, "HORPACH", 1 },    { 7, "MERIVEN2", 2 },
        { 7, "IRWEN2", 2 },     { 7, "LEONA2", 2 },     { 7, "AMBER2", 2 },     { 8, "MERIVEN", 1 },
        { 8, "AMBER", 1 },      { 11, "LEONA", 1 },     { 24, "BASKET1", 2 },   { 24, "BASKET2", 2 },
        { 27, "S1", 1 },        { 27, "S4", 1 },        { 27, "RAFT", 1 },      { 29, "RAFT2", 1 },
        { 10, "LADYBUG GREEN", 1 }, { 10, "FAIRY RACEBUNNY", 1 },
    };
    // The state is compared exactly, so a thing that should wait hidden but stands shown fails,
    // and the reverse too. Changing how a thing starts on the map means changing its number here.
    for (const auto& t : things) EXPECT_EQ(smpl_Placed(frsw_Map(t.map), t.name), t.placed) << t.map << " " << t.name;
    const struct {
        int map;
        const char* name;
    } zones[] = { { 4, "W_GUARDIAN" },    { 5, "BD_KOBOLDDOOR" }, { 5, "E_KOBOLDDOOR" }, { 6, "E_MANTIS" },
                  { 6, "WD_TRAP" },       { 6, "W_MANTISCOUNT" }, { 25, "SNOW" },        { 27, "_TARGET" },
                  { 27, "E_S1" },         { 27, "E_S4" },         { 28, "W_SAVEHINT" },  { 28, "W_QUACK1" },
                  { 28, "W_QUACK2" },     { 29, "WD_TRAP" },      { 29, "_ENEMYCOUNT" }, { 29, "_ENEMYCOUNT2" } };
    // Zones and patches are separate lists of the level and have a finder each. Map 27 shows why
    // both are asked: its zone is _TARGET, while its patch is TARGET.
    for (const auto& z : zones) EXPECT_TRUE(smpl_HasZone(frsw_Map(z.map), z.name)) << z.map << " " << z.name;
    const struct {
        int map;
        const char* name;
    } patches[] = { { 6, "BOMBGROUND1" }, { 4, "BOMBGROUND2" }, { 3, "BOMBGROUND3" }, { 6, "MANTISSILK" }, { 27, "TARGET" } };
    for (const auto& p : patches) EXPECT_TRUE(smpl_HasPatch(frsw_Map(p.map), p.name)) << p.map << " " << p.name;
}


// What the zones, the item uses and the story scenes name, each on its map: the zones, the people
// and things (1 shown, 2 hidden till a scene shows them), so no scene finds nothing.
TEST(ForestSample, TheScenesAndZonesFindTheirNamesOnTheirMaps)
{
    const struct {
        int map;
        const char* name;
        int placed;
    } things[] = {
        { 3, "HEART A", 2 },        { 4, "HEART B", 2 },          { 6, "HEART C", 2 },
        { 7, "CORVINE", 1 },        { 7, "LONICERA", 1 },         { 28, "BEEBASKET", 1 },
        { 28, "FAIRY PRINCESS", 1 }, { 28, "FAIRY 1", 1 },         { 28, "FAIRY 4", 1 },
        { 28, "FFOREST SHACH 1", 1 }, { 28, "FFOREST SHACH 2", 1 }, { 29, "ASFAIRY1", 2 },
        { 29, "ASFAIRY2", 2 },      { 29, "ASFAIRY3", 2 },        { 29, "RAFT", 2 },
        { 29, "ENT", 1 },           { 27, "S2", 1 },              { 27, "S3", 1 },
    };
    for (const auto& t : things) EXPECT_EQ(smpl_Placed(frsw_Map(t.map), t.name), t.placed) << t.map << " " << t.name;
    // The names are passed on exactly as written here. One of map 7's ends in a space and another
    // holds a # sign, and these belong to the name, so tidying them would make the lookup ask for
    // something else.
    const struct {
        int map;
        std::vector<const char*> zones;
    } zones[] = {
        { 1, { "E_OUTSIDE" } },
        { 2, { "_FLOWER", "E_OUTSIDE", "E_NOBELL" } },
        { 3, { "BDX_BOMBGROUND3" } },
        { 4, { "BDX_BOMBGROUND2" } },
        { 5, { "WD_KOBOLDCHEF" } },
        { 6, { "W_BRIDGETROLL", "BDX_BOMBGROUND1", "E_HARP" } },
        { 7, { "_HELIANA", "ET_BOOK_HORPACH02", "ET_BOOK_HORPACH03", "E_ZAUBERMASCHINE ", "EDS_Q_ZAHNRAD#C_LEER" } },
        { 8, { "E_TROETE1", "E_TROETE2", "E_TROETE3" } },
        { 9, { "E_OUTSIDE" } },
        { 11, { "E_OUTSIDE2" } },
        { 24, { "E_VILLAGE", "E_BASKET1", "E_BASKET2", "E_BASKET3" } },
        { 25, { "E_VILLAGE" } },
        { 27, { "E_S2", "E_S3", "W_RESPAWNPOINT", "W_TRIGGERON" } },
        { 29, { "_ANTIDOTE", "E_TOWN", "E_SUMMER", "E_ENT", "W_ENT", "W_RAFT1", "W_RAFT2" } },
    };
    for (const auto& m : zones)
        for (const char* z : m.zones) EXPECT_TRUE(smpl_HasZone(frsw_Map(m.map), z)) << m.map << " " << z;
    // The books' texts the examine zones show, and the menu's line of each thing the route hands over.
    const DlgEntries texts = frsw_Texts("ENG");
    // A plain search through the entries by key. The items below are looked up with a prefix, so
    // Q_WAND asks for INVDESC_Q_WAND.
    auto has = [&](const std::string& key) {
        return std::any_of(texts.begin(), texts.end(), [&](const auto& e) { return e.first == key; });
    };
    for (const char* key : { "BOOK_HORPACH02", "BOOK_HORPACH03" }) EXPECT_TRUE(has(key)) << key;
    for (const char* item : { "Q_WAND", "Q_HONEY", "Q_ZAHNRAD", "Q_POPPA", "Q_RAYGLASS_E", "Q_RAYGLASS_F", "Q_ANTIDOTE_B",
                              "Q_ANTIDOTE_M", "WP_BOW_BROAD", "DEF_CHAINMAIL" })
        EXPECT_TRUE(has(std::string("INVDESC_") + item)) << item;
}

// Every map sets itself up on entry with the shows' models, sprites and sounds in its files; the
// hall and the inn set the hero's cell on their map screens.
TEST_F(ForestLoadTest, EveryMapSetsItselfUpWithTheShowsPicturesAndSounds)
{
    // The map screens must be written before the first map is entered, because the checks for maps
    // 7 and 8 expect gMapScreen to be set by the load.
    WriteMapScreens();
    for (int map : kMaps) {
        Enter(map, map == 1 ? 20 : map == 7 ? 4 : 0);
        // An assertion that fails inside Enter leaves only Enter, not the test. Without this check
        // the loop would go on to examine a map that did not load.
        if (HasFatalFailure()) return;
        EXPECT_EQ(gRegionItemUses, gForestItemUses) << map;
        // A name that does not exist is looked up on purpose, and its result serves as the mark of
        // failure. This holds whatever the finder gives back for an unknown model, where a
        // comparison with null might prove nothing.
        for (const char* model : { "PLASMA_YELLOW", "PLASMA_GREEN" })
            EXPECT_NE(ren_FindModel(model), ren_FindModel("NO SUCH MODEL")) << map << " " << model;
        for (const char* sprite : { "FX_CLAWSTRING", "LIGHTNING_BLUE", "LIGHTNING_RED", "LIGHTNING_GREEN",
                                    "FX_WATER_RIPPLE", "PARTICLE_BLOB", "DUSTSTAR_BLUE" })
            EXPECT_NE(anm_FindSprite(sprite), nullptr) << map << " " << sprite;
        for (const char* sound : { "BEAMLOOP", "ZAP", "BURST", "BEAM", "SHIELDLOOP", "SPARKLE", "HARP", "SHRINK" })
            EXPECT_GE(snd_FindSound(sound), 0) << map << " " << sound;
        if (map == 5) {
            EXPECT_NE(gForestCage, nullptr) << "Gwen's cage";
        }
        static const struct {
            int map;
            const char* name;
        } kSpawned[] = { { 1, "LISA" },      { 4, "TOLLEMCHEN" }, { 4, "GUARDIAN" },   { 4, "GUARDIANARM" },
                         { 5, "RAGA" },      { 5, "GWEN" },       { 5, "KDOOR1" },     { 5, "KDOOR2" },
                         { 6, "JAKHUL" },    { 6, "STRINGS" },    { 6, "HARPFAIRY1" }, { 7, "HELIANA" },
                         { 7, "HORPACH" },   { 7, "MERIVEN2" },   { 8, "MERIVEN" },    { 8, "AMBER" },
                         { 11, "LEONA" },    { 24, "BASKET1" },   { 27, "S1" },        { 27, "RAFT" },
                         { 29, "RAFT2" } };
        // The table covers all maps, so each pass picks the rows of its own. Things placed hidden,
        // such as STRINGS and MERIVEN2, must be found as well, since this asks whether they exist
        // and not whether they show.
        for (const auto& k : kSpawned)
            if (k.map == map) {
                EXPECT_NE(obj_FindByName(k.name, 0), nullptr) << map << " " << k.name;
            }
        if (map == 7) {
            ASSERT_NE(gMapScreen, nullptr) << "the hall's map screen";
            // The cell is packed as two signed bytes, the low one first. For -6 and 24 the low
            // half of the word is 0x18FA: 0xFA read as a signed byte is -6, and 0x18 is 24.
            // Without the i8 cast the first would read as 250.
            EXPECT_EQ(i8(gMapScreen->placement & 0xFF), -6);
            EXPECT_EQ(i8(gMapScreen->placement >> 8 & 0xFF), 24);
        }
        if (map == 8) {
            ASSERT_NE(gMapScreen, nullptr) << "the inn's map screen";
        }
    }
    EXPECT_NE(dlg_FindText("ODRICK_MAZECLEARED"), nullptr);
    EXPECT_NE(dlg_FindText("QH_STARTFOREST"), nullptr);
}

// On the bridge the mantis by the silk keeps its zone full; once it is gone the silk falls.
TEST_F(ForestLoadTest, TheMantisSilkFallsOnceItsMantisIsGone)
{
    Enter(6);
    if (HasFatalFailure()) return;
    // Thirty frames run with the objects updated before the region, so that frs_Update sees where
    // they now stand. The silk has to hold through all of them while its mantis lives.
    for (int f = 0; f < 30; f++) {
        obj_UpdateAll();
        frs_Update();
    }
    EXPECT_GT(trg_CountObjectsInZone("W_MANTISCOUNT", otm_KNOCKALL | otm_CREATURE), 0);
    EXPECT_FALSE(gForestState.flags & frf_SILK_FALLEN);
    EXPECT_TRUE(smpl_HasPatch(frsw_Map(6), "MANTISSILK"));
    // The map has two mantises, and the one by the silk is told apart by its x beyond 60000. Free
    // slots of the pool have no kind and are skipped. If the mantises are moved on the map, this
    // bound has to follow.
    for (GameObject& o : gObjectPool)
        if (o.kind && o.behave == frs_UpdateMantis && o.pos[0] > 60000) o.flagsA |= ofa_REMOVED;
    obj_UpdateAll();
    // The zone is counted before frs_Update runs, which shows that the emptied zone comes first
    // and the silk's flag is raised by the region's next frame.
    EXPECT_EQ(trg_CountObjectsInZone("W_MANTISCOUNT", otm_KNOCKALL | otm_CREATURE), 0);
    frs_Update();
    EXPECT_TRUE(gForestState.flags & frf_SILK_FALLEN);
}

// A save on the fairy town after two bees were caught and a car ridden, loaded: the block comes back
// as it was saved, those bees stay hidden and the car stands within 512 of where it was.
TEST_F(ForestLoadTest, TheBlockSurvivesASaveAndALoad)
{
    Enter(2);
    if (HasFatalFailure()) return;
    // Marking the bees removed is how the test catches them. It must come before
    // app_FillGameState, which gathers the state of the live objects into the block.
    for (const char* bee : { "BEE2", "BEE4" }) obj_FindByName(bee, 0)->flagsA |= ofa_REMOVED;
    GameObject* car = obj_FindByName("CABLE2", 0);
    ASSERT_NE(car, nullptr);
    car->pos[2] += 20000;
    const i32 at = car->pos[2];
    gForestState.horpach = 3;
    ASSERT_EQ(app_FillGameState(), 1);
    u8 saved[256];
    std::memcpy(saved, &gForestState, 256);
    // These two bytes belong to the two bees removed above. They are checked in the copy, so they
    // show what the filling wrote before anything was loaded.
    EXPECT_EQ(saved[239], 1);
    EXPECT_EQ(saved[241], 1);
    // The block is wiped between saving and loading. Otherwise the comparison below would pass on
    // bytes that had never left memory.
    frs_ResetState();
    app_ApplyGameState();
    int frames = 0;
    while (frames < 3 && !app_ChangeMap()) frames++;
    gGameMode &= ~mode_RESTORE;
    EXPECT_EQ(gMapNumber, 2);
    EXPECT_EQ(std::memcmp(&gForestState, saved, 256), 0);
    for (const char* bee : { "BEE2", "BEE4" }) {
        // A caught bee may be absent from the map or present but hidden; either keeps it out of
        // the hero's sight. The three others must exist and show, so a load that hid every bee
        // would fail.
        GameObject* b = obj_FindByName(bee, 0);
        EXPECT_TRUE(!b || (b->flagsA & ofa_HIDDEN)) << bee;
    }
    for (const char* bee : { "BEE1", "BEE3", "BEE5" }) {
        GameObject* b = obj_FindByName(bee, 0);
        ASSERT_NE(b, nullptr) << bee;
        EXPECT_FALSE(b->flagsA & ofa_HIDDEN) << bee;
    }
    // The load builds the map's objects again, so the car is looked up anew and the old pointer is
    // not used. A car back at its placed position would be 20000 away from the saved one, far
    // outside the 512 allowed.
    car = obj_FindByName("CABLE2", 0);
    ASSERT_NE(car, nullptr);
    EXPECT_LE(std::abs(car->pos[2] - at), 512);
}

TEST_F(ForestLoadTest, EachMapLoadsWithItsFiguresModelsAndSounds)
{
    for (int map : { 2, 4, 6, 8, 10, 27, 29 }) {
        Enter(map);
        if (HasFatalFailure()) return;
        EXPECT_EQ(gLevelMapColumns, frsw_MapInfo(map)->columns) << map;
        for (const char* set :
             { "KOBOLD", "GORGOR", "MANTIS", "PIRANHIA", "LEAF", "KOBOLD2_MISSILE", "SWAMPTHING_MISSILE" })
            EXPECT_GE(anm_FindSet(set), 0) << map << " " << set;
        // The lookup has two stages, the set by name and then the animation within it. A negative
        // number means not found in both, which is why these checks ask for 0 or more and not for
        // a pointer.
        EXPECT_GE(anm_FindAnim(anm_FindSet("LEAF"), "BUCHE"), 0) << map;
        EXPECT_GE(anm_FindAnim(anm_FindSet("LEAF"), "LEAF"), 0)
            << map << ": the corn's leaves in the set every region has";
        EXPECT_NE(anm_FindSprite("DUSTSTAR_BLUE"), nullptr) << map;
        for (const char* sound : { "FIO_BPLANT_ATTACK", "MAGIC", "WHEEL", "LEAVES1", "SWITCH", "KOBOLD_ATTACK" })
            EXPECT_GE(snd_FindSound(sound), 0) << map << " " << sound;
        EXPECT_GE(ren_FindAnim(ren_FindAnimSet("BPLANT"), "BPLANT_ATTACK"), 0) << map;
    }
    Enter(4);
    GameObject* face = obj_FindByName("GUARDIAN", 0);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->behave, frs_UpdateGuardFace);
    EXPECT_NE(obj_FindByName("GUARDIANARM", 0), nullptr);
    Enter(8);
    for (const char* name : { "BANDIT1", "BANDIT2", "BANDIT3" }) {
        GameObject* w = obj_FindByName(name, 0);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->behave, frs_UpdateBandit) << name;
    }
}

// On the race map with the race started: the bugs and the slug drive off the start line, the
// ladybugs show the hero's place and lap; on map 2 an arrow at a bell calls its cable car; the rafts
// float on their water.
TEST_F(ForestLoadTest, TheRacersDriveTheBellCallsItsCarAndTheRaftsFloat)
{
    Enter(10);
    if (HasFatalFailure()) return;
    GameObject* bug = obj_FindByName("F_BUGA", 0);
    GameObject* slug = obj_FindByName("F_SLUG", 0);
    GameObject* red = obj_FindByName("LADYBUG RED", 0);
    ASSERT_TRUE(bug && slug && red);
    EXPECT_EQ(bug->behave, frs_UpdateRaceBug);
    const i32 start[2] = { bug->pos[0], slug->pos[0] };
    // Five frames run before the start, long enough for the ladybug to have made its sign, which
    // hangs on it as a separate object. The racers' places were taken before this, so any creeping
    // while parked would count towards their distance.
    for (int f = 0; f < 5; f++) obj_UpdateAll();
    ASSERT_NE(red->area.npc.item, nullptr) << "its sign";
    EXPECT_EQ(red->area.npc.item->visual.sprite.anim.set, anm_FindSet("POS"));
    EXPECT_FALSE(red->area.npc.item->flagsA & ofa_NODRAW) << "parked, the sign shows place 1";
    frs_SetRaceRunning(1);
    for (int f = 0; f < 90; f++) obj_UpdateAll();
    EXPECT_EQ(gRaceCheckpointCount, 48);
    EXPECT_GT(bug->speed, 0);
    // Only x is measured, and its size without the sign, so the direction does not matter. The bug
    // must pass 2048 units, one cell, within the 90 frames; the slower slug needs half of that.
    EXPECT_GT(std::abs(bug->pos[0] - start[0]), 2048) << "the bug drove";
    EXPECT_GT(std::abs(slug->pos[0] - start[1]), 1024) << "the slug crept";
    // The race state is global and would outlive the map, so it is put back before the next one is
    // entered.
    frs_ResetRace();

    Enter(2);
    GameObject* car = obj_FindByName("CABLE1", 0);
    GameObject* bell = obj_FindByName("BELLCABLE1", 0);
    ASSERT_TRUE(car && bell);
    EXPECT_EQ(frs_CableCar(car)->state, 2);
    // No bow is shot: an object with the arrow's name and type bits is made by hand and entered as
    // the bell's contact.
    GameObject* arrow = obj_Create(okd_LOGIC);
    arrow->name = "BOW_ARROW";
    arrow->typeMask = 0x1000;
    bell->flagsA |= ofa_TOUCHING;
    // This one line does two things: it makes slot 0 the bell's first contact and puts the arrow
    // there. The bell's own update is then called directly, so no other object's frame comes
    // between the contact and the answer.
    gContactTable[bell->firstContact = 0].other = arrow;
    frs_UpdateBell(bell);
    EXPECT_EQ(frs_CableCar(car)->state, 0) << "called from A to the bell's end";
    EXPECT_GE(snd_FindSound("BELL"), 0);

    Enter(27);
    GameObject* raft = obj_FindByName("RAFT", 0);
    ASSERT_NE(raft, nullptr);
    EXPECT_EQ(raft->behave, frs_UpdateRaft);
    for (int f = 0; f < 40; f++) obj_UpdateAll();   // past the freeze of the map's start
    // The marker for no water is ruled out first, because the height check would be meaningless
    // against it. The raft then rides a fixed 204 above the surface: water at 1000 would put it at
    // 1204.
    EXPECT_NE(raft->water, NO_WATER);
    EXPECT_EQ(raft->pos[1], raft->water + 204) << "it floats on the lake";
    Enter(29);
    GameObject* raft2 = obj_FindByName("RAFT2", 0);
    ASSERT_NE(raft2, nullptr);
    EXPECT_EQ(raft2->behave, frs_UpdateRaft2);
    GameObject* hidden = obj_FindByName("RAFT", 0);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->flagsA & ofa_HIDDEN);
}

// On the bridge with the hero at the entry: the fighters come and strike, a piranha leaps ashore,
// the plant throws its corn, and the leaves it bursts into show as leaves.
TEST_F(ForestLoadTest, OnTheBridgeTheFightersStrikeThePiranhasLeapAndThePlantThrows)
{
    Enter(6);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    // Each event may last only a few frames, so the flags are raised when it is seen and never
    // lowered within the 900 frames. The last one works the other way: a single sprite without its
    // animation in any frame fails the test.
    bool attacked = false, leapt = false, corn = false, lost = false;
    for (int f = 0; f < 900; f++) {
        obj_UpdateAll();
        ai_Update();
        for (GameObject& o : gObjectPool) {
            if (!o.kind || (o.flagsA & ofa_REMOVED)) continue;
            // The mode is read only after the behaviour has shown the object to be a piranha, as
            // other objects of the pool may keep something else in that place.
            if (o.behave == frs_UpdatePiranha && frs_Creature(&o)->mode == 2) leapt = true;
            if (o.behave == frs_UpdatePlantCorn) corn = true;
            if (o.kind == okd_SPRITE && o.visual.sprite.anim.anim < 0) lost = true;
            // The object's attack is tested for null first. Otherwise an object without an attack
            // would equal a rule that was not found, null against null, and pass as a blow.
            if (o.attack && (o.typeMask & otm_HARMFUL) && o.attack == rul_FindAttack("W_KOBOLD")) attacked = true;
        }
    }
    EXPECT_TRUE(attacked) << "the kobold struck";
    EXPECT_TRUE(leapt) << "a piranha leapt";
    EXPECT_TRUE(corn) << "the plant threw its corn";
    EXPECT_FALSE(lost) << "every figure, leaf and log finds its animation";
}

// Every speaker stands on the map that names it and answers, at its first stage, with texts the
// forest's file holds.
TEST_F(ForestLoadTest, EverySpeakerStandsOnItsMapAndAnswersFromTheTextFile)
{
    static const struct {
        int map;
        std::vector<const char*> names;
    } kSpeakers[] = {
        { 1, { "MERINA", "LISA", "PRIONA", "YENIE", "SHAIDAR", "ARUNA", "TASHA", "GUARD1" } },
        { 2, { "APYDIA", "FAIRY01", "FAIRY02", "FAIRY03", "FAIRY04", "FAIRY05", "FAIRY06", "FAIRY07", "FAIRY08",
               "FAIRY09", "GUARD2" } },
        { 3, { "MYRKA" } },
        { 4, { "TELI", "FENDIA", "ELEBETH", "TOLLEMCHEN" } },
        { 5, { "GWEN" } },
        { 7, { "HELIANA", "CORVINE", "HORPACH", "LONICERA", "MERIVEN2", "AMBER2", "IRWEN2", "LEONA2" } },
        { 8, { "AMBER", "FIONA", "MERIVEN", "STATIST02", "STATIST01" } },
        { 9, { "IRWEN" } },
        { 11, { "LEONA" } },
        { 21, { "FAIRY5" } },
        { 22, { "SINIVER" } },
        { 24, { "DUNA", "CORINA" } },
        { 29, { "SARINA" } },
    };
    int speakers = 0;
    for (const auto& m : kSpeakers) {
        Enter(m.map);
        if (HasFatalFailure()) return;
        for (const char* name : m.names) {
            EXPECT_NE(obj_FindByName(name, 0), nullptr) << m.map << " " << name;
            // The script is emptied before each talk, so the keys read afterwards come from this
            // speaker alone and not from the one before.
            scr_Init();
            frs_HandleTalk(name);
            const std::vector<std::string> keys = tst_QueuedKeys();
            EXPECT_FALSE(keys.empty() && std::strcmp(name, "MERIVEN2") != 0) << name;   // she waits for stage 2
            for (const std::string& key : keys) EXPECT_NE(dlg_FindText(key.c_str()), nullptr) << name << " " << key;
            speakers++;
        }
    }
    // The total guards the table itself: 8, 11, 1, 4, 1, 8, 5, 1, 1, 1, 1, 2 and 1 speakers over
    // the thirteen maps make 45. Adding a speaker means raising it.
    EXPECT_EQ(speakers, 45);
}

// Every follow-up key of a question is a text of the file, and every item a later talk expects is
// handed over by the markup at the head of a text.
TEST(ForestSample, TheTalkTextsHoldTheirFollowUpsAndGifts)
{
    const DlgEntries texts = frsw_Texts("ENG");
    // Keys are plain characters while follow-ups are cut from 16-bit text, so each key is widened
    // character by character before comparing.
    auto has = [&](const std::u16string& key) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const auto& e) { return std::u16string(e.first.begin(), e.first.end()) == key; });
    };
    for (const auto& [key, text] : texts) {
        const size_t at = text.find(u'@');
        if (at == std::u16string::npos) continue;
        // Everything after the first @ is a list of keys parted by spaces. From "Well?@A_YES A_NO"
        // the loop takes A_YES, then A_NO, and stops as no space is left. Two spaces in a row give
        // an empty key, which is allowed.
        std::u16string rest = text.substr(at + 1);
        while (!rest.empty()) {
            const size_t space = rest.find(u' ');
            const std::u16string follow = rest.substr(0, space);
            EXPECT_TRUE(follow.empty() || has(follow)) << key;
            if (space == std::u16string::npos) break;
            rest = rest.substr(space + 1);
        }
    }
    // Counts the questions in a row by following the first answer of each. It ends at a key the
    // file lacks or at a text without @, so a chain must not lead back to one of its own keys. An
    // unknown first key gives 0.
    auto questions = [&](const char* first) {
        int n = 0;
        std::string key = first;
        for (;;) {
            auto e = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.first == key; });
            if (e == texts.end()) break;
            const size_t at = e->second.find(u'@');
            if (at == std::u16string::npos) break;
            n++;
            // The key lies between the @ and the next space: with the @ at 5 and the space at 12
            // it is the six characters from 6. If no space follows, the length comes out huge and
            // substr cuts it at the end of the text.
            const std::u16string next = e->second.substr(at + 1, e->second.find(u' ', at) - at - 1);
            key = std::string(next.begin(), next.end());
        }
        return n;
    };
    EXPECT_EQ(questions("JECK_RIDDLE1A"), 3);
    EXPECT_EQ(questions("JECK_RIDDLE2A"), 4);
    for (const char* key : { "LISA_1TALK", "!FIONA_1TALK", "FIONA_CHANGEDMIND" }) EXPECT_EQ(questions(key), 1) << key;
    for (const char* item : { "Q_TICKET", "Q_FAIRYGOLD", "Q_FLOWER_SP", "Q_FLOWER_AU", "Q_FLOWER_SU", "Q_ANTIDOTE_B",
                              "Q_POPPA", "Q_RAYGLASS_E", "Q_SHRINKPOTION" }) {
        // The space after the 1 is part of what is sought, so a gift of 10 does not pass for a
        // gift of one.
        const std::string mark = std::string("$") + item + " 1 ";
        const std::u16string want(mark.begin(), mark.end());
        bool given = false;
        for (const auto& e : texts) {
            size_t p = 0;   // the marks at the head of the text, one after another
            while (p < e.second.size() && e.second[p] == u'$') {
                // The inner search finds the space after the item, the outer one the space after
                // the number. In "$Q_TICKET 1 Hello" they are at 9 and 11, so the next look is at
                // 12, where the H ends the marks. A mark further inside a text is therefore not
                // counted as a gift.
                const size_t end = e.second.find(u' ', e.second.find(u' ', p) + 1);
                given |= e.second.compare(p, want.size(), want) == 0;
                p = end == std::u16string::npos ? e.second.size() : end + 1;
            }
        }
        EXPECT_TRUE(given) << item;
    }
}

}   // namespace
