/*
 * Checks free functions over sequences, lists, arrays and dictionaries, many of which accept
 * references that are asked for their value through Get. A null pointer, or a Get that returns
 * null, counts as absent: walking and performing pass over it, while selecting keeps its place
 * with a default result. Small local types stand in for references and actions, and count calls so
 * that the tests can tell skipped items from visited ones. Failed lookups give a default value or
 * -1, but popping an empty list or adding a key twice throws.
 */
#include "toolkit/collections/array_extensions.h"
#include "toolkit/collections/dictionary_extensions.h"
#include "toolkit/collections/enumerable_extensions.h"
#include "toolkit/collections/list_extensions.h"

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/world.h"
#include "toolkit/memory/source_reference.h"

namespace Orvo::CommonToolkit::CollectionManagement {
namespace {

using MemoryManagement::SourceReference;

// A reference that may yield nothing, as a component reference does when its component is gone.
struct MaybeReference {
    int* target = nullptr;
    int* Get() { return target; }
};

// Counts direct runs and created routines separately, so a test can tell which of the two ways an
// action was used.
struct CountingAction {
    int performed = 0;
    int routinesMade = 0;
    bool lastImmediate = false;
    void Perform(bool immediate) {
        ++performed;
        lastImmediate = immediate;
    }
    // A plain function that returns Run's coroutine, not a coroutine itself. The counters
    // therefore change at the call, even if the routine is never resumed.
    Engine::Routine PerformRoutine(bool immediate) {
        ++routinesMade;
        lastImmediate = immediate;
        return Run();
    }
    static Engine::Routine Run() { co_return; }
};

// A reference to an action, as a source or component reference to one would be.
struct ActionReference {
    CountingAction* action = nullptr;
    CountingAction* Get() const { return action; }
};

TEST(IEnumerableExtensions, EmptinessAndSets) {
    using namespace IEnumerableExtensions;
    const std::vector<int> none;
    const std::vector<int> some{3, 1, 3};
    EXPECT_TRUE(IsEmpty(none));
    EXPECT_FALSE(IsEmpty(some));
    EXPECT_TRUE(IsNullOrEmpty(static_cast<const std::vector<int>*>(nullptr)));
    EXPECT_TRUE(IsNullOrEmpty(&none));
    EXPECT_FALSE(IsNullOrEmpty(&some));
    EXPECT_EQ(ToHashSet(some).size(), 2u);

    struct Caseless {
        // Equal keys must hash alike, so the letter is lowered as in CaselessEqual. Hashing just
        // the first one is enough: words that share it merely collide and are then told apart by
        // the comparison.
        std::size_t operator()(const std::string& text) const { return std::hash<char>{}(static_cast<char>(std::tolower(text[0]))); }
    };
    struct CaselessEqual {
        bool operator()(const std::string& left, const std::string& right) const {
            return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                              [](char a, char b) { return std::tolower(a) == std::tolower(b); });
        }
    };
    const std::vector<std::string> words{"Red", "red", "Blue"};
    EXPECT_EQ(ToHashSet(words, Caseless{}, CaselessEqual{}).size(), 2u);
}

TEST(IEnumerableExtensions, ForEachRunsOnACopySoTheActionMayChangeTheSource) {
    std::vector<int> source{1, 2, 3};
    std::vector<int> seen;
    IEnumerableExtensions::ForEach(source, [&](int item) {
        seen.push_back(item);
        source.push_back(item * 10);  // would invalidate a live iteration
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // Three original items plus one appended for each of them.
    EXPECT_EQ(source.size(), 6u);
    int calls = 0;
    IEnumerableExtensions::ForEach(static_cast<const std::vector<int>*>(nullptr), [&](int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(IEnumerableExtensions, ReferencesThatAreAbsentOrYieldNothingAreSkipped) {
    using namespace IEnumerableExtensions;
    int one = 1;
    int two = 2;
    std::vector<MaybeReference> references{{&one}, {nullptr}, {&two}};
    std::vector<int> seen;
    // The action dereferences its argument, so the entry holding a null target must be dropped
    // before the call.
    ForEachComponent(references, [&](int* value) { seen.push_back(*value); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));

    // Pointers to references: a null pointer is an absent reference.
    SourceReference<int> five(5);
    SourceReference<int> six(6);
    const std::vector<SourceReference<int>*> sources{&five, nullptr, &six};
    seen.clear();
    ForEachSource(sources, [&](int value) { seen.push_back(value); });
    EXPECT_EQ(seen, (std::vector<int>{5, 6}));

    // Unlike ForEachSource, selecting keeps one result per entry, so results still line up with
    // their sources: the absent middle one gives 0.
    EXPECT_EQ(SelectSource(sources, [](int value) { return value * 2; }), (std::vector<int>{10, 0, 12}));
    // The selector would dereference null if it were called for the empty entry; the default
    // result, nullopt, appears there instead.
    EXPECT_EQ(SelectSource(references, [](int* value) { return std::optional<int>(*value); }),
              (std::vector<std::optional<int>>{1, std::nullopt, 2}));
    EXPECT_TRUE(ContainsSource(sources, 6));
    EXPECT_FALSE(ContainsSource(sources, 0));  // the absent reference yields no 0
    EXPECT_EQ(FirstSourceOrDefault(sources, [](int value) { return value > 5; }), 6);
    EXPECT_EQ(FirstSourceOrDefault(sources, [](int value) { return value > 9; }), 0);
    // The result is what the reference yields, here the pointer itself. The predicate
    // dereferences, so the null entry before the match must not reach it.
    EXPECT_EQ(FirstSourceOrDefault(references, [](int* value) { return *value == 2; }), &two);
}

TEST(IEnumerableExtensions, SequenceSources) {
    using namespace IEnumerableExtensions;
    const SourceReference<std::vector<int>> list(std::vector<int>{4, 5, 6});
    EXPECT_EQ(Select(list, [](int value) { return std::to_string(value); }), (std::vector<std::string>{"4", "5", "6"}));
    EXPECT_TRUE(Contains(list, 5));
    EXPECT_FALSE(Contains(list, 7));
    EXPECT_EQ(FirstOrDefault(list, [](int value) { return value > 4; }), 5);
    EXPECT_EQ(FirstOrDefault(list, [](int value) { return value > 9; }), 0);

    // A source that yields no sequence answers as an empty one.
    struct AbsentList {
        const std::vector<int>* Get() const { return nullptr; }
    };
    EXPECT_FALSE(Contains(AbsentList{}, 5));
    // The predicate accepts anything, so 0 can only mean that there was no item to offer it.
    EXPECT_EQ(FirstOrDefault(AbsentList{}, [](int) { return true; }), 0);
    EXPECT_TRUE(Select(AbsentList{}, [](int value) { return value; }).empty());
}

TEST(IEnumerableExtensions, ActionsAndReferencesToActions) {
    using namespace IEnumerableExtensions;
    CountingAction first;
    CountingAction second;
    const std::vector<CountingAction*> actions{&first, nullptr, &second};
    // The null entry is passed over and does not end the walk: second, which comes after it, is
    // performed as well.
    PerformEach(actions, true);
    EXPECT_EQ(first.performed, 1);
    EXPECT_EQ(second.performed, 1);
    EXPECT_TRUE(second.lastImmediate);

    const std::vector<ActionReference> references{{&first}, {nullptr}};
    // Here the actions are reached through Get. The false flag replaces the true left in first by
    // the call above.
    PerformEach(references, false);
    EXPECT_EQ(first.performed, 2);
    EXPECT_FALSE(first.lastImmediate);

    const std::vector<Engine::Routine> routines = SelectRoutines(actions, true);
    // Absent actions leave no gap, so the result can be shorter than the input and its indexes
    // need not match the input's.
    EXPECT_EQ(routines.size(), 2u);
    EXPECT_EQ(first.routinesMade, 1);
    EXPECT_EQ(SelectRoutines(references, false).size(), 1u);
    EXPECT_EQ(first.routinesMade, 2);
}

TEST(IEnumerableExtensions, SetAssociatedComponentReachesEveryReference) {
    struct OwnedReference {
        const Engine::Component* AssociatedComponent = nullptr;
    };
    struct Owner : Engine::Component {};
    Engine::World world;
    Owner& owner = world.CreateNode("Owner").AddComponent<Owner>();
    std::vector<OwnedReference> references(2);
    IEnumerableExtensions::SetAssociatedComponent(references, &owner);
    EXPECT_EQ(references[0].AssociatedComponent, &owner);
    EXPECT_EQ(references[1].AssociatedComponent, &owner);
}

TEST(ListExtensions, ListSourcesSkipAbsentListsAndItems) {
    using namespace ListExtensions;
    int one = 1;
    const SourceReference<std::vector<int*>> list(std::vector<int*>{&one, nullptr});
    int calls = 0;
    // Adds the item's value of 1 and would dereference null if the second item were passed on.
    ListExtensions::ForEach(list, [&](int* item) { calls += *item; });
    EXPECT_EQ(calls, 1);

    CountingAction action;
    const SourceReference<std::vector<CountingAction*>> actions(std::vector<CountingAction*>{&action, nullptr});
    ListExtensions::PerformEach(actions, true);
    EXPECT_EQ(action.performed, 1);
    EXPECT_EQ(ListExtensions::SelectRoutines(actions, true).size(), 1u);

    struct AbsentList {
        const std::vector<CountingAction*>* Get() const { return nullptr; }
    };
    ListExtensions::PerformEach(AbsentList{}, true);
    EXPECT_TRUE(ListExtensions::SelectRoutines(AbsentList{}, true).empty());
    ListExtensions::ForEach(AbsentList{}, [&](CountingAction*) { ++calls; });
    // Still 1 from the first list, so the absent list caused no call.
    EXPECT_EQ(calls, 1);
}

TEST(ListExtensions, StackUseAndReordering) {
    using namespace ListExtensions;
    std::vector<std::string> list;
    // AddInline returns the list it was given, so the outer call appends to the same list after
    // the inner one has added "a".
    AddInline(AddInline(list, "a"), "b");
    Push(list, "c");
    EXPECT_EQ(Peek(list), "c");
    // Pop returns the last item and removes it, whereas the Peek before it left the list as it
    // was.
    EXPECT_EQ(Pop(list), "c");
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));

    std::vector<int> order{1, 2, 3, 4};
    // The second argument is a value, not an index: the item 2 moves to the end and the others
    // keep their order. Taken as an index it would have moved 3.
    SetLast(order, 2);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 2}));
    SetLast(order, 9);  // absent: nothing happens
    EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 2}));

    std::vector<int> empty;
    EXPECT_THROW(Pop(empty), std::out_of_range);
    EXPECT_THROW(Peek(empty), std::out_of_range);
}

struct Marker : Engine::Component {};

TEST(ListExtensions, AddUniqueCompositesAddOnlyNewOnes) {
    Engine::World world;
    Engine::Node& root = world.CreateNode("Root");
    Marker& own = root.AddComponent<Marker>();
    Engine::Node& child = world.CreateNode("Child", &root);
    Marker& inChild = child.AddComponent<Marker>();
    Engine::Node& hidden = world.CreateNode("Hidden", &root);
    // An inactive node under the root, there to show that the search does not leave out hidden
    // parts of the tree.
    hidden.SetActive(false);
    Marker& inHidden = hidden.AddComponent<Marker>();

    std::vector<Marker*> list{&inChild};
    ListExtensions::AddUniqueCompositeComponents(list, root);
    // What was in the list stays in front. The new ones follow with the root's own component
    // before its children's, and inChild is not added again.
    EXPECT_EQ(list, (std::vector<Marker*>{&inChild, &own, &inHidden}));
    // A second run finds all three present and adds nothing.
    ListExtensions::AddUniqueCompositeComponents(list, root);
    EXPECT_EQ(list.size(), 3u);

    std::vector<SourceReference<Marker*>> sources;
    sources.emplace_back(&inHidden);
    // Duplicates are judged by the component a source yields: inHidden is already there inside its
    // own source object, so only the other two are added.
    ListExtensions::AddUniqueCompositeSources(sources, root);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[1].Get(), &own);
    EXPECT_EQ(sources[2].Get(), &inChild);
    ListExtensions::AddUniqueCompositeSources(sources, root);
    EXPECT_EQ(sources.size(), 3u);
}

TEST(ArrayExtensions, IndexLookupsAndAppending) {
    using namespace ArrayExtensions;
    const std::vector<int> array{5, 6, 5};
    // 5 stands at indexes 0 and 2, and the first one wins.
    EXPECT_EQ(IndexOf(array, 5), 0);
    EXPECT_EQ(IndexOf(array, 6), 1);
    EXPECT_EQ(IndexOf(array, 7), -1);
    // Starts at a value that is no index of the array, so the 1 below must have been written by
    // the call.
    int index = 99;
    EXPECT_TRUE(TryGetIndexOf(array, 6, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(TryGetIndexOf(array, 7, index));

    // The added items may come from another kind of container. The result is a new array, and the
    // original keeps its three items.
    const std::vector<int> longer = AddInline(array, std::list<int>{7, 8});
    EXPECT_EQ(longer, (std::vector<int>{5, 6, 5, 7, 8}));
    EXPECT_EQ(array.size(), 3u);
    // A null array gives no result at all, even with items to add, which differs from an empty
    // addition: that gives back an equal copy.
    EXPECT_EQ(AddInline(static_cast<const std::vector<int>*>(nullptr), std::vector<int>{1}), std::nullopt);
    EXPECT_EQ(AddInline(&array, std::vector<int>{}), std::optional<std::vector<int>>(array));
}

TEST(DictionaryExtensions, FindAndAddInline) {
    using namespace DictionaryExtensions;
    std::map<std::string, int> dictionary;
    // AddInline hands back the dictionary itself, so the nested calls fill one map.
    AddInline(AddInline(dictionary, "a", 1), "b", 2);
    EXPECT_EQ(Find(dictionary, std::string("b")), 2);
    // A missing key gives the default value, so for ints the result alone cannot tell it from a
    // stored 0.
    EXPECT_EQ(Find(dictionary, std::string("z")), 0);
    EXPECT_THROW(AddInline(dictionary, "a", 3), std::invalid_argument);
    // The refused add must leave the earlier value in place.
    EXPECT_EQ(dictionary.at("a"), 1);

    const std::map<int, std::shared_ptr<int>> pointers{{1, std::make_shared<int>(4)}};
    // For pointer values the default is null, so a caller must check before dereferencing.
    EXPECT_EQ(Find(pointers, 2), nullptr);
}

}  // namespace
}  // namespace Orvo::CommonToolkit::CollectionManagement
