// The sample ruins: every map of region 8 loads through the map change with the hero at his entry
// point, its levels hold the sizes, exits and names the maps' entries look for, and a saved game
// comes back with the story block and its running events; the objects' models are on every map, the
// lake's turtles swim and one carries the hero across, and the temple's and the ice ruins' doors,
// levers and platforms work.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/memory.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "render/anim.h"
#include "render/model.h"
#include "render/texture.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "shell/rules.h"
#include "shell/save.h"
#include "tests/regions/sample_level.h"
#include "tests/regions/region_load_fixture.h"
#include "tools/ruins_writer.h"
#include "ui/text.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/collision.h"
#include "world/doors.h"
#include "world/lifts.h"
#include "world/motion.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/objtype.h"
#include "world/respawn.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"

namespace {

// Map 8 is missing because it has no level to enter.
const int kMaps[] = { 6, 2, 3, 4, 5, 7, 9, 11, 10, 1 };   // in the order of the route

// Builds all levels on the first call and keeps them, so references and pointers into a level stay
// good for the whole run. The index is the map's own number, from 0 to 11, and is not checked.
const LevelDesc& Map(int map)
{
    static std::vector<LevelDesc> levels;
    if (levels.empty())
        for (int m = 0; m <= 11; m++) levels.push_back(ruiw_Map(m));
    return levels[size_t(map)];
}

TEST(RuinsSample, MapsHaveTheSizesTheScriptsReach)
{
    // Sizes are in cells of 2048 units. Besides its size, each map listed must have the entry
    // points 0 to 4.
    const struct {
        int map, columns, rows;
    } sizes[] = { { 1, 12, 20 }, { 2, 24, 73 }, { 3, 74, 24 }, { 4, 16, 17 },  { 5, 24, 24 },
                  { 6, 48, 48 }, { 7, 32, 32 }, { 9, 86, 40 }, { 10, 32, 32 }, { 11, 70, 88 } };
    for (const auto& s : sizes) {
        EXPECT_EQ(Map(s.map).columns, s.columns) << s.map;
        EXPECT_EQ(Map(s.map).rows, s.rows) << s.map;
        for (int entry = 0; entry < 5; entry++) EXPECT_NE(smpl_Entry(Map(s.map), entry), nullptr) << s.map << " " << entry;
    }
    EXPECT_EQ(Map(8).rows, 0) << "map 8 has no level";
}

// A travel zone "WJ_8_<to>_<entry>_<heading>" (or the temple's own "W_8_...") of map `from` whose
// entry point the map `to` has.
bool HasExit(int from, int to)
{
    // The first travel zone that leads to the wanted map decides; a second one to the same map is
    // not looked at.
    for (const TriggerZone& z : Map(from).zones) {
        int region = 0, map = 0, entry = -1;
        // Three numbers must be read for a name to count, so other zones drop out. "W_8_2_3_180"
        // fails the first pattern at its second letter, and the second pattern reads region 8, map
        // 2, entry 3 from it. The heading is not needed.
        const bool travel = std::sscanf(z.name, "WJ_%d_%d_%d_", &region, &map, &entry) == 3 ||
                            std::sscanf(z.name, "W_%d_%d_%d", &region, &map, &entry) == 3;
        if (travel && region == 8 && map == to)
            return smpl_Entry(Map(to), entry) != nullptr;
    }
    return false;
}

TEST(RuinsSample, ExitsJoinTheMapsIntoOneRoute)
{
    // Map 2 comes up again and again because the side maps hang on it. Each neighbouring pair is
    // tested in both directions, so the hero can also walk all the way back.
    const int route[] = { 6, 2, 3, 2, 4, 2, 5, 2, 7, 2, 9, 11, 10, 1 };
    for (size_t i = 0; i + 1 < std::size(route); i++) {
        EXPECT_TRUE(HasExit(route[i], route[i + 1])) << route[i] << " to " << route[i + 1];
        EXPECT_TRUE(HasExit(route[i + 1], route[i])) << route[i + 1] << " back to " << route[i];
    }
}

// Scripts look up zones, patches and objects by name, so a name missing from a level would only
// show once its script runs. Here it fails without loading a map.
TEST(RuinsSample, EveryNameTheEntriesLookForIsOnItsMap)
{
    const struct {
        int map;
        // smpl_Placed has to give 1 for the objects in shown and 2 for those in hidden.
        std::vector<const char*> zones, patches, shown, hidden;
    } kCases[] = {
        { 1, {}, {}, { "DAGOMAR" }, {} },
        { 2,
          { "W_BOULDERDASH" },
          { "BCOVER", "BGROUND" },
          { "BOULDER" },
          { "STONE1", "STONE12", "SEAL SCROLL", "SEAL GEAR", "SEAL SHIELD", "SEAL SWORD" } },
        { 3, { "W_8_2_3_180", "E_MANASTONE" }, {}, { "MSTONE1", "MSTONE6", "MAGICKEY", "RUINS I MAGICBOX" }, {} },
        { 5, { "B_1A", "B_2C", "B_4D" }, { "BDECKEL", "BGRUBE" }, {}, {} },
        { 6, { "WD_ISLE", "E_FISCH1A", "E_FISCH4E" }, {}, { "TURTLE1", "TURTLE4", "WP_1A", "WP_4E", "ARCAN" }, {} },
        { 7, {}, {}, { "PLATFORM1", "BLITZ1", "BLITZ4" }, {} },
        { 9,
          { "E_LEVER1A", "E_LEVER3B", "_WALL", "_BIGAPEATTACKA", "_BIGAPEATTACKB" },
          {},
          { "SYMBOL1A", "SYMBOL3B", "LEVER2B", "WP_E1", "WP_E3", "LIFEPOOL", "BIGAPE" },
          {} },
        { 11,
          {},
          {},
          { "MPL_1A", "MPL_3", "WP_A6", "WP_C2", "KEYLOCK_A1", "KEYLOCK_B4", "KEYLOCK_C2", "OLDONE", "TALIS",
            "TRAPDOOR2", "FIRE1", "FIRE2" },
          { "VOODOO1", "VOODOO4" } },
    };
    for (const auto& c : kCases) {
        const LevelDesc& level = Map(c.map);
        for (const char* z : c.zones) EXPECT_TRUE(smpl_HasZone(level, z)) << c.map << " " << z;
        for (const char* p : c.patches) EXPECT_TRUE(smpl_HasPatch(level, p)) << c.map << " " << p;
        for (const char* n : c.shown) EXPECT_EQ(smpl_Placed(level, n), 1) << c.map << " " << n;
        for (const char* n : c.hidden) EXPECT_EQ(smpl_Placed(level, n), 2) << c.map << " " << n;
    }
}

// The floor the boulder run breaks: every cell of its 18 by 5 under both patches, one entry each.
TEST(RuinsSample, TheBreakingFloorAndTheTrialFloorLieWhereTheScriptsLook)
{
    const LevelDesc& hall = Map(2);
    for (const CellPatchDesc& p : hall.patches) {
        // A patch that is missing altogether is caught by the test of the names, not by this loop.
        if (p.name != "BCOVER" && p.name != "BGROUND") continue;
        // 18 by 5 cells with two values each.
        ASSERT_EQ(p.cells.size(), 180u) << p.name;
        for (int row = 0; row < 5; row++)
            for (int column = 0; column < 18; column++) {
                // Repeats how a stone's position turns into a cell. For row 0, column 0 the point
                // is (10240, 133120); less 1024 and shifted by 11 that is column 4, row 64. With
                // 24 columns this makes cell 1540, and the patch must hold 3080, because the grid
                // too has two values per cell.
                const i32 x = (column + 5) * 2048, z = (row + 65) * 2048;
                const u32 cell = u32(((z - 1024) >> 11) * hall.columns + ((x - 1024) >> 11));
                EXPECT_EQ(p.cells[size_t(2 * (row * 18 + column))], 2 * cell) << p.name << " " << column << "," << row;
            }
    }
    const LevelDesc& trial = Map(7);
    bool poison = false, lava = false;
    // Steps over the second value of each cell. The low four bits of the first one tell the floor:
    // 1 is poison, 2 is lava. The trial needs both somewhere on the map.
    for (size_t i = 0; i < trial.grid.size(); i += 2) {
        poison |= (trial.grid[i] & 0xF) == 1;
        lava |= (trial.grid[i] & 0xF) == 2;
    }
    EXPECT_TRUE(poison && lava);
}

// The map change on the written files.
class RuinsLoadTest : public RegionLoadTest {
protected:
    // The map change reads real files, so the whole region has to be written before the first
    // Enter.
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        for (const DataFile& f : rgnw_RegionFiles(ruiw_Archives(), { "RUINS", ruiw_AddPictures, ruiw_AddTextures, ruiw_AddSounds,
                                                                     ruiw_Texts, ruiw_Rules, ruiw_SpeechPack }))
            Write(f.name, f.bytes);
        gMapNumber = -1;   // nothing shown yet
    }
    // Fixes the region at 8, so the tests name only the map and the entry.
    void Enter(int map, int entry) { RegionLoadTest::Enter(8, map, entry); }
};

TEST_F(RuinsLoadTest, EveryMapLoadsWithTheHeroAtHisEntryPoint)
{
    for (int map : kMaps) {
        // Map 6 is entered at point 0 and the others at point 1.
        const int entry = map == 6 ? 0 : 1;
        Enter(map, entry);
        // A fatal failure inside Enter only leaves Enter, so the test has to stop itself before it
        // reads a map that did not load.
        if (HasFatalFailure()) return;
        // The table starts at map 1, hence the index less one.
        EXPECT_EQ(gCurrentMapEntry, &gMapTables[8][map - 1]);
        EXPECT_EQ(gLevelMapColumns, Map(map).columns) << map;
        const ObjectPlacement* e = smpl_Entry(Map(map), entry);
        ASSERT_NE(e, nullptr);
        // The camera rests on the hero, and he stands half a cell (1024 of 2048) from the
        // placement's own position on both axes.
        EXPECT_EQ(gCameraFocus[0], e->pos[0] + 1024) << "map " << map;
        EXPECT_EQ(gCameraFocus[2], e->pos[2] + 1024) << "map " << map;
        // The rest checks that sounds, pictures, rules and texts of the region are there after
        // every change of map, not just after the first.
        EXPECT_GE(snd_FindSound("GENERATOR"), 0) << map;
        EXPECT_GE(snd_FindSound("BOMBTICK"), 0) << map;
        EXPECT_NE(anm_FindAnimTexture("RMMANAANIM1A_001"), nullptr) << map;
        EXPECT_NE(anm_FindSprite("DUSTSTAR_YELLOW"), nullptr) << map;
        EXPECT_NE(rul_FindAttack("W_LAVA"), nullptr) << map;
        EXPECT_NE(rul_FindAttack("W_ELECTRIC"), nullptr) << map;
        EXPECT_NE(dlg_FindText("QUESTLOG_WAYTOISLE"), nullptr) << map;
    }
}

TEST_F(RuinsLoadTest, TheEntriesActOnTheWrittenMaps)
{
    Enter(6, 0);
    if (HasFatalFailure()) return;
    EXPECT_EQ(gGameState->questCount, 3u) << "the first visit sets the quest log";
    for (const i32* p : gRuinsFishPoints) {
        // A point that was never read would still have 0 in x. Its height is the water's surface,
        // so it must lie above the bed at the same place.
        EXPECT_NE(p[0], 0) << "every throwing point is read";
        EXPECT_NE(p[1], NO_WATER) << p[0] << " " << p[2] << ": on the lake";
        EXPECT_GT(p[1], obj_GetGroundHeight(p)) << "the water stands over the bed";
    }
    // Without this the loop below would pass on a lake with no waypoints at all.
    ASSERT_GT(gWaypointCount, 0u) << "the fish have ways to swim";
    for (u32 i = 0; i < gWaypointCount; i++) {
        // Waypoints are kept in steps of 64 units, so an x of 100 means 6400 in the world.
        const i32 at[3] = { gWaypoints[i].x * 64, 0, gWaypoints[i].z * 64 };
        EXPECT_NE(obj_GetGroundAndWater(at, nullptr), NO_WATER) << at[0] << " " << at[2] << ": in the lake";
    }

    Enter(1, 1);
    if (HasFatalFailure()) return;
    const AnimTexture* mana = anm_FindAnimTexture("RMMANAANIM1A_001");
    ASSERT_NE(mana, nullptr);
    EXPECT_EQ(mana->period, 0);
    EXPECT_EQ(mana->vSpeed, -64);

    // Set before Enter, because it is the map's entry that opens the pits. "B_2B" has no bit here
    // and gives the height of a closed plate to compare with.
    gRuinsState.plates = 0x8001;   // "B_1A" and "B_4D" open
    Enter(5, 1);
    if (HasFatalFailure()) return;
    const i32 closed = obj_GetGroundHeight(trg_FindZone("B_2B")->min);
    const i32 open = obj_GetGroundHeight(trg_FindZone("B_4D")->min);
    EXPECT_LT(open, closed) << "an open plate is a pit";

    Enter(9, 1);
    if (HasFatalFailure()) return;
    for (GameObject* g : gRuinsGenerators) {
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->pos[1], 3072);
    }
}

// Two effects driven by rui_Update, each checked over a single call against a value taken just
// before it.
TEST_F(RuinsLoadTest, OnTheWrittenMapsTheFloorBreaksAndTheRingsSpin)
{
    Enter(2, 1);
    if (HasFatalFailure()) return;
    // The stones' own type is not built yet: plain stand-ins take their slots.
    for (GameObject*& stone : gRuinsStones)
        if (!stone) stone = obj_Create(okd_RIGID);
    GameObject* first = gRuinsStones[0];
    ASSERT_NE(first, nullptr);
    const i32 x = 14 * 2048, z = 67 * 2048;   // group 0's first cell
    // The unnamed array lives until the end of this statement, long enough for the call that reads
    // it.
    const i32 before = obj_GetGroundHeight(std::array<i32, 3>{ x, 0, z }.data());
    // Starts the collapse by hand, so that one update reaches group 0.
    gRuinsCollapseClock = 1;
    rui_Update();
    EXPECT_FALSE(first->flagsA & ofa_HIDDEN);
    EXPECT_EQ(first->pos[0], x);
    EXPECT_LT(obj_GetGroundHeight(first->pos), before) << "the cell under the stone opens";
    // Two cells further along x, where the floor belongs to a group whose turn has not come.
    const i32 beside[3] = { x + 2 * 2048, 0, z };
    EXPECT_EQ(obj_GetGroundHeight(beside), before) << "a cell of a later group stays";

    Enter(9, 1);
    if (HasFatalFailure()) return;
    // Read after Enter, so the check holds whatever phase the entry leaves. One update adds 2220.
    const i32 phase = gRuinsGeneratorPhase[0];
    rui_Update();
    EXPECT_EQ(gRuinsGeneratorPhase[0], phase + 2220) << "the generators ahead of the entry turn their rings";
}

TEST_F(RuinsLoadTest, ASavedGameComesBackWithItsStoryAndItsBombCountdown)
{
    Enter(5, 1);
    if (HasFatalFailure()) return;
    gRuinsState.story |= rsb_SEAL_GEAR | rsb_LAKE_VISITED;
    gRuinsState.lifePool.level = 4096;
    // The 500 becomes 240 ticks. Three updates of 16 take 48 away, so 192 must be left both in the
    // saved block and after loading.
    rui_AddTimedEvent(4, 500, 3500);
    for (int f = 0; f < 3; f++) rui_Update();
    ASSERT_EQ(sav_WriteSlot(QUICK_SAVE_SLOT), 1);
    // A copy taken after the save. The whole block is compared with it later, so any tick that the
    // loading let pass would show.
    u8 saved[248];
    std::memcpy(saved, &gRuinsState, 248);

    // Empties the story first, so that whatever is found afterwards came from the slot.
    rui_ResetState();
    ASSERT_EQ(sav_ReadSlot(QUICK_SAVE_SLOT), 1);
    // Reading the slot does not load the map by itself. The current entry is cleared and the
    // change is forced, which must end on map 5 with the restore flag gone.
    gCurrentMapEntry = nullptr;
    app_ForceMapChange();
    EXPECT_EQ(gMapNumber, 5);
    EXPECT_EQ(gGameMode & mode_RESTORE, 0u);
    EXPECT_EQ(std::memcmp(&gRuinsState, saved, 248), 0) << "the block, its events among them, as it was saved";
    bool bomb = false;
    for (const RuinsTimedEvent& e : gRuinsState.events) bomb |= e.eventId == 4 && e.ticksLeft == 240 - 48;
    EXPECT_TRUE(bomb);
}

// --- the ruins' objects on the written maps ---------------------------------------------------

// Frames of the world until the turtle's state changes, the camera on the hero; the frames it took.
int FramesWhile(const TurtleArea* t, int state, int limit)
{
    // Returns limit if the state never changed, which is why callers expect less than the limit
    // they pass.
    int f = 0;
    for (; t->state == state && f < limit; f++) {
        for (int k = 0; k < 3; k++) gCameraFocus[k] = gHeroObject->pos[k];
        obj_UpdateAll();
    }
    return f;
}

TEST_F(RuinsLoadTest, TheTurtlesSwimInTheLakeWithTheirBodies)
{
    Enter(6, 0);
    if (HasFatalFailure()) return;
    EXPECT_NE(ren_FindAnimSet("TURTLE"), -1);
    EXPECT_NE(ren_FindTextureRect("FX_WATER_RIPPLE"), anm_FindSprite("CHECKBOARD"));
    for (const char* name : { "TURTLE1", "TURTLE2", "TURTLE3", "TURTLE4" }) {
        GameObject* shell = obj_FindByName(name, 0);
        ASSERT_NE(shell, nullptr) << name;
        const TurtleArea* t = rui_Turtle(shell);
        EXPECT_EQ(shell->behave, rui_UpdateTurtle);
        ASSERT_NE(t->body, nullptr);
        EXPECT_GE(t->body->visual.animated.requestedAnim, 0) << "the body swims";
        EXPECT_NE(t->collider, nullptr);
        // The target must lie over water from the start, or the turtle would head for dry land.
        EXPECT_NE(obj_GetGroundAndWater(t->target, nullptr), NO_WATER) << name << ": its oval lies in the lake";
    }
    // Seen from the near shore of the first bays, they swim under the surface, clear of the bed.
    for (int k = 0; k < 3; k++) gCameraFocus[k] = gRuinsFishPoints[2][k];
    // Long enough for them to swim some way, so the heights below are those of moving turtles and
    // not of their placement.
    for (int f = 0; f < 200; f++) obj_UpdateAll();
    for (const char* name : { "TURTLE1", "TURTLE2" }) {
        GameObject* shell = obj_FindByName(name, 0);
        i32 ground = 0;
        const i32 water = obj_GetGroundAndWater(shell->pos, &ground);
        EXPECT_NE(water, NO_WATER) << name;
        // 819 less a margin of 256: the shell may sink to 563 above the bed but no deeper.
        EXPECT_GE(shell->pos[1], ground + 819 - 256) << name;
        EXPECT_LE(shell->pos[1], water + 102) << name;
    }
}

// The lakes of maps 6 and 11 show their water: every face of a cell with water lies at the water's
// surface, in the water's texture and pulsing colour, not the stone of the bed.
TEST_F(RuinsLoadTest, TheLakesShowTheirWaterAtItsSurface)
{
    for (int map : { 6, 11 }) {
        SCOPED_TRACE(map);
        Enter(map, map == 6 ? 0 : 1);
        if (HasFatalFailure()) return;
        const Sprite* water = anm_FindInGroup(&gMeshTextures, "WATER_A");
        ASSERT_NE(water, nullptr) << "the set has the water's texture";
        int cells = 0;
        // Walks every cell of the loaded grid, which has two values per cell.
        for (i32 i = 0; i < gMapColumns * gMapRows; i++) {
            // The top ten bits of a cell's first value give its mesh, counted from one; 0 means
            // none, hence the index less one. A water level of -128 marks a dry cell.
            const u32 mesh = gTerrainGrid[2 * i] >> 22;
            if (!mesh || gCellMeshes[mesh - 1]->waterLevel == -128) continue;
            cells++;
            const CellMesh* m = gCellMeshes[mesh - 1];
            ASSERT_EQ(m->triCount + m->quadCount, 1) << i;
            // quads is an offset in bytes from the start of the mesh, so it is added to a byte
            // pointer before the cast.
            const auto* q = reinterpret_cast<const MeshQuad*>(reinterpret_cast<const u8*>(m) + m->quads);
            // The water level is kept in steps of 256 units, so a level of 4 puts all corners at
            // 1024.
            for (const MeshVertex& v : q->verts) ASSERT_EQ(v.y, m->waterLevel * 256) << i;
            EXPECT_EQ(q->verts[1].extra & (mff_WATERLIT | mff_RIPPLE), mff_WATERLIT | mff_RIPPLE) << i;
            EXPECT_EQ(q->page >> 9, (water->pageRow8 & 0x78) | (water->pageColumn & 7)) << i;
            EXPECT_EQ(q->uv0[0], water->u) << i;
            EXPECT_EQ(q->uv0[1], water->v) << i;
        }
        // Keeps the test from passing when no cell with water was found.
        EXPECT_GT(cells, 100);
    }
}

// Follows one crossing through the turtle's states: 1 swims to the hero, 2 waits for him, 3
// carries him, 4 waits for him to leave, and 0 is free again.
TEST_F(RuinsLoadTest, AFetchedTurtleCarriesTheHeroAcross)
{
    Enter(6, 0);
    if (HasFatalFailure()) return;
    GameObject* shell = obj_FindByName("TURTLE1", 0);
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(gHeroObject, nullptr);
    TurtleArea* t = rui_Turtle(shell);
    for (int k = 0; k < 3; k++) gHeroObject->pos[k] = gRuinsFishPoints[0][k];   // he throws at the bay
    // He stands 3072 units away from the point in z, so he is not on the shell when it arrives.
    gHeroObject->pos[2] -= 3072;
    gHeroObject->pos[1] = 1024;
    // As the fish thrown at the first bay's near shore sets it.
    for (int k = 0; k < 3; k++) t->target[k] = gRuinsFishPoints[0][k], t->secondTarget[k] = gRuinsFishPoints[1][k];
    // State 1 goes in last, after target has the near shore and secondTarget the far one.
    t->state = 1;
    EXPECT_LT(FramesWhile(t, 1, 6000), 6000);
    ASSERT_EQ(t->state, 2);
    col_PlaceOnBox(t->collider, gHeroObject);
    // The previous position follows the jump onto the shell, so that the move does not count as a
    // long step in the next update.
    gHeroObject->prevPos[0] = gHeroObject->pos[0], gHeroObject->prevPos[2] = gHeroObject->pos[2];
    EXPECT_LT(FramesWhile(t, 2, 10), 10) << "the hero on the shell sets it off";
    EXPECT_LT(FramesWhile(t, 3, 6000), 6000);
    EXPECT_EQ(t->state, 4);
    // Takes the height from the point itself, so only the distance across the ground counts. He
    // may be up to one cell of 2048 off.
    const i32 flat[3] = { gHeroObject->pos[0], gRuinsFishPoints[1][1], gHeroObject->pos[2] };
    EXPECT_LT(obj_GetDistance(flat, gRuinsFishPoints[1]), 2048) << "the hero came across with it";
    // He steps ashore: the turtle swims off.
    gHeroObject->pos[2] += 6144;
    gHeroObject->pos[1] = 1024;
    EXPECT_LT(FramesWhile(t, 4, 10), 10);
    EXPECT_EQ(t->state, 0);
}

TEST_F(RuinsLoadTest, EveryRowsModelAndSpriteIsOnEveryMap)
{
    for (int map : { 6, 9, 10, 2, 11 }) {
        Enter(map, 1);
        if (HasFatalFailure()) return;
        // The number an unknown name gives is asked for on each map and serves as the mark of a
        // missing model.
        const u16 none = ren_FindModel("NO SUCH MODEL");
        // The table ends at the row without a key. The kind picks the lookup: 1 is a model, 2 an
        // animation of a model set, and any other a sprite's animation, which is skipped where the
        // row names no model.
        for (const ObjectType* row = rui_GetObjectTable(); row->key; row++) {
            if (row->kind == 1) {
                EXPECT_NE(ren_FindModel(row->model), none) << map << " " << row->key;
            } else if (row->kind == 2) {
                EXPECT_GE(ren_FindAnim(ren_FindAnimSet(row->model), row->animation), 0) << map << " " << row->key;
            } else if (row->model) {
                EXPECT_GE(anm_FindAnim(anm_FindSet(row->model), row->animation), 0) << map << " " << row->key;
            }
        }
    }
}

TEST_F(RuinsLoadTest, TheTempleAndTheIceRuinsHaveTheirDoorsLeversAndPlatforms)
{
    Enter(9, 1);
    if (HasFatalFailure()) return;
    for (const char* door : { "DOOR1", "DOOR2", "DOOR3" }) {
        GameObject* d = obj_FindByName(door, 0);
        ASSERT_NE(d, nullptr) << door;
        EXPECT_EQ(d->area.door.motion, dmo_FADE) << door;
        obj_OpenByName(door);
        // Calls the door's own update 40 times, enough for the fade to finish, without running the
        // rest of the world.
        for (int f = 0; f < 40; f++) d->behave(d);
        EXPECT_EQ(d->area.door.state, dst_OPEN) << door << " opens when the parrot's code is said";
    }
    GameObject* reset = obj_FindByName("RUINS RESETSWITCH", 0);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->area.sw.motion, smo_ROTATE);

    Enter(10, 1);
    if (HasFatalFailure()) return;
    GameObject* wing = obj_FindByName("IRDOOR3", 0);
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(wing->area.door.motion, dmo_SWING);
    for (const char* lever : { "SWITCH01", "SWITCH02" }) {
        GameObject* l = obj_FindByName(lever, 0);
        ASSERT_NE(l, nullptr) << lever;
        EXPECT_EQ(l->area.sw.rotation[2], 300) << lever;
    }
    for (const char* platform : { "DP1", "DP2" }) {
        GameObject* p = obj_FindByName(platform, 0);
        ASSERT_NE(p, nullptr) << platform;
        EXPECT_EQ(p->area.platform.topSpeed, 120) << platform;
        // A platform without its first path would load but have nowhere to go.
        EXPECT_NE(p->area.platform.paths[0], nullptr) << platform << ": on its path";
    }
}

}   // namespace

namespace {

// Matches the full name, case included, and returns null if the level has no such zone. The
// pointer goes into the level itself and is good as long as the level is.
const TriggerZone* ZoneOf(const LevelDesc& level, const char* name)
{
    for (const TriggerZone& z : level.zones)
        if (std::strcmp(z.name, name) == 0) return &z;
    return nullptr;
}

i32 Middle(const TriggerZone& z, int k) { return (z.min[k] + z.max[k]) / 2; }

TEST(RuinsSample, TheScenesPointsLieOnTheirMaps)
{
    // The thief ape's camera and the parrot's home; the thunder machine's last camera point and the
    // Old One's walk; the crystal room's talk camera.
    const struct {
        int map;
        i32 x, z;
    } points[] = { { 9, 172032, 76800 },  { 9, 20480, 20480 },   { 11, 110592, 178176 },
                   { 11, 139264, 104448 }, { 11, 137216, 87040 }, { 1, 17408, 31744 } };
    for (const auto& p : points) {
        // Cells times 2048 give the map's edge. Map 9 has 86 columns and ends at 176128, so the
        // camera at 172032 is still inside it.
        EXPECT_LT(p.x, Map(p.map).columns * 2048) << p.map << ": " << p.x;
        EXPECT_LT(p.z, Map(p.map).rows * 2048) << p.map << ": " << p.z;
    }
}

TEST(RuinsSample, ACodeStoneStandsBesideEachFeedingPlaceAndTheHoldersZonesKeepApart)
{
    // The parrot eats three seconds at a feeding place: its code stone lies a few steps away.
    for (int n = 1; n <= 5; n++) {
        const std::string feed = "E_FEED" + std::to_string(n), train = "E_TRAIN_CODE" + std::to_string(n);
        const TriggerZone* f = ZoneOf(Map(9), feed.c_str());
        const TriggerZone* t = ZoneOf(Map(9), train.c_str());
        ASSERT_TRUE(f && t) << n;
        // Adds the distances in x and z between the two middles; together they may come to two
        // cells. Height is left out.
        EXPECT_LE(std::abs(Middle(*f, 0) - Middle(*t, 0)) + std::abs(Middle(*f, 2) - Middle(*t, 2)), 4096) << n;
    }
    // The hero standing at one holder of the crystal room is in no other holder's zone: a stride of
    // free floor lies between the zones.
    const char* const holders[5] = { "E_GC", "E_RC", "E_BC", "E_YC", "E_WC" };
    for (const char* a : holders)
        for (const char* b : holders) {
            if (a == b) continue;
            const TriggerZone* za = ZoneOf(Map(1), a);
            const TriggerZone* zb = ZoneOf(Map(1), b);
            ASSERT_TRUE(za && zb) << a << " " << b;
            constexpr i32 kStride = 1024;
            // A gap on one axis is enough. A zone that ends at x 4096 and one that begins at 5120
            // are just far enough apart, with exactly one stride between them.
            const bool apart = za->max[0] + kStride <= zb->min[0] || zb->max[0] + kStride <= za->min[0] ||
                               za->max[2] + kStride <= zb->min[2] || zb->max[2] + kStride <= za->min[2];
            EXPECT_TRUE(apart) << a << " and " << b;
        }
}

TEST(RuinsSample, TheSaveHintOpensNoAnswerBoxAfterIt)
{
    // The hint's answer runs again when a box after it closes: a yes would open the save menu twice.
    for (const auto& [key, text] : ruiw_Texts("ENGLISH"))
        if (key == "SAVE_HINT") {
            // back() may not be called on an empty text, so the test has to stop here first.
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), u'@');
            return;
        }
    // Reached only if no text has the key, since the match above returns. Without it a missing
    // hint would pass unnoticed.
    ADD_FAILURE() << "no SAVE_HINT";
}

}   // namespace
