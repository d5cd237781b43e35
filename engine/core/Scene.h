#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/GameObject.h"

namespace Engine {

// A set of game objects that load and unload together. Tasks started from its objects'
// callbacks belong to it and end with it.
class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    bool IsActivated() const { return _activated; }
    bool IsPersistent() const { return _persistent; }
    // A scene whose setup failed (its scope could not be built): nothing more of it wakes, and
    // its load fails with the first message and unloads it.
    void Fail(std::string message) {
        if (_failure.empty()) _failure = message.empty() ? "the scene failed" : std::move(message);
    }
    bool Failed() const { return !_failure.empty(); }
    const std::string& Failure() const { return _failure; }

    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const { return _objectCount; }

    // First component of the type in hierarchy order over the roots (inactive objects included).
    template <class T>
    T* FindComponent(bool includeInactive = true) const {
        for (GameObject* root : RootObjects())
            if (T* c = root->GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = true) const {
        std::vector<T*> out;
        for (GameObject* root : RootObjects())
            for (T* c : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
        return out;
    }
    GameObject* FindObject(const std::string& name) const;

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Transform;
    friend class Application;
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject* object);

    std::string _name;
    // Released objects leave empty slots (each object knows its own), closed up once they are
    // as many as the objects, so release is O(1) and creation order is kept.
    std::vector<std::unique_ptr<GameObject>> _objects;
    size_t _objectCount = 0;
    bool _activated = false;
    bool _persistent = false;
    std::string _failure;
};

}  // namespace Engine
