// The lucky red packet against the reference server: what it credits, when, and how it closes.
#include "panels/Panel_Lottery.h"

#include "ServerDialogFixture.h"
#include "board/Config.h"
#include "data/DataManager.h"
#include "data/RewardManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Signs in through the server fixture and listens to two Config events, so a test can check what
// the dialog tells the rest of the game. Amounts sent with RefreshMoney are kept in order, and
// JudgeLevelUp is only counted.
class Panel_LotteryTest : public panels_test::ServerDialogFixture
{
  protected:
    void SetUp() override
    {
        ServerDialogFixture::SetUp();
        refreshed = Config::RefreshMoney.Connect([this](double amount) { refreshes.push_back(amount); });
        judged = Config::JudgeLevelUp.Connect([this] { ++judgements; });
    }
    // Looks the panel up afresh on each call, so no pointer outlives a closed dialog. The cast
    // gives null when no such panel is found, and the tests dereference the result, so call it
    // only while the dialog is open.
    Panel_Lottery *Lottery()
    {
        return dynamic_cast<Panel_Lottery *>(PanelMgr::GetInstance().GetPanel(PanelName::Panel_Lottery));
    }
    // Balances are compared in whole cents because a float rarely holds a decimal amount exactly.
    // 0.29f is stored just below 0.29, so times 100 it is 28.99999..., which rounds to 29 where
    // truncation would give 28.
    static long long Cents(float yuan)
    {
        return std::llround(static_cast<double>(yuan) * 100.0);
    }
    bool Shown(const std::string &name)
    {
        return Part(PanelName::Panel_Lottery, name).ActiveInHierarchy();
    }

    // One entry per event, so the size tells how often the main scene was told and the values tell
    // what it was told.
    std::vector<double> refreshes;
    int judgements = 0;
    engine::Connection refreshed;
    engine::Connection judged;
};

TEST_F(Panel_LotteryTest, OpenedWithFalseItCreditsTheNextRewardBeforeAnyClickAndTheServerAgrees)
{
    SetBalance(12.5f);
    // Peeked before the dialog opens, because opening already credits the reward and changes the
    // balance the peek is based on.
    const RewardInfo expected = RewardManager::Instance().peekNextReward(12.5f);
    ASSERT_GT(expected.reward, 0.0);

    // Opened with false: the withdraw dialog's rewarded video has paid (and the ad network confirmed it).
    ASSERT_EQ(server->ConfirmVideo(Account()["user_id"], "lottery-video"), 200);
    ASSERT_NE(Open(PanelName::Panel_Lottery, {false}), nullptr);
    EXPECT_TRUE(Config::isOpenLottery);
    ASSERT_TRUE(Lottery()->reward().has_value());
    EXPECT_EQ(Lottery()->reward()->reward, expected.reward);
    EXPECT_FALSE(Shown("Luck"));
    EXPECT_TRUE(Shown("Result"));
    const float balance = DataManager::getCurrentMoney();
    // Both sides are rounded to cents separately: 12.5 yuan counts as 1250, plus the rounded
    // reward.
    EXPECT_EQ(Cents(balance), Cents(12.5f) + std::llround(expected.reward * 100.0));
    EXPECT_EQ(TextOf(PanelName::Panel_Lottery, "Current_Text"), DataManager::FormatMoney(balance));
    EXPECT_FALSE(TextOf(PanelName::Panel_Lottery, "Draw_Text").empty());
    Settle();
    EXPECT_EQ(Account()["balance_cents"], Cents(balance)) << "the server holds the credit to the cent";

    // Closing it is still a give-up, and it pays nothing more; the main scene is told of the credit.
    const int giveUps = DataManager::getGiveUpNum();
    Click(PanelName::Panel_Lottery, "Btn_Close");
    Settle();
    EXPECT_EQ(DataManager::getGiveUpNum(), giveUps + 1);
    EXPECT_FALSE(Config::isOpenLottery);
    EXPECT_EQ(judgements, 1);
    // Comparing whole vectors checks the amount and also that it was sent exactly once.
    EXPECT_EQ(refreshes, std::vector<double>{expected.reward});
    EXPECT_EQ(Cents(DataManager::getCurrentMoney()), Cents(balance));
    EXPECT_EQ(Account()["balance_cents"], Cents(balance));
}

TEST_F(Panel_LotteryTest, OpenedWithTrueItWaitsClosedUntilAVideoHasPaidAndThenCreditsOnce)
{
    SetBalance(3.0f);
    ASSERT_NE(Open(PanelName::Panel_Lottery, {true}), nullptr);
    EXPECT_TRUE(Shown("Luck"));
    EXPECT_FALSE(Shown("Result"));
    EXPECT_EQ(TextOf(PanelName::Panel_Lottery, "Draw_Text"), "");
    EXPECT_FALSE(Lottery()->reward().has_value());
    // An exact float comparison works here because 3.0 has an exact binary form and nothing has
    // been added yet.
    EXPECT_EQ(DataManager::getCurrentMoney(), 3.0f);

    VideoReady();
    Click(PanelName::Panel_Lottery, "Btn_Red");
    EXPECT_TRUE(Shown("Luck")) << "nothing opens before the video has paid";
    CloseFullScreenAd();
    EXPECT_TRUE(Shown("Result"));
    ASSERT_TRUE(Lottery()->reward().has_value());
    const long long paid = std::llround(Lottery()->reward()->reward * 100.0);
    EXPECT_EQ(Cents(DataManager::getCurrentMoney()), 300 + paid);
    Settle();
    EXPECT_EQ(Account()["balance_cents"], 300 + paid);

    // "Go to withdraw" closes, and the main scene animates the amount; the withdraw dialog is not opened.
    const double amount = Lottery()->reward()->reward;
    // The amount is read before this click because the panel, and the reward it holds, can't be
    // looked up once it has closed.
    Click(PanelName::Panel_Lottery, "Btn_withdraw");
    Step(40);
    EXPECT_FALSE(IsOpen(PanelName::Panel_Lottery));
    EXPECT_FALSE(IsOpen(PanelName::Panel_Withdraw));
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0], amount);
    EXPECT_EQ(Cents(DataManager::getCurrentMoney()), 300 + paid);
}

TEST_F(Panel_LotteryTest, ADoubleTapInOneFrameOnEitherWayOutActsOnce)
{
    for (const char *button : {"Btn_Close", "Btn_withdraw"})
    {
        SCOPED_TRACE(button);
        // Both buttons run in one test on one fixture, so the records are cleared to keep the
        // first pass out of the second pass's counts.
        refreshes.clear();
        judgements = 0;
        const int giveUps = DataManager::getGiveUpNum();
        // Opened with false: the withdraw dialog's video paid, and the ad network confirmed it.
        ASSERT_EQ(server->ConfirmVideo(Account()["user_id"], std::string("double-tap-") + button), 200);
        ASSERT_NE(Open(PanelName::Panel_Lottery, {false}), nullptr);
        // Taken after opening, so it already includes the credit that opening with false makes. A
        // change from here on would be a second payment.
        const float balance = DataManager::getCurrentMoney();
        DoubleTap(PanelName::Panel_Lottery, button);
        Step(40);
        EXPECT_FALSE(IsOpen(PanelName::Panel_Lottery));
        EXPECT_EQ(judgements, 1);
        const bool close = std::string(button) == "Btn_Close";
        // Only the close button counts as a give-up; leaving through "Btn_withdraw" leaves that
        // counter alone.
        EXPECT_EQ(DataManager::getGiveUpNum(), giveUps + (close ? 1 : 0));
        EXPECT_EQ(refreshes.size(), 1u) << "either way out tells the main scene once";
        EXPECT_EQ(DataManager::getCurrentMoney(), balance) << "nothing more is credited";
        Settle();
    }
}

class Panel_LotteryNoFillTest : public Panel_LotteryTest
{
  protected:
    // GoogleTest constructs the fixture before it calls SetUp(), so the ad mode is already in
    // place when the inherited set-up runs.
    Panel_LotteryNoFillTest()
    {
        adMode = "no_fill";
    }
};

TEST_F(Panel_LotteryNoFillTest, WithoutAVideoTheClosedPacketStaysClosed)
{
    Advance(5.0);
    ASSERT_NE(Open(PanelName::Panel_Lottery, {true}), nullptr);
    Click(PanelName::Panel_Lottery, "Btn_Red");
    Step(10);
    EXPECT_TRUE(Shown("Luck"));
    EXPECT_FALSE(Lottery()->reward().has_value());
}

TEST_F(Panel_LotteryTest, EverySecondGiveUpIsFollowedByAnInterstitialAndZeroTurnsThemOff)
{
    struct Case
    {
        const char *setting;
        std::vector<bool> interstitials;
    };
    // Each row lists, close by close, whether an interstitial must follow. With "3" the first two
    // closes show none and the third does.
    const Case cases[] = {{"", {false, true, false, true}}, {"0", {false, false, false}}, {"3", {false, false, true}}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.setting);
        // Static so that the lambda below can read it without a capture.
        static std::string setting;
        setting = c.setting;
        SetConfig([](ConfigInfo &info) { info.hongbao_dialog_close_show_inter = setting; });
        // Each row counts from zero; otherwise the closes of the earlier rows would shift the
        // close on which an interstitial is due.
        DataManager::resetGiveUpNum();
        for (std::size_t close = 0; close < c.interstitials.size(); ++close)
        {
            SCOPED_TRACE(close + 1);
            // Waiting for a loaded ad makes a missing interstitial mean that the setting held it
            // back, not that there was none to show. The pointer is read again on each poll and
            // may still be null.
            ASSERT_TRUE(Until(
                []
                {
                    const auto &ad = AdManager::Instance()->mInterstitialAd;
                    return ad != nullptr && ad->isAdReady();
                }));
            ASSERT_NE(Open(PanelName::Panel_Lottery, {false}), nullptr);
            Click(PanelName::Panel_Lottery, "Btn_Close");
            Step(3);
            EXPECT_EQ(AdScreen().ShownFullScreen().has_value(), c.interstitials[close]);
            // A full-screen ad left open would still be up when the next round opens the dialog.
            if (AdScreen().ShownFullScreen())
            {
                CloseFullScreenAd();
            }
            Step(40);
        }
    }
}

} // namespace
