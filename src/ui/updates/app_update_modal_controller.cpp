#include "ui/updates/app_update_modal_controller.h"

#include "core/preference_extensions.h"
#include "engine/log.h"
#include "engine/net/web_address.h"
#include "engine/node.h"
#include "engine/reflection.h"
#include "services/updates/app_update.h"

namespace Kinetra::Core::Updates {

void AppUpdateModalController::Configure() {
    if (confirmPanel) confirmPanel->SetActive(false);
    if (!AppUpdate::latestVersion) {
        Engine::Log::Warning("App Update Modal opened without latest app version.");
        Close();
        return;
    }
    const auto& entry = *AppUpdate::latestVersion;
    url = entry.url;
    if (closeButton) closeButton->SetActive(entry.isOptional);
    if (versionText) versionText->text = "Version " + entry.version + " is available";
    if (messageText)
        messageText->text = entry.isOptional ? "A new version of Kinetra Flux is ready to download."
                                             : "This version can no longer be played. Please update to go on.";
    if (entry.isOptional) MarkAsSeen();
}

void AppUpdateModalController::Close() { AppUpdate::closeRequested.Raise(); }

void AppUpdateModalController::MarkAsSeen() {
    Utility::PreferenceExtensions::SetDateTime(AppUpdate::ModalSeenKey, AppUpdate::clock(), true);
}

void AppUpdateModalController::OnUpdatePressed() {
    const auto check = Engine::Net::CheckHttpsAddress(url);
    if (!check.address) {
        Engine::Log::Warning("The update link is not opened: ", check.reason);
        if (messageText) messageText->text = "This update link cannot be opened: " + check.reason + ".";
        return;
    }
    if (confirmText) confirmText->text = "Open " + check.address->host + " in your browser?";
    if (confirmPanel) confirmPanel->SetActive(true);
}

void AppUpdateModalController::ConfirmOpen() {
    if (confirmPanel) confirmPanel->SetActive(false);
    const auto check = Engine::Net::CheckHttpsAddress(url);
    if (!check.address) return;
    if (!openUrl) {
        Engine::Log::Error("The update notice has no link opener; ", check.address->url, " is not opened");
        return;
    }
    openUrl->url = check.address->url;
    openUrl->GoToURL();
    const auto& result = openUrl->LastResult();
    if (!result.error.empty() && messageText) messageText->text = "Could not open " + result.url + ": " + result.error + ".";
}

void AppUpdateModalController::CancelOpen() {
    if (confirmPanel) confirmPanel->SetActive(false);
}

bool AppUpdateOverlay::IsShown() const { return notice && notice->ActiveSelf(); }

void AppUpdateOverlay::Show(bool shown) {
    if (notice) notice->SetActive(shown);
}

void AppUpdateOverlay::OnCreate() {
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
