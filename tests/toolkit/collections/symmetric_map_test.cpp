/*
 * Tests a map that can be looked up and changed from either side, where each forward key has one
 * backward key and the reverse. The argument's type alone picks the direction, so many calls pass
 * an explicit std::string. After most changes a shared helper walks the forward entries and looks
 * each one up from the other side, which shows halves left behind by an add, a replacement or a
 * failed call.
 */
#include "toolkit/collections/symmetric_map.h"

#include <algorithm>
#include <array>
#include <string>

#include <gtest/gtest.h>

namespace Orvo::CommonToolkit::CollectionManagement {
namespace {

// The two sides must be told apart by type; a map of int to int is refused at compile time.
template <typename Forward, typename Backward>
concept Formable = requires { typename SymmetricMap<Forward, Backward>; };
static_assert(!Formable<int, int>);
// Adding const does not make the sides distinct; the types are compared without it.
static_assert(!Formable<std::string, const std::string>);
static_assert(Formable<int, std::string>);

using Map = SymmetricMap<int, std::string>;

// Every forward entry has its mirror and nothing else is there.
void ExpectMirrored(const Map& map) {
    int forwardEntries = 0;
    for (const auto& [forward, backward] : map) {
        ++forwardEntries;
        // A value that no test uses as a key, so an output left unwritten would not pass for a
        // match.
        int back = -1;
        ASSERT_TRUE(map.TryGetValue(backward, back)) << backward;
        EXPECT_EQ(back, forward);
    }
    EXPECT_EQ(forwardEntries, map.Count());
    EXPECT_EQ(map.Values().size(), static_cast<std::size_t>(map.Count()));
}

TEST(SymmetricMap, LooksUpFromEitherSide) {
    Map map;
    map.Add(1, "one");
    // The arguments are swapped, yet the entry is the same as Add(2, "two") would make.
    map.Add(std::string("two"), 2);
    map.Add({3, "three"});
    EXPECT_EQ(map.At(2), "two");
    EXPECT_EQ(map.At(std::string("one")), 1);
    EXPECT_TRUE(map.ContainsKey(3));
    EXPECT_TRUE(map.ContainsKey(std::string("three")));
    EXPECT_FALSE(map.Contains(std::string("four")));
    EXPECT_TRUE(map.Contains(Map::Pair{1, "something else"}));  // the forward key decides
    EXPECT_THROW(map.At(9), std::out_of_range);
    std::string name;
    EXPECT_FALSE(map.TryGetValue(9, name));
    std::vector<int> keys = map.Keys();
    // The order of the keys is not part of the contract, so they are sorted before comparing.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(map.IsReadOnly());
    ExpectMirrored(map);
}

TEST(SymmetricMap, DuplicatesOnEitherSideFailAndChangeNothing) {
    Map map;
    map.Add(1, "one");
    EXPECT_THROW(map.Add(1, "uno"), std::invalid_argument);
    // Key 2 is free but "one" is taken. Both sides have to be checked before anything is stored,
    // or 2 would remain without a mirror.
    EXPECT_THROW(map.Add(2, "one"), std::invalid_argument);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_FALSE(map.ContainsKey(2));
    EXPECT_FALSE(map.ContainsKey(std::string("uno")));
    ExpectMirrored(map);
}

TEST(SymmetricMap, SettingReplacesBothSidesWithoutStaleMirrors) {
    Map map;
    map.Add(1, "one");
    map.Add(2, "two");
    map.Set(1, "uno");  // 1's old name goes
    EXPECT_FALSE(map.ContainsKey(std::string("one")));
    map.Set(std::string("two"), 5);  // "two" moves from 2 to 5
    EXPECT_FALSE(map.ContainsKey(2));
    EXPECT_EQ(map.At(5), "two");
    // Before this call the map holds 1 with "uno" and 5 with "two". Joining 5 and "uno" breaks
    // both pairs, so two entries shrink to one.
    map.Set(5, "uno");  // takes "uno" from 1: both old entries go
    EXPECT_FALSE(map.ContainsKey(1));
    EXPECT_EQ(map.Count(), 1);
    ExpectMirrored(map);
}

TEST(SymmetricMap, RemovingFromEitherSide) {
    Map map;
    map.Add(1, "one");
    map.Add(2, "two");
    map.Add(3, "three");
    EXPECT_TRUE(map.Remove(1));
    EXPECT_FALSE(map.ContainsKey(std::string("one")));
    EXPECT_TRUE(map.Remove(std::string("two")));
    EXPECT_FALSE(map.ContainsKey(2));
    EXPECT_FALSE(map.Remove(9));
    EXPECT_FALSE(map.Remove(std::string("nine")));
    // Removing by pair looks at the forward key only, so the text need not match.
    EXPECT_TRUE(map.Remove(Map::Pair{3, "ignored"}));
    EXPECT_EQ(map.Count(), 0);
    map.Add(4, "four");
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_FALSE(map.ContainsKey(std::string("four")));
}

TEST(SymmetricMap, BuildsTheOtherDirectionFromADictionary) {
    const Map fromForward(Map::ForwardMap{{1, "one"}, {2, "two"}});
    EXPECT_EQ(fromForward.At(std::string("two")), 2);
    ExpectMirrored(fromForward);
    const Map fromBackward(Map::BackwardMap{{"one", 1}});
    EXPECT_EQ(fromBackward.At(1), "one");
    // Two forward keys share one backward key, so no reverse map can hold both and construction
    // fails.
    EXPECT_THROW(Map(Map::ForwardMap{{1, "same"}, {2, "same"}}), std::invalid_argument);
    // A lone number is a capacity to reserve, not an entry or a count.
    const Map withCapacity(16);
    EXPECT_EQ(withCapacity.Count(), 0);
}

TEST(SymmetricMap, CopyToFillsFromTheIndexUntilTheArrayIsFull) {
    Map map;
    map.Add(1, "one");
    map.Add(2, "two");
    map.Add(3, "three");
    std::array<Map::Pair, 3> array{};
    array[0] = {9, "kept"};
    // From index 1 only two of the three slots are free, so two of the three pairs are copied and
    // the third is left out without an error.
    map.CopyTo(array, 1);
    EXPECT_EQ(array[0], (Map::Pair{9, "kept"}));
    // Which pairs arrive depends on the map's order, so each is compared with the map and not with
    // a fixed value.
    EXPECT_TRUE(map.Contains(array[1]) && map.At(array[1].first) == array[1].second);
    EXPECT_TRUE(map.Contains(array[2]) && map.At(array[2].first) == array[2].second);
    EXPECT_NE(array[1].first, array[2].first);
    // Index 4 lies beyond the end of an array of three, which is an error, unlike running out of
    // room.
    EXPECT_THROW(map.CopyTo(array, 4), std::out_of_range);
}

}  // namespace
}  // namespace Orvo::CommonToolkit::CollectionManagement
