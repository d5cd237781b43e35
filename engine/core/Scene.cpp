/*
 * Owns game objects in creation order and hands them between scenes. Adopt and Release keep an
 * object's stored index equal to its slot, which lets Release find it without a search; neither
 * updates the object's _scene, so callers do that.
 */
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
    Adopt(std::move(owned));
    if (parent) {
        g->_transform._parent = &parent->_transform;
        parent->_transform._children.push_back(&g->_transform);
        g->_activeInHierarchy = parent->_activeInHierarchy;
        // The child must be owned by its parent's scene, or the two would unload at different
        // times.
        if (parent->_scene != this) {
            auto mine = Release(g);
            parent->_scene->Adopt(std::move(mine));
            g->_scene = parent->_scene;
        }
    }
    return g;
}

// Returns a copy, so callers can destroy objects while walking it. Emptied slots and objects being
// destroyed are left out.
std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (auto& o : _objects)
        if (o && !o->_transform.Parent() && !o->_destroying) roots.push_back(o.get());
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

void Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->_sceneIndex = _objects.size();
    _objects.push_back(std::move(object));
    ++_objectCount;
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
    // An object this scene does not hold yields null.
    size_t i = object->_sceneIndex;
    if (i >= _objects.size() || _objects[i].get() != object) return nullptr;
    auto owned = std::move(_objects[i]);
    --_objectCount;
    // Closes the gaps once more than half the slots are empty: 20 slots shrink when the count
    // reaches 9. Order is kept and the moved objects get new indices.
    if (_objects.size() > 16 && _objectCount < _objects.size() / 2) {
        size_t kept = 0;
        for (auto& o : _objects) {
            if (!o) continue;
            o->_sceneIndex = kept;
            if (&_objects[kept] != &o) _objects[kept] = std::move(o);
            ++kept;
        }
        _objects.resize(kept);
    }
    return owned;
}

}  // namespace Engine
