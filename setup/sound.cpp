// setup/sound.cpp — the 3-D sound providers of the sound library, listed once at start-up.
#include "setup/hwsetup.h"

#include <cstdlib>
#include <cstring>

// Finds out which 3-D sound providers work on this machine and builds the ranked list the dialog
// chooses from. hws_BuildProviderList starts the sound library, opens a wave output, has
// RankOpenProviders try the enumerated providers, then compacts the slots and chooses one before
// the output and the library are closed again. The library is called through the gHwsSoundOps
// table, so replacing an entry there redirects the calls made here.
const HwsSoundOps kHwsSoundLibrary = {
    AIL_set_redist_directory,   AIL_startup,          AIL_shutdown,
    AIL_set_preference,         AIL_waveOutOpen,      AIL_waveOutClose,
    AIL_enumerate_3D_providers, AIL_open_3D_provider, AIL_close_3D_provider,
};
HwsSoundOps gHwsSoundOps = kHwsSoundLibrary;

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr S32 WAVE_MAPPER = -1;   // the default wave device

static void ShutdownAtExit() { gHwsSoundOps.shutdown(); }

// 16-bit stereo PCM at 44,100 Hz.
static PCMWAVEFORMAT OutputFormat()
{
    PCMWAVEFORMAT f{};
    f.wf.wFormatTag = WAVE_FORMAT_PCM;
    f.wf.nChannels = 2;
    f.wf.nSamplesPerSec = 44100;
    // 44,100 frames a second times 4 bytes a frame, a frame being two channels of two bytes each.
    f.wf.nAvgBytesPerSec = 176400;
    f.wf.nBlockAlign = 4;
    f.wBitsPerSample = 16;
    return f;
}

static void RankOpenProviders()
{
    std::memset(gProviderSlots, 0, sizeof gProviderSlots);
    gCurrentProvider = -1;
    gProviderCount = 0;
    HPROENUM next = HPROENUM_FIRST;
    HPROVIDER provider = 0;
    char* name = nullptr;
    while (gHwsSoundOps.enumerate3DProviders(&next, &provider, &name)) {
        // Enumeration alone does not show that a provider works, so only one that opens is ranked.
        if (gHwsSoundOps.open3DProvider(provider) != M3D_NOERR) continue;
        hws_RankProvider(name);
        gHwsSoundOps.close3DProvider(provider);
    }
}

void hws_BuildProviderList()
{
    static int shutdownArranged;
    gHwsSoundOps.setRedistDirectory("MILES\\REDIST\\WIN32");
    // atexit returns 0 on success: the handler is registered once, and a failed registration is
    // tried again on the next call.
    if (!shutdownArranged) shutdownArranged = std::atexit(ShutdownAtExit) == 0;
    gHwsSoundOps.startup();
    gHwsSoundOps.setPreference(DIG_USE_WAVEOUT, 0);   // through DirectSound
    HDIGDRIVER driver = nullptr;
    PCMWAVEFORMAT format = OutputFormat();
    if (gHwsSoundOps.waveOutOpen(&driver, nullptr, WAVE_MAPPER, reinterpret_cast<LPWAVEFORMAT>(&format)) == 0) {
        RankOpenProviders();
        hws_CompactProviders();
        hws_ChooseProvider();
        gHwsSoundOps.waveOutClose(driver);
    }
    gHwsSoundOps.shutdown();
}
