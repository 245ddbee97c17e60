// Command-line options of the game executable.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace Kinetra::App {

struct Options {
    bool headless = false;         // no window; chosen automatically when there is no display
    std::optional<long> frames;    // quit after this many frames
    std::string dataDir;           // persistent-data folder override
    bool exitIfDataInUse = false;  // --data-in-use exit: end instead of running without saving
    std::string scene = "Startup"; // first scene
    std::string menu;              // a menu screen to open (MainMenus name); starts in the menu scene
    std::string language;          // display language code; empty: from the environment
    std::string camera = "auto";   // camera source: auto, a device path, file:PATH, image:PATH, none
    std::string song;              // song to preselect, by its folder name or guid
    std::string play;              // song to play from the countdown to the results (wins over song)
    std::string mode;              // with play: solo, versus, team (any case); empty: solo
    std::string difficulty;        // with play: easy, hard; empty: easy
    std::string body;              // with play: full, arms; empty: full
    std::string autoComplete;      // with play: 1, 2 or 1,2
    std::string resultsJson;       // with play: write the results here as JSON
    std::vector<std::string> screenshots;  // FRAME:PATH each
    bool saveVideo = false;        // with play: copy the clip into the videos folder at the results
    bool debugPanel = false;       // open the debug options panel at start (development builds)
    std::string videosDir;         // instead of the user's videos folder
    bool demo = false;             // the demonstration; also a headless run given nothing else to do
    std::string apiBaseUrl;        // the backend server's https base address (the update check)
    std::string apiCaFile;         // certificates to trust for it instead of the system's
    bool silent = false;           // mix as usual but play nothing (the dummy audio driver)
    int width = 1280;              // window (or headless frame) size in pixels
    int height = 720;
    bool help = false;
    bool version = false;
};

// Throws std::invalid_argument with a message meant for the user.
Options ParseOptions(const std::vector<std::string>& arguments);
std::string UsageText();
bool HasDisplay();

}  // namespace Kinetra::App
