// The video modal: a full-screen panel that plays a local video file through the engine's media player,
// with its own controls (play/pause, ten seconds back and forward, played and remaining time, a
// timeline), an error icon, and a close button shown when skipping is allowed. The controls fade out
// 3 s after the last action and come back with the next one; a press on a faded control only brings
// them back. The panel covers the screen with a raycast target, so nothing beneath takes a press, a
// hold or the focus while it shows; over a live camera the hands show as hand selectors (so a held hand
// reaches the buttons) and closing gives back the markers' look from before. The menu music fades out
// while the video plays and comes back when it stops or the modal closes. Escape closes the open modal
// (HandleBack) when skipping is allowed.
//
// Scene fields: the parts named below; the buttons call PlayPausePressed, Back10Pressed,
// Forward10Pressed and CloseClicked. Main thread only.
#pragma once

#include <functional>

#include <glm/vec2.hpp>
#include <string>

#include "engine/component.h"
#include "engine/media/media_player.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/raw_image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/selectable.h"
#include "engine/render/text.h"
#include "ui/pointrendering/render_tracked_players.h"

namespace Kinetra::UI::General {

class VideoModal : public Engine::Component {
public:
    static constexpr double SecondsToHideControls = 3.0;
    static constexpr double ControlsFadeDuration = 0.25;
    static constexpr float ControlsFadeSpeed = 4.0f;  // alpha per second
    static constexpr double SkipSeconds = 10.0;

    Engine::Live<Engine::Media::MediaPlayer> mediaPlayer;
    Engine::Live<Engine::RawImage> picture;
    Engine::Live<Engine::Button> playPauseButton;
    Engine::Live<Engine::Node> playImage;
    Engine::Live<Engine::Node> pauseImage;
    Engine::Live<Engine::Button> back10Button;
    Engine::Live<Engine::Button> forward10Button;
    Engine::Live<Engine::Text> playedTimeText;
    Engine::Live<Engine::Text> remainingTimeText;
    // Hangs at the left of its parent; its width is the parent's full width × played ÷ duration.
    Engine::Live<Engine::RectTransform> timelineFill;
    Engine::Live<Engine::Node> errorIcon;
    Engine::Live<Engine::Button> closeButton;
    Engine::Live<Engine::CanvasGroup> controls;

    // Called when the close button is pressed (or Escape closes it), and when the video played to its end.
    std::function<void()> OnCloseClicked;
    std::function<void()> OnFinishedPlaying;

    // Opens the file (assets-relative or absolute) and counts as an action.
    void PlayVideo(const std::string& file, bool autoplay);
    // On: switches on the modal and every inactive parent. Off: hides it (the media closes).
    void SetActive(bool active);
    // Hides the error icon, turns the picture black, shows the pause image; counts as an action.
    void Reset();
    // Counts as an action now, or with `hide` as one 3 s ago (so the controls start fading).
    void ResetTimeToHideControls(bool hide);

    bool AllowSkip() const { return allowSkip; }
    void SetAllowSkip(bool allow);
    bool IsError() const;
    bool VideoIsAvailable() const;
    float ControlsAlpha() const;
    // The timeline's filled part, 0..1.
    float TimelineFraction() const;

    // Button actions.
    void PlayPausePressed();
    void Back10Pressed();
    void Forward10Pressed();
    void CloseClicked();

    // Escape: closes the open modal when it may be skipped; false when none is open or it may not be.
    static bool HandleBack();
    static VideoModal* OpenModal();

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("mediaPlayer", &VideoModal::mediaPlayer)
            .Field("picture", &VideoModal::picture)
            .Field("playPauseButton", &VideoModal::playPauseButton)
            .Field("playImage", &VideoModal::playImage)
            .Field("pauseImage", &VideoModal::pauseImage)
            .Field("back10Button", &VideoModal::back10Button)
            .Field("forward10Button", &VideoModal::forward10Button)
            .Field("playedTimeText", &VideoModal::playedTimeText)
            .Field("remainingTimeText", &VideoModal::remainingTimeText)
            .Field("timelineFill", &VideoModal::timelineFill)
            .Field("errorIcon", &VideoModal::errorIcon)
            .Field("closeButton", &VideoModal::closeButton)
            .Field("controls", &VideoModal::controls)
            .Field("allowSkip", &VideoModal::allowSkip)
            .Method("PlayPausePressed", &VideoModal::PlayPausePressed)
            .Method("Back10Pressed", &VideoModal::Back10Pressed)
            .Method("Forward10Pressed", &VideoModal::Forward10Pressed)
            .Method("CloseClicked", &VideoModal::CloseClicked);
    }

    bool allowSkip = true;

private:
    double Now() const;
    bool ControlsShowing() const;
    void SubscribeToPlayer();
    void OnFirstFrame();
    void OnFinished();
    void OnError(const std::string& error);
    void ShowPlaying(bool playing);
    void UpdateTimes();
    void UpdateMenuMusic();
    void TakeOverMarkers();
    void GiveBackMarkers();

    double lastActionTime = 0;
    float timelineWidth = -1;  // measured once from the fill's parent
    double videoDuration = 0;
    bool menuMusicWasPlaying = false;
    bool menuMusicFaded = false;
    bool subscribed = false;
    Engine::EventToken firstFrameToken = 0;
    Engine::EventToken finishedToken = 0;
    Engine::EventToken errorToken = 0;
    int shownPlayedSecond = -1;
    int shownRemainingSecond = -1;
    std::string timeText;
    glm::vec2 lastMouse{0.0f};
    bool lastMouseKnown = false;
    // The markers' look before the modal opened over a live camera; restored on closing.
    bool savedRendering = false;
    PointRendering::PlayerRenderingMode savedP1{};
    PointRendering::PlayerRenderingMode savedP2{};
};

}  // namespace Kinetra::UI::General
