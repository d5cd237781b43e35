#pragma once
#include <memory>
#include <stdexcept>
#include <typeinfo>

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

// Thrown when a handle is used through -> or * after its target was destroyed, or before it was
// given one: the step that did it ends with a message naming the type, instead of reading freed
// memory or a null pointer.
class MissingReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
[[noreturn]] void ThrowMissingReference(const std::type_info& type, bool wasSet);
}

// A weak reference to an engine object: Get() is null once the target was destroyed, and
// dereferencing it then throws MissingReferenceException. Components keep the components they
// are given (injected or authored) in handles, never in raw pointers.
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
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* target = Get();
        if (!target) detail::ThrowMissingReference(typeid(T), _target != nullptr);
        return *target;
    }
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
