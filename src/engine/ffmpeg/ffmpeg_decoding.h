// FFmpeg decoding shared by the audio decoder and the video reader: owning handles for FFmpeg's
// contexts, packets and frames, the text of an error code, and one input stream with its opened
// decoder and the receive/read/send loop. Not thread-safe: one thread uses one stream at a time.
// Failures throw FfmpegError with a short reason ("decoding failed (Invalid data found ...)"); the
// callers wrap it in their own error type with the file's name.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Engine::Ffmpeg {

class FfmpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// FFmpeg's description of an error code ("No such file or directory").
std::string ErrorText(int code);
// FFmpeg's notices (discarded samples and the like) are noise: only its errors reach the log. Once
// per process; safe from any thread.
void QuietLogs();

struct FormatCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecFreer {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;

// One stream of an opened input, decoded frame by frame.
class DecodingStream {
public:
    enum class Next { Frame, End };

    // Reads the stream information of an opened input, picks its best stream of `kind` and opens
    // its decoder on the calling thread alone (FFmpeg's own decoding threads would hold frames back
    // and add threads nobody asked for). Throws FfmpegError.
    DecodingStream(FormatHandle format, AVMediaType kind);

    // Decodes the next frame into Decoded(); End once the decoder has given its last one. A damaged
    // packet is skipped (it costs its frame, not the stream). Throws FfmpegError on a read or decoding
    // failure. The caller unreferences the frame when done with it.
    Next DecodeNext();
    // Seeks the stream to `timestamp` (in its time base, the key frame at or before it) and empties the
    // decoder. Returns false when the input cannot seek.
    bool SeekTo(std::int64_t timestamp);

    AVFormatContext& Format() const { return *format_; }
    AVCodecContext& Codec() const { return *codec_; }
    const AVStream& Stream() const { return *format_->streams[streamIndex_]; }
    AVFrame& Decoded() const { return *frame_; }

private:
    FormatHandle format_;
    CodecHandle codec_;
    PacketHandle packet_;
    FrameHandle frame_;
    int streamIndex_ = -1;
    bool inputEnded_ = false;
};

}  // namespace Engine::Ffmpeg
