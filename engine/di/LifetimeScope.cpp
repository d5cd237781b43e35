/*
 * Builds a scene scope's container and takes it down again. Awake calls Build, which builds the
 * parent first, creates the container beneath it or standalone, and then records a root in a slot
 * held by the application. Destruction clears that slot and disposes the container, either at once
 * or, while the scene unloads, from a one-time handler on sceneUnloaded. Resolver throws until
 * Build has succeeded.
 */
#include "di/LifetimeScope.h"

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Scene.h"
#include "di/ScopeOverrides.h"

namespace Engine {

namespace {
// The application holds which scope is its root, so a root never reaches past its run.
struct RootScopeSlot : Service {
    explicit RootScopeSlot(Application&) {}
    LifetimeScope* scope = nullptr;
};

RootScopeSlot* FindRootSlot() {
    Application* app = Application::CurrentOrNull();
    return app ? app->FindService<RootScopeSlot>() : nullptr;
}

// Clears the slot only if it holds this very scope, so destroying another scope leaves the current
// root in place.
void ForgetRoot(const LifetimeScope& scope) {
    if (RootScopeSlot* slot = FindRootSlot(); slot && slot->scope == &scope) slot->scope = nullptr;
}
}  // namespace

LifetimeScope* LifetimeScope::Root() {
    RootScopeSlot* slot = FindRootSlot();
    return slot ? slot->scope : nullptr;
}

LifetimeScope::~LifetimeScope() {
    ForgetRoot(*this);
    if (_container) _container->Dispose();
}

std::string LifetimeScope::ScopeName() const { return gameObject().Name(); }

void LifetimeScope::Awake() {
    try {
        Build();
    } catch (const std::exception& e) {
        // The scene's components were written against this scope: none of them may run without it.
        if (Scene* scene = GetScene()) scene->Fail("scope '" + ScopeName() + "' failed to build: " + e.what());
        throw;
    }
}

LifetimeScope* LifetimeScope::FindParent() {
    // A root has no parent, even if SetParent was called on it.
    if (_isRoot) return nullptr;
    if (LifetimeScope* explicitParent = _parent.Get()) return explicitParent;
    if (LifetimeScope* root = Root(); root && root != this) return root;
    // A root in the persistent scene that has not had its creation step yet.
    if (Application* app = Application::CurrentOrNull())
        for (LifetimeScope* scope : app->Scenes().PersistentScene().FindComponents<LifetimeScope>())
            if (scope != this && scope->IsRoot() && !scope->IsDestroyed()) return scope;
    return nullptr;
}

void LifetimeScope::Build() {
    // A child may have built this scope already through parent->Build(); its own Awake then
    // returns here.
    if (_container) return;
    // Parents build recursively, so a parent chain that loops (A under B, B under A) comes back to
    // A with the flag still set. Without this check the recursion would not end.
    if (_building)
        throw DependencyResolutionException("Scope '" + ScopeName() + "' is reached again while it is being built");
    if (LifetimeScope* root = Root(); _isRoot && root && root != this)
        throw DependencyResolutionException("Scope '" + ScopeName() + "' is marked as root, but '" +
                                            root->ScopeName() + "' is the root already");
    _building = true;
    // Resets the flag on a throw as well, so a later Build after a failure is not mistaken for a
    // cycle.
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clear{_building};

    LifetimeScope* parent = FindParent();
    if (parent) parent->Build();
    Scene* scene = GetScene();
    Application* app = Application::CurrentOrNull();
    auto configure = [&](ContainerBuilder& builder) {
        builder.SetScene(scene);
        Configure(builder);
        if (auto* overrides = app ? app->FindService<ScopeOverrides>() : nullptr) overrides->Apply(builder);
    };
    if (parent) {
        _container = parent->GetContainer()->CreateScope(configure, ScopeName());
    } else {
        ContainerBuilder builder(ScopeName(), scene);
        configure(builder);
        _container = builder.Build();
    }
    _builtParent = parent;

    if (_isRoot && app) {
        // Set only once the container exists, so a root whose build threw is not recorded.
        app->GetService<RootScopeSlot>().scope = this;
        GameObject::DontDestroyOnLoad(&gameObject());
    }
    if (app) {
        auto& unloading = app->Scenes().sceneUnloading;
        // OnDestroy reads this flag to choose between disposing now and after the unload.
        _unloadingSubscription = unloading.Add([this](Scene& s) {
            if (&s == GetScene()) _sceneUnloading = true;
        });
    }
}

IObjectResolver& LifetimeScope::Resolver() const {
    if (!_container) throw DependencyResolutionException("Scope '" + ScopeName() + "' is not built");
    return *_container;
}

void LifetimeScope::DisposeContainer() {
    ForgetRoot(*this);
    _unloadingSubscription.Dispose();
    // The member is emptied before Dispose runs, so a repeated call or the destructor finds
    // nothing left to dispose.
    if (auto container = std::move(_container)) container->Dispose();
}

void LifetimeScope::OnDestroy() {
    Application* app = Application::CurrentOrNull();
    if (!_sceneUnloading || !_container || !app) {
        DisposeContainer();
        return;
    }
    ForgetRoot(*this);
    _unloadingSubscription.Dispose();
    // The rest of the scene is still being destroyed: dispose once it is gone.
    auto& unloaded = app->Scenes().sceneUnloaded;
    // Shared because the handler needs the subscription that Add returns only after the handler is
    // made. It captures the container and the scene instead of this, as the scope may be gone when
    // it runs.
    auto once = std::make_shared<Subscription>();
    *once = unloaded.Add([container = std::move(_container), once, scene = GetScene()](Scene& s) {
        // The scene pointer is only compared here, not followed.
        if (&s != scene) return;
        container->Dispose();
        once->Dispose();
    });
}

}  // namespace Engine
