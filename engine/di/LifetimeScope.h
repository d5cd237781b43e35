#pragma once
#include <memory>
#include <string>

#include "core/Component.h"
#include "core/Event.h"
#include "core/Object.h"
#include "di/Container.h"

namespace Engine {

// A scene's scope as a component. Its creation step runs before every other component of its
// scene: it finds its parent, registers what Configure adds and builds its container, which
// injects the scene components registered from the scene before their own creation steps.
//
// Parent: the one set with SetParent, else the root scope. The root is the scope marked with
// SetRoot(true) (before its creation step); once built, it survives scene loads and Root()
// reaches it. A scope with neither parent nor root is built on its own.
//
// A scope that fails to build fails its scene: no other component of it wakes, and the scene's
// load fails with the scope's message.
//
// The container is disposed when the scope is destroyed; when its scene unloads, only after
// every object of the scene is gone, so components can still use their services while they
// are destroyed.
class LifetimeScope : public Component {
public:
    static constexpr int kExecutionOrder = -1'000'000;

    LifetimeScope() = default;
    ~LifetimeScope() override;

    int ExecutionOrder() const override { return kExecutionOrder; }
    void Awake() override;
    void OnDestroy() override;

    void SetRoot(bool isRoot) { _isRoot = isRoot; }
    bool IsRoot() const { return _isRoot; }
    void SetParent(LifetimeScope* parent) { _parent = parent; }
    // The parent the container was built under (null for the root or a scope on its own).
    LifetimeScope* ParentScope() const { return _builtParent.Get(); }

    // Builds the container if it is not built yet (the creation step calls it). Throws when a
    // registration cannot be satisfied; the scope then has no container.
    void Build();
    bool IsBuilt() const { return _container != nullptr; }
    Container* GetContainer() const { return _container.get(); }
    // Throws when the scope is not built.
    IObjectResolver& Resolver() const;
    void DisposeContainer();

    // Names the scope in error messages; the object's name unless overridden.
    virtual std::string ScopeName() const;

    // The current application's built root scope, or null.
    static LifetimeScope* Root();

protected:
    virtual void Configure(ContainerBuilder& builder) { (void)builder; }

private:
    LifetimeScope* FindParent();

    std::shared_ptr<Container> _container;
    Handle<LifetimeScope> _parent;
    Handle<LifetimeScope> _builtParent;
    bool _isRoot = false;
    bool _building = false;
    bool _sceneUnloading = false;
    Subscription _unloadingSubscription;
};

}  // namespace Engine
