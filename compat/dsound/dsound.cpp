// compat/dsound/dsound.cpp — DirectSound buffers in memory. A play cursor moves with the clock at
// the buffer's frequency; the span it passes over is what was heard, and with an OpenAL device
// open that span is queued on the buffer's OpenAL source.
#include "compat/dsound.h"

#include "compat/openal.h"

#include <AL/al.h>
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// One limit for all DirectSound objects together; primary buffers and duplicates take a slot as
// well.
constexpr int MAX_BUFFERS = 512;
constexpr int AL_QUEUE = 8;   // OpenAL buffers per source

// The samples, shared by a buffer and its duplicates.
struct SoundData {
    // Starts at 0, as each Buffer adds itself in its constructor; the one that brings it back to 0
    // frees the samples.
    int refs;
    BYTE* bytes;
    DWORD size;
};

class Buffer;

// Shared by all DirectSound objects and buffers, so they run on one clock and one output device.
struct SoundState {
    int stepped = 0;
    std::uint64_t steppedNow = 0;   // microseconds
    // The time up to which the buffers have been moved; AdvanceAll hands out just the span since
    // then.
    std::uint64_t lastNow = 0;
    int clockStarted = 0;
    Buffer* buffers[MAX_BUFFERS] = {};
    int testCapsSet = 0;
    DSCAPS testCaps = {};
    int deviceUsers = 0;
};
SoundState gSound;

std::uint64_t NowMicroseconds()
{
    if (gSound.stepped) return gSound.steppedNow;
    std::uint64_t counter = SDL_GetPerformanceCounter(), frequency = SDL_GetPerformanceFrequency();
    // Whole seconds and the remainder are scaled apart. With a frequency of 10,000,000 and a
    // counter of 25,000,000 this is 2,000,000 + 500,000 microseconds.
    return counter / frequency * 1000000ull + counter % frequency * 1000000ull / frequency;   // no overflow
}

void AdvanceAll();

// A buffer outside the table would never see the clock (it would play for ever): none is made
// once the table is full.
bool HasFreeSlot();

bool ValidFormat(LPCWAVEFORMATEX f)
{
    if (!f || f->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f->nChannels < 1 || f->nChannels > 2) return false;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return false;
    if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX) return false;
    return f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
}

// No thread moves the cursor. Methods that read or change playback first call AdvanceAll, which
// brings the buffers up to the present. A new method that changes the rate, position or playing
// state must do the same, or time already passed would be counted under the new state.
class Buffer final : public ComObject<IDirectSoundBuffer> {
public:
    // Callers check HasFreeSlot first, because with a full table the loop ends without registering
    // the buffer and reports nothing. A null data means a primary buffer.
    Buffer(DWORD flags, SoundData* data, const WAVEFORMATEX& format)
        : flags_(flags), data_(data), format_(format), frequency_(format.nSamplesPerSec)
    {
        if (data_) data_->refs++;
        for (Buffer*& slot : gSound.buffers)
            if (!slot) {
                slot = this;
                break;
            }
    }
    ~Buffer() override
    {
        // The slot must be emptied, or the next AdvanceAll would call into a deleted buffer.
        for (Buffer*& slot : gSound.buffers)
            if (slot == this) slot = nullptr;
        CloseSource();
        if (data_ && --data_->refs == 0) {
            // The bytes come from calloc and the SoundData from new, so each needs its own way of
            // release.
            std::free(data_->bytes);
            delete data_;
        }
    }

    HRESULT QueryInterface(REFIID iid, void** out) override { return Answer(iid, out, IID_IDirectSoundBuffer); }

    HRESULT GetCaps(LPDSBCAPS caps) override
    {
        if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
        caps->dwFlags = (flags_ & ~DSBCAPS_LOCDEFER) | DSBCAPS_LOCSOFTWARE;
        caps->dwBufferBytes = Size();
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }

    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override
    {
        AdvanceAll();
        if (play) *play = position_;
        if (write) {
            DWORD size = Size();
            // At 22050 Hz with 4-byte frames the lead is 220 * 4 = 880 bytes. A stopped buffer has
            // no lead, so both cursors are equal.
            DWORD lead = format_.nBlockAlign * (frequency_ / 100);   // 10 ms ahead
            *write = size ? (position_ + (playing_ ? lead : 0)) % size : 0;
        }
        return DS_OK;
    }

    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override
    {
        // A null format asks for the size alone, which is why written is then required.
        if (!format) {
            if (!written) return DSERR_INVALIDPARAM;
            *written = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        if (size < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
        *format = format_;
        if (written) *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }

    HRESULT GetVolume(LPLONG volume) override
    {
        if (!volume) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLVOLUME) && !Primary()) return DSERR_CONTROLUNAVAIL;
        *volume = volume_;
        return DS_OK;
    }

    HRESULT GetPan(LPLONG pan) override
    {
        if (!pan) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLPAN) && !Primary()) return DSERR_CONTROLUNAVAIL;
        *pan = pan_;
        return DS_OK;
    }

    HRESULT GetFrequency(LPDWORD frequency) override
    {
        if (!frequency) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        *frequency = frequency_;
        return DS_OK;
    }

    HRESULT GetStatus(LPDWORD status) override
    {
        if (!status) return DSERR_INVALIDPARAM;
        // Has to come before the flags are read, since a buffer played once may reach its end in
        // this very call.
        AdvanceAll();
        *status = playing_ ? (DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }

    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
                 DWORD flags) override
    {
        if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
        // A primary buffer has no sample memory, so it must be turned away before data_ is used
        // below.
        if (Primary()) return DSERR_PRIOLEVELNEEDED;
        DWORD size = Size();
        // Replaces the caller's offset, so it must run before the range check.
        if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        // With size 1000, offset 900 and bytes 300, first is 100 and the remaining 200 start again
        // at the base of the buffer.
        DWORD first = SDL_min(bytes, size - offset);
        *part1 = data_->bytes + offset;
        *bytes1 = first;
        DWORD rest = bytes - first;
        if (part2) *part2 = rest ? data_->bytes : nullptr;
        if (bytes2) *bytes2 = rest;
        // A range that wraps needs both outputs of the second part, or the caller would not learn
        // that its 200 bytes are missing from the first.
        if (rest && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
        return DS_OK;
    }

    HRESULT Play(DWORD reserved, DWORD, DWORD flags) override
    {
        if (reserved != 0) return DSERR_INVALIDPARAM;
        if (Primary() && !(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        // Uses up the time before the start, so that it isn't counted as played.
        AdvanceAll();
        playing_ = true;
        // The position is left alone, so Play after Stop goes on where the cursor stood.
        looping_ = flags & DSBPLAY_LOOPING;
        carry_ = 0;
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD position) override
    {
        if (Primary()) return DSERR_INVALIDCALL;
        if (position >= Size()) return DSERR_INVALIDPARAM;
        AdvanceAll();
        // Rounds down to a whole frame: with 4-byte frames, position 10 becomes 8. A cursor inside
        // a frame would mix up the bytes of the samples.
        position_ = position - position % format_.nBlockAlign;
        carry_ = 0;
        return DS_OK;
    }

    HRESULT SetFormat(LPCWAVEFORMATEX format) override
    {
        if (!Primary()) return DSERR_INVALIDCALL;
        if (!ValidFormat(format)) return DSERR_BADFORMAT;
        format_ = *format;
        frequency_ = format->nSamplesPerSec;
        return DS_OK;
    }

    HRESULT SetVolume(LONG volume) override
    {
        if (!(flags_ & DSBCAPS_CTRLVOLUME) && !Primary()) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        volume_ = volume;
        UpdateSourceGain();
        return DS_OK;
    }

    HRESULT SetPan(LONG pan) override
    {
        if (!(flags_ & DSBCAPS_CTRLPAN) && !Primary()) return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        pan_ = pan;
        UpdateSourceGain();
        return DS_OK;
    }

    HRESULT SetFrequency(DWORD frequency) override
    {
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || Primary()) return DSERR_CONTROLUNAVAIL;
        // Must precede the range check, which would refuse 0.
        if (frequency == DSBFREQUENCY_ORIGINAL) frequency = format_.nSamplesPerSec;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
        // The time passed so far still counts at the old rate.
        AdvanceAll();
        frequency_ = frequency;
        carry_ = 0;
        return DS_OK;
    }

    HRESULT Stop() override
    {
        AdvanceAll();
        playing_ = false;
        if (source_) alSourceStop(source_);
        return DS_OK;
    }

    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override
    {
        if (Primary() || !data_) return DSERR_INVALIDCALL;
        BYTE* base = data_->bytes;
        BYTE* p1 = static_cast<BYTE*>(part1);
        // Nothing is copied here, because Lock gave out the real memory. The check only confirms
        // that the parts lie inside the buffer and that a second part begins at its base.
        if (!p1 || p1 < base || p1 + bytes1 > base + data_->size) return DSERR_INVALIDPARAM;
        if (part2 && (static_cast<BYTE*>(part2) != base || bytes2 > data_->size)) return DSERR_INVALIDPARAM;
        return DS_OK;
    }

    HRESULT Restore() override { return DS_OK; }

    // The copy shares the samples but starts stopped at position 0 with its own cursor and source.
    // Volume, pan and frequency are taken over as they are now.
    Buffer* Duplicate() const
    {
        Buffer* copy = new Buffer(flags_, data_, format_);
        copy->volume_ = volume_;
        copy->pan_ = pan_;
        copy->frequency_ = frequency_;
        return copy;
    }
    bool Primary() const { return flags_ & DSBCAPS_PRIMARYBUFFER; }
    // The device goes away: its sources go with it; the buffer plays on silently.
    void DropSource() { CloseSource(); }

    // Moves the cursor over the time passed; a buffer played once stops at its end.
    void Advance(std::uint64_t microseconds)
    {
        if (!playing_ || Primary() || !data_) return;
        DWORD size = Size();
        DWORD align = format_.nBlockAlign;
        // The product counts millionths of a frame. At 22050 Hz, 1000 microseconds add 22,050,000:
        // 22 frames move and 50,000 stay. After 20 such steps the remainders make up one more
        // frame, giving 441, so short steps lose nothing.
        carry_ += microseconds * frequency_;
        std::uint64_t frames = carry_ / 1000000ull;
        carry_ %= 1000000ull;
        std::uint64_t bytes = frames * align;
        DWORD start = position_;
        // Reaching the end exactly also counts as the end. The rest is heard, then the cursor goes
        // back to 0 so that the next Play starts over.
        if (!looping_ && bytes >= size - position_) {
            Heard(start, size - start);
            position_ = 0;
            playing_ = false;
            return;
        }
        // After a long gap a looping buffer is heard once at most, but the cursor covers the full
        // distance. With size 1000, position 200 and 2500 bytes, 1000 are queued and the position
        // becomes 2700 % 1000 = 700.
        std::uint64_t heard = SDL_min(bytes, std::uint64_t(size));
        Heard(start, DWORD(heard));
        position_ = DWORD((position_ + bytes) % size);
    }

private:
    DWORD Size() const { return data_ ? data_->size : 0; }

    // Queues what the cursor passed over on the OpenAL source, when there is a device.
    void Heard(DWORD from, DWORD bytes)
    {
        if (!oal_HasContext() || bytes == 0) return;
        if (!source_) {
            alGenSources(1, &source_);
            // Without a source this span stays silent; the next one tries again.
            if (alGetError() != AL_NO_ERROR) {
                source_ = 0;
                return;
            }
            alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
            // Volume and pan may have been set before the source existed, when UpdateSourceGain
            // had nothing to act on.
            UpdateSourceGain();
        }
        ALint processed = 0, queued = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        // Finished buffers stay attached until they are unqueued. Without this loop the queue
        // would fill up to AL_QUEUE and accept no more sound.
        while (processed-- > 0) {
            ALuint b;
            alSourceUnqueueBuffers(source_, 1, &b);
            alDeleteBuffers(1, &b);
        }
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        if (queued >= AL_QUEUE) return;   // the device is behind; drop rather than grow
        ALenum format = format_.nChannels == 2 ? (format_.wBitsPerSample == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                               : (format_.wBitsPerSample == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
        BYTE* span = static_cast<BYTE*>(std::malloc(bytes));
        if (!span) return;
        DWORD size = Size();
        // Copies byte by byte because the span may wrap past the end of the buffer, while OpenAL
        // wants one block. alBufferData takes its own copy, so span can be freed right after it.
        for (DWORD i = 0, p = from; i < bytes; i++, p = (p + 1) % size) span[i] = data_->bytes[p];
        ALuint b;
        alGenBuffers(1, &b);
        alBufferData(b, format, span, ALsizei(bytes), ALsizei(frequency_));
        std::free(span);
        alSourceQueueBuffers(source_, 1, &b);
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        // A source stops by itself when its queue runs dry, so it needs a new start then, as well
        // as after Stop and on first use.
        if (state != AL_PLAYING) alSourcePlay(source_);
        // Clears any error left by these calls, so that the check after alGenSources doesn't blame
        // a later source for it.
        alGetError();
    }

    void UpdateSourceGain()
    {
        if (!source_) return;
        // The volume is in hundredths of a decibel: 0 gives gain 1, and -2000 gives 10 to the
        // power -1, or 0.1.
        alSourcef(source_, AL_GAIN, float(std::pow(10.0, volume_ / 2000.0)));
        float x = float(pan_) / 10000.0f;
        // Places the source on a circle of radius 1 around the listener, so panning changes
        // direction but not distance. Pan 6000 gives x = 0.6 and z = -0.8.
        alSource3f(source_, AL_POSITION, x, 0.0f, -std::sqrt(1.0f - x * x));
    }

    void CloseSource()
    {
        if (!source_) return;
        // If the context is already gone there is nothing to delete, and just the id is forgotten.
        if (oal_HasContext()) {
            // Stopping marks the queued buffers as processed; OpenAL refuses to unqueue those that
            // are still pending.
            alSourceStop(source_);
            ALint queued = 0;
            alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
            while (queued-- > 0) {
                ALuint b;
                alSourceUnqueueBuffers(source_, 1, &b);
                alDeleteBuffers(1, &b);
            }
            alDeleteSources(1, &source_);
        }
        source_ = 0;
    }

    DWORD flags_;
    SoundData* data_;
    WAVEFORMATEX format_;
    DWORD frequency_;
    LONG volume_ = 0;
    LONG pan_ = 0;
    DWORD position_ = 0;
    bool playing_ = false;
    bool looping_ = false;
    std::uint64_t carry_ = 0;   // frames x 1,000,000 not yet moved
    ALuint source_ = 0;
};

bool HasFreeSlot()
{
    for (Buffer* b : gSound.buffers)
        if (!b) return true;
    return false;
}

// Moves all buffers, not just the one being asked about. As lastNow is shared, moving one alone
// would lose that time for the others.
void AdvanceAll()
{
    std::uint64_t now = NowMicroseconds();
    // The first call only sets the starting point, so elapsed is 0 and no buffer jumps.
    if (!gSound.clockStarted) {
        gSound.clockStarted = 1;
        gSound.lastNow = now;
    }
    // A clock that runs backwards counts as no time, since the unsigned difference would be huge.
    std::uint64_t elapsed = now >= gSound.lastNow ? now - gSound.lastNow : 0;
    gSound.lastNow = now;
    if (!elapsed) return;
    for (Buffer* b : gSound.buffers)
        if (b) b->Advance(elapsed);
}

void OpenDevice()
{
    // Only the first user acquires OpenAL. Without a context Heard returns early, and the cursors
    // still move.
    if (gSound.deviceUsers++ == 0) oal_Acquire();
}

void CloseDevice()
{
    if (--gSound.deviceUsers > 0) return;
    // Sources must go before oal_Release, while their context can still delete them. Buffers may
    // outlive the DirectSound object, so they are kept and merely fall silent.
    for (Buffer* b : gSound.buffers)
        if (b) b->DropSource();
    oal_Release();
}

class DirectSound final : public ComObject<IDirectSound> {
public:
    ~DirectSound() override
    {
        // An object that was never initialised didn't count itself in OpenDevice and must not
        // lower the count.
        if (initialised_) CloseDevice();
    }

    HRESULT QueryInterface(REFIID iid, void** out) override { return Answer(iid, out, IID_IDirectSound); }

    HRESULT Initialize(const GUID* device) override
    {
        if (initialised_) return DSERR_ALREADYINITIALIZED;
        // Only the default device exists, named by null or GUID_NULL.
        if (device && !(*device == GUID_NULL)) return DSERR_NODRIVER;
        initialised_ = true;
        OpenDevice();
        caps_ = {};
        caps_.dwSize = sizeof caps_;
        caps_.dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                        DSCAPS_CONTINUOUSRATE | DSCAPS_EMULDRIVER | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO |
                        DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
        caps_.dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
        caps_.dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
        caps_.dwPrimaryBuffers = 1;
        // The caps are fixed at this moment; a later ds_SetCapsForTest doesn't change this object.
        if (gSound.testCapsSet) caps_ = gSound.testCaps;
        // Set again because the test caps may carry another size.
        caps_.dwSize = sizeof caps_;
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override
    {
        if (!initialised_) return DSERR_UNINITIALIZED;
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        (void)window;
        // Any valid level opens the way for CreateSoundBuffer, which checks just that it isn't 0.
        level_ = level;
        return DS_OK;
    }

    HRESULT GetCaps(LPDSCAPS caps) override
    {
        if (!initialised_) return DSERR_UNINITIALIZED;
        if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
        *caps = caps_;
        return DS_OK;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) override
    {
        if (!out) return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (outer) return DSERR_NOAGGREGATION;
        if (!initialised_) return DSERR_UNINITIALIZED;
        if (!level_) return DSERR_PRIOLEVELNEEDED;
        if (!desc || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
        if (!HasFreeSlot()) return DSERR_OUTOFMEMORY;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
            WAVEFORMATEX format = { WAVE_FORMAT_PCM, 2, 22050, 22050 * 4, 4, 16, 0 };
            *out = new Buffer(desc->dwFlags, nullptr, format);
            return DS_OK;
        }
        if (!ValidFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
        DWORD size = desc->dwBufferBytes;
        // Whole frames only, so a cursor that wraps at the end lands on the start of a frame.
        if (size < DSBSIZE_MIN || size > DSBSIZE_MAX || size % desc->lpwfxFormat->nBlockAlign)
            return DSERR_INVALIDPARAM;
        // Zeroed memory is already silence for 16-bit samples, which are signed.
        BYTE* bytes = static_cast<BYTE*>(std::calloc(size, 1));
        if (!bytes) return DSERR_OUTOFMEMORY;
        // Silence: 8-bit samples are unsigned.
        if (desc->lpwfxFormat->wBitsPerSample == 8) std::memset(bytes, 0x80, size);
        SoundData* data = new SoundData{ 0, bytes, size };
        *out = new Buffer(desc->dwFlags, data, *desc->lpwfxFormat);
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* out) override
    {
        if (!out) return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!initialised_) return DSERR_UNINITIALIZED;
        // The cast is unchecked, so original must be a buffer created by this implementation. Null
        // stays null and is refused below.
        Buffer* b = static_cast<Buffer*>(original);
        if (!b || b->Primary()) return DSERR_INVALIDCALL;
        if (!HasFreeSlot()) return DSERR_OUTOFMEMORY;
        *out = b->Duplicate();
        return DS_OK;
    }

private:
    bool initialised_ = false;
    DWORD level_ = 0;
    DSCAPS caps_ = {};
};

}   // namespace

HRESULT com_CreateDirectSound(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    DirectSound* object = new DirectSound();
    HRESULT hr = object->QueryInterface(iid, out);
    // Drops the creator's reference. After a successful query the caller's reference keeps the
    // object alive; after a failed one this deletes it.
    object->Release();
    return hr;
}

void ds_UseSteppedClock(int stepped)
{
    AdvanceAll();
    gSound.stepped = stepped;
    gSound.steppedNow = 0;
    // The two clocks have unrelated starting points, so the next AdvanceAll must take a new one
    // instead of measuring across the change.
    gSound.clockStarted = 0;
}

void ds_StepClock(DWORD microseconds)
{
    if (!gSound.stepped) return;
    // Sets the starting point if the clock was just switched; otherwise the first step would be
    // taken as the start and move nothing.
    AdvanceAll();
    gSound.steppedNow += microseconds;
    AdvanceAll();
}

void ds_SetCapsForTest(const DSCAPS* caps)
{
    gSound.testCapsSet = caps != nullptr;
    // The struct is copied, so the caller's need not outlive the call. Null merely turns the
    // override off.
    if (caps) gSound.testCaps = *caps;
}

int ds_HasOutputDevice() { return gSound.deviceUsers > 0 && oal_HasContext(); }
