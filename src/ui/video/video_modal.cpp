/*
 * Drives a video window: it opens a file in the media player, mirrors the player's state in the
 * picture, buttons, time texts and timeline, and reports closing and finishing through callbacks.
 * The player's first-frame, finished and error events switch between the waiting, playing and
 * failed looks, while the per-frame update handles the picture's texture, the fading controls and
 * the menu music. While enabled, the modal is held in one shared handle that the back action uses.
 * Enabling may change the tracked players' rendering and playback may stop the menu music;
 * disabling undoes both.
 */
#include "ui/video/video_modal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/render/input.h"
#include "engine/world.h"
#include "media/sfx/ui_sfx_manager.h"

namespace Kinetra::UI::General {
namespace {

// The handle is a function-local static, so it is set up on first use. A later modal overwrites
// it, which is why OnDisable and OnTeardown clear it only when it still points at themselves.
Engine::Live<VideoModal>& Open() {
    static Engine::Live<VideoModal> open;
    return open;
}

bool CameraIsLive() {
    const auto state = Core::GameManager::CurrentGameState();
    return state != Core::GameManager::GameState::Idle && state != Core::GameManager::GameState::Paused;
}

SFX::UiSfxManager* Sounds() { return SFX::UiSfxManager::HasInstance() ? SFX::UiSfxManager::Instance() : nullptr; }

void SetNodeActive(const Engine::Live<Engine::Node>& node, bool active) {
    if (Engine::Node* target = node.Get()) target->SetActive(active);
}

template <typename T> void SetComponentNodeActive(const Engine::Live<T>& component, bool active) {
    if (T* target = component.Get()) target->GetNode().SetActive(active);
}

// "mm:ss" of whole seconds into `out` (kept, so an unchanged second writes nothing).
void FormatTime(int seconds, bool negative, std::string& out) {
    char buffer[16];
    // For 754 seconds this gives 12 minutes and 34 seconds, so "12:34", or "-12:34" with the sign.
    // The remainder by 100 holds the minutes to two digits.
    const int minutes = seconds / 60;
    std::snprintf(buffer, sizeof buffer, "%s%02d:%02d", negative ? "-" : "", minutes % 100, seconds % 60);
    out.assign(buffer);
}

}  // namespace

VideoModal* VideoModal::OpenModal() {
    VideoModal* modal = Open().Get();
    return modal && modal->IsActiveAndEnabled() ? modal : nullptr;
}

bool VideoModal::HandleBack() {
    VideoModal* modal = OpenModal();
    if (!modal) return false;
    // Back is consumed only when the modal can be closed: skipping is allowed or the video has
    // failed. Otherwise false goes back to the caller and the video plays on.
    const bool closable = modal->allowSkip || modal->IsError();
    if (!closable) return false;
    modal->CloseClicked();
    return true;
}

// Real time since startup rather than the game time, matching the unscaled step used for fading
// the controls.
double VideoModal::Now() const { return GetWorld().Time().realtimeSinceStartup; }

void VideoModal::OnCreate() {
    // Until a video is up, the picture is black and the controls wait for its first frame.
    if (Engine::RawImage* image = picture.Get()) image->color = Engine::Color{0, 0, 0, 1};
    SetNodeActive(errorIcon, false);
}

void VideoModal::OnStart() { SubscribeToPlayer(); }

void VideoModal::SubscribeToPlayer() {
    Engine::Media::MediaPlayer* player = mediaPlayer.Get();
    // Both OnStart and PlayVideo come here, in either order, and the flag stops a second
    // subscription. With no player yet the flag stays false, so a later call can still subscribe.
    if (subscribed || !player) return;
    subscribed = true;
    // The handlers capture a bare this, so OnTeardown has to unsubscribe them before the modal
    // goes away.
    firstFrameToken = player->FirstFrameReady.Subscribe([this] { OnFirstFrame(); });
    finishedToken = player->Finished.Subscribe([this] { OnFinished(); });
    errorToken = player->ErrorOccurred.Subscribe([this](const std::string& error) { OnError(error); });
}

void VideoModal::OnEnable() {
    Open() = Engine::Live<VideoModal>(this);
    const SFX::UiSfxManager* sounds = Sounds();
    // The music state is noted once per opening; UpdateMenuMusic touches the music only if it was
    // playing at this moment.
    menuMusicWasPlaying = sounds && sounds->IsMenuMusicPlaying();
    menuMusicFaded = false;
    SetComponentNodeActive(closeButton, allowSkip);
    TakeOverMarkers();
}

void VideoModal::OnDisable() {
    GiveBackMarkers();
    // Restarts the music only if this modal stopped it. CloseClicked clears menuMusicFaded after
    // doing the same, so closing and then disabling does not start it twice.
    if (menuMusicWasPlaying && menuMusicFaded)
        if (SFX::UiSfxManager* sounds = Sounds()) sounds->StartMenuMusic();
    menuMusicFaded = false;
    if (Engine::Media::MediaPlayer* player = mediaPlayer.Get()) player->Close();
    if (Open().Get() == this) Open() = Engine::Live<VideoModal>();
}

void VideoModal::OnTeardown() {
    if (Engine::Media::MediaPlayer* player = mediaPlayer.Get(); player && subscribed) {
        player->FirstFrameReady.Unsubscribe(firstFrameToken);
        player->Finished.Unsubscribe(finishedToken);
        player->ErrorOccurred.Unsubscribe(errorToken);
    }
    subscribed = false;
    if (Open().Get() == this) Open() = Engine::Live<VideoModal>();
}

void VideoModal::TakeOverMarkers() {
    // Once the modes are saved, a second call must not run, or it would save HandSelection over
    // the players' real modes.
    if (savedRendering || !CameraIsLive()) return;
    using PointRendering::RenderTrackedPlayers;
    savedRendering = true;
    savedP1 = RenderTrackedPlayers::P1CurrentRenderingMode;
    savedP2 = RenderTrackedPlayers::P2CurrentRenderingMode;
    RenderTrackedPlayers::SetRenderingMode(PointRendering::PlayerRenderingMode::HandSelection, -1);
}

void VideoModal::GiveBackMarkers() {
    if (!savedRendering) return;
    using PointRendering::RenderTrackedPlayers;
    savedRendering = false;
    RenderTrackedPlayers::SetRenderingMode(savedP1, 0);
    RenderTrackedPlayers::SetRenderingMode(savedP2, 1);
}

void VideoModal::SetActive(bool active) {
    if (!active) {
        GetNode().SetActive(false);
        return;
    }
    // An inactive ancestor would keep the modal hidden, so showing switches on the whole chain up
    // to the root. Hiding switches off the modal's own node only and leaves the ancestors on.
    for (Engine::Node* node = &GetNode(); node; node = node->Parent()) node->SetActive(true);
}

void VideoModal::PlayVideo(const std::string& file, bool autoplay) {
    SubscribeToPlayer();
    // Reset hides the error icon, and IsError reads that icon, so the close button below returns
    // to following allowSkip after a failed video had forced it on.
    Reset();
    videoDuration = 0;
    // No real second equals -1, so the next UpdateTimes writes both texts even if the new video
    // starts at the same values.
    shownPlayedSecond = shownRemainingSecond = -1;
    // The controls come with the first frame; until then only the close button (when allowed) shows.
    SetComponentNodeActive(controls, false);
    SetComponentNodeActive(closeButton, allowSkip);
    if (Engine::Media::MediaPlayer* player = mediaPlayer.Get())
        player->Open(file, autoplay ? Engine::Media::Autoplay::Yes : Engine::Media::Autoplay::No);
    ResetTimeToHideControls(false);
}

void VideoModal::Reset() {
    SetNodeActive(errorIcon, false);
    if (Engine::RawImage* image = picture.Get()) {
        image->color = Engine::Color{0, 0, 0, 1};
        image->SetTexture(nullptr);
    }
    ShowPlaying(true);
    ResetTimeToHideControls(false);
}

// With hide set, the last action is dated back by the full waiting time, so the controls begin to
// fade as soon as the clock moves on.
void VideoModal::ResetTimeToHideControls(bool hide) { lastActionTime = Now() - (hide ? SecondsToHideControls : 0.0); }

void VideoModal::SetAllowSkip(bool allow) {
    allowSkip = allow;
    SetComponentNodeActive(closeButton, allow || IsError());
}

bool VideoModal::IsError() const {
    // The icon's active flag is the error state itself; there is no separate field to keep in step
    // with it.
    const Engine::Node* icon = errorIcon.Get();
    return icon && icon->ActiveSelf();
}

bool VideoModal::VideoIsAvailable() const {
    const Engine::Media::MediaPlayer* player = mediaPlayer.Get();
    return player && player->IsReady();
}

float VideoModal::ControlsAlpha() const {
    const Engine::CanvasGroup* group = controls.Get();
    return group ? group->alpha : 0.0f;
}

float VideoModal::TimelineFraction() const {
    const Engine::RectTransform* fill = timelineFill.Get();
    // Written as a negated comparison to cover a zero width and also a negative one, which
    // UpdateTimes treats as not yet measured.
    if (!fill || !(timelineWidth > 0)) return 0.0f;
    return fill->GetRect().width / timelineWidth;
}

bool VideoModal::ControlsShowing() const {
    const Engine::CanvasGroup* group = controls.Get();
    return group && group->GetNode().ActiveSelf() && group->alpha > 0.0f;
}

void VideoModal::ShowPlaying(bool playing) {
    SetNodeActive(pauseImage, playing);
    SetNodeActive(playImage, !playing);
}

void VideoModal::OnFirstFrame() {
    Engine::Media::MediaPlayer* player = mediaPlayer.Get();
    SetComponentNodeActive(controls, true);
    SetNodeActive(errorIcon, false);
    videoDuration = player ? player->Duration() : 0;
    shownPlayedSecond = shownRemainingSecond = -1;
    UpdateTimes();
    if (Engine::RawImage* image = picture.Get()) image->color = Engine::Color::White();
    // Asks the player instead of assuming playback, since a video opened without autoplay stands
    // still at its first frame.
    ShowPlaying(player && player->IsPlaying());
}

void VideoModal::OnFinished() {
    ShowPlaying(false);
    if (OnFinishedPlaying) {
        // A copy is called, so the handler may replace or clear OnFinishedPlaying while it is
        // running.
        const auto callback = OnFinishedPlaying;
        callback();
    }
}

void VideoModal::OnError(const std::string& error) {
    Engine::Log::Error("Error loading calibration video: ", error);
    if (Engine::RawImage* image = picture.Get()) {
        image->color = Engine::Color{0, 0, 0, 1};
        image->SetTexture(nullptr);
    }
    SetNodeActive(errorIcon, true);
    SetComponentNodeActive(controls, false);
    // A video that cannot play never traps the player.
    SetComponentNodeActive(closeButton, true);
}

void VideoModal::PlayPausePressed() {
    // A press while the controls are faded out or the video is not ready only wakes the controls.
    // When acting is true, VideoIsAvailable has already found a player, so the dereference below
    // needs no check of its own.
    const bool acting = ControlsShowing() && VideoIsAvailable();
    ResetTimeToHideControls(false);
    if (!acting) return;
    Engine::Media::MediaPlayer& player = *mediaPlayer.Get();
    if (player.IsPlaying()) {
        player.Pause();
        ShowPlaying(false);
    } else {
        player.Play();
        ShowPlaying(true);
    }
}

void VideoModal::Back10Pressed() {
    const bool acting = ControlsShowing() && VideoIsAvailable();
    ResetTimeToHideControls(false);
    if (!acting) return;
    Engine::Media::MediaPlayer& player = *mediaPlayer.Get();
    // Within the first SkipSeconds of the video the jump lands on 0 instead of a negative time.
    player.Seek(std::max(0.0, player.Time() - SkipSeconds));
}

void VideoModal::Forward10Pressed() {
    const bool acting = ControlsShowing() && VideoIsAvailable();
    ResetTimeToHideControls(false);
    if (!acting) return;
    Engine::Media::MediaPlayer& player = *mediaPlayer.Get();
    // With an unknown duration the limit equals the target itself, so the jump goes ahead
    // uncapped.
    const double end = player.Duration() > 0 ? player.Duration() : player.Time() + SkipSeconds;
    player.Seek(std::min(end, player.Time() + SkipSeconds));
}

void VideoModal::CloseClicked() {
    if (menuMusicWasPlaying && menuMusicFaded)
        if (SFX::UiSfxManager* sounds = Sounds()) sounds->StartMenuMusic();
    menuMusicFaded = false;
    if (Engine::Media::MediaPlayer* player = mediaPlayer.Get()) player->Pause();
    if (OnCloseClicked) {
        const auto callback = OnCloseClicked;
        callback();
    }
}

void VideoModal::UpdateTimes() {
    const Engine::Media::MediaPlayer* player = mediaPlayer.Get();
    if (!player) return;
    const double played = std::clamp(player->Time(), 0.0, videoDuration > 0 ? videoDuration : player->Time());
    const int playedSecond = static_cast<int>(std::floor(played));
    // Played time rounds down and remaining time rounds up, so at 12.4 of 60 seconds the texts
    // read 00:12 and -00:48 and still add up to the whole. The small subtraction keeps a rounding
    // error just above 48 from showing as 49.
    const int remainingSecond = static_cast<int>(std::ceil(std::max(0.0, videoDuration - played) - 1e-6));
    if (playedSecond != shownPlayedSecond) {
        shownPlayedSecond = playedSecond;
        FormatTime(playedSecond, false, timeText);
        if (Engine::Text* textView = playedTimeText.Get()) textView->text = timeText;
    }
    if (remainingSecond != shownRemainingSecond) {
        shownRemainingSecond = remainingSecond;
        FormatTime(remainingSecond, true, timeText);
        if (Engine::Text* textView = remainingTimeText.Get()) textView->text = timeText;
    }
    if (Engine::RectTransform* fill = timelineFill.Get()) {
        // The track is measured once, on the first update, and without a parent rectangle the
        // width becomes 0 and stays so. On a track 400 wide, 15 of 60 seconds gives a fraction of
        // 0.25 and a fill of 100.
        if (timelineWidth < 0) {
            const Engine::RectTransform* track = fill->ParentRect();
            timelineWidth = track ? track->GetRect().width : 0.0f;
        }
        const float fraction = videoDuration > 0 ? static_cast<float>(played / videoDuration) : 0.0f;
        fill->SetSizeWithCurrentAnchors(Engine::Axis::Horizontal, timelineWidth * fraction);
    }
}

void VideoModal::UpdateMenuMusic() {
    if (!menuMusicWasPlaying) return;
    const Engine::Media::MediaPlayer* player = mediaPlayer.Get();
    const bool playing = player && player->IsPlaying() && player->IsReady();
    SFX::UiSfxManager* sounds = Sounds();
    if (!sounds) return;
    // The flag records that this modal silenced the music, so each change of playback acts once
    // rather than every frame. Pausing or finishing the video brings the music back, and resuming
    // stops it again.
    if (playing && !menuMusicFaded) {
        sounds->StopMenuMusic();
        menuMusicFaded = true;
    } else if (!playing && menuMusicFaded) {
        sounds->StartMenuMusic();
        menuMusicFaded = false;
    }
}

void VideoModal::OnUpdate() {
    Engine::Media::MediaPlayer* player = mediaPlayer.Get();
    if (Engine::RawImage* image = picture.Get(); image && player) {
        const auto texture = player->GetTexture();
        // The texture is assigned only when it differs, which also restores the picture after
        // Reset has cleared it.
        if (texture && image->GetTexture() != texture) image->SetTexture(texture);
    }
    // On a desktop a moved mouse wakes the controls too, as players of any video expect.
    const glm::vec2 mouse = Engine::Input::MousePosition();
    if (mouse != lastMouse) {
        // The first differing position is only recorded, as there is no earlier one to compare it
        // with; from then on a change counts as an action.
        if (lastMouseKnown) ResetTimeToHideControls(false);
        lastMouse = mouse;
        lastMouseKnown = true;
    }
    const bool recent = Now() - lastActionTime <= SecondsToHideControls;
    if (Engine::CanvasGroup* group = controls.Get()) {
        const float step = ControlsFadeSpeed * GetWorld().Time().unscaledDeltaTime;
        // Alpha moves by ControlsFadeSpeed per second, up after a recent action and down
        // otherwise, so a speed of 4 would fade fully in a quarter of a second. Once it reaches 0,
        // ControlsShowing is false and the buttons only wake the controls.
        group->alpha = std::clamp(group->alpha + ((recent || IsError()) ? step : -step), 0.0f, 1.0f);
    }
    if (VideoIsAvailable()) UpdateTimes();
    UpdateMenuMusic();
}

}  // namespace Kinetra::UI::General
