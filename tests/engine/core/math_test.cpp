/*
 * Checks the maths, curve and random helpers at the edges of their rules, where a small change in
 * a formula shows first. Many cases are plain calls compared with a known answer. Two helpers
 * carry state between calls: SmoothDamp keeps its velocity in a variable of the caller, and Random
 * draws from a shared sequence that Seed restarts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/AnimationCurve.h"
#include "core/Math.h"
#include "core/Random.h"

using namespace Engine;

TEST(Math, ApproximatelyUsesARelativeToleranceWithADenormalFloor) {
    struct Case {
        float a, b;
        bool expected;
    };
    const float denorm = std::numeric_limits<float>::denorm_min();
    // The allowed gap grows with the operands: 0.5 passes near 1e6, while 1e-5 fails near 1.
    // Against zero only the floor is left, between 7 and 9 denormal steps, so even 1e-7 counts as
    // different.
    for (Case c : {Case{1.f, 1.f + 5e-7f, true}, Case{1.f, 1.00001f, false}, Case{1e6f, 1e6f + 0.5f, true},
                   Case{0.f, 7 * denorm, true}, Case{0.f, 9 * denorm, false}, Case{0.f, 1e-7f, false}}) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(Math, RoundToIntRoundsHalvesToEven) {
    struct Case {
        float v;
        int expected;
    };
    for (Case c : {Case{0.5f, 0}, Case{1.5f, 2}, Case{2.5f, 2}, Case{-0.5f, 0}, Case{-1.5f, -2}, Case{2.6f, 3}})
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.expected) << c.v;
}

TEST(Math, SmoothDampConvergesWithoutOvershootAndRespectsMaxSpeed) {
    float v = 0.f, x = 0.f;
    float peak = 0.f;
    for (int i = 0; i < 600; ++i) {
        // Velocity goes in and comes back through v, so one variable must serve every step of a
        // motion. The 600 steps cover ten seconds, and peak catches a passing overshoot that the
        // final value would hide.
        x = Mathf::SmoothDamp(x, 10.f, v, 0.3f, Mathf::Infinity, 1.f / 60.f);
        peak = std::max(peak, x);
    }
    EXPECT_NEAR(x, 10.f, 1e-3);
    EXPECT_LE(peak, 10.f);
    float limitedV = 0.f, limited = 0.f;
    limited = Mathf::SmoothDamp(limited, 100.f, limitedV, 0.1f, 5.f, 1.f / 60.f);
    EXPECT_LE(limitedV, 5.f + 1e-3);
}

TEST(Math, HexColoursRoundTrip) {
    Color c = Color::FromHex("#FFC83D");
    EXPECT_EQ(c.ToHex(), "FFC83D");
    EXPECT_NEAR(Color::FromHex("3FA9F599").a, 0x99 / 255.f, 1e-6);
    EXPECT_THROW(Color::FromHex("#12345"), std::invalid_argument);
    EXPECT_THROW(Color::FromHex("#GG0000"), std::invalid_argument);
}

TEST(Math, DeltaAngleIsTheShortestSignedTurn) {
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.f, 10.f), 20.f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.f, 350.f), -20.f);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.f, 180.f), 180.f);
}

TEST(Curves, HermiteSegmentsHitKeysAndHoldOutside) {
    AnimationCurve linear = AnimationCurve::Linear(0, 0, 1, 2);
    EXPECT_NEAR(linear.Evaluate(0.5f), 1.f, 1e-6);
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
    EXPECT_FLOAT_EQ(ease.Evaluate(-1.f), 0.f);
    EXPECT_FLOAT_EQ(ease.Evaluate(5.f), 1.f);
}

TEST(RandomSource, RangesHonourTheirEndsAndSeedsRepeat) {
    Random::Seed(42);
    bool sawMaxInt = false;
    for (int i = 0; i < 10000; ++i) {
        // The integer range leaves out its upper end; the float range may return it.
        int n = Random::Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);
        float f = Random::Range(-1.f, 1.f);
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 1.f);
        sawMaxInt = sawMaxInt || n == 3;
        ASSERT_LE(Random::InsideUnitCircle().Magnitude(), 1.f + 1e-6f);
    }
    EXPECT_FALSE(sawMaxInt);
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::Seed(7);
    float a = Random::Value();
    Random::Seed(7);
    EXPECT_EQ(Random::Value(), a);
}
