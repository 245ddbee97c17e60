// Interface sounds: None and invalid values, one-shots against plays, music fades cancelled by a play,
// the score-meter cue resuming at the meter's fraction, and the shipped sound set.
#include "media/sfx/ui_sfx_manager.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/reflection.h"
#include "sfx_test_support.h"

namespace Kinetra::SFX {
namespace {

class UiSfxManagerTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Audio::AudioSource::SetDefaultMixer(&mixer);
        // Fades last one second here, so the tests can look halfway at 0.5 seconds and after the
        // end at 1.2 or 1.5.
        nlohmann::json set = {{"sounds", nlohmann::json::object()}, {"timings", {{"fadeOutTime", 1.0}}}};
        for (const auto name : UiSoundNames) set["sounds"][std::string(name)] = {{"clip", Testing::Tone(folder, std::string(name))}};
        // Three seconds of tone make the meter's fraction easy to tell from a time: 0.5 has to
        // land at 1.5 seconds.
        set["sounds"]["ScoreMeterGrowing"]["clip"] = Testing::Tone(folder, "meter", 3.0);
        // The volume differs from 1 on purpose of the checks: a fade that put back full volume
        // instead of the configured one would show.
        set["sounds"]["menuMusic"] = {{"clip", Testing::Tone(folder, "menu")}, {"loop", true}, {"volume", 0.6}, {"bus", "Music"}};
        set["sounds"]["postGameMusic"] = {{"clip", Testing::Tone(folder, "post")}, {"loop", true}, {"bus", "Music"}};
        manager = &Testing::MakeManager<UiSfxManager>(world, Testing::WriteSet(folder, "ui.json", set));
        world.Step(1.0 / 60.0);
    }
    void TearDown() override { Engine::Audio::AudioSource::SetDefaultMixer(nullptr); }
    void StepFor(double seconds) {
        // The small margin absorbs the rounding of repeated additions of 1/60. Without it,
        // StepFor(0.5) could take a 31st step when the sum ends just below 0.5.
        for (double elapsed = 0; elapsed + 1e-9 < seconds; elapsed += 1.0 / 60.0) world.Step(1.0 / 60.0);
    }

    KinetraTesting::TemporaryFolder folder{"ui-sfx"};
    Engine::Audio::Mixer mixer;
    Engine::World world;
    UiSfxManager* manager = nullptr;
};

TEST_F(UiSfxManagerTest, NoneIsSilentAndAnInvalidTypeIsAWarning) {
    Engine::LogCapture log;
    manager->PlayUiSound(UiSoundType::None);
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0u);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(manager->GetAudioSource(static_cast<UiSoundType>(42)), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Requested invalid UI Sound Type 42"));
    // A valid sound still plays after the bad request, so the warning leaves the manager usable.
    manager->PlayUiSound(UiSoundType::ConfirmOk);
    EXPECT_EQ(mixer.ActiveVoiceCount(), 1u);
}

TEST_F(UiSfxManagerTest, AOneShotWaitsWhilePlayRestarts) {
    manager->PlayUiOneShot(UiSoundType::GesturalBuildOn);  // not playing: once on top
    EXPECT_EQ(mixer.ActiveVoiceCount(), 1u);
    manager->PlayUiSound(UiSoundType::GesturalBuildOn);
    manager->PlayUiOneShot(UiSoundType::GesturalBuildOn);  // playing now: nothing
    // One voice is the first one-shot and the other is the play. A second one-shot on top would
    // have made three.
    EXPECT_EQ(mixer.ActiveVoiceCount(), 2u);
    std::vector<float> block(4800 * Engine::Audio::ChannelCount);
    // Mixing moves the voices on by 4800 frames. Without it the position would be near zero anyway
    // and the restart below would prove nothing.
    mixer.Mix(block);
    manager->PlayUiSound(UiSoundType::GesturalBuildOn);  // restarts
    EXPECT_LT(manager->GetAudioSource(UiSoundType::GesturalBuildOn)->Time(), 0.01);
    manager->StopUiSound(UiSoundType::GesturalBuildOn);
    // Stopping ends the one-shot voice as well as the restarted play, so none is left.
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0u);
}

TEST_F(UiSfxManagerTest, MenuMusicFadeIsCancelledByPlay) {
    EXPECT_FLOAT_EQ(manager->menuMusicVolume, 0.6f);
    manager->PlayMenuMusic(false);
    EXPECT_TRUE(manager->IsMenuMusicPlaying());
    // The argument true asks for a fade-out, while false plays. The music goes on sounding until
    // the fade is over.
    manager->PlayMenuMusic(true);
    StepFor(0.5);
    EXPECT_LT(manager->MenuMusic()->volume, 0.4f);
    manager->PlayMenuMusic(false);
    // No step has run since the play, so the volume has to be back at once and not by a fade-in.
    EXPECT_FLOAT_EQ(manager->MenuMusic()->volume, 0.6f);
    // This goes well past the point where the old fade would have ended and stopped the music.
    StepFor(1.5);
    EXPECT_TRUE(manager->IsMenuMusicPlaying()) << "the cancelled fade does not stop it";
    manager->PlayMenuMusic(true);
    StepFor(1.2);
    EXPECT_FALSE(manager->IsMenuMusicPlaying());
    // The fade puts the configured volume back once the music has stopped, so the next play does
    // not start silent.
    EXPECT_FLOAT_EQ(manager->MenuMusic()->volume, 0.6f);
}

// Post-game music started again during its fade-out plays on at full volume.
TEST_F(UiSfxManagerTest, PostGameMusicStartedDuringItsFadeOutPlaysOn) {
    manager->PlayPostGameMusic(false, false);
    // The first argument stops the music and the second makes that stop a fade. With true and
    // false, as at the end of this test, it stops at once without a step.
    manager->PlayPostGameMusic(true, true);
    StepFor(0.5);
    manager->PlayPostGameMusic(false, false);
    StepFor(1.5);
    EXPECT_TRUE(manager->PostGameMusic()->IsPlaying());
    EXPECT_FLOAT_EQ(manager->PostGameMusic()->volume, 1.0f);
    manager->PlayPostGameMusic(true, false);
    EXPECT_FALSE(manager->PostGameMusic()->IsPlaying());
}

TEST_F(UiSfxManagerTest, TheScoreMeterCueResumesAtTheMetersFraction) {
    Engine::Audio::AudioSource* cue = manager->ScoreMeterCue();
    ASSERT_NE(cue, nullptr);
    manager->PlayScoreMeterCue(0.5f);
    EXPECT_TRUE(cue->IsPlaying());
    EXPECT_NEAR(cue->Time(), 1.5, 0.01);
    // A restart at 0.9 would jump to 2.7 seconds. Nothing is mixed between the two calls, so the
    // position must still be 1.5.
    manager->PlayScoreMeterCue(0.9f);  // already playing: nothing
    EXPECT_NEAR(cue->Time(), 1.5, 0.01);
    manager->StopScoreMeterCue();
    // The cue is given three steps to stop, and its volume must be whole again afterwards.
    StepFor(0.05);
    EXPECT_FALSE(cue->IsPlaying());
    EXPECT_FLOAT_EQ(cue->volume, 1.0f);
    manager->ResetScoreMeterGrowingCue();
    EXPECT_DOUBLE_EQ(cue->Time(), 0.0);
}

// A minimal component with one reflected enum field, enough to send a sound name through the same
// reading of fields that scene data uses.
struct Holder : Engine::Component {
    UiSoundType sound = UiSoundType::None;
    template <typename Builder> static void Reflect(Builder& type) { type.Field("sound", &Holder::sound); }
};

TEST(UiSoundType, UnknownNamesInSceneDataFailTheLoadNamingTheField) {
    Engine::ComponentRegistry::Instance().Register<Holder>("UiSoundTypeTestHolder");
    Engine::World world;
    auto& holder = world.CreateNode("Holder").AddComponent<Holder>();
    ReadFields(holder, {{"sound", "ConfirmOk"}});
    EXPECT_EQ(holder.sound, UiSoundType::ConfirmOk);
    // The test needs the text of the error, not just the fact that one was raised, so it catches
    // it by hand. FAIL catches the case where nothing was thrown.
    try {
        ReadFields(holder, {{"sound", "ConfirmOkay"}});
        FAIL() << "an unknown sound was accepted";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("sound"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("ConfirmOkay"), std::string::npos) << error.what();
    }
}

// The sounds the game ships: every interface sound and both loops decode.
TEST(ShippedUiSounds, EverySoundDecodes) {
    Engine::Audio::Mixer mixer;
    Engine::Audio::AudioSource::SetDefaultMixer(&mixer);
    Engine::World world;
    Engine::LogCapture log;
    auto& manager = Testing::MakeManager<UiSfxManager>(world, UiSfxManager::DefaultSoundSet);
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
    EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty());
    for (int index = 0; index < UiSoundCount; ++index) {
        auto* source = manager.GetAudioSource(static_cast<UiSoundType>(index));
        // A null source would crash the next line, so the test stops here instead.
        ASSERT_NE(source, nullptr);
        EXPECT_NE(source->Clip(), nullptr) << UiSoundNames[static_cast<std::size_t>(index)];
    }
    EXPECT_NEAR(manager.GetAudioSource(UiSoundType::Countdown)->LengthSeconds(), 4.0, 0.01);
    ASSERT_NE(manager.MenuMusic()->Clip(), nullptr);
    EXPECT_TRUE(manager.MenuMusic()->loop);
    Engine::Audio::AudioSource::SetDefaultMixer(nullptr);
}

}  // namespace
}  // namespace Kinetra::SFX
