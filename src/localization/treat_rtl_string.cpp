/*
 * Rewrites a string with its Latin runs reversed, while closed tags in angle brackets are copied
 * whole and other characters mostly keep their place. The UTF-8 overload converts to UTF-16, calls
 * the main FlipLatin and converts back. That one scans from left to right, and each branch appends
 * what it consumed before moving i past it. Reversal goes through AppendReversed, which keeps
 * surrogate pairs intact.
 */
#include "localization/treat_rtl_string.h"

#include <stdexcept>

namespace Kinetra {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Appends input[first, last) reversed code point by code point.
void AppendReversed(std::u16string& out, std::u16string_view input, std::size_t first, std::size_t last) {
    std::size_t end = last;
    while (end > first) {
        std::size_t start = end - 1;
        // A low surrogate takes its high partner along, so the pair is copied in its own order;
        // swapped halves would not be valid UTF-16. The test against first keeps the step inside
        // the range.
        if (IsLowSurrogate(input[start]) && start > first && IsHighSurrogate(input[start - 1])) --start;
        out.append(input.substr(start, end - start));
        end = start;
    }
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // A byte that can't start a sequence matches none of the cases below and keeps this
        // replacement character with length 1.
        char32_t point = 0xFFFD;
        std::size_t length = 1;
        if (byte < 0x80) point = byte;
        else if ((byte >> 5) == 0x6) length = 2, point = byte & 0x1F;
        else if ((byte >> 4) == 0xE) length = 3, point = byte & 0x0F;
        else if ((byte >> 3) == 0x1E) length = 4, point = byte & 0x07;
        // The lead byte has left its payload bits in point, and each following byte adds six. For
        // D9 A3 that is 0x19, then 0x19 << 6 | 0x23 = 0x0663.
        if (length > 1) {
            bool valid = i + length <= utf8.size();
            for (std::size_t k = 1; valid && k < length; ++k) {
                const auto next = static_cast<unsigned char>(utf8[i + k]);
                valid = (next & 0xC0) == 0x80;
                point = (point << 6) | (next & 0x3F);
            }
            // A broken or cut-off sequence gives one replacement character and advances a single
            // byte, so the bytes after it are judged afresh.
            if (!valid) point = 0xFFFD, length = 1;
        }
        // Points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which splits
        // into D83D and DE00.
        if (point >= 0x10000 && point <= 0x10FFFF) {
            point -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            // Four bytes can spell values above 0x10FFFF, which UTF-16 cannot hold.
            out.push_back(point > 0x10FFFF ? u'\xFFFD' : static_cast<char16_t>(point));
        }
        i += length;
    }
    return out;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t point = text[i];
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // The reverse of the split in ToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            // Half a pair on its own has no valid UTF-8 form.
            point = 0xFFFD;
        }
        if (point < 0x80) {
            out.push_back(static_cast<char>(point));
        } else if (point < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (point >> 6)));
            out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else if (point < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (point >> 12)));
            out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (point >> 18)));
            out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }
    return out;
}

[[noreturn]] void RunawayInput(std::u16string_view input) {
    throw std::runtime_error("Infinite loop detected in FlipLatin for this input:\r\n" + ToUtf8(input));
}

}  // namespace

std::u16string TreatRTLString::FlipLatin(std::u16string_view input) {
    const std::size_t n = input.size();
    std::u16string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        const char16_t c = input[i];
        if (c == u'<') {
            // Copying the tag whole keeps the letters of its name from being reversed. A "<" that
            // is never closed falls through and is handled like other characters.
            if (const std::size_t close = input.find(u'>', i + 1); close != std::u16string_view::npos) {
                out.append(input.substr(i, close + 1 - i));
                i = close + 1;
                continue;
            }
        }
        if (c == u'(' && i + 1 < n && !IsRTL(input[i + 1])) {
            // The group is reversed with its brackets, so "(abc)" becomes ")cba(". Without a
            // closing bracket it reaches to the end of the input.
            const std::size_t close = input.find(u')', i);
            const std::size_t last = close == std::u16string_view::npos ? n : close + 1;
            AppendReversed(out, input, i, last);
            i = last;
            continue;
        }
        if (!IsLatin(c)) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t end = i;
        // Counts the steps of both loops for this run and starts again with the next. Going past
        // the limit throws, so a single very long run ends in the exception too.
        long steps = 0;
        while (end < n) {
            if (++steps > MaxStepsPerRun) RunawayInput(input);
            const char16_t at = input[end];
            if (IsLatin(at)) {
                ++end;
                continue;
            }
            if (at == u'<' || !IsPunctuation(at)) break;
            // Punctuation joins the run only when a Latin letter follows the whole sequence ("a-b", "a, b").
            std::size_t after = end;
            while (after < n && input[after] != u'<' && IsPunctuation(input[after])) {
                if (++steps > MaxStepsPerRun) RunawayInput(input);
                ++after;
            }
            if (after < n && IsLatin(input[after])) {
                // In "a, b" end jumps over the comma and the space to "b", and the whole run comes
                // out as "b ,a". Punctuation with no Latin letter after it stays outside the run.
                end = after;
                continue;
            }
            break;
        }
        AppendReversed(out, input, i, end);
        if (end >= n) break;
        // The "<" is left for the outer loop, which checks whether it opens a tag. Another
        // character that ended the run is copied here and passed over.
        if (input[end] == u'<') {
            i = end;
            continue;
        }
        out.push_back(input[end]);
        i = end + 1;
    }
    return out;
}

// The temporary UTF-16 string lives until the end of the full expression, so the view stays valid
// throughout the call.
std::string TreatRTLString::FlipLatin(std::string_view utf8) { return ToUtf8(FlipLatin(std::u16string_view(ToUtf16(utf8)))); }

}  // namespace Kinetra
