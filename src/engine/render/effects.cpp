/*
 * Builds the geometry for a particle burst and a polyline on the CPU, and steps an Image through
 * sprite sheet cells over time. Both drawn effects empty and refill mesh_ and indices_ in Draw,
 * then hand them to SubmitMesh. Particles are added by Play, moved, aged and removed by Simulate,
 * and only read by Draw. The frame player draws nothing itself: its clock feeds ShowFrame, which
 * sets the sprite rectangle of an Image on the same node and raises FrameChanged.
 */
#include "engine/render/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/shapes.h"
#include "engine/render/texture.h"
#include "engine/world.h"

namespace Engine {

void ParticleBurst::Play() {
    // Seeding waits for the first Play, so a seed set before then counts. Later bursts continue
    // the same random sequence; changing the seed after that has no effect.
    if (!seeded_) {
        random_.seed(seed);
        seeded_ = true;
    }
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto between = [&](float low, float high) { return low + (high - low) * unit(random_); };
    for (int index = 0; index < count; ++index) {
        const float angle = between(0.0f, 6.2831853f);
        Particle particle;
        particle.velocity = glm::vec2(std::cos(angle), std::sin(angle)) * between(speedMin, speedMax);
        particle.tint = Lerp(startColorMin, startColorMax, unit(random_));
        // The floor keeps the lifetime above zero, because Draw divides by it.
        particle.lifetime = std::max(0.01f, between(lifetimeMin, lifetimeMax));
        particles_.push_back(particle);
    }
}

void ParticleBurst::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleBurst::OnUpdate() { Simulate(GetWorld().Time().deltaTime); }

void ParticleBurst::Simulate(float deltaSeconds) {
    for (Particle& particle : particles_) {
        // Exact under constant gravity, so the path does not depend on the frame rate.
        particle.position += particle.velocity * deltaSeconds + gravity * (0.5f * deltaSeconds * deltaSeconds);
        particle.velocity += gravity * deltaSeconds;
        particle.age += deltaSeconds;
    }
    // Removal follows ageing, so each survivor has age below lifetime and still some opacity: age
    // 0.25 of 0.5 draws at half alpha.
    std::erase_if(particles_, [](const Particle& particle) { return particle.age >= particle.lifetime; });
}

void ParticleBurst::Draw(DrawContext& context) {
    if (particles_.empty()) return;
    // The circle is requested at its size after the node's scale, while the quads below stay in
    // the node's own units.
    const auto texture = ShapeTexture(ShapeKind::Circle, size * WorldScale());
    mesh_.clear();
    indices_.clear();
    Color tint = EffectiveColor();
    if (const auto shared = GetMaterial()) tint = tint * shared->GetColor("_EmissionColor");
    for (const Particle& particle : particles_) {
        Color shade = particle.tint * tint;
        shade.a *= 1.0f - particle.age / particle.lifetime;
        AppendQuad({particle.position.x - size / 2, particle.position.y - size / 2, size, size}, {0, 0, 1, 1}, shade);
    }
    SubmitMesh(context, texture.get());
}

Color LineRenderer::GradientAt(float fraction) const { return Lerp(startColor, endColor, std::clamp(fraction, 0.0f, 1.0f)); }

void LineRenderer::Draw(DrawContext& context) {
    const std::size_t count = points.size();
    if (count < 2 || width <= 0) return;
    mesh_.clear();
    indices_.clear();
    const Color tint = EffectiveColor();
    const std::size_t segments = loop ? count : count - 1;
    float total = 0;
    for (std::size_t index = 0; index < segments; ++index) total += glm::length(points[(index + 1) % count] - points[index]);
    const bool shaded = startColor != endColor;
    float walked = 0;
    for (std::size_t index = 0; index < segments; ++index) {
        const glm::vec2 from = points[index];
        const glm::vec2 to = points[(index + 1) % count];
        const glm::vec2 along = to - from;
        const float length = glm::length(along);
        // Repeated points would divide by zero below. Skipping them leaves the gradient alone,
        // since they add nothing to total either.
        if (length <= 0) continue;
        // Segments of 30 and 10 units run from fraction 0 to 0.75 and from 0.75 to 1, so colours
        // meet at the joint.
        const Color startTint = tint * (shaded && total > 0 ? GradientAt(walked / total) : startColor);
        walked += length;
        const Color endTint = tint * (shaded && total > 0 ? GradientAt(walked / total) : startColor);
        // Each segment is extended by half the width at both ends so joints leave no gaps.
        const glm::vec2 direction = along / length;
        const glm::vec2 normal = glm::vec2(-direction.y, direction.x) * (width / 2);
        const glm::vec2 start = from - direction * (width / 2);
        const glm::vec2 end = to + direction * (width / 2);
        const int first = static_cast<int>(mesh_.size());
        mesh_.push_back({start + normal, startTint, {0, 0}});
        mesh_.push_back({end + normal, endTint, {0, 0}});
        mesh_.push_back({end - normal, endTint, {0, 0}});
        mesh_.push_back({start - normal, startTint, {0, 0}});
        // Two triangles share the diagonal from corner 0 to corner 2; the second quad's indices
        // start at 4.
        for (int offset : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + offset);
    }
    SubmitMesh(context, nullptr);
}

int FrameSequencePlayer::TotalFrames() const {
    // The result is at least 1, which the clamp in ShowFrame and the modulo in OnUpdate rely on. A
    // 4 by 2 sheet gives 6 for a frameCount of 6, but 8 for 20.
    const int cells = std::max(1, columns) * std::max(1, rows);
    return frameCount > 0 ? std::min(frameCount, cells) : cells;
}

void FrameSequencePlayer::Play() {
    playing_ = true;
    time_ = 0;
    ShowFrame(0);
}

void FrameSequencePlayer::Stop() { playing_ = false; }

void FrameSequencePlayer::ShowFrame(int frame) {
    frame = std::clamp(frame, 0, TotalFrames() - 1);
    if (Image* image = GetNode().GetComponent<Image>()) {
        const int columnCount = std::max(1, columns);
        const int rowCount = std::max(1, rows);
        const float width = 1.0f / static_cast<float>(columnCount);
        const float height = 1.0f / static_cast<float>(rowCount);
        // Frame 5 of a 4 by 2 sheet is column 1, row 1, giving {0.25, 0.5, 0.25, 0.5}.
        image->spriteRect = {static_cast<float>(frame % columnCount) * width, static_cast<float>(frame / columnCount) * height, width, height};
    }
    // frame_ starts at -1, so the first frame shown raises the event too. It is stored before
    // Raise, so handlers reading CurrentFrame get the new index.
    if (frame != frame_) {
        frame_ = frame;
        FrameChanged.Raise(frame);
    }
}

void FrameSequencePlayer::OnEnable() {
    if (playOnEnable) Play();
}

void FrameSequencePlayer::OnUpdate() {
    if (!playing_ || framesPerSecond <= 0) return;
    time_ += GetWorld().Time().deltaTime;
    int frame = static_cast<int>(std::floor(time_ * framesPerSecond));
    const int total = TotalFrames();
    // The last cell keeps its full time: 8 frames at 12 per second end at 0.67 seconds, not on
    // reaching frame 7. When looping, frame 15 becomes 7.
    if (frame >= total) {
        if (loop) frame %= total;
        else {
            frame = total - 1;
            playing_ = false;
        }
    }
    ShowFrame(frame);
}

}  // namespace Engine
