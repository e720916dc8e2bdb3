// Sound-library stand-in: output, providers, sample timing on the stepped clock, WAV images, and
// what is heard through the loopback device (pan, 3-D side and the z flip).
#include "compat/mss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compat/dsound.h"
#include "compat/openal.h"
#include "foundation/bytes.h"
#include "tools/wav_writer.h"

namespace {

// Open selects the stepped clock and, if asked, the loopback device before it opens the output.
// Tests on the null output check positions and states against exact clock steps; tests on the
// loopback compare the energy of the two sides that Render measures.
class MssTest : public ::testing::Test {
protected:
    HDIGDRIVER driver = nullptr;

    void Open(int loopback)
    {
        // The last argument 0 keeps a driver already chosen in the environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        oal_UseSteppedClock(1);
        oal_UseLoopback(loopback);
        AIL_startup();
        // Stereo at 16 bits makes 4 bytes per frame, and 44100 frames of 4 bytes make 176400 bytes
        // a second.
        PCMWAVEFORMAT format = { { WAVE_FORMAT_PCM, 2, 44100, 176400, 4 }, 16 };
        ASSERT_EQ(AIL_waveOutOpen(&driver, nullptr, -1, &format.wf), 0);
        ASSERT_NE(driver, nullptr);
    }
    void TearDown() override
    {
        // The library is shut down while its device settings still hold; they are reset
        // afterwards, the no-device switch included, since NoSoundCardIsAnOrdinaryFailure turns it
        // on and leaves it to this function.
        AIL_shutdown();
        oal_UseLoopback(0);
        oal_UseSteppedClock(0);
        mss_SetNoDeviceForTest(0);
    }
    // 16-bit mono at 1000 Hz: 2 bytes per millisecond.
    HSAMPLE Sample(U32 ms, S32 loops)
    {
        // Static, because the sample gets the address of these bytes and plays them after this
        // function has returned. Samples alive together share the buffer, so they are made with
        // one length: a longer one could move it.
        static std::vector<std::int16_t> pcm;
        pcm.assign(ms, 1000);
        HSAMPLE s = AIL_allocate_sample_handle(driver);
        AIL_init_sample(s);
        AIL_set_sample_type(s, DIG_F_MONO_16, 0);
        AIL_set_sample_address(s, pcm.data(), U32(pcm.size() * 2));
        AIL_set_sample_playback_rate(s, 1000);
        AIL_set_sample_loop_count(s, loops);
        return s;
    }
    // Sum of squares of each side over frames rendered by the loopback device.
    void Render(int frames, double* left, double* right)
    {
        // The rendered frames are interleaved, left before right, so each takes two elements.
        std::vector<std::int16_t> out(size_t(frames) * 2);
        ASSERT_TRUE(oal_RenderLoopback(out.data(), frames));
        *left = *right = 0;
        for (int i = 0; i < frames; i++) {
            *left += double(out[2 * i]) * out[2 * i];
            *right += double(out[2 * i + 1]) * out[2 * i + 1];
        }
    }
    // Walks the enumeration until the name matches exactly, and gives 0 if no provider has it.
    HPROVIDER Provider(const char* wanted)
    {
        HPROENUM next = HPROENUM_FIRST;
        HPROVIDER p = 0;
        char* name = nullptr;
        while (AIL_enumerate_3D_providers(&next, &p, &name))
            if (std::strcmp(name, wanted) == 0) return p;
        return 0;
    }
};

TEST_F(MssTest, NoSoundCardIsAnOrdinaryFailure)
{
    AIL_startup();
    // This test does not use Open, whose own checks demand a working output.
    mss_SetNoDeviceForTest(1);
    PCMWAVEFORMAT format = { { WAVE_FORMAT_PCM, 2, 44100, 176400, 4 }, 16 };
    // A pointer that is plainly not null shows that the failing call writes nullptr itself; the
    // same trick serves for ds below.
    HDIGDRIVER d = reinterpret_cast<HDIGDRIVER>(1);
    EXPECT_NE(AIL_waveOutOpen(&d, nullptr, -1, &format.wf), 0);
    EXPECT_EQ(d, nullptr);
    IDirectSound* ds = reinterpret_cast<IDirectSound*>(1);
    AIL_get_DirectSound_info(nullptr, &ds, nullptr);
    EXPECT_EQ(ds, nullptr);
    EXPECT_EQ(AIL_open_3D_provider(1), M3D_INTERNALERR);
}

TEST_F(MssTest, ListsTheSoftwareProvidersAndOpensThemWithAnOutput)
{
    Open(0);
    std::vector<std::string> names;
    HPROENUM next = HPROENUM_FIRST;
    HPROVIDER p = 0;
    char* name = nullptr;
    while (AIL_enumerate_3D_providers(&next, &p, &name)) names.push_back(name);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "DirectSound3D 7+ Software - Pan and Volume");
    EXPECT_EQ(names[1], "DirectSound3D 7+ Software - Full HRTF");
    // The EAX provider is listed just where OpenAL has its effects extension, so the number of
    // names depends on the machine.
    if (oal_HasEfx()) {
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[2], "Creative Labs EAX 2 (TM)");
    }
    for (const std::string& n : names) {
        HPROVIDER h = Provider(n.c_str());
        ASSERT_EQ(AIL_open_3D_provider(h), M3D_NOERR) << n;
        // A second open of the same provider gives its own code, which differs from success; the
        // close then lets the next provider start from a closed state.
        EXPECT_EQ(AIL_open_3D_provider(h), M3D_ALREADYOPEN);
        AIL_close_3D_provider(h);
    }
    IDirectSound* ds = nullptr;
    AIL_get_DirectSound_info(nullptr, &ds, nullptr);
    EXPECT_NE(ds, nullptr);
}

TEST_F(MssTest, SamplesMoveWithTheSteppedClockAndEndOnlyAtTheirEnd)
{
    Open(0);
    // A loop count of 1 plays once, 2 plays twice and 0 repeats until the sample is stopped.
    HSAMPLE once = Sample(100, 1), looped = Sample(100, 0), twice = Sample(100, 2);
    EXPECT_EQ(AIL_sample_status(once), SMP_STOPPED);   // prepared is not done
    for (HSAMPLE s : { once, looped, twice }) AIL_resume_sample(s);
    oal_StepClock(50000);
    // 50 ms at 1000 frames a second are 50 frames of 2 bytes.
    EXPECT_EQ(AIL_sample_position(once), 100u);
    EXPECT_EQ(AIL_sample_status(once), SMP_PLAYING);
    oal_StepClock(60000);   // 110 ms
    EXPECT_EQ(AIL_sample_status(once), SMP_DONE);
    EXPECT_EQ(AIL_sample_status(looped), SMP_PLAYING);
    // At 110 ms the loop is 10 ms into its second pass, which is byte 20; the position counts from
    // the start of the current pass.
    EXPECT_EQ(AIL_sample_position(looped), 20u);
    EXPECT_EQ(AIL_sample_status(twice), SMP_PLAYING);
    oal_StepClock(100000);   // 210 ms
    // Two passes of 100 ms are over at 200 ms.
    EXPECT_EQ(AIL_sample_status(twice), SMP_DONE);
    AIL_set_sample_position(looped, 51);   // whole frames
    // Byte 51 lies inside a 2-byte frame and is rounded down to 50.
    EXPECT_EQ(AIL_sample_position(looped), 50u);
    AIL_end_sample(looped);
    EXPECT_EQ(AIL_sample_status(looped), SMP_DONE);
    AIL_set_sample_playback_rate(once, 2000);   // twice as fast after a restart
    AIL_resume_sample(once);
    oal_StepClock(25000);
    // A finished sample starts again from its beginning: 25 ms at 2000 frames a second are 50
    // frames, or 100 bytes.
    EXPECT_EQ(AIL_sample_position(once), 100u);
}

TEST_F(MssTest, ReadsWavImagesAndCountsDecodedBytes)
{
    Open(0);
    struct Case {
        const char* what;
        Bytes image;
        // The length after decoding to 16 bits for ADPCM: 2000 ramp values give 4000 bytes, in
        // mono as in stereo, since the stereo ramp holds both sides. Plain PCM keeps its own size.
        U32 decodedBytes;
    };
    std::vector<i16> ramp(2000);
    for (size_t i = 0; i < ramp.size(); i++) ramp[i] = i16(i * 16 - 16000);
    Bytes pcm8(400, 0x80);
    Bytes past = wavw_BuildPcm(1, 8000, 16, Bytes(300, 1));   // says 256 MB: read up to its end only
    // Offset 4 holds the size of the RIFF chunk and offset 40 that of the data chunk, 36 bytes
    // less in a plain 44-byte header. Both now claim far more than the 300 bytes that follow.
    byt_Put32(past.data() + 4, 256u << 20);
    byt_Put32(past.data() + 40, (256u << 20) - 36);
    std::vector<Case> cases = {
        { "pcm 8-bit stereo", wavw_BuildPcm(2, 8000, 8, pcm8), 400 },
        { "ima adpcm mono", wavw_BuildImaAdpcm(1, 8000, ramp, 256), 4000 },
        { "ima adpcm stereo", wavw_BuildImaAdpcm(2, 8000, ramp, 512), 4000 },
        { "riff size past the bytes", past, 300 },
    };
    for (const Case& c : cases) {
        HSAMPLE s = AIL_allocate_sample_handle(driver);
        // AIL_set_sample_file gets a bare pointer, so the length of the image has to be told
        // beforehand.
        mss_SetImageBytes(c.image.data(), U32(c.image.size()));
        ASSERT_EQ(AIL_set_sample_file(s, c.image.data(), 0), 1) << c.what;
        // A position past the end is held at the end, so reading it back gives the decoded length.
        AIL_set_sample_position(s, 0xFFFFFF);
        EXPECT_EQ(AIL_sample_position(s), c.decodedBytes) << c.what;
        AIL_release_sample_handle(s);
    }
    // Refused: junk, an image under 12 bytes, one nobody told the length of, one forgotten.
    Bytes junk(64, 'x'), tiny = { 'R', 'I', 'F', 'F', 4, 0, 0, 0 };
    Bytes untold = wavw_BuildPcm(1, 8000, 16, Bytes(300, 1)), forgotten = untold;
    mss_SetImageBytes(junk.data(), U32(junk.size()));
    mss_SetImageBytes(tiny.data(), U32(tiny.size()));
    mss_SetImageBytes(forgotten.data(), U32(forgotten.size()));
    // Length 0 withdraws the length told one line earlier.
    mss_SetImageBytes(forgotten.data(), 0);
    HSAMPLE s = AIL_allocate_sample_handle(driver);
    for (const Bytes* image : { &junk, &tiny, &untold, &forgotten })
        EXPECT_EQ(AIL_set_sample_file(s, image->data(), 0), 0) << image->size();
    AIL_resume_sample(s);
    EXPECT_EQ(AIL_sample_status(s), SMP_DONE);   // nothing to play ends at once
}

TEST_F(MssTest, PanPlacesTwoDimensionalSamplesLeftAndRight)
{
    Open(1);
    // One second of tone, well over the 4096 frames rendered, so the end of the sample does not
    // enter the measurement.
    std::vector<std::int16_t> tone(44100);
    for (size_t i = 0; i < tone.size(); i++) tone[i] = i16(12000 * std::sin(double(i) * 0.05));
    // Pan runs from 0, fully left, to 127, fully right.
    for (S32 pan : { 0, 127 }) {
        HSAMPLE s = AIL_allocate_sample_handle(driver);
        AIL_init_sample(s);
        AIL_set_sample_type(s, DIG_F_MONO_16, 0);
        AIL_set_sample_address(s, tone.data(), U32(tone.size() * 2));
        AIL_set_sample_playback_rate(s, 44100);
        AIL_set_sample_pan(s, pan);
        AIL_resume_sample(s);
        AIL_sample_status(s);
        double left = 0, right = 0;
        Render(4096, &left, &right);
        // The sums are energies, so a factor of 20 is about 4.5 in loudness of the signal itself.
        if (pan == 0)
            EXPECT_GT(left, 20 * right);
        else
            EXPECT_GT(right, 20 * left);
        AIL_release_sample_handle(s);
    }
}

TEST_F(MssTest, ThreeDimensionalSamplesKeepTheLeftHandedFrame)
{
    Open(1);
    HPROVIDER provider = Provider("DirectSound3D 7+ Software - Pan and Volume");
    ASSERT_EQ(AIL_open_3D_provider(provider), M3D_NOERR);
    H3DPOBJECT listener = AIL_open_3D_listener(provider);
    ASSERT_NE(listener, nullptr);
    std::vector<std::int16_t> tone(44100);
    for (size_t i = 0; i < tone.size(); i++) tone[i] = i16(12000 * std::sin(double(i) * 0.05));
    // Facing +x with y up: in the left-handed frame the right ear points to -z.
    struct Case {
        float x, z;
        bool right;
    };
    // The two sources differ in the sign of z alone. A missing or doubled flip would swap the
    // sides in both cases.
    const Case cases[] = { { 0, -2, true }, { 0, 2, false } };
    AIL_set_3D_position(listener, 0, 0, 0);
    // The first three numbers are the direction of view and the last three point up.
    AIL_set_3D_orientation(listener, 1, 0, 0, 0, 1, 0);
    for (const Case& c : cases) {
        H3DSAMPLE s = AIL_allocate_3D_sample_handle(provider);
        AILSOUNDINFO info = { DIG_F_PCM, tone.data(), U32(tone.size() * 2), 44100, 16, 1 };
        ASSERT_EQ(AIL_set_3D_sample_info(s, &info), 1);
        // The source lies 2 units away, close to the minimum distance of 1, so it stays loud
        // enough to compare.
        AIL_set_3D_sample_distances(s, 1000.0f, 1.0f);
        AIL_set_3D_position(s, c.x, 0, c.z);
        // The position passed on has its z negated, because OpenAL works in a right-handed frame:
        // a source at z = -2 is handed over at 2.
        EXPECT_FLOAT_EQ(mss_View3DSample(s).position[2], -c.z);
        AIL_resume_3D_sample(s);
        AIL_3D_sample_status(s);
        double left = 0, right = 0;
        Render(4096, &left, &right);
        if (c.right)
            EXPECT_GT(right, 4 * left) << c.z;
        else
            EXPECT_GT(left, 4 * right) << c.z;
        AIL_release_3D_sample_handle(s);
    }
    AIL_close_3D_listener(listener);
}

}   // namespace
