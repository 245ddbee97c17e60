// The mechanics the carousel and the ticker share: a row (or column) of items laid out by a layout
// group inside `content`, seen through `viewport`, moved as one, with items that leave one end put
// back at the other. Item size is the first child's size; the pitch adds the group's spacing.
// Along x the row runs left to right; along y top to bottom (world y falls). Main thread only.
#pragma once

#include <glm/glm.hpp>

#include "engine/node.h"
#include "engine/render/rect_transform.h"

namespace Kinetra::UI::Utilities {

enum class RowWrap { None, LastToFront, FirstToEnd };

class LoopingRow {
public:
    // A missing viewport shows nothing (no wraps).
    LoopingRow(Engine::RectTransform& content, const Engine::RectTransform* viewport, bool isHorizontal)
        : content_(content), viewport_(viewport), isHorizontal_(isHorizontal) {}

    int ItemCount() const { return static_cast<int>(content_.GetNode().ChildCount()); }
    float Along(glm::vec3 point) const { return isHorizontal_ ? point.x : point.y; }
    // World size of one item and of item + spacing.
    float ItemSize() const;
    float Pitch() const;
    // Moves the content along the row by world units (positive: right, or up).
    void Move(float worldDelta) const;
    bool Visible(const Engine::Node& item) const;
    // Lays the content and its items out now.
    void Relayout() const;
    // Unless both ends show: with the first item visible the last goes to the front, with the last
    // visible the first goes to the end; the content shifts by a pitch so nothing seems to move.
    RowWrap Wrap() const;

private:
    Engine::RectTransform& content_;
    const Engine::RectTransform* viewport_ = nullptr;
    bool isHorizontal_ = true;
};

}  // namespace Kinetra::UI::Utilities
