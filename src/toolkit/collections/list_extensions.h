// Helpers on lists (std::vector): list sources that may yield no list, chained adding, the list used as a
// stack, and gathering components under a node.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/node.h"
#include "engine/routine.h"
#include "toolkit/collections/enumerable_extensions.h"
#include "toolkit/collections/reference_access.h"
#include "toolkit/memory/source_reference.h"

namespace Orvo::CommonToolkit::CollectionManagement::ListExtensions {

// action(item) for each item of the list a list source yields, skipping absent items; nothing when it
// yields no list. Runs on a copy, so the action may change the list.
template <typename ListSource, typename Action>
    requires ReferenceAccess::Gettable<ListSource>
void ForEach(const ListSource& listSource, Action&& action) {
    decltype(auto) list = listSource.Get();
    const auto* items = ReferenceAccess::Target(list);
    if (!items) return;
    const auto copy = *items;
    for (const auto& item : copy) {
        if (ReferenceAccess::IsPresent(item)) action(item);
    }
}

template <typename ListSource>
    requires ReferenceAccess::Gettable<ListSource>
void PerformEach(const ListSource& listSource, bool immediate) {
    decltype(auto) list = listSource.Get();
    if (const auto* actions = ReferenceAccess::Target(list)) IEnumerableExtensions::PerformEach(*actions, immediate);
}

template <typename ListSource>
    requires ReferenceAccess::Gettable<ListSource>
std::vector<Engine::Routine> SelectRoutines(const ListSource& listSource, bool immediate) {
    decltype(auto) list = listSource.Get();
    if (const auto* actions = ReferenceAccess::Target(list)) return IEnumerableExtensions::SelectRoutines(*actions, immediate);
    return {};
}

// Adds and returns the list, for chained set-up.
template <typename T, typename Value>
std::vector<T>& AddInline(std::vector<T>& list, Value&& value) {
    list.push_back(std::forward<Value>(value));
    return list;
}

// Every T under `root` (root included, inactive nodes included) that the list does not hold yet, in
// hierarchy order.
template <typename T>
std::vector<T*>& AddUniqueCompositeComponents(std::vector<T*>& list, const Engine::Node& root) {
    for (T* component : root.GetComponentsInChildren<T>(Engine::IncludeInactive::Yes)) {
        if (std::find(list.begin(), list.end(), component) == list.end()) list.push_back(component);
    }
    return list;
}

// The same for a list of sources: a fixed source for every T under `root` that no source of the list
// yields yet.
template <typename T>
std::vector<MemoryManagement::SourceReference<T*>>& AddUniqueCompositeSources(
    std::vector<MemoryManagement::SourceReference<T*>>& list, const Engine::Node& root) {
    for (T* component : root.GetComponentsInChildren<T>(Engine::IncludeInactive::Yes)) {
        const bool held = std::any_of(list.begin(), list.end(), [&](const auto& source) { return source.Get() == component; });
        if (!held) list.emplace_back(component);
    }
    return list;
}

template <typename T, typename Value>
void Push(std::vector<T>& list, Value&& item) {
    list.push_back(std::forward<Value>(item));
}

// Removes and returns the last item. Throws std::out_of_range for an empty list.
template <typename T>
T Pop(std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range("Pop from an empty list");
    T item = std::move(list.back());
    list.pop_back();
    return item;
}

// The last item. Throws std::out_of_range for an empty list.
template <typename T>
T& Peek(std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range("Peek into an empty list");
    return list.back();
}

template <typename T>
const T& Peek(const std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range("Peek into an empty list");
    return list.back();
}

// Moves an item the list holds to the end, keeping the order of the others; nothing when it is absent.
template <typename T, typename Value>
void SetLast(std::vector<T>& list, const Value& item) {
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) std::rotate(found, found + 1, list.end());
}

}  // namespace Orvo::CommonToolkit::CollectionManagement::ListExtensions
