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
#include "tests/regions/region_load_fixture.h"
#include "tools/hive_writer.h"
#include "tools/rules_writer.h"
#include "world/ai.h"
#include "world/creature.h"
#include "world/object.h"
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

TEST(HiveSample, MapsThreeAndFiveHoldWhatTheyShow)
{
    for (int map : { 3, 5 }) {
        const LevelDesc level = hivw_Map(map);
        for (const CreatureType* row = hiv_GetCreatureTable(); row->key; row++)
            EXPECT_GE(Count(level, row->key), 1) << map << " " << row->key;
        EXPECT_EQ(Count(level, "H_EMITTER"), 2) << map;
        EXPECT_GE(Count(level, "H_GLOWWORM"), 2) << map;
        for (const char* key : { "H_SPIDERWEB", "H_TRAP_TENTACLE", "H_VISION_FX", "TPORT_SYM" })
            EXPECT_GE(Count(level, key), 1) << map << " " << key;
        for (const CreaturePlacement& c : level.creatures)
            if (!std::strcmp(c.key, "H_EMITTER")) {
                EXPECT_NE(c.flags & plc_MESHCREATURE, 0u) << map;
            }
    }
    EXPECT_EQ(hivw_Map(4).columns, 0);
}

TEST(HiveSample, TheRulesHaveEveryRowAndAttack)
{
    Bytes rules = rulw_RegionRules(hivw_Rules());
    FILE* f = fmemopen(rules.data(), rules.size(), "rb");
    ASSERT_NE(f, nullptr);
    rul_Load(f);
    fclose(f);
    for (const CreatureType* row = hiv_GetCreatureTable(); row->key; row++)
        EXPECT_NE(rul_FindCreature(row->key), nullptr) << row->key;
    for (const char* a : { "W_ARCHER", "W_FLYBUG", "W_SPIDER", "W_SKULLGHOST", "W_CIRCLAR", "W_SKELETON2",
                           "W_STALAGMIT", "W_TENTACLE", "W_LIGHTNING" })
        EXPECT_NE(rul_FindAttack(a), nullptr) << a;
    gCreatureRuleCount = gAttackRuleCount = 0;
}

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
        if (HasFatalFailure()) return;
        EXPECT_EQ(gLevelMapColumns, hivw_MapInfo(map)->columns) << map;
        for (const char* set : { "SPIDER", "CIRCLAR", "SKELETON2", "ARCHER", "TPORT_SYM" })
            EXPECT_GE(anm_FindSet(set), 0) << map << " " << set;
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
        EXPECT_EQ(Live(hiv_UpdateEmitter), 2) << map;
        EXPECT_GE(Live(hiv_UpdateGlowworm), 2) << map;
        EXPECT_EQ(Live(hiv_UpdateWeb), 4) << map;
        GameObject* field = obj_FindByName("VISIONFIELD", 0);
        ASSERT_NE(field, nullptr) << map;
        EXPECT_EQ(field->draw, hiv_DrawVisionField);
    }
}

// On map 3 with the hero at the entry: the fighters come and strike, an emitter releases
// spiders, a sword swung across a web from the hero cuts it, and the field switched off fades.
TEST_F(HiveLoadTest, OnTheHollowTheFightersStrikeTheEmittersPumpAndAWebIsCut)
{
    Enter(3);
    if (HasFatalFailure()) return;
    ASSERT_NE(gHeroObject, nullptr);
    const int spiders = Live(hiv_UpdateSpider);
    bool attacked = false;
    int most = spiders;
    for (int f = 0; f < 900; f++) {
        obj_UpdateAll();
        ai_Update();
        for (GameObject& o : gObjectPool) {
            if (!o.kind || (o.flagsA & ofa_REMOVED)) continue;
            if (o.attack && (o.typeMask & otm_HARMFUL) && o.behave != nullptr && o.attack != rul_FindAttack("W_LIGHTNING"))
                attacked = true;
        }
        const int now = Live(hiv_UpdateSpider);
        most = now > most ? now : most;
    }
    EXPECT_TRUE(attacked) << "a fighter struck";
    EXPECT_GT(most, spiders) << "an emitter released a spider";
    GameObject* web = obj_FindByName("WEB1", 0);
    ASSERT_NE(web, nullptr);
    const HiveWebArea* w = hiv_Web(web);
    gHeroObject->pos[0] = (w->lineA[0] + w->lineB[0]) / 2;
    gHeroObject->pos[2] = w->lineA[1] + 1024;
    GameObject* sword = obj_Create(okd_SENSOR);
    ASSERT_NE(sword, nullptr);
    sword->typeMask = 0x1000;
    sword->pos[0] = gHeroObject->pos[0], sword->pos[1] = gHeroObject->pos[1], sword->pos[2] = w->lineA[1] - 1024;
    obj_UpdateAll();
    EXPECT_EQ(web->state, 2);
    GameObject* field = obj_FindByName("VISIONFIELD", 0);
    ASSERT_NE(field, nullptr);
    field->hitPoints |= HIVE_FIELD_OFF;
    for (int f = 0; f < 260; f++) hiv_DrawVisionField(field);
    EXPECT_EQ(field->hitPoints & HIVE_FIELD_ENERGY, 0);
}

}   // namespace
