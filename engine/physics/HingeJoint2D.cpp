/*
 * Turns hinge settings in degrees into a Box2D revolute joint in radians and keeps the two in
 * step. Setters store the value first, so it holds while no native joint exists and CreateNative
 * picks it up when one is made; if there is a joint, they also change it in place, with no
 * rebuild. Angle and speed are read from the native joint and are 0 without one.
 */
#include "physics/HingeJoint2D.h"

#include <algorithm>

#include "physics/PhysicsNative.h"

namespace Engine {

using namespace PhysicsNative;

namespace {
// The cast is unchecked and relies on CreateNative having made the joint. Null stays null, which
// SetMotor and SetLimits test for.
b2RevoluteJoint* AsHinge(b2Joint* joint) { return static_cast<b2RevoluteJoint*>(joint); }
}  // namespace

b2Joint* HingeJoint2D::CreateNative(b2World& world, const Frame& frame) {
    b2RevoluteJointDef def;
    def.bodyA = frame.bodyA;
    def.bodyB = frame.bodyB;
    def.localAnchorA = ToB2(frame.localAnchorA);
    def.localAnchorB = ToB2(frame.localAnchorB);
    def.referenceAngle = frame.referenceAngle;
    def.collideConnected = EnableCollision();
    def.enableLimit = _useLimits;
    // Box2D needs lower <= upper, so limits entered backwards are swapped: min 90 and max -45 give
    // -45 to 90 degrees, about -0.785 to 1.571 radians.
    def.lowerAngle = std::min(_limits.min, _limits.max) * Mathf::Deg2Rad;
    def.upperAngle = std::max(_limits.min, _limits.max) * Mathf::Deg2Rad;
    def.enableMotor = _useMotor;
    def.motorSpeed = _motor.motorSpeed * Mathf::Deg2Rad;
    def.maxMotorTorque = std::max(0.f, _motor.maxMotorTorque);
    return world.CreateJoint(&def);
}

void HingeJoint2D::SetUseMotor(bool use) {
    _useMotor = use;
    if (Native()) AsHinge(Native())->EnableMotor(use);
}

void HingeJoint2D::SetMotor(JointMotor2D motor) {
    // Worked out before the old motor is overwritten. Zero counts with the negative speeds: 0 to
    // -90 is no reversal, 0 to 90 is one.
    bool reversed = (motor.motorSpeed > 0.f) != (_motor.motorSpeed > 0.f);
    _motor = motor;
    if (auto* j = AsHinge(Native())) {
        // A motor that held the body against a limit left an impulse stored in it; turned the
        // other way, the motor would wait several steps for that impulse to unwind.
        if (reversed && j->IsLimitEnabled()) {
            j->EnableLimit(false);
            j->EnableLimit(true);
        }
        j->SetMotorSpeed(motor.motorSpeed * Mathf::Deg2Rad);
        j->SetMaxMotorTorque(std::max(0.f, motor.maxMotorTorque));
        j->GetBodyA()->SetAwake(true);
        j->GetBodyB()->SetAwake(true);
    }
}

void HingeJoint2D::SetUseLimits(bool use) {
    _useLimits = use;
    if (Native()) AsHinge(Native())->EnableLimit(use);
}

void HingeJoint2D::SetLimits(JointAngleLimits2D limits) {
    _limits = limits;
    if (auto* j = AsHinge(Native()))
        j->SetLimits(std::min(limits.min, limits.max) * Mathf::Deg2Rad, std::max(limits.min, limits.max) * Mathf::Deg2Rad);
}

float HingeJoint2D::JointAngle() const {
    return Native() ? AsHinge(Native())->GetJointAngle() * Mathf::Rad2Deg : 0.f;
}

float HingeJoint2D::JointSpeed() const {
    return Native() ? AsHinge(Native())->GetJointSpeed() * Mathf::Rad2Deg : 0.f;
}

}  // namespace Engine
