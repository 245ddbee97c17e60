// Texts made for lists of keys (help pages, credits): a controller shows one key's string and follows
// the language; the spawner hands out pooled controllers, one per key in order, reusing those of the
// previous list.
//
// Scene fields: controller "text", "localizer" (none: the node's); spawner those of ComponentSpawner.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/text.h"
#include "localization/localized_text.h"
#include "toolkit/memory/component_spawner.h"

namespace Kinetra::UI::Utilities {

class DynamicLocalizedTextController : public Engine::Component {
public:
    Engine::Live<Engine::Text> text;
    Engine::Live<Localization::LocalizedText> localizer;

    // Shows the key's string at once and keeps it bound to the key.
    void Configure(const std::string& key);

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("text", &DynamicLocalizedTextController::text)
            .Field("localizer", &DynamicLocalizedTextController::localizer)
            .Method("Configure", &DynamicLocalizedTextController::Configure);
    }
};

class DynamicLocalizedTextSpawner : public Kinetra::Utility::ComponentSpawner<DynamicLocalizedTextController> {
public:
    // Returns every text spawned before, then one configured text per key, at sibling index 0, 1, ...
    std::vector<DynamicLocalizedTextController*> Configure(const std::vector<std::string>& keys);

    template <typename Builder>
    static void Reflect(Builder& type) {
        ComponentSpawner::Reflect(type);
    }
};

}  // namespace Kinetra::UI::Utilities
