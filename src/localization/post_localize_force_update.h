// Rebuilds the layout of its own rectangle (fitters and layout groups) at once: scenes bind OnLocalize
// to a LocalizedText's onUpdate, so a row sized by its texts fits the new language in the same frame.
#pragma once

#include "engine/component.h"

namespace Kinetra::Localization {

class PostLocalizeForceUpdate : public Engine::Component {
public:
    void OnLocalize();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Method("OnLocalize", &PostLocalizeForceUpdate::OnLocalize);
    }
};

}  // namespace Kinetra::Localization
