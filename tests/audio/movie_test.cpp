// Movies: the list and requests, the player's loop (placement, clipping, skipping, the end, closing
// from the window) on surfaces of its own, and the sound around a movie, on the stepped clock.
#include "audio_fixture.h"

#include <algorithm>
#include <cstring>

#include "audio/movie.h"
#include "compat/bink.h"
#include "compat/ddraw.h"
#include "compat/mss.h"
#include "shell/settings.h"
#include "tools/movie_writer.h"
#include "tools/wav_writer.h"

namespace {

// Shared between a test and the two callbacks, which take no arguments and so can reach it only as
// a global. A test sets the probes and answers before it plays and reads the records afterwards;
// assigning Seen{} between plays restarts the counters too.
struct Seen {
    std::vector<u32> frames;       // FrameNum at each skip poll
    std::vector<u32> pixels;       // the probed pixels at each poll
    std::vector<int> probes;       // x, y pairs
    i16 answer = 0;                // what the poll returns
    // The default is out of reach of the poll count, so a test that sets nothing lets the movie
    // run.
    u32 answerFrom = 0xFFFFFFFF;   // from this poll on
    // Pumps are counted from 0, so -1 matches none of them.
    int closeAtPump = -1;
    int pumps = 0;
} gSeen;

// The surface Poll reads its probes from: the one Surface() made last. It is borrowed; the
// reference is held in the fixture's list.
IDirectDrawSurface* gSurface;

u32 ReadPixel(IDirectDrawSurface* s, int x, int y)
{
    // Gives the pixel as 0xRRGGBB for both depths, so that the tests compare one form. A failed
    // lock gives 0xDEAD, which is neither black nor a likely movie colour.
    DDSURFACEDESC d = {};
    d.dwSize = sizeof d;
    if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK) return 0xDEAD;
    // Rows are found by the surface's pitch, which may be larger than the width times the pixel
    // size.
    const u8* p = static_cast<const u8*>(d.lpSurface) + y * d.lPitch;
    u32 v = 0;
    if (d.ddpfPixelFormat.dwRGBBitCount == 32) {
        std::memcpy(&v, p + 4 * x, 4);
        // The top byte carries no colour and may hold anything, so it is dropped before comparing.
        v &= 0xFFFFFF;
    } else {
        u16 w;
        std::memcpy(&w, p + 2 * x, 2);
        // Each field is moved to the top of its byte and the low bits stay 0: 0xFFFF becomes
        // 0xF8FCF8, and 0x4310 becomes 0x406080.
        v = u32((w >> 11 & 31) << 19 | (w >> 5 & 63) << 10 | (w & 31) << 3);   // 5-6-5 widened
    }
    s->Unlock(d.lpSurface);
    return v;
}

i16 Poll()
{
    // The value stored is a running count from 0; the tests use only the number of entries, one
    // for each poll.
    gSeen.frames.push_back(u32(gSeen.frames.size()));
    // Each poll appends one pixel per probe pair, so with four pairs the pixels of poll f start at
    // index 4 x f. A last coordinate without a partner is skipped.
    for (size_t i = 0; i + 1 < gSeen.probes.size(); i += 2)
        gSeen.pixels.push_back(ReadPixel(gSurface, gSeen.probes[i], gSeen.probes[i + 1]));
    // The size already includes this poll, so answerFrom 0 answers on the first poll and
    // answerFrom 2 on the third.
    return gSeen.frames.size() > gSeen.answerFrom ? gSeen.answer : 0;
}

int Pump()
{
    // The count is compared before it is raised: closeAtPump 3 closes on the fourth pump, from
    // inside the player's own loop.
    if (gSeen.pumps++ == gSeen.closeAtPump) mov_Close();
    return 1;
}

// Gives each test a DirectDraw object without a window, surfaces that live until TearDown, and
// movie files written into the test's data folder. The player's two callbacks are routed to gSeen.
class MovieTest : public AudioFixture {
protected:
    IDirectDraw7* dd = nullptr;
    std::vector<IDirectDrawSurface7*> surfaces;
    std::vector<IDirectDrawSurface*> firsts;
    u32 savedMovies = gMoviesOn;

    void SetUp() override
    {
        AudioFixture::SetUp();
        gSeen = Seen{};
        void* out = nullptr;
        ASSERT_EQ(DirectDrawCreateEx(nullptr, &out, IID_IDirectDraw7, nullptr), DD_OK);
        dd = static_cast<IDirectDraw7*>(out);
        ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        bink_SetPumpCallback(Pump);
        bink_SetSkipCallback(Poll);
        gMoviesOn = 1;
    }
    void TearDown() override
    {
        // Cleared first, so that no pointer to a released surface stays behind for a later poll.
        gSurface = nullptr;
        // QueryInterface added a reference of its own, so both interfaces of a surface are
        // released, and the DirectDraw object only after them.
        for (IDirectDrawSurface* s : firsts) s->Release();
        for (IDirectDrawSurface7* s : surfaces) s->Release();
        dd->Release();
        gMoviesOn = savedMovies;
        AudioFixture::TearDown();
    }
    // A surface of the first interface, 16 (5-6-5), 32 or 16 (4-4-4-4) bits.
    IDirectDrawSurface* Surface(int w, int h, int bits, bool alpha4 = false)
    {
        DDSURFACEDESC2 sd{};
        sd.dwSize = sizeof(sd);
        sd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        sd.dwWidth = DWORD(w);
        sd.dwHeight = DWORD(h);
        sd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        sd.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        sd.ddpfPixelFormat.dwFlags = DDPF_RGB | (alpha4 ? DDPF_ALPHAPIXELS : 0);
        sd.ddpfPixelFormat.dwRGBBitCount = DWORD(bits);
        // Asked before the depth, because this format has 16 bits as well and would otherwise get
        // the 5-6-5 masks.
        if (alpha4) {
            sd.ddpfPixelFormat.dwRBitMask = 0x0F00, sd.ddpfPixelFormat.dwGBitMask = 0x00F0;
            sd.ddpfPixelFormat.dwBBitMask = 0x000F, sd.ddpfPixelFormat.dwRGBAlphaBitMask = 0xF000;
        } else if (bits == 16) {
            sd.ddpfPixelFormat.dwRBitMask = 0xF800, sd.ddpfPixelFormat.dwGBitMask = 0x07E0;
            sd.ddpfPixelFormat.dwBBitMask = 0x001F;
        } else {
            sd.ddpfPixelFormat.dwRBitMask = 0xFF0000, sd.ddpfPixelFormat.dwGBitMask = 0x00FF00;
            sd.ddpfPixelFormat.dwBBitMask = 0x0000FF;
        }
        IDirectDrawSurface7* s7 = nullptr;
        // EXPECT, not ASSERT, since ASSERT returns without a value and cannot stand in a function
        // that returns one. Callers get null on failure.
        EXPECT_EQ(dd->CreateSurface(&sd, &s7, nullptr), DD_OK);
        if (!s7) return nullptr;
        surfaces.push_back(s7);
        // The player takes the first interface, while CreateSurface gives the seventh. The pointer
        // returned belongs to the fixture and must not be released by the test.
        void* first = nullptr;
        EXPECT_EQ(s7->QueryInterface(IID_IDirectDrawSurface, &first), DD_OK);
        gSurface = static_cast<IDirectDrawSurface*>(first);
        if (gSurface) firsts.push_back(gSurface);
        return gSurface;
    }
    // MOV\<name>.BIK of the data folder.
    MovieDesc Movie(const char* name, int w, int h, int frames, bool sound = false)
    {
        MovieDesc m{
            .name = name, .width = w, .height = h, .frames = frames, .fps = 15, .sound = sound, .colour = 0x406080
        };
        Bytes b = movw_Build(m);
        EXPECT_FALSE(b.empty());
        WriteData(std::string("MOV\\") + name + ".BIK", b);
        return m;
    }
    static u32 Expected(const MovieDesc& m, int frame, int x, int y, int bits)
    {
        u32 c = movw_PixelAt(m, frame, x, y);
        // The mask keeps what survives 5-6-5, the same bits ReadPixel gives back for a 16-bit
        // surface.
        return bits == 32 ? c : (c & 0xF8FCF8);
    }
};

TEST_F(MovieTest, MoviesOffPlayNothingButCountAsSeen)
{
    gMoviesOn = 0;
    // Starts below VISION2, which raises the mark to 6, so the rise can be seen though nothing
    // plays.
    mov_SetHighestSeen(2);
    EXPECT_EQ(mov_Play("VISION2", 0), 0);
    EXPECT_EQ(mov_GetHighestSeen(), 6);
    EXPECT_EQ(mov_Play("LOGO", 0), 0);
    EXPECT_EQ(mov_GetHighestSeen(), 6);   // only ever rises
    mov_Request("VISION1", 0);
    mov_Request("VISION5", 0);   // replaces the first
    mov_PlayRequested();
    EXPECT_EQ(mov_GetHighestSeen(), 12);
    // Back to 0, because a request still pending would lift the mark to 12 again.
    mov_SetHighestSeen(0);
    mov_PlayRequested();   // nothing is pending any more
    EXPECT_EQ(mov_GetHighestSeen(), 0);
}

TEST_F(MovieTest, ASmallMovieIsCentredInTheScreenArea)
{
    MovieDesc m = Movie("SMALL", 320, 240, 3);
    for (int bits : { 16, 32 }) {
        IDirectDrawSurface* s = Surface(640, 480, bits);
        gSeen = Seen{};
        // The movie's corner falls at (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120, its last
        // pixel at 479, 359. The other two probes lie one pixel outside these corners.
        gSeen.probes = { 160, 120, 479, 359, 159, 119, 480, 360 };
        EXPECT_EQ(bink_PlayFile("MOV\\SMALL.BIK", 0, s, nullptr, 0), 1u) << bits;   // played to its end
        ASSERT_EQ(gSeen.frames.size(), 3u) << bits;
        for (int f = 0; f < 3; f++) {
            const u32* p = &gSeen.pixels[size_t(f) * 4];
            EXPECT_EQ(p[0], Expected(m, f, 0, 0, bits)) << bits << " frame " << f;
            EXPECT_EQ(p[1], Expected(m, f, 319, 239, bits)) << bits;
            EXPECT_EQ(p[2], 0u);   // the area around stays clear
            EXPECT_EQ(p[3], 0u);
        }
        EXPECT_EQ(ReadPixel(s, 160, 120), 0u);   // cleared at the end
    }
}

TEST_F(MovieTest, DrawingAndClearingStayInsideTheSurface)
{
    Movie("SMALL", 320, 240, 2);
    Movie("WIDE", 800, 600, 2);
    struct Case {
        const char* path;
        int w, h;
        int probeX, probeY;   // a corner that must be drawn
    };
    // Placement is worked out for a 640 x 480 area whatever the surface's size. The small movie
    // still starts at 160, 120, of which 320 x 240 shows a quarter. The wide one starts at -80,
    // -60, so the surface's first pixel shows the movie's pixel 80, 60.
    const Case cases[] = {
        { "MOV\\SMALL.BIK", 320, 240, 160, 120 },   // low resolution: the movie's top-left quarter shows
        { "MOV\\WIDE.BIK", 640, 480, 0, 0 },        // larger than the area: starts left of and above it
    };
    for (const Case& c : cases) {
        IDirectDrawSurface* s = Surface(c.w, c.h, 32);
        gSeen = Seen{};
        gSeen.probes = { c.probeX, c.probeY, c.w - 1, c.h - 1 };
        EXPECT_EQ(bink_PlayFile(c.path, 0, s, nullptr, 0), 1u) << c.path;
        // Two frames with two probes each; the checks below look at the first frame's pair.
        ASSERT_EQ(gSeen.pixels.size(), 4u);
        EXPECT_NE(gSeen.pixels[0], 0u) << c.path;
        EXPECT_NE(gSeen.pixels[1], 0u) << c.path;
    }
}

TEST_F(MovieTest, TheSkipPollEndsTheMovieOnlyFromItsFrame)
{
    Movie("TEN", 64, 48, 10);
    IDirectDrawSurface* s = Surface(640, 480, 32);
    // The player hands the poll's answer back as its own result, where 1 stands for a movie played
    // to its end.
    gSeen.answer = 0x80;   // action
    gSeen.answerFrom = 0;
    EXPECT_EQ(bink_PlayFile("MOV\\TEN.BIK", 0, s, nullptr, 0), 0x80u);
    EXPECT_EQ(gSeen.frames.size(), 1u);   // skipped in the first frame
    gSeen = Seen{};
    gSeen.answer = 0x80;
    gSeen.answerFrom = 0;
    EXPECT_EQ(bink_PlayFile("MOV\\TEN.BIK", 4, s, nullptr, 0), 0x80u);
    EXPECT_EQ(gSeen.frames.size(), 1u);   // polled from frame 4 on only, skipped there
    gSeen = Seen{};
    // The second argument is the first frame at which the poll is asked, counted from 1. Out of
    // ten frames, 8 leaves 10 - 8 + 1 = 3 polls.
    EXPECT_EQ(bink_PlayFile("MOV\\TEN.BIK", 8, s, nullptr, 0), 1u);
    EXPECT_EQ(gSeen.frames.size(), 3u);   // frames 8, 9 and 10
}

TEST_F(MovieTest, WhatCannotPlayGivesZeroAtOnce)
{
    WriteData("MOV\\JUNK.BIK", Bytes(4096, 0x55));
    Movie("TEN", 64, 48, 10);
    IDirectDrawSurface* s16 = Surface(64, 64, 16);
    // The same movie file plays in other tests, so here the refusal comes from the 4-4-4-4 format.
    IDirectDrawSurface* s4444 = Surface(64, 64, 16, true);
    struct Case {
        const char* what;
        const char* path;
        IDirectDrawSurface* surface;
    };
    const Case cases[] = {
        { "missing", "MOV\\NONE.BIK", s16 },
        { "not a movie", "MOV\\JUNK.BIK", s16 },
        { "a surface it cannot write", "MOV\\TEN.BIK", s4444 },
        { "no surface", "MOV\\TEN.BIK", nullptr },
    };
    for (const Case& c : cases) {
        gSeen = Seen{};
        EXPECT_EQ(bink_PlayFile(c.path, 0, c.surface, nullptr, 0), 0u) << c.what;
        // No poll was made, so the refusal came before the first frame.
        EXPECT_TRUE(gSeen.frames.empty()) << c.what;
    }
    // Three different values, so that a mix-up between the volumes would show. They must be in
    // force after mov_Play even though no movie ran.
    gSettings.effectsVolume = 100, gSettings.musicVolume = 70, gSettings.speechVolume = 50;
    EXPECT_EQ(mov_Play("INTRO", 0), 0);   // no primary surface here: nothing plays
    EXPECT_EQ(gEffectsVolume, 100);
    EXPECT_EQ(gMusicVolume, 70);
    EXPECT_EQ(gSpeechVolume, 50);
}

TEST_F(MovieTest, EachFrameIsConvertedAtItsOwnSizeAndTheLastStaysAfterTheEnd)
{
    // Frames 3 and 4 shrink to 80 x 60 with alpha; the sixth does not decode (its image header is
    // spoilt), so the file counts one frame more than it gives.
    MovieDesc m{ .name = "SHIFT", .width = 160, .height = 120, .frames = 6, .fps = 15, .sound = false,
                 .colour = 0x406080, .smallFrom = 2, .smallTo = 4 };
    // smallFrom and smallTo count from 0 and leave out the end: 2 and 4 mean the third and fourth
    // frames.
    Bytes b = movw_Build(m);
    const u8 png[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    // Each frame is a PNG image, so the last signature in the file belongs to the sixth. Eight
    // bytes of signature and four of chunk length come before the chunk type, hence the 12: the
    // header chunk loses its name and the image cannot be decoded.
    auto last = std::find_end(b.begin(), b.end(), png, png + 8);
    ASSERT_NE(last, b.end());
    std::memcpy(&*last + 12, "JUNK", 4);
    WriteData("MOV\\SHIFT.BIK", b);
    HBINK movie = BinkOpen("MOV\\SHIFT.BIK", 0);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Frames, 6u);
    std::vector<u32> screen(160 * 120);
    for (u32 n = 1; n <= 6; n++) {
        ASSERT_EQ(movie->FrameNum, n);
        BinkDoFrame(movie);
        // Wiped before each copy, so that pixels left by the frame before cannot pass for this
        // one's.
        std::fill(screen.begin(), screen.end(), 0u);
        ASSERT_EQ(BinkCopyToBuffer(movie, screen.data(), 160 * 4, 120, 0, 0, BINKSURFACE32), 0) << n;
        // FrameNum counts from 1 and the writer's frames from 0. For the sixth, the fifth frame
        // (index 4) is expected again, since its picture stays.
        int frame = n < 6 ? int(n) - 1 : 4, w, h;
        movw_FrameSize(m, frame, &w, &h);
        // A small frame is checked over its own 80 x 60 only, at the buffer's top left and
        // unscaled, while the row length stays 160. Steps of 7 and 5 keep the number of checks
        // down.
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 5)
                ASSERT_EQ(screen[size_t(y) * 160 + size_t(x)] & 0xFFFFFF, movw_PixelAt(m, frame, x, y))
                    << "frame " << n << " at " << x << ", " << y;
        BinkNextFrame(movie);
    }
    BinkClose(movie);
}

TEST_F(MovieTest, OnlyMatroskaAndBinkFilesAreOpened)
{
    // A playlist named like a movie that would play another file of the machine.
    MovieDesc m = Movie("TEN", 64, 48, 10);
    // A playable movie, so that following the playlist would succeed and be noticed as a handle
    // that is not null.
    WriteData("OTHER.mkv", movw_Build(m));
    std::string list = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + (dir / "OTHER.mkv").string() + "\n#EXT-X-ENDLIST\n";
    WriteData("MOV\\LIST.BIK", Bytes(list.begin(), list.end()));
    std::filesystem::create_directories(dir / "MOV" / "DIR.BIK");
    for (const char* name : { "MOV\\LIST.BIK", "MOV\\DIR.BIK" }) {
        testing::internal::CaptureStderr();
        HBINK movie = BinkOpen(name, 0);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(movie, nullptr) << name;
        // The handle is null here, and closing it must do no harm.
        BinkClose(movie);
        // A refusal is reported in exactly one line, which holds the name as the caller gave it.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(name), std::string::npos) << said;
    }
    HBINK movie = BinkOpen("MOV\\TEN.BIK", 0);   // the game's own movies still open
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Frames, 10u);
    BinkClose(movie);
}

TEST_F(MovieTest, ClosingTheWindowEndsTheMovie)
{
    Movie("TEN", 64, 48, 10);
    IDirectDrawSurface* s = Surface(640, 480, 32);
    gSeen.closeAtPump = 3;
    u32 result = bink_PlayFile("MOV\\TEN.BIK", 0, s, nullptr, 0);
    // The result has every bit of the low word set, so a caller that tests a single bit such as
    // 0x800 finds it.
    EXPECT_EQ(result, 0xFFFFu);
    EXPECT_EQ(result & 0x800, 0x800u);
    EXPECT_LT(gSeen.frames.size(), 10u);
    mov_Close();   // no movie: nothing
}

TEST_F(MovieTest, MusicGoesOnSilentlyAndIsHeardAgainAfterTheMovie)
{
    // 40,000 bytes at 2,000 a second are 20 seconds of music, enough to outlast the lead-in and
    // the movie.
    WriteData("MUS\\TOWN.WAV", wavw_BuildPcm(1, 1000, 16, Bytes(40000, 1)));
    Movie("TALK", 64, 48, 15, true);
    snd_OpenDriver(4, 16);
    snd_SetVolumes(127, 127, 127);
    snd_PlayStream(nullptr, "MUS\\TOWN.WAV", 127, 0);
    // About one second in steps of a thirtieth, after which the music is at full gain.
    for (int i = 0; i < 30; i++) {
        snd_Update(16);
        snd_UpdateStreams();
        oal_StepClock(33333);
    }
    HSAMPLE music = mss_SampleForTest(0);
    EXPECT_NEAR(mss_ViewSample(music).gain, 1.0f, 0.01f);
    int before = snd_GetStreamPosition(0);
    IDirectDrawSurface* s = Surface(640, 480, 32);
    snd_SetVolumes(0, 0, 0);   // as the movie call does around the player
    // The volume takes effect at once, without an update in between.
    EXPECT_EQ(mss_ViewSample(music).gain, 0.0f);
    EXPECT_EQ(bink_PlayFile("MOV\\TALK.BIK", 0, s, snd_GetDirectSound(), 0), 1u);
    snd_SetVolumes(127, 127, 127);
    EXPECT_NEAR(mss_ViewSample(music).gain, 1.0f, 0.01f);
    // The movie's second went by on the sound clock, and the music with it.
    EXPECT_NEAR(snd_GetStreamPosition(0) - before, 2 * 933, 40);
}

}   // namespace
