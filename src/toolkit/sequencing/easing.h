// The standard easing functions of tweens: each maps progress 0..1 to an eased value that starts at 0
// and ends at 1 (elastic and back overshoot in between). Progress outside 0..1 is clamped first, so
// no function yields NaN for a tween that overran by a frame.
#pragma once

#include <string_view>

namespace Orvo::CommonToolkit::Sequencing {

enum class EaseType {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

namespace Easing {

float Linear(float progress);
float InSine(float progress);
float OutSine(float progress);
float InOutSine(float progress);
float InQuad(float progress);
float OutQuad(float progress);
float InOutQuad(float progress);
float InCubic(float progress);
float OutCubic(float progress);
float InOutCubic(float progress);
float InQuart(float progress);
float OutQuart(float progress);
float InOutQuart(float progress);
float InQuint(float progress);
float OutQuint(float progress);
float InOutQuint(float progress);
float InExpo(float progress);
float OutExpo(float progress);
float InOutExpo(float progress);
float InCirc(float progress);
float OutCirc(float progress);
float InOutCirc(float progress);
float InBack(float progress);
float OutBack(float progress);
float InOutBack(float progress);
float InElastic(float progress);
float OutElastic(float progress);
float InOutElastic(float progress);
float InBounce(float progress);
float OutBounce(float progress);
float InOutBounce(float progress);

// The function of `type`; throws Engine::NotImplementedError for a value outside the enumeration.
float Evaluate(EaseType type, float progress);

// The type named "OutExpo", "InOutSine", ... as in scene files; throws std::invalid_argument for an unknown name.
EaseType ParseEaseType(std::string_view name);
std::string_view ToString(EaseType type);

}  // namespace Easing
}  // namespace Orvo::CommonToolkit::Sequencing
