// Which web addresses the menus may hand to the browser. Every address is https with a host and no user
// name, password, control character or space (spaces are written "%20" first). The game's own fixed
// links must also name a host of the allow-list in assets/data/links.json; a link that came from
// outside (a server's answer, a text) is not listed but is only opened after the player has seen its
// host and confirmed. Main thread only.
//
//   {"allowedHosts": ["www.apache.org", ...]}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Kinetra::UI::Scenes::MainMenu::WebView {

enum class LinkKind { Fixed, Outside };

struct LinkCheck {
    bool allowed = false;
    std::string url;     // as it would be opened (spaces escaped)
    std::string host;    // lower case; empty when the address did not parse
    std::string reason;  // why it is refused; empty when allowed
};

class LinkPolicy {
public:
    static LinkCheck Check(std::string_view url, LinkKind kind);
    // The allow-list, read from assets/data/links.json on first use. A malformed file logs an error
    // naming the file and the field and allows no fixed link.
    static const std::vector<std::string>& AllowedHosts();
    // Reads the list again (tests point the assets elsewhere first).
    static void Reload();
    static std::string EscapeSpaces(std::string url);
};

}  // namespace Kinetra::UI::Scenes::MainMenu::WebView
