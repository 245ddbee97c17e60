// Small drawn effects:
//   ParticleBurst        a burst of round particles from the node's pivot (count, start colour range,
//                        speed, lifetime, gravity), fading out over their life; the material's
//                        "_EmissionColor" tints them too
//   LineRenderer         a polyline of a width and colour in the node's space, optionally shaded
//                        from startColor at the first point to endColor at the last (by length)
//   FrameSequencePlayer  steps an Image through the cells of a sprite sheet at a frame rate
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/render/graphic.h"

namespace Engine {

class ParticleBurst : public Graphic {
public:
    int count = 30;
    Color startColorMin = Color::White();
    Color startColorMax = Color::White();
    float speedMin = 100;
    float speedMax = 300;
    float lifetimeMin = 0.5f;
    float lifetimeMax = 1.0f;
    // Units per second squared in the node's space (y up).
    glm::vec2 gravity{0.0f, -400.0f};
    float size = 12;
    bool playOnEnable = true;
    std::uint32_t seed = 1;

    // Emits `count` particles now (adding to those alive).
    void Play();
    int AliveCount() const { return static_cast<int>(particles_.size()); }
    // Moves the particles (the engine calls it every frame).
    void Simulate(float deltaSeconds);

    void OnEnable() override;
    void OnUpdate() override;
    void Draw(DrawContext& context) override;
    bool Raycast(glm::vec2) const override { return false; }

    template <typename Builder>
    static void Reflect(Builder& type) {
        Graphic::Reflect(type);
        type.Field("count", &ParticleBurst::count)
            .Field("startColorMin", &ParticleBurst::startColorMin)
            .Field("startColorMax", &ParticleBurst::startColorMax)
            .Field("speedMin", &ParticleBurst::speedMin)
            .Field("speedMax", &ParticleBurst::speedMax)
            .Field("lifetimeMin", &ParticleBurst::lifetimeMin)
            .Field("lifetimeMax", &ParticleBurst::lifetimeMax)
            .Field("gravity", &ParticleBurst::gravity)
            .Field("size", &ParticleBurst::size)
            .Field("playOnEnable", &ParticleBurst::playOnEnable)
            .Field("seed", &ParticleBurst::seed)
            .Method("Play", &ParticleBurst::Play);
    }

private:
    struct Particle {
        glm::vec2 position{0.0f};
        glm::vec2 velocity{0.0f};
        Color tint;
        float age = 0;
        float lifetime = 1;
    };
    std::vector<Particle> particles_;
    std::mt19937 random_{1};
    bool seeded_ = false;
};

class LineRenderer : public Graphic {
public:
    std::vector<glm::vec2> points;
    float width = 4;
    bool loop = false;
    // A gradient along the line, times the graphic's colour: startColor at the first point, endColor
    // at the last, linear in the distance along the line (white and white: none).
    Color startColor = Color::White();
    Color endColor = Color::White();

    // The gradient's colour at a fraction 0..1 of the line's length (before the graphic's colour).
    Color GradientAt(float fraction) const;

    void Draw(DrawContext& context) override;
    bool Raycast(glm::vec2) const override { return false; }

    template <typename Builder>
    static void Reflect(Builder& type) {
        Graphic::Reflect(type);
        type.Field("points", &LineRenderer::points)
            .Field("width", &LineRenderer::width)
            .Field("loop", &LineRenderer::loop)
            .Field("startColor", &LineRenderer::startColor)
            .Field("endColor", &LineRenderer::endColor);
    }
};

class FrameSequencePlayer : public Component {
public:
    int columns = 1;
    int rows = 1;
    // Cells used, row by row from the top left; 0 means all.
    int frameCount = 0;
    float framesPerSecond = 12;
    bool loop = true;
    bool playOnEnable = true;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    int CurrentFrame() const { return frame_; }
    void ShowFrame(int frame);
    // Raised with the frame index whenever the shown frame changes.
    Event<int> FrameChanged;

    void OnEnable() override;
    void OnUpdate() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("columns", &FrameSequencePlayer::columns)
            .Field("rows", &FrameSequencePlayer::rows)
            .Field("frameCount", &FrameSequencePlayer::frameCount)
            .Field("framesPerSecond", &FrameSequencePlayer::framesPerSecond)
            .Field("loop", &FrameSequencePlayer::loop)
            .Field("playOnEnable", &FrameSequencePlayer::playOnEnable)
            .Method("Play", &FrameSequencePlayer::Play)
            .Method("Stop", &FrameSequencePlayer::Stop);
    }

private:
    int TotalFrames() const;
    bool playing_ = false;
    float time_ = 0;
    int frame_ = -1;
};

}  // namespace Engine
