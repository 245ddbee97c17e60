// A key tagged with a string id, for lookups that name both ("Player1.Score"). Ordered and hashable so it
// can key a map or an unordered map.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "toolkit/memory/identifiable.h"

namespace Orvo::CommonToolkit::CollectionManagement {

// Joins a string id and a key into one value whose equality, ordering and std::hash all read the
// same two fields, so equal pairs hash alike, as unordered containers require.
template <typename KeyType>
class IdKeyPair final : public MemoryManagement::IIdentifiable {
public:
    IdKeyPair() = default;
    IdKeyPair(std::string id, KeyType key) : id_(std::move(id)), key_(std::move(key)) {}

    std::string Id() const override { return id_; }
    void SetId(std::string id) override { id_ = std::move(id); }
    const KeyType& Key() const { return key_; }

    friend bool operator==(const IdKeyPair& left, const IdKeyPair& right) {
        return left.id_ == right.id_ && left.key_ == right.key_;
    }
    friend auto operator<=>(const IdKeyPair& left, const IdKeyPair& right) {
        // The id decides first: ("a", "z") sorts before ("b", "a"). Both returns must deduce to
        // one type, so the key's own <=> has to give std::strong_ordering, as std::string's does.
        if (const auto order = left.id_ <=> right.id_; order != 0) return order;
        return left.key_ <=> right.key_;
    }

private:
    std::string id_;
    KeyType key_{};
};

}  // namespace Orvo::CommonToolkit::CollectionManagement

template <typename KeyType>
struct std::hash<Orvo::CommonToolkit::CollectionManagement::IdKeyPair<KeyType>> {
    std::size_t operator()(const Orvo::CommonToolkit::CollectionManagement::IdKeyPair<KeyType>& pair) const {
        const std::size_t id = std::hash<std::string>{}(pair.Id());
        // Shifting the id's hash into the sum makes the roles of id and key count, not just their
        // two hashes.
        return id ^ (std::hash<KeyType>{}(pair.Key()) + 0x9e3779b97f4a7c15ULL + (id << 6) + (id >> 2));
    }
};
