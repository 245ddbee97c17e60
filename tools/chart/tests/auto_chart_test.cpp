// Charting music into song folders: the chart keeps the linter's rules and the shape players expect,
// the same file gives the same bytes, and bad files are refused with a reason.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "auto/auto_chart.h"
#include "auto/auto_command.h"
#include "auto/music_analysis.h"
#include "engine/audio/choreography.h"
#include "gameplay/data/choreography_lint.h"
#include "gameplay/data/track_names.h"

namespace fs = std::filesystem;
using namespace Kinetra::Charting;
using Names = Kinetra::Gameplay::Data::GlobalEventTrackNames;

namespace {

// Gives an empty path when the environment variable is unset, which SetUp checks for, so a missing
// setup fails with a clear message.
fs::path Variant(const std::string& name) {
    const char* folder = std::getenv("KINETRA_BEAT_VARIANTS");
    return folder ? fs::path(folder) / (name + ".ogg") : fs::path();
}

// Binary mode keeps each byte as stored, which the byte-for-byte comparison needs. A file that
// cannot be opened reads as an empty string.
std::string Bytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// 16-bit PCM WAV of mono samples.
void WriteWav(const fs::path& file, const std::vector<float>& samples, int rate, int channels) {
    std::ofstream out(file, std::ios::binary);
    // Both helpers write in the host's byte order, which matches WAV's little-endian fields on a
    // little-endian machine.
    const auto u32 = [&](std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
    const auto u16 = [&](std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
    // Two bytes per sample and channel: 40 s of mono at 8000 Hz is 320000 samples, so 640000
    // bytes.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2 * static_cast<std::size_t>(channels));
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's header make 36, then the samples.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // A plain PCM format chunk is 16 bytes long, and format tag 1 means PCM.
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame: stereo at 192000 Hz gives 768000 and 4. Readers use
    // these to find sample positions, so they must agree with the rate and channel count above.
    u32(static_cast<std::uint32_t>(rate * 2 * channels));
    u16(static_cast<std::uint16_t>(2 * channels));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // Clamping first keeps the scaled value within ±32000, inside the 16-bit range. Every channel
    // gets the same value, so a stereo file holds the mono music twice.
    for (const float sample : samples)
        for (int c = 0; c < channels; ++c) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32000))));
}

// The music at another rate (linear interpolation: enough for a beat).
std::vector<float> Resampled(const MonoAudio& audio, int rate) {
    std::vector<float> out;
    // Source samples per output sample: from 48000 Hz the step is 6 towards 8000 Hz and 0.25
    // towards 192000 Hz.
    const double step = static_cast<double>(audio.sampleRate) / rate;
    // Stops while a right-hand neighbour still exists, since each output mixes two samples. Input
    // of one sample or none gives an empty result.
    for (double at = 0; at + 1 < static_cast<double>(audio.samples.size()); at += step) {
        const auto i = static_cast<std::size_t>(at);
        const auto fraction = static_cast<float>(at - static_cast<double>(i));
        // At position 2.25 the output is 0.75 of sample 2 plus 0.25 of sample 3.
        out.push_back(audio.samples[i] * (1 - fraction) + audio.samples[i + 1] * fraction);
    }
    return out;
}

// A click on every beat over a quiet hiss: the plainest music there is.
MonoAudio Clicks(double tempo, double seconds) {
    MonoAudio audio;
    // The rate stays at MonoAudio's default, and all positions below are worked out from it.
    audio.samples.assign(static_cast<std::size_t>(seconds * audio.sampleRate), 0.0f);
    // A fixed starting value makes the hiss the same on each run, so a failure can be repeated.
    std::uint32_t noise = 12345;
    for (auto& sample : audio.samples) {
        // The unsigned multiplication is meant to wrap at 32 bits. The top 24 bits become a value
        // from 0 up to 1, then shift and scale to within ±0.0015, far below the 0.8 clicks.
        noise = noise * 1664525u + 1013904223u;
        sample = 0.003f * (static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) - 0.5f);
    }
    // The first click comes at 0.25 s. At 50 BPM the step is 1.2 s, so the next ones fall at 1.45
    // s and 2.65 s.
    for (double beat = 0.25; beat < seconds; beat += 60.0 / tempo) {
        const auto start = static_cast<std::size_t>(beat * audio.sampleRate);
        // After 2400 samples the decay has reached exp(-8), about 0.0003, so cutting the click
        // there leaves no audible edge. The second condition stops a click near the end from
        // writing past the buffer.
        for (std::size_t i = 0; i < 2400 && start + i < audio.samples.size(); ++i)
            audio.samples[start + i] += static_cast<float>(0.8 * std::exp(-static_cast<double>(i) / 300.0) * std::sin(static_cast<double>(i) * 0.3));
    }
    return audio;
}

// Gives each test an empty scratch folder and removes it afterwards. A failed ASSERT in SetUp
// keeps the test body from running, so the bodies can rely on the variants folder being named.
class AutoChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Variant("tempo-100").empty()) << "KINETRA_BEAT_VARIANTS names no folder";
        // The process id keeps test processes that run side by side out of each other's folders.
        // Clearing the folder first removes leftovers from an earlier process with the same id.
        root = fs::temp_directory_path() / ("kinetra-autochart-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

}  // namespace

// Charts three songs into fresh folders, then checks the written files rather than in-memory
// results: the linter first, then the tracks, the difficulty levels, the kinds of move and the
// song's metadata. A failed ASSERT ends the whole test, while a failed EXPECT lets the other
// checks go on.
TEST_F(AutoChartTest, AChartKeepsTheRulesAndHasEveryTrack) {
    const struct {
        const char* name;
        fs::path audio;
        bool everyKind;  // long enough that each kind of move has its place
    } cases[] = {
        {"tempo-180", Variant("tempo-180"), false},
        {"ramp", Variant("ramp"), false},
        {"shipped-song", fs::path(KINETRA_TEST_ASSETS) / "songs" / "neon-step" / "song.ogg", true},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        SCOPED_TRACE(name);
        const auto result = MakeSongFolder(c.audio, root / name);
        ASSERT_TRUE(result.ok) << result.summary;
        const auto lint = Kinetra::Gameplay::Data::LintSongFolder(root / name);
        // Each problem becomes its own failure, so one run shows them all.
        for (const auto& problem : lint.problems) ADD_FAILURE() << Kinetra::Gameplay::Data::FormatProblem(lint.song, problem, lint.sampleRate);

        const auto choreography = Engine::Audio::Choreography::LoadFile(root / name / "choreography.json");
        for (const auto track : {Names::BeatPulse, Names::ArrangementSections, Names::GameInstructions, Names::GameInstructionsHandsOnly})
            EXPECT_TRUE(choreography->FindTrack(track) && choreography->FindTrack(track)->EventCount() > 0) << track;
        // A track that is absent counts as 0 events, so the comparisons below fail with the
        // track's name instead of following a null pointer.
        const auto count = [&](std::string_view track) {
            const auto* found = choreography->FindTrack(track);
            return found ? found->EventCount() : 0;
        };
        // Easy is sparser than Hard in every mode and body mode.
        const std::pair<std::string_view, std::string_view> levels[] = {
            {Names::SoloEasy, Names::SoloHard},
            {Names::SoloEasyHandsOnly, Names::SoloHardHandsOnly},
            {Names::P1VersusEasy, Names::P1VersusHard},
            {Names::P2VersusEasy, Names::P2VersusHard},
            {Names::P1VersusEasyHandsOnly, Names::P1VersusHardHandsOnly},
            {Names::P2VersusEasyHandsOnly, Names::P2VersusHardHandsOnly},
        };
        for (const auto& [easy, hard] : levels) {
            // The floor of six events matters as much as the comparison: an empty easy track would
            // also be sparser than the hard one.
            EXPECT_GT(count(easy), 5u) << easy;
            EXPECT_LT(count(easy), count(hard)) << easy << " vs " << hard;
        }
        // Every kind of move appears in the full-body hard track.
        if (!c.everyKind) continue;
        std::set<int> kinds;
        for (const auto& event : choreography->FindTrack(Names::SoloHard)->Events()) {
            // An event's text is itself a JSON document, whose "moves" array carries the types, so
            // it needs a second parse.
            const auto collection = nlohmann::json::parse(event.Text());
            for (const auto& move : collection["moves"]) kinds.insert(move["type"].get<int>());
        }
        // The sets must be equal, so an unexpected type fails just as a missing one does.
        EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3}));

        const auto song = nlohmann::json::parse(Bytes(root / name / "song.json"));
        // The identifier is derived from the hash of the source audio, so charting the same file
        // again keeps the same song identity.
        EXPECT_EQ(song["guid"], SongGuid(FileSha256(c.audio)));
        for (const char* key : {"displayName", "guid", "songChoreography", "audio", "canBePlayedFullBody", "supportsHandsOnly",
                                "canBePlayedHandsOnly", "artist", "credits", "tempo", "previewStartSeconds", "lengthSeconds"})
            EXPECT_TRUE(song.contains(key)) << key;
        // In the 8-4-4-4-12 layout, 8 digits, a hyphen, 4 digits and a hyphen fill indexes 0 to
        // 13, so the version digit sits at index 14.
        EXPECT_EQ(song["guid"].get<std::string>()[14], '5') << "a version-5 UUID";
    }
}

TEST_F(AutoChartTest, TheSameFileGivesTheSameBytes) {
    ASSERT_TRUE(MakeSongFolder(Variant("swing"), root / "first").ok);
    ASSERT_TRUE(MakeSongFolder(Variant("swing"), root / "second").ok);
    for (const char* file : {"song.json", "choreography.json", "song.ogg"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Bytes(root / "first" / file), Bytes(root / "second" / file));
    }
    // Charting again into its own folder replaces the chart; another song's folder is refused.
    EXPECT_TRUE(MakeSongFolder(Variant("swing"), root / "first").ok);
    // The folder holds the chart of "swing", so a different source must not overwrite it. The
    // message is checked too, because a failure for another reason would prove nothing about this
    // rule.
    const auto other = MakeSongFolder(Variant("noise"), root / "first");
    EXPECT_FALSE(other.ok);
    EXPECT_NE(other.summary.find("already holds something else"), std::string::npos) << other.summary;
}

// Each input is built to break one rule and keep the others, so the expected reason is the one
// that applies. The reason is matched as a fragment of the summary, which leaves the rest of the
// wording free.
TEST_F(AutoChartTest, BadFilesAreRefusedWithAReason) {
    const MonoAudio music = DecodeMono(Variant("tempo-100"));
    std::ofstream(root / "words.mp3") << "this is not music at all";
    std::ofstream(root / "empty.ogg");
    // 40 s is over the 30 s minimum, so length cannot be the reason for refusing it.
    WriteWav(root / "silence.wav", std::vector<float>(static_cast<std::size_t>(40 * 8000), 0.0f), 8000, 1);
    // The first 10 s of real music with a beat, so only its length is wrong.
    WriteWav(root / "short.wav", std::vector<float>(music.samples.begin(), music.samples.begin() + 10 * music.sampleRate), 48000, 1);
    std::vector<float> tone(static_cast<std::size_t>(40 * 8000));
    // A steady 220 Hz tone is long enough and not silent, but nothing in it marks a beat.
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 220.0 * static_cast<double>(i) / 8000));
    WriteWav(root / "drone.wav", tone, 8000, 1);
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"words.mp3", "not audio"},
        {"empty.ogg", "not audio"},
        {"silence.wav", "silent"},
        {"short.wav", "at least 30 s"},
        {"drone.wav", "no beat"},
        {"missing.flac", "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = MakeSongFolder(root / c.file, root / "out" / c.file);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.summary.find(c.reason), std::string::npos) << result.summary;
        // A refused file must not leave a song.json behind, or the folder could pass for a
        // finished song.
        EXPECT_FALSE(fs::exists(root / "out" / c.file / "song.json"));
    }
    MonoAudio long_;
    long_.sampleRate = 8000;
    // One second over the limit of 900 s. Analysing samples directly avoids writing a long file,
    // and the low rate keeps it to 7208000 samples.
    long_.samples.assign(static_cast<std::size_t>(901 * 8000), 0.1f);
    EXPECT_NE(AnalyseMusic(long_).error.find("over 15 minutes"), std::string::npos);
}

TEST_F(AutoChartTest, OddButMusicalFilesAreCharted) {
    const MonoAudio music = DecodeMono(Variant("tempo-100"));
    WriteWav(root / "mono-8k.wav", Resampled(music, 8000), 8000, 1);
    WriteWav(root / "stereo-192k.wav", Resampled(music, 192000), 192000, 2);
    // A shipped song (100 BPM, 100 s) cut short, header and all.
    const std::string whole = Bytes(fs::path(KINETRA_TEST_ASSETS) / "songs" / "sunset-bounce" / "song.ogg");
    // Bytes gives an empty string for a missing file, so this stops the test before it charts half
    // of nothing.
    ASSERT_GT(whole.size(), 1000u);
    std::ofstream(root / "cut.ogg", std::ios::binary) << whole.substr(0, whole.size() / 2);
    for (const char* file : {"mono-8k.wav", "stereo-192k.wav", "cut.ogg"}) {
        SCOPED_TRACE(file);
        const auto result = MakeSongFolder(root / file, root / "out" / file);
        ASSERT_TRUE(result.ok) << result.summary;
        EXPECT_TRUE(Kinetra::Gameplay::Data::LintSongFolder(root / "out" / file).problems.empty());
        const auto song = nlohmann::json::parse(Bytes(root / "out" / file / "song.json"));
        // All three inputs come from music at 100 BPM, so changing the rate, the channel count or
        // the length must not move the tempo by more than 2 BPM.
        EXPECT_NEAR(song["tempo"].get<double>(), 100.0, 2.0);
    }
}

// 50 BPM must come back as 100, while 130 must stay as it is. The 2 % tolerance allows 98 to 102
// and 127.4 to 132.6, so a wrong octave cannot pass.
TEST(AutoChartTempo, ASlowTempoIsDoubled) {
    const struct {
        const char* name;
        double clicked, expected;
    } cases[] = {{"in-range", 130, 130}, {"slow", 50, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = AnalyseMusic(Clicks(c.clicked, 40));
        ASSERT_TRUE(result.analysis) << result.error;
        EXPECT_NEAR(result.analysis->tempo, c.expected, 0.02 * c.expected);
    }
}

// Runs of characters other than letters and digits become one hyphen, with none at either end, so
// a title full of dots and slashes cannot name a path outside its parent. Non-ASCII letters drop
// out, and a title with nothing left takes the fallback. That literal is split after \x9c because
// the compiler would read the following "be" as more hex digits.
TEST(AutoChartNames, FolderNamesArePlain) {
    const struct {
        const char* title;
        const char* expected;
    } cases[] = {
        {"Hello, World!", "hello-world"},
        {"../../etc/passwd", "etc-passwd"},
        {"", "fallback"},
        {"\xc3\x9c" "ber Caf\xc3\xa9", "ber-caf"},
        {"   ", "fallback"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(FolderNameFor(c.title, "fallback"), c.expected);
    }
}
