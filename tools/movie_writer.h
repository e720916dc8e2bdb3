// tools/movie_writer.h — short movies for the sample data and the tests, written by FFmpeg.
#pragma once

#include <string>
#include <vector>

#include "tools/archive_writer.h"

struct MovieDesc {
    std::string name;
    int width = 320, height = 240;
    int frames = 10, fps = 15;
    bool sound = true;   // 22,050 Hz mono tone
    u32 colour = 0x202020;
    // Frames [smallFrom, smallTo) at half the width and height and with an alpha channel: the video
    // is then PNG images (FFV1 keeps one size and format for the whole stream).
    int smallFrom = 0, smallTo = 0;
};

// The size of a frame (0-based).
void movw_FrameSize(const MovieDesc& m, int frame, int* width, int* height);
// The colour (0xRRGGBB) of pixel (x, y) of a frame (0-based).
u32 movw_PixelAt(const MovieDesc& m, int frame, int x, int y);
// The movie's file: FFV1 video in 32-bit RGB (or PNG frames, see smallFrom) and 16-bit PCM sound in Matroska; empty on failure.
Bytes movw_Build(const MovieDesc& m);
// MOV\<name>.BIK of the sample data: the two logos, the intro and a small vision without sound.
std::vector<MovieDesc> movw_SampleMovies();
