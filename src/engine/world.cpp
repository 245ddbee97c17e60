/*
 * Drives the lifecycles of nodes and components and the frame loop that calls them. Changes to the
 * tree, to active flags and to enabled flags lead to CreateAndEnable or Disable, which keep each
 * component's flags, the update list and the start queue in step. Step walks those lists phase by
 * phase, while scene loads, posted work and destruction wait in queues that their own phases
 * drain. Callbacks may add, disable or destroy objects midway, so the update loops go by index,
 * disabled entries become null until compaction, and Live handles are checked after a callback.
 */
#include "engine/world.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/reflection.h"
#include "engine/scene_file.h"

namespace Engine {
namespace {

World* currentWorld = nullptr;
// Process-wide, so that no two worlds ever share a structure version.
std::uint64_t lastStructureVersion = 0;

// A component's failure must not take the frame down: log it, name the component, carry on.
template <typename Call>
void CallSafely(Component& component, const char* moment, Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        Log::Error(component.TypeName(), " on '", component.GetNode().Path(), "' failed in ", moment, ": ",
                   error.what());
    }
}

}  // namespace

// Drawn from the shared counter: if world A takes 1 and world B takes 2, A's next change gets 3,
// so a cached version can't match the wrong world.
void World::NoteStructureChanged() { structureVersion_ = ++lastStructureVersion; }

// Starts with one empty scene because ActiveScene takes the last entry of scenes_ and needs one to
// exist.
World::World() : previousWorld_(currentWorld) {
    NoteStructureChanged();
    persistent_ = std::make_unique<Scene>(*this, "Persistent", true);
    scenes_.push_back(std::make_unique<Scene>(*this, "Untitled", false));
    currentWorld = this;
}

// Routines stop first so that none resumes during teardown. The scenes and templates are then
// freed while the other members still exist, since teardown callbacks reach back into them.
World::~World() {
    routines_.StopAll();
    for (auto& scene : scenes_) TearDownScene(*scene);
    TearDownScene(*persistent_);
    scenes_.clear();
    persistent_.reset();
    templates_.clear();
    // Worlds nest: destroying the newest makes the one before it current again, while destroying
    // an older one leaves the current one in place.
    if (currentWorld == this) currentWorld = previousWorld_;
}

World& World::Current() {
    if (!currentWorld) throw std::logic_error("No world exists: create an Engine::World first");
    return *currentWorld;
}

bool World::HasCurrent() { return currentWorld != nullptr; }

void World::Step(double realDeltaSeconds) {
    // A negative delta counts as zero, so time doesn't run backwards.
    const auto delta = static_cast<float>(realDeltaSeconds < 0 ? 0 : realDeltaSeconds);
    time_.frameCount += 1;
    time_.unscaledDeltaTime = delta;
    // With a real delta of 0.02 and a time scale of 0.5, scaled time advances 0.01 and unscaled
    // time 0.02. A scale of 0 freezes scaled time and with it the delays given to Destroy.
    time_.deltaTime = delta * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += delta;
    time_.realtimeSinceStartup += delta;

    RunHooks(FramePhase::Input);
    RunAsyncPhase();
    RunUpdatePhase();
    routines_.RunFramePhase();
    RunLatePhase();
    RunHooks(FramePhase::Render);
    routines_.RunEndOfFramePhase();
    RunHooks(FramePhase::EndOfFrame);
    RunDestroyPhase();
}

void World::Post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
}

EventToken World::AddHook(FramePhase phase, std::function<void()> hook) {
    // The enum value is the array index, so hooks_ needs one slot for each FramePhase.
    return hooks_[static_cast<int>(phase)].Subscribe(std::move(hook));
}

void World::RemoveHook(FramePhase phase, EventToken token) { hooks_[static_cast<int>(phase)].Unsubscribe(token); }

void World::RunHooks(FramePhase phase) {
    // Catching here lets the remaining phases of the frame run after a hook throws.
    try {
        hooks_[static_cast<int>(phase)].Raise();
    } catch (const std::exception& error) {
        Log::Error("A frame hook failed: ", error.what());
    }
}

void World::RunAsyncPhase() {
    // The two lists trade places and keep their capacity, so a steady stream of posts allocates
    // nothing once warmed up.
    std::vector<std::function<void()>>& work = running_;
    {
        // Take the whole queue at once, so work posted while this runs waits for the next frame.
        std::lock_guard lock(postMutex_);
        work.swap(posted_);
    }
    for (auto& item : work) {
        try {
            item();
        } catch (const std::exception& error) {
            Log::Error("Work queued for the main thread failed: ", error.what());
        }
    }
    work.clear();
    // Comes after the posted work, so a load requested by that work completes in this same phase.
    // The new components then get OnStart and OnUpdate later in the same frame.
    if (pendingLoad_) CompleteSceneLoad();
    RunHooks(FramePhase::Async);
}

void World::RunUpdatePhase() {
    // Components created while starting others are started in the same pass.
    while (!startQueue_.empty()) {
        // The queue is swapped out because OnStart may enable more components, which would grow
        // the vector being iterated. The outer loop repeats until no new ones arrive.
        std::vector<Live<Component>> starting;
        starting.swap(startQueue_);
        for (const Live<Component>& handle : starting) {
            Component* component = handle.Get();
            if (!component) continue;
            // Cleared even if the component is skipped below, so that one disabled before its
            // start can be queued again when it is next enabled.
            component->startQueued_ = false;
            if (component->started_ || !component->enableCalled_) continue;
            component->started_ = true;
            CallSafely(*component, "OnStart", [&] { component->OnStart(); });
        }
    }
    // The count is fixed up front: components enabled during OnUpdate land past it and wait for
    // the next frame. Indexing stays valid when push_back reallocates the list.
    const std::size_t count = updatables_.size();
    for (std::size_t index = 0; index < count; ++index) {
        Component* component = updatables_[index];
        // Null marks a component disabled since the last compaction. One enabled after the start
        // pass has not started and is passed over until it has.
        if (!component || !component->started_) continue;
        CallSafely(*component, "OnUpdate", [&] { component->OnUpdate(); });
    }
}

void World::RunLatePhase() {
    const std::size_t count = updatables_.size();
    for (std::size_t index = 0; index < count; ++index) {
        Component* component = updatables_[index];
        if (!component || !component->started_) continue;
        CallSafely(*component, "OnLateUpdate", [&] { component->OnLateUpdate(); });
    }
    RunHooks(FramePhase::Late);
    // Compact the update list once the frame's iterations are over.
    std::size_t kept = 0;
    for (Component* component : updatables_) {
        if (!component) continue;
        // Slots must follow the move, since Disable uses them to clear entries: [A, null, C]
        // becomes [A, C] and C's slot changes from 2 to 1.
        component->updateSlot_ = kept;
        updatables_[kept++] = component;
    }
    updatables_.resize(kept);
}

// Splits the queue before destroying anything, so a Destroy called from a teardown callback joins
// the new queue and is handled in the next frame's pass.
void World::RunDestroyPhase() {
    if (destroyQueue_.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (PendingDestroy& entry : destroyQueue_) {
        if (!entry.target) continue;
        (entry.dueTime <= time_.time ? due : later).push_back(std::move(entry));
    }
    destroyQueue_ = std::move(later);
    for (PendingDestroy& entry : due) {
        // Checked again because an earlier entry of this batch may have freed this one, as when a
        // parent and its child are both due.
        if (!entry.target) continue;
        if (entry.node) DestroyImmediate(*entry.node);
        else DestroyImmediate(*entry.component);
    }
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> scenes;
    for (const auto& scene : scenes_) scenes.push_back(scene.get());
    return scenes;
}

std::vector<Scene*> World::SearchOrder() const {
    std::vector<Scene*> order = LoadedScenes();
    order.push_back(persistent_.get());
    return order;
}

std::shared_ptr<const SceneLoadOperation> World::LoadSceneAsync(std::string name) {
    if (pendingLoad_) {
        // A newer request replaces one that has not started yet.
        pendingLoad_->failed = true;
        // Marked done as well as failed, so a caller polling the replaced operation stops waiting.
        pendingLoad_->isDone = true;
        pendingLoad_->error = "replaced by a load of " + name;
    }
    pendingLoad_ = std::make_shared<SceneLoadOperation>();
    pendingLoad_->sceneName = std::move(name);
    return pendingLoad_;
}

// Builds the new trees completely before touching the old scenes, so a failed load leaves the
// current ones running.
void World::CompleteSceneLoad() {
    // Taken out of pendingLoad_ first, so a load requested by a callback below becomes a new
    // request instead of marking this one as replaced.
    const std::shared_ptr<SceneLoadOperation> operation = std::move(pendingLoad_);
    pendingLoad_.reset();
    const std::string path = (Paths::AssetsPath() / "scenes" / (operation->sceneName + ".json")).string();
    std::vector<std::unique_ptr<Node>> roots;
    try {
        // A scene name comes from data (buttons, other scenes) or the command line: never a path.
        if (!Paths::IsPlainName(operation->sceneName))
            throw SceneFileError("\"" + operation->sceneName.substr(0, 128) + "\" is not a plain scene name");
        roots = BuildNodesFromFile(*this, path);
    } catch (const std::exception& error) {
        operation->failed = true;
        operation->isDone = true;
        operation->error = error.what();
        Log::Error("Scene ", operation->sceneName, " was not loaded: ", error.what());
        return;
    }
    std::vector<std::unique_ptr<Scene>> old;
    old.swap(scenes_);
    for (auto& scene : old) {
        TearDownScene(*scene);
        scene->loaded_ = false;
        SceneUnloaded.Raise(scene->Name());
    }
    old.clear();
    // The scene is in the list before its roots are attached, so OnCreate and OnEnable already see
    // it as the active scene.
    scenes_.push_back(std::make_unique<Scene>(*this, operation->sceneName, false));
    Scene& scene = *scenes_.back();
    for (auto& root : roots) AttachRoot(scene, std::move(root));
    operation->isDone = true;
    Log::Info("Scene loaded: ", scene.Name());
    SceneLoaded.Raise(scene);
}

// The new scene goes to the back of the list and so becomes the active one, where nodes created
// without a parent are placed.
Scene& World::CreateScene(std::string name) {
    scenes_.push_back(std::make_unique<Scene>(*this, std::move(name), false));
    return *scenes_.back();
}

std::unique_ptr<Node> World::NewDetachedNode(std::string name) {
    return std::unique_ptr<Node>(new Node(*this, std::move(name)));
}

// Takes ownership of a detached tree and brings it to life. The scene pointer is set on the whole
// subtree before Activate, because callbacks may ask for it.
void World::AttachRoot(Scene& scene, std::unique_ptr<Node> root) {
    Node& attached = *root;
    NoteStructureChanged();
    scene.roots_.push_back(std::move(root));
    attached.VisitSubtree([&scene](const Node& node) { const_cast<Node&>(node).scene_ = &scene; });
    if (attached.ActiveInHierarchy()) Activate(attached);
}

Node& World::CreateNode(std::string name, Node* parent) {
    if (!parent) return CreateNode(std::move(name), ActiveScene());
    std::unique_ptr<Node> node = NewDetachedNode(std::move(name));
    Node& created = *node;
    created.parent_ = parent;
    // Taken from the root of the parent's tree; under a detached parent without a scene, the new
    // node has none either.
    created.scene_ = parent->Root().scene_;
    parent->children_.push_back(std::move(node));
    return created;
}

Node& World::CreateNode(std::string name, Scene& scene) {
    std::unique_ptr<Node> node = NewDetachedNode(std::move(name));
    Node& created = *node;
    created.scene_ = &scene;
    scene.roots_.push_back(std::move(node));
    return created;
}

// Copies by writing the subtree to JSON and building it again. The JSON is finished before the
// copy is attached, so a node can be copied under itself without the copy containing itself.
Node& World::Instantiate(const Node& original, Node* parent) {
    std::vector<Object*> externals;
    const nlohmann::json tree = SerializeTree(original, &externals);
    std::unique_ptr<Node> copy = BuildTree(*this, tree, externals, "copy of '" + original.Path() + "'");
    Node& created = *copy;
    if (parent) {
        copy->parent_ = parent;
        parent->children_.push_back(std::move(copy));
        Scene* scene = parent->Root().scene_;
        created.VisitSubtree([scene](const Node& node) { const_cast<Node&>(node).scene_ = scene; });
        if (created.ActiveInHierarchy()) Activate(created);
    } else {
        AttachRoot(ActiveScene(), std::move(copy));
    }
    return created;
}

// Templates stay detached, so their components receive no callbacks. A failed load isn't
// remembered, and the next call tries the file again.
const Node* World::Template(std::string_view name) {
    for (const auto& [known, node] : templates_)
        if (known == name) return node.get();
    const std::string path = (Paths::AssetsPath() / "templates" / (std::string(name) + ".json")).string();
    try {
        if (!Paths::IsPlainName(name))
            throw SceneFileError("\"" + std::string(name.substr(0, 128)) + "\" is not a plain template name");
        auto roots = BuildNodesFromFile(*this, path);
        if (roots.size() != 1) throw SceneFileError(path + ": a template file holds exactly one object");
        // The returned pointer stays valid as the vector grows, because the node itself is held by
        // unique_ptr and doesn't move.
        templates_.emplace_back(std::string(name), std::move(roots.front()));
        return templates_.back().second.get();
    } catch (const std::exception& error) {
        Log::Error("Template ", name, " was not loaded: ", error.what());
        return nullptr;
    }
}

void World::Destroy(Node& node, double delaySeconds) {
    if (node.IsPendingDestroy()) return;
    // A delayed request leaves the flag unset, so the object keeps working and can be queued again
    // with a shorter delay; leftover entries are dropped once their target is gone.
    if (delaySeconds <= 0) node.pendingDestroy_ = true;
    NoteStructureChanged();
    // The due time is in scaled time: at time 10 a delay of 2 gives 12, and the node goes in the
    // first destroy phase where time has reached 12.
    destroyQueue_.push_back({Live<Object>(&node), &node, nullptr, time_.time + delaySeconds});
}

void World::Destroy(Component& component, double delaySeconds) {
    if (component.IsPendingDestroy()) return;
    if (delaySeconds <= 0) component.pendingDestroy_ = true;
    NoteStructureChanged();
    destroyQueue_.push_back({Live<Object>(&component), nullptr, &component, time_.time + delaySeconds});
}

void World::DestroyImmediate(Node& node) {
    if (!node.IsAlive()) return;
    node.pendingDestroy_ = true;
    NoteStructureChanged();
    // Callbacks run while the node is still linked into its tree, so they can still reach its
    // parent and scene.
    TearDown(node);
    if (!node.parent_ && !node.scene_) return;  // detached: its owner frees it
    std::unique_ptr<Node> owned = node.DetachFromParent();
    owned.reset();
}

void World::DestroyImmediate(Component& component) {
    if (!component.IsAlive()) return;
    component.pendingDestroy_ = true;
    NoteStructureChanged();
    TearDown(component);
    auto& components = component.node_->components_;
    // Looked up only after TearDown, since its callbacks may have changed the component list.
    const auto found = std::find_if(components.begin(), components.end(),
                                    [&](const auto& owned) { return owned.get() == &component; });
    if (found != components.end()) components.erase(found);
}

// Moves ownership between scenes without disabling or enabling anything, so the components carry
// on without callbacks.
void World::DontDestroyOnLoad(Node& node) {
    if (node.parent_) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '", node.Path(), "'");
        return;
    }
    if (!node.scene_ || node.scene_ == persistent_.get()) return;
    auto& roots = node.scene_->roots_;
    const auto found = std::find_if(roots.begin(), roots.end(), [&](const auto& root) { return root.get() == &node; });
    std::unique_ptr<Node> owned = std::move(*found);
    roots.erase(found);
    Scene* scene = persistent_.get();
    owned->VisitSubtree([scene](const Node& each) { const_cast<Node&>(each).scene_ = scene; });
    persistent_->roots_.push_back(std::move(owned));
    NoteStructureChanged();
}

void World::OnComponentAttached(Component& component) {
    NoteStructureChanged();
    // On an inactive node even OnCreate is put off until Activate reaches the component.
    if (component.GetNode().ActiveInHierarchy()) CreateAndEnable(component);
}

void World::OnComponentEnabledChanged(Component& component) {
    // Before OnCreate there is nothing to switch; CreateAndEnable reads enabled_ when the node
    // becomes active.
    if (!component.created_) return;
    if (component.enabled_ && component.GetNode().ActiveInHierarchy()) CreateAndEnable(component);
    else Disable(component);
}

void World::OnActiveChanged(Node& node, bool wasActiveInHierarchy) {
    const bool isActive = node.ActiveInHierarchy();
    // Activating a child under an inactive parent changes only its own flag, not its state in the
    // hierarchy, so no callbacks run.
    if (isActive == wasActiveInHierarchy) return;
    if (isActive) Activate(node);
    else Deactivate(node);
}

// Safe to call repeatedly: the flags make OnCreate run once, even for a disabled component, and
// OnEnable once per enabling.
void World::CreateAndEnable(Component& component) {
    Live<Component> alive(component);
    if (!component.created_) {
        // Set before the call, so that OnCreate toggling its own component can't run OnCreate a
        // second time.
        component.created_ = true;
        CallSafely(component, "OnCreate", [&] { component.OnCreate(); });
        // OnCreate may have destroyed the component, and the lines below would then read freed
        // memory.
        if (!alive) return;
    }
    if (!component.enabled_ || component.enableCalled_ || component.IsPendingDestroy()) return;
    if (!component.GetNode().ActiveInHierarchy()) return;  // OnCreate deactivated its node
    component.enableCalled_ = true;
    NoteStructureChanged();
    component.updateSlot_ = updatables_.size();
    updatables_.push_back(&component);
    CallSafely(component, "OnEnable", [&] { component.OnEnable(); });
    if (alive && !component.started_ && !component.startQueued_) {
        component.startQueued_ = true;
        startQueue_.push_back(alive);
    }
}

void World::Disable(Component& component) {
    if (!component.enableCalled_) return;
    component.enableCalled_ = false;
    NoteStructureChanged();
    // Nulled rather than erased, because an update loop may be running over this list and the
    // other components' slots must not shift.
    if (component.updateSlot_ != Component::noSlot) updatables_[component.updateSlot_] = nullptr;
    component.updateSlot_ = Component::noSlot;
    routines_.StopAllOwnedBy(&component);
    CallSafely(component, "OnDisable", [&] { component.OnDisable(); });
}

// Components already handled by a nested call pass through CreateAndEnable unchanged, so
// overlapping activations don't repeat callbacks.
void World::Activate(Node& node) {
    // Pre-order; a moment may change the hierarchy, so re-check as we go.
    Live<Node> alive(node);
    if (!node.ActiveInHierarchy()) return;
    for (std::size_t index = 0; index < node.components_.size(); ++index) {
        CreateAndEnable(*node.components_[index]);
        if (!alive || !node.ActiveInHierarchy()) return;
    }
    for (std::size_t index = 0; index < node.children_.size(); ++index) {
        Node& child = *node.children_[index];
        if (child.activeSelf_) Activate(child);
        if (!alive || !node.ActiveInHierarchy()) return;
    }
}

// Visits inactive children too; Disable ignores components that aren't enabled.
void World::Deactivate(Node& node) {
    Live<Node> alive(node);
    for (std::size_t index = 0; index < node.components_.size(); ++index) {
        Disable(*node.components_[index]);
        if (!alive) return;
    }
    for (std::size_t index = 0; index < node.children_.size(); ++index) {
        Deactivate(*node.children_[index]);
        if (!alive) return;
    }
}

void World::TearDown(Component& component) {
    Disable(component);
    // Needed besides the stop in Disable, which returns early for a component that isn't enabled,
    // and OnDisable may have started new routines.
    routines_.StopAllOwnedBy(&component);
    if (component.created_) {
        // Cleared first so OnTeardown runs once, and only for a component whose OnCreate was
        // called.
        component.created_ = false;
        CallSafely(component, "OnTeardown", [&] { component.OnTeardown(); });
    }
}

void World::TearDown(Node& node) {
    // Disable everything first, then tear down, so teardown code sees a quiet subtree.
    Deactivate(node);
    node.VisitSubtree([this](const Node& each) {
        for (const auto& component : each.components_) {
            const_cast<Node&>(each).pendingDestroy_ = true;
            TearDown(*component);
        }
    });
}

void World::TearDownScene(Scene& scene) {
    // Removes roots from the back until none remain, which also catches roots that teardown
    // callbacks add to this scene.
    while (!scene.roots_.empty()) {
        std::unique_ptr<Node> root = std::move(scene.roots_.back());
        scene.roots_.pop_back();
        root->pendingDestroy_ = true;
        TearDown(*root);
        root.reset();
    }
}

}  // namespace Engine
