/*
 * Writes a scene's layer rules into the current physics world: Awake turns the listed collisions
 * off through Apply(false), and OnDestroy turns the same ones on through Apply(true).
 */
#include "physics/LayerCollisionMatrix2D.h"

#include "content/ComponentRegistry.h"
#include "physics/PhysicsWorld.h"

namespace Engine {

ENGINE_REGISTER_COMPONENT(LayerCollisionMatrix2D, "LayerCollisionMatrix2D");

namespace {
bool Valid(int layer) { return layer >= 0 && layer < 32; }
}  // namespace

void LayerCollisionMatrix2D::Apply(bool collide) {
    PhysicsWorld& world = PhysicsWorld::Current();
    for (const LayerPair2D& pair : ignore)
        if (Valid(pair.a) && Valid(pair.b)) world.SetLayerCollision(pair.a, pair.b, collide);
    // The inner loop also reaches the layer's own number, so its objects pass through each other
    // too.
    for (int layer : isolate)
        if (Valid(layer))
            for (int other = 0; other < 32; ++other) world.SetLayerCollision(layer, other, collide);
}

void LayerCollisionMatrix2D::Awake() { Apply(false); }
void LayerCollisionMatrix2D::OnDestroy() { Apply(true); }

}  // namespace Engine
