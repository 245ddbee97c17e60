/*
 * Checks that texts bound to string-table keys follow the language and that right-to-left
 * languages mirror the layout around them. The fixture writes a small table to a temporary folder
 * and loads it in place of the shipped one, so fallbacks and arguments can be tested on known
 * entries. Tests bind components to nodes, run a frame so they start, then switch language and
 * look at the text, mostly without another frame, since updates must happen inside the switch.
 * Tables, locale and preferences are shared by the whole program, so they are put back afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/locale.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/preferences.h"
#include "engine/render/text.h"
#include "engine/world.h"
#include "engine/render/layout.h"
#include "localization/correct_justification_rtl.h"
#include "localization/localized_text.h"
#include "localization/string_tables.h"
#include "support/temporary_folder.h"

using Kinetra::Localization::LocalizedText;
using Kinetra::Localization::StringTables;

namespace {

class LocalizedTextTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Paths::SetPersistentDataPath(data_.Path());
        Engine::Preferences::Reload();
        Engine::Locale::Set("en");
        // Gaps in the entries are deliberate: a missing language makes the text fall back to
        // English. The stream closes at the end of the statement, so the file is complete before
        // LoadFolder reads it.
        std::ofstream(tables_ / "screen.json") << R"({"entries": {
            "screen.title":   {"en": "Songs", "ja": "楽曲", "zh": "歌曲", "he": "שירים"},
            "screen.play":    {"en": "Play", "ja": "プレイ", "he": "שחקו"},
            "screen.pressed": {"en": "{0} pressed", "ja": "「{0}」が押されました", "he": "נלחץ: {0}"},
            "screen.round":   {"en": "Round {0}", "ar": "الجولة {0}"},
            "screen.three":   {"en": "3", "ar": "3"}
        }})";
        StringTables::LoadFolder(tables_.Path());
    }
    void TearDown() override {
        Engine::Locale::Set("en");
        Engine::Preferences::Reload();
        // The tables are global, so the shipped strings are loaded again for tests that run later.
        StringTables::LoadFolder(Engine::Paths::Asset("strings"));
    }

    // The text is added before the localized component that writes into it on the same node. The
    // key is set before the next frame, so the first refresh finds it.
    LocalizedText& Bind(const char* name, const char* key) {
        Engine::Node& node = world_.CreateNode(name, &root_);
        node.AddComponent<Engine::Text>();
        auto& localized = node.AddComponent<LocalizedText>();
        localized.key = key;
        return localized;
    }
    static std::string Shown(LocalizedText& localized) { return localized.GetNode().GetComponent<Engine::Text>()->text; }

    KinetraTesting::TemporaryFolder data_{"lang-data"};
    KinetraTesting::TemporaryFolder tables_{"lang-tables"};
    // The scene and root below are made from this world, so it must be declared before them.
    Engine::World world_;
    Engine::Scene& scene_ = world_.CreateScene("Screen");
    Engine::Node& root_ = world_.CreateNode("Root", scene_);
};

TEST_F(LocalizedTextTest, ALanguageSwitchUpdatesBoundTextsInTheSameFrame) {
    LocalizedText& title = Bind("Title", "screen.title");
    LocalizedText& status = Bind("Status", "screen.pressed");
    status.argumentKeys = {"screen.play"};
    int updates = 0;
    title.onUpdate.AddListener([&] { ++updates; });
    world_.Step(1.0 / 60.0);
    EXPECT_EQ(Shown(title), "Songs");
    EXPECT_EQ(Shown(status), "Play pressed");
    // How many updates start-up causes is left open. Only the difference counts: one language
    // switch must raise exactly one more.
    const int afterStart = updates;

    StringTables::SetLanguage("ja");
    EXPECT_EQ(Shown(title), "楽曲");
    EXPECT_EQ(title.GetNode().GetComponent<Engine::Text>()->language, "ja");
    EXPECT_EQ(Shown(status), "「プレイ」が押されました") << "the argument follows the language too";
    EXPECT_EQ(updates, afterStart + 1);

    StringTables::SetLanguage("zh");
    EXPECT_EQ(title.GetNode().GetComponent<Engine::Text>()->language, "zh-Hans");
    EXPECT_EQ(Shown(status), "Play pressed") << "no zh text: English";

    StringTables::SetLanguage("he");
    EXPECT_EQ(Shown(title), "שירים");
    LocalizedText& round = Bind("Round", "screen.round");
    round.argumentKeys = {"screen.three"};
    // No frame has run since this text was bound, so it is refreshed by hand. Neither key has a
    // Hebrew entry, so "Round {0}" and "3" give "Round 3".
    round.Refresh();
    EXPECT_EQ(Shown(round), "Round 3") << "he keeps western digits";
    StringTables::SetLanguage("ar");
    EXPECT_EQ(Shown(round), "الجولة ٣");
    EXPECT_EQ(title.GetNode().GetComponent<Engine::Text>()->language, "");
}

TEST_F(LocalizedTextTest, AHiddenTextCatchesUpWhenShownAndKeysChangeAtOnce) {
    LocalizedText& title = Bind("Title", "screen.title");
    world_.Step(1.0 / 60.0);
    title.GetNode().SetActive(false);
    world_.Step(1.0 / 60.0);
    StringTables::SetLanguage("ja");
    EXPECT_EQ(Shown(title), "Songs") << "hidden texts wait";
    title.GetNode().SetActive(true);
    world_.Step(1.0 / 60.0);
    EXPECT_EQ(Shown(title), "楽曲");

    // The argument is set first and shows only once the key changes, because the title's text has
    // no {0}. No frame runs before the check.
    title.SetArgumentKey("screen.play");
    title.SetKey("screen.pressed");
    EXPECT_EQ(Shown(title), "「プレイ」が押されました");
}

TEST_F(LocalizedTextTest, TornDownTextsStopListening) {
    LocalizedText& title = Bind("Title", "screen.title");
    world_.Step(1.0 / 60.0);
    // The count is compared with a baseline taken while the text is alive, so other listeners do
    // not matter.
    const std::size_t listening = Engine::Locale::OnLocaleChanged.HandlerCount();
    world_.Destroy(title.GetNode());
    world_.Step(1.0 / 60.0);
    EXPECT_EQ(Engine::Locale::OnLocaleChanged.HandlerCount(), listening - 1);
    StringTables::SetLanguage("ja");  // must not reach the destroyed component
}

TEST_F(LocalizedTextTest, RightToLeftLanguagesMirrorSideAlignmentsSpacingAndFlaggedRows) {
    using Engine::TextAnchor;
    using Kinetra::Localization::CorrectJustificationRTL;
    struct Row {
        const char* name;
        TextAnchor initial;
        bool ignoreSwap;
        TextAnchor inRtl;
    } rows[] = {
        {"left becomes right", TextAnchor::MiddleLeft, false, TextAnchor::MiddleRight},
        {"right becomes left", TextAnchor::UpperRight, false, TextAnchor::UpperLeft},
        {"centre stays", TextAnchor::LowerCenter, false, TextAnchor::LowerCenter},
        {"swap ignored", TextAnchor::MiddleLeft, true, TextAnchor::MiddleLeft},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StringTables::SetLanguage("en");
        Engine::Node& bar = world_.CreateNode("Bar", &root_);
        auto& layout = bar.AddComponent<Engine::HorizontalLayoutGroup>();
        // The row starts out reversed, so right-to-left must turn it to false. Starting from false
        // would not tell a swap from a fixed value.
        layout.reverseArrangement = true;
        Engine::Node& label = world_.CreateNode("Label", &bar);
        auto& text = label.AddComponent<Engine::Text>();
        text.alignment = row.initial;
        text.fontSize = 40;
        text.characterSpacing = 1;
        auto& correct = label.AddComponent<CorrectJustificationRTL>();
        correct.ignoreRTLAlignmentSwap = row.ignoreSwap;
        correct.reverseParentalHorizontalLayoutOrderIfRTL = true;
        // The component starts while the language is English, with the original alignment and
        // spacing in place, and those are what Japanese must bring back.
        world_.Step(1.0 / 60.0);

        StringTables::SetLanguage("ar");
        EXPECT_EQ(text.alignment, row.inRtl);
        EXPECT_FLOAT_EQ(text.characterSpacing, -2.0f) << "-5 hundredths of 40 px";
        EXPECT_FALSE(layout.reverseArrangement) << "a reversed row shows in normal order";
        StringTables::SetLanguage("he");
        // At 40 px, -5 hundredths gives -2.0 for Arabic, while -3 hundredths gives -1.2 for
        // Hebrew, which rounds to -1.
        EXPECT_FLOAT_EQ(text.characterSpacing, -1.0f) << "-3 hundredths of 40 px, rounded";
        StringTables::SetLanguage("ja");
        EXPECT_EQ(text.alignment, row.initial);
        EXPECT_FLOAT_EQ(text.characterSpacing, 1.0f);
        EXPECT_TRUE(layout.reverseArrangement);
        // Removed before the next row, so its language switches reach only the new objects.
        world_.Destroy(bar);
        world_.Step(1.0 / 60.0);
    }
}

}  // namespace
