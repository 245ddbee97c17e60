/*
 * Tests a dictionary that keeps its entries in insertion order and pairs each key with a source of
 * a value. Entries can be added by key, which refuses a key already present, or as a pair, which
 * refuses only an identical pair. One key may therefore occur twice, and the tests pin down what
 * lookup and removal do then. The last tests cover enumeration, copying to an array and JSON.
 */
#include "toolkit/memory/key_source_dictionary.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace Orvo::CommonToolkit::CollectionManagement {
namespace {

using Dictionary = KeySourceDictionary<std::string, int>;
using Source = MemoryManagement::SourceReference<int>;

std::vector<std::string> KeysOf(const Dictionary& dictionary) { return dictionary.Keys(); }

TEST(KeySourceDictionary, AddingAPresentKeyFailsWithTheKeyInTheMessage) {
    Dictionary dictionary;
    dictionary.Add("score", Source(1));
    // Caught by hand because the message is checked too. If nothing is thrown, the line after the
    // add reports the failure.
    try {
        dictionary.Add("score", Source(2));
        ADD_FAILURE() << "a second entry for one key was added";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Attempting to Add item for already present Key score");
    }
    EXPECT_EQ(dictionary.Count(), 1);
    // The refused add must not have replaced the first value.
    EXPECT_EQ(dictionary.At("score").Get(), 1);

    // The pair form refuses only an equal pair.
    EXPECT_THROW(dictionary.Add({"score", Source(1)}), std::invalid_argument);
    dictionary.Add({"score", Source(3)});
    EXPECT_EQ(dictionary.Count(), 2);
    EXPECT_EQ(dictionary["score"].Get(), 1);  // the first entry answers
}

TEST(KeySourceDictionary, IndexerSetNeverFailsAndKeepsInsertionOrder) {
    Dictionary dictionary;
    dictionary.Set("b", Source(1));
    dictionary.Set("a", Source(2));
    dictionary.Set("b", Source(3));  // replaces in place
    // Setting "b" again kept its first place; removing and adding it anew would have moved it
    // behind "a".
    EXPECT_EQ(KeysOf(dictionary), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(dictionary.At("b").Get(), 3);
    std::vector<int> values;
    for (const Source& source : dictionary.Values()) values.push_back(source.Get());
    EXPECT_EQ(values, (std::vector<int>{3, 2}));
    EXPECT_FALSE(dictionary.IsReadOnly());
}

TEST(KeySourceDictionary, LookupsAndRemoval) {
    Dictionary dictionary;
    dictionary.Add("a", Source(1));
    dictionary.Add("b", Source(2));
    dictionary.Add({"a", Source(5)});  // a second "a" through the pair form

    EXPECT_TRUE(dictionary.ContainsKey("b"));
    EXPECT_FALSE(dictionary.ContainsKey("z"));
    EXPECT_TRUE(dictionary.Contains({"a", Source(5)}));
    // A pair is found only if both key and source match, so 6 is missing although "a" exists.
    EXPECT_FALSE(dictionary.Contains({"a", Source(6)}));
    EXPECT_THROW(dictionary.At("z"), std::out_of_range);

    // Starts at 99 so that the checks can tell a written value from an untouched one.
    Source found(99);
    EXPECT_TRUE(dictionary.TryGetValue("b", found));
    EXPECT_EQ(found.Get(), 2);
    EXPECT_FALSE(dictionary.TryGetValue("z", found));
    // A failed lookup resets the output to a default source and does not leave the 2 from the
    // lookup before.
    EXPECT_EQ(found.Get(), 0);

    // Removing a pair needs an equal source as well; "b" holds 2, so nothing goes.
    EXPECT_FALSE(dictionary.Remove({"b", Source(3)}));
    // Both "a" entries, with 1 and 5, go in one call, which is why the second attempt below finds
    // nothing.
    EXPECT_TRUE(dictionary.Remove("a"));  // every entry with the key
    EXPECT_EQ(KeysOf(dictionary), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(dictionary.Remove("a"));
    EXPECT_TRUE(dictionary.Remove({"b", Source(2)}));
    EXPECT_EQ(dictionary.Count(), 0);
}

TEST(KeySourceDictionary, EnumeratorWalksASnapshot) {
    Dictionary dictionary;
    dictionary.Add("a", Source(1));
    dictionary.Add("b", Source(2));
    auto enumerator = dictionary.GetEnumerator();
    EXPECT_EQ(enumerator.position, -1);
    // The enumerator starts before the first entry, so there is nothing to read until MoveNext has
    // succeeded once.
    EXPECT_THROW(enumerator.Current(), std::out_of_range);
    dictionary.Clear();  // the snapshot is not affected

    std::vector<std::string> seen;
    while (enumerator.MoveNext()) seen.push_back(enumerator.Current().key);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(enumerator.MoveNext());
    // Returns to the position before the first entry of the same snapshot, so the walk works again
    // although the dictionary is now empty.
    enumerator.Reset();
    ASSERT_TRUE(enumerator.MoveNext());
    EXPECT_EQ(enumerator.Current().source.Get(), 1);
}

TEST(KeySourceDictionary, CopyToPlacesPairsFromTheIndex) {
    Dictionary dictionary;
    dictionary.Add("a", Source(1));
    dictionary.Add("b", Source(2));
    std::array<Dictionary::Pair, 3> array{};
    // Two pairs from index 1 fill slots 1 and 2 exactly and leave slot 0 as it was.
    dictionary.CopyTo(array, 1);
    EXPECT_EQ(array[0].key, "");
    EXPECT_EQ(array[1].key, "a");
    EXPECT_EQ(array[2].source.Get(), 2);
    // From index 2 there is one slot for two pairs. The copy is refused, not cut short.
    EXPECT_THROW(dictionary.CopyTo(array, 2), std::out_of_range);
    EXPECT_THROW(dictionary.CopyTo(array, 4), std::out_of_range);
}

TEST(KeySourceDictionary, LoadsFromJsonAndRefusesRepeatedKeys) {
    // A source may be written as the bare value or as an object with a value field; both forms are
    // read here.
    const auto loaded = nlohmann::json::parse(R"({"entries": [{"key": "a", "source": 4},
                                                              {"key": "b", "source": {"value": 5}}]})")
                            .get<Dictionary>();
    EXPECT_EQ(KeysOf(loaded), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(loaded.At("a").Get(), 4);
    EXPECT_EQ(loaded.At("b").Get(), 5);

    // Written back in order; the sources keep their own form (links are read back only while loading scenes).
    const nlohmann::json written = loaded;
    ASSERT_EQ(written.at("entries").size(), 2u);
    EXPECT_EQ(written["entries"][0]["key"], "a");
    EXPECT_EQ(written["entries"][1]["source"]["value"], 5);

    // A bare array is read as the entries too. Loading applies the strict rule of one entry per
    // key, so these differing pairs fail although the pair form of Add would take them.
    EXPECT_THROW(nlohmann::json::parse(R"([{"key": "a", "source": 1}, {"key": "a", "source": 2}])").get<Dictionary>(),
                 std::invalid_argument);
    // An entry without a source is an error in the JSON and does not become a default source.
    EXPECT_THROW(nlohmann::json::parse(R"([{"key": "a"}])").get<Dictionary>(), nlohmann::json::exception);
}

}  // namespace
}  // namespace Orvo::CommonToolkit::CollectionManagement
