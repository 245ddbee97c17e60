// Shared test entry point: quiet log on stderr (errors only) so test output stays readable.
#include <gtest/gtest.h>

#include "engine/log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
    return RUN_ALL_TESTS();
}
