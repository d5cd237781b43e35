#pragma once
#include <cstdint>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Object.h"
#include "render/Canvas.h"

namespace Engine {

class RenderTexture;

template <class V>
void VisitFields(V& v, RectF& r) {
    v("x", r.x);
    v("y", r.y);
    v("w", r.w);
    v("h", r.h);
}

enum class CameraClearFlags { SolidColor, Nothing };

// How one camera maps the world onto its target at one moment. Canvas pixels: origin top-left, y down.
struct ViewProjection {
    bool orthographic = true;
    Vector3 position{};
    float cosR = 1.f, sinR = 0.f;  // camera rotation about z
    float pixelsPerUnit = 1.f;     // orthographic
    float focal = 1.f;             // perspective: pixels per unit at distance 1
    float nearClip = 0.3f, farClip = 1000.f;
    RectF viewport{};              // in canvas pixels
    int targetWidth = 0, targetHeight = 0;

    // Pixels per world unit for a point at world depth z (0 when behind the near plane).
    float ScaleAt(float worldZ) const;
    // False when the point is behind the near plane (or beyond the far one, for perspective).
    bool WorldToCanvas(Vector3 world, Vector2& canvas, float* pixelsPerUnit = nullptr) const;
    // distance: along the view direction from the camera.
    Vector3 CanvasToWorld(Vector2 canvas, float distance) const;
    // The affine map world xy -> canvas of the plane at world depth z (mirrors y).
    Transform2D WorldToCanvasAt(float worldZ) const;
};

// Looks at the world along +z: orthographic (orthographicSize = half the view height in world units)
// or perspective (fieldOfView = vertical angle). Draws the renderers on the layers of its culling mask
// into the screen, or into its target texture. Cameras draw in ascending depth.
// Screen points: pixels of the target, origin bottom-left, y up; z = distance from the camera.
class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5.f;
    float fieldOfView = 60.f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;
    Color backgroundColor = Color(0.19f, 0.30f, 0.47f, 1.f);
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    uint32_t cullingMask = 0xFFFFFFFFu;
    // Normalised viewport on the target, origin bottom-left.
    RectF rect{0.f, 0.f, 1.f, 1.f};
    // The widest the viewport may be (width / height; 0: no limit). A wider one is narrowed to it
    // about its centre, and the camera draws nothing into the bars left at its sides.
    float maxAspect = 0.f;

    // The enabled camera tagged "MainCamera" of least depth; failing that, the enabled camera of
    // least depth that draws to the screen. Null when there is none.
    static Camera* Main();

    void SetTargetTexture(RenderTexture* texture);
    RenderTexture* TargetTexture() const { return _target.Get(); }
    // Set to a texture that has since been destroyed: the camera draws nothing (not the screen).
    bool TargetLost() const { return _hasTarget && !_target.Get(); }

    // Size of what it draws into: the target texture, else the screen.
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;
    bool CullsLayer(int layer) const { return (cullingMask & (1u << (layer & 31))) == 0; }

    ViewProjection Projection() const;
    ViewProjection Projection(int targetWidth, int targetHeight) const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    // Short names for the above.
    Vector3 WorldToScreen(Vector3 world) const { return WorldToScreenPoint(world); }
    Vector3 ScreenToWorld(Vector3 screen) const { return ScreenToWorldPoint(screen); }

    template <class V>
    void VisitFields(V& v) {
        v("orthographic", orthographic);
        v("orthographicSize", orthographicSize);
        v("fieldOfView", fieldOfView);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("depth", depth);
        v("backgroundColor", backgroundColor);
        v("clearFlags", clearFlags);
        v("cullingMask", cullingMask);
        v("rect", rect);
        v("maxAspect", maxAspect);
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    Handle<RenderTexture> _target;
    bool _hasTarget = false;
};

}  // namespace Engine
