// The update notice: the newest version, an Update button and, for an optional update only, a Close
// button. Update first asks "Open <host> in your browser?"; only a confirmed https address with a host
// and no user name is handed, unchanged, to the link opener (`OpenURL`: one argument, never a shell).
// An address that fails the check is not offered: the notice says why.
//
// `AppUpdateOverlay` shows and hides the notice when the update check asks (it sits on the persistent
// objects, above every scene).
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/text.h"
#include "ui/widgets/open_url.h"

namespace Engine {
class Node;
class World;
}

namespace Kinetra::Core::Updates {

class AppUpdateModalController : public Engine::Component {
public:
    // On the question's Open button: the game's one link opener.
    Engine::Live<Utility::OpenURL> openUrl;
    Engine::Live<Engine::Node> closeButton;
    Engine::Live<Engine::Text> versionText;
    Engine::Live<Engine::Text> messageText;
    Engine::Live<Engine::Node> confirmPanel;
    Engine::Live<Engine::Text> confirmText;

    // The address the Update button offers (the entry's "url").
    std::string url;

    // Each time the notice is enabled.
    void Configure();
    // Hides the notice if it is the one shown.
    void Close();
    // Stores the current local time under "App_Update_Seen_At" and saves the preferences at once.
    static void MarkAsSeen();

    // Wired to the buttons.
    void OnUpdatePressed();
    void ConfirmOpen();
    void CancelOpen();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("openUrl", &AppUpdateModalController::openUrl)
            .Field("closeButton", &AppUpdateModalController::closeButton)
            .Field("versionText", &AppUpdateModalController::versionText)
            .Field("messageText", &AppUpdateModalController::messageText)
            .Field("confirmPanel", &AppUpdateModalController::confirmPanel)
            .Field("confirmText", &AppUpdateModalController::confirmText)
            .Method("Close", &AppUpdateModalController::Close)
            .Method("OnUpdatePressed", &AppUpdateModalController::OnUpdatePressed)
            .Method("ConfirmOpen", &AppUpdateModalController::ConfirmOpen)
            .Method("CancelOpen", &AppUpdateModalController::CancelOpen);
    }

protected:
    void OnEnable() override { Configure(); }
};

// Shows the notice when the update check asks for it and hides it on a close request: as the
// `AppUpdateAvailable` overlay of the menus' `GlobalOverlayCanvas` when the notice sits in that slot,
// else by switching `notice` itself (the template's own canvas; tools and tests without the menus).
class AppUpdateOverlay : public Engine::Component {
public:
    Engine::Live<Engine::Node> notice;
    bool onGlobalCanvas = false;

    bool IsShown() const;

    // Puts the notice (assets/templates/AppUpdateOverlay.json) in the persistent scene: into the global
    // canvas's update slot when there is one, else on its own canvas. Null (logged) without the template.
    static AppUpdateOverlay* Place(Engine::World& world);

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("notice", &AppUpdateOverlay::notice);
    }

protected:
    void OnCreate() override;
    void OnTeardown() override;

private:
    void Show(bool shown);

    Engine::EventToken showToken_{};
    Engine::EventToken closeToken_{};
};

void RegisterUpdateOverlayComponents();

}  // namespace Kinetra::Core::Updates
