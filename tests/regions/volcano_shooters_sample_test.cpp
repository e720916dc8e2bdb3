// The sample volcano's animals and shooter map: the six flyers along map 7 fly, shoot and crash, and
// the lizard, parrots and butterflies of the village and map 5 wander their paths and flee the hero.
#include <gtest/gtest.h>

#include "hero/bow.h"
#include "regions/volcano/volcano.h"
#include "render/anim.h"
#include "shell/rules.h"
#include "tests/regions/volcano_load_fixture.h"
#include "tools/volcano_writer.h"
#include "world/ai.h"
#include "world/camera.h"
#include "world/creature.h"

namespace {

GameObject* Behaving(ObjectCallback behave, int n = 0)
{
    for (int i = 0; i < gLiveCount; i++) {
        GameObject* o = gCurrentLive[i];
        if (o->behave == behave && !(o->flagsA & (ofa_REMOVED | ofa_HIDDEN)) && n-- == 0) return o;
    }
    return nullptr;
}

class VolcanoShootersSampleTest : public VolcanoLoadTest {
protected:
    // The freeze the map entry puts on its creatures, over.
    static void Thaw()
    {
        for (int i = 0; i < gLiveCount; i++) gCurrentLive[i]->freezeTimer = 0;
    }
    // Frames of the world with the camera on the point.
    static void Frames(int n, const i32* focus)
    {
        for (int f = 0; f < n; f++) {
            for (int k = 0; k < 3; k++) gCameraFocus[k] = focus[k];
            ai_Update();
            obj_UpdateAll();
        }
    }
};

TEST_F(VolcanoShootersSampleTest, TheShooterMapFliesItsSixKindsTheyShootAndCrash)
{
    Enter(7, 7, 0);
    if (HasFatalFailure()) return;
    Thaw();
    const ObjectCallback kinds[] = { vlc_UpdateShooter1, vlc_UpdateShooter2, vlc_UpdateShooter3,
                                     vlc_UpdateShooter4, vlc_UpdateShooter5, vlc_UpdateShooter6 };
    i32 lastZ = 0x7FFFFFFF;
    for (ObjectCallback k : kinds) {
        GameObject* cr = Behaving(k);
        ASSERT_NE(cr, nullptr);
        EXPECT_LT(cr->pos[2], lastZ) << "one after another along -z";
        lastZ = cr->pos[2];
        EXPECT_GE(cr->visual.sprite.anim.set, 0);
        EXPECT_GE(anm_FindAnim(cr->visual.sprite.anim.set, "FLY"), 0);
    }
    EXPECT_GE(anm_FindSet("SHOOTERANGRIFF"), 0);
    EXPECT_GE(anm_FindAnim(anm_FindSet("EXPLOSIONS"), "EXPLO"), 0);
    GameObject* one = Behaving(vlc_UpdateShooter1);
    GameObject* two = Behaving(vlc_UpdateShooter2);
    ASSERT_NE(gHeroObject, nullptr);
    // The camera by the first two: they fire at once and fly along the map at their height.
    const i32 at[3] = { one->pos[0], 0, (one->pos[2] + two->pos[2]) / 2 };
    const i32 z1 = one->pos[2];
    Frames(2, at);
    EXPECT_NE(Behaving(wpn_UpdateFireball), nullptr);
    EXPECT_NE(Behaving(crt_UpdateMissile), nullptr);
    EXPECT_EQ(Behaving(crt_UpdateMissile)->visual.sprite.anim.set, anm_FindSet("SHOOTERANGRIFF"));
    EXPECT_EQ(one->pos[1], VLC_FLYER_HEIGHT);
    EXPECT_GT(one->pos[2], z1) << "heading 2048 is along +z";
    // Shot down, the first falls as a wreck and bursts into explosions (its record is then taken
    // back on the next frame).
    one->hitPoints = 0;
    one->onDeath(one);
    int frames = 0;
    while (one->behave == vlc_UpdateShooterWreck && !(one->flagsA & ofa_REMOVED) && frames < 100) {
        Frames(1, at);
        frames++;
    }
    EXPECT_LT(frames, 100);
    int bursts = 0;
    for (int i = 0; i < gLiveCount; i++)
        if (gCurrentLive[i]->kind == okd_SPRITE && gCurrentLive[i]->visual.sprite.anim.set == anm_FindSet("EXPLOSIONS"))
            bursts++;
    EXPECT_GE(bursts, 8);
}

// The village's and map 5's animals: each found its walk sound; they wander their ring of paths,
// and a lizard with the hero beside it at its path choice runs from him.
TEST_F(VolcanoShootersSampleTest, TheAnimalsWanderAndFleeTheHero)
{
    for (int map : { 5, 1 }) {
        Enter(7, map, 0);
        if (HasFatalFailure()) return;
        Thaw();
        GameObject* lizard = Behaving(vlc_UpdateShachLizard);
        ASSERT_NE(lizard, nullptr) << map;
        ASSERT_NE(Behaving(vlc_UpdateParrot, 1), nullptr) << map;
        ASSERT_NE(Behaving(vlc_UpdateButterfly, 1), nullptr) << map;
        for (ObjectCallback k : { vlc_UpdateShachLizard, vlc_UpdateParrot, vlc_UpdateButterfly })
            EXPECT_GE(Behaving(k)->area.creature.creatureType->walkSound, 0) << map;
        EXPECT_GE(gWaypointCount, 4u) << map;
        GameObject* parrot = Behaving(vlc_UpdateParrot);
        const i32 from[3] = { parrot->pos[0], parrot->pos[1], parrot->pos[2] };
        const i32 centre[3] = { lizard->pos[0], lizard->pos[1], lizard->pos[2] };
        // The hero well away: they wander.
        gHeroObject->pos[0] = centre[0];
        gHeroObject->pos[2] = centre[2] > 60000 ? centre[2] - 60000 : centre[2] + 50000;
        Frames(240, centre);
        EXPECT_NE(obj_GetDistance(from, parrot->pos), 0) << map << " the parrot stayed put";
        EXPECT_GE(parrot->pos[1], parrot->ground + 2048 - 128) << map;
        EXPECT_LE(parrot->pos[1], parrot->ground + 4096 + 128) << map;
        // The hero beside the lizard: at its next choice it flees him.
        for (int k = 0; k < 3; k++) gHeroObject->pos[k] = lizard->pos[k];
        gHeroObject->pos[2] -= 2048;
        const i32 near = obj_GetDistance(lizard->pos, gHeroObject->pos);
        lizard->area.creature.thinkTimer = 0;
        Frames(600, gHeroObject->pos);
        EXPECT_GT(obj_GetDistance(lizard->pos, gHeroObject->pos), near) << map;
    }
}

}   // namespace
