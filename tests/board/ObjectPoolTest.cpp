#include "board/ObjectPool.h"

#include "BoardScene.h"
#include "board/ClassSphere.h"
#include "board/Config.h"
#include "engine/Sprite.h"

#include <gtest/gtest.h>

namespace
{

class ObjectPoolTest : public board_test::BoardScene
{
  protected:
    /// A sphere held still where nothing touches it.
    ClassSphere &Still(float number, engine::Vec2 pos)
    {
        ClassSphere *sphere = Cfg().CreateSphere(Board(), number, pos, ClassSphere::Type::nomal);
        using C = engine::RigidbodyConstraints2D;
        sphere->Rigidbody()->SetConstraints(C::FreezePositionX | C::FreezePositionY | C::FreezeRotation);
        return *sphere;
    }
};

TEST_F(ObjectPoolTest, TenEventsForOnePairGiveOneMergeAndLeaveNoPairKey)
{
    ClassSphere &a = Still(16, {-300, 0});
    ClassSphere &b = Still(16, {300, 0});
    int merges = 0;
    const engine::Connection counting = Config::QQMergaFront.Connect([&] { ++merges; });
    // The resting contact, reported by the newer sphere, records the pair and queues the first.
    Config::Merges().ContactStays(b, a);
    ASSERT_TRUE(Config::Merges().HasPair(a.id, b.id));
    Config::Merges().ContactStays(a, b); // the same pair from the other side: not again
    for (int i = 0; i < 9; ++i)
    {
        Config::Merges().Push(a, b);
    }
    const engine::Ref<ClassSphere> survivor(b);
    const auto partnerId = a.id, survivorId = b.id; // the partner is gone after the merge
    Step(1);
    EXPECT_FALSE(Config::Merges().Cando());
    EXPECT_EQ(Config::Merges().size(), 9u);
    Advance(0.5);
    EXPECT_TRUE(Config::Merges().empty());
    EXPECT_TRUE(Config::Merges().Cando());
    EXPECT_EQ(merges, 1);
    EXPECT_EQ(survivor->SphereNum(), 32.0f);
    EXPECT_FALSE(Config::Merges().HasPair(partnerId, survivorId));
}

TEST_F(ObjectPoolTest, OneEventPerFrameAndDroppedEventsKeepTheGateOpen)
{
    ClassSphere &a = Still(2, {-300, 0});
    ClassSphere &gone = Still(2, {300, 0});
    ClassSphere &c = Still(4, {0, 300});
    ClassSphere &d = Still(8, {0, -300});
    Config::Merges().Push(a, gone);
    Config::Merges().Push(c, d); // numbers differ: reopens the gate at once
    Config::Merges().Push(c, a);
    engine::Destroy(gone.GetNode()); // the partner left the board before its event came up
    Step(1);
    EXPECT_EQ(Config::Merges().size(), 2u);
    EXPECT_TRUE(Config::Merges().Cando());
    Step(1);
    EXPECT_EQ(Config::Merges().size(), 1u);
    EXPECT_TRUE(Config::Merges().Cando());
    EXPECT_EQ(c.SphereNum(), 4.0f);
    EXPECT_EQ(d.SphereNum(), 8.0f);
}

TEST_F(ObjectPoolTest, SpawnNamesTheNodeAfterTheTemplateAndUnspawnKeepsRecentArtWithinTheBudget)
{
    auto *sphere = ObjectPool::Instance()->Spawn<ClassSphere>("m_Sphere", &Board());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetNode().GetName(), "m_Sphere");
    EXPECT_TRUE(sphere->GetNode().CompareTag("m_Sphere"));
    EXPECT_EQ(sphere->GetNode().GetParent(), &Board());
    EXPECT_EQ(ObjectPool::Instance()->Spawn<ClassSphere>("NoSuchTemplate", &Board()), nullptr);

    // A sprite nobody shows any more stays loaded while the budget has room, and goes once it has none;
    // the sphere template stays for the next spawn either way.
    auto &resources = Eng().GetResources();
    const std::weak_ptr<engine::Sprite> unused = resources.Load<engine::Sprite>("Sphere/qiu_9");
    ASSERT_FALSE(unused.expired());
    const engine::Ref<engine::Node> node(sphere->GetNode());
    ObjectPool::Instance()->Unspawn(sphere->GetNode());
    EXPECT_FALSE(unused.expired());
    EXPECT_TRUE(node); // removed at the end of the frame
    Step(1);
    EXPECT_FALSE(node);
    auto *next = ObjectPool::Instance()->Spawn<ClassSphere>("m_Sphere", &Board());
    ASSERT_NE(next, nullptr);
    resources.SetMemoryBudget(0);
    ObjectPool::Instance()->Unspawn(next->GetNode());
    EXPECT_TRUE(unused.expired());
    EXPECT_NE(ObjectPool::Instance()->Spawn<ClassSphere>("m_Sphere", &Board()), nullptr);
}

} // namespace
