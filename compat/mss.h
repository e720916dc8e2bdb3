// compat/mss.h — our stand-in for the sound library's AIL_ calls, over OpenAL Soft: one digital
// output, 2-D sample handles, 3-D providers with a listener and 3-D sample handles. Play positions
// follow the sound clock of compat/openal.h, so voices advance (and end) also without a device.
#pragma once

#include <cstdint>

#include "compat/win32.h"

struct IDirectSound;
struct IDirectSoundBuffer;

using S32 = std::int32_t;
using U32 = std::uint32_t;
using F32 = float;

struct MssDriver;
struct MssSample;
struct Mss3DObject;   // a listener or a 3-D sample
using HDIGDRIVER = MssDriver*;
using HSAMPLE = MssSample*;
using H3DPOBJECT = Mss3DObject*;
using H3DSAMPLE = Mss3DObject*;
using HPROVIDER = U32;
using HPROENUM = U32;
using M3DRESULT = S32;

constexpr HPROENUM HPROENUM_FIRST = 0;
constexpr M3DRESULT M3D_NOERR = 0;
constexpr M3DRESULT M3D_NOTFOUND = 2;
constexpr M3DRESULT M3D_ALREADYOPEN = 3;
constexpr M3DRESULT M3D_INTERNALERR = 5;

// Preferences.
constexpr U32 DIG_USE_WAVEOUT = 15;

// Sample formats (AIL_set_sample_type) and status.
constexpr S32 DIG_F_MONO_8 = 0;
constexpr S32 DIG_F_MONO_16 = 1;
constexpr S32 DIG_F_STEREO_8 = 2;
constexpr S32 DIG_F_STEREO_16 = 3;
constexpr U32 SMP_FREE = 0x1;
constexpr U32 SMP_DONE = 0x2;   // only after the end or an end call
constexpr U32 SMP_PLAYING = 0x4;
constexpr U32 SMP_STOPPED = 0x8;   // prepared, not started

// 3-D speaker types.
constexpr S32 AIL_3D_2_SPEAKER = 0;
constexpr S32 AIL_3D_HEADPHONE = 1;

// 3-D sample data (AIL_set_3D_sample_info).
constexpr S32 DIG_F_PCM = 1;
struct AILSOUNDINFO {
    S32 format;   // DIG_F_PCM
    const void* data_ptr;
    U32 data_len;   // bytes
    U32 rate;
    S32 bits;   // 8 or 16
    S32 channels;
};

// The output format of AIL_waveOutOpen (a PCMWAVEFORMAT passed as its WAVEFORMAT).
struct WAVEFORMAT {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
};
struct PCMWAVEFORMAT {
    WAVEFORMAT wf;
    WORD wBitsPerSample;
};
using LPWAVEFORMAT = WAVEFORMAT*;
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using LPHWAVEOUT = HWAVEOUT*;

// ---- start-up and output ----
char* AIL_set_redist_directory(const char* dir);   // the previous folder
S32 AIL_startup();
void AIL_shutdown();
S32 AIL_set_preference(U32 number, S32 value);   // the previous value
// 0 and *driver on success; non-zero (and no driver) when no output device opens.
S32 AIL_waveOutOpen(HDIGDRIVER* driver, LPHWAVEOUT waveOut, S32 deviceId, LPWAVEFORMAT format);
void AIL_waveOutClose(HDIGDRIVER driver);
// The DirectSound object behind the output of the sample's driver (of the last opened driver
// for a null sample); no secondary buffer is handed out.
void AIL_get_DirectSound_info(HSAMPLE sample, IDirectSound** directSound, IDirectSoundBuffer** buffer);

// ---- 2-D samples ----
HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_release_sample_handle(HSAMPLE sample);
void AIL_init_sample(HSAMPLE sample);
void AIL_set_sample_type(HSAMPLE sample, S32 format, U32 flags);
void AIL_set_sample_address(HSAMPLE sample, const void* data, U32 bytes);   // copied
// A WAV image in memory (PCM 8 or 16 bit, mono or stereo, IMA ADPCM), decoded into a copy;
// 1 on success, 0 for an image it cannot read. Where the real library trusts the image's RIFF
// size, this one reads no further than the bytes last told for that address (mss_SetImageBytes),
// and refuses an image it was not told of.
S32 AIL_set_sample_file(HSAMPLE sample, const void* image, S32 block);
// Ours, not the library's: the image at `image` holds `bytes` bytes (the file or clip the caller
// read into it). Told again for the same address, the newer length counts; 0 forgets the image
// (its buffer is freed).
void mss_SetImageBytes(const void* image, U32 bytes);
void AIL_set_sample_loop_count(HSAMPLE sample, S32 count);   // 0 endless, n plays n times
void AIL_set_sample_playback_rate(HSAMPLE sample, S32 rate);
void AIL_set_sample_volume(HSAMPLE sample, S32 volume);       // 0..127
void AIL_set_sample_pan(HSAMPLE sample, S32 pan);             // 0 left, 64 centre, 127 right
void AIL_set_sample_position(HSAMPLE sample, U32 position);   // in decoded PCM bytes
U32 AIL_sample_position(HSAMPLE sample);
U32 AIL_sample_status(HSAMPLE sample);
void AIL_resume_sample(HSAMPLE sample);
void AIL_end_sample(HSAMPLE sample);

// ---- 3-D providers and the listener ----
// From *next = HPROENUM_FIRST: 1 while it hands out another provider and its name, then 0.
S32 AIL_enumerate_3D_providers(HPROENUM* next, HPROVIDER* provider, char** name);
M3DRESULT AIL_open_3D_provider(HPROVIDER provider);
void AIL_close_3D_provider(HPROVIDER provider);
void AIL_set_3D_speaker_type(HPROVIDER provider, S32 type);
// "EAX decay time" (a F32) on an EAX provider; 1 when taken.
S32 AIL_set_3D_provider_preference(HPROVIDER provider, const char* name, const void* value);
void AIL_set_3D_room_type(HPROVIDER provider, S32 roomType);   // EAX environment 0..25
H3DPOBJECT AIL_open_3D_listener(HPROVIDER provider);
void AIL_close_3D_listener(H3DPOBJECT listener);
// Positions and directions in the sound library's left-handed frame.
void AIL_set_3D_position(H3DPOBJECT object, F32 x, F32 y, F32 z);
void AIL_set_3D_orientation(H3DPOBJECT object, F32 faceX, F32 faceY, F32 faceZ, F32 upX, F32 upY, F32 upZ);
void AIL_set_3D_velocity_vector(H3DPOBJECT object, F32 dx, F32 dy, F32 dz);   // units per millisecond

// ---- 3-D samples ----
H3DSAMPLE AIL_allocate_3D_sample_handle(HPROVIDER provider);
void AIL_release_3D_sample_handle(H3DSAMPLE sample);
S32 AIL_set_3D_sample_info(H3DSAMPLE sample, const AILSOUNDINFO* info);   // copied; 1 on success
void AIL_set_3D_sample_loop_count(H3DSAMPLE sample, U32 count);
void AIL_set_3D_sample_volume(H3DSAMPLE sample, S32 volume);   // 0..127
void AIL_set_3D_sample_playback_rate(H3DSAMPLE sample, S32 rate);
void AIL_set_3D_sample_distances(H3DSAMPLE sample, F32 maximum, F32 minimum);
void AIL_set_3D_sample_occlusion(H3DSAMPLE sample, F32 occlusion);       // 0..1
void AIL_set_3D_sample_obstruction(H3DSAMPLE sample, F32 obstruction);   // 0..1
void AIL_set_3D_sample_effects_level(H3DSAMPLE sample, F32 level);       // 0..1, reverb send
void AIL_resume_3D_sample(H3DSAMPLE sample);
void AIL_end_3D_sample(H3DSAMPLE sample);
U32 AIL_3D_sample_status(H3DSAMPLE sample);

// ---- tests (prefix mss_) ----
// The next AIL_waveOutOpen fails as if there were no sound card.
void mss_SetNoDeviceForTest(int on);
// What the stand-in last handed OpenAL for a sample: gain, pitch, the OpenAL position (z already
// negated for 3-D samples), 1 when a source exists.
struct MssSourceView {
    int hasSource;
    float gain, pitch;
    float position[3];
    float effectsSend;
};
MssSourceView mss_ViewSample(HSAMPLE sample);
// The sample handle in slot index of the pool (handles are taken from slot 0 on), or null.
HSAMPLE mss_SampleForTest(int index);
// How many 2-D and 3-D sample handles are allocated.
void mss_CountHandles(int* samples, int* samples3D);
MssSourceView mss_View3DSample(H3DSAMPLE sample);
