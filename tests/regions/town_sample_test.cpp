// The sample town's levels hold what the town's scripts name: zones, people, doors and items on
// the maps the scripts act on, hidden where a scene shows them, and entry points for every travel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/levelblob.h"
#include "tools/town_writer.h"
#include "world/ai.h"

#include "tests/regions/sample_level.h"

namespace {

// The levels are built on the first call and kept in a function-local static, so later calls
// return the same vector and references into it stay valid for the whole run.
const std::vector<TownLevel>& Levels()
{
    static const std::vector<TownLevel> levels = townw_Levels();
    return levels;
}

// Finds a level by its member name. An unknown name records a failure but does not stop the test;
// the caller gets an empty level, so its own checks fail too instead of reading through a null
// pointer.
const LevelDesc& Level(const char* member)
{
    for (const TownLevel& t : Levels())
        if (t.member == member) return t.level;
    // Static because it is returned by reference and must outlive the call.
    static const LevelDesc none;
    ADD_FAILURE() << member << " missing";
    return none;
}

// The placement of that name: 1 shown, 2 hidden, 0 none; in `group` (-1 any).
int Placed(const LevelDesc& level, const char* name, int group = -1)
{
    // Compares at most 32 bytes from the start of priv, so a name filling all 32 needs no
    // terminator. A negative group skips the group test, while group 0 is a real group and has to
    // match.
    auto named = [&](const u8* priv, u32 flags, u8 g) {
        if (std::strncmp(reinterpret_cast<const char*>(priv), name, 32) || (group >= 0 && g != group)) return 0;
        return (flags & plc_HIDDEN) ? 2 : 1;
    };
    // Creatures are searched before objects and the first match decides, so a name placed both
    // shown and hidden in one level reports whichever placement comes first.
    for (const CreaturePlacement& c : level.creatures)
        if (int n = named(c.priv, c.flags, c.group)) return n;
    for (const ObjectPlacement& o : level.objects)
        if (int n = named(o.priv, o.flags, o.group)) return n;
    return 0;
}

const ObjectPlacement* FindEntry(const LevelDesc& level, int index)
{
    // The kind is masked out first because flags also carries plc_HIDDEN. The result points into
    // the level's own list, and the first entry with the index wins.
    for (const ObjectPlacement& o : level.objects)
        if ((o.flags & plc_KIND) == pkd_ENTRY && o.params[0] == index) return &o;
    return nullptr;
}

bool HasEntry(const LevelDesc& level, int index) { return FindEntry(level, index) != nullptr; }

TEST(TownSample, TheSquareHoldsEveryZoneTheScriptsName)
{
    const LevelDesc& square = Level("DREAMER");
    for (const char* zone :
         { "E_LIBRARYENTER", "E_SCHOOLENTER",   "E_MOTHERENTER", "E_DANNYENTER", "E_HAUS2ENTER", "E_VINEGROWERENTER",
           "E_HAUS3ENTER",   "E_UNCLEENTER",    "E_BACKDOOR",    "E_CLOCK",      "E_SHADOWFERN", "E_CHEAT1",
           "E_CHEAT2",       "E_CHEAT3",        "E_CHEAT4",      "W_TUTORIAL",   "W_MESSENGER1", "W_MESSENGER2",
           "W_MESSENGER3",   "WD_TDOOR",        "WD_TCLOCK",     "WD_THIT",      "WD_TDRAG",     "WD_TLIFT",
           "_HILIGHTDOOR",   "_HILIGHTCABINET", "_HILIGHTCLOCK", "_HILIGHTHIT",  "_HILIGHTDRAG", "_HILIGHTLIFT",
           "_RATS",          "ET_GUARD3SLEEP" })
        EXPECT_TRUE(smpl_HasZone(square, zone)) << zone;
    // The exits of the houses and the scripts' travels come back to these.
    for (int entry : { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }) EXPECT_TRUE(HasEntry(square, entry)) << entry;
}

TEST(TownSample, ThePeopleStandWhereTheirScenesAndTalksLookForThem)
{
    const LevelDesc& square = Level("DREAMER");
    struct Case {
        const char* name;
        int group, placed;   // 1 day, 2 night; 1 shown, 2 hidden
    };
    // Each row is name, group and expected placement. DREAMER_GUARD3 with 2, 1 must be shown at
    // night, while DREAMER_GUARDSLEEP with 2, 2 must be there but hidden. The rows with group 0
    // demand that exact group, not any group.
    const Case cases[] = {
        { "DREAMER_MESSENGER", 1, 2 },
        { "ASMAN1", 1, 2 },
        { "ASWOMAN1", 1, 2 },
        { "ASWOMAN2", 1, 2 },
        { "ASCHILD1", 1, 2 },
        { "ASCOUNCILLOR", 1, 2 },
        { "DREAMER_FIRNA_NIGHT", 2, 1 },
        { "DREAMER_SARIS_NIGHT", 2, 1 },
        { "DREAMER_AMOUR_NIGHT", 2, 1 },
        { "DREAMER_GUARD3", 2, 1 },
        { "DREAMER_GUARDSLEEP", 2, 2 },
        { "AS_FIRNA", 2, 2 },
        { "MOTHERNOTE", 2, 2 },
        { "UNCLENOTE", 1, 1 },
        { "KEY_SILVER", 1, 1 },
        { "DREAMER_BELLBOY", 1, 1 },
        { "DREAMER_GUARD1", 1, 1 },
        { "DREAMER_GUARD2", 1, 1 },
        { "VINEGROWERDOOR1", 0, 1 },
        { "DREAMER_VESNEGGS", 0, 1 },
    };
    for (const Case& c : cases) EXPECT_EQ(Placed(square, c.name, c.group), c.placed) << c.name;
    // Everyone the talk rules name by day stands on the square or in a house.
    for (const char* name :
         { "DREAMER_DANNY",      "DREAMER_LISTACH",  "DREAMER_SENGARN", "DREAMER_KLARISA",     "DREAMER_LARISA",
           "DREAMER_MONK1",      "DREAMER_MONK2",    "DREAMER_HERNT",   "DREAMER_SALIK",       "DREAMER_LIBARIUS",
           "DREAMER_SANDEM",     "DREAMER_SARIS",    "DREAMER_FIRNA",   "DREAMER_OLDMAN",      "DREAMER_LINTON",
           "DREAMER_BACHUS",     "DREAMER_DRUNKEN",  "DREAMER_ENCENDE", "DREAMER_AMOUR",       "DREAMER_SABRINA",
           "DREAMER_SYRANDORON", "DREAMER_GLACNORE", "DREAMER_TALISSA", "DREAMER_LODGEMASTER", "DREAMER_ANSGAR" }) {
        // Counts the levels that show the person. Zero means missing or hidden, and two means the
        // same person stands in two levels; a second placement within one level does not raise the
        // count.
        int found = 0;
        for (const char* member : { "DREAMER", "DREAMER_HAUS2", "DREAMER_HAUS3", "DREAMER_MUTTER", "DREAMER_SCHULE",
                                    "DREAMER_WEIN", "DREAMER_GASTHAUS", "DREAMER_BIBLIOTHEK", "DREAMER_DOEDEL" })
            found += Placed(Level(member), name) == 1;
        EXPECT_EQ(found, 1) << name;
    }
}

TEST(TownSample, TheHousesHoldTheirExitsAndTheMothersHouseTheOpening)
{
    const LevelDesc& mother = Level("DREAMER_MUTTER");
    for (const char* zone : { "WD_DAU", "WD_TTALK", "WJ_1_1_8_180" }) EXPECT_TRUE(smpl_HasZone(mother, zone)) << zone;
    EXPECT_TRUE(HasEntry(mother, 0) && HasEntry(mother, 1));
    EXPECT_TRUE(smpl_HasZone(Level("DREAMER_HAUS1"), "E_HAUS1EXIT"));
    EXPECT_TRUE(smpl_HasZone(Level("DREAMER_SCHULE"), "E_COUNCILEXIT"));
    EXPECT_TRUE(smpl_HasZone(Level("DREAMER_GASTHAUS"), "E_INNEXIT"));
    const LevelDesc& library = Level("DREAMER_BIBLIOTHEK");
    for (const char* zone : { "E_LIBRARYDOOR1", "E_BOOK_LAW", "E_BOOK_RACES" })
        EXPECT_TRUE(smpl_HasZone(library, zone)) << zone;
    // No group is given, so the door may be in any group, but it has to be shown.
    EXPECT_EQ(Placed(library, "LIBRARYDOOR1"), 1);
    for (const char* member :
         { "DREAMER_HAUS2", "DREAMER_HAUS3", "DREAMER_SCHULE", "DREAMER_WEIN", "DREAMER_BIBLIOTHEK", "DREAMER_DOEDEL" })
        EXPECT_TRUE(HasEntry(Level(member), 0)) << member;
}

// Every house's way out onto the square lands the hero at its entry point facing away from the
// door he came out of (the nearest door zone), not back into the house.
TEST(TownSample, EveryHouseExitLandsTheHeroFacingAwayFromItsDoor)
{
    const LevelDesc& square = Level("DREAMER");
    // Counts the exits really checked, so that the test cannot pass merely because the loop
    // recognised none.
    int exits = 0;
    for (const TownLevel& t : Levels())
        for (const TriggerZone& z : t.level.zones) {
            // An entry of -1 marks a zone not yet recognised as an exit. The yaw is read only to
            // make the pattern demand its second number; its value is not used.
            int entry = -1, yaw;
            // The exits the town's script travels by, with the entry each lands at.
            const struct {
                const char* zone;
                int entry;
            } scripted[] = { { "E_UNCLEEXIT", 4 }, { "E_INNEXIT", 6 }, { "E_COUNCILEXIT", 2 } };
            // A scripted name sets the entry here, and the parse below is then skipped. Otherwise
            // the name must yield both numbers: WJ_1_1_8_180 gives entry 8, while a name with only
            // one of them is passed over.
            for (const auto& x : scripted)
                if (!std::strcmp(z.name, x.zone)) entry = x.entry;
            // The square itself, and the sample house, whose door stands apart from the square's houses.
            if (t.member == "DREAMER" || t.member == "DREAMER_HAUS1" ||
                (entry < 0 && std::sscanf(z.name, "WJ_1_1_%d_%d", &entry, &yaw) != 2))
                continue;
            exits++;
            // The entry is looked up in the square, where the hero arrives, not in the house he
            // leaves.
            const ObjectPlacement* e = FindEntry(square, entry);
            ASSERT_NE(e, nullptr) << z.name;
            ASSERT_EQ(e->params[1], 1) << z.name << ": the entry sets no heading";
            const TriggerZone* door = nullptr;
            i64 best = 0;
            for (const TriggerZone& d : square.zones) {
                const size_t n = std::strlen(d.name);
                // Door zones begin with EJ_ or end in ENTER, such as E_MOTHERENTER. The length
                // test comes first because stepping back five characters in a shorter name would
                // point before its start.
                if (std::strncmp(d.name, "EJ_", 3) && (n < 5 || std::strcmp(d.name + n - 5, "ENTER"))) continue;
                // Distance runs from the middle of the zone's box to the entry, on axes 0 and 2
                // only. The 64-bit type leaves room for the squares below.
                const i64 dx = (d.min[0] + d.max[0]) / 2 - e->pos[0], dz = (d.min[2] + d.max[2]) / 2 - e->pos[2];
                // The first door is taken whatever its distance, since best starts at 0 and
                // nothing could be below it. On a tie the earlier zone stays.
                if (!door || dx * dx + dz * dz < best) door = &d, best = dx * dx + dz * dz;
            }
            ASSERT_NE(door, nullptr);
            const i32 middle[3] = { (door->min[0] + door->max[0]) / 2, 0, (door->min[2] + door->max[2]) / 2 };
            // The entry's heading is stored low byte first, so bytes 0 and 8 make 2048.
            const int away = ai_GetHeading(middle, e->pos), heading = e->params[2] | e->params[3] << 8;
            // Takes the shortest signed difference on a circle of 4096. Heading 100 against away
            // 4000 gives 100 - 4000 + 6144 = 2244, and less 2048 that is 196, not 3900. Under 1024
            // means within a quarter turn either way.
            EXPECT_LT(std::abs(((heading - away + 6144) & 4095) - 2048), 1024)
                << z.name << " faces " << heading << ", away from " << door->name << " is " << away;
        }
    EXPECT_GE(exits, 7);
}

}   // namespace
