#include "core/ResourceMgr.h"

#include "core/ComponentEx.h"
#include "engine/NodeTemplate.h"
#include "engine/TextAsset.h"
#include "engine/ui/Text.h"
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
    EXPECT_FALSE(mgr.Load<engine::TextAsset>("Prefabs/debugBats", true));
    EXPECT_TRUE(log.Texts(LogLevel::Warning).empty());
}

TEST_F(ResourceMgrTest, CreateGameObjectClonesAndWarnsWhenAbsent)
{
    testing_support::LogCapture log;
    ResourceMgr &mgr = ResourceMgr::GetInstance();
    engine::Node *a = mgr.CreateGameObject("Prefabs/debugBats", true);
    engine::Node *b = mgr.CreateTransform("Prefabs/debugBats", true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(mgr.CreateGameObject("Prefabs/None", false), nullptr);
    EXPECT_EQ(log.Count("从Resource创建对象失败：Prefabs/None"), 1u);
}

TEST_F(ResourceMgrTest, ANewRegistryAfterTheNodeIsDestroyedStartsWithAnEmptyCache)
{
    ResourceMgr::GetInstance().Load<engine::TextAsset>("Nope/Missing", true);
    engine::Destroy(ResourceMgr::GetInstance().GetNode());
    Step();
    testing_support::LogCapture log;
    EXPECT_TRUE(ResourceMgr::GetInstance().hashtable.empty());
    ResourceMgr::GetInstance().Load<engine::TextAsset>("Nope/Missing", true);
    EXPECT_EQ(log.Count("Resources中找不到资源：Nope/Missing"), 1u);
}

TEST_F(ResourceMgrTest, SeachTrsFindsInactiveNodesDepthFirstWithTheRootFirst)
{
    engine::Node &root = engine::Node::Create("Skin");
    root.AddComponent<engine::Text>();
    engine::Node &branch = engine::Node::Create("Branch", &root);
    engine::Node &deep = engine::Node::Create("Label", &branch);
    deep.AddComponent<engine::Text>();
    deep.SetActive(false);
    engine::Node &shallow = engine::Node::Create("Label", &root);
    shallow.AddComponent<engine::Text>();
    branch.SetActive(false);

    EXPECT_EQ(&ComponentEx::SeachTrs<engine::Text>(root, "Label")->GetNode(), &deep);
    EXPECT_EQ(&ComponentEx::SeachTrs<engine::Text>(root, "Skin")->GetNode(), &root);
    EXPECT_EQ(ComponentEx::SeachTrs<engine::Text>(root, "label"), nullptr);
    EXPECT_EQ(ComponentEx::SeachTrs<engine::Text>(root, "Branch"), nullptr); // no Text there
}

TEST_F(ResourceMgrTest, PlacementSettersChainAndGetOrAddAddsOnce)
{
    engine::Node &node = engine::Node::CreateUi("n");
    engine::Text &text = ComponentEx::GetOrAddComponent<engine::Text>(node);
    EXPECT_EQ(&ComponentEx::GetOrAddComponent<engine::Text>(node), &text);
    engine::Text &same = ComponentEx::localEulerAngles(ComponentEx::localPosition(text, {0, 0, 0}), 0, 0, 0);
    EXPECT_EQ(&ComponentEx::localScale(same, 2.0f), &text);
    EXPECT_EQ(ComponentEx::localScale(text), engine::Vec3(2, 2, 2));
    ComponentEx::anchoredPosition(text, {12, -4});
    EXPECT_EQ(ComponentEx::anchoredPosition(text), engine::Vec2(12, -4));
    ComponentEx::anchoredPosition3D(text, 1, 2, 3);
    EXPECT_EQ(ComponentEx::anchoredPosition3D(text), engine::Vec3(1, 2, 3));
}

} // namespace
