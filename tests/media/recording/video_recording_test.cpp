// The recorder's states and warnings, the clip size, HideOnRecord, the mended faults of finishing and
// storing clips, and the videos-folder copy.
#include "media/recording/video_recording.h"

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/recording/video_encoder.h"
#include "engine/render/display.h"
#include "engine/world.h"
#include "media/recording/hide_on_record.h"
#include "media/recording/video_gallery.h"
#include "services/analytics/analytics.h"
#include "support/recording_analytics_sink.h"
#include "support/temporary_folder.h"

namespace Kinetra::VideoRecording {
namespace {

// The width is fixed at 1280 and the height is 1280 * height / width, rounded down, with an odd
// result raised by one. For 1334x750 that is 719.64, then 719, then 720; for 1080x2400 it is
// 2844.44, then 2844, which is even already.
TEST(VideoDimensionsTest, HeightFollowsTheDisplayAndIsEven) {
    struct Row {
        const char* name;
        int width, height, expected;
    };
    const Row rows[] = {
        {"wide phone", 2400, 1080, 576},
        {"719.64 rounds down and is made even", 1334, 750, 720},
        {"591.13 rounds down and is made even", 2436, 1125, 592},
        {"portrait", 1080, 2400, 2844},
        {"the headless display", 1280, 720, 720},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ComputeVideoDimensions(row.width, row.height), (VideoDimensions{1280, row.expected}));
    }
}

// Gives each test a small headless display, a world and one recorder. The recorder's settings
// hook, last stored path and clip size are static, so they are set or cleared around each test.
class VideoRecordingTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Paths::SetPersistentDataPath(data.Path());
        VideoRecording::ResetVideoDimensionsForTesting();
        // The hook captures the fixture and reads failAfterBytes when it is called, not now, so a
        // test can still set that field before it starts recording. The small picture replaces the
        // 1280-wide clip size.
        VideoRecording::adjustSettingsForTesting = [this](Engine::Recording::EncoderSettings& settings) {
            settings.width = 320;
            settings.height = 180;
            settings.failAfterBytes = failAfterBytes;
        };
        display = Engine::Display::Open({.headless = true, .width = 320, .height = 180});
        world = std::make_unique<Engine::World>();
        recorder = &world->CreateNode("Recorder", world->ActiveScene()).AddComponent<VideoRecording>();
        world->Step(1.0 / 60);
    }
    void TearDown() override {
        // The world goes first, taking the recorder with it, while the display is still open. From
        // here on recorder points at nothing valid.
        world.reset();
        display.reset();
        // The hook holds a pointer to this fixture and must not outlive it.
        VideoRecording::adjustSettingsForTesting = nullptr;
        VideoRecording::SetLastRecordedVideoPath(std::nullopt);
    }
    // Advances simulated time only, without sleeping. Because 1/60 is not exact in binary, the
    // rounded sum can make it one step longer than expected, so frame counts need a tolerance.
    void StepFor(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) world->Step(1.0 / 60);
    }
    // Ends the recording and steps until the result arrived on the main thread.
    std::optional<std::filesystem::path> End() {
        bool arrived = false;
        std::optional<std::filesystem::path> path;
        recorder->EndRecording([&](std::optional<std::filesystem::path> result) {
            arrived = true;
            path = std::move(result);
        });
        // The sleeps give the saving work real time, at most about 3 s over 600 steps, and the
        // steps let the result come through.
        for (int frame = 0; frame < 600 && !arrived; ++frame) {
            world->Step(1.0 / 60);
            if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // An ASSERT cannot be used in a function that returns a value. Callers check the path,
        // which is also empty when the recording failed.
        EXPECT_TRUE(arrived);
        return path;
    }
    // Counts every entry in the folder, so a partial file counts as well. The error code makes a
    // folder that does not exist yet count as zero instead of throwing.
    std::size_t ClipsOnDisk() const {
        std::size_t count = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(data / "Recordings", ignored)) {
            (void)entry;
            ++count;
        }
        return count;
    }

    // Declared first and so destroyed last, after the world and whatever in it may still use the
    // folder.
    KinetraTesting::TemporaryFolder data{"recording"};
    // Copied into the encoder settings by the hook; -1 is what the tests with a successful
    // recording leave here.
    std::int64_t failAfterBytes = -1;
    std::unique_ptr<Engine::Display> display;
    std::unique_ptr<Engine::World> world;
    // Not owned: the component belongs to a node of world, so a test that replaces the world must
    // fetch it again.
    VideoRecording* recorder = nullptr;
};

// Covers each of the four states with each of the three calls, twelve rows in all. Pausing twice
// is the one repeated call that is accepted without a warning.
TEST_F(VideoRecordingTest, StateTable) {
    using S = RecordingState;
    // The warnings are compared as whole strings, so a change of wording in the recorder has to be
    // made here as well.
    const std::string startActive = "Trying to start a recording while another is currently active. This is not allowed.";
    const std::string pauseSaving = "Trying to pause a recording while a recording is saving to disk. This is not allowed.";
    const std::string pauseIdle = "Trying to pause a recording while no recording is running. This is not allowed.";
    const std::string endIdle = "Trying to stop a recording that doesn't exist!";
    const std::string endSaving = "Trying to end a recording that is currently writing to disk, this is not allowed.";
    enum class Call { Start, Pause, End };
    struct Row {
        const char* name;
        std::vector<Call> before;  // calls that bring the recorder into the state
        Call call;
        S expected;
        std::string warning;  // empty: none
    };
    const std::vector<Row> rows = {
        {"idle, start", {}, Call::Start, S::Recording, ""},
        {"idle, pause", {}, Call::Pause, S::Idle, pauseIdle},
        {"idle, end", {}, Call::End, S::Idle, endIdle},
        {"recording, start", {Call::Start}, Call::Start, S::Recording, startActive},
        {"recording, pause", {Call::Start}, Call::Pause, S::Paused, ""},
        {"recording, end", {Call::Start}, Call::End, S::Saving, ""},
        {"paused, start resumes", {Call::Start, Call::Pause}, Call::Start, S::Recording, ""},
        {"paused, pause again", {Call::Start, Call::Pause}, Call::Pause, S::Paused, ""},
        {"paused, end", {Call::Start, Call::Pause}, Call::End, S::Saving, ""},
        {"saving, start", {Call::Start, Call::End}, Call::Start, S::Saving, startActive},
        {"saving, pause", {Call::Start, Call::End}, Call::Pause, S::Saving, pauseSaving},
        {"saving, end", {Call::Start, Call::End}, Call::End, S::Saving, endSaving},
    };
    // Ends without a callback, so the state is the only sign that saving is over.
    const auto run = [this](Call call) {
        if (call == Call::Start) recorder->StartRecording();
        else if (call == Call::Pause) recorder->PauseRecording();
        else recorder->EndRecording(nullptr);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (Call call : row.before) {
            run(call);
            world->Step(1.0 / 60);
        }
        // Created after the preparing calls, so that only warnings from the call under test are
        // compared.
        Engine::LogCapture log;
        run(row.call);
        // No step lies between the call and this check, so the state has to change within the call
        // itself.
        EXPECT_EQ(recorder->CurrentState(), row.expected);
        const auto warnings = log.Texts(Engine::LogLevel::Warning);
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty list.
        if (row.warning.empty()) EXPECT_TRUE(warnings.empty()) << warnings.front();
        else EXPECT_EQ(warnings, std::vector<std::string>{row.warning});
        // Back to idle for the next row.
        if (recorder->CurrentState() == S::Recording || recorder->CurrentState() == S::Paused) End();
        // Rows that finish in Saving have no callback to wait for, so this polls the state,
        // sleeping to give the writing real time.
        for (int frame = 0; frame < 600 && recorder->CurrentState() == S::Saving; ++frame) {
            world->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Every row's preparing calls start from Idle, so going on after a failure here would make
        // the later rows meaningless.
        ASSERT_EQ(recorder->CurrentState(), S::Idle);
    }
}

// 1.0 s and 0.5 s at 30 Hz make 45 frames. Counting the pause as well would give 60, far outside
// the tolerance of 2.
TEST_F(VideoRecordingTest, PausedStretchLeavesNoGapAndFramesFollowThirtyHertz) {
    recorder->StartRecording();
    StepFor(1.0);
    recorder->PauseRecording();
    StepFor(0.5);
    recorder->StartRecording();
    StepFor(0.5);
    // Read before End, which steps the world further.
    const auto frames = recorder->CommittedFrames();
    const auto path = End();
    ASSERT_TRUE(path);
    EXPECT_NEAR(static_cast<double>(frames), 45.0, 2.0) << "1.5 s recorded at 30 Hz";
}

TEST_F(VideoRecordingTest, HiddenObjectStaysHiddenAcrossARecordedFrame) {
    auto& visible = world->CreateNode("Visible", world->ActiveScene()).AddComponent<HideOnRecord>();
    auto& hidden = world->CreateNode("Hidden", world->ActiveScene()).AddComponent<HideOnRecord>();
    // Switched off before HideAll, so hiding does not change this one. RestoreAll may switch on
    // only what HideAll switched off; activating every component's node would make this one
    // appear.
    hidden.GetNode().SetActive(false);
    HideOnRecord::HideAll();
    EXPECT_FALSE(visible.GetNode().ActiveSelf());
    HideOnRecord::RestoreAll();
    EXPECT_TRUE(visible.GetNode().ActiveSelf());
    EXPECT_FALSE(hidden.GetNode().ActiveSelf());
}

// Mended: storing nothing (an empty end) deleted the finished clip; only a real path replaces it.
TEST_F(VideoRecordingTest, AnEndWithNothingKeepsTheStoredClip) {
    recorder->StartRecording();
    StepFor(0.3);
    const auto path = End();
    ASSERT_TRUE(path);
    // The stored path owns its file: storing a different path later deletes this one.
    VideoRecording::SetLastRecordedVideoPath(path);
    recorder->EndRecordingAndUpdatePath();  // idle: yields nothing
    // Gives an empty result time to arrive, so that the checks below would notice if it replaced
    // the stored path.
    StepFor(0.1);
    ASSERT_TRUE(VideoRecording::LastRecordedVideoPath());
    EXPECT_TRUE(std::filesystem::exists(*path));
}

// Mended: storing the same path again deleted the new clip.
TEST_F(VideoRecordingTest, StoringTheSamePathKeepsTheFileAndANewClipReplacesTheOld) {
    recorder->StartRecording();
    StepFor(0.3);
    const auto first = End();
    ASSERT_TRUE(first);
    VideoRecording::SetLastRecordedVideoPath(first);
    // Storing a path deletes the file stored before, and here old and new are the same file, so
    // the deletion has to be skipped.
    VideoRecording::SetLastRecordedVideoPath(first);
    EXPECT_TRUE(std::filesystem::exists(*first));
    recorder->StartRecording();
    StepFor(0.3);
    const auto second = End();
    ASSERT_TRUE(second);
    VideoRecording::SetLastRecordedVideoPath(second);
    // Only now is there a different path, so the first clip goes and the second stays.
    EXPECT_FALSE(std::filesystem::exists(*first));
    EXPECT_TRUE(std::filesystem::exists(*second));
}

// Mended: a failed finish escaped and left the recorder saving for ever.
TEST_F(VideoRecordingTest, AFailedFinishReturnsToIdleDeletesThePartialFileAndSaysWhy) {
    // Makes the encoder fail once it has written about this much, as on a full disk. It has to be
    // set before StartRecording so that the hook passes it on.
    failAfterBytes = 600;
    Engine::LogCapture log;
    recorder->StartRecording();
    StepFor(0.5);
    const auto path = End();
    EXPECT_FALSE(path);
    EXPECT_EQ(recorder->CurrentState(), RecordingState::Idle);
    // The system's own reason has to reach LastFailure, not just the fact that saving failed.
    EXPECT_NE(recorder->LastFailure().find("No space left on device"), std::string::npos) << recorder->LastFailure();
    EXPECT_EQ(ClipsOnDisk(), 0U);
    // Exactly one error, so the same failure is not reported again at each level it passes
    // through.
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error).size(), 1U);
}

// Mended: a teardown while saving left the clip behind.
TEST_F(VideoRecordingTest, LeavingTheSceneLeavesNoClip) {
    struct Row {
        const char* name;
        bool endFirst;
    };
    for (const Row row : {Row{"while recording", false}, Row{"while saving", true}}) {
        SCOPED_TRACE(row.name);
        // Each row needs its own world because the previous row destroyed one. The recorder
        // pointer is fetched anew for the same reason.
        world = std::make_unique<Engine::World>();
        recorder = &world->CreateNode("Recorder", world->ActiveScene()).AddComponent<VideoRecording>();
        world->Step(1.0 / 60);
        recorder->StartRecording();
        StepFor(0.3);
        // Does not wait for the result, so the world is torn down while the clip may still be
        // being written.
        if (row.endFirst) recorder->EndRecording(nullptr);
        world.reset();
        // The file may vanish a little after the world does, so this waits up to about 2 s. No
        // steps are possible here, as there is no world left.
        for (int wait = 0; wait < 200 && ClipsOnDisk() > 0; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ClipsOnDisk(), 0U);
    }
}

// Mended: "video.save" and onVideoSaved came before (and without) a copy that landed. Now only a copy
// on disk raises them, once; a failed copy raises neither and says why.
TEST_F(VideoRecordingTest, SavedIsReportedOnlyOnceTheCopyLanded) {
    struct Row {
        const char* name;
        bool copyFails;
    };
    // One clip serves both rows. The failing row comes first, so the second also shows that a
    // failed copy leaves the clip usable.
    recorder->StartRecording();
    StepFor(0.3);
    const auto clip = End();
    ASSERT_TRUE(clip);
    VideoRecording::SetLastRecordedVideoPath(clip);
    VideoRecording::songName = "Neon Step";
    VideoRecording::gameId = "0f8fad5b-d9cb-469f-a165-70867728950e";
    for (const Row row : {Row{"the copy fails", true}, Row{"the copy lands", false}}) {
        SCOPED_TRACE(row.name);
        // Starts each row with a new session, so that the event count below covers this row alone.
        Analytics::Analytics::ResetSessionForTesting();
        // The sink itself is handed over to the session; the shared record stays readable here
        // after the session has ended.
        auto shared = std::make_shared<KinetraTesting::RecordingAnalyticsSink::Shared>();
        std::vector<std::unique_ptr<Analytics::IAnalyticsSink>> sinks;
        sinks.push_back(std::make_unique<KinetraTesting::RecordingAnalyticsSink>(shared));
        Analytics::Analytics::StartSession(std::move(sinks));
        // A file where the videos folder should be: the album cannot be made.
        const auto videos = data / (row.copyFails ? "blocked" : "Videos");
        // A directory cannot be created below a regular file, so making the album fails whatever
        // rights the test runs with.
        if (row.copyFails) std::ofstream(videos) << "a file";
        VideoGallery::videosDirectoryOverride = videos;

        int saved = 0;
        bool copyOnDiskWhenSaved = false;
        std::optional<std::filesystem::path> landed;
        bool finished = false;
        // Looks at the disk inside the callback, because a check after the loop could not tell
        // whether the copy came before or after the event. It captures variables of this row and
        // is removed at the end of the row.
        const auto listener = recorder->onVideoSaved.AddListener([&] {
            ++saved;
            copyOnDiskWhenSaved = std::filesystem::exists(videos / "Kinetra Flux" / "MyKinetraFluxRecording.mp4");
        });
        // Raised for both outcomes, with an empty path when the copy failed, so the waiting loop
        // can end in either row.
        const Engine::ScopedSubscription<const std::filesystem::path&, const std::string&> done(recorder->GalleryCopyFinished,
                                              [&](const std::filesystem::path& path, const std::string&) {
                                                  finished = true;
                                                  if (!path.empty()) landed = path;
                                              });
        Engine::LogCapture log;
        recorder->SaveVideo();
        for (int frame = 0; frame < 600 && !finished; ++frame) {
            world->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(finished);
        Analytics::Analytics::EndSession();
        std::vector<Analytics::AnalyticsEvent> saves;
        for (const auto& event : shared->events)
            if (event.name == "video.save") saves.push_back(event);

        // The failing row still has to finish and log its reason; only the saved event and the
        // analytics entry must be absent.
        if (row.copyFails) {
            EXPECT_EQ(saved, 0);
            EXPECT_TRUE(saves.empty());
            EXPECT_FALSE(landed);
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Could not save the video: "));
        } else {
            EXPECT_EQ(saved, 1);
            EXPECT_TRUE(copyOnDiskWhenSaved);
            ASSERT_EQ(saves.size(), 1U);
            const Analytics::Metrics expected{{"sessionId", Analytics::Analytics::SessionId()},
                                              {"songName", "Neon Step"},
                                              {"gameId", VideoRecording::gameId}};
            // Compares the whole payload, so an extra or missing field fails as well as a wrong
            // value.
            EXPECT_EQ(saves[0].payload, expected);
            EXPECT_TRUE(log.Contains("Gameplay recording copied to: "));
        }
        recorder->onVideoSaved.RemoveListener(listener);
    }
    // The override is static and would otherwise send later copies to this test's temporary
    // folder.
    VideoGallery::videosDirectoryOverride.reset();
    Analytics::Analytics::ResetSessionForTesting();
}

TEST(VideoGalleryTest, CopiesUnderTheNameThenNumbersAndNeverLeavesAHalfFile) {
    KinetraTesting::TemporaryFolder folder("gallery");
    const auto clip = folder / "clip.mp4";
    // Plain text will do, since the copy takes the bytes as they are and does not need a playable
    // file.
    std::ofstream(clip) << "not really a clip";
    const auto videos = folder / "Videos";
    const GalleryCopy first = VideoGallery::Copy(clip, videos);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.path, videos / "Kinetra Flux" / "MyKinetraFluxRecording.mp4");
    const GalleryCopy second = VideoGallery::Copy(clip, videos);
    ASSERT_TRUE(second.ok) << second.error;
    // The name is taken by the first copy, so the second gets a number starting at 2 and nothing
    // is overwritten.
    EXPECT_EQ(second.path, videos / "Kinetra Flux" / "MyKinetraFluxRecording (2).mp4");

    const auto stopped = folder / "Stopped";
    // Already set before the copy starts, so it is given up at the first check. The album folder
    // has been made by then, and the loop below can list it.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(VideoGallery::Copy(clip, stopped, &stop).ok);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(stopped / "Kinetra Flux"))
        names.push_back(entry.path().filename().string());
    // What remains is a single hidden file under its working name; nothing carries the final name,
    // so a stopped copy cannot be mistaken for a finished one.
    ASSERT_EQ(names.size(), 1U);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // What follows it is a process id, as the next test uses it.
    EXPECT_EQ(names[0].rfind(".MyKinetraFluxRecording.mp4.part-", 0), 0U) << names[0];

    const GalleryCopy missing = VideoGallery::Copy(folder / "gone.mp4", videos);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
}

// A quit part way through a copy leaves its hidden file; the next copy removes it unless its game still runs.
TEST(VideoGalleryTest, TheNextCopyRemovesTheHiddenFilesOfGamesThatAreGone) {
    KinetraTesting::TemporaryFolder folder("gallery-leftovers");
    const auto clip = folder / "clip.mp4";
    std::ofstream(clip) << "not really a clip";
    const auto album = folder / "Videos" / "Kinetra Flux";
    std::filesystem::create_directories(album);
    // Obtains the id of a process that has surely ended. The child leaves through _exit so that it
    // runs none of the test program's exit handlers, and waitpid reaps it, because an unreaped
    // child would still hold its id.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const auto leftover = album / (".MyKinetraFluxRecording.mp4.part-" + std::to_string(gone));
    // The parent of the test program is a process that is still running, so its id stands for
    // another live game.
    const auto running = album / (".MyKinetraFluxRecording.mp4.part-" + std::to_string(::getppid()));
    // The ending is not a number, so no process can be looked up for it and the file has to be
    // left alone.
    const auto unrelated = album / ".MyKinetraFluxRecording.mp4.part-notapid";
    for (const auto& file : {leftover, running, unrelated}) std::ofstream(file) << "half a copy";

    // The clean-up is part of Copy, so a single ordinary copy is all that is needed to trigger it.
    const GalleryCopy copy = VideoGallery::Copy(clip, folder / "Videos");
    ASSERT_TRUE(copy.ok) << copy.error;
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(running)) << "another game may be copying right now";
    EXPECT_TRUE(std::filesystem::exists(unrelated));
    EXPECT_TRUE(std::filesystem::exists(copy.path));
}

// The answer is the printed line of a lookup for the user's videos folder. The newline is cut off,
// and an answer equal to the home folder means that none is set, with or without a trailing slash.
TEST(VideoGalleryTest, UserDirAnswers) {
    struct Row {
        const char* name;
        const char* answer;
        std::optional<std::filesystem::path> expected;
    };
    const Row rows[] = {
        {"a videos folder", "/home/p/Filme\n", std::filesystem::path("/home/p/Filme")},
        {"the home folder when unset", "/home/p\n", std::nullopt},
        {"the home folder with a slash", "/home/p/\n", std::nullopt},
        {"nothing", "", std::nullopt},
        {"not absolute", "Videos\n", std::nullopt},
    };
    // An empty optional stands for no usable folder, so the rows for an empty and a relative
    // answer expect the same result as those for the home folder.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VideoGallery::FromUserDirAnswer(row.answer, "/home/p"), row.expected);
    }
}

}  // namespace
}  // namespace Kinetra::VideoRecording
