// What the automatic charter needs to know about a piece of music: its tracked beats (which follow a
// drifting tempo), where the bars start, how loud and how accented each beat is, and its sections.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Kinetra::Charting {

// Mono samples at the rate they were decoded at.
struct MonoAudio {
    std::vector<float> samples;
    int sampleRate = 48000;
    std::string title, artist;  // the file's tags, when it has them
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

struct MusicSection {
    std::string name;  // "Intro", "Verse", "Build", "Chorus", "Break", "Outro"
    int firstBar = 0;
    int barCount = 0;
    double loudness = 0;  // mean loudness of its beats, dB
};

struct MusicAnalysis {
    double seconds = 0;
    double tempo = 0;            // beats per minute, from the median beat interval, within 60..200
    std::vector<double> beats;   // seconds, increasing
    int firstDownbeat = 0;       // index of the first beat that starts a bar (0..3); bars are 4 beats
    std::vector<double> beatLoudness;  // dB (RMS) from each beat to the next
    std::vector<double> beatAccent;    // 0..1: how strongly each beat is struck
    std::vector<MusicSection> sections;  // cover every bar from the first downbeat, in order

    int BarCount() const { return static_cast<int>((beats.size() - static_cast<std::size_t>(firstDownbeat)) / 4); }
    // The beat index that starts `bar`.
    int BarBeat(int bar) const { return firstDownbeat + 4 * bar; }
    const MusicSection& SectionAtBar(int bar) const;
};

// Limits a song must keep to be charted.
inline constexpr double MinimumSeconds = 30.0;
inline constexpr double MaximumSeconds = 15.0 * 60.0;
inline constexpr double MinimumTempo = 60.0;
inline constexpr double MaximumTempo = 200.0;

// Reports a stage's progress, 0..1.
using ProgressCallback = std::function<void(double)>;

// Decodes an audio file to mono; throws std::runtime_error with a player-readable reason when the
// file is not audio or cannot be read. A file cut short decodes up to the cut.
MonoAudio DecodeMono(const std::filesystem::path& file, const ProgressCallback& progress = {});

struct AnalysisResult {
    std::optional<MusicAnalysis> analysis;
    std::string error;  // why there is none: "silent", "shorter than 30 s", "no beat found", ...
};

AnalysisResult AnalyseMusic(const MonoAudio& audio, const ProgressCallback& progress = {});

// Beat-tracking quality against known beats: the F-measure with a tolerance window (seconds).
double BeatFMeasure(std::span<const double> found, std::span<const double> truth, double tolerance = 0.07);

}  // namespace Kinetra::Charting
