// A world with a headless display and one screen-sized canvas, for tests that lay out and draw UI.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/canvas.h"
#include "engine/render/color.h"
#include "engine/render/display.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"

namespace RenderTest {

class UiFixture : public testing::Test {
protected:
    static constexpr int screenWidth = 200;
    static constexpr int screenHeight = 100;

    void SetUp() override;
    void TearDown() override;

    // A node under `parent` (the canvas when null) with a RectTransform set from the arguments.
    Engine::RectTransform& AddRect(const std::string& name, glm::vec2 anchoredPosition, glm::vec2 size,
                                   Engine::Node* parent = nullptr, glm::vec2 anchorMin = glm::vec2(0.5f),
                                   glm::vec2 anchorMax = glm::vec2(0.5f), glm::vec2 pivot = glm::vec2(0.5f));
    Engine::Image& AddImage(const std::string& name, Engine::Color color, glm::vec2 anchoredPosition, glm::vec2 size,
                            Engine::Node* parent = nullptr);
    // Runs one frame (input, update, render) and returns what was drawn.
    Engine::PixelImage Frame();

    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::Display> display;
    std::unique_ptr<Engine::RenderLoop> loop;
    Engine::Canvas* canvas = nullptr;
    Engine::PixelImage lastFrame;
};

// Pixel (x, y) with y counted up from the bottom, as UI world space counts it.
Engine::Color PixelAt(const Engine::PixelImage& image, int x, int yUp);
// Channel distance within `tolerance` (0..1).
::testing::AssertionResult ColorNear(Engine::Color actual, Engine::Color expected, float tolerance = 0.02f);

}  // namespace RenderTest
