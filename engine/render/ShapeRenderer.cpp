/*
 * Turns a sprite's shape settings into canvas draws. Render() reads the object's pose, sets up one
 * local-to-canvas transform with the pivot at the origin, and draws the main shape, then the tiles
 * in Tiled mode, then the details. The main shape and the extra layers both end in
 * DrawSpriteShape(), which fits a shape into a rectangle. Absolute scale goes into sizes and only
 * the mirror signs go into the transform, which is what lets widths be scaled separately from the
 * shape.
 */
#include "render/ShapeRenderer.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Transform.h"

namespace Engine {

namespace {

struct Pose {
    Vector3 position;
    float rotation;
    float sx, sy;  // absolute scale
    float fx, fy;  // +1 or -1 (flip and negative scale)
};

Pose ReadPose(const Transform& t, bool flipX, bool flipY) {
    Vector3 s = t.LossyScale();
    Pose p;
    p.position = t.Position();
    p.rotation = t.Rotation();
    p.sx = std::fabs(s.x);
    p.sy = std::fabs(s.y);
    // Flip and negative scale cancel out: a scale of -2 with flipX set gives sx = 2 and fx = +1.
    p.fx = ((s.x < 0.f) != flipX) ? -1.f : 1.f;
    p.fy = ((s.y < 0.f) != flipY) ? -1.f : 1.f;
    return p;
}

// Draws one shape filling rect (local units), with the given widths already in local units.
void DrawSpriteShape(Canvas& canvas, SpriteShape shape, RectF rect, float cornerRadius, float thickness,
                     float arcStart, float arcSweep, const std::vector<Vector2>& points, std::vector<Vector2>& scratch,
                     const Paint& paint) {
    Vector2 c = rect.Center();
    float minHalf = std::min(rect.w, rect.h) * 0.5f;
    switch (shape) {
        case SpriteShape::Box:
            canvas.DrawShape(Shape::Rect(rect), paint);
            break;
        case SpriteShape::RoundedBox:
            canvas.DrawShape(Shape::RoundedRect(rect, cornerRadius), paint);
            break;
        case SpriteShape::Circle:
            canvas.DrawShape(Shape::Circle(c, minHalf), paint);
            break;
        case SpriteShape::Ellipse:
            canvas.DrawShape(Shape::Ellipse(c, {rect.w * 0.5f, rect.h * 0.5f}), paint);
            break;
        case SpriteShape::Capsule:
            canvas.DrawShape(Shape::Capsule(rect), paint);
            break;
        case SpriteShape::Polygon: {
            // Fewer than three points enclose no area, so nothing is drawn.
            if (points.size() < 3) break;
            scratch.resize(points.size());
            // Points are fractions of the rectangle measured from its centre: (0.5, -0.5) in a 2
            // by 1 rectangle centred on 0 lands on (1, -0.5). The scratch vector is refilled for
            // each polygon, which saves an allocation once it has grown.
            for (size_t i = 0; i < points.size(); ++i) scratch[i] = {c.x + points[i].x * rect.w, c.y + points[i].y * rect.h};
            canvas.DrawShape(Shape::Polygon(scratch), paint);
            break;
        }
        case SpriteShape::Ring: {
            // The radius runs to the middle of the band, so the band's outer edge meets the
            // rectangle: a 1 by 1 ring with thickness 0.1 gets radius 0.45 and covers 0.4 to 0.5.
            // Capping the thickness at the full short side keeps the radius from dropping below
            // zero.
            float t = std::min(thickness, minHalf * 2.f);
            canvas.DrawShape(Shape::Ring(c, minHalf - t * 0.5f, t), paint);
            break;
        }
        case SpriteShape::Arc: {
            float t = std::min(thickness, minHalf * 2.f);
            canvas.DrawShape(Shape::Arc(c, minHalf - t * 0.5f, t, arcStart, arcSweep), paint);
            break;
        }
    }
}

void DrawLayer(RenderContext& ctx, const ShapeLayer& layer, Vector2 origin, float sx, float sy, float widthScale,
               const Material& material, bool lit, std::vector<Vector2>& scratch) {
    // Offset and size stretch separately on each axis, while outline, corner and band widths take
    // the single widthScale, so they stay even under uneven scale.
    Vector2 at{origin.x + layer.offset.x * sx, origin.y + layer.offset.y * sy};
    float w = layer.size.x * sx, h = layer.size.y * sy;
    Paint paint = Paint::Fill(ctx.Shade(layer.color, material, lit));
    if (layer.outlineWidth > 0.f && layer.outlineColor.a > 0.f) {
        paint.outline = ctx.Shade(layer.outlineColor, material, lit);
        paint.outlineWidth = layer.outlineWidth * widthScale;
    }
    bool turned = layer.rotation != 0.f;
    // The rotation applies first, about the layer's own centre, and the translation then moves it
    // into place. The rectangle is therefore centred on zero when turned; an unturned layer skips
    // the push and is placed directly.
    if (turned) ctx.canvas.PushTransform(Transform2D::Translation(at) * Transform2D::Rotation(layer.rotation));
    Vector2 c = turned ? Vector2{} : at;
    DrawSpriteShape(ctx.canvas, layer.shape, {c.x - w * 0.5f, c.y - h * 0.5f, w, h}, layer.cornerRadius * widthScale,
                    layer.thickness * widthScale, layer.arcStart, layer.arcSweep, layer.points, scratch, paint);
    if (turned) ctx.canvas.PopTransform();
}

}  // namespace

bool ShapeRenderer::WorldBounds(Vector2& min, Vector2& max) const {
    Pose p = ReadPose(transform(), flipX, flipY);
    float w = size.x * p.sx, h = size.y * p.sy;
    // The size already holds the absolute scale, so the transform takes only the mirror signs;
    // passing the scale here too would apply it twice. Render() builds its local-to-world part the
    // same way, and the two must stay in step for culling to match the drawing.
    Transform2D m = Transform2D::TRS(p.position.XY(), p.rotation, {p.fx, p.fy});
    float x0 = -pivot.x * w, y0 = -pivot.y * h;
    Vector2 corners[4] = {m.Apply({x0, y0}), m.Apply({x0 + w, y0}), m.Apply({x0 + w, y0 + h}), m.Apply({x0, y0 + h})};
    min = max = corners[0];
    // The extremes of the four turned corners give an upright box: a centred 2 by 1 shape turned
    // 90 degrees yields one 1 wide and 2 high.
    for (auto& c : corners) {
        min = {std::min(min.x, c.x), std::min(min.y, c.y)};
        max = {std::max(max.x, c.x), std::max(max.y, c.y)};
    }
    // Details may reach outside the box; allow them half a size more.
    float pad = softness + (details.empty() ? 0.f : 0.5f * std::max(w, h));
    // With softness 0.1 and details on a 2 by 1 shape, each side grows by 0.1 + 0.5 * 2 = 1.1.
    min -= Vector2{pad, pad};
    max += Vector2{pad, pad};
    return true;
}

void ShapeRenderer::Render(RenderContext& ctx) {
    Pose p = ReadPose(transform(), flipX, flipY);
    float ppu = ctx.view.ScaleAt(p.position.z);
    // Without a positive scale at this depth there is nothing to draw.
    if (ppu <= 0.f) return;
    float w = size.x * p.sx, h = size.y * p.sy;
    if (w <= 0.f || h <= 0.f) return;
    // Simple stretches widths with the object; sliced and tiled keep them.
    float k = drawMode == SpriteDrawMode::Simple ? std::min(p.sx, p.sy) : 1.f;

    // Read right to left: local space to world, then world to canvas at the object's depth.
    Transform2D m = ctx.view.WorldToCanvasAt(p.position.z) *
                    Transform2D::TRS(p.position.XY(), p.rotation, {p.fx, p.fy});
    ScopedTransform scope(ctx.canvas, m);
    RectF local{-pivot.x * w, -pivot.y * h, w, h};

    Paint paint;
    paint.fill = ctx.Shade(color, _material, receiveLight);
    if (gradient != GradientKind::None) {
        paint.gradient = gradient;
        paint.fillEnd = ctx.Shade(gradientColor, _material, receiveLight);
    }
    // The feather is given in pixels, unlike the outline width, which stays in local units. In
    // Simple mode at scale (2, 3), k is 2, so softness 0.1 at 50 pixels per unit fades over 10
    // pixels.
    paint.feather = softness * k * ppu;
    bool outlined = outlineWidth > 0.f && outlineColor.a > 0.f;
    Color outline = outlined ? ctx.Shade(outlineColor, _material, receiveLight) : Color::Clear();

    if (drawMode == SpriteDrawMode::Tiled) {
        // The fill goes first without its outline, which is drawn alone after the tiles; otherwise
        // the tiles would cover it.
        DrawSpriteShape(ctx.canvas, shape, local, cornerRadius, thickness * k, arcStart, arcSweep, points, _scratch,
                        paint);
        DrawTiles(ctx, local, p.sx, p.sy);
        if (outlined) {
            Paint o = Paint::Outlined(Color::Clear(), outline, outlineWidth);
            DrawSpriteShape(ctx.canvas, shape, local, cornerRadius, thickness, arcStart, arcSweep, points, _scratch, o);
        }
    } else {
        if (outlined) {
            paint.outline = outline;
            paint.outlineWidth = outlineWidth * k;
        }
        DrawSpriteShape(ctx.canvas, shape, local, cornerRadius * k, thickness * k, arcStart, arcSweep, points, _scratch,
                        paint);
    }
    // Details come last, so they lie over the outline too. Their origin is the pivot point, not
    // the centre of the shape.
    for (const ShapeLayer& layer : details) DrawLayer(ctx, layer, {0.f, 0.f}, p.sx, p.sy, k, _material, receiveLight, _scratch);
}

// Needs the transform Render() has pushed, since it reads the canvas's current one to find the
// visible part.
void ShapeRenderer::DrawTiles(RenderContext& ctx, RectF local, float sx, float sy) {
    float tw = tileSize.x * sx, th = tileSize.y * sy;
    // Also protects the divisions by tile size further down.
    if (tw <= 1e-4f || th <= 1e-4f) return;
    if (pattern == TilePattern::None && tileShapes.empty()) return;
    // Only the tiles the canvas clip can show: map the clip back into local space.
    const Transform2D& m = ctx.canvas.CurrentTransform();
    Transform2D inv = m.Inverse();
    RectF clip = ctx.canvas.ClipRect();
    Vector2 c[4] = {inv.Apply({clip.x, clip.y}), inv.Apply({clip.Right(), clip.y}),
                    inv.Apply({clip.Right(), clip.Bottom()}), inv.Apply({clip.x, clip.Bottom()})};
    // Under rotation the clip maps to a tilted rectangle, so its bounding box is used. That may
    // take in some hidden tiles but misses no visible one.
    float vx0 = c[0].x, vx1 = c[0].x, vy0 = c[0].y, vy1 = c[0].y;
    for (auto& q : c) {
        vx0 = std::min(vx0, q.x);
        vx1 = std::max(vx1, q.x);
        vy0 = std::min(vy0, q.y);
        vy1 = std::max(vy1, q.y);
    }
    float x0 = std::max(local.x, vx0), x1 = std::min(local.Right(), vx1);
    float y0 = std::max(local.y, vy0), y1 = std::min(local.Bottom(), vy1);
    if (x0 >= x1 || y0 >= y1) return;

    // The pixel box of the sprite bounds the tiles (rounded corners are left to the tile art).
    Vector2 p[4] = {m.Apply({local.x, local.y}), m.Apply({local.Right(), local.y}),
                    m.Apply({local.Right(), local.Bottom()}), m.Apply({local.x, local.Bottom()})};
    float px0 = p[0].x, px1 = p[0].x, py0 = p[0].y, py1 = p[0].y;
    for (auto& q : p) {
        px0 = std::min(px0, q.x);
        px1 = std::max(px1, q.x);
        py0 = std::min(py0, q.y);
        py1 = std::max(py1, q.y);
    }
    // The clip ends with this method, so the outline Render() draws next is not cut by it.
    ScopedClip clipScope(ctx.canvas, {px0, py0, px1 - px0, py1 - py0});

    float ox = local.x + tileOffset.x * sx, oy = local.y + tileOffset.y * sy;
    // Indices count tiles from the pattern's origin, the upper one excluded. With tw = 0.5, ox =
    // -1 and a visible span of -0.3 to 0.6, i runs from floor(1.4) = 1 up to ceil(3.2) = 4, so
    // tiles 1 to 3 cover -0.5 to 1. Rounding down also holds for negative indices, which a
    // positive tileOffset brings.
    long i0 = static_cast<long>(std::floor((x0 - ox) / tw)), i1 = static_cast<long>(std::ceil((x1 - ox) / tw));
    long j0 = static_cast<long>(std::floor((y0 - oy) / th)), j1 = static_cast<long>(std::ceil((y1 - oy) / th));
    // Past this limit the pattern is left out as a whole and the plain fill remains: 200 by 100
    // tiles still draw, 201 by 100 do not.
    if ((i1 - i0) * (j1 - j0) > 20000) return;
    Color pc = ctx.Shade(patternColor, _material, receiveLight);
    Paint pp = Paint::Fill(pc);
    float minTile = std::min(tw, th);
    for (long j = j0; j < j1; ++j) {
        for (long i = i0; i < i1; ++i) {
            float tx = ox + i * tw, ty = oy + j * th;
            switch (pattern) {
                case TilePattern::None: break;
                case TilePattern::Checker:
                    // Parity comes from indices fixed to the pattern's origin, not to the visible
                    // edge, so squares keep their colour as the view moves.
                    if (((i + j) & 1) == 0) ctx.canvas.DrawShape(Shape::Rect({tx, ty, tw, th}), pp);
                    break;
                case TilePattern::StripesHorizontal:
                    ctx.canvas.DrawShape(Shape::Rect({tx, ty, tw, th * 0.5f}), pp);
                    break;
                case TilePattern::StripesVertical:
                    ctx.canvas.DrawShape(Shape::Rect({tx, ty, tw * 0.5f, th}), pp);
                    break;
                case TilePattern::Dots:
                    ctx.canvas.DrawShape(Shape::Circle({tx + tw * 0.5f, ty + th * 0.5f}, minTile * 0.2f), pp);
                    break;
                case TilePattern::Grid:
                    ctx.canvas.DrawShape(Shape::Rect({tx, ty, tw, th}),
                                         Paint::Outlined(Color::Clear(), pc, minTile * 0.04f));
                    break;
            }
            // Layers cover their own tile's pattern, but one reaching past its tile can be covered
            // by tiles drawn later, to the right or in the next row. The width scale of 1 keeps
            // outlines and corners from stretching with the object.
            for (const ShapeLayer& layer : tileShapes)
                DrawLayer(ctx, layer, {tx + tw * 0.5f, ty + th * 0.5f}, sx, sy, 1.f, _material, receiveLight, _scratch);
        }
    }
}

}  // namespace Engine
