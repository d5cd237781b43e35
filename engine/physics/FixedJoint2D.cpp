/*
 * Builds the Box2D weld joint from an already computed frame of bodies, local anchors and
 * reference angle; the world that creates the joint owns it.
 */
#include "physics/FixedJoint2D.h"

#include "physics/PhysicsNative.h"

namespace Engine {

using namespace PhysicsNative;

b2Joint* FixedJoint2D::CreateNative(b2World& world, const Frame& frame) {
    b2WeldJointDef def;
    def.bodyA = frame.bodyA;
    def.bodyB = frame.bodyB;
    def.localAnchorA = ToB2(frame.localAnchorA);
    def.localAnchorB = ToB2(frame.localAnchorB);
    def.referenceAngle = frame.referenceAngle;
    def.collideConnected = EnableCollision();
    return world.CreateJoint(&def);
}

}  // namespace Engine
