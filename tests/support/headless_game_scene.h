// A game scene test's base: the game as the executable makes it with no camera, headless at 1280 × 720,
// audio on a stepped clock and the persistent objects placed, so a test loads a scene and steps frames.
#pragma once

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/camera/camera_source.h"
#include "engine/render/display.h"
#include "engine/render/render_loop.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "testing/debugview/debug_view_components.h"

namespace KinetraTesting {

class HeadlessGameScene : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::CameraSettings::SetSource(Engine::CameraSource::Parse("none"));
        Engine::CameraSettings::SetPacing(Engine::CameraPacing::Stepped);
        Kinetra::Core::RegisterGameComponents();
        Kinetra::Testing::DebugView::RegisterDebugViewComponents();
        audio = std::make_unique<Engine::Audio::AudioSystem>(world, Engine::Audio::AudioClock::Stepped);
        display = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "test"});
        loop.emplace(world, *display);
        Kinetra::Core::CoreSystems::PlaceInPersistentScene(world);
    }
    // One frame; a failed scene load fails the test.
    void Step() {
        world.Step(1.0 / 60.0);
        ASSERT_FALSE(load && load->failed) << load->error;
    }

    Engine::World world;
    std::unique_ptr<Engine::Audio::AudioSystem> audio;
    std::unique_ptr<Engine::Display> display;
    std::optional<Engine::RenderLoop> loop;
    std::shared_ptr<const Engine::SceneLoadOperation> load;
};

}  // namespace KinetraTesting
