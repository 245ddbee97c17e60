// One component of type T among the loaded scenes. The first one created becomes the instance; a
// later one, while the first is live, logs a warning and destroys its own object. Asking for the
// instance when there is none finds an active T in the loaded scenes, or creates one on a new object
// named "SINGLETON" (in the persistent scene when T sets KeepAcrossScenes). Main thread only.
//
//   class RoutineRunner : public SceneSingleton<RoutineRunner> { ... };
#pragma once

#include <typeinfo>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "toolkit/memory/mono_identifiable.h"
#include "toolkit/memory/type_names.h"

namespace Orvo::CommonToolkit::MemoryManagement {

template <typename T>
class SceneSingleton : public MonoIdentifiable {
public:
    // T shadows this with true to create its instance in the persistent scene.
    static constexpr bool KeepAcrossScenes = false;

    static bool HasInstance() { return static_cast<bool>(instance); }
    static T* Instance() {
        if (instance) return instance.Get();
        return FindOrCreateInstance();
    }

    void OnCreate() override {
        if (instance && instance.Get() != this) {
            Engine::Log::Warning("Singleton instance of ", SimpleTypeName(typeid(T)), " was already initialized; '",
                                 GetNode().Path(), "' destroys itself");
            GetWorld().Destroy(GetNode());
            return;
        }
        instance = static_cast<T*>(this);
        MonoIdentifiable::OnCreate();
    }

protected:
    inline static Engine::Live<T> instance;

private:
    static T* FindOrCreateInstance() {
        Engine::World& world = Engine::World::Current();
        if (T* found = world.FindFirst<T>(Engine::IncludeInactive::No)) {
            instance = found;
            return found;
        }
        Engine::Node& node =
            world.CreateNode("SINGLETON", T::KeepAcrossScenes ? world.PersistentScene() : world.ActiveScene());
        T& created = node.AddComponent<T>();
        instance = &created;
        return &created;
    }
};

}  // namespace Orvo::CommonToolkit::MemoryManagement
