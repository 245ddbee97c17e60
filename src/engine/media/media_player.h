// The media player: a component that plays a video file into a texture, with its sound through the
// mixer. A worker decodes ahead (MediaDecoder); every frame the player advances its clock by the
// frame's unscaled time (headless runs: the stepped game time), uploads the image due at that time and
// keeps the sound started, paused and sought with it; with sound, the picture is shown the output's
// latency late, when the sound mixed with it is heard. The clock starts with the first image, so a slow
// open costs no frames.
//
// Events (main thread, during OnUpdate or the call that caused them): FirstFrameReady once per opened
// file, Finished when the clock passes the last image, ErrorOccurred with the reason when the file is
// missing, not a video, or fails part way (the player then stays on its last image, or shows none).
//
// Scene fields: "file" (assets-relative or absolute; empty: nothing opened), "playOnStart", "bus"
// ("Music" by default) and "volume". Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/event.h"
#include "engine/media/media_decoder.h"
#include "engine/render/video_player.h"

namespace Engine::Media {

enum class Autoplay { No, Yes };

class MediaPlayer : public VideoPlayer {
public:
    std::string file;
    bool playOnStart = false;
    Audio::Bus bus = Audio::Bus::Music;
    float volume = 1.0f;

    Event<> FirstFrameReady;
    Event<> Finished;
    Event<const std::string&> ErrorOccurred;

    // Closes what was open and opens `path` (assets-relative or absolute); the first image shows once
    // decoded. With Autoplay::Yes the clock runs from that image on.
    void Open(const std::filesystem::path& path, Autoplay autoplay);
    // Stops the sound, drops the decoder and the picture.
    void Close();
    void Play();
    void Pause();
    // Moves the clock (clamped to 0 and the duration when known) and the sound; the picture follows as
    // soon as the image at that time is decoded.
    void Seek(double seconds);

    bool IsOpen() const { return decoder_ != nullptr; }
    bool IsPlaying() const { return playing_; }
    // The first image was shown and no error came since.
    bool IsReady() const { return shownFrames_ > 0 && error_.empty(); }
    bool HasFinished() const { return finished_; }
    bool HasSound() const { return sound_ != nullptr; }
    bool HasError() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    double Time() const { return clock_; }
    // Seconds the file states; 0 while opening and when it states none.
    double Duration() const { return duration_; }
    // Images uploaded since the file was opened.
    std::uint64_t ShownFrames() const { return shownFrames_; }

    std::int64_t Frame() const override;
    std::shared_ptr<Texture> GetTexture() const override { return shownFrames_ > 0 ? texture_ : nullptr; }

    // Stepped (headless) runs wait for each image due instead of showing the last one decoded, so a
    // run is repeatable. Process-wide; real-time play leaves it off.
    static void SetFrameWait(FrameWait wait);

    // The mixer the sound plays on; null: the audio system's, or silent when there is none.
    void SetMixer(Audio::Mixer* mixer) { mixer_ = mixer; }

    // Advances the clock by `seconds` and shows the image due; what OnUpdate does with the frame's time.
    void Advance(double seconds);

    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("file", &MediaPlayer::file)
            .Field("playOnStart", &MediaPlayer::playOnStart)
            .Field("bus", &MediaPlayer::bus)
            .Field("volume", &MediaPlayer::volume)
            .Method("Play", &MediaPlayer::Play)
            .Method("Pause", &MediaPlayer::Pause)
            .Method("Close", &MediaPlayer::Close);
    }

private:
    Audio::Mixer* Mixer() const;
    // How long after mixing the sound is heard (0 without sound).
    double SoundLatencySeconds() const;
    void StartSound();
    void StopSound();
    void Fail(const std::string& reason);
    void Finish();

    std::unique_ptr<MediaDecoder> decoder_;
    bool infoRead_ = false;
    std::shared_ptr<Audio::MusicStream> sound_;
    Audio::VoiceHandle voice_{};
    Audio::Mixer* mixer_ = nullptr;
    std::shared_ptr<Texture> texture_;
    DecodedFrame frame_;
    double frameInterval_ = 1.0 / 30.0;
    double duration_ = 0;
    double clock_ = 0;
    double lastFrameSeconds_ = -1;
    std::uint64_t shownFrames_ = 0;
    bool playing_ = false;
    bool finished_ = false;
    std::string error_;
};

void RegisterMediaComponents();

}  // namespace Engine::Media
