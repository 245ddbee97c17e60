// The interface sounds by name. None (-1) is the absence of a sound: requests with it are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace Kinetra::SFX {

enum class UiSoundType : std::int32_t {
    None = -1,
    ProfileSelect = 0,
    PlayerNumberAdjustUp = 1,
    PlayerNumberAdjustDown = 2,
    ConfirmOk = 3,
    CircleMessageWindowBuildOn = 4,
    GesturalArrow = 5,
    CalibrateColorCapture1 = 6,
    CalibrateColorCapture2 = 7,
    CalibrateColorCapture3 = 8,
    CalibrateColorCapture4 = 9,
    CalibratePlayerCompletion = 10,
    GesturalBuildOn = 11,
    GesturalScroll = 12,
    GesturalActivation = 13,
    GesturalComplete = 14,
    Countdown = 15,
    HamburgerMenuOpen = 16,
    HamburgerMenuClosed = 17,
    Cancel = 18,
    Skip = 19,
    Back = 20,
    PhotoSnapshot = 21,
    TooCloseWarning = 22,
    ScoreMeterGrowing = 23,
    PlayerScoreStar1 = 24,
    PlayerScoreStar2 = 25,
    PlayerScoreStar3 = 26,
    PlayerScoreStar4 = 27,
    PlayerScoreStar5 = 28,
    WrapUpWinnerActivate = 29,
};

inline constexpr int UiSoundCount = 30;

inline constexpr std::array<std::string_view, UiSoundCount> UiSoundNames{
    "ProfileSelect", "PlayerNumberAdjustUp", "PlayerNumberAdjustDown", "ConfirmOk",
    "CircleMessageWindowBuildOn", "GesturalArrow", "CalibrateColorCapture1", "CalibrateColorCapture2",
    "CalibrateColorCapture3", "CalibrateColorCapture4", "CalibratePlayerCompletion", "GesturalBuildOn",
    "GesturalScroll", "GesturalActivation", "GesturalComplete", "Countdown", "HamburgerMenuOpen",
    "HamburgerMenuClosed", "Cancel", "Skip", "Back", "PhotoSnapshot", "TooCloseWarning", "ScoreMeterGrowing",
    "PlayerScoreStar1", "PlayerScoreStar2", "PlayerScoreStar3", "PlayerScoreStar4", "PlayerScoreStar5",
    "WrapUpWinnerActivate"};

constexpr bool IsValid(UiSoundType type) {
    return static_cast<int>(type) >= -1 && static_cast<int>(type) < UiSoundCount;
}

// "ConfirmOk"; "None" for None; the number for a value outside the enumeration.
std::string ToString(UiSoundType type);
// By name, "None" included; nothing for an unknown name.
std::optional<UiSoundType> ParseUiSoundType(std::string_view name);

// Strict: an unknown name throws, so scene data with one fails to load naming the field.
void to_json(nlohmann::json& json, UiSoundType type);
void from_json(const nlohmann::json& json, UiSoundType& type);

}  // namespace Kinetra::SFX
