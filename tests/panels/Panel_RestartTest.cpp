/*
 * Checks the restart dialog alone, then the behaviour it shares with the level-up and checkpoint
 * dialogs. Local counters connected to the retry and level-check events show what each button sets
 * off on the board. The shared tests walk a table of dialogs with their arguments, and open and
 * close each one in turn. They cover the common set-up under both cash_out settings and two taps
 * landing in one frame, where the second tap must have no effect.
 */
#include "panels/Panel_Restart.h"

#include "DialogFixture.h"
#include "data/DataManager.h"
#include "panels/Panel_LevelUp.h"
#include "panels/Panel_PassCheckpoint.h"

#include <gtest/gtest.h>

namespace
{

using RestartTest = panels_test::DialogFixture;

TEST_F(RestartTest, ShowsTheScoresAndRestartsForFreeWhenNoVideoIsReady)
{
    // 1234567 is shortened to "1M", while 9999 is still written out in full.
    DataManager::getScore(1234567);
    DataManager::getMaxScore(9999);
    int retries = 0;
    const auto id = Config::RetryEvent.Connect([&] { ++retries; });
    ASSERT_NE(Open(PanelName::Panel_Restart), nullptr);
    EXPECT_EQ(TextOf(PanelName::Panel_Restart, "NowText"), "1M");
    EXPECT_EQ(TextOf(PanelName::Panel_Restart, "Max_Text"), "9999");
    EXPECT_EQ(Tracked("restart_dialog_show").size(), 1u);

    Click(PanelName::Panel_Restart, "Btn_Continue");
    EXPECT_EQ(Tracked("restart_dialog_click_restart").size(), 1u);
    // With no video ready the restart is free, so no video event may be tracked.
    EXPECT_TRUE(Tracked("restart_dialog_rv_show").empty());
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(IsOpen(PanelName::Panel_Restart));
}

// Closing here means the player keeps the current game, so neither event is raised. The close
// button of a lost checkpoint differs: it ends the game and raises both.
TEST_F(RestartTest, CloseLeavesTheBoardAlone)
{
    int retries = 0;
    int judges = 0;
    const auto retryId = Config::RetryEvent.Connect([&] { ++retries; });
    const auto judgeId = Config::JudgeLevelUp.Connect([&] { ++judges; });
    ASSERT_NE(Open(PanelName::Panel_Restart), nullptr);
    Click(PanelName::Panel_Restart, "Btn_Close");
    EXPECT_EQ(Tracked("restart_dialog_click_close").size(), 1u);
    EXPECT_EQ(retries, 0);
    EXPECT_EQ(judges, 0);
    EXPECT_FALSE(IsOpen(PanelName::Panel_Restart));
}

/// The three dialogs open the same way: half a second, no motion, a mask that a click does not close,
/// destroyed when closed; and the money backdrop follows cash_out.
TEST_F(RestartTest, TheThreeDialogsShareTheirSetUpAndFollowCashOut)
{
    struct Case
    {
        PanelName name;
        ViewArgs args;
        const char *backdrop;
    };
    const Case cases[] = {{PanelName::Panel_LevelUp, {}, "ImageBc"},
                          {PanelName::Panel_PassCheckpoint, {true}, "ImageBc"},
                          {PanelName::Panel_Restart, {}, "Image2"}};
    for (bool cashOut : {true, false})
    {
        // Copies the current settings and changes cash_out alone, so the others keep their values.
        // This is saved before the dialogs open, because the backdrop is checked as soon as each
        // one is up.
        HttpDataManager::saveConfig(
            [&]
            {
                ConfigInfo info = HttpDataManager::GetConfigInfo();
                info.cash_out = cashOut;
                return info;
            }());
        for (const Case &c : cases)
        {
            SCOPED_TRACE(std::string(ToString(c.name)) + (cashOut ? " cash_out" : " no cash_out"));
            PanelBase *panel = Open(c.name, c.args);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->type(), c.name);
            EXPECT_EQ(panel->GetOpenDuration(), 0.5f);
            EXPECT_EQ(panel->GetPanelShowStyle(), PanelMgr::PanelShowStyle::Nomal);
            EXPECT_EQ(panel->GetPanelMaskStyle(), PanelMgr::PanelMaskSytle::TranslucenceNone);
            EXPECT_FALSE(panel->cache());
            EXPECT_EQ(panel->skin()->GetRectSize(), canvas->GetRectSize());
            EXPECT_EQ(Part(c.name, c.backdrop).ActiveSelf(), cashOut);
            // A click on the mask leaves it open.
            testing_support::PointerDriver pointer(Eng());
            // Clicks near the screen's corner, where the mask lies, away from the dialog's own
            // buttons.
            pointer.Click({20.0f, 20.0f});
            Step(1);
            EXPECT_TRUE(IsOpen(c.name));
            Click(c.name, "Btn_Close");
            EXPECT_FALSE(IsOpen(c.name));
            // Passes a frame after the close, so the next dialog does not open in the same one.
            Step(1);
        }
    }
}

/// Two taps on the button within one frame, before the closed dialog is destroyed.
TEST_F(RestartTest, ADoubleTapInOneFrameActsOnce)
{
    struct Case
    {
        PanelName name;
        ViewArgs args;
        const char *button;
        int retries;
        int judges;
    };
    // The last two numbers are the retries and level checks expected from two taps together. A
    // lost checkpoint gives one of each, a restart gives a retry alone, and level-up gives
    // neither, so its effect is read from getLevelNum() below.
    const Case cases[] = {{PanelName::Panel_LevelUp, {}, "Btn_Continue", 0, 0},
                          {PanelName::Panel_PassCheckpoint, {false}, "Btn_Lose_Continue", 1, 1},
                          {PanelName::Panel_Restart, {}, "Btn_Continue", 1, 0}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(ToString(c.name));
        // The count read by getLevelNum() outlives a dialog, so it is cleared to keep one case
        // from adding to the next.
        DataManager::resetGiveUpNum();
        int retries = 0;
        int judges = 0;
        // The handlers hold references to the two counters, which are declared first and so are
        // destroyed after the connections.
        const auto retryId = Config::RetryEvent.Connect([&] { ++retries; });
        const auto judgeId = Config::JudgeLevelUp.Connect([&] { ++judges; });
        ASSERT_NE(Open(c.name, c.args), nullptr);
        // Cleared after opening, so the log check below covers the taps alone.
        logLines.clear();
        DoubleTap(c.name, c.button);
        EXPECT_FALSE(IsOpen(c.name));
        EXPECT_EQ(retries, c.retries);
        EXPECT_EQ(judges, c.judges);
        EXPECT_EQ(DataManager::getLevelNum(), c.name == PanelName::Panel_LevelUp ? 1 : 0);
        // The message says that the panel does not exist; it would show that the second tap had
        // tried to close a dialog already gone.
        EXPECT_FALSE(Logged("面板不存在"));
    }
}

} // namespace
