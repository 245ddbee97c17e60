/*
 * Turns the command-line arguments into an Options value in one pass from left to right. Counts,
 * sizes, the data-in-use choice and the API address are checked on the way, while other values are
 * stored as typed. A repeated option overwrites its earlier value, except for screenshots, which
 * accumulate. Bad input leaves as std::invalid_argument, so the caller never receives a
 * half-filled Options. After the pass the display environment may force a headless run, and that
 * outcome then feeds the choice of the demonstration, so the two steps must keep their order.
 */
#include "options.h"

#include "engine/net/web_address.h"

#include <cstdlib>
#include <stdexcept>

namespace Kinetra::App {
namespace {

// std::stol reports text without a number and a number too big for long by different exceptions;
// catching their common base gives the user one message for both. The option name is passed in
// only for that message.
long ParseCount(const std::string& option, const std::string& text) {
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // Comparing used with the full length rejects trailing characters: "12x" parses as 12 with
    // used 2 of 3. Empty text has used equal to size, both 0, and is caught by value still being
    // 0.
    if (used != text.size() || value <= 0) throw std::invalid_argument(option + " needs a positive whole number, not '" + text + "'");
    return value;
}

// "WIDTHxHEIGHT", each from 320 to 7680.
void ParseSize(const std::string& text, Options& options) {
    const auto cross = text.find('x');
    // Checks one side of the size but quotes the whole text in its error, so the user sees what
    // was typed. For "1280x720x2" the split is at the first x, and the height "720x2" fails
    // because only 3 of its 5 characters are used.
    const auto part = [&](const std::string& piece) {
        std::size_t used = 0;
        int value = 0;
        try {
            value = std::stoi(piece, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != piece.size() || value < 320 || value > 7680)
            throw std::invalid_argument("--size needs WIDTHxHEIGHT (320 to 7680 each), not '" + text + "'");
        return value;
    };
    // An empty piece always throws, which ends the parse here. Without this, npos + 1 would wrap
    // to 0 and "800" would be taken as both width and height, giving 800x800.
    if (cross == std::string::npos) part("");
    options.width = part(text.substr(0, cross));
    options.height = part(text.substr(cross + 1));
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
    Options options;
    // Needed because options.scene has a non-empty default, so its content can't tell whether the
    // user named a scene.
    bool sceneGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Steps i onto the following argument, so the loop doesn't read it again as an option;
        // call it once per option. The reference named argument was bound before the step and
        // still names the option in messages. Whatever follows is taken as the value, even text
        // that starts with dashes.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
            return arguments[++i];
        };
        if (argument == "--headless") options.headless = true;
        else if (argument == "--frames") options.frames = ParseCount(argument, value());
        else if (argument == "--data-dir") options.dataDir = value();
        else if (argument == "--data-in-use") {
            const std::string& choice = value();
            // Checked before the conversion to bool, since the comparison below would quietly turn
            // a misspelt "exit" into read-only.
            if (choice != "read-only" && choice != "exit")
                throw std::invalid_argument("--data-in-use needs read-only or exit, not '" + choice + "'");
            options.exitIfDataInUse = choice == "exit";
        }
        else if (argument == "--scene") options.scene = value(), sceneGiven = true;
        else if (argument == "--menu") options.menu = value();
        else if (argument == "--language") options.language = value();
        else if (argument == "--camera") options.camera = value();
        else if (argument == "--silent") options.silent = true;
        else if (argument == "--size") ParseSize(value(), options);
        else if (argument == "--song") options.song = value();
        else if (argument == "--play") options.play = value();
        else if (argument == "--mode") options.mode = value();
        else if (argument == "--difficulty") options.difficulty = value();
        else if (argument == "--body") options.body = value();
        else if (argument == "--auto-complete") options.autoComplete = value();
        else if (argument == "--results-json") options.resultsJson = value();
        else if (argument == "--save-video") options.saveVideo = true;
        else if (argument == "--debug-panel") options.debugPanel = true;
        else if (argument == "--videos-dir") options.videosDir = value();
        else if (argument == "--api-base-url") {
            options.apiBaseUrl = value();
            // Only the verdict of the check is used; the address is kept exactly as typed.
            if (const auto check = Engine::Net::CheckHttpsAddress(options.apiBaseUrl); !check.address)
                throw std::invalid_argument("--api-base-url: " + check.reason);
        }
        else if (argument == "--api-ca-file") options.apiCaFile = value();
        else if (argument == "--screenshot-at") options.screenshots.push_back(value());
        else if (argument == "--demo") options.demo = true;
        else if (argument == "--help" || argument == "-h") options.help = true;
        else if (argument == "--version") options.version = true;
        else throw std::invalid_argument("unknown option '" + argument + "' (see --help)");
    }
    // Has to come before the demonstration test, which reads headless: with no display and no
    // arguments at all, this line is what makes demo true.
    if (!HasDisplay()) options.headless = true;
    // A headless run with nothing to do (`make run` without a display) plays the demonstration.
    if (options.headless && !options.frames && !sceneGiven && options.menu.empty() && options.play.empty() && options.screenshots.empty())
        options.demo = true;
    return options;
}

// A variable that is set but empty counts as no display. The null test must come first, because
// getenv returns null for an unset name.
bool HasDisplay() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// Written by hand, not derived from the chain in ParseOptions or the defaults in Options, so a new
// option or a changed default has to be entered here too.
std::string UsageText() {
    return "Usage: kinetra [options]\n"
           "  --headless         run without a window (automatic when there is no display)\n"
           "  --frames N         quit after N frames\n"
           "  --data-dir DIR     keep profiles, scores, preferences and the log in DIR\n"
           "                     (default: $KINETRA_DATA_DIR, else $XDG_DATA_HOME/kinetra)\n"
           "  --data-in-use read-only|exit\n"
           "                     when another Kinetra uses the data folder: run saving nothing\n"
           "                     (the default) or exit\n"
           "  --scene NAME       start in scene NAME instead of the start-up scene\n"
           "  --menu NAME        open the menu at screen NAME (Leaderboard, ProfileEdit, Terms, ...)\n"
           "  --language CODE    display language (en, ja, ko, zh, ar, fa, he); default from $LANG\n"
           "  --camera SOURCE    auto (first camera found), /dev/videoN, file:VIDEO, image:PICTURE, none,\n"
           "                     or sim:SCRIPT.json (simulated players, e.g. sim:sim/two-players.json)\n"
           "  --screenshot-at FRAME:PATH  save frame FRAME (the first is 1) as a PNG; may repeat\n"
           "  --song ID          the song to play or preselect: its folder name under assets/songs or its guid\n"
           "  --play SONG        play SONG from the countdown to the results (folder name or guid; wins over --song);\n"
           "                     headless without --frames, ends by itself once the results are shown\n"
           "  --mode MODE        with --play or --scene: solo (default), versus or team\n"
           "  --difficulty D     with --play: easy (default) or hard\n"
           "  --body B           with --play or --scene: full (default) or arms\n"
           "  --auto-complete P  with --play: moves of player 1, 2 or 1,2 complete themselves\n"
           "  --results-json PATH  with --play: also write the results to PATH as JSON\n"
           "  --save-video       with --play: copy the clip into the videos folder at the results\n"
           "  --debug-panel      open the debug options panel (the grave key ` opens and closes it; development builds)\n"
           "  --videos-dir DIR   the videos folder (default: xdg-user-dir VIDEOS, else ~/Videos)\n"
           "  --demo             the demonstration: a song played Solo by a simulated dancer to the results,\n"
           "                     with screenshots (and the clip) kept under the data folder; ends by itself\n"
           "  --api-base-url URL the backend server (https) asked for app updates; default: none, no check\n"
           "  --api-ca-file PEM  trust the certificates in PEM for that server instead of the system's\n"
           "  --silent           play no sound (audio is still mixed, on SDL's dummy driver)\n"
           "  --size WxH         window (or headless frame) size in pixels; default 1280x720\n"
           "  --version          show the version and build\n"
           "  --help             show this text\n"
           "A headless run given no --frames, --scene, --play or --screenshot-at plays the demonstration.\n";
}

}  // namespace Kinetra::App
