// Small UI components: the safe-area fitter, the on-screen frame counter and a content-size fitter
// with a maximum size.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/render/layout.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "toolkit/memory/mono_identifiable.h"

namespace Orvo::CommonToolkit::UITools {

// Anchors its target to the screen's safe area on the chosen sides, again whenever the screen size changes.
class SafeArea : public MemoryManagement::MonoIdentifiable {
public:
    Engine::Live<Engine::RectTransform> targetRect;
    bool top = true;
    bool bottom = true;
    bool right = true;
    bool left = true;
    int cachedWidth = 0;
    int cachedHeight = 0;

    // False (and nothing changed) when the safe area reported is larger than the screen.
    bool Calculate();

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) {
        MonoIdentifiable::Reflect(type);
        type.Field("targetRect", &SafeArea::targetRect)
            .Field("top", &SafeArea::top)
            .Field("bottom", &SafeArea::bottom)
            .Field("right", &SafeArea::right)
            .Field("left", &SafeArea::left);
    }
};

struct FpsThreshold {
    int threshold = 60;
    Engine::Color color = Engine::Color::White();
};
void to_json(nlohmann::json& value, const FpsThreshold& threshold);
void from_json(const nlohmann::json& value, FpsThreshold& threshold);

// Shows "FPS: n" once a second, coloured by where n lies between the thresholds.
class FPS : public Engine::Component {
public:
    Engine::Live<Engine::Text> text;
    Engine::Color invalidColor = Engine::Color::Black();
    std::vector<FpsThreshold> thresholds = DefaultThresholds();
    bool debug = false;
    int debugFps = 0;
    int frameCount = 0;
    float timer = 0;

    static std::vector<FpsThreshold> DefaultThresholds();
    Engine::Color ColorFor(int framesPerSecond) const;
    // Counts one frame of `unscaledSeconds`; shows the count once a second has gathered.
    void CountFrame(float unscaledSeconds);

    void OnUpdate() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("text", &FPS::text)
            .Field("invalidColor", &FPS::invalidColor)
            .Field("thresholds", &FPS::thresholds)
            .Field("debug", &FPS::debug)
            .Field("debugFps", &FPS::debugFps);
    }
};

// A content-size fitter whose preferred sizes stop at maxWidth / maxHeight (when above 0).
class ContentSizeFitterWithMax : public Engine::ContentSizeFitter {
public:
    float maxWidth = -1;
    float maxHeight = -1;

    void Fit() override;

    template <typename Builder> static void Reflect(Builder& type) {
        ContentSizeFitter::Reflect(type);
        type.Field("maxWidth", &ContentSizeFitterWithMax::maxWidth).Field("maxHeight", &ContentSizeFitterWithMax::maxHeight);
    }
};

}  // namespace Orvo::CommonToolkit::UITools
