/*
 * Opens and closes the help video through a VideoModal, whose active state in the scene is the
 * sole record of whether it shows.
 */
#include "calibration_ui/tutorial_video_player.h"

#include "engine/node.h"

namespace Kinetra::Core::Calibration {

bool TutorialVideoPlayer::IsShowing() const {
    const UI::General::VideoModal* modal = modalVideo.Get();
    return modal && modal->GetNode().ActiveInHierarchy();
}

void TutorialVideoPlayer::ShowVideoModal() {
    UI::General::VideoModal* modal = modalVideo.Get();
    if (!modal || IsShowing()) return;
    modal->SetAllowSkip(true);
    // Routes the modal's own close through Close, so OnClose is raised then too.
    modal->OnCloseClicked = [this] { Close(); };
    modal->SetActive(true);
    modal->PlayVideo(videoFile, true);
}

void TutorialVideoPlayer::Close() {
    // Without a modal, OnClose is still raised.
    if (UI::General::VideoModal* modal = modalVideo.Get()) modal->SetActive(false);
    OnClose.Raise();
}

}  // namespace Kinetra::Core::Calibration
