// Opening the sound output on a machine without a sound card (CI, containers): the game falls back
// to the silent driver and says so once, without the sound library's own lines on stderr.
#include "engine/audio/audio_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/mixer.h"
#include "engine/log.h"

namespace Engine::Audio {
namespace {

TEST(AudioDevice, WithoutASoundCardOneNoticeAndNoRawLibraryLines) {
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"); driver && *driver)
        GTEST_SKIP() << "SDL_AUDIODRIVER is set; the driver search is not run";
    const LogCapture log;
    Mixer mixer;
    testing::internal::CaptureStderr();
    std::string stderrText;
    bool dummy = false;
    {
        const AudioDevice device(mixer);
        dummy = device.IsDummy();
        stderrText = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(stderrText.find("ALSA lib"), std::string::npos) << stderrText;
    if (!dummy) GTEST_SKIP() << "this machine has a sound output";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No sound card found, so the game plays silently"));
}

}  // namespace
}  // namespace Engine::Audio
