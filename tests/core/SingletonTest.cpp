#include "core/Singleton.h"

#include "core/SingletonGetMono.h"
#include "core/SingletonMono.h"
#include "engine/Node.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

using engine::Node;

namespace
{

struct Counter
{
    int value = 0;
};

class Board : public SingletonGetMono<Board>
{
};

class Rewards : public SingletonMono<Rewards>
{
};

class Other : public SingletonMono<Other>
{
};

using SingletonTest = testing_support::EngineTest;

TEST_F(SingletonTest, PlainSingletonIsMadeOnceAndResetBetweenRuns)
{
    Singleton<Counter>::Instance().value = 3;
    EXPECT_EQ(Singleton<Counter>::Instance().value, 3);
    EXPECT_EQ(&Singleton<Counter>::Instance(), &Singleton<Counter>::Instance());
    RestartEngine(); // the harness resets every static slot
    EXPECT_EQ(Singleton<Counter>::Instance().value, 0);
}

TEST_F(SingletonTest, GetMonoKeepsTheFirstAndTakesANewOneAfterItIsDestroyed)
{
    EXPECT_EQ(Board::Instance(), nullptr);
    Board &first = Node::Create("Config").AddComponent<Board>();
    EXPECT_EQ(Board::Instance(), &first);
    Board &second = Node::Create("Config2").AddComponent<Board>();
    EXPECT_EQ(Board::Instance(), &first);
    EXPECT_TRUE(second.IsActiveAndEnabled()); // the newcomer is neither registered nor destroyed

    engine::Destroy(first.GetNode());
    Step();
    EXPECT_EQ(Board::Instance(), nullptr);
    Board &third = Node::Create("Config3").AddComponent<Board>();
    EXPECT_EQ(Board::Instance(), &third);
}

TEST_F(SingletonTest, MonoSingletonsShareOneRootThatSurvivesSceneUnloads)
{
    Rewards &rewards = Rewards::Instance();
    Other &other = Other::Instance();
    EXPECT_EQ(&rewards.GetNode(), &other.GetNode());
    EXPECT_EQ(rewards.GetNode().GetName(), "MonoSingletionRoot");
    EXPECT_TRUE(rewards.GetNode().IsDontDestroyOnLoad());
    Eng().UnloadScene();
    EXPECT_EQ(&Rewards::Instance(), &rewards);
}

TEST_F(SingletonTest, MonoSingletonUsesAnExistingActiveRoot)
{
    Node &root = Node::Create("MonoSingletionRoot");
    Rewards &rewards = Rewards::Instance();
    EXPECT_EQ(&rewards.GetNode(), &root);
    EXPECT_FALSE(root.IsDontDestroyOnLoad()); // a node that was found is not marked
}

} // namespace
