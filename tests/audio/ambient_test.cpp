// The per-frame update: one-shot durations by pitch, emitter timing and range, and the occlusion
// walk over a terrain of the test's own.
#include "audio_fixture.h"

#include <cstdlib>

#include "shell/landscape.h"
#include "world/camera.h"

namespace {

// Axis-aligned paths make the largest difference the exact distance.
int LargestDifference(const i32 a[3], const i32 b[3])
{
    int d = 0;
    for (int k = 0; k < 3; k++) d = std::max(d, std::abs(a[k] - b[k]));
    return d;
}

i32 gHillFrom, gHillTo;   // ground 5000 where from <= x < to, else 0
// Only x is looked at, so a hill is a strip without end in the other two axes. With from equal to
// to the strip is empty and the ground is 0 everywhere.
i32 HillGround(const i32 pos[3]) { return pos[0] >= gHillFrom && pos[0] < gHillTo ? 5000 : 0; }

class AmbientTest : public AudioFixture {
protected:
    // Taken while the fixture object is built, before SetUp puts the test's own functions in its
    // place.
    SoundWorld saved = gSoundWorld;
    void SetUp() override
    {
        AudioFixture::SetUp();
        gSoundWorld = { .distance = LargestDifference, .groundHeight = HillGround };
        gMapColumns = gMapRows = 64;
        gCameraFocus[0] = gCameraFocus[1] = gCameraFocus[2] = 0;
        gCameraHeading = 0;
    }
    void TearDown() override
    {
        gSoundWorld = saved;
        gMapColumns = gMapRows = 0;
        AudioFixture::TearDown();
    }
    // Updates of 16 ticks until the channel stops; the ticks it ran.
    static int TicksUntilStopped(SoundChannel*& handle)
    {
        // This first update does not count down, so its 16 ticks are left out of the result. The
        // handle is a reference to the owner's own pointer, which the pool clears when the channel
        // stops; that ends the loop. The cap turns a sound that does not stop into a failed
        // comparison instead of a hang.
        snd_Update(16);   // starts it
        int ticks = 0;
        while (handle && ticks < 100000) {
            snd_Update(16);
            ticks += 16;
        }
        return ticks;
    }
};

TEST_F(AmbientTest, OneShotsEndByTheirDurationAtTheirPitch)
{
    Load({ Sound("ONE", 5, 30), Sound("LOOP", 5, 30, 8, 1) });
    snd_OpenDriver(4, 16);
    struct Case {
        i16 pitch;
        int ticks;
    };
    // A duration of 30 is 480 ticks at pitch 4096, and the ticks go inversely with the pitch: 480
    // x 4096 / 8192 = 240. Pitch 0 lasts as long as 4096.
    const Case cases[] = { { 8192, 240 }, { 2048, 960 }, { 4096, 480 }, { 0, 480 } };
    for (const Case& c : cases) {
        SoundChannel* h = snd_PlaySound(0, c.pitch, -1, -1, sndf_2D, nullptr, &h);
        EXPECT_EQ(TicksUntilStopped(h), c.ticks) << c.pitch;
    }
    SoundChannel* slow = snd_PlaySound(0, 1, -1, -1, sndf_2D, nullptr, &slow);
    snd_Update(16);
    EXPECT_EQ(slow->remaining, 32767);   // 480 x 4096 would not fit
    SoundChannel* loop = snd_PlaySound(1, 4096, -1, -1, sndf_2D, nullptr, &loop);
    // 1600 ticks, more than three times the 480 a one-shot of this duration would last.
    for (int i = 0; i < 100; i++) snd_Update(16);
    EXPECT_NE(loop, nullptr);
}

TEST_F(AmbientTest, EmittersPlayAtOnceThenAfterTheirPauseWhileInRange)
{
    Load({ Sound("CHIRP", 5, 2) });
    SoundEmitter* e = snd_AddEmitter();
    e->sound = 0;
    e->range = 100;   // audible nearer than 12,800
    e->position[0] = 5000;
    e->delayBase = 1000;
    e->volumeBase = -1;
    e->pitchBase = 4096;
    std::vector<int> plays;
    // The pause of 480 ticks is 30 updates of 16, and it runs from the start of the sound, not
    // from its end. So 70 frames see the plays at 0, 30 and 60, and stop before the one at 90.
    for (int frame = 0; frame < 70; frame++) {
        snd_Update(16);
        if (e->delay == 480) plays.push_back(frame);
    }
    EXPECT_EQ(plays, (std::vector<int>{ 0, 30, 60 }));
    // With no pause left the next update plays at once, so a channel is there to be stopped when
    // the focus moves 15,000 away. Had the pause run on while out of range, the delay would read
    // 464 afterwards.
    e->delay = 0;
    snd_Update(16);
    ASSERT_NE(e->channel, nullptr);
    gCameraFocus[0] = 20000;   // out of range: the sound stops, the pause does not run
    snd_Update(16);
    EXPECT_EQ(e->channel, nullptr);
    EXPECT_EQ(e->delay, 480);
}

TEST_F(AmbientTest, TheSpareEmitterIsNeverPlayed)
{
    // 64 instances are allowed so that the 16 channels of the 3-D kind are the limit that counts,
    // not the sound's own.
    Load({ Sound("LOOP", 5, 30, 64, 1) });
    for (int i = 0; i < SOUND_EMITTERS; i++) {
        SoundEmitter* e = snd_AddEmitter();
        ASSERT_EQ(e, &gSoundEmitters[i]);
        e->range = 1000;
    }
    SoundEmitter* spare = snd_AddEmitter();
    EXPECT_EQ(spare, &gSoundEmitters[SOUND_EMITTERS]);
    // The same range as the others, so its missing channel cannot be put down to distance.
    spare->range = 1000;
    snd_Update(16);
    EXPECT_EQ(gSoundKindLive[1], 16);   // later emitters took the channels of earlier ones
    EXPECT_NE(gSoundEmitters[SOUND_EMITTERS - 1].channel, nullptr);
    EXPECT_EQ(spare->channel, nullptr);
    snd_RemoveAllEmitters();
    EXPECT_EQ(gSoundKindLive[1], 0);
}

TEST_F(AmbientTest, OcclusionCountsPathPointsUnderTheTerrain)
{
    const i32 source[3] = { 10240, 1000, 10240 };
    const i32 far[3] = { 10240 + 16380, 1000, 10240 };
    const i32 near[3] = { 10240 + 511, 1000, 10240 };
    struct Case {
        const char* what;
        const i32* listener;
        u32 radius;
        i32 hillFrom, hillTo;
        int expected;
    };
    // The path runs along x at height 1000, under a hill's 5000 and above the open ground's 0. A
    // radius of 20000 exceeds the whole distance of 16380 and leaves nothing to walk. A radius of
    // 3276 starts the walk at x = 13516, beyond the hill that ends at 12000.
    const Case cases[] = {
        { "511 apart", near, 0, 0, 1 << 30, 0 },
        { "within the radius", far, 20000, 0, 1 << 30, 0 },
        { "two points under a hill", far, 0, 13000, 17000, 1024 },
        { "a hill near the sound", far, 0, 9000, 12000, 1024 },
        { "the radius skips the part near the sound", far, 3276, 9000, 12000, 0 },
        { "a radius below 1638 counts as 1638", far, 100, 9000, 10300, 0 },
        { "under the ground all the way", far, 0, 0, 1 << 30, 3072 },
        { "open ground", far, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        gHillFrom = c.hillFrom, gHillTo = c.hillTo;
        EXPECT_EQ(snd_GetOcclusion(c.listener, source, c.radius), c.expected) << c.what;
    }
    // With ground above the whole path, the same call gave 3072 on the 64 x 64 map, so only the
    // map's edge can bring it to 0.
    gHillFrom = 0, gHillTo = 1 << 30;
    gMapColumns = gMapRows = 4;   // the path lies outside the map
    EXPECT_EQ(snd_GetOcclusion(far, source, 0), 0);
}

}   // namespace
