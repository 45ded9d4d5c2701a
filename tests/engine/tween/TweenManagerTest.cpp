/*
 * Drives tweens and sequences through whole engine frames and compares the animated values with
 * hand-computed ones. A tween is built by a static function of Tween, refined by chained setters
 * and then stepped by the engine's TweenManager as Advance or Step moves time on. The returned
 * handle can pause, kill or query it, while ids and target nodes reach whole groups. Most checks
 * use a linear ease, so that elapsed time gives the expected value directly.
 */
#include "engine/tween/TweenManager.h"

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using engine::Ease;
using engine::LoopType;
using engine::Node;
using engine::Tween;
using engine::Vec2;
using engine::Vec3;

namespace
{

constexpr float kTolerance = 1e-3f;

class TweenManagerTest : public testing_support::EngineTest
{
  protected:
    engine::TweenManager &Manager()
    {
        return Eng().GetService<engine::TweenManager>();
    }
    /// A linear tween of a plain value from 0 to 10 over `duration`.
    Tween Value(float &out, float duration = 1.0f)
    {
        // The setter keeps a reference to out, so the variable must outlive the tween. With a
        // linear ease the value is 10 * elapsed / duration, for instance 5 after half a second of
        // one.
        return Tween::To([&out](float v) { out = v; }, 0.0f, 10.0f, duration).SetEase(Ease::Linear);
    }
};

TEST_F(TweenManagerTest, EveryPropertyMovesFromItsCurrentValueToTheEnd)
{
    struct Case
    {
        const char *name;
        // Starts the tween under test on a fresh node; the loop adds the linear ease.
        std::function<Tween(Node &)> start;
        // Reads the property back as a Vec3; two-dimensional ones get z = 0, so one set of checks
        // serves all rows.
        std::function<Vec3(const Node &)> read;
        Vec3 half;
        Vec3 end;
    };
    const std::vector<Case> cases = {
        {"LocalMove",
         [](Node &n) {
             return Tween::LocalMove(n, {10, 20, 0}, 1.0f);
         },
         [](const Node &n) { return n.GetLocalPosition(); },
         {5, 10, 0},
         {10, 20, 0}},
        {"Move",
         [](Node &n) {
             // The target is in world space: under the parent at x = 100 the node starts at 100,
             // so halfway is 105.
             return Tween::Move(n, {110, 0, 0}, 1.0f);
         },
         [](const Node &n) { return n.GetPosition(); },
         {105, 0, 0},
         {110, 0, 0}},
        {"LocalRotate",
         [](Node &n) {
             // A full turn must really be made: halfway is 180 degrees, although 0 and 360 look
             // alike.
             return Tween::LocalRotate(n, {0, 0, 360}, 1.0f);
         },
         [](const Node &n) { return n.GetLocalEulerAngles(); },
         {0, 0, 180},
         {0, 0, 360}},
        {"RotateZ",
         [](Node &n) { return Tween::RotateZ(n, 90, 1.0f); },
         [](const Node &n) { return n.GetLocalEulerAngles(); },
         {0, 0, 45},
         {0, 0, 90}},
        {"Scale",
         [](Node &n) { return Tween::Scale(n, 3.0f, 1.0f); },
         [](const Node &n) { return n.GetLocalScale(); },
         {2, 2, 2},
         {3, 3, 3}},
        {"SizeDelta",
         [](Node &n) {
             return Tween::SizeDelta(n, {200, 100}, 1.0f);
         },
         [](const Node &n) { return Vec3(n.GetSizeDelta()); },
         {150, 50, 0},
         {200, 100, 0}},
        {"AnchorPos",
         [](Node &n) {
             return Tween::AnchorPos(n, {-40, 40}, 1.0f);
         },
         [](const Node &n) { return Vec3(n.GetAnchoredPosition()); },
         {-20, 20, 0},
         {-40, 40, 0}},
    };
    Node &parent = Node::Create("Parent");
    // The offset separates world from local coordinates; without it Move and LocalMove would read
    // the same.
    parent.SetLocalPosition({100, 0, 0});
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        Node &node = Node::CreateUi(c.name, &parent);
        // Gives SizeDelta a start other than zero: from {100, 0} to {200, 100} the middle is {150,
        // 50}.
        node.SetSizeDelta({100, 0});
        c.start(node).SetEase(Ease::Linear);
        Advance(0.5);
        const Vec3 half = c.read(node);
        EXPECT_NEAR(half.x, c.half.x, kTolerance);
        EXPECT_NEAR(half.y, c.half.y, kTolerance);
        EXPECT_NEAR(half.z, c.half.z, kTolerance);
        Advance(0.5);
        const Vec3 end = c.read(node);
        EXPECT_NEAR(end.x, c.end.x, kTolerance);
        EXPECT_NEAR(end.y, c.end.y, kTolerance);
        EXPECT_NEAR(end.z, c.end.z, kTolerance);
        // A finished tween must also leave the manager, not merely stop changing the node.
        EXPECT_FALSE(Manager().IsTweening(node));
    }
}

TEST_F(TweenManagerTest, EaseShapesTheWayAndCallbacksComeInOrder)
{
    Node &node = Node::Create("Panel");
    std::vector<std::string> calls;
    int updates = 0;
    // From(0) replaces the node's current scale as the start value.
    const Tween tween = Tween::Scale(node, 1.0f, 0.5f)
                            .From(0.0f)
                            .SetEase(Ease::OutQuad)
                            .OnStart([&] { calls.push_back("start"); })
                            .OnUpdate([&] { ++updates; })
                            .OnComplete([&] { calls.push_back("complete"); });
    Advance(0.25);
    // OutQuad at half time: 1 - (1 - 0.5)^2 = 0.75, where a linear ease would give 0.5.
    EXPECT_NEAR(node.GetLocalScale().x, 0.75f, kTolerance);
    EXPECT_TRUE(tween.IsActive());
    Advance(0.25);
    EXPECT_FLOAT_EQ(node.GetLocalScale().x, 1.0f);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "complete"}));
    // One update per frame, the last one included: half a second is 30 frames.
    EXPECT_EQ(updates, 30);
    Step(10);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(TweenManagerTest, DelayHoldsTheStartAndItsCallback)
{
    Node &node = Node::Create("Tip");
    node.SetLocalPosition({0, 5, 0});
    bool started = false;
    Tween::LocalMove(node, {0, 105, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f).OnStart([&] { started = true; });
    // The start value is read when the delay is over, not when the tween is made.
    node.SetLocalPosition({0, 55, 0});
    // Still inside the delay of 0.25, so the position set by hand must stay untouched.
    Advance(0.2);
    EXPECT_FALSE(started);
    EXPECT_FLOAT_EQ(node.GetLocalPosition().y, 55.0f);
    Advance(0.3);
    EXPECT_TRUE(started);
    // 0.5 s in, the tween has run for 0.25 of its 0.5 s: halfway from 55 to 105 is 80. Starting
    // from the old 5 would give 55.
    EXPECT_NEAR(node.GetLocalPosition().y, 80.0f, 0.5f);
    Advance(0.25);
    EXPECT_FLOAT_EQ(node.GetLocalPosition().y, 105.0f);
}

TEST_F(TweenManagerTest, LoopsRestartOrYoyo)
{
    // -1 lies outside the range 0 to 10, so it cannot be mistaken for a tweened value.
    float restart = -1.0f;
    float yoyo = -1.0f;
    float forever = -1.0f;
    int restartSteps = 0;
    int yoyoSteps = 0;
    int completions = 0;
    Value(restart).SetLoops(3).OnStepComplete([&] { ++restartSteps; }).OnComplete([&] { ++completions; });
    Value(yoyo).SetLoops(2, LoopType::Yoyo).OnStepComplete([&] { ++yoyoSteps; }).OnComplete([&] { ++completions; });
    // A loop count of -1 repeats without end, so this tween never adds to completions.
    const Tween endless = Value(forever).SetLoops(-1, LoopType::Yoyo);

    Advance(1.5);
    EXPECT_NEAR(restart, 5.0f, 0.01f); // second leg, halfway, from the start again
    EXPECT_NEAR(yoyo, 5.0f, 0.01f);    // on the way back
    Advance(0.25);
    // At 1.75 s both are three quarters through their second leg: the restarting one is at 7.5,
    // the returning one at 10 - 7.5.
    EXPECT_NEAR(restart, 7.5f, 0.01f);
    EXPECT_NEAR(yoyo, 2.5f, 0.01f);
    Advance(0.25);
    EXPECT_FLOAT_EQ(yoyo, 0.0f);
    // Two legs, one step callback: the end of the last leg is reported by OnComplete instead. The
    // three legs of the other tween likewise give two.
    EXPECT_EQ(yoyoSteps, 1);
    Advance(1.0);
    EXPECT_FLOAT_EQ(restart, 10.0f);
    EXPECT_EQ(restartSteps, 2);
    EXPECT_EQ(completions, 2);

    Advance(7.5); // 10.5 s in: the endless one is halfway out on its eleventh leg
    EXPECT_TRUE(endless.IsActive());
    // Ten legs are finished. Odd legs run out and even ones back, so the eleventh climbs from 0
    // again.
    EXPECT_EQ(endless.CompletedLoops(), 10);
    EXPECT_NEAR(forever, 5.0f, 0.01f);
}

TEST_F(TweenManagerTest, KillByIdStopsInPlaceOrCompletes)
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    int completions = 0;
    Value(a).SetId("panel").OnComplete([&] { ++completions; });
    Value(b).SetId("panel").OnComplete([&] { ++completions; });
    Value(c).SetId(7).OnComplete([&] { ++completions; });
    Advance(0.5);
    EXPECT_TRUE(Manager().IsTweening("panel"));

    // Returns how many tweens were stopped; without the second argument they stay where they are
    // and do not call OnComplete.
    EXPECT_EQ(Tween::KillById("panel"), 2);
    EXPECT_EQ(Tween::KillById("missing"), 0);
    EXPECT_FALSE(Manager().IsTweening("panel"));
    // The second argument asks for completion: c jumps from about 5 to its end value, and its
    // callback runs.
    EXPECT_EQ(Tween::KillById(std::int64_t{7}, true), 1);
    EXPECT_FLOAT_EQ(c, 10.0f);
    EXPECT_EQ(completions, 1);

    // The value at the kill is kept to show that a does not move in the following second.
    const float aKilled = a;
    Advance(1.0);
    EXPECT_FLOAT_EQ(a, aKilled);
    EXPECT_NEAR(b, 5.0f, 0.01f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Manager().ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, CompleteAllRunsEachCompletionOnce)
{
    Node &node = Node::Create("Panel");
    float looping = 0.0f;
    std::vector<std::string> completed;
    Tween::Scale(node, 2.0f, 1.0f).OnComplete([&] { completed.push_back("scale"); });
    // Its delay outlasts the three steps below, so it is completed before it has even started.
    Tween::LocalMove(node, {0, 50, 0}, 1.0f).SetDelay(3.0f).OnComplete([&] { completed.push_back("delayed"); });
    // An endless loop can still be completed: it stops at the end value of a leg, 10.
    Value(looping).SetLoops(-1).OnComplete([&] { completed.push_back("loop"); });
    float follow = 0.0f;
    // Like a tweener that plays its next leg when one ends: the new tween must keep running.
    Value(follow, 2.0f)
        .SetLoops(4, LoopType::Yoyo)
        .OnComplete(
            [&]
            {
                completed.push_back("chain");
                // Starts a tween from within CompleteAll. It must survive that pass, which is why
                // the count below is 4 and not 5.
                Value(follow).OnComplete([&] { completed.push_back("next"); });
            });
    Step(3);

    EXPECT_EQ(Tween::CompleteAll(), 4);
    // Completion follows the order in which the tweens were made.
    EXPECT_EQ(completed, (std::vector<std::string>{"scale", "delayed", "loop", "chain"}));
    EXPECT_FLOAT_EQ(node.GetLocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(node.GetLocalPosition().y, 50.0f);
    EXPECT_FLOAT_EQ(looping, 10.0f);
    EXPECT_FLOAT_EQ(follow, 0.0f); // four yoyo legs end where they began
    // What remains is the tween started by the "chain" callback.
    EXPECT_EQ(Manager().ActiveCount(), 1u);

    Advance(0.5);
    EXPECT_NEAR(follow, 5.0f, 0.01f);
    EXPECT_EQ(Tween::CompleteAll(), 1);
    // With nothing left to complete, the call returns 0 and runs no callback again.
    EXPECT_EQ(Tween::CompleteAll(), 0);
    EXPECT_EQ(completed.size(), 5u);
    EXPECT_EQ(completed.back(), "next");
}

TEST_F(TweenManagerTest, GameTimeFollowsTheTimeScaleRealTimeDoesNot)
{
    float game = 0.0f;
    float real = 0.0f;
    Value(game);
    Value(real).SetRealTime();
    engine::Time::SetTimeScale(0.5f);
    Advance(1.0);
    // At half speed one real second is 0.5 s of game time, so the first value is at 5 while the
    // real-time one has finished.
    EXPECT_NEAR(game, 5.0f, 0.01f);
    EXPECT_FLOAT_EQ(real, 10.0f);
    engine::Time::SetTimeScale(0.0f);
    Advance(1.0);
    // A time scale of 0 freezes tweens that follow game time.
    EXPECT_NEAR(game, 5.0f, 0.01f);
}

TEST_F(TweenManagerTest, DestroyedTargetStopsSilently)
{
    Node &node = Node::Create("Sphere");
    // The reference node dangles once the node is destroyed; this Ref turns empty instead and can
    // still be asked.
    engine::Ref<Node> ref(node);
    int calls = 0;
    const Tween move =
        Tween::LocalMove(node, {100, 0, 0}, 1.0f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
    float alpha = 0.0f;
    // SetTarget ties a tween of a plain value to the node, so it must end with the node as well.
    const Tween fade = Value(alpha).SetTarget(node).OnComplete([&] { ++calls; });
    Step(2);
    const int before = calls;
    engine::Destroy(node);
    Step(1); // the node is gone at the end of this frame
    ASSERT_FALSE(ref);
    const int atDestruction = calls;
    // Destruction waits for the end of the frame, so the move may still get one last update.
    EXPECT_LE(atDestruction, before + 1);
    // Two seconds exceed both durations, so a tween that had survived would have completed and
    // raised the count.
    Advance(2.0);
    EXPECT_EQ(calls, atDestruction);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(Tween::CompleteAll(), 0);
    EXPECT_EQ(calls, atDestruction);
}

TEST_F(TweenManagerTest, KillTargetLeavesOtherNodesAlone)
{
    Node &a = Node::Create("A");
    Node &b = Node::Create("B");
    Tween::Scale(a, 2.0f, 1.0f);
    Tween::LocalMove(a, {10, 0, 0}, 1.0f);
    Tween::Scale(b, 2.0f, 1.0f).SetEase(Ease::Linear);
    // Both tweens of a are completed, as with KillById, and counted; the one on b keeps running.
    EXPECT_EQ(Tween::KillTarget(a, true), 2);
    EXPECT_FLOAT_EQ(a.GetLocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(a.GetLocalPosition().x, 10.0f);
    Advance(0.5);
    EXPECT_NEAR(b.GetLocalScale().x, 1.5f, 0.01f);
}

TEST_F(TweenManagerTest, CallbacksMayStartAndKillTweensWhileStepping)
{
    float first = 0.0f;
    float second = 0.0f;
    float third = 0.0f;
    int legs = 0;
    // Declared before it is assigned, because the lambda captures it by reference to pass itself
    // on.
    std::function<void()> again;
    // A restart-forever loop built from one-shot tweens, as the game's tweeners do it.
    again = [&]
    {
        ++legs;
        Value(first, 0.25f).OnComplete(again);
    };
    Value(first, 0.25f).OnComplete(again);
    // The killer steps before its victim in the same frame, so the victim never moves.
    Tween victim;
    // victim is still empty here, but the callback reads it by reference while stepping, after the
    // next line has filled it. It runs on each update, so repeated kills must be harmless.
    Value(second, 0.1f).OnUpdate([&] { victim.Kill(); });
    victim = Value(third);
    Advance(1.0);
    // One second holds four legs of 0.25 s at most; each restart may lose part of a frame, so
    // three are accepted.
    EXPECT_GE(legs, 3);
    EXPECT_LE(legs, 4);
    EXPECT_FLOAT_EQ(second, 10.0f);
    EXPECT_FLOAT_EQ(third, 0.0f);
    EXPECT_FALSE(victim.IsActive());
}

TEST_F(TweenManagerTest, ShortestRotationWrapsAround)
{
    Node &node = Node::Create("Wheel");
    node.SetLocalEulerAngles({0, 0, 350});
    // The shortest way from 350 to 10 is 20 degrees forward, through 360; going back would take
    // 340 and pass 180 at half time.
    Tween::RotateZ(node, 10, 1.0f, engine::RotateMode::Shortest).SetEase(Ease::Linear);
    Advance(0.5);
    // The raw angle may be 360 here and 370 at the end; normalizing makes these 0 and 10.
    EXPECT_NEAR(engine::NormalizeDegrees(node.GetLocalEulerAngles().z), 0.0f, 0.01f);
    Advance(0.5);
    EXPECT_NEAR(engine::NormalizeDegrees(node.GetLocalEulerAngles().z), 10.0f, 0.01f);
}

TEST_F(TweenManagerTest, PausedTweenWaits)
{
    float v = 0.0f;
    const Tween tween = Value(v);
    Advance(0.5);
    tween.Pause();
    Advance(1.0);
    // The paused second does not count: the value stays at 5, and the remaining half second after
    // Play brings it to 10.
    EXPECT_NEAR(v, 5.0f, 0.01f);
    EXPECT_FALSE(tween.IsPlaying());
    tween.Play();
    Advance(0.5);
    EXPECT_FLOAT_EQ(v, 10.0f);
}

TEST_F(TweenManagerTest, SequencePlaysItsItemsInOrder)
{
    Node &node = Node::Create("Panel");
    std::vector<std::string> events;
    // The timeline: move and scale together from 0 to 0.5 s, a gap until 0.75, the callback, then
    // the rotation until 1.25. Join starts beside the previous item and so adds no length here.
    auto seq =
        engine::Sequence::Create()
            .Append(Tween::LocalMove(node, {0, 100, 0}, 0.5f).SetEase(Ease::Linear))
            .Join(Tween::Scale(node, 2.0f, 0.5f).SetEase(Ease::Linear))
            .AppendInterval(0.25f)
            .AppendCallback([&] { events.push_back("callback"); })
            .Append(
                Tween::RotateZ(node, 90, 0.5f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("rotated"); }))
            .OnComplete([&] { events.push_back("done"); });
    EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
    // The tweens put into the sequence are no longer counted on their own; the sequence steps
    // them.
    EXPECT_EQ(Manager().ActiveCount(), 1u);

    Advance(0.25);
    EXPECT_NEAR(node.GetLocalPosition().y, 50.0f, 0.5f);
    EXPECT_NEAR(node.GetLocalScale().x, 1.5f, 0.01f);
    EXPECT_FLOAT_EQ(node.GetLocalEulerAngles().z, 0.0f);
    // Now at 0.75 s: the gap is over, the callback has run and the rotation is only about to
    // begin, hence the wider tolerance.
    Advance(0.5);
    EXPECT_FLOAT_EQ(node.GetLocalPosition().y, 100.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"callback"}));
    EXPECT_NEAR(node.GetLocalEulerAngles().z, 0.0f, 2.0f);
    Advance(0.25);
    EXPECT_NEAR(node.GetLocalEulerAngles().z, 45.0f, 1.0f);
    Advance(0.25);
    EXPECT_FLOAT_EQ(node.GetLocalEulerAngles().z, 90.0f);
    // An item keeps its own OnComplete, which runs before that of the sequence.
    EXPECT_EQ(events, (std::vector<std::string>{"callback", "rotated", "done"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenManagerTest, LoopingSequenceReplaysFromTheSameStart)
{
    Node &node = Node::Create("Badge");
    int callbacks = 0;
    int legs = 0;
    engine::Sequence::Create()
        .Append(Tween::LocalMove(node, {100, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++callbacks; })
        .AppendInterval(0.5f)
        .SetLoops(3)
        .OnStepComplete([&] { ++legs; });
    Advance(1.25);
    // One leg lasts 1 s, so this is 0.25 s into the second: halfway from 0 again. Had the start
    // been read anew at 100, the node would not move.
    EXPECT_NEAR(node.GetLocalPosition().x, 50.0f, 1.0f);
    // The callback is due 0.5 s into each leg, so its second call comes at 1.5 s.
    EXPECT_EQ(callbacks, 1);
    Advance(1.75);
    EXPECT_FLOAT_EQ(node.GetLocalPosition().x, 100.0f);
    EXPECT_EQ(callbacks, 3);
    // As with single tweens, the end of the last leg is not a step.
    EXPECT_EQ(legs, 2);
    EXPECT_EQ(Manager().ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, KillingASequenceStopsItsTweens)
{
    Node &node = Node::Create("Panel");
    const Tween move = Tween::LocalMove(node, {0, 100, 0}, 1.0f);
    // The id belongs to the sequence, not to the move inside it, so the kill below counts 1.
    const auto seq = engine::Sequence::Create().Append(move).SetId("open");
    Advance(0.5);
    const float y = node.GetLocalPosition().y;
    // No ease is set, so the exact position is left open; it only has to have moved.
    EXPECT_GT(y, 0.0f);
    EXPECT_EQ(Tween::KillById("open"), 1);
    Advance(1.0);
    EXPECT_FLOAT_EQ(node.GetLocalPosition().y, y);
    // The handle taken before Append still refers to the item, which ends together with its
    // sequence.
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(seq.IsActive());
}

} // namespace
