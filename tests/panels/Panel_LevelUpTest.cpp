/*
 * Opens the level-up dialog, leaves it by either button and checks the counters, events and
 * signals that result. Opening raises the stored level, while closing resets the experience,
 * counts the close and may ask for an interstitial. The rule for that request is also tested
 * directly, over a table of setting strings. DataManager holds the level and the close count
 * outside the dialog, so the tests set or reset them before they open it.
 */
#include "panels/Panel_LevelUp.h"

#include "DialogFixture.h"
#include "data/DataManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using LevelUpTest = panels_test::DialogFixture;

TEST_F(LevelUpTest, OpeningRaisesTheLevelByOneAndShowsIt)
{
    // With an argument this stores the level, so opening has to turn 4 into 5.
    DataManager::getLevel(4);
    ASSERT_NE(Open(PanelName::Panel_LevelUp), nullptr);
    EXPECT_EQ(DataManager::getLevel(), 5);
    EXPECT_EQ(DataManager::getMaxLevel(), 5);
    EXPECT_EQ(TextOf(PanelName::Panel_LevelUp, "LeveNumber"), "5");
    EXPECT_TRUE(Config::isLevelShow);
    EXPECT_EQ(Tracked("grade_dialog_show").size(), 1u);
    EXPECT_EQ(CountAttribution("Level_upgrade"), 1);
    EXPECT_EQ(UserAdds("grade_number"), 1);
    const auto calls = HostCalls();
    // The list must not be empty before back() is used. The call looked for is the last one, so
    // nothing may reach the host after it while the dialog opens.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back()["method"], "Day2Open");
    EXPECT_EQ(calls.back()["args"], nlohmann::json::array({"Levelup", 5}));
}

TEST_F(LevelUpTest, EitherButtonClosesCountsAndResetsTheExperience)
{
    struct Case
    {
        const char *button;
        std::size_t continueEvents;
    };
    for (const Case c : {Case{"Btn_Continue", 1u}, Case{"Btn_Close", 0u}})
    {
        SCOPED_TRACE(c.button);
        // This also clears the close count that getLevelNum returns, so both rounds expect exactly
        // 1.
        DataManager::resetGiveUpNum();
        // 37 is a value that closing has to replace: the experience starts again at 1, not at 0.
        DataManager::getExp(37);
        int levelUps = 0;
        const auto id = Config::LevelUp.Connect([&] { ++levelUps; });
        // Recorded events pile up over both rounds, so the difference is compared and not the
        // total.
        const std::size_t before = Tracked("grade_dialog_click_continue").size();
        ASSERT_NE(Open(PanelName::Panel_LevelUp), nullptr);
        Click(PanelName::Panel_LevelUp, c.button);
        EXPECT_FALSE(IsOpen(PanelName::Panel_LevelUp));
        EXPECT_FALSE(Config::isLevelShow);
        EXPECT_EQ(DataManager::getLevelNum(), 1);
        EXPECT_EQ(DataManager::getExp(), 1);
        EXPECT_EQ(levelUps, 1);
        EXPECT_EQ(Tracked("grade_dialog_click_continue").size() - before, c.continueEvents);
        Step(1);
    }
}

TEST_F(LevelUpTest, ClosingRunsTheHeldBackRedPacketOnceTheDialogIsGone)
{
    ASSERT_NE(Open(PanelName::Panel_LevelUp), nullptr);
    // The main scene holds the red packet back while the level-up dialog is up.
    bool levelShowWhenRun = true;
    // Both flags start as the opposite of what is expected, so a handler that never ran could not
    // pass the checks.
    bool levelUpOpenWhenRun = true;
    int runs = 0;
    const engine::Connection deferred = Config::showRedBag.Connect(
        [&]
        {
            ++runs;
            levelShowWhenRun = Config::isLevelShow;
            levelUpOpenWhenRun = IsOpen(PanelName::Panel_LevelUp);
        });
    Click(PanelName::Panel_LevelUp, "Btn_Continue");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(levelShowWhenRun);
    EXPECT_FALSE(levelUpOpenWhenRun);
}

TEST_F(LevelUpTest, LevelAttributionOnlyUpToSeven)
{
    // 7 and 8 lie on the two sides of the limit. For 8 the stored level is 7, opening raises it to
    // 8, and no attribution may be sent.
    for (int newLevel : {1, 2, 7, 8, 12})
    {
        SCOPED_TRACE(newLevel);
        DataManager::getLevel(newLevel - 1);
        ASSERT_NE(Open(PanelName::Panel_LevelUp), nullptr);
        EXPECT_EQ(CountAttribution("highlevel_over" + std::to_string(newLevel)), newLevel <= 7 ? 1 : 0);
        Click(PanelName::Panel_LevelUp, "Btn_Close");
    }
}

TEST_F(LevelUpTest, InterstitialFollowsEveryNthClose)
{
    struct Case
    {
        const char *setting;
        std::vector<int> due; // among closes 1..8
    };
    // An empty setting falls back to 4, and "0" turns the interstitial off. "2.9" is cut to 2, so
    // closes 2, 4, 6 and 8 are due, and "-1" acts like 1. Text that is not wholly a decimal
    // number, such as "4x" or "0x4", gives none.
    const Case cases[] = {
        {"", {4, 8}},
        {"0", {}},
        {"1", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"-1", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"3", {3, 6}},
        {"2.9", {2, 4, 6, 8}},
        {"abc", {}},
        {"4x", {}},
        {"0x4", {}},
        {"nan", {}},
    };
    for (const Case &c : cases)
    {
        std::vector<int> due;
        for (int close = 1; close <= 8; ++close)
        {
            if (Panel_LevelUp::InterstitialDue(c.setting, close))
            {
                due.push_back(close);
            }
        }
        EXPECT_EQ(due, c.due) << '"' << c.setting << '"';
    }
}

TEST_F(LevelUpTest, TheCloseCountDrivesTheInterstitialAndStartsAgainAfterAReset)
{
    // The setting absent from the stored configuration: every fourth close.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        DataManager::resetGiveUpNum(); // what the main scene does when it initialises
        for (int close = 1; close <= 4; ++close)
        {
            // Without clearing, "level_num>>>>1" from the first round would still be found in the
            // second and hide a count that did not restart.
            logLines.clear();
            // Taken before the dialog opens, so the difference covers this one opening and close.
            const int asked = CountAttribution("ad_inter_readyshow");
            ASSERT_NE(Open(PanelName::Panel_LevelUp), nullptr);
            Click(PanelName::Panel_LevelUp, "Btn_Continue");
            // This line carries the interval in use, here the fallback of 4, while the next one
            // carries the running count of closes.
            EXPECT_TRUE(Logged("level>>>>4"));
            EXPECT_TRUE(Logged("level_num>>>>" + std::to_string(close)));
            // Every interstitial request is reported, whether one is ready or not.
            EXPECT_EQ(CountAttribution("ad_inter_readyshow") - asked, close == 4 ? 1 : 0) << close;
        }
    }
}

TEST_F(LevelUpTest, WithoutCashOutTheBackdropIsHiddenButStillMarksTheAdPlace)
{
    // SetConfig takes a plain function pointer, so the lambda must not capture anything.
    SetConfig([](ConfigInfo &info) { info.cash_out = false; });
    auto *panel = dynamic_cast<Panel_LevelUp *>(Open(PanelName::Panel_LevelUp));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->adBcImage(), nullptr);
    EXPECT_EQ(panel->adBcImage()->GetNode().GetName(), "ImageBc");
    // Only the node is switched off. The image has to remain reachable through the panel, since
    // the place for the ad is still taken from it.
    EXPECT_FALSE(panel->adBcImage()->GetNode().ActiveSelf());
}

} // namespace
