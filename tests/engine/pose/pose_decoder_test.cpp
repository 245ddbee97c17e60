// The decoder on hand-made head outputs of an 8 x 8 grid (a 32 x 32 input), with values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/pose/pose_decoder.h"

namespace Engine::Pose {
namespace {

constexpr int Grid = 8;
constexpr float DistanceDivisor = Grid * 0.300048828125f;

float Sigmoid(const float value) { return 1.0f / (1.0f + std::exp(-value)); }

struct SyntheticHeads {
    std::vector<float> centre = std::vector<float>(Grid * Grid, -20.0f);
    std::vector<float> boxScale = std::vector<float>(Grid * Grid * 2, 0.0f);
    std::vector<float> boxOffset = std::vector<float>(Grid * Grid * 2, 0.0f);
    std::vector<float> heatmap = std::vector<float>(Grid * Grid * ModelKeypointCount, 0.0f);
    std::vector<float> regression = std::vector<float>(Grid * Grid * ModelKeypointCount * 2, 0.0f);
    std::vector<float> offset = std::vector<float>(Grid * Grid * ModelKeypointCount * 2, 0.0f);

    static std::size_t Cell(const int y, const int x) { return static_cast<std::size_t>(y * Grid + x); }
    void Person(const int y, const int x, const float centreLogit, const float boxHeight, const float boxWidth) {
        centre[Cell(y, x)] = centreLogit;
        boxScale[Cell(y, x) * 2] = boxHeight;
        boxScale[Cell(y, x) * 2 + 1] = boxWidth;
    }
    void Regress(const int y, const int x, const int keypoint, const float deltaY, const float deltaX) {
        regression[(Cell(y, x) * ModelKeypointCount + static_cast<std::size_t>(keypoint)) * 2] = deltaY;
        regression[(Cell(y, x) * ModelKeypointCount + static_cast<std::size_t>(keypoint)) * 2 + 1] = deltaX;
    }
    float& Heat(const int y, const int x, const int keypoint) {
        return heatmap[Cell(y, x) * ModelKeypointCount + static_cast<std::size_t>(keypoint)];
    }
    PoseHeads Heads() const {
        return {Grid, Grid, centre.data(), boxScale.data(), boxOffset.data(), heatmap.data(), regression.data(), offset.data()};
    }
};

// Three people: R at (3, 3) with the highest centre score; Q at (0, 7) and P at (7, 0), corner peaks with equal
// centre scores; every other cell is a flat background whose cells are peaks of a near-zero score.
class PoseDecoderTest : public testing::Test {
protected:
    void SetUp() override {
        heads.Person(3, 3, 3.0f, 4.0f, 4.0f);    // box rows and columns [1, 5)
        heads.Person(0, 7, 1.0f, 0.0f, 0.0f);    // empty box
        heads.Person(7, 0, 1.0f, 16.0f, 2.0f);   // box clipped to rows [0, 8), columns [0, 1)
        // Keypoints 5 and up stay below the threshold everywhere.
        for (int cell = 0; cell < Grid * Grid; ++cell)
            for (int keypoint = 5; keypoint < ModelKeypointCount; ++keypoint) heads.Heat(cell / Grid, cell % Grid, keypoint) = -5.0f;
        // R: keypoint 0 regressed to (4, 4), with an offset there; keypoint 1 regressed outside the box to (0, 3);
        // keypoint 2 has a strong heat one cell from its regressed position.
        heads.Regress(3, 3, 0, 1.0f, 1.0f);
        heads.offset[(SyntheticHeads::Cell(4, 4) * ModelKeypointCount) * 2] = 0.25f;
        heads.offset[(SyntheticHeads::Cell(4, 4) * ModelKeypointCount) * 2 + 1] = -0.5f;
        heads.Regress(3, 3, 1, -3.0f, 0.0f);
        heads.Heat(2, 3, 2) = 3.0f;
        // P: keypoint 0 regressed to the corner (0, 0), where its heat is strong.
        heads.Regress(7, 0, 0, -7.0f, 0.0f);
        heads.Heat(0, 0, 0) = 3.0f;
        decoder.Decode(heads.Heads(), rows);
    }

    static void ExpectBox(const DecodedRow& row, const float top, const float left, const float bottom, const float right) {
        EXPECT_FLOAT_EQ(row[51], top);
        EXPECT_FLOAT_EQ(row[52], left);
        EXPECT_FLOAT_EQ(row[53], bottom);
        EXPECT_FLOAT_EQ(row[54], right);
    }
    static void ExpectKeypoint(const DecodedRow& row, const int keypoint, const float y, const float x, const float score) {
        EXPECT_FLOAT_EQ(row[static_cast<std::size_t>(keypoint * 3)], y) << "keypoint " << keypoint;
        EXPECT_FLOAT_EQ(row[static_cast<std::size_t>(keypoint * 3 + 1)], x) << "keypoint " << keypoint;
        EXPECT_NEAR(row[static_cast<std::size_t>(keypoint * 3 + 2)], score, 1e-6) << "keypoint " << keypoint;
    }

    SyntheticHeads heads;
    PoseDecoder decoder{Grid, Grid, DecoderConstants{}};
    std::array<DecodedRow, DecodedPeopleCount> rows{};
};

TEST_F(PoseDecoderTest, TakesPeaksInCentreOrderWithTiesToTheLowerCellIncludingGridEdges) {
    ExpectBox(rows[0], 1 / 8.0f, 1 / 8.0f, 5 / 8.0f, 5 / 8.0f);  // R
    ExpectBox(rows[1], 0, 7 / 8.0f, 0, 7 / 8.0f);                // Q, cell 7
    ExpectBox(rows[2], 0, 0, 1, 1 / 8.0f);                       // P, cell 56
    // The background fills the rest from the lowest cells.
    ExpectBox(rows[3], 0, 0, 0, 0);
    ExpectBox(rows[4], 0, 1 / 8.0f, 0, 1 / 8.0f);
    ExpectBox(rows[5], 0, 2 / 8.0f, 0, 2 / 8.0f);
}

TEST_F(PoseDecoderTest, WeightsKeypointsByDistanceToTheRegressedPositionInsideTheBox) {
    const float nearWeight = std::exp(-1.0f / DistanceDivisor);
    ExpectKeypoint(rows[0], 0, 4.25f / 8, 3.5f / 8, 0.5f);                    // at the regressed cell, plus its offset
    ExpectKeypoint(rows[0], 1, 1.0f / 8, 3.0f / 8, 0.5f * nearWeight);         // nearest cell inside the box
    ExpectKeypoint(rows[0], 2, 2.0f / 8, 3.0f / 8, Sigmoid(3) * nearWeight);  // strong heat beats distance 0
    ExpectKeypoint(rows[0], 3, 3.0f / 8, 3.0f / 8, 0.5f);
}

TEST_F(PoseDecoderTest, EmptyBoxFallsToCellZeroScoredByTheBestPersonThere) {
    // Q's box holds no cell: every keypoint goes to cell 0, scored by P, whose keypoint 0 is there.
    ExpectKeypoint(rows[1], 0, 0, 0, Sigmoid(3));
    ExpectKeypoint(rows[1], 1, 0, 0, 0.5f * std::exp(-49.0f / DistanceDivisor));
    ExpectKeypoint(rows[2], 0, 0, 0, Sigmoid(3));
}

TEST_F(PoseDecoderTest, InstanceScoreAveragesOnlyKeypointsAboveTheThresholdAndRowsStayInCentreOrder) {
    const float nearWeight = std::exp(-1.0f / DistanceDivisor);
    const float scoreR = Sigmoid(3) * (0.5f + 0.5f * nearWeight + Sigmoid(3) * nearWeight + 0.5f + 0.5f) / 5;
    const float scoreQ = Sigmoid(1) * Sigmoid(3);  // only keypoint 0 counts
    const float scoreP = Sigmoid(1) * (Sigmoid(3) + 4 * 0.5f) / 5;
    EXPECT_NEAR(rows[0][55], scoreR, 1e-6);
    EXPECT_NEAR(rows[1][55], scoreQ, 1e-6);
    EXPECT_NEAR(rows[2][55], scoreP, 1e-6);
    EXPECT_GT(rows[1][55], rows[0][55]);  // not sorted by instance score
    EXPECT_LT(rows[3][55], 1e-8);
}

}  // namespace
}  // namespace Engine::Pose
