// A pool of child components copied from a template: Spawn hands out a returned instance or a new
// copy under the spawner's node; Return deactivates an instance and keeps it for the next Spawn.
// Concrete spawners derive from ComponentSpawner<T> and are registered like any component.
//
// Scene fields: "template" (a reference to the T to copy), "returnAllOnAwake" (bool, default true).
#pragma once

#include <algorithm>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace Kinetra::Utility {

template <typename T>
class ComponentSpawner : public Engine::Component {
public:
    // The T to copy ("template" in scene files; the word is taken in C++).
    Engine::Live<T> spawnTemplate;
    bool returnAllOnAwake = true;
    // Returned instances, the last returned on top.
    std::vector<Engine::Live<T>> deadPool;

    // A pooled instance or a new copy of the template, moved to `index` among its siblings unless it
    // is -1, and activated. Null (and an error logged) without a template.
    T* Spawn(int index = -1) {
        T* spawned = TakeFromPool();
        if (!spawned) spawned = CopyTemplate();
        if (!spawned) return nullptr;
        if (index != -1) spawned->GetNode().SetSiblingIndex(index);
        spawned->GetNode().SetActive(true);
        return spawned;
    }

    // Deactivates the instance, moves it last among its siblings and pools it once.
    void Return(T& component) {
        component.GetNode().SetActive(false);
        component.GetNode().SetAsLastSibling();
        const bool pooled = std::any_of(deadPool.begin(), deadPool.end(),
                                        [&](const Engine::Live<T>& entry) { return entry.Get() == &component; });
        if (!pooled) deadPool.emplace_back(&component);
    }

    // Returns every T below the spawner's node, inactive ones included.
    void ReturnAll() {
        std::vector<T*> below;
        for (Engine::Node* child : GetNode().Children()) {
            auto inChild = child->GetComponentsInChildren<T>(Engine::IncludeInactive::Yes);
            below.insert(below.end(), inChild.begin(), inChild.end());
        }
        for (T* component : below) Return(*component);
    }

    void OnCreate() override {
        if (returnAllOnAwake) ReturnAll();
    }

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("template", &ComponentSpawner::spawnTemplate).Field("returnAllOnAwake", &ComponentSpawner::returnAllOnAwake);
    }

private:
    // Destroyed instances are dropped from the pool rather than handed out.
    T* TakeFromPool() {
        while (!deadPool.empty()) {
            Engine::Live<T> entry = deadPool.back();
            deadPool.pop_back();
            if (entry && !entry->GetNode().IsPendingDestroy()) return entry.Get();
        }
        return nullptr;
    }

    T* CopyTemplate() {
        T* original = spawnTemplate.Get();
        if (!original) {
            Engine::Log::Error("'", GetNode().Path(), "': the spawner has no template to copy");
            return nullptr;
        }
        // The copy's T is the one at the template's position among the T of its node.
        const auto onTemplateNode = original->GetNode().template GetComponents<T>();
        const auto position = std::find(onTemplateNode.begin(), onTemplateNode.end(), original) - onTemplateNode.begin();
        Engine::Node& copy = GetWorld().Instantiate(original->GetNode(), &GetNode());
        const auto onCopy = copy.GetComponents<T>();
        if (position >= static_cast<std::ptrdiff_t>(onCopy.size())) return nullptr;
        return onCopy[static_cast<std::size_t>(position)];
    }
};

}  // namespace Kinetra::Utility
