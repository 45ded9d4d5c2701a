/*
 * Drives the engine frame by frame on small node trees and checks when component hooks run, when
 * destroyed objects vanish, and how nodes are found and placed. Step runs frames and Advance lets
 * time pass, while ProbeComponent counts its hooks and can write their names to the journal shared
 * through the fixture. Changes made between frames, such as activation, run their hooks at once,
 * whereas Start waits for a frame and destruction completes at a frame's end.
 */
#include "engine/Engine.h"

#include "ProbeComponent.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "support/EngineTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::Node;
using engine::Ref;
using testing::ElementsAre;
using testing_support::ProbeComponent;

namespace
{

class EngineLifecycleTest : public testing_support::EngineTest
{
  protected:
    // Entries have the form label.Hook, with "probe" as the label unless AddComponent is given
    // another. A probe that gets no journal pointer still counts its calls.
    std::vector<std::string> journal;
};

TEST_F(EngineLifecycleTest, HooksRunInOrderAndStartOnceBeforeTheFirstUpdate)
{
    Node &node = Node::Create("n");
    auto &probe = node.AddComponent<ProbeComponent>(&journal);
    EXPECT_THAT(journal, ElementsAre("probe.Awake", "probe.OnEnable"));
    EXPECT_EQ(probe.starts, 0);

    Step(3);
    EXPECT_EQ(probe.starts, 1);
    EXPECT_EQ(probe.updates, 3);
    // Three updates have run but the journal shows one entry, so the counter is what tells how
    // many there were.
    EXPECT_THAT(journal, ElementsAre("probe.Awake", "probe.OnEnable", "probe.Start", "probe.Update"));

    node.SetActive(false);
    Step();
    EXPECT_EQ(probe.updates, 3);
    node.SetActive(true);
    Step();
    EXPECT_EQ(probe.starts, 1);
    EXPECT_EQ(probe.updates, 4);

    engine::Destroy(node);
    Step();
    // The middle OnDisable and OnEnable come from switching the node off and on, which does not
    // bring a second Start. Destroying an active component disables it first, hence the last pair.
    EXPECT_THAT(journal, ElementsAre("probe.Awake", "probe.OnEnable", "probe.Start", "probe.Update", "probe.OnDisable",
                                     "probe.OnEnable", "probe.OnDisable", "probe.OnDestroy"));
}

TEST_F(EngineLifecycleTest, ComponentCreatedDuringUpdateStartsOnTheNextFrame)
{
    Node &node = Node::Create("spawner");
    auto &spawner = node.AddComponent<ProbeComponent>();
    ProbeComponent *spawned = nullptr;
    spawner.onUpdate = [&](ProbeComponent &)
    {
        // The hook runs on each frame, so this check keeps the second Step from making another
        // child.
        if (spawned == nullptr)
        {
            spawned = &Node::Create("child").AddComponent<ProbeComponent>(&journal, "child");
        }
    };
    Step();
    ASSERT_NE(spawned, nullptr);
    // Awake and OnEnable have already run inside AddComponent, but the frame that created the
    // child neither starts nor updates it.
    EXPECT_EQ(spawned->starts, 0);
    EXPECT_EQ(spawned->updates, 0);
    Step();
    EXPECT_EQ(spawned->starts, 1);
    EXPECT_EQ(spawned->updates, 1);
    EXPECT_THAT(journal, ElementsAre("child.Awake", "child.OnEnable", "child.Start", "child.Update"));
}

TEST_F(EngineLifecycleTest, InactiveNodeDefersAwakeUntilActivated)
{
    Node &parent = Node::Create("parent");
    parent.SetActive(false);
    // The child itself is switched on, yet its inactive parent keeps it inactive in the hierarchy.
    // Activating the parent therefore runs Awake and OnEnable inside SetActive, and Start follows
    // on the next frame.
    Node &child = Node::Create("child", &parent);
    auto &probe = child.AddComponent<ProbeComponent>(&journal);
    Step(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    parent.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("probe.Awake", "probe.OnEnable"));
    Step();
    EXPECT_EQ(probe.starts, 1);
}

TEST_F(EngineLifecycleTest, DestroyedNodeAnswersUntilTheFrameEndsThenIsAbsentInEveryHandle)
{
    Node &root = Node::Create("root");
    Node &child = Node::Create("child", &root);
    auto &probe = child.AddComponent<ProbeComponent>(&journal);
    Ref<Node> rootRef(root);
    Ref<Node> childRef(child);
    Ref<ProbeComponent> probeRef(probe);

    // Filled in from inside the update and checked after the frame, because the handles are
    // already empty by then.
    bool answeredDuringFrame = false;
    auto &killer = Node::Create("killer").AddComponent<ProbeComponent>();
    killer.onUpdate = [&](ProbeComponent &)
    {
        if (rootRef)
        {
            engine::Destroy(*rootRef);
            // Still there for the rest of this frame, and still found by name.
            answeredDuringFrame = rootRef && childRef && probeRef && childRef->GetName() == "child" &&
                                  Eng().GetScene().Find("child") != nullptr;
        }
    };
    Step();
    EXPECT_TRUE(answeredDuringFrame);
    // Destroying the root takes its child and the child's component along, so handles to all three
    // turn empty although only the root was named.
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(rootRef.Get(), nullptr);
    EXPECT_EQ(Eng().GetScene().Find("child"), nullptr);
    EXPECT_THAT(journal, testing::Contains("probe.OnDestroy"));
}

// Components that override some of the per-frame hooks, in the ways game code declares them.
class CountsPrivately : public engine::Component
{
  public:
    int fixed = 0;
    int late = 0;

  private:
    void FixedUpdate() override
    {
        ++fixed;
    }
    void LateUpdate() override
    {
        ++late;
    }
};
// Declares no hook of its own, so whatever runs on it is inherited from ProbeComponent.
class InheritsProbe : public ProbeComponent
{
};
class Plain : public engine::Component
{
};
// The hook mask is worked out from the type at compile time. Private overrides and inherited ones
// must both count, because a hook missing from the mask would not be called in the frame loop.
static_assert(engine::Component::FrameHooksOf<Plain>() == 0);
static_assert(engine::Component::FrameHooksOf<CountsPrivately>() ==
              (engine::Component::kFixedUpdateHook | engine::Component::kLateUpdateHook));
static_assert(engine::Component::FrameHooksOf<InheritsProbe>() == engine::Component::kAllFrameHooks);

TEST_F(EngineLifecycleTest, EveryOverriddenFrameHookRunsWhateverItsAccessOrWhereItIsDeclared)
{
    Node &node = Node::Create("n");
    node.AddComponent<Plain>();
    auto &counts = node.AddComponent<CountsPrivately>();
    auto &inherits = node.AddComponent<InheritsProbe>();
    node.AddComponent<Plain>();
    Step(1);
    Step(1);
    EXPECT_EQ(counts.late, 2);
    // Fixed steps depend on elapsed game time and not on the number of frames, so the test asks
    // for at least one and then compares the two components with each other.
    EXPECT_GE(counts.fixed, 1);
    EXPECT_EQ(inherits.fixedUpdates, counts.fixed);
    EXPECT_EQ(inherits.updates, 2);
    EXPECT_EQ(inherits.lateUpdates, 2);
    // A destroyed neighbour's slot goes at the frame's end; the others keep their hooks.
    engine::Destroy(*node.GetComponent<Plain>());
    Step(1);
    EXPECT_EQ(counts.late, 3);
    EXPECT_EQ(inherits.updates, 3);
}

TEST_F(EngineLifecycleTest, DestroyingAComponentKeepsItsNode)
{
    Node &node = Node::Create("n");
    EXPECT_EQ(node.GetComponent<ProbeComponent>(), nullptr);
    auto &probe = node.AddComponent<ProbeComponent>(&journal);
    EXPECT_EQ(node.GetComponent<ProbeComponent>(), &probe); // the lookup follows the node's components
    Ref<ProbeComponent> ref(probe);
    engine::Destroy(probe);
    EXPECT_EQ(node.GetComponent<ProbeComponent>(), &probe); // until the end of the frame
    Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(node.GetComponent<ProbeComponent>(), nullptr);
    EXPECT_EQ(node.ComponentCount(), 0u);
    EXPECT_EQ(journal.back(), "probe.OnDestroy");
}

TEST_F(EngineLifecycleTest, DelayedDestroyWaitsGameTime)
{
    Ref<Node> ref(Node::Create("n"));
    // The checks sit on both sides of the delay: 0.4 seconds is still short of 0.5, and 0.4 + 0.2
    // = 0.6 is past it.
    engine::Destroy(*ref, 0.5f);
    Advance(0.4);
    EXPECT_TRUE(ref);
    Advance(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(EngineLifecycleTest, FindByNameSeesActiveNodesOnly)
{
    Node &a = Node::Create("A");
    Node &hidden = Node::Create("Target", &a);
    hidden.SetActive(false);
    Node &b = Node::Create("B");
    Node &visible = Node::Create("Target", &b);
    // The hidden Target was created first, so a search that ignored the active state would return
    // that one.
    EXPECT_EQ(Eng().GetScene().Find("Target"), &visible);
    EXPECT_EQ(Eng().GetScene().Find("A/Target"), nullptr);
    EXPECT_EQ(Eng().GetScene().Find("B/Target"), &visible);
    EXPECT_EQ(a.Find("Target"), &hidden); // a node's own child look-up includes inactive ones
}

TEST_F(EngineLifecycleTest, FixedStepsFollowGameTime)
{
    auto &probe = Node::Create("n").AddComponent<ProbeComponent>();
    Step(); // start
    const int before = probe.fixedUpdates;
    Advance(1.0);
    // Fifty steps in one second means a fixed step of 0.02 seconds. The tolerance of one allows
    // for time left over from earlier frames.
    EXPECT_NEAR(probe.fixedUpdates - before, 50, 1);
    engine::Time::SetTimeScale(0.5f);
    const int half = probe.fixedUpdates;
    Advance(1.0);
    // At half speed one second of Advance is 0.5 seconds of game time, so 0.5 / 0.02 = 25 steps.
    // At scale zero no game time passes and no step runs.
    EXPECT_NEAR(probe.fixedUpdates - half, 25, 1);
    engine::Time::SetTimeScale(0.0f);
    const int stopped = probe.fixedUpdates;
    Advance(1.0);
    EXPECT_EQ(probe.fixedUpdates, stopped);
}

TEST_F(EngineLifecycleTest, PauseAndQuitReachEveryActiveComponent)
{
    Node::Create("a").AddComponent<ProbeComponent>(&journal, "a");
    Step();
    // Drops the start-up entries so that the journal holds just the pause, resume and quit calls.
    journal.clear();
    Eng().SetApplicationPaused(true);
    Eng().SetApplicationPaused(false);
    Eng().Quit();
    EXPECT_THAT(journal, ElementsAre("a.Pause", "a.Resume", "a.Quit"));
    EXPECT_TRUE(Eng().IsQuitting());
}

TEST_F(EngineLifecycleTest, ReparentingKeepsWorldPlacement)
{
    Node &a = Node::Create("a");
    a.SetLocalPosition({100, 50, 0});
    a.SetLocalEulerAngles({0, 0, 90});
    a.SetLocalScale({2, 2, 1});
    Node &b = Node::Create("b");
    b.SetLocalPosition({-30, 10, 0});
    Node &child = Node::Create("child", &b);
    child.SetLocalPosition({10, 0, 0});
    const auto before = child.GetPosition();
    // The child stands at -30 + 10 = -20, 10 in the world. To stay there upright and at size 1
    // under a parent turned by 90 degrees and scaled by 2, it needs a local angle of -90 and a
    // local scale of 0.5.
    child.SetParent(&a);
    const auto after = child.GetPosition();
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    EXPECT_NEAR(child.GetLossyScale().x, 1.0f, 1e-5);
    EXPECT_NEAR(child.GetWorldAngle(), 0.0f, 1e-3);
    EXPECT_EQ(child.GetParent(), &a);
    EXPECT_EQ(b.ChildCount(), 0u);
}

TEST_F(EngineLifecycleTest, UiRectDerivesLocalPositionFromAnchors)
{
    Node &parent = Node::CreateUi("parent");
    parent.SetSizeDelta({1080, 1920});
    Node &child = Node::CreateUi("child", &parent);
    child.GetRect().anchorMin = child.GetRect().anchorMax = {0.0f, 1.0f}; // top-left
    child.GetRect().pivot = {0.0f, 1.0f};
    child.SetAnchoredPosition({20, -30});
    // The parent's centre is the origin, so its top-left corner lies at -1080 / 2 = -540 and 1920
    // / 2 = 960. The child's pivot is placed at that anchor plus the offset, giving -520, 930.
    EXPECT_EQ(child.GetLocalPosition(), engine::Vec3(-540 + 20, 960 - 30, 0));
    child.GetRect().anchorMin = {0.0f, 0.0f};
    child.GetRect().anchorMax = {1.0f, 1.0f};
    child.SetSizeDelta({-100, -100});
    // With the anchors spread over the whole parent, the size delta is added to the parent's size:
    // 1080 - 100 = 980 and 1920 - 100 = 1820.
    EXPECT_EQ(child.GetRectSize(), engine::Vec2(980, 1820));
    child.SetLocalPosition({5, 5, 0});
    // Setting the local position must work backwards through the stretched anchors, so that the
    // value derived from them reads back unchanged.
    EXPECT_EQ(child.GetLocalPosition(), engine::Vec3(5, 5, 0));
}

} // namespace
