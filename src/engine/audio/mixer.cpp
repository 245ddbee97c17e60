// Voice rendering, bus gains and the music voice.
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/music_stream.h"
#include "engine/log.h"

namespace Engine::Audio {
namespace {

// Renders clips, streams and one music stream into the output, with control calls and Mix sharing
// all state under one mutex. Mix cuts the request into blocks; each block sums the active voices,
// adds the music, clamps the sum, hands it to the taps and then advances the count of mixed
// frames. That count, less the output latency, is the base of the audible positions. Volume
// setters only store values, and the next block ramps from the gain last applied to the new
// target. Music is set first, sought if wanted, then started.
std::size_t BusIndex(Bus bus) { return static_cast<std::size_t>(bus); }

// Adds samples * gain, the gain moving linearly from `from` to `to` across the block (no clicks).
void AddRamped(float* output, const float* input, FrameCount frames, float from, float to) {
    // The gain steps before it is used, so the last frame lands on `to`: from 0 to 1 over 4 frames
    // gives 0.25, 0.5, 0.75, 1.
    const float step = frames > 0 ? (to - from) / static_cast<float>(frames) : 0.0F;
    float gain = from;
    for (FrameCount frame = 0; frame < frames; ++frame) {
        gain += step;
        output[frame * 2] += input[frame * 2] * gain;
        output[frame * 2 + 1] += input[frame * 2 + 1] * gain;
    }
}

}  // namespace

Mixer::Voice* Mixer::Find(VoiceHandle voice) {
    if (voice.slot >= VoiceCount) return nullptr;
    Voice& candidate = voices_[voice.slot];
    // The caller must hold mutex_. A finished or stopped voice is still found until its slot is
    // reused, so callers that care must also test `active`.
    return candidate.generation == voice.generation ? &candidate : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceHandle voice) const {
    return const_cast<Mixer*>(this)->Find(voice);
}

// Reads the bus and master volumes, so mutex_ must be held. Volume 0.5 on a bus at 0.8 with master
// 0.5 gives 0.2.
float Mixer::TargetGain(Bus bus, float volume) const { return volume * busVolumes_[BusIndex(bus)] * masterVolume_; }

VoiceHandle Mixer::Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
    if (!clip) return {};
    return Start(std::move(clip), nullptr, settings);
}

VoiceHandle Mixer::PlayStream(std::shared_ptr<MusicStream> stream, const VoiceSettings& settings) {
    if (!stream) return {};
    return Start(nullptr, std::move(stream), settings);
}

VoiceHandle Mixer::Start(std::shared_ptr<const AudioClip> clip, std::shared_ptr<MusicStream> stream, const VoiceSettings& settings) {
    // Whatever the reused slot held is let go of here, after the lock, on this thread.
    std::shared_ptr<const AudioClip> releasedClip;
    std::shared_ptr<MusicStream> releasedStream;
    const std::lock_guard lock(mutex_);
    for (std::uint32_t slot = 0; slot < VoiceCount; ++slot) {
        Voice& voice = voices_[slot];
        if (voice.active) continue;
        releasedClip = std::exchange(voice.clip, std::move(clip));
        releasedStream = std::exchange(voice.stream, std::move(stream));
        // Makes handles to the slot's previous sound stale, so they cannot stop or change the new
        // one.
        ++voice.generation;
        voice.active = true;
        voice.bus = settings.bus;
        voice.volume = settings.volume;
        // The floor keeps the read position moving forward, since the pitch is the step in clip
        // frames per output frame.
        voice.pitch = std::max(settings.pitch, 0.01F);
        voice.looping = settings.looping;
        voice.position = 0.0;
        // Only clips use startFrame; it is held to the last frame, so 250 in a clip of 100 frames
        // starts at 99.
        if (voice.clip && settings.startFrame > 0)
            voice.position = static_cast<double>(
                std::clamp<FrameCount>(settings.startFrame, 0, std::max<FrameCount>(voice.clip->FrameLength() - 1, 0)));
        // Starting at the target means the first block has no fade-in, and the slot's former gain
        // does not leak into the new sound.
        voice.appliedGain = TargetGain(settings.bus, settings.volume);
        return VoiceHandle{slot, voice.generation};
    }
    Log::Warning("Mixer: all ", VoiceCount, " voices are busy; a sound was not played");
    return {};
}

void Mixer::Stop(VoiceHandle handle) {
    // Locals are destroyed in reverse order, so these outlive the lock and a last reference is
    // dropped after the mutex is free, without holding up Mix.
    std::shared_ptr<const AudioClip> releasedClip;
    std::shared_ptr<MusicStream> releasedStream;
    const std::lock_guard lock(mutex_);
    if (Voice* voice = Find(handle)) {
        voice->active = false;
        releasedClip = std::move(voice->clip);
        releasedStream = std::move(voice->stream);
    }
}

void Mixer::StopAll() {
    std::array<std::shared_ptr<const AudioClip>, VoiceCount> releasedClips;
    std::array<std::shared_ptr<MusicStream>, VoiceCount> releasedStreams;
    const std::lock_guard lock(mutex_);
    for (std::size_t slot = 0; slot < VoiceCount; ++slot) {
        voices_[slot].active = false;
        releasedClips[slot] = std::move(voices_[slot].clip);
        releasedStreams[slot] = std::move(voices_[slot].stream);
    }
}

bool Mixer::IsPlaying(VoiceHandle handle) const {
    const std::lock_guard lock(mutex_);
    const Voice* voice = Find(handle);
    return voice && voice->active;
}

void Mixer::SetVolume(VoiceHandle handle, float volume) {
    const std::lock_guard lock(mutex_);
    if (Voice* voice = Find(handle)) voice->volume = volume;
}

void Mixer::SetPitch(VoiceHandle handle, float pitch) {
    const std::lock_guard lock(mutex_);
    if (Voice* voice = Find(handle)) voice->pitch = std::max(pitch, 0.01F);
}

void Mixer::SeekVoice(VoiceHandle handle, FrameCount clipFrame) {
    const std::lock_guard lock(mutex_);
    Voice* voice = Find(handle);
    // A voice holds either a clip or a stream. A stream's target is only kept from going negative
    // here, while a clip's is also limited to its last frame. Neither path makes a finished voice
    // active again.
    if (voice && voice->stream) voice->stream->Seek(std::max<FrameCount>(clipFrame, 0));
    if (!voice || !voice->clip) return;
    const FrameCount last = std::max<FrameCount>(voice->clip->FrameLength() - 1, 0);
    voice->position = static_cast<double>(std::clamp<FrameCount>(clipFrame, 0, last));
}

FrameCount Mixer::VoicePosition(VoiceHandle handle) const {
    const std::lock_guard lock(mutex_);
    const Voice* voice = Find(handle);
    if (!voice || !voice->active) return -1;
    return static_cast<FrameCount>(voice->position);
}

std::size_t Mixer::ActiveVoiceCount() const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active; }));
}

void Mixer::SetBusVolume(Bus bus, float volume) {
    const std::lock_guard lock(mutex_);
    busVolumes_[BusIndex(bus)] = volume;
}

float Mixer::BusVolume(Bus bus) const {
    const std::lock_guard lock(mutex_);
    return busVolumes_[BusIndex(bus)];
}

void Mixer::SetMasterVolume(float volume) {
    const std::lock_guard lock(mutex_);
    masterVolume_ = volume;
}

void Mixer::SetMusic(std::shared_ptr<MusicStream> stream) {
    std::shared_ptr<MusicStream> released;
    const std::lock_guard lock(mutex_);
    released = std::exchange(music_, std::move(stream));
    // New music is always left stopped at frame 0; SetMusicPlaying(true) has to come after this
    // call.
    musicPlaying_ = false;
    musicEnded_ = false;
    musicFrame_ = 0;
    musicStartFrame_ = 0;
    musicLastOutputFrame_ = mixedFrames_;
    musicAppliedGain_ = TargetGain(Bus::Music, musicVolume_);
}

void Mixer::SetMusicPlaying(bool playing) {
    const std::lock_guard lock(mutex_);
    // Ended music refuses to start until SeekMusic or SetMusic clears the ended flag.
    musicPlaying_ = playing && music_ && !musicEnded_;
}

void Mixer::SeekMusic(FrameCount frame) {
    const std::lock_guard lock(mutex_);
    if (!music_) return;
    frame = std::max<FrameCount>(frame, 0);
    music_->Seek(frame);
    musicFrame_ = frame;
    // The lower bound for AudibleMusicFrame: until the output latency has passed, what is heard
    // still predates the seek, and the reported position waits here. Seeking ended music does not
    // restart it.
    musicStartFrame_ = frame;
    musicEnded_ = false;
    musicLastOutputFrame_ = mixedFrames_;
}

void Mixer::SetMusicVolume(float volume) {
    const std::lock_guard lock(mutex_);
    musicVolume_ = volume;
}

MusicStatus Mixer::Music() const {
    const std::lock_guard lock(mutex_);
    return MusicStatus{music_ != nullptr, musicPlaying_, musicEnded_, musicFrame_,
                       music_ ? music_->DurationFrames() : 0};
}

FrameCount Mixer::AudibleOutputFrameLocked() const {
    // The caller holds mutex_. Exact mode, or having no mixed block to time from, leaves out the
    // wall clock. The result is negative while fewer frames than the latency have been mixed.
    if (clockMode_ == ClockMode::Exact || lastMixFrames_ == 0) return mixedFrames_ - latencyFrames_;
    const double elapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - lastMixTime_).count();
    const auto elapsedFrames = static_cast<FrameCount>(elapsedSeconds * SampleRate);
    // Moves on between mixes, but by no more than the last mix or the latency, so it cannot pass
    // mixedFrames_. With 10240 mixed, latency 2048 and a last mix of 1024, the base is 8192; 500
    // elapsed frames give 8692, and 3000 stop at 9216.
    return mixedFrames_ - latencyFrames_ + std::clamp<FrameCount>(elapsedFrames, 0, std::min(latencyFrames_, lastMixFrames_));
}

FrameCount Mixer::AudibleOutputFrame() const {
    const std::lock_guard lock(mutex_);
    return AudibleOutputFrameLocked();
}

FrameCount Mixer::AudibleMusicFrame() const {
    const std::lock_guard lock(mutex_);
    // Music frames mixed but still in the output latency. If the last one went out at 10240 and
    // 8692 is audible, 1548 are unheard, so musicFrame_ 5000 reports 3452. While paused, mixing
    // goes on, this falls to zero and the position settles on musicFrame_.
    const FrameCount notYetHeard = std::max<FrameCount>(0, musicLastOutputFrame_ - AudibleOutputFrameLocked());
    return std::max(musicStartFrame_, musicFrame_ - notYetHeard);
}

FrameCount Mixer::MixedFrames() const {
    const std::lock_guard lock(mutex_);
    return mixedFrames_;
}

void Mixer::SetOutputTiming(FrameCount latencyFrames, ClockMode mode) {
    const std::lock_guard lock(mutex_);
    latencyFrames_ = std::max<FrameCount>(latencyFrames, 0);
    clockMode_ = mode;
}

FrameCount Mixer::OutputLatencyFrames() const {
    const std::lock_guard lock(mutex_);
    return latencyFrames_;
}

ClockMode Mixer::OutputClockMode() const {
    const std::lock_guard lock(mutex_);
    return clockMode_;
}

void Mixer::AddTap(std::shared_ptr<MixTap> tap) {
    const std::lock_guard lock(mutex_);
    if (tap) taps_.push_back(std::move(tap));
}

void Mixer::RemoveTap(const std::shared_ptr<MixTap>& tap) {
    const std::lock_guard lock(mutex_);
    std::erase(taps_, tap);
}

void Mixer::Mix(std::span<float> output) {
    const auto frames = static_cast<FrameCount>(output.size() / ChannelCount);
    const std::lock_guard lock(mutex_);
    for (FrameCount done = 0; done < frames;) {
        // Before `::` the name lookup ignores functions, so this is the MixBlock struct and not
        // the method called below. A request for 2500 frames is mixed as 1024, 1024 and 452, which
        // keeps each block within a tap's block size.
        const FrameCount block = std::min(frames - done, MixBlock::MaxFrames);
        MixBlock(output.data() + done * ChannelCount, block);
        done += block;
    }
    lastMixFrames_ = frames;
    lastMixTime_ = std::chrono::steady_clock::now();
}

void Mixer::MixBlock(float* output, FrameCount frames) {
    std::fill(output, output + frames * ChannelCount, 0.0F);
    for (Voice& voice : voices_) {
        if (voice.active) MixVoice(voice, output, frames);
    }
    MixMusic(output, frames);
    // Clamping waits until everything is summed and comes before the taps, so they receive the
    // same samples as the output.
    for (FrameCount sample = 0; sample < frames * ChannelCount; ++sample) output[sample] = std::clamp(output[sample], -1.0F, 1.0F);
    for (const auto& tap : taps_) tap->Push(mixedFrames_, output, frames);
    // Must come last: MixMusic and the taps take mixedFrames_ as the output position of this
    // block's first frame.
    mixedFrames_ += frames;
}

void Mixer::MixStreamVoice(Voice& voice, float* output, FrameCount frames) {
    MusicStream& stream = *voice.stream;
    // The scratch buffer is shared by the stream voices and the music, which works because each
    // one adds its samples to the output before the next one reads.
    const FrameCount read = stream.Read(std::span(musicScratch_).first(static_cast<std::size_t>(frames) * ChannelCount));
    const float targetGain = TargetGain(voice.bus, voice.volume);
    AddRamped(output, musicScratch_.data(), read, voice.appliedGain, targetGain);
    voice.appliedGain = targetGain;
    // A short read alone is not the end: a stream that has merely fallen behind stays active and
    // the rest of the block gets nothing from it. A looping stream is rewound here and sounds
    // again from the next block.
    if (read < frames && stream.HasEnded()) {
        if (voice.looping == Looping::Yes) stream.Seek(0);
        else voice.active = false;
    }
}

void Mixer::MixVoice(Voice& voice, float* output, FrameCount frames) {
    if (voice.stream) {
        MixStreamVoice(voice, output, frames);
        return;
    }
    const std::span<const float> samples = voice.clip->Samples();
    const FrameCount length = voice.clip->FrameLength();
    if (length == 0) {
        // Only the flag changes when a voice ends during mixing. The clip stays in the slot until
        // Start, Stop or StopAll takes it out, so it is not freed on the mixing thread.
        voice.active = false;
        return;
    }
    const float targetGain = TargetGain(voice.bus, voice.volume);
    const float gainStep = (targetGain - voice.appliedGain) / static_cast<float>(frames);
    float gain = voice.appliedGain;
    const double step = voice.pitch;
    const bool looping = voice.looping == Looping::Yes;
    double position = voice.position;
    for (FrameCount frame = 0; frame < frames; ++frame) {
        const auto index = static_cast<FrameCount>(position);
        // The position is fractional and the output is interpolated between neighbours: at pitch
        // 1.5 the second output frame reads 1.5, halfway between clip frames 1 and 2.
        const auto fraction = static_cast<float>(position - static_cast<double>(index));
        FrameCount next = index + 1;
        // Past the last frame a loop blends into frame 0, while a one-shot repeats its last frame
        // instead of reading beyond the clip.
        if (next >= length) next = looping ? 0 : index;
        const float* here = samples.data() + index * ChannelCount;
        const float* there = samples.data() + next * ChannelCount;
        gain += gainStep;
        output[frame * 2] += (here[0] + (there[0] - here[0]) * fraction) * gain;
        output[frame * 2 + 1] += (here[1] + (there[1] - here[1]) * fraction) * gain;
        position += step;
        if (position >= static_cast<double>(length)) {
            if (!looping) {
                voice.active = false;
                break;
            }
            // Keeps the fraction so that loops stay in time: 100.5 in a clip of 100 frames becomes
            // 0.5. The remainder also covers a step longer than the whole clip.
            position = std::fmod(position, static_cast<double>(length));
        }
    }
    voice.position = position;
    voice.appliedGain = targetGain;
}

void Mixer::MixMusic(float* output, FrameCount frames) {
    // Paused music is not read, so it resumes at the frame where it stopped.
    if (!music_ || !musicPlaying_) return;
    const FrameCount read = music_->Read(std::span(musicScratch_).first(static_cast<std::size_t>(frames) * ChannelCount));
    const float targetGain = TargetGain(Bus::Music, musicVolume_);
    AddRamped(output, musicScratch_.data(), read, musicAppliedGain_, targetGain);
    musicAppliedGain_ = targetGain;
    // Both values move only with frames really delivered, so a starved stream holds the music
    // position back while the output count runs on.
    if (read > 0) {
        musicFrame_ += read;
        musicLastOutputFrame_ = mixedFrames_ + read;
    }
    if (read < frames && music_->HasEnded()) {
        musicEnded_ = true;
        musicPlaying_ = false;
    }
}

}  // namespace Engine::Audio
