// The photo cropper of the creation screen: the whole picture with a circle over the part to keep. A
// drag, the wheel, the arrow keys and + / - (or the hold buttons around it, for hands) move and zoom
// the circle; Crop (Enter, "Use photo") cuts the circle out by the resize rule, Cancel changes nothing.
// It takes the keyboard focus while open, so the arrows move the circle rather than the focus.
//
// Scene fields: those of Selectable, "photo" (the RawImage showing the picture; its size when the
// scene loads is the area the picture is fitted into), "circle" (the ring's RectTransform, a child of
// the photo anchored at its top-left corner). Main thread only.
#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/raw_image.h"
#include "engine/render/pixel_image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/selectable.h"

namespace Kinetra::UI::Scenes::MainMenu::ProfileManagement {

class PhotoCropper : public Engine::Selectable {
public:
    // The smallest circle, in picture pixels (smaller pictures: their shorter side).
    static constexpr int MinSide = 48;
    // A press moves the circle by this part of its diameter, or zooms by this factor.
    static constexpr float MoveStep = 0.1f;
    static constexpr float ZoomStep = 1.15f;

    Engine::Live<Engine::RawImage> photo;
    Engine::Live<Engine::RectTransform> circle;
    // Shown while open (none: the cropper's own node).
    Engine::Live<Engine::Node> screen;

    using CropHandler = std::function<void(const Engine::PixelImage& cropped)>;
    // Shows image with the circle at centre (picture pixels, y down) of diameter side, clamped inside.
    void Open(Engine::PixelImage image, glm::vec2 centre, int side, CropHandler onCrop, std::function<void()> onCancel);
    bool IsOpen() const;
    glm::vec2 Centre() const { return centre_; }
    int Side() const { return side_; }

    // In steps of MoveStep × the diameter; x right, y down.
    void Move(glm::vec2 steps);
    // factor > 1 takes in more of the picture.
    void Zoom(float factor);
    void MoveLeft() { Move({-1, 0}); }
    void MoveRight() { Move({1, 0}); }
    void MoveUp() { Move({0, -1}); }
    void MoveDown() { Move({0, 1}); }
    void ZoomIn() { Zoom(1.0f / ZoomStep); }
    void ZoomOut() { Zoom(ZoomStep); }
    void Crop();
    void Cancel();

    void OnSubmit() override { Crop(); }
    bool OnNavigate(glm::vec2 direction) override;
    void OnDrag(const Engine::PointerEventData& data) override;

    template <typename Builder> static void Reflect(Builder& type) {
        Selectable::Reflect(type);
        type.Field("photo", &PhotoCropper::photo)
            .Field("circle", &PhotoCropper::circle)
            .Field("screen", &PhotoCropper::screen)
            .Method("MoveLeft", &PhotoCropper::MoveLeft)
            .Method("MoveRight", &PhotoCropper::MoveRight)
            .Method("MoveUp", &PhotoCropper::MoveUp)
            .Method("MoveDown", &PhotoCropper::MoveDown)
            .Method("ZoomIn", &PhotoCropper::ZoomIn)
            .Method("ZoomOut", &PhotoCropper::ZoomOut)
            .Method("Crop", &PhotoCropper::Crop)
            .Method("Cancel", &PhotoCropper::Cancel);
    }

    // The wheel and + / - zoom.
    void OnUpdate() override;

private:
    Engine::Node& Screen() { return screen ? *screen.Get() : GetNode(); }
    const Engine::Node& Screen() const { return screen ? *screen.Get() : GetNode(); }
    void Clamp();
    void Layout();

    Engine::PixelImage source_;
    glm::vec2 centre_{0.0f};
    int side_ = 0;
    // The photo's size as the scene set it: the area a picture is fitted into.
    glm::vec2 area_{0.0f};
    float scale_ = 1.0f;  // canvas units per picture pixel
    CropHandler onCrop_;
    std::function<void()> onCancel_;
};

}  // namespace Kinetra::UI::Scenes::MainMenu::ProfileManagement
