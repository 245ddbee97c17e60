// One common font size for several texts (the buttons of a menu): each text is fitted alone with
// best fit up to the largest maximum size among them, then all get the smallest size that a shown
// text needed as their maximum (never below a text's own minimum), so they read as one set. It fits
// on enable, on every language change and whenever one of the texts' strings changes (checked in
// the late update, after the localisation has written the frame's strings).
// Scene fields: "textMeshes". Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/text.h"

namespace Engine {
class LayoutGroup;
}

namespace Kinetra {

class TextAutosizeGroup : public Engine::Component {
public:
    std::vector<Engine::Live<Engine::Text>> textMeshes;
    // Raised after every fit.
    Engine::Event<> onResized;

    bool IsInitialized() const { return isInitialized_; }
    float OriginalMaxSize() const { return originalMaxSize_; }
    // The maximum size every text got in the last fit (0 before the first).
    int CommonSize() const { return commonSize_; }
    // Re-fits the group (the argument is ignored: any member's change re-fits them all).
    void UpdateTextMeshes(Engine::Text* changed = nullptr);

    void OnEnable() override;
    void OnLateUpdate() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("textMeshes", &TextAutosizeGroup::textMeshes);
    }

private:
    void Fit();
    Engine::LayoutGroup* FindLayoutGroup() const;
    bool StringsChanged() const;

    bool isInitialized_ = false;
    float originalMaxSize_ = 0;
    int commonSize_ = 0;
    std::vector<std::string> fittedStrings_;
    Engine::EventToken localeToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace Kinetra
