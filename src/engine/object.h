// Base of everything the world owns (nodes and components) and `Live<T>`, the handle that reads as
// absent once its target has been destroyed. Main thread only.
#pragma once

#include <memory>
#include <type_traits>

namespace Engine {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // False once the object was torn down (the end of the frame after Destroy, or DestroyImmediate).
    bool IsAlive() const { return *alive_; }
    // Destroy was called and the object goes at the end of this frame (or after its delay).
    bool IsPendingDestroy() const { return pendingDestroy_; }

protected:
    Object() = default;

private:
    friend class World;
    template <typename T> friend class Live;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool pendingDestroy_ = false;
};

// A handle to a node or component that turns empty when its target is destroyed.
template <typename T>
class Live {
public:
    Live() = default;
    Live(std::nullptr_t) {}
    Live(T* target) : target_(target), alive_(target ? static_cast<const Object*>(target)->alive_ : nullptr) {}
    Live(T& target) : Live(&target) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Live(const Live<U>& other) : Live(other.Get()) {}

    T* Get() const { return alive_ && *alive_ ? target_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Live(); }

    // Compares targets, so a handle to a destroyed object equals an empty one.
    friend bool operator==(const Live& left, const Live& right) { return left.Get() == right.Get(); }
    friend bool operator==(const Live& left, const T* right) { return left.Get() == right; }

private:
    T* target_ = nullptr;
    std::shared_ptr<bool> alive_;
};

// Liveness of a plain pointer that may be null: the usual "is it there" test.
inline bool IsLive(const Object* object) { return object && object->IsAlive(); }

}  // namespace Engine
