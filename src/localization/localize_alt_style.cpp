/*
 * Chooses a text's font style and base direction from the current language, starting from a style
 * captured once. Enabling, a locale change and the LocalizedText's onUpdate all end in ApplyStyle.
 */
#include "localization/localize_alt_style.h"

#include "core/game_manager.h"
#include "engine/locale.h"
#include "engine/node.h"
#include "localization/localized_text.h"

namespace Kinetra::Localization {

void LocalizeAltStyle::OnCreate() {
    localeChanged_ = Engine::ScopedSubscription<const std::string&>(Engine::Locale::OnLocaleChanged, [this](const std::string&) {
        if (IsActiveAndEnabled()) ApplyStyle();
    });
}

void LocalizeAltStyle::OnEnable() { ApplyStyle(); }

void LocalizeAltStyle::OnTeardown() {
    localeChanged_.Reset();
    // localized_ is only compared, never dereferenced, so the listener is removed only from the
    // component it was added to, if the node still has it.
    if (auto* localized = GetNode().GetComponent<LocalizedText>(); localized && localized == localized_)
        localized->onUpdate.RemoveListener(updateToken_);
}

void LocalizeAltStyle::ApplyStyle() {
    if (!isInitialized) {
        text_ = GetNode().GetComponent<Engine::Text>();
        if (!text_) return;
        originalFontStyle = text_->fontStyle;
        if (auto* localized = GetNode().GetComponent<LocalizedText>()) {
            localized_ = localized;
            updateToken_ = localized->onUpdate.AddListener([this] { ApplyStyle(); });
        }
        // Set only once a Text was found, so the capture is retried until then and the listener is
        // added just once.
        isInitialized = true;
    }
    text_->fontStyle = Core::GameManager::ShouldUseAltFontStyle() ? altFontStyle : originalFontStyle;
    text_->baseDirection = forceFixRTL && Core::GameManager::IsInRTL() ? Engine::TextDirection::RightToLeft : Engine::TextDirection::Auto;
}

}  // namespace Kinetra::Localization
