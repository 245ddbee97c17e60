// A drop-down list: the caption shows the chosen option; a click, Enter or Space opens the list (copies
// of `itemTemplate` under `listContent`, the chosen one focused), and choosing an item sets the value
// and closes it. The open list covers the screen with `listRoot`'s blocker, so only its items take input.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/render/rect_transform.h"
#include "engine/render/selectable.h"
#include "engine/render/text.h"

namespace Engine {

class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    int value = 0;
    Live<Text> captionText;
    // Shown while open (a full-screen blocker with the list on it).
    Live<Node> listRoot;
    Live<RectTransform> listContent;
    // An inactive node with a Button and a Text below it: one copy per option.
    Live<Node> itemTemplate;
    WiredEvent<int> onValueChanged;

    void ClearOptions();
    void AddOptions(const std::vector<std::string>& added);
    // Clamped into the options (0 when there are none); notifies when it changed.
    void SetValue(int newValue);
    void SetValueWithoutNotify(int newValue);
    // One step, wrapping around (the arrow buttons beside it).
    void Next() { Step(1); }
    void Previous() { Step(-1); }
    void Show();
    void Hide();
    bool IsExpanded() const;

    void OnPointerClick(const PointerEventData& data) override;
    void OnSubmit() override;
    void OnLateUpdate() override;
    void OnDisable() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        Selectable::Reflect(type);
        type.Field("options", &Dropdown::options)
            .Field("value", &Dropdown::value)
            .Field("captionText", &Dropdown::captionText)
            .Field("listRoot", &Dropdown::listRoot)
            .Field("listContent", &Dropdown::listContent)
            .Field("itemTemplate", &Dropdown::itemTemplate)
            .Field("onValueChanged", &Dropdown::onValueChanged)
            .Method("SetValue", &Dropdown::SetValue)
            .Method("Next", &Dropdown::Next)
            .Method("Previous", &Dropdown::Previous)
            .Method("Show", &Dropdown::Show)
            .Method("Hide", &Dropdown::Hide);
    }

private:
    void Step(int delta);
    void UpdateCaption();
    std::vector<Live<Node>> items_;
};

}  // namespace Engine
