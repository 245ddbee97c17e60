// The dancer hand-over and how a figure's limbs follow their targets.
#include "testing/simulation/dancer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include <glm/geometric.hpp>

namespace Kinetra::Testing::Simulation {

namespace {

// The state shared by the threads, guarded by lock. The target lists are const and get replaced
// whole, so a reader may go on using one after the lock is released.
struct Board {
    std::mutex lock;
    std::vector<AnnouncedDancer> dancers;
    glm::ivec2 imageSize{0, 0};
    std::map<int, std::shared_ptr<const DancerTargets>> targets;
};

// A function-local static is built on first use, and the language makes that safe when two threads
// arrive together.
Board& TheBoard() {
    static Board board;
    return board;
}

constexpr std::array<std::pair<DancerSkill, std::string_view>, 4> skillNames{{
    {DancerSkill::Perfect, "perfect"},
    {DancerSkill::Sloppy, "sloppy"},
    {DancerSkill::Idle, "idle"},
    {DancerSkill::WrongLimb, "wrong-limb"},
}};

// Smoothstep: 0 and 1 map to themselves, 0.25 to about 0.156 and 0.5 to 0.5. The clamp lets
// callers pass times before the start or after the end and get the end positions.
double Ease(double fraction) {
    const double t = std::clamp(fraction, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// At a stature of 330 px the speed is 825 px per second: 412.5 px takes 0.5 s, while 100 px is
// raised to the 0.25 s minimum. Taking the stature as at least 1 keeps the divisor above zero.
double TravelSeconds(const glm::vec2 from, const glm::vec2 to, const float stature) {
    const double speed = static_cast<double>(MaximumLimbSpeed * std::max(stature, 1.0f));
    return std::max(MinimumTravelSeconds, static_cast<double>(glm::length(to - from)) / speed);
}

glm::vec2 Blend(const glm::vec2 from, const glm::vec2 to, const double fraction) {
    return from + (to - from) * static_cast<float>(Ease(fraction));
}

}  // namespace

std::string_view NameOf(const DancerSkill skill) {
    for (const auto& [value, name] : skillNames)
        if (value == skill) return name;
    return "perfect";
}

std::optional<DancerSkill> DancerSkillNamed(const std::string_view name) {
    for (const auto& [value, known] : skillNames)
        if (known == name) return value;
    return std::nullopt;
}

// Targets are keyed by person index, which means something else in a new script, so the old ones
// go in the same locked step. Targets published before this call are lost.
void DancerBoard::Announce(std::vector<AnnouncedDancer> dancers, const int imageWidth, const int imageHeight) {
    Board& board = TheBoard();
    const std::lock_guard guard(board.lock);
    board.dancers = std::move(dancers);
    board.imageSize = {imageWidth, imageHeight};
    board.targets.clear();
}

std::vector<AnnouncedDancer> DancerBoard::Dancers() {
    Board& board = TheBoard();
    const std::lock_guard guard(board.lock);
    return board.dancers;
}

glm::ivec2 DancerBoard::ImageSize() {
    Board& board = TheBoard();
    const std::lock_guard guard(board.lock);
    return board.imageSize;
}

void DancerBoard::Publish(const int personIndex, std::shared_ptr<const DancerTargets> targets) {
    Board& board = TheBoard();
    // Declared before the guard on purpose: locals are destroyed in reverse order, so the lock is
    // released before the old list can be freed.
    std::shared_ptr<const DancerTargets> replaced;  // freed outside the lock
    const std::lock_guard guard(board.lock);
    replaced = std::exchange(board.targets[personIndex], std::move(targets));
}

std::shared_ptr<const DancerTargets> DancerBoard::Targets(const int personIndex) {
    Board& board = TheBoard();
    const std::lock_guard guard(board.lock);
    // Uses find because indexing would add an empty entry. The returned pointer shares ownership,
    // so the list outlives a later Publish; check it for null before dereferencing.
    const auto found = board.targets.find(personIndex);
    return found == board.targets.end() ? nullptr : found->second;
}

void DancerBoard::Clear() { Announce({}, 0, 0); }

// The limb travels to the point, waits there, then follows the stroke if there is one. The result
// depends only on the arguments, so any time can be asked for in any order.
glm::vec2 DancerLimbEnd(const DancerTarget& target, const glm::vec2 start, const double seconds, const float stature) {
    const double travel = TravelSeconds(start, target.point, stature);
    // With from 1.0, travel 0.4 and the 0.2 s settling time, a strokeFrom of 1.5 is put back to
    // 1.6.
    const double strokeStart = std::max(target.strokeFrom, target.from + travel + StrokeSettleSeconds);
    if (target.stroke.empty() || seconds <= strokeStart) return Blend(start, target.point, (seconds - target.from) / travel);
    float length = 0.0f;
    glm::vec2 previous = target.point;
    for (const glm::vec2 point : target.stroke) {
        length += glm::distance(previous, point);
        previous = point;
    }
    // Eased at both ends; smoothstep peaks at 1.5 times the mean speed, which the cap bounds.
    const double speed = static_cast<double>(MaximumLimbSpeed * std::max(stature, 1.0f));
    // At a stature of 330 px, a 330 px stroke needs at least 1.5 * 330 / 825 = 0.6 s, so a
    // requested 0.3 s becomes 0.6 s.
    const double strokeSeconds = std::max(target.strokeSeconds, 1.5 * static_cast<double>(length) / speed);
    // The distance covered along the whole polyline. A stroke with neither length nor duration
    // counts as complete, which avoids dividing by zero.
    float along = static_cast<float>(Ease(strokeSeconds > 0.0 ? (seconds - strokeStart) / strokeSeconds : 1.0)) * length;
    previous = target.point;
    for (const glm::vec2 point : target.stroke) {
        const float segment = glm::distance(previous, point);
        // For a stroke from (0,0) through (100,0) to (100,50), 75 px along gives (75,0), and 120
        // px leaves 20 for the second segment: (100,20). Repeated points have zero length and are
        // passed over.
        if (along <= segment && segment > 0.0f) return previous + (point - previous) * (along / segment);
        along -= segment;
        previous = point;
    }
    return target.stroke.back();
}

double DancerWalkSeconds(const DancerStep& step, const float stature) {
    const DancerStance& a = step.fromStance;
    const DancerStance& b = step.toStance;
    const float size = std::max(stature, 1.0f);
    // The largest of the three changes sets the pace. At a stature of 330 px, a scale change of
    // 0.2 counts as 66 px; with 396 px sideways the walk lasts 396 / 396 = 1 s.
    const float distance = std::max({std::abs(b.x - a.x), std::abs(b.drop - a.drop), std::abs(b.scale - a.scale) * size});
    return std::max(MinimumWalkSeconds, static_cast<double>(distance) / static_cast<double>(WalkingSpeed * size));
}

// The last step that has begun wins, which relies on the steps being in time order. It starts from
// its own fromStance even if the previous walk is unfinished, so that stance must match where the
// figure is to avoid a jump. Before the first step the stance is neutral.
DancerStance DancerStanceAt(const std::vector<DancerStep>& steps, const double seconds, const float stature) {
    const DancerStep* current = nullptr;
    for (const DancerStep& step : steps)
        if (step.from <= seconds) current = &step;
    if (!current) return {};
    const DancerStance& a = current->fromStance;
    const DancerStance& b = current->toStance;
    const float t = static_cast<float>(Ease((seconds - current->from) / DancerWalkSeconds(*current, stature)));
    return {a.x + (b.x - a.x) * t, a.drop + (b.drop - a.drop) * t, a.scale + (b.scale - a.scale) * t};
}

// The walk comes first because the limbs' rest positions and speeds are taken from the moved and
// scaled figure. Target points are absolute image pixels and do not shift with the walk.
void ApplyDancerTargets(Pose& pose, const DancerTargets& targets, const double seconds) {
    if (const DancerStance stance = DancerStanceAt(targets.steps, seconds, pose.placement.stature);
        stance.x != 0.0f || stance.drop != 0.0f || stance.scale != 1.0f) {
        const glm::vec2 floor = pose.placement.floor;
        const glm::vec2 moved = floor + glm::vec2(stance.x, stance.drop);
        // With the floor at (320,450) and a stance of x 50, drop 10, scale 1.1, a joint at
        // (320,250) goes to (370,460) + 1.1 * (0,-200) = (370,240).
        for (glm::vec2& joint : pose.joints) joint = moved + (joint - floor) * stance.scale;
        pose.placement.floor = moved;
        pose.placement.stature *= stance.scale;
    }
    const float stature = pose.placement.stature;
    for (const Limb limb : {Limb::LeftArm, Limb::RightArm, Limb::LeftLeg, Limb::RightLeg}) {
        const glm::vec2 rest = pose[JointsOf(limb).end];
        // The latest target of this limb that has begun; the one before it, if still held when this one
        // began, is where the limb set off from.
        const DancerTarget* current = nullptr;
        const DancerTarget* before = nullptr;
        for (const DancerTarget& target : targets.targets) {
            if (target.limb != limb || target.from > seconds) continue;
            // The list need not be sorted: with starts 3, 1, 2 at second 4, current is 3 and
            // before ends up as 2. On equal starts the later entry becomes current.
            if (!current || target.from >= current->from) {
                before = current;
                current = &target;
            } else if (!before || target.from > before->from) {
                before = &target;
            }
        }
        if (!current) continue;
        // Evaluated at the moment the new target begins, so a limb interrupted on its way sets off
        // from where it had got to, not from the old target's point.
        const glm::vec2 start = before && before->until >= current->from ? DancerLimbEnd(*before, rest, current->from, stature) : rest;
        glm::vec2 end;
        if (seconds <= current->until) {
            end = DancerLimbEnd(*current, start, seconds, stature);
        } else {
            // Where it had got to when the target ended, then back to rest.
            const glm::vec2 reached = DancerLimbEnd(*current, start, current->until, stature);
            const double back = TravelSeconds(reached, rest, stature);
            // Once the way back is over the keyframed limb is left as it is, without running the
            // IK on it.
            if (seconds - current->until >= back) continue;
            end = Blend(reached, rest, (seconds - current->until) / back);
        }
        Reach(pose, limb, end);
    }
}

}  // namespace Kinetra::Testing::Simulation
