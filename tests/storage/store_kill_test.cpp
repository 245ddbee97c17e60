// A child process saves profiles and tables in a loop and is killed at seeded random moments; after
// each kill the real store loads what is on disk. Every file must parse and hold either the version
// it had or the one being written, with nothing set aside. (This cannot show what a power cut does:
// only the kernel's page cache survives a killed process.)
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/file_recovery.h"
#include "engine/log.h"
#include "engine/render/png_writer.h"
#include "storage/highscores/high_score_manager.h"
#include "storage/profiles/profile_manager.h"
#include "storage/store_files.h"
#include "storage/store_fixture.h"

namespace {

using Kinetra::Core::HighScores::HighScoreManager;
using Kinetra::Core::Profiles::ProfileManager;
using KinetraTesting::WriteText;

const char* const Songs[] = {"0b7e6a52-3c1d-4f4e-9a55-2f1f6c3d8e10", "7c4d2e1f-0a9b-4c8d-8e7f-6a5b4c3d2e1f"};

class StoreKillTest : public KinetraTesting::StoreTest {
protected:
    void SetUp() override {
        KinetraTesting::StoreTest::SetUp();
        std::string error;
        const Engine::PixelImage picture(8, 8, Engine::Color::Black());
        const auto png = Engine::EncodePng(picture.width, picture.height, picture.rgba.data(), error);
        for (int index = 0; index < 3; ++index) {
            const std::string id = "profile-" + std::to_string(index);
            WriteText(ProfilesFolder() / id / "Profile.txt", R"({"id":")" + id + R"(","initials":"v0"})");
            WriteText(ProfilesFolder() / id / "Icon.png", *png);
        }
    }

    // Runs `rounds` kill rounds; the first problem found, or empty when every round was clean.
    std::string KillRounds(int rounds, bool inPlace) {
        std::mt19937 random(19);
        // A kill lands after a random number of finished saves, then a random moment into the next ones.
        std::uniform_int_distribution<int> savesFirst(0, 8);
        std::uniform_int_distribution<int> delayMicroseconds(0, 4'000);
        int reported[5] = {0, 0, 0, 0, 0};  // last finished version: profiles 0-2, tables 0-1
        for (int round = 0; round < rounds; ++round) {
            int output[2];
            if (::pipe(output) != 0) return "no pipe";
            const pid_t child = ::fork();
            if (child == 0) {
                ::dup2(output[1], STDOUT_FILENO);
                ::close(output[0]);
                ::close(output[1]);
                ::execl(KINETRA_STORAGE_KILL_CHILD, KINETRA_STORAGE_KILL_CHILD, data.Path().c_str(),
                        inPlace ? "--in-place" : static_cast<const char*>(nullptr), static_cast<const char*>(nullptr));
                ::_exit(127);
            }
            ::close(output[1]);
            // Counted from the child's own progress, so a busy machine (or a sanitizer) only stretches it.
            std::string lines;
            char buffer[4096];
            ssize_t count = 0;
            const long wanted = 1 + savesFirst(random);  // "ready" and that many saves
            while (std::count(lines.begin(), lines.end(), '\n') < wanted && (count = ::read(output[0], buffer, sizeof buffer)) > 0)
                lines.append(buffer, static_cast<std::size_t>(count));
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            if (!WIFSIGNALED(status)) return "round " + std::to_string(round) + ": the child ended by itself";
            while ((count = ::read(output[0], buffer, sizeof buffer)) > 0) lines.append(buffer, static_cast<std::size_t>(count));
            ::close(output[0]);
            std::istringstream stream(lines);
            std::string line;
            int newest = 0;
            while (std::getline(stream, line)) {
                if (stream.eof()) break;  // a line cut by the kill
                if (line == "ready") continue;
                const int slot = (line[0] == 'P' ? 0 : 3) + (line[1] - '0');
                const int version = std::stoi(line.substr(3));
                reported[slot] = std::max(reported[slot], version);
                newest = std::max(newest, version);
            }
            for (int slot : reported) newest = std::max(newest, slot);
            if (auto problem = Check(reported, newest + 1); !problem.empty())
                return "round " + std::to_string(round) + ": " + problem;
        }
        return {};
    }

    // What the real store finds: each file whole, at least at its last reported version and at most
    // at the version being written.
    std::string Check(int reported[5], int inProgress) {
        Engine::LogCapture log;
        Restart();
        for (const auto& text : log.Texts(Engine::LogLevel::Error)) return "logged: " + text;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data.Path())) {
            if (Engine::IsKeptAsideName(entry.path().filename().string())) return "set aside: " + entry.path().string();
        }
        for (int index = 0; index < 3; ++index) {
            const std::string id = "profile-" + std::to_string(index);
            if (!ProfileManager::HasProfile(id)) return id + " did not load";
            const auto& profile = ProfileManager::Profiles.at(id);
            const int version = std::stoi(profile.initials.substr(1));
            if (version < reported[index] || version > inProgress)
                return id + " at v" + std::to_string(version) + ", reported v" + std::to_string(reported[index]);
            // The picture is written first, so it may be newer than the text, never older.
            const int pictureVersion = profile.profilePicture.rgba.at(0) + 256 * profile.profilePicture.rgba.at(1);
            if (version != 0 && (pictureVersion < version || pictureVersion > inProgress))
                return id + " text at v" + std::to_string(version) + ", picture at v" + std::to_string(pictureVersion);
            reported[index] = version;
        }
        for (int index = 0; index < 2; ++index) {
            const auto table = HighScoreManager::GetHighScoreTable(Songs[index]);
            const int version = table && !table->easyScores.empty() ? static_cast<int>(table->easyScores.front().playerScore) : 0;
            if (version < reported[3 + index] || version > inProgress)
                return std::string("table ") + Songs[index] + " at " + std::to_string(version);
            reported[3 + index] = version;
        }
        return {};
    }
};

TEST_F(StoreKillTest, KilledSavesLeaveTheOldOrTheNewVersion) {
    EXPECT_EQ(KillRounds(40, false), "");
    EXPECT_GT(std::stoi(ProfileManager::Profiles.at("profile-0").initials.substr(1)), 0) << "the child got to save";
}

// The same rounds catch a writer that writes into the target itself.
TEST_F(StoreKillTest, AnInPlaceWriterFailsTheKillTest) {
    const std::string problem = KillRounds(40, true);
    EXPECT_TRUE(problem.find("logged: Error") != std::string::npos || problem.find("set aside") != std::string::npos) << problem;
}

}  // namespace
