/*
 * Damages a copy of a seed file's bytes with random edits and reports which edits were drawn.
 * Mutate picks from one of two lists, JSON or binary, and hands each pick to Apply, which edits
 * the same string in place, so a later edit works on what an earlier one left. The text edits do
 * not parse: they scan for colons, quotes and number starts, and their output need not be valid
 * JSON. Random choices go through Below and one shared generator, so adding, removing or
 * reordering a draw changes what a given seed number produces.
 */
#include "mutator.h"

#include <array>
#include <cctype>

namespace Kinetra::Fuzz {
namespace {

// A draw selects by position, so reordering either list changes the results for a given seed
// number. These four need no text structure and appear in the JSON list too.
constexpr std::array<Mutation, 4> BinaryMutations = {Mutation::Truncate, Mutation::FlipBytes, Mutation::RepeatSlice, Mutation::ZeroRun};
constexpr std::array<Mutation, 8> JsonMutations = {Mutation::Truncate,   Mutation::FlipBytes,  Mutation::DeepNesting, Mutation::HugeNumber,
                                                   Mutation::WrongType,  Mutation::LongString, Mutation::RepeatSlice, Mutation::ZeroRun};

// Positions of every byte that starts a token of this kind.
template <typename Predicate>
std::vector<std::size_t> Where(const std::string& bytes, Predicate predicate) {
    std::vector<std::size_t> found;
    for (std::size_t index = 0; index < bytes.size(); ++index)
        if (predicate(bytes, index)) found.push_back(index);
    return found;
}

// A digit or '-' counts only right after ':', ' ', '[' or ','. In "[12,-3]" that finds the '1' and
// the '-', but not the '2' or the '3'. Index 0 is treated as if a space came before it.
bool StartsNumber(const std::string& bytes, std::size_t index) {
    const char here = bytes[index];
    const char before = index > 0 ? bytes[index - 1] : ' ';
    return (std::isdigit(static_cast<unsigned char>(here)) || here == '-') && (before == ':' || before == ' ' || before == '[' || before == ',');
}

// Takes the longest run of number characters without checking its grammar, so "1-2e" would count
// as one number.
std::size_t NumberEnd(const std::string& bytes, std::size_t index) {
    while (index < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[index])) || bytes[index] == '.' || bytes[index] == '-' ||
                                    bytes[index] == 'e' || bytes[index] == 'E' || bytes[index] == '+'))
        ++index;
    return index;
}

// The end of a simple value (up to the next ',', '}' or ']' outside strings, or the end).
std::size_t ValueEnd(const std::string& bytes, std::size_t index) {
    // Counts brackets opened since the start, both kinds together. For "[1,2],3" from index 0 the
    // comma at 2 is passed at depth 1 and the one at 5 ends the value.
    int depth = 0;
    bool inString = false;
    for (; index < bytes.size(); ++index) {
        const char here = bytes[index];
        if (inString) {
            if (here == '\\') ++index;
            else if (here == '"') inString = false;
            continue;
        }
        if (here == '"') inString = true;
        else if (here == '[' || here == '{') ++depth;
        else if (here == ']' || here == '}') {
            // A closing bracket at depth 0 belongs to the container around the value: in {"a":1}
            // the value starting at 5 ends at the '}' at 6.
            if (depth == 0) return index;
            --depth;
        } else if (here == ',' && depth == 0) return index;
    }
    return index;
}

}  // namespace

const char* NameOf(Mutation mutation) {
    switch (mutation) {
    case Mutation::Truncate: return "truncate";
    case Mutation::FlipBytes: return "flip-bytes";
    case Mutation::DeepNesting: return "deep-nesting";
    case Mutation::HugeNumber: return "huge-number";
    case Mutation::WrongType: return "wrong-type";
    case Mutation::LongString: return "long-string";
    case Mutation::RepeatSlice: return "repeat-slice";
    case Mutation::ZeroRun: return "zero-run";
    }
    return "?";
}

// A zero bound returns 0 without a draw, because bound - 1 would wrap to the largest size_t. That
// 0 is no valid index into an empty string, so callers check for emptiness before indexing.
std::size_t Mutator::Below(std::size_t bound) {
    if (bound == 0) return 0;
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
}

std::string Mutator::Mutate(std::string_view seed, bool json, std::string& applied) {
    std::string bytes(seed);
    applied.clear();
    const std::size_t count = 1 + Below(3);
    for (std::size_t step = 0; step < count; ++step) {
        const Mutation mutation = json ? JsonMutations[Below(JsonMutations.size())] : BinaryMutations[Below(BinaryMutations.size())];
        Apply(mutation, bytes);
        // The name is added even when Apply found nothing to change, such as huge-number on text
        // without a number.
        applied += (applied.empty() ? "" : "+") + std::string(NameOf(mutation));
    }
    return bytes;
}

void Mutator::Apply(Mutation mutation, std::string& bytes) {
    switch (mutation) {
    case Mutation::Truncate:
        // The new length runs from 0 to the full size, so the result may be empty or unchanged.
        bytes.resize(Below(bytes.size() + 1));
        break;
    case Mutation::FlipBytes: {
        const std::size_t flips = 1 + Below(8);
        // Each flip inverts one bit; drawing the same bit twice restores it. An earlier truncation
        // may have left no bytes.
        for (std::size_t flip = 0; flip < flips && !bytes.empty(); ++flip)
            bytes[Below(bytes.size())] ^= static_cast<char>(1u << Below(8));
        break;
    }
    case Mutation::DeepNesting: {
        // Depths around and far past every limit, at a value's place or wrapping the whole.
        static constexpr std::array<std::size_t, 6> depths = {100, 300, 1000, 15000, 100000, 250000};
        const std::size_t depth = depths[Below(depths.size())];
        const bool arrays = Below(2) == 0;
        // Both strings grow by one level at a time, so brackets stay balanced. Two object levels
        // give {"children":[{"children":[ and ]}]}.
        std::string open;
        std::string close;
        for (std::size_t level = 0; level < depth; ++level) {
            open += arrays ? "[" : "{\"children\":[";
            close += arrays ? "]" : "]}";
        }
        const auto colons = Where(bytes, [](const std::string& text, std::size_t index) { return text[index] == ':'; });
        if (colons.empty() || Below(4) == 0) {
            bytes = open + bytes + close;
        } else {
            // In {"a":1} the colon is at 4, so at is 5, end is 6 and the 1 ends up innermost. A
            // colon inside a string can be picked as well.
            const std::size_t at = colons[Below(colons.size())] + 1;
            const std::size_t end = ValueEnd(bytes, at);
            bytes = bytes.substr(0, at) + open + bytes.substr(at, end - at) + close + bytes.substr(end);
        }
        break;
    }
    case Mutation::HugeNumber: {
        // Values at or past the edges of common types: 1e999 overflows a double while 1e308 fits,
        // 4294967296 is 2^32, and -2147483649 is one below the 32-bit minimum.
        static constexpr std::array<const char*, 10> numbers = {"1e999", "-1e400", "1e308", "-1e308", "99999999999999999999999",
                                                                "4294967296", "-2147483649", "1e-400", "0.0000000000000001", "-0"};
        const auto found = Where(bytes, StartsNumber);
        if (found.empty()) break;
        const std::size_t at = found[Below(found.size())];
        bytes.replace(at, NumberEnd(bytes, at) - at, numbers[Below(numbers.size())]);
        break;
    }
    case Mutation::WrongType: {
        static constexpr std::array<const char*, 8> values = {"\"x\"", "[]", "{}", "null", "true", "-1", "[1,2,3]", "{\"a\":1}"};
        const auto colons = Where(bytes, [](const std::string& text, std::size_t index) { return text[index] == ':'; });
        if (colons.empty()) break;
        std::size_t at = colons[Below(colons.size())] + 1;
        while (at < bytes.size() && bytes[at] == ' ') ++at;
        // The spaces skipped above are kept, so {"a": 1} can become {"a": null}.
        bytes.replace(at, ValueEnd(bytes, at) - at, values[Below(values.size())]);
        break;
    }
    case Mutation::LongString: {
        static constexpr std::array<std::size_t, 4> lengths = {300, 10000, 100000, 3000000};
        const auto quotes = Where(bytes, [](const std::string& text, std::size_t index) { return text[index] == '"'; });
        if (quotes.empty()) break;
        // The quote may open or close a string. After an opening one the string grows; after a
        // closing one the filler lands between tokens.
        const std::size_t at = quotes[Below(quotes.size())] + 1;
        const std::size_t length = lengths[Below(lengths.size())];
        // Plain letters, climbing path parts, or escaped control characters.
        const std::size_t style = Below(3);
        std::string filler;
        // The other styles add whole units and may overshoot: "../" for 10000 stops at 10002
        // characters.
        if (style == 0) filler.assign(length, 'A');
        else
            while (filler.size() < length) filler += style == 1 ? "../" : "\\u0000";
        bytes.insert(at, filler);
        break;
    }
    case Mutation::RepeatSlice: {
        if (bytes.empty()) break;
        const std::size_t start = Below(bytes.size());
        // Keeps the slice inside the bytes: with 10 bytes and start 7 the length is 1 to 3. The
        // insertion is at most 64 * 4096 = 262144 bytes.
        const std::size_t length = 1 + Below(std::min<std::size_t>(bytes.size() - start, 4096));
        const std::string slice = bytes.substr(start, length);
        const std::size_t repeats = 1 + Below(64);
        std::string repeated;
        for (std::size_t copy = 0; copy < repeats; ++copy) repeated += slice;
        bytes.insert(Below(bytes.size() + 1), repeated);
        break;
    }
    case Mutation::ZeroRun: {
        if (bytes.empty()) break;
        const std::size_t start = Below(bytes.size());
        const std::size_t length = 1 + Below(std::min<std::size_t>(bytes.size() - start, 512));
        // Each byte is drawn separately, so the run mixes 0x00 and 0xFF. The total size does not
        // change.
        for (std::size_t index = start; index < start + length; ++index) bytes[index] = Below(2) ? '\0' : '\xFF';
        break;
    }
    }
}

}  // namespace Kinetra::Fuzz
