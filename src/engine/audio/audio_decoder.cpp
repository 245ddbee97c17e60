// FFmpeg reading and conversion: demux → decode → resample to 48 kHz stereo float.
#include "engine/audio/audio_decoder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "engine/audio/audio_error.h"
#include "engine/log.h"
#include "engine/ffmpeg/ffmpeg_decoding.h"

namespace Engine::Audio {

using Ffmpeg::ErrorText;

// The decoding state behind the public methods. Read drains `pending` and calls DecodeMore when it
// is used up; DecodeMore takes a frame from the stream, Convert turns it into output samples, and
// DropBeforeSeekTarget skips what lies before a seek position.
struct AudioDecoder::State {
    std::filesystem::path file;
    std::optional<Ffmpeg::DecodingStream> stream;
    AVCodecContext* codec = nullptr;  // the stream's
    SwrContext* resampler = nullptr;
    AVRational timeBase{1, 1};

    // Converted frames not yet handed out, interleaved.
    std::vector<float> pending;
    // Counts floats, not frames; equal to pending.size() when everything has been handed out.
    std::size_t pendingOffset = 0;

    bool decoderEnded = false;    // the decoder has given its last frame
    bool resamplerFlushed = false;

    // After a seek: converted frames before this position are dropped.
    FrameCount seekTarget = -1;

    // The output frame the next Read starts at, and whether an early end was reported.
    FrameCount position = 0;
    bool reportedShort = false;

    ~State() { swr_free(&resampler); }

    [[noreturn]] void Fail(const std::string& reason) const { throw AudioError(file, reason); }

    // Also called after every seek: a new resampler holds no samples left over from the old
    // position.
    void OpenResampler() {
        swr_free(&resampler);
        AVChannelLayout inputLayout{};
        // Some files give a channel count but no layout, or no count at all. The default layout
        // for that count is used then, with at least one channel.
        if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec->ch_layout.nb_channels == 0)
            av_channel_layout_default(&inputLayout, std::max(1, codec->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&inputLayout, &codec->ch_layout);
        AVChannelLayout outputLayout = AV_CHANNEL_LAYOUT_STEREO;
        const int result = swr_alloc_set_opts2(&resampler, &outputLayout, AV_SAMPLE_FMT_FLT, SampleRate, &inputLayout,
                                               codec->sample_fmt, codec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inputLayout);
        if (result < 0 || swr_init(resampler) < 0) Fail("cannot convert its sample format (" + ErrorText(result) + ")");
    }

    // Appends converted samples of one decoded frame (or the resampler's tail when input is null).
    void Convert(const AVFrame* input) {
        const int inputFrames = input ? input->nb_samples : 0;
        // An upper bound that includes samples the resampler still holds from earlier input. For
        // 1024 frames at 44.1 kHz, about 1115 frames come out at 48 kHz.
        const int capacity = swr_get_out_samples(resampler, inputFrames);
        if (capacity <= 0) return;
        // Overwrites `pending` from the start, so its old frames must be used up first; Read asks
        // for more only then. The buffer is cut to the real count after the conversion.
        pending.resize(static_cast<std::size_t>(capacity) * ChannelCount);
        auto* output = reinterpret_cast<std::uint8_t*>(pending.data());
        const int converted = swr_convert(resampler, &output, capacity,
                                          input ? const_cast<const std::uint8_t**>(input->extended_data) : nullptr,
                                          inputFrames);
        if (converted < 0) Fail("conversion failed (" + ErrorText(converted) + ")");
        pending.resize(static_cast<std::size_t>(converted) * ChannelCount);
        pendingOffset = 0;
    }

    // Skips converted frames that lie before the seek position. With a target of 48000 and a block
    // of 1000 frames starting at 47500, 500 are dropped and the target is cleared. A block that
    // ends before the target is dropped whole and the target stays set for the next one. A frame
    // without a timestamp is taken to start at the target, so nothing is dropped.
    void DropBeforeSeekTarget(const AVFrame* decoded) {
        if (seekTarget < 0) return;
        const std::int64_t timestamp = decoded->best_effort_timestamp;
        FrameCount start = seekTarget;
        if (timestamp != AV_NOPTS_VALUE)
            start = av_rescale_q(timestamp, timeBase, AVRational{1, SampleRate});
        const FrameCount available = static_cast<FrameCount>(pending.size() / ChannelCount);
        // The lower bound covers a block that starts after the target, where the difference is
        // negative.
        const FrameCount drop = std::clamp<FrameCount>(seekTarget - start, 0, available);
        pendingOffset = static_cast<std::size_t>(drop) * ChannelCount;
        if (drop < available) seekTarget = -1;
    }

    // Refills `pending`; false at the end of the file.
    bool DecodeMore() {
        // Loops because a decoded frame may yield nothing to hand out: the resampler can hold its
        // samples back, or all of them can lie before the seek target.
        while (true) {
            Ffmpeg::DecodingStream::Next next = Ffmpeg::DecodingStream::Next::End;
            try {
                next = stream->DecodeNext();
            } catch (const Ffmpeg::FfmpegError& error) {
                Fail(error.what());
            }
            if (next == Ffmpeg::DecodingStream::Next::Frame) {
                AVFrame* frame = &stream->Decoded();
                Convert(frame);
                DropBeforeSeekTarget(frame);
                // The converted samples are already copied into `pending`, so the decoded frame
                // can be released.
                av_frame_unref(frame);
                if (pendingOffset < pending.size()) return true;
                continue;
            }
            decoderEnded = true;
            // The resampler may still hold a few samples when the decoder ends. They are drawn out
            // once; later calls go straight to the end result.
            if (!resamplerFlushed) {
                resamplerFlushed = true;
                Convert(nullptr);
                // The target was never reached, so the seek went past the end and the tail lies
                // before it too.
                if (seekTarget >= 0) pendingOffset = pending.size();
                if (pendingOffset < pending.size()) return true;
            }
            return false;
        }
    }
};

AudioDecoder::AudioDecoder(const std::filesystem::path& file) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.file = file;
    std::error_code error;
    // With the error code overload a file system failure counts as "not found", so the caller gets
    // an AudioError instead of a filesystem_error.
    if (!std::filesystem::is_regular_file(file, error)) state.Fail("file not found");
    Ffmpeg::QuietLogs();
    AVFormatContext* format = nullptr;
    const int result = avformat_open_input(&format, file.string().c_str(), nullptr, nullptr);
    if (result < 0) state.Fail("cannot open (" + ErrorText(result) + ")");
    // Decoding errors are turned into AudioError here and in DecodeMore, so that the message names
    // the file.
    try {
        state.stream.emplace(Ffmpeg::FormatHandle(format), AVMEDIA_TYPE_AUDIO);
    } catch (const Ffmpeg::FfmpegError& failure) {
        state.Fail(failure.what());
    }
    state.codec = &state.stream->Codec();
    state.timeBase = state.stream->Stream().time_base;
    if (state.codec->sample_rate <= 0) state.Fail("no sample rate");
    state.OpenResampler();
}

// Defined here because destroying the unique_ptr needs the complete State type.
AudioDecoder::~AudioDecoder() = default;

// Fills the destination across as many decoded blocks as it takes and returns the frames written.
// Fewer than asked for means the end was reached, and 0 means nothing is left. A destination with
// an odd number of floats keeps its last one untouched.
FrameCount AudioDecoder::Read(std::span<float> destination) {
    State& state = *state_;
    const std::size_t wanted = destination.size() / ChannelCount * ChannelCount;
    std::size_t written = 0;
    while (written < wanted) {
        if (state.pendingOffset >= state.pending.size() && !state.DecodeMore()) break;
        const std::size_t count = std::min(wanted - written, state.pending.size() - state.pendingOffset);
        std::memcpy(destination.data() + written, state.pending.data() + state.pendingOffset, count * sizeof(float));
        written += count;
        state.pendingOffset += count;
    }
    const auto frames = static_cast<FrameCount>(written / ChannelCount);
    state.position += frames;
    if (frames == 0 && wanted > 0 && !state.reportedShort) {
        // A damaged file can end long before its container says; the player hears silence, so say why.
        const FrameCount expected = DurationFrames();
        // Warns only when more than half a second and more than 2 percent are missing. For 10 s,
        // or 480000 frames, the half second decides and the limit is 456000; for 100 s the 2
        // percent decide, at 4704000. An unknown duration of 0 never warns.
        if (expected > 0 && state.position + SampleRate / 2 < expected && state.position < expected * 98 / 100) {
            const AVFormatContext& format = state.stream->Format();
            const std::int64_t bytes = format.pb ? avio_tell(format.pb) : -1;
            Log::Warning(state.file.string(), ": the audio stops early: ", static_cast<double>(state.position) / SampleRate, " s of ",
                         static_cast<double>(expected) / SampleRate, " s decoded (", bytes, " bytes read)");
        }
        // Set even when nothing was logged, so the check runs once per end reached; a seek allows
        // it again.
        state.reportedShort = true;
    }
    return frames;
}

// Moves the next Read to the given output frame, with negative values taken as 0. The target is
// converted to the stream's time base: with 1/44100, frame 96000 (2 s) becomes 88200. Decoding may
// resume before that point, so seekTarget stays set until the surplus has been dropped.
void AudioDecoder::SeekToFrame(FrameCount frame) {
    State& state = *state_;
    frame = std::max<FrameCount>(frame, 0);
    const std::int64_t timestamp = av_rescale_q(frame, AVRational{1, SampleRate}, state.timeBase);
    if (!state.stream->SeekTo(timestamp)) state.Fail("seeking failed");
    state.OpenResampler();
    state.pending.clear();
    state.pendingOffset = 0;
    state.decoderEnded = false;
    state.resamplerFlushed = false;
    state.seekTarget = frame;
    // Position counts from the start of the file, so the early-end check still compares it with
    // the full duration.
    state.position = frame;
    state.reportedShort = false;
}

// Prefers the stream's own duration, then the container's, which is in microseconds: 10000000
// gives 480000 frames. Returns 0 when neither is known. These are values the file declares, not a
// count of decodable frames.
FrameCount AudioDecoder::DurationFrames() const {
    const State& state = *state_;
    const AVStream& stream = state.stream->Stream();
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return av_rescale_q(stream.duration, stream.time_base, AVRational{1, SampleRate});
    const AVFormatContext& format = state.stream->Format();
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        return av_rescale_q(format.duration, AVRational{1, AV_TIME_BASE}, AVRational{1, SampleRate});
    return 0;
}

int AudioDecoder::SourceSampleRate() const { return state_->codec->sample_rate; }

// The file's tags win over the stream's when both hold the key. Upper and lower case in the key do
// not matter, and a missing tag gives an empty string.
std::string AudioDecoder::Tag(const char* key) const {
    // Ogg and Opus keep their tags on the stream, most other containers on the file.
    for (const AVDictionary* tags : {state_->stream->Format().metadata, state_->stream->Stream().metadata})
        if (const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0); entry && entry->value) return entry->value;
    return {};
}

const std::filesystem::path& AudioDecoder::File() const { return state_->file; }

}  // namespace Engine::Audio
