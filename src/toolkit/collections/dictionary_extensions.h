// Small helpers on map-like containers (std::map, std::unordered_map and the like).
#pragma once

#include <stdexcept>
#include <utility>

namespace Orvo::CommonToolkit::CollectionManagement::DictionaryExtensions {

// The value under `key`, or a value-initialised one when the key is absent.
template <typename Dictionary, typename Key>
typename Dictionary::mapped_type Find(const Dictionary& dictionary, const Key& key) {
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? typename Dictionary::mapped_type{} : found->second;
}

// Adds and returns the dictionary, for chained set-up. Throws std::invalid_argument for a key that is present.
template <typename Dictionary, typename Key, typename Value>
Dictionary& AddInline(Dictionary& dictionary, Key&& key, Value&& value) {
    if (!dictionary.try_emplace(std::forward<Key>(key), std::forward<Value>(value)).second) {
        throw std::invalid_argument("An item with the same key has already been added");
    }
    return dictionary;
}

}  // namespace Orvo::CommonToolkit::CollectionManagement::DictionaryExtensions
