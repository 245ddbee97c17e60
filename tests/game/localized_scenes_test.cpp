// The shipped scenes against the string tables: every text a player reads is bound to a key (or is a
// number, a symbol or the brand); on the live localised scenes a language switch leaves no stale text,
// every bound text fits its box in every language, and the font the layout picks draws every character
// of every table.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/game_manager.h"
#include "engine/locale.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/preferences.h"
#include "engine/render/display.h"
#include "engine/render/fonts.h"
#include "engine/render/rect_transform.h"
#include "engine/render/selectable.h"
#include "engine/render/text.h"
#include "engine/world.h"
#include "game/core_systems.h"
#include "game/game_components.h"
#include "localization/localized_text.h"
#include "localization/string_tables.h"
#include "support/temporary_folder.h"
#include "testing/debugview/debug_view_components.h"

namespace Kinetra {
namespace {

using Localization::StringTables;
namespace fs = std::filesystem;

// Developer screens and overlays, shown to no player (the tracked skeleton's id is a tracking aid);
// HoldButton is the scene tools' source, whose every copy sets its own label.
const std::set<std::string> DebugScenes = {"BandMatchingReport", "CameraView", "MovesPreview", "MovesPreviewVersus", "Showcase",
                                           "SongPreview", "TrackingReport", "TrackingView", "TrackedSkeleton", "HoldButton",
                                           "TreatRTLStringTest"};
const std::set<std::string> Brands = {"Kinetra", "KINETRA", "KINETRA FLUX"};

bool HasLetter(const std::string& text) {
    // An ASCII letter or any character outside the punctuation, symbol and arrow blocks (U+2000 to
    // U+2BFF: "‹", "·", "→"): digits, spaces and symbols alone need no key.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (std::isalpha(byte)) return true;
            ++i;
            continue;
        }
        const int length = (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : 4;
        char32_t point = byte & (0x7F >> length);
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        if ((point < 0x2000 || point > 0x2BFF) && point != 0xB7) return true;
        i += static_cast<std::size_t>(length);
    }
    return false;
}

void CollectUnbound(const nlohmann::json& node, std::vector<std::string>& unbound) {
    if (!node.is_object()) return;
    bool bound = false;
    std::vector<std::string> texts;
    for (const auto& component : node.value("components", nlohmann::json::array())) {
        const std::string type = component.value("type", "");
        if (type == "LocalizedText") bound = true;
        if (type == "Text") {
            const auto fields = component.value("fields", nlohmann::json::object());
            if (fields.contains("text") && fields["text"].is_string()) texts.push_back(fields["text"].get<std::string>());
        }
    }
    if (!bound)
        for (const auto& text : texts)
            // One character is a key cap (the initials' letter board), not a word.
            if (HasLetter(text) && text.size() > 1 && !Brands.contains(text)) unbound.push_back(text);
    for (const auto& child : node.value("children", nlohmann::json::array())) CollectUnbound(child, unbound);
}

// Screens whose every text is in the tables; a screen joins when its owner has moved the last text.
// The others are listed in the test's output, not failed, so a screen can land before its translations.
const std::set<std::string> Localised = {"AppUpdateOverlay", "BandAssignment", "Calibration",    "CalibrationDisplay", "DataFolderNotice",
                                         "FAQEntry",         "Gameplay",       "GlobalOverlays", "HandsFree",          "Menu",
                                         "Onboarding",       "SongSelectItem", "Startup",        "Tutorial"};

TEST(LocalizedScenes, EveryTextOfALocalisedScreenIsBound) {
    std::vector<std::string> notYetLocalised;
    int localised = 0;
    for (const char* folder : {"scenes", "templates"}) {
        for (const auto& entry : fs::directory_iterator(Engine::Paths::Asset(folder))) {
            const std::string name = entry.path().stem().string();
            if (entry.path().extension() != ".json" || DebugScenes.contains(name)) continue;
            SCOPED_TRACE(entry.path().string());
            std::ifstream file(entry.path());
            const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const nlohmann::json document = nlohmann::json::parse(content);
            std::vector<std::string> unbound;
            if (document.contains("objects"))
                for (const auto& object : document["objects"]) CollectUnbound(object, unbound);
            else
                CollectUnbound(document, unbound);
            if (!Localised.contains(name)) {
                if (!unbound.empty()) notYetLocalised.push_back(name);
                continue;
            }
            ++localised;
            for (const auto& text : unbound) ADD_FAILURE() << "\"" << text << "\" has no key (a LocalizedText)";
        }
    }
    EXPECT_EQ(localised, static_cast<int>(Localised.size())) << "a listed screen is missing";
    std::string list;
    for (const auto& name : notYetLocalised) list += (list.empty() ? "" : ", ") + name;
    std::printf("Screens with texts not yet in the tables: %s\n", list.empty() ? "none" : list.c_str());
}

// The localised scenes, loaded as the game loads them, every node shown.
class LiveSceneTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Paths::SetPersistentDataPath(data_.Path());
        Engine::Preferences::Reload();
        Core::RegisterGameComponents();
        Testing::DebugView::RegisterDebugViewComponents();
        StringTables::SetLanguage("en");
    }
    void TearDown() override {
        StringTables::SetLanguage("en");
        Engine::Preferences::Reload();
    }

    std::vector<Localization::LocalizedText*> Load(const std::string& scene) {
        auto load = world_.LoadSceneAsync(scene);
        for (int frame = 0; frame < 3; ++frame) world_.Step(1.0 / 60.0);
        EXPECT_FALSE(load->failed) << load->error;
        for (Engine::Scene* loaded : world_.LoadedScenes())
            for (Engine::Node* root : loaded->RootNodes()) ShowAll(*root);
        world_.Step(1.0 / 60.0);
        return world_.FindAll<Localization::LocalizedText>();
    }
    static void ShowAll(Engine::Node& node) {
        node.SetActive(true);
        for (Engine::Node* child : node.Children()) ShowAll(*child);
    }
    static Engine::Text& TextOf(Localization::LocalizedText& localized) {
        return localized.text ? *localized.text : *localized.GetNode().GetComponent<Engine::Text>();
    }

    KinetraTesting::TemporaryFolder data_{"live-scene"};
    std::unique_ptr<Engine::Display> display_ = Engine::Display::Open({.headless = true, .width = 1280, .height = 720, .title = "test"});
    Engine::World world_;
};

TEST_F(LiveSceneTest, ALanguageSwitchLeavesNoStaleTextAndEveryTextFitsItsBox) {
    for (const char* scene : {"Tutorial", "HandsFree", "Gameplay", "Calibration", "Onboarding", "BandAssignment", "Menu"}) {
        SCOPED_TRACE(scene);
        const auto bound = Load(scene);
        ASSERT_FALSE(bound.empty());
        // A button's label that is one line in English stays one line in every language (a label
        // that wraps or spills in one language only reads as broken); English is laid out first.
        std::map<const Localization::LocalizedText*, bool> oneLine;
        for (const char* language : {"en", "ar", "ja", "ko", "zh", "fa", "he"}) {
            SCOPED_TRACE(language);
            StringTables::SetLanguage(language);
            // In the same frame, no step between.
            for (auto* localized : bound) {
                if (!localized->argumentKeys.empty() || localized->key.empty()) continue;
                Engine::Text& text = TextOf(*localized);
                EXPECT_EQ(text.text, Localization::LocalizedText::Localized(localized->key, localized->arguments))
                    << localized->key;
            }
            world_.Step(1.0 / 60.0);
            for (auto* localized : bound) {
                Engine::Text& text = TextOf(*localized);
                const auto* rect = text.GetNode().GetComponent<Engine::RectTransform>();
                if (!rect || text.text.empty()) continue;
                const Engine::Rect box = rect->GetRect();
                // A best-fit label is measured at the size it is drawn.
                const glm::vec2 preferred = text.resizeTextForBestFit
                                                ? glm::vec2(text.CurrentLayout().widestLine, text.CurrentLayout().height)
                                                : text.PreferredSize();
                // A box a line high must hold the text unwrapped; a taller one its wrapped lines (the
                // Arabic face's tall line box may spill half a size: vertical overflow draws it).
                const float size = static_cast<float>(text.fontSize);
                if (box.height < 2 * size || text.horizontalOverflow == Engine::HorizontalWrapMode::Overflow) {
                    EXPECT_LE(preferred.x, box.width + 1) << localized->key << " (" << text.text << ") is too wide";
                } else {
                    EXPECT_LE(preferred.y, box.height + size / 2) << localized->key << " (" << text.text << ") is too tall";
                }
                if (!text.GetNode().GetComponentInParent<Engine::Button>()) continue;
                const Engine::TextLayout& drawn = text.CurrentLayout();
                const bool single = drawn.lines.size() <= 1 && drawn.widestLine <= box.width + 1;
                if (std::string(language) == "en") {
                    oneLine[localized] = single;
                } else if (oneLine[localized] && HasLetter(text.text) && text.text.size() > 1) {
                    EXPECT_TRUE(single) << localized->key << " (" << text.text << ") takes two lines or spills where English fits one";
                }
            }
        }
    }
}

TEST_F(LiveSceneTest, TheFontTheLayoutPicksDrawsEveryCharacterOfEveryTable) {
    for (const std::string& language : StringTables::SupportedLanguages()) {
        const std::string forms = StringTables::TextLanguageFor(language);
        for (const std::string& key : StringTables::Keys()) {
            const std::string text = StringTables::LocalizeDigits(StringTables::Get(key, language), language);
            // Decode, then follow the layout's rule: common characters take the script before them.
            std::vector<char32_t> points;
            for (std::size_t i = 0; i < text.size();) {
                const auto byte = static_cast<unsigned char>(text[i]);
                const int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : 4;
                char32_t point = length == 1 ? byte : byte & (0x7F >> length);
                for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k)
                    point = (point << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
                points.push_back(point);
                i += static_cast<std::size_t>(length);
            }
            Engine::FontScript script = Engine::FontScript::Latin;
            for (std::size_t index = 0; index < points.size(); ++index) {
                const char32_t point = points[index];
                if (point == U' ' || point == U'\n') continue;
                if (!Engine::IsCommonCodePoint(point)) script = Engine::ScriptOf(point);
                else if (index == 0)
                    for (const char32_t later : points)
                        if (!Engine::IsCommonCodePoint(later)) {
                            script = Engine::ScriptOf(later);
                            break;
                        }
                TTF_Font* font = Engine::Fonts::Get(script, forms, 32, false);
                ASSERT_NE(font, nullptr);
                // Punctuation and digits a script's font lacks come from the Latin font.
                if (Engine::IsCommonCodePoint(point) && !TTF_GlyphIsProvided32(font, static_cast<Uint32>(point)))
                    font = Engine::Fonts::Get(Engine::FontScript::Latin, forms, 32, false);
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(point)))
                    << key << " [" << language << "]: U+" << std::hex << static_cast<unsigned>(point);
            }
        }
    }
}

}  // namespace
}  // namespace Kinetra
