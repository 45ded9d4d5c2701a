/*
 * Tests loading and cloning through the resource registry and its cache. Load returns an asset or
 * an empty result, and the flag decides whether that outcome is remembered, an absent one
 * included. CreateGameObject and CreateTransform build on it by cloning a loaded template. The
 * cache belongs to the registry component, so it goes when the node is destroyed. Captured
 * warnings show when a real lookup took place.
 */
#include "core/ResourceMgr.h"

#include "engine/NodeTemplate.h"
#include "engine/TextAsset.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using engine::LogLevel;

namespace
{

using ResourceMgrTest = testing_support::EngineTest;

TEST_F(ResourceMgrTest, MissingPathCachedWarnsOnceAndUncachedWarnsEveryTime)
{
    testing_support::LogCapture log;
    ResourceMgr &mgr = ResourceMgr::GetInstance();
    EXPECT_EQ(mgr.GetNode().GetName(), "_ResourceMgr");
    EXPECT_FALSE(mgr.Load<engine::TextAsset>("Nope/Missing", true));
    // The first miss was cached, so this one is answered without a second warning.
    EXPECT_FALSE(mgr.Load<engine::TextAsset>("Nope/Missing", true));
    EXPECT_EQ(log.Count("Resources中找不到资源：Nope/Missing"), 1u);
    EXPECT_FALSE(mgr.Load<engine::TextAsset>("Nope/Other", false));
    EXPECT_FALSE(mgr.Load<engine::TextAsset>("Nope/Other", false));
    EXPECT_EQ(log.Count("Resources中找不到资源：Nope/Other"), 2u);
}

TEST_F(ResourceMgrTest, CachedAssetOfAnotherTypeIsAbsent)
{
    ResourceMgr &mgr = ResourceMgr::GetInstance();
    auto prefab = mgr.Load<engine::NodeTemplate>("Prefabs/debugBats", true);
    ASSERT_TRUE(prefab);
    EXPECT_EQ(mgr.Load<engine::NodeTemplate>("Prefabs/debugBats", true), prefab);
    testing_support::LogCapture log;
    // The path is cached as a template; asking for it as text gives an empty result, not a new
    // lookup and its warning.
    EXPECT_FALSE(mgr.Load<engine::TextAsset>("Prefabs/debugBats", true));
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
}

TEST_F(ResourceMgrTest, CreateGameObjectClonesAFreshTopLevelTreeEachTime)
{
    ResourceMgr &mgr = ResourceMgr::GetInstance();
    engine::Node *a = mgr.CreateGameObject("Prefabs/debugBats", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetParent(), nullptr);
    a->SetName("changed");
    // Counted before the child is destroyed, because the second clone must have the full number.
    const std::size_t children = a->ChildCount();
    engine::Destroy(*a->GetChild(0));
    Step();
    // The cached template is untouched by what happened to the first clone.
    engine::Node *b = mgr.CreateTransform("Prefabs/debugBats", true);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->GetName(), "debugBats");
    EXPECT_EQ(b->ChildCount(), children);
    // Both creations used the same path and share one cache entry.
    EXPECT_EQ(mgr.hashtable.size(), 1u);
}

TEST_F(ResourceMgrTest, CreatingFromAMissingTemplateWarnsTwiceAndIsAbsent)
{
    testing_support::LogCapture log;
    ResourceMgr &mgr = ResourceMgr::GetInstance();
    // Not cached, so the next call has to look again. That gives two warnings here, two for the
    // first cached call and one for the second, five in all.
    EXPECT_EQ(mgr.CreateGameObject("Prefabs/None", false), nullptr);
    EXPECT_EQ(mgr.CreateTransform("Prefabs/None", true), nullptr);
    EXPECT_EQ(mgr.CreateTransform("Prefabs/None", true), nullptr); // cached absent: no new load warning
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              (std::vector<std::string>{"Resources中找不到资源：Prefabs/None", "从Resource创建对象失败：Prefabs/None",
                                        "Resources中找不到资源：Prefabs/None", "从Resource创建对象失败：Prefabs/None",
                                        "从Resource创建对象失败：Prefabs/None"}));
}

TEST_F(ResourceMgrTest, ANewRegistryAfterTheNodeIsDestroyedStartsWithAnEmptyCache)
{
    ResourceMgr::GetInstance().Load<engine::TextAsset>("Nope/Missing", true);
    engine::Destroy(ResourceMgr::GetInstance().GetNode());
    Step();
    // Capturing starts after the first load, so the single warning counted below comes from the
    // new registry.
    testing_support::LogCapture log;
    EXPECT_TRUE(ResourceMgr::GetInstance().hashtable.empty());
    ResourceMgr::GetInstance().Load<engine::TextAsset>("Nope/Missing", true);
    EXPECT_EQ(log.Count("Resources中找不到资源：Nope/Missing"), 1u);
}

} // namespace
