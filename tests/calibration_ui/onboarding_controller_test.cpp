/*
 * Tests the two paged instruction flows of the calibration UI: the onboarding slideshow, and the
 * band-assignment pages that end in a checklist or lead straight on. Each fixture builds a small
 * world and wires a controller by hand while its root node is inactive, then activates the root so
 * that the controller finds its references in place. The tests turn pages by calling handlers or
 * firing events, and read the outcome from node activity and public fields. Game mode, body mode,
 * the tutorial flag and the attempt count are static: they outlive a world and have to be set
 * before the controller is built.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "calibration_ui/calibration_ui_controller.h"
#include "calibration_ui/onboarding_controller.h"
#include "core/game_manager.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::Core::Calibration {
namespace {

// Each button sits on a node of its own, so that node's active flag tells whether this one button
// is shown. The world owns both, and the reference ends with it.
Engine::Button& MakeButton(Engine::World& world, const std::string& name) { return world.CreateNode(name).AddComponent<Engine::Button>(); }

// An onboarding screen with three full-body and two arms-only pages, its buttons and a timer.
struct OnboardingFixture : ::testing::Test {
    std::unique_ptr<Engine::World> world = std::make_unique<Engine::World>();
    OnboardingController* onboarding = nullptr;

    // These values are static and carry over from one test to the next, so each test has to start
    // from a known set of them.
    void SetUp() override {
        GameManager::SetGameMode(GameManager::GameMode::Solo);
        GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
        GameManager::ShouldShowTutorialPrompt = false;
        OnboardingController::hasViewedArmsOnlyOnboardingBefore = false;
    }
    // OnStart runs at the end of this method, so the body mode must be set before the call, and
    // nothing the controller needs at its start can be added afterwards.
    void Make() {
        Engine::Node& root = world->CreateNode("Onboarding");
        root.SetActive(false);
        onboarding = &root.AddComponent<OnboardingController>();
        onboarding->nextButton = &MakeButton(*world, "Next");
        onboarding->backButton = &MakeButton(*world, "Back");
        onboarding->playButton = &MakeButton(*world, "Play");
        onboarding->skipButton = &MakeButton(*world, "Skip");
        onboarding->instructionText = &world->CreateNode("Text").AddComponent<Engine::Text>();
        onboarding->autoProgressTimer = &world->CreateNode("Timer").AddComponent<Utility::Timer>();
        // The tests do not wait out these 6 seconds: they fire the timeout event by hand and only
        // read whether the timer runs.
        onboarding->autoProgressTimer->waitTime = 6;
        for (int i = 0; i < 3; ++i) onboarding->defaultInstructions.emplace_back(&Page("Full" + std::to_string(i)));
        for (int i = 0; i < 2; ++i) onboarding->armsOnlyInstructions.emplace_back(&Page("Arms" + std::to_string(i)));
        root.SetActive(true);
        onboarding->OnStart();
    }
    OnboardingInstruction& Page(const std::string& text) {
        auto& page = world->CreateNode(text).AddComponent<OnboardingInstruction>();
        page.text = text;
        return page;
    }
    bool Shown(const Engine::Live<Engine::Button>& button) const { return button->GetNode().ActiveSelf(); }
};

TEST_F(OnboardingFixture, PagesTurnByButtonOrTimerAndTheLastPageWaitsForPlay) {
    struct Row {
        const char* name;
        GameManager::BodyMode body;
        std::vector<std::string> texts;
    };
    const Row rows[] = {{"full body", GameManager::BodyMode::FullBody, {"Full0", "Full1", "Full2"}},
                        {"arms only", GameManager::BodyMode::ArmsOnly, {"Arms0", "Arms1"}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameManager::SetBodyMode(row.body);
        // Replacing the world destroys the former row's nodes, so the old onboarding pointer must
        // not be used until Make sets a new one.
        world = std::make_unique<Engine::World>();
        Make();
        for (std::size_t page = 0; page < row.texts.size(); ++page) {
            EXPECT_EQ(onboarding->instructionText->text, row.texts[page]);
            const bool last = page + 1 == row.texts.size();
            EXPECT_EQ(Shown(onboarding->playButton), last);
            EXPECT_EQ(Shown(onboarding->nextButton), !last);
            EXPECT_EQ(Shown(onboarding->skipButton), !last);
            EXPECT_EQ(onboarding->autoProgressTimer->IsRunning(), !last) << "auto-advance stops on the last page";
            // Even pages turn by the Next button and odd ones by the timer. Full body goes from 0
            // to 1 by button and from 1 to 2 by timer; arms only has just the step from 0 to 1, by
            // button.
            if (!last) (page % 2 == 0 ? onboarding->nextButton->onClick : onboarding->autoProgressTimer->onTimeout).Invoke();
        }
        // The handler is called directly because the Next button is hidden by now. The index has
        // to stay at 2 with three pages and at 1 with two.
        onboarding->OnNextButtonClicked();
        EXPECT_EQ(onboarding->currentPage, static_cast<int>(row.texts.size()) - 1) << "no page past the last";
        onboarding->backButton->onClick.Invoke();
        EXPECT_EQ(onboarding->currentPage, static_cast<int>(row.texts.size()) - 2);
        // The test does not reset this static flag between rows, so the full-body row comes first,
        // while the false from SetUp still stands.
        EXPECT_EQ(OnboardingController::hasViewedArmsOnlyOnboardingBefore, row.body == GameManager::BodyMode::ArmsOnly);
    }
}

// Make does not fit here: it runs OnStart itself and leaves no moment to attach the prompt first.
TEST_F(OnboardingFixture, TheTutorialQuestionHoldsTheSlideshowUntilAnswered) {
    GameManager::ShouldShowTutorialPrompt = true;
    Engine::Node& promptNode = world->CreateNode("Prompt");
    auto& prompt = promptNode.AddComponent<TutorialPrompt>();
    // The prompt starts hidden, so finding it active later shows that starting the controller
    // opened it.
    promptNode.SetActive(false);
    Engine::Node& root = world->CreateNode("Onboarding");
    root.SetActive(false);
    onboarding = &root.AddComponent<OnboardingController>();
    onboarding->tutorialPrompt = &prompt;
    onboarding->autoProgressTimer = &world->CreateNode("Timer").AddComponent<Utility::Timer>();
    // Two pages are needed because the timer stops on the last page: with a single page it would
    // not run even after the question is answered.
    for (int i = 0; i < 2; ++i) onboarding->defaultInstructions.emplace_back(&Page("Full" + std::to_string(i)));
    root.SetActive(true);
    onboarding->OnStart();
    EXPECT_TRUE(promptNode.ActiveSelf());
    EXPECT_FALSE(onboarding->autoProgressTimer->IsRunning());
    prompt.OnSkipPressed();
    EXPECT_FALSE(promptNode.ActiveSelf());
    EXPECT_TRUE(onboarding->autoProgressTimer->IsRunning());
    EXPECT_FALSE(GameManager::ShouldShowTutorialPrompt) << "skipping clears the flag";
}

// Band assignment: a page set per mode and body mode; the checklist only on the first attempt.
struct BandAssignmentFixture : ::testing::Test {
    std::unique_ptr<Engine::World> world = std::make_unique<Engine::World>();
    BandAssignmentUIController* bands = nullptr;

    // The attempt count is static, and a test below raises it to 2. The game and body modes are
    // not reset here, so each test sets its own before Make.
    void TearDown() override { CalibrationUIController::ResetCalibrationAttempts(); }
    Engine::Node& Node(const std::string& name) { return world->CreateNode(name); }
    void Make() {
        Engine::Node& root = Node("Bands");
        root.SetActive(false);
        bands = &root.AddComponent<BandAssignmentUIController>();
        bands->instructions = &Node("Instructions");
        bands->readinessChecklist = &Node("Checklist");
        bands->mainHeadline = &Node("Main");
        bands->endHeadline = &Node("End");
        bands->item2FullBody = &Node("Item2Full");
        bands->item2ArmsOnly = &Node("Item2Arms");
        bands->instructionsNextButton = &MakeButton(*world, "Next");
        bands->checklistNextButton = &MakeButton(*world, "Ready");
        bands->backButton = &MakeButton(*world, "Back");
        // The table holds pointers to the controller's own page lists, so emplace_back fills those
        // and not copies. Only the solo arms-only set has two pages; names are numbered from 0, as
        // in soloArms1.
        for (auto [set, name, count] : {std::tuple{&bands->soloFullBodyScreens, "soloFull", 3}, {&bands->soloArmsOnlyScreens, "soloArms", 2},
                                        {&bands->multiFullBodyScreens, "multiFull", 3}, {&bands->multiArmsOnlyScreens, "multiArms", 3}})
            for (int i = 0; i < count; ++i) set->emplace_back(&Node(std::string(name) + std::to_string(i)));
        root.SetActive(true);
    }
    // Returns the name of the first active page in the chosen set, or an empty string when none is
    // active. A second active page would go unnoticed.
    std::string ShownPage() const {
        for (const auto& page : bands->currentScreenSet)
            if (page->ActiveSelf()) return page->Name();
        return "";
    }
};

TEST_F(BandAssignmentFixture, ThePagesFollowTheModeAndBodyMode) {
    struct Row {
        const char* name;
        GameManager::GameMode mode;
        GameManager::BodyMode body;
        const char* first;
        std::size_t count;
    };
    // Versus and Team both use the multi sets. Three of the sets have three pages, so the name of
    // the first page is what tells them apart.
    const Row rows[] = {{"solo full body", GameManager::GameMode::Solo, GameManager::BodyMode::FullBody, "soloFull0", 3},
                        {"solo arms only", GameManager::GameMode::Solo, GameManager::BodyMode::ArmsOnly, "soloArms0", 2},
                        {"versus full body", GameManager::GameMode::Versus, GameManager::BodyMode::FullBody, "multiFull0", 3},
                        {"team arms only", GameManager::GameMode::Team, GameManager::BodyMode::ArmsOnly, "multiArms0", 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameManager::SetGameMode(row.mode);
        GameManager::SetBodyMode(row.body);
        world = std::make_unique<Engine::World>();
        Make();
        EXPECT_EQ(ShownPage(), row.first);
        EXPECT_EQ(bands->currentScreenSet.size(), row.count);
        EXPECT_TRUE(bands->mainHeadline->ActiveSelf());
    }
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
}

// Solo arms only has two pages, so one Next reaches the last page and its end headline, and the
// second opens the checklist. Back from there must land on page 1, not page 0.
TEST_F(BandAssignmentFixture, FirstAttemptEndsInTheChecklistAndBackReturnsToTheLastPage) {
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    GameManager::SetBodyMode(GameManager::BodyMode::ArmsOnly);
    Make();
    bands->OnInstructionsNext();
    EXPECT_EQ(ShownPage(), "soloArms1");
    EXPECT_TRUE(bands->endHeadline->ActiveSelf());
    bands->OnInstructionsNext();
    EXPECT_TRUE(bands->ChecklistShown());
    EXPECT_TRUE(bands->item2ArmsOnly->ActiveSelf());
    EXPECT_FALSE(bands->item2FullBody->ActiveSelf());
    bands->OnBack();
    EXPECT_FALSE(bands->ChecklistShown());
    EXPECT_EQ(ShownPage(), "soloArms1");
    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
}

TEST_F(BandAssignmentFixture, AfterAFailedBandCheckTheLastPageLeadsStraightOn) {
    // Set before Make, so the controller already sees the raised count when it is activated.
    CalibrationUIController::CurrentCalibrationAttempts = 2;
    GameManager::SetGameMode(GameManager::GameMode::Solo);
    GameManager::SetBodyMode(GameManager::BodyMode::FullBody);
    Make();
    EXPECT_TRUE(bands->instructionsNextButton->GetNode().ActiveSelf());
    EXPECT_FALSE(bands->checklistNextButton->GetNode().ActiveSelf());
    // Two steps go from page 0 to page 2, the last of three. There the checklist's button takes
    // over from Next, although the checklist itself stays hidden.
    bands->OnInstructionsNext();
    bands->OnInstructionsNext();
    EXPECT_FALSE(bands->instructionsNextButton->GetNode().ActiveSelf());
    EXPECT_TRUE(bands->checklistNextButton->GetNode().ActiveSelf());
    EXPECT_FALSE(bands->ChecklistShown());
}

}  // namespace
}  // namespace Kinetra::Core::Calibration
