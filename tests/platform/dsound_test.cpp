// The platform's sound part: volume table, sample bank and voices, looping streams on the stepped clock.
#include "platform/dsound.h"

#include "tests/support/temp_folder.h"
#include "tools/wav_writer.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Records the size of every buffer created, then lets the real object make it.
class RecordingSound final : public IDirectSound {
public:
    explicit RecordingSound(IDirectSound* real) : real_(real) {}
    HRESULT QueryInterface(REFIID iid, void** out) override { return real_->QueryInterface(iid, out); }
    // The fixture owns this wrapper and deletes it, so references are neither counted nor passed
    // on to the real object.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) override
    {
        sizes.push_back(desc->dwBufferBytes);
        return real_->CreateSoundBuffer(desc, out, outer);
    }
    HRESULT GetCaps(LPDSCAPS caps) override { return real_->GetCaps(caps); }
    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER b, LPDIRECTSOUNDBUFFER* out) override
    {
        return real_->DuplicateSoundBuffer(b, out);
    }
    HRESULT SetCooperativeLevel(HWND w, DWORD level) override { return real_->SetCooperativeLevel(w, level); }
    HRESULT Initialize(const GUID* device) override { return real_->Initialize(device); }
    std::vector<DWORD> sizes;

private:
    IDirectSound* real_;
};

// The count includes ".", ".." and the descriptor of the scan itself, so it is useful for
// comparing two calls and not as an absolute number.
int OpenFileCount()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) n++;
        closedir(d);
    }
    return n;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The null driver needs no sound hardware; the last argument 0 keeps a driver already
        // chosen in the environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        folder_ = tst_TempFolder("dsound");
        ASSERT_FALSE(folder_.empty());
        // Both variables point at the temporary folder, so the bare names given to dx_OpenStream
        // reach the files made by Write.
        setenv("QUILLHAVEN_HOME", folder_.c_str(), 1);
        setenv("QUILLHAVEN_DATA", folder_.c_str(), 1);
        CoInitialize(nullptr);
        // From here on sound time moves by ds_StepClock, which makes cursor positions repeatable.
        ds_UseSteppedClock(1);
        ASSERT_EQ(dx_InitSound(dxf_SOUND, nullptr, nullptr), 0);
        ASSERT_NE(dx_GetDirectSound(), nullptr);
    }
    // Streams go first, while DirectSound still exists. The real object is put back before
    // dx_FreeSound, because the wrapper's Release does nothing and the wrapper is deleted here.
    // Resetting gDxSound keeps one test's state from the next.
    void TearDown() override
    {
        for (StreamRecord* s : streams_) dx_CloseStream(s);
        if (recording_) gDxSound.directSound = real_;
        delete recording_;
        dx_FreeSound();
        gDxSound = DxSound{};
        ds_UseSteppedClock(0);
        CoUninitialize();
        std::string cmd = "rm -rf '" + folder_ + "'";
        (void)std::system(cmd.c_str());
    }

    RecordingSound* Record()
    {
        real_ = gDxSound.directSound;
        recording_ = new RecordingSound(real_);
        gDxSound.directSound = recording_;
        return recording_;
    }
    void Write(const char* name, const Bytes& bytes) { ASSERT_TRUE(bw_WriteHostFile(folder_ + "/" + name, bytes)); }
    // Null means that opening failed; dx_OpenStream's own result is dropped. Streams are
    // remembered so that TearDown closes those a test leaves open.
    StreamRecord* Open(const char* name, u32 flags, int volume = 127)
    {
        StreamRecord* s = nullptr;
        dx_OpenStream(name, flags, &s, volume);
        if (s) streams_.push_back(s);
        return s;
    }
    // Blanks the remembered pointer, so TearDown does not close the same stream again.
    void Close(StreamRecord* s)
    {
        dx_CloseStream(s);
        for (StreamRecord*& p : streams_)
            if (p == s) p = nullptr;
    }
    // The bytes of one half of a stream's buffer.
    Bytes Half(StreamRecord* s, int half)
    {
        // A half does not cross the end of the buffer, so the first locked part holds it whole and
        // the second is not copied. A failed lock gives empty bytes, which match no expected half.
        void *p1, *p2;
        DWORD n1, n2;
        Bytes out;
        if (FAILED(s->buffer->Lock(half ? s->halfSize : 0, s->halfSize, &p1, &n1, &p2, &n2, 0))) return out;
        out.assign(static_cast<u8*>(p1), static_cast<u8*>(p1) + n1);
        s->buffer->Unlock(p1, n1, p2, n2);
        return out;
    }

    std::string folder_;
    std::vector<StreamRecord*> streams_;
    RecordingSound* recording_ = nullptr;
    IDirectSound* real_ = nullptr;
};

// These flags do not include dxf_SOUND, so the start returns 0 as usual but makes no DirectSound
// object.
TEST(SoundStart, TheGamesFlagsLeaveTheSoundPartOff)
{
    EXPECT_EQ(dx_InitSound(0x400006A3, nullptr, nullptr), 0);
    EXPECT_EQ(dx_GetDirectSound(), nullptr);
    // Starts as non-null, so the null below proves that the call wrote it.
    StreamRecord* s = reinterpret_cast<StreamRecord*>(1);
    EXPECT_EQ(dx_OpenStream("x.wav", dss_MEMORY, &s, 127), 0);
    EXPECT_EQ(s, nullptr);
    // A handle has the voice in its high half and the sample in its low half; 0xFFFF as the voice
    // means that none was started.
    EXPECT_EQ(dx_PlaySample(0, -1, -1, -1), 0xFFFF0000u);
}

// The listed values fit 1000 * log10(i / 127) cut towards zero: 64 gives -297.6, so -297. Entry 0
// has no logarithm and holds the floor of -10000.
TEST_F(SoundTest, VolumeTableIsLogarithmicInHundredthsOfADecibel)
{
    struct {
        int i;
        i32 v;
    } cases[] = { { 0, -10000 }, { 1, -2103 }, { 32, -598 }, { 64, -297 }, { 126, -3 }, { 127, 0 } };
    for (auto& c : cases) EXPECT_EQ(gVolumeTable[c.i], c.v) << c.i;
}

// The record points into data, so the vector must outlive the bank. Zeroing first leaves loaded
// and the voice pointers empty.
SampleRecord Rec(const std::vector<i16>& data, u16 rate, u8 priority, u8 voices, u8 looping = 0, u8 volume = 0,
                 u8 pan = 0)
{
    SampleRecord r;
    std::memset(&r, 0, sizeof r);
    r.data = data.data();
    r.sampleCount = u32(data.size());
    r.rate = rate;
    r.priority = priority;
    r.voiceCount = voices;
    r.looping = looping;
    r.volume = volume;
    r.pan = pan;
    return r;
}

std::vector<i16> Tone(int n)
{
    std::vector<i16> s(n);
    for (int i = 0; i < n; i++) s[i] = i16((i * 997) % 2000 - 1000);
    return s;
}

// The load order shows in the buffer sizes, at two bytes a sample. Samples 1 and 2 tie at priority
// 9, so the later one's 60 bytes come first, then 40, then 20 for priority 5.
TEST_F(SoundTest, BankLoadsByPriorityLaterFirstOnTies)
{
    RecordingSound* rec = Record();
    std::vector<i16> a = Tone(10), b = Tone(20), c = Tone(30);
    SampleRecord bank[4];
    std::memset(bank, 0, sizeof bank);
    bank[0] = Rec(a, 11025, 5, 0);
    bank[1] = Rec(b, 11025, 9, 0);
    bank[2] = Rec(c, 11025, 9, 0);
    dx_LoadSampleBank(bank);
    EXPECT_EQ(rec->sizes, (std::vector<DWORD>{ 0, 60, 40, 20 }));   // the primary first
    for (int i = 0; i < 3; i++) EXPECT_EQ(bank[i].loaded, 1);
    dx_FreeSampleBank();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(bank[i].loaded, 0);
        EXPECT_EQ(bank[i].voices[0], nullptr);
    }
}

// The samples loop, so a voice stays busy until it is stopped and the fifth play finds none free.
// Asking for 0 voices gives 1, and asking for 7 gives 4.
TEST_F(SoundTest, VoicesAreClampedAndAFifthPlayFindsNone)
{
    std::vector<i16> data = Tone(100);
    SampleRecord bank[3];
    std::memset(bank, 0, sizeof bank);
    bank[0] = Rec(data, 8000, 0, 0, 1);
    bank[1] = Rec(data, 8000, 0, 7, 1);
    dx_LoadSampleBank(bank);
    EXPECT_EQ(bank[0].voiceCount, 1);
    EXPECT_NE(bank[0].voices[0], nullptr);
    EXPECT_EQ(bank[0].voices[1], nullptr);
    EXPECT_EQ(bank[1].voiceCount, 4);
    for (u32 v = 0; v < 4; v++) {
        SampleHandle h = dx_PlaySample(1, -1, -1, -1);
        EXPECT_EQ(h, v << 16 | 1);
        EXPECT_EQ(dx_IsSamplePlaying(h), 1);
    }
    EXPECT_EQ(dx_PlaySample(1, -1, -1, -1), 0xFFFF0001u);
    // Voice 2 is now free, and the next play takes it and returns 0x20001.
    dx_StopSample(2 << 16 | 1);
    EXPECT_EQ(dx_PlaySample(1, -1, -1, -1), 2u << 16 | 1);
    EXPECT_EQ(dx_PlaySample(5, -1, -1, -1), 0xFFFF0005u);   // not in the bank
    dx_StopAllSamples();
    EXPECT_EQ(dx_IsSamplePlaying(0 << 16 | 1), 0);
    dx_FreeSampleBank();   // the records are this test's memory
}

// Volume goes through gVolumeTable, so 64 gives -297. Pan fits p * 2000 / 127 - 1000 in whole
// numbers: 64 gives 1007 - 1000 = 7. The first case passes -1 three times and gets the record's
// 11025, 64 and 127.
TEST_F(SoundTest, PlaySampleTakesDefaultsAndMapsVolumeAndPan)
{
    std::vector<i16> data = Tone(100);
    SampleRecord bank[2];
    std::memset(bank, 0, sizeof bank);
    bank[0] = Rec(data, 11025, 0, 4, 1, 64, 127);
    dx_LoadSampleBank(bank);
    struct {
        int f, v, p;
        DWORD hz;
        LONG vol, pan;
    } cases[] = {
        { -1, -1, -1, 11025, -297, 1000 },
        { 22050, 0, 0, 22050, -10000, -1000 },
        { 8000, 127, 64, 8000, 0, 7 },
    };
    for (auto& c : cases) {
        SampleHandle h = dx_PlaySample(0, c.f, c.v, c.p);
        ASSERT_NE(h >> 16, 0xFFFFu);
        IDirectSoundBuffer* voice = bank[0].voices[h >> 16];
        DWORD hz;
        LONG vol, pan;
        voice->GetFrequency(&hz);
        voice->GetVolume(&vol);
        voice->GetPan(&pan);
        EXPECT_EQ(hz, c.hz);
        EXPECT_EQ(vol, c.vol);
        EXPECT_EQ(pan, c.pan);
    }
    // Voice 0 still loops with the values of the first case, as the later plays took voices 1 and
    // 2.
    SampleHandle h = 0 << 16 | 0;
    dx_SetSampleParams(h, 0, 127, -1);   // 0 and -1 leave the frequency and the pan
    LONG vol, pan;
    DWORD hz;
    bank[0].voices[0]->GetVolume(&vol);
    bank[0].voices[0]->GetPan(&pan);
    bank[0].voices[0]->GetFrequency(&hz);
    EXPECT_EQ(vol, 0);
    EXPECT_EQ(pan, 1000);
    EXPECT_EQ(hz, 11025u);
    dx_FreeSampleBank();
}

// 150 bytes of 16-bit mono PCM at 100 Hz: a half is 100 bytes, so the data ends inside one.
Bytes PcmBytes()
{
    // The bytes run from 1 to 150 without a repeat, so a read from a wrong offset shows.
    Bytes b(150);
    for (int i = 0; i < 150; i++) b[i] = u8(i + 1);
    return b;
}

// Treats data as an endless loop. With 150 bytes, from = 100 and n = 100 give bytes 100 to 149,
// then 0 to 49.
Bytes Expected(const Bytes& data, size_t from, size_t n)
{
    Bytes out;
    for (size_t i = 0; i < n; i++) out.push_back(data[(from + i) % data.size()]);
    return out;
}

struct KindCase {
    const char* name;
    u32 flags;
};
const KindCase kPcmKinds[] = { { "file", dss_CLOSEFILE }, { "memory", dss_MEMORY } };

// The buffer holds one second, 200 bytes. At 0.6 s the cursor is at byte 120, in half 1; at 1.1 s
// it has wrapped into half 0, so half 1 is due.
TEST_F(SoundTest, PcmStreamsWrapInsideAHalfWithoutAGap)
{
    Bytes data = PcmBytes();
    Write("pcm.wav", wavw_BuildPcm(1, 100, 16, data));
    for (const KindCase& k : kPcmKinds) {
        StreamRecord* s = Open("pcm.wav", k.flags);
        ASSERT_NE(s, nullptr) << k.name;
        EXPECT_EQ(s->halfSize, 100u);
        EXPECT_EQ(Half(s, 0), Expected(data, 0, 100)) << k.name;
        EXPECT_EQ(Half(s, 1), Expected(data, 100, 100)) << k.name;
        EXPECT_EQ(s->nextHalf, 0);

        // Half a second in, the cursor is in half 1: half 0 is refilled, once.
        ds_StepClock(600000);
        ASSERT_EQ(dx_UpdateStream(s), 0);
        EXPECT_EQ(s->nextHalf, 1);
        EXPECT_EQ(Half(s, 0), Expected(data, 200, 100)) << k.name;
        ASSERT_EQ(dx_UpdateStream(s), 0);
        EXPECT_EQ(s->nextHalf, 1);
        ds_StepClock(500000);
        dx_UpdateStream(s);
        EXPECT_EQ(Half(s, 1), Expected(data, 300, 100)) << k.name;
        // Four halves of 100 bytes have been read, and 400 modulo 150 is 100. A stream read from
        // its file reports 0 instead.
        if (k.flags & dss_MEMORY) {
            EXPECT_EQ(dx_GetStreamPosition(s), 100);
        } else {
            EXPECT_EQ(dx_GetStreamPosition(s), 0);
        }
        Close(s);
    }
}

// The decoded output of a stream that loops over its ADPCM bytes.
Bytes DecodeLooped(const Bytes& adpcm, int channels, size_t sourceBytes)
{
    // The predictor state runs on when the source wraps and is not reset. The high nibble comes
    // first; in stereo the nibbles belong to separate channels, in mono both go through st[0]. A
    // source byte becomes two 16-bit samples, so 4 output bytes.
    WavAdpcmChannel st[2] = { { 0, 0 }, { 0, 0 } };
    Bytes out;
    for (size_t i = 0; i < sourceBytes; i++) {
        u8 b = adpcm[i % adpcm.size()];
        i16 a = wavw_DecodeAdpcm(st[0], b >> 4);
        i16 c = wavw_DecodeAdpcm(st[channels == 2 ? 1 : 0], b & 15);
        for (i16 v : { a, c }) {
            out.push_back(u8(v & 0xFF));
            out.push_back(u8((v >> 8) & 0xFF));
        }
    }
    return out;
}

struct AdpcmCase {
    int channels;
    u32 flags;
    // Half a second of decoded 16-bit output at 100 Hz: 50 samples, or 100 bytes, per channel.
    u32 halfSize;
};
const AdpcmCase kAdpcmCases[] = {
    { 1, dss_CLOSEFILE, 100 },
    { 1, dss_MEMORY, 100 },
    { 2, dss_CLOSEFILE, 200 },
    { 2, dss_MEMORY, 200 },
};

TEST_F(SoundTest, AdpcmStreamsDecodeByTheirChannelCountAcrossTheWrap)
{
    for (const AdpcmCase& c : kAdpcmCases) {
        // 40 source bytes per channel pair: the data ends inside a half for both layouts.
        std::vector<i16> samples = Tone(80);
        Bytes image = wavw_BuildAdpcm(u16(c.channels), 100, samples);
        Bytes adpcm = wavw_EncodeAdpcm(u16(c.channels), samples);
        Write("adpcm.wav", image);
        StreamRecord* s = Open("adpcm.wav", c.flags);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->adpcm, 1);
        EXPECT_EQ(s->halfSize, c.halfSize);
        // Three halves are needed, at 4 output bytes per source byte: for mono, 3 * 100 / 4 = 75
        // source bytes give 300. The 40 bytes of mono data then wrap inside half 1.
        Bytes all = DecodeLooped(adpcm, c.channels, 3 * c.halfSize / 4);
        EXPECT_EQ(Half(s, 0), Bytes(all.begin(), all.begin() + c.halfSize)) << c.channels << " " << c.flags;
        EXPECT_EQ(Half(s, 1), Bytes(all.begin() + c.halfSize, all.begin() + 2 * c.halfSize)) << c.channels;
        ds_StepClock(600000);
        dx_UpdateStream(s);
        EXPECT_EQ(Half(s, 0), Bytes(all.begin() + 2 * c.halfSize, all.end())) << c.channels;
        Close(s);
    }
}

// Half 0 holds 200 samples at 400 Hz. The first 40, one period of the sine, are skipped to give
// the predictor time to settle.
TEST_F(SoundTest, MonoAdpcmFollowsTheTone)
{
    std::vector<i16> samples(400);
    for (int i = 0; i < 400; i++) samples[i] = i16(3000 * std::sin(i * 6.2831853 / 40));
    Write("tone.wav", wavw_BuildAdpcm(1, 400, samples));
    StreamRecord* s = Open("tone.wav", dss_MEMORY);
    ASSERT_NE(s, nullptr);
    Bytes half = Half(s, 0);
    int worst = 0;
    for (int i = 40; i < 200; i++) {
        int v = i16(half[2 * i] | half[2 * i + 1] << 8);
        worst = std::max(worst, std::abs(v - samples[i]));
    }
    EXPECT_LT(worst, 300);   // one predictor for both nibbles keeps the shape
}

// The second argument of dx_SetSoundVolumes sets the class this stream follows. At 0 the buffer is
// stopped with its cursor kept, so the 0.4 s that pass meanwhile do not move it.
TEST_F(SoundTest, SilentClassVolumePausesAndResumesWhereItStopped)
{
    Write("pcm.wav", wavw_BuildPcm(1, 100, 16, PcmBytes()));
    StreamRecord* s = Open("pcm.wav", dss_CLOSEFILE);
    ASSERT_NE(s, nullptr);
    dx_UpdateStream(s);
    EXPECT_EQ(s->flags & dss_PAUSED, 0u);
    ds_StepClock(300000);
    dx_SetSoundVolumes(127, 0, 127);
    dx_UpdateStream(s);
    EXPECT_NE(s->flags & dss_PAUSED, 0u);
    DWORD status = 1, at = 0, later = 0;
    s->buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    s->buffer->GetCurrentPosition(&at, nullptr);
    ds_StepClock(400000);
    dx_SetSoundVolumes(127, 100, 127);
    dx_UpdateStream(s);
    EXPECT_EQ(s->flags & dss_PAUSED, 0u);
    s->buffer->GetCurrentPosition(&later, nullptr);
    EXPECT_EQ(later, at);
    LONG vol = 0;
    s->buffer->GetVolume(&vol);
    // Streams use a straight scale, not gVolumeTable: 1000000 >> 8 is 3906, less 4960 is -1054. At
    // 127 the same sum gives 0.
    EXPECT_EQ(vol, ((100 * 10000) >> 8) - 4960);
}

// Opening still fills both halves, 200 bytes, which leaves the read offset at 200 - 150 = 50. The
// update after 0.6 s moves neither that offset nor nextHalf.
TEST_F(SoundTest, StreamOpenedAtClassVolumeZeroIsNotRefilled)
{
    dx_SetSoundVolumes(127, 0, 127);
    Write("pcm.wav", wavw_BuildPcm(1, 100, 16, PcmBytes()));
    StreamRecord* s = Open("pcm.wav", dss_MEMORY);
    ASSERT_NE(s, nullptr);
    LONG vol = 0;
    s->buffer->GetVolume(&vol);
    EXPECT_EQ(vol, -10000);
    ds_StepClock(600000);
    dx_UpdateStream(s);
    EXPECT_EQ(s->nextHalf, 0);
    EXPECT_EQ(dx_GetStreamPosition(s), 50);
    // Volume B streams do not follow A.
    StreamRecord* b = Open("pcm.wav", dss_MEMORY | dss_VOLUMEB);
    b->buffer->GetVolume(&vol);
    EXPECT_EQ(vol, 0);
}

TEST_F(SoundTest, FactChunkMeansAdpcmWhateverTheFormatTag)
{
    Bytes fact;
    bw_U32(fact, 10);
    Bytes data(40, 0x77);
    // The format tag is 1, plain PCM, yet with a fact chunk present the stream is taken as ADPCM.
    Write("tagged.wav", wavw_Build({ { "fmt ", wavw_FmtBody(1, 1, 100, 4) }, { "fact", fact }, { "data", data } }));
    StreamRecord* s = Open("tagged.wav", dss_MEMORY);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->adpcm, 1);
}

struct BadFile {
    const char* name;
    Bytes image;
};

// The files fail for different reasons: no RIFF header, a format chunk of 8 bytes, no data chunk,
// empty data, six channels, a rate of 0. Comparing descriptor counts catches a file left open on a
// failure path.
TEST_F(SoundTest, BadFilesFailToOpenAndLeaveNothingOpen)
{
    Bytes pcm = PcmBytes();
    Bytes shortFmt = { 1, 0, 1, 0, 100, 0, 0, 0 };
    std::vector<BadFile> files = {
        { "notriff.wav", Bytes(64, 'x') },
        { "shortfmt.wav", wavw_Build({ { "fmt ", shortFmt }, { "data", pcm } }) },
        { "nodata.wav", wavw_Build({ { "fmt ", wavw_FmtBody(1, 1, 100, 16) } }) },
        { "emptydata.wav", wavw_Build({ { "fmt ", wavw_FmtBody(1, 1, 100, 16) }, { "data", {} } }) },
        { "sixchannels.wav", wavw_Build({ { "fmt ", wavw_FmtBody(1, 6, 100, 16) }, { "data", pcm } }) },
        { "zerorate.wav", wavw_Build({ { "fmt ", wavw_FmtBody(1, 1, 0, 16) }, { "data", pcm } }) },
    };
    int before = OpenFileCount();
    for (const BadFile& f : files) {
        Write(f.name, f.image);
        StreamRecord* s = reinterpret_cast<StreamRecord*>(1);
        EXPECT_EQ(dx_OpenStream(f.name, dss_CLOSEFILE, &s, 127), 0) << f.name;
        EXPECT_EQ(s, nullptr) << f.name;
    }
    StreamRecord* s = reinterpret_cast<StreamRecord*>(1);
    dx_OpenStream("missing.wav", dss_MEMORY, &s, 127);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(OpenFileCount(), before);
}

TEST_F(SoundTest, DataSizeBeyondTheFileIsCutToTheFile)
{
    Bytes image = wavw_BuildPcm(1, 100, 16, PcmBytes());
    // Offset 40 is the size field of the data chunk: 12 bytes of RIFF header, 8 + 16 of format
    // chunk, then the four letters of the name.
    bw_PutU32(image, 40, 100000);   // the data chunk claims far more than the file holds
    Write("lying.wav", image);
    StreamRecord* s = Open("lying.wav", dss_MEMORY);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dataSize, 150u);
}

// Both halves are refilled at once: bytes 20 to 119, then 120 to 149 followed by 0 to 69. The next
// read is at 220 - 150 = 70, which is what the position reports.
TEST_F(SoundTest, SetStreamPositionRefillsFromTheOffset)
{
    Bytes data = PcmBytes();
    Write("pcm.wav", wavw_BuildPcm(1, 100, 16, data));
    StreamRecord* s = Open("pcm.wav", dss_MEMORY);
    ASSERT_NE(s, nullptr);
    dx_SetStreamPosition(s, 20);
    EXPECT_EQ(Half(s, 0), Expected(data, 20, 100));
    EXPECT_EQ(Half(s, 1), Expected(data, 120, 100));
    EXPECT_EQ(dx_GetStreamPosition(s), 70);
    dx_SetStreamPosition(s, 500);   // outside the data: ignored
    EXPECT_EQ(dx_GetStreamPosition(s), 70);
}

}   // namespace
