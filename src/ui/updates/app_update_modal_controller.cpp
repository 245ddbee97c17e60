/*
 * Runs the update notice from the moment it is asked for until the link is opened or the notice is
 * closed. The overlay listens to the events of AppUpdate and switches the notice on or off;
 * enabling the notice fills in its texts from the latest version entry. The controller never hides
 * the notice itself but raises the close request, which comes back through the overlay. Opening
 * the link takes two steps, a question and its confirmation, and the address is checked in both.
 */
#include "ui/updates/app_update_modal_controller.h"

#include "core/preference_extensions.h"
#include "engine/log.h"
#include "engine/net/web_address.h"
#include "engine/node.h"
#include "engine/reflection.h"
#include "engine/world.h"
#include "localization/localized_text.h"
#include "services/updates/app_update.h"
#include "ui/menus/global_overlay_canvas.h"

namespace Kinetra::Core::Updates {

void AppUpdateModalController::Configure() {
    // A question left open from an earlier showing must not reappear with the notice.
    if (confirmPanel) confirmPanel->SetActive(false);
    if (!AppUpdate::latestVersion) {
        Engine::Log::Warning("App Update Modal opened without latest app version.");
        Close();
        return;
    }
    const auto& entry = *AppUpdate::latestVersion;
    url = entry.url;
    // A required update offers no Close button and, further down, is not marked as seen, so the
    // stored time stays untouched.
    if (closeButton) closeButton->SetActive(entry.isOptional);
    Localization::ShowLocalized(versionText.Get(), "update.version", {entry.version});
    Localization::ShowLocalized(messageText.Get(), entry.isOptional ? "update.optional" : "update.required");
    if (entry.isOptional) MarkAsSeen();
}

void AppUpdateModalController::Close() { AppUpdate::closeRequested.Raise(); }

void AppUpdateModalController::MarkAsSeen() {
    Utility::PreferenceExtensions::SetDateTime(AppUpdate::ModalSeenKey, AppUpdate::clock(), true);
}

void AppUpdateModalController::OnUpdatePressed() {
    const auto check = Engine::Net::CheckHttpsAddress(url);
    // The question panel is opened only after this check, so a rejected address replaces the
    // message text and never reaches ConfirmOpen through the panel.
    if (!check.address) {
        Engine::Log::Warning("The update link is not opened: ", check.reason);
        Localization::ShowLocalized(messageText.Get(), "update.badLink", {check.reason});
        return;
    }
    Localization::ShowLocalized(confirmText.Get(), "update.confirm", {check.address->host});
    if (confirmPanel) confirmPanel->SetActive(true);
}

void AppUpdateModalController::ConfirmOpen() {
    if (confirmPanel) confirmPanel->SetActive(false);
    // The address is checked again because url is a public field that may have changed since the
    // question was shown. The panel is already hidden, so each early return below leaves it
    // closed.
    const auto check = Engine::Net::CheckHttpsAddress(url);
    if (!check.address) return;
    if (!openUrl) {
        Engine::Log::Error("The update notice has no link opener; ", check.address->url, " is not opened");
        return;
    }
    openUrl->url = check.address->url;
    openUrl->OpenConfirmed();
    const auto& result = openUrl->LastResult();
    if (!result.error.empty()) Localization::ShowLocalized(messageText.Get(), "update.openFailed", {result.url, result.error});
}

void AppUpdateModalController::CancelOpen() {
    if (confirmPanel) confirmPanel->SetActive(false);
}

namespace {
using GlobalOverlayCanvas = UI::Scenes::Overlay::GlobalOverlayCanvas;
constexpr auto UpdateSlot = GlobalOverlayCanvas::Overlays::AppUpdateAvailable;
}  // namespace

bool AppUpdateOverlay::IsShown() const {
    if (onGlobalCanvas) return GlobalOverlayCanvas::ActiveOverlay() == UpdateSlot;
    return notice && notice->ActiveSelf();
}

void AppUpdateOverlay::Show(bool shown) {
    if (onGlobalCanvas) {
        // The canvas shows one active overlay, so a close request clears it only when it is the
        // update notice; otherwise it would take down some other overlay.
        if (shown) GlobalOverlayCanvas::ShowOverlay(UpdateSlot);
        else if (IsShown()) GlobalOverlayCanvas::ShowOverlay(GlobalOverlayCanvas::Overlays::None);
        return;
    }
    if (notice) notice->SetActive(shown);
}

AppUpdateOverlay* AppUpdateOverlay::Place(Engine::World& world) {
    const Engine::Node* original = world.Template("AppUpdateOverlay");
    const Engine::Node* content = original ? original->Find("Notice") : nullptr;
    if (!content) {
        Engine::Log::Error("The update notice template \"AppUpdateOverlay\" is missing; updates are only logged");
        return nullptr;
    }
    GlobalOverlayCanvas* canvas = GlobalOverlayCanvas::Instance();
    // The enum value doubles as the index into the canvas's overlays, hence the bounds check as
    // well as the test for an empty slot.
    const auto slot = static_cast<std::size_t>(UpdateSlot);
    if (canvas && slot < canvas->overlays.size() && canvas->overlays[slot]) {
        // The slot is shown and hidden by the canvas; the notice inside it stays switched on.
        Engine::Node& placed = world.Instantiate(*content, canvas->overlays[slot].Get());
        placed.SetActive(true);
        // The host sits on the canvas's node rather than inside the slot, so hiding the slot does
        // not switch off the component that has to show it again.
        auto& host = canvas->GetNode().AddComponent<AppUpdateOverlay>();
        host.notice = &placed;
        host.onGlobalCanvas = true;
        return &host;
    }
    Engine::Node& placed = world.Instantiate(*original);
    world.DontDestroyOnLoad(placed);
    return placed.GetComponent<AppUpdateOverlay>();
}

void AppUpdateOverlay::OnCreate() {
    // The handlers hold a Live handle instead of a bare this and test it on each call. They read
    // notice only when an event arrives, so Place may fill it in after adding the component.
    Engine::Live<AppUpdateOverlay> self(this);
    showToken_ = AppUpdate::overlayRequested.Subscribe([self] {
        if (self) self->Show(true);
    });
    closeToken_ = AppUpdate::closeRequested.Subscribe([self] {
        if (self) self->Show(false);
    });
    AppUpdate::overlayShown = [self] { return self && self->IsShown(); };
}

void AppUpdateOverlay::OnTeardown() {
    AppUpdate::overlayRequested.Unsubscribe(showToken_);
    AppUpdate::closeRequested.Unsubscribe(closeToken_);
    AppUpdate::overlayShown = nullptr;
}

void RegisterUpdateOverlayComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<AppUpdateModalController>("AppUpdateModalController");
    registry.Register<AppUpdateOverlay>("AppUpdateOverlay");
}

}  // namespace Kinetra::Core::Updates
