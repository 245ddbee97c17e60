#include "music_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <stdexcept>

#include <aubio/aubio.h>

#include "engine/audio/audio_decoder.h"
#include "engine/audio/audio_error.h"
#include "engine/audio/audio_format.h"

namespace Kinetra::Charting {
namespace {

constexpr unsigned Hop = 512;
constexpr unsigned TempoWindow = 1024;
constexpr unsigned SpectrumWindow = 2048;
constexpr double SilenceDb = -60.0;
constexpr int MinimumBeats = 16;
// A faster metrical level is kept when its beats are at least this strong relative to the slower one's.
constexpr double LevelPreference = 0.75;
constexpr double OnsetLatency = 0.015;
// ... and when the beats it adds between the slower level's are at least this strong relative to
// those they fall between, since subdivisions (eighths against their beats) are struck more weakly;
// or at least when its line is no more uneven than the slower one's (a slower line that alternates
// strong and weak is the half-time reading of a beat with a weak third beat, as in breakbeats).
constexpr double MinimumAlternation = 0.7;
// Mean onset strength (in spreads above the mean) on the beats below which there is no beat at all;
// music with a beat scores 5 to 9.
constexpr double MinimumBeatStrength = 3.0;

struct FvecDeleter {
    void operator()(fvec_t* vector) const { del_fvec(vector); }
};
struct CvecDeleter {
    void operator()(cvec_t* vector) const { del_cvec(vector); }
};
struct TempoDeleter {
    void operator()(aubio_tempo_t* tempo) const { del_aubio_tempo(tempo); }
};
struct PvocDeleter {
    void operator()(aubio_pvoc_t* pvoc) const { del_aubio_pvoc(pvoc); }
};
struct SpecdescDeleter {
    void operator()(aubio_specdesc_t* descriptor) const { del_aubio_specdesc(descriptor); }
};

double Decibels(double power) { return 10.0 * std::log10(std::max(power, 1e-12)); }

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// What each hop of the music holds, for the per-beat and per-bar features.
struct HopFeatures {
    std::vector<double> power;      // mean square of the samples
    std::vector<double> low;        // spectral energy below 150 Hz (kick, bass)
    std::vector<double> mid;        // 150 Hz .. 2 kHz (chords, voice)
    std::vector<double> high;       // above 2 kHz (hats, cymbals)
    std::vector<double> flux;       // spectral flux: how much new energy arrives
    std::vector<std::array<float, 24>> bands;  // coarse log-spaced mid spectrum, for harmonic change
};

struct TrackedBeats {
    std::vector<double> beats;
};

TrackedBeats TrackAndMeasure(const MonoAudio& audio, HopFeatures& features, const ProgressCallback& progress) {
    const auto rate = static_cast<unsigned>(audio.sampleRate);
    std::unique_ptr<aubio_tempo_t, TempoDeleter> tempo(new_aubio_tempo("default", TempoWindow, Hop, rate));
    std::unique_ptr<aubio_pvoc_t, PvocDeleter> pvoc(new_aubio_pvoc(SpectrumWindow, Hop));
    std::unique_ptr<aubio_specdesc_t, SpecdescDeleter> specflux(new_aubio_specdesc("specflux", SpectrumWindow));
    std::unique_ptr<fvec_t, FvecDeleter> input(new_fvec(Hop)), tempoOut(new_fvec(2)), fluxOut(new_fvec(1));
    std::unique_ptr<cvec_t, CvecDeleter> grain(new_cvec(SpectrumWindow));
    if (!tempo || !pvoc || !specflux || !input || !grain) throw std::runtime_error("the beat tracker could not start");
    aubio_tempo_set_silence(tempo.get(), static_cast<smpl_t>(SilenceDb));

    const double binHz = static_cast<double>(rate) / SpectrumWindow;
    const auto bin = [&](double hz) { return std::min<std::size_t>(SpectrumWindow / 2, static_cast<std::size_t>(hz / binHz)); };
    const std::size_t lowEnd = bin(150), midEnd = bin(2000);
    std::array<std::size_t, 25> bandEdges{};
    for (std::size_t i = 0; i <= 24; ++i) bandEdges[i] = bin(150.0 * std::pow(2000.0 / 150.0, static_cast<double>(i) / 24.0));

    TrackedBeats tracked;
    const std::size_t hops = audio.samples.size() / Hop;
    for (std::size_t hop = 0; hop < hops; ++hop) {
        smpl_t* data = fvec_get_data(input.get());
        double power = 0;
        for (unsigned i = 0; i < Hop; ++i) {
            const float sample = audio.samples[hop * Hop + i];
            data[i] = sample;
            power += static_cast<double>(sample) * sample;
        }
        aubio_tempo_do(tempo.get(), input.get(), tempoOut.get());
        if (fvec_get_sample(tempoOut.get(), 0) != 0) tracked.beats.push_back(aubio_tempo_get_last_s(tempo.get()));

        aubio_pvoc_do(pvoc.get(), input.get(), grain.get());
        aubio_specdesc_do(specflux.get(), grain.get(), fluxOut.get());
        const smpl_t* norm = cvec_norm_get_data(grain.get());
        double low = 0, mid = 0, high = 0;
        for (std::size_t i = 0; i <= SpectrumWindow / 2; ++i) {
            const double energy = static_cast<double>(norm[i]) * norm[i];
            (i < lowEnd ? low : i < midEnd ? mid : high) += energy;
        }
        std::array<float, 24> bands{};
        for (std::size_t b = 0; b < 24; ++b)
            for (std::size_t i = bandEdges[b]; i < std::max(bandEdges[b + 1], bandEdges[b] + 1); ++i) bands[b] += norm[i];
        features.power.push_back(power / Hop);
        features.low.push_back(low);
        features.mid.push_back(mid);
        features.high.push_back(high);
        features.flux.push_back(fvec_get_sample(fluxOut.get(), 0));
        features.bands.push_back(bands);
        if (progress && hop % 4096 == 0) progress(0.8 * static_cast<double>(hop) / static_cast<double>(hops));
    }
    return tracked;
}

// A steady beat line: missed beats (a drum break) filled in, doubled detections dropped, and the line
// carried from the start of the music to its end at the local period.
std::vector<double> Regularise(std::vector<double> beats, double seconds) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < beats.size(); ++i) intervals.push_back(beats[i] - beats[i - 1]);
    const double period = Median(intervals);
    if (period <= 0) return beats;
    std::vector<double> steady{beats.front()};
    for (std::size_t i = 1; i < beats.size(); ++i) {
        const double gap = beats[i] - steady.back();
        if (gap < 0.5 * period) continue;
        const auto missing = static_cast<int>(std::lround(gap / period)) - 1;
        const double step = gap / (missing + 1);
        for (int k = 0; k < missing; ++k) steady.push_back(steady.back() + step);
        steady.push_back(beats[i]);
    }
    std::vector<double> before;
    for (double t = steady.front() - period; t > 0.05; t -= period) before.push_back(t);
    std::reverse(before.begin(), before.end());
    before.insert(before.end(), steady.begin(), steady.end());
    for (double t = before.back() + period; t < seconds - 0.05; t += period) before.push_back(t);
    return before;
}

// Onset strength per hop: broadband spectral flux plus the rise of the low band (kicks), each in
// units of its own spread, negative parts dropped.
std::vector<double> OnsetEnvelope(const HopFeatures& features) {
    std::vector<double> lowRise(features.low.size(), 0.0);
    for (std::size_t h = 1; h < features.low.size(); ++h)
        lowRise[h] = std::max(0.0, std::log1p(features.low[h]) - std::log1p(features.low[h - 1]));
    const auto scaled = [](const std::vector<double>& values) {
        double mean = 0, square = 0;
        for (const double value : values) mean += value;
        mean /= std::max<std::size_t>(1, values.size());
        for (const double value : values) square += (value - mean) * (value - mean);
        const double spread = std::sqrt(square / std::max<std::size_t>(1, values.size()));
        std::vector<double> out;
        for (const double value : values) out.push_back(spread > 1e-12 ? std::max(0.0, (value - mean) / spread) : 0.0);
        return out;
    };
    const auto flux = scaled(features.flux);
    const auto low = scaled(lowRise);
    std::vector<double> envelope(flux.size());
    for (std::size_t h = 0; h < flux.size(); ++h) envelope[h] = flux[h] + low[h];
    return envelope;
}

// The beat line that best fits the whole song (dynamic programming, as in Ellis 2007): every beat sits
// on strong onsets about one (local) period after the one before, with room for the tempo to drift. Unlike a
// tracker that only looks back, it never settles on the off-beats for a stretch.
std::vector<std::size_t> BeatLine(const std::vector<double>& envelope, const std::vector<double>& periods, double tightness) {
    const std::size_t hops = envelope.size();
    if (hops == 0 || periods.size() != hops) return {};
    std::vector<double> score(hops, 0.0);
    std::vector<std::ptrdiff_t> previous(hops, -1);
    for (std::size_t t = 0; t < hops; ++t) {
        const double period = periods[t];
        const auto shortest = std::max<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(std::round(period * 0.8)));
        const auto longest = static_cast<std::ptrdiff_t>(std::round(period * 1.25));
        double best = -1e300;
        std::ptrdiff_t from = -1;
        for (std::ptrdiff_t gap = shortest; gap <= longest; ++gap) {
            const auto before = static_cast<std::ptrdiff_t>(t) - gap;
            if (before < 0) break;
            const double penalty = std::log(static_cast<double>(gap) / period);
            const double value = score[static_cast<std::size_t>(before)] - tightness * penalty * penalty;
            if (value > best) {
                best = value;
                from = before;
            }
        }
        score[t] = envelope[t] + (from >= 0 ? best : 0.0);
        previous[t] = from;
    }
    // End on the best-scoring hop of the last period, then walk back.
    std::size_t end = hops - 1;
    const auto lastPeriod = static_cast<std::size_t>(periods.back());
    const std::size_t lastStart = hops > lastPeriod ? hops - lastPeriod : 0;
    for (std::size_t t = lastStart; t < hops; ++t)
        if (score[t] > score[end]) end = t;
    std::vector<std::size_t> line;
    for (auto t = static_cast<std::ptrdiff_t>(end); t >= 0; t = previous[static_cast<std::size_t>(t)]) line.push_back(static_cast<std::size_t>(t));
    std::reverse(line.begin(), line.end());
    return line;
}

// The line found in two passes: first loosely around the one period, then tightly around the local
// period of that first line (the median of its intervals over eight beats either side), so that
// the line follows a drifting tempo but cannot slide onto the off-beats for a stretch.
std::vector<std::size_t> BeatLine(const std::vector<double>& envelope, double period) {
    constexpr double LooseTightness = 400.0, TightTightness = 1600.0;
    constexpr std::size_t Neighbourhood = 8;
    if (envelope.empty() || period < 2) return {};
    const auto first = BeatLine(envelope, std::vector<double>(envelope.size(), period), LooseTightness);
    if (first.size() < 2 * Neighbourhood) return first;
    std::vector<double> intervals;
    for (std::size_t i = 1; i < first.size(); ++i) intervals.push_back(static_cast<double>(first[i] - first[i - 1]));
    std::vector<double> periods(envelope.size(), period);
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        const std::size_t from = i > Neighbourhood ? i - Neighbourhood : 0, to = std::min(intervals.size(), i + Neighbourhood + 1);
        const double local = Median(std::vector<double>(intervals.begin() + static_cast<std::ptrdiff_t>(from), intervals.begin() + static_cast<std::ptrdiff_t>(to)));
        // Interval i ends at beat i + 1; the hops up to it look back over that local period.
        const std::size_t start = i == 0 ? 0 : first[i], end = i + 1 == intervals.size() ? envelope.size() : first[i + 1];
        for (std::size_t h = start; h < end; ++h) periods[h] = local;
    }
    return BeatLine(envelope, periods, TightTightness);
}

// The onset strength at a fraction of the way through each beat of the line (the strongest hop
// within one hop of it).
double StrengthAtPhase(const std::vector<double>& envelope, const std::vector<std::size_t>& line, double phase) {
    double sum = 0;
    int count = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto at = static_cast<std::size_t>(std::lround(static_cast<double>(line[i]) + phase * static_cast<double>(line[i + 1] - line[i])));
        double strongest = 0;
        for (std::size_t h = at > 0 ? at - 1 : 0; h <= std::min(envelope.size() - 1, at + 1); ++h) strongest = std::max(strongest, envelope[h]);
        sum += strongest;
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

// Where the off-beats sit when the music swings (0.55..0.75 of the beat), or 0 when it is straight:
// the phase past the middle of the beat whose onsets clearly outweigh those at the middle.
double SwingOf(const std::vector<double>& envelope, const std::vector<std::size_t>& line) {
    constexpr double Clearly = 1.5;
    const double straight = StrengthAtPhase(envelope, line, 0.5);
    double best = 0, bestPhase = 0;
    for (double phase = 0.55; phase <= 0.75; phase += 0.01) {
        const double strength = StrengthAtPhase(envelope, line, phase);
        if (strength > best) {
            best = strength;
            bestPhase = phase;
        }
    }
    return best > Clearly * straight && best > 1.0 ? bestPhase : 0.0;
}

// The onset strength on the weaker of the line's two alternate halves against the stronger: about 1
// when every beat is struck alike, lower when every other beat is a weaker subdivision.
double AlternationOf(const std::vector<double>& envelope, const std::vector<std::size_t>& line) {
    std::array<double, 2> sums{};
    std::array<int, 2> counts{};
    for (std::size_t i = 0; i < line.size(); ++i) {
        sums[i % 2] += envelope[line[i]];
        ++counts[i % 2];
    }
    if (counts[1] == 0) return 0;
    const double even = sums[0] / counts[0], odd = sums[1] / counts[1];
    return std::max(even, odd) > 0 ? std::min(even, odd) / std::max(even, odd) : 0.0;
}

double MeanAt(const std::vector<double>& envelope, const std::vector<std::size_t>& line) {
    if (line.empty()) return 0;
    double sum = 0;
    for (const auto hop : line) sum += envelope[hop];
    return sum / static_cast<double>(line.size());
}

// Of the tracker's period and its double and half (within the tempo range), the metrical level whose
// beats land on the strongest onsets; a faster level wins when its beats are nearly as strong, since
// every beat of the slower one is also one of its own, unless the beats it adds are plainly weaker
// than the others (then they are the slower level's subdivisions).
std::vector<double> ConsistentBeats(const HopFeatures& features, const std::vector<double>& tracked, int rate) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < tracked.size(); ++i) intervals.push_back(tracked[i] - tracked[i - 1]);
    const double hopSeconds = static_cast<double>(Hop) / rate;
    const double period = Median(intervals) / hopSeconds;
    const auto envelope = OnsetEnvelope(features);
    struct Level {
        double period;
        std::vector<std::size_t> line;
        double strength;
        double alternation;
    };
    std::vector<Level> levels;
    for (const double candidate : {period * 2, period, period / 2}) {
        const double tempo = 60.0 / (candidate * hopSeconds);
        if (tempo < MinimumTempo || tempo > MaximumTempo) continue;
        auto line = BeatLine(envelope, candidate);
        if (const double swing = SwingOf(envelope, line); swing > 0) {
            // Swung: a beat is followed late in it by its off-beat, never early, so weigh each hop
            // together with the onset a swung off-beat after it; the line cannot settle on the off-beats.
            std::vector<double> weighted(envelope);
            const auto offset = static_cast<std::size_t>(std::lround(swing * candidate));
            for (std::size_t h = 0; h + offset < envelope.size(); ++h) weighted[h] += envelope[h + offset];
            line = BeatLine(weighted, candidate);
        }
        const double strength = MeanAt(envelope, line);
        const double alternation = AlternationOf(envelope, line);
        levels.push_back({candidate, std::move(line), strength, alternation});
    }
    if (levels.empty()) return tracked;
    // A drone or a hiss: the tracker ticks along, but nothing is struck on its beats.
    if (std::all_of(levels.begin(), levels.end(), [](const Level& level) { return level.strength < MinimumBeatStrength; })) return {};
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < levels.size(); ++i)
        if (levels[i].strength >= LevelPreference * levels[chosen].strength &&
            levels[i].alternation >= std::min(MinimumAlternation, levels[chosen].alternation))
            chosen = i;
    // The flux of a frame rises as an onset enters its window; the onset itself is a little earlier.
    std::vector<double> beats;
    for (const auto hop : levels[chosen].line) beats.push_back(std::max(0.0, (static_cast<double>(hop) + 1.0) * hopSeconds - OnsetLatency));
    return beats;
}

// Keeps every other beat (the half with the stronger accents) or puts a beat between each two, until
// the tempo is within range: a tracker may lock to half or double time.
void FoldTempo(std::vector<double>& beats, std::vector<double>& strength) {
    const auto tempoOf = [&] {
        std::vector<double> intervals;
        for (std::size_t i = 1; i < beats.size(); ++i) intervals.push_back(beats[i] - beats[i - 1]);
        const double period = Median(intervals);
        return period > 0 ? 60.0 / period : 0.0;
    };
    for (int guard = 0; guard < 4; ++guard) {
        const double tempo = tempoOf();
        if (tempo > MaximumTempo) {
            double even = 0, odd = 0;
            for (std::size_t i = 0; i < beats.size(); ++i) (i % 2 ? odd : even) += strength[i];
            const std::size_t keep = odd > even ? 1 : 0;
            std::vector<double> halvedBeats, halvedStrength;
            for (std::size_t i = keep; i < beats.size(); i += 2) {
                halvedBeats.push_back(beats[i]);
                halvedStrength.push_back(strength[i]);
            }
            beats = std::move(halvedBeats);
            strength = std::move(halvedStrength);
        } else if (tempo > 0 && tempo < MinimumTempo) {
            std::vector<double> doubledBeats, doubledStrength;
            for (std::size_t i = 0; i < beats.size(); ++i) {
                doubledBeats.push_back(beats[i]);
                doubledStrength.push_back(strength[i]);
                if (i + 1 < beats.size()) {
                    doubledBeats.push_back(0.5 * (beats[i] + beats[i + 1]));
                    doubledStrength.push_back(0.5 * strength[i]);
                }
            }
            beats = std::move(doubledBeats);
            strength = std::move(doubledStrength);
        } else {
            return;
        }
    }
}

std::size_t HopAt(double seconds, int rate, std::size_t hops) {
    const auto hop = static_cast<std::ptrdiff_t>(std::floor(seconds * rate / Hop));
    return static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(hop, 0, static_cast<std::ptrdiff_t>(hops) - 1));
}


std::vector<double> ZScores(const std::vector<double>& values) {
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / std::max<std::size_t>(1, values.size());
    double variance = 0;
    for (const double value : values) variance += (value - mean) * (value - mean);
    const double deviation = std::sqrt(variance / std::max<std::size_t>(1, values.size()));
    std::vector<double> scores;
    for (const double value : values) scores.push_back(deviation > 1e-9 ? (value - mean) / deviation : 0.0);
    return scores;
}

// Section boundaries where the bars' sound changes most: the distance between the mean features of
// the four bars before and the four after, its clear peaks at least four bars apart.
std::vector<int> SectionBoundaries(const std::vector<std::vector<double>>& barFeatures) {
    const int bars = static_cast<int>(barFeatures.size());
    constexpr int Width = 4;
    if (bars < 2 * Width) return {};
    std::vector<double> novelty(static_cast<std::size_t>(bars), 0.0);
    for (int bar = Width; bar <= bars - Width; ++bar) {
        double distance = 0;
        for (std::size_t d = 0; d < barFeatures[0].size(); ++d) {
            double before = 0, after = 0;
            for (int k = 1; k <= Width; ++k) before += barFeatures[static_cast<std::size_t>(bar - k)][d];
            for (int k = 0; k < Width; ++k) after += barFeatures[static_cast<std::size_t>(bar + k)][d];
            distance += std::pow((after - before) / Width, 2);
        }
        novelty[static_cast<std::size_t>(bar)] = std::sqrt(distance);
    }
    std::vector<double> inside(novelty.begin() + Width, novelty.end() - Width + 1);
    const double threshold = Percentile(inside, 0.5) + 0.35 * (Percentile(inside, 0.95) - Percentile(inside, 0.5));
    std::vector<int> order(static_cast<std::size_t>(bars));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return novelty[static_cast<std::size_t>(a)] > novelty[static_cast<std::size_t>(b)]; });
    std::vector<int> chosen;
    for (const int bar : order) {
        if (novelty[static_cast<std::size_t>(bar)] <= threshold || novelty[static_cast<std::size_t>(bar)] <= 0.5) break;
        if (bar < Width || bar > bars - Width) continue;
        if (std::any_of(chosen.begin(), chosen.end(), [&](int other) { return std::abs(other - bar) < Width; })) continue;
        chosen.push_back(bar);
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

void NameSections(std::vector<MusicSection>& sections) {
    if (sections.empty()) return;
    std::vector<double> loudness;
    for (const auto& section : sections) loudness.push_back(section.loudness);
    const double loudest = *std::max_element(loudness.begin(), loudness.end());
    const double median = Median(loudness);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        auto& section = sections[i];
        const double level = section.loudness;
        if (sections.size() > 1 && level >= loudest - 1.5 && level > median - 0.01) section.name = "Chorus";
        else if (level < median - 3.0) section.name = "Break";
        else section.name = "Verse";
    }
    if (sections.size() > 2) {
        if (sections.front().name != "Chorus") sections.front().name = "Intro";
        if (sections.back().name != "Chorus") sections.back().name = "Outro";
    }
    for (std::size_t i = 1; i + 1 < sections.size(); ++i)
        if (sections[i + 1].name == "Chorus" && sections[i].name == "Verse" && sections[i].barCount <= 8) sections[i].name = "Build";
}

}  // namespace

const MusicSection& MusicAnalysis::SectionAtBar(int bar) const {
    for (const auto& section : sections)
        if (bar >= section.firstBar && bar < section.firstBar + section.barCount) return section;
    return sections.back();
}

MonoAudio DecodeMono(const std::filesystem::path& file, const ProgressCallback& progress) {
    MonoAudio audio;
    audio.sampleRate = Engine::Audio::SampleRate;
    try {
        Engine::Audio::AudioDecoder decoder(file);
        audio.title = decoder.Tag("title");
        audio.artist = decoder.Tag("artist");
        const auto expected = decoder.DurationFrames();
        if (expected > 0) audio.samples.reserve(static_cast<std::size_t>(expected));
        std::vector<float> block(8192 * Engine::Audio::ChannelCount);
        const auto limit = static_cast<std::size_t>((MaximumSeconds + 60.0) * audio.sampleRate);
        while (audio.samples.size() < limit) {
            Engine::Audio::FrameCount frames = 0;
            try {
                frames = decoder.Read(block);
            } catch (const Engine::Audio::AudioError&) {
                // Corrupt past this point: chart what came before.
                break;
            }
            if (frames == 0) break;
            for (Engine::Audio::FrameCount i = 0; i < frames; ++i)
                audio.samples.push_back(0.5f * (block[static_cast<std::size_t>(2 * i)] + block[static_cast<std::size_t>(2 * i + 1)]));
            if (progress && expected > 0) progress(std::min(1.0, static_cast<double>(audio.samples.size()) / static_cast<double>(expected)));
        }
    } catch (const Engine::Audio::AudioError& error) {
        throw std::runtime_error(std::string("not audio the game can read: ") + error.what());
    }
    return audio;
}

AnalysisResult AnalyseMusic(const MonoAudio& audio, const ProgressCallback& progress) {
    const double seconds = audio.Seconds();
    if (audio.samples.empty()) return {std::nullopt, "the file holds no sound (zero length)"};
    if (seconds < MinimumSeconds) return {std::nullopt, "the music lasts " + std::to_string(static_cast<int>(seconds)) + " s; a song needs at least 30 s"};
    if (seconds > MaximumSeconds) return {std::nullopt, "the music lasts over 15 minutes; a song may last 15 at most"};
    double power = 0;
    for (const float sample : audio.samples) power += static_cast<double>(sample) * sample;
    if (Decibels(power / static_cast<double>(audio.samples.size())) < SilenceDb) return {std::nullopt, "the music is silent"};

    HopFeatures features;
    const auto tracked = TrackAndMeasure(audio, features, progress);
    // The tracker's beats give the period; the beat line itself is found over the whole song below.
    if (tracked.beats.size() < 4) return {std::nullopt, "no beat found in the music"};

    MusicAnalysis analysis;
    analysis.seconds = seconds;
    const auto consistent = ConsistentBeats(features, tracked.beats, audio.sampleRate);
    if (static_cast<int>(consistent.size()) < MinimumBeats) return {std::nullopt, "no beat found in the music"};
    analysis.beats = Regularise(consistent, seconds);
    const std::size_t hops = features.power.size();
    const int rate = audio.sampleRate;

    const auto accentAt = [&](double beat) {
        const std::size_t at = HopAt(beat, rate, hops);
        double strongest = 0;
        for (std::size_t h = at > 2 ? at - 2 : 0; h < std::min(hops, at + 3); ++h) strongest = std::max(strongest, features.flux[h]);
        return strongest;
    };
    std::vector<double> strength;
    for (const double beat : analysis.beats) strength.push_back(accentAt(beat));
    FoldTempo(analysis.beats, strength);
    if (static_cast<int>(analysis.beats.size()) < MinimumBeats) return {std::nullopt, "no beat found in the music"};

    // The tempo from the mean of the ordinary beat intervals: one interval is only as exact as the
    // tracker's hop, their mean far more so.
    std::vector<double> intervals;
    for (std::size_t i = 1; i < analysis.beats.size(); ++i) intervals.push_back(analysis.beats[i] - analysis.beats[i - 1]);
    const double typical = Median(intervals);
    double ordinary = 0;
    int counted = 0;
    for (const double interval : intervals)
        if (std::abs(interval - typical) < 0.1 * typical) {
            ordinary += interval;
            ++counted;
        }
    analysis.tempo = 60.0 / (counted > 0 ? ordinary / counted : typical);

    // Per beat: loudness over its interval, accent at its onset, and how much the harmony moved.
    const std::size_t beatCount = analysis.beats.size();
    std::vector<double> harmonicChange(beatCount, 0.0), lowAccent(beatCount, 0.0);
    std::array<float, 24> previousBands{};
    for (std::size_t i = 0; i < beatCount; ++i) {
        const std::size_t from = HopAt(analysis.beats[i], rate, hops);
        const std::size_t to = std::max(from + 1, i + 1 < beatCount ? HopAt(analysis.beats[i + 1], rate, hops) : std::min(hops, from + 32));
        double sum = 0;
        std::array<float, 24> bands{};
        for (std::size_t h = from; h < std::min(to, hops); ++h) {
            sum += features.power[h];
            for (std::size_t b = 0; b < 24; ++b) bands[b] += features.bands[h][b];
        }
        analysis.beatLoudness.push_back(Decibels(sum / static_cast<double>(std::max<std::size_t>(1, to - from))));
        double dot = 0, a = 0, b = 0;
        for (std::size_t k = 0; k < 24; ++k) {
            const double x = std::log1p(bands[k]), y = std::log1p(previousBands[k]);
            dot += x * y;
            a += x * x;
            b += y * y;
        }
        harmonicChange[i] = (a > 0 && b > 0) ? 1.0 - dot / std::sqrt(a * b) : 0.0;
        previousBands = bands;
        lowAccent[i] = features.low[std::min(hops - 1, from)] - (from > 0 ? features.low[from - 1] : 0.0);
    }
    const double accentScale = std::max(1e-9, Percentile(strength, 0.95));
    for (const double value : strength) analysis.beatAccent.push_back(std::clamp(value / accentScale, 0.0, 1.0));

    // The bar phase: chords change and kicks land on the first beat of a bar.
    const auto harmonic = ZScores(harmonicChange);
    const auto accents = ZScores(strength);
    double bestScore = -1e300;
    for (int phase = 0; phase < 4; ++phase) {
        double score = 0;
        for (std::size_t i = static_cast<std::size_t>(phase); i < beatCount; i += 4) score += harmonic[i] + 0.5 * accents[i];
        if (score > bestScore) {
            bestScore = score;
            analysis.firstDownbeat = phase;
        }
    }
    if (progress) progress(0.9);

    // Sections: features per bar, boundaries where they change.
    const int bars = analysis.BarCount();
    std::vector<std::vector<double>> columns(5);
    for (int bar = 0; bar < bars; ++bar) {
        const auto first = static_cast<std::size_t>(analysis.BarBeat(bar));
        const std::size_t from = HopAt(analysis.beats[first], rate, hops);
        const std::size_t to = first + 4 < beatCount ? HopAt(analysis.beats[first + 4], rate, hops) : hops;
        double barPower = 0, low = 0, mid = 0, high = 0, flux = 0;
        for (std::size_t h = from; h < std::max(to, from + 1) && h < hops; ++h) {
            barPower += features.power[h];
            low += features.low[h];
            mid += features.mid[h];
            high += features.high[h];
            flux += features.flux[h];
        }
        const double count = static_cast<double>(std::max<std::size_t>(1, to - from));
        columns[0].push_back(Decibels(barPower / count));
        columns[1].push_back(Decibels(low / count));
        columns[2].push_back(Decibels(mid / count));
        columns[3].push_back(Decibels(high / count));
        columns[4].push_back(flux / count);
    }
    std::vector<std::vector<double>> barFeatures(static_cast<std::size_t>(bars), std::vector<double>(columns.size()));
    for (std::size_t d = 0; d < columns.size(); ++d) {
        const auto scores = ZScores(columns[d]);
        for (int bar = 0; bar < bars; ++bar) barFeatures[static_cast<std::size_t>(bar)][d] = scores[static_cast<std::size_t>(bar)];
    }
    auto boundaries = SectionBoundaries(barFeatures);
    boundaries.insert(boundaries.begin(), 0);
    boundaries.push_back(bars);
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        MusicSection section;
        section.firstBar = boundaries[i];
        section.barCount = boundaries[i + 1] - boundaries[i];
        if (section.barCount <= 0) continue;
        double sum = 0;
        for (int bar = section.firstBar; bar < section.firstBar + section.barCount; ++bar) sum += columns[0][static_cast<std::size_t>(bar)];
        section.loudness = sum / section.barCount;
        analysis.sections.push_back(section);
    }
    if (analysis.sections.empty()) analysis.sections.push_back({"Verse", 0, std::max(1, bars), 0});
    NameSections(analysis.sections);
    if (progress) progress(1.0);
    return {std::move(analysis), {}};
}

double BeatFMeasure(std::span<const double> found, std::span<const double> truth, double tolerance) {
    if (found.empty() || truth.empty()) return 0;
    std::vector<bool> used(found.size(), false);
    std::size_t matched = 0;
    for (const double beat : truth) {
        std::size_t best = found.size();
        double bestDistance = tolerance;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const double distance = std::abs(found[i] - beat);
            if (!used[i] && distance <= bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        if (best < found.size()) {
            used[best] = true;
            ++matched;
        }
    }
    const double precision = static_cast<double>(matched) / static_cast<double>(found.size());
    const double recall = static_cast<double>(matched) / static_cast<double>(truth.size());
    return precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0.0;
}

}  // namespace Kinetra::Charting
