// The menus' reading pages, from the game's own text assets: the terms (privacy, licences, credits)
// with a tab per page, the song credits (each song's artist and credits) and the help overlay
// (questions and answers by topic). Pages and answers name string-table keys, one per paragraph, so
// they follow the language. A page that cannot be read says so on screen; the log names the file and
// the field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/render/color.h"
#include "engine/render/rect_transform.h"
#include "engine/render/scroll_rect.h"
#include "engine/render/selectable.h"
#include "engine/render/text.h"
#include "localization/dynamic_localized_text.h"

namespace Kinetra::UI::Scenes::MainMenu {

// A titled page of paragraphs, as string-table keys.
struct TextPage {
    std::string titleKey;
    std::vector<std::string> paragraphKeys;
};

// Reads {"pages": [{"titleKey": "...", "paragraphKeys": ["...", ...]}, ...]} from assets/data/<name>.json;
// throws std::runtime_error naming the file and the field when it is malformed.
std::vector<TextPage> LoadTextPages(const std::string& name);

namespace Terms {

class TermsController : public Engine::Component {
public:
    std::string source = "MenuTerms";
    std::vector<Engine::Live<Engine::Button>> tabs;
    // One text per paragraph of the page shown.
    Engine::Live<UI::Utilities::DynamicLocalizedTextSpawner> paragraphs;
    Engine::Live<Engine::ScrollRect> scrollRect;
    // Hidden: no rating-board link in this build.
    Engine::Live<Engine::Node> esrbButton;
    Engine::Color selectedColor{0.33f, 0.78f, 1.0f, 1.0f};
    Engine::Color unselectedColor{0.16f, 0.19f, 0.28f, 1.0f};

    int CurrentPage() const { return current; }
    int PageCount() const { return static_cast<int>(pages.size()); }
    void ShowPage(int index);

    void OnCreate() override;
    void OnEnable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("source", &TermsController::source)
            .Field("tabs", &TermsController::tabs)
            .Field("paragraphs", &TermsController::paragraphs)
            .Field("scrollRect", &TermsController::scrollRect)
            .Field("esrbButton", &TermsController::esrbButton)
            .Field("selectedColor", &TermsController::selectedColor)
            .Field("unselectedColor", &TermsController::unselectedColor)
            .Method("ShowPage", &TermsController::ShowPage);
    }

private:
    std::vector<TextPage> pages;
    std::string loadError;
    int current = 0;
};

}  // namespace Terms

// Every song's name, artist and credits, in collection order.
class SongCreditsController : public Engine::Component {
public:
    Engine::Live<Engine::Text> bodyText;
    Engine::Live<Engine::ScrollRect> scrollRect;
    static std::string CreditsText();
    void OnEnable() override;
    void Back();

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("bodyText", &SongCreditsController::bodyText)
            .Field("scrollRect", &SongCreditsController::scrollRect)
            .Method("Back", &SongCreditsController::Back);
    }
};

namespace Help {

enum class FAQCategory : std::int32_t { Calibration = 0, PlaySpace = 1, DeviceStand = 2, Bands = 3, Gameplay = 4 };

struct FAQEntry {
    std::string questionKey;
    std::vector<std::string> answerKeys;
};

struct FAQCollection {
    FAQCategory category = FAQCategory::Calibration;
    std::vector<FAQEntry> entries;
};

// Reads {"topics": [{"category": "Calibration", "entries": [{"questionKey": "...", "answerKeys": [...]}]}]}.
std::vector<FAQCollection> LoadFaq(const std::string& name);

// One question: pressing it opens or closes its answer.
class FAQEntryController : public Engine::Component {
public:
    Engine::Live<Engine::Text> questionText;
    // One text per answer paragraph, under the node that opens and closes.
    Engine::Live<UI::Utilities::DynamicLocalizedTextSpawner> answerSpawner;
    Engine::Live<Engine::Node> answer;
    void Configure(const FAQEntry& entry);
    void SetExpanded(bool expanded);
    bool IsExpanded() const { return answer && answer->ActiveSelf(); }
    void Toggle() { SetExpanded(!IsExpanded()); }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("questionText", &FAQEntryController::questionText)
            .Field("answerSpawner", &FAQEntryController::answerSpawner)
            .Field("answer", &FAQEntryController::answer)
            .Method("Toggle", &FAQEntryController::Toggle);
    }
};

class FAQScreenController : public Engine::Component {
public:
    std::string source = "MenuHelp";
    Engine::Live<Engine::RectTransform> content;
    Engine::Live<Engine::ScrollRect> scrollRect;
    std::string entryTemplate = "FAQEntry";
    Engine::Live<Engine::Text> errorText;

    FAQCategory CurrentCategory() const { return currentCategory; }
    void SetCategory(FAQCategory category);
    void SetCategoryIndex(int index) { SetCategory(static_cast<FAQCategory>(index)); }
    void SetCalibrationCategory() { SetCategory(FAQCategory::Calibration); }
    void SetPlaySpaceCategory() { SetCategory(FAQCategory::PlaySpace); }
    void SetDeviceStandCategory() { SetCategory(FAQCategory::DeviceStand); }
    void SetBandsCategory() { SetCategory(FAQCategory::Bands); }
    void SetGameplayCategory() { SetCategory(FAQCategory::Gameplay); }
    void Close();
    // The entries shown now (reused between topics).
    const std::vector<Engine::Live<FAQEntryController>>& Entries() const { return spawned; }
    int ShownCount() const;

    void OnCreate() override;
    void OnEnable() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("source", &FAQScreenController::source)
            .Field("content", &FAQScreenController::content)
            .Field("scrollRect", &FAQScreenController::scrollRect)
            .Field("entryTemplate", &FAQScreenController::entryTemplate)
            .Field("errorText", &FAQScreenController::errorText)
            .Method("SetCategory", &FAQScreenController::SetCategoryIndex)
            .Method("Close", &FAQScreenController::Close);
    }

private:
    std::vector<FAQCollection> faqs;
    std::vector<Engine::Live<FAQEntryController>> spawned;
    FAQCategory currentCategory = FAQCategory::Calibration;
};

}  // namespace Help
}  // namespace Kinetra::UI::Scenes::MainMenu
