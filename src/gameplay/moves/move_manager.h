// Turns the music's move tracks into moves on the grids. It listens to one move track per player
// (chosen by game mode, difficulty and body mode) on the audio system's music event-track player:
// when the playhead enters an event's span it creates the event's moves (lead-in 0), drives their
// lead-in while the playhead crosses the span, and makes them alive once the span has passed. It keeps
// every move object of both players so that the run can pause, resume, complete or clear them.
//
// An event's moves are made once: a text that does not parse is reported once and makes nothing; a
// move that cannot be configured (bad payload, cell off the grid) is removed and skipped, the others
// of its event still play; a span already over on its first call (a hitch, a seek) is alive at once.
// The player outlives scenes: every handler is unregistered at teardown.
//
// Scene fields: "p1Difficulty", "p2Difficulty", "touchTemplate", "clapTemplate", "swipeTemplate",
// "poseTemplate" (template names; empty: that kind makes no move), "gameplayManager" (optional: the
// first one in the scene, disabled or not), the four debug labels. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/event_dispatcher.h"
#include "engine/audio/event_track.h"
#include "engine/audio/track_event.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/text.h"
#include "gameplay/data/move_data.h"
#include "core/game_configuration.h"
#include "gameplay/moves/base_move.h"
#include "gameplay/moves/player_events.h"
#include "toolkit/memory/scene_singleton.h"

namespace Engine::Audio {
class MusicEventPlayer;
}

namespace Kinetra::Gameplay {

class MoveManager : public Orvo::CommonToolkit::MemoryManagement::SceneSingleton<MoveManager> {
public:
    using MoveQueue = std::map<int, std::vector<Engine::Live<BaseMove<>>>>;

    GameDifficulty p1Difficulty = GameDifficulty::Null;
    GameDifficulty p2Difficulty = GameDifficulty::Null;
    std::vector<Engine::Live<Engine::Node>> activeMoves;
    std::string touchTemplate = "TouchMove";
    std::string clapTemplate;
    std::string swipeTemplate;
    std::string poseTemplate;
    Engine::Live<Engine::Component> gameplayManager;  // a GameplayRun
    const Engine::Audio::EventTrack* p1EventTrack = nullptr;
    const Engine::Audio::EventTrack* p2EventTrack = nullptr;
    MoveQueue playerOneQueuedMoves;
    MoveQueue playerTwoQueuedMoves;
    Engine::Live<Engine::Text> p1CurrentMoveCollectionIdDebugLabel;
    Engine::Live<Engine::Text> p1CurrentMoveCountDebugLabel;
    Engine::Live<Engine::Text> p2CurrentMoveCollectionIdDebugLabel;
    Engine::Live<Engine::Text> p2CurrentMoveCountDebugLabel;
    int p1RunningMoveCount = 0;
    int p2RunningMoveCount = 0;

    static inline bool MoveInfoVisible = false;
    static inline Engine::Event<bool> OnMoveInfoVisibilityChanged;
    static inline Engine::Event<> OnBeatPulse;
    // Kept for older moves pushed back on each creation; drawing follows sibling order (a new move is
    // the last child of its grid root), so it changes nothing on screen.
    static constexpr glm::vec3 zPushDepth{0.0f, 0.0f, 0.0001f};
    static inline bool p1AutoCompleteMoves = false;
    static inline bool p2AutoCompleteMoves = false;

    // Starts the run on the scene's manager: Initialize.
    static void StartGameplay();
    // Store a player's choice; true when the run can start (see the file on song selection).
    static bool SetPlayer1Difficulty(GameDifficulty difficulty);
    static bool SetPlayer2Difficulty(GameDifficulty difficulty);
    // Ended moves (completed or failed, waiting for removal) stay as they are; the others pause, and
    // on resume every paused move turns alive, lead-in ones too.
    static void SetActiveMovesPaused(bool paused);
    // -1: every player's. Only alive moves react.
    static void CompleteActiveMoves(int playerIndex);
    // Removes every move at once for a restart; removed moves report nothing.
    static void ClearAllMoves();
    static void SetMoveInfoVisibility(bool visible);
    static void SetAutoCompleteMoves(int playerIndex, bool on);
    static bool AutoCompleteMoves(int playerIndex);
    // The removal hook of a move: forgets its object (no manager, or an emptied list, is fine).
    static void RemoveActiveMove(const Engine::Node& moveObject);

    // Before Initialize: listen on this player instead of the audio system's.
    // The caller keeps it alive past this manager.
    void UsePlayer(Engine::Audio::MusicEventPlayer& player) {
        player_ = &player;
        usingOwnPlayer_ = true;
    }
    void Initialize();
    void SetDebugLabelsForTwistedTime(bool active);
    void ShowMoveInfo(bool visible);

    // The timed handler of a player's move track.
    void OnNewInstructionsLeadInReceived(int playerIndex, const Engine::Audio::TrackEvent& event, std::int64_t sampleTime);
    // Lead-in progress of a span at a sample: 0 at its start, 1 at and past its end (also for a span
    // of no length).
    static float LeadInProgress(const Engine::Audio::TrackEvent& event, std::int64_t sampleTime);

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("p1Difficulty", &MoveManager::p1Difficulty)
            .Field("p2Difficulty", &MoveManager::p2Difficulty)
            .Field("touchTemplate", &MoveManager::touchTemplate)
            .Field("clapTemplate", &MoveManager::clapTemplate)
            .Field("swipeTemplate", &MoveManager::swipeTemplate)
            .Field("poseTemplate", &MoveManager::poseTemplate)
            .Field("gameplayManager", &MoveManager::gameplayManager)
            .Field("p1CurrentMoveCollectionIdDebugLabel", &MoveManager::p1CurrentMoveCollectionIdDebugLabel)
            .Field("p1CurrentMoveCountDebugLabel", &MoveManager::p1CurrentMoveCountDebugLabel)
            .Field("p2CurrentMoveCollectionIdDebugLabel", &MoveManager::p2CurrentMoveCollectionIdDebugLabel)
            .Field("p2CurrentMoveCountDebugLabel", &MoveManager::p2CurrentMoveCountDebugLabel)
            .Method("Initialize", &MoveManager::Initialize)
            .Method("SetDebugLabelsForTwistedTime", &MoveManager::SetDebugLabelsForTwistedTime);
    }

private:
    struct PlayerTrack {
        std::string name;
        std::set<int> created;        // events whose moves were made since the last clear
        std::set<int> unparsable;     // reported once
    };

    Engine::Audio::MusicEventPlayer* Player();
    void RegisterMoveTrack(int playerIndex, GameDifficulty difficulty);
    MoveQueue& QueueOf(int playerIndex) { return playerIndex == 0 ? playerOneQueuedMoves : playerTwoQueuedMoves; }
    void InitializeMoveCollection(int index, int playerIndex, const MoveCollection& collection, MoveQueue& queue,
                                  float progress);
    // The configured move, or null when the kind has no template (logged once per kind).
    BaseMove<>* InstantiateMoveTemplate(const std::shared_ptr<Data::MoveData>& data, int playerIndex);
    void UpdateQueuedMove(int index, std::vector<Engine::Live<BaseMove<>>>& moves, float progress, MoveQueue& queue);
    const Engine::Node* TemplateFor(MoveType type);
    void ClearMoves();
    void SetPaused(bool paused);
    void CompleteMoves(int playerIndex);
    std::string SongName() const;

    Engine::Audio::MusicEventPlayer* player_ = nullptr;
    bool usingOwnPlayer_ = false;
    std::vector<Engine::Audio::EventHandlerToken> tokens_;
    std::array<PlayerTrack, 2> tracks_;
    std::set<MoveType> kindsReported_;
    bool initialized_ = false;
    Engine::EventToken infoToken_ = 0;
};

// The move of a move object: on the object itself, else among its children.
BaseMove<>* MoveOf(const Engine::Node& moveObject);

}  // namespace Kinetra::Gameplay
