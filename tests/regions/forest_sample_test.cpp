// The sample forest: its maps hold every fighter, the wildlife, the piranhas over waypoints under
// water, the plant ringed by leaves, the guardian, the bandit wheels and the wisps; each map loads
// through the map change, and on the bridge the fighters strike, the piranhas leap and the plant
// throws its corn.
#include <gtest/gtest.h>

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
#include "tests/regions/region_load_fixture.h"
#include "tests/regions/region_rows.h"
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

namespace {

int Count(const LevelDesc& level, const char* key)
{
    int n = 0;
    for (const CreaturePlacement& c : level.creatures)
        if (!std::strncmp(c.key, key, sizeof c.key)) n++;
    for (const ObjectPlacement& o : level.objects)
        if (!std::strncmp(o.key, key, sizeof o.key)) n++;
    return n;
}

bool Named(const LevelDesc& level, const char* name)
{
    for (const ObjectPlacement& o : level.objects)
        if (!std::strncmp(reinterpret_cast<const char*>(o.priv), name, sizeof o.priv)) return true;
    return false;
}

TEST(ForestSample, EachMapHoldsWhatItShows)
{
    const struct {
        int map;
        const char* key;
        int count;
    } cases[] = {
        { 6, "F_KOBOLD", 1 },        { 6, "F_GORGOR", 1 },     { 6, "F_KOBOLD2", 1 },       { 6, "F_SWAMPTHING", 1 },
        { 6, "F_MANTIS", 1 },        { 6, "F_ASSEL", 1 },      { 6, "F_DARKLING", 1 },      { 6, "F_BUNNY", 2 },
        { 6, "F_BIRD2", 1 },         { 6, "F_JELLYFISH", 2 },  { 6, "F_PIRANHIA", 2 },      { 6, "FIO_BPLANT", 1 },
        { 6, "FIO_BBLATT", 6 },      { 6, "FC_GATEWING", 2 },  { 6, "F_MAGICACRYSTAL", 1 }, { 6, "F_FOGPATCH", 1 },
        { 6, "F_FOGPATCH2", 1 },     { 6, "FEXTREMOTRAP", 1 }, { 6, "DF_LEVER", 1 },        { 4, "F_GUARDFACE", 1 },
        { 4, "F_GUARDIAN_LARM", 1 }, { 8, "F_BANDIT", 3 },     { 2, "F_MAGICFLOWER", 1 },
    };
    for (const auto& c : cases) EXPECT_EQ(Count(frsw_Map(c.map), c.key), c.count) << c.map << " " << c.key;
    const LevelDesc bridge = frsw_Map(6);
    EXPECT_GE(bridge.columns, 66);
    EXPECT_GE(bridge.rows, 47);
    for (const char* name : { "BANDIT1", "BANDIT2", "BANDIT3" }) EXPECT_TRUE(Named(frsw_Map(8), name)) << name;
    EXPECT_TRUE(Named(frsw_Map(4), "GUARDFACE"));
}

// The piranhas' waypoints lie under water, and every leaf stands within reach of the plant.
TEST(ForestSample, ThePondHasWetNodesAndThePlantItsLeaves)
{
    const LevelDesc bridge = frsw_Map(6);
    ASSERT_EQ(bridge.waypoints.size(), 4u);
    for (const Waypoint& w : bridge.waypoints) {
        const i32 cx = (w.x * 64 - 1024) >> 11, cz = (w.z * 64 - 1024) >> 11;
        const u32 word = bridge.grid[2 * (size_t(cz) * bridge.columns + size_t(cx)) + 1];
        EXPECT_EQ(word >> 22, 2u) << "the pond's mesh";
        EXPECT_EQ((word >> 4) & 63, 0u) << "its floor below the shore";
    }
    i32 plant[3] = {};
    for (const CreaturePlacement& c : bridge.creatures)
        if (!std::strcmp(c.key, "FIO_BPLANT")) std::memcpy(plant, c.pos, sizeof plant);
    for (const CreaturePlacement& c : bridge.creatures)
        if (!std::strcmp(c.key, "FIO_BBLATT")) {
            const i32 dx = c.pos[0] - plant[0], dz = c.pos[2] - plant[2];
            EXPECT_LE(i64(dx) * dx + i64(dz) * dz, 5120ll * 5120) << "within the leaf's reach";
        }
}

TEST(ForestSample, TheRulesHaveEveryRowAndAttack)
{
    rgnt_LoadRules(rulw_RegionRules(frsw_Rules()));
    for (const CreatureType* row = frs_GetCreatureTable(); row->key; row++)
        EXPECT_NE(rul_FindCreature(row->key), nullptr) << row->key;
    for (const char* a : { "W_KOBOLD", "W_GORGOR", "W_KOBOLD2", "W_SWAMPTHING", "W_MANTIS", "W_ASSEL", "W_DARKLING",
                           "W_JELLYFISH", "W_PIRANHIA", "W_FIOCORN" })
        EXPECT_NE(rul_FindAttack(a), nullptr) << a;
    gCreatureRuleCount = gAttackRuleCount = 0;
}

class ForestLoadTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        const RegionFiles files = { "FOREST",   frsw_AddPictures, nullptr,        frsw_AddSounds,
                                    frsw_Texts, frsw_Rules,       frsw_SpeechPack };
        for (const DataFile& f : rgnw_RegionFiles(frsw_Archives(), files)) Write(f.name, f.bytes);
        gMapNumber = -1;
    }
    void Enter(int map) { RegionLoadTest::Enter(4, map, 0); }
};

TEST_F(ForestLoadTest, EachMapLoadsWithItsFiguresModelsAndSounds)
{
    for (int map : { 2, 4, 6, 8 }) {
        Enter(map);
        if (HasFatalFailure()) return;
        EXPECT_EQ(gLevelMapColumns, frsw_MapInfo(map)->columns) << map;
        for (const char* set :
             { "KOBOLD", "GORGOR", "MANTIS", "PIRANHIA", "LEAF", "KOBOLD2_MISSILE", "SWAMPTHING_MISSILE" })
            EXPECT_GE(anm_FindSet(set), 0) << map << " " << set;
        EXPECT_GE(anm_FindAnim(anm_FindSet("LEAF"), "BUCHE"), 0) << map;
        EXPECT_GE(anm_FindAnim(anm_FindSet("LEAF"), "LEAF"), 0)
            << map << ": the corn's leaves in the set every region has";
        EXPECT_NE(anm_FindSprite("DUSTSTAR_BLUE"), nullptr) << map;
        for (const char* sound : { "FIO_BPLANT_ATTACK", "MAGIC", "WHEEL", "LEAVES1", "SWITCH", "KOBOLD_ATTACK" })
            EXPECT_GE(snd_FindSound(sound), 0) << map << " " << sound;
        EXPECT_GE(ren_FindAnim(ren_FindAnimSet("BPLANT"), "BPLANT_ATTACK"), 0) << map;
    }
    Enter(4);
    GameObject* face = obj_FindByName("GUARDFACE", 0);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->behave, frs_UpdateGuardFace);
    EXPECT_NE(obj_FindByName("GUARDIAN_LARM", 0), nullptr);
    Enter(8);
    for (const char* name : { "BANDIT1", "BANDIT2", "BANDIT3" }) {
        GameObject* w = obj_FindByName(name, 0);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->behave, frs_UpdateBandit) << name;
    }
}

// On the bridge with the hero at the entry: the fighters come and strike, a piranha leaps ashore,
// the plant throws its corn, and the leaves it bursts into show as leaves.
TEST_F(ForestLoadTest, OnTheBridgeTheFightersStrikeThePiranhasLeapAndThePlantThrows)
{
    Enter(6);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    bool attacked = false, leapt = false, corn = false, lost = false;
    for (int f = 0; f < 900; f++) {
        obj_UpdateAll();
        ai_Update();
        for (GameObject& o : gObjectPool) {
            if (!o.kind || (o.flagsA & ofa_REMOVED)) continue;
            if (o.behave == frs_UpdatePiranha && frs_Creature(&o)->mode == 2) leapt = true;
            if (o.behave == frs_UpdatePlantCorn) corn = true;
            if (o.kind == okd_SPRITE && o.visual.sprite.anim.anim < 0) lost = true;
            if (o.attack && (o.typeMask & otm_HARMFUL) && o.attack == rul_FindAttack("W_KOBOLD")) attacked = true;
        }
    }
    EXPECT_TRUE(attacked) << "the kobold struck";
    EXPECT_TRUE(leapt) << "a piranha leapt";
    EXPECT_TRUE(corn) << "the plant threw its corn";
    EXPECT_FALSE(lost) << "every figure, leaf and log finds its animation";
}

}   // namespace
