/*
 * Draws the perk cards and their icons from vector shapes and registers each as a named painter in
 * the shared sprite library. Every painter works in fractions of the rectangle it receives, so a
 * picture scales with its slot, although outline widths are fixed numbers. Later shapes cover
 * earlier ones, which makes the order of the draw calls part of each picture.
 */
#include "Scripts/GamePlay/UI/PerkSprites.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "render/Canvas.h"
#include "ui/SpriteLibrary.h"

namespace Gameplay::UI {

namespace {

using Engine::Canvas;
using Engine::Color;
using Engine::Paint;
using Engine::RectF;
using Engine::Shape;
using Engine::Vector2;

const Color kOutline = Color::FromHex("#1E2A3A");

// Maps fractions of the rectangle to a point: for x 10, y 20, w 100, h 200, the pair (0.5, 0.25)
// gives (60, 70).
Vector2 At(RectF r, float u, float v) { return {r.x + r.w * u, r.y + r.h * v}; }
// The shorter side, so that icons measured in it keep their proportions in a rectangle that isn't
// square: 100 by 200 gives 100.
float Unit(RectF r) { return std::min(r.w, r.h); }

void Card(Canvas& c, RectF r, Color band) {
    const float radius = Unit(r) * 0.12f;
    c.DrawShape(Shape::RoundedRect(r, radius), Paint::Outlined(Color::FromHex("#FFFFFF"), kOutline, 6.f));
    // The coloured band covers the upper 42 percent of the white card, 84 of a height of 200. It
    // reuses the card's corner radius on one pair of corners and zero on the other, to follow the
    // card's edge and end straight.
    RectF top{r.x, r.y, r.w, r.h * 0.42f};
    c.DrawShape(Shape::RoundedRect(top, radius, radius, 0.f, 0.f), Paint::Outlined(band, kOutline, 6.f));
}

void Heart(Canvas& c, RectF r) {
    const float u = Unit(r);
    const Color red = Color::FromHex("#FF4D4D");
    const Vector2 m = At(r, 0.5f, 0.5f);
    std::vector<Vector2> tip{{m.x - u * 0.42f, m.y - u * 0.05f}, {m.x + u * 0.42f, m.y - u * 0.05f}, {m.x, m.y + u * 0.4f}};
    c.DrawShape(Shape::Polygon(tip), Paint::Outlined(red, kOutline, 5.f));
    c.DrawShape(Shape::Circle({m.x - u * 0.2f, m.y - u * 0.12f}, u * 0.23f), Paint::Outlined(red, kOutline, 5.f));
    c.DrawShape(Shape::Circle({m.x + u * 0.2f, m.y - u * 0.12f}, u * 0.23f), Paint::Outlined(red, kOutline, 5.f));
    // A second pass without outlines hides the strokes where the triangle and circles overlap, so
    // that they read as one heart. The circles are refilled slightly smaller, radius 20 against 23
    // at a unit of 100, which keeps their outer rim visible.
    c.FillPolygon(tip, red);
    c.FillCircle({m.x - u * 0.2f, m.y - u * 0.12f}, u * 0.2f, red);
    c.FillCircle({m.x + u * 0.2f, m.y - u * 0.12f}, u * 0.2f, red);
}

void ShieldIcon(Canvas& c, RectF r) {
    const float u = Unit(r);
    const Vector2 m = At(r, 0.5f, 0.5f);
    std::vector<Vector2> p{{m.x - u * 0.38f, m.y - u * 0.4f}, {m.x + u * 0.38f, m.y - u * 0.4f},
                           {m.x + u * 0.34f, m.y + u * 0.05f}, {m.x, m.y + u * 0.44f},
                           {m.x - u * 0.34f, m.y + u * 0.05f}};
    c.DrawShape(Shape::Polygon(p), Paint::Outlined(Color::FromHex("#4DA6FF"), kOutline, 6.f));
    c.DrawLine({m.x, m.y - u * 0.3f}, {m.x, m.y + u * 0.3f}, u * 0.08f, Color::FromHex("#CDEBFF"));
}

void Clock(Canvas& c, RectF r) {
    const float u = Unit(r);
    const Vector2 m = At(r, 0.5f, 0.5f);
    c.DrawShape(Shape::Circle(m, u * 0.4f), Paint::Outlined(Color::FromHex("#FFFFFF"), kOutline, 7.f));
    c.DrawLine(m, {m.x, m.y - u * 0.28f}, u * 0.07f, kOutline);
    c.DrawLine(m, {m.x + u * 0.2f, m.y + u * 0.05f}, u * 0.07f, kOutline);
    // Drawn last to cover the point where both hands start.
    c.FillCircle(m, u * 0.06f, Color::FromHex("#FF4D4D"));
}

void ClawIcon(Canvas& c, RectF r) {
    const float u = Unit(r);
    // The hub sits above the middle, at 42 percent of the height, to leave room for the claws
    // below it.
    const Vector2 m = At(r, 0.5f, 0.42f);
    const Color steel = Color::FromHex("#9AA5B1");
    c.DrawLine({m.x, r.y + u * 0.05f}, m, u * 0.1f, kOutline);
    // The two claws mirror each other: centres at equal distances left and right of the hub, with
    // sweeps of -110 and 110 degrees from opposite sides.
    c.DrawShape(Shape::Arc({m.x - u * 0.12f, m.y + u * 0.2f}, u * 0.25f, u * 0.1f, 180.f, -110.f), Paint::Fill(steel));
    c.DrawShape(Shape::Arc({m.x + u * 0.12f, m.y + u * 0.2f}, u * 0.25f, u * 0.1f, 0.f, 110.f), Paint::Fill(steel));
    c.DrawShape(Shape::Circle(m, u * 0.12f), Paint::Outlined(Color::FromHex("#FFC83D"), kOutline, 5.f));
}

void TentacleIcon(Canvas& c, RectF r) {
    const float u = Unit(r);
    const Color pink = Color::FromHex("#FF8FC7");
    for (int i = 0; i < 5; ++i) {
        const float t = static_cast<float>(i) / 4.f;
        // Five shrinking circles follow part of a sine wave downwards. At t = 0 the centre is at
        // (0.3, 0.15) of the rectangle, at t = 0.5 near (0.7, 0.5) and at t = 1 near (0.36, 0.85),
        // while the radius falls from 0.16 to 0.08 of the unit.
        const Vector2 p{r.x + r.w * (0.3f + 0.4f * std::sin(t * 3.f)), r.y + r.h * (0.15f + 0.7f * t)};
        c.DrawShape(Shape::Circle(p, u * (0.16f - 0.02f * static_cast<float>(i))), Paint::Outlined(pink, kOutline, 5.f));
    }
}

void BoxIcon(Canvas& c, RectF r) {
    const float u = Unit(r);
    const Vector2 m = At(r, 0.5f, 0.5f);
    RectF box{m.x - u * 0.38f, m.y - u * 0.3f, u * 0.76f, u * 0.66f};
    c.DrawShape(Shape::RoundedRect(box, u * 0.08f), Paint::Outlined(Color::FromHex("#FFB020"), kOutline, 6.f));
    c.DrawLine({m.x - u * 0.38f, m.y - u * 0.05f}, {m.x + u * 0.38f, m.y - u * 0.05f}, u * 0.06f, kOutline);
    // The clasp comes after the dark band because it has to interrupt it: it spans 0.12 above to
    // 0.04 below the centre, and the band lies at 0.05 above.
    c.DrawShape(Shape::RoundedRect({m.x - u * 0.1f, m.y - u * 0.12f, u * 0.2f, u * 0.16f}, u * 0.04f),
                Paint::Outlined(Color::FromHex("#FFE9A8"), kOutline, 4.f));
}

}  // namespace

void RegisterPerkSprites() {
    auto& library = Engine::UI::SpriteLibrary::Shared();
    // One name stands for the whole set, since all of them are registered together below.
    if (library.Has("perk-heart")) return;
    const std::vector<std::pair<std::string, const char*>> cards{
        {"perk-card-blue", "#4DA6FF"},   {"perk-card-green", "#58C44A"},  {"perk-card-orange", "#FF8C3D"},
        {"perk-card-pink", "#FF6FB5"},   {"perk-card-purple", "#9B6BFF"}, {"perk-card-teal", "#2EC4B6"},
        {"perk-card-yellow", "#FFC83D"},
    };
    for (const auto& [name, hex] : cards) {
        const Color band = Color::FromHex(hex);
        // The band colour is captured by value because the painter runs long after this loop. The
        // unnamed Color argument is ignored, here and in the icons, so these pictures keep their
        // own colours.
        library.Register(name, [band](Canvas& c, RectF r, Color) { Card(c, r, band); });
    }
    library.Register("perk-heart", [](Canvas& c, RectF r, Color) { Heart(c, r); });
    library.Register("perk-shield", [](Canvas& c, RectF r, Color) { ShieldIcon(c, r); });
    library.Register("perk-clock", [](Canvas& c, RectF r, Color) { Clock(c, r); });
    library.Register("perk-claw", [](Canvas& c, RectF r, Color) { ClawIcon(c, r); });
    library.Register("perk-tentacle", [](Canvas& c, RectF r, Color) { TentacleIcon(c, r); });
    library.Register("perk-box", [](Canvas& c, RectF r, Color) { BoxIcon(c, r); });
}

}  // namespace Gameplay::UI
