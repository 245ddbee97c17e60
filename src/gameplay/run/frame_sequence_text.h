// Shows one text per frame of a frame-sequence player on the same node (the countdown's "3", "2",
// "1"): call-outs drawn by the engine's text instead of pictures. An empty text hides the node's
// image too.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/render/text.h"

namespace Kinetra::Gameplay {

class FrameSequenceText : public Engine::Component {
public:
    std::vector<std::string> frames;
    Engine::Live<Engine::Text> label;

    void ShowFrame(int frame);

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("frames", &FrameSequenceText::frames).Field("label", &FrameSequenceText::label);
    }

private:
    Engine::EventToken token_ = 0;
    bool subscribed_ = false;
};

}  // namespace Kinetra::Gameplay
