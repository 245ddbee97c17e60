/*
 * Runs the profile screens: picking players, editing and deleting profiles, and making a new one
 * from an icon or a photo. Requests reach the live ProfileManagerUI through events, and it hides
 * whatever is showing before it shows the next screen. The two list screens keep their tiles
 * between showings and match them against the ProfileManager's profiles, while the creation screen
 * moves through its states around one temporary picture. Confirming a selection hands the player
 * ids to ProfileManager and loads the onboarding scene; confirming a creation makes the profile
 * and goes to the stored back target.
 */
#include "ui/menus/profile_screens.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/game_manager.h"
#include "engine/camera/camera_permission.h"
#include "engine/log.h"
#include "engine/render/event_system.h"
#include "engine/render/texture.h"
#include "engine/world.h"
#include "storage/profiles/profile_manager.h"
#include "tracking/bodytracking/pose_model_skeletal_point_provider.h"
#include "tracking/webcam/camera_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"
#include "ui/menus/camera_permission_request.h"
#include "ui/menus/main_menu_controller.h"
#include "ui/menus/menu_texts.h"

namespace Kinetra::UI::Scenes::MainMenu::ProfileManagement {
namespace {

using Core::GameManager;
using Core::Profiles::ProfileManager;
using ListElements::SortableProfileElement;

Engine::Live<ProfileManagerUI>& LiveUI() {
    static Engine::Live<ProfileManagerUI> live;
    return live;
}

void SetActive(const Engine::Live<Engine::Node>& node, bool active) {
    if (Engine::Node* target = node.Get()) target->SetActive(active);
}

// Asks for the screen's own flag rather than its place in the hierarchy, so a screen left on under
// a hidden parent still counts and still gets its Hide.
bool Showing(const Engine::Component* screen) { return screen && screen->GetNode().ActiveSelf(); }

bool IsVersus() { return GameManager::CurrentGameMode() == GameManager::GameMode::Versus; }

// One texture per profile picture for the run: the lists are rebuilt on every showing, the pictures
// never change once made, and a gone profile's texture is dropped at the next rebuild.
std::map<std::string, std::shared_ptr<Engine::Texture>>& PictureTextures() {
    static std::map<std::string, std::shared_ptr<Engine::Texture>> textures;
    return textures;
}

// The slot is filled once and later pictures for the same id are ignored. An empty picture leaves
// the slot null, so a later call with a real one can still fill it.
std::shared_ptr<Engine::Texture> PictureTexture(const std::string& id, const Engine::PixelImage& picture) {
    auto& slot = PictureTextures()[id];
    if (!slot && !picture.Empty()) slot = std::make_shared<Engine::Texture>(picture);
    return slot;
}

// Removes only the map's share of a texture; a tile that still holds the pointer keeps the texture
// alive.
void DropGonePictures() {
    std::erase_if(PictureTextures(), [](const auto& entry) { return !ProfileManager::HasProfile(entry.first); });
}

}  // namespace

std::string_view ToString(ProfileMenus menu) {
    switch (menu) {
        case ProfileMenus::Creation: return "Creation";
        case ProfileMenus::Selection: return "Selection";
        case ProfileMenus::Editing: return "Editing";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

// ---- list elements ----

namespace ListElements {

// Ties a tile to a profile. For an unknown id the name tag is hidden and the initials and picture
// are left untouched; in both cases the tile starts without highlight or selection marks.
void SortableProfileElement::Configure(const std::string& playerId) {
    PlayerID = playerId;
    const auto found = ProfileManager::Profiles.find(playerId);
    if (General::PlayerIconController* badge = icon.Get()) {
        const bool known = found != ProfileManager::Profiles.end();
        if (badge->nameTagRoot) badge->nameTagRoot->SetActive(known);
        if (known && badge->usernameInitialsText) badge->usernameInitialsText->text = found->second.initials;
        if (known && badge->profilePicture) badge->profilePicture->SetTexture(PictureTexture(playerId, found->second.profilePicture));
    }
    SetHighlight(false);
    SetActive(selectionGroup, false);
}

void SortableProfileElement::Pressed() {
    if (onPressed) onPressed(*this);
}

// The highlight follows the flag alone, while the label follows the text: an empty text clears the
// label and hides its group, even on a highlighted tile.
void SortableProfileElement::SetHighlight(bool on, const std::string& text) {
    SetActive(highlight, on);
    if (Engine::Text* shown = label.Get()) shown->text = text;
    SetActive(labelGroup, !text.empty());
}

bool SortableProfileElement::operator<(const SortableProfileElement& other) const {
    const auto mine = ProfileManager::Profiles.find(PlayerID);
    const auto theirs = ProfileManager::Profiles.find(other.PlayerID);
    // Without both profiles there is nothing to compare but the ids, so the order falls back to
    // them.
    if (mine == ProfileManager::Profiles.end() || theirs == ProfileManager::Profiles.end()) return PlayerID < other.PlayerID;
    return mine->second < theirs->second;
}

}  // namespace ListElements

// ---- ProfileManagerUI ----

ProfileManagerUI* ProfileManagerUI::Current() { return LiveUI().Get(); }

// Makes this the live instance and binds the two static request events to it. Leaving hides the
// profile screens before the main menu is requested, so the two are not shown over each other.
void ProfileManagerUI::OnCreate() {
    LiveUI() = Engine::Live<ProfileManagerUI>(this);
    goTo = {goToMenuRequest, [this](ProfileMenus menu) { Show(menu); }};
    exit = {exitToMainRequest, [this] {
                HideScreens();
                MainMenuController::ShowMenu(MainMenus::Main);
            }};
}

void ProfileManagerUI::OnTeardown() {
    goTo.Reset();
    exit.Reset();
    // Another instance may have taken the handle in its own OnCreate before this one is torn down,
    // so the handle is cleared only while it still points here.
    if (LiveUI().Get() == this) LiveUI() = Engine::Live<ProfileManagerUI>();
}

void ProfileManagerUI::SetCreationBackTarget(ProfileMenus menu) {
    // Creation cannot be its own target: Back from the icons goes to this target and would land on
    // the same screen again. A refused value leaves the earlier target in place.
    if (menu != ProfileMenus::Selection && menu != ProfileMenus::Editing) {
        Engine::Log::Error("Invalid Profile Menu [", ToString(menu), "] set as Creation Back Target");
        return;
    }
    CreationBackTarget = menu;
}

// Goes through each screen's own Hide instead of just switching nodes off, because Hide also
// cleans up: the creation screen drops its temporary picture and its listener, the editing screen
// its picks for deletion.
void ProfileManagerUI::HideScreens() {
    if (ProfileCreationManager* creation = creationManager.Get(); Showing(creation)) creation->Hide();
    if (ProfileSelectionManager* selection = selectionManager.Get(); Showing(selection)) selection->Hide();
    if (ProfileEditingManager* editing = editingManager.Get(); Showing(editing)) editing->Hide();
}

// The requested screen is hidden too if it is already showing, so asking for it again restarts it
// from its first state. A screen that is not set in the scene leaves all of them hidden.
void ProfileManagerUI::Show(ProfileMenus menu) {
    HideScreens();
    switch (menu) {
        case ProfileMenus::Creation:
            if (creationManager) creationManager->Show();
            return;
        case ProfileMenus::Selection:
            if (selectionManager) selectionManager->Show();
            return;
        case ProfileMenus::Editing:
            if (editingManager) editingManager->Show();
            return;
    }
}

void ProfileManagerUI::HideAll() {
    if (ProfileManagerUI* ui = Current()) ui->HideScreens();
}

// Gives a back press to the showing screen, where an open prompt is closed before the screen
// itself is left. Returns false when there is no live instance or no profile screen is showing,
// which leaves the press to the caller.
bool ProfileManagerUI::HandleBack() {
    ProfileManagerUI* ui = Current();
    if (!ui) return false;
    if (ProfileCreationManager* creation = ui->creationManager.Get(); Showing(creation)) {
        creation->Back();
        return true;
    }
    if (ProfileSelectionManager* selection = ui->selectionManager.Get(); Showing(selection)) {
        if (selection->selectAnotherPlayerModal && selection->selectAnotherPlayerModal->ActiveSelf()) selection->CloseSelectAnotherPlayerModal();
        else selection->Back();
        return true;
    }
    if (ProfileEditingManager* editing = ui->editingManager.Get(); Showing(editing)) {
        if (editing->deletePrompt && editing->deletePrompt->ActiveSelf()) editing->CancelDelete();
        else editing->Back();
        return true;
    }
    return false;
}

// ---- ProfileListScreen ----

SortableProfileElement* ProfileListScreen::Find(const std::string& id) const {
    // Handles whose tile has been destroyed are skipped, so the caller gets a usable tile or null.
    for (const auto& element : profiles)
        if (element && element->PlayerID == id) return element.Get();
    return nullptr;
}

// Copies the template under the content node and records the new tile. Returns null when the
// content or the template is missing. The caller still has to set onPressed and sort, since the
// copy is simply added at the end.
SortableProfileElement* ProfileListScreen::AddElement(const std::string& id) {
    Engine::RectTransform* parent = content.Get();
    const Engine::Node* original = parent ? GetNode().GetWorld().Template(elementTemplate) : nullptr;
    if (!original) return nullptr;
    Engine::Node& copy = GetNode().GetWorld().Instantiate(*original, &parent->GetNode());
    auto* element = copy.GetComponent<SortableProfileElement>();
    if (!element) {
        Engine::Log::Error("Template '", elementTemplate, "' has no profile element");
        // Without this the useless copy would stay visible in the list with nothing tracking it.
        GetNode().GetWorld().DestroyImmediate(copy);
        return nullptr;
    }
    element->Configure(id);
    profiles.emplace_back(element);
    return element;
}

void ProfileListScreen::SortAndPlace() {
    // Empty handles must go before the sort, because the comparison and the loop below dereference
    // each one.
    std::erase_if(profiles, [](const auto& element) { return !element; });
    std::sort(profiles.begin(), profiles.end(), [](const auto& left, const auto& right) { return *left < *right; });
    int index = 0;
    // The tile for a new profile takes index 0 and the profiles follow from 1; without that tile
    // they start at 0.
    if (Engine::Node* tile = createNewTile.Get()) tile->SetSiblingIndex(index++);
    for (const auto& element : profiles) element->GetNode().SetSiblingIndex(index++);
    if (Engine::ScrollRect* area = scroll.Get()) area->ScrollToTop();
}


// ---- ProfileSelectionManager ----

void ProfileSelectionManager::OnEnable() { GameManager::ShouldShowTutorialPrompt = true; }

void ProfileSelectionManager::Show() {
    GetNode().SetActive(true);
    Refresh();
    SetActive(singlePlayerHeader, !IsVersus());
    SetActive(multiPlayerHeader, IsVersus());
    // Hide only switches the screen's node off, so a modal left open would otherwise come back
    // with the screen.
    SetActive(selectAnotherPlayerModal, false);
}

void ProfileSelectionManager::Hide() { GetNode().SetActive(false); }

// Additive: gone profiles leave (and their selections with them), new ones join, the rest stay selected.
void ProfileSelectionManager::Refresh() {
    for (auto& element : profiles)
        if (element && !ProfileManager::HasProfile(element->PlayerID)) {
            // The handle is only emptied here and erased after the loop, as erasing inside it
            // would invalidate the iteration.
            GetNode().GetWorld().DestroyImmediate(element->GetNode());
            element = {};
        }
    std::erase_if(profiles, [](const auto& element) { return !element; });
    if (!ProfileManager::HasProfile(player1Selection)) player1Selection.clear();
    if (!ProfileManager::HasProfile(player2Selection)) player2Selection.clear();
    // Only versus has a second player. An id kept from a versus visit would still mark a tile as
    // P2 in the other modes.
    if (!IsVersus()) player2Selection.clear();
    // Only ids without a tile get one, so the press handler is set once per tile and repeated
    // refreshes add no duplicates.
    for (const auto& [id, profile] : ProfileManager::Profiles)
        if (!Find(id))
            if (SortableProfileElement* element = AddElement(id))
                element->onPressed = [this](SortableProfileElement& pressed) { OnProfilePressed(pressed); };
    SortAndPlace();
    UpdateHighlights();
    UpdateConfirmButton();
}

// A press on a selected profile lets it go, and a press on another takes the first free place. In
// versus with A as P1 and B as P2, pressing A frees P1 and pressing C then makes C the new P1;
// with both places taken, pressing C changes nothing. Outside versus, a press on another profile
// replaces the selection at once.
void ProfileSelectionManager::OnProfilePressed(SortableProfileElement& element) {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    const std::string& id = element.PlayerID;
    if (!IsVersus()) {
        player1Selection = player1Selection == id ? std::string() : id;
    } else if (player1Selection == id) {
        player1Selection.clear();
    } else if (player2Selection == id) {
        player2Selection.clear();
    } else if (player1Selection.empty()) {
        player1Selection = id;
    } else if (player2Selection.empty()) {
        player2Selection = id;
    }
    UpdateHighlights();
    UpdateConfirmButton();
}

void ProfileSelectionManager::UpdateHighlights() {
    for (const auto& element : profiles) {
        if (!element) continue;
        if (element->PlayerID == player1Selection) element->SetHighlight(true, "P1");
        else if (element->PlayerID == player2Selection) element->SetHighlight(true, "P2");
        else element->SetHighlight(false);
    }
}

// A deleted profile's id is no selection: confirming asks for another player rather than letting
// the run's scores vanish at the next start.
bool ProfileSelectionManager::IsReady() const {
    return ProfileManager::HasProfile(player1Selection) && (!IsVersus() || ProfileManager::HasProfile(player2Selection));
}

// Changes only the pictures. The button can still be pressed while it looks disabled, and Confirm
// then opens the modal that asks for another player.
void ProfileSelectionManager::UpdateConfirmButton() {
    const bool ready = IsReady();
    SetActive(confirmButtonEnabledImage, ready);
    SetActive(confirmButtonDisabledImage, !ready);
}

void ProfileSelectionManager::Confirm() {
    if (!IsReady()) {
        PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
        SetActive(selectAnotherPlayerModal, true);
        return;
    }
    ProfileManager::player1ID = player1Selection;
    // Emptied outside versus, so the second player of an earlier versus game does not carry over
    // into this one.
    ProfileManager::player2ID = IsVersus() ? player2Selection : std::string();
    // The at lookups throw on a missing id, so they rely on the IsReady check above.
    bool needsTutorial = !ProfileManager::Profiles.at(player1Selection).hasCompletedTutorial;
    if (IsVersus()) needsTutorial = needsTutorial || !ProfileManager::Profiles.at(player2Selection).hasCompletedTutorial;
    // Replaces the true that OnEnable set. In versus one newcomer is enough: with P1 done and P2
    // not, the value is true.
    GameManager::ShouldShowTutorialPrompt = needsTutorial;
    PlayUiSound(SFX::UiSoundType::ConfirmOk);
    MainMenuController::LoadOnboardingScene();
}

void ProfileSelectionManager::CloseSelectAnotherPlayerModal() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    SetActive(selectAnotherPlayerModal, false);
}

// Both picks are cleared here and not in Hide, so leaving for the main menu forgets them while a
// detour through the creation screen keeps them.
void ProfileSelectionManager::Back() {
    PlayUiSound(SFX::UiSoundType::Back);
    player1Selection.clear();
    player2Selection.clear();
    UpdateHighlights();
    ProfileManagerUI::ExitToMain();
}

void ProfileSelectionManager::CreateNew() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    // Set before the change of screen, because the creation screen reads this target both when it
    // is left and when it has finished.
    ProfileManagerUI::SetCreationBackTarget(ProfileMenus::Selection);
    ProfileManagerUI::GoToMenu(ProfileMenus::Creation);
}

// ---- ProfileEditingManager ----

void ProfileEditingManager::Show() {
    GetNode().SetActive(true);
    Rebuild();
    SetActive(deletePrompt, false);
    // Comes after Rebuild, which empties the picks that EnterPage reads for the delete button and
    // the marks.
    EnterPage(PageState::Select);
}

void ProfileEditingManager::Hide() {
    GetNode().SetActive(false);
    // Picks for deletion end with the screen, so no later visit can delete a profile that was
    // marked in this one.
    selected.clear();
    if (Engine::Button* remove = deleteButton.Get()) remove->interactable = false;
}

// Additive, as the selection screen's: the tiles stay between openings (copying 50 of them is most of
// an opening), gone profiles' tiles leave, new profiles get one.
void ProfileEditingManager::Rebuild() {
    for (auto& element : profiles)
        if (element && !ProfileManager::HasProfile(element->PlayerID)) {
            GetNode().GetWorld().DestroyImmediate(element->GetNode());
            element = {};
        }
    std::erase_if(profiles, [](const auto& element) { return !element; });
    // Runs after the tiles of gone profiles are destroyed, so normally no tile still needs the
    // textures dropped here.
    DropGonePictures();
    // Every rebuild ends the current picks; ConfirmDelete depends on this, as its ids no longer
    // name profiles by then.
    selected.clear();
    for (const auto& [id, profile] : ProfileManager::Profiles)
        if (!Find(id))
            if (SortableProfileElement* element = AddElement(id))
                element->onPressed = [this](SortableProfileElement& pressed) { OnElementPressed(pressed); };
    SortAndPlace();
}

// Sets the buttons, the header and each tile's marks from the page and the selected list, so a
// caller has to change that list before calling. It does not empty the list itself.
void ProfileEditingManager::EnterPage(PageState page) {
    currentPageState = page;
    const bool deleting = page == PageState::Delete;
    if (Engine::Button* remove = deleteButton.Get()) {
        remove->GetNode().SetActive(deleting);
        remove->interactable = !selected.empty();
    }
    SetActive(editButton, !deleting);
    if (Engine::Button* create = createNewButton.Get()) create->interactable = !deleting;
    ShowKey(header.Get(), deleting ? "menu.edit.choose" : "menu.profiles");
    for (const auto& element : profiles) {
        if (!element) continue;
        SetActive(element->selectionGroup, deleting);
        // On the select page the first operand is false, so every mark goes off whatever the list
        // still holds.
        SetSelected(*element, deleting && std::find(selected.begin(), selected.end(), element->PlayerID) != selected.end());
    }
}

void ProfileEditingManager::SetSelected(SortableProfileElement& element, bool on) {
    if (Engine::Image* dot = element.selectionDot.Get()) dot->GetNode().SetActive(on);
    element.SetHighlight(on);
}

std::vector<std::string> ProfileEditingManager::SelectedIds() const { return selected; }

void ProfileEditingManager::Edit() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    EnterPage(PageState::Delete);
}

// Presses count only on the delete page. Each one adds the id or takes it out again, so an id is
// in the list at most once, and the delete button follows whether any are left.
void ProfileEditingManager::OnElementPressed(SortableProfileElement& element) {
    if (currentPageState != PageState::Delete) return;
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    const auto found = std::find(selected.begin(), selected.end(), element.PlayerID);
    const bool nowSelected = found == selected.end();
    if (nowSelected) selected.push_back(element.PlayerID);
    else selected.erase(found);
    SetSelected(element, nowSelected);
    if (Engine::Button* remove = deleteButton.Get()) remove->interactable = !selected.empty();
}

void ProfileEditingManager::Delete() {
    // Only opens the prompt; the profiles are removed in ConfirmDelete.
    if (selected.empty()) return;
    PlayUiSound(SFX::UiSoundType::ConfirmOk);
    SetActive(deletePrompt, true);
}

void ProfileEditingManager::ConfirmDelete() {
    PlayUiSound(SFX::UiSoundType::ConfirmOk);
    SetActive(deletePrompt, false);
    // The loop walks the selected list itself, so the list must stay unchanged until it ends.
    // Rebuild comes after it because it finds the tiles to remove by asking which profiles still
    // exist.
    for (const std::string& id : selected) ProfileManager::DeleteProfile(id);
    Rebuild();
    EnterPage(PageState::Select);
    PlayUiSound(SFX::UiSoundType::ConfirmOk);
}

// The picks are kept, so the delete page is as it was before the prompt.
void ProfileEditingManager::CancelDelete() {
    PlayUiSound(SFX::UiSoundType::Cancel);
    SetActive(deletePrompt, false);
}

void ProfileEditingManager::Back() {
    PlayUiSound(SFX::UiSoundType::Back);
    // The first press leaves only the delete page, dropping the picks before EnterPage reads them;
    // a second press, from the select page, goes to the main menu.
    if (currentPageState == PageState::Delete) {
        selected.clear();
        EnterPage(PageState::Select);
        return;
    }
    ProfileManagerUI::ExitToMain();
}

void ProfileEditingManager::CreateNew() {
    // EnterPage already disables the tile's button on the delete page; this covers calls that do
    // not come through the button.
    if (currentPageState == PageState::Delete) return;
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    ProfileManagerUI::SetCreationBackTarget(ProfileMenus::Editing);
    ProfileManagerUI::GoToMenu(ProfileMenus::Creation);
}

// ---- pictures ----

void PhotoCroppingController::CroppedSize(int width, int height, int& outWidth, int& outHeight) {
    // Sizes without an area give 0 by 0 and never reach the divisions below.
    if (width <= 0 || height <= 0) {
        outWidth = outHeight = 0;
        return;
    }
    if (width == height) {
        outWidth = outHeight = MaxImageSize;
    } else if (width > height) {
        outWidth = MaxImageSize;
        // The longer side becomes MaxImageSize and the other keeps the proportion, rounded down:
        // 400 by 300 gives three quarters of MaxImageSize as the height. The product is taken as
        // long long so that a large side cannot overflow int.
        outHeight = static_cast<int>(static_cast<long long>(height) * MaxImageSize / width);
    } else {
        outHeight = MaxImageSize;
        outWidth = static_cast<int>(static_cast<long long>(width) * MaxImageSize / height);
    }
}

// Cuts a square around the centre, resamples it to the output size by nearest pixel and makes
// everything outside the inscribed circle transparent. Near an edge the square is shifted, not
// shrunk: side 100 at x 30 in a picture 400 wide gives left = clamp(-20, 0, 300) = 0.
Engine::PixelImage PhotoCroppingController::CropToCircle(const Engine::PixelImage& source, int centreX, int centreY, int side) {
    side = std::min({side, source.width, source.height});
    // Stops empty pictures and sides of zero or less, which would otherwise lead to a division by
    // an output width of 0.
    if (side <= 0) return {};
    const int left = std::clamp(centreX - side / 2, 0, source.width - side);
    const int top = std::clamp(centreY - side / 2, 0, source.height - side);
    int outWidth = 0;
    int outHeight = 0;
    // The input is square, so both output sides are MaxImageSize; smaller crops are enlarged and
    // larger ones reduced.
    CroppedSize(side, side, outWidth, outHeight);
    Engine::PixelImage out(outWidth, outHeight);
    const float radius = static_cast<float>(outWidth) * 0.5f;
    const float scale = static_cast<float>(side) / static_cast<float>(outWidth);
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x) {
            // The added half measures from the middle of the pixel, which keeps the circle
            // symmetric about the centre.
            const float dx = static_cast<float>(x) + 0.5f - radius;
            const float dy = static_cast<float>(y) + 0.5f - radius;
            // One pixel of soft edge; outside the circle stays transparent.
            const float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            if (coverage <= 0) continue;
            // Maps the middle of an output pixel back to the source. With a scale of 0.5, x = 3
            // gives 3.5 * 0.5 = 1.75 and so column left + 1. The min keeps float rounding from
            // stepping past the last column.
            const int sx = std::min(source.width - 1, left + static_cast<int>((static_cast<float>(x) + 0.5f) * scale));
            const int sy = std::min(source.height - 1, top + static_cast<int>((static_cast<float>(y) + 0.5f) * scale));
            const std::uint8_t* from = source.Pixel(sx, sy);
            std::uint8_t* to = out.Pixel(x, y);
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            // Coverage scales the alpha the source already has, so transparent parts stay
            // transparent: alpha 200 at coverage 0.5 becomes 100.
            to[3] = static_cast<std::uint8_t>(std::lround(from[3] * coverage));
        }
    return out;
}

const std::vector<Engine::PixelImage>& BuiltInProfileIcons() {
    // Drawn once, on the first call, and kept for the run. An icon's position here is the index
    // its tile reports to OnIconPressed.
    static const std::vector<Engine::PixelImage> icons = [] {
        const Engine::Color colours[] = {{0.96f, 0.36f, 0.42f, 1}, {1.0f, 0.62f, 0.24f, 1}, {0.98f, 0.84f, 0.28f, 1},
                                         {0.36f, 0.82f, 0.45f, 1}, {0.26f, 0.78f, 0.88f, 1}, {0.36f, 0.52f, 0.98f, 1},
                                         {0.66f, 0.44f, 0.96f, 1}, {0.95f, 0.45f, 0.82f, 1}};
        constexpr int Size = 256;
        std::vector<Engine::PixelImage> made;
        int index = 0;
        for (const Engine::Color& colour : colours) {
            Engine::PixelImage image(Size, Size);
            const float r = Size * 0.5f;
            for (int y = 0; y < Size; ++y)
                for (int x = 0; x < Size; ++x) {
                    const float dx = static_cast<float>(x) + 0.5f - r;
                    const float dy = static_cast<float>(y) + 0.5f - r;
                    const float distance = std::sqrt(dx * dx + dy * dy);
                    const float coverage = std::clamp(r - distance, 0.0f, 1.0f);
                    if (coverage <= 0) continue;
                    // Lighter at the top; two eyes and a smile in dark ink, each face a little different.
                    const float shade = 1.1f - 0.3f * static_cast<float>(y) / Size;
                    // The shade runs from 1.1 at the top to about 0.8 at the bottom. The min caps
                    // channels pushed past full: 0.96 * 1.1 = 1.056 becomes 1.
                    Engine::Color pixel{std::min(1.0f, colour.r * shade), std::min(1.0f, colour.g * shade), std::min(1.0f, colour.b * shade), 1};
                    // y grows downwards, so the negative offset puts the eyes above the middle,
                    // about 23 pixels for r = 128.
                    const float eyeY = -r * 0.18f;
                    // The remainders give three eye distances and two eye sizes, so the shapes
                    // repeat after six icons. Index 4 has 4 % 3 = 1 and 4 % 2 = 0: distance 0.30
                    // r, radius 0.09 r.
                    const float eyeX = r * (0.28f + 0.02f * static_cast<float>(index % 3));
                    const float eyeRadius = r * (0.09f + 0.015f * static_cast<float>(index % 2));
                    // Taking the absolute value of dx mirrors the test, so one circle gives both
                    // eyes.
                    const bool eye = std::hypot(std::abs(dx) - eyeX, dy - eyeY) < eyeRadius;
                    const float mouthRadius = r * 0.42f;
                    const float mouth = std::hypot(dx, dy - r * 0.02f);
                    // The mouth is a thin ring around a point just below the middle, cut down to
                    // its lower part and to 0.36 r on either side, which leaves an arc curving
                    // upwards at its ends.
                    const bool smile = dy > r * 0.12f && std::abs(mouth - mouthRadius) < r * 0.055f && std::abs(dx) < r * 0.36f;
                    if (eye || smile) pixel = {0.08f, 0.09f, 0.15f, 1};
                    std::uint8_t* to = image.Pixel(x, y);
                    to[0] = pixel.RedByte();
                    to[1] = pixel.GreenByte();
                    to[2] = pixel.BlueByte();
                    to[3] = static_cast<std::uint8_t>(std::lround(255 * coverage));
                }
            made.push_back(std::move(image));
            ++index;
        }
        return made;
    }();
    return icons;
}

// ---- ProfileCreationManager ----

void ProfileCreationManager::Show() {
    GetNode().SetActive(true);
    tempPicture = {};
    tempInitials.clear();
    ShowMessage("");
    SetActive(fullScreenBlackout, false);
    EnterState(ScreenState::IconSelect);
}

void ProfileCreationManager::Hide() {
    tempPicture = {};
    tempInitials.clear();
    // The token tells whether the listener is attached. It is zeroed on removal, since EnterState
    // adds the listener again only when the token is 0.
    if (Engine::InputField* box = initialBox.Get(); box && initialsToken) {
        box->onValueChanged.RemoveListener(initialsToken);
        initialsToken = 0;
    }
    GetNode().SetActive(false);
}

// An empty key hides the message and leaves its last text in place; any other key is bound to the
// text and shown.
void ProfileCreationManager::ShowMessage(const std::string& key) {
    if (Engine::Text* message = messageText.Get()) {
        if (!key.empty()) MainMenu::ShowKey(message, key);
        message->GetNode().SetActive(!key.empty());
    }
}

void ProfileCreationManager::CreateIconTiles() {
    // The tiles stay when the screen is hidden, so a later visit must not add a second set.
    if (tilesMade) return;
    tilesMade = true;
    Engine::RectTransform* parent = iconContent.Get();
    const Engine::Node* original = parent ? GetNode().GetWorld().Template(iconTemplate) : nullptr;
    if (!original) return;
    const auto& icons = BuiltInProfileIcons();
    for (std::size_t index = 0; index < icons.size(); ++index) {
        Engine::Node& copy = GetNode().GetWorld().Instantiate(*original, &parent->GetNode());
        auto* tile = copy.GetComponent<ListElements::ProfileIconElement>();
        if (!tile) continue;
        tile->iconIndex = static_cast<int>(index);
        tile->onPressed = [this](int pressed) { OnIconPressed(pressed); };
        if (Engine::RawImage* picture = tile->picture.Get()) picture->SetTexture(std::make_shared<Engine::Texture>(icons[index]));
    }
}

// Shows the screen of the new state, hides the other two and then prepares its controls. The
// confirm button is hidden among the icons, where pressing a tile is already the choice.
// ConfirmPhoto displays tempPicture, so the picture has to be stored before that state is entered.
void ProfileCreationManager::EnterState(ScreenState state) {
    currentState = state;
    SetActive(iconScreen, state == ScreenState::IconSelect);
    SetActive(confirmPhotoScreen, state == ScreenState::ConfirmPhoto);
    SetActive(initialsScreen, state == ScreenState::SetInitials);
    SetActive(confirmButtonNode, state != ScreenState::IconSelect);
    switch (state) {
        case ScreenState::IconSelect:
            isUserPhoto = false;
            CreateIconTiles();
            break;
        case ScreenState::ConfirmPhoto:
            if (Engine::RawImage* display = confirmationDisplay.Get()) display->SetTexture(std::make_shared<Engine::Texture>(tempPicture));
            if (Engine::Button* confirm = confirmButton.Get()) confirm->interactable = true;
            break;
        case ScreenState::SetInitials:
            // Stays disabled until OnInitialsChanged counts three characters.
            if (Engine::Button* confirm = confirmButton.Get()) confirm->interactable = false;
            if (Engine::InputField* box = initialBox.Get()) {
                // Emptying the box without notifying keeps OnInitialsChanged from running and
                // playing its sound when nobody has typed.
                box->SetTextWithoutNotify("");
                // This state can be entered several times before Hide, through Back and another
                // icon; the token check keeps the handler from being added twice.
                if (!initialsToken) initialsToken = box->onValueChanged.AddListener([this](std::string text) { OnInitialsChanged(text); });
                box->ActivateInputField();
            }
            tempInitials.clear();
            break;
    }
}

void ProfileCreationManager::OnIconPressed(int index) {
    const auto& icons = BuiltInProfileIcons();
    // An index outside the icons is ignored without a sound or a change of state.
    if (index < 0 || index >= static_cast<int>(icons.size())) return;
    PlayUiSound(SFX::UiSoundType::ConfirmOk);
    tempPicture = icons[static_cast<std::size_t>(index)];
    isUserPhoto = false;
    // Icons need no confirmation, so this goes past ConfirmPhoto straight to the initials.
    EnterState(ScreenState::SetInitials);
}

void ProfileCreationManager::OnCameraButtonPressed() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    using WebcamManagement::CameraPermissionRequest;
    using WebcamManagement::WebcamTextureManager;
    const auto status = WebcamTextureManager::PermissionStatus();
    // The access modal is for an open question, which includes a Denied status while
    // userDeniedPermission is not set. Denied with that flag set falls through to the denied modal
    // below.
    if (status == Engine::CameraPermissionStatus::NotDetermined ||
        (status == Engine::CameraPermissionStatus::Denied && !CameraPermissionRequest::userDeniedPermission)) {
        if (ProfileManagerUI::CreationBackTarget == ProfileMenus::Editing)
            CameraPermissionRequest::nextPageOverride = MainMenus::ProfileEdit;
        // The exit also requests the main menu, so the modal has to be requested after it; in the
        // other order the main menu would be the last request.
        ProfileManagerUI::ExitToMain();
        MainMenuController::ShowMenu(MainMenus::CameraAccessModal);
        return;
    }
    if (status != Engine::CameraPermissionStatus::Authorized) {
        ProfileManagerUI::ExitToMain();
        MainMenuController::ShowMenu(MainMenus::DeniedCameraAccessModal);
        return;
    }
    // Permission can still fail after an Authorized status. The failure is remembered in the flag,
    // so a later Denied status leads to the denied modal instead of asking again.
    if (!WebcamTextureManager::GetPermissions()) {
        CameraPermissionRequest::userDeniedPermission = true;
        ProfileManagerUI::ExitToMain();
        MainMenuController::ShowMenu(MainMenus::DeniedCameraAccessModal);
        return;
    }
    StartRoutine(PhotoCountdown());
}

// Three seconds over the live picture to strike a pose, then one image of the camera.
Engine::Routine ProfileCreationManager::PhotoCountdown() {
    SetActive(fullScreenBlackout, true);
    Core::Camera::CameraManager::StartWebcam();
    for (int left = PhotoCountdownSeconds; left > 0; --left) {
        if (Engine::Text* count = countdownText.Get()) count->text = std::to_string(left);
        co_await Engine::Wait::Seconds(1.0);
    }
    if (Engine::Text* count = countdownText.Get()) count->text = "";
    // The frame may come after this screen is gone, so the callback holds a Live handle instead of
    // this and gives up when the handle is null.
    const Engine::Live<ProfileCreationManager> self(this);
    Core::Camera::CameraManager::InvokeCamera([self](const Engine::SharedCameraFrame& frame) {
        ProfileCreationManager* manager = self.Get();
        if (!manager) return;
        // Lifted before the frame is checked, so a failed shot also brings the screen back.
        SetActive(manager->fullScreenBlackout, false);
        if (!frame || frame->width <= 0 || frame->height <= 0) {
            manager->OnPictureReturned(nullptr);
            return;
        }
        Engine::PixelImage picture;
        picture.width = frame->width;
        picture.height = frame->height;
        picture.rgba = frame->pixels;
        manager->OnPictureReturned(&picture);
    });
}

void ProfileCreationManager::OnGalleryButtonPressed() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    const Engine::Live<ProfileCreationManager> self(this);
    Core::Camera::CameraManager::InvokeGallery([self](const Engine::SharedCameraFrame& frame) {
        ProfileCreationManager* manager = self.Get();
        if (!manager) return;
        // A missing frame gets a message of its own here; frames that are present but empty or of
        // the wrong size are turned away by OnPictureReturned.
        if (!frame) {
            manager->ShowMessage("menu.photo.nochooser");
            return;
        }
        Engine::PixelImage picture;
        picture.width = frame->width;
        picture.height = frame->height;
        picture.rgba = frame->pixels;
        manager->OnPictureReturned(&picture);
    });
}

void ProfileCreationManager::OnPictureReturned(const Engine::PixelImage* picture) {
    // The later steps read pixels by position, so the buffer must hold exactly four bytes per
    // pixel: 640 by 480 needs 1,228,800. The cast widens the product before it can overflow int.
    if (!picture || picture->Empty() || picture->rgba.size() != static_cast<std::size_t>(picture->width) * picture->height * 4) {
        ShowMessage("menu.photo.none");
        return;
    }
    // Tested before the pose search and the cropper, both of which copy the whole picture.
    if (picture->width > Engine::PixelImage::MaxImageSide || picture->height > Engine::PixelImage::MaxImageSide) {
        ShowMessage("menu.photo.toolarge");
        return;
    }
    ShowMessage("");
    FindOpeningCircle(*picture);
    // Used by both paths below. The result is stored before EnterState, which builds the
    // confirmation texture from tempPicture.
    const auto cropped = [this](const Engine::PixelImage& result) {
        PlayUiSound(SFX::UiSoundType::PhotoSnapshot);
        tempPicture = result;
        isUserPhoto = true;
        EnterState(ScreenState::ConfirmPhoto);
    };
    PhotoCropper* crop = cropper.Get();
    // Without a cropper in the scene the suggested circle is cut at once, and the user goes
    // straight to confirming it.
    if (!crop) {
        cropped(PhotoCroppingController::CropToCircle(*picture, static_cast<int>(openingCentre.x), static_cast<int>(openingCentre.y),
                                                      openingSide));
        return;
    }
    // A cancelled crop leaves the screen as it was.
    crop->Open(*picture, openingCentre, openingSide, cropped, [] { PlayUiSound(SFX::UiSoundType::Cancel); });
}

void ProfileCreationManager::FindOpeningCircle(const Engine::PixelImage& picture) {
    // The largest centred circle is the fallback, set first so that each early return below leaves
    // it standing.
    openingCentre = {static_cast<float>(picture.width) * 0.5f, static_cast<float>(picture.height) * 0.5f};
    openingSide = std::min(picture.width, picture.height);
    auto* provider = GetNode().GetWorld().FindFirst<Core::BodyTracking::PoseModelSkeletalPointProvider>();
    if (!provider) return;
    Engine::CameraFrame frame;
    frame.width = picture.width;
    frame.height = picture.height;
    frame.pixels = picture.rgba;
    const auto skeletons = provider->PredictSynchronous(frame);
    if (!skeletons) return;
    using Core::BodyTracking::BodyPointType;
    const Core::BodyTracking::TrackedSkeletalPoints* best = nullptr;
    // The z of a point is used as its confidence. The skeleton with the surest head wins, and on a
    // tie the earlier one stays.
    for (const auto& skeleton : *skeletons)
        if (!best || skeleton.GetPoint(BodyPointType::Head).z > best->GetPoint(BodyPointType::Head).z) best = &skeleton;
    constexpr float MinConfidence = 0.3f;
    if (!best || best->GetPoint(BodyPointType::Head).z < MinConfidence) return;
    const glm::vec2 size(static_cast<float>(picture.width), static_cast<float>(picture.height));
    // Points are fractions of the picture, so they are scaled to pixels: a head at (0.5, 0.25) in
    // 640 by 480 lies at (320, 120).
    const glm::vec2 head = glm::vec2(best->GetPoint(BodyPointType::Head)) * size;
    const glm::vec2 shoulders =
        (glm::vec2(best->GetPoint(BodyPointType::LeftShoulder)) + glm::vec2(best->GetPoint(BodyPointType::RightShoulder))) * 0.5f * size;
    const float reach = glm::length(head - shoulders);
    openingCentre = head;
    // The diameter is three times the distance from the head to the middle of the shoulders: 80
    // pixels give 240, held between MinSide and the shorter side. The inner min keeps the bounds
    // in order for pictures smaller than MinSide. With a distance of 1 or less only the centre
    // moves and the full side stays.
    if (reach > 1.0f) openingSide = std::clamp(static_cast<int>(reach * 3.0f), std::min(PhotoCropper::MinSide, openingSide), openingSide);
}

void ProfileCreationManager::OnInitialsChanged(const std::string& text) {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    const Engine::InputField* box = initialBox.Get();
    // Counts characters rather than bytes, so three accented letters are complete although UTF-8
    // stores them in six bytes.
    const bool complete = box && box->CodePointCount() == 3;
    if (Engine::Button* confirm = confirmButton.Get()) confirm->interactable = complete;
    if (complete) tempInitials = text;
}

void ProfileCreationManager::TypeLetter(std::string letter) {
    // Letters are taken only in the initials state, so a key pressed in another state cannot
    // change the hidden box.
    if (Engine::InputField* box = initialBox.Get(); box && currentState == ScreenState::SetInitials) box->Append(letter);
}

void ProfileCreationManager::EraseLetter() {
    if (Engine::InputField* box = initialBox.Get(); box && currentState == ScreenState::SetInitials) box->Backspace();
}

// Moves a photo on to the initials, and finished initials on to a new profile; among the icons it
// does nothing.
void ProfileCreationManager::Confirm() {
    switch (currentState) {
        case ScreenState::IconSelect: return;
        case ScreenState::ConfirmPhoto:
            PlayUiSound(SFX::UiSoundType::ConfirmOk);
            EnterState(ScreenState::SetInitials);
            return;
        case ScreenState::SetInitials: {
            const Engine::InputField* box = initialBox.Get();
            // Counted again here, so a call that does not come through the button cannot make a
            // profile with too few initials.
            if (!box || box->CodePointCount() != 3) return;
            PlayUiSound(SFX::UiSoundType::ConfirmOk);
            tempInitials = box->text;
            const std::string id = ProfileManager::CreateProfile(tempInitials, tempPicture, isUserPhoto);
            if (id.empty()) Engine::Log::Error("The profile '", tempInitials, "' could not be made");
            // Comes after CreateProfile, because the change of screen runs Hide, which clears the
            // temporary picture and initials. An empty id is only logged, and the screen is left
            // in that case too.
            ProfileManagerUI::GoToMenu(ProfileManagerUI::CreationBackTarget);
            return;
        }
    }
}

void ProfileCreationManager::Back() {
    // An open cropper takes the whole press: it cancels, its own handler plays the sound, and the
    // screen behind it keeps its state.
    if (PhotoCropper* crop = cropper.Get(); crop && crop->IsOpen()) {
        crop->Cancel();
        return;
    }
    PlayUiSound(SFX::UiSoundType::Back);
    switch (currentState) {
        case ScreenState::IconSelect: ProfileManagerUI::GoToMenu(ProfileManagerUI::CreationBackTarget); return;
        case ScreenState::ConfirmPhoto:
            if (Engine::RawImage* display = confirmationDisplay.Get()) display->SetTexture(nullptr);
            tempPicture = {};
            EnterState(ScreenState::IconSelect);
            return;
        case ScreenState::SetInitials:
            if (Engine::Button* confirm = confirmButton.Get()) confirm->interactable = true;
            // The initials go back to the icons even when the picture was a photo. tempPicture may
            // stay, since the next icon or photo replaces it before it is used.
            EnterState(ScreenState::IconSelect);
            return;
    }
}

}  // namespace Kinetra::UI::Scenes::MainMenu::ProfileManagement
