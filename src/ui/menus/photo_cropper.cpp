/*
 * Keeps a square selection, a centre and a side in picture pixels, over its own copy of the
 * picture. Drags, keys, buttons and the wheel change the centre or the side and then go through
 * Clamp, which pulls the selection back inside the picture and has Layout redraw it. An empty
 * source_ means closed: Crop and Cancel empty it before they call their handler.
 */
#include "ui/menus/photo_cropper.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <SDL_keycode.h>

#include "engine/node.h"
#include "engine/render/input.h"
#include "engine/render/texture.h"
#include "ui/menus/profile_screens.h"

namespace Kinetra::UI::Scenes::MainMenu::ProfileManagement {

void PhotoCropper::Open(Engine::PixelImage image, glm::vec2 centre, int side, CropHandler onCrop, std::function<void()> onCancel) {
    source_ = std::move(image);
    centre_ = centre;
    side_ = side;
    onCrop_ = std::move(onCrop);
    onCancel_ = std::move(onCancel);
    if (Engine::RawImage* shown = photo.Get()) {
        auto* rect = shown->GetNode().GetComponent<Engine::RectTransform>();
        // Read only while area_ is still zero, because Layout overwrites sizeDelta with the fitted
        // size; reading it again would take the last picture's size for the area.
        if (rect && area_ == glm::vec2(0.0f)) area_ = rect->sizeDelta;
        shown->SetTexture(std::make_shared<Engine::Texture>(source_));
    }
    Screen().SetActive(true);
    GetNode().SetActive(true);
    Clamp();
    Engine::EventSystem::SetSelected(this);
}

bool PhotoCropper::IsOpen() const { return Screen().ActiveInHierarchy() && !source_.Empty(); }

void PhotoCropper::Move(glm::vec2 steps) {
    centre_ += steps * (MoveStep * static_cast<float>(side_));
    Clamp();
}

void PhotoCropper::Zoom(float factor) {
    side_ = static_cast<int>(std::lround(static_cast<float>(side_) * factor));
    Clamp();
}

void PhotoCropper::Clamp() {
    if (source_.Empty()) return;
    const int shorter = std::min(source_.width, source_.height);
    // The side is settled first, as the centre's limits depend on it. The inner min keeps the
    // bounds in order: a 40 by 60 picture gives min(48, 40) = 40, so the side is fixed at 40.
    side_ = std::clamp(side_, std::min(MinSide, shorter), shorter);
    const float half = static_cast<float>(side_) * 0.5f;
    centre_.x = std::clamp(centre_.x, half, static_cast<float>(source_.width) - half);
    centre_.y = std::clamp(centre_.y, half, static_cast<float>(source_.height) - half);
    Layout();
}

void PhotoCropper::Layout() {
    Engine::RawImage* shown = photo.Get();
    auto* rect = shown ? shown->GetNode().GetComponent<Engine::RectTransform>() : nullptr;
    if (!rect || source_.Empty()) return;
    // The smaller ratio fits the whole picture: 800 by 600 in a 400 by 400 area gives 0.5, drawn
    // as 400 by 300.
    scale_ = std::min(area_.x / static_cast<float>(source_.width), area_.y / static_cast<float>(source_.height));
    rect->sizeDelta = glm::vec2(static_cast<float>(source_.width), static_cast<float>(source_.height)) * scale_;
    if (Engine::RectTransform* ring = circle.Get()) {
        ring->anchoredPosition = glm::vec2(centre_.x, -centre_.y) * scale_;
        ring->sizeDelta = glm::vec2(static_cast<float>(side_) * scale_);
    }
}

void PhotoCropper::Crop() {
    if (!IsOpen()) return;
    const Engine::PixelImage cropped = PhotoCroppingController::CropToCircle(
        source_, static_cast<int>(std::lround(centre_.x)), static_cast<int>(std::lround(centre_.y)), side_);
    // The handler is moved out and the cropper closed before the call, so a handler that opens the
    // cropper again keeps its new picture.
    CropHandler done = std::move(onCrop_);
    source_ = {};
    Screen().SetActive(false);
    if (done) done(cropped);
}

void PhotoCropper::Cancel() {
    if (!IsOpen()) return;
    std::function<void()> cancelled = std::move(onCancel_);
    source_ = {};
    Screen().SetActive(false);
    if (cancelled) cancelled();
}

bool PhotoCropper::OnNavigate(glm::vec2 direction) {
    // Arrows move the circle (y up on screen, down in the picture); the focus stays here.
    Move({direction.x, -direction.y});
    return true;
}

void PhotoCropper::OnDrag(const Engine::PointerEventData& data) {
    Engine::RawImage* shown = photo.Get();
    auto* rect = shown ? shown->GetNode().GetComponent<Engine::RectTransform>() : nullptr;
    if (!rect || source_.Empty()) return;
    // Screen pixels per picture pixel, as drawn.
    const float perPixel = rect->WorldRect().width / static_cast<float>(source_.width);
    if (perPixel <= 0) return;
    // At 0.5 screen pixels per picture pixel, a drag of 10 moves the centre by 20.
    centre_ += glm::vec2(data.delta.x, -data.delta.y) / perPixel;
    Clamp();
}

void PhotoCropper::OnUpdate() {
    if (source_.Empty()) return;
    // The minus makes a positive notch zoom in: a side of 200 becomes 200 / 1.15, rounded to 174.
    if (const float notches = Engine::Input::MouseWheel(); notches != 0) Zoom(std::pow(ZoomStep, -notches));
    if (Engine::Input::GetKeyDown(SDLK_PLUS) || Engine::Input::GetKeyDown(SDLK_EQUALS) || Engine::Input::GetKeyDown(SDLK_KP_PLUS))
        ZoomIn();
    if (Engine::Input::GetKeyDown(SDLK_MINUS) || Engine::Input::GetKeyDown(SDLK_KP_MINUS)) ZoomOut();
}

}  // namespace Kinetra::UI::Scenes::MainMenu::ProfileManagement
