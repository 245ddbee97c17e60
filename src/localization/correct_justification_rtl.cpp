/*
 * Writes a text's anchor, letter spacing and row order from originals captured once, not from the
 * live values, so running it again in the same language gives the same result. Enabling and a
 * locale change both lead to CorrectJustification, which writes either the right-to-left values or
 * the originals and then lets a LocalizeAltStyle on the node run. Row originals sit in a list
 * shared by the instances, since one row can hold several texts.
 */
#include "localization/correct_justification_rtl.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/game_manager.h"
#include "engine/locale.h"
#include "engine/node.h"
#include "localization/localize_alt_style.h"

namespace Kinetra::Localization {

Engine::TextAnchor CorrectJustificationRTL::Mirrored(Engine::TextAnchor anchor) {
    using Engine::TextAnchor;
    switch (anchor) {
        case TextAnchor::UpperLeft: return TextAnchor::UpperRight;
        case TextAnchor::UpperRight: return TextAnchor::UpperLeft;
        case TextAnchor::MiddleLeft: return TextAnchor::MiddleRight;
        case TextAnchor::MiddleRight: return TextAnchor::MiddleLeft;
        case TextAnchor::LowerLeft: return TextAnchor::LowerRight;
        case TextAnchor::LowerRight: return TextAnchor::LowerLeft;
        default: return anchor;
    }
}

bool CorrectJustificationRTL::InitialRowReversal(Engine::HorizontalLayoutGroup& row) {
    // Rows that are gone drop out (their handles are null); a new row at a reused address is new.
    static std::vector<std::pair<Engine::Live<Engine::HorizontalLayoutGroup>, bool>> rows;
    std::erase_if(rows, [](const auto& entry) { return !entry.first; });
    for (const auto& [known, reversed] : rows)
        if (known.Get() == &row) return reversed;
    // The current order counts as the original, so this must run before anything here writes
    // reverseArrangement; the capture in CorrectJustification does.
    rows.emplace_back(&row, row.reverseArrangement);
    return row.reverseArrangement;
}

void CorrectJustificationRTL::OnCreate() {
    localeChanged_ = Engine::ScopedSubscription<const std::string&>(Engine::Locale::OnLocaleChanged, [this](const std::string&) {
        // A disabled text is skipped here and catches up in OnEnable.
        if (IsActiveAndEnabled()) CorrectJustification();
    });
}

void CorrectJustificationRTL::OnEnable() { CorrectJustification(); }

void CorrectJustificationRTL::OnTeardown() { localeChanged_.Reset(); }

void CorrectJustificationRTL::CorrectJustification() {
    if (!captured_) {
        text_ = GetNode().GetComponent<Engine::Text>();
        // captured_ stays false without a Text, so a later call tries again.
        if (!text_) return;
        if (GetNode().Parent()) row_ = GetNode().Parent()->GetComponentInParent<Engine::HorizontalLayoutGroup>();
        original_ = {text_->alignment, text_->characterSpacing, row_ && InitialRowReversal(*row_)};
        captured_ = true;
    }
    Core::GameManager::LanguageProperties language;
    if (Core::GameManager::IsInRTL(language)) {
        text_->alignment = ignoreRTLAlignmentSwap ? original_.alignment : Mirrored(original_.alignment);
        // The table gives spacing in hundredths of the font size (-5 at 40 px: -2 px).
        text_->characterSpacing = language.overrideCharacterSpacing
                                      ? std::round(language.customCharacterSpacing * static_cast<float>(text_->fontSize) / 100.0f)
                                      : original_.characterSpacing;
        // The inequality flips the order only when the flag is set: original false with flag true
        // gives true, original true gives false. Starting from the original keeps a second flagged
        // text from undoing the first.
        if (row_) row_->reverseArrangement = original_.rowReversed != reverseParentalHorizontalLayoutOrderIfRTL;
    } else {
        text_->alignment = original_.alignment;
        text_->characterSpacing = original_.characterSpacing;
        if (row_) row_->reverseArrangement = original_.rowReversed;
    }
    if (auto* style = GetNode().GetComponent<LocalizeAltStyle>()) style->ApplyStyle();
}

}  // namespace Kinetra::Localization
