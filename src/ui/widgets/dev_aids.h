// Testers' aids on screens of development builds.
//   ChoreographyScrubber       a slider over the song: moving it seeks the music to that fraction of the
//                              song and clears the moves on the grids; the move manager then makes the
//                              moves of wherever the music now is. While not held, the slider shows
//                              where the music is ("followMusic").
//   DebugConsoleConfiguration  on enable, allows the in-game debug panel only when this build's app
//                              identifier is the development build's ("developmentIdentifier"); in any
//                              other build the panel is closed and its key does nothing.
// Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/selectable.h"
#include "engine/wired_event.h"

namespace Engine::Audio {
class MusicEventPlayer;
}

namespace Kinetra::Utility {

class ChoreographyScrubber : public Engine::Component {
public:
    // Empty: the slider on this node.
    Engine::Live<Engine::Slider> slider;
    bool followMusic = true;

    // Seeks the music to `fraction` (0..1, clamped) of the song and clears the moves; nothing before a
    // song is loaded.
    void Scrub(float fraction);
    // Tests: scrub this player instead of the audio system's. The caller keeps it alive.
    void UsePlayer(Engine::Audio::MusicEventPlayer& player) { player_ = &player; }

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("slider", &ChoreographyScrubber::slider)
            .Field("followMusic", &ChoreographyScrubber::followMusic)
            .Method("Scrub", &ChoreographyScrubber::Scrub);
    }

private:
    Engine::Audio::MusicEventPlayer* Player();
    Engine::Audio::MusicEventPlayer* player_ = nullptr;
    Engine::Live<Engine::Slider> listenedTo_;
    Engine::EventToken token_ = 0;
};

class DebugConsoleConfiguration : public Engine::Component {
public:
    std::string developmentIdentifier = "org.kinetra.game.dev";

    // Whether the panel may open in a build with this identifier.
    bool AllowsPanelFor(std::string_view applicationIdentifier) const { return applicationIdentifier == developmentIdentifier; }

    void OnEnable() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("developmentIdentifier", &DebugConsoleConfiguration::developmentIdentifier);
    }
};

}  // namespace Kinetra::Utility
