/*
 * Fills and runs one song card of the selection wheel. Configure shows a song's texts, cover and
 * best score and leaves the card unpickable; the wheel's selection then makes it pickable through
 * OnNewScrollSelection, and a click passes it to SongSelectionManager. Cards for the user's own
 * files go through ShowUserState, which shows a placeholder until the song is ready, and OnUpdate
 * repeats that when the library's version changes. The flags playable_, broken_ and userCharting_
 * together decide the opacity.
 */
#include "gameplay/run/song_select_item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/pixel_image.h"
#include "engine/render/texture.h"
#include "gameplay/run/song_selection_manager.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "ui/widgets/base_ui_progress_animation.h"
#include "ui/widgets/infinite_scroll_controller.h"
#include "localization/localized_text.h"
#include "localization/string_tables.h"

namespace Kinetra::Gameplay {
namespace {

using Core::HighScores::HighScoreEntry;

// Decoded covers, by file: the wheel repeats entries, and a scene reload should not decode again.
std::shared_ptr<Engine::Texture> CoverTexture(const std::filesystem::path& file) {
    // Kept until the program ends, so a cover file that is replaced meanwhile keeps showing its
    // old picture.
    static std::map<std::filesystem::path, std::shared_ptr<Engine::Texture>> cache;
    // Limits the warning to one per file. Failures are not cached, so a later call tries the file
    // again.
    static std::set<std::filesystem::path> reported;
    if (auto found = cache.find(file); found != cache.end()) return found->second;
    auto image = Engine::PixelImage::Load(file);
    if (!image) {
        if (reported.insert(file).second) Engine::Log::Warning("Song cover '", file.string(), "' cannot be read; showing a card instead");
        return nullptr;
    }
    auto texture = std::make_shared<Engine::Texture>(std::move(*image));
    cache.emplace(file, texture);
    return texture;
}

// Cached by guid, so repeated cards of a song share one generated picture.
std::shared_ptr<Engine::Texture> FallbackTexture(const std::string& guid) {
    static std::map<std::string, std::shared_ptr<Engine::Texture>> cache;
    auto& slot = cache[guid];
    if (!slot) slot = std::make_shared<Engine::Texture>(FallbackCoverImage(guid, 128));
    return slot;
}

// Turns a hue from 0 to 1 into a fully saturated colour. For 0.25, h is 1.5 and x is 0.5, so
// sector 1 gives (0.5, 1, 0). A hue of 1 wraps round to sector 0 and gives red, as 0 does.
glm::vec3 HueColor(float hue) {
    const float h = hue * 6.0f;
    const float x = 1.0f - std::abs(std::fmod(h, 2.0f) - 1.0f);
    switch (static_cast<int>(h) % 6) {
    case 0: return {1, x, 0};
    case 1: return {x, 1, 0};
    case 2: return {0, 1, x};
    case 3: return {0, x, 1};
    case 4: return {x, 0, 1};
    default: return {1, 0, x};
    }
}

std::string LengthText(double seconds) {
    // Rounding before the split lets 59.6 seconds become "1:00" and not "0:60". There is no hour
    // part: 3725 seconds reads "62:05".
    const int whole = static_cast<int>(std::lround(seconds));
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

}  // namespace

BestShown ChooseBestShown(const Core::HighScores::HighScoreTable* table, bool armsOnly) {
    BestShown shown;
    if (!table) return shown;
    const auto easy = table->GetHighScore(GameDifficulty::Easy, armsOnly);
    const auto hard = table->GetHighScore(GameDifficulty::Hard, armsOnly);
    // Hard wins a draw: 80 against 80 shows hard, while 90 on easy against 80 on hard shows easy.
    // With no easy entry this picks hard even if that is empty, which the next check catches.
    const std::optional<HighScoreEntry>& chosen = (!easy || (hard && easy->playerScore <= hard->playerScore)) ? hard : easy;
    if (!chosen) return shown;
    shown.any = true;
    shown.playerID = chosen->playerID;
    shown.score = chosen->playerScore;
    // Works by address because chosen is a reference to one of the two locals; making it a copy
    // would report easy every time.
    shown.difficulty = &chosen == &hard ? GameDifficulty::Hard : GameDifficulty::Easy;
    return shown;
}

std::string TotalScoreText(float score) {
    // Rounds down, so 7.9 shows "07%" and a score just short of a full percent is not flattered.
    // Negative values and NaN become 0, and the cap of 1e15 keeps the conversion to an integer in
    // range.
    const double whole = std::floor(std::max(0.0, static_cast<double>(score)));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld%%", static_cast<long long>(std::min(whole, 1e15)));
    return text;
}

bool ShowsCrown(const std::string& entryPlayerID, const std::string& player1ID, const std::string& player2ID, bool versus) {
    // Without this, an entry that has no player would match a player slot that has no profile.
    if (entryPlayerID.empty()) return false;
    return entryPlayerID == player1ID || (versus && entryPlayerID == player2ID);
}

// Paints a diagonal gradient between two colours derived from the guid. The second hue lies 90 to
// 179 degrees past the first, so the two stay distinct. The same guid gives the same picture
// within one run of the program. The side must be at least 2, since 2 × side − 2 is the divisor.
Engine::PixelImage FallbackCoverImage(const std::string& guid, int side) {
    const std::size_t hash = std::hash<std::string>{}(guid);
    const float hueA = static_cast<float>(hash % 360) / 360.0f;
    const float hueB = std::fmod(hueA + 0.25f + static_cast<float>((hash >> 12) % 90) / 360.0f, 1.0f);
    const glm::vec3 a = HueColor(hueA) * 0.85f;
    const glm::vec3 b = HueColor(hueB) * 0.35f;
    Engine::PixelImage image(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float t = static_cast<float>(x + y) / static_cast<float>(2 * side - 2);
            const glm::vec3 c = a + (b - a) * t;
            std::uint8_t* pixel = image.Pixel(x, y);
            pixel[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f);
            pixel[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f);
            pixel[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f);
            pixel[3] = 255;
        }
    return image;
}

std::string TitleInitials(const std::string& title) {
    std::string initials;
    bool atWordStart = true;
    for (unsigned char c : title) {
        if (std::isspace(c)) {
            atWordStart = true;
            continue;
        }
        // "Dancing in the Dark" gives "DI". A word that starts with a non-ASCII character adds
        // nothing, because its later letters no longer stand at a word start; a title made up of
        // such words gives an empty string.
        if (atWordStart && initials.size() < 2 && c < 0x80) initials += static_cast<char>(std::toupper(c));
        atWordStart = false;
    }
    return initials;
}

// Resets the card for a new song; a null song stops before any of the display is touched. The
// crown, status and progress are hidden first, because ShowBest and ShowUserState turn them on
// again where they apply. A card marked broken stays so.
void SongSelectItem::Configure(std::shared_ptr<const SongData> song) {
    song_ = std::move(song);
    if (!song_) return;
    const bool armsOnly = Core::GameManager::IsArmsOnly();
    // The same song may be playable in one body mode and not in the other.
    playable_ = armsOnly ? song_->canBePlayedHandsOnly : song_->canBePlayedFullBody;
    if (songNameText) songNameText->text = song_->displayName;
    if (artistText) artistText->text = song_->artist;
    if (detailsText) {
        std::string details;
        if (song_->tempo > 0)
            details = Localization::LocalizedText::Localized("songselect.bpm", {std::to_string(static_cast<int>(std::lround(song_->tempo)))});
        if (song_->lengthSeconds > 0)
            details += (details.empty() ? "" : "  \u00B7  ") +
                       Localization::StringTables::LocalizeDigits(LengthText(song_->lengthSeconds), Core::GameManager::GetCurrentLanguageCode());
        detailsText->text = details;
        detailsText->language = Localization::StringTables::TextLanguageFor(Core::GameManager::GetCurrentLanguageCode());
    }
    if (selectionInteractable) selectionInteractable->GetNode().SetActive(playable_);
    if (buttonInteractable) buttonInteractable->interactable = playable_;
    if (crown) crown->SetActive(false);
    if (userBadge) userBadge->SetActive(IsUserSong());
    if (progressRoot) progressRoot->SetActive(false);
    if (statusText) statusText->GetNode().SetActive(false);
    SetPickable(false);
    ShowCover();
    ShowBest();
    ApplyOpacity();
}

// Needs song_ to be set. A missing or unreadable cover leads to the generated picture, with the
// fallback card shown over the title's initials.
void SongSelectItem::ShowCover() {
    std::shared_ptr<Engine::Texture> texture;
    if (!song_->cover.empty()) texture = CoverTexture(song_->cover);
    const bool fallback = texture == nullptr;
    if (!texture) texture = FallbackTexture(song_->guid);
    if (coverImage) coverImage->SetTexture(texture);
    if (fallbackCard) fallbackCard->SetActive(fallback);
    if (fallbackInitialsText) fallbackInitialsText->text = TitleInitials(song_->displayName);
}

void SongSelectItem::ShowBest() {
    using Core::HighScores::HighScoreManager;
    using Core::Profiles::ProfileManager;
    const auto table = HighScoreManager::GetHighScoreTable(song_->guid);
    const BestShown best = ChooseBestShown(table ? &*table : nullptr, Core::GameManager::IsArmsOnly());
    if (badgeRoot) badgeRoot->SetActive(best.any);
    if (!best.any) return;
    // An entry may name no player or one whose profile is not in the list. Both end up as unknown,
    // shown with dashes and the neutral icon.
    const auto profile = best.playerID.empty() ? ProfileManager::Profiles.end() : ProfileManager::Profiles.find(best.playerID);
    const bool known = profile != ProfileManager::Profiles.end();
    if (highScorePercentText)
        highScorePercentText->text = Localization::StringTables::LocalizeDigits(TotalScoreText(best.score), Core::GameManager::GetCurrentLanguageCode());
    if (highScoreInitialsText) highScoreInitialsText->text = known ? profile->second.initials : "---";
    if (profileImage) {
        profileImage->GetNode().SetActive(known && !profile->second.profilePicture.Empty());
        if (known && !profile->second.profilePicture.Empty())
            profileImage->SetTexture(std::make_shared<Engine::Texture>(profile->second.profilePicture));
    }
    if (neutralIcon) neutralIcon->SetActive(!known || profile->second.profilePicture.Empty());
    const bool versus = Core::GameManager::CurrentGameMode() == Core::GameManager::GameMode::Versus;
    if (crown) crown->SetActive(ShowsCrown(best.playerID, ProfileManager::player1ID, ProfileManager::player2ID, versus));
}

void SongSelectItem::ApplyOpacity() {
    // A user song that is still being charted keeps full opacity although it cannot be played yet.
    const float alpha = ((playable_ && !broken_) || userCharting_) ? 1.0f : disabledOpacity;
    if (auto* animation = GetNode().GetComponent<UI::Utilities::ScaleFadeProgressAnimation>()) {
        animation->alphaMultiplier = alpha;
        // The animation owns the alpha, so replaying its current progress makes the new multiplier
        // visible at once. While the progress is negative, the alpha is written directly.
        if (animation->Progress() >= 0) animation->SetProgress(animation->Progress());
        else if (canvasGroup) canvasGroup->alpha = alpha;
    } else if (canvasGroup) {
        canvasGroup->alpha = alpha;
    }
}

void SongSelectItem::SetPickable(bool pickable) {
    pickable_ = pickable;
    if (selectionInteractable) selectionInteractable->SetEnabled(pickable);
    if (selectedGlow) selectedGlow->SetActive(pickable);
    if (pickPrompt) pickPrompt->SetActive(pickable);
}

void SongSelectItem::OnNewScrollSelection(Engine::Node& selection) {
    // Nodes are compared by address, so the selection of another card switches this one off.
    // Broken or unplayable cards stay unpickable even when centred.
    const bool selected = &selection == &GetNode() && playable_ && !broken_;
    if (selected != pickable_) SetPickable(selected);
}

void SongSelectItem::DisableInteraction() {
    if (pickable_) SetPickable(false);
}

void SongSelectItem::MarkBroken() {
    // Set first, since ApplyOpacity reads it and OnNewScrollSelection uses it to keep the card
    // from becoming pickable again.
    broken_ = true;
    SetPickable(false);
    ApplyOpacity();
}

void SongSelectItem::SetSongAsSelected() {
    if (!pickable_ || !song_) return;
    SongSelectionManager::SelectSong(*this);
}

void SongSelectItem::OnClicked() {
    if (pickable_) {
        SetSongAsSelected();
        return;
    }
    // A card that cannot be picked yet is handed to the wheel as its new selection instead.
    if (auto* wheel = GetNode().GetComponentInParent<UI::Utilities::InfiniteScrollController>()) wheel->SelectItem(GetNode());
}

void SongSelectItem::ConfigureUserSong(const UserSongEntry& entry) {
    // A non-empty folder name is what makes OnUpdate follow the library for this card.
    userFolder_ = entry.folderName;
    ShowUserState(entry);
}

void SongSelectItem::ShowUserState(const UserSongEntry& entry) {
    // Recorded before anything is shown, so OnUpdate does not repeat the work for the same
    // version.
    if (const auto* library = UserSongLibrary::Current()) userVersion_ = library->Version();
    // Must be set before Configure runs, because ApplyOpacity reads it there.
    userCharting_ = entry.state == UserSongEntry::State::Waiting || entry.state == UserSongEntry::State::Charting;
    if (entry.state == UserSongEntry::State::Ready && entry.song) {
        // If the same song object is already shown, configuring again would needlessly drop the
        // card's pickable state.
        const bool wasReady = song_ == entry.song;
        if (!wasReady) {
            Configure(entry.song);
            // Charted while centred: pickable at once.
            if (auto* wheel = GetNode().GetComponentInParent<UI::Utilities::InfiniteScrollController>();
                wheel && wheel->SelectedItem() == &GetNode())
                OnNewScrollSelection(GetNode());
        }
        return;
    }
    // A placeholder: the file's name as its title, never playable.
    auto placeholder = std::make_shared<SongData>();
    placeholder->displayName = std::filesystem::path(entry.fileName).stem().string();
    // Built from the folder, so the generated cover keeps its colours while the progress changes.
    placeholder->guid = "user-" + entry.folderName;
    placeholder->canBePlayedFullBody = placeholder->canBePlayedHandsOnly = false;
    // Configure hides the progress and status and sets the texts, so the lines for the placeholder
    // have to come after it.
    Configure(placeholder);
    if (fallbackInitialsText) fallbackInitialsText->text.clear();  // the status takes the card's middle
    Localization::ShowLocalized(artistText.Get(), "songselect.userArtist");
    if (detailsText) detailsText->text = entry.fileName;
    if (progressRoot) progressRoot->SetActive(userCharting_);
    // The fill's right anchor is the done fraction of the bar; clamping keeps it inside.
    if (progressFill) progressFill->anchorMax.x = std::clamp(entry.progress, 0.0f, 1.0f);
    if (statusText) {
        statusText->GetNode().SetActive(true);
        if (entry.state == UserSongEntry::State::Refused) statusText->text = entry.message;
        else if (entry.state == UserSongEntry::State::Waiting) Localization::ShowLocalized(statusText.Get(), "songselect.userWaiting");
        else Localization::ShowLocalized(statusText.Get(), "songselect.userCharting", {std::to_string(static_cast<int>(std::lround(entry.progress * 100)))});
    }
}

void SongSelectItem::OnUpdate() {
    if (userFolder_.empty()) return;
    const auto* library = UserSongLibrary::Current();
    if (!library || library->Version() == userVersion_) return;
    // If the folder is no longer listed, the card stays as it is, and the lookup is repeated on
    // the next update because the stored version is unchanged.
    if (const auto* entry = library->Find(userFolder_)) ShowUserState(*entry);
}

void SongSelectItem::OnTeardown() { song_.reset(); }

}  // namespace Kinetra::Gameplay
