// Text helpers of the toolkit: character tests, rich-text tags, cutting and trimming, and flat lists kept
// in one string ("a, b, c"). Texts are UTF-8; "character" means a Unicode code point, so no helper cuts a
// multi-byte character in half. The random helpers share one generator and belong to the main thread.
#pragma once

#include <map>
#include <optional>
#include <ranges>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "toolkit/collections/id_key_pair.h"

namespace Orvo::CommonToolkit::StringManipulation::StringExtensions {

inline constexpr std::string_view Empty = "";
inline constexpr std::string_view Newline = "\n";
inline constexpr std::string_view ForwardSlash = "/";
inline constexpr std::string_view BackSlash = "\\";
inline constexpr std::string_view MatchEverything = "*";
inline constexpr std::string_view None = "None";
inline constexpr std::string_view AlphaNumericChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::string_view RichTextBoldTag = "b";
inline constexpr std::string_view RichTextItalicTag = "i";
inline constexpr std::string_view RichTextSizeTag = "size";
inline constexpr std::string_view RichTextColorTag = "color";
inline constexpr std::string_view RichTextMaterialTag = "material";

// ---- Character tests --------------------------------------------------------------------------------

bool Contains(std::string_view source, char32_t character);
// Any character of the Unicode decimal-digit category (not only 0-9).
bool ContainsDigits(std::string_view source);
// Any character of a Unicode symbol category (math, currency, modifier, other) or one of "$#!%&*()_-=".
bool ContainsSymbols(std::string_view source);

// ---- Rich-text tags ---------------------------------------------------------------------------------

// "<tag=value>source</tag>", or "<tag>source</tag>" for an empty value.
std::string WrapInTag(std::string_view source, std::string_view tag, std::string_view value = Empty);
std::string Bold(std::string_view source);
std::string Italic(std::string_view source);
std::string SetSize(std::string_view source, int pixels);
std::string SetMaterial(std::string_view source, int index);
// The colour as "#RRGGBBAA" (channels 0..1, clamped, rounded to bytes, upper-case hex).
std::string SetColor(std::string_view source, const glm::vec4& color);
std::string ToHexRGBA(const glm::vec4& color);

// ---- Cutting and trimming -----------------------------------------------------------------------------

// The first `length` characters; the whole text when it is shorter, "" for a length of 0 or less.
std::string SubstringFromStart(std::string_view source, int length);
// Splits at every `delimiter`. With two parts or more: `remaining` = the first part and the result is the
// second (parts after it are dropped). Otherwise `remaining` = the source and the result is none.
std::optional<std::string> SubstringFromChar(std::string_view source, char32_t delimiter, std::string& remaining);
// The text after the first occurrence of `delimiter`, or "" when it does not occur.
std::string SubstringAfter(std::string_view source, std::string_view delimiter);
std::string InsertFromStart(std::string_view source, std::string_view value);
// Remove one leading (trailing) occurrence of `value` when present.
std::string TrimStart(std::string_view source, std::string_view value);
std::string TrimEnd(std::string_view source, std::string_view value);
// Splits at any character of `delimiters`; empty parts are kept.
std::vector<std::string> Split(std::string_view source, std::string_view delimiters);

// ---- Flat lists in a string ---------------------------------------------------------------------------

// The text of one list item: strings as they are, anything else through its stream output.
template <typename Item>
std::string ToItemText(const Item& item) {
    if constexpr (std::is_convertible_v<const Item&, std::string_view>) {
        return std::string(std::string_view(item));
    } else {
        std::ostringstream stream;
        stream << item;
        return stream.str();
    }
}

// start + the items joined by separator + end; an empty list gives `start` alone (no `end`).
template <std::ranges::input_range List>
std::string ToListString(const List& list, std::string_view separator, std::string_view start = Empty,
                         std::string_view end = Empty) {
    std::string text(start);
    bool first = true;
    for (const auto& item : list) {
        if (!first) text += separator;
        text += ToItemText(item);
        first = false;
    }
    if (!first) text += end;
    return text;
}

// An absent list gives `start` alone.
template <std::ranges::input_range List>
std::string ToListString(const List* list, std::string_view separator, std::string_view start = Empty,
                         std::string_view end = Empty) {
    return list ? ToListString(*list, separator, start, end) : std::string(start);
}

template <std::ranges::input_range List>
std::string ToCompactListString(const List& list, std::string_view separator) {
    return ToListString(list, separator);
}

template <std::ranges::input_range List, typename Selector>
std::string SelectStringList(const List& list, Selector selector, std::string_view separator,
                             std::string_view start = Empty, std::string_view end = Empty) {
    std::vector<std::string> texts;
    for (const auto& item : list) texts.push_back(ToItemText(selector(item)));
    return ToListString(texts, separator, start, end);
}

// None for an absent list.
template <std::ranges::input_range List, typename Selector>
std::optional<std::string> SelectStringList(const List* list, Selector selector, std::string_view separator,
                                            std::string_view start = Empty, std::string_view end = Empty) {
    if (!list) return std::nullopt;
    return SelectStringList(*list, std::move(selector), separator, start, end);
}

template <std::ranges::input_range List, typename Selector>
std::string SelectCompactStringList(const List& list, Selector selector, std::string_view separator) {
    return SelectStringList(list, std::move(selector), separator);
}

template <std::ranges::input_range List, typename Selector>
std::optional<std::string> SelectCompactStringList(const List* list, Selector selector, std::string_view separator) {
    return SelectStringList(list, std::move(selector), separator);
}

// source + separator + value; when `exclusive`, a source that already holds `value` anywhere (as a plain
// substring, so "apple" holds "app") stays unchanged.
std::string AppendToList(std::string_view source, std::string_view value, bool exclusive, std::string_view separator);
std::string AppendToSet(std::string_view source, std::string_view value, std::string_view separator);

// source + ToListString(list, separator, "\n", "\n"): the list on lines of its own below the source.
template <std::ranges::input_range List>
std::string AppendList(std::string_view source, const List& list, std::string_view separator) {
    return std::string(source) + ToListString(list, separator, Newline, Newline);
}

// Splits at `separator` (the whole text), removes the first item equal to `value` and joins the rest
// with ToListString.
std::string RemoveFromList(std::string_view source, std::string_view value, std::string_view separator,
                           std::string_view start = Empty, std::string_view end = Empty);
std::string RemoveFromCompactList(std::string_view source, std::string_view value, std::string_view separator);

// Splits each key "id<delimiter>key" at the first delimiter into an IdKeyPair (id before, key after; a key
// without the delimiter is all id and has an empty key) mapped to the same value. Keys that give the same
// pair ("a." and "a") keep the value that comes last in the source's order.
template <typename Value, typename Compare>
std::map<CollectionManagement::IdKeyPair<std::string>, Value> ToIdKeyPairDictionary(
    const std::map<std::string, Value, Compare>& source, std::string_view keyDelimiter) {
    std::map<CollectionManagement::IdKeyPair<std::string>, Value> result;
    for (const auto& [key, value] : source) {
        const auto found = keyDelimiter.empty() ? std::string::npos : key.find(keyDelimiter);
        CollectionManagement::IdKeyPair<std::string> pair =
            found == std::string::npos
                ? CollectionManagement::IdKeyPair<std::string>(key, std::string())
                : CollectionManagement::IdKeyPair<std::string>(key.substr(0, found), key.substr(found + keyDelimiter.size()));
        result.insert_or_assign(std::move(pair), value);
    }
    return result;
}

// ---- Random texts (main thread only) ------------------------------------------------------------------

// `length` characters drawn uniformly from AlphaNumericChars; "" for a length of 0 or less.
std::string RandomHash(int length);
// prefix + RandomHash(user) + "@" + RandomHash(name) + "." + RandomHash(domain).
std::string RandomEmail(std::string_view prefix, int user, int name, int domain);
// Restarts the shared generator from a seed, for repeatable runs.
void SeedRandom(unsigned seed);

}  // namespace Orvo::CommonToolkit::StringManipulation::StringExtensions
