// The sample tower: its levels hold the sizes, floors, entries and names the tower's scripts need, every
// map loads through the map change, and on the laboratory the lasers hurt, the crate switches laser 4
// and the state comes back from a save; the creatures stand on their maps, find their figures, rules
// and sounds, and fight the hero, who lives through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/memory.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "regions/tower/tower.h"
#include "render/anim.h"
#include "render/texture.h"
#include "shell/datafile.h"
#include "shell/gamestate.h"
#include "shell/levelblob.h"
#include "shell/mainloop.h"
#include "shell/mapchange.h"
#include "shell/rules.h"
#include "tests/regions/sample_level.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/regions/region_rows.h"
#include "tools/rules_writer.h"
#include "tools/tower_writer.h"
#include "tools/tpl_writer.h"
#include "ui/text.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/respawn.h"
#include "world/script.h"
#include "world/trigger.h"
#include "world/verbs.h"
#include "world/ai.h"
#include "world/collision.h"
#include "render/particle.h"

namespace {

const int kMaps[] = { 1, 2, 4, 5, 6, 13, 17 };

const LevelDesc& Map(int map)
{
    static std::vector<LevelDesc> levels;
    if (levels.empty())
        for (int m = 0; m <= 17; m++) levels.push_back(twrw_Map(m));
    return levels[size_t(map)];
}

const TriggerZone* Zone(const LevelDesc& level, const char* name)
{
    for (const TriggerZone& z : level.zones)
        if (!std::strcmp(z.name, name)) return &z;
    return nullptr;
}

const ObjectPlacement* Placed(const LevelDesc& level, const char* name)
{
    for (const ObjectPlacement& o : level.objects)
        if (!std::strncmp(reinterpret_cast<const char*>(o.priv), name, sizeof o.priv)) return &o;
    return nullptr;
}

TEST(TowerSample, MapsHaveTheSizesFloorsAndEntriesTheScriptsCountOn)
{
    const struct {
        int map, columns, rows;
        const char* member;
        const char* set;
    } sizes[] = { { 1, 16, 16, "TOWER1", "TOWER_IN" },     { 2, 30, 38, "TOWER2", "TOWER_IN" },
                  { 4, 91, 43, "TOWER4", "TOWER_IN" },     { 5, 36, 75, "TOWER5", "TOWER_IN" },
                  { 6, 43, 47, "TOWER6", "TOWER_IN" },     { 13, 37, 53, "UT_TEST", "TOWER_IN" },
                  { 17, 71, 71, "TOWER_BOSS", "TOWER_BS" } };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.map);
        const LevelDesc& level = Map(s.map);
        EXPECT_GE(level.columns, s.columns);
        EXPECT_GE(level.rows, s.rows);
        ASSERT_EQ(level.grid.size(), size_t(level.rows) * level.columns * 2);
        EXPECT_STREQ(twrw_MapInfo(s.map)->member, s.member);
        EXPECT_STREQ(twrw_MapInfo(s.map)->set, s.set);
        for (int entry = 0; entry <= 5; entry++) EXPECT_NE(smpl_Entry(level, entry), nullptr) << "entry " << entry;
    }
    EXPECT_EQ(int((Map(17).grid[0] >> 4) & 63), 0) << "the summit's floor at 0";
    EXPECT_EQ(int((Map(6).grid[0] >> 4) & 63) * 512, 13312) << "the laboratory's floor under its lasers";
}

TEST(TowerSample, TheNamesTheScriptsLookForAreOnTheirMaps)
{
    const struct {
        int map;
        const char* name;
    } zones[] = { { 1, "W_6_4_2_225" },     { 1, "W_6_5_1_225" }, { 1, "W_6_6_2_225" }, { 4, "W_6_1_3_225" },
                  { 4, "WD_CLOSELIBDOOR" }, { 5, "W_6_1_5_170" }, { 6, "W_6_1_4_45" },  { 6, "_LASER1" },
                  { 6, "_LASER2" },         { 6, "_LASER3" },     { 6, "_LASER4" },     { 6, "_LASER5" },
                  { 17, "W_SAVEHINT" } };
    for (const auto& z : zones) EXPECT_NE(Zone(Map(z.map), z.name), nullptr) << z.map << " " << z.name;
    for (const char* name : { "HEILBRUNNEN", "MANABRUNNEN", "FOYERDOOR2" })
        EXPECT_NE(Placed(Map(1), name), nullptr) << name;
    for (const char* name : { "GENLEVER1", "GENLEVER2", "GENLEVER3", "KISTE2 (DRAG)" })
        EXPECT_NE(Placed(Map(6), name), nullptr) << name;
    // Laser 4's crate, placed a cell's half short of where it stands, is two cells off the beam at
    // the x that blocks it.
    const ObjectPlacement* crate = Placed(Map(6), "KISTE2 (DRAG)");
    const TriggerZone* z4 = Zone(Map(6), "_LASER4");
    ASSERT_TRUE(crate && z4);
    EXPECT_EQ(crate->pos[0] + 1024, 83968);
    EXPECT_EQ(crate->pos[2] + 1024 - 2 * 2048, 88064);
    EXPECT_TRUE(z4->min[0] <= 83968 && 83968 <= z4->max[0]);
    EXPECT_FALSE(z4->min[2] <= crate->pos[2] + 1024 && crate->pos[2] + 1024 <= z4->max[2]) << "it starts off the beam";
}

// The placement of that name, object or figure: 1 shown, 2 hidden, 0 none.
int Shown(const LevelDesc& level, const char* name)
{
    auto named = [&](const u8* priv, u32 flags) {
        if (std::strncmp(reinterpret_cast<const char*>(priv), name, 32)) return 0;
        return (flags & plc_HIDDEN) ? 2 : 1;
    };
    for (const CreaturePlacement& c : level.creatures)
        if (int n = named(c.priv, c.flags)) return n;
    for (const ObjectPlacement& o : level.objects)
        if (int n = named(o.priv, o.flags)) return n;
    return 0;
}

bool HasPatch(const LevelDesc& level, const char* name)
{
    for (const CellPatchDesc& p : level.patches)
        if (p.name == name) return true;
    return false;
}

// The mountain path, the foyer, the corridor and the library hold every zone, figure, door, switch
// and cell patch their scripts name, hidden where a scene shows them; every teleport and exit of
// the tower lands on an entry point of its map.
TEST(TowerSample, EveryNameTheScriptsUseIsOnItsMap)
{
    enum { Z, SHOWN, HIDDEN_, PATCH_ };
    const struct {
        int map;
        const char* name;
        int what;
    } cases[] = {
        { 13, "WD_BULLYCRY", Z },      { 13, "WD_TALIS_FALLS", Z },   { 13, "_ENEMYCOUNT1", Z },
        { 13, "WJ_6_1_0_0", Z },       { 13, "BULLY", SHOWN },        { 13, "TALIS", SHOWN },
        { 13, "BRIDGE1", SHOWN },      { 13, "BRIDGE2", SHOWN },      { 13, "BRIDGE3", SHOWN },
        { 13, "BBRIDGE", PATCH_ },     { 1, "W_6_4_2_225", Z },       { 1, "W_6_5_1_225", Z },
        { 1, "W_6_6_2_225", Z },       { 1, "WJ_6_2_0_0", Z },        { 1, "HEILBRUNNEN", SHOWN },
        { 1, "MANABRUNNEN", SHOWN },   { 1, "FOYERDOOR2", SHOWN },    { 2, "WD_MENTORASQ1", Z },
        { 2, "ED_BOOKDOOR", Z },       { 2, "ED_COSAREA", Z },        { 2, "SCONFI", Z },
        { 2, "WJ_6_4_0_0", Z },        { 2, "TW_OLDONE", SHOWN },     { 2, "BOOKDOOR1", SHOWN },
        { 2, "IT ZUGKETTE", SHOWN },   { 2, "_COSSW", SHOWN },        { 2, "CONFIDOOR1", SHOWN },
        { 2, "SCONFI", SHOWN },        { 2, "CONFIDOOR5", SHOWN },    { 2, "CONFIDOOR8", SHOWN },
        { 2, "QT1", SHOWN },           { 2, "QT2", SHOWN },           { 2, "QT3", SHOWN },
        { 2, "QT4", SHOWN },           { 2, "QT5", SHOWN },           { 2, "QT6", SHOWN },
        { 2, "QT7", SHOWN },           { 2, "QT8", SHOWN },           { 4, "W_6_1_3_225", Z },
        { 4, "WD_MENTORBALKON", Z },   { 4, "WD_LIGHTSPELL", Z },     { 4, "WD_CLOSELIBDOOR", Z },
        { 4, "E_DOORLIB1", Z },        { 4, "ED_SECRETDOOR", Z },     { 4, "ED_SLIB1", Z },
        { 4, "EDO_DOORLIB2", Z },      { 4, "WJ_6_5_0_0", Z },        { 4, "OLDONE", SHOWN },
        { 4, "OLDONE_ENEMY", SHOWN },  { 4, "TOWER_LIBARIAN", HIDDEN_ }, { 4, "Q_GLASSES", SHOWN },
        { 4, "SECRETDOOR", SHOWN },    { 4, "SECRETSWITCH", SHOWN },  { 4, "IT SAULEN SCHALTER", SHOWN },
        { 4, "QTLIB1", SHOWN },        { 4, "QTLIB2", SHOWN },        { 4, "QTLIB3", SHOWN },
        { 4, "QTLIB4", SHOWN },        { 4, "DOORLIB1", SHOWN },      { 4, "DOORLIB2", SHOWN },
        { 4, "DOORLIB3", SHOWN },      { 4, "DOORLIB4", SHOWN },      { 4, "DOORLIB5", SHOWN },
        { 4, "DOORLIB6", SHOWN },      { 4, "DOORLIB9", SHOWN },      { 5, "W_6_1_5_170", Z },
        { 5, "W_GHOSTTRIGGER", Z },    { 5, "_OBEN", Z },             { 5, "_UNTEN", Z },
        { 5, "ED_SCRYPT1", Z },        { 5, "WJ_6_6_0_0", Z },        { 5, "TOWER_LIBARIAN", SHOWN },
        { 5, "SCHIEBE_1", SHOWN },     { 5, "SCHIEBE_5", SHOWN },     { 6, "W_6_1_4_45", Z },
        { 6, "ED_SLAB1", Z },          { 17, "W_SAVEHINT", Z },
    };
    for (const auto& c : cases) {
        const LevelDesc& level = Map(c.map);
        switch (c.what) {
        case Z: EXPECT_NE(Zone(level, c.name), nullptr) << c.map << " " << c.name; break;
        case PATCH_: EXPECT_TRUE(HasPatch(level, c.name)) << c.map << " " << c.name; break;
        default: EXPECT_EQ(Shown(level, c.name), c.what == SHOWN ? 1 : 2) << c.map << " " << c.name; break;
        }
    }
    // The teleports ("W_6_" map, entry, heading) and the exits ("WJ_6_" the same) land on entries.
    for (int map : kMaps)
        for (const TriggerZone& z : Map(map).zones) {
            int to = -1, entry = -1, heading = -1;
            if (std::sscanf(z.name, "W_6_%d_%d_%d", &to, &entry, &heading) != 3 &&
                std::sscanf(z.name, "WJ_6_%d_%d_%d", &to, &entry, &heading) != 3)
                continue;
            ASSERT_TRUE(to >= 0 && to <= 17) << z.name;
            EXPECT_NE(smpl_Entry(Map(to), entry), nullptr) << map << " " << z.name;
        }
}

int CountCreatures(const LevelDesc& level, const char* key)
{
    int n = 0;
    for (const CreaturePlacement& c : level.creatures)
        if (!std::strncmp(c.key, key, sizeof c.key)) n++;
    return n;
}

TEST(TowerSample, TheCreaturesStandOnTheirMapsWithTheirRules)
{
    const struct {
        int map;
        const char* key;
        int count;
    } cases[] = { { 2, "T_LICHE", 1 },    { 2, "T_SKELETON", 1 }, { 2, "T_CASANDRA", 1 },
                  { 2, "T_GARGOYLE", 1 }, { 6, "T_SKELETON", 2 }, { 6, "T_GARGOYLE", 1 },
                  { 13, "T_YEG", 1 },     { 13, "T_SNOWMAN", 1 }, { 13, "T_SNOWKOBOLD", 2 } };
    for (const auto& c : cases) EXPECT_EQ(CountCreatures(Map(c.map), c.key), c.count) << c.map << " " << c.key;
    rgnt_LoadRules(rulw_RegionRules(twrw_Rules()));
    for (const auto& c : cases) {
        const CreatureRule* r = rul_FindCreature(c.key);
        ASSERT_NE(r, nullptr) << c.key;
        for (u8 share : r->resist) EXPECT_EQ(share, 100) << c.key << ": every kind of blow bites in full";
    }
    for (const char* a : kTowerAttacks) EXPECT_NE(rul_FindAttack(a), nullptr) << a;
    // The corridor's and the library's magic torches are lit by the fireball's fire.
    const AttackRule* fireball = rul_FindAttack("W_FIREBALL");
    ASSERT_NE(fireball, nullptr);
    EXPECT_EQ(fireball->shares[2], 100) << "all fire";
    EXPECT_EQ(fireball->shares[0], 0);
    gCreatureRuleCount = gAttackRuleCount = 0;
}

class TowerLoadTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        stats_ = {};
        savedStats_ = gHeroStats;
        gHeroStats = &stats_;
        const RegionFiles files = { "TOWER",    twrw_AddPictures, twrw_AddTextures, twrw_AddSounds,
                                    twrw_Texts, twrw_Rules,       twrw_SpeechPack };
        for (const DataFile& f : rgnw_RegionFiles(twrw_Archives(), files)) Write(f.name, f.bytes);
        gMapNumber = -1;   // nothing shown yet
        twr_ResetState();
    }
    void TearDown() override
    {
        gHeroStats = savedStats_;
        RegionLoadTest::TearDown();
    }
    void Enter(int map, int entry) { RegionLoadTest::Enter(6, map, entry); }
    // The hero in the middle of a zone's box.
    static void StandIn(const char* zone)
    {
        const TriggerZone* z = trg_FindZone(zone);
        ASSERT_NE(z, nullptr) << zone;
        for (int k = 0; k < 3; k++) gHeroObject->pos[k] = i32((i64(z->min[k]) + z->max[k]) / 2);
        gHeroObject->blinkTimer = 0;
        gHeroObject->state = hst_STAND;
    }
    static int LossIn(const char* zone)
    {
        StandIn(zone);
        const int before = gHeroObject->hitPoints;
        twr_Update();
        return before - gHeroObject->hitPoints;
    }
    HeroStats stats_{};
    HeroStats* savedStats_ = nullptr;
};

TEST_F(TowerLoadTest, EveryMapLoadsWithTheHeroAtHisEntryPoint)
{
    const struct {
        int map, entry;
    } steps[] = { { 1, 0 }, { 2, 5 }, { 4, 0 }, { 5, 5 }, { 6, 0 }, { 13, 5 }, { 17, 0 }, { 1, 5 } };
    for (const auto& [map, entry] : steps) {
        SCOPED_TRACE(map);
        Enter(map, entry);
        if (HasFatalFailure()) return;
        EXPECT_EQ(gCurrentMapEntry, &gMapTables[6][map - 1]);
        const ObjectPlacement* e = smpl_Entry(Map(map), entry);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(gCameraFocus[0], e->pos[0] + 1024) << "entry " << entry;
        EXPECT_EQ(gCameraFocus[2], e->pos[2] + 1024) << "entry " << entry;
        EXPECT_GE(snd_FindSound("ELECTRIC"), 0);
        EXPECT_GE(snd_FindSound("MOUNTAIN_WIND"), 0);
    }
}

// Every sound the tower's scripts play by name is in its bank, on every map.
TEST_F(TowerLoadTest, EverySoundTheScriptsPlayIsInTheBank)
{
    for (int map : kMaps) {
        SCOPED_TRACE(map);
        Enter(map, 0);
        if (HasFatalFailure()) return;
        for (const char* name : { "ARKAN", "BOMBTICK", "COAL", "DOOR", "EARTHQUAKE", "ELECTRIC", "FIRECAST", "FLAME",
                                  "LIGHTNING", "MOUNTAIN_WIND", "QUEST", "SHIELDLOOP", "SNOWMAN_DEAD", "SWITCH",
                                  "TELEPORT", "TELEPORTER", "UDRAGON_ICELOOP", "UDRAGON_STONE" })
            EXPECT_GE(snd_FindSound(name), 0) << name;
    }
}

TEST_F(TowerLoadTest, OnTheLaboratoryTheLasersHurtTheCrateSwitchesAndASaveKeepsThem)
{
    Enter(6, 0);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    gHeroObject->hitPoints = 200;
    EXPECT_EQ(LossIn("_LASER1"), 1);
    EXPECT_EQ(LossIn("_LASER5"), 1) << "laser 4's far stretch";
    for (const char* lever : { "GENLEVER1", "GENLEVER2", "GENLEVER3" })
        EXPECT_NE(obj_FindByName(lever, 0), nullptr) << lever;
    GameObject* crate = obj_FindByName("KISTE2 (DRAG)", 0);
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(crate->typeMask & otm_DRAGGABLE);
    ASSERT_EQ(crate->pos[0], 83968);
    crate->pos[2] -= 2 * 2048;   // pushed two cells onto the beam
    EXPECT_EQ(LossIn("_LASER5"), 0) << "the crate cuts the beam short";
    EXPECT_EQ(LossIn("_LASER4"), 1);
    EXPECT_EQ(twr_Shield(twr_LabShield())->generators[3], 0);
    crate->pos[0] += 2048;   // one cell past the stop: laser 4 counts as off
    EXPECT_EQ(LossIn("_LASER4"), 0);

    twr_PullLaserLever(1);   // laser 2 and laser 4 to blue
    twr_LabShield()->hitPoints = 500;
    twr_StoreMapState();
    ASSERT_EQ(app_FillGameState(), 1);
    twr_PullLaserLever(1);
    twr_ResetState();
    app_ApplyGameState();
    int frames = 0;
    while (frames < 3 && !app_ChangeMap()) frames++;
    gGameMode &= ~mode_RESTORE;
    EXPECT_EQ(gMapNumber, 6);
    const u8 lasers[4] = { 2, 1, 2, 1 };
    EXPECT_EQ(std::memcmp(gTowerState.laserStates, lasers, 4), 0);
    ASSERT_NE(twr_LabShield(), nullptr);
    EXPECT_EQ(twr_LabShield()->hitPoints, 500);
    EXPECT_EQ(gTowerState.labInitDone, 1);
}

// Each creature map: the figures chain the attack back to the move, the creatures come and strike,
// and the hero, standing at the entry, is worn down but lives.
TEST_F(TowerLoadTest, TheCreaturesFightTheHeroWhoLives)
{
    const struct {
        int map;
        std::vector<const char*> attacks;
    } maps[] = { { 2, { "W_LICHE", "W_TSKELETON" } }, { 6, { "W_TSKELETON" } }, { 13, { "W_YEG", "W_SNOWKOBOLD" } } };
    for (const auto& m : maps) {
        SCOPED_TRACE(m.map);
        Enter(m.map, 0);
        if (HasFatalFailure()) return;
        ASSERT_NE(gHeroObject, nullptr);
        for (const char* set : { "YEG", "SNOWMAN", "LICHE", "CASTLE_SKELETON", "CASANDRA", "STONE_GARGOYLE",
                                 "SNOWKOBOLD", "SNOWKOBOLD_MISSILE" })
            EXPECT_GE(anm_FindSet(set), 0) << set;
        EXPECT_GE(snd_FindSound("LICHE_WALK1"), 0);
        EXPECT_GE(snd_FindSound("YEG_ATTACK"), 0);
        gHeroObject->hitPoints = 60;
        std::vector<bool> seen(m.attacks.size());
        bool lost = false;
        for (int f = 0; f < 900; f++) {
            obj_UpdateAll();
            ai_Update();
            for (GameObject& o : gObjectPool) {
                if (!o.kind || (o.flagsA & ofa_REMOVED)) continue;
                if (o.kind == okd_SPRITE && o.visual.sprite.anim.anim < 0) lost = true;
                for (size_t i = 0; i < m.attacks.size(); i++)
                    if (o.attack && o.attack == rul_FindAttack(m.attacks[i])) seen[i] = true;
            }
        }
        for (size_t i = 0; i < m.attacks.size(); i++) EXPECT_TRUE(seen[i]) << m.attacks[i];
        EXPECT_FALSE(lost) << "every figure finds its animation";
        EXPECT_LT(gHeroObject->hitPoints, 60) << "the hero was struck";
        EXPECT_GT(gHeroObject->hitPoints, 0) << "and lives";
    }
}

TEST(TowerSample, TheTablesObjectsAndPeopleStandOnTheirMaps)
{
    const struct {
        int map;
        const char* name;
        const char* key;
    } objects[] = { { 4, "EYES NEAR", "IT_EYES" },     { 4, "EYES FAR", "IT_EYES" },   { 4, "CAGE", "IT_KAEFIG" },
                    { 5, "BEAMAREA1", "IT_BEAMAREA" }, { 6, "SHIELD", "IT_SHIELD" },   { 13, "BRIDGE1", "UT_BRIDGE1" },
                    { 13, "BRIDGE2", "UT_BRIDGE2" },   { 13, "BRIDGE3", "UT_BRIDGE3" } };
    for (const auto& o : objects) {
        const ObjectPlacement* p = Placed(Map(o.map), o.name);
        ASSERT_NE(p, nullptr) << o.name;
        EXPECT_STREQ(p->key, o.key) << o.name;
    }
    // The beam area stands in its zone.
    const ObjectPlacement* area = Placed(Map(5), "BEAMAREA1");
    const TriggerZone* zone = Zone(Map(5), "W_BEAMAREA1");
    ASSERT_TRUE(area && zone);
    for (int k : { 0, 2 }) EXPECT_TRUE(zone->min[k] <= area->pos[k] + 1024 && area->pos[k] + 1024 <= zone->max[k]) << k;
    // The models of every rigid row and the right wing, in every level.
    std::vector<std::string> names;
    for (const ObjectType* row = twr_GetObjectTable(); row->key; row++)
        if (row->kind == 1) names.push_back(row->model);
    names.push_back("OT_DOORWING_R");
    for (const auto& a : twrw_Archives())
        for (const RegionLevel& l : a.levels)
            for (const std::string& n : names) {
                int found = 0;
                for (const std::string& m : l.level.modelNames) found += m == n;
                EXPECT_EQ(found, 1) << l.member << " " << n;
            }
}

// On the sample maps: the near eyes turn away and darken while the far ones look on, the cage
// swings, the library ghost's faces show; the ritual hall's beam area binds its zone; the laboratory's shield stops the hero while the lasers
// feed it and lets him through once they are off; the bridge pieces fall in a snow of flakes.
TEST_F(TowerLoadTest, TheEyesTurnTheGhostShowsItsFacesTheShieldStopsAndTheBridgeFalls)
{
    Enter(4, 0);
    if (HasFatalFailure()) return;
    GameObject* nearEyes = obj_FindByName("EYES NEAR", 0);
    GameObject* farEyes = obj_FindByName("EYES FAR", 0);
    GameObject* cage = obj_FindByName("CAGE", 0);
    GameObject* ghost = obj_FindByName("LIBRARY GHOST", 0);
    ASSERT_TRUE(nearEyes && farEyes && cage && ghost);
    EXPECT_EQ(cage->behave, twr_UpdateSwinging);
    EXPECT_EQ(ghost->behave, twr_UpdateLibrarianGhost);
    Sprite* face = anm_FindSprite("FX_FACE_DEMON");
    ASSERT_NE(face, nullptr);
    prt_Init();
    int faces = 0;
    // The entry holds the people still for its first second.
    for (int f = 0; f < 60; f++) {
        obj_UpdateAll();
        for (int i = 0; i < gParticleCount; i++) faces += gParticleStack[i]->sprite == face;
    }
    EXPECT_EQ(twr_Eyes(nearEyes)->eyeState, 2);
    EXPECT_EQ(nearEyes->colour[0], 0);
    EXPECT_EQ(twr_Eyes(farEyes)->eyeState, 0);
    EXPECT_EQ(farEyes->colour[0], 200);
    EXPECT_GT(faces, 30);
    EXPECT_GT(ghost->colour[0], 0) << "grey, so its faces show";

    // The ritual hall's beam area binds its zone; dark while the first entry keeps the zone done.
    Enter(5, 0);
    if (HasFatalFailure()) return;
    GameObject* area = obj_FindByName("BEAMAREA1", 0);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(rui_BeamArea(area)->zone, trg_FindZone("W_BEAMAREA1"));
    prt_Init();
    twr_UpdateBeamArea(area);
    EXPECT_EQ(gParticleCount, 0);
    trg_ResetZone("W_BEAMAREA1");
    twr_UpdateBeamArea(area);
    EXPECT_EQ(gParticleCount, 1);

    Enter(6, 0);
    if (HasFatalFailure()) return;
    GameObject* shield = twr_LabShield();
    ASSERT_NE(shield, nullptr);
    ASSERT_NE(obj_FindByName("SHIELD", 0), nullptr) << "the placed one too";
    ASSERT_NE(twr_Shield(shield)->plasma, nullptr);
    for (int f = 0; f < 30; f++) obj_UpdateAll(), twr_Update();
    EXPECT_EQ(shield->hitPoints, SHIELD_MAX) << "fed by the green lasers";
    EXPECT_EQ(shield->pos[1], 15795);
    // A point on the floor, under the shield's base and inside its walls: where the hero's feet would go.
    const i32 inside[3] = { shield->pos[0], 13312, shield->pos[2] - 1024 };
    EXPECT_NE(col_TestBoxes(inside, nullptr), nullptr) << "the hero cannot pass";
    for (u8& l : gTowerState.laserStates) l = 0;
    for (int f = 0; f < 40; f++) obj_UpdateAll(), twr_Update();
    EXPECT_EQ(shield->hitPoints, 0);
    EXPECT_EQ(col_TestBoxes(inside, nullptr), nullptr) << "run down: open";

    Enter(13, 0);
    if (HasFatalFailure()) return;
    GameObject* pieces[3] = { obj_FindByName("BRIDGE1", 0), obj_FindByName("BRIDGE2", 0),
                              obj_FindByName("BRIDGE3", 0) };
    for (GameObject* p : pieces) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pos[1], 8704 + 4096) << "over the path, at the bridge scene's height";
        p->hitPoints = BRIDGE_COLLAPSE;
    }
    // The hero up by the bridge, at the far end of the path.
    for (int k : { 0, 2 }) gHeroObject->pos[k] = gCameraFocus[k] = pieces[0]->pos[k] + (k ? -4096 : 0);
    Sprite* flake = anm_FindSprite("W_SNOWFLAKE");
    prt_Init();
    const u32 serial = pieces[0]->serial;
    int flakes = 0, frames = 0;
    bool fell = false;
    auto standing = [&] {
        return pieces[0]->serial == serial && pieces[0]->kind && !(pieces[0]->flagsA & ofa_REMOVED);
    };
    for (; frames < 60 && standing(); frames++) {
        obj_UpdateAll();
        fell |= pieces[0]->pos[1] < 8704 + 4096;
        for (int i = 0; i < gParticleCount; i++) flakes += gParticleStack[i]->sprite == flake;
    }
    EXPECT_TRUE(fell);
    EXPECT_GT(flakes, 0);
    EXPECT_LT(frames, 30) << "gone by the end of its life, or on landing";
}

// The ritual hall's beam maze lies in the order its switches open it, each switch past the area before
// it with its lever; the laboratory's crate stands on the floor's top (where the hero takes hold of
// it), a cell's width inside the wall behind it, and the way to the summit lies in the shield's middle.
TEST(TowerSample, TheBeamMazeTheLaboratoryCrateAndTheSummitTeleportStandWhereTheyArePlayed)
{
    const LevelDesc& hall = Map(5);
    const char* const order[] = { "W_BEAMAREA1", "E_BEAMSWITCH1", "W_BEAMAREA3", "E_BEAMSWITCH3", "W_BEAMAREA4",
                                  "E_BEAMSWITCH4", "W_BEAMAREA2",   "E_BEAMSWITCH2", "W_BEAMAREA5", "W_BEAMDONE" };
    i32 last = 115712;   // where a closed area throws the hero back
    for (const char* name : order) {
        const TriggerZone* z = Zone(hall, name);
        ASSERT_NE(z, nullptr) << name;
        // A switch lies far enough past its area that the hero, acting from 2304 before its middle,
        // stands clear of the area.
        const i32 clear = name[0] == 'E' ? 2304 - 1024 : 0;
        EXPECT_GT(z->min[2] - clear, last) << name << " lies on beyond what came before";
        EXPECT_TRUE(z->min[0] <= 45568 && 45568 <= z->max[0]) << name << " on the maze's line";
        last = z->max[2];
        if (name[0] == 'E') {
            EXPECT_NE(Placed(hall, name + 2), nullptr) << name << "'s lever";
        }
        if (name[2] == 'B' && name[6] == 'A') {
            const std::string area = std::string("BEAMAREA") + name[10];
            const ObjectPlacement* p = Placed(hall, area.c_str());
            ASSERT_NE(p, nullptr) << area;
            EXPECT_TRUE(z->min[2] <= p->pos[2] + 1024 && p->pos[2] + 1024 <= z->max[2]) << area;
        }
    }
    EXPECT_LT(last, (hall.rows - 1) * 2048) << "before the far wall";
    EXPECT_NE(Zone(hall, "WD_BEAMPOLDER"), nullptr);

    const LevelDesc& lab = Map(6);
    const ObjectPlacement* crate = Placed(lab, "KISTE2 (DRAG)");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->pos[1], twrw_MapInfo(6)->base * 512 + 128) << "on the flat cells' top";
    EXPECT_LE(crate->pos[2] + 1024 + 2048 + 512, (lab.rows - 1) * 2048) << "room behind it to push";
    const TriggerZone* summit = Zone(lab, "W_6_17_0_180");
    ASSERT_NE(summit, nullptr);
    for (int k : { 0, 2 }) {
        const i32 shield = k ? 88064 : 75776;
        EXPECT_TRUE(summit->min[k] > shield - 2048 && summit->max[k] < shield + 2048) << "inside the shield, axis " << k;
    }
    for (const char* name : { "E_LASER1", "E_LASER2", "E_LASER3", "E_CODELOCK", "W_BATTLEENTER", "E_ASH", "W_ASH" })
        EXPECT_NE(Zone(lab, name), nullptr) << name;
}

}   // namespace
