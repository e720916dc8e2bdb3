// Force feedback: effects summed per frame into the joystick force, through a recording setForce.
#include "hero/forcefeedback.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/input.h"
#include "shell/frame.h"
#include "shell/mainloop.h"

namespace {

using Force = std::pair<int, int>;
// The forces in the order they were sent. It is global because setForce is a plain function
// pointer and RecordForce has no other place to keep them.
std::vector<Force> gSent;

i32 RecordForce(int x, int y)
{
    gSent.push_back({ x, y });
    return 0;
}

class RumbleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Puts the recorder in place of the joystick call, so the tests see the final force after
        // summing, clamping and scaling.
        gRumbleCalls.setForce = RecordForce;
        gSent.clear();
        gFrameStep = 4096;
        gPauseWord = 0;
        rmb_Init();
        // 4096 stands for 1.0 here, as it does for the speed and strength of an effect.
        rmb_SetStrength(4096);
    }
    void TearDown() override
    {
        // Runs while the recorder is still installed, so a force sent by the stop ends up in gSent
        // and not at a joystick.
        rmb_StopAll();
        gRumbleCalls.setForce = dx_SetForce;
        gPauseWord = 0;
    }
    static Force Frame()
    {
        rmb_Update();
        // 999 lies outside the range of -127 to 127, so a test in which nothing was ever sent
        // cannot match an expected force by chance.
        return gSent.empty() ? Force{ 999, 999 } : gSent.back();
    }
    static void Play(const char* name, u16 speed = 4096, u16 strength = 4096)
    {
        rmb_Play(rmb_FindEffect(name), speed, strength);
    }
};

TEST_F(RumbleTest, JumpIsOneJoltOnYOverTwoFrames)
{
    Play("JUMP");
    EXPECT_EQ(Frame(), Force(0, -63));   // the ramp frame
    EXPECT_EQ(Frame(), Force(0, -63));   // the finished frame
    // The effect gives up its slot in the same update that sends its last force, so the zero force
    // follows one frame later.
    EXPECT_EQ(gRumblePlaying, 0);
    EXPECT_EQ(Frame(), Force(0, 0));
    Play("LAND");
    EXPECT_EQ(Frame(), Force(0, 63));
}

TEST_F(RumbleTest, AFifthEffectIsDropped)
{
    for (int i = 0; i < 5; i++) Play("THUNDER");
    EXPECT_EQ(gRumblePlaying, RUMBLE_SLOTS);
    rmb_StopAll();
    EXPECT_EQ(gRumblePlaying, 0);
    // Clear flags mark a slot as free; lowering the count alone would leave the slots taken.
    for (const RumbleSlot& s : gRumbleSlots) EXPECT_EQ(s.flags, 0);
    Play("THUNDER");
    EXPECT_EQ(gRumblePlaying, 1);   // the slots are free again
}

TEST_F(RumbleTest, StrengthZeroSendsNothingWhileEffectsPlay)
{
    rmb_SetStrength(0);
    Play("QUAKE");
    for (int i = 0; i < 5; i++) EXPECT_EQ(Frame(), Force(0, 0));
    // Strength only scales the output, so the effect keeps its slot and runs on in silence.
    EXPECT_EQ(gRumblePlaying, 1);
}

TEST_F(RumbleTest, PauseStopsTheForceAndTheEffectResumesAfterwards)
{
    Play("THUNDER");
    Force first = Frame();
    EXPECT_EQ(first, Force(32, -127));
    gPauseWord = 1;
    // While paused each update sends a zero force, so the stick does not keep pulling with the
    // last one.
    for (int i = 0; i < 3; i++) EXPECT_EQ(Frame(), Force(0, 0));
    gPauseWord = 0;
    EXPECT_EQ(Frame(), Force(64, -96));   // the next sample, as if no time had passed
}

TEST_F(RumbleTest, QuakeRunsThroughItsThreeDescriptors)
{
    Play("QUAKE");
    RumbleWave* first = rmb_FindEffect("QUAKE");
    // 192 per frame of 4096 makes the first frame's gain (512 x 3904 + 4096 x 192) / 4096 = 679.
    EXPECT_EQ(Frame(), Force(32 * 679 / 4096, -127 * 679 / 4096));
    // Counting starts at 1 because the check above already ran the first frame; its force
    // truncates to (5, -21).
    int frame = 1, changes[2] = { 0, 0 };
    RumbleWave* seen = first;
    while (gRumbleSlots[0].flags && frame < 200) {
        Frame();
        frame++;
        if (gRumbleSlots[0].wave != seen && gRumbleSlots[0].flags) {
            seen = gRumbleSlots[0].wave;
            // The descriptors lie next to each other, so the distance from the first one, less
            // one, gives the index of the change.
            changes[seen - first - 1] = frame;
            // 22 x 192 = 4224 is 128 past 4096. The second descriptor starts from there, and 128 +
            // 16 x 256 = 4224 leaves 128 once more.
            EXPECT_EQ(gRumbleSlots[0].progress, 128);   // the excess carries over
        }
    }
    EXPECT_EQ(changes[0], 22);              // 22 x 192 passes 4096
    EXPECT_EQ(changes[1], 38);              // then 16 x 256
    EXPECT_EQ(frame, 47);                   // 8 x 512, then the finished frame
    EXPECT_EQ(gSent.back(), Force(0, 0));   // it fades out to nothing
    EXPECT_EQ(gRumblePlaying, 0);
}

TEST_F(RumbleTest, DoubleSpeedWrapsPastTheLastSample)
{
    Play("THUNDER", 8192, 4096);
    // Two samples a frame over nine: 0, 2, 4, 6, 8, then round again from 1.
    const Force expected[] = { { 32, -127 }, { 96, -64 },  { -127, 0 }, { -64, 64 }, { 0, 127 },
                               { 64, -96 },  { 127, -32 }, { -96, 32 }, { -32, 96 }, { 32, -127 } };
    // The sixth force is sample 1, the one the pause test sees second, and the tenth is sample 0
    // again.
    for (const Force& f : expected) EXPECT_EQ(Frame(), f);
}

TEST_F(RumbleTest, SummedForcesAreClampedThenScaled)
{
    Play("THUNDER");
    Play("THUNDER");
    // The y parts add up to -254 and are cut to -127, while x, 32 + 32 = 64, stays below the
    // limit.
    EXPECT_EQ(Frame(), Force(64, -127));
    // Halving before the clamp would give (64, -96), so the result below fixes the order of the
    // two steps.
    rmb_SetStrength(2048);
    EXPECT_EQ(Frame(), Force(63, -63));   // (128, -192) clamped, then halved
}

TEST_F(RumbleTest, UnknownNamesAndNullWavesPlayNothing)
{
    EXPECT_EQ(rmb_FindEffect("RUMBLE"), nullptr);
    EXPECT_EQ(rmb_FindEffect(nullptr), nullptr);
    rmb_Play(nullptr, 4096, 4096);
    // A zeroed wave has no samples to play, so it must not take up a slot either.
    RumbleWave empty{};
    rmb_Play(&empty, 4096, 4096);
    EXPECT_EQ(gRumblePlaying, 0);
    EXPECT_EQ(Frame(), Force(0, 0));
}

}   // namespace
