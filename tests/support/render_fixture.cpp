/*
 * Draws UI off screen for a test and reads the result back as pixels. SetUp has to run before the
 * Add methods, which create nodes in its world and fall back to its canvas as parent. Frame then
 * steps the world and copies out the display's pixels, which PixelAt looks up and ColorNear
 * compares. The world, display and loop are shared by these methods and released in TearDown.
 */
#include "support/render_fixture.h"

#include <cmath>

#include "engine/render/event_system.h"
#include "engine/render/input.h"
#include "engine/render/register.h"
#include "engine/render/screen.h"

namespace RenderTest {

void UiFixture::SetUp() {
    Engine::RegisterRenderComponents();
    // Input, event system and safe area are static and outlive the fixture, so what an earlier
    // test left there is cleared first.
    Engine::Input::Reset();
    Engine::EventSystem::Reset();
    Engine::Screen::SetSafeAreaOverride({});
    world = std::make_unique<Engine::World>();
    display = Engine::Display::Open({.headless = true, .width = screenWidth, .height = screenHeight, .title = "test"});
    loop = std::make_unique<Engine::RenderLoop>(*world, *display);
    Engine::Node& canvasNode = world->CreateNode("Canvas");
    canvas = &canvasNode.AddComponent<Engine::Canvas>();
}

void UiFixture::TearDown() {
    // The loop was built on references to the world and the display, so it goes before both.
    loop.reset();
    world.reset();
    display.reset();
}

Engine::RectTransform& UiFixture::AddRect(const std::string& name, glm::vec2 anchoredPosition, glm::vec2 size,
                                          Engine::Node* parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot) {
    Engine::Node& node = world->CreateNode(name, parent ? parent : &canvas->GetNode());
    auto& rect = node.AddComponent<Engine::RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.pivot = pivot;
    rect.anchoredPosition = anchoredPosition;
    rect.sizeDelta = size;
    return rect;
}

Engine::Image& UiFixture::AddImage(const std::string& name, Engine::Color color, glm::vec2 anchoredPosition, glm::vec2 size,
                                   Engine::Node* parent) {
    // Anchors and pivot keep AddRect's defaults of 0.5, so anchoredPosition runs from the parent's
    // centre to the image's centre.
    Engine::RectTransform& rect = AddRect(name, anchoredPosition, size, parent);
    auto& image = rect.GetNode().AddComponent<Engine::Image>();
    image.color = color;
    return image;
}

Engine::PixelImage UiFixture::Frame() {
    // The off-screen target keeps the frame after Present, so it can be read after the step.
    world->Step(1.0 / 60.0);
    lastFrame = display->ReadPixels();
    return lastFrame;
}

// Image rows count down from the top: with a height of 100, yUp 0 reads row 99 and yUp 99 reads
// row 0.
Engine::Color PixelAt(const Engine::PixelImage& image, int x, int yUp) { return image.At(x, image.height - 1 - yUp); }

::testing::AssertionResult ColorNear(Engine::Color actual, Engine::Color expected, float tolerance) {
    // The largest channel difference decides, not the sum: at a tolerance of 0.02, four channels
    // each off by 0.015 pass, while a single one off by 0.03 fails.
    const float distance = std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                                     std::abs(actual.b - expected.b), std::abs(actual.a - expected.a)});
    if (distance <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
                                         << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
                                         << expected.a << ")";
}

}  // namespace RenderTest
