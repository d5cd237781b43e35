/*
 * Keeps a tree of poses that stores only local values: world position, rotation and scale are
 * worked out by walking up the parents on each call, and the world setters convert back through
 * the parent. Pose setters and changes of parent end in Touch, which takes a fresh stamp and
 * reports the watching components to the application. A watcher is listed on its own transform and
 * on the ancestors, so a change of parent must move a subtree's watchers from the old ancestors to
 * the new ones.
 */
#include "core/Transform.h"

#include <algorithm>
#include <cmath>

#include "core/Application.h"
#include "core/GameObject.h"

namespace Engine {

namespace {
// Stamps are only compared for "changed since", so one rising count serves every run.
uint64_t g_latestStamp = 0;
uint64_t NextStamp() { return ++g_latestStamp; }
Vector2 Rotate(Vector2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

uint64_t Transform::LatestStamp() { return g_latestStamp; }

void Transform::Touch() {
    _stamp = NextStamp();
    if (_moveWatchers.empty()) return;
    if (Application* app = Application::CurrentOrNull())
        for (Component* c : _moveWatchers) app->MarkMoved(*c);
}

void Transform::AddMoveWatchers(const std::vector<Component*>& watchers) {
    for (Transform* t = this; t; t = t->_parent)
        t->_moveWatchers.insert(t->_moveWatchers.end(), watchers.begin(), watchers.end());
}

void Transform::RemoveMoveWatchers(const std::vector<Component*>& watchers) {
    for (Transform* t = this; t; t = t->_parent)
        for (Component* c : watchers) {
            auto& list = t->_moveWatchers;
            // One occurrence goes for each entry passed in, matching the one AddMoveWatchers
            // appended; the last entry fills the gap, so the list keeps no order.
            auto it = std::find(list.begin(), list.end(), c);
            if (it == list.end()) continue;
            *it = list.back();
            list.pop_back();
        }
}

void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // A parent inside this subtree would close a loop, and the walks up the parents would then
    // never end.
    if (parent && (parent == this || parent->IsChildOf(*this))) return;
    // World values are read while the old parent still applies; after the relink they would be
    // computed through the new one.
    Vector3 worldPos = Position();
    float worldRot = Rotation();
    Vector3 worldScale = LossyScale();
    bool wasActive = _owner->ActiveInHierarchy();
    // The watchers of this subtree follow it to its new ancestors.
    if (_parent && !_moveWatchers.empty()) _parent->RemoveMoveWatchers(_moveWatchers);
    DetachFromParent();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    if (parent && !_moveWatchers.empty()) parent->AddMoveWatchers(_moveWatchers);
    if (worldPositionStays) {
        if (parent) {
            // Local values are solved from the new parent: a world rotation of 90 under a parent
            // at 30 becomes 60, and a world scale of 6 under 2 becomes 3. A parent axis of scale 0
            // cannot be divided by, so the local scale there becomes 0.
            _localPosition = parent->InverseTransformPoint(worldPos);
            _localRotation = worldRot - parent->Rotation();
            Vector3 ps = parent->LossyScale();
            _localScale = {ps.x != 0 ? worldScale.x / ps.x : 0.f, ps.y != 0 ? worldScale.y / ps.y : 0.f,
                           ps.z != 0 ? worldScale.z / ps.z : 0.f};
        } else {
            _localPosition = worldPos;
            _localRotation = worldRot;
            _localScale = worldScale;
        }
    }
    Touch();
    _owner->OnParentChanged(wasActive);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    // For "a/b", the first pass takes "a" and moves start to 2; the second takes "b", finds no
    // slash and stops. A name that matches no child leaves current null, which ends the search and
    // is returned.
    while (current && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : current->_children)
            if (c->gameObject().Name() == part) {
                next = c;
                break;
            }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current == this ? nullptr : current);
}

int Transform::SiblingIndex() const {
    if (!_parent) return 0;
    auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // The index counts places after the removal: in A, B, C, moving A to 1 gives B, A, C. Clamping
    // to the shortened size makes any larger index mean last.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetLocalPosition(Vector3 p) {
    _localPosition = p;
    Touch();
}
void Transform::SetLocalRotation(float degrees) {
    _localRotation = degrees;
    Touch();
}
void Transform::SetLocalScale(Vector3 s) {
    _localScale = s;
    Touch();
}

Vector3 Transform::Position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

void Transform::SetPosition(Vector3 p) {
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    Touch();
}

float Transform::Rotation() const { return _parent ? _parent->Rotation() + _localRotation : _localRotation; }

void Transform::SetRotation(float degrees) {
    _localRotation = _parent ? degrees - _parent->Rotation() : degrees;
    Touch();
}

bool Transform::IsIdentity() const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t->_localPosition != Vector3{} || t->_localRotation != 0.f || t->_localScale != Vector3{1.f, 1.f, 1.f})
            return false;
    return true;
}

void Transform::SetPose(Vector2 position, float degrees) {
    // Under an identity chain local equals world, so the values are stored directly. Otherwise the
    // current world depth goes through the inverse together with the new x and y.
    if (_parent && !_parent->IsIdentity()) {
        const float z = _parent->TransformPoint(_localPosition).z;
        _localPosition = _parent->InverseTransformPoint({position.x, position.y, z});
        _localRotation = degrees - _parent->Rotation();
    } else {
        _localPosition.x = position.x;
        _localPosition.y = position.y;
        _localRotation = degrees;
    }
    Touch();
}

Vector3 Transform::LossyScale() const {
    if (!_parent) return _localScale;
    return Vector3::Scale(_parent->LossyScale(), _localScale);
}

// Scales, rotates, then moves, and repeats this in each parent: local (1, 0) with scale 2,
// rotation 90 and position (5, 0) goes to (2, 0), (0, 2) and (5, 2).
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector2 scaled{local.x * _localScale.x, local.y * _localScale.y};
    Vector2 rotated = Rotate(scaled, _localRotation);
    Vector3 inParent{rotated.x + _localPosition.x, rotated.y + _localPosition.y, local.z * _localScale.z + _localPosition.z};
    return _parent ? _parent->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint from the root down, in reverse order: (5, 2) goes back to (0, 2), (2, 0)
// and (1, 0). An axis of scale 0 has lost its value and yields 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 inParent = _parent ? _parent->InverseTransformPoint(world) : world;
    Vector2 d{inParent.x - _localPosition.x, inParent.y - _localPosition.y};
    Vector2 unrotated = Rotate(d, -_localRotation);
    return {_localScale.x != 0 ? unrotated.x / _localScale.x : 0.f, _localScale.y != 0 ? unrotated.y / _localScale.y : 0.f,
            _localScale.z != 0 ? (inParent.z - _localPosition.z) / _localScale.z : 0.f};
}

Vector2 Transform::TransformDirection(Vector2 local) const { return Rotate(local, Rotation()); }
Vector2 Transform::Right() const { return TransformDirection({1.f, 0.f}); }
Vector2 Transform::Up() const { return TransformDirection({0.f, 1.f}); }

}  // namespace Engine
