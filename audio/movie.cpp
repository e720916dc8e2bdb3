// audio/movie.cpp — movies: the movie list and the latest movie seen, requests played after the
// frame, and the player that takes over the frame loop, drawing each frame into the primary
// surface centred in a 640 x 480 area while the game's sounds are silenced.
#include "audio/movie.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "audio/voice.h"
#include "compat/bink.h"
#include "compat/ddraw.h"
#include "compat/file.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/velum.h"
#include "shell/screen.h"
#include "shell/settings.h"

// mov_Request only stores a name, and mov_PlayRequested plays it later through mov_Play, which
// silences the game, finds the file and hands the player its callbacks and volume. bink_PlayFile
// then keeps control until the movie ends, is skipped or is closed. Its state lives in sPlayer
// because mov_Close can end the movie from inside the pump callback. The order of the names
// matters, since the highest movie seen is kept as an index into this list.
const char* const gMovieNames[MOVIE_NAMES + 1] = {
    "LOGO",    "INTRO", "CUT1",    "CUT2", "VISION1", "CUT3", "VISION2", "CUT4",
    "VISION3", "CUT5",  "VISION4", "CUT6", "VISION5", "CUT7", "OUTRO",   nullptr,
};

static int sHighestSeen;
// Joined straight to the movie name, so it must end with its own separator.
static char sCdPath[MOVIE_CD_PATH_SIZE];
static char sRequest[MOVIE_REQUEST_SIZE];
static u32 sRequestSkip;

static struct {
    int playing;
    HBINK movie;
    IDirectDrawSurface* surface;
    i32 surfaceType;
    int windowed;
    HWND window;
    int (*pump)();
    i16 (*skip)();
    int volume = 32768;   // 0..127 x 256
    // 0 while a movie runs. Any other value ends the loop: the skip bits, 1 after the last frame,
    // or 0xFFFF when closed.
    i32 result = -1;
} sPlayer;

static u32 sPrevMouseButtons;

void mov_SetCdPath(const char* dir) { std::snprintf(sCdPath, sizeof sCdPath, "%s", dir ? dir : ""); }

int mov_GetHighestSeen() { return sHighestSeen; }

void mov_SetHighestSeen(int index) { sHighestSeen = index; }

// MOV\<name>.BIK, else the CD folder's copy; 0 when the path does not fit.
static int MoviePath(const char* name, char* path, size_t size)
{
    int n = std::snprintf(path, size, "MOV\\%s.BIK", name);
    if (n < 0 || size_t(n) >= size) return 0;
    struct _stat st;
    if (_stat(path, &st) == 0) return 1;
    n = std::snprintf(path, size, "%s%s.BIK", sCdPath, name);
    // Only the fit of the path is checked here; a file absent from this folder too shows up when
    // BinkOpen fails.
    return n >= 0 && size_t(n) < size;
}

int mov_Play(const char* name, u32 skipFromFrame)
{
    if (!name) return 0;
    for (int i = 0; gMovieNames[i]; i++)
        if (std::strcmp(gMovieNames[i], name) == 0) {
            // Recorded before the gMoviesOn test, so a movie counts as seen even with movies
            // switched off. A name outside the list can still play but records nothing.
            if (i > sHighestSeen) sHighestSeen = i;
            break;
        }
    if (!gMoviesOn) return 0;
    snd_SetVolumes(0, 0, 0);
    snd_StopAll();
    char path[MOVIE_CD_PATH_SIZE + 64];
    u32 result = 0;
    if (MoviePath(name, path, sizeof path)) {
        bink_SetPumpCallback(dx_ProcessMessages);
        bink_SetSkipCallback(mov_PollSkip);
        // Three quarters of the effects volume: 100 becomes 75, which bink_SetVolume stores as
        // 19200.
        bink_SetVolume(int(gSettings.effectsVolume) * 75 / 100);
        result = bink_PlayFile(path, skipFromFrame, dx_GetPrimarySurface(), snd_GetDirectSound(), int(gWindowed));
    }
    snd_SetVolumes(int(gSettings.effectsVolume), int(gSettings.musicVolume), int(gSettings.speechVolume));
    // Non-zero if the skip input held bit 0x800 or the movie was closed (0xFFFF contains that
    // bit). A movie played to its end gives 1 and so returns 0, as does a skip by 0x40 or 0x80
    // alone.
    return int(result & 0x800);
}

void mov_Request(const char* name, u32 skipFromFrame)
{
    std::snprintf(sRequest, sizeof sRequest, "%s", name ? name : "");
    sRequestSkip = skipFromFrame;
}

void mov_PlayRequested()
{
    if (!sRequest[0]) return;
    char name[MOVIE_REQUEST_SIZE];
    // The request is copied and cleared before playing, because messages are handled during the
    // movie: a new request made then is kept for the next call.
    std::memcpy(name, sRequest, sizeof name);
    sRequest[0] = 0;
    mov_Play(name, sRequestSkip);
}

i16 mov_PollSkip()
{
    u32 v = dx_ReadInput(0xFFFF);
    if (gSettingsWord & MOUSE_ON) {
        u32 current = gMouseButtons;
        u32 pressed = current & ~(sPrevMouseButtons & 0x0FFF);   // 0x1000 and above count while held
        u32 released = sPrevMouseButtons & ~current;
        sPrevMouseButtons = current;
        // Releases go in the high half and presses in the low half. From 0x0001 to 0x0002 the word
        // is 0x00010002.
        gMouseInputWord = (released << 16) | (pressed & 0xFFFF);
        v |= gMouseInputWord;
    }
    // All sixteen bits set counts as no input, not as a skip.
    if ((v & 0xFFFF) == 0xFFFF) return 0;
    return i16(v & 0x08C0);
}

// Where the 640 x 480 area starts on the surface.
static POINT Origin()
{
    POINT origin = { 0, 0 };
    // In a window the surface is still the whole screen, so the area starts at the client corner
    // in screen coordinates.
    if (sPlayer.windowed) ClientToScreen(sPlayer.window, &origin);
    return origin;
}

void bink_ClearScreen()
{
    if (!sPlayer.surface) return;
    POINT o = Origin();
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    if (sPlayer.surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
    // Rounded up to whole bytes: 15 bits give 22 / 8 = 2.
    int bpp = int(desc.ddpfPixelFormat.dwRGBBitCount + 7) / 8;
    // Only what lies on the surface (a 320 x 240 primary is smaller than the area).
    i64 x0 = o.x < 0 ? 0 : o.x, x1 = i64(o.x) + 640, y0 = o.y < 0 ? 0 : o.y, y1 = i64(o.y) + 480;
    if (x1 > i64(desc.dwWidth)) x1 = desc.dwWidth;
    if (y1 > i64(desc.dwHeight)) y1 = desc.dwHeight;
    u8* bits = static_cast<u8*>(desc.lpSurface);
    for (i64 y = y0; bits && x0 < x1 && y < y1; y++)
        std::memset(bits + y * desc.lPitch + x0 * bpp, 0, size_t((x1 - x0) * bpp));
    sPlayer.surface->Unlock(desc.lpSurface);
}

void bink_SetPumpCallback(int (*routine)()) { sPlayer.pump = routine; }

void bink_SetSkipCallback(i16 (*routine)()) { sPlayer.skip = routine; }

void bink_SetVolume(int volume) { sPlayer.volume = volume * 256; }

static void DrawFrame()
{
    // The frame is decoded before the lock, so a failed lock loses only its display and the movie
    // still advances.
    BinkDoFrame(sPlayer.movie);
    POINT o = Origin();
    // A 640 x 320 movie gets x offset 0 and y offset 80.
    i32 x = o.x + (640 - i32(sPlayer.movie->Width)) / 2;
    i32 y = o.y + (480 - i32(sPlayer.movie->Height)) / 2;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    if (sPlayer.surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;   // skipped this frame
    // Cut to the surface: its own rows, not the movie's.
    BinkCopyToBuffer(sPlayer.movie, desc.lpSurface, desc.lPitch, desc.dwHeight, u32(x), u32(y),
                     u32(sPlayer.surfaceType));
    sPlayer.surface->Unlock(desc.lpSurface);
}

// The movie goes, the area is blanked and the surface forgotten.
static void CloseMovie()
{
    if (sPlayer.movie) BinkClose(sPlayer.movie);
    sPlayer.movie = nullptr;
    // This needs the surface, so it comes before the pointer is cleared. The null movie set above
    // is what tells the play loop to stop.
    bink_ClearScreen();
    sPlayer.surface = nullptr;
}

u32 bink_PlayFile(const char* path, u32 skipFromFrame, IDirectDrawSurface* surface, IDirectSound* directSound,
                  int windowed)
{
    // A movie that cannot play gives 0 (the stored result word stays as it is).
    if (!path || !surface) return 0;
    sPlayer.playing = 1;
    sPlayer.surfaceType = BinkDDSurfaceType(surface);
    if (sPlayer.surfaceType == -1 || sPlayer.surfaceType == 0) {
        sPlayer.surface = nullptr;
        sPlayer.playing = 0;
        return 0;
    }
    sPlayer.window = GetActiveWindow();
    sPlayer.surface = surface;
    sPlayer.windowed = windowed;
    bink_ClearScreen();
    // Bink takes its sound system when a movie is opened, so this must precede BinkOpen.
    if (directSound) BinkSetSoundSystem(BinkOpenDirectSound, directSound);
    sPlayer.movie = BinkOpen(path, 0);
    if (!sPlayer.movie) {
        sPlayer.surface = nullptr;
        sPlayer.playing = 0;
        return 0;
    }
    if (directSound) BinkSetVolume(sPlayer.movie, sPlayer.volume);
    sPlayer.result = 0;
    for (;;) {
        if (sPlayer.pump) sPlayer.pump();
        // The pump may have run mov_Close, which frees the movie, so this test must stand before
        // any further Bink call.
        if (sPlayer.result != 0 || !sPlayer.movie) break;   // closed from the window procedure
        // Not yet time for the next frame: going round again keeps window messages handled while
        // waiting.
        if (BinkWait(sPlayer.movie)) continue;
        DrawFrame();
        if (sPlayer.skip && sPlayer.movie->FrameNum >= skipFromFrame) sPlayer.result = i32(sPlayer.skip());
        if (sPlayer.movie->FrameNum < sPlayer.movie->Frames) {
            BinkNextFrame(sPlayer.movie);
            if (sPlayer.result != 0) break;
        } else {
            // The last frame is not advanced past, and its result of 1 replaces a skip read on
            // that same frame.
            sPlayer.result = 1;
            break;
        }
    }
    if (sPlayer.playing && sPlayer.movie) CloseMovie();
    if (sPlayer.playing && sPlayer.result == 0) sPlayer.result = 0xFFFF;
    sPlayer.playing = 0;
    return u32(sPlayer.result);
}

void mov_Close()
{
    if (!sPlayer.playing) return;
    CloseMovie();
    if (sPlayer.result == 0) sPlayer.result = 0xFFFF;
}
