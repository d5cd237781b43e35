#include "core/Scene.h"

#include <algorithm>

namespace Engine {

Scene::~Scene() {
    // Children before parents does not matter here: objects hold no ownership of each other.
    _objects.clear();
}

GameObject* Scene::CreateObject(const std::string& name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(name));
    GameObject* g = owned.get();
    g->_scene = this;
    _objects.push_back(std::move(owned));
    if (parent) {
        g->_transform._parent = &parent->_transform;
        parent->_transform._children.push_back(&g->_transform);
        g->_activeInHierarchy = parent->_activeInHierarchy;
        if (parent->_scene != this) {
            auto mine = Release(g);
            parent->_scene->Adopt(std::move(mine));
            g->_scene = parent->_scene;
        }
    }
    return g;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : _objects)
        if (!o->_transform.Parent() && !o->_destroying) roots.push_back(o.get());
    return roots;
}

GameObject* Scene::FindObject(const std::string& name) const {
    for (GameObject* root : RootObjects()) {
        GameObject* found = nullptr;
        root->VisitHierarchy(true, [&](const GameObject& g) {
            if (g.Name() == name) found = const_cast<GameObject*>(&g);
            return found == nullptr;
        });
        if (found) return found;
    }
    return nullptr;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) { _objects.push_back(std::move(object)); }

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    auto it = std::find_if(_objects.begin(), _objects.end(), [&](auto& o) { return o.get() == object; });
    if (it == _objects.end()) return nullptr;
    auto owned = std::move(*it);
    _objects.erase(it);
    return owned;
}

}  // namespace Engine
