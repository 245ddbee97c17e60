/*
 * Owns a scene's root nodes and looks them up. Both lookups pass over nodes pending destruction,
 * which RootCount still includes while they remain in roots_.
 */
#include "engine/scene.h"

#include "engine/node.h"

namespace Engine {

Scene::Scene(World& world, std::string name, bool persistent)
    : world_(world), name_(std::move(name)), persistent_(persistent) {}

// Defined here, where Node is a complete type, because deleting the owned roots requires it.
Scene::~Scene() = default;

std::vector<Node*> Scene::RootNodes() const {
    std::vector<Node*> roots;
    roots.reserve(roots_.size());
    for (const auto& root : roots_)
        if (!root->IsPendingDestroy()) roots.push_back(root.get());
    return roots;
}

Node* Scene::FindRoot(const std::string& name) const {
    for (const auto& root : roots_)
        if (root->Name() == name && !root->IsPendingDestroy()) return root.get();
    return nullptr;
}

}  // namespace Engine
