/*
 * Checks how colours with partial alpha combine with what is behind them. Most drawing paths go
 * through ExpectFadesAsOneLayer, which takes a callback that draws at a given alpha and compares a
 * faded frame with one blended by hand from an opaque frame. The remaining tests work out additive
 * blending and gradient keys from exact numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "render/Image.h"
#include "render/ParticleTypes.h"
#include "render/SoftwareCanvas.h"
#include "render/TextCache.h"
#include "RenderFixture.h"

using namespace Engine;
using RenderTest::ExpectColorNear;

namespace {

const Color kBackground = Color::FromHex("#3FA9F5");
const Color kRed = Color::FromHex("#FF4D4D");
const Color kDark = Color::FromHex("#1E2A3A");

// Draws the same thing opaque and faded by alpha over one background: every pixel of the faded frame
// must be the background blended towards the opaque frame's pixel by alpha, the reference blend of a
// layer faded as a whole. A path that fades its parts one by one (an outline showing through a
// faded fill) or fades towards black fails it.
void ExpectFadesAsOneLayer(const char* name, const std::function<void(Canvas&, float alpha)>& draw) {
    for (float alpha : {0.2f, 0.5f, 0.8f}) {
        SCOPED_TRACE(std::string(name) + " at alpha " + std::to_string(alpha));
        // Both frames start from the same background, so a pixel the drawing leaves alone has
        // equal values in both and meets the formula too.
        Image opaque(120, 80, kBackground), faded(120, 80, kBackground);
        {
            SoftwareCanvas c(opaque);
            draw(c, 1.f);
        }
        {
            SoftwareCanvas c(faded);
            draw(c, alpha);
        }
        int touched = 0, wrong = 0;
        float worst = 0.f;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) {
                Color o = opaque.GetPixel(x, y), f = faded.GetPixel(x, y);
                // Without this count a drawing that painted nothing would pass, since an untouched
                // frame agrees with the blend at any alpha.
                if (o != kBackground) ++touched;
                for (int ch = 0; ch < 3; ++ch) {
                    float bg = ch == 0 ? kBackground.r : ch == 1 ? kBackground.g : kBackground.b;
                    float ov = ch == 0 ? o.r : ch == 1 ? o.g : o.b;
                    float fv = ch == 0 ? f.r : ch == 1 ? f.g : f.b;
                    // With a background of 0.2, an opaque value of 1.0 and alpha 0.5, the faded
                    // channel should be 0.2 + 0.8 * 0.5 = 0.6. Antialiased edges obey the same
                    // rule, because the opaque pixel already contains their coverage.
                    float err = std::fabs(fv - (bg + (ov - bg) * alpha));
                    worst = std::max(worst, err);
                    if (err > 4.f / 255.f) ++wrong;
                }
            }
        EXPECT_GT(touched, 50);
        EXPECT_EQ(wrong, 0) << "worst channel error " << worst * 255.f << "/255";
    }
}

}  // namespace

TEST(Alpha, EveryDrawingPathBlendsTowardsWhatIsBehind) {
    ASSERT_TRUE(TextCache().HasFont(true)) << "DejaVu Sans Bold is needed (fonts-dejavu-core)";
    auto text = [](float alpha, bool outlined) {
        TextStyle s;
        s.size = 40.f;
        s.bold = true;
        // Only the fill colour carries the alpha. The outline colour stays opaque, so the outlined
        // cases expect the fill's alpha to fade the outline as well.
        s.color = kRed.WithAlpha(alpha);
        if (outlined) {
            s.outlineColor = kDark;
            s.outlineWidth = 3.f;
        }
        s.align = TextAlign::Center;
        s.baseline = TextBaseline::Middle;
        return s;
    };
    ExpectFadesAsOneLayer("text fill", [&](Canvas& c, float a) { c.DrawText("-1 8", {60, 40}, text(a, false)); });
    ExpectFadesAsOneLayer("outlined text by its colour",
                          [&](Canvas& c, float a) { c.DrawText("-1 8", {60, 40}, text(a, true)); });
    ExpectFadesAsOneLayer("outlined text by opacity", [&](Canvas& c, float a) {
        // Here the text colours are opaque and the canvas opacity does the fading; the result has
        // to match the same reference as fading by colour.
        ScopedOpacity o(c, a);
        c.DrawText("-1 8", {60, 40}, text(1.f, true));
    });
    ExpectFadesAsOneLayer("turned outlined text", [&](Canvas& c, float a) {
        // The text is drawn at the origin and the transform carries it to the middle of the image,
        // turned by 20 degrees.
        ScopedTransform t(c, Transform2D::TRS({60, 40}, 20.f, {1, 1}));
        c.DrawText("-1 8", {0, 0}, text(a, true));
    });
    ExpectFadesAsOneLayer("outlined shape", [&](Canvas& c, float a) {
        ScopedOpacity o(c, a);
        c.DrawShape(Shape::RoundedRect({20, 10, 80, 60}, 12), Paint::Outlined(kRed, kDark, 5.f));
    });
    ExpectFadesAsOneLayer("gradient shape", [&](Canvas& c, float a) {
        Paint p = Paint::Fill(kRed.WithAlpha(a));
        p.gradient = GradientKind::Vertical;
        // Both ends of the gradient need the alpha, or one end would fade by a different amount
        // from the other.
        p.fillEnd = kDark.WithAlpha(a);
        c.DrawShape(Shape::Circle({60, 40}, 30), p);
    });
    ExpectFadesAsOneLayer("soft shadow", [&](Canvas& c, float a) { c.DrawSoftShadow({60, 40}, {40, 20}, kDark.WithAlpha(a), 12.f); });
    ExpectFadesAsOneLayer("turned polygon", [&](Canvas& c, float a) {
        ScopedTransform t(c, Transform2D::TRS({60, 40}, 33.f, {1, 1}));
        std::vector<Vector2> star;
        for (int i = 0; i < 10; ++i) {
            // Ten points, 36 degrees apart and alternating between radius 30 and 12, give a
            // five-pointed, concave star.
            float r = (i & 1) ? 12.f : 30.f, ang = i * Mathf::PI / 5.f;
            star.push_back({r * std::cos(ang), r * std::sin(ang)});
        }
        c.DrawShape(Shape::Polygon(star), Paint::Fill(kRed.WithAlpha(a)));
    });
    ExpectFadesAsOneLayer("image", [&](Canvas& c, float a) {
        Image img(8, 8, kRed);
        ImageDrawOptions o;
        // A white tint leaves the image's colour as it is, so only the alpha has an effect.
        o.tint = Color::White().WithAlpha(a);
        c.DrawImage(img, {20, 10, 80, 60}, o);
    });
}

TEST(Alpha, AdditiveShapesAddTheirColourTimesTheirAlpha) {
    Image img(40, 40, Color(0.2f, 0.2f, 0.2f, 1.f));
    SoftwareCanvas c(img);
    Paint p = Paint::Fill(Color(0.6f, 0.4f, 1.f, 0.5f));
    p.blend = BlendMode::Additive;
    c.DrawShape(Shape::Rect({0, 0, 40, 40}), p);
    // Each channel is 0.2 plus colour times alpha: 0.2 + 0.6 * 0.5 = 0.5, 0.2 + 0.4 * 0.5 = 0.4
    // and 0.2 + 1 * 0.5 = 0.7.
    ExpectColorNear(img.GetPixel(20, 20), Color(0.5f, 0.4f, 0.7f, 1.f));
}

// A particle fading to a transparent key fades out in its own colour instead of turning dark.
TEST(Alpha, ParticleColoursFadeTowardsTransparentKeysWithoutDarkening) {
    ColorGradient toClear = ColorGradient::Between(kRed, Color::Clear());
    for (float t : {0.25f, 0.5f, 0.9f}) {
        SCOPED_TRACE(t);
        Color c = toClear.Evaluate(t);
        EXPECT_NEAR(c.a, 1.f - t, 1e-4f);
        // The alpha was checked above, so it is set to 1 here to compare the colour alone: halfway
        // to clear it must still be full red, not half of it.
        ExpectColorNear(c.WithAlpha(1.f), kRed, 1e-3f);
    }
    // Between two visible keys the premultiplied colour moves linearly.
    Color mid = ColorGradient::Between(Color(1, 0, 0, 1), Color(0, 0, 1, 0.5f)).Evaluate(0.5f);
    // Alpha is (1 + 0.5) / 2 = 0.75. Red times alpha is (1 + 0) / 2 = 0.5 and blue times alpha is
    // (0 + 0.5) / 2 = 0.25, so the returned red itself is about 0.667.
    EXPECT_NEAR(mid.a, 0.75f, 1e-4f);
    EXPECT_NEAR(mid.r * mid.a, 0.5f, 1e-4f);
    EXPECT_NEAR(mid.b * mid.a, 0.25f, 1e-4f);
}
