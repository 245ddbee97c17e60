// Test helper: both stores started on a fresh data folder, and small file helpers.
#pragma once

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/file_writer.h"
#include "engine/paths.h"
#include "services/analytics/analytics.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "support/recording_analytics_sink.h"
#include "support/temporary_folder.h"

namespace KinetraTesting {

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened gives an empty
// string and no error, so a test that cares has to check existence separately.
inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the content can be
    // read back as soon as the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Names of the files directly in a folder.
inline std::set<std::string> FileNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    // The error code keeps iteration from throwing: a missing folder gives an empty set.
    // Subfolders and dot files are listed too, which is how leftover temporaries show up.
    std::error_code code;
    for (std::filesystem::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code))
        names.insert(entry->path().filename().string());
    return names;
}

enum class FailingCall { Open, Write, Sync, Rename };

// Makes one system call of the atomic writer fail with `error` while it lives; an open fails only for
// paths that contain `pathPart`.
class InjectedWriteFailure {
public:
    // The replacement calls capture nothing and read their settings from static members, so only
    // one instance may live at a time. A second would overwrite the first one's settings, and
    // whichever died first would bring back the real calls for both.
    InjectedWriteFailure(FailingCall call, int error, std::string pathPart = "") {
        failing = call;
        failure = error;
        failingPath = std::move(pathPart);
        auto& calls = Engine::FileWriterCallsForTesting();
        calls.open = [](const char* path, int flags, mode_t mode) {
            // Matches anywhere in the path, so "Icon.png" also catches a temporary such as
            // ".Icon.png.tmp-1".
            if (failing == FailingCall::Open && std::string(path).find(failingPath) != std::string::npos) return Fail();
            return ::open(path, flags, mode);
        };
        calls.write = [](int file, const void* bytes, size_t count) -> ssize_t {
            return failing == FailingCall::Write ? Fail() : ::write(file, bytes, count);
        };
        calls.fsync = [](int file) { return failing == FailingCall::Sync ? Fail() : ::fsync(file); };
        calls.rename = [](const char* from, const char* to) { return failing == FailingCall::Rename ? Fail() : ::rename(from, to); };
    }
    ~InjectedWriteFailure() { Engine::RestoreFileWriterCalls(); }
    // A copy's destructor would restore the real calls while the original was still meant to be
    // failing them.
    InjectedWriteFailure(const InjectedWriteFailure&) = delete;
    InjectedWriteFailure& operator=(const InjectedWriteFailure&) = delete;

private:
    // Fails the way a system call does, with errno set and -1 returned, so the writer takes its
    // normal error path and reports the chosen cause.
    static int Fail() {
        errno = failure;
        return -1;
    }
    static inline FailingCall failing = FailingCall::Open;
    static inline int failure = 0;
    static inline std::string failingPath;
};

class StoreTest : public ::testing::Test {
protected:
    // The path has to be set before Restart(), because both stores load from it.
    void SetUp() override {
        Engine::RestoreFileWriterCalls();
        Engine::Paths::SetPersistentDataPath(data.Path());
        Restart();
    }
    // The stores are static and would carry their entries into the next test. The session is reset
    // only if still running, since RecordedEventNames() may have ended it already.
    void TearDown() override {
        Engine::RestoreFileWriterCalls();
        Kinetra::Core::Profiles::ProfileManager::ClearProfiles();
        Kinetra::Core::Profiles::ProfileManager::ClearSelectedProfiles();
        Kinetra::Core::HighScores::HighScoreManager::ClearAllHighScores();
        if (Kinetra::Analytics::Analytics::IsSessionRunning()) Kinetra::Analytics::Analytics::ResetSessionForTesting();
    }
    // What the next start of the game does.
    static void Restart() {
        // Initialize() reads the disk again, so anything that existed only in memory is lost;
        // tests use this to prove what was really saved.
        Kinetra::Core::Profiles::ProfileManager::Initialize();
        Kinetra::Core::HighScores::HighScoreManager::Initialize();
    }
    // Starts an analytics session whose events land in `events`.
    void RecordAnalytics() {
        Kinetra::Analytics::Analytics::ResetSessionForTesting();
        std::vector<std::unique_ptr<Kinetra::Analytics::IAnalyticsSink>> sinks;
        // The session owns the sink, while the fixture shares its record, so the events stay
        // readable after the session has ended.
        sinks.push_back(std::make_unique<RecordingAnalyticsSink>(recorded));
        Kinetra::Analytics::Analytics::StartSession(std::move(sinks));
    }
    // Ends the session and returns the names of the events it delivered.
    std::vector<std::string> RecordedEventNames() {
        // Ends before the lock is taken, so events handed over during shutdown are included and no
        // delivery has to wait for a mutex held here.
        Kinetra::Analytics::Analytics::EndSession();
        std::vector<std::string> names;
        const std::lock_guard lock(recorded->mutex);
        for (const auto& event : recorded->events) names.push_back(event.name);
        return names;
    }
    std::filesystem::path ProfilesFolder() const { return data.Path() / "Profiles"; }
    std::filesystem::path TablesFolder() const { return data.Path() / "Highscores"; }

    // The framework builds a new fixture for each test, so every test gets its own folder, which
    // outlives TearDown().
    TemporaryFolder data{"store"};
    std::shared_ptr<RecordingAnalyticsSink::Shared> recorded = std::make_shared<RecordingAnalyticsSink::Shared>();
};

}  // namespace KinetraTesting
