// Mirrors a text's left or right alignment in a right-to-left language (centred texts stay), applies the
// language's letter spacing, and can reverse the row it sits in. Applies on every enable and on every
// language change; the text's own settings are captured the first time, a row's order once per row
// (two flagged texts in one row must not take the first one's reversal for the row's own).
//
// Scene fields: "reverseParentalHorizontalLayoutOrderIfRTL", "ignoreRTLAlignmentSwap". Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/event.h"
#include "engine/render/layout.h"
#include "engine/render/text.h"

namespace Kinetra::Localization {

class CorrectJustificationRTL : public Engine::Component {
public:
    bool reverseParentalHorizontalLayoutOrderIfRTL = false;
    bool ignoreRTLAlignmentSwap = false;

    void CorrectJustification();

    // Left <-> right at the same height; centred anchors unchanged.
    static Engine::TextAnchor Mirrored(Engine::TextAnchor anchor);
    // The row's order as it was before any text in it changed it (recorded on first sight).
    static bool InitialRowReversal(Engine::HorizontalLayoutGroup& row);

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("reverseParentalHorizontalLayoutOrderIfRTL", &CorrectJustificationRTL::reverseParentalHorizontalLayoutOrderIfRTL)
            .Field("ignoreRTLAlignmentSwap", &CorrectJustificationRTL::ignoreRTLAlignmentSwap)
            .Method("CorrectJustification", &CorrectJustificationRTL::CorrectJustification);
    }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnTeardown() override;

private:
    struct OriginalState {
        Engine::TextAnchor alignment = Engine::TextAnchor::UpperLeft;
        float characterSpacing = 0;
        bool rowReversed = false;
    };
    bool captured_ = false;
    OriginalState original_;
    Engine::Text* text_ = nullptr;
    Engine::HorizontalLayoutGroup* row_ = nullptr;
    Engine::ScopedSubscription<const std::string&> localeChanged_;
};

}  // namespace Kinetra::Localization
