/*
 * Turns timed events on the music player's tracks into moves on the players' grids. Initialize
 * registers one handler per player's track; its callbacks compute a lead-in progress, build the
 * event's moves on the first call and pass the progress on to them in later calls. The moves wait
 * in a per-player queue keyed by event index until progress reaches 1, when they leave the queue
 * and turn alive. The active list holds their objects from creation on, and pausing, completing
 * and clearing work through it. Difficulties have to be set before the first Initialize, since
 * they pick the tracks.
 */
#include "gameplay/moves/move_manager.h"

#include <algorithm>
#include <exception>

#include "core/game_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/music_event_player.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "gameplay/data/track_names.h"
#include "gameplay/grid/grid_manager.h"

namespace Kinetra::Gameplay {
namespace {

using Core::GameManager;
using Data::GlobalEventTrackNames;

bool IsSolo() { return GameManager::CurrentGameMode() == GameManager::GameMode::Solo; }

const char* PlayerPrefix(int playerIndex) { return playerIndex == 0 ? "P1" : "P2"; }

// Runs on lead-in callbacks, so a label is written only when its text really changes; an unset
// label is ignored.
void SetLabel(const Engine::Live<Engine::Text>& label, std::string text) {
    if (label && label->text != text) label->text = std::move(text);
}

}  // namespace

// A move may sit on the object itself or on a child, as when a container is built around it.
// Inactive children count too, so a move is also found below a switched-off node.
BaseMove<>* MoveOf(const Engine::Node& moveObject) {
    if (auto* move = moveObject.GetComponent<BaseMove<>>()) return move;
    return moveObject.GetComponentInChildren<BaseMove<>>(Engine::IncludeInactive::Yes);
}

void MoveManager::OnCreate() {
    SceneSingleton::OnCreate();
    // A manager that did not become the scene's instance stops here and never listens for
    // visibility changes.
    if (instance.Get() != this) return;
    infoToken_ = OnMoveInfoVisibilityChanged.Subscribe([this](bool visible) { ShowMoveInfo(visible); });
    if (GameManager::CurrentGameState() == GameManager::GameState::Play) ShowMoveInfo(MoveInfoVisible);
}

void MoveManager::OnTeardown() {
    OnMoveInfoVisibilityChanged.Unsubscribe(infoToken_);
    // The music player lives on past the scene: none of our handlers may stay behind.
    const bool playerAlive = player_ && (usingOwnPlayer_ || (Engine::Audio::AudioSystem::HasCurrent() &&
                                                             &Engine::Audio::AudioSystem::Current().MusicPlayer() == player_));
    // player_ is a raw pointer, so it is dereferenced only if it is the manager's own player or
    // still the current audio system's player. Otherwise the tokens are simply dropped.
    if (playerAlive)
        for (const auto token : tokens_) player_->UnregisterHandler(token);
    tokens_.clear();
}

// Looks the player up on first use and keeps it. While there is no audio system the result stays
// null and the next call tries again.
Engine::Audio::MusicEventPlayer* MoveManager::Player() {
    if (!player_ && Engine::Audio::AudioSystem::HasCurrent()) player_ = &Engine::Audio::AudioSystem::Current().MusicPlayer();
    return player_;
}

std::string MoveManager::SongName() const {
    return GameplayConfiguration::currentSongID.empty() ? std::string("the loaded song") : GameplayConfiguration::currentSongID;
}

void MoveManager::StartGameplay() {
    if (!HasInstance()) {
        Engine::Log::Error("StartGameplay: the scene has no move manager");
        return;
    }
    instance->Initialize();
}

// The result says whether the other player's choice is already in. With two players, the first to
// choose gets false and the second gets true; solo gets true at once.
bool MoveManager::SetPlayer1Difficulty(GameDifficulty difficulty) {
    MoveManager* manager = Instance();
    manager->p1Difficulty = difficulty;
    return IsSolo() || manager->p2Difficulty != GameDifficulty::Null;
}

bool MoveManager::SetPlayer2Difficulty(GameDifficulty difficulty) {
    MoveManager* manager = Instance();
    manager->p2Difficulty = difficulty;
    return manager->p1Difficulty != GameDifficulty::Null;
}

void MoveManager::Initialize() {
    Engine::Audio::MusicEventPlayer* player = Player();
    if (!player) {
        Engine::Log::Error("Move manager: no music player to take the move tracks from");
        return;
    }
    // A restart starts the run again without registering a second time.
    if (!initialized_) {
        // Set only after a player was found, so an Initialize that failed for want of one can be
        // repeated and will still register.
        initialized_ = true;
        tokens_.push_back(player->RegisterHandler(std::string(GlobalEventTrackNames::BeatPulse),
                                                  [](const Engine::Audio::TrackEvent&) { OnBeatPulse.Raise(); }));
        RegisterMoveTrack(0, p1Difficulty);
        if (!IsSolo()) RegisterMoveTrack(1, p2Difficulty);
    }
    Engine::Component* run = gameplayManager.Get();
    // The fallback search includes inactive objects because the run component starts out disabled
    // in the scene.
    if (!run) run = dynamic_cast<Engine::Component*>(GetWorld().FindFirst<GameplayRun>(Engine::IncludeInactive::Yes));
    if (run) {
        // Both switches are needed: an enabled component on an inactive node would not run, nor
        // would a disabled one on an active node.
        run->GetNode().SetActive(true);
        run->SetEnabled(true);
    }
    GameManager::SetGameState(GameManager::GameState::Play);
}

void MoveManager::RegisterMoveTrack(int playerIndex, GameDifficulty difficulty) {
    const auto name = GlobalEventTrackNames::GetTrackName(playerIndex, difficulty, GameManager::IsArmsOnly());
    const Engine::Audio::EventTrack*& track = playerIndex == 0 ? p1EventTrack : p2EventTrack;
    // Cleared first, so each early return below leaves the player without a track instead of with
    // the one from an earlier choice.
    track = nullptr;
    if (!name) {
        Engine::Log::Error("Move manager: player ", playerIndex + 1, " has no difficulty chosen; that player gets no moves");
        return;
    }
    // Stored before the track is looked up, because the event handler finds the track again by
    // this name.
    tracks_[static_cast<std::size_t>(playerIndex)].name = std::string(*name);
    track = player_->FindTrack(*name);
    if (!track) {
        Engine::Log::Error("Song ", SongName(), " has no move track \"", *name, "\"; player ", playerIndex + 1,
                           " gets no moves");
        return;
    }
    // The handler captures this manager, so its token is kept for OnTeardown to unregister.
    tokens_.push_back(player_->RegisterTimedHandler(
        std::string(*name), [this, playerIndex](const Engine::Audio::TrackEvent& event, std::int64_t sampleTime,
                                                std::int64_t, float) {
            OnNewInstructionsLeadInReceived(playerIndex, event, sampleTime);
        }));
}

float MoveManager::LeadInProgress(const Engine::Audio::TrackEvent& event, std::int64_t sampleTime) {
    const std::int64_t start = event.StartSample();
    const std::int64_t end = event.EndSample();
    // At or past the end the lead-in is over, also for a span of no length (0 / 0 would never finish).
    if (sampleTime >= end) return 1.0f;
    // Reached when the span has no length, or a negative one, and its end is still ahead: progress
    // stays 0 and the division below never sees a zero or negative length.
    if (end <= start) return 0.0f;
    // For a span from 1000 to 5000, sample 2000 leaves 3000 / 4000 = 0.75, so progress is 0.25.
    // Sample 0 would leave 1.25, which is capped at 1 so that progress does not drop below 0.
    const double left = static_cast<double>(end - sampleTime) / static_cast<double>(end - start);
    return static_cast<float>(1.0 - std::min(left, 1.0));
}

void MoveManager::OnNewInstructionsLeadInReceived(int playerIndex, const Engine::Audio::TrackEvent& event,
                                                  std::int64_t sampleTime) {
    if (!event.HasText()) return;
    const float progress = LeadInProgress(event, sampleTime);
    PlayerTrack& known = tracks_[static_cast<std::size_t>(playerIndex == 0 ? 0 : 1)];
    // Looked up by name each time: handlers outlive a choreography, the track of an older one is gone.
    const Engine::Audio::EventTrack* track = player_ ? player_->FindTrack(known.name) : nullptr;
    (playerIndex == 0 ? p1EventTrack : p2EventTrack) = track;
    // The event's position in its track is its identity for the queue and for the created and
    // unparsable sets. Without a track, or for an event the track does not hold, there is nothing
    // to update.
    const int index = track ? track->IndexOf(event) : -1;
    if (index < 0) return;
    MoveQueue& queue = QueueOf(playerIndex);
    // A queued event gets its new progress and an unknown one is built. One that is in created but
    // no longer queued has already turned alive, so a late callback must not build it again.
    if (const auto queued = queue.find(index); queued != queue.end()) {
        UpdateQueuedMove(index, queued->second, progress, queue);
    } else if (!known.created.contains(index) && !known.unparsable.contains(index)) {
        MoveCollection collection;
        try {
            collection = MoveCollection::Parse(event.Text(), known.name + " event " + std::to_string(index));
        } catch (const std::exception& error) {
            // Remembered so that the text is not parsed, and the error not logged, again on each
            // following callback.
            known.unparsable.insert(index);
            Engine::Log::Error("Song ", SongName(), ", track ", known.name, ", event ", index, " (sample ",
                               event.StartSample(), "): the moves do not parse: ", error.what());
            return;
        }
        // Recorded before building and kept after the event leaves the queue; ClearMoves empties
        // the set so that a restart can build the same events again.
        known.created.insert(index);
        InitializeMoveCollection(index, playerIndex, collection, queue, progress);
    }
    SetLabel(playerIndex == 0 ? p1CurrentMoveCollectionIdDebugLabel : p2CurrentMoveCollectionIdDebugLabel,
             std::string(PlayerPrefix(playerIndex)) + " Event: " + std::to_string(event.StartSample()));
}

void MoveManager::InitializeMoveCollection(int index, int playerIndex, const MoveCollection& collection,
                                           MoveQueue& queue, float progress) {
    const std::string& trackName = tracks_[static_cast<std::size_t>(playerIndex == 0 ? 0 : 1)].name;
    std::vector<Engine::Live<BaseMove<>>> moves;
    moves.reserve(collection.moves.size());
    for (std::size_t position = 0; position < collection.moves.size(); ++position) {
        // The try block is inside the loop, so a move that fails costs only itself and the rest of
        // the collection still appears.
        try {
            BaseMove<>* move = InstantiateMoveTemplate(collection.moves[position], playerIndex);
            if (!move) continue;
            activeMoves.emplace_back(&move->GetNode());
            moves.emplace_back(move);
        } catch (const std::exception& error) {
            Engine::Log::Error("Song ", SongName(), ", track ", trackName, ", event ", index, ", move ", position,
                               ": left out: ", error.what());
        }
    }
    // Runs after the whole collection is built and starts each ring at 0, even if the span is
    // already under way; the next callback brings the actual progress.
    for (const auto& move : moves)
        if (move) move->SetLeadInProgress(0);
    // Always queued, so a bad move never makes the event build again on the next frame.
    queue[index] = std::move(moves);
    // A span that was over by its first call (a hitch, a seek) gets no later call: alive now.
    if (progress >= 1.0f) UpdateQueuedMove(index, queue[index], progress, queue);
}

const Engine::Node* MoveManager::TemplateFor(MoveType type) {
    const std::string* name = nullptr;
    switch (type) {
        case MoveType::TOUCH: name = &touchTemplate; break;
        case MoveType::CLAP: name = &clapTemplate; break;
        case MoveType::SWIPE: name = &swipeTemplate; break;
        case MoveType::POSE: name = &poseTemplate; break;
    }
    const Engine::Node* found = name && !name->empty() ? GetWorld().Template(*name) : nullptr;
    // Checking the template for a move here lets InstantiateMoveTemplate use the copy's move
    // without a null test.
    if (found && MoveOf(*found)) return found;
    // The insert succeeds once per kind, so a missing template is logged a single time however
    // many moves ask for it.
    if (kindsReported_.insert(type).second) {
        if (!name || name->empty())
            Engine::Log::Error("Move manager: no template for ", ToString(type), " moves; they are left out");
        else if (found)
            Engine::Log::Error("Move manager: template \"", *name, "\" holds no move; ", ToString(type), " moves are left out");
        else
            Engine::Log::Error("Move manager: template \"", *name, "\" did not load; ", ToString(type), " moves are left out");
    }
    return nullptr;
}

BaseMove<>* MoveManager::InstantiateMoveTemplate(const std::shared_ptr<Data::MoveData>& data, int playerIndex) {
    Engine::RectTransform* grid = playerIndex == 0 ? GridManager::Player1Grid() : GridManager::Player2Grid();
    // Caught per move in InitializeMoveCollection, which logs it and goes on with the next move.
    if (!grid) throw std::runtime_error("player " + std::to_string(playerIndex + 1) + " has no grid");
    if (MoveInfoVisible) {
        int& count = playerIndex == 0 ? p1RunningMoveCount : p2RunningMoveCount;
        ++count;
        SetLabel(playerIndex == 0 ? p1CurrentMoveCountDebugLabel : p2CurrentMoveCountDebugLabel,
                 std::string(PlayerPrefix(playerIndex)) + " Move Count: " + std::to_string(count));
    }
    const Engine::Node* original = TemplateFor(data->type);
    if (!original) return nullptr;
    Engine::Node& object = GetWorld().Instantiate(*original, &grid->GetNode());
    BaseMove<>* move = MoveOf(object);
    try {
        // Must precede Configure, which already uses the player; Clap, for instance, picks its
        // colours by it.
        move->targetPlayerIndex = playerIndex;
        move->Configure(data);
    } catch (...) {
        // Half built: it must not stay on the grid nor in the hit test.
        GetWorld().DestroyImmediate(object);
        throw;
    }
    return move;
}

// Below 1 the moves just receive the progress. At 1 the event leaves the queue and its moves turn
// alive. Handles whose object has gone in the meantime are skipped.
void MoveManager::UpdateQueuedMove(int index, std::vector<Engine::Live<BaseMove<>>>& moves, float progress, MoveQueue& queue) {
    if (progress < 1.0f) {
        for (const auto& move : moves)
            if (move) move->SetLeadInProgress(progress);
        return;
    }
    // The parameter refers to the list inside the queue entry, which the erase destroys; the moves
    // are therefore taken out first and walked from the local list.
    std::vector<Engine::Live<BaseMove<>>> ending = std::move(moves);
    queue.erase(index);
    for (const auto& move : ending) {
        if (!move) continue;
        // The ring is brought to its end before the state changes, and a move that has already
        // ended keeps its result instead of coming back to life.
        move->SetLeadInProgress(1.0f);
        if (!HasEnded(move->GetMoveState())) move->SetMoveState(MoveState::ALIVE);
    }
}

void MoveManager::SetActiveMovesPaused(bool paused) {
    if (HasInstance()) instance->SetPaused(paused);
}

// Reaches moves in their lead-in as well, since objects join the active list when they are
// created. On resume those turn ALIVE directly too.
void MoveManager::SetPaused(bool paused) {
    for (const auto& object : activeMoves) {
        if (!object) continue;
        BaseMove<>* move = MoveOf(*object);
        // A move that ended within its removal delay keeps its result: no second score, no lost miss.
        if (!move || HasEnded(move->GetMoveState())) continue;
        move->SetMoveState(paused ? MoveState::PAUSED : MoveState::ALIVE);
    }
}

void MoveManager::CompleteActiveMoves(int playerIndex) {
    if (HasInstance()) instance->CompleteMoves(playerIndex);
}

void MoveManager::CompleteMoves(int playerIndex) {
    // A completion may remove objects: walk a copy.
    const std::vector<Engine::Live<Engine::Node>> objects = activeMoves;
    for (const auto& object : objects) {
        if (!object) continue;
        BaseMove<>* move = MoveOf(*object);
        // An index of -1 addresses both players. The move itself decides whether it may complete:
        // a Clap ignores the call unless it is alive.
        if (move && (playerIndex == -1 || move->targetPlayerIndex == playerIndex)) move->OnMoveCompleted();
    }
}

void MoveManager::ClearAllMoves() {
    if (HasInstance()) instance->ClearMoves();
}

void MoveManager::ClearMoves() {
    // The list is taken out of the member first, so a RemoveActiveMove call during the removal
    // below cannot change what is being walked.
    std::vector<Engine::Live<Engine::Node>> objects = std::move(activeMoves);
    activeMoves.clear();
    // Queued moves are added in case one is no longer on the active list. One that is on both
    // comes up twice, and the pending-destroy test below skips it the second time.
    for (MoveQueue* queue : {&playerOneQueuedMoves, &playerTwoQueuedMoves})
        for (auto& [index, moves] : *queue)
            for (const auto& move : moves)
                if (move) objects.emplace_back(&move->GetNode());
    playerOneQueuedMoves.clear();
    playerTwoQueuedMoves.clear();
    // Forgetting the seen events lets the same song build them again after a restart; with the
    // sets kept, the replay would show no moves.
    for (PlayerTrack& track : tracks_) {
        track.created.clear();
        track.unparsable.clear();
    }
    for (const auto& object : objects) {
        if (!object || object->IsPendingDestroy()) continue;
        // Marked before the object is switched off and destroyed, so that whatever the removal
        // triggers already finds the move cleared and reports no miss.
        if (BaseMove<>* move = MoveOf(*object)) move->MarkCleared();
        object->SetActive(false);
        GetWorld().Destroy(*object);
    }
}

// Also sweeps out entries whose object no longer exists. An object that is not on the list changes
// nothing.
void MoveManager::RemoveActiveMove(const Engine::Node& moveObject) {
    if (!HasInstance()) return;
    auto& moves = instance->activeMoves;
    std::erase_if(moves, [&](const Engine::Live<Engine::Node>& object) { return !object || object.Get() == &moveObject; });
}

// Works without a manager in the scene: the flag is static, and a manager created later during
// play reads it in OnCreate.
void MoveManager::SetMoveInfoVisibility(bool visible) {
    MoveInfoVisible = visible;
    OnMoveInfoVisibilityChanged.Raise(visible);
}

void MoveManager::ShowMoveInfo(bool visible) {
    MoveInfoVisible = visible;
    const auto show = [visible](const Engine::Live<Engine::Text>& label) {
        if (label) label->GetNode().SetActive(visible);
    };
    show(p1CurrentMoveCollectionIdDebugLabel);
    show(p1CurrentMoveCountDebugLabel);
    // In solo the second player's labels are left as they are, neither shown nor hidden.
    if (!IsSolo()) {
        show(p2CurrentMoveCollectionIdDebugLabel);
        show(p2CurrentMoveCountDebugLabel);
    }
}

// When active, the labels move apart: player 1's to x = -100 and player 2's to x = 100, with the
// event label at y = 50 above the count at y = 0. When inactive, x returns to 0 for both.
void MoveManager::SetDebugLabelsForTwistedTime(bool active) {
    const auto place = [](const Engine::Live<Engine::Text>& label, float x, float y) {
        if (!label) return;
        if (auto* rect = label->GetNode().GetComponent<Engine::RectTransform>()) rect->anchoredPosition = glm::vec2(x, y);
    };
    const float p1x = active ? -100.0f : 0.0f;
    place(p1CurrentMoveCollectionIdDebugLabel, p1x, 50);
    place(p1CurrentMoveCountDebugLabel, p1x, 0);
    if (IsSolo()) return;
    const float p2x = active ? 100.0f : 0.0f;
    place(p2CurrentMoveCollectionIdDebugLabel, p2x, 50);
    place(p2CurrentMoveCountDebugLabel, p2x, 0);
}

// An index other than 0 or 1 is ignored here and reads as false in AutoCompleteMoves.
void MoveManager::SetAutoCompleteMoves(int playerIndex, bool on) {
    if (playerIndex == 0) p1AutoCompleteMoves = on;
    else if (playerIndex == 1) p2AutoCompleteMoves = on;
}

bool MoveManager::AutoCompleteMoves(int playerIndex) {
    return playerIndex == 0 ? p1AutoCompleteMoves : playerIndex == 1 ? p2AutoCompleteMoves : false;
}

}  // namespace Kinetra::Gameplay
