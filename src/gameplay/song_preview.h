// The song preview screen: plays one song through the music event-track player and shows what its
// choreography says while it plays: an image that pulses on every "BeatPulse" event, the current
// "SongSections" name, the player-facing call-out of the latest game instruction ("Switch sides!"; the
// internal ones, such as the recording controls, show nothing), the song's name and artist and its
// progress. It starts at the song's preview point and starts there again when the song ends. It
// listens only; no moves, scores or players are involved.
//
// The song is GameplayConfiguration::currentSongID (a guid or a song folder's name), or the first
// shipped song when that is empty. The player is the audio system's, unless a test hands in its own.
// Leaving the screen pauses the music and removes the handlers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/event_dispatcher.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/render/image.h"
#include "engine/render/text.h"

namespace Engine::Audio {
class MusicEventPlayer;
}

namespace Kinetra::Gameplay {

struct SongData;
struct SongDataCollection;

class SongPreview : public Engine::Component {
public:
    // Scene fields: the widgets it fills (any may be left out).
    Engine::Live<Engine::Image> beatPulse;      // scaled up on each beat and back
    Engine::Live<Engine::Text> titleLabel;      // the song's display name
    Engine::Live<Engine::Text> artistLabel;
    Engine::Live<Engine::Text> sectionLabel;    // the current section
    Engine::Live<Engine::Text> instructionLabel;  // the latest instruction's call-out
    Engine::Live<Engine::Image> progressBar;    // a filled image: sample time over the song's length
    Engine::Live<Engine::Text> timeLabel;       // "0:32 / 1:37"

    float pulseScale = 1.35f;     // the image's scale on the beat
    float pulseSeconds = 0.3f;    // time to ease back to its rest size
    Engine::Color pulseColor = Engine::Color::White();  // its colour on the beat, fading to its own
    std::string instructionTrack = "GameInstructions";

    // The song the configuration chooses from a collection: by guid or folder name, the first song
    // for an empty id; null when there is none.
    static const SongData* ChooseSong(const SongDataCollection& songs, std::string_view songID);
    // What a player is shown for a game instruction ("Start_Twisted" -> "Twisted!"); empty for the
    // end of a phase and for instructions meant for the game alone (recording, end of play).
    static std::string_view CallOut(std::string_view instruction);

    // Before the first frame: plays on this player instead of the audio system's.
    void UsePlayer(Engine::Audio::MusicEventPlayer& player) {
        player_ = &player;
        injectedPlayer_ = true;
    }
    // Before the first frame: previews this song instead of the configured one.
    void UseSong(const SongData& song) { song_ = &song; }

    // What the screen shows, for tests and tools.
    const SongData* CurrentSong() const { return song_; }
    int BeatCount() const { return beatCount_; }
    // 1 at rest, pulseScale on the beat.
    float CurrentPulse() const { return currentPulse_; }
    const std::string& CurrentSection() const { return section_; }
    // The latest instruction's call-out.
    const std::string& CurrentInstruction() const { return instruction_; }
    float Progress() const { return progress_; }
    // Times the song ended and started again from its preview point.
    int Loops() const { return loops_; }

    void OnStart() override;
    void OnUpdate() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("beatPulse", &SongPreview::beatPulse)
            .Field("titleLabel", &SongPreview::titleLabel)
            .Field("artistLabel", &SongPreview::artistLabel)
            .Field("sectionLabel", &SongPreview::sectionLabel)
            .Field("instructionLabel", &SongPreview::instructionLabel)
            .Field("progressBar", &SongPreview::progressBar)
            .Field("timeLabel", &SongPreview::timeLabel)
            .Field("pulseScale", &SongPreview::pulseScale)
            .Field("pulseSeconds", &SongPreview::pulseSeconds)
            .Field("pulseColor", &SongPreview::pulseColor)
            .Field("instructionTrack", &SongPreview::instructionTrack);
    }

private:
    void Start(Engine::Audio::MusicEventPlayer& player, const SongData& song);
    void ShowProblem(const std::string& text);
    void ShowPulse(float pulse);
    void ShowProgress();
    void StartAgain();

    Engine::Audio::MusicEventPlayer* player_ = nullptr;
    bool injectedPlayer_ = false;  // the caller keeps it alive past this component
    const SongData* song_ = nullptr;
    std::vector<Engine::Audio::EventHandlerToken> handlers_;
    bool playing_ = false;
    std::int64_t startSample_ = 0;  // the song's preview point
    int loops_ = 0;

    std::int64_t lastBeatSample_ = -1;
    int beatCount_ = 0;
    float currentPulse_ = 1;
    std::string section_;
    std::string instruction_;
    float progress_ = 0;
    int shownSeconds_ = -1;
    Engine::Color restColor_ = Engine::Color::White();
};

// Makes the gameplay components known to scene files; repeats are harmless.
void RegisterGameplayComponents();

}  // namespace Kinetra::Gameplay
