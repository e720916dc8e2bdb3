// The sample summit for the tests of the dragon and of what follows it: the tower's files written, map
// 17 entered with the save hint declined, and small helpers to place the hero and pose the dragon.
#pragma once

#include <gtest/gtest.h>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/tower/tower.h"
#include "shell/rules.h"
#include "tests/regions/region_load_fixture.h"
#include "tests/regions/sample_level.h"
#include "tools/tower_writer.h"
#include "world/object.h"
#include "world/objeffect.h"
#include "world/timer.h"

class TowerSummitTest : public RegionLoadTest {
protected:
    void SetUp() override
    {
        RegionLoadTest::SetUp();
        gFrameStep = 4096;
        savedStats_ = gHeroStats;
        gHeroStats = &stats_;
        const RegionFiles files = { "TOWER",    twrw_AddPictures, twrw_AddTextures, twrw_AddSounds,
                                    twrw_Texts, twrw_Rules,       twrw_SpeechPack };
        for (const DataFile& f : rgnw_RegionFiles(twrw_Archives(), files)) Write(f.name, f.bytes);
        gMapNumber = -1;
        twr_ResetState();
    }
    void TearDown() override
    {
        gHeroStats = savedStats_;
        tim_Init();
        RegionLoadTest::TearDown();
    }
    // The summit entered and the save hint declined: the dragon stands, the heart on its chest.
    GameObject* Summit()
    {
        Enter(6, 17, 0);
        if (HasFatalFailure()) return nullptr;
        twr_AnswerSaveHint(-1);
        GameObject* d = gDragonFight.dragon;
        EXPECT_NE(d, nullptr);
        return d;
    }
    // The hero at that distance along the heading from the dragon, on the floor.
    static void HeroAt(const GameObject* d, int heading, i32 distance)
    {
        gHeroObject->pos[0] = d->pos[0] + i32(i64(ang_Sin(heading)) * distance / 4096);
        gHeroObject->pos[1] = d->pos[1];
        gHeroObject->pos[2] = d->pos[2] - i32(i64(ang_Cos(heading)) * distance / 4096);
    }
    static void Show(GameObject* d, int anim, int frame = 0)
    {
        d->visual.animated.requestedAnim = d->visual.animated.playingAnim = gDragonFight.anims[anim];
        d->visual.animated.keyframe = i8(frame);
    }
    static const i32* Chest(const DragonFight& f, const GameObject* d)
    {
        return f.capture.count > DRAGON_CHEST ? f.capture.points[DRAGON_CHEST] : d->pos;
    }
    static bool Shows(const GameObject* d, int anim)
    {
        return d->visual.animated.requestedAnim == gDragonFight.anims[anim];
    }
    // A last blow, and the frames until its corpse has come to rest; true once it has.
    static bool Kill(GameObject* d)
    {
        AttackRule blow = {};
        blow.diceSmall = blow.diceLarge = 2u << 16 | d->hitPoints;
        blow.shares[0] = 100;
        blow.kind = 2;
        obj_ApplyHit(d, nullptr, &blow, 4096, 0);
        for (int f = 0; f < 200 && !(gTowerState.storyFlags & twf_DRAGONSLAIN); f++) obj_UpdateAll();
        return gTowerState.storyFlags & twf_DRAGONSLAIN;
    }
    HeroStats stats_{};
    HeroStats* savedStats_ = nullptr;
};
