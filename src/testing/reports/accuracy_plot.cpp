/*
 * Renders tracking accuracy over time as a line chart and saves it as an image, using a headless
 * display. The rows are first spread into one value array per curve, indexed by frame, with NaN
 * marking frames that have no sample. Axes, curves and legend are then drawn through a small
 * helper that turns lines into triangles and text into textures. Those textures must outlive the
 * drawing calls, so the helper stays in scope until the screenshot is taken.
 */
#include "testing/reports/accuracy_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/render/display.h"
#include "engine/render/text_layout.h"
#include "engine/render/texture.h"

namespace Kinetra::Testing::SkeletalTracking {

namespace {

using Engine::Color;
using Engine::Display;
using Engine::Rect;

// Sizes are in pixels with y pointing up. The margins leave a plot area of 1000 - 70 - 230 = 700
// by 520 - 60 - 50 = 410.
constexpr int PlotWidth = 1000;
constexpr int PlotHeight = 520;
constexpr float Left = 70;
constexpr float Right = 230;  // room for the legend
constexpr float Bottom = 60;
constexpr float Top = 50;

constexpr Color Background{0.10f, 0.11f, 0.13f, 1};
constexpr Color Axis{0.80f, 0.82f, 0.85f, 1};
constexpr Color Grid{0.26f, 0.28f, 0.32f, 1};
// Eight entries; the lookups in BuildSeries take their index modulo 8, so that number has to
// change with the table.
constexpr Color Palette[] = {{0.30f, 0.69f, 0.97f, 1}, {1.00f, 0.60f, 0.20f, 1}, {0.45f, 0.86f, 0.45f, 1}, {0.93f, 0.35f, 0.55f, 1},
                             {0.75f, 0.55f, 0.95f, 1}, {0.95f, 0.85f, 0.30f, 1}, {0.40f, 0.90f, 0.85f, 1}, {0.85f, 0.85f, 0.85f, 1}};

struct Series {
    std::string label;
    Color color;
    float width = 2;
    bool dashed = false;
    std::vector<float> values;  // per frame slot; NaN where there is no sample
};

// Draws onto a display it does not own, so the display must outlive it.
class Painter {
public:
    explicit Painter(Display& display) : display_(display) {}

    // Builds the line as a rectangle of two triangles, pushed out by half the width on either
    // side. From (0, 0) to (10, 0) with width 2 the normal is (0, 1), so the rectangle covers y
    // from -1 to 1.
    void Line(glm::vec2 from, glm::vec2 to, Color color, float width) {
        const glm::vec2 along = to - from;
        const float length = std::hypot(along.x, along.y);
        // A line without length has no direction, and the division below would be by zero.
        if (length <= 0) return;
        const glm::vec2 normal = glm::vec2(-along.y, along.x) * (0.5f * width / length);
        const Engine::Vertex vertices[4] = {{from + normal, color}, {to + normal, color}, {to - normal, color}, {from - normal, color}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        display_.DrawTriangles(nullptr, vertices, 4, indices, 6);
    }

    void Fill(Rect rect, Color color) { display_.DrawRect(nullptr, rect, {0, 0, 1, 1}, color); }

    // Text with its top-left corner (y up) at `topLeft`, or centred on it.
    void Text(const std::string& text, glm::vec2 anchor, int size, Color color, bool centred = false, bool bold = false) {
        Engine::TextSettings settings;
        settings.text = text;
        settings.fontSize = size;
        settings.bold = bold;
        const Engine::TextLayout layout = Engine::LayoutText(settings);
        Engine::PixelImage image = Engine::RenderText(layout, settings);
        if (image.Empty()) return;
        auto texture = std::make_shared<Engine::Texture>(std::move(image));
        const float width = static_cast<float>(texture->Width());
        const float height = static_cast<float>(texture->Height());
        const float x = centred ? anchor.x - width / 2 : anchor.x;
        // The rectangle starts at its lower edge, so text hung from its top moves down by its
        // height: anchor y 470 and height 16 give y 454.
        const float y = centred ? anchor.y - height / 2 : anchor.y - height;
        display_.DrawRect(texture.get(), {x, y, width, height}, {0, 0, 1, 1}, color);
        kept_.push_back(std::move(texture));
    }

private:
    Display& display_;
    // Textures stay alive until the picture is saved.
    std::vector<std::shared_ptr<Engine::Texture>> kept_;
};

// Orders the curves as all players first, then two per person: PCK, then bands. With two players,
// person 1 has entries 2 + 2 * 1 = 4 and 5. Rows index this layout directly, so a row's player
// must be below accuracy.players, and a tracked row's person must have a curve, which needs
// hasTruth.
std::vector<Series> BuildSeries(const TrackingAccuracy& accuracy, int frameSlots) {
    const float none = std::numeric_limits<float>::quiet_NaN();
    std::vector<Series> series;
    for (int player = 0; player < accuracy.players; ++player)
        series.push_back({"Player " + std::to_string(player) + " tracked", Palette[player % 8], 2.5f, false,
                          std::vector<float>(static_cast<std::size_t>(frameSlots), none)});
    const std::size_t firstPerson = series.size();
    if (accuracy.hasTruth) {
        for (std::size_t person = 0; person < accuracy.people.size(); ++person) {
            // People continue in the palette after the players, two colours each. With two
            // players, person 0 gets entries 2 and 3, while person 3 wraps round to entries 0 and
            // 1.
            const Color color = Palette[(static_cast<std::size_t>(accuracy.players) + 2 * person) % 8];
            const Color bandColor = Palette[(static_cast<std::size_t>(accuracy.players) + 2 * person + 1) % 8];
            series.push_back({"Person " + std::to_string(person) + " PCK@0.2", color, 1.5f, false,
                              std::vector<float>(static_cast<std::size_t>(frameSlots), none)});
            series.push_back({"Person " + std::to_string(person) + " bands", bandColor, 1.5f, true,
                              std::vector<float>(static_cast<std::size_t>(frameSlots), none)});
        }
    }
    for (const SkeletonRow& row : accuracy.rows) {
        if (row.frame < 0 || row.frame >= frameSlots) continue;
        const auto slot = static_cast<std::size_t>(row.frame);
        // Player and person are handled separately, so one row can feed up to three curves. If two
        // rows share a player and a frame, the later one replaces the value.
        if (row.player >= 0) series[static_cast<std::size_t>(row.player)].values[slot] = row.trackedFraction;
        if (row.person >= 0 && row.status == "tracked") {
            series[firstPerson + 2 * static_cast<std::size_t>(row.person)].values[slot] = row.pck;
            // A negative count means no band result, and the slot stays NaN. Otherwise the count
            // becomes a fraction of four limbs: 3 correct gives 0.75.
            if (row.bandsCorrect >= 0)
                series[firstPerson + 2 * static_cast<std::size_t>(row.person) + 1].values[slot] = static_cast<float>(row.bandsCorrect) / 4.0f;
        }
    }
    return series;
}

}  // namespace

void SaveAccuracyPlot(const TrackingAccuracy& accuracy, const std::string& title, const std::filesystem::path& file) {
    std::unique_ptr<Display> display = Display::Open({.headless = true, .width = PlotWidth, .height = PlotHeight, .title = "plot"});
    // Declared after the display, so it is destroyed first and its textures are released while the
    // display still exists.
    Painter paint(*display);
    display->BeginFrame(Background);
    // Starting at one slot keeps the axes and arrays valid without any rows. A highest frame of
    // 299 gives 300 slots.
    int frameSlots = 1;
    for (const SkeletonRow& row : accuracy.rows) frameSlots = std::max(frameSlots, row.frame + 1);
    const Rect area{Left, Bottom, PlotWidth - Left - Right, PlotHeight - Bottom - Top};
    const auto toScreen = [&](float frame, float value) {
        // A single slot sits in the middle, which also avoids dividing by zero. With 101 slots,
        // frame 50 and value 0.5 land at x = 70 + 350 = 420 and y = 60 + 205 = 265. Values outside
        // 0 to 1 are drawn on the edge.
        const float x = frameSlots > 1 ? frame / static_cast<float>(frameSlots - 1) : 0.5f;
        return glm::vec2(area.x + x * area.width, area.y + std::clamp(value, 0.0f, 1.0f) * area.height);
    };

    // Grid and the value axis, every 25 %.
    for (int step = 0; step <= 4; ++step) {
        const float value = static_cast<float>(step) / 4.0f;
        const glm::vec2 at = toScreen(0, value);
        paint.Line(at, {area.x + area.width, at.y}, step == 0 ? Axis : Grid, 1);
        paint.Text(std::to_string(step * 25) + " %", {at.x - 36, at.y}, 13, Axis, true);
    }
    paint.Line({area.x, area.y}, {area.x, area.y + area.height}, Axis, 1);
    // Frame ticks at a round step, about eight of them.
    const int rough = std::max(1, (frameSlots - 1) / 8);
    int tick = 1;
    // The candidates ascend, so the last one that fits wins. For 301 slots the rough step is 300 /
    // 8 = 37, and the ticks come every 30 frames. The first candidate always fits because the
    // rough step is at least 1.
    for (const int candidate : {1, 2, 5, 10, 15, 20, 25, 30, 50, 60, 100, 150, 200, 300, 500, 1000, 2000, 5000})
        if (candidate <= rough) tick = candidate;
    for (int frame = 0; frame < frameSlots; frame += tick) {
        const glm::vec2 at = toScreen(static_cast<float>(frame), 0);
        paint.Line(at, {at.x, at.y - 6}, Axis, 1);
        paint.Text(std::to_string(frame), {at.x, at.y - 18}, 13, Axis, true);
    }
    paint.Text("frame", {area.x + area.width / 2, 14}, 14, Axis, true);
    paint.Text(title, {area.x, PlotHeight - 12.0f}, 18, Axis, false, true);

    const std::vector<Series> series = BuildSeries(accuracy, frameSlots);
    for (const Series& line : series) {
        for (int frame = 1; frame < frameSlots; ++frame) {
            const float from = line.values[static_cast<std::size_t>(frame - 1)];
            const float to = line.values[static_cast<std::size_t>(frame)];
            // A missing sample at either end leaves a gap rather than a line bridging frames
            // nobody measured.
            if (std::isnan(from) || std::isnan(to)) continue;
            // Dashes are counted in frames, not pixels: segments ending at frames 3 to 5 are left
            // out, those at 6 to 8 drawn, and so on.
            if (line.dashed && (frame / 3) % 2 == 1) continue;
            paint.Line(toScreen(static_cast<float>(frame - 1), from), toScreen(static_cast<float>(frame), to), line.color, line.width);
        }
        // A lone sample still shows.
        for (int frame = 0; frame < frameSlots; ++frame) {
            const float value = line.values[static_cast<std::size_t>(frame)];
            const bool before = frame > 0 && !std::isnan(line.values[static_cast<std::size_t>(frame - 1)]);
            const bool after = frame + 1 < frameSlots && !std::isnan(line.values[static_cast<std::size_t>(frame + 1)]);
            // Only samples without a neighbour on either side get a square, as no segment can
            // reach them. With values at frames 4 and 6 but none at 5, 3 or 7, both are marked.
            if (std::isnan(value) || before || after) continue;
            const glm::vec2 at = toScreen(static_cast<float>(frame), value);
            paint.Fill({at.x - 2, at.y - 2, 5, 5}, line.color);
        }
    }

    // The legend.
    const float legendX = PlotWidth - Right + 20;
    float legendY = PlotHeight - Top;
    // Happens when there are no players and no people with truth data; the empty axes are still
    // saved.
    if (series.empty()) paint.Text("no skeletons", {legendX, legendY}, 14, Axis);
    for (const Series& line : series) {
        const float middle = legendY - 9;
        // Two strokes of 9 with a gap of 6 fill the same 24 pixels as a solid sample, so the
        // labels line up.
        if (line.dashed) {
            paint.Line({legendX, middle}, {legendX + 9, middle}, line.color, 3);
            paint.Line({legendX + 15, middle}, {legendX + 24, middle}, line.color, 3);
        } else {
            paint.Line({legendX, middle}, {legendX + 24, middle}, line.color, 3);
        }
        paint.Text(line.label, {legendX + 32, legendY}, 14, Axis);
        // Rows go down from y 470 in steps of 24, in the same order as the curves.
        legendY -= 24;
    }
    // The painter is still in scope here, so the textures its text used exist while the picture is
    // saved. A failed save is reported to the caller as an exception naming the file.
    if (!display->SaveScreenshot(file)) throw std::runtime_error(file.string() + ": the plot could not be written");
}

}  // namespace Kinetra::Testing::SkeletalTracking
