/*
 * Checks the lifetime of the logic registry: it is made on first request, hands out one component
 * per logic class on its own node, and is made anew after that node is destroyed. Once the engine
 * quits, no new registry may appear, until a restart clears the flag. The tests destroy objects,
 * run a frame, and then look at what is left.
 */
#include "core/LogicMgr.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

namespace
{

class TipsLogic : public LogicBase
{
};

class OtherLogic : public LogicBase
{
};

using LogicMgrTest = testing_support::EngineTest;

TEST_F(LogicMgrTest, OneInstancePerLogicClassOnTheRegistryNode)
{
    EXPECT_FALSE(LogicMgr::hasInstance());
    LogicMgr *mgr = LogicMgr::GetInstance();
    ASSERT_NE(mgr, nullptr);
    EXPECT_TRUE(LogicMgr::hasInstance());
    EXPECT_EQ(mgr->GetNode().GetName(), "_LogicMgr");
    TipsLogic *tips = mgr->GetLogic<TipsLogic>();
    EXPECT_EQ(mgr->GetLogic<TipsLogic>(), tips);
    // Pointers to two unrelated classes cannot be compared directly, so both go through the common
    // base.
    EXPECT_NE(static_cast<LogicBase *>(mgr->GetLogic<OtherLogic>()), static_cast<LogicBase *>(tips));
    EXPECT_EQ(&tips->GetNode(), &mgr->GetNode());
}

TEST_F(LogicMgrTest, ANewRegistryAfterTheOldNodeIsDestroyed)
{
    engine::Ref<TipsLogic> old(LogicMgr::GetInstance()->GetLogic<TipsLogic>());
    engine::Destroy(LogicMgr::GetInstance()->GetNode());
    Step();
    EXPECT_FALSE(LogicMgr::hasInstance());
    EXPECT_FALSE(old);
    TipsLogic *fresh = LogicMgr::GetInstance()->GetLogic<TipsLogic>();
    ASSERT_NE(fresh, nullptr);
    // Compared as Refs, not as addresses: a new object may be given the memory of the freed one,
    // and equal addresses would then prove nothing.
    EXPECT_NE(engine::Ref<TipsLogic>(fresh), old);
}

TEST_F(LogicMgrTest, ALogicDestroyedOnItsOwnIsMadeAgain)
{
    LogicMgr *mgr = LogicMgr::GetInstance();
    engine::Ref<TipsLogic> old(mgr->GetLogic<TipsLogic>());
    engine::Destroy(old);
    Step();
    EXPECT_FALSE(old);
    TipsLogic *fresh = mgr->GetLogic<TipsLogic>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(mgr->GetLogic<TipsLogic>(), fresh);
    // A count of one shows that the replacement was added once and that the destroyed component is
    // gone from the node.
    EXPECT_EQ(mgr->GetNode().GetComponents<TipsLogic>().size(), 1u);
}

TEST_F(LogicMgrTest, NoRegistryIsCreatedDuringShutdown)
{
    LogicMgr::GetInstance();
    Eng().Quit();
    EXPECT_TRUE(LogicMgr::isDestroying);
    // A registry made before the quit is still returned here, which is why the result can be
    // dereferenced.
    engine::Destroy(LogicMgr::GetInstance()->GetNode());
    Eng().Frame(); // the stepping helpers stop once the engine quits; the frame itself still runs
    EXPECT_FALSE(LogicMgr::hasInstance());
    EXPECT_EQ(LogicMgr::GetInstance(), nullptr);
}

TEST_F(LogicMgrTest, NoRegistryIsCreatedAfterQuitEvenIfNoneEverExisted)
{
    Eng().Quit();
    EXPECT_EQ(LogicMgr::GetInstance(), nullptr);
    EXPECT_FALSE(LogicMgr::hasInstance());
}

TEST_F(LogicMgrTest, TheQuitFlagIsClearedForTheNextRun)
{
    LogicMgr::GetInstance();
    Eng().Quit();
    RestartEngine();
    EXPECT_FALSE(LogicMgr::isDestroying);
    EXPECT_FALSE(LogicMgr::hasInstance());
    EXPECT_NE(LogicMgr::GetInstance(), nullptr);
}

} // namespace
