// Closed forms of the usual easing curves; constants are the customary ones (back overshoot 1.70158,
// elastic period a third of the run, bounce in four arcs).
#include "toolkit/sequencing/easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/errors.h"

namespace Orvo::CommonToolkit::Sequencing::Easing {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float BackOvershoot = 1.70158f;
// The larger overshoot applies to the in-out form, where each half of the curve has only half the
// height.
constexpr float BackOvershootInOut = BackOvershoot * 1.525f;
constexpr float ElasticStep = 2.0f * Pi / 3.0f;
// With progress multiplied by 20, a full swing takes 4.5 / 20 = 0.225 of the run.
constexpr float ElasticStepInOut = 2.0f * Pi / 4.5f;

// NaN is tested first because std::clamp would let it through. The public curves take their
// progress through here, so input beyond the ends gives the end values.
float Clamp(float progress) { return std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f); }

float OutBounceClamped(float t) {
    // Strength is the square of span, so the first arc reaches exactly 1 at t = 1 / 2.75. Each
    // later arc is centred by the subtraction and lifted so that it also meets 1 at its edges: the
    // second has half-width 0.5 / 2.75, giving 0.25 + 0.75 = 1. Changing one constant alone breaks
    // these joins.
    constexpr float strength = 7.5625f;
    constexpr float span = 2.75f;
    if (t < 1.0f / span) return strength * t * t;
    if (t < 2.0f / span) {
        t -= 1.5f / span;
        return strength * t * t + 0.75f;
    }
    if (t < 2.5f / span) {
        t -= 2.25f / span;
        return strength * t * t + 0.9375f;
    }
    t -= 2.625f / span;
    return strength * t * t + 0.984375f;
}

// Both name lookups scan this one table, so a name written by ToString is accepted by
// ParseEaseType. A new ease type needs an entry here and a case in Evaluate.
constexpr std::array<std::pair<EaseType, std::string_view>, 31> Names{{
    {EaseType::Linear, "Linear"},
    {EaseType::InSine, "InSine"}, {EaseType::OutSine, "OutSine"}, {EaseType::InOutSine, "InOutSine"},
    {EaseType::InQuad, "InQuad"}, {EaseType::OutQuad, "OutQuad"}, {EaseType::InOutQuad, "InOutQuad"},
    {EaseType::InCubic, "InCubic"}, {EaseType::OutCubic, "OutCubic"}, {EaseType::InOutCubic, "InOutCubic"},
    {EaseType::InQuart, "InQuart"}, {EaseType::OutQuart, "OutQuart"}, {EaseType::InOutQuart, "InOutQuart"},
    {EaseType::InQuint, "InQuint"}, {EaseType::OutQuint, "OutQuint"}, {EaseType::InOutQuint, "InOutQuint"},
    {EaseType::InExpo, "InExpo"}, {EaseType::OutExpo, "OutExpo"}, {EaseType::InOutExpo, "InOutExpo"},
    {EaseType::InCirc, "InCirc"}, {EaseType::OutCirc, "OutCirc"}, {EaseType::InOutCirc, "InOutCirc"},
    {EaseType::InBack, "InBack"}, {EaseType::OutBack, "OutBack"}, {EaseType::InOutBack, "InOutBack"},
    {EaseType::InElastic, "InElastic"}, {EaseType::OutElastic, "OutElastic"}, {EaseType::InOutElastic, "InOutElastic"},
    {EaseType::InBounce, "InBounce"}, {EaseType::OutBounce, "OutBounce"}, {EaseType::InOutBounce, "InOutBounce"},
}};

}  // namespace

float Linear(float progress) { return Clamp(progress); }

float InSine(float progress) { return 1.0f - std::cos(Clamp(progress) * Pi / 2.0f); }
// The out forms mirror the in forms: Out(p) equals 1 - In(1 - p).
float OutSine(float progress) { return std::sin(Clamp(progress) * Pi / 2.0f); }
float InOutSine(float progress) { return -(std::cos(Pi * Clamp(progress)) - 1.0f) / 2.0f; }

float InQuad(float progress) {
    const float t = Clamp(progress);
    return t * t;
}
float OutQuad(float progress) {
    // This is the remaining progress: at 0.75 it is 0.25, and the result is 1 - 0.0625 = 0.9375.
    const float t = 1.0f - Clamp(progress);
    return 1.0f - t * t;
}
float InOutQuad(float progress) {
    const float t = Clamp(progress);
    // The second half mirrors the first, and both give 0.5 at the middle. At 0.25 the result is
    // 0.125; at 0.75 it is 1 - 0.25 / 2 = 0.875.
    return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
}

float InCubic(float progress) { return std::pow(Clamp(progress), 3.0f); }
float OutCubic(float progress) { return 1.0f - std::pow(1.0f - Clamp(progress), 3.0f); }
float InOutCubic(float progress) {
    const float t = Clamp(progress);
    // The factor for power n is 2^(n-1), which makes the first half end at 0.5: here 4 × 0.125,
    // and likewise 8 / 16 for the fourth power and 16 / 32 for the fifth.
    return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
}

float InQuart(float progress) { return std::pow(Clamp(progress), 4.0f); }
float OutQuart(float progress) { return 1.0f - std::pow(1.0f - Clamp(progress), 4.0f); }
float InOutQuart(float progress) {
    const float t = Clamp(progress);
    return t < 0.5f ? 8.0f * std::pow(t, 4.0f) : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
}

float InQuint(float progress) { return std::pow(Clamp(progress), 5.0f); }
float OutQuint(float progress) { return 1.0f - std::pow(1.0f - Clamp(progress), 5.0f); }
float InOutQuint(float progress) {
    const float t = Clamp(progress);
    return t < 0.5f ? 16.0f * std::pow(t, 5.0f) : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
}

// The exponential forms are pinned at both ends: 2^-10 is not quite 0.
float InExpo(float progress) {
    const float t = Clamp(progress);
    // Only the start needs pinning, as the exponent is 0 at t = 1 and gives exactly 1. Halfway,
    // the result is 2^-5 = 0.03125.
    return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
}
float OutExpo(float progress) {
    const float t = Clamp(progress);
    // The exact comparison works because clamping returns precisely 1 for a finished run; the
    // formula alone would stop near 0.99902.
    return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
}
float InOutExpo(float progress) {
    const float t = Clamp(progress);
    if (t == 0.0f || t == 1.0f) return t;
    // Each half uses the exponential at double speed and half height: 0.25 gives 2^-5 / 2 =
    // 0.015625 and 0.75 gives 0.984375.
    return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
}

float InCirc(float progress) {
    const float t = Clamp(progress);
    // Clamping keeps t * t at or below 1, so the square root never receives a negative number. For
    // 0.6 the result is 1 - 0.8 = 0.2.
    return 1.0f - std::sqrt(1.0f - t * t);
}
float OutCirc(float progress) {
    const float t = Clamp(progress) - 1.0f;
    return std::sqrt(1.0f - t * t);
}
float InOutCirc(float progress) {
    const float t = Clamp(progress);
    return t < 0.5f ? (1.0f - std::sqrt(1.0f - std::pow(2.0f * t, 2.0f))) / 2.0f
                    : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
}

float InBack(float progress) {
    const float t = Clamp(progress);
    // The result is below 0 until t passes about 0.63, so callers must accept values outside 0 to
    // 1. At 0.5 it is about -0.088.
    return (BackOvershoot + 1.0f) * t * t * t - BackOvershoot * t * t;
}
float OutBack(float progress) {
    const float t = Clamp(progress) - 1.0f;
    // Here t runs from -1 to 0, which mirrors InBack and overshoots above 1 instead: progress 0.5
    // gives about 1.088.
    return 1.0f + (BackOvershoot + 1.0f) * t * t * t + BackOvershoot * t * t;
}
float InOutBack(float progress) {
    const float t = Clamp(progress);
    constexpr float c = BackOvershootInOut;
    // It dips below 0 in the first half and rises above 1 in the second: about -0.0997 at 0.25 and
    // 1.0997 at 0.75.
    return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((c + 1.0f) * 2.0f * t - c)) / 2.0f
                    : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c + 1.0f) * (t * 2.0f - 2.0f) + c) + 2.0f) / 2.0f;
}

float InElastic(float progress) {
    const float t = Clamp(progress);
    if (t == 0.0f || t == 1.0f) return t;
    // The offset 10.75 is 10 plus a quarter swing of 0.75, so the sine peaks as t reaches 1. At 0
    // the formula would leave about -0.0005, hence the early return for the ends.
    return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * ElasticStep);
}
float OutElastic(float progress) {
    const float t = Clamp(progress);
    if (t == 0.0f || t == 1.0f) return t;
    // The quarter-swing offset makes the sine -1 at the start, cancelling the added 1. Near the
    // end the swings fade but leave about 0.0005, which the early return removes.
    return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * ElasticStep) + 1.0f;
}
float InOutElastic(float progress) {
    const float t = Clamp(progress);
    if (t == 0.0f || t == 1.0f) return t;
    // At t = 0.5 the angle is -1.125 steps, a quarter turn back, so the sine is -1 and both
    // branches give 0.5.
    return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * ElasticStepInOut)) / 2.0f
                    : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * ElasticStepInOut)) / 2.0f + 1.0f;
}

float InBounce(float progress) { return 1.0f - OutBounceClamped(1.0f - Clamp(progress)); }
float OutBounce(float progress) { return OutBounceClamped(Clamp(progress)); }
float InOutBounce(float progress) {
    const float t = Clamp(progress);
    // Each half passes a rescaled progress that stays within 0 to 1, as the helper does no
    // clamping itself. At 0.25 the helper gives 0.765625 for 0.5, so the result is about 0.117; at
    // 0.75 it is about 0.883.
    return t < 0.5f ? (1.0f - OutBounceClamped(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounceClamped(2.0f * t - 1.0f)) / 2.0f;
}

float Evaluate(EaseType type, float progress) {
    // There is no default label, so a value cast from outside the listed enumerators reaches the
    // throw after the switch.
    switch (type) {
        case EaseType::Linear: return Linear(progress);
        case EaseType::InSine: return InSine(progress);
        case EaseType::OutSine: return OutSine(progress);
        case EaseType::InOutSine: return InOutSine(progress);
        case EaseType::InQuad: return InQuad(progress);
        case EaseType::OutQuad: return OutQuad(progress);
        case EaseType::InOutQuad: return InOutQuad(progress);
        case EaseType::InCubic: return InCubic(progress);
        case EaseType::OutCubic: return OutCubic(progress);
        case EaseType::InOutCubic: return InOutCubic(progress);
        case EaseType::InQuart: return InQuart(progress);
        case EaseType::OutQuart: return OutQuart(progress);
        case EaseType::InOutQuart: return InOutQuart(progress);
        case EaseType::InQuint: return InQuint(progress);
        case EaseType::OutQuint: return OutQuint(progress);
        case EaseType::InOutQuint: return InOutQuint(progress);
        case EaseType::InExpo: return InExpo(progress);
        case EaseType::OutExpo: return OutExpo(progress);
        case EaseType::InOutExpo: return InOutExpo(progress);
        case EaseType::InCirc: return InCirc(progress);
        case EaseType::OutCirc: return OutCirc(progress);
        case EaseType::InOutCirc: return InOutCirc(progress);
        case EaseType::InBack: return InBack(progress);
        case EaseType::OutBack: return OutBack(progress);
        case EaseType::InOutBack: return InOutBack(progress);
        case EaseType::InElastic: return InElastic(progress);
        case EaseType::OutElastic: return OutElastic(progress);
        case EaseType::InOutElastic: return InOutElastic(progress);
        case EaseType::InBounce: return InBounce(progress);
        case EaseType::OutBounce: return OutBounce(progress);
        case EaseType::InOutBounce: return InOutBounce(progress);
    }
    throw Engine::NotImplementedError::For(type);
}

EaseType ParseEaseType(std::string_view name) {
    for (const auto& [type, text] : Names) {
        // The match is exact and case-sensitive: "insine" is not found and ends in the exception.
        if (text == name) return type;
    }
    throw std::invalid_argument("Unknown ease type: " + std::string(name));
}

std::string_view ToString(EaseType type) {
    for (const auto& [candidate, text] : Names) {
        // The returned view points at a string literal, so it stays valid for the life of the
        // program.
        if (candidate == type) return text;
    }
    throw Engine::NotImplementedError::For(type);
}

}  // namespace Orvo::CommonToolkit::Sequencing::Easing
