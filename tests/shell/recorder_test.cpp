// The input recorder: pass-through, recording with its cap, the file, and replay with restarts.
#include "shell/recorder.h"

#include "foundation/random.h"
#include "hero/hero.h"
#include "shell/frame.h"
#include "ui/items.h"
#include "tests/shell/shell_fixture.h"

namespace {

// Runs the recorder with an inventory that can hold the restart's gear. SetUp starts one recording
// just to learn which random state a restart ends in, and the tests compare later restarts with it
// through Restarted.
class RecorderTest : public ShellFolderTest {
protected:
    void SetUp() override
    {
        ShellFolderTest::SetUp();
        Clear();
        // The restart's selections hold only for items the hero owns.
        for (const char* item : { "WP_DAGGER", "SP_FIREBALL", "TL_BOMB", "DEF_RING_LIFE" }) inv_AddItem(item, 1);
        // The restarted map draws random numbers of its own after the seed: every restart ends in
        // the same state as this first one.
        Disturb();
        rec_StartRecording();
        // Must be copied directly after the restart, before anything else draws a random number.
        sRestarted = gRandState;
        // Ends the trial recording and drops its count, so each test begins idle and without a
        // recording.
        Clear();
    }
    void TearDown() override
    {
        Clear();
        inv_Reset();
        ShellFolderTest::TearDown();
    }
    static void Clear()
    {
        // Stopping comes first, so that the recorder is idle when its count and flags are set to
        // zero. The buffer keeps its old words; a count of 0 is enough to make the recording
        // empty.
        rec_Stop();
        gRecCount = 0;
        gRecFlags = 0;
        gFrameStep = 3000;
    }
    // Marks the state that a restart sets, so that a test sees whether one happened.
    static void Disturb()
    {
        // Changes the gear and draws two random numbers, so neither half of the Restarted check
        // still holds until a restart sets both again.
        gHeroGear = HeroGear{ 5, 6, 4, 2 };
        mth_Rand();
        mth_Rand();
    }
    static inline RandState sRestarted;
    // True only when both parts of the random state and all four gear selections match, so a
    // restart that sets just one of them is not accepted.
    static bool Restarted()
    {
        bool seeded = gRandState.a == sRestarted.a && gRandState.b == sRestarted.b;
        return seeded && gHeroGear.weapon == 1 && gHeroGear.spell == 1 && gHeroGear.tool == 1 &&
               gHeroGear.protection == 2;
    }
};

TEST_F(RecorderTest, IdleStepPassesTheInputThroughAndNothingIsWritten)
{
    rec_Load();   // no file
    EXPECT_EQ(gRecCount, 0u);
    const u32 inputs[] = { 0, 0x80, 0xFFFF, 0x01000800 };
    for (u32 in : inputs) EXPECT_EQ(rec_Step(in), in);
    EXPECT_EQ(gFrameStep, 3000);   // the frame step is left alone
    rec_Save();
    // Starts as true, so the false expected below has to come from ReadGame.
    bool exists = true;
    ReadGame("C:\\QUILHAVN.REC", &exists);
    EXPECT_FALSE(exists);
}

TEST_F(RecorderTest, RecordingStoresEveryWordAtTheFixedStep)
{
    // Without this the state left by SetUp could already look restarted, and the check after
    // rec_StartRecording would prove nothing.
    Disturb();
    rec_StartRecording();
    EXPECT_TRUE(Restarted());
    EXPECT_EQ(gRecState, rst_RECORDING);
    const std::vector<u32> words = { 0x1000, 0x1080, 0x00400000, 0 };
    for (u32 w : words) {
        // Set again before each step, so every step has to bring the frame step back to
        // REC_FRAME_STEP by itself.
        gFrameStep = 5000;
        EXPECT_EQ(rec_Step(w), w);
        EXPECT_EQ(gFrameStep, REC_FRAME_STEP);
    }
    EXPECT_EQ(rec_Stop(), 0);
    EXPECT_EQ(gRecCount, 4u);
    rec_Save();
    EXPECT_EQ(ReadGame("C:\\QUILHAVN.REC"), shw_Recording(words));
}

TEST_F(RecorderTest, RecordingKeepsTheFirst18000Words)
{
    rec_StartRecording();
    // The five words beyond the cap are still passed through to the game; they are just not
    // stored. Reaching the cap makes the recorder idle without a call to rec_Stop.
    for (u32 i = 0; i < REC_MAX_WORDS + 5; i++) EXPECT_EQ(rec_Step(i), i);
    EXPECT_EQ(gRecState, rst_IDLE);
    EXPECT_EQ(gRecCount, (u32)REC_MAX_WORDS);
    // The last place holds 17999, its own index, so the start of the input was kept and later
    // words did not overwrite it.
    EXPECT_EQ(gRecBuffer[REC_MAX_WORDS - 1], (u32)REC_MAX_WORDS - 1);
    rec_Save();
    EXPECT_EQ(ReadGame("C:\\QUILHAVN.REC").size(), (size_t)REC_MAX_WORDS * 4);
}

TEST_F(RecorderTest, ARecordingFileIsWrittenBackUnchanged)
{
    std::vector<u32> words;
    // All four bytes of a word equal its index, for example 0x02020202 for word 2, so a lost or
    // moved word shows up.
    for (u32 i = 0; i < 100; i++) words.push_back(i * 0x01010101u);
    Bytes file = shw_Recording(words);
    // Written in lower case and read back in upper case below: both spellings must reach the same
    // file.
    WriteGame("c:\\quilhavn.rec", file);
    rec_Load();
    EXPECT_EQ(gRecCount, 100u);
    EXPECT_EQ(gRecBuffer[100], 0xFFFFFFFFu);   // filled before the read
    rec_Save();
    EXPECT_EQ(ReadGame("C:\\QUILHAVN.REC"), file);
}

// Only a new recording replaces the file: the bytes a load left out stay on disk.
TEST_F(RecorderTest, AFileWithBytesTheLoadLeftOutIsKeptUntilANewRecording)
{
    // 6 bytes are one word and two bytes over; the other size is two words past the cap. Both
    // loads leave bytes behind, so saving the buffer would shorten the file.
    const size_t sizes[] = { 6, REC_MAX_WORDS * 4 + 8 };
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        Bytes file(size, 0x22);
        WriteGame("C:\\QUILHAVN.REC", file);
        testing::internal::CaptureStdout();
        rec_Load();
        testing::internal::GetCapturedStdout();
        // Replaying and stepping do not count as a new recording, so the rec_Save that follows
        // must leave the file alone.
        rec_StartReplay();
        rec_Step(0);
        rec_Save();
        EXPECT_EQ(ReadGame("C:\\QUILHAVN.REC"), file);
    }
    rec_StartRecording();
    rec_Step(0x1234);
    // Saved while the recording is still running: the word stored so far is written without a
    // rec_Stop.
    rec_Save();
    EXPECT_EQ(ReadGame("C:\\QUILHAVN.REC"), shw_Recording({ 0x1234 }));
}

struct LoadCase {
    const char* name;
    size_t bytes;
    u32 count;
    bool said;
};

// The count is the size divided by 4, rounded down and held to the cap: 6 bytes give 1 word and 3
// bytes give 0. A message is printed exactly when some bytes were left out, so a full file of the
// cap's size loads silently.
TEST_F(RecorderTest, LoadTakesWholeWordsUpToTheCap)
{
    const LoadCase cases[] = {
        { "six bytes", 6, 1, true },
        { "three bytes", 3, 0, true },
        { "exactly the cap", REC_MAX_WORDS * 4, REC_MAX_WORDS, false },
        { "beyond the cap", REC_MAX_WORDS * 4 + 8, REC_MAX_WORDS, true },
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGame("C:\\QUILHAVN.REC", Bytes(c.bytes, 0x11));
        testing::internal::CaptureStdout();
        rec_Load();
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(gRecCount, c.count);
        EXPECT_EQ(!said.empty(), c.said) << said;
    }
}

TEST_F(RecorderTest, ReplayWithoutFlagLoopsAndRestartsTheMap)
{
    WriteGame("C:\\QUILHAVN.REC", shw_Recording({ 10, 20, 30 }));
    rec_Load();
    Disturb();
    rec_StartReplay();
    EXPECT_TRUE(Restarted());
    EXPECT_EQ(gRecState, rst_REPLAYING);
    // The live input 0xAAAA is discarded during replay, and the recorded word is returned in its
    // place.
    EXPECT_EQ(rec_Step(0xAAAA), 10u);
    EXPECT_EQ(gFrameStep, REC_FRAME_STEP);
    EXPECT_EQ(rec_Step(0xAAAA), 20u);
    // Spoils the restarted state before the last word is played, so the next two checks show in
    // which step the restart happens.
    Disturb();
    EXPECT_EQ(rec_Step(0xAAAA), 30u);
    EXPECT_FALSE(Restarted());   // the last word still plays on the old run
    EXPECT_EQ(rec_Step(0xAAAA), 10u);
    EXPECT_TRUE(Restarted());   // word 0 meets the restarted map again
    EXPECT_EQ(rec_Step(0xAAAA), 20u);
    EXPECT_EQ(gRecState, rst_REPLAYING);
    EXPECT_EQ(gRecCount, 3u);
}

TEST_F(RecorderTest, ReplayWithFlagStopsForGoodAtTheEnd)
{
    WriteGame("C:\\QUILHAVN.REC", shw_Recording({ 10, 20 }));
    rec_Load();
    rec_SetFlags(rfl_SHOTS_AND_STOP);
    rec_StartReplay();
    EXPECT_EQ(rec_Step(1), 10u);
    EXPECT_EQ(rec_Step(1), 20u);
    // The step that returned the last word already made the recorder idle, so the next step passes
    // its input through and leaves the frame step alone.
    EXPECT_EQ(gRecState, rst_IDLE);
    EXPECT_EQ(gRecCount, 2u);
    gFrameStep = 3000;
    EXPECT_EQ(rec_Step(7), 7u);
    EXPECT_EQ(gFrameStep, 3000);
}

TEST_F(RecorderTest, ReplayWithoutARecordingDoesNothing)
{
    Disturb();
    // The count is 0 after SetUp, so the call returns without a restart and the disturbed state
    // remains.
    rec_StartReplay();
    EXPECT_EQ(gRecState, rst_IDLE);
    EXPECT_FALSE(Restarted());
    EXPECT_EQ(rec_Step(5), 5u);
}

}   // namespace
