// Fills the song wheel: one entry per song of the list (arms-only play leaves out songs that do not
// support it), made from the entry template and handed to the wheel. A short list is repeated until
// the wheel never shows its first and last entries together, so even one song loops. The player's own
// songs (UserSongLibrary) follow the shipped ones, placeholders included while they are charted.
//
// Scene fields: see Reflect. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "gameplay/data/song_data.h"
#include "gameplay/run/song_select_item.h"
#include "ui/widgets/breadcrumbs_controller.h"
#include "ui/widgets/infinite_scroll_controller.h"

namespace Kinetra::Gameplay {

class PopulateSongSelect : public Engine::Component {
public:
    std::string selectionItemTemplate = "SongSelectItem";
    Engine::Live<UI::Utilities::InfiniteScrollController> scrollController;
    // One dot per distinct song, the centred one lit; hidden for a single song.
    Engine::Live<UI::Utilities::BreadcrumbsController> pageDots;
    // Entries in the wheel at the least (repeats of the list); the scene sets it from the viewport's width.
    int minimumEntries = 7;
    std::vector<Engine::Live<SongSelectItem>> selectionObjects;

    // The songs (tests hand their own; empty: the shipped list).
    void UseSongs(std::vector<std::shared_ptr<const SongData>> songs) { songs_ = std::move(songs); useOwn_ = true; }
    // Replaces earlier entries; starts the wheel at the song `startSongID` names (guid) if listed.
    // Returns the number of distinct songs listed.
    int Populate(const std::string& startSongID);
    // Every entry reacts again (after Back).
    void ResetElements();
    // The distinct songs listed by the last Populate.
    int SongCount() const { return songCount_; }
    std::vector<SongSelectItem*> Items() const;

    void OnTeardown() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("selectionItemTemplate", &PopulateSongSelect::selectionItemTemplate)
            .Field("scrollController", &PopulateSongSelect::scrollController)
            .Field("pageDots", &PopulateSongSelect::pageDots)
            .Field("minimumEntries", &PopulateSongSelect::minimumEntries);
    }

private:
    void Clear();
    void ShowPage();

    std::vector<std::shared_ptr<const SongData>> songs_;
    bool useOwn_ = false;
    int songCount_ = 0;
    // The distinct songs' guids in wheel order (the dots' order).
    std::vector<std::string> listedIDs_;
    void Unsubscribe();
    // Tokens on the wheel's events (the wheel may be gone first at teardown: checked through its handle).
    Engine::EventToken selectionChanged_ = 0;
    Engine::EventToken indexUpdated_ = 0;
};

}  // namespace Kinetra::Gameplay
