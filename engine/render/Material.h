#pragma once
#include <string>
#include <vector>

#include "core/Math.h"

namespace Engine {

// The colour and number properties a renderer's look reads. Every renderer owns its instance, so
// changing one (a hit flash through "_EmissionColor") touches no other object.
// A sprite material has "_Color" (a tint multiplied into the renderer's colours, white by default) and
// "_EmissionColor" (added on top, black by default).
class Material {
public:
    static constexpr const char* ColorProperty = "_Color";
    static constexpr const char* EmissionProperty = "_EmissionColor";

    Material();

    bool HasProperty(const std::string& name) const;
    // Setting a property the material does not have changes nothing and returns false.
    bool SetColor(const std::string& name, Color value);
    // Clear for a property the material does not have.
    Color GetColor(const std::string& name) const;
    bool SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    // Adds a property (a renderer with extra looks declares them).
    void AddColorProperty(const std::string& name, Color initial);
    void AddFloatProperty(const std::string& name, float initial);

    Color BaseColor() const { return _colors[0].value; }
    Color Emission() const { return _colors[1].value; }

private:
    struct ColorSlot {
        std::string name;
        Color value;
    };
    struct FloatSlot {
        std::string name;
        float value;
    };
    std::vector<ColorSlot> _colors;
    std::vector<FloatSlot> _floats;
};

}  // namespace Engine
