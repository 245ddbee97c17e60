// Helpers over any sequence, and over sequences of references (source, provider, component references,
// or plain pointers) that may be absent or yield nothing; see reference_access.h for how elements are read.
// Helpers that take a pointer to a sequence treat a null pointer as an absent sequence.
#pragma once

#include <functional>
#include <ranges>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/routine.h"
#include "toolkit/collections/reference_access.h"

namespace Orvo::CommonToolkit::CollectionManagement::IEnumerableExtensions {

template <std::ranges::input_range Sequence>
bool IsEmpty(const Sequence& source) {
    return std::ranges::begin(source) == std::ranges::end(source);
}

template <std::ranges::input_range Sequence>
bool IsNullOrEmpty(const Sequence* source) {
    return !source || IsEmpty(*source);
}

template <std::ranges::input_range Sequence, typename Hash = std::hash<std::ranges::range_value_t<Sequence>>,
          typename Equal = std::equal_to<std::ranges::range_value_t<Sequence>>>
std::unordered_set<std::ranges::range_value_t<Sequence>, Hash, Equal> ToHashSet(const Sequence& source, Hash hash = {},
                                                                              Equal equal = {}) {
    std::unordered_set<std::ranges::range_value_t<Sequence>, Hash, Equal> set(0, std::move(hash), std::move(equal));
    for (const auto& element : source) set.insert(element);
    return set;
}

// Runs the action on a copy of the elements, so the action may change the source while it runs.
template <std::ranges::input_range Sequence, typename Action>
void ForEach(const Sequence& source, Action&& action) {
    const std::vector<std::ranges::range_value_t<Sequence>> copy(std::ranges::begin(source), std::ranges::end(source));
    for (const auto& element : copy) action(element);
}

// Nothing for an absent source.
template <std::ranges::input_range Sequence, typename Action>
void ForEach(const Sequence* source, Action&& action) {
    if (source) ForEach(*source, std::forward<Action>(action));
}

// For each reference that exists and yields a value, action(value).
template <std::ranges::input_range References, typename Action>
void ForEachSource(References&& references, Action&& action) {
    for (auto& reference : references) ReferenceAccess::WithYieldedValue(reference, action);
}

// For each component reference that exists and finds its component, action(component).
template <std::ranges::input_range References, typename Action>
void ForEachComponent(References&& references, Action&& action) {
    ForEachSource(std::forward<References>(references), std::forward<Action>(action));
}

// selector(value) per reference, in order; an absent reference or value gives a value-initialised result.
template <std::ranges::input_range References, typename Selector>
auto SelectSource(References&& references, Selector&& selector) {
    using Element = std::remove_reference_t<std::ranges::range_reference_t<References>>;
    using Result = std::remove_cvref_t<std::invoke_result_t<Selector&, const ReferenceAccess::YieldedType<Element>&>>;
    std::vector<Result> results;
    for (auto& reference : references) {
        Result result{};
        ReferenceAccess::WithYieldedValue(reference, [&](const auto& value) { result = selector(value); });
        results.push_back(std::move(result));
    }
    return results;
}

// selector(element) over the list a list source yields; nothing when it yields none.
template <typename ListSource, typename Selector>
    requires ReferenceAccess::Gettable<ListSource>
auto Select(const ListSource& listSource, Selector&& selector) {
    decltype(auto) list = listSource.Get();
    const auto* elements = ReferenceAccess::Target(list);
    using Element = std::ranges::range_value_t<std::remove_cvref_t<decltype(*elements)>>;
    std::vector<std::remove_cvref_t<std::invoke_result_t<Selector&, const Element&>>> results;
    if (elements) {
        for (const auto& element : *elements) results.push_back(selector(element));
    }
    return results;
}

// Some reference yields a value equal to `value`.
template <std::ranges::input_range References, typename Value>
bool ContainsSource(References&& references, const Value& value) {
    bool found = false;
    for (auto& reference : references) {
        ReferenceAccess::WithYieldedValue(reference, [&](const auto& candidate) { found = found || candidate == value; });
        if (found) return true;
    }
    return false;
}

// The sequence a sequence source yields holds `value`; false when it yields none.
template <typename SequenceSource, typename Value>
    requires ReferenceAccess::Gettable<SequenceSource>
bool Contains(const SequenceSource& sequenceSource, const Value& value) {
    decltype(auto) sequence = sequenceSource.Get();
    const auto* elements = ReferenceAccess::Target(sequence);
    if (!elements) return false;
    for (const auto& element : *elements) {
        if (element == value) return true;
    }
    return false;
}

// The value of the first reference whose value matches; a value-initialised one when none does.
template <std::ranges::input_range References, typename Predicate>
auto FirstSourceOrDefault(References&& references, Predicate&& predicate) {
    using Value = ReferenceAccess::YieldedType<std::remove_reference_t<std::ranges::range_reference_t<References>>>;
    for (auto& reference : references) {
        bool matched = false;
        Value found{};
        ReferenceAccess::WithYieldedValue(reference, [&](const auto& value) {
            if (predicate(value)) {
                matched = true;
                found = value;
            }
        });
        if (matched) return found;
    }
    return Value{};
}

// The first element of the yielded sequence that matches; a value-initialised one when none does or
// the source yields no sequence.
template <typename SequenceSource, typename Predicate>
    requires ReferenceAccess::Gettable<SequenceSource>
auto FirstOrDefault(const SequenceSource& sequenceSource, Predicate&& predicate) {
    decltype(auto) sequence = sequenceSource.Get();
    const auto* elements = ReferenceAccess::Target(sequence);
    using Element = std::ranges::range_value_t<std::remove_cvref_t<decltype(*elements)>>;
    if (elements) {
        for (const auto& element : *elements) {
            if (predicate(element)) return Element(element);
        }
    }
    return Element{};
}

// Performs every action that exists, in order: elements are actions (or pointers to them), or references
// that yield an action.
template <std::ranges::input_range Actions>
void PerformEach(Actions&& actions, bool immediate) {
    for (auto& element : actions) {
        if (auto* action = ReferenceAccess::ActionTarget(element)) action->Perform(immediate);
    }
}

// The routine form of every action that exists, in order, for a composition to run.
template <std::ranges::input_range Actions>
std::vector<Engine::Routine> SelectRoutines(Actions&& actions, bool immediate) {
    std::vector<Engine::Routine> routines;
    for (auto& element : actions) {
        if (auto* action = ReferenceAccess::ActionTarget(element)) routines.push_back(action->PerformRoutine(immediate));
    }
    return routines;
}

// Tells every component reference that exists which component owns it (for its parent search).
template <std::ranges::input_range References, typename Component>
void SetAssociatedComponent(References&& references, Component* component) {
    for (auto& element : references) {
        auto* reference = ReferenceAccess::Target(element);
        if (!reference) continue;
        if constexpr (requires { reference->SetAssociatedComponent(component); }) {
            reference->SetAssociatedComponent(component);
        } else {
            reference->AssociatedComponent = component;
        }
    }
}

}  // namespace Orvo::CommonToolkit::CollectionManagement::IEnumerableExtensions
