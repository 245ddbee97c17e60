// A development screen for FlipLatin: shows sample sentences that mix right-to-left scripts with English
// words, each followed on the next line by what FlipLatin makes of it (the order a renderer that lays
// every character out from right to left needs), samples separated by a blank line. Written once, when
// enabled; then it disables itself.
//
// Scene fields: "text" (none: the Text on this node). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/text.h"

namespace Kinetra {

class TreatRTLString_Test : public Engine::Component {
public:
    Engine::Live<Engine::Text> text;

    // The mixed sentences shown.
    static const std::vector<std::string>& Samples();
    // Every sample, its FlipLatin result on the next line, a blank line between samples.
    static std::string SampleSheet();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("text", &TreatRTLString_Test::text);
    }

protected:
    void OnEnable() override;
};

}  // namespace Kinetra
