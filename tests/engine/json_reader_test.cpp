/*
 * Tests the JSON reader's limits and its error messages. Text or a file goes in with a limit on
 * bytes and depth, given directly or through the kind of file, and comes back as a value or as one
 * error that names the source, the place and the field. The cases sit just inside or beyond a
 * limit, or break the syntax at a known spot.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/json_reader.h"
#include "support/temporary_folder.h"

using namespace Engine;

namespace {

// Alternates arrays and objects, starting with an array: Nested(3) is [{"k":[1]}]. The closing
// loop runs backwards so that each bracket meets its partner.
std::string Nested(int depth, const std::string& inner = "1") {
    std::string text;
    for (int level = 0; level < depth; ++level) text += level % 2 ? "{\"k\":" : "[";
    text += inner;
    for (int level = depth - 1; level >= 0; --level) text += level % 2 ? "}" : "]";
    return text;
}

TEST(JsonReaderTest, BadTextGivesOneErrorNamingTheSourcePlaceAndField) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // a part of the error
    };
    const Case cases[] = {
        {"syntax, line and column", "{\n  \"a\": 1,\n  \"b\": nope\n}", "song.json:3:9 (byte 20, at b): not valid JSON"},
        {"truncated", "{\"objects\": [{\"name\": \"x\"", "at objects[0].name): not valid JSON"},
        {"deep arrays, 100000", std::string(100000, '['), "nested deeper than 32 levels"},
        {"deep objects and arrays", Nested(5000), "nested deeper than 32 levels"},
        {"huge number", "{\"tempo\": 1e999}", "(byte 14, at tempo): number overflow parsing '1e999'"},
        {"negative huge number", "[1, -1e400]", "at [1]): number overflow parsing '-1e400'"},
        {"NaN is no JSON", "{\"x\": NaN}", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"trailing text", "{} {}", "not valid JSON"},
        {"too large", std::string(300 * 1024, ' ') + "{}", "bytes, more than the"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto document = ParseJson(row.text, JsonLimits{256 * 1024, 32}, "song.json");
        EXPECT_FALSE(document);
        EXPECT_EQ(document.error.rfind("song.json", 0), 0u) << document.error;
        EXPECT_NE(document.error.find(row.expected), std::string::npos) << document.error;
    }
}

TEST(JsonReaderTest, ValidDocumentsAtTheLimitsParse) {
    // The limit itself is allowed: 32 levels pass and 33 fail. Both texts are far below 1024
    // bytes, so depth alone decides.
    const auto atLimit = ParseJson(Nested(32), JsonLimits{1024, 32}, "x");
    ASSERT_TRUE(atLimit) << atLimit.error;
    EXPECT_FALSE(ParseJson(Nested(33), JsonLimits{1024, 32}, "x"));
    const auto values = ParseJson(R"({"a": [1, 2.5, "s", true, null], "b": {"c": -3}})", JsonFileKind::Song, "x");
    ASSERT_TRUE(values) << values.error;
    EXPECT_EQ((*values.value)["a"][1], 2.5);
    EXPECT_EQ((*values.value)["b"]["c"], -3);
    // A long deep path is shortened in the message, not spelled out 5,000 times.
    const auto deep = ParseJson(Nested(5000), JsonLimits{1 << 20, 4000}, "x");
    EXPECT_LT(deep.error.size(), 300u) << deep.error;
}

TEST(JsonReaderTest, FilesAreRefusedOverTheirKindsSizeBeforeReading) {
    KinetraTesting::TemporaryFolder folder("json-reader");
    const auto path = folder / "songs.json";
    // The two brackets take the file 2 bytes over the song list limit. Its content is a valid
    // empty array, so the same file is accepted under a kind with a larger limit.
    std::ofstream(path) << "[" << std::string(LimitsFor(JsonFileKind::SongList).maxBytes, ' ') << "]";
    const auto large = ReadJson(path, JsonFileKind::SongList);
    EXPECT_FALSE(large);
    EXPECT_NE(large.error.find("more than the 1048576 a song list file may have"), std::string::npos) << large.error;
    EXPECT_TRUE(ReadJson(path, JsonFileKind::Choreography)) << "a choreography may be that large";
    const auto missing = ReadJson(folder / "none.json", JsonFileKind::Song);
    EXPECT_NE(missing.error.find("none.json: cannot be read"), std::string::npos) << missing.error;
    EXPECT_FALSE(ReadJson(folder.Path(), JsonFileKind::Song)) << "a folder is not a file";
    // This variant hands the parser's own exception to the caller instead of returning an error.
    EXPECT_THROW(ParseJsonOrThrow("[", JsonFileKind::MoveText, "move"), nlohmann::json::parse_error);
}

}  // namespace
