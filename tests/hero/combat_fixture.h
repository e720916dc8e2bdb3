// tests/hero/combat_fixture.h — a created hero on a flat 16 x 16 map for the combat tests.
#pragma once

#include "foundation/maths.h"
#include "hero/damage.h"
#include "render/particle.h"
#include "shell/levelblob.h"
#include "tests/hero/hero_fixture.h"
#include "tests/support/map_reset.h"
#include "world/timer.h"

// Gives combat tests a small flat world with a hero of 10 hit points in the middle, and helpers to
// put creatures around him, fake contacts and look up the queued death step. SetUp points the
// level globals at the fixture's own arrays before it creates the hero, then places him. TearDown
// takes those pointers back and restarts the timers. A derived fixture has to call both.
class CombatTest : public HeroTest {
protected:
    static constexpr int kCells = 16;
    static constexpr i32 kGround = 1024;   // base 2 everywhere
    static constexpr i32 kCentre = 8 * 2048 + 1024;
    u32 grid[kCells * kCells * 2] = {};
    CellMesh dry = {};
    u8 detail[128] = {};   // tile 0 flat, tile 1 a slope
    // Two pairs of size and byte offset: the second tile's data starts at byte 64 of detail.
    u32 entries[4] = { 8, 0, 8, 64 };
    LevelHeader header = {};
    MapEntry map = {};

    void SetUp() override
    {
        HeroTest::SetUp();
        dry.waterLevel = -128;
        gCellMeshes[0] = &dry;
        for (int c = 0; c < kCells * kCells; c++) grid[2 * c] = grid[2 * c + 1] = 1u << 22 | 2u << 4 | 2u;
        // The slope rises by one with each group of eight entries, from 0 to 7.
        for (int i = 0; i < 64; i++) detail[64 + i] = (u8)(i / 8);
        header.cellDetailCount = 2;
        gLevelHeader = &header;
        gCellDetailEntries = entries;
        gCellDetailData = detail;
        gCellDetailSize = sizeof detail;
        gTerrainGrid = grid;
        gMapColumns = gMapRows = kCells;
        gCellTypes[2] = { 3, 102400, { -1, -1, -1 } };
        gWaterPreset = nullptr;
        map.fallDeathHeight = MAP_NO_FALL_DEATH;
        gCurrentMapEntry = &map;
        gHeroMinHitPoints = 0;
        tim_Init();
        prt_Init();
        hero_Create();
        hero_ResetActionState();
        GameObject* h = gHero;
        // Placed after the creation and reset calls, so that neither can move him again.
        h->pos[0] = h->pos[2] = kCentre;
        h->pos[1] = h->ground = kGround;
        h->water = NO_WATER;
        h->hitPoints = 10;
    }
    void TearDown() override
    {
        tst_ForgetMap();
        gCellMeshes[0] = nullptr;
        gCurrentMapEntry = nullptr;
        gWaterPreset = nullptr;
        gHeroMinHitPoints = 0;
        tim_Init();
        HeroTest::TearDown();
    }

    // A reference to the second of the cell's two words, so a test can change the map in place.
    u32& CellWord(int cx, int cz) { return grid[(cz * kCells + cx) * 2 + 1]; }

    // An active creature of `hp` hit points `dist` units from the hero along `heading`.
    static GameObject* Creature(int heading, i32 dist, u16 hp = 100)
    {
        GameObject* c = obj_Create(okd_SPRITE);
        EXPECT_NE(c, nullptr);
        if (!c) return nullptr;
        c->typeMask = otm_CREATURE;
        c->radius = 512;
        c->height = 1024;
        // No update pass has run yet, so the object is made active by hand.
        c->flagsA = (c->flagsA & ~ofa_NEW) | ofa_ACTIVE;
        // Heading 0 points along -z and 1024 along +x: at 1024 and distance 2048 the sine is 4096,
        // which adds 2048 to x.
        c->pos[0] = gHero->pos[0] + gSinCosTable[heading & 4095].sin * dist / 4096;
        c->pos[1] = gHero->pos[1];
        c->pos[2] = gHero->pos[2] - gSinCosTable[heading & 4095].cos * dist / 4096;
        c->hitPoints = hp;
        return c;
    }
    // The object's contacts for its next behaviour call.
    static void Touch(GameObject* o, std::vector<GameObject*> others)
    {
        o->flagsA |= ofa_TOUCHING;
        // Contacts are written from the start of the shared table, so a second call replaces those
        // of the first object.
        o->firstContact = 0;
        o->contactCount = (u16)others.size();
        for (size_t i = 0; i < others.size() && i < CONTACT_TABLE_SIZE; i++) gContactTable[i] = { others[i], 0 };
    }
    static i32 CellCentre(int c) { return c * 2048 + 2048; }

    // The delayed step of the death sequence and its delay in ticks; -1 when none is queued.
    static int QueuedDeathStep(int* ticks = nullptr)
    {
        // The first match wins, and ticks is left untouched when there is none.
        for (const DelayedCall& d : gDelayedCalls)
            if (d.routine == hero_DeathStep) {
                if (ticks) *ticks = d.ticks;
                return d.arg;
            }
        return -1;
    }
};
