/*
 * Draws a component's text in the world and reports its size for layout and its bounds. Render
 * builds a transform from the object's position, rotation and scale, then hands text and style to
 * the canvas in world units. PreferredSize instead measures through the application's TextCache,
 * so it needs a current application.
 */
#include "render/TextRenderer.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "render/TextCache.h"

namespace Engine {

// Splits at newlines only; wrapWidth plays no part in the result.
Vector2 TextRenderer::PreferredSize() const {
    if (text.empty()) return {};
    // Measured at a nominal pixel size and scaled: the shape of the text does not depend on it much.
    constexpr int kPx = 64;
    TextCache& cache = Application::Current().GetService<TextCache>();
    int widest = 0, lines = 0;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        // When no newline is left, npos as the count takes the rest of the text.
        widest = std::max(widest, cache.LineWidth(bold, kPx, text.substr(start, nl == std::string::npos ? nl : nl - start)));
        ++lines;
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    FontMetrics m = cache.Metrics(bold, kPx);
    float k = fontSize / kPx;
    // The first line counts ascent plus descent, each further one a line step. At fontSize 0.32, k
    // is 0.005, so 200 measured pixels become 1 unit.
    return {widest * k, (m.ascent + m.descent + (lines - 1) * m.lineHeight * lineSpacing) * k};
}

bool TextRenderer::WorldBounds(Vector2& min, Vector2& max) const {
    // A cheap over-estimate: no glyph is wider than its em, no line taller than 1.3 em.
    size_t longest = 0, lines = 1, run = 0;
    for (char ch : text) {
        if (ch == '\n') {
            ++lines;
            run = 0;
        } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            longest = std::max(longest, ++run);
        }
    }
    Vector3 s = transform().LossyScale();
    float scale = std::max(std::fabs(s.x), std::fabs(s.y));
    float w = (wrapWidth > 0.f ? std::min<float>(wrapWidth, longest * fontSize) : longest * fontSize) * scale;
    float h = lines * fontSize * 1.3f * lineSpacing * scale + (wrapWidth > 0.f ? longest * fontSize * scale : 0.f);
    // The full diagonal as radius covers any rotation and alignment around the position.
    float r = std::sqrt(w * w + h * h) + outlineWidth * scale;
    Vector2 p = transform().Position().XY();
    min = p - Vector2{r, r};
    max = p + Vector2{r, r};
    return true;
}

void TextRenderer::Render(RenderContext& ctx) {
    if (text.empty() || fontSize <= 0.f) return;
    const Transform& t = transform();
    Vector3 pos = t.Position();
    if (ctx.view.ScaleAt(pos.z) <= 0.f) return;
    Vector3 s = t.LossyScale();
    // Absolute scale keeps text readable on an object mirrored by a negative scale.
    Transform2D m = ctx.view.WorldToCanvasAt(pos.z) *
                    Transform2D::TRS(pos.XY(), t.Rotation(), {std::fabs(s.x), std::fabs(s.y)});
    ScopedTransform scope(ctx.canvas, m);
    TextStyle style;
    style.size = fontSize;
    style.bold = bold;
    style.color = ctx.Shade(color, _material, receiveLight);
    if (outlineWidth > 0.f) {
        style.outlineColor = ctx.Shade(outlineColor, _material, receiveLight);
        style.outlineWidth = outlineWidth;
    }
    style.align = alignment;
    style.baseline = verticalAlignment;
    style.lineSpacing = lineSpacing;
    style.wrapWidth = wrapWidth;
    ctx.canvas.DrawText(text, {0.f, 0.f}, style);
}

}  // namespace Engine
