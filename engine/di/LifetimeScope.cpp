#include "di/LifetimeScope.h"

#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Scene.h"
#include "di/ScopeOverrides.h"

namespace Engine {

LifetimeScope* LifetimeScope::s_root = nullptr;

LifetimeScope::~LifetimeScope() {
    if (s_root == this) s_root = nullptr;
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
    if (_isRoot) return nullptr;
    if (LifetimeScope* explicitParent = _parent.Get()) return explicitParent;
    if (s_root && s_root != this) return s_root;
    // A root in the persistent scene that has not had its creation step yet.
    if (Application* app = Application::CurrentOrNull())
        for (LifetimeScope* scope : app->Scenes().PersistentScene().FindComponents<LifetimeScope>())
            if (scope != this && scope->IsRoot() && !scope->IsDestroyed()) return scope;
    return nullptr;
}

void LifetimeScope::Build() {
    if (_container) return;
    if (_building)
        throw DependencyResolutionException("Scope '" + ScopeName() + "' is reached again while it is being built");
    if (_isRoot && s_root && s_root != this)
        throw DependencyResolutionException("Scope '" + ScopeName() + "' is marked as root, but '" +
                                            s_root->ScopeName() + "' is the root already");
    _building = true;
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

    if (_isRoot) {
        s_root = this;
        if (app) GameObject::DontDestroyOnLoad(&gameObject());
    }
    if (app) {
        auto& unloading = app->Scenes().sceneUnloading;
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
    if (s_root == this) s_root = nullptr;
    _unloadingSubscription.Dispose();
    if (auto container = std::move(_container)) container->Dispose();
}

void LifetimeScope::OnDestroy() {
    Application* app = Application::CurrentOrNull();
    if (!_sceneUnloading || !_container || !app) {
        DisposeContainer();
        return;
    }
    if (s_root == this) s_root = nullptr;
    _unloadingSubscription.Dispose();
    // The rest of the scene is still being destroyed: dispose once it is gone.
    auto& unloaded = app->Scenes().sceneUnloaded;
    auto once = std::make_shared<Subscription>();
    *once = unloaded.Add([container = std::move(_container), once, scene = GetScene()](Scene& s) {
        if (&s != scene) return;
        container->Dispose();
        once->Dispose();
    });
}

}  // namespace Engine
