// A dictionary from keys to source references (a fixed value or a provider), kept as a list of entries in
// insertion order so a scene file lists its bindings in the order they are applied. Lookups scan the list:
// it is meant for the handful of entries a component sets up, not for large tables.
//
// JSON form: {"entries": [{"key": "Score", "source": 3}, ...]} or the bare array of entries.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <sstream>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "toolkit/memory/source_reference.h"

namespace Orvo::CommonToolkit::CollectionManagement {

template <typename Key, typename Value>
struct KeySourcePair {
    Key key{};
    MemoryManagement::SourceReference<Value> source;
};

// Two sources are equal when they hold the same fixed value and name the same provider (link, id and
// the provider found so far).
template <typename Value>
bool SameSource(const MemoryManagement::SourceReference<Value>& left, const MemoryManagement::SourceReference<Value>& right) {
    if (&left == &right) return true;
    if constexpr (std::equality_comparable<Value>) {
        return left.value == right.value && left.provider.id == right.provider.id &&
               left.provider.monoProvider == right.provider.monoProvider &&
               left.provider.interfaceProvider.Get() == right.provider.interfaceProvider.Get();
    } else {
        return false;
    }
}

// Walks a copy of the pairs taken when it was made, so the dictionary may change meanwhile.
template <typename Key, typename Value>
class KeySourceEnumerator {
public:
    explicit KeySourceEnumerator(std::vector<KeySourcePair<Key, Value>> snapshot) : pairs(std::move(snapshot)) {}

    bool MoveNext() {
        if (position < static_cast<int>(pairs.size())) ++position;
        return position < static_cast<int>(pairs.size());
    }
    // Valid after a MoveNext that returned true. Throws std::out_of_range otherwise.
    const KeySourcePair<Key, Value>& Current() const {
        if (position < 0 || position >= static_cast<int>(pairs.size())) {
            throw std::out_of_range("The enumerator is not on an entry");
        }
        return pairs[static_cast<std::size_t>(position)];
    }
    void Reset() { position = -1; }

    std::vector<KeySourcePair<Key, Value>> pairs;
    int position = -1;
};

template <typename Key, typename Value>
class KeySourceDictionary {
public:
    using Source = MemoryManagement::SourceReference<Value>;
    using Pair = KeySourcePair<Key, Value>;

    std::vector<Pair> entries;

    // Throws std::invalid_argument "Attempting to Add item for already present Key {0}" for a present key.
    void Add(const Key& key, Source source) {
        if (ContainsKey(key)) throw std::invalid_argument("Attempting to Add item for already present Key " + KeyText(key));
        entries.push_back(Pair{key, std::move(source)});
    }
    // Fails the same way only for an entry with an equal key and an equal source.
    void Add(Pair pair) {
        if (Contains(pair)) throw std::invalid_argument("Attempting to Add item for already present Key " + KeyText(pair.key));
        entries.push_back(std::move(pair));
    }

    bool ContainsKey(const Key& key) const { return FindKey(key) != nullptr; }
    bool Contains(const Pair& pair) const {
        for (const Pair& entry : entries) {
            if (entry.key == pair.key && SameSource(entry.source, pair.source)) return true;
        }
        return false;
    }

    // Removes every entry with the key; true when one was removed.
    bool Remove(const Key& key) {
        return std::erase_if(entries, [&](const Pair& entry) { return entry.key == key; }) > 0;
    }
    bool Remove(const Pair& pair) {
        return std::erase_if(entries, [&](const Pair& entry) {
                   return entry.key == pair.key && SameSource(entry.source, pair.source);
               }) > 0;
    }

    // The source of the first entry with the key. Throws std::out_of_range for a missing key.
    const Source& At(const Key& key) const {
        if (const Pair* entry = FindKey(key)) return entry->source;
        throw std::out_of_range("The given key '" + KeyText(key) + "' was not present in the dictionary");
    }
    const Source& operator[](const Key& key) const { return At(key); }
    // Replaces the source of the first entry with the key, or appends an entry. Never fails.
    void Set(const Key& key, Source source) {
        if (Pair* entry = FindKey(key)) entry->source = std::move(source);
        else entries.push_back(Pair{key, std::move(source)});
    }

    bool TryGetValue(const Key& key, Source& source) const {
        if (const Pair* entry = FindKey(key)) {
            source = entry->source;
            return true;
        }
        source = Source();
        return false;
    }

    std::vector<Key> Keys() const {
        std::vector<Key> keys;
        keys.reserve(entries.size());
        for (const Pair& entry : entries) keys.push_back(entry.key);
        return keys;
    }
    std::vector<Source> Values() const {
        std::vector<Source> values;
        values.reserve(entries.size());
        for (const Pair& entry : entries) values.push_back(entry.source);
        return values;
    }

    int Count() const { return static_cast<int>(entries.size()); }
    bool IsReadOnly() const { return false; }
    void Clear() { entries.clear(); }

    // Every pair, in insertion order, into `array` from `index` on. Throws std::out_of_range when they
    // do not fit.
    void CopyTo(std::span<Pair> array, std::size_t index) const {
        if (index > array.size() || array.size() - index < entries.size()) {
            throw std::out_of_range("The pairs do not fit into the array from the given index");
        }
        for (const Pair& entry : entries) array[index++] = entry;
    }

    KeySourceEnumerator<Key, Value> GetEnumerator() const { return KeySourceEnumerator<Key, Value>(entries); }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }

private:
    const Pair* FindKey(const Key& key) const {
        for (const Pair& entry : entries) {
            if (entry.key == key) return &entry;
        }
        return nullptr;
    }
    Pair* FindKey(const Key& key) { return const_cast<Pair*>(std::as_const(*this).FindKey(key)); }

    static std::string KeyText(const Key& key) {
        if constexpr (requires(std::ostream& stream) { stream << key; }) {
            std::ostringstream stream;
            stream << key;
            return stream.str();
        } else {
            return "(key)";
        }
    }
};

template <typename Key, typename Value>
void to_json(nlohmann::json& json, const KeySourcePair<Key, Value>& pair) {
    json = nlohmann::json{{"key", pair.key}, {"source", pair.source}};
}
template <typename Key, typename Value>
void from_json(const nlohmann::json& json, KeySourcePair<Key, Value>& pair) {
    json.at("key").get_to(pair.key);
    json.at("source").get_to(pair.source);
}

template <typename Key, typename Value>
void to_json(nlohmann::json& json, const KeySourceDictionary<Key, Value>& dictionary) {
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& entry : dictionary.entries) entries.push_back(entry);
    json = nlohmann::json{{"entries", std::move(entries)}};
}
// Reads the entries through Add, so a key listed twice fails with Add's message.
template <typename Key, typename Value>
void from_json(const nlohmann::json& json, KeySourceDictionary<Key, Value>& dictionary) {
    const nlohmann::json& entries = json.is_object() ? json.at("entries") : json;
    KeySourceDictionary<Key, Value> loaded;
    for (const auto& entry : entries) {
        auto pair = entry.template get<KeySourcePair<Key, Value>>();
        loaded.Add(pair.key, std::move(pair.source));
    }
    dictionary = std::move(loaded);
}

}  // namespace Orvo::CommonToolkit::CollectionManagement
