/*
 * Keeps a chosen index into a list of option strings, mirrors it in a caption, and builds the open
 * list on demand. Show copies the template once per option and remembers the copies in items_;
 * picking one calls Hide, which destroys them, and then SetValue. Value changes made through
 * methods pass through SetValueWithoutNotify, which clamps the index before it is used.
 */
#include "engine/render/dropdown.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/render/event_system.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "engine/world.h"

namespace Engine {

void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    UpdateCaption();
}

void Dropdown::AddOptions(const std::vector<std::string>& added) {
    options.insert(options.end(), added.begin(), added.end());
    UpdateCaption();
}

void Dropdown::SetValueWithoutNotify(int newValue) {
    value = options.empty() ? 0 : std::clamp(newValue, 0, static_cast<int>(options.size()) - 1);
    UpdateCaption();
}

void Dropdown::SetValue(int newValue) {
    const int previous = value;
    SetValueWithoutNotify(newValue);
    // Compares after clamping, so asking for 9 when the last of three options (2) is already
    // chosen notifies nobody.
    if (value != previous) onValueChanged.Invoke(value);
}

void Dropdown::Step(int delta) {
    if (options.empty() || !IsInteractable()) return;
    const int count = static_cast<int>(options.size());
    // The second modulo handles C++'s negative remainders: with three options, stepping back from
    // 0 gives -1, then 2, the last one.
    SetValue(((value + delta) % count + count) % count);
}

void Dropdown::UpdateCaption() {
    if (Text* caption = captionText.Get()) caption->text = options.empty() ? std::string() : options[static_cast<std::size_t>(value)];
}

bool Dropdown::IsExpanded() const { return listRoot && listRoot->ActiveSelf(); }

void Dropdown::Show() {
    // Opening twice would add a second set of items to the list.
    if (IsExpanded() || !IsInteractable() || options.empty()) return;
    Node* root = listRoot.Get();
    RectTransform* content = listContent.Get();
    const Node* original = itemTemplate.Get();
    if (!root || !content || !original) return;
    root->SetActive(true);
    Selectable* chosen = nullptr;
    for (std::size_t index = 0; index < options.size(); ++index) {
        Node& item = GetNode().GetWorld().Instantiate(*original, &content->GetNode());
        item.SetActive(true);
        if (Text* label = item.GetComponentInChildren<Text>()) label->text = options[index];
        if (auto* button = item.GetComponentInChildren<Button>()) {
            const int choice = static_cast<int>(index);
            // The index is captured by value, one per button. The list closes first, so
            // onValueChanged listeners run with it already hidden.
            button->onClick.AddListener([this, choice] {
                Hide();
                SetValue(choice);
            });
            if (choice == value) chosen = button;
        }
        items_.emplace_back(&item);
    }
    if (chosen) EventSystem::SetSelected(chosen);
}

void Dropdown::Hide() {
    // An item may have been destroyed elsewhere, so each handle is tested first.
    for (const auto& item : items_)
        if (item) GetNode().GetWorld().Destroy(*item.Get());
    items_.clear();
    if (Node* root = listRoot.Get()) root->SetActive(false);
    EventSystem::SetSelected(this);
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

void Dropdown::OnSubmit() {
    if (IsActiveAndEnabled() && IsInteractable()) Show();
}

void Dropdown::OnLateUpdate() {
    Selectable::OnLateUpdate();
    // The fields are public and can change without a method call, so the caption is compared every
    // time and the index clamped again.
    if (Text* caption = captionText.Get(); caption && !options.empty()) {
        const std::string& shown = options[static_cast<std::size_t>(std::clamp(value, 0, static_cast<int>(options.size()) - 1))];
        if (caption->text != shown) caption->text = shown;
    }
}

void Dropdown::OnDisable() {
    // Otherwise the full-screen blocker would stay up and go on taking input.
    if (IsExpanded()) Hide();
}

}  // namespace Engine
