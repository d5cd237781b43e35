/*
 * Checks the easing curves against hand-worked values, then sweeps the whole enum for exact end
 * points, clamped time, continuity near the ends and name lookup. Both sweeps cast integers from 0
 * up to Ease::InOutBounce, so they rely on the enumerators being contiguous and on that one being
 * the last; a curve added after it would be skipped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tween/Ease.h"

using namespace Engine;

namespace {
struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

// Reference values worked out by hand from the curves' closed forms.
const EaseCase kCases[] = {
    {Ease::Linear, 0.3f, 0.3f},
    {Ease::InSine, 0.5f, 1.f - std::cos(3.14159265f / 4.f)},
    {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4.f)},
    {Ease::InOutSine, 0.25f, (1.f - std::cos(3.14159265f / 4.f)) / 2.f},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InQuart, 0.5f, 0.0625f},
    {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::InOutQuart, 0.75f, 0.96875f},
    {Ease::InQuint, 0.5f, 0.03125f},
    {Ease::OutQuint, 0.5f, 0.96875f},
    {Ease::InOutQuint, 0.25f, 0.015625f},
    {Ease::InExpo, 0.5f, 0.03125f},
    {Ease::OutExpo, 0.5f, 0.96875f},
    {Ease::InOutExpo, 0.25f, 0.015625f},
    {Ease::InCirc, 0.5f, 1.f - std::sqrt(0.75f)},
    {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
    {Ease::InOutCirc, 0.25f, (1.f - std::sqrt(0.75f)) / 2.f},
    {Ease::InBack, 0.5f, -0.0876975f},
    {Ease::OutBack, 0.5f, 1.0876975f},
    {Ease::InOutBack, 0.5f, 0.5f},
    {Ease::InElastic, 0.5f, -0.015625f},
    {Ease::OutElastic, 0.5f, 1.015625f},
    {Ease::InOutElastic, 0.5f, 0.5f},
    {Ease::InBounce, 0.5f, 0.234375f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::OutBounce, 0.9f, 0.988125f},
    {Ease::InOutBounce, 0.25f, 0.1171875f},
};
}  // namespace

TEST(Ease, TableOfValues) {
    for (const auto& c : kCases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4f) << EaseName(c.ease) << " at " << c.t;
}

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsTime) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        // The ends are compared exactly, because a tween lands on its target value only if its
        // curve returns 1 itself and not a number one rounding step away.
        EXPECT_EQ(Evaluate(e, 0.f), 0.f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1.f), 1.f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.f) << EaseName(e);
        // Just inside the ends the curves are continuous.
        EXPECT_NEAR(Evaluate(e, 1e-4f), 0.f, 0.02f) << EaseName(e);
        // The tolerance has to cover the circular curves, which are vertical at one end: InCirc at
        // 1 - 1e-4 gives 1 - sqrt(1 - 0.9999^2), about 0.986, already 0.014 short of 1.
        EXPECT_NEAR(Evaluate(e, 1.f - 1e-4f), 1.f, 0.02f) << EaseName(e);
    }
}

TEST(Ease, NamesRoundTripAndBadNamesThrow) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    // Lookup ignores letter case, so an all lower case name still finds its curve.
    EXPECT_EQ(EaseFromName("outquad"), Ease::OutQuad);
    EXPECT_THROW(EaseFromName("OutWobble"), std::invalid_argument);
    EXPECT_EQ(DefaultEase, Ease::OutQuad);
}
