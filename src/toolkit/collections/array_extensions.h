// Index lookups and appending on arrays (any contiguous range: std::vector, std::array, std::span).
#pragma once

#include <optional>
#include <ranges>
#include <vector>

namespace Orvo::CommonToolkit::CollectionManagement::ArrayExtensions {

// The index of the first element equal to `value`, or -1.
template <std::ranges::random_access_range Array, typename Value>
int IndexOf(const Array& array, const Value& value) {
    int index = 0;
    for (const auto& element : array) {
        if (element == value) return index;
        ++index;
    }
    return -1;
}

// True and the index when the value is present; false and -1 otherwise.
template <std::ranges::random_access_range Array, typename Value>
bool TryGetIndexOf(const Array& array, const Value& value, int& index) {
    index = IndexOf(array, value);
    return index >= 0;
}

// A new array: the elements followed by the values. The source is left as it is.
template <std::ranges::random_access_range Array, std::ranges::input_range Values>
std::vector<std::ranges::range_value_t<Array>> AddInline(const Array& array, const Values& values) {
    std::vector<std::ranges::range_value_t<Array>> result(std::ranges::begin(array), std::ranges::end(array));
    for (const auto& value : values) result.push_back(value);
    return result;
}

// None for an absent array.
template <std::ranges::random_access_range Array, std::ranges::input_range Values>
std::optional<std::vector<std::ranges::range_value_t<Array>>> AddInline(const Array* array, const Values& values) {
    if (!array) return std::nullopt;
    return AddInline(*array, values);
}

}  // namespace Orvo::CommonToolkit::CollectionManagement::ArrayExtensions
