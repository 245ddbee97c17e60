/*
 * Ties the harness component types to the names under which the engine's registry knows them, in
 * one call that has to run before a scene using them is loaded.
 */
#include "testing/reports/report_components.h"

#include "engine/reflection.h"
#include "testing/reports/band_matching.h"
#include "testing/reports/draw_preprocessed_pixels.h"
#include "testing/reports/game_starters.h"
#include "testing/reports/run_skeletal_testing_batch.h"

namespace Kinetra::Testing {

void RegisterReportComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    // The string is separate from the C++ type name: renaming a class leaves scenes working,
    // changing the string does not.
    registry.Register<SkeletalTracking::SkeletalTrackingMetricLogger>("SkeletalTrackingMetricLogger");
    registry.Register<SkeletalTracking::TestVideoPlayer>("TestVideoPlayer");
    registry.Register<SkeletalTracking::RunSkeletalTestingBatch>("RunSkeletalTestingBatch");
    registry.Register<BatchBandMatchingTest>("BatchBandMatchingTest");
    registry.Register<SimpleGameStarter>("SimpleGameStarter");
    registry.Register<SlightlyLessSimpleGameStarter>("SlightlyLessSimpleGameStarter");
    registry.Register<DrawPreprocessedPixels>("DrawPreprocessedPixels");
}

}  // namespace Kinetra::Testing
