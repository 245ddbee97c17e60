// The profile screens of the menu scene: selection before a game (one or two players), editing
// (deleting) and creation (a built-in icon or a camera photo cut to a circle, and three initials).
// ProfileManagerUI switches between them and hands control back to the main menu. Tiles are copies of
// the "ProfileTile" and "ProfileIconTile" templates; every tile is a hold button, so hands, mouse and
// keyboard pick the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/image.h"
#include "engine/render/input_field.h"
#include "engine/render/pixel_image.h"
#include "engine/render/raw_image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/scroll_rect.h"
#include "engine/render/selectable.h"
#include "engine/render/text.h"
#include "engine/routine.h"
#include "ui/menus/photo_cropper.h"
#include "ui/widgets/player_icon_controller.h"

namespace Kinetra::UI::Scenes::MainMenu::ProfileManagement {

enum class ProfileMenus : std::int32_t { Creation = 0, Selection = 1, Editing = 2 };
std::string_view ToString(ProfileMenus menu);

namespace ListElements {

// A profile's tile: picture, initials, a label (P1, P2) and a highlight. Orders by its profile (most
// recently played first).
class SortableProfileElement : public Engine::Component {
public:
    std::string PlayerID;
    Engine::Live<General::PlayerIconController> icon;
    Engine::Live<Engine::Text> label;
    // Shown with a label (P1, P2).
    Engine::Live<Engine::Node> labelGroup;
    Engine::Live<Engine::Node> highlight;
    Engine::Live<Engine::Node> selectionGroup;
    Engine::Live<Engine::Image> selectionDot;
    std::function<void(SortableProfileElement&)> onPressed;

    void Configure(const std::string& playerId);
    void Pressed();
    void SetHighlight(bool on, const std::string& text = {});
    bool operator<(const SortableProfileElement& other) const;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("icon", &SortableProfileElement::icon)
            .Field("label", &SortableProfileElement::label)
            .Field("labelGroup", &SortableProfileElement::labelGroup)
            .Field("highlight", &SortableProfileElement::highlight)
            .Field("selectionGroup", &SortableProfileElement::selectionGroup)
            .Field("selectionDot", &SortableProfileElement::selectionDot)
            .Method("Pressed", &SortableProfileElement::Pressed);
    }
};

// A built-in icon's tile; reports its picture when pressed.
class ProfileIconElement : public Engine::Component {
public:
    Engine::Live<Engine::RawImage> picture;
    int iconIndex = 0;
    std::function<void(int)> onPressed;
    void Pressed() {
        if (onPressed) onPressed(iconIndex);
    }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("picture", &ProfileIconElement::picture).Method("Pressed", &ProfileIconElement::Pressed);
    }
};

}  // namespace ListElements

class ProfileSelectionManager;
class ProfileEditingManager;
class ProfileCreationManager;

class ProfileManagerUI : public Engine::Component {
public:
    static inline Engine::Event<ProfileMenus> goToMenuRequest;
    static inline Engine::Event<> exitToMainRequest;
    static inline ProfileMenus CreationBackTarget = ProfileMenus::Selection;

    Engine::Live<ProfileCreationManager> creationManager;
    Engine::Live<ProfileSelectionManager> selectionManager;
    Engine::Live<ProfileEditingManager> editingManager;

    static void GoToMenu(ProfileMenus menu) { goToMenuRequest.Raise(menu); }
    static void ExitToMain() { exitToMainRequest.Raise(); }
    static void SetCreationBackTarget(ProfileMenus menu);
    // Hides the three screens (the main menu shows another screen).
    static void HideAll();
    // Escape on a profile screen: its back button; false when none shows.
    static bool HandleBack();
    static ProfileManagerUI* Current();

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("creationManager", &ProfileManagerUI::creationManager)
            .Field("selectionManager", &ProfileManagerUI::selectionManager)
            .Field("editingManager", &ProfileManagerUI::editingManager);
    }

private:
    void Show(ProfileMenus menu);
    void HideScreens();
    Engine::ScopedSubscription<ProfileMenus> goTo;
    Engine::ScopedSubscription<> exit;
};

// Shared by the two list screens: the tiles under `content`, the create-new tile first.
class ProfileListScreen : public Engine::Component {
public:
    Engine::Live<Engine::RectTransform> content;
    Engine::Live<Engine::ScrollRect> scroll;
    Engine::Live<Engine::Node> createNewTile;
    std::string elementTemplate = "ProfileTile";

    std::vector<Engine::Live<ListElements::SortableProfileElement>> profiles;
    ListElements::SortableProfileElement* Find(const std::string& id) const;

protected:
    ListElements::SortableProfileElement* AddElement(const std::string& id);
    void SortAndPlace();
};

class ProfileSelectionManager : public ProfileListScreen {
public:
    Engine::Live<Engine::Button> confirmButton;
    Engine::Live<Engine::Node> confirmButtonEnabledImage;
    Engine::Live<Engine::Node> confirmButtonDisabledImage;
    Engine::Live<Engine::Node> singlePlayerHeader;
    Engine::Live<Engine::Node> multiPlayerHeader;
    Engine::Live<Engine::Node> selectAnotherPlayerModal;

    std::string player1Selection;
    std::string player2Selection;

    void Show();
    void Hide();
    void OnProfilePressed(ListElements::SortableProfileElement& element);
    bool IsReady() const;
    void Confirm();
    void Back();
    void CreateNew();
    void CloseSelectAnotherPlayerModal();

    void OnEnable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("content", &ProfileSelectionManager::content)
            .Field("scroll", &ProfileSelectionManager::scroll)
            .Field("createNewTile", &ProfileSelectionManager::createNewTile)
            .Field("elementTemplate", &ProfileSelectionManager::elementTemplate)
            .Field("confirmButton", &ProfileSelectionManager::confirmButton)
            .Field("confirmButtonEnabledImage", &ProfileSelectionManager::confirmButtonEnabledImage)
            .Field("confirmButtonDisabledImage", &ProfileSelectionManager::confirmButtonDisabledImage)
            .Field("singlePlayerHeader", &ProfileSelectionManager::singlePlayerHeader)
            .Field("multiPlayerHeader", &ProfileSelectionManager::multiPlayerHeader)
            .Field("selectAnotherPlayerModal", &ProfileSelectionManager::selectAnotherPlayerModal)
            .Method("Confirm", &ProfileSelectionManager::Confirm)
            .Method("Back", &ProfileSelectionManager::Back)
            .Method("CreateNew", &ProfileSelectionManager::CreateNew)
            .Method("CloseSelectAnotherPlayerModal", &ProfileSelectionManager::CloseSelectAnotherPlayerModal);
    }

private:
    void Refresh();
    void UpdateConfirmButton();
    void UpdateHighlights();
};

class ProfileEditingManager : public ProfileListScreen {
public:
    enum class PageState : std::int32_t { Select = 0, Delete = 1 };

    Engine::Live<Engine::Node> editButton;
    Engine::Live<Engine::Button> deleteButton;
    Engine::Live<Engine::Button> createNewButton;
    Engine::Live<Engine::Text> header;
    Engine::Live<Engine::Node> deletePrompt;

    PageState CurrentPage() const { return currentPageState; }
    std::vector<std::string> SelectedIds() const;

    void Show();
    void Hide();
    void Edit();
    void Delete();
    void ConfirmDelete();
    void CancelDelete();
    void Back();
    void CreateNew();
    void OnElementPressed(ListElements::SortableProfileElement& element);

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("content", &ProfileEditingManager::content)
            .Field("scroll", &ProfileEditingManager::scroll)
            .Field("createNewTile", &ProfileEditingManager::createNewTile)
            .Field("elementTemplate", &ProfileEditingManager::elementTemplate)
            .Field("editButton", &ProfileEditingManager::editButton)
            .Field("deleteButton", &ProfileEditingManager::deleteButton)
            .Field("createNewButton", &ProfileEditingManager::createNewButton)
            .Field("header", &ProfileEditingManager::header)
            .Field("deletePrompt", &ProfileEditingManager::deletePrompt)
            .Method("Edit", &ProfileEditingManager::Edit)
            .Method("Delete", &ProfileEditingManager::Delete)
            .Method("ConfirmDelete", &ProfileEditingManager::ConfirmDelete)
            .Method("CancelDelete", &ProfileEditingManager::CancelDelete)
            .Method("Back", &ProfileEditingManager::Back)
            .Method("CreateNew", &ProfileEditingManager::CreateNew);
    }

private:
    void Rebuild();
    void EnterPage(PageState page);
    void SetSelected(ListElements::SortableProfileElement& element, bool selected);

    PageState currentPageState = PageState::Select;
    std::vector<std::string> selected;
};

// The picture cut for a profile: `MaxImageSize` on the longer side.
class PhotoCroppingController {
public:
    static constexpr int MaxImageSize = 512;
    // The resize rule: a square becomes 512 × 512; otherwise the longer side becomes 512 and the
    // shorter follows in proportion, rounded down.
    static void CroppedSize(int width, int height, int& outWidth, int& outHeight);
    // The square of side min(w, h) centred on `centre` (pixels, clamped inside), scaled to the rule's
    // size, transparent outside the inscribed circle.
    static Engine::PixelImage CropToCircle(const Engine::PixelImage& source, int centreX, int centreY, int side);
};

// The eight built-in pictures (procedural: a colour disc with a face), 256 × 256.
const std::vector<Engine::PixelImage>& BuiltInProfileIcons();

class ProfileCreationManager : public Engine::Component {
public:
    enum class ScreenState : std::int32_t { IconSelect = 0, ConfirmPhoto = 1, SetInitials = 2 };
    static constexpr int PhotoCountdownSeconds = 3;

    Engine::Live<Engine::Button> confirmButton;
    Engine::Live<Engine::Node> confirmButtonNode;
    Engine::Live<Engine::Node> fullScreenBlackout;
    Engine::Live<Engine::Text> countdownText;
    Engine::Live<Engine::Node> iconScreen;
    Engine::Live<Engine::RectTransform> iconContent;
    Engine::Live<Engine::Node> confirmPhotoScreen;
    Engine::Live<Engine::RawImage> confirmationDisplay;
    Engine::Live<Engine::Node> initialsScreen;
    Engine::Live<Engine::InputField> initialBox;
    Engine::Live<Engine::Text> messageText;
    // Opens on every photo, centred on the head the pose model finds in it.
    Engine::Live<PhotoCropper> cropper;
    std::string iconTemplate = "ProfileIconTile";

    ScreenState CurrentState() const { return currentState; }
    bool IsUserPhoto() const { return isUserPhoto; }
    const Engine::PixelImage& Picture() const { return tempPicture; }
    const std::string& Initials() const { return tempInitials; }

    void Show();
    void Hide();
    void EnterState(ScreenState state);
    void OnIconPressed(int index);
    void OnCameraButtonPressed();
    void OnGalleryButtonPressed();
    // A picture arrived (photo or chosen file): cut it, or say why not.
    void OnPictureReturned(const Engine::PixelImage* picture);
    // Where the cropper opens on a picture: the head of the most certain person the pose model finds
    // (a circle three head-to-shoulder lengths across), else the largest centred circle.
    glm::vec2 OpeningCentre() const { return openingCentre; }
    int OpeningSide() const { return openingSide; }
    void OnInitialsChanged(const std::string& text);
    void Confirm();
    void Back();
    // The on-screen letter board.
    void TypeLetter(std::string letter);
    void EraseLetter();

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("confirmButton", &ProfileCreationManager::confirmButton)
            .Field("confirmButtonNode", &ProfileCreationManager::confirmButtonNode)
            .Field("fullScreenBlackout", &ProfileCreationManager::fullScreenBlackout)
            .Field("countdownText", &ProfileCreationManager::countdownText)
            .Field("iconScreen", &ProfileCreationManager::iconScreen)
            .Field("iconContent", &ProfileCreationManager::iconContent)
            .Field("confirmPhotoScreen", &ProfileCreationManager::confirmPhotoScreen)
            .Field("confirmationDisplay", &ProfileCreationManager::confirmationDisplay)
            .Field("initialsScreen", &ProfileCreationManager::initialsScreen)
            .Field("initialBox", &ProfileCreationManager::initialBox)
            .Field("messageText", &ProfileCreationManager::messageText)
            .Field("cropper", &ProfileCreationManager::cropper)
            .Field("iconTemplate", &ProfileCreationManager::iconTemplate)
            .Method("OnCameraButtonPressed", &ProfileCreationManager::OnCameraButtonPressed)
            .Method("OnGalleryButtonPressed", &ProfileCreationManager::OnGalleryButtonPressed)
            .Method("Confirm", &ProfileCreationManager::Confirm)
            .Method("Back", &ProfileCreationManager::Back)
            .Method("TypeLetter", &ProfileCreationManager::TypeLetter)
            .Method("EraseLetter", &ProfileCreationManager::EraseLetter);
    }

private:
    // Shows the string of key (empty: hides the message).
    void ShowMessage(const std::string& key);
    void CreateIconTiles();
    Engine::Routine PhotoCountdown();

    ScreenState currentState = ScreenState::IconSelect;
    Engine::PixelImage tempPicture;
    std::string tempInitials;
    bool isUserPhoto = false;
    glm::vec2 openingCentre{0.0f};
    int openingSide = 0;
    void FindOpeningCircle(const Engine::PixelImage& picture);
    bool tilesMade = false;
    Engine::EventToken initialsToken = 0;
};

}  // namespace Kinetra::UI::Scenes::MainMenu::ProfileManagement
