// The small world of the tests of creatures on the standard creature frame (the tower's and the
// volcano's): a flat dry grid of 24 x 24 cells at 1024, rules for the region's creatures and attacks,
// and the hero a plain object north of the spawn point.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/common/frame.h"
#include "regions/common/region.h"
#include "render/model.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/rules.h"
#include "tests/regions/flat_world.h"
#include "tests/regions/region_rows.h"
#include "tools/rules_writer.h"
#include "world/ai.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/object.h"

namespace frame_fixture {

constexpr int kCells = 24;
constexpr i32 kGround = 1024;
inline const i32 kAt[3] = { 20480, kGround, 20480 };
constexpr i16 kCalm = 30000;   // a think timer that keeps every decision off during a test
constexpr u16 kWalk = 256;
constexpr u16 kAttackTime = 480;

using creature_world::CountAttack;

inline GameObject* FindAttack(const char* name)
{
    AttackRule* a = rul_FindAttack(name);
    for (GameObject& o : gObjectPool)
        if (o.kind && !(o.flagsA & ofa_REMOVED) && a && o.attack == a) return &o;
    return nullptr;
}

class FrameCreatureTest : public ::testing::Test {
protected:
    u32 grid[kCells * kCells * 2] = {};
    CellMesh dry = {};
    GameObject* hero = nullptr;
    RegionCreateHook create = nullptr;
    // The region's table rows whose animation slots a test set, with what they held: the table
    // outlives the test, and a later one loading real sets must find them as the game left them.
    std::vector<std::pair<CreatureType*, std::array<i8, 6>>> changedRows;

    // The region's world: its number, its creature factory and the rows its rules hold.
    void Start(int region, RegionCreateHook factory, std::span<const char* const> creatureKeys,
               std::span<const char* const> attackKeys)
    {
        gFrameStep = 4096;
        rgnt_LayDryMesh(dry);
        rgnt_LayGround(grid, kCells, kCells, 1u << 22 | 2u << 4);
        rgnt_FreshCreatureWorld(region);
        create = factory;
        gHeroGear.protection = 0;
        std::vector<CreatureRule> creatures;
        for (const char* k : creatureKeys) {
            CreatureRule r = rulw_Creature(k, 1, 0x0101, 0);
            r.walkSpeed = kWalk;
            r.thinkTime = 100;
            r.attackTime = kAttackTime;
            r.groupCourage = 40;
            creatures.push_back(r);
        }
        std::vector<AttackRule> attacks;
        for (const char* a : attackKeys) attacks.push_back(rulw_Attack(a, 0, 0, 0));
        rgnt_LoadRules(rulw_Build(creatures, attacks));
        Restart();
    }
    void TearDown() override
    {
        for (auto it = changedRows.rbegin(); it != changedRows.rend(); ++it)
            std::copy(it->second.begin(), it->second.end(), it->first->anims);
        changedRows.clear();
        gHeroGear.protection = 0;
        ClearCounts();
        rgnt_ClearCreatureWorld();
    }
    static void ClearCounts()
    {
        for (int g = 0; g < CREATURE_COUNTERS; g++) gCreatureCounts[g] = gCreatureCountsLast[g] = 0;
    }
    // The hero straight ahead (north) of the spawn point.
    void PlaceHero(i32 ahead) { hero->pos[0] = kAt[0], hero->pos[1] = kGround, hero->pos[2] = kAt[2] - ahead; }
    // A fresh pool with only the hero in it.
    void Restart()
    {
        obj_ResetAll();
        hero = obj_Create(okd_LOGIC);
        hero->typeMask = otm_HERO;
        gHeroObject = hero;
        PlaceHero(8192);
    }
    // Without a sprite bank: move animation 0, attack 1, facing the hero, deciding nothing.
    GameObject* Make(const char* key, const i32* at = kAt)
    {
        GameObject* cr = create(key, at, nullptr);
        EXPECT_NE(cr, nullptr) << key;
        if (!cr) return nullptr;
        CreatureType* row = cr->area.creature.creatureType;
        std::array<i8, 6> kept;
        std::copy(std::begin(row->anims), std::end(row->anims), kept.begin());
        changedRows.push_back({ row, kept });
        for (int i = 0; i < 3; i++) row->anims[i + 1] = (i8)i;
        Calm(cr);
        cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, hero->pos) & 4095);
        for (int k = 0; k < 3; k++) cr->area.creature.target[k] = hero->pos[k];
        cr->water = NO_WATER;
        return cr;
    }
    static void Calm(GameObject* cr) { cr->area.creature.thinkTimer = kCalm; }
    static void Frame(GameObject* cr, int frame = 0)
    {
        cr->visual.sprite.anim.frame = (i8)frame;
        cr->behave(cr);
        Calm(cr);
    }
};

}   // namespace frame_fixture
