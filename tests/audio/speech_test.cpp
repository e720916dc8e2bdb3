// Speech packs: clips by key on stream 1, the directory per region, and damaged packs that leave
// the current line playing.
#include "audio_fixture.h"

#include "audio/speech.h"
#include "compat/mss.h"
#include "foundation/bytes.h"
#include "shell/datafile.h"
#include "tools/wav_writer.h"

namespace {

class SpeechTest : public AudioFixture {
protected:
    u32 savedSoundOn = gSoundOn;
    const char* savedRegion = gRegionNames[0];

    void SetUp() override
    {
        AudioFixture::SetUp();
        gSoundOn = 1;
        snd_OpenDriver(4, 16);
        snd_SetVolumes(127, 127, 127);
        gRegionNames[0] = "NOWHERE";   // forget the directory an earlier test read
        spc_Play("ANY");
        gRegionNames[0] = "DREAMER";
    }
    void TearDown() override
    {
        gSoundOn = savedSoundOn;
        gRegionNames[0] = savedRegion;
        AudioFixture::TearDown();
    }
    // A clip of ms milliseconds, 16-bit mono at 1000 Hz.
    static Bytes Clip(int ms) { return wavw_BuildPcm(1, 1000, 16, Bytes(2u * ms, 1)); }
    static HSAMPLE Speech() { return mss_SampleForTest(1); }
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) {
            snd_Update(16);
            snd_UpdateStreams();
            oal_StepClock(33333);
        }
    }
    static void Play(const char* clip)
    {
        spc_Play(clip);
        snd_Update(16);
    }
};

TEST_F(SpeechTest, ASecondClipReplacesTheFirstFromItsStart)
{
    WriteData("SPC\\DREAMER.PCK",
              sndw_BuildSpeechPack({ { "HELLO", Clip(3000) }, { "BYE", Clip(2000) } }, SPEECH_KEY_START));
    Play("HELLO");
    Frames(30);
    EXPECT_EQ(AIL_sample_status(Speech()), SMP_PLAYING);   // unscrambled into a WAV image it can read
    EXPECT_GT(AIL_sample_position(Speech()), 1500u);
    Play("BYE");
    EXPECT_EQ(AIL_sample_position(Speech()), 0u);
    EXPECT_EQ(AIL_sample_status(Speech()), SMP_PLAYING);
    Frames(70);
    EXPECT_EQ(AIL_sample_status(Speech()), SMP_DONE);   // once
    Play("hello");                                      // keys compare with case
    EXPECT_EQ(AIL_sample_status(Speech()), SMP_DONE);
}

TEST_F(SpeechTest, AClipIsReadNoFurtherThanItsOwnBytes)
{
    // SHORT's RIFF and data sizes claim 4 s, but the clip holds 100 ms: the 3 s clip read into the
    // same buffer before it must not be heard after it.
    Bytes shortClip = Clip(100);
    byt_Put32(shortClip.data() + 4, 36 + 8000);
    byt_Put32(shortClip.data() + 40, 8000);
    WriteData("SPC\\DREAMER.PCK",
              sndw_BuildSpeechPack({ { "LONG", Clip(3000) }, { "SHORT", shortClip } }, SPEECH_KEY_START));
    Play("LONG");
    Play("SHORT");
    AIL_set_sample_position(Speech(), 0xFFFFFF);
    EXPECT_EQ(AIL_sample_position(Speech()), 200u);
}

TEST_F(SpeechTest, NothingIsLoadedAtSpeechVolumeZero)
{
    WriteData("SPC\\DREAMER.PCK", sndw_BuildSpeechPack({ { "HELLO", Clip(1000) } }, SPEECH_KEY_START));
    snd_SetVolumes(127, 127, 0);
    Play("HELLO");
    EXPECT_EQ(AIL_sample_status(Speech()), SMP_DONE);   // as allocated
    snd_SetVolumes(127, 127, 127);
    Play("HELLO");
    EXPECT_EQ(AIL_sample_status(Speech()), SMP_PLAYING);
}

TEST_F(SpeechTest, ANewRegionReadsItsOwnPack)
{
    WriteData("SPC\\DREAMER.PCK", sndw_BuildSpeechPack({ { "TOWN_LINE", Clip(1000) } }, SPEECH_KEY_START));
    WriteData("SPC\\FOREST.PCK", sndw_BuildSpeechPack({ { "FOREST_LINE", Clip(1000) } }, SPEECH_KEY_START));
    Play("TOWN_LINE");
    EXPECT_EQ(AIL_sample_status(Speech()), SMP_PLAYING);
    spc_Stop();
    gRegionNames[0] = "FOREST";
    Play("TOWN_LINE");
    EXPECT_EQ(AIL_sample_status(Speech()), SMP_DONE);
    Play("FOREST_LINE");
    EXPECT_EQ(AIL_sample_status(Speech()), SMP_PLAYING);
}

TEST_F(SpeechTest, DamagedPacksLeaveTheCurrentLinePlaying)
{
    Bytes good = sndw_BuildSpeechPack({ { "FIRST", Clip(5000) } }, SPEECH_KEY_START);
    // 301 entries: the directory keeps 300, and the clips still start after all 301.
    std::vector<SpeechClipDesc> many;
    for (int i = 0; i < 301; i++) many.push_back({ std::string("C").append(std::to_string(i)), Clip(10) });
    many[0].wav = Clip(5000);
    Bytes large = good, past = good, cut = good;
    byt_Put32(large.data() + 4 + 36, SPEECH_CLIP_SIZE + 1);
    byt_Put32(past.data() + 4 + 32, 100000);
    cut.resize(cut.size() - 10);
    struct Case {
        const char* what;
        Bytes pack;
        const char* second;   // asked for while FIRST plays
    };
    const Case cases[] = {
        { "a clip larger than the buffer", large, "FIRST" },
        { "a clip past the end", past, "FIRST" },
        { "a clip cut short", cut, "FIRST" },
        { "an entry beyond the 300 kept", sndw_BuildSpeechPack(many, SPEECH_KEY_START), "C300" },
    };
    for (const Case& c : cases) {
        WriteData("SPC\\DREAMER.PCK", good);
        gRegionNames[0] = "DREAMER";
        Play("FIRST");
        Frames(15);
        u32 before = AIL_sample_position(Speech());
        ASSERT_GT(before, 0u) << c.what;
        WriteData("SPC\\FOREST.PCK", c.pack);
        gRegionNames[0] = "FOREST";
        Play(c.second);
        EXPECT_EQ(AIL_sample_status(Speech()), SMP_PLAYING) << c.what;
        EXPECT_GE(AIL_sample_position(Speech()), before) << c.what;
        spc_Stop();
    }
    WriteData("SPC\\FOREST.PCK", sndw_BuildSpeechPack(many, SPEECH_KEY_START));
    gRegionNames[0] = "DREAMER";
    Play("FIRST");
    gRegionNames[0] = "FOREST";
    Play("C299");   // kept, and found where the 301-entry directory ends
    EXPECT_EQ(AIL_sample_status(Speech()), SMP_PLAYING);
}

}   // namespace
