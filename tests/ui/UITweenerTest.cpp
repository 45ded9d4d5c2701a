/*
 * Plays the tween components on a running engine and checks where the node stands after given
 * delays, how often onFinished fires and what each style does at its end. A test sets the fields
 * first, then starts play, then moves time on with Step for frames or Advance for seconds. Checks
 * made in mid-motion allow a margin, whereas most checks on a finished play ask for the exact end
 * value.
 */
#include "ui/UITweener.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "ui/TweenPosition.h"
#include "ui/TweenRotation.h"
#include "ui/TweenScale.h"
#include "ui/TweenTransform.h"
#include "ui/UiFixture.h"

#include <gtest/gtest.h>

using engine::Vec3;

namespace
{

class UITweenerTest : public ui_test::UiFixture
{
  protected:
    engine::Node &Target()
    {
        return engine::Node::CreateUi("Target", canvas.Get());
    }
    /// Steps until `seconds` of game time have passed since the play request's start frame.
    void After(double seconds)
    {
        Advance(seconds);
    }
};

TEST_F(UITweenerTest, OnceScalesUpCallsOnFinishedOnceAndPlaysBackwards)
{
    auto &tween = Target().AddComponent<TweenScale>();
    tween.from = {0, 0, 0};
    tween.to = {1, 1, 1};
    tween.duration = 0.5f;
    int finished = 0;
    tween.onFinished = [&] { ++finished; };
    tween.Play(true);
    Step(1);
    EXPECT_NEAR(tween.GetNode().GetLocalScale().x, 0.0f, 0.05f);
    // Half of the 0.5 s duration. The ease is left at its default here, so the bounds just ask for
    // a value well on its way.
    Advance(0.25);
    EXPECT_GT(tween.GetNode().GetLocalScale().x, 0.3f);
    EXPECT_LT(tween.GetNode().GetLocalScale().x, 1.0f);
    // Brings the total to 0.55 s plus one frame, past the end of the play.
    Advance(0.3);
    EXPECT_EQ(tween.GetNode().GetLocalScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(finished, 1);
    Advance(1.0);
    EXPECT_EQ(finished, 1);

    tween.Play(false);
    Step(1);
    EXPECT_NEAR(tween.GetNode().GetLocalScale().x, 1.0f, 0.05f);
    Advance(0.6);
    EXPECT_EQ(tween.GetNode().GetLocalScale(), (Vec3{0, 0, 0}));
    // The count runs on from 1, so the backward play calls onFinished once as well.
    EXPECT_EQ(finished, 2);
}

TEST_F(UITweenerTest, StartingATweenerSendsEveryRunningTweenToItsEnd)
{
    engine::Node &other = Target();
    bool otherDone = false;
    // Ten seconds long and two frames old when the other tween starts, so it can't be done by
    // elapsed time. The checks follow PlayForward without a step, which means the completion
    // happens inside that call.
    engine::Tween::LocalMove(other, {500, 0, 0}, 10.0f).OnComplete([&] { otherDone = true; });
    Step(2);
    auto &tween = Target().AddComponent<TweenPosition>();
    tween.to = {0, 100, 0};
    tween.PlayForward();
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(other.GetLocalPosition(), (Vec3{500, 0, 0}));
}

TEST_F(UITweenerTest, LoopPlayedBackwardsRestartsFromToEveryCycle)
{
    auto &tween = Target().AddComponent<TweenPosition>();
    tween.style = TweenStyle::Loop;
    tween.ease = engine::Ease::Linear;
    tween.from = {0, 0, 0};
    tween.to = {100, 0, 0};
    tween.duration = 0.5f;
    int finished = 0;
    tween.onFinished = [&] { ++finished; };
    tween.PlayReverse();
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        // The three waits add up to the 0.5 s duration, so each cycle is checked at the same
        // phase. Going down from 100 at 200 units a second, x is 80 after 0.1 s and 20 after 0.4
        // s, which leaves 0.1 s of slack to either bound.
        Advance(0.1);
        EXPECT_GT(tween.GetNode().GetLocalPosition().x, 60.0f) << cycle; // just left `to`
        Advance(0.3);
        EXPECT_LT(tween.GetNode().GetLocalPosition().x, 40.0f) << cycle; // near `from`
        Advance(0.1);
    }
    EXPECT_EQ(finished, 0);
}

TEST_F(UITweenerTest, RepeatedlyGoesThereAndBackOnceWithoutFinishing)
{
    auto &tween = Target().AddComponent<TweenPosition>();
    tween.style = TweenStyle::Repeatedly;
    tween.ease = engine::Ease::Linear;
    tween.to = {0, 200, 0};
    tween.duration = 0.5f;
    int finished = 0;
    tween.onFinished = [&] { ++finished; };
    tween.PlayForward();
    // Just after the turn: at 400 units a second, 0.02 s of the way back takes y to about 192,
    // within the margin of 12.
    Advance(0.52);
    EXPECT_NEAR(tween.GetNode().GetLocalPosition().y, 200.0f, 12.0f);
    // 1.07 s in all, past the 0.5 s there and 0.5 s back.
    Advance(0.55);
    EXPECT_EQ(tween.GetNode().GetLocalPosition(), (Vec3{0, 0, 0}));
    Advance(1.0);
    EXPECT_EQ(tween.GetNode().GetLocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(finished, 0);
}

TEST_F(UITweenerTest, PingPongStartsWhereTheNodeIsAndSwingsForever)
{
    engine::Node &node = Target();
    node.SetLocalPosition({50, 0, 0});
    auto &tween = node.AddComponent<TweenPosition>();
    tween.style = TweenStyle::PingPong;
    tween.ease = engine::Ease::Linear;
    tween.from = {0, 0, 0};
    tween.to = {100, 0, 0};
    tween.duration = 0.5f;
    tween.PlayForward();
    Step(2);
    EXPECT_GE(node.GetLocalPosition().x, 50.0f); // no jump to `from`
    // The first leg takes the full 0.5 s for the 50 units to `to`, and later legs take as long for
    // 100 units, so waits of 0.5 s land near the ends. The margin takes up the two frames stepped
    // before.
    Advance(0.5);
    EXPECT_NEAR(node.GetLocalPosition().x, 100.0f, 10.0f);
    Advance(0.5);
    EXPECT_NEAR(node.GetLocalPosition().x, 0.0f, 10.0f);
    Advance(0.5);
    EXPECT_NEAR(node.GetLocalPosition().x, 100.0f, 10.0f);
}

TEST_F(UITweenerTest, OnceRotationTurnsAFullCircle)
{
    auto &tween = Target().AddComponent<TweenRotation>();
    tween.ease = engine::Ease::Linear;
    tween.to = {0, 0, 360};
    tween.duration = 1.0f;
    tween.PlayForward();
    Advance(0.5);
    // Start and end angle look the same, so this half-way check is what proves that the node
    // turned at all.
    EXPECT_NEAR(tween.GetNode().GetLocalEulerAngles().z, 180.0f, 10.0f);
    Advance(0.6);
    EXPECT_NEAR(engine::NormalizeDegrees(tween.GetNode().GetLocalEulerAngles().z), 0.0f, 0.01f);
}

TEST_F(UITweenerTest, TweenTransformFollowsItsReferencesAndNeedsBoth)
{
    engine::Node &a = Target();
    engine::Node &b = Target();
    b.SetLocalPosition({300, 0, 0});
    b.SetLocalScale({2, 2, 2});
    b.SetLocalEulerAngles({0, 0, 90});
    engine::Node &node = Target();
    auto &tween = node.AddComponent<TweenTransform>();
    tween.duration = 0.4f;
    tween.from = &a;
    int finished = 0;
    tween.onFinished = [&] { ++finished; };

    // `to` is still null, so the play is refused with a log line, and waiting longer than the 0.4
    // s duration leaves the node where it was.
    tween.PlayForward();
    EXPECT_TRUE(Logged("物体Target上，TweenTransform脚本上，From或To没有赋值"));
    Advance(0.5);
    EXPECT_EQ(node.GetLocalPosition(), (Vec3{0, 0, 0}));

    tween.to = &b;
    tween.PlayForward();
    Advance(0.5);
    EXPECT_EQ(node.GetLocalPosition(), (Vec3{300, 0, 0}));
    EXPECT_EQ(node.GetLocalScale(), (Vec3{2, 2, 2}));
    EXPECT_NEAR(node.GetLocalEulerAngles().z, 90.0f, 0.01f);
    // Counts both attempts: the refused play didn't call onFinished.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(tween.finishedFlag, 0);
}

TEST_F(UITweenerTest, ATemplateTweenerWithIsStartRunPlaysByItself)
{
    auto &tween = Target().AddComponent<TweenPosition>();
    // Set after AddComponent but before the first frame, which is early enough for the component
    // to start without a play call.
    tween.IsStartRun = true;
    tween.to = {0, 80, 0};
    tween.duration = 0.2f;
    Advance(0.4);
    EXPECT_EQ(tween.GetNode().GetLocalPosition(), (Vec3{0, 80, 0}));
}

} // namespace
