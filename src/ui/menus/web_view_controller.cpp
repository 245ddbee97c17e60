/*
 * Runs one shared panel that shows an address and hands it to the opener on confirmation. The
 * static calls go through the live instance that OnCreate registers and OnTeardown clears. Both
 * kinds of request meet in Show, which checks the address, fills the texts and remembers the
 * address with its kind. OpenInBrowser works from that remembered pair, so Show has to run first,
 * and it closes the panel only when no refusal comes back.
 */
#include "ui/menus/web_view_controller.h"

#include <stdexcept>

#include "core/url_opener.h"
#include "engine/log.h"
#include "engine/world.h"
#include "ui/menus/main_menu_controller.h"
#include "ui/menus/menu_texts.h"
#include "ui/widgets/link_confirm.h"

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

}  // namespace

WebViewController* WebViewController::Instance() { return Live().Get(); }

void WebViewController::OnCreate() {
    // A second instance destroys its own node and returns early, leaving the registration and the
    // link prompt with the first.
    if (Live() && Live().Get() != this) {
        GetNode().GetWorld().Destroy(GetNode());
        return;
    }
    Live() = Engine::Live<WebViewController>(this);
    if (panel) panel->SetActive(false);
    // Links in texts and link buttons are the game's own: the allow-list, then this panel's confirm.
    Utilities::LinkConfirm::prompt = [](const std::string& address) { CreateWebView(address); };
}

void WebViewController::OnTeardown() {
    // A duplicate being torn down must not clear the registration that the surviving instance
    // still uses.
    if (Live().Get() != this) return;
    Live() = Engine::Live<WebViewController>();
    Utilities::LinkConfirm::prompt = nullptr;
}

void WebViewController::CreateWebView(const std::string& address, const std::string& title) { Show(address, title, LinkKind::Fixed); }

void WebViewController::CreateOutsideLinkPrompt(const std::string& address) { Show(address, {}, LinkKind::Outside); }

void WebViewController::Show(const std::string& address, const std::string& title, LinkKind kind) {
    WebViewController* view = Instance();
    if (!view) throw std::logic_error("No instance of WebViewController exists. Please add one to DDOL.");
    const LinkCheck check = LinkPolicy::Check(address, kind);
    // The checked form of the address is kept, even when refused, so the panel's text and a later
    // OpenInBrowser use the same string.
    view->url = check.url;
    view->kind = kind;
    const std::string host = check.host.empty() ? HostOf(check.url) : check.host;
    ShowText(view->titleText.Get(), title.empty() ? host : title);
    ShowText(view->addressText.Get(), view->url);
    if (!check.allowed) {
        Engine::Log::Warning("Link refused: ", check.reason, " (", view->url, ")");
        ShowText(view->statusText.Get(), MenuString("menu.web.refused", {check.reason}));
    } else if (kind == LinkKind::Outside) {
        ShowText(view->statusText.Get(), MenuString("menu.web.outside", {host}));
    } else {
        ShowKey(view->statusText.Get(), "menu.web.opens");
    }
    if (Engine::Node* open = view->openButton.Get()) open->SetActive(check.allowed);
    if (view->panel) view->panel->SetActive(true);
}

void WebViewController::CloseButtonPressed() {
    WebViewController* view = Instance();
    if (!view || !view->panel) return;
    // The sound is tied to a visible panel, so closing twice is silent the second time.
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
    // The static empty string gives the returned reference something that outlives the call when
    // there is no instance.
    return view ? view->url : none;
}

void WebViewController::OpenInBrowser() {
    PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    // Checked again: what is opened is what the player saw and what the policy allows now.
    if (!LinkPolicy::Check(url, kind).allowed) return;
    // Empty means handed over. A failure without an error text therefore becomes "refused", or it
    // would pass for success.
    std::string refused;
    if (opener) refused = opener(url);
    else if (const auto result = Core::UrlOpener::Open(url);
             result.outcome == Core::UrlOpenOutcome::Refused || result.outcome == Core::UrlOpenOutcome::SpawnFailed)
        refused = result.error.empty() ? "refused" : result.error;
    if (!refused.empty()) {
        Engine::Log::Warning("Link refused: ", refused, " (", url, ")");
        // The panel stays open with its address kept, so the player can read the reason and press
        // again.
        ShowText(statusText.Get(), MenuString("menu.web.failed", {url, refused}));
        return;
    }
    CloseButtonPressed();
}

}  // namespace Kinetra::UI::Scenes::MainMenu::WebView
