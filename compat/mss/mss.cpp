// compat/mss/mss.cpp — the sound library's calls over OpenAL Soft. Each sample keeps its own copy
// of the decoded sound and a play position that the sound clock moves (so status and position
// are the same with a device, the null device or none); with a device each sample is also an
// OpenAL source playing that copy from the same position. 2-D samples are sources relative to
// the listener, placed on a half circle by their pan; 3-D samples are world sources whose z is
// negated (the library's frame is left-handed, OpenAL's right-handed).
#include "compat/mss.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compat/com.h"
#include "compat/dsound.h"
#include "compat/mss/wav.h"
#include "compat/openal.h"

// One output slot. AIL_waveOutOpen marks it used; the DirectSound object is made on the first
// request, and the driver holds its reference until AIL_waveOutClose releases it.
struct MssDriver {
    int used;
    IDirectSound* directSound;
};

namespace {

constexpr int MAX_SAMPLES = 64;
constexpr int MAX_3D_OBJECTS = 64;
constexpr int MAX_DRIVERS = 2;
// Room for the sources waiting in gLib.starts; when the list is full, Resume starts a source at
// once instead.
constexpr int MAX_STARTS = 128;
constexpr float PI = 3.14159265358979f;

// The state shared by 2-D and 3-D samples. The clock side (position, carry, loopsLeft, status)
// works without OpenAL; the source side may be all zero. The voice owns its four OpenAL names, so
// overwriting a Voice without FreeSource, or without carrying the names over as AIL_init_sample
// does, would lose them.
struct Voice {
    int used;
    int is3D;
    std::vector<std::uint8_t> pcm;
    int channels = 1, bits = 16;
    U32 rate = 22050;   // the data's own rate
    S32 playbackRate = 22050;
    // Kept on a frame boundary and at most pcm.size(), which is itself a whole number of frames
    // because SetData trims the data.
    U32 position = 0;          // bytes
    // The remainder left by Advance. At 22050 Hz a step of 1000 microseconds gives 22,050,000: 22
    // frames are moved and 50,000 stays here, so many short steps do not lose time.
    std::uint64_t carry = 0;   // frames x 1,000,000 not yet moved
    S32 loopCount = 1;         // 0 endless
    // Plays still due, the running one included; Resume refills it from loopCount.
    S32 loopsLeft = 1;
    U32 status = SMP_DONE;
    S32 volume = 127, pan = 64;
    float pos[3] = {}, vel[3] = {};
    float minDistance = 1.0f, maxDistance = 1000.0f;
    float occlusion = 0, obstruction = 0, effects = 0;
    ALuint source = 0, buffer = 0, directFilter = 0, sendFilter = 0;
    // Set when pcm no longer matches the OpenAL buffer; EnsureSource then uploads again at the
    // next start from rest.
    int bufferStale = 1;
    // What Apply last worked out. It is filled in without a source too, so tests can read it with
    // no device.
    MssSourceView view = {};
};

}   // namespace

// A handle is the address of an element of gLib.samples. The driver is kept so that closing it can
// free its samples.
struct MssSample {
    Voice v;
    HDIGDRIVER driver;
};

// A slot of the pool that 3-D samples and the listener share. For the listener only the used mark,
// position and velocity of v matter; it never gets a source.
struct Mss3DObject {
    int listener;   // 1: the listener (no voice)
    Voice v;
    HPROVIDER provider;
};

namespace {

// One row for each provider. A HPROVIDER is the row's index plus 1, so 0 names no provider.
struct ProviderInfo {
    const char* name;
    int hrtf;
    int eax;
};

// The EAX-named provider is the software mixer with EFX reverb; it is listed only where the
// device has EFX.
const ProviderInfo kProviders[] = {
    { "DirectSound3D 7+ Software - Pan and Volume", 0, 0 },
    { "DirectSound3D 7+ Software - Full HRTF", 1, 0 },
    { "Creative Labs EAX 2 (TM)", 0, 1 },
};
constexpr int PROVIDER_COUNT = int(sizeof kProviders / sizeof kProviders[0]);

// The reverb presets in the order of the EAX environments.
const EFXEAXREVERBPROPERTIES kRooms[] = {
    EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
    EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
    EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
    EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
    EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
    EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
    EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
    EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,
    EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC,
};
constexpr int ROOM_COUNT = int(sizeof kRooms / sizeof kRooms[0]);

// All state of the library apart from the image table. Handles point into its arrays, so the pools
// must never move or be reallocated.
struct Library {
    int started;
    char redist[260];
    S32 preferences[64];
    MssDriver drivers[MAX_DRIVERS];
    // Cleared when that driver closes, even if another one is still open.
    HDIGDRIVER lastDriver;
    MssSample samples[MAX_SAMPLES];
    Mss3DObject objects[MAX_3D_OBJECTS];
    int providerOpen[PROVIDER_COUNT];
    std::uint64_t lastNow;
    int clockStarted;
    // Sources resumed but not yet started. A 0 entry is a start that StopSource cancelled.
    ALuint starts[MAX_STARTS];
    int startCount;
    ALuint effect, slot;   // the reverb of the EAX provider
    // The room and the decay time outlive the provider and apply again when an EAX provider is
    // next opened. A decayTime of 0 means the room's own.
    int room;
    float decayTime;
    int noDeviceForTest;
};
Library gLib;

// The bytes behind the file images the game told of (it keeps at most the music, a jingle or clip
// interrupting it, and a speech clip alive at once).
constexpr int MAX_IMAGES = 8;
// A null image marks a free slot.
struct ImageBytes {
    const void* image;
    U32 bytes;
};
ImageBytes gImages[MAX_IMAGES];
int gNextImage;   // taken when no slot is free

bool AnyDriver()
{
    for (const MssDriver& d : gLib.drivers)
        if (d.used) return true;
    return false;
}

// Both are needed: an OpenAL context alone does not allow sources here unless a driver is open as
// well.
bool Audible() { return AnyDriver() && oal_HasContext(); }

// Bytes of one sample across all channels: 16-bit stereo gives 4, 8-bit mono gives 1. Callers
// divide by it, so channels must be 1 or 2 and bits 8 or 16.
U32 FrameBytes(const Voice& v) { return U32(v.channels * v.bits / 8); }

// Silences the source and also takes it off the waiting list; otherwise the next FlushStarts would
// start a voice that has already been stopped.
void StopSource(Voice& v)
{
    if (v.source && oal_HasContext()) alSourceStop(v.source);
    for (int i = 0; i < gLib.startCount; i++)
        if (gLib.starts[i] == v.source) gLib.starts[i] = 0;
}

// The natural end of a sound. The position is left at the end of the data, which makes Resume
// begin from the start again; End leaves it where it was.
void Finish(Voice& v)
{
    v.status = SMP_DONE;
    v.position = U32(v.pcm.size());
    v.carry = 0;
    StopSource(v);
}

// Moves a playing voice by the elapsed time and decides when it loops or ends. OpenAL is not asked
// for either, which keeps the result the same with and without a device.
void Advance(Voice& v, std::uint64_t microseconds)
{
    if (v.status != SMP_PLAYING) return;
    U32 frame = FrameBytes(v);
    std::uint64_t total = frame ? v.pcm.size() / frame : 0;
    // A voice with no data ends here, while one with a rate of zero or less stays where it is and
    // keeps playing.
    if (!total || v.playbackRate <= 0) {
        if (!total) Finish(v);
        return;
    }
    v.carry += microseconds * std::uint64_t(v.playbackRate);
    std::uint64_t at = v.position / frame + v.carry / 1000000ull;
    v.carry %= 1000000ull;
    // One step may cover several plays. With 100 frames, at = 250 and loopsLeft = 3, two passes
    // leave loopsLeft = 1 and at = 50, still playing; with loopsLeft = 2 the second pass finishes
    // the voice.
    while (at >= total) {
        if (v.loopCount == 0) {
            // An endless loop wraps in one step, however long the gap since the last call was.
            at %= total;
        } else if (v.loopsLeft > 1) {
            v.loopsLeft--;
            at -= total;
        } else {
            Finish(v);
            return;
        }
    }
    v.position = U32(at * frame);
}

void FlushStarts()
{
    // Closes the gaps left by cancelled starts. n never runs ahead of i, so packing in place
    // overwrites nothing still to be read.
    int n = 0;
    for (int i = 0; i < gLib.startCount; i++)
        if (gLib.starts[i]) gLib.starts[n++] = gLib.starts[i];
    if (n && oal_HasContext()) alSourcePlayv(n, gLib.starts);
    gLib.startCount = 0;
    // OpenAL keeps the first error until it is read. Clearing it after each group of calls matters
    // because EnsureSource and LoadRoom take a pending error as their own failure.
    if (oal_HasContext()) alGetError();
}

// Every call first brings the play positions up to the clock and starts what was resumed since.
void Sync()
{
    std::uint64_t now = oal_Now();
    // The first call only sets the starting point, so time that passed before it moves no voice.
    if (!gLib.clockStarted) {
        gLib.clockStarted = 1;
        gLib.lastNow = now;
    }
    // A clock reading earlier than the last one counts as no time; unsigned subtraction would
    // otherwise give a huge step.
    std::uint64_t elapsed = now > gLib.lastNow ? now - gLib.lastNow : 0;
    gLib.lastNow = now;
    // Comes before the early return, so that waiting sources start even when the clock has not
    // moved since the last call.
    FlushStarts();
    if (!elapsed) return;
    for (MssSample& s : gLib.samples)
        if (s.v.used) Advance(s.v, elapsed);
    for (Mss3DObject& o : gLib.objects)
        if (o.v.used) Advance(o.v, elapsed);
}

bool EaxOpen()
{
    for (int i = 0; i < PROVIDER_COUNT; i++)
        if (gLib.providerOpen[i] && kProviders[i].eax) return true;
    return false;
}

// Gain, pitch and place of the source from the voice.
void Apply(Voice& v)
{
    // Each factor takes away at most half of the gain: 0.5 and 0.5 give 0.75 * 0.75 = 0.5625, and
    // 1 and 1 give 0.25. The muffling of high frequencies is left to the direct filter below.
    float direct = (1.0f - 0.5f * v.occlusion) * (1.0f - 0.5f * v.obstruction);
    float gain = float(v.volume) / 127.0f;
    if (v.is3D) gain *= direct;
    // Data recorded at 22050 and played at 44100 gives pitch 2. The lower bound keeps the value
    // positive, as OpenAL requires.
    float pitch = v.rate ? float(v.playbackRate) / float(v.rate) : 1.0f;
    if (pitch < 0.01f) pitch = 0.01f;
    v.view.gain = gain;
    v.view.pitch = pitch;
    if (v.is3D) {
        v.view.position[0] = v.pos[0];
        v.view.position[1] = v.pos[1];
        v.view.position[2] = -v.pos[2];
    } else {
        // Pan 64 gives angle 0, straight ahead at (0, 0, -1); pan 127 gives a quarter circle,
        // fully right at (1, 0, 0). Each step between them turns by 1/63 of a quarter circle.
        float angle = (float(v.pan < 0 ? 0 : (v.pan > 127 ? 127 : v.pan)) - 64.0f) / 63.0f * (PI / 2);
        if (angle > PI / 2) angle = PI / 2;
        v.view.position[0] = std::sin(angle);
        v.view.position[1] = 0;
        v.view.position[2] = -std::cos(angle);
    }
    v.view.effectsSend = v.is3D && gLib.slot ? v.effects : 0.0f;
    v.view.hasSource = v.source != 0;
    // The view is complete at this point; what follows only passes the values on to OpenAL.
    if (!v.source || !oal_HasContext()) return;
    alSourcef(v.source, AL_GAIN, gain);
    alSourcef(v.source, AL_PITCH, pitch);
    // For any count but 1 the source itself loops without end, and Finish stops it once the clock
    // has counted the last play. OpenAL has no loop count of its own to set.
    alSourcei(v.source, AL_LOOPING, v.loopCount != 1 ? AL_TRUE : AL_FALSE);
    alSourcei(v.source, AL_SOURCE_RELATIVE, v.is3D ? AL_FALSE : AL_TRUE);
    alSource3f(v.source, AL_POSITION, v.view.position[0], v.view.position[1], v.view.position[2]);
    if (v.is3D) {
        // The library's velocities are in units per millisecond and OpenAL gets units per second,
        // hence the 1000; z is negated like the position.
        alSource3f(v.source, AL_VELOCITY, v.vel[0] * 1000.0f, v.vel[1] * 1000.0f, -v.vel[2] * 1000.0f);
        alSourcef(v.source, AL_REFERENCE_DISTANCE, v.minDistance > 0 ? v.minDistance : 0.0001f);
        // Under the clamped inverse model set in AIL_waveOutOpen, the gain stops falling at the
        // maximum distance and does not reach zero there. With a minimum of 10, a source 20 away
        // plays at 10 / (10 + 10) = 0.5. The maximum is held at or above the minimum to keep that
        // range valid.
        alSourcef(v.source, AL_MAX_DISTANCE, v.maxDistance > v.minDistance ? v.maxDistance : v.minDistance);
        alSourcef(v.source, AL_ROLLOFF_FACTOR, 1.0f);
        if (v.directFilter) {
            alFilterf(v.directFilter, AL_LOWPASS_GAIN, 1.0f);
            alFilterf(v.directFilter, AL_LOWPASS_GAINHF, (1.0f - v.occlusion) * (1.0f - v.obstruction) + 0.01f);
            // OpenAL copies the filter's values when it is attached, so it must be attached again
            // after each change.
            alSourcei(v.source, AL_DIRECT_FILTER, ALint(v.directFilter));
        }
        if (v.sendFilter && gLib.slot) {
            alFilterf(v.sendFilter, AL_LOWPASS_GAIN, v.effects);
            alFilterf(v.sendFilter, AL_LOWPASS_GAINHF, 1.0f);
            // Send 0 feeds the reverb slot, with the effects level as the filter's gain. It is
            // attached again for the same reason as the direct filter.
            alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, ALint(gLib.slot), 0, ALint(v.sendFilter));
        }
    } else {
        alSource3f(v.source, AL_VELOCITY, 0, 0, 0);
        // No distance falloff for 2-D samples: their position serves only to pan them.
        alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    alGetError();
}

// Makes the source on first use and brings its buffer up to date. On false the voice still runs on
// the clock, only unheard, so callers need not treat it as an error.
bool EnsureSource(Voice& v)
{
    if (!Audible()) return false;
    if (!v.source) {
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) {
            v.source = 0;
            return false;
        }
        if (v.is3D && oal_HasEfx()) {
            alGenFilters(1, &v.directFilter);
            alFilteri(v.directFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            alGenFilters(1, &v.sendFilter);
            alFilteri(v.sendFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            // Without filters the voice still plays; Apply skips the ones that are 0.
            if (alGetError() != AL_NO_ERROR) v.directFilter = v.sendFilter = 0;
        }
    }
    // The order matters: a buffer cannot be deleted while a source holds it, so the source is
    // stopped and detached first.
    if (v.bufferStale) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        if (v.buffer) alDeleteBuffers(1, &v.buffer);
        v.buffer = 0;
        if (!v.pcm.empty()) {
            ALenum format = v.channels == 2 ? (v.bits == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                            : (v.bits == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
            alGenBuffers(1, &v.buffer);
            alBufferData(v.buffer, format, v.pcm.data(), ALsizei(v.pcm.size()), ALsizei(v.rate));
            alSourcei(v.source, AL_BUFFER, ALint(v.buffer));
        }
        v.bufferStale = 0;
        alGetError();
    }
    return true;
}

// Gives back the OpenAL objects but keeps the sound data, position and status, so the voice goes
// on by the clock. Without a context the names are just forgotten. The buffer is marked stale so
// that a later source gets the data again.
void FreeSource(Voice& v)
{
    StopSource(v);
    if (oal_HasContext()) {
        if (v.source) alDeleteSources(1, &v.source);
        if (v.buffer) alDeleteBuffers(1, &v.buffer);
        if (v.directFilter) alDeleteFilters(1, &v.directFilter);
        if (v.sendFilter) alDeleteFilters(1, &v.sendFilter);
        alGetError();
    }
    v.source = v.buffer = v.directFilter = v.sendFilter = 0;
    v.bufferStale = 1;
}

// Must free before assigning, since the fresh Voice has no names and the old ones would be lost.
// The new voice reports SMP_DONE until it is given data.
void ResetVoice(Voice& v, int is3D)
{
    FreeSource(v);
    v = Voice{};
    v.used = 1;
    v.is3D = is3D;
}

// Replaces the sound with a copy and leaves the voice stopped at its start. Loop count, volume and
// pan are kept. The upload to OpenAL waits for Resume.
void SetData(Voice& v, const void* data, U32 bytes, int channels, int bits, U32 rate)
{
    StopSource(v);
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    v.channels = channels;
    v.bits = bits;
    // A rate of 0 keeps both rates. Any other rate also resets the playback rate, so a caller
    // wanting a different one must set it after the data.
    if (rate) v.rate = rate, v.playbackRate = S32(rate);
    U32 frame = FrameBytes(v);
    // Drops a partial frame at the end: with 4-byte frames 1003 bytes become 1000.
    bytes -= bytes % frame;
    if (p)
        v.pcm.assign(p, p + bytes);
    else
        v.pcm.clear();
    v.position = 0;
    v.carry = 0;
    v.status = SMP_STOPPED;
    v.bufferStale = 1;
}

// Limits the position to the data and rounds it down to a whole frame: with 4-byte frames 1002
// becomes 1000. A voice that is not playing keeps it for Resume, which sets the source's offset
// itself.
void SetPosition(Voice& v, U32 position)
{
    U32 frame = FrameBytes(v);
    if (position > v.pcm.size()) position = U32(v.pcm.size());
    v.position = position - position % frame;
    v.carry = 0;
    if (v.source && oal_HasContext() && v.status == SMP_PLAYING) {
        alSourcei(v.source, AL_BYTE_OFFSET, ALint(v.position));
        alGetError();
    }
}

// Starts a voice from its current position; one already playing is left alone and does not start
// over.
void Resume(Voice& v)
{
    if (v.status == SMP_PLAYING) return;
    if (v.pcm.empty()) {   // nothing to play: at its end at once
        v.status = SMP_DONE;
        return;
    }
    if (v.position >= v.pcm.size()) v.position = 0;
    // Every start from rest gets the full number of plays again, even when it begins in the middle
    // of the data.
    if (v.status == SMP_DONE || v.status == SMP_STOPPED) v.loopsLeft = v.loopCount;
    // Set before the source is tried, so the voice plays by the clock even when EnsureSource
    // fails.
    v.status = SMP_PLAYING;
    v.carry = 0;
    if (!EnsureSource(v)) return;
    Apply(v);
    // Has to follow EnsureSource, which may have attached a new buffer; the offset applies to the
    // buffer then in place.
    alSourcei(v.source, AL_BYTE_OFFSET, ALint(v.position));
    alGetError();
    // The source begins to sound at the next Sync, which runs in most of the calls below.
    if (gLib.startCount < MAX_STARTS)
        gLib.starts[gLib.startCount++] = v.source;
    else
        alSourcePlay(v.source);
}

// Stops without moving the position, so a later Resume goes on from there, unless the position is
// at the end.
void End(Voice& v)
{
    if (!v.used) return;
    StopSource(v);
    v.status = SMP_DONE;
    v.carry = 0;
}

// Accepts only addresses within the pool whose slot is in use. A handle kept after its release
// would name whichever sample gets the slot next.
bool ValidSample(HSAMPLE s) { return s && s >= gLib.samples && s < gLib.samples + MAX_SAMPLES && s->v.used; }
bool Valid3D(H3DSAMPLE o)
{
    // The listener is excluded, so the sample calls cannot give it data or a source; ValidObject
    // admits both kinds.
    return o && o >= gLib.objects && o < gLib.objects + MAX_3D_OBJECTS && o->v.used && !o->listener;
}
bool ValidObject(H3DPOBJECT o) { return o && o >= gLib.objects && o < gLib.objects + MAX_3D_OBJECTS && o->v.used; }
// Turns a provider number into its row, or -1: 1 gives row 0, while 0 and numbers above
// PROVIDER_COUNT are refused.
int ProviderIndex(HPROVIDER p) { return p >= 1 && p <= HPROVIDER(PROVIDER_COUNT) ? int(p) - 1 : -1; }

// There is at most one, because AIL_open_3D_listener refuses while this finds one.
Mss3DObject* Listener()
{
    for (Mss3DObject& o : gLib.objects)
        if (o.v.used && o.listener) return &o;
    return nullptr;
}

// Passes on place and movement only. The orientation is not stored in the voice;
// AIL_set_3D_orientation sends it straight to OpenAL.
void ApplyListener(Mss3DObject* l)
{
    if (!l || !Audible()) return;
    const float* p = l->v.pos;
    alListener3f(AL_POSITION, p[0], p[1], -p[2]);
    alListener3f(AL_VELOCITY, l->v.vel[0] * 1000.0f, l->v.vel[1] * 1000.0f, -l->v.vel[2] * 1000.0f);
    alGetError();
}

void FreeReverb()
{
    if (oal_HasContext()) {
        if (gLib.slot) alDeleteAuxiliaryEffectSlots(1, &gLib.slot);
        if (gLib.effect) alDeleteEffects(1, &gLib.effect);
        alGetError();
    }
    gLib.slot = gLib.effect = 0;
}

// Builds the reverb on first need and loads the current room into it. It does nothing until there
// is an output with EFX and an open EAX provider, so the setters may call it at any time.
void LoadRoom()
{
    if (!Audible() || !oal_HasEfx() || !EaxOpen()) return;
    if (!gLib.effect) {
        alGenEffects(1, &gLib.effect);
        alGenAuxiliaryEffectSlots(1, &gLib.slot);
        if (alGetError() != AL_NO_ERROR) {
            FreeReverb();
            return;
        }
    }
    const EFXEAXREVERBPROPERTIES& r = kRooms[gLib.room];
    // A decay time set by the caller overrides that of every room chosen later, not only the
    // current one.
    float decay = gLib.decayTime > 0 ? gLib.decayTime : r.flDecayTime;
    alEffecti(gLib.effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    if (alGetError() == AL_NO_ERROR) {
        alEffectf(gLib.effect, AL_EAXREVERB_DENSITY, r.flDensity);
        alEffectf(gLib.effect, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
        alEffectf(gLib.effect, AL_EAXREVERB_GAIN, r.flGain);
        alEffectf(gLib.effect, AL_EAXREVERB_GAINHF, r.flGainHF);
        alEffectf(gLib.effect, AL_EAXREVERB_GAINLF, r.flGainLF);
        alEffectf(gLib.effect, AL_EAXREVERB_DECAY_TIME, decay);
        alEffectf(gLib.effect, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
        alEffectf(gLib.effect, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
        alEffectf(gLib.effect, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
        alEffectf(gLib.effect, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
        alEffectf(gLib.effect, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
        alEffectf(gLib.effect, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
        alEffectf(gLib.effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
        alEffectf(gLib.effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
        alEffecti(gLib.effect, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
    } else {
        // Where the EAX reverb type is refused, the standard reverb takes the subset of values it
        // knows.
        alEffecti(gLib.effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        alEffectf(gLib.effect, AL_REVERB_DENSITY, r.flDensity);
        alEffectf(gLib.effect, AL_REVERB_DIFFUSION, r.flDiffusion);
        alEffectf(gLib.effect, AL_REVERB_GAIN, r.flGain);
        alEffectf(gLib.effect, AL_REVERB_GAINHF, r.flGainHF);
        alEffectf(gLib.effect, AL_REVERB_DECAY_TIME, decay > 20.0f ? 20.0f : decay);
        alEffectf(gLib.effect, AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
        alEffectf(gLib.effect, AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
        alEffectf(gLib.effect, AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
    }
    // The slot copies the effect's values when it is attached, so changed values are heard only
    // after this call.
    alAuxiliaryEffectSloti(gLib.slot, AL_EFFECTSLOT_EFFECT, ALint(gLib.effect));
    alGetError();
    // Voices that already have a source need their send connected to the slot, which may only just
    // have been made.
    for (Mss3DObject& o : gLib.objects)
        if (o.v.used && !o.listener) Apply(o.v);
}

void ReleaseAllVoices()
{
    for (MssSample& s : gLib.samples)
        if (s.v.used) {
            FreeSource(s.v);
            s = MssSample{};
        }
    for (Mss3DObject& o : gLib.objects)
        if (o.v.used) {
            FreeSource(o.v);
            o = Mss3DObject{};
        }
}

MssSourceView View(const Voice& v)
{
    MssSourceView view = v.view;
    // Read afresh, because the source may have been made or freed since Apply filled the view.
    view.hasSource = v.source != 0;
    return view;
}

}   // namespace

// The returned text lives in one static buffer and holds only until the next call. Folders longer
// than 259 characters are cut.
char* AIL_set_redist_directory(const char* dir)
{
    static char previous[260];
    std::memcpy(previous, gLib.redist, sizeof previous);
    std::snprintf(gLib.redist, sizeof gLib.redist, "%s", dir ? dir : "");
    return previous;
}

S32 AIL_startup()
{
    gLib.started = 1;
    Sync();
    return 1;
}

void AIL_shutdown()
{
    if (!gLib.started) return;
    // Drivers go first, freeing their samples and OpenAL objects while the context is still held.
    // ReleaseAllVoices then clears the 3-D objects, which belong to providers and survive the
    // closing of a driver.
    for (MssDriver& d : gLib.drivers)
        if (d.used) AIL_waveOutClose(&d);
    ReleaseAllVoices();
    std::memset(gLib.providerOpen, 0, sizeof gLib.providerOpen);
    gLib.started = 0;
}

// Values are only stored and handed back; nothing else here reads them. Numbers from 64 on are
// ignored and give 0.
S32 AIL_set_preference(U32 number, S32 value)
{
    if (number >= 64) return 0;
    S32 previous = gLib.preferences[number];
    gLib.preferences[number] = value;
    return previous;
}

// Needs AIL_startup first and a free driver slot. Of the format only the PCM tag is checked, and
// *waveOut is set to null in every case.
S32 AIL_waveOutOpen(HDIGDRIVER* driver, LPHWAVEOUT waveOut, S32, LPWAVEFORMAT format)
{
    if (driver) *driver = nullptr;
    if (waveOut) *waveOut = nullptr;
    if (!driver || !gLib.started) return 1;
    if (format && format->wFormatTag != WAVE_FORMAT_PCM) return 1;
    MssDriver* d = nullptr;
    for (MssDriver& slot : gLib.drivers)
        if (!slot.used) {
            d = &slot;
            break;
        }
    if (!d || gLib.noDeviceForTest) return 1;
    // A failed acquire is paired with a release as well, so each oal_Acquire here has its
    // oal_Release.
    if (!oal_Acquire()) {
        oal_Release();
        return 1;
    }
    // The model belongs to the context, so it is set at each open; the distances set in Apply rely
    // on it.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
    *d = MssDriver{ 1, nullptr };
    gLib.lastDriver = d;
    *driver = d;
    Sync();
    return 0;
}

// The order matters: the driver's samples are freed first, the slot is cleared before AnyDriver
// looks for others, and oal_Release comes last because the deletions need the context.
void AIL_waveOutClose(HDIGDRIVER driver)
{
    if (!driver || !driver->used) return;
    Sync();
    for (MssSample& s : gLib.samples)
        if (s.v.used && s.driver == driver) {
            FreeSource(s.v);
            s = MssSample{};
        }
    if (driver->directSound) driver->directSound->Release();
    *driver = MssDriver{};
    if (gLib.lastDriver == driver) gLib.lastDriver = nullptr;
    if (!AnyDriver()) {
        // 3-D handles stay allocated and only lose their sources. Those go before the reverb,
        // since a slot still fed by a source cannot be deleted.
        for (Mss3DObject& o : gLib.objects) FreeSource(o.v);
        FreeReverb();
    }
    oal_Release();
}

void AIL_get_DirectSound_info(HSAMPLE sample, IDirectSound** directSound, IDirectSoundBuffer** buffer)
{
    if (buffer) *buffer = nullptr;
    if (!directSound) return;
    *directSound = nullptr;
    HDIGDRIVER d = ValidSample(sample) ? sample->driver : gLib.lastDriver;
    if (!d || !d->used) return;
    // Created once for each driver and then reused. No reference is added for the caller, so the
    // pointer is borrowed and ends with the driver.
    if (!d->directSound) {
        void* object = nullptr;
        if (com_CreateDirectSound(IID_IDirectSound, &object) != S_OK) return;
        IDirectSound* ds = static_cast<IDirectSound*>(object);
        // A half-prepared object is released and not kept, so the next call tries again.
        if (ds->Initialize(nullptr) != DS_OK || ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY) != DS_OK) {
            ds->Release();
            return;
        }
        d->directSound = ds;
    }
    *directSound = d->directSound;
}

// Takes the lowest free slot, or gives null when all 64 are in use.
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver)
{
    if (!driver || !driver->used) return nullptr;
    Sync();
    for (MssSample& s : gLib.samples)
        if (!s.v.used) {
            ResetVoice(s.v, 0);
            s.driver = driver;
            return &s;
        }
    return nullptr;
}

void AIL_release_sample_handle(HSAMPLE sample)
{
    if (!ValidSample(sample)) return;
    Sync();
    FreeSource(sample->v);
    *sample = MssSample{};
}

// Puts every setting and the data back to the defaults but keeps the OpenAL objects, so a reused
// handle need not make them again. Voice{} also marks the buffer stale, so the old sound is
// replaced before the next start.
void AIL_init_sample(HSAMPLE sample)
{
    if (!ValidSample(sample)) return;
    Sync();
    HDIGDRIVER driver = sample->driver;
    StopSource(sample->v);
    ALuint source = sample->v.source, filter1 = sample->v.directFilter, filter2 = sample->v.sendFilter;
    ALuint buffer = sample->v.buffer;
    sample->v = Voice{};
    sample->v.used = 1;
    sample->v.source = source;
    sample->v.buffer = buffer;
    sample->v.directFilter = filter1;
    sample->v.sendFilter = filter2;
    sample->v.status = SMP_STOPPED;
    sample->driver = driver;
}

// Bit 0 of the format means 16 bits and bit 1 means stereo, so 3 is 16-bit stereo. This drops any
// data, so it must come before AIL_set_sample_address, which reads the layout set here.
void AIL_set_sample_type(HSAMPLE sample, S32 format, U32)
{
    if (!ValidSample(sample)) return;
    Sync();
    Voice& v = sample->v;
    v.channels = (format & 2) ? 2 : 1;
    v.bits = (format & 1) ? 16 : 8;
    SetData(v, nullptr, 0, v.channels, v.bits, 0);
}

void AIL_set_sample_address(HSAMPLE sample, const void* data, U32 bytes)
{
    if (!ValidSample(sample)) return;
    Sync();
    Voice& v = sample->v;
    SetData(v, data, data ? bytes : 0, v.channels, v.bits, 0);
}

void mss_SetImageBytes(const void* image, U32 bytes)
{
    if (!image) return;
    ImageBytes* slot = nullptr;
    for (ImageBytes& i : gImages)
        if (i.image == image) slot = &i;
    // A free slot is taken only if the address has no entry yet, which keeps one entry for each
    // address. With the table full, entries are replaced in turn, and an image that lost its entry
    // is refused by AIL_set_sample_file.
    for (ImageBytes& i : gImages)
        if (!slot && !i.image) slot = &i;
    if (!slot) {
        slot = &gImages[gNextImage];
        gNextImage = (gNextImage + 1) % MAX_IMAGES;
    }
    *slot = bytes ? ImageBytes{ image, bytes } : ImageBytes{};
}

S32 AIL_set_sample_file(HSAMPLE sample, const void* image, S32)
{
    if (!ValidSample(sample)) return 0;
    Sync();
    WavSound wav;
    Voice& v = sample->v;
    U32 bytes = 0;   // an image nobody told the length of is not read
    for (const ImageBytes& i : gImages)
        if (image && i.image == image) bytes = i.bytes;
    if (!image || !wav_Decode(image, bytes, &wav)) {
        // After a failure the sample holds no data, not the previous sound, so a resume ends at
        // once.
        SetData(v, nullptr, 0, v.channels, v.bits, 0);
        return 0;
    }
    SetData(v, wav.pcm.data(), U32(wav.pcm.size()), wav.channels, wav.bits, wav.rate);
    return 1;
}

void AIL_set_sample_loop_count(HSAMPLE sample, S32 count)
{
    if (!ValidSample(sample)) return;
    Sync();
    // A negative count plays once. Set during play, the count starts anew with the current pass as
    // the first.
    sample->v.loopCount = count < 0 ? 1 : count;
    sample->v.loopsLeft = sample->v.loopCount;
    Apply(sample->v);
}

void AIL_set_sample_playback_rate(HSAMPLE sample, S32 rate)
{
    if (!ValidSample(sample)) return;
    // Synced before the change, so the time already gone by is counted at the old rate.
    Sync();
    sample->v.playbackRate = rate > 0 ? rate : 1;
    Apply(sample->v);
}

void AIL_set_sample_volume(HSAMPLE sample, S32 volume)
{
    if (!ValidSample(sample)) return;
    Sync();
    sample->v.volume = volume < 0 ? 0 : (volume > 127 ? 127 : volume);
    Apply(sample->v);
}

void AIL_set_sample_pan(HSAMPLE sample, S32 pan)
{
    if (!ValidSample(sample)) return;
    Sync();
    sample->v.pan = pan < 0 ? 0 : (pan > 127 ? 127 : pan);
    Apply(sample->v);
}

void AIL_set_sample_position(HSAMPLE sample, U32 position)
{
    if (!ValidSample(sample)) return;
    Sync();
    SetPosition(sample->v, position);
}

// After a natural end this is the full data length, not 0.
U32 AIL_sample_position(HSAMPLE sample)
{
    if (!ValidSample(sample)) return 0;
    Sync();
    return sample->v.position;
}

U32 AIL_sample_status(HSAMPLE sample)
{
    if (!ValidSample(sample)) return SMP_FREE;
    // A voice reaches its end only inside a Sync, so this is what lets a caller polling the status
    // see SMP_DONE.
    Sync();
    return sample->v.status;
}

void AIL_resume_sample(HSAMPLE sample)
{
    if (!ValidSample(sample)) return;
    Sync();
    Resume(sample->v);
}

void AIL_end_sample(HSAMPLE sample)
{
    if (!ValidSample(sample)) return;
    Sync();
    End(sample->v);
}

// *next is the row to look at next. With EFX the calls hand out 1, 2, 3 and then return 0; without
// it the third call skips the EAX row and returns 0. The name points to constant text and must not
// be written to.
S32 AIL_enumerate_3D_providers(HPROENUM* next, HPROVIDER* provider, char** name)
{
    if (!next) return 0;
    for (U32 i = *next; i < U32(PROVIDER_COUNT); i++) {
        if (kProviders[i].eax && !oal_HasEfx()) continue;
        *next = i + 1;
        if (provider) *provider = HPROVIDER(i + 1);
        if (name) *name = const_cast<char*>(kProviders[i].name);
        return 1;
    }
    *next = U32(PROVIDER_COUNT);
    return 0;
}

M3DRESULT AIL_open_3D_provider(HPROVIDER provider)
{
    int i = ProviderIndex(provider);
    if (i < 0 || !gLib.started) return M3D_NOTFOUND;
    if (gLib.providerOpen[i]) return M3D_ALREADYOPEN;
    // A driver must be open first, so the order is AIL_startup, AIL_waveOutOpen, the provider,
    // then the listener and 3-D samples.
    if (!AnyDriver() || (kProviders[i].eax && !oal_HasEfx())) return M3D_INTERNALERR;
    Sync();
    gLib.providerOpen[i] = 1;
    // HRTF is one setting for the whole output, so with several providers open the last one opened
    // decides.
    oal_SetHrtf(kProviders[i].hrtf);
    if (kProviders[i].eax) LoadRoom();
    return M3D_NOERR;
}

void AIL_close_3D_provider(HPROVIDER provider)
{
    int i = ProviderIndex(provider);
    if (i < 0 || !gLib.providerOpen[i]) return;
    Sync();
    // Ends every handle of this provider, the listener included; callers must not use them
    // afterwards.
    for (Mss3DObject& o : gLib.objects)
        if (o.v.used && o.provider == provider) {
            FreeSource(o.v);
            o = Mss3DObject{};
        }
    gLib.providerOpen[i] = 0;
    if (kProviders[i].eax) FreeReverb();
    if (kProviders[i].hrtf) oal_SetHrtf(0);
}

// Has no effect: headphone rendering follows the provider's hrtf mark when the provider is opened.
void AIL_set_3D_speaker_type(HPROVIDER, S32) {}

S32 AIL_set_3D_provider_preference(HPROVIDER provider, const char* name, const void* value)
{
    int i = ProviderIndex(provider);
    if (i < 0 || !gLib.providerOpen[i] || !kProviders[i].eax || !name || !value) return 0;
    if (std::strcmp(name, "EAX decay time") != 0) return 0;
    float decay;
    // Copied bytewise because the untyped pointer need not be aligned for a float.
    std::memcpy(&decay, value, sizeof decay);
    // Held to 0.1 to 20 seconds, the range the reverb effects accept: 30 becomes 20.
    gLib.decayTime = decay < 0.1f ? 0.1f : (decay > 20.0f ? 20.0f : decay);
    LoadRoom();
    return 1;
}

void AIL_set_3D_room_type(HPROVIDER provider, S32 roomType)
{
    int i = ProviderIndex(provider);
    if (i < 0 || !gLib.providerOpen[i] || !kProviders[i].eax) return;
    // An unknown room falls back to 0, the generic one.
    gLib.room = roomType < 0 || roomType >= ROOM_COUNT ? 0 : roomType;
    LoadRoom();
}

// Takes a slot from the pool of the 3-D samples, so an open listener leaves 63 for them. It starts
// at the origin, at rest.
H3DPOBJECT AIL_open_3D_listener(HPROVIDER provider)
{
    int i = ProviderIndex(provider);
    if (i < 0 || !gLib.providerOpen[i] || Listener()) return nullptr;
    for (Mss3DObject& o : gLib.objects)
        if (!o.v.used) {
            ResetVoice(o.v, 1);
            o.listener = 1;
            o.provider = provider;
            ApplyListener(&o);
            return &o;
        }
    return nullptr;
}

void AIL_close_3D_listener(H3DPOBJECT listener)
{
    if (!ValidObject(listener) || !listener->listener) return;
    *listener = Mss3DObject{};
}

void AIL_set_3D_position(H3DPOBJECT object, F32 x, F32 y, F32 z)
{
    if (!ValidObject(object)) return;
    Sync();
    object->v.pos[0] = x, object->v.pos[1] = y, object->v.pos[2] = z;
    if (object->listener)
        ApplyListener(object);
    else
        Apply(object->v);
}

// Nothing is remembered, so a call made without an audible output is lost and has to be repeated
// later.
void AIL_set_3D_orientation(H3DPOBJECT object, F32 faceX, F32 faceY, F32 faceZ, F32 upX, F32 upY, F32 upZ)
{
    if (!ValidObject(object) || !object->listener || !Audible()) return;
    const float orientation[6] = { faceX, faceY, -faceZ, upX, upY, -upZ };
    alListenerfv(AL_ORIENTATION, orientation);
    alGetError();
}

void AIL_set_3D_velocity_vector(H3DPOBJECT object, F32 dx, F32 dy, F32 dz)
{
    if (!ValidObject(object)) return;
    object->v.vel[0] = dx, object->v.vel[1] = dy, object->v.vel[2] = dz;
    if (object->listener)
        ApplyListener(object);
    else
        Apply(object->v);
}

H3DSAMPLE AIL_allocate_3D_sample_handle(HPROVIDER provider)
{
    int i = ProviderIndex(provider);
    if (i < 0 || !gLib.providerOpen[i]) return nullptr;
    Sync();
    for (Mss3DObject& o : gLib.objects)
        if (!o.v.used) {
            ResetVoice(o.v, 1);
            o.listener = 0;
            o.provider = provider;
            return &o;
        }
    return nullptr;
}

void AIL_release_3D_sample_handle(H3DSAMPLE sample)
{
    if (!Valid3D(sample)) return;
    Sync();
    FreeSource(sample->v);
    *sample = Mss3DObject{};
}

S32 AIL_set_3D_sample_info(H3DSAMPLE sample, const AILSOUNDINFO* info)
{
    if (!Valid3D(sample)) return 0;
    Sync();
    Voice& v = sample->v;
    // Reset even when the info is refused, so the loop count must be set after the data.
    v.loopCount = v.loopsLeft = 1;
    if (!info || info->format != DIG_F_PCM || (info->bits != 8 && info->bits != 16) || info->channels < 1 ||
        info->channels > 2 || !info->rate) {
        SetData(v, nullptr, 0, v.channels, v.bits, 0);
        return 0;
    }
    SetData(v, info->data_ptr, info->data_ptr ? info->data_len : 0, info->channels, info->bits, info->rate);
    return 1;
}

void AIL_set_3D_sample_loop_count(H3DSAMPLE sample, U32 count)
{
    if (!Valid3D(sample)) return;
    // Counts that would turn negative as S32 play once, as in the 2-D call.
    sample->v.loopCount = sample->v.loopsLeft = S32(count > 0x7FFFFFFF ? 1 : count);
    Apply(sample->v);
}

void AIL_set_3D_sample_volume(H3DSAMPLE sample, S32 volume)
{
    if (!Valid3D(sample)) return;
    sample->v.volume = volume < 0 ? 0 : (volume > 127 ? 127 : volume);
    Apply(sample->v);
}

void AIL_set_3D_sample_playback_rate(H3DSAMPLE sample, S32 rate)
{
    if (!Valid3D(sample)) return;
    Sync();
    sample->v.playbackRate = rate > 0 ? rate : 1;
    Apply(sample->v);
}

// The maximum comes first. Both are stored as given; Apply corrects a minimum of zero or less and
// a maximum below the minimum.
void AIL_set_3D_sample_distances(H3DSAMPLE sample, F32 maximum, F32 minimum)
{
    if (!Valid3D(sample)) return;
    sample->v.maxDistance = maximum;
    sample->v.minDistance = minimum;
    Apply(sample->v);
}

static float Unit(F32 value) { return value < 0 ? 0.0f : (value > 1 ? 1.0f : value); }

void AIL_set_3D_sample_occlusion(H3DSAMPLE sample, F32 occlusion)
{
    if (!Valid3D(sample)) return;
    sample->v.occlusion = Unit(occlusion);
    Apply(sample->v);
}

void AIL_set_3D_sample_obstruction(H3DSAMPLE sample, F32 obstruction)
{
    if (!Valid3D(sample)) return;
    sample->v.obstruction = Unit(obstruction);
    Apply(sample->v);
}

void AIL_set_3D_sample_effects_level(H3DSAMPLE sample, F32 level)
{
    if (!Valid3D(sample)) return;
    sample->v.effects = Unit(level);
    Apply(sample->v);
}

void AIL_resume_3D_sample(H3DSAMPLE sample)
{
    if (!Valid3D(sample)) return;
    Sync();
    Resume(sample->v);
}

void AIL_end_3D_sample(H3DSAMPLE sample)
{
    if (!Valid3D(sample)) return;
    Sync();
    End(sample->v);
}

U32 AIL_3D_sample_status(H3DSAMPLE sample)
{
    if (!Valid3D(sample)) return SMP_FREE;
    Sync();
    return sample->v.status;
}

// The flag stays until it is set to 0 again, so every open in between fails.
void mss_SetNoDeviceForTest(int on) { gLib.noDeviceForTest = on; }

MssSourceView mss_ViewSample(HSAMPLE sample) { return ValidSample(sample) ? View(sample->v) : MssSourceView{}; }

MssSourceView mss_View3DSample(H3DSAMPLE sample) { return Valid3D(sample) ? View(sample->v) : MssSourceView{}; }

HSAMPLE mss_SampleForTest(int index)
{
    return index >= 0 && index < MAX_SAMPLES && gLib.samples[index].v.used ? &gLib.samples[index] : nullptr;
}

void mss_CountHandles(int* samples, int* samples3D)
{
    int n = 0, n3 = 0;
    for (const MssSample& x : gLib.samples) n += x.v.used;
    // The listener shares the pool but is not counted as a sample.
    for (const Mss3DObject& o : gLib.objects) n3 += o.v.used && !o.listener;
    if (samples) *samples = n;
    if (samples3D) *samples3D = n3;
}
