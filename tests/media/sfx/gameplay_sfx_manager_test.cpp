// Move sounds: debounce on game time, rejected states, failed claps, pitch ranges, and that the sound
// is really in the mix.
#include "media/sfx/gameplay_sfx_manager.h"

#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "engine/log.h"
#include "sfx_test_support.h"

namespace Kinetra::SFX {
namespace {

using Gameplay::MoveState;
using Gameplay::MoveType;

// The members are destroyed in reverse order, so the world and its components go before the mixer
// they play into, and the folder with the clip files goes last. Keep that order when adding
// members.
class GameplaySfxManagerTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Audio::AudioSource::SetDefaultMixer(&mixer);
        // The empty object and array come first because the code below fills them in by name and
        // by push_back.
        nlohmann::json set = {{"sounds", nlohmann::json::object()}, {"lists", {{"swipeHoverSounds", nlohmann::json::array()}}}};
        for (const char* name : {"defaultSpawn", "spawnClap", "subspotHover", "defaultComplete", "clapComplete",
                                 "onMoveFailedSound", "switchSides", "kinetraTimeStart", "kinetraTimeEnd", "bonus"})
            set["sounds"][name] = {{"clip", Testing::Tone(folder, name)}};
        // This is the one sound given a pitch range here. The pitch test draws from it and uses
        // defaultSpawn, which has none, as the sound with a fixed pitch.
        set["sounds"]["defaultComplete"]["pitch"] = {0.9, 1.1};
        // Seven steps give the valid indexes 0 to 6, so 7 is the first index past the end.
        for (int step = 0; step < 7; ++step)
            set["lists"]["swipeHoverSounds"].push_back({{"clip", Testing::Tone(folder, "swipe" + std::to_string(step))}});
        // The set has to be on disk before the manager is made, because MakeManager activates the
        // node once the path is set. The world owns the manager; this pointer only refers to it.
        manager = &Testing::MakeManager<GameplaySfxManager>(world, Testing::WriteSet(folder, "gameplay.json", set));
    }
    // The default mixer is a static setting that outlives the test, while the mixer itself dies
    // with the fixture, so the pointer is cleared here.
    void TearDown() override { Engine::Audio::AudioSource::SetDefaultMixer(nullptr); }

    // Steps the world to game time `seconds` in steps of `step`.
    void RunTo(double seconds, double step = 1.0 / 64.0) {
        while (world.Time().time + step / 2 < seconds) world.Step(step);
    }

    KinetraTesting::TemporaryFolder folder{"sfx"};
    Engine::Audio::Mixer mixer;
    Engine::World world;
    GameplaySfxManager* manager = nullptr;
};

TEST_F(GameplaySfxManagerTest, DebouncesOnGameTime) {
    // 0.125 is eight steps of 1/64, and both are exact in binary, so the limit can be tested to
    // the step without rounding.
    manager->debounceTime = 0.125;
    // From zero this takes 32 steps of 1/64 and lands on exactly 0.5, which the comparison of
    // lastTriggered below relies on.
    RunTo(0.5);
    for (int move = 0; move < 10; ++move) manager->PlayMoveLifecycleSound(MoveType::TOUCH, MoveState::COMPLETED);
    EXPECT_EQ(manager->defaultComplete.timesPlayed, 1) << "ten in one frame play once";
    EXPECT_DOUBLE_EQ(manager->defaultComplete.lastTriggered, 0.5);

    struct Row {
        const char* name;
        double at;
        int timesPlayed;
    };
    // The rows run in order on one manager. The first asks at 0.609375, seven steps after the
    // play, and is refused; the second asks at 0.625, eight steps after, and plays. A refused
    // request must not restart the wait, or the second would come only one step after the first
    // and be refused too.
    const Row rows[] = {
        {"one step before the debounce time", 0.5 + 0.125 - 1.0 / 64.0, 1},
        {"exactly the debounce time later", 0.5 + 0.125, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunTo(row.at);
        // The earlier plays were touches and this is a swipe. Both complete with defaultComplete,
        // so the debounce belongs to the sound and not to the type of move.
        manager->PlayMoveLifecycleSound(MoveType::SWIPE, MoveState::COMPLETED);
        EXPECT_EQ(manager->defaultComplete.timesPlayed, row.timesPlayed);
    }
}

// A sound that has never played is still held back at the start of game time. One step in, at
// 0.015625, the request is dropped. RunTo(0.11) stops after seven steps, at 0.109375, and there it
// plays.
TEST_F(GameplaySfxManagerTest, TheFirstRequestsWaitForTheDebounceTime) {
    world.Step(1.0 / 64.0);
    manager->PlayMoveLifecycleSound(MoveType::POSE, MoveState::ALIVE);
    EXPECT_EQ(manager->defaultSpawn.timesPlayed, 0);
    RunTo(0.11);
    manager->PlayMoveLifecycleSound(MoveType::POSE, MoveState::ALIVE);
    EXPECT_EQ(manager->defaultSpawn.timesPlayed, 1);
}

TEST_F(GameplaySfxManagerTest, WhichSoundEachStatePlaysAndWhatIsLogged) {
    struct Row {
        const char* name;
        MoveType type;
        MoveState state;
        bool report;
        // A pointer to member lets each row name the sound it expects, and the loop then reads
        // that sound's counter from the manager under test.
        GameplaySfxManager::MoveSound GameplaySfxManager::*played;  // null: none
        const char* warning;                                       // null: none
    };
    const Row rows[] = {
        {"touch alive", MoveType::TOUCH, MoveState::ALIVE, true, &GameplaySfxManager::defaultSpawn, nullptr},
        {"clap alive", MoveType::CLAP, MoveState::ALIVE, true, &GameplaySfxManager::spawnClap, nullptr},
        {"clap completed", MoveType::CLAP, MoveState::COMPLETED, true, &GameplaySfxManager::clapComplete, nullptr},
        {"failed clap: only the failed sound, no message", MoveType::CLAP, MoveState::FAILED, true,
         &GameplaySfxManager::onMoveFailedSound, nullptr},
        {"lead-in, not asked to report", MoveType::TOUCH, MoveState::LEADIN, false, nullptr, nullptr},
        {"lead-in, asked to report", MoveType::TOUCH, MoveState::LEADIN, true, nullptr, "Cannot trigger SFX for LEADIN."},
        {"paused clap, asked to report", MoveType::CLAP, MoveState::PAUSED, true, nullptr, "Cannot trigger SFX for PAUSED."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Half a second between rows keeps the debounce of one row from swallowing the request of
        // the next.
        RunTo(world.Time().time + 0.5);
        // A new capture for each row means the warning count below covers this row's request
        // alone.
        Engine::LogCapture log;
        manager->reportRejectedRequests = row.report;
        // The counters run on from row to row because the manager is shared, so each row compares
        // with the value just before its own request.
        const int before = row.played ? (manager->*row.played).timesPlayed : 0;
        const int failedBefore = manager->onMoveFailedSound.timesPlayed;
        manager->PlayMoveLifecycleSound(row.type, row.state);
        if (row.played) {
            EXPECT_EQ((manager->*row.played).timesPlayed, before + 1);
        }
        // A null member pointer also differs from the failed sound, so the rows that expect no
        // sound check here that the failed sound stayed quiet as well.
        if (row.played != &GameplaySfxManager::onMoveFailedSound) {
            EXPECT_EQ(manager->onMoveFailedSound.timesPlayed, failedBefore);
        }
        const auto warnings = log.Texts(Engine::LogLevel::Warning);
        if (row.warning) {
            // This has to be an ASSERT: with an empty list the next line would read past the end.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], row.warning);
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
}

TEST_F(GameplaySfxManagerTest, MovesReachItThroughTheirLifecycleEvent) {
    RunTo(0.5);
    Gameplay::MoveLifecycle::OnMoveStateChanged.Raise(MoveType::CLAP, MoveState::COMPLETED);
    EXPECT_EQ(manager->clapComplete.timesPlayed, 1);
    // Disabling must stop the manager from reacting to the event. Time then moves on by half a
    // second, so the unchanged count cannot be put down to the debounce.
    manager->SetEnabled(false);
    RunTo(1.0);
    Gameplay::MoveLifecycle::OnMoveStateChanged.Raise(MoveType::CLAP, MoveState::COMPLETED);
    EXPECT_EQ(manager->clapComplete.timesPlayed, 1);
}

TEST_F(GameplaySfxManagerTest, AnUnknownMoveTypeIsAProgrammingError) {
    RunTo(0.5);
    // The cast makes a value outside the named move types. It has to raise instead of falling back
    // to some default sound.
    EXPECT_THROW(manager->PlayMoveLifecycleSound(static_cast<MoveType>(9), MoveState::ALIVE), Engine::NotImplementedError);
}

TEST_F(GameplaySfxManagerTest, PitchStaysInItsRangeAndRepeatsWithTheSeed) {
    std::vector<float> pitches;
    for (int play = 0; play < 40; ++play) {
        // Each wait comes to 13 steps, or 0.203125 seconds, which is longer than the debounce, so
        // every request plays and draws a new pitch.
        RunTo(world.Time().time + 0.2);
        manager->PlayMoveLifecycleSound(MoveType::TOUCH, MoveState::COMPLETED);
        pitches.push_back(manager->defaultComplete.source->pitch);
    }
    // Both start values lie outside 0.9 to 1.1 on the far side, so the first pitch replaces them.
    float lowest = 2;
    float highest = 0;
    for (float pitch : pitches) {
        lowest = std::min(lowest, pitch);
        highest = std::max(highest, pitch);
    }
    EXPECT_GE(lowest, 0.9f);
    EXPECT_LE(highest, 1.1f);
    // Staying within the range is not enough, as a constant pitch would do that too. Some of the
    // 40 draws must fall in the lowest quarter, below 0.95, and some in the highest, above 1.05.
    EXPECT_LT(lowest, 0.95f);
    EXPECT_GT(highest, 1.05f);
    // A fixed range plays at exactly that pitch.
    RunTo(world.Time().time + 0.2);
    manager->PlayMoveLifecycleSound(MoveType::TOUCH, MoveState::ALIVE);
    EXPECT_EQ(manager->defaultSpawn.source->pitch, 1.0f);

    // Another manager with the same seed draws the same pitches.
    const std::string set = manager->soundSet;
    // The path was copied out first because this call destroys the manager that holds it. From
    // here on the fixture's pointer dangles until it is cleared at the end.
    world.DestroyImmediate(manager->GetNode());
    auto& again = Testing::MakeManager<GameplaySfxManager>(world, set);
    for (std::size_t play = 0; play < pitches.size(); ++play) {
        RunTo(world.Time().time + 0.2);
        again.PlayMoveLifecycleSound(MoveType::TOUCH, MoveState::COMPLETED);
        // The comparison is exact because the same seed and range must give the same sequence. It
        // stops at the first difference and prints which play it was.
        ASSERT_EQ(again.defaultComplete.source->pitch, pitches[play]) << play;
    }
    manager = nullptr;
}

TEST_F(GameplaySfxManagerTest, TheSoundIsInTheMix) {
    RunTo(0.5);
    manager->PlayMoveLifecycleSound(MoveType::TOUCH, MoveState::COMPLETED);
    manager->PlaySwipeProgressSound(6);
    manager->PlaySwipeProgressSound(7);  // past the list: nothing
    EXPECT_EQ(manager->SwipeHoverSoundCount(), 7);
    // One voice is the completed touch and the other is swipe step 6. The request for step 7 must
    // neither add a voice nor wrap round to another step.
    EXPECT_EQ(mixer.ActiveVoiceCount(), 2u);
    // 512 frames are enough to reach a peak: the test tone is 0.5 * sin(frame * 0.05), which first
    // peaks near frame 31.
    std::vector<float> block(512 * Engine::Audio::ChannelCount);
    mixer.Mix(block);
    float loudest = 0;
    for (float sample : block) loudest = std::max(loudest, std::fabs(sample));
    EXPECT_GT(loudest, 0.3f);
}

TEST_F(GameplaySfxManagerTest, TheSwitchSidesCalloutComesLater) {
    manager->PlaySwitchSidesCallout();
    // With steps of 1/64 the two checks fall at 1.203125 and 1.296875 seconds, so the callout has
    // to start between them.
    RunTo(1.2);
    EXPECT_FALSE(manager->switchSides->IsPlaying());
    RunTo(1.3);
    EXPECT_TRUE(manager->switchSides->IsPlaying());
}

TEST(GameplaySfxManagerSet, BadEntriesAreNamedAndTheRestPlays) {
    KinetraTesting::TemporaryFolder folder{"sfx-bad"};
    Engine::Audio::Mixer mixer;
    Engine::Audio::AudioSource::SetDefaultMixer(&mixer);
    // The file exists but cannot be decoded, which is a different failure from a missing file. The
    // temporary stream closes at the end of the statement, so the text is on disk before the
    // manager reads it.
    std::ofstream(folder / "broken.ogg") << "not audio";
    const nlohmann::json set = {{"sounds",
                                 {{"defaultSpawn", {{"clip", (folder / "broken.ogg").string()}}},
                                  {"defaultComplete", {{"clip", Testing::Tone(folder, "complete")}}},
                                  {"defaultCompletee", {{"clip", Testing::Tone(folder, "typo")}}}}}};
    const std::string file = Testing::WriteSet(folder, "gameplay.json", set);
    {
        Engine::World world;
        // The capture must exist before the manager is made, since the errors are logged while the
        // set is loaded.
        Engine::LogCapture log;
        auto& manager = Testing::MakeManager<GameplaySfxManager>(world, file);
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "'defaultSpawn'"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "broken.ogg"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "unknown sound 'defaultCompletee'"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, file));
        while (world.Time().time < 0.5) world.Step(1.0 / 60.0);
        manager.PlayMoveLifecycleSound(MoveType::TOUCH, MoveState::ALIVE);
        manager.PlayMoveLifecycleSound(MoveType::TOUCH, MoveState::COMPLETED);
        // Both requests come after the debounce time, so the single voice shows that one bad entry
        // does not keep the others from loading.
        EXPECT_EQ(mixer.ActiveVoiceCount(), 1u) << "the broken sound is silent, the good one plays";
    }
    {
        // A missing set: an error naming it, every sound silent.
        Engine::World world;
        Engine::LogCapture log;
        Testing::MakeManager<GameplaySfxManager>(world, (folder / "none.json").string());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "none.json"));
    }
    Engine::Audio::AudioSource::SetDefaultMixer(nullptr);
}

// The move sounds the game ships: every sound, swipe step and callout decodes.
TEST(ShippedGameplaySounds, EverySoundDecodes) {
    Engine::Audio::Mixer mixer;
    Engine::Audio::AudioSource::SetDefaultMixer(&mixer);
    {
        // The inner scope ends the world and its sources before the default mixer is cleared.
        Engine::World world;
        Engine::LogCapture log;
        auto& manager = Testing::MakeManager<GameplaySfxManager>(world, GameplaySfxManager::DefaultSoundSet);
        EXPECT_TRUE(log.Texts(Engine::LogLevel::Error).empty());
        EXPECT_TRUE(log.Texts(Engine::LogLevel::Warning).empty());
        for (const auto* sound : {&manager.defaultSpawn, &manager.spawnClap, &manager.subspotHover, &manager.defaultComplete,
                                  &manager.clapComplete, &manager.onMoveFailedSound})
            EXPECT_NE(sound->source->Clip(), nullptr) << sound->source->NodeName();
        // The callouts are held as pointers to sources, without the debounce data of a move sound,
        // hence the extra dereference.
        for (const auto* callout : {&manager.switchSides, &manager.kinetraTimeStart, &manager.kinetraTimeEnd, &manager.bonus})
            EXPECT_NE((*callout)->Clip(), nullptr) << (*callout)->NodeName();
        ASSERT_EQ(manager.SwipeHoverSoundCount(), 7);
        for (const auto& step : manager.swipeHoverSounds) EXPECT_NE(step->Clip(), nullptr) << step->NodeName();
        EXPECT_DOUBLE_EQ(manager.debounceTime, 0.1);
        // The upper end must be above the lower one, so the shipped completion sound really varies
        // in pitch.
        EXPECT_GT(manager.defaultComplete.pitchRange.y, manager.defaultComplete.pitchRange.x);
    }
    Engine::Audio::AudioSource::SetDefaultMixer(nullptr);
}

}  // namespace
}  // namespace Kinetra::SFX
