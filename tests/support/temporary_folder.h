// A fresh folder under the system temporary folder for one test, removed with the object.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace KinetraTesting {

class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& purpose = "test") {
        static std::atomic<int> counter{0};
        // The process id keeps test processes running side by side apart, the counter the folders
        // within one process: in process 42 the first is kinetra-test-42-0.
        path_ = std::filesystem::temp_directory_path() /
                ("kinetra-" + purpose + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids get reused, so an aborted run may have left a folder of this name with files
        // in it.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        // With an error code a failed removal does not throw, which in a destructor would end the
        // program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace KinetraTesting
