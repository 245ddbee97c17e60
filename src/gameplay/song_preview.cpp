/*
 * Plays one song and turns the events of its choreography into text, a pulsing image and a
 * progress bar. OnStart settles on a song and a player, then Start loads the choreography,
 * registers three handlers and plays from the preview point. The handlers record the latest beat,
 * section and call-out; OnUpdate works out the pulse and progress from the player's sample time
 * and starts the song over once the player has stopped. The handlers capture this component, so
 * OnTeardown has to take them back from a player that outlives it.
 */
#include "gameplay/song_preview.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/audio/audio_system.h"
#include "engine/audio/music_event_player.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/reflection.h"
#include "gameplay/data/song_data.h"
#include "gameplay/data/song_lookup.h"
#include "gameplay/data/track_names.h"
#include "core/game_configuration.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/grid/move_grid_controller.h"
#include "gameplay/moves/player_events.h"
#include "gameplay/moves/move_manager.h"
#include "gameplay/moves/touch.h"
#include "gameplay/moves/swipe.h"
#include "gameplay/moves/clap.h"
#include "gameplay/moves/pose.h"
#include "gameplay/display/subspot_controller.h"
#include "gameplay/display/chevron_orientation_controller.h"

namespace Kinetra::Gameplay {
namespace {

using Data::GlobalEventTrackNames;

// A label left out of the scene is skipped, and equal text is not assigned again.
void SetText(const Engine::Live<Engine::Text>& label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

// 97 gives "1:37". Minutes do not roll over into hours: 3700 gives "61:40".
std::string MinutesAndSeconds(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

using Data::GlobalGameInstructionEventNames;

// The call-outs of the instructions a player sees; every other instruction shows nothing.
struct CallOutText {
    // Both views own nothing; the constexpr table below can only refer to text that lives as long
    // as the program.
    std::string_view instruction;
    std::string_view text;
};
constexpr CallOutText CallOuts[] = {
    {GlobalGameInstructionEventNames::StartSwitchSides, "Switch sides!"},
    {GlobalGameInstructionEventNames::StartCashGrab, "Cash grab!"},
    {GlobalGameInstructionEventNames::StartTwisted, "Twisted!"},
};

}  // namespace

// Matches the whole name exactly. The result refers to the table's text, not to the argument, so
// it may be kept after the event is gone.
std::string_view SongPreview::CallOut(std::string_view instruction) {
    for (const CallOutText& callOut : CallOuts)
        if (callOut.instruction == instruction) return callOut.text;
    return {};
}

// The result points into the collection, which must outlive its use. OnStart comes here only for
// an empty id and passes other ids to FindSong.
const SongData* SongPreview::ChooseSong(const SongDataCollection& songs, std::string_view songID) {
    if (songID.empty()) return songs.songList.empty() ? nullptr : songs.songList.front().get();
    return songs.Find(songID);
}

void SongPreview::OnStart() {
    // Read before ShowPulse first changes the image: each pulse blends from this colour, so the
    // tint never builds up.
    if (auto* image = beatPulse.Get()) restColor_ = image->color;
    const std::string& songID = GameplayConfiguration::currentSongID;
    // A song handed in through UseSong is already set here and wins over the configuration.
    if (!song_) song_ = songID.empty() ? ChooseSong(SongDataCollection::Shipped(), songID) : FindSong(songID);
    if (!song_) {
        ShowProblem(songID.empty() ? std::string("No songs") : "No song '" + songID + "'");
        return;
    }
    if (!player_) {
        if (!Engine::Audio::AudioSystem::HasCurrent()) {
            ShowProblem("No sound");
            return;
        }
        player_ = &Engine::Audio::AudioSystem::Current().MusicPlayer();
    }
    Start(*player_, *song_);
}

void SongPreview::Start(Engine::Audio::MusicEventPlayer& player, const SongData& song) {
    SetText(titleLabel, song.displayName);
    SetText(artistLabel, song.artist);
    try {
        player.Load(song.songChoreography);
    } catch (const std::exception& error) {
        // No handler is registered and playing_ is still false, so OnUpdate stays idle and the
        // message remains in the title.
        ShowProblem(error.what());
        return;
    }
    handlers_.push_back(player.RegisterHandler(std::string(GlobalEventTrackNames::BeatPulse), [this](const auto& event) {
        // The maximum keeps an event that arrives late from moving the pulse back to an earlier
        // onset.
        lastBeatSample_ = std::max<std::int64_t>(lastBeatSample_, event.StartSample());
        ++beatCount_;
    }));
    // Timed, so that the section is right from any position, not only from its first sample on.
    handlers_.push_back(player.RegisterTimedHandler(std::string(GlobalEventTrackNames::ArrangementSections),
                                                    [this](const auto& event, std::int64_t, std::int64_t, float) {
                                                        // A timed handler is called again and again during
                                                        // one section; only a change of name goes on to the
                                                        // label.
                                                        if (section_ == event.Text()) return;
                                                        section_ = event.Text();
                                                        SetText(sectionLabel, section_);
                                                    }));
    handlers_.push_back(player.RegisterHandler(instructionTrack, [this](const auto& event) {
        // Recording controls and the end of play are the game's business: they leave the call-out.
        const std::string_view instruction = event.Text();
        const bool endsPhase = instruction.starts_with("End_") && instruction != GlobalGameInstructionEventNames::EndGameplay;
        const std::string_view callOut = CallOut(instruction);
        // Three outcomes: a name in the table replaces the call-out, an "End_" name other than
        // EndGameplay clears it, and the rest leave it as it is.
        if (callOut.empty() && !endsPhase) return;
        instruction_ = callOut;
        SetText(instructionLabel, instruction_);
    }));
    // A preview point past the end (or before the start) previews from the start.
    const double length = player.LengthSeconds();
    // A length of 0 or less counts as unknown and accepts any point from 0 on. With a length of 97
    // s, a point at 40 is kept and one at 120 falls back to 0.
    const bool within = song.previewStartSeconds >= 0 && (length <= 0 || song.previewStartSeconds < length);
    if (!within)
        Engine::Log::Warning("Song '", song.folder.filename().string(), "': \"previewStartSeconds\" ", song.previewStartSeconds,
                             " is past its end (", length, " s); previewing from the start");
    const double start = within ? song.previewStartSeconds : 0.0;
    startSample_ = static_cast<std::int64_t>(start * player.SampleRate());
    player.Seek(startSample_);
    player.Play();
    // Set last, because OnUpdate relies on it to mean that the player is loaded and started.
    playing_ = true;
    Engine::Log::Info("Previewing \"", song.displayName, "\" (", song.folder.filename().string(), ")");
}

void SongPreview::ShowProblem(const std::string& text) {
    Engine::Log::Error("Song preview: ", text);
    SetText(titleLabel, text);
}

void SongPreview::OnUpdate() {
    if (!playing_) return;
    const int sampleRate = player_->SampleRate();
    float pulse = 1;
    // A last beat of -1 means none has been heard yet; the image then stays at rest.
    if (lastBeatSample_ >= 0 && sampleRate > 0 && pulseSeconds > 0) {
        const double since = static_cast<double>(player_->SampleTime() - lastBeatSample_) / sampleRate;
        // With pulseScale 1.35 and pulseSeconds 0.3, 0.15 s after the beat leaves 0.5, so the
        // pulse is 1 + 0.35 * 0.25 = 1.0875. The clamp holds the peak if the beat lies ahead of
        // the sample time.
        const float left = 1.0f - static_cast<float>(std::clamp(since / pulseSeconds, 0.0, 1.0));
        // Up at once on the beat, then easing back: the eye reads the onset as the beat.
        pulse = 1.0f + (pulseScale - 1.0f) * left * left;
    }
    ShowPulse(pulse);
    ShowProgress();
    // The player stops at the end of the song; the preview goes round.
    if (!player_->IsPlaying()) StartAgain();
}

void SongPreview::StartAgain() {
    player_->Seek(startSample_);
    player_->Play();
    // Without this the maximum in the beat handler would hold the last beat of the finished round,
    // and the earlier beats of the new one would not pulse.
    lastBeatSample_ = -1;
    instruction_.clear();
    SetText(instructionLabel, instruction_);
    ++loops_;
}

void SongPreview::ShowPulse(float pulse) {
    // Kept before the image is looked up, so CurrentPulse is right even in a scene without one.
    currentPulse_ = pulse;
    auto* image = beatPulse.Get();
    if (!image) return;
    image->GetNode().SetLocalScale(glm::vec3(pulse, pulse, 1.0f));
    // Turns the scale back into a share of the full pulse: 1.0875 of 1.35 gives 0.25. A pulseScale
    // of 1 or less gives no tint and avoids dividing by zero.
    const float strength = pulseScale > 1.0f ? (pulse - 1.0f) / (pulseScale - 1.0f) : 0.0f;
    image->color = Engine::Lerp(restColor_, pulseColor, strength);
}

void SongPreview::ShowProgress() {
    const double length = player_->LengthSeconds();
    const double seconds = static_cast<double>(player_->SampleTime()) / std::max(1, player_->SampleRate());
    progress_ = length > 0 ? static_cast<float>(std::clamp(seconds / length, 0.0, 1.0)) : 0.0f;
    if (auto* bar = progressBar.Get()) bar->fillAmount = progress_;
    // The label changes once a second, so its text is not rebuilt every frame.
    const int whole = static_cast<int>(seconds);
    // shownSeconds_ starts at -1, so second 0 is written too.
    if (whole == shownSeconds_) return;
    shownSeconds_ = whole;
    // The elapsed time is cut and the length rounded: 32.9 of 96.6 s reads "0:32 / 1:37".
    SetText(timeLabel, MinutesAndSeconds(whole) + " / " + MinutesAndSeconds(static_cast<int>(length + 0.5)));
}

void SongPreview::OnTeardown() {
    if (!player_) return;
    // The audio system may already be gone when the world is torn down after it.
    const bool fromAudioSystem = Engine::Audio::AudioSystem::HasCurrent() &&
                                 &Engine::Audio::AudioSystem::Current().MusicPlayer() == player_;
    // Until this check passes, player_ is only compared and never followed, as it may point to a
    // player that is gone.
    if (fromAudioSystem || injectedPlayer_) {
        for (const auto token : handlers_) player_->UnregisterHandler(token);
        if (playing_) player_->Pause();
    }
    handlers_.clear();
    playing_ = false;
    player_ = nullptr;
}

// The string is the name a class is registered under: those in MoveTypes and Display go in without
// their namespace.
void RegisterGameplayComponents() {
    Engine::ComponentRegistry::Instance().Register<SongPreview>("SongPreview");
    Engine::ComponentRegistry::Instance().Register<GridManager>("GridManager");
    Engine::ComponentRegistry::Instance().Register<MoveGridController>("MoveGridController");
    Engine::ComponentRegistry::Instance().Register<MoveManager>("MoveManager");
    Engine::ComponentRegistry::Instance().Register<MoveTypes::Touch>("Touch");
    Engine::ComponentRegistry::Instance().Register<MoveTypes::Swipe>("Swipe");
    Engine::ComponentRegistry::Instance().Register<MoveTypes::Clap>("Clap");
    Engine::ComponentRegistry::Instance().Register<MoveTypes::Pose>("Pose");
    Engine::ComponentRegistry::Instance().Register<Display::SubspotController>("SubspotController");
    Engine::ComponentRegistry::Instance().Register<Display::ChevronOrientationController>("ChevronOrientationController");
}

}  // namespace Kinetra::Gameplay
