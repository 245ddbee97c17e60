// Nodes: the objects of the scene hierarchy. A node has a name, an active flag, a parent and ordered
// children, a transform and components. Nodes own their children and components; a scene owns its
// root nodes. Create, move and destroy nodes through the World. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace Engine {

class Scene;
class World;

enum class IncludeInactive { No, Yes };

class Node final : public Object {
public:
    ~Node() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // "Canvas/Panel/Score" from the root.
    std::string Path() const;

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    Scene* GetScene() const { return scene_; }
    World& GetWorld() const { return *world_; }

    // Hierarchy.
    Node* Parent() const { return parent_; }
    // Moves the node under `parent` (null: to the root of its scene), as the last child.
    void SetParent(Node* parent, bool keepWorldTransform = true);
    std::size_t ChildCount() const { return children_.size(); }
    Node& Child(std::size_t index) const { return *children_.at(index); }
    std::vector<Node*> Children() const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsDescendantOf(const Node& ancestor) const;
    Node& Root();
    const Node& Root() const;
    // Finds a descendant by a relative path of names ("Panel/Score"); null when absent.
    Node* Find(std::string_view path) const;
    // Depth-first search of the subtree (this node excluded) for a name.
    Node* FindInDescendants(std::string_view name) const;

    // Transform: local values relative to the parent, world values through the parents.
    glm::vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 position) { localPosition_ = position; }
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat rotation) { localRotation_ = rotation; }
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 scale) { localScale_ = scale; }
    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::vec3 Position() const;
    void SetPosition(glm::vec3 position);
    glm::quat Rotation() const;
    void SetRotation(glm::quat rotation);
    glm::vec3 LossyScale() const;
    glm::vec3 TransformPoint(glm::vec3 localPoint) const;
    glm::vec3 InverseTransformPoint(glm::vec3 worldPoint) const;

    // Components.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component), typeid(T));
        return added;
    }
    // Adds a component by registered type name; throws std::invalid_argument for an unknown name.
    Component& AddComponent(std::string_view typeName);
    std::vector<Component*> Components() const;
    // Calls visit(Component&) for each component not pending destruction, in order, without a copy
    // (per-frame paths). A component added during the walk is visited too.
    template <typename Visit>
    void ForEachComponent(Visit&& visit) const {
        for (std::size_t index = 0; index < components_.size(); ++index)
            if (Component& component = *components_[index]; !component.IsPendingDestroy()) visit(component);
    }

    template <typename T>
    T* GetComponent() const {
        for (const auto& component : components_)
            if (auto* match = dynamic_cast<T*>(component.get()); match && !component->IsPendingDestroy()) return match;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        AppendComponents(found);
        return found;
    }
    // This node and its descendants, in hierarchy order (pre-order).
    template <typename T>
    std::vector<T*> GetComponentsInChildren(IncludeInactive includeInactive = IncludeInactive::No) const {
        std::vector<T*> found;
        VisitSubtree([&](const Node& node) { node.AppendComponents(found); }, includeInactive);
        return found;
    }
    template <typename T>
    T* GetComponentInChildren(IncludeInactive includeInactive = IncludeInactive::No) const {
        T* found = nullptr;
        VisitSubtreeUntil([&](const Node& node) { return (found = node.GetComponent<T>()) != nullptr; },
                          includeInactive);
        return found;
    }
    // This node, then its ancestors nearest first.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Node* node = this; node; node = node->parent_)
            if (T* found = node->GetComponent<T>()) return found;
        return nullptr;
    }

    // Pre-order walk; inactive subtrees are skipped unless included.
    template <typename Visit>
    void VisitSubtree(Visit&& visit, IncludeInactive includeInactive = IncludeInactive::Yes) const {
        VisitSubtreeUntil([&](const Node& node) { visit(node); return false; }, includeInactive);
    }
    template <typename Visit>
    bool VisitSubtreeUntil(Visit&& visit, IncludeInactive includeInactive = IncludeInactive::Yes) const {
        if (includeInactive == IncludeInactive::No && !activeSelf_) return false;
        if (visit(*this)) return true;
        for (const auto& child : children_)
            if (child->VisitSubtreeUntil(visit, includeInactive)) return true;
        return false;
    }

private:
    friend class World;
    friend class Scene;
    friend class SceneBuilder;
    Node(World& world, std::string name);

    template <typename T>
    void AppendComponents(std::vector<T*>& found) const {
        for (const auto& component : components_)
            if (auto* match = dynamic_cast<T*>(component.get()); match && !component->IsPendingDestroy())
                found.push_back(match);
    }
    void Attach(std::unique_ptr<Component> component, const std::type_info& type);
    std::unique_ptr<Node> DetachFromParent();

    World* world_ = nullptr;
    Scene* scene_ = nullptr;
    Node* parent_ = nullptr;
    std::string name_;
    bool activeSelf_ = true;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace Engine
