// The on-screen camera view: provides its own rectangle, so that what is drawn over the camera image
// (the tracked players) can place normalised camera coordinates on it. With a raw image showing the
// camera, the rectangle is fitted to the image's aspect inside its parent (centred, letterboxed), so
// that it covers exactly the camera image.
//
// Scene fields: those of BaseMonoProvider, "rawImage" (the raw image showing the camera; none: the
// rectangle is left as laid out), "fitToCamera" (default true).
#pragma once

#include <glm/vec2.hpp>

#include "engine/object.h"
#include "engine/render/raw_image.h"
#include "engine/render/rect_transform.h"
#include "toolkit/memory/base_mono_provider.h"

namespace Kinetra {

class WebcamView : public Orvo::CommonToolkit::MemoryManagement::BaseMonoProvider<Engine::RectTransform*> {
public:
    Engine::Live<Engine::RawImage> rawImage;
    bool fitToCamera = true;

    void OnLateUpdate() override;
    // The view's rectangle, looked up once.
    Engine::RectTransform* Get() const override;

    // The size of content of aspect width / height fitted inside `bounds` (0 x 0 for an empty content).
    static glm::vec2 AspectFit(glm::vec2 bounds, int contentWidth, int contentHeight);

    template <typename Builder> static void Reflect(Builder& type) {
        BaseMonoProvider<Engine::RectTransform*>::Reflect(type);
        type.Field("rawImage", &WebcamView::rawImage).Field("fitToCamera", &WebcamView::fitToCamera);
    }

private:
    mutable Engine::Live<Engine::RectTransform> rectTransform;
    mutable bool looked_ = false;
};

}  // namespace Kinetra
