// The forest tests' small world: a flat grid of 24 x 24 cells at 1024 whose cells can be flooded to
// 3072, the forest's rules with every creature and attack, the hero a plain object in front.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "foundation/random.h"
#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/forest/forest.h"
#include "render/model.h"
#include "shell/datafile.h"
#include "shell/landscape.h"
#include "shell/levelblob.h"
#include "shell/rules.h"
#include "tests/regions/flat_world.h"
#include "tests/support/anim_tail.h"
#include "tools/rules_writer.h"
#include "tests/world/worldobj_fixture.h"
#include "world/ai.h"
#include "world/collision.h"
#include "world/creature.h"
#include "world/object.h"
#include "tests/regions/region_rows.h"

namespace forest_fixture {

constexpr int kCells = 24;
constexpr i32 kGround = 1024;
constexpr i32 kWater = 3072;   // the flooded cells' surface
const i32 kAt[3] = { 20480, kGround, 20480 };
constexpr i16 kCalm = 30000;   // a think timer that keeps every decision off during a test
constexpr u16 kWalk = 256;
constexpr u8 kFactor = 40;   // every rule's group courage

inline const char* const kCreatureKeys[] = { "F_MANTIS",    "F_GORGOR",   "F_BUNNY",    "F_BIRD2",
                                             "F_KOBOLD",    "F_PIRANHIA", "F_DARKLING", "F_ASSEL",
                                             "F_JELLYFISH", "FIO_BPLANT", "F_KOBOLD2",  "F_SWAMPTHING",
                                             "F_BUGA",      "F_BUGB",     "F_SLUG" };
inline const char* const kAttackKeys[] = { "W_KOBOLD", "W_GORGOR",   "W_KOBOLD2",   "W_SWAMPTHING", "W_MANTIS",
                                           "W_ASSEL",  "W_DARKLING", "W_JELLYFISH", "W_PIRANHIA",   "W_FIOCORN" };

using creature_world::CountAttack;
using creature_world::CountBehaviour;

// A bank of the named sounds, loaded as the map loader does.
struct SoundLoader : WorldObjectTest {
    using WorldObjectTest::LoadSounds;
};
inline void LoadSounds(const std::vector<const char*>& names) { SoundLoader::LoadSounds(names); }

// The pitches of the active channels playing that sound, in channel order.
inline std::vector<int> Pitches(const char* name)
{
    std::vector<int> out;
    const int index = snd_FindSound(name);
    for (const SoundChannel& c : gSoundChannels)
        if ((c.flags & sndf_ACTIVE) && index >= 0 && c.sound == index) out.push_back(c.pitch);
    return out;
}

inline AnimSetDesc Set(const char* name, const std::vector<const char*>& anims) { return tst_AnimSet(name, anims); }

class ForestTest : public ::testing::Test {
protected:
    u32 grid[kCells * kCells * 2] = {};
    CellMesh dry = {}, wet = {};
    GameObject* hero = nullptr;

    // Without one of the rules, its creature is not made.
    void LoadRules(const char* without = nullptr)
    {
        std::vector<CreatureRule> creatures;
        for (const char* k : kCreatureKeys) {
            if (without && std::string(k) == without) continue;
            CreatureRule r = rulw_Creature(k, 1, 0, 0);
            r.walkSpeed = kWalk;
            r.thinkTime = 100;
            r.attackTime = 480;
            r.groupCourage = kFactor;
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
        wet.waterLevel = 8;   // 2048 above the floor
        gCellMeshes[1] = &wet;
        rgnt_LayGround(grid, kCells, kCells, 1u << 22 | 2u << 4);
        rgnt_FreshCreatureWorld(4);
        LoadRules();
        hero = rgnt_CreatureHero();
        PlaceHero(8192);
    }
    void TearDown() override
    {
        gCellMeshes[1] = nullptr;
        rgnt_ClearCreatureWorld();
    }
    // The hero straight ahead (north) of the spawn point.
    void PlaceHero(i32 ahead) { hero->pos[0] = kAt[0], hero->pos[1] = kGround, hero->pos[2] = kAt[2] - ahead; }

    // Floods the cells of x in [x0, x1) and z in [z0, z1) to kWater.
    void Flood(int x0, int x1, int z0, int z1)
    {
        for (int z = z0; z < z1; z++)
            for (int x = x0; x < x1; x++) grid[2 * (z * kCells + x) + 1] = 2u << 22 | 2u << 4;
    }

    // Without a sprite bank: move animation 0, attack 1, hit 2, extra 3.
    GameObject* Make(const char* key, const i32* at = kAt)
    {
        GameObject* cr = frs_CreateCreature(key, at, nullptr);
        EXPECT_NE(cr, nullptr) << key;
        if (!cr) return nullptr;
        CreatureType* row = cr->area.creature.creatureType;
        for (int i = 0; i < 4; i++) row->anims[i + 1] = (i8)i;
        cr->area.creature.thinkTimer = kCalm;
        cr->yaw = (u16)(ai_GetTargetHeading(cr->pos, hero->pos) & 4095);
        for (int k = 0; k < 3; k++) cr->area.creature.target[k] = hero->pos[k];
        cr->water = NO_WATER;
        return cr;
    }
};

}   // namespace forest_fixture
