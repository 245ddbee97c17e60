// Dancers: simulated people whose limbs follow the live game instead of keyframes. A script gives a
// person a "dancer" block; the game side (a component above gameplay) watches its player's moves on
// the main thread and publishes, per person, an immutable list of limb targets in camera-image
// pixels. The capture thread reads the newest list while it draws a frame. The two sides meet only
// here, so the simulation knows nothing of the game.
//
//     main thread:     DancerBoard::Publish(person, std::make_shared<const DancerTargets>(...));
//     capture thread:  ApplyDancerTargets(pose, *DancerBoard::Targets(person), seconds);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "testing/simulation/joint.h"
#include "testing/simulation/pose.h"

namespace Kinetra::Testing::Simulation {

enum class DancerSkill { Perfect, Sloppy, Idle, WrongLimb };

// Script names: "perfect", "sloppy", "idle", "wrong-limb".
std::string_view NameOf(DancerSkill skill);
std::optional<DancerSkill> DancerSkillNamed(std::string_view name);

struct DancerSettings {
    int player = 1;  // 1-based; the person's index + 1 unless the script says otherwise
    DancerSkill skill = DancerSkill::Perfect;
    double missRate = 0.0;     // sloppy: the fraction of moves left out
    double lateSeconds = 0.0;  // sloppy: arrivals late by up to this much
    std::uint64_t seed = 1;
};

// One limb end held on a camera-image point from `from` until `until` (stream seconds, the times of
// the script's frames). The limb travels there from rest starting at `from` and back after `until`.
// With a stroke (a swipe), the limb, once arrived and not before `strokeFrom`, draws the polyline
// from `point` through `stroke` in `strokeSeconds` (longer when the speed cap asks) and holds its end.
struct DancerTarget {
    Limb limb = Limb::LeftArm;
    glm::vec2 point{};
    double from = 0.0;
    double until = 0.0;
    std::vector<glm::vec2> stroke{};
    double strokeFrom = 0.0;
    double strokeSeconds = 0.0;
};

// Where the figure stands relative to its keyframes: `x` pixels sideways, its floor point `drop`
// pixels lower, its stature `scale` times the keyframed one (nearer the camera is lower and larger).
struct DancerStance {
    float x = 0.0f;
    float drop = 0.0f;
    float scale = 1.0f;
};

// The figure walks from one stance to another starting at `from`, at a walking pace, eased: to stand
// under a grid that moved, or in a calibration outline.
struct DancerStep {
    double from = 0.0;
    DancerStance fromStance{};
    DancerStance toStance{};
};

struct DancerTargets {
    std::vector<DancerTarget> targets;
    std::vector<DancerStep> steps{};  // in time order
};

// A dancer the camera announced: its person in the script and its settings.
struct AnnouncedDancer {
    int personIndex = 0;
    DancerSettings settings;
    // At the script's start: the game side places and paces walks with them.
    float stature = 330.0f;
    float floorX = 320.0f;
    float floorY = 450.0f;
};

// The hand-over between the game (main thread) and the simulated camera (capture thread): a short
// lock around shared pointers to immutable lists. Process-wide, as the camera source is.
class DancerBoard {
public:
    // Called by the simulated camera when it opens a script: replaces the dancers and drops every target.
    static void Announce(std::vector<AnnouncedDancer> dancers, int imageWidth, int imageHeight);
    static std::vector<AnnouncedDancer> Dancers();
    static glm::ivec2 ImageSize();
    static void Publish(int personIndex, std::shared_ptr<const DancerTargets> targets);
    // Null when nothing was published for the person.
    static std::shared_ptr<const DancerTargets> Targets(int personIndex);
    static void Clear();
};

// Human-like limits: limb ends travel at most this fast (statures per second), eased in and out, and
// never take less than MinimumTravelSeconds for a move.
inline constexpr float MaximumLimbSpeed = 2.5f;
inline constexpr double MinimumTravelSeconds = 0.25;
// A stroke starts this long after the limb arrived at its start, so the game sees it there first.
inline constexpr double StrokeSettleSeconds = 0.2;

// Walking pace (statures per second) and the shortest walk.
inline constexpr float WalkingSpeed = 1.2f;
inline constexpr double MinimumWalkSeconds = 0.5;

// How long the step's walk takes (`stature` is the keyframed one).
double DancerWalkSeconds(const DancerStep& step, float stature);
// Where the figure stands at `seconds` (`stature` is the keyframed one, which paces the walk).
DancerStance DancerStanceAt(const std::vector<DancerStep>& steps, double seconds, float stature);

// Where the target puts its limb end at `seconds` (from `start`, up to `until`).
glm::vec2 DancerLimbEnd(const DancerTarget& target, glm::vec2 start, double seconds, float stature);

// Moves (and scales, about its floor point) the figure by its walk, then its limbs (by two-bone IK, within reach) as the targets ask at
// `seconds`; limbs without a target keep the keyframed pose, which is their rest.
void ApplyDancerTargets(Pose& pose, const DancerTargets& targets, double seconds);

}  // namespace Kinetra::Testing::Simulation
