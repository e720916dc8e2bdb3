// audio/voice.cpp — the voice layer: the only caller of the sound library. 2-D and 3-D voices for
// the sound channels (channel i is 2-D voice i, or 3-D voice i - n2D), the listener, and two
// streams (music, speech) that play whole WAV images; voices prepared in a frame start together.
#include "audio/voice.h"

#include <cstdlib>
#include <cstring>

#include "audio/sound.h"
#include "compat/file.h"
#include "compat/mss.h"
#include "shell/frame.h"
#include "shell/settings.h"

// Turns sound-table entries and WAV images into Miles Sound System playback, with the driver,
// handles and queues held in sVoice. A Prepare call or snd_PlayStream loads a handle and queues it
// without starting it; snd_StartPendingVoices then resumes the whole queue and empties it. Streams
// also need snd_UpdateStreams at regular intervals, because it moves their fades and brings back a
// saved track when a temporary one ends. Until snd_OpenDriver succeeds the handle lookups give
// null, so the voice calls do nothing.
static const char kDefaultProvider[] = "DirectSound3D 7+ Software - Pan and Volume";

constexpr int MAX_2D_VOICES = 16;
constexpr int MAX_3D_VOICES = 32;
constexpr int PENDING_2D = 17;
constexpr int PENDING_3D = 32;

// One track of a stream, with enough to start it again where it was interrupted. Unless owned is
// set, data must come from malloc, because ReleaseState frees it.
struct SoundVoiceState {
    void* data;
    // Recorded when a temporary track interrupts this one; a new track starts with 0.
    u32 position;
    int owned;       // the caller's data (speech clips)
    int temporary;   // played once: a jingle or a speech clip
    int trackVolume;
};

// A single handle plays current, while saved keeps the one track that a temporary track
// interrupted. The two never share data, so each is released on its own.
struct StreamVoice {
    HSAMPLE handle;
    int volume;          // the music or speech volume
    int playingVolume;   // chosen when the stream starts
    // snd_UpdateStreams moves fade towards target; 4096 is full level.
    int fade, target;    // 0..4096
    SoundVoiceState current, saved;
};

// Everything tied to an open driver. snd_CloseDriver zeroes it as a whole, so a handle added here
// must be released there first.
static struct {
    int open;
    HDIGDRIVER driver;
    HPROVIDER provider;
    int providerOpen;
    H3DPOBJECT listener;
    int n2D, n3D;
    HSAMPLE voices2D[MAX_2D_VOICES];
    H3DSAMPLE voices3D[MAX_3D_VOICES];
    StreamVoice streams[2];
    HSAMPLE pending2D[PENDING_2D];
    int pending2DCount;
    H3DSAMPLE pending3D[PENDING_3D];
    int pending3DCount;
} sVoice;

// Kept outside sVoice, so the volume and the reverb factor survive closing and reopening the
// driver.
static int sMasterVolume = 127;
static float sReverbFactor;

// The pointer must lie inside gSoundChannels. Null becomes -1, which both lookups below reject.
static int ChannelIndex(SoundChannel* ch) { return ch ? int(ch - gSoundChannels) : -1; }

static HSAMPLE Voice2D(SoundChannel* ch)
{
    int i = ChannelIndex(ch);
    return sVoice.open && i >= 0 && i < sVoice.n2D ? sVoice.voices2D[i] : nullptr;
}

// Channels after the 2-D ones map to 3-D voices: with n2D = 8, channel 10 is 3-D voice 2, and
// channel 5 gives -3 and so null.
static H3DSAMPLE Voice3D(SoundChannel* ch)
{
    int i = ChannelIndex(ch) - sVoice.n2D;
    return sVoice.open && i >= 0 && i < sVoice.n3D ? sVoice.voices3D[i] : nullptr;
}

// Null is skipped, so a handle that could not be allocated never reaches the start loop.
static void Queue2D(HSAMPLE h)
{
    if (h && sVoice.pending2DCount < PENDING_2D) sVoice.pending2D[sVoice.pending2DCount++] = h;
}

static void Queue3D(H3DSAMPLE h)
{
    if (h && sVoice.pending3DCount < PENDING_3D) sVoice.pending3D[sVoice.pending3DCount++] = h;
}

// Closes the gap in place and keeps the order of the rest. Without it a stream stopped before the
// frame's start call would be resumed anyway, and a replaced one would be queued twice.
static void Unqueue(HSAMPLE h)
{
    int n = 0;
    for (int i = 0; i < sVoice.pending2DCount; i++)
        if (sVoice.pending2D[i] != h) sVoice.pending2D[n++] = sVoice.pending2D[i];
    sVoice.pending2DCount = n;
}

// Callers end the sample first, since the library may still be reading the image.
static void ReleaseState(SoundVoiceState& s)
{
    if (s.data && !s.owned) {
        // Clears the size that LoadFile recorded for this address before the memory is given back.
        mss_SetImageBytes(s.data, 0);
        std::free(s.data);
    }
    s = SoundVoiceState{};
}

// Also cleans up a half-finished snd_OpenDriver, which is why each handle is tested. Samples go
// before the listener, provider and driver they depend on.
void snd_CloseDriver()
{
    if (!sVoice.open) return;
    for (StreamVoice& st : sVoice.streams) {
        if (st.handle) {
            AIL_end_sample(st.handle);
            AIL_release_sample_handle(st.handle);
        }
        ReleaseState(st.current);
        ReleaseState(st.saved);
    }
    for (HSAMPLE h : sVoice.voices2D)
        if (h) {
            AIL_end_sample(h);
            AIL_release_sample_handle(h);
        }
    for (H3DSAMPLE h : sVoice.voices3D)
        if (h) {
            AIL_end_3D_sample(h);
            AIL_release_3D_sample_handle(h);
        }
    if (sVoice.listener) AIL_close_3D_listener(sVoice.listener);
    if (sVoice.providerOpen) AIL_close_3D_provider(sVoice.provider);
    if (sVoice.driver) AIL_waveOutClose(sVoice.driver);
    AIL_shutdown();
    // Clears open and both queues too, so no released handle can be resumed later.
    sVoice = {};
}

static int OpenProvider(int n3D)
{
    // The default is written into the settings themselves, so they name the provider that is
    // looked for.
    if (!gSettings.providerName[0])
        std::snprintf(gSettings.providerName, sizeof gSettings.providerName, "%s", kDefaultProvider);
    HPROENUM next = HPROENUM_FIRST;
    HPROVIDER provider = 0;
    char* name = nullptr;
    // A match leaves provider on the matching entry; without one it keeps what the last
    // enumeration call stored, and that is tried.
    for (int i = 0; i < 256 && AIL_enumerate_3D_providers(&next, &provider, &name); i++)
        if (name && std::strcmp(name, gSettings.providerName) == 0) break;
    if (AIL_open_3D_provider(provider) != M3D_NOERR) return 0;
    sVoice.provider = provider;
    sVoice.providerOpen = 1;
    AIL_set_3D_speaker_type(provider, AIL_3D_HEADPHONE);
    for (int i = 0; i < n3D; i++) sVoice.voices3D[i] = AIL_allocate_3D_sample_handle(provider);
    sVoice.listener = AIL_open_3D_listener(provider);
    return 1;
}

// Counts are clamped to the array sizes. If the device or the 3-D provider can't be opened,
// everything is closed again, 2-D voices and streams included; with n3D = 0 no provider is needed.
void snd_OpenDriver(int n2D, int n3D)
{
    n2D = n2D < 0 ? 0 : (n2D > MAX_2D_VOICES ? MAX_2D_VOICES : n2D);
    n3D = n3D < 0 ? 0 : (n3D > MAX_3D_VOICES ? MAX_3D_VOICES : n3D);
    if (sVoice.open) snd_CloseDriver();
    sVoice = {};
    AIL_set_redist_directory("MILES\\REDIST\\WIN32");
    AIL_startup();
    // Set before anything can fail, because snd_CloseDriver returns at once when open is 0 and
    // would then skip AIL_shutdown.
    sVoice.open = 1;
    AIL_set_preference(DIG_USE_WAVEOUT, 0);
    // 16-bit stereo PCM: a block is 2 * 2 = 4 bytes, and 44100 * 4 gives the 176400 bytes per
    // second.
    PCMWAVEFORMAT format = { { 1, 2, 44100, 176400, 4 }, 16 };
    if (AIL_waveOutOpen(&sVoice.driver, nullptr, -1, &format.wf) != 0) {
        sVoice.driver = nullptr;
        snd_CloseDriver();
        return;
    }
    sVoice.n2D = n2D;
    sVoice.n3D = n3D;
    for (StreamVoice& st : sVoice.streams) st.handle = AIL_allocate_sample_handle(sVoice.driver);
    for (int i = 0; i < n2D; i++) sVoice.voices2D[i] = AIL_allocate_sample_handle(sVoice.driver);
    if (n3D && !OpenProvider(n3D)) snd_CloseDriver();
}

IDirectSound* snd_GetDirectSound()
{
    if (!sVoice.open) return nullptr;
    IDirectSound* ds = nullptr;
    AIL_get_DirectSound_info(nullptr, &ds, nullptr);
    return ds;
}

void snd_SetRoomEffect()
{
    if (!sVoice.open || !(gSettings.soundFlags & sfl_EAX_ON)) return;
    AIL_set_3D_room_type(sVoice.provider, 6);
    float decay = 3.0f;
    AIL_set_3D_provider_preference(sVoice.provider, "EAX decay time", &decay);
}

// Level 127 gives factor 1. It is applied when snd_SetVoiceEffectsLevel is called, so voices set
// earlier keep their old level.
void snd_SetReverbLevel(int level) { sReverbFactor = float(level) / 127.0f; }

void snd_SetMasterVolume(int volume) { sMasterVolume = volume < 0 ? 0 : (volume > 127 ? 127 : volume); }

// Forgets the queued handles without starting them.
void snd_ResetPendingStarts() { sVoice.pending2DCount = sVoice.pending3DCount = 0; }

// 2048 world units make one library unit. Voice positions and minimum distances use the same
// divisor and must change together with this one.
void snd_SetListenerPosition(const i32 pos[3])
{
    if (!sVoice.open || !sVoice.listener) return;
    AIL_set_3D_position(sVoice.listener, float(pos[0]) / 2048, float(pos[1]) / 2048, float(pos[2]) / 2048);
}

// Components are fixed point with 4096 as 1.0.
void snd_SetListenerOrientation(const i32 face[3], const i32 up[3])
{
    if (!sVoice.open || !sVoice.listener) return;
    AIL_set_3D_orientation(sVoice.listener, float(face[0]) / 4096, float(face[1]) / 4096, float(face[2]) / 4096,
                           float(up[0]) / 4096, float(up[1]) / 4096, float(up[2]) / 4096);
}

// Returns the channel even when nothing was prepared, so the result doesn't tell success from
// failure.
SoundChannel* snd_Prepare3DVoice(SoundChannel* channel, int sound, const i32 pos[3])
{
    H3DSAMPLE h = Voice3D(channel);
    if (!h || !gSoundTable || sound < 0 || sound >= gSoundCount) return channel;
    const SoundEntry& s = gSoundTable[sound];
    AIL_end_3D_sample(h);
    // The length counts 16-bit mono samples, hence two bytes each.
    AILSOUNDINFO info = { DIG_F_PCM, gSoundSamples[sound], s.length * 2, s.rate, 16, 1 };
    AIL_set_3D_sample_info(h, &info);
    // In Miles a loop count of 0 repeats without end.
    if (s.loop) AIL_set_3D_sample_loop_count(h, 0);
    // Only the master volume is applied here; the sound's own volume has to follow through
    // snd_Set3DVoiceVolume.
    AIL_set_3D_sample_volume(h, sMasterVolume);
    // Handles are reused, so the effects of the previous sound are reset before this one is heard.
    AIL_set_3D_sample_obstruction(h, 0);
    AIL_set_3D_sample_occlusion(h, 0);
    AIL_set_3D_sample_effects_level(h, 0);
    AIL_set_3D_sample_distances(h, 1000.0f, float(s.minDistance) / 2048);
    AIL_set_3D_position(h, float(pos[0]) / 2048, float(pos[1]) / 2048, float(pos[2]) / 2048);
    AIL_set_3D_velocity_vector(h, 0, 0, 0);
    Queue3D(h);
    return channel;
}

void snd_Stop3DVoice(SoundChannel* channel)
{
    if (H3DSAMPLE h = Voice3D(channel)) AIL_end_3D_sample(h);
}

void snd_SetVoicePosition(SoundChannel* channel, const i32 pos[3])
{
    if (H3DSAMPLE h = Voice3D(channel))
        AIL_set_3D_position(h, float(pos[0]) / 2048, float(pos[1]) / 2048, float(pos[2]) / 2048);
}

// With this scale a component of 1638 comes out as about 1.0.
void snd_SetVoiceVelocity(SoundChannel* channel, const i32 vel[3])
{
    const float scale = 0.00061050063f;
    if (H3DSAMPLE h = Voice3D(channel))
        AIL_set_3D_velocity_vector(h, float(vel[0]) * scale, float(vel[1]) * scale, float(vel[2]) * scale);
}

void snd_SetVoiceOcclusion(SoundChannel* channel, int value)
{
    if (H3DSAMPLE h = Voice3D(channel)) AIL_set_3D_sample_occlusion(h, float(value) / 4096);
}

// With snd_SetReverbLevel(64) and level 64 the result is 64 * 0.504 / 127, about 0.25.
void snd_SetVoiceEffectsLevel(SoundChannel* channel, int level)
{
    if (H3DSAMPLE h = Voice3D(channel)) AIL_set_3D_sample_effects_level(h, float(level) * sReverbFactor / 127);
}

// Integer arithmetic that rounds down: master 100 and volume 64 give 6400 / 127 = 50.
void snd_Set3DVoiceVolume(SoundChannel* channel, int volume)
{
    if (H3DSAMPLE h = Voice3D(channel)) AIL_set_3D_sample_volume(h, sMasterVolume * volume / 127);
}

void snd_Set3DVoiceRate(SoundChannel* channel, int rate)
{
    if (H3DSAMPLE h = Voice3D(channel)) AIL_set_3D_sample_playback_rate(h, rate);
}

// The table holds unsigned distances; the cast keeps one above the int range from turning
// negative.
void snd_SetVoiceDistances(SoundChannel* channel, int minimum)
{
    if (H3DSAMPLE h = Voice3D(channel)) AIL_set_3D_sample_distances(h, 1000.0f, float(u32(minimum)) / 2048);
}

void snd_SetVoiceObstruction(SoundChannel* channel, int value)
{
    if (H3DSAMPLE h = Voice3D(channel)) AIL_set_3D_sample_obstruction(h, float(value) / 4096);
}

// Loads the channel's voice from the beginning of the sound and queues it; it stays silent until
// snd_StartPendingVoices.
SoundChannel* snd_Prepare2DVoice(SoundChannel* channel, int sound, int volume, int pan)
{
    HSAMPLE h = Voice2D(channel);
    if (!h || !gSoundTable || sound < 0 || sound >= gSoundCount) return channel;
    const SoundEntry& s = gSoundTable[sound];
    AIL_init_sample(h);
    AIL_set_sample_type(h, DIG_F_MONO_16, 0);
    AIL_set_sample_address(h, gSoundSamples[sound], s.length * 2);
    if (s.loop) AIL_set_sample_loop_count(h, 0);
    AIL_set_sample_playback_rate(h, s.rate);
    AIL_set_sample_volume(h, sMasterVolume * volume / 127);
    AIL_set_sample_pan(h, pan);
    AIL_set_sample_position(h, 0);
    Queue2D(h);
    return channel;
}

void snd_Stop2DVoice(SoundChannel* channel)
{
    if (HSAMPLE h = Voice2D(channel)) AIL_end_sample(h);
}

void snd_Set2DVoiceVolume(SoundChannel* channel, int volume)
{
    if (HSAMPLE h = Voice2D(channel)) AIL_set_sample_volume(h, sMasterVolume * volume / 127);
}

void snd_Set2DVoicePan(SoundChannel* channel, int pan)
{
    if (HSAMPLE h = Voice2D(channel)) AIL_set_sample_pan(h, pan);
}

void snd_Set2DVoiceRate(SoundChannel* channel, int rate)
{
    if (HSAMPLE h = Voice2D(channel)) AIL_set_sample_playback_rate(h, rate);
}

// Call it after the frame's Prepare calls. Resuming everything in one go keeps those sounds
// together, and emptying the queues stops the next call from resuming them again.
void snd_StartPendingVoices()
{
    if (!sVoice.open) return;
    for (int i = 0; i < sVoice.pending2DCount; i++) AIL_resume_sample(sVoice.pending2D[i]);
    for (int i = 0; i < sVoice.pending3DCount; i++) AIL_resume_3D_sample(sVoice.pending3D[i]);
    snd_ResetPendingStarts();
}

// ---- streams ----

static bool ValidStream(int stream) { return stream == STREAM_MUSIC || stream == STREAM_SPEECH; }

// Returns the whole file in malloc memory, or null with *result untouched when it is missing,
// empty, too large or read short.
static void* LoadFile(const char* file, int* result)
{
    struct _stat st;
    // The upper limit keeps four times the size within an int: 4 * 0x1FFFFFFF = 2147483644.
    if (_stat(file, &st) != 0 || st.st_size <= 0 || st.st_size > 0x1FFFFFFF) return nullptr;
    size_t size = size_t(st.st_size);
    void* data = std::malloc(size);
    if (!data) return nullptr;
    FILE* f = fopen(file, "rb");
    size_t got = f ? std::fread(data, 1, size, f) : 0;
    if (f) fclose(f);
    if (got != size) {
        std::free(data);
        return nullptr;
    }
    mss_SetImageBytes(data, u32(size));   // the image is read no further than the file
    *result = int(4 * size);
    return data;
}

// The base name (no folder, no extension) begins with 'J': a temporary stream; 'J' but not "JM":
// a jingle at the effects volume.
static void BaseName(const char* file, char* out, size_t size)
{
    const char* base = file ? file : "";
    for (const char* p = base; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    std::snprintf(out, size, "%s", base);
    // Only the last extension goes: "J1.A.WAV" becomes "J1.A".
    if (char* dot = std::strrchr(out, '.')) *dot = 0;
}

// "J01" is a jingle and "JM01" is not. For "J" alone, base[1] is the terminator, so it counts as a
// jingle.
static bool IsJingle(const char* base) { return base[0] == 'J' && base[1] != 'M'; }

// Initialising resets the handle, so the loop count and position are given again after the file.
// Volume and queuing are left to the caller.
static void StartState(StreamVoice& st, const SoundVoiceState& s, u32 position)
{
    AIL_init_sample(st.handle);
    AIL_set_sample_file(st.handle, s.data, 0);
    AIL_set_sample_loop_count(st.handle, s.temporary ? 1 : 0);
    AIL_set_sample_position(st.handle, position);
}

// Returns four times the file size for a loaded file, and 0 for the caller's data or a failure.
// The name matters even when data is given, because it decides whether the track is temporary.
int snd_PlayStream(void* data, const char* file, int trackVolume, int stream)
{
    if (!sVoice.open || !ValidStream(stream)) return 0;
    StreamVoice& st = sVoice.streams[stream];
    int result = 0;
    int owned = data != nullptr;
    if (!data && file) data = LoadFile(file, &result);
    // Nothing has been touched yet, so a failed load leaves the playing track alone.
    if (!data) return result;
    char base[260];
    BaseName(file, base, sizeof base);
    int temporary = base[0] == 'J' || stream == STREAM_SPEECH;
    if (st.current.data) {
        // Read before the sample is ended, as this is where the track will resume.
        u32 position = AIL_sample_position(st.handle);
        AIL_end_sample(st.handle);
        Unqueue(st.handle);
        if (!st.current.temporary && temporary) {
            ReleaseState(st.saved);
            // The data changes hands and must not be released here.
            st.saved = st.current;
            st.saved.position = position;
        } else if (st.current.temporary && temporary) {
            // The saved track stays: if jingle B interrupts music A and jingle C replaces B, A
            // still comes back after C.
            ReleaseState(st.current);
        } else {
            // An ordinary track replaces everything, so nothing older may return after it.
            ReleaseState(st.current);
            ReleaseState(st.saved);
        }
    } else {
        ReleaseState(st.saved);
    }
    st.current = { data, 0, owned, temporary, trackVolume };
    StartState(st, st.current, 0);
    st.playingVolume = IsJingle(base) ? sMasterVolume : st.volume;
    AIL_set_sample_volume(st.handle, 0);
    st.target = 4096;
    // Music fades in from silence. The others start one step below the target, because
    // snd_UpdateStreams skips a stream that is already there and the volume would stay at the 0
    // set above.
    st.fade = stream == STREAM_MUSIC && !IsJingle(base) ? 0 : 4095;
    Queue2D(st.handle);
    return result;
}

// Drops the saved track as well, so stopping a jingle doesn't bring the music back.
void snd_StopStream(int stream)
{
    if (!sVoice.open || !ValidStream(stream)) return;
    StreamVoice& st = sVoice.streams[stream];
    AIL_end_sample(st.handle);
    Unqueue(st.handle);
    ReleaseState(st.current);
    ReleaseState(st.saved);
}

// With volume 100, track volume 127 and fade 2048 the level is 50. An idle stream has track volume
// 0 and so gets 0.
static void SetStreamLevel(StreamVoice& st, int volume)
{
    AIL_set_sample_volume(st.handle, int(i64(volume) * st.current.trackVolume * st.fade / (127 * 4096)));
}

void snd_UpdateStreams()
{
    if (!sVoice.open) return;
    for (StreamVoice& st : sVoice.streams) {
        if (!st.current.data) continue;
        // Reached by tracks that play once; looping ones don't finish by themselves.
        if (AIL_sample_status(st.handle) == SMP_DONE) {
            AIL_end_sample(st.handle);
            ReleaseState(st.current);
            st.current = st.saved;
            // Ownership moved to current; clearing without releasing avoids freeing the same data
            // twice.
            st.saved = SoundVoiceState{};
            if (!st.current.data) continue;
            StartState(st, st.current, st.current.position);
            // The resumed track fades in from silence, and the code below sets its first level
            // before the queue is started.
            st.fade = 0;
            st.playingVolume = st.volume;
            st.target = 4096;
            Queue2D(st.handle);
        }
        // A gFrameStep of 4096 gives a step of 160, so a full fade takes 26 updates.
        int step = int(i64(gFrameStep) * 160 / 4096);
        if (st.fade == st.target) continue;
        if (st.fade < st.target)
            st.fade = st.fade + step > st.target ? st.target : st.fade + step;
        else
            st.fade = st.fade - step < st.target ? st.target : st.fade - step;
        SetStreamLevel(st, st.playingVolume);
    }
}

// Sets only the goal; snd_UpdateStreams does the fading. Volume 64 gives 2064 of 4096, and fading
// to 0 leaves the track playing silently.
void snd_FadeStream(int stream, int volume)
{
    if (!ValidStream(stream)) return;
    sVoice.streams[stream].target = volume * 4096 / 127;
}

int snd_GetStreamPosition(int stream)
{
    if (!sVoice.open || !ValidStream(stream)) return 0;
    return int(AIL_sample_position(sVoice.streams[stream].handle));
}

void snd_SetStreamPosition(int stream, int position)
{
    if (!sVoice.open || !ValidStream(stream)) return;
    AIL_set_sample_position(sVoice.streams[stream].handle, u32(position));
}

// Stores the clamped volume for tracks started or resumed later, and applies it to the handle at
// once at the present fade.
void snd_SetStreamVolume(int stream, int volume)
{
    if (!sVoice.open || !ValidStream(stream)) return;
    StreamVoice& st = sVoice.streams[stream];
    st.volume = volume < 0 ? 0 : (volume > 127 ? 127 : volume);
    SetStreamLevel(st, st.volume);
}
