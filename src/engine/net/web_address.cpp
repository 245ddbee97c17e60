/*
 * Vets an address in steps, cheapest first: empty or bad bytes, then curl's parser, then scheme,
 * credentials and host. The first failed step returns a reason through Refuse; a full pass returns
 * the original text with a lower-case host. Strings and handles from curl are held in unique_ptr
 * types, so each early return frees them.
 */
#include "engine/net/web_address.h"

#include <cctype>
#include <memory>

#include <curl/curl.h>

namespace Engine::Net {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct PartDeleter {
    void operator()(char* part) const { curl_free(part); }
};
using Part = std::unique_ptr<char, PartDeleter>;

// Null means the part is missing or could not be read; the caller decides whether that is a reason
// to refuse.
Part Get(CURLU* url, CURLUPart which) {
    char* value = nullptr;
    if (curl_url_get(url, which, &value, 0) != CURLUE_OK) return Part(nullptr);
    return Part(value);
}

AddressCheck Refuse(std::string reason) { return AddressCheck{std::nullopt, std::move(reason)}; }

}  // namespace

AddressCheck CheckHttpsAddress(std::string_view url) {
    if (url.empty()) return Refuse("the address is empty");
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and count
    // as a control character. Zero bytes are refused here too, so c_str() below hands curl the
    // whole address.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return Refuse("the address holds a space or a control character");
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed) return Refuse("the address could not be checked");
    const std::string text(url);
    // No CURLU_GUESS_SCHEME or CURLU_DEFAULT_SCHEME: an address without "https://" is refused.
    if (const CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0); code != CURLUE_OK)
        return Refuse(std::string("not a valid address (") + curl_url_strerror(code) + ")");
    const Part scheme = Get(parsed.get(), CURLUPART_SCHEME);
    if (!scheme || std::string_view(scheme.get()) != "https") return Refuse("only https addresses are opened");
    if (Get(parsed.get(), CURLUPART_USER) || Get(parsed.get(), CURLUPART_PASSWORD) || Get(parsed.get(), CURLUPART_OPTIONS))
        return Refuse("the address holds a user name or password");
    const Part host = Get(parsed.get(), CURLUPART_HOST);
    if (!host || host.get()[0] == '\0') return Refuse("the address has no host");
    std::string lowered(host.get());
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return AddressCheck{HttpsAddress{text, std::move(lowered)}, {}};
}

}  // namespace Engine::Net
