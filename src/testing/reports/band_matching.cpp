/*
 * Scores still pictures against the band colours their people are known to wear. Each update takes
 * at most one sample through loading, pose prediction, colour preprocessing and band search; the
 * colours found are paired with the people listed in the sample, and the limb counts, the report
 * and the session means all derive from that pairing. Nothing is predicted until the pose provider
 * reports itself initialized. A provider still unready after the time limit turns the remaining
 * samples into errors, so the batch ends either way.
 */
#include "testing/reports/band_matching.h"

#include <cstdio>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/camera/image_file.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/input.h"
#include "tracking/bodytracking/color_preprocessor.h"

namespace Kinetra::Testing {

using Core::Calibration::ColorBandMatches;

namespace {

// Indexed by bone, 0 to 3. MappingFields, the colors array in MatchesOf and the targets array in
// Load follow the same order, so reordering one means reordering them all.
constexpr const char* LimbNames[4] = {"LeftHand", "RightHand", "LeftFoot", "RightFoot"};
constexpr const char* MappingFields[4] = {"leftHandColor", "rightHandColor", "leftFootColor", "rightFootColor"};
constexpr int SpaceKey = ' ';

std::string Fixed2(const double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// Compares the name with the text of each colour index from -1 to 7, so a colour outside that
// range cannot be named in a sample. The match is exact: "red" does not find "Red". An unknown
// name gives nullopt, which Load turns into an error naming the field.
std::optional<ColorName> ColorNamed(const std::string& name) {
    for (int index = -1; index <= 7; ++index) {
        const ColorName color = Core::Colors::ColorNameFromIndex(index);
        if (Core::Colors::ToString(color) == name) return color;
    }
    return std::nullopt;
}

// Puts the worn colours into the type the finder returns, so both sides can be compared bone by
// bone. A White limb is left unset instead of being stored as a colour.
ColorBandMatches MatchesOf(const TargetSkeletalMapping& mapping, const int bodyId) {
    ColorBandMatches matches(bodyId);
    const ColorName colors[4] = {mapping.leftHandColor, mapping.rightHandColor, mapping.leftFootColor, mapping.rightFootColor};
    for (int bone = 0; bone < 4; ++bone)
        if (colors[bone] != ColorName::White) matches.SetColorForBone(bone, Core::Colors::ToIndex(colors[bone]), 0.0f);
    return matches;
}

std::string NameOfColor(const int index) { return std::string(Core::Colors::ToString(Core::Colors::ColorNameFromIndex(index))); }

}  // namespace

BandMatchingSample BandMatchingSample::Load(const std::filesystem::path& file) {
    const auto fail = [&](const std::string& field, const std::string& problem) -> BandSampleError {
        return BandSampleError(file.string() + ": " + field + ": " + problem);
    };
    // Every problem from here on ends as a BandSampleError, which RunSample records as the outcome
    // of this one sample.
    const Engine::JsonDocument read = Engine::ReadJson(file, Engine::JsonFileKind::DataAsset);
    if (!read) throw BandSampleError(read.error);
    const nlohmann::json& document = *read.value;
    if (!document.is_object()) throw fail("(document)", "must be an object");
    BandMatchingSample sample;
    sample.file = file;
    // The name is optional: when it is absent or not a string, the file name without its extension
    // stands in, so "two-players.json" becomes "two-players".
    sample.sampleName = document.contains("sampleName") && document["sampleName"].is_string() ? document["sampleName"].get<std::string>()
                                                                                                 : file.stem().string();
    if (!document.contains("image") || !document["image"].is_string()) throw fail("image", "missing (a picture file beside the sample)");
    // Only a picture inside the sample's folder: an absolute path or ".." in a sample cannot point elsewhere.
    const auto inside = Engine::Paths::Inside(file.parent_path(), document["image"].get<std::string>());
    if (!inside) throw fail("image", "must name a file inside the sample's folder");
    sample.image = *inside;
    // The error_code overload keeps a file system failure from throwing its own exception type; it
    // shows up as a missing picture instead.
    std::error_code error;
    if (!std::filesystem::is_regular_file(sample.image, error)) throw fail("image", "no picture at " + sample.image.string());
    if (!document.contains("knownSkeletalMappings") || !document["knownSkeletalMappings"].is_array())
        throw fail("knownSkeletalMappings", "must be an array");
    const nlohmann::json& mappings = document["knownSkeletalMappings"];
    for (std::size_t index = 0; index < mappings.size(); ++index) {
        // Ends in a dot so that a field name can follow, as in
        // "knownSkeletalMappings[1].leftHandColor". The check below cuts the dot off to name the
        // entry itself.
        const std::string prefix = "knownSkeletalMappings[" + std::to_string(index) + "].";
        if (!mappings[index].is_object()) throw fail(prefix.substr(0, prefix.size() - 1), "must be an object");
        TargetSkeletalMapping mapping;
        // Points into the local mapping, so the loop can fill the four members by limb number
        // before the finished mapping is copied into the sample.
        ColorName* targets[4] = {&mapping.leftHandColor, &mapping.rightHandColor, &mapping.leftFootColor, &mapping.rightFootColor};
        for (int limb = 0; limb < 4; ++limb) {
            const std::string field = prefix + MappingFields[limb];
            if (!mappings[index].contains(MappingFields[limb]) || !mappings[index][MappingFields[limb]].is_string())
                throw fail(field, "missing (a colour name)");
            const std::string name = mappings[index][MappingFields[limb]];
            const auto color = ColorNamed(name);
            if (!color) throw fail(field, "unknown colour \"" + name + "\"");
            *targets[limb] = *color;
        }
        sample.knownSkeletalMappings.push_back(mapping);
    }
    return sample;
}

// Pairs greedily: the people are taken in sample order, and each gets the highest-scoring
// prediction not yet used. An earlier person can therefore take a prediction that would also have
// suited a later one. If person 0 scores 2 and 3 against two predictions, it takes the second, and
// person 1 gets the first whatever its score.
BandMatchingTestResult BandMatchingTestResult::Build(std::string sampleName, std::vector<ColorBandMatches> predictions,
                                                     const std::vector<TargetSkeletalMapping>& mappings) {
    BandMatchingTestResult result;
    result.sampleName = std::move(sampleName);
    result.predictions = std::move(predictions);
    for (std::size_t index = 0; index < mappings.size(); ++index) result.actuals.push_back(MatchesOf(mappings[index], static_cast<int>(index)));
    // Keeps one prediction from being credited to two people.
    std::vector<bool> used(result.predictions.size(), false);
    for (std::size_t actual = 0; actual < result.actuals.size(); ++actual) {
        // Below the score 0, so a prediction that agrees on no limb is still paired while one is
        // free.
        int bestScore = -1;
        std::optional<std::size_t> best;
        for (std::size_t prediction = 0; prediction < result.predictions.size(); ++prediction) {
            if (used[prediction]) continue;
            const int score = result.predictions[prediction].GetSimilarityScore(result.actuals[actual]);
            // Strictly greater: the first of equals wins.
            if (score > bestScore) {
                bestScore = score;
                best = prediction;
            }
        }
        // Happens once the predictions have run out; the person stays out of bestMappings, which
        // the counts and the report read as not found.
        if (!best) continue;
        used[*best] = true;
        result.bestMappings[actual] = *best;
    }
    return result;
}

int BandMatchingTestResult::LimbsTotal() const { return 4 * static_cast<int>(actuals.size()); }

// Sums the similarity scores of the pairs. A person without a prediction adds nothing here, yet
// their four limbs still count in LimbsTotal and so lower the share.
int BandMatchingTestResult::LimbsCorrect() const {
    int correct = 0;
    for (const auto& [actual, prediction] : bestMappings) correct += predictions[prediction].GetSimilarityScore(actuals[actual]);
    return correct;
}

int BandMatchingTestResult::FalseNegatives() const {
    int negatives = 0;
    for (std::size_t actual = 0; actual < actuals.size(); ++actual) {
        const auto found = bestMappings.find(actual);
        // No prediction left for this person: all four limb ends went unseen.
        if (found == bestMappings.end()) {
            negatives += 4;
            continue;
        }
        for (const int color : predictions[found->second].Colors())
            if (color == -1) ++negatives;
    }
    return negatives;
}

// Counts the limbs of paired people where a colour was reported that differs from the worn one: 3
// reported against 5 counts, -1 against 5 does not. Predictions left without a person are not
// looked at.
int BandMatchingTestResult::FalsePositives() const {
    int positives = 0;
    for (const auto& [actual, prediction] : bestMappings)
        for (int bone = 0; bone < 4; ++bone) {
            const int reported = predictions[prediction].GetColorIndexForBone(bone);
            if (reported != -1 && reported != actuals[actual].GetColorIndexForBone(bone)) ++positives;
        }
    return positives;
}

namespace {
// Gives a fraction, not a percentage: 3 of 8 is 0.375, which callers multiply by 100 to print
// 37.50. A sample that lists nobody has total 0 and yields 0 instead of dividing by it.
double Share(const int count, const int total) { return total > 0 ? static_cast<double>(count) / total : 0.0; }
}  // namespace

double BandMatchingTestResult::CorrectPercent() const { return Share(LimbsCorrect(), LimbsTotal()); }
double BandMatchingTestResult::FalseNegativePercent() const { return Share(FalseNegatives(), LimbsTotal()); }
double BandMatchingTestResult::FalsePositivePercent() const { return Share(FalsePositives(), LimbsTotal()); }

std::string BandMatchingTestResult::Report() const {
    std::string text = "Accuracy report for " + sampleName + "\n";
    text += "Limbs correct: " + std::to_string(LimbsCorrect()) + " / Total " + std::to_string(LimbsTotal()) + " (" + Fixed2(CorrectPercent() * 100.0) +
            " %)\n";
    text += std::string(48, '=') + "\n";
    for (std::size_t actual = 0; actual < actuals.size(); ++actual) {
        const auto found = bestMappings.find(actual);
        if (found == bestMappings.end()) {
            text += "<color=red>Skeleton " + std::to_string(actual) + ": No Matching Skeleton Found</color>\n";
            continue;
        }
        text += "Skeleton " + std::to_string(actual) + "\n";
        for (int bone = 0; bone < 4; ++bone) {
            const int reported = predictions[found->second].GetColorIndexForBone(bone);
            const int expected = actuals[actual].GetColorIndexForBone(bone);
            text += std::string(reported == expected ? "<color=green>" : "<color=red>") + LimbNames[bone] + ": Reported: " + NameOfColor(reported) +
                    " | Actual: " + NameOfColor(expected) + " </color>\n";
        }
    }
    return text;
}

// Averages the samples' own shares, so each sample weighs the same however many people it shows.
// One person fully right (4 of 4) and two people half right (4 of 8) give 75.00 %, not the 66.67 %
// of pooled limbs.
std::vector<std::string> BandSessionSummary(const std::vector<BandMatchingTestResult>& results) {
    if (results.empty())
        return {"Final session accuracy: no samples", "False Negatives percent: no samples", "False Positives percent: no samples"};
    double correct = 0, negatives = 0, positives = 0;
    for (const auto& result : results) {
        correct += result.CorrectPercent();
        negatives += result.FalseNegativePercent();
        positives += result.FalsePositivePercent();
    }
    const double count = static_cast<double>(results.size());
    return {"Final session accuracy: " + Fixed2(correct / count * 100.0) + " %", "False Negatives percent: " + Fixed2(negatives / count * 100.0) + " %",
            "False Positives percent: " + Fixed2(positives / count * 100.0) + " %"};
}

// Starts the clock for modelWaitSeconds; the wait is measured from here, not from the first
// sample.
void BatchBandMatchingTest::OnStart() { startTime_ = std::chrono::steady_clock::now(); }

// The end of the list is tested before the provider, so an empty list finishes at once without a
// model. After the last sample, Finish comes with the following update.
void BatchBandMatchingTest::OnUpdate() {
    if (finished_ || testRunning) return;
    if (currentTestIndex >= samplesToTest.size()) {
        Finish();
        return;
    }
    auto* provider = pointProvider.Get();
    if (!provider || !provider->IsInitialized()) {
        if (std::chrono::steady_clock::now() - startTime_ > std::chrono::duration<float>(modelWaitSeconds)) {
            // Gives each sample not yet run an outcome of its own, so Outcomes still covers the
            // whole list in order.
            for (; currentTestIndex < samplesToTest.size(); ++currentTestIndex)
                outcomes_.push_back({samplesToTest[currentTestIndex], false, "the pose model was not ready (see the log)", std::nullopt});
            Finish();
        }
        return;
    }
    // Without runHeadless, each press of the space key runs one sample. The key is looked at only
    // once the model is ready, so an earlier press has no effect.
    if (!runHeadless && !Engine::Input::GetKeyDown(SpaceKey)) return;
    testRunning = true;
    RunSample(samplesToTest[currentTestIndex]);
    ++currentTestIndex;
    testRunning = false;
}

// Runs one sample from file to outcome. Exceptions end here, so a bad sample is logged and the
// batch goes on with the next. OnUpdate has already checked that the provider exists and is
// initialized.
void BatchBandMatchingTest::RunSample(const std::string& path) {
    Outcome outcome{path, false, {}, std::nullopt};
    try {
        const BandMatchingSample sample = BandMatchingSample::Load(path);
        const Engine::SharedCameraFrame image = Engine::DecodeImageFile(sample.image);
        const Core::BodyTracking::SharedSkeletonArray skeletons = pointProvider->PredictSynchronous(*image);
        if (!skeletons) throw BandSampleError(sample.image.string() + ": the pose model could not read it");
        // Four bytes per pixel, zeroed for each picture so that nothing of the previous one
        // remains: 1280 x 720 takes 3,686,400 bytes.
        preProcessedPixels.assign(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4, 0);
        Core::Colors::ColorPreprocessor::PreprocessColors(*image, preProcessedPixels,
                                                                        Core::Colors::ColorPreprocessor::colorFilter);
        std::vector<ColorBandMatches> predictions;
        Core::Calibration::BandSearchPlayers nobody;
        finder_.FindColorBandMapping(skeletons.get(), preProcessedPixels, image->width, image->height, nobody, predictions);
        BandMatchingTestResult result = BandMatchingTestResult::Build(sample.sampleName, predictions, sample.knownSkeletalMappings);
        Engine::Log::Info(result.Report());
        outcome.ok = true;
        // More people listed than skeletons found marks the sample as failed, but its result is
        // kept and still counts in the session means.
        if (sample.knownSkeletalMappings.size() > skeletons->size()) {
            outcome.ok = false;
            outcome.error = path + ": knownSkeletalMappings: " + std::to_string(sample.knownSkeletalMappings.size()) + " mappings, but " +
                            std::to_string(skeletons->size()) + (skeletons->size() == 1 ? " skeleton" : " skeletons") + " found";
        }
        // Keyed by path, so a sample listed twice keeps its later result here, while outcomes_
        // holds both.
        resultForSample[path] = result;
        outcome.result = std::move(result);
    } catch (const std::exception& failure) {
        outcome.error = failure.what();
    }
    if (!outcome.ok) Engine::Log::Error("Band matching: ", outcome.error);
    outcomes_.push_back(std::move(outcome));
}

void BatchBandMatchingTest::Finish() {
    if (finished_) return;
    // Samples that stopped before scoring have no result and are left out of the means instead of
    // counting as 0 %.
    std::vector<BandMatchingTestResult> results;
    for (const Outcome& outcome : outcomes_)
        if (outcome.result) results.push_back(*outcome.result);
    summary_ = BandSessionSummary(results);
    for (const std::string& line : summary_) Engine::Log::Info(line);
    // Set before the event is raised, so a handler already sees Finished() as true and the summary
    // lines filled in.
    finished_ = true;
    OnBatchFinished.Raise();
}

}  // namespace Kinetra::Testing
