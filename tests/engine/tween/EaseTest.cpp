/*
 * Checks the easing curves as pure functions from progress to eased value. General rules, such as
 * the end points, mirror symmetry and name parsing, are tested by looping over the enum, while
 * single points on the curves are compared with values worked out by hand. The loops rely on the
 * enum values running without gaps from 0 to kEaseCount - 1.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Ease;
using engine::EvaluateEase;

namespace
{

constexpr float kTolerance = 1e-5f;

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne)
{
    for (int i = 0; i < engine::kEaseCount; ++i)
    {
        const auto ease = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(engine::ToString(ease)));
        EXPECT_NEAR(EvaluateEase(ease, 0.0f), 0.0f, kTolerance);
        EXPECT_NEAR(EvaluateEase(ease, 1.0f), 1.0f, kTolerance);
        // Progress outside 0..1 is clamped, so a late step never overshoots the end.
        EXPECT_NEAR(EvaluateEase(ease, 1.5f), 1.0f, kTolerance);
        EXPECT_NEAR(EvaluateEase(ease, -0.5f), 0.0f, kTolerance);
    }
}

TEST(EaseTest, KnownValues)
{
    // One point on one curve. For example, InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, InExpo at 0.5
    // is 2^-5 = 0.03125, and InBounce at 0.5 is 1 - 0.765625 = 0.234375.
    struct Case
    {
        Ease ease;
        float t;
        float expected;
    };
    // Worked out by hand from the curves' closed forms.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        // 1 + 2.70158 * (-0.5)^3 + 1.70158 * (-0.5)^2
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InBack, 0.5f, -0.0876975f},
        // 2^-5 * sin(510 degrees) + 1
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InElastic, 0.5f, -0.015625f},
        // Second bounce: 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.25f, 0.47265625f},
        {Ease::InBounce, 0.5f, 0.234375f},
    };
    for (const Case &c : cases)
    {
        // Names the curve and the point when a row fails, since the rows share one check.
        SCOPED_TRACE(std::string(engine::ToString(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, kTolerance);
    }
}

TEST(EaseTest, FamiliesAreMirrorImages)
{
    // Each family is In, Out, InOut in that order after Linear: Out(t) = 1 - In(1 - t), InOut(0.5) = 0.5.
    for (int first = static_cast<int>(Ease::InSine); first < engine::kEaseCount; first += 3)
    {
        const auto in = static_cast<Ease>(first);
        // The loop condition tests first alone, so the enum has to grow by whole families of
        // three; otherwise these casts run past the last ease.
        const auto out = static_cast<Ease>(first + 1);
        const auto inOut = static_cast<Ease>(first + 2);
        SCOPED_TRACE(std::string(engine::ToString(in)));
        for (float t : {0.1f, 0.3f, 0.7f, 0.9f})
        {
            // For the quadratic family at 0.3: In(0.7) is 0.49, so Out(0.3) must be 0.51.
            EXPECT_NEAR(EvaluateEase(out, t), 1.0f - EvaluateEase(in, 1.0f - t), 1e-4f);
            // InOut mirrors itself around its middle: the quadratic one gives 0.02 at 0.1 and 0.98
            // at 0.9.
            EXPECT_NEAR(EvaluateEase(inOut, t), 1.0f - EvaluateEase(inOut, 1.0f - t), 1e-4f);
        }
        EXPECT_NEAR(EvaluateEase(inOut, 0.5f), 0.5f, kTolerance);
    }
}

TEST(EaseTest, NamesRoundTrip)
{
    for (int i = 0; i < engine::kEaseCount; ++i)
    {
        const auto ease = static_cast<Ease>(i);
        // ParseEase returns an optional, and an empty one never equals an ease, so an unknown name
        // fails here.
        EXPECT_EQ(engine::ParseEase(engine::ToString(ease)), ease);
    }
    EXPECT_EQ(engine::ParseEase("OutQuad"), Ease::OutQuad);
    // Names are case-sensitive.
    EXPECT_FALSE(engine::ParseEase("outquad").has_value());
}

} // namespace
