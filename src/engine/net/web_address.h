// Checks an address that came from outside (a server's answer, a data file) before anything opens it:
// https only, parsed by curl's URL parser, a host, no user name or password, no control characters or
// spaces. The address passes unchanged: what was checked is what gets opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine::Net {

struct HttpsAddress {
    std::string url;   // as given
    std::string host;  // lower case, as curl parsed it
};

struct AddressCheck {
    std::optional<HttpsAddress> address;
    std::string reason;  // why it was refused; empty when it passed
};

AddressCheck CheckHttpsAddress(std::string_view url);

}  // namespace Engine::Net
