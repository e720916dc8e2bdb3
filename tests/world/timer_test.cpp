// Delayed calls: when a call runs, the full queue, pausing and calls that re-arm themselves.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "shell/frame.h"
#include "shell/mainloop.h"
#include "world/timer.h"

namespace {

// Frames raises this after each pass, so while tim_Update runs it holds the number of the pass
// under way. That is the number Record stores.
int gFrame;
std::vector<std::pair<int, int>> gRuns;   // (frame, argument)

void Record(int arg) { gRuns.push_back({ gFrame, arg }); }

// It adds itself again from inside tim_Update, with the argument raised by one, so a run's
// argument equals its index in gRuns.
void Rearm(int arg)
{
    Record(arg);
    tim_Add(Rearm, 500, arg + 1);
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tim_Init();
        gPauseWord = 0;
        gFrameStep = 4096;
        gFrame = 0;
        gRuns.clear();
        // Cleared by hand because the tests read it. The queue, the pause word and the frame step
        // are global too and would carry over between tests.
        gDelayedCallsRunning = 0;
    }
    void TearDown() override { tim_Init(); }

    // Runs the passes of frames gFrame .. gFrame + n - 1.
    static void Frames(int n)
    {
        // gFrame goes up after the pass and is not reset, so a second Frames call carries on where
        // the first one stopped.
        for (int i = 0; i < n; i++, gFrame++) tim_Update();
    }
};

struct TimingCase {
    const char* name;
    int ms;
    bool beforePass;   // added before frame 0's pass (a region's Update) or after it (an object behaviour)
    i32 frameStep;
    int frame;   // frame whose pass runs the call
};

// 480 ticks make a second and a step of 4096 counts 16 a frame, so 1000 ms take 480 / 16 = 30
// frames. The first pass after the add does not count: added before pass 0 the call runs in frame
// 30, added after it in frame 31. Zero, negative and 1 ms delays all come to no whole tick and run
// in frame 1.
const TimingCase kTimingCases[] = {
    { "second before the pass", 1000, true, 4096, 30 },
    { "second after the pass", 1000, false, 4096, 31 },
    { "zero delay", 0, true, 4096, 1 },
    { "negative delay", -250, true, 4096, 1 },
    { "one tick", 1, true, 4096, 1 },
    { "double frame step", 1000, true, 8192, 15 },
    { "half a frame step", 100, true, 2048, 6 },   // 48 ticks at 8 per frame
};

class TimerTiming : public TimerTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TimerTiming, RunsInTheFrameAfterItsDelay)
{
    const TimingCase& c = GetParam();
    gFrameStep = c.frameStep;
    if (c.beforePass) {
        EXPECT_EQ(tim_Add(Record, c.ms, 7), 0);
    }
    tim_Update();
    if (!c.beforePass) {
        EXPECT_EQ(tim_Add(Record, c.ms, 7), 0);
    }
    // The bare tim_Update above was frame 0's pass. The five extra frames would show a call that
    // runs twice.
    gFrame = 1;
    Frames(c.frame + 5);
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_EQ(gRuns[0].first, c.frame);
    EXPECT_EQ(gRuns[0].second, 7);
    EXPECT_EQ(gDelayedCalls[0].routine, nullptr);   // freed after it ran
}

// gtest allows no spaces in test names, so "one tick" becomes "one_tick". The cast is needed
// because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, TimerTiming, ::testing::ValuesIn(kTimingCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(TimerTest, SeventeenthCallIsDroppedAndTheOthersRunOnTime)
{
    for (int i = 0; i < TIMER_SLOTS; i++) EXPECT_EQ(tim_Add(Record, 100 * (i + 1), i), i);
    // A full queue answers TIMER_SLOTS. At 50 ms this call would run first if it had taken a slot.
    EXPECT_EQ(tim_Add(Record, 50, 99), TIMER_SLOTS);
    Frames(60);
    ASSERT_EQ(gRuns.size(), size_t(TIMER_SLOTS));
    for (int i = 0; i < TIMER_SLOTS; i++) {
        // 100 ms are exactly 48 ticks, so call i is due in frame 3 * (i + 1) and the rounding up
        // changes nothing.
        int ticks = 100 * (i + 1) * 480 / 1000;
        EXPECT_EQ(gRuns[i].second, i);
        EXPECT_EQ(gRuns[i].first, (ticks + 15) / 16) << "call " << i;
    }
}

TEST_F(TimerTest, NullRoutineTakesNoSlot)
{
    // A null routine gets the same answer as a full queue, and slot 0 is still free afterwards.
    EXPECT_EQ(tim_Add(nullptr, 10, 0), TIMER_SLOTS);
    EXPECT_EQ(tim_Add(Record, 10, 0), 0);
}

TEST_F(TimerTest, PauseFreezesCountsAndTheRunningFlag)
{
    tim_Add(Record, 1000, 1);
    Frames(5);   // counted 4 frames
    EXPECT_EQ(gDelayedCallsRunning, 1);
    int ticks = gDelayedCalls[0].ticks;
    gPauseWord = 2;
    Frames(100);
    EXPECT_TRUE(gRuns.empty());
    EXPECT_EQ(gDelayedCalls[0].ticks, ticks);
    EXPECT_EQ(gDelayedCallsRunning, 1);
    gPauseWord = 0;
    Frames(100);
    ASSERT_EQ(gRuns.size(), 1u);
    // 30 counted frames plus the 100 paused ones, in which gFrame went on but the ticks stood
    // still.
    EXPECT_EQ(gRuns[0].first, 130);
    EXPECT_EQ(gDelayedCallsRunning, 0);
}

TEST_F(TimerTest, RunningFlagCountsOnlyStartedCalls)
{
    tim_Add(Record, 1000, 1);
    tim_Update();   // added this frame: not counting yet
    EXPECT_EQ(gDelayedCallsRunning, 0);
    tim_Update();
    EXPECT_EQ(gDelayedCallsRunning, 1);
}

TEST_F(TimerTest, SelfRearmingCallKeepsItsPeriod)
{
    tim_Add(Rearm, 500, 0);
    // Frames 0 to 159 hold ten runs, in frames 15, 30 and so on up to 150.
    Frames(160);
    ASSERT_GE(gRuns.size(), 9u);
    EXPECT_EQ(gRuns[0].first, 15);   // 240 ticks at 16 per frame
    for (size_t i = 1; i < gRuns.size(); i++) {
        EXPECT_EQ(gRuns[i].first - gRuns[i - 1].first, 15) << "run " << i;
        EXPECT_EQ(gRuns[i].second, int(i));
    }
}

TEST_F(TimerTest, CallsDueTogetherRunInSlotOrder)
{
    tim_Add(Record, 1000, 1);
    tim_Add(Record, 200, 2);
    tim_Add(Record, 1000, 3);
    // 200 ms are 96 ticks, so slot 1 runs in frame 6. Slots 0 and 2 both fall due in frame 30.
    Frames(40);
    ASSERT_EQ(gRuns.size(), 3u);
    EXPECT_EQ(gRuns[0].second, 2);
    EXPECT_EQ(gRuns[1].second, 1);
    EXPECT_EQ(gRuns[2].second, 3);
    EXPECT_EQ(gRuns[1].first, gRuns[2].first);
}

TEST_F(TimerTest, InitDropsPendingCalls)
{
    tim_Add(Record, 100, 1);
    tim_Init();
    Frames(20);
    EXPECT_TRUE(gRuns.empty());
}

}   // namespace
