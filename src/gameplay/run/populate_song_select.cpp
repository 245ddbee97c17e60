/*
 * Builds the entries of the song wheel and keeps the page dots in step with it. Populate gathers
 * the shipped or handed-in songs and then the player's own, instantiates an entry per song and
 * repeat, subscribes to the wheel and jumps to the start song. From then on the wheel's events
 * drive the entries and ShowPage. Two lists run in parallel while it works: the songs, and the
 * user folder names, where an empty name marks a song that is not the player's own.
 */
#include "gameplay/run/populate_song_select.h"

#include <algorithm>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::Gameplay {

namespace {

// Has the same form as a placeholder's guid, but stays the same after the song is charted.
std::string UserPageKey(const std::string& folder) { return "user-" + folder; }

}  // namespace

// Entries destroyed elsewhere are skipped, so this can be shorter than selectionObjects.
std::vector<SongSelectItem*> PopulateSongSelect::Items() const {
    std::vector<SongSelectItem*> items;
    for (const auto& item : selectionObjects)
        if (item) items.push_back(item.Get());
    return items;
}

void PopulateSongSelect::Clear() {
    for (const auto& item : selectionObjects)
        if (item) GetWorld().DestroyImmediate(item->GetNode());
    selectionObjects.clear();
    songCount_ = 0;
}

int PopulateSongSelect::Populate(const std::string& startSongID) {
    // Comes before the checks, so a failed call leaves the wheel without old entries and returns
    // 0.
    Clear();
    if (!scrollController) {
        Engine::Log::Error("PopulateSongSelect on ", GetNode().Path(), ": no scrollController");
        return 0;
    }
    const Engine::Node* entryTemplate = GetWorld().Template(selectionItemTemplate);
    if (!entryTemplate || !entryTemplate->GetComponent<SongSelectItem>()) {
        Engine::Log::Error("PopulateSongSelect on ", GetNode().Path(), ": the template '", selectionItemTemplate,
                           "' is missing or has no SongSelectItem");
        return 0;
    }
    // Files dropped into the songs folder since the wheel last opened join it now.
    if (auto* library = UserSongLibrary::Current()) library->Rescan();
    std::vector<std::shared_ptr<const SongData>> listed;
    const auto& source = useOwn_ ? songs_ : SongDataCollection::Shipped().songList;
    const bool armsOnly = Core::GameManager::IsArmsOnly();
    for (const auto& song : source)
        if (song && (!armsOnly || song->supportsHandsOnly)) listed.push_back(song);
    // The player's own songs after the shipped ones; one still charting (or refused) stands as a
    // placeholder the entry keeps up to date.
    std::vector<std::string> userFolders(listed.size());
    if (const auto* library = UserSongLibrary::Current())
        for (const auto& entry : library->Entries()) {
            // Only finished songs can be judged for arms-only play; one still charting is listed
            // regardless.
            if (entry.state == UserSongEntry::State::Ready && entry.song && armsOnly && !entry.song->supportsHandsOnly) continue;
            // A finished user song with the guid of a shipped one is left out, so the same song is
            // not listed twice.
            if (entry.state == UserSongEntry::State::Ready && entry.song && SongDataCollection::Shipped().FindByGuid(entry.song->guid)) continue;
            auto shown = entry.song;
            if (!shown) {
                auto placeholder = std::make_shared<SongData>();
                placeholder->displayName = entry.fileName;
                placeholder->guid = "user-" + entry.folderName;
                shown = placeholder;
            }
            listed.push_back(shown);
            // Pushed together with the song, so that both lists keep the same indices.
            userFolders.push_back(entry.folderName);
        }
    songCount_ = static_cast<int>(listed.size());
    // A user song is known by its folder: its id changes from the placeholder's once it is charted.
    listedIDs_.clear();
    for (std::size_t index = 0; index < listed.size(); ++index)
        listedIDs_.push_back(userFolders[index].empty() ? listed[index]->guid : UserPageKey(userFolders[index]));
    if (pageDots) {
        // A single song needs no dots, even though its entry is repeated in the wheel.
        pageDots->GetNode().SetActive(songCount_ > 1);
        pageDots->SetCount(songCount_);
    }
    if (listed.empty()) return 0;

    // The smallest number of rounds that reaches minimumEntries: 3 songs and a minimum of 7 take 3
    // rounds, or 9 entries; a single song takes 7.
    int repeats = 1;
    while (static_cast<int>(listed.size()) * repeats < minimumEntries) ++repeats;
    int startIndex = -1;
    std::vector<Engine::Node*> nodes;
    for (int repeat = 0; repeat < repeats; ++repeat)
        for (std::size_t index = 0; index < listed.size(); ++index) {
            const auto& song = listed[index];
            Engine::Node& node = GetWorld().Instantiate(*entryTemplate, &scrollController->GetNode());
            node.SetName("Song " + song->displayName);
            auto* item = node.GetComponent<SongSelectItem>();
            const UserSongLibrary* library = UserSongLibrary::Current();
            // Looked up again by folder for its current state. Without a match the entry is
            // configured from the listed song.
            const UserSongEntry* user = userFolders[index].empty() || !library ? nullptr : library->Find(userFolders[index]);
            if (user) item->ConfigureUserSong(*user);
            else item->Configure(song);
            // The middle repeat, so the wheel has entries on both sides of the start.
            if (song->guid == startSongID && repeat == repeats / 2) startIndex = static_cast<int>(nodes.size());
            selectionObjects.emplace_back(item);
            nodes.push_back(&node);
        }
    // Without a match the wheel starts at the first song of the middle round: index 3 for 3 songs
    // in 3 rounds.
    if (startIndex < 0) startIndex = static_cast<int>(listed.size()) * (repeats / 2);
    // Drops the handlers of an earlier Populate, which would otherwise run twice per event.
    Unsubscribe();
    selectionChanged_ = scrollController->onSelectedObjectChanged.Subscribe([this](Engine::Node& selection) {
        for (const auto& item : selectionObjects)
            if (item) item->OnNewScrollSelection(selection);
    });
    indexUpdated_ = scrollController->onIndexUpdated.Subscribe([this](int, bool) {
        for (const auto& item : selectionObjects)
            if (item) item->DisableInteraction();
        ShowPage();
    });
    scrollController->AddChildItems(nodes);
    // The index refers to the list just added, so the entries have to be in the wheel first.
    scrollController->SetCurrentItemIndex(startIndex);
    scrollController->JumpToSelection();
    ShowPage();
    return songCount_;
}

// Repeated entries of one song share a key and so light the same dot. If nothing is selected or
// the key is not listed, the dots stay as they are.
void PopulateSongSelect::ShowPage() {
    if (!pageDots || !scrollController) return;
    const Engine::Node* selected = scrollController->SelectedItem();
    const auto* item = selected ? selected->GetComponent<SongSelectItem>() : nullptr;
    if (!item || !item->Song()) return;
    // The folder is used for user songs because the guid can change while the wheel is open.
    const std::string key = item->IsUserSong() ? UserPageKey(item->UserFolder()) : item->Song()->guid;
    const auto found = std::find(listedIDs_.begin(), listedIDs_.end(), key);
    if (found != listedIDs_.end()) pageDots->SetActiveIndex(static_cast<int>(found - listedIDs_.begin()));
}

void PopulateSongSelect::ResetElements() {
    for (const auto& item : selectionObjects)
        if (item) item->DisableInteraction();
}

void PopulateSongSelect::Unsubscribe() {
    if (scrollController) {
        if (selectionChanged_) scrollController->onSelectedObjectChanged.Unsubscribe(selectionChanged_);
        if (indexUpdated_) scrollController->onIndexUpdated.Unsubscribe(indexUpdated_);
    }
    // Zero means not subscribed, so calling this again does nothing. The tokens are cleared even
    // when the wheel is already gone.
    selectionChanged_ = indexUpdated_ = 0;
}

// The handlers capture this component, so they must not outlive it.
void PopulateSongSelect::OnTeardown() { Unsubscribe(); }

}  // namespace Kinetra::Gameplay
