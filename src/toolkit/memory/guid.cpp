/*
 * Produces random identifiers and tests texts for the same layout. NewGuid draws 128 bits from a
 * per-thread generator, so threads share no state, and turns them into digits; IsPlainGuid checks
 * only length, hyphens and digits, not the version or variant digit.
 */
#include "toolkit/memory/guid.h"

#include <cstdint>
#include <random>

namespace Orvo::CommonToolkit::MemoryManagement {

std::string Guid::NewGuid() {
    // One generator per thread, seeded once from the system's entropy source.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    static constexpr char hex[] = "0123456789abcdef";
    std::uint64_t bits[2] = {generator(), generator()};
    std::string guid;
    guid.reserve(36);
    int nibble = 0;
    for (int position = 0; position < 36; ++position) {
        if (position == 8 || position == 13 || position == 18 || position == 23) {
            guid += '-';
            continue;
        }
        // Takes four bits at a time, lowest first: nibble 17 reads bits[1] shifted right by 4. The
        // 32 digit places use nibbles 0 to 31, which the two words exactly cover.
        const unsigned value = static_cast<unsigned>((bits[nibble / 16] >> ((nibble % 16) * 4)) & 0xF);
        ++nibble;
        if (position == 14) guid += '4';                      // version 4: random
        else if (position == 19) guid += hex[8 + value % 4];  // the RFC 4122 variant
        else guid += hex[value];
    }
    return guid;
}

bool Guid::IsPlainGuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        const bool hyphenPlace = index == 8 || index == 13 || index == 18 || index == 23;
        const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hyphenPlace ? c != '-' : !hexDigit) return false;
    }
    return true;
}

}  // namespace Orvo::CommonToolkit::MemoryManagement
