// The volcano's wall face, blue crystals, vision lightning and life pool, object by object.
#include <gtest/gtest.h>

#include "foundation/units.h"
#include "hero/hero.h"
#include "regions/ruins/ruins.h"
#include "regions/volcano/volcano.h"
#include "render/light.h"
#include "render/particle.h"
#include "shell/modes.h"
#include "world/crystals.h"
#include "world/object.h"

namespace {

// Fixture that runs one object's init, update and draw functions by hand, each test counting its
// own frames. Objects, lights, particles and glows live in global stores, so they are reset before
// and after each test, and a bare logic object takes the hero's place meanwhile.
class VolcanoCrystalsTest : public ::testing::Test {
protected:
    GameObject* savedHero = nullptr;
    GameObject* hero = nullptr;
    void SetUp() override
    {
        gFrameStep = 4096;
        gPauseWord = 0;
        gCrystalTaken = 0;
        obj_ResetAll();
        lgt_Init();
        prt_Init();
        glw_Init();
        savedHero = gHeroObject;
        hero = obj_Create(okd_LOGIC);
        gHeroObject = hero;
    }
    void TearDown() override
    {
        gHeroObject = savedHero;
        gPauseWord = 0;
        gCrystalTaken = 0;
        obj_ResetAll();
        lgt_Init();
        prt_Init();
        glw_Init();
    }
    static GameObject* Object(void (*init)(GameObject*))
    {
        GameObject* o = obj_Create(okd_LOGIC);
        init(o);
        return o;
    }
};

TEST_F(VolcanoCrystalsTest, TheWallFaceComesOutNearAndSinksOnlyFarAway)
{
    GameObject* face = Object(vlc_InitWallFace);
    VolcanoWallFaceArea& w = *vlc_Area<VolcanoWallFaceArea>(face);
    const struct {
        i32 distance;
        int frames;
        u32 active;
        i32 level;
    } steps[] = {
        { 5500, 5, 0, 0 },      // between the two: it stays in the wall
        { 5000, 1, 1, 1 },      // near: it starts out
        { 5000, 40, 1, 4095 },  // fully out
        { 6000, 10, 1, 4095 },  // between: still out
        { 7000, 1, 0, 4095 },   // far: it sinks from fully out
        { 7000, 10, 0, 4095 - 1400 },
        { 5500, 40, 0, 0 },     // back between the two: it keeps sinking and stays in
    };
    // Each step goes on from the level the last one left. At 7000 the first frame only switches
    // the face off; the next ten take 140 each, 1400 in all. The remaining 2695 are gone well
    // within the 40 frames that follow.
    for (const auto& s : steps) {
        hero->pos[0] = s.distance;
        for (int i = 0; i < s.frames; i++) vlc_UpdateWallFace(face);
        EXPECT_EQ(w.faceActive, s.active) << s.distance;
        EXPECT_EQ(w.faceLevel, s.level) << s.distance;
    }
}

TEST_F(VolcanoCrystalsTest, ACrystalTakesFiveStrikesOneEveryNineteenFrames)
{
    GameObject* crystal = Object(vlc_InitCrystal);
    const VolcanoCrystalArea& c = *vlc_Area<VolcanoCrystalArea>(crystal);
    for (Light* l : c.orbitLights) EXPECT_NE(l, nullptr);
    int strikes = 0, frames = 0;
    while (!(crystal->flagsA & ofa_REMOVED) && frames++ < 1000) {
        crystal->flagsA |= ofa_TOUCHING;   // the hero keeps touching it
        vlc_UpdateCrystal(crystal);
        // The crystal clears the touch only when it accepts a strike, so a cleared flag counts
        // one; in between the flag stays set.
        if (!(crystal->flagsA & ofa_TOUCHING)) strikes++;
    }
    EXPECT_EQ(strikes, 5);
    // The first strike lands in frame 1 and the other four follow 19 frames apart: 1 + 76 = 77.
    EXPECT_EQ(frames, 1 + 4 * 19);
    // Four strikes leave 5 glows each and the last one 30.
    EXPECT_EQ(gGlowCount, 4 * 5 + 30);
    vlc_RemoveCrystal(crystal);
    for (Light* l : c.orbitLights) EXPECT_EQ(l, nullptr);
}

TEST_F(VolcanoCrystalsTest, TheVisionFadesOverSixtyFourFramesAfterAPickupAndNotWhilePaused)
{
    GameObject* fx = Object(vlc_InitVisionEffect);
    for (int i = 0; i < 10; i++) vlc_UpdateVisionEffect(fx), vlc_DrawVisionEffect(fx);
    EXPECT_EQ(fx->hitPoints, 2047);
    gCrystalTaken = 1;
    vlc_UpdateVisionEffect(fx);
    gPauseWord = 1;
    vlc_DrawVisionEffect(fx);
    // The fading mark shares one word with the brightness, so whoever reads the level must mask it
    // out. The paused draw took nothing off.
    EXPECT_EQ(fx->hitPoints, 2047 | VISION_FADING);
    gPauseWord = 0;
    int frames = 0;
    while (!(fx->flagsA & ofa_REMOVED) && frames++ < 100) vlc_DrawVisionEffect(fx);
    // At 32 a frame, 63 frames take 2016 of the 2047, and the 64th takes the last 31.
    EXPECT_EQ(frames, 64);
    EXPECT_EQ(fx->hitPoints, 0);
}

TEST_F(VolcanoCrystalsTest, ALifePoolWithoutCapacityDrawsNothing)
{
    GameObject* star = Object(vlc_InitLifePool);
    EXPECT_EQ(star->draw, vlc_DrawLifePool);
    EXPECT_EQ(star->behave, rui_UpdateLifePool);
    RuinsLifePool empty{}, half{};
    half.capacity = 100, half.level = 50;
    for (RuinsLifePool* p : { &empty, &half }) {
        // Emptied for each pool, so the second count does not include the first; eight draws of
        // the half-full pool give two particles.
        prt_Init();
        rui_LifePool(star)->pool = p;
        for (int i = 0; i < 8; i++) vlc_DrawLifePool(star);
        EXPECT_EQ(gParticleCount, p == &half ? 2 : 0);
    }
    EXPECT_EQ(star->colour[2], 128);
}

}   // namespace
