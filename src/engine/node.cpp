/*
 * Implements the node tree: ownership, lookup, activity and transforms. Each node is owned by its
 * parent's list or by its scene's root list, and moving it means taking the unique_ptr out of one
 * list and putting it into another. World transforms are not cached but worked out through the
 * parents on each call, so a moved parent needs no update of its children. Changes of activity,
 * structure and components are reported to the World after the node's own fields are set.
 */
#include "engine/node.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/reflection.h"
#include "engine/scene.h"
#include "engine/world.h"

namespace Engine {

Node::Node(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Node::~Node() {
    // Children and components go with the node; no moments run here (the world ran them before).
    components_.clear();
    // The base destructor clears the alive flag only after this body, so Live handles to this node
    // still resolve while its components and children are torn down.
    children_.clear();
}

std::string Node::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

// One inactive node on the way up gives false, whatever this node's own flag says.
bool Node::ActiveInHierarchy() const {
    for (const Node* node = this; node; node = node->parent_)
        if (!node->activeSelf_) return false;
    // Detached nodes (templates, nodes being built) are never active.
    return Root().scene_ != nullptr;
}

const Node& Node::Root() const {
    const Node* node = this;
    while (node->parent_) node = node->parent_;
    return *node;
}

// as_const selects the const overload; without it this function would call itself forever.
Node& Node::Root() { return const_cast<Node&>(std::as_const(*this).Root()); }

// The old effective state must be read before the flag changes. The world is called even when an
// inactive ancestor leaves the effective state as it was.
void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    world_->OnActiveChanged(*this, wasActive);
}

// A copy of the list, so the caller can reorder or move children while looping. Unlike Components,
// it includes those pending destruction.
std::vector<Node*> Node::Children() const {
    std::vector<Node*> children;
    children.reserve(children_.size());
    for (const auto& child : children_) children.push_back(child.get());
    return children;
}

// Root nodes count among the scene's roots; a detached node reports 0.
int Node::SiblingIndex() const {
    if (!parent_ && !scene_) return 0;
    const auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t index = 0; index < siblings.size(); ++index)
        if (siblings[index].get() == this) return static_cast<int>(index);
    return 0;
}

// The index counts positions after the node has been taken out: in A, B, C, D, moving A to 2
// leaves B, C, D and gives B, C, A, D. Negative values mean first, values past the end mean last.
void Node::SetSiblingIndex(int index) {
    if (!parent_ && !scene_) return;
    auto& own = parent_ ? parent_->children_ : scene_->roots_;
    const auto current = std::find_if(own.begin(), own.end(), [this](const auto& node) { return node.get() == this; });
    if (current == own.end()) return;
    // Take ownership before the erase, which would otherwise destroy the node.
    auto self = std::move(*current);
    own.erase(current);
    const std::size_t target = std::clamp<std::size_t>(index < 0 ? 0 : static_cast<std::size_t>(index), 0, own.size());
    own.insert(own.begin() + static_cast<std::ptrdiff_t>(target), std::move(self));
}

// The huge index is clamped to the end of the list.
void Node::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Strict: a node is not its own descendant, which is why SetParent tests for itself separately.
bool Node::IsDescendantOf(const Node& ancestor) const {
    for (const Node* node = parent_; node; node = node->parent_)
        if (node == &ancestor) return true;
    return false;
}

// Takes the first live child with a matching name at each level and never backtracks: with two
// children "Panel", of which only the second holds "Score", "Panel/Score" gives null. An empty
// path gives null, not this node.
Node* Node::Find(std::string_view path) const {
    const Node* node = this;
    while (!path.empty() && node) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& child : node->children_)
            if (child->name_ == name && !child->IsPendingDestroy()) {
                next = child.get();
                break;
            }
        node = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Node*>(node == this ? nullptr : node);
}

// Searches a child's whole subtree before its next sibling. A node pending destruction cannot
// match, but its descendants still can.
Node* Node::FindInDescendants(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name && !child->IsPendingDestroy()) return child.get();
        if (Node* found = child->FindInDescendants(name)) return found;
    }
    return nullptr;
}

// Needs a parent or a scene whose list holds this node. The caller must keep the returned pointer,
// or the node is destroyed; `scene_` is left for the caller to update.
std::unique_ptr<Node> Node::DetachFromParent() {
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    const auto found =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& node) { return node.get() == this; });
    std::unique_ptr<Node> self = std::move(*found);
    siblings.erase(found);
    parent_ = nullptr;
    return self;
}

void Node::SetParent(Node* parent, bool keepWorldTransform) {
    if (parent == parent_) return;
    // Checked before anything changes, so a throw leaves the tree intact. A cycle would make the
    // upward walks endless.
    if (parent && (parent == this || parent->IsDescendantOf(*this)))
        throw std::invalid_argument("SetParent: '" + Path() + "' cannot become a child of its own descendant");
    const bool wasActive = ActiveInHierarchy();
    // World values must be read under the old parent; after the move the same local values mean
    // something else.
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    const glm::vec3 worldScale = LossyScale();
    Scene* scene = parent ? parent->Root().scene_ : Root().scene_;
    std::unique_ptr<Node> self = DetachFromParent();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
    } else {
        scene->roots_.push_back(std::move(self));
    }
    // Every node stores its scene, so the whole subtree is updated, inactive nodes included.
    VisitSubtree([scene](const Node& node) { const_cast<Node&>(node).scene_ = scene; });
    world_->NoteStructureChanged();
    if (keepWorldTransform) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // Exact for scales along the axes; a skewed parent cannot be undone by a local scale.
        const glm::vec3 parentScale = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
        // A world scale of 6 under a parent scale of 3 gives a local 2. Where the parent's scale
        // is 0 the local value stays, as no division is possible.
        for (int axis = 0; axis < 3; ++axis)
            if (parentScale[axis] != 0.0f) localScale_[axis] = worldScale[axis] / parentScale[axis];
    }
    // Sent last, so the world sees the final parent, scene and transform; for instance when an
    // active node moves under an inactive one.
    if (wasActive != ActiveInHierarchy()) world_->OnActiveChanged(*this, wasActive);
}

// Scale applies first, then rotation, then translation: with scale 2 and position (5,0,0), the
// point (1,0,0) lands at (7,0,0).
glm::mat4 Node::LocalMatrix() const {
    glm::mat4 matrix = glm::translate(glm::mat4(1.0f), localPosition_);
    matrix *= glm::mat4_cast(localRotation_);
    return glm::scale(matrix, localScale_);
}

glm::mat4 Node::LocalToWorld() const {
    return parent_ ? parent_->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Node::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

// Undoes the parent's whole matrix: under an unrotated parent at (10,0,0) with scale 2, world
// (14,0,0) becomes local (2,0,0).
void Node::SetPosition(glm::vec3 position) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
}

glm::quat Node::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }

// Solves parent * local = rotation for local: a parent turned 90 degrees and a target of 120 about
// the same axis leave 30.
void Node::SetRotation(glm::quat rotation) {
    localRotation_ = parent_ ? glm::inverse(parent_->Rotation()) * rotation : rotation;
}

// Multiplies axis by axis and ignores rotation, so the shear of a rotated child under an unevenly
// scaled parent is lost.
glm::vec3 Node::LossyScale() const { return parent_ ? parent_->LossyScale() * localScale_ : localScale_; }

glm::vec3 Node::TransformPoint(glm::vec3 localPoint) const {
    return glm::vec3(LocalToWorld() * glm::vec4(localPoint, 1.0f));
}

glm::vec3 Node::InverseTransformPoint(glm::vec3 worldPoint) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(worldPoint, 1.0f));
}

// Owner and type are set before the world hears of the component. A type set by the by-name
// AddComponent is kept; otherwise it is looked up by C++ type and may stay null.
void Node::Attach(std::unique_ptr<Component> component, const std::type_info& type) {
    component->node_ = this;
    if (!component->type_) component->type_ = ComponentRegistry::Instance().Find(type);
    Component& attached = *component;
    components_.push_back(std::move(component));
    world_->OnComponentAttached(attached);
}

Component& Node::AddComponent(std::string_view typeName) {
    const TypeInfo* type = ComponentRegistry::Instance().Find(typeName);
    if (!type) throw std::invalid_argument("Unknown component type '" + std::string(typeName) + "'");
    auto component = type->Create();
    component->type_ = type;
    Component& added = *component;
    // typeid on the reference gives the created object's real class, not Component.
    const std::type_info& info = typeid(added);
    Attach(std::move(component), info);
    return added;
}

std::vector<Component*> Node::Components() const {
    std::vector<Component*> components;
    components.reserve(components_.size());
    for (const auto& component : components_)
        if (!component->IsPendingDestroy()) components.push_back(component.get());
    return components;
}

}  // namespace Engine
