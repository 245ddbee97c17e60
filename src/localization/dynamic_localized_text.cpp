/*
 * Binds texts to string keys: the spawner returns its earlier controllers, takes one per key, and
 * each passes its key to a LocalizedText, added if the node has none.
 */
#include "localization/dynamic_localized_text.h"

#include "engine/node.h"
#include "localization/string_tables.h"

namespace Kinetra::UI::Utilities {

void DynamicLocalizedTextController::Configure(const std::string& key) {
    if (!localizer) localizer = GetNode().GetComponent<Localization::LocalizedText>();
    if (!localizer) localizer = &GetNode().AddComponent<Localization::LocalizedText>();
    // A target already set on the localizer wins over this one.
    if (text && !localizer->text) localizer->text = text.Get();
    localizer->SetKey(key);
}

std::vector<DynamicLocalizedTextController*> DynamicLocalizedTextSpawner::Configure(const std::vector<std::string>& keys) {
    ReturnAll();
    std::vector<DynamicLocalizedTextController*> spawned;
    spawned.reserve(keys.size());
    for (std::size_t index = 0; index < keys.size(); ++index) {
        DynamicLocalizedTextController* controller = Spawn(static_cast<int>(index));
        // A failed spawn ends the list, so the result may be shorter than keys but still matches
        // them by index.
        if (!controller) break;
        controller->Configure(keys[index]);
        spawned.push_back(controller);
    }
    return spawned;
}

}  // namespace Kinetra::UI::Utilities
