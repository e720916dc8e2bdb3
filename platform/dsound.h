// platform/dsound.h — the platform's DirectSound sample bank and streams.
#pragma once

#include <cstdio>

#include "compat/dsound.h"
#include "platform/velum.h"

// One sample of a bank; the bank is an array ended by a record whose data pointer is null.
struct SampleRecord {
    u8 reserved[2];
    u8 looping;        // non-zero: loops when played
    u8 loaded;         // set by dx_LoadSampleBank, cleared by dx_FreeSampleBank
    const i16* data;   // signed 16-bit mono PCM
    u32 sampleCount;
    u16 rate;        // Hz, also the default playback frequency
    u8 volume;       // default 0..127
    u8 pan;          // default 0..127, 64 centre
    u8 priority;     // load order: higher first
    u8 voiceCount;   // 0 becomes 1, more than 4 becomes 4
    u8 reserved2[2];
    IDirectSoundBuffer* voices[4];   // voice 0 owns the data, 1 to 3 duplicate it
};

// voice << 16 | record index; voice 0xFFFF: nothing was started.
using SampleHandle = u32;
constexpr u32 DX_NO_VOICE = 0xFFFF;

struct AdpcmChannelState {
    i16 predictor;
    i8 index;
};
struct AdpcmState {
    AdpcmChannelState channel[2];
};

// Stream flags.
constexpr u32 dss_CLOSEFILE = 0x1;   // the file is closed with the stream
constexpr u32 dss_MEMORY = 0x2;      // the whole data is read at open and the file closed
constexpr u32 dss_VOLUMEB = 0x4;     // follows stream volume B instead of A
constexpr u32 dss_PAUSED = 0x8;      // stopped because its volume is silence; set at open

struct StreamRecord {
    u8 adpcm;      // the file had a fact chunk
    u8 volume;     // the stream's own volume 0..127
    u8 pan;        // 64 at open; nothing reads it
    u8 nextHalf;   // the half the next fill writes
    u32 flags;
    i32 appliedVolume;   // the class volume last applied
    FILE* file;
    u32 dataStart;
    u32 dataSize;
    u8* readBuffer;   // all data (memory streams) or one half's ADPCM bytes (file streams)
    u32 readSize;
    i32 remaining;   // data bytes not yet consumed in this pass
    IDirectSoundBuffer* buffer;
    u32 halfSize;
    AdpcmState decoder;
    u16 channels;   // of the "fmt " chunk
};

// The sound part's state (one instance, owned by it).
struct DxSound {
    IDirectSound* directSound;
    DSCAPS caps;
    IDirectSoundBuffer* primary;
    u32 outputRate;
    SampleRecord* bank;
    u32 locationFlag;   // DSBCAPS_LOCDEFER with hardware 3-D static buffers
    u32 preferredRate = 22050;
    int panScale = 2000;
    int panOffset = 1000;
    int sampleVolume = 127;
    int streamVolumeA = 127;
    int streamVolumeB = 127;
};

extern DxSound gDxSound;
extern i32 gVolumeTable[128];   // attenuation in 1/100 dB by volume 0..127

DxResult dx_InitSound(u32 flags, HINSTANCE instance, HWND window);
void dx_FreeSound();
IDirectSound* dx_GetDirectSound();
void dx_SetSampleRate(u32 hz);
void dx_SetPanRange(int n);
void dx_SetSoundVolumes(int sample, int streamA, int streamB);

DxResult dx_LoadSampleBank(SampleRecord* bank);
void dx_FreeSampleBank();
SampleHandle dx_PlaySample(int index, int frequency, int volume, int pan);   // negative: the record's
void dx_StopSample(SampleHandle handle);
void dx_StopAllSamples();
int dx_IsSamplePlaying(SampleHandle handle);
// A frequency of 0 or less, or a volume or pan of -1 or less, leaves that value.
void dx_SetSampleParams(SampleHandle handle, int frequency, int volume, int pan);
void dx_SetSampleFrequency(SampleHandle handle, int frequency);
void dx_SetSampleVolume(SampleHandle handle, int volume);
void dx_SetSamplePan(SampleHandle handle, int pan);

// *out gets the record or null; callers test *out.
DxResult dx_OpenStream(const char* fileName, u32 dssFlags, StreamRecord** out, int volume);
DxResult dx_UpdateStream(StreamRecord* stream);   // at least twice per second
DxResult dx_CloseStream(StreamRecord* stream);
int dx_GetStreamPosition(StreamRecord* stream);
void dx_SetStreamPosition(StreamRecord* stream, int byteOffset);
// Kept for the interface; they do nothing.
void dx_SuspendSound();
void dx_ResumeSound();
