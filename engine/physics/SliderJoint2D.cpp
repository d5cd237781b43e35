#include "physics/SliderJoint2D.h"

#include <algorithm>
#include <cmath>

#include "physics/PhysicsNative.h"

namespace Engine {

using namespace PhysicsNative;

namespace {
b2PrismaticJoint* AsSlider(b2Joint* joint) { return static_cast<b2PrismaticJoint*>(joint); }
}  // namespace

b2Joint* SliderJoint2D::CreateNative(b2World& world, const Frame& frame) {
    b2PrismaticJointDef def;
    def.bodyA = frame.bodyA;
    def.bodyB = frame.bodyB;
    def.localAnchorA = ToB2(frame.localAnchorA);
    def.localAnchorB = ToB2(frame.localAnchorB);
    def.referenceAngle = frame.referenceAngle;
    // The axis is authored in the own object's frame; the native joint keeps it in body A's.
    float axis = (frame.rotationB + _angle - frame.rotationA) * Mathf::Deg2Rad;
    def.localAxisA.Set(std::cos(axis), std::sin(axis));
    def.collideConnected = EnableCollision();
    def.enableLimit = _useLimits;
    def.lowerTranslation = std::min(_limits.min, _limits.max);
    def.upperTranslation = std::max(_limits.min, _limits.max);
    def.enableMotor = _useMotor;
    def.motorSpeed = _motor.motorSpeed;
    def.maxMotorForce = std::max(0.f, _motor.maxMotorTorque);
    return world.CreateJoint(&def);
}

void SliderJoint2D::SetAngle(float degrees) {
    if (degrees == _angle) return;
    _angle = degrees;
    Rebuild();
}

void SliderJoint2D::SetUseMotor(bool use) {
    _useMotor = use;
    if (Native()) AsSlider(Native())->EnableMotor(use);
}

void SliderJoint2D::SetMotor(JointMotor2D motor) {
    bool reversed = (motor.motorSpeed > 0.f) != (_motor.motorSpeed > 0.f);
    _motor = motor;
    if (auto* j = AsSlider(Native())) {
        // A motor that held the body against a limit left an impulse stored in it; turned the
        // other way, the motor would wait several steps for that impulse to unwind.
        if (reversed && j->IsLimitEnabled()) {
            j->EnableLimit(false);
            j->EnableLimit(true);
        }
        j->SetMotorSpeed(motor.motorSpeed);
        j->SetMaxMotorForce(std::max(0.f, motor.maxMotorTorque));
        j->GetBodyA()->SetAwake(true);
        j->GetBodyB()->SetAwake(true);
    }
}

void SliderJoint2D::SetUseLimits(bool use) {
    _useLimits = use;
    if (Native()) AsSlider(Native())->EnableLimit(use);
}

void SliderJoint2D::SetLimits(JointTranslationLimits2D limits) {
    _limits = limits;
    if (auto* j = AsSlider(Native())) j->SetLimits(std::min(limits.min, limits.max), std::max(limits.min, limits.max));
}

float SliderJoint2D::JointTranslation() const { return Native() ? AsSlider(Native())->GetJointTranslation() : 0.f; }

float SliderJoint2D::JointSpeed() const { return Native() ? AsSlider(Native())->GetJointSpeed() : 0.f; }

}  // namespace Engine
