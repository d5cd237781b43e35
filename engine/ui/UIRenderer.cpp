/*
 * Walks a panel's element tree depth first and draws each element before its children, so
 * descendants and later siblings land on top. DrawPanel sets the panel's scale and DrawElement
 * adds each element's own transform, so boxes, pictures and text use coordinates that start at the
 * element's corner. Resolved styles and layout rectangles are taken as they stand, so the panel
 * must have been updated first.
 */
#include "ui/UIRenderer.h"

#include <algorithm>
#include <cmath>

#include "render/Canvas.h"
#include "render/RenderTexture.h"
#include "ui/Image.h"
#include "ui/Painter2D.h"
#include "ui/Panel.h"
#include "ui/SpriteLibrary.h"
#include "ui/TextElement.h"

namespace Engine::UI {

namespace {

// Axis-aligned box around the four transformed corners. Two opposite corners are not enough once
// the transform rotates: a 100 by 100 square turned by 45 degrees needs a box about 141 wide and
// high.
RectF PixelBounds(const Transform2D& m, RectF r) {
    Vector2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.Right(), r.y}), m.Apply({r.x, r.Bottom()}),
                    m.Apply({r.Right(), r.Bottom()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Fits a picture of the given size inside dest, keeping its proportions.
RectF Fit(RectF dest, Vector2 size) {
    if (size.x <= 0.f || size.y <= 0.f || dest.Empty()) return dest;
    // The smaller ratio makes both sides fit. A 50 by 50 picture in a 200 by 100 box gets min(4,
    // 2) = 2, is drawn 100 by 100 and starts 50 in from the left.
    float s = std::min(dest.w / size.x, dest.h / size.y);
    float w = size.x * s, h = size.y * s;
    return {dest.x + (dest.w - w) / 2.f, dest.y + (dest.h - h) / 2.f, w, h};
}

void DrawPicture(Canvas& canvas, const std::string& sprite, RenderTexture* texture, RectF dest, Color tint, bool fit) {
    if (dest.Empty()) return;
    // A created texture takes precedence over the sprite; one that is not created lets the sprite
    // show instead.
    if (texture && texture->IsCreated()) {
        RectF d = fit ? Fit(dest, {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())}) : dest;
        ImageDrawOptions options;
        options.tint = tint;
        canvas.DrawRenderTexture(*texture, d, options);
    } else if (!sprite.empty()) {
        if (const SpriteLibrary* lib = SpriteLibrary::Find()) {
            RectF d = fit ? Fit(dest, lib->NativeSize(sprite)) : dest;
            lib->Draw(sprite, canvas, d, tint);
        }
    }
}

void DrawBox(const ComputedStyle& s, RectF rect, Canvas& canvas) {
    const float bl = s.borderLeftWidth(), bt = s.borderTopWidth(), br = s.borderRightWidth(), bb = s.borderBottomWidth();
    const Color bg = s.backgroundColor();
    const Color cl = s.ColorOf(PropertyId::BorderLeftColor), ct = s.ColorOf(PropertyId::BorderTopColor),
                cr = s.ColorOf(PropertyId::BorderRightColor), cb = s.ColorOf(PropertyId::BorderBottomColor);
    const bool anyBorder = (bl > 0 && cl.a > 0) || (bt > 0 && ct.a > 0) || (br > 0 && cr.a > 0) || (bb > 0 && cb.a > 0);
    if (bg.a <= 0.f && !anyBorder) return;
    // Radii stop at half the shorter side so that two corners cannot overlap: in a box 100 by 20 a
    // radius of 15 becomes 10.
    const float maxR = std::min(rect.w, rect.h) / 2.f;
    const float r[4] = {std::min(s.Number(PropertyId::BorderTopLeftRadius), maxR),
                        std::min(s.Number(PropertyId::BorderTopRightRadius), maxR),
                        std::min(s.Number(PropertyId::BorderBottomRightRadius), maxR),
                        std::min(s.Number(PropertyId::BorderBottomLeftRadius), maxR)};
    const bool rounded = r[0] > 0 || r[1] > 0 || r[2] > 0 || r[3] > 0;
    const Shape shape = rounded ? Shape::RoundedRect(rect, r[0], r[1], r[2], r[3]) : Shape::Rect(rect);
    const bool uniform = bl == bt && bt == br && br == bb && cl == ct && ct == cr && cr == cb;
    if (uniform) {
        Paint p = Paint::Fill(bg);
        if (anyBorder) {
            p.outline = cl;
            p.outlineWidth = bl;
        }
        canvas.DrawShape(shape, p);
        return;
    }
    // One colour, sides of different widths (a button's thicker bottom lip): the outline in the
    // border colour with the background inset over it keeps the corners round. A background that
    // shows through cannot cover the border colour, so it takes the strips below.
    const bool oneColour = cl == ct && ct == cr && cr == cb;
    if (oneColour && (bg.a >= 1.f || !rounded)) {
        canvas.DrawShape(shape, Paint::Fill(cl));
        const RectF inner{rect.x + bl, rect.y + bt, rect.w - bl - br, rect.h - bt - bb};
        if (bg.a > 0.f && inner.w > 0.f && inner.h > 0.f) {
            // Each inner corner shrinks by the wider of its two borders: radius 12 with a left
            // border of 2 and a top border of 4 leaves 8. A border wider than the radius gives a
            // square corner.
            const float ri[4] = {std::max(0.f, r[0] - std::max(bl, bt)), std::max(0.f, r[1] - std::max(br, bt)),
                                 std::max(0.f, r[2] - std::max(br, bb)), std::max(0.f, r[3] - std::max(bl, bb))};
            canvas.DrawShape(rounded ? Shape::RoundedRect(inner, ri[0], ri[1], ri[2], ri[3]) : Shape::Rect(inner),
                             Paint::Fill(bg));
        }
        return;
    }
    if (bg.a > 0.f) canvas.DrawShape(shape, Paint::Fill(bg));
    // Mixed sides: each border as its own strip.
    if (bt > 0 && ct.a > 0) canvas.FillRect({rect.x, rect.y, rect.w, bt}, ct);
    if (bb > 0 && cb.a > 0) canvas.FillRect({rect.x, rect.Bottom() - bb, rect.w, bb}, cb);
    // The side strips run between the top and bottom ones, so translucent colours are not laid
    // twice at the corners. With height 50, top 2 and bottom 6 they are 42 high.
    if (bl > 0 && cl.a > 0) canvas.FillRect({rect.x, rect.y + bt, bl, rect.h - bt - bb}, cl);
    if (br > 0 && cr.a > 0) canvas.FillRect({rect.Right() - br, rect.y + bt, br, rect.h - bt - bb}, cr);
}

void DrawTextContent(TextElement& t, const ComputedStyle& s, Canvas& canvas) {
    const RectF content = t.ContentRect();
    const TextBlock& block = t.LaidOut();
    float y = content.y;
    // A block of height 20 in a content box of 40 starts 10 down when centred. A block taller than
    // the box gets a negative offset and spills over above and below alike.
    if (s.verticalAlign() == VerticalAlign::Middle) y += (content.h - block.height) / 2.f;
    else if (s.verticalAlign() == VerticalAlign::Bottom) y += content.h - block.height;
    TextStyle style;
    style.size = s.fontSize();
    style.outlineColor = s.ColorOf(PropertyId::TextOutlineColor);
    style.outlineWidth = s.Number(PropertyId::TextOutlineWidth);
    style.baseline = TextBaseline::Top;
    for (const TextLine& line : block.lines) {
        float x = content.x;
        if (s.textAlign() == HorizontalAlign::Center) x += (content.w - line.width) / 2.f;
        else if (s.textAlign() == HorizontalAlign::Right) x += content.w - line.width;
        for (const TextPiece& piece : line.pieces) {
            // A piece can add bold to the element's style but cannot take it away.
            style.bold = s.bold() || piece.bold;
            style.color = piece.hasColor ? piece.color : s.color();
            canvas.DrawText(piece.text, {x + piece.x, y}, style);
        }
        y += block.lineHeight;
    }
}

}  // namespace

void UIRenderer::DrawPanel(Panel& panel, Canvas& canvas) {
    ScopedTransform scale(canvas, Transform2D::Scaling({panel.Scale(), panel.Scale()}));
    DrawElement(panel.Root(), canvas);
}

void UIRenderer::DrawElement(VisualElement& e, Canvas& canvas) {
    const ComputedStyle& s = e._resolved;
    // This return and the next come before anything is pushed on the canvas, and they drop the
    // whole subtree. A NaN width means there is no layout to draw with.
    if (s.display() == Display::None || std::isnan(e._layout.w)) return;
    const float opacity = s.opacity();
    if (opacity <= 0.f) return;
    ScopedTransform transform(canvas, e.LocalTransform());
    const bool faded = opacity < 1.f;
    if (faded) canvas.PushOpacity(opacity);
    const RectF rect{0.f, 0.f, e._layout.w, e._layout.h};
    // Unlike display none, a hidden element still goes on to its children, which are judged by
    // their own visibility.
    if (s.visibility() == Visibility::Visible) {
        DrawBox(s, rect, canvas);
        if (!s.backgroundImage.Empty())
            DrawPicture(canvas, s.backgroundImage.sprite, s.backgroundImage.texture.Get(), e.PaddingRect(),
                        s.backgroundTint(), false);
        if (auto* image = dynamic_cast<Image*>(&e))
            DrawPicture(canvas, image->Sprite(), image->Texture(), e.ContentRect(), image->Tint() * s.backgroundTint(),
                        true);
        if (e.DrawsText()) DrawTextContent(static_cast<TextElement&>(e), s, canvas);
        if (e._painting) e._painting->Replay(canvas);
    }
    const bool clip = s.overflow() == Overflow::Hidden;
    // Pushed after the element's own content, so only the children are clipped. The clip is in
    // canvas pixels, hence the current transform; for a rotated element it is the surrounding box
    // and so larger than the element.
    if (clip) canvas.PushClip(PixelBounds(canvas.CurrentTransform(), e.PaddingRect()));
    for (auto& child : e._children) DrawElement(*child, canvas);
    if (clip) canvas.PopClip();
    if (faded) canvas.PopOpacity();
}

}  // namespace Engine::UI
