/*
 * Opens a probe panel on the test skin and checks which of its nodes are wired for pointer input
 * and by which kind of button, then tests the extended button by itself. Panel events arrive in
 * the fixture's hook list, while the callbacks of the single button push their labels into
 * `calls`. Both lists are emptied on reading, so an expectation covers the input since the last
 * read.
 */
#include "ui/ViewBase.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/ButtonEx.h"
#include "ui/PanelMgr.h"
#include "ui/UiFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using testing::ElementsAre;
using ui_test::HookLog;

namespace
{

class ViewBaseTest : public ui_test::UiFixture
{
  protected:
    engine::Node &OpenTestPanel()
    {
        UsePanel({.name = PanelName::Panel_LevelUp});
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_LevelUp);
        // Drops the hooks of the opening, leaving the log to the pointer events that follow.
        TakeHooks();
        return *Panel(PanelName::Panel_LevelUp)->skin();
    }
};

TEST_F(ViewBaseTest, BtnNodesWithoutAButtonGetAButtonExForClickDownAndUp)
{
    engine::Node &skin = OpenTestPanel();
    engine::Node &ok = *skin.Find("Btn_Ok");
    ASSERT_NE(ok.GetComponent<ButtonEx>(), nullptr);
    testing_support::PointerDriver pointer(Eng());
    const engine::Vec2 at = testing_support::PointerDriver::ScreenPointOf(ok);
    pointer.Down(at);
    EXPECT_THAT(TakeHooks(), ElementsAre("Panel_LevelUp.OnDown:Btn_Ok"));
    pointer.Up(at);
    // The release reports OnUp before OnClick.
    EXPECT_THAT(TakeHooks(), ElementsAre("Panel_LevelUp.OnUp:Btn_Ok", "Panel_LevelUp.OnClick:Btn_Ok"));
}

TEST_F(ViewBaseTest, BtnNodesWithAStandardButtonOnlyClick)
{
    engine::Node &skin = OpenTestPanel();
    engine::Node &close = *skin.Find("Btn_Close");
    // This node brings its own button in the skin, so no ButtonEx is added and the panel hears
    // neither OnDown nor OnUp from it.
    EXPECT_EQ(close.GetComponent<ButtonEx>(), nullptr);
    testing_support::PointerDriver pointer(Eng());
    const engine::Vec2 at = testing_support::PointerDriver::ScreenPointOf(close);
    pointer.Click(at);
    pointer.Click(at); // a double click is two clicks of the standard event
    EXPECT_THAT(TakeHooks(), ElementsAre("Panel_LevelUp.OnClick:Btn_Close", "Panel_LevelUp.OnClick:Btn_Close"));
}

TEST_F(ViewBaseTest, OnlyNamesBeginningWithBtnAreWiredInactiveOnesIncluded)
{
    engine::Node &skin = OpenTestPanel();
    EXPECT_NE(skin.Find("Btn_Hidden")->GetComponent<ButtonEx>(), nullptr);
    // The prefix must stand at the very start and match in case: this name has it one letter in,
    // and the next has a small b.
    EXPECT_EQ(skin.Find("XBtn_Side")->GetComponent<engine::Button>(), nullptr);
    EXPECT_EQ(skin.Find("btn_lower")->GetComponent<engine::Button>(), nullptr);
    EXPECT_EQ(skin.Find("Title")->GetComponent<engine::Button>(), nullptr);
}

TEST_F(ViewBaseTest, AViewWithoutSkinPathGetsAnEmptySkinNode)
{
    // With an empty path the probe leaves mainSkinPath alone, so the panel opens without a skin to
    // load.
    UsePanel({.name = PanelName::Panel_LevelUp, .skin = ""});
    PanelMgr::GetInstance().ShowPanel(PanelName::Panel_LevelUp);
    engine::Node *skin = Panel(PanelName::Panel_LevelUp)->skin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetName(), "Skin");
    EXPECT_EQ(skin->ChildCount(), 0u);
    EXPECT_EQ(skin->GetParent(), &Panel(PanelName::Panel_LevelUp)->GetNode());
}

class ButtonExTest : public ui_test::UiFixture
{
  protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        engine::Node &node = engine::Node::CreateUi("Btn", canvas.Get());
        node.SetSizeDelta({200.0f, 200.0f});
        node.AddComponent<engine::Image>();
        button = &node.AddComponent<ButtonEx>();
        // Makes one callback per label. The inner lambda keeps just the pointer, which is enough
        // because the labels are string literals and live as long as the program.
        auto record = [this](const char *what) { return [this, what](engine::Node &) { calls.push_back(what); }; };
        button->onLeftClick = record("left");
        button->onDoubleClick = record("double");
        button->onMiddleClick = record("middle");
        button->onRightClick = record("right");
        button->onEnter = record("enter");
        button->onExit = record("exit");
        button->onDown = record("down");
        button->onUp = record("up");
        button->onDeselect = record("deselect");
        // Logged under its own label so that the tests can tell the standard click event from
        // onLeftClick.
        button->onClick.Connect([this] { calls.push_back("onClick"); }).Release();
        // Needs the engine, which is ready only after the base set-up, hence the optional in place
        // of a plain member.
        driver.emplace(Eng());
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    ButtonEx *button = nullptr;
    std::vector<std::string> calls;
    std::optional<testing_support::PointerDriver> driver;
    const engine::Vec2 centre{540.0f, 960.0f};
    // The button is 200 units wide and high around the centre, so it covers x from 440 to 640 and
    // y from 860 to 1060, far from this point.
    const engine::Vec2 outside{50.0f, 50.0f};
};

TEST_F(ButtonExTest, ClicksGoByPointerButtonAndClickCount)
{
    driver->Move(centre);
    EXPECT_THAT(Take(), ElementsAre("enter"));
    driver->Click(centre);
    driver->Click(centre);
    driver->Click(centre);
    // Of three quick clicks the first counts as left, the second as double and the third as
    // neither, while onClick fires for all three.
    EXPECT_THAT(Take(), ElementsAre("down", "up", "onClick", "left", "down", "up", "onClick", "double", "down", "up",
                                    "onClick"));
    Advance(1.0);
    driver->Click(centre, engine::PointerButton::Right);
    driver->Click(centre, engine::PointerButton::Middle);
    // The other two pointer buttons have their own callbacks and don't raise onClick.
    EXPECT_THAT(Take(), ElementsAre("down", "up", "right", "down", "up", "middle"));
    driver->Move(outside);
    EXPECT_THAT(Take(), ElementsAre("exit"));
    driver->Click(outside);
    // Moving away gave just "exit"; the button is deselected by the click elsewhere.
    EXPECT_THAT(Take(), ElementsAre("deselect"));
}

TEST_F(ButtonExTest, CallbacksFireEvenWhenNotInteractableButTheClickEventDoesNot)
{
    button->SetInteractable(false);
    driver->Click(centre);
    // Kept in a local because Take empties the list and two searches follow. Other callbacks may
    // be in it too, as only these two labels are checked.
    const auto got = Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "left"), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), "onClick"), got.end());
}

} // namespace
