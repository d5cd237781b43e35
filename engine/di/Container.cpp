/*
 * Builds dependency scopes and resolves types in them. Finalize settles which types each
 * registration answers to; Install then copies the parent's table, writes this scope's entries
 * over it, locates scene components and runs the build steps in order. A resolution looks up the
 * type id in that table: instances marked ready are returned directly, and the rest go through
 * ResolveSlow to the method for their kind and lifetime. What a scope makes is recorded in _owned,
 * and Dispose ends the child scopes first, then releases that list from the back.
 */
#include "di/Container.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <unordered_set>

#include "core/Application.h"
#include "core/ScratchVector.h"

namespace Engine {

namespace detail {
// Ids only tell types apart, so one count serves the whole process.
TypeId NewTypeId() {
    static std::atomic<TypeId> next{0};
    // Relaxed order is enough, since only the uniqueness of each number matters. Ids count up from
    // 0, which lets Container use them as indexes into its table.
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

void IObjectResolver::InjectGameObject(GameObject& object) {
    // Collected first: an injection may add components or children, which it wires itself.
    ScratchVector<Component*> components;
    object.VisitHierarchy(true, [&](const GameObject& g) {
        for (auto& c : g.Components())
            if (!c->IsDestroyed()) components->push_back(c.get());
        return true;
    });
    for (Component* c : *components) Inject(*c);
}

GameObject* IObjectResolver::Instantiate(const std::function<GameObject*()>& factory) {
    Application* app = Application::CurrentOrNull();
    std::optional<Application::Batch> batch;
    if (app) batch.emplace(*app);
    GameObject* object = factory ? factory() : nullptr;
    if (!object) return nullptr;
    try {
        InjectGameObject(*object);
    } catch (...) {
        // Half-injected, it must not wake: its components were written against what failed.
        object->SetActive(false);
        if (app) GameObject::Destroy(object);
        throw;
    }
    return object;
}

ContainerBuilder::ContainerBuilder(std::string scopeName, Scene* scene) : _name(std::move(scopeName)), _scene(scene) {}

void ContainerBuilder::RegisterBuildCallback(std::function<void(IObjectResolver&)> callback) {
    _steps.push_back({std::move(callback), nullptr});
}

std::unique_ptr<Container> ContainerBuilder::Build() { return Container::Make(*this, nullptr); }

void ContainerBuilder::Finalize() {
    std::unordered_set<TypeId> replaced;
    for (auto& r : _registrations) {
        if (r->exposures.empty() || r->asSelf) r->exposures.insert(r->exposures.begin(), r->self);
        if (r->replaces)
            for (const detail::Exposure& e : r->exposures) replaced.insert(e.id);
    }
    if (replaced.empty()) return;
    std::unordered_set<TypeId> matched;
    for (auto& r : _registrations) {
        // Replacements do not strip one another: two of them for one type both stay, and Install
        // rejects the second as a duplicate.
        if (r->replaces) continue;
        std::erase_if(r->exposures, [&](const detail::Exposure& e) {
            if (!replaced.count(e.id)) return false;
            matched.insert(e.id);
            return true;
        });
    }
    for (auto& r : _registrations)
        if (r->replaces)
            for (const detail::Exposure& e : r->exposures)
                if (!matched.count(e.id))
                    throw DependencyResolutionException("The replacement for '" + DemangledName(*e.type) +
                                                        "' in scope '" + _name + "' replaces nothing");
    // A registration left answering to nothing is gone, with its build step: a scene component
    // it stood for is no longer looked for, nor injected.
    std::erase_if(_steps, [](const BuildStep& step) { return step.inject && step.inject->exposures.empty(); });
    // The steps were filtered first because they point at these registrations, which are freed
    // here.
    std::erase_if(_registrations, [](const auto& r) { return r->exposures.empty(); });
}

Container::Container(std::string name, Scene* scene, Container* parent)
    : _name(std::move(name)), _scene(scene), _parent(parent) {}

Container::~Container() { Dispose(); }

std::unique_ptr<Container> Container::Make(ContainerBuilder& builder, Container* parent) {
    std::unique_ptr<Container> container(new Container(builder._name, builder._scene, parent));
    // Linked before Install, so a throw there destroys the container, whose Dispose takes it off
    // the parent's list again.
    if (parent) parent->_children.push_back(container.get());
    container->Install(builder);
    return container;
}

std::unique_ptr<Container> Container::CreateScope(const std::function<void(ContainerBuilder&)>& configure,
                                                  std::string name) {
    if (_disposed)
        throw DependencyResolutionException("Cannot create a child of scope '" + _name + "': it is disposed");
    ContainerBuilder builder(name.empty() ? _name + "/Child" : std::move(name), _scene);
    if (configure) configure(builder);
    return Make(builder, this);
}

void Container::Install(ContainerBuilder& builder) {
    // Copying keeps a child's lookup to one index however deep the scopes nest, and an entry
    // written below hides the parent's for this scope without changing the parent.
    if (_parent) _table = _parent->_table;
    builder.Finalize();
    std::unordered_set<TypeId> mine;
    for (auto& r : builder._registrations) {
        r->owner = this;
        // This set drops a type that one registration lists twice, as As with its own type plus
        // AsSelf does, while mine catches two registrations of this scope claiming the same type.
        // Covering a parent's type is allowed, as mine starts empty.
        std::unordered_set<TypeId> seen;
        for (const detail::Exposure& e : r->exposures) {
            if (!seen.insert(e.id).second) continue;
            if (!mine.insert(e.id).second)
                throw DependencyResolutionException("'" + DemangledName(*e.type) + "' is registered twice in scope '" +
                                                    _name + "'");
            if (e.id >= _table.size()) _table.resize(e.id + 1);
            _table[e.id] = {r.get(), e.cast};
        }
        if (r->kind == detail::Registration::Kind::Instance) r->ready = true;
    }
    // Moving the list leaves each registration at its own heap address, so the pointers in _table
    // and in the steps stay valid.
    _registrations = std::move(builder._registrations);
    auto steps = std::move(builder._steps);

    // Every scene component is located before any is injected, so one may resolve another
    // that is registered after it.
    for (auto& r : _registrations) {
        using Kind = detail::Registration::Kind;
        if (r->kind == Kind::SceneComponent) {
            if (!_scene)
                throw DependencyResolutionException("Scope '" + _name + "' has no scene to find '" +
                                                    DemangledName(*r->type) + "' in");
            r->instance = r->findInScene(*_scene);
            if (!r->instance)
                throw DependencyResolutionException("No '" + DemangledName(*r->type) + "' in scene '" +
                                                    _scene->Name() + "' for scope '" + _name + "'");
        }
        if (r->kind == Kind::SceneComponent || r->kind == Kind::Component) r->life = r->asObject(r->instance)->LifeFlag();
    }
    for (auto& step : steps) {
        if (step.inject)
            ResolveComponent(*step.inject);
        else if (step.callback)
            step.callback(*this);
    }
}

// Scoped registrations are made by the scope that asks; the other kinds go to the scope that
// registered them. A singleton first resolved from a child is therefore built with its owner's
// table and does not see the child's registrations.
void* Container::ResolveSlow(detail::Registration& r) {
    using Kind = detail::Registration::Kind;
    if (r.lifetime == Lifetime::Scoped) return CreateScoped(r);
    switch (r.kind) {
        case Kind::Type: return r.owner->CreateSingleton(r);
        case Kind::Instance: return r.instance;
        case Kind::Component:
        case Kind::SceneComponent: return r.owner->ResolveComponent(r);
        case Kind::TemplateComponent: return r.owner->InstantiateTemplate(r);
    }
    return nullptr;
}

std::string Container::Describe(const detail::Registration& r) const {
    return "'" + DemangledName(*r.type) + "' in scope '" + _name + "'";
}

void* Container::CreateSingleton(detail::Registration& r) {
    if (r.ready) return r.instance;
    // If A needs B and B needs A, the second entry for A finds the flag still set, which stops an
    // endless recursion. The catch below clears it, so a failed creation can be tried again.
    if (r.creating) throw DependencyResolutionException("Circular dependency: " + Describe(r) + " needs itself");
    r.creating = true;
    void* impl = nullptr;
    std::shared_ptr<void> owner;
    try {
        owner = r.create(*this, impl);
    } catch (...) {
        r.creating = false;
        throw;
    }
    r.creating = false;
    // Added only after create returns, so whatever it resolved for the first time on the way is
    // already listed: if A needs B, the order is B, A, and Dispose releases A while B is still
    // held.
    _owned.push_back({std::move(owner), nullptr, nullptr});
    r.instance = impl;
    r.ready = true;
    return impl;
}

// State is kept in this scope, by registration address, because parent and child share one
// registration. The ready flag stays unset: the fast path would otherwise return one scope's
// instance to the others.
void* Container::CreateScoped(detail::Registration& r) {
    auto found = _scoped.find(&r);
    if (found != _scoped.end()) return found->second;
    if (std::find(_creatingScoped.begin(), _creatingScoped.end(), &r) != _creatingScoped.end())
        throw DependencyResolutionException("Circular dependency: " + Describe(r) + " needs itself");
    _creatingScoped.push_back(&r);
    void* impl = nullptr;
    std::shared_ptr<void> owner;
    try {
        owner = r.create(*this, impl);
    } catch (...) {
        _creatingScoped.erase(std::find(_creatingScoped.begin(), _creatingScoped.end(), &r));
        throw;
    }
    _creatingScoped.erase(std::find(_creatingScoped.begin(), _creatingScoped.end(), &r));
    _owned.push_back({std::move(owner), nullptr, nullptr});
    _scoped.emplace(&r, impl);
    return impl;
}

void* Container::ResolveComponent(detail::Registration& r) {
    // Components are never marked ready, so each resolution passes this check and a destroyed
    // component throws instead of yielding a stale pointer.
    if (!r.life || !*r.life) throw DependencyResolutionException(Describe(r) + " was destroyed");
    if (!r.injected) {
        // Set first: two scene components may resolve each other from their injections.
        r.injected = true;
        r.inject(r.instance, *this);
    }
    return r.instance;
}

void* Container::InstantiateTemplate(detail::Registration& r) {
    if (r.instance && r.life && *r.life) return r.instance;
    if (r.creating) throw DependencyResolutionException("Circular dependency: " + Describe(r) + " needs itself");
    if (!r.factory) throw DependencyResolutionException("No template factory for " + Describe(r));
    r.creating = true;
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clear{r.creating};

    Application* app = Application::CurrentOrNull();
    // Held open until the tree is injected, so its creation steps see their dependencies.
    std::optional<Application::Batch> batch;
    if (app) batch.emplace(*app);
    GameObject* object = r.factory();
    if (!object) throw DependencyResolutionException("The template for " + Describe(r) + " produced no object");
    void* component = r.findInObject(*object);
    if (!component) {
        if (app) GameObject::Destroy(object);
        throw DependencyResolutionException("The template object '" + object->Name() + "' for " + Describe(r) +
                                            " has no such component");
    }
    if (r.keepAcrossLoads && app) GameObject::DontDestroyOnLoad(object);
    // Stored before injection, so a component in the new tree that resolves this same registration
    // gets the instance from the first check instead of a circular dependency error.
    r.instance = component;
    r.life = r.asObject(component)->LifeFlag();
    r.injected = true;
    // An object kept across loads is listed without its pointer, so Dispose leaves it alone.
    _owned.push_back({nullptr, r.keepAcrossLoads ? nullptr : object, object->LifeFlag()});
    try {
        InjectGameObject(*object);
    } catch (...) {
        // Forgotten, so the next resolution starts over with a new object. The _owned entry stays,
        // and Dispose passes it over once its life flag is false or its destruction has begun.
        r.instance = nullptr;
        r.life.reset();
        object->SetActive(false);
        if (app) GameObject::Destroy(object);
        throw;
    }
    return component;
}

std::string Container::ScopeChain() const {
    std::string chain;
    for (const Container* c = _parent; c; c = c->_parent) chain += (chain.empty() ? "'" : ", '") + c->_name + "'";
    return chain;
}

void Container::ThrowMissing(const std::type_info& type) const {
    if (_disposed)
        throw DependencyResolutionException("Cannot resolve '" + DemangledName(type) + "': scope '" + _name +
                                            "' is disposed");
    std::string message = "No registration for '" + DemangledName(type) + "' in scope '" + _name + "'";
    if (_parent) message += " or its parents (" + ScopeChain() + ")";
    throw DependencyResolutionException(message);
}

void Container::Dispose() {
    if (_disposed) return;
    // Set before anything is released, so a Dispose reached again from a destructor returns at
    // once and a new child scope is refused.
    _disposed = true;
    while (!_children.empty()) _children.back()->Dispose();
    // With the table empty, a lookup made while objects are being destroyed finds no entry instead
    // of something already released.
    _table.clear();
    _scoped.clear();
    Application* app = Application::CurrentOrNull();
    while (!_owned.empty()) {
        Owned owned = std::move(_owned.back());
        _owned.pop_back();
        // The life flag is tested before the pointer is used, since the game object may already be
        // gone.
        if (owned.gameObject && owned.life && *owned.life && app && !owned.gameObject->IsDestroying())
            GameObject::Destroy(owned.gameObject);
        owned.object.reset();
    }
    // Comes after the owned objects, so this scope's share of an instance handed in lasts until
    // they have been released.
    for (auto& r : _registrations) {
        r->instance = nullptr;
        r->ready = false;
        r->keepAlive.reset();
        r->life.reset();
    }
    // Leaving the parent's list lets the parent's own loop over its children end, and keeps it
    // from holding a pointer to a destroyed scope.
    if (_parent) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        _parent = nullptr;
    }
}

}  // namespace Engine
