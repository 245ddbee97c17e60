// Demux → decode → swscale to RGBA. Full-range JPEG formats are mapped to their plain twins with the
// range set explicitly, so swscale converts them correctly without warnings.
#include "engine/camera/video_reader.h"

#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "engine/camera/camera_error.h"

namespace Engine {
namespace {

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void RegisterDevicesOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        avdevice_register_all();
        av_log_set_level(AV_LOG_ERROR);
    });
}

// Full-range ("J") formats as their plain twins; `fullRange` says whether the input was one.
AVPixelFormat PlainFormat(AVPixelFormat format, bool& fullRange) {
    fullRange = true;
    switch (format) {
        case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
        default: fullRange = false; return format;
    }
}

}  // namespace

struct VideoReader::State {
    std::string url;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    std::int64_t firstPts = AV_NOPTS_VALUE;
    bool inputEnded = false;
    // The converter's input as last configured.
    int scalerWidth = 0, scalerHeight = 0;
    int scalerFormat = -1;

    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&decoded);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    [[noreturn]] void Fail(const std::string& reason) const { throw CameraError("cannot read " + url + ": " + reason); }

    void Convert(CameraFrame& frame) {
        const int width = decoded->width;
        const int height = decoded->height;
        const auto sourceFormat = static_cast<AVPixelFormat>(decoded->format);
        bool fullRange = false;
        const AVPixelFormat plain = PlainFormat(sourceFormat, fullRange);
        if (!scaler || width != scalerWidth || height != scalerHeight || sourceFormat != scalerFormat) {
            sws_freeContext(scaler);
            scaler = sws_getContext(width, height, plain, width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!scaler) Fail("cannot convert its pixel format");
            fullRange = fullRange || decoded->color_range == AVCOL_RANGE_JPEG;
            const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
            sws_setColorspaceDetails(scaler, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
            scalerWidth = width;
            scalerHeight = height;
            scalerFormat = sourceFormat;
        }
        frame.width = width;
        frame.height = height;
        frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        std::uint8_t* destination[4] = {frame.pixels.data(), nullptr, nullptr, nullptr};
        const int destinationStride[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler, decoded->data, decoded->linesize, 0, height, destination, destinationStride);

        const std::int64_t pts = decoded->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            frame.streamSeconds = 0;
        } else {
            if (firstPts == AV_NOPTS_VALUE) firstPts = pts;
            frame.streamSeconds = static_cast<double>(pts - firstPts) * av_q2d(timeBase);
        }
    }
};

static int IsInterrupted(void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; }

VideoReader::VideoReader(const std::string& url, const std::string& formatName, const std::map<std::string, std::string>& options,
                         const std::atomic<bool>* interrupt)
    : state_(std::make_unique<State>()) {
    RegisterDevicesOnce();
    State& s = *state_;
    s.url = url;
    const AVInputFormat* inputFormat = nullptr;
    if (!formatName.empty()) {
        inputFormat = av_find_input_format(formatName.c_str());
        if (!inputFormat) s.Fail("this build of FFmpeg has no " + formatName + " input");
    }
    s.format = avformat_alloc_context();
    if (!s.format) s.Fail("out of memory");
    if (interrupt) {
        s.format->interrupt_callback.callback = IsInterrupted;
        s.format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(interrupt);
    }
    AVDictionary* dictionary = nullptr;
    for (const auto& [key, value] : options) av_dict_set(&dictionary, key.c_str(), value.c_str(), 0);
    int result = avformat_open_input(&s.format, url.c_str(), inputFormat, &dictionary);
    av_dict_free(&dictionary);
    if (result < 0) s.Fail(ErrorText(result));
    result = avformat_find_stream_info(s.format, nullptr);
    if (result < 0) s.Fail(ErrorText(result));

    const AVCodec* decoder = nullptr;
    s.streamIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s.streamIndex < 0 || !decoder) s.Fail("no video stream");
    const AVStream* stream = s.format->streams[s.streamIndex];
    s.timeBase = stream->time_base;
    s.codec = avcodec_alloc_context3(decoder);
    if (!s.codec) s.Fail("out of memory");
    avcodec_parameters_to_context(s.codec, stream->codecpar);
    // One decoding thread: frame threading would hold images back and add latency.
    s.codec->thread_count = 1;
    result = avcodec_open2(s.codec, decoder, nullptr);
    if (result < 0) s.Fail(ErrorText(result));
    if (s.codec->width <= 0 || s.codec->height <= 0) s.Fail("no image size");
    s.packet = av_packet_alloc();
    s.decoded = av_frame_alloc();
    if (!s.packet || !s.decoded) s.Fail("out of memory");
}

VideoReader::~VideoReader() = default;

int VideoReader::Width() const { return state_->codec->width; }
int VideoReader::Height() const { return state_->codec->height; }

double VideoReader::FrameInterval() const {
    const AVStream* stream = state_->format->streams[state_->streamIndex];
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return 1.0 / 30.0;
    return av_q2d(av_inv_q(rate));
}

VideoReader::ReadResult VideoReader::ReadFrame(CameraFrame& frame) {
    State& s = *state_;
    while (true) {
        const int received = avcodec_receive_frame(s.codec, s.decoded);
        if (received == 0) {
            s.Convert(frame);
            av_frame_unref(s.decoded);
            return ReadResult::Frame;
        }
        if (received == AVERROR_EOF) return ReadResult::EndOfStream;
        if (received != AVERROR(EAGAIN)) s.Fail(ErrorText(received));
        if (s.inputEnded) return ReadResult::EndOfStream;

        const int read = av_read_frame(s.format, s.packet);
        if (read == AVERROR_EOF) {
            s.inputEnded = true;
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        if (read < 0) s.Fail(ErrorText(read));
        if (s.packet->stream_index == s.streamIndex) {
            const int sent = avcodec_send_packet(s.codec, s.packet);
            // A damaged packet costs one image, not the stream.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                av_packet_unref(s.packet);
                s.Fail(ErrorText(sent));
            }
        }
        av_packet_unref(s.packet);
    }
}

bool VideoReader::Rewind() {
    State& s = *state_;
    if (!s.format->pb || !(s.format->pb->seekable & AVIO_SEEKABLE_NORMAL)) return false;
    if (av_seek_frame(s.format, s.streamIndex, s.format->streams[s.streamIndex]->start_time == AV_NOPTS_VALUE
                                                    ? 0
                                                    : s.format->streams[s.streamIndex]->start_time,
                      AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(s.codec);
    s.inputEnded = false;
    s.firstPts = AV_NOPTS_VALUE;
    return true;
}

}  // namespace Engine
