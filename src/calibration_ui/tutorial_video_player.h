// Calibration's help video: the video button opens the video modal over the scene with the tutorial
// clip; closing it hides the modal again and raises OnClose (the flow then clears its warnings and
// restarts its timers). While it shows, the modal covers the scene, so no calibration target, button
// or question beneath takes a hold or a press.
//
// Scene fields: "modalVideo" (the VideoModal), "videoFile" (assets-relative). Main thread only.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "ui/video/video_modal.h"

namespace Kinetra::Core::Calibration {

class TutorialVideoPlayer : public Engine::Component {
public:
    Engine::Live<UI::General::VideoModal> modalVideo;
    std::string videoFile = "videos/Tutorial.mp4";

    Engine::Event<> OnClose;

    // Opens the modal and plays the clip; nothing when it already shows.
    void ShowVideoModal();
    // Hides the modal and raises OnClose.
    void Close();
    bool IsShowing() const;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("modalVideo", &TutorialVideoPlayer::modalVideo)
            .Field("videoFile", &TutorialVideoPlayer::videoFile)
            .Method("ShowVideoModal", &TutorialVideoPlayer::ShowVideoModal)
            .Method("Close", &TutorialVideoPlayer::Close);
    }
};

}  // namespace Kinetra::Core::Calibration
