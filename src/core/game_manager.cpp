/*
 * Holds the setters that change the shared game state and tell subscribers, and answers language
 * questions from the engine's current locale. The language is looked up afresh on each call, so
 * answers follow a change of locale. Text direction and layout properties come from one table,
 * while the font style check compares language codes directly.
 */
#include "core/game_manager.h"

#include "engine/errors.h"
#include "engine/locale.h"

namespace Kinetra::Core {

// The value is stored before the event is raised, here and in the two setters below, so a
// subscriber that reads the current value sees the new one.
void GameManager::SetGameState(GameState newState) {
    gameState = newState;
    OnGameStateChanged.Raise(newState);
}

void GameManager::SetGameMode(GameMode newMode) {
    gameMode = newMode;
    OnGameModeChanged.Raise(newMode);
}

void GameManager::SetBodyMode(BodyMode newMode) {
    bodyMode = newMode;
    OnBodyModeChanged.Raise(newMode);
}

const std::map<std::string, GameManager::LanguageProperties, std::less<>>& GameManager::PredefinedLanguages() {
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const auto table = [] {
        std::map<std::string, LanguageProperties, std::less<>> languages;
        // Arguments follow the constructor's order: "ar" is right-to-left, does not preserve
        // numbers, keeps its font style, and overrides character spacing with -5.
        for (LanguageProperties entry : {
                 LanguageProperties("en", false, true, false, false, 0),
                 LanguageProperties("ja", false, true, true, false, 0),
                 LanguageProperties("ko", false, true, true, false, 0),
                 LanguageProperties("zh", false, true, true, false, 0),
                 LanguageProperties("ar", true, false, false, true, -5),
                 LanguageProperties("fa", true, false, false, true, -5),
                 LanguageProperties("he", true, true, false, true, -3),
             })
            languages.emplace(entry.code, entry);
        return languages;
    }();
    return table;
}

std::string GameManager::GetCurrentLanguageCode() { return Engine::Locale::Current(); }

// Codes are compared whole, so a code with a region such as "en-US" would not match here or in the
// table.
bool GameManager::IsInEnglish() { return GetCurrentLanguageCode() == LanguageCodes::English; }
bool GameManager::IsInArabic() { return GetCurrentLanguageCode() == LanguageCodes::Arabic; }
bool GameManager::IsInJapanese() { return GetCurrentLanguageCode() == LanguageCodes::Japanese; }
bool GameManager::IsInKorean() { return GetCurrentLanguageCode() == LanguageCodes::Korean; }
bool GameManager::IsInChinese() { return GetCurrentLanguageCode() == LanguageCodes::Chinese; }

// These are the same languages whose table entries set overrideFontStyle; the table is not
// consulted, so a new such language must be added in both places.
bool GameManager::ShouldUseAltFontStyle() { return IsInJapanese() || IsInKorean() || IsInChinese(); }

bool GameManager::IsInRTL() {
    LanguageProperties ignored;
    return IsInRTL(ignored);
}

bool GameManager::IsInRTL(LanguageProperties& languageProperties) {
    const auto& table = PredefinedLanguages();
    const auto found = table.find(GetCurrentLanguageCode());
    if (found == table.end()) {
        // The lookup result is dereferenced unchecked, so the table must keep an entry for
        // DEFAULT. An unknown language thus gets the "en" properties and counts as left-to-right.
        languageProperties = table.find(LanguageCodes::DEFAULT)->second;
        return false;
    }
    languageProperties = found->second;
    return found->second.isRTL;
}

std::string_view ToString(GameManager::GameState state) {
    using S = GameManager::GameState;
    // With no default case, a value without a name falls through to the throw; a new state needs
    // its case here. The two overloads below work alike.
    switch (state) {
        case S::Idle: return "Idle";
        case S::Calibration: return "Calibration";
        case S::Tutorial: return "Tutorial";
        case S::Play: return "Play";
        case S::Paused: return "Paused";
        case S::Finished: return "Finished";
        case S::SongSelection: return "SongSelection";
    }
    throw Engine::NotImplementedError::For(static_cast<int>(state));
}

std::string_view ToString(GameManager::GameMode mode) {
    using M = GameManager::GameMode;
    switch (mode) {
        case M::Solo: return "Solo";
        case M::Versus: return "Versus";
        case M::Team: return "Team";
    }
    throw Engine::NotImplementedError::For(static_cast<int>(mode));
}

std::string_view ToString(GameManager::BodyMode mode) {
    using B = GameManager::BodyMode;
    switch (mode) {
        case B::FullBody: return "FullBody";
        case B::ArmsOnly: return "ArmsOnly";
    }
    throw Engine::NotImplementedError::For(static_cast<int>(mode));
}

}  // namespace Kinetra::Core
