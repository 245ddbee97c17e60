/*
 * Makes the interface and menu components known to the engine's component registry, each under a
 * text name, so that scene data can ask for them by that name. One function does it in a single
 * pass: the localization module registers its own types first, then the list is worked through on
 * the shared registry, with the media module's registration called partway. No component is
 * created here; the calls only tie names to types. The update notice's components are not in this
 * list and come from RegisterUpdateOverlayComponents.
 */
#include "ui/ui_components.h"

#include "engine/reflection.h"
#include "localization/localized_text.h"
#include "ui/holdbutton/press_report.h"
#include "ui/menus/camera_permission_request.h"
#include "ui/menus/global_overlay_canvas.h"
#include "ui/menus/info_pages.h"
#include "ui/menus/leaderboard_controller.h"
#include "ui/menus/main_menu_controller.h"
#include "ui/menus/profile_screens.h"
#include "ui/menus/screen_fade.h"
#include "ui/menus/web_view_controller.h"
#include "ui/pointrendering/mono_ui_tracked_point.h"
#include "ui/pointrendering/render_tracked_players.h"
#include "ui/pointrendering/skeletal_pose_renderer.h"
#include "ui/pointrendering/tracked_skeleton_overlay.h"
#include "ui/pointrendering/tracked_player_renderer.h"
#include "ui/menus/startup_ui_controller.h"
#include "ui/holdbutton/gestural_button_controller.h"
#include "ui/holdbutton/outlined_pie_fill_circle.h"
#include "ui/pointtracking/tracked_point_hold_interactable.h"
#include "ui/pointtracking/tracked_point_interactable.h"
#include "ui/holdbutton/ui_hold_sprite_filler.h"
#include "ui/widgets/breadcrumbs_controller.h"
#include "ui/widgets/button_radio_group.h"
#include "ui/widgets/circular_fill_controller.h"
#include "ui/widgets/base_ui_progress_animation.h"
#include "ui/widgets/infinite_auto_scroll_controller.h"
#include "ui/widgets/infinite_scroll_controller.h"
#include "ui/widgets/mirror_rect_transform.h"
#include "ui/widgets/open_url.h"
#include "ui/widgets/player_icon_controller.h"
#include "ui/widgets/dev_aids.h"
#include "ui/widgets/small_components.h"
#include "ui/widgets/sprite_player.h"
#include "ui/widgets/star_animator.h"
#include "ui/widgets/text_autosize_group.h"
#include "ui/widgets/text_link_opener.h"
#include "ui/widgets/toggles.h"
#include "ui/widgets/vignette_selector.h"
#include "ui/video/video_modal.h"
#include "engine/media/media_player.h"

namespace Kinetra::UI {

// Run this before loading a scene or template that names one of these components. The function
// keeps no flag of its own, so a second call repeats every registration.
void RegisterUIComponents() {
    // The menus' scenes and templates bind their texts to keys.
    Localization::RegisterLocalizationComponents();
    // The reference matters: a plain auto would ask for a copy, and names added to a copy would
    // not reach the shared registry.
    auto& registry = Engine::ComponentRegistry::Instance();
    // The template argument picks the C++ type and the string is the name that scene files carry;
    // the compiler does not compare the two. Each string in this list is the class name without
    // its namespaces, so Scenes::MainMenu::Leaderboard::CircularFillController becomes
    // "CircularFillController". Renaming a class leaves its string as it was, while changing a
    // string cuts off scene files that still hold the old one.
    registry.Register<Scenes::MainMenu::Leaderboard::CircularFillController>("CircularFillController");
    registry.Register<Scenes::MainMenu::Leaderboard::StarAnimator>("StarAnimator");
    registry.Register<General::PlayerIconController>("PlayerIconController");
    // VideoModal, registered next, plays through a MediaPlayer; the media types are added by their
    // own module rather than listed one by one here.
    Engine::Media::RegisterMediaComponents();
    registry.Register<General::VideoModal>("VideoModal");
    registry.Register<Utilities::InfiniteScrollController>("InfiniteScrollController");
    registry.Register<Utilities::ScaleFadeProgressAnimation>("ScaleFadeProgressAnimation");
    // MirrorRectTransform and the RectTransformMirror further down are two separate types whose
    // names differ only in word order, so mixing them up in a scene file selects the other
    // component instead of an unknown name.
    registry.Register<Utility::MirrorRectTransform>("MirrorRectTransform");
    registry.Register<Utility::OpenURL>("OpenURL");
    registry.Register<Utilities::TextLinkOpener>("TextLinkOpener");
    // Utility and Utilities are two different namespaces. The registered names drop that part, so
    // a class of the same name in each would end up competing for one string.
    registry.Register<Utilities::ObjectToggle>("ObjectToggle");
    registry.Register<Utilities::TextToggle>("TextToggle");
    registry.Register<Utilities::ButtonRadioGroup>("ButtonRadioGroup");
    registry.Register<Utilities::BreadcrumbsController>("BreadcrumbsController");
    registry.Register<Utilities::InfiniteAutoScrollController>("InfiniteAutoScrollController");
    registry.Register<Utilities::SpritePlayer>("SpritePlayer");
    registry.Register<TextAutosizeGroup>("TextAutosizeGroup");
    registry.Register<Utility::EnableForGameMode>("EnableForGameMode");
    registry.Register<Utility::GraphicBulkController>("GraphicBulkController");
    registry.Register<Utility::AutoLayoutBulkController>("AutoLayoutBulkController");
    registry.Register<Utility::RectTransformMirror>("RectTransformMirror");
    registry.Register<Utility::SpeedUpKey>("SpeedUpKey");
    registry.Register<Utility::SoloModePositionMatcher>("SoloModePositionMatcher");
    registry.Register<Utility::ChoreographyScrubber>("ChoreographyScrubber");
    registry.Register<Utility::DebugConsoleConfiguration>("DebugConsoleConfiguration");
    registry.Register<Utilities::LoadSceneButtonController>("LoadSceneButtonController");
    registry.Register<Utilities::ButtonProxy>("ButtonProxy");
    registry.Register<Utilities::VignetteSelector>("VignetteSelector");
    // TrackedPointMarker, the base class of the markers that touch these elements, has no entry in
    // this list; only the types written out here get a name from it.
    registry.Register<PointTracking::UITrackedPointInteractable>("UITrackedPointInteractable");
    registry.Register<PointTracking::UITrackedPointHoldInteractable>("UITrackedPointHoldInteractable");
    registry.Register<PointTracking::GesturalButtonController>("GesturalButtonController");
    registry.Register<PointTracking::OutlinedPieFillCircle>("OutlinedPieFillCircle");
    registry.Register<PointTracking::UIHoldSpriteFiller>("UIHoldSpriteFiller");
    registry.Register<HoldButton::PressReport>("PressReport");
    registry.Register<PointRendering::MonoUITrackedPoint>("MonoUITrackedPoint");
    registry.Register<PointRendering::TrackedPlayerRenderer>("TrackedPlayerRenderer");
    registry.Register<PointRendering::RenderTrackedPlayers>("RenderTrackedPlayers");
    registry.Register<PointRendering::SkeletalPoseRenderer>("SkeletalPoseRenderer");
    registry.Register<PointRendering::TrackedSkeletonManager>("TrackedSkeletonManager");
    registry.Register<PointRendering::TrackedSkeletonRenderer>("TrackedSkeletonRenderer");
    registry.Register<Scenes::Startup::StartupUIController>("StartupUIController");
    registry.Register<WebcamManagement::CameraPermissionRequest>("CameraPermissionRequest");
    registry.Register<Scenes::MainMenu::MainMenuController>("MainMenuController");
    registry.Register<Scenes::MainMenu::MenuRequester>("MenuRequester");
    registry.Register<Scenes::MainMenu::PopoutMenuController>("PopoutMenuController");
    registry.Register<Scenes::MainMenu::TeamSelectController>("TeamSelectController");
    registry.Register<General::MainMenuGameModeButtonController>("MainMenuGameModeButtonController");
    // AppUpdateOverlay::Place looks for this canvas through GlobalOverlayCanvas::Instance() and
    // puts the update notice in one of its slots, or on the notice's own canvas when there is
    // none.
    registry.Register<Scenes::Overlay::GlobalOverlayCanvas>("GlobalOverlayCanvas");
    registry.Register<Utilities::OpenGlobalOverlay>("OpenGlobalOverlay");
    registry.Register<Scenes::MainMenu::WebView::WebViewController>("WebViewController");
    registry.Register<Scenes::MainMenu::Leaderboard::LeaderboardController>("LeaderboardController");
    registry.Register<Scenes::MainMenu::Leaderboard::LeaderboardElement>("LeaderboardElement");
    registry.Register<Scenes::MainMenu::ScreenFade>("ScreenFade");
    registry.Register<Scenes::MainMenu::Terms::TermsController>("TermsController");
    registry.Register<Scenes::MainMenu::SongCreditsController>("SongCreditsController");
    registry.Register<Scenes::MainMenu::Help::FAQScreenController>("FAQScreenController");
    registry.Register<Scenes::MainMenu::Help::FAQEntryController>("FAQEntryController");
    namespace Profiles = Scenes::MainMenu::ProfileManagement;
    // The Profiles alias exists only inside this function and shortens the type alone. The strings
    // contain neither it nor the nested ListElements namespace.
    registry.Register<Profiles::ProfileManagerUI>("ProfileManagerUI");
    registry.Register<Profiles::ProfileSelectionManager>("ProfileSelectionManager");
    registry.Register<Profiles::ProfileEditingManager>("ProfileEditingManager");
    registry.Register<Profiles::ProfileCreationManager>("ProfileCreationManager");
    registry.Register<Profiles::PhotoCropper>("PhotoCropper");
    registry.Register<Profiles::ListElements::SortableProfileElement>("SortableProfileElement");
    registry.Register<Profiles::ListElements::ProfileIconElement>("ProfileIconElement");
}

}  // namespace Kinetra::UI
