// Demux → decode → swscale to RGBA. Full-range JPEG formats are mapped to their plain twins with the
// range set explicitly, so swscale converts them correctly without warnings.
#include "engine/camera/video_reader.h"

#include <algorithm>
#include <mutex>
#include <optional>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "engine/camera/camera_error.h"
#include "engine/ffmpeg/ffmpeg_decoding.h"

namespace Engine {
namespace {

using Ffmpeg::ErrorText;

// Device inputs must be registered before av_find_input_format can find one such as "v4l2". The
// once_flag keeps that to a single run even when several threads build readers; QuietLogs runs for
// each reader.
void RegisterDevicesOnce() {
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
    Ffmpeg::QuietLogs();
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
    std::optional<Ffmpeg::DecodingStream> stream;
    SwsContext* scaler = nullptr;
    AVRational timeBase{1, 1};
    // The timestamp that counts as second zero. The first image with a timestamp sets it, or
    // SeekTo if that comes earlier; Rewind clears it.
    std::int64_t firstPts = AV_NOPTS_VALUE;
    // The converter's input as last configured.
    int scalerWidth = 0, scalerHeight = 0;
    // Holds the format before PlainFormat maps it, so a change from YUVJ420P to YUV420P at the
    // same size still rebuilds the converter with the other range.
    int scalerFormat = -1;

    ~State() { sws_freeContext(scaler); }

    [[noreturn]] void Fail(const std::string& reason) const { throw CameraError("cannot read " + url + ": " + reason); }

    void Convert(const AVFrame* decoded, CameraFrame& frame) {
        const int width = decoded->width;
        const int height = decoded->height;
        const auto sourceFormat = static_cast<AVPixelFormat>(decoded->format);
        bool fullRange = false;
        const AVPixelFormat plain = PlainFormat(sourceFormat, fullRange);
        if (!scaler || width != scalerWidth || height != scalerHeight || sourceFormat != scalerFormat) {
            sws_freeContext(scaler);
            // Input and output have the same size, so only the pixel format changes.
            scaler = sws_getContext(width, height, plain, width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!scaler) Fail("cannot convert its pixel format");
            fullRange = fullRange || decoded->color_range == AVCOL_RANGE_JPEG;
            const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
            // The 1 after the second table asks for full-range RGBA. Brightness 0 and the two 1 <<
            // 16 values (1.0 in 16.16 fixed point, contrast and saturation) leave the picture
            // unadjusted.
            sws_setColorspaceDetails(scaler, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);
            scalerWidth = width;
            scalerHeight = height;
            scalerFormat = sourceFormat;
        }
        frame.width = width;
        frame.height = height;
        // Four bytes per pixel and no row padding: 640 x 480 needs 1,228,800 bytes, with a stride
        // of 2,560. Widening before the multiplication keeps the product out of int range limits.
        frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        std::uint8_t* destination[4] = {frame.pixels.data(), nullptr, nullptr, nullptr};
        const int destinationStride[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler, decoded->data, decoded->linesize, 0, height, destination, destinationStride);

        const std::int64_t pts = decoded->best_effort_timestamp;
        // An image without a timestamp reports 0 and does not become the zero point.
        if (pts == AV_NOPTS_VALUE) {
            frame.streamSeconds = 0;
        } else {
            if (firstPts == AV_NOPTS_VALUE) firstPts = pts;
            // With a time base of 1/90000 and a first timestamp of 9000, an image at 99000 is
            // (99000 - 9000) / 90000 = 1 second in.
            frame.streamSeconds = static_cast<double>(pts - firstPts) * av_q2d(timeBase);
        }
    }
};

// FFmpeg polls this during blocking input calls; a nonzero result makes it abandon the call.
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
    // Allocated here rather than by avformat_open_input, so that the interrupt callback is already
    // in place while the opening itself may block.
    AVFormatContext* format = avformat_alloc_context();
    if (!format) s.Fail("out of memory");
    if (interrupt) {
        format->interrupt_callback.callback = IsInterrupted;
        // FFmpeg keeps the bare pointer, so the flag must outlive the reader. The const_cast only
        // satisfies the void* field; IsInterrupted does nothing but load the flag.
        format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(interrupt);
    }
    AVDictionary* dictionary = nullptr;
    for (const auto& [key, value] : options) av_dict_set(&dictionary, key.c_str(), value.c_str(), 0);
    // On failure FFmpeg frees the context itself.
    const int result = avformat_open_input(&format, url.c_str(), inputFormat, &dictionary);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&dictionary);
    if (result < 0) s.Fail(ErrorText(result));
    try {
        s.stream.emplace(Ffmpeg::FormatHandle(format), AVMEDIA_TYPE_VIDEO);
    } catch (const Ffmpeg::FfmpegError& error) {
        s.Fail(error.what());
    }
    s.timeBase = s.stream->Stream().time_base;
    // Throwing from here still cleans up: state_ is already constructed, so its stream is
    // destroyed with it.
    if (s.stream->Codec().width <= 0 || s.stream->Codec().height <= 0) s.Fail("no image size");
}

// Defaulted here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
VideoReader::~VideoReader() = default;

int VideoReader::Width() const { return state_->stream->Codec().width; }
int VideoReader::Height() const { return state_->stream->Codec().height; }

double VideoReader::FrameInterval() const {
    const AVStream& stream = state_->stream->Stream();
    // The average rate is preferred, with r_frame_rate as the substitute. The interval is the
    // inverse: 30000/1001 frames per second gives 1001/30000, about 0.0334 seconds.
    const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return 1.0 / 30.0;
    return av_q2d(av_inv_q(rate));
}

VideoReader::ReadResult VideoReader::ReadFrame(CameraFrame& frame) {
    State& s = *state_;
    Ffmpeg::DecodingStream::Next next = Ffmpeg::DecodingStream::Next::End;
    try {
        next = s.stream->DecodeNext();
    } catch (const Ffmpeg::FfmpegError& error) {
        s.Fail(error.what());
    }
    if (next == Ffmpeg::DecodingStream::Next::End) return ReadResult::EndOfStream;
    s.Convert(&s.stream->Decoded(), frame);
    // Convert has already written its own RGBA copy, so the decoded buffers can be released before
    // the next decode.
    av_frame_unref(&s.stream->Decoded());
    return ReadResult::Frame;
}

bool VideoReader::Rewind() {
    State& s = *state_;
    const AVFormatContext& format = s.stream->Format();
    // Some device inputs have no I/O context at all (pb is null), and pipes have one that cannot
    // seek; both return before any state changes.
    if (!format.pb || !(format.pb->seekable & AVIO_SEEKABLE_NORMAL)) return false;
    const std::int64_t start = s.stream->Stream().start_time;
    if (!s.stream->SeekTo(start == AV_NOPTS_VALUE ? 0 : start)) return false;
    // Only after a successful seek: the next image with a timestamp becomes second zero again.
    s.firstPts = AV_NOPTS_VALUE;
    return true;
}

bool VideoReader::SeekTo(double seconds) {
    State& s = *state_;
    const AVFormatContext& format = s.stream->Format();
    if (!format.pb || !(format.pb->seekable & AVIO_SEEKABLE_NORMAL)) return false;
    const std::int64_t start = s.stream->Stream().start_time == AV_NOPTS_VALUE ? 0 : s.stream->Stream().start_time;
    // Times stay measured from the first image of the file, not from wherever the seek lands.
    if (s.firstPts == AV_NOPTS_VALUE) s.firstPts = start;
    // Seconds become time base units: 2.5 at a time base of 1/1000 is 2500, so with firstPts 40
    // the target is 2540. Negative times count as 0.
    const std::int64_t offset = static_cast<std::int64_t>(std::max(0.0, seconds) / av_q2d(s.timeBase));
    return s.stream->SeekTo(s.firstPts + offset);
}

double VideoReader::DurationSeconds() const {
    const AVFormatContext& format = state_->stream->Format();
    const AVStream& stream = state_->stream->Stream();
    // The stream's duration is in its own time base, the container's in AV_TIME_BASE units
    // (microseconds): 450000 at 1/90000 and 5000000 both mean 5 seconds.
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0) return static_cast<double>(format.duration) / AV_TIME_BASE;
    return 0.0;
}

}  // namespace Engine
