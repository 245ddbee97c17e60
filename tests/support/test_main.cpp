// Shared test entry point: quiet log on stderr (errors only) so test output stays readable, and a
// persistent-data folder of the test process's own, so no test reads or writes the user's profiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/log.h"
#include "engine/paths.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
    std::filesystem::path dataFolder;
    if (!std::getenv("KINETRA_DATA_DIR")) {
        dataFolder = std::filesystem::temp_directory_path() / ("kinetra-test-data-" + std::to_string(::getpid()));
        Engine::Paths::SetPersistentDataPath(dataFolder);
    }
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    if (!dataFolder.empty()) std::filesystem::remove_all(dataFolder, ignored);
    return result;
}
