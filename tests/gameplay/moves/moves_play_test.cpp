// A choreography of every new kind through the move manager, played frame by frame with scripted
// limbs: a straight swipe, a clockwise and a counter-clockwise curved swipe, a pose and a clap are
// each made once, turn alive at their span's end and score once; a swipe whose payload does not
// parse is left out with its event and index named, and the rest of the collection plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/choreography.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_event_player.h"
#include "engine/log.h"
#include "gameplay/moves/clap.h"
#include "gameplay/moves/pose.h"
#include "gameplay/moves/swipe.h"
#include "move_fixture.h"

namespace Kinetra::Gameplay::Testing {
namespace {

using Engine::Audio::Choreography;
using Engine::Audio::EventTrack;
using Engine::Audio::TrackEvent;
using MoveTypes::Clap;
using MoveTypes::Pose;
using MoveTypes::Swipe;

// The payload travels as a string of its own inside the move, so a swipe's or pose's JSON is
// escaped here and has to be parsed a second time. That is what lets one broken payload sit in a
// collection that otherwise parses.
nlohmann::json Move(int limb, MoveType type, int x, int y, std::string payload) {
    return {{"limb", limb}, {"type", static_cast<int>(type)}, {"position", {{"x", x}, {"y", y}}}, {"lifespan", 4000.0}, {"payload", payload}};
}

std::string SwipeText(int x, int y, bool curved, bool counterClockwise) {
    return nlohmann::json{{"endPosition", {{"x", x}, {"y", y}}}, {"isCurvedSwipe", curved}, {"isCounterClockwise", counterClockwise}}.dump();
}

// Yields an object with the single key "moves", the text that one track event carries.
std::string Collection(std::vector<nlohmann::json> moves) { return nlohmann::json{{"moves", moves}}.dump(); }

class MovesPlayTest : public MoveFixture {
protected:
    // Samples per second for the event spans and for the sample clock the frame loop derives from
    // them.
    static constexpr std::int64_t Rate = 48000;

    void SetUp() override {
        MoveFixture::SetUp();
        GameManager::SetGameMode(GameManager::GameMode::Solo);
        MakeGrids();
    }

    // Declared before the player, which is constructed with it: members are built in this order
    // and destroyed in reverse, so the mixer outlives the player.
    Engine::Audio::Mixer mixer;
    Engine::Audio::MusicEventPlayer player{mixer};
};

TEST_F(MovesPlayTest, EveryKindIsMadeOnceTurnsAliveAndScoresOnceByScriptedLimbs) {
    const std::string pose = nlohmann::json{{"subSpots", {{{"limb", 0}, {"position", {{"x", 0}, {"y", 2}}}},
                                                          {{"limb", 1}, {"position", {{"x", 5}, {"y", 2}}}},
                                                          {{"limb", 2}, {"position", {{"x", 2}, {"y", 5}}}}}}}
                                 .dump();
    // Five collections with six moves. The second move of the first one has an unterminated
    // payload, which makes it move 1 of event 0 when counting from zero. The other five differ in
    // kind or cell, and the bookkeeping below relies on that to tell them apart.
    const std::vector<std::string> texts{
        Collection({Move(0, MoveType::SWIPE, 0, 1, SwipeText(4, 1, false, false)), Move(1, MoveType::SWIPE, 5, 4, "{\"endPosition\": 7")}),
        Collection({Move(0, MoveType::SWIPE, 1, 1, SwipeText(1, 4, true, false))}),
        Collection({Move(1, MoveType::SWIPE, 4, 4, SwipeText(4, 1, true, true))}),
        Collection({Move(0, MoveType::POSE, 2, 2, pose)}),
        Collection({Move(0, MoveType::CLAP, 2, 3, "")}),
    };
    std::vector<TrackEvent> events;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        // Events start four seconds apart and last one: index 2 starts at 2 * 4 * 48000 = 384000
        // and ends at 432000.
        const std::int64_t start = static_cast<std::int64_t>(index) * 4 * Rate;
        events.emplace_back(start, start + Rate, texts[index]);
    }
    // The track name matches the Solo mode from SetUp and the Easy difficulty given to the manager
    // below.
    player.Load(std::make_shared<const Choreography>(std::vector<EventTrack>{EventTrack("P1_Solo_Easy", events)}, Rate,
                                                     std::filesystem::path()));
    Engine::Node& node = scene->world->CreateNode("Moves");
    auto& manager = node.AddComponent<MoveManager>();
    manager.swipeTemplate = "SwipeMove";
    manager.poseTemplate = "PoseMove";
    manager.clapTemplate = "ClapMove";
    manager.p1Difficulty = GameDifficulty::Easy;
    manager.UsePlayer(player);
    scene->Step(Frame);
    // Capturing starts before Initialize and lasts to the end, so the single error expected below
    // is counted over loading and playing together.
    Engine::LogCapture log;
    manager.Initialize();

    auto& left = AddHand(0, UIPointType::LeftHand, {5, 5});
    auto& right = AddHand(0, UIPointType::RightHand, {1915, 5});
    auto& foot = AddHand(0, UIPointType::LeftFoot, {960, 5});
    // Whatever is not one of the two hands gets the foot marker, which is enough for the pose's
    // three limbs. A script that uses a fourth limb has to extend this.
    const auto handFor = [&](UIPointType limb) -> Kinetra::Testing::TestMarker& {
        return limb == UIPointType::LeftHand ? left : limb == UIPointType::RightHand ? right : foot;
    };
    // Moves are compared by their text. The pointer must not be followed once the move has been
    // removed.
    struct Made {
        const BaseMove<>* move;
        std::string what;  // kept: the move is gone by the end
    };
    std::vector<Made> made;
    std::vector<std::string> scoredWhat;
    // The handler captures locals by reference and must be unsubscribed before the test returns.
    // Its text has to be built exactly like the one in the frame loop, or the final comparison
    // finds nothing.
    const auto token = MoveResults::playerScored.Subscribe([&](int, BaseMove<>& move) {
        scoredWhat.push_back(std::string(ToString(move.moveRef->type)) + " at " + std::to_string(move.moveRef->position.x) + "," +
                             std::to_string(move.moveRef->position.y));
    });
    float along = 0;
    int clapFrames = 0;
    // 5 events * 4 seconds * 64 frames = 1280 frames.
    const int frames = static_cast<int>(texts.size()) * 4 * 64;
    for (int frame = 0; frame < frames; ++frame) {
        // One frame is 48000 / 64 = 750 samples. Each event is handed over again on every frame of
        // its span and one frame beyond: event 0 on frames 0 to 65. Making a move once despite
        // that is the manager's job.
        const std::int64_t sample = static_cast<std::int64_t>(frame) * Rate / 64;
        for (std::size_t index = 0; index < events.size(); ++index)
            if (sample >= events[index].StartSample() && sample <= events[index].EndSample() + Rate / 64)
                manager.OnNewInstructionsLeadInReceived(0, manager.p1EventTrack->Event(index), sample);
        for (const auto& object : manager.activeMoves) {
            BaseMove<>* move = object ? MoveOf(*object) : nullptr;
            if (!move) continue;
            // Told apart by kind and cell: a removed move's memory may hold the next one.
            const std::string what = std::string(ToString(move->moveRef->type)) + " at " + std::to_string(move->moveRef->position.x) +
                                     "," + std::to_string(move->moveRef->position.y);
            if (std::none_of(made.begin(), made.end(), [&](const Made& one) { return one.what == what; })) made.push_back({move, what});
            // A move is noted as soon as it is listed, but limbs go to it only while it is alive.
            if (move->GetMoveState() != MoveState::ALIVE) continue;
            if (auto* swipe = dynamic_cast<Swipe*>(move)) {
                // Picked up at the handle, then dragged along the drawn path.
                std::vector<glm::vec2> path;
                // A straight swipe gives two points whatever the count asked for, a curved one
                // gives 41. The size check below uses this to choose between interpolating and
                // indexing.
                swipe->Path().SampleDrawnPath(path, 40);
                auto& hand = handFor(swipe->moveRef->limb);
                if (!swipe->currentTrackedPoint) {
                    along = 0;
                    hand.MoveTo(glm::vec2(swipe->FromPathUnits(swipe->HandlePosition())));
                } else {
                    // 0.04 a frame takes the hand along the path in about 25 frames. The cap keeps
                    // the index in range: 0.52 * 40 = 20.8 picks sample 20, and 1 picks sample 40,
                    // the last.
                    along = std::min(1.0f, along + 0.04f);
                    const glm::vec2 at = path.size() == 2 ? path[0] + (path[1] - path[0]) * along
                                                          : path[static_cast<std::size_t>(along * static_cast<float>(path.size() - 1))];
                    hand.MoveTo(glm::vec2(swipe->FromPathUnits(at)));
                }
            } else if (auto* shape = dynamic_cast<Pose*>(move)) {
                // Controllers and limbs are parallel lists, so one index gives a spot and the limb
                // that must hold it.
                for (std::size_t index = 0; index < shape->subSpotControllers.size(); ++index)
                    handFor(shape->subSpotLimbs[index]).MoveTo(glm::vec2(shape->subSpotControllers[index]->GetNode().GetComponent<Engine::RectTransform>()->WorldPivot()));
            } else if (auto* clap = dynamic_cast<Clap*>(move)) {
                // One hand, then the other a few frames later.
                ++clapFrames;
                left.MoveTo(CentreOf(*clap));
                // The right hand joins on the fifth alive frame.
                if (clapFrames > 4) right.MoveTo(CentreOf(*clap));
            }
        }
        // Stepping comes after the loop over activeMoves, because a step can take a finished move
        // off that list.
        scene->Step(Frame);
    }
    EXPECT_EQ(made.size(), 5u) << "each move made once, the unparsable swipe left out";
    EXPECT_EQ(scored.size(), 5u) << "each scored once";
    for (const Made& one : made)
        EXPECT_TRUE(std::find(scoredWhat.begin(), scoredWhat.end(), one.what) != scoredWhat.end()) << "not scored: " << one.what;
    // Done ahead of the ASSERT below, which would leave the function early and keep a handler with
    // dangling references.
    MoveResults::playerScored.Unsubscribe(token);
    EXPECT_TRUE(missed.empty());
    const auto errors = log.Texts(Engine::LogLevel::Error);
    // Must be an ASSERT, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("event 0, move 1"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace Kinetra::Gameplay::Testing
