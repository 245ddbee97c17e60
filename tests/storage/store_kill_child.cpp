// The kill test's child: saves three profiles and two score tables in a loop, each save a new version
// (profile initials "v<N>" with N in the picture's first red and green bytes, a table's best score N), and
// reports "ready" once loaded, then every finished save on stdout ("P<i> <N>" / "T<i> <N>") until it
// is killed.
// With --in-place every write goes straight into the target, slowly, as a torn writer would.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "engine/file_writer.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"

namespace {

using Kinetra::Core::HighScores::HighScoreManager;
using Kinetra::Core::Profiles::ProfileManager;

const char* const Songs[] = {"0b7e6a52-3c1d-4f4e-9a55-2f1f6c3d8e10", "7c4d2e1f-0a9b-4c8d-8e7f-6a5b4c3d2e1f"};

// In place: open the target itself, truncated, instead of the temporary; the rename becomes nothing.
int OpenTarget(const char* path, int flags, mode_t mode) {
    std::string target(path);
    const auto slash = target.rfind('/');
    const auto marker = target.rfind(".tmp-");
    if (marker != std::string::npos && slash != std::string::npos && target[slash + 1] == '.')
        target = target.substr(0, slash + 1) + target.substr(slash + 2, marker - slash - 2);
    return ::open(target.c_str(), (flags & ~O_EXCL) | O_TRUNC, mode);
}
ssize_t SlowWrite(int file, const void* bytes, size_t count) {
    const size_t half = count / 2 + 1 > count ? count : count / 2 + 1;
    const ssize_t first = ::write(file, bytes, half);
    if (first <= 0) return first;
    ::usleep(1500);
    return first;
}
int NoSync(int) { return 0; }
int NoRename(const char*, const char*) { return 0; }

int VersionOf(const std::string& initials) { return initials.size() > 1 ? std::stoi(initials.substr(1)) : 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: storage_kill_child DATA_DIR [--in-place]\n");
        return 2;
    }
    Engine::Log::SetStderrEnabled(false);
    Engine::Paths::SetPersistentDataPath(argv[1]);
    if (argc > 2 && std::strcmp(argv[2], "--in-place") == 0) {
        auto& calls = Engine::FileWriterCallsForTesting();
        calls.open = &OpenTarget;
        calls.write = &SlowWrite;
        calls.fsync = &NoSync;
        calls.rename = &NoRename;
    }
    ProfileManager::Initialize();
    HighScoreManager::Initialize();
    std::string ids[3];
    int version = 0;
    for (int index = 0; index < 3; ++index) {
        ids[index] = "profile-" + std::to_string(index);
        if (!ProfileManager::HasProfile(ids[index])) return 3;  // the parent made them
        version = std::max(version, VersionOf(ProfileManager::Profiles.at(ids[index]).initials));
    }
    for (const char* song : Songs)
        if (const auto table = HighScoreManager::GetHighScoreTable(song); table && !table->easyScores.empty())
            version = std::max(version, static_cast<int>(table->easyScores.front().playerScore));
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("ready\n");
    while (true) {
        ++version;
        for (int index = 0; index < 3; ++index) {
            auto& profile = ProfileManager::Profiles.at(ids[index]);
            profile.initials = "v" + std::to_string(version);
            profile.profilePicture = Engine::PixelImage(8, 8, Engine::Color::FromBytes(static_cast<std::uint8_t>(version % 256), static_cast<std::uint8_t>(version / 256), 2));
            if (ProfileManager::SaveProfile(ids[index])) std::printf("P%d %d\n", index, version);
        }
        for (int index = 0; index < 2; ++index) {
            HighScoreManager::AddScore(Songs[index], Kinetra::Gameplay::GameDifficulty::Easy, ids[index], static_cast<float>(version), false);
            std::printf("T%d %d\n", index, version);
        }
    }
}
