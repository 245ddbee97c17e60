/*
 * Checks the easing functions through three entry points: Evaluate, ToString and ParseEaseType.
 * Two tests walk one shared table of ease types, so end points, clamping and name round trips are
 * covered by the same list. The other tests pin single values, the symmetry between In and Out
 * forms, and the errors for unknown types and names. ToString also labels the failures, so a
 * broken curve is reported by name.
 */
#include "toolkit/sequencing/easing.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/errors.h"

namespace Orvo::CommonToolkit::Sequencing {
namespace {

// Holds Linear plus ten families with an In, Out and InOut form each, 31 entries in all. The loops
// below see just what is listed here, so a new ease type stays untested until it is added by hand.
constexpr EaseType AllTypes[] = {
    EaseType::Linear,
    EaseType::InSine,    EaseType::OutSine,    EaseType::InOutSine,
    EaseType::InQuad,    EaseType::OutQuad,    EaseType::InOutQuad,
    EaseType::InCubic,   EaseType::OutCubic,   EaseType::InOutCubic,
    EaseType::InQuart,   EaseType::OutQuart,   EaseType::InOutQuart,
    EaseType::InQuint,   EaseType::OutQuint,   EaseType::InOutQuint,
    EaseType::InExpo,    EaseType::OutExpo,    EaseType::InOutExpo,
    EaseType::InCirc,    EaseType::OutCirc,    EaseType::InOutCirc,
    EaseType::InBack,    EaseType::OutBack,    EaseType::InOutBack,
    EaseType::InElastic, EaseType::OutElastic, EaseType::InOutElastic,
    EaseType::InBounce,  EaseType::OutBounce,  EaseType::InOutBounce,
};

// The end points get a tolerance because some curves reach them through rounded arithmetic. The
// clamping checks compare exactly, since a clamped input must take the same path as the end point
// itself.
TEST(Easing, EveryFunctionRunsFromZeroToOneAndStaysFiniteOutsideItsRange) {
    for (const EaseType type : AllTypes) {
        const std::string name(Easing::ToString(type));
        EXPECT_NEAR(Easing::Evaluate(type, 0.0f), 0.0f, 1e-6f) << name;
        EXPECT_NEAR(Easing::Evaluate(type, 1.0f), 1.0f, 1e-6f) << name;
        // A tween that overran by a frame, or a broken time value, is clamped, never NaN.
        EXPECT_EQ(Easing::Evaluate(type, 1.25f), Easing::Evaluate(type, 1.0f)) << name;
        EXPECT_EQ(Easing::Evaluate(type, -0.5f), Easing::Evaluate(type, 0.0f)) << name;
        // NaN compares false with every number, so a clamp built from plain comparisons can let it
        // through. EXPECT_EQ also fails on a NaN result, because NaN does not equal itself.
        EXPECT_EQ(Easing::Evaluate(type, NAN), Easing::Evaluate(type, 0.0f)) << name;
        for (int step = 0; step <= 100; ++step) {
            EXPECT_TRUE(std::isfinite(Easing::Evaluate(type, step / 100.0f))) << name << " at " << step;
        }
    }
}

TEST(Easing, KnownValuesAtTheMiddleAndAQuarter) {
    struct Case {
        EaseType type;
        float progress;
        float expected;
    };
    // The values follow from the closed formulas: OutQuad at 0.25 is 1 - 0.75^2 = 0.4375,
    // InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625, and InCirc at 0.5 is 1 - sqrt(0.75) = 0.1339746.
    const Case cases[] = {
        {EaseType::Linear, 0.25f, 0.25f},
        {EaseType::OutQuint, 0.5f, 0.96875f},       // 1 - 0.5^5
        {EaseType::InQuint, 0.5f, 0.03125f},
        {EaseType::OutExpo, 0.5f, 0.96875f},        // 1 - 2^-5
        {EaseType::InExpo, 0.5f, 0.03125f},
        {EaseType::OutCirc, 0.5f, 0.8660254f},      // sqrt(1 - 0.25)
        {EaseType::InCirc, 0.5f, 0.1339746f},
        {EaseType::OutElastic, 0.5f, 1.015625f},    // 2^-5 * sin(4.25 * 2pi / 3) + 1
        {EaseType::OutBack, 0.5f, 1.0876975f},      // overshoots
        {EaseType::OutBounce, 0.5f, 0.765625f},
        {EaseType::OutQuad, 0.25f, 0.4375f},
        {EaseType::InOutCubic, 0.25f, 0.0625f},
        {EaseType::InOutSine, 0.5f, 0.5f},
        {EaseType::InOutQuint, 0.5f, 0.5f},
        {EaseType::InOutExpo, 0.5f, 0.5f},
        {EaseType::InOutCirc, 0.5f, 0.5f},
        {EaseType::InOutBounce, 0.5f, 0.5f},
        {EaseType::OutSine, 0.5f, 0.7071068f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Easing::Evaluate(c.type, c.progress), c.expected, 1e-5f)
            << Easing::ToString(c.type) << " at " << c.progress;
    }
}

TEST(Easing, InAndOutFormsMirrorEachOther) {
    const std::pair<EaseType, EaseType> pairs[] = {
        {EaseType::InSine, EaseType::OutSine},   {EaseType::InQuad, EaseType::OutQuad},
        {EaseType::InCubic, EaseType::OutCubic}, {EaseType::InQuart, EaseType::OutQuart},
        {EaseType::InQuint, EaseType::OutQuint}, {EaseType::InExpo, EaseType::OutExpo},
        {EaseType::InCirc, EaseType::OutCirc},   {EaseType::InBack, EaseType::OutBack},
        {EaseType::InElastic, EaseType::OutElastic}, {EaseType::InBounce, EaseType::OutBounce},
    };
    for (const auto& [in, out] : pairs) {
        for (const float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
            // An In curve is its Out curve turned by half a circle about (0.5, 0.5). For InQuad at
            // 0.3 that reads 0.09 = 1 - OutQuad(0.7) = 1 - 0.91.
            EXPECT_NEAR(Easing::Evaluate(in, t), 1.0f - Easing::Evaluate(out, 1.0f - t), 1e-5f)
                << Easing::ToString(in) << " at " << t;
        }
    }
}

TEST(Easing, NamesRoundTripAndUnknownsFail) {
    for (const EaseType type : AllTypes) EXPECT_EQ(Easing::ParseEaseType(Easing::ToString(type)), type);
    EXPECT_EQ(Easing::ParseEaseType("OutExpo"), EaseType::OutExpo);
    // Parsing is case-sensitive, and a name that matches nothing throws instead of falling back to
    // a default type.
    EXPECT_THROW(Easing::ParseEaseType("outexpo"), std::invalid_argument);
    EXPECT_THROW(Easing::ParseEaseType(""), std::invalid_argument);

    const auto unknown = static_cast<EaseType>(99);
    // The try block is used instead of EXPECT_THROW because the message is checked as well: it
    // must carry the numeric value, as an unknown type has no name to print.
    try {
        Easing::Evaluate(unknown, 0.5f);
        ADD_FAILURE() << "an unknown ease type was evaluated";
    } catch (const Engine::NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "No implementation for 99");
    }
    EXPECT_THROW(Easing::ToString(unknown), Engine::NotImplementedError);
}

}  // namespace
}  // namespace Orvo::CommonToolkit::Sequencing
