// compat/bink/bink.cpp — movies through FFmpeg. Opening decodes the first frame (a file that does
// not give one is a missing movie), counts the frames where the container has no count, and decodes
// the whole sound track into 16-bit stereo at 44,100 Hz for one OpenAL source. Frames are decoded
// in order; the wait paces them by the sound clock from the moment frame 1 was first waited for.
#include "compat/bink.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <SDL.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compat/ddraw.h"
#define CF_HOST_NAMES
#include "compat/file.h"
#include "compat/openal.h"

// Plays a movie through a cycle of BinkWait, BinkDoFrame, BinkCopyToBuffer and BinkNextFrame.
// BinkNextFrame only raises FrameNum; BinkWait turns that number into a due time, and BinkDoFrame
// decodes until the player has caught up with it. Each movie keeps its state in its own
// BinkPlayer, but the chosen sound system is shared and is read when the first BinkDoFrame starts
// the sound. BinkClose releases what BinkOpen and the playback acquired.
struct BinkSoundSystem {
    int open;
};

// Owned by its BINK and freed in BinkClose, or in BinkOpen when opening fails. The FFmpeg members
// are raw pointers that need their own free calls.
struct BinkPlayer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    int videoStream = -1;
    AVFrame* frame = nullptr;   // the decoded current frame (the last one after the end)
    AVFrame* next = nullptr;    // where the next frame is decoded
    AVPacket* packet = nullptr;
    std::uint32_t decoded = 0;   // number of the frame in `frame`
    // Once set, DecodeNext returns false without asking the decoder again.
    bool ended = false;
    SwsContext* scaler = nullptr;   // for the current frame's size and format
    // The whole frame in the surface's pixel format, before it is cut to the buffer.
    std::vector<std::uint8_t> converted;
    // 30 frames a second unless the file gives a rate.
    double frameMicros = 1000000.0 / 30;
    std::uint64_t start = 0;
    bool started = false;
    std::vector<std::int16_t> sound;   // stereo 44,100 Hz
    // A source of 0 means that no sound is playing and that there is no OpenAL hold to release.
    ALuint source = 0, buffer = 0;
    float gain = 1.0f;
    // Set even when the sound can't start, so it is tried only once.
    bool soundStarted = false;
};

namespace {

BinkSoundSystem gDirectSoundSystem;
// Null means silent movies: StartSound then drops the decoded track.
BinkSoundSystem* gSoundSystem;

// Works on a half-opened player, since either pointer may still be null.
void CloseDecoder(BinkPlayer* p)
{
    if (p->video) avcodec_free_context(&p->video);
    if (p->format) avformat_close_input(&p->format);
}

// Only the containers of the game's movies (Matroska as mkdata writes them, and Bink) and only
// the file itself: no playlist or other demuxer that would open further files or addresses.
bool OpenInput(AVFormatContext** f, const char* path)
{
    // Only a regular file goes on to FFmpeg; directories, devices and pipes stop here.
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", "matroska,bink", 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int level = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);   // the refusal is said in our own line
    int r = avformat_open_input(f, path, nullptr, &options);
    av_log_set_level(level);
    // FFmpeg leaves the options it didn't use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    return r >= 0;
}

// On failure it leaves whatever it made in the player, and BinkOpen cleans up through
// CloseDecoder.
bool OpenDecoder(BinkPlayer* p)
{
    if (avformat_find_stream_info(p->format, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    p->videoStream = av_find_best_stream(p->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (p->videoStream < 0 || !codec) return false;
    p->video = avcodec_alloc_context3(codec);
    if (!p->video) return false;
    if (avcodec_parameters_to_context(p->video, p->format->streams[p->videoStream]->codecpar) < 0) return false;
    return avcodec_open2(p->video, codec, nullptr) == 0;
}

// A decoded frame becomes the current one.
bool Take(BinkPlayer* p)
{
    // av_frame_move_ref overwrites its target without freeing it, so the old picture is dropped
    // first. The move leaves next blank for the following frame.
    av_frame_unref(p->frame);
    av_frame_move_ref(p->frame, p->next);
    return true;
}

// The next frame of the video stream into p->frame; false at the end, which keeps the last frame
// (a container may count more frames than decode).
bool DecodeNext(BinkPlayer* p)
{
    while (!p->ended) {
        // The decoder is asked before it is fed, because one packet may yield no frame or several.
        // Only EAGAIN means that it wants more input.
        int r = avcodec_receive_frame(p->video, p->next);
        if (r == 0) return Take(p);
        if (r != AVERROR(EAGAIN)) {
            p->ended = true;
            break;
        }
        if (av_read_frame(p->format, p->packet) < 0) {
            // An empty packet makes the decoder hand out the frames it was still holding back;
            // later calls fetch the rest until it reports the end.
            avcodec_send_packet(p->video, nullptr);   // drain
            if (avcodec_receive_frame(p->video, p->next) == 0) return Take(p);
            p->ended = true;
            break;
        }
        // Packets of other streams are skipped here, as Survey has already decoded the sound.
        if (p->packet->stream_index == p->videoStream) avcodec_send_packet(p->video, p->packet);
        av_packet_unref(p->packet);
    }
    return false;
}

// A first pass over the file: the frames of the video stream and the whole sound track.
std::uint32_t Survey(const char* path, int videoIndex, std::vector<std::int16_t>* sound)
{
    // Opens the file a second time, so the read position of the playing decoder isn't disturbed.
    AVFormatContext* f = nullptr;
    if (!OpenInput(&f, path)) return 0;
    std::uint32_t frames = 0;
    AVCodecContext* audio = nullptr;
    SwrContext* swr = nullptr;
    int audioIndex = -1;
    if (avformat_find_stream_info(f, nullptr) >= 0) {
        const AVCodec* codec = nullptr;
        audioIndex = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        // swr ends up non-null only if every step for the sound worked, so the code below tests it
        // alone. The frames are counted either way.
        if (audioIndex >= 0 && codec && (audio = avcodec_alloc_context3(codec)) &&
            avcodec_parameters_to_context(audio, f->streams[audioIndex]->codecpar) >= 0 &&
            avcodec_open2(audio, codec, nullptr) == 0) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, 44100, &audio->ch_layout, audio->sample_fmt,
                                    audio->sample_rate, 0, nullptr) < 0 ||
                swr_init(swr) < 0)
                swr_free(&swr);
        }
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Counted in 16-bit values of both channels: 105,840,000. The test comes before appending, so
    // the last piece may run over it.
    const size_t soundLimit = size_t(44100) * 2 * 60 * 20;   // twenty minutes
    auto take = [&](bool flush) {
        while (avcodec_receive_frame(audio, frame) == 0) {
            // An upper estimate; the vector grows by that much and is cut back to what the
            // conversion really gave.
            int room = swr_get_out_samples(swr, frame->nb_samples);
            // Skipped frames are still received, otherwise the decoder would fill up and refuse
            // packets.
            if (room <= 0 || sound->size() > soundLimit) continue;
            size_t at = sound->size();
            sound->resize(at + size_t(room) * 2);
            std::uint8_t* out = reinterpret_cast<std::uint8_t*>(sound->data() + at);
            int got =
                swr_convert(swr, &out, room, const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
            sound->resize(at + size_t(got > 0 ? got : 0) * 2);
        }
        (void)flush;
    };
    while (packet && frame && av_read_frame(f, packet) >= 0) {
        // Counts packets rather than decoded pictures, which is much cheaper.
        if (packet->stream_index == videoIndex)
            frames++;
        else if (packet->stream_index == audioIndex && swr && avcodec_send_packet(audio, packet) == 0)
            take(false);
        av_packet_unref(packet);
    }
    if (swr) {
        // Gets the last frames out of the sound decoder.
        avcodec_send_packet(audio, nullptr);
        take(true);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
    avcodec_free_context(&audio);
    avformat_close_input(&f);
    return frames;
}

void StartSound(BinkPlayer* p)
{
    p->soundStarted = true;
    if (p->sound.empty() || !gSoundSystem || !oal_Acquire()) {
        // oal_Acquire is called only when there is a track and a sound system, so if both exist
        // here it was the call that failed, and it is paired with a release.
        if (!p->sound.empty() && gSoundSystem) oal_Release();
        p->sound.clear();
        return;
    }
    alGenSources(1, &p->source);
    alGenBuffers(1, &p->buffer);
    // The size is in bytes, two for each value. OpenAL copies the data.
    alBufferData(p->buffer, AL_FORMAT_STEREO16, p->sound.data(), ALsizei(p->sound.size() * 2), 44100);
    alSourcei(p->source, AL_BUFFER, ALint(p->buffer));
    // A source placed relative to the listener stays with it wherever the listener moves.
    alSourcei(p->source, AL_SOURCE_RELATIVE, AL_TRUE);
    // Applies a volume that was set before the source existed.
    alSourcef(p->source, AL_GAIN, p->gain);
    alSourcePlay(p->source);
    // Clears the error state, so a failure here isn't taken for one of a later call.
    alGetError();
}

// Does nothing without a source, which keeps oal_Release matched to a successful oal_Acquire.
void StopSound(BinkPlayer* p)
{
    if (!p->source) return;
    alSourceStop(p->source);
    // The source goes first, because OpenAL refuses to delete a buffer that is still attached.
    alDeleteSources(1, &p->source);
    alDeleteBuffers(1, &p->buffer);
    alGetError();
    p->source = p->buffer = 0;
    oal_Release();
}

// Every other type counts as two bytes, so check the type with PixelFormat first.
int BytesPerPixel(std::uint32_t type) { return type == std::uint32_t(BINKSURFACE32) ? 4 : 2; }

AVPixelFormat PixelFormat(std::uint32_t type)
{
    // X8R8G8B8 in little-endian memory is the byte order blue, green, red, unused.
    if (type == std::uint32_t(BINKSURFACE32)) return AV_PIX_FMT_BGR0;
    if (type == std::uint32_t(BINKSURFACE565)) return AV_PIX_FMT_RGB565LE;
    if (type == std::uint32_t(BINKSURFACE555)) return AV_PIX_FMT_RGB555LE;
    return AV_PIX_FMT_NONE;
}

}   // namespace

std::int32_t BinkDDSurfaceType(void* surface)
{
    if (!surface) return -1;
    DDPIXELFORMAT f = {};
    // DirectDraw expects the size to be filled in before the call.
    f.dwSize = sizeof f;
    if (static_cast<IDirectDrawSurface*>(surface)->GetPixelFormat(&f) != DD_OK || !(f.dwFlags & DDPF_RGB)) return -1;
    if (f.dwRGBBitCount == 32) return BINKSURFACE32;
    // The green mask tells the 16-bit layouts apart: 0x07E0 has six bits and 0x03E0 five.
    if (f.dwRGBBitCount == 16 && f.dwGBitMask == 0x07E0) return BINKSURFACE565;
    if (f.dwRGBBitCount == 16 && f.dwGBitMask == 0x03E0) return BINKSURFACE555;
    return -1;
}

// The argument is only tested for null. The result is a static object that must not be freed.
BinkSoundSystem* BinkOpenDirectSound(void* directSound)
{
    if (!directSound) return nullptr;
    gDirectSoundSystem.open = 1;
    return &gDirectSoundSystem;
}

// A null open turns movie sound off. The choice also reaches a movie already open whose first
// BinkDoFrame is still to come.
std::int32_t BinkSetSoundSystem(BINKSNDSYSOPEN open, void* param)
{
    gSoundSystem = open ? open(param) : nullptr;
    return gSoundSystem != nullptr;
}

HBINK BinkOpen(const char* name, std::uint32_t)
{
    av_log_set_level(AV_LOG_ERROR);   // no notes of the libraries on standard error
    char path[1024];
    if (!name || cf_ResolveRead(name, path, sizeof path) != 1) return nullptr;
    BinkPlayer* p = new BinkPlayer;
    p->frame = av_frame_alloc();
    p->next = av_frame_alloc();
    p->packet = av_packet_alloc();
    // True only if the allocations worked and the file was turned down, so running out of memory
    // doesn't print the refusal.
    bool refused = p->frame && p->next && p->packet && !OpenInput(&p->format, path);
    if (refused) std::fprintf(stderr, "Movie \"%s\" refused: not a plain Matroska or Bink file\n", name);
    // The order matters: OpenDecoder needs the opened input, and DecodeNext needs the decoder and
    // both frames.
    if (refused || !p->frame || !p->next || !p->packet || !OpenDecoder(p) || !DecodeNext(p)) {
        CloseDecoder(p);
        av_frame_free(&p->frame);
        av_frame_free(&p->next);
        av_packet_free(&p->packet);
        delete p;
        return nullptr;
    }
    // Frame 1 is already there, so the first BinkDoFrame decodes nothing.
    p->decoded = 1;
    AVStream* st = p->format->streams[p->videoStream];
    AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
    // A rate of 30000/1001 gives about 33,367 microseconds a frame.
    if (rate.num > 0 && rate.den > 0) p->frameMicros = 1000000.0 * rate.den / rate.num;
    std::uint32_t frames = Survey(path, p->videoStream, &p->sound);
    // A count stated by the container wins over the surveyed one.
    if (st->nb_frames > 0) frames = std::uint32_t(st->nb_frames);
    BINK* movie =
        new BINK{ std::uint32_t(p->frame->width), std::uint32_t(p->frame->height), frames ? frames : 1, 1, p };
    // Reached only on success; BinkClose passes 0 again.
    w32_HoldEmptyPollCount(1);
    return movie;
}

void BinkClose(HBINK movie)
{
    if (!movie) return;
    BinkPlayer* p = movie->player;
    StopSound(p);
    sws_freeContext(p->scaler);
    CloseDecoder(p);
    av_frame_free(&p->frame);
    av_frame_free(&p->next);
    av_packet_free(&p->packet);
    delete p;
    delete movie;
    w32_HoldEmptyPollCount(0);
}

// 16384 gives gain 0.5 and negative values give silence. Without a source the gain is just kept
// for StartSound.
void BinkSetVolume(HBINK movie, std::int32_t volume)
{
    if (!movie) return;
    BinkPlayer* p = movie->player;
    p->gain = float(volume < 0 ? 0 : volume) / 32768.0f;
    if (p->source) {
        alSourcef(p->source, AL_GAIN, p->gain);
        alGetError();
    }
}

std::int32_t BinkWait(HBINK movie)
{
    if (!movie) return 0;
    BinkPlayer* p = movie->player;
    std::uint64_t now = oal_Now();
    if (!p->started) {
        p->started = true;
        p->start = now;
    }
    // Measured from the start and not from the previous frame, so delays don't add up. At 30
    // frames a second, frame 31 is due one second after frame 1, and a late movie gets 0 at once
    // until it has caught up.
    std::uint64_t due = p->start + std::uint64_t(p->frameMicros * (movie->FrameNum - 1));
    if (now >= due) return 0;
    if (oal_SteppedClock()) {   // a test clock: time moves on to the frame
        oal_StepClock(due - now);
        return 0;
    }
    std::uint64_t left = due - now;
    // Sleeps a millisecond or two and returns 1, so the caller must ask again.
    SDL_Delay(Uint32(left > 2000 ? 2 : 1));   // no busy wait
    return 1;
}

// Decodes each frame up to FrameNum in turn, since later frames may build on earlier ones. At the
// end of the stream the last picture stays current.
std::int32_t BinkDoFrame(HBINK movie)
{
    if (!movie) return 0;
    BinkPlayer* p = movie->player;
    if (!p->soundStarted) StartSound(p);
    while (p->decoded < movie->FrameNum && DecodeNext(p)) p->decoded++;
    return 0;
}

// Stops at the last frame, so a caller can recognise the end by FrameNum equal to Frames.
void BinkNextFrame(HBINK movie)
{
    if (movie && movie->FrameNum < movie->Frames) movie->FrameNum++;
}

std::int32_t BinkCopyToBuffer(HBINK movie, void* dest, std::int32_t pitch, std::uint32_t destHeight, std::uint32_t x,
                              std::uint32_t y, std::uint32_t flags)
{
    if (!movie || !dest || pitch <= 0) return -1;
    BinkPlayer* p = movie->player;
    // flags must be exactly one surface type; added bits make it unknown and give -1.
    AVPixelFormat format = PixelFormat(flags);
    if (format == AV_PIX_FMT_NONE) return -1;
    int w = p->frame->width, h = p->frame->height, bpp = BytesPerPixel(flags);
    // Frames may change size or format within a stream: the scaler follows the frame.
    p->scaler = sws_getCachedContext(p->scaler, w, h, AVPixelFormat(p->frame->format), w, h, format, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    if (!p->scaler) return -1;
    p->converted.resize(size_t(w) * h * bpp);
    std::uint8_t* planes[4] = { p->converted.data(), nullptr, nullptr, nullptr };
    int strides[4] = { w * bpp, 0, 0, 0 };
    sws_scale(p->scaler, p->frame->data, p->frame->linesize, 0, h, planes, strides);
    // Cut to the buffer: pitch / bytes per pixel columns, destHeight rows.
    std::int64_t left = std::int32_t(x), top = std::int32_t(y), columns = pitch / bpp;
    // With a 640-pixel movie at x = -80 and 480 columns, x0 = 0 and x1 = 480, so source columns 80
    // to 559 are copied.
    std::int64_t x0 = left < 0 ? 0 : left, x1 = std::min<std::int64_t>(left + w, columns);
    std::int64_t y0 = top < 0 ? 0 : top, y1 = std::min<std::int64_t>(top + h, destHeight);
    // A movie entirely outside the buffer copies nothing and still counts as success.
    if (x0 >= x1 || y0 >= y1) return 0;
    std::uint8_t* out = static_cast<std::uint8_t*>(dest);
    for (std::int64_t row = y0; row < y1; row++)
        std::memcpy(out + row * pitch + x0 * bpp, p->converted.data() + ((row - top) * w + (x0 - left)) * bpp,
                    size_t((x1 - x0) * bpp));
    return 0;
}

float bk_SoundGainForTest(HBINK movie) { return movie && movie->player->source ? movie->player->gain : 0.0f; }
