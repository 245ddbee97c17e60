/*
 * Follows a player's audio file from the songs folder to a playable song. Pure helpers derive
 * folder names, read progress lines and shorten refusal messages; a planner compares the files
 * with the markers in their folders; a child process runs the chart tool; and the library joins
 * these while the world is stepped. The marker on disk carries the result from one start to the
 * next. Shell scripts stand in for the tool, so the tests can choose its output, exit code and
 * duration and can count its runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/world.h"
#include "gameplay/data/user_songs.h"

using namespace Kinetra::Gameplay;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a missing call log shows up as a failed
// comparison.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is closed before the file is run, since Linux refuses to execute a file that is still
// open for writing. The permissions replace the default ones, which lack the execute bit.
void WriteExecutable(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
    fs::permissions(file, fs::perms::owner_all);
}

class UserSongsTest : public testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kinetra-user-songs-" + std::to_string(::getpid()));
        // Clears what a stopped process with the same id may have left, since leftover markers
        // would change the plans.
        fs::remove_all(root);
        songs = root / "songs";
        fs::create_directories(songs);
    }
    void TearDown() override { fs::remove_all(root); }
    // Creates the file or replaces its content. Passing other bytes for an existing name is how
    // the tests change a song, as its size then no longer fits the marker.
    void Drop(const std::string& name, const std::string& bytes = "audio") { std::ofstream(songs / name) << bytes; }

    fs::path root;
    fs::path songs;
};

TEST(UserSongNames, FolderNameIsDerivedAndSanitised) {
    struct Row {
        const char* name;
        const char* file;
        const char* folder;
    };
    const Row rows[] = {
        {"plain", "Summer.mp3", "summer"},
        {"spaces and punctuation", "My Song (Live!) - 2024.flac", "my-song-live-2024"},
        {"no path survives", "../../etc/passwd.ogg", "passwd"},
        {"dots inside the stem", "a.b.c.wav", "a-b-c"},
        {"non-ASCII letters dropped", "Caf\xC3\xA9 D\xC3\xA9j\xC3\xA0 Vu.mp3", "caf-d-j-vu"},
        {"nothing left", "\xE6\x97\xA5\xE6\x9C\xAC.mp3", "song"},
        {"only punctuation", "---.mp3", "song"},
        {"shell characters", "a;rm -rf $(x) `y`.mp3", "a-rm-rf-x-y"},
        {"long names cut", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz.mp3", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv"},
        {"hidden file", ".mp3", "mp3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DeriveUserSongFolderName(row.file), row.folder);
    }
}

TEST(UserSongNames, AudioByExtension) {
    // Letter case does not matter.
    for (const char* yes : {"a.mp3", "a.OGG", "a.oga", "a.opus", "a.Flac", "a.wav", "a.m4a", "a.aac"}) {
        SCOPED_TRACE(yes);
        EXPECT_TRUE(IsUserAudioFile(yes));
    }
    // Only the last extension counts, so an unfinished "a.mp3.part" is no audio, and a bare "mp3"
    // has no extension at all.
    for (const char* no : {"a.txt", "a.json", "mp3", "a.mp3.part", "a"}) {
        SCOPED_TRACE(no);
        EXPECT_FALSE(IsUserAudioFile(no));
    }
}

TEST(UserSongNames, ProgressLines) {
    struct Row {
        const char* name;
        const char* line;
        std::optional<float> fraction;
    };
    // The fraction runs over the whole job, not over one stage. Decoding fills 0 to 0.15; analysis
    // at one half stands at 0.45, which fits a stage from 0.15 to 0.75; and the end of charting is
    // 1. A stage value of 7 is held at the end of its stage. Lines that are not progress give no
    // value, so they cannot be taken for a fraction of 0.
    const Row rows[] = {
        {"decode start", "progress decode 0.00", 0.0f},
        {"decode end", "progress decode 1.00", 0.15f},
        {"analyse half", "progress analyse 0.50", 0.45f},
        {"chart end", "progress chart 1.00", 1.0f},
        {"over one clamps", "progress chart 7", 1.0f},
        {"unknown stage", "progress mix 0.5", std::nullopt},
        {"not a number", "progress chart x", std::nullopt},
        {"summary line", "out/song: 120 BPM", std::nullopt},
        {"no fraction", "progress chart", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto got = ParseChartProgress(row.line);
        // Both sides must agree on having a value before either one is read below.
        ASSERT_EQ(got.has_value(), row.fraction.has_value());
        if (got) {
            EXPECT_NEAR(*got, *row.fraction, 1e-5);
        }
    }
}

// The tool's name and the file's path are taken off, the first letter is raised and a full stop is
// added. In the third row the detail after the reason, which names the path again, is cut as well.
// An empty line gets a fixed sentence, so the player is never shown a blank message.
TEST(UserSongNames, RefusalMessageDropsToolAndPath) {
    EXPECT_EQ(ChartRefusalMessage("kinetra-chart: /x/a b.mp3: the file is silent", "/x/a b.mp3"), "The file is silent.");
    EXPECT_EQ(ChartRefusalMessage("something else broke", "/x/a.mp3"), "Something else broke.");
    EXPECT_EQ(ChartRefusalMessage("kinetra-chart: /x/a.mp3: not audio the game can read: Audio file '/x/a.mp3': cannot open", "/x/a.mp3"),
              "Not audio the game can read.");
    EXPECT_EQ(ChartRefusalMessage("", "/x/a.mp3"), "This file could not be charted.");
}

TEST_F(UserSongsTest, PlanReusesMarkedFoldersAndNamesNewOnes) {
    Drop("Charted.mp3");
    // Twelve bytes now and 21 after the marker is written, so the marker no longer fits the file.
    Drop("Changed.mp3", "longer audio");
    Drop("Refused.wav");
    Drop("Taken.ogg");
    Drop("Interrupted.mp3");
    Drop("notes.txt");
    // Writes the marker from the file as it is at this moment. The file must therefore be dropped
    // first, and a later Drop under the same name makes the marker stale.
    const auto marker = [&](const std::string& folder, const std::string& file, const std::string& refused = "") {
        fs::create_directories(songs / folder);
        auto source = StatUserSong(songs / file);
        ASSERT_TRUE(source);
        source->refused = refused;
        ASSERT_TRUE(WriteUserSongMarker(songs / folder, *source));
    };
    marker("charted", "Charted.mp3");
    // An empty object is enough here: the plan calls the song charted with a fitting marker and a
    // song.json, without needing one that loads.
    std::ofstream(songs / "charted" / "song.json") << "{}";
    marker("changed", "Changed.mp3");
    std::ofstream(songs / "changed" / "song.json") << "{}";
    Drop("Changed.mp3", "much longer audio now");  // size differs from the marker
    // The folder is not named "refused", as the file name would give, so it can only be matched
    // through its marker.
    marker("refused-x", "Refused.wav", "The file is silent.");
    marker("interrupted", "Interrupted.mp3");  // no song.json: the last run stopped early
    fs::create_directories(songs / "taken");   // someone else's folder with the derived name

    struct Row {
        const char* file;
        const char* folder;
        UserSongPlan::State state;
    };
    // The plans come back sorted by file name, not in the order the files were dropped.
    const Row rows[] = {
        {"Changed.mp3", "changed", UserSongPlan::State::ToChart},
        {"Charted.mp3", "charted", UserSongPlan::State::Charted},
        {"Interrupted.mp3", "interrupted", UserSongPlan::State::ToChart},
        {"Refused.wav", "refused-x", UserSongPlan::State::Refused},
        {"Taken.ogg", "taken-2", UserSongPlan::State::ToChart},
    };
    const auto plans = PlanUserSongs(songs);
    // The count must match before the rows are walked by index. It also shows that notes.txt got
    // no plan.
    ASSERT_EQ(plans.size(), std::size(rows));
    for (std::size_t i = 0; i < plans.size(); ++i) {
        SCOPED_TRACE(rows[i].file);
        EXPECT_EQ(plans[i].source.file, rows[i].file);
        EXPECT_EQ(plans[i].folderName, rows[i].folder);
        EXPECT_EQ(plans[i].state, rows[i].state);
    }
    // The reason for the refusal comes back from the marker, so it can be shown without running
    // the tool again.
    EXPECT_EQ(plans[3].source.refused, "The file is silent.");
}

// All three names reduce to "my-song", and none of the folders exists yet. The planner must
// therefore keep count of the names it has given out in this pass, not only of those on disk.
TEST_F(UserSongsTest, PlanGivesClashingNewFilesTheirOwnFolders) {
    Drop("My Song.mp3");
    Drop("my-song.ogg");
    Drop("MY_SONG.wav");
    const auto plans = PlanUserSongs(songs);
    ASSERT_EQ(plans.size(), 3u);
    std::set<std::string> names;
    for (const auto& plan : plans) names.insert(plan.folderName);
    // Compared as a set: the names must differ, but which file gets which number is left open.
    EXPECT_EQ(names, (std::set<std::string>{"my-song", "my-song-2", "my-song-3"}));
    // A songs folder that does not exist means no plans, not an exception.
    EXPECT_TRUE(PlanUserSongs(root / "missing").empty());
}

TEST_F(UserSongsTest, ChildProcessGetsEachArgumentWholeAndReportsLines) {
    const fs::path tool = root / "tool.sh";
    // The script prints every argument in brackets, so one that was split or joined on the way
    // would show. It writes to both output streams and ends with a code other than 0.
    WriteExecutable(tool,
                    "#!/bin/sh\n"
                    "for a in \"$@\"; do echo \"arg[$a]\"; done\n"
                    "echo progress decode 0.50\n"
                    "printf 'progress chart 1.00'\n"  // last line without a newline
                    "echo 'kinetra-chart: first' >&2\n"
                    "echo 'kinetra-chart: the file is silent' >&2\n"
                    "exit 3\n");
    // The name holds both kinds of quotes, a semicolon and a command substitution. If the command
    // went through a shell as text, one of the touch commands could run and leave a file behind.
    const std::string tricky = (songs / "it's a \"song\"; touch PWNED $(touch PWNED2).mp3").string();
    std::vector<std::string> lines;
    const ChildRun run = RunChildProcess(tool, {tricky, "--out", "a b"}, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.lastErrorLine, "kinetra-chart: the file is silent");
    // Only standard output reaches the callback, including its last line without a newline. Of the
    // error output just the last line is kept, in lastErrorLine.
    const std::vector<std::string> expected = {"arg[" + tricky + "]", "arg[--out]", "arg[a b]", "progress decode 0.50", "progress chart 1.00"};
    EXPECT_EQ(lines, expected);
    // A relative path, so this looks in the directory the test runs in, where a child would create
    // the file by default.
    EXPECT_FALSE(fs::exists("PWNED"));
    EXPECT_FALSE(fs::exists("PWNED2"));
    EXPECT_FALSE(fs::exists(songs / "PWNED"));

    // A tool that cannot be started is reported through started and startError, which keeps it
    // apart from a tool that ran and failed.
    const ChildRun missing = RunChildProcess(root / "no-such-tool", {}, nullptr);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.startError.empty());
}

TEST_F(UserSongsTest, ChildProcessStopsWhenAsked) {
    const fs::path tool = root / "slow.sh";
    // With exec the sleep takes over the shell's process, so the signal reaches the sleeper
    // itself. A separate child could live on and hold the output pipe open.
    WriteExecutable(tool, "#!/bin/sh\necho progress decode 0.1\nexec sleep 30\n");
    std::atomic<bool> stop{false};
    const auto began = std::chrono::steady_clock::now();
    // The flag is raised from the line callback, so the stop arrives when the child is known to be
    // running.
    const ChildRun run = RunChildProcess(tool, {}, [&](const std::string&) { stop = true; }, &stop);
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, -1);  // ended by the signal
    // Far less than the 30 seconds of sleep, yet with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
}

// A stand-in for the chart tool: writes a small song folder, or refuses files named "bad".
constexpr const char* FakeChartTool = R"sh(#!/bin/sh
[ "$1 $3 $5" = "auto --out --progress-lines" ] || { echo "kinetra-chart: usage" >&2; exit 2; }
shift
echo "$1" >> "$(dirname "$0")/calls.txt"
case "$1" in *bad*) echo "progress decode 0.40"; echo "kinetra-chart: $1: the file is silent (no sound above -60 dB)" >&2; exit 1;; esac
echo "progress decode 1.00"
echo "progress analyse 0.50"
mkdir "$3" || exit 2
cat > "$3/song.json" <<EOF
{"displayName": "Fake Song", "guid": "0b6f5a1e-3c2d-4e8f-9a7b-112233445566", "songChoreography": "choreography.json", "artist": "Me"}
EOF
echo '{"format": "kinetra-choreography", "version": 1, "tracks": [{"name": "BeatPulse", "events": [{"start": 0, "end": 0}]}]}' > "$3/choreography.json"
echo "progress chart 1.00"
echo "$3: 120 BPM"
)sh";

TEST_F(UserSongsTest, LibraryChartsEachFileOnceAndKeepsRefusals) {
    const fs::path tool = root / "kinetra-chart";
    WriteExecutable(tool, FakeChartTool);
    Drop("Good Song.mp3");
    Drop("bad file.wav");
    Engine::World world;
    // Steps the world until the library is idle, with a limit of 500 rounds of 10 ms so that a
    // hang fails the test instead of blocking it. The real sleep gives the child process time to
    // run, and one more step follows once the loop ends.
    const auto settle = [&](UserSongLibrary& library) {
        for (int i = 0; i < 500 && library.Busy(); ++i) {
            world.Step(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        world.Step(0.01);
    };
    {
        UserSongLibrary library(world, songs, tool);
        ASSERT_EQ(UserSongLibrary::Current(), &library);
        ASSERT_EQ(library.Entries().size(), 2u);
        // The constructor only queues the files; no result is reported before the world is
        // stepped.
        for (const auto& entry : library.Entries()) EXPECT_EQ(entry.state, UserSongEntry::State::Waiting);
        settle(library);
        // Tells a run that hit the limit apart from one that ended with wrong results.
        ASSERT_FALSE(library.Busy());
        const auto* bad = library.Find("bad-file");
        const auto* good = library.Find("good-song");
        // Both pointers are read below, so a missing entry ends the test here.
        ASSERT_TRUE(bad && good);
        EXPECT_EQ(bad->state, UserSongEntry::State::Refused);
        // The tool wrote its name, the path and then the reason. Only the reason is left, with its
        // bracketed detail kept.
        EXPECT_EQ(bad->message, "The file is silent (no sound above -60 dB).");
        ASSERT_EQ(good->state, UserSongEntry::State::Ready);
        ASSERT_TRUE(good->song);
        EXPECT_EQ(good->song->displayName, "Fake Song");
        EXPECT_EQ(good->progress, 1.0f);
        EXPECT_TRUE(fs::exists(songs / "good-song" / UserSongMarkerName));
        // The hidden working folder must be gone once the song stands under its final name.
        EXPECT_FALSE(fs::exists(songs / ".good-song.charting"));
        // The marker on disk holds the very text shown to the player, which the second library
        // below relies on.
        EXPECT_EQ(ReadUserSongMarker(songs / "bad-file")->refused, bad->message);
    }
    EXPECT_EQ(UserSongLibrary::Current(), nullptr);
    // The next start charts nothing again: the song loads, the refusal keeps its message.
    {
        // A second library over the same folder stands for the next start of the game. Its states
        // are checked without stepping the world, so they come from the disk alone.
        UserSongLibrary library(world, songs, tool);
        EXPECT_FALSE(library.Busy());
        EXPECT_EQ(library.Find("good-song")->state, UserSongEntry::State::Ready);
        EXPECT_EQ(library.Find("bad-file")->message, "The file is silent (no sound above -60 dB).");
    }
    // One line for each file after two starts. "Good Song.mp3" comes first because upper-case
    // letters sort before lower-case ones.
    EXPECT_EQ(ReadAll(root / "calls.txt"), (songs / "Good Song.mp3").string() + "\n" + (songs / "bad file.wav").string() + "\n");
}

// The wheel scans the folder each time it opens: what was dropped, changed or removed meanwhile.
TEST_F(UserSongsTest, RescanTakesFilesDroppedChangedOrRemovedWhileTheGameRuns) {
    const fs::path tool = root / "kinetra-chart";
    WriteExecutable(tool, FakeChartTool);
    Drop("First.mp3");
    Engine::World world;
    // The same library lives through the whole test, so later changes on disk can only reach it
    // through Rescan.
    UserSongLibrary library(world, songs, tool);
    const auto settle = [&] {
        for (int i = 0; i < 500 && library.Busy(); ++i) {
            world.Step(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        world.Step(0.01);
    };
    settle();
    ASSERT_EQ(library.Find("first")->state, UserSongEntry::State::Ready);
    // Kept to show that the rescan leaves the loaded song in place.
    const auto firstSong = library.Find("first")->song;

    Drop("Later.ogg");
    // Read before the rescan, as the number is only useful for comparison: a higher one tells a
    // viewer that the list has changed.
    const int before = library.Version();
    library.Rescan();
    EXPECT_GT(library.Version(), before);
    ASSERT_EQ(library.Entries().size(), 2u);
    EXPECT_EQ(library.Find("later")->state, UserSongEntry::State::Waiting);
    EXPECT_EQ(library.Find("first")->song, firstSong) << "a charted song is kept as it is, not loaded again";
    settle();
    EXPECT_EQ(library.Find("later")->state, UserSongEntry::State::Ready);

    // Changed: charted again into its folder. Removed: off the list.
    Drop("Later.ogg", "other audio, longer");
    // Only the audio file is deleted here, and that is enough for the entry to go.
    fs::remove(songs / "First.mp3");
    library.Rescan();
    ASSERT_EQ(library.Entries().size(), 1u);
    EXPECT_EQ(library.Entries()[0].folderName, "later");
    // The new content has 19 bytes instead of 5, so the marker no longer fits and the song waits
    // again, though its folder already holds a chart.
    EXPECT_EQ(library.Entries()[0].state, UserSongEntry::State::Waiting);
    settle();
    EXPECT_EQ(library.Find("later")->state, UserSongEntry::State::Ready);
    library.Rescan();
    EXPECT_FALSE(library.Busy()) << "nothing new: nothing charted";
    const auto later = (songs / "Later.ogg").string();
    // First.mp3 was charted once and Later.ogg twice, so neither the rescans nor the change to one
    // file made the tool run again for the other.
    EXPECT_EQ(ReadAll(root / "calls.txt"), (songs / "First.mp3").string() + "\n" + later + "\n" + later + "\n");
}

TEST_F(UserSongsTest, MissingToolLeavesTheFileForNextTime) {
    Drop("Song.mp3");
    Engine::World world;
    {
        UserSongLibrary library(world, songs, root / "no-such-tool");
        // Bounded like the waits above. The attempt to start the tool takes place while the world
        // is stepped.
        for (int i = 0; i < 500 && library.Busy(); ++i) {
            world.Step(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(library.Entries().size(), 1u);
        // For this run the entry counts as refused, with a message about the start and not about
        // the audio.
        EXPECT_EQ(library.Entries()[0].state, UserSongEntry::State::Refused);
        EXPECT_NE(library.Entries()[0].message.find("could not start"), std::string::npos);
    }
    // The library is gone by now, so the plan sees only what is on disk. It says ToChart, which
    // shows that the failed start was not stored as a refusal: the file itself was never judged.
    // The folder name is still free too.
    const auto plans = PlanUserSongs(songs);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].state, UserSongPlan::State::ToChart);
    EXPECT_EQ(plans[0].folderName, "song");
}

}  // namespace
