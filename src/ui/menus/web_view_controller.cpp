#include "ui/menus/web_view_controller.h"

#include <stdexcept>

#include "core/url_opener.h"
#include "engine/log.h"
#include "engine/world.h"
#include "ui/menus/main_menu_controller.h"
#include "ui/menus/menu_texts.h"

namespace Kinetra::UI::Scenes::MainMenu::WebView {
namespace {

Engine::Live<WebViewController>& Live() {
    static Engine::Live<WebViewController> instance;
    return instance;
}

// "https://example.org/a b" -> "example.org".
std::string HostOf(const std::string& url) {
    const auto scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const auto end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string SpacesEscaped(std::string url) {
    for (std::size_t at = url.find(' '); at != std::string::npos; at = url.find(' ', at + 3)) url.replace(at, 1, "%20");
    return url;
}

}  // namespace

WebViewController* WebViewController::Instance() { return Live().Get(); }

void WebViewController::OnCreate() {
    if (Live() && Live().Get() != this) {
        GetNode().GetWorld().Destroy(GetNode());
        return;
    }
    Live() = Engine::Live<WebViewController>(this);
    if (panel) panel->SetActive(false);
}

void WebViewController::OnTeardown() {
    if (Live().Get() == this) Live() = Engine::Live<WebViewController>();
}

void WebViewController::CreateWebView(const std::string& address, const std::string& title) {
    WebViewController* view = Instance();
    if (!view) throw std::logic_error("No instance of WebViewController exists. Please add one to DDOL.");
    view->url = SpacesEscaped(address);
    ShowText(view->titleText.Get(), title.empty() ? HostOf(view->url) : title);
    ShowText(view->addressText.Get(), view->url);
    ShowKey(view->statusText.Get(), view->url.rfind("http", 0) == 0 ? "menu.web.opens" : "menu.web.cannot");
    if (view->panel) view->panel->SetActive(true);
}

void WebViewController::CloseButtonPressed() {
    WebViewController* view = Instance();
    if (!view || !view->panel) return;
    if (view->panel->ActiveSelf()) PlayUiSound(SFX::UiSoundType::Back);
    view->panel->SetActive(false);
    view->url.clear();
}

bool WebViewController::IsOpen() {
    const WebViewController* view = Instance();
    return view && view->panel && view->panel->ActiveSelf();
}

const std::string& WebViewController::CurrentUrl() {
    static const std::string none;
    const WebViewController* view = Instance();
    return view ? view->url : none;
}

void WebViewController::OpenInBrowser() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    if (url.rfind("http", 0) != 0) return;
    std::string refused;
    if (opener) refused = opener(url);
    else if (const auto result = Core::UrlOpener::Open(url);
             result.outcome == Core::UrlOpenOutcome::Refused || result.outcome == Core::UrlOpenOutcome::SpawnFailed)
        refused = result.error.empty() ? "refused" : result.error;
    if (!refused.empty()) {
        Engine::Log::Warning("Link refused: ", refused, " (", url, ")");
        ShowText(statusText.Get(), MenuString("menu.web.failed", {url, refused}));
        return;
    }
    CloseButtonPressed();
}

}  // namespace Kinetra::UI::Scenes::MainMenu::WebView
