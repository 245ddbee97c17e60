// Code points are walked with ICU's UTF-8 macros; ICU also answers the category questions. A malformed
// UTF-8 sequence reads as one value outside Unicode, which is no digit, no symbol and no delimiter.
#include "toolkit/collections/string_extensions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace Orvo::CommonToolkit::StringManipulation::StringExtensions {
namespace {

// Cuts, tests and builds UTF-8 text. Helpers that count or match single characters go through
// ForEachCodePoint, which hands out byte offsets on character boundaries, so substr can use them
// directly. Helpers that look for a whole text use a plain byte search, which in valid UTF-8
// cannot match in the middle of a character. The list helpers treat one string as a joined list:
// they split it, change it and join it again with ToListString. The random helpers all draw from
// the one generator that SeedRandom restarts.
constexpr std::string_view ExtraSymbols = "$#!%&*()_-=";
// One above the last Unicode code point, 0x10FFFF, so it equals no real character.
constexpr char32_t Malformed = 0x110000;

// Calls visit(codePoint, byteOffset, byteLength) for each character until it returns false.
template <typename Visit>
void ForEachCodePoint(std::string_view text, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        // U8_NEXT moves offset past the character, so its start has to be kept first. For a
        // leading "é" (two bytes) start is 0, offset becomes 2, and visit gets offset 0 and length
        // 2. Malformed input gives a negative codePoint but still advances, so the loop ends.
        const std::int32_t start = offset;
        UChar32 codePoint = 0;
        U8_NEXT(bytes, offset, length, codePoint);
        if (!visit(codePoint < 0 ? Malformed : static_cast<char32_t>(codePoint), static_cast<std::size_t>(start),
                   static_cast<std::size_t>(offset - start))) {
            return;
        }
    }
}

template <typename Predicate>
bool AnyCodePoint(std::string_view text, Predicate&& predicate) {
    bool found = false;
    ForEachCodePoint(text, [&](char32_t codePoint, std::size_t, std::size_t) {
        found = predicate(codePoint);
        // Returning false stops the walk at the first match. An empty text is never visited and
        // gives false.
        return !found;
    });
    return found;
}

bool IsSymbolCategory(char32_t codePoint) {
    switch (u_charType(static_cast<UChar32>(codePoint))) {
        case U_MATH_SYMBOL:
        case U_CURRENCY_SYMBOL:
        case U_MODIFIER_SYMBOL:
        case U_OTHER_SYMBOL: return true;
        default: return false;
    }
}

std::vector<std::string> SplitAtText(std::string_view source, std::string_view separator) {
    std::vector<std::string> parts;
    // An empty separator would be found at begin every time without moving it, so the loop below
    // would never end; the whole text becomes the single item instead.
    if (separator.empty()) {
        parts.emplace_back(source);
        return parts;
    }
    std::size_t begin = 0;
    while (true) {
        const std::size_t found = source.find(separator, begin);
        if (found == std::string_view::npos) break;
        parts.emplace_back(source.substr(begin, found - begin));
        begin = found + separator.size();
    }
    // The rest after the last separator is added even when empty: "a," split at "," gives "a" and
    // "", and an empty source gives one empty item.
    parts.emplace_back(source.substr(begin));
    return parts;
}

std::mt19937& SharedGenerator() {
    // Created and seeded from the system's random device on the first call, then kept for the rest
    // of the run.
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

bool Contains(std::string_view source, char32_t character) {
    return AnyCodePoint(source, [character](char32_t codePoint) { return codePoint == character; });
}

bool ContainsDigits(std::string_view source) {
    return AnyCodePoint(source, [](char32_t codePoint) { return u_isdigit(static_cast<UChar32>(codePoint)) != 0; });
}

bool ContainsSymbols(std::string_view source) {
    return AnyCodePoint(source, [](char32_t codePoint) {
        // ExtraSymbols adds characters such as % & ( that Unicode files under punctuation. The
        // 0x80 test must precede the narrowing to char: U+0124 would otherwise be cut to 0x24 and
        // pass for "$".
        return IsSymbolCategory(codePoint) ||
               (codePoint < 0x80 && ExtraSymbols.find(static_cast<char>(codePoint)) != std::string_view::npos);
    });
}

std::string WrapInTag(std::string_view source, std::string_view tag, std::string_view value) {
    std::string text;
    // The 6 covers the fixed characters: "<", "=", ">", "</" and ">".
    text.reserve(source.size() + 2 * tag.size() + value.size() + 6);
    text.append("<").append(tag);
    if (!value.empty()) text.append("=").append(value);
    text.append(">").append(source).append("</").append(tag).append(">");
    return text;
}

std::string Bold(std::string_view source) { return WrapInTag(source, RichTextBoldTag); }
std::string Italic(std::string_view source) { return WrapInTag(source, RichTextItalicTag); }
std::string SetSize(std::string_view source, int pixels) { return WrapInTag(source, RichTextSizeTag, std::to_string(pixels)); }
std::string SetMaterial(std::string_view source, int index) {
    return WrapInTag(source, RichTextMaterialTag, std::to_string(index));
}
std::string SetColor(std::string_view source, const glm::vec4& color) {
    return WrapInTag(source, RichTextColorTag, "#" + ToHexRGBA(color));
}

std::string ToHexRGBA(const glm::vec4& color) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    for (int channel = 0; channel < 4; ++channel) {
        // NaN needs its own case because std::clamp passes it through, and std::lround has no
        // defined result for it.
        const float value = std::isnan(color[channel]) ? 0.0f : std::clamp(color[channel], 0.0f, 1.0f);
        // A channel of 0.5 gives 127.5, rounded to 128 or 0x80; the high four bits then pick "8"
        // and the low four "0".
        const auto byte = static_cast<unsigned>(std::lround(value * 255.0f));
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::string SubstringFromStart(std::string_view source, int length) {
    if (length <= 0) return std::string();
    std::size_t end = source.size();
    int counted = 0;
    ForEachCodePoint(source, [&](char32_t, std::size_t offset, std::size_t) {
        // Tested before counting, so end becomes the offset of the first character that is too
        // many. For "añb" and length 2 the offsets are 0, 1 and 3; at "b" counted is 2, end
        // becomes 3 and the result is "añ". A shorter text never gets here and keeps end at its
        // full size.
        if (counted == length) {
            end = offset;
            return false;
        }
        ++counted;
        return true;
    });
    return std::string(source.substr(0, end));
}

std::optional<std::string> SubstringFromChar(std::string_view source, char32_t delimiter, std::string& remaining) {
    // Only the first two parts matter, so the walk stops at the second delimiter.
    std::vector<std::size_t> cuts;     // byte offsets of the delimiters found
    std::vector<std::size_t> lengths;  // their lengths in bytes
    ForEachCodePoint(source, [&](char32_t codePoint, std::size_t offset, std::size_t length) {
        if (codePoint == delimiter) {
            cuts.push_back(offset);
            lengths.push_back(length);
        }
        return cuts.size() < 2;
    });
    if (cuts.empty()) {
        remaining = std::string(source);
        return std::nullopt;
    }
    remaining = std::string(source.substr(0, cuts[0]));
    const std::size_t secondStart = cuts[0] + lengths[0];
    // With only one delimiter the second part runs to the end. "a.b.c" cut at "." has cuts 1 and
    // 3, so remaining is "a" and the result is bytes 2 to 3, "b". For "a." the result is an empty
    // string, which differs from none.
    const std::size_t secondEnd = cuts.size() > 1 ? cuts[1] : source.size();
    return std::string(source.substr(secondStart, secondEnd - secondStart));
}

std::string SubstringAfter(std::string_view source, std::string_view delimiter) {
    const std::size_t found = source.find(delimiter);
    if (found == std::string_view::npos) return std::string();
    // An empty delimiter is found at 0, so the whole source comes back.
    return std::string(source.substr(found + delimiter.size()));
}

std::string InsertFromStart(std::string_view source, std::string_view value) {
    return std::string(value) + std::string(source);
}

std::string TrimStart(std::string_view source, std::string_view value) {
    if (!value.empty() && source.starts_with(value)) source.remove_prefix(value.size());
    return std::string(source);
}

std::string TrimEnd(std::string_view source, std::string_view value) {
    if (!value.empty() && source.ends_with(value)) source.remove_suffix(value.size());
    return std::string(source);
}

std::vector<std::string> Split(std::string_view source, std::string_view delimiters) {
    // Decoded up front so that a multi-byte delimiter is matched as one character and not byte by
    // byte.
    std::vector<char32_t> delimiterPoints;
    ForEachCodePoint(delimiters, [&](char32_t codePoint, std::size_t, std::size_t) {
        delimiterPoints.push_back(codePoint);
        return true;
    });
    std::vector<std::string> parts;
    std::size_t begin = 0;
    ForEachCodePoint(source, [&](char32_t codePoint, std::size_t offset, std::size_t length) {
        if (std::find(delimiterPoints.begin(), delimiterPoints.end(), codePoint) != delimiterPoints.end()) {
            parts.emplace_back(source.substr(begin, offset - begin));
            // Continues after the delimiter's full byte length. "a,b;" with ",;" gives "a", "b"
            // and "".
            begin = offset + length;
        }
        return true;
    });
    parts.emplace_back(source.substr(begin));
    return parts;
}

std::string AppendToList(std::string_view source, std::string_view value, bool exclusive, std::string_view separator) {
    // An empty value is found in any source, so an exclusive append of one changes nothing.
    if (exclusive && source.find(value) != std::string_view::npos) return std::string(source);
    std::string text(source);
    text.append(separator).append(value);
    return text;
}

std::string AppendToSet(std::string_view source, std::string_view value, std::string_view separator) {
    return AppendToList(source, value, true, separator);
}

std::string RemoveFromList(std::string_view source, std::string_view value, std::string_view separator,
                           std::string_view start, std::string_view end) {
    std::vector<std::string> items = SplitAtText(source, separator);
    const auto found = std::find(items.begin(), items.end(), value);
    // Items are compared whole, so "app" does not remove "apple", and later duplicates stay:
    // "a,b,a" without "a" becomes "b,a". Removing the only item leaves just start.
    if (found != items.end()) items.erase(found);
    return ToListString(items, separator, start, end);
}

std::string RemoveFromCompactList(std::string_view source, std::string_view value, std::string_view separator) {
    return RemoveFromList(source, value, separator);
}

std::string RandomHash(int length) {
    if (length <= 0) return std::string();
    // Both bounds are inclusive, hence size() - 1 for the last valid index.
    std::uniform_int_distribution<std::size_t> pick(0, AlphaNumericChars.size() - 1);
    std::string text(static_cast<std::size_t>(length), ' ');
    for (char& character : text) character = AlphaNumericChars[pick(SharedGenerator())];
    return text;
}

std::string RandomEmail(std::string_view prefix, int user, int name, int domain) {
    std::string text(prefix);
    // The three numbers are lengths, not values. The calls run in this order, which matters for
    // repeatable results after SeedRandom because each one advances the generator.
    text.append(RandomHash(user)).append("@").append(RandomHash(name)).append(".").append(RandomHash(domain));
    return text;
}

// The same seed followed by the same calls gives the same texts. This holds within one standard
// library, since how std::uniform_int_distribution maps the generator's numbers is left to the
// implementation.
void SeedRandom(unsigned seed) { SharedGenerator().seed(seed); }

}  // namespace Orvo::CommonToolkit::StringManipulation::StringExtensions
