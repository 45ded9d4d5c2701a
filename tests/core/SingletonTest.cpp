/*
 * Checks three ways to hold one instance: a plain object made on first use, a component that
 * registers itself as it wakes, and a component looked up, or made on a shared root node, when
 * asked for. Small local types stand in for real managers, so a test can begin with no instance.
 * Destroying a node takes effect through a later step, and restarting the engine ends the
 * components it owned, so the tests step or restart before they look again.
 */
#include "core/Singleton.h"

#include "core/SingletonGetMono.h"
#include "core/SingletonMono.h"
#include "engine/Node.h"
#include "support/EngineTest.h"
#include "ui/AudioMgr.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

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

// Overrides the creation hook and calls the base first, as the board's Config does.
class Tracker : public SingletonGetMono<Tracker>
{
  public:
    Tracker *seenInAwake = nullptr;

  protected:
    void Awake() override
    {
        // The base call does the registering, so it has to come before the read of Instance(): the
        // other way round the first Tracker would record null.
        SingletonGetMono<Tracker>::Awake();
        seenInAwake = Instance();
    }
};

class Rewards : public SingletonMono<Rewards>
{
};

class Other : public SingletonMono<Other>
{
};

using SingletonTest = testing_support::EngineTest;

TEST_F(SingletonTest, PlainSingletonIsMadeOnceAndNewAfterRelease)
{
    Singleton<Counter>::Instance().value = 3;
    EXPECT_EQ(Singleton<Counter>::Instance().value, 3);
    EXPECT_EQ(&Singleton<Counter>::Instance(), &Singleton<Counter>::Instance());
    // Drops the object holding 3, so the next access builds one with 0. The last release keeps
    // that second object from outliving the test.
    Singleton<Counter>::Release();
    EXPECT_EQ(Singleton<Counter>::Instance().value, 0);
    Singleton<Counter>::Release();
}

TEST_F(SingletonTest, ANewGameHasFreshManagers)
{
    AudioMgr::Instance().isMute = true;
    RestartEngine(); // a new engine and a new game
    EXPECT_FALSE(AudioMgr::Instance().isMute);
    EXPECT_TRUE(PanelMgr::hasInstance()) << "the game makes its managers at start-up";
}

TEST_F(SingletonTest, ComponentSingletonsOfAnEndedEngineAreAbsentAndMadeAgain)
{
    Rewards *first = &Rewards::Instance();
    // The id is copied before the restart, because `first` dangles afterwards. Ids are compared
    // rather than addresses, since a new component may be allocated where the old one was.
    const engine::ObjectId firstId = first->Id();
    RestartEngine();
    EXPECT_NE(Rewards::Instance().Id(), firstId) << "a component of the new engine, not a handle to the old one";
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
    // The step carries out the destruction. `second` is still alive but does not move up into the
    // free place, so Instance() is null until `third` wakes.
    Step();
    EXPECT_EQ(Board::Instance(), nullptr);
    Board &third = Node::Create("Config3").AddComponent<Board>();
    EXPECT_EQ(Board::Instance(), &third);
}

TEST_F(SingletonTest, GetMonoSubclassSeesItselfRegisteredInItsOwnAwake)
{
    Tracker &first = Node::Create("a").AddComponent<Tracker>();
    EXPECT_EQ(first.seenInAwake, &first);
    Tracker &second = Node::Create("b").AddComponent<Tracker>();
    // The place was taken when this one woke, so its own Awake saw `first`, not itself.
    EXPECT_EQ(second.seenInAwake, &first);
}

TEST_F(SingletonTest, GetMonoInATemplateIsClaimedWhenTheTemplateIsBuilt)
{
    Node &inactive = Node::Create("Holder");
    inactive.SetActive(false);
    Board &board = inactive.AddComponent<Board>();
    EXPECT_EQ(Board::Instance(), nullptr); // not created yet: the node is off
    inactive.SetActive(true);
    EXPECT_EQ(Board::Instance(), &board);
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
    EXPECT_EQ(&Other::Instance().GetNode(), &root);
    EXPECT_EQ(&SingletonMono<Other>::MonoSingletionRoot(), &root);
}

TEST_F(SingletonTest, MonoSingletonIgnoresAnInactiveRootAndTakesAnExistingComponent)
{
    Node &off = Node::Create("MonoSingletionRoot");
    off.SetActive(false);
    Node &on = Node::Create("Holder");
    Node &root = Node::Create("MonoSingletionRoot", &on); // found anywhere in the scene
    // Two nodes carry the root's name: the inactive one is passed over, and the one below Holder
    // is used with the component it already has, so no second Rewards is added.
    Rewards &placed = root.AddComponent<Rewards>();
    EXPECT_EQ(&Rewards::Instance(), &placed);
    EXPECT_EQ(root.GetComponents<Rewards>().size(), 1u);
    EXPECT_EQ(off.ComponentCount(), 0u);
}

TEST_F(SingletonTest, MonoSingletonGetsANewRootAfterTheOldOneIsDestroyed)
{
    // The Ref turns empty once its component is destroyed, where a plain pointer could not be
    // tested any more.
    engine::Ref<Rewards> old(Rewards::Instance());
    engine::Destroy(old->GetNode());
    Step();
    EXPECT_FALSE(old);
    Rewards &fresh = Rewards::Instance();
    EXPECT_EQ(fresh.GetNode().GetName(), "MonoSingletionRoot");
    EXPECT_TRUE(fresh.GetNode().IsDontDestroyOnLoad());
}

} // namespace
