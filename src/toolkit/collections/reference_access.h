// How the sequence helpers read the elements they are given. An element is a reference that may be
// absent (a pointer, an Engine::Live, a std::optional, a smart pointer) or a value that is simply there.
// A reference object (a source, provider or component reference) yields its value through Get(); a
// value that is itself pointer-like counts as yielded only when it is set.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace Orvo::CommonToolkit::CollectionManagement::ReferenceAccess {

template <typename T>
concept PointerLike = requires(const T& element) {
    static_cast<bool>(element);
    *element;
};

// Has a Get(); a reference whose Get() caches what it finds (a component reference) needs a mutable
// element, and calling it on a const one fails to compile rather than passing the reference on as a value.
template <typename T>
concept Gettable = requires(std::remove_cvref_t<T>& reference) { reference.Get(); };

// The element's target, or null when it is absent.
template <typename Element>
auto* Target(Element& element) {
    if constexpr (PointerLike<std::remove_cvref_t<Element>>) {
        using TargetType = std::remove_reference_t<decltype(*element)>;
        return static_cast<bool>(element) ? std::addressof(*element) : static_cast<TargetType*>(nullptr);
    } else {
        return std::addressof(element);
    }
}

// False for a pointer-like value that is not set; any other value is there.
template <typename Value>
bool IsPresent(const Value& value) {
    if constexpr (PointerLike<Value>) return static_cast<bool>(value);
    else return true;
}

// Calls `use(value)` with the value a reference element yields, when the element exists and yields one.
template <typename Element, typename Use>
void WithYieldedValue(Element& element, Use&& use) {
    auto* reference = Target(element);
    if (!reference) return;
    if constexpr (Gettable<decltype(*reference)>) {
        decltype(auto) value = reference->Get();
        if (IsPresent(value)) use(value);
    } else {
        use(*reference);
    }
}

// What an element yields: its Get() result for a reference object, else its target.
template <typename Element>
decltype(auto) YieldOf(Element& element) {
    auto* reference = Target(element);
    if constexpr (Gettable<decltype(*reference)>) return reference->Get();
    else return *reference;
}

template <typename Element>
using YieldedType = std::remove_cvref_t<decltype(YieldOf(std::declval<Element&>()))>;

// The object an action element stands for: the element's target when it can be performed itself, else
// the value its reference yields (null when there is none).
template <typename Element>
auto* ActionTarget(Element& element) {
    auto* target = Target(element);
    using TargetType = std::remove_cvref_t<decltype(*target)>;
    if constexpr (requires(TargetType& action) { action.Perform(true); }) {
        return target;
    } else {
        using Yielded = decltype(target->Get());
        using Action = std::remove_reference_t<decltype(*std::declval<Yielded>())>;
        if (!target) return static_cast<Action*>(nullptr);
        Yielded value = target->Get();
        return static_cast<bool>(value) ? std::addressof(*value) : static_cast<Action*>(nullptr);
    }
}

}  // namespace Orvo::CommonToolkit::CollectionManagement::ReferenceAccess
