// Reading the version catalogue strictly, and the entry this build asks for.
#include "services/updates/app_version_catalog.h"

#include <gtest/gtest.h>

namespace {

using namespace Kinetra::Core::Updates;
using Kinetra::Utility::SupportedPlatforms;

TEST(AppVersionCatalog, VersionsAreExactlyThreeWholeNumbers) {
    struct Row {
        const char* version;
        bool accepted;
    };
    // A "v" or "V" may stand before a number, and not just the first, as "V1.v2.3" shows. A sign,
    // a trailing space or an empty part is refused. 99999999999 is all digits but does not fit in
    // 32 bits, and is refused as well.
    const Row rows[] = {{"1.2.3", true}, {"v1.2.3", true}, {"V1.v2.3", true}, {"10.0.12", true}, {"1.2", false},
                        {"1.2.3.4", false}, {"1.2.x", false}, {"1..3", false}, {"-1.2.3", false}, {"1.2.3 ", false},
                        {"", false}, {"99999999999.0.0", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        EXPECT_EQ(AppVersionCatalogEntry::IsThreeNumbers(row.version), row.accepted);
    }
}

// Mended: the Android entry was used on every platform; each build reads its own key.
TEST(AppVersionCatalog, EachPlatformReadsItsOwnEntryAndOtherKeysAreIgnored) {
    // The two entries differ in every field, so reading the wrong one shows at once.
    const auto answer = nlohmann::json::parse(R"({"liveAppVersionPlatformCatalog": {
        "android": {"url": "https://a.example", "version": "2.0.0", "isOptional": false},
        "linux": {"url": "https://l.example", "version": "1.4.0", "isOptional": true, "notes": "ignored"}},
        "other": 1})");
    const auto catalogue = AppVersionCatalogResponse::FromJson(answer);
    const auto own = catalogue[SupportedPlatforms::Linux];
    EXPECT_EQ(own.Url(), "https://l.example");
    EXPECT_EQ(own.Version(), "1.4.0");
    EXPECT_TRUE(own.IsOptional());
    EXPECT_TRUE(catalogue[SupportedPlatforms::Android].IsRequired());
    // A platform with no entry throws and does not give back an empty entry, so callers must be
    // ready for CatalogueError on lookup as well as on reading.
    EXPECT_THROW(catalogue[SupportedPlatforms::IOS], CatalogueError);
    EXPECT_THROW(catalogue[SupportedPlatforms::Unsupported], CatalogueError);
    // The answer and the catalogue inside it must both be objects. An array in either place is
    // refused while reading, before any lookup.
    EXPECT_THROW(AppVersionCatalogResponse::FromJson(nlohmann::json::array()), CatalogueError);
    EXPECT_THROW(AppVersionCatalogResponse::FromJson(nlohmann::json::parse(R"({"liveAppVersionPlatformCatalog": []})")), CatalogueError);
}

}  // namespace
