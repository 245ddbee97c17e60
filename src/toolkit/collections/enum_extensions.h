// Enumeration helpers. C++ cannot list an enumeration's values by itself, so an enumeration that wants
// Count and ForEach declares its values beside it, in its own namespace, for lookup by argument:
//
//   enum class Section { Intro, Moves, Outro };
//   constexpr std::array<Section, 3> EnumerationValues(Section) { return {Section::Intro, Section::Moves, Section::Outro}; }
//
// The values are listed in value order, as ForEach walks them.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <type_traits>

namespace Orvo::CommonToolkit::CollectionManagement::EnumExtensions {

template <typename T>
concept ListedEnumeration = std::is_enum_v<T> && requires { EnumerationValues(T{}); };

template <typename T>
constexpr int ToInt(T value) {
    static_assert(std::is_enum_v<T>, "T must be an enumerated type");
    return static_cast<int>(value);
}

template <typename T>
constexpr T ToEnum(int value) {
    static_assert(std::is_enum_v<T>, "T must be an enumerated type");
    return static_cast<T>(value);
}

// The number of values the enumeration lists.
template <typename T>
constexpr int Count() {
    static_assert(std::is_enum_v<T>, "T must be an enumerated type");
    static_assert(ListedEnumeration<T>, "the enumeration must declare its EnumerationValues");
    return static_cast<int>(EnumerationValues(T{}).size());
}

// Any bit in common.
template <typename T>
constexpr bool Includes(T mask, T value) {
    return (ToInt(mask) & ToInt(value)) != 0;
}

// Bit number `index` of the mask is set (numbers taken modulo 32).
template <typename T>
constexpr bool IncludesBit(T mask, int index) {
    return (static_cast<unsigned>(ToInt(mask)) >> (index & 31) & 1u) != 0;
}

// A mask with bit number ToInt(flag) set for each flag.
template <typename T>
constexpr int CreateMaskFromFlags(std::initializer_list<T> flags) {
    unsigned mask = 0;
    for (const T flag : flags) mask |= 1u << (ToInt(flag) & 31);
    return static_cast<int>(mask);
}

template <typename T, typename Range>
constexpr int CreateMaskFromFlags(const Range& flags) {
    unsigned mask = 0;
    for (const T flag : flags) mask |= 1u << (ToInt(flag) & 31);
    return static_cast<int>(mask);
}

template <typename T, typename Action>
void ForEach(Action&& action) {
    static_assert(ListedEnumeration<T>, "the enumeration must declare its EnumerationValues");
    for (const T value : EnumerationValues(T{})) action(value);
}

}  // namespace Orvo::CommonToolkit::CollectionManagement::EnumExtensions
