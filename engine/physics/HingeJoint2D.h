#pragma once
#include "physics/Joint2D.h"

namespace Engine {

// A pin about the anchor. The joint angle is the own body's rotation minus the connected body's,
// less the difference when the joint was made; a positive motor speed turns the own body
// counter-clockwise relative to the connected one.
class HingeJoint2D : public Joint2D {
public:
    bool UseMotor() const { return _useMotor; }
    void SetUseMotor(bool use);
    JointMotor2D Motor() const { return _motor; }
    void SetMotor(JointMotor2D motor);
    bool UseLimits() const { return _useLimits; }
    void SetUseLimits(bool use);
    JointAngleLimits2D Limits() const { return _limits; }
    void SetLimits(JointAngleLimits2D limits);

    template <class V>
    void VisitFields(V& v) {
        Joint2D::VisitFields(v);
        v("useMotor", _useMotor);
        v("motor", _motor);
        v("useLimits", _useLimits);
        v("limits", _limits);
    }

    float JointAngle() const;  // degrees
    float JointSpeed() const;  // degrees per second

protected:
    b2Joint* CreateNative(b2World& world, const Frame& frame) override;

private:
    bool _useMotor = false;
    JointMotor2D _motor;
    bool _useLimits = false;
    JointAngleLimits2D _limits;
};

}  // namespace Engine
