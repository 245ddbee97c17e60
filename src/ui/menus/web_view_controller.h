// The in-game stand-in for a web page: there is no browser engine inside the game, so a page shows
// as a panel with its name and address, "Open in browser" and "Back". Confirming hands the address to
// the link opener (`opener`); the panel covers the screen, so nothing beneath takes input. The game's
// own links must be on the allow-list (LinkPolicy); a link from outside shows its host and is opened
// only when confirmed; a refused address shows why and offers only "Back". One instance kept across
// scenes (placed with the persistent start-up objects).
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/text.h"
#include "ui/menus/link_policy.h"

namespace Kinetra::UI::Scenes::MainMenu::WebView {

class WebViewController : public Engine::Component {
public:
    // The panel (top bar, click blocker and page card).
    Engine::Live<Engine::Node> panel;
    Engine::Live<Engine::Text> titleText;
    Engine::Live<Engine::Text> addressText;
    Engine::Live<Engine::Text> statusText;
    // Hidden while the address is refused.
    Engine::Live<Engine::Node> openButton;

    // Replaces the link opener (Core::UrlOpener) in tests: returns the reason when refused, empty when
    // handed over.
    static inline std::function<std::string(const std::string& url)> opener;

    // Throws "No instance of WebViewController exists. Please add one to DDOL." without an instance.
    // A link of the game's own (checked against the allow-list).
    static void CreateWebView(const std::string& url, const std::string& title = {});
    // A link that came from outside: its host is shown and it opens only when confirmed.
    static void CreateOutsideLinkPrompt(const std::string& url);
    static void CloseButtonPressed();
    static bool IsOpen();
    static const std::string& CurrentUrl();
    static WebViewController* Instance();

    void OpenInBrowser();
    void Close() { CloseButtonPressed(); }

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("panel", &WebViewController::panel)
            .Field("titleText", &WebViewController::titleText)
            .Field("addressText", &WebViewController::addressText)
            .Field("statusText", &WebViewController::statusText)
            .Field("openButton", &WebViewController::openButton)
            .Method("OpenInBrowser", &WebViewController::OpenInBrowser)
            .Method("Close", &WebViewController::Close);
    }

private:
    static void Show(const std::string& address, const std::string& title, LinkKind kind);
    std::string url;
    LinkKind kind = LinkKind::Fixed;
};

}  // namespace Kinetra::UI::Scenes::MainMenu::WebView
