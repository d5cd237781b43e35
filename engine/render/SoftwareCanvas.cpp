#include "render/SoftwareCanvas.h"

#include <algorithm>
#include <cmath>

#include "render/PixelOps.h"
#include "render/TextCache.h"

namespace Engine {

using namespace PixelOps;

namespace {

constexpr int kTile = 8;

struct Local {
    float x, y;
};

inline float Length(float x, float y) { return std::sqrt(x * x + y * y); }

inline float SegmentDistance(float px, float py, Vector2 a, Vector2 b) {
    float bax = b.x - a.x, bay = b.y - a.y;
    float pax = px - a.x, pay = py - a.y;
    float len2 = bax * bax + bay * bay;
    float h = len2 > 1e-12f ? std::clamp((pax * bax + pay * bay) / len2, 0.f, 1.f) : 0.f;
    return Length(pax - bax * h, pay - bay * h);
}

// Signed distances in the shape's own coordinates; negative inside.
struct RectSdf {
    float cx, cy, hw, hh;
    float operator()(float x, float y) const {
        float qx = std::fabs(x - cx) - hw, qy = std::fabs(y - cy) - hh;
        float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
        return Length(ox, oy) + std::min(std::max(qx, qy), 0.f);
    }
};

struct RoundedRectSdf {
    float cx, cy, hw, hh;
    float r[4];  // tl, tr, br, bl
    float operator()(float x, float y) const {
        float px = x - cx, py = y - cy;
        float rad = px < 0.f ? (py < 0.f ? r[0] : r[3]) : (py < 0.f ? r[1] : r[2]);
        float qx = std::fabs(px) - hw + rad, qy = std::fabs(py) - hh + rad;
        float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
        return Length(ox, oy) + std::min(std::max(qx, qy), 0.f) - rad;
    }
};

struct CircleSdf {
    float cx, cy, r;
    float operator()(float x, float y) const { return Length(x - cx, y - cy) - r; }
};

struct EllipseSdf {
    float cx, cy, rx, ry;
    float operator()(float x, float y) const {
        float px = (x - cx), py = (y - cy);
        float k0 = Length(px / rx, py / ry);
        float k1 = Length(px / (rx * rx), py / (ry * ry));
        if (k1 < 1e-9f) return -std::min(rx, ry);
        return k0 * (k0 - 1.f) / k1;
    }
};

struct CapsuleSdf {
    Vector2 a, b;
    float r;
    float operator()(float x, float y) const { return SegmentDistance(x, y, a, b) - r; }
};

struct RingSdf {
    float cx, cy, r, half;
    float operator()(float x, float y) const { return std::fabs(Length(x - cx, y - cy) - r) - half; }
};

struct ArcSdf {
    float cx, cy, r, half;
    float start, sweep;  // radians, sweep in (0, 2pi)
    Vector2 e0, e1;
    float operator()(float x, float y) const {
        float px = x - cx, py = y - cy;
        float rel = std::atan2(py, px) - start;
        constexpr float kTwoPi = 2.f * Mathf::PI;
        rel -= std::floor(rel / kTwoPi) * kTwoPi;
        if (rel <= sweep) return std::fabs(Length(px, py) - r) - half;
        return std::min(Length(px - e0.x, py - e0.y), Length(px - e1.x, py - e1.y)) - half;
    }
};

struct PolygonSdf {
    const Vector2* p;
    int n;
    float operator()(float x, float y) const {
        float best = 1e30f;
        bool inside = false;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            Vector2 a = p[j], b = p[i];
            float ex = b.x - a.x, ey = b.y - a.y;
            float wx = x - a.x, wy = y - a.y;
            float len2 = ex * ex + ey * ey;
            float h = len2 > 1e-12f ? std::clamp((wx * ex + wy * ey) / len2, 0.f, 1.f) : 0.f;
            float dx = wx - ex * h, dy = wy - ey * h;
            best = std::min(best, dx * dx + dy * dy);
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey) inside = !inside;
        }
        float d = std::sqrt(best);
        return inside ? -d : d;
    }
};

struct PolylineSdf {
    const Vector2* p;
    int n;
    bool closed;
    float half;
    float operator()(float x, float y) const {
        float best = 1e30f;
        for (int i = 0; i + 1 < n; ++i) best = std::min(best, SegmentDistance(x, y, p[i], p[i + 1]));
        if (closed && n > 2) best = std::min(best, SegmentDistance(x, y, p[n - 1], p[0]));
        if (n == 1) best = Length(x - p[0].x, y - p[0].y);
        return best - half;
    }
};

struct Raster {
    uint32_t* pixels;
    int stride;
    SoftwareCanvas::IntRect area;
    Transform2D inverse;  // pixel -> local
    float pixelsPerUnit;
    float lipschitz;      // bound on how fast the pixel-space distance changes per pixel
    float soft;           // width of the edge ramp in pixels
    float outlinePx;      // 0: no outline
    uint32_t fill, outline;  // premultiplied, opacity applied
    bool gradient;
    bool vertical;
    uint32_t fillEnd;
    float g0, gInv;       // local coordinate where the gradient starts, 1 / its length
    bool additive;
};

inline uint32_t Coverage(float d, float soft) {
    float c = 0.5f - d / soft;
    if (c <= 0.f) return 0;
    if (c >= 1.f) return 255;
    return static_cast<uint32_t>(c * 255.f + 0.5f);
}

template <class Sdf>
void RasterShape(const Raster& R, const Sdf& sdf) {
    const float halfSoft = R.soft * 0.5f;
    const bool hasOutline = R.outlinePx > 0.f;
    const bool solidFill = !R.gradient && (R.fill >> 24) == 255 && !R.additive;
    const bool solidOutline = (R.outline >> 24) == 255 && !R.additive;
    auto put = [&](uint32_t& dst, uint32_t src) {
        if (R.additive)
            BlendAdd(dst, src);
        else
            BlendOver(dst, src);
    };
    auto fillAt = [&](float lx, float ly) -> uint32_t {
        if (!R.gradient) return R.fill;
        float t = ((R.vertical ? ly : lx) - R.g0) * R.gInv;
        uint32_t k = static_cast<uint32_t>(std::clamp(t, 0.f, 1.f) * 255.f + 0.5f);
        return Scale(R.fill, 255 - k) + Scale(R.fillEnd, k);
    };
    for (int ty = R.area.y0; ty < R.area.y1; ty += kTile) {
        int ty1 = std::min(ty + kTile, R.area.y1);
        for (int tx = R.area.x0; tx < R.area.x1; tx += kTile) {
            int tx1 = std::min(tx + kTile, R.area.x1);
            float cx = (tx + tx1) * 0.5f, cy = (ty + ty1) * 0.5f;
            Vector2 lc = R.inverse.Apply({cx, cy});
            float dc = sdf(lc.x, lc.y) * R.pixelsPerUnit;
            float reach = 0.5f * Length(float(tx1 - tx), float(ty1 - ty)) * R.lipschitz + halfSoft;
            if (dc > reach) continue;
            if (dc + R.outlinePx < -reach && !R.gradient) {
                for (int y = ty; y < ty1; ++y) {
                    uint32_t* row = R.pixels + static_cast<size_t>(y) * R.stride;
                    if (solidFill)
                        std::fill(row + tx, row + tx1, R.fill);
                    else
                        for (int x = tx; x < tx1; ++x) put(row[x], R.fill);
                }
                continue;
            }
            if (hasOutline && dc < -reach && dc + R.outlinePx > reach) {
                for (int y = ty; y < ty1; ++y) {
                    uint32_t* row = R.pixels + static_cast<size_t>(y) * R.stride;
                    if (solidOutline)
                        std::fill(row + tx, row + tx1, R.outline);
                    else
                        for (int x = tx; x < tx1; ++x) put(row[x], R.outline);
                }
                continue;
            }
            for (int y = ty; y < ty1; ++y) {
                uint32_t* row = R.pixels + static_cast<size_t>(y) * R.stride;
                Vector2 l = R.inverse.Apply({tx + 0.5f, y + 0.5f});
                for (int x = tx; x < tx1; ++x, l.x += R.inverse.a, l.y += R.inverse.b) {
                    float d = sdf(l.x, l.y) * R.pixelsPerUnit;
                    uint32_t outer = Coverage(d, R.soft);
                    if (outer == 0) continue;
                    uint32_t color;
                    if (hasOutline) {
                        uint32_t inner = Coverage(d + R.outlinePx, R.soft);
                        color = Scale(fillAt(l.x, l.y), inner) + Scale(R.outline, outer - inner);
                    } else {
                        color = Scale(fillAt(l.x, l.y), outer);
                    }
                    put(row[x], color);
                }
            }
        }
    }
}

// Singular values of the linear part, for the pixel size of a local unit and how uneven it is.
void LinearScales(const Transform2D& t, float& smax, float& smin) {
    float e = (t.a + t.d) * 0.5f, f = (t.a - t.d) * 0.5f, g = (t.b + t.c) * 0.5f, h = (t.b - t.c) * 0.5f;
    float q = Length(e, h), r = Length(f, g);
    smax = q + r;
    smin = std::fabs(q - r);
}

}  // namespace

SoftwareCanvas::SoftwareCanvas(Image& target, TextCache* text) : _target(&target), _text(text) { ResetState(); }

void SoftwareCanvas::Retarget(Image& target) {
    _target = &target;
    ResetState();
}

void SoftwareCanvas::ResetState() {
    _clip.assign(1, FullRect());
    _opacity.assign(1, 1.f);
    _transform.assign(1, Transform2D::Identity());
}

void SoftwareCanvas::Clear(Color color) {
    IntRect c = _clip.back();
    c.x1 = std::min(c.x1, Width());
    c.y1 = std::min(c.y1, Height());
    if (c.Empty()) return;
    uint32_t v = Image::Pack(color);
    for (int y = c.y0; y < c.y1; ++y) std::fill(_target->Row(y) + c.x0, _target->Row(y) + c.x1, v);
}

void SoftwareCanvas::PushClip(RectF rect) {
    IntRect cur = _clip.back();
    IntRect r{static_cast<int>(std::floor(rect.x + 0.5f)), static_cast<int>(std::floor(rect.y + 0.5f)),
              static_cast<int>(std::floor(rect.Right() + 0.5f)), static_cast<int>(std::floor(rect.Bottom() + 0.5f))};
    r.x0 = std::max(r.x0, cur.x0);
    r.y0 = std::max(r.y0, cur.y0);
    r.x1 = std::min(r.x1, cur.x1);
    r.y1 = std::min(r.y1, cur.y1);
    if (r.x1 < r.x0) r.x1 = r.x0;
    if (r.y1 < r.y0) r.y1 = r.y0;
    _clip.push_back(r);
}

void SoftwareCanvas::PopClip() {
    if (_clip.size() > 1) _clip.pop_back();
}

RectF SoftwareCanvas::ClipRect() const {
    const IntRect& c = _clip.back();
    return {float(c.x0), float(c.y0), float(c.x1 - c.x0), float(c.y1 - c.y0)};
}

void SoftwareCanvas::PushOpacity(float opacity) { _opacity.push_back(_opacity.back() * Mathf::Clamp01(opacity)); }

void SoftwareCanvas::PopOpacity() {
    if (_opacity.size() > 1) _opacity.pop_back();
}

void SoftwareCanvas::PushTransform(const Transform2D& transform) { _transform.push_back(_transform.back() * transform); }

void SoftwareCanvas::PopTransform() {
    if (_transform.size() > 1) _transform.pop_back();
}

void SoftwareCanvas::DrawShape(const Shape& shape, const Paint& paint) {
    const Transform2D& t = _transform.back();
    float smax, smin;
    LinearScales(t, smax, smin);
    if (smax <= 1e-9f) return;
    float opacity = _opacity.back();
    Color fill = paint.fill;
    fill.a *= opacity;
    Color outline = paint.outline;
    outline.a *= opacity;
    Color fillEnd = paint.fillEnd;
    fillEnd.a *= opacity;
    bool hasOutline = paint.outlineWidth > 0.f && outline.a > 0.f;
    bool hasFill = fill.a > 0.f || (paint.gradient != GradientKind::None && fillEnd.a > 0.f);
    if (!hasOutline && !hasFill) return;

    // Local bounds of the shape.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    auto bound = [&](float x0, float y0, float x1, float y1) {
        minX = x0;
        minY = y0;
        maxX = x1;
        maxY = y1;
    };
    switch (shape.kind) {
        case ShapeKind::Rect:
        case ShapeKind::RoundedRect:
            bound(shape.rect.x, shape.rect.y, shape.rect.Right(), shape.rect.Bottom());
            break;
        case ShapeKind::Circle:
        case ShapeKind::Ellipse: {
            float rx = shape.radius2.x, ry = shape.kind == ShapeKind::Circle ? shape.radius2.x : shape.radius2.y;
            bound(shape.center.x - rx, shape.center.y - ry, shape.center.x + rx, shape.center.y + ry);
            break;
        }
        case ShapeKind::Ring:
        case ShapeKind::Arc: {
            float r = shape.radius2.x + shape.thickness * 0.5f;
            bound(shape.center.x - r, shape.center.y - r, shape.center.x + r, shape.center.y + r);
            break;
        }
        case ShapeKind::Capsule:
        case ShapeKind::Line: {
            float r = shape.kind == ShapeKind::Capsule ? shape.radius2.x : shape.thickness * 0.5f;
            bound(std::min(shape.a.x, shape.b.x) - r, std::min(shape.a.y, shape.b.y) - r,
                  std::max(shape.a.x, shape.b.x) + r, std::max(shape.a.y, shape.b.y) + r);
            break;
        }
        case ShapeKind::Polygon:
        case ShapeKind::Polyline: {
            if (!shape.points || shape.pointCount <= 0) return;
            if (shape.kind == ShapeKind::Polygon && shape.pointCount < 3) return;
            float r = shape.kind == ShapeKind::Polyline ? shape.thickness * 0.5f : 0.f;
            minX = maxX = shape.points[0].x;
            minY = maxY = shape.points[0].y;
            for (int i = 1; i < shape.pointCount; ++i) {
                minX = std::min(minX, shape.points[i].x);
                maxX = std::max(maxX, shape.points[i].x);
                minY = std::min(minY, shape.points[i].y);
                maxY = std::max(maxY, shape.points[i].y);
            }
            minX -= r;
            minY -= r;
            maxX += r;
            maxY += r;
            break;
        }
    }
    if (!(maxX > minX) || !(maxY > minY)) return;

    float pixelsPerUnit = std::sqrt(smax * smin);
    if (pixelsPerUnit <= 1e-9f) pixelsPerUnit = smax;
    float soft = 1.f + std::max(0.f, paint.feather);
    float pad = soft * 0.5f + 1.f;
    Vector2 corners[4] = {t.Apply({minX, minY}), t.Apply({maxX, minY}), t.Apply({maxX, maxY}), t.Apply({minX, maxY})};
    float px0 = corners[0].x, px1 = corners[0].x, py0 = corners[0].y, py1 = corners[0].y;
    for (auto& c : corners) {
        px0 = std::min(px0, c.x);
        px1 = std::max(px1, c.x);
        py0 = std::min(py0, c.y);
        py1 = std::max(py1, c.y);
    }
    const IntRect& clip = _clip.back();
    IntRect area{std::max(clip.x0, static_cast<int>(std::floor(px0 - pad))),
                 std::max(clip.y0, static_cast<int>(std::floor(py0 - pad))),
                 std::min({clip.x1, Width(), static_cast<int>(std::ceil(px1 + pad))}),
                 std::min({clip.y1, Height(), static_cast<int>(std::ceil(py1 + pad))})};
    if (area.Empty()) return;

    Raster R;
    R.pixels = _target->Pixels();
    R.stride = _target->Width();
    R.area = area;
    R.inverse = t.Inverse();
    R.pixelsPerUnit = pixelsPerUnit;
    R.lipschitz = smin > 1e-9f ? smax / smin : 4.f;
    R.soft = soft;
    R.outlinePx = hasOutline ? paint.outlineWidth * pixelsPerUnit : 0.f;
    R.fill = Image::Pack(fill);
    R.outline = Image::Pack(outline);
    R.gradient = paint.gradient != GradientKind::None;
    R.vertical = paint.gradient == GradientKind::Vertical;
    R.fillEnd = Image::Pack(fillEnd);
    float g0 = R.vertical ? minY : minX, g1 = R.vertical ? maxY : maxX;
    if (shape.kind == ShapeKind::Rect || shape.kind == ShapeKind::RoundedRect) {
        g0 = R.vertical ? shape.rect.y : shape.rect.x;
        g1 = R.vertical ? shape.rect.Bottom() : shape.rect.Right();
    }
    R.g0 = g0;
    R.gInv = g1 > g0 ? 1.f / (g1 - g0) : 0.f;
    R.additive = paint.blend == BlendMode::Additive;

    switch (shape.kind) {
        case ShapeKind::Rect: {
            const RectF& r = shape.rect;
            RasterShape(R, RectSdf{r.x + r.w * 0.5f, r.y + r.h * 0.5f, r.w * 0.5f, r.h * 0.5f});
            break;
        }
        case ShapeKind::RoundedRect: {
            const RectF& r = shape.rect;
            RoundedRectSdf s{r.x + r.w * 0.5f, r.y + r.h * 0.5f, r.w * 0.5f, r.h * 0.5f, {}};
            float limit = std::min(s.hw, s.hh);
            for (int i = 0; i < 4; ++i) s.r[i] = std::clamp(shape.radii[i], 0.f, limit);
            RasterShape(R, s);
            break;
        }
        case ShapeKind::Circle:
            RasterShape(R, CircleSdf{shape.center.x, shape.center.y, shape.radius2.x});
            break;
        case ShapeKind::Ellipse: {
            float rx = std::max(shape.radius2.x, 1e-4f), ry = std::max(shape.radius2.y, 1e-4f);
            if (std::fabs(rx - ry) < 1e-6f * rx) {
                RasterShape(R, CircleSdf{shape.center.x, shape.center.y, rx});
            } else {
                // The ellipse distance is an estimate that can run ahead of the true one off its axes.
                R.lipschitz *= 2.f;
                RasterShape(R, EllipseSdf{shape.center.x, shape.center.y, rx, ry});
            }
            break;
        }
        case ShapeKind::Capsule:
            RasterShape(R, CapsuleSdf{shape.a, shape.b, shape.radius2.x});
            break;
        case ShapeKind::Line:
            RasterShape(R, CapsuleSdf{shape.a, shape.b, shape.thickness * 0.5f});
            break;
        case ShapeKind::Ring:
            RasterShape(R, RingSdf{shape.center.x, shape.center.y, shape.radius2.x, shape.thickness * 0.5f});
            break;
        case ShapeKind::Arc: {
            float sweep = shape.sweepDegrees, start = shape.startDegrees;
            if (std::fabs(sweep) >= 360.f) {
                RasterShape(R, RingSdf{shape.center.x, shape.center.y, shape.radius2.x, shape.thickness * 0.5f});
                break;
            }
            if (sweep < 0.f) {
                start += sweep;
                sweep = -sweep;
            }
            ArcSdf s;
            s.cx = shape.center.x;
            s.cy = shape.center.y;
            s.r = shape.radius2.x;
            s.half = shape.thickness * 0.5f;
            s.start = start * Mathf::Deg2Rad;
            s.sweep = sweep * Mathf::Deg2Rad;
            s.e0 = {std::cos(s.start) * s.r, std::sin(s.start) * s.r};
            s.e1 = {std::cos(s.start + s.sweep) * s.r, std::sin(s.start + s.sweep) * s.r};
            RasterShape(R, s);
            break;
        }
        case ShapeKind::Polygon:
            RasterShape(R, PolygonSdf{shape.points, shape.pointCount});
            break;
        case ShapeKind::Polyline:
            RasterShape(R, PolylineSdf{shape.points, shape.pointCount, shape.closed, shape.thickness * 0.5f});
            break;
    }
}

// ---- images ----

void SoftwareCanvas::DrawImage(const Image& image, RectF destination, const ImageDrawOptions& options) {
    if (image.Empty() || destination.Empty()) return;
    RectF src = options.source.Empty() ? RectF{0, 0, float(image.Width()), float(image.Height())} : options.source;
    Color tint = options.tint;
    tint.a *= _opacity.back();
    if (tint.a <= 0.f) return;
    // Draws the unit square of the destination; pixels map back through it into the source.
    Transform2D toPixels = _transform.back() * Transform2D{destination.w, 0, 0, destination.h, destination.x, destination.y};
    Transform2D toUnit = toPixels.Inverse();
    Vector2 corners[4] = {toPixels.Apply({0, 0}), toPixels.Apply({1, 0}), toPixels.Apply({1, 1}), toPixels.Apply({0, 1})};
    float px0 = corners[0].x, px1 = px0, py0 = corners[0].y, py1 = py0;
    for (auto& c : corners) {
        px0 = std::min(px0, c.x);
        px1 = std::max(px1, c.x);
        py0 = std::min(py0, c.y);
        py1 = std::max(py1, c.y);
    }
    const IntRect& clip = _clip.back();
    IntRect area{std::max(clip.x0, int(std::floor(px0))), std::max(clip.y0, int(std::floor(py0))),
                 std::min({clip.x1, Width(), int(std::ceil(px1))}), std::min({clip.y1, Height(), int(std::ceil(py1))})};
    if (area.Empty()) return;
    uint32_t tintPacked = Image::Pack(tint);
    bool plainTint = tintPacked == 0xFFFFFFFFu;
    float sx0 = std::max(0.f, src.x), sy0 = std::max(0.f, src.y);
    float sx1 = std::min(float(image.Width()), src.Right()), sy1 = std::min(float(image.Height()), src.Bottom());
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const int iw = image.Width();
    const uint32_t* pix = image.Pixels();
    bool sameScale = _transform.back().IsTranslationOnly() && std::fabs(destination.w - src.w) < 1e-3f &&
                     std::fabs(destination.h - src.h) < 1e-3f;
    for (int y = area.y0; y < area.y1; ++y) {
        uint32_t* row = _target->Row(y);
        for (int x = area.x0; x < area.x1; ++x) {
            Vector2 u = toUnit.Apply({x + 0.5f, y + 0.5f});
            if (u.x < 0.f || u.y < 0.f || u.x >= 1.f || u.y >= 1.f) continue;
            float fx = src.x + u.x * src.w, fy = src.y + u.y * src.h;
            uint32_t s;
            if (!options.smooth || sameScale) {
                int ix = std::clamp(int(fx), int(sx0), int(sx1) - 1), iy = std::clamp(int(fy), int(sy0), int(sy1) - 1);
                s = pix[static_cast<size_t>(iy) * iw + ix];
            } else {
                float gx = std::clamp(fx - 0.5f, sx0, sx1 - 1.f), gy = std::clamp(fy - 0.5f, sy0, sy1 - 1.f);
                int x0 = int(gx), y0 = int(gy);
                int x1 = std::min(x0 + 1, int(sx1) - 1), y1 = std::min(y0 + 1, int(sy1) - 1);
                uint32_t kx = uint32_t((gx - x0) * 255.f + 0.5f), ky = uint32_t((gy - y0) * 255.f + 0.5f);
                const uint32_t* r0 = pix + static_cast<size_t>(y0) * iw;
                const uint32_t* r1 = pix + static_cast<size_t>(y1) * iw;
                uint32_t top = Scale(r0[x0], 255 - kx) + Scale(r0[x1], kx);
                uint32_t bottom = Scale(r1[x0], 255 - kx) + Scale(r1[x1], kx);
                s = Scale(top, 255 - ky) + Scale(bottom, ky);
            }
            if (!plainTint) s = Multiply(s, tintPacked);
            BlendOver(row[x], s);
        }
    }
}

// ---- text ----

namespace {

struct LaidLine {
    std::string text;
    int width;
};

void SplitLines(TextCache& cache, const std::string& utf8, bool bold, int px, float wrapPx, std::vector<LaidLine>& out) {
    size_t start = 0;
    while (true) {
        size_t nl = utf8.find('\n', start);
        std::string line = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrapPx > 0.f && cache.LineWidth(bold, px, line) > wrapPx) {
            std::string current;
            size_t pos = 0;
            while (pos <= line.size()) {
                size_t sp = line.find(' ', pos);
                std::string word = line.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
                std::string candidate = current.empty() ? word : current + " " + word;
                if (!current.empty() && cache.LineWidth(bold, px, candidate) > wrapPx) {
                    out.push_back({current, cache.LineWidth(bold, px, current)});
                    current = word;
                } else {
                    current = candidate;
                }
                if (sp == std::string::npos) break;
                pos = sp + 1;
            }
            out.push_back({current, cache.LineWidth(bold, px, current)});
        } else {
            out.push_back({line, cache.LineWidth(bold, px, line)});
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

// Blends a coverage bitmap in the given colour with its top-left at an integer pixel.
void BlitCoverage(Image& target, const SoftwareCanvas::IntRect& clip, const uint8_t* cov, int w, int h, int x0, int y0,
                  uint32_t color) {
    int ya = std::max(y0, clip.y0), yb = std::min({y0 + h, clip.y1, target.Height()});
    int xa = std::max(x0, clip.x0), xb = std::min({x0 + w, clip.x1, target.Width()});
    if (ya >= yb || xa >= xb) return;
    for (int y = ya; y < yb; ++y) {
        uint32_t* row = target.Row(y);
        const uint8_t* c = cov + static_cast<size_t>(y - y0) * w - x0;
        for (int x = xa; x < xb; ++x)
            if (uint32_t k = c[x]) BlendOver(row[x], k == 255 ? color : Scale(color, k));
    }
}

// The same through an arbitrary map (rotated text): bitmap pixel space -> canvas pixels.
void BlitCoverageMapped(Image& target, const SoftwareCanvas::IntRect& clip, const uint8_t* cov, int w, int h,
                        const Transform2D& map, uint32_t color) {
    Transform2D inv = map.Inverse();
    Vector2 corners[4] = {map.Apply({0, 0}), map.Apply({float(w), 0}), map.Apply({float(w), float(h)}),
                          map.Apply({0, float(h)})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    int ya = std::max(clip.y0, int(std::floor(y0))), yb = std::min({clip.y1, target.Height(), int(std::ceil(y1))});
    int xa = std::max(clip.x0, int(std::floor(x0))), xb = std::min({clip.x1, target.Width(), int(std::ceil(x1))});
    auto at = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return cov[static_cast<size_t>(y) * w + x];
    };
    for (int y = ya; y < yb; ++y) {
        uint32_t* row = target.Row(y);
        for (int x = xa; x < xb; ++x) {
            Vector2 p = inv.Apply({x + 0.5f, y + 0.5f});
            float gx = p.x - 0.5f, gy = p.y - 0.5f;
            if (gx < -1.f || gy < -1.f || gx >= w || gy >= h) continue;
            int ix = int(std::floor(gx)), iy = int(std::floor(gy));
            float fx = gx - ix, fy = gy - iy;
            float k = (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) +
                      (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
            uint32_t kk = uint32_t(k + 0.5f);
            if (kk) BlendOver(row[x], Scale(color, std::min(kk, 255u)));
        }
    }
}

}  // namespace

FontMetrics SoftwareCanvas::GetFontMetrics(float size, bool bold) {
    TextCache& cache = _text ? *_text : TextCache::Shared();
    float scale = _transform.back().ScaleFactor();
    if (scale <= 1e-9f) return {};
    int px = std::max(1, int(std::lround(size * scale)));
    FontMetrics m = cache.Metrics(bold, px);
    // Back to the caller's coordinates, corrected for the rounding of the pixel size.
    float k = size / float(px);
    return {m.ascent * k, m.descent * k, m.lineHeight * k};
}

Vector2 SoftwareCanvas::MeasureText(const std::string& utf8, const TextStyle& style) {
    TextCache& cache = _text ? *_text : TextCache::Shared();
    float scale = _transform.back().ScaleFactor();
    if (utf8.empty() || scale <= 1e-9f) return {};
    int px = std::max(1, int(std::lround(style.size * scale)));
    std::vector<LaidLine> lines;
    SplitLines(cache, utf8, style.bold, px, style.wrapWidth * scale, lines);
    FontMetrics m = cache.Metrics(style.bold, px);
    int widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    float height = m.ascent + m.descent + (lines.size() - 1) * m.lineHeight * style.lineSpacing;
    float k = style.size / float(px);
    return {widest * k, height * k};
}

void SoftwareCanvas::DrawText(const std::string& utf8, Vector2 position, const TextStyle& style) {
    if (utf8.empty()) return;
    TextCache& cache = _text ? *_text : TextCache::Shared();
    const Transform2D& t = _transform.back();
    float scale = t.ScaleFactor();
    if (scale <= 1e-9f) return;
    float opacity = _opacity.back();
    Color fillColor = style.color;
    fillColor.a *= opacity;
    Color outlineColor = style.outlineColor;
    outlineColor.a *= opacity;
    int px = std::max(1, int(std::lround(style.size * scale)));
    int outlinePx = outlineColor.a > 0.f ? int(std::lround(style.outlineWidth * scale)) : 0;
    if (fillColor.a <= 0.f && outlinePx == 0) return;

    std::vector<LaidLine> lines;
    SplitLines(cache, utf8, style.bold, px, style.wrapWidth * scale, lines);
    FontMetrics m = cache.Metrics(style.bold, px);
    float step = m.lineHeight * style.lineSpacing;
    float blockHeight = m.ascent + m.descent + (lines.size() - 1) * step;
    float top = 0.f;
    switch (style.baseline) {
        case TextBaseline::Top: top = 0.f; break;
        case TextBaseline::Middle: top = -blockHeight * 0.5f; break;
        case TextBaseline::Baseline: top = -m.ascent; break;
        case TextBaseline::Bottom: top = -blockHeight; break;
    }
    Vector2 anchor = t.Apply(position);
    // Text keeps its reading direction under mirroring maps; only the rotation is taken.
    float angle = std::atan2(t.b, t.a);
    bool upright = std::fabs(angle) < 1e-3f;
    Transform2D frame = Transform2D::Translation(anchor) * Transform2D::Rotation(angle * Mathf::Rad2Deg);
    uint32_t fillPacked = Image::Pack(fillColor), outlinePacked = Image::Pack(outlineColor);
    const IntRect& clip = _clip.back();

    for (size_t i = 0; i < lines.size(); ++i) {
        const LaidLine& line = lines[i];
        if (line.text.empty()) continue;
        const TextBitmap* bmp = cache.Line(style.bold, px, outlinePx, line.text);
        if (!bmp) continue;
        float lx = 0.f;
        if (style.align == TextAlign::Center) lx = -bmp->width * 0.5f;
        if (style.align == TextAlign::Right) lx = -float(bmp->width);
        float ly = top + i * step;
        if (upright) {
            int ix = int(std::lround(anchor.x + lx)), iy = int(std::lround(anchor.y + ly));
            if (bmp->outline > 0 && !bmp->outlineCoverage.empty())
                BlitCoverage(*_target, clip, bmp->outlineCoverage.data(), bmp->outlineWidth, bmp->outlineHeight,
                             ix - bmp->outline, iy - bmp->outline, outlinePacked);
            if (fillColor.a > 0.f)
                BlitCoverage(*_target, clip, bmp->coverage.data(), bmp->width, bmp->height, ix, iy, fillPacked);
        } else {
            if (bmp->outline > 0 && !bmp->outlineCoverage.empty())
                BlitCoverageMapped(*_target, clip, bmp->outlineCoverage.data(), bmp->outlineWidth, bmp->outlineHeight,
                                   frame * Transform2D::Translation({lx - bmp->outline, ly - bmp->outline}),
                                   outlinePacked);
            if (fillColor.a > 0.f)
                BlitCoverageMapped(*_target, clip, bmp->coverage.data(), bmp->width, bmp->height,
                                   frame * Transform2D::Translation({lx, ly}), fillPacked);
        }
    }
}

}  // namespace Engine
