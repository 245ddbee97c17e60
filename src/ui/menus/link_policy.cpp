/*
 * Decides whether a web address may be opened, and gives a reason when it is refused. Check
 * escapes spaces, has the engine validate the https address and, for a fixed link, looks its host
 * up in the list that ReadHosts takes from the links asset. That list stays cached in one static
 * until Reload drops it.
 */
#include "ui/menus/link_policy.h"

#include <algorithm>
#include <optional>

#include "engine/data_assets.h"
#include "engine/log.h"
#include "engine/net/web_address.h"

namespace Kinetra::UI::Scenes::MainMenu::WebView {
namespace {

// Disengaged means not read yet. An engaged but empty list means the read failed or listed
// nothing, and AllowedHosts does not retry it.
std::optional<std::vector<std::string>>& Hosts() {
    static std::optional<std::vector<std::string>> hosts;
    return hosts;
}

std::vector<std::string> ReadHosts() {
    const std::string file = Engine::DataAssets::PathOf("links").string();
    const auto document = Engine::DataAssets::Load("links");
    if (!document) {
        Engine::Log::Error(file, ": missing or malformed; no fixed link can be opened");
        return {};
    }
    const auto list = document->is_object() ? document->find("allowedHosts") : document->end();
    if (!document->is_object() || list == document->end() || !list->is_array()) {
        Engine::Log::Error(file, ": allowedHosts must be a list of host names");
        return {};
    }
    std::vector<std::string> hosts;
    for (std::size_t index = 0; index < list->size(); ++index) {
        const auto& host = (*list)[index];
        if (!host.is_string() || host.get<std::string>().empty()) {
            Engine::Log::Error(file, ": allowedHosts[", index, "] must be a host name");
            // One bad entry discards the hosts already read too, so no fixed link passes.
            return {};
        }
        std::string name = host.get<std::string>();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        hosts.push_back(std::move(name));
    }
    return hosts;
}

}  // namespace

std::string LinkPolicy::EscapeSpaces(std::string url) {
    // The search resumes just past the inserted "%20": "a b c" becomes "a%20b c", then
    // "a%20b%20c".
    for (std::size_t at = url.find(' '); at != std::string::npos; at = url.find(' ', at + 3)) url.replace(at, 1, "%20");
    return url;
}

const std::vector<std::string>& LinkPolicy::AllowedHosts() {
    if (!Hosts()) Hosts() = ReadHosts();
    return *Hosts();
}

// References handed out earlier by AllowedHosts dangle after this.
void LinkPolicy::Reload() { Hosts().reset(); }

LinkCheck LinkPolicy::Check(std::string_view url, LinkKind kind) {
    LinkCheck check;
    check.url = EscapeSpaces(std::string(url));
    const auto address = Engine::Net::CheckHttpsAddress(check.url);
    if (!address.address) {
        check.reason = address.reason;
        return check;
    }
    check.host = address.address->host;
    if (kind == LinkKind::Fixed) {
        const auto& hosts = AllowedHosts();
        if (std::find(hosts.begin(), hosts.end(), check.host) == hosts.end()) {
            check.reason = check.host + " is not on the list of sites the game links to";
            return check;
        }
    }
    check.allowed = true;
    return check;
}

}  // namespace Kinetra::UI::Scenes::MainMenu::WebView
