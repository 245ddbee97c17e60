/*
 * Charts each audio file named on the command line into a song folder the game can load.
 * RunAutoCommand parses the arguments and picks a folder for each input; MakeSongFolder then
 * hashes, decodes, analyses, stores the music, charts it and writes the two JSON files. The
 * finished folder is linted, and only a chart with no problems can enter songs.json. The hash of
 * the audio's bytes ties the steps together: it yields the guid, the chart's seed and, for titles
 * that leave no usable name, the folder name. One failed input does not stop the rest; it only
 * changes the exit code.
 */
#include "auto_command.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "auto_chart.h"
#include "engine/audio/audio_decoder.h"
#include "engine/file_writer.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "gameplay/data/choreography_lint.h"
#include "music_analysis.h"

// POSIX leaves it to the program to declare this; posix_spawnp needs it to hand our environment to
// the child.
extern char** environ;

namespace fs = std::filesystem;

namespace Kinetra::Charting {
namespace {

// The namespace of the songs' guids (the shipped songs use it too).
constexpr std::array<unsigned char, 16> GuidNamespace{0x6f, 0x2d, 0x8a, 0x4e, 0x1c, 0x3b, 0x4f, 0x7a,
                                                      0x9e, 0x55, 0x0b, 0x8c, 0x2d, 0x1a, 0x7f, 0x30};
// Names the file on disk and fills the songChoreography field of song.json, so the two cannot
// disagree.
constexpr const char* ChoreographyName = "choreography.json";

// Two digits per byte, so 0x0a gives "0a". The width lasts for one insertion only, hence setw
// inside the loop, and the cast to int keeps a byte from being printed as a character.
std::string Hex(const unsigned char* bytes, std::size_t count) {
    std::ostringstream text;
    for (std::size_t i = 0; i < count; ++i) text << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(bytes[i]);
    return text.str();
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 0x7f would be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Formats the game's decoder streams well as they are; anything else is transcoded to Ogg Vorbis.
bool StreamsWell(const fs::path& file) {
    // Compared with the dot and in lower case, so "Track.MP3" matches. A file without an extension
    // matches nothing and is transcoded.
    static const std::array<std::string, 6> kinds{".ogg", ".oga", ".opus", ".mp3", ".flac", ".wav"};
    return std::find(kinds.begin(), kinds.end(), Lower(file.extension().string())) != kinds.end();
}

// Runs ffmpeg from an argument vector (no shell, so no file name is ever a command).
bool TranscodeToVorbis(const fs::path& from, const fs::path& to, std::string& error) {
    // argv keeps raw pointers into these two strings, so they must live until the spawn below.
    const std::string input = from.string(), output = to.string();
    // -vn drops embedded cover pictures, -map_metadata -1 drops the tags and -y replaces the
    // output of an earlier run. The bitexact flags keep encoder details that vary between builds
    // out of the file. The closing nullptr ends the vector, as exec requires.
    std::vector<const char*> argv{"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", input.c_str(), "-vn", "-map_metadata", "-1",
                                  "-c:a", "libvorbis", "-q:a", "5", "-fflags", "+bitexact", "-flags:a", "+bitexact", output.c_str(), nullptr};
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Looks ffmpeg up on the PATH. The error number is the return value, not errno, so zero means
    // the child was started.
    const int spawned = posix_spawnp(&child, "ffmpeg", &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = "could not run ffmpeg to transcode the music";
        return false;
    }
    int status = 0;
    // A signal may interrupt the wait before the child ends; waiting again avoids reading a status
    // that was not filled in.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit code has meaning only after a normal exit, so WIFEXITED is tested first; an ffmpeg
    // killed by a signal also counts as a failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg could not transcode the music";
        return false;
    }
    return true;
}

std::string Fixed(double value, int digits) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(digits) << value;
    return text.str();
}

// A terminal progress bar on stderr, or plain "progress STAGE FRACTION" lines for a parent process.
class ProgressPrinter {
public:
    // The bar needs a terminal, since it redraws itself with carriage returns. With stderr
    // redirected and no progress lines asked for, nothing is printed.
    ProgressPrinter(bool lines, std::string label) : lines_(lines), bar_(!lines && isatty(STDERR_FILENO)), label_(std::move(label)) {}
    void operator()(const std::string& stage, double fraction) {
        // Rounded down, so the bar shows 100% only once the stage reports 1.
        const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
        // Stages may report far more often than the percentage changes; repeats are dropped here.
        if (stage == stage_ && percent == percent_) return;
        stage_ = stage;
        percent_ = percent;
        if (lines_) {
            // std::endl flushes each line, so a parent reading through a pipe sees it at once.
            std::cout << "progress " << stage << " " << Fixed(fraction, 2) << std::endl;
        } else if (bar_) {
            // Twenty cells of 5% each: 47% fills 9 and leaves 11 dashes.
            const int filled = percent / 5;
            std::cerr << "\r" << label_ << " " << std::left << std::setw(8) << stage << " [" << std::string(static_cast<std::size_t>(filled), '#')
                      << std::string(static_cast<std::size_t>(20 - filled), '-') << "] " << std::setw(3) << std::right << percent << "%"
                      << std::flush;
        }
    }
    void Done() {
        // Blanks the whole bar so that the next message starts on an empty line. Besides the label
        // the bar takes 37 columns (stage 8, cells 20, percentage 4, separators 5), which 40
        // spaces cover.
        if (bar_ && !stage_.empty()) std::cerr << "\r" << std::string(label_.size() + 40, ' ') << "\r" << std::flush;
    }

private:
    bool lines_ = false;
    bool bar_ = false;
    std::string label_;
    std::string stage_;
    // No real percentage is -1, so the first report is never taken for a repeat.
    int percent_ = -1;
};

// Creates songs.json when there is none. A list that exists but cannot be read as one is an error
// and stays untouched, since writing the empty default would lose its songs.
bool AddToSongList(const fs::path& songsFolder, const std::string& name, std::string& error) {
    const fs::path listFile = songsFolder / "songs.json";
    nlohmann::json list = {{"songList", nlohmann::json::array()}};
    std::error_code exists;
    if (fs::exists(listFile, exists)) {
        const auto read = Engine::ReadJson(listFile, Engine::JsonFileKind::SongList);
        if (!read || !read.value->is_object() || !(*read.value)["songList"].is_array()) {
            error = "'" + listFile.string() + "' is not a song list; the song was not added";
            return false;
        }
        // The whole document is taken over, so keys other than songList survive the rewrite.
        list = *read.value;
    }
    auto& names = list["songList"];
    // Charting and adding the same song again leaves a single entry.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    const auto written = Engine::WriteFileAtomically(listFile, list.dump(2) + "\n");
    if (!written) error = written.error;
    return written.ok;
}

}  // namespace

// Each run of other characters becomes one hyphen, and none is put at the start: "Don't Stop!"
// gives "don-t-stop". Bytes from 0x80 up count as separators whatever the locale says, so accented
// letters are lost. The name is cut at 48 characters before trailing hyphens are removed, so a cut
// cannot leave one at the end.
std::string FolderNameFor(const std::string& title, const std::string& fallback) {
    std::string name;
    for (const unsigned char c : title) {
        if (std::isalnum(c) && c < 0x80) name += static_cast<char>(std::tolower(c));
        else if (!name.empty() && name.back() != '-') name += '-';
        if (name.size() >= 48) break;
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    return name.empty() ? fallback : name;
}

// Hashes the namespace followed by the name with SHA-1 and keeps the first 16 of its 20 bytes.
// Changing the namespace or the order of the two updates would change the guid of every charted
// song.
std::string SongGuid(const std::string& name) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
    EVP_DigestUpdate(context, GuidNamespace.data(), GuidNamespace.size());
    EVP_DigestUpdate(context, name.data(), name.size());
    EVP_DigestFinal_ex(context, digest.data(), &length);
    EVP_MD_CTX_free(context);
    // The high half of byte 6 is the version, 5: 0xc7 becomes 0x57.
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x50);
    // The top two bits of byte 8 are the variant, binary 10: 0xff becomes 0xbf.
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
    const std::string hex = Hex(digest.data(), 16);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

std::string FileSha256(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return {};
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    std::vector<char> block(1 << 16);
    // The last, short read sets the stream's fail state but still delivers bytes, so gcount
    // decides what is hashed. An empty file therefore gets the digest of no data, not an empty
    // string.
    while (stream) {
        stream.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (stream.gcount() > 0) EVP_DigestUpdate(context, block.data(), static_cast<std::size_t>(stream.gcount()));
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest.data(), &length);
    EVP_MD_CTX_free(context);
    return Hex(digest.data(), length);
}

// Every early return leaves ok false and puts the reason in summary; ok is set only after all
// files are written.
SongFolderResult MakeSongFolder(const fs::path& audioFile, const fs::path& folder, const StageProgress& progress) {
    SongFolderResult result;
    result.folder = folder;
    // Makes a per-stage callback that does nothing when no progress was given. The stage is
    // captured by value because the callback outlives the call that made it.
    const auto report = [&](const std::string& stage) { return [&, stage](double fraction) { if (progress) progress(stage, fraction); }; };
    const std::string hash = FileSha256(audioFile);
    if (hash.empty()) {
        result.summary = "cannot be read";
        return result;
    }
    // Made from the content, not the file name, so a renamed copy of the same audio keeps its
    // guid.
    const std::string guid = SongGuid(hash);
    std::error_code error;
    // Settled before the slow decoding and before anything is written. A missing or empty folder
    // passes; otherwise its song.json must carry this audio's guid.
    if (fs::exists(folder, error) && !fs::is_empty(folder, error)) {
        const auto previous = Engine::ReadJson(folder / "song.json", Engine::JsonFileKind::Song);
        if (!previous || !previous.value->is_object() || previous.value->value("guid", "") != guid) {
            result.summary = "'" + folder.string() + "' already holds something else; choose another --out";
            return result;
        }
    }

    MonoAudio audio;
    try {
        audio = DecodeMono(audioFile, report("decode"));
    } catch (const std::exception& failure) {
        result.summary = failure.what();
        return result;
    }
    const auto analysed = AnalyseMusic(audio, report("analyse"));
    if (!analysed.analysis) {
        result.summary = analysed.error;
        return result;
    }
    const MusicAnalysis& analysis = *analysed.analysis;
    report("chart")(0);

    // Made only now, so music that cannot be decoded or has no beat leaves no new folder behind.
    fs::create_directories(folder, error);
    if (error) {
        result.summary = "cannot make '" + folder.string() + "': " + error.message();
        return result;
    }
    const bool copy = StreamsWell(audioFile);
    const fs::path music = folder / (copy ? "song" + Lower(audioFile.extension().string()) : std::string("song.ogg"));
    if (copy) {
        fs::copy_file(audioFile, music, fs::copy_options::overwrite_existing, error);
        if (error) {
            result.summary = "cannot copy the music: " + error.message();
            return result;
        }
    } else if (std::string failure; !TranscodeToVorbis(audioFile, music, failure)) {
        result.summary = failure;
        return result;
    }

    // Sixteen hex digits are exactly 64 bits, so the value fits. The same audio always gives the
    // same seed.
    const std::uint64_t seed = std::stoull(hash.substr(0, 16), nullptr, 16);
    const auto chart = ChartMusic(analysis, seed, music);
    report("chart")(0.8);

    // AnalyseMusic always supplies at least one section, so front() is valid. Of equally loud
    // sections the earliest wins, and the preview starts at its first bar.
    const MusicSection* loudest = &analysis.sections.front();
    for (const auto& section : analysis.sections)
        if (section.loudness > loudest->loudness) loudest = &section;
    const auto barSeconds = [&](int bar) {
        // Held to the last beat in case the bar's first beat lies past the end of the line.
        return analysis.beats[static_cast<std::size_t>(std::min<int>(analysis.BarBeat(bar), static_cast<int>(analysis.beats.size()) - 1))];
    };
    const std::string title = !audio.title.empty() ? audio.title : audioFile.stem().string();
    const nlohmann::json song{
        {"displayName", title},
        {"guid", guid},
        {"songChoreography", ChoreographyName},
        {"audio", music.filename().string()},
        {"canBePlayedFullBody", true},
        {"supportsHandsOnly", true},
        {"canBePlayedHandsOnly", true},
        {"artist", audio.artist},
        {"credits", "Charted by kinetra-chart from " + audioFile.filename().string() + "."},
        {"tempo", std::round(analysis.tempo * 10) / 10},
        {"previewStartSeconds", std::round(barSeconds(loudest->firstBar) * 1000) / 1000},
        {"lengthSeconds", std::round(analysis.seconds * 1000) / 1000},
    };
    // song.json comes last, so in a new folder it appears only once the choreography it names is
    // there.
    for (const auto& [file, text] : {std::pair{folder / ChoreographyName, chart.choreography->ToJson(folder).dump(1) + "\n"},
                                     std::pair{folder / "song.json", song.dump(2) + "\n"}}) {
        const auto written = Engine::WriteFileAtomically(file, text);
        if (!written) {
            result.summary = written.error;
            return result;
        }
    }
    report("chart")(1);

    std::ostringstream summary;
    summary << Fixed(analysis.tempo, 1) << " BPM, " << analysis.beats.size() << " beats, " << analysis.sections.size() << " sections; moves";
    for (const auto& [track, count] : chart.movesPerTrack) summary << " " << track << " " << count;
    result.summary = summary.str();
    result.ok = true;
    return result;
}

// Returns 2 for a usage error, before any file is touched, 1 when at least one input failed and 0
// when all succeeded.
int RunAutoCommand(const std::vector<std::string>& arguments) {
    std::vector<fs::path> inputs;
    std::optional<fs::path> out;
    bool add = false, progressLines = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (argument == "--out") {
            // Steps onto the option's value, which the loop then does not see as an input.
            if (++i == arguments.size()) {
                std::cerr << "kinetra-chart: --out needs a folder\n";
                return 2;
            }
            out = arguments[i];
        } else if (argument == "--add") {
            add = true;
        } else if (argument == "--progress-lines") {
            progressLines = true;
        } else if (argument.starts_with("--")) {
            std::cerr << "kinetra-chart: unknown option '" << argument << "'\n";
            return 2;
        } else {
            inputs.emplace_back(argument);
        }
    }
    if (inputs.empty()) {
        std::cerr << "kinetra-chart: auto needs an AUDIO file\n";
        return 2;
    }
    // Keeps log lines from breaking up the progress bar; switched back on after the last input.
    Engine::Log::SetStderrEnabled(false);
    int failures = 0;
    for (const auto& input : inputs) {
        // One file and --out: that folder; several: a folder each, named after the music, inside --out.
        fs::path folder;
        if (out && inputs.size() == 1) {
            folder = out->lexically_normal();
            // A trailing slash, as in "songs/mine/", leaves an empty file name. Dropping it gives
            // "songs/mine", whose last part AddToSongList later needs as the song's name.
            if (folder.filename().empty()) folder = folder.parent_path();
        } else {
            // Only the tags: the music is decoded once, when it is charted.
            std::string title;
            try {
                // A file that cannot be opened here is named after its stem; MakeSongFolder then
                // reports the failure.
                title = Engine::Audio::AudioDecoder(input).Tag("title");
            } catch (const std::exception&) {
            }
            const std::string hash = FileSha256(input);
            const std::string name = FolderNameFor(title.empty() ? input.stem().string() : title, "song-" + hash.substr(0, std::min<std::size_t>(8, hash.size())));
            folder = out.value_or(fs::current_path()) / name;
        }
        ProgressPrinter printer(progressLines, input.filename().string());
        const auto result = MakeSongFolder(input, folder, [&](const std::string& stage, double fraction) { printer(stage, fraction); });
        // Clears the bar first, so errors and results do not land on its line.
        printer.Done();
        if (!result.ok) {
            std::cerr << "kinetra-chart: " << input.string() << ": " << result.summary << "\n";
            ++failures;
            continue;
        }
        // Checks the folder as written to disk. A chart with problems stays there but counts as a
        // failure and is not added to the list.
        const auto lint = Gameplay::Data::LintSongFolder(folder);
        for (const auto& problem : lint.problems) std::cerr << Gameplay::Data::FormatProblem(lint.song, problem, lint.sampleRate) << "\n";
        if (!lint.problems.empty()) {
            std::cerr << "kinetra-chart: " << input.string() << ": the chart breaks " << lint.problems.size() << " rules\n";
            ++failures;
            continue;
        }
        if (add) {
            std::string error;
            // songs.json belongs beside the song folder. The path is made absolute first because a
            // bare "mine" has no parent path.
            const fs::path songs = fs::absolute(folder).lexically_normal().parent_path();
            if (!AddToSongList(songs, folder.filename().string(), error)) {
                std::cerr << "kinetra-chart: " << error << "\n";
                ++failures;
                continue;
            }
        }
        std::cout << folder.string() << ": " << result.summary << std::endl;
    }
    Engine::Log::SetStderrEnabled(true);
    return failures == 0 ? 0 : 1;
}

}  // namespace Kinetra::Charting
