// The hive tests' small world: a flat grid of 24 x 24 cells at 1024, the hive's rules with every
// creature and attack, the hero a plain object in front.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/hive/hive.h"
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

namespace hive_fixture {

// Builds a flat world with rules and a hero, in which the region's tests can create creatures and
// step them by hand. SetUp lays the ground, starts a fresh creature world, loads the rules and
// only then makes and places the hero; Make needs both rules and hero. A fixture that derives from
// this one must run this SetUp first. Everything lies around kAt, with north towards smaller z.
constexpr int kCells = 24;
// Must agree with the cell word given to rgnt_LayGround: the 2 shifted up by 4 is a base height of
// 2 steps of 512, which is 1024.
constexpr i32 kGround = 1024;
const i32 kAt[3] = { 20480, kGround, 20480 };
constexpr i16 kCalm = 30000;   // a think timer that keeps every decision off during a test
constexpr u16 kWalk = 256;
constexpr u8 kFactor = 40;
constexpr u16 kThink = 100;

// A creature key needs a rule here before the tests can create it, so a new table row needs its
// key in this list.
inline const char* const kCreatureKeys[] = { "H_BAT",        "H_SPIDER",  "H_SKULLGHOST", "H_CIRCLAR",
                                             "H_SKELETON",   "H_EMITTER", "H_BABYSPIDER", "H_GLOWWORM",
                                             "H_SPIDER2",    "H_FLYBUG",  "V_ARCHER" };
inline const char* const kAttackKeys[] = { "W_ARCHER",  "W_FLYBUG",   "W_SPIDER",   "W_SKULLGHOST", "W_CIRCLAR",
                                           "W_SKELETON2", "W_STALAGMIT", "W_TENTACLE", "W_LIGHTNING" };

using creature_world::CountBehaviour;

class HiveTest : public ::testing::Test {
protected:
    // Two words for a cell.
    u32 grid[kCells * kCells * 2] = {};
    CellMesh dry = {};
    GameObject* hero = nullptr;

    void LoadRules()
    {
        std::vector<CreatureRule> creatures;
        for (const char* k : kCreatureKeys) {
            CreatureRule r = rulw_Creature(k, 1, 0, 0);
            r.walkSpeed = kWalk;
            r.thinkTime = kThink;
            r.attackTime = 480;
            r.groupCourage = kFactor;
            r.homeRange = 4;
            creatures.push_back(r);
        }
        std::vector<AttackRule> attacks;
        for (const char* a : kAttackKeys) attacks.push_back(rulw_Attack(a, 0, 0, 0));
        Bytes rules = rulw_Build(creatures, attacks);
        // Reads the rules from memory through the same loader as a file. The stream works on the
        // buffer of rules itself, so it is closed before that goes out of scope.
        FILE* f = fmemopen(rules.data(), rules.size(), "rb");
        ASSERT_NE(f, nullptr);
        rul_Load(f);
        fclose(f);
    }

    void SetUp() override
    {
        // This step counts as 16 ticks a frame, the figure the tests divide by.
        gFrameStep = 4096;
        rgnt_LayDryMesh(dry);
        rgnt_LayGround(grid, kCells, kCells, 1u << 22 | 2u << 4);
        rgnt_FreshCreatureWorld(3);
        lgt_Init();
        LoadRules();
        hero = rgnt_CreatureHero();
        hero->hitPoints = 40;
        PlaceHero(8192);
    }
    void TearDown() override
    {
        rgnt_ClearCreatureWorld();
    }
    // The hero straight ahead (north) of the spawn point.
    void PlaceHero(i32 ahead) { hero->pos[0] = kAt[0], hero->pos[1] = kGround, hero->pos[2] = kAt[2] - ahead; }

    // Without a sprite bank: move animation 0, attack 1, hit 2, extra 3.
    GameObject* Make(const char* key, const i32* at = kAt)
    {
        GameObject* cr = hiv_CreateCreature(key, at, nullptr);
        EXPECT_NE(cr, nullptr) << key;
        // The failure is already noted, but an EXPECT does not stop the test, so callers check for
        // null themselves.
        if (!cr) return nullptr;
        CreatureType* row = cr->area.creature.creatureType;
        // Writes into the shared table row, so later creatures of the same key have these
        // animations too; entry 0 is left alone.
        for (int i = 0; i < 4; i++) row->anims[i + 1] = (i8)i;
        cr->area.creature.thinkTimer = kCalm;
        cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, hero->pos) & 4095);
        for (int k = 0; k < 3; k++) cr->area.creature.target[k] = hero->pos[k];
        cr->water = NO_WATER;
        return cr;
    }
    // Fills the pool; returns how many records it took.
    int FillPool()
    {
        int n = 0;
        while (obj_Create(okd_LOGIC)) n++;
        return n;
    }
};

}   // namespace hive_fixture
