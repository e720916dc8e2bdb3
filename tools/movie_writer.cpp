// tools/movie_writer.cpp — short movies through FFmpeg's libraries: FFV1 video in 32-bit RGB (lossless,
// so the colours come back exactly) and 16-bit PCM sound, in Matroska.
#include "tools/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

// Makes small movies whose pixels and tone are computed from a MovieDesc, so movw_PixelAt also
// tells what a decoded frame must hold. movw_Build has WriteFile encode into a temporary file and
// reads the bytes back. WriteFile sets up encoders and streams, then writes header, frames, sound
// and trailer in that order; one ok flag skips the remaining steps after a failure, while the
// cleanup still runs. The half-size frame range is half-open, so its default of 0 to 0 selects no
// frame.
static bool Small(const MovieDesc& m, int frame) { return frame >= m.smallFrom && frame < m.smallTo; }

void movw_FrameSize(const MovieDesc& m, int frame, int* width, int* height)
{
    *width = Small(m, frame) ? m.width / 2 : m.width;
    *height = Small(m, frame) ? m.height / 2 : m.height;
}

u32 movw_PixelAt(const MovieDesc& m, int frame, int x, int y)
{
    // A background of the movie's colour that brightens frame by frame, and a white square that
    // moves across.
    int r = (m.colour >> 16) & 255, g = (m.colour >> 8) & 255, b = m.colour & 255;
    // Brightens by 4 a frame and stays at 60 from frame 15 on.
    int lift = frame * 4 > 60 ? 60 : frame * 4;
    int width, height;
    movw_FrameSize(m, frame, &width, &height);
    // At 320x240 the square is 60 wide, spans rows 90 to 149 and wraps at 260, so frame 33 puts it
    // at 264 % 260 = 4. The fallback to 1 avoids a modulo by zero when the frame is no wider than
    // the square.
    int size = height / 4, left = (frame * 8) % (width > size ? width - size : 1), top = height / 2 - size / 2;
    if (x >= left && x < left + size && y >= top && y < top + size) return 0xFFFFFF;
    // Clamped, since a sum above 255 would carry into the neighbouring channel.
    auto up = [&](int c) { return c + lift > 255 ? 255 : c + lift; };
    return u32(up(r) << 16 | up(g) << 8 | up(b));
}

// Sends one frame and writes each packet the encoder has ready. A null frame starts the flush, so
// it must be the last call for that encoder.
static bool Encode(AVCodecContext* c, AVFrame* frame, AVStream* st, AVFormatContext* f)
{
    if (avcodec_send_frame(c, frame) < 0) return false;
    AVPacket* pkt = av_packet_alloc();
    bool ok = pkt != nullptr;
    // A non-zero result ends the loop without clearing ok: it normally means the encoder wants
    // more input or is fully drained.
    while (ok && avcodec_receive_packet(c, pkt) == 0) {
        // Writing the header may change the stream's time base. With Matroska's milliseconds,
        // frame 3 at 15 fps becomes 200.
        av_packet_rescale_ts(pkt, c->time_base, st->time_base);
        pkt->stream_index = st->index;
        // The muxer takes over the packet's data and leaves pkt blank, ready for the next receive.
        ok = av_interleaved_write_frame(f, pkt) >= 0;
    }
    av_packet_free(&pkt);
    return ok;
}

// A video encoder for frames of w x h in the given format.
static AVCodecContext* OpenVideo(const AVCodec* codec, const MovieDesc& m, int w, int h, AVPixelFormat format,
                                 const AVFormatContext* f)
{
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!c) return nullptr;
    c->width = w;
    c->height = h;
    c->pix_fmt = format;
    c->time_base = AVRational{ 1, m.fps };
    c->framerate = AVRational{ m.fps, 1 };
    // Makes every frame a key frame.
    c->gop_size = 1;
    // Has to be set before the encoder is opened: the container then keeps the codec headers
    // itself instead of finding them in the packets.
    if (f->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Freeing also nulls c, so a failed open returns null like a failed allocation.
    if (avcodec_open2(c, codec, nullptr) != 0) avcodec_free_context(&c);
    return c;
}

static bool WriteFile(const MovieDesc& m, const char* path)
{
    AVFormatContext* f = nullptr;
    if (avformat_alloc_output_context2(&f, nullptr, "matroska", path) < 0 || !f) return false;
    bool ok = true;
    // One stream has one codec, so a single small frame turns the whole movie into PNG.
    bool png = m.smallTo > m.smallFrom;
    const AVCodec* vcodec = avcodec_find_encoder(png ? AV_CODEC_ID_PNG : AV_CODEC_ID_FFV1);
    AVStream* vs = avformat_new_stream(f, nullptr);
    AVCodecContext* vc = OpenVideo(vcodec, m, m.width, m.height, png ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_0RGB32, f);
    // The second encoder feeds the same stream as vc. Both use the time base 1/fps, so frame
    // numbers serve as timestamps in either.
    AVCodecContext* small = png ? OpenVideo(vcodec, m, m.width / 2, m.height / 2, AV_PIX_FMT_RGBA, f) : nullptr;
    AVCodecContext* ac = nullptr;
    AVStream* as = nullptr;
    // The stream is described by the full-size encoder only; each PNG image carries its own size
    // and format.
    ok = vs && vc && (!png || small) && avcodec_parameters_from_context(vs->codecpar, vc) >= 0;
    if (ok) vs->time_base = vc->time_base;
    if (ok && m.sound) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        as = avformat_new_stream(f, nullptr);
        ac = acodec ? avcodec_alloc_context3(acodec) : nullptr;
        ok = as && ac;
        if (ok) {
            ac->sample_fmt = AV_SAMPLE_FMT_S16;
            ac->sample_rate = 22050;
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            av_channel_layout_copy(&ac->ch_layout, &mono);
            ac->time_base = AVRational{ 1, 22050 };
            ok = avcodec_open2(ac, acodec, nullptr) == 0 && avcodec_parameters_from_context(as->codecpar, ac) >= 0;
            if (ok) as->time_base = ac->time_base;
        }
    }
    // The streams must be complete by now, because the header is written from their parameters.
    ok = ok && avio_open(&f->pb, path, AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(f, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    ok = ok && frame;
    for (int i = 0; ok && i < m.frames; i++) {
        AVCodecContext* c = png && Small(m, i) ? small : vc;
        // Set again for each frame, as av_frame_unref below resets them and av_frame_get_buffer
        // needs them to size the buffer.
        frame->format = c->pix_fmt;
        frame->width = c->width;
        frame->height = c->height;
        ok = av_frame_get_buffer(frame, 0) >= 0 && av_frame_make_writable(frame) >= 0;
        for (int y = 0; ok && y < c->height; y++) {
            // Rows are stepped by linesize, which can exceed the width times the pixel size
            // because of alignment padding.
            u8* row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < c->width; x++) {
                u32 v = movw_PixelAt(m, i, x, y);
                u8 red = u8(v >> 16), green = u8(v >> 8), blue = u8(v);
                if (c->pix_fmt == AV_PIX_FMT_RGB24)
                    row[3 * x] = red, row[3 * x + 1] = green, row[3 * x + 2] = blue;
                else if (c->pix_fmt == AV_PIX_FMT_RGBA)
                    row[4 * x] = red, row[4 * x + 1] = green, row[4 * x + 2] = blue, row[4 * x + 3] = 255;
                else
                    row[4 * x] = blue, row[4 * x + 1] = green, row[4 * x + 2] = red, row[4 * x + 3] = 0;
            }
        }
        frame->pts = i;
        ok = ok && Encode(c, frame, vs, f);
        av_frame_unref(frame);
    }
    // Drains the packets still held in both video encoders. The sound can follow afterwards
    // because the muxer interleaves packets by timestamp.
    ok = ok && Encode(vc, nullptr, vs, f) && (!small || Encode(small, nullptr, vs, f));
    if (ok && ac) {
        // As long as the video: 12 frames at 15 fps give 17640 samples, which is 17 chunks of 1024
        // and a last one of 232.
        int total = 22050 * m.frames / m.fps, chunk = 1024;
        for (int at = 0; ok && at < total; at += chunk) {
            int n = total - at < chunk ? total - at : chunk;
            frame->format = ac->sample_fmt;
            frame->sample_rate = ac->sample_rate;
            frame->nb_samples = n;
            av_channel_layout_copy(&frame->ch_layout, &ac->ch_layout);
            ok = av_frame_get_buffer(frame, 0) >= 0;
            i16* s = reinterpret_cast<i16*>(frame->data[0]);
            // The pitch comes from the colour: 0x402010 % 400 is 112, giving 332 Hz. The phase
            // uses at + k, so the sine runs on unbroken from chunk to chunk.
            for (int k = 0; ok && k < n; k++)
                s[k] = i16(6000 * std::sin(2.0 * 3.14159265358979 * (m.colour % 400 + 220) * (at + k) / 22050.0));
            // Sound timestamps count samples, matching the time base of 1/22050.
            frame->pts = at;
            ok = ok && Encode(ac, frame, as, f);
            av_frame_unref(frame);
        }
        ok = ok && Encode(ac, nullptr, as, f);
    }
    if (ok) ok = av_write_trailer(f) >= 0;
    // Reached on success and failure alike; the free functions accept the null pointers of
    // whatever was not created.
    av_frame_free(&frame);
    avcodec_free_context(&vc);
    avcodec_free_context(&small);
    avcodec_free_context(&ac);
    // avformat_free_context does not close the file, so it is closed first.
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
    return ok;
}

Bytes movw_Build(const MovieDesc& m)
{
    // A writable array, because mkstemp replaces the X's in place with the name it created.
    char path[] = "/tmp/qh_movie_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return {};
    // Only the name is needed from here on; FFmpeg opens the file by path.
    close(fd);
    Bytes out;
    if (WriteFile(m, path)) {
        std::ifstream in(path, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Removed whether or not the encoding worked; out is still empty if it failed.
    std::remove(path);
    return out;
}

// They last from 0.8 s (12 frames) to 1.33 s (20 frames). None sets a small range, so all are
// FFV1.
std::vector<MovieDesc> movw_SampleMovies()
{
    return {
        { .name = "MARROW", .width = 640, .height = 480, .frames = 12, .fps = 15, .sound = true, .colour = 0x402010 },
        { .name = "LOGO", .width = 640, .height = 480, .frames = 12, .fps = 15, .sound = true, .colour = 0x103050 },
        { .name = "INTRO", .width = 640, .height = 480, .frames = 20, .fps = 15, .sound = true, .colour = 0x204020 },
        { .name = "VISION1", .width = 320, .height = 240, .frames = 15, .fps = 15, .sound = false, .colour = 0x300830 },
        { .name = "OUTRO", .width = 640, .height = 480, .frames = 15, .fps = 15, .sound = true, .colour = 0x402808 },
    };
}
