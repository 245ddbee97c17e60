#include "testing/debugview/simulated_dancers.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "calibration_ui/calibration_ui_controller.h"
#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"
#include "gameplay/grid/grid_manager.h"
#include "gameplay/moves/clap.h"
#include "gameplay/moves/pose.h"
#include "gameplay/moves/swipe.h"
#include "testing/simulation/body_proportions.h"
#include "tracking/webcam/camera_image_mapping.h"
#include "ui/pointtracking/tracked_point_interactable.h"

namespace Kinetra::Testing::DebugView {
namespace {

using Simulation::DancerSkill;
using Simulation::Limb;

Limb LimbOf(const Core::BodyTracking::UIPointType point) {
    // Both count the person's own limbs in the same order: left hand, right hand, left foot, right foot.
    return static_cast<Limb>(std::clamp(static_cast<int>(point), 0, 3));
}

Limb OtherSide(const Limb limb) {
    switch (limb) {
    case Limb::LeftArm: return Limb::RightArm;
    case Limb::RightArm: return Limb::LeftArm;
    case Limb::LeftLeg: return Limb::RightLeg;
    case Limb::RightLeg: return Limb::LeftLeg;
    }
    return limb;
}

bool IsLive(const Gameplay::BaseMove<>& move) {
    return !move.WasCleared() && !Gameplay::HasEnded(move.GetMoveState());
}

glm::vec2 CentreOf(const Engine::Node& node) {
    const auto* rect = node.GetComponent<Engine::RectTransform>();
    return rect ? rect->WorldRect().Center() : glm::vec2(node.Position());
}

// The two hands of a clap meet side by side, as hands do, not in one point (the pose model would
// take two wrists in one place for one).
constexpr float ClapHalfGap = 0.12f;  // of the clap's own width

constexpr double NotYet = 1e12;
// Camera-image pixels a grid may stray before the figure walks after it (the lock-step reading of
// tweened grids is never quite still).
constexpr float WalkThreshold = 6.0f;
// The least distance between two dancers' floor points, in statures: shoulder to shoulder.
constexpr float SideBySide = 0.42f;

// The outline pictures' boxes, in statures above the floor (the calibration scene draws them so): the
// full-body one from just below the feet to above the head, the upper-body one from the hips up.
struct OutlineBox {
    float bottom;
    float top;
};
constexpr OutlineBox FullBodyBox{-0.02f, 1.10f};
constexpr OutlineBox UpperBodyBox{0.45f, 1.12f};

bool Differs(const Simulation::DancerStance& a, const Simulation::DancerStance& b, const float stature) {
    return std::abs(a.x - b.x) > WalkThreshold || std::abs(a.drop - b.drop) > WalkThreshold || std::abs(a.scale - b.scale) * stature > WalkThreshold;
}

}  // namespace

Simulation::DancerStance SimulatedDancers::StanceNow(const Simulation::AnnouncedDancer& dancer, const double now) const {
    const auto walked = walks_.find(dancer.personIndex);
    return walked == walks_.end() ? Simulation::DancerStance{} : Simulation::DancerStanceAt(walked->second.steps, now, dancer.stature);
}

template <typename ToImage>
void SimulatedDancers::HoldOutlines(const std::vector<Simulation::AnnouncedDancer>& dancers, const double now, const ToImage& toImage,
                                    std::map<int, Simulation::DancerStance>& wanted) {
    using Core::Calibration::CalibrationUIController;
    const CalibrationUIController* calibration = CalibrationUIController::Current();
    const bool holding = calibration && calibration->CurrentPhase() != CalibrationUIController::Phase::Finishing;
    for (const Simulation::AnnouncedDancer& dancer : dancers) {
        Outline& outline = outlines_[dancer.personIndex];
        if (!holding) {
            // The screen moves on: every limb lets go (one not yet set off never does).
            if (!outline.done)
                for (Simulation::DancerTarget& target : outline.targets) target.until = std::max(std::min(target.until, now), target.from);
            outline.done = !outline.targets.empty() || outline.done;
            continue;
        }
        if (dancer.settings.skill == DancerSkill::Idle) continue;
        const Core::Calibration::PlayerCalibrationDisplay* display = nullptr;
        for (const auto* candidate : calibration->activeDisplays)
            if (candidate && candidate->playerIndex == dancer.settings.player - 1) display = candidate;
        if (!display || !display->currentBodyTargets) continue;
        const bool upperBody = display->currentBodyTargets == &display->upperBody;
        const Engine::Image* picture = upperBody ? display->upperBodyOutlineImage.Get() : display->outlineImage.Get();
        const auto* pictureRect = picture ? picture->GetNode().GetComponent<Engine::RectTransform>() : display->GetNode().GetComponent<Engine::RectTransform>();
        if (!pictureRect) continue;
        const Engine::Rect onScreen = pictureRect->WorldRect();
        const glm::vec2 a = toImage(onScreen.Min());
        const glm::vec2 b = toImage(onScreen.Max());
        const glm::vec2 low = glm::min(a, b);
        const glm::vec2 high = glm::max(a, b);
        if (high.y - low.y <= 1.0f) continue;
        const OutlineBox box = upperBody ? UpperBodyBox : FullBodyBox;
        const float stature = (high.y - low.y) / (box.top - box.bottom);
        const float floorY = high.y + stature * box.bottom;
        wanted[dancer.personIndex] = {(low.x + high.x) * 0.5f - dancer.floorX, floorY - dancer.floorY, stature / std::max(dancer.stature, 1.0f)};

        const auto& points = display->currentBodyTargets->allTargetPoints;
        if (outline.targets.size() != points.size() || outline.done) {
            // A new outline (or the other body mode's): set off again once standing in it.
            outline = Outline{};
            for (const auto* point : points) {
                Simulation::DancerTarget target;
                target.limb = point ? LimbOf(point->pointType) : Limb::LeftArm;
                target.from = NotYet;
                target.until = 1e12;
                outline.targets.push_back(target);
            }
        }
        for (std::size_t index = 0; index < points.size(); ++index)
            if (points[index]) outline.targets[index].point = toImage(CentreOf(points[index]->GetNode()));
        // Each pair (hands, then feet) is held uncrossed, as a person does: facing the camera, the own
        // left limb is the one on the image's right.
        for (std::size_t first = 0; first + 1 < outline.targets.size(); first += 2) {
            const bool leftFirst = outline.targets[first].point.x >= outline.targets[first + 1].point.x;
            const Limb left = first == 0 ? Limb::LeftArm : Limb::LeftLeg;
            outline.targets[first].limb = leftFirst ? left : OtherSide(left);
            outline.targets[first + 1].limb = leftFirst ? OtherSide(left) : left;
        }
    }
}

Kinetra::WebcamView* SimulatedDancers::CameraView() {
    if (!cameraView && Engine::World::HasCurrent()) {
        const auto views = Engine::World::Current().FindAll<Kinetra::WebcamView>();
        if (!views.empty()) cameraView = views.front();
    }
    return cameraView.Get();
}

void SimulatedDancers::Follow(Gameplay::BaseMove<>& move, const Simulation::AnnouncedDancer& dancer) {
    Followed entry;
    entry.move = &move;
    entry.personIndex = dancer.personIndex;
    const Simulation::DancerSettings& settings = dancer.settings;
    std::mt19937_64& random = random_.try_emplace(dancer.personIndex, settings.seed).first->second;
    if (settings.skill == DancerSkill::Sloppy) {
        // Two draws per move whatever the outcome, so one choice does not shift the others.
        const double skipDraw = std::uniform_real_distribution<double>(0.0, 1.0)(random);
        const double lateDraw = std::uniform_real_distribution<double>(0.0, 1.0)(random);
        entry.skipped = skipDraw < settings.missRate;
        entry.late = lateDraw * settings.lateSeconds;
        if (entry.skipped)
            Engine::Log::Info("Simulated dancer of player ", settings.player, " leaves out a move at cell ", move.moveRef->position.x, ",",
                              move.moveRef->position.y);
    }
    entry.skipped = entry.skipped || settings.skill == DancerSkill::Idle;
    const auto limbFor = [&](const Core::BodyTracking::UIPointType point) {
        const Limb limb = LimbOf(point);
        return settings.skill == DancerSkill::WrongLimb ? OtherSide(limb) : limb;
    };
    const auto add = [&](const Core::BodyTracking::UIPointType point) {
        Simulation::DancerTarget target;
        target.limb = limbFor(point);
        target.from = NotYet;
        target.until = 1e12;
        entry.targets.push_back(target);
        entry.assigned.push_back(false);
    };
    if (auto* pose = dynamic_cast<Gameplay::MoveTypes::Pose*>(&move)) {
        for (const auto& spot : pose->subSpotControllers)
            if (spot) add(spot->limbAssignment);
    } else if (auto* clap = dynamic_cast<Gameplay::MoveTypes::Clap*>(&move)) {
        add(clap->FirstHand());
        add(clap->SecondHand());
    } else {
        add(move.moveRef->limb);
    }
    followed_.push_back(std::move(entry));
}

template <typename ToImage>
void SimulatedDancers::Aim(Followed& entry, Gameplay::BaseMove<>& move, const double now, const ToImage& toImage) const {
    const bool alive = move.GetMoveState() == Gameplay::MoveState::ALIVE || move.GetMoveState() == Gameplay::MoveState::PAUSED;
    const bool turnedAlive = alive && !entry.aliveSeen;
    entry.aliveSeen = entry.aliveSeen || alive;
    if (auto* swipe = dynamic_cast<Gameplay::MoveTypes::Swipe*>(&move)) {
        // Onto the handle where the path starts, then along the chevrons once the swipe is alive.
        const std::vector<glm::vec2>& chevrons = swipe->Path().Chevrons();
        if (chevrons.empty() || entry.targets.empty()) return;
        Simulation::DancerTarget& target = entry.targets.front();
        target.point = toImage(glm::vec2(swipe->FromPathUnits(chevrons.front())));
        target.stroke.clear();
        for (std::size_t index = 1; index < chevrons.size(); ++index) target.stroke.push_back(toImage(glm::vec2(swipe->FromPathUnits(chevrons[index]))));
        if (turnedAlive) target.strokeFrom = now;
        else if (!entry.aliveSeen) target.strokeFrom = NotYet;
        target.strokeSeconds = StrokeSeconds;
        if (swipe->Path().IsCurved()) entry.arcCentre = toImage(glm::vec2(swipe->FromPathUnits(swipe->Path().Center())));
        return;
    }
    if (auto* pose = dynamic_cast<Gameplay::MoveTypes::Pose*>(&move)) {
        for (std::size_t index = 0; index < entry.targets.size() && index < pose->subSpotControllers.size(); ++index)
            if (const auto& spot = pose->subSpotControllers[index]) entry.targets[index].point = toImage(CentreOf(spot->GetNode()));
        return;
    }
    if (dynamic_cast<Gameplay::MoveTypes::Clap*>(&move)) {
        // Both hands set off once it is alive: hands already on it then would have to leave and come back.
        const auto* rect = move.GetNode().GetComponent<Engine::RectTransform>();
        const glm::vec2 centre = CentreOf(move.GetNode());
        const float gap = rect ? rect->WorldRect().width * ClapHalfGap : 0.0f;
        for (std::size_t index = 0; index < entry.targets.size(); ++index) {
            Simulation::DancerTarget& target = entry.targets[index];
            // The first hand is the chart's limb; on screen a left hand stands left.
            const bool left = target.limb == Limb::LeftArm;
            target.point = toImage(centre + glm::vec2(left ? -gap : gap, 0.0f));
        }
        return;
    }
    for (Simulation::DancerTarget& target : entry.targets) target.point = toImage(CentreOf(move.GetNode()));
}

void SimulatedDancers::AssignLimbs(const int personIndex, const double now) {
    for (const Limb limb : {Limb::LeftArm, Limb::RightArm, Limb::LeftLeg, Limb::RightLeg}) {
        Followed* waiting = nullptr;
        std::size_t waitingIndex = 0;
        bool busy = false;
        for (Followed& entry : followed_) {
            if (entry.personIndex != personIndex || entry.skipped || entry.ended) continue;
            for (std::size_t index = 0; index < entry.targets.size(); ++index) {
                if (entry.targets[index].limb != limb) continue;
                if (entry.assigned[index]) busy = true;
                else if (!waiting) {
                    waiting = &entry;
                    waitingIndex = index;
                }
            }
        }
        if (busy || !waiting) continue;
        // A clap is taken up only once alive: hands already on it then would have to leave and come back.
        if (auto* move = waiting->move.Get(); dynamic_cast<Gameplay::MoveTypes::Clap*>(move) && !waiting->aliveSeen) continue;
        waiting->assigned[waitingIndex] = true;
        waiting->targets[waitingIndex].from = now + waiting->late;
    }
}

void SimulatedDancers::OnLateUpdate() {
    const std::vector<Simulation::AnnouncedDancer> dancers = Simulation::DancerBoard::Dancers();
    if (dancers.empty() || !frames_.HasValue()) return;
    const Engine::SharedCameraFrame frame = frames_.Get();
    Kinetra::WebcamView* view = CameraView();
    Engine::RectTransform* area = view ? view->Get() : nullptr;
    if (!frame || frame->width <= 0 || frame->height <= 0 || !area) return;
    const double now = frame->streamSeconds;

    // New moves of each dancer's player.
    for (UI::PointTracking::UITrackedPointInteractable* registered : UI::PointTracking::UITrackedPointInteractable::registeredBaseMoves) {
        auto* move = dynamic_cast<Gameplay::BaseMove<>*>(registered);
        if (!move || !IsLive(*move) || !move->moveRef) continue;
        for (const Simulation::AnnouncedDancer& dancer : dancers) {
            if (dancer.settings.player - 1 != move->targetPlayerIndex) continue;
            const bool known = std::any_of(followed_.begin(), followed_.end(), [&](const Followed& entry) {
                return entry.move.Get() == move && entry.personIndex == dancer.personIndex;
            });
            if (!known) Follow(*move, dancer);
        }
    }

    // Where each move is in the image now (grids move), and which have ended.
    const Engine::Rect bounds = area->GetRect();
    const Engine::Rect world = area->WorldRect();
    if (world.width <= 0.0f || world.height <= 0.0f) return;
    const WebcamManagement::CameraImageMapping mapping(bounds, view->rawImage.Get());
    const glm::vec2 imageSize{static_cast<float>(frame->width), static_cast<float>(frame->height)};
    const auto toImage = [&](const glm::vec2 screen) {
        const glm::vec2 local = bounds.Min() + (screen - world.Min()) / world.Size() * bounds.Size();
        return mapping.ToNormalised(local) * imageSize;
    };
    for (Followed& entry : followed_) {
        Gameplay::BaseMove<>* move = entry.move.Get();
        if (!move || !IsLive(*move)) {
            if (!entry.ended)
                for (std::size_t index = 0; index < entry.targets.size(); ++index)
                    entry.targets[index].until = entry.assigned[index] ? now : entry.targets[index].from;
            entry.ended = true;
            continue;
        }
        Aim(entry, *move, now, toImage);
    }
    std::erase_if(followed_, [now](const Followed& entry) {
        return entry.ended && std::all_of(entry.targets.begin(), entry.targets.end(),
                                          [now](const Simulation::DancerTarget& target) { return now - target.until > KeepEndedSeconds; });
    });

    // Someone who walked in an earlier scene stands there still.
    for (const Simulation::AnnouncedDancer& dancer : dancers)
        if (!walks_.contains(dancer.personIndex))
            if (const auto published = Simulation::DancerBoard::Targets(dancer.personIndex)) walks_[dancer.personIndex].steps = published->steps;

    // On the calibration screen each walks into its outline and holds its targets.
    std::map<int, Simulation::DancerStance> wanted;
    HoldOutlines(dancers, now, toImage, wanted);

    // Each stands under its player's grid while the song or the tutorial plays (a new walk when the grid stands
    // elsewhere than the last walk led: switch sides, the twisted phase), never out of the picture, and
    // never in another dancer's place: where grids overlap they stand side by side and reach across.
    if (const auto state = Core::GameManager::CurrentGameState();
        state == Core::GameManager::GameState::Play || state == Core::GameManager::GameState::Tutorial) {
        std::map<int, float> standAt;
        std::vector<std::pair<float, const Simulation::AnnouncedDancer*>> order;
        for (const Simulation::AnnouncedDancer& dancer : dancers) {
            Engine::RectTransform* grid = dancer.settings.player == 2 ? Gameplay::GridManager::Player2Grid() : Gameplay::GridManager::Player1Grid();
            if (!grid) continue;
            const float margin = dancer.stature * 0.3f;
            standAt[dancer.personIndex] = std::clamp(toImage(grid->WorldRect().Center()).x, margin, std::max(margin, imageSize.x - margin));
            order.emplace_back(dancer.floorX + StanceNow(dancer, now).x, &dancer);
        }
        // Two dancers wanting the same place keep the sides they stand on now.
        std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
            const float wantedA = standAt[a.second->personIndex];
            const float wantedB = standAt[b.second->personIndex];
            if (std::abs(wantedA - wantedB) > 1.0f) return wantedA < wantedB;
            return a.first < b.first;
        });
        for (std::size_t index = 1; index < order.size(); ++index) {
            float& left = standAt[order[index - 1].second->personIndex];
            float& right = standAt[order[index].second->personIndex];
            const float gap = SideBySide * std::max(order[index - 1].second->stature, order[index].second->stature);
            if (right - left < gap) {
                const float middle = (left + right) * 0.5f;
                left = middle - gap * 0.5f;
                right = middle + gap * 0.5f;
            }
        }
        // Sideways only: nearer or farther stays as calibration left it.
        for (const Simulation::AnnouncedDancer& dancer : dancers)
            if (const auto found = standAt.find(dancer.personIndex); found != standAt.end()) {
                const Simulation::DancerStance led = walks_[dancer.personIndex].steps.empty() ? Simulation::DancerStance{}
                                                                                              : walks_[dancer.personIndex].steps.back().toStance;
                wanted[dancer.personIndex] = {found->second - dancer.floorX, led.drop, led.scale};
            }
    }
    // A curved swipe is swept round the arm's own side: the figure steps to stand with that shoulder
    // under the circle's centre (reaching across the face instead hides the wrist from the pose model),
    // and steps back once the swipe is over.
    for (const Simulation::AnnouncedDancer& dancer : dancers) {
        const Followed* arc = nullptr;
        for (const Followed& entry : followed_)
            if (entry.personIndex == dancer.personIndex && !entry.skipped && !entry.ended && entry.arcCentre && !entry.assigned.empty() &&
                entry.assigned.front())
                arc = &entry;
        const Walk& walk = walks_[dancer.personIndex];
        const Simulation::DancerStance led = walk.steps.empty() ? Simulation::DancerStance{} : walk.steps.back().toStance;
        const auto found = wanted.find(dancer.personIndex);
        Simulation::DancerStance stance = found != wanted.end() ? found->second : led;
        if (arc) {
            const Limb limb = arc->targets.front().limb;
            // Facing the camera, the own left shoulder is on the image's right.
            const float side = limb == Limb::LeftArm || limb == Limb::LeftLeg ? 1.0f : -1.0f;
            const float shoulder = side * Simulation::BodyProportions::ShoulderHalfWidth * dancer.stature * led.scale;
            if (!stepBackTo_.contains(dancer.personIndex)) stepBackTo_[dancer.personIndex] = stance.x;
            stance.x = arc->arcCentre->x - shoulder - dancer.floorX;
            wanted[dancer.personIndex] = stance;
        } else if (const auto back = stepBackTo_.find(dancer.personIndex); back != stepBackTo_.end()) {
            // Under a grid the grid says where to stand; elsewhere back to where it stood.
            if (found == wanted.end()) {
                stance.x = back->second;
                wanted[dancer.personIndex] = stance;
            }
            stepBackTo_.erase(back);
        }
    }
    for (const Simulation::AnnouncedDancer& dancer : dancers) {
        AssignLimbs(dancer.personIndex, now);
        auto targets = std::make_shared<Simulation::DancerTargets>();
        Walk& walk = walks_[dancer.personIndex];
        if (const auto found = wanted.find(dancer.personIndex); found != wanted.end()) {
            const Simulation::DancerStance led = walk.steps.empty() ? Simulation::DancerStance{} : walk.steps.back().toStance;
            if (Differs(found->second, led, dancer.stature)) walk.steps.push_back({now, StanceNow(dancer, now), found->second});
        }
        targets->steps = walk.steps;
        for (const Followed& entry : followed_)
            if (entry.personIndex == dancer.personIndex && !entry.skipped)
                for (std::size_t index = 0; index < entry.targets.size(); ++index)
                    if (entry.assigned[index]) targets->targets.push_back(entry.targets[index]);
        if (auto found = outlines_.find(dancer.personIndex); found != outlines_.end()) {
            // The limbs set off for the outline once the figure stands in it.
            const double standing = walk.steps.empty() ? now : walk.steps.back().from + Simulation::DancerWalkSeconds(walk.steps.back(), dancer.stature);
            for (Simulation::DancerTarget& target : found->second.targets) {
                if (target.from == NotYet && !found->second.done) target.from = std::max(now, standing);
                if (target.from != NotYet && now - target.until <= KeepEndedSeconds) targets->targets.push_back(target);
            }
        }
        Simulation::DancerBoard::Publish(dancer.personIndex, std::move(targets));
        if (std::find(published_.begin(), published_.end(), dancer.personIndex) == published_.end()) published_.push_back(dancer.personIndex);
    }
}

void SimulatedDancers::OnDisable() {
    // The limbs go back to rest; the figures stay where they walked (the next scene's dancers go on from there).
    for (const int person : published_) {
        auto stays = std::make_shared<Simulation::DancerTargets>();
        if (const auto walked = walks_.find(person); walked != walks_.end()) stays->steps = walked->second.steps;
        Simulation::DancerBoard::Publish(person, std::move(stays));
    }
    published_.clear();
    followed_.clear();
    walks_.clear();
    outlines_.clear();
    stepBackTo_.clear();
    random_.clear();
}

}  // namespace Kinetra::Testing::DebugView
