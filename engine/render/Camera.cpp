/*
 * Maps points between the world, the render target and the normalised viewport. Each conversion on
 * the camera first builds a ViewProjection from its current transform and settings, then runs the
 * point through that snapshot, so nothing is cached between calls. The snapshot works in top-left,
 * y-down canvas pixels, and the Camera methods flip y on the way in and out. Enabling and
 * disabling a camera adds it to and removes it from the render service, which Main() asks for the
 * main camera.
 */
#include "render/Camera.h"

#include <cmath>

#include "core/Application.h"
#include "core/GameObject.h"
#include "render/RenderService.h"
#include "render/RenderTexture.h"
#include "render/Screen.h"

namespace Engine {

float ViewProjection::ScaleAt(float worldZ) const {
    if (orthographic) return pixelsPerUnit;
    float distance = worldZ - position.z;
    if (distance < nearClip) return 0.f;
    return focal / distance;
}

// Turns the offset by the inverse camera rotation, scales it, then measures from the viewport
// centre with y negated. With an 800x600 viewport at the origin, 60 pixels per unit and an
// unrotated camera at the origin, world (1, 2) lands on canvas (460, 180).
bool ViewProjection::WorldToCanvas(Vector3 world, Vector2& canvas, float* scaleOut) const {
    float distance = world.z - position.z;
    float s = ScaleAt(world.z);
    if (scaleOut) *scaleOut = s;
    // Orthographic views skip the depth test, so points behind the camera still map. The scale has
    // already been written by now, even when the result is false.
    if (!orthographic && (distance < nearClip || distance > farClip)) {
        canvas = {};
        return false;
    }
    float dx = world.x - position.x, dy = world.y - position.y;
    float vx = cosR * dx + sinR * dy, vy = -sinR * dx + cosR * dy;
    canvas = {viewport.x + viewport.w * 0.5f + vx * s, viewport.y + viewport.h * 0.5f - vy * s};
    return true;
}

Vector3 ViewProjection::CanvasToWorld(Vector2 canvas, float distance) const {
    float s = orthographic ? pixelsPerUnit : (distance > 1e-6f ? focal / distance : 0.f);
    // With no usable scale the division below is impossible, so the answer stays on the camera's
    // axis.
    if (s <= 0.f) return {position.x, position.y, position.z + distance};
    float vx = (canvas.x - (viewport.x + viewport.w * 0.5f)) / s;
    float vy = ((viewport.y + viewport.h * 0.5f) - canvas.y) / s;
    return {position.x + cosR * vx - sinR * vy, position.y + sinR * vx + cosR * vy, position.z + distance};
}

Transform2D ViewProjection::WorldToCanvasAt(float worldZ) const {
    float s = ScaleAt(worldZ);
    // WorldToCanvas written as a matrix: the y row is negated for the flip, and the translation
    // below sends the camera position to the viewport centre.
    Transform2D t{s * cosR, s * sinR, s * sinR, -s * cosR, 0.f, 0.f};
    float cx = viewport.x + viewport.w * 0.5f, cy = viewport.y + viewport.h * 0.5f;
    t.tx = cx - (t.a * position.x + t.c * position.y);
    t.ty = cy - (t.b * position.x + t.d * position.y);
    return t;
}

Camera* Camera::Main() {
    Application* app = Application::CurrentOrNull();
    if (!app) return nullptr;
    RenderService* service = app->FindService<RenderService>();
    return service ? service->MainCamera() : nullptr;
}

void Camera::SetTargetTexture(RenderTexture* texture) {
    _target = Handle<RenderTexture>(texture);
    // Remembered apart from the handle, so that a destroyed target can be told from one never set.
    _hasTarget = texture != nullptr;
}

int Camera::PixelWidth() const {
    if (RenderTexture* t = _target.Get()) return t->Width();
    return Screen::Width();
}

int Camera::PixelHeight() const {
    if (RenderTexture* t = _target.Get()) return t->Height();
    return Screen::Height();
}

float Camera::Aspect() const {
    RectF vp = Projection().viewport;
    return vp.h > 0.f ? vp.w / vp.h : 1.f;
}

ViewProjection Camera::Projection() const { return Projection(PixelWidth(), PixelHeight()); }

ViewProjection Camera::Projection(int targetWidth, int targetHeight) const {
    ViewProjection v;
    v.orthographic = orthographic;
    v.position = transform().Position();
    float r = transform().Rotation() * Mathf::Deg2Rad;
    v.cosR = std::cos(r);
    v.sinR = std::sin(r);
    v.targetWidth = targetWidth;
    v.targetHeight = targetHeight;
    float vw = rect.w * targetWidth, vh = rect.h * targetHeight;
    // The rect counts y from the bottom and the canvas from the top. On a 600-pixel target, y 0
    // with height 0.5 gives a top edge at 300, the lower half.
    v.viewport = {rect.x * targetWidth, targetHeight - (rect.y * targetHeight + vh), vw, vh};
    // A 1920x1080 viewport with maxAspect 1.5 becomes 1620 wide and moves right by 150.
    if (maxAspect > 0.f && vh > 0.f && vw > vh * maxAspect) {
        float narrow = vh * maxAspect;
        v.viewport.x += (vw - narrow) * 0.5f;
        v.viewport.w = vw = narrow;
    }
    v.nearClip = nearClipPlane;
    v.farClip = farClipPlane;
    // Height alone sets the scale: 1080 pixels with size 5 gives 108 pixels per unit, whatever the
    // width.
    v.pixelsPerUnit = orthographicSize > 1e-6f ? vh / (2.f * orthographicSize) : 1.f;
    // The clamp keeps the tangent away from zero and from its pole at a half angle of 90 degrees.
    float half = Mathf::Clamp(fieldOfView, 0.01f, 179.f) * 0.5f * Mathf::Deg2Rad;
    v.focal = (vh * 0.5f) / std::tan(half);
    return v;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    ViewProjection v = Projection();
    Vector2 c;
    v.WorldToCanvas(world, c);
    return {c.x, v.targetHeight - c.y, world.z - v.position.z};
}

// screen.z is the distance from the camera, not a world z; under perspective, 0 returns the
// camera's own position.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    ViewProjection v = Projection();
    return v.CanvasToWorld({screen.x, v.targetHeight - screen.y}, screen.z);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    ViewProjection v = Projection();
    Vector2 c;
    v.WorldToCanvas(world, c);
    float sx = c.x, sy = v.targetHeight - c.y;
    // The viewport's bottom-left corner in y-up pixels, so that (0, 0) is that corner and (1, 1)
    // the top-right one.
    float x0 = v.viewport.x, y0 = v.targetHeight - v.viewport.Bottom();
    return {v.viewport.w > 0 ? (sx - x0) / v.viewport.w : 0.f, v.viewport.h > 0 ? (sy - y0) / v.viewport.h : 0.f,
            world.z - v.position.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    ViewProjection v = Projection();
    float sx = v.viewport.x + viewport.x * v.viewport.w;
    float sy = v.targetHeight - v.viewport.Bottom() + viewport.y * v.viewport.h;
    return v.CanvasToWorld({sx, v.targetHeight - sy}, viewport.z);
}

void Camera::OnEnable() { Application::Current().GetService<RenderService>().AddCamera(this); }

void Camera::OnDisable() {
    if (Application* app = Application::CurrentOrNull())
        if (RenderService* s = app->FindService<RenderService>()) s->RemoveCamera(this);
}

}  // namespace Engine
