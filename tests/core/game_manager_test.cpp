#include <gtest/gtest.h>

#include <vector>

#include "core/game_manager.h"
#include "engine/locale.h"

using Kinetra::Core::GameManager;
using GameState = GameManager::GameState;
using GameMode = GameManager::GameMode;
using BodyMode = GameManager::BodyMode;

namespace {

class LocaleScope {
public:
    explicit LocaleScope(std::string code) : previous_(Engine::Locale::Current()) { Engine::Locale::Set(std::move(code)); }
    ~LocaleScope() { Engine::Locale::Set(previous_); }

private:
    std::string previous_;
};

TEST(GameManagerTest, EverySetRaisesItsEventAlsoForTheSameValue) {
    std::vector<GameState> states;
    std::vector<GameMode> modes;
    std::vector<BodyMode> bodies;
    Engine::ScopedSubscription a(GameManager::OnGameStateChanged, [&](GameState s) {
        EXPECT_EQ(GameManager::CurrentGameState(), s) << "value must be stored before the event";
        states.push_back(s);
    });
    Engine::ScopedSubscription b(GameManager::OnGameModeChanged, [&](GameMode m) { modes.push_back(m); });
    Engine::ScopedSubscription c(GameManager::OnBodyModeChanged, [&](BodyMode m) { bodies.push_back(m); });

    GameManager::SetGameState(GameState::Calibration);
    GameManager::SetGameState(GameState::Calibration);
    GameManager::SetGameMode(GameMode::Versus);
    GameManager::SetGameMode(GameMode::Versus);
    GameManager::SetBodyMode(BodyMode::ArmsOnly);
    EXPECT_TRUE(GameManager::IsArmsOnly());
    GameManager::SetBodyMode(BodyMode::FullBody);

    EXPECT_EQ(states, (std::vector{GameState::Calibration, GameState::Calibration}));
    EXPECT_EQ(modes, (std::vector{GameMode::Versus, GameMode::Versus}));
    EXPECT_EQ(bodies, (std::vector{BodyMode::ArmsOnly, BodyMode::FullBody}));
    EXPECT_FALSE(GameManager::IsArmsOnly());

    GameManager::SetGameState(GameState::Idle);
    GameManager::SetGameMode(GameMode::Solo);
}

TEST(GameManagerTest, LanguageQueriesFollowTheSelectedLocale) {
    struct Case {
        const char* locale;
        bool rtl;
        bool altFont;
        bool arabic;
        const char* entryCode;
        float spacing;
        bool preserveNumbers;
    };
    const Case cases[] = {
        {"en", false, false, false, "en", 0, true},
        {"ja", false, true, false, "ja", 0, true},
        {"zh", false, true, false, "zh", 0, true},
        {"ar", true, false, true, "ar", -5, false},
        {"fa", true, false, false, "fa", -5, false},
        {"he", true, false, false, "he", -3, true},
        // Unknown codes, and codes with a region part, read as left to right with the English entry.
        {"fr", false, false, false, "en", 0, true},
        {"ar-EG", false, false, false, "en", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        LocaleScope locale(c.locale);
        GameManager::LanguageProperties properties;
        EXPECT_EQ(GameManager::IsInRTL(properties), c.rtl);
        EXPECT_EQ(GameManager::IsInRTL(), c.rtl);
        EXPECT_EQ(GameManager::ShouldUseAltFontStyle(), c.altFont);
        EXPECT_EQ(GameManager::IsInArabic(), c.arabic);
        EXPECT_EQ(properties.code, c.entryCode);
        EXPECT_EQ(properties.isRTL, c.rtl);
        EXPECT_EQ(properties.overrideCharacterSpacing, c.rtl);
        EXPECT_FLOAT_EQ(properties.customCharacterSpacing, c.spacing);
        EXPECT_EQ(properties.preserveNumbers, c.preserveNumbers);
        EXPECT_EQ(properties.overrideFontStyle, c.altFont);
    }
}

TEST(GameManagerTest, TableHoldsTheSevenLanguages) {
    const auto& table = GameManager::PredefinedLanguages();
    EXPECT_EQ(table.size(), 7u);
    for (const char* code : {"en", "ja", "ko", "zh", "ar", "fa", "he"}) EXPECT_TRUE(table.contains(code)) << code;
}

TEST(LocaleTest, CodeFromEnvironmentDropsRegionAndEncoding) {
    const struct {
        const char* lang;
        const char* expected;
    } cases[] = {{"de_DE.UTF-8", "de"}, {"he_IL", "he"}, {"C", "en"}, {"POSIX", "en"}, {"ar", "ar"}};
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
    for (const auto& c : cases) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(Engine::Locale::FromEnvironment(), c.expected) << c.lang;
    }
    setenv("LANGUAGE", "fa:en", 1);
    EXPECT_EQ(Engine::Locale::FromEnvironment(), "fa");
    unsetenv("LANGUAGE");
}

}  // namespace
