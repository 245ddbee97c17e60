// The post-processing of the multi-person pose graph, op for op in the same float32 order where it matters.
#include "engine/pose/pose_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::Pose {
namespace {

// Squashes a raw head value into 0..1, with 0 mapping to 0.5. For a very negative input the
// exponential overflows to infinity and the result is 0, not NaN.
float Sigmoid(const float value) { return 1.0f / (1.0f + std::exp(-value)); }

// Edges in grid cells, clamped to the grid when filled. Top and left are inclusive, bottom and
// right exclusive, so a box with equal edges contains no cell.
struct Box {
    float top = 0;
    float left = 0;
    float bottom = 0;
    float right = 0;
};

}  // namespace

// The buffers are sized once for this grid; a 64 x 64 grid gives 4096 centre scores and 4096 * 17
// = 69632 heatmap values. Decode takes its loop bounds and strides from here and not from the
// sizes in PoseHeads, so the heads must have the same grid.
PoseDecoder::PoseDecoder(const int height, const int width, const DecoderConstants decoderConstants)
    : gridHeight(height),
      gridWidth(width),
      constants(decoderConstants),
      centreScores(static_cast<std::size_t>(height * width)),
      peakScores(static_cast<std::size_t>(height * width)),
      heatmap(static_cast<std::size_t>(height * width * ModelKeypointCount)) {}

// Works in the object's own score buffers, so two calls on one object must not overlap. All six
// rows are written, even when fewer centres are found.
void PoseDecoder::Decode(const PoseHeads& heads, std::array<DecodedRow, DecodedPeopleCount>& rows) {
    const int cells = gridHeight * gridWidth;
    for (int cell = 0; cell < cells; ++cell) centreScores[static_cast<std::size_t>(cell)] = Sigmoid(heads.centre[cell]);
    for (int index = 0; index < cells * ModelKeypointCount; ++index)
        heatmap[static_cast<std::size_t>(index)] = Sigmoid(heads.keypointHeatmap[index]);

    // Peaks: a 5x5 "SAME" max-pool (padding ignored) equal to the score within the tolerance.
    for (int y = 0; y < gridHeight; ++y)
        for (int x = 0; x < gridWidth; ++x) {
            // Clipping the window at the border stands in for ignored padding: cell (0, 0) looks
            // at rows 0..2 and columns 0..2 only.
            float maximum = -std::numeric_limits<float>::infinity();
            for (int windowY = std::max(y - 2, 0); windowY <= std::min(y + 2, gridHeight - 1); ++windowY)
                for (int windowX = std::max(x - 2, 0); windowX <= std::min(x + 2, gridWidth - 1); ++windowX)
                    maximum = std::max(maximum, centreScores[static_cast<std::size_t>(windowY * gridWidth + windowX)]);
            const float score = centreScores[static_cast<std::size_t>(y * gridWidth + x)];
            // The window includes the cell itself, so the maximum is at least the score and the
            // difference is near 0 just for a peak. Neighbours with equal scores all stay peaks.
            // Other cells drop to 0 but are still ranked below.
            peakScores[static_cast<std::size_t>(y * gridWidth + x)] =
                std::abs(score - maximum) < constants.peakTolerance ? score : 0.0f;
        }

    // Top six peaks, higher score first, equal scores by lower cell index.
    std::array<int, DecodedPeopleCount> chosenCells{};
    std::array<float, DecodedPeopleCount> chosenScores{};
    // An insertion sort into six slots. The first six cells enter whatever their score, so with
    // fewer than six peaks the spare slots hold the lowest-numbered cells of score 0.
    int chosenCount = 0;
    for (int cell = 0; cell < cells; ++cell) {
        const float score = peakScores[static_cast<std::size_t>(cell)];
        // Once the slots are full, a score must beat the sixth to enter; a tie keeps the earlier
        // cell.
        if (chosenCount == DecodedPeopleCount && !(score > chosenScores[DecodedPeopleCount - 1])) continue;
        // When full, this starts at the last slot, so the shift below overwrites the sixth entry
        // and stays inside the array.
        int position = std::min(chosenCount, DecodedPeopleCount - 1);
        while (position > 0 && score > chosenScores[static_cast<std::size_t>(position - 1)]) {
            chosenScores[static_cast<std::size_t>(position)] = chosenScores[static_cast<std::size_t>(position - 1)];
            chosenCells[static_cast<std::size_t>(position)] = chosenCells[static_cast<std::size_t>(position - 1)];
            --position;
        }
        chosenScores[static_cast<std::size_t>(position)] = score;
        chosenCells[static_cast<std::size_t>(position)] = cell;
        chosenCount = std::min(chosenCount + 1, DecodedPeopleCount);
    }

    const float gridHeightFloat = static_cast<float>(gridHeight);
    const float gridWidthFloat = static_cast<float>(gridWidth);
    // For a 64 x 64 grid with the default scale this is 64 * 0.300048828125 = 19.203125.
    const float distanceDivisor = static_cast<float>(std::min(gridHeight, gridWidth)) * constants.distanceScale;
    const float inputHeight = static_cast<float>(gridHeight * 4);
    const float inputWidth = static_cast<float>(gridWidth * 4);
    // The grid is a quarter of the input size, so this turns grid units into a fraction of the
    // image: with 64 rows it is 4 / 256, and row 32 becomes 0.5.
    const float rowScale = 4.0f / inputHeight;
    const float columnScale = 4.0f / inputWidth;

    // Per person: the box from the centre cell, and the keypoints regressed from it (grid units).
    std::array<Box, DecodedPeopleCount> boxes{};
    std::array<std::array<float, ModelKeypointCount * 2>, DecodedPeopleCount> regressed{};
    for (int person = 0; person < DecodedPeopleCount; ++person) {
        const int cell = chosenCells[static_cast<std::size_t>(person)];
        const float cellY = static_cast<float>(cell / gridWidth);
        const float cellX = static_cast<float>(cell % gridWidth);
        // A negative predicted size counts as 0, which keeps the bottom edge from landing above
        // the top one.
        const float scaleHeight = std::max(heads.boxScale[cell * 2], 0.0f);
        const float scaleWidth = std::max(heads.boxScale[cell * 2 + 1], 0.0f);
        const float offsetY = heads.boxOffset[cell * 2];
        const float offsetX = heads.boxOffset[cell * 2 + 1];
        auto& box = boxes[static_cast<std::size_t>(person)];
        // Example: cell row 10, offset 0.5 and height 8 give a top of 6.5 and a bottom of 14.5.
        // The clamp lets the bottom equal the grid height, which is fine for an exclusive edge.
        box.top = std::max(std::min((cellY + offsetY) - scaleHeight * 0.5f, gridHeightFloat), 0.0f);
        box.left = std::max(std::min((cellX + offsetX) - scaleWidth * 0.5f, gridWidthFloat), 0.0f);
        box.bottom = std::max(std::min(cellY + offsetY + scaleHeight * 0.5f, gridHeightFloat), 0.0f);
        box.right = std::max(std::min(cellX + offsetX + scaleWidth * 0.5f, gridWidthFloat), 0.0f);
        for (int keypoint = 0; keypoint < ModelKeypointCount; ++keypoint) {
            // The head holds 34 values per cell, (y, x) for each keypoint, relative to the centre
            // cell. The result is not clamped, as it only serves as a distance reference and not
            // as an index.
            regressed[static_cast<std::size_t>(person)][static_cast<std::size_t>(keypoint * 2)] =
                cellY + heads.keypointRegression[cell * ModelKeypointCount * 2 + keypoint * 2];
            regressed[static_cast<std::size_t>(person)][static_cast<std::size_t>(keypoint * 2 + 1)] =
                cellX + heads.keypointRegression[cell * ModelKeypointCount * 2 + keypoint * 2 + 1];
        }
    }

    // Heatmap weighted by closeness to the regressed position, zero outside the person's box.
    auto weighted = [&](const int person, const int keypoint, const int y, const int x) -> float {
        const auto& box = boxes[static_cast<std::size_t>(person)];
        const float cellY = static_cast<float>(y);
        const float cellX = static_cast<float>(x);
        // The same half-open test as the integer ranges below; the two must agree, or the arg-max
        // would skip cells that have a weight.
        if (!(cellY >= box.top && cellX >= box.left && cellY < box.bottom && cellX < box.right)) return 0.0f;
        const float deltaY = cellY - regressed[static_cast<std::size_t>(person)][static_cast<std::size_t>(keypoint * 2)];
        const float deltaX = cellX - regressed[static_cast<std::size_t>(person)][static_cast<std::size_t>(keypoint * 2 + 1)];
        const float distance = deltaY * deltaY + deltaX * deltaX;
        // The weight uses the squared distance: 1 at the regressed position, and for a cell 3 rows
        // and 4 columns away exp(-25 / 19.203125), about 0.27.
        return heatmap[static_cast<std::size_t>((y * gridWidth + x) * ModelKeypointCount + keypoint)] *
               std::exp((-1.0f * distance) / distanceDivisor);
    };

    for (int person = 0; person < DecodedPeopleCount; ++person) {
        auto& row = rows[static_cast<std::size_t>(person)];
        const auto& box = boxes[static_cast<std::size_t>(person)];
        const float centreScore = chosenScores[static_cast<std::size_t>(person)];
        float aboveThreshold = 0.0f;
        float weightedSum = 0.0f;
        // Cells inside the box as integer ranges; outside, every weighted value is 0.
        const int firstY = static_cast<int>(std::ceil(box.top));
        // Rounding both edges up matches the half-open box: 6.5..14.5 visits rows 7 to 14. The
        // clamped edges also keep the loops inside the grid.
        const int endY = static_cast<int>(std::ceil(box.bottom));
        const int firstX = static_cast<int>(std::ceil(box.left));
        const int endX = static_cast<int>(std::ceil(box.right));
        for (int keypoint = 0; keypoint < ModelKeypointCount; ++keypoint) {
            // Arg-max over all cells in raster order; the first maximum wins, cell 0 when all are 0.
            int bestCell = 0;
            // Starting at 0 with a strict comparison leaves cell 0 chosen for an empty box.
            float bestValue = 0.0f;
            for (int y = firstY; y < endY; ++y)
                for (int x = firstX; x < endX; ++x) {
                    const float value = weighted(person, keypoint, y, x);
                    if (value > bestValue) {
                        bestValue = value;
                        bestCell = y * gridWidth + x;
                    }
                }
            const int bestY = bestCell / gridWidth;
            const int bestX = bestCell % gridWidth;
            // The keypoint's score is the largest weighted value of any of the six people at that cell.
            float score = weighted(0, keypoint, bestY, bestX);
            // Another person whose regressed keypoint lies closer to this cell can raise the score
            // above this person's own weighted value.
            for (int other = 1; other < DecodedPeopleCount; ++other) score = std::max(score, weighted(other, keypoint, bestY, bestX));
            const float* offset = heads.keypointOffset + (bestCell * ModelKeypointCount + keypoint) * 2;
            // The offset refines the position below one cell. Unlike the box edges, keypoints are
            // not clamped, so they can fall outside 0..1.
            row[static_cast<std::size_t>(keypoint * 3)] = (static_cast<float>(bestY) + offset[0]) * rowScale;
            row[static_cast<std::size_t>(keypoint * 3 + 1)] = (static_cast<float>(bestX) + offset[1]) * columnScale;
            row[static_cast<std::size_t>(keypoint * 3 + 2)] = score;
            const bool counted = score > constants.keypointThreshold;
            aboveThreshold += counted ? 1.0f : 0.0f;
            weightedSum += centreScore * (counted ? score : 0.0f);
        }
        // Grid units to a fraction of the input: 32 on a 64-cell side gives 128 / 256 = 0.5.
        auto normalise = [](const float value, const float size) { return std::max(std::min((value * 4.0f) / size, 1.0f), 0.0f); };
        row[ModelKeypointCount * 3] = normalise(box.top, inputHeight);
        row[ModelKeypointCount * 3 + 1] = normalise(box.left, inputWidth);
        row[ModelKeypointCount * 3 + 2] = normalise(box.bottom, inputHeight);
        row[ModelKeypointCount * 3 + 3] = normalise(box.right, inputWidth);
        // The mean of centre score times keypoint score over the counted keypoints. A centre of
        // 0.8 with counted scores 0.9 and 0.5 gives (0.72 + 0.40) / 2 = 0.56. The floor of 1
        // avoids dividing by zero when none count, and a slot filled by a non-peak cell scores 0.
        row[ModelKeypointCount * 3 + 4] = (1.0f / std::max(aboveThreshold, 1.0f)) * weightedSum;
    }
}

}  // namespace Engine::Pose
