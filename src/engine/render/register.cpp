/*
 * Fills the shared component registry with the UI and rendering components, pairing each C++ type
 * with the name that scene files use for it. The list holds only type names; the fields of a
 * component are listed by the class itself, as in RawImage::Reflect. The registration has to come
 * before any scene that uses these names is loaded.
 */
#include "engine/render/register.h"

#include "engine/reflection.h"
#include "engine/render/animator.h"
#include "engine/render/canvas.h"
#include "engine/render/effects.h"
#include "engine/render/dropdown.h"
#include "engine/render/image.h"
#include "engine/render/input_field.h"
#include "engine/render/layout.h"
#include "engine/render/raw_image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/scroll_rect.h"
#include "engine/render/selectable.h"
#include "engine/render/text.h"
#include "engine/render/video_player.h"

namespace Engine {

// The strings are part of the scene file format: renaming a class is harmless as long as its
// string stays, but changing a string breaks the scenes that use the old name. A new component
// needs its header included above and a line here.
void RegisterRenderComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasScaler>("CanvasScaler");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<RectMask2D>("RectMask2D");
    registry.Register<Image>("Image");
    registry.Register<RawImage>("RawImage");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button");
    registry.Register<Toggle>("Toggle");
    registry.Register<Slider>("Slider");
    registry.Register<KeyboardNavigation>("KeyboardNavigation");
    registry.Register<InputField>("InputField");
    registry.Register<Dropdown>("Dropdown");
    registry.Register<ScrollRect>("ScrollRect");
    registry.Register<LayoutElement>("LayoutElement");
    registry.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    registry.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    registry.Register<GridLayoutGroup>("GridLayoutGroup");
    registry.Register<ContentSizeFitter>("ContentSizeFitter");
    registry.Register<Animator>("Animator");
    registry.Register<ParticleBurst>("ParticleBurst");
    registry.Register<LineRenderer>("LineRenderer");
    registry.Register<FrameSequencePlayer>("FrameSequencePlayer");
    registry.Register<VideoPlayer>("VideoPlayer");
}

}  // namespace Engine
