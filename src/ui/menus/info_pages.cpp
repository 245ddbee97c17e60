/*
 * Reads page and help documents into plain structs and shows them in reusable text rows. The
 * loaders check each field as they go down and throw on the first fault; the controllers catch
 * that once, in OnCreate, and keep running with an empty list. OnEnable then displays the current
 * page or topic, so the loading must have happened before it. The song credits take another path:
 * they are built from the song collection each time their page is enabled.
 */
#include "ui/menus/info_pages.h"

#include <stdexcept>

#include "engine/data_assets.h"
#include "engine/log.h"
#include "engine/world.h"
#include "gameplay/data/song_data.h"
#include "ui/menus/global_overlay_canvas.h"
#include "ui/menus/main_menu_controller.h"
#include "ui/menus/menu_texts.h"

namespace Kinetra::UI::Scenes::MainMenu {
namespace {

// Turns a failed load into an exception carrying the full path, so the callers below can work on a
// document that exists.
nlohmann::json LoadDocument(const std::string& name) {
    auto document = Engine::DataAssets::Load(name);
    if (!document) throw std::runtime_error(Engine::DataAssets::PathOf(name).string() + ": missing or malformed");
    return *document;
}

std::string Field(const std::string& file, const nlohmann::json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        throw std::runtime_error(file + ": " + where + "." + key + " must be a string");
    return found->get<std::string>();
}

// An empty list is accepted; one item that is not a string rejects the whole document, and the
// message gives its position.
std::vector<std::string> Strings(const std::string& file, const nlohmann::json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array()) throw std::runtime_error(file + ": " + where + "." + key + " must be a list");
    std::vector<std::string> out;
    for (std::size_t index = 0; index < found->size(); ++index) {
        const auto& item = (*found)[index];
        if (!item.is_string())
            throw std::runtime_error(file + ": " + where + "." + key + "[" + std::to_string(index) + "] must be a string");
        out.push_back(item.get<std::string>());
    }
    return out;
}

void SetActive(const Engine::Live<Engine::Node>& node, bool active) {
    if (Engine::Node* target = node.Get()) target->SetActive(active);
}

}  // namespace

std::vector<TextPage> LoadTextPages(const std::string& name) {
    const nlohmann::json document = LoadDocument(name);
    const std::string file = Engine::DataAssets::PathOf(name).string();
    const auto pages = document.find("pages");
    // The tests run left to right: pages may be dereferenced only once it is known not to be
    // end().
    if (!document.is_object() || pages == document.end() || !pages->is_array()) throw std::runtime_error(file + ": pages must be a list");
    std::vector<TextPage> out;
    for (std::size_t index = 0; index < pages->size(); ++index) {
        const std::string where = "pages[" + std::to_string(index) + "]";
        const auto& page = (*pages)[index];
        if (!page.is_object()) throw std::runtime_error(file + ": " + where + " must be an object");
        out.push_back({Field(file, page, "titleKey", where), Strings(file, page, "paragraphKeys", where)});
    }
    return out;
}

// ---- terms ----

namespace Terms {

// An exception leaves pages empty and loadError set, which ShowPage later turns into the failure
// text.
void TermsController::OnCreate() {
    try {
        pages = LoadTextPages(source);
    } catch (const std::exception& error) {
        loadError = error.what();
        Engine::Log::Error(loadError);
    }
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        Engine::Button* tab = tabs[index].Get();
        if (!tab) continue;
        // Tabs and pages pair by position. With four tabs and three pages the fourth tab is
        // hidden; after a failed load all of them are.
        tab->GetNode().SetActive(index < pages.size());
        if (index < pages.size()) ShowKey(tab->GetNode().GetComponentInChildren<Engine::Text>(), pages[index].titleKey);
    }
    SetActive(esrbButton, false);
}

void TermsController::OnEnable() { ShowPage(current); }

void TermsController::ShowPage(int index) {
    if (auto* spawner = paragraphs.Get()) {
        if (!loadError.empty() || pages.empty()) spawner->Configure({"menu.page.failed"});
        else {
            // The branch guarantees at least one page, which the clamp needs: its upper bound
            // would otherwise be -1, below the lower one. With three pages, 7 becomes 2 and -1
            // becomes 0.
            current = std::clamp(index, 0, PageCount() - 1);
            spawner->Configure(pages[static_cast<std::size_t>(current)].paragraphKeys);
        }
    }
    if (index != current || IsActiveAndEnabled()) PlayUiSound(SFX::UiSoundType::GesturalBuildOn);
    // Compares with current, not index, so the highlighted tab matches the page really shown after
    // clamping.
    for (std::size_t at = 0; at < tabs.size(); ++at)
        if (Engine::Button* tab = tabs[at].Get())
            if (Engine::Graphic* look = tab->targetGraphic.Get())
                look->color = static_cast<int>(at) == current ? selectedColor : unselectedColor;
    if (Engine::ScrollRect* area = scrollRect.Get()) area->ScrollToTop();
}

}  // namespace Terms

// ---- song credits ----

std::string SongCreditsController::CreditsText() {
    // Songs are separated by a blank line. A song without an artist shows its name alone, and its
    // credits, if any, follow on the next line. Null songs are skipped, and if nothing was added
    // the no-songs text is returned.
    std::string out;
    for (const auto& song : Gameplay::SongDataCollection::Shipped().songList) {
        if (!song) continue;
        out += (out.empty() ? "" : "\n\n") + (song->artist.empty() ? song->displayName
                                                                    : MenuString("menu.credits.by", {song->displayName, song->artist}));
        if (!song->credits.empty()) out += "\n" + song->credits;
    }
    return out.empty() ? MenuString("menu.nosongs") : out;
}

void SongCreditsController::OnEnable() {
    // The body gets finished text rather than a key, so it stays as built until the page is
    // enabled again.
    if (Engine::Text* body = bodyText.Get()) body->text = CreditsText();
    if (Engine::ScrollRect* area = scrollRect.Get()) area->ScrollToTop();
}

void SongCreditsController::Back() {
    PlayUiSound(SFX::UiSoundType::Back);
    if (MainMenuController* menu = MainMenuController::Current()) menu->BackToMain();
}

// ---- help ----

namespace Help {
namespace {

// Matches the exact spelling, case included. A new FAQCategory value needs a row in this table and
// a place in the error message, or documents that use it are rejected.
FAQCategory ParseCategory(const std::string& file, const std::string& name, const std::string& where) {
    static const std::pair<const char*, FAQCategory> names[] = {{"Calibration", FAQCategory::Calibration},
                                                               {"PlaySpace", FAQCategory::PlaySpace},
                                                               {"DeviceStand", FAQCategory::DeviceStand},
                                                               {"Bands", FAQCategory::Bands},
                                                               {"Gameplay", FAQCategory::Gameplay}};
    for (const auto& [text, category] : names)
        if (name == text) return category;
    throw std::runtime_error(file + ": " + where + ".category '" + name + "' is none of Calibration, PlaySpace, DeviceStand, Bands, Gameplay");
}

}  // namespace

// All or nothing: a fault in any entry throws and drops the topics already read. The path grows
// with the nesting, so a fault in the second topic's first entry reads
// "topics[1].entries[0].answerKeys must be a list".
std::vector<FAQCollection> LoadFaq(const std::string& name) {
    const nlohmann::json document = LoadDocument(name);
    const std::string file = Engine::DataAssets::PathOf(name).string();
    const auto topics = document.find("topics");
    if (!document.is_object() || topics == document.end() || !topics->is_array()) throw std::runtime_error(file + ": topics must be a list");
    std::vector<FAQCollection> out;
    for (std::size_t index = 0; index < topics->size(); ++index) {
        const std::string where = "topics[" + std::to_string(index) + "]";
        const auto& topic = (*topics)[index];
        if (!topic.is_object()) throw std::runtime_error(file + ": " + where + " must be an object");
        FAQCollection collection;
        collection.category = ParseCategory(file, Field(file, topic, "category", where), where);
        const auto entries = topic.find("entries");
        if (entries == topic.end() || !entries->is_array()) throw std::runtime_error(file + ": " + where + ".entries must be a list");
        for (std::size_t at = 0; at < entries->size(); ++at) {
            const std::string entryWhere = where + ".entries[" + std::to_string(at) + "]";
            const auto& entry = (*entries)[at];
            if (!entry.is_object()) throw std::runtime_error(file + ": " + entryWhere + " must be an object");
            collection.entries.push_back({Field(file, entry, "questionKey", entryWhere), Strings(file, entry, "answerKeys", entryWhere)});
        }
        out.push_back(std::move(collection));
    }
    return out;
}

void FAQEntryController::Configure(const FAQEntry& entry) {
    ShowKey(questionText.Get(), entry.questionKey);
    if (auto* spawner = answerSpawner.Get()) spawner->Configure(entry.answerKeys);
    // Rows are reused between topics, so an answer left open under the previous one has to be
    // folded away here.
    SetExpanded(false);
}

void FAQEntryController::SetExpanded(bool expanded) { SetActive(answer, expanded); }

void FAQScreenController::OnCreate() {
    try {
        // The assignment happens only when the whole document was read, so after a failure faqs is
        // still empty and SetCategory finds no topic to show.
        faqs = LoadFaq(source);
    } catch (const std::exception& error) {
        Engine::Log::Error(error.what());
        if (Engine::Text* shown = errorText.Get()) {
            ShowKey(shown, "menu.help.failed");
            shown->GetNode().SetActive(true);
        }
    }
}

void FAQScreenController::OnEnable() {
    // Applying the same topic again folds its answers and scrolls back to the top whenever the
    // screen is enabled.
    SetCategory(currentCategory);
}

int FAQScreenController::ShownCount() const {
    // The size of spawned is no substitute: it also holds rows switched off since a longer topic
    // was shown.
    int count = 0;
    for (const auto& entry : spawned)
        if (entry && entry->GetNode().ActiveSelf()) ++count;
    return count;
}

// Works as a pool: rows are switched off, then reused from the front, and copied from the template
// only when there are too few. After a topic of five entries, one of three reuses rows 0 to 2 and
// leaves two off; a topic of seven then adds two.
void FAQScreenController::SetCategory(FAQCategory category) {
    currentCategory = category;
    for (const auto& entry : spawned)
        if (entry) entry->GetNode().SetActive(false);
    const FAQCollection* found = nullptr;
    // The first collection of a category wins if the document lists it twice. A category without a
    // collection leaves the list blank.
    for (const auto& collection : faqs)
        if (!found && collection.category == category) found = &collection;
    if (found) {
        Engine::RectTransform* parent = content.Get();
        // Without a parent or a template no row can be added, but the rows that exist are still
        // filled before the loop breaks.
        const Engine::Node* original = parent ? GetNode().GetWorld().Template(entryTemplate) : nullptr;
        for (std::size_t index = 0; index < found->entries.size(); ++index) {
            if (index >= spawned.size()) {
                if (!original) break;
                Engine::Node& copy = GetNode().GetWorld().Instantiate(*original, &parent->GetNode());
                // A slot is added even if the copy has no FAQEntryController, which keeps
                // positions in spawned equal to positions in the topic; the check below passes
                // over such a slot.
                spawned.emplace_back(copy.GetComponent<FAQEntryController>());
            }
            if (FAQEntryController* entry = spawned[index].Get()) {
                entry->GetNode().SetActive(true);
                entry->Configure(found->entries[index]);
            }
        }
    }
    if (Engine::ScrollRect* area = scrollRect.Get()) area->ScrollToTop();
}

void FAQScreenController::Close() {
    PlayUiSound(SFX::UiSoundType::Back);
    // Closing goes through the canvas rather than hiding this node, so the shared background, the
    // players' look and the allOverlaysClosed listeners are dealt with too.
    Overlay::GlobalOverlayCanvas::ShowOverlay(Overlay::GlobalOverlayCanvas::Overlays::None);
}

}  // namespace Help
}  // namespace Kinetra::UI::Scenes::MainMenu
