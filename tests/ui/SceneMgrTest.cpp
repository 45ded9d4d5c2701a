/*
 * Drives the scene manager through switches between two probe scenes and checks the order of their
 * hooks, the history it keeps and how long the scene nodes live. The probes log their hooks to a
 * list in the fixture, and TakeHooks empties that list, so an expectation covers just the switches
 * since the last read. Arguments are distinct numbers, which shows from which switch a scene got
 * its own.
 */
#include "ui/SceneMgr.h"

#include "engine/Node.h"
#include "engine/ui/Canvas.h"
#include "ui/SceneBase.h"
#include "ui/UiFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

class SceneMgrTest : public ui_test::UiFixture
{
  protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        UseScene(SceneType::Scene_Load, false, "Panel/Test/Panel_Test");
        UseScene(SceneType::Scene_Main);
    }
    SceneMgr &Mgr()
    {
        return SceneMgr::GetInstance();
    }
    std::vector<SceneType> History()
    {
        std::vector<SceneType> out;
        for (const SwitchRecorder &r : Mgr().switchRecoders())
        {
            out.push_back(r.sceneType);
        }
        return out;
    }
    // Returns -1 when the scene has no arguments. The by-value any_cast throws std::bad_any_cast
    // if the first argument holds anything but an int, so callers pass ints.
    static int FirstArg(const SceneBase &scene)
    {
        return scene.sceneArgs().empty() ? -1 : std::any_cast<int>(scene.sceneArgs()[0]);
    }
};

TEST_F(SceneMgrTest, SwitchHidesAndDestroysTheOldSceneBeforeCreatingTheNew)
{
    std::vector<SceneType> switched;
    engine::Connection switching = Mgr().OnSwitchingSceneHandler.Connect([&](SceneType t) { switched.push_back(t); });
    Mgr().SwitchingScene(SceneType::Scene_Load, {});
    EXPECT_THAT(TakeHooks(), ElementsAre("Scene_Load.OnInit", "Scene_Load.OnInitFront", "Scene_Load.OnShowing",
                                         "Scene_Load.OnShowed"));
    SceneBase *load = Mgr().current();
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->GetNode().GetParent()->GetName(), "Scene");
    // Full screen, and its sub-canvas lifted by the scene layer.
    EXPECT_EQ(load->skin()->GetSizeDelta(), (engine::Vec2{1080.0f, 1920.0f}));
    EXPECT_EQ(load->skin()->Find("Sub")->GetComponent<engine::Canvas>()->GetSortingOrder(), 53);

    // Taken before the switch so the node can still be asked about afterwards. Right after the
    // switch it is inactive with destruction merely requested, and the reference turns false once
    // a step has run.
    const engine::Ref<engine::Node> loadNode(load->GetNode());
    Mgr().SwitchingScene(SceneType::Scene_Main, {});
    EXPECT_THAT(TakeHooks(), ElementsAre("Scene_Load.OnHiding", "Scene_Load.OnHided", "Scene_Main.OnInit",
                                         "Scene_Main.OnInitFront", "Scene_Main.OnShowing", "Scene_Main.OnShowed"));
    EXPECT_TRUE(loadNode->IsDestroyRequested());
    EXPECT_FALSE(loadNode->ActiveSelf());
    EXPECT_EQ(Mgr().GetScene(SceneType::Scene_Load), nullptr);
    Step();
    EXPECT_FALSE(loadNode);
    EXPECT_THAT(History(), ElementsAre(SceneType::Scene_Main));
    EXPECT_THAT(switched, ElementsAre(SceneType::Scene_Load, SceneType::Scene_Main));
}

TEST_F(SceneMgrTest, SwitchingToTheCurrentSceneOnlyWarns)
{
    Mgr().SwitchingScene(SceneType::Scene_Main, {});
    TakeHooks();
    // The new argument is dropped along with the switch: neither OnResetArgs nor any other hook
    // runs.
    Mgr().SwitchingScene(SceneType::Scene_Main, {5});
    EXPECT_TRUE(Logged("试图切换场景至当前场景：Scene_Main"));
    EXPECT_TRUE(TakeHooks().empty());
    EXPECT_THAT(History(), ElementsAre(SceneType::Scene_Main));
}

TEST_F(SceneMgrTest, SteppingBackShowsThePreviousSceneWithItsArguments)
{
    // With no history yet, the call logs an error and the switches below still work.
    Mgr().SwitchingToPrevScene();
    EXPECT_TRUE(Logged("切换至上一个场景时，没有上一个场景记录！请检查逻辑!"));

    Mgr().SwitchingScene(SceneType::Scene_Load, {1});
    Mgr().SwitchingScene(SceneType::Scene_Main, {2}); // the main scene restarts the history
    EXPECT_THAT(History(), ElementsAre(SceneType::Scene_Main));
    Mgr().SwitchingScene(SceneType::Scene_Load, {3});
    EXPECT_THAT(History(), ElementsAre(SceneType::Scene_Main, SceneType::Scene_Load));
    Mgr().SwitchingToPrevScene();
    ASSERT_NE(Mgr().current(), nullptr);
    EXPECT_EQ(Mgr().current()->type(), SceneType::Scene_Main);
    // Scene_Main was registered without keep, so the earlier instance is gone and this is a new
    // one. Its argument 2 therefore comes from the history record.
    EXPECT_EQ(FirstArg(*Mgr().current()), 2);
    EXPECT_THAT(History(), ElementsAre(SceneType::Scene_Main));
}

TEST_F(SceneMgrTest, SwitchingToNoneLeavesNoCurrentScene)
{
    Mgr().SwitchingScene(SceneType::Scene_Main, {});
    TakeHooks();
    Mgr().SwitchingScene(SceneType::None, {});
    EXPECT_THAT(TakeHooks(), ElementsAre("Scene_Main.OnHiding", "Scene_Main.OnHided"));
    EXPECT_EQ(Mgr().current(), nullptr);
    // None gets a record of its own although no scene stands behind it, so the last record may
    // name no scene.
    EXPECT_THAT(History(), ElementsAre(SceneType::Scene_Main, SceneType::None));
}

TEST_F(SceneMgrTest, AKeptSceneIsShownAgainWithoutASecondInit)
{
    UseScene(SceneType::Scene_Load, true);
    Mgr().SwitchingScene(SceneType::Scene_Load, {1});
    SceneBase *load = Mgr().current();
    Mgr().SwitchingScene(SceneType::Scene_Main, {});
    // Gives a requested destruction the frame it needs, so finding the same pointer below shows
    // that the scene was really kept.
    Step();
    EXPECT_EQ(Mgr().GetScene(SceneType::Scene_Load), load);
    EXPECT_FALSE(load->GetNode().ActiveSelf());
    TakeHooks();
    Mgr().SwitchingScene(SceneType::Scene_Load, {9});
    // OnResetArgs brings in the new arguments between OnShowing and OnShowed, and neither OnInit
    // nor OnInitFront runs.
    EXPECT_THAT(TakeHooks(), ElementsAre("Scene_Main.OnHiding", "Scene_Main.OnHided", "Scene_Load.OnShowing",
                                         "Scene_Load.OnResetArgs", "Scene_Load.OnShowed"));
    EXPECT_EQ(Mgr().current(), load);
    EXPECT_TRUE(load->GetNode().ActiveSelf());
    EXPECT_EQ(FirstArg(*load), 9);
}

} // namespace
