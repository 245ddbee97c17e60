// Bit tests on 32-bit masks. Bit numbers are taken modulo 32, as a shift of a 32-bit int takes them.
#pragma once

#include <cstdint>

namespace Orvo::CommonToolkit::Mathematics::BitManipulation {

constexpr int ToIndexValue(int bit) { return static_cast<int>(std::uint32_t{1} << (bit & 31)); }
constexpr bool Includes(int mask, int value) { return (mask & value) != 0; }
constexpr bool IsBitOn(int mask, int bit) { return Includes(mask, ToIndexValue(bit)); }
constexpr bool IsOn(int mask, int bit) { return IsBitOn(mask, bit); }
constexpr bool IsBitOff(int mask, int bit) { return !IsBitOn(mask, bit); }
constexpr bool IsOff(int mask, int bit) { return IsBitOff(mask, bit); }
constexpr int TurnOnBit(int source, int bit) { return source | ToIndexValue(bit); }
// Clears bit number `bit`, counted as every other operation here counts it.
constexpr int TurnOffBit(int source, int bit) { return source & ~ToIndexValue(bit); }

}  // namespace Orvo::CommonToolkit::Mathematics::BitManipulation
