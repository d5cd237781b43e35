#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Engine {

class Container;
class ContainerBuilder;
class GameObject;

// Dense per-type numbers: a scope's lookup table is indexed by them, so resolving a type is
// one bounds check and one load instead of a hash of a type name.
using TypeId = uint32_t;
namespace detail {
TypeId NewTypeId();
}
template <class T>
TypeId TypeIdOf() {
    static const TypeId id = detail::NewTypeId();
    return id;
}

// The readable C++ name of a type ("Engine::Scene", not "N6Engine5SceneE").
std::string DemangledName(const std::type_info& type);

// A missing registration, a cycle, a failed build: the message names the type and the scope.
class DependencyResolutionException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IObjectResolver;

// The one injection convention: a class that needs dependencies implements Inject, resolves
// what it needs there and hands it to its own injection method (InjectDependency, ...).
class IInjectable {
public:
    virtual ~IInjectable() = default;
    virtual void Inject(IObjectResolver& resolver) = 0;
};

// What injected code sees of a scope. Resolving IObjectResolver itself yields the scope that
// is resolving, so a class can keep it to create objects later.
class IObjectResolver {
public:
    virtual ~IObjectResolver() = default;

    // Throws DependencyResolutionException when nothing is registered for T here or above.
    template <class T>
    T& Resolve() {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<U, IObjectResolver>) {
            return *this;
        } else {
            void* found = ResolveRaw(TypeIdOf<U>());
            if (!found) ThrowMissing(typeid(U));
            return *static_cast<U*>(found);
        }
    }
    // Null when nothing is registered for T; a registration that fails to build still throws.
    template <class T>
    T* TryResolve() {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_same_v<U, IObjectResolver>) {
            return this;
        } else {
            return static_cast<U*>(ResolveRaw(TypeIdOf<U>()));
        }
    }

    // Runs the object's Inject with this scope; objects that are not IInjectable are left alone.
    template <class T>
    void Inject(T& object) {
        static_assert(!std::is_base_of_v<GameObject, T>, "inject a game object with InjectGameObject");
        if constexpr (std::is_base_of_v<IInjectable, T>) {
            static_cast<IInjectable&>(object).Inject(*this);
        } else if constexpr (std::is_polymorphic_v<T>) {
            if (auto* injectable = dynamic_cast<IInjectable*>(&object)) injectable->Inject(*this);
        }
    }
    // Every component of the object and of its children, inactive ones included, in hierarchy order.
    void InjectGameObject(GameObject& object);

    // Builds an object tree with its creation steps held back until it is injected.
    GameObject* Instantiate(const std::function<GameObject*()>& factory);
    // A plain object made here and injected; the caller owns it.
    template <class T, class... Args>
    std::unique_ptr<T> Create(Args&&... args) {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        Inject(*object);
        return object;
    }

    // A child scope: sees everything registered here, adds its own. The caller owns it.
    virtual std::unique_ptr<Container> CreateScope(const std::function<void(ContainerBuilder&)>& configure,
                                                   std::string name = {}) = 0;
    virtual const std::string& ScopeName() const = 0;

protected:
    virtual void* ResolveRaw(TypeId id) = 0;
    [[noreturn]] virtual void ThrowMissing(const std::type_info& type) const = 0;
};

}  // namespace Engine
