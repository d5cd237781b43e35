#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Component.h"
#include "core/Object.h"
#include "core/Transform.h"

namespace Engine {

class Scene;

class GameObject : public Object {
public:
    // Creates an object in the active scene (or under parent, in the parent's scene).
    static GameObject* Create(const std::string& name = "GameObject", GameObject* parent = nullptr);
    // Deferred: the object and its children are destroyed at the end of the frame.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Moves the object's root into the scene that no load unloads.
    static void DontDestroyOnLoad(GameObject* object);

    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    Scene* GetScene() const { return _scene; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    int Layer() const { return _layer; }
    // Layers 0..31; a change is announced to services (physics re-filters contacts).
    void SetLayer(int layer);
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }

    bool IsDestroying() const { return _destroying; }
    bool IsKeptAcrossLoads() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        AttachComponent(std::move(owned));
        return ref;
    }
    // Adds an already built component (used by the content loader).
    Component& AttachComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Into a list the caller keeps, for steps that run every frame.
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        out.clear();
        for (auto& c : _components)
            if (!c->_destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // Self first, then children depth first in sibling order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitHierarchy(includeInactive, [&](const GameObject& g) {
            if (!found) found = g.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitHierarchy(includeInactive, [&](const GameObject& g) {
            for (T* t : g.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // Self first, then each ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &_transform; t; t = t->Parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Pre-order walk; the visitor returns false to stop. Inactive subtrees are skipped unless asked.
    template <class F>
    bool VisitHierarchy(bool includeInactive, F&& visit) const {
        if (!includeInactive && !_activeInHierarchy) return true;
        if (!visit(*this)) return false;
        for (Transform* c : _transform.Children())
            if (!c->gameObject().VisitHierarchy(includeInactive, visit)) return false;
        return true;
    }

private:
    friend class Scene;
    friend class Transform;
    friend class Application;
    explicit GameObject(std::string name);
    void OnParentChanged(bool wasActiveInHierarchy);
    // Frees a component the engine has finished destroying.
    void FreeComponent(Component& component);
    void RecomputeActivity();

    std::string _name;
    std::string _tag;
    Transform _transform{*this};
    std::vector<std::unique_ptr<Component>> _components;
    Scene* _scene = nullptr;
    size_t _sceneIndex = 0;  // its slot in its scene's object list
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroying = false;
};

}  // namespace Engine
