// Automatic layout: horizontal, vertical and grid layout groups place (and optionally size) their
// active children; a content-size fitter sizes its own rectangle to its content; a layout element
// overrides what a child asks for. Applied before every draw, fitters bottom-up, then groups top-down.
// Children are placed from the parent's top-left corner (their anchors are set to it).
#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/render/json_types.h"

namespace Engine {

class Node;
class RectTransform;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
NLOHMANN_JSON_SERIALIZE_ENUM(TextAnchor, {{TextAnchor::UpperLeft, "UpperLeft"}, {TextAnchor::UpperCenter, "UpperCenter"},
                                          {TextAnchor::UpperRight, "UpperRight"}, {TextAnchor::MiddleLeft, "MiddleLeft"},
                                          {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
                                          {TextAnchor::LowerLeft, "LowerLeft"}, {TextAnchor::LowerCenter, "LowerCenter"},
                                          {TextAnchor::LowerRight, "LowerRight"}})
// 0, 0.5 or 1 along x (left to right) and y (bottom to top).
glm::vec2 AnchorFraction(TextAnchor anchor);

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    // Negative values mean "not set".
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("ignoreLayout", &LayoutElement::ignoreLayout)
            .Field("minWidth", &LayoutElement::minWidth)
            .Field("minHeight", &LayoutElement::minHeight)
            .Field("preferredWidth", &LayoutElement::preferredWidth)
            .Field("preferredHeight", &LayoutElement::preferredHeight)
            .Field("flexibleWidth", &LayoutElement::flexibleWidth)
            .Field("flexibleHeight", &LayoutElement::flexibleHeight);
    }
};

class LayoutGroup : public Component {
public:
    // left, right, top, bottom
    glm::vec4 padding{0.0f};
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // What the group needs to hold its children along an axis (0 = x, 1 = y).
    virtual float PreferredSize(int axis) const = 0;
    virtual float MinSize(int axis) const { return PreferredSize(axis); }
    virtual void Arrange() = 0;

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
    }
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    bool reverseArrangement = false;

    float PreferredSize(int axis) const override;
    float MinSize(int axis) const override;
    void Arrange() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        LayoutGroup::Reflect(type);
        type.Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
            .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
            .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
            .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
            .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
            .Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
    }

protected:
    explicit HorizontalOrVerticalLayoutGroup(int mainAxis) : mainAxis_(mainAxis) {}

private:
    float Measure(int axis, bool minimum) const;
    int mainAxis_ = 0;
    std::vector<RectTransform*> childScratch_;
    std::vector<float> mainSizeScratch_;
    std::vector<float> flexibleScratch_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };
NLOHMANN_JSON_SERIALIZE_ENUM(GridConstraint, {{GridConstraint::Flexible, "Flexible"},
                                              {GridConstraint::FixedColumnCount, "FixedColumnCount"},
                                              {GridConstraint::FixedRowCount, "FixedRowCount"}})

// Fills rows from the upper left, left to right.
class GridLayoutGroup : public LayoutGroup {
public:
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f, 0.0f};
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    // Columns for `childCount` children within the current width.
    int ColumnCount(int childCount) const;
    float PreferredSize(int axis) const override;
    void Arrange() override;

    template <typename Builder>
    static void Reflect(Builder& type) {
        LayoutGroup::Reflect(type);
        type.Field("cellSize", &GridLayoutGroup::cellSize)
            .Field("spacing", &GridLayoutGroup::spacing)
            .Field("constraint", &GridLayoutGroup::constraint)
            .Field("constraintCount", &GridLayoutGroup::constraintCount);
    }

private:
    // Reused so that measuring and arranging allocate nothing in a steady frame.
    mutable std::vector<RectTransform*> childScratch_;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };
NLOHMANN_JSON_SERIALIZE_ENUM(FitMode, {{FitMode::Unconstrained, "Unconstrained"}, {FitMode::MinSize, "MinSize"},
                                       {FitMode::PreferredSize, "PreferredSize"}})

class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    virtual ~ContentSizeFitter() = default;
    virtual void Fit();

    template <typename Builder>
    static void Reflect(Builder& type) {
        type.Field("horizontalFit", &ContentSizeFitter::horizontalFit).Field("verticalFit", &ContentSizeFitter::verticalFit);
    }
};

// What a node asks for along an axis: its layout element, else its layout group, else its graphic's
// content, else nothing (0).
float PreferredSizeOf(const Node& node, int axis);
float MinSizeOf(const Node& node, int axis);
float FlexibleSizeOf(const Node& node, int axis);

// Runs the fitters (children first) and the layout groups (parents first) of a subtree.
void ApplyLayoutGroups(Node& root);

}  // namespace Engine
