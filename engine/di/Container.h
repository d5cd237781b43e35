#pragma once
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/GameObject.h"
#include "core/Scene.h"
#include "di/Resolver.h"

namespace Engine {

// Singleton: one instance for the scope that registers it, made on first resolution.
// Scoped: one instance for each scope that resolves it (the registering scope and every child).
enum class Lifetime { Singleton, Scoped };

namespace detail {

using CastFn = void* (*)(void*);

struct Exposure {
    TypeId id;
    CastFn cast;
    const std::type_info* type;
};

template <class From, class To>
Exposure MakeExposure() {
    return {TypeIdOf<To>(), [](void* p) -> void* { return static_cast<To*>(static_cast<From*>(p)); }, &typeid(To)};
}

struct Registration {
    enum class Kind { Type, Instance, Component, SceneComponent, TemplateComponent };
    Kind kind = Kind::Type;
    Lifetime lifetime = Lifetime::Singleton;
    const std::type_info* type = nullptr;
    Exposure self{};
    std::vector<Exposure> exposures;
    bool asSelf = false;

    // Type: makes and injects the object; returns its owner and sets impl.
    std::function<std::shared_ptr<void>(IObjectResolver&, void*& impl)> create;
    // Component kinds.
    void* (*findInScene)(Scene&) = nullptr;
    void* (*findInObject)(GameObject&) = nullptr;
    const Object* (*asObject)(void*) = nullptr;
    void (*inject)(void*, IObjectResolver&) = nullptr;
    std::function<GameObject*()> factory;
    bool keepAcrossLoads = false;

    // State, kept by the registering scope.
    Container* owner = nullptr;
    std::shared_ptr<void> keepAlive;  // a shared instance handed in
    void* instance = nullptr;
    std::shared_ptr<bool> life;       // components: whether the instance still exists
    bool replaces = false;            // takes the place of the builder's earlier registrations of its types
    bool ready = false;               // instance is final: the fast path may return it
    bool creating = false;
    bool injected = false;
};

}  // namespace detail

// Returned by the Register calls to name the types a registration answers to.
// Without As<...>() it answers to its own type; with it, only to those unless AsSelf() is added.
template <class T>
class RegistrationBuilder {
public:
    explicit RegistrationBuilder(detail::Registration& registration) : _registration(&registration) {}

    template <class I>
    RegistrationBuilder& As() {
        static_assert(std::is_convertible_v<T*, I*>, "As<I>() needs a type the registered type converts to");
        _registration->exposures.push_back(detail::MakeExposure<T, I>());
        return *this;
    }
    RegistrationBuilder& AsSelf() {
        _registration->asSelf = true;
        return *this;
    }

private:
    detail::Registration* _registration;
};

// Collects the registrations of one scope; Build (or a parent's CreateScope) consumes it.
class ContainerBuilder {
public:
    explicit ContainerBuilder(std::string scopeName = "Root", Scene* scene = nullptr);
    ContainerBuilder(const ContainerBuilder&) = delete;
    ContainerBuilder& operator=(const ContainerBuilder&) = delete;

    const std::string& ScopeName() const { return _name; }
    void SetScopeName(std::string name) { _name = std::move(name); }
    // The scene whose components RegisterComponentInHierarchy finds.
    Scene* GetScene() const { return _scene; }
    void SetScene(Scene* scene) { _scene = scene; }

    // Default-constructed, then injected if it is IInjectable.
    template <class T>
    RegistrationBuilder<T> Register(Lifetime lifetime = Lifetime::Singleton) {
        static_assert(std::is_default_constructible_v<T>,
                      "Register<T>() default-constructs T; give a factory for other constructors");
        auto& r = Add<T>(detail::Registration::Kind::Type, lifetime);
        r.create = [](IObjectResolver& resolver, void*& impl) {
            auto object = std::make_shared<T>();
            resolver.Inject(*object);
            impl = object.get();
            return std::shared_ptr<void>(std::move(object));
        };
        return RegistrationBuilder<T>(r);
    }
    // Made by factory(resolver), which returns a unique_ptr or shared_ptr to T (or to a subclass).
    // The factory does its own wiring: its result is not injected again.
    template <class T, class F>
        requires std::invocable<F&, IObjectResolver&>
    RegistrationBuilder<T> Register(F factory, Lifetime lifetime = Lifetime::Singleton) {
        auto& r = Add<T>(detail::Registration::Kind::Type, lifetime);
        r.create = [factory = std::move(factory)](IObjectResolver& resolver, void*& impl) mutable {
            std::shared_ptr<T> object(factory(resolver));
            if (!object)
                throw DependencyResolutionException("The factory for '" + DemangledName(typeid(T)) + "' in scope '" +
                                                    resolver.ScopeName() + "' returned nothing");
            impl = object.get();
            return std::shared_ptr<void>(std::move(object));
        };
        return RegistrationBuilder<T>(r);
    }

    // An existing object; the container neither owns nor injects it.
    template <class T>
    RegistrationBuilder<T> RegisterInstance(T& instance) {
        auto& r = Add<T>(detail::Registration::Kind::Instance, Lifetime::Singleton);
        r.instance = &instance;
        return RegistrationBuilder<T>(r);
    }
    // An object whose ownership the scope shares (a copied record, for one).
    template <class T>
    RegistrationBuilder<T> RegisterInstance(std::shared_ptr<T> instance) {
        auto& r = Add<T>(detail::Registration::Kind::Instance, Lifetime::Singleton);
        r.instance = instance.get();
        r.keepAlive = std::move(instance);
        return RegistrationBuilder<T>(r);
    }
    // An existing component, injected while the scope is built.
    template <class T>
    RegistrationBuilder<T> RegisterComponent(T& component) {
        auto& r = Add<T>(detail::Registration::Kind::Component, Lifetime::Singleton);
        SetComponentHooks<T>(r);
        r.instance = &component;
        _steps.push_back({nullptr, &r});
        return RegistrationBuilder<T>(r);
    }
    // The one component of type T in the scope's scene (inactive objects included), found and
    // injected while the scope is built, so before its own creation step.
    template <class T>
    RegistrationBuilder<T> RegisterComponentInHierarchy() {
        auto& r = Add<T>(detail::Registration::Kind::SceneComponent, Lifetime::Singleton);
        SetComponentHooks<T>(r);
        r.findInScene = [](Scene& scene) -> void* { return scene.FindComponent<T>(true); };
        _steps.push_back({nullptr, &r});
        return RegistrationBuilder<T>(r);
    }
    // A component of an object template: factory builds the object on first resolution; the object
    // is injected before its creation steps and, if asked, kept across scene loads.
    template <class T>
    RegistrationBuilder<T> RegisterComponentInNewPrefab(std::function<GameObject*()> factory,
                                                        bool keepAcrossLoads = false) {
        auto& r = Add<T>(detail::Registration::Kind::TemplateComponent, Lifetime::Singleton);
        SetComponentHooks<T>(r);
        r.findInObject = [](GameObject& object) -> void* { return object.GetComponentInChildren<T>(true); };
        r.factory = std::move(factory);
        r.keepAcrossLoads = keepAcrossLoads;
        return RegistrationBuilder<T>(r);
    }
    // Runs when the scope is built, in order with the scene-component injections registered around it.
    void RegisterBuildCallback(std::function<void(IObjectResolver&)> callback);

    // Registrations made after this replace the earlier ones that answer to the same types (a
    // registration answering to several keeps the others); each must replace something, so a
    // replacement cannot quietly outlive what it stood in for.
    void BeginReplacing() { _replacing = true; }

    // A scope without a parent.
    std::unique_ptr<Container> Build();

private:
    friend class Container;
    struct BuildStep {
        std::function<void(IObjectResolver&)> callback;
        detail::Registration* inject;
    };

    template <class T>
    detail::Registration& Add(detail::Registration::Kind kind, Lifetime lifetime) {
        auto r = std::make_unique<detail::Registration>();
        r->replaces = _replacing;
        r->kind = kind;
        r->lifetime = lifetime;
        r->type = &typeid(T);
        r->self = detail::MakeExposure<T, T>();
        _registrations.push_back(std::move(r));
        return *_registrations.back();
    }
    template <class T>
    static void SetComponentHooks(detail::Registration& r) {
        static_assert(std::is_base_of_v<Component, T>, "component registrations need a Component type");
        r.asObject = [](void* p) -> const Object* { return static_cast<T*>(p); };
        r.inject = [](void* p, IObjectResolver& resolver) { resolver.Inject(*static_cast<T*>(p)); };
    }

    // Gives every registration its final list of types and applies the replacements.
    void Finalize();

    std::string _name;
    Scene* _scene;
    std::vector<std::unique_ptr<detail::Registration>> _registrations;
    std::vector<BuildStep> _steps;
    bool _replacing = false;
};

// A built scope. Immutable after its build; owns what it creates (not instances handed in) and
// destroys them in reverse creation order when disposed, template objects with them unless kept
// across loads. A child must not outlive its parent's disposal: disposing a parent disposes its
// children first.
class Container final : public IObjectResolver {
public:
    ~Container() override;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    const std::string& ScopeName() const override { return _name; }
    Container* Parent() const { return _parent; }
    Scene* GetScene() const { return _scene; }
    bool IsDisposed() const { return _disposed; }

    std::unique_ptr<Container> CreateScope(const std::function<void(ContainerBuilder&)>& configure,
                                           std::string name = {}) override;
    void Dispose();

protected:
    void* ResolveRaw(TypeId id) override {
        if (id < _table.size()) {
            const Entry& e = _table[id];
            if (e.registration) {
                if (e.registration->ready) return e.cast(e.registration->instance);
                return e.cast(ResolveSlow(*e.registration));
            }
        }
        return nullptr;
    }
    [[noreturn]] void ThrowMissing(const std::type_info& type) const override;

private:
    friend class ContainerBuilder;
    Container(std::string name, Scene* scene, Container* parent);
    static std::unique_ptr<Container> Make(ContainerBuilder& builder, Container* parent);
    void Install(ContainerBuilder& builder);
    void* ResolveSlow(detail::Registration& registration);
    void* CreateSingleton(detail::Registration& registration);
    void* CreateScoped(detail::Registration& registration);
    void* ResolveComponent(detail::Registration& registration);
    void* InstantiateTemplate(detail::Registration& registration);
    std::string Describe(const detail::Registration& registration) const;
    std::string ScopeChain() const;

    struct Entry {
        detail::Registration* registration = nullptr;
        detail::CastFn cast = nullptr;
    };
    struct Owned {
        std::shared_ptr<void> object;
        GameObject* gameObject = nullptr;  // a template instance to destroy with the scope
        std::shared_ptr<bool> life;
    };

    std::string _name;
    Scene* _scene;
    Container* _parent;
    std::vector<Entry> _table;  // by TypeId; a child starts from a copy of its parent's
    std::vector<std::unique_ptr<detail::Registration>> _registrations;
    std::unordered_map<const detail::Registration*, void*> _scoped;
    std::vector<const detail::Registration*> _creatingScoped;
    std::vector<Owned> _owned;  // creation order
    std::vector<Container*> _children;
    bool _disposed = false;
};

}  // namespace Engine
