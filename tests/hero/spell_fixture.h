// tests/hero/spell_fixture.h — the combat map with the spells' attacks (fixed damage) and
// creatures to aim at.
#pragma once

#include "hero/spells.h"
#include "render/decal.h"
#include "render/particle.h"
#include "shell/rules.h"
#include "tests/hero/combat_fixture.h"
#include "tools/rules_writer.h"
#include "world/object.h"

class SpellTest : public CombatTest {
protected:
    // Fixed damage of each spell attack (dice mode 2), no intelligence bonus.
    static constexpr u32 kFixed = 0x20000;
    static constexpr int kIceDamage = 5, kFireDamage = 9, kBoltDamage = 11, kSwordDamage = 7;

    void SetUp() override
    {
        CombatTest::SetUp();
        glw_Init();
        dcl_Init();
        const struct {
            const char* name;
            int damage;
        } attacks[] = { { "W_FIREBALL", kFireDamage },
                        { "W_LIGHTNING", kBoltDamage },
                        { "W_ICECLAW", kIceDamage },
                        { "W_METEOR", 13 },
                        { "W_SHIELD", 120 },
                        { "W_VORTEX", 3 },
                        { "W_EQUAKE", 2 },
                        { "W_SWORD", kSwordDamage } };
        for (const auto& a : attacks)
            gAttackRules[gAttackRuleCount++] = rulw_Attack(a.name, kFixed | a.damage, kFixed | a.damage, 2);
        gHero->yaw = 0;   // facing -z
        SetIntelligence(0);
        spl_Init();
    }

    static void SetIntelligence(int i) { gHeroStats->intelligence = (i8)i; }

    // An empty pool with the hero at the centre facing -z, this intelligence and no spell cast yet.
    static void FreshHero(int intelligence)
    {
        obj_ResetAll();
        glw_Init();
        hero_Create();
        gHero->yaw = 0;
        gHero->pos[0] = gHero->pos[2] = kCentre;
        gHero->pos[1] = kGround;
        SetIntelligence(intelligence);
        gSpellsCast = 0;
    }

    // A creature d units in front of the hero (-z) and x to its side, standing on the ground.
    GameObject* Creature(i32 ahead, i32 side = 0, u16 radius = 512, u16 height = 1024, u16 hp = 100)
    {
        GameObject* c = obj_Create(okd_PLAIN);
        EXPECT_NE(c, nullptr);
        c->typeMask = otm_CREATURE;
        c->radius = radius;
        c->height = height;
        c->hitPoints = hp;
        c->pos[0] = c->prevPos[0] = gHero->pos[0] + side;
        c->pos[1] = c->prevPos[1] = kGround;
        c->pos[2] = c->prevPos[2] = gHero->pos[2] - ahead;
        c->ground = kGround;
        c->water = NO_WATER;
        c->range = 0;
        c->flagsA = ofa_ACTIVE;   // seen by the target search at once
        return c;
    }

    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) obj_UpdateAll();
    }

    static int Count(ObjectCallback behave)
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == behave && !(gCurrentLive[i]->flagsA & ofa_REMOVED)) n++;
        return n;
    }
    static GameObject* Find(ObjectCallback behave)
    {
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == behave) return gCurrentLive[i];
        return nullptr;
    }
    static int CountKind(u8 kind)
    {
        int n = 0;
        for (int i = 0; i < gLiveCount; i++) n += gCurrentLive[i]->kind == kind;
        return n;
    }
    template <typename T>
    static T* AreaOf(GameObject* o)
    {
        return reinterpret_cast<T*>(o->area.raw);
    }
};
