/*
 * Pins down the curve as a sorted list of keys with a value and two tangents each, evaluated by
 * cubic Hermite interpolation between neighbours. The tests build curves from key lists, factory
 * functions or JSON and then compare sampled values, key order or whole curves. Bad key times are
 * dropped or refused without an exception, whereas a bad index or malformed JSON throws.
 */
#include "toolkit/sequencing/animation_curve.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace Orvo::CommonToolkit::Sequencing {
namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

TEST(AnimationCurve, EvaluatesBetweenKeysAndHoldsOutside) {
    const AnimationCurve linear = AnimationCurves::DefaultLinear();
    const AnimationCurve easeInOut = AnimationCurves::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // A key is written as time, value, in tangent, out tangent. The infinite out tangent turns the
    // segment into a step that holds 2 until time 1 is reached.
    const AnimationCurve stepped({{0.0f, 2.0f, 0.0f, Infinity}, {1.0f, 5.0f, 0.0f, 0.0f}});
    const AnimationCurve single({{0.5f, 7.0f, 0.0f, 0.0f}});
    struct Case {
        const char* name;
        // A reference is enough even for the curves created inside the table: brace initialisation
        // of an aggregate extends the life of such temporaries to that of the array.
        const AnimationCurve& curve;
        float time;
        float expected;
    };
    const Case cases[] = {
        {"linear start", linear, 0.0f, 0.0f},
        {"linear quarter", linear, 0.25f, 0.25f},
        {"linear end", linear, 1.0f, 1.0f},
        {"linear before", linear, -3.0f, 0.0f},
        {"linear after", linear, 4.0f, 1.0f},
        {"linear NaN", linear, NAN, 0.0f},
        {"ease quarter", easeInOut, 0.25f, 0.15625f},  // 3s^2 - 2s^3
        {"ease middle", easeInOut, 0.5f, 0.5f},
        {"step holds the left value", stepped, 0.99f, 2.0f},
        {"step reaches the right key", stepped, 1.0f, 5.0f},
        {"single key before", single, 0.0f, 7.0f},
        {"single key after", single, 9.0f, 7.0f},
        {"constant", AnimationCurves::Constant(0.0f, 2.0f, 3.0f), 1.3f, 3.0f},
        {"scaled linear", AnimationCurves::Linear(1.0f, 10.0f, 3.0f, 20.0f), 2.5f, 17.5f},
    };
    // Worked values: the scaled line at 2.5 is 10 + (2.5 - 1) / (3 - 1) * 10 = 17.5, and the ease
    // at 0.25 is 0.1875 - 0.03125 = 0.15625.
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
}

TEST(AnimationCurve, TangentsShapeTheSegment) {
    // Slope 2 out of the first key over a segment of length 1: h10 = s^3 - 2s^2 + s, 0.125 at s = 0.5.
    const AnimationCurve curve({{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.25f, 1e-6f);
    // The tangent is per unit of time, so stretching the segment keeps the starting slope.
    const AnimationCurve stretched({{0.0f, 0.0f, 0.0f, 2.0f}, {4.0f, 0.0f, 0.0f, 0.0f}});
    // The tangent is multiplied by the segment length: 0.125 * 4 * 2 = 1, against 0.125 * 1 * 2 =
    // 0.25 above.
    EXPECT_NEAR(stretched.Evaluate(2.0f), 1.0f, 1e-6f);
    // Close to the first key, value divided by time approaches the slope. The wider tolerance
    // allows for the curve already bending slightly.
    EXPECT_NEAR(stretched.Evaluate(0.001f) / 0.001f, 2.0f, 1e-2f);
}

TEST(AnimationCurve, KeysStaySortedAndUniqueInTime) {
    // Five keys go in and three remain: the NaN time is dropped, and so is the second key at time
    // 1.
    AnimationCurve curve({{1.0f, 1.0f}, {NAN, 5.0f}, {0.0f, 0.0f}, {1.0f, 9.0f}, {0.5f, 4.0f}});
    ASSERT_EQ(curve.Length(), 3);
    EXPECT_EQ(curve.Keys()[0].time, 0.0f);
    EXPECT_EQ(curve.Keys()[1].time, 0.5f);
    EXPECT_EQ(curve.Keys()[2].value, 1.0f);  // the first of two keys at the same time wins

    // AddKey returns the index at which the key was sorted in, or -1 when the time is taken or not
    // finite.
    EXPECT_EQ(curve.AddKey({0.25f, 2.0f}), 1);
    EXPECT_EQ(curve.AddKey({0.5f, 8.0f}), -1);
    EXPECT_EQ(curve.AddKey({Infinity, 8.0f}), -1);
    EXPECT_EQ(curve.AddKey({2.0f, 2.0f}), 4);
    EXPECT_EQ(curve.Length(), 5);
    // The times are now 0, 0.25, 0.5, 1 and 2. Index 2 still holds 4, so the refused key did not
    // overwrite the value.
    EXPECT_EQ(curve.Keys()[2].value, 4.0f);

    curve.RemoveKey(0);
    EXPECT_EQ(curve.Keys()[0].time, 0.25f);
    // Four keys are left after the removal, which makes 4 the first index past the end.
    EXPECT_THROW(curve.RemoveKey(4), std::out_of_range);
    EXPECT_THROW(curve.RemoveKey(-1), std::out_of_range);
}

TEST(AnimationCurve, LoadsFromJsonData) {
    const auto document = nlohmann::json::parse(R"({"keys": [
        {"time": 1, "value": 1, "inTangent": 1, "outTangent": 1},
        {"time": 0, "value": 0, "inTangent": 1, "outTangent": 1}]})");
    const auto curve = document.get<AnimationCurve>();
    // The JSON lists the later key first, so equality also proves that loading sorts.
    EXPECT_EQ(curve, AnimationCurves::DefaultLinear());

    // A plain array is accepted as well as an object with "keys". JSON has no number for infinity,
    // so infinite tangents are spelled as strings.
    const auto bare = nlohmann::json::parse(R"([{"time": 0, "value": 3, "outTangent": "Infinity"},
                                                {"time": 2, "value": 6, "inTangent": "-Infinity"}])")
                          .get<AnimationCurve>();
    ASSERT_EQ(bare.Length(), 2);
    EXPECT_EQ(bare.Keys()[0].inTangent, 0.0f);  // absent tangents are flat
    EXPECT_EQ(bare.Keys()[0].outTangent, Infinity);
    EXPECT_EQ(bare.Keys()[1].inTangent, -Infinity);
    EXPECT_EQ(bare.Evaluate(1.5f), 3.0f);

    // Written and read back, infinities included, the curve is the same.
    EXPECT_EQ(nlohmann::json(bare).get<AnimationCurve>(), bare);
    EXPECT_EQ(nlohmann::json(bare)["keys"][0]["outTangent"], "Infinity");
}

TEST(AnimationCurve, MalformedJsonFails) {
    // In turn: no time, no value, a tangent string that names no infinity, a time given as text,
    // an object without "keys", and a document that is neither object nor array.
    const char* documents[] = {
        R"({"keys": [{"value": 1}]})",
        R"({"keys": [{"time": 0}]})",
        R"({"keys": [{"time": 0, "value": 1, "inTangent": "steep"}]})",
        R"({"keys": [{"time": "0", "value": 1}]})",
        R"({"frames": []})",
        R"(3)",
    };
    for (const char* text : documents) {
        EXPECT_THROW(nlohmann::json::parse(text).get<AnimationCurve>(), nlohmann::json::exception) << text;
    }
}

}  // namespace
}  // namespace Orvo::CommonToolkit::Sequencing
