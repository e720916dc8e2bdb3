// DirectSound stand-in: buffers in memory, the stepped play cursor, locks, duplicates, controls.
#include "compat/dsound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Runs DirectSound on a clock that moves only when a test calls ds_StepClock, so cursor positions
// can be checked to the byte. Tests store what they create in buffers_, which TearDown releases
// before the DirectSound object.
class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument of 0 keeps a driver that the environment has already chosen.
        setenv("ALSOFT_DRIVERS", "null", 0);   // before OpenAL's first call in this process
        CoInitialize(nullptr);
        ds_UseSteppedClock(1);
        void* object = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound, &object), S_OK);
        ds_ = static_cast<IDirectSound*>(object);
        ASSERT_EQ(ds_->Initialize(nullptr), DS_OK);
        ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        for (IDirectSoundBuffer* b : buffers_)
            if (b) b->Release();
        ds_->Release();
        ds_UseSteppedClock(0);
        CoUninitialize();
    }

    // 16-bit mono at 1000 Hz: 2 bytes per millisecond.
    IDirectSoundBuffer* Make(DWORD bytes, DWORD flags)
    {
        // The byte rate is 1000 samples times the block size of 2, which gives 2000 bytes per
        // second.
        WAVEFORMATEX format = { WAVE_FORMAT_PCM, 1, 1000, 2000, 2, 16, 0 };
        DSBUFFERDESC desc = {};
        desc.dwSize = sizeof desc;
        desc.dwFlags = flags;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
        // Stored even when creation failed, which is why TearDown skips null entries. The array
        // has eight slots, so one test may register at most eight buffers.
        buffers_[count_++] = b;
        return b;
    }
    DWORD Position(IDirectSoundBuffer* b)
    {
        // Starts with a value no test expects, so a call that left it unwritten would be noticed.
        DWORD play = 0xDEAD;
        EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
        return play;
    }

    IDirectSound* ds_ = nullptr;
    IDirectSoundBuffer* buffers_[8] = {};
    int count_ = 0;
};

TEST_F(DirectSoundTest, LoopingCursorFollowsTheSteppedClockAndWraps)
{
    IDirectSoundBuffer* b = Make(1000, DSBCAPS_CTRLFREQUENCY);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Steps are in microseconds: 250000 is 250 ms, and at 2 bytes per millisecond that makes 500
    // bytes.
    ds_StepClock(250000);
    EXPECT_EQ(Position(b), 500u);
    ds_StepClock(500000);
    EXPECT_EQ(Position(b), 500u);   // 1500 bytes into a 1000-byte loop
    ASSERT_EQ(b->SetFrequency(2000), DS_OK);
    ds_StepClock(100000);
    // The doubled rate moves 4 bytes per millisecond, so 100 ms add 400 bytes to the 500 already
    // reached. The frequency change itself must not move the cursor.
    EXPECT_EQ(Position(b), 900u);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(DirectSoundTest, OneShotStopsAtItsEnd)
{
    IDirectSoundBuffer* b = Make(400, 0);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    ds_StepClock(150000);
    EXPECT_EQ(Position(b), 300u);
    // The 400 bytes last 200 ms. The first step stops at 150 ms, and this one passes the end,
    // which must clear the playing state and put the cursor back to 0.
    ds_StepClock(100000);
    DWORD status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Position(b), 0u);
}

TEST_F(DirectSoundTest, StoppedCursorStaysWhereItStopped)
{
    IDirectSoundBuffer* b = Make(1000, 0);
    b->Play(0, 0, DSBPLAY_LOOPING);
    ds_StepClock(100000);
    b->Stop();
    // Time that passes while the buffer is stopped does not count: the cursor stays at 200, and
    // the next Play goes on from there to 400.
    ds_StepClock(300000);
    EXPECT_EQ(Position(b), 200u);
    b->Play(0, 0, DSBPLAY_LOOPING);
    ds_StepClock(100000);
    EXPECT_EQ(Position(b), 400u);
    // The buffer is still playing, but the clock does not move between the two calls, so the
    // position is exactly the one set.
    ASSERT_EQ(b->SetCurrentPosition(10), DS_OK);
    EXPECT_EQ(Position(b), 10u);
}

TEST_F(DirectSoundTest, LockAcrossTheEndGivesTwoPartsAndDuplicatesShareTheData)
{
    IDirectSoundBuffer* b = Make(1000, DSBCAPS_STATIC);
    void *p1, *p2;
    DWORD n1, n2;
    // Of the 200 bytes from offset 900, 100 fit before the end at 1000 and the other 100 wrap
    // round to offset 0. The second part therefore fills the start of the buffer.
    ASSERT_EQ(b->Lock(900, 200, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 100u);
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);

    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(ds_->DuplicateSoundBuffer(b, &copy), DS_OK);
    buffers_[count_++] = copy;
    ASSERT_EQ(copy->Lock(0, 1000, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(n2, 0u);
    // The copy shows what was written through the first buffer: 0x22 from the wrapped part at
    // offset 0 and 0x11 at offset 950.
    EXPECT_EQ(static_cast<BYTE*>(p1)[0], 0x22);
    EXPECT_EQ(static_cast<BYTE*>(p1)[950], 0x11);
    copy->Unlock(p1, n1, nullptr, 0);
    // Offsets run from 0 to 999, so one equal to the size is already outside and is refused, not
    // wrapped to 0.
    EXPECT_EQ(b->Lock(1000, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

// Every buffer that exists moves with the clock: once there is no room to follow one more, none
// is made (it would play for ever).
TEST_F(DirectSoundTest, BuffersBeyondWhatTheClockFollowsAreRefused)
{
    IDirectSoundBuffer* b = Make(400, 0);
    std::vector<IDirectSoundBuffer*> copies;
    HRESULT hr = DS_OK;
    // The bound ends the loop even if no duplicate is ever refused; hr would then still hold
    // success and the check after the loop would fail.
    while (copies.size() < 4096) {
        IDirectSoundBuffer* copy = nullptr;
        hr = ds_->DuplicateSoundBuffer(b, &copy);
        if (FAILED(hr)) break;
        copies.push_back(copy);
    }
    EXPECT_EQ(hr, DSERR_OUTOFMEMORY);
    // The last copy accepted is the one most likely to be left out by the clock. It plays 200 ms
    // of sound, so it must have stopped after a step of 250 ms.
    IDirectSoundBuffer* last = copies.back();
    ASSERT_EQ(last->Play(0, 0, 0), DS_OK);
    ds_StepClock(250000);
    DWORD status = 1;
    last->GetStatus(&status);
    EXPECT_EQ(status, 0u);   // played to its end
    // Releasing the copies must free their places, which the next duplicate proves. They are not
    // in buffers_, so the test has to release them itself.
    for (IDirectSoundBuffer* c : copies) c->Release();
    IDirectSoundBuffer* again = nullptr;
    EXPECT_EQ(ds_->DuplicateSoundBuffer(b, &again), DS_OK);
    if (again) again->Release();
}

TEST_F(DirectSoundTest, ControlsNeedTheirCapsAndRanges)
{
    IDirectSoundBuffer* plain = Make(100, 0);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    // With the flags set, only the ranges decide: volume is an attenuation from -10000 to 0, pan
    // ends at 10000, and 99 lies just below the lowest frequency. DSBFREQUENCY_ORIGINAL goes back
    // to the rate of the format, 1000.
    IDirectSoundBuffer* full = Make(100, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY);
    EXPECT_EQ(full->SetVolume(-10000), DS_OK);
    EXPECT_EQ(full->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(full->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    DWORD hz = 0;
    full->GetFrequency(&hz);
    EXPECT_EQ(hz, 1000u);
}

TEST_F(DirectSoundTest, PrimaryBufferTakesAFormatAndPlaysOnlyLooped)
{
    // A primary buffer is described without a size or a format; the format is set afterwards.
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    buffers_[count_++] = primary;
    WAVEFORMATEX format = { WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0 };
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    // Two channels of 16 bits need a block of 4 bytes, so 3 contradicts the other fields.
    format.nBlockAlign = 3;
    EXPECT_EQ(primary->SetFormat(&format), DSERR_BADFORMAT);
    EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    void *p1, *p2;
    DWORD n1, n2;
    // Writing to the primary buffer needs the write-primary level, and the fixture set only the
    // priority level.
    EXPECT_EQ(primary->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_PRIOLEVELNEEDED);
}

TEST_F(DirectSoundTest, CapsAndTheOutputDevice)
{
    DSCAPS caps = {};
    caps.dwSize = sizeof caps;
    ASSERT_EQ(ds_->GetCaps(&caps), DS_OK);
    EXPECT_NE(caps.dwFlags & DSCAPS_PRIMARYSTEREO, 0u);
    EXPECT_NE(caps.dwFlags & DSCAPS_PRIMARY16BIT, 0u);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, 100000u);
    EXPECT_EQ(caps.dwMaxHw3DStaticBuffers, 0u);
    EXPECT_EQ(ds_HasOutputDevice(), 1);   // OpenAL Soft's null device
    // Playing through it queues what the cursor passed.
    IDirectSoundBuffer* b = Make(2000, DSBCAPS_CTRLVOLUME);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // Twenty steps of 100 ms make 2 seconds, or 4000 bytes, which is exactly two rounds of the
    // 2000-byte loop and ends at 0.
    for (int i = 0; i < 20; i++) ds_StepClock(100000);
    EXPECT_EQ(Position(b), 0u);
}

// Does without the fixture because it checks the setup steps themselves. Each refusal names the
// next missing step: first Initialize, then the cooperative level, then the format.
TEST(DirectSoundSetup, BuffersNeedTheCooperativeLevelAndAFormat)
{
    CoInitialize(nullptr);
    void* object = nullptr;
    ASSERT_EQ(com_CreateDirectSound(IID_IDirectSound, &object), S_OK);
    IDirectSound* ds = static_cast<IDirectSound*>(object);
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwBufferBytes = 100;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DSERR_UNINITIALIZED);
    ASSERT_EQ(ds->Initialize(nullptr), DS_OK);
    EXPECT_EQ(ds->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DSERR_PRIOLEVELNEEDED);
    ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL);
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DSERR_BADFORMAT);
    // The three refused calls must have left the output pointer null.
    EXPECT_EQ(b, nullptr);
    ds->Release();
    CoUninitialize();
}

}   // namespace
