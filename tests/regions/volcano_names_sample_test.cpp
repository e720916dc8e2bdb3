// The sample volcano's maps hold what the volcano's scripts name on them: zones, people, objects,
// patches and entry points, hidden where a scene shows them.
#include <gtest/gtest.h>

#include "tests/regions/sample_level.h"
#include "tools/volcano_writer.h"

namespace {

// One expected thing on a map. The name goes to the lookup exactly as written, spaces and dashes
// included, so "VS EIMER -PLATT-" has to keep this spelling.
struct Named {
    const char* name;
    int placed;   // 1 shown, 2 hidden by the level until a scene shows it
};

// Asks the level description that the writer builds, so no map is entered and no script runs. The
// checks are all EXPECTs, so one missing name does not hide the ones after it. Each message
// carries the map number because gtest reports a line in this helper, not the test that called it.
void ExpectOnMap(int map, std::initializer_list<const char*> zones, std::initializer_list<Named> things,
                 std::initializer_list<const char*> patches, std::initializer_list<int> entries)
{
    const LevelDesc level = vlcw_Map(map);
    for (const char* zone : zones) EXPECT_TRUE(smpl_HasZone(level, zone)) << map << " " << zone;
    // The value must match exactly, so a thing that is present with the wrong visibility fails
    // too: TRADER2 is expected as 2, and placing it shown would give 1.
    for (const Named& n : things) EXPECT_EQ(smpl_Placed(level, n.name), n.placed) << map << " " << n.name;
    for (const char* patch : patches) EXPECT_TRUE(smpl_HasPatch(level, patch)) << map << " " << patch;
    for (int entry : entries) EXPECT_NE(smpl_Entry(level, entry), nullptr) << map << " entry " << entry;
}

TEST(VolcanoNamesSample, TheVillageHoldsEveryZonePersonAndThingItsScriptsName)
{
    // The numbers describe the level as written, before the village's set-up has run. EIMERKORBATT
    // and VS EIMER -PLATT- are therefore 1 here, although both are hidden once the map has been
    // entered. The lists are kept by hand: a name that a script newly uses is checked only after
    // it is added here.
    ExpectOnMap(1,
                { "WD_QH_STARTSHACH", "W_DONTLEAVE", "W_HANDELSM", "W_HANDELCHANGE", "W_JAILDOOR", "W_SHOVEL",
                  "W_GETOUT", "W_STOMPON", "W_STOMPOFF", "W_ZOCKERWOMAN", "E_PINBOARD", "E_TREASURE", "E_REGEL1",
                  "E_REGEL2", "E_REGEL3", "E_REGEL4", "E_REGEL5", "E_REGEL6", "E_REGEL7", "E_REGEL8", "E_BROKENPIPE",
                  "E_MAGNETFELD", "E_STAMPFEN", "E_BOMBWALL", "E_ELEVATOR" },
                { { "HANDELSMEISTER", 1},   { "HANDELSMEISTERAS", 2}, { "HANDELSMEISTER_A", 1 }, { "HANDELSMEISTER2", 1 },
                  { "WORKER", 1 },          { "GRANDPA", 1 },         { "GRANDPA_AS", 2 },       { "LEGLESSGRANDPA", 1 },
                  { "GUARD1", 1 },          { "GUARDJAIL", 1 },       { "GUARDDUMMY", 1 },       { "GUARD_ASGOJAIL", 2 },
                  { "GUARD2_ASGOJAIL", 2 }, { "TRADER1", 1 },         { "TRADER2", 2 },          { "TRADER3", 2 },
                  { "TRADER4", 2 },         { "SHACH_TRADERX", 1 },   { "STALLKNECHT", 1 },      { "WOMAN1", 1 },
                  { "WOMAN2", 1 },          { "WOMAN3", 1 },          { "BRUDER", 1 },           { "SHACH FREDO", 1 },
                  { "SHACH PRAYER", 1 },    { "ZOCKER", 1 },          { "ZOCKERWOMAN", 1 },      { "POPOP", 1 },
                  { "BLUEBALL", 2 },        { "REDBALL", 2 },         { "EIMERKORBATT", 1 },     { "VS EIMER -PLATT-", 1 },
                  { "SHACH MAGNET", 1 },    { "PALAVERKISTE", 1 },    { "VS SCHAUFEL", 1 },      { "SHACHLIFT", 1 },
                  { "SHACH LEVER B", 1 },   { "VS EIMER", 1 },        { "DOKUMENTE", 1 },        { "VS CRYSTAL", 1 } },
                { "TNTWALL", "ROHR", "ROHR2" }, { 0 });
}

TEST(VolcanoNamesSample, TheArrivalMapHoldsEveryZonePersonAndThingItsScriptsName)
{
    // OLDONE is the one thing on this map that must start hidden; a scene brings him out.
    ExpectOnMap(6, { "WD_ARCAN", "E_ARCANTALK", "E_SWITCH1", "E_SWITCH2", "BDX_BWALL" },
                { { "TALIS", 1 },
                  { "OLDONE", 2 },
                  { "ARCAN", 1 },
                  { "PLATFORM1", 1 },
                  { "PLATFORM2", 1 },
                  { "PLATFORM3", 1 },
                  { "PLATFORM4", 1 },
                  { "PLATFORM5", 1 },
                  { "VUL SCHALTER1", 1 },
                  { "VUL SCHALTER2", 1 } },
                { "BWALL" }, { 0 });
}

}   // namespace
