/*
 * Tests turning values into indented JSON text and back, in a throwing form and in a Try form that
 * returns false instead, and then the small generic types built for such text. Record stands for a
 * user type: the macro below gives it its conversions and its equality operator lets a whole round
 * trip be compared at once. The later tests send lists, enums and per-platform values through the
 * same functions.
 */
#include "toolkit/collections/json_extensions.h"
#include "toolkit/collections/serializable_types.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Orvo::CommonToolkit::Serialization {
namespace {

struct Record {
    std::string name;
    int score = 0;
    std::vector<float> times;
    friend bool operator==(const Record&, const Record&) = default;
};
// The reader this macro generates demands each listed field, so a text without score is an error
// and does not fall back to 0.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Record, name, score, times)

using namespace JSONExtensions;

TEST(JSONExtensions, TextAndBack) {
    // Both 0.5 and 1.25 are exact in binary, so they print in short form and compare equal after
    // the round trip.
    const Record record{"ABC", 42, {0.5f, 1.25f}};
    const std::string text = ToJSON(record);
    EXPECT_EQ(text, "{\n  \"name\": \"ABC\",\n  \"score\": 42,\n  \"times\": [\n    0.5,\n    1.25\n  ]\n}");
    EXPECT_EQ(FromJSON<Record>(text), record);
    EXPECT_EQ(ToJSON(static_cast<const Record*>(nullptr)), "");
    EXPECT_EQ(ToJSON(&record), text);
    EXPECT_EQ(CloneJSON(record), record);
    EXPECT_THROW(FromJSON<Record>("{\"name\": 3}"), nlohmann::json::exception);
}

TEST(JSONExtensions, TryFormsReportFailureInsteadOfThrowing) {
    Record record{"x", 1, {}};
    EXPECT_TRUE(TryFromJSON(R"({"name": "y", "score": 2, "times": []})", record));
    EXPECT_EQ(record.name, "y");

    // The failures differ in kind: text that does not parse, an array in place of an object,
    // missing fields and a field of the wrong type.
    const char* broken[] = {"", "{", "[1, 2]", R"({"name": "y"})", R"({"name": 1, "score": 2, "times": []})"};
    for (const char* text : broken) {
        // Filled again on each round with values other than the defaults, so the comparison below
        // proves that a failed read resets the record.
        record = Record{"x", 1, {1.0f}};
        EXPECT_FALSE(TryFromJSON(text, record)) << text;
        EXPECT_EQ(record, Record{}) << text;
    }

    std::string text = "stale";
    EXPECT_TRUE(TryToJSON(std::map<std::string, int>{{"a", 1}}, text));
    EXPECT_EQ(text, "{\n  \"a\": 1\n}");
    // The byte 0xff cannot occur in UTF-8, so the JSON library refuses to write this string.
    EXPECT_FALSE(TryToJSON(std::string("\xff not UTF-8"), text));
    EXPECT_EQ(text, "");
}

TEST(SerializableTypes, ShapesReadAndWriteTheirFields) {
    StringValuePair<int> pair;
    pair.key = "volume";
    pair.SetValue(7);
    // The JSON library sorts object keys by default, which makes the expected text stable.
    EXPECT_EQ(nlohmann::json(pair).dump(), R"({"key":"volume","value":7})");
    EXPECT_EQ(CloneJSON(pair).value, 7);

    SerializableList<int> list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_THROW(list[0], std::out_of_range);
    // A list that was never filled is written as null, not as an empty array, yet it counts 0 and
    // can be iterated.
    EXPECT_EQ(nlohmann::json(list).dump(), R"({"data":null})");
    list = FromJSON<SerializableList<int>>(R"({"data": [3, 4]})");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1], 4);
    EXPECT_THROW(list[2], std::out_of_range);
    std::vector<int> walked(list.begin(), list.end());
    EXPECT_EQ(walked, (std::vector<int>{3, 4}));
    // Unlike Record, the list accepts an object without its data field and stays empty.
    EXPECT_EQ(FromJSON<SerializableList<int>>("{}").Count(), 0);

    enum class Mode { Solo = 0, Versus = 1 };
    const auto mode = FromJSON<SerializableEnum<Mode>>(R"({"value": 1, "text": "Versus"})");
    EXPECT_EQ(mode.value, Mode::Versus);
    EXPECT_EQ(mode.text, "Versus");
    const auto mask = FromJSON<SerializableMaskEnum<Mode>>(R"({"value": 3, "texts": ["Solo", "Versus"]})");
    EXPECT_EQ(mask.texts.size(), 2u);

    const auto perPlatform = FromJSON<PlatformVariable<std::string>>(
        R"({"android": "a", "iOS": "i", "webGL": "w", "macOS": "m", "windows": "x"})");
    EXPECT_EQ(perPlatform.iOS, "i");
    EXPECT_EQ(CloneJSON(perPlatform).windows, "x");
}

}  // namespace
}  // namespace Orvo::CommonToolkit::Serialization
