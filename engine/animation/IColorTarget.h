#pragma once
#include "core/Math.h"

namespace Engine {

// Something with a tint that animation clips may drive (a sprite, a text). A component that
// implements this is found on the clip's bound object with GetComponent<IColorTarget>().
class IColorTarget {
public:
    virtual ~IColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

}  // namespace Engine
