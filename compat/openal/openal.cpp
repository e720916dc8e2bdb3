// compat/openal/openal.cpp — the one OpenAL device and context of the process, and the sound clock.
#include "compat/openal.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>

namespace {

// The state behind all the oal_ functions. Between calls device and context are either both set or
// both null. loopbackWanted is a wish for the next opening, while loopback tells what the open
// device really is.
struct SharedDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int users = 0;
    int loopbackWanted = 0;
    int loopback = 0;
    int stepped = 0;
    std::uint64_t steppedNow = 0;
};
SharedDevice gShared;

// The order matters: the context stops being current before it is destroyed, and the device is
// closed only after its context is gone.
void CloseAll()
{
    if (gShared.context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(gShared.context);
    }
    if (gShared.device) alcCloseDevice(gShared.device);
    gShared.context = nullptr;
    gShared.device = nullptr;
    gShared.loopback = 0;
}

}   // namespace

// Only the step from 0 to 1 user opens anything. The user is counted even when opening fails, so a
// failed call needs its oal_Release too, and later calls report the same failure until the count
// is back at 0.
int oal_Acquire()
{
    if (gShared.users++ > 0) return gShared.context != nullptr;
    const ALCint loopAttrs[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, 44100, 0
    };
    const ALCint attrs[] = { ALC_FREQUENCY, 44100, 0 };
    if (gShared.loopbackWanted && alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        gShared.device = alcLoopbackOpenDeviceSOFT(nullptr);
        gShared.loopback = gShared.device != nullptr;
    } else {
        gShared.device = alcOpenDevice(nullptr);
    }
    if (gShared.device) gShared.context = alcCreateContext(gShared.device, gShared.loopback ? loopAttrs : attrs);
    // A half-finished opening is undone here, so no device stays open without a current context.
    if (!gShared.context || !alcMakeContextCurrent(gShared.context)) CloseAll();
    return gShared.context != nullptr;
}

void oal_Release()
{
    if (gShared.users <= 0) return;
    if (--gShared.users == 0) CloseAll();
}

int oal_HasContext() { return gShared.context != nullptr; }

int oal_HasEfx() { return alcIsExtensionPresent(gShared.device, "ALC_EXT_EFX") == ALC_TRUE; }

void oal_SetHrtf(int on)
{
    // A loopback device is left alone: it was set up with a sample format, which the list below
    // does not carry.
    if (!gShared.device || gShared.loopback || !alcIsExtensionPresent(gShared.device, "ALC_SOFT_HRTF")) return;
    const ALCint attrs[] = { ALC_HRTF_SOFT, on ? ALC_TRUE : ALC_FALSE, ALC_FREQUENCY, 44100, 0 };
    alcResetDeviceSOFT(gShared.device, attrs);
}

void oal_UseLoopback(int on) { gShared.loopbackWanted = on; }

int oal_RenderLoopback(std::int16_t* out, int frames)
{
    if (!gShared.loopback || !out || frames <= 0) return 0;
    alcRenderSamplesSOFT(gShared.device, out, frames);
    return 1;
}

std::uint64_t oal_Now()
{
    if (gShared.stepped) return gShared.steppedNow;
    std::uint64_t counter = SDL_GetPerformanceCounter(), frequency = SDL_GetPerformanceFrequency();
    // Whole seconds and the remainder are scaled apart, since counter * 1000000 could overflow. At
    // 10 MHz a counter of 25,000,000 gives 2,000,000 + 500,000 microseconds.
    return counter / frequency * 1000000ull + counter % frequency * 1000000ull / frequency;
}

void oal_UseSteppedClock(int stepped)
{
    // Switching in either direction puts the stepped time back to 0.
    gShared.stepped = stepped;
    gShared.steppedNow = 0;
}

void oal_StepClock(std::uint64_t microseconds)
{
    if (gShared.stepped) gShared.steppedNow += microseconds;
}

int oal_SteppedClock() { return gShared.stepped; }
