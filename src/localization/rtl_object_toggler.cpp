/*
 * Switches two lists of nodes to opposite active states, at the start and on each locale change.
 * Both paths run the same handler, which asks GameManager for the reading direction and does not
 * use the locale passed to it.
 */
#include "localization/rtl_object_toggler.h"

#include "core/game_manager.h"
#include "engine/locale.h"
#include "engine/node.h"

namespace Kinetra::Localization {

void RTLObjectToggler::OnCreate() {
    localeChanged_ = Engine::ScopedSubscription<const std::string&>(Engine::Locale::OnLocaleChanged,
                                                                   [this](const std::string& locale) { OnSelectedLocaleChanged(locale); });
}

// Scene fields are set after creation: the launch's choice is applied once they are.
void RTLObjectToggler::OnStart() { OnSelectedLocaleChanged(Engine::Locale::Current()); }

void RTLObjectToggler::OnTeardown() { localeChanged_.Reset(); }

void RTLObjectToggler::OnSelectedLocaleChanged(const std::string&) {
    // With ignore set, the nodes in both lists keep their present state.
    if (ignore) return;
    const bool rightToLeft = Core::GameManager::IsInRTL();
    for (const auto& object : ltrObjects)
        if (object) object->SetActive(!rightToLeft);
    for (const auto& object : rtlObjects)
        if (object) object->SetActive(rightToLeft);
}

}  // namespace Kinetra::Localization
