/*
 * Gives a set of texts one shared maximum font size. The first successful OnEnable records the
 * largest starting size and subscribes to language changes; from then on every trigger runs the
 * same Fit. Fit measures each text at the recorded size, takes the smallest result and applies it,
 * then stores the fitted strings, which StringsChanged compares against in the late update.
 */
#include "ui/widgets/text_autosize_group.h"

#include <algorithm>
#include <climits>

#include "engine/locale.h"
#include "engine/node.h"
#include "engine/render/layout.h"
#include "engine/render/rect_transform.h"

namespace Kinetra {
namespace {
// Lays a node out now: its own group arranges its children, then its rectangle is applied.
void LayOut(Engine::Node* node) {
    if (!node) return;
    if (auto* group = node->GetComponent<Engine::LayoutGroup>()) group->Arrange();
    if (auto* rect = node->GetComponent<Engine::RectTransform>()) rect->ApplyLayoutUpwards();
}
}  // namespace

void TextAutosizeGroup::OnEnable() {
    // Later enables must not read the sizes again: Fit has overwritten resizeTextMaxSize, so the
    // original maximum could no longer be found there.
    if (isInitialized_) {
        Fit();
        return;
    }
    std::erase_if(textMeshes, [](const Engine::Live<Engine::Text>& text) { return !text; });
    // With no texts left the component stays uninitialised, and the next enable tries the whole
    // setup again.
    if (textMeshes.empty()) return;
    for (const auto& text : textMeshes)
        originalMaxSize_ = std::max({originalMaxSize_, static_cast<float>(text->resizeTextMaxSize), static_cast<float>(text->fontSize)});
    isInitialized_ = true;
    Fit();
    // The subscription lasts while the component is disabled, hence the check inside. A language
    // change ignored that way is made up for by the Fit on the next enable.
    localeToken_ = Engine::Locale::OnLocaleChanged.Subscribe([this](const std::string&) {
        if (IsActiveAndEnabled()) Fit();
    });
    subscribed_ = true;
}

void TextAutosizeGroup::OnTeardown() {
    // The flag covers a component that never finished its setup and so holds no token.
    if (subscribed_) Engine::Locale::OnLocaleChanged.Unsubscribe(localeToken_);
    subscribed_ = false;
}

void TextAutosizeGroup::UpdateTextMeshes(Engine::Text*) {
    if (isInitialized_) Fit();
}

void TextAutosizeGroup::OnLateUpdate() {
    if (isInitialized_ && StringsChanged()) Fit();
}

bool TextAutosizeGroup::StringsChanged() const {
    // The sizes differ before the first completed fit, which counts as a change.
    if (fittedStrings_.size() != textMeshes.size()) return true;
    for (std::size_t index = 0; index < textMeshes.size(); ++index) {
        const Engine::Text* text = textMeshes[index].Get();
        if (text && text->text != fittedStrings_[index]) return true;
    }
    return false;
}

Engine::LayoutGroup* TextAutosizeGroup::FindLayoutGroup() const {
    if (auto* own = GetNode().GetComponent<Engine::LayoutGroup>()) return own;
    if (textMeshes.empty() || !textMeshes.front()) return nullptr;
    return textMeshes.front()->GetNode().GetComponentInParent<Engine::LayoutGroup>();
}

void TextAutosizeGroup::Fit() {
    Engine::LayoutGroup* group = FindLayoutGroup();
    const bool groupWasEnabled = group && group->Enabled();
    if (group) group->SetEnabled(true);
    const int largest = static_cast<int>(originalMaxSize_);
    // Each text alone at the largest size allowed: what it needs to fit its box.
    for (const auto& live : textMeshes) {
        Engine::Text* text = live.Get();
        if (!text) return;
        text->resizeTextMaxSize = largest;
        text->resizeTextForBestFit = true;
        text->AppliedFontSize();
        LayOut(text->GetNode().Parent());
    }
    int common = INT_MAX;
    for (const auto& live : textMeshes) {
        Engine::Text* text = live.Get();
        // A hidden text does not hold the others back.
        // (By the hierarchy: the group's enable may run before its texts' own.)
        const bool shown = text->Enabled() && text->GetNode().ActiveInHierarchy() && text->color.a > 0;
        // A hidden text contributes the largest size, which cannot lower the minimum: with largest
        // 40, shown texts needing 28 and 34 beside a hidden one give 28.
        common = std::min(common, shown ? text->AppliedFontSize() : largest);
    }
    commonSize_ = common;
    fittedStrings_.resize(textMeshes.size());
    for (std::size_t index = 0; index < textMeshes.size(); ++index) {
        Engine::Text* text = textMeshes[index].Get();
        // With a common size of 18, a text whose minimum is 20 gets 20.
        text->resizeTextMaxSize = std::max(common, text->resizeTextMinSize);
        text->AppliedFontSize();
        LayOut(text->GetNode().Parent());
        fittedStrings_[index] = text->text;
    }
    LayOut(&GetNode());
    if (group) {
        LayOut(&group->GetNode());
        group->SetEnabled(groupWasEnabled);
    }
    onResized.Raise();
}

}  // namespace Kinetra
