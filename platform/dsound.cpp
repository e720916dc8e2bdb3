// platform/dsound.cpp — a bank of 16-bit samples on up to four voices each, and looping WAV streams
// (PCM or the layer's 4-bit ADPCM) through a one-second double buffer, on DirectSound.
#include "platform/dsound.h"

#include "foundation/adpcm.h"

#include "compat/file.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

DxSound gDxSound;
i32 gVolumeTable[128];

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

static DxResult FailSound(HRESULT hr)
{
    dx_RecordError(hr);
    dx_CleanUp();
    return hr;
}

DxResult dx_InitSound(u32 flags, HINSTANCE, HWND window)
{
    DxSound& s = gDxSound;
    if (!(flags & dxf_SOUND)) return 0;
    void* object = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound, &object);
    if (FAILED(hr)) return FailSound(hr);
    s.directSound = static_cast<IDirectSound*>(object);
    hr = s.directSound->Initialize(nullptr);
    if (FAILED(hr)) return FailSound(hr);
    hr = s.directSound->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (FAILED(hr)) return FailSound(hr);
    std::memset(&s.caps, 0, sizeof s.caps);
    s.caps.dwSize = sizeof s.caps;
    hr = s.directSound->GetCaps(&s.caps);
    if (FAILED(hr)) return FailSound(hr);

    gVolumeTable[0] = -10000;
    for (int i = 1; i < 128; i++) gVolumeTable[i] = i32(1000.0 * std::log10(double(i) / 127.0));
    s.locationFlag = s.caps.dwMaxHw3DStaticBuffers ? DSBCAPS_LOCDEFER : 0;
    return 0;
}

// Only the object: the bank's records may already be gone; its voices stay valid buffers that a
// later dx_FreeSampleBank releases.
void dx_FreeSound()
{
    DxSound& s = gDxSound;
    if (s.directSound) {
        s.directSound->Release();
        s.directSound = nullptr;
    }
}

IDirectSound* dx_GetDirectSound() { return gDxSound.directSound; }

void dx_SetSampleRate(u32 hz) { gDxSound.preferredRate = hz; }

void dx_SetPanRange(int n)
{
    gDxSound.panScale = n * 32;
    gDxSound.panOffset = gDxSound.panScale / 2;
}

void dx_SetSoundVolumes(int sample, int streamA, int streamB)
{
    gDxSound.sampleVolume = Clamp(sample, 0, 127);
    gDxSound.streamVolumeA = Clamp(streamA, 0, 127);
    gDxSound.streamVolumeB = Clamp(streamB, 0, 127);
}

// ---- sample bank ----

static int BankCount()
{
    int n = 0;
    if (gDxSound.bank)
        while (gDxSound.bank[n].data) n++;
    return n;
}

static void ReleaseBuffer(IDirectSoundBuffer*& b)
{
    if (!b) return;
    b->Release();
    b = nullptr;
}

void dx_FreeSampleBank()
{
    DxSound& s = gDxSound;
    if (s.bank) {
        for (SampleRecord* r = s.bank; r->data; r++) {
            if (!r->loaded) continue;
            r->loaded = 0;
            for (int v = 3; v >= 0; v--) ReleaseBuffer(r->voices[v]);
        }
    }
    s.bank = nullptr;
    ReleaseBuffer(s.primary);
}

static HRESULT LoadRecord(SampleRecord* r)
{
    DxSound& s = gDxSound;
    r->loaded = 1;
    r->voiceCount = u8(Clamp(r->voiceCount, 1, 4));
    for (IDirectSoundBuffer*& v : r->voices) v = nullptr;
    // A count too large for a buffer is passed over like any buffer that cannot be made.
    if (r->sampleCount > DSBSIZE_MAX / 2) return DSERR_INVALIDPARAM;
    WAVEFORMATEX format = { WAVE_FORMAT_PCM, 1, r->rate, u32(r->rate) * 2, 2, 16, 0 };
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | s.locationFlag;
    desc.dwBufferBytes = r->sampleCount * 2;
    desc.lpwfxFormat = &format;
    HRESULT hr = s.directSound->CreateSoundBuffer(&desc, &r->voices[0], nullptr);
    if (FAILED(hr)) return hr;
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    hr = r->voices[0]->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
    if (FAILED(hr)) {
        ReleaseBuffer(r->voices[0]);
        return hr;
    }
    const u8* bytes = reinterpret_cast<const u8*>(r->data);
    std::memcpy(p1, bytes, n1);
    if (p2 && n2) std::memcpy(p2, bytes + n1, n2);
    hr = r->voices[0]->Unlock(p1, n1, p2, n2);
    for (int v = 1; v < r->voiceCount; v++) {
        hr = s.directSound->DuplicateSoundBuffer(r->voices[0], &r->voices[v]);
        if (FAILED(hr)) {
            r->voices[v] = nullptr;
            break;
        }
    }
    return hr;
}

DxResult dx_LoadSampleBank(SampleRecord* bank)
{
    DxSound& s = gDxSound;
    if (!s.directSound) return 0;
    dx_FreeSampleBank();

    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    HRESULT hr = s.directSound->CreateSoundBuffer(&desc, &s.primary, nullptr);
    if (FAILED(hr)) return FailSound(hr);
    u32 rate = s.preferredRate;
    if (s.caps.dwMaxSecondarySampleRate && s.caps.dwMaxSecondarySampleRate < rate)
        rate = s.caps.dwMaxSecondarySampleRate;
    s.outputRate = rate;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (s.caps.dwFlags & DSCAPS_PRIMARYSTEREO) ? 2 : 1;
    format.wBitsPerSample = (s.caps.dwFlags & DSCAPS_PRIMARY16BIT) ? 16 : 8;
    format.nSamplesPerSec = rate;
    format.nBlockAlign = WORD(format.wBitsPerSample / 8 * format.nChannels);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    hr = s.primary->SetFormat(&format);
    if (FAILED(hr)) return FailSound(hr);
    hr = s.primary->Play(0, 0, DSBPLAY_LOOPING);
    if (FAILED(hr)) return FailSound(hr);

    s.bank = bank;
    if (!bank) return hr;
    for (;;) {
        SampleRecord* best = nullptr;
        for (SampleRecord* r = bank; r->data; r++)
            if (!r->loaded && (!best || r->priority >= best->priority)) best = r;
        if (!best) break;
        hr = LoadRecord(best);
    }
    return hr;
}

// The record and voice of a handle, or null when the handle names nothing playable.
static IDirectSoundBuffer* VoiceOf(SampleHandle handle, SampleRecord** record)
{
    DxSound& s = gDxSound;
    if (!s.directSound || !s.bank) return nullptr;
    u32 voice = handle >> 16, index = handle & 0xFFFF;
    if (voice == DX_NO_VOICE || voice >= 4 || int(index) >= BankCount()) return nullptr;
    if (record) *record = &s.bank[index];
    return s.bank[index].voices[voice];
}

static void ApplyParams(IDirectSoundBuffer* voice, int frequency, int volume, int pan)
{
    DxSound& s = gDxSound;
    if (frequency > 0) voice->SetFrequency(DWORD(frequency));
    if (volume >= 0) voice->SetVolume(gVolumeTable[s.sampleVolume * Clamp(volume, 0, 127) / 127]);
    if (pan >= 0) voice->SetPan(s.panScale * Clamp(pan, 0, 127) / 127 - s.panOffset);
}

SampleHandle dx_PlaySample(int index, int frequency, int volume, int pan)
{
    DxSound& s = gDxSound;
    SampleHandle handle = (DX_NO_VOICE << 16) | u32(index & 0xFFFF);
    if (!s.directSound || !s.bank || index < 0 || index >= BankCount()) return handle;
    SampleRecord& r = s.bank[index];
    if (!r.voices[0]) return handle;
    int voice = -1;
    for (int v = 0; v < r.voiceCount && v < 4 && r.voices[v]; v++) {
        DWORD status = 0;
        if (SUCCEEDED(r.voices[v]->GetStatus(&status)) && !(status & DSBSTATUS_PLAYING)) {
            voice = v;
            break;
        }
    }
    if (voice < 0) return handle;
    IDirectSoundBuffer* b = r.voices[voice];
    ApplyParams(b, frequency < 0 ? r.rate : frequency, volume < 0 ? r.volume : volume, pan < 0 ? r.pan : pan);
    b->Play(0, 0, r.looping ? DSBPLAY_LOOPING : 0);
    return (u32(voice) << 16) | u32(index);
}

void dx_StopSample(SampleHandle handle)
{
    if (IDirectSoundBuffer* b = VoiceOf(handle, nullptr)) {
        b->Stop();
        b->SetCurrentPosition(0);
    }
}

void dx_StopAllSamples()
{
    DxSound& s = gDxSound;
    if (!s.directSound || !s.bank) return;
    for (SampleRecord* r = s.bank; r->data; r++)
        for (IDirectSoundBuffer* b : r->voices)
            if (b) {
                b->Stop();
                b->SetCurrentPosition(0);
            }
}

int dx_IsSamplePlaying(SampleHandle handle)
{
    IDirectSoundBuffer* b = VoiceOf(handle, nullptr);
    DWORD status = 0;
    if (!b || FAILED(b->GetStatus(&status))) return 0;
    return (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) ? 1 : 0;
}

void dx_SetSampleParams(SampleHandle handle, int frequency, int volume, int pan)
{
    IDirectSoundBuffer* b = VoiceOf(handle, nullptr);
    DWORD status = 0;
    if (!b || FAILED(b->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) return;
    ApplyParams(b, frequency, volume, pan);
}

void dx_SetSampleFrequency(SampleHandle handle, int frequency) { dx_SetSampleParams(handle, frequency, -1, -1); }

void dx_SetSampleVolume(SampleHandle handle, int volume) { dx_SetSampleParams(handle, 0, volume, -1); }

void dx_SetSamplePan(SampleHandle handle, int pan) { dx_SetSampleParams(handle, 0, -1, pan); }

// ---- streams ----

static i32 StreamAttenuation(int level)
{
    if (level <= 0) return -10000;
    return ((level * 10000) >> 8) - 4960;
}

static int ClassVolume(const StreamRecord* st)
{
    return (st->flags & dss_VOLUMEB) ? gDxSound.streamVolumeB : gDxSound.streamVolumeA;
}

static i16 DecodeCode(AdpcmChannelState& ch, u32 code)
{
    i32 step = AdpcmStepTable[ch.index];
    i32 index = ch.index + AdpcmIndexTable[code & 15];
    ch.index = i8(Clamp(index, 0, ADPCM_STEPS - 1));
    i32 diff = (i32(code & 7) * step) >> 2;
    if (code & 8) diff = -diff;
    ch.predictor = i16(Clamp(ch.predictor + diff, -32768, 32767));
    return ch.predictor;
}

// Each source byte gives two output samples: channels 1 and 2, or two mono samples in turn.
static void DecodeAdpcm(StreamRecord* st, const u8* in, u32 count, u8* out)
{
    AdpcmChannelState& first = st->decoder.channel[0];
    AdpcmChannelState& second = st->channels == 2 ? st->decoder.channel[1] : st->decoder.channel[0];
    for (u32 i = 0; i < count; i++) {
        i16 a = DecodeCode(first, in[i] >> 4);
        i16 b = DecodeCode(second, in[i] & 15);
        out[4 * i + 0] = u8(a & 0xFF);
        out[4 * i + 1] = u8((a >> 8) & 0xFF);
        out[4 * i + 2] = u8(b & 0xFF);
        out[4 * i + 3] = u8((b >> 8) & 0xFF);
    }
}

// Source bytes for one half: from the data (memory) or the file, wrapping to the data's start as
// often as needed so that the half is always full and the stream loops without a gap.
static void ReadSource(StreamRecord* st, u8* out, u32 bytes)
{
    u32 done = 0;
    while (done < bytes) {
        if (st->remaining <= 0) {
            st->remaining = i32(st->dataSize);
            if (!(st->flags & dss_MEMORY)) std::fseek(st->file, long(st->dataStart), SEEK_SET);
        }
        u32 n = bytes - done < u32(st->remaining) ? bytes - done : u32(st->remaining);
        if (st->flags & dss_MEMORY) {
            std::memcpy(out + done, st->readBuffer + (st->dataSize - u32(st->remaining)), n);
        } else {
            size_t got = std::fread(out + done, 1, n, st->file);
            if (got < n) std::memset(out + done + got, 0, n - got);   // a read error plays silence
        }
        st->remaining -= i32(n);
        done += n;
    }
    if (st->remaining <= 0) {
        st->remaining = i32(st->dataSize);
        if (!(st->flags & dss_MEMORY)) std::fseek(st->file, long(st->dataStart), SEEK_SET);
    }
}

static void FillHalf(StreamRecord* st)
{
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = st->buffer->Lock(st->nextHalf ? st->halfSize : 0, st->halfSize, &p1, &n1, &p2, &n2, 0);
    if (SUCCEEDED(hr)) {
        u8* out = static_cast<u8*>(p1);
        if (st->adpcm) {
            u32 source = st->halfSize / 4;
            if (st->flags & dss_MEMORY) {
                // Decode straight from the data, in the pieces the wrap gives.
                u32 done = 0;
                while (done < source) {
                    if (st->remaining <= 0) st->remaining = i32(st->dataSize);
                    u32 n = source - done < u32(st->remaining) ? source - done : u32(st->remaining);
                    DecodeAdpcm(st, st->readBuffer + (st->dataSize - u32(st->remaining)), n, out + 4 * done);
                    st->remaining -= i32(n);
                    done += n;
                }
                if (st->remaining <= 0) st->remaining = i32(st->dataSize);
            } else {
                ReadSource(st, st->readBuffer, source);
                DecodeAdpcm(st, st->readBuffer, source, out);
            }
        } else {
            ReadSource(st, out, st->halfSize);
        }
        st->buffer->Unlock(p1, n1, p2, n2);
    }
    st->nextHalf ^= 1;
}

static void SetStreamVolume(StreamRecord* st)
{
    st->buffer->SetVolume(StreamAttenuation(ClassVolume(st) * st->volume / 127));
}

static u32 ReadU32(FILE* f, int* ok)
{
    u8 b[4];
    if (std::fread(b, 1, 4, f) != 4) {
        *ok = 0;
        return 0;
    }
    return u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
}

static void FreeStream(StreamRecord* st)
{
    std::free(st->readBuffer);
    if (st->file) fclose(st->file);
    std::free(st);
}

DxResult dx_OpenStream(const char* fileName, u32 dssFlags, StreamRecord** out, int volume)
{
    DxSound& s = gDxSound;
    if (!out) return 0;
    *out = nullptr;
    if (!s.directSound || !fileName) return 0;
    StreamRecord* st = static_cast<StreamRecord*>(std::calloc(1, sizeof(StreamRecord)));
    if (!st) return 0;
    st->flags = dssFlags | dss_PAUSED;
    st->volume = u8(Clamp(volume, 0, 127));
    st->pan = 64;
    st->file = fopen(fileName, "rb");
    if (!st->file) {
        std::free(st);
        return 0;
    }
    std::fseek(st->file, 0, SEEK_END);
    long fileSize = std::ftell(st->file);
    std::fseek(st->file, 0, SEEK_SET);

    char tag[4];
    int ok = 1;
    if (std::fread(tag, 1, 4, st->file) != 4 || std::memcmp(tag, "RIFF", 4) != 0) ok = 0;
    if (ok) ReadU32(st->file, &ok);
    if (ok && (std::fread(tag, 1, 4, st->file) != 4 || std::memcmp(tag, "WAVE", 4) != 0)) ok = 0;
    if (!ok) {
        FreeStream(st);
        return 0;
    }

    u32 channels = 0, rate = 0, bits = 0;
    for (;;) {
        char id[4];
        if (std::fread(id, 1, 4, st->file) != 4) break;
        int sizeOk = 1;
        u32 size = ReadU32(st->file, &sizeOk);
        if (!sizeOk) break;
        long at = std::ftell(st->file);
        // Sizes come from the file: a chunk cannot reach past its end.
        u32 room = at < fileSize ? u32(fileSize - at) : 0;
        if (std::memcmp(id, "data", 4) == 0 && size != 0) {
            st->dataStart = u32(at);
            st->dataSize = size < room ? size : room;
            if (st->dataSize > 0x7FFFFFFF) st->dataSize = 0x7FFFFFFF;   // counted in an i32
            break;
        }
        if (std::memcmp(id, "fact", 4) == 0) {
            st->adpcm = 1;
            bits *= 4;
        } else if (std::memcmp(id, "fmt ", 4) == 0) {
            if (size < 16) break;
            u8 f[16];
            if (std::fread(f, 1, 16, st->file) != 16) break;
            channels = u32(f[2]) | u32(f[3]) << 8;
            rate = u32(f[4]) | u32(f[5]) << 8 | u32(f[6]) << 16 | u32(f[7]) << 24;
            bits = u32(f[14]) | u32(f[15]) << 8;
        }
        if (size > room) break;
        std::fseek(st->file, at + long(size) + long(size & 1), SEEK_SET);   // RIFF pads odd chunks
    }
    // Only what the buffers and the decoder can play.
    bool formatOk = (channels == 1 || channels == 2) && rate >= DSBFREQUENCY_MIN && rate <= DSBFREQUENCY_MAX &&
                    (st->adpcm ? bits == 16 : (bits == 8 || bits == 16));
    if (st->dataSize == 0 || !formatOk) {
        FreeStream(st);
        return 0;
    }
    st->channels = u16(channels);

    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = WORD(bits);
    format.nBlockAlign = WORD(bits * channels / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    // Halves hold whole frames and whole decoded ADPCM bytes.
    st->halfSize = (format.nAvgBytesPerSec / 2) & ~3u;
    if (st->flags & dss_MEMORY)
        st->readSize = st->dataSize;
    else
        st->readSize = st->adpcm ? st->halfSize / 4 : st->halfSize;
    if (st->adpcm || (st->flags & dss_MEMORY)) {
        st->readBuffer = static_cast<u8*>(std::malloc(st->readSize));
        if (!st->readBuffer) {
            FreeStream(st);
            return 0;
        }
    }

    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = st->halfSize * 2;
    desc.lpwfxFormat = &format;
    HRESULT hr = s.directSound->CreateSoundBuffer(&desc, &st->buffer, nullptr);
    if (FAILED(hr)) {
        FreeStream(st);
        return hr;
    }

    st->nextHalf = 0;
    st->remaining = i32(st->dataSize);
    std::fseek(st->file, long(st->dataStart), SEEK_SET);
    if (st->flags & dss_MEMORY) {
        size_t got = std::fread(st->readBuffer, 1, st->dataSize, st->file);
        if (got < st->dataSize) std::memset(st->readBuffer + got, 0, st->dataSize - got);
        fclose(st->file);
        st->file = nullptr;
    }
    FillHalf(st);
    FillHalf(st);
    SetStreamVolume(st);
    hr = st->buffer->Play(0, 0, DSBPLAY_LOOPING);
    *out = st;
    return hr;
}

DxResult dx_UpdateStream(StreamRecord* st)
{
    if (!gDxSound.directSound || !st) return 0;
    int classVolume = ClassVolume(st);
    if (classVolume != st->appliedVolume) {
        st->appliedVolume = classVolume;
        i32 attenuation = StreamAttenuation(classVolume * st->volume / 127);
        st->buffer->SetVolume(attenuation);
        if (attenuation == -10000) {
            if (!(st->flags & dss_PAUSED)) {
                st->buffer->Stop();
                st->flags |= dss_PAUSED;
            }
        } else if (st->flags & dss_PAUSED) {
            st->flags &= ~dss_PAUSED;
            st->buffer->Play(0, 0, DSBPLAY_LOOPING);
        }
    }
    if (st->flags & dss_PAUSED) return 0;
    DWORD play = 0;
    HRESULT hr = st->buffer->GetCurrentPosition(&play, nullptr);
    if (SUCCEEDED(hr) && play / st->halfSize != st->nextHalf) FillHalf(st);
    return hr;
}

DxResult dx_CloseStream(StreamRecord* st)
{
    if (!gDxSound.directSound || !st) return 0;
    std::free(st->readBuffer);
    st->readBuffer = nullptr;
    if ((st->flags & dss_CLOSEFILE) && st->file) fclose(st->file);
    st->file = nullptr;
    if (st->buffer) {
        st->buffer->Stop();
        st->buffer->Release();
    }
    std::free(st);
    return 0;
}

int dx_GetStreamPosition(StreamRecord* st)
{
    if (!st || !st->readBuffer) return 0;
    return int(st->dataSize - u32(st->remaining));
}

void dx_SetStreamPosition(StreamRecord* st, int byteOffset)
{
    if (!gDxSound.directSound || !st || !st->readBuffer) return;
    if (byteOffset < 0 || u32(byteOffset) >= st->dataSize) return;
    st->remaining = i32(st->dataSize - u32(byteOffset));
    // A file stream reads on from the new place too.
    if (!(st->flags & dss_MEMORY) && st->file) std::fseek(st->file, long(st->dataStart + u32(byteOffset)), SEEK_SET);
    FillHalf(st);
    FillHalf(st);
}

void dx_SuspendSound() {}

void dx_ResumeSound() {}
