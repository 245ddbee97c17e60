// Decoding of the multi-person pose heads into the graph's [6, 56] output, replacing the graph's own
// post-processing (peak finding, top-k, gathers, keypoint weighting) with the same arithmetic in float32.
#pragma once

#include <array>
#include <vector>

namespace Engine::Pose {

inline constexpr int DecodedPeopleCount = 6;
inline constexpr int ModelKeypointCount = 17;
inline constexpr int DecodedRowLength = ModelKeypointCount * 3 + 5;  // 17 x (y, x, score), ymin, xmin, ymax, xmax, score

using DecodedRow = std::array<float, DecodedRowLength>;

// The graph's scalar constants, as stored (float16 values).
struct DecoderConstants {
    float peakTolerance = 1.0132789611816406e-06f;  // |centre - maxpool| below this is a peak
    float distanceScale = 0.300048828125f;           // times min(grid height, width): the keypoint weighting's divisor
    float keypointThreshold = 0.126953125f;          // keypoints above it count towards the instance score
};

// The six head outputs on the grid (input size / 4), NHWC, before any sigmoid.
struct PoseHeads {
    int gridHeight = 0;
    int gridWidth = 0;
    const float* centre = nullptr;          // 1 channel
    const float* boxScale = nullptr;        // 2: height, width
    const float* boxOffset = nullptr;       // 2: y, x
    const float* keypointHeatmap = nullptr; // 17
    const float* keypointRegression = nullptr;  // 34: (y, x) per keypoint
    const float* keypointOffset = nullptr;      // 34: (y, x) per keypoint
};

class PoseDecoder {
public:
    PoseDecoder(int gridHeight, int gridWidth, DecoderConstants constants);

    // Writes the six rows in centre-score order. Allocates nothing after construction.
    void Decode(const PoseHeads& heads, std::array<DecodedRow, DecodedPeopleCount>& rows);

private:
    int gridHeight = 0;
    int gridWidth = 0;
    DecoderConstants constants;
    std::vector<float> centreScores;  // sigmoid of the centre head
    std::vector<float> peakScores;    // centre scores at 5x5 maxima, else 0
    std::vector<float> heatmap;       // sigmoid of the keypoint heatmap
};

}  // namespace Engine::Pose
