// The debug time scaler: what it sets and what it logs.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/world.h"
#include "toolkit/sequencing/time_scaler.h"

using namespace Orvo::CommonToolkit::Sequencing;

namespace {

// The steps share one scaler and build on each other, so their order matters: a repeated ScaleTime
// is silent only because the step before it already set 10.
TEST(TimeScalerTest, SetsTheEngineTimeScaleAndLogsOnlyRealChanges) {
    struct Step {
        void (TimeScaler::*call)();
        float expectedScale;
        const char* expectedLine;  // empty: no line
    };
    const Step steps[] = {
        {&TimeScaler::ResetTimeScale, 1.0f, ""},
        {&TimeScaler::ScaleTime, 10.0f, "Setting Time Scale: 10"},
        {&TimeScaler::ScaleTime, 10.0f, ""},
        {&TimeScaler::ToggleTimeScale, 1.0f, "Resetting Time Scale: 1"},
        {&TimeScaler::ToggleTimeScale, 10.0f, "Setting Time Scale: 10"},
    };
    Engine::World world;
    auto& scaler = world.CreateNode("Scaler").AddComponent<TimeScaler>();
    // Moves the engine's scale away from 1 first. The opening reset must bring it back to 1 yet
    // log nothing, so setting the scale and logging a line are separate matters.
    world.SetTimeScale(3.0f);
    for (const Step& step : steps) {
        // A new capture for each step keeps lines from earlier steps out of the comparison.
        Engine::LogCapture log;
        (scaler.*step.call)();
        EXPECT_FLOAT_EQ(world.Time().timeScale, step.expectedScale);
        const auto lines = log.Texts(Engine::LogLevel::Information);
        if (*step.expectedLine) EXPECT_EQ(lines, std::vector<std::string>{step.expectedLine});
        else EXPECT_TRUE(lines.empty()) << lines.front();
    }
    scaler.SetResetScale(0.5f);
    scaler.ResetTimeScale();
    EXPECT_FLOAT_EQ(world.Time().timeScale, 0.5f);
}

}  // namespace
