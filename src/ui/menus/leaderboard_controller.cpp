/*
 * Shows the easy and hard high scores of one song, chosen in a dropdown, for the current body
 * mode. Enabling the screen, or a change of body mode, rebuilds the song list, picks a song and
 * fills both lists; a dropdown change only refills them. The listed vector links the two halves: a
 * dropdown index is a position in it, so both must be rebuilt together. Each row then looks up the
 * player's profile and shows itself as empty when there is none.
 */
#include "ui/menus/leaderboard_controller.h"

#include <algorithm>
#include <cmath>

#include "gameplay/data/song_data.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "ui/menus/main_menu_controller.h"

namespace Kinetra::UI::Scenes::MainMenu::Leaderboard {
namespace {

using Core::HighScores::HighScoreEntry;
using Core::HighScores::HighScoreManager;
using Core::HighScores::HighScoreTable;

constexpr float StarThresholds[5] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};

// A songListSource, when set, replaces the shipped songs for the whole screen.
const Gameplay::SongDataCollection& Songs() {
    return LeaderboardController::songListSource ? *LeaderboardController::songListSource : Gameplay::SongDataCollection::Shipped();
}

// Scores of the other body mode do not count: in arms-only mode a song with only easyScores is
// treated as having none.
bool HasScoresInBodyMode(const HighScoreTable& table) {
    return Core::GameManager::IsArmsOnly() ? !table.handsOnlyEasyScores.empty() || !table.handsOnlyHardScores.empty()
                                           : !table.easyScores.empty() || !table.hardScores.empty();
}

}  // namespace

// ---- LeaderboardElement ----

std::string LeaderboardElement::PercentText(float normalized) {
    // The finite check comes first because clamp lets NaN through, and converting NaN to int is
    // undefined. Infinity therefore gives "0%", not "100%".
    const float clamped = std::clamp(std::isfinite(normalized) ? normalized : 0.0f, 0.0f, 1.0f);
    // 0.53 is 52.99999 as a float: the allowance keeps a stored 53 from showing "52%".
    return std::to_string(static_cast<int>(std::floor(clamped * 100.0f + 1e-4f))) + "%";
}

void LeaderboardElement::SetState(bool active) {
    filled = active;
    if (Engine::Node* on = activeGroup.Get()) on->SetActive(active);
    if (Engine::Node* off = inactiveGroup.Get()) off->SetActive(!active);
}

void LeaderboardElement::Configure(const HighScoreEntry* entry) {
    // A null entry takes end() as well, so found is dereferenced only for a score whose player
    // still has a profile.
    const auto found = entry ? Core::Profiles::ProfileManager::Profiles.find(entry->playerID) : Core::Profiles::ProfileManager::Profiles.end();
    if (!entry || found == Core::Profiles::ProfileManager::Profiles.end()) {
        SetState(false);
        // Forgetting the player makes the icon initialise again when the row is next filled, even
        // for the same player.
        shownPlayer.clear();
        return;
    }
    SetState(true);
    // The picture is made into a texture once per player shown, not on every refresh.
    if (shownPlayer != entry->playerID)
        if (General::PlayerIconController* icon = playerIconController.Get()) icon->Initialize(&found->second);
    shownPlayer = entry->playerID;
    SetScoreOutOf100(entry->playerScore);
}

void LeaderboardElement::SetNormalizedScore(float value) {
    const float clamped = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
    const Engine::Live<StarAnimator>* stars[5] = {&star1, &star2, &star3, &star4, &star5};
    // Each star is either fully on or off. A value of 0.65 passes 0.2, 0.4 and 0.6 and lights
    // three; the fifth needs the full 1.0.
    for (int index = 0; index < 5; ++index)
        if (StarAnimator* star = stars[index]->Get()) star->SetAnimationPosition(clamped >= StarThresholds[index] ? 1.0f : 0.0f);
    if (CircularFillController* ring = fillController.Get()) ring->SetFill(clamped);
    if (Engine::Text* text = playerScore.Get()) text->text = PercentText(clamped);
}

// ---- LeaderboardController ----

void LeaderboardController::OnEnable() {
    // Both the songs offered and the score tables read depend on the body mode, so a change redoes
    // everything.
    bodySubscription = {Core::GameManager::OnBodyModeChanged, [this](Core::GameManager::BodyMode) {
                            RefreshSongListAndSelectFirstSongWithScores();
                        }};
    // A token of 0 means not subscribed; the test prevents a second listener, which would play the
    // sound and fill the lists twice per change.
    if (Engine::Dropdown* dropdown = songSelectDropdown.Get(); dropdown && !dropdownToken)
        dropdownToken = dropdown->onValueChanged.AddListener([this](int index) { OnDropdownChanged(index); });
    RefreshSongListAndSelectFirstSongWithScores();
}

void LeaderboardController::OnDisable() {
    bodySubscription.Reset();
    if (Engine::Dropdown* dropdown = songSelectDropdown.Get(); dropdown && dropdownToken) dropdown->onValueChanged.RemoveListener(dropdownToken);
    // Cleared even if the dropdown is gone, so that the next OnEnable subscribes again.
    dropdownToken = 0;
}

void LeaderboardController::InitializeDropdown() {
    // The names are filled in step with listed, skipping the same songs, so option 2 is listed[2].
    // The pointers are borrowed from the collection and must not be used after it drops a song.
    listed.clear();
    std::vector<std::string> names;
    for (const auto& song : Songs().songList) {
        if (!song || (Core::GameManager::IsArmsOnly() && !song->supportsHandsOnly)) continue;
        listed.push_back(song.get());
        names.push_back(song->displayName);
    }
    if (Engine::Dropdown* dropdown = songSelectDropdown.Get()) {
        dropdown->ClearOptions();
        dropdown->AddOptions(names);
        // Set without notifying, as OnDropdownChanged would play a sound and fill the lists before
        // a song has been chosen.
        dropdown->SetValueWithoutNotify(0);
    }
}

void LeaderboardController::RefreshSongListAndSelectFirstSongWithScores() {
    InitializeDropdown();
    // While chosen is negative the search goes on: first the song in AutoLoadSongId, then the
    // first with scores, then position 0. If only the third song has scores the result is 2, but a
    // wish for the second gives 1 even without scores.
    int chosen = -1;
    // An unlisted wish (another body mode, a song since removed) falls back to the usual choice.
    if (!AutoLoadSongId.empty())
        for (std::size_t index = 0; index < listed.size() && chosen < 0; ++index)
            if (listed[index]->guid == AutoLoadSongId) chosen = static_cast<int>(index);
    for (std::size_t index = 0; index < listed.size() && chosen < 0; ++index)
        if (const auto table = HighScoreManager::GetHighScoreTable(listed[index]->guid); table && HasScoresInBodyMode(*table))
            chosen = static_cast<int>(index);
    if (chosen < 0) chosen = 0;
    if (Engine::Dropdown* dropdown = songSelectDropdown.Get()) dropdown->SetValueWithoutNotify(chosen);
    PopulateLists(chosen);
}

void LeaderboardController::FillList(std::vector<Engine::Live<LeaderboardElement>>& rows, const std::vector<HighScoreEntry>* entries) {
    // Rows past the last entry are configured with null, which empties them: five rows and three
    // entries leave two inactive. Entries beyond the rows are not shown.
    for (std::size_t index = 0; index < rows.size(); ++index)
        if (LeaderboardElement* row = rows[index].Get())
            row->Configure(entries && index < entries->size() ? &(*entries)[index] : nullptr);
}

void LeaderboardController::PopulateLists(int songIndex) {
    // A negative index stands for the dropdown's present value.
    if (songIndex < 0) songIndex = songSelectDropdown ? songSelectDropdown->value : 0;
    const bool noSongs = listed.empty();
    if (Engine::Text* empty = emptyText.Get()) empty->GetNode().SetActive(noSongs);
    // Both lists are emptied rather than left alone, so the previous song's scores do not stay on
    // screen.
    if (noSongs || songIndex >= static_cast<int>(listed.size())) {
        FillList(easyList, nullptr);
        FillList(hardList, nullptr);
        return;
    }
    const auto table = HighScoreManager::GetHighScoreTable(listed[static_cast<std::size_t>(songIndex)]->guid);
    if (!table) {
        FillList(easyList, nullptr);
        FillList(hardList, nullptr);
        return;
    }
    const bool arms = Core::GameManager::IsArmsOnly();
    FillList(easyList, arms ? &table->handsOnlyEasyScores : &table->easyScores);
    FillList(hardList, arms ? &table->handsOnlyHardScores : &table->hardScores);
}

void LeaderboardController::OnDropdownChanged(int index) {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    PopulateLists(index);
}

void LeaderboardController::Next() {
    // Does not refill the lists itself; that is left to the listener on the dropdown's
    // onValueChanged.
    if (Engine::Dropdown* dropdown = songSelectDropdown.Get()) dropdown->Next();
}

void LeaderboardController::Previous() {
    if (Engine::Dropdown* dropdown = songSelectDropdown.Get()) dropdown->Previous();
}

void LeaderboardController::Back() {
    PlayUiSound(SFX::UiSoundType::Back);
    if (MainMenuController* menu = MainMenuController::Current()) menu->BackToMain();
}

}  // namespace Kinetra::UI::Scenes::MainMenu::Leaderboard
