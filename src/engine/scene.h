// A scene: a named set of root nodes, loaded from assets/scenes/<Name>.json or created empty.
// The persistent scene holds the nodes kept across scene loads. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Node;
class World;

class Scene {
public:
    Scene(World& world, std::string name, bool persistent);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    bool IsPersistent() const { return persistent_; }
    bool IsLoaded() const { return loaded_; }
    std::vector<Node*> RootNodes() const;
    std::size_t RootCount() const { return roots_.size(); }
    // A root node by name; null when absent.
    Node* FindRoot(const std::string& name) const;

private:
    friend class World;
    friend class Node;
    World& world_;
    std::string name_;
    bool persistent_ = false;
    bool loaded_ = true;
    std::vector<std::unique_ptr<Node>> roots_;
};

}  // namespace Engine
