#pragma once
#include "physics/Joint2D.h"

namespace Engine {

// Welds the two bodies at the relative pose they have when the joint is made.
class FixedJoint2D : public Joint2D {
public:

protected:
    b2Joint* CreateNative(b2World& world, const Frame& frame) override;
};

}  // namespace Engine
