/*
 * Encodes BGRA frames and mixer sound into an MP4 file on a thread of its own. Callers borrow a
 * frame buffer from a fixed pool, fill it and submit it; frames, sound anchors, detaches and the
 * finish travel through one queue, so they take effect in the order they were pushed. The encoder
 * thread pulls sound from the tap between commands, places it on the clip's timeline and hands
 * both streams to FFmpeg. Only a finish command completes the file, and its callback delivers the
 * result. The mutex guards the queue, the free list and the stop flags.
 */
#include "engine/recording/video_encoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "engine/ffmpeg/ffmpeg_decoding.h"
#include "engine/log.h"

namespace Engine::Recording {

using Ffmpeg::ErrorText;

// Holds the FFmpeg state and the output file. The constructor fills it before the thread starts
// and the encoder thread alone works on it afterwards, so its fields need no lock.
struct VideoEncoder::Impl {
    std::filesystem::path path;
    int fd = -1;
    std::int64_t written = 0;  // bytes through the AVIO (tests fail it past a limit)
    // Negative means no limit.
    std::int64_t failAfter = -1;
    // Set by the write callback, whose system error text says more than the code FFmpeg passes
    // back.
    std::string ioError;
    AVIOContext* io = nullptr;
    unsigned char* ioBuffer = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* yuv = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    AVAudioFifo* fifo = nullptr;
    std::int64_t audioPts = 0;    // samples handed to the AAC encoder
    std::int64_t audioNext = 0;   // the next clip sample the fifo expects
    // Starts at -1 so that a first frame at 0 is accepted.
    std::int64_t lastVideoPts = -1;
    std::shared_ptr<Audio::MixTap> tap;
    // The anchor pair: mixer frame anchorMixer is heard at clip sample anchorClip.
    std::int64_t anchorMixer = 0;
    std::int64_t anchorClip = 0;
    // Scratch space for splitting stereo into left and right, kept between blocks to reuse its
    // capacity.
    std::vector<float> planes[2];
    std::string error;  // the first failure; the clip is lost from then on
    std::uint64_t framesWritten = 0;

    // Also cleans up a half-built encoder, since members not yet created are still null. The
    // format context does not own the custom I/O, so that is freed separately after it.
    ~Impl() {
        sws_freeContext(scale);
        av_frame_free(&yuv);
        av_frame_free(&sound);
        av_packet_free(&packet);
        if (fifo) av_audio_fifo_free(fifo);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) avformat_free_context(format);
        if (io) {
            // Frees the buffer through the context, not through ioBuffer, because libavformat may
            // have replaced it with another one.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0) ::close(fd);
    }

    // Keeps the first failure, as later ones usually follow from it. The encoding loops test error
    // and stop once it is set.
    void Fail(const std::string& step, int code) {
        if (!error.empty()) return;
        error = path.string() + ": " + step + ": " + (ioError.empty() ? ErrorText(code) : ioError);
    }

    // Called by libavformat to write its buffer. A write may take fewer bytes than asked, so it
    // loops until all are out. With a limit of 100 and 90 already written, a 64-byte request
    // writes 10 and then fails as a full disk would.
    static int WritePacket(void* opaque, std::uint8_t* data, int size) {
        auto& self = *static_cast<Impl*>(opaque);
        int done = 0;
        while (done < size) {
            if (self.failAfter >= 0 && self.written >= self.failAfter) {
                self.ioError = std::strerror(ENOSPC);
                return AVERROR(ENOSPC);
            }
            std::size_t chunk = static_cast<std::size_t>(size - done);
            if (self.failAfter >= 0) chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(self.failAfter - self.written));
            const ssize_t n = ::write(self.fd, data + done, chunk);
            if (n < 0 && errno == EINTR) continue;
            // A write of zero bytes sets no errno, so it is reported as a full disk instead of
            // being retried forever.
            if (n <= 0) {
                const int code = n < 0 ? errno : ENOSPC;
                self.ioError = std::strerror(code);
                return AVERROR(code);
            }
            done += static_cast<int>(n);
            self.written += n;
        }
        return size;
    }

    // The MP4 muxer goes back to fill in sizes it did not know when it wrote the header.
    // AVSEEK_SIZE asks for the file's length and must not move the position.
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto& self = *static_cast<Impl*>(opaque);
        if (whence & AVSEEK_SIZE) {
            struct stat info {};
            if (::fstat(self.fd, &info) != 0) return AVERROR(errno);
            return info.st_size;
        }
        const off_t at = ::lseek(self.fd, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }

    // Moves every packet the encoder has ready into the file. EAGAIN means it wants more input
    // first, and EOF that it has been drained; neither is an error.
    void WritePackets(AVCodecContext* codec, AVStream* stream) {
        while (error.empty()) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
            if (got < 0) return Fail("encoding failed", got);
            // The muxer may have chosen a finer time base than the codec's when the header was
            // written. At 30 frames a second and a stream base of 1/15360, timestamp 2 becomes
            // 1024.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer holds packets back to interleave the two streams by time. It takes over
            // the packet's data and leaves the packet blank, ready for the next receive.
            const int wrote = av_interleaved_write_frame(format, packet);
            if (wrote < 0) return Fail("writing failed", wrote);
        }
    }

    // Sends sound in the encoder's fixed frame size and leaves a remainder in the fifo unless
    // flush is set. With frames of 1024, 1500 samples make one frame now; a flush sends the other
    // 476 followed by 548 samples of silence.
    void EncodeAudio(bool flush) {
        const int frameSize = audio->frame_size;
        while (error.empty() && (av_audio_fifo_size(fifo) >= frameSize || (flush && av_audio_fifo_size(fifo) > 0))) {
            const int count = std::min(frameSize, av_audio_fifo_size(fifo));
            // The encoder may still hold a reference to the last frame's data, which must not be
            // overwritten.
            av_frame_make_writable(sound);
            sound->nb_samples = frameSize;
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), count);
            for (int c = 0; c < 2; ++c)
                std::fill(reinterpret_cast<float*>(sound->data[c]) + count,
                          reinterpret_cast<float*>(sound->data[c]) + frameSize, 0.0F);
            sound->pts = audioPts;
            // Advances by the full frame, padding included, so audioPts can end past the last real
            // sample.
            audioPts += frameSize;
            const int sent = avcodec_send_frame(audio, sound);
            if (sent < 0) return Fail("encoding sound failed", sent);
            WritePackets(audio, audioStream);
        }
    }

    // Appends planar silence or sound to the fifo at the clip sample it belongs to.
    void AppendAudio(std::int64_t clipSample, const float* interleaved, std::int64_t frames) {
        // A hole in the sound is filled with silence, or all later sound would play too early. If
        // the fifo expects sample 1000 and the block starts at 1480, 480 silent samples go in
        // first.
        if (clipSample > audioNext) {
            const auto gap = static_cast<std::size_t>(clipSample - audioNext);
            for (auto& plane : planes) plane.assign(gap, 0.0F);
            void* data[2] = {planes[0].data(), planes[1].data()};
            av_audio_fifo_write(fifo, data, static_cast<int>(gap));
            audioNext = clipSample;
        }
        std::int64_t skip = audioNext - clipSample;  // overlap with what was written already
        // A block that lies wholly before the expected sample is dropped. One that starts at -100
        // with 480 frames at the clip's beginning loses its first 100 and keeps 380.
        if (skip >= frames) return;
        if (skip < 0) skip = 0;
        const auto count = static_cast<std::size_t>(frames - skip);
        for (auto& plane : planes) plane.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            planes[0][i] = interleaved[(static_cast<std::size_t>(skip) + i) * 2];
            planes[1][i] = interleaved[(static_cast<std::size_t>(skip) + i) * 2 + 1];
        }
        void* data[2] = {planes[0].data(), planes[1].data()};
        av_audio_fifo_write(fifo, data, static_cast<int>(count));
        audioNext += static_cast<std::int64_t>(count);
        EncodeAudio(false);
    }

    // Empties the tap without waiting for more. A block's place in the clip is its distance from
    // the anchor: with mixer frame 48000 anchored at clip sample 0, a block at 48480 lands on 480.
    void DrainTap() {
        if (!tap) return;
        Audio::MixBlock block;
        while (error.empty() && tap->TryPop(block)) {
            const std::int64_t clip = anchorClip + (static_cast<std::int64_t>(block.firstSamplePosition) - anchorMixer);
            AppendAudio(clip, block.samples.data(), static_cast<std::int64_t>(block.frameCount));
        }
    }

    void EncodeFrame(const FrameBuffer& frame) {
        // Timestamps must rise strictly for the encoder. A skipped frame is not counted in
        // framesWritten.
        if (frame.pts <= lastVideoPts) return;  // two commits on one tick: the first stands
        av_frame_make_writable(yuv);
        const std::uint8_t* source[1] = {frame.pixels.data()};
        const int strides[1] = {frame.stride};
        sws_scale(scale, source, strides, 0, video->height, yuv->data, yuv->linesize);
        yuv->pts = frame.pts;
        lastVideoPts = frame.pts;
        const int sent = avcodec_send_frame(video, yuv);
        if (sent < 0) return Fail("encoding failed", sent);
        ++framesWritten;
        WritePackets(video, videoStream);
    }

    // Completes the file in a fixed order: the sound remainder, then both encoders' delayed
    // packets, then the trailer, which has to come after the last packet. After a failure these
    // steps are skipped, but the descriptor is still closed.
    void Close() {
        if (error.empty()) {
            EncodeAudio(true);
            // A null frame tells the encoder that no more input follows, so it gives up the
            // packets it was holding back.
            avcodec_send_frame(audio, nullptr);
            WritePackets(audio, audioStream);
            avcodec_send_frame(video, nullptr);
            WritePackets(video, videoStream);
        }
        if (error.empty()) {
            const int trailer = av_write_trailer(format);
            if (trailer < 0) Fail("writing the index failed", trailer);
        }
        if (io) avio_flush(io);
        // avio_flush returns nothing; a failed write shows only in the context's error field.
        if (error.empty() && io && io->error < 0) Fail("writing failed", io->error);
        if (error.empty() && ::fsync(fd) != 0) error = path.string() + ": sync failed: " + std::strerror(errno);
        const int closed = ::close(fd);
        // Keeps the destructor from closing the same descriptor number again.
        fd = -1;
        if (error.empty() && closed != 0) error = path.string() + ": close failed: " + std::strerror(errno);
    }
};

namespace {

// Turns a negative FFmpeg code into an exception, for the constructor's steps.
void Check(VideoEncoder::Impl& impl, int code, const char* step) {
    if (code < 0) {
        impl.Fail(step, code);
        throw EncoderError(impl.error);
    }
}

// Returns the pointer so that a call can be checked and assigned in one expression; on a null it
// throws before the assignment.
template <typename T> T* Require(T* value, const std::filesystem::path& path, const std::string& what) {
    if (!value) throw EncoderError(path.string() + ": " + what);
    return value;
}

}  // namespace

VideoEncoder::VideoEncoder(std::filesystem::path path, EncoderSettings settings)
    : path_(std::move(path)), settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
    Ffmpeg::QuietLogs();
    Impl& impl = *impl_;
    impl.path = path_;
    impl.failAfter = settings_.failAfterBytes;
    // YUV 4:2:0 stores one colour sample for each 2x2 block of pixels, so both sides must be even.
    if (settings_.width <= 0 || settings_.height <= 0 || settings_.width % 2 || settings_.height % 2)
        throw EncoderError(path_.string() + ": clip size " + std::to_string(settings_.width) + "x" +
                           std::to_string(settings_.height) + " is not even and positive");
    // Both encoders are looked up before the file is created, so a missing one leaves nothing on
    // disk.
    const AVCodec* videoCodec = Require(avcodec_find_encoder_by_name(settings_.videoCodec.c_str()), path_,
                                        "no " + settings_.videoCodec + " encoder in this FFmpeg");
    const AVCodec* audioCodec = Require(avcodec_find_encoder_by_name("aac"), path_, "no aac encoder in this FFmpeg");

    // O_EXCL refuses a path that already exists. The throw below lies outside the try block, so
    // the cleanup there cannot delete a file this encoder did not create.
    impl.fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (impl.fd < 0) throw EncoderError(path_.string() + ": cannot create: " + std::strerror(errno));
    try {
        constexpr int IoBufferSize = 64 * 1024;
        impl.ioBuffer = static_cast<unsigned char*>(av_malloc(IoBufferSize));
        // Impl lives on the heap behind impl_, so the address given to the callbacks stays valid.
        impl.io = Require(avio_alloc_context(impl.ioBuffer, IoBufferSize, 1, &impl, nullptr, &Impl::WritePacket, &Impl::Seek),
                          path_, "out of memory");
        impl.io->seekable = AVIO_SEEKABLE_NORMAL;
        Check(impl, avformat_alloc_output_context2(&impl.format, nullptr, "mp4", nullptr), "cannot set up MP4");
        impl.format->pb = impl.io;
        impl.format->flags |= AVFMT_FLAG_CUSTOM_IO;

        impl.video = Require(avcodec_alloc_context3(videoCodec), path_, "out of memory");
        AVCodecContext& v = *impl.video;
        v.width = settings_.width;
        v.height = settings_.height;
        v.pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one frame, so frame timestamps count frames: at 30 a second, 45 means 1.5
        // seconds.
        v.time_base = AVRational{1, settings_.framerate};
        v.framerate = AVRational{settings_.framerate, 1};
        v.bit_rate = settings_.videoBitRate;
        // The key frame distance in frames: 2 seconds at 30 a second gives 60.
        v.gop_size = settings_.keyFrameSeconds * settings_.framerate;
        v.thread_count = settings_.threads;
        v.color_primaries = AVCOL_PRI_BT709;
        v.color_trc = AVCOL_TRC_BT709;
        v.colorspace = AVCOL_SPC_BT709;
        v.color_range = AVCOL_RANGE_MPEG;
        // MP4 keeps the codec's parameters in the file header, not in the stream. The flag must be
        // set before the encoder is opened.
        if (impl.format->oformat->flags & AVFMT_GLOBALHEADER) v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // The result is not checked, so an encoder without a preset option still opens.
        av_opt_set(v.priv_data, "preset", settings_.preset.c_str(), 0);
        Check(impl, avcodec_open2(impl.video, videoCodec, nullptr), "cannot open the video encoder");

        impl.audio = Require(avcodec_alloc_context3(audioCodec), path_, "out of memory");
        AVCodecContext& a = *impl.audio;
        a.sample_fmt = AV_SAMPLE_FMT_FLTP;
        a.sample_rate = settings_.sampleRate;
        av_channel_layout_default(&a.ch_layout, settings_.channels);
        a.bit_rate = settings_.audioBitRate;
        a.time_base = AVRational{1, settings_.sampleRate};
        if (impl.format->oformat->flags & AVFMT_GLOBALHEADER) a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(impl, avcodec_open2(impl.audio, audioCodec, nullptr), "cannot open the sound encoder");

        impl.videoStream = Require(avformat_new_stream(impl.format, nullptr), path_, "out of memory");
        impl.videoStream->time_base = v.time_base;
        // Copied after the encoder is opened, because opening it produces the header data that the
        // stream needs.
        Check(impl, avcodec_parameters_from_context(impl.videoStream->codecpar, impl.video), "video parameters");
        impl.audioStream = Require(avformat_new_stream(impl.format, nullptr), path_, "out of memory");
        impl.audioStream->time_base = a.time_base;
        Check(impl, avcodec_parameters_from_context(impl.audioStream->codecpar, impl.audio), "sound parameters");
        Check(impl, avformat_write_header(impl.format, nullptr), "cannot write the header");

        impl.scale = Require(sws_getContext(v.width, v.height, AV_PIX_FMT_BGRA, v.width, v.height, AV_PIX_FMT_YUV420P,
                                            SWS_BILINEAR, nullptr, nullptr, nullptr),
                             path_, "no colour conversion");
        // The default coefficients are BT.601; the stream is tagged BT.709, so convert with those.
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
        // Full-range BGRA goes in and limited-range YUV comes out, matching the range tagged on
        // the stream. Brightness stays at 0, and 1 << 16 is 1.0 for contrast and saturation.
        sws_setColorspaceDetails(impl.scale, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
        impl.yuv = Require(av_frame_alloc(), path_, "out of memory");
        impl.yuv->format = v.pix_fmt;
        impl.yuv->width = v.width;
        impl.yuv->height = v.height;
        Check(impl, av_frame_get_buffer(impl.yuv, 0), "frame buffer");
        impl.sound = Require(av_frame_alloc(), path_, "out of memory");
        impl.sound->format = a.sample_fmt;
        impl.sound->nb_samples = a.frame_size;
        impl.sound->sample_rate = a.sample_rate;
        av_channel_layout_copy(&impl.sound->ch_layout, &a.ch_layout);
        Check(impl, av_frame_get_buffer(impl.sound, 0), "sound buffer");
        impl.packet = Require(av_packet_alloc(), path_, "out of memory");
        impl.fifo = Require(av_audio_fifo_alloc(a.sample_fmt, settings_.channels, a.frame_size * 8), path_, "out of memory");
        for (auto& plane : impl.planes) plane.reserve(static_cast<std::size_t>(Audio::MixBlock::MaxFrames) * 4);
    } catch (...) {
        // Closes the file before it is removed. The error code keeps a failed removal from
        // replacing the original exception.
        impl_.reset();
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        throw;
    }
    // At least one buffer is needed, or no frame could ever be acquired. pool_ owns the buffers
    // and free_ lists those nobody is using; at 1920x1080 each takes 7680 * 1080 = 8294400 bytes.
    const int pooled = std::max(1, settings_.pooledFrames);
    for (int i = 0; i < pooled; ++i) {
        auto buffer = std::make_unique<FrameBuffer>();
        buffer->stride = settings_.width * 4;
        buffer->pixels.resize(static_cast<std::size_t>(buffer->stride) * static_cast<std::size_t>(settings_.height));
        free_.push_back(buffer.get());
        pool_.push_back(std::move(buffer));
    }
    allocated_ = pool_.size();
    // Started last, so the thread finds everything above in place.
    thread_ = std::thread([this] { Run(); });
}

// Stops without finishing: commands still queued are discarded, and a finish among them never
// calls back. To keep the clip, wait for the callback of Finish first.
VideoEncoder::~VideoEncoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    released_.notify_all();
    if (thread_.joinable()) {
        // The finish callback runs on the encoder thread and may destroy the encoder, and a thread
        // cannot join itself. Run uses no member after that callback, so it can return on its own.
        if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
        else thread_.join();
    }
}

// Lends a buffer until SubmitFrame gives it back. Returns null once finishing or stopping, and
// also when none is free and the settings do not ask to wait; that case counts as a dropped frame.
FrameBuffer* VideoEncoder::AcquireFrame() {
    std::unique_lock lock(mutex_);
    if (finishing_ || stopping_) return nullptr;
    if (free_.empty() && settings_.waitForFreeFrame) released_.wait(lock, [this] { return !free_.empty() || stopping_; });
    if (free_.empty()) {
        const auto dropped = dropped_.fetch_add(1, std::memory_order_relaxed) + 1;
        // Released before logging so the encoder thread is not held up; the message appears for
        // drop 1, 30, 60 and so on.
        lock.unlock();
        if (dropped == 1 || dropped % 30 == 0)
            Log::Warning("Recording: the encoder is behind, ", dropped, " frame(s) dropped so far");
        return nullptr;
    }
    FrameBuffer* frame = free_.back();
    free_.pop_back();
    return frame;
}

void VideoEncoder::SubmitFrame(FrameBuffer* frame, std::int64_t pts) {
    // Lets a caller pass on the null from a dropped frame unchecked.
    if (!frame) return;
    frame->pts = pts;
    submitted_.fetch_add(1, std::memory_order_relaxed);
    Command command;
    command.frame = frame;
    Push(std::move(command));
}

// The new anchor applies from its place in the queue; sound the old tap already holds is first
// placed by the old anchor.
void VideoEncoder::AnchorAudio(std::shared_ptr<Audio::MixTap> tap, std::int64_t mixerFrame, std::int64_t clipSample) {
    Command command;
    command.kind = Command::Kind::Anchor;
    command.tap = std::move(tap);
    command.mixerFrame = mixerFrame;
    command.clipSample = clipSample;
    Push(std::move(command));
}

void VideoEncoder::DetachAudio() {
    Command command;
    command.kind = Command::Kind::Detach;
    Push(std::move(command));
}

// Only the first call counts; a later one returns without its callback ever being called. The
// callback runs on the encoder thread.
void VideoEncoder::Finish(std::function<void(EncoderResult)> done) {
    {
        std::lock_guard lock(mutex_);
        if (finishing_) return;
        // Set before the command is queued, so no new buffer is lent out behind it.
        finishing_ = true;
    }
    Command command;
    command.kind = Command::Kind::Finish;
    command.done = std::move(done);
    Push(std::move(command));
}

void VideoEncoder::Push(Command command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    wake_.notify_one();
}

// The encoder thread's loop. It takes one command at a time and releases the lock before encoding,
// so callers can queue more work meanwhile.
void VideoEncoder::Run() {
    Impl& impl = *impl_;
    for (;;) {
        Command command;
        {
            std::unique_lock lock(mutex_);
            // Sound keeps flowing while no frame arrives: wake a few times a frame to drain the tap.
            wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stopping_ || !commands_.empty(); });
            if (stopping_) return;
            if (commands_.empty()) {
                lock.unlock();
                impl.DrainTap();
                continue;
            }
            command = std::move(commands_.front());
            commands_.pop_front();
        }
        switch (command.kind) {
            case Command::Kind::Frame:
                if (settings_.stallMillisecondsForTesting > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(settings_.stallMillisecondsForTesting));
                impl.DrainTap();
                // After a failure the frame is skipped, but its buffer still returns to the pool,
                // or a caller waiting for a free one would hang.
                if (impl.error.empty()) impl.EncodeFrame(*command.frame);
                {
                    std::lock_guard lock(mutex_);
                    free_.push_back(command.frame);
                }
                released_.notify_one();
                break;
            case Command::Kind::Anchor:
                // Blocks taken before the change must be placed with the old anchor, so they are
                // drained before it is replaced.
                impl.DrainTap();
                impl.tap = std::move(command.tap);
                impl.anchorMixer = command.mixerFrame;
                impl.anchorClip = command.clipSample;
                break;
            case Command::Kind::Detach:
                impl.DrainTap();
                impl.tap.reset();
                break;
            case Command::Kind::Finish: {
                impl.DrainTap();
                impl.tap.reset();
                impl.Close();
                EncoderResult result;
                result.ok = impl.error.empty();
                result.path = path_;
                result.error = impl.error;
                result.framesWritten = impl.framesWritten;
                result.framesDropped = DroppedFrames();
                // Counts the samples sent to the encoder, including filled gaps and the padding of
                // the last frame.
                result.audioSamplesWritten = impl.audioPts;
                if (command.done) command.done(std::move(result));
                return;
            }
        }
    }
}

}  // namespace Engine::Recording
