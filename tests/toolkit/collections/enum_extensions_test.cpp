/*
 * Checks helpers that list, count and convert enum values and that treat integers as 32-bit masks.
 * An enum becomes listed through an EnumerationValues overload beside it, which counting and
 * walking rely on; the mask helpers also accept enums without one. Bit numbers count from zero and
 * wrap at 32 in both the enum helpers and the plain integer ones.
 */
#include "toolkit/collections/bit_manipulation.h"
#include "toolkit/collections/enum_extensions.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace Orvo::CommonToolkit::CollectionManagement {
namespace {

enum class Section { Intro = 0, Moves = 1, Bonus = 3, Outro = 4 };
// The unnamed parameter only selects the overload by type, so the helpers can find this list
// through the enum's own namespace. An enumerator added to Section must be added here too, or
// walking would miss it.
constexpr std::array<Section, 4> EnumerationValues(Section) {
    return {Section::Intro, Section::Moves, Section::Bonus, Section::Outro};
}

enum class Unlisted { A, B };

static_assert(EnumExtensions::ListedEnumeration<Section>);
static_assert(!EnumExtensions::ListedEnumeration<Unlisted>);
static_assert(!EnumExtensions::ListedEnumeration<int>);

TEST(EnumExtensions, ValuesCountsAndConversions) {
    using namespace EnumExtensions;
    // Counts the listed values. The numbering skips 2, so highest value plus one would give 5.
    EXPECT_EQ(Count<Section>(), 4);
    EXPECT_EQ(ToInt(Section::Bonus), 3);
    EXPECT_EQ(ToEnum<Section>(4), Section::Outro);
    std::vector<Section> walked;
    EnumExtensions::ForEach<Section>([&](Section section) { walked.push_back(section); });
    EXPECT_EQ(walked, (std::vector<Section>{Section::Intro, Section::Moves, Section::Bonus, Section::Outro}));
}

TEST(EnumExtensions, MasksAndBits) {
    using namespace EnumExtensions;
    enum class Flags { None = 0, A = 1, B = 2, AB = 3, C = 4 };
    EXPECT_TRUE(Includes(Flags::AB, Flags::B));
    EXPECT_FALSE(Includes(Flags::AB, Flags::C));
    // A flag of zero is not included in anything, though a plain (mask & flag) == flag test would
    // say yes.
    EXPECT_FALSE(Includes(Flags::AB, Flags::None));
    EXPECT_TRUE(IncludesBit(Flags::C, 2));
    EXPECT_FALSE(IncludesBit(Flags::C, 1));
    EXPECT_TRUE(IncludesBit(Flags::A, 32));  // bit numbers wrap at 32

    // Bit number ToInt(flag) per flag: Intro is bit 0, Bonus bit 3.
    EXPECT_EQ(CreateMaskFromFlags({Section::Intro, Section::Bonus}), 0b1001);
    // Outro is 4, so it sets bit 4; naming it twice sets the same bit once.
    EXPECT_EQ(CreateMaskFromFlags<Section>(std::vector<Section>{Section::Outro, Section::Outro}), 0b10000);
    EXPECT_EQ(CreateMaskFromFlags<Section>(std::vector<Section>{}), 0);
}

TEST(BitManipulation, BitNumbersCountFromZeroModulo32) {
    using namespace Mathematics::BitManipulation;
    struct Case {
        int bit;
        int value;
    };
    // Only the low five bits of the number count: 33 becomes 1 and -1 becomes 31. Bit 31 is the
    // sign bit, hence the casts from unsigned.
    const Case cases[] = {{0, 1}, {1, 2}, {5, 32}, {31, static_cast<int>(0x80000000u)}, {32, 1}, {33, 2}, {-1, static_cast<int>(0x80000000u)}};
    for (const Case& c : cases) EXPECT_EQ(ToIndexValue(c.bit), c.value) << c.bit;

    EXPECT_TRUE(Includes(0b0110, 0b0100));
    EXPECT_FALSE(Includes(0b0110, 0b1001));
    EXPECT_TRUE(IsBitOn(0b0100, 2));
    // 34 modulo 32 is 2, the bit that is set.
    EXPECT_TRUE(IsOn(0b0100, 34));
    EXPECT_TRUE(IsBitOff(0b0100, 1));
    EXPECT_FALSE(IsOff(0b0100, 2));
    EXPECT_EQ(TurnOnBit(0b0001, 3), 0b1001);
    EXPECT_EQ(TurnOnBit(0b0001, 0), 0b0001);
    // TurnOffBit counts bits as TurnOnBit does, so the two undo each other.
    EXPECT_EQ(TurnOffBit(TurnOnBit(0b0001, 3), 3), 0b0001);
    // -1 has all 32 bits set, so clearing the sign bit leaves the largest int.
    EXPECT_EQ(TurnOffBit(-1, 31), 0x7FFFFFFF);
}

}  // namespace
}  // namespace Orvo::CommonToolkit::CollectionManagement
