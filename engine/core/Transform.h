#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"

namespace Engine {

class Component;
class GameObject;

// A game object's place: local position, rotation about z in degrees and scale, under an
// optional parent. World values are derived on demand.
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *_owner; }

    Transform* Parent() const { return _parent; }
    // Keeps the world pose when worldPositionStays, otherwise keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root();
    size_t ChildCount() const { return _children.size(); }
    Transform* GetChild(size_t index) const { return _children.at(index); }
    const std::vector<Transform*>& Children() const { return _children; }
    // A direct child by name, or a path of names "a/b/c".
    Transform* Find(const std::string& path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p);
    float LocalRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees);
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s);

    Vector3 Position() const;
    void SetPosition(Vector3 p);
    float Rotation() const;
    void SetRotation(float degrees);
    // Both world position in the plane (keeping the depth) and world rotation, as one change.
    void SetPose(Vector2 position, float degrees);
    // World scale, ignoring any skew a rotated parent would give.
    Vector3 LossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector2 TransformDirection(Vector2 local) const;
    Vector2 Right() const;
    Vector2 Up() const;
    void Translate(Vector3 delta) { SetPosition(Position() + delta); }

    // Bumped on every change of this transform or of any ancestor, so services that mirror
    // it (physics bodies) can tell code moved it. Stamps only grow, so the newest on the way up
    // tells, and a change costs the same however deep the subtree under it is.
    // The newest stamp any transform has been given: while it stays the same, nothing has moved.
    static uint64_t LatestStamp();
    uint64_t ChangeStamp() const {
        uint64_t stamp = _stamp;
        for (const Transform* t = _parent; t; t = t->_parent) stamp = stamp < t->_stamp ? t->_stamp : stamp;
        return stamp;
    }

private:
    friend class GameObject;
    friend class Scene;
    friend class Application;
    friend class Component;
    void Touch();
    void AddMoveWatchers(const std::vector<Component*>& watchers);
    void RemoveMoveWatchers(const std::vector<Component*>& watchers);
    void DetachFromParent();
    // True when this transform maps local to world unchanged (it and every ancestor).
    bool IsIdentity() const;

    GameObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition{};
    float _localRotation = 0.f;
    Vector3 _localScale{1.f, 1.f, 1.f};
    uint64_t _stamp = 0;
    // Components on this transform or below it whose LateUpdate waits for a change here or
    // higher up: each is listed on its own transform and on every ancestor, so a change tells
    // them without walking any subtree.
    std::vector<Component*> _moveWatchers;
};

}  // namespace Engine
