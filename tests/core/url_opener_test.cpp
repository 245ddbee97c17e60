#include "core/url_opener.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/log.h"

namespace Kinetra::Core {
namespace {

TEST(UrlOpener, ChecksAddressesBeforeAnythingStarts) {
    struct Case {
        const char* name;
        const char* url;
        UrlProblem problem;
        const char* opened;
    };
    const Case cases[] = {
        {"https", "https://example.org/credits", UrlProblem::None, "https://example.org/credits"},
        {"http with port and query", "http://example.org:8080/a?b=c#d", UrlProblem::None, "http://example.org:8080/a?b=c#d"},
        {"scheme in capitals", "HTTPS://example.org", UrlProblem::None, "HTTPS://example.org"},
        {"shell characters stay literal", "https://h/a;b&c$(id)", UrlProblem::None, "https://h/a;b&c$(id)"},
        {"spaces encoded, outer ones trimmed", "  https://h/two words ", UrlProblem::None, "https://h/two%20words"},
        {"ipv6 host", "https://[::1]:443/", UrlProblem::None, "https://[::1]:443/"},
        {"empty", "", UrlProblem::Empty, ""},
        {"blank", "   ", UrlProblem::Empty, ""},
        {"file", "file:///etc/passwd", UrlProblem::NotWeb, ""},
        {"javascript", "javascript:alert(1)", UrlProblem::NotWeb, ""},
        {"an option for the launcher", "--help", UrlProblem::NotWeb, ""},
        {"no scheme", "example.org", UrlProblem::NotWeb, ""},
        {"no host", "https:///path", UrlProblem::NoHost, ""},
        {"port only", "http://:80/", UrlProblem::NoHost, ""},
        {"user info", "https://user:secret@example.org/", UrlProblem::UserInfo, ""},
        {"newline", "https://example.org/\nrm", UrlProblem::ControlCharacter, ""},
        {"delete character", "https://example.org/\x7f", UrlProblem::ControlCharacter, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const CheckedUrl checked = UrlOpener::Check(row.url);
        EXPECT_EQ(checked.problem, row.problem);
        EXPECT_EQ(checked.url, row.opened);
        if (row.problem != UrlProblem::None) {
            EXPECT_FALSE(UrlOpener::Describe(row.problem).empty());
        }
    }
}

TEST(UrlOpener, HeadlessOpenOnlyLogsAndARefusalSaysWhy) {
    Engine::LogCapture log;
    const UrlOpenResult opened = UrlOpener::Open("https://example.org/help");
    EXPECT_EQ(opened.outcome, UrlOpenOutcome::Logged);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Information, "https://example.org/help"));
    const UrlOpenResult refused = UrlOpener::Open("file:///etc/passwd");
    EXPECT_EQ(refused.outcome, UrlOpenOutcome::Refused);
    EXPECT_EQ(refused.error, "only http and https addresses are opened");
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "file:///etc/passwd"));
}

// A stand-in launcher first on PATH that writes each argument on its own line.
class FakeLauncher : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("kinetra-url-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        record = folder / "argv.txt";
        const auto script = folder / UrlOpener::Launcher;
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record.string()
                              << "'\nexit " << exitCode << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        ::setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all(folder);
    }
    std::string Recorded() const {
        std::ifstream file(record);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    int exitCode = 0;
    std::filesystem::path folder;
    std::filesystem::path record;
    std::string oldPath;
};

TEST_F(FakeLauncher, TheAddressArrivesVerbatimAsOneArgument) {
    const UrlOpenResult result = UrlOpener::Launch("https://h/a;b&c$(id) `x`");
    ASSERT_EQ(result.outcome, UrlOpenOutcome::Launched) << result.error;
    ASSERT_EQ(result.exitStatus.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(result.exitStatus.get(), 0);
    EXPECT_EQ(Recorded(), "https://h/a;b&c$(id)%20`x`\n");
}

TEST_F(FakeLauncher, RefusedAddressesStartNothing) {
    for (const char* url : {"http:", "file:///tmp/x", "https://me@h/", "ftp://h/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(UrlOpener::Launch(url).outcome, UrlOpenOutcome::Refused);
    }
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(UrlOpener, AMissingLauncherIsAnErrorNotACrash) {
    const char* path = std::getenv("PATH");
    const std::string oldPath = path ? path : "";
    ::setenv("PATH", "/nonexistent-kinetra", 1);
    Engine::LogCapture log;
    const UrlOpenResult result = UrlOpener::Launch("https://example.org/");
    ::setenv("PATH", oldPath.c_str(), 1);
    // posix_spawnp may report the missing program itself or through the child's exit status 127.
    if (result.outcome == UrlOpenOutcome::Launched) {
        ASSERT_EQ(result.exitStatus.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(result.exitStatus.get(), 127);
    } else {
        EXPECT_EQ(result.outcome, UrlOpenOutcome::SpawnFailed);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "https://example.org/"));
    }
}

}  // namespace
}  // namespace Kinetra::Core
