// The steam-town creature tests' small world: a flat grid of 24 x 24 cells at ground 0, the steam town's
// rules with every creature and attack, the hero a plain object in front.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/steamtown/steamtown.h"
#include "render/light.h"
#include "render/model.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/rules.h"
#include "tests/regions/flat_world.h"
#include "tools/rules_writer.h"
#include "world/ai.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/object.h"
#include "tests/regions/region_rows.h"

namespace steamtown_fixture {

constexpr int kCells = 24;
const i32 kAt[3] = { 20480, 0, 20480 };
constexpr i16 kCalm = 30000;   // a think timer that keeps every decision off during a test
constexpr u16 kWalk = 256;
constexpr u16 kThink = 100;

inline const char* const kCreatureKeys[] = { "S_SKELETON", "S_SCARABEUS", "S_MUMMY",    "S_HULAX",     "S_SHOTEHT",
                                             "S_LEVRAN",   "S_DAUDIN",    "S_EMITTER1", "S_CRYSTARON", "S_OILMONSTER",
                                             "S_MINEMAN",  "S_STONEPILE", "S_PIG",      "S_CHICKEN",   "S_CROW" };
inline const char* const kAttackKeys[] = { "W_SKELETON", "W_MUMMY",   "W_HULAX",     "W_SHOTEHT",  "W_LEVRAN",
                                           "W_DAUDIN",   "W_MINEMAN", "W_CRYSTARON", "W_STONEPILE" };

using creature_world::CountBehaviour;
using creature_world::CountAttack;

class SteamTest : public ::testing::Test {
protected:
    u32 grid[kCells * kCells * 2] = {};
    CellMesh dry = {};
    GameObject* hero = nullptr;
    int region = 0;   // the region number before the test: a later map change must see a region change

    void LoadRules()
    {
        std::vector<CreatureRule> creatures;
        for (const char* k : kCreatureKeys) {
            CreatureRule r = rulw_Creature(k, 1, 0, 0);
            r.walkSpeed = kWalk;
            r.thinkTime = kThink;
            r.attackTime = 480;
            r.groupCourage = 40;
            r.homeRange = 4;
            creatures.push_back(r);
        }
        std::vector<AttackRule> attacks;
        for (const char* a : kAttackKeys) attacks.push_back(rulw_Attack(a, 0, 0, 0));
        rgnt_LoadRules(rulw_Build(creatures, attacks));
    }

    void SetUp() override
    {
        gFrameStep = 4096;
        rgnt_LayDryMesh(dry);
        rgnt_LayGround(grid, kCells, kCells, 2u << 4);
        region = gRegionNumber;
        rgnt_FreshCreatureWorld(2);
        lgt_Init();
        gHeroGear = {};
        LoadRules();
        hero = rgnt_CreatureHero();
        PlaceHero(8192);
    }
    void TearDown() override
    {
        gHeroGear = {};
        gRegionNumber = region;
        rgnt_ClearCreatureWorld();
    }
    // The hero straight ahead (north) of the spawn point.
    void PlaceHero(i32 ahead) { hero->pos[0] = kAt[0], hero->pos[1] = 0, hero->pos[2] = kAt[2] - ahead; }

    // Without a sprite bank the row's six slots are animations 0 to 5.
    GameObject* Make(const char* key, const i32* at = kAt)
    {
        GameObject* cr = stm_CreateCreature(key, at, nullptr);
        EXPECT_NE(cr, nullptr) << key;
        if (!cr) return nullptr;
        CreatureType* row = cr->area.creature.creatureType;
        for (int i = 0; i < 6; i++) row->anims[i] = (i8)i;
        cr->area.creature.thinkTimer = kCalm;
        cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, hero->pos) & 4095);
        for (int k = 0; k < 3; k++) cr->area.creature.target[k] = hero->pos[k];
        cr->water = NO_WATER;
        return cr;
    }
};

}   // namespace steamtown_fixture
