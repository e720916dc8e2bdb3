// The wyrm tests' small world: the frame creatures' flat grid with the wyrms' rules and attacks, the
// attack and fire zones in a row along x, the fight's sounds, the hero's own stats and the glows drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "audio/sound.h"
#include "hero/hero.h"
#include "regions/volcano/volcano.h"
#include "render/modeldraw.h"
#include "shell/modes.h"
#include "tests/regions/frame_fixture.h"
#include "tests/support/sound_table.h"
#include "ui/quickslot.h"
#include "world/trigger.h"

namespace wyrm_fixture {

using namespace frame_fixture;

// Sets up a small world for the wyrm tests and puts the shared globals back afterwards. SetUp
// loads rules with fixed dice, then points the global zone, sound and hero-stat pointers at the
// fixture's own members, so TearDown has to detach them before the object goes away. A test makes
// a wyrm, moves the hero with InZone, runs behave callbacks by hand and reads the results through
// Behaving, Playing and gGlows.
inline const char* const kSounds[] = { "VBOSS_HIT",    "VBOSS_MOVE",     "VBOSS_DEAD",    "VBOSS_BALLHIT",
                                      "EARTHQUAKE",   "VBOSS_ATTACK",   "VBOSS_FIREBALL", "VBOSS_FIREON",
                                      "VBOSS_FIRELOOP", "VBOSS_TORPEDO", "VBOSS_LASER" };
constexpr int kSoundCount = sizeof kSounds / sizeof kSounds[0];
constexpr u32 kFixed = 0x20000;   // dice of a fixed value
constexpr int kPool = 500;
constexpr u16 kPause = 480;

// The zones' boxes in a row along x, each 4096 wide.
inline const char* const kZones[] = { "_WYRMATTACK1", "_WYRMATTACK2", "_WYRMATTACK3", "_WYRMFIRE1", "_WYRMFIRE2" };
constexpr int kZoneCount = 5;

// Holds pointers to the positions passed in, not copies: an entry shows where its owner is now and
// is valid only as long as that owner. SetUp empties the list for each test.
inline std::vector<std::pair<const i32*, u32>> gGlows;
inline void RecordGlow(const i32* pos, u32 size, int, int, int, u32, int) { gGlows.push_back({ pos, size }); }

class VolcanoWyrmTest : public FrameCreatureTest {
protected:
    TriggerZone zones[kZoneCount] = {};
    SoundEntry sounds[kSoundCount] = {};
    HeroStats stats{};
    HeroStats* savedStats = nullptr;
    VolcanoCalls savedCalls{};

    void SetUp() override
    {
        Start(7, vlc_CreateBoss, {}, {});
        std::vector<CreatureRule> creatures = { rulw_Creature("V_WYRM", 5, kFixed | kPool, 3000),
                                                rulw_Creature("V_WYRM_HEAD", 5, kFixed | 1000, 0),
                                                rulw_Creature("V_WYRM_EAR", 5, kFixed | 1000, 0),
                                                rulw_Creature("V_WYRM_EX", 2, kFixed | 30, 100) };
        // Index 3 is V_WYRM_EX, so this line depends on the order of the list above.
        creatures[3].attackTime = kPause;
        std::vector<AttackRule> attacks;
        for (const char* a : { "W_WYRM", "W_WYRM_HEAD", "W_WYRM_EAR", "W_WYRM_BITE", "W_WYRM_EX", "W_WYRM_FIRE",
                               "W_WYRM_GLOW", "W_WYRM_RAY" })
            attacks.push_back(rulw_Attack(a, kFixed | 5, kFixed | 5, 0));
        rgnt_LoadRules(rulw_Build(creatures, attacks));
        for (int i = 0; i < kZoneCount; i++) {
            std::snprintf(zones[i].name, sizeof zones[i].name, "%s", kZones[i]);
            // Neighbours start 8192 apart but are 4096 wide, which leaves a gap of 4096 so that no
            // point lies in two zones. Zone 1, for example, runs from 108192 to 112288.
            zones[i].min[0] = 100000 + 8192 * i, zones[i].max[0] = zones[i].min[0] + 4096;
            zones[i].min[1] = -100000, zones[i].max[1] = 100000;
            zones[i].min[2] = 0, zones[i].max[2] = 4096;
        }
        gTriggerZones = zones;
        gTriggerZoneCount = kZoneCount;
        tst_UseSoundTable(sounds, kSounds, kSoundCount);
        stats = {};
        // The same level as V_WYRM's rule, so a kill pays the full 3000 experience.
        stats.level = 5;
        savedStats = gHeroStats;
        gHeroStats = &stats;
        // The whole table is saved before its glow call is replaced, and TearDown restores it in
        // one assignment.
        savedCalls = gVolcanoCalls;
        gVolcanoCalls.drawGlow = RecordGlow;
        gGlows.clear();
        vlc_ResetState();
        gVolcanoWyrmFight = {};
        gSaveAllowed = 1;
    }
    void TearDown() override
    {
        // The draw hook and the vertex capture can still refer to a wyrm's eyes, so both are
        // cleared before the fight is reset.
        ren_SetDrawHook(nullptr);
        rgn_SetVertexCapture(nullptr);
        gTriggerZones = nullptr;
        gTriggerZoneCount = 0;
        gSoundTable = nullptr;
        gSoundCount = 0;
        snd_InitChannels(0, 0);
        gVolcanoCalls = savedCalls;
        gHeroStats = savedStats;
        gVolcanoWyrmFight = {};
        gSaveAllowed = 1;
        FrameCreatureTest::TearDown();
    }
    // Puts the hero in the middle of a zone, or at x 0, outside them all, when the index is
    // negative. His height is left alone, as the zones span 100000 either way.
    void InZone(int zone) const
    {
        hero->pos[0] = zone < 0 ? 0 : zones[zone].min[0] + 2048;
        hero->pos[2] = 2048;
    }
    static int Playing(const char* name)
    {
        const int index = snd_FindSound(name);
        int n = 0;
        // Bit 0 of the flags marks a channel in use; a sound playing on two channels counts twice.
        for (const SoundChannel& c : gSoundChannels) n += (c.flags & 1) && c.sound == index;
        return n;
    }
    static void StopSounds()
    {
        for (SoundChannel& c : gSoundChannels)
            if (c.flags & 1) snd_StopChannel(&c);
    }
    // Removed objects can stay in the live list until a later update, so they are filtered out
    // here. The result keeps the live list's order.
    static std::vector<GameObject*> Behaving(ObjectCallback behave)
    {
        std::vector<GameObject*> out;
        for (int i = 0; i < gLiveCount; i++)
            if (gCurrentLive[i]->behave == behave && !(gCurrentLive[i]->flagsA & ofa_REMOVED)) out.push_back(gCurrentLive[i]);
        return out;
    }
    GameObject* Wyrm()
    {
        GameObject* body = vlc_CreateBoss("V_WYRM", kAt, nullptr);
        EXPECT_NE(body, nullptr);
        return body;
    }
    // Fills the pool but for `free` records.
    static void FillPool(int free)
    {
        std::vector<GameObject*> made;
        while (GameObject* o = obj_Create(okd_LOGIC)) made.push_back(o);
        // Gives back the newest records made here, never the test's own objects. `free` must not
        // exceed the number made, or the index wraps.
        for (int i = 0; i < free; i++) made[made.size() - 1 - i]->flagsA |= ofa_REMOVED;
        obj_UpdateAll();   // a record is given back from its second frame on
        obj_UpdateAll();
    }
};

}   // namespace wyrm_fixture
