/*
 * Walks an object in a straight line towards a stored destination. FixedUpdate and Update both
 * lead to Step, and whether the object has a body in the physics world decides which of them acts,
 * so one agent is not moved twice. SetDestination and ResetPath only change the stored state,
 * which Step reads on its next call.
 */
#include "nav/NavAgent.h"

#include <cmath>

#include "content/ComponentRegistry.h"
#include "core/Application.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics/Rigidbody2D.h"

namespace Engine {

namespace {
// Within this of the stopping distance counts as arrived, so float steps cannot leave the
// agent a hair short forever.
constexpr float kArriveEpsilon = 1e-4f;
}  // namespace

ENGINE_REGISTER_COMPONENT(NavAgent, "NavAgent");

bool NavAgent::SetDestination(Vector3 destination) {
    if (!IsActiveAndEnabled()) return false;
    _destination = {destination.x, destination.y, 0.f};
    _hasPath = true;
    return true;
}

void NavAgent::ResetPath() {
    _hasPath = false;
    _velocity = {};
}

// The path goes first, so the next step does not walk the agent back from its new place. Without a
// body in the world the transform moves and keeps its own z.
void NavAgent::Warp(Vector3 position) {
    ResetPath();
    Rigidbody2D* body = Body();
    if (body && body->IsInWorld()) {
        body->SetPosition(position.XY());
        return;
    }
    Vector3 p = transform().Position();
    transform().SetPosition({position.x, position.y, p.z});
}

Rigidbody2D* NavAgent::Body() const {
    if (Rigidbody2D* kept = _body.Get(); kept && !kept->IsDestroyed()) return kept;
    Rigidbody2D* found = gameObject().GetComponent<Rigidbody2D>();
    _body = found;
    return found;
}

Vector2 NavAgent::CurrentPosition() const {
    Rigidbody2D* body = Body();
    if (body && body->IsInWorld()) return body->Position();
    return transform().Position().XY();
}

float NavAgent::RemainingDistance() const {
    if (!_hasPath) return 0.f;
    return Vector2::Distance(CurrentPosition(), _destination.XY());
}

// The path check matters because RemainingDistance is also 0 without a destination.
bool NavAgent::HasReachedDestination() const {
    return _hasPath && RemainingDistance() <= stoppingDistance + kArriveEpsilon;
}

void NavAgent::OnEnable() { _velocity = {}; }

// A disabled agent loses its destination, so enabling it again leaves it standing until
// SetDestination is called.
void NavAgent::OnDisable() { ResetPath(); }

void NavAgent::FixedUpdate() {
    Rigidbody2D* body = Body();
    if (body && body->IsInWorld()) Step(Time::FixedDeltaTime(), body);
}

void NavAgent::Update() {
    Rigidbody2D* body = Body();
    if (!body || !body->IsInWorld()) Step(Time::DeltaTime(), nullptr);
}

void NavAgent::Step(float dt, Rigidbody2D* body) {
    // Cleared first, so every early return below reports an agent at rest.
    _velocity = {};
    if (!_hasPath || isStopped || dt <= 0.f) return;
    Vector2 position = body ? body->Position() : transform().Position().XY();
    Vector2 toTarget = _destination.XY() - position;
    float distance = toTarget.Magnitude();
    // At speed 3.5 and dt 0.02 a step is 0.07; with 0.05 left to the stopping distance it is cut
    // to 0.05. Inside the stopping distance the value is negative and the next line returns.
    float travel = std::min(speed * dt, distance - stoppingDistance);
    if (travel <= kArriveEpsilon) return;
    Vector2 direction = toTarget / distance;
    Vector2 next = position + direction * travel;
    if (body) {
        body->MovePosition(next);
    } else {
        Vector3 p = transform().Position();
        transform().SetPosition({next.x, next.y, p.z});
    }
    _velocity = direction * (travel / dt);
    if (updateRotation) {
        float current = body ? body->Rotation() : transform().Rotation();
        float wanted = std::atan2(direction.y, direction.x) * Mathf::Rad2Deg;
        float turned = current + Mathf::Clamp(Mathf::DeltaAngle(current, wanted), -angularSpeed * dt, angularSpeed * dt);
        if (body) body->MoveRotation(turned);
        else transform().SetRotation(turned);
    }
}

}  // namespace Engine
