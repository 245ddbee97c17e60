/*
 * Tests making new identifiers and checking whether a text has the plain form of one. The two
 * halves support each other: generated identifiers have to pass the same check that the table
 * below tries with good and bad texts.
 */
#include "toolkit/memory/guid.h"

#include <set>

#include <gtest/gtest.h>

namespace Orvo::CommonToolkit::MemoryManagement {
namespace {

TEST(Guid, NewGuidsArePlainVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int round = 0; round < 1000; ++round) {
        const std::string guid = Guid::NewGuid();
        ASSERT_TRUE(Guid::IsPlainGuid(guid)) << guid;
        // Position 14 opens the third group, after 8 digits, a hyphen, 4 digits and a hyphen. It
        // holds the version.
        EXPECT_EQ(guid[14], '4');
        // Position 19 opens the fourth group, whose first digit carries the variant and is one of
        // these four.
        EXPECT_NE(std::string("89ab").find(guid[19]), std::string::npos) << guid;
        for (char c : guid) EXPECT_FALSE(c >= 'A' && c <= 'F') << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Guid, PlainGuidCheck) {
    struct Case {
        const char* name;
        const char* text;
        bool plain;
    };
    // New identifiers use lower case, but the check accepts both. Several bad texts keep the full
    // 36 characters, so length alone cannot decide.
    const Case cases[] = {
        {"lower case", "3f2c1a9e-5b7d-4e21-9c0f-1a2b3c4d5e6f", true},
        {"upper case", "3F2C1A9E-5B7D-4E21-9C0F-1A2B3C4D5E6F", true},
        {"empty", "", false},
        {"dot dot", "..", false},
        {"one short", "3f2c1a9e-5b7d-4e21-9c0f-1a2b3c4d5e6", false},
        {"hyphen misplaced", "3f2c1a9e5-b7d-4e21-9c0f-1a2b3c4d5e6f", false},
        {"separator inside", "3f2c1a9e-5b7d-4e21-9c0f-1a2b3c4d/e6f", false},
        {"not hexadecimal", "3f2c1a9e-5b7d-4e21-9c0f-1a2b3c4d5e6g", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Guid::IsPlainGuid(c.text), c.plain);
    }
}

}  // namespace
}  // namespace Orvo::CommonToolkit::MemoryManagement
