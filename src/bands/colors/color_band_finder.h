// Finds which band colour sits on each limb end of every skeleton in one camera image.
//
// For each limb end it walks the first 30 % of the forearm or shin (from the hand or foot towards the
// elbow or knee, 31 positions 0.01 apart in 32-bit floats), averages a 5 x 5 pixel window at each
// position, compares the mean in CIELAB with the light-adjusted reference of each of the four colours
// of that limb's table, and keeps per colour the best score (d^2 / tolerance, lower is better) of the
// matches below threshold^2 * tolerance. Colours are then handed out greedily, best score first, so
// that each colour goes to at most one limb end of the image and each limb end gets at most one colour;
// colours a player has blocked for a limb end are left out for that player's skeleton.
//
// Main thread only. Buffers are kept between images: after the first image of a given skeleton count
// nothing is allocated.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "bands/colors/band_colors.h"
#include "bands/colors/band_search_players.h"
#include "bands/colors/color_band_matches.h"
#include "engine/event.h"
#include "tracking/bodytracking/skeleton_array.h"

namespace Kinetra::Core::Calibration {

// Match tolerance factor per band colour (the squared threshold is multiplied by it).
class BandToleranceTable {
public:
    using Values = std::array<float, Colors::BandColors::CombinedLength>;
    // The blues 1.75, the others 2.
    static constexpr Values Defaults{2.0f, 2.0f, 2.0f, 1.75f, 2.0f, 2.0f, 2.0f, 1.75f};

    // White and other values outside the eight colours throw std::out_of_range.
    float& operator[](Colors::ColorName color) { return values_.at(Slot(color)); }
    float operator[](Colors::ColorName color) const { return values_.at(Slot(color)); }
    float ForKey(int colorIndex) const { return values_[static_cast<std::size_t>(colorIndex)]; }
    void Reset() { values_ = Defaults; }

private:
    static std::size_t Slot(Colors::ColorName color) { return static_cast<std::size_t>(Colors::ToIndex(color)); }
    Values values_ = Defaults;
};

// Whether near-white pixels take part in a window's mean.
enum class WhitePixels { Keep, Ignore };

class ColorBandFinder {
public:
    // Pixels whose r + g + b (each 0..1) is below this are too dark to tell colours apart.
    static constexpr float blackPixelThreshold = 0.2f;
    static constexpr float whitePixelThreshold = 2.8f;
    // Limb ends the pose model is less sure of are not examined.
    static constexpr float confidenceFloor = 0.25f;
    static constexpr float VectorStart = 0.0f;
    static constexpr float VectorEnd = 0.3f;
    static constexpr float VectorStep = 0.01f;
    static constexpr int ScanRadius = 2;
    static constexpr float DefaultAdjustmentFactorFeet = 1.15f;
    // Tolerance factor per combined colour index: the blues 1.75, the others 2.
    static constexpr BandToleranceTable::Values DefaultColorAdjustments = BandToleranceTable::Defaults;
    // Shared by every finder; the debug options change them while the game runs (main thread).
    static inline BandToleranceTable ColorAdjustments;
    static inline float AdjustmentFactorFeet = DefaultAdjustmentFactorFeet;

    // The stretch of one limb, in normalised image coordinates, from limb end to joint.
    class BoneWalker {
    public:
        glm::vec2 startPos{0.0f};
        glm::vec2 endPos{0.0f};

        void Configure(BodyTracking::UIPointType point, const BodyTracking::TrackedSkeletalPoints& inPoints);
        // Any coordinate of either end below 0 or above 1 (or not a number).
        bool IsOutsideNormalizedRange() const;
        glm::vec2 Lerp(float t) const { return startPos + (endPos - startPos) * t; }
    };

    struct CandidateMatch {
        int skeletalIndex = -1;
        int boneIndex = -1;
        int colorIndex = -1;
        float score = ColorBandMatches::NoScore;
    };

    // Best score per colour of one limb end, in the order the colours were first stored (the order
    // breaks ties between equal scores).
    class LimbScores {
    public:
        struct Entry {
            int colorIndex = -1;
            float score = ColorBandMatches::NoScore;
        };

        void Clear() { count_ = 0; }
        // Keeps the smaller score; a new colour goes to the end.
        void Store(int colorIndex, float score);
        std::span<const Entry> Entries() const { return {entries_.data(), count_}; }

    private:
        std::array<Entry, Colors::BandColors::ColorsPerTable> entries_{};
        std::size_t count_ = 0;
    };

    // Keeps a reference to the table; it must outlive the finder.
    explicit ColorBandFinder(const Colors::BandColors& colors = Colors::BandColors::Instance());

    // One image: RGBA8 pixels row after row (pixel (column, row) at column + row * width), rows in the
    // skeletons' y direction. Fills one result per skeleton (bodyId = its index).
    // False with an empty result when there is no skeleton array, or when the pixel buffer does not
    // hold width x height pixels (logged); an empty skeleton array gives an empty result and true.
    bool FindColorBandMapping(const BodyTracking::SkeletonArray* skeletonData, std::span<const std::uint8_t> inputPixels,
                              int width, int height, const BandSearchPlayers& players,
                              std::vector<ColorBandMatches>& outColorBandMatches);

    // Mean colour (alpha 1) of the window of +-scanRadius pixels around (xCoord, yCoord), clipped to the
    // image, skipping pixels darker than blackPixelThreshold and, when asked, brighter than
    // whitePixelThreshold; nothing when no pixel qualifies.
    static std::optional<glm::vec4> GetColorAroundPoint(int xCoord, int yCoord, std::span<const std::uint8_t> pixelData,
                                                        int imgWidth, int imgHeight, int scanRadius,
                                                        WhitePixels whitePixels);

    // euclDistSq := squared CIELAB distance; true when it is below `threshold` (a squared distance).
    static bool CompareColorLab(const glm::vec3& c1, const glm::vec3& c2, float& euclDistSq, float threshold);

    // The greedy hand-out over per-(skeleton, limb end) score tables (skeleton-major, UIPointType order).
    void MatchColorsToLimbs(int numberOfSkeletons, std::span<const LimbScores> scorePerColorPerLimbPerPlayer,
                            const BandSearchPlayers& players, std::vector<ColorBandMatches>& matches);

    float LABComparisonThreshold() const { return colors_->LABThreshold(); }

    // Raised with every image examined by any finder (for the offline reports): pixels, width, height.
    static inline Engine::Event<std::span<const std::uint8_t>, int, int> onPreprocessedPixels;

private:
    void ScoreLimb(const BodyTracking::TrackedSkeletalPoints& skeleton, BodyTracking::UIPointType limb,
                   std::span<const std::uint8_t> pixels, int width, int height, LimbScores& scores);

    const Colors::BandColors* colors_;
    BoneWalker boneWalker;
    std::vector<LimbScores> scoreTables_;
    std::vector<CandidateMatch> candidates_;
};

}  // namespace Kinetra::Core::Calibration
