// A one-to-one map that can be read from either side: forward key -> backward key and back. The two
// directions always change together, so every forward entry has its mirror and nothing else is there.
// The key types must differ, so that each overload below names one side.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvo::CommonToolkit::CollectionManagement {

// "Symmetric map cannot have the same Forward and Backward Key types": a map of int to int could not
// tell its two sides apart.
template <typename ForwardKeyType, typename BackwardKeyType>
concept DistinctKeyTypes = !std::is_same_v<std::remove_cv_t<ForwardKeyType>, std::remove_cv_t<BackwardKeyType>>;

template <typename ForwardKeyType, typename BackwardKeyType>
    requires DistinctKeyTypes<ForwardKeyType, BackwardKeyType>
class SymmetricMap {
public:
    using ForwardMap = std::unordered_map<ForwardKeyType, BackwardKeyType>;
    using BackwardMap = std::unordered_map<BackwardKeyType, ForwardKeyType>;
    using Pair = std::pair<ForwardKeyType, BackwardKeyType>;

    SymmetricMap() = default;
    explicit SymmetricMap(std::size_t capacity) {
        forwardMap.reserve(capacity);
        backwardMap.reserve(capacity);
    }
    // Copies the dictionary and builds the other direction; two keys with the same value throw
    // std::invalid_argument.
    explicit SymmetricMap(const ForwardMap& forward) {
        for (const auto& [key, value] : forward) Add(key, value);
    }
    explicit SymmetricMap(const BackwardMap& backward) {
        for (const auto& [key, value] : backward) Add(key, value);
    }

    // Throws std::invalid_argument when either key is present already; then neither side changes.
    void Add(const ForwardKeyType& forward, const BackwardKeyType& backward) {
        if (forwardMap.contains(forward) || backwardMap.contains(backward)) {
            throw std::invalid_argument("An item with the same key has already been added");
        }
        forwardMap.emplace(forward, backward);
        backwardMap.emplace(backward, forward);
    }
    void Add(const BackwardKeyType& backward, const ForwardKeyType& forward) { Add(forward, backward); }
    void Add(const Pair& pair) { Add(pair.first, pair.second); }

    // Throw std::out_of_range for a key that is absent.
    const BackwardKeyType& At(const ForwardKeyType& forward) const { return forwardMap.at(forward); }
    const ForwardKeyType& At(const BackwardKeyType& backward) const { return backwardMap.at(backward); }

    // Maps the two keys to each other, adding or replacing. Entries that either key had before are
    // dropped on both sides, so no stale mirror is left behind.
    void Set(const ForwardKeyType& forward, const BackwardKeyType& backward) {
        Remove(forward);
        Remove(backward);
        forwardMap.emplace(forward, backward);
        backwardMap.emplace(backward, forward);
    }
    void Set(const BackwardKeyType& backward, const ForwardKeyType& forward) { Set(forward, backward); }

    bool ContainsKey(const ForwardKeyType& forward) const { return forwardMap.contains(forward); }
    bool ContainsKey(const BackwardKeyType& backward) const { return backwardMap.contains(backward); }
    bool Contains(const ForwardKeyType& forward) const { return ContainsKey(forward); }
    bool Contains(const BackwardKeyType& backward) const { return ContainsKey(backward); }
    // Looks at the forward key only.
    bool Contains(const Pair& pair) const { return ContainsKey(pair.first); }

    // Removes the entry on both sides; false when the key is absent.
    bool Remove(const ForwardKeyType& forward) {
        const auto found = forwardMap.find(forward);
        if (found == forwardMap.end()) return false;
        backwardMap.erase(found->second);
        forwardMap.erase(found);
        return true;
    }
    bool Remove(const BackwardKeyType& backward) {
        const auto found = backwardMap.find(backward);
        if (found == backwardMap.end()) return false;
        const ForwardKeyType forward = found->second;
        return Remove(forward);
    }
    // Removes the forward key's entry; its backward key goes with it.
    bool Remove(const Pair& pair) { return Remove(pair.first); }

    bool TryGetValue(const ForwardKeyType& forward, BackwardKeyType& backward) const {
        const auto found = forwardMap.find(forward);
        if (found == forwardMap.end()) return false;
        backward = found->second;
        return true;
    }
    bool TryGetValue(const BackwardKeyType& backward, ForwardKeyType& forward) const {
        const auto found = backwardMap.find(backward);
        if (found == backwardMap.end()) return false;
        forward = found->second;
        return true;
    }

    std::vector<ForwardKeyType> Keys() const {
        std::vector<ForwardKeyType> keys;
        keys.reserve(forwardMap.size());
        for (const auto& entry : forwardMap) keys.push_back(entry.first);
        return keys;
    }
    std::vector<BackwardKeyType> Values() const {
        std::vector<BackwardKeyType> values;
        values.reserve(backwardMap.size());
        for (const auto& entry : backwardMap) values.push_back(entry.first);
        return values;
    }

    int Count() const { return static_cast<int>(forwardMap.size()); }
    bool IsReadOnly() const { return true; }

    // Forward pairs into `array` from `index` on, until the array is full. Throws std::out_of_range for an
    // index past the end.
    void CopyTo(std::span<Pair> array, std::size_t index) const {
        if (index > array.size()) throw std::out_of_range("Copy index is past the end of the array");
        for (const auto& entry : forwardMap) {
            if (index >= array.size()) return;
            array[index++] = Pair(entry.first, entry.second);
        }
    }

    void Clear() {
        forwardMap.clear();
        backwardMap.clear();
    }

    auto begin() const { return forwardMap.begin(); }
    auto end() const { return forwardMap.end(); }

private:
    ForwardMap forwardMap;
    BackwardMap backwardMap;
};

}  // namespace Orvo::CommonToolkit::CollectionManagement
