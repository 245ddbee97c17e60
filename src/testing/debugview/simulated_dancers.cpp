#include "testing/debugview/simulated_dancers.h"

#include <algorithm>
#include <memory>

#include "engine/node.h"
#include "engine/render/rect_transform.h"
#include "engine/world.h"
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

}  // namespace

Kinetra::WebcamView* SimulatedDancers::CameraView() {
    if (!cameraView && Engine::World::HasCurrent()) {
        const auto views = Engine::World::Current().FindAll<Kinetra::WebcamView>();
        if (!views.empty()) cameraView = views.front();
    }
    return cameraView.Get();
}

void SimulatedDancers::Follow(Gameplay::BaseMove<>& move, const Simulation::AnnouncedDancer& dancer, const double now) {
    Followed entry;
    entry.move = &move;
    entry.personIndex = dancer.personIndex;
    const Simulation::DancerSettings& settings = dancer.settings;
    std::mt19937_64& random = random_.try_emplace(dancer.personIndex, settings.seed).first->second;
    double late = 0.0;
    if (settings.skill == DancerSkill::Sloppy) {
        // Two draws per move whatever the outcome, so one choice does not shift the others.
        const double skipDraw = std::uniform_real_distribution<double>(0.0, 1.0)(random);
        const double lateDraw = std::uniform_real_distribution<double>(0.0, 1.0)(random);
        entry.skipped = skipDraw < settings.missRate;
        late = lateDraw * settings.lateSeconds;
    }
    entry.skipped = entry.skipped || settings.skill == DancerSkill::Idle;
    const Limb limb = LimbOf(move.moveRef ? move.moveRef->limb : Core::BodyTracking::UIPointType::LeftHand);
    entry.target.limb = settings.skill == DancerSkill::WrongLimb ? OtherSide(limb) : limb;
    entry.target.from = now + late;
    entry.target.until = 1e12;
    followed_.push_back(entry);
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
        if (!move || !IsLive(*move) || !move->moveRef || move->moveRef->type != Gameplay::MoveType::TOUCH) continue;
        for (const Simulation::AnnouncedDancer& dancer : dancers) {
            if (dancer.settings.player - 1 != move->targetPlayerIndex) continue;
            const bool known = std::any_of(followed_.begin(), followed_.end(), [&](const Followed& entry) {
                return entry.move.Get() == move && entry.personIndex == dancer.personIndex;
            });
            if (!known) Follow(*move, dancer, now);
        }
    }

    // Where each move is in the image now (grids move), and which have ended.
    const Engine::Rect bounds = area->GetRect();
    const Engine::Rect world = area->WorldRect();
    const WebcamManagement::CameraImageMapping mapping(bounds, view->rawImage.Get());
    const glm::vec2 imageSize{static_cast<float>(frame->width), static_cast<float>(frame->height)};
    for (Followed& entry : followed_) {
        Gameplay::BaseMove<>* move = entry.move.Get();
        if (!move || !IsLive(*move)) {
            if (!entry.ended) entry.target.until = std::max(now, entry.target.from);
            entry.ended = true;
            continue;
        }
        const auto* rect = move->GetNode().GetComponent<Engine::RectTransform>();
        if (!rect || world.width <= 0.0f || world.height <= 0.0f) continue;
        const glm::vec2 centre = rect->WorldRect().Center();
        const glm::vec2 local = bounds.Min() + (centre - world.Min()) / world.Size() * bounds.Size();
        entry.target.point = mapping.ToNormalised(local) * imageSize;
    }
    std::erase_if(followed_, [now](const Followed& entry) { return entry.ended && now - entry.target.until > KeepEndedSeconds; });

    for (const Simulation::AnnouncedDancer& dancer : dancers) {
        auto targets = std::make_shared<Simulation::DancerTargets>();
        for (const Followed& entry : followed_)
            if (entry.personIndex == dancer.personIndex && !entry.skipped) targets->targets.push_back(entry.target);
        Simulation::DancerBoard::Publish(dancer.personIndex, std::move(targets));
        if (std::find(published_.begin(), published_.end(), dancer.personIndex) == published_.end()) published_.push_back(dancer.personIndex);
    }
}

void SimulatedDancers::OnDisable() {
    // The figures go back to their keyframes.
    for (const int person : published_) Simulation::DancerBoard::Publish(person, nullptr);
    published_.clear();
    followed_.clear();
    random_.clear();
}

}  // namespace Kinetra::Testing::DebugView
