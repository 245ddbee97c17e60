/*
 * Paints synthetic camera images of skeletons wearing coloured bands, runs the band search on them
 * and compares the colour index found per limb. The search samples pixels from a limb end towards
 * its neighbouring joint, scores them against the band colours in Lab, and then hands out colours
 * so that one colour goes to one limb. Later tests drop the painted people and probe single stages
 * with tiny images or hand-written score tables. Results are ordered like the skeletons passed in,
 * with bone 0 the left hand, bone 1 the right hand and -1 for no colour. Band colours come from
 * the shared BandColors instance, so these tests depend on the shipped asset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/band_image.h"
#include "support/band_separation.h"
#include "bands/colors/color_band_finder.h"
#include "engine/log.h"

namespace {

using namespace Kinetra::Core::Calibration;
using Kinetra::Core::BodyTracking::BodyPointType;
using Kinetra::Core::BodyTracking::SkeletonArray;
using Kinetra::Core::BodyTracking::TrackedSkeletalPoints;
using Kinetra::Core::BodyTracking::UIPointType;
using Kinetra::Core::Colors::BandColors;
using Kinetra::Core::Colors::ColorName;
namespace Bands = Kinetra::Testing::Bands;

constexpr int Width = 640;
constexpr int Height = 480;
using Bands::Player0Bands;
using Bands::Player1Bands;

// Stand-alone block rules for the search. An entry applies only if player, limb and colour are
// equal, so an empty list blocks nothing.
class BlockList : public IBlockedColors {
public:
    struct Block {
        int player;
        UIPointType limb;
        int color;
    };
    std::vector<Block> blocks;
    // The first argument is a player, not a skeleton; the finder has to translate between the two
    // through the mapping in BandSearchPlayers.
    bool IsColorBlocked(int playerIndex, UIPointType limb, int colorIndex) const override {
        for (const auto& block : blocks)
            if (block.player == playerIndex && block.limb == limb && block.color == colorIndex) return true;
        return false;
    }
};

struct Scene {
    SkeletonArray skeletons;
    Bands::BandImage image{Width, Height};
};

// Skeletons are stored in the order of the people, so matches[i] from Find describes people[i].
Scene Paint(const std::vector<Bands::PaintedPerson>& people, const Bands::Lighting& lighting = {}) {
    Scene scene;
    for (const auto& person : people) scene.skeletons.push_back(person.skeleton);
    scene.image.Paint(people, lighting);
    return scene;
}

// Creates a new finder for each search, so no result can depend on an earlier image. Default
// players mean that no skeleton has an owner and no colour is blocked.
std::vector<ColorBandMatches> Find(const Scene& scene, const BandSearchPlayers& players = {}) {
    ColorBandFinder finder;
    std::vector<ColorBandMatches> matches;
    EXPECT_TRUE(finder.FindColorBandMapping(&scene.skeletons, scene.image.Pixels(), Width, Height, players, matches));
    return matches;
}

TEST(ColorBandTable, ThresholdSeparatesEveryBandFromForeignColours) {
    const BandColors& table = BandColors::Instance();
    // One threshold serves the whole table, so it has to lie between two distances for each key:
    // above the worst sample of the band itself and below the nearest other band, skin or grey. A
    // changed colour in the asset can break this for keys other than its own.
    for (int key = 0; key < BandColors::CombinedLength; ++key) {
        const auto separation = Bands::MeasureSeparation(table, key);
        EXPECT_LT(separation.ownWorst, table.LABThreshold()) << key;
        EXPECT_GT(separation.otherNearest, table.LABThreshold()) << key;
        EXPECT_GT(separation.skinNearest, table.LABThreshold()) << key;
        EXPECT_GT(separation.greyNearest, table.LABThreshold()) << key;
    }
}

TEST(ColorBandFinder, FindsEveryBandOfOneAndTwoPlayersInDimAndBrightLight) {
    for (const float brightness : {0.55f, 0.8f, 1.0f, 1.3f}) {
        const auto one = Find(Paint({{Bands::StandingSkeleton(0.5f), Player0Bands}}, {brightness, 3.0f, 7}));
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].BodyId(), 0);
        EXPECT_EQ(one[0].Colors(), Player0Bands) << brightness;

        // The person at 0.7 is listed first and therefore has body id 0: results follow list
        // order, not position in the image.
        const auto two = Find(Paint({{Bands::StandingSkeleton(0.7f), Player1Bands}, {Bands::StandingSkeleton(0.3f), Player0Bands}},
                                    {brightness, 3.0f, 11}));
        ASSERT_EQ(two.size(), 2u);
        EXPECT_EQ(two[0].Colors(), Player1Bands) << brightness;
        EXPECT_EQ(two[1].Colors(), Player0Bands) << brightness;
        EXPECT_EQ(two[1].BodyId(), 1);
        // Scores are squared Lab distances, hence the bound of 18 * 18 = 324.
        for (int bone = 0; bone < 4; ++bone) EXPECT_LT(two[0].GetScoreForBone(bone), 18.0f * 18.0f);
    }
}

TEST(ColorBandFinder, BareLimbsAndDarkImagesGiveNoColour) {
    const auto bare = Find(Paint({{Bands::StandingSkeleton(0.5f), {-1, -1, -1, -1}}}));
    // A skeleton without any colour still has its entry in the result; the entry just holds no
    // index.
    EXPECT_FALSE(bare[0].HasColorForAnyBone()) << "skin and background match no band";

    // Every channel sum below 0.2: each window is skipped.
    const auto dark = Find(Paint({{Bands::StandingSkeleton(0.5f), Player0Bands}}, {0.05f, 0.0f, 1}));
    EXPECT_FALSE(dark[0].HasColorForAnyBone());
}

TEST(ColorBandFinder, LimbEndsOutsideTheImageOrUnsureAreNotExamined) {
    struct Case {
        glm::vec3 hand;
        bool examined;
    };
    // z is the confidence of the point, and 0.25 is the lowest value still examined. The other
    // cases put the hand slightly outside the image in x or y with good confidence.
    for (const auto& [hand, examined] : {Case{{1.02f, 0.5f, 0.9f}, false}, Case{{0.98f, 0.5f, 0.9f}, true},
                                         Case{{0.5f, 0.5f, 0.24f}, false}, Case{{0.5f, 0.5f, 0.25f}, true},
                                         Case{{0.5f, -0.01f, 0.9f}, false}}) {
        auto skeleton = Bands::StandingSkeleton(0.5f);
        skeleton.SetPoint(BodyPointType::LeftHand, hand);
        // The elbow moves with the hand and keeps confidence 0.9, so the hand's own position and
        // confidence decide the outcome.
        skeleton.SetPoint(BodyPointType::LeftElbow, glm::vec3(glm::vec2(hand) + glm::vec2(-0.02f, 0.1f), 0.9f));
        Scene scene;
        scene.skeletons = {skeleton};
        scene.image.Fill(Bands::NeutralBackground);
        // The band is there whatever the skeleton says.
        scene.image.DrawSegment({0.5f, 0.5f}, {0.5f, 0.52f}, 16.0f, glm::vec3(BandColors::Instance().Hands()[1]));
        // This band starts at the hand of the 0.98 case, as the one above starts at the hand at
        // 0.5. The rejected cases thus have a band in the image too, and -1 cannot be blamed on a
        // missing one.
        scene.image.DrawSegment({0.98f, 0.5f}, {1.0f, 0.52f}, 16.0f, glm::vec3(BandColors::Instance().Hands()[1]));
        scene.image.Expose({});
        const auto matches = Find(scene);
        EXPECT_EQ(matches[0].GetColorIndexForBone(0), examined ? 1 : -1) << hand.x << ", " << hand.y << ", " << hand.z;
    }
}

TEST(ColorBandFinder, BlocksApplyToTheSkeletonOfTheBlockingPlayer) {
    // Both skeletons wear Red on the left hand. Skeleton 1 is player 0's, who blocked Red there.
    const auto scene = Paint({{Bands::StandingSkeleton(0.7f), {0, -1, -1, -1}}, {Bands::StandingSkeleton(0.3f), Player0Bands}});
    BlockList blocks;
    blocks.blocks = {{0, UIPointType::LeftHand, 0}};
    // Indexed by player, holding a skeleton: player 0 owns skeleton 1 and player 1 owns skeleton
    // 0.
    const std::array<int, 2> skeletonPerPlayer{1, 0};
    const auto matches = Find(scene, {skeletonPerPlayer, &blocks});
    EXPECT_EQ(matches[1].GetColorIndexForBone(0), -1) << "player 0's block holds on its own skeleton";
    EXPECT_EQ(matches[0].GetColorIndexForBone(0), 0);
    // The block covers one limb and one colour, so the other bands on the same skeleton are still
    // found.
    EXPECT_EQ(matches[1].GetColorIndexForBone(1), 1);
    EXPECT_EQ(matches[1].GetColorIndexForBone(2), 4);

    // The same block does not reach a skeleton that belongs to nobody or to another player.
    const std::array<int, 2> otherWay{0, -1};
    const auto unblocked = Find(scene, {otherWay, &blocks});
    EXPECT_EQ(unblocked[0].GetColorIndexForBone(0), -1);
    EXPECT_EQ(unblocked[1].GetColorIndexForBone(0), 0);
    // The mapping may be shorter than the skeleton list; skeleton 1 is not named in it and stays
    // unblocked.
    const std::array<int, 1> nobodysSkeleton1{0};
    EXPECT_EQ(Find(scene, {nobodysSkeleton1, &blocks})[1].GetColorIndexForBone(0), 0);
}

TEST(ColorBandFinder, TwoHandsCompetingForRedLeaveItToTheCloserMatch) {
    // Both skeletons wear a red band on the right hand, the two reds slightly different; the one whose
    // score is smaller gets Red and the other hand gets nothing (no other wrist colour fits).
    const BandColors& table = BandColors::Instance();
    const glm::vec3 red(table.Hands()[0]);
    const std::array<glm::vec3, 2> reds{red * glm::vec3(1.0f, 1.3f, 1.0f), red * glm::vec3(0.95f, 1.0f, 1.4f)};
    const std::array<float, 2> distances{Bands::EffectiveDistance(table, Bands::CameraSample(reds[0], 1.0f), 0),
                                         Bands::EffectiveDistance(table, Bands::CameraSample(reds[1], 1.0f), 0)};
    // Preconditions of the contest. Both reds must be close enough to count as Red, or there is no
    // competition, and their distances must differ clearly, or the winner would be arbitrary.
    ASSERT_LT(std::max(distances[0], distances[1]), table.LABThreshold());
    ASSERT_GT(std::abs(distances[0] - distances[1]), 1.0f);
    const std::size_t closer = distances[0] < distances[1] ? 0 : 1;
    // Exchanging the two reds between the skeletons shows that the score decides and not the
    // skeleton order. If reds[0] is closer, skeleton 0 wins at first and skeleton 1 after the
    // swap.
    for (const bool swapped : {false, true}) {
        Scene scene;
        scene.skeletons = {Bands::StandingSkeleton(0.3f), Bands::StandingSkeleton(0.7f)};
        scene.image.Fill(Bands::NeutralBackground);
        for (std::size_t index = 0; index < 2; ++index) {
            const auto& skeleton = scene.skeletons[index];
            const glm::vec2 hand(skeleton.GetPoint(BodyPointType::RightHand));
            const glm::vec2 elbow(skeleton.GetPoint(BodyPointType::RightElbow));
            // The band covers the first fifth of the way to the elbow, while the walk goes on to
            // 0.3, so the samples include background beyond the band.
            scene.image.DrawSegment(hand, hand + (elbow - hand) * 0.2f, 16.0f, reds[swapped ? 1 - index : index]);
        }
        scene.image.Expose({1.0f, 0.0f, 1});
        const auto matches = Find(scene);
        const std::size_t winner = swapped ? 1 - closer : closer;
        EXPECT_EQ(matches[winner].GetColorIndexForBone(1), 0) << swapped;
        EXPECT_EQ(matches[1 - winner].GetColorIndexForBone(1), -1) << swapped;
    }
}

TEST(ColorBandFinder, EmptyAndMissingInputs) {
    ColorBandFinder finder;
    // Starts with three stale entries, so an empty vector afterwards proves that the finder clears
    // its output even when it returns false.
    std::vector<ColorBandMatches> matches(3);
    const std::vector<std::uint8_t> pixels(Width * Height * 4, 0);
    EXPECT_FALSE(finder.FindColorBandMapping(nullptr, pixels, Width, Height, {}, matches));
    EXPECT_TRUE(matches.empty());
    const SkeletonArray none;
    // An empty skeleton list is a successful search without results, unlike a null one, which is a
    // failure.
    EXPECT_TRUE(finder.FindColorBandMapping(&none, pixels, Width, Height, {}, matches));
    EXPECT_TRUE(matches.empty());

    // A buffer too small for its claimed size is refused rather than read past its end.
    Engine::LogCapture log;
    const SkeletonArray one{Bands::StandingSkeleton(0.5f)};
    // The claimed size needs 640 * 480 * 4 = 1228800 bytes, and the span offers 100.
    EXPECT_FALSE(finder.FindColorBandMapping(&one, std::span(pixels).first(100), Width, Height, {}, matches));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Band search skipped"));
}

TEST(ColorBandFinder, PreprocessedPixelsHookSeesEveryExaminedImage) {
    int raised = 0;
    // The hook is static and shared by all finders, and the handler captures a local by reference.
    // It has to be unsubscribed before this test returns, or a later search would write to a dead
    // variable.
    const auto token = ColorBandFinder::onPreprocessedPixels.Subscribe([&](std::span<const std::uint8_t> pixels, int width, int height) {
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(width * height * 4));
        ++raised;
    });
    Find(Paint({{Bands::StandingSkeleton(0.5f), Player0Bands}}));
    ColorBandFinder::onPreprocessedPixels.Unsubscribe(token);
    // One skeleton with four banded limbs raises the hook once, so it fires per image and not per
    // limb.
    EXPECT_EQ(raised, 1);
}

// A tiny image, black except for red pixel columns; hand and elbow at the same point so that every
// sample position of the walk is the same pixel.
struct ColumnProbe {
    int width;
    std::vector<int> redColumns;
    glm::vec2 hand;
    glm::vec2 elbow;
};

// Returns 0 if the walk from left hand to elbow meets red, otherwise -1. Black pixels are left out
// of the average, so a window that touches a single red column averages to pure red. This lets a
// column reveal exactly which windows were sampled.
int ProbeLeftHand(const ColumnProbe& probe) {
    const int height = 8;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(probe.width * height * 4), 0);
    for (int row = 0; row < height; ++row)
        for (const int column : probe.redColumns) {
            auto* pixel = &pixels[static_cast<std::size_t>((column + row * probe.width) * 4)];
            pixel[0] = 209;
            pixel[1] = 26;
            pixel[2] = 31;
            pixel[3] = 255;
        }
    TrackedSkeletalPoints skeleton;
    // Only the left arm is set, with full confidence, and only bone 0 is read back.
    skeleton.SetPoint(BodyPointType::LeftHand, glm::vec3(probe.hand, 1.0f));
    skeleton.SetPoint(BodyPointType::LeftElbow, glm::vec3(probe.elbow, 1.0f));
    const SkeletonArray skeletons{skeleton};
    ColorBandFinder finder;
    std::vector<ColorBandMatches> matches;
    finder.FindColorBandMapping(&skeletons, pixels, probe.width, height, {}, matches);
    return matches[0].GetColorIndexForBone(0);
}

TEST(ColorBandFinder, PixelPositionsRoundHalvesToEven) {
    // x 2.5 px -> column 2 (window 0..4); std::round would give 3 (window 1..5).
    EXPECT_EQ(ProbeLeftHand({8, {0}, {2.5f / 8.0f, 0.5f}, {2.5f / 8.0f, 0.5f}}), 0);
    // x 3.5 px -> column 4 (window 2..6); truncation would give 3 (window 1..5).
    EXPECT_EQ(ProbeLeftHand({8, {6}, {3.5f / 8.0f, 0.5f}, {3.5f / 8.0f, 0.5f}}), 0);
    // Column 5 lies outside window 0..4 but inside 1..5, so rounding 2.5 up to 3 would find red
    // here.
    EXPECT_EQ(ProbeLeftHand({8, {5}, {2.5f / 8.0f, 0.5f}, {2.5f / 8.0f, 0.5f}}), -1);
}

// Steps of 0.01 from t = 0 give 31 positions up to 0.3. The summed float ends slightly below 0.3,
// yet still rounds to column 300. The window there is 298..302, whereas the one at 290 ends at
// 292, so only the last position can reach the red columns.
TEST(ColorBandFinder, WalkTakes31PositionsInFloatSteps) {
    // From x 0 to x 1 on a 1000 px row: the 31st position (t = 0.29999998) is column 300; the 30th is 290.
    EXPECT_EQ(ProbeLeftHand({1000, {300, 301, 302}, {0.0f, 0.5f}, {1.0f, 0.5f}}), 0);
    EXPECT_EQ(ProbeLeftHand({1000, {303, 304}, {0.0f, 0.5f}, {1.0f, 0.5f}}), -1) << "no position past 0.3";
}

TEST(ColorBandFinder, LimbEndOnTheImageEdgeClampsItsWindow) {
    // x = 1.0 on 8 columns gives 8, one past the last column, yet the point counts as inside the
    // image. The window is cut to existing pixels and still contains column 7.
    EXPECT_EQ(ProbeLeftHand({8, {7}, {1.0f, 0.5f}, {1.0f, 0.5f}}), 0);
    // The same for the rows: y = 1.0 gives row 8 of an image whose last row is 7.
    EXPECT_EQ(ProbeLeftHand({8, {0}, {0.0f, 1.0f}, {0.0f, 1.0f}}), 0);
}

TEST(ColorBandFinder, ColorAroundPointAveragesKeptPixelsOfTheClippedWindow) {
    // 3 x 1 image: black (skipped), grey, near-white.
    const std::vector<std::uint8_t> pixels{0, 0, 0, 255, 102, 102, 102, 255, 250, 250, 250, 255};
    // The window of radius 2 around column 0 is cut to columns 0..2. Black is dropped, which
    // leaves (102 + 250) / 2 = 176, or about 0.69 after division by 255.
    const auto kept = ColorBandFinder::GetColorAroundPoint(0, 0, pixels, 3, 1, 2, WhitePixels::Keep);
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->r, (102.0f + 250.0f) / 2.0f / 255.0f, 1e-6f);
    EXPECT_EQ(kept->a, 1.0f);
    const auto noWhite = ColorBandFinder::GetColorAroundPoint(2, 0, pixels, 3, 1, 2, WhitePixels::Ignore);
    ASSERT_TRUE(noWhite);
    // Without the near-white pixel only the grey one remains: 102 / 255 = 0.4.
    EXPECT_NEAR(noWhite->g, 0.4f, 1e-6f);
    // The only pixel is black, so nothing is left to average and the result is empty instead of a
    // division by zero.
    EXPECT_FALSE(ColorBandFinder::GetColorAroundPoint(0, 0, pixels, 1, 1, 0, WhitePixels::Keep));
    EXPECT_FALSE(ColorBandFinder::GetColorAroundPoint(40, 0, pixels, 3, 1, 2, WhitePixels::Keep)) << "window off the image";
}

TEST(ColorBandFinder, CompareColorLabIsStrict) {
    float distance = 0.0f;
    // The squared distance is 9 + 16 = 25, and a limit of 25 is not passed because equality fails.
    // The distance is written even when the comparison returns false.
    EXPECT_FALSE(ColorBandFinder::CompareColorLab({0, 0, 0}, {3, 4, 0}, distance, 25.0f));
    EXPECT_EQ(distance, 25.0f);
    EXPECT_TRUE(ColorBandFinder::CompareColorLab({0, 0, 0}, {3, 4, 0}, distance, 25.5f));
}

// Score tables lie flat, four per skeleton, so limb 2 of skeleton 1 is at 1 * 4 + 2 = 6.
std::vector<ColorBandFinder::LimbScores> Tables(int skeletons) {
    return std::vector<ColorBandFinder::LimbScores>(static_cast<std::size_t>(skeletons * 4));
}

TEST(MatchColorsToLimbs, GreedyAssignmentUsesEachColourOnceAndBreaksTiesByStoreOrder) {
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, int, float>> stored;  // skeleton, limb, colour, score
        std::vector<std::array<int, 4>> expected;
    };
    // In the first case skeleton 1 takes colour 0 with 2.0, and skeleton 0 falls back to colour 2
    // although it scored only 9.0. Ties within a limb follow the order of storing, so colour 2
    // beats colour 1. Ties between skeletons follow the table order, even if the later skeleton
    // was stored first. In the last case the better score 1.0 replaces 4.0; otherwise limb 1 would
    // win with 2.0.
    const std::vector<Case> cases{
        {"smallest score wins, loser takes its next colour",
         {{0, 1, 0, 5.0f}, {0, 1, 2, 9.0f}, {1, 1, 0, 2.0f}},
         {{-1, 2, -1, -1}, {-1, 0, -1, -1}}},
        {"loser without another colour gets none", {{0, 1, 0, 5.0f}, {1, 1, 0, 2.0f}}, {{-1, -1, -1, -1}, {-1, 0, -1, -1}}},
        {"equal scores: first stored colour of the limb", {{0, 0, 2, 1.0f}, {0, 0, 1, 1.0f}}, {{2, -1, -1, -1}}},
        {"equal scores across skeletons: the earlier skeleton", {{1, 0, 3, 1.0f}, {0, 2, 3, 1.0f}},
         {{-1, -1, 3, -1}, {-1, -1, -1, -1}}},
        {"a stored colour keeps its best score", {{0, 0, 1, 4.0f}, {0, 0, 1, 1.0f}, {0, 1, 1, 2.0f}},
         {{1, -1, -1, -1}}},
    };
    for (const auto& [name, stored, expected] : cases) {
        auto tables = Tables(static_cast<int>(expected.size()));
        for (const auto& [skeleton, limb, colour, score] : stored)
            tables[static_cast<std::size_t>(skeleton * 4 + limb)].Store(colour, score);
        std::vector<ColorBandMatches> matches;
        // One result per skeleton is prepared before the call, with its position as body id; the
        // size of expected sets the number of skeletons.
        for (std::size_t index = 0; index < expected.size(); ++index) matches.emplace_back(static_cast<int>(index));
        ColorBandFinder finder;
        finder.MatchColorsToLimbs(static_cast<int>(expected.size()), tables, {}, matches);
        for (std::size_t index = 0; index < expected.size(); ++index) EXPECT_EQ(matches[index].Colors(), expected[index]) << name;
    }
}

TEST(ColorBandMatches, SettersCheckRangesAndQueriesReadPerLimb) {
    ColorBandMatches match(3);
    EXPECT_EQ(match.BodyId(), 3);
    EXPECT_EQ(match.GetScoreForBone(0), ColorBandMatches::NoScore);
    Engine::LogCapture log;
    // Bones run from 0 to 3 and colours from 0 to 7, so 4 and 8 are the first invalid values. A
    // rejected call logs an error and leaves the match unchanged.
    match.SetColorForBone(4, 1, 1.0f);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Attempting to set color at Out of Range bone index: [4]"));
    match.SetColorForBone(0, 8, 1.0f);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Attempting to set Color Index to Out of Range value: [8]"));
    EXPECT_FALSE(match.HasColorForAnyBone());

    match.SetColorForBone(2, 6, 0.5f);
    EXPECT_TRUE(match.HasColorForAnyBone());
    EXPECT_FALSE(match.HasColorForAllBones());
    EXPECT_EQ(match.GetBoneUsingColorIndex(6), 2);
    EXPECT_EQ(match.GetBoneUsingColorIndex(5), -1);
    // Colour indexes are combined ones, hands before feet, so 6 is foot colour 6 - 4 = 2.
    EXPECT_EQ(match.GetColorForBone(2), BandColors::Instance().Feet()[2]);
    match.Clear();
    EXPECT_EQ(match.GetColorIndexForBone(2), -1);
    // Clear resets the colours but keeps the scores, so a score alone does not show that a bone
    // has a colour.
    EXPECT_EQ(match.GetScoreForBone(2), 0.5f);
}

TEST(ColorBandMatches, SimilarityCountsEntriesMatchingAtTheirFirstPosition) {
    ColorBandMatches mine;
    ColorBandMatches other;
    for (int bone = 0; bone < 4; ++bone) mine.SetColorForBone(bone, bone, 1.0f);
    other.SetColorForBone(0, 0, 1.0f);
    other.SetColorForBone(1, 1, 1.0f);
    other.SetColorForBone(2, 3, 1.0f);
    // The colours are {0, 1, 2, 3} against {0, 1, 3, -1}. Colours 0 and 1 sit at equal positions
    // and count; colour 3 is in both, but at bone 3 in one and bone 2 in the other, so it does
    // not.
    EXPECT_EQ(mine.GetSimilarityScore(other), 2);
    EXPECT_EQ(mine.GetSimilarityScore(mine), 4);
    // Repeated -1 entries all look at the first -1 position.
    EXPECT_EQ(ColorBandMatches().GetSimilarityScore(ColorBandMatches()), 4);
}

}  // namespace
