/*
 * Turns one stream of an opened FFmpeg input into decoded frames. The constructor takes over the
 * input, picks a stream and opens its decoder. DecodeNext asks the decoder for a frame first and
 * feeds it a packet when it wants more, while SeekTo moves the input and empties the decoder
 * together. inputEnded_ ties the two: DecodeNext sets it when the input runs out, and a successful
 * seek clears it.
 */
#include "engine/ffmpeg/ffmpeg_decoding.h"

#include <mutex>

namespace Engine::Ffmpeg {
namespace {

[[noreturn]] void Fail(const std::string& what, int code) { throw FfmpegError(what + " (" + ErrorText(code) + ")"); }

}  // namespace

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void QuietLogs() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

DecodingStream::DecodingStream(FormatHandle format, AVMediaType kind) : format_(std::move(format)) {
    if (!format_) throw FfmpegError("no input");
    int result = avformat_find_stream_info(format_.get(), nullptr);
    if (result < 0) Fail("cannot read stream information", result);
    const AVCodec* decoder = nullptr;
    // The two -1 leave the choice of stream to FFmpeg; asking for the decoder makes it pass over
    // streams it cannot decode.
    streamIndex_ = av_find_best_stream(format_.get(), kind, -1, -1, &decoder, 0);
    if (streamIndex_ < 0 || !decoder)
        throw FfmpegError(kind == AVMEDIA_TYPE_AUDIO ? "no decodable audio stream" : "no decodable video stream");
    codec_.reset(avcodec_alloc_context3(decoder));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!codec_ || !packet_ || !frame_) throw FfmpegError("out of memory");
    result = avcodec_parameters_to_context(codec_.get(), Stream().codecpar);
    // Must be set before avcodec_open2, which sets up the threads.
    codec_->thread_count = 1;
    if (result >= 0) result = avcodec_open2(codec_.get(), decoder, nullptr);
    if (result < 0) Fail("cannot open the decoder", result);
}

DecodingStream::Next DecodingStream::DecodeNext() {
    while (true) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (received == 0) return Next::Frame;
        if (received == AVERROR_EOF) return Next::End;
        if (received != AVERROR(EAGAIN)) Fail("decoding failed", received);
        // With the input at its end there is nothing left to feed, so a decoder still asking for
        // more counts as finished.
        if (inputEnded_) return Next::End;
        const int read = av_read_frame(format_.get(), packet_.get());
        if (read == AVERROR_EOF) {
            inputEnded_ = true;
            // A null packet starts the drain: frames the decoder held back come out of the next
            // receive calls, then AVERROR_EOF.
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (read < 0) Fail("reading failed", read);
        int sent = 0;
        if (packet_->stream_index == streamIndex_) sent = avcodec_send_packet(codec_.get(), packet_.get());
        // Releases the packet for other streams too, and before Fail can throw.
        av_packet_unref(packet_.get());
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) Fail("decoding failed", sent);
    }
}

bool DecodingStream::SeekTo(std::int64_t timestamp) {
    if (av_seek_frame(format_.get(), streamIndex_, timestamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Drops frames from the old position and lets a drained decoder accept packets again.
    avcodec_flush_buffers(codec_.get());
    inputEnded_ = false;
    return true;
}

}  // namespace Engine::Ffmpeg
