#pragma once
#include <string>

#include "core/Component.h"
#include "render/Camera.h"
#include "render/Canvas.h"
#include "render/Material.h"

namespace Engine {

// Named sorting layers of the current application; a lower value draws first. "Default" is 0.
class SortingLayers {
public:
    static void Define(const std::string& name, int value);
    // 0 for a name never defined.
    static int Value(const std::string& name);
    // Empty when no name has that value.
    static std::string Name(int value);
};

// What a renderer needs to draw itself for one camera.
struct RenderContext {
    Canvas& canvas;
    const Camera& camera;
    const ViewProjection& view;
    Color light;  // rgb multiplier of the global light (intensity folded in), a = 1

    // base * material tint, lit when the renderer takes light, plus the material's emission.
    Color Shade(Color base, const Material& material, bool lit) const;
};

// Base of everything a camera draws. Sorted by sorting layer, then order in layer, then depth
// (larger z is farther and draws first), then the order renderers were enabled.
class Renderer : public Component {
public:
    int sortingLayer = 0;  // value, see SortingLayers
    int sortingOrder = 0;
    bool receiveLight = true;

    void SetSortingLayerName(const std::string& name) { sortingLayer = SortingLayers::Value(name); }
    std::string SortingLayerName() const { return SortingLayers::Name(sortingLayer); }

    // This renderer's own material instance.
    Material& material() { return _material; }
    const Material& material() const { return _material; }

    // World-space box (xy) the renderer may touch, for culling. False: never culled.
    virtual bool WorldBounds(Vector2& min, Vector2& max) const = 0;
    virtual void Render(RenderContext& context) = 0;
    // The z used for sorting (the object's world z by default).
    virtual float SortDepth() const;

    void OnEnable() override;
    void OnDisable() override;

    uint64_t EnableSerial() const { return _enableSerial; }

protected:
    // The content fields every renderer shares.
    template <class V>
    void VisitRendererFields(V& v) {
        v("sortingLayer", sortingLayer);
        v("sortingOrder", sortingOrder);
        v("receiveLight", receiveLight);
    }

    Material _material;

private:
    friend class RenderService;
    uint64_t _enableSerial = 0;
};

}  // namespace Engine
