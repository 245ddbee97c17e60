/*
 * Checks that a source scheme can be added at run time and then behaves like a built-in one in
 * parsing, permission and output. CountingFactory makes CountingReaders and notes the opened
 * paths, the rewind count and the rewind switch in an Opened that the test owns. The registry of
 * schemes is shared by the process, so registrations go through ScopedScheme, which undoes them
 * when it leaves scope. Data runs from the option text through CameraSource and CameraDevice to
 * CameraOutput, which calls the factory and reads its frames.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/camera/camera_error.h"
#include "engine/camera/camera_output.h"
#include "engine/camera/camera_permission.h"
#include "engine/camera/camera_source_schemes.h"

using namespace Engine;
using Kind = CameraSource::Kind;

namespace {

// Three 2 x 1 images at 10 fps whose red channel is the image's number; counts its rewinds.
class CountingReader final : public CameraFrameReader {
public:
    // The count lives outside the reader, as the output owns the reader and the test has no access
    // to it. The pointer must stay valid as long as the reader does.
    explicit CountingReader(bool canRewind, int* rewinds) : canRewind_(canRewind), rewinds_(rewinds) {}
    int Width() const override { return 2; }
    int Height() const override { return 1; }
    double FrameInterval() const override { return 0.1; }
    ReadResult ReadFrame(CameraFrame& frame) override {
        // Nothing moves next_ past 3, so further reads keep reporting the end until Rewind sets it
        // back to 0.
        if (next_ == 3) return ReadResult::EndOfStream;
        frame.width = 2;
        frame.height = 1;
        // 2 x 1 pixels of four bytes make 8. They all start at 255, then the first red byte is
        // replaced by the image number 0, 1 or 2.
        frame.pixels.assign(8, 255);
        frame.pixels[0] = static_cast<std::uint8_t>(next_);
        // The time starts again at 0 after a rewind; making it run on across the loop is left to
        // the output.
        frame.streamSeconds = 0.1 * next_;
        ++next_;
        return ReadResult::Frame;
    }
    bool Rewind() override {
        // A refused rewind leaves both the count and the position alone, so the reader stays at
        // its end.
        if (!canRewind_) return false;
        ++*rewinds_;
        next_ = 0;
        return true;
    }

private:
    bool canRewind_;
    int* rewinds_;
    int next_ = 0;
};

// Registers a scheme for one test and removes it again, so tests do not see each other's schemes.
class ScopedScheme {
public:
    // If Register throws, the object was never built and its destructor does not run, so a
    // rejected name is not unregistered.
    ScopedScheme(const char* scheme, CameraSourceSchemes::Factory factory) : scheme_(scheme) {
        CameraSourceSchemes::Register(scheme, std::move(factory));
    }
    ~ScopedScheme() { CameraSourceSchemes::Unregister(scheme_); }
    // A copy would unregister the scheme at its own end while the first object still needs it.
    ScopedScheme(const ScopedScheme&) = delete;
    ScopedScheme& operator=(const ScopedScheme&) = delete;

private:
    std::string scheme_;
};

// Shared by reference with the factory and by pointer with the readers, so tests declare it before
// the ScopedScheme and the output; locals are destroyed in reverse order.
struct Opened {
    std::vector<std::string> paths;
    int rewinds = 0;
    bool canRewind = true;
};

CameraSourceSchemes::Factory CountingFactory(Opened& opened) {
    // canRewind is read when a source is opened, not when the factory is made, so a test has to
    // set it before it builds the output.
    return [&opened](const std::string& path, const std::atomic<bool>&) {
        opened.paths.push_back(path);
        return std::make_unique<CountingReader>(opened.canRewind, &opened.rewinds);
    };
}

TEST(CameraSourceSchemesTest, RegisteredSchemeParsesAndPrintsBack) {
    EXPECT_EQ(CameraSource::Parse("fake:walk.json").kind, Kind::Device) << "unknown schemes stay device paths";
    Opened opened;
    {
        ScopedScheme scheme("fake", CountingFactory(opened));
        // The scheme ends at the first colon, so /tmp/a:b.json keeps its own. A scheme must match
        // whole (fakes is not fake), and a built-in prefix wins even when its path begins with
        // fake:.
        const struct {
            const char* text;
            Kind kind;
            const char* path;
            const char* scheme;
        } cases[] = {
            {"fake:walk.json", Kind::Scheme, "walk.json", "fake"},
            {"fake:/tmp/a:b.json", Kind::Scheme, "/tmp/a:b.json", "fake"},
            {"fakes:walk.json", Kind::Device, "fakes:walk.json", ""},
            {"file:fake:x.mp4", Kind::File, "fake:x.mp4", ""},
            {"image:x.png", Kind::Image, "x.png", ""},
        };
        for (const auto& entry : cases) {
            SCOPED_TRACE(entry.text);
            const CameraSource source = CameraSource::Parse(entry.text);
            EXPECT_EQ(source.kind, entry.kind);
            EXPECT_EQ(source.path, entry.path);
            EXPECT_EQ(source.scheme, entry.scheme);
            EXPECT_EQ(source.ToString(), entry.text);
            EXPECT_EQ(CameraSource::Parse(source.ToString()), source);
        }
        // A registered scheme needs a path, just as file: and image: do.
        EXPECT_THROW(CameraSource::Parse("fake:"), std::invalid_argument);

        const auto device = CameraDevice::Find(CameraSource::Parse("fake:scripts/walk.json"));
        ASSERT_TRUE(device);
        // The device is named by the last part of its path: scripts/walk.json becomes walk.json.
        EXPECT_EQ(device->Name(), "walk.json");
        const auto answer = CameraPermission::Request(device->Source());
        EXPECT_EQ(answer.status, CameraPermissionStatus::Authorized);
        EXPECT_TRUE(answer.cameraFound);
        // The request above changed the status shared by the process; other tests must not see it.
        CameraPermission::Forget();
    }
    // The inner scope has ended and taken the registration with it, so the same text is a device
    // path again.
    EXPECT_FALSE(CameraSourceSchemes::IsRegistered("fake"));
    EXPECT_EQ(CameraSource::Parse("fake:walk.json").kind, Kind::Device);
    // Finding the device and asking for permission did not call the factory either, as both
    // happened before this check.
    EXPECT_TRUE(opened.paths.empty()) << "parsing opens nothing";
}

TEST(CameraSourceSchemesTest, BadNamesAndFactoriesAreRejected) {
    Opened opened;
    // In turn: empty, a leading digit, a space, a colon, which would clash with the separator, and
    // four words that the option text already uses.
    for (const char* name : {"", "1sim", "si m", "s:m", "file", "image", "auto", "none"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(CameraSourceSchemes::Register(name, CountingFactory(opened)), std::invalid_argument);
        EXPECT_FALSE(CameraSourceSchemes::IsRegistered(name));
    }
    // The name is valid here, so the missing factory is the reason for the exception.
    EXPECT_THROW(CameraSourceSchemes::Register("sim", nullptr), std::invalid_argument);
    EXPECT_FALSE(CameraSourceSchemes::Unregister("never-registered"));
}

TEST(CameraSourceSchemesTest, SteppedOutputLoopsTheSourceLikeAFile) {
    Opened opened;
    ScopedScheme scheme("fake", CountingFactory(opened));
    CameraOutput output(*CameraDevice::Find(CameraSource::Parse("fake:three.json")), CameraPacing::Stepped);
    EXPECT_EQ(opened.paths, std::vector<std::string>{"three.json"});
    EXPECT_EQ(output.Width(), 2);
    EXPECT_EQ(output.DeviceName(), "three.json");
    // Seven steps over three images: steps 0 to 2 are the first pass, 3 to 5 the second and 6
    // begins the third. The reader is therefore rewound twice, before steps 3 and 6.
    for (int step = 0; step < 7; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(output.Update());
        const SharedCameraFrame frame = output.Texture()->Frame();
        EXPECT_EQ(frame->sequence, static_cast<std::uint64_t>(step + 1));
        EXPECT_EQ(frame->pixels[0], step % 3);
        // The stream time runs on across the loop: 0.3 s is the first image's second showing.
        EXPECT_NEAR(frame->streamSeconds, 0.1 * step, 1e-9);
    }
    EXPECT_EQ(opened.rewinds, 2);
}

TEST(CameraSourceSchemesTest, RealTimeOutputDeliversFrames) {
    Opened opened;
    ScopedScheme scheme("fake", CountingFactory(opened));
    CameraOutput output(*CameraDevice::Find(CameraSource::Parse("fake:three.json")), CameraPacing::RealTime);
    const auto deadline = CameraClock::now() + std::chrono::seconds(2);
    while (!output.Update() && CameraClock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(output.HasTexture());
    // The loop stops at the first frame it gets. Polling every 2 ms against an interval of 100 ms,
    // that is image 0.
    EXPECT_EQ(output.Texture()->Frame()->pixels[0], 0);
}

TEST(CameraSourceSchemesTest, FailuresBecomeCameraErrorsNamingTheSource) {
    // The return type is written out because a lambda that only throws would be deduced to return
    // void and would not fit the factory type.
    ScopedScheme throwing("broken", [](const std::string& path, const std::atomic<bool>&) -> std::unique_ptr<CameraFrameReader> {
        throw std::runtime_error(path + ": no such script");
    });
    ScopedScheme empty("empty", [](const std::string&, const std::atomic<bool>&) { return std::unique_ptr<CameraFrameReader>(); });
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"broken:x.json", "cannot open broken:x.json: x.json: no such script"},
        {"empty:x.json", "cannot open empty:x.json: its source gave no reader"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        try {
            CameraOutput output(*CameraDevice::Find(CameraSource::Parse(entry.text)));
            // Reached only when the constructor did not throw. An exception of another type is not
            // caught below, and the test framework reports it as a failure.
            ADD_FAILURE() << "opened";
        } catch (const CameraError& error) {
            EXPECT_STREQ(error.what(), entry.message);
        }
    }
    // A source parsed while its scheme existed, opened after it went away.
    EXPECT_THROW(CameraOutput(CameraDevice(CameraSource(Kind::Scheme, "x.json", "gone"), "x.json")), CameraError);
}

TEST(CameraSourceSchemesTest, SourceThatCannotRewindEndsTheOutput) {
    Opened opened;
    // Set before the output opens the source, because the factory hands the value to the reader at
    // that moment.
    opened.canRewind = false;
    ScopedScheme scheme("fake", CountingFactory(opened));
    CameraOutput output(*CameraDevice::Find(CameraSource::Parse("fake:three.json")), CameraPacing::Stepped);
    int frames = 0;
    while (output.Update()) ++frames;
    // The fourth read meets the end, the rewind is refused and Update returns false, which ends
    // the loop after three frames.
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(output.HasFailed());
    EXPECT_NE(output.FailureText().find("ended"), std::string::npos) << output.FailureText();
}

}  // namespace
