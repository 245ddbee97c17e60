/*
 * Finds which colour band sits on each limb end of each skeleton in an RGBA image.
 * FindColorBandMapping checks the buffer, has ScoreLimb sample pixels along a line from every limb
 * end, and then lets MatchColorsToLimbs hand out colours, best score first. Scores are squared
 * CIELAB distances divided by a tolerance, so lower is better. The walker, score tables and
 * candidate list are members reused between calls, so one finder can run only one search at a
 * time.
 */
#include "bands/colors/color_band_finder.h"

#include <algorithm>
#include <cmath>

#include "bands/colors/lab_color_space_converter.h"
#include "engine/log.h"
#include "tracking/bodytracking/point_type_converter.h"

namespace Kinetra::Core::Calibration {
namespace {

using BodyTracking::TrackedSkeletalPoints;
using BodyTracking::UIPointType;
using Colors::BandColors;
using Colors::LABColorSpaceConverter;

constexpr int ChannelsPerPixel = 4;
// The pixel thresholds on channel sums in 0..765: r + g + b < 0.2 is a byte sum below 51, and
// r + g + b > 2.8 a byte sum above 714.
constexpr int BlackByteSum = 51;
// Both limits are exclusive: sums of exactly 51 and 714 are kept.
constexpr int WhiteByteSum = 714;

// NaN fails both comparisons and so counts as out of range.
bool InUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4): nearbyint under the default rounding mode.
int ToPixel(float normalized, int size) {
    // A coordinate of 1.0 gives size itself, one past the last pixel; GetColorAroundPoint clips
    // its window to the image, so such a centre causes no read outside it.
    return static_cast<int>(std::nearbyint(normalized * static_cast<float>(size)));
}

}  // namespace

// Runs from the limb end to its supporting joint, using only x and y of each point.
void ColorBandFinder::BoneWalker::Configure(UIPointType point, const TrackedSkeletalPoints& inPoints) {
    startPos = glm::vec2(inPoints.GetPoint(BodyTracking::PointTypeConverter::UIToBodyPoint(point)));
    endPos = glm::vec2(inPoints.GetPoint(TrackedSkeletalPoints::GetSupportingJointPointType(point)));
}

bool ColorBandFinder::BoneWalker::IsOutsideNormalizedRange() const {
    return !(InUnitRange(startPos.x) && InUnitRange(startPos.y) && InUnitRange(endPos.x) && InUnitRange(endPos.y));
}

// Keeps one entry per colour with its lowest score, so a limb is judged by its best sample along
// the line. Once the entries are full, a new colour is dropped without notice.
void ColorBandFinder::LimbScores::Store(int colorIndex, float score) {
    for (std::size_t index = 0; index < count_; ++index) {
        if (entries_[index].colorIndex == colorIndex) {
            entries_[index].score = std::min(entries_[index].score, score);
            return;
        }
    }
    if (count_ < entries_.size()) entries_[count_++] = Entry{colorIndex, score};
}

ColorBandFinder::ColorBandFinder(const BandColors& colors) : colors_(&colors) {}

// Averages the square of pixels around the centre, clipped to the image: centre 2 with radius 4
// covers columns 0 to 6. Gives nothing when the buffer is too small or no pixel is kept. The
// 64-bit bounds keep centre plus radius from overflowing.
std::optional<glm::vec4> ColorBandFinder::GetColorAroundPoint(int xCoord, int yCoord, std::span<const std::uint8_t> pixelData,
                                                              int imgWidth, int imgHeight, int scanRadius,
                                                              WhitePixels whitePixels) {
    const long long firstColumn = std::max(0LL, static_cast<long long>(xCoord) - scanRadius);
    const long long lastColumn = std::min(static_cast<long long>(imgWidth) - 1, static_cast<long long>(xCoord) + scanRadius);
    const long long firstRow = std::max(0LL, static_cast<long long>(yCoord) - scanRadius);
    const long long lastRow = std::min(static_cast<long long>(imgHeight) - 1, static_cast<long long>(yCoord) + scanRadius);
    if (static_cast<long long>(pixelData.size()) < static_cast<long long>(imgWidth) * imgHeight * ChannelsPerPixel)
        return std::nullopt;

    // Byte sums are exact; the mean is divided once.
    int red = 0;
    int green = 0;
    int blue = 0;
    int kept = 0;
    for (long long row = firstRow; row <= lastRow; ++row) {
        const std::uint8_t* pixel = pixelData.data() + (firstColumn + row * imgWidth) * ChannelsPerPixel;
        for (long long column = firstColumn; column <= lastColumn; ++column, pixel += ChannelsPerPixel) {
            const int sum = pixel[0] + pixel[1] + pixel[2];
            // Near-black pixels are left out in both modes, near-white ones only with
            // WhitePixels::Ignore.
            if (sum < BlackByteSum) continue;
            if (whitePixels == WhitePixels::Ignore && sum > WhiteByteSum) continue;
            red += pixel[0];
            green += pixel[1];
            blue += pixel[2];
            ++kept;
        }
    }
    if (kept == 0) return std::nullopt;
    // Turns byte sums into a 0..1 mean in one step: two kept pixels with red 100 and 155 give 255
    // / 510 = 0.5.
    const float scale = 1.0f / (255.0f * static_cast<float>(kept));
    return glm::vec4(static_cast<float>(red) * scale, static_cast<float>(green) * scale,
                     static_cast<float>(blue) * scale, 1.0f);
}

// The threshold must already be squared. The distance is written even when the colours don't
// match, and a threshold of 0 accepts nothing, since the comparison is strict.
bool ColorBandFinder::CompareColorLab(const glm::vec3& c1, const glm::vec3& c2, float& euclDistSq, float threshold) {
    const glm::vec3 difference = c1 - c2;
    euclDistSq = difference.x * difference.x + difference.y * difference.y + difference.z * difference.z;
    return euclDistSq < threshold;
}

// Adds to scores each colour that matches somewhere along the limb's line. Leaves them untouched
// when an end of the line lies outside the image or the confidence is too low; the caller clears
// them beforehand.
void ColorBandFinder::ScoreLimb(const TrackedSkeletalPoints& skeleton, UIPointType limb,
                                std::span<const std::uint8_t> pixels, int width, int height, LimbScores& scores) {
    boneWalker.Configure(limb, skeleton);
    if (boneWalker.IsOutsideNormalizedRange()) return;
    // Written as a negated >= so that a NaN confidence is rejected too.
    if (!(skeleton.GetPoint(limb).z >= confidenceFloor)) return;

    const bool isHand = BodyTracking::ToIndex(limb) < TrackedSkeletalPoints::FirstUIFootIndex;
    const auto bandLimb = isHand ? Colors::BandLimb::Hand : Colors::BandLimb::Foot;
    // Keys are combined indexes, hands 0 to 3 and feet 4 to 7, so a hand and a foot never compete
    // for the same key.
    const int firstKey = isHand ? 0 : BandColors::ColorsPerTable;
    const float limbFactor = isHand ? 1.0f : AdjustmentFactorFeet;
    const float threshold = colors_->LABThreshold();
    const float thresholdSquared = threshold * threshold;

    // 32-bit steps on purpose: 0.01f added 30 times stays below 0.3f, giving 31 positions.
    int previousColumn = -1;
    int previousRow = -1;
    for (float t = VectorStart; t < VectorEnd; t += VectorStep) {
        const glm::vec2 position = boneWalker.Lerp(t);
        const int column = ToPixel(position.x, width);
        const int row = ToPixel(position.y, height);
        // Neighbouring positions often round to the same pixel; its scores are already stored.
        if (column == previousColumn && row == previousRow) continue;
        previousColumn = column;
        previousRow = row;
        const auto color = GetColorAroundPoint(column, row, pixels, width, height, ScanRadius, WhitePixels::Keep);
        if (!color) continue;
        const glm::vec3 sample = LABColorSpaceConverter::RGBToLAB(glm::vec3(*color));
        // A sampled L of 50 becomes 0.5, which picks the point between the dim and bright
        // reference colours.
        const float brightness = sample.x / BandColors::LABMaxLightness;
        for (int tableIndex = 0; tableIndex < BandColors::ColorsPerTable; ++tableIndex) {
            const glm::vec3 reference =
                LABColorSpaceConverter::RGBToLAB(glm::vec3(colors_->GetLightAdjustedColor(bandLimb, tableIndex, brightness)));
            const int key = firstKey + tableIndex;
            const float tolerance = ColorAdjustments.ForKey(key) * limbFactor;
            float distanceSquared = 0.0f;
            // Dividing by the tolerance puts all colours on one scale, which the ranking across
            // limbs relies on. With threshold 18 and tolerance 2 the limit is 324 * 2 = 648, and a
            // squared distance of 500 is stored as 250.
            if (CompareColorLab(reference, sample, distanceSquared, thresholdSquared * tolerance))
                scores.Store(key, distanceSquared / tolerance);
        }
    }
}

// True means the search ran, not that a band was found. On false the output is empty.
bool ColorBandFinder::FindColorBandMapping(const BodyTracking::SkeletonArray* skeletonData,
                                           std::span<const std::uint8_t> inputPixels, int width, int height,
                                           const BandSearchPlayers& players,
                                           std::vector<ColorBandMatches>& outColorBandMatches) {
    outColorBandMatches.clear();
    if (!skeletonData) return false;
    if (width <= 0 || height <= 0 ||
        static_cast<long long>(inputPixels.size()) < static_cast<long long>(width) * height * ChannelsPerPixel) {
        Engine::Log::Error("Band search skipped: ", inputPixels.size(), " bytes do not hold ", width, " x ", height,
                           " RGBA pixels");
        return false;
    }
    // Listeners are called before scoring, and only with a buffer that passed the size check.
    onPreprocessedPixels.Raise(inputPixels, width, height);

    const auto& skeletons = *skeletonData;
    const auto skeletonCount = static_cast<int>(skeletons.size());
    outColorBandMatches.resize(skeletons.size());
    // Tables are laid out skeleton by skeleton, and MatchColorsToLimbs recovers skeleton and bone
    // by division and remainder. Resizing keeps old contents, hence the Clear before each limb is
    // scored.
    scoreTables_.resize(skeletons.size() * ColorBandMatches::BoneCount);
    for (int skeleton = 0; skeleton < skeletonCount; ++skeleton) {
        outColorBandMatches[static_cast<std::size_t>(skeleton)].Reset(skeleton);
        for (int bone = 0; bone < ColorBandMatches::BoneCount; ++bone) {
            auto& scores = scoreTables_[static_cast<std::size_t>(skeleton * ColorBandMatches::BoneCount + bone)];
            scores.Clear();
            ScoreLimb(skeletons[static_cast<std::size_t>(skeleton)], static_cast<UIPointType>(bone), inputPixels, width,
                      height, scores);
        }
    }
    MatchColorsToLimbs(skeletonCount, scoreTables_, players, outColorBandMatches);
    return true;
}

// Greedy assignment: the lowest score wins and is never revisited. If limb A scores 10 for colour
// 0 and 12 for colour 1, and limb B scores 11 for colour 0, A takes colour 0 and B gets nothing.
void ColorBandFinder::MatchColorsToLimbs(int numberOfSkeletons, std::span<const LimbScores> scorePerColorPerLimbPerPlayer,
                                         const BandSearchPlayers& players, std::vector<ColorBandMatches>& matches) {
    candidates_.clear();
    const auto tableCount = std::min(scorePerColorPerLimbPerPlayer.size(),
                                     static_cast<std::size_t>(std::max(0, numberOfSkeletons)) * ColorBandMatches::BoneCount);
    for (std::size_t table = 0; table < tableCount; ++table) {
        const int skeleton = static_cast<int>(table / ColorBandMatches::BoneCount);
        const int bone = static_cast<int>(table % ColorBandMatches::BoneCount);
        for (const auto& entry : scorePerColorPerLimbPerPlayer[table].Entries()) {
            // Blocked colours go before ranking, so they can't win a limb or take the colour away
            // from another one.
            if (players.IsColorBlocked(skeleton, static_cast<UIPointType>(bone), entry.colorIndex)) continue;
            candidates_.push_back(CandidateMatch{skeleton, bone, entry.colorIndex, entry.score});
        }
    }

    const auto everyLimbHasColor = [&] {
        return std::all_of(matches.begin(), matches.end(), [](const auto& match) { return match.HasColorForAllBones(); });
    };
    while (!candidates_.empty() && !everyLimbHasColor()) {
        // Copied by value because the erase below moves the elements. Among equal scores the first
        // candidate wins, which is the lower skeleton, then the lower bone.
        const auto best = *std::min_element(candidates_.begin(), candidates_.end(),
                                            [](const auto& left, const auto& right) { return left.score < right.score; });
        if (best.skeletalIndex >= 0 && static_cast<std::size_t>(best.skeletalIndex) < matches.size())
            matches[static_cast<std::size_t>(best.skeletalIndex)].SetColorForBone(best.boneIndex, best.colorIndex, best.score);
        // Drops the limb just served and the colour just used, on every skeleton, so a colour
        // appears once per image. The winner itself is always removed, so the loop ends.
        std::erase_if(candidates_, [&](const auto& candidate) {
            return (candidate.skeletalIndex == best.skeletalIndex && candidate.boneIndex == best.boneIndex) ||
                   candidate.colorIndex == best.colorIndex;
        });
    }
}

}  // namespace Kinetra::Core::Calibration
