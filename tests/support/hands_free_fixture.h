// A world with one screen-sized canvas and markers placed by hand, for tests of anything the
// hands-free hit test drives (buttons, moves, calibration targets). Header-only; link kinetra_ui.
//
//   HandsFreeWorld scene;                       // 1920 x 1080, canvas scaled to a 1920 x 1080 reference
//   auto& button = scene.AddElement<UITrackedPointHoldInteractable>("Play", {960, 540}, {200, 100});
//   TestMarker& hand = scene.AddMarker({960, 540});
//   scene.Step();                               // markers check in their update, elements late-update
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/node.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"
#include "engine/render/screen.h"
#include "engine/world.h"
#include "ui/pointtracking/tracked_point_interactable.h"
#include "ui/pointtracking/tracked_point_marker.h"

namespace Kinetra::Testing {

// A marker at a chosen place that checks once per frame and counts the hit test's callbacks.
class TestMarker : public UI::PointTracking::TrackedPointMarker {
public:
    Core::BodyTracking::UIPointType pointType = Core::BodyTracking::UIPointType::LeftHand;
    int playerIndex = 0;
    bool tracking = true;
    // Off: the test runs the hit test itself.
    bool autoCheck = true;
    int begins = 0;
    int ends = 0;

    glm::vec2 NormalizedPosition() const override { return {0.5f, 0.5f}; }
    Core::BodyTracking::UIPointType PointType() const override { return pointType; }
    Core::Colors::ColorName ColorName() const override { return Core::Colors::ColorName::White; }
    int PlayerIndex() const override { return playerIndex; }
    bool HasTracking() const override { return tracking; }
    bool HasColorAssignment() const override { return false; }

    void OnUpdate() override {
        if (autoCheck) CheckForCollisionsOncePerFrame();
    }
    void OnBeginInteracting(UI::PointTracking::UITrackedPointInteractable&) override { ++begins; }
    void OnEndInteracting(UI::PointTracking::UITrackedPointInteractable&) override { ++ends; }

    // Centre in screen pixels (the canvas covers the screen from its bottom-left corner).
    void MoveTo(glm::vec2 centre) { RectTrans()->anchoredPosition = centre; }
};

class HandsFreeWorld {
public:
    static constexpr float Width = 1920;
    static constexpr float Height = 1080;

    explicit HandsFreeWorld(glm::vec2 screen = {Width, Height}, glm::vec2 reference = {Width, Height}) {
        Engine::Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        canvas = &world->CreateNode("Canvas");
        auto& scaler = canvas->AddComponent<Engine::CanvasScaler>();
        scaler.uiScaleMode = Engine::ScaleMode::ScaleWithScreenSize;
        scaler.referenceResolution = reference;
        scaler.matchWidthOrHeight = 1;
        canvas->AddComponent<Engine::Canvas>();
    }
    ~HandsFreeWorld() {
        world.reset();
        Engine::Screen::SetSize(static_cast<int>(Width), static_cast<int>(Height));
    }
    HandsFreeWorld(const HandsFreeWorld&) = delete;
    HandsFreeWorld& operator=(const HandsFreeWorld&) = delete;

    // A node under `parent` (the canvas when null) whose rectangle is centred at `centre` (canvas
    // units from the bottom-left corner) with `size`.
    Engine::Node& AddRect(const std::string& name, glm::vec2 centre, glm::vec2 size, Engine::Node* parent = nullptr) {
        Engine::Node& node = world->CreateNode(name, parent ? parent : canvas);
        auto& rect = node.AddComponent<Engine::RectTransform>();
        if (!parent || parent == canvas) rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
        rect.anchoredPosition = centre;
        rect.sizeDelta = size;
        return node;
    }
    template <typename Element>
    Element& AddElement(const std::string& name, glm::vec2 centre, glm::vec2 size, Engine::Node* parent = nullptr) {
        return AddRect(name, centre, size, parent).AddComponent<Element>();
    }
    TestMarker& AddMarker(glm::vec2 centre, glm::vec2 size = {40, 40}) {
        return AddRect("Marker" + std::to_string(++markers), centre, size).AddComponent<TestMarker>();
    }
    void Step(double seconds = 1.0 / 60.0) { world->Step(seconds); }
    void StepFor(double seconds, double step = 1.0 / 60.0) {
        for (double elapsed = 0; elapsed + 1e-9 < seconds; elapsed += step) world->Step(step);
    }

    std::unique_ptr<Engine::World> world = std::make_unique<Engine::World>();
    Engine::Node* canvas = nullptr;

private:
    int markers = 0;
};

}  // namespace Kinetra::Testing
