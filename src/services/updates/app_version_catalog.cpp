/*
 * Turns the catalogue's JSON answer into a checked entry for one platform.
 * AppVersionCatalogResponse::FromJson checks only the outer shape and keeps the platform object as
 * JSON; an entry is parsed and validated when operator[] asks for it. A malformed entry for
 * another platform therefore does not disturb this build's check. Failures in the content surface
 * as CatalogueError.
 */
#include "services/updates/app_version_catalog.h"

#include <charconv>

namespace Kinetra::Core::Updates {

bool AppVersionCatalogEntry::IsThreeNumbers(std::string_view version) {
    std::string kept;
    for (const char c : version)
        if (c != 'v' && c != 'V') kept += c;
    int pieces = 0;
    std::size_t start = 0;
    for (;;) {
        // find gives npos after the last dot, and min turns that into the end of the text, so the
        // last piece needs no special case. "1.2." leaves an empty third piece, which is refused
        // below.
        const std::size_t end = std::min(kept.find('.', start), kept.size());
        const std::string_view piece(kept.data() + start, end - start);
        int value = 0;
        const auto [rest, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The empty test must come first because front() needs a character. from_chars accepts a
        // minus sign, hence the separate test for it; it stops at the "x" of "2x", which the rest
        // comparison catches, and a number too large for int sets error.
        if (piece.empty() || piece.front() == '-' || error != std::errc() || rest != piece.data() + piece.size()) return false;
        ++pieces;
        if (end == kept.size()) break;
        start = end + 1;
    }
    return pieces == 3;
}

AppVersionCatalogEntry AppVersionCatalogEntry::FromJson(const nlohmann::json& json, const std::string& where) {
    if (!json.is_object()) throw CatalogueError(where + " is not an object");
    // Returns a reference into json rather than a copy. All three members are fetched before their
    // types are checked, so a missing key is reported ahead of a wrong type.
    const auto member = [&](const char* key) -> const nlohmann::json& {
        const auto found = json.find(key);
        if (found == json.end()) throw CatalogueError(where + " has no \"" + key + "\"");
        return *found;
    };
    const auto& url = member("url");
    const auto& version = member("version");
    const auto& optional = member("isOptional");
    if (!url.is_string()) throw CatalogueError(where + ": \"url\" is not a string");
    if (!version.is_string()) throw CatalogueError(where + ": \"version\" is not a string");
    if (!optional.is_boolean()) throw CatalogueError(where + ": \"isOptional\" is not true or false");
    AppVersionCatalogEntry entry;
    entry.url = url.get<std::string>();
    entry.version = version.get<std::string>();
    entry.isOptional = optional.get<bool>();
    // Only the check ignores "v"; the entry keeps the version text just as the catalogue wrote it.
    if (!IsThreeNumbers(entry.version))
        throw CatalogueError(where + ": \"version\" \"" + entry.version + "\" is not three numbers (like 1.2.3)");
    return entry;
}

AppVersionCatalogResponse AppVersionCatalogResponse::FromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw CatalogueError("the catalogue answer is not a JSON object");
    const auto found = json.find("liveAppVersionPlatformCatalog");
    if (found == json.end() || !found->is_object())
        throw CatalogueError("the catalogue answer has no \"liveAppVersionPlatformCatalog\" object");
    AppVersionCatalogResponse response;
    response.catalog_ = *found;
    return response;
}

AppVersionCatalogEntry AppVersionCatalogResponse::operator[](SupportedPlatforms platform) const {
    std::string key;
    try {
        // A platform without a key makes For throw std::out_of_range, which is translated so that
        // callers have one exception type to handle.
        key = PlatformKeys::For(platform);
    } catch (const std::out_of_range&) {
        throw CatalogueError("this build's platform has no catalogue key");
    }
    const auto found = catalog_.find(key);
    if (found == catalog_.end()) throw CatalogueError("the catalogue has no \"" + key + "\" entry");
    return AppVersionCatalogEntry::FromJson(*found, "the \"" + key + "\" entry");
}

AppVersionCatalogEntry AppVersionCatalogResponse::LatestLiveVersion() const {
    return (*this)[ApplicationInformation::Platform()];
}

}  // namespace Kinetra::Core::Updates
