// A stored question about a collection: does no item, any item, every item, or at least `Count` items
// match a predicate. The scene form CollectionQueryBehaviour puts its own predicate into the query.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/component.h"
#include "engine/errors.h"

namespace Orvo::CommonToolkit::CollectionManagement {

enum class CollectionQueryType { None = 0, Any = 1, All = 2, Count = 3 };

template <typename T>
class CollectionQuery {
public:
    using PredicateType = std::function<bool(const T&)>;
    using Check = std::function<bool(const CollectionQuery&, const PredicateType&, const std::vector<T>&, int)>;

    std::vector<T> Collection;
    CollectionQueryType QueryType = CollectionQueryType::All;
    int Count = 0;
    PredicateType Predicate;
    std::map<CollectionQueryType, Check> queries{
        {CollectionQueryType::None, [](const CollectionQuery& query, const PredicateType& predicate,
                                       const std::vector<T>& items, int) { return query.CheckForNone(predicate, &items); }},
        {CollectionQueryType::Any, [](const CollectionQuery& query, const PredicateType& predicate,
                                      const std::vector<T>& items, int) { return query.CheckForAny(predicate, &items); }},
        {CollectionQueryType::All, [](const CollectionQuery& query, const PredicateType& predicate,
                                      const std::vector<T>& items, int) { return query.CheckForAll(predicate, &items); }},
        {CollectionQueryType::Count,
         [](const CollectionQuery& query, const PredicateType& predicate, const std::vector<T>& items, int count) {
             return query.CheckForCount(count, predicate, &items);
         }},
    };

    // The stored type with the stored predicate, collection and count.
    bool Query() const { return Query(QueryType, Count, Predicate, &Collection); }

    // The check of `type`; an empty predicate means `Predicate`, a null collection means `Collection`.
    // Throws Engine::NotImplementedError for a type without a check, std::invalid_argument when there is
    // no predicate at all.
    bool Query(CollectionQueryType type, int count, const PredicateType& predicate,
               const std::vector<T>* collection = nullptr) const {
        const auto found = queries.find(type);
        if (found == queries.end()) throw Engine::NotImplementedError::For(type);
        return found->second(*this, Resolve(predicate), collection ? *collection : Collection, count);
    }
    bool Query(CollectionQueryType type, const PredicateType& predicate, const std::vector<T>* collection,
               int count) const {
        return Query(type, count, predicate, collection);
    }

    bool CheckForNone(const PredicateType& predicate, const std::vector<T>* collection = nullptr) const {
        return !CheckForAny(predicate, collection);
    }
    bool CheckForAny(const PredicateType& predicate, const std::vector<T>* collection = nullptr) const {
        const PredicateType& test = Resolve(predicate);
        for (const T& item : Items(collection)) {
            if (test(item)) return true;
        }
        return false;
    }
    bool CheckForAll(const PredicateType& predicate, const std::vector<T>* collection = nullptr) const {
        const PredicateType& test = Resolve(predicate);
        for (const T& item : Items(collection)) {
            if (!test(item)) return false;
        }
        return true;
    }
    // At least `count` items match.
    bool CheckForCount(int count, const PredicateType& predicate, const std::vector<T>* collection = nullptr) const {
        const PredicateType& test = Resolve(predicate);
        int matches = 0;
        for (const T& item : Items(collection)) {
            if (matches >= count) break;
            if (test(item)) ++matches;
        }
        return matches >= count;
    }

private:
    const PredicateType& Resolve(const PredicateType& predicate) const {
        if (predicate) return predicate;
        if (Predicate) return Predicate;
        throw std::invalid_argument("A collection query needs a predicate");
    }
    const std::vector<T>& Items(const std::vector<T>* collection) const { return collection ? *collection : Collection; }
};

// A scene component whose query asks its own QueryPredicate.
template <typename T>
class CollectionQueryBehaviour : public Engine::Component {
public:
    CollectionQuery<T> query;

    void OnCreate() override {
        query.Predicate = [this](const T& item) { return QueryPredicate(item); };
    }

protected:
    virtual bool QueryPredicate(const T& item) = 0;
};

}  // namespace Orvo::CommonToolkit::CollectionManagement
