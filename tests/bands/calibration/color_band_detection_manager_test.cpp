/*
 * Checks how band colours are learnt, locked, exchanged, blocked and completed, first on
 * ColorBandsCalibration alone, then through the static manager, and last how the table of fixed
 * sets is parsed. The manager's state outlives a test, so the DetectionManager fixture sets it up
 * anew each time and records three of its events by name in events_. Tests that need images paint
 * two skeletons with coloured bands and pass them in through Examine. In every colour array the
 * slots are left hand, right hand, left foot, right foot, and -1 stands for no colour.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/band_image.h"
#include "bands/calibration/color_band_detection_manager.h"
#include "bands/calibration/fixed_band_sets.h"
#include "core/game_manager.h"
#include "engine/errors.h"
#include "engine/log.h"
#include "players/player_manager.h"
#include "tracking/webcam/webcam_texture_manager.h"

namespace {

using namespace Kinetra::Core::Calibration;
using Kinetra::Core::BodyTracking::SharedSkeletonArray;
using Kinetra::Core::BodyTracking::SkeletonArray;
using Kinetra::Core::BodyTracking::UIPointType;
using Manager = ColorBandDetectionManager;
namespace Bands = Kinetra::Testing::Bands;

// These are the indexes stored in the calibrations and the fixed sets. 0 to 3 belong on wrists and
// 4 to 7 on ankles; the last test expects a table with Pink on a wrist to be refused.
constexpr int Red = 0, Yellow = 1, LightGreen = 2, DarkBlue = 3, Pink = 4, Purple = 5, DarkGreen = 6, LightBlue = 7;

void AddFrames(ColorBandsCalibration& calibration, int count, ColorBandsCalibration::ColorIndexes colors) {
    for (int frame = 0; frame < count; ++frame) calibration.AddCalibrationFrame(colors);
}

TEST(ColorBandsCalibration, LocksAbove51OfTheLast100AndUnlocksBelow10) {
    struct Case {
        int redFrames;
        int locked;
    };
    for (const auto& [redFrames, locked] : {Case{51, -1}, Case{52, Red}, Case{100, Red}}) {
        std::vector<ColorBandsCalibration> all(1);
        // The empty frames bring the history to 100 entries, so redFrames is also a percentage. 51
        // leaves the slot open and 52 locks it.
        AddFrames(all[0], 100 - redFrames, {-1, -1, -1, -1});
        AddFrames(all[0], redFrames, {Red, -1, -1, -1});
        all[0].AttemptToLockInNewCalibrations(all, false);
        EXPECT_EQ(all[0].calibratedColorIndexes[0], locked) << redFrames;
    }

    std::vector<ColorBandsCalibration> all(1);
    all[0].calibratedColorIndexes = {Red, Yellow, -1, -1};
    // Only ten frames exist here, which shows that the lower limit counts sightings and not a
    // share: Red in 9 frames out of 10 is still too few.
    AddFrames(all[0], 9, {Red, Yellow, -1, -1});
    AddFrames(all[0], 1, {-1, Yellow, -1, -1});
    // Red seen 9 times: unlocked; Yellow 10 times: kept.
    all[0].AttemptToLockInNewCalibrations(all, false);
    EXPECT_EQ(all[0].calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{-1, Yellow, -1, -1}));
}

TEST(ColorBandsCalibration, HistoryIsCircularAndCountsBreakTiesLow) {
    ColorBandsCalibration calibration;
    AddFrames(calibration, 60, {Yellow, -1, -1, -1});
    AddFrames(calibration, 50, {Red, -1, -1, -1});  // overwrites 10 Yellows
    // 110 frames went into a history of 100, so the write position has wrapped round to 10 and
    // Yellow has dropped from 60 to 50.
    EXPECT_EQ(calibration.LatestColorBufferIndex(), 10);
    // -2 is neither a colour nor the value for none, so a call that left an output unwritten would
    // show up.
    int color = -2;
    int count = -2;
    calibration.GetHighestColorCountForBone(0, color, count);
    EXPECT_EQ(color, Red) << "50 Red against 50 Yellow: the lower index";
    EXPECT_EQ(count, 50);
    // The last slot has seen nothing but -1, and such frames do not count as a colour.
    calibration.GetHighestColorCountForBone(3, color, count);
    EXPECT_EQ(color, -1);
    EXPECT_EQ(count, 0);

    Engine::LogCapture log;
    // A row of the wrong length is refused as a whole: the error is logged and the write position
    // stays at 10.
    const std::array<int, 3> shortRow{1, 2, 3};
    calibration.AddCalibrationFrame(shortRow);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Calibration Data length mismatch! 3 should be 4"));
    EXPECT_EQ(calibration.LatestColorBufferIndex(), 10);
}

TEST(ColorBandsCalibration, LockingAColourHeldElsewhereExchangesIt) {
    struct Case {
        int previousRightHand;
        int expectedLeftHandOfPlayer0;
    };
    // Player 1's right hand takes Red from player 0's left hand, which receives what the right
    // hand held before: Yellow in the first case, nothing (-1) in the second. This way the
    // exchange leaves no colour in two slots.
    for (const auto& [previous, expected] : {Case{Yellow, Yellow}, Case{-1, -1}}) {
        std::vector<ColorBandsCalibration> all{ColorBandsCalibration(0), ColorBandsCalibration(1)};
        all[0].calibratedColorIndexes = {Red, LightGreen, Pink, Purple};
        all[1].calibratedColorIndexes = {DarkBlue, previous, DarkGreen, LightBlue};
        all[1].AttemptToLockIndex(1, Red, all);
        EXPECT_EQ(all[1].calibratedColorIndexes[1], Red);
        EXPECT_EQ(all[0].calibratedColorIndexes[0], expected);
    }
    // Within one calibration too.
    std::vector<ColorBandsCalibration> one(1);
    one[0].calibratedColorIndexes = {Red, Yellow, -1, -1};
    // Red moves from slot 0 to slot 1, and the Yellow it displaces moves the other way.
    one[0].AttemptToLockIndex(1, Red, one);
    EXPECT_EQ(one[0].calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{Yellow, Red, -1, -1}));
}

TEST(ColorBandsCalibration, CompletenessAndCorrectBandsFollowTheBodyMode) {
    ColorBandsCalibration calibration;
    calibration.calibratedColorIndexes = {Red, Yellow, -1, -1};
    // The argument true asks about the hands alone, so two empty foot slots do not matter; with
    // false they make the set incomplete.
    EXPECT_TRUE(calibration.HasAllColorIndexes(true));
    EXPECT_FALSE(calibration.HasAllColorIndexes(false));
    EXPECT_TRUE(calibration.HasColorIndexForBone(UIPointType::RightHand));
    EXPECT_FALSE(calibration.HasAtLeastOneCorrectBand(true)) << "nothing seen yet";
    // Yellow on the right hand agrees with its locked colour, and one agreement is enough even
    // though the left hand saw nothing.
    AddFrames(calibration, 5, {-1, Yellow, Pink, -1});
    EXPECT_TRUE(calibration.HasAtLeastOneCorrectBand(true));
    // Clearing removes the history along with the locked colours: the right hand had five Yellow
    // frames and afterwards reports no colour.
    calibration.ClearAllCalibrationData();
    EXPECT_FALSE(calibration.HasAnyColorIndexes());
    int color = 0;
    int count = 0;
    calibration.GetHighestColorCountForBone(1, color, count);
    EXPECT_EQ(color, -1);
}

// Starts each test with two players, full body mode and every image examined. TearDown puts back
// the body mode, the mirroring flag and the skeleton assignment, because all three are static and
// would carry over into later tests.
class DetectionManager : public ::testing::Test {
protected:
    void SetUp() override {
        Kinetra::Core::GameManager::SetBodyMode(BodyMode::FullBody);
        // The images here are laid out as captured and matched unmirrored; mirroring has its own case.
        Kinetra::WebcamManagement::WebcamTextureManager::mirrorCameraImage = false;
        defaultAssignment_ = Manager::skeletonsForPlayers;
        Manager::PlayerCountChanged(2);
        // Entering calibration also drops locked colours and blocks, as
        // BlockingTwiceUnlocksOnlyTheFirstTime checks, so none are left from an earlier test.
        Manager::ApplyGameState(Manager::CalibrationIntervals::EveryFrame, true);
        // Subscribing after the setup calls keeps whatever they raise out of events_.
        updated_ = {Manager::OnColorBandsDetectionUpdated, [this](const Manager::Calibrations&) { events_.push_back("updated"); }};
        completed_ = {Manager::OnColorBandsDetectionCompleted, [this](const Manager::Calibrations&) { events_.push_back("completed"); }};
        found_ = {Manager::OnColorMatchesFound, [this](const std::vector<ColorBandMatches>&) { events_.push_back("matches"); }};
    }
    void TearDown() override {
        Kinetra::Core::GameManager::SetBodyMode(BodyMode::FullBody);
        Kinetra::WebcamManagement::WebcamTextureManager::mirrorCameraImage = true;
        Manager::skeletonsForPlayers = defaultAssignment_;
        Manager::ApplyGameState(Manager::CalibrationIntervals::Never, false);
    }

    static ColorBandsCalibration& Of(int player) { return Manager::calibrations[static_cast<std::size_t>(player)]; }

    using BodyMode = Kinetra::Core::GameManager::BodyMode;
    // Declared before the subscriptions whose callbacks write to it, so it is destroyed after
    // them.
    std::vector<std::string> events_;

private:
    Manager::SkeletonAssignment defaultAssignment_;
    Engine::ScopedSubscription<const Manager::Calibrations&> updated_;
    Engine::ScopedSubscription<const Manager::Calibrations&> completed_;
    Engine::ScopedSubscription<const std::vector<ColorBandMatches>&> found_;
};

// Player 0 wears its set on skeleton 1, player 1 on skeleton 0 (array order reversed).
struct TwoPlayerImage {
    SharedSkeletonArray skeletons;
    Bands::BandImage image{640, 480};
};

// The person at 0.7 comes first in the array but wears player 1's bands, so skeleton 0 belongs to
// player 1 and skeleton 1 to player 0. Code that mixes up player and skeleton indexes then gets
// the wrong colours instead of passing by chance.
TwoPlayerImage PaintTwoPlayers(std::array<int, 4> player0, std::array<int, 4> player1) {
    const std::vector<Bands::PaintedPerson> people{{Bands::StandingSkeleton(0.7f), player1},
                                                   {Bands::StandingSkeleton(0.3f), player0}};
    TwoPlayerImage result;
    result.skeletons = std::make_shared<const SkeletonArray>(SkeletonArray{people[0].skeleton, people[1].skeleton});
    result.image.Paint(people, {1.0f, 3.0f, 3});
    return result;
}

void UseReversedSkeletons() {
    // The result is indexed by player and holds skeleton indexes: player 0 gets skeleton 1.
    Manager::skeletonsForPlayers = [](int, const SkeletonArray&, std::vector<int>& result) { result = {1, 0}; };
}

// Each call passes the same shared array, not a copy. That matters to the tests using
// PlayerManager, where only an array the players were assigned to is learnt from.
void Examine(const TwoPlayerImage& scene, int images) {
    for (int image = 0; image < images; ++image)
        Manager::CalibrationDataGenerated(scene.skeletons, scene.image.Pixels(), scene.image.Width(), scene.image.Height());
}

TEST_F(DetectionManager, CalibrationLocksTheSeenBandsAndCompletes) {
    UseReversedSkeletons();
    const auto scene = PaintTwoPlayers(Bands::Player0Bands, Bands::Player1Bands);
    // Both players show all their bands in every image, so after 51 images each slot stands at the
    // limit without passing it.
    Examine(scene, 51);
    EXPECT_FALSE(Of(0).HasAnyColorIndexes());
    EXPECT_EQ(events_.back(), "updated");
    // The 52nd image takes all eight slots over the limit at once, which turns the event from
    // "updated" into "completed".
    Examine(scene, 1);
    EXPECT_EQ(Of(0).calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{Red, Yellow, Pink, Purple}));
    EXPECT_EQ(Of(1).calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{LightGreen, DarkBlue, DarkGreen, LightBlue}));
    EXPECT_EQ(Of(0).skeletalIndex, 1);
    EXPECT_EQ(events_.back(), "completed");
    EXPECT_TRUE(Manager::AreCorrectBandsDetected());
}

TEST_F(DetectionManager, AForcedAssignmentIsReannouncedWithEachExaminedImage) {
    UseReversedSkeletons();
    Manager::ForceColorAssignment();
    EXPECT_EQ(Of(0).calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{Red, Yellow, Purple, DarkGreen}));
    EXPECT_EQ(Of(1).calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{DarkBlue, LightGreen, LightBlue, Pink}));
    // Only the events of the two images below are to be compared, not any raised by the forced
    // assignment.
    events_.clear();
    // The painted bands are the forced sets, so the images agree with what is already assigned.
    const auto scene = PaintTwoPlayers({Red, Yellow, Purple, DarkGreen}, {DarkBlue, LightGreen, LightBlue, Pink});
    Examine(scene, 2);
    EXPECT_EQ(events_, (std::vector<std::string>{"completed", "matches", "completed", "matches"}));
    EXPECT_EQ(Of(1).LatestColorBufferIndex(), 2) << "the history keeps filling";

    // Shown mirrored, each limb keeps the band it wears: the model sees the image as captured.
    Kinetra::WebcamManagement::WebcamTextureManager::mirrorCameraImage = true;
    Manager::ForceColorAssignment();
    EXPECT_EQ(Of(0).calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{Red, Yellow, Purple, DarkGreen}));
    EXPECT_EQ(Of(1).calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{DarkBlue, LightGreen, LightBlue, Pink}));
    // A model fed the mirrored image would see each player's sides exchanged.
    Manager::ForceColorAssignment(true);
    // Left and right are exchanged within the hands and within the feet: Red, Yellow, Purple,
    // DarkGreen becomes Yellow, Red, DarkGreen, Purple.
    EXPECT_EQ(Of(0).calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{Yellow, Red, DarkGreen, Purple}));
    EXPECT_EQ(Of(1).calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{LightGreen, DarkBlue, Pink, LightBlue}));
    Manager::DebugSkipCalibration();
    // Skipping gives player 1 a different set from forcing: DarkGreen and LightBlue on the feet,
    // where forcing gave LightBlue and Pink.
    EXPECT_EQ(Of(1).calibratedColorIndexes, (ColorBandsCalibration::ColorIndexes{LightGreen, DarkBlue, DarkGreen, LightBlue}));
    // The examined images had put player 1 on skeleton 0, so skipping sets the skeleton index as
    // well.
    EXPECT_EQ(Of(1).skeletalIndex, 1);
}

TEST_F(DetectionManager, BlocksFollowThePlayerNotTheSkeletonIndex) {
    // The player manager's own assignment, made when the array was published: player 0 stands left,
    // at skeleton 1.
    using Kinetra::Core::Player::PlayerManager;
    Manager::skeletonsForPlayers = &PlayerManager::AssignedSkeletonsForPlayers;
    Manager::BlockColorForPlayerOnLimb(0, UIPointType::LeftHand, Red);
    const auto scene = PaintTwoPlayers(Bands::Player0Bands, Bands::Player1Bands);
    PlayerManager::ConfigureNewPlayers(2);
    // The players have to be assigned from this array before it is examined; otherwise its images
    // would add nothing to their histories.
    PlayerManager::TrackedPointsUpdated(scene.skeletons);
    // 60 images are more than the 52 a lock needs, so only the block can keep Red out of the left
    // hand. Red is also the one wrist colour left over, so the auto-fill has to respect the block
    // too.
    Examine(scene, 60);
    EXPECT_EQ(Of(0).calibratedColorIndexes[0], -1);
    EXPECT_EQ(Of(0).calibratedColorIndexes[1], Yellow);
    EXPECT_EQ(Of(1).calibratedColorIndexes[0], LightGreen);
    // The player list is static and has to be emptied for the tests that follow.
    PlayerManager::players.clear();
}

TEST_F(DetectionManager, ReusesThePlayersAssignmentInsteadOfChoosingAgain) {
    using Kinetra::Core::Player::PlayerManager;
    Manager::skeletonsForPlayers = &PlayerManager::AssignedSkeletonsForPlayers;
    const auto scene = PaintTwoPlayers(Bands::Player0Bands, Bands::Player1Bands);
    PlayerManager::ConfigureNewPlayers(2);

    // Pixels of an array the players were never assigned to teach nobody anything.
    Examine(scene, 3);
    EXPECT_EQ(Of(0).LatestColorBufferIndex(), 0);
    EXPECT_EQ(Of(1).LatestColorBufferIndex(), 0);

    // Choosing moves the crossover bookkeeping (here a crossover undone at the next meeting):
    // examining the same array must not move it again.
    PlayerManager::didCrossover = true;
    PlayerManager::TrackedPointsUpdated(scene.skeletons);
    // Taken after the assignment and before the images, so a second choice made during Examine
    // would show as a difference.
    const bool awaiting = PlayerManager::awaitingCrossover;
    const bool crossed = PlayerManager::didCrossover;
    const std::vector<int> chosen{PlayerManager::players[0]->currentSkeletonIndex, PlayerManager::players[1]->currentSkeletonIndex};
    Examine(scene, 3);
    EXPECT_EQ(PlayerManager::awaitingCrossover, awaiting);
    EXPECT_EQ(PlayerManager::didCrossover, crossed);
    // 3 and not 6: the three images from before the assignment were not recorded.
    EXPECT_EQ(Of(0).LatestColorBufferIndex(), 3);
    EXPECT_EQ(Of(0).skeletalIndex, chosen[0]);
    EXPECT_EQ(Of(1).skeletalIndex, chosen[1]);
    PlayerManager::players.clear();
    PlayerManager::awaitingCrossover = PlayerManager::didCrossover = false;
}

TEST_F(DetectionManager, ARejectedColourDoesNotComeBack) {
    // Player 0's left hand has seen Red for 100 images and locked it; the player rejects it.
    AddFrames(Of(0), 100, {Red, Yellow, Pink, Purple});
    // Filling the histories directly replaces 100 painted images; every slot is then well above
    // the limit, and one attempt locks all eight.
    AddFrames(Of(1), 100, {LightGreen, DarkBlue, DarkGreen, LightBlue});
    Manager::AttemptColorBandCalibration();
    // An assertion that ends the test, since rejecting a colour means nothing unless it was locked
    // first.
    ASSERT_EQ(events_.back(), "completed");
    // Takes no colour: it blocks the one the slot holds at the moment, here Red, and empties the
    // slot.
    Manager::BlockCurrentColorForPlayerOnLimb(0, UIPointType::LeftHand);
    EXPECT_EQ(Of(0).calibratedColorIndexes[0], -1);

    // The history still says Red, and Red is the one wrist colour left: neither locking nor the
    // auto-fill may give it back.
    Manager::AttemptColorBandCalibration();
    EXPECT_EQ(Of(0).calibratedColorIndexes[0], -1);
    EXPECT_EQ(events_.back(), "updated");
    // The block applies to one limb of one player. No slot holds Red any more, so it counts as
    // available.
    EXPECT_TRUE(Manager::IsColorIndexAvailableForCalibration(Red));
}

TEST_F(DetectionManager, TheLastMissingSlotsAreFilledWhenOnlyOneColourIsLeft) {
    Of(0).calibratedColorIndexes = {Red, -1, Pink, Purple};
    Of(1).calibratedColorIndexes = {LightGreen, DarkBlue, DarkGreen, -1};
    // The argument true asks about the wrist colours. Red, LightGreen and DarkBlue are taken,
    // which leaves Yellow.
    EXPECT_EQ(Manager::IdentifySingleUnusedColor(true), Yellow);
    Manager::AttemptColorBandCalibration();
    EXPECT_EQ(Of(0).calibratedColorIndexes[1], Yellow);
    // The same reasoning for the feet: Pink, Purple and DarkGreen are taken, which leaves
    // LightBlue.
    EXPECT_EQ(Of(1).calibratedColorIndexes[3], LightBlue);
    EXPECT_EQ(events_.back(), "completed");

    // Two empty hand slots: nothing is guessed.
    Of(0).calibratedColorIndexes = {-1, -1, Pink, Purple};
    // Player 1 holds LightGreen and DarkBlue, so Red and Yellow are both free and neither can be
    // told to belong to a particular hand.
    EXPECT_EQ(Manager::IdentifySingleUnusedColor(true), -1);
    EXPECT_FALSE(Manager::AutoAssignFinalColorsIfPossible());
    EXPECT_EQ(Of(0).calibratedColorIndexes[0], -1);
}

TEST_F(DetectionManager, ArmsOnlyIgnoresTheFeet) {
    Kinetra::Core::GameManager::SetBodyMode(BodyMode::ArmsOnly);
    Of(0).calibratedColorIndexes = {Red, Yellow, Pink, -1};
    // The feet are wrong in two ways, Pink twice and two empty slots, yet the arms-only check
    // passes because the four hand colours are present and distinct.
    Of(1).calibratedColorIndexes = {LightGreen, DarkBlue, Pink, -1};
    EXPECT_TRUE(Manager::AllCalibrationsComplete());
    Kinetra::Core::GameManager::SetBodyMode(BodyMode::FullBody);
    EXPECT_FALSE(Manager::AllCalibrationsComplete());
    // Now Red is on a hand of both players, a clash that counts in arms-only mode too.
    Of(1).calibratedColorIndexes = {LightGreen, Red, Pink, LightBlue};
    Kinetra::Core::GameManager::SetBodyMode(BodyMode::ArmsOnly);
    EXPECT_FALSE(Manager::AllCalibrationValuesUnique());
}

TEST_F(DetectionManager, BlockingTwiceUnlocksOnlyTheFirstTime) {
    Of(0).calibratedColorIndexes = {Red, Yellow, Pink, Purple};
    Manager::BlockColorForPlayerOnLimb(0, UIPointType::RightHand, Yellow);
    EXPECT_EQ(Of(0).calibratedColorIndexes[1], -1);
    // The colour is put back by hand to show that repeating a known block leaves the slot alone.
    Of(0).calibratedColorIndexes[1] = Yellow;
    Manager::BlockColorForPlayerOnLimb(0, UIPointType::RightHand, Yellow);
    EXPECT_EQ(Of(0).calibratedColorIndexes[1], Yellow);
    EXPECT_TRUE(Manager::IsColorBlocked(0, UIPointType::RightHand, Yellow));
    EXPECT_FALSE(Manager::IsColorBlocked(1, UIPointType::RightHand, Yellow));
    Manager::ApplyGameState(Manager::CalibrationIntervals::EveryFrame, true);
    EXPECT_FALSE(Manager::IsColorBlocked(0, UIPointType::RightHand, Yellow)) << "calibration forgets blocks";
    EXPECT_FALSE(Of(0).HasAnyColorIndexes());
    EXPECT_TRUE(Manager::calibrationIsActive);
    EXPECT_TRUE(Manager::continuousCalibration);
}

TEST_F(DetectionManager, ExaminesAtTheIntervalOfTheState) {
    int examined = 0;
    // Counts the images that get as far as ColorBandFinder, which tells examined images from
    // skipped ones. The hook refers to the local counter and is declared after it, so it is
    // destroyed first.
    Engine::ScopedSubscription<std::span<const std::uint8_t>, int, int> hook(
        ColorBandFinder::onPreprocessedPixels, [&](std::span<const std::uint8_t>, int, int) { ++examined; });
    const auto scene = PaintTwoPlayers({-1, -1, -1, -1}, {-1, -1, -1, -1});
    using State = Kinetra::Core::GameManager::GameState;
    Manager::GameStateChanged(State::Play);
    EXPECT_FALSE(Manager::calibrationIsActive);
    // With an interval of 15, the first 14 images are skipped and the next one is examined.
    Examine(scene, 14);
    EXPECT_EQ(examined, 0);
    Examine(scene, 1);
    EXPECT_EQ(examined, 1);
    // Finished keeps the interval; the counter starts again.
    Manager::GameStateChanged(State::Finished);
    EXPECT_EQ(Manager::CalibrationInterval, 15);
    Examine(scene, 15);
    EXPECT_EQ(examined, 2);
    Manager::GameStateChanged(State::Idle);
    // Idle examines nothing, however many images arrive.
    Examine(scene, 100);
    EXPECT_EQ(examined, 2);
    Manager::GameStateChanged(State::Calibration);
    EXPECT_TRUE(Manager::continuousCalibration);
    // Calibration examines every image, so three more take the count from 2 to 5.
    Examine(scene, 3);
    EXPECT_EQ(examined, 5);
    Manager::GameStateChanged(State::Tutorial);
    EXPECT_FALSE(Manager::continuousCalibration);
    EXPECT_EQ(Manager::CalibrationInterval, 15);
    try {
        // A number with no matching state has to throw, and the message has to contain it. FAIL is
        // reached only if nothing was thrown.
        Manager::GameStateChanged(static_cast<State>(17));
        FAIL();
    } catch (const Engine::NotImplementedError& error) {
        EXPECT_STREQ(error.what(), "Calibration Manager does not handle game state: 17");
    }
    Manager::CalibrationDataGenerated(nullptr, scene.image.Pixels(), 640, 480);
    EXPECT_EQ(examined, 5);
}

TEST_F(DetectionManager, PlayersWithoutASkeletonAddNothing) {
    // -1 marks a player for whom no skeleton was found.
    Manager::skeletonsForPlayers = [](int, const SkeletonArray&, std::vector<int>& result) { result = {0, -1}; };
    const auto scene = PaintTwoPlayers(Bands::Player0Bands, Bands::Player1Bands);
    Examine(scene, 3);
    // Player 0 goes on learning from the same images although player 1 is missing.
    EXPECT_EQ(Of(0).LatestColorBufferIndex(), 3);
    EXPECT_EQ(Of(1).LatestColorBufferIndex(), 0);
    EXPECT_EQ(Of(1).skeletalIndex, -1);
    // Index 2 lies past the two players and is answered with false.
    EXPECT_FALSE(Manager::AreCorrectBandsDetectedForPlayer(2));
    Manager::PlayerCountChanged(0);
    // With no players the two questions differ: calibration does not count as complete, while the
    // band check finds nothing wrong and returns true.
    EXPECT_FALSE(Manager::AllCalibrationsComplete());
    EXPECT_TRUE(Manager::AreCorrectBandsDetected());
}

}  // namespace

namespace {

using Kinetra::Core::Calibration::FixedBandSets;

TEST(FixedBandSets, TheShippedTableHoldsPlayerOnesAndPlayerTwosSets) {
    const auto& sets = FixedBandSets::Get();
    // Ends the test before the indexing below if the table is too short.
    ASSERT_GE(sets.size(), 2u);
    // These are the sets that ForceColorAssignment hands out in the manager tests above.
    EXPECT_EQ(sets[0], (FixedBandSets::Set{0, 1, 5, 6})) << "Red, Yellow, Purple, DarkGreen";
    EXPECT_EQ(sets[1], (FixedBandSets::Set{3, 2, 7, 4})) << "DarkBlue, LightGreen, LightBlue, Pink";
}

TEST(FixedBandSets, AMalformedTableIsAnErrorNamingTheFileAndField) {
    struct Row {
        const char* name;
        const char* document;
        const char* field;
    };
    // Each row breaks one rule, and field is the path the error has to name. The empty second
    // player in some rows is there because a table with fewer than two players is reported under
    // "players" instead.
    const Row rows[] = {
        {"no players", R"({})", "players"},
        {"one set", R"({"players": [{"leftWrist": "Red", "rightWrist": "Yellow", "leftAnkle": "Pink", "rightAnkle": "Purple"}]})", "players"},
        {"unknown colour",
         R"({"players": [{"leftWrist": "Teal", "rightWrist": "Yellow", "leftAnkle": "Pink", "rightAnkle": "Purple"}, {}]})",
         "players[0].leftWrist"},
        {"ankle colour on a wrist",
         R"({"players": [{"leftWrist": "Red", "rightWrist": "Pink", "leftAnkle": "Purple", "rightAnkle": "DarkGreen"}, {}]})",
         "players[0].rightWrist"},
        {"a colour worn twice",
         R"({"players": [{"leftWrist": "Red", "rightWrist": "Yellow", "leftAnkle": "Pink", "rightAnkle": "Purple"},
                         {"leftWrist": "Red", "rightWrist": "DarkBlue", "leftAnkle": "DarkGreen", "rightAnkle": "LightBlue"}]})",
         "players[1].leftWrist"},
        {"missing limb", R"({"players": [{"leftWrist": "Red"}, {}]})", "players[0].rightWrist"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row, so a message from an earlier row cannot satisfy the checks.
        Engine::LogCapture log;
        EXPECT_FALSE(FixedBandSets::FromJson(nlohmann::json::parse(row.document), "FixedBandSets.json").has_value());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "FixedBandSets.json"));
        // The colon closes the path: an error about "players[0].leftWrist" does not pass for one
        // about "players".
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, std::string("field ") + row.field + ":"));
    }
}

}  // namespace
