/*
 * Checks how PanelMgr opens, queues, animates and closes panels, using probe panels that write
 * their hooks to a shared log. UsePanel describes a panel, ShowPanel opens it or puts it in the
 * queue, and Advance or Step moves the animations and the deferred destruction on. TakeHooks
 * returns the log and empties it, so each check sees what happened since the last one. Two
 * parameterised suites run the same test over the show styles and the mask styles; the other tests
 * cover order, failures and input during closing.
 */
#include "ui/PanelMgr.h"

#include "engine/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "ui/ButtonEx.h"
#include "ui/LayerMgr.h"
#include "ui/PanelBase.h"
#include "ui/UiFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

using engine::Vec2;
using engine::Vec3;
using Show = PanelMgr::PanelShowStyle;
using Mask = PanelMgr::PanelMaskSytle;
using testing::ElementsAre;
using ui_test::HookLog;
using ui_test::ProbePanel;

namespace
{

class PanelMgrTest : public ui_test::UiFixture
{
  protected:
    PanelMgr &Mgr()
    {
        return PanelMgr::GetInstance();
    }
    /// A screen point on the mask but off the test skin (760 × 620 at the centre).
    static constexpr Vec2 kOffSkin{100.0f, 200.0f};
};

TEST_F(PanelMgrTest, ADialogIsAnnouncedAsItStartsShowingAndOnceItIsGone)
{
    UsePanel({.name = PanelName::Panel_LevelUp});
    std::vector<std::string> heard;
    // Both listeners write to one list, so the final check also proves the order of the two
    // signals.
    const engine::Connection showing = Mgr().PanelShowing.Connect(
        [&](PanelName panel) { heard.push_back("showing " + std::string(ToString(panel))); });
    const engine::Connection hidden =
        Mgr().PanelHidden.Connect([&](PanelName panel) { heard.push_back("hidden " + std::string(ToString(panel))); });
    Mgr().ShowPanel(PanelName::Panel_LevelUp);
    // Checked without advancing time: the signal must be raised inside ShowPanel.
    EXPECT_THAT(heard, ElementsAre("showing Panel_LevelUp"));
    Panel(PanelName::Panel_LevelUp)->Close();
    Advance(1.0);
    EXPECT_FALSE(Mgr().IsOpen(PanelName::Panel_LevelUp));
    EXPECT_THAT(heard, ElementsAre("showing Panel_LevelUp", "hidden Panel_LevelUp"));
}

TEST_F(PanelMgrTest, NomalPanelOpensAndClosesInHookOrder)
{
    UsePanel({.name = PanelName::Panel_LevelUp});
    int shows = 0;
    Mgr().ActionShow = [&] { ++shows; };
    Mgr().ShowPanel(PanelName::Panel_LevelUp, {7});

    // A panel without an animation runs through the whole sequence inside ShowPanel, so OnShowed
    // is already there before a frame has passed.
    EXPECT_THAT(TakeHooks(),
                ElementsAre("Panel_LevelUp.OnInit", "Panel_LevelUp.OnInitFront", "Panel_LevelUp.OnInitSkinFront",
                            "Panel_LevelUp.OnInitSkin", "Panel_LevelUp.OnShowing", "Panel_LevelUp.OnShowed"));
    EXPECT_EQ(shows, 1);
    ProbePanel *panel = Panel(PanelName::Panel_LevelUp);
    ASSERT_NE(panel, nullptr);
    // The list given to ShowPanel reaches the panel as its arguments, here the single value 7.
    EXPECT_EQ(panel->FirstArg(), 7);
    EXPECT_EQ(Mgr().current(), panel);

    // In the panel layer; the mask behind the skin.
    engine::Node &node = panel->GetNode();
    EXPECT_EQ(node.GetName(), "Panel_LevelUp");
    ASSERT_NE(node.GetParent(), nullptr);
    EXPECT_EQ(node.GetParent()->GetName(), "Panel");
    EXPECT_EQ(node.GetParent()->GetComponent<engine::Canvas>()->GetSortingOrder(), 200);
    ASSERT_EQ(node.ChildCount(), 2u);
    // Children are drawn in order, so the mask has to be child 0 to stay behind the skin at child
    // 1.
    EXPECT_EQ(node.GetChild(0)->GetName(), "PanelMask");
    EXPECT_EQ(node.GetChild(1), panel->skin());
    EXPECT_EQ(node.GetChild(0)->GetRectSize(), (Vec2{1080.0f, 1920.0f}));

    // Taken before closing, because it is the one way left to see when the node really goes.
    const engine::Ref<engine::Node> ref(node);
    panel->Close();
    // Close runs OnHideDone and takes the panel off the open list at once, but the node itself
    // lives until the next frame. The Destroyed hook therefore appears only after Step.
    EXPECT_THAT(TakeHooks(), ElementsAre("Panel_LevelUp.OnHideDone"));
    EXPECT_FALSE(Mgr().IsOpen(PanelName::Panel_LevelUp));
    Step();
    EXPECT_FALSE(ref);
    EXPECT_THAT(TakeHooks(), ElementsAre("Panel_LevelUp.Destroyed"));
}

TEST_F(PanelMgrTest, AnimatedPanelShowsAfterItsDurationAndIsDestroyedAfterTheReverse)
{
    UsePanel({.name = PanelName::Panel_Gold, .show = Show::CenterScaleBigNomal, .duration = 0.5f});
    Mgr().ShowPanel(PanelName::Panel_Gold);
    // With a duration set, opening stops at OnShowing until the animation has finished.
    EXPECT_EQ(TakeHooks().back(), "Panel_Gold.OnShowing");
    engine::Node &node = Panel(PanelName::Panel_Gold)->GetNode();

    Advance(0.25);
    EXPECT_TRUE(hooks.empty());
    // Halfway through the 0.5 s the scale must lie clearly between its ends. The wide bounds keep
    // the check independent of the exact easing curve.
    EXPECT_GT(node.GetLocalScale().x, 0.1f);
    EXPECT_LT(node.GetLocalScale().x, 0.9f);
    // 0.25 + 0.35 makes 0.6 s, which is past the 0.5 s duration with some frames to spare.
    Advance(0.35);
    EXPECT_THAT(TakeHooks(), ElementsAre("Panel_Gold.OnShowed"));
    EXPECT_FLOAT_EQ(node.GetLocalScale().x, 1.0f);

    Mgr().HidePanel(PanelName::Panel_Gold);
    // The panel leaves panelsDethList as soon as closing starts, while IsOpen stays true until the
    // reverse animation ends. The two must not be taken for the same state.
    EXPECT_TRUE(Mgr().panelsDethList().empty());
    EXPECT_TRUE(Mgr().IsOpen(PanelName::Panel_Gold)); // still open while it closes
    Advance(0.25);
    EXPECT_TRUE(hooks.empty());
    EXPECT_LT(node.GetLocalScale().x, 0.9f);
    Advance(0.35);
    EXPECT_THAT(TakeHooks(), ElementsAre("Panel_Gold.OnHideDone", "Panel_Gold.Destroyed"));
}

// The state a show style must have in its first frames. Closing plays back towards the same
// position and scale, so one row serves both directions.
struct StyleCase
{
    Show style;
    Vec3 positionAtStart;
    Vec3 scaleAtStart;
    float alphaAtStart;
};

class PanelShowStyleTest : public PanelMgrTest, public testing::WithParamInterface<StyleCase>
{
};

TEST_P(PanelShowStyleTest, OpensFromItsStartAndClosesBackToIt)
{
    const StyleCase c = GetParam();
    UsePanel({.name = PanelName::Panel_Gold, .show = c.style, .duration = 0.5f});
    Mgr().ShowPanel(PanelName::Panel_Gold);
    engine::Node &node = Panel(PanelName::Panel_Gold)->GetNode();
    // Looks the group up on each call and counts a panel without a CanvasGroup as fully opaque, so
    // styles that don't fade can share the same checks.
    auto alpha = [&]
    {
        const auto *group = node.GetComponent<engine::CanvasGroup>();
        return group != nullptr ? group->GetAlpha() : 1.0f;
    };
    Step(2); // the tweens start on the frame after the request
    // Two frames have already moved the tween a little, hence the tolerances: 60 of 1000 units for
    // a slide and 0.1 for scale and alpha.
    EXPECT_NEAR(node.GetLocalScale().x, c.scaleAtStart.x, 0.1f);
    EXPECT_NEAR(alpha(), c.alphaAtStart, 0.1f);
    if (c.style != Show::SomeplaceToSlide)
    {
        EXPECT_NEAR(node.GetLocalPosition().x, c.positionAtStart.x, 60.0f);
        EXPECT_NEAR(node.GetLocalPosition().y, c.positionAtStart.y, 60.0f);
    }
    else
    {
        // Somewhere in [0, 1920) × [0, 1080), on its way to the centre.
        EXPECT_GE(node.GetLocalPosition().x, 0.0f);
        EXPECT_LT(node.GetLocalPosition().x, 1920.0f);
        EXPECT_GE(node.GetLocalPosition().y, 0.0f);
        EXPECT_LT(node.GetLocalPosition().y, 1080.0f);
    }
    Advance(0.6);
    EXPECT_EQ(TakeHooks().back(), "Panel_Gold.OnShowed");
    // Compared exactly: the animation must land on its end values and leave no remainder.
    EXPECT_EQ(node.GetLocalPosition(), (Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(node.GetLocalScale(), (Vec3{1.0f, 1.0f, 1.0f}));
    EXPECT_FLOAT_EQ(alpha(), 1.0f);

    Mgr().HidePanel(PanelName::Panel_Gold);
    // 0.45 of 0.5 s leaves the panel close to its starting state but not yet destroyed, so the
    // node can still be read. The further 0.15 s takes it past the end.
    Advance(0.45);
    EXPECT_TRUE(hooks.empty());
    // This style starts from a varying place, so its row has no position to compare with; the
    // zeros there are unused.
    if (c.style != Show::SomeplaceToSlide)
    {
        EXPECT_NEAR(node.GetLocalPosition().x, c.positionAtStart.x, 60.0f);
        EXPECT_NEAR(node.GetLocalPosition().y, c.positionAtStart.y, 60.0f);
    }
    EXPECT_NEAR(node.GetLocalScale().x, c.scaleAtStart.x, 0.15f);
    Advance(0.15);
    EXPECT_THAT(TakeHooks(), ElementsAre("Panel_Gold.OnHideDone", "Panel_Gold.Destroyed"));
}

// The slides start 1000 units from the centre, with positive y for UpToSlide and negative y for
// DownToSlide. The left and right slides also fade in from alpha 0. CenterScaleBigNomal and
// SomeplaceToSlide grow from scale 0.
INSTANTIATE_TEST_SUITE_P(Styles, PanelShowStyleTest,
                         testing::Values(StyleCase{Show::CenterScaleBigNomal, {0, 0, 0}, {0, 0, 0}, 1.0f},
                                         StyleCase{Show::UpToSlide, {0, 1000, 0}, {1, 1, 1}, 1.0f},
                                         StyleCase{Show::DownToSlide, {0, -1000, 0}, {1, 1, 1}, 1.0f},
                                         StyleCase{Show::LeftToSlide, {-1000, 0, 0}, {1, 1, 1}, 0.0f},
                                         StyleCase{Show::RightToSlide, {1000, 0, 0}, {1, 1, 1}, 0.0f},
                                         StyleCase{Show::SomeplaceToSlide, {0, 0, 0}, {0, 0, 0}, 1.0f}));

TEST_F(PanelMgrTest, WaitingRequestsAreServedInOrderAndKeepTheirFirstArguments)
{
    UsePanel({.name = PanelName::Panel_red_bag});
    UsePanel({.name = PanelName::Panel_LevelUp});
    UsePanel({.name = PanelName::Panel_Lottery});
    UsePanel({.name = PanelName::Panel_Restart});
    // Opens at once because nothing else is open; the requests after it have to wait while this
    // panel stays.
    Mgr().ShowPanel(PanelName::Panel_red_bag);
    Mgr().ShowPanel(PanelName::Panel_LevelUp, {1});
    Mgr().ShowPanel(PanelName::Panel_Lottery, {2});
    Mgr().ShowPanel(PanelName::Panel_LevelUp, {99}); // already waiting: ignored
    Mgr().ShowPanel(PanelName::Panel_Restart, {3});
    Mgr().ShowPanel(PanelName::Panel_red_bag, {4}); // already open: ignored
    // Drops the hooks of Panel_red_bag's own opening. The later count of zero for its OnInit
    // relies on this.
    TakeHooks();
    ASSERT_EQ(Mgr().cachePanel().size(), 3u);
    EXPECT_EQ(Mgr().cachePanel()[0].panelName, PanelName::Panel_LevelUp);
    EXPECT_EQ(Mgr().cachePanel()[1].panelName, PanelName::Panel_Lottery);
    EXPECT_EQ(Mgr().cachePanel()[2].panelName, PanelName::Panel_Restart);
    // A waiting panel is just an entry in the queue; no panel object exists for it yet.
    EXPECT_EQ(Panel(PanelName::Panel_LevelUp), nullptr);

    // The next panel must open inside this call, without a frame in between. The steps below
    // repeat that with Close and CloseImmediate, so three ways of ending a panel are shown to
    // serve the queue.
    Mgr().DestroyPanel(PanelName::Panel_red_bag);
    ASSERT_NE(Panel(PanelName::Panel_LevelUp), nullptr);
    // The first request passed {1} and the repeated one {99}; the waiting entry must keep the 1.
    EXPECT_EQ(Panel(PanelName::Panel_LevelUp)->FirstArg(), 1);
    ASSERT_EQ(Mgr().cachePanel().size(), 2u);
    EXPECT_EQ(Mgr().cachePanel()[0].panelName, PanelName::Panel_Lottery);
    EXPECT_EQ(Mgr().cachePanel()[1].panelName, PanelName::Panel_Restart);

    Panel(PanelName::Panel_LevelUp)->Close();
    ASSERT_NE(Panel(PanelName::Panel_Lottery), nullptr);
    EXPECT_EQ(Panel(PanelName::Panel_Lottery)->FirstArg(), 2);
    Panel(PanelName::Panel_Lottery)->CloseImmediate();
    ASSERT_NE(Panel(PanelName::Panel_Restart), nullptr);
    EXPECT_EQ(Panel(PanelName::Panel_Restart)->FirstArg(), 3);
    EXPECT_TRUE(Mgr().cachePanel().empty());
    // Exactly one OnInit per opening: the ignored requests opened nothing.
    const HookLog log = TakeHooks();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Panel_LevelUp.OnInit"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Panel_red_bag.OnInit"), 0);
}

TEST_F(PanelMgrTest, RequestDuringTheClosingAnimationOpensRightAfterDestruction)
{
    UsePanel({.name = PanelName::Panel_Gold, .show = Show::CenterScaleBigNomal});
    UsePanel({.name = PanelName::Panel_LevelUp});
    Mgr().ShowPanel(PanelName::Panel_Gold);
    Advance(0.6);
    Mgr().HidePanel(PanelName::Panel_Gold);
    Advance(0.2);
    // Arrives 0.2 s into the closing animation, when Panel_Gold still counts as open, so the
    // request has to wait.
    Mgr().ShowPanel(PanelName::Panel_LevelUp);
    EXPECT_EQ(Panel(PanelName::Panel_LevelUp), nullptr);
    TakeHooks();
    Advance(0.4);
    const HookLog log = TakeHooks();
    // Guards the two index reads below. Just the first two entries are compared, so the test
    // doesn't fix where the rest of the hooks fall.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "Panel_Gold.OnHideDone");
    EXPECT_EQ(log[1], "Panel_LevelUp.OnInit");
    EXPECT_NE(Panel(PanelName::Panel_LevelUp), nullptr);
}

// One mask style with the alpha its black image must have and whether a click on it closes the
// panel.
struct MaskCase
{
    Mask style;
    float alpha;
    bool closes;
};

class PanelMaskTest : public PanelMgrTest, public testing::WithParamInterface<MaskCase>
{
};

TEST_P(PanelMaskTest, MaskCoversTheScreenAndClosesOnlyWhenItsStyleSays)
{
    const MaskCase c = GetParam();
    // Something clickable on the board beneath the panel.
    engine::Node &beneath = engine::Node::CreateUi("Btn_Board", canvas.Get());
    beneath.SetSizeDelta({1080.0f, 1920.0f});
    beneath.AddComponent<engine::Image>();
    int boardClicks = 0;
    beneath.AddComponent<ButtonEx>().onLeftClick = [&](engine::Node &) { ++boardClicks; };

    UsePanel({.name = PanelName::Panel_Gold, .show = Show::CenterScaleBigNomal, .mask = c.style});
    Mgr().ShowPanel(PanelName::Panel_Gold);
    Advance(0.6);
    engine::Node &mask = *Panel(PanelName::Panel_Gold)->GetNode().GetChild(0);
    EXPECT_EQ(mask.GetComponent<engine::Image>()->GetColor(), (engine::Color{0.0f, 0.0f, 0.0f, c.alpha}));
    TakeHooks();

    testing_support::PointerDriver(Eng()).Click(kOffSkin);
    // Holds for the fully transparent styles too: a mask with alpha 0 must still take the click
    // away from the board.
    EXPECT_EQ(boardClicks, 0);
    EXPECT_TRUE(hooks.empty()); // a closing mask closes with the animation
    Advance(0.6);
    if (c.closes)
    {
        EXPECT_THAT(TakeHooks(), ElementsAre("Panel_Gold.OnHideDone", "Panel_Gold.Destroyed"));
        // The same point as before now reaches the button, which shows that the mask, and not the
        // position, stopped the first click.
        testing_support::PointerDriver(Eng()).Click(kOffSkin);
        EXPECT_EQ(boardClicks, 1); // with the panel gone the board is reachable again
    }
    else
    {
        // After a click on a mask that doesn't close, no hook may have run, even with time for a
        // whole closing animation.
        EXPECT_TRUE(hooks.empty());
        EXPECT_TRUE(Mgr().IsOpen(PanelName::Panel_Gold));
    }
}

// Closing and alpha are independent: Opacity, Translucence and Lucency close on a click, while
// their None variants look the same and stay open. Plain None is transparent and stays open as
// well.
INSTANTIATE_TEST_SUITE_P(Styles, PanelMaskTest,
                         testing::Values(MaskCase{Mask::None, 0.0f, false}, MaskCase{Mask::OpacityNone, 1.0f, false},
                                         MaskCase{Mask::Opacity, 1.0f, true},
                                         MaskCase{Mask::TranslucenceNone, 0.9f, false},
                                         MaskCase{Mask::Translucence, 0.9f, true},
                                         MaskCase{Mask::LucencyNone, 0.0f, false},
                                         MaskCase{Mask::Lucency, 0.0f, true}));

TEST_F(PanelMgrTest, SubCanvasesAreLiftedByTheirLayer)
{
    UsePanel({.name = PanelName::Panel_LevelUp});
    Mgr().ShowPanel(PanelName::Panel_LevelUp);
    engine::Node *sub = Panel(PanelName::Panel_LevelUp)->skin()->Find("Sub");
    ASSERT_NE(sub, nullptr);
    // The Panel layer sorts at 200, so the sub-canvas ends up 3 above it. The effective order is
    // checked too, since that is the value after the parent canvases are taken into account.
    EXPECT_EQ(sub->GetComponent<engine::Canvas>()->GetSortingOrder(), 203);
    EXPECT_EQ(sub->GetComponent<engine::Canvas>()->GetEffectiveSortingOrder(), 203);
}

TEST_F(PanelMgrTest, ClosingAPanelThatIsNotOpenLogsAndStillRaisesActionHide)
{
    int hides = 0;
    Mgr().ActionHide = [&] { ++hides; };
    // Nothing was opened, so this takes the path for a missing panel. Callers waiting on
    // ActionHide must still be told exactly once.
    Mgr().HidePanel(PanelName::Panel_Withdraw);
    EXPECT_TRUE(Logged("关闭的 Panel_Withdraw 面板不存在!"));
    EXPECT_EQ(hides, 1);
}

TEST_F(PanelMgrTest, APanelWithoutItsSkinIsNotOpenedAndLeavesNoFrozenDialog)
{
    UsePanel({.name = PanelName::Panel_Version, .skin = "Panel/Test/NoSuchSkin"});
    Mgr().ShowPanel(PanelName::Panel_Version);
    // Two messages are expected for one cause: the lookup of the skin fails first, then the
    // creation that needed it.
    EXPECT_TRUE(Logged("Resources中找不到资源：Panel/Test/NoSuchSkin"));
    EXPECT_TRUE(Logged("从Resource创建对象失败：Panel/Test/NoSuchSkin"));
    // A panel left registered here would make later requests wait behind a dialog that can't be
    // seen.
    EXPECT_FALSE(Mgr().AnyOpen());
    const HookLog log = TakeHooks();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Panel_Version.OnShowing"), 0);
}

/// Two taps can land in one frame, or a tap during the closing animation: once closing has started,
/// however it started, the panel's buttons no longer reach it.
TEST_F(PanelMgrTest, OnceClosingStartsTheButtonsNoLongerReachThePanel)
{
    // Events are injected directly, so the closing click and the tap on the button can wait
    // together for the same frame.
    auto &events = Eng().GetService<engine::EventSystem>();
    for (const bool byMask : {false, true})
    {
        SCOPED_TRACE(byMask ? "closed by the mask" : "closed by the manager");
        UsePanel({.name = PanelName::Panel_Gold, .show = Show::CenterScaleBigNomal, .mask = Mask::Translucence});
        Mgr().ShowPanel(PanelName::Panel_Gold);
        Advance(0.6);
        ProbePanel *panel = Panel(PanelName::Panel_Gold);
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isClosing());
        // Worked out while the panel stands at full scale, because the closing animation shrinks
        // it and moves the button on the screen.
        const Vec2 ok = testing_support::PointerDriver::ScreenPointOf(*panel->skin()->Find("Btn_Ok"));
        TakeHooks();
        // A control: the button must answer now, or the empty log after closing would prove
        // nothing.
        testing_support::PointerDriver(Eng()).Click(ok);
        EXPECT_THAT(TakeHooks(),
                    ElementsAre("Panel_Gold.OnDown:Btn_Ok", "Panel_Gold.OnUp:Btn_Ok", "Panel_Gold.OnClick:Btn_Ok"));
        if (byMask)
        {
            // The mask's click and a tap on the button, in one frame.
            events.InjectPointerDown(kOffSkin);
            events.InjectPointerUp(kOffSkin);
        }
        else
        {
            Mgr().HidePanel(PanelName::Panel_Gold);
        }
        // Queued after the closing click or call, so by the time this tap is handled the panel has
        // already begun to close.
        events.InjectPointerDown(ok);
        events.InjectPointerUp(ok);
        Step(1);
        EXPECT_TRUE(panel->isClosing());
        // Not even OnDown may arrive, although the panel still exists and its animation is
        // running.
        EXPECT_TRUE(TakeHooks().empty());
        Advance(0.6);
        // Also needed by the next round: a panel still open would make its ShowPanel wait or be
        // ignored.
        EXPECT_FALSE(Mgr().AnyOpen());
    }
}

TEST_F(PanelMgrTest, CloseAllPanelStartsClosingEveryOpenPanel)
{
    UsePanel({.name = PanelName::Panel_Gold, .show = Show::UpToSlide});
    Mgr().ShowPanel(PanelName::Panel_Gold);
    // Called straight after ShowPanel with no time in between, so closing has to work while the
    // opening animation has yet to run.
    Mgr().CloseAllPanel();
    EXPECT_TRUE(Mgr().panelsDethList().empty());
    Advance(0.6);
    EXPECT_FALSE(Mgr().AnyOpen());
}

TEST_F(PanelMgrTest, WithoutACanvasTheLayersCannotBeBuilt)
{
    engine::Destroy(*canvas);
    // Destruction is deferred, so a frame must pass before the canvas is really gone and the
    // layers have nothing to attach to.
    Step();
    engine::Node &loose = engine::Node::CreateUi("Loose");
    LayerMgr::GetInstance().SetLayer(loose, LayerType::Tips);
    EXPECT_TRUE(Logged("场景中不存在Canvas ,请创建！"));
    // On failure the node keeps the state it had, with no parent, instead of landing in a
    // half-built layer.
    EXPECT_EQ(loose.GetParent(), nullptr);
}

TEST_F(PanelMgrTest, GetShowStyleOnlyGivesTheSevenStyles)
{
    UsePanel({.name = PanelName::Panel_Gold});
    Mgr().ShowPanel(PanelName::Panel_Gold);
    PanelBase *panel = Panel(PanelName::Panel_Gold);
    std::set<Show> seen;
    // Repeated calls on the same panel may give different styles, so many are drawn and each must
    // lie in 0 to 6, which makes seven values.
    for (int i = 0; i < 400; ++i)
    {
        const Show style = panel->GetShowStyle();
        EXPECT_GE(static_cast<int>(style), 0);
        EXPECT_LE(static_cast<int>(style), 6);
        seen.insert(style);
    }
    // Asks just for more than one distinct style, so the test doesn't depend on how often each one
    // turns up.
    EXPECT_GT(seen.size(), 1u);
}

} // namespace
