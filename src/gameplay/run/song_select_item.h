// One entry of the song wheel: cover (or a card drawn from the guid with the title's initials), name,
// artist, tempo and length, and the best result as a badge (picture, initials, percent, a crown for
// the players playing now). The centred, playable entry can be picked by a held hand (its hold spot)
// or a click; a click on any other entry centres it. An entry for one of the player's own songs wears
// a "your song" badge; while that song is being charted it is a placeholder with a progress bar, and a
// refused file shows the reason instead.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/canvas.h"
#include "engine/render/raw_image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/selectable.h"
#include "engine/render/text.h"
#include "gameplay/data/song_data.h"
#include "gameplay/data/user_songs.h"
#include "storage/highscores/high_score_table.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"

namespace Kinetra::Gameplay {

// The badge an entry shows for a song's table: the Easy best, or the Hard one when there is no Easy
// entry or Easy is not above Hard.
struct BestShown {
    bool any = false;
    std::string playerID;
    float score = 0;
    GameDifficulty difficulty = GameDifficulty::Easy;
};
BestShown ChooseBestShown(const Core::HighScores::HighScoreTable* table, bool armsOnly);
// "{0:D2}%" of the whole part: 7.9 -> "07%", 100 -> "100%".
std::string TotalScoreText(float score);
// A crown for the players playing now: player 1, or player 2 in Versus; never for an empty id.
bool ShowsCrown(const std::string& entryPlayerID, const std::string& player1ID, const std::string& player2ID, bool versus);
// The cover card for a song without a readable cover: a diagonal gradient whose colours come from the guid.
Engine::PixelImage FallbackCoverImage(const std::string& guid, int side);
// Up to two initials of the title's words: "Neon Step" -> "NS".
std::string TitleInitials(const std::string& title);

class SongSelectItem : public Engine::Component {
public:
    static constexpr const char* totalScoreFormat = "{0:D2}%";

    float disabledOpacity = 0.4f;
    Engine::Live<Engine::CanvasGroup> canvasGroup;
    Engine::Live<Engine::Text> songNameText;
    Engine::Live<Engine::Text> artistText;
    Engine::Live<Engine::Text> detailsText;
    Engine::Live<Engine::RawImage> coverImage;
    Engine::Live<Engine::Node> fallbackCard;
    Engine::Live<Engine::Text> fallbackInitialsText;
    Engine::Live<Engine::Node> badgeRoot;
    Engine::Live<Engine::RawImage> profileImage;
    Engine::Live<Engine::Node> neutralIcon;
    Engine::Live<Engine::Text> highScorePercentText;
    Engine::Live<Engine::Text> highScoreInitialsText;
    Engine::Live<Engine::Node> crown;
    Engine::Live<Engine::Node> selectedGlow;
    Engine::Live<Engine::Node> pickPrompt;
    Engine::Live<UI::PointTracking::UITrackedPointHoldInteractable> selectionInteractable;
    Engine::Live<Engine::Button> buttonInteractable;
    Engine::Live<Engine::Node> userBadge;
    Engine::Live<Engine::Node> progressRoot;
    Engine::Live<Engine::RectTransform> progressFill;
    Engine::Live<Engine::Text> statusText;

    void Configure(std::shared_ptr<const SongData> song);
    // One of the player's own songs: the charted song when ready, else a placeholder that follows the
    // library's progress (or shows why the file was refused).
    void ConfigureUserSong(const UserSongEntry& entry);
    bool IsUserSong() const { return !userFolder_.empty(); }
    const std::string& UserFolder() const { return userFolder_; }
    const std::shared_ptr<const SongData>& Song() const { return song_; }
    bool Playable() const { return playable_; }
    bool Pickable() const { return pickable_; }
    // The hold spot completed (or Enter, or a click on the centred entry).
    void SetSongAsSelected();
    // A click: picks when centred and pickable, else centres this entry.
    void OnClicked();
    void OnNewScrollSelection(Engine::Node& selection);
    // Nothing reacts until the next selection (the wheel moved on).
    void DisableInteraction();
    // A load that failed: drawn dimmed like an unplayable song, never pickable again in this scene.
    void MarkBroken();

    void OnUpdate() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("disabledOpacity", &SongSelectItem::disabledOpacity)
            .Field("canvasGroup", &SongSelectItem::canvasGroup)
            .Field("songNameText", &SongSelectItem::songNameText)
            .Field("artistText", &SongSelectItem::artistText)
            .Field("detailsText", &SongSelectItem::detailsText)
            .Field("coverImage", &SongSelectItem::coverImage)
            .Field("fallbackCard", &SongSelectItem::fallbackCard)
            .Field("fallbackInitialsText", &SongSelectItem::fallbackInitialsText)
            .Field("badgeRoot", &SongSelectItem::badgeRoot)
            .Field("profileImage", &SongSelectItem::profileImage)
            .Field("neutralIcon", &SongSelectItem::neutralIcon)
            .Field("highScorePercentText", &SongSelectItem::highScorePercentText)
            .Field("highScoreInitialsText", &SongSelectItem::highScoreInitialsText)
            .Field("crown", &SongSelectItem::crown)
            .Field("selectedGlow", &SongSelectItem::selectedGlow)
            .Field("pickPrompt", &SongSelectItem::pickPrompt)
            .Field("selectionInteractable", &SongSelectItem::selectionInteractable)
            .Field("buttonInteractable", &SongSelectItem::buttonInteractable)
            .Field("userBadge", &SongSelectItem::userBadge)
            .Field("progressRoot", &SongSelectItem::progressRoot)
            .Field("progressFill", &SongSelectItem::progressFill)
            .Field("statusText", &SongSelectItem::statusText)
            .Method("SetSongAsSelected", &SongSelectItem::SetSongAsSelected)
            .Method("OnClicked", &SongSelectItem::OnClicked);
    }

private:
    void ShowCover();
    void ShowBest();
    void SetPickable(bool pickable);
    void ApplyOpacity();

    std::shared_ptr<const SongData> song_;
    bool playable_ = false;
    bool pickable_ = false;
    bool broken_ = false;
    // The user song's folder name, and the library version last shown.
    std::string userFolder_;
    int userVersion_ = -1;
    bool userCharting_ = false;
    void ShowUserState(const UserSongEntry& entry);
};

}  // namespace Kinetra::Gameplay
