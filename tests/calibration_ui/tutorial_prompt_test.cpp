// The tutorial question's answers. "Yes" keeps the flag, so calibration goes on to the tutorial; "skip"
// marks the tutorial as done for each chosen player that still is a profile (saved at once, so the
// next launch knows), clears the flag, and both answers close the question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibration_ui/tutorial_prompt.h"
#include "core/game_manager.h"
#include "engine/node.h"
#include "engine/paths.h"
#include "engine/world.h"
#include "storage/profiles/profile_manager.h"
#include "support/temporary_folder.h"

namespace Kinetra::Core::Calibration {
namespace {

using Profiles::ProfileManager;

TEST(TutorialPromptAnswers, YesKeepsTheTutorialSkipMarksTheChosenProfilesDone) {
    KinetraTesting::TemporaryFolder data("tutorial-prompt");
    Engine::Paths::SetPersistentDataPath(data.Path());
    ProfileManager::Initialize();
    const Engine::PixelImage picture(4, 4, Engine::Color{0.5f, 0.5f, 0.5f, 1});
    struct Row {
        const char* name;
        bool skip;
        bool secondPlayer;
        bool secondDeleted;
    };
    for (const Row& row : std::vector<Row>{{"yes: the tutorial follows", false, true, false},
                                           {"skip, one player", true, false, false},
                                           {"skip, two players", true, true, false},
                                           {"skip, the second profile gone", true, true, true}}) {
        SCOPED_TRACE(row.name);
        ProfileManager::DeleteAllProfiles();
        const std::string first = ProfileManager::CreateProfile("ONE", picture, false);
        const std::string second = row.secondPlayer ? ProfileManager::CreateProfile("TWO", picture, false) : std::string();
        ProfileManager::player1ID = first;
        ProfileManager::player2ID = second;
        if (row.secondDeleted) ProfileManager::DeleteProfile(second);
        GameManager::ShouldShowTutorialPrompt = true;

        Engine::World world;
        Engine::Node& node = world.CreateNode("Prompt");
        auto& prompt = node.AddComponent<TutorialPrompt>();
        int resolved = 0;
        const auto token = prompt.OnTutorialPromptResolved.Subscribe([&resolved] { ++resolved; });
        if (row.skip) prompt.OnSkipPressed();
        else prompt.OnEnablePressed();
        prompt.OnTutorialPromptResolved.Unsubscribe(token);

        EXPECT_EQ(resolved, 1);
        EXPECT_EQ(GameManager::ShouldShowTutorialPrompt, !row.skip);
        // What a fresh launch reads from the files.
        ProfileManager::ClearProfiles();
        ProfileManager::LoadProfiles();
        ASSERT_TRUE(ProfileManager::HasProfile(first));
        EXPECT_EQ(ProfileManager::Profiles.at(first).hasCompletedTutorial, row.skip);
        if (row.secondPlayer && !row.secondDeleted) {
            EXPECT_EQ(ProfileManager::Profiles.at(second).hasCompletedTutorial, row.skip);
        }
        if (row.secondDeleted) {
            EXPECT_FALSE(ProfileManager::HasProfile(second)) << "a gone profile is not brought back by the answer";
        }
    }
    ProfileManager::DeleteAllProfiles();
    ProfileManager::player1ID.clear();
    ProfileManager::player2ID.clear();
    GameManager::ShouldShowTutorialPrompt = false;
}

}  // namespace
}  // namespace Kinetra::Core::Calibration
