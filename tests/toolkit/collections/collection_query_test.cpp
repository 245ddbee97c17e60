/*
 * Checks a query that holds a collection, a predicate, a type and a count, and answers whether
 * enough of the items match. The stored fields serve as defaults: an empty predicate or a null
 * collection in a call falls back to them, so one query object can be asked many things. The last
 * test reaches the same query through a component whose overridden method supplies the predicate.
 */
#include "toolkit/collections/collection_query.h"

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Orvo::CommonToolkit::CollectionManagement {
namespace {

const auto IsEven = [](const int& value) { return value % 2 == 0; };

TEST(CollectionQuery, EachTypeOverTheSameItems) {
    CollectionQuery<int> query;
    query.Collection = {2, 3, 4};  // two of three match
    query.Count = 2;
    query.Predicate = IsEven;
    struct Case {
        CollectionQueryType type;
        int count;
        bool expected;
    };
    // Count means "at least this many". With two matches, 2 holds and 3 does not, while 0 and -1
    // hold too, which an exact comparison would deny.
    const Case cases[] = {
        {CollectionQueryType::Count, 2, true},  {CollectionQueryType::All, 2, false},
        {CollectionQueryType::Any, 2, true},    {CollectionQueryType::None, 2, false},
        {CollectionQueryType::Count, 3, false}, {CollectionQueryType::Count, 0, true},
        {CollectionQueryType::Count, -1, true},
    };
    for (const Case& c : cases) {
        query.QueryType = c.type;
        query.Count = c.count;
        EXPECT_EQ(query.Query(), c.expected) << static_cast<int>(c.type) << " count " << c.count;
    }
}

TEST(CollectionQuery, EmptyCollectionAnswersLikeTheQuantifiers) {
    CollectionQuery<int> query;
    query.Predicate = IsEven;
    // All and None hold here because no item speaks against them; Any and a Count of 1 need a
    // match that an empty collection cannot give.
    EXPECT_TRUE(query.Query(CollectionQueryType::All, 0, {}));
    EXPECT_TRUE(query.Query(CollectionQueryType::None, 0, {}));
    EXPECT_FALSE(query.Query(CollectionQueryType::Any, 0, {}));
    EXPECT_FALSE(query.Query(CollectionQueryType::Count, 1, {}));
}

TEST(CollectionQuery, GivenArgumentsOverrideTheStoredOnes) {
    CollectionQuery<int> query;
    query.Collection = {1, 3};
    query.Predicate = IsEven;
    const std::vector<int> evens{2, 4, 6};
    // The empty predicate falls back to the stored IsEven, while evens takes the place of the
    // stored {1, 3}. The next line does the reverse: its own predicate runs on the stored items,
    // both below 5.
    EXPECT_TRUE(query.Query(CollectionQueryType::All, 0, {}, &evens));
    EXPECT_TRUE(query.Query(CollectionQueryType::All, [](const int& value) { return value < 5; }, nullptr, 0));
    EXPECT_TRUE(query.Query(CollectionQueryType::Count, {}, &evens, 3));
    EXPECT_TRUE(query.CheckForNone({}));
    EXPECT_FALSE(query.CheckForAny({}));
    EXPECT_TRUE(query.CheckForAll({}, &evens));
    // Of 2, 4 and 6, two are above 2, which just meets the count.
    EXPECT_TRUE(query.CheckForCount(2, [](const int& value) { return value > 2; }, &evens));
}

TEST(CollectionQuery, FailuresAreLoud) {
    CollectionQuery<int> query;
    query.Collection = {1};
    EXPECT_THROW(query.Query(CollectionQueryType::Any, 0, {}), std::invalid_argument);  // no predicate anywhere
    query.Predicate = IsEven;
    try {
        // 7 is none of the types used above, and the message must carry that number.
        query.Query(static_cast<CollectionQueryType>(7), 0, {});
        ADD_FAILURE() << "an unknown query type ran";
    } catch (const Engine::NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "No implementation for 7");
    }
}

class EvenQuery : public CollectionQueryBehaviour<int> {
protected:
    bool QueryPredicate(const int& item) override { return item % 2 == 0; }
};

TEST(CollectionQuery, BehaviourPutsItsOwnPredicateIntoTheQuery) {
    Engine::World world;
    auto& behaviour = world.CreateNode("Query").AddComponent<EvenQuery>();  // created at once
    behaviour.query.Collection = {2, 4};
    // No predicate is set by hand, so the component must have installed its own by the time
    // AddComponent returns.
    EXPECT_TRUE(behaviour.query.Query());
    behaviour.query.Collection.push_back(5);
    // Adding 5 turns the answer from true to false. Any and Count could not change that way, so
    // this also pins All as the type used when none is set.
    EXPECT_FALSE(behaviour.query.Query());
}

}  // namespace
}  // namespace Orvo::CommonToolkit::CollectionManagement
