/*
 * Exercises RGB to Lab conversion and the band colour table that is parsed from JSON. Conversions
 * are checked through two interfaces, static functions on plain vectors and small colour objects,
 * which have to agree. The table tests build a document in which each colour encodes its own table
 * and entry, alter single keys, parse it with FromJson and then look colours up. Rejections and
 * clamping are observed through a LogCapture, which has to be alive before the call whose messages
 * are examined. The last test loads the real asset instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bands/colors/band_colors.h"
#include "bands/colors/color_space_converter.h"
#include "bands/colors/lab_color_space_converter.h"
#include "engine/log.h"

namespace {

using namespace Kinetra::Core::Colors;

// Uses EXPECT rather than ASSERT, so one run reports each component that is off instead of
// stopping at the first.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(LABColorSpaceConverter, ReferenceColours) {
    struct Case {
        glm::vec3 rgb;
        glm::vec3 lab;
        float tolerance;
    };
    // The tolerance belongs to the case because the rounded reference values do not fit equally
    // well: green and blue get 0.05, the others 0.02.
    for (const auto& [rgb, lab, tolerance] :
         {Case{{1, 1, 1}, {100, 0, 0}, 0.02f}, Case{{1, 0, 0}, {53.23f, 80.11f, 67.22f}, 0.02f},
          Case{{0, 1, 0}, {87.74f, -86.18f, 83.18f}, 0.05f}, Case{{0, 0, 1}, {32.30f, 79.20f, -107.86f}, 0.05f},
          Case{{0.5f, 0.5f, 0.5f}, {53.39f, 0, 0}, 0.02f}}) {
        ExpectNear(LABColorSpaceConverter::RGBToLAB(rgb), lab, tolerance);
        const auto object = ColorSpaceConverter::CIELABColor::FromRGB(glm::vec4(rgb, 1.0f));
        ExpectNear({object.L, object.a, object.b}, lab, tolerance);
    }
    // Black is compared exactly, so the conversion may not leave a rounding residue in L, a or b.
    EXPECT_EQ(LABColorSpaceConverter::RGBToLAB(glm::vec3(0.0f)), glm::vec3(0.0f));
}

TEST(LABColorSpaceConverter, TheGammaBoundaryItselfIsLinear) {
    // 0.04045 / 12.92 * 100 on the linear branch; the power branch would give 0.31308.
    const glm::vec3 xyz = LABColorSpaceConverter::RGBToXYZ(glm::vec3(0.04045f, 0.0f, 0.0f));
    // With green and blue at zero, X is just the red weight times linear red: 0.4124 * 0.0031308 *
    // 100, about 0.1291.
    EXPECT_FLOAT_EQ(xyz.x, 0.4124f * 0.04045f / 12.92f * 100.0f);
    const glm::vec3 above = LABColorSpaceConverter::RGBToXYZ(glm::vec3(0.0405f, 0.0f, 0.0f));
    EXPECT_NEAR(above.x, 0.4124f * std::pow((0.0405f + 0.055f) / 1.055f, 2.4f) * 100.0f, 1e-5f);
    const auto object = ColorSpaceConverter::RGBToXYZ(0.04045f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(object.x, xyz.x);
}

TEST(LABColorSpaceConverter, SetLabReplacesOnlyGivenComponents) {
    const glm::vec3 color(0.2f, 0.6f, 0.3f);
    const glm::vec3 lab = LABColorSpaceConverter::RGBToLAB(color);
    // SetLab takes an RGB colour but returns Lab. A nullopt component keeps the value converted
    // from the colour, and exact equality demands that it matches RGBToLAB to the bit.
    EXPECT_EQ(LABColorSpaceConverter::SetLab(color, std::nullopt, std::nullopt, 40.0f), glm::vec3(lab.x, lab.y, 40.0f));
    EXPECT_EQ(LABColorSpaceConverter::SetLab(color, 10.0f, std::nullopt, std::nullopt), glm::vec3(10.0f, lab.y, lab.z));
}

TEST(ColorSpaceConverter, DeltaEAndPrinting) {
    const ColorSpaceConverter::CIELABColor first{50, 3, 4};
    const ColorSpaceConverter::CIELABColor second{50, 0, 0};
    // The difference is (0, 3, 4), so the result is sqrt(9 + 16) = 5: a true distance, not a
    // squared one.
    EXPECT_FLOAT_EQ(ColorSpaceConverter::DeltaE(first, second), 5.0f);
    EXPECT_EQ(first.ToString(), "( 50, 3, 4 )");
    EXPECT_EQ((ColorSpaceConverter::XYZColor{1.5f, 2, 3}).ToString(), "( 1.5, 2, 3 )");
}

// Table k, entry i holds (k / 10, i / 10, 0.5, 1) so every lookup names its source.
nlohmann::json NumberedTables() {
    // The position in this list is the table number that Numbered expects, for example 3 for
    // lowLightFootColors and 8 for handUIColorsHDR. Reordering the names breaks the expectations
    // below.
    const char* names[] = {"handColors", "footColors", "lowLightHandColors", "lowLightFootColors",
                           "highLightHandColors", "highLightFootColors", "handUIColors", "footUIColors",
                           "handUIColorsHDR", "footUIColorsHDR"};
    nlohmann::json document;
    for (int table = 0; table < 10; ++table)
        for (int entry = 0; entry < 4; ++entry)
            document[names[table]].push_back({table / 10.0, entry / 10.0, 0.5, 1.0});
    // An identity curve, so brightness passes through unchanged. LABComparisonThreshold is left
    // out on purpose of the defaults: the table then reports 0.25.
    document["lightnessResponseCurve"] = {{0.0, 0.0}, {1.0, 1.0}};
    return document;
}

// Divides in double and narrows afterwards, like the doubles stored in the document, because the
// lookups are compared with exact equality.
glm::vec4 Numbered(int table, int entry) {
    return {static_cast<float>(table / 10.0), static_cast<float>(entry / 10.0), 0.5f, 1.0f};
}

TEST(BandColors, CombinedIndexesReadHandsThenFeet) {
    auto table = BandColors::FromJson(NumberedTables());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetColorFromCombinedIndex(1), Numbered(0, 1));
    // Indexes 0..3 address the hand table and 4..7 the foot table, so 5 is foot entry 5 - 4 = 1.
    EXPECT_EQ(table->GetColorFromCombinedIndex(5), Numbered(1, 1));
    EXPECT_EQ(table->GetUIColorFromCombinedIndex(7), Numbered(7, 3));
    EXPECT_EQ(table->GetUIHDRColorFromCombinedIndex(2), Numbered(8, 2));
    EXPECT_EQ(table->LABThreshold(), 0.25f);
    EXPECT_EQ(BandColors::CombinedLength, 8);

    // Flipping exchanges the hand and foot tables for the normal, low light and high light sets.
    // Combined index 5 still means the second foot colour, but is now answered from handColors.
    table->SetDebugFlipHandsFeet(true);
    EXPECT_EQ(table->Hands()[0], Numbered(1, 0));
    EXPECT_EQ(table->HandsLow()[2], Numbered(3, 2));
    EXPECT_EQ(table->FeetHigh()[3], Numbered(4, 3));
    EXPECT_EQ(table->GetColorFromCombinedIndex(5), Numbered(0, 1));
}

TEST(BandColors, InvalidIndexesLogAndGiveWhite) {
    const auto table = BandColors::FromJson(NumberedTables());
    ASSERT_TRUE(table);
    Engine::LogCapture log;
    // White with alpha 1 is the fallback result of a failed lookup, so callers get a usable colour
    // and the log carries the error.
    const glm::vec4 white(1.0f);
    // Valid combined indexes end at 7, which makes 8 the first one past the end; -1 covers the
    // other side.
    EXPECT_EQ(table->GetUIColorFromCombinedIndex(8), white);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "Attempting to retrieve color at invalid index [8]. Hand UI Colors (4) :: Feet UI Colors (4)"));
    EXPECT_EQ(table->GetColorFromCombinedIndex(-1), white);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "Attempting to retrieve color at invalid index [-1]. Hand Colors (4) :: Feet Colors (4)"));
    EXPECT_EQ(table->GetUIHDRColorFromCombinedIndex(9), white);
}

TEST(BandColors, LightAdjustedColourFollowsTheCurveAndChecksTheTableRead) {
    auto document = NumberedTables();
    document["lowLightHandColors"][1] = {0.0, 0.0, 0.0, 1.0};
    document["highLightHandColors"][1] = {1.0, 0.5, 0.25, 1.0};
    // Alpha differs between these two foot entries as well, which shows that the blend covers four
    // channels: halfway gives alpha 0.5.
    document["lowLightFootColors"][3] = {0.0, 0.0, 0.0, 0.0};
    document["highLightFootColors"][3] = {1.0, 1.0, 1.0, 1.0};
    // Brightness 0.2 maps to the low light colour and 0.6 to the high light one. For 0.4 the
    // weight is (0.4 - 0.2) / 0.4 = 0.5, while 0.1 and 2.0 lie outside the curve and take its end
    // values.
    document["lightnessResponseCurve"] = {{0.2, 0.0}, {0.6, 1.0}};
    const auto table = BandColors::FromJson(document);
    ASSERT_TRUE(table);
    struct Case {
        BandLimb limb;
        int index;
        float brightness;
        glm::vec4 expected;
    };
    for (const auto& [limb, index, brightness, expected] : {
             Case{BandLimb::Hand, 1, 0.4f, {0.5f, 0.25f, 0.125f, 1.0f}},
             Case{BandLimb::Hand, 1, 0.1f, {0.0f, 0.0f, 0.0f, 1.0f}},
             Case{BandLimb::Hand, 1, 2.0f, {1.0f, 0.5f, 0.25f, 1.0f}},
             // Feet: brightness x 0.85 first (0.4 / 0.85 -> 0.4), clamped to 0..1 (3 -> 1).
             Case{BandLimb::Foot, 3, 0.4f / 0.85f, {0.5f, 0.5f, 0.5f, 0.5f}},
             Case{BandLimb::Foot, 3, 3.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
         }) {
        const glm::vec4 color = table->GetLightAdjustedColor(limb, index, brightness);
        for (int channel = 0; channel < 4; ++channel) EXPECT_NEAR(color[channel], expected[channel], 1e-5f) << brightness;
    }
    Engine::LogCapture log;
    // Indexes 4..7 are within the combined length but not within a four-entry table.
    for (const int index : {4, 7, -1, 8}) {
        EXPECT_EQ(table->GetLightAdjustedColor(BandLimb::Hand, index, 0.5f), glm::vec4(1.0f)) << index;
        // One capture serves the whole loop, so the index inside the message is what ties an entry
        // to its iteration.
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                                 "Attempting to retrieve color at invalid index [" + std::to_string(index) +
                                     "]. Hand Colors (4) :: Feet Colors (4)"));
    }
}

TEST(BandColors, MalformedAssetsAreRejectedWithAReason) {
    struct Case {
        const char* key;
        nlohmann::json value;
        const char* reason;
    };
    // Each case spoils one key of an otherwise valid document, so the logged reason can only come
    // from that key. The curve case repeats time 0.5, which shows that equal times do not count as
    // increasing.
    for (const auto& [key, value, reason] : {
             Case{"footColors", nlohmann::json::array({{1, 0, 0, 1}}), "footColors must hold 4 colours"},
             Case{"handUIColors", nlohmann::json::array({{1, 0, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}}),
                  "handUIColors[0] is not [r, g, b, a]"},
             Case{"lightnessResponseCurve", nlohmann::json::array({{0.5, 0}, {0.5, 1}}), "increasing times"},
             Case{"LABComparisonThreshold", -1.0, "LABComparisonThreshold must be a non-negative number"},
         }) {
        auto document = NumberedTables();
        document[key] = value;
        Engine::LogCapture log;
        EXPECT_FALSE(BandColors::FromJson(document)) << key;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, reason)) << key;
    }
}

TEST(BandColors, ChannelsOutOfRangeAreClampedWithAWarningNamingTheField) {
    auto document = NumberedTables();
    // An out of range channel does not reject the asset: 1.5 becomes 1 and -0.25 becomes 0, with
    // one warning per channel.
    document["handColors"][1] = {1.5, -0.25, 0.5, 1.0};
    // HDR channels have their own limit of 16, so 2.5 passes silently while 40 is reported.
    document["handUIColorsHDR"][0] = {2.5, 40.0, 0.5, 1.0};
    Engine::LogCapture log;
    const auto table = BandColors::FromJson(document);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetColorFromCombinedIndex(1), glm::vec4(1.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "BandColors.json: handColors[1][0] = 1.5 is out of range 0..1"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "handColors[1][1] = -0.25"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "handUIColorsHDR[0][1] = 40 is out of range 0..16"));
    EXPECT_FALSE(log.Contains("handUIColorsHDR[0][0]")) << "HDR colours may pass 1";
}

TEST(BandColors, ShippedAssetLoads) {
    Engine::LogCapture log;
    const BandColors& table = BandColors::Instance();
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
    // Above 1 means the asset supplies its own threshold, since a document without one yields
    // 0.25.
    EXPECT_GT(table.LABThreshold(), 1.0f);
    // White is what a failed lookup returns, so another colour shows that index 0 was really read
    // from the table.
    EXPECT_NE(table.GetColorFromCombinedIndex(0), glm::vec4(1.0f));
}

}  // namespace
