// Process-wide game state, game mode and body mode, with their change events, and the questions the
// game asks about the selected display language.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include "engine/event.h"

namespace Kinetra::Core {

class GameManager {
public:
    enum class GameState : std::int32_t {
        Idle = 0,
        Calibration = 1,
        Tutorial = 2,
        Play = 3,
        Paused = 4,
        Finished = 5,
        SongSelection = 6,
    };
    enum class GameMode : std::int32_t { Solo = 0, Versus = 1, Team = 2 };
    enum class BodyMode : std::int32_t { FullBody = 0, ArmsOnly = 1 };

    struct LanguageCodes {
        static constexpr std::string_view DEFAULT = "en";
        static constexpr std::string_view English = "en";
        static constexpr std::string_view Japanese = "ja";
        static constexpr std::string_view Chinese = "zh";
        static constexpr std::string_view Korean = "ko";
        static constexpr std::string_view Arabic = "ar";
        static constexpr std::string_view Farsi = "fa";
        static constexpr std::string_view Hebrew = "he";
    };

    struct LanguageProperties {
        std::string code;
        bool overrideFontStyle = false;
        bool isRTL = false;
        bool preserveNumbers = true;
        bool overrideCharacterSpacing = false;
        float customCharacterSpacing = 0;

        LanguageProperties() = default;
        // Note the argument order: it differs from the field order.
        LanguageProperties(std::string code_, bool isRTL_, bool preserveNumbers_, bool overrideFontStyle_,
                           bool overrideCharacterSpacing_, float customCharacterSpacing_)
            : code(std::move(code_)),
              overrideFontStyle(overrideFontStyle_),
              isRTL(isRTL_),
              preserveNumbers(preserveNumbers_),
              overrideCharacterSpacing(overrideCharacterSpacing_),
              customCharacterSpacing(customCharacterSpacing_) {}
        bool operator==(const LanguageProperties&) const = default;
    };

    static GameState CurrentGameState() { return gameState; }
    static GameMode CurrentGameMode() { return gameMode; }
    static BodyMode CurrentBodyMode() { return bodyMode; }
    static bool IsArmsOnly() { return bodyMode == BodyMode::ArmsOnly; }

    // Each setter raises its event on every call, also when the value does not change: re-setting
    // the mode is how the calibration scene re-runs the mode subscribers.
    static void SetGameState(GameState newState);
    static void SetGameMode(GameMode newMode);
    static void SetBodyMode(BodyMode newMode);

    static std::string GetCurrentLanguageCode();
    static bool IsInEnglish();
    static bool IsInArabic();
    static bool IsInJapanese();
    static bool IsInKorean();
    static bool IsInChinese();
    static bool ShouldUseAltFontStyle();
    static bool IsInRTL();
    // Hands out the current language's entry, or the "en" entry when the code is not in the table.
    static bool IsInRTL(LanguageProperties& languageProperties);

    static const std::map<std::string, LanguageProperties, std::less<>>& PredefinedLanguages();

    static inline Engine::Event<GameState> OnGameStateChanged;
    static inline Engine::Event<GameMode> OnGameModeChanged;
    static inline Engine::Event<BodyMode> OnBodyModeChanged;

    // Not persisted; false at every launch.
    static inline bool ShouldShowTutorialPrompt = false;
    static inline bool HasSeenArmsOnlyModalYet = false;

private:
    static inline GameState gameState = GameState::Idle;
    static inline GameMode gameMode = GameMode::Solo;
    static inline BodyMode bodyMode = BodyMode::FullBody;
};

std::string_view ToString(GameManager::GameState state);
std::string_view ToString(GameManager::GameMode mode);
std::string_view ToString(GameManager::BodyMode mode);

}  // namespace Kinetra::Core
