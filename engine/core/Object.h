#pragma once
#include <memory>

namespace Engine {

// Base of everything with an engine lifetime (game objects and components). Its life flag
// outlives it, so a Handle can tell whether the object still exists.
class Object {
public:
    Object() : _alive(std::make_shared<bool>(true)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { *_alive = false; }
    const std::shared_ptr<bool>& LifeFlag() const { return _alive; }

private:
    std::shared_ptr<bool> _alive;
};

// A weak reference to an engine object: Get() is null once the target was destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}  // NOLINT: a null handle reads naturally
    Handle(T* target) : _target(target) {  // NOLINT: handles are made from pointers everywhere
        if (target) _alive = static_cast<const Object*>(target)->LifeFlag();
    }
    template <class U>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}  // NOLINT

    T* Get() const {
        auto alive = _alive.lock();
        return alive && *alive ? _target : nullptr;
    }
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    void Reset() {
        _target = nullptr;
        _alive.reset();
    }

private:
    T* _target = nullptr;
    std::weak_ptr<bool> _alive;
};

}  // namespace Engine
