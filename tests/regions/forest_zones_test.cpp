// The forest's walk-in and action zones on a small fixture map: the rows that set story bytes or speak,
// a name on the wrong map, the guardian's ticket, the lake's switches, the shrink and the trumpets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/decal.h"
#include "render/particle.h"
#include "shell/modes.h"
#include "tests/regions/forest_script_fixture.h"
#include "tests/regions/sample_level.h"
#include "tools/forest_writer.h"
#include "tests/support/scene_play.h"
#include "ui/items.h"
#include "ui/questlog.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/object.h"
#include "world/script.h"
#include "world/timer.h"

namespace {

// Only the names in these two lists go to Load. The other zone names in the tests below reach the
// handlers as plain strings.
const char* const kPatches[] = { "NONE" };
const char* const kZones[] = { "W_GUARDIAN", "E_S4" };

using forest_script::Travel;
// A reference, not a copy, so the tests see each entry the fixture's list gains. The shrink test
// loops while this list is empty, so an entry left from before would end its loop at once.
std::vector<Travel>& sTravels = forest_script::gTravels;

// The tests set gMapNumber by hand, call frs_HandleWalkIn or frs_HandleAction with a name, and
// then read the story block, the queued keys or the travel list. No hero has to walk into a zone
// for that.
class ForestZonesTest : public forest_script::ForestScriptTest {
protected:
    void SetUp() override
    {
        Load(kPatches, kZones);
        Hero();
    }
    // The story block seen as raw bytes. The offsets in the walk-in rows count from its start, so
    // moving a field of gForestState changes which byte a row checks.
    static const u8* Bytes() { return reinterpret_cast<const u8*>(&gForestState); }
    // Advances the timers alone; frs_Update is not called, so nothing that depends on the forest's
    // own frame happens here.
    void Frames(int n)
    {
        for (int i = 0; i < n; i++) tim_Update();
    }
};

// Rows that set a byte of the story block, each on its own map, and not on another.
TEST_F(ForestZonesTest, TheWalkInRowsSetTheirBytesOnTheirMapsOnly)
{
    const struct {
        int map;
        const char* zone;
        int byte;
    } rows[] = { { 3, "BDX_BOMBGROUND3", 226 }, { 4, "BDX_BOMBGROUND2", 225 }, { 6, "BDX_BOMBGROUND1", 224 },
                 { 5, "BD_KOBOLDDOOR", 252 },   { 28, "W_SAVEHINT", 249 },     { 27, "W_RESPAWNPOINT", 253 },
                 { 1, "ANYTHING", 247 },        { 26, "ANYTHING", 248 } };
    for (const auto& r : rows) {
        frs_ResetState();
        // The wrong map is 3, except for the row that belongs to map 3, which is tried on 4.
        // BDX_BOMBGROUND2, for example, is called on 3 first and must leave byte 225 at 0.
        gMapNumber = r.map == 3 ? 4 : 3;
        frs_HandleWalkIn(r.zone);
        EXPECT_EQ(Bytes()[r.byte], 0) << r.zone << " elsewhere";
        gMapNumber = r.map;
        frs_HandleWalkIn(r.zone);
        // The state is not reset between the two calls, so the 1 can only come from the call on
        // the right map.
        EXPECT_EQ(Bytes()[r.byte], 1) << r.zone;
    }
}

// Rows that speak: the key queued, with the machine's name ending in its space.
TEST_F(ForestZonesTest, TheActionRowsSayTheirLines)
{
    // A null entry means that nothing may be queued. The last row differs from the machine's
    // speaking row only by the missing space at the end, so a lookup that trimmed names would fail
    // here.
    const struct {
        int map;
        const char* name;
        const char* said;
    } rows[] = { { 24, "E_VILLAGE", "ODRICK_NEEDSSHRINKER" },
                 { 24, "E_BASKET1", "ODRICK_NEEDBEEBASKET" },
                 { 24, "E_BASKET3", "ODRICK_INFOBEEBASKET" },
                 { 6, "E_HARP", "QH_NEEDSSTRINGS" },
                 { 5, "E_KOBOLDDOOR", "ODRICK_OPENFORTDOOR" },
                 { 2, "E_NOBELL", "ODRICK_NOBELL" },
                 { 7, "E_ZAUBERMASCHINE ", "!ODRICK_STRANGEMACHINE" },
                 { 7, "EDS_Q_ZAHNRAD#C_LEER", "!ODRICK_COGWHEEL" },
                 { 7, "E_ZAUBERMASCHINE", nullptr } };
    for (const auto& r : rows) {
        // The whole queue is compared below, so a key left by the row before would spoil the
        // result.
        scr_Init();
        gMapNumber = r.map;
        frs_HandleAction(r.name);
        // A std::string must not be built from a null pointer, hence the choice of an empty list
        // for the silent row.
        EXPECT_EQ(tst_QueuedKeys(), r.said ? std::vector<std::string>{ r.said } : std::vector<std::string>{})
            << "[" << r.name << "]";
    }
}

TEST_F(ForestZonesTest, WithTwoTicketsTheGuardianTakesOneAndLetsTheHeroPass)
{
    gMapNumber = 4;
    // Two tickets rather than one, so that taking a single ticket (1 left) can be told from taking
    // them all (0 left).
    inv_AddItem("Q_TICKET", 2);
    frs_HandleWalkIn("W_GUARDIAN");
    EXPECT_EQ(inv_GetCount("Q_TICKET"), 1);
    EXPECT_EQ(gForestState.guardianPasses, 1);
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "GUARDIAN_QHHASPASS" });
}

TEST_F(ForestZonesTest, TheTargetSwitchAsksRouteThreeAndOnlyTheTriggerAfterTheHitAsksFour)
{
    gMapNumber = 27;
    frs_HandleAction("E_S4");
    EXPECT_EQ(gForestState.routeRequest, 3);
    EXPECT_TRUE(gForestState.flags & frf_TARGET_LOWERED);
    frs_HandleWalkIn("W_TRIGGERON");
    EXPECT_EQ(gForestState.routeRequest, 3) << "the target is not hit yet";
    // The hit is set by hand; the same walk-in that left the request at 3 now changes it to 4.
    gForestState.flags |= frf_TARGET_HIT;
    frs_HandleWalkIn("W_TRIGGERON");
    EXPECT_EQ(gForestState.routeRequest, 4);
}

// About 82 frames at 30 frames a second, then 600 ms, and the hero is at size 96 when he travels.
TEST_F(ForestZonesTest, TheShrinkTakesEightyTwoFramesAndSixHundredMilliseconds)
{
    gMapNumber = 29;
    frs_HandleAction("E_TOWN");
    int frames = 0;
    // The limit of 400 frames turns a journey that never comes into a failed check instead of an
    // endless loop.
    while (sTravels.empty() && frames < 400) {
        tim_Update();
        frames++;
    }
    // Must stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(sTravels.size(), 1u);
    EXPECT_EQ(sTravels[0], (Travel{ 4, 2, 0 }));
    // 600 ms at 30 frames a second are 18 frames, so the sum is 100, and 97 to 103 pass.
    EXPECT_NEAR(frames, 82 + 18, 3);
    EXPECT_EQ(hero->scale[0], 96);
    EXPECT_EQ(hero->scale[1], 96);
    EXPECT_TRUE(gGameMode & mode_PLAY);
}

// Trumpets 1, 3, 3, 1 after Amber was met solve the melody; 1, 3, 3, 2 is wrong and the next note
// starts afresh; before Amber nothing is recorded, but each sounding shows its sixteen ripples.
TEST_F(ForestZonesTest, TheTrumpetsPlayTheMelodyOnceAmberWasMet)
{
    gMapNumber = 8;
    // Any number other than 1 or 2 sounds the third trumpet.
    auto Play = [](std::initializer_list<int> notes) {
        for (int n : notes) frs_HandleAction(n == 1 ? "E_TROETE1" : n == 2 ? "E_TROETE2" : "E_TROETE3");
    };
    // Decals are counted as a difference, so those already there do not matter.
    const int before = gDecalCount;
    Play({ 1 });
    Frames(40);
    EXPECT_EQ(gDecalCount - before, 16) << "sixteen ripples";
    // Together with the 1 played above, this makes the right melody 1, 3, 3, 1, so only the
    // missing meeting with Amber can keep it unsolved.
    Play({ 3, 3, 1 });
    EXPECT_FALSE(gForestState.flags & frf_MELODY_SOLVED) << "before Amber";
    EXPECT_EQ(gForestMelodyNotes, 0);
    gForestState.amberMet = 1;
    // The first three notes are right and the fourth is wrong. The note count must be back at 0
    // afterwards, or the correct try below would begin in the middle of a melody.
    Play({ 1, 3, 3, 2 });
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "!AMBER_WRONGSONG" });
    EXPECT_EQ(gForestMelodyNotes, 0);
    // Drops the wrong-song key, so that the last comparison sees only what the solved melody
    // queues.
    scr_Init();
    Play({ 1, 3, 3, 1 });
    EXPECT_TRUE(gForestState.flags & frf_MELODY_SOLVED);
    EXPECT_EQ(tst_QueuedKeys(), std::vector<std::string>{ "AMBER_YOUGENIUS" });
}

// Every zone of both tables stands on its map of the sample forest, and the lair's basket in its cell.
TEST(ForestZonesSample, EveryZoneOfBothTablesIsOnItsMap)
{
    // Names are written exactly as the handlers take them, including the space at the end of the
    // machine's name.
    const struct {
        int map;
        std::vector<const char*> zones;
    } maps[] = {
        { 3, { "BDX_BOMBGROUND3" } },
        { 4, { "BDX_BOMBGROUND2", "W_GUARDIAN" } },
        { 6, { "W_BRIDGETROLL", "BDX_BOMBGROUND1", "W_MANTISCOUNT", "WD_TRAP", "E_MANTIS", "E_HARP" } },
        { 5, { "BD_KOBOLDDOOR", "WD_KOBOLDCHEF", "E_KOBOLDDOOR" } },
        { 28, { "W_SAVEHINT", "W_QUACK1", "W_QUACK2" } },
        { 29, { "W_RAFT1", "W_RAFT2", "W_ENT", "WD_TRAP", "E_TOWN", "E_SUMMER", "E_ENT" } },
        { 27, { "W_RESPAWNPOINT", "W_TRIGGERON", "E_S1", "E_S2", "E_S3", "E_S4" } },
        { 24, { "E_VILLAGE", "E_BASKET1", "E_BASKET2", "E_BASKET3" } },
        { 25, { "E_VILLAGE" } },
        { 9, { "E_OUTSIDE" } },
        { 11, { "E_OUTSIDE2" } },
        { 1, { "E_OUTSIDE" } },
        { 2, { "E_OUTSIDE", "E_NOBELL" } },
        { 7, { "ET_BOOK_HORPACH02", "ET_BOOK_HORPACH03", "E_ZAUBERMASCHINE ", "EDS_Q_ZAHNRAD#C_LEER" } },
        { 8, { "E_TROETE1", "E_TROETE2", "E_TROETE3" } },
    };
    for (const auto& m : maps) {
        const LevelDesc level = frsw_Map(m.map);
        for (const char* z : m.zones) EXPECT_TRUE(smpl_HasZone(level, z)) << m.map << " [" << z << "]";
    }
    const LevelDesc lair = frsw_Map(28);
    bool basket = false;
    // The name is compared over at most the size of its field, which need not end in a zero.
    // Dividing by 2048 gives the cell: x 56000 falls in cell 27. One matching object is enough.
    for (const ObjectPlacement& o : lair.objects)
        basket |= !std::strncmp(reinterpret_cast<const char*>(o.priv), "BEEBASKET", sizeof o.priv) &&
                  o.pos[0] / 2048 == 27 && o.pos[2] / 2048 == 29;
    EXPECT_TRUE(basket) << "in the cell x 55296..57343, z 59392..61439";
    // The lair's creature list must hold each of these four keys at least once; where they stand
    // is not checked.
    for (const char* part : { "F_KROETEKNUBBEL", "F_KROETEZUNGE", "F_KROETEZUNGED", "F_SCHLEIM" }) {
        bool placed = false;
        for (const CreaturePlacement& c : lair.creatures) placed |= std::strncmp(c.key, part, sizeof c.key) == 0;
        EXPECT_TRUE(placed) << part;
    }
}

}   // namespace
