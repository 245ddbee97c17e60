// The leaderboard screen: for one song, chosen in a drop-down (or with the arrow buttons beside it),
// the stored high scores of the current body mode, Easy and Hard side by side. Each row shows the
// player's picture and initials, the score, its ring and five stars (the widgets of the results).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/dropdown.h"
#include "engine/render/text.h"
#include "storage/highscores/high_score_table.h"
#include "ui/widgets/circular_fill_controller.h"
#include "ui/widgets/player_icon_controller.h"
#include "ui/widgets/star_animator.h"

namespace Kinetra::Gameplay {
struct SongData;
class SongDataCollection;
}  // namespace Kinetra::Gameplay

namespace Kinetra::UI::Scenes::MainMenu::Leaderboard {

class LeaderboardElement : public Engine::Component {
public:
    Engine::Live<Engine::Node> activeGroup;
    Engine::Live<Engine::Node> inactiveGroup;
    Engine::Live<CircularFillController> fillController;
    Engine::Live<StarAnimator> star1;
    Engine::Live<StarAnimator> star2;
    Engine::Live<StarAnimator> star3;
    Engine::Live<StarAnimator> star4;
    Engine::Live<StarAnimator> star5;
    Engine::Live<General::PlayerIconController> playerIconController;
    Engine::Live<Engine::Text> playerScore;

    // "87%" for 0.876: the percentage rounded down, after a small allowance so a stored 53 is "53%".
    static std::string PercentText(float normalized);

    // No entry, or an entry of a profile that is gone: the empty look.
    void Configure(const Core::HighScores::HighScoreEntry* entry);
    void SetNormalizedScore(float value);
    void SetScoreOutOf100(float score) { SetNormalizedScore(score / 100.0f); }
    void SetState(bool active);
    bool IsFilled() const { return filled; }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("activeGroup", &LeaderboardElement::activeGroup)
            .Field("inactiveGroup", &LeaderboardElement::inactiveGroup)
            .Field("fillController", &LeaderboardElement::fillController)
            .Field("star1", &LeaderboardElement::star1)
            .Field("star2", &LeaderboardElement::star2)
            .Field("star3", &LeaderboardElement::star3)
            .Field("star4", &LeaderboardElement::star4)
            .Field("star5", &LeaderboardElement::star5)
            .Field("playerIconController", &LeaderboardElement::playerIconController)
            .Field("playerScore", &LeaderboardElement::playerScore);
    }

private:
    bool filled = false;
    std::string shownPlayer;
};

class LeaderboardController : public Engine::Component {
public:
    // The song to preselect (the results' high-scores button sets it); stays for the run.
    static inline std::string AutoLoadSongId;

    Engine::Live<Engine::Dropdown> songSelectDropdown;
    std::vector<Engine::Live<LeaderboardElement>> easyList;
    std::vector<Engine::Live<LeaderboardElement>> hardList;
    Engine::Live<Engine::Text> emptyText;

    // The songs the drop-down lists (arms-only play: those that support it), in collection order.
    const std::vector<const Gameplay::SongData*>& ListedSongs() const { return listed; }
    // -1: the drop-down's choice.
    void PopulateLists(int songIndex);
    void RefreshSongListAndSelectFirstSongWithScores();
    void OnDropdownChanged(int index);
    void Back();
    void Next();
    void Previous();

    // The collection read (tests hand their own); null: the shipped songs.
    static inline const Gameplay::SongDataCollection* songListSource = nullptr;

    void OnEnable() override;
    void OnDisable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("songSelectDropdown", &LeaderboardController::songSelectDropdown)
            .Field("easyList", &LeaderboardController::easyList)
            .Field("hardList", &LeaderboardController::hardList)
            .Field("emptyText", &LeaderboardController::emptyText)
            .Method("Back", &LeaderboardController::Back)
            .Method("Next", &LeaderboardController::Next)
            .Method("Previous", &LeaderboardController::Previous);
    }

private:
    void InitializeDropdown();
    static void FillList(std::vector<Engine::Live<LeaderboardElement>>& rows, const std::vector<Core::HighScores::HighScoreEntry>* entries);

    std::vector<const Gameplay::SongData*> listed;
    Engine::ScopedSubscription<Core::GameManager::BodyMode> bodySubscription;
    Engine::EventToken dropdownToken = 0;
};

}  // namespace Kinetra::UI::Scenes::MainMenu::Leaderboard
