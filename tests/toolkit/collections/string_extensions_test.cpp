/*
 * Tests text helpers that work on UTF-8 by character and not by byte: classifying, wrapping in
 * rich text tags, cutting, joining lists, splitting keys and making random texts. Tables hold the
 * inputs where one rule has many edge cases, and single checks cover the rest. The random helpers
 * share one generator, so the last test seeds it before comparing results and the order of its
 * calls matters.
 */
#include "toolkit/collections/string_extensions.h"

#include <cmath>
#include <list>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Orvo::CommonToolkit::StringManipulation {
namespace {

using namespace StringExtensions;

TEST(StringExtensions, CharacterTests) {
    struct Case {
        const char* text;
        bool digits;
        bool symbols;
    };
    const Case cases[] = {
        {"", false, false},
        {"Plain words", false, false},
        {"abc1", true, false},
        {"\u0663", true, false},   // Arabic-Indic three is a decimal digit
        {"a+b", false, true},      // math symbol
        {"5\u20ac", true, true},   // euro sign: currency symbol
        {"x^y", false, true},      // modifier symbol
        {"\u00a9 2026", true, true},
        {"snake_case", false, true},
        {"wow!", false, true},
        {"a-b", false, true},
        {"(a)", false, true},
        {"x=1", true, true},
        {"dot.comma,", false, false},  // punctuation is no symbol
        {"\xff\xfe", false, false},    // malformed bytes are neither
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainsDigits(c.text), c.digits) << c.text;
        EXPECT_EQ(ContainsSymbols(c.text), c.symbols) << c.text;
    }
    // The character is passed as a code point, while the text stores it as two bytes, so a search
    // by single byte could not find it.
    EXPECT_TRUE(StringExtensions::Contains("gr\u00fc\u00dfe", U'\u00df'));
    // The sharp s is not treated as a plain s.
    EXPECT_FALSE(StringExtensions::Contains("gr\u00fc\u00dfe", U's'));
    EXPECT_TRUE(StringExtensions::Contains("a/b", U'/'));
}

TEST(StringExtensions, RichTextTags) {
    EXPECT_EQ(WrapInTag("hi", "b"), "<b>hi</b>");
    EXPECT_EQ(WrapInTag("hi", "size", "12"), "<size=12>hi</size>");
    EXPECT_EQ(Bold("x"), "<b>x</b>");
    EXPECT_EQ(Italic("x"), "<i>x</i>");
    EXPECT_EQ(SetSize("x", 40), "<size=40>x</size>");
    EXPECT_EQ(SetMaterial("x", 2), "<material=2>x</material>");
    // A channel of 0.5 becomes 127.5 on the 0 to 255 scale and is rounded up to 128, which is 80
    // in hexadecimal.
    EXPECT_EQ(SetColor("x", glm::vec4(1.0f, 0.5f, 0.0f, 1.0f)), "<color=#FF8000FF>x</color>");
    // Channels are clamped before scaling: -1 gives 00 and 2 gives FF. The third, 0.2 * 255 = 51,
    // gives 33, and a channel that is not a number counts as 0.
    EXPECT_EQ(ToHexRGBA(glm::vec4(-1.0f, 2.0f, 0.2f, NAN)), "00FF3300");
}

TEST(StringExtensions, CuttingAndTrimming) {
    // The four characters take five bytes, because the o with dots needs two; cutting after four
    // bytes would lose the n.
    EXPECT_EQ(SubstringFromStart("K\u00f6ln am Rhein", 4), "K\u00f6ln");  // counts characters, not bytes
    EXPECT_EQ(SubstringFromStart("abc", 10), "abc");
    EXPECT_EQ(SubstringFromStart("abc", 0), "");
    EXPECT_EQ(SubstringFromStart("abc", -2), "");

    struct Case {
        const char* source;
        std::optional<std::string> result;
        const char* remaining;
    };
    const Case cases[] = {
        {"key:value", "value", "key"},
        {"a:b:c", "b", "a"},  // parts after the second are dropped
        {":b", "b", ""},
        {"a:", "", "a"},
        {"plain", std::nullopt, "plain"},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // A marker that no case expects, so the check below shows that the output is written even
        // when the separator is absent.
        std::string remaining = "unchanged";
        EXPECT_EQ(SubstringFromChar(c.source, U':', remaining), c.result) << c.source;
        EXPECT_EQ(remaining, c.remaining) << c.source;
    }
    std::string remaining;
    // The arrow takes three bytes in UTF-8, and none of them may be left in either part.
    EXPECT_EQ(SubstringFromChar("eins\u2192zwei", U'\u2192', remaining), "zwei");
    EXPECT_EQ(remaining, "eins");

    // Cuts at the first separator and keeps later ones, whereas SubstringFromChar drops everything
    // from the second one on.
    EXPECT_EQ(SubstringAfter("path/to/file", "/"), "to/file");
    EXPECT_EQ(SubstringAfter("path", "/"), "");
    EXPECT_EQ(InsertFromStart("name", "pre_"), "pre_name");
    EXPECT_EQ(TrimStart("xxab", "x"), "xab");  // one occurrence only
    EXPECT_EQ(TrimStart("ab", "x"), "ab");
    // Only the last ".txt" goes, so the one before it stays.
    EXPECT_EQ(TrimEnd("file.txt.txt", ".txt"), "file.txt");
    EXPECT_EQ(TrimEnd("file", ""), "file");

    // Each character of the second argument is a separator of its own, and two in a row leave an
    // empty part between them.
    EXPECT_EQ(Split("a,b;;c", ",;"), (std::vector<std::string>{"a", "b", "", "c"}));
    // The dash is several bytes long but must act as one separator; splitting on each byte would
    // add empty parts.
    EXPECT_EQ(Split("a\u2013b", "\u2013"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Split("", ","), (std::vector<std::string>{""}));
}

TEST(StringExtensions, ListStrings) {
    const std::vector<std::string> letters{"a", "b", "c"};
    const std::vector<std::string> none;
    EXPECT_EQ(ToListString(letters, ", ", "[", "]"), "[a, b, c]");
    EXPECT_EQ(ToListString(none, ", ", "[", "]"), "[");
    // A null list gives the same text as an empty one. The cast tells the compiler which element
    // type the null pointer stands for.
    EXPECT_EQ(ToListString(static_cast<const std::vector<std::string>*>(nullptr), ", ", "[", "]"), "[");
    EXPECT_EQ(ToListString(&letters, "|"), "a|b|c");
    EXPECT_EQ(ToCompactListString(std::list<int>{1, 2, 3}, ","), "1,2,3");
    EXPECT_EQ(ToListString(std::set<double>{0.5, 1.25}, " "), "0.5 1.25");

    const auto twice = [](int value) { return value * 2; };
    const std::vector<int> numbers{1, 2};
    EXPECT_EQ(SelectStringList(numbers, twice, "+", "(", ")"), "(2+4)");
    EXPECT_EQ(SelectCompactStringList(numbers, twice, "+"), "2+4");
    // Here a null list yields no value at all, unlike ToListString, so a caller can tell it from
    // an empty list.
    EXPECT_EQ(SelectStringList(static_cast<const std::vector<int>*>(nullptr), twice, "+"), std::nullopt);
    EXPECT_EQ(SelectCompactStringList(&numbers, twice, "+"), std::optional<std::string>("2+4"));

    EXPECT_EQ(AppendList("Header", letters, ", "), "Header\na, b, c\n");
}

TEST(StringExtensions, AppendingAndRemovingListItems) {
    struct Case {
        const char* source;
        const char* value;
        bool exclusive;
        const char* expected;
    };
    // With exclusive set, the value is skipped if it occurs anywhere in the source text: "app" is
    // inside "apple" and is not added. Without it the value is appended regardless.
    const Case cases[] = {
        {"apple", "app", true, "apple"},  // substring test, not item test
        {"apple", "app", false, "apple,app"},
        {"apple", "pear", true, "apple,pear"},
        {"", "pear", true, ",pear"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppendToList(c.source, c.value, c.exclusive, ","), c.expected) << c.source << " + " << c.value;
    }
    // Behaves like AppendToList with exclusive set, including the substring test.
    EXPECT_EQ(AppendToSet("apple", "app", ","), "apple");
    EXPECT_EQ(AppendToSet("apple", "kiwi", ", "), "apple, kiwi");

    // Only the first matching item is removed, so the later "a" remains.
    EXPECT_EQ(RemoveFromCompactList("a, b, a, c", "a", ", "), "b, a, c");
    EXPECT_EQ(RemoveFromCompactList("a, b", "x", ", "), "a, b");
    EXPECT_EQ(RemoveFromCompactList("only", "only", ", "), "");
    // The opening and closing marks are put around the joined result; they are not expected in the
    // source.
    EXPECT_EQ(RemoveFromList("a;b", "b", ";", "<", ">"), "<a>");
}

TEST(StringExtensions, IdKeyPairDictionary) {
    // Keys are split at the first separator only: "a.b.c" becomes "a" and "b.c". The entries cover
    // a separator in the middle, at either end and not at all.
    const std::map<std::string, int> source{{"Player1.Score", 1}, {"Menu", 2}, {"Team.", 3}, {".Key", 4},
                                            {"a.b.c", 5}};
    const auto pairs = ToIdKeyPairDictionary(source, ".");
    using Pair = CollectionManagement::IdKeyPair<std::string>;
    const std::map<Pair, int> expected{{Pair("Player1", "Score"), 1}, {Pair("Menu", ""), 2}, {Pair("Team", ""), 3},
                                       {Pair("", "Key"), 4}, {Pair("a", "b.c"), 5}};
    EXPECT_EQ(pairs, expected);
    EXPECT_EQ(ToIdKeyPairDictionary(std::map<std::string, int>{{"x.y", 1}}, "").begin()->first, Pair("x.y", ""));
}

TEST(StringExtensions, RandomTexts) {
    // The same seed must give the same sequence, which the second seeding below relies on.
    SeedRandom(7);
    const std::string first = RandomHash(64);
    ASSERT_EQ(first.size(), 64u);
    for (const char character : first) EXPECT_NE(AlphaNumericChars.find(character), std::string_view::npos);
    // Without a new seed the generator moves on, so the second text differs from the first.
    EXPECT_NE(RandomHash(64), first);
    SeedRandom(7);
    EXPECT_EQ(RandomHash(64), first);  // one shared generator
    EXPECT_EQ(RandomHash(0), "");
    EXPECT_EQ(RandomHash(-3), "");

    // Every character of the alphabet turns up, none more than chance allows.
    std::map<char, int> counts;
    // With 62 characters to choose from, 12400 draws give each about 200. The standard deviation
    // is then about 14, so the bounds 120 and 280 leave more than five deviations on either side.
    for (const char character : RandomHash(62 * 200)) ++counts[character];
    EXPECT_EQ(counts.size(), AlphaNumericChars.size());
    for (const auto& [character, count] : counts) {
        EXPECT_GT(count, 120) << character;
        EXPECT_LT(count, 280) << character;
    }

    // The numbers are the lengths of the random parts after the prefix. Prefix and name fill
    // positions 0 to 9, the at sign is at 10, four characters follow at 11 to 14, the dot is at 15
    // and three characters end the text, 19 in all.
    const std::string email = RandomEmail("test+", 5, 4, 3);
    ASSERT_EQ(email.size(), 5u + 5 + 1 + 4 + 1 + 3);
    EXPECT_TRUE(email.starts_with("test+"));
    EXPECT_EQ(email[10], '@');
    EXPECT_EQ(email[15], '.');
}

}  // namespace
}  // namespace Orvo::CommonToolkit::StringManipulation
