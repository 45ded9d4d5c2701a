/*
 * Checks the dialog shown when a checkpoint is passed (opened with true) or the game is lost
 * (opened with false). The fixture prepares scores and a level, counts retry and level-check
 * events, and notes the checkpoint flag at the moment a level check is raised. Tests open the
 * dialog, compare its texts and tracked events, then leave by a button and read the counters. The
 * order on closing matters throughout: the flag has to be cleared before the level check is
 * raised, or a level-up that is due would be held back.
 */
#include "panels/Panel_PassCheckpoint.h"

#include "DialogFixture.h"
#include "data/DataManager.h"

#include <gtest/gtest.h>

namespace
{

class PassCheckpointTest : public panels_test::DialogFixture
{
  protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // These values come back in the assertions: 12345 is shown as "12K", 65536 rounds up to
        // "66K", and level 3 appears in the tracked events.
        DataManager::getScore(12345);
        DataManager::getMaxScore(65536);
        DataManager::getLevel(3);
        m_retryId = Config::RetryEvent.Connect([this] { ++retries; });
        m_judgeId = Config::JudgeLevelUp.Connect(
            [this]
            {
                ++judges;
                // Copied inside the handler, because a look at the flag after the click couldn't
                // tell whether it was cleared before or after the event.
                checkpointOpenWhenJudged = Config::isOpenCheckpoint;
            });
    }
    void TearDown() override
    {
        DialogFixture::TearDown();
    }

    int retries = 0;
    int judges = 0;
    // Starts as true so that expecting false fails if the event never arrives.
    bool checkpointOpenWhenJudged = true;

  private:
    engine::Connection m_retryId;
    engine::Connection m_judgeId;
};

TEST_F(PassCheckpointTest, APassedCheckpointIsAnnouncedWithTheNewCheckpointNumber)
{
    // As the sphere does it: the checkpoint count rises before the dialog opens.
    DataManager::addLevelScore(1);
    ASSERT_NE(Open(PanelName::Panel_PassCheckpoint, {true}), nullptr);
    const PanelName p = PanelName::Panel_PassCheckpoint;
    EXPECT_TRUE(Part(p, "Win").ActiveSelf());
    EXPECT_FALSE(Part(p, "Lose").ActiveSelf());
    EXPECT_EQ(TextOf(p, "Win_Checkpoint_Text"), "成功通过第 1 关");
    EXPECT_EQ(TextOf(p, "Win_Target_Text"), "512");
    EXPECT_EQ(TextOf(p, "Now_Text"), "12K");
    EXPECT_EQ(TextOf(p, "Data_Text"), "66K");
    EXPECT_TRUE(Config::isOpenCheckpoint);
    const auto shown = Tracked("pass_succeed_dialog_show");
    // The count is asserted first because the next line indexes the first entry.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["properties"]["level"], 3);
    EXPECT_EQ(UserAdds("grade_time"), 1);
    EXPECT_EQ(UserAdds("fail_time"), 0);
    EXPECT_TRUE(Tracked("pass_fail_dialog_show").empty());

    Click(p, "Btn_Continue");
    EXPECT_FALSE(IsOpen(p));
    EXPECT_EQ(Tracked("pass_succeed_dialog_click_continue").size(), 1u);
    // Continuing after a win raises no retry event, while both ways out of a lost game raise one.
    EXPECT_EQ(retries, 0);
    EXPECT_EQ(judges, 1);
    EXPECT_FALSE(checkpointOpenWhenJudged);
}

TEST_F(PassCheckpointTest, ALostGameRestartsForFreeWhenNoVideoIsReady)
{
    ASSERT_NE(Open(PanelName::Panel_PassCheckpoint, {false}), nullptr);
    const PanelName p = PanelName::Panel_PassCheckpoint;
    EXPECT_FALSE(Part(p, "Win").ActiveSelf());
    EXPECT_TRUE(Part(p, "Lose").ActiveSelf());
    EXPECT_EQ(TextOf(p, "Lose_Now_Text"), "12K");
    EXPECT_EQ(TextOf(p, "Lose_Data_Text"), "66K");
    EXPECT_EQ(Tracked("pass_fail_dialog_show").size(), 1u);
    EXPECT_EQ(UserAdds("fail_time"), 1);
    EXPECT_EQ(UserAdds("grade_time"), 0);

    // The label sits on the button's first child, not on the button itself.
    EXPECT_EQ(Part(p, "Btn_Lose_Continue").GetChild(0)->GetComponent<engine::Text>()->GetText(), "重新开始");
    Click(p, "Btn_Lose_Continue");
    EXPECT_EQ(Tracked("pass_fail_dialog_click_restart")[0]["properties"]["level"], 3);
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(IsOpen(p));
    EXPECT_FALSE(Config::isOpenCheckpoint);
    EXPECT_EQ(judges, 1);
}

TEST_F(PassCheckpointTest, ClosingALostGameEndsItRatherThanContinuingForFree)
{
    ASSERT_NE(Open(PanelName::Panel_PassCheckpoint, {false}), nullptr);
    Click(PanelName::Panel_PassCheckpoint, "Btn_Close");
    EXPECT_FALSE(IsOpen(PanelName::Panel_PassCheckpoint));
    // Closing raises the same retry event as the restart button, so a lost game can't be resumed
    // by dismissing the dialog.
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(judges, 1);
    EXPECT_FALSE(Config::isOpenCheckpoint);
}

TEST_F(PassCheckpointTest, ALevelUpThatBecameDueMeanwhileFollowsTheClose)
{
    // The main scene's level check: it opens the level-up dialog unless a checkpoint dialog is up.
    const auto id = Config::JudgeLevelUp.Connect(
        []
        {
            // This listener ignores the check raised while the dialog is up, so only the one
            // raised on closing can open the level-up dialog.
            if (!Config::isOpenCheckpoint)
            {
                PanelMgr::GetInstance().ShowPanel(PanelName::Panel_LevelUp);
            }
        });
    ASSERT_NE(Open(PanelName::Panel_PassCheckpoint, {true}), nullptr);
    Config::RaiseJudgeLevelUp(); // an experience bar filled while the dialog is up
    Step(1);
    EXPECT_FALSE(IsOpen(PanelName::Panel_LevelUp));
    Click(PanelName::Panel_PassCheckpoint, "Btn_Continue");
    EXPECT_FALSE(IsOpen(PanelName::Panel_PassCheckpoint));
    // Holds only if the dialog clears its flag first and raises the check second; in the other
    // order the listener above would do nothing.
    EXPECT_TRUE(IsOpen(PanelName::Panel_LevelUp));
    EXPECT_TRUE(Config::isLevelShow);
}

TEST_F(PassCheckpointTest, WithoutAFlagNothingIsLookedUpAndTheGameCountsAsLost)
{
    // Opened without arguments, which is a case of its own: the dialog must cope with a missing
    // flag. The cast gives null if opening failed or returned another panel type.
    auto *panel = dynamic_cast<Panel_PassCheckpoint *>(Open(PanelName::Panel_PassCheckpoint));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isWin());
    EXPECT_EQ(panel->adBcImage(), nullptr);
    EXPECT_EQ(Tracked("pass_fail_dialog_show").size(), 1u);
    // Still closable: the close button is outside both states.
    Click(PanelName::Panel_PassCheckpoint, "Btn_Close");
    EXPECT_FALSE(IsOpen(PanelName::Panel_PassCheckpoint));
}

} // namespace
