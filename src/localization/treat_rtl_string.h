// Turns the Latin parts of a mixed right-to-left string around, for a renderer that lays every
// character out from right to left: Latin runs (with the punctuation between their words) and
// parenthesised groups are reversed, tags ("<b>") are copied as they are. Our own text layout does
// real bidirectional ordering, so no game text goes through this; it serves texts handed to renderers
// that do not (and is kept to the same rules for them).
//
// Classes by UTF-16 code unit: Latin = ASCII letters; right to left = above 1024; punctuation = not a
// Latin letter and (up to 190, or 1548 to 1567), or 1632 to 1644 (Arabic-Indic digits). Groups are
// reversed by code point, so a surrogate pair stays whole.
#pragma once

#include <string>
#include <string_view>

namespace Kinetra {

class TreatRTLString {
public:
    // Steps one run's scan may take before the input is taken for a runaway.
    static constexpr long MaxStepsPerRun = 1'000'000;

    static bool IsLatin(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
    static bool IsRTL(char16_t c) { return c > 1024; }
    static bool IsPunctuation(char16_t c) { return (!IsLatin(c) && (c <= 190 || (c >= 1548 && c <= 1567))) || (c >= 1632 && c <= 1644); }

    // Throws std::runtime_error("Infinite loop detected in FlipLatin for this input:\r\n" + input)
    // past the step limit.
    static std::u16string FlipLatin(std::u16string_view input);
    // The same on UTF-8 text (converted to UTF-16 and back; invalid bytes become U+FFFD).
    static std::string FlipLatin(std::string_view utf8);
};

}  // namespace Kinetra
