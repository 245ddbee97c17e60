// The world: every scene, node and component of one running game, the frame loop and its time.
//
// One frame (Step) runs, in this order:
//   1. time advances (frame count, scaled and unscaled delta)
//   2. input hooks
//   3. finished asynchronous work: work queued from any thread with Post, completed scene loads,
//      then the async hooks (camera frames, pose results, read-backs)
//   4. OnStart of components not started yet, then OnUpdate of every enabled component
//   5. routines (all waits but end-of-frame)
//   6. OnLateUpdate, then the late hooks
//   7. render hooks
//   8. end-of-frame routines and hooks
//   9. deferred destruction: objects whose Destroy was called, or whose delay has run out
// Everything runs on the thread that calls Step (the main thread), except Post, which any thread may call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/frame_time.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace Engine {

enum class FramePhase { Input, Async, Late, Render, EndOfFrame };

// A scene load in flight; done on a later frame.
struct SceneLoadOperation {
    std::string sceneName;
    bool isDone = false;
    bool failed = false;
    std::string error;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of this process (the last one constructed and still alive). Static managers reach
    // scenes and routines through it.
    static World& Current();
    static bool HasCurrent();

    // Frame loop.
    void Step(double realDeltaSeconds);
    const FrameTime& Time() const { return time_; }
    void SetTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    // Queues work for the main thread's next frame; safe from any thread. Nothing queued is dropped.
    void Post(std::function<void()> work);
    // Hooks the platform layers add (input, camera, rendering); called in the named phase.
    EventToken AddHook(FramePhase phase, std::function<void()> hook);
    void RemoveHook(FramePhase phase, EventToken token);
    RoutineScheduler& Routines() { return routines_; }

    // Scenes: the loaded scenes in load order, and the persistent scene beside them.
    std::vector<Scene*> LoadedScenes() const;
    Scene& ActiveScene() const { return *scenes_.back(); }
    Scene& PersistentScene() { return *persistent_; }
    // Loads assets/scenes/<name>.json on the next frame, replacing every loaded scene.
    std::shared_ptr<const SceneLoadOperation> LoadSceneAsync(std::string name);
    // An empty loaded scene added beside the others (tests, tools).
    Scene& CreateScene(std::string name);
    Event<Scene&> SceneLoaded;
    Event<const std::string&> SceneUnloaded;

    // Objects.
    Node& CreateNode(std::string name, Node* parent = nullptr);
    Node& CreateNode(std::string name, Scene& scene);
    // Copies a node and its subtree under `parent` (null: a root of the active scene). References
    // inside the copy point into the copy; references outside stay as they are.
    Node& Instantiate(const Node& original, Node* parent = nullptr);
    // A template from assets/templates/<name>.json, loaded once and kept; null (and the reason logged)
    // when it is missing or malformed. Copy it with Instantiate.
    const Node* Template(std::string_view name);
    // Takes the node out of the scenes it is in, at the end of this frame (or after the delay).
    void Destroy(Node& node, double delaySeconds = 0);
    void Destroy(Component& component, double delaySeconds = 0);
    void DestroyImmediate(Node& node);
    void DestroyImmediate(Component& component);
    // Moves a root node into the persistent scene so that it survives scene loads.
    void DontDestroyOnLoad(Node& node);

    // Every T among loaded scenes then the persistent scene, in hierarchy order.
    template <typename T>
    std::vector<T*> FindAll(IncludeInactive includeInactive = IncludeInactive::No) const {
        std::vector<T*> found;
        for (Scene* scene : SearchOrder())
            for (Node* root : scene->RootNodes()) {
                auto inRoot = root->GetComponentsInChildren<T>(includeInactive);
                found.insert(found.end(), inRoot.begin(), inRoot.end());
            }
        return found;
    }
    template <typename T>
    T* FindFirst(IncludeInactive includeInactive = IncludeInactive::No) const {
        for (Scene* scene : SearchOrder())
            for (Node* root : scene->RootNodes())
                if (T* found = root->GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    std::vector<Scene*> SearchOrder() const;
    // Changes whenever what FindAll could find may have changed: a component enabled, disabled, added
    // or destroyed, a node moved to another parent or scene, a scene loaded. Never the same value in
    // two worlds, so caches of found objects (the root canvases) can key on it.
    std::uint64_t StructureVersion() const { return structureVersion_; }

    // Lifecycle entry points used by nodes and components.
    void OnComponentAttached(Component& component);
    void OnComponentEnabledChanged(Component& component);
    void OnActiveChanged(Node& node, bool wasActiveInHierarchy);
    void AttachRoot(Scene& scene, std::unique_ptr<Node> root);
    std::unique_ptr<Node> NewDetachedNode(std::string name);
    void NoteStructureChanged();

private:
    struct PendingDestroy {
        Live<Object> target;
        Node* node = nullptr;
        Component* component = nullptr;
        double dueTime = 0;
    };

    void RunAsyncPhase();
    void RunUpdatePhase();
    void RunLatePhase();
    void RunDestroyPhase();
    void RunHooks(FramePhase phase);
    void CompleteSceneLoad();

    void Activate(Node& node);
    void Deactivate(Node& node);
    void CreateAndEnable(Component& component);
    void Disable(Component& component);
    void TearDown(Node& node);
    void TearDown(Component& component);
    void TearDownScene(Scene& scene);

    FrameTime time_;
    RoutineScheduler routines_{time_};
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    std::shared_ptr<SceneLoadOperation> pendingLoad_;
    std::vector<Component*> updatables_;
    std::vector<Live<Component>> startQueue_;
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<std::pair<std::string, std::unique_ptr<Node>>> templates_;
    Event<> hooks_[5];
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> running_;  // the frame's share of posted_, run in the async phase
    World* previousWorld_ = nullptr;
    std::uint64_t structureVersion_ = 0;
};

}  // namespace Engine
