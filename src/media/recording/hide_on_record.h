// A marker for screen objects that must not appear in recorded clips (the pause button, debug
// overlays): every recorded frame hides them all and restores them after. Main thread only.
#pragma once

#include <vector>

#include "engine/component.h"

namespace Kinetra {

class HideOnRecord : public Engine::Component {
public:
    bool previousActivationState = true;

    // In registration order: remembers whether each object itself is on, then switches it off.
    static void HideAll();
    // Each object back to what it was before HideAll (one that was off stays off).
    static void RestoreAll();
    static std::size_t Count() { return instances_.size(); }

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder&) {}

private:
    static inline std::vector<HideOnRecord*> instances_;
};

}  // namespace Kinetra
