// The one path of a swipe: its layout, the projections that judge a limb against it, and the creep of
// a dropped handle, worked by hand from the game's formulas.
#include "gameplay/moves/swipe_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

namespace Kinetra::Gameplay::MoveTypes {
namespace {

constexpr float Pi = 3.14159265358979f;

// Degrees from -180 to 180, growing counter-clockwise with y up. Differences between two results
// can therefore jump by 360 and need wrapping.
float AngleOf(glm::vec2 v) { return std::atan2(v.y, v.x) * 180.0f / Pi; }

// Checks the chevrons and the drawn samples against the same line or arc, so what is drawn and
// what is judged cannot drift apart.
TEST(SwipePathTest, LaysOutChevronsOnTheOnePathItDraws) {
    struct Case {
        const char* name;
        bool curved;
        bool counterClockwise;
        glm::vec2 start, end;
        int chevrons;
        float spacing;  // straight: between neighbours; curved: degrees per step
        int side;       // curved: +1 above the chord (y up), -1 below
    };
    // The counts fit ceil(length / 15) + 1: 60 units give 4 + 1 = 5, and 61 units give 5 + 1 = 6
    // at 12.2 apart. The half circle of radius 30 is about 94.2 long, giving 7 + 1 = 8 chevrons
    // and 180 / 7 degrees a step. Clockwise from left to right passes over the chord, while
    // clockwise from right to left passes under it.
    const std::vector<Case> cases{
        {"straight, 60 units", false, false, {0, 0}, {60, 0}, 5, 15, 0},
        {"straight, 61 units", false, false, {0, 0}, {0, 61}, 6, 61.0f / 5, 0},
        {"curved clockwise, |r| = 30", true, false, {-30, 0}, {30, 0}, 8, 180.0f / 7, +1},
        {"curved counter-clockwise, |r| = 30", true, true, {-30, 0}, {30, 0}, 8, 180.0f / 7, -1},
        {"curved clockwise, right to left", true, false, {30, 0}, {-30, 0}, 8, 180.0f / 7, -1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        SwipePath path;
        if (row.curved) path.InitChevronsCurved(row.start, row.end, row.counterClockwise);
        else path.InitChevronsLinear(row.start, row.end);
        // An ASSERT, since the chevron indices used below depend on this count.
        ASSERT_EQ(path.ChevronCount(), row.chevrons);
        EXPECT_NEAR(glm::length(path.Chevron(0) - row.start), 0, 1e-4f);
        EXPECT_NEAR(glm::length(path.Chevron(row.chevrons - 1) - row.end), 0, 1e-4f);
        std::vector<glm::vec2> drawn;
        path.SampleDrawnPath(drawn, 96);
        // A straight path needs just its two ends whatever the sample count, and the arc checks
        // further down do not apply to it.
        if (!row.curved) {
            for (int index = 1; index < row.chevrons; ++index)
                EXPECT_NEAR(glm::length(path.Chevron(index) - path.Chevron(index - 1)), row.spacing, 1e-4f);
            ASSERT_EQ(drawn.size(), 2u);
            continue;
        }
        // The chord is the diameter of the arc, so its midpoint is the centre and half its length
        // the radius.
        const glm::vec2 centre = (row.start + row.end) * 0.5f;
        const float radius = glm::length(row.start - centre);
        for (int index = 0; index < row.chevrons; ++index) {
            EXPECT_NEAR(glm::length(path.Chevron(index) - centre), radius, 1e-3f) << "chevron " << index;
            // The first and last chevrons lie on the chord itself, where the sign of y says
            // nothing about the side.
            if (index > 0 && index < row.chevrons - 1) {
                const float sign = (path.Chevron(index).y - centre.y) > 0 ? 1.0f : -1.0f;
                EXPECT_EQ(sign, static_cast<float>(row.side)) << "chevron " << index << " on the wrong side of the chord";
            }
            if (index > 0) {
                // Wrapped into -180 to 180 before its sign is used. Counter-clockwise from (-30,
                // 0), the angle goes from 180 to about -154.3; the raw difference of -334.3
                // becomes +25.7, a counter-clockwise step.
                float step = AngleOf(path.Chevron(index) - centre) - AngleOf(path.Chevron(index - 1) - centre);
                while (step > 180) step -= 360;
                while (step < -180) step += 360;
                EXPECT_NEAR(std::abs(step), row.spacing, 1e-3f);
                EXPECT_EQ(step > 0, row.counterClockwise) << "turning the asked way";
            }
        }
        // 96 steps along an arc make 97 points, both ends included.
        ASSERT_EQ(drawn.size(), 97u);
        for (const glm::vec2 point : drawn) EXPECT_NEAR(glm::length(point - centre), radius, 1e-3f) << "a chord is drawn";
    }
}

// With both ends on one point there is neither a direction nor a radius to lay chevrons along, so
// both layouts must refuse it instead of dividing by a zero length.
TEST(SwipePathTest, AnEndOnTheStartHasNoPath) {
    SwipePath path;
    EXPECT_THROW(path.InitChevronsLinear({3, 3}, {3, 3}), std::invalid_argument);
    EXPECT_THROW(path.InitChevronsCurved({3, 3}, {3, 3}, false), std::invalid_argument);
}

TEST(SwipePathTest, ProjectsOntoThePathAsTheGameDoes) {
    SwipePath straight;
    straight.InitChevronsLinear({0, 0}, {60, 0});
    SwipePath curved;
    curved.InitChevronsCurved({-30, 0}, {30, 0}, false);  // over the top, centre (0, 0)
    struct Case {
        const char* name;
        const SwipePath* path;
        glm::vec2 point;
        glm::vec2 expected;
        int start, end;
    };
    // The straight chevrons stand at x = 0, 15, 30, 45 and 60, so 22.5 falls between 1 and 2. A
    // point exactly on chevron 2 belongs to the segment that starts there. Points beyond either
    // end are clamped to that end and keep the outermost segment. On the arc the projection is
    // radial: (0, 50) lands on (0, 30), between chevrons 3 and 4 at about 77 and 103 degrees from
    // the start.
    const std::vector<Case> cases{
        {"straight, on it", &straight, {22.5f, 0}, {22.5f, 0}, 1, 2},
        {"straight, beside it", &straight, {22.5f, 34.9f}, {22.5f, 0}, 1, 2},
        {"straight, past the end", &straight, {80, 5}, {60, 0}, 3, 4},
        {"straight, behind the start", &straight, {-10, 5}, {0, 0}, 0, 1},
        {"straight, on a chevron", &straight, {30, 0}, {30, 0}, 2, 3},
        {"curved, top of the arc", &curved, {0, 30}, {0, 30}, 3, 4},
        {"curved, outside the top", &curved, {0, 50}, {0, 30}, 3, 4},
        {"curved, past the end", &curved, {45, -10}, {30, 0}, 6, 7},
        {"curved, behind the start", &curved, {-45, -10}, {-30, 0}, 0, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Starts at -1, which no row expects, so an index that is not written makes the row fail.
        int start = -1;
        int end = -1;
        const glm::vec2 closest = row.path->GetClosestPositionOnSwipe(row.point, start, end);
        EXPECT_NEAR(closest.x, row.expected.x, 0.05f);
        EXPECT_NEAR(closest.y, row.expected.y, 0.05f);
        EXPECT_EQ(start, row.start);
        EXPECT_EQ(end, row.end);
        if (row.path->IsCurved()) {
            EXPECT_NEAR(glm::length(closest), 30, 1e-3f) << "on the arc, not a chord";
        }
    }
    int start = 0;
    int end = 0;
    // Progress is measured over the whole path, not within the segment: 22.5 / 60 = 0.375.
    EXPECT_FLOAT_EQ(straight.GetSwipeProgress({22.5f, 0}, 1, 2), 22.5f / 60);
    EXPECT_FLOAT_EQ(straight.GetSwipeProgress({60, 0}, 3, 4), 1);
    EXPECT_FLOAT_EQ(curved.GetSwipeProgress(curved.Chevron(7), 6, 7), 1);
    // Chevron 4 starts no segment, so a point on it has to be reported with segment 3 to 4.
    straight.GetClosestPositionOnSwipe({60, 0}, start, end);
    EXPECT_EQ(start, 3) << "the last chevron is repaired to the last segment";
}

// Straight, N = 5: a dropped handle on segment s >= 1 settles at s(N - 1) / (N(N - 2)), creeping
// forward from just past the segment's start; on the first segment it goes back to 0; N = 2 stays.
TEST(SwipePathTest, ADroppedHandleCreepsByTheFormula) {
    // Replays what happens to a handle nobody holds: each frame turns its position into progress
    // and that progress back into a position. The two conversions are not exact inverses, so the
    // small difference adds up from frame to frame. start and end are carried from call to call,
    // not reset.
    const auto settle = [](const SwipePath& path, float from, int frames) {
        int start = 0;
        int end = 1;
        path.GetPositionForProgress(from, start, end);
        float progress = from;
        glm::vec2 at = path.GetPositionForProgress(progress, start, end);
        for (int frame = 0; frame < frames; ++frame) {
            progress = path.GetSwipeProgress(at, start, end);
            at = path.GetPositionForProgress(progress, start, end);
        }
        return progress;
    };
    SwipePath five;
    five.InitChevronsLinear({0, 0}, {60, 0});
    ASSERT_EQ(five.ChevronCount(), 5);
    struct Case {
        const char* name;
        float from;
        float settlesAt;
    };
    // With N = 5 the formula gives s * 4 / 15: 4/15 for segment 1, 8/15 for segment 2 and 12/15 =
    // 0.8 for segment 3. A handle dropped at 0.26 creeps forward to 0.267, while one dropped at
    // 0.7 slides back to 0.533; both stay within their own segment.
    const std::vector<Case> cases{
        {"first segment", 0.2f, 0.0f},
        {"segment 1", 0.26f, 4.0f / 15},
        {"segment 1, just past its start", 0.2501f, 4.0f / 15},
        {"segment 2", 0.7f, 8.0f / 15},
        {"segment 3", 0.95f, 0.8f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // 200 frames are enough for the creep to come within the tolerance of its resting point.
        EXPECT_NEAR(settle(five, row.from, 200), row.settlesAt, 1e-4f);
    }
    EXPECT_GT(settle(five, 0.2501f, 1), 0.2501f) << "creeps forward from just past the segment's start";
    // Ten units give two chevrons and a single segment. The formula would divide by N - 2 = 0
    // here, so this length is checked on its own.
    SwipePath two;
    two.InitChevronsLinear({0, 0}, {10, 0});
    ASSERT_EQ(two.ChevronCount(), 2);
    EXPECT_NEAR(settle(two, 0.4f, 50), 0.4f, 1e-5f) << "N = 2 stays where it was dropped";
}

}  // namespace
}  // namespace Kinetra::Gameplay::MoveTypes
