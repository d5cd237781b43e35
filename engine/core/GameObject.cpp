/*
 * Carries out changes to a game object that reach beyond its own fields. Destruction is queued
 * with the Application, which is also asked to activate or deactivate a subtree when the effective
 * state (own flag combined with the parent's state) flips. Scenes own objects, so changing scene
 * means releasing each object of a subtree from one scene, handing it to another and updating its
 * back pointer.
 */
#include "core/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "core/Application.h"
#include "core/Scene.h"

namespace Engine {

GameObject::GameObject(std::string name) : _name(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    if (parent) return parent->GetScene()->CreateObject(name, parent);
    return Application::Current().Scenes().ActiveScene().CreateObject(name, nullptr);
}

void GameObject::Destroy(GameObject* object) {
    if (object) Application::Current().QueueDestroy(*object);
}

void GameObject::Destroy(Component* component) {
    if (component) Application::Current().QueueDestroy(*component);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = &object->transform().Root()->gameObject();
    Scene& persistent = Application::Current().Scenes().PersistentScene();
    Scene* from = root->_scene;
    if (from == &persistent) return;
    // The whole subtree changes hands: every object is owned by its scene.
    std::vector<GameObject*> subtree;
    // Inactive objects are included too: a skipped branch would stay owned by the old scene after
    // its root had left.
    root->VisitHierarchy(true, [&](const GameObject& g) {
        subtree.push_back(const_cast<GameObject*>(&g));
        return true;
    });
    for (GameObject* g : subtree) {
        persistent.Adopt(from->Release(g));
        g->_scene = &persistent;
    }
}

bool GameObject::IsKeptAcrossLoads() const { return _scene && _scene->IsPersistent(); }

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    // The effective state is only read here, not written. Switching on a child under an inactive
    // parent gives wasActive false and nowActive false, so the flag is stored and no subtree step
    // runs.
    bool wasActive = _activeInHierarchy;
    _activeSelf = active;
    bool parentActive = !_transform.Parent() || _transform.Parent()->gameObject()._activeInHierarchy;
    bool nowActive = _activeSelf && parentActive;
    if (nowActive == wasActive) return;
    auto& app = Application::Current();
    if (nowActive)
        app.ActivateSubtree(*this);
    else
        app.DeactivateSubtree(*this);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    if (layer == _layer) return;
    int previous = _layer;
    _layer = layer;
    if (auto* app = Application::CurrentOrNull()) app->layerChanged.Invoke(*this, previous);
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> component) {
    if (!component) throw std::invalid_argument("AttachComponent: null component on " + _name);
    // The owner has to be set before the Application hears of the component, since transform() and
    // GetScene() dereference it.
    component->_owner = this;
    Component& ref = *component;
    _components.push_back(std::move(component));
    if (auto* app = Application::CurrentOrNull()) app->ComponentAttached(ref);
    return ref;
}

void GameObject::FreeComponent(Component& component) {
    auto it = std::find_if(_components.begin(), _components.end(), [&](auto& p) { return p.get() == &component; });
    if (it == _components.end()) return;
    // Moving the pointer out delays the destructor until the list is consistent again; disposing
    // what the component owns may run code that reads this list.
    auto owned = std::move(*it);
    _components.erase(it);
}

void GameObject::OnParentChanged(bool wasActiveInHierarchy) {
    Transform* parent = _transform.Parent();
    // An object that becomes a root keeps its scene. The move comes before the activity change, so
    // activation already finds the new scene.
    if (parent && parent->gameObject()._scene != _scene) {
        Scene* target = parent->gameObject()._scene;
        std::vector<GameObject*> subtree;
        VisitHierarchy(true, [&](const GameObject& g) {
            subtree.push_back(const_cast<GameObject*>(&g));
            return true;
        });
        for (GameObject* g : subtree) {
            target->Adopt(g->_scene->Release(g));
            g->_scene = target;
        }
    }
    bool parentActive = !parent || parent->gameObject()._activeInHierarchy;
    bool nowActive = _activeSelf && parentActive;
    if (nowActive == wasActiveInHierarchy) return;
    auto* app = Application::CurrentOrNull();
    if (!app) {
        _activeInHierarchy = nowActive;
        return;
    }
    if (nowActive)
        app->ActivateSubtree(*this);
    else
        app->DeactivateSubtree(*this);
}

}  // namespace Engine
