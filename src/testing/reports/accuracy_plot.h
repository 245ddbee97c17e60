// The accuracy plot of one tracking run as a PNG: per frame, the tracked fraction of each array
// position and, with ground truth, each drawn person's PCK@0.2 and band accuracy, on a 0 to 100 % axis
// with a legend. Drawn by the engine's off-screen display (no plotting library); main thread.
#pragma once

#include <filesystem>
#include <string>

#include "testing/reports/tracking_accuracy.h"

namespace Kinetra::Testing::SkeletalTracking {

// Throws std::runtime_error naming the file when the picture cannot be drawn or written.
void SaveAccuracyPlot(const TrackingAccuracy& accuracy, const std::string& title, const std::filesystem::path& file);

}  // namespace Kinetra::Testing::SkeletalTracking
