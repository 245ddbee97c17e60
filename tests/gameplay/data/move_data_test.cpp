/*
 * Checks how the text of a move event is parsed into moves, and how the payload of a swipe or pose
 * is parsed in a second step from the string the move carries. The tests separate two kinds of bad
 * input: text that is malformed or has a value of the wrong kind throws and yields no collection,
 * while a well-formed move that cannot be played is logged as an error and dropped, and the rest
 * are kept.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "gameplay/data/move_data.h"

using namespace Kinetra::Gameplay;
using namespace Kinetra::Gameplay::Data;
using Kinetra::Core::BodyTracking::UIPointType;

namespace {

TEST(MoveCollectionTest, ParsesEveryKindWithNumbersOrNames) {
    // Limbs and types may be codes or names, even mixed within one text. The payloads are escaped
    // because each is a JSON document stored as a string. The last move carries an unknown key,
    // which must not cause a failure.
    const auto collection = MoveCollection::Parse(R"({"moves": [
        {"limb": 1, "type": 0, "position": {"x": 2, "y": 3}, "lifespan": 1500, "payload": ""},
        {"limb": "RightFoot", "type": "SWIPE", "position": {"x": 0, "y": 5},
         "payload": "{\"endPosition\": {\"x\": 5, \"y\": 5}, \"isCurvedSwipe\": true, \"isCounterClockwise\": true}"},
        {"type": 3, "position": {"x": 1, "y": 1},
         "payload": "{\"subSpots\": [{\"limb\": 0, \"position\": {\"x\": 1, \"y\": 1}}, {\"limb\": \"RightHand\", \"position\": {\"x\": 4, \"y\": 1}}]}"},
        {"type": 1, "position": {"x": 3, "y": 0}, "extra": "ignored"}
    ]})");
    ASSERT_EQ(collection.moves.size(), 4u);
    const MoveData& touch = *collection.moves[0];
    EXPECT_EQ(touch.limb, UIPointType::RightHand);
    EXPECT_EQ(touch.type, MoveType::TOUCH);
    EXPECT_EQ(touch.position, (GridPosition{2, 3}));
    EXPECT_FLOAT_EQ(touch.lifespan, 1500);
    EXPECT_EQ(ParseSwipePayload(touch), nullptr) << "an empty payload gives none";

    const auto swipe = ParseSwipePayload(*collection.moves[1]);
    ASSERT_NE(swipe, nullptr);
    EXPECT_EQ(collection.moves[1]->limb, UIPointType::RightFoot);
    EXPECT_EQ(swipe->endPosition, (GridPosition{5, 5}));
    EXPECT_TRUE(swipe->isCurvedSwipe);
    EXPECT_TRUE(swipe->isCounterClockwise);

    const auto pose = ParsePosePayload(*collection.moves[2]);
    ASSERT_NE(pose, nullptr);
    ASSERT_EQ(pose->subSpots.size(), 2u);
    EXPECT_EQ(pose->subSpots[1].limb, UIPointType::RightHand);
    EXPECT_EQ(pose->subSpots[1].position, (GridPosition{4, 1}));

    EXPECT_EQ(collection.moves[3]->type, MoveType::CLAP);
}

TEST(MoveCollectionTest, MissingKeysKeepDefaults) {
    const auto collection = MoveCollection::Parse(R"({"moves": [{"type": 0, "position": {"x": 4, "y": 2}}]})");
    ASSERT_EQ(collection.moves.size(), 1u);
    const MoveData& move = *collection.moves[0];
    EXPECT_EQ(move.limb, UIPointType::LeftHand);
    EXPECT_FLOAT_EQ(move.lifespan, 1000);
    EXPECT_TRUE(move.payload.empty());

    // An empty list and a missing "moves" key both give an empty collection without throwing.
    EXPECT_TRUE(MoveCollection::Parse(R"({"moves": []})").moves.empty());
    EXPECT_TRUE(MoveCollection::Parse(R"({})").moves.empty());
}

// In the second text the first move is well formed, yet the bad lifespan after it fails the whole
// text. Syntax errors and wrong kinds are different nlohmann exceptions, so the check names their
// common base.
TEST(MoveCollectionTest, MalformedTextCreatesNothing) {
    for (const char* text : {R"({"moves": [)", R"({"moves": [{"type": 0}, {"lifespan": "long"}]})",
                             R"({"moves": [{"position": {"x": "one"}}]})"})
        EXPECT_THROW(MoveCollection::Parse(text), nlohmann::json::exception) << text;
}

TEST(MoveCollectionTest, UnplayableMovesAreDroppedWithAnErrorAndTheRestPlays) {
    const struct {
        const char* move;
        const char* problem;
    } cases[] = {
        {R"({"type": 2, "position": {"x": 1, "y": 1}})", "no payload"},
        {R"({"type": "POSE", "position": {"x": 1, "y": 1}, "payload": ""})", "no payload"},
        {R"({"type": 0, "position": {"x": 6, "y": 1}})", "outside the 6 x 6 grid"},
        {R"({"type": 0, "position": {"x": 0, "y": -1}})", "outside the 6 x 6 grid"},
        {R"({"type": 0, "limb": 7, "position": {"x": 0, "y": 0}})", "unknown limb"},
        {R"({"type": "SPIN", "position": {"x": 0, "y": 0}})", "unknown move type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        Engine::LogCapture log;
        // The unplayable move comes first and is followed by a touch at (5, 5), the last cell of
        // the grid. Finding that position shows that the right move survived and that parsing went
        // on after the drop.
        const auto text = std::string(R"({"moves": [)") + c.move + R"(, {"type": 0, "position": {"x": 5, "y": 5}}]})";
        // The second argument only labels the source, so that the logged error tells which event
        // the move came from.
        const auto collection = MoveCollection::Parse(text, "event 3 of P1_Solo_Easy");
        ASSERT_EQ(collection.moves.size(), 1u);
        EXPECT_EQ(collection.moves[0]->position, (GridPosition{5, 5}));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.problem));
        EXPECT_TRUE(log.Contains("event 3 of P1_Solo_Easy"));
    }
}

TEST(MoveCollectionTest, WrittenFormReadsBack) {
    MoveCollection original;
    // The payload is dumped to text first because a move stores it as a string; writing the
    // collection then escapes it once more. Parsing accepts a foot in row 2, since reach is a
    // matter for the linter.
    original.moves.push_back(std::make_shared<MoveData>(UIPointType::LeftFoot, MoveType::SWIPE, GridPosition{1, 2}, 800.0f,
                                                        nlohmann::json(SwipePayload{}).dump()));
    const auto copy = MoveCollection::Parse(nlohmann::json(original).dump());
    ASSERT_EQ(copy.moves.size(), 1u);
    EXPECT_EQ(copy.moves[0]->limb, UIPointType::LeftFoot);
    EXPECT_EQ(copy.moves[0]->position, (GridPosition{1, 2}));
    EXPECT_NE(ParseSwipePayload(*copy.moves[0]), nullptr);
}

}  // namespace
