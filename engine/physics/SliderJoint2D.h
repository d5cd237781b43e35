#pragma once
#include "physics/Joint2D.h"

namespace Engine {

// Lets the own body slide along one axis relative to the connected body (rotation between them
// is held). The axis is an angle in degrees in the own object's frame when the joint is made; the
// translation is how far the own anchor has moved along it from where the joint was made.
class SliderJoint2D : public Joint2D {
public:
    float Angle() const { return _angle; }
    void SetAngle(float degrees);
    bool UseMotor() const { return _useMotor; }
    void SetUseMotor(bool use);
    // motorSpeed in units per second; maxMotorTorque is the force limit.
    JointMotor2D Motor() const { return _motor; }
    void SetMotor(JointMotor2D motor);
    bool UseLimits() const { return _useLimits; }
    void SetUseLimits(bool use);
    JointTranslationLimits2D Limits() const { return _limits; }
    void SetLimits(JointTranslationLimits2D limits);

    template <class V>
    void VisitFields(V& v) {
        Joint2D::VisitFields(v);
        v("angle", _angle, PhysicsLimits::Angle);
        v("useMotor", _useMotor);
        v("motor", _motor);
        v("useLimits", _useLimits);
        v("limits", _limits);
    }

    float JointTranslation() const;
    float JointSpeed() const;

protected:
    b2Joint* CreateNative(b2World& world, const Frame& frame) override;

private:
    float _angle = 0.f;
    bool _useMotor = false;
    JointMotor2D _motor;
    bool _useLimits = false;
    JointTranslationLimits2D _limits;
};

}  // namespace Engine
