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
    Config::QQMergaFront.Add([&] { ++merges; });
    for (int i = 0; i < 10; ++i)
    {
        ObjectPool::MergeEvents.emplace_back(a, b);
    }
    Config::mList = {std::to_string(a.id) + "_" + std::to_string(b.id), "99_98"};
    const engine::Ref<ClassSphere> survivor(a);
    Step(1);
    EXPECT_FALSE(ObjectPool::Cando);
    EXPECT_EQ(ObjectPool::MergeEvents.size(), 9u);
    Advance(0.5);
    EXPECT_TRUE(ObjectPool::MergeEvents.empty());
    EXPECT_TRUE(ObjectPool::Cando);
    EXPECT_EQ(merges, 1);
    EXPECT_EQ(survivor->SphereNum(), 32.0f);
    EXPECT_EQ(Config::mList, std::vector<std::string>{"99_98"});
}

TEST_F(ObjectPoolTest, OneEventPerFrameAndDroppedEventsKeepTheGateOpen)
{
    ClassSphere &a = Still(2, {-300, 0});
    ClassSphere &gone = Still(2, {300, 0});
    ClassSphere &c = Still(4, {0, 300});
    ClassSphere &d = Still(8, {0, -300});
    ObjectPool::MergeEvents.emplace_back(a, gone);
    ObjectPool::MergeEvents.emplace_back(c, d); // numbers differ: reopens the gate at once
    ObjectPool::MergeEvents.emplace_back(c, a);
    engine::Destroy(gone.GetNode()); // the partner left the board before its event came up
    Step(1);
    EXPECT_EQ(ObjectPool::MergeEvents.size(), 2u);
    EXPECT_TRUE(ObjectPool::Cando);
    Step(1);
    EXPECT_EQ(ObjectPool::MergeEvents.size(), 1u);
    EXPECT_TRUE(ObjectPool::Cando);
    EXPECT_EQ(c.SphereNum(), 4.0f);
    EXPECT_EQ(d.SphereNum(), 8.0f);
}

TEST_F(ObjectPoolTest, SpawnNamesTheNodeAfterTheTemplateAndUnspawnReleasesUnusedAssets)
{
    auto *sphere = ObjectPool::Instance()->Spawn<ClassSphere>("m_Sphere", &Board());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetNode().GetName(), "m_Sphere");
    EXPECT_TRUE(sphere->GetNode().CompareTag("m_Sphere"));
    EXPECT_EQ(sphere->GetNode().GetParent(), &Board());
    EXPECT_EQ(ObjectPool::Instance()->Spawn<ClassSphere>("NoSuchTemplate", &Board()), nullptr);

    // A sprite nobody shows any more is let go; the sphere template stays for the next spawn.
    auto &resources = Eng().GetResources();
    ASSERT_TRUE(resources.Load<engine::Sprite>("Sphere/qiu_9"));
    const std::size_t loaded = resources.LoadedCount();
    const engine::Ref<engine::Node> node(sphere->GetNode());
    ObjectPool::Instance()->Unspawn(sphere->GetNode());
    EXPECT_LT(resources.LoadedCount(), loaded);
    EXPECT_TRUE(node); // removed at the end of the frame
    Step(1);
    EXPECT_FALSE(node);
    EXPECT_NE(ObjectPool::Instance()->Spawn<ClassSphere>("m_Sphere", &Board()), nullptr);
}

} // namespace
