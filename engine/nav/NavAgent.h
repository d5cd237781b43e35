#pragma once
#include "core/Component.h"
#include "core/Math.h"
#include "core/Object.h"

namespace Engine {

class Rigidbody2D;

// Walks its object straight to a destination on the level's ground (there are no obstacles to
// path around) and stops at the stopping distance from it. With a Rigidbody2D on the object it
// moves the body in the physics step (a physics move, so the body pushes what it meets and the
// physics and the agent agree on the position); without one it moves the transform each frame.
class NavAgent : public Component {
public:
    // Authored.
    float speed = 3.5f;             // maximum speed, units per second
    float stoppingDistance = 0.f;   // stops this far from the destination
    float angularSpeed = 720.f;     // degrees per second, when updateRotation is on
    bool updateRotation = true;     // turn the object's z rotation towards the movement
    bool isStopped = false;         // keeps the destination but does not move

    // Sets the point to walk to (its z is ignored). Returns false while the agent is not
    // active and enabled, like an agent that is not on the ground.
    bool SetDestination(Vector3 destination);
    Vector3 Destination() const { return _destination; }
    bool HasPath() const { return _hasPath; }
    // Forgets the destination; the agent stands still.
    void ResetPath();
    // Teleports the agent (and its body) and forgets the destination.
    void Warp(Vector3 position);

    // Straight-line distance from the agent to its destination (0 without one).
    float RemainingDistance() const;
    // Has a destination and is within the stopping distance of it.
    bool HasReachedDestination() const;
    Vector2 Velocity() const { return _velocity; }

    void SetStopped(bool stopped) { isStopped = stopped; }
    bool IsStopped() const { return isStopped; }

    template <class V>
    void VisitFields(V& v) {
        v("speed", speed);
        v("stoppingDistance", stoppingDistance);
        v("angularSpeed", angularSpeed);
        v("updateRotation", updateRotation);
        v("isStopped", isStopped);
    }

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    Vector2 CurrentPosition() const;
    // The object's first live body, as GetComponent finds it. Asked for every step, so the one
    // found is kept until it is destroyed; without one the object is searched again each time.
    Rigidbody2D* Body() const;
    void Step(float dt, Rigidbody2D* body);

    Vector3 _destination;
    bool _hasPath = false;
    Vector2 _velocity;
    mutable Handle<Rigidbody2D> _body;
};

}  // namespace Engine
