// The voice layer: opening, the closed layer, and the streams (music, jingles, speech, fades) on
// the stepped clock under the null device.
#include "audio_fixture.h"

#include <cstring>

#include "compat/mss.h"
#include "foundation/bytes.h"
#include "tools/wav_writer.h"

namespace {

class VoiceTest : public AudioFixture {
protected:
    // A 16-bit mono PCM file at 1000 Hz of ms milliseconds (2 bytes per millisecond).
    void WriteTrack(const char* name, int ms) { WriteData(name, wavw_BuildPcm(1, 1000, 16, Bytes(2u * ms, 1))); }
    static HSAMPLE Stream(int stream) { return mss_SampleForTest(stream); }   // allocated first
    static float Gain(int stream) { return mss_ViewSample(Stream(stream)).gain; }
    // One frame of the game's sound work at 30 Hz.
    static void Frame()
    {
        snd_Update(16);
        snd_UpdateStreams();
        oal_StepClock(33333);
    }
};

TEST_F(VoiceTest, OpensAtMostSixteenAndThirtyTwoVoicesWithTheDefaultProvider)
{
    snd_OpenDriver(40, 40);
    int samples = 0, samples3D = 0;
    mss_CountHandles(&samples, &samples3D);
    EXPECT_EQ(samples, 16 + 2);   // and the two streams
    EXPECT_EQ(samples3D, 32);
    EXPECT_STREQ(gSettings.providerName, "DirectSound3D 7+ Software - Pan and Volume");
    EXPECT_NE(snd_GetDirectSound(), nullptr);
}

TEST_F(VoiceTest, AnUnknownProviderNameOpensTheLastOneListed)
{
    std::snprintf(gSettings.providerName, sizeof gSettings.providerName, "%s", "No Such Provider");
    snd_OpenDriver(4, 16);
    int samples3D = 0;
    mss_CountHandles(nullptr, &samples3D);
    EXPECT_EQ(samples3D, 16);
    EXPECT_STREQ(gSettings.providerName, "No Such Provider");
}

TEST_F(VoiceTest, TheClosedLayerDoesNothing)
{
    WriteTrack("MUS\\TOWN.WAV", 100);
    SoundChannel* ch = &gSoundChannels[0];
    const i32 pos[3] = {};
    EXPECT_EQ(snd_Prepare2DVoice(ch, 0, 127, 64), ch);
    EXPECT_EQ(snd_Prepare3DVoice(&gSoundChannels[5], 0, pos), &gSoundChannels[5]);
    EXPECT_EQ(snd_PlayStream(nullptr, "MUS\\TOWN.WAV", 127, 0), 0);
    EXPECT_EQ(snd_GetStreamPosition(0), 0);
    EXPECT_EQ(snd_GetDirectSound(), nullptr);
    snd_StartPendingVoices();
    snd_UpdateStreams();
    mss_SetNoDeviceForTest(1);   // no sound card: the layer stays closed
    snd_OpenDriver(4, 16);
    mss_SetNoDeviceForTest(0);
    EXPECT_EQ(snd_PlayStream(nullptr, "MUS\\TOWN.WAV", 127, 0), 0);
}

TEST_F(VoiceTest, AJingleInterruptsTheMusicWhichResumesWithAFadeIn)
{
    WriteTrack("MUS\\TOWN.WAV", 2000);
    WriteTrack("MUS\\JSUCCESS.WAV", 200);
    snd_OpenDriver(4, 16);
    snd_SetVolumes(100, 80, 60);
    Bytes image = wavw_BuildPcm(1, 1000, 16, Bytes(4000, 1));
    EXPECT_EQ(snd_PlayStream(nullptr, "MUS\\TOWN.WAV", 127, 0), int(4 * image.size()));
    for (int i = 0; i < 30; i++) Frame();
    EXPECT_EQ(AIL_sample_status(Stream(0)), SMP_PLAYING);
    EXPECT_NEAR(Gain(0), 80.0f / 127, 0.01f);   // faded in to the music volume
    int before = snd_GetStreamPosition(0);
    EXPECT_GT(before, 0);
    snd_PlayStream(nullptr, "MUS\\JSUCCESS.WAV", 127, 0);
    snd_Update(16);
    snd_UpdateStreams();
    EXPECT_NEAR(Gain(0), 100.0f / 127, 0.01f);   // at once, at the effects volume
    for (int i = 0; i < 7; i++) Frame();         // the jingle's 200 ms are over
    snd_UpdateStreams();                         // the music takes over where it was
    EXPECT_LT(Gain(0), 0.05f);
    EXPECT_NEAR(snd_GetStreamPosition(0), before, 2);
    for (int i = 0; i < 30; i++) Frame();
    EXPECT_NEAR(Gain(0), 80.0f / 127, 0.01f);
    EXPECT_EQ(AIL_sample_status(Stream(0)), SMP_PLAYING);   // music loops
}

TEST_F(VoiceTest, FadingToSilenceTakesAboutTwentySixFramesAndKeepsTheStreamRunning)
{
    WriteTrack("MUS\\TOWN.WAV", 5000);
    snd_OpenDriver(4, 16);
    snd_SetVolumes(127, 127, 127);
    snd_PlayStream(nullptr, "MUS\\TOWN.WAV", 127, 0);
    for (int i = 0; i < 30; i++) Frame();
    snd_FadeStream(0, 0);
    for (int i = 0; i < 25; i++) Frame();
    EXPECT_GT(Gain(0), 0.0f);
    Frame();
    EXPECT_EQ(Gain(0), 0.0f);
    EXPECT_EQ(AIL_sample_status(Stream(0)), SMP_PLAYING);
}

TEST_F(VoiceTest, SpeechStartsAtFullLevelPlaysOnceAndStaysTheCallersData)
{
    snd_OpenDriver(4, 16);
    snd_SetVolumes(127, 127, 90);
    static Bytes clip;
    clip = wavw_BuildPcm(1, 1000, 16, Bytes(200, 1));
    mss_SetImageBytes(clip.data(), u32(clip.size()));   // as the speech pack tells of its clips
    EXPECT_EQ(snd_PlayStream(clip.data(), "HELLO", 127, 1), 0);
    snd_Update(16);
    snd_UpdateStreams();
    EXPECT_NEAR(Gain(1), 90.0f / 127, 0.01f);
    for (int i = 0; i < 5; i++) Frame();
    snd_UpdateStreams();
    EXPECT_EQ(AIL_sample_status(Stream(1)), SMP_DONE);            // ended; the buffer was not freed
    EXPECT_EQ(snd_PlayStream(clip.data(), "HELLO", 127, 2), 0);   // no third stream
}

TEST_F(VoiceTest, AMusicFileIsReadNoFurtherThanItsEnd)
{
    Bytes image = wavw_BuildPcm(1, 1000, 16, Bytes(400, 1));   // its sizes claim 256 MB
    byt_Put32(image.data() + 4, 256u << 20);
    byt_Put32(image.data() + 40, (256u << 20) - 36);
    WriteData("MUS\\TOWN.WAV", image);
    snd_OpenDriver(4, 16);
    snd_PlayStream(nullptr, "MUS\\TOWN.WAV", 127, 0);
    AIL_set_sample_position(Stream(0), 0xFFFFFF);
    EXPECT_EQ(AIL_sample_position(Stream(0)), 400u);
}

TEST_F(VoiceTest, AStreamThatCannotBeLoadedLeavesTheMusicPlaying)
{
    WriteTrack("MUS\\TOWN.WAV", 2000);
    WriteData("MUS\\EMPTY.WAV", Bytes());
    snd_OpenDriver(4, 16);
    snd_SetVolumes(127, 127, 127);
    snd_PlayStream(nullptr, "MUS\\TOWN.WAV", 127, 0);
    Frame();
    for (const char* name : { "MUS\\EMPTY.WAV", "MUS\\MISSING.WAV" })
        EXPECT_EQ(snd_PlayStream(nullptr, name, 127, 0), 0);
    Frame();
    EXPECT_EQ(AIL_sample_status(Stream(0)), SMP_PLAYING);
    snd_StopStream(0);
    EXPECT_EQ(AIL_sample_status(Stream(0)), SMP_DONE);
}

TEST_F(VoiceTest, AChannelWithoutAVoiceDoesNothing)
{
    Load({ Sound("PING", 5, 10) });
    snd_OpenDriver(4, 2);   // channels 6.. of the 3-D kind have no voice
    const i32 pos[3] = {};
    for (int i = 0; i < 16; i++) ASSERT_NE(snd_PlaySound(0, 4096, -1, -1, sndf_3D, pos, nullptr), nullptr);
    snd_Update(16);
    int samples3D = 0;
    mss_CountHandles(nullptr, &samples3D);
    EXPECT_EQ(samples3D, 2);
    EXPECT_EQ(AIL_3D_sample_status(nullptr), SMP_FREE);
}

}   // namespace
