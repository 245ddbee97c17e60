// Right-to-left helpers: FlipLatin's rules, a row shared by two flagged texts, the alternative style,
// the object toggler and the language button.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/locale.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/preferences.h"
#include "engine/render/layout.h"
#include "engine/render/register.h"
#include "engine/render/text.h"
#include "engine/world.h"
#include "localization/correct_justification_rtl.h"
#include "localization/dynamic_localized_text.h"
#include "localization/language_button.h"
#include "localization/localized_text.h"
#include "localization/localize_alt_style.h"
#include "localization/rtl_object_toggler.h"
#include "localization/string_tables.h"
#include "localization/treat_rtl_string.h"
#include "localization/treat_rtl_string_test_screen.h"
#include "support/temporary_folder.h"

using Kinetra::TreatRTLString;
using Kinetra::Localization::StringTables;

namespace {

// In "abc 123" the run ends at c, because the digits lead to no letter, giving "cba 123". In "a1b"
// a letter follows the digit, so all three characters turn. A group such as "(abc de)" is reversed
// as eight characters, parentheses included and not mirrored, so it comes out as ")ed cba(".
TEST(FlipLatinTest, ReversesLatinRunsAndGroupsAndKeepsEverythingElse) {
    struct Row {
        const char* name;
        std::u16string input;
        std::u16string expected;
    } rows[] = {
        {"words and the space between them", u"abc def", u"fed cba"},
        {"digits not followed by a letter stay", u"abc 123", u"cba 123"},
        {"a digit between letters joins the run", u"a1b", u"b1a"},
        {"tags are copied and end a run", u"ab<b>cd</b>", u"ba<b>dc</b>"},
        {"a parenthesised group turns with its parentheses", u"(abc de)", u")ed cba("},
        {"a right-to-left letter ends the run", u"abc\u05d0", u"cba\u05d0"},
        {"a group opening before a right-to-left letter is not one", u"(\u05d0b)", u"(\u05d0b)"},
        {"'<' without '>' is an ordinary character", u"a<b", u"a<b"},
        {"'(' last", u"ab (", u"ba ("},
        {"a group left open runs to the end", u"(ab", u"ba("},
        {"empty", u"", u""},
        {"Arabic-Indic digits count as punctuation", u"a\u0661b \u0662", u"b\u0661a \u0662"},
        {"Arabic words around English", u"\u0645\u0631\u062d\u0628\u0627 Kinetra \u0634\u0643\u0631\u0627",
         u"\u0645\u0631\u062d\u0628\u0627 arteniK \u0634\u0643\u0631\u0627"},
        // A surrogate pair inside a group is reversed as one code point, never split.
        {"a surrogate pair in a group", u"(a\U0001F600)", u")\U0001F600a("},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The strings are compared inside EXPECT_TRUE, so a failure prints only false. The trace
        // with the row's name tells which case it was.
        EXPECT_TRUE(TreatRTLString::FlipLatin(std::u16string_view(row.input)) == row.expected);
    }
    // The UTF-8 overload must follow the same rules and keep the emoji's four bytes together.
    EXPECT_EQ(TreatRTLString::FlipLatin(std::string_view("(a😀) abc")), ")😀a( cba");
}

TEST(FlipLatinTest, ARunawayInputFailsWithTheInputInTheMessage) {
    // One unbroken run of letters, one longer than the limit, so the step counter has to run out
    // within a single run.
    const std::u16string huge(static_cast<std::size_t>(TreatRTLString::MaxStepsPerRun) + 1, u'a');
    try {
        TreatRTLString::FlipLatin(std::u16string_view(huge));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // Searching backwards from position 0 matches only at the start, so this checks the
        // beginning of the message without comparing the huge input that follows.
        EXPECT_EQ(message.rfind("Infinite loop detected in FlipLatin for this input:\r\naaa", 0), 0u);
    }
    // A run of exactly the limit must still pass, which fixes the boundary: the limit itself is
    // allowed and one more is not.
    const std::u16string limit(static_cast<std::size_t>(TreatRTLString::MaxStepsPerRun), u'a');
    EXPECT_EQ(TreatRTLString::FlipLatin(std::u16string_view(limit)).size(), limit.size());
}

class RtlComponentsTest : public testing::Test {
protected:
    // The data path moves to the temporary folder before the preferences are reloaded, so a
    // language chosen in a test is stored there. No tables are loaded here; these tests use the
    // strings already in place.
    void SetUp() override {
        Engine::Paths::SetPersistentDataPath(data_.Path());
        Engine::Preferences::Reload();
        StringTables::SetLanguage("en");
    }
    void TearDown() override {
        StringTables::SetLanguage("en");
        Engine::Preferences::Reload();
    }
    // Nodes go under the root unless a parent is given.
    Engine::Node& Node(const char* name, Engine::Node* parent = nullptr) { return world_.CreateNode(name, parent ? parent : &root_); }
    void Step() { world_.Step(1.0 / 60.0); }

    KinetraTesting::TemporaryFolder data_{"rtl-data"};
    Engine::World world_;
    Engine::Scene& scene_ = world_.CreateScene("Screen");
    Engine::Node& root_ = world_.CreateNode("Root", scene_);
};

// Each flagged text wants its row reversed. If each one simply flipped the value, two of them
// would cancel out, false to true to false, so the change has to be made once per row.
TEST_F(RtlComponentsTest, TwoFlaggedTextsInOneRowReverseItOnceAndRestoreIt) {
    Engine::Node& bar = Node("Bar");
    auto& row = bar.AddComponent<Engine::HorizontalLayoutGroup>();
    for (const char* name : {"First", "Second"}) {
        Engine::Node& label = Node(name, &bar);
        label.AddComponent<Engine::Text>();
        label.AddComponent<Kinetra::Localization::CorrectJustificationRTL>().reverseParentalHorizontalLayoutOrderIfRTL = true;
    }
    Step();
    StringTables::SetLanguage("ar");
    EXPECT_TRUE(row.reverseArrangement);
    // The second text is first enabled while the row is already reversed.
    Engine::Node& late = Node("Late", &bar);
    // Made inactive before its components are added, so the component is first enabled when the
    // row is already reversed. It must not take that reversed order for the row's own.
    late.SetActive(false);
    late.AddComponent<Engine::Text>();
    late.AddComponent<Kinetra::Localization::CorrectJustificationRTL>().reverseParentalHorizontalLayoutOrderIfRTL = true;
    late.SetActive(true);
    Step();
    EXPECT_TRUE(row.reverseArrangement) << "the late text must not flip the row back";
    StringTables::SetLanguage("en");
    EXPECT_FALSE(row.reverseArrangement) << "every text restores the row's own order";
}

// Two independent effects on one text: the alternative style for Japanese, Korean and Chinese, and
// the forced direction for Arabic and Hebrew.
TEST_F(RtlComponentsTest, AltStyleAndForcedDirectionFollowTheLanguage) {
    Engine::Node& node = Node("Heading");
    auto& text = node.AddComponent<Engine::Text>();
    text.fontStyle = Engine::FontStyle::Bold;
    auto& style = node.AddComponent<Kinetra::Localization::LocalizeAltStyle>();
    style.altFontStyle = Engine::FontStyle::Normal;
    style.forceFixRTL = true;
    Step();
    // In English the component must leave both the style and the direction as they were.
    EXPECT_EQ(text.fontStyle, Engine::FontStyle::Bold);
    EXPECT_EQ(text.baseDirection, Engine::TextDirection::Auto);
    struct Row {
        const char* language;
        Engine::FontStyle style;
        Engine::TextDirection direction;
    } rows[] = {
        {"ja", Engine::FontStyle::Normal, Engine::TextDirection::Auto},
        {"ko", Engine::FontStyle::Normal, Engine::TextDirection::Auto},
        {"zh", Engine::FontStyle::Normal, Engine::TextDirection::Auto},
        {"ar", Engine::FontStyle::Bold, Engine::TextDirection::RightToLeft},
        {"he", Engine::FontStyle::Bold, Engine::TextDirection::RightToLeft},
        {"en", Engine::FontStyle::Bold, Engine::TextDirection::Auto},
    };
    // The rows run on the same text one after another, so the order matters: Arabic after Chinese
    // shows the bold style returning, and English last shows the forced direction being lifted.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        StringTables::SetLanguage(row.language);
        EXPECT_EQ(text.fontStyle, row.style);
        EXPECT_EQ(text.baseDirection, row.direction);
    }
}

TEST_F(RtlComponentsTest, TogglerShowsTheObjectsOfTheReadingDirection) {
    // The language is set before the togglers exist, so the first checks cover the state at
    // start-up and not a reaction to a switch.
    StringTables::SetLanguage("he");
    Engine::Node& arrowRight = Node("ArrowRight");
    Engine::Node& arrowLeft = Node("ArrowLeft");
    Engine::Node& keep = Node("Keep");
    auto& toggler = Node("Toggler").AddComponent<Kinetra::Localization::RTLObjectToggler>();
    toggler.ltrObjects = {&arrowRight};
    toggler.rtlObjects = {&arrowLeft};
    auto& ignored = Node("Ignored").AddComponent<Kinetra::Localization::RTLObjectToggler>();
    ignored.ignore = true;
    // Listed as a left-to-right object, this node would be hidden in Hebrew and Arabic if ignore
    // did not hold.
    ignored.ltrObjects = {&keep};
    Step();
    EXPECT_FALSE(arrowRight.ActiveSelf()) << "created in a right-to-left language";
    EXPECT_TRUE(arrowLeft.ActiveSelf());
    StringTables::SetLanguage("ja");
    EXPECT_TRUE(arrowRight.ActiveSelf());
    EXPECT_FALSE(arrowLeft.ActiveSelf());
    StringTables::SetLanguage("ar");
    EXPECT_FALSE(arrowRight.ActiveSelf());
    EXPECT_TRUE(keep.ActiveSelf()) << "ignore leaves its objects alone";
}

// The label is checked right after each press, with no frame in between, so the button must update
// it within the call.
TEST_F(RtlComponentsTest, LanguageButtonNamesEachLanguageInItsOwnScriptAndMovesOn) {
    Engine::Node& node = Node("Language");
    auto& label = node.AddComponent<Engine::Text>();
    auto& button = node.AddComponent<Kinetra::Localization::LanguageButton>();
    Step();
    EXPECT_EQ(label.text, "English");
    std::vector<std::string> shown;
    // As many presses as there are languages go once round the list and end on the language it
    // started with.
    for (std::size_t press = 0; press < StringTables::SupportedLanguages().size(); ++press) {
        button.Next();
        shown.push_back(label.text);
    }
    EXPECT_EQ(shown.back(), "English") << "the last press comes round again";
    EXPECT_NE(std::find(shown.begin(), shown.end(), "العربية"), shown.end());
    // Select jumps straight to a language instead of stepping. The choice must also reach the
    // stored preferences, not just the label.
    button.Select("ja");
    EXPECT_EQ(label.text, "日本語");
    EXPECT_EQ(label.language, "ja");
    EXPECT_EQ(Engine::Preferences::GetString(std::string(StringTables::LanguagePreferenceKey), ""), "ja");
}

// The spawner fills a list from a template. A shorter second list must reuse the texts of the
// first, hide the rest and still follow the language.
TEST_F(RtlComponentsTest, TheSpawnerReusesItsTextsForTheNextListAndTheyFollowTheLanguage) {
    using Kinetra::UI::Utilities::DynamicLocalizedTextController;
    using Kinetra::UI::Utilities::DynamicLocalizedTextSpawner;
    Engine::RegisterRenderComponents();
    Kinetra::Localization::RegisterLocalizationComponents();
    Engine::Node& original = Node("Template");
    // The template stays hidden and sits outside the list, so it is neither shown nor counted
    // among the list's children.
    original.SetActive(false);
    auto& templateText = original.AddComponent<Engine::Text>();
    // This points at the template's own text. The checks below read the text on each spawned node,
    // so a copy that still wrote to the template would fail.
    original.AddComponent<DynamicLocalizedTextController>().text = &templateText;
    Engine::Node& list = Node("List");
    auto& spawner = list.AddComponent<DynamicLocalizedTextSpawner>();
    spawner.spawnTemplate = original.GetComponent<DynamicLocalizedTextController>();
    Step();
    const std::vector<std::string> keys = {"tutorial.move.touch", "tutorial.move.clap", "tutorial.move.pose"};
    const auto first = spawner.Configure(keys);
    ASSERT_EQ(first.size(), 3u);
    for (std::size_t index = 0; index < keys.size(); ++index) {
        // Compared with the table's own value, so a change in the wording does not break the test.
        // The sibling index shows that the texts follow the order of the keys.
        EXPECT_EQ(first[index]->GetNode().GetComponent<Engine::Text>()->text, StringTables::Get(keys[index]));
        EXPECT_EQ(first[index]->GetNode().SiblingIndex(), static_cast<int>(index));
    }
    const auto second = spawner.Configure({"tutorial.button.back"});
    ASSERT_EQ(second.size(), 1u);
    // Any one of the three may be reused; which one is not fixed. Three children with one active
    // show that the other two are kept hidden and not destroyed.
    EXPECT_NE(std::find(first.begin(), first.end(), second[0]), first.end()) << "a pooled text is reused";
    EXPECT_EQ(list.Children().size(), 3u) << "no new copies";
    EXPECT_EQ(std::count_if(first.begin(), first.end(), [](auto* text) { return text->GetNode().ActiveSelf(); }), 1);
    StringTables::SetLanguage("ja");
    EXPECT_EQ(second[0]->GetNode().GetComponent<Engine::Text>()->text, "もどる");
}


TEST_F(RtlComponentsTest, TheFlipLatinScreenShowsEachSampleOverItsFlipRightToLeftOnce) {
    Engine::Node& node = Node("Samples");
    auto& text = node.AddComponent<Engine::Text>();
    auto& screen = node.AddComponent<Kinetra::TreatRTLString_Test>();
    Step();
    EXPECT_EQ(text.baseDirection, Engine::TextDirection::RightToLeft);
    // The screen switches itself off after writing, which is why the cleared text at the end of
    // the test stays empty.
    EXPECT_FALSE(screen.Enabled()) << "written once";
    // Pairs of lines, a blank line between pairs: the sample, then its flip.
    std::vector<std::string> lines;
    // Splits at line breaks and keeps empty lines. The piece after the last break is added before
    // the loop ends, so n breaks give n + 1 lines.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.text.find('\n', start);
        lines.push_back(text.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const auto& samples = Kinetra::TreatRTLString_Test::Samples();
    // Three lines per sample, less the blank that would follow the last one: two samples would
    // give five lines, namely sample, flip, blank, sample, flip.
    ASSERT_EQ(lines.size(), samples.size() * 3 - 1);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(samples[i]);
        EXPECT_EQ(lines[3 * i], samples[i]);
        EXPECT_EQ(lines[3 * i + 1], Kinetra::TreatRTLString::FlipLatin(std::string_view(samples[i])));
        EXPECT_NE(lines[3 * i + 1], samples[i]) << "every sample has Latin to turn";
        // The last pair has no blank line after it, so the index is checked before it is used.
        if (3 * i + 2 < lines.size()) {
            EXPECT_TRUE(lines[3 * i + 2].empty());
        }
    }
    // A fixed result as well, because the comparison above uses FlipLatin on both sides and would
    // not notice if it turned words wrongly. The two words turn as one run, space included.
    EXPECT_NE(text.text.find("petS noeN"), std::string::npos);
    text.text.clear();
    Step();
    EXPECT_TRUE(text.text.empty()) << "not rewritten every frame";
}
}  // namespace
