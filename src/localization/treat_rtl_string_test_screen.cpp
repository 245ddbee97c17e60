/*
 * Fills a text component once with sample sentences and their flipped forms, then disables itself;
 * SampleSheet builds the whole string and OnEnable only places it.
 */
#include "localization/treat_rtl_string_test_screen.h"

#include "engine/node.h"
#include "localization/treat_rtl_string.h"

namespace Kinetra {

const std::vector<std::string>& TreatRTLString_Test::Samples() {
    static const std::vector<std::string> samples = {
        "مرحبًا بكم في Kinetra Flux!",
        "اختاروا أغنية Neon Step للبدء",
        "النتيجة: 120 نقطة (Player 1)",
        "اضغطوا <b>Play</b> ثم ارقصوا",
        "הורידו את Kinetra Flux v2.4 עכשיו",
        "שחקו Sunset Bounce ב-Hard mode",
        "آهنگ Pulse Runner را انتخاب کنید (beta)",
    };
    return samples;
}

std::string TreatRTLString_Test::SampleSheet() {
    std::string sheet;
    for (const std::string& sample : Samples()) {
        if (!sheet.empty()) sheet += "\n\n";
        // The string_view picks the overload that takes UTF-8.
        sheet += sample + "\n" + TreatRTLString::FlipLatin(std::string_view(sample));
    }
    return sheet;
}

void TreatRTLString_Test::OnEnable() {
    Engine::Text* target = text ? text.Get() : GetNode().GetComponent<Engine::Text>();
    if (target) {
        target->baseDirection = Engine::TextDirection::RightToLeft;
        target->text = SampleSheet();
    }
    // Runs even when no text was found, so enabling the component again calls OnEnable afresh and
    // rebuilds the sheet.
    SetEnabled(false);
}

}  // namespace Kinetra
