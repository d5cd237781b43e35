/*
 * Launches a body that touches the pad in the direction the pad is turned; colliders without a
 * Rigidbody2D are ignored.
 */
#include "Scripts/GamePlay/Controllers/BallForcer.h"

#include "content/ComponentRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "physics/Collider2D.h"
#include "physics/Rigidbody2D.h"
#include "serialization/TraceLog.h"

namespace Gameplay::Controllers {

ENGINE_REGISTER_COMPONENT(BallForcer, "BallForcer");

void BallForcer::OnTriggerEnter2D(Engine::Collider2D& other) {
    Engine::Rigidbody2D* body = other.gameObject().GetComponent<Engine::Rigidbody2D>();
    if (!body) return;
    const Engine::Vector2 up = transform().Up();
    // Clearing the velocity first keeps the body's incoming speed out of the launch.
    body->SetVelocity({0.f, 0.f});
    body->AddImpulse({up.x * force, up.y * force});
}

}  // namespace Gameplay::Controllers
